// The grid manager over PLOT3D files written by the test: registration and
// look-up with time levels, blends and packs, flips and transforms, removal
// and re-timing, and the balance of every use it hands out.

#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "grid/gridprecision.h"
#include "grid/gridviews.h"
#include "grid/plot3dfileset.h"
#include "grid/memorymanager.h"
#include "support/gridfixture.h"

#include <QTemporaryDir>
#include <QtTest>

using GridFixture::DefaultPoint;

namespace {
QStringList s_qLog;

void CollectMessages(QtMsgType, const QMessageLogContext&, const QString& sText)
{
    s_qLog << sText;
}

STransform Translation(const DVector3D& d)
{
    STransform q;
    q.m_dMatrix.Translate(d);
    q.Refresh();
    return q;
}

// Block b of fixture file n: points offset by 10000 * n, so that every file
// has its own coordinates.
GridFixture::PointFunction FilePoints(int n)
{
    return [n](int b, qint64 i, qint64 j, qint64 k) {
        return DefaultPoint(b, i, j, k) + DVector3D(10000.0 * n, 0, 0);
    };
}
}

class TestGridManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    CGridManager* m_pManager = CGridManager::Instance();
    const IVector3D m_nOrigin{1, 1, 1};
    const IVector3D m_nBig{10, 5, 3};
    const IVector3D m_nSmall{4, 8, 3};

    QString File(int n) const { return m_qDir.filePath(QString("g%1.x").arg(n)); }

    // Uses of the grid id's storage in the memory manager, not counting the
    // one this look-up takes.
    qint64 StorageUses(qint64 nGridId)
    {
        IGrid* pGrid = m_pManager->getFlippedGrid(nGridId);
        if (!pGrid)
            return -1;
        const qint64 nUses = CMemoryManager::Instance()->GetItemUseCount(pGrid->GetMemoryId()) - 1;
        pGrid->Dispose();
        return nUses;
    }

    void CheckAllGivenBack(const QList<qint64>& qGridIds)
    {
        QCOMPARE(m_pManager->totalHeldGridCount(), qint64(0));
        QCOMPARE(m_pManager->retiredGridCount(), 0);
        for (qint64 nId : qGridIds) {
            QCOMPARE(m_pManager->heldGridCount(nId), qint64(0));
            QCOMPARE(StorageUses(nId), qint64(0));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        for (int n = 0; n < 4; ++n)
            QVERIFY(GridFixture::WritePlot3D(File(n), {m_nBig, m_nSmall}, FilePoints(n)));
        qInstallMessageHandler(CollectMessages);
    }

    // Simulation 1: item 1 steady block, item 2 one block at times 1 and 3,
    // item 3 a steady block and a time-dependent one of other dimensions.
    void registersSelectsAndBalancesUses()
    {
        const qint64 a = m_pManager->addStructuredGrid(1, 1, 0, File(0), 0, -1.0, m_nBig, m_nOrigin);
        const qint64 b = m_pManager->addStructuredGrid(1, 2, 0, File(1), 0, 1.0, m_nBig, m_nOrigin);
        const qint64 c = m_pManager->addStructuredGrid(1, 2, 0, File(2), 0, 3.0, m_nBig, m_nOrigin);
        QCOMPARE(a, qint64(1));
        QCOMPARE(b, qint64(3));
        QCOMPARE(c, qint64(5));
        const qint64 d = m_pManager->addStructuredGrid(1, 3, 0, File(0), 0, -1.0, m_nBig, m_nOrigin);
        const qint64 e = m_pManager->addStructuredGrid(1, 3, 0, File(3), 1, 1.0, m_nSmall, m_nOrigin);
        const QList<qint64> qIds = {a, b, c, d, e};

        // A steady grid answers every time, as its storage grid itself.
        for (double t : {-1.0, 0.0, 17.0}) {
            IGrid* pGrid = m_pManager->getGrid(1, 1, -1, t);
            QVERIFY(pGrid);
            QVERIFY(dynamic_cast<CGridDoublePrecision*>(pGrid));
            QCOMPARE(pGrid->PointAt(IVector3D(2, 3, 1)), FilePoints(0)(0, 2, 3, 1));
            QCOMPARE(StorageUses(a), qint64(1));
            pGrid->Dispose();
        }
        // A second hand-back of a directly returned grid changes no count.
        IGrid* pTwice = m_pManager->getGrid(1, 1, -1, 0.0);
        pTwice->Dispose();
        pTwice->Dispose();
        QCOMPARE(StorageUses(a), qint64(0));
        QCOMPARE(m_pManager->heldGridCount(a), qint64(0));

        // Between two levels: a blend with half weight on each.
        IGrid* pBlend = m_pManager->getGrid(1, 2, -1, 2.0);
        CInterpGrid* pInterp = dynamic_cast<CInterpGrid*>(pBlend);
        QVERIFY(pInterp);
        QCOMPARE(pInterp->GetFirstWeight(), 0.5);
        QCOMPARE(pBlend->Point(4, 2, 3), (FilePoints(1)(0, 4, 2, 3) + FilePoints(2)(0, 4, 2, 3)) * 0.5);
        QCOMPARE(StorageUses(b), qint64(1));
        QCOMPARE(StorageUses(c), qint64(1));
        for (const auto& qCase : QList<QPair<double, qint64>>{{0.5, b}, {1.0, b}, {3.0, c}, {5.0, c}}) {
            IGrid* pOne = m_pManager->getGrid(1, 2, -1, qCase.first);
            QVERIFY(pOne);
            QCOMPARE(pOne->GetGridId(), qCase.second);
            pOne->Dispose();
        }

        // Two block regions: a pack, the time-dependent block first.
        IGrid* pPack = m_pManager->getGrid(1, 3, -1, 1.0);
        CGridPack* pGridPack = dynamic_cast<CGridPack*>(pPack);
        QVERIFY(pGridPack);
        QCOMPARE(pGridPack->GetGrids().size(), 2);
        QCOMPARE(pGridPack->GetGrids().at(0)->GetGridId(), e);
        QCOMPARE(pPack->GetDimensions(), IVector3D(10, 8, 3));
        QCOMPARE(pPack->PointAt(IVector3D(3, 7, 2)), FilePoints(3)(1, 3, 7, 2));
        IGrid* pPack2 = m_pManager->getGridPack(1, 3, 1.0);
        QVERIFY(dynamic_cast<CGridPack*>(pPack2));
        QCOMPARE(StorageUses(d), qint64(2));
        QCOMPARE(m_pManager->totalHeldGridCount(), qint64(6));

        pBlend->Dispose();
        pPack->Dispose();
        pPack2->Dispose();
        CheckAllGivenBack(qIds);
        QCOMPARE(m_pManager->getItemFileNames(1, 2), (QStringList{File(1), File(2)}));
        QCOMPARE(m_pManager->getItemFileNames(1, 9), QStringList());
        m_pManager->removeItemGrids(1, -1, -1);
        QCOMPARE(m_pManager->registeredGridCount(), 0);
    }

    void replacesRemovesAndRetimes()
    {
        const qint64 a = m_pManager->addStructuredGrid(2, 1, 0, File(0), 0, 1.0, m_nBig, m_nOrigin);
        const qint64 b = m_pManager->addStructuredGrid(2, 1, 5, File(1), 0, 1.0, m_nBig, m_nOrigin);
        QVERIFY(!m_pManager->isGridRegistered(a)); // same time: replaced
        QVERIFY(m_pManager->isGridRegistered(b));
        const qint64 c = m_pManager->addStructuredGrid(2, 1, 6, File(2), 0, 2.0, m_nBig, m_nOrigin);
        m_pManager->removeItemGrids(2, 1, 6); // only the level with sub id 6
        QVERIFY(!m_pManager->isGridRegistered(c));
        QCOMPARE(m_pManager->getItemFileNames(2, 1), QStringList{File(1)});

        const qint64 d = m_pManager->addStructuredGrid(2, 1, 0, File(2), 0, 2.0, m_nBig, m_nOrigin);
        const qint64 e = m_pManager->addStructuredGrid(2, 1, 0, File(3), 0, 3.0, m_nBig, m_nOrigin);
        // Re-time: File(2) becomes time 7, File(1) time 4, File(3) is dropped.
        m_pManager->updateGridTimes(2, {File(2), File(1)}, {7, 4});
        QVERIFY(!m_pManager->isGridRegistered(e));
        QCOMPARE(m_pManager->getItemFileNames(2, 1), (QStringList{File(1), File(2)}));
        IGrid* pGrid = m_pManager->getGrid(2, 1, -1, 7.0);
        QVERIFY(pGrid);
        QCOMPARE(pGrid->GetGridId(), d);
        pGrid->Dispose();
        // Nothing listed: the item's levels go; the item record stays empty.
        m_pManager->updateGridTimes(2, {}, {});
        QVERIFY(!m_pManager->isGridRegistered(b) && !m_pManager->isGridRegistered(d));
        QCOMPARE(m_pManager->registeredGridCount(), 0);
        QVERIFY(!m_pManager->getGrid(2, 1, -1, 7.0));
        CheckAllGivenBack({});
    }

    void flipsAndTransforms()
    {
        const qint64 a = m_pManager->addStructuredGrid(3, 1, 0, File(0), 0, -1.0, m_nBig, m_nOrigin);
        m_pManager->setItemFlip(3, 1, 0);
        IGrid* pFlipped = m_pManager->getGrid(3, 1, -1, 0.0);
        QVERIFY(dynamic_cast<CFlippedGrid*>(pFlipped));
        QCOMPARE(pFlipped->Point(1, 2, 3), FilePoints(0)(0, 10, 2, 3));
        QCOMPARE(pFlipped->PointByIndex(0), FilePoints(0)(0, 10, 1, 1));
        pFlipped->Dispose();
        m_pManager->setItemFlip(3, 1, 0);

        // One grid shares its transform with itself: the caller applies it.
        const STransform qShift = Translation(DVector3D(0, 0, 5));
        m_pManager->setItemTransform(3, 1, qShift);
        QCOMPARE(m_pManager->getItemTransform(3, 1, 0.0).ToString(), qShift.ToString());
        IGrid* pPlain = m_pManager->getGrid(3, 1, -1, 0.0);
        QCOMPARE(pPlain->PointAt(IVector3D(1, 1, 1)), FilePoints(0)(0, 1, 1, 1));
        IGrid* pMoved = m_pManager->getGridPack(3, 1, 0.0);
        QVERIFY(dynamic_cast<CTransformGrid*>(pMoved));
        QCOMPARE(pMoved->PointAt(IVector3D(1, 1, 1)), FilePoints(0)(0, 1, 1, 1) + DVector3D(0, 0, 5));
        pPlain->Dispose();
        pMoved->Dispose();

        // A second block with another transform: every grid is transformed.
        const qint64 b = m_pManager->addStructuredGrid(3, 1, 0, File(1), 1, -1.0, m_nSmall, m_nOrigin);
        m_pManager->setGridTransform(b, Translation(DVector3D(1, 0, 0)));
        IGrid* pPack = m_pManager->getGrid(3, 1, -1, 0.0);
        CGridPack* pGridPack = dynamic_cast<CGridPack*>(pPack);
        QVERIFY(pGridPack);
        QVERIFY(dynamic_cast<CTransformGrid*>(pGridPack->GetGrids().at(0)));
        QCOMPARE(m_pManager->getItemTransform(3, 1, 0.0).ToString(), STransform().ToString());
        pPack->Dispose();
        // Transforms that differ beyond the sixth digit count as one.
        m_pManager->setGridTransform(b, Translation(DVector3D(0, 0, 5.0000001)));
        pPack = m_pManager->getGrid(3, 1, -1, 0.0);
        QVERIFY(dynamic_cast<CGridDoublePrecision*>(dynamic_cast<CGridPack*>(pPack)->GetGrids().at(0)));
        pPack->Dispose();

        // Levels only at times 1 and 2 (a series): the item transform moves
        // both, so a blend between them is moved as well.
        const qint64 c = m_pManager->addStructuredGrid(3, 2, 0, File(2), 0, 1.0, m_nBig, m_nOrigin);
        const qint64 d = m_pManager->addStructuredGrid(3, 2, 0, File(3), 0, 2.0, m_nBig, m_nOrigin);
        m_pManager->setItemTransform(3, 2, qShift);
        QCOMPARE(m_pManager->getGridTransform(c).ToString(), qShift.ToString());
        QCOMPARE(m_pManager->getGridTransform(d).ToString(), qShift.ToString());
        QCOMPARE(m_pManager->getItemTransform(3, 2, 1.5).ToString(), qShift.ToString());
        IGrid* pBlend = m_pManager->getGridPack(3, 2, 1.5);
        QVERIFY(pBlend);
        QCOMPARE(pBlend->PointAt(IVector3D(1, 1, 1)),
                 (FilePoints(2)(0, 1, 1, 1) + FilePoints(3)(0, 1, 1, 1)) * 0.5 + DVector3D(0, 0, 5));
        pBlend->Dispose();
        QCOMPARE(m_pManager->getGridTransform(999).ToString(), STransform().ToString());

        // A block moved first and flipped after (its flipped view made by the
        // flip, under the transform): flipped and moved, and back.
        const qint64 e = m_pManager->addStructuredGrid(3, 3, 0, File(0), 0, -1.0, m_nBig, m_nOrigin);
        m_pManager->setItemTransform(3, 3, qShift);
        for (int nFlips = 1; nFlips <= 2; ++nFlips) {
            m_pManager->setItemFlip(3, 3, 0);
            IGrid* pBoth = m_pManager->getGridPack(3, 3, 0.0);
            QVERIFY(dynamic_cast<CTransformGrid*>(pBoth));
            QCOMPARE(pBoth->Point(1, 2, 3), FilePoints(0)(0, nFlips == 1 ? 10 : 1, 2, 3) + DVector3D(0, 0, 5));
            QVERIFY(pBoth->ContainsIJK(10, 1, 1) && !pBoth->ContainsIJK(11, 1, 1));
            pBoth->Dispose();
        }
        CheckAllGivenBack({a, b, c, d, e});
        m_pManager->removeItemGrids(3, -1, -1);
    }

    // The same look-up asked again after each kind of change finds what the
    // change left (a view's build asks the same of many surfaces in a row).
    void repeatedLookUpsFollowChanges()
    {
        const auto fnGridId = [this](double dTime) {
            IGrid* p = m_pManager->getGrid(7, 1, 0, dTime);
            const qint64 n = p ? p->GetGridId() : -1;
            if (p)
                p->Dispose();
            return n;
        };
        const qint64 a = m_pManager->addStructuredGrid(7, 1, 0, File(0), 0, 1.0, m_nBig, m_nOrigin);
        QCOMPARE(fnGridId(1.0), a);
        QCOMPARE(m_pManager->getItemTransform(7, 1, 1.0).ToString(), STransform().ToString());
        const STransform qShift = Translation(DVector3D(0, 0, 5));
        m_pManager->setItemTransform(7, 1, qShift);
        QCOMPARE(m_pManager->getItemTransform(7, 1, 1.0).ToString(), qShift.ToString());
        m_pManager->setGridTransform(a, Translation(DVector3D(1, 0, 0)));
        QCOMPARE(m_pManager->getItemTransform(7, 1, 1.0).ToString(), Translation(DVector3D(1, 0, 0)).ToString());
        // A level at the same time replaces the grid; a removal takes it.
        const qint64 b = m_pManager->addStructuredGrid(7, 1, 0, File(1), 0, 1.0, m_nBig, m_nOrigin);
        QCOMPARE(fnGridId(1.0), b);
        QCOMPARE(m_pManager->getGridLevels(7, 1, 0, 1.0).size(), 1);
        m_pManager->removeItemGrids(7, 1, -1);
        QCOMPARE(fnGridId(1.0), qint64(-1));
        QVERIFY(m_pManager->getGridLevels(7, 1, 0, 1.0).isEmpty());
        QCOMPARE(m_pManager->getItemTransform(7, 1, 1.0).ToString(), STransform().ToString());
        // Registered again, then re-timed.
        const qint64 c = m_pManager->addStructuredGrid(7, 1, 0, File(2), 0, 1.0, m_nBig, m_nOrigin);
        QCOMPARE(fnGridId(1.0), c);
        QCOMPARE(fnGridId(9.0), c);
        const qint64 d = m_pManager->addStructuredGrid(7, 1, 0, File(3), 0, 9.0, m_nBig, m_nOrigin);
        QCOMPARE(fnGridId(9.0), d);
        m_pManager->updateGridTimes(7, {File(2)}, {9});
        QCOMPARE(fnGridId(9.0), c);
        m_pManager->removeItemGrids(7, -1, -1);
        CheckAllGivenBack({});
    }

    // Grids a caller holds outlive the release of their grid id: removed
    // items, replaced levels and re-timing never delete a held view.
    void heldGridsSurviveRelease()
    {
        m_pManager->addStructuredGrid(4, 1, 0, File(0), 0, -1.0, m_nBig, m_nOrigin);
        m_pManager->setItemFlip(4, 1, 1);
        m_pManager->addStructuredGrid(4, 2, 0, File(1), 0, 1.0, m_nBig, m_nOrigin);
        m_pManager->addStructuredGrid(4, 2, 0, File(2), 0, 3.0, m_nBig, m_nOrigin);
        IGrid* pFlipped = m_pManager->getGrid(4, 1, -1, 0.0);
        IGrid* pBlend = m_pManager->getGrid(4, 2, -1, 2.0);
        QVERIFY(dynamic_cast<CFlippedGrid*>(pFlipped) && dynamic_cast<CInterpGrid*>(pBlend));

        m_pManager->removeItemGrids(4, 1, -1);
        m_pManager->addStructuredGrid(4, 2, 0, File(3), 0, 1.0, m_nBig, m_nOrigin); // replaces a held level
        QCOMPARE(m_pManager->retiredGridCount(), 2);
        QCOMPARE(pFlipped->Point(1, 1, 1), FilePoints(0)(0, 1, 5, 1));
        QCOMPARE(pBlend->Point(1, 1, 1), (FilePoints(1)(0, 1, 1, 1) + FilePoints(2)(0, 1, 1, 1)) * 0.5);
        pFlipped->Dispose();
        QCOMPARE(m_pManager->retiredGridCount(), 1);
        pBlend->Dispose();
        QCOMPARE(m_pManager->retiredGridCount(), 0);
        m_pManager->removeItemGrids(4, -1, -1);
        CheckAllGivenBack({});
    }

    // The look-ups and registrations trace through the debug log: nothing at
    // the default level, one line each with "Data.DebugLevel" raised.
    void messagesAndMissingRecords()
    {
        CPreferences::Instance().SetInt("Data.DebugLevel", 0, 0);
        s_qLog.clear();
        QVERIFY(!m_pManager->getGrid(999, 1, -1, 0.0));
        QVERIFY(!m_pManager->getGrid(1, 1, 3, 2.5));
        m_pManager->addStructuredGrid(5, 1, 0, File(0), 0, -1.0, m_nBig, m_nOrigin);
        m_pManager->removeItemGrids(5, -1, -1);
        QCOMPARE(s_qLog, QStringList());

        CPreferences::Instance().SetInt("Data.DebugLevel", 2, 0);
        s_qLog.clear();
        QVERIFY(!m_pManager->getGrid(999, 1, -1, 0.0));
        QCOMPARE(s_qLog.size(), 1);
        QVERIFY(s_qLog.first().contains("getGrid: simulation 999 NOT FOUND in list of "));
        s_qLog.clear();
        QVERIFY(!m_pManager->getGrid(1, 1, 3, 2.5)); // known simulation, item 1 without levels
        QCOMPARE(s_qLog.size(), 1);
        QVERIFY(s_qLog.first().contains("getGrid: gridIdList EMPTY for simId=1 itemId=1 subId=3 time=2.5, simListSize="));
        s_qLog.clear();
        QVERIFY(!m_pManager->getGrid(1, 7, -1, 2.5));
        QVERIFY(!m_pManager->getGridPack(999, 1, 0.0));
        QVERIFY(s_qLog.isEmpty());
        QVERIFY(!m_pManager->getFlippedGrid(999));
        QVERIFY(m_pManager->getGridFileName(999).isEmpty());
        m_pManager->setItemFlip(999, 1, 0);
        m_pManager->removeItemGrids(999, 1, -1);

        // Every registration empties the file caches and leaves one line.
        m_pManager->setCachedFileType("x", 2);
        s_qLog.clear();
        m_pManager->addStructuredGrid(5, 1, 0, File(0), 0, -1.0, m_nBig, m_nOrigin);
        QCOMPARE(m_pManager->getCachedFileType("x"), 0);
        QCOMPARE(s_qLog.size(), 1);
        QVERIFY(s_qLog.first().contains("CItemGrid::addGrid: innerId 1 found at index 0, subId=0 gridId="));
        m_pManager->removeItemGrids(5, -1, -1);
        CPreferences::Instance().SetInt("Data.DebugLevel", 0, 0);
    }

    // A block whose file kind no storage reads still registers; look-ups hand
    // out its mask, which has no points, and the hand-back balances.
    void blockWithoutStorage()
    {
        const qint64 a = m_pManager->addUnstructuredGrid(6, 1, 0, m_qDir.filePath("none.cgns"), IVector3D(1, 1, 1),
                                                         IVector3D(1, 1, 1), -1.0);
        IGrid* pGrid = m_pManager->getGrid(6, 1, -1, 0.0);
        QVERIFY(dynamic_cast<CGridMask*>(pGrid));
        QCOMPARE(pGrid->GetPointCount(), qint64(0));
        QCOMPARE(m_pManager->heldGridCount(a), qint64(1));
        m_pManager->removeItemGrids(6, -1, -1);
        QCOMPARE(m_pManager->retiredGridCount(), 1);
        pGrid->Dispose();
        QCOMPARE(m_pManager->retiredGridCount(), 0);
    }

    // A file of a numbered series goes missing: the series found on disk
    // re-times the levels, the missing file's level is released, and the
    // time it had is blended from its neighbours.
    void seriesWithAMissingFile()
    {
        QDir(m_qDir.path()).mkdir("series");
        QStringList qFiles;
        for (int n : {1, 3, 5}) {
            qFiles << m_qDir.filePath(QString("series/s.%1.x").arg(n, 4, 10, QChar('0')));
            QVERIFY(GridFixture::WritePlot3D(qFiles.last(), {m_nBig}, FilePoints(n)));
        }
        QList<qint64> qIds;
        for (int n = 0; n < 3; ++n)
            qIds << m_pManager->addStructuredGrid(7, 1, 0, qFiles.at(n), 0, double(2 * n + 1), m_nBig, m_nOrigin);
        QVERIFY(QFile::remove(qFiles.at(1)));
        const CDataPack qSet = ReadPlot3DFileSetInfo(qFiles.at(0));
        QCOMPARE(qSet.GetStringList("TransientFileList", {}), (QStringList{qFiles.at(0), qFiles.at(2)}));
        const QVector<qint64> qCodes = qSet.GetIntVector("TransientTimeCodeList", {});
        m_pManager->updateGridTimes(7, qSet.GetStringList("TransientFileList", {}), qCodes.toList());
        QVERIFY(!m_pManager->isGridRegistered(qIds.at(1)));
        IGrid* pGrid = m_pManager->getGrid(7, 1, -1, 3.0);
        QVERIFY(dynamic_cast<CInterpGrid*>(pGrid));
        QCOMPARE(pGrid->Point(2, 2, 2), (FilePoints(1)(0, 2, 2, 2) + FilePoints(5)(0, 2, 2, 2)) * 0.5);
        pGrid->Dispose();
        m_pManager->removeItemGrids(7, -1, -1);
        CheckAllGivenBack({});
    }

    void cleanupTestCase() { qInstallMessageHandler(nullptr); }
};

QTEST_MAIN(TestGridManager)
#include "tst_gridmanager.moc"
