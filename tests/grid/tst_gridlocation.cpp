// Cell location (Newton inversion of a cell, box-tree search) and face edges
// (point on polyline, shared-edge test) over blocks built in memory.

#include "grid/grid.h"
#include "support/gridfixture.h"

#include <QtTest>

#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(DVector3D)

namespace {
std::unique_ptr<IGrid> Block(const IVector3D& n, const GridFixture::PointFunction& f)
{
    return std::unique_ptr<IGrid>(GridFixture::MakeStorage(n, f));
}

// A block from x = 0 to 1, y = 0 to 1, z = 0 to 1 in steps of 1/2, whose
// low-k face is the plane z = 0, turned about the line x = 1, z = 0 when
// dAngle is given (degrees), and with j running backwards when bReverseJ.
std::unique_ptr<IGrid> Plate(double dX0, double dAngle, bool bReverseJ, double dY0 = 0.0)
{
    const double c = std::cos(dAngle * M_PI / 180.0), s = std::sin(dAngle * M_PI / 180.0);
    return Block(IVector3D(3, 3, 3), [=](int, qint64 i, qint64 j, qint64 k) {
        const double u = (i - 1) / 2.0, t = (k - 1) / 2.0;
        const double y = dY0 + (bReverseJ ? (3 - j) / 2.0 : (j - 1) / 2.0);
        if (dX0 < 1.0)
            return DVector3D(dX0 + u, y, t); // the first block, unturned
        return DVector3D(1.0 + u * c - t * s, y, u * s + t * c);
    });
}
}

class TestGridLocation : public QObject
{
    Q_OBJECT

private slots:
    void pointInUnitCell_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<bool>("bInside");
        QTest::newRow("centre") << 0.5 << 0.5 << 0.5 << true;
        QTest::newRow("corner") << 1.0 << 1.0 << 0.0 << true;
        QTest::newRow("on a face") << 1.0 << 0.3 << 0.7 << true;
        QTest::newRow("just outside") << 1.000001 << 0.5 << 0.5 << false;
        QTest::newRow("far outside") << -3.0 << 0.5 << 0.5 << false;
    }

    void pointInUnitCell()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(bool, bInside);
        auto pCube = Block(IVector3D(2, 2, 2), [](int, qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i - 1), double(j - 1), double(k - 1));
        });
        QCOMPARE(pCube->IsPointInCell(DVector3D(x, y, z), 1, 1, 1), bInside);
    }

    void collapsedCellIsNeverInside()
    {
        auto pFlat = Block(IVector3D(2, 2, 2), [](int, qint64 i, qint64 j, qint64) {
            return DVector3D(double(i - 1), double(j - 1), 0.0);
        });
        QVERIFY(!pFlat->IsPointInCell(DVector3D(0.5, 0.5, 0.0), 1, 1, 1));
    }

    // In a sheared, stretched block every point found lies in the cell that
    // was used to make it; points outside the block give (-1, -1, -1).
    void findsCellsThroughTheBoxTree()
    {
        auto fMap = [](double i, double j, double k) {
            return DVector3D(i + 0.3 * j, 1.5 * j + 0.02 * i * i, k + 0.1 * i);
        };
        auto pGrid = Block(IVector3D(30, 12, 9), [&](int, qint64 i, qint64 j, qint64 k) {
            return fMap(double(i), double(j), double(k));
        });
        QCOMPARE(pGrid->FindCell(fMap(5.5, 5.5, 5.5)), IVector3D(-1, -1, -1)); // no tree yet
        pGrid->BuildBoxTree();
        for (qint64 i = 1; i < 30; i += 3) {
            for (qint64 j = 1; j < 12; j += 2) {
                for (qint64 k = 1; k < 9; k += 2) {
                    // Interior of the cell in i and j; k is linear in the map,
                    // so any fraction stays inside.
                    const DVector3D p = fMap(i + 0.37, j + 0.61, k + 0.13);
                    QCOMPARE(pGrid->FindCell(p), IVector3D(i, j, k));
                }
            }
        }
        QCOMPARE(pGrid->FindCell(fMap(-2.0, 3.0, 3.0)), IVector3D(-1, -1, -1));
        // A point on the face between two cells belongs to both; the first
        // met is returned.
        const DVector3D dShared = fMap(2.0, 3.5, 4.5);
        QVERIFY(pGrid->IsPointInCell(dShared, 1, 3, 4));
        QVERIFY(pGrid->IsPointInCell(dShared, 2, 3, 4));
        QCOMPARE(pGrid->FindCell(dShared), IVector3D(1, 3, 4));
    }

    void pointOnPolyline_data()
    {
        QTest::addColumn<DVector3D>("dPoint");
        QTest::addColumn<qint64>("nExpected");
        QTest::newRow("first vertex") << DVector3D(0, 0, 0) << qint64(0);
        QTest::newRow("middle of segment 1") << DVector3D(1.5, 0, 0) << qint64(1);
        QTest::newRow("inner vertex") << DVector3D(1, 0, 0) << qint64(0);
        QTest::newRow("last vertex") << DVector3D(2, 0, 0) << qint64(1);
        QTest::newRow("1e-6 off") << DVector3D(1.5, 1e-6, 0) << qint64(-1);
        QTest::newRow("beyond the end") << DVector3D(2.5, 0, 0) << qint64(-1);
    }

    void pointOnPolyline()
    {
        QFETCH(DVector3D, dPoint);
        QFETCH(qint64, nExpected);
        auto pGrid = Block(IVector3D(2, 2, 2), GridFixture::DefaultPoint);
        const QVector<DVector3D> qLine = {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(2, 0, 0)};
        QCOMPARE(pGrid->FindPointOnPolyline(dPoint, qLine), nExpected);
        QCOMPARE(pGrid->FindPointOnPolyline(dPoint, QVector<DVector3D>()), qint64(-1));
    }

    // The low-k face of the first plate and the low-k face of a second plate
    // meet along x = 1, z = 0 (edge 3 of the first, edge 1 of the second).
    void sharedEdges_data()
    {
        QTest::addColumn<double>("dAngle");
        QTest::addColumn<bool>("bReverseJ");
        QTest::addColumn<bool>("bShared");
        QTest::newRow("continuous") << 0.0 << false << true;
        QTest::newRow("bent 20 degrees") << 20.0 << false << true;
        QTest::newRow("bent 40 degrees") << 40.0 << false << false;
        QTest::newRow("normals opposite, 170 degrees apart") << 10.0 << true << true;
        QTest::newRow("normals opposite, bent 40") << 40.0 << true << false;
        QTest::newRow("folded back over the first") << 180.0 << false << false;
    }

    void sharedEdges()
    {
        QFETCH(double, dAngle);
        QFETCH(bool, bReverseJ);
        QFETCH(bool, bShared);
        auto pA = Plate(0.0, 0.0, false);
        auto pB = Plate(1.0, dAngle, bReverseJ);
        QCOMPARE(pA->SharesFaceEdge(4, 3, pB.get(), 4, 1), bShared);
        QCOMPARE(pB->SharesFaceEdge(4, 1, pA.get(), 4, 3), bShared);
        QVERIFY(!pA->SharesFaceEdge(4, 1, pB.get(), 4, 1)); // the far edge, x = 0
    }

    // Edges that overlap along part of their length: only the overlapping
    // stretch of the first edge is checked.
    void partlyOverlappingEdges()
    {
        auto pA = Plate(0.0, 0.0, false);
        auto pB = Plate(1.0, 0.0, false, 0.5);
        QVERIFY(pA->SharesFaceEdge(4, 3, pB.get(), 4, 1));
        auto pFar = Plate(1.0, 0.0, false, 1.5);
        QVERIFY(!pA->SharesFaceEdge(4, 3, pFar.get(), 4, 1)); // apart along y
    }

    void faceEdgeLists()
    {
        // A face warped along the edge: each point's normal comes from the
        // cell after it, and the last repeats the one before.
        auto pGrid = Block(IVector3D(4, 2, 2), [](int, qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j), double(k) + 0.3 * i * i * (j - 1));
        });
        const QVector<DVector3D>& qPoints = pGrid->GetFaceEdgePoints(4, 0); // along i at j = 1, k = 1
        const QVector<DVector3D>& qNormals = pGrid->GetFaceEdgePoints2(4, 0);
        const QVector<DVector3D>& qInward = pGrid->GetFaceEdgePoints3(4, 0);
        QCOMPARE(qPoints.size(), 4);
        QCOMPARE(qNormals.size(), 4);
        QCOMPARE(qPoints.at(2), DVector3D(3, 1, 1));
        QCOMPARE(qInward.at(2).x, 0.0);
        QCOMPARE(qInward.at(2).y, 1.0);
        QVERIFY(qFuzzyCompare(qInward.at(2).z, 2.7));
        QVERIFY(qNormals.at(0) != qNormals.at(1));
        QCOMPARE(qNormals.at(3), qNormals.at(2));
        QCOMPARE(pGrid->GetFaceEdgeMin(4, 0), DVector3D(1, 1, 1));
        QCOMPARE(pGrid->GetFaceEdgeMax(4, 0), DVector3D(4, 1, 1));
        QVERIFY(pGrid->FaceEdgeOverlapsBox(4, 0, DVector3D(4, 0, 0), DVector3D(9, 9, 9)));
        QVERIFY(!pGrid->FaceEdgeOverlapsBox(4, 0, DVector3D(4.1, 0, 0), DVector3D(9, 9, 9)));
    }
};

QTEST_MAIN(TestGridLocation)
#include "tst_gridlocation.moc"
