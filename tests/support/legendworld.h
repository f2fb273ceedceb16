#pragma once
// A small world for legend and colormap-dialog tests: one test simulation
// shown in one view, selectables with test drawables, and named variables
// of the simulation. The simulation (with its selectables and variables)
// goes when the world goes.
#include "render/drawable/drawablemanager.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QCoreApplication>

class CLegendWorld
{
public:
    explicit CLegendWorld(qint64 nViewId) : m_nViewId(nViewId)
    {
        m_pSimulation = new CTestSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, m_nViewId);
        ViewerServices().m_fnRedrawViewers = [this](qint64 nView, bool, bool) { m_qRedraws << nView; };
    }
    ~CLegendWorld()
    {
        ViewerServices().m_fnRedrawViewers = nullptr;
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, m_nViewId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A variable of the simulation with the name; its id.
    qint64 Variable(const QString& sName)
    {
        auto* p = new IVariable(m_nSimulationId, true);
        p->SetName(sName);
        return p->GetId();
    }

    // A registered selectable of the mask with one visible test drawable,
    // optionally coloured by a variable over a colormap range and a data
    // range.
    CTestSelectable* Add(qint64 nMask = 1, qint64 nVariable = -1, double dMin = 0.0, double dMax = 1.0)
    {
        auto* p = new CTestSelectable(nMask, m_nSimulationId, m_nViewId);
        CTestDrawable* d = p->AddTestDrawable();
        if (nVariable != -1) {
            d->SetScalarVariableId(nVariable);
            SColormap q;
            q.SetRange(dMin, dMax);
            d->SetColormap(q);
            d->SetValues(dMin, dMax);
        }
        return p;
    }
    static CTestDrawable* Drawable(ISelectable* p)
    {
        return static_cast<CTestDrawable*>(p->GetDrawables(false).first());
    }

    qint64 m_nViewId = -1;
    CTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    // The views asked to redraw, in order.
    QList<qint64> m_qRedraws;
};
