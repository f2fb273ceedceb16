#pragma once
// The process-wide registry of the application's top-level windows, each
// under a small integer id (1 the main window, 2 the analysis window). It
// also carries the calls that the rest of the program makes into the main
// window without naming it; while no main window is registered every such
// call does nothing and answers -1 or 0.

#include <QPointer>
#include <QString>
#include <QVector>

class QWidget;

class CWidgetManager
{
public:
    static CWidgetManager* Instance();
    virtual ~CWidgetManager();

    // Appends the widget under the id unless it is registered already (then
    // its first id stays).
    void RegisterWidget(QWidget* pWidget, int nId);
    // The first widget registered under the id; null when none is.
    QWidget* GetWidget(int nId) const;
    // Deletes the analysis items, closes every view and its simulations
    // (through the main window when there is one), empties the registry
    // and, with bEndApplication, ends the event loops with exit code 0.
    void CloseAll(bool bEndApplication);

    // View -1 redraws every view.
    void RedrawViewers(qint64 nViewId, bool bImmediate, bool bRefreshDocks);
    void SuspendViewerUpdates(qint64 nViewId, bool bSuspend);
    void ZoomToFit(qint64 nViewId);
    qint64 GetActiveViewerId() const;
    qint64 GetActiveSimulationId() const;
    void RefreshDockWidgets();
    // Shows the terminal dock for the active simulation.
    void TerminalRun();
    void ShowStatusMessage(const QString& sText);
    // Mouse mode of the active 3-D view (0 normal, 4 zoom box).
    void SetZoomBox(int nMouseMode);
    void SuspendSimulationViews(qint64 nSimulationId, bool bSuspend);
    // Whether the simulation's item panels paint (held while a long task
    // makes their rows in rounds of events).
    void SetSimulationPanelUpdates(qint64 nSimulationId, bool bEnabled);
    // In a round of events of a long reading that holds the simulation's
    // rows: the rows of the selectables made and deleted since the last
    // round are made and taken out now, the panels held from painting
    // until SetSimulationPanelUpdates enables them again.
    void MakeSimulationRowsInRound(qint64 nSimulationId);
    // The milliseconds the views' frames drawn at once spend on builds
    // before they leave the rest to the next frames (-1: as the program
    // draws); answers the time before.
    int SetFrameBuildSlice(int nMilliseconds);
    // From how many drawables the views' frames for the screen are drawn in
    // rounds of events (-1: as the program draws); answers the count before.
    int SetRoundsFramesFrom(int nDrawables);
    // Whether a view of the simulation has a frame drawn in rounds under way.
    bool IsSimulationFrameInRounds(qint64 nSimulationId) const;
    // Whether a shown view of the simulation is still building toward its
    // whole frame (a fit, rounds between frames, or builds left).
    bool AreSimulationViewsBuilding(qint64 nSimulationId) const;
    void ZoomToFitSimulation(qint64 nSimulationId);
    // The toggle mask of the active simulation's module; 0 without one.
    qint64 GetActiveModuleActionMask() const;
    // A progress box over the main window is about to close. The X server
    // then exposes the part of the window under it, and the window answers
    // the expose with a composition of its own. A window with views is
    // composed whole by every composition (each a GL frame of the whole
    // window, about 10 ms under a software driver), and the one the box's
    // closing asks for comes first: once it is shown, the expose of the
    // box's part (within half a second) shows nothing new and is dropped.
    void NoteBoxClosing(const QWidget* pBox);
    // Lays out now the widgets whose layouts were asked for (a tool bar's
    // action changed, and the main window's layout after it). Done by the
    // event loop, the main window's layout comes a turn after the window's
    // composition and repaints the docks' separators, a composition of its
    // own; done now, that repaint joins the composition already asked for.
    void SettleLayouts();

private:
    CWidgetManager() = default;

    QVector<QPointer<QWidget>> m_qWidgets; // not owned
    QVector<int> m_qIds;
};
