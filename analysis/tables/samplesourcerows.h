#pragma once
// The "Sample Source" rows that the tables' filters over one simulation item
// begin with: the simulation's name and the item's display text, read-only.

#include "core/dataproperty.h"
#include "core/item.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

// Adds the rows; the item's display text (empty when the item is gone).
inline QString AddSampleSourceRows(CDataPropertyPack& qPage, qint64 nSimulationId, qint64 nItemId)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    const CItem* pItem = pSimulation ? pSimulation->FindItem(nItemId, -1) : nullptr;
    const QString sSource("Sample Source");
    qPage.RegisterCategory(sSource, ":/Icons/surface.png");
    qPage.SetProperty(CDataProperty(sSource, "SimulationName", "Simulation", true, "Not Set",
                                    pSimulation ? pSimulation->GetName() : QString(), 0));
    const QString sItemName = pItem ? pItem->GetDisplayText() : QString();
    qPage.SetProperty(CDataProperty(sSource, "ItemName", "Item", true, "Not Set", sItemName, 0));
    return sItemName;
}
