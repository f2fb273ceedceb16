// One variable column of a plane-cut data filter over the cut of a 200^3
// block: the filter's bulk read (GetValues), the intersector's own
// SampleVariable of the same cut (the floor), and a GetValue call per sample
// (the naive form, which fetches the solution for every sample).
//
//   build/bench/bench_planecutcolumn --benchmark_min_time=2

#include "analysis/planeintersectdatafilter.h"
#include "analysis/planeintersector.h"
#include "support/selectableworld.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Times three ways of reading one variable over the same plane cut, all sharing a world and filter
// that the first call of Cut() builds. Each iteration covers a whole column, so the times compare
// directly. main replaces the library's own because the Qt application must exist before the
// benchmarks run and the shared objects must go before it does.
constexpr qint64 Side = 200;
constexpr qint64 Field = 5;

struct SBenchCut
{
    std::unique_ptr<CSelectableWorld> m_pWorld;
    // Not owned by this struct: main deletes it, before the world it was made from.
    CPlaneIntersectDataFilter* m_pFilter = nullptr;
};

SBenchCut& Cut()
{
    static SBenchCut s;
    // The world pointer doubles as the built flag, so calling Cut() after main resets it would
    // build everything again.
    if (!s.m_pWorld) {
        s.m_pWorld.reset(new CSelectableWorld);
        const qint64 nZone = s.m_pWorld->AddZone(Side, Side, Side, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j) + 0.01 * double(i), double(k));
        });
        // At p = (100, 51, 10) the field is sin(1) + 510, about 510.84.
        s.m_pWorld->SetField(Field, nZone, [](const DVector3D& p) { return std::sin(0.01 * p.x) + p.y * p.z; });
        s.m_pFilter = new CPlaneIntersectDataFilter(s.m_pWorld->m_nSimulationId, CSelectableWorld::ViewId,
                                                    {s.m_pWorld->Main(nZone)->GetId()}, false);
        s.m_pFilter->SetPropertyInt("PlaneNormalCB", 3);
        s.m_pFilter->SetPropertyString("NormalX", "0.3");
        s.m_pFilter->SetPropertyString("NormalY", "0.5");
        s.m_pFilter->SetPropertyString("NormalZ", "0.81");
        s.m_pFilter->SetPropertyString("PlaneValue", QString::number(0.5 * double(Side)));
    }
    return s;
}

void BM_FilterGetValues(benchmark::State& state)
{
    CPlaneIntersectDataFilter* p = Cut().m_pFilter;
    for (auto _ : state)
        benchmark::DoNotOptimize(p->GetValues(Field, false));
    state.counters["samples"] = double(p->GetSampleCount());
}
BENCHMARK(BM_FilterGetValues)->Unit(benchmark::kMillisecond);

void BM_IntersectorSampleVariableFloor(benchmark::State& state)
{
    const CPlaneIntersector* p = Cut().m_pFilter->GetIntersectors().first();
    for (auto _ : state)
        benchmark::DoNotOptimize(p->SampleVariable(Field));
}
BENCHMARK(BM_IntersectorSampleVariableFloor)->Unit(benchmark::kMillisecond);

void BM_PerSampleGetValueNaive(benchmark::State& state)
{
    CPlaneIntersectDataFilter* p = Cut().m_pFilter;
    const int nCount = int(p->GetSampleCount());
    for (auto _ : state) {
        double dSum = 0.0;
        for (int s = 0; s < nCount; ++s)
            dSum += p->GetValue(s, Field);
        // Keeps the sum in use, so the compiler cannot drop the reads as dead work.
        benchmark::DoNotOptimize(dSum);
    }
}
BENCHMARK(BM_PerSampleGetValueNaive)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application is constructed, so this comes first; a
    // value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Both go while qApplication still lives; left to the static's destructor, the world would
    // outlast it. If no benchmark ran, this call builds the pair just to delete it.
    delete Cut().m_pFilter;
    Cut().m_pWorld.reset();
    return 0;
}
