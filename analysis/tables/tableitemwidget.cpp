/*
 * Shows the samples of an item's data sources as rows of one table and carries selection both ways
 * between the table and the filters. m_qRows holds, per source and sample, pointers to the cells,
 * which the table owns; since sorting moves rows, a sample's row is asked from its first cell each
 * time. Sources are filled by RefreshTable, which drops the old rows and appends new ones. While
 * m_bUpdating is set, selection changes made by the widget itself are not reported to the filters.
 * Code that makes the table delete cells must also drop their pointers from m_qRows.
 */
#include "analysis/tables/tableitemwidget.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/datafilter.h"
#include "analysis/tables/tableitem.h"
#include "core/userprompt.h"
#include "mainwindow/tablewidget.h"
#include "ui_tableitemwidget.h"

#include <QCursor>
#include <QHeaderView>
#include <QItemSelection>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Stands for a missing value in the filter's numbers and is also stored as the sort key of cells
// without a number, so in ascending order these come after all smaller numbers.
constexpr double g_dTableMissingValue = 999999.0;

// An index outside the list counts as false, so a sample without a flag is treated as hidden or
// unselected.
bool TableFlagAt(const QVector<bool>& qFlags, qint64 nIndex)
{
    return nIndex >= 0 && nIndex < qFlags.size() && qFlags[int(nIndex)];
}

} // namespace

bool CNumberTableWidgetItem::operator<(const QTableWidgetItem& o) const
{
    // The sort key is the number under UserRole, not the text: by text "10" would come before "9".
    // In column 0 the key is the sample index, so sorting there interleaves the samples of several
    // sources.
    const double a = data(Qt::UserRole).toDouble();
    const double b = o.data(Qt::UserRole).toDouble();
    const bool bNanA = std::isnan(a);
    const bool bNanB = std::isnan(b);
    if (!bNanA && !bNanB)
        return a < b;
    // Two NaN are equal. Returning true here would make each smaller than the other and break the
    // order the sort relies on.
    if (bNanA == bNanB)
        return false;
    // NaN goes after every number whichever way the column is sorted: the
    // table sorts a descending column with this comparison turned round, so
    // there NaN must count as the smallest value.
    const QTableWidget* pTable = tableWidget();
    const bool bDescending =
        pTable && pTable->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
    // Ascending, NaN against 5 gives false and 5 against NaN gives true, so 5 comes first.
    // Descending, NaN against 5 gives true, and the reversed sort again puts NaN last.
    return bNanA == bDescending;
}

CTableItemWidget::CTableItemWidget(qint64 nItemId, QWidget* pParent)
    : CAnalyzeItemWidget(nItemId, pParent)
    , m_pUi(new Ui::CTableItemWidget)
{
    m_pUi->setupUi(this);
    CTableWidget* pTable = m_pUi->m_pTable;
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->verticalHeader()->hide();
    setContextMenuPolicy(Qt::CustomContextMenu);
    pTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // A selection looks the same when the table has no focus.
    QPalette qPalette = pTable->palette();
    qPalette.setBrush(QPalette::Inactive, QPalette::Highlight,
                      QBrush(qPalette.color(QPalette::Active, QPalette::Highlight)));
    qPalette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                      QBrush(qPalette.color(QPalette::Active, QPalette::HighlightedText)));
    pTable->setPalette(qPalette);
    setAcceptDrops(true);

    // The table covers part of the widget and gets its own requests there, so both are connected
    // to the same slot.
    connect(pTable, &QWidget::customContextMenuRequested, this, &CTableItemWidget::SlotCustomContextMenuRequested);
    connect(this, &QWidget::customContextMenuRequested, this, &CTableItemWidget::SlotCustomContextMenuRequested);
    CAnalyzeItemManager* pManager = CAnalyzeItemManager::Instance();
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
            &CTableItemWidget::SlotAnalyzeItemPropertyParameterChanged);
    connect(pManager, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
            &CTableItemWidget::SlotDataSourcePropertyParameterChanged);
    connect(pTable, &CTableWidget::SignalDoubleClicked, this, &CTableItemWidget::SlotDoubleClicked);
    connect(pTable, &QTableWidget::itemSelectionChanged, this, &CTableItemWidget::SlotTableSelectionChanged);
}

CTableItemWidget::~CTableItemWidget()
{
    delete m_pUi;
}

CTableWidget* CTableItemWidget::GetTable() const
{
    return m_pUi->m_pTable;
}

CTableItem* CTableItemWidget::Item() const
{
    // Looked up by id on each call instead of being stored, so callers must expect null, for an
    // item that is gone or is not a table item.
    return qobject_cast<CTableItem*>(CAnalyzeItemManager::Instance()->GetItem(m_nItemId));
}

bool CTableItemWidget::AutoScroll() const
{
    const CTableItem* pItem = Item();
    return pItem && pItem->GetPropertyBool("AutoScrollToSelection", true);
}

void CTableItemWidget::SuspendUpdates()
{
    // These switches are not counted: one ResumeUpdates ends all SuspendUpdates calls before it,
    // so nested pairs do not hold painting back until the outermost one ends.
    setUpdatesEnabled(false);
    m_pUi->m_pTable->setUpdatesEnabled(false);
}

void CTableItemWidget::ResumeUpdates()
{
    // The table stays without painting as long as its parent does, so it is released first and
    // both are painted when the widget follows.
    m_pUi->m_pTable->setUpdatesEnabled(true);
    setUpdatesEnabled(true);
}

char CTableItemWidget::FormatCharacter(qint64 nFormat)
{
    // Choice 1 is fixed, 2 is scientific; everything else, including the 999999 used when the
    // property has no value, falls back to the concise form.
    return nFormat == 1 ? 'f' : (nFormat == 2 ? 'E' : 'G');
}

QString CTableItemWidget::FormatNumber(double dValue, char cFormat, int nDigits)
{
    if (dValue == g_dTableMissingValue)
        return QStringLiteral("-");
    // Whole numbers ignore the chosen format and digits: with 'f' and 5 digits, 3 stays "3" while
    // 2.5 becomes "2.50000". Six significant digits apply here, so 1234567 shows as "1.23457e+06".
    // NaN is not equal to its floor and takes the last line.
    if (dValue == std::floor(dValue))
        return QString::number(dValue, 'g', 6);
    return QString::number(dValue, cFormat, nDigits);
}

void CTableItemWidget::Rebuild()
{
    const CTableItem* pItem = Item();
    if (!pItem)
        return;
    m_pUi->m_pTable->setFont(pItem->GetProperty("Font").GetFont("Value", QFont()));
    // Can run again on a filled table: RefreshTable removes a source's old rows before it adds new
    // ones.
    for (int i = 0; i < pItem->GetDataSourceCount(); ++i)
        OnDataSourceAdded(i);
}

void CTableItemWidget::OnDataSourceAdded(qint64 nIndex)
{
    if (nIndex < 0)
        return;
    // Entry i of m_qRows belongs to source i. An index past the end fills the gap with empty
    // entries to keep that match.
    while (m_qRows.size() <= nIndex)
        m_qRows.append(SourceRows());
    UpdateColumns();
    RefreshTable(nIndex);
}

void CTableItemWidget::OnDataSourceRemoved(qint64 nIndex)
{
    if (nIndex < 0 || nIndex >= m_qRows.size())
        return;
    // The rows must go while the entry still exists, since the cells in it are the way to find
    // them. Taking the entry out then moves later sources down by one.
    RemoveSourceRows(nIndex);
    m_qRows.remove(int(nIndex));
    UpdateColumns();
}

void CTableItemWidget::OnDataSourceChanged(qint64 nIndex)
{
    if (nIndex < 0 || nIndex >= m_qRows.size())
        return;
    RefreshTable(nIndex);
    UpdateColumns();
}

void CTableItemWidget::OnSampleCountChanged(qint64 nIndex, qint64)
{
    // The new count that comes with the call is not used; RefreshTable asks the filter for it and
    // builds the source's rows afresh.
    RefreshTable(nIndex);
}

void CTableItemWidget::OnSampleDataChanged(qint64 nIndex)
{
    RefreshTable(nIndex);
}

void CTableItemWidget::TrimCacheToColumns()
{
    // Lowering the column count makes the table delete the cells of the lost columns. Their
    // pointers sit at the end of each cached row and must be cut off before anything reads them.
    const int nColumns = m_pUi->m_pTable->columnCount();
    for (SourceRows& qSource : m_qRows)
        for (RowCells& qRow : qSource)
            if (qRow.size() > nColumns)
                qRow.resize(nColumns);
}

void CTableItemWidget::UpdateColumns()
{
    const CTableItem* pItem = Item();
    if (!pItem)
        return;
    CTableWidget* pTable = m_pUi->m_pTable;
    // Columns past the item's limit of 50 are not shown, however long a source's list is.
    const qint64 n = qMin<qint64>(pItem->GetColumnCount(), CTableItem::MaxColumnCount);
    if (n == 0) {
        // Without columns the rows hold no cell: they go too, and the
        // sources keep empty entries.
        pTable->setRowCount(0);
        pTable->setColumnCount(0);
        for (SourceRows& qSource : m_qRows)
            qSource.clear();
    } else {
        // Table column 0 holds the coloured dot, so value column c sits at table column c + 1:
        // three value columns make four table columns.
        pTable->setColumnCount(int(n) + 1);
        TrimCacheToColumns();
        pTable->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral(" ")));
        for (qint64 c = 0; c < n; ++c)
            pTable->setHorizontalHeaderItem(int(c) + 1, new QTableWidgetItem(pItem->GetColumnTitle(c)));
    }
    pTable->resizeColumnsToContents();
}

void CTableItemWidget::RemoveSourceRows(qint64 nIndex)
{
    if (nIndex < 0 || nIndex >= m_qRows.size())
        return;
    const SourceRows qOld = m_qRows[int(nIndex)];
    // The entry is emptied before the rows are removed, so code that runs during the removal finds
    // no pointer to a deleted cell. The copy serves to find the rows.
    m_qRows[int(nIndex)].clear();
    CTableWidget* pTable = m_pUi->m_pTable;
    pTable->setSortingEnabled(false);
    // Runs of consecutive rows go in one call each, from the bottom up.
    QVector<int> qTableRows;
    qTableRows.reserve(qOld.size());
    // After sorting, the rows of one source may lie scattered among those of others, so each row
    // number is taken from its first cell, and cells that are not in this table are left out.
    for (const RowCells& qRow : qOld)
        if (!qRow.isEmpty() && qRow[0] && qRow[0]->tableWidget() == pTable)
            qTableRows.append(qRow[0]->row());
    std::sort(qTableRows.begin(), qTableRows.end());
    int nEnd = qTableRows.size();
    // Rows 2, 3, 4, 8, 9 go as two calls: first two rows from 8, then three rows from 2. Going
    // upwards from the bottom keeps the smaller row numbers valid.
    while (nEnd > 0) {
        int nStart = nEnd - 1;
        while (nStart > 0 && qTableRows[nStart - 1] == qTableRows[nStart] - 1)
            --nStart;
        if (qTableRows[nStart] >= 0)
            pTable->model()->removeRows(qTableRows[nStart], nEnd - nStart);
        nEnd = nStart;
    }
    // Switching sorting on sorts the table at once by the column and direction of the header's
    // indicator.
    pTable->setSortingEnabled(true);
}

void CTableItemWidget::RefreshTable(qint64 nIndex)
{
    if (nIndex < 0 || nIndex >= m_qRows.size())
        return;
    // The columns come first, because the number of cells per row is read from the table below.
    // The old rows go before the tests that follow, so a source without filter or samples ends up
    // with none.
    UpdateColumns();
    RemoveSourceRows(nIndex);
    CTableItem* pItem = Item();
    if (!pItem)
        return;
    const char cFormat = FormatCharacter(pItem->GetPropertyInt("Format", 999999));
    // The digits row allows 0 to 10; a stored value outside gives the
    // nearest that a double can show.
    const int nDigits = int(qBound<qint64>(0, pItem->GetPropertyInt("Digits", 999999), 17));
    if (nIndex >= pItem->GetDataSourceCount())
        return;
    const CDataSource qSource = *pItem->GetDataSource(int(nIndex));
    const QColor qColor = qSource.GetProperty("Color").GetColor("Value", QColor(Qt::black));
    const QVector<qint64> qColumns = qSource.m_qVariableIds.value(0);
    CTableWidget* pTable = m_pUi->m_pTable;
    const int m = pTable->columnCount();
    const CDataFilter* pFilter = GetDataFilter(nIndex);
    if (!pFilter)
        return;
    const qint64 nSamples = pFilter->GetSampleCount();
    // New rows go below those of the other sources. Row numbers are int, so the sum of old and new
    // rows must not pass INT_MAX; the subtraction tests this without overflowing.
    const int f = pTable->rowCount();
    if (nSamples <= 0 || m == 0 || nSamples > qint64(INT_MAX) - f)
        return;
    const int N = int(nSamples);

    // With sorting on, setting a cell in the sort column could move its row at once, and f + j
    // would no longer name the row being filled.
    pTable->setSortingEnabled(false);
    // The earlier state is put back afterwards, so a caller that had already blocked the selection
    // slot finds it still blocked at that point.
    const bool bUpdating = m_bUpdating;
    m_bUpdating = true;
    SuspendUpdates();
    pTable->setRowCount(f + N);
    SourceRows qRows(N, RowCells(m, nullptr));
    const QBrush qDot(qColor);
    for (int j = 0; j < N; ++j) {
        auto* pCell = new CNumberTableWidgetItem;
        // The sample index is the sort key, so sorting by the dots restores sample order within a
        // source.
        pCell->setData(Qt::UserRole, qint64(j));
        pCell->setData(Qt::StatusTipRole, qint64(j));
        pCell->setText(QString(QChar(0x25CF)));
        pCell->setForeground(qDot);
        // Without the selectable flag the dot cell does not report itself as selected.
        // SlotTableSelectionChanged therefore looks at column 1.
        pCell->setFlags(Qt::ItemIsEnabled);
        pTable->setItem(f + j, 0, pCell);
        qRows[j][0] = pCell;
    }
    for (int c = 1; c < m; ++c) {
        // A source with fewer columns than the table gets the missing variable for the rest: with
        // the list {4, 9} and four table columns, c = 3 asks for entry 2, which is not there.
        const qint64 v = c - 1 < qColumns.size() ? qColumns[c - 1] : qint64(CDataFilter::MissingValue);
        const bool bNumbers = pFilter->IsPlottableColumn(v);
        QVector<double> qValues;
        QStringList qTexts;
        if (bNumbers)
            qValues = pFilter->GetValuesInRange(v, qMakePair(0, N - 1), false);
        else
            qTexts = pFilter->GetValueTextsInRange(v, qMakePair(0, N - 1), false);
        for (int j = 0; j < N; ++j) {
            // These defaults stay when the filter returns fewer entries than samples. Text cells
            // keep the number too, so within a text column they all compare as equal.
            double dNumber = g_dTableMissingValue;
            QString sText = QStringLiteral("-");
            if (bNumbers) {
                if (j < qValues.size() && qValues[j] != g_dTableMissingValue) {
                    dNumber = qValues[j];
                    sText = FormatNumber(dNumber, cFormat, nDigits);
                }
            } else if (j < qTexts.size()) {
                sText = qTexts[j];
            }
            auto* pCell = new CNumberTableWidgetItem;
            pCell->setData(Qt::UserRole, dNumber);
            pCell->setData(Qt::StatusTipRole, dNumber);
            pCell->setText(sText);
            pCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            pTable->setItem(f + j, c, pCell);
            // The same pointer goes to the table, which owns the cell, and to the cache, which
            // must not delete it.
            qRows[j][c] = pCell;
        }
    }
    QVector<qint64> qRemaining;
    const QVector<bool>& qVisible = pFilter->GetVisibleFlags();
    for (int j = 0; j < N; ++j) {
        const bool bRemains = TableFlagAt(qVisible, j);
        pTable->setRowHidden(f + j, !bRemains);
        if (bRemains)
            qRemaining.append(j);
    }
    // The cache must be in place before SelectSamples below, which finds the rows through it.
    // Sorting does not harm it, as cells move with their rows and keep their address.
    m_qRows[int(nIndex)] = qRows;
    pTable->setSortingEnabled(true);
    pTable->setFont(pItem->GetProperty("Font").GetFont("Value", QFont()));
    ResumeUpdates();
    m_bUpdating = bUpdating;

    // The visible samples are just candidates; SelectSamples keeps those the filter has flagged as
    // selected. Select adds to the selection, so the rows of other sources keep theirs, and -1 as
    // sender avoids the test that skips the item's own changes.
    SelectSamples(nIndex, qRemaining, -1, QItemSelectionModel::Select);
    pTable->resizeColumnsToContents();
}

void CTableItemWidget::ApplyRowSelection(QVector<int> qRows, QItemSelectionModel::SelectionFlags eMode, bool bScroll)
{
    CTableWidget* pTable = m_pUi->m_pTable;
    QAbstractItemModel* pModel = pTable->model();
    const int nLastColumn = pTable->columnCount() - 1;
    QItemSelection qSelection;
    // Sorting brings neighbours together, and the list is passed by value so the caller's order is
    // untouched.
    std::sort(qRows.begin(), qRows.end());
    if (nLastColumn >= 0) {
        int i = 0;
        while (i < qRows.size()) {
            int k = i;
            // Rows 7, 3, 4, 4 become the ranges 3 to 4 and 7 to 7; the <= lets duplicates join a
            // range. Fewer ranges keep the selection cheap for many rows.
            while (k + 1 < qRows.size() && qRows[k + 1] <= qRows[k] + 1)
                ++k;
            qSelection.append(QItemSelectionRange(pModel->index(qRows[i], 0), pModel->index(qRows[k], nLastColumn)));
            i = k + 1;
        }
    }
    if (bScroll && !qRows.isEmpty())
        pTable->scrollToItem(pTable->item(qRows.first(), 0), QAbstractItemView::EnsureVisible);
    // Called for an empty list as well: with ClearAndSelect that removes the existing selection.
    pTable->selectionModel()->select(qSelection, eMode);
}

void CTableItemWidget::SelectSamples(qint64 nIndex, const QVector<qint64>& qSamples, qint64 nSenderId,
                                     QItemSelectionModel::SelectionFlags eMode)
{
    // A change this item sent out itself is already visible in the table, so it is not applied a
    // second time.
    if (nSenderId == m_nItemId || nIndex < 0 || nIndex >= m_qRows.size())
        return;
    const CDataFilter* pFilter = GetDataFilter(nIndex);
    const SourceRows& qSource = m_qRows[int(nIndex)];
    // Table and filter can disagree on the number of samples until the next refresh; the smaller
    // one keeps the indices valid in both.
    const qint64 k = pFilter ? qMin<qint64>(qSource.size(), pFilter->GetSampleCount()) : 0;
    const bool bScroll = AutoScroll();
    m_bUpdating = true;
    SuspendUpdates();
    QVector<int> qRows;
    if (pFilter) {
        const QVector<bool>& qSelected = pFilter->GetSelectedFlags();
        for (qint64 s : qSamples) {
            // A sample must be listed by the caller and flagged by the filter to be selected, so a
            // list that is out of date cannot select a row against the filter's state.
            if (s < 0 || s >= k || !TableFlagAt(qSelected, s) || qSource[int(s)].isEmpty() || !qSource[int(s)][0])
                continue;
            const int nRow = qSource[int(s)][0]->row();
            if (nRow >= 0)
                qRows.append(nRow);
        }
    }
    ApplyRowSelection(qRows, eMode, bScroll);
    ResumeUpdates();
    m_bUpdating = false;
}

void CTableItemWidget::OnSampleSelectionChanged(qint64 nIndex, qint64 nSample, qint64 nSenderId)
{
    if (nSenderId == m_nItemId || nIndex < 0 || nIndex >= m_qRows.size())
        return;
    const CDataFilter* pFilter = GetDataFilter(nIndex);
    if (!pFilter)
        return;
    const SourceRows& qSource = m_qRows[int(nIndex)];
    const qint64 k = qMin<qint64>(qSource.size(), pFilter->GetSampleCount());
    // Leaves for a sample the table does not have yet. A negative number passes this test and is
    // sorted out below.
    if (k == 0 || k <= nSample)
        return;
    const bool bScroll = AutoScroll();
    m_bUpdating = true;
    SuspendUpdates();
    const QVector<bool>& qSelected = pFilter->GetSelectedFlags();
    if (nSample >= 0) {
        const bool bSelected = TableFlagAt(qSelected, nSample);
        const RowCells& qRow = qSource[int(nSample)];
        // Each cell is set on its own, which leaves the selection of all other rows as it is.
        for (QTableWidgetItem* pCell : qRow)
            if (pCell)
                pCell->setSelected(bSelected);
        if (bScroll && !qRow.isEmpty() && qRow[0])
            m_pUi->m_pTable->scrollToItem(qRow[0], QAbstractItemView::EnsureVisible);
    } else if (nSample == -1) {
        QVector<int> qRows;
        for (qint64 s = 0; s < k; ++s) {
            const RowCells& qRow = qSource[int(s)];
            if (TableFlagAt(qSelected, s) && !qRow.isEmpty() && qRow[0] && qRow[0]->row() >= 0)
                qRows.append(qRow[0]->row());
        }
        ApplyRowSelection(qRows, QItemSelectionModel::ClearAndSelect, bScroll);
    }
    ResumeUpdates();
    m_bUpdating = false;
}

void CTableItemWidget::OnSamplesSelected(qint64 nIndex, QVector<qint64> qSamples, qint64 nSenderId)
{
    SelectSamples(nIndex, qSamples, nSenderId, QItemSelectionModel::ClearAndSelect);
}

void CTableItemWidget::OnSampleVisibleChanged(qint64 nIndex, qint64 nSample)
{
    // -1 stands for all samples and is spelled out as the indices of the cached rows, so one
    // method does the work for both cases.
    if (nSample != -1) {
        OnSamplesVisibleChanged(nIndex, {nSample});
        return;
    }
    if (nIndex < 0 || nIndex >= m_qRows.size())
        return;
    QVector<qint64> qAll;
    for (int s = 0; s < m_qRows[int(nIndex)].size(); ++s)
        qAll.append(s);
    OnSamplesVisibleChanged(nIndex, qAll);
}

void CTableItemWidget::OnSamplesVisibleChanged(qint64 nIndex, QVector<qint64> qSamples)
{
    if (nIndex < 0 || nIndex >= m_qRows.size())
        return;
    const CDataFilter* pFilter = GetDataFilter(nIndex);
    if (!pFilter || pFilter->GetSampleCount() == 0)
        return;
    CTableWidget* pTable = m_pUi->m_pTable;
    m_bUpdating = true;
    SuspendUpdates();
    const SourceRows& qSource = m_qRows[int(nIndex)];
    const QVector<bool>& qVisible = pFilter->GetVisibleFlags();
    QVector<int> qHidden;
    // The samples say what to look at; whether a row is shown comes from the filter's flags. Cells
    // no longer in the table are passed over.
    for (qint64 s : qSamples) {
        if (s < 0 || s >= qSource.size() || qSource[int(s)].isEmpty())
            continue;
        QTableWidgetItem* pFirst = qSource[int(s)][0];
        if (!pFirst || pFirst->tableWidget() != pTable)
            continue;
        const int nRow = pFirst->row();
        if (nRow == -1)
            continue;
        const bool bRemains = TableFlagAt(qVisible, s);
        pTable->setRowHidden(nRow, !bRemains);
        if (!bRemains)
            qHidden.append(nRow);
    }
    // Hidden rows leave the table's selection while m_bUpdating is still set, so the filter is not
    // told of a deselection the user did not make.
    ApplyRowSelection(qHidden, QItemSelectionModel::Deselect, false);
    ResumeUpdates();
    m_bUpdating = false;
}

void CTableItemWidget::SlotTableSelectionChanged()
{
    // Set while the widget changes the selection on the filter's behalf; without this test the
    // change would go straight back to the filter.
    if (m_bUpdating)
        return;
    for (int i = 0; i < m_qRows.size(); ++i) {
        CDataFilter* pFilter = GetDataFilter(i);
        if (!pFilter)
            continue;
        QVector<qint64> qSamples;
        const SourceRows& qSource = m_qRows[i];
        // Rows without a value column have fewer than two cells and never count as selected.
        for (int s = qSource.size() - 1; s >= 0; --s)
            if (qSource[s].size() >= 2 && qSource[s][1] && qSource[s][1]->isSelected())
                qSamples.append(s);
        // Every source's filter gets its full list, an empty one included, so that clearing the
        // selection reaches it too. The item's id goes along as sender, which the selection
        // handlers here use to recognise their own change.
        pFilter->SelectSamples(qSamples, m_nItemId);
    }
}

bool CTableItemWidget::HasSelectedRemainingSample() const
{
    const CTableItem* pItem = Item();
    if (!pItem)
        return false;
    for (int i = 0; i < pItem->GetDataSourceCount(); ++i)
        if (const CDataFilter* pFilter = GetDataFilter(i))
            if (!pFilter->GetSelectedSamples().isEmpty())
                return true;
    return false;
}

void CTableItemWidget::ShowOnlySelected()
{
    const CTableItem* pItem = Item();
    if (!pItem)
        return;
    const int nSources = pItem->GetDataSourceCount();
    for (int i = 0; i < nSources; ++i) {
        CDataFilter* pFilter = GetDataFilter(i);
        if (!pFilter)
            continue;
        // Read before the included samples change. A source with nothing selected hands over the
        // single entry -1, which is no sample index, in place of an empty list.
        QVector<qint64> qKeep = pFilter->GetSelectedSamples();
        if (qKeep.isEmpty())
            qKeep.append(-1);
        pFilter->SetIncludedSamples(qKeep, false);
        // The sender is -1 and not this item's id, so the handlers of this widget do not skip the
        // change as their own.
        pFilter->SetSampleSelected(-1, false, -1);
    }
}

void CTableItemWidget::SlotCustomContextMenuRequested(const QPoint&)
{
    QStringList qEntries{tr("Copy Text"), tr("Resize columns to contents"), QString()};
    const bool bShowOnly = HasSelectedRemainingSample();
    if (bShowOnly)
        qEntries << tr("Show only selected") << QString();
    // The choice is a position in the list, empty entries included: "Show only selected" is 3
    // because the empty entry after the resize command takes 2. Inserting an entry shifts the
    // numbers tested below.
    const int nChoice = UserPrompt()->ChooseFromMenu(qEntries, QCursor::pos());
    if (nChoice == 0)
        m_pUi->m_pTable->CopySelection();
    else if (nChoice == 1)
        m_pUi->m_pTable->resizeColumnsToContents();
    else if (nChoice == 3 && bShowOnly)
        ShowOnlySelected();
}

void CTableItemWidget::SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey)
{
    if (nItemId != m_nItemId || sKey != QLatin1String("Value"))
        return;
    const CTableItem* pItem = Item();
    if (!pItem)
        return;
    CTableWidget* pTable = m_pUi->m_pTable;
    if (sName.startsWith(QLatin1String("Column"))) {
        bool bRead = false;
        // "Column12" gives 12, whose header is table column 13. A name without a readable number
        // is taken as column 0.
        qint64 nColumn = sName.mid(6).toLongLong(&bRead);
        if (!bRead)
            nColumn = 0;
        if (nColumn >= 0 && nColumn + 1 < pTable->columnCount())
            if (QTableWidgetItem* pHeader = pTable->horizontalHeaderItem(int(nColumn) + 1))
                pHeader->setText(pItem->GetColumnTitle(nColumn));
    }
    if (sName == QLatin1String("Font")) {
        const QFont qFont = pItem->GetProperty("Font").GetFont("Value", QFont());
        pTable->setFont(qFont);
        pTable->horizontalHeader()->setFont(qFont);
        pTable->resizeColumnsToContents();
    } else if (sName == QLatin1String("BackgroundColor") || sName == QLatin1String("ForegroundColor")) {
        const bool bBackground = sName == QLatin1String("BackgroundColor");
        const QBrush qBrush(pItem->GetProperty(sName).GetColor("Value", QColor(Qt::black)));
        SuspendUpdates();
        for (const SourceRows& qSource : m_qRows) {
            for (const RowCells& qRow : qSource) {
                // The text colour leaves out column 0, where the foreground is the dot in the
                // source's own colour; the background covers the dot's cell as well.
                for (int c = bBackground ? 0 : 1; c < qRow.size(); ++c) {
                    if (!qRow[c])
                        continue;
                    if (bBackground)
                        qRow[c]->setBackground(qBrush);
                    else
                        qRow[c]->setForeground(qBrush);
                }
            }
        }
        ResumeUpdates();
    } else if (sName == QLatin1String("Format") || sName == QLatin1String("Digits")) {
        // The texts are formatted when the cells are made, so a new format or digit count needs
        // the rows of each source built again.
        for (int i = 0; i < m_qRows.size(); ++i)
            OnDataSourceChanged(i);
    }
}

void CTableItemWidget::SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong nIndex, QString sName,
                                                              QString sKey)
{
    if (nItemId != m_nItemId || nIndex < 0 || nIndex >= m_qRows.size() || sKey != QLatin1String("Value") ||
        sName != QLatin1String("Color"))
        return;
    CTableItem* pItem = Item();
    const CDataSource* pSource = pItem ? pItem->GetDataSource(int(nIndex)) : nullptr;
    const QBrush qBrush(pSource ? pSource->GetProperty("Color").GetColor("Value", QColor(Qt::black))
                                : QColor(Qt::black));
    // Just the dot carries the source's colour, so the value cells stay as they are and no refresh
    // is needed.
    for (const RowCells& qRow : m_qRows[int(nIndex)])
        if (!qRow.isEmpty() && qRow[0])
            qRow[0]->setForeground(qBrush);
}

void CTableItemWidget::SlotDoubleClicked()
{
    // The signal belongs to the item, so listeners connect to it and need not know the widget;
    // once the item is gone, nothing is sent.
    if (CTableItem* pItem = Item())
        emit pItem->SignalItemActivated(m_nItemId);
}
