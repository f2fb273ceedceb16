#pragma once
// A simulation for tests: creates plain items of any type, or takes items
// built by the test.
#include "core/item.h"
#include "simulation/simulation.h"

class CTestSimulation : public ISimulation
{
public:
    CTestSimulation() : ISimulation(0) {}

    qint64 CreateItem(qint64 nType, qint64 nSubType, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override
    {
        CItem* pItem = NewItem();
        pItem->SetType(nType);
        pItem->SetSubType(nSubType);
        InsertItem(pItem, nPosition, nItemId, nInnerId);
        if (bCreateSelectables)
            pItem->CreateMainSelectable(-1);
        return pItem->GetId();
    }

    // The item a creation makes; test simulations of other kinds give theirs.
    virtual CItem* NewItem() const { return new CItem; }

    // Appends an item built by the test (owned from now on); nId -1 takes a new id.
    qint64 AddItem(CItem* pItem, qint64 nId = -1)
    {
        InsertItem(pItem, -1, nId, 0);
        return pItem->GetId();
    }
};
