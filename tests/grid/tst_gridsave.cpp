// Grid export into PLOT3D files: the bytes written, read back through our
// reader and through plot3d_to_cgns, grids handed out by the grid manager
// (not yet read, flipped, blended, packed), and failed saves.

#include "grid/gridfiletype.h"
#include "grid/gridio.h"
#include "grid/gridmanager.h"
#include "grid/gridprecision.h"
#include "grid/gridviews.h"
#include "grid/memorymanager.h"
#include "support/gridfixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>
#include <memory>

using GridFixture::DefaultPoint;
using GridFixture::MakeStorage;

namespace {
// nOffset counts bytes and nCount counts 4-byte integers, taken in the byte order of the machine.
// There is no range check, so the caller must keep nOffset + 4 * nCount within q.
QVector<qint32> Ints(const QByteArray& q, int nOffset, int nCount)
{
    QVector<qint32> v(nCount);
    memcpy(v.data(), q.constData() + nOffset, size_t(nCount) * 4);
    return v;
}

// A file that cannot be opened gives the same empty array as a file without content.
QByteArray ReadAll(const QString& sFile)
{
    QFile qFile(sFile);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray();
}

// Every point of every block of the file, read through a fresh storage grid,
// must equal what the expected grids give.
void CheckReadBack(const QString& sFile, const QList<IGrid*>& qExpected)
{
    // The manager remembers file types by name, so its caches are emptied to make the look-ups
    // below go to the file just written. A failing check in here returns from this helper only;
    // the calling test runs on, already marked as failed.
    CGridManager::Instance()->clearFileCaches();
    const qint32 nType = GetGridFileType(sFile, true, false);
    QVERIFY(nType != 0);
    const QVector<IVector3D> qDims = ReadGridDimensions(sFile);
    // The counts must agree before the loop, which indexes qExpected by the block number of the
    // file.
    QCOMPARE(qDims.size(), qExpected.size());
    for (int b = 0; b < qDims.size(); ++b) {
        // The cast gives both branches the common type IGrid*; two pointers to different grid
        // classes would not compile here.
        std::unique_ptr<IGrid> pRead(IsDoublePrecisionGridType(nType) ? static_cast<IGrid*>(new CGridDoublePrecision)
                                                                       : new CGridSinglePrecision);
        pRead->SetSource(sFile, b, qDims.at(b), IVector3D(1, 1, 1), true);
        QCOMPARE(qDims.at(b), qExpected.at(b)->GetDimensions());
        for (qint64 n = 0; n < pRead->GetPointCount(); ++n)
            QCOMPARE(pRead->PointByIndex(n), qExpected.at(b)->PointByIndex(n));
    }
}
}

// Each test saves with CGridIO and judges the file by its bytes, by a fresh read or by another
// program. The tests share one temporary folder, so every file needs its own name.
class TestGridSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QString Path(const QString& s) const { return m_qDir.filePath(s); }

private slots:
    void twoBlocksFramedDouble()
    {
        // The test owns these grids and only lends them to SaveGrid through get(). Grids from the
        // manager are handed back with Dispose() instead.
        std::unique_ptr<IGrid> pA(MakeStorage(IVector3D(3, 2, 2), DefaultPoint, 0));
        std::unique_ptr<IGrid> pB(MakeStorage(IVector3D(2, 4, 1), DefaultPoint, 1));
        const QString sFile = Path("two.x");
        CGridIO qIO;
        // With both corner lists empty, each block is written whole.
        QVERIFY(qIO.SaveGrid(sFile, 2, {pA.get(), pB.get()}, {}, {}));
        QCOMPARE(qIO.GetTaskStatus(), TaskSucceeded);
        const QByteArray q = ReadAll(sFile);
        // Every record stands between two byte counts. The block count 2 takes 4 bytes, hence 4,
        // 2, 4; the next count is 24, for two blocks of three 4-byte dimensions.
        QCOMPARE(Ints(q, 0, 4), (QVector<qint32>{4, 2, 4, 24}));
        QCOMPARE(Ints(q, 16, 7), (QVector<qint32>{3, 2, 2, 2, 4, 1, 24}));
        // The first block has 3 * 2 * 2 = 12 points of three 8-byte coordinates, so its record
        // holds 288 bytes.
        QCOMPARE(Ints(q, 44, 1).first(), qint32(24 * 12));
        // 44 bytes of header and dimensions, then 296 and 200 for the two blocks with 8 bytes of
        // record counts each: 540 in all.
        QCOMPARE(q.size(), 44 + (8 + 24 * 12) + (8 + 24 * 8));
        QCOMPARE(GetGridFileType(sFile, true, false), 2);
        CheckReadBack(sFile, {pA.get(), pB.get()});
    }

    void sizesAndConversions()
    {
        std::unique_ptr<IGrid> pDouble(MakeStorage(IVector3D(2, 3, 4)));
        CGridIO qIO;
        QVERIFY(qIO.SaveGrid(Path("plain.x"), 5, {pDouble.get()}, {}, {}));
        // Type 5 has no record counts: 4 bytes for the block count, 12 for the dimensions and 576
        // for 24 points, 592 together.
        QCOMPARE(QFileInfo(Path("plain.x")).size(), qint64(4 + 12 + 3 * 24 * 8));

        // Single precision widened value by value, and narrowed back.
        auto fFraction = [](int, qint64 i, qint64 j, qint64 k) { return DVector3D(i / 3.0, j / 7.0, -k / 9.0); };
        // Thirds, sevenths and ninths mostly have no exact binary form, so a value not taken from
        // the single precision storage would show up as a difference.
        std::unique_ptr<IGrid> pSingle(MakeStorage(IVector3D(3, 3, 2), fFraction, 0, false));
        QVERIFY(qIO.SaveGrid(Path("widened.x"), 2, {pSingle.get()}, {}, {}));
        CheckReadBack(Path("widened.x"), {pSingle.get()});
        QVERIFY(qIO.SaveGrid(Path("narrowed.x"), 6, {pDouble.get()}, {}, {}));
        QCOMPARE(GetGridFileType(Path("narrowed.x"), true, false), 6);
        // The file is single precision and the expected grid double, so this relies on points that
        // survive the narrowing.
        CheckReadBack(Path("narrowed.x"), {pDouble.get()});
    }

    // A corner list shorter than the grid list: only the first grid's box
    // starts at the given corner.
    void boxesFromShortCornerLists()
    {
        std::unique_ptr<IGrid> pA(MakeStorage(IVector3D(4, 4, 3), DefaultPoint, 0));
        std::unique_ptr<IGrid> pB(MakeStorage(IVector3D(2, 2, 2), DefaultPoint, 1));
        std::unique_ptr<IGrid> pC(MakeStorage(IVector3D(3, 2, 2), DefaultPoint, 2));
        const QString sFile = Path("boxes.x");
        CGridIO qIO;
        // Without an upper corner the box runs to the end of the block: from (2, 3, 2) to (4, 4,
        // 3), both included, which makes 3 x 2 x 2 points.
        QVERIFY(qIO.SaveGrid(sFile, 2, {pA.get(), pB.get(), pC.get()}, {IVector3D(2, 3, 2)}, {}));
        QCOMPARE(ReadGridDimensions(sFile), (QVector<IVector3D>{IVector3D(3, 2, 2), IVector3D(2, 2, 2), IVector3D(3, 2, 2)}));
        CGridManager::Instance()->clearFileCaches();
        CGridDoublePrecision qRead;
        qRead.SetSource(sFile, 0, IVector3D(3, 2, 2), IVector3D(1, 1, 1), true);
        // Indices in the file start again at 1, so its (1, 1, 1) is the block's (2, 3, 2).
        QCOMPARE(qRead.Point(1, 1, 1), DefaultPoint(0, 2, 3, 2));
        QCOMPARE(qRead.Point(3, 2, 2), DefaultPoint(0, 4, 4, 3));
    }

    // Grids from the grid manager: a block not read yet is read before it is
    // written; a flipped block is written flipped; a pack is written block by
    // block from each entry; a blend is written blended.
    void gridsFromTheManager()
    {
        const QString sSource = Path("source.x");
        const IVector3D nBig(5, 3, 2), nSmall(2, 4, 3), o(1, 1, 1);
        QVERIFY(GridFixture::WritePlot3D(sSource, {nBig, nSmall}));
        const QString sLater = Path("later.x");
        // Three times the points of sSource, so that a blend halfway between the two files gives
        // exactly twice the default points.
        QVERIFY(GridFixture::WritePlot3D(sLater, {nBig}, [](int b, qint64 i, qint64 j, qint64 k) {
            return DefaultPoint(b, i, j, k) * 3.0;
        }));
        CGridManager* pManager = CGridManager::Instance();
        // Item 1 is a single steady block, item 2 two steady blocks that look up as a pack, and
        // item 3 one block at times 1 and 2.
        pManager->addStructuredGrid(1, 1, 0, sSource, 0, -1.0, nBig, o);
        pManager->addStructuredGrid(1, 2, 0, sSource, 0, -1.0, nBig, o);
        pManager->addStructuredGrid(1, 2, 0, sSource, 1, -1.0, nSmall, o);
        pManager->addStructuredGrid(1, 3, 0, sSource, 0, 1.0, nBig, o);
        pManager->addStructuredGrid(1, 3, 0, sLater, 0, 2.0, nBig, o);
        std::unique_ptr<IGrid> pBig(MakeStorage(nBig, DefaultPoint, 0));
        std::unique_ptr<IGrid> pSmall(MakeStorage(nSmall, DefaultPoint, 1));
        CGridIO qIO;

        IGrid* pBlock = pManager->getGrid(1, 1, -1, 0.0);
        // Must stay ahead of anything that reads points from pBlock; otherwise the save would no
        // longer have to load the block itself.
        QCOMPARE(pBlock->GetLoadedSize(), qint64(0)); // not read yet
        QVERIFY(qIO.SaveGrid(Path("resident.x"), 2, {pBlock}, {}, {}));
        CheckReadBack(Path("resident.x"), {pBig.get()});
        pBlock->Dispose();

        pManager->setItemFlip(1, 1, 0);
        IGrid* pFlipped = pManager->getGrid(1, 1, -1, 0.0);
        QVERIFY(dynamic_cast<CFlippedGrid*>(pFlipped));
        QVERIFY(qIO.SaveGrid(Path("flipped.x"), 2, {pFlipped}, {}, {}));
        // The view is its own reference here, so it is handed back only after the comparison.
        CheckReadBack(Path("flipped.x"), {pFlipped});
        pFlipped->Dispose();

        IGrid* pPack = pManager->getGrid(1, 2, -1, 0.0);
        QVERIFY(dynamic_cast<CGridPack*>(pPack));
        // One grid goes in, but the file gets two blocks, in the order big, small.
        QVERIFY(qIO.SaveGrid(Path("pack.x"), 2, {pPack}, {}, {}));
        CheckReadBack(Path("pack.x"), {pBig.get(), pSmall.get()});
        pPack->Dispose();

        IGrid* pBlend = pManager->getGrid(1, 3, -1, 1.5);
        QVERIFY(dynamic_cast<CInterpGrid*>(pBlend));
        QVERIFY(qIO.SaveGrid(Path("blend.x"), 2, {pBlend}, {}, {}));
        CheckReadBack(Path("blend.x"), {pBlend});
        // Index 4 counts from 0 with i running fastest, so it is point (5, 1, 1). Time 1.5 weighs
        // both levels by half: (1 + 3) / 2 = 2.
        QCOMPARE(pBlend->PointByIndex(4), DefaultPoint(0, 5, 1, 1) * 2.0);
        pBlend->Dispose();

        // Removal comes after every Dispose(), since a grid still held would be counted as retired
        // below.
        pManager->removeItemGrids(1, -1, -1);
        QCOMPARE(pManager->totalHeldGridCount(), qint64(0));
        QCOMPARE(pManager->retiredGridCount(), 0);
    }

    // A save that fails leaves the file that was there before untouched.
    void failedSaveKeepsTheOldFile()
    {
        std::unique_ptr<IGrid> pA(MakeStorage(IVector3D(3, 3, 3)));
        const QString sFile = Path("kept.x");
        CGridIO qIO;
        QVERIFY(qIO.SaveGrid(sFile, 2, {pA.get()}, {}, {}));
        const QByteArray qBefore = ReadAll(sFile);
        // A box reaching outside the block, a missing grid, a missing folder.
        QVERIFY(!qIO.SaveGrid(sFile, 2, {pA.get()}, {IVector3D(1, 1, 1)}, {IVector3D(4, 3, 3)}));
        QCOMPARE(qIO.GetTaskStatus(), TaskFailed);
        // The valid grid ahead of the null one must not reach the file either.
        QVERIFY(!qIO.SaveGrid(sFile, 2, {pA.get(), nullptr}, {}, {}));
        QCOMPARE(ReadAll(sFile), qBefore);
        QVERIFY(!qIO.SaveGrid(Path("no/such/folder/a.x"), 2, {pA.get()}, {}, {}));
        // A block whose file is gone cannot be read: nothing is written.
        CGridDoublePrecision qGone;
        qGone.SetSource(Path("gone.x"), 0, IVector3D(2, 2, 2), IVector3D(1, 1, 1), true);
        QVERIFY(!qIO.SaveGrid(sFile, 2, {&qGone}, {}, {}));
        QCOMPARE(ReadAll(sFile), qBefore);
        // No grids: the header alone.
        QVERIFY(qIO.SaveGrid(Path("empty.x"), 2, {}, {}, {}));
        // With no blocks the dimension record is empty, leaving just its two counts of 0 after 4,
        // 0, 4.
        QCOMPARE(Ints(ReadAll(Path("empty.x")), 0, 5), (QVector<qint32>{4, 0, 4, 0, 0}));
    }

    // The independent converter reads our multi-block file to the same points.
    void readBackByPlot3dToCgns()
    {
        if (QStandardPaths::findExecutable("plot3d_to_cgns").isEmpty())
            QSKIP("plot3d_to_cgns is not installed");
        std::unique_ptr<IGrid> pA(MakeStorage(IVector3D(4, 3, 2), DefaultPoint, 0));
        std::unique_ptr<IGrid> pB(MakeStorage(IVector3D(3, 5, 3), DefaultPoint, 1));
        const QString sFile = Path("convert.x");
        const QString sCGNS = Path("convert.cgns");
        CGridIO qIO;
        QVERIFY(qIO.SaveGrid(sFile, 2, {pA.get(), pB.get()}, {}, {}));
        QProcess qRun;
        // The options must match file type 2, record-framed double precision.
        qRun.start("plot3d_to_cgns", {"-u", "-d", sFile, sCGNS});
        // False if the program does not start or runs longer than 60 seconds; the exit code means
        // something only after it has finished.
        QVERIFY(qRun.waitForFinished(60000));
        QCOMPARE(qRun.exitCode(), 0);

        int nFile = 0;
        // CGNS numbers bases and zones from 1, so zone z belongs to pGrids[z - 1].
        QCOMPARE(cg_open(QFile::encodeName(sCGNS).constData(), CG_MODE_READ, &nFile), CG_OK);
        int nZones = 0;
        cg_nzones(nFile, 1, &nZones);
        QCOMPARE(nZones, 2);
        const IGrid* pGrids[2] = {pA.get(), pB.get()};
        for (int z = 1; z <= 2; ++z) {
            IGrid* pGrid = const_cast<IGrid*>(pGrids[z - 1]);
            char sName[64];
            cgsize_t nSize[9];
            QCOMPARE(cg_zone_read(nFile, 1, z, sName, nSize), CG_OK);
            // For a structured zone the first three sizes are the point counts; cell counts follow
            // them.
            QCOMPARE(IVector3D(nSize[0], nSize[1], nSize[2]), pGrid->GetDimensions());
            const qint64 n = pGrid->GetPointCount();
            cgsize_t nLo[3] = {1, 1, 1};
            cgsize_t nHi[3] = {nSize[0], nSize[1], nSize[2]};
            const char* sAxes[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
            for (int a = 0; a < 3; ++a) {
                std::vector<double> qValues(size_t(n), 0.0);
                // The range is 1-based and includes both ends. Values arrive with i running
                // fastest, the order of PointByIndex, so m serves for both.
                QCOMPARE(cg_coord_read(nFile, 1, z, sAxes[a], CGNS_ENUMV(RealDouble), nLo, nHi, qValues.data()), CG_OK);
                for (qint64 m = 0; m < n; ++m) {
                    const DVector3D p = pGrid->PointByIndex(m);
                    // QCOMPARE allows doubles a small relative difference, which leaves no room
                    // where the expected value is 0.
                    QCOMPARE(qValues[size_t(m)], a == 0 ? p.x : (a == 1 ? p.y : p.z));
                }
            }
        }
        cg_close(nFile);
    }
};

QTEST_MAIN(TestGridSave)
#include "tst_gridsave.moc"
