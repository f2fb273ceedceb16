// Scatter charts: loading 200,000 samples into one data source of a scatter
// chart (the incremental update with painting suspended), beside one
// QScatterSeries::replace of the same prepared points (the floor) and beside
// appending the points one by one (the naive form), and one offscreen paint
// of the view showing them.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_scatterchart

#include "analysis/analyzeitemmanager.h"
#include "analysis/chart.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "analysis/scatter2dchart.h"
#include "analysis/scatter2ditem.h"
#include "analysis/scatter2dwidget.h"
#include "core/datasource.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtCharts/QScatterSeries>

#include <benchmark/benchmark.h>

#include <cmath>

// Feeds one data source of a chart item from a filter with two precomputed columns, and keeps the
// same samples as a plain point list, so the chart and the bare series work on identical data. The
// chart, its filter and the points are built once, on the first call to Chart(), and shared by the
// benchmarks that follow. The load benchmark drives the chart directly, while the two series
// benchmarks share one template and differ only in the fill they pass in.
QT_CHARTS_USE_NAMESPACE

namespace {

constexpr int SampleCount = 200000;

// Two columns of a spiral, all samples visible.
class CBenchFilter : public CDataFilter
{
public:
    CBenchFilter() : CDataFilter(7, -1, true)
    {
        m_qX.resize(SampleCount);
        m_qY.resize(SampleCount);
        for (int i = 0; i < SampleCount; ++i) {
            // The radius grows from 1 to about 21 while the angle reaches about 200 radians, so
            // the samples form nearly 32 turns.
            const double r = 1.0 + 1e-4 * i;
            m_qX[i] = r * std::cos(1e-3 * i);
            m_qY[i] = r * std::sin(1e-3 * i);
        }
        // Comes after both columns are filled; the count passed is their common length.
        FinishResample(SampleCount);
    }
    void ApplyFilters(qint64 nReportCount, bool bNotify) override { FilterPass(nReportCount, bNotify); }
    QList<qint64> GetColumnIds() const override { return {0, 1}; }
    QString GetColumnName(qint64 nColumnId) const override { return nColumnId == 0 ? "X" : "Y"; }
    QIcon GetColumnIcon(qint64) const override { return QIcon(); }
    double GetValue(int nSample, qint64 nColumnId) const override
    {
        // An index outside the column yields MissingValue instead of reading past the end.
        return nColumnId == 0 ? m_qX.value(nSample, MissingValue) : m_qY.value(nSample, MissingValue);
    }
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool) const override
    {
        const QVector<double>& q = nColumnId == 0 ? m_qX : m_qY;
        const int nFirst = qMax(0, qSamples.first);
        // Both ends of the range are inclusive and clamped to the column: samples 199990 to 200010
        // give 199999 - 199990 + 1 = 10 values.
        return q.mid(nFirst, qMin(q.size() - 1, qSamples.second) - nFirst + 1);
    }
    QByteArray GetColumnKey(qint64 nColumnId) const override { return QByteArray::number(nColumnId); }
    qint64 FindColumnByKey(const QByteArray& qKey) const override { return qKey.toLongLong(); }

    QVector<double> m_qX;
    QVector<double> m_qY;
};

struct SBenchChart
{
    SBenchChart()
    {
        m_pFilter = new CBenchFilter;
        m_pItem = new CScatter2DItem(true);
        m_pWidget = static_cast<CScatter2DWidget*>(m_pItem->GetWidget(0));
        m_pWidget->resize(800, 600);
        m_pItem->EnsureWidgetLoaded(0);
        // The source refers to its item and filter by id; the column ids 0 and 1 set below are
        // those the filter lists as X and Y.
        CDataSource qSource(m_pItem->GetId(), m_pFilter->GetId());
        qSource.SetVariableIds({0, 1}, 0);
        m_pItem->AddDataSource(qSource);
        for (int i = 0; i < SampleCount; ++i)
            m_qPoints.append(QPointF(m_pFilter->m_qX[i], m_pFilter->m_qY[i]));
    }
    CBenchFilter* m_pFilter;
    CScatter2DItem* m_pItem;
    CScatter2DWidget* m_pWidget;
    QVector<QPointF> m_qPoints;
};

// Built on first use because widgets need a QApplication; an object at namespace scope would be
// constructed before main() creates one.
SBenchChart& Chart()
{
    static SBenchChart s_sChart;
    return s_sChart;
}

void BM_ChartLoad(benchmark::State& state)
{
    SBenchChart& s = Chart();
    CScatter2DChart* pChart = s.m_pWidget->GetChart();
    for (auto _ : state) {
        // The source is cleared and loaded again from sample 0.
        pChart->OnDataSourceChanged(0, false);
        // No event loop runs between iterations, so objects handed to deleteLater() would pile up;
        // they are deleted here, outside the measured time.
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["points"] = double(pChart->GetPlottedSamples(0).size());
}
BENCHMARK(BM_ChartLoad)->Unit(benchmark::kMillisecond);

// Fills a plain series of a bare chart with the prepared points, emptied
// before each timed fill.
template <typename F> void FillBareSeries(benchmark::State& state, F fFill)
{
    SBenchChart& s = Chart();
    QChart qChart;
    auto* pSeries = new QScatterSeries;
    // The chart takes ownership of the series, which therefore needs no delete.
    qChart.addSeries(pSeries);
    for (auto _ : state) {
        // Without the untimed clear, appended points would accumulate from one iteration to the
        // next.
        state.PauseTiming();
        pSeries->clear();
        state.ResumeTiming();
        fFill(pSeries, s.m_qPoints);
    }
}

void BM_SeriesReplaceFloor(benchmark::State& state)
{
    // replace() signals once for the whole list, whereas append() signals for each point.
    FillBareSeries(state, [](QScatterSeries* p, const QVector<QPointF>& q) { p->replace(q); });
}
BENCHMARK(BM_SeriesReplaceFloor)->Unit(benchmark::kMillisecond);

void BM_SeriesAppendNaive(benchmark::State& state)
{
    FillBareSeries(state, [](QScatterSeries* p, const QVector<QPointF>& q) {
        for (const QPointF& qPoint : q)
            p->append(qPoint);
    });
}
BENCHMARK(BM_SeriesAppendNaive)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ViewPaint(benchmark::State& state)
{
    SBenchChart& s = Chart();
    CChartView* pView = s.m_pWidget->GetChartView();
    // Matching the viewport's size makes render() paint without scaling.
    QImage qImage(pView->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter qPainter(&qImage);
        pView->render(&qPainter);
    }
}
BENCHMARK(BM_ViewPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks the platform then; a value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
