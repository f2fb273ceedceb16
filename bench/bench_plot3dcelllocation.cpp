// Locating points of a PLOT3D simulation: 100,000 points along a
// streamline-like helix through one 200 x 200 x 200 block (a slightly
// sheared grid held in memory), each located with the block and cell of the
// point before it as the hint, beside every 100th of the same points located
// by a search of the whole block (all of them would take many minutes); the
// "points/s" counters compare the two.
//
//   build/bench/bench_plot3dcelllocation --benchmark_min_time=2

#include "core/item.h"
#include "grid/blockgridaccess.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "simulation/block.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr qint64 Side = 200;
constexpr int PointCount = 100000;

struct SLocationWorld
{
    std::vector<double> x, y, z;
    SBlockGrid sGrid;
    std::unique_ptr<CPlot3DSimulation> pSimulation;
    CItem* pBlock = nullptr;
    std::vector<DVector3D> qPath;

    SLocationWorld()
    {
        const qint64 n = Side * Side * Side;
        x.resize(size_t(n));
        y.resize(size_t(n));
        z.resize(size_t(n));
        qint64 p = 0;
        for (qint64 k = 0; k < Side; ++k)
            for (qint64 j = 0; j < Side; ++j)
                for (qint64 i = 0; i < Side; ++i, ++p) {
                    x[size_t(p)] = double(i);
                    y[size_t(p)] = double(j) + 0.01 * double(i);
                    z[size_t(p)] = double(k);
                }
        sGrid.nDimensions = IVector3D(Side, Side, Side);
        sGrid.pX = x.data();
        sGrid.pY = y.data();
        sGrid.pZ = z.data();
        sGrid.nPointCount = n;
        pSimulation.reset(new CPlot3DSimulation());
        pBlock = pSimulation->FindItem(pSimulation->AddBlockItem(QString(), 0, IVector3D(Side, Side, Side)), -1);
        // Three turns of a helix of radius 80 around the block's axis, rising
        // from z = 10 to z = 190.
        for (int n2 = 0; n2 < PointCount; ++n2) {
            const double t = double(n2) / PointCount;
            const double a = 6.0 * M_PI * t;
            qPath.push_back(DVector3D(100.0 + 80.0 * std::cos(a), 100.0 + 80.0 * std::sin(a), 10.0 + 180.0 * t));
        }
    }

    CPlot3DSimulation::BlockCellSearch Search() const
    {
        return [this](const CBlock&, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0, qint64 k1, double px,
                      double py, double pz, double) {
            return CBlock::FindCellInGrid(sGrid, i0, i1, j0, j1, k0, k1, px, py, pz);
        };
    }
};

// Made once and kept to the end: the simulation is not taken apart while the
// process-wide managers go.
SLocationWorld& World()
{
    static SLocationWorld* s_pWorld = new SLocationWorld;
    return *s_pWorld;
}

void LocatePath(benchmark::State& state, bool bHinted)
{
    // Every point with hints; every 100th without.
    const int nStride = bHinted ? 1 : 100;
    SLocationWorld& w = World();
    const QVector<CItem*> qBlocks{w.pBlock};
    const CPlot3DSimulation::BlockCellSearch fnSearch = w.Search();
    qint64 nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        CItem* pHint = nullptr;
        qint64 nCell = -1;
        for (int n = 0; n < PointCount; n += nStride) {
            const DVector3D& p = w.qPath[size_t(n)];
            if (!bHinted) {
                pHint = nullptr;
                nCell = -1;
            }
            pHint = CPlot3DSimulation::LocateBlockCell(qBlocks, p.x, p.y, p.z, -1.0, 5, pHint, nCell, fnSearch);
            nFound += pHint ? 1 : 0;
        }
        benchmark::DoNotOptimize(nFound);
    }
    state.counters["found"] = double(nFound);
    state.counters["points/s"] =
        benchmark::Counter(double(PointCount / nStride) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HintedPath(benchmark::State& state)
{
    LocatePath(state, true);
}
BENCHMARK(BM_HintedPath)->Unit(benchmark::kMillisecond);

void BM_WholeBlockSearch(benchmark::State& state)
{
    LocatePath(state, false);
}
BENCHMARK(BM_WholeBlockSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
