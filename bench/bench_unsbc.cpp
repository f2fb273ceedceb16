// A boundary patch of 2,000,000 mixed faces (quadrilaterals, and pairs of
// triangles in every third cell) of an unstructured block read from a CGNS
// file through the grid manager: the geometry build (corners, fan triangles,
// face edges, border search and pick primitives), the border search alone,
// and shaded frames through display lists and through buffers; beside them
// VTK's boundary-edge filter (when VTK is found) and the frame time of the
// same triangles from one prepared vertex buffer.
//
// VTK 9.1's filter reserves its output lines by the square of the input's
// point count and fails from about 750,000 points: it runs on the first 500
// rows of cells (820,000 faces over their own 614,000 points), beside our
// search on the same faces.
// Run under Xvfb: xvfb-run -a build/bench/bench_unsbc
#include "bench/benchgl.h"
#include "core/preferences.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/unsbcdrawable.h"
#include "simulation/simulationmanager.h"
#include "tests/support/testsimulation.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>
#include <QHash>
#include <QTemporaryDir>

#include <cgnsconfig.h>
#include <cgnslib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef ORVIK_HAVE_VTK
#include <vtkCellArray.h>
#include <vtkFeatureEdges.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#endif

namespace {

// 1225 x 1225 cells; every third one split in two triangles: 2,000,833 faces.
constexpr int Cells = 1225;
constexpr int Nodes = Cells + 1;
constexpr int FrameSize = 512;

QOpenGLFunctions_2_1* g_pGl = nullptr;
CSurfaceShaderProgram* g_pProgram = nullptr;
const BenchGl::CDrawingBench* g_pBench = nullptr;
qint64 g_nSimulation = -1;
qint64 g_nItem = -1;
QVector<QVector<qint64>> g_qFaces;
// The faces of the first PartRows rows of cells.
constexpr int PartRows = 500;
QVector<QVector<qint64>> g_qPartFaces;

// One layer of nodes over [-0.9, 0.9]^2 and one above it, a single hexahedron
// for the volume, and the bottom faces as the patch "wall".
bool WriteFile(const QString& sPath)
{
    std::vector<double> x, y, z;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < Nodes; ++j)
            for (int i = 0; i < Nodes; ++i) {
                x.push_back(-0.9 + 1.8 * i / Cells);
                y.push_back(-0.9 + 1.8 * j / Cells);
                z.push_back(0.1 * k + 0.05 * x.back() * y.back());
            }
    auto V = [](int i, int j, int k) { return cgsize_t((k * Nodes + j) * Nodes + i + 1); };
    std::vector<cgsize_t> qQuads, qTris;
    for (int j = 0; j < Cells; ++j)
        for (int i = 0; i < Cells; ++i) {
            const cgsize_t a = V(i, j, 0), b = V(i + 1, j, 0), c = V(i + 1, j + 1, 0), d = V(i, j + 1, 0);
            if ((i + j) % 3 == 0)
                qTris.insert(qTris.end(), {a, b, c, a, c, d});
            else
                qQuads.insert(qQuads.end(), {a, b, c, d});
        }
    const cgsize_t nQuads = cgsize_t(qQuads.size() / 4);
    const cgsize_t nTris = cgsize_t(qTris.size() / 3);
    std::vector<cgsize_t> qHex = {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0),
                                  V(0, 0, 1), V(1, 0, 1), V(1, 1, 1), V(0, 1, 1)};
    int fn = 0, B = 0, Z = 0, C = 0, S = 0, BC = 0;
    cgsize_t nSize[3] = {cgsize_t(x.size()), 1, 0};
    bool bOk = cg_open(sPath.toLocal8Bit().constData(), CG_MODE_WRITE, &fn) == CG_OK;
    bOk = bOk && cg_base_write(fn, "Base", 3, 3, &B) == CG_OK
        && cg_zone_write(fn, B, "Zone", nSize, CGNS_ENUMV(Unstructured), &Z) == CG_OK
        && cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", x.data(), &C) == CG_OK
        && cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateY", y.data(), &C) == CG_OK
        && cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateZ", z.data(), &C) == CG_OK
        && cg_section_write(fn, B, Z, "Hexa", CGNS_ENUMV(HEXA_8), 1, 1, 0, qHex.data(), &S) == CG_OK
        && cg_section_write(fn, B, Z, "WallQuads", CGNS_ENUMV(QUAD_4), 2, 1 + nQuads, 0, qQuads.data(), &S) == CG_OK
        && cg_section_write(fn, B, Z, "WallTris", CGNS_ENUMV(TRI_3), 2 + nQuads, 1 + nQuads + nTris, 0, qTris.data(),
                            &S)
            == CG_OK;
    const cgsize_t nRange[2] = {2, 1 + nQuads + nTris};
    bOk = bOk && cg_boco_write(fn, B, Z, "wall", CGNS_ENUMV(BCWall), CGNS_ENUMV(PointRange), 2, nRange, &BC) == CG_OK
        && cg_boco_gridlocation_write(fn, B, Z, BC, CGNS_ENUMV(FaceCenter)) == CG_OK;
    if (fn)
        bOk = cg_close(fn) == CG_OK && bOk;
    return bOk;
}

std::unique_ptr<CUnsBCDrawable> MakePatch(int nType)
{
    std::unique_ptr<CUnsBCDrawable> p(new CUnsBCDrawable(g_nSimulation, 10, g_nItem, "wall"));
    p->SetDisplayType(nType);
    return p;
}

void Clear()
{
    BenchGl::ClearFrame(g_pGl);
}

void BM_BuildGeometry(benchmark::State& state)
{
    auto p = MakePatch(int(state.range(0)));
    for (auto _ : state) {
        p->Invalidate();
        p->UpdateGeometry();
        benchmark::DoNotOptimize(p->GetCornerPositions().constData());
    }
    state.counters["faces"] = double(g_qFaces.size());
    state.counters["corners"] = double(p->GetCornerPositions().size());
    state.counters["border_sides"] = double(p->GetOutlineIndices().size() / 2);
    state.counters["pick_primitives"] = double(p->GetPickTree()->GetCount());
    state.SetLabel(state.range(0) == 0 ? "outline" : "shaded");
}

void BM_BorderSearch(benchmark::State& state)
{
    const QVector<QVector<qint64>>& qFaces = state.range(0) ? g_qFaces : g_qPartFaces;
    qint64 n = 0;
    for (auto _ : state) {
        const QVector<quint32> q = CUnsBCDrawable::FindBorderEdges(qFaces);
        n = q.size() / 2;
        benchmark::DoNotOptimize(q.constData());
    }
    state.counters["faces"] = double(qFaces.size());
    state.counters["border_sides"] = double(n);
}

#ifdef ORVIK_HAVE_VTK
// The same polygons (points and faces prepared once); the filter builds its
// cell links at every run, as a first search does.
void BM_VtkFeatureEdges(benchmark::State& state)
{
    // The part's own points, numbered in the order of first use.
    IGrid* pGrid = CGridManager::Instance()->getGrid(g_nSimulation, g_nItem, -1, -1.0);
    vtkNew<vtkPoints> qPoints;
    QHash<qint64, vtkIdType> qNumbers;
    vtkNew<vtkCellArray> qPolys;
    std::vector<vtkIdType> qIds;
    for (const QVector<qint64>& f : g_qPartFaces) {
        qIds.clear();
        for (qint64 n : f) {
            auto it = qNumbers.find(n);
            if (it == qNumbers.end()) {
                const DVector3D d = pGrid->PointByIndex(n);
                it = qNumbers.insert(n, qPoints->InsertNextPoint(d.x, d.y, d.z));
            }
            qIds.push_back(it.value());
        }
        qPolys->InsertNextCell(vtkIdType(qIds.size()), qIds.data());
    }
    pGrid->Dispose();
    vtkNew<vtkPolyData> qMesh;
    qMesh->SetPoints(qPoints);
    qMesh->SetPolys(qPolys);
    vtkIdType nLines = 0;
    for (auto _ : state) {
        vtkNew<vtkFeatureEdges> qEdges;
        qEdges->SetInputData(qMesh);
        qEdges->BoundaryEdgesOn();
        qEdges->FeatureEdgesOff();
        qEdges->NonManifoldEdgesOff();
        qEdges->ManifoldEdgesOff();
        qEdges->ColoringOff();
        qEdges->Update();
        nLines = qEdges->GetOutput()->GetNumberOfLines();
    }
    state.counters["faces"] = double(g_qPartFaces.size());
    state.counters["points"] = double(qPoints->GetNumberOfPoints());
    state.counters["border_sides"] = double(nLines);
}
BENCHMARK(BM_VtkFeatureEdges)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

void BM_FirstFrame(benchmark::State& state)
{
    const bool bLists = state.range(0) != 0;
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
    auto p = MakePatch(2);
    for (auto _ : state) {
        state.PauseTiming();
        p->Invalidate();
        p->UpdateGeometry();
        state.ResumeTiming();
        Clear();
        p->Draw(false);
        g_pGl->glFinish();
    }
    state.SetLabel(bLists ? "display lists" : "buffers");
}

void BM_Frame(benchmark::State& state)
{
    const bool bLists = state.range(0) != 0;
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
    auto p = MakePatch(2);
    p->UpdateGeometry();
    p->Draw(false);
    g_pGl->glFinish();
    for (auto _ : state) {
        Clear();
        p->Draw(false);
        g_pGl->glFinish();
    }
    state.SetLabel(bLists ? "display lists" : "buffers");
}

// The floor: the same triangles from one interleaved float buffer.
void BM_FramePreparedBuffer(benchmark::State& state)
{
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
    auto p = MakePatch(2);
    p->UpdateGeometry();
    const QVector<DVector3D>& v = p->GetCornerPositions();
    const QVector<DVector3D>& n = p->GetCornerNormals();
    std::vector<float> qData;
    qData.reserve(size_t(v.size()) * 6);
    for (int i = 0; i < v.size(); ++i)
        qData.insert(qData.end(), {float(v[i].x), float(v[i].y), float(v[i].z), float(n[i].x), float(n[i].y),
                                   float(n[i].z)});
    g_pProgram->SetColorMap(QVector3D(0, 0, 0));
    BenchGl::TimePreparedTriangles(state, *g_pBench, qData, 6, p->GetTriangleIndices());
}

BENCHMARK(BM_BuildGeometry)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BorderSearch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Frame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FramePreparedBuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    OffscreenGl::UseOffscreenPlatform();
    QGuiApplication qApplication(argc, argv);
    BenchGl::CDrawingBench qBench;
    const QString sError = qBench.Start(FrameSize);
    if (!sError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(sError));
        return 1;
    }
    g_pBench = &qBench;
    g_pGl = qBench.Gl();
    g_pProgram = qBench.Program();

    QTemporaryDir qDir;
    const QString sFile = qDir.filePath("patch.cgns");
    if (!qDir.isValid() || !WriteFile(sFile)) {
        std::fprintf(stderr, "The patch file cannot be written: %s\n", cg_get_error());
        return 1;
    }
    auto* pSimulation = new CTestSimulation;
    g_nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, 10);
    g_nItem = pSimulation->CreateItem(1, 0, false, -1, -1, 0);
    CGridManager::Instance()->addUnstructuredGrid(g_nSimulation, g_nItem, 0, sFile, IVector3D(1, 1, 1),
                                                  IVector3D(1, 1, 1), -1.0);
    if (IGrid* pGrid = CGridManager::Instance()->getGrid(g_nSimulation, g_nItem, -1, -1.0)) {
        const int n = pGrid->GetPatchNames().indexOf("wall");
        if (n >= 0)
            g_qFaces = pGrid->GetPatchFaces()[n];
        pGrid->Dispose();
    }
    for (const QVector<qint64>& f : qAsConst(g_qFaces))
        if (*std::max_element(f.begin(), f.end()) < qint64(PartRows + 1) * Nodes)
            g_qPartFaces << f;
    if (g_qFaces.isEmpty()) {
        std::fprintf(stderr, "The patch file cannot be read\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_qFaces.clear();
    CGridManager::Instance()->removeItemGrids(g_nSimulation, -1, -1);
    CSimulationManager::Instance()->RemoveSimulationFromViewer(g_nSimulation, 10);
    return 0;
}
