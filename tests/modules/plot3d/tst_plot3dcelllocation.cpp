// Finding the block and cell of a point in a PLOT3D simulation: a 12^3 unit
// block A at the origin and a flat 12 x 12 x 1 block B beside it (x from
// 20), held in memory. Every cell search is counted, with its index box, to
// show which of the hinted cell, the box around it, the hinted block and the
// other blocks answered.
#include "core/item.h"
#include "grid/blockgridaccess.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "simulation/block.h"

#include <QtTest>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace {

// Serves grids by item id alone; the other arguments of GetGrid are ignored, and the calls that
// would drop or transform data do nothing.
class CMemoryBlockGrids : public IBlockGridAccess
{
public:
    // Points are stored with i running fastest, then j, then k, at unit spacing, which is the
    // layout CellOf assumes. Coordinates are appended, so an id may be added only once.
    void Add(qint64 nItemId, const IVector3D& n, double dOffsetX, double dZ)
    {
        auto& s = m_qGrids[nItemId];
        s.nDimensions = n;
        for (qint64 k = 0; k < n.k; ++k)
            for (qint64 j = 0; j < n.j; ++j)
                for (qint64 i = 0; i < n.i; ++i) {
                    s.x.push_back(dOffsetX + double(i));
                    s.y.push_back(double(j));
                    s.z.push_back(dZ + double(k));
                }
    }
    // Hands out pointers into the stored vectors without copying. They stay valid as long as this
    // object lives and the same id is not added to again. For an unknown id sGrid is left
    // untouched.
    bool GetGrid(qint64, qint64 nItemId, qint64, double, SBlockGrid& sGrid) override
    {
        auto it = m_qGrids.find(nItemId);
        if (it == m_qGrids.end())
            return false;
        sGrid.nDimensions = it->second.nDimensions;
        sGrid.pX = it->second.x.data();
        sGrid.pY = it->second.y.data();
        sGrid.pZ = it->second.z.data();
        sGrid.nPointCount = qint64(it->second.x.size());
        return true;
    }
    void RemoveItemGrids(qint64, qint64, qint64) override {}
    void RemoveItemSolutions(qint64, qint64, qint64) override {}
    void SetItemFlip(qint64, qint64, int) override {}
    void SetItemTransform(qint64, qint64, const STransform&) override {}

private:
    struct SGrid
    {
        IVector3D nDimensions;
        std::vector<double> x, y, z;
    };
    std::map<qint64, SGrid> m_qGrids;
};

// nBox holds the bounds in the order i0, i1, j0, j1, k0, k1, both ends included.
struct SSearchCall
{
    const CBlock* pBlock;
    std::array<qint64, 6> nBox;
};

// Cells are numbered by their lowest corner point, so the strides are point counts and not cell
// counts. Cell (3, 4, 5) in a 12 x 12 x 12 block is 3 + 4 * 12 + 5 * 144 = 771.
qint64 CellOf(qint64 i, qint64 j, qint64 k, qint64 ni, qint64 nj)
{
    return i + j * ni + k * ni * nj;
}

} // namespace

class TestPlot3DCellLocation : public QObject
{
    Q_OBJECT

    CMemoryBlockGrids m_qGrids;
    // The grid access is static and shared by the blocks of the whole process, so the former one
    // is kept here and put back at the end.
    IBlockGridAccess* m_pPrevious = nullptr;
    std::unique_ptr<CPlot3DSimulation> m_pSimulation;
    CItem* m_pA = nullptr;
    CItem* m_pB = nullptr;

private slots:
    // The items come first because the grids are stored under their ids. The access is installed
    // last, once both grids are there.
    void initTestCase()
    {
        m_pSimulation.reset(new CPlot3DSimulation());
        m_pA = m_pSimulation->FindItem(m_pSimulation->AddBlockItem(QString(), 0, IVector3D(12, 12, 12)), -1);
        m_pB = m_pSimulation->FindItem(m_pSimulation->AddBlockItem(QString(), 1, IVector3D(12, 12, 1)), -1);
        QVERIFY(m_pA && m_pB);
        m_qGrids.Add(m_pA->GetId(), IVector3D(12, 12, 12), 0.0, 0.0);
        m_qGrids.Add(m_pB->GetId(), IVector3D(12, 12, 1), 20.0, 0.0);
        m_pPrevious = CBlock::GetGridAccess();
        CBlock::SetGridAccess(&m_qGrids);
    }

    void cleanupTestCase()
    {
        // The simulation goes while the access its blocks work with is still installed.
        m_pSimulation.reset();
        CBlock::SetGridAccess(m_pPrevious);
    }

    // nSearches tells which stage answered. With a usable hinted cell the order is that cell, the
    // box around it, the whole hinted block, then the remaining blocks.
    void locate_data()
    {
        QTest::addColumn<int>("nHint"); // 0 none, 1 A, 2 B
        QTest::addColumn<qint64>("nCellIn");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<int>("nFound"); // 0 none, 1 A, 2 B
        QTest::addColumn<qint64>("nCellOut");
        QTest::addColumn<int>("nSearches");
        const qint64 c = CellOf(3, 4, 5, 12, 12);
        QTest::newRow("hinted cell answers first") << 1 << c << 3.5 << 4.5 << 5.5 << 1 << c << 1;
        // Cell 6 in i is three away from 3, inside the radius of 5, so the second search finds it.
        QTest::newRow("three cells away: the radius-5 box") << 1 << c << 6.5 << 4.5 << 5.5 << 1
                                                             << CellOf(6, 4, 5, 12, 12) << 2;
        // Cell 10 in i is seven away from 3. The cell and the box both miss, and the third search
        // covers the block.
        QTest::newRow("far in the hint block: the whole block") << 1 << c << 10.5 << 10.5 << 0.5 << 1
                                                                 << CellOf(10, 10, 0, 12, 12) << 3;
        // Three searches in A fail and the fourth finds B, so A is not searched again when the
        // remaining blocks have their turn. B starts at x = 20, which puts 25.5 in its cell 5.
        QTest::newRow("other block after the hint block") << 1 << c << 25.5 << 5.5 << 0.0 << 2
                                                           << CellOf(5, 5, 0, 12, 12) << 4;
        QTest::newRow("hinted cell -1: whole hint block") << 1 << qint64(-1) << 2.5 << 2.5 << 2.5 << 1
                                                           << CellOf(2, 2, 2, 12, 12) << 1;
        // Without a hint A is searched whole, then B.
        QTest::newRow("no hint: blocks in item order") << 0 << qint64(-1) << 25.5 << 5.5 << 0.0 << 2
                                                        << CellOf(5, 5, 0, 12, 12) << 2;
        QTest::newRow("flat block NK = 1, hinted cell") << 2 << CellOf(5, 5, 0, 12, 12) << 25.5 << 5.5 << 0.0 << 2
                                                         << CellOf(5, 5, 0, 12, 12) << 1;
        QTest::newRow("flat block, neighbourhood") << 2 << CellOf(5, 5, 0, 12, 12) << 28.5 << 7.5 << 0.0 << 2
                                                    << CellOf(8, 7, 0, 12, 12) << 2;
        // All four searches miss; the result is a null item, and the cell is set to -1.
        QTest::newRow("outside every block") << 1 << c << 100.0 << 100.0 << 100.0 << 0 << qint64(-1) << 4;
        // 1728 is one past the last index, 1727. Just the cell is discarded: the block still
        // serves as a hint and is searched whole, hence a single search.
        QTest::newRow("hinted cell beyond the block is no hint") << 1 << qint64(12 * 12 * 12) << 2.5 << 2.5 << 2.5
                                                                 << 1 << CellOf(2, 2, 2, 12, 12) << 1;
        QTest::newRow("negative hinted cell is no hint") << 1 << qint64(-7) << 2.5 << 2.5 << 2.5 << 1
                                                          << CellOf(2, 2, 2, 12, 12) << 1;
    }

    void locate()
    {
        QFETCH(int, nHint);
        QFETCH(qint64, nCellIn);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(int, nFound);
        QFETCH(qint64, nCellOut);
        QFETCH(int, nSearches);
        // The codes in the data rows index this array for both the hint and the expected result,
        // so 0 stands for null in either role.
        CItem* qBlocks[3] = {nullptr, m_pA, m_pB};
        std::vector<SSearchCall> qCalls;
        // Records each request and passes it on to the real search, so the answers are genuine and
        // only the count is added.
        const auto fnCounting = [&](const CBlock& qBlock, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0,
                                    qint64 k1, double px, double py, double pz, double t) {
            qCalls.push_back({&qBlock, {i0, i1, j0, j1, k0, k1}});
            return qBlock.FindCell(i0, i1, j0, j1, k0, k1, px, py, pz, t);
        };
        // The cell is both input and output: it goes in as the hint and comes back as the result.
        qint64 nCell = nCellIn;
        CItem* pFound = CPlot3DSimulation::LocateBlockCell(m_pSimulation->GetBlockItems(), x, y, z, -1.0, 5,
                                                           qBlocks[nHint], nCell, fnCounting);
        QCOMPARE(pFound, qBlocks[nFound]);
        QCOMPARE(nCell, nCellOut);
        QCOMPARE(int(qCalls.size()), nSearches);
        // Checks the boxes of every search, successful or not. Around cell (3, 4, 5) with radius 5
        // the lower ends -2, -1 and 0 are cut to 0, and the upper ends are point indices, one more
        // than the last cell: 3 + 5 + 1 = 9, then 10 and 11.
        for (const SSearchCall& s : qCalls) {
            const IVector3D n = s.pBlock->GetDimensions();
            // Every box lies inside its block; a flat direction is [0, 0].
            QVERIFY(s.nBox[0] >= 0 && s.nBox[1] < n.i && s.nBox[2] >= 0 && s.nBox[3] < n.j && s.nBox[4] >= 0 &&
                    s.nBox[5] < n.k);
            if (n.k == 1)
                QVERIFY(s.nBox[4] == 0 && s.nBox[5] == 0);
        }
        // The box around the hinted cell is 5 cells wide on each side, not the whole block.
        if (nHint == 1 && nCellIn == CellOf(3, 4, 5, 12, 12) && nSearches >= 2)
            QCOMPARE(qCalls[1].nBox, (std::array<qint64, 6>{0, 9, 0, 10, 0, 11}));

        // The member answers the same through the block's own search.
        qint64 nMember = nCellIn;
        // Starts from a fresh copy of the hint, since the first call has overwritten nCell.
        QCOMPARE(m_pSimulation->LocateBlockCell(x, y, z, -1.0, 5, qBlocks[nHint], nMember), qBlocks[nFound]);
        QCOMPARE(nMember, nCellOut);
    }

    // With no blocks at all the cell stays as it was. This differs from a point outside every
    // block, where a search did take place and the cell becomes -1.
    void nothingToSearchKeepsTheCell()
    {
        CPlot3DSimulation qEmpty;
        qint64 nCell = 42;
        QVERIFY(!qEmpty.LocateBlockCell(1.0, 1.0, 1.0, -1.0, 5, nullptr, nCell));
        QCOMPARE(nCell, qint64(42));
    }
};

QTEST_MAIN(TestPlot3DCellLocation)
#include "tst_plot3dcelllocation.moc"
