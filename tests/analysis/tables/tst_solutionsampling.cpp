// The geometry of solution samples: the barycentric test, line points tied
// to triangles or nearest points, values of a linear field, the cut of a
// triangulated surface by a plane (checked against VTK's cutter run by
// Debian's python3-vtk9), chaining and resampling by arc length.
#include "analysis/tables/solutionsampling.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cmath>

// QTest::addColumn and QFETCH need the type to be known to Qt's meta-type system. The declaration
// must stand at global scope, ahead of its first use in a data table.
Q_DECLARE_METATYPE(DVector3D)

inline char* toString(const DVector3D& d)
{
    // QCOMPARE prints failing values through this overload and frees the returned string itself.
    // Seventeen significant digits tell any two doubles apart, so a difference in the last bit
    // still shows in the message.
    return QTest::toString(QString("(%1, %2, %3)").arg(d.x, 0, 'g', 17).arg(d.y, 0, 'g', 17).arg(d.z, 0, 'g', 17));
}

namespace {

using namespace SolutionSampling;

// A grid of nx x ny points on the sheet z = 0.3 x - 0.2 y (+ 0.1 y^2 when
// bent), split into two triangles per cell.
SSampleSurface Sheet(int nx, int ny, double dStep, bool bBent)
{
    // Points are stored row by row, so grid point (i, j) has index j * nx + i, and the triangle
    // loop below relies on this order.
    SSampleSurface s;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x = i * dStep;
            const double y = j * dStep;
            s.qPoints << DVector3D(x, y, 0.3 * x - 0.2 * y + (bBent ? 0.1 * y * y : 0.0));
            // The size is read before the append, so ids run 0, 1, 2 and equal the point indices.
            s.qNodeIds << qint64(s.qNodeIds.size());
        }
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            // The cell's first corner is a, and both triangles share the diagonal from a to a + nx
            // + 1. With nx = 9, i = 1 and j = 2, a is 19 and the triangles are 19, 20, 29 and 19,
            // 29, 28.
            const qint64 a = j * nx + i;
            s.qTriangles << SSurfaceTriangle{a, a + 1, a + nx + 1, -1} << SSurfaceTriangle{a, a + nx + 1, a + nx, -1};
        }
    return s;
}

QVector<qint64> FlatIndices(const SSampleSurface& s)
{
    // CutTriangles takes three consecutive indices for each triangle, so the fourth member of
    // SSurfaceTriangle is left out.
    QVector<qint64> q;
    for (const SSurfaceTriangle& t : s.qTriangles)
        q << t.nA << t.nB << t.nC;
    return q;
}

double Field(const DVector3D& p)
{
    // Being linear, the field is reproduced by barycentric weights inside a flat triangle up to
    // rounding, so the tests can compare with it directly.
    return 2.0 * p.x - 3.0 * p.y + 0.5 * p.z + 1.0;
}

} // namespace

// The tests call the free functions of SolutionSampling directly, with no filter, simulation or
// view behind them. Expected values are worked out by hand, except in the last test, which gets
// them from a Python process.
class TestSolutionSampling : public QObject
{
    Q_OBJECT

private slots:
    void pointInTriangle_data()
    {
        QTest::addColumn<DVector3D>("dPoint");
        QTest::addColumn<bool>("bInside");
        QTest::newRow("centre") << DVector3D(0.25, 0.25, 0) << true;
        // In this unit triangle the weight of the third corner equals y. A weight of -1e-7 still
        // counts as inside and -2e-6 in the next row does not, so the tolerance must stay between
        // the two.
        QTest::newRow("on an edge, -1e-7") << DVector3D(0.5, -1e-7, 0) << true;
        QTest::newRow("beside an edge, -2e-6") << DVector3D(0.5, -2e-6, 0) << false;
        // Height above the plane is ignored: the point is judged by its projection onto the
        // triangle.
        QTest::newRow("above the plane") << DVector3D(0.25, 0.25, 7) << true;
        QTest::newRow("outside") << DVector3D(1, 1, 0) << false;
    }
    void pointInTriangle()
    {
        QFETCH(DVector3D, dPoint);
        QFETCH(bool, bInside);
        double u = 0, v = 0, w = 0;
        QCOMPARE(PointInTriangle(dPoint, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u, v, w), bInside);
        // The weights add up to 1 for the outside rows as well. At (1, 1) they are -1, 1 and 1.
        QCOMPARE(u + v + w, 1.0);
        // These corners lie on one line and span no area. The call must return false and also
        // reset the weights, which would otherwise still add up to 1 from the call before.
        QVERIFY(!PointInTriangle({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, u, v, w));
        QCOMPARE(u + v + w, 0.0);
    }

    void linePoints()
    {
        QCOMPARE(LinePoints({0, 0, 0}, {2, 4, 6}, 2), QVector<DVector3D>({{0, 0, 0}, {2, 4, 6}}));
        // A single point is the start of the line. A step of length / (count - 1) would divide by
        // zero here, so this count is a case of its own.
        QCOMPARE(LinePoints({1, 1, 1}, {2, 4, 6}, 1), QVector<DVector3D>({{1, 1, 1}}));
        QVERIFY(LinePoints({1, 1, 1}, {2, 4, 6}, 0).isEmpty());
        QCOMPARE(LinePoints({0, 0, 0}, {4, 0, 0}, 5)[3], DVector3D(3, 0, 0));
    }

    // Off the surface a sample takes the nearest triangle with clamped weights.
    void clampedTie()
    {
        SSampleSurface s;
        s.qPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        s.qNodeIds = {0, 1, 2};
        s.qTriangles = {SSurfaceTriangle{0, 1, 2, -1}};
        // The raw weights of (5, -1) are -3, 5 and -1. The nearest place on the triangle is its
        // corner (1, 0, 0), hence the weights 0, 1 and 0, and the hit still counts as found.
        const SLineTies t = TieLinePoints(s, {{5, -1, 0}}, 4);
        QVERIFY(t.qHits[0].bFound);
        QCOMPARE(t.qHits[0].dWeightA, 0.0);
        QCOMPARE(t.qHits[0].dWeightB, 1.0);
        QCOMPARE(t.qHits[0].dWeightC, 0.0);
    }

    // On a triangulated surface a linear field is sampled exactly.
    void linearFieldOnTriangles()
    {
        const SSampleSurface s = Sheet(9, 7, 0.5, false);
        const auto fnOnSheet = [](double x, double y) { return DVector3D(x, y, 0.3 * x - 0.2 * y); };
        // The sheet covers x from 0 to 4 and y from 0 to 3 and is flat when not bent. With both
        // ends on it, the whole line lies on the surface and each sample must hit a triangle.
        const QVector<DVector3D> qLine = LinePoints(fnOnSheet(0.2, 0.1), fnOnSheet(3.7, 2.9), 23);
        const SLineTies t = TieLinePoints(s, qLine, 4);
        // The callback fills in the value of a point and returns whether there is one.
        const auto fnValue = [&](qint64 n, double& d) {
            d = Field(s.qPoints[int(n)]);
            return true;
        };
        for (int i = 0; i < qLine.size(); ++i) {
            QVERIFY(t.qHits[i].bFound);
            const SSurfaceTriangle& tri = s.qTriangles[int(t.qHits[i].nTriangle)];
            const DVector3D dOnSurface = s.qPoints[int(tri.nA)] * t.qHits[i].dWeightA +
                                         s.qPoints[int(tri.nB)] * t.qHits[i].dWeightB +
                                         s.qPoints[int(tri.nC)] * t.qHits[i].dWeightC;
            // Blending the corners with the weights must give back the sample itself, which checks
            // the triangle and its weights together.
            QVERIFY((dOnSurface - qLine[i]).Length() < 1e-12);
            // Along the line the field falls from 1.12 to about -0.035 and so passes zero, where a
            // relative comparison would be too strict. An absolute bound is used instead.
            QVERIFY(std::fabs(TiedValue(s, t, i, fnValue) - Field(qLine[i])) < 1e-12);
        }
        // A corner without a value leaves the triangle; no point at all: missing.
        const auto fnNone = [](qint64, double&) { return false; };
        QCOMPARE(TiedValue(s, t, 0, fnNone), 999999.0);
        // The line has 23 samples, so index 99 is out of range and must read missing rather than
        // run past the arrays.
        QCOMPARE(TiedValue(s, t, 99, fnValue), 999999.0);
    }

    void pointCloudBlend()
    {
        SSampleSurface s;
        s.qPoints = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {3, 3, 0}, {9, 9, 9}};
        // The surface has no triangles, so samples are tied to their nearest points, at most 4 of
        // the 5. The second sample lies 5e-7 from point 1.
        const SLineTies t = TieLinePoints(s, {{0.5, 0.5, 0}, {1, 0, 5e-7}}, 4);
        QCOMPARE(t.qNearest[0].size(), 4);
        double dSum = 0;
        for (const SNodeWeight& w : t.qNearest[0])
            dSum += w.dWeight;
        QVERIFY(std::fabs(dSum - 1.0) < 1e-12);
        QVERIFY(!t.qExact[0]);
        // Weights are inverse distances divided by their sum. The squared distances from (0.5,
        // 0.5, 0) to the four nearest points are 0.5, 0.5, 2.5 and 12.5. The first weight is then
        // 1.414 / 3.744, about 0.378; the point at (9, 9, 9) is left out.
        const double d0 = 1.0 / std::sqrt(0.5);
        QVERIFY(std::fabs(t.qNearest[0][0].dWeight - d0 / (2 * d0 + 1.0 / std::sqrt(2.5) + 1.0 / std::sqrt(12.5))) <
                1e-12);
        // A sample this close to a point takes that point alone, with no blend, which also avoids
        // dividing by a tiny distance. Its value is then exactly that of point 1, 10.
        QVERIFY(t.qExact[1]);
        QCOMPARE(t.qNearest[1].size(), 1);
        QCOMPARE(t.qNearest[1][0].nIndex, qint64(1));
        const auto fnValue = [&](qint64 n, double& d) {
            d = 10.0 * n;
            return true;
        };
        QCOMPARE(TiedValue(s, t, 1, fnValue), 10.0);
        // No surface point: samples without ties.
        const SLineTies tEmpty = TieLinePoints(SSampleSurface(), {{0, 0, 0}}, 4);
        QVERIFY(!tEmpty.qHits[0].bFound && tEmpty.qNearest[0].isEmpty());
    }

    void cutWithVertexInPlane()
    {
        // Vertex 0 lies in x = 0, the opposite edge crosses it.
        const QVector<DVector3D> qPoints{{0, 0, 0}, {-1, 1, 0}, {1, 1, 0}};
        // The corners lie at distances 0, -1 and 1 from the plane. The corner in the plane belongs
        // to two edges but must give one end of one segment, not a duplicate or a segment without
        // length.
        const QVector<SIntersectionSegment> q = CutTriangles(qPoints, {10, 11, 12}, {0, 1, 2}, {1, 0, 0}, 0.0);
        QCOMPARE(q.size(), 1);
        QCOMPARE(q[0].sStart.dPoint, DVector3D(0, 0, 0));
        // An end on a corner names that node twice.
        QCOMPARE(q[0].sStart.nNodeA, qint64(10));
        QCOMPARE(q[0].sStart.nNodeB, qint64(10));
        QCOMPARE(q[0].sEnd.dPoint, DVector3D(0, 1, 0));
        // The opposite edge runs from x = -1 to x = 1, so the plane meets it halfway.
        QCOMPARE(q[0].sEnd.dT, 0.5);
        // Indices outside the points are skipped.
        QVERIFY(CutTriangles(qPoints, {}, {0, 1, 7}, {1, 0, 0}, 0.0).isEmpty());
    }

    void chainTakesThePieceOfTheFirstSegment()
    {
        // Only the end points are filled in, so the chain has to be found from positions alone.
        const auto fnSeg = [](DVector3D a, DVector3D b) {
            SIntersectionSegment s;
            s.sStart.dPoint = a;
            s.sEnd.dPoint = b;
            return s;
        };
        // Out of order, one reversed, and a piece apart.
        const QVector<SIntersectionSegment> q{fnSeg({1, 0, 0}, {2, 0, 0}), fnSeg({5, 5, 0}, {6, 5, 0}),
                                              fnSeg({3, 0, 0}, {2, 0, 0}), fnSeg({0, 0, 0}, {1, 0, 0})};
        const QVector<SIntersectionPoint> qLine = ChainSegments(q);
        // The chain grows from the segment 1 to 2 in both directions: 2 to 3 is turned round and
        // added at the end, 0 to 1 goes in front. Joined ends are kept once, so three segments
        // give four points, and the piece at y = 5 is left out.
        QCOMPARE(qLine.size(), 4);
        QCOMPARE(qLine.first().dPoint, DVector3D(0, 0, 0));
        QCOMPARE(qLine.last().dPoint, DVector3D(3, 0, 0));
        QCOMPARE(qLine.last().dArcLength, 3.0);
        QVERIFY(ChainSegments({}).isEmpty());
    }

    void resampleByArcLength()
    {
        QVector<SIntersectionPoint> qLine(3);
        for (int i = 0; i < 3; ++i) {
            qLine[i].dPoint = DVector3D(i, 0, 0);
            qLine[i].dArcLength = i;
            // Equal node ids mark a point that stands on a node, here 100, 101 and 102.
            qLine[i].nNodeA = qLine[i].nNodeB = 100 + i;
        }
        const QVector<SIntersectionPoint> q = ResamplePolyline(qLine, 5);
        QVector<double> qArcs;
        for (const SIntersectionPoint& p : q)
            qArcs << p.dArcLength;
        // Five samples over a length of 2 are 0.5 apart, with both ends included.
        QCOMPARE(qArcs, QVector<double>({0, 0.5, 1, 1.5, 2}));
        QCOMPARE(q[1].dPoint, DVector3D(0.5, 0, 0));
        // At 0.5 the sample is equally far from nodes 100 and 101 and takes the later one. The
        // same holds at 1.5, which takes 102.
        QCOMPARE(q[1].nNodeA, qint64(101));
        QCOMPARE(q[3].nNodeA, qint64(102));
        // No length: unchanged.
        for (SIntersectionPoint& p : qLine)
            p.dArcLength = 0;
        // With a total length of zero there is nothing to divide, so the three input points come
        // back instead of five.
        QCOMPARE(ResamplePolyline(qLine, 5).size(), 3);
    }

    // The cut points agree with VTK's cutter on the same triangles.
    void cutAgreesWithVtk()
    {
        const SSampleSurface s = Sheet(12, 10, 0.37, true);
        // The normal is not of unit length. The plane is the set of points p with n * p = c, so c
        // is not a distance here.
        const DVector3D n(0.3, 0.5, 0.8);
        const double c = 1.2345;
        const QVector<SIntersectionSegment> qSegments = CutTriangles(s.qPoints, s.qNodeIds, FlatIndices(s), n, c);
        // This keeps the comparison from passing on an empty or nearly empty cut.
        QVERIFY(qSegments.size() > 10);

        QTemporaryDir qDir;
        QFile qFile(qDir.filePath("sheet.txt"));
        QVERIFY(qFile.open(QIODevice::WriteOnly));
        QTextStream qOut(&qFile);
        // Seventeen digits let each double survive the trip through text, so both cutters work on
        // the same points.
        qOut.setRealNumberPrecision(17);
        qOut << s.qPoints.size() << ' ' << s.qTriangles.size() << '\n';
        for (const DVector3D& p : s.qPoints)
            qOut << p.x << ' ' << p.y << ' ' << p.z << '\n';
        for (const SSurfaceTriangle& t : s.qTriangles)
            qOut << t.nA << ' ' << t.nB << ' ' << t.nC << '\n';
        // Closing writes out what the text stream still buffers. It must happen before Python
        // opens the file by name.
        qFile.close();
        // The script reads the two counts, then the points, then the triangles, in the order
        // written above. VTK wants a point on the plane: (0, 0, c / 0.8) gives 0.8 * c / 0.8 = c,
        // so its origin is at z = 1.543125. The normal is repeated as text in the script and must
        // match n.
        const QString sScript = QString(
            "import sys, vtk\n"
            "f = open(sys.argv[1]).read().split()\n"
            "n, m = int(f[0]), int(f[1])\n"
            "pts = vtk.vtkPoints(); pts.SetDataTypeToDouble()\n"
            "for i in range(n): pts.InsertNextPoint(*[float(v) for v in f[2 + 3 * i:5 + 3 * i]])\n"
            "cells = vtk.vtkCellArray()\n"
            "for t in range(m):\n"
            "    o = 2 + 3 * n + 3 * t\n"
            "    cells.InsertNextCell(3, [int(v) for v in f[o:o + 3]])\n"
            "pd = vtk.vtkPolyData(); pd.SetPoints(pts); pd.SetPolys(cells)\n"
            "pl = vtk.vtkPlane(); pl.SetNormal(0.3, 0.5, 0.8); pl.SetOrigin(0, 0, %1)\n"
            "cut = vtk.vtkCutter(); cut.SetCutFunction(pl); cut.SetInputData(pd)\n"
            "cut.SetOutputPointsPrecision(vtk.vtkAlgorithm.DOUBLE_PRECISION); cut.Update()\n"
            "o = cut.GetOutput()\n"
            "for i in range(o.GetNumberOfPoints()): print('%r %r %r' % o.GetPoint(i))\n")
                                    .arg(c / 0.8, 0, 'g', 17);
        QProcess qPython;
        qPython.start("/usr/bin/python3", {"-c", sScript, qFile.fileName()});
        // This is false when the interpreter cannot be started or needs more than 60 seconds.
        QVERIFY(qPython.waitForFinished(60000));
        // An uncaught Python error, such as a failed import of vtk, ends with a non-zero code and
        // fails the test here.
        QCOMPARE(qPython.exitCode(), 0);
        QVector<DVector3D> qVtk;
        for (const QByteArray& qLine : qPython.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> q = qLine.split(' ');
            // The output ends with a line break, so the last piece is empty and is skipped by this
            // test.
            if (q.size() == 3)
                qVtk << DVector3D(q[0].toDouble(), q[1].toDouble(), q[2].toDouble());
        }
        QVERIFY(!qVtk.isEmpty());
        const auto fnNear = [](const DVector3D& p, const QVector<DVector3D>& qAll) {
            for (const DVector3D& q : qAll)
                if ((p - q).Length() <= 1e-9)
                    return true;
            return false;
        };
        // Neighbouring segments repeat their shared ends, so the number of points may differ from
        // VTK's and the two lists are compared as sets.
        QVector<DVector3D> qOurs;
        for (const SIntersectionSegment& seg : qSegments)
            qOurs << seg.sStart.dPoint << seg.sEnd.dPoint;
        // The first loop finds points that only our cut has, the second those that only VTK has.
        // One direction alone would miss a gap in the other cut.
        for (const DVector3D& p : qOurs)
            QVERIFY(fnNear(p, qVtk));
        for (const DVector3D& p : qVtk)
            QVERIFY(fnNear(p, qOurs));
    }
};

// No test here opens a window; the Python run blocks in waitForFinished, so no event loop is
// needed.
QTEST_MAIN(TestSolutionSampling)
#include "tst_solutionsampling.moc"
