// A 1000 x 1000 structured face, shaded and coloured by a scalar: geometry
// build time, and frame time through display lists and through buffers,
// beside the frame time of the same triangles drawn from one prepared
// vertex buffer with the same program (the floor on this machine).
// Run under Xvfb: xvfb-run -a build/bench/bench_surfacedrawable
#include "bench/benchgl.h"
#include "core/preferences.h"
#include "grid/gridprecision.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surface.h"
#include "render/drawable/surfaceservices.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>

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
    s.m_fnGetField = [](qint64, qint64, qint64, const IVector3D&, const IVector3D&, double) -> ISurfaceField* {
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
    const QVector<DVector3D>& p = s->GetPositions();
    const QVector<DVector3D>& n = s->GetNormals();
    const QVector<float>& v = s->GetValues();
    std::vector<float> qData;
    qData.reserve(size_t(p.size()) * 7);
    for (int i = 0; i < p.size(); ++i) {
        qData.insert(qData.end(), {float(p[i].x), float(p[i].y), float(p[i].z), float(n[i].x), float(n[i].y),
                                   float(n[i].z), v[i]});
    }
    const QPair<double, double> r = s->GetColormapRange();
    g_pProgram->SetColorMap(QVector3D(1.0f, float(r.first), float(r.second)));
    g_pGl->glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE, s->GetColormap().GetTextureData());
    BenchGl::TimePreparedTriangles(state, *g_pBench, qData, 7, s->GetTriangleIndices());
}

BENCHMARK(BM_BuildGeometry)->Unit(benchmark::kMillisecond)->Iterations(3);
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
    InstallWorld();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SurfaceServices() = SSurfaceServices();
    delete g_pGrid;
    return 0;
}
