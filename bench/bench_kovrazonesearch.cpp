// Finding the Kovra zone that holds a point: 10,000 points along a line
// through two curved 100 x 100 x 100 zones that overlap (grids held in
// memory, every node live), each found with the zone and cell of the point
// before it and a margin of 5 cells, as the streamline tracer asks, beside
// the same points found with cell index -1 each time (the zone before is
// still tried first, then searched whole). The "points/s" counters compare
// the two.
//
//   build/bench/bench_kovrazonesearch --benchmark_min_time=2

#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr qint64 Side = 100;
constexpr int PointCount = 10000;

struct SZoneGrid
{
    std::vector<double> x, y, z, holes;
};

struct SSearchWorld
{
    CZone qZones[2];
    SZoneGrid sGrids[2];
    std::vector<DVector3D> qPath;

    SSearchWorld()
    {
        const qint64 n = Side * Side * Side;
        for (int b = 0; b < 2; ++b) {
            // The second zone starts 90 cells along X: ten layers overlap.
            const double dOffset = b == 0 ? 0.0 : 90.0;
            SZoneGrid& g = sGrids[b];
            g.x.resize(size_t(n));
            g.y.resize(size_t(n));
            g.z.resize(size_t(n));
            g.holes.assign(size_t(n), 1.0);
            size_t p = 0;
            for (qint64 k = 0; k < Side; ++k)
                for (qint64 j = 0; j < Side; ++j)
                    for (qint64 i = 0; i < Side; ++i, ++p) {
                        const double X = double(i) + dOffset;
                        g.x[p] = X + 0.3 * std::sin(0.07 * double(j));
                        g.y[p] = double(j) + 0.2 * std::sin(0.05 * X);
                        g.z[p] = double(k) + 0.02 * X;
                    }
            qZones[b].SetId(b + 1);
            qZones[b].SetDimensions(IVector3D(Side, Side, Side));
        }
        // A straight line from inside the first zone to inside the second.
        const DVector3D dFrom(2.0, 20.3, 30.7);
        const DVector3D dTo(185.0, 70.1, 60.2);
        for (int n2 = 0; n2 < PointCount; ++n2) {
            const double t = double(n2) / (PointCount - 1);
            qPath.push_back(dFrom + (dTo - dFrom) * t);
        }
    }

    CKovraSimulation::ZoneCellSearch Search() const
    {
        return [this](const CZone& qZone, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0, qint64 k1, double px,
                      double py, double pz, double) {
            const SZoneGrid& g = sGrids[qZone.GetId() - 1];
            return CZone::FindCellInBox(qZone.GetDimensions(), g.x.data(), g.y.data(), g.z.data(), g.holes.data(), i0,
                                        i1, j0, j1, k0, k1, px, py, pz);
        };
    }
};

// Made once and kept to the end.
SSearchWorld& World()
{
    static SSearchWorld* s_pWorld = new SSearchWorld;
    return *s_pWorld;
}

void TracePath(benchmark::State& state, bool bPreviousCell)
{
    SSearchWorld& w = World();
    const QVector<CItem*> qZones{&w.qZones[0], &w.qZones[1]};
    const CKovraSimulation::ZoneCellSearch fnSearch = w.Search();
    qint64 nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        CItem* pZone = nullptr;
        qint64 nCell = -1;
        for (const DVector3D& p : w.qPath) {
            if (!bPreviousCell)
                nCell = -1;
            CItem* pFound = CKovraSimulation::FindZoneAtPoint(qZones, 5, pZone, nCell, p, -1.0, fnSearch);
            if (pFound) {
                pZone = pFound;
                ++nFound;
            }
        }
        benchmark::DoNotOptimize(nFound);
    }
    state.counters["found"] = double(nFound);
    state.counters["points/s"] =
        benchmark::Counter(double(PointCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PreviousCell(benchmark::State& state)
{
    TracePath(state, true);
}
BENCHMARK(BM_PreviousCell)->Unit(benchmark::kMillisecond);

void BM_NoCell(benchmark::State& state)
{
    TracePath(state, false);
}
BENCHMARK(BM_NoCell)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
