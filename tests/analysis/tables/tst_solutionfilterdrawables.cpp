// What the solution filter draws in its 3-D view besides its samples: the
// segment between the line ends and the ends themselves while it samples a
// line, and a marker on the first selected sample. Their geometry follows
// the typed and picked ends, the sample type, "IsVisible" and the selection;
// the pixels of a real view (64 x 64 showing [-2, 2]^2, read back under
// Xvfb) show the green segment and the yellow marker and lose them again.
// Exits 77 when no GL context can be made.
#include "analysis/tables/solutiondatafilter.h"
#include "core/preferences.h"
#include "render/drawable/coordinatesurface.h"
#include "render/drawable/linedrawable.h"
#include "render/drawable/pointdrawable.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/shadermanager.h"
#include "render/viewer/viewerservices.h"
#include "support/offscreengl.h"
#include "support/pixelmatch.h"
#include "support/testenv.h"
#include "support/variableworld.h"

#include <QApplication>
#include <QtTest>

#include <cmath>

namespace {

using namespace TestAnalysis;

constexpr int Size = 64;
constexpr double RowY = 0.03125; // the middle of pixel row 31
const QColor Background(40, 40, 40);
qint64 g_nDrawnSimulation = -1;

using PixelMatch::CountNear;
using PixelMatch::Near;

// A pixel of the colour within one of (x, y).
bool NearPixel(const QImage& q, int x, int y, const QColor& c)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (q.rect().contains(x + dx, y + dy) && Near(q.pixel(x + dx, y + dy), c))
                return true;
    return false;
}

// The pixel column of x in the view of [-2, 2].
int Column(double x)
{
    return int((x + 2.0) / 4.0 * Size);
}

} // namespace

class TestSolutionFilterDrawables : public QObject
{
    Q_OBJECT

    COpenGLDrawer* m_pDrawer = nullptr;

    QImage Frame()
    {
        m_pDrawer->Redraw(false);
        return m_pDrawer->grabFramebuffer();
    }

    // A shown filter sampling a line of five points along pixel row 31.
    static CSolutionDataFilter* NewLineFilter(CVariableWorld& w)
    {
        g_nDrawnSimulation = w.m_nSimulationId;
        auto* f = new CSolutionDataFilter(w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        f->SetPropertyString("IsVisible", "1");
        f->SetPropertyString("NumSamples", "5");
        f->SetPropertyString("Point1", QString("-1.5, %1, 0").arg(RowY));
        f->SetPropertyString("Point2", QString("1.5, %1, 0").arg(RowY));
        return f;
    }

private slots:
    void initTestCase()
    {
        ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };
        ViewerServices().m_fnSimulationIdsInViewer = [](qint64 nView) {
            return nView == CSelectableWorld::ViewId ? QVector<qint64>{g_nDrawnSimulation} : QVector<qint64>();
        };
        PixelMatch::PlainScene(Background);
        m_pDrawer = PixelMatch::NewSceneDrawer(CSelectableWorld::ViewId, Size);
    }

    void cleanupTestCase()
    {
        delete m_pDrawer;
        ViewerServices() = SViewerServices();
    }

    void cleanup() { ClearRegistries(); }

    // The segment and its ends follow typed and picked ends and the type;
    // none is made while the filter is not shown or has no ends.
    void lineAndEndsFollowTheFilter()
    {
        CVariableWorld w;
        auto* f = new CSolutionDataFilter(w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        f->SetPropertyString("Point1", "0, 0, 0");
        QVERIFY(!f->GetLineDrawable() && !f->GetEndPointDrawable());
        f->SetPropertyString("IsVisible", "1");
        QVERIFY(f->GetLineDrawable() && f->GetEndPointDrawable());
        // One end: that end alone, no segment.
        QVERIFY(!f->GetLineDrawable()->IsVisible());
        QCOMPARE(f->GetEndPointDrawable()->GetPoints(), QVector<DVector3D>{DVector3D(0, 0, 0)});

        f->SetPropertyString("Point2", "2, 1, 0");
        CLineDrawable* pLine = f->GetLineDrawable();
        CPointCloudDrawable* pEnds = f->GetEndPointDrawable();
        QVERIFY(pLine->IsVisible() && pEnds->IsVisible());
        QCOMPARE(pLine->GetPoints(), (QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(2, 1, 0)}));
        QCOMPARE(pEnds->GetPoints(), (QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(2, 1, 0)}));
        QCOMPARE(pLine->GetWireframeColor(), QColor(Qt::green));
        QCOMPARE(pLine->GetLineThickness(), 3.0);
        QCOMPARE(pEnds->GetWireframeColor(), QColor(Qt::red));

        // A picked end moves both.
        f->TriggerPropertyAction("Point1");
        f->ReceiveMouseClick(DVector3D(-1, 0.5, 0));
        QCOMPARE(pLine->GetPoints().first(), DVector3D(-1, 0.5, 0));
        QCOMPARE(pEnds->GetPoints().first(), DVector3D(-1, 0.5, 0));

        // The intersection type hides them; the line type brings them back.
        f->SetPropertyString("Type", "1");
        QVERIFY(!pLine->IsVisible() && !pEnds->IsVisible());
        f->SetPropertyString("Type", "0");
        QVERIFY(pLine->IsVisible() && pEnds->IsVisible());
        QCOMPARE(f->GetLineDrawable(), pLine);
        f->SetPropertyString("IsVisible", "0");
        QVERIFY(!pLine->IsVisible() && !pEnds->IsVisible());
    }

    // The marker stands on the first selected sample; it goes with the
    // selection, with a new sampling and while the filter is hidden.
    void selectedSampleMarker()
    {
        CVariableWorld w;
        CSolutionDataFilter* f = NewLineFilter(w);
        QVERIFY(!f->GetSelectedSampleDrawable());
        f->SelectSamples({3, 1}, -1);
        CPointDrawable* pMarker = f->GetSelectedSampleDrawable();
        QVERIFY(pMarker && pMarker->IsVisible());
        QCOMPARE(pMarker->GetPosition(), DVector3D(-0.75, RowY, 0));
        QCOMPARE(pMarker->GetWireframeColor(), QColor(Qt::yellow));
        QCOMPARE(pMarker->GetPointSize(), double(CPreferences::Instance().GetInt("Display.PointSize", 8)) + 5.0);
        f->SelectSamples({}, -1);
        QVERIFY(!pMarker->IsVisible());
        f->SelectSamples({4}, -1);
        QCOMPARE(pMarker->GetPosition(), DVector3D(1.5, RowY, 0));
        f->SetPropertyString("IsVisible", "0");
        QVERIFY(!pMarker->IsVisible());
        f->SetPropertyString("IsVisible", "1");
        QVERIFY(pMarker->IsVisible());
        // New samples start unselected.
        f->SetPropertyString("NumSamples", "3");
        QVERIFY(!pMarker->IsVisible());
    }

    void pixels()
    {
        CVariableWorld w;
        CSolutionDataFilter* f = NewLineFilter(w);
        const QColor cLine(Qt::green), cMarker(Qt::yellow);
        // Between samples the segment shows green; beyond its ends nothing.
        QImage q = Frame();
        for (double x : {-1.1, -0.375, 0.375, 1.1})
            QVERIFY2(NearPixel(q, Column(x), 31, cLine), qPrintable(QString::number(x)));
        QVERIFY(Near(q.pixel(Column(-1.85), 31), Background));
        QVERIFY(Near(q.pixel(Column(0.0), 20), Background));
        QCOMPARE(CountNear(q, cMarker), 0);

        f->SelectSamples({3}, -1);
        q = Frame();
        QVERIFY(NearPixel(q, Column(0.75), 31, cMarker));
        QVERIFY(!NearPixel(q, Column(-0.75), 31, cMarker));

        // A moved end moves the segment (two samples: at its ends).
        f->SetPropertyString("NumSamples", "2");
        f->SetPropertyString("Point2", QString("-0.25, %1, 0").arg(RowY));
        q = Frame();
        QVERIFY(NearPixel(q, Column(-0.875), 31, cLine));
        QVERIFY(!NearPixel(q, Column(0.9), 31, cLine));
        QCOMPARE(CountNear(q, cMarker), 0);

        f->SetPropertyString("IsVisible", "0");
        q = Frame();
        QCOMPARE(CountNear(q, cLine), 0);
        QCOMPARE(CountNear(q, QColor(Qt::red)), 0);

        // The filter gone, its drawables are gone from the view.
        f->SetPropertyString("IsVisible", "1");
        QVERIFY(CountNear(Frame(), cLine) > 0);
        Filters()->RemoveFilter(f->GetId());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(CountNear(Frame(), cLine), 0);
    }
};

int main(int argc, char** argv)
{
    OffscreenGl::SetWidgetTestDefaults();
    QApplication qApplication(argc, argv);
    if (!OffscreenGl::HasDefaultContext())
        return TestEnv::SkipExitCode;
    TestSolutionFilterDrawables qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_solutionfilterdrawables.moc"
