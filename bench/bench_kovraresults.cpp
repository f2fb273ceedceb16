// Loading a long transient Kovra run: 2,000 steps of two outputs (nodes and
// cells) over 20 small zones, a grid and a Q file per output and step, and a
// binary force file of 256 MiB. LoadResults is measured beside the floor of
// listing the directory and reading every file's header, and LoadForceFiles
// beside a plain read of the force file's bytes.
#include "grid/gridmanager.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variablemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int StepCount = 2000;
constexpr int ZoneCount = 20;
constexpr qint64 ForceBytes = qint64(256) << 20;

template <typename T> void BenchPut(QByteArray& q, T t)
{
    q.append(reinterpret_cast<const char*>(&t), sizeof(T));
}

// Framed PLOT3D records, 4-byte integers, 8-byte reals, native order: a grid
// (x, y, z) or a Q file (conditions, then five quantities) of ZoneCount
// blocks of n x n x n points.
QByteArray BenchPlot3D(qint32 n, bool bQ)
{
    QByteArray q;
    BenchPut<qint32>(q, 4);
    BenchPut<qint32>(q, ZoneCount);
    BenchPut<qint32>(q, 4);
    BenchPut<qint32>(q, 12 * ZoneCount);
    for (int b = 0; b < ZoneCount; ++b)
        for (int a = 0; a < 3; ++a)
            BenchPut<qint32>(q, n);
    BenchPut<qint32>(q, 12 * ZoneCount);
    const qint32 nPoints = n * n * n;
    const qint32 nValues = bQ ? 5 : 3;
    for (int b = 0; b < ZoneCount; ++b) {
        if (bQ) {
            BenchPut<qint32>(q, 32);
            for (int c = 0; c < 4; ++c)
                BenchPut<double>(q, 1.0);
            BenchPut<qint32>(q, 32);
        }
        BenchPut<qint32>(q, nValues * nPoints * 8);
        for (qint32 v = 0; v < nValues * nPoints; ++v)
            BenchPut<double>(q, b + v * 1e-3);
        BenchPut<qint32>(q, nValues * nPoints * 8);
    }
    return q;
}

bool BenchWrite(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

// The log lines of the two outputs over the zones z0 ... z19.
QStringList BenchLogLines()
{
    QStringList q{"###### Out ######"};
    for (const char* sz : {"# p3d : flow_n ; node ; do.overwrite ; a ; b ; c ; end",
                           "# p3d : flow_c ; cell ; do.overwrite ; a ; b ; c ; end"}) {
        q << sz;
        const int n = QString(sz).contains("node") ? 3 : 2;
        for (int z = 0; z < ZoneCount; ++z)
            q << QString("#   zone: z%1 ; i = 1,%2 ; j = 1,%2 ; k = 1,%2").arg(z).arg(n);
    }
    q << "#############";
    return q;
}

// The run directory, written once for the whole run; empty on failure.
const QString& RunFolder()
{
    static std::unique_ptr<QTemporaryDir> s_pFolder;
    static QString s_sPath;
    if (s_pFolder)
        return s_sPath;
    s_pFolder = std::make_unique<QTemporaryDir>();
    s_sPath = s_pFolder->path();
    const QDir qDir(s_sPath);
    const QByteArray qNodeGrid = BenchPlot3D(3, false);
    const QByteArray qNodeQ = BenchPlot3D(3, true);
    const QByteArray qCellGrid = BenchPlot3D(2, false);
    const QByteArray qCellQ = BenchPlot3D(2, true);
    bool bOk = BenchWrite(qDir.filePath("global.log"), BenchLogLines().join('\n').toUtf8() + '\n');
    for (int s = 1; s <= StepCount && bOk; ++s) {
        const QString sStep = QString::number(s * 10);
        bOk = BenchWrite(qDir.filePath("flow_n-" + sStep + ".xyzb"), qNodeGrid) &&
              BenchWrite(qDir.filePath("flow_n-" + sStep + ".q"), qNodeQ) &&
              BenchWrite(qDir.filePath("flow_c-" + sStep + ".xyzb"), qCellGrid) &&
              BenchWrite(qDir.filePath("flow_c-" + sStep + ".q"), qCellQ);
    }
    // The force file of zone z0: records of 64 quadrilaterals.
    QFile qForce(qDir.filePath("z0.force"));
    bOk = bOk && qForce.open(QIODevice::WriteOnly);
    QByteArray qRecord;
    for (qint32 n : {0, 1, 2, 3, 64})
        BenchPut<qint32>(qRecord, n);
    BenchPut<double>(qRecord, 0.5);
    BenchPut<double>(qRecord, 0.25);
    for (int p = 0; p < 64; ++p) {
        BenchPut<qint32>(qRecord, 4);
        for (int c = 0; c < 4; ++c) {
            BenchPut<double>(qRecord, p + (c == 1 || c == 2));
            BenchPut<double>(qRecord, c >= 2);
            BenchPut<double>(qRecord, 0.0);
        }
    }
    for (qint64 nWritten = 0; bOk && nWritten < ForceBytes; nWritten += qRecord.size())
        bOk = qForce.write(qRecord) == qRecord.size();
    qForce.close();
    if (!bOk)
        s_sPath.clear();
    return s_sPath;
}

// An analysis simulation over the run's zones and log.
struct SBenchRun
{
    SBenchRun()
    {
        m_pSimulation = new CKovraSimulation;
        m_pSimulation->SetMode(2);
        m_nId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, 1);
        m_pSimulation->SetString("Directory", RunFolder(), QString());
        m_pSimulation->SetGlobalLogLines(BenchLogLines());
        for (int z = 0; z < ZoneCount; ++z) {
            auto* pZone = static_cast<CZone*>(
                m_pSimulation->FindItem(m_pSimulation->CreateItem(0, -1, false, -1, -1, 0), -1));
            pZone->SetAnalyzeName(QString("z%1").arg(z));
            pZone->SetDimensions(IVector3D(3, 3, 3));
        }
    }
    ~SBenchRun()
    {
        CSimulationManager::Instance()->DiscardSimulation(m_nId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CKovraSimulation* m_pSimulation = nullptr;
    qint64 m_nId = -1;
};

void BM_KovraLoadResults(benchmark::State& state)
{
    if (RunFolder().isEmpty()) {
        state.SkipWithError("the run directory could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pRun = std::make_unique<SBenchRun>();
        state.ResumeTiming();
        pRun->m_pSimulation->LoadResults(QDir(RunFolder()).filePath("global.log"), 0);
        if (pRun->m_pSimulation->GetTimeCount() != StepCount)
            state.SkipWithError("not every step was loaded");
        state.PauseTiming();
        pRun.reset();
        state.ResumeTiming();
    }
    state.counters["files"] = 4 * StepCount;
}
BENCHMARK(BM_KovraLoadResults)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the directory listed and the first 64 bytes of every file read.
void BM_ListAndReadHeaders(benchmark::State& state)
{
    const QDir qDir(RunFolder());
    qint64 nFiles = 0;
    for (auto _ : state) {
        const QStringList qNames = qDir.entryList(QDir::Files, QDir::Name);
        qint64 nBytes = 0;
        for (const QString& sName : qNames) {
            QFile qFile(qDir.filePath(sName));
            if (qFile.open(QIODevice::ReadOnly))
                nBytes += qFile.read(64).size();
        }
        nFiles = qNames.size();
        benchmark::DoNotOptimize(nBytes);
    }
    state.counters["files"] = double(nFiles);
}
BENCHMARK(BM_ListAndReadHeaders)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KovraLoadForceFiles(benchmark::State& state)
{
    if (RunFolder().isEmpty()) {
        state.SkipWithError("the run directory could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pRun = std::make_unique<SBenchRun>();
        state.ResumeTiming();
        pRun->m_pSimulation->LoadForceFiles(QDir(RunFolder()).filePath("global.log"));
        state.PauseTiming();
        pRun.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * ForceBytes);
}
BENCHMARK(BM_KovraLoadForceFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor: the force file's bytes read in blocks of 1 MiB.
void BM_ReadForceFileBytes(benchmark::State& state)
{
    for (auto _ : state) {
        QFile qFile(QDir(RunFolder()).filePath("z0.force"));
        qint64 nTotal = 0;
        if (qFile.open(QIODevice::ReadOnly)) {
            QByteArray qBlock(1 << 20, Qt::Uninitialized);
            qint64 n = 0;
            while ((n = qFile.read(qBlock.data(), qBlock.size())) > 0)
                nTotal += n;
        }
        benchmark::DoNotOptimize(nTotal);
    }
    state.SetBytesProcessed(state.iterations() * ForceBytes);
}
BENCHMARK(BM_ReadForceFileBytes)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qApplication(argc, argv);
    CGridManager::Instance();
    CSolutionManager::Instance();
    CVariableManager::Instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
