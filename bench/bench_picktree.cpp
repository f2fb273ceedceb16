// Pick tree of a structured surface: filing its triangles (items, compact
// primitives, and a lattice kept as its rule), and rectangle picks of a few
// pixels as the mouse handling asks them.
#include "render/drawable/glitem.h"
#include "render/viewer/glitemtree.h"

#include <QVector>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// An n x n wavy surface over [0, 1] x [0, 1]: two triangles per cell.
void Fill(CGLItemTree& t, int n)
{
    t.Clear();
    t.SetBounds(DVector3D(0, 0, -0.1), DVector3D(1, 1, 0.1));
    auto P = [n](int i, int j) {
        const double x = double(i) / n, y = double(j) / n;
        return DVector3D(x, y, 0.1 * std::sin(6 * x) * std::cos(6 * y));
    };
    const IVector3D idx[3];
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const DVector3D a[3] = {P(i, j), P(i + 1, j), P(i + 1, j + 1)};
            const DVector3D b[3] = {P(i, j), P(i + 1, j + 1), P(i, j + 1)};
            t.Insert(new CGLTriangle(1, a, idx, false));
            t.Insert(new CGLTriangle(1, b, idx, false));
        }
    t.Build();
}

// The same surface as compact primitives naming shared vertices, the way a
// structured surface files its picks.
void FillCompact(CGLItemTree& t, int n)
{
    t.Clear();
    t.SetBounds(DVector3D(0, 0, -0.1), DVector3D(1, 1, 0.1));
    QVector<DVector3D> qPositions;
    QVector<IVector3D> qPayloads;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = double(i) / n, y = double(j) / n;
            qPositions << DVector3D(x, y, 0.1 * std::sin(6 * x) * std::cos(6 * y));
            qPayloads << IVector3D(i + 1, j + 1, 0);
        }
    t.AddVertices(qPositions, qPayloads, QVector<char>(qPositions.size(), 0));
    t.ReservePrimitives(0, 0, 2 * qint64(n) * n);
    auto V = [n](int i, int j) { return quint32(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            t.InsertTriangle(V(i, j), V(i + 1, j), V(i + 1, j + 1));
            t.InsertTriangle(V(i, j), V(i + 1, j + 1), V(i, j + 1));
        }
    t.Build();
    t.Squeeze();
}

// The same surface filed as a lattice: vertices, points and triangles kept
// as their rule, the way a shaded structured surface files its picks.
void FillLattice(CGLItemTree& t, int n)
{
    t.Clear();
    t.SetBounds(DVector3D(0, 0, -0.1), DVector3D(1, 1, 0.1));
    QVector<DVector3D> qPositions;
    qPositions.reserve((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = double(i) / n, y = double(j) / n;
            qPositions << DVector3D(x, y, 0.1 * std::sin(6 * x) * std::cos(6 * y));
        }
    const quint32 nFirst = t.AddLatticeVertices(qPositions, n + 1, QVector<char>());
    t.InsertPoints(nFirst, quint32(qPositions.size()));
    t.InsertLatticeTriangles(nFirst, n + 1, n + 1);
    t.Build();
    t.Squeeze();
}

void BM_FileLattice(benchmark::State& s)
{
    CGLItemTree t;
    for (auto _ : s)
        FillLattice(t, int(s.range(0)));
    s.SetItemsProcessed(s.iterations() * 3 * s.range(0) * s.range(0));
    s.counters["held_bytes_per_vertex"] = double(t.GetHeldBytes()) / double((s.range(0) + 1) * (s.range(0) + 1));
}
BENCHMARK(BM_FileLattice)->Arg(255)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_InsertCompact(benchmark::State& s)
{
    CGLItemTree t;
    for (auto _ : s)
        FillCompact(t, int(s.range(0)));
    s.SetItemsProcessed(s.iterations() * 2 * s.range(0) * s.range(0));
}
BENCHMARK(BM_InsertCompact)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Insert(benchmark::State& s)
{
    CGLItemTree t;
    for (auto _ : s)
        Fill(t, int(s.range(0)));
    s.SetItemsProcessed(s.iterations() * 2 * s.range(0) * s.range(0));
}
BENCHMARK(BM_Insert)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// Screen = world scaled to a 1000-pixel square; pick squares of dSide
// pixels wandering along the anti-diagonal, dOffset pixels in from it.
void PickSquares(benchmark::State& s, double dSide, double dOffset, double dRange, bool bCompact = false)
{
    CGLItemTree t;
    if (bCompact)
        FillCompact(t, int(s.range(0)));
    else
        Fill(t, int(s.range(0)));
    DMatrix4x4 m;
    m.m[0][0] = m.m[1][1] = 1000.0;
    double x = 3.0;
    for (auto _ : s) {
        x = std::fmod(x * 1.618 + 7.0, dRange);
        const double lo[2] = {x + dOffset, 1000.0 - dOffset - x - dSide};
        const double hi[2] = {x + dOffset + dSide, 1000.0 - dOffset - x};
        benchmark::DoNotOptimize(t.PickFirst(m, lo, hi, -1, false));
    }
}

// A pick square of 8 pixels.
void BM_PickFirst(benchmark::State& s)
{
    PickSquares(s, 8.0, 0.0, 990.0);
}
BENCHMARK(BM_PickFirst)->Arg(100)->Arg(500);

void BM_PickFirstCompact(benchmark::State& s)
{
    PickSquares(s, 8.0, 0.0, 990.0, true);
}
BENCHMARK(BM_PickFirstCompact)->Arg(100)->Arg(500);

// Pick squares of 4 pixels that lie inside the projections of a few large
// triangles: the nodes on the way down meet the square through their faces,
// not through their projected bounds.
void BM_PickFirstInsideLargeFaces(benchmark::State& s)
{
    PickSquares(s, 4.0, 40.0, 900.0);
}
BENCHMARK(BM_PickFirstInsideLargeFaces)->Arg(2)->Arg(8);

} // namespace

BENCHMARK_MAIN();
