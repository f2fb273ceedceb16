// What the analysis modules share about their data commands: the choice
// between the new time steps and a whole reload, and the display import of
// a solution folder into the active view.
#include "simulation/moduleinterface.h"

#include "core/userprompt.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QCursor>

namespace {

QString TrModuleData(const char* szText)
{
    return QCoreApplication::translate("CModuleInterface", szText);
}

} // namespace

int CModuleInterface::AskReloadKind(qint64 nSimulationId)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return -1;
    if (pSimulation->GetTimeCount() <= 1)
        return 0;
    const int nChoice = UserPrompt()->ChooseFromMenu(
        {TrModuleData("Load additional transient data"), TrModuleData("Reload all simulations' data")},
        QCursor::pos());
    // The menu ran an event loop of its own: the simulation may be gone.
    if (nChoice < 0 || !CSimulationManager::Instance()->GetSimulation(nSimulationId))
        return -1;
    return nChoice == 0 ? 1 : 0;
}

void CModuleInterface::ImportAnalyzeDisplay()
{
    const qint64 nSimulationId = GetActiveSimulationId();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return;
    if (CDisplayStateFile::CollectFiles(pSimulation->GetString("Directory", QString())).isEmpty()) {
        UserPrompt()->Information(TrModuleData("Import Analyze Display"),
                                  TrModuleData("No display files were found in the folder of this simulation."));
        return;
    }
    bool bRefresh = false;
    // The file loaded last is offered on top even when it is found nowhere
    // now; reading it then says what went wrong.
    const CDisplayStateFile::SChoice sChoice{TrModuleData("Import Analyze Display"), QString(),
                                             TrModuleData("Read Data (Refresh)"), true};
    const QString sPath = CDisplayStateFile::ChooseFile(pSimulation, sChoice, &bRefresh);
    // The dialog ran an event loop of its own: the simulation may be gone.
    pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (sPath.isEmpty() || !pSimulation)
        return;
    pSimulation->startAction();
    pSimulation->LoadDisplayFile(sPath, GetActiveViewerId());
    pSimulation->endAction(false);
    // Acts only on analysis simulations.
    if (bRefresh)
        ReloadSimulationData(nSimulationId);
}
