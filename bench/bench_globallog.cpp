// A long Kovra global log: many restarted executions whose residual lines
// are no comments, then a last execution with thousands of zones, boundary
// conditions, transformation blocks and envelopes. Measures a plain read of
// the bytes (large blocks and a line-feed count), keeping the last
// execution's lines (OpenGlobalLog) and the whole import into a simulation.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_globallog
#include "modules/kovra/kovrasimulation.h"
#include "simulation/simulationmanager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

QTemporaryDir& BenchDir()
{
    static QTemporaryDir s_qDir;
    return s_qDir;
}

// Executions of about 8 MB of residual lines each, then the last one with
// nZones zones.
QString GlobalLogFile(int nExecutions, int nZones)
{
    const QString sPath = BenchDir().filePath(QString("global_%1_%2.log").arg(nExecutions).arg(nZones));
    if (QFile::exists(sPath))
        return sPath;
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly))
        return QString();
    QByteArray qBlock;
    for (int r = 0; r < 100000; ++r)
        qBlock += "  iter " + QByteArray::number(r).leftJustified(9) + "  residual " +
                  QByteArray::number(1.0 / (r + 1), 'e', 6) + "  " + QByteArray::number(2.0 / (r + 3), 'e', 6) +
                  "  cfl 5.0\n";
    for (int e = 0; e < nExecutions; ++e) {
        qFile.write("##### Execution #####\n# Execution H-hour: run " + QByteArray::number(e) + "\n");
        qFile.write("###### boundary conditions and grid topology ######\n# zone early\n#############\n");
        qFile.write(qBlock);
    }
    QByteArray q = "##### Execution #####\n# Execution H-hour: last\n##### Maximal thread load : 8\n"
                   "###### boundary conditions and grid topology ######\n";
    for (int z = 0; z < nZones; ++z) {
        const QByteArray n = QByteArray::number(z);
        q += "# zone block" + n + "\n# zone size: 33 x 33 x 65\n# grid file: /nonexistent/grid.x:" +
             QByteArray::number(z + 1) + "\n";
        q += "# Imin; j=1,33; k=1,65; noslip, auto.force.priority\n# Imax; j=1,33; k=1,65; riemann, T= 300, p= 1e5\n"
             "# Jmin; i=1,33; k=1,65; symmetry\n# Jmax; i=1,33; k=1,65; extrap\n"
             "# Kmin; i=1,33; j=1,33; impermeable, not.force\n# Kmax; i=1,33; j=1,33; outlet, p= 9e4\n";
    }
    q += "#############\n######## Tolerances #######\n";
    for (int z = 0; z < nZones; ++z)
        q += "# zone : block" + QByteArray::number(z) + " ; detect tolerance : 1e-7 ; chimera tolerance : 0.01\n";
    q += "#############\n### Legends ####\n";
    for (int z = 0; z < nZones; ++z)
        q += "# Envelope block" + QByteArray::number(z) + " : [1,1,1 - 10,10,10]\n#   block" +
             QByteArray::number((z + 1) % nZones) + "\n";
    q += "#############\n###################################\n# Transformations for :  \n";
    for (int z = 0; z < nZones; ++z)
        q += "# Transformations for zone: block" + QByteArray::number(z) +
             " \n#    offset (1, 2, 3)\n#    scale (2, 2, 2)\n#    convert I\n";
    q += "###################################\n";
    qFile.write(q);
    qFile.write(qBlock); // the run goes on after the echo
    return sPath;
}

qint64 FileSize(const QString& sPath)
{
    return QFile(sPath).size();
}

constexpr int Executions = 40;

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

void BM_ImportGlobalLog(benchmark::State& state)
{
    const QString sPath = GlobalLogFile(Executions, int(state.range(0)));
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
BENCHMARK(BM_ImportGlobalLog)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
