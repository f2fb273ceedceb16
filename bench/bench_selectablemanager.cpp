// The selectable manager's item lookups with thousands of items: the
// selectables of every item looked up once (what creating the items'
// main selectables does), and the import of a Kovra global log whose
// last execution lists that many zones with six boundary conditions each.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_selectablemanager
// Figures on the 8-core development machine (debug-built benchmark library),
// linear search before the item index / with it:
//   lookups of every item, 2,000 items: 67.6 ms / 0.086 ms; 8,000: 992 ms / 0.38 ms
//   import, 2,000 zones: 8.6 s / 1.1 s; 8,000 zones: 235 s / 7.4 s
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr qint64 LookupView = 7001;
constexpr qint64 LookupSimulation = 7002;

// One main and one further selectable per item, registered item by item;
// then every item's selectables are asked for with the item mask.
void BM_SelectablesOfEachItem(benchmark::State& state)
{
    const int nItems = int(state.range(0));
    CSelectableManager* pManager = CSelectableManager::Instance();
    std::vector<CItemSelectable*> qOwned;
    for (int n = 0; n < nItems; ++n) {
        qOwned.push_back(new CItemSelectable(1, LookupSimulation, LookupView, n, true));
        qOwned.push_back(new CItemSelectable(2, LookupSimulation, LookupView, n, true));
    }
    for (auto _ : state) {
        qint64 nFound = 0;
        for (int n = 0; n < nItems; ++n)
            nFound += pManager->GetSelectablesOfItem(LookupView, LookupSimulation, n, 1).size();
        benchmark::DoNotOptimize(nFound);
    }
    state.SetItemsProcessed(state.iterations() * nItems);
    for (CItemSelectable* p : qOwned) {
        pManager->UnregisterSelectable(p, false);
        delete p;
    }
}

QTemporaryDir& ZoneLogDir()
{
    static QTemporaryDir s_qDir;
    return s_qDir;
}

// One execution: its echo of nZones zones, each with a size, a grid file
// and a boundary condition on every face.
QString ZoneLog(int nZones)
{
    const QString sPath = ZoneLogDir().filePath(QString("zones_%1.log").arg(nZones));
    if (QFile::exists(sPath))
        return sPath;
    static const char* const s_aFaces[] = {"Imin; j=1,17; k=1,9; noslip", "Imax; j=1,17; k=1,9; extrap",
                                           "Jmin; i=1,17; k=1,9; symmetry", "Jmax; i=1,17; k=1,9; extrap",
                                           "Kmin; i=1,17; j=1,17; impermeable", "Kmax; i=1,17; j=1,17; outlet, p= 9e4"};
    QByteArray qText = "##### Execution #####\n# Execution H-hour: bench\n"
                       "###### boundary conditions and grid topology ######\n";
    for (int z = 0; z < nZones; ++z) {
        qText += "# zone part" + QByteArray::number(z) + "\n# zone size: 17 x 17 x 9\n";
        qText += "# grid file: /nonexistent/parts.x:" + QByteArray::number(z + 1) + "\n";
        for (const char* szFace : s_aFaces)
            qText += QByteArray("# ") + szFace + "\n";
    }
    qText += "#############\n";
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly) || qFile.write(qText) != qText.size())
        return QString();
    return sPath;
}

void BM_ImportZones(benchmark::State& state)
{
    const QString sPath = ZoneLog(int(state.range(0)));
    for (auto _ : state) {
        auto* pSimulation = new CKovraSimulation;
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
        pSimulation->SetItemIdOffset(pSimulation->NewItemId() - 1);
        if (!pSimulation->ImportGlobalLog(sPath))
            state.SkipWithError("import failed");
        state.counters["items"] = double(pSimulation->GetItemCount());
        state.counters["selectables"] = double(CSelectableManager::Instance()->GetSelectables(1, nId).size());
        state.PauseTiming();
        CSimulationManager::Instance()->DiscardSimulation(nId);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SelectablesOfEachItem)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportZones)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
