// The grid manager's bookkeeping beside the data it hands out: getting and
// disposing a registered block's grid, and a pack of many blocks, against
// reading the block from its file and against one pass over the points.
//
//   build/bench/bench_gridmanager --benchmark_min_time=1

#include "grid/gridmanager.h"
#include "grid/gridviews.h"
#include "grid/memorymanager.h"

#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <vector>

namespace {
const char* const BigFile = "/tmp/orvik_bench_gridmanager_big.x";
const char* const ManyFile = "/tmp/orvik_bench_gridmanager_many.x";
constexpr qint64 BigSide = 128;  // one block of 128^3 doubles: 50 MB
constexpr int ManyBlocks = 512;  // 512 blocks of 16^3 doubles: 50 MB
constexpr qint64 ManySide = 16;

// Writes a framed multi-block double file (code 2) of equal cubes once.
void EnsureFile(const char* sName, int nBlocks, qint64 nSide)
{
    const qint64 P = nSide * nSide * nSide;
    const qint64 nSize = 12 + (8 + 12 * nBlocks) + nBlocks * (8 + 3 * P * 8);
    if (QFileInfo(sName).size() == nSize)
        return;
    QFile qFile(sName);
    if (!qFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    auto Int = [&qFile](qint32 n) { qFile.write(reinterpret_cast<const char*>(&n), 4); };
    Int(4);
    Int(nBlocks);
    Int(4);
    Int(12 * nBlocks);
    for (int b = 0; b < nBlocks; ++b) {
        Int(qint32(nSide));
        Int(qint32(nSide));
        Int(qint32(nSide));
    }
    Int(12 * nBlocks);
    std::vector<double> qAxis(static_cast<size_t>(P));
    for (int b = 0; b < nBlocks; ++b) {
        Int(qint32(3 * P * 8));
        for (int a = 0; a < 3; ++a) {
            for (qint64 n = 0; n < P; ++n)
                qAxis[size_t(n)] = double(n % 1000) * 0.001 + a + b;
            qFile.write(reinterpret_cast<const char*>(qAxis.data()), P * 8);
        }
        Int(qint32(3 * P * 8));
    }
}

// Simulation 1: item 1 the big block, item 2 the many small ones (one block
// region each, steady).
void EnsureRegistered()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    EnsureFile(BigFile, 1, BigSide);
    EnsureFile(ManyFile, ManyBlocks, ManySide);
    CGridManager* pManager = CGridManager::Instance();
    pManager->addStructuredGrid(1, 1, 0, BigFile, 0, -1.0, IVector3D(BigSide, BigSide, BigSide), IVector3D(1, 1, 1));
    for (int b = 0; b < ManyBlocks; ++b) {
        // Distinct origins keep the blocks apart as inner grids of one item.
        pManager->addStructuredGrid(1, 2, 0, ManyFile, b, -1.0, IVector3D(ManySide, ManySide, ManySide),
                                    IVector3D(1 + b * ManySide, 1, 1));
    }
    s_bDone = true;
}

double SumX(IGrid* pGrid)
{
    double d = 0.0;
    for (IGrid* pPart : pGrid->GetGridList()) {
        const double* x = pPart->GetCoordinateArray(0);
        if (!x) {
            pPart->PointByIndex(0); // reads the block
            x = pPart->GetCoordinateArray(0);
        }
        const qint64 n = pPart->GetPointCount();
        for (qint64 m = 0; m < n && x; ++m)
            d += x[m];
    }
    return d;
}

// Look-up and hand-back of a resident block's grid.
void BM_GetAndDisposeBlock(benchmark::State& state)
{
    EnsureRegistered();
    CGridManager* pManager = CGridManager::Instance();
    IGrid* pWarm = pManager->getGrid(1, 1, -1, 0.0);
    pWarm->PointByIndex(0); // resident from here on
    for (auto _ : state) {
        IGrid* pGrid = pManager->getGrid(1, 1, -1, 0.0);
        benchmark::DoNotOptimize(pGrid);
        pGrid->Dispose();
    }
    pWarm->Dispose();
}
BENCHMARK(BM_GetAndDisposeBlock);

// One pass over the same block's x coordinates, for scale.
void BM_PassOverBlock(benchmark::State& state)
{
    EnsureRegistered();
    IGrid* pGrid = CGridManager::Instance()->getGrid(1, 1, -1, 0.0);
    pGrid->PointByIndex(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(SumX(pGrid));
    pGrid->Dispose();
    state.SetBytesProcessed(state.iterations() * BigSide * BigSide * BigSide * 8);
}
BENCHMARK(BM_PassOverBlock)->Unit(benchmark::kMillisecond);

// Get, first read from the file, and dispose of the block: the memory is
// cleared before each round, so every round reads the block again.
void BM_GetLoadAndDisposeBlock(benchmark::State& state)
{
    EnsureRegistered();
    CGridManager* pManager = CGridManager::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        CMemoryManager::Instance()->ClearMemory();
        state.ResumeTiming();
        IGrid* pGrid = pManager->getGrid(1, 1, -1, 0.0);
        benchmark::DoNotOptimize(pGrid->PointByIndex(0));
        pGrid->Dispose();
    }
    state.SetBytesProcessed(state.iterations() * BigSide * BigSide * BigSide * 24);
}
BENCHMARK(BM_GetLoadAndDisposeBlock)->Unit(benchmark::kMillisecond);

// Look-up and hand-back of a pack of 512 resident blocks.
void BM_GetAndDisposePack(benchmark::State& state)
{
    EnsureRegistered();
    CGridManager* pManager = CGridManager::Instance();
    IGrid* pWarm = pManager->getGridPack(1, 2, 0.0);
    SumX(pWarm);
    for (auto _ : state) {
        IGrid* pPack = pManager->getGridPack(1, 2, 0.0);
        benchmark::DoNotOptimize(pPack);
        pPack->Dispose();
    }
    pWarm->Dispose();
    state.counters["blocks"] = ManyBlocks;
}
BENCHMARK(BM_GetAndDisposePack)->Unit(benchmark::kMicrosecond);

// One pass over the pack's x coordinates, for scale.
void BM_PassOverPack(benchmark::State& state)
{
    EnsureRegistered();
    IGrid* pPack = CGridManager::Instance()->getGridPack(1, 2, 0.0);
    SumX(pPack);
    for (auto _ : state)
        benchmark::DoNotOptimize(SumX(pPack));
    pPack->Dispose();
    state.SetBytesProcessed(state.iterations() * ManyBlocks * ManySide * ManySide * ManySide * 8);
}
BENCHMARK(BM_PassOverPack)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
