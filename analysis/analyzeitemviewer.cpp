/*
 * Runs one pane that shows an analysis item by borrowing the item's widget into its own grid
 * layout. The pane keeps the item's id and looks the item up again when it needs it, so a deleted
 * item turns up as a null lookup. Swapping, loading a dragged item and losing an item go through
 * SetItem, which lets go of the old widget, stores the new id and then loads the new widget.
 * Splitting, expanding and closing are only signalled, tagged with the viewer key, for a listener
 * to carry out. CPaneItemKeys carries panes over a reload by item key instead of id.
 */
#include "analysis/analyzeitemviewer.h"

#include "analysis/analysisservices.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemdrag.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "core/nametables.h"
#include "core/preferences.h"
#include "core/textfilewrite.h"
#include "core/userprompt.h"
#include "ui_analyzeitemviewer.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace {

const char* const g_szViewerHeadlineStyle =
    "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dddddd, stop: 1 #ededed);";
const char* const g_szViewerMenuStyle =
    "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dddddd, stop: 1 #8aafee);";
// Kind numbers run from 0 to 7 and double as positions in the two split-menu action lists.
const int g_nViewerItemKinds = 8;
const int g_nViewerTimeHistoryKind = 6;

CAnalyzeItem* ViewerItem(qint64 nItemId)
{
    return CAnalyzeItemManager::Instance()->GetItem(nItemId);
}

} // namespace

CAnalyzeItemViewer::CAnalyzeItemViewer(qint64 nViewNumber, qint64 nViewerKey, int nKind, QWidget* pParent)
    : CAnalyzeItemViewer(nViewNumber, nViewerKey, pParent, nKind, true)
{
}

CAnalyzeItemViewer::CAnalyzeItemViewer(qint64 nViewNumber, qint64 nViewerKey, QWidget* pParent)
    : CAnalyzeItemViewer(nViewNumber, nViewerKey, pParent, -1, false)
{
}

// Both public constructors end here. The parameter order differs from theirs so that the overloads
// stay distinct, and nKind is read only when bCreate is set.
CAnalyzeItemViewer::CAnalyzeItemViewer(qint64 nViewNumber, qint64 nViewerKey, QWidget* pParent, int nKind,
                                       bool bCreate)
    : QWidget(pParent)
    , m_pUi(new Ui::CAnalyzeItemViewer)
    , m_nViewNumber(nViewNumber)
    , m_nViewerKey(nViewerKey)
{
    // A queued connection to SignalSplit can copy its arguments only if both enum types are
    // registered under these names.
    qRegisterMetaType<Qt::Orientation>("Qt::Orientation");
    qRegisterMetaType<ViewSplit_e>("ViewSplit_e");
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pUi->m_pFrame->setLineWidth(0);
    CAnalyzeItem* pItem = bCreate ? CAnalyzeItemManager::Instance()->CreateItem(nKind) : nullptr;
    // The id has to be stored before InitViewer, which finds the item through it.
    m_nItemId = pItem ? pItem->GetId() : -1;
    InitViewer();
    // Emitted only after InitViewer, so listeners meet a pane that already holds the item's
    // widget.
    if (pItem)
        emit pItem->SignalItemActivated(m_nItemId);
    CAnalyzeItemManager* pManager = CAnalyzeItemManager::Instance();
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemNameChanged, this,
            &CAnalyzeItemViewer::SlotAnalyzeItemNameChanged);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this,
            &CAnalyzeItemViewer::SlotAnalyzeItemDeleted);
    setAcceptDrops(true);
}

CAnalyzeItemViewer::~CAnalyzeItemViewer()
{
    // Must come first: a widget still parented here would be destroyed with the pane's children,
    // and detaching needs m_pUi alive. Nothing is loaded, as the pane is going away.
    SetItem(-1, true, false);
    // The split menus are made without a parent, and a button's setMenu takes no ownership, so
    // they are deleted by hand.
    delete m_pHSplitMenu;
    delete m_pVSplitMenu;
    delete m_pUi;
}

void CAnalyzeItemViewer::InitViewer()
{
    CAnalyzeItem* pItem = ViewerItem(m_nItemId);
    m_pUi->m_pViewName->setText(pItem ? pItem->GetTitle() : tr("Not Data"));
    m_pUi->m_pHeadlineFrame->setStyleSheet(g_szViewerHeadlineStyle);
    // The headline keeps its own size in the upper left corner, over the
    // item's display.
    m_pUi->m_pFrameGridLayout->removeWidget(m_pUi->m_pHeadlineFrame);
    m_pUi->m_pFrameGridLayout->addWidget(m_pUi->m_pHeadlineFrame, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    m_pHSplitMenu = BuildSplitMenu(m_pUi->actionHEmpty, m_lHAnalyzeActions);
    m_pVSplitMenu = BuildSplitMenu(m_pUi->actionVEmpty, m_lVAnalyzeActions);
    m_pUi->m_pSplitHB->setMenu(m_pHSplitMenu);
    m_pUi->m_pSplitVB->setMenu(m_pVSplitMenu);
    m_pUi->m_pSwapB->setVisible(pItem && pItem->GetLinkedItemId() != -1);
    LoadItemWidget();
}

// Builds one split menu and fills qKindActions in kind order. SlotPlotterSplit reads the kind back
// from an action's position, so nothing else may be inserted into or reordered in that list. The
// caller owns the returned menu.
QMenu* CAnalyzeItemViewer::BuildSplitMenu(QAction* pEmpty, QList<QAction*>& qKindActions)
{
    auto* pMenu = new QMenu;
    pMenu->setStyleSheet(g_szViewerMenuStyle);
    pMenu->addAction(pEmpty);
    QMenu* pAnalyze = pMenu->addMenu(tr("Analyze"));
    pAnalyze->setStyleSheet(g_szViewerMenuStyle);
    QList<QMenu*> qCategories;
    const QStringList qChartNames = GetChartTypeNames();
    for (int nCategory = 0; nCategory < 2; ++nCategory) {
        QMenu* pCategory = pAnalyze->addMenu(GetChartTypeIcon(nCategory), qChartNames.value(nCategory));
        pCategory->setStyleSheet(g_szViewerMenuStyle);
        qCategories << pCategory;
    }
    const QStringList qKindNames = GetAnalyzeItemTypeNames();
    for (int nKind = 0; nKind < g_nViewerItemKinds; ++nKind) {
        // A category other than 0 or 1 has no submenu, so the action then lands directly in the
        // Analyze menu.
        QMenu* pCategory = qCategories.value(int(GetAnalyzeItemTypeCategory(nKind)), pAnalyze);
        QAction* pAction = pCategory->addAction(GetAnalyzeItemTypeIcon(nKind), qKindNames.value(nKind));
        connect(pAction, &QAction::triggered, this, &CAnalyzeItemViewer::SlotPlotterSplit);
        qKindActions.append(pAction);
    }
    // Refreshed at each opening, because the active simulation can change while the pane exists.
    connect(pMenu, &QMenu::aboutToShow, this, &CAnalyzeItemViewer::SlotUpdateTimeHistoryEnabled);
    return pMenu;
}

// Puts the current item's widget into the pane, or leaves the pane empty with the placeholder
// title. It overwrites m_pItemWidget, so a widget shown before must have been dealt with first, as
// SetItem does.
void CAnalyzeItemViewer::LoadItemWidget()
{
    CAnalyzeItem* pItem = ViewerItem(m_nItemId);
    m_pItemWidget = pItem ? pItem->GetWidget(0) : nullptr;
    m_pUi->m_pViewName->setText(pItem ? pItem->GetTitle() : tr("Not Data"));
    if (!m_pItemWidget)
        return;
    pItem->EnsureWidgetLoaded(0);
    // Has the widget take in the current samples of each data source before it is shown.
    for (int i = 0; i < pItem->GetDataSourceCount(); ++i)
        m_pItemWidget->OnSampleDataChanged(i);
    // Adding the widget to the layout reparents it, which also pulls it out of another pane that
    // was showing it. It shares cell 0,0 with the headline, so the two overlap.
    m_pUi->m_pFrameGridLayout->addWidget(m_pItemWidget, 0, 0);
    m_pItemWidget->show();
    // Works only between siblings, so it has to follow addWidget. Without it the newly added
    // widget could cover the headline and its buttons.
    m_pItemWidget->stackUnder(m_pUi->m_pHeadlineFrame);
}

// Takes the borrowed widget out without deleting it. Losing its parent also hides it, until
// LoadItemWidget shows it again somewhere.
void CAnalyzeItemViewer::DetachItemWidget()
{
    if (!m_pItemWidget)
        return;
    // A widget that another view took meanwhile stays there.
    if (isAncestorOf(m_pItemWidget)) {
        m_pUi->m_pFrameGridLayout->removeWidget(m_pItemWidget);
        m_pItemWidget->setParent(nullptr);
    }
    m_pItemWidget = nullptr;
}

// Asking for the id already shown does nothing, not even a reload. Without bDetach the pane merely
// forgets the pointer and the widget stays where it is; without bLoad the headline keeps its old
// title.
void CAnalyzeItemViewer::SetItem(qint64 nItemId, bool bDetach, bool bLoad)
{
    if (nItemId == m_nItemId)
        return;
    if (bDetach)
        DetachItemWidget();
    else
        m_pItemWidget = nullptr;
    // LoadItemWidget and UpdateSwapButton both look the item up by this id, so it changes before
    // they run.
    m_nItemId = nItemId;
    if (bLoad)
        LoadItemWidget();
    UpdateSwapButton();
}

// Once visible, the swap button is only disabled for an item without a link, not hidden again.
void CAnalyzeItemViewer::UpdateSwapButton()
{
    const CAnalyzeItem* pItem = m_nItemId != -1 ? ViewerItem(m_nItemId) : nullptr;
    const bool bLinked = pItem && pItem->GetLinkedItemId() != -1;
    // A pane that started empty learns of the link only here.
    if (bLinked)
        m_pUi->m_pSwapB->setVisible(true);
    m_pUi->m_pSwapB->setEnabled(bLinked);
}

QString CAnalyzeItemViewer::GetTitleText() const
{
    return m_pUi->m_pViewName->text();
}

// The on_object_signal slots are connected by name inside setupUi, so renaming a slot or its
// object drops the connection without a compile error.
void CAnalyzeItemViewer::on_actionHEmpty_triggered()
{
    emit SignalSplit(m_nViewerKey, Qt::Horizontal, ViewSplitEmpty, 0);
}

void CAnalyzeItemViewer::on_actionVEmpty_triggered()
{
    emit SignalSplit(m_nViewerKey, Qt::Vertical, ViewSplitEmpty, 0);
}

void CAnalyzeItemViewer::on_actionVPlotter_triggered()
{
    emit SignalSplit(m_nViewerKey, Qt::Vertical, ViewSplitPlotter, 0);
}

void CAnalyzeItemViewer::on_actionHPlotter_triggered()
{
    emit SignalSplit(m_nViewerKey, Qt::Horizontal, ViewSplitPlotter, 0);
}

// Turns the clicked action into an orientation and a kind. An action sits in one of the two lists,
// so the other index is -1 and qMax picks the valid one: the third vertical action gives h = -1
// and v = 2, hence a vertical split with kind 2. A call from any other sender finds neither index
// and does nothing.
void CAnalyzeItemViewer::SlotPlotterSplit()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    const int h = m_lHAnalyzeActions.indexOf(pAction);
    const int v = m_lVAnalyzeActions.indexOf(pAction);
    if (h == -1 && v == -1)
        return;
    emit SignalSplit(m_nViewerKey, h == -1 ? Qt::Vertical : Qt::Horizontal, ViewSplitPlotter, qMax(h, v));
}

// The action is enabled only when the view has an active simulation with at least two time steps;
// one step or none leaves it grey. Both lists are updated, whichever menu is opening.
void CAnalyzeItemViewer::SlotUpdateTimeHistoryEnabled()
{
    const qint64 nSimulationId = AnalysisServices::ActiveSimulationOfView(m_nViewNumber);
    const bool bEnabled = nSimulationId != -1 && AnalysisServices::SimulationTimeCount(nSimulationId) > 1;
    for (QList<QAction*>* pList : {&m_lHAnalyzeActions, &m_lVAnalyzeActions})
        if (pList->size() > g_nViewerTimeHistoryKind)
            (*pList)[g_nViewerTimeHistoryKind]->setEnabled(bEnabled);
}

// Offers to delete the item, then asks for the pane to be closed. Declining only keeps the item:
// SignalClose is emitted either way, and at once for an empty pane.
void CAnalyzeItemViewer::on_m_pCloseViewB_clicked()
{
    if (CAnalyzeItem* pItem = ViewerItem(m_nItemId)) {
        if (UserPrompt()->Question(tr("Delete Analyze Item"), tr("Would you like to delete the analyze item"))) {
            // The item may have gone while the question was open.
            pItem = ViewerItem(m_nItemId);
            if (pItem) {
                // For an item of type 7 the deletion goes to the item it is linked to, not to the
                // item itself.
                const qint64 nDelete = pItem->GetType() == 7 ? pItem->GetLinkedItemId() : pItem->GetId();
                // Frees the widget from the pane before its item is deleted, so the pane holds no
                // pointer to it during the deletion.
                DetachItemWidget();
                CAnalyzeItemManager::Instance()->DeleteItem(nDelete);
            }
        }
    }
    emit SignalClose(m_nViewerKey);
}

void CAnalyzeItemViewer::SetExpanded(bool bExpanded)
{
    m_bExpanded = bExpanded;
    m_pUi->m_pExpandViewB->setIcon(QIcon(m_bExpanded ? ":/Icons/collapsewindow.ico" : ":/Icons/expandwindow.ico"));
}

void CAnalyzeItemViewer::on_m_pExpandViewB_clicked()
{
    // The flag flips before the signal, so listeners receive the new state and can still put it
    // back with SetExpanded.
    SetExpanded(!m_bExpanded);
    emit SignalExpand(m_nViewerKey, m_bExpanded);
}

void CAnalyzeItemViewer::on_m_pSwapB_clicked()
{
    const CAnalyzeItem* pItem = ViewerItem(m_nItemId);
    const qint64 nLinked = pItem ? pItem->GetLinkedItemId() : -1;
    if (nLinked != -1)
        SetItem(nLinked, true, true);
}

void CAnalyzeItemViewer::on_m_pExportB_clicked()
{
    CAnalyzeItem* pItem = ViewerItem(m_nItemId);
    const QString sText = pItem ? pItem->ExportData() : QString();
    // No item and an item without data both end up as an empty text; only the message tells them
    // apart.
    if (sText.isEmpty()) {
        UserPrompt()->Information(tr("Export Data"), pItem ? tr("The view holds no data to export yet.")
                                                            : tr("The view shows no analyze item to export."));
        return;
    }
    SaveExportText(sText);
}

// A cancelled file dialog returns false silently, while a failed open or write shows a message
// first.
bool CAnalyzeItemViewer::SaveExportText(const QString& sText)
{
    if (sText.isEmpty())
        return false;
    const QString sPath = UserPrompt()->GetSaveFileName(tr("Export Data"), QString(), tr("Export analyze data (*.*)"));
    if (sPath.isEmpty())
        return false;
    switch (WriteTextFile(sPath, sText)) {
    case TextFileWritten:
        return true;
    case TextFileOpenFailed:
        UserPrompt()->Critical(tr("Export Data"), tr("Failed to open the selected file for writing"));
        return false;
    case TextFileWriteFailed:
        UserPrompt()->Critical(tr("Export Data"), tr("Failed to write the selected file: %1").arg(sPath));
        return false;
    }
    return false;
}

void CAnalyzeItemViewer::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    QWidget::mouseDoubleClickEvent(pEvent);
    emit SignalActivated(m_nViewerKey);
}

// Tag -2 marks dragged analysis items, accepted only one at a time since a pane shows one. For
// other tags the item shown decides, so an empty pane refuses them. Returning without accepting
// refuses the drag.
void CAnalyzeItemViewer::dragEnterEvent(QDragEnterEvent* pEvent)
{
    qint64 nTag = 0;
    if (!ReadDragTag(pEvent->mimeData(), nTag))
        return;
    if (nTag == -2) {
        QVector<qint64> qIds;
        if (ReadAnalyzeItemDrag(pEvent->mimeData(), qIds) && qIds.size() == 1)
            pEvent->acceptProposedAction();
        return;
    }
    CAnalyzeItem* pItem = ViewerItem(m_nItemId);
    if (pItem && pItem->CanDropMimeData(pEvent->mimeData()))
        pEvent->acceptProposedAction();
}

void CAnalyzeItemViewer::dropEvent(QDropEvent* pEvent)
{
    qint64 nTag = 0;
    if (!ReadDragTag(pEvent->mimeData(), nTag)) {
        pEvent->ignore();
        return;
    }
    if (nTag == -2) {
        QVector<qint64> qIds;
        // Entering checked only the number of ids; whether the item still exists is checked here.
        if (!ReadAnalyzeItemDrag(pEvent->mimeData(), qIds) || qIds.size() != 1 || !ViewerItem(qIds.first())) {
            pEvent->ignore();
            return;
        }
        SetItem(qIds.first(), true, true);
        // Sent even when the dropped item was already shown and SetItem changed nothing.
        emit SignalAnalyzeItemLoaded(m_nViewerKey, qIds.first());
        pEvent->acceptProposedAction();
        return;
    }
    CAnalyzeItem* pItem = ViewerItem(m_nItemId);
    if (!pItem) {
        pEvent->ignore();
        return;
    }
    pItem->DropMimeData(pEvent->mimeData());
    pEvent->acceptProposedAction();
}

void CAnalyzeItemViewer::SlotAnalyzeItemNameChanged(qlonglong nItemId)
{
    if (nItemId != m_nItemId)
        return;
    const CAnalyzeItem* pItem = ViewerItem(m_nItemId);
    m_pUi->m_pViewName->setText(pItem ? pItem->GetTitle() : tr("Not Data"));
}

void CAnalyzeItemViewer::SlotAnalyzeItemDeleted(qlonglong nItemId)
{
    // The widget leaves too: the item deletes it later, and a view deleted
    // first must not take it along.
    if (nItemId == m_nItemId && nItemId != -1)
        SetItem(-1, true, true);
}

// Must be built before the reload, while the ids still lead to items whose keys can be saved.
// Panes without an item are left out. A pane found under two top-level widgets is recorded twice,
// which is harmless because Repoint skips a pane whose item exists.
CPaneItemKeys::CPaneItemKeys()
{
    const CAnalyzeItemManager* pItems = CAnalyzeItemManager::Instance();
    for (QWidget* pTop : QApplication::topLevelWidgets())
        for (CAnalyzeItemViewer* pPane : pTop->findChildren<CAnalyzeItemViewer*>())
            if (const CAnalyzeItem* pItem = pItems->GetItem(pPane->GetItemId()))
                m_qPanes.append(qMakePair(QPointer<CAnalyzeItemViewer>(pPane), pItem->SaveToByteArray()));
}

// Call after the reload. If a pane showed item 5 and the same key now belongs to item 9, the
// lookup of 5 fails and the pane is set to 9. Panes deleted meanwhile read as null, and a key that
// did not come back leaves its pane unchanged.
void CPaneItemKeys::Repoint() const
{
    const CAnalyzeItemManager* pItems = CAnalyzeItemManager::Instance();
    for (const auto& q : m_qPanes) {
        CAnalyzeItemViewer* pPane = q.first.data();
        if (!pPane || pItems->GetItem(pPane->GetItemId()))
            continue;
        if (const CAnalyzeItem* pItem = pItems->FindItemByKey(q.second))
            pPane->SetItem(pItem->GetId(), true, true);
    }
}
