// Bringing the window's interface back in line with the active simulation,
// its selection and the mirror state of the active view.
#include "mainwindow/mainwindow.h"

#include "mainwindow/dockwidget.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

void CMainWindow::RefreshModuleGui()
{
    const qint64 nSimulationId = GetActiveSimulationId();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    for (IModuleInterface* pModule : CModuleInterface::GetModuleList()) {
        if (pSimulation && pSimulation->GetModuleId() == pModule->GetId())
            pModule->UpdateGui(nSimulationId);
        else
            pModule->HideGui();
    }
}

void CMainWindow::RefreshActionStates()
{
    UpdateUndoRedoActions();
}

void CMainWindow::RefreshDocks()
{
    const qint64 nViewId = GetActiveViewerId();
    const qint64 nSimulationId = GetActiveSimulationId();
    for (CDockWidget* pDock : QVector<CDockWidget*>(m_qDocks))
        pDock->SetItem(nViewId, nSimulationId);
}

void CMainWindow::RefreshMirrorWidgets() {}
