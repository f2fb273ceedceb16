// The point cloud drawable without drawing: its points in the JSON and
// byte display states (damaged ones included), the point size and sphere
// radius rules, the selection of points, picking and bounds.
#include "core/preferences.h"
#include "render/drawable/coordinatesurface.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/glitem.h"
#include "support/pickpoints.h"
#include "support/testselectable.h"

#include <QDataStream>
#include <QJsonArray>
#include <QtTest>

#include <cfloat>

// With the element type declared, Qt also accepts QVector<DVector3D> as a meta type, which the
// data columns and QFETCH below need.
Q_DECLARE_METATYPE(DVector3D)

namespace {

// The smallest and largest coordinates are spread over different points and both signs occur, so
// swapped axes or a bound taken from a single point would show.
const QVector<DVector3D> Three{DVector3D(1, 2, 3), DVector3D(-4, 5.5, 6), DVector3D(7, 8, -9)};

} // namespace

class TestPointCloud : public QObject
{
    Q_OBJECT

private slots:
    void JsonPointList_data()
    {
        QTest::addColumn<QJsonValue>("qList");
        QTest::addColumn<QVector<DVector3D>>("qPoints");
        // A bad entry still takes its place in the cloud, as a point at the origin. The short
        // array {4, 5} becomes (0, 0, 0) and not (4, 5, 0).
        QTest::newRow("arrays, short array, string")
            << QJsonValue(QJsonArray{QJsonArray{1, 2, 3}, QJsonArray{4, 5}, "x"})
            << QVector<DVector3D>{DVector3D(1, 2, 3), DVector3D(), DVector3D()};
        // Inside an array of sufficient length only the bad component turns to 0, so {1, "a", 3}
        // reads as (1, 0, 3). Elements after the third are ignored.
        QTest::newRow("non-number element, longer array")
            << QJsonValue(QJsonArray{QJsonArray{1, "a", 3}, QJsonArray{1, 2, 3, 4}})
            << QVector<DVector3D>{DVector3D(1, 0, 3), DVector3D(1, 2, 3)};
        QTest::newRow("no array") << QJsonValue("points") << QVector<DVector3D>();
        // Undefined marks the case without any "xyzList" key; JsonPointList then leaves the key
        // out of the object.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QVector<DVector3D>();
    }
    void JsonPointList()
    {
        QFETCH(QJsonValue, qList);
        QFETCH(QVector<DVector3D>, qPoints);
        // The cloud starts with three points, so an expected empty list proves that a missing or
        // unusable "xyzList" clears the old points instead of keeping them.
        CPointCloudDrawable d(Three, 1, 1, -1);
        QJsonObject o = d.WriteDisplayState();
        QCOMPARE(o.value("xyzList").toArray().size(), 3);
        o.remove("xyzList");
        if (!qList.isUndefined())
            o.insert("xyzList", qList);
        // The answer stays true for all these lists: damage to the points does not make the read
        // fail.
        QVERIFY(d.ReadDisplayState(o, 1.0));
        QCOMPARE(d.GetPoints(), qPoints);
    }

    void JsonRoundTripTellsTheOwner()
    {
        CTestSelectable sOwner(1, 1, 1, -1, false);
        QList<ISelectable*> qUpdated;
        // The hook holds a reference to the local qUpdated, so it is taken out again at the end of
        // the function, before that list is gone.
        DrawableServices().m_fnUpdateSelectable = [&](ISelectable* p) { qUpdated << p; };
        CPointCloudDrawable a(Three, 1, 1, -1);
        CPointCloudDrawable b(QVector<DVector3D>(), 1, 1, -1);
        b.SetSelectable(&sOwner);
        QVERIFY(b.ReadDisplayState(a.WriteDisplayState(), 1.0));
        QCOMPARE(b.GetPoints(), Three);
        // Exactly one notice, for the owner of b. The cloud a has no owner and only wrote its
        // state.
        QCOMPARE(qUpdated, QList<ISelectable*>({&sOwner}));
        QVERIFY(!b.IsGeometryBuilt());
        DrawableServices().m_fnUpdateSelectable = nullptr;
    }

    // The bytes: base state, count, three doubles per point. A count that
    // the bytes do not hold, or bytes cut inside a point, leave an empty
    // cloud and the base's answer; damaged base bytes change nothing.
    void ByteStates_data()
    {
        // nCut above 0 keeps that many bytes of point data after the count, 0 keeps everything and
        // a negative value keeps only the first 20 bytes. An nCount of -1 leaves the stored count
        // as it is.
        QTest::addColumn<int>("nCut");
        QTest::addColumn<qint32>("nCount");
        QTest::addColumn<bool>("bResult");
        QTest::addColumn<int>("nPoints");
        QTest::newRow("whole") << 0 << qint32(-1) << true << 3;
        // A point takes 3 * 8 = 24 bytes, so 32 bytes hold the first point and the x of the
        // second. The complete first point is dropped as well.
        QTest::newRow("cut in the second point") << 24 + 8 << qint32(-1) << true << 0;
        // Two billion points would need 48 GB, so the count has to be checked against the bytes
        // present before it is used as a size.
        QTest::newRow("count past the bytes") << 0 << qint32(2000000000) << true << 0;
        QTest::newRow("negative count") << 0 << qint32(-5) << true << 0;
        QTest::newRow("base cut short") << -1 << qint32(-1) << false << 2;
    }
    void ByteStates()
    {
        QFETCH(int, nCut);
        QFETCH(qint32, nCount);
        QFETCH(bool, bResult);
        QFETCH(int, nPoints);
        CPointCloudDrawable a(Three, 1, 1, -1);
        QByteArray q = a.SaveToByteArray();
        // Header: the base bytes (length + bytes), then the count.
        QDataStream s(q);
        QByteArray qBase;
        s >> qBase;
        // QDataStream writes a byte array as a 4 byte length followed by its content, which puts
        // the count right behind both.
        const int nCountAt = 4 + qBase.size();
        if (nCount != -1) {
            QByteArray qCount;
            // Written through a QDataStream so that the new count has the same width and byte
            // order as the one it replaces.
            QDataStream(&qCount, QIODevice::WriteOnly) << nCount;
            q.replace(nCountAt, 4, qCount);
        }
        if (nCut > 0)
            q.truncate(nCountAt + 4 + nCut);
        if (nCut < 0)
            q = q.left(20);
        // Two points to begin with tell the outcomes apart: 0 afterwards means the cloud was
        // emptied, 2 that the load left it alone, 3 that it was loaded.
        CPointCloudDrawable b(QVector<DVector3D>{DVector3D(), DVector3D()}, 1, 1, -1);
        QCOMPARE(b.LoadFromByteArray(q, 1.0), bResult);
        QCOMPARE(b.GetPoints().size(), nPoints);
        if (nPoints == 3)
            QCOMPARE(b.GetPoints(), Three);
    }

    void PointSizeAndSphereRadius()
    {
        CPreferences::Instance().SetInt("Display.PointSize", 5, 8);
        CPointCloudDrawable d(Three, 1, 1, -1);
        // The cloud has been given no size yet, so the preference of 5 applies. A size of 0 falls
        // back to it in the same way, and only the 3 set later overrides it.
        QCOMPARE(d.GetEffectivePointSize(), 5.0);
        d.m_dPointSize = 0.0;
        QCOMPARE(d.GetEffectivePointSize(), 5.0);
        d.m_dPointSize = 3.0;
        QCOMPARE(d.GetEffectivePointSize(), 3.0);
        CPreferences::Instance().SetInt("Display.PointSize", 8, 8);

        QMatrix4x4 qProjection;
        qProjection(0, 0) = 0.002f;
        d.m_dSphereRadiusScale = 2.0;
        // The values fit 0.015 * scale / |m00|: 0.015 * 2 / 0.002 = 15, with the sign of the
        // matrix element ignored. The tolerance allows for 0.002 not being exact as a float.
        QVERIFY(qAbs(d.GetSphereRadius(qProjection) - 15.0) < 1e-4);
        qProjection(0, 0) = -0.002f;
        QVERIFY(qAbs(d.GetSphereRadius(qProjection) - 15.0) < 1e-4);
        qProjection(0, 0) = 0.0f;
        // With a zero element there is nothing to divide by, and the radius stays at 0.015 * 2 =
        // 0.03.
        QCOMPARE(d.GetSphereRadius(qProjection), 0.03);
    }

    void SelectedPoints()
    {
        CPointCloudDrawable d(Three, 1, 1, -1);
        // The flags run parallel to the points; the chosen ones replace the cloud's list and keep
        // their order.
        d.SetSelectedPoints(Three, {true, false, true});
        QCOMPARE(d.GetPoints(), QVector<DVector3D>({Three[0], Three[2]}));
        // Missing flags count as unset.
        d.SetSelectedPoints(Three, {false, true});
        QCOMPARE(d.GetPoints(), QVector<DVector3D>({Three[1]}));
        d.SetSelectedPoints(Three, {});
        QVERIFY(d.GetPoints().isEmpty());
    }

    void PickingAndBounds()
    {
        CPointCloudDrawable d(Three, 1, 1, -1);
        QVERIFY(d.NeedsUpdate());
        d.UpdateGeometry();
        // Each bound is taken per axis: the minimum has its x from the second point, its y from
        // the first and its z from the third.
        QCOMPARE(d.GetBoundsMin(), DVector3D(-4, 2, -9));
        QCOMPARE(d.GetBoundsMax(), DVector3D(7, 8, 6));
        QVector<CGLPoint*> q = PickPoints(d.GetPickTree());
        QCOMPARE(q.size(), 3);
        // The tree may hold the points in another order than the list, so each is matched through
        // its index, whose i is the position in the list.
        for (CGLPoint* p : q)
            QCOMPARE(p->m_dPosition, Three[int(p->m_nIndex.i)]);

        SPickHit h;
        h.m_dPosition = Three[1];
        h.m_nPayload = IVector3D(1, 0, 0);
        DVector3D dPosition;
        // The outputs start with other values on purpose, so the checks show that GetPickInfo
        // overwrites them. The payload's 1 is not passed on as an index, and DBL_MAX is returned
        // as the value.
        IVector3D nIndex(5, 5, 5);
        QString sVariable = "x", sText = "y";
        double dValue = 0.0;
        d.GetPickInfo(h, dPosition, nIndex, sVariable, dValue, sText);
        QCOMPARE(dPosition, Three[1]);
        QCOMPARE(nIndex, IVector3D(0, 0, 0));
        QVERIFY(sVariable.isEmpty() && sText.isEmpty());
        QCOMPARE(dValue, DBL_MAX);

        // The box starts inside out, so the first point replaces every limit.
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        QMatrix4x4 qView;
        qView.translate(1, 0, 0);
        d.ExtendBounds(dMin, dMax, qView);
        // The view matrix is applied before the limits are taken: the smallest x, -4, moves by 1
        // to -3, while z keeps its 6.
        QCOMPARE(dMin[0], -3.0);
        QCOMPARE(dMax[2], 6.0);

        // An empty cloud builds nothing and picks nothing.
        d.SetPoints({});
        d.UpdateGeometry();
        QVERIFY(PickPoints(d.GetPickTree()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPointCloud)
#include "tst_pointcloud.moc"
