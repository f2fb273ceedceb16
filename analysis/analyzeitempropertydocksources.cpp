// The data-source half of the item property dock: the table of the active
// item's data sources (colour, visibility and name of each source's filter),
// the current data source, and the Add Data and Remove Data buttons.

#include "analysis/analyzeitempropertydock.h"

#include "analysis/analysisdialogs.h"
#include "analysis/analysiskinds.h"
#include "analysis/analysisservices.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "core/datasource.h"
#include "core/nametables.h"
#include "core/userprompt.h"
#include "mainwindow/widgetmanager.h"
#include "ui_analyzeitempropertydock.h"

#include <QCursor>

namespace {

// Used where a "Color" property holds no value of its own.
const QColor g_qSourceTableBlack = QColor::fromRgb(0, 0, 0);

QIcon SourceVisibilityIcon(bool bVisible)
{
    return QIcon(bVisible ? ":/Icons/visible.png" : ":/Icons/novisible.ico");
}

} // namespace

// A table row number is also the index of the data source. The lookup starts from the item's id
// each time, so callers can repeat it after a dialog to learn whether the filter still exists.
CDataFilter* CAnalyzeItemPropertyDock::FilterOfRow(int nRow) const
{
    const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (!pItem || nRow < 0 || nRow >= pItem->GetDataSourceCount())
        return nullptr;
    return CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(nRow));
}

void CAnalyzeItemPropertyDock::RefreshDataSourceTable()
{
    // SlotRefreshAll calls this with the flag already set, AddFilterOfKind without. Restoring the
    // old value instead of writing false keeps the guard of an outer refresh in force.
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    QTableWidget* pTable = m_pUi->m_pDataSourceTable;
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    const int nSources = pItem ? pItem->GetDataSourceCount() : 0;
    pTable->setRowCount(nSources);
    for (int i = 0; i < nSources; ++i) {
        const CDataSource qSource(*pItem->GetDataSource(i));
        const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(qSource.m_nFilterId);
        // A source without a filter, or with one that cannot be toggled, gets the "not visible"
        // icon and a cell without flags, which does not react to clicks.
        const bool bToggle = pFilter && pFilter->CanToggleVisible();
        auto* pColor = new QTableWidgetItem;
        pColor->setBackground(qSource.GetProperty("Color").GetColor("Value", g_qSourceTableBlack));
        pColor->setFlags(Qt::ItemIsEnabled);
        // The table owns the cell and deletes the one it replaces, so repeated refreshes leave
        // nothing behind.
        pTable->setItem(i, 0, pColor);
        auto* pVisible = new QTableWidgetItem;
        pVisible->setIcon(SourceVisibilityIcon(bToggle && pFilter->GetPropertyBool("IsVisible", true)));
        pVisible->setFlags(bToggle ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        pTable->setItem(i, 1, pVisible);
        auto* pName = new QTableWidgetItem(pFilter ? pFilter->GetName() : QStringLiteral("-"));
        // The name is the only selectable cell, so one selected row yields exactly one selected
        // item. The selection slot and Remove Data test for a size of 1 and would stop working if
        // another column became selectable.
        pName->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        pTable->setItem(i, 2, pName);
    }
    m_bUpdating = bWasUpdating;
}

// The colour and visibility cells act as buttons; a click on the name does nothing here, as
// selection and editing have slots of their own.
void CAnalyzeItemPropertyDock::on_m_pDataSourceTable_itemClicked(QTableWidgetItem* pCell)
{
    CDataFilter* pFilter = pCell ? FilterOfRow(pCell->row()) : nullptr;
    if (!pFilter)
        return;
    if (pCell->column() == 0) {
        QColor qColor = pFilter->GetProperty("Color").GetColor("Value", g_qSourceTableBlack);
        // The dialog starts from the current colour and returns the choice in the same variable.
        // Cancelling leaves the filter untouched.
        if (!UserPrompt()->GetColor(tr("Color"), qColor))
            return;
        // The question may have run code that removed the filter.
        pFilter = FilterOfRow(pCell->row());
        if (!pFilter)
            return;
        CDataProperty& qRow = pFilter->GetProperty("Color");
        StoreRowValue(qRow, qColor.name());
        // The announcement this leads to repaints the other rows that share the filter, in
        // SlotFilterPropertyParameterChanged.
        if (qRow.IsChanged())
            pFilter->SetPropertyParameter("Color", "Value");
        if (QTableWidgetItem* p = m_pUi->m_pDataSourceTable->item(pCell->row(), 0))
            p->setBackground(qColor);
    } else if (pCell->column() == 1 && pFilter->CanToggleVisible()) {
        // This is the state after the click: a visible filter gives false and is stored as "0".
        const bool bVisible = !pFilter->GetPropertyBool("IsVisible", true);
        CDataProperty& qRow = pFilter->GetProperty("IsVisible");
        StoreRowValue(qRow, bVisible ? "1" : "0");
        if (qRow.IsChanged())
            pFilter->SetPropertyParameter("IsVisible", "Value");
        pCell->setIcon(SourceVisibilityIcon(bVisible));
    }
}

void CAnalyzeItemPropertyDock::on_m_pDataSourceTable_itemChanged(QTableWidgetItem* pCell)
{
    // The table emits this signal for icons and backgrounds as well, so only the name column
    // counts, and only outside the dock's own updates.
    if (m_bUpdating || !pCell || pCell->column() != 2)
        return;
    CDataFilter* pFilter = FilterOfRow(pCell->row());
    // Leaving the cell with the same text is not a rename.
    if (!pFilter || pCell->text() == pFilter->GetName())
        return;
    CDataProperty& qRow = pFilter->GetProperty("Name");
    qRow.SetString("Value", pCell->text(), QString());
    if (qRow.IsChanged())
        pFilter->SetPropertyParameter("Name", "Value");
}

void CAnalyzeItemPropertyDock::on_m_pDataSourceTable_itemSelectionChanged()
{
    if (m_bUpdating)
        return;
    // A pending pick belongs to an editor of the old source, which is about to be deleted with its
    // row.
    emit SignalMouseClickReceiver(nullptr);
    const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    const QList<QTableWidgetItem*> qSelected = m_pUi->m_pDataSourceTable->selectedItems();
    if (!pItem || qSelected.size() != 1 || qSelected.first()->row() == -1)
        return;
    // The table may briefly have more rows than the item has sources, so the row is limited to the
    // last source.
    m_nDataSourceIndex = qMin(qSelected.first()->row(), pItem->GetDataSourceCount() - 1);
    // Only the data tree depends on the current source; the item's own rows stay.
    RefreshDataTree();
}

// Moves the highlight only. With the flag set the selection slot does not run, so
// m_nDataSourceIndex and the data tree stay as they are.
void CAnalyzeItemPropertyDock::SelectDataSourceRow(int nRow)
{
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    m_pUi->m_pDataSourceTable->selectRow(nRow);
    m_bUpdating = bWasUpdating;
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemDataSourceCountChanged(qlonglong nItemId)
{
    if (nItemId != m_nItemId)
        return;
    const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    const qint64 nSources = pItem ? pItem->GetDataSourceCount() : 0;
    // Must be read before the table is refilled: its old row count is the only record of how many
    // sources there were.
    const qint64 nRows = m_pUi->m_pDataSourceTable->rowCount();
    // More sources than rows means one was added, and the last becomes current. Otherwise the
    // selection moves one row up within the sources left: index 2 with three left gives min 2, max
    // 2, minus 1, so 1. Index 0 stays 0 while a source remains, and with none left the result is
    // -1.
    const qint64 nIndex = nSources > nRows
                              ? nSources - 1
                              : qMax(qMin(m_nDataSourceIndex, nSources), qint64(nSources > 0 ? 1 : 0)) - 1;
    m_bUpdating = true;
    m_nDataSourceIndex = nIndex;
    RefreshDataSourceTable();
    m_pUi->m_pDataSourceTable->selectRow(int(nIndex));
    m_bUpdating = false;
    // Needed explicitly, because the flag kept the selection slot from rebuilding the rows.
    RefreshDataTree();
}

void CAnalyzeItemPropertyDock::on_m_pRemoveDataB_clicked()
{
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    const QList<QTableWidgetItem*> qSelected = m_pUi->m_pDataSourceTable->selectedItems();
    if (!pItem || qSelected.size() != 1)
        return;
    const int nRow = qSelected.first()->row();
    if (nRow < 0 || nRow >= pItem->GetDataSourceCount())
        return;
    // The current index is not adjusted here; that happens in
    // SlotAnalyzeItemDataSourceCountChanged when the manager reports the new count.
    pItem->RemoveDataSource(nRow);
    CWidgetManager::Instance()->RedrawViewers(-1, true, false);
}

void CAnalyzeItemPropertyDock::on_m_pAddDataB_clicked()
{
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (!pItem)
        return;
    const qint64 nViewId = CWidgetManager::Instance()->GetActiveViewerId();
    const qint64 nSimulationId = nViewId == -1 ? -1 : AnalysisServices::ActiveSimulationOfView(nViewId);
    // Every kind of data offered below is made from the active view and its simulation, so without
    // both the menu is not opened at all.
    if (nViewId == -1 || nSimulationId == -1)
        return;
    const QVector<qint64> qTypes = pItem->GetSupportedDataFilterTypeList();
    const QStringList qTypeNames = GetDataFilterTypeNames();
    QStringList qEntries;
    // Entries follow the order of qTypes, so the menu's answer indexes that list: with types 1 and
    // 6, choice 1 means type 6.
    for (qint64 nType : qTypes)
        qEntries << qTypeNames.value(int(nType));
    const int nChoice = UserPrompt()->ChooseFromMenu(qEntries, QCursor::pos());
    if (nChoice < 0 || nChoice >= qTypes.size())
        return;
    const qint64 nType = qTypes[nChoice];
    // These two types are built from things the user picks out of a list, and the item adds them
    // itself. The types tested further down get a filter made here, and any other type adds
    // nothing.
    if (nType == 0 || nType == 6) {
        const QVector<qint64> qCandidates =
            AnalysisServices::SelectablesForDataFilterType(nViewId, nSimulationId, nType);
        QVector<qint64> qChosen;
        if (!AnalysisDialogs()->ChooseCandidates(tr("Create %1").arg(qTypeNames.value(int(nType))),
                                                 tr("Select desired items"), nSimulationId, nViewId, qCandidates,
                                                 qChosen))
            return;
        // The item may have gone while the list was open.
        if (CAnalyzeItem* pStill = CAnalyzeItemManager::Instance()->GetItem(m_nItemId))
            pStill->AddDataFromSelectables(qChosen, int(nType));
        return;
    }
    if (nType == 1 || nType == 3 || nType == 4 || nType == 5)
        AddFilterOfKind(int(nType), nSimulationId, nViewId);
}

void CAnalyzeItemPropertyDock::AddFilterOfKind(int nType, qint64 nSimulationId, qint64 nViewId)
{
    // A filter over the simulation as the view shows it: the kind's own
    // maker, the one that also makes it again from saved bytes.
    CDataFilter* pFilter = AnalysisKinds::CreateRestoredFilter(nType, nViewId, nSimulationId, -1);
    if (!pFilter)
        return;
    // Registered before the dialog, which refers to the filter by its id. From here on, each way
    // out that does not add a data source must remove the filter again, or it would stay in the
    // manager without a user.
    CDataFilterManager::Instance()->Register(pFilter);
    const qint64 nFilterId = pFilter->GetId();
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    QVector<qint64> qColumns;
    // With no item the dialog is skipped. A cancelled dialog may have left some columns in the
    // list, so it is cleared, and an empty list then stands for every kind of failure.
    if (!pItem || !AnalysisDialogs()->SelectColumns(tr("Select data coordinates"), nFilterId,
                                                    pItem->UsesPlottableColumnsOnly(), m_nItemId, qColumns))
        qColumns.clear();
    // The dialog may have run code that removed the item or the filter.
    pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (qColumns.isEmpty() || !pItem || !CDataFilterManager::Instance()->GetFilter(nFilterId)) {
        CDataFilterManager::Instance()->RemoveFilter(nFilterId);
        return;
    }
    CDataSource qSource(m_nItemId, nFilterId);
    qSource.SetVariableIds(qColumns, 0);
    // A negative result means that the item refused the source.
    if (pItem->AddDataSource(qSource) < 0) {
        CDataFilterManager::Instance()->RemoveFilter(nFilterId);
        return;
    }
    // The simulation's module presets the new filter, as for one made by a
    // drop (the force filters' variables and directions).
    AnalysisServices::PresetFilter(nSimulationId, nFilterId);
    RefreshDataSourceTable();
    // The new source is expected at the end of the list, so the last row is highlighted.
    SelectDataSourceRow(pItem->GetDataSourceCount() - 1);
}
