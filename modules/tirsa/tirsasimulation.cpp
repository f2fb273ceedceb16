#include "modules/tirsa/tirsasimulation.h"

#include "modules/tirsa/tirsasolver.h"
#include "simulation/unsblock.h"

CTirsaSimulation::CTirsaSimulation()
    : ISimulation(ModuleId)
    , m_pSolver(std::make_unique<CTirsaSolver>())
{
    SetName("Tirsa");
}

CTirsaSimulation::~CTirsaSimulation()
{
    // The items first, then the settings, then the base.
    const QVector<CItem*> qItems = m_vItems;
    m_vItems.clear();
    qDeleteAll(qItems);
}

qint64 CTirsaSimulation::CreateItem(qint64 nType, qint64, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                                    qint64 nInnerId)
{
    if (nType != 0)
        return -1;
    auto* pBlock = new CUnsBlock;
    InsertItem(pBlock, nPosition, nItemId, nInnerId);
    if (bCreateSelectables)
        pBlock->CreateMainSelectable(-1);
    return pBlock->GetId();
}
