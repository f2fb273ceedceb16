#pragma once
// The narrow seam through which the 3-D view reaches the simulation manager,
// the selectables and the main window, and the one way out of the process
// when OpenGL is unusable. The owning subsystems install their functions at
// start-up; an unset function gives the default answer (the simulation
// manager's simulations and instance transforms of the view, nothing to
// clear, redraw or show, no module actions, no image).

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QString>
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
    // CWidgetManager::ShowStatusMessage(text); an empty text clears it.
    std::function<void(const QString&)> m_fnShowStatusMessage;
    // CWidgetManager::GetActiveModuleActionMask().
    std::function<qint64()> m_fnActiveModuleActionMask;
    // Shows the terminal dock of the active simulation (the main window's
    // terminal command).
    std::function<void()> m_fnShowTerminal;
    // CMainWindow::RenderScreenshot(width, height, background, axes,
    // annotations, scaling, active view only).
    std::function<QImage(int, int, int, bool, bool, bool, bool)> m_fnRenderScreenshot;
    // CMainWindow::GetExpandedPaneKind(): 0 a 3-D view, 1 an analysis
    // window is expanded, 2 none.
    std::function<int()> m_fnExpandedPaneKind;

    QVector<qint64> SimulationIdsInViewer(qint64 nViewId) const;
    // Never empty: the identity when the view does not show the simulation.
    QList<QMatrix4x4> InstanceTransforms(qint64 nViewId, qint64 nSimulationId) const;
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
    void ShowStatusMessage(const QString& sText) const
    {
        if (m_fnShowStatusMessage)
            m_fnShowStatusMessage(sText);
    }
    qint64 ActiveModuleActionMask() const { return m_fnActiveModuleActionMask ? m_fnActiveModuleActionMask() : 0; }
    void ShowTerminal() const
    {
        if (m_fnShowTerminal)
            m_fnShowTerminal();
    }
    QImage RenderScreenshot(int nWidth, int nHeight, int nBackground, bool bAxes, bool bAnnotations, bool bScaling,
                            bool bActiveViewOnly) const
    {
        return m_fnRenderScreenshot
            ? m_fnRenderScreenshot(nWidth, nHeight, nBackground, bAxes, bAnnotations, bScaling, bActiveViewOnly)
            : QImage();
    }
    int ExpandedPaneKind() const { return m_fnExpandedPaneKind ? m_fnExpandedPaneKind() : 2; }
};

SViewerServices& ViewerServices();

// Ends the process with the code through the installed exit function.
void ExitProcess(int nCode);

// The preferences' run-time render scale: 1.0 on screen, the image scale
// while a screenshot renders.
double GetRenderScale();
void SetRenderScale(double dScale);
