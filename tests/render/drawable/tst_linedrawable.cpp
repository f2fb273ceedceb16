// Line and curve drawables, and the 3-D view's measuring line: their points,
// pick trees and pick information, and the pixels a real view draws of them
// (0 samples, read back from the widget's frame buffer). The 64 x 64 view
// shows [-2, 2]^2; pixel row 31 is the band y in [0, 0.0625]. Exits 77 when
// no GL context can be made.
#include "core/preferences.h"
#include "render/drawable/glitem.h"
#include "render/drawable/linedrawable.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/shadermanager.h"
#include "render/viewer/viewerservices.h"
#include "support/offscreengl.h"
#include "support/pixelmatch.h"
#include "support/testenv.h"
#include "support/testselectable.h"

#include <QApplication>
#include <QtTest>

#include <cfloat>
#include <memory>

namespace {

constexpr qint64 ViewId = 7;
constexpr qint64 SimulationId = 3;
constexpr int Size = 64;
const double RowY = 0.03125; // the middle of pixel row 31
const QColor Background(40, 40, 40);

using PixelMatch::CountNear;
using PixelMatch::Near;

// A selectable that owns the drawable under test, so that selecting it
// highlights the drawable.
class COwner : public CTestSelectable
{
public:
    COwner() : CTestSelectable(256, SimulationId, ViewId) {}
    using CSelectable::AddDrawable;
};

} // namespace

class TestLineDrawable : public QObject
{
    Q_OBJECT

    COpenGLDrawer* m_pDrawer = nullptr;

    QImage Frame()
    {
        m_pDrawer->Redraw(false);
        return m_pDrawer->grabFramebuffer();
    }

private slots:
    void initTestCase()
    {
        ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };
        ViewerServices().m_fnSimulationIdsInViewer = [](qint64 nView) {
            return nView == ViewId ? QVector<qint64>{SimulationId} : QVector<qint64>();
        };
        CPreferences::Instance().SetColor("Color.SelectColor", QColor(255, 0, 255), QColor());
        PixelMatch::PlainScene(Background);
        m_pDrawer = PixelMatch::NewSceneDrawer(ViewId, Size);
    }

    void cleanupTestCase()
    {
        delete m_pDrawer;
        ViewerServices() = SViewerServices();
    }

    void LinePointsAndPicks()
    {
        CLineDrawable d(SimulationId, -1, -1);
        QCOMPARE(d.GetPoints(), (QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(0, 1, 0)}));
        d.SetPoint(2, DVector3D(5, 5, 5));
        d.SetPoint(-1, DVector3D(5, 5, 5));
        QCOMPARE(d.GetPoints(), (QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(0, 1, 0)}));
        d.SetPoint(1, DVector3D(2, -1, 3));
        QVERIFY(d.NeedsUpdate());
        d.UpdateGeometry();
        QCOMPARE(d.GetBoundsMin(), DVector3D(0, -1, 0));
        QCOMPARE(d.GetBoundsMax(), DVector3D(2, 0, 3));
        // One pick line, no point: a point pick never lands on a line.
        const CGLItem* pItem = d.GetPickTree()->FirstMatching(-1, true);
        QVERIFY(pItem);
        QCOMPARE(pItem->m_nKind, 2);
        QCOMPARE(d.GetPickTree()->GetCount(), qint64(1));
        SPickHit qHit;
        qHit.m_dPosition = DVector3D(1, -0.5, 1.5);
        qHit.m_dValue = 4.0;
        DVector3D dPosition;
        IVector3D nIndex(9, 9, 9);
        QString sName = "x", sText = "y";
        double dValue = 0.0;
        d.GetPickInfo(qHit, dPosition, nIndex, sName, dValue, sText);
        QCOMPARE(dPosition, qHit.m_dPosition);
        QVERIFY(nIndex == IVector3D(0, 0, 0));
        QCOMPARE(dValue, DBL_MAX);
        QVERIFY(sName.isEmpty() && sText.isEmpty());
    }

    // A line in its wireframe colour; selected, in the selection colour.
    void LinePixels()
    {
        COwner qOwner;
        auto* pLine = new CLineDrawable(SimulationId, ViewId, -1);
        qOwner.AddDrawable(pLine);
        pLine->SetWireframeColor(QColor(0, 200, 0));
        pLine->SetPoint(0, DVector3D(-1.5, RowY, 0));
        pLine->SetPoint(1, DVector3D(1.5, RowY, 0));
        QImage q = Frame();
        QVERIFY(Near(q.pixel(32, 31), QColor(0, 200, 0)));
        QVERIFY(Near(q.pixel(32, 20), Background));
        QVERIFY(Near(q.pixel(2, 31), Background)); // beyond its end
        qOwner.SetSelected(true);
        q = Frame();
        QVERIFY(Near(q.pixel(32, 31), QColor(255, 0, 255)));
        QCOMPARE(CountNear(q, QColor(0, 200, 0)), 0);
    }

    void CurvePixels_data()
    {
        QTest::addColumn<int>("nPoints");
        QTest::addColumn<QList<QPoint>>("qDrawn");
        QTest::addColumn<QList<QPoint>>("qEmpty");
        // The square A (-1, -1), B (1, -1), C (1, 1), D (-1, 1), mid-pixel.
        const QPoint ab(32, 47), bc(48, 32), cd(32, 15), da(16, 32), centre(32, 32);
        QTest::newRow("closed quadrilateral") << 4 << QList<QPoint>{ab, bc, cd, da} << QList<QPoint>{centre};
        QTest::newRow("two points: a segment") << 2 << QList<QPoint>{ab} << QList<QPoint>{bc, cd, da, centre};
        QTest::newRow("one point: nothing") << 1 << QList<QPoint>{} << QList<QPoint>{ab, bc, cd, da};
    }

    void CurvePixels()
    {
        QFETCH(int, nPoints);
        QFETCH(QList<QPoint>, qDrawn);
        QFETCH(QList<QPoint>, qEmpty);
        const double e = 0.03125; // half a pixel: the middle of a pixel
        const QVector<DVector3D> qSquare{DVector3D(-1 + e, -1 + e, 0), DVector3D(1 + e, -1 + e, 0),
                                         DVector3D(1 + e, 1 + e, 0), DVector3D(-1 + e, 1 + e, 0)};
        CCurveDrawable d(qSquare.mid(0, nPoints), SimulationId, ViewId, -1);
        d.SetWireframeColor(QColor(250, 250, 0));
        QVERIFY(!d.NeedsUpdate());
        const QImage q = Frame();
        for (const QPoint& p : qDrawn)
            QVERIFY2(Near(q.pixel(p), QColor(250, 250, 0)), qPrintable(QString("%1, %2").arg(p.x()).arg(p.y())));
        for (const QPoint& p : qEmpty)
            QVERIFY2(Near(q.pixel(p), Background), qPrintable(QString("%1, %2").arg(p.x()).arg(p.y())));
    }

    // The view's measuring line: hidden at first, then black and dashed over
    // whatever lies in front of it.
    void MeasuringLine()
    {
        CLineDrawable* pLine = m_pDrawer->GetMeasureLine();
        QVERIFY(!pLine->IsVisible());
        QCOMPARE(pLine->GetWireframeColor(), QColor(Qt::black));
        QCOMPARE(CountNear(Frame(), Qt::black), 0);
        pLine->SetPoint(0, DVector3D(-1.9, RowY, -5));
        pLine->SetPoint(1, DVector3D(1.9, RowY, -5));
        pLine->SetVisible(true);
        const QImage q = Frame();
        int nBlack = 0, nGaps = 0;
        for (int x = 4; x < 60; ++x)
            Near(q.pixel(x, 31), Qt::black) ? ++nBlack : ++nGaps;
        QVERIFY2(nBlack > 15 && nGaps > 15, qPrintable(QString("%1 black, %2 gaps").arg(nBlack).arg(nGaps)));
        pLine->SetVisible(false);
    }
};

int main(int argc, char** argv)
{
    OffscreenGl::SetWidgetTestDefaults();
    QApplication qApplication(argc, argv);
    if (!OffscreenGl::HasDefaultContext())
        return TestEnv::SkipExitCode;
    TestLineDrawable qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_linedrawable.moc"
