#pragma once
// The process-wide registry of the application's main widgets, through which
// lower layers reach the main window without naming it. Without a main window
// (batch mode, tests) every operation that needs one does nothing.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QWidget>

class CWidgetManager : public QObject
{
    Q_OBJECT
public:
    static CWidgetManager* Instance();

    // Id 1 is the main window. A null widget removes the entry.
    void RegisterWidget(int nId, QWidget* pWidget);
    QWidget* GetWidget(int nId) const;

    // -1 without a main window or an active view.
    qint64 GetActiveViewerId() const;
    // -1 without a main window or an active simulation.
    qint64 GetActiveSimulationId() const;
    // Redraws one view, or every view for -1; 0 without a main window.
    int RedrawViewers(qint64 nViewId, bool bImmediate, bool bRefreshDocks);
    // Suspends (true) or resumes the repaint of every view of a simulation.
    void SuspendSimulationViews(qint64 nSimulationId, bool bSuspend);
    void ZoomToFitSimulation(qint64 nSimulationId);

private:
    CWidgetManager() = default;
    QMap<int, QPointer<QWidget>> m_qWidgets;
};
