#include "modules/grusk/grusksimulation.h"

#include "modules/grusk/grusklogitem.h"
#include "simulation/unsblock.h"

CGruskSimulation::CGruskSimulation()
    : CUnsSimulation(ModuleId)
{
    m_qSolver.ApplyDefaults();
    SetName("Grusk");
}

CGruskSimulation::~CGruskSimulation()
{
    // The items first, then the settings, then the base.
    DeleteItems();
}

CItem* CGruskSimulation::NewItem(qint64 nType) const
{
    if (nType == 0)
        return new CUnsBlock;
    if (nType == CGruskLogItem::ItemKind)
        return new CGruskLogItem;
    return nullptr;
}
