// The cell locator: queries against a brute-force scan of the cell boxes on
// a tetrahedral mesh read from a CGNS file, the tree's shape for 0, 16, 17
// and 257 cells, shared faces, a flat grid, points outside, and cells whose
// nodes give no box.
#include "grid/unstructuredgrid.h"
#include "render/selectable/celllocator.h"
#include "support/streamlineworld.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <set>

namespace {

SCellBox Box(const DVector3D& a, const DVector3D& b)
{
    SCellBox s;
    s.Extend(a);
    s.Extend(b);
    return s;
}

std::set<qint64> Query(const SCellTree& t, const DVector3D& p)
{
    std::vector<qint64> q;
    QueryCellTree(t, p, q);
    return std::set<qint64>(q.begin(), q.end());
}

std::set<qint64> Scan(const std::vector<SCellBox>& qBoxes, const DVector3D& p)
{
    std::set<qint64> s;
    for (size_t c = 0; c < qBoxes.size(); ++c)
        if (qBoxes[c].Contains(p))
            s.insert(qint64(c));
    return s;
}

// The boxes of a fixture zone's cells, from its connectivity.
std::vector<SCellBox> ZoneBoxes(const CgnsFixture::SZone& z)
{
    std::vector<SCellBox> q;
    for (const CgnsFixture::SSection& s : z.m_qSections) {
        const int n = s.m_qConnectivity.size() / int(s.m_nEnd - s.m_nStart + 1);
        for (int c = 0; c < s.m_qConnectivity.size(); c += n) {
            SCellBox b;
            for (int v = 0; v < n; ++v) {
                const int m = int(s.m_qConnectivity[c + v] - 1);
                b.Extend(DVector3D(z.m_qX[m], z.m_qY[m], z.m_qZ[m]));
            }
            q.push_back(b);
        }
    }
    return q;
}

// Unit cubes in a row along x.
std::vector<SCellBox> Row(int n)
{
    std::vector<SCellBox> q;
    for (int i = 0; i < n; ++i)
        q.push_back(Box(DVector3D(i, 0, 0), DVector3D(i + 1, 1, 1)));
    return q;
}

} // namespace

class TestCellLocator : public QObject
{
    Q_OBJECT

private slots:
    // The locator built over the grid read from the file holds the same
    // boxes, and every query answers the same cells as a scan.
    void TetrahedralMeshMatchesAScan()
    {
        CStreamlineWorld w(2);
        const CgnsFixture::SZone z = StreamlineMeshes::TetBox(7, 5, 4, DVector3D(-1, 2, 0.5), 0.25);
        const qint64 nZone = w.AddCgnsZone(z);
        auto* pLocator = new SCellLocator;
        pLocator->m_pGrid = CGridManager::Instance()->getGrid(w.m_nSimulationId, nZone, -1, -1.0);
        pLocator->m_nItemId = nZone;
        QVERIFY(pLocator->m_pGrid);
        QCOMPARE(BuildCellLocator(*pLocator), LocatorBuilt);
        const std::vector<SCellBox> qBoxes = ZoneBoxes(z);
        QCOMPARE(pLocator->m_qCellBoxes.size(), size_t(7 * 5 * 4 * 6));
        for (size_t c = 0; c < qBoxes.size(); ++c) {
            const SCellBox& a = qBoxes[c];
            const SCellBox& b = pLocator->m_qCellBoxes[c];
            QVERIFY(a.m_dMinX == b.m_dMinX && a.m_dMaxX == b.m_dMaxX && a.m_dMinY == b.m_dMinY
                    && a.m_dMaxY == b.m_dMaxY && a.m_dMinZ == b.m_dMinZ && a.m_dMaxZ == b.m_dMaxZ);
        }
        QRandomGenerator qRandom(7);
        for (int n = 0; n < 3000; ++n) {
            // Random points, half of them snapped to the lattice (on faces,
            // edges and corners), some outside the mesh.
            DVector3D p(-1.3 + 2.4 * qRandom.generateDouble(), 1.8 + 1.6 * qRandom.generateDouble(),
                        0.3 + 1.4 * qRandom.generateDouble());
            if (n % 2)
                p = DVector3D(std::round(p.x * 4) / 4, std::round(p.y * 4) / 4, std::round(p.z * 4) / 4);
            QVERIFY2(Query(pLocator->m_cellTree, p) == Scan(qBoxes, p), qPrintable(p.ToString(", ")));
        }
        ReleaseCellLocator(pLocator);
    }

    void TreeShape_data()
    {
        QTest::addColumn<int>("nCells");
        QTest::addColumn<int>("nNodes");
        QTest::addColumn<int>("nLevels");
        QTest::newRow("0 cells") << 0 << 0 << 0;
        QTest::newRow("16 cells: the leaf is the root") << 16 << 1 << 0;
        QTest::newRow("17 cells: two leaves") << 17 << 3 << 1;
        QTest::newRow("257 cells") << 257 << 20 << 2;
    }
    void TreeShape()
    {
        QFETCH(int, nCells);
        QFETCH(int, nNodes);
        QFETCH(int, nLevels);
        SCellTree t;
        const std::vector<SCellBox> q = Row(nCells);
        BuildCellTree(q, t);
        QCOMPARE(int(t.m_qNodes.size()), nNodes);
        QCOMPARE(t.m_nInnerLevels, nLevels);
        if (nCells == 0) {
            QVERIFY(Query(t, DVector3D(0.5, 0.5, 0.5)).empty());
            return;
        }
        QCOMPARE(t.m_nRoot, qint64(nNodes - 1));
        QCOMPARE(t.m_qNodes.back().m_bLeaf, nNodes == 1);
        std::vector<qint64> qSorted = t.m_qSortedCells;
        std::sort(qSorted.begin(), qSorted.end());
        for (int c = 0; c < nCells; ++c)
            QCOMPARE(qSorted[size_t(c)], qint64(c));
        for (int c = 0; c < nCells; ++c)
            QVERIFY(Query(t, DVector3D(c + 0.5, 0.5, 0.5)) == std::set<qint64>({qint64(c)}));
        // On the face between two cells: both.
        QVERIFY(Query(t, DVector3D(nCells / 2, 0.25, 1.0)).size() == (nCells > 1 ? 2u : 1u));
        // Outside the global box: none.
        QVERIFY(Query(t, DVector3D(-0.01, 0.5, 0.5)).empty());
        QVERIFY(Query(t, DVector3D(0.5, 1.01, 0.5)).empty());
    }

    // All nodes at one z: the z extent is the smallest, every cell has the
    // same z bits, and the queries still answer; a cell whose nodes gave no
    // box is never a candidate.
    void FlatCellsAndEmptyBoxes()
    {
        std::vector<SCellBox> q;
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i)
                q.push_back(Box(DVector3D(i, j, 2), DVector3D(i + 1, j + 1, 2)));
        q.push_back(SCellBox());
        SCellTree t;
        BuildCellTree(q, t);
        QRandomGenerator qRandom(3);
        for (int n = 0; n < 500; ++n) {
            const DVector3D p(-0.5 + 10 * qRandom.generateDouble(), -0.5 + 10 * qRandom.generateDouble(),
                              n % 5 ? 2.0 : 2.0 + 1e-9);
            QVERIFY(Query(t, p) == Scan(q, p));
        }
        QVERIFY(Query(t, DVector3D(4.5, 4.5, 2)) == std::set<qint64>({40}));
        QVERIFY(Query(t, DVector3D(0, 0, 1e30)).empty());
    }
};

QTEST_GUILESS_MAIN(TestCellLocator)
#include "tst_celllocator.moc"
