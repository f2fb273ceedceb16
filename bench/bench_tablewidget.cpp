// Table items: the widget's rebuild of one data source of 100,000 samples x 6
// columns beside a plain QTableWidget filled with the same prepared texts with
// updates and sorting off (the floor); and selecting 50,000 rows from a
// filter's selection list (rows merged into runs) beside selecting them row
// by row (the naive form).
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_tablewidget
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafilter.h"
#include "analysis/tables/tableitem.h"
#include "analysis/tables/tableitemwidget.h"
#include "core/datasource.h"
#include "mainwindow/tablewidget.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// One lazily built fixture, shared by the four benchmarks, holds a synthetic filter, a table item
// fed from it through a data source, and the cell texts made in advance. The rebuild and
// list-selection cases call the item's widget, while the other two make the Qt calls themselves on
// the same data. Because the fixture creates widgets on first use, main makes the QApplication
// before it runs the benchmarks. Where an iteration needs a reset, it is done with the timer
// paused.
constexpr int TableSampleCount = 100000;
constexpr int TableColumnCount = 6;

// Six columns of fractional numbers, all samples visible.
class CTableBenchFilter : public CDataFilter
{
public:
    CTableBenchFilter() : CDataFilter(7, -1, true)
    {
        m_qColumns.resize(TableColumnCount);
        for (int c = 0; c < TableColumnCount; ++c) {
            m_qColumns[c].resize(TableSampleCount);
            // Column c is a sine shifted by c and scaled by c + 1, so the columns differ: sample 0
            // is 0.123 in column 0 and about 1.806 in column 1.
            for (int i = 0; i < TableSampleCount; ++i)
                m_qColumns[c][i] = std::sin(1e-3 * i + c) * (c + 1) + 0.123;
        }
        FinishResample(TableSampleCount);
    }
    void ApplyFilters(qint64 nReportCount, bool bNotify) override { FilterPass(nReportCount, bNotify); }
    QList<qint64> GetColumnIds() const override { return {1, 2, 3, 4, 5, 6}; }
    QString GetColumnName(qint64 nColumnId) const override { return QString("C%1").arg(nColumnId); }
    QIcon GetColumnIcon(qint64) const override { return QIcon(); }
    // Ids start at 1 and the vectors at 0, so id 3 reads m_qColumns[2]. An unknown id gives an
    // empty column, and a sample outside its column yields MissingValue instead of an out-of-range
    // access.
    double GetValue(int nSample, qint64 nColumnId) const override
    {
        return m_qColumns.value(int(nColumnId) - 1).value(nSample, MissingValue);
    }
    // Both ends of the range are inclusive and are cut to the samples that exist: (-3, 4) starts
    // at 0 and takes 4 - 0 + 1 = 5 values.
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool) const override
    {
        const QVector<double> q = m_qColumns.value(int(nColumnId) - 1);
        const int nFirst = qMax(0, qSamples.first);
        return q.mid(nFirst, qMin(q.size() - 1, qSamples.second) - nFirst + 1);
    }
    QByteArray GetColumnKey(qint64 nColumnId) const override { return QByteArray::number(nColumnId); }
    // Reverses GetColumnKey's decimal text. A key that is not a number gives 0, which is no
    // column's id.
    qint64 FindColumnByKey(const QByteArray& qKey) const override { return qKey.toLongLong(); }

    QVector<QVector<double>> m_qColumns;
};

struct SBenchTable
{
    SBenchTable()
    {
        m_pFilter = new CTableBenchFilter;
        m_pItem = new CTableItem(true);
        m_pWidget = static_cast<CTableItemWidget*>(m_pItem->GetWidget(0));
        m_pWidget->resize(800, 600);
        m_pItem->EnsureWidgetLoaded(0);
        CDataSource qSource(m_pItem->GetId(), m_pFilter->GetId());
        // These must stay the ids that GetColumnIds returns.
        qSource.SetVariableIds({1, 2, 3, 4, 5, 6}, 0);
        m_pItem->AddDataSource(qSource);
        for (int i = 0; i < TableSampleCount; ++i) {
            QStringList qRow;
            for (int c = 0; c < TableColumnCount; ++c)
                qRow << CTableItemWidget::FormatNumber(m_pFilter->m_qColumns[c][i], 'G', 5);
            m_qTexts << qRow;
        }
        // Even samples 0 to 99998, 50,000 in all. No two are neighbours, so with rows in sample
        // order every run is a single row, the least favourable case for merging.
        for (int i = 0; i < TableSampleCount; i += 2)
            m_qEveryOther << i;
    }
    CTableBenchFilter* m_pFilter;
    CTableItem* m_pItem;
    CTableItemWidget* m_pWidget;
    QVector<QStringList> m_qTexts;
    QVector<qint64> m_qEveryOther;
};

// The function-local static is built at the first call, inside a running benchmark and before its
// timed loop, so setup is not measured and the QApplication already exists.
SBenchTable& Table()
{
    static SBenchTable s_sTable;
    return s_sTable;
}

void BM_TableRebuild(benchmark::State& state)
{
    SBenchTable& s = Table();
    for (auto _ : state)
        s.m_pWidget->RefreshTable(0);
    state.counters["rows"] = double(s.m_pWidget->GetTable()->rowCount());
}
BENCHMARK(BM_TableRebuild)->Unit(benchmark::kMillisecond);

void BM_PlainTableFloor(benchmark::State& state)
{
    SBenchTable& s = Table();
    QTableWidget qTable;
    qTable.resize(800, 600);
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the previous iteration's 700,000 items off the clock, so that only filling is
        // timed.
        qTable.setRowCount(0);
        state.ResumeTiming();
        qTable.setUpdatesEnabled(false);
        // With sorting on, setting an item could move its row in the middle of the fill, and later
        // cells would land in other rows.
        qTable.setSortingEnabled(false);
        qTable.setColumnCount(TableColumnCount + 1);
        // The size has to be set before the items, since setItem does not store a cell outside the
        // table.
        qTable.setRowCount(TableSampleCount);
        for (int i = 0; i < TableSampleCount; ++i) {
            qTable.setItem(i, 0, new QTableWidgetItem(QString(QChar(0x25CF))));
            for (int c = 0; c < TableColumnCount; ++c)
                qTable.setItem(i, c + 1, new QTableWidgetItem(s.m_qTexts[i][c]));
        }
        qTable.setUpdatesEnabled(true);
    }
}
BENCHMARK(BM_PlainTableFloor)->Unit(benchmark::kMillisecond);

// Every other row of the 100,000 selected from the filter's list.
void BM_SelectFromFilterList(benchmark::State& state)
{
    SBenchTable& s = Table();
    for (auto _ : state) {
        state.PauseTiming();
        s.m_pWidget->GetTable()->clearSelection();
        s.m_pFilter->SelectSamples(s.m_qEveryOther, -1);
        state.ResumeTiming();
        s.m_pWidget->SelectSamples(0, s.m_qEveryOther, -1, QItemSelectionModel::ClearAndSelect);
        state.PauseTiming();
        // Emptied off the clock, so each iteration starts with no selection in the filter or the
        // table.
        s.m_pFilter->SelectSamples({}, -1);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(s.m_qEveryOther.size());
}
BENCHMARK(BM_SelectFromFilterList)->Unit(benchmark::kMillisecond);

void BM_SelectRowByRowNaive(benchmark::State& state)
{
    SBenchTable& s = Table();
    CTableWidget* pTable = s.m_pWidget->GetTable();
    // Indexed by sample. The first item of a sample's entry tells its current row, so the lookup
    // does not assume that row and sample number agree.
    const auto& qRows = s.m_pWidget->GetRowCache().value(0);
    for (auto _ : state) {
        state.PauseTiming();
        pTable->clearSelection();
        state.ResumeTiming();
        // The widget's handler would hand every single step to the filter.
        const QSignalBlocker qBlock(pTable);
        // Select without Clear adds to what is already selected, and Rows widens the column 0
        // index to the whole row.
        for (qint64 n : s.m_qEveryOther)
            pTable->selectionModel()->select(pTable->model()->index(qRows[int(n)][0]->row(), 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    state.counters["rows"] = double(s.m_qEveryOther.size());
}
BENCHMARK(BM_SelectRowByRowNaive)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when the QApplication is constructed, so the default must be set
    // before it; a value already given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
