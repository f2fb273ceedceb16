// Streamlines on screen: lines of 2000 points (1000 of them as GL lines,
// a tenth as 12-sided tubes by default; --lines N sets the tube count too),
// the time to build the display lists (first frame after new lines) and the
// frame time, beside the frame time of the same primitives drawn from one
// prepared vertex buffer with the same program (the floor on this machine).
// Run under Xvfb: xvfb-run -a build/bench/bench_streamlinedraw
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/multiline.h"
#include "render/viewer/shadermanager.h"
#include "tests/support/offscreengl.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Points = 2000;
constexpr int FrameSize = 512;
// Set before the benchmarks run and constant afterwards. The --lines option changes only the tube
// count, so the GL line cases keep 1000 lines.
int g_nLines = 1000;
int g_nTubeLines = 100;
CSurfaceShaderProgram* g_pProgram = nullptr;
QOpenGLFunctions_2_1* g_pGl = nullptr;

// Helices spread over the view.
SLineList MakeLines(int nLines)
{
    SLineList q(nLines);
    for (int l = 0; l < nLines; ++l) {
        const double cx = -0.8 + 1.6 * double(l % 32) / 31.0;
        const double cy = -0.8 + 1.6 * double(l / 32) / 31.0;
        q[l].resize(Points);
        for (int i = 0; i < Points; ++i) {
            // At 0.01 radians per point, 2000 points make a little over three turns. z runs from
            // -0.9 to -0.9 + 0.0009 * 1999 = 0.8991, inside the clip range under the identity
            // matrices set in main.
            const double t = 0.01 * i;
            q[l][i] = qMakePair(DVector3D(cx + 0.02 * std::cos(t), cy + 0.02 * std::sin(t), -0.9 + 0.0009 * i),
                                qMakePair(qint64(-1), qint64(0)));
        }
    }
    return q;
}

// All three benchmarks take their geometry from here, so the display lists and the prepared buffer
// show the same helices.
std::unique_ptr<CMultiLineDrawable> Make(bool bTubes)
{
    std::unique_ptr<CMultiLineDrawable> p(new CMultiLineDrawable(1, 1, -1));
    p->SetDisplayType(1);
    p->m_bTubes = bTubes;
    p->SetLineThickness(bTubes ? 2.0 : 1.0);
    p->SetLines(MakeLines(bTubes ? g_nTubeLines : g_nLines));
    return p;
}

void Clear()
{
    // The depth test is on, so depths left from the previous frame would reject the same geometry
    // drawn again and make later frames cheaper.
    g_pGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BM_BuildLists(benchmark::State& state)
{
    auto d = Make(state.range(0) != 0);
    for (auto _ : state) {
        // Inside the timed loop, so that an iteration covers the rebuild as well as the draw.
        d->Invalidate();
        d->UpdateGeometry();
        Clear();
        d->Draw(false);
        // GL may queue commands and return early; waiting here puts their execution on the clock.
        g_pGl->glFinish();
    }
    state.SetLabel(state.range(0) ? "tubes" : "lines");
    state.counters["lines"] = double(d->GetLines().size());
}

void BM_Frame(benchmark::State& state)
{
    auto d = Make(state.range(0) != 0);
    // The first draw after new lines builds the lists, so it is done once before timing starts.
    d->UpdateGeometry();
    d->Draw(false);
    for (auto _ : state) {
        Clear();
        d->Draw(false);
        g_pGl->glFinish();
    }
    state.SetLabel(state.range(0) ? "tubes" : "lines");
}

// The same line strips, or the same tube triangles, from one buffer.
void BM_FramePreparedBuffer(benchmark::State& state)
{
    const bool bTubes = state.range(0) != 0;
    auto d = Make(bTubes);
    std::vector<float> qData;
    std::vector<GLint> qFirst;
    std::vector<GLsizei> qCount;
    std::vector<quint32> qIndices;
    const double dRadius = d->GetTubeRadius();
    STubeFrames f;
    QVector<DVector3D> qRing, qNormals;
    for (const SLine& l : d->GetLines()) {
        QVector<DVector3D> p;
        for (const SLinePoint& x : l)
            p << x.first;
        if (!bTubes) {
            // A vertex is six floats, position then normal, so size / 6 is the index of the next
            // vertex. The second strip starts at 12000 / 6 = 2000.
            qFirst.push_back(GLint(qData.size() / 6));
            qCount.push_back(GLsizei(p.size()));
            for (const DVector3D& x : p)
                qData.insert(qData.end(), {float(x.x), float(x.y), float(x.z), 0, 0, 1});
            continue;
        }
        ComputeTubeFrames(p.constData(), p.size(), f);
        ComputeTubeRings(p.constData(), p.size(), 12, dRadius, f, qRing, qNormals);
        // Taken before this tube's vertices are appended, since the indices count from the start
        // of the shared buffer. The second tube starts at 2000 * 12 = 24000.
        const quint32 nBase = quint32(qData.size() / 6);
        for (int v = 0; v < qRing.size(); ++v)
            qData.insert(qData.end(), {float(qRing[v].x), float(qRing[v].y), float(qRing[v].z), float(qNormals[v].x),
                                       float(qNormals[v].y), float(qNormals[v].z)});
        for (int i = 0; i + 1 < p.size(); ++i)
            for (int j = 0; j < 12; ++j) {
                // Two triangles join each side of ring i to ring i + 1, and the modulo closes the
                // ring. For i = 0, j = 11 the corners are a = 11, b = 23, a2 = 0, b2 = 12, giving
                // 11, 23, 12 and 11, 12, 0. The 12 must match the side count passed to
                // ComputeTubeRings.
                const quint32 a = nBase + quint32(i * 12 + j), b = nBase + quint32((i + 1) * 12 + j);
                const quint32 a2 = nBase + quint32(i * 12 + (j + 1) % 12), b2 = nBase + quint32((i + 1) * 12 + (j + 1) % 12);
                qIndices.insert(qIndices.end(), {a, b, b2, a, b2, a2});
            }
    }
    GLuint nBuffers[2];
    g_pGl->glGenBuffers(2, nBuffers);
    g_pGl->glBindBuffer(GL_ARRAY_BUFFER, nBuffers[0]);
    g_pGl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(qData.size() * sizeof(float)), qData.data(), GL_STATIC_DRAW);
    g_pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, nBuffers[1]);
    g_pGl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(qIndices.size() * 4), qIndices.data(), GL_STATIC_DRAW);
    g_pProgram->SetModelMatrix(QMatrix4x4());
    g_pProgram->SetColorMap(QVector3D(0, 0, 0));
    g_pProgram->SetEnableLight(bTubes ? 2.0f : 0.0f);
    g_pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0);
    // With a buffer bound, the last argument is a byte offset: positions at 0, normals at 12, 24
    // bytes per vertex.
    g_pGl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    g_pGl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    g_pGl->glEnableVertexAttribArray(0);
    g_pGl->glEnableVertexAttribArray(1);
    for (auto _ : state) {
        Clear();
        if (bTubes)
            g_pGl->glDrawElements(GL_TRIANGLES, GLsizei(qIndices.size()), GL_UNSIGNED_INT, nullptr);
        else
            g_pGl->glMultiDrawArrays(GL_LINE_STRIP, qFirst.data(), qCount.data(), GLsizei(qFirst.size()));
        g_pGl->glFinish();
    }
    // The benchmarks share one context, so the arrays and buffer bindings are put back before the
    // next one draws.
    g_pGl->glDisableVertexAttribArray(0);
    g_pGl->glDisableVertexAttribArray(1);
    g_pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    g_pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    g_pGl->glDeleteBuffers(2, nBuffers);
    state.SetLabel(bTubes ? "tubes" : "lines");
}

BENCHMARK(BM_BuildLists)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FramePreparedBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    // A value that is not a number reads as 0 and is raised to 1 tube.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--lines")
            g_nTubeLines = std::max(1, std::atoi(argv[i + 1]));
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
    if (!pFbo)
        return 1;
    g_pGl->glEnable(GL_DEPTH_TEST);
    g_pProgram = new CSurfaceShaderProgram;
    if (!g_pProgram->Build())
        return 1;
    // Stays bound for the benchmarks; BM_FramePreparedBuffer sets uniforms and draws without
    // binding it itself.
    g_pProgram->bind();
    g_pProgram->SetViewMatrix(QMatrix4x4());
    g_pProgram->SetProjectionMatrix(QMatrix4x4());
    g_pProgram->SetNormalMatrix(QMatrix3x3(), true);
    CShaderManager::Instance()->RegisterProgram(2, g_pProgram);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Unregistered before deletion so that the manager keeps no dangling pointer; the context
    // still exists here, as it is destroyed only when main returns.
    CShaderManager::Instance()->UnregisterProgram(2);
    delete g_pProgram;
    return 0;
}
