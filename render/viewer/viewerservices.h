#pragma once
// The narrow seam through which the 3-D view reaches the simulation manager,
// the selectables and the main window, and the one way out of the process
// when OpenGL is unusable. The owning subsystems install their functions at
// start-up; an unset function gives the default answer (the simulation
// manager's simulations of the view, the identity instance, nothing to clear
// or redraw).

#include <QList>
#include <QMatrix4x4>
#include <QVector>

#include <functional>

struct SViewerServices
{
    // CSimulationManager::GetSimulationIdsInViewer(view).
    std::function<QVector<qint64>(qint64)> m_fnSimulationIdsInViewer;
    // CSimulationManager::GetInstanceTransforms(view, simulation).
    std::function<QList<QMatrix4x4>(qint64, qint64)> m_fnInstanceTransforms;
    // Clears the preview flag of every selectable of the view.
    std::function<void(qint64)> m_fnClearPreview;
    // CWidgetManager::RedrawViewers(view, immediate, refresh docks).
    std::function<void(qint64, bool, bool)> m_fnRedrawViewers;
    // Ends the process; tests replace it. The default flushes and exits.
    std::function<void(int)> m_fnExit;

    QVector<qint64> SimulationIdsInViewer(qint64 nViewId) const;
    QList<QMatrix4x4> InstanceTransforms(qint64 nViewId, qint64 nSimulationId) const
    {
        return m_fnInstanceTransforms ? m_fnInstanceTransforms(nViewId, nSimulationId)
                                      : QList<QMatrix4x4>{QMatrix4x4()};
    }
    void ClearPreview(qint64 nViewId) const
    {
        if (m_fnClearPreview)
            m_fnClearPreview(nViewId);
    }
    void RedrawViewers(qint64 nViewId, bool bImmediate, bool bDocks) const
    {
        if (m_fnRedrawViewers)
            m_fnRedrawViewers(nViewId, bImmediate, bDocks);
    }
};

SViewerServices& ViewerServices();

// Ends the process with the code through the installed exit function.
void ExitProcess(int nCode);

// The preferences' run-time render scale: 1.0 on screen, the image scale
// while a screenshot renders.
double GetRenderScale();
void SetRenderScale(double dScale);
