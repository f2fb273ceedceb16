/*
 * Shows analysis items as sub-windows and keeps the active sub-window in step with the item
 * manager's selection. Create and delete requests go to the manager, and sub-windows are opened
 * and dropped when its signals come back. m_SubWindows and m_ItemIds run in parallel, so one
 * position in both names a sub-window and its item. The widget inside a sub-window belongs to the
 * item and is detached before the sub-window is destroyed. m_bUpdating keeps an activation made by
 * the window itself from being reported again as a new selection.
 */
#include "analysis/analysiswindow.h"

#include "analysis/analysisdatadock.h"
#include "analysis/analysisservices.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitempropertydock.h"
#include "analysis/analyzeitemwidget.h"
#include "core/nametables.h"
#include "core/userprompt.h"
#include "mainwindow/widgetmanager.h"
#include "ui_analysiswindow.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QTimer>
#include <QMenu>

namespace {

const int g_nWindowItemKinds = 8;
const int g_nWindowTimeHistoryKind = 6;

// Items are looked up by id at each use instead of being kept as pointers, because an item can be
// deleted while its sub-window still exists. Callers test the result for null.
CAnalyzeItem* WindowItem(qint64 nItemId)
{
    return CAnalyzeItemManager::Instance()->GetItem(nItemId);
}

} // namespace

// ------------------------------------------------------------ sub-window

CMdiSubWindow::CMdiSubWindow(QWidget* pParent)
    : QMdiSubWindow(pParent)
{
}

CMdiSubWindow::~CMdiSubWindow()
{
    // The item keeps and deletes its widget itself.
    if (QWidget* pWidget = widget()) {
        // A QMdiSubWindow destroys its inner widget as a child, so the widget must be both taken
        // out and left without a parent here.
        setWidget(nullptr);
        pWidget->setParent(nullptr);
    }
    m_nItemId = -1;
}

void CMdiSubWindow::RestoreWindowState()
{
    if (m_eRestoreState == Qt::WindowMaximized)
        showMaximized();
    else if (m_eRestoreState == Qt::WindowFullScreen)
        showFullScreen();
    else
        showNormal();
}

// A press anywhere on the sub-window that reaches this handler selects the item, even if the
// sub-window is already active and the area reports no activation. The base call must follow,
// since it does the moving and resizing.
void CMdiSubWindow::mousePressEvent(QMouseEvent* pEvent)
{
    if (CAnalyzeItem* pItem = WindowItem(m_nItemId))
        emit pItem->SignalItemSelected(m_nItemId);
    QMdiSubWindow::mousePressEvent(pEvent);
}

void CMdiSubWindow::closeEvent(QCloseEvent* pEvent)
{
    // The event is refused in every case, so the sub-window stays until SlotAnalyzeItemDeleted
    // removes it. If the user answers no, nothing has changed.
    pEvent->ignore();
    if (!WindowItem(m_nItemId))
        return;
    // The deletion removes this sub-window, which gives the widget back.
    CAnalysisWindow::ConfirmDeleteItem(m_nItemId);
}

void CMdiSubWindow::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() != QEvent::WindowStateChange) {
        QMdiSubWindow::changeEvent(pEvent);
        return;
    }
    // Minimising a maximised sub-window passes through the normal state
    // inside the area's own handling; only the states the window settles in
    // count.
    if (!m_bChangingState && !isMinimized()) {
        if (isMaximized())
            m_eRestoreState = Qt::WindowMaximized;
        else if (isFullScreen())
            m_eRestoreState = Qt::WindowFullScreen;
        else
            m_eRestoreState = Qt::WindowActive;
    }
    // The old flag is put back instead of plain false, so that a nested state change ending inside
    // the base handler does not clear the guard of the outer one.
    const bool bWasChanging = m_bChangingState;
    m_bChangingState = true;
    QMdiSubWindow::changeEvent(pEvent);
    m_bChangingState = bWasChanging;
}

// ------------------------------------------------------------ window

CAnalysisWindow::CAnalysisWindow(QWidget* pParent)
    : QMainWindow(pParent)
    , m_pUi(new Ui::CAnalysisWindow)
{
    m_pUi->setupUi(this);
    // Qt::Window keeps this a top-level window even when it is given a parent.
    setWindowFlags(Qt::Window);
    m_pDataDock = new CAnalysisDataDock(this);
    // QMainWindow identifies docks by object name when it saves and restores a layout, so these
    // names should stay stable and distinct.
    m_pDataDock->setObjectName("AnalysisDataDock");
    addDockWidget(Qt::LeftDockWidgetArea, m_pDataDock);
    m_pDataDock->setVisible(true);
    m_pPropertyDock = new CAnalyzeItemPropertyDock(this);
    m_pPropertyDock->setObjectName("ItemPropertyDock");
    addDockWidget(Qt::RightDockWidgetArea, m_pPropertyDock);
    m_pPropertyDock->hide();

    CAnalyzeItemManager* pManager = CAnalyzeItemManager::Instance();
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemSelected, this, &CAnalysisWindow::SlotAnalyzeItemSelected);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this, &CAnalysisWindow::SlotAnalyzeItemDeleted);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemActivated, this,
            &CAnalysisWindow::SlotAnalyzeItemActivated);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemNameChanged, this,
            &CAnalysisWindow::SlotAnalyzeItemNameChanged);
    connect(m_pUi->m_pMdiArea, &QMdiArea::subWindowActivated, this, &CAnalysisWindow::SlotSubWindowActivated);
    // The viewport is watched and not the window, because docks can change the area's size while
    // the window keeps its own.
    m_pUi->m_pMdiArea->viewport()->installEventFilter(this);
    CWidgetManager::Instance()->RegisterWidget(this, 2);
    m_bUpdating = false;

    QList<QMenu*> qCategories;
    const QStringList qChartNames = GetChartTypeNames();
    for (int nCategory = 0; nCategory < 2; ++nCategory)
        qCategories << m_pUi->menuCreate->addMenu(GetChartTypeIcon(nCategory), qChartNames.value(nCategory));
    const QStringList qKindNames = GetAnalyzeItemTypeNames();
    for (int nKind = 0; nKind < g_nWindowItemKinds; ++nKind) {
        // A category outside the two submenus falls back to the Create menu itself, so the kind
        // still gets an action.
        QMenu* pMenu = qCategories.value(int(GetAnalyzeItemTypeCategory(nKind)), m_pUi->menuCreate);
        QAction* pAction = pMenu->addAction(GetAnalyzeItemTypeIcon(nKind), qKindNames.value(nKind));
        connect(pAction, &QAction::triggered, this, &CAnalysisWindow::SlotCreateAnalyzeItem);
        // One action is appended for each kind without skipping, because SlotCreateAnalyzeItem
        // turns the list position back into the kind.
        m_CreateActions.append(pAction);
    }
    // The time history action is checked each time the menu opens, so it follows the simulation
    // that is active at that moment.
    connect(m_pUi->menuCreate, &QMenu::aboutToShow, this, &CAnalysisWindow::SlotUpdateTimeHistoryEnabled);
}

CAnalysisWindow::~CAnalysisWindow()
{
    // The manager is cut off first, so that none of its signals can reach a slot while the
    // sub-windows are being torn down.
    disconnect(CAnalyzeItemManager::Instance(), nullptr, this, nullptr);
    // The sub-windows give the items' widgets up before the area goes.
    const QList<QMdiSubWindow*> qSubWindows = m_SubWindows;
    // The lists are emptied before the deletion, so an activation signal sent by the area
    // meanwhile finds no position in SlotSubWindowActivated and is dropped.
    m_SubWindows.clear();
    m_ItemIds.clear();
    qDeleteAll(qSubWindows);
    delete m_pUi;
}

CMdiSubWindow* CAnalysisWindow::FindSubWindow(qint64 nItemId) const
{
    const int n = m_ItemIds.indexOf(nItemId);
    return n >= 0 ? static_cast<CMdiSubWindow*>(m_SubWindows[n]) : nullptr;
}

bool CAnalysisWindow::ConfirmDeleteItem(qint64 nItemId)
{
    if (!WindowItem(nItemId))
        return false;
    if (!UserPrompt()->Question(tr("Delete Analyze Item"), tr("Would you like to delete the analyze item")))
        return false;
    // The item may have gone while the question was open.
    const CAnalyzeItem* pItem = WindowItem(nItemId);
    if (!pItem)
        return false;
    const qint64 nDelete = pItem->GetType() == 7 ? pItem->GetLinkedItemId() : pItem->GetId();
    CAnalyzeItemManager::Instance()->DeleteItem(nDelete);
    return true;
}

void CAnalysisWindow::SlotCreateAnalyzeItem()
{
    // This works only as a slot of the menu actions. Called directly, sender() gives no known
    // action, the index is -1 and nothing is created.
    const int nKind = m_CreateActions.indexOf(qobject_cast<QAction*>(sender()));
    if (nKind >= 0)
        CAnalyzeItemManager::Instance()->CreateItem(nKind);
}

void CAnalysisWindow::SlotUpdateTimeHistoryEnabled()
{
    if (m_CreateActions.size() <= g_nWindowTimeHistoryKind)
        return;
    const qint64 nSimulationId = CWidgetManager::Instance()->GetActiveSimulationId();
    // A history needs at least two times: a simulation with 1 time leaves the action disabled, one
    // with 2 enables it.
    const bool bEnabled = nSimulationId != -1 && AnalysisServices::SimulationTimeCount(nSimulationId) > 1;
    m_CreateActions[g_nWindowTimeHistoryKind]->setEnabled(bEnabled);
}

void CAnalysisWindow::SlotAnalyzeItemActivated(qlonglong nItemId)
{
    m_pPropertyDock->SlotAnalyzeItemActivated(nItemId);
    if (CMdiSubWindow* pSubWindow = FindSubWindow(nItemId)) {
        // Activating a minimised sub-window may show it normal already, so
        // its state is taken before.
        const bool bMinimized = pSubWindow->isMinimized();
        const int eRestoreState = pSubWindow->m_eRestoreState;
        SlotAnalyzeItemSelected(nItemId);
        if (bMinimized) {
            pSubWindow->m_eRestoreState = eRestoreState;
            pSubWindow->RestoreWindowState();
        }
        return;
    }
    // From here on the item has no sub-window yet. An item without a place-1 widget gets none, and
    // the activation then ends after the property dock was told.
    CAnalyzeItem* pItem = WindowItem(nItemId);
    CAnalyzeItemWidget* pWidget = pItem ? pItem->GetWidget(1) : nullptr;
    if (!pWidget)
        return;
    auto* pSubWindow = new CMdiSubWindow;
    pSubWindow->resize(300, 300);
    pSubWindow->setWidget(pWidget);
    pSubWindow->m_nItemId = nItemId;
    pSubWindow->setWindowTitle(pItem->GetTitle());
    pSubWindow->setWindowIcon(GetAnalyzeItemTypeIcon(pItem->GetType()));
    m_pUi->m_pMdiArea->addSubWindow(pSubWindow);
    pSubWindow->showNormal();
    ScheduleKeepInView();
    // Both lists are extended together, and before SlotAnalyzeItemSelected below, which finds the
    // sub-window through them.
    m_SubWindows.append(pSubWindow);
    m_ItemIds.append(nItemId);
    // The widget's content is built only now that it sits in a shown sub-window.
    pItem->EnsureWidgetLoaded(1);
    m_bUpdating = false;
    SlotAnalyzeItemSelected(nItemId);
}

void CAnalysisWindow::SlotAnalyzeItemSelected(qlonglong nItemId)
{
    CMdiSubWindow* pSubWindow = FindSubWindow(nItemId);
    if (!pSubWindow)
        return;
    pSubWindow->setVisible(true);
    // setActiveSubWindow makes the area emit subWindowActivated. The flag lets
    // SlotSubWindowActivated ignore it, so a selection from the manager is not sent round again.
    m_bUpdating = true;
    m_pUi->m_pMdiArea->setActiveSubWindow(pSubWindow);
    m_bUpdating = false;
}

void CAnalysisWindow::SlotSubWindowActivated(QMdiSubWindow* pSubWindow)
{
    const int n = m_SubWindows.indexOf(pSubWindow);
    // The area passes null when no sub-window is active any more; that leaves the selected item as
    // it is.
    if (m_bUpdating || !pSubWindow || n < 0)
        return;
    const qint64 nItemId = m_ItemIds[n];
    if (nItemId == CAnalyzeItemManager::Instance()->GetActiveItemId())
        return;
    if (CAnalyzeItem* pItem = WindowItem(nItemId))
        emit pItem->SignalItemSelected(nItemId);
}

void CAnalysisWindow::SlotAnalyzeItemNameChanged(qlonglong nItemId)
{
    CMdiSubWindow* pSubWindow = FindSubWindow(nItemId);
    const CAnalyzeItem* pItem = WindowItem(nItemId);
    if (pSubWindow && pItem)
        pSubWindow->setWindowTitle(pItem->GetTitle());
}

void CAnalysisWindow::SlotAnalyzeItemDeleted(qlonglong nItemId)
{
    const int n = m_ItemIds.indexOf(nItemId);
    if (n < 0)
        return;
    // The entries leave both lists at once, while the sub-window itself is deleted later from the
    // event loop. This matters when the deletion began in the sub-window's own closeEvent, which
    // is still running.
    QMdiSubWindow* pSubWindow = m_SubWindows.takeAt(n);
    m_ItemIds.removeAt(n);
    m_pUi->m_pMdiArea->removeSubWindow(pSubWindow);
    pSubWindow->deleteLater();
}

void CAnalysisWindow::showEvent(QShowEvent* pEvent)
{
    QMainWindow::showEvent(pEvent);
    ScheduleKeepInView();
}

bool CAnalysisWindow::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pUi->m_pMdiArea->viewport() && pEvent->type() == QEvent::Resize)
        ScheduleKeepInView();
    return QMainWindow::eventFilter(pObject, pEvent);
}

void CAnalysisWindow::ScheduleKeepInView()
{
    // Several resizes in one pass of the event loop share a single check.
    if (m_bKeepScheduled)
        return;
    m_bKeepScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before the check, so a resize caused by tiling can schedule another
        // one.
        m_bKeepScheduled = false;
        KeepSubWindowsInView();
    });
}

void CAnalysisWindow::KeepSubWindowsInView()
{
    // A hidden window is skipped, and showEvent schedules the check again.
    if (!isVisible())
        return;
    const QRect qArea = m_pUi->m_pMdiArea->viewport()->rect();
    for (QMdiSubWindow* pSubWindow : qAsConst(m_SubWindows)) {
        if (!pSubWindow->isVisible() || pSubWindow->isMinimized() || pSubWindow->isMaximized())
            continue;
        const QRect qShown = pSubWindow->geometry() & qArea;
        const qint64 nShown = qint64(qShown.width()) * qShown.height();
        const qint64 nWhole = qint64(pSubWindow->width()) * pSubWindow->height();
        // Areas are compared in 64 bits. A 300 by 300 sub-window with 140 rows in view shows 42000
        // of 90000 pixels; 84000 is less than 90000, so all are tiled. Exactly half in view is
        // left alone.
        if (2 * nShown < nWhole) {
            m_pUi->m_pMdiArea->tileSubWindows();
            return;
        }
    }
}

void CAnalysisWindow::on_actionTile_triggered()
{
    m_pUi->m_pMdiArea->tileSubWindows();
}

void CAnalysisWindow::on_actionCascade_triggered()
{
    m_pUi->m_pMdiArea->cascadeSubWindows();
}

void CAnalysisWindow::on_actionDelete_triggered()
{
    // An id that has no item ends in ConfirmDeleteItem before the question is asked.
    ConfirmDeleteItem(CAnalyzeItemManager::Instance()->GetActiveItemId());
}

void CAnalysisWindow::closeEvent(QCloseEvent* pEvent)
{
    QObject* pMain = AnalysisServices::MainWindow();
    if (!pMain) {
        QMainWindow::closeEvent(pEvent);
        return;
    }
    pEvent->ignore();
    // The main window is asked to hide this one, by slot name, so its class need not be known
    // here. The direct connection runs the slot before closeEvent returns. Without a main window
    // the close goes through normally.
    QMetaObject::invokeMethod(pMain, "SlotShowAnalyzeWindow", Qt::DirectConnection, Q_ARG(bool, false));
}
