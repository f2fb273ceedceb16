// The streamline dock's rectangle page adding n seeds to a bound set: the
// seed layout, the seeds stored in the set and the seed table refilled,
// beside filling a plain table model with the same n rows of point texts.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_streamlinedock
#include "postprocessing/streamlinedatadock.h"
#include "postprocessing/streamlineseeding.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>

#include <cmath>

namespace {

constexpr qint64 ViewId = 1;

class CBenchSimulation : public ISimulation
{
public:
    CBenchSimulation() : ISimulation(1) {}
    qint64 CreateItem(qint64, qint64, bool, qint64, qint64, qint64) override { return -1; }
};

// A square lattice of about n seeds on the XY plane.
QVector<DVector3D> Lattice(qint64 n)
{
    const qint64 nSide = qint64(std::ceil(std::sqrt(double(n))));
    return StreamlineSeeding::RectangleSeeds(0, 0.0, 1.0, 0.0, 1.0, 0.5, nSide, n / nSide);
}

void BM_RectangleSeedsAndTable(benchmark::State& state)
{
    auto* pSimulation = new CBenchSimulation;
    const qint64 nSimulationId = CSimulationManager::Instance()->AddSimulation(pSimulation, ViewId);
    CStreamlineDataDock qDock;
    for (auto _ : state) {
        state.PauseTiming();
        auto* pStreamline = new CStreamlineSelectable(32, nSimulationId, ViewId, -1, true);
        qDock.SlotSelectableDoubleClicked(pStreamline);
        state.ResumeTiming();
        pStreamline->AddSeeds(Lattice(state.range(0)));
        qDock.FillSeedTable();
        state.PauseTiming();
        qDock.CloseDock();
        delete pStreamline;
        state.ResumeTiming();
    }
    CSimulationManager::Instance()->RemoveSimulationFromViewer(nSimulationId, ViewId);
}

void BM_PlainTableModel(benchmark::State& state)
{
    for (auto _ : state) {
        const QVector<DVector3D> q = Lattice(state.range(0));
        QStandardItemModel qModel;
        qModel.setColumnCount(2);
        qModel.setRowCount(q.size());
        for (int r = 0; r < q.size(); ++r) {
            qModel.setItem(r, 0, new QStandardItem(StreamlineSeeding::PointText(q[r])));
            qModel.setItem(r, 1, new QStandardItem(QStringLiteral("—")));
        }
        benchmark::DoNotOptimize(qModel.rowCount());
    }
}

BENCHMARK(BM_RectangleSeedsAndTable)->Arg(10000)->Arg(62500)->Arg(250000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainTableModel)->Arg(10000)->Arg(62500)->Arg(250000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
