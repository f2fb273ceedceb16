// The overlays of a 3-D view on a real drawer under a GL context: the axes
// triad, the scale bar, the extreme-point marks, the rotation-point marker
// and the colour legends, with their texts read through a recording paint
// engine and their lines, markers and bars read back as pixels, on screen
// and in screenshots at scale 2. The 600 x 400 view shows x in [-3, 3] and
// y in [-2, 2], so the model point (x, y) is the pixel (300 + 100 x,
// 200 - 100 y). Exits 77 when no GL context can be made.
#include "core/preferences.h"
#include "render/viewer/annotationcolormap.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/viewerservices.h"
#include "support/legendworld.h"
#include "support/offscreengl.h"
#include "support/recordingpainter.h"
#include "support/testenv.h"

#include <QApplication>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

constexpr qint64 OverlayViewId = 77;
constexpr int Width = 600;
constexpr int Height = 400;
const QColor Background(200, 200, 200);
const QColor Axes(255, 0, 0);

bool IsColor(QRgb c, const QColor& q, int nTolerance = 8)
{
    return qAbs(qRed(c) - q.red()) <= nTolerance && qAbs(qGreen(c) - q.green()) <= nTolerance
        && qAbs(qBlue(c) - q.blue()) <= nTolerance;
}

// How many pixels of the column, in the rows around y, have the colour.
int CountInColumn(const QImage& q, int x, int y, const QColor& qColor)
{
    int n = 0;
    for (int r = y - 6; r <= y + 6; ++r)
        n += IsColor(q.pixel(x, r), qColor, 40) ? 1 : 0;
    return n;
}

QString Describe(const CRecordingEngine::SItem& s)
{
    switch (s.m_eKind) {
    case CRecordingEngine::Text:
        return QString("text %1 at %2,%3").arg(s.m_sText).arg(s.m_qPosition.x()).arg(s.m_qPosition.y());
    case CRecordingEngine::Line:
        return QString("line %1,%2 %3,%4").arg(s.m_qLine.x1()).arg(s.m_qLine.y1()).arg(s.m_qLine.x2()).arg(s.m_qLine.y2());
    case CRecordingEngine::Ellipse:
        return QString("ellipse %1,%2 %3x%4").arg(s.m_qRect.x()).arg(s.m_qRect.y()).arg(s.m_qRect.width()).arg(s.m_qRect.height());
    default:
        return QString("other");
    }
}

} // namespace

class TestViewerOverlays : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLegendWorld> m_pWorld;
    std::unique_ptr<COpenGLDrawer> m_pDrawer;

    // Paints one overlay on a recording device of the view's size.
    QVector<CRecordingEngine::SItem> Record(void (COpenGLDrawer::*pOverlay)(QPainter&))
    {
        CRecordingDevice qDevice(QSize(Width, Height));
        QPainter qPainter(&qDevice);
        (m_pDrawer.get()->*pOverlay)(qPainter);
        qPainter.end();
        return qDevice.Engine().m_qItems;
    }
    // The view's width in model units (centre 0); the height follows the aspect.
    void SetViewWidth(double dWidth)
    {
        SCameraState s = m_pDrawer->GetCameraOperator();
        s.m_dCenterX = s.m_dCenterY = 0.0;
        s.m_dWidth = dWidth;
        m_pDrawer->SetCameraOperator(s, 1);
    }

private slots:
    void initTestCase()
    {
        CPreferences& q = CPreferences::Instance();
        q.SetColor("Color.BG.0", Background, QColor());
        q.SetColor("Color.BG.1", Background, QColor());
        q.SetColor("Color.BG.2", Background, QColor());
        q.SetColor("Color.AxesColor", Axes, QColor());
        q.Load();
    }

    void init()
    {
        m_pWorld.reset(new CLegendWorld(OverlayViewId));
        CPreferences& q = CPreferences::Instance();
        q.m_bShowAxes = false;
        q.m_bShowScaling = false;
        q.m_nRotationAxisVisibility = 0;
        m_pDrawer.reset(new COpenGLDrawer);
        m_pDrawer->SetViewId(OverlayViewId);
        m_pDrawer->resize(Width, Height);
        m_pDrawer->show();
        m_pDrawer->grabFramebuffer();
        SetViewWidth(6.0);
    }
    void cleanup()
    {
        // Hidden first: the context's teardown flushes window events, and an
        // expose of a half-destroyed view must not paint.
        m_pDrawer->hide();
        QCoreApplication::processEvents();
        m_pDrawer.reset();
        m_pWorld.reset();
        ViewerServices().m_fnExtremeMarks = nullptr;
        SetRenderScale(1.0);
    }

    void AxesTriad()
    {
        QStringList qLines;
        const QVector<CRecordingEngine::SItem> qItems = Record(&COpenGLDrawer::DrawAxes);
        for (const auto& s : qItems)
            qLines << Describe(s);
        // Arms of 400 / 15 = 26 pixels from (36, 364); z points at the viewer.
        QCOMPARE(qLines, QStringList({"line 36,364 62,364", "line 36,364 36,338", "line 36,364 36,364",
                                      "text X at 72,364", "text Y at 36,328", "text Z at 36,364"}));
        QCOMPARE(qItems[0].m_qPen.color(), Axes);
        QCOMPARE(qItems[0].m_qPen.widthF(), 1.0);
        const double dPoints = qItems[3].m_qFont.pointSizeF();
        // At render scale 2 the pen and the letters double, the offset too.
        SetRenderScale(2.0);
        const QVector<CRecordingEngine::SItem> qTwo = Record(&COpenGLDrawer::DrawAxes);
        QCOMPARE(Describe(qTwo[0]), QString("line 46,354 72,354"));
        QCOMPARE(qTwo[0].m_qPen.widthF(), 2.0);
        QCOMPARE(qTwo[3].m_qFont.pointSizeF(), 2 * dPoints);
        SetRenderScale(1.0);

        // Pixels: one red row under the x arm on screen, two in a screenshot
        // at scale 2 (arms of 53 pixels from (73, 727)).
        CPreferences::Instance().m_bShowAxes = true;
        const QImage qScreen = m_pDrawer->grabFramebuffer();
        QCOMPARE(CountInColumn(qScreen, 50, 364, Axes), 1);
        QVERIFY(IsColor(qScreen.pixel(50, 340), Background));
        const QImage qShot = m_pDrawer->RenderImage(0, true, false, false, 2.0);
        QCOMPARE(qShot.size(), QSize(2 * Width, 2 * Height));
        QCOMPARE(CountInColumn(qShot, 100, 727, Axes), 2);
        const QImage qWithout = m_pDrawer->RenderImage(0, false, false, false, 2.0);
        QCOMPARE(CountInColumn(qWithout, 100, 727, Axes), 0);
    }

    void ScaleBar_data()
    {
        QTest::addColumn<double>("dHalf");
        QTest::addColumn<QStringList>("qTexts");
        QTest::newRow("0.37") << 0.37 << QStringList{"0", "0.1", "0.2", "0.3"};
        QTest::newRow("10") << 10.0 << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        QTest::newRow("1.5") << 1.5 << QStringList{"0", "1"};
        QTest::newRow("250") << 250.0 << QStringList{"0", "100", "200"};
    }
    void ScaleBar()
    {
        QFETCH(double, dHalf);
        QFETCH(QStringList, qTexts);
        // The widest view whose half width (over the 599 pixel steps of the
        // widget) does not exceed the wanted one.
        double dWidth = 2.0 * dHalf * Width / (Width - 1);
        while ((Width - 1) * dWidth / Width * 0.5 > dHalf)
            dWidth = std::nextafter(dWidth, 0.0);
        SetViewWidth(dWidth);
        const double dShown = (Width - 1) * dWidth / Width * 0.5;
        const QVector<CRecordingEngine::SItem> qItems = Record(&COpenGLDrawer::DrawScaleBar);
        QStringList qShownTexts;
        for (const auto& s : qItems)
            if (s.m_eKind == CRecordingEngine::Text)
                qShownTexts << s.m_sText;
        QCOMPARE(qShownTexts, qTexts);
        const int n = qTexts.size();
        const double dStep = qTexts[1].toDouble();
        // The bar runs from a quarter of the width to the last tick, 26 + 10
        // pixels above the bottom.
        const QLineF qBar = qItems[0].m_qLine;
        QCOMPARE(qBar.p1(), QPointF(150, 364));
        QVERIFY(qAbs(qBar.x2() - (150 + (n - 1) * dStep / dShown * 300)) < 1e-6);
        QCOMPARE(qItems[1].m_qPosition, QPointF(150, 362));
    }

    void NoScaleForAnUnusableView_data()
    {
        QTest::addColumn<double>("dWidth");
        QTest::newRow("not a number") << std::nan("");
        QTest::newRow("infinite") << HUGE_VAL;
        QTest::newRow("sub-normal") << 1e-310;
        QTest::newRow("zero") << 0.0;
    }
    void NoScaleForAnUnusableView()
    {
        QFETCH(double, dWidth);
        SetViewWidth(dWidth);
        QVERIFY(Record(&COpenGLDrawer::DrawScaleBar).isEmpty());
        // A whole frame with the scale bar asked for ends as well.
        CPreferences::Instance().m_bShowScaling = true;
        m_pDrawer->grabFramebuffer();
    }

    void ExtremeMarks_data()
    {
        QTest::addColumn<int>("nSelectables");
        QTest::addColumn<bool>("bLabels");
        QTest::addColumn<QStringList>("qExpected");
        QTest::newRow("two") << 2 << true
                             << QStringList{"ellipse 195,195 10x10", "text Min 1 at 207,201", "text Min 1 at 206,200",
                                            "ellipse 395,195 10x10", "text Max 1 at 407,201", "text Max 1 at 406,200",
                                            "ellipse 295,95 10x10", "text Min 2 at 307,101", "text Min 2 at 306,100"};
        QTest::newRow("one") << 1 << true
                             << QStringList{"ellipse 195,195 10x10", "text Min at 207,201", "text Min at 206,200",
                                            "ellipse 395,195 10x10", "text Max at 407,201", "text Max at 406,200"};
        QTest::newRow("without labels") << 1 << false
                                        << QStringList{"ellipse 195,195 10x10", "ellipse 395,195 10x10"};
    }
    void ExtremeMarks()
    {
        QFETCH(int, nSelectables);
        QFETCH(bool, bLabels);
        QFETCH(QStringList, qExpected);
        // Ordinary selectables in the view are not extreme points.
        m_pWorld->Add(1);
        QList<ISelectable*> qExtremes;
        for (int i = 0; i < nSelectables; ++i) {
            CTestSelectable* p = m_pWorld->Add(8192);
            p->SetBaseMask(4);
            qExtremes << p;
        }
        ViewerServices().m_fnExtremeMarks = [&](ISelectable* p, SExtremeMarks& m) {
            const int i = qExtremes.indexOf(p);
            if (i < 0)
                return false;
            m.m_bShown = m.m_bShowMin = m.m_bShowMax = m.m_bHasMin = m.m_bHasMax = true;
            m.m_bShowLabel = bLabels;
            m.m_qMinColor = QColor(0, 160, 0);
            m.m_qMaxColor = QColor(0, 0, 220);
            // The second one's maximum lies outside the view.
            m.m_dMinPoint = i == 0 ? DVector3D(-1, 0, 0) : DVector3D(0, 1, 0);
            m.m_dMaxPoint = i == 0 ? DVector3D(1, 0, 0) : DVector3D(10, 0, 0);
            return true;
        };
        QStringList qItems;
        for (const auto& s : Record(&COpenGLDrawer::DrawExtremeLabels))
            qItems << Describe(s);
        QCOMPARE(qItems, qExpected);

        // On screen: the filled markers in their colours.
        const QImage q = m_pDrawer->grabFramebuffer();
        QVERIFY(IsColor(q.pixel(200, 200), QColor(0, 160, 0)));
        QVERIFY(IsColor(q.pixel(400, 200), QColor(0, 0, 220)));
        QVERIFY(IsColor(q.pixel(215, 215), Background));
    }

    void RotationMarker_data()
    {
        QTest::addColumn<double>("dX");
        QTest::addColumn<bool>("bDrawn");
        QTest::newRow("in the view") << 1.0 << true;
        // Marker length 400 / 15 = 26: up to 4 lengths outside still counts.
        QTest::newRow("just outside the right edge") << 3.9 << true;
        QTest::newRow("far outside") << 5.0 << false;
    }
    void RotationMarker()
    {
        QFETCH(double, dX);
        QFETCH(bool, bDrawn);
        m_pWorld->Add(1);
        const DVector3D d(dX, 1, 0);
        bool bDot = false;
        for (const auto& s : [&] {
                 CRecordingDevice qDevice(QSize(Width, Height));
                 QPainter qPainter(&qDevice);
                 m_pDrawer->DrawRotationMarker(qPainter, d);
                 qPainter.end();
                 return qDevice.Engine().m_qItems;
             }())
            bDot = bDot || (s.m_eKind == CRecordingEngine::Ellipse && s.m_qRect.center().toPoint() == QPoint(int(300 + 100 * dX), 100));
        QCOMPARE(bDot, bDrawn);
        if (dX > 2.0)
            return;
        // The marker of the preference: always, or never.
        m_pDrawer->SetRotationPointQuiet(d);
        CPreferences::Instance().m_nRotationAxisVisibility = 1;
        QVERIFY(IsColor(m_pDrawer->grabFramebuffer().pixel(400, 100), Axes));
        CPreferences::Instance().m_nRotationAxisVisibility = 0;
        QVERIFY(IsColor(m_pDrawer->grabFramebuffer().pixel(400, 100), Background));
        // A screenshot never shows it.
        CPreferences::Instance().m_nRotationAxisVisibility = 1;
        QVERIFY(IsColor(m_pDrawer->RenderImage(0, false, true, false, 1.0).pixel(400, 100), Background));
    }

    void LegendsInTheFrame()
    {
        const qint64 nMach = m_pWorld->Variable("Mach");
        CTestSelectable* p = m_pWorld->Add(1, nMach, 0.0, 1.0);
        CAnnotationColormap* a = CLegendWorld::Drawable(p)->GetAnnotationColormap();
        a->m_bVisible = true;
        a->m_bTitleVisible = a->m_bSubtitleVisible = a->m_bLabelVisible = false;
        a->SetPosition(QPoint(20, 30));
        // The bar alone, 40 x 200 at (20, 30): red at the top, blue at the bottom.
        const QImage q = m_pDrawer->grabFramebuffer();
        QVERIFY(IsColor(q.pixel(40, 32), QColor(255, 0, 0), 30));
        QVERIFY(IsColor(q.pixel(40, 227), QColor(0, 0, 255), 30));
        QVERIFY(IsColor(q.pixel(70, 130), Background));
        // Screenshots show legends only when asked, scaled with the image.
        const QImage qShot = m_pDrawer->RenderImage(0, false, true, false, 2.0);
        QVERIFY(IsColor(qShot.pixel(80, 64), QColor(255, 0, 0), 30));
        QVERIFY(IsColor(qShot.pixel(80, 454), QColor(0, 0, 255), 30));
        QVERIFY(IsColor(m_pDrawer->RenderImage(0, false, false, false, 1.0).pixel(40, 32), Background));
        // The view legend of the simulation is painted without a drawable's
        // enabled flag; the drawable's own only while enabled.
        a->m_bEnabled = false;
        QVERIFY(IsColor(m_pDrawer->grabFramebuffer().pixel(40, 32), Background));
        CAnnotationColormap* pView = m_pWorld->m_pSimulation->GetAnnotationColormap(OverlayViewId, true);
        *pView = *a;
        pView->SetDrawableId(CLegendWorld::Drawable(p)->GetId());
        pView->SetPosition(QPoint(300, 30));
        QVERIFY(IsColor(m_pDrawer->grabFramebuffer().pixel(320, 32), QColor(255, 0, 0), 30));
        // A legend whose drawable has gone is not painted.
        delete p;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(IsColor(m_pDrawer->grabFramebuffer().pixel(320, 32), Background));
    }
};

int main(int argc, char** argv)
{
    OffscreenGl::SetWidgetTestDefaults();
    QApplication qApplication(argc, argv);
    if (!OffscreenGl::HasDefaultContext())
        return TestEnv::SkipExitCode;
    TestViewerOverlays qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_vieweroverlays.moc"
