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
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QOpenGLWidget>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace {

CMainWindow* MainWindow()
{
    return qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
}

// Watches the main window's native window for the expose of the part a
// closed box uncovered (see NoteBoxClosing): the first expose after the
// box went is dropped when it lies within the box and a composition of the
// whole window (a view's frameSwapped) came between. The requests go to the
// X server in order, so that composition was drawn over the uncovered part
// after the box had gone, and whatever changed since is composed again by
// the composition it asks for. Any other expose goes on as before; the
// watch ends with the first expose, or after ExposeWaitMs.
class CExposeAfterBox : public QObject
{
public:
    static constexpr int ExposeWaitMs = 500;

    CExposeAfterBox(QWindow* pWindow, const QRect& qBox, const QList<QOpenGLWidget*>& qViews)
        : m_pWindow(pWindow), m_qBox(qBox)
    {
        m_qSince.start();
        for (QOpenGLWidget* pView : qViews)
            connect(pView, &QOpenGLWidget::frameSwapped, this, [this] { m_bComposed = true; });
        pWindow->installEventFilter(this);
        QTimer::singleShot(ExposeWaitMs, this, &QObject::deleteLater);
    }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pObject != m_pWindow || pEvent->type() != QEvent::Expose || m_bDone)
            return false;
        m_bDone = true;
        deleteLater();
        const QRegion& qRegion = static_cast<QExposeEvent*>(pEvent)->region();
        return m_bComposed && m_qSince.elapsed() < ExposeWaitMs && m_pWindow->isExposed() && !qRegion.isEmpty()
            && qRegion.subtracted(m_qBox).isEmpty();
    }

private:
    QPointer<QWindow> m_pWindow;
    const QRect m_qBox;
    QElapsedTimer m_qSince;
    bool m_bComposed = false;
    bool m_bDone = false;
};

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

bool CWidgetManager::AreSimulationViewsBuilding(qint64 nSimulationId) const
{
    const CMainWindow* pWindow = MainWindow();
    if (!pWindow)
        return false;
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId))
        if (const COglViewer* pViewer = pWindow->FindViewerById(nView)) {
            const COpenGLDrawer* pDrawer = pViewer->GetDrawer();
            if (pDrawer && pDrawer->isVisible() && pDrawer->updatesEnabled()
                && (pDrawer->HasBuildsLeft() || pDrawer->IsBuildRoundQueued()))
                return true;
        }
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

void CWidgetManager::NoteBoxClosing(const QWidget* pBox)
{
    CMainWindow* pWindow = MainWindow();
    if (!pBox || !pBox->isVisible() || !pWindow || !pWindow->isVisible() || !pWindow->windowHandle()
        || !pWindow->windowHandle()->isExposed())
        return;
    // Only a window composed through GL is composed whole.
    const QList<QOpenGLWidget*> qViews = pWindow->findChildren<QOpenGLWidget*>();
    if (qViews.isEmpty())
        return;
    const QRect qFrame = pBox->frameGeometry();
    const QRect qBox(pWindow->mapFromGlobal(qFrame.topLeft()), qFrame.size());
    new CExposeAfterBox(pWindow->windowHandle(), qBox, qViews);
}

void CWidgetManager::SettleLayouts()
{
    // A layout done asks for its parent's, posted for the next pass.
    constexpr int Depth = 3;
    for (int i = 0; i < Depth; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
