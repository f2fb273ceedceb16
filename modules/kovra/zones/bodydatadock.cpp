/*
 * Fills a form from the bodies the frame holds and writes each edit back to them. RefreshAll
 * brings the simulation's values into the fields; the field slots carry edits the other way and
 * return early while m_bRefreshing is set. The zones table rests on two parallel lists, cells and
 * zone ids, which RefreshItemsInsideTable rebuilds together and which deleting, dropping,
 * selecting and the check list read. Items are looked up again in each call instead of being kept
 * as members, because a body can go while the dock is open.
 */
#include "modules/kovra/zones/bodydatadock.h"

#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/simulation.h"

#include "ui_bodydatadock.h"

#include <QCursor>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>

namespace {

// The same value the CBody constructor sets as its selectable mask; the two have to change
// together.
constexpr qint64 BodyDockBodyMask = 256;
constexpr qint64 BodyDockZoneMask = 128;

} // namespace

CBodyDataDock::CBodyDataDock(QWidget* pParent)
    : CItemDataDock(0, BodyDockBodyMask, pParent)
    , m_pUi(new Ui::CBodyDataDock)
{
    // Creates the widgets, so it comes before any use of m_pUi's members. It also connects the
    // on_<object>_<signal> slots by name: renaming a widget or such a slot on one side only still
    // compiles, but the slot is no longer called.
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    if (m_pUi->m_pToolBox->layout())
        m_pUi->m_pToolBox->layout()->setSpacing(2);
    m_pUi->m_pToolBox->setCurrentIndex(0);
    connect(m_pUi->m_pItemsInsideTable, &CTableWidget::SignalDeleteItem, this, &CBodyDataDock::SlotDeleteItem);
    connect(m_pUi->m_pItemsInsideTable, &CTableWidget::SignalMouseRelease, this, &CBodyDataDock::SlotMouseRelease);
    // The id that SlotDeleteItem, SlotMouseRelease and DropMimeData compare with; with another
    // value here they would ignore this table.
    m_pUi->m_pItemsInsideTable->m_nId = 0;
    m_pUi->m_pItemsInsideTable->m_pMimeHandler = this;
    m_pUi->m_pMultiblockT->show();
    m_pUi->m_pMultiblockCB->show();
    ClearForm();
}

CBodyDataDock::~CBodyDataDock()
{
    // Frees only the struct of pointers; the widgets are children of the dock and go with it.
    delete m_pUi;
}

CItem* CBodyDataDock::SingleBody() const
{
    return FindSingleItem();
}

// A mode other than 0 counts as analysis. With no simulation, or one of another kind, the answer
// is false, so callers that need a simulation test for it separately.
bool CBodyDataDock::IsAnalysis() const
{
    const auto* pSimulation = dynamic_cast<const CKovraSimulation*>(FindSimulation());
    return pSimulation && pSimulation->GetMode() != 0;
}

// ---------------------------------------------------------------------------
// Taking, showing and forgetting bodies

bool CBodyDataDock::AcceptsPick(const QVector<ISelectable*>&) const
{
    QLineEdit* pName = m_pUi->m_pNameE;
    // Queued, so the focus moves only after the current event is done. The field is also the
    // context object: if it is destroyed first, the call is dropped and the captured pointer is
    // never used.
    QMetaObject::invokeMethod(pName, [pName]() { pName->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    return true;
}

void CBodyDataDock::OnSelectableDeleted(ISelectable* pSelectable)
{
    // Both ids are compared, so an item with the same id in another simulation does not cause a
    // refresh.
    if (pSelectable->GetSimulationId() == GetSimulationId() && m_lstRowZoneIds.contains(pSelectable->GetItemId()))
        RefreshItemsInsideTable();
}

void CBodyDataDock::CloseDock()
{
    // The frame lets go of its bodies first; the form is emptied afterwards.
    CItemDataDock::CloseDock();
    ClearForm();
}

void CBodyDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

// ---------------------------------------------------------------------------
// Filling the form

void CBodyDataDock::SlotRefreshRelativeLists() {}

void CBodyDataDock::ClearForm()
{
    CRefreshGuard qGuard(this);
    m_pUi->m_pNameE->clear();
    m_pUi->m_pPositionE->clear();
    m_pUi->m_pItemsInsideTable->setRowCount(0);
    // The row count of 0 has just deleted the cells, so the pointers to them must go too. The ids
    // are cleared with them to keep both lists the same length.
    m_lstRowItems.clear();
    m_lstRowZoneIds.clear();
    setWindowTitle(QStringLiteral("Body: Not Selected"));
}

void CBodyDataDock::SetFormEnabled(bool bEnable, bool bAnalysis)
{
    // An analysis locks the settings, while the table follows bEnable alone and so stays usable
    // for selecting zones.
    const bool bEdit = bEnable && !bAnalysis;
    const QList<QWidget*> qWidgets = {m_pUi->m_pNameT,       m_pUi->m_pNameE,       m_pUi->m_pPositionT,
                                      m_pUi->m_pPositionE,   m_pUi->m_pMultiblockT, m_pUi->m_pMultiblockCB,
                                      m_pUi->m_pExternalT,   m_pUi->m_pExternalCB,  m_pUi->m_pCutZonesT,
                                      m_pUi->m_pCutZonesCB};
    for (QWidget* p : qWidgets)
        p->setEnabled(bEdit);
    m_pUi->m_pItemsInsideTable->setEnabled(bEnable);
}

void CBodyDataDock::RefreshAll()
{
    ISimulation* pSimulation = FindSimulation();
    // One id without a body means that the shown body has gone; the form is then emptied as if
    // nothing were shown.
    if (!pSimulation || GetItemIds().isEmpty() || (GetItemIds().size() == 1 && !SingleBody())) {
        ClearForm();
        SetFormEnabled(false, false);
        return;
    }
    // Setting a combo's index in code emits currentIndexChanged just as a user's choice does.
    // Without the guard, showing a body would store the values straight back and open an action
    // for each changed combo.
    CRefreshGuard qGuard(this);
    SetFormEnabled(true, IsAnalysis());
    // Names can be edited in analysis simulations as well.
    m_pUi->m_pNameE->setText(pSimulation->GetItemsText(GetItemIds(), 0));
    // Has to follow SetFormEnabled, which has just disabled these fields if this is an analysis.
    m_pUi->m_pNameT->setEnabled(true);
    m_pUi->m_pNameE->setEnabled(true);
    m_pUi->m_pPositionE->setText(pSimulation->GetItemsText(GetItemIds(), 1));
    m_pUi->m_pPositionT->setEnabled(true);
    m_pUi->m_pPositionE->setEnabled(true);
    ShowBoolCombo(m_pUi->m_pMultiblockCB, QStringLiteral("1D.Multiblock"), false);
    ShowBoolCombo(m_pUi->m_pExternalCB, QStringLiteral("1D.External"), true);
    ShowBoolCombo(m_pUi->m_pCutZonesCB, QStringLiteral("1D.CutZones"), true);
    RefreshItemsInsideTable();
    update();
    UpdateTitle();
}

void CBodyDataDock::ShowBoolCombo(QComboBox* pCombo, const QString& sKey, bool bDefault)
{
    // -2 means that no body has been seen yet, and -1 that the values differ. Values 1, 0, 0 give
    // 1, then -1, and stay at -1 because no value equals it; 1, 1 ends at 1.
    int nIndex = -2;
    for (const CItem* pBody : FindItems()) {
        const int nValue = pBody->GetBool(sKey, bDefault) ? 1 : 0;
        nIndex = nIndex == -2 || nIndex == nValue ? nValue : -1;
    }
    // With no body found the combo shows the default. Index -1 leaves the combo blank.
    pCombo->setCurrentIndex(nIndex == -2 ? (bDefault ? 1 : 0) : nIndex);
}

void CBodyDataDock::UpdateTitle()
{
    if (GetItemIds().size() > 1) {
        setWindowTitle(QStringLiteral("Body: Multiple Selection"));
        return;
    }
    const CItem* pBody = SingleBody();
    setWindowTitle(pBody ? QString("Body: %1").arg(pBody->GetDisplayText()) : QStringLiteral("Body: Not Selected"));
}

void CBodyDataDock::RefreshItemsInsideTable()
{
    CTableWidget* pTable = m_pUi->m_pItemsInsideTable;
    CItem* pBody = SingleBody();
    ISimulation* pSimulation = FindSimulation();
    // Emptied before the table is touched, since setRowCount and setItem delete old cells that the
    // list still points to.
    m_lstRowItems.clear();
    m_lstRowZoneIds.clear();
    const QVector<qint64> qChildren = pBody ? pBody->GetChildIds(-1, false) : QVector<qint64>();
    // With sorting on, a row could move as soon as its cell is set, and the next cell would land
    // in the wrong place.
    pTable->setSortingEnabled(false);
    pTable->setRowCount(qChildren.size());
    pTable->setEnabled(pBody != nullptr);
    for (qint64 nId : qChildren) {
        const CItem* pChild = pSimulation->FindItem(nId, -1);
        // A child that is not found uses up no row, because the row number is the length of
        // m_lstRowItems. For children 7, 8, 9 with 8 not found, 9 goes into row 1 and its id to
        // index 1 of both lists.
        if (!pChild)
            continue;
        auto* pCell = new QTableWidgetItem(pChild->GetDisplayText());
        pCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        CPreferences::Instance().ApplyFontIncToTableItem(pCell, false);
        pTable->setItem(m_lstRowItems.size(), 0, pCell);
        m_lstRowItems.append(pCell);
        m_lstRowZoneIds.append(nId);
    }
    // Sorts the rows at once. From here on a list index is the fill order and need not be the row
    // on screen, so a cell is traced to its zone by its pointer and never by its row number.
    pTable->setSortingEnabled(true);
    pTable->setRowCount(m_lstRowItems.size());
}

// ---------------------------------------------------------------------------
// Names and settings

void CBodyDataDock::on_m_pNameE_editingFinished()
{
    const QString sText = m_pUi->m_pNameE->text();
    ISimulation* pSimulation = FindSimulation();
    // An empty name is not stored. "-Multiple-" is what the field shows for differing names, so
    // with several bodies it counts as no edit; a single body may really be called that.
    if (m_bRefreshing || sText.isEmpty() || !pSimulation ||
        (GetItemIds().size() != 1 && sText == QLatin1String("-Multiple-")))
        return;
    pSimulation->startAction();
    // Bodies that already have the name are passed over, so leaving the field without an edit
    // changes none of them.
    for (CItem* pBody : FindItems())
        if (pBody->GetText(0) != sText) {
            pBody->SetText(0, sText);
            pBody->RefreshSelectables(-1);
        }
    pSimulation->endAction(false);
    UpdateTitle();
}

void CBodyDataDock::on_m_pPositionE_editingFinished()
{
    const QString sText = m_pUi->m_pPositionE->text();
    ISimulation* pSimulation = FindSimulation();
    // Unlike the name, an empty position name is accepted, which lets the user clear it.
    if (m_bRefreshing || !pSimulation || (GetItemIds().size() != 1 && sText == QLatin1String("-Multiple-")))
        return;
    pSimulation->startAction();
    for (CItem* pItem : FindItems()) {
        auto* pBody = dynamic_cast<CKovraItem*>(pItem);
        if (pBody && pBody->GetPositionName() != sText) {
            pBody->SetPositionName(sText);
            pBody->RefreshSelectables(-1);
        }
    }
    pSimulation->endAction(false);
    UpdateTitle();
}

void CBodyDataDock::ApplyBoolCombo(int nIndex, const QString& sKey, bool bDefault)
{
    ISimulation* pSimulation = FindSimulation();
    // A negative index is the blank state of differing values, not a choice; storing it would set
    // false in all the bodies.
    if (m_bRefreshing || !pSimulation || nIndex < 0)
        return;
    const bool bValue = nIndex == 1;
    pSimulation->startAction();
    // Goes by id and link group, so partners that are not shown get the value too. If two shown
    // bodies share a group, its members are set twice to the same value.
    for (qint64 nId : GetItemIds())
        for (CItem* pItem : pSimulation->GetItemLinkGroupEx(nId, true))
            pItem->SetBool(sKey, bValue, bDefault);
    pSimulation->endAction(false);
}

void CBodyDataDock::on_m_pMultiblockCB_currentIndexChanged(int nIndex)
{
    ApplyBoolCombo(nIndex, QStringLiteral("1D.Multiblock"), false);
}

void CBodyDataDock::on_m_pExternalCB_currentIndexChanged(int nIndex)
{
    ApplyBoolCombo(nIndex, QStringLiteral("1D.External"), true);
}

void CBodyDataDock::on_m_pCutZonesCB_currentIndexChanged(int nIndex)
{
    ApplyBoolCombo(nIndex, QStringLiteral("1D.CutZones"), true);
}

// ---------------------------------------------------------------------------
// The zones inside

QVector<qint64> CBodyDataDock::SelectedRowZoneIds() const
{
    QVector<qint64> qIds;
    // nRow counts in fill order. The cell itself is asked whether it is selected, so the answer
    // holds however the table is sorted.
    for (int nRow = 0; nRow < m_lstRowItems.size(); ++nRow)
        if (m_lstRowItems.at(nRow)->isSelected())
            qIds.append(m_lstRowZoneIds.at(nRow));
    return qIds;
}

void CBodyDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId)
{
    ISimulation* pSimulation = FindSimulation();
    // Takes the first of several bodies, but the table has no rows then, so no cell is matched
    // below and nothing is removed.
    CItem* pBody = FindItems().value(0, nullptr);
    if (!pSimulation || !pBody || IsAnalysis() || nTableId != 0)
        return;
    // The ids are collected before anything is removed, because a refresh of the table deletes the
    // cells that qItems points to. A cell not in the list is passed over, and a zone is taken once
    // even if its cell comes twice.
    QVector<qint64> qRemoved;
    for (QTableWidgetItem* pCell : qItems) {
        const int nRow = m_lstRowItems.indexOf(pCell);
        if (nRow >= 0 && !qRemoved.contains(m_lstRowZoneIds.at(nRow)))
            qRemoved.append(m_lstRowZoneIds.at(nRow));
    }
    m_pUi->m_pItemsInsideTable->clearSelection();
    pSimulation->startAction();
    for (qint64 nId : qRemoved)
        pBody->RemoveChild(nId);
    pSimulation->endAction(false);
    if (!qRemoved.isEmpty())
        RefreshItemsInsideTable();
}

void CBodyDataDock::DropMimeData(qint64 nTableId, const QMimeData* pMime)
{
    CItem* pBody = SingleBody();
    ISimulation* pSimulation = FindSimulation();
    SItemPanelDrag sDrag;
    // Item ids mean something only within their simulation, so a drag from another one is refused
    // as a whole.
    if (!pBody || !ReadItemPanelDrag(pMime, sDrag) || sDrag.m_nSimulationId != GetSimulationId() ||
        sDrag.m_qItemIds.isEmpty())
        return;
    pSimulation->startAction();
    if (nTableId == 0) {
        // The zones already in the table, so that dropping one again does not add it a second
        // time.
        const QSet<qint64> qListed(m_lstRowZoneIds.cbegin(), m_lstRowZoneIds.cend());
        QVector<qint64> qAdd;
        for (int i = 0; i < sDrag.m_qItemIds.size(); ++i) {
            const qint64 nId = sDrag.m_qItemIds.at(i);
            // The payload's mask must also be the item's own: a body dropped
            // under a zone's mask stays where it is.
            const CItem* pItem = pSimulation->FindItem(nId, -1);
            // Ids and masks in the payload are parallel, both read at i. Of a drop of a listed
            // zone, a new zone and a body, only the new zone passes: the first is in qListed and
            // the body's mask is 256, not 128.
            if (qint32(sDrag.m_qMasks.at(i)) != BodyDockZoneMask || qListed.contains(nId) || !pItem ||
                pItem->GetSelectableMask() != BodyDockZoneMask)
                continue;
            qAdd.append(nId);
        }
        if (!qAdd.isEmpty()) {
            {
                // Lives only inside these braces, so it has ended before the dock's own table is
                // rebuilt.
                const CItemPanel::CDeferScope qDeferRows(pSimulation->GetId());
                pBody->AddChildren(qAdd, false);
            }
            RefreshItemsInsideTable();
        }
    }
    pSimulation->endAction(false);
    RefreshItemsInsideTable();
}

void CBodyDataDock::SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId)
{
    ISimulation* pSimulation = FindSimulation();
    if (eButton != Qt::RightButton || nTableId != 0 || GetItemIds().size() != 1 || !pSimulation ||
        IsAnalysis())
        return;
    // Selecting works on the marked rows, so it is offered only when there are some; changing the
    // zones inside needs none.
    m_pUi->actionSelect_Zones_Items->setEnabled(!m_pUi->m_pItemsInsideTable->selectedItems().isEmpty());
    UserPrompt()->RunActionMenu({m_pUi->actionSelect_Zones_Items, m_pUi->actionModify_Zones_Inside}, QCursor::pos());
}

void CBodyDataDock::on_actionSelect_Zones_Items_triggered()
{
    if (!FindSimulation())
        return;
    CSelectableManager::Instance()->SelectItems(FindActiveViewId(), GetSimulationId(), SelectedRowZoneIds());
}

void CBodyDataDock::on_actionModify_Zones_Inside_triggered()
{
    CItem* pBody = SingleBody();
    if (!pBody)
        return;
    ISimulation* pSimulation = FindSimulation();
    const qint64 nViewId = FindActiveViewId();
    // The check list works with selectables of one view, while a body holds item ids. The children
    // are translated here for the preset ticks, and the ticked ones are translated back after the
    // dialog, with the same view id both times.
    const QVector<qint64> qPreset = pSimulation->GetSelectableIdsOfItems(pBody->GetChildIds(0, false), nViewId);
    // The zones the list offers; a zone without a selectable in this view is
    // not shown there, so its membership is not the list's to change.
    QVector<qint64> qOffered;
    for (const ISelectable* pSelectable :
         CSelectableManager::Instance()->GetSelectablesByMask(nViewId, GetSimulationId(), BodyDockZoneMask, false))
        qOffered.append(pSelectable->GetItemId());
    CCheckList qDialog;
    qDialog.setWindowTitle(QString("Body: %1").arg(pBody->GetDisplayText()));
    qDialog.SetupBySelectableMask(true, GetSimulationId(), nViewId, QStringLiteral("Check Body Zones Inside"),
                                  {BodyDockZoneMask}, qPreset, QVector<qint64>());
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The dialog may have outlived the body or its simulation.
    pBody = SingleBody();
    pSimulation = FindSimulation();
    if (!pBody || !pSimulation)
        return;
    const QVector<qint64> qChecked = pSimulation->GetItemIdsOfSelectables(qDialog.m_qCheckedIdList, nViewId);
    // Read after the dialog, so the ticks are compared with the rows as they are now and not as
    // they were when it opened.
    const QVector<qint64> qRows = m_lstRowZoneIds;
    m_pUi->m_pItemsInsideTable->clearSelection();
    const QSet<qint64> qOfferedSet(qOffered.cbegin(), qOffered.cend());
    const QSet<qint64> qCheckedSet(qChecked.cbegin(), qChecked.cend());
    const QSet<qint64> qRowSet(qRows.cbegin(), qRows.cend());
    QVector<qint64> qRemove;
    QVector<qint64> qAdd;
    // For rows 1, 2, 3 with 1, 2, 4 offered and 2, 4 ticked: 1 was offered and unticked, so it
    // leaves; 3 was not offered and stays; the loop below adds 4.
    for (qint64 nId : qRows)
        if (qOfferedSet.contains(nId) && !qCheckedSet.contains(nId))
            qRemove.append(nId);
    for (qint64 nId : qChecked)
        if (!qRowSet.contains(nId))
            qAdd.append(nId);
    pSimulation->startAction();
    {
        const CItemPanel::CDeferScope qDeferRows(pSimulation->GetId());
        // Removed ids come from the rows and added ones are not in them, so the two lists share no
        // id. Both calls lie in one action, so a single undo brings back the old set.
        pBody->RemoveChildren(qRemove);
        pBody->AddChildren(qAdd, false);
    }
    RefreshItemsInsideTable();
    pSimulation->endAction(false);
}
