// A time history of 4 probe points on a 100 x 100 structured surface over
// 200 stored times: the filter's full resample (every curve through
// GetSeriesData, one solution fetch per point and time) beside reading the
// same stencil nodes straight from the solutions, one fetch per time (the
// floor).
//
//   build/bench/bench_timehistory --benchmark_min_time=2

#include "analysis/tables/timehistorydatafilter.h"
#include "render/selectable/dataref.h"
#include "render/selectable/surfaceselectable.h"
#include "solution/solution.h"
#include "support/historyworld.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// A shared fixture, built on first use, sets up a sheared surface zone, its stored times and
// field, and a filter with four probes. One benchmark asks the filter for its curves; the other
// takes the nodes and weights from the filter's probes and does the weighted sums itself, so both
// rest on the same interpolation. The world must outlive the filter, and main releases them in
// that order.
constexpr qint64 Side = 100;
constexpr qint64 Field = 5;
constexpr int Times = 200;

// The world is owned here, while the filter is a plain pointer that main deletes.
struct SBenchHistory
{
    std::unique_ptr<CSelectableWorld> m_pWorld;
    CTimeHistoryDataFilter* m_pFilter = nullptr;
    qint64 m_nZone = -1;
};

SBenchHistory& History()
{
    static SBenchHistory s;
    // The world pointer doubles as the built flag: once it is reset, another call would build the
    // whole fixture again.
    if (!s.m_pWorld) {
        s.m_pWorld.reset(new CSelectableWorld);
        QVector<double> qTimes;
        for (int i = 0; i < Times; ++i)
            qTimes << 0.01 * i;
        SHistoryTimes::Set(s.m_pWorld->m_pSimulation, qTimes);
        s.m_nZone = s.m_pWorld->AddZone(Side, Side, 1, [](qint64 i, qint64 j, qint64) {
            // Each column is raised by 0.01 i, so cells are parallelograms rather than squares.
            return DVector3D(double(i), double(j) + 0.01 * double(i), 0.0);
        });
        s.m_pWorld->SetField(Field, s.m_nZone, [](const DVector3D& p) { return std::sin(0.01 * p.x) + p.y; });
        CSelectableWorld* pWorld = s.m_pWorld.get();
        // Grids are looked up by item alone. The lambda holds a bare pointer to the world, so it
        // must not be called after the world is gone.
        SelectableServices().m_fnGetGrid = [pWorld](qint64, qint64 nItem, qint64, double) {
            return pWorld->m_qGrids.value(nItem, nullptr);
        };
        auto* pSurface = new CSurfaceSelectable(1, s.m_pWorld->m_nSimulationId, CSelectableWorld::ViewId, s.m_nZone,
                                                2, 1, IVector3D(1, 1, 1), IVector3D(Side, Side, 1), true);
        s.m_pFilter = new CTimeHistoryDataFilter(pSurface->GetId(), false);
        s.m_pFilter->SetSelectedScalar(Field);
        // Two probes lie inside cells and two on nodes: (50, 50.5) is i = 50, j = 50, because 50 +
        // 0.01 * 50 = 50.5, and (99, 99.99) is likewise i = 99, j = 99.
        for (const DVector3D& d : {DVector3D(10.5, 20.3, 0), DVector3D(50, 50.5, 0), DVector3D(70.2, 10.9, 0),
                                   DVector3D(99, 99.99, 0)})
            s.m_pFilter->AddPoint(d);
    }
    return s;
}

void BM_FilterResample(benchmark::State& state)
{
    CTimeHistoryDataFilter* p = History().m_pFilter;
    QVector<double> qX;
    QVector<double> qY;
    for (auto _ : state) {
        for (qint64 c = 0; c < p->GetSeriesCount(); ++c) {
            p->GetSeriesData(c, qX, qY);
            benchmark::DoNotOptimize(qY.data());
        }
    }
    state.counters["values"] = double(p->GetSeriesCount() * Times);
    // Counts the first probe's stencil only, not the sum over all probes.
    state.counters["stencil nodes"] = double(p->GetProbes().value(0).qNodes.size());
}
BENCHMARK(BM_FilterResample)->Unit(benchmark::kMillisecond);

// The same stencil nodes read from one solution per time.
void BM_DirectNodeReadFloor(benchmark::State& state)
{
    SBenchHistory& s = History();
    const QVector<STimeHistoryProbe>& qProbes = s.m_pFilter->GetProbes();
    // The stencils of all probes are laid end to end, with node j matching weight j, before the
    // clock starts.
    QVector<IVector3D> qNodes;
    QVector<double> qWeights;
    for (const STimeHistoryProbe& p : qProbes) {
        for (int j = 0; j < p.qNodes.size(); ++j) {
            const qint64 n = p.qNodes[j];
            // Turns a zero-based node number, i fastest, into one-based indices: 2051 gives i = 1
            // + 51 = 52 and j = 1 + 20 = 21.
            qNodes << IVector3D(1 + n % Side, 1 + n / Side, 1);
            qWeights << p.qWeights[j];
        }
    }
    for (auto _ : state) {
        // One sum over all probes and times is enough here, as it only keeps the reads from being
        // optimised away.
        double dSum = 0.0;
        for (double t : s.m_pFilter->GetPhysicalTimes()) {
            // Made once per time and used for every probe's nodes, which gives 200 fetches per
            // iteration.
            const CSolutionRef qSolution(SelectableServices().GetSolution(Field, s.m_pWorld->m_nSimulationId, s.m_nZone, t));
            for (int j = 0; j < qNodes.size(); ++j)
                dSum += qSolution.Value(qNodes[j]) * qWeights[j];
        }
        benchmark::DoNotOptimize(dSum);
    }
    state.counters["values"] = double(qProbes.size() * Times);
}
BENCHMARK(BM_DirectNodeReadFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Both go while the QApplication still exists; left to the static's destructor, the world
    // would be destroyed after main returns. If no benchmark ran, this call builds the fixture
    // first.
    delete History().m_pFilter;
    History().m_pWorld.reset();
    return 0;
}
