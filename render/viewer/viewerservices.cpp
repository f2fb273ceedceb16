/*
 * Keeps one process-wide table of installed viewer functions and answers through it, turning to
 * the simulation manager or the preferences where those hold the default.
 */
#include "render/viewer/viewerservices.h"

#include "core/preferences.h"
#include "simulation/simulationmanager.h"

#include <cstdio>
#include <cstdlib>

SViewerServices& ViewerServices()
{
    static SViewerServices s_qServices;
    return s_qServices;
}

void ExitProcess(int nCode)
{
    if (ViewerServices().m_fnExit) {
        // An installed function may return, and then this call returns as well, so callers cannot
        // count on the process having ended.
        ViewerServices().m_fnExit(nCode);
        return;
    }
    std::fflush(nullptr);
    std::exit(nCode);
}

QVector<qint64> SViewerServices::SimulationIdsInViewer(qint64 nViewId) const
{
    return m_fnSimulationIdsInViewer ? m_fnSimulationIdsInViewer(nViewId)
                                     : CSimulationManager::Instance()->GetSimulationIdsInViewer(nViewId);
}

QList<QMatrix4x4> SViewerServices::InstanceTransforms(qint64 nViewId, qint64 nSimulationId) const
{
    QList<QMatrix4x4> qList;
    if (m_fnInstanceTransforms) {
        qList = m_fnInstanceTransforms(nViewId, nSimulationId);
    } else {
        for (const QMatrix4x4& q : CSimulationManager::Instance()->GetInstanceTransforms(nViewId, nSimulationId))
            qList.append(q);
    }
    // Also covers an installed function that returns an empty list, so callers can take the first
    // matrix without a test.
    if (qList.isEmpty())
        qList.append(QMatrix4x4());
    return qList;
}

double GetRenderScale()
{
    return CPreferences::Instance().m_dRenderScale;
}

void SetRenderScale(double dScale)
{
    CPreferences::Instance().m_dRenderScale = dScale;
}
