// Plane cuts: the structured box cut of a 160^3 block (halving skips what the
// plane misses) and the unstructured cut of 100^3 hexahedra.
//
//   build/bench/bench_planecut --benchmark_min_time=2

#include "bench/boxhexahedra.h"
#include "grid/gridprecision.h"
#include "grid/planecut.h"
#include "grid/unstructuredgrid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times plane cuts through two kinds of grid with the same plane normal: a structured block, and a
// list of eight-node cells that refer to shared points. The block is built once and kept for the
// process, while the unstructured points and cells are rebuilt whenever the library calls that
// benchmark. Setup stays outside the timed loops, and the results are made afresh inside them.
constexpr qint64 Side = 160;
// Counts cells, so the grid needs 101 points a side; Side counts points and gives 159 cells.
constexpr qint64 CellSide = 100;

CGridDoublePrecision& Block()
{
    // The library may call a benchmark function several times to settle the iteration count, so
    // the 4,096,000 points are filled on the first call only.
    static std::unique_ptr<CGridDoublePrecision> s_pGrid;
    if (!s_pGrid) {
        s_pGrid.reset(new CGridDoublePrecision);
        s_pGrid->SetDimensions(IVector3D(Side, Side, Side));
        s_pGrid->AllocatePoints(Side * Side * Side);
        qint64 n = 0;
        for (qint64 k = 0; k < Side; ++k)
            for (qint64 j = 0; j < Side; ++j)
                for (qint64 i = 0; i < Side; ++i)
                    s_pGrid->SetPoint(n++, DVector3D(double(i), double(j) + 0.01 * double(i), double(k)));
    }
    return *s_pGrid;
}

void BM_StructuredCut(benchmark::State& state)
{
    CGridDoublePrecision& sGrid = Block();
    const double dPlane[4] = {0.3, 0.5, 0.81, -0.5 * double(Side)};
    for (auto _ : state) {
        // Declared inside the loop so that each cut starts from empty arrays and zero counts;
        // growing and freeing them is part of the measured time.
        QVector<DVector3D> qPoints;
        QVector<IVector3D> qFirst, qSecond, qTriangles;
        QVector<double> qWeights;
        QVector<QVector<qint64>> qPolygons;
        QVector<qint64> qEdges;
        qint64 nCap = 0, nCount = 0, nEdgeCap = 0, nEdgeCount = 0;
        const IVector3D nLo(1, 1, 1);
        benchmark::DoNotOptimize(IntersectGridPlane(&sGrid, dPlane, qPoints, qFirst, qSecond, qWeights, qTriangles,
                                                    qPolygons, qEdges, nLo, nLo, sGrid.GetMaxIJK(), nCap, nCount,
                                                    nEdgeCap, nEdgeCount, nullptr));
    }
}
BENCHMARK(BM_StructuredCut)->Unit(benchmark::kMillisecond);

void BM_UnstructuredCut(benchmark::State& state)
{
    const qint64 n = CellSide + 1;
    CGridCGNS sPoints;
    sPoints.AllocatePoints(n * n * n);
    qint64 p = 0;
    for (qint64 k = 0; k < n; ++k)
        for (qint64 j = 0; j < n; ++j)
            for (qint64 i = 0; i < n; ++i)
                sPoints.SetPoint(p++, DVector3D(double(i), double(j), double(k)));
    const std::vector<qint64> qNodes = BoxHexahedronNodes(CellSide);
    std::vector<SUnstructuredCell> qCells;
    for (size_t c = 0; c < qNodes.size(); c += 8) {
        SUnstructuredCell s;
        // Points into qNodes, which must stay alive and unresized until the last cut; cell 2
        // starts at entry 16.
        s.m_pNodes = qNodes.data() + c;
        s.m_nNodeCount = 8;
        s.m_nElementType = 17;
        qCells.push_back(s);
    }
    const double dPlane[4] = {0.3, 0.5, 0.81, -0.5 * double(CellSide)};
    for (auto _ : state) {
        SPlaneCutResult sResult;
        IntersectCellsWithPlane(qCells.data(), qint64(qCells.size()), dPlane, &sPoints, &sPoints, sResult);
        benchmark::DoNotOptimize(sResult.m_nPointCount);
    }
}
BENCHMARK(BM_UnstructuredCut)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
