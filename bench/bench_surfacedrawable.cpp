// A 1000 x 1000 structured face, shaded and coloured by a scalar: geometry
// build time, and frame time through display lists and through buffers,
// beside the frame time of the same triangles drawn from one prepared
// vertex buffer with the same program (the floor on this machine). The
// run ends with the comparisons, each measured alternately with its anchor
// (VTK's geometry, triangle and normal filters on the same points when VTK
// is found; the floor for the frames):
//   compare surface-build-1000-vs-vtk ...
//   compare surface-build-1000-vs-vtk-lean ...
//   compare surface-build-with-picktree-1000-vs-vtk-lean ...
//   compare surface-build-with-picktree-1000-vs-vtk-lean-locator ...
//   compare first-frame-lists-vs-floor ...
//   compare first-frame-buffers-vs-floor ...
//   compare steady-frame-lists-vs-floor ...
//   compare first-frame-lists-compiled-vs-strip-floor ...
//   compare first-frame-buffers-vs-strip-floor ...
//   compare steady-frame-lists-vs-strip-floor ...
// The floor draws indexed triangles; the strip floor the same buffer as the
// one strip the drawable draws (the goals read the strip floor). VTK's
// normals split at feature edges and make the windings consistent, which
// ours do not; its lean form does neither (the goal reads the lean form,
// against our build with the pick tree a first pick needs). The lean form
// with a cell locator built over its triangles (vtkStaticCellLocator, VTK's
// pick structure) makes the same outputs as our build with its pick tree:
// that line is the like-for-like one.
// Also the first and steady frames of the face with a disc of holes (each
// cell then carries the smallest hole value of its corners).
// Run under Xvfb: xvfb-run -a build/bench/bench_surfacedrawable
// (--benchmark_filter=NONE for the comparisons alone).

// VTK's headers come first: its threading library names a member the way
// Qt spells a keyword.
#ifdef ORVIK_HAVE_VTK
#include <vtkDoubleArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkSmartPointer.h>
#include <vtkStaticCellLocator.h>
#include <vtkStructuredGrid.h>
#include <vtkStructuredGridGeometryFilter.h>
#include <vtkTriangleFilter.h>
#endif

#include "bench/benchgl.h"
#include "core/preferences.h"
#include "grid/gridprecision.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surface.h"
#include "render/drawable/surfaceservices.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qint64 N = 1000;
constexpr int FrameSize = 512;

class CBenchField : public ISurfaceField
{
public:
    double ScalarAt(qint64 i, qint64 j, qint64) override { return std::sin(0.01 * double(i)) * std::cos(0.013 * double(j)); }
    DVector3D VectorAt(qint64 i, qint64 j, qint64 k) override
    {
        const double d = ScalarAt(i, j, k);
        return DVector3D(d, d, d);
    }
};

// Holes: a disc of blanked nodes amid plain ones.
constexpr qint64 HoleVariable = 40;
class CHoleField : public ISurfaceField
{
public:
    double ScalarAt(qint64 i, qint64 j, qint64) override
    {
        return ((i - 500) * (i - 500) + (j - 500) * (j - 500) < 10000) ? 0.0 : 1.0;
    }
    DVector3D VectorAt(qint64 i, qint64 j, qint64 k) override
    {
        const double d = ScalarAt(i, j, k);
        return DVector3D(d, d, d);
    }
};

CGridDoublePrecision* g_pGrid = nullptr;
CSurfaceShaderProgram* g_pProgram = nullptr;
const BenchGl::CDrawingBench* g_pBench = nullptr;
QOpenGLFunctions_2_1* g_pGl = nullptr;

void InstallWorld()
{
    g_pGrid = new CGridDoublePrecision;
    g_pGrid->SetSource(QString(), 0, IVector3D(N, N, 1), IVector3D(1, 1, 1), true);
    g_pGrid->AllocatePoints(N * N);
    g_pGrid->SetUseCount(1);
    for (qint64 j = 1; j <= N; ++j)
        for (qint64 i = 1; i <= N; ++i) {
            const double x = -0.9 + 1.8 * double(i - 1) / double(N - 1);
            const double y = -0.9 + 1.8 * double(j - 1) / double(N - 1);
            g_pGrid->SetPoint((j - 1) * N + (i - 1), DVector3D(x, y, 0.1 * x * y));
        }
    SSurfaceServices& s = SurfaceServices();
    s.m_fnItemDimensions = [](qint64, qint64, IVector3D& n) {
        n = IVector3D(N, N, 1);
        return true;
    };
    s.m_fnGetGrids = [](qint64, qint64, int nSub, double) {
        QList<IGrid*> q;
        if (nSub == 0)
            q << g_pGrid;
        return q;
    };
    s.m_fnGetField = [](qint64 nVar, qint64, qint64, const IVector3D&, const IVector3D&, double) -> ISurfaceField* {
        if (nVar == HoleVariable)
            return new CHoleField;
        return new CBenchField;
    };
    s.m_fnVariableIndex = [](qint64) { return 1; };
}

std::unique_ptr<CSurfaceDrawable> MakeSurface()
{
    std::unique_ptr<CSurfaceDrawable> p(new CSurfaceDrawable(1, 10, 5));
    p->SetPlaneIndex(2, 1);
    p->SetDisplayType(2);
    p->SetScalarVariableId(7);
    p->SetColormapBindToLocal(true);
    return p;
}

void Clear()
{
    BenchGl::ClearFrame(g_pGl);
}

void BM_BuildGeometry(benchmark::State& state)
{
    auto s = MakeSurface();
    for (auto _ : state) {
        s->Invalidate();
        s->UpdateGeometry();
        benchmark::DoNotOptimize(s->GetPositions().constData());
    }
    state.counters["triangles"] = double(s->GetTriangleIndices().size() / 3);
    state.counters["pick_primitives"] = double(s->GetPickTree()->GetCount());
}

// The first frame after a build: compiles the lists or uploads the buffers.
void BM_FirstFrame(benchmark::State& state)
{
    const bool bLists = state.range(0) != 0;
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
    auto s = MakeSurface();
    for (auto _ : state) {
        state.PauseTiming();
        s->Invalidate();
        s->UpdateGeometry();
        state.ResumeTiming();
        Clear();
        s->Draw(false);
        g_pGl->glFinish();
        // The list put off by the first frame, as the view compiles it
        // when idle.
        state.PauseTiming();
        s->BuildLateLists();
        state.ResumeTiming();
    }
    state.SetLabel(bLists ? "display lists" : "buffers");
}

// Frames of an unchanged drawable.
void BM_Frame(benchmark::State& state)
{
    const bool bLists = state.range(0) != 0;
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
    auto s = MakeSurface();
    if (s->NeedsUpdate())
        s->UpdateGeometry();
    s->Draw(false);
    s->BuildLateLists();
    g_pGl->glFinish();
    for (auto _ : state) {
        Clear();
        s->Draw(false);
        g_pGl->glFinish();
    }
    state.SetLabel(bLists ? "display lists" : "buffers");
}

// The floor: the same triangles from one interleaved float buffer.
void BM_FramePreparedBuffer(benchmark::State& state)
{
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
    auto s = MakeSurface();
    s->UpdateGeometry();
    const std::vector<float> qData = BenchGl::FloorData(*s);
    const QPair<double, double> r = s->GetColormapRange();
    g_pProgram->SetColorMap(QVector3D(1.0f, float(r.first), float(r.second)));
    g_pGl->glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE, s->GetColormap().GetTextureData());
    BenchGl::TimePreparedTriangles(state, *g_pBench, qData, 7, s->GetTriangleIndices());
}

// The driver's compile of one list of the 1000 x 1000 triangles in the
// forms it can be handed (position, value and normal as floats): 0 the
// lattice strip by index (what the shaded list uses), 1 the triangles by
// index, 2 the strip's vertices in order, 3 one glBegin/glEnd strip per row
// of cells. The driver copies each drawn vertex (an index is a vertex) and
// then merges equal ones; the form matters less than the vertex count.
void BM_ListCompileForm(benchmark::State& state)
{
    const int nForm = int(state.range(0));
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
    auto s = MakeSurface();
    s->UpdateGeometry();
    const std::vector<float> qData = BenchGl::FloorData(*s);
    const QVector<quint32>& qTriangles = s->GetTriangleIndices();
    std::vector<quint32> qStrip;
    BuildLatticeStrip(N, N, qStrip);
    std::vector<float> qStripData;
    if (nForm == 2) {
        qStripData.resize(qStrip.size() * 7);
        for (size_t i = 0; i < qStrip.size(); ++i)
            std::copy_n(&qData[size_t(qStrip[i]) * 7], 7, &qStripData[i * 7]);
    }
    const float* pData = nForm == 2 ? qStripData.data() : qData.data();
    for (auto _ : state) {
        const GLuint nList = g_pGl->glGenLists(1);
        g_pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        g_pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        if (nForm != 3) {
            g_pGl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, pData);
            g_pGl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 28, pData + 3);
            g_pGl->glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 28, pData + 6);
            for (GLuint a = 0; a < 3; ++a)
                g_pGl->glEnableVertexAttribArray(a);
        }
        g_pGl->glNewList(nList, GL_COMPILE);
        if (nForm == 0)
            g_pGl->glDrawElements(GL_TRIANGLE_STRIP, GLsizei(qStrip.size()), GL_UNSIGNED_INT, qStrip.data());
        else if (nForm == 1)
            g_pGl->glDrawElements(GL_TRIANGLES, GLsizei(qTriangles.size()), GL_UNSIGNED_INT, qTriangles.constData());
        else if (nForm == 2)
            g_pGl->glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(qStrip.size()));
        else
            for (qint64 r = 0; r + 1 < N; ++r) {
                g_pGl->glBegin(GL_TRIANGLE_STRIP);
                for (qint64 c = 0; c < N; ++c)
                    for (qint64 k : {r + 1, r}) {
                        const float* p = &qData[size_t(k * N + c) * 7];
                        g_pGl->glVertexAttrib3fv(1, p + 3);
                        g_pGl->glVertexAttrib1f(2, p[6]);
                        g_pGl->glVertexAttrib3fv(0, p);
                    }
                g_pGl->glEnd();
            }
        g_pGl->glEndList();
        for (GLuint a = 0; a < 3; ++a)
            g_pGl->glDisableVertexAttribArray(a);
        g_pGl->glFinish();
        state.PauseTiming();
        g_pGl->glDeleteLists(nList, 1);
        state.ResumeTiming();
    }
    static const char* const Forms[] = {"strip by index", "triangles by index", "strip in order", "immediate rows"};
    state.SetLabel(Forms[nForm]);
}

#ifdef ORVIK_HAVE_VTK
// The grid's points as VTK's structured grid.
vtkSmartPointer<vtkStructuredGrid> VtkGrid()
{
    vtkNew<vtkDoubleArray> qCoordinates;
    qCoordinates->SetNumberOfComponents(3);
    qCoordinates->SetNumberOfTuples(N * N);
    double* pOut = qCoordinates->GetPointer(0);
    for (qint64 p = 0; p < N * N; ++p) {
        DVector3D d;
        g_pGrid->GetPointAt(IVector3D(p % N + 1, p / N + 1, 1), d);
        pOut[3 * p] = d.x;
        pOut[3 * p + 1] = d.y;
        pOut[3 * p + 2] = d.z;
    }
    vtkNew<vtkPoints> qPoints;
    qPoints->SetData(qCoordinates);
    auto pGrid = vtkSmartPointer<vtkStructuredGrid>::New();
    pGrid->SetDimensions(int(N), int(N), 1);
    pGrid->SetPoints(qPoints);
    return pGrid;
}
#endif

// The comparisons, ours and the anchor alternately, fresh objects each time.
void RunComparisons()
{
    constexpr int Repetitions = 7;
    using BenchGl::Seconds;
    BenchGl::SComparison qBuild{"surface-build-1000-vs-vtk", {}, {}};
    BenchGl::SComparison qBuildLean{"surface-build-1000-vs-vtk-lean", {}, {}};
    BenchGl::SComparison qBuildPicks{"surface-build-with-picktree-1000-vs-vtk-lean", {}, {}};
    BenchGl::SComparison qBuildPicksLocator{"surface-build-with-picktree-1000-vs-vtk-lean-locator", {}, {}};
    BenchGl::SComparison qFirstLists{"first-frame-lists-vs-floor", {}, {}};
    BenchGl::SComparison qFirstBuffers{"first-frame-buffers-vs-floor", {}, {}};
    BenchGl::SComparison qSteadyLists{"steady-frame-lists-vs-floor", {}, {}};
    BenchGl::SComparison qFirstListsCompiled{"first-frame-lists-compiled-vs-strip-floor", {}, {}};
    BenchGl::SComparison qFirstBuffersStrip{"first-frame-buffers-vs-strip-floor", {}, {}};
    BenchGl::SComparison qSteadyListsStrip{"steady-frame-lists-vs-strip-floor", {}, {}};
    std::vector<double> qListLate;

    std::unique_ptr<BenchGl::CPreparedTriangles> pFloor;
    std::unique_ptr<BenchGl::CPreparedTriangles> pStripFloor;
    {
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
        auto s = MakeSurface();
        s->UpdateGeometry();
        const QPair<double, double> r = s->GetColormapRange();
        g_pProgram->SetColorMap(QVector3D(1.0f, float(r.first), float(r.second)));
        g_pGl->glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE,
                            s->GetColormap().GetTextureData());
        pFloor.reset(new BenchGl::CPreparedTriangles(*g_pBench, BenchGl::FloorData(*s), 7, s->GetTriangleIndices()));
        pFloor->Frame();
        pStripFloor.reset(new BenchGl::CPreparedTriangles(*g_pBench, BenchGl::FloorData(*s), 7, BenchGl::LatticeStrip(N, N),
                                                          GL_TRIANGLE_STRIP));
        pStripFloor->Frame();
        s->GetPickTree();
    }
    auto Floor = [&]() { return Seconds([&]() { pFloor->Frame(); }); };
    auto StripFloor = [&]() { return Seconds([&]() { pStripFloor->Frame(); }); };
#ifdef ORVIK_HAVE_VTK
    vtkSmartPointer<vtkStructuredGrid> pVtkGrid = VtkGrid();
#endif
    for (int r = 0; r < Repetitions; ++r) {
        // The geometry build of a fresh surface; then with the pick tree a
        // first pick needs (filed on a pool thread meanwhile, waited for).
        {
            auto s = MakeSurface();
            qBuild.m_qOurs.push_back(Seconds([&]() { s->UpdateGeometry(); }));
            qBuildLean.m_qOurs.push_back(qBuild.m_qOurs.back());
            s->GetPickTree();
        }
        {
            auto s = MakeSurface();
            qBuildPicks.m_qOurs.push_back(Seconds([&]() {
                s->UpdateGeometry();
                s->GetPickTree();
            }));
            qBuildPicksLocator.m_qOurs.push_back(qBuildPicks.m_qOurs.back());
        }
#ifdef ORVIK_HAVE_VTK
        auto Vtk = [&](bool bLean, bool bLocator = false) {
            return Seconds([&]() {
                vtkNew<vtkStructuredGridGeometryFilter> qGeometry;
                qGeometry->SetInputData(pVtkGrid);
                vtkNew<vtkTriangleFilter> qTriangles;
                qTriangles->SetInputConnection(qGeometry->GetOutputPort());
                vtkNew<vtkPolyDataNormals> qNormals;
                qNormals->SetInputConnection(qTriangles->GetOutputPort());
                if (bLean) {
                    qNormals->SplittingOff();
                    qNormals->ConsistencyOff();
                }
                qNormals->Update();
                if (qNormals->GetOutput()->GetNumberOfPolys() == 0)
                    std::fprintf(stderr, "VTK made no triangles\n");
                if (bLocator) {
                    vtkNew<vtkStaticCellLocator> qLocator;
                    qLocator->SetDataSet(qNormals->GetOutput());
                    qLocator->BuildLocator();
                }
            });
        };
        qBuild.m_qAnchor.push_back(Vtk(false));
        qBuildLean.m_qAnchor.push_back(Vtk(true));
        qBuildPicks.m_qAnchor.push_back(qBuildLean.m_qAnchor.back());
        qBuildPicksLocator.m_qAnchor.push_back(Vtk(true, true));
#endif
        // First frames after a fresh build, through each path.
        for (int nPath = 1; nPath >= 0; --nPath) {
            CPreferences::Instance().SetBool("Basic.UseDisplayLists", nPath == 1, true);
            auto s = MakeSurface();
            s->UpdateGeometry();
            s->GetPickTree();
            const double d = Seconds([&]() {
                Clear();
                s->Draw(false);
                g_pGl->glFinish();
            });
            (nPath ? qFirstLists : qFirstBuffers).m_qOurs.push_back(d);
            (nPath ? qFirstLists : qFirstBuffers).m_qAnchor.push_back(Floor());
            if (nPath == 0) {
                qFirstBuffersStrip.m_qOurs.push_back(d);
                qFirstBuffersStrip.m_qAnchor.push_back(StripFloor());
            }
            if (nPath == 1) {
                // What the first frame left for the view to compile, as the
                // view does when idle, and the frame drawn from it: the
                // whole wait for a frame drawn from lists.
                qListLate.push_back(Seconds([&]() {
                    const QVector<IDrawable*> qLate = CDrawableManager::Instance()->TakeLateBuilds(10);
                    for (IDrawable* p : qLate)
                        p->BuildLateLists();
                    if (!qLate.isEmpty()) {
                        Clear();
                        s->Draw(false);
                    }
                    g_pGl->glFinish();
                }));
                qFirstListsCompiled.m_qOurs.push_back(d + qListLate.back());
                qFirstListsCompiled.m_qAnchor.push_back(StripFloor());
                if (!s->IsShadedFromBuffers())
                    std::fprintf(stderr, "the shaded triangles are not drawn from buffers\n");
                for (int f = 0; f < 3; ++f) {
                    qSteadyLists.m_qOurs.push_back(Seconds([&]() {
                        Clear();
                        s->Draw(false);
                        g_pGl->glFinish();
                    }));
                    qSteadyLists.m_qAnchor.push_back(Floor());
                    qSteadyListsStrip.m_qOurs.push_back(qSteadyLists.m_qOurs.back());
                    qSteadyListsStrip.m_qAnchor.push_back(StripFloor());
                }
            }
        }
    }
    // The face with a disc of holes (hole values that differ between
    // vertices), with lists: its first and steady frames.
    std::vector<double> qHoledFirst, qHoledSteady, qHoledFloor;
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
    SurfaceServices().m_fnBlankingVariable = [](qint64, int) { return HoleVariable; };
    for (int r = 0; r < Repetitions; ++r) {
        auto s = MakeSurface();
        s->UpdateGeometry();
        s->GetPickTree();
        qHoledFirst.push_back(Seconds([&]() {
            Clear();
            s->Draw(false);
            g_pGl->glFinish();
        }));
        qHoledFloor.push_back(StripFloor());
        for (int f = 0; f < 2; ++f) {
            qHoledSteady.push_back(Seconds([&]() {
                Clear();
                s->Draw(false);
                g_pGl->glFinish();
            }));
            qHoledFloor.push_back(StripFloor());
        }
    }
    SurfaceServices().m_fnBlankingVariable = nullptr;
    for (const BenchGl::SComparison* c : {&qBuild, &qBuildLean, &qBuildPicks, &qBuildPicksLocator, &qFirstLists, &qFirstBuffers,
                                          &qSteadyLists, &qFirstListsCompiled, &qFirstBuffersStrip, &qSteadyListsStrip})
        BenchGl::PrintSamples(*c);
    // With lists the first frame is drawn from buffers and the list is
    // compiled in the view's next idle moment: how long that takes, and the
    // first frame and the list together.
    std::vector<double> qUntilList;
    for (size_t i = 0; i < qListLate.size(); ++i)
        qUntilList.push_back(qFirstLists.m_qOurs[i] + qListLate[i]);
    std::printf("lists: compiled after the first frame in min %.4f s median %.4f s; first frame and list together "
                "min %.4f s median %.4f s\n",
                *std::min_element(qListLate.begin(), qListLate.end()), BenchGl::Median(qListLate),
                *std::min_element(qUntilList.begin(), qUntilList.end()), BenchGl::Median(qUntilList));
    std::printf("with a disc of holes, lists: first frame min %.4f s median %.4f s, steady frames min %.4f s median "
                "%.4f s; the strip floor (no holes) min %.4f s median %.4f s\n",
                BenchGl::Minimum(qHoledFirst), BenchGl::Median(qHoledFirst), BenchGl::Minimum(qHoledSteady),
                BenchGl::Median(qHoledSteady), BenchGl::Minimum(qHoledFloor), BenchGl::Median(qHoledFloor));
#ifdef ORVIK_HAVE_VTK
    for (const BenchGl::SComparison* c : {&qBuild, &qBuildLean, &qBuildPicks, &qBuildPicksLocator})
        BenchGl::PrintComparison(*c);
#else
    std::printf("VTK not found: no surface-build-1000-vs-vtk\n");
#endif
    for (const BenchGl::SComparison* c : {&qFirstLists, &qFirstBuffers, &qSteadyLists, &qFirstListsCompiled,
                                          &qFirstBuffersStrip, &qSteadyListsStrip})
        BenchGl::PrintComparison(*c);
}

BENCHMARK(BM_BuildGeometry)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListCompileForm)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);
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
    InstallWorld();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunComparisons();
    SurfaceServices() = SSurfaceServices();
    delete g_pGrid;
    return 0;
}
