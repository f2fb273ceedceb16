// The point drawable under a real GL context: drawn through a surface in
// front of it with depth testing off (and on again afterwards), its point
// size from the preference and the render scale, on both drawing paths; its
// bounds, pick tree and pick information. Exits 77 without a GL context.
#include "core/preferences.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/glitem.h"
#include "render/drawable/pointdrawable.h"
#include "render/viewer/rawmodel.h"
#include "support/pixelframe.h"

#include <QtTest>

#include <cfloat>

class TestPointDrawable : public QObject
{
    Q_OBJECT

public:
    CPixelFrame m_qFrame;

private slots:
    // QtTest calls this after each test function and each data row, also when a check has failed,
    // so the render scale hook and the changed preferences do not reach the next run.
    void cleanup()
    {
        DrawableServices() = SDrawableServices();
        CPreferences::Instance().SetInt("Display.PointSize", 8, 8);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
    }

    void DrawnOnTopWithItsSize_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::addColumn<double>("dSize");
        QTest::addColumn<int>("nPreference");
        QTest::addColumn<double>("dScale");
        QTest::addColumn<float>("fExpected");
        // Each size case runs once per drawing path, display lists and buffers, and has to give
        // the same picture on both.
        for (bool bLists : {true, false}) {
            const char* sPath = bLists ? "lists" : "buffers";
            // A size of -1 leaves the choice to the preference, and the render scale multiplies
            // it: 8 * 2 = 16 pixels.
            QTest::newRow(qPrintable(QString("%1, preference 8 at scale 2").arg(sPath)))
                << bLists << -1.0 << 8 << 2.0 << 16.0f;
            QTest::newRow(qPrintable(QString("%1, own size 4").arg(sPath))) << bLists << 4.0 << 8 << 1.0 << 4.0f;
            // A size of 0 is treated like no size at all, so the preference of 6 is used.
            QTest::newRow(qPrintable(QString("%1, unusable size 0").arg(sPath))) << bLists << 0.0 << 6 << 1.0 << 6.0f;
        }
    }
    void DrawnOnTopWithItsSize()
    {
        QFETCH(bool, bLists);
        QFETCH(double, dSize);
        QFETCH(int, nPreference);
        QFETCH(double, dScale);
        QFETCH(float, fExpected);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CPreferences::Instance().SetInt("Display.PointSize", nPreference, 8);
        // The scale is captured by value because the hook stays installed after this function
        // returns, until cleanup replaces it.
        DrawableServices().m_fnRenderScale = [dScale]() { return dScale; };
        QOpenGLFunctions_2_1* pGl = m_qFrame.Gl();

        CPointDrawable d(1, 10, -1);
        d.SetWireframeColor(Qt::green);
        d.SetPointSize(dSize);
        // The point lies at z = 0.5 and the square at z = -0.5. With depth testing on, the square
        // would hide it, so green in the centre shows that the test was off for the point.
        d.SetPosition(DVector3D(0.0, 0.0, 0.5));

        // A red square in front of the point, drawn with depth testing on.
        m_qFrame.Clear();
        CSurfaceShaderProgram* p = GetDrawProgram(d);
        QVERIFY(p);
        p->bind();
        SetupFlat(p, d, false, false);
        p->SetConstColor(Qt::red);
        pGl->glBegin(GL_QUADS);
        pGl->glVertex3f(-0.8f, -0.8f, -0.5f);
        pGl->glVertex3f(0.8f, -0.8f, -0.5f);
        pGl->glVertex3f(0.8f, 0.8f, -0.5f);
        pGl->glVertex3f(-0.8f, 0.8f, -0.5f);
        pGl->glEnd();
        QVERIFY(!d.NeedsUpdate());
        // This frame has to keep the square drawn just before, since the check for red at 0.6
        // relies on it; the later call without the two flags draws the moved point.
        QVERIFY(m_qFrame.Frame(d, false, false));

        const int c = CPixelFrame::Px(0.0);
        QVERIFY(m_qFrame.Around(c, c, Qt::green));
        // The position 0.6 is inside the square, which ends at 0.8, and well clear of the point,
        // so the point has not spread over it.
        QVERIFY(m_qFrame.Around(CPixelFrame::Px(0.6), CPixelFrame::Px(0.6), Qt::red));
        QVERIFY(pGl->glIsEnabled(GL_DEPTH_TEST));
        GLfloat fSize = 0.0f;
        pGl->glGetFloatv(GL_POINT_SIZE, &fSize);
        QCOMPARE(fSize, fExpected);
        // The point covers a square of its size: its side in pixels.
        int nGreen = m_qFrame.Count(Qt::green);
        // The allowance of 2n + 1 is what one more row and column add to a square of side n: for n
        // = 16, 256 pixels may be off by 33.
        QVERIFY2(qAbs(nGreen - int(fExpected * fExpected)) <= int(2 * fExpected) + 1, qPrintable(QString::number(nGreen)));

        // Display lists never make the raw model; buffers fill it once.
        QCOMPARE(d.GetRawModel().IsNull(), bLists);
        QCOMPARE(d.GetRawModel().m_nVertexCount, bLists ? qint64(0) : qint64(1));
        // The drawable stays dirty on the display list path and is clean after a frame on the
        // buffer path.
        QCOMPARE(d.IsDirty(), bLists);

        // Moved, the next frame shows it at the new place.
        d.SetPosition(DVector3D(-0.9, -0.9, 0.5));
        QVERIFY(m_qFrame.Frame(d));
        QVERIFY(m_qFrame.Around(CPixelFrame::Px(-0.9), CPixelFrame::Px(-0.9), Qt::green));
        QVERIFY(!m_qFrame.Around(c, c, Qt::green));
    }

    void BoundsPickTreeAndPickInfo()
    {
        CPointDrawable d(1, 10, -1);
        const DVector3D dPoint(0.25, -2.0, 0.125);
        d.SetPosition(dPoint);
        // Setting the same position twice must not leave a second point in the pick tree; the
        // count below stays 1.
        d.SetPosition(dPoint);
        // The box around a single point is widened by DBL_EPSILON on each side. The expected
        // values use the same arithmetic, so any rounding at -2.0 is the same in both.
        const DVector3D e(DBL_EPSILON, DBL_EPSILON, DBL_EPSILON);
        QCOMPARE(d.GetBoundsMin(), dPoint - e);
        QCOMPARE(d.GetBoundsMax(), dPoint + e);
        QCOMPARE(d.GetPickTree()->GetCount(), qint64(1));
        const CGLItem* pItem = d.GetPickTree()->FirstMatching(-1, true);
        // The kind is checked first because the casts below are static: only an item of kind 1 may
        // be read as a CGLPoint.
        QVERIFY(pItem && pItem->m_nKind == 1);
        QCOMPARE(static_cast<const CGLPoint*>(pItem)->m_nIndex, IVector3D(1, 1, 1));
        QCOMPARE(static_cast<const CGLPoint*>(pItem)->m_dValue, 999999.0);

        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        QMatrix4x4 qView;
        qView.translate(1.0f, 0.0f, 0.0f);
        d.ExtendBounds(dMin, dMax, qView);
        // The view moves x by 1, from 0.25 to 1.25, and leaves y at -2. QCOMPARE is tolerant for
        // doubles, so a margin of DBL_EPSILON would not matter here.
        QCOMPARE(dMin[0], 1.25);
        QCOMPARE(dMax[1], -2.0);

        SPickHit qHit;
        // Deliberately far from the point: GetPickInfo has to answer with the drawable's own
        // position and not with the one in the hit.
        qHit.m_dPosition = DVector3D(9, 9, 9);
        DVector3D dPosition;
        IVector3D nIndex(5, 5, 5);
        QString sName("x");
        QString sText("y");
        double dValue = 0.0;
        d.GetPickInfo(qHit, dPosition, nIndex, sName, dValue, sText);
        QCOMPARE(dPosition, dPoint);
        QCOMPARE(nIndex, IVector3D(0, 0, 0));
        QVERIFY(sName.isEmpty() && sText.isEmpty());
        QCOMPARE(dValue, DBL_MAX);
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestPointDrawable>(argc, argv);
}

#include "tst_pointdrawable.moc"
