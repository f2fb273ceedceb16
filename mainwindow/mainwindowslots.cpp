// The main window's command slots. The frame's own commands are here; the
// slots of the commands whose behaviour comes with later work are wired and
// do nothing yet.
#include "mainwindow/mainwindow.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/tabwidget.h"
#include "mainwindow/terminaldockwidget.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDataStream>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

namespace {

const char* const s_szRecentFilesKey = "IO.RecentFiles";

void SavePreferences()
{
    CPreferences::Instance().Save("Tamrel", "Orvik");
}

// The first file dialog of a process starts in the current directory when
// it is given none; later ones get what they are given.
QString FirstDialogDirectory(const QString& sDirectory)
{
    static bool s_bFirst = true;
    const bool bFirst = s_bFirst;
    s_bFirst = false;
    return bFirst && sDirectory.isEmpty() ? QDir::currentPath() : sDirectory;
}

void RecordRecentFile(const QString& sPath)
{
    CPreferences& qPreferences = CPreferences::Instance();
    QStringList qList = qPreferences.GetStringList(s_szRecentFilesKey, QStringList());
    qList.insert(0, sPath);
    const int nAgain = qList.indexOf(sPath, 1);
    if (nAgain > 0)
        qList.removeAt(nAgain);
    if (qList.size() > 10)
        qList.removeLast();
    qPreferences.SetStringList(s_szRecentFilesKey, qList, QStringList());
    SavePreferences();
}

} // namespace

void CMainWindow::SlotActiveSimulationChanged()
{
    RefreshModuleGui();
    RefreshActionStates();
    RefreshSimulationTabs();
    RefreshDocks();
    RefreshMirrorWidgets();
}

void CMainWindow::RefreshSimulationTabs()
{
    // The tab list: the empty panel's tab cannot be closed.
    m_pUi->m_pSimulationTabList->setTabsClosable(
        !CSimulationManager::Instance()->GetSimulationIdsInViewer(GetActiveViewerId()).isEmpty());
}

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

void CMainWindow::SlotOpenSimulation(QString sFilePath)
{
    if (sFilePath.isEmpty()) {
        sFilePath = QFileDialog::getOpenFileName(nullptr, "Open Simulation", FirstDialogDirectory(QString()),
                                                 "Simulation File (*.orvik);; All Files (*)");
        if (sFilePath.isEmpty())
            return;
    }
    QString sModuleName;
    {
        QFile qFile(sFilePath);
        if (!qFile.open(QIODevice::ReadOnly)) {
            UserPrompt()->Critical("Open Simulation", "Failed to open the selected file");
            return;
        }
        QDataStream qStream(&qFile);
        qStream.setVersion(QDataStream::Qt_5_15);
        qStream >> sModuleName;
    }
    const QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    IModuleInterface* pChosen = nullptr;
    for (qint64 nId = 0; nId <= 5 && !pChosen; ++nId) {
        IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, nId);
        if (pModule && pModule->CanOpenSimulation() && pModule->GetName() == sModuleName)
            pChosen = pModule;
    }
    if (!pChosen)
        return;
    const qint64 nSimulationId = pChosen->OpenSimulation(sFilePath, -1);
    if (nSimulationId == -1)
        return;
    CSimulationManager::Instance()->SetActiveSimulationId(GetActiveViewerId(), nSimulationId);
    SlotActiveSimulationChanged();
    RecordRecentFile(sFilePath);
    UpdateRecentFilesMenu();
    menuBar()->update();
}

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

void CMainWindow::SlotMouseClickReceiver(IMouseClickReceiver* pReceiver)
{
    m_pMouseClickReceiver = pReceiver;
}

void CMainWindow::UpdateUndoRedoActions()
{
    // Follows the active simulation's undo and redo stacks once the
    // simulation base offers them.
}

// Slots whose commands come with later work: wired to their actions now.
void CMainWindow::SlotNewSimulation() {}
void CMainWindow::SlotSaveSimulation() {}
void CMainWindow::SlotSaveAsSimulation() {}
void CMainWindow::SlotAnalyzeSimulation() {}
void CMainWindow::SlotImport() {}
void CMainWindow::SlotExport() {}
void CMainWindow::SlotPreferences() {}
void CMainWindow::SlotWhatsNew() {}
void CMainWindow::SlotAbout() {}
void CMainWindow::on_m_pSimulationTabList_tabCloseRequested(int) {}
void CMainWindow::on_m_pSimulationTabList_currentChanged(int) {}
void CMainWindow::SlotExportSimulationRestart() {}
void CMainWindow::SlotImportSimulationRestart() {}
void CMainWindow::SlotExportCompleteRestart() {}
void CMainWindow::SlotImportCompleteRestart() {}
void CMainWindow::SlotExportScreenshot() {}
void CMainWindow::SlotExportDisplayState() {}
void CMainWindow::SlotViewerSplit(qint64, Qt::Orientation, ViewSplit_e, qint64) {}
void CMainWindow::SlotViewerExpand(qint64, bool) {}
void CMainWindow::SlotCameraChange(qint64, CameraOperator_e, SCameraOperator) {}
void CMainWindow::SlotPointSelected(DVector3D, IVector3D) {}
void CMainWindow::SlotMouseModeChanged(OglMouseMode_e) {}
void CMainWindow::SlotViewerActivated(qint64, bool) {}
void CMainWindow::SlotViewerActivated(qint64) {}
void CMainWindow::SlotViewerClose(qint64) {}
void CMainWindow::SlotAnalyzeItemLoaded(qint64, qint64) {}
void CMainWindow::SlotShowAnalyzeWindow(bool) {}
void CMainWindow::SlotDefaultView() {}
void CMainWindow::SlotZoomIn() {}
void CMainWindow::SlotZoomOut() {}
void CMainWindow::SlotZoomToFit() {}
void CMainWindow::SlotZoomToSelection() {}
void CMainWindow::SlotZoomBox(bool) {}
void CMainWindow::SlotResetView() {}
void CMainWindow::SlotAlignXPositive() {}
void CMainWindow::SlotAlignXNegative() {}
void CMainWindow::SlotAlignYPositive() {}
void CMainWindow::SlotAlignYNegative() {}
void CMainWindow::SlotAlignZPositive() {}
void CMainWindow::SlotAlignZNegative() {}
void CMainWindow::SlotRotatePlus90Deg() {}
void CMainWindow::SlotRotateMinus90Deg() {}
void CMainWindow::SlotSaveCamera() {}
void CMainWindow::SlotLoadCamera() {}
void CMainWindow::SlotRotationAxisHide() {}
void CMainWindow::SlotRotationAxisAlways() {}
void CMainWindow::SlotRotationAxisOnRotation() {}
void CMainWindow::SlotDemotionNone() {}
void CMainWindow::SlotDemotionWireframe() {}
void CMainWindow::SlotDemotionBoundingBox() {}
void CMainWindow::SlotUndo() {}
void CMainWindow::SlotRedo() {}
void CMainWindow::SlotDuplicate() {}
void CMainWindow::SlotDelete() {}
void CMainWindow::SlotTranslate() {}
void CMainWindow::SlotRotate() {}
void CMainWindow::SlotScale() {}
void CMainWindow::SlotMirror() {}
void CMainWindow::SlotResetTransform() {}
void CMainWindow::SlotSelectAll() {}
void CMainWindow::SlotDeselectAll() {}
void CMainWindow::SlotToggleSelection() {}
void CMainWindow::SlotSelectAdjacent() {}
void CMainWindow::SlotToggleMask() {}
void CMainWindow::SlotUpdateToggleMask() {}
void CMainWindow::SlotUnify() {}
void CMainWindow::SlotSelectionChangedForUnify(qint64, qint64) {}
void CMainWindow::SlotUpdatePreferences() {}
void CMainWindow::SlotAngleLimit() {}
void CMainWindow::SlotShow() {}
void CMainWindow::SlotHide() {}
void CMainWindow::SlotOutlineDisplay() {}
void CMainWindow::SlotWireframeDisplay() {}
void CMainWindow::SlotShadedDisplay() {}
void CMainWindow::SlotShadedWireframeDisplay() {}
void CMainWindow::SlotContourDisplay() {}
void CMainWindow::SlotNodeDisplay() {}
void CMainWindow::SlotVectorDisplay() {}
void CMainWindow::SlotGridOnNode() {}
void CMainWindow::SlotGridOnCellCenter() {}
void CMainWindow::SlotShowNodes() {}
void CMainWindow::SlotHideNodes() {}
void CMainWindow::SlotWireframeColor() {}
void CMainWindow::SlotLineThickness() {}
void CMainWindow::SlotShadedColor() {}
void CMainWindow::SlotRainbowColor() {}
void CMainWindow::SlotShowHoles() {}
void CMainWindow::SlotHideHoles() {}
void CMainWindow::SlotGeometryColor() {}
void CMainWindow::SlotScalarColor() {}
void CMainWindow::SlotTransparency() {}
void CMainWindow::SlotAlphaChanged() {}
void CMainWindow::SlotDisplayExtension() {}
void CMainWindow::SlotMirrorDisplayX() {}
void CMainWindow::SlotMirrorDisplayY() {}
void CMainWindow::SlotMirrorDisplayZ() {}
void CMainWindow::SlotMirrorOffsetChanged() {}
void CMainWindow::SlotOnScalarFunctionEntered() {}
void CMainWindow::SlotBrowseScalar() {}
void CMainWindow::SlotOnVectorFunctionEntered() {}
void CMainWindow::SlotBrowseVector() {}
void CMainWindow::SlotBrowseThreshold() {}
void CMainWindow::SlotBindLocalRange(bool) {}
void CMainWindow::SlotToggleColormapLegend() {}
void CMainWindow::SlotThresholdEnable(bool) {}
void CMainWindow::SlotMinThresholdEditingFinished() {}
void CMainWindow::SlotMaxThresholdEditingFinished() {}
void CMainWindow::SlotMinThresholdChanged(double) {}
void CMainWindow::SlotMaxThresholdChanged(double) {}
void CMainWindow::SlotColormap() {}
void CMainWindow::SlotLocalRange() {}
void CMainWindow::SlotGlobalRange() {}
void CMainWindow::SlotColormapDialog() {}
void CMainWindow::SlotVectorDialog() {}
void CMainWindow::SlotGlobalTransparency() {}
