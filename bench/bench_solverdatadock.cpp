// The solver-settings dock's full refresh of a visible dock over a
// simulation of 1,000 zones whose page keys are all set, beside one
// serialisation of the same simulation (what every undoable edit costs for
// its snapshot).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_solverdatadock
#include "core/geometry.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "simulation/simulationmanager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointF>

namespace {

constexpr qint64 ViewId = 1;
constexpr int ZoneCount = 1000;

// A simulation of zones with every scalar solver key set away from its default.
CKovraSimulation* NewSettledSimulation()
{
    auto* pSimulation = new CKovraSimulation;
    for (int i = 0; i < ZoneCount; ++i)
        pSimulation->CreateItem(0, -1, false, -1, -1, 0);
    CSolver& qSolver = pSimulation->GetSolver();
    for (const QString& sKey : CSolver::GetScalarKeys()) {
        switch (CSolver::GetScalarKeyType(sKey)) {
        case CSolver::DoubleKey:
            qSolver.WriteDouble(sKey, 12.3456789);
            break;
        case CSolver::IntKey:
            qSolver.WriteInt(sKey, 1);
            break;
        case CSolver::BoolKey:
            qSolver.WriteBool(sKey, !CSolver::DefaultBool(sKey));
            break;
        case CSolver::PairKey:
            qSolver.WritePair(sKey, QPointF(1.5, 2.5));
            break;
        case CSolver::VectorKey:
            qSolver.WriteVector(sKey, DVector3D(1, 2, 3));
            break;
        case CSolver::TextKey:
            qSolver.WriteText(sKey, "folder");
            break;
        }
    }
    // A hybrid model that the turbulence model offers, or the refresh
    // would put "None" back.
    qSolver.WriteInt("Turb.TurbModel", 2);
    qSolver.WriteInt("Turb.HybridModel", 2);
    return pSimulation;
}

struct SSettledDock
{
    CKovraSimulation* pSimulation = nullptr;
    CSolverDataDock qDock;

    SSettledDock()
    {
        pSimulation = NewSettledSimulation();
        CSimulationManager::Instance()->AddSimulation(pSimulation, ViewId);
        qDock.show();
        qDock.SetSimulationId(pSimulation->GetId());
    }
    ~SSettledDock() { CSimulationManager::Instance()->RemoveSimulationFromViewer(pSimulation->GetId(), ViewId); }
};

void BM_RefreshAll(benchmark::State& state)
{
    SSettledDock s;
    for (auto _ : state)
        s.qDock.SlotRefreshAll();
    if (s.pSimulation->GetUndoCount() != 0)
        state.SkipWithError("the refresh recorded an undo step");
}

void BM_SerializeSimulation(benchmark::State& state)
{
    SSettledDock s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.pSimulation->Serialize());
}

} // namespace

BENCHMARK(BM_RefreshAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerializeSimulation)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
