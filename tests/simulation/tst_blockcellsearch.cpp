// The structured block's cell search on analytic grids (sheared, cylindrical,
// one cell thick, flat, lines), checked against a brute-force search over
// every cell.
#include "simulation/block.h"
#include "grid/blockgridaccess.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <functional>

// Small analytic grids are built in memory, CBlock::FindCellInGrid is run on them, and its answer
// is compared with an exhaustive scan, with a second search set up differently, or with cells
// worked out by hand. SGrid owns the coordinates, and the views handed to the search only borrow
// them, so a grid has to outlive its views. A result is the linear index of a cell's lowest corner
// node, or -1 for no cell. Random points come from fixed seeds, so a rerun of the same build draws
// the same ones. The metatype declaration lets IVector3D travel through QFETCH as a data column.
Q_DECLARE_METATYPE(IVector3D)

namespace {

struct SGrid
{
    IVector3D n;
    QVector<double> x, y, z;

    // Lends raw pointers into x, y and z; they hold only until the arrays are changed or
    // destroyed. Take a new view after editing a coordinate.
    SBlockGrid View() const
    {
        SBlockGrid s;
        s.nDimensions = n;
        s.pX = x.constData();
        s.pY = y.constData();
        s.pZ = z.constData();
        return s;
    }
    // With n = (5, 13, 4), node (1, 2, 3) is 1 + 5 * (2 + 13 * 3) = 206. Cells are named by their
    // lowest corner with the same formula, so cell numbers have gaps: the last node of a row
    // starts no cell.
    qint64 L(qint64 i, qint64 j, qint64 k) const { return i + n.i * (j + n.j * k); }
};

SGrid MakeGrid(const IVector3D& n, const std::function<DVector3D(qint64, qint64, qint64)>& fPoint)
{
    SGrid g;
    g.n = n;
    for (qint64 k = 0; k < n.k; ++k)
        for (qint64 j = 0; j < n.j; ++j)
            for (qint64 i = 0; i < n.i; ++i) {
                const DVector3D p = fPoint(i, j, k);
                g.x << p.x;
                g.y << p.y;
                g.z << p.z;
            }
    return g;
}

// The mapping is linear in i, j and k, so all cells are the same parallelepiped, with axes that
// are not aligned to x, y and z. It divides by nothing and therefore also serves grids with one
// node in a direction.
SGrid Sheared(const IVector3D& n)
{
    return MakeGrid(n, [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(0.5 * i + 0.2 * j + 0.1 * k, 0.4 * j - 0.15 * k, 0.3 * k + 0.05 * i);
    });
}

// Three quarters of an annulus: the gap lies inside the bounding box.
SGrid Cylindrical(const IVector3D& n)
{
    return MakeGrid(n, [n](qint64 i, qint64 j, qint64 k) {
        const double r = 1.0 + 0.8 * i / double(n.i - 1);
        const double t = 1.5 * M_PI * j / double(n.j - 1);
        return DVector3D(r * std::cos(t), r * std::sin(t), 0.25 * k);
    });
}

// Every cell that holds the point, by testing each one.
QVector<qint64> BruteForce(const SGrid& g, double x, double y, double z)
{
    QVector<qint64> qFound;
    const SBlockGrid s = g.View();
    // At least one pass per direction, so that the quadrilaterals of a flat block are visited too.
    // Only one direction may be flat: with two, the quad branches below would index nodes the grid
    // does not have.
    const qint64 ci = qMax<qint64>(g.n.i - 1, 1), cj = qMax<qint64>(g.n.j - 1, 1), ck = qMax<qint64>(g.n.k - 1, 1);
    for (qint64 k = 0; k < ck; ++k)
        for (qint64 j = 0; j < cj; ++j)
            for (qint64 i = 0; i < ci; ++i) {
                const qint64 L0 = g.L(i, j, k);
                const qint64 di = g.n.i > 1 ? 1 : 0, dj = g.n.j > 1 ? 1 : 0, dk = g.n.k > 1 ? 1 : 0;
                bool bIn = false;
                if (di && dj && dk) {
                    const qint64 c[8] = {g.L(i, j, k),         g.L(i + 1, j, k),         g.L(i, j + 1, k),
                                         g.L(i + 1, j + 1, k), g.L(i, j, k + 1),         g.L(i + 1, j, k + 1),
                                         g.L(i, j + 1, k + 1), g.L(i + 1, j + 1, k + 1)};
                    bIn = CBlock::IsPointInCell(s, c, x, y, z);
                } else if (!dk) {
                    const qint64 c[4] = {g.L(i, j, k), g.L(i + 1, j, k), g.L(i + 1, j + 1, k), g.L(i, j + 1, k)};
                    bIn = CBlock::IsPointInQuad(c, s.pX, s.pY, x, y);
                } else if (!dj) {
                    // The test is done in the plane of the two remaining directions: x and y for a
                    // block flat in K, x and z for J, y and z for I.
                    const qint64 c[4] = {g.L(i, j, k), g.L(i + 1, j, k), g.L(i + 1, j, k + 1), g.L(i, j, k + 1)};
                    bIn = CBlock::IsPointInQuad(c, s.pX, s.pZ, x, z);
                } else {
                    const qint64 c[4] = {g.L(i, j, k), g.L(i, j + 1, k), g.L(i, j + 1, k + 1), g.L(i, j, k + 1)};
                    bIn = CBlock::IsPointInQuad(c, s.pY, s.pZ, y, z);
                }
                if (bIn)
                    qFound << L0;
            }
    // Holds several cells when the point lies on a face, edge or node they share, so callers check
    // membership and not equality.
    return qFound;
}

// The limits are inclusive node indices, hence n - 1 and not the number of cells.
qint64 FindWhole(const SGrid& g, double x, double y, double z)
{
    return CBlock::FindCellInGrid(g.View(), 0, g.n.i - 1, 0, g.n.j - 1, 0, g.n.k - 1, x, y, z);
}

// A point inside a random cell (random weights of its corners) and one
// anywhere in the block's bounding box, alternately.
DVector3D RandomPoint(const SGrid& g, QRandomGenerator& r, int n)
{
    // Even n draws from the bounding box and may miss every cell; odd n draws from a cell.
    if (n % 2 == 0) {
        // Inverted start limits, so the first node replaces both.
        double dMin[3] = {1e300, 1e300, 1e300}, dMax[3] = {-1e300, -1e300, -1e300};
        for (int p = 0; p < g.x.size(); ++p) {
            const double v[3] = {g.x[p], g.y[p], g.z[p]};
            for (int c = 0; c < 3; ++c) {
                dMin[c] = qMin(dMin[c], v[c]);
                dMax[c] = qMax(dMax[c], v[c]);
            }
        }
        auto At = [&](int c) { return dMin[c] + r.generateDouble() * (dMax[c] - dMin[c]); };
        return DVector3D(At(0), At(1), At(2));
    }
    // bounded() excludes its argument, so i runs from 0 to n.i - 2, the last cell. In a flat
    // direction the argument is 1 and the index 0.
    const qint64 i = r.bounded(int(qMax<qint64>(g.n.i - 1, 1))), j = r.bounded(int(qMax<qint64>(g.n.j - 1, 1))),
                 k = r.bounded(int(qMax<qint64>(g.n.k - 1, 1)));
    const double a = r.generateDouble(), b = r.generateDouble(), c = r.generateDouble();
    auto P = [&](qint64 ii, qint64 jj, qint64 kk) {
        // In a flat direction the upper corner is clamped to the lower one; both then carry the
        // same node and their weights still add up.
        const qint64 L = g.L(qMin(ii, g.n.i - 1), qMin(jj, g.n.j - 1), qMin(kk, g.n.k - 1));
        return DVector3D(g.x[L], g.y[L], g.z[L]);
    };
    DVector3D p;
    for (int m = 0; m < 8; ++m) {
        // Bits 0, 1 and 2 of m choose the upper side in I, J and K. With a = 0.25 and b = c = 0.5,
        // m = 0 weighs 0.75 * 0.5 * 0.5 = 0.1875 and m = 1 weighs 0.0625; the eight weights sum to
        // 1.
        const double w = ((m & 1) ? a : 1 - a) * ((m & 2) ? b : 1 - b) * ((m & 4) ? c : 1 - c);
        const DVector3D q = P(i + (m & 1), j + ((m >> 1) & 1), k + ((m >> 2) & 1));
        p.x += w * q.x;
        p.y += w * q.y;
        p.z += w * q.z;
    }
    return p;
}

} // namespace

class TestBlockCellSearch : public QObject
{
    Q_OBJECT
private slots:
    void agreesWithBruteForce_data()
    {
        QTest::addColumn<int>("nKind");
        QTest::addColumn<IVector3D>("nDimensions");
        QTest::newRow("sheared") << 0 << IVector3D(9, 7, 6);
        QTest::newRow("cylindrical") << 1 << IVector3D(5, 13, 4);
        QTest::newRow("one cell thick in K") << 0 << IVector3D(8, 6, 2);
        QTest::newRow("one cell thick in I") << 1 << IVector3D(2, 11, 5);
        QTest::newRow("one cell in every direction") << 0 << IVector3D(2, 2, 2);
        QTest::newRow("flat in K") << 1 << IVector3D(6, 9, 1);
        QTest::newRow("flat in J") << 0 << IVector3D(7, 1, 5);
        QTest::newRow("flat in I") << 0 << IVector3D(1, 6, 5);
    }
    void agreesWithBruteForce()
    {
        QFETCH(int, nKind);
        QFETCH(IVector3D, nDimensions);
        SGrid g = nKind == 0 ? Sheared(nDimensions) : Cylindrical(nDimensions);
        // A flat block lies in a plane of its flat direction's coordinate,
        // which the quadrilateral test ignores.
        for (QVector<double>* p : {&g.x, &g.y, &g.z}) {
            const int nAxis = p == &g.x ? 0 : (p == &g.y ? 1 : 2);
            if ((nAxis == 0 ? nDimensions.i : (nAxis == 1 ? nDimensions.j : nDimensions.k)) == 1)
                p->fill(0.75);
        }
        QRandomGenerator r(1234);
        int nInside = 0;
        for (int n = 0; n < 400; ++n) {
            // For a flat block the weighted sum of eight 0.75 values may end a rounding step off
            // the plane, which is why the coordinate is set again below.
            DVector3D p = RandomPoint(g, r, n);
            // On the plane of a flat block exactly: the box test still sees
            // that coordinate.
            if (nDimensions.i == 1)
                p.x = 0.75;
            if (nDimensions.j == 1)
                p.y = 0.75;
            if (nDimensions.k == 1)
                p.z = 0.75;
            const QVector<qint64> qCells = BruteForce(g, p.x, p.y, p.z);
            const qint64 nFound = FindWhole(g, p.x, p.y, p.z);
            if (qCells.isEmpty()) {
                QCOMPARE(nFound, qint64(-1));
            } else {
                ++nInside;
                QVERIFY2(qCells.contains(nFound), qPrintable(QString("point %1 %2 %3: found %4, cells %5")
                                                                 .arg(p.x).arg(p.y).arg(p.z).arg(nFound)
                                                                 .arg(qCells.first())));
            }
        }
        // The 200 odd draws come from inside cells, so this fails if the comparison ran mostly on
        // points that no cell holds.
        QVERIFY(nInside >= 200);
    }

    // The floats a single-precision storage lends find the cells that their
    // double copies find, over volumes and flat blocks, inside and outside.
    void singlePrecisionFindsTheCellsOfItsDoubles_data()
    {
        QTest::addColumn<int>("nKind");
        QTest::addColumn<IVector3D>("nDimensions");
        QTest::newRow("sheared") << 0 << IVector3D(9, 7, 6);
        QTest::newRow("cylindrical") << 1 << IVector3D(5, 13, 4);
        QTest::newRow("flat in K") << 1 << IVector3D(6, 9, 1);
        QTest::newRow("flat in I") << 0 << IVector3D(1, 6, 5);
    }
    void singlePrecisionFindsTheCellsOfItsDoubles()
    {
        QFETCH(int, nKind);
        QFETCH(IVector3D, nDimensions);
        // Flat grids keep their coordinates as built here: in the row flat in I, x still varies
        // with j and k.
        SGrid g = nKind == 0 ? Sheared(nDimensions) : Cylindrical(nDimensions);
        QVector<float> f[3];
        QVector<double>* pAxes[3] = {&g.x, &g.y, &g.z};
        for (int a = 0; a < 3; ++a)
            for (double& d : *pAxes[a]) {
                f[a] << float(d);
                // The doubles are rounded to the float values as well, so both searches see
                // identical numbers and a difference can only come from the search itself.
                d = double(float(d));
            }
        // Only the single-precision pointers are set, and they borrow from f, which must stay
        // unchanged during the searches.
        SBlockGrid sFloats;
        sFloats.nDimensions = g.n;
        sFloats.pfX = f[0].constData();
        sFloats.pfY = f[1].constData();
        sFloats.pfZ = f[2].constData();
        QVERIFY(sFloats.HasCoordinates());
        QCOMPARE(sFloats.Point(g.L(g.n.i - 1, 0, g.n.k - 1)), g.View().Point(g.L(g.n.i - 1, 0, g.n.k - 1)));
        QRandomGenerator r(99);
        int nInside = 0;
        for (int n = 0; n < 300; ++n) {
            const DVector3D p = RandomPoint(g, r, n);
            const qint64 nDouble = FindWhole(g, p.x, p.y, p.z);
            nInside += nDouble >= 0 ? 1 : 0;
            // Exact equality, including -1 and the choice among cells that share a face.
            QCOMPARE(CBlock::FindCellInGrid(sFloats, 0, g.n.i - 1, 0, g.n.j - 1, 0, g.n.k - 1, p.x, p.y, p.z),
                     nDouble);
        }
        QVERIFY(nInside >= 100);
    }

    // A grid that keeps the bounds of its large boxes between searches finds
    // the cells a search without them finds, whatever came before: random
    // points, the nodes themselves (shared by up to eight cells) and points
    // outside, searched twice in two orders.
    void searchesThatKeepBoundsFindTheSameCells_data()
    {
        QTest::addColumn<int>("nShape");
        QTest::newRow("sheared 30 x 24 x 20") << 0;
        QTest::newRow("cylindrical 24 x 40 x 12") << 1;
    }
    void searchesThatKeepBoundsFindTheSameCells()
    {
        QFETCH(int, nShape);
        const SGrid g = nShape == 0 ? Sheared(IVector3D(30, 24, 20)) : Cylindrical(IVector3D(24, 40, 12));
        QRandomGenerator r(17 + nShape);
        QVector<DVector3D> qPoints;
        for (int n = 0; n < 60; ++n)
            qPoints << RandomPoint(g, r, n);
        // A stride of 97 shares no factor with the grid sizes, so the sampled nodes wander through
        // I, J and K; the sheared grid gives 149 of its 14400 nodes.
        for (qint64 m = 0; m < g.x.size(); m += 97)
            qPoints << DVector3D(g.x[int(m)], g.y[int(m)], g.z[int(m)]);
        // The origin is the first node of the sheared grid. In the cylindrical one it lies on the
        // axis, inside the bounding box but in no cell, since the radii start at 1.
        qPoints << DVector3D(1e6, 0, 0) << DVector3D(0, 0, 0);
        // One cache serves both passes, while FindWhole takes a fresh view per search, on which
        // View() sets none.
        SBlockGrid sKept = g.View();
        sKept.pSearchCache = std::make_shared<SBlockSearchCache>();
        const IVector3D n = g.n;
        auto fKept = [&](const DVector3D& d) {
            return CBlock::FindCellInGrid(sKept, 0, n.i - 1, 0, n.j - 1, 0, n.k - 1, d.x, d.y, d.z);
        };
        // The second pass runs backwards, so a point meets bounds left behind by other searches
        // than in the first.
        for (int nPass = 0; nPass < 2; ++nPass)
            for (int p = 0; p < qPoints.size(); ++p) {
                const DVector3D& d = qPoints[nPass == 0 ? p : qPoints.size() - 1 - p];
                QCOMPARE(fKept(d), FindWhole(g, d.x, d.y, d.z));
            }
        // Without this check the test would also pass if no bounds were ever kept.
        QVERIFY(!sKept.pSearchCache->qBounds.empty());
    }

    void pointInTheGapOfACurvedBlockIsOutside()
    {
        // The point (1.2, -1.2) has radius 1.70, within 1.0 to 1.8, but lies at 315 degrees, past
        // the last node plane at 270.
        const SGrid g = Cylindrical(IVector3D(5, 13, 4));
        // Inside the bounding box, in the missing quarter of the annulus.
        QCOMPARE(FindWhole(g, 1.2, -1.2, 0.3), qint64(-1));
        QVERIFY(BruteForce(g, 1.2, -1.2, 0.3).isEmpty());
    }

    void sharedNodePlaneGoesToTheLowerCell()
    {
        // Unit cubes along I: x = 2 belongs to cells 1 and 2, and cell 1 is expected. The plane x
        // = 4 has only cell 3 below it, so the outer faces count as inside.
        const SGrid g = MakeGrid(IVector3D(5, 2, 2), [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        QCOMPARE(FindWhole(g, 2.0, 0.5, 0.5), g.L(1, 0, 0));
        QCOMPARE(FindWhole(g, 1.0, 0.5, 0.5), g.L(0, 0, 0));
        QCOMPARE(FindWhole(g, 4.0, 1.0, 1.0), g.L(3, 0, 0));
    }

    void insideToleranceOfTheLocalCoordinates()
    {
        // One cell centred on the origin with faces at -1 and 1. A point 1e-14 beyond a face is
        // still found and one 1e-12 beyond is not, so the tolerance has to stay between the two.
        const SGrid g = MakeGrid(IVector3D(2, 2, 2), [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(2.0 * i - 1.0, 2.0 * j - 1.0, 2.0 * k - 1.0);
        });
        QCOMPARE(FindWhole(g, 1.0 + 1e-14, 0.0, 0.0), qint64(0));
        QCOMPARE(FindWhole(g, 0.0, -1.0 - 1e-14, 0.0), qint64(0));
        QCOMPARE(FindWhole(g, 1.0 + 1e-12, 0.0, 0.0), qint64(-1));
        QCOMPARE(FindWhole(g, 0.0, 0.0, -1.0 - 1e-12), qint64(-1));
    }

    void flatBlockIgnoresZInsideTheQuadButNotInTheBox()
    {
        // Two by two quads in the plane z = 2. Searching all of them refuses z = 2.5, whereas the
        // last check limits the box to the one quad 1..2 by 0..1 and finds it even at z = 7.
        const SGrid g = MakeGrid(IVector3D(3, 3, 1), [](qint64 i, qint64 j, qint64) { return DVector3D(i, j, 2.0); });
        QCOMPARE(FindWhole(g, 1.5, 0.5, 2.0), g.L(1, 0, 0));
        QCOMPARE(FindWhole(g, 1.5, 0.5, 2.5), qint64(-1));
        // A single quad decides without the box test.
        QCOMPARE(CBlock::FindCellInGrid(g.View(), 1, 2, 0, 1, 0, 0, 1.5, 0.5, 7.0), g.L(1, 0, 0));
    }

    void boxesWithoutCellsEndWithoutResult_data()
    {
        QTest::addColumn<IVector3D>("nDimensions");
        // qBox holds first and last node for I, then J, then K, in the argument order of
        // FindCellInGrid.
        QTest::addColumn<QVector<qint64>>("qBox");
        // Blocks with one node in two directions (lines).
        QTest::newRow("line in I") << IVector3D(6, 1, 1) << QVector<qint64>{0, 5, 0, 0, 0, 0};
        QTest::newRow("line in K") << IVector3D(1, 1, 4) << QVector<qint64>{0, 0, 0, 0, 0, 3};
        QTest::newRow("single node") << IVector3D(1, 1, 1) << QVector<qint64>{0, 0, 0, 0, 0, 0};
        // Boxes flat in a direction where the block has several nodes.
        QTest::newRow("flat box in a volume") << IVector3D(5, 5, 5) << QVector<qint64>{0, 4, 0, 4, 2, 2};
        // A box one node thick finds a quad only where the block itself is flat; here the block
        // has five nodes in K, so there is no cell.
        QTest::newRow("flat single quad in a volume") << IVector3D(5, 5, 5) << QVector<qint64>{1, 2, 1, 2, 2, 2};
        QTest::newRow("line box in a volume") << IVector3D(5, 5, 5) << QVector<qint64>{0, 4, 2, 2, 2, 2};
        // Boxes that leave the grid.
        QTest::newRow("past the last node") << IVector3D(5, 5, 5) << QVector<qint64>{0, 5, 0, 4, 0, 4};
        QTest::newRow("negative") << IVector3D(5, 5, 5) << QVector<qint64>{-1, 4, 0, 4, 0, 4};
        QTest::newRow("reversed") << IVector3D(5, 5, 5) << QVector<qint64>{3, 1, 0, 4, 0, 4};
    }
    void boxesWithoutCellsEndWithoutResult()
    {
        QFETCH(IVector3D, nDimensions);
        QFETCH(QVector<qint64>, qBox);
        // Every node at the origin: any point of the box test is "inside".
        const SGrid g = MakeGrid(nDimensions, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k) * 0.0; });
        const SGrid s = Sheared(nDimensions);
        for (const SGrid* p : {&g, &s})
            QCOMPARE(CBlock::FindCellInGrid(p->View(), qBox[0], qBox[1], qBox[2], qBox[3], qBox[4], qBox[5], 0.0, 0.0,
                                            0.0),
                     qint64(-1));
    }

    void triangleEdgesCountAsInside()
    {
        // Counter-clockwise and clockwise corners; edges and corners inside.
        QVERIFY(CBlock::IsPointInTriangle(0.5, 0.0, 0, 0, 1, 0, 0, 1));
        // The point comes first, then the three corners; this one is the middle of the slanted
        // edge, with the corners clockwise.
        QVERIFY(CBlock::IsPointInTriangle(0.5, 0.5, 0, 0, 0, 1, 1, 0));
        QVERIFY(CBlock::IsPointInTriangle(0.0, 1.0, 0, 0, 1, 0, 0, 1));
        QVERIFY(!CBlock::IsPointInTriangle(0.6, 0.6, 0, 0, 1, 0, 0, 1));
        QVERIFY(!CBlock::IsPointInTriangle(-0.1, 0.5, 0, 0, 0, 1, 1, 0));
        // A triangle of no area holds the points of its line only.
        QVERIFY(CBlock::IsPointInTriangle(0.5, 0.5, 0, 0, 1, 1, 2, 2));
        // The corners (0, 0), (1, 1) and (2, 2) span no area, so a point just off their line must
        // be refused.
        QVERIFY(!CBlock::IsPointInTriangle(0.5, 0.6, 0, 0, 1, 1, 2, 2));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included after the class
// because Q_OBJECT is used in a source file, not a header.
QTEST_GUILESS_MAIN(TestBlockCellSearch)
#include "tst_blockcellsearch.moc"
