#pragma once
// What the drawing benchmarks share: the GL set-up of a run and the floor
// every drawable's frame time is compared with, the same triangles drawn
// from one prepared buffer.
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/shadermanager.h"
#include "tests/support/offscreengl.h"

#include <benchmark/benchmark.h>

#include <QOpenGLFunctions_2_1>
#include <QVector>

#include <memory>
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

// Frames of the triangles from one interleaved float buffer: position and
// normal, and the value when nFloats is 7. The colour map is the caller's;
// light on, no threshold, identity model matrix.
inline void TimePreparedTriangles(benchmark::State& state, const CDrawingBench& qBench, const std::vector<float>& qData,
                                  int nFloats, const QVector<quint32>& qTriangles)
{
    QOpenGLFunctions_2_1* pGl = qBench.Gl();
    CSurfaceShaderProgram* pProgram = qBench.Program();
    GLuint nBuffers[2];
    pGl->glGenBuffers(2, nBuffers);
    pGl->glBindBuffer(GL_ARRAY_BUFFER, nBuffers[0]);
    pGl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(qData.size() * sizeof(float)), qData.data(), GL_STATIC_DRAW);
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, nBuffers[1]);
    pGl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(qTriangles.size() * 4), qTriangles.constData(),
                      GL_STATIC_DRAW);
    pProgram->SetModelMatrix(QMatrix4x4());
    pProgram->RestoreNormalMatrix();
    pProgram->SetEnableLight(1.0f);
    pProgram->ClearThresholdMatrix();
    pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrThreshold, 0, 0, 1);
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0);
    const GLsizei nStride = GLsizei(nFloats * sizeof(float));
    const GLuint nAttributes = nFloats >= 7 ? 3 : 2;
    pGl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, nStride, nullptr);
    pGl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, nStride, reinterpret_cast<void*>(12));
    if (nAttributes == 3)
        pGl->glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, nStride, reinterpret_cast<void*>(24));
    for (GLuint a = 0; a < nAttributes; ++a)
        pGl->glEnableVertexAttribArray(a);
    for (auto _ : state) {
        ClearFrame(pGl);
        pGl->glDrawElements(GL_TRIANGLES, GLsizei(qTriangles.size()), GL_UNSIGNED_INT, nullptr);
        pGl->glFinish();
    }
    for (GLuint a = 0; a < nAttributes; ++a)
        pGl->glDisableVertexAttribArray(a);
    pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    pGl->glDeleteBuffers(2, nBuffers);
}

} // namespace BenchGl
