#pragma once
// Frames of drawables drawn under a real GL context into a square frame
// buffer object with a depth buffer and no multisampling, read back for
// pixel checks. The surface and vector programs are built and registered as
// the passes' programs, with identity view and projection (clip space is
// world space) and fixed highlight colours. Make the GL context current
// before Create. CPixelFrame is 64 pixels square; TPixelFrame<N> is N.
#include "core/preferences.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/shadermanager.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "support/offscreengl.h"
#include "support/testenv.h"

#include <QColor>
#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>
#include <QVector>
#include <QtTest>

#include <cstdio>

template <int N>
class TPixelFrame
{
public:
    static constexpr int Size = N;
    static QColor ClearColor() { return QColor(51, 102, 153); }
    static QColor PreviewColor() { return QColor(255, 0, 255); }

    // Empty when ready, else what is missing.
    QString Create()
    {
        m_pGl = LegacyGl();
        if (!m_pGl)
            return QStringLiteral("No OpenGL 2.1 functions");
        m_pFbo = OffscreenGl::BindFramebuffer(Size, QOpenGLFramebufferObject::CombinedDepthStencil);
        if (!m_pFbo)
            return QStringLiteral("No frame buffer object");
        m_pSurfaceProgram = new CSurfaceShaderProgram;
        m_pVectorProgram = new CVectorShaderProgram;
        if (!m_pSurfaceProgram->Build() || !m_pVectorProgram->Build())
            return QStringLiteral("The shader programs do not build");
        SetColours(m_pVectorProgram, m_qPreview);
        SetColours(m_pSurfaceProgram, m_qPreview);
        if (CreateColormapTexture() == 0)
            return QStringLiteral("No colormap texture");
        CShaderManager::Instance()->RegisterProgram(2, m_pSurfaceProgram);
        CShaderManager::Instance()->RegisterProgram(1, m_pVectorProgram);
        m_pGl->glEnable(GL_DEPTH_TEST);
        return QString();
    }

    ~TPixelFrame()
    {
        if (m_pSurfaceProgram) {
            CShaderManager::Instance()->UnregisterProgram(1);
            CShaderManager::Instance()->UnregisterProgram(2);
        }
        delete m_pVectorProgram;
        delete m_pSurfaceProgram;
        delete m_pFbo;
    }

    QOpenGLFunctions_2_1* Gl() const { return m_pGl; }
    QOpenGLFramebufferObject* Fbo() const { return m_pFbo; }
    // The program registered for the surface pass.
    CSurfaceShaderProgram* SurfaceProgram() const { return m_pSurfaceProgram; }

    void Clear()
    {
        m_pGl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        m_pGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // One frame as the viewer runs it for one drawable: update when a
    // computation is owed or it is out of date, bind the program of its
    // pass, draw, read the pixels back. False without a program.
    bool Frame(IDrawable& d, bool bPass = false, bool bClear = true)
    {
        if (bClear)
            Clear();
        if (d.IsComputationPending() || d.NeedsUpdate())
            d.UpdateGeometry();
        CSurfaceShaderProgram* p = GetDrawProgram(d);
        if (!p)
            return false;
        p->bind();
        d.Draw(bPass);
        Read();
        return true;
    }

    void Read()
    {
        m_qPixels.resize(Size * Size * 4);
        m_pGl->glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, m_qPixels.data());
    }

    // Pixel of a clip-space coordinate.
    static int Px(double d) { return int((d + 1.0) * 0.5 * Size); }
    // Colours within a tolerance per channel.
    static bool Near(const QColor& a, const QColor& b, int nTolerance = 2)
    {
        return qAbs(a.red() - b.red()) <= nTolerance && qAbs(a.green() - b.green()) <= nTolerance
            && qAbs(a.blue() - b.blue()) <= nTolerance;
    }

    const QVector<uchar>& Pixels() const { return m_qPixels; }
    QColor Pixel(int x, int y) const
    {
        const uchar* c = m_qPixels.constData() + 4 * (y * Size + x);
        return QColor(c[0], c[1], c[2]);
    }
    // Pixel of a clip-space point.
    QColor At(double x, double y) const { return Pixel(Px(x), Px(y)); }
    // Whether any pixel of the square of half width 2 around (x, y) has the colour.
    bool Around(int x, int y, const QColor& q) const
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (Near(Pixel(qBound(0, x + dx, Size - 1), qBound(0, y + dy, Size - 1)), q))
                    return true;
        return false;
    }
    // Whether any pixel of that square has another colour.
    bool AroundOther(int x, int y, const QColor& q) const
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (!Near(Pixel(qBound(0, x + dx, Size - 1), qBound(0, y + dy, Size - 1)), q))
                    return true;
        return false;
    }
    int Count(const QColor& q) const
    {
        int n = 0;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                n += Near(Pixel(x, y), q);
        return n;
    }

    // The preview colour the programs are given; set it before Create.
    QColor m_qPreview = PreviewColor();

private:
    static void SetColours(CSurfaceShaderProgram* p, const QColor& qPreview)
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

    QOpenGLFunctions_2_1* m_pGl = nullptr;
    QOpenGLFramebufferObject* m_pFbo = nullptr;
    CSurfaceShaderProgram* m_pSurfaceProgram = nullptr;
    CSurfaceShaderProgram* m_pVectorProgram = nullptr;
    QVector<uchar> m_qPixels;
};

using CPixelFrame = TPixelFrame<64>;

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

// Makes the stand-in owner the one selected selectable, alone among its
// descendants, so that the drawables it owns are drawn selected.
inline void SelectOwner(ISelectable* pOwner)
{
    SDrawableServices& s = DrawableServices();
    s.m_fnGetDescendants = [pOwner](ISelectable* p, qint64, bool) {
        return p == pOwner ? QList<ISelectable*>{pOwner} : QList<ISelectable*>();
    };
    s.m_fnIsSelected = [pOwner](ISelectable* p) { return p == pOwner; };
    // (No selectable is selected as the program counts them.)
    s.m_fnMayHighlight = nullptr;
}

// The main of a pixel test: an offscreen GL context and the test object's
// frame (its member m_qFrame), or an exit reported as skipped without them.
// Tests of widgets give QApplication as the application.
template <typename TTest, typename TApplication = QGuiApplication>
int RunPixelTest(int argc, char** argv)
{
    OffscreenGl::UseOffscreenPlatform();
    TApplication qApplication(argc, argv);
    OffscreenGl::CContext qContext;
    QString sError = qContext.Create();
    TTest qTest;
    if (sError.isEmpty())
        sError = qTest.m_qFrame.Create();
    if (!sError.isEmpty()) {
        std::fprintf(stderr, "%s: skipped\n", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    return QTest::qExec(&qTest, argc, argv);
}
