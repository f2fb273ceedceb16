// The 3-D view under a real GL context: shader start-up and its failure,
// the frame's pixels (background, shaded triangle per instance transform,
// the selection outline), the raw model and the colour uniforms. Pixels are
// read back from the widget's frame buffer with 0 samples. Exits 77 when no
// GL context can be created.
#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/rawmodel.h"
#include "render/viewer/shadermanager.h"
#include "render/viewer/silhouetteshaderprogram.h"
#include "render/viewer/viewerservices.h"
#include "support/scriptedprompt.h"
#include "support/testdrawable.h"
#include "support/offscreengl.h"
#include "support/testenv.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

namespace {

constexpr qint64 ViewId = 10;
constexpr qint64 SimulationId = 1;
constexpr int Size = 64;

// A triangle in x 0.5..1.5, y -0.5..0.5 with a tilted normal, in a constant
// colour lit by mode 1: every lit pixel is 0.85 * 0.8 + 0.15 = 0.83 of it.
class CTriangleDrawable : public CTestDrawable
{
public:
    explicit CTriangleDrawable(qint64 nSimulationId = SimulationId) : CTestDrawable(nSimulationId, ViewId, 1)
    {
        SetBox(DVector3D(0.5, -0.5, 0), DVector3D(1.5, 0.5, 0));
    }
    void Draw(bool bFlag) override
    {
        ++(bFlag ? m_nFlagDraws : m_nDraws);
        if (m_pOrder)
            m_pOrder->append(this);
        QOpenGLContext::currentContext()->functions()->glGetFloatv(GL_LINE_WIDTH, &m_fLineWidth);
        CSurfaceShaderProgram* p = GetDrawProgram(*this);
        if (!p)
            return;
        p->SetModelMatrix(QMatrix4x4());
        p->SetConstColor(QColor(100, 200, 50));
        p->SetAlphaValue(1.0f);
        p->SetEnableLight(1.0f);
        p->SetColorMap(QVector3D(0, 0, 0));
        p->ClearThresholdMatrix();
        p->SetSelected(false);
        p->SetHighlighted(false);
        p->SetPreview(false);
        QOpenGLFunctions_2_1* gl = LegacyGl();
        gl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
        gl->glVertexAttrib3f(CSurfaceShaderProgram::AttrThreshold, 0, 0, 0);
        gl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0.6f, 0.0f, 0.8f);
        gl->glBegin(GL_TRIANGLES);
        gl->glVertex3f(0.5f, -0.5f, 0.0f);
        gl->glVertex3f(1.5f, -0.5f, 0.0f);
        gl->glVertex3f(1.0f, 0.5f, 0.0f);
        gl->glEnd();
    }
    bool NeedsUpdate() override { return true; }
    bool IsSelectionHighlighted(bool) const override { return m_bSelected; }
    bool IsPreviewHighlighted(bool) const override { return m_bPreview; }

    bool m_bSelected = false;
    bool m_bPreview = false;
    int m_nDraws = 0;
    int m_nFlagDraws = 0;
    float m_fLineWidth = 0.0f;
    QVector<CTriangleDrawable*>* m_pOrder = nullptr;
};

// Tells whether a paint event of the widget it watches is being handled.
class CPaintMarker : public QObject
{
public:
    bool m_bInPaint = false;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Paint || m_bInPaint)
            return false;
        m_bInPaint = true;
        pWatched->event(pEvent);
        m_bInPaint = false;
        return true;
    }
};

// A drawable whose build takes a millisecond: it notes whether a frame (a
// paint event of the view) or a build round between frames made it, and may
// change the view's list when a round builds it.
class CSlowBuildDrawable : public CTestDrawable
{
public:
    CSlowBuildDrawable(const CPaintMarker* pMarker, QVector<bool>* pInFrame)
        : CTestDrawable(SimulationId, ViewId, 1), m_pMarker(pMarker), m_pInFrame(pInFrame)
    {
    }
    bool NeedsUpdate() override { return m_nUpdates == 0; }
    void UpdateGeometry() override
    {
        ++m_nUpdates;
        const bool bInFrame = m_pMarker->m_bInPaint;
        m_pInFrame->append(bInFrame);
        QThread::usleep(1000);
        if (!bInFrame && m_fnChange) {
            auto fn = std::move(m_fnChange);
            m_fnChange = nullptr;
            fn();
        }
    }

    const CPaintMarker* m_pMarker;
    QVector<bool>* m_pInFrame;
    std::function<void()> m_fnChange;
};

// A drawable that answers by its stamp, stale until built; its build takes
// a millisecond, notes whether a frame (a paint event of the view) made it,
// and may make another one stale again (its state touched, as an
// invalidation does).
class CStampedBuildDrawable : public CTestDrawable
{
public:
    explicit CStampedBuildDrawable(const CPaintMarker* pMarker)
        : CTestDrawable(SimulationId, ViewId, 1), m_pMarker(pMarker)
    {
    }
    bool GroupsByStamp() const override { return true; }
    bool NeedsUpdate() override { return m_bStale; }
    void UpdateGeometry() override
    {
        ++m_nUpdates;
        m_bStale = false;
        m_bBuiltInFrame = m_pMarker->m_bInPaint;
        QThread::usleep(1000);
        if (CStampedBuildDrawable* p = std::exchange(m_pMakesStale, nullptr))
            p->MakeStale();
    }
    void MakeStale()
    {
        TouchState();
        m_bStale = true;
    }

    const CPaintMarker* m_pMarker;
    bool m_bStale = false;
    bool m_bBuiltInFrame = false;
    CStampedBuildDrawable* m_pMakesStale = nullptr;
};

bool Close(QRgb c, const QColor& q, int nTolerance = 2)
{
    return qAbs(qRed(c) - q.red()) <= nTolerance && qAbs(qGreen(c) - q.green()) <= nTolerance
        && qAbs(qBlue(c) - q.blue()) <= nTolerance;
}

QString Text(QRgb c)
{
    return QString("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

const QColor Lit(83, 166, 42);
const QColor Select(255, 0, 255);
const QColor Highlight(0, 255, 255);

} // namespace

class TestViewerFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<COpenGLDrawer> m_pDrawer;
    QList<int> m_qExitCodes;

    QImage Frame() { return m_pDrawer->grabFramebuffer(); }

    // The first component of a uniform; GL writes every component, up to a
    // vec4.
    float UniformOf(CSurfaceShaderProgram* p, const char* sName)
    {
        GLfloat f[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        QOpenGLContext::currentContext()->functions()->glGetUniformfv(p->programId(), p->uniformLocation(sName), f);
        return f[0];
    }

private slots:
    void initTestCase()
    {
        ViewerServices().m_fnExit = [this](int nCode) { m_qExitCodes << nCode; };
        ViewerServices().m_fnSimulationIdsInViewer = [](qint64 nView) {
            return nView == ViewId ? QVector<qint64>{SimulationId} : QVector<qint64>();
        };
        CPreferences& q = CPreferences::Instance();
        q.SetColor("Color.BG.0", QColor(200, 0, 0), QColor());
        q.SetColor("Color.BG.1", QColor(0, 200, 0), QColor());
        q.SetColor("Color.BG.2", QColor(0, 0, 200), QColor());
        q.SetColor("Color.SelectColor", Select, QColor());
        q.SetColor("Color.HighlightColor", Highlight, QColor());
        q.Load();
        // Only the scene: no axes triad, rotation marker or scale bar over
        // the pixels read.
        q.m_bShowAxes = false;
        q.m_bShowScaling = false;
        q.m_nRotationAxisVisibility = 0;
    }

    void cleanup()
    {
        ViewerServices().m_fnInstanceTransforms = nullptr;
        CPreferences::Instance().m_bHighlightSelectOutline = false;
        SetRenderScale(1.0);
    }

    // The first view links the programs; a program that does not build ends
    // the process with a message and a failure code, and leaves the later
    // programs unlinked.
    void StartUpWithABrokenShader()
    {
        QTemporaryDir qDir;
        const QString sBroken = qDir.filePath("broken.glsl");
        QFile f(sBroken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#version 120\nvoid main() { gl_FragColor = undefined_thing; }\n");
        f.close();
        // The application owns the programs that stay, as it does outside tests.
        auto* pSurface = new CSurfaceShaderProgram(qApp);
        auto* pBroken = new CShaderProgram(7, ":/shaders/surfaceVertexShader.glsl", QString(), sBroken, nullptr);
        auto* pVector = new CVectorShaderProgram(qApp);
        auto* pSilhouette = new CSilhouetteShaderProgram(qApp);
        QCOMPARE(CShaderManager::Instance()->GetProgramCount(), 4);

        CScriptedPrompt qPrompt;
        {
            COpenGLDrawer qDrawer;
            qDrawer.resize(Size, Size);
            qDrawer.show();
            qDrawer.grabFramebuffer();
        }
        QCOMPARE(m_qExitCodes, QList<int>{1});
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Error!:Failed to link shaders"});
        QVERIFY(pSurface->isLinked());
        QVERIFY(!pBroken->isLinked());
        QVERIFY(!pVector->isLinked());
        QVERIFY(!pSilhouette->isLinked());

        delete pBroken; // goes out of the registry
        m_qExitCodes.clear();
        m_pDrawer.reset(new COpenGLDrawer);
        m_pDrawer->SetViewId(ViewId);
        m_pDrawer->resize(Size, Size);
        m_pDrawer->show();
        Frame();
        QVERIFY(m_qExitCodes.isEmpty());
        QVERIFY(pVector->isLinked() && pSilhouette->isLinked());
        QCOMPARE(static_cast<CShaderProgram*>(CShaderManager::Instance()->GetProgram(1)), pVector);
        QCOMPARE(static_cast<CShaderProgram*>(CShaderManager::Instance()->GetProgram(3)), pSilhouette);
        QVERIFY(!static_cast<CSurfaceShaderProgram*>(CShaderManager::Instance()->GetProgram(3)));
        QVERIFY(!CShaderManager::Instance()->GetProgram(8));
    }

    void RegistryKeepsTheFirstProgramOfAKind()
    {
        m_pDrawer->makeCurrent();
        CShaderProgram* pFirst = CShaderManager::Instance()->GetProgram(2);
        CSurfaceShaderProgram qSecond(nullptr);
        QCOMPARE(static_cast<CShaderProgram*>(CShaderManager::Instance()->GetProgram(2)), pFirst);
        QVERIFY(CShaderManager::Instance()->LinkAll()); // all linked: nothing to do
        QVERIFY(!qSecond.isLinked());
        QCOMPARE(CShaderManager::Instance()->GetProgramCount(), 3);
    }

    void ColourPreferences()
    {
        m_pDrawer->makeCurrent();
        CPreferences::Instance().m_bUseOutlineColor = true;
        CShaderManager::Instance()->ApplyColorPreferences();
        CSurfaceShaderProgram* pSurface = CShaderManager::Instance()->GetProgram(2);
        CSurfaceShaderProgram* pVector = CShaderManager::Instance()->GetProgram(1);
        QVERIFY(pSurface->bind());
        QCOMPARE(UniformOf(pSurface, "u_useOutlineColor"), 1.0f);
        CPreferences::Instance().m_bUseOutlineColor = false;
        CShaderManager::Instance()->ApplyColorPreferences();
        QVERIFY(pSurface->bind());
        QCOMPARE(UniformOf(pSurface, "u_useOutlineColor"), 0.0f);
        QCOMPARE(UniformOf(pSurface, "u_selectColor"), 1.0f); // red of magenta
        // The vector program reads no outline colour: the location stays -1.
        QCOMPARE(pVector->GetLocation(CSurfaceShaderProgram::UUseOutlineColor), qint64(-1));
        QVERIFY(pVector->GetLocation(CSurfaceShaderProgram::UVecSkip) != -1);
        QCOMPARE(pSurface->GetLocation(CSurfaceShaderProgram::UVecSkip), qint64(-1));
    }

    void BackgroundAndTrianglePerInstance()
    {
        CTriangleDrawable d;
        QImage q = Frame();
        QCOMPARE(q.size(), QSize(Size, Size));
        QVERIFY2(Close(q.pixel(32, 32), QColor(200, 0, 0), 6), qPrintable(Text(q.pixel(32, 32))));
        const QRgb c = q.pixel(0, 0);
        QVERIFY2(qBlue(c) > qGreen(c) && qGreen(c) > qRed(c), qPrintable(Text(c)));
        QVERIFY2(Close(q.pixel(48, 32), Lit), qPrintable(Text(q.pixel(48, 32))));
        QVERIFY(!Close(q.pixel(15, 32), Lit));
        QCOMPARE(d.m_nDraws, 1);

        // A mirror copy: the same triangle once more through the second matrix.
        ViewerServices().m_fnInstanceTransforms = [](qint64, qint64) {
            QMatrix4x4 m;
            m.scale(-1, 1, 1);
            return QList<QMatrix4x4>{QMatrix4x4(), m};
        };
        d.m_nDraws = 0;
        q = Frame();
        QCOMPARE(d.m_nDraws, 2);
        QVERIFY2(Close(q.pixel(48, 32), Lit), qPrintable(Text(q.pixel(48, 32))));
        QVERIFY2(Close(q.pixel(15, 32), Lit), qPrintable(Text(q.pixel(15, 32))));
    }

    // Once the view has drawn nothing for a moment it hands back what the
    // driver and the heap still hold of its frames: the picture in its frame
    // buffer, the bound program and the write masks are as the frame left
    // them, and the next frame is the same picture.
    void IdleViewKeepsItsPicture()
    {
        CTriangleDrawable d;
        const QImage qFirst = Frame();
        auto Held = [this] {
            m_pDrawer->makeCurrent();
            QOpenGLFunctions* gl = m_pDrawer->context()->functions();
            gl->glBindFramebuffer(GL_FRAMEBUFFER, m_pDrawer->defaultFramebufferObject());
            QVector<uchar> q(Size * Size * 4);
            gl->glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, q.data());
            GLint nProgram = -1;
            gl->glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
            GLboolean bMasks[5] = {};
            gl->glGetBooleanv(GL_COLOR_WRITEMASK, bMasks);
            gl->glGetBooleanv(GL_DEPTH_WRITEMASK, bMasks + 4);
            m_pDrawer->doneCurrent();
            return std::make_tuple(q, nProgram, QByteArray(reinterpret_cast<const char*>(bMasks), 5));
        };
        const auto qBefore = Held();
        QTest::qWait(800);
        QVERIFY(Held() == qBefore);
        QCOMPARE(std::get<2>(qBefore), QByteArray(5, char(GL_TRUE)));
        QCOMPARE(Frame(), qFirst);
    }

    void CullingAndCameraOnlyFrames()
    {
        CTriangleDrawable d;
        Frame();
        QCOMPARE(d.m_nUpdates, 1);
        m_pDrawer->Pan(0.0, 0.0); // a camera change: no geometry update
        Frame();
        QCOMPARE(d.m_nUpdates, 1);
        m_pDrawer->Redraw(false);
        Frame();
        QCOMPARE(d.m_nUpdates, 2);
        d.m_nDraws = 0;
        d.SetBox(DVector3D(-9, -0.5, 0), DVector3D(-3, 0.5, 0)); // left of the view
        Frame();
        QCOMPARE(d.m_nDraws, 0);
        d.SetBox(DVector3D(1, 1, 1), DVector3D(-1, -1, -1)); // no usable box: drawn
        Frame();
        QCOMPARE(d.m_nDraws, 1);
    }

    // What would draw nothing is settled instead of drawn, selected or not,
    // each frame anew: once it has something it is drawn.
    void NothingToDrawIsSettled()
    {
        struct CEmpty : CTriangleDrawable
        {
            bool SettleEmptyDraw() override
            {
                if (m_bHasGeometry)
                    return false;
                ++m_nSettled;
                return true;
            }
            bool m_bHasGeometry = false;
            int m_nSettled = 0;
        } d;
        d.m_bSelected = true;
        QImage q = Frame();
        QCOMPARE(d.m_nSettled, 1);
        QCOMPARE(d.m_nDraws + d.m_nFlagDraws, 0);
        QVERIFY(!Close(q.pixel(48, 32), Lit));
        d.m_bSelected = false;
        d.m_bHasGeometry = true;
        q = Frame();
        QCOMPARE(d.m_nDraws, 1);
        QVERIFY2(Close(q.pixel(48, 32), Lit), qPrintable(Text(q.pixel(48, 32))));
        d.m_bHasGeometry = false;
        Frame();
        QCOMPARE(d.m_nSettled, 2);
        QCOMPARE(d.m_nDraws, 1);
    }

    void SelectedDrawnAgainOnTop()
    {
        CTriangleDrawable d;
        d.m_bSelected = true;
        Frame();
        // An outline drawable that is selected waits for the highlight sub-pass.
        QCOMPARE(d.m_nDraws, 0);
        QCOMPARE(d.m_nFlagDraws, 1);
        d.SetDisplayType(2); // shaded: drawn in its turn and again on top
        d.m_nDraws = d.m_nFlagDraws = 0;
        Frame();
        QCOMPARE(d.m_nDraws, 1);
        QCOMPARE(d.m_nFlagDraws, 1);
    }

    void TranslucentAfterOpaqueAndWideHighlightLines()
    {
        ViewerServices().m_fnSimulationIdsInViewer = [](qint64) { return QVector<qint64>{1, 2}; };
        DrawableServices().m_fnPreviewHighlightEnabled = [](qint64 n) { return n == 2 ? 1 : 0; };
        QVector<CTriangleDrawable*> qOrder;
        CTriangleDrawable a(1), b(2), c(2);
        a.SetAlpha(0.5);
        for (CTriangleDrawable* p : {&a, &b, &c})
            p->m_pOrder = &qOrder;
        Frame();
        QCOMPARE(qOrder, (QVector<CTriangleDrawable*>{&b, &c, &a}));
        // Highlighted drawables of a simulation with wide highlight lines.
        a.m_bSelected = c.m_bSelected = true;
        a.SetAlpha(1.0);
        Frame();
        QCOMPARE(a.m_nFlagDraws, 1);
        QCOMPARE(a.m_fLineWidth, 1.0f);
        QCOMPARE(c.m_fLineWidth, 2.0f);
        QCOMPARE(b.m_fLineWidth, 1.0f);
        ViewerServices().m_fnSimulationIdsInViewer = [](qint64 nView) {
            return nView == ViewId ? QVector<qint64>{SimulationId} : QVector<qint64>();
        };
        DrawableServices().m_fnPreviewHighlightEnabled = nullptr;
    }

    void SelectionOutline()
    {
        CPreferences::Instance().m_bHighlightSelectOutline = true;
        CTriangleDrawable d;
        d.m_bSelected = true;
        QImage q = Frame();
        QCOMPARE(d.m_nFlagDraws, 0);
        QCOMPARE(m_pDrawer->GetMaskTargetSize(), QSize(Size, Size));
        // Inside: the triangle's own colour; just below its base (row 40 and
        // down): a ring three pixels wide in the select colour.
        QVERIFY2(Close(q.pixel(48, 36), Lit), qPrintable(Text(q.pixel(48, 36))));
        QVERIFY2(Close(q.pixel(48, 41), Select, 0), qPrintable(Text(q.pixel(48, 41))));
        QVERIFY2(Close(q.pixel(48, 42), Select, 0), qPrintable(Text(q.pixel(48, 42))));
        QVERIFY2(!Close(q.pixel(48, 44), Select, 40), qPrintable(Text(q.pixel(48, 44))));
        // Hovered as well: the highlight colour wins.
        d.m_bPreview = true;
        q = Frame();
        QVERIFY2(Close(q.pixel(48, 41), Highlight, 0), qPrintable(Text(q.pixel(48, 41))));
        // A thickness of 10 still reaches only 6 pixels.
        d.m_bPreview = false;
        SetRenderScale(10.0 / 3.0);
        q = Frame();
        QVERIFY2(Close(q.pixel(48, 45), Select, 0), qPrintable(Text(q.pixel(48, 45))));
        QVERIFY2(!Close(q.pixel(48, 46), Select, 40), qPrintable(Text(q.pixel(48, 46))));
        // The mask target follows the viewport size.
        SetRenderScale(1.0);
        m_pDrawer->resize(Size + 16, Size);
        Frame();
        QCOMPARE(m_pDrawer->GetMaskTargetSize(), QSize(Size + 16, Size));
        m_pDrawer->resize(Size, Size);
        Frame();
    }

    void RawModel()
    {
        m_pDrawer->makeCurrent();
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        {
            CRawModel m;
            QVERIFY(m.IsNull());
            QVERIFY(m.Create());
            QVERIFY(!m.Create());
            QVERIFY(!m.IsNull());
            const double pos[3] = {1, 2, 3};
            m.SetVertexAttribute(-1, 3, 24, 1, pos, GL_DOUBLE);
            QCOMPARE(m.GetSlotCount(), 0);
            m.SetVertexAttribute(6, 3, 24, 1, pos, GL_DOUBLE);
            QCOMPARE(m.GetSlotCount(), 12);
            for (int i = 0; i < 12; ++i)
                QCOMPARE(m.IsSlotInUse(i), i == 11);
            m.SetVertexAttribute(0, 3, 24, 1, pos, GL_DOUBLE);
            const GLuint nName = m.GetBuffer(5);
            m.SetVertexAttribute(0, 3, 24, 1, pos, GL_DOUBLE);
            QCOMPARE(m.GetBuffer(5), nName);
            QCOMPARE(m.GetAttributeIndices(), (QVector<int>{6, 0}));
        }
        { CSurfaceRawModel qNeverUsed; } // nothing to delete

        // Draws into a frame buffer object through the surface program.
        QOpenGLFramebufferObject qTarget(16, 16);
        QVERIFY(qTarget.bind());
        gl->glViewport(0, 0, 16, 16);
        gl->glDisable(GL_DEPTH_TEST);
        gl->glDisable(GL_BLEND);
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        CSurfaceShaderProgram* p = CShaderManager::Instance()->GetProgram(2);
        QVERIFY(p->bind());
        p->SetProjectionMatrix(QMatrix4x4());
        p->SetViewMatrix(QMatrix4x4());
        p->SetModelMatrix(QMatrix4x4());
        p->SetConstColor(QColor(255, 255, 255));
        p->SetAlphaValue(1.0f);
        p->SetEnableLight(0.0f);
        p->SetColorMap(QVector3D(0, 0, 0));
        p->ClearThresholdMatrix();
        p->SetSelected(false);
        p->SetHighlighted(false);
        p->SetPreview(false);
        p->SetMaskMode(0.0f);
        p->SetOutlineSelectMode(0.0f);
        LegacyGl()->glPointSize(4.0f);
        CSurfaceRawModel m;
        const double pos[4 * 3] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -0.5, 0.5, 0};
        const float outline[4] = {0, 0, 0, 0};
        m.m_nVertexCount = 4;
        m.SetVertexAttribute(0, 3, 24, 4, pos, GL_DOUBLE);
        m.SetVertexAttribute(4, 1, 4, 4, outline, GL_FLOAT);
        m.SetIndexBuffer({0, 1, 2}, 1);
        m.m_nTriangleCount = 3;
        m.m_nOutlineCount = 3; // slot 2 holds no buffer
        m.m_bHasGeometry = true;
        auto Lit = [&] {
            QVector<uchar> q(16 * 16 * 4);
            gl->glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, q.data());
            int n = 0;
            for (int i = 0; i < 16 * 16; ++i)
                n += q[4 * i] > 128;
            return n;
        };
        m.Bind();
        // The triangle buffer is still recorded in the vertex array: drawing
        // the unused outline slot must not fall back on it.
        m.DrawPoints(2);
        m.DrawOutline();
        GLint nBound = -1;
        gl->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &nBound);
        QCOMPARE(nBound, 0);
        QCOMPARE(Lit(), 0);
        m.DrawTriangles();
        const int nTriangle = Lit();
        QVERIFY(nTriangle > 60 && nTriangle < 196);
        m.m_nEdgeCount = 1;
        m.SetIndexBuffer({3}, 0);
        m.Bind();
        m.DrawPoints(0); // the point at (-0.5, 0.5), outside the triangle
        QVERIFY(Lit() > nTriangle);
        m.Release();
        p->release();
        qTarget.release();
    }

    void Screenshot()
    {
        CTriangleDrawable d;
        const QImage q = m_pDrawer->RenderImage(2, false, false, false, 2.0);
        QCOMPARE(q.size(), QSize(2 * Size, 2 * Size));
        QCOMPARE(qAlpha(q.pixel(2, 2)), 0);
        QVERIFY2(Close(q.pixel(96, 64), Lit), qPrintable(Text(q.pixel(96, 64))));
        QCOMPARE(m_pDrawer->size(), QSize(Size, Size));
        QCOMPARE(m_pDrawer->GetRight() - m_pDrawer->GetLeft(), 4.0);
        QCOMPARE(GetRenderScale(), 1.0);
    }

    // A frame of a view of many drawables builds for a slice of time and
    // leaves the rest to rounds between frames. Drawables let go of and new
    // ones made while the rounds go on change the view's list: each drawable
    // is still built once, by the first frame or by a round, and the frame
    // after the rounds has nothing left to build.
    void buildRoundsFollowAChangingList()
    {
        CPaintMarker qMarker;
        m_pDrawer->installEventFilter(&qMarker);
        QVector<bool> qInFrame;
        std::vector<std::unique_ptr<CSlowBuildDrawable>> qDrawables;
        const auto fnAdd = [&](int nCount) {
            for (int n = 0; n < nCount; ++n)
                qDrawables.push_back(std::make_unique<CSlowBuildDrawable>(&qMarker, &qInFrame));
        };
        fnAdd(300);
        // Rounds that build these let go of drawables built already (ahead
        // of the rounds' place in the list) and make new ones.
        qDrawables[150]->m_fnChange = [&] {
            qDrawables[10].reset();
            fnAdd(5);
        };
        qDrawables[220]->m_fnChange = [&] {
            for (int n = 160; n < 165; ++n)
                qDrawables[size_t(n)].reset();
            qDrawables[2].reset();
            fnAdd(20);
        };
        // A frame for the screen, painted by the event loop.
        m_pDrawer->Redraw(false);
        QTRY_VERIFY(!qInFrame.isEmpty());
        QVERIFY(m_pDrawer->HasBuildsLeft());
        const auto fnAllBuilt = [&] {
            for (const auto& p : qDrawables)
                if (p && p->m_nUpdates == 0)
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(fnAllBuilt() && !m_pDrawer->HasBuildsLeft(), 20000);
        for (const auto& p : qDrawables)
            QVERIFY(!p || p->m_nUpdates == 1);
        QCOMPARE(qDrawables.size(), size_t(325));
        QCOMPARE(qInFrame.size(), 325);
        // The first frame's builds, then the rounds' only.
        const int nFirstFrame = int(qInFrame.indexOf(false));
        QVERIFY(nFirstFrame > 0 && nFirstFrame < 150);
        QCOMPARE(qInFrame.lastIndexOf(true), nFirstFrame - 1);
    }

    // A round between frames whose build makes a drawable it looked at
    // before stale again: the batches' plan that follows in the round asks
    // that one again, and the frame after the rounds builds it (a plan that
    // took it as built kept its groups as the frame's, with nothing to
    // build, and the frame drew it stale).
    void roundsPlanAfterABuildThatMakesAnEarlierDrawableStale()
    {
        CPaintMarker qMarker;
        m_pDrawer->installEventFilter(&qMarker);
        std::vector<std::unique_ptr<CStampedBuildDrawable>> qDrawables;
        for (int n = 0; n < 300; ++n)
            qDrawables.push_back(std::make_unique<CStampedBuildDrawable>(&qMarker));
        for (int n = 100; n < 105; ++n)
            qDrawables[size_t(n)]->m_bStale = true;
        qDrawables[104]->m_pMakesStale = qDrawables[20].get();
        // The frame's slice spent by its first build: the rest goes to the
        // rounds.
        const int nSlice = COpenGLDrawer::SetFrameBuildSlice(1);
        const auto qSlice = qScopeGuard([nSlice] { COpenGLDrawer::SetFrameBuildSlice(nSlice); });
        m_pDrawer->Redraw(false);
        QTRY_VERIFY_WITH_TIMEOUT(qDrawables[104]->m_nUpdates == 1 && !m_pDrawer->HasBuildsLeft(), 20000);
        QVERIFY(!qDrawables[104]->m_bBuiltInFrame);
        QTRY_VERIFY(!qDrawables[20]->m_bStale);
        QCOMPARE(qDrawables[20]->m_nUpdates, 1);
        // None left stale, none built twice.
        for (const auto& p : qDrawables)
            QVERIFY(!p->m_bStale && p->m_nUpdates <= 1);
    }

    void cleanupTestCase()
    {
        m_pDrawer.reset();
        ViewerServices() = SViewerServices();
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QSurfaceFormat qFormat;
    qFormat.setRenderableType(QSurfaceFormat::OpenGL);
    qFormat.setVersion(2, 1);
    qFormat.setProfile(QSurfaceFormat::CompatibilityProfile);
    qFormat.setDepthBufferSize(24);
    qFormat.setStencilBufferSize(8);
    qFormat.setSamples(0);
    QSurfaceFormat::setDefaultFormat(qFormat);
    QApplication qApplication(argc, argv);
        if (!OffscreenGl::HasDefaultContext())
        return TestEnv::SkipExitCode;
    TestViewerFrame qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_viewerframe.moc"
