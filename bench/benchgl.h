#pragma once
// What the drawing benchmarks share: the GL set-up of a run and the floor
// every drawable's frame time is compared with, the same triangles drawn
// from one prepared buffer.
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surface.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/shadermanager.h"
#include "tests/support/offscreengl.h"

#include <benchmark/benchmark.h>

#include <QOpenGLFunctions_2_1>
#include <QVector>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace BenchGl {

inline void ClearFrame(QOpenGLFunctions_2_1* pGl)
{
    pGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The context, a frame buffer object with depth and stencil bound, the depth
// test on and the surface program built with identity matrices and the
// colour map texture, registered for the drawables' pass.
class CDrawingBench
{
public:
    // Empty on success, else why the run cannot draw. Call with the
    // application made.
    QString Start(int nFrameSize)
    {
        QString sError = m_qContext.Create();
        if (!sError.isEmpty())
            return sError + " (run under xvfb-run)";
        m_pGl = LegacyGl();
        m_pFbo.reset(OffscreenGl::BindFramebuffer(nFrameSize, QOpenGLFramebufferObject::CombinedDepthStencil));
        if (!m_pGl || !m_pFbo)
            return "No framebuffer object can be bound";
        m_pGl->glEnable(GL_DEPTH_TEST);
        m_pProgram.reset(new CSurfaceShaderProgram);
        if (!m_pProgram->Build())
            return "The surface program cannot be built";
        m_pProgram->bind();
        m_pProgram->SetViewMatrix(QMatrix4x4());
        m_pProgram->SetProjectionMatrix(QMatrix4x4());
        m_pProgram->SetNormalMatrix(QMatrix3x3(), true);
        CreateColormapTexture();
        CShaderManager::Instance()->RegisterProgram(2, m_pProgram.get());
        m_bRegistered = true;
        return QString();
    }
    ~CDrawingBench()
    {
        if (m_bRegistered)
            CShaderManager::Instance()->UnregisterProgram(2);
    }
    QOpenGLFunctions_2_1* Gl() const { return m_pGl; }
    CSurfaceShaderProgram* Program() const { return m_pProgram.get(); }

private:
    OffscreenGl::CContext m_qContext;
    QOpenGLFunctions_2_1* m_pGl = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> m_pFbo;
    std::unique_ptr<CSurfaceShaderProgram> m_pProgram;
    bool m_bRegistered = false;
};

// The floor: triangles from one interleaved float buffer, position and
// normal, and the value when nFloats is 7, uploaded once, drawn as a list of
// triangles or (GL_TRIANGLE_STRIP) as one strip, the primitive a shaded
// lattice draws. The colour map is the caller's; light on, no threshold,
// identity model matrix.
class CPreparedTriangles
{
public:
    CPreparedTriangles(const CDrawingBench& qBench, const std::vector<float>& qData, int nFloats,
                       const QVector<quint32>& qTriangles, GLenum eMode = GL_TRIANGLES)
        : CPreparedTriangles(qBench.Gl(), qBench.Program(), qData, nFloats, qTriangles, eMode)
    {
    }
    // In a context of the caller's (a view's), with its program.
    CPreparedTriangles(QOpenGLFunctions_2_1* pGl, CSurfaceShaderProgram* pProgram, const std::vector<float>& qData,
                       int nFloats, const QVector<quint32>& qTriangles, GLenum eMode = GL_TRIANGLES)
        : m_pGl(pGl), m_pProgram(pProgram), m_nIndices(GLsizei(qTriangles.size())),
          m_nAttributes(nFloats >= 7 ? 3 : 2), m_nStride(GLsizei(nFloats * sizeof(float))), m_eMode(eMode)
    {
        m_pGl->glGenBuffers(2, m_nBuffers);
        m_pGl->glBindBuffer(GL_ARRAY_BUFFER, m_nBuffers[0]);
        m_pGl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(qData.size() * sizeof(float)), qData.data(), GL_STATIC_DRAW);
        m_pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nBuffers[1]);
        m_pGl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(qTriangles.size() * 4), qTriangles.constData(),
                            GL_STATIC_DRAW);
        m_pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    ~CPreparedTriangles() { m_pGl->glDeleteBuffers(2, m_nBuffers); }

    // One frame: clear, draw, finish.
    void Frame()
    {
        ClearFrame(m_pGl);
        Draw();
        m_pGl->glFinish();
    }
    // The draw alone.
    void Draw()
    {
        m_pProgram->bind();
        m_pProgram->SetModelMatrix(QMatrix4x4());
        m_pProgram->RestoreNormalMatrix();
        m_pProgram->SetEnableLight(1.0f);
        m_pProgram->ClearThresholdMatrix();
        m_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrThreshold, 0, 0, 1);
        m_pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0);
        m_pGl->glBindBuffer(GL_ARRAY_BUFFER, m_nBuffers[0]);
        m_pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nBuffers[1]);
        m_pGl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, m_nStride, nullptr);
        m_pGl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, m_nStride, reinterpret_cast<void*>(12));
        if (m_nAttributes == 3)
            m_pGl->glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, m_nStride, reinterpret_cast<void*>(24));
        for (GLuint a = 0; a < m_nAttributes; ++a)
            m_pGl->glEnableVertexAttribArray(a);
        m_pGl->glDrawElements(m_eMode, m_nIndices, GL_UNSIGNED_INT, nullptr);
        for (GLuint a = 0; a < m_nAttributes; ++a)
            m_pGl->glDisableVertexAttribArray(a);
        m_pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

private:
    QOpenGLFunctions_2_1* m_pGl;
    CSurfaceShaderProgram* m_pProgram;
    GLsizei m_nIndices;
    GLuint m_nAttributes;
    GLsizei m_nStride;
    GLenum m_eMode;
    GLuint m_nBuffers[2] = {0, 0};
};

// A surface's built vertices as the floor draws them: position, normal and
// value, seven floats each (read between its geometry build and its draw).
inline std::vector<float> FloorData(const CSurface& s)
{
    const QVector<DVector3D>& p = s.GetPositions();
    const QVector<DVector3D>& n = s.GetNormals();
    const QVector<float>& v = s.GetValues();
    std::vector<float> qData;
    qData.reserve(size_t(p.size()) * 7);
    for (int i = 0; i < p.size(); ++i)
        qData.insert(qData.end(), {float(p[i].x), float(p[i].y), float(p[i].z), float(n[i].x), float(n[i].y),
                                   float(n[i].z), v[i]});
    return qData;
}

// The strip an nr x nc lattice's shaded triangles are drawn as.
inline QVector<quint32> LatticeStrip(qint64 nr, qint64 nc)
{
    std::vector<quint32> q;
    BuildLatticeStrip(nr, nc, q);
    return QVector<quint32>(q.begin(), q.end());
}

// Frames of the prepared triangles under Google Benchmark.
inline void TimePreparedTriangles(benchmark::State& state, const CDrawingBench& qBench, const std::vector<float>& qData,
                                  int nFloats, const QVector<quint32>& qTriangles)
{
    CPreparedTriangles qFloor(qBench, qData, nFloats, qTriangles);
    for (auto _ : state)
        qFloor.Frame();
}

// Seconds the call takes by the wall clock.
inline double Seconds(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double Minimum(std::vector<double> q)
{
    return q.empty() ? 0.0 : *std::min_element(q.begin(), q.end());
}

inline double Median(std::vector<double> q)
{
    if (q.empty())
        return 0.0;
    std::sort(q.begin(), q.end());
    const size_t n = q.size();
    return n % 2 ? q[n / 2] : 0.5 * (q[n / 2 - 1] + q[n / 2]);
}

// Ours against the anchor, measured alternately: the last lines of a run.
struct SComparison
{
    std::string m_sCase;
    std::vector<double> m_qOurs;
    std::vector<double> m_qAnchor;
};

inline void PrintComparison(const SComparison& c)
{
    const double dOurs = Minimum(c.m_qOurs), dAnchor = Minimum(c.m_qAnchor);
    const double dOursMedian = Median(c.m_qOurs), dAnchorMedian = Median(c.m_qAnchor);
    std::printf("compare %s min-ratio %.3f median-ratio %.3f ours %.6g anchor %.6g\n", c.m_sCase.c_str(),
                dAnchor > 0 ? dOurs / dAnchor : 0.0, dAnchorMedian > 0 ? dOursMedian / dAnchorMedian : 0.0, dOurs,
                dAnchor);
    std::fflush(stdout);
}

// The comparisons with VTK; in a benchmark built without VTK, a line that
// names the first of them as missing.
inline void PrintVtkComparisons(std::initializer_list<const SComparison*> qComparisons)
{
#ifdef ORVIK_HAVE_VTK
    for (const SComparison* c : qComparisons)
        PrintComparison(*c);
#else
    if (qComparisons.size() > 0)
        std::printf("VTK not found: no %s\n", (*qComparisons.begin())->m_sCase.c_str());
#endif
}

// The samples of one comparison, for a look at the spread.
inline void PrintSamples(const SComparison& c)
{
    std::printf("%s ours:", c.m_sCase.c_str());
    for (double d : c.m_qOurs)
        std::printf(" %.4g", d);
    std::printf("  anchor:");
    for (double d : c.m_qAnchor)
        std::printf(" %.4g", d);
    std::printf("\n");
}

// Bytes the allocator has handed out and not taken back (what the program
// keeps, without the freed memory the process still holds).
inline qint64 HeapBytesInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks) + qint64(m.hblkhd);
}

// Resident bytes of the process now.
inline qint64 ResidentBytes()
{
    long nPages = 0, nResident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &nPages, &nResident) != 2)
            nResident = 0;
        std::fclose(f);
    }
    return qint64(nResident) * 4096;
}

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); -1 when it
// cannot be read.
inline qint64 StatusBytes(const char* szField)
{
    qint64 n = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char szLine[256];
        const size_t nLength = std::strlen(szField);
        while (std::fgets(szLine, sizeof szLine, f))
            if (std::strncmp(szLine, szField, nLength) == 0 && szLine[nLength] == ':') {
                n = 1024 * std::atoll(szLine + nLength + 1);
                break;
            }
        std::fclose(f);
    }
    return n;
}

// Starts a new high-water mark at the resident size of now.
inline void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The resident bytes of now (VmRSS), read just before a new high-water mark
// starts: what a step's peak and settled bytes are counted from.
inline qint64 StartPeak()
{
    const qint64 n = StatusBytes("VmRSS");
    ResetPeak();
    return n;
}

// The repetitions of a run: ORVIK_BENCH_REPETITIONS (at least 1), else
// nDefault.
inline int Repetitions(int nDefault = 5)
{
    return qEnvironmentVariableIsSet("ORVIK_BENCH_REPETITIONS")
        ? std::max(1, qEnvironmentVariableIntValue("ORVIK_BENCH_REPETITIONS"))
        : nDefault;
}

} // namespace BenchGl
