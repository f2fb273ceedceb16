#include "render/drawable/surfaceservices.h"

#include "core/item.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <cstring>

ISurfaceField::~ISurfaceField() = default;

void ISurfaceField::ScalarsAlong(const IVector3D& nStart, const IVector3D& nStep, qint64 nCount, double* pOut)
{
    for (qint64 n = 0; n < nCount; ++n)
        pOut[n] = ScalarAt(nStart.i + n * nStep.i, nStart.j + n * nStep.j, nStart.k + n * nStep.k);
}

SSurfaceServices& SurfaceServices()
{
    static SSurfaceServices s_qServices;
    return s_qServices;
}

bool SSurfaceServices::ItemDimensions(qint64 nSimulationId, qint64 nItemId, IVector3D& nDimensions) const
{
    nDimensions = IVector3D(0, 0, 0);
    if (m_fnItemDimensions)
        return m_fnItemDimensions(nSimulationId, nItemId, nDimensions);
    CItem* pItem = CSimulationManager::Instance()->FindItem(nSimulationId, nItemId);
    if (!pItem)
        return false;
    nDimensions = pItem->GetDimensions();
    return true;
}

double SSurfaceServices::CellPointTolerance(qint64 nSimulationId, qint64 nItemId) const
{
    if (m_fnCellPointTolerance)
        return m_fnCellPointTolerance(nSimulationId, nItemId);
    CItem* pItem = CSimulationManager::Instance()->FindItem(nSimulationId, nItemId);
    return pItem ? pItem->GetCellPointTolerance() : 0.0;
}

QList<IGrid*> SSurfaceServices::GetGrids(qint64 nSimulationId, qint64 nItemId, int nSubId, double dTime) const
{
    if (m_fnGetGrids)
        return m_fnGetGrids(nSimulationId, nItemId, nSubId, dTime);
    QList<IGrid*> qGrids;
    if (IGrid* pGrid = CGridManager::Instance()->getGrid(nSimulationId, nItemId, nSubId, dTime))
        qGrids << pGrid;
    return qGrids;
}

void SSurfaceServices::ReleaseGrids(const QList<IGrid*>& qGrids) const
{
    if (qGrids.isEmpty())
        return;
    if (m_fnReleaseGrids) {
        m_fnReleaseGrids(qGrids);
        return;
    }
    if (m_fnGetGrids)
        return; // grids of an installed source are not the manager's
    for (IGrid* p : qGrids)
        p->Dispose();
}

STransform SSurfaceServices::ItemTransform(qint64 nSimulationId, qint64 nItemId, double dTime) const
{
    if (m_fnItemTransform)
        return m_fnItemTransform(nSimulationId, nItemId, dTime);
    return CGridManager::Instance()->getItemTransform(nSimulationId, nItemId, dTime);
}

QVector<double> SSurfaceServices::GridLevels(qint64 nSimulationId, qint64 nItemId, double dTime) const
{
    if (m_fnGridLevels)
        return m_fnGridLevels(nSimulationId, nItemId, dTime);
    if (m_fnGetGrids || nItemId == -1)
        return {};
    // The node grid's levels, a separator, the cell grid's: the display grid
    // is one of the two. The last answer of this thread serves again under
    // the same records (each build of a zone's surfaces asks it).
    thread_local quint64 t_nChanges = 0;
    thread_local qint64 t_nSimulationId = 0, t_nItemId = 0;
    thread_local double t_dTime = 0.0;
    thread_local QVector<double> t_qLevels;
    const quint64 nChanges = CGridManager::recordChanges();
    if (t_nChanges == nChanges && t_nSimulationId == nSimulationId && t_nItemId == nItemId
        && std::memcmp(&t_dTime, &dTime, sizeof dTime) == 0)
        return t_qLevels;
    QVector<double> qLevels;
    for (int nSub : {0, 1}) {
        const SGridSelection qList = CGridManager::Instance()->getGridLevels(nSimulationId, nItemId, nSub, dTime);
        qLevels.reserve(qLevels.size() + 3 * qList.size() + 1);
        for (const DVector3D& d : qList)
            qLevels << d.x << d.y << d.z;
        qLevels << -1.0;
    }
    t_nChanges = nChanges;
    t_nSimulationId = nSimulationId;
    t_nItemId = nItemId;
    t_dTime = dTime;
    t_qLevels = qLevels;
    return qLevels;
}

bool SSurfaceServices::ItemDisplayText(qint64 nSimulationId, qint64 nItemId, QString& sText) const
{
    if (m_fnItemDisplayText)
        return m_fnItemDisplayText(nSimulationId, nItemId, sText);
    CItem* pItem = CSimulationManager::Instance()->FindItem(nSimulationId, nItemId);
    if (!pItem)
        return false;
    sText = pItem->GetDisplayText();
    return true;
}
