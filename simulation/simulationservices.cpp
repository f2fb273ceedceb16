/*
 * Fills the function slots of the variable, render and viewer layers with lambdas that go to
 * CSimulationManager at the time of each call, so no simulation pointer is held between calls.
 * Slots that take an id supply a fallback or pass on the manager's answer. The three variable
 * slots that take an ISimulation pointer use it directly, so their callers must pass a live one.
 */
#include "simulation/simulationservices.h"

#include "core/item.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/surfaceservices.h"
#include "render/selectable/selectableservices.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variableservices.h"

namespace {

ISimulation* Simulation(qint64 nSimulationId)
{
    return CSimulationManager::Instance()->GetSimulation(nSimulationId);
}

} // namespace

void InstallSimulationServices()
{
    SVariableServices& v = VariableServices();
    v.m_fnGetTime = [](qint64 nViewId, qint64 nSimulationId, bool bForce) {
        return CSimulationManager::Instance()->GetTime(nViewId, nSimulationId, bForce);
    };
    v.m_fnIdentity = [](ISimulation* p) { return p->GetIdentity(); };
    v.m_fnMatchesIdentity = [](ISimulation* p, const QByteArray& qIdentity) { return p->AcceptsStoredIdentity(qIdentity); };
    v.m_fnLinkedItemIds = [](ISimulation* p, qint64 nType, const QByteArray& qGroup) {
        QVector<qint64> qIds;
        for (const CItem* pItem : p->GetLinkedItems(nType, qGroup))
            qIds.append(pItem->GetId());
        return qIds;
    };

    SDrawableServices& d = DrawableServices();
    d.m_fnSelectHighlightEnabled = [](qint64 nSimulationId) {
        const ISimulation* p = Simulation(nSimulationId);
        // Three answers: -1 when the id finds no simulation, else 0 or 1, so "unknown" stays
        // distinct from "off".
        return p ? int(p->IsSelectHighlightEnabled()) : -1;
    };
    d.m_fnPreviewHighlightEnabled = [](qint64 nSimulationId) {
        const ISimulation* p = Simulation(nSimulationId);
        return p ? int(p->IsPreviewHighlightEnabled()) : -1;
    };

    // Surfaces and selectables share this lambda; neither can force, as bForce is fixed to false.
    auto fnTime = [](qint64 nViewId, qint64 nSimulationId) {
        return CSimulationManager::Instance()->GetTime(nViewId, nSimulationId, false);
    };
    SurfaceServices().m_fnTime = fnTime;
    SelectableServices().m_fnGetTime = fnTime;

    COglViewer::ActiveTimeCount() = [](qint64 nViewId) -> qint64 {
        CSimulationManager* pManager = CSimulationManager::Instance();
        const ISimulation* p = pManager->GetSimulation(pManager->GetActiveSimulationId(nViewId));
        // A view without an active simulation counts as having one time step.
        return p ? p->GetTimeCount() : 1;
    };

    ViewerServices().m_fnInstanceTransforms = [](qint64 nViewId, qint64 nSimulationId) {
        const QVector<QMatrix4x4> qTransforms =
            CSimulationManager::Instance()->GetInstanceTransforms(nViewId, nSimulationId);
        // QMatrix4x4() is the identity, so an empty answer still yields one transform that moves
        // nothing.
        return qTransforms.isEmpty() ? QList<QMatrix4x4>{QMatrix4x4()} : qTransforms.toList();
    };
}
