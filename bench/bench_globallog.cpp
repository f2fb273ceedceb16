// A long Kovra global log: many restarted executions whose residual lines
// are no comments, then a last execution with thousands of zones, boundary
// conditions, transformation blocks and envelopes, and optionally the
// solver-settings sections (equation set, scheme, tricks, chimera with a
// block per zone, chemistry, multigrid, far field, steps and CFL, outputs
// and logs over every zone, files) with their per-zone lines. Measures a
// plain read of the bytes (large blocks and a line-feed count), keeping the
// last execution's lines (OpenGlobalLog) and the whole import into a
// simulation, with and without the settings sections. Then compares the
// whole import of 2,000 and 8,000 zones with the plain read of the same file
// (five interleaved repetitions, a fresh simulation in a view each time) and
// prints the resident bytes an import adds per zone.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_globallog [--compare-only | --import-once N | --import-times N]
#include "globallogfixture.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/drawable/drawablemanager.h"
#include "simulation/simulationmanager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace GlobalLogFixture;

qint64 FileSize(const QString& sPath)
{
    return QFile(sPath).size();
}

void BM_PlainRead(benchmark::State& state)
{
    const QString sPath = GlobalLogFile(Executions, int(state.range(0)));
    QByteArray qBuffer(4 << 20, Qt::Uninitialized);
    for (auto _ : state) {
        QFile qFile(sPath);
        if (!qFile.open(QIODevice::ReadOnly))
            state.SkipWithError("no log");
        qint64 nFeeds = 0;
        for (qint64 n; (n = qFile.read(qBuffer.data(), qBuffer.size())) > 0;)
            nFeeds += std::count(qBuffer.constData(), qBuffer.constData() + n, '\n');
        benchmark::DoNotOptimize(nFeeds);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(sPath));
}

void BM_OpenGlobalLog(benchmark::State& state)
{
    const QString sPath = GlobalLogFile(Executions, int(state.range(0)));
    CKovraSimulation qSimulation;
    for (auto _ : state) {
        QString s = sPath;
        if (!qSimulation.OpenGlobalLog(s))
            state.SkipWithError("nothing kept");
        benchmark::DoNotOptimize(qSimulation.GetGlobalLogLines().size());
    }
    state.SetBytesProcessed(state.iterations() * FileSize(sPath));
}

// Arguments: zones, and 1 for a log with the settings sections.
void BM_ImportGlobalLog(benchmark::State& state)
{
    const QString sPath = GlobalLogFile(Executions, int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        auto* pSimulation = new CKovraSimulation;
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
        pSimulation->SetItemIdOffset(pSimulation->NewItemId() - 1);
        if (!pSimulation->ImportGlobalLog(sPath))
            state.SkipWithError("import failed");
        state.counters["items"] = double(pSimulation->GetItemCount());
        state.PauseTiming();
        CSimulationManager::Instance()->DiscardSimulation(nId);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * FileSize(sPath));
}

// Zones of the last execution.
BENCHMARK(BM_PlainRead)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenGlobalLog)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportGlobalLog)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({8000, 0})
    ->Args({8000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The import of 2,000 and 8,000 zones against the plain read of the same
// file, interleaved, and the growth from 2,000 to 8,000 zones.
void RunComparisons(int nRepetitions)
{
    const QString s2000 = GlobalLogFile(Executions, 2000);
    const QString s8000 = GlobalLogFile(Executions, 8000);
    QVector<double> qRead2000, qImport2000, qRead8000, qImport8000;
    qint64 nBytes2000 = 0, nBytes8000 = 0;
    for (int r = 0; r < nRepetitions; ++r) {
        qRead2000 << PlainReadSeconds(s2000);
        qImport2000 << ImportSeconds(s2000, nBytes2000);
        qRead8000 << PlainReadSeconds(s8000);
        qImport8000 << ImportSeconds(s8000, nBytes8000);
    }
    std::printf("resident bytes added per zone: %lld at 2000 zones, %lld at 8000 zones\n",
                static_cast<long long>(nBytes2000 / 2000), static_cast<long long>(nBytes8000 / 8000));
    PrintCompare("globallog-2000-vs-read", qImport2000, qRead2000);
    PrintCompare("globallog-8000-vs-read", qImport8000, qRead8000);
    PrintCompare("globallog-8000-vs-2000", qImport8000, qImport2000);
}

} // namespace

// Without arguments the Google benchmarks run, then the comparisons; with
// "--compare-only" the comparisons alone.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    bool bCompareOnly = false;
    for (int i = 1; i < argc; ++i) {
        bCompareOnly = bCompareOnly || QByteArray(argv[i]) == "--compare-only";
        // "--import-once N": one import of the N-zone log and nothing else,
        // the simulation kept until the end (for a profiler).
        if (QByteArray(argv[i]) == "--import-once" && i + 1 < argc) {
            const QString sPath = GlobalLogFile(Executions, QByteArray(argv[i + 1]).toInt());
            auto* pSimulation = new CKovraSimulation;
            CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
            pSimulation->SetItemIdOffset(pSimulation->NewItemId() - 1);
            QElapsedTimer qTimer;
            qTimer.start();
            const bool bImported = pSimulation->ImportGlobalLog(sPath);
            std::printf("import %s in %.3f s\n", bImported ? "done" : "failed", double(qTimer.nsecsElapsed()) * 1e-9);
            std::fflush(stdout);
            // The process ends without tearing the simulation down; the
            // generated logs go all the same.
            BenchDir().remove();
            std::_Exit(0);
        }
    }
    // "--import-times N": N imports of the 8,000-zone log in a row, fresh
    // each (as in the comparisons), and their minimum and median (for A/B
    // runs of two builds of the library).
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--import-times") {
            const QString sPath = GlobalLogFile(Executions, 8000);
            // Beside the wall time, the process's user and system time of
            // each import (the system time is mostly first-touch faults,
            // whose cost varies with the host more than the work does).
            QVector<double> qSeconds, qUser, qSystem;
            qint64 nBytes = 0;
            for (int r = 0; r < QByteArray(argv[i + 1]).toInt(); ++r) {
                double dUser = 0, dSystem = 0;
                qSeconds << ImportSeconds(sPath, nBytes, &dUser, &dSystem);
                std::printf("import %d: %.4f s user %.4f system %.4f\n", r + 1, qSeconds.last(), dUser, dSystem);
                qUser << dUser;
                qSystem << dSystem;
            }
            if (qSeconds.isEmpty())
                return 1;
            std::printf("import-8000 min %.4f median %.4f user min %.4f median %.4f system min %.4f median %.4f\n",
                        Minimum(qSeconds), Median(qSeconds), Minimum(qUser), Median(qUser), Minimum(qSystem),
                        Median(qSystem));
            return 0;
        }
    if (!bCompareOnly) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
    }
    RunComparisons(5);
    return 0;
}
