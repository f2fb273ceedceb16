// Rectangle tests of picking: each function against a table of its edge
// cases, then every test against the answers of an independent geometry
// library (shapely) for random shapes, transforms and rectangles, recorded
// in tests/data/picktests by make_rectangle_cases.py.
#include "render/viewer/picktests.h"
#include "support/testenv.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// One row's numbers laid end to end. A single column type serves every table, and each table fixes
// its own layout, so a changed row order must be matched by the indexes passed to At and At3.
typedef QVector<double> Numbers;

// Takes the pair starting at index i, counted in numbers and not in points: the second point of a
// row is At(q, 2). Index i + 1 must exist. z is zero, since the rectangle tests work in the view's
// x and y.
DVector3D At(const Numbers& q, int i)
{
    return DVector3D(q[i], q[i + 1], 0.0);
}

// Takes three numbers from index i, for points still in model space that a matrix will map.
DVector3D At3(const Numbers& q, int i)
{
    return DVector3D(q[i], q[i + 1], q[i + 2]);
}

// Every ordered comparison with this value is false. A test written as "reject if outside" would
// therefore let it through, which the rows using it guard against.
const double Nan = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The unit square [0, 1]^2 as the rectangle of the 2-D tables.
const DVector3D Low(0, 0, 0);
const DVector3D High(1, 1, 0);

} // namespace

// Qt Test runs each _data function first, then calls the function of the same name once per row.
// The names must stay paired, and the column names must match those in QFETCH.
class TestPickTests : public QObject
{
    Q_OBJECT

private slots:
    void PointInTriangle_data()
    {
        QTest::addColumn<Numbers>("q"); // point, then corners A, B, C (x, y each)
        QTest::addColumn<bool>("bInside");
        // The cross products of the three edges with the point are 4, 8 and 4, all of one sign.
        // The next row turns the other way and makes them all negative, so the answer must not
        // depend on the winding.
        QTest::newRow("inside, counter-clockwise") << Numbers{1, 1, 0, 0, 4, 0, 0, 4} << true;
        QTest::newRow("inside, clockwise") << Numbers{1, 1, 0, 0, 0, 4, 4, 0} << true;
        QTest::newRow("outside, counter-clockwise") << Numbers{3, 3, 0, 0, 4, 0, 0, 4} << false;
        QTest::newRow("outside, clockwise") << Numbers{3, 3, 0, 0, 0, 4, 4, 0} << false;
        QTest::newRow("on an edge") << Numbers{2, 0, 0, 0, 4, 0, 0, 4} << true;
        QTest::newRow("on the slanted edge, clockwise") << Numbers{2, 2, 0, 0, 0, 4, 4, 0} << true;
        QTest::newRow("at a corner") << Numbers{4, 0, 0, 0, 4, 0, 0, 4} << true;
        // The point (5, 0) gives a zero cross product with edge AB. The slanted edge x + y = 4 has
        // to reject it, because 5 is greater than 4.
        QTest::newRow("beyond a corner on the edge line") << Numbers{5, 0, 0, 0, 4, 0, 0, 4} << false;
        // The point lies on both equal corners and is still outside: a triangle with two equal
        // corners encloses nothing. Such a triangle is found through its edges instead, as a row
        // of TriangleInRectangle expects.
        QTest::newRow("two equal corners") << Numbers{0, 0, 0, 0, 0, 0, 1, 1} << false;
        QTest::newRow("collinear corners, point on them") << Numbers{1, 1, 0, 0, 2, 2, 3, 3} << true;
        QTest::newRow("corner not a number") << Numbers{1, 1, Nan, 0, 4, 0, 0, 4} << false;
        QTest::newRow("point not a number") << Numbers{Nan, Nan, 0, 0, 4, 0, 0, 4} << false;
    }

    void PointInTriangle()
    {
        QFETCH(Numbers, q);
        QFETCH(bool, bInside);
        QCOMPARE(PointInTriangle2D(At(q, 0), At(q, 2), At(q, 4), At(q, 6)), bInside);
    }

    void SegmentCrossesLines_data()
    {
        QTest::addColumn<Numbers>("q"); // line, low, high, then ends A, B
        QTest::addColumn<bool>("bCrosses");
        // The line is x = 1 with y from 0 to 2. The segment from (0, 1) to (2, 1) meets it at y =
        // 1, within the range.
        QTest::newRow("crosses within the range") << Numbers{1, 0, 2, 0, 1, 2, 1} << true;
        QTest::newRow("crosses above the range") << Numbers{1, 0, 2, 0, 3, 2, 3} << false;
        QTest::newRow("both ends on one side") << Numbers{1, 0, 2, 2, 1, 3, 1} << false;
        QTest::newRow("one end on the line") << Numbers{1, 0, 2, 1, 1, 3, 5} << true;
        // Both limits count at once: the end (1, 2) is on the line and also at the top of the
        // range, so closed comparisons are needed in both directions.
        QTest::newRow("end on the line at the range end") << Numbers{1, 0, 2, 1, 2, 0, 9} << true;
        // A segment along the line is no crossing. A rectangle test can still find one lying along
        // a side, because it meets the two sides at right angles to that one.
        QTest::newRow("lying on the line") << Numbers{1, 0, 2, 1, -1, 1, 3} << false;
        // Both ends are right of x = 0, but the product of their distances, 2e-400, underflows to
        // zero. A sign test by multiplying would take that for an end on the line. The y values
        // are within the range, so x alone decides.
        QTest::newRow("tiny differences of one sign") << Numbers{0, -1, 1, 1e-200, 0.2, 2e-200, 0.3} << false;
    }

    void SegmentCrossesLines()
    {
        QFETCH(Numbers, q);
        QFETCH(bool, bCrosses);
        QCOMPARE(SegmentCrossesVerticalLine(q[0], q[1], q[2], At(q, 3), At(q, 5)), bCrosses);
        // The same case with x and y exchanged.
        const DVector3D a(q[4], q[3], 0), b(q[6], q[5], 0);
        QCOMPARE(SegmentCrossesHorizontalLine(q[0], q[1], q[2], a, b), bCrosses);
    }

    void PointInRectangle_data()
    {
        QTest::addColumn<Numbers>("q");
        QTest::addColumn<bool>("bInside");
        QTest::newRow("inside") << Numbers{0.5, 0.5} << true;
        QTest::newRow("on the border") << Numbers{1, 0.5} << true;
        QTest::newRow("at a corner") << Numbers{0, 1} << true;
        QTest::newRow("outside") << Numbers{1.01, 0.5} << false;
        QTest::newRow("not a number") << Numbers{Nan, 0.5} << false;
        QTest::newRow("infinite") << Numbers{Inf, 0.5} << false;
    }

    void PointInRectangle()
    {
        QFETCH(Numbers, q);
        QFETCH(bool, bInside);
        QCOMPARE(PointInRectangle2D(Low, High, At(q, 0)), bInside);
        // The default matrix is the identity, so the mapping version has to give the plain 2-D
        // answer for the same point.
        QCOMPARE(PickTestPointInRectangle(DMatrix4x4(), Low, High, At(q, 0)), bInside);
        // A rectangle given high corner first meets nothing.
        QVERIFY(!PointInRectangle2D(High, Low, At(q, 0)));
    }

    void SegmentInRectangle_data()
    {
        QTest::addColumn<Numbers>("q");
        QTest::addColumn<bool>("bMeets");
        QTest::newRow("an end inside") << Numbers{0.5, 0.5, 3, 3} << true;
        QTest::newRow("the other end inside") << Numbers{3, 3, 0.5, 0.5} << true;
        // Neither end is inside. The segment enters at x = 0 with y about 0.533 and leaves at x =
        // 1 with y about 0.567, so testing the ends alone would miss it.
        QTest::newRow("through, ends outside") << Numbers{-1, 0.5, 2, 0.6} << true;
        QTest::newRow("diagonal through the corners") << Numbers{-1, -1, 2, 2} << true;
        QTest::newRow("along the left side, longer") << Numbers{0, -1, 0, 2} << true;
        QTest::newRow("along the bottom side, longer") << Numbers{-1, 0, 2, 0} << true;
        QTest::newRow("touching a corner from outside") << Numbers{-1, 2, 1, 0} << true;
        QTest::newRow("passing beside") << Numbers{-1, 1.5, 2, 1.2} << false;
        QTest::newRow("parallel, outside") << Numbers{1.5, -1, 1.5, 2} << false;
        // The first end is well inside, yet the answer is no: a single end that is not finite
        // rules out the whole segment, whatever the other one does.
        QTest::newRow("an end not a number") << Numbers{0.5, 0.5, Nan, 0.5} << false;
        QTest::newRow("an end infinite") << Numbers{-Inf, 0.5, 0.5, 0.5} << false;
    }

    void SegmentInRectangle()
    {
        QFETCH(Numbers, q);
        QFETCH(bool, bMeets);
        QCOMPARE(SegmentInRectangle2D(Low, High, At(q, 0), At(q, 2)), bMeets);
        QCOMPARE(PickTestSegmentInRectangle(DMatrix4x4(), Low, High, At(q, 0), At(q, 2)), bMeets);
        // Here only x is reversed, from 1 down to 0, while y stays in order. One reversed axis is
        // enough to make the rectangle meet nothing, for every row of the table.
        QVERIFY(!SegmentInRectangle2D(DVector3D(1, 0, 0), DVector3D(0, 1, 0), At(q, 0), At(q, 2)));
    }

    void TriangleInRectangle_data()
    {
        QTest::addColumn<Numbers>("q");
        QTest::addColumn<bool>("bMeets");
        // No triangle corner is inside and no edge crosses a side: the slanted edge is x + y = 5,
        // while the rectangle's far corner sums to 2. Only asking whether the rectangle lies in
        // the triangle finds this.
        QTest::newRow("covers the rectangle") << Numbers{-5, -5, 10, -5, -5, 10} << true;
        QTest::newRow("covers it, turning the other way") << Numbers{-5, -5, -5, 10, 10, -5} << true;
        QTest::newRow("inside the rectangle") << Numbers{0.2, 0.2, 0.8, 0.2, 0.5, 0.8} << true;
        QTest::newRow("an edge crosses") << Numbers{-1, 0.5, 2, 0.5, 0.5, 5} << true;
        QTest::newRow("beside it") << Numbers{2, 2, 3, 2, 2, 3} << false;
        QTest::newRow("corner cut off, no corner inside") << Numbers{1.2, -1, 3, -1, 3, 3} << false;
        QTest::newRow("two equal corners, edge through") << Numbers{-1, 0.5, -1, 0.5, 2, 0.5} << true;
        // The triangle's bounds, -5 to 9 by -5 to 1.5, contain the rectangle, but it is really a
        // segment passing below, at y about -2.68 for x = 0 and -2.21 for x = 1. Overlapping
        // bounds must not be enough.
        QTest::newRow("two equal corners, around a corner") << Numbers{-5, -5, -5, -5, 9, 1.5} << false;
        QTest::newRow("a corner not a number") << Numbers{-5, -5, 10, -5, Nan, 10} << false;
    }

    void TriangleInRectangle()
    {
        QFETCH(Numbers, q);
        QFETCH(bool, bMeets);
        QCOMPARE(TriangleInRectangle2D(Low, High, At(q, 0), At(q, 2), At(q, 4)), bMeets);
        QCOMPARE(PickTestTriangleInRectangle(DMatrix4x4(), Low, High, At(q, 0), At(q, 2), At(q, 4)), bMeets);
        // The counterpart of the reversed x in the segment test: x is in order and y runs from 1
        // down to 0.
        QVERIFY(!TriangleInRectangle2D(DVector3D(0, 1, 0), DVector3D(1, 0, 0), At(q, 0), At(q, 2), At(q, 4)));
    }

    void QuadInRectangle_data()
    {
        QTest::addColumn<Numbers>("q");
        QTest::addColumn<bool>("bMeets");
        QTest::newRow("covers the rectangle") << Numbers{-1, -1, 2, -1, 2, 2, -1, 2} << true;
        QTest::newRow("a corner inside") << Numbers{0.5, 0.5, 3, 0.5, 3, 3, 0.5, 3} << true;
        QTest::newRow("an edge crosses") << Numbers{-1, 0.5, 2, 0.5, 2, 5, -1, 5} << true;
        QTest::newRow("beside it") << Numbers{2, 2, 3, 2, 3, 3, 2, 3} << false;
        // Seen edge-on: two pairs of equal corners; only the edge tests find it.
        QTest::newRow("edge-on, across") << Numbers{-1, 0.5, -1, 0.5, 2, 0.5, 2, 0.5} << true;
        QTest::newRow("edge-on, beside") << Numbers{-1, 1.5, -1, 1.5, 2, 1.5, 2, 1.5} << false;
    }

    void QuadInRectangle()
    {
        QFETCH(Numbers, q);
        QFETCH(bool, bMeets);
        // The quad test takes no matrix, so its corners are given already mapped, in order around
        // the outline.
        QCOMPARE(PickTestQuadInRectangle(Low, High, At(q, 0), At(q, 2), At(q, 4), At(q, 6)), bMeets);
    }

    // The answer has three values: 0 for a miss, 1 for a partial meeting and 2 when the whole
    // projection is inside the rectangle.
    void BoxInRectangle_data()
    {
        // The rectangle in view coordinates, the box, and the view: 0 the
        // identity, 1 the box turned so that it is seen along its x edge
        // (view x = model y, view y = model z).
        QTest::addColumn<Numbers>("qRect");
        QTest::addColumn<Numbers>("qBox");
        QTest::addColumn<int>("nView");
        QTest::addColumn<int>("nAnswer");
        const Numbers qUnit{0, 0, 0, 1, 1, 1};
        QTest::newRow("rectangle inside the projection") << Numbers{0.4, 0.4, 0.6, 0.6} << qUnit << 0 << 1;
        QTest::newRow("projection inside the rectangle") << Numbers{-1, -1, 2, 2} << qUnit << 0 << 2;
        // The border counts as inside, so a projection that fills the rectangle exactly answers 2
        // and not 1.
        QTest::newRow("projection equals the rectangle") << Numbers{0, 0, 1, 1} << qUnit << 0 << 2;
        // The projection and the rectangle share just the line x = 1. The box corners there have y
        // = 0 or 1, outside 0.2 to 0.8, so no corner is inside and the touching side has to give
        // the 1.
        QTest::newRow("bounds touch on the right") << Numbers{1, 0.2, 2, 0.8} << qUnit << 0 << 1;
        QTest::newRow("bounds touch at a corner") << Numbers{1, 1, 2, 2} << qUnit << 0 << 1;
        QTest::newRow("bounds miss") << Numbers{1.01, 0, 2, 1} << qUnit << 0 << 0;
        QTest::newRow("edge-on box, rectangle across") << Numbers{0.4, 0.4, 0.6, 0.6} << qUnit << 1 << 1;
        QTest::newRow("flat box, rectangle inside") << Numbers{0.4, 0.4, 0.6, 0.6} << Numbers{0, 0, 0, 1, 1, 0}
                                                     << 0 << 1;
        // With y fixed at 0.5 and z at 0 the box projects to a segment from (0, 0.5) to (1, 0.5),
        // which has no area but still crosses the rectangle. The next row lifts the rectangle to y
        // = 0.6 and it misses.
        QTest::newRow("box flat in two directions, across") << Numbers{0.4, 0.4, 0.6, 0.6}
                                                            << Numbers{0, 0.5, 0, 1, 0.5, 0} << 0 << 1;
        QTest::newRow("box flat in two directions, beside") << Numbers{0.4, 0.6, 0.6, 0.8}
                                                            << Numbers{0, 0.5, 0, 1, 0.5, 0} << 0 << 0;
        QTest::newRow("rectangle high corner first") << Numbers{0.6, 0.6, 0.4, 0.4} << qUnit << 0 << 0;
        QTest::newRow("box corner not a number") << Numbers{-1, -1, 2, 2} << Numbers{0, 0, 0, 1, Nan, 1} << 0
                                                 << 0;
        QTest::newRow("box corner infinite") << Numbers{-1, -1, 2, 2} << Numbers{-Inf, 0, 0, 1, 1, 1} << 0 << 0;
    }

    void BoxInRectangle()
    {
        QFETCH(Numbers, qRect);
        QFETCH(Numbers, qBox);
        QFETCH(int, nView);
        QFETCH(int, nAnswer);
        DMatrix4x4 m;
        // The three rows pick y, z and x in turn, so the model point (2, 3, 4) maps to (3, 4, 2).
        // The unset entries keep their identity values.
        if (nView == 1) {
            m.m[0][0] = 0;
            m.m[0][1] = 1;
            m.m[1][1] = 0;
            m.m[1][2] = 1;
            m.m[2][2] = 0;
            m.m[2][0] = 1;
        }
        QCOMPARE(PickTestBoxInRectangle(m, At(qRect, 0), At(qRect, 2), At3(qBox, 0), At3(qBox, 3)), nAnswer);
    }

    // Random shapes against shapely's answers: the point, segment and
    // triangle tests agree exactly; a box answers 0 exactly when its mapped
    // hull misses, and 2 exactly when every mapped corner is inside.
    void AgreesWithAnIndependentLibrary()
    {
        QFile f(TestEnv::DataPath("picktests/rectangle_cases.tsv"));
        QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(f.fileName()));
        int nRows = 0;
        // Counts rows by kind and expected answer. A combination that never occurs reads as zero,
        // so the checks after the loop fail if the table lacks it.
        QHash<QString, QHash<int, int>> qAnswers;
        while (!f.atEnd()) {
            const QStringList q = QString::fromUtf8(f.readLine()).trimmed().split('\t');
            // Skips blank and short lines before any field is indexed. The row count after the
            // loop keeps skipped data from passing unnoticed.
            if (q.size() < 18)
                continue;
            const QString sKind = q[0];
            Numbers v;
            // The numbers lie between the kind and the answer: 12 for the matrix, 4 for the
            // rectangle, then three per point from v[16]. A triangle's corners thus start at 16,
            // 19 and 22.
            for (int i = 1; i < q.size() - 1; ++i)
                v << q[i].toDouble();
            const int nExpected = q.last().toInt();
            DMatrix4x4 m;
            // Fills the upper three rows, row by row, so v[7] is the y shift at m[1][3]. The last
            // row keeps its identity values.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    m.m[r][c] = v[4 * r + c];
            const DVector3D dLow(v[12], v[13], 0), dHigh(v[14], v[15], 0);
            // A kind that none of the branches knows leaves -1, which matches no answer from 0 to
            // 2 and fails the row.
            int nActual = -1;
            if (sKind == "point")
                nActual = PickTestPointInRectangle(m, dLow, dHigh, At3(v, 16));
            else if (sKind == "segment")
                nActual = PickTestSegmentInRectangle(m, dLow, dHigh, At3(v, 16), At3(v, 19));
            else if (sKind == "triangle")
                nActual = PickTestTriangleInRectangle(m, dLow, dHigh, At3(v, 16), At3(v, 19), At3(v, 22));
            else if (sKind == "box")
                nActual = PickTestBoxInRectangle(m, dLow, dHigh, At3(v, 16), At3(v, 19));
            // Ends the test at the first mismatch. The row number in the message counts the rows
            // accepted so far and not the lines of the file, so skipped lines shift it.
            QVERIFY2(nActual == nExpected,
                     qPrintable(QString("row %1 (%2): %3, shapely says %4").arg(nRows + 1).arg(sKind).arg(nActual)
                                    .arg(nExpected)));
            ++qAnswers[sKind][nExpected];
            ++nRows;
        }
        // Catches a cut or partly skipped table, which would otherwise pass with fewer
        // comparisons.
        QCOMPARE(nRows, 1600);
        // The table holds both answers of every kind, and boxes inside.
        for (const char* s : {"point", "segment", "triangle", "box"})
            QVERIFY(qAnswers[s][0] > 50 && qAnswers[s][1] > 50);
        // Only boxes can answer 2, so this count is checked apart from the shared loop over 0 and
        // 1.
        QVERIFY(qAnswers["box"][2] > 20);
    }
};

// Runs the tests without creating an application object, so nothing added here may rely on one or
// on its event loop.
QTEST_APPLESS_MAIN(TestPickTests)
#include "tst_picktests.moc"
