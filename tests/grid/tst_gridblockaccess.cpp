// The blocks' access to their grids over the grid manager: double and single
// precision files, coordinates that survive the memory manager's unloading
// while a block reads them, flips and transforms handed to the manager,
// grids registered anew under the same item, removal, unreadable files, the
// bounds on remembered grids, and the start-up installation.
#include "grid/gridblockaccess.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "simulation/block.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/gridfixture.h"

#include <QTemporaryDir>
#include <QtTest>

using GridFixture::DefaultPoint;

Q_DECLARE_METATYPE(IVector3D)

// Readable points in failed comparisons.
inline char* toString(const DVector3D& d)
{
    return QTest::toString(QString("(%1, %2, %3)").arg(d.x).arg(d.y).arg(d.z));
}

namespace {

const IVector3D Dims(4, 3, 2);
const IVector3D Origin(1, 1, 1);

DVector3D At(const SBlockGrid& s, qint64 i, qint64 j, qint64 k)
{
    return s.Point((i - 1) + s.nDimensions.i * ((j - 1) + s.nDimensions.j * (k - 1)));
}

// The first node of s (1-based) that is not the written file's, or an
// empty text when all are.
QString FirstWrongPoint(const SBlockGrid& s)
{
    for (qint64 k = 1; k <= Dims.k; ++k)
        for (qint64 j = 1; j <= Dims.j; ++j)
            for (qint64 i = 1; i <= Dims.i; ++i)
                if (!(At(s, i, j, k) == DefaultPoint(0, i, j, k)))
                    return QString("node (%1, %2, %3)").arg(i).arg(j).arg(k);
    return QString();
}

STransform Translation(const DVector3D& d)
{
    STransform q;
    q.m_dMatrix.Translate(d);
    q.Refresh();
    return q;
}

} // namespace

class TestGridBlockAccess : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    CGridManager* m_pGrids = CGridManager::Instance();
    std::unique_ptr<CGridBlockAccess> m_pAccess;
    qint64 m_nSimulation = 100;

    QString File(const QString& sName) const { return m_qDir.filePath(sName); }

    // A new simulation id with one block item (1) over the file.
    void Register(const QString& sFile, qint64 nItem = 1)
    {
        m_pGrids->addStructuredGrid(m_nSimulation, nItem, 0, sFile, 0, -1.0, Dims, Origin);
    }

    // Uses held of the item's storage, not counting this look-up's own.
    qint64 StorageUses(qint64 nItem = 1)
    {
        IGrid* p = m_pGrids->getGrid(m_nSimulation, nItem, -1, -1.0);
        if (!p)
            return -1;
        const qint64 n = CMemoryManager::Instance()->GetItemUseCount(p->GetMemoryId()) - 1;
        p->Dispose();
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QVERIFY(GridFixture::WritePlot3D(File("d.x"), {Dims}, DefaultPoint, true));
        QVERIFY(GridFixture::WritePlot3D(File("f.x"), {Dims}, DefaultPoint, false));
        QVERIFY(GridFixture::WritePlot3D(
            File("other.x"), {Dims}, [](int, qint64 i, qint64 j, qint64 k) { return DVector3D(-i, -j, -k); }, true));
    }

    void init()
    {
        ++m_nSimulation;
        m_pAccess.reset(new CGridBlockAccess(m_pGrids, CSolutionManager::Instance()));
    }

    void cleanup()
    {
        m_pAccess.reset();
        m_pGrids->removeItemGrids(m_nSimulation, -1, -1);
        QCOMPARE(m_pGrids->totalHeldGridCount(), qint64(0));
    }

    // Both precisions give the file's points as doubles, the counts and the
    // four reference points, and stay readable while the memory manager
    // unloads whatever nobody uses.
    void coordinatesOfBothPrecisions_data()
    {
        QTest::addColumn<QString>("sFile");
        QTest::newRow("double") << "d.x";
        QTest::newRow("single") << "f.x";
    }

    void coordinatesOfBothPrecisions()
    {
        QFETCH(QString, sFile);
        Register(File(sFile));
        SBlockGrid s;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, s));
        QCOMPARE(s.nDimensions, Dims);
        QCOMPARE(s.nPointCount, qint64(24));
        QCOMPARE(s.nCellCount, qint64(6));
        QVERIFY(s.pKeep);
        QCOMPARE(s.qReferencePoints.size(), 4);
        QCOMPARE(s.qReferencePoints[0], DefaultPoint(0, 1, 1, 1));
        QCOMPARE(s.qReferencePoints[2], DefaultPoint(0, 4, 3, 2));

        CMemoryManager::Instance()->ClearMemory();
        QVERIFY2(FirstWrongPoint(s).isEmpty(), qPrintable(FirstWrongPoint(s)));

        // A second look-up copies nothing: the same arrays.
        SBlockGrid t;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, t));
        QCOMPARE(t.pX, s.pX);
    }

    // A single-precision grid asked for in its stored precision lends its
    // own float arrays, held like a double grid's; a later look-up for
    // doubles adds the copy to the remembered grid, with the same points.
    void singleGridIsLentAsStored()
    {
        Register(File("f.x"));
        SBlockGrid s;
        QVERIFY(m_pAccess->GetStoredGrid(m_nSimulation, 1, -1, -1.0, s));
        QVERIFY(s.pfX && s.pfY && s.pfZ);
        QVERIFY(!s.pX);
        QCOMPARE(StorageUses(), qint64(1));
        IGrid* pGrid = m_pGrids->getGrid(m_nSimulation, 1, -1, -1.0);
        QVERIFY(pGrid);
        QCOMPARE(s.pfX, static_cast<const float*>(pGrid->GetFloatCoordinateArray(0)));
        pGrid->Dispose();
        CMemoryManager::Instance()->ClearMemory();
        QVERIFY2(FirstWrongPoint(s).isEmpty(), qPrintable(FirstWrongPoint(s)));

        SBlockGrid t;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, t));
        QVERIFY(t.pX && t.pfX == s.pfX);
        QCOMPARE(t.pSearchCache, s.pSearchCache);
        QVERIFY2(FirstWrongPoint(t).isEmpty(), qPrintable(FirstWrongPoint(t)));
        SBlockGrid u;
        QVERIFY(m_pAccess->GetStoredGrid(m_nSimulation, 1, -1, -1.0, u));
        QCOMPARE(u.pX, t.pX);
        m_pAccess->Clear();
        QCOMPARE(StorageUses(), qint64(1));
        s = t = u = SBlockGrid();
        QCOMPARE(StorageUses(), qint64(0));
    }

    // A double grid lends its own arrays and is held only while a block
    // grid points into them or the access remembers it.
    void doubleGridIsHeldWhileUsed()
    {
        Register(File("d.x"));
        QCOMPARE(StorageUses(), qint64(0));
        {
            SBlockGrid s;
            QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, s));
            QCOMPARE(StorageUses(), qint64(1));
            m_pAccess->Clear();
            QCOMPARE(StorageUses(), qint64(1));
        }
        QCOMPARE(StorageUses(), qint64(0));
        // Unused, it can be unloaded again.
        CMemoryManager::Instance()->ClearMemory();
        IGrid* p = m_pGrids->getGrid(m_nSimulation, 1, -1, -1.0);
        QCOMPARE(p->GetLoadedSize(), qint64(0));
        p->Dispose();
    }

    // Flips and transforms reach the grid manager; a flip shows in the next
    // look-up, while grids read before keep their own points. The points
    // stay in the grid's own frame: the item transform is the manager's to
    // apply.
    void flipAndTransformReachTheManager()
    {
        Register(File("f.x"));
        SBlockGrid sBefore;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, sBefore));

        m_pAccess->SetItemFlip(m_nSimulation, 1, 0);
        SBlockGrid sFlipped;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, sFlipped));
        QCOMPARE(At(sFlipped, 1, 1, 1), DefaultPoint(0, 4, 1, 1));
        QCOMPARE(At(sFlipped, 4, 3, 2), DefaultPoint(0, 1, 3, 2));
        QCOMPARE(At(sBefore, 1, 1, 1), DefaultPoint(0, 1, 1, 1));
        m_pAccess->SetItemFlip(m_nSimulation, 1, 0);

        const STransform sShift = Translation(DVector3D(10, 20, 30));
        m_pAccess->SetItemTransform(m_nSimulation, 1, sShift);
        QCOMPARE(m_pGrids->getItemTransform(m_nSimulation, 1, -1.0).m_dMatrix, sShift.m_dMatrix);
        SBlockGrid sMoved;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, sMoved));
        QCOMPARE(At(sMoved, 2, 3, 1), DefaultPoint(0, 2, 3, 1));
    }

    // Between two time levels the block reads the blend of both; asked
    // again at that time, it copies nothing anew.
    void timeBlendIsCopiedOnce()
    {
        m_pGrids->addStructuredGrid(m_nSimulation, 1, 0, File("d.x"), 0, 0.0, Dims, Origin);
        m_pGrids->addStructuredGrid(m_nSimulation, 1, 0, File("other.x"), 0, 10.0, Dims, Origin);
        SBlockGrid s;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, 2.5, s));
        const DVector3D a = DefaultPoint(0, 2, 3, 1);
        const DVector3D b(-2, -3, -1);
        const DVector3D p = At(s, 2, 3, 1);
        QVERIFY2(qAbs(p.x - (0.75 * a.x + 0.25 * b.x)) < 1e-9, qPrintable(QString::number(p.x)));
        QVERIFY2(qAbs(p.y - (0.75 * a.y + 0.25 * b.y)) < 1e-9, qPrintable(QString::number(p.y)));
        SBlockGrid t;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, 2.5, t));
        QCOMPARE(t.pX, s.pX);
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, 10.0, t));
        QCOMPARE(At(t, 2, 3, 1), b);
    }

    // Edits made to the manager directly are seen too: a flip, a grid
    // registered anew under the item, a removal.
    void changesBehindTheAccessAreSeen()
    {
        Register(File("d.x"));
        SBlockGrid s;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, s));
        m_pGrids->setItemFlip(m_nSimulation, 1, 1);
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, s));
        QCOMPARE(At(s, 1, 1, 1), DefaultPoint(0, 1, 3, 1));

        m_pGrids->removeItemGrids(m_nSimulation, 1, -1);
        Register(File("other.x"));
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, s));
        QCOMPARE(At(s, 2, 3, 1), DVector3D(-2, -3, -1));

        m_pGrids->removeItemGrids(m_nSimulation, 1, -1);
        QVERIFY(!m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, s));
        QCOMPARE(m_pAccess->GetCachedCount(), 0);
    }

    // Removal through the access drops grids and solutions of the item.
    void removalReachesBothManagers()
    {
        Register(File("d.x"));
        CSolutionManager* pSolutions = CSolutionManager::Instance();
        const int nBefore = pSolutions->GetRegisteredCount();
        const qint64 nVariable = (new IVariable(m_nSimulation, true))->GetId();
        pSolutions->AddStructuredSolution(m_nSimulation, 1, nVariable, File("d.x"), 0, 0, -1.0, Dims, Origin, false);
        QCOMPARE(pSolutions->GetRegisteredCount(), nBefore + 1);
        SBlockGrid s;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, s));

        m_pAccess->RemoveItemSolutions(m_nSimulation, 1, -1);
        QCOMPARE(pSolutions->GetRegisteredCount(), nBefore);
        m_pAccess->RemoveItemGrids(m_nSimulation, 1, -1);
        QCOMPARE(m_pAccess->GetCachedCount(), 0);
        QVERIFY(m_pGrids->getItemFileNames(m_nSimulation, 1).isEmpty());
        QVERIFY(!m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, s));
        CVariableManager::Instance()->RemoveVariable(nVariable);
    }

    // A grid whose file cannot be read gives no grid, never zeros; a grid
    // registered with dimensions its file does not have neither.
    void unreadableGridsGiveNothing_data()
    {
        QTest::addColumn<QString>("sFile");
        QTest::addColumn<IVector3D>("nDims");
        QTest::newRow("missing file") << "gone.x" << Dims;
        QTest::newRow("dimensions of another grid") << "d.x" << IVector3D(5, 3, 2);
        QTest::newRow("empty block") << "d.x" << IVector3D(0, 3, 2);
    }

    void unreadableGridsGiveNothing()
    {
        QFETCH(QString, sFile);
        QFETCH(IVector3D, nDims);
        m_pGrids->clearFileCaches();
        m_pGrids->addStructuredGrid(m_nSimulation, 1, 0, File(sFile), 0, -1.0, nDims, Origin);
        SBlockGrid s;
        QVERIFY(!m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, s));
        QVERIFY(!s.pX);
        QCOMPARE(m_pAccess->GetCachedCount(), 0);
    }

    // Point and cell counts come from the grid's size: nothing is read or
    // remembered for them.
    void countsReadNothing()
    {
        Register(File("f.x"));
        CMemoryManager::Instance()->ClearMemory();
        qint64 nPoints = 0, nCells = 0;
        QVERIFY(m_pAccess->GetGridCounts(m_nSimulation, 1, -1, -1.0, nPoints, nCells));
        QCOMPARE(nPoints, qint64(24));
        QCOMPARE(nCells, qint64(6));
        QCOMPARE(m_pAccess->GetCachedCount(), 0);
        IGrid* p = m_pGrids->getGrid(m_nSimulation, 1, -1, -1.0);
        QCOMPARE(p->GetLoadedSize(), qint64(0));
        p->Dispose();
        QVERIFY(!m_pAccess->GetGridCounts(m_nSimulation, 99, -1, -1.0, nPoints, nCells));
    }

    // Only the last few grids are remembered; the others are handed back.
    void rememberedGridsAreBounded()
    {
        const int nItems = CGridBlockAccess::CacheSize + 3;
        for (int n = 1; n <= nItems; ++n)
            Register(File("d.x"), n);
        for (int n = 1; n <= nItems; ++n) {
            SBlockGrid s;
            QVERIFY(m_pAccess->GetGrid(m_nSimulation, n, -1, -1.0, s));
        }
        QCOMPARE(m_pAccess->GetCachedCount(), int(CGridBlockAccess::CacheSize));
        QCOMPARE(m_pGrids->totalHeldGridCount(), qint64(CGridBlockAccess::CacheSize));
        QCOMPARE(StorageUses(1), qint64(0));
        QCOMPARE(StorageUses(nItems), qint64(1));
    }

    // The byte limit holds when a remembered single-precision grid gains
    // its double copy: the grids behind it that no longer fit are handed
    // back, the one asked for is kept.
    void doubleCopyKeepsTheByteLimit()
    {
        const qint64 nFloats = 3 * qint64(sizeof(float)) * Dims.i * Dims.j * Dims.k;
        m_pAccess.reset(new CGridBlockAccess(m_pGrids, CSolutionManager::Instance(), 3 * nFloats));
        for (int n = 1; n <= 3; ++n) {
            Register(File("f.x"), n);
            SBlockGrid s;
            QVERIFY(m_pAccess->GetStoredGrid(m_nSimulation, n, -1, -1.0, s));
        }
        QCOMPARE(m_pAccess->GetCachedCount(), 3);
        SBlockGrid t;
        QVERIFY(m_pAccess->GetGrid(m_nSimulation, 1, -1, -1.0, t));
        QVERIFY(t.pX && t.pfX);
        QVERIFY2(FirstWrongPoint(t).isEmpty(), qPrintable(FirstWrongPoint(t)));
        QCOMPARE(m_pAccess->GetCachedCount(), 1);
        QCOMPARE(StorageUses(2), qint64(0));
        QCOMPARE(StorageUses(3), qint64(0));
        t = SBlockGrid();
        QCOMPARE(StorageUses(1), qint64(1));
    }

    // The start-up installs one access for every block; it takes itself
    // out when it goes.
    void startUpInstallsTheAccess()
    {
        QVERIFY(!CBlock::GetGridAccess());
        InstallGridServices();
        QVERIFY(dynamic_cast<CGridBlockAccess*>(CBlock::GetGridAccess()));
        {
            CGridBlockAccess qOther(m_pGrids, CSolutionManager::Instance());
            CBlock::SetGridAccess(&qOther);
        }
        QVERIFY(!CBlock::GetGridAccess());
    }
};

QTEST_GUILESS_MAIN(TestGridBlockAccess)

#include "tst_gridblockaccess.moc"
