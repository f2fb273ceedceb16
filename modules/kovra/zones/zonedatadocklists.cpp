// The zone dock's item lists: the bodies exclusive for the chosen zones,
// the interpolation priorities and the surface-cut groups against other
// items ("2D" of the zone, one nested pack per other item's id holding
// "Data"), with their context actions and the drag data of the tree.
#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/treewidget.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zonedatadock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "ui_zonedatadock.h"

#include <QFont>
#include <QLocale>
#include <QMimeData>
#include <QSet>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>

namespace {

QString OtherItemKey(const QString& sList, qint64 nOtherId)
{
    // For list "SurfaceCut" and other item 17 the path is "2D.SurfaceCut.17.Data".
    return QString("2D.%1.%2.Data").arg(sList).arg(nOtherId);
}

// These names appear both in the full paths and in the "2D.<name>" prefixes used to list the
// stored ids, so reading, writing and listing must share them. Renaming one would leave entries
// stored under the old name unreachable.
const char* const s_szExclusiveBodies = "ExclusiveBodies";
const char* const s_szInterpolationPriority = "InterpolationPriority";
const char* const s_szSurfaceCut = "SurfaceCut";

// The type icon of an item's mask from the simulation's module.
QIcon ZoneListIcon(const CKovraSimulation& qSimulation, qint64 nMask)
{
    const IModuleInterface* pModule =
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), qSimulation.GetModuleId());
    // An unknown module gives an empty icon, so the rows are still built, just without a picture.
    return pModule ? pModule->GetItemTypeIcon(nMask) : QIcon();
}

} // namespace

// ---------------------------------------------------------------------------
// Excluded cutting bodies

int CZoneDataDock::GetExclusiveBodyState(qint64 nBodyId) const
{
    // Without a simulation or a chosen zone the answer is 0, shown as unchecked. Otherwise 2 means
    // excluded in all chosen zones and 1 that they differ.
    if (!FindKovraSimulation() || GetItemIds().isEmpty())
        return 0;
    return CommonBoolState(OtherItemKey(s_szExclusiveBodies, nBodyId), false);
}

void CZoneDataDock::RefreshCutByBodiesTable()
{
    // While the guard lives, the itemChanged slot returns at once; without it, each check state
    // set below would be written back to the zones. It covers the early return as well.
    const CRefreshGuard qGuard(this);
    CTableWidget* pTable = m_pUi->m_pCutByBodiesTable;
    // The cached pointers go before the table deletes its items. From here on both lists are
    // filled in step: entry r of each belongs to table row r.
    m_cutByBodiesItems.clear();
    m_cutByBodiesIds.clear();
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    if (!pSimulation) {
        pTable->setRowCount(0);
        return;
    }
    // With sorting on, a row could move as soon as its item is set, and the index r would then no
    // longer lead to the same body.
    pTable->setSortingEnabled(false);
    const QVector<CItem*> qBodies = pSimulation->GetItems(1);
    pTable->setRowCount(qBodies.size());
    const QIcon qIcon = ZoneListIcon(*pSimulation, CKovraModule::Bodies);
    for (int r = 0; r < qBodies.size(); ++r) {
        auto* pItem = new QTableWidgetItem(qIcon, qBodies.at(r)->GetDisplayText());
        CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
        pItem->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        const int nState = GetExclusiveBodyState(qBodies.at(r)->GetId());
        pItem->setCheckState(nState == 2 ? Qt::Checked : (nState == 1 ? Qt::PartiallyChecked : Qt::Unchecked));
        pTable->setItem(r, 0, pItem);
        m_cutByBodiesItems << pItem;
        m_cutByBodiesIds << qBodies.at(r)->GetId();
    }
    // The filter is applied again because hidden rows belong to row positions, and the bodies at
    // those positions may have changed.
    on_m_pFilterE_textChanged(m_pUi->m_pFilterE->text());
}

void CZoneDataDock::SetExclusiveBody(qint64 nBodyId, int nState)
{
    // State 1 is the mixed state, which has no single value to store, so the zones keep their
    // differing settings.
    if (GetItemIds().isEmpty() || nState == 1)
        return;
    const QString sKey = OtherItemKey(s_szExclusiveBodies, nBodyId);
    EditZones(false, [&](CItem& qZone) { qZone.SetBool(sKey, nState == 2, false); });
}

void CZoneDataDock::on_m_pCutByBodiesTable_itemChanged(QTableWidgetItem* pItem)
{
    if (m_bRefreshing)
        return;
    // The item pointer is looked up in the cached list to find its body id; an item that is not in
    // the list is ignored.
    const int nRow = m_cutByBodiesItems.indexOf(pItem);
    if (nRow < 0)
        return;
    // The role holds 0, 1 or 2, the same numbers SetExclusiveBody expects.
    SetExclusiveBody(m_cutByBodiesIds.at(nRow), pItem->data(Qt::CheckStateRole).toInt());
}

bool CZoneDataDock::MatchesFilter(const QTableWidgetItem* pItem, const QString& sFilter)
{
    // An empty filter accepts every row, even one without an item; any other text needs an item
    // whose text contains it, in upper or lower case.
    return sFilter.isEmpty() || (pItem && pItem->text().contains(sFilter, Qt::CaseInsensitive));
}

void CZoneDataDock::on_m_pFilterE_textChanged(const QString& sText)
{
    // The list index serves as the row number, which holds only as long as the table is not sorted
    // after its refill. Hiding a row does not change its check state.
    for (int i = 0; i < m_cutByBodiesItems.size(); ++i)
        m_pUi->m_pCutByBodiesTable->setRowHidden(i, !MatchesFilter(m_cutByBodiesItems.at(i), sText));
}

void CZoneDataDock::on_actionSelect_Items_triggered()
{
    if (!FindKovraSimulation())
        return;
    QVector<qint64> qIds;
    for (QTableWidgetItem* pItem : m_pUi->m_pCutByBodiesTable->selectedItems()) {
        const int nRow = m_cutByBodiesItems.indexOf(pItem);
        // Selected cells are translated to body ids through the cached lists; cells not found
        // there are dropped.
        if (nRow >= 0)
            qIds << m_cutByBodiesIds.at(nRow);
    }
    CSelectableManager::Instance()->SelectItems(CWidgetManager::Instance()->GetActiveViewerId(), GetSimulationId(),
                                                qIds);
}

void CZoneDataDock::on_actionModify_Exclusive_Items_triggered()
{
    CKovraSimulation* pSimulation = FindKovraSimulation();
    CItem* pZone = pSimulation ? SingleZone(*pSimulation) : nullptr;
    if (!pZone)
        return;
    const qint64 nViewId = CWidgetManager::Instance()->GetActiveViewerId();
    const QVector<qint64> qCurrent = pZone->GetPackKeyIds(QString("2D.%1").arg(s_szExclusiveBodies));
    // The dialog works with selectable ids of the active view, while the zone stores item ids.
    // They are converted here on the way in and again once the dialog is accepted.
    const QVector<qint64> qChecked = pSimulation->GetSelectableIdsOfItems(qCurrent, nViewId);

    CCheckList qDialog;
    qDialog.setWindowTitle(tr("Zone: %1").arg(pZone->GetDisplayText()));
    qDialog.SetupBySelectableMask(true, GetSimulationId(), nViewId, tr("Check Zone Exclusive Items"),
                                  {CKovraModule::Bodies}, qChecked, {});
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The dialog lists only the bodies shown in the view; the others keep
    // their entries whatever the dialog says.
    QSet<qint64> qListed;
    for (const ISelectable* pSelectable :
         CSelectableManager::Instance()->GetSelectablesByMask(nViewId, GetSimulationId(), CKovraModule::Bodies))
        qListed.insert(pSelectable->GetItemId());
    const QVector<qint64> qNowChecked = pSimulation->GetItemIdsOfSelectables(qDialog.m_qCheckedIdList, nViewId);

    m_pUi->m_pCutByBodiesTable->clearSelection();
    // The id is kept instead of the pointer, so the edit below finds the zone in the simulation it
    // is handed and simply does nothing if it is not there.
    const qint64 nZoneId = pZone->GetId();
    EditSimulation([&](CKovraSimulation& qSimulation) {
        CItem* pTarget = qSimulation.FindItem(nZoneId, -1);
        if (!pTarget)
            return;
        // With bodies 4, 7 and 9 in the table, 4 and 7 listed by the dialog and only 7 checked, 4
        // is set to false here, 7 to true in the next loop, and 9 keeps its value.
        for (qint64 nBodyId : m_cutByBodiesIds)
            if (qListed.contains(nBodyId) && !qNowChecked.contains(nBodyId))
                pTarget->SetBool(OtherItemKey(s_szExclusiveBodies, nBodyId), false, false);
        for (qint64 nBodyId : qNowChecked)
            pTarget->SetBool(OtherItemKey(s_szExclusiveBodies, nBodyId), true, false);
    });
    // The check marks come from the stored values, so the table is refilled only after the edit.
    RefreshCutByBodiesTable();
}

// ---------------------------------------------------------------------------
// Interpolation priorities and surface cuts

void CZoneDataDock::SetOtherItemValue(const QString& sList, qint64 nOtherId, qint64 nValue)
{
    if (GetItemIds().isEmpty())
        return;
    const QString sKey = OtherItemKey(sList, nOtherId);
    // A zone never holds an entry about itself.
    EditZones(false, [&](CItem& qZone) {
        // The test runs for each zone: with zones 3 and 5 chosen and 5 as the other item, zone 3
        // gets the value and zone 5 is skipped.
        if (qZone.GetId() != nOtherId)
            qZone.SetInt(sKey, nValue, KovraNotSetInt);
    });
}

void CZoneDataDock::SetInterpolationPriority(qint64 nOtherId, qint64 nValue)
{
    SetOtherItemValue(s_szInterpolationPriority, nOtherId, nValue);
}

void CZoneDataDock::SetSurfaceCut(qint64 nOtherId, qint64 nValue)
{
    SetOtherItemValue(s_szSurfaceCut, nOtherId, nValue);
}

void CZoneDataDock::RefreshInterpolationPriorityTable()
{
    const CRefreshGuard qGuard(this);
    CTableWidget* pTable = m_pUi->m_pInterpolationPriorityTable;
    // Cleared before the rows are removed, so that no list keeps pointers to deleted cells.
    m_priorityItems.clear();
    m_priorityIds.clear();
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    const CItem* pZone = pSimulation ? SingleZone(*pSimulation) : nullptr;
    // The values belong to one zone's entries, so without a single zone the table is emptied and
    // disabled instead of showing a mixture.
    if (!pZone) {
        pTable->setEnabled(false);
        pTable->setRowCount(0);
        return;
    }
    pTable->setEnabled(pSimulation->GetMode() == 0);
    const QVector<qint64> qIds = pZone->GetPackKeyIds(QString("2D.%1").arg(s_szInterpolationPriority));
    pTable->setSortingEnabled(false);
    // Room is made for every stored id, but ids whose item no longer exists are skipped, so rows
    // are counted separately and the surplus is cut at the end. Three ids with one missing item
    // leave two rows.
    pTable->setRowCount(qIds.size());
    int nRow = 0;
    for (qint64 nId : qIds) {
        const CItem* pOther = pSimulation->FindItem(nId, -1);
        if (!pOther)
            continue;
        auto* pName = new QTableWidgetItem(ZoneListIcon(*pSimulation, pOther->GetSelectableMask()),
                                           pOther->GetDisplayText());
        pName->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto* pValue = new QTableWidgetItem(
            QString::number(pZone->GetInt(OtherItemKey(s_szInterpolationPriority, nId), KovraNotSetInt)));
        pValue->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        CPreferences::Instance().ApplyFontIncToTableItem(pName, false);
        CPreferences::Instance().ApplyFontIncToTableItem(pValue, false);
        pTable->setItem(nRow, 0, pName);
        pTable->setItem(nRow, 1, pValue);
        m_priorityItems << pName << pValue;
        // Both cells of a row are recorded with the same id, so either of them leads to the other
        // item. Row n therefore takes the list positions 2n and 2n + 1.
        m_priorityIds << nId << nId;
        ++nRow;
    }
    pTable->setRowCount(nRow);
}

void CZoneDataDock::on_m_pInterpolationPriorityTable_itemChanged(QTableWidgetItem* pItem)
{
    if (m_bRefreshing)
        return;
    const int nAt = m_priorityItems.indexOf(pItem);
    bool bOk = false;
    const qint64 nValue = pItem ? QLocale::c().toLongLong(pItem->text().trimmed(), &bOk) : 0;
    // Only whole numbers are taken: " 3 " stores 3, while "1.5" or empty text leaves the stored
    // priority as it is.
    if (nAt < 0 || !bOk)
        return;
    SetInterpolationPriority(m_priorityIds.at(nAt), nValue);
}

void CZoneDataDock::SlotDeleteTableItem(QList<QTableWidgetItem*> qItems, qlonglong)
{
    QVector<qint64> qIds;
    for (QTableWidgetItem* pItem : qItems) {
        const int nAt = m_priorityItems.indexOf(pItem);
        // A selected row can deliver its name cell and its value cell, which share one id, so
        // duplicates are filtered out.
        if (nAt >= 0 && !qIds.contains(m_priorityIds.at(nAt)))
            qIds << m_priorityIds.at(nAt);
    }
    // The outer edit encloses the writes for all collected ids. Each writes KovraNotSetInt, the
    // value that stands for no priority.
    EditSimulation([&](CKovraSimulation&) {
        for (qint64 nId : qIds)
            SetInterpolationPriority(nId, KovraNotSetInt);
    });
    RefreshInterpolationPriorityTable();
}

void CZoneDataDock::RefreshSurfaceCutTree()
{
    const CRefreshGuard qGuard(this);
    CTreeWidget* pTree = m_pUi->m_pSurfaceCutTree;
    // The groups keep their expanded state across refills; a group that is
    // not in the tree any more counts as expanded.
    QVector<bool> qExpanded;
    // The old pointers may belong to deleted groups, so they are first only compared against the
    // tree; isExpanded is called on those still found there. On the first fill the list is empty
    // and the groups default to expanded.
    for (QTreeWidgetItem* pGroup : m_surfaceCutGroups)
        qExpanded << (pTree->indexOfTopLevelItem(pGroup) < 0 || pGroup->isExpanded());
    // Clearing deletes the rows, so the expanded states have to be read before it and the cached
    // pointers dropped right after.
    pTree->clear();
    m_surfaceCutGroups.clear();
    m_surfaceCutItems.clear();
    m_surfaceCutIds.clear();

    const QStringList& qTexts = GetKovraSurfaceCutTexts();
    // The four groups are created before the zone is looked up, so the tree shows its headings
    // even when it ends up disabled and empty.
    for (int g = 0; g < 4; ++g) {
        auto* pGroup = new QTreeWidgetItem(pTree, {qTexts.value(g)});
        pGroup->setFlags(Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
        CPreferences::Instance().ApplyFontIncToTreeItem(pGroup, false);
        QFont qFont = pGroup->font(0);
        qFont.setWeight(75);
        pGroup->setFont(0, qFont);
        // This takes effect only because the constructor has already put the group into the tree;
        // an item outside a view ignores it.
        pGroup->setExpanded(qExpanded.value(g, true));
        m_surfaceCutGroups << pGroup;
    }

    const CKovraSimulation* pSimulation = FindKovraSimulation();
    const CItem* pZone = pSimulation ? SingleZone(*pSimulation) : nullptr;
    if (!pZone) {
        pTree->setEnabled(false);
        return;
    }
    pTree->setEnabled(pSimulation->GetMode() == 0);
    for (qint64 nId : pZone->GetPackKeyIds(QString("2D.%1").arg(s_szSurfaceCut))) {
        const CItem* pOther = pSimulation->FindItem(nId, -1);
        const qint64 nGroup = pZone->GetInt(OtherItemKey(s_szSurfaceCut, nId), KovraNotSetInt);
        // The stored value is the group number: 2 places the item under the third heading. The
        // value 4 and an unset entry fall outside the range and get no row, nor does an id whose
        // item is gone.
        if (!pOther || nGroup < 0 || nGroup >= 4)
            continue;
        auto* pRow = new QTreeWidgetItem(m_surfaceCutGroups.at(int(nGroup)), {pOther->GetDisplayText()});
        pRow->setIcon(0, ZoneListIcon(*pSimulation, pOther->GetSelectableMask()));
        pRow->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        CPreferences::Instance().ApplyFontIncToTreeItem(pRow, false);
        m_surfaceCutItems << pRow;
        m_surfaceCutIds << nId;
    }
}

void CZoneDataDock::SlotDeleteTreeItem(QList<QTreeWidgetItem*> qItems, qlonglong)
{
    QVector<qint64> qIds;
    for (QTreeWidgetItem* pItem : qItems) {
        const int nAt = m_surfaceCutItems.indexOf(pItem);
        // Group headings are not in the row list, so they are passed over and cannot be deleted.
        if (nAt >= 0)
            qIds << m_surfaceCutIds.at(nAt);
    }
    // A deleted row keeps the value "Default" and leaves the tree.
    EditSimulation([&](CKovraSimulation&) {
        for (qint64 nId : qIds)
            SetSurfaceCut(nId, 4);
    });
    RefreshSurfaceCutTree();
}

QMimeData* CZoneDataDock::CreateMimeData(qint64, const QList<QTreeWidgetItem*>& qItems)
{
    return FillMimeData(qItems);
}

QMimeData* CZoneDataDock::FillMimeData(const QList<QTreeWidgetItem*>& qItems) const
{
    SItemPanelDrag sDrag;
    // The tag tells the drop code that the data comes from a dock list and not from the item
    // panel; such data is accepted only by the surface-cut tree.
    sDrag.m_nTag = DockListDragSource;
    sDrag.m_nViewId = CWidgetManager::Instance()->GetActiveViewerId();
    sDrag.m_nSimulationId = GetSimulationId();
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    for (QTreeWidgetItem* pRow : qItems) {
        const int nAt = m_surfaceCutItems.indexOf(pRow);
        const CItem* pItem = nAt >= 0 && pSimulation ? pSimulation->FindItem(m_surfaceCutIds.at(nAt), -1) : nullptr;
        const ISelectable* pSelectable = pItem ? pItem->GetMainSelectable(sDrag.m_nViewId) : nullptr;
        // Headings, missing items and items without a main selectable in the active view are left
        // out. Skipping comes before the three appends, which keeps the lists equally long; the
        // drop code reads ids and masks by the same index.
        if (!pSelectable)
            continue;
        sDrag.m_qItemIds << pItem->GetId();
        sDrag.m_qMasks << pSelectable->GetMask();
        sDrag.m_qSelectableIds << pSelectable->GetId();
    }
    // Data is returned even when no row qualified; its empty id list makes the drop code ignore
    // it.
    return NewItemDragData(sDrag);
}
