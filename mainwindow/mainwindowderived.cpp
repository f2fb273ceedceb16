// The docks of the derived selectables and the vector dialog.
#include "mainwindow/deriveddocks.h"
#include "mainwindow/mainwindow.h"

#include "core/userprompt.h"
#include "docks/coordinatesurfacedatadock.h"
#include "postprocessing/extremedatadock.h"
#include "postprocessing/isosurfacedatadock.h"
#include "postprocessing/streamlinedatadock.h"
#include "postprocessing/surfacedatadock.h"
#include "postprocessing/vectordialog.h"
#include "simulation/simulation.h"

// Builds four docks parented to the window and registers them, has docks update their line
// thickness on request, and runs the vector dialog as one action of the active simulation.
void CreateDerivedDocks(CMainWindow* pWindow)
{
    pWindow->RegisterDockWidget(new CCoordinateSurfaceDataDock(pWindow));
    pWindow->RegisterDockWidget(new CSurfaceDataDock(pWindow));
    pWindow->RegisterDockWidget(new CISOSurfaceDataDock(pWindow));
    pWindow->RegisterDockWidget(new CExtremeDataDock(pWindow));
}

void RefreshDerivedDockLineThickness(CMainWindow* pWindow)
{
    // Docks are found by type among the window's children, so no pointers are kept and a dock that
    // does not exist is skipped.
    if (auto* pDock = pWindow->findChild<CCoordinateSurfaceDataDock*>())
        pDock->RefreshLineThickness();
    if (auto* pDock = pWindow->findChild<CSurfaceDataDock*>())
        pDock->UpdateLineThickness();
    // CreateDerivedDocks makes no streamline dock, so this finds one only if it was added to the
    // window elsewhere.
    if (auto* pDock = pWindow->findChild<CStreamlineDataDock*>())
        pDock->RefreshLineThickness();
}

void CMainWindow::SlotVectorDialog()
{
    const qint64 nViewId = GetActiveViewerId();
    ISimulation* pSimulation = GetActiveSimulation(nViewId);
    if (!pSimulation)
        return;
    // Everything changed while the dialog is open is one undoable action,
    // whether it ends with OK or Cancel.
    pSimulation->startAction();
    {
        // The inner block destroys the dialog before endAction, so anything its destructor does
        // still falls inside the action.
        CVectorDialog qDialog;
        qDialog.SetSimulation(nViewId, pSimulation->GetId());
        UserPrompt()->RunDialog(qDialog);
    }
    pSimulation->endAction(false);
}
