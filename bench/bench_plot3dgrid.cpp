// Probing and reading a multi-block PLOT3D grid of about 1 GB, against
// reading the same file into memory with plain read() calls.
//
//   build/bench/bench_plot3dgrid --benchmark_min_time=3

#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "grid/gridprecision.h"
#include "grid/largearray.h"
#include "grid/memorymanager.h"

#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
const char* const BenchFile = "/tmp/orvik_bench_plot3dgrid.x";
constexpr int Blocks = 8;
constexpr qint64 Side = 176; // 8 blocks of 176^3 doubles: about 1.05 GB

// Writes a framed multi-block double file once (code 2).
void EnsureFile()
{
    const qint64 P = Side * Side * Side;
    const qint64 nSize = 12 + (8 + 12 * Blocks) + Blocks * (8 + 3 * P * 8);
    if (QFileInfo(BenchFile).size() == nSize)
        return;
    QFile qFile(BenchFile);
    if (!qFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    auto Int = [&qFile](qint32 n) { qFile.write(reinterpret_cast<const char*>(&n), 4); };
    Int(4); Int(Blocks); Int(4);
    Int(12 * Blocks);
    for (int b = 0; b < Blocks; ++b) {
        Int(qint32(Side)); Int(qint32(Side)); Int(qint32(Side));
    }
    Int(12 * Blocks);
    std::vector<double> qAxis(static_cast<size_t>(P));
    for (int b = 0; b < Blocks; ++b) {
        Int(qint32(3 * P * 8));
        for (int a = 0; a < 3; ++a) {
            for (qint64 n = 0; n < P; ++n)
                qAxis[size_t(n)] = double(n % 1000) * 0.001 + a + b;
            qFile.write(reinterpret_cast<const char*>(qAxis.data()), P * 8);
        }
        Int(qint32(3 * P * 8));
    }
}

void BM_ProbeAndReadAllBlocks(benchmark::State& state)
{
    EnsureFile();
    const qint64 nFileSize = QFileInfo(BenchFile).size();
    for (auto _ : state) {
        CGridManager::Instance()->clearFileCaches();
        if (GetGridFileType(BenchFile, true, true) != 2) {
            state.SkipWithError("probe failed");
            break;
        }
        const QVector<IVector3D> qDims = ReadGridDimensions(BenchFile);
        double dSum = 0.0;
        for (int b = 0; b < qDims.size(); ++b) {
            CGridDoublePrecision qGrid;
            qGrid.SetSource(BenchFile, b, qDims[b], IVector3D(1, 1, 1), true);
            dSum += qGrid.PointByIndex(qGrid.GetPointCount() - 1).z;
        }
        benchmark::DoNotOptimize(dSum);
    }
    state.SetBytesProcessed(state.iterations() * nFileSize);
}

// The same bytes with plain read() calls into one large-array buffer that is
// allocated and touched once, outside the timing: the cost of the copy alone.
void BM_PlainReadWholeFile(benchmark::State& state)
{
    EnsureFile();
    const qint64 nFileSize = QFileInfo(BenchFile).size();
    char* p = static_cast<char*>(AllocateLargeArray(nFileSize));
    for (qint64 n = 0; n < nFileSize; n += 4096)
        p[n] = 1;
    for (auto _ : state) {
        const int fd = open(BenchFile, O_RDONLY);
        qint64 nDone = 0;
        while (nDone < nFileSize) {
            const ssize_t n = read(fd, p + nDone, size_t(nFileSize - nDone));
            if (n <= 0)
                break;
            nDone += n;
        }
        close(fd);
        benchmark::DoNotOptimize(p[nFileSize - 1]);
    }
    FreeLargeArray(p, nFileSize);
    state.SetBytesProcessed(state.iterations() * nFileSize);
}

// The same plain reads into fresh large-array memory allocated per iteration,
// as a loader must: the page faults of new memory are part of the cost.
void BM_PlainReadIntoFreshMemory(benchmark::State& state)
{
    EnsureFile();
    const qint64 nFileSize = QFileInfo(BenchFile).size();
    for (auto _ : state) {
        char* p = static_cast<char*>(AllocateLargeArray(nFileSize));
        const int fd = open(BenchFile, O_RDONLY);
        qint64 nDone = 0;
        while (nDone < nFileSize) {
            const ssize_t n = read(fd, p + nDone, size_t(nFileSize - nDone));
            if (n <= 0)
                break;
            nDone += n;
        }
        close(fd);
        benchmark::DoNotOptimize(p[nFileSize - 1]);
        FreeLargeArray(p, nFileSize);
    }
    state.SetBytesProcessed(state.iterations() * nFileSize);
}
}

BENCHMARK(BM_ProbeAndReadAllBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadIntoFreshMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
