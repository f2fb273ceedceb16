// Plane cuts: the structured box cut with its recursive halving, the fan
// triangulation of cut cells, and the unstructured cuts of cells and faces.

#include "grid/gridprecision.h"
#include "grid/planecut.h"
#include "grid/unstructuredgrid.h"

#include <QtTest>

#include <algorithm>
#include <numeric>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace {

// A structured grid of ni x nj x nk points; fPoint gives each point from its
// 0-based (i, j, k).
std::unique_ptr<CGridDoublePrecision> Block(qint64 ni, qint64 nj, qint64 nk,
                                            std::function<DVector3D(qint64, qint64, qint64)> fPoint = nullptr)
{
    // Callers get a grid whose points are all set, so a cut can run on it at once. The dimensions
    // count points rather than cells: 2 x 2 x 2 gives a single cell.
    std::unique_ptr<CGridDoublePrecision> p(new CGridDoublePrecision);
    p->SetDimensions(IVector3D(ni, nj, nk));
    p->AllocatePoints(ni * nj * nk);
    // The point number runs with i fastest, then j, then k, so n equals i + ni * (j + nj * k). In
    // a 2 x 2 x 2 block the point (1, 0, 1) is number 5. Swapping the loops would attach the
    // positions to the wrong indices.
    qint64 n = 0;
    for (qint64 k = 0; k < nk; ++k)
        for (qint64 j = 0; j < nj; ++j)
            for (qint64 i = 0; i < ni; ++i)
                p->SetPoint(n++, fPoint ? fPoint(i, j, k) : DVector3D(double(i), double(j), double(k)));
    return p;
}

// Everything IntersectGridPlane fills in for one cut. The lists can be longer than the counts, so
// read the first m_nPointCount points and the first m_nEdgeCount edge points instead of relying on
// size().
struct SStructuredCut
{
    QVector<DVector3D> m_qPoints;
    // The grid points at the two ends of the edge a cut point lies on, as 1-based (i, j, k). Both
    // are the same when the cut goes through a grid point itself.
    QVector<IVector3D> m_qFirst, m_qSecond;
    // The share of the first end: the second end has 1 minus this.
    QVector<double> m_qWeights;
    QVector<IVector3D> m_qTriangles;
    QVector<QVector<qint64>> m_qPolygons;
    // Indices into m_qPoints that name each crossed grid edge once, although cells sharing the
    // edge each have a point of their own on it.
    QVector<qint64> m_qEdgePoints;
    qint64 m_nPointCapacity = 0, m_nPointCount = 0, m_nEdgeCapacity = 0, m_nEdgeCount = 0;
    qint64 m_nAdded = 0;
};

// Cuts the whole index range of the grid. Each call starts from empty lists and zero counts, so
// m_nAdded and m_nPointCount can be compared directly with the expected number of points.
SStructuredCut CutBlock(CGrid& sGrid, const double dPlane[4])
{
    SStructuredCut s;
    const IVector3D nLo = sGrid.GetMinIJK();
    s.m_nAdded = IntersectGridPlane(&sGrid, dPlane, s.m_qPoints, s.m_qFirst, s.m_qSecond, s.m_qWeights, s.m_qTriangles,
                                    s.m_qPolygons, s.m_qEdgePoints, nLo, nLo, sGrid.GetMaxIJK(), s.m_nPointCapacity,
                                    s.m_nPointCount, s.m_nEdgeCapacity, s.m_nEdgeCount, nullptr);
    return s;
}

// Twice the signed area of a polygon about a normal: positive when its
// points run counter-clockwise seen along the normal.
double SignedArea(const QVector<DVector3D>& qPoints, const QVector<qint64>& qPolygon, const DVector3D& dNormal)
{
    // Sums the cross products of successive points; for a closed polygon the choice of origin
    // cancels out. The unit square gives 0 + 1 + 1 + 0 = 2 about +z, and -2 when run the other
    // way.
    DVector3D dSum;
    for (int n = 0; n < qPolygon.size(); ++n)
        dSum += qPoints[int(qPolygon[n])].Cross(qPoints[int(qPolygon[(n + 1) % qPolygon.size()])]);
    return dSum.Dot(dNormal);
}

// Every turn of the polygon goes the same way (a convex boundary order).
bool IsConvexOrder(const QVector<DVector3D>& qPoints, const QVector<qint64>& qPolygon, const DVector3D& dNormal)
{
    // Turns are counted by sign, and either sign may be the one in use, so the direction of the
    // polygon does not matter. Turns within 1e-12 of zero, as at collinear points, count for
    // neither side; an empty polygon therefore passes.
    int nPositive = 0;
    int nNegative = 0;
    const int n = qPolygon.size();
    for (int i = 0; i < n; ++i) {
        const DVector3D a = qPoints[int(qPolygon[i])];
        const DVector3D b = qPoints[int(qPolygon[(i + 1) % n])];
        const DVector3D c = qPoints[int(qPolygon[(i + 2) % n])];
        const double d = (b - a).Cross(c - b).Dot(dNormal);
        nPositive += d > 1e-12;
        nNegative += d < -1e-12;
    }
    return nPositive == 0 || nNegative == 0;
}

// Points for the unstructured cuts.
std::unique_ptr<CGridCGNS> PointSource(const QVector<DVector3D>& qPoints)
{
    // Node n of the result is entry n of the list, counted from 0, which lets the tests write cell
    // and face node lists straight from the order of the points.
    std::unique_ptr<CGridCGNS> p(new CGridCGNS);
    p->AllocatePoints(qPoints.size());
    for (int n = 0; n < qPoints.size(); ++n)
        p->SetPoint(n, qPoints[n]);
    return p;
}

// The cell keeps a bare pointer into qNodes and copies nothing. The vector must outlive the cell
// and stay unchanged, so callers pass a named const vector, not a temporary.
SUnstructuredCell Cell(const QVector<qint64>& qNodes, int nType)
{
    SUnstructuredCell s;
    s.m_pNodes = qNodes.constData();
    s.m_nNodeCount = qNodes.size();
    s.m_nElementType = nType;
    return s;
}

// Corner (x, y, z) of a unit cube moved up or down so that the plane z = 0
// separates every pair of neighbouring corners: a twisted cell whose twelve
// edges are all crossed.
DVector3D TwistedCorner(qint64 x, qint64 y, qint64 z)
{
    // Neighbouring corners differ by one in a single index, so the parity of x + y + z flips and z
    // changes sign along every edge. The 0.1 shift of the upper layer keeps the crossings apart:
    // without it the edges above and below would both cross at, say, (0.5, 0, 0), whereas now the
    // upper one crosses at (0.6, -0.1, 0).
    return DVector3D(double(x) + 0.1 * double(z), double(y) - 0.1 * double(z), (x + y + z) % 2 ? -1.0 : 1.0);
}

} // namespace

// QTest passes table columns through QVariant, which needs IVector3D to be a known metatype. The
// macro specialises a Qt template, so it has to stand at global scope, ahead of the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(IVector3D)

class TestPlaneCut : public QObject
{
    Q_OBJECT

private slots:
    void triangulateSquare()
    {
        const double dPoints[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        const double dNormal[3] = {0, 0, 1};
        QVector<IVector3D> qTriangles;
        QVector<QVector<long long>> qPolygons;
        TriangulatePoints(dPoints, 0, 4, dNormal, qTriangles, qPolygons);
        QCOMPARE(qPolygons.size(), 1);
        QCOMPARE(qTriangles.size(), 2);
        // The same corners as vectors, for SignedArea. The square gives 2 in size in either
        // direction, while a bow-tie order such as 0, 2, 1, 3 gives 0, so the check tells a
        // boundary order from a crossed one.
        QVector<DVector3D> qP;
        for (int n = 0; n < 4; ++n)
            qP << DVector3D(dPoints[3 * n], dPoints[3 * n + 1], dPoints[3 * n + 2]);
        // Boundary order: the polygon covers the whole square.
        QCOMPARE(std::fabs(SignedArea(qP, qPolygons[0], DVector3D(0, 0, 1))), 2.0);
    }

    void triangulateManyPointsStaysInBounds()
    {
        // More points than a hexahedral cut gives, in random order.
        QVector<double> qPoints;
        // Filled in step with qPoints, so the indices in the resulting polygon are valid for both
        // lists.
        QVector<DVector3D> qP;
        std::vector<int> qOrder(24);
        std::iota(qOrder.begin(), qOrder.end(), 0);
        // The fixed seed makes a run repeatable. The checks below hold for whatever order the
        // shuffle gives.
        std::shuffle(qOrder.begin(), qOrder.end(), std::mt19937(7));
        for (int n : qOrder) {
            const double a = 2 * M_PI * n / 24.0;
            qP << DVector3D(std::cos(a), std::sin(a), 0.5);
            qPoints << std::cos(a) << std::sin(a) << 0.5;
        }
        const double dNormal[3] = {0, 0, 1};
        QVector<IVector3D> qTriangles;
        QVector<QVector<long long>> qPolygons;
        TriangulatePoints(qPoints.constData(), 0, 24, dNormal, qTriangles, qPolygons);
        QCOMPARE(qPolygons.size(), 1);
        QCOMPARE(qPolygons[0].size(), 24);
        // A fan over n points has n - 2 triangles, here 24 - 2.
        QCOMPARE(qTriangles.size(), 22);
        QVERIFY(IsConvexOrder(qP, qPolygons[0], DVector3D(0, 0, 1)));
    }

    // nPolygonSize applies to each polygon of a row, not to their sum, and is not looked at where
    // no polygon comes out. nPoints counts points per cell, nEdgePoints counts distinct crossed
    // edges.
    void structuredCellCases_data()
    {
        QTest::addColumn<IVector3D>("nDims");
        QTest::addColumn<QVector<double>>("qPlane");
        QTest::addColumn<int>("nPoints");
        QTest::addColumn<int>("nTriangles");
        QTest::addColumn<int>("nPolygonSize");
        QTest::addColumn<int>("nEdgePoints");
        const IVector3D nCube(2, 2, 2);
        QTest::newRow("plane misses") << nCube << QVector<double>{1, 0, 0, -5} << 0 << 0 << 0 << 0;
        QTest::newRow("three edges") << nCube << QVector<double>{1, 1, 1, -0.5} << 3 << 1 << 3 << 3;
        QTest::newRow("four parallel edges") << nCube << QVector<double>{1, 0, 0, -0.25} << 4 << 2 << 4 << 4;
        // The plane x + y + z = 1.5 keeps clear of all corners, whose sums are 0 to 3, and crosses
        // the six edges that join a sum of 1 to a sum of 2.
        QTest::newRow("hexagon") << nCube << QVector<double>{1, 1, 1, -1.5} << 6 << 4 << 6 << 6;
        // The plane meets the cube at the origin alone. That gives one point but neither a polygon
        // nor an edge point, since no edge is crossed between its ends.
        QTest::newRow("through one grid point") << nCube << QVector<double>{1, 1, 1, 0} << 1 << 0 << 0 << 0;
        // A flat block: the two corner layers coincide, so each crossed edge
        // is visited twice and gives its point twice.
        QTest::newRow("flat block") << IVector3D(2, 2, 1) << QVector<double>{1, 0, 0, -0.5} << 4 << 2 << 4 << 4;
        // Each of the two cells gives four points, 8 in all. The six edges along k are listed once
        // each, two of them being shared by both cells.
        QTest::newRow("two cells share an edge") << IVector3D(3, 2, 2) << QVector<double>{0, 0, 1, -0.5} << 8 << 4
                                                 << 4 << 6;
    }
    void structuredCellCases()
    {
        QFETCH(IVector3D, nDims);
        QFETCH(QVector<double>, qPlane);
        QFETCH(int, nPoints);
        QFETCH(int, nTriangles);
        QFETCH(int, nPolygonSize);
        QFETCH(int, nEdgePoints);
        auto pGrid = Block(nDims.i, nDims.j, nDims.k);
        const SStructuredCut s = CutBlock(*pGrid, qPlane.constData());
        QCOMPARE(s.m_nAdded, qint64(nPoints));
        QCOMPARE(s.m_nPointCount, qint64(nPoints));
        QCOMPARE(s.m_nEdgeCount, qint64(nEdgePoints));
        QCOMPARE(s.m_qTriangles.size(), nTriangles);
        // Spare room at the end of the lists is allowed, but points and weights must grow
        // together.
        QVERIFY(s.m_qPoints.size() >= nPoints && s.m_qPoints.size() == s.m_qWeights.size());
        for (const QVector<qint64>& q : s.m_qPolygons)
            QCOMPARE(q.size(), nPolygonSize);
        // Stops at the count, because entries past it are not cut points. The value tested is the
        // plane function, which equals the distance only for a unit normal.
        for (qint64 n = 0; n < s.m_nPointCount; ++n) {
            const DVector3D& p = s.m_qPoints[int(n)];
            QVERIFY(std::fabs(qPlane[0] * p.x + qPlane[1] * p.y + qPlane[2] * p.z + qPlane[3]) < 1e-12);
        }
        // A plane that misses must leave the lists empty, without even spare room in them.
        if (nPoints == 0)
            QVERIFY(s.m_qPoints.isEmpty() && s.m_qEdgePoints.isEmpty() && s.m_qPolygons.isEmpty());
    }

    void structuredWeightsAndGridPoints()
    {
        auto pGrid = Block(2, 2, 2);
        // x - 0.25 runs from -0.25 to 0.75 along every i edge: the weight of
        // the first end is 0.75, the point a quarter of the way along.
        const double dPlane[4] = {1, 0, 0, -0.25};
        SStructuredCut s = CutBlock(*pGrid, dPlane);
        for (qint64 n = 0; n < s.m_nPointCount; ++n) {
            QCOMPARE(s.m_qWeights[int(n)], 0.75);
            // Every crossed edge runs along i, and its lower end is the one listed first.
            QCOMPARE(s.m_qFirst[int(n)].i, qint64(1));
            QCOMPARE(s.m_qSecond[int(n)].i, qint64(2));
        }
        // This plane touches the block at its first grid point. Such a point has no second end, so
        // it is stored with the same indices twice and the full weight on the first.
        const double dCorner[4] = {1, 1, 1, 0};
        s = CutBlock(*pGrid, dCorner);
        QCOMPARE(s.m_qWeights[0], 1.0);
        QCOMPARE(s.m_qFirst[0], IVector3D(1, 1, 1));
        QCOMPARE(s.m_qSecond[0], IVector3D(1, 1, 1));
    }

    void structuredCutOfLargeBlockListsEachEdgeOnce()
    {
        // Nine points a side make 8 x 8 x 8 cells. The plane x = 4.5 runs through one layer of 64
        // cells, each adding four points of its own, and crosses 9 x 9 = 81 different edges along
        // i.
        auto pGrid = Block(9, 9, 9);
        const double dPlane[4] = {1, 0, 0, -4.5};
        const SStructuredCut s = CutBlock(*pGrid, dPlane);
        QCOMPARE(s.m_nPointCount, qint64(64 * 4));
        QCOMPARE(s.m_qPolygons.size(), 64);
        QCOMPARE(s.m_nEdgeCount, qint64(81));
        // The first 81 entries are taken because the list may have spare room behind them.
        QVector<qint64> qEdges = s.m_qEdgePoints.mid(0, 81);
        std::sort(qEdges.begin(), qEdges.end());
        // Each listed point lies on a different grid edge.
        QSet<QPair<qint64, qint64>> qSeen;
        // All the crossed edges run along i between the same two layers, so j and k are enough to
        // tell them apart. A repeated edge would leave fewer than 81 pairs.
        for (qint64 n : qEdges)
            qSeen.insert(qMakePair(s.m_qFirst[int(n)].j, s.m_qFirst[int(n)].k));
        QCOMPARE(qSeen.size(), 81);
    }

    void structuredTwistedCellCutsAllEdges()
    {
        auto pGrid = Block(2, 2, 2, TwistedCorner);
        const double dPlane[4] = {0, 0, 1, 0};
        // Twelve crossings are the most a hexahedral cell can give, one per edge, so this case
        // fills any per-cell storage to its limit. The fan then has 12 - 2 = 10 triangles.
        const SStructuredCut s = CutBlock(*pGrid, dPlane);
        QCOMPARE(s.m_nPointCount, qint64(12));
        QCOMPARE(s.m_qPolygons.size(), 1);
        QCOMPARE(s.m_qPolygons[0].size(), 12);
        QCOMPARE(s.m_qTriangles.size(), 10);
        for (const IVector3D& t : s.m_qTriangles)
            QVERIFY(t.i >= 0 && t.j >= 0 && t.k >= 0 && t.i < 12 && t.j < 12 && t.k < 12);
    }

    void unstructuredTetrahedraOnBothSidesOfAFace()
    {
        auto pSource = PointSource({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}});
        // The cells share the nodes 0, 1 and 2, which lie exactly on the plane, and have their
        // fourth nodes on opposite sides. Each cell could claim the face, which would then appear
        // twice.
        const QVector<qint64> qAbove{0, 1, 2, 3};
        const QVector<qint64> qBelow{0, 1, 2, 4};
        const SUnstructuredCell sCells[2] = {Cell(qAbove, 10), Cell(qBelow, 10)};
        const double dPlane[4] = {0, 0, 1, 0};
        SPlaneCutResult s;
        IntersectCellsWithPlane(sCells, 2, dPlane, nullptr, pSource.get(), s);
        // The shared face comes out once, from the cell above it.
        QCOMPARE(s.m_nPointCount, qint64(3));
        QCOMPARE(s.m_qPolygons.size(), 1);
        QCOMPARE(s.m_qTriangles.size(), 1);
        // A vertex on the plane is taken as it is, with the full weight on its first node.
        QCOMPARE(s.m_qWeights, (QVector<double>{1, 1, 1}));
        QCOMPARE(s.m_qPoints.size(), 3);
        QCOMPARE(s.m_qFirstNodes.size(), 3);
        QCOMPARE(s.m_qSecondNodes.size(), 3);
        QVERIFY(SignedArea(s.m_qPoints, s.m_qPolygons[0], DVector3D(0, 0, 1)) > 0);
    }

    void unstructuredTouchAndTolerance_data()
    {
        QTest::addColumn<double>("dShift");
        QTest::addColumn<qint64>("nApex");
        QTest::addColumn<int>("nPoints");
        QTest::addColumn<bool>("bOnPlane");
        // A tetrahedron with its base at z = 0 and its apex at z = -1 (node 4)
        // or z = 1 (node 3); the plane is z + shift. On-plane base vertices
        // are taken as they are (weight 0 or 1), others are interpolated.
        QTest::newRow("1e-9 counts as on the plane") << 1e-9 << qint64(4) << 3 << true;
        QTest::newRow("-1e-9 counts as on the plane") << -1e-9 << qint64(3) << 3 << true;
        QTest::newRow("2e-9 does not") << 2e-9 << qint64(4) << 3 << false;
        // The plane is z = -1 here, so the apex lies on it and the base is one unit above. A
        // single touching vertex adds nothing, and bOnPlane goes unused as there are no weights.
        QTest::newRow("touching at the apex only") << 1.0 << qint64(4) << 0 << false;
    }
    void unstructuredTouchAndTolerance()
    {
        QFETCH(double, dShift);
        QFETCH(qint64, nApex);
        QFETCH(int, nPoints);
        QFETCH(bool, bOnPlane);
        auto pSource = PointSource({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}});
        // The apex comes first, so the three edges leaving it are the ones that can be crossed.
        const QVector<qint64> qNodes{nApex, 0, 1, 2};
        const SUnstructuredCell sCell = Cell(qNodes, 10);
        const double dPlane[4] = {0, 0, 1, dShift};
        SPlaneCutResult s;
        IntersectCellsWithPlane(&sCell, 1, dPlane, nullptr, pSource.get(), s);
        QCOMPARE(s.m_nPointCount, qint64(nPoints));
        QCOMPARE(s.m_qPoints.size(), nPoints);
        // The point count is 3 with or without the tolerance, so the weights have to show the
        // difference. At a shift of 2e-9 they are close to 0 or 1 but not equal to them.
        for (double w : s.m_qWeights)
            QCOMPARE(w == 0.0 || w == 1.0, bOnPlane);
    }

    void unstructuredOrderAndSizes()
    {
        QVector<DVector3D> qPoints;
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    qPoints << DVector3D(x, y, z);
        auto pSource = PointSource(qPoints);
        // CGNS hexahedron order over the x-fastest points above.
        const QVector<qint64> qHex{0, 1, 3, 2, 4, 5, 7, 6};
        const QVector<qint64> qOther{0, 1, 3, 2, 4, 5, 7, 6};
        const SUnstructuredCell sCells[2] = {Cell(qHex, 17), Cell(qOther, 20)};
        // Both signs describe the plane z = 0.5, with opposite normals. The expected polygon is
        // {0, 1, 2, 3} each time, so it is the order in which the points are written that must
        // turn with the normal.
        for (const double dSign : {1.0, -1.0}) {
            const double dPlane[4] = {0, 0, dSign, -0.5 * dSign};
            SPlaneCutResult s;
            IntersectCellsWithPlane(sCells, 2, dPlane, nullptr, pSource.get(), s);
            // The MIXED-typed cell counts as cut but adds no points; the
            // lists hold exactly the points written.
            QCOMPARE(s.m_nPointCount, qint64(4));
            QCOMPARE(s.m_qPoints.size(), 4);
            QCOMPARE(s.m_qWeights.size(), 4);
            QCOMPARE(s.m_qFirstNodes.size(), 4);
            QCOMPARE(s.m_qPolygons, (QVector<QVector<qint64>>{{0, 1, 2, 3}}));
            // The fan starts from the polygon's first point, and its triangles keep the direction
            // of the polygon.
            QCOMPARE(s.m_qTriangles, (QVector<IVector3D>{IVector3D(0, 1, 2), IVector3D(0, 2, 3)}));
            QVERIFY(SignedArea(s.m_qPoints, s.m_qPolygons[0], DVector3D(0, 0, dSign)) > 0);
            QVERIFY(IsConvexOrder(s.m_qPoints, s.m_qPolygons[0], DVector3D(0, 0, dSign)));
        }
    }

    void unstructuredTwistedHexCutsAllEdges()
    {
        QVector<DVector3D> qPoints;
        // The corners go round the lower face and then the upper one, in CGNS hexahedron order, so
        // the node list below is simply 0 to 7.
        const int nCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        for (const auto& c : nCorner)
            qPoints << TwistedCorner(c[0], c[1], c[2]);
        auto pSource = PointSource(qPoints);
        const QVector<qint64> qHex{0, 1, 2, 3, 4, 5, 6, 7};
        const SUnstructuredCell sCell = Cell(qHex, 17);
        const double dPlane[4] = {0, 0, 1, 0};
        SPlaneCutResult s;
        IntersectCellsWithPlane(&sCell, 1, dPlane, nullptr, pSource.get(), s);
        QCOMPARE(s.m_nPointCount, qint64(12));
        QCOMPARE(s.m_qPoints.size(), 12);
        QCOMPARE(s.m_qPolygons.size(), 1);
        QCOMPARE(s.m_qPolygons[0].size(), 12);
        QCOMPARE(s.m_qTriangles.size(), 10);
    }

    void faceCutWeights_data()
    {
        QTest::addColumn<double>("dFirst");
        QTest::addColumn<double>("dSecond");
        QTest::addColumn<double>("dWeight");
        QTest::newRow("midpoint") << 0.5 << -0.5 << 0.5;
        // The weight of the first node is 3 / (1 + 3) = 0.75, which puts the point at 0.75 * 1 +
        // 0.25 * -3 = 0, on the plane.
        QTest::newRow("quarter of the way") << 1.0 << -3.0 << 0.75;
    }
    void faceCutWeights()
    {
        QFETCH(double, dFirst);
        QFETCH(double, dSecond);
        QFETCH(double, dWeight);
        // A triangle whose first edge runs from x = first to x = second; the
        // plane is x = 0.
        auto pSource = PointSource({{dFirst, 0, 0}, {dSecond, 0, 0}, {dSecond, 1, 0}});
        const double dPlane[4] = {1, 0, 0, 0};
        SPlaneCutResult s;
        IntersectFacesWithPlane({{0, 1, 2}}, dPlane, nullptr, pSource.get(), s);
        // The edges 0-1 and 2-0 cross the plane. The edge 1-2 has both ends at x = second and does
        // not.
        QCOMPARE(s.m_nPointCount, qint64(2));
        QCOMPARE(s.m_qWeights[0], dWeight);
        QCOMPARE(s.m_qPoints[0], DVector3D(0, 0, 0));
        // Nodes of an unstructured source are plain 0-based numbers, held in the i part of the
        // index vector.
        QCOMPARE(s.m_qFirstNodes[0].i, qint64(0));
        QCOMPARE(s.m_qSecondNodes[0].i, qint64(1));
        // Cutting a face gives a line, kept as a polygon of two points, so there is nothing to
        // triangulate.
        QCOMPARE(s.m_qPolygons, (QVector<QVector<qint64>>{{0, 1}}));
        QVERIFY(s.m_qTriangles.isEmpty());
    }

    void faceCutOfBoundaryOnlyGridDoesNothing()
    {
        CGridStarCDASCII sGrid;
        SPlaneCutResult s;
        // A marker put in beforehand: the call must return 0 and also leave an earlier result as
        // it was, without clearing it.
        s.m_qPolygons << QVector<qint64>{7};
        const double dPlane[4] = {1, 0, 0, 0};
        QCOMPARE(sGrid.IntersectFacesWithPlane(dPlane, {{0, 1, 2}}, s), qint64(0));
        QCOMPARE(s.m_qPolygons, (QVector<QVector<qint64>>{{7}}));
    }
};

// The test class is declared with Q_OBJECT in a .cpp, so its moc file has to be included here,
// after the class.
QTEST_MAIN(TestPlaneCut)
#include "tst_planecut.moc"
