// Result loading of the unstructured solvers: a folder of 500 small CGNS
// series files (one zone, two fields) analysed with a static grid, against
// the floor of opening each file once with the CGNS library and reading its
// zone and field names. The ratio of the two shows how often the loading
// opens each file.
#include "grid/gridmanager.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variablemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cgnsconfig.h>
#include <cgnslib.h>

#include <memory>

namespace {

constexpr int SeriesFileCount = 500;

// One hexahedron zone with a wall face set and the fields Density and
// Pressure, x shifted by the step.
bool WriteSeriesFile(const QString& sPath, int nStep)
{
    int fn = 0, B = 0, Z = 0, C = 0, S = 0, E = 0, F = 0, BC = 0;
    if (cg_open(sPath.toLocal8Bit().constData(), CG_MODE_WRITE, &fn) != CG_OK)
        return false;
    cgsize_t nSize[3] = {8, 1, 0};
    double x[8], y[8], z[8], rho[8], p[8];
    for (int i = 0; i < 8; ++i) {
        x[i] = (i & 1) + nStep * 1e-3;
        y[i] = (i >> 1) & 1;
        z[i] = (i >> 2) & 1;
        rho[i] = 1.2;
        p[i] = 1e5 + nStep;
    }
    cgsize_t nHexa[8] = {1, 2, 4, 3, 5, 6, 8, 7};
    cgsize_t nRange[2] = {1, 1};
    bool bOk = cg_base_write(fn, "Base", 3, 3, &B) == CG_OK &&
               cg_zone_write(fn, B, "Zone", nSize, CGNS_ENUMV(Unstructured), &Z) == CG_OK &&
               cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", x, &C) == CG_OK &&
               cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateY", y, &C) == CG_OK &&
               cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateZ", z, &C) == CG_OK &&
               cg_section_write(fn, B, Z, "Hexa", CGNS_ENUMV(HEXA_8), 1, 1, 0, nHexa, &E) == CG_OK &&
               cg_boco_write(fn, B, Z, "wall", CGNS_ENUMV(BCWall), CGNS_ENUMV(PointRange), 2, nRange, &BC) == CG_OK &&
               cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S) == CG_OK &&
               cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "Density", rho, &F) == CG_OK &&
               cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "Pressure", p, &F) == CG_OK;
    return cg_close(fn) == CG_OK && bOk;
}

// The folder of series files, written once for the whole run.
const QString& SeriesFolder()
{
    static std::unique_ptr<QTemporaryDir> s_pFolder;
    static QString s_sPath;
    if (!s_pFolder) {
        s_pFolder = std::make_unique<QTemporaryDir>();
        s_sPath = s_pFolder->path();
        for (int n = 0; n < SeriesFileCount; ++n)
            if (!WriteSeriesFile(QDir(s_sPath).filePath(QString("case-t%1.cgns").arg(n * 10)), n))
                s_sPath.clear();
    }
    return s_sPath;
}

template <class TSimulation>
void AnalyzeSeriesFolder(benchmark::State& state)
{
    const QString sFolder = SeriesFolder();
    if (sFolder.isEmpty()) {
        state.SkipWithError("the series files could not be written");
        return;
    }
    CSimulationManager* pManager = CSimulationManager::Instance();
    for (auto _ : state) {
        auto* pSimulation = new TSimulation;
        pSimulation->SetMode(2);
        const qint64 nId = pManager->AddSimulation(pSimulation, 1);
        // Without a GUI the moving-grid question is answered No: a static grid.
        if (!pSimulation->AnalyzeCgnsFolder(sFolder) || pSimulation->GetTimeCount() != SeriesFileCount)
            state.SkipWithError("the folder did not load");
        state.PauseTiming();
        pManager->DiscardSimulation(nId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["files"] = SeriesFileCount;
}

void BM_GruskAnalyzeCgnsFolder(benchmark::State& state)
{
    AnalyzeSeriesFolder<CGruskSimulation>(state);
}
BENCHMARK(BM_GruskAnalyzeCgnsFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TirsaAnalyzeFolder(benchmark::State& state)
{
    AnalyzeSeriesFolder<CTirsaSimulation>(state);
}
BENCHMARK(BM_TirsaAnalyzeFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: each file opened once, its zone and field names read.
void BM_OpenSeriesFilesOnce(benchmark::State& state)
{
    const QString sFolder = SeriesFolder();
    const QStringList qNames = QDir(sFolder).entryList({"*.cgns"}, QDir::Files);
    for (auto _ : state) {
        int nFields = 0;
        for (const QString& sName : qNames) {
            int fn = 0;
            if (cg_open(QDir(sFolder).filePath(sName).toLocal8Bit().constData(), CG_MODE_READ, &fn) != CG_OK)
                continue;
            char szName[33];
            cgsize_t nSize[3];
            int nCount = 0;
            if (cg_zone_read(fn, 1, 1, szName, nSize) == CG_OK && cg_nfields(fn, 1, 1, 1, &nCount) == CG_OK) {
                CGNS_ENUMT(DataType_t) eType;
                for (int f = 1; f <= nCount; ++f)
                    if (cg_field_info(fn, 1, 1, 1, f, &eType, szName) == CG_OK)
                        ++nFields;
            }
            cg_close(fn);
        }
        benchmark::DoNotOptimize(nFields);
    }
    state.counters["files"] = qNames.size();
}
BENCHMARK(BM_OpenSeriesFilesOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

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
