// Point clouds and streamlines drawn under a real GL context into a frame
// buffer object with no multisampling and read back: points of a known size
// and spheres on both GL paths, lines at both ends of the colour range, lit
// tubes, a highlighted line in the selection colour, the pass rule of the
// shaded type, animated dots and streaks at the pixels of a known tick, and
// the built state across drawing, new points and a new time. Exits 77
// without a GL context.
#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/coordinatesurface.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/multiline.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/shadermanager.h"
#include "support/offscreengl.h"
#include "support/streamlineworld.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Size = 64;
const QColor Clear(51, 102, 153);
const QColor Wire(0, 255, 0);
const QColor Select(255, 255, 0);

int Px(double d)
{
    return int((d + 1.0) * 0.5 * Size);
}

bool Near(const QColor& a, const QColor& b, int nTolerance = 2)
{
    return qAbs(a.red() - b.red()) <= nTolerance && qAbs(a.green() - b.green()) <= nTolerance
        && qAbs(a.blue() - b.blue()) <= nTolerance;
}

// A line of points on the nodes of row j of a zone of 11 x 11 x 2 nodes
// 0.2 apart over [-1, 1]^2, each with its node as the cell's lowest corner.
SLine NodeRow(qint64 nZone, int j)
{
    SLine q;
    for (int i = 2; i <= 10; ++i)
        q << qMakePair(DVector3D(-1 + 0.2 * (i - 1), -1 + 0.2 * (j - 1), 0.0),
                       qMakePair(nZone, qint64((i - 1) + 11 * (j - 1))));
    return q;
}

SLine Segment(const DVector3D& a, const DVector3D& b, int n)
{
    SLine q;
    for (int i = 0; i < n; ++i)
        q << qMakePair(a + (b - a) * (double(i) / (n - 1)), qMakePair(qint64(-1), qint64(0)));
    return q;
}

} // namespace

class TestStreamlineDrawing : public QObject
{
    Q_OBJECT

public:
    QOpenGLContext* m_pContext = nullptr;

private:
    QOpenGLFramebufferObject* m_pFbo = nullptr;
    CSurfaceShaderProgram* m_pProgram = nullptr;
    CSurfaceShaderProgram* m_pVectorProgram = nullptr;
    QOpenGLFunctions_2_1* m_pGl = nullptr;
    QVector<uchar> m_qPixels;

    void SetColours(CSurfaceShaderProgram* p)
    {
        p->bind();
        p->SetViewMatrix(QMatrix4x4());
        p->SetProjectionMatrix(QMatrix4x4());
        p->SetNormalMatrix(QMatrix3x3(), true);
        p->setUniformValue("u_previewColor", QColor(Qt::magenta));
        p->setUniformValue("u_selectColor", Select);
        p->setUniformValue("u_highlightColor", QColor(Qt::cyan));
        p->setUniformValue("u_nanColor", QColor(Qt::white));
        p->setUniformValue("u_colormapTexture", 0);
    }

    void Frame(IDrawable& d, bool bPass = false)
    {
        m_pGl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        m_pGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (d.NeedsUpdate())
            d.UpdateGeometry();
        CSurfaceShaderProgram* p = GetDrawProgram(d);
        QVERIFY(p);
        p->bind();
        d.Draw(bPass);
        m_qPixels.resize(Size * Size * 4);
        m_pGl->glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, m_qPixels.data());
    }
    QColor Pixel(int x, int y) const
    {
        const uchar* c = m_qPixels.constData() + 4 * (y * Size + x);
        return QColor(c[0], c[1], c[2]);
    }
    bool Around(int x, int y, const QColor& q, int nTolerance = 2) const
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (Near(Pixel(qBound(0, x + dx, Size - 1), qBound(0, y + dy, Size - 1)), q, nTolerance))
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

    // The zone of NodeRow with P = y, and two rows as lines: P -0.6 and 0.6.
    static std::unique_ptr<CMultiLineDrawable> ColouredLines(CStreamlineWorld& w)
    {
        const qint64 nZone = w.AddBoxZone(IVector3D(11, 11, 2), DVector3D(-1, -1, 0), 0.2);
        const qint64 nP = w.Variable("P");
        w.SetField(nP, nZone, [](const DVector3D& d) { return d.y; });
        std::unique_ptr<CMultiLineDrawable> d(new CMultiLineDrawable(w.m_nSimulationId, CStreamlineWorld::ViewId, -1));
        d->SetWireframeColor(Wire);
        d->SetDisplayType(1);
        d->SetScalarVariableId(nP);
        d->SetLines({NodeRow(nZone, 3), NodeRow(nZone, 9)});
        return d;
    }

private slots:
    void initTestCase()
    {
        m_pGl = LegacyGl();
        QVERIFY(m_pGl);
        m_pFbo = OffscreenGl::BindFramebuffer(Size, QOpenGLFramebufferObject::CombinedDepthStencil);
        QVERIFY(m_pFbo);
        m_pProgram = new CSurfaceShaderProgram;
        QVERIFY(m_pProgram->Build());
        m_pVectorProgram = new CVectorShaderProgram;
        QVERIFY(m_pVectorProgram->Build());
        SetColours(m_pVectorProgram);
        SetColours(m_pProgram);
        QVERIFY(CreateColormapTexture() != 0);
        CShaderManager::Instance()->RegisterProgram(2, m_pProgram);
        CShaderManager::Instance()->RegisterProgram(1, m_pVectorProgram);
        m_pGl->glEnable(GL_DEPTH_TEST);
    }

    void cleanupTestCase()
    {
        CShaderManager::Instance()->UnregisterProgram(1);
        CShaderManager::Instance()->UnregisterProgram(2);
        delete m_pVectorProgram;
        delete m_pProgram;
        delete m_pFbo;
    }

    void init() { DrawableServices().m_fnRenderScale = nullptr; }

    // A point at the middle covers its size squared in pixels: the
    // preference when the own size is not above 0, the size times the
    // render scale otherwise. Spheres keep 0.015 / |P00| x scale.
    void PointCloud_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::newRow("lists") << true;
        QTest::newRow("buffers") << false;
    }
    void PointCloud()
    {
        QFETCH(bool, bLists);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CStreamlineWorld w;
        CPointCloudDrawable d({DVector3D(0, 0, 0)}, w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        d.SetWireframeColor(Wire);
        d.m_dPointSize = 0.0;
        Frame(d);
        QCOMPARE(Count(Wire), 64);
        QVERIFY(!d.NeedsUpdate());
        // Neither the held list given again nor a new time leave it built.
        w.SetTime(3.0);
        QVERIFY(!d.NeedsUpdate());
        d.SetPoints(d.GetPoints());
        QVERIFY(d.NeedsUpdate());

        d.m_dPointSize = 3.0;
        DrawableServices().m_fnRenderScale = []() { return 2.0; };
        Frame(d);
        QCOMPARE(Count(Wire), 36);

        d.m_bSphereMode = true;
        d.m_dSphereRadiusScale = 20.0; // P00 = 1: radius 0.3, 9.6 pixels
        Frame(d);
        QVERIFY(Pixel(32, 32) != Clear);
        QVERIFY(Pixel(32 + 8, 32) != Clear && Pixel(32, 32 - 8) != Clear);
        QCOMPARE(Pixel(32 + 12, 32), Clear);
        QCOMPARE(Pixel(32 + 8, 32 + 8), Clear);
        // Lit: the middle of the sphere is not flat.
        QVERIFY(Pixel(32, 32) != Pixel(32 + 7, 32));
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
    }

    // Points (as points and as spheres, on both paths), lines and tubes
    // moved far from the origin (where a float's step is 1 and more) and
    // drawn with the context's drawing origin there, as a view fitted to
    // them draws them: the pixels of those at the origin.
    void FarFromTheOrigin_data()
    {
        QTest::addColumn<QString>("sKind");
        QTest::addColumn<bool>("bLists");
        for (const char* szKind : {"points", "spheres", "lines", "tubes"})
            for (bool bLists : {true, false})
                QTest::addRow("%s, %s", szKind, bLists ? "lists" : "buffers") << QString(szKind) << bLists;
    }
    void FarFromTheOrigin()
    {
        QFETCH(QString, sKind);
        QFETCH(bool, bLists);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        auto qRestore = qScopeGuard([] {
            SetDrawingOrigin(QOpenGLContext::currentContext(), DVector3D(0.0, 0.0, 0.0));
            CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
        });
        QVector<uchar> qPixels[2];
        for (int n = 0; n < 2; ++n) {
            const DVector3D dAt = n == 0 ? DVector3D(0.0, 0.0, 0.0) : DVector3D(3e7, -1e7, -2e6);
            SetDrawingOrigin(QOpenGLContext::currentContext(), dAt);
            CStreamlineWorld w;
            const QVector<DVector3D> qPoints{dAt + DVector3D(-0.5, -0.25, 0.0), dAt + DVector3D(0.25, 0.5, 0.0)};
            std::unique_ptr<IDrawable> p;
            if (sKind == "points" || sKind == "spheres") {
                auto* d = new CPointCloudDrawable(qPoints, w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
                p.reset(d);
                d->SetWireframeColor(Wire);
                d->m_dPointSize = 3.0;
                d->m_bSphereMode = sKind == "spheres";
                d->m_dSphereRadiusScale = 10.0;
            } else {
                auto* d = new CMultiLineDrawable(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
                p.reset(d);
                d->SetWireframeColor(Wire);
                d->SetDisplayType(1);
                d->SetLines({Segment(dAt + DVector3D(-0.8, 0.1, 0.0), dAt + DVector3D(0.8, -0.3, 0.0), 5),
                             Segment(dAt + DVector3D(0.0, -0.8, 0.0), dAt + DVector3D(0.1, 0.8, 0.0), 5)});
                d->m_bTubes = sKind == "tubes";
                d->SetLineThickness(d->m_bTubes ? 400.0 : 1.0);
            }
            Frame(*p);
            qPixels[n] = m_qPixels;
            QVERIFY(Count(Clear) < Size * Size);
        }
        int nDiffering = 0;
        for (int i = 0; i < qPixels[0].size(); i += 4)
            nDiffering += std::memcmp(qPixels[0].constData() + i, qPixels[1].constData() + i, 3) != 0;
        QVERIFY2(nDiffering <= Size / 4, qPrintable(QString::number(nDiffering)));
    }

    // The lower row takes the first colour of the table (blue) and the
    // upper row the last (red); the colours follow the view's time.
    void LinesAtBothEndsOfTheRange()
    {
        CStreamlineWorld w;
        auto d = ColouredLines(w);
        d->SetColormapBindToLocal(true);
        Frame(*d);
        QVERIFY(Around(Px(0.0), Px(-0.6), QColor(0, 0, 255), 8));
        QVERIFY(Around(Px(0.0), Px(0.6), QColor(255, 0, 0), 8));
        QCOMPARE(Pixel(Px(0.0), Px(0.0)), Clear);
        QVERIFY(!d->NeedsUpdate());
    }

    void TubesAreLit()
    {
        CStreamlineWorld w;
        auto d = ColouredLines(w);
        d->m_bTubes = true;
        d->SetLineThickness(400.0); // extent 2, PLOT3D: radius 0.2, 6.4 pixels
        QCOMPARE(d->GetTubeRadius(), 0.2);
        Frame(*d);
        const int y = Px(-0.6);
        const QColor qMiddle = Pixel(Px(0.0), y);
        QVERIFY(qMiddle != Clear && qMiddle.blue() > qMiddle.red() && qMiddle.blue() > qMiddle.green());
        QVERIFY(Pixel(Px(0.0), y + 4) != Clear);
        QVERIFY(Pixel(Px(0.0), y + 4) != qMiddle);
        QCOMPARE(Pixel(Px(0.0), y + 9), Clear);
    }

    // The highlighted line takes the selection colour over the others.
    void HighlightedLine()
    {
        CStreamlineWorld w;
        CMultiLineDrawable d(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        d.SetWireframeColor(Wire);
        d.SetDisplayType(1);
        d.SetLines({Segment(DVector3D(-0.8, 0, 0), DVector3D(0.8, 0, 0), 5),
                    Segment(DVector3D(0, -0.8, 0), DVector3D(0, 0.8, 0), 5), Segment(DVector3D(), DVector3D(), 1)});
        d.m_qHighlightedLines = {1, 2, 7, -1};
        Frame(d);
        QVERIFY(Around(Px(-0.5), Px(0.0), Wire));
        QVERIFY(!Around(Px(-0.5), Px(0.0), Select));
        QVERIFY(Around(Px(0.0), Px(0.5), Select));
        QVERIFY(Around(Px(0.0), Px(0.0), Select));
    }

    // Shaded only: the lines belong to the highlight pass.
    void PassRuleOfTheShadedType()
    {
        CStreamlineWorld w;
        CMultiLineDrawable d(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        d.SetWireframeColor(Wire);
        d.SetDisplayType(2);
        d.SetLines({Segment(DVector3D(-0.8, 0, 0), DVector3D(0.8, 0, 0), 5)});
        Frame(d, false);
        QCOMPARE(Count(Clear), Size * Size);
        Frame(d, true);
        QVERIFY(Around(Px(0.3), Px(0.0), Wire));
    }

    // A line from x = -1 to 1 in 4 divisions, gap 40: spacing 0.5, streaks
    // 0.3, dots at s = 0.15 + offset + 0.5 k. Types 1, 3 and 4 draw no static
    // and no highlighted line.
    void AnimatedMarks()
    {
        CStreamlineWorld w;
        CMultiLineDrawable d(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        d.SetWireframeColor(Wire);
        d.SetDisplayType(1);
        d.SetLines({Segment(DVector3D(-1, 0, 0), DVector3D(1, 0, 0), 9)});
        d.m_qHighlightedLines = {0};
        d.m_nStreakDivisions = 4;
        d.m_nAnimationTick = 38 + 19 + 7; // phase 7 of 19: offset 7 x 0.5 / 19
        const double O = 7.0 * 0.5 / 19.0;
        d.m_nAnimationType = 3;
        Frame(d);
        for (int k = 0; k < 4; ++k) {
            const double x = -1.0 + 0.15 + O + 0.5 * k;
            QVERIFY2(Near(Pixel(Px(x), 32), Wire), qPrintable(QString::number(k)));
        }
        QCOMPARE(Pixel(Px(-1.0 + 0.15 + O + 0.25), 32), Clear);
        QCOMPARE(Count(Select), 0);

        d.m_nAnimationType = 1;
        d.SetLineThickness(4.0);
        Frame(d);
        QVERIFY(Near(Pixel(Px(-1.0 + O + 0.15), 32), Wire));
        QCOMPARE(Pixel(Px(-1.0 + O + 0.4), 32), Clear);
        QCOMPARE(Count(Select), 0);

        // A paused type 2: one sphere halfway, over the static line.
        d.m_nAnimationType = 2;
        d.m_qHighlightedLines.clear();
        d.m_nAnimationTick = 4 * 19;
        d.m_dSphereScale = 10.0;
        Frame(d);
        QVERIFY(Pixel(32, 32) != Clear && !Near(Pixel(32, 32), Wire));
        QVERIFY(Near(Pixel(Px(-0.7), 32), Wire) || Near(Pixel(Px(-0.7), 31), Wire));
    }

    // The values follow the view's time, built once per time: no update is
    // owed on the frames after a change.
    void BuiltStateAcrossTimeChanges()
    {
        CStreamlineWorld w;
        const qint64 nZone = w.AddBoxZone(IVector3D(11, 11, 2), DVector3D(-1, -1, 0), 0.2);
        const qint64 nP = w.Variable("P");
        w.SetField(nP, nZone, [](const DVector3D&) { return 1.0; }, 1.0);
        w.SetField(nP, nZone, [](const DVector3D&) { return 2.0; }, 2.0);
        w.SetTime(1.0);
        CMultiLineDrawable d(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        d.SetDisplayType(1);
        d.SetScalarVariableId(nP);
        d.SetLines({NodeRow(nZone, 4)});
        Frame(d);
        QVERIFY(!d.NeedsUpdate());
        QCOMPARE(d.GetPointValues().first(), 1.0f);
        const qint64 nRevision = d.GetRevision();
        w.SetTime(2.0);
        QVERIFY(d.NeedsUpdate());
        Frame(d);
        QVERIFY(!d.NeedsUpdate());
        QCOMPARE(d.GetPointValues().first(), 2.0f);
        QVERIFY(d.GetRevision() > nRevision);
        Frame(d);
        QVERIFY(!d.NeedsUpdate());
    }
};

int main(int argc, char** argv)
{
    OffscreenGl::UseOffscreenPlatform();
    QGuiApplication qApplication(argc, argv);
    OffscreenGl::CContext qContext;
    const QString sError = qContext.Create();
    if (!sError.isEmpty()) {
        std::fprintf(stderr, "%s: skipped\n", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    TestStreamlineDrawing qTest;
    qTest.m_pContext = qContext.Context();
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_streamlinedrawing.moc"
