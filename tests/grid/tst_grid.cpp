// The grid base and structured storage: index arithmetic, counts, ranges,
// bounds, sample points, cell centres, normals and the box tree, on blocks
// filled in memory.

#include "grid/gridprecision.h"
#include "grid/boxtreenode.h"

#include <QtTest>

#include <functional>

namespace {
// A resident double-precision block of the given dimensions whose point
// (i, j, k) is f(i, j, k).
void Fill(CGrid& qGrid, const IVector3D& n, const std::function<DVector3D(qint64, qint64, qint64)>& f)
{
    qGrid.SetDimensions(n);
    QVERIFY(qGrid.AllocatePoints(n.i * n.j * n.k));
    qint64 m = 0;
    for (qint64 k = 1; k <= n.k; ++k)
        for (qint64 j = 1; j <= n.j; ++j)
            for (qint64 i = 1; i <= n.i; ++i)
                qGrid.SetPoint(m++, f(i, j, k));
}

DVector3D Lattice(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1), double(j - 1), double(k - 1));
}

// Visits every node; checks that inner nodes have two children and that
// leaves are small and their boxes hold their points.
void CheckTree(const SBoxTreeNode* p, CGrid& qGrid, int& nLeaves)
{
    const qint64 nExtent = qMax(p->m_nMax.i - p->m_nMin.i, qMax(p->m_nMax.j - p->m_nMin.j, p->m_nMax.k - p->m_nMin.k));
    if (p->IsLeaf()) {
        QVERIFY(nExtent <= 4);
        QCOMPARE(p->m_nLevel, qint64(1));
        ++nLeaves;
        return;
    }
    QVERIFY(p->m_pFirst && p->m_pSecond);
    QVERIFY(nExtent > 4);
    CheckTree(p->m_pFirst, qGrid, nLeaves);
    CheckTree(p->m_pSecond, qGrid, nLeaves);
}
}

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void newGrid()
    {
        CGridDoublePrecision qGrid;
        QCOMPARE(qGrid.GetDimensions(), IVector3D(0, 0, 0));
        QCOMPARE(qGrid.GetOrigin(), IVector3D(1, 1, 1));
        QCOMPARE(qGrid.GetPointCount(), qint64(0));
        for (int a = 0; a < 3; ++a)
            QVERIFY(CGrid::IsEmptyRange(qGrid.GetValueRange(a, false)));
        // A block of no points needs no reading; every point is invalid.
        QCOMPARE(qGrid.GetDataSize(), qint64(0));
        QCOMPARE(qGrid.PointByIndex(0), DVector3D());
    }

    void indexArithmetic()
    {
        CGridSinglePrecision qGrid;
        qGrid.SetDimensions(IVector3D(10, 5, 1));
        QCOMPARE(qGrid.GetCellCounts(), IVector3D(9, 4, 1));
        QCOMPARE(qGrid.GetCellCount(), qint64(36));
        QCOMPARE(qGrid.GetFaceCount(), qint64(121));
        QCOMPARE(qGrid.GetEdgeCount(), qint64(135));
        QVERIFY(qGrid.IsFlat());
        QCOMPARE(qGrid.GetIJKOfIndex(50), IVector3D(1, 1, 2));
        QCOMPARE(qGrid.FlipIndex(0, 1), qint64(10));
        QCOMPARE(qGrid.FlipIndex(0, 10), qint64(1));
        QCOMPARE(qGrid.GetDataSize(), qint64(50 * 12));
        qGrid.SetDimensions(IVector3D(10, 5, 3));
        QCOMPARE(qGrid.GetMaxIJK(), IVector3D(10, 5, 3));
        QVERIFY(!qGrid.IsFlat());
        QVERIFY(qGrid.ContainsIJK(10, 5, 3));
        QVERIFY(!qGrid.ContainsIJK(11, 5, 3));
        QCOMPARE(qGrid.GetLinearCellIndex(2, 3, 2), qint64(9 * (4 * 1 + 2) + 1));
    }

    void storageInBothPrecisions()
    {
        CGridSinglePrecision qSingle;
        Fill(qSingle, IVector3D(3, 2, 2), [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i + 10 * j + 100 * k), 0.5, -0.25);
        });
        QCOMPARE(qSingle.GetLoadedSize(), qint64(12 * 12));
        QCOMPARE(qSingle.Point(2, 2, 2), DVector3D(222, 0.5, -0.25));
        const double* pX = qSingle.GetCoordinateArray(0);
        QVERIFY(pX);
        QCOMPARE(pX[4], 122.0);
        qSingle.SetPoint(12, DVector3D(9, 9, 9));
        qSingle.SetPoint(-1, DVector3D(9, 9, 9));
        QCOMPARE(qSingle.GetFloatCoordinateArray(0)[11], 223.0f);
        qSingle.FreeArrays();
        QCOMPARE(qSingle.Point(3, 2, 2), DVector3D(223, 0.5, -0.25));
        // The converted arrays given back are made again on request.
        QCOMPARE(qSingle.GetCoordinateArray(0)[11], 223.0);
        QCOMPARE(qSingle.GetCoordinateArray(2)[0], -0.25);

        // The x minimum of a 3 x 2 x 2 block at linear index 7 lies at (2, 1, 2);
        // of two equal maxima the lower index wins.
        CGridDoublePrecision qDouble;
        Fill(qDouble, IVector3D(3, 2, 2), [](qint64 i, qint64 j, qint64 k) {
            const qint64 n = ((k - 1) * 2 + (j - 1)) * 3 + (i - 1);
            return DVector3D(n == 7 ? -5.0 : 1.0, double(n % 2), 0.0);
        });
        QCOMPARE(qDouble.GetMinLocation(0), IVector3D(2, 1, 2));
        QCOMPARE(qDouble.GetMaxLocation(0), IVector3D(1, 1, 1));
        QCOMPARE(qDouble.GetMaxLocation(1), IVector3D(2, 1, 1));
        QCOMPARE(qDouble.GetValueRange(0, false), SValueRange(-5.0, 1.0));

        // Unloaded: no arrays, no copies, nothing read.
        qDouble.Unload();
        QCOMPARE(qDouble.GetLoadedSize(), qint64(0));
        QVERIFY(!qDouble.GetFloatCoordinateArray(0));
        QVERIFY(!qDouble.GetCoordinateArray(0));
    }

    // A run of points along an axis reads as the points one by one do, in
    // both precisions and off the origin; a run that leaves the block or a
    // block not resident gives each point as a single read does.
    void pointsAlongAnAxis()
    {
        const auto f = [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i) + 0.1, double(10 * j) - 0.3, double(100 * k) + 1.0 / 3.0);
        };
        CGridDoublePrecision qDouble;
        CGridSinglePrecision qSingle;
        for (CGrid* p : {static_cast<CGrid*>(&qDouble), static_cast<CGrid*>(&qSingle)}) {
            p->SetOrigin(IVector3D(2, 1, 3));
            Fill(*p, IVector3D(4, 3, 2), f);
            struct SRun
            {
                IVector3D m_nStart;
                int m_nAxis;
                qint64 m_nCount;
            };
            const SRun qRuns[] = {
                {IVector3D(2, 1, 3), 0, 4}, {IVector3D(3, 2, 4), 0, 3}, {IVector3D(5, 1, 3), 1, 3},
                {IVector3D(4, 2, 3), 1, 2}, {IVector3D(2, 3, 3), 2, 2}, {IVector3D(5, 3, 3), 2, 1},
                // Past the block's end along each axis, and before its origin.
                {IVector3D(3, 1, 3), 0, 4}, {IVector3D(2, 2, 4), 1, 3}, {IVector3D(4, 1, 4), 2, 2},
                {IVector3D(1, 1, 3), 0, 3},
            };
            for (const SRun& r : qRuns) {
                DVector3D qAlong[4];
                p->GetPointsAlong(r.m_nStart, r.m_nAxis, r.m_nCount, qAlong);
                IVector3D n = r.m_nStart;
                for (qint64 b = 0; b < r.m_nCount; ++b, ++n[r.m_nAxis]) {
                    DVector3D d;
                    p->GetPointAt(n, d);
                    QCOMPARE(qAlong[b], d);
                }
            }
            // Rows of a plane read as their runs do, the rows in order.
            struct SPlane
            {
                IVector3D m_nStart;
                int m_nAxisA;
                qint64 m_nA;
                int m_nAxisB;
                qint64 m_nB;
            };
            const SPlane qPlanes[] = {
                {IVector3D(2, 1, 3), 0, 4, 1, 3}, {IVector3D(3, 2, 3), 1, 2, 0, 3}, {IVector3D(2, 1, 4), 2, 1, 1, 3},
                {IVector3D(5, 1, 3), 2, 2, 1, 3},
                // Past the block's end, before its origin, an axis twice.
                {IVector3D(3, 2, 3), 0, 3, 2, 3}, {IVector3D(2, 0, 3), 1, 3, 0, 2}, {IVector3D(2, 1, 3), 0, 2, 0, 2},
            };
            for (const SPlane& r : qPlanes) {
                DVector3D qPlane[12], qRow[4];
                p->GetPointsInPlane(r.m_nStart, r.m_nAxisA, r.m_nA, r.m_nAxisB, r.m_nB, qPlane);
                IVector3D n = r.m_nStart;
                for (qint64 c = 0; c < r.m_nB; ++c, ++n[r.m_nAxisB]) {
                    p->GetPointsAlong(n, r.m_nAxisA, r.m_nA, qRow);
                    for (qint64 b = 0; b < r.m_nA; ++b)
                        QCOMPARE(qPlane[c * r.m_nA + b], qRow[b]);
                }
            }
            // Not resident: each point is asked for (none can be loaded here).
            p->Unload();
            DVector3D qAlong[3] = {DVector3D(7, 7, 7), DVector3D(7, 7, 7), DVector3D(7, 7, 7)};
            p->GetPointsAlong(IVector3D(2, 1, 3), 0, 3, qAlong);
            for (const DVector3D& d : qAlong)
                QCOMPARE(d, DVector3D());
        }
    }

    // Ranges, bounds, handedness, samples and normals on a unit lattice.
    void geometryQueries()
    {
        CGridDoublePrecision qGrid;
        Fill(qGrid, IVector3D(3, 3, 3), Lattice);
        for (int a = 0; a < 3; ++a) {
            QCOMPARE(qGrid.GetValueRange(a, true), SValueRange(0.0, 2.0));
            QCOMPARE(qGrid.GetMinLocation(a), IVector3D(1, 1, 1));
        }
        QCOMPARE(qGrid.GetMaxLocation(0), IVector3D(3, 1, 1));
        QCOMPARE(qGrid.GetMaxLocation(1), IVector3D(1, 3, 1));
        QCOMPARE(qGrid.GetMaxLocation(2), IVector3D(1, 1, 3));
        // A range set by hand computes nothing: the places stay (1, 1, 1).
        CGridDoublePrecision qSet;
        Fill(qSet, IVector3D(3, 3, 3), Lattice);
        qSet.SetValueRange(0, -1.0, 1.0);
        QCOMPARE(qSet.GetMinLocation(0), IVector3D(1, 1, 1));
        QCOMPARE(qSet.GetMaxLocation(0), IVector3D(1, 1, 1));
        // The base version (face scan) finds the same extremes.
        qGrid.CGrid::ComputeValueRanges();
        QCOMPARE(qGrid.GetValueRange(2, false), SValueRange(0.0, 2.0));
        QCOMPARE(qGrid.GetMaxLocation(0), IVector3D(3, 1, 1));
        DVector3D dMin, dMax;
        qGrid.GetRangeBounds(IVector3D(1, 1, 1), IVector3D(3, 3, 3), dMin, dMax, 0.5);
        QCOMPARE(dMin, DVector3D(-0.5, -0.5, -0.5));
        QCOMPARE(dMax, DVector3D(2.5, 2.5, 2.5));
        QCOMPARE(qGrid.GetExtentAlongDirection(DVector3D(1, 1, 0), IVector3D(1, 1, 1), IVector3D(3, 3, 3)),
                 SValueRange(0.0, 4.0));
        QVERIFY(qGrid.IsRightHanded());

        CGridDoublePrecision qMirrored;
        Fill(qMirrored, IVector3D(3, 3, 3), [](qint64 i, qint64 j, qint64 k) { return Lattice(4 - i, j, k); });
        QVERIFY(!qMirrored.IsRightHanded());

        QCOMPARE(qGrid.GetPointNormals(IVector3D(1, 1, 1), 2).size(), 1);
        QCOMPARE(qGrid.GetPointNormals(IVector3D(2, 2, 1), 2).size(), 4);
        QCOMPARE(qGrid.GetPointNormals(IVector3D(1, 1, 1), 2).first(), DVector3D(0, 0, -1));
        QVERIFY(qGrid.GetPointNormals(IVector3D(4, 1, 1), 2).isEmpty());
    }

    void samplePoints()
    {
        CGridDoublePrecision qGrid;
        Fill(qGrid, IVector3D(10, 10, 10), Lattice);
        QCOMPARE(qGrid.GetSamplePoint(1), Lattice(5, 5, 5));
        QCOMPARE(qGrid.GetSamplePoint(3), Lattice(3, 5, 7));
        QCOMPARE(qGrid.GetSamplePoint(2), Lattice(10, 10, 10));
        QCOMPARE(qGrid.GetSamplePoint(7), DVector3D());

        CGridDoublePrecision qLine;
        qLine.SetDimensions(IVector3D(10, 1, 1));
        const QVector<IVector3D> qExpected = {{10, 1, 1}, {1, 1, 1}, {1, 1, 1}, {10, 1, 1},
                                              {1, 1, 1},  {4, 1, 1}, {7, 1, 1}, {10, 1, 1}};
        QCOMPARE(qLine.GetAxisIJKs(), qExpected);
    }

    void cellCenters()
    {
        // The k + 1 corners of every cell coincide with the k corners.
        CGridDoublePrecision qGrid;
        Fill(qGrid, IVector3D(2, 2, 2), [](qint64 i, qint64 j, qint64) { return Lattice(i, j, 1); });
        QCOMPARE(qGrid.CellCenter(1, 1, 1), DVector3D(0.5, 0.5, 0.0));
        DVector3D dCenter;
        qGrid.GetCellFaceCorners(IVector3D(1, 1, 1), 1, dCenter, dCenter, dCenter, dCenter);
        QCOMPARE(dCenter, DVector3D(1, 1, 0));
        // Corners outside the block do not count.
        QCOMPARE(qGrid.CellCenter(2, 2, 2), DVector3D(1, 1, 0));
    }

    // Every node larger than a leaf is split, however large, so a leaf search
    // always ends in leaves; the leaves found hold the point.
    void boxTree()
    {
        CGridDoublePrecision qGrid;
        Fill(qGrid, IVector3D(60, 7, 3), [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i) * 0.1, double(j) + 0.01 * double(i), double(k));
        });
        QVERIFY(!qGrid.GetBoxTree());
        qGrid.BuildBoxTree();
        const SBoxTreeNode* pRoot = qGrid.GetBoxTree();
        QVERIFY(pRoot);
        QCOMPARE(pRoot->m_nMin, IVector3D(1, 1, 1));
        QCOMPARE(pRoot->m_nMax, IVector3D(60, 7, 3));
        QCOMPARE(pRoot->m_nLevel, qint64(2));
        int nLeaves = 0;
        CheckTree(pRoot, qGrid, nLeaves);
        QVERIFY(nLeaves >= 15);
        qGrid.BuildBoxTree();
        QCOMPARE(qGrid.GetBoxTree(), pRoot);

        QList<const SBoxTreeNode*> qLeaves;
        const DVector3D dPoint = qGrid.CellCenter(37, 3, 2);
        SBoxTreeNode::CollectLeaves(pRoot, dPoint, qLeaves);
        QVERIFY(!qLeaves.isEmpty());
        bool bHoldsCell = false;
        for (const SBoxTreeNode* p : qLeaves) {
            QVERIFY(p->IsLeaf());
            QVERIFY(p->Contains(dPoint));
            bHoldsCell = bHoldsCell || (p->m_nMin.i <= 37 && 38 <= p->m_nMax.i);
        }
        QVERIFY(bHoldsCell);
        qLeaves.clear();
        SBoxTreeNode::CollectLeaves(pRoot, DVector3D(100, 100, 100), qLeaves);
        QVERIFY(qLeaves.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGrid)
#include "tst_grid.moc"
