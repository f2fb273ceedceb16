// What the modules share about their data commands: the choice between the
// new time steps and a whole reload, the display import of a solution folder
// into the active view, and the unification of a linked item's data.
#include "simulation/moduleinterface.h"

#include "core/item.h"
#include "core/userprompt.h"
#include "mainwindow/widgetmanager.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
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

bool CModuleInterface::UnifySelectedItemData(qint64 nSimulationId)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return false;
    const QList<ISelectable*> qSelected =
        CSelectableManager::Instance()->GetSelectedSelectables(GetActiveViewerId(), nSimulationId, -1);
    if (qSelected.size() != 1)
        return false;
    const qint64 nItemId = qSelected.first()->GetItemId();
    const CItem* pItem = pSimulation->FindItem(nItemId, -1);
    if (!pItem)
        return false;
    // The item's extended link group, the item itself included.
    const int nCount = pSimulation->GetItemLinkGroupEx(nItemId, false).size();
    if (nCount <= 1) {
        UserPrompt()->Information(TrModuleData("Unify Data"),
                                  TrModuleData("'%1' has no other occurrence to unify its data with.")
                                      .arg(pItem->GetDisplayText()));
        return false;
    }
    const QString sText = TrModuleData("Would you like to unify the data of '%1' with its %2 occurrence(s)?")
                              .arg(pItem->GetDisplayText())
                              .arg(nCount - 1);
    if (!UserPrompt()->Question(TrModuleData("Unify Data"), sText))
        return false;
    // The question ran an event loop: the simulation or the item may be gone.
    pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation || !pSimulation->FindItem(nItemId, -1))
        return false;
    pSimulation->startAction();
    pSimulation->PropagateLinkedData(nItemId);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
    CWidgetManager::Instance()->RefreshDockWidgets();
    return true;
}
