#pragma once
// A Kovra simulation that also takes items built by the test (test doubles
// of the Kovra item kinds).
#include "core/item.h"
#include "modules/kovra/simulation/kovrasimulation.h"

class CKovraTestSimulation : public CKovraSimulation
{
public:
    // Appends an item built by the test (owned from now on); nId -1 takes a new id.
    qint64 AddItem(CItem* pItem, qint64 nId = -1)
    {
        InsertItem(pItem, -1, nId, 0);
        return pItem->GetId();
    }
    // Appends a force-overlap suggestion built by the test (owned from now
    // on), as the overlap search would leave it, under an id of its own.
    void AddSuggestion(CItem* pItem, qint64 nId)
    {
        pItem->SetId(nId);
        pItem->SetSimulationId(m_nId);
        m_vForceOverlapSuggestions.append(pItem);
    }
};
