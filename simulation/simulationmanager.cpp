#include "simulation/simulationmanager.h"

#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"

#include <algorithm>

CSimulationManager* CSimulationManager::Instance()
{
    // The selectable manager is built first so that it outlives this one,
    // whose destructor still unregisters selectables.
    CSelectableManager::Instance();
    static CSimulationManager s_qManager;
    return &s_qManager;
}

CSimulationManager::~CSimulationManager()
{
    while (!m_qViewIds.isEmpty())
        RemoveViewer(m_qViewIds.last());
    qDeleteAll(m_qSimulations);
}

qint64 CSimulationManager::AddSimulation(ISimulation* pSimulation, qint64 nViewId)
{
    const qint64 nId = m_qSimulationIds.isEmpty() ? 1 : m_qSimulationIds.last() + 1;
    pSimulation->SetId(nId);
    m_qSimulationIds.append(nId);
    m_qSimulations.append(pSimulation);
    m_qViewCounts.append(0);
    AddSimulationToViewer(nId, nViewId, -1);
    return nId;
}

ISimulation* CSimulationManager::GetSimulation(qint64 nSimulationId) const
{
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    return nIndex < 0 ? nullptr : m_qSimulations[nIndex];
}

void CSimulationManager::AddSimulationToViewer(qint64 nSimulationId, qint64 nViewId, qint64 nSourceViewId)
{
    const int nSimulation = m_qSimulationIds.indexOf(nSimulationId);
    if (nSimulation < 0)
        return;
    int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0) {
        m_qViewIds.append(nViewId);
        m_qActiveSimulationIds.append(-1);
        m_qViewSimulationIds.append(QVector<qint64>());
        nView = m_qViewIds.size() - 1;
    }
    if (m_qViewSimulationIds[nView].contains(nSimulationId))
        return;
    m_qViewSimulationIds[nView].append(nSimulationId);
    ++m_qViewCounts[nSimulation];
    m_qSimulations[nSimulation]->UpdateViewItems(nViewId, nSourceViewId);
}

void CSimulationManager::RemoveSimulationFromViewer(qint64 nSimulationId, qint64 nViewId)
{
    const int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0 || !m_qViewSimulationIds[nView].contains(nSimulationId))
        return;
    int nSimulation = m_qSimulationIds.indexOf(nSimulationId);
    bool bLast = false;
    if (nSimulation >= 0)
        bLast = --m_qViewCounts[nSimulation] == 0;
    if (m_qActiveSimulationIds[nView] == nSimulationId)
        m_qActiveSimulationIds[nView] = -1;
    m_qViewSimulationIds[nView].removeAll(nSimulationId);
    if (nSimulation < 0)
        return;

    CSelectableManager* pSelectables = CSelectableManager::Instance();
    const QVector<qint64> qIds = pSelectables->GetIdList(pSelectables->GetSelectablesByMask(nViewId, nSimulationId, -1));
    for (qint64 nId : qIds)
        if (ISelectable* p = pSelectables->GetSelectable(nViewId, nSimulationId, nId))
            pSelectables->UnregisterSelectable(p, true);

    if (bLast) {
        ISimulation* pSimulation = m_qSimulations[nSimulation];
        m_qSimulationIds.remove(nSimulation);
        m_qSimulations.remove(nSimulation);
        m_qViewCounts.remove(nSimulation);
        delete pSimulation;
    }
}

void CSimulationManager::RemoveViewer(qint64 nViewId)
{
    int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0)
        return;
    const QVector<qint64> qSimulations = m_qViewSimulationIds[nView];
    for (qint64 nId : qSimulations)
        RemoveSimulationFromViewer(nId, nViewId);
    nView = m_qViewIds.indexOf(nViewId);
    m_qViewIds.remove(nView);
    m_qActiveSimulationIds.remove(nView);
    m_qViewSimulationIds.remove(nView);
}

bool CSimulationManager::IsSimulationInViewer(qint64 nViewId, qint64 nSimulationId) const
{
    const int nView = m_qViewIds.indexOf(nViewId);
    return nView >= 0 && m_qViewSimulationIds[nView].contains(nSimulationId);
}

const QVector<qint64>& CSimulationManager::GetSimulationIdsInViewer(qint64 nViewId) const
{
    const int nView = m_qViewIds.indexOf(nViewId);
    return nView < 0 ? m_qEmpty : m_qViewSimulationIds[nView];
}

QVector<qint64> CSimulationManager::GetViewerIdsOfSimulation(qint64 nSimulationId) const
{
    QVector<qint64> qIds;
    for (int i = 0; i < m_qViewIds.size(); ++i)
        if (m_qViewSimulationIds[i].contains(nSimulationId))
            qIds.append(m_qViewIds[i]);
    std::sort(qIds.begin(), qIds.end());
    return qIds;
}

qint64 CSimulationManager::GetActiveSimulationId(qint64 nViewId) const
{
    const int nView = m_qViewIds.indexOf(nViewId);
    return nView < 0 ? -1 : m_qActiveSimulationIds[nView];
}

void CSimulationManager::SetActiveSimulationId(qint64 nViewId, qint64 nSimulationId)
{
    const int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0 || m_qActiveSimulationIds[nView] == nSimulationId)
        return;
    if (nSimulationId != -1 && !m_qViewSimulationIds[nView].contains(nSimulationId))
        return;
    m_qActiveSimulationIds[nView] = nSimulationId;
}
