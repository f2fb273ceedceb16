#pragma once
// Pixel checks of GL drawing tests: the uniforms a test program needs that
// the view would set, and a square frame read back from the bound frame
// buffer with look-ups around a pixel. Header only.
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/shadermanager.h"
#include "support/offscreengl.h"

#include <QColor>
#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QOpenGLFunctions_2_1>
#include <QVector>
#include <QtTest>

namespace GlPixels {

// Colours within a tolerance per channel.
inline bool Near(const QColor& a, const QColor& b, int nTolerance = 2)
{
    return qAbs(a.red() - b.red()) <= nTolerance && qAbs(a.green() - b.green()) <= nTolerance
        && qAbs(a.blue() - b.blue()) <= nTolerance;
}

// Identity matrices, the highlight colours and texture unit 0 for the
// colour table.
inline void SetTestUniforms(CSurfaceShaderProgram* p, const QColor& qPreview)
{
    p->bind();
    p->SetViewMatrix(QMatrix4x4());
    p->SetProjectionMatrix(QMatrix4x4());
    p->SetNormalMatrix(QMatrix3x3(), true);
    p->setUniformValue("u_previewColor", qPreview);
    p->setUniformValue("u_selectColor", QColor(Qt::yellow));
    p->setUniformValue("u_highlightColor", QColor(Qt::cyan));
    p->setUniformValue("u_nanColor", QColor(Qt::white));
    p->setUniformValue("u_colormapTexture", 0);
}

// An nSize x nSize frame read back from the bound frame buffer.
class CFrame
{
public:
    explicit CFrame(int nSize) : m_nSize(nSize) {}

    void Read(QOpenGLFunctions_2_1* pGl)
    {
        m_qPixels.resize(m_nSize * m_nSize * 4);
        pGl->glReadPixels(0, 0, m_nSize, m_nSize, GL_RGBA, GL_UNSIGNED_BYTE, m_qPixels.data());
    }
    QColor Pixel(int x, int y) const
    {
        const uchar* c = m_qPixels.constData() + 4 * (y * m_nSize + x);
        return QColor(c[0], c[1], c[2]);
    }
    // Whether any pixel of the square of half width 2 around (x, y) has
    // the colour (or, for AroundOther, another colour).
    bool Around(int x, int y, const QColor& q) const { return AnyAround(x, y, q, true); }
    bool AroundOther(int x, int y, const QColor& q) const { return AnyAround(x, y, q, false); }
    int Count(const QColor& q) const
    {
        int n = 0;
        for (int y = 0; y < m_nSize; ++y)
            for (int x = 0; x < m_nSize; ++x)
                n += Near(Pixel(x, y), q);
        return n;
    }

    QVector<uchar> m_qPixels;

private:
    bool AnyAround(int x, int y, const QColor& q, bool bSame) const
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (Near(Pixel(qBound(0, x + dx, m_nSize - 1), qBound(0, y + dy, m_nSize - 1)), q) == bSame)
                    return true;
        return false;
    }

    int m_nSize;
};

// What a drawing test's class holds and does with its frames: the GL
// functions, the frame buffer's last frame, and one frame as the view runs
// it (update when out of date, bind the program of the drawable's pass,
// draw, read back).
class CFrameTest
{
public:
    explicit CFrameTest(int nSize) : m_qFrame(nSize), m_nSize(nSize) {}

    // A frame buffer of the frame's size with a depth buffer as the view
    // has (0 samples: exact colours), the surface and vector programs
    // registered for passes 2 and 1, the colour table texture, depth test on.
    void SetUpDrawing(const QColor& qPreview)
    {
        m_pGl = LegacyGl();
        QVERIFY(m_pGl);
        m_pFbo = OffscreenGl::BindFramebuffer(m_nSize, QOpenGLFramebufferObject::CombinedDepthStencil);
        QVERIFY(m_pFbo);
        m_pProgram = new CSurfaceShaderProgram;
        QVERIFY(m_pProgram->Build());
        m_pVectorProgram = new CVectorShaderProgram;
        QVERIFY(m_pVectorProgram->Build());
        SetTestUniforms(m_pVectorProgram, qPreview);
        SetTestUniforms(m_pProgram, qPreview);
        QVERIFY(CreateColormapTexture() != 0);
        CShaderManager::Instance()->RegisterProgram(2, m_pProgram);
        CShaderManager::Instance()->RegisterProgram(1, m_pVectorProgram);
        m_pGl->glEnable(GL_DEPTH_TEST);
    }
    void TearDownDrawing()
    {
        CShaderManager::Instance()->UnregisterProgram(1);
        CShaderManager::Instance()->UnregisterProgram(2);
        delete m_pVectorProgram;
        delete m_pProgram;
        delete m_pFbo;
    }

    template <class TDrawable>
    void Frame(TDrawable& d, bool bPass = false)
    {
        m_pGl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        m_pGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (d.NeedsUpdate())
            d.UpdateGeometry();
        CSurfaceShaderProgram* p = GetDrawProgram(d);
        QVERIFY(p);
        p->bind();
        d.Draw(bPass);
        m_qFrame.Read(m_pGl);
    }
    QColor Pixel(int x, int y) const { return m_qFrame.Pixel(x, y); }
    bool Around(int x, int y, const QColor& q) const { return m_qFrame.Around(x, y, q); }
    bool AroundOther(int x, int y, const QColor& q) const { return m_qFrame.AroundOther(x, y, q); }
    int Count(const QColor& q) const { return m_qFrame.Count(q); }

    QOpenGLFunctions_2_1* m_pGl = nullptr;
    CFrame m_qFrame;
    QOpenGLFramebufferObject* m_pFbo = nullptr;
    CSurfaceShaderProgram* m_pProgram = nullptr;
    CSurfaceShaderProgram* m_pVectorProgram = nullptr;

private:
    int m_nSize;
};

} // namespace GlPixels
