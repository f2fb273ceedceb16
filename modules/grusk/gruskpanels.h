#pragma once
// The Grusk docks and run dialog as the module reaches them: one small
// installable layer, so that tests (and batch runs) answer in their place.
// The module creates the docks once, shows the solver dock for a
// simulation and runs the run dialog through the prompt layer.

#include <QtGlobal>

class QDialog;
class QDockWidget;

// The three docks, each made without a parent (null: none of that kind).
struct SGruskDocks
{
    QDockWidget* pBlockDock = nullptr;
    QDockWidget* pBCDock = nullptr;
    QDockWidget* pSolverDock = nullptr;
};

class IGruskPanels
{
public:
    virtual ~IGruskPanels() = default;
    // The block, boundary-condition and solver docks.
    virtual SGruskDocks CreateDocks() = 0;
    // The run dialog filled from the simulation's run settings, without a
    // parent; the caller runs and deletes it. Null when there is none, which
    // the module takes as a cancelled dialog.
    virtual QDialog* NewRunDialog(qint64 nSimulationId) = 0;
    // Shows the simulation's settings in the solver dock (editable only for
    // a Grusk simulation).
    virtual void ShowSimulation(QDockWidget* pSolverDock, qint64 nSimulationId) = 0;
};

// The layer in force. Never null.
IGruskPanels* GruskPanels();
// Installs a layer (not owned); null restores the default.
void SetGruskPanels(IGruskPanels* pPanels);
