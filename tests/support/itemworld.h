#pragma once
// One test simulation shown in one view, whose plain items carry the grid
// transform the test gives them ("Grid.Transform" of the item's pack), for
// drawables placed by their item. Removed from the simulation manager with
// the object.
#include "core/item.h"
#include "simulation/simulationmanager.h"
#include "support/testsimulation.h"

#include <QCoreApplication>
#include <QEvent>

class CItemWorld
{
public:
    static constexpr qint64 View = 10;

    CItemWorld()
    {
        m_pSimulation = new CTestSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, View);
    }
    ~CItemWorld()
    {
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, View);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CItemWorld(const CItemWorld&) = delete;
    CItemWorld& operator=(const CItemWorld&) = delete;

    // A plain item with that grid transform; returns its id.
    qint64 AddItem(const DMatrix4x4& dTransform = DMatrix4x4(), const QString& sName = QString())
    {
        auto* pItem = new CItem;
        pItem->SetGridTransform(dTransform);
        if (!sName.isEmpty())
            pItem->SetText(0, sName);
        return m_pSimulation->AddItem(pItem);
    }
    CItem* Item(qint64 nId) const { return m_pSimulation->FindItem(nId, -1); }

    qint64 m_nSimulationId = -1;
    CTestSimulation* m_pSimulation = nullptr;
};
