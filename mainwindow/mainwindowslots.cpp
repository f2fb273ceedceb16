// The main window's command slots. The frame's own commands are here; the
// slots of the commands whose behaviour comes with later work are wired and
// do nothing yet.
#include "mainwindow/mainwindow.h"

#include "core/droppedentries.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/simulationfileprobe.h"
#include "mainwindow/tabwidget.h"
#include "mainwindow/terminaldockwidget.h"
#include "mainwindow/whatsnew.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDataStream>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// The one key under which the recent list is read and written; recording, showing, opening and
// clearing all go through it, so they work on the same list.
const char* const s_szRecentFilesKey = "IO.RecentFiles";

void SavePreferences()
{
    CPreferences::Instance().Save("Tamrel", "Orvik");
}

// Puts the path at the front of the recent list and keeps it there once. With A, B, C stored and B
// recorded, the insertion gives B, A, B, C; the search from position 1 finds the old B at 2 and
// drops it, leaving B, A, C. Paths are compared as text, so two spellings of one file count as two
// entries.
void RecordRecentFile(const QString& sPath)
{
    CPreferences& qPreferences = CPreferences::Instance();
    QStringList qList = qPreferences.GetStringList(s_szRecentFilesKey, QStringList());
    qList.insert(0, sPath);
    const int nAgain = qList.indexOf(sPath, 1);
    if (nAgain > 0)
        qList.removeAt(nAgain);
    // The repeated entry is dropped before this test, so recording a file that is already in a
    // full list pushes no other file out. A new path on a list of ten makes eleven, and the oldest
    // one goes.
    if (qList.size() > 10)
        qList.removeLast();
    qPreferences.SetStringList(s_szRecentFilesKey, qList, QStringList());
    SavePreferences();
}

} // namespace

// Brings the window in line with the active simulation. It takes no id: callers set the active
// simulation in the manager first and then call this, since the refresh steps look it up there.
void CMainWindow::SlotActiveSimulationChanged()
{
    RefreshModuleGui();
    RefreshActionStates();
    RefreshSimulationTabs();
    RefreshDocks();
    RefreshMirrorWidgets();
}

// Rebuilds the tabs of the active view from the manager's list instead of patching them.
// Simulations without an item panel in this view get no tab; with no panels left, the placeholder
// panel is shown, so the tab widget ends with at least one page.
void CMainWindow::RefreshSimulationTabs()
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    const qint64 nViewId = GetActiveViewerId();
    const qint64 nActiveId = pManager->GetActiveSimulationId(nViewId);
    QList<CItemPanel*> qPanels;
    for (qint64 nId : pManager->GetSimulationIdsInViewer(nViewId))
        if (CItemPanel* pPanel = pManager->GetItemPanel(nViewId, nId))
            qPanels.append(pPanel);
    const bool bEmpty = qPanels.isEmpty();
    if (bEmpty)
        qPanels.append(m_pUi->m_pEmptyItemPanel);

    CTabWidget* pTabs = m_pUi->m_pSimulationTabList;
    // Removing and adding pages makes the tab widget emit currentChanged. Without the guard, the
    // slot for it would take each passing page for a choice of the user and change the active
    // simulation in the middle of the rebuild.
    m_bTabGuard = true;
    pTabs->setTabsClosable(!bEmpty);
    // QTabWidget::removeTab takes the page out without deleting it, which is why the panels
    // gathered above can be added again below.
    while (pTabs->count() > 0)
        pTabs->removeTab(0);
    QVector<qint64> qIds;
    for (CItemPanel* pPanel : qPanels) {
        ISimulation* pSimulation = pPanel == m_pUi->m_pEmptyItemPanel
                                       ? nullptr
                                       : pManager->GetSimulation(pPanel->GetSimulationId());
        const QString sLabel = pSimulation ? pSimulation->GetName() : tr("No Simulation");
        const int nIndex = pSimulation ? pTabs->addTab(pPanel, pSimulation->GetIcon(), sLabel)
                                       : pTabs->addTab(pPanel, sLabel);
        pTabs->setTabToolTip(nIndex, pSimulation ? pSimulation->GetToolTip() : sLabel);
        // The first page added becomes current by itself, so when the active id matches none of
        // the tabs, the first tab stays in front.
        if (pSimulation && pSimulation->GetId() == nActiveId)
            pTabs->setCurrentIndex(nIndex);
        // The ids run parallel to the tabs, with -1 for the placeholder, so an empty view holds
        // one tab and one id. The currentChanged slot compares the two counts to notice a tab that
        // was removed without this method.
        qIds.append(pSimulation ? pSimulation->GetId() : -1);
    }
    if (pTabs->m_pTabBar->m_qSimulationIds != qIds)
        pTabs->m_pTabBar->m_qSimulationIds = qIds;
    m_bTabGuard = false;
}

// Renames the tab in place, found by simulation id, without a rebuild. An id the manager no longer
// knows is ignored.
void CMainWindow::SlotSimulationNameChanged(qint64 nSimulationId)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (pSimulation)
        m_pUi->m_pSimulationTabList->m_pTabBar->SetSimulationName(nSimulationId,
                                                                  pSimulation->GetName());
}

void CMainWindow::SlotOpenSimulation()
{
    SlotOpenSimulation(QString());
}

// Asks for a path if none is given, reads the module name from the file, and lets the matching
// module open it. The path is taken by value because the dialog's answer replaces it. Cancelling
// the dialog ends the slot without a message.
void CMainWindow::SlotOpenSimulation(QString sFilePath)
{
    if (sFilePath.isEmpty()) {
        sFilePath = UserPrompt()->GetOpenFileName(tr("Open Simulation"), FirstDialogDirectory(QString()),
                                                  tr("Simulation File (*.orvik);; All Files (*)"));
        if (sFilePath.isEmpty())
            return;
    }
    QString sModuleName;
    // The inner block closes the file before the module opens the same path for itself.
    SimulationFileProbe::Result_e eProbe = SimulationFileProbe::NoName;
    {
        QFile qFile(sFilePath);
        if (!qFile.open(QIODevice::ReadOnly)) {
            // Both texts go into one arg call, which fills the places in a single pass; a path
            // that itself contains something like %2 is therefore shown as it is.
            UserPrompt()->Critical(tr("Open Simulation"),
                                   tr("Failed to open the selected file\n%1\n%2").arg(sFilePath, qFile.errorString()));
            return;
        }
        eProbe = SimulationFileProbe::ProbeModuleName(qFile, sModuleName);
    }
    const QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    IModuleInterface* pChosen = nullptr;
    // Tries ids 0 to 5 and stops at the first module that can open simulations and bears exactly
    // the name read from the file. The probe's result is not tested here; it serves the refusal
    // text below.
    for (qint64 nId = 0; nId <= 5 && !pChosen; ++nId) {
        IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, nId);
        if (pModule && pModule->CanOpenSimulation() && pModule->GetName() == sModuleName)
            pChosen = pModule;
    }
    if (!pChosen) {
        // Empty, random bytes, an absurd first length or a module this
        // program lacks: the user learns which file and why.
        UserPrompt()->Critical(tr("Open Simulation"), SimulationFileProbe::RefusalText(sFilePath, eProbe, sModuleName));
        return;
    }
    // Entries of the display state that cannot be read are listed in one
    // message once the file is open.
    CDroppedEntriesScope qDropped(tr("Open Simulation"), sFilePath);
    const qint64 nSimulationId = pChosen->OpenSimulation(sFilePath, -1);
    if (nSimulationId == -1)
        return;
    // From here on the file is open. A failed or abandoned opening has returned above, so it
    // changes neither the active simulation nor the recent list.
    CSimulationManager::Instance()->SetActiveSimulationId(GetActiveViewerId(), nSimulationId);
    SlotActiveSimulationChanged();
    RecordRecentFile(sFilePath);
    UpdateRecentFilesMenu();
    menuBar()->update();
    qDropped.Report();
}

void CMainWindow::SlotNewSimulation()
{
    CreateFromButton(m_pNewButton, false);
}

void CMainWindow::SlotAnalyzeSimulation()
{
    CreateFromButton(m_pAnalyzeButton, true);
}

// The sending action's position among the button's actions is the position
// of the module among those that can do the job, in module-id order.
void CMainWindow::CreateFromButton(QToolButton* pButton, bool bAnalysis)
{
    // sender() is valid only while a slot runs for a signal, so this method has to be called
    // directly from the two slots above. Without a sending action the cast gives null, the search
    // gives -1, and nothing is created.
    QAction* pAction = qobject_cast<QAction*>(sender());
    if (!pButton)
        return;
    const int nPosition = pButton->actions().indexOf(pAction);
    if (nPosition < 0)
        return;
    const QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    IModuleInterface* pChosen = nullptr;
    int nCount = 0;
    // Counts just the modules able to do the job. If those are ids 0, 2 and 3, the action at
    // position 1 picks id 2: id 0 raises the count to 1, id 1 is skipped, and id 2 matches. The
    // button's actions must be added in this same order.
    for (qint64 nId = 0; nId <= 5 && !pChosen; ++nId) {
        IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, nId);
        if (!pModule || !(bAnalysis ? pModule->CanCreateAnalysisSimulation() : pModule->CanCreateSimulation()))
            continue;
        if (nCount++ == nPosition)
            pChosen = pModule;
    }
    if (!pChosen)
        return;
    const qint64 nSimulationId =
        bAnalysis ? pChosen->CreateAnalysisSimulation(QString(), -1) : pChosen->CreateSimulation();
    if (nSimulationId == -1)
        return;
    CSimulationManager::Instance()->SetActiveSimulationId(GetActiveViewerId(), nSimulationId);
    SlotActiveSimulationChanged();
    // A new simulation needs no more than a repainted menu bar; the layout and camera steps below
    // are for analysis.
    if (!bAnalysis) {
        menuBar()->update();
        return;
    }
    // The docks the results bring (the Time dock of a transient case) take
    // their room from the view only now: the camera the module fitted into
    // the wider view is fitted again into the view as it is shown.
    SettleViewLayout();
    ZoomToFitSimulation(nSimulationId);
}

void CMainWindow::SlotSaveSimulation()
{
    SaveActiveSimulation(false);
}

void CMainWindow::SlotSaveAsSimulation()
{
    SaveActiveSimulation(true);
}

// Returns true only after the module has saved. No active simulation, an unknown module, a
// cancelled dialog and a failed save all give false. A simulation without a file name is asked for
// one even when bAsk is false.
bool CMainWindow::SaveActiveSimulation(bool bAsk)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId());
    if (!pSimulation)
        return false;
    IModuleInterface* pModule =
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
    if (!pModule)
        return false;
    QString sPath = bAsk ? QString() : pSimulation->GetFileName();
    if (sPath.isEmpty()) {
        sPath = UserPrompt()->GetSaveFileName(tr("Save Simulation"), FirstDialogDirectory(QString()),
                                              tr("Simulation File (*.orvik)"));
        if (sPath.isEmpty())
            return false;
    }
    // The ending is added rather than exchanged: run becomes run.orvik, and run.txt becomes
    // run.txt.orvik.
    if (!sPath.endsWith(".orvik"))
        sPath = QString("%1.orvik").arg(sPath);
    // The module reports its own failures; the list records only a save
    // that was done.
    if (!pModule->SaveSimulation(sPath, pSimulation->GetId()))
        return false;
    RecordRecentFile(sPath);
    UpdateRecentFilesMenu();
    return true;
}

// Makes the simulation of the chosen tab the active one. The name follows the pattern by which
// Qt's connectSlotsByName links slots to objects, so renaming this method or the tab widget breaks
// such a link.
void CMainWindow::on_m_pSimulationTabList_currentChanged(int nIndex)
{
    if (m_bTabGuard)
        return;
    // A tab that went without the window (a simulation discarded while its
    // panel was a tab) changes the current tab while Qt is still removing it:
    // the tabs are rebuilt once that is done, not from inside.
    CTabWidget* pTabs = m_pUi->m_pSimulationTabList;
    if (nIndex == -1 || pTabs->count() != pTabs->m_pTabBar->m_qSimulationIds.size()) {
        // The window is passed as context, so the call is dropped if the window is destroyed
        // before the timer fires.
        QTimer::singleShot(0, this, [this]() { ResyncSimulationTabs(); });
        return;
    }
    auto* pPanel = qobject_cast<CItemPanel*>(m_pUi->m_pSimulationTabList->widget(nIndex));
    if (!pPanel || pPanel == m_pUi->m_pEmptyItemPanel)
        return;
    m_bTabGuard = true;
    CSimulationManager::Instance()->SetActiveSimulationId(pPanel->GetViewId(), pPanel->GetSimulationId());
    SlotActiveSimulationChanged();
    m_bTabGuard = false;
}

void CMainWindow::ResyncSimulationTabs()
{
    CTabWidget* pTabs = m_pUi->m_pSimulationTabList;
    // Several calls may be waiting, and a refresh may have rebuilt the tabs meanwhile; equal
    // counts mean nothing is left to do. Zero tabs still need a rebuild, because the placeholder
    // is missing.
    if (pTabs->count() == pTabs->m_pTabBar->m_qSimulationIds.size() && pTabs->count() > 0)
        return;
    // The simulation of the tab Qt made current is active, unless the view
    // still has one.
    CSimulationManager* pManager = CSimulationManager::Instance();
    const qint64 nViewId = GetActiveViewerId();
    auto* pPanel = qobject_cast<CItemPanel*>(pTabs->currentWidget());
    if (pManager->GetActiveSimulationId(nViewId) == -1 && pPanel && pPanel != m_pUi->m_pEmptyItemPanel &&
        pManager->GetSimulation(pPanel->GetSimulationId()))
        pManager->SetActiveSimulationId(nViewId, pPanel->GetSimulationId());
    SlotActiveSimulationChanged();
}

// Closes one view of a simulation. The questions and saves come before anything is removed, so
// each early return leaves the tab and the active simulation as they were. With the simulation
// shown in two views, closing one skips the steps meant for the last view.
void CMainWindow::on_m_pSimulationTabList_tabCloseRequested(int nIndex)
{
    CTabWidget* pTabs = m_pUi->m_pSimulationTabList;
    auto* pPanel = qobject_cast<CItemPanel*>(pTabs->widget(nIndex));
    if (m_bTabGuard || !pPanel || pPanel == m_pUi->m_pEmptyItemPanel)
        return;
    const qint64 nViewId = pPanel->GetViewId();
    const qint64 nSimulationId = pPanel->GetSimulationId();
    CSimulationManager* pManager = CSimulationManager::Instance();
    ISimulation* pSimulation = pManager->GetSimulation(nSimulationId);
    if (!pSimulation)
        return;
    // Closing the last view of a simulation discards it: its own warning
    // (unsaved data, a running solver) comes first.
    const bool bLastView = pManager->GetViewCount(nSimulationId) <= 1;
    if (bLastView && !pManager->ConfirmClose(nSimulationId))
        return;
    if (!pManager->PromptSaveDisplayFiles(nSimulationId))
        return;
    // Its display file is written while the user can still keep it open
    // when that fails; the removal then finds the file written.
    if (bLastView && !pManager->SaveDisplayFiles({nSimulationId}))
        return;
    // A save on close that fails keeps the simulation open.
    if (bLastView && !pManager->SaveBeforeClose({nSimulationId}))
        return;

    m_bTabGuard = true;
    pManager->RemoveSimulationFromViewer(nSimulationId, nViewId);
    pManager->CopyPendingDisplayFiles();
    // The neighbour is looked up after the removal: closing tab 2 takes the page now at 1, closing
    // tab 0 the page now at 0. It stays -1, for no active simulation, when no page or just the
    // placeholder is found.
    qint64 nNext = -1;
    if (pTabs->count() > 0)
        if (auto* pNext = qobject_cast<CItemPanel*>(pTabs->widget(std::max(nIndex - 1, 0))))
            nNext = pNext == m_pUi->m_pEmptyItemPanel ? -1 : pNext->GetSimulationId();
    QVector<qint64>& qIds = pTabs->m_pTabBar->m_qSimulationIds;
    if (nIndex >= 0 && nIndex < qIds.size())
        qIds.remove(nIndex);
    pManager->SetActiveSimulationId(nViewId, nNext);
    SlotActiveSimulationChanged();
    m_bTabGuard = false;
}

void CMainWindow::SlotImport()
{
    if (m_pImportMenu)
        m_pImportMenu->popup(QCursor::pos());
}

void CMainWindow::SlotExport()
{
    if (m_pExportMenu)
        m_pExportMenu->popup(QCursor::pos());
}

// Action i shows entry i of the stored list; with three paths stored, actions 0 to 2 are visible
// and the rest hidden. Call it after each change of the list, because SlotOpenRecentFiles turns an
// action's position back into a path.
void CMainWindow::UpdateRecentFilesMenu()
{
    const QStringList qList = CPreferences::Instance().GetStringList(s_szRecentFilesKey, QStringList());
    for (int i = 0; i < m_qRecentFileActions.size(); ++i) {
        m_qRecentFileActions[i]->setText(i < qList.size() ? qList[i] : QString("None"));
        m_qRecentFileActions[i]->setVisible(i < qList.size());
    }
    if (m_pRecentFilesMenu) {
        m_pRecentFilesMenu->setEnabled(!qList.isEmpty());
        m_pRecentFilesMenu->menuAction()->setEnabled(!qList.isEmpty());
    }
}

void CMainWindow::SlotOpenRecentFiles()
{
    const int nIndex = m_qRecentFileActions.indexOf(qobject_cast<QAction*>(sender()));
    const QStringList qList = CPreferences::Instance().GetStringList(s_szRecentFilesKey, QStringList());
    const QString sPath = nIndex >= 0 && nIndex < qList.size() ? qList[nIndex] : QString();
    // An empty path must not be passed on: SlotOpenSimulation would take it as a request to show
    // the file dialog.
    if (!sPath.isEmpty())
        SlotOpenSimulation(sPath);
}

void CMainWindow::SlotClearRecentFiles()
{
    CPreferences::Instance().SetStringList(s_szRecentFilesKey, QStringList(), QStringList());
    SavePreferences();
    UpdateRecentFilesMenu();
}

void CMainWindow::SlotExit()
{
    // QWidget::close sends a close event first, so the window's handler can still refuse to close.
    close();
}

void CMainWindow::SlotTerminalRun()
{
    const qint64 nSimulationId = GetActiveSimulationId();
    if (nSimulationId == -1 || !m_pTerminalDock)
        return;
    m_pTerminalDock->SetSimulationId(nSimulationId);
    m_pTerminalDock->show();
}

// Does nothing while the window is closing or before both actions exist. Without an active
// simulation both are disabled.
void CMainWindow::UpdateUndoRedoActions()
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId());
    if (m_bClosing || !m_pUndoAction || !m_pRedoAction)
        return;
    m_pUndoAction->setEnabled(pSimulation && pSimulation->GetUndoCount() > 0);
    m_pRedoAction->setEnabled(pSimulation && pSimulation->GetRedoCount() > 0);
}


void CMainWindow::SlotWhatsNew()
{
    CWhatsNew qDialog;
    UserPrompt()->RunDialog(qDialog);
}
