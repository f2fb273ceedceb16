#pragma once
// Pixel tests of drawables: the colours of a square frame read back from the
// bound frame buffer, addressed by normalised device coordinates, and the
// main() of a test that needs a GL context.
#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawinghelpers.h"
#include "support/offscreengl.h"
#include "support/testenv.h"

#include <QColor>
#include <QGuiApplication>
#include <QOpenGLFunctions>
#include <QVector>
#include <QtTest>

#include <cstdio>

namespace OffscreenGl {

// Whether two colours differ by at most the tolerance in every channel.
inline bool Near(const QColor& a, const QColor& b, int nTolerance = 2)
{
    return qAbs(a.red() - b.red()) <= nTolerance && qAbs(a.green() - b.green()) <= nTolerance
        && qAbs(a.blue() - b.blue()) <= nTolerance;
}

class CPixels
{
public:
    explicit CPixels(int nSize) : m_nSize(nSize) {}

    // Reads the nSize x nSize frame of the bound frame buffer.
    void Read()
    {
        m_qPixels.resize(m_nSize * m_nSize * 4);
        QOpenGLContext::currentContext()->functions()->glReadPixels(0, 0, m_nSize, m_nSize, GL_RGBA, GL_UNSIGNED_BYTE,
                                                                     m_qPixels.data());
    }
    // Clears the frame to (0.2, 0.4, 0.6), brings the drawable up to date,
    // draws it with its program and reads the frame; false without a program.
    bool Draw(IDrawable& qDrawable, bool bPass = false)
    {
        QOpenGLFunctions* pGl = QOpenGLContext::currentContext()->functions();
        pGl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        pGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (qDrawable.NeedsUpdate())
            qDrawable.UpdateGeometry();
        CSurfaceShaderProgram* pProgram = GetDrawProgram(qDrawable);
        if (!pProgram)
            return false;
        pProgram->bind();
        qDrawable.Draw(bPass);
        Read();
        return true;
    }
    // The pixel column (or row) of a coordinate in [-1, 1].
    int Px(double d) const { return int((d + 1.0) * 0.5 * m_nSize); }
    QColor At(double x, double y) const { return Colour(Px(x), Px(y)); }
    // Whether a pixel within two of the point has the colour (bOther: has
    // another colour).
    bool Around(double x, double y, const QColor& q, int nTolerance = 2, bool bOther = false) const
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = qBound(0, Px(x) + dx, m_nSize - 1);
                const int py = qBound(0, Px(y) + dy, m_nSize - 1);
                if (Near(Colour(px, py), q, nTolerance) != bOther)
                    return true;
            }
        return false;
    }
    // How many pixels of the frame have the colour.
    int Count(const QColor& q) const
    {
        int n = 0;
        for (int py = 0; py < m_nSize; ++py)
            for (int px = 0; px < m_nSize; ++px)
                n += Near(Colour(px, py), q);
        return n;
    }

    bool operator==(const CPixels& o) const { return m_nSize == o.m_nSize && m_qPixels == o.m_qPixels; }

private:
    QColor Colour(int px, int py) const
    {
        const uchar* c = m_qPixels.constData() + 4 * (py * m_nSize + px);
        return QColor(c[0], c[1], c[2]);
    }

    int m_nSize;
    QVector<uchar> m_qPixels;
};

// Binds the program with identity view, projection and normal matrices, the
// given preview and selection colours, cyan highlights, white for NaN and the
// colour map on texture unit 0.
inline void PrepareProgram(CSurfaceShaderProgram* pProgram, const QColor& qPreview, const QColor& qSelect)
{
    pProgram->bind();
    pProgram->SetViewMatrix(QMatrix4x4());
    pProgram->SetProjectionMatrix(QMatrix4x4());
    pProgram->SetNormalMatrix(QMatrix3x3(), true);
    pProgram->setUniformValue("u_previewColor", qPreview);
    pProgram->setUniformValue("u_selectColor", qSelect);
    pProgram->setUniformValue("u_highlightColor", QColor(Qt::cyan));
    pProgram->setUniformValue("u_nanColor", QColor(Qt::white));
    pProgram->setUniformValue("u_colormapTexture", 0);
}

// The two drawing paths as the rows of a data-driven test (column "bLists").
inline void AddPathRows()
{
    QTest::addColumn<bool>("bLists");
    QTest::newRow("display lists") << true;
    QTest::newRow("buffers") << false;
}
// Chooses the path of the current row; whether it is display lists.
inline bool UsePathOfRow()
{
    QFETCH(bool, bLists);
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
    return bLists;
}

// The main() of a GL test: the application on the offscreen platform, the
// context made current (the test exits skipped without one) and handed to
// the test object's public m_pContext, then the test's slots.
template <typename TTest>
int ExecWithContext(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication qApplication(argc, argv);
    CContext qContext;
    const QString sError = qContext.Create();
    if (!sError.isEmpty()) {
        std::fprintf(stderr, "%s: skipped\n", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    TTest qTest;
    qTest.m_pContext = qContext.Context();
    return QTest::qExec(&qTest, argc, argv);
}

} // namespace OffscreenGl
