// A 1000 x 1000 structured face, shaded and coloured by a scalar: geometry
// build time, and frame time through display lists and through buffers,
// beside the frame time of the same triangles drawn from one prepared
// vertex buffer with the same program (the floor on this machine).
// Run under Xvfb: xvfb-run -a build/bench/bench_surfacedrawable
#include "core/preferences.h"
#include "grid/gridprecision.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surface.h"
#include "render/drawable/surfaceservices.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/shadermanager.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "tests/support/offscreengl.h"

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
    g_pGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
    GLuint nBuffers[2];
    g_pGl->glGenBuffers(2, nBuffers);
    g_pGl->glBindBuffer(GL_ARRAY_BUFFER, nBuffers[0]);
    g_pGl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(qData.size() * sizeof(float)), qData.data(), GL_STATIC_DRAW);
    g_pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, nBuffers[1]);
    const QVector<quint32>& t = s->GetTriangleIndices();
    g_pGl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(t.size() * 4), t.constData(), GL_STATIC_DRAW);
    const QPair<double, double> r = s->GetColormapRange();
    g_pProgram->SetModelMatrix(QMatrix4x4());
    g_pProgram->RestoreNormalMatrix();
    g_pProgram->SetColorMap(QVector3D(1.0f, float(r.first), float(r.second)));
    g_pGl->glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE, s->GetColormap().GetTextureData());
    g_pProgram->SetEnableLight(1.0f);
    g_pProgram->ClearThresholdMatrix();
    g_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrThreshold, 0, 0, 1);
    g_pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0);
    g_pGl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
    g_pGl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));
    g_pGl->glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(24));
    for (GLuint a : {0u, 1u, 2u})
        g_pGl->glEnableVertexAttribArray(a);
    for (auto _ : state) {
        Clear();
        g_pGl->glDrawElements(GL_TRIANGLES, GLsizei(t.size()), GL_UNSIGNED_INT, nullptr);
        g_pGl->glFinish();
    }
    for (GLuint a : {0u, 1u, 2u})
        g_pGl->glDisableVertexAttribArray(a);
    g_pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    g_pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    g_pGl->glDeleteBuffers(2, nBuffers);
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
    OffscreenGl::CContext qContext;
    const QString sError = qContext.Create();
    if (!sError.isEmpty()) {
        std::fprintf(stderr, "%s (run under xvfb-run)\n", qPrintable(sError));
        return 1;
    }
    g_pGl = LegacyGl();
    const std::unique_ptr<QOpenGLFramebufferObject> pFbo(
        OffscreenGl::BindFramebuffer(FrameSize, QOpenGLFramebufferObject::CombinedDepthStencil));
    if (!pFbo) {
        std::fprintf(stderr, "No framebuffer object can be bound\n");
        return 1;
    }
    g_pGl->glEnable(GL_DEPTH_TEST);
    g_pProgram = new CSurfaceShaderProgram;
    if (!g_pProgram->Build())
        return 1;
    g_pProgram->bind();
    g_pProgram->SetViewMatrix(QMatrix4x4());
    g_pProgram->SetProjectionMatrix(QMatrix4x4());
    g_pProgram->SetNormalMatrix(QMatrix3x3(), true);
    CreateColormapTexture();
    CShaderManager::Instance()->RegisterProgram(2, g_pProgram);
    InstallWorld();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CShaderManager::Instance()->UnregisterProgram(2);
    SurfaceServices() = SSurfaceServices();
    delete g_pProgram;
    delete g_pGrid;
    return 0;
}
