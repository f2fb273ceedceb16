#include "mainwindow/mainwindow.h"

#include "analysis/analysiswindow.h"
#include "analysis/analyzeitemviewer.h"
#include "core/nametables.h"
#include "core/preferences.h"
#include "mainwindow/deriveddocks.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/terminaldockwidget.h"
#include "mainwindow/widgetmanager.h"
#include "postprocessing/streamlinedatadock.h"
#include "postprocessing/timedock.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/shadermanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QToolBox>
#include <QToolButton>

#include <algorithm>

// The icons and style sheets of the window live in the library's resources;
// naming them here keeps the linker from dropping them.
static void InitMainWindowResources()
{
    Q_INIT_RESOURCE(mainwindow);
}

namespace {

const char* const s_szOrganisation = "Tamrel";
const char* const s_szApplication = "Orvik";
const char* const s_szGeometryKey = "mainwindowgeometry";
const char* const s_szStateKey = "mainwindowstate";
const char* const s_szWindowedRectKey = "mainwindowwindowedrect";

// Connects a signal of the simulation manager by name when the manager has
// it, so that the window follows the manager as it grows.
void ConnectManagerSignal(QObject* pReceiver, const char* szSignal, const char* szSlot)
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    const QByteArray qSignature = QMetaObject::normalizedSignature(szSignal + 1);
    if (pManager->metaObject()->indexOfSignal(qSignature.constData()) >= 0)
        QObject::connect(pManager, szSignal, pReceiver, szSlot);
}

} // namespace

CMainWindow::CMainWindow(QWidget* pParent)
    : QMainWindow(pParent, Qt::WindowFlags())
    , m_pUi(new Ui::CMainWindow)
    , m_pPreferences(std::make_unique<CPreferences>())
{
    InitMainWindowResources();
    m_pUi->setupUi(this);
    CShaderManager::Instance()->CreatePrograms();
    LoadStyleSheets();
    CPreferences::Instance().Restore(s_szOrganisation, s_szApplication);
    *m_pPreferences = CPreferences::Instance();
    QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    CModuleInterface::RegisterModules(qModules);
    CModuleInterface::InitialiseModules(qModules);
    InitialiseGui();
    CreateAnalysisWindow();
    CPreferences::Instance().ApplyFontIncToWidget(this, true);
    CWidgetManager::Instance()->RegisterWidget(this, 1);
    m_bClosing = false;
    m_bThresholdGuard = false;
    m_bTabGuard = false;
    m_qDefaultGeometry = saveGeometry();
    m_qDefaultState = saveState(0);
    setWindowTitle(QString("%1 %2").arg("Orvik", VersionText));

    QSettings qSettings(QSettings::UserScope, s_szOrganisation, s_szApplication);
    restoreGeometry(qSettings.value(s_szGeometryKey, m_qDefaultGeometry).toByteArray());
    restoreState(qSettings.value(s_szStateKey, m_qDefaultState).toByteArray(), 0);
    const QRect qWindowed = qSettings.value(s_szWindowedRectKey).toRect();
    if (qWindowed.isValid())
        setGeometry(qWindowed);
    m_bWasMaximized = isMaximized();

    ConnectManagerSignal(this, SIGNAL(SignalSimulationNameChanged(qint64)), SLOT(SlotSimulationNameChanged(qint64)));
    SlotActiveSimulationChanged();
    for (CDockWidget* pDock : QVector<CDockWidget*>(m_qDocks))
        pDock->CloseDock();
    ApplyTheme();
    UseSingleSampleSurface();
}

void CMainWindow::UseSingleSampleSurface()
{
    // The window's own surface only takes the composition of its widgets'
    // images: each 3-D view draws into a frame buffer of its own, with the
    // samples the default format asks for, resolved before it is composed,
    // and the composition copies it pixel for pixel. The surface asked for
    // the default format's samples too, which made every composition of the
    // whole window that many times the work (about 25 ms each under the
    // software driver, four or five of them in a large import) for the same
    // pixels. The surface is made at the first show; a native window is
    // given its window here, so that its format can be set before that (a
    // window placed inside another widget is left as it is).
    if (!isWindow())
        return;
    setAttribute(Qt::WA_NativeWindow);
    QWindow* pWindow = windowHandle();
    if (!pWindow || pWindow->handle())
        return;
    QSurfaceFormat qFormat = pWindow->requestedFormat();
    qFormat.setSamples(0);
    pWindow->setFormat(qFormat);
}

CMainWindow::~CMainWindow()
{
    CWidgetManager::Instance()->CloseAll(true);
    delete m_pAnalysisWindow;
    m_pAnalysisWindow = nullptr;
    delete m_pUi;
}

void CMainWindow::InitialiseGui()
{
    m_pSplitter = new QSplitter(Qt::Horizontal);
    m_pSplitter->setOpaqueResize(false);
    m_pSplitter->setHandleWidth(int(CPreferences::Instance().GetInt("GUI.SplitterWidth", 2)));
    m_pUi->m_pGridLayout->addWidget(m_pSplitter, 0, 0);

    m_nActiveViewerKey = 1;
    m_nNextViewerKey = 2;
    auto* pViewer = new COglViewer(1, 1, 1, true);
    m_pSplitter->addWidget(pViewer);
    m_qViewers.append(pViewer);
    ConnectViewer(pViewer, true);

    m_pUi->m_pEmptyItemPanel->Initialise();
    m_pUi->m_pEmptyItemPanel->setEnabled(false);
    m_pMouseClickReceiver = nullptr;
    const QPixmap qArrow(":/Icons/arrow.png");
    if (!qArrow.isNull())
        setCursor(QCursor(qArrow, 0, 0));

    CreateActions();
    CreateSimulationButtons();
    CreateMenus();
    CreateToolBars();
    CreateDockWidgets();
    AddModuleGui();

    QMenu* pHelp = menuBar()->addMenu("Help");
    pHelp->addAction(GetAction("What is new"));
    pHelp->addAction(GetAction("About"));
    UpdateRecentFilesMenu();
}

void CMainWindow::LoadStyleSheets()
{
    m_qStyleSheets.clear();
    const QString sFallback = styleSheet();
    const QStringList& qPaths = GetStyleSheetPaths();
    for (int i = 0; i < 4; ++i) {
        const QString sPath = i < qPaths.size() ? qPaths[i] : QString();
        QFile qFile(sPath);
        if (!sPath.isEmpty() && qFile.open(QIODevice::ReadOnly)) {
            QByteArray qBytes = qFile.readAll();
            const int nZero = qBytes.indexOf('\0');
            if (nZero >= 0)
                qBytes.truncate(nZero);
            m_qStyleSheets << QString::fromUtf8(qBytes);
        } else {
            m_qStyleSheets << sFallback;
        }
    }
}

void CMainWindow::ApplyTheme()
{
    const qint64 nTheme = CPreferences::Instance().GetInt("GUI.Theme", 0);
    const QString sSheet = nTheme >= 0 && nTheme < m_qStyleSheets.size() ? m_qStyleSheets[int(nTheme)] : styleSheet();
    setStyleSheet(sSheet);
    for (CDockWidget* pDock : m_qDocks)
        pDock->setStyleSheet(sSheet);
    if (m_pAnalysisWindow)
        m_pAnalysisWindow->setStyleSheet(sSheet);
}

void CMainWindow::ShowRestored()
{
    if (m_bWasMaximized) {
        showNormal();
        show();
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        show();
    }
}

void CMainWindow::ShowStatusMessage(const QString& sText)
{
    m_pUi->m_pStatusBar->showMessage(sText);
    if ((QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) && !sText.isEmpty())
        QGuiApplication::clipboard()->setText(sText);
}

int CMainWindow::GetExpandedViewKind() const
{
    if (qobject_cast<const COglViewer*>(m_pExpandedViewer))
        return 0;
    if (qobject_cast<const CAnalyzeItemViewer*>(m_pExpandedViewer))
        return 1;
    return 2;
}

void CMainWindow::closeEvent(QCloseEvent* pEvent)
{
    // Nothing is discarded before every question is answered: each
    // simulation's own warning (unsaved data, a running solver), then the
    // display files and their writes, then the saves on close. A cancel or a failed save
    // keeps the window open.
    CSimulationManager* pManager = CSimulationManager::Instance();
    const QVector<qint64> qIds = pManager->GetSimulationIds();
    for (qint64 nId : qIds)
        if (!pManager->ConfirmClose(nId)) {
            pEvent->ignore();
            return;
        }
    if (!pManager->PromptSaveDisplayFiles(-1)) {
        pEvent->ignore();
        return;
    }
    // A display file that cannot be written is reported while the user can
    // still choose another place or stay.
    if (!pManager->SaveAllDisplayFiles()) {
        pEvent->ignore();
        return;
    }
    if (!pManager->SaveBeforeClose(qIds)) {
        pEvent->ignore();
        return;
    }
    pManager->CopyPendingDisplayFiles();

    QSettings qSettings(QSettings::UserScope, s_szOrganisation, s_szApplication);
    const QRect qWindowed = (isMaximized() || isFullScreen()) ? normalGeometry() : geometry();
    if (qWindowed.isValid())
        qSettings.setValue(s_szWindowedRectKey, qWindowed);
    else
        qSettings.remove(s_szWindowedRectKey);
    qSettings.setValue(s_szGeometryKey, saveGeometry());
    qSettings.setValue(s_szStateKey, saveState(0));
    qSettings.sync();
    if (m_pAnalysisWindow)
        m_pAnalysisWindow->hide();
    QMainWindow::closeEvent(pEvent);
}

void CMainWindow::CloseAll()
{
    m_bClosing = true;
    // The analysis views hand their items' widgets back and go.
    for (CAnalyzeItemViewer* pPane : QVector<CAnalyzeItemViewer*>(m_qAnalyzeViewers))
        RemoveAnalyzeViewer(pPane);
    CSimulationManager* pManager = CSimulationManager::Instance();
    for (const COglViewer* pViewer : m_qViewers)
        pManager->RemoveViewer(pViewer->GetViewId());
    const QList<QAction*> qActions = m_qActions;
    m_qActions.clear();
    m_qNamedActions.clear();
    qDeleteAll(qActions);
    const QList<QWidget*> qWidgets = m_qWidgets;
    m_qWidgets.clear();
    qDeleteAll(qWidgets);
    m_qDocks.clear();
    m_pTerminalDock = nullptr;
    m_pItemPropertyDock = nullptr;
    m_pTranslateDock = nullptr;
    m_pRotateDock = nullptr;
    m_pScaleDock = nullptr;
    m_pMirrorDock = nullptr;
    m_pNewButton = nullptr;
    m_pAnalyzeButton = nullptr;
}

void CMainWindow::CreateDockWidgets()
{
    // The window's other docks join as their subsystems are built.
    m_pTerminalDock = new CTerminalDockWidget(this);
    RegisterDockWidget(m_pTerminalDock);
    m_qWidgets.append(m_pTerminalDock);
    CreateItemPropertyDock();
    auto* pTimeDock = new CTimeDock(this);
    RegisterDockWidget(pTimeDock);
    m_qWidgets.append(pTimeDock);
    auto* pStreamlineDock = new CStreamlineDataDock(this);
    RegisterDockWidget(pStreamlineDock);
    m_qWidgets.append(pStreamlineDock);
    CreateTransformDocks();
    CreateDerivedDocks(this);
}

void CMainWindow::RegisterDockWidget(CDockWidget* pDock)
{
    if (!pDock || m_qDocks.contains(pDock))
        return;
    m_qDocks.append(pDock);
    addDockWidget(Qt::DockWidgetArea(pDock->GetDockArea()), pDock);
    pDock->hide();
    // Shown, or another page of its tool box opened: its pages get the width
    // they ask, after the layout has placed them.
    const QPointer<CDockWidget> pGuard(pDock);
    const auto fFit = [this, pGuard] {
        QTimer::singleShot(0, this, [this, pGuard] {
            if (pGuard)
                FitDockWidth(pGuard);
        });
    };
    connect(pDock, &QDockWidget::visibilityChanged, this, [fFit](bool bVisible) {
        if (bVisible)
            fFit();
    });
    for (QToolBox* pToolBox : pDock->findChildren<QToolBox*>())
        connect(pToolBox, &QToolBox::currentChanged, this, [fFit](int) { fFit(); });
    connect(pDock, &CDockWidget::SignalCloseExcept, this, &CMainWindow::SignalCloseExcept);
    connect(this, &CMainWindow::SignalCloseExcept, pDock, &CDockWidget::SlotCloseExcept);
    connect(pDock, &CDockWidget::SignalMouseClickReceiver, this, &CMainWindow::SlotMouseClickReceiver);
    // By name, so that a dock's own SlotRefreshAll is the one reached.
    connect(this, SIGNAL(SignalRefreshDockWidgets()), pDock, SLOT(SlotRefreshAll()));
    if (pDock->IsItemDock()) {
        // Connected by name: a derived dock's slots of the same names are
        // the ones reached. The double-click signal joins when the
        // selectable manager emits it.
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        // Deletions and changes reach the item docks through the window.
        connect(pSelectables, &CSelectableManager::SignalSelectableDeletedAlone, this,
                &CMainWindow::SlotSelectableDeleted, Qt::UniqueConnection);
        connect(pSelectables, &CSelectableManager::SignalSelectablesDeleted, this,
                &CMainWindow::SlotSelectablesDeleted, Qt::UniqueConnection);
        // Every item dock is told of deletions (a virtual call: a dock that
        // holds selectables must never miss one); only a dock with a change
        // slot of its own hears of changes: the base's does nothing, and
        // every dock reached per change made an import of many items pay
        // for all of them.
        m_qDeletionDocks.erase(std::remove_if(m_qDeletionDocks.begin(), m_qDeletionDocks.end(),
                                              [](const QPointer<CDockWidget>& p) { return p.isNull(); }),
                               m_qDeletionDocks.end());
        m_qDeletionDocks.append(pDock);
        // Those are called directly too, as the deletion docks are (a
        // signal delivered to each dock cost more per change than the
        // docks' own checks).
        if (auto* pFollower = dynamic_cast<ISelectableChangeFollower*>(pDock)) {
            connect(pSelectables, &CSelectableManager::SignalUpdateSelectable, this,
                    &CMainWindow::SlotSelectableChanged, Qt::UniqueConnection);
            m_qChangeDocks.erase(std::remove_if(m_qChangeDocks.begin(), m_qChangeDocks.end(),
                                                [](const auto& p) { return p.first.isNull(); }),
                                 m_qChangeDocks.end());
            m_qChangeDocks.append({pDock, pFollower});
        }
        if (pSelectables->metaObject()->indexOfSignal("SignalSelectableDoubleClicked(ISelectable*)") >= 0)
            connect(pSelectables, SIGNAL(SignalSelectableDoubleClicked(ISelectable*)), pDock,
                    SLOT(SlotSelectableDoubleClicked(ISelectable*)));
        // A selection handed on as a whole ("Modify") opens the dock that
        // edits it together.
        if (pSelectables->metaObject()->indexOfSignal("SignalSelectableDoubleClicked(QVector<ISelectable*>)") >= 0)
            connect(pSelectables, SIGNAL(SignalSelectableDoubleClicked(QVector<ISelectable*>)), pDock,
                    SLOT(SlotSelectableDoubleClicked(QVector<ISelectable*>)));
    }
}

void CMainWindow::SlotSelectableDeleted(ISelectable* pSelectable)
{
    // One call per dock, while the manager still lists the selectable: a
    // restore or a closed simulation lets go of a hundred thousand, and a
    // signal delivered to every dock for each of them cost more than what
    // the docks do with them. One of a batch comes with the batch.
    if (CSelectableManager::Instance()->IsToldInBatch(pSelectable))
        return;
    for (int i = 0; i < m_qDeletionDocks.size(); ++i)
        if (CDockWidget* pDock = m_qDeletionDocks[i])
            pDock->SlotSelectableDeleted(pSelectable);
}

void CMainWindow::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    // Each dock takes the batch in one call and lets it pass at once when
    // it shows nothing of the batch's simulation.
    for (int i = 0; i < m_qDeletionDocks.size(); ++i)
        if (CDockWidget* pDock = m_qDeletionDocks[i])
            pDock->SlotSelectablesDeleted(nSimulationId, qSelectables);
}

void CMainWindow::SlotSelectableChanged(ISelectable* pSelectable)
{
    for (int i = 0; i < m_qChangeDocks.size(); ++i)
        if (m_qChangeDocks[i].first)
            m_qChangeDocks[i].second->SlotSelectableChanged(pSelectable);
}

void CMainWindow::AddModuleGui()
{
    const QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    for (qint64 nId = 0; nId <= 5; ++nId) {
        IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, nId);
        if (!pModule)
            continue;
        const QVector<QToolBar*> qToolBars = pModule->GetToolBars();
        const QVector<int> qAreas = pModule->GetToolBarAreas();
        for (int i = 0; i < qToolBars.size() && i < qAreas.size(); ++i)
            addToolBar(Qt::ToolBarArea(qAreas[i]), qToolBars[i]);
        for (QDockWidget* pDock : pModule->GetDockWidgets())
            if (auto* pBase = qobject_cast<CDockWidget*>(pDock))
                RegisterDockWidget(pBase);
        // The menu bar takes the menus, as the window takes the tool bars.
        for (QMenu* pMenu : pModule->GetMenus()) {
            pMenu->setParent(menuBar(), pMenu->windowFlags());
            menuBar()->addMenu(pMenu);
        }
        for (QAction* pToggle : pModule->GetToggleActions()) {
            m_qToggleActions.append(pToggle);
            m_pMaskMenu->addAction(pToggle);
            m_pMaskToolBar->addAction(pToggle);
            connect(pToggle, &QAction::triggered, this, &CMainWindow::SlotUpdateToggleMask);
        }
        for (QAction* pAction : pModule->GetImportActions())
            m_pImportMenu->addAction(pAction);
        for (QAction* pAction : pModule->GetExportActions())
            m_pExportMenu->addAction(pAction);
    }
}

qint64 CMainWindow::GetActiveViewerId() const
{
    for (const COglViewer* pViewer : m_qViewers)
        if (pViewer->GetViewKey() == m_nActiveViewerKey)
            return pViewer->GetViewId();
    return -1;
}

qint64 CMainWindow::GetActiveSimulationId() const
{
    const qint64 nView = GetActiveViewerId();
    return nView == -1 ? -1 : CSimulationManager::Instance()->GetActiveSimulationId(nView);
}

void CMainWindow::RedrawViewers(qint64 nViewId, bool bImmediate, bool bRefreshDocks)
{
    if (m_bClosing)
        return;
    for (COglViewer* pViewer : m_qViewers)
        if (nViewId == -1 || pViewer->GetViewId() == nViewId)
            pViewer->GetDrawer()->Redraw(bImmediate);
    if (bRefreshDocks)
        emit SignalRefreshDockWidgets();
    if (bRefreshDocks && nViewId == GetActiveViewerId() && !m_bThresholdGuard)
        RefreshActionStates();
}

void CMainWindow::SuspendViewerUpdates(qint64 nViewId, bool bSuspend)
{
    for (COglViewer* pViewer : m_qViewers)
        if (nViewId == -1 || pViewer->GetViewId() == nViewId)
            pViewer->GetDrawer()->setUpdatesEnabled(!bSuspend);
}

void CMainWindow::SuspendSimulationViews(qint64 nSimulationId, bool bSuspend)
{
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId);
    for (qint64 nView : qViews)
        SuspendViewerUpdates(nView, bSuspend);
}

void CMainWindow::ZoomToFit(qint64 nViewId)
{
    if (m_bClosing)
        return;
    for (COglViewer* pViewer : m_qViewers)
        if (nViewId == -1 || pViewer->GetViewId() == nViewId)
            emit pViewer->SignalCameraChangeIn(CameraFitAll, SCameraOperator());
}

void CMainWindow::ZoomToFitSimulation(qint64 nSimulationId)
{
    CWidgetManager::Instance()->ZoomToFitSimulation(nSimulationId);
}

COglViewer* CMainWindow::FindViewerByKey(qint64 nKey) const
{
    for (COglViewer* pViewer : m_qViewers)
        if (pViewer->GetViewKey() == nKey)
            return pViewer;
    return nullptr;
}

COglViewer* CMainWindow::FindViewerById(qint64 nViewId) const
{
    for (COglViewer* pViewer : m_qViewers)
        if (pViewer->GetViewId() == nViewId)
            return pViewer;
    return nullptr;
}

COglViewer* CMainWindow::GetActiveViewer() const
{
    return FindViewerByKey(m_nActiveViewerKey);
}

void CMainWindow::SetActiveViewerMouseMode(int nMouseMode)
{
    if (COglViewer* pViewer = GetActiveViewer())
        emit pViewer->SignalModeIn(OglMouseMode_e(nMouseMode));
}

void CMainWindow::ConnectViewer(COglViewer* pViewer, bool bConnect)
{
    // The same nine connections are made or removed.
    auto fLink = [bConnect](auto pSender, auto fSignal, auto pReceiver, auto fSlot) {
        LinkViewSignal(bConnect, pSender, fSignal, pReceiver, fSlot);
    };
    fLink(pViewer, &COglViewer::SignalSplit, this, &CMainWindow::SlotViewerSplit);
    fLink(pViewer, &COglViewer::SignalCameraChangeOut, this, &CMainWindow::SlotCameraChange);
    fLink(pViewer, &COglViewer::SignalModeOut, this, &CMainWindow::SlotMouseModeChanged);
    fLink(pViewer, &COglViewer::SignalPointSelected, this, &CMainWindow::SlotPointSelected);
    fLink(this, &CMainWindow::SignalMouseMode, pViewer, &COglViewer::SignalModeIn);
    fLink(pViewer, &COglViewer::SignalExpand, this, &CMainWindow::SlotViewerExpand);
    fLink(pViewer, &COglViewer::SignalActivated, this, qOverload<qint64>(&CMainWindow::SlotViewerActivated));
    fLink(pViewer, &COglViewer::SignalClose, this, &CMainWindow::SlotViewerClose);
    fLink(pViewer, &COglViewer::SignalPopupMenu, this, &CMainWindow::SlotPopupMenu);
}
