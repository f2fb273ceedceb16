#pragma once
// Pixel checks of GL drawing tests: the uniforms a test program needs that
// the view would set, and a square frame read back from the bound frame
// buffer with look-ups around a pixel. Header only.
#include "postprocessing/surfaceshaderprogram.h"

#include <QColor>
#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QOpenGLFunctions_2_1>
#include <QVector>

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

} // namespace GlPixels
