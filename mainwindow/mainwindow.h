#pragma once
// The application window. So far only what the simulation framework asks of
// it: the active view and simulation, redraws, suspending a simulation's
// views, the viewer of a key and the state of the Undo and Redo actions.

#include <QMainWindow>

class COglViewer;

class CMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainWindow(QWidget* pParent = nullptr);
    ~CMainWindow() override;

    virtual qint64 GetActiveViewerId() const { return -1; }
    virtual qint64 GetActiveSimulationId() const { return -1; }
    virtual int RedrawViewers(qint64, bool, bool) { return 0; }
    virtual void SuspendSimulationViews(qint64, bool) {}
    virtual void ZoomToFitSimulation(qint64) {}
    // The view whose key is given; null when none.
    virtual COglViewer* FindViewerByKey(const QString&) const { return nullptr; }
    virtual COglViewer* FindViewerById(qint64) const { return nullptr; }
    virtual COglViewer* GetActiveViewer() const { return nullptr; }
    // Enables Undo and Redo from the active simulation's stacks.
    virtual void UpdateUndoRedoActions() {}
};
