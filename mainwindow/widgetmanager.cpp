#include "mainwindow/widgetmanager.h"

#include "analysis/analyzeitemmanager.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QThread>

namespace {

CMainWindow* MainWindow()
{
    return qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
}

} // namespace

CWidgetManager* CWidgetManager::Instance()
{
    static CWidgetManager s_qManager;
    return &s_qManager;
}

CWidgetManager::~CWidgetManager() = default;

void CWidgetManager::RegisterWidget(QWidget* pWidget, int nId)
{
    if (!pWidget)
        return;
    for (const QPointer<QWidget>& p : m_qWidgets)
        if (p == pWidget)
            return;
    m_qWidgets.append(pWidget);
    m_qIds.append(nId);
}

QWidget* CWidgetManager::GetWidget(int nId) const
{
    for (int i = 0; i < m_qIds.size(); ++i)
        if (m_qIds[i] == nId)
            return m_qWidgets[i].data();
    return nullptr;
}

void CWidgetManager::CloseAll(bool bEndApplication)
{
    CMainWindow* pWindow = MainWindow();
    // The analysis items go first.
    CAnalyzeItemManager::Instance()->DeleteAllItems();
    if (pWindow) {
        pWindow->CloseAll();
    } else {
        // Every view that shows a simulation leaves the simulation manager,
        // which closes the simulations with their last view.
        CSimulationManager* pManager = CSimulationManager::Instance();
        QVector<qint64> qViews;
        for (qint64 nSimulation : pManager->GetSimulationIds())
            for (qint64 nView : pManager->GetViewerIdsOfSimulation(nSimulation))
                if (!qViews.contains(nView))
                    qViews.append(nView);
        for (qint64 nView : qViews)
            pManager->RemoveViewer(nView);
    }
    m_qWidgets.clear();
    m_qIds.clear();
    // Only a running loop is ended: a call after the loop has returned (the
    // main window's destructor) would leave Qt's quit flag set, and every
    // later local event loop, a modal dialog's included, would return at once.
    if (bEndApplication && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void CWidgetManager::RedrawViewers(qint64 nViewId, bool bImmediate, bool bRefreshDocks)
{
    if (CMainWindow* pWindow = MainWindow())
        pWindow->RedrawViewers(nViewId, bImmediate, bRefreshDocks);
}

void CWidgetManager::SuspendViewerUpdates(qint64 nViewId, bool bSuspend)
{
    if (CMainWindow* pWindow = MainWindow())
        pWindow->SuspendViewerUpdates(nViewId, bSuspend);
}

void CWidgetManager::ZoomToFit(qint64 nViewId)
{
    if (CMainWindow* pWindow = MainWindow())
        pWindow->ZoomToFit(nViewId);
}

qint64 CWidgetManager::GetActiveViewerId() const
{
    CMainWindow* pWindow = MainWindow();
    return pWindow ? pWindow->GetActiveViewerId() : -1;
}

qint64 CWidgetManager::GetActiveSimulationId() const
{
    CMainWindow* pWindow = MainWindow();
    return pWindow ? pWindow->GetActiveSimulationId() : -1;
}

void CWidgetManager::RefreshDockWidgets()
{
    if (CMainWindow* pWindow = MainWindow())
        emit pWindow->SignalRefreshDockWidgets();
}

void CWidgetManager::TerminalRun()
{
    if (CMainWindow* pWindow = MainWindow())
        pWindow->SlotTerminalRun();
}

void CWidgetManager::ShowStatusMessage(const QString& sText)
{
    if (CMainWindow* pWindow = MainWindow())
        pWindow->ShowStatusMessage(sText);
}

void CWidgetManager::SetZoomBox(int nMouseMode)
{
    if (CMainWindow* pWindow = MainWindow())
        pWindow->SetActiveViewerMouseMode(nMouseMode);
}

void CWidgetManager::SuspendSimulationViews(qint64 nSimulationId, bool bSuspend)
{
    // The item panels make and take out their rows in bulk meanwhile.
    CItemPanel::DeferSimulationRows(nSimulationId, bSuspend);
    CMainWindow* pWindow = MainWindow();
    if (!pWindow)
        return;
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId);
    for (qint64 nView : qViews)
        pWindow->SuspendViewerUpdates(nView, bSuspend);
}

void CWidgetManager::SetSimulationPanelUpdates(qint64 nSimulationId, bool bEnabled)
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    for (qint64 nView : pManager->GetViewerIdsOfSimulation(nSimulationId))
        if (CItemPanel* pPanel = pManager->GetItemPanel(nView, nSimulationId))
            pPanel->setUpdatesEnabled(bEnabled);
}

void CWidgetManager::MakeSimulationRowsInRound(qint64 nSimulationId)
{
    SetSimulationPanelUpdates(nSimulationId, false);
    CItemPanel::FlushRowsInRound(nSimulationId);
}

int CWidgetManager::SetFrameBuildSlice(int nMilliseconds)
{
    return COpenGLDrawer::SetFrameBuildSlice(nMilliseconds < 0 ? COpenGLDrawer::FrameBuildMilliseconds
                                                                : nMilliseconds);
}

int CWidgetManager::SetRoundsFramesFrom(int nDrawables)
{
    return COpenGLDrawer::SetRoundsFromDrawables(nDrawables < 0 ? COpenGLDrawer::RoundsFromDrawables : nDrawables);
}

bool CWidgetManager::IsSimulationFrameInRounds(qint64 nSimulationId) const
{
    const CMainWindow* pWindow = MainWindow();
    if (!pWindow)
        return false;
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId))
        if (const COglViewer* pViewer = pWindow->FindViewerById(nView))
            if (pViewer->GetDrawer() && pViewer->GetDrawer()->IsFrameInRounds())
                return true;
    return false;
}

void CWidgetManager::ZoomToFitSimulation(qint64 nSimulationId)
{
    if (!MainWindow())
        return;
    // A simulation shown with a display file keeps the camera it brought.
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (pSimulation && !pSimulation->GetDisplayFileName().isEmpty())
        return;
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId);
    for (qint64 nView : qViews)
        ZoomToFit(nView);
}

qint64 CWidgetManager::GetActiveModuleActionMask() const
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId());
    if (!pSimulation)
        return 0;
    IModuleInterface* pModule =
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
    return pModule ? pModule->GetToggleMask(pSimulation->GetId()) : 0;
}
