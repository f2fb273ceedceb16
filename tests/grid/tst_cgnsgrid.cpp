// CGNS grid loading: typed and MIXED sections, boundary patches, layout lists
// naming several files, zone choice, and damaged or refused input. Fixtures are
// written through the CGNS library at run time and checked with cgnscheck.

#include "core/preferences.h"
#include "grid/cgnsfile.h"
#include "grid/memorymanager.h"
#include "grid/unstructuredgrid.h"
#include "grid/unstructuredgridio.h"
#include "support/cgnsfixture.h"
#include "support/messagelog.h"
#include "support/scriptedprompt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <cgnsconfig.h>
#include <cgnslib.h>
#include <cstdio>
#include <memory>

using namespace CgnsFixture;

namespace {
SSection Quads(const QString& sName, qint64 nStart, const QVector<qint64>& qConn)
{
    SSection s;
    s.m_sName = sName;
    s.m_nType = CGNS_ENUMV(QUAD_4);
    s.m_qConnectivity = qConn;
    s.m_nStart = nStart;
    s.m_nEnd = nStart + qConn.size() / 4 - 1;
    return s;
}

// Two hexahedra (3 x 2 x 2 vertices); the bottom quads (elements 3 and 4)
// form one section shared by two boundary conditions, the top quads
// (elements 5 and 6) another with one.
SZone TypedZone(double dOffset = 0.0)
{
    SZone s = HexBlock(3, 2, 2, dOffset);
    s.m_qSections << Quads("Bottom", 3, {1, 4, 5, 2, 2, 5, 6, 3}) << Quads("Top", 5, {7, 8, 11, 10, 8, 9, 12, 11});
    s.m_qBocos << SBoco{"wall", 5, 6} << SBoco{"InflowB", 4, 4} << SBoco{"InflowA", 3, 3};
    return s;
}

std::unique_ptr<CGridCGNS> MakeGrid(const QString& sFile, qint64 nIndex = 0)
{
    std::unique_ptr<CGridCGNS> p(new CGridCGNS);
    p->SetSource(sFile, nIndex, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
    return p;
}

qint32 LoadStatus(CGridCGNS& sGrid)
{
    CMemoryManager* pManager = CMemoryManager::Instance();
    return pManager->LoadItem(pManager->GetItem(sGrid.GetMemoryId(), false));
}

QVector<qint64> CellNodes(const CGridCGNS& sGrid, qint64 nCell)
{
    qint64 n = 0;
    std::unique_ptr<qint64[]> p(sGrid.GetCellNodes(nCell, n));
    return QVector<qint64>(p.get(), p.get() + n);
}

// Files renamed over the file being opened, one each time the library is
// about to open it.
QStringList g_qReplacements;

void ReplaceBeforeOpen(const QString& sFileName)
{
    if (!g_qReplacements.isEmpty())
        std::rename(QFile::encodeName(g_qReplacements.takeFirst()).constData(), QFile::encodeName(sFileName).constData());
}

} // namespace

class TestCgnsGrid : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    QString WriteChecked(const QString& sName, const QVector<SBase>& qBases)
    {
        const QString sPath = Path(sName);
        QString sError;
        if (!Write(sPath, qBases, &sError))
            qWarning() << "fixture" << sName << sError;
        return sPath;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        qInstallMessageHandler(MessageLog::Collect);
        CPreferences::Instance().SetInt("Data.DebugLevel", 2, 0);
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void typedSectionsAndSharedBoundarySection()
    {
        const QString sFile = WriteChecked("typed.cgns", {SBase{"Base", {TypedZone()}}});
        if (CheckerAvailable())
            QCOMPARE(Check(sFile), 0);
        auto pGrid = MakeGrid(sFile);
        QCOMPARE(pGrid->GetPointCount(), qint64(12));
        QCOMPARE(pGrid->GetDimensions(), IVector3D(3, 1, 1));
        QCOMPARE(pGrid->PointByIndex(5), DVector3D(2, 1, 0));
        QCOMPARE(pGrid->PointByIndex(11), DVector3D(2, 1, 1));
        QCOMPARE(pGrid->GetCellCount(), qint64(2));
        QCOMPARE(CellNodes(*pGrid, 0), (QVector<qint64>{0, 1, 4, 3, 6, 7, 10, 9}));
        QCOMPARE(CellNodes(*pGrid, 1), (QVector<qint64>{1, 2, 5, 4, 7, 8, 11, 10}));
        QCOMPARE(pGrid->GetCells()[1].m_nElementType, 17);
        QCOMPARE(pGrid->GetCellKind(1), qint64(7));
        QCOMPARE(pGrid->GetLoadedSize(), qint64(12 * 24));
        // Sorted by character codes; each boundary condition of the shared
        // section gets only the element it names.
        QCOMPARE(pGrid->GetPatchNames(), (QStringList{"InflowA", "InflowB", "wall"}));
        const auto& qFaces = pGrid->GetPatchFaces();
        QCOMPARE(qFaces[0], (QVector<QVector<qint64>>{{0, 3, 4, 1}}));
        QCOMPARE(qFaces[1], (QVector<QVector<qint64>>{{1, 4, 5, 2}}));
        QCOMPARE(qFaces[2], (QVector<QVector<qint64>>{{6, 7, 10, 9}, {7, 8, 11, 10}}));
        // The element index and the name list stay empty.
        qint64* pArray = nullptr;
        qint64 nCapacity = 0;
        QCOMPARE(pGrid->GetCellEdges(0, pArray, nCapacity), qint64(0));
        QCOMPARE(pGrid->GetFaceNodes(0, pArray, nCapacity), qint64(0));
        QCOMPARE(pGrid->FindName("wall"), qint64(-1));
        delete[] pArray;
    }

    void mixedSections()
    {
        SZone s = HexBlock(3, 2, 2);
        s.m_qSections.clear();
        SSection sInlet{"inlet", CGNS_ENUMV(MIXED), {CGNS_ENUMV(TRI_3), 1, 4, 7, CGNS_ENUMV(QUAD_4), 4, 10, 7, 1}, 1, 2};
        SSection sOutlet{"outlet", CGNS_ENUMV(MIXED), {CGNS_ENUMV(QUAD_4), 3, 6, 12, 9}, 3, 3};
        SSection sCells{"cells", CGNS_ENUMV(MIXED),
                        {CGNS_ENUMV(HEXA_8), 1, 2, 5, 4, 7, 8, 11, 10, CGNS_ENUMV(TETRA_4), 2, 3, 6, 9}, 4, 5};
        s.m_qSections << sInlet << sOutlet << sCells;
        const QString sFile = WriteChecked("mixed.cgns", {SBase{"Base", {s}}});
        if (CheckerAvailable())
            QCOMPARE(Check(sFile), 0);
        auto pGrid = MakeGrid(sFile);
        QCOMPARE(pGrid->GetPointCount(), qint64(12));
        QCOMPARE(pGrid->GetPatchNames(), (QStringList{"inlet", "outlet"}));
        QCOMPARE(pGrid->GetPatchFaces()[0], (QVector<QVector<qint64>>{{0, 3, 6}, {3, 9, 6, 0}}));
        QCOMPARE(pGrid->GetPatchFaces()[1], (QVector<QVector<qint64>>{{2, 5, 11, 8}}));
        QCOMPARE(pGrid->GetCellCount(), qint64(2));
        QCOMPARE(pGrid->GetCells()[0].m_nElementType, 17);
        QCOMPARE(pGrid->GetCells()[1].m_nElementType, 10);
        QCOMPARE(CellNodes(*pGrid, 1), (QVector<qint64>{1, 2, 5, 8}));
    }

    void layoutListOfTwoFiles()
    {
        WriteChecked("part.t5.cgns", {SBase{"Base", {TypedZone()}}});
        WriteChecked("second.cgns", {SBase{"Base", {TypedZone(10.0)}}});
        const QString sList = Path("result.t5.fvlayout");
        QFile qList(sList);
        QVERIFY(qList.open(QIODevice::WriteOnly));
        // The first line names the other time-step form of the file.
        qList.write("FIELDVIEW LAYOUT 1\r\npart-t5.cgns\r\n# a comment\r\nsecond.cgns\r\n");
        qList.close();
        auto pGrid = MakeGrid(sList);
        QCOMPARE(pGrid->GetPointCount(), qint64(24));
        QCOMPARE(pGrid->PointByIndex(12), DVector3D(10, 0, 0));
        QCOMPARE(pGrid->GetCellCount(), qint64(4));
        QCOMPARE(pGrid->GetCells()[2].m_nNodeOffset, qint64(12));
        QCOMPARE(CellNodes(*pGrid, 2), (QVector<qint64>{12, 13, 16, 15, 18, 19, 22, 21}));
        QCOMPARE(pGrid->GetPatchNames(), (QStringList{"InflowA", "InflowB", "wall"}));
        QCOMPARE(pGrid->GetPatchFaces()[0], (QVector<QVector<qint64>>{{0, 3, 4, 1}, {12, 15, 16, 13}}));
        QCOMPARE(pGrid->GetPatchFaces()[2].size(), 4);
        QCOMPARE(pGrid->GetPatchFaces()[2][3], (QVector<qint64>{19, 20, 23, 22}));
    }

    void zoneChosenByFileIndex_data()
    {
        QTest::addColumn<qint64>("nIndex");
        QTest::addColumn<qint64>("nPoints");
        QTest::newRow("index 0 reads zone 1") << qint64(0) << qint64(8);
        QTest::newRow("index 1 reads zone 1") << qint64(1) << qint64(8);
        QTest::newRow("index 2 reads zone 2") << qint64(2) << qint64(12);
    }
    void zoneChosenByFileIndex()
    {
        QFETCH(qint64, nIndex);
        QFETCH(qint64, nPoints);
        SZone sFirst = HexBlock(2, 2, 2);
        sFirst.m_sName = "First";
        SZone sSecond = HexBlock(3, 2, 2, 5.0);
        sSecond.m_sName = "Second";
        const QString sFile = Path("zones.cgns");
        if (!QFile::exists(sFile))
            WriteChecked("zones.cgns", {SBase{"Base", {sFirst, sSecond}}});
        auto pGrid = MakeGrid(sFile, nIndex);
        QCOMPARE(pGrid->GetPointCount(), nPoints);
        QCOMPARE(pGrid->GetCellCount(), nPoints == 8 ? qint64(1) : qint64(2));
    }

    void polyhedralSectionSkipped()
    {
        SZone s = TypedZone();
        // One pentagon face as NGON_n, written through the poly-section call.
        const QString sFile = WriteChecked("ngon.cgns", {SBase{"Base", {s}}});
        // Append the NGON section through the library directly.
        int fn = 0;
        QCOMPARE(cg_open(sFile.toLocal8Bit().constData(), CG_MODE_MODIFY, &fn), CG_OK);
        const cgsize_t nConn[5] = {1, 2, 3, 6, 5};
        const cgsize_t nOffsets[2] = {0, 5};
        int S = 0;
        QCOMPARE(cg_poly_section_write(fn, 1, 1, "Poly", CGNS_ENUMV(NGON_n), 7, 7, 0, nConn, nOffsets, &S), CG_OK);
        QCOMPARE(cg_close(fn), CG_OK);
        auto pGrid = MakeGrid(sFile);
        QCOMPARE(LoadStatus(*pGrid), 0);
        QCOMPARE(pGrid->GetCellCount(), qint64(2));
        QCOMPARE(pGrid->GetPatchNames().size(), 3);
    }

    void refusedAndDamagedInput_data()
    {
        QTest::addColumn<QString>("sFile");
        QTest::addColumn<int>("nStatus");
        QTest::addColumn<QString>("sMessage");

        const QString sGood = WriteChecked("good.cgns", {SBase{"Base", {TypedZone()}}});
        QFile qGood(sGood);
        QVERIFY(qGood.open(QIODevice::ReadOnly));
        const QByteArray qBytes = qGood.readAll();
        qGood.close();

        auto Save = [&](const QString& sName, const QByteArray& q) {
            QFile f(Path(sName));
            f.open(QIODevice::WriteOnly);
            f.write(q);
            return Path(sName);
        };
        QTest::newRow("missing file") << Path("nothing.cgns") << 3 << "Failed to open for reading file";
        QTest::newRow("not a CGNS file") << Save("text.cgns", "just some text\n") << 3
                                         << "Failed to open for reading file";
        QTest::newRow("truncated HDF5 file") << Save("half.cgns", qBytes.left(qBytes.size() / 2)) << 3 << "";
        QByteArray qScrambled = qBytes;
        for (int n = 2048; n < qScrambled.size(); n += 7)
            qScrambled[n] = char(qScrambled[n] ^ 0x5a);
        QTest::newRow("scrambled HDF5 file") << Save("scrambled.cgns", qScrambled) << 3 << "";

        SZone sSingle = TypedZone();
        sSingle.m_bSinglePrecision = true;
        QTest::newRow("single-precision coordinates")
            << WriteChecked("single.cgns", {SBase{"Base", {sSingle}}}) << 3
            << "failed to read vertices coordinates from CGNS file";

        // The library refuses to write MIXED data it cannot walk, so valid
        // data is written and then damaged in place.
        const QVector<qint64> qMixedCells{CGNS_ENUMV(HEXA_8), 1, 2, 5, 4, 7, 8, 11, 10, CGNS_ENUMV(TETRA_4), 2, 3, 6, 9};
        auto Damaged = [&](const QString& sName, int nTetraTypeBecomes) {
            SZone sZone = HexBlock(3, 2, 2);
            sZone.m_qSections = {SSection{"inlet", CGNS_ENUMV(MIXED), {CGNS_ENUMV(TRI_3), 1, 4, 7}, 1, 1},
                                 SSection{"cells", CGNS_ENUMV(MIXED), qMixedCells, 2, 3}};
            const QString sPath = WriteChecked(sName, {SBase{"Base", {sZone}}});
            QVector<int> qData(qMixedCells.begin(), qMixedCells.end());
            qData[9] = nTetraTypeBecomes;
            if (!OverwriteIntegers(sPath, "/Base/Zone/cells/ElementConnectivity", qData))
                qWarning() << "could not damage" << sName;
            return sPath;
        };
        QTest::newRow("MIXED entry type that does not parse") << Damaged("badtype.cgns", 99) << 3
                                                              << "section cells: unknown element type 99 at entry 10";
        QTest::newRow("MIXED element running past the data")
            << Damaged("shortmixed.cgns", CGNS_ENUMV(HEXA_8)) << 3 << "runs past the end of its 14 entries";

        // The file stores an offset per element and one more; the library
        // reads them whole into an array sized from the element range.
        const QString sOffsets = Damaged("offsets.cgns", CGNS_ENUMV(TETRA_4));
        QVERIFY(OverwriteIntegers(sOffsets, "/Base/Zone/cells/ElementRange", {2, 2}));
        QTest::newRow("MIXED offsets beyond its elements")
            << sOffsets << 3 << "Could not read the elements of section cells";

        const QString sRange = WriteChecked("range.cgns", {SBase{"Base", {TypedZone()}}});
        QVERIFY(OverwriteIntegers(sRange, "/Base/Zone/Hexa/ElementRange", {1, 1000000}));
        QTest::newRow("element count above the data")
            << sRange << 3 << "section Hexa: its connectivity declares 16 entries where its 1000000 elements";

        // Data sets that declare more values than the file stores (the rest
        // would read as zeros): refused before anything is sized from them.
        const QString sHuge = WriteChecked("hugetyped.cgns", {SBase{"Base", {TypedZone()}}});
        QVERIFY(DeclareDataSize(sHuge, "/Base/Zone/Hexa/ElementConnectivity", 500000000));
        QTest::newRow("typed connectivity declared far beyond its elements")
            << sHuge << 3 << "declares 500000000 entries where its 2 elements of 8 vertices have 16";
        const QString sUnstored = WriteChecked("unstoredtyped.cgns", {SBase{"Base", {TypedZone()}}});
        QVERIFY(DeclareDataSize(sUnstored, "/Base/Zone/Hexa/ElementConnectivity", 80000000));
        QVERIFY(OverwriteIntegers(sUnstored, "/Base/Zone/Hexa/ElementRange", {1, 10000000}));
        QTest::newRow("typed connectivity the file does not store")
            << sUnstored << 3 << "section Hexa: its connectivity declares 80000000 entries, more than the file holds";
        SZone sMixed = HexBlock(3, 2, 2);
        sMixed.m_qSections = {SSection{"cells", CGNS_ENUMV(MIXED), qMixedCells, 1, 2}};
        const QString sUnstoredMixed = WriteChecked("unstoredmixed.cgns", {SBase{"Base", {sMixed}}});
        QVERIFY(DeclareDataSize(sUnstoredMixed, "/Base/Zone/cells/ElementConnectivity", 500000000));
        QVERIFY(OverwriteIntegers(sUnstoredMixed, "/Base/Zone/cells/ElementRange", {1, 50000000}));
        QTest::newRow("MIXED connectivity the file does not store")
            << sUnstoredMixed << 3
            << "section cells: its connectivity declares 500000000 entries, more than the file holds";
        const QString sUnstoredX = WriteChecked("unstoredx.cgns", {SBase{"Base", {TypedZone()}}});
        QVERIFY(DeclareDataSize(sUnstoredX, "/Base/Zone/GridCoordinates/CoordinateX", 100000000));
        QVERIFY(DeclareDataSize(sUnstoredX, "/Base/Zone/GridCoordinates/CoordinateY", 100000000));
        QVERIFY(DeclareDataSize(sUnstoredX, "/Base/Zone/GridCoordinates/CoordinateZ", 100000000));
        QVERIFY(OverwriteIntegers(sUnstoredX, "/Base/Zone", {100000000, 2, 0}));
        QTest::newRow("coordinates the file does not store")
            << sUnstoredX << 3 << "its coordinate CoordinateX declares 100000000 values, more than the file holds";

        const QString sCount = WriteChecked("count.cgns", {SBase{"Base", {TypedZone()}}});
        QVERIFY(OverwriteIntegers(sCount, "/Base/Zone", {2000000000, 2, 0}));
        // The library refuses such a file when it opens it, before anything
        // is sized from the count.
        QTest::newRow("vertex count above the coordinates") << sCount << 3 << "Failed to open for reading file";

        SZone sFlat = TypedZone();
        sFlat.m_qZ.clear();
        QTest::newRow("fewer than three coordinate arrays") << WriteChecked("flat.cgns", {SBase{"Base", {sFlat}}}) << 5
                                                             << "fewer than three coordinate arrays";

        SZone sVertex = TypedZone();
        sVertex.m_qSections[0].m_qConnectivity[3] = 99;
        QTest::newRow("vertex number outside the zone")
            << WriteChecked("vertex.cgns", {SBase{"Base", {sVertex}}}) << 3 << "Vertex number 99 lies outside 1 to 12";

        const QString sMissingList = Path("missingfile.fvlayout");
        QFile qList(sMissingList);
        qList.open(QIODevice::WriteOnly);
        qList.write("FIELDVIEW LAYOUT 1\ngood.cgns\nabsent.cgns\n");
        qList.close();
        QTest::newRow("layout line naming a missing file") << sMissingList << 3 << "absent.cgns";
        QTest::newRow("layout list that does not exist") << Path("none.fvlayout") << 3
                                                         << "Failed to open Fvlayout file for reading";
    }
    void refusedAndDamagedInput()
    {
        QFETCH(QString, sFile);
        QFETCH(int, nStatus);
        QFETCH(QString, sMessage);
        CScriptedPrompt sPrompt;
        MessageLog::Take();
        auto pGrid = MakeGrid(sFile);
        QCOMPARE(LoadStatus(*pGrid), nStatus);
        const QString sLog = MessageLog::Take();
        QVERIFY2(sLog.contains(sMessage), qPrintable(sLog));
        // Nothing stays behind: the grid has failed for good, with no points
        // counted resident, no cells and no patches, and later reads give
        // the origin without reading again.
        QCOMPARE(pGrid->GetLoadStatus(), 3);
        QCOMPARE(pGrid->GetLoadedSize(), qint64(0));
        QCOMPARE(pGrid->GetCellCount(), qint64(0));
        QVERIFY(pGrid->GetPatchNames(false).isEmpty());
        QCOMPARE(pGrid->PointByIndex(0), DVector3D());
        QVERIFY(sPrompt.m_qMessages.isEmpty());
    }

    // The import's section check keeps the volume connectivity it read for
    // the load of that file; a file written again between the two is read
    // anew (a damaged rewrite is refused, a changed one gives its cells),
    // and a second grid of the file reads it itself.
    void loadAfterTheSectionCheck_data()
    {
        QTest::addColumn<int>("nRewrite"); // 0 none, 1 damaged, 2 other cells
        QTest::newRow("same file") << 0;
        QTest::newRow("written again with a vertex outside") << 1;
        QTest::newRow("written again with other cells") << 2;
        QTest::newRow("renamed over by other cells as the load opens it") << 3;
    }
    void loadAfterTheSectionCheck()
    {
        QFETCH(int, nRewrite);
        const QString sName = QString("checked%1.cgns").arg(nRewrite);
        const QString sFile = WriteChecked(sName, {SBase{"Base", {TypedZone()}}});
        // Kept only from a file whose times have settled.
        QThread::msleep(80);
        QCOMPARE(CheckCGNSGridSections(sFile), QString());
        SZone sOther = TypedZone();
        if (nRewrite == 1)
            sOther.m_qSections[0].m_qConnectivity[3] = 99;
        if (nRewrite >= 2)
            std::swap(sOther.m_qSections[0].m_qConnectivity[0], sOther.m_qSections[0].m_qConnectivity[1]);
        if (nRewrite == 1 || nRewrite == 2)
            WriteChecked(sName, {SBase{"Base", {sOther}}});
        // The load takes the file it opens, not the one its name named before.
        g_qReplacements.clear();
        if (nRewrite == 3)
            g_qReplacements << WriteChecked("other-" + sName, {SBase{"Base", {sOther}}});
        const QVector<qint64> qFirst = nRewrite >= 2 ? QVector<qint64>{1, 0, 4, 3, 6, 7, 10, 9}
                                                     : QVector<qint64>{0, 1, 4, 3, 6, 7, 10, 9};
        MessageLog::Take();
        for (int n = 0; n < 2; ++n) {
            auto pGrid = MakeGrid(sFile);
            if (nRewrite == 3 && n == 0) {
                CCGNSFile::SetBeforeLibraryOpen(ReplaceBeforeOpen);
                pGrid->GetPointCount();
                CCGNSFile::SetBeforeLibraryOpen(nullptr);
                QVERIFY(g_qReplacements.isEmpty());
            }
            if (nRewrite == 1) {
                QCOMPARE(LoadStatus(*pGrid), 3);
                QVERIFY(MessageLog::Take().contains("Vertex number 99 lies outside 1 to 12"));
                continue;
            }
            QCOMPARE(LoadStatus(*pGrid), 0);
            QCOMPARE(pGrid->GetCellCount(), qint64(2));
            QCOMPARE(CellNodes(*pGrid, 0), qFirst);
            QCOMPARE(CellNodes(*pGrid, 1), (QVector<qint64>{1, 2, 5, 4, 7, 8, 11, 10}));
            QCOMPARE(pGrid->GetCells()[0].m_nNodeCount, 8);
            QCOMPARE(pGrid->GetPatchFaces()[2], (QVector<QVector<qint64>>{{6, 7, 10, 9}, {7, 8, 11, 10}}));
        }
    }

    // A file kept open serves the opens and loads of its thread (their
    // closes leave it open), and once let go the library is free for others.
    void heldFileServesItsThread()
    {
        const QString sFile = WriteChecked("held.cgns", {SBase{"Base", {TypedZone()}}});
        {
            CCGNSFile::CHold qHold(sFile);
            QVERIFY(qHold.IsOpen());
            for (int n = 0; n < 2; ++n) {
                CCGNSFile qFile;
                QVERIFY(qFile.Open(sFile));
                int nBases = 0;
                QVERIFY(qFile.BaseCount(nBases));
                QCOMPARE(nBases, 1);
                QVERIFY(qFile.Close());
            }
            auto pGrid = MakeGrid(sFile);
            QCOMPARE(LoadStatus(*pGrid), 0);
            QCOMPARE(pGrid->GetCellCount(), qint64(2));
        }
        QVERIFY(QtConcurrent::run([sFile] {
                    CCGNSFile qFile;
                    return qFile.Open(sFile) && qFile.Close();
                }).result());

        // A hold on a pool thread, as a grid read for a trace keeps one,
        // leaves the library to other threads between its calls: the GUI
        // thread's probe, open, read and close of the same file go on while
        // the hold lives, and the held read goes on after that close.
        auto pGrid = MakeGrid(sFile);
        CGridCGNS* pPoolGrid = pGrid.get();
        QSemaphore qHeld;
        QSemaphore qAnswered;
        QFuture<int> qPool = QtConcurrent::run([&qHeld, &qAnswered, sFile, pPoolGrid] {
            CCGNSFile::CHold qPoolHold(sFile);
            CCGNSFile qFile;
            int nBases = 0;
            const bool bOpen = qPoolHold.IsOpen() && qFile.Open(sFile) && qFile.BaseCount(nBases);
            qHeld.release();
            // The GUI thread's calls come while this hold lives, or never.
            const bool bAnswered = qAnswered.tryAcquire(1, 5000);
            const qint32 eStatus = LoadStatus(*pPoolGrid);
            if (!bOpen)
                return -1;
            if (!bAnswered)
                return -2;
            return qFile.BaseCount(nBases) && nBases == 1 && eStatus == 0 ? 1 : 0;
        });
        const bool bHeld = qHeld.tryAcquire(1, 10000);
        const bool bProbe = CCGNSFile::IsCGNSFile(sFile);
        QString sZone;
        qint64 nSizes[3] = {};
        bool bRead = false;
        {
            CCGNSFile qFile;
            bRead = qFile.Open(sFile) && qFile.ZoneRead(1, 1, sZone, nSizes) && qFile.Close();
        }
        qAnswered.release();
        QCOMPARE(qPool.result(), 1);
        QVERIFY(bHeld && bProbe && bRead);
        QCOMPARE(nSizes[0], qint64(12));
        QCOMPARE(pGrid->GetCellCount(), qint64(2));

        // A file rewritten in place (same inode) while held is refused with
        // a message, not read through the held handle's stale view; opened
        // again once the hold has gone.
        const QString sOther = WriteChecked("held-other.cgns", {SBase{"Base", {HexBlock(4, 2, 2, 0.0)}}});
        QFile qOther(sOther);
        QVERIFY(qOther.open(QIODevice::ReadOnly));
        const QByteArray qBytes = qOther.readAll();
        {
            CCGNSFile::CHold qHold(sFile);
            QVERIFY(qHold.IsOpen());
            QFile qInPlace(sFile);
            QVERIFY(qInPlace.open(QIODevice::ReadWrite | QIODevice::Truncate));
            QCOMPARE(qInPlace.write(qBytes), qint64(qBytes.size()));
            qInPlace.close();
            CCGNSFile qFile;
            QVERIFY(!qFile.Open(sFile));
            QVERIFY2(CCGNSFile::LastError().contains("changed on disk"), qPrintable(CCGNSFile::LastError()));
        }
        CCGNSFile qFile;
        QVERIFY(qFile.Open(sFile) && qFile.ZoneRead(1, 1, sZone, nSizes));
        QCOMPARE(nSizes[0], qint64(16));
        QVERIFY(qFile.Close());
    }

    void fileReplacedWhileOpened_data()
    {
        QTest::addColumn<int>("nReplacements");
        // Whether the replacement is open already (by a reader of its old
        // name), whose handle the library's open of it must leave working.
        QTest::addColumn<bool>("bReplacementOpen");
        QTest::newRow("once") << 1 << false;
        QTest::newRow("every time") << 3 << false;
        QTest::newRow("once, by a file open already") << 1 << true;
    }

    void fileReplacedWhileOpened()
    {
        // A file renamed over the name between its identity and the
        // library's open is filed under the file opened: a second open of
        // the name shares that handle, and both close. One replaced at
        // every try is refused with a message. A reader of a replacement
        // open already reads and closes it as before.
        QFETCH(int, nReplacements);
        QFETCH(bool, bReplacementOpen);
        const QString sFile = WriteChecked("replaced.cgns", {SBase{"Base", {TypedZone()}}});
        g_qReplacements.clear();
        std::vector<std::unique_ptr<CCGNSFile>> qReaders;
        for (int n = 0; n < nReplacements; ++n) {
            g_qReplacements << WriteChecked(QString("replacement-%1.cgns").arg(n),
                                            {SBase{"Base", {HexBlock(4, 2, 2, 0.0)}}});
            if (bReplacementOpen) {
                qReaders.push_back(std::make_unique<CCGNSFile>());
                QVERIFY(qReaders.back()->Open(g_qReplacements.last()));
            }
        }
        CCGNSFile::SetBeforeLibraryOpen(ReplaceBeforeOpen);
        CCGNSFile qFirst;
        const bool bOpened = qFirst.Open(sFile);
        CCGNSFile::SetBeforeLibraryOpen(nullptr);
        QVERIFY(g_qReplacements.isEmpty());
        QString sZone;
        qint64 nSizes[3] = {};
        const auto fnReadersRead = [&] {
            for (const auto& p : qReaders) {
                nSizes[0] = 0;
                if (!p->ZoneRead(1, 1, sZone, nSizes) || nSizes[0] != 16)
                    return false;
            }
            return true;
        };
        if (nReplacements == 3) {
            QVERIFY(!bOpened);
            QVERIFY2(CCGNSFile::LastError().contains("replaced"), qPrintable(CCGNSFile::LastError()));
            return;
        }
        if (bReplacementOpen) {
            // The rename changed the status of the file open: refused, as a
            // file changed while read is, until its reader closes.
            QVERIFY(!bOpened);
            QVERIFY2(CCGNSFile::LastError().contains("changed"), qPrintable(CCGNSFile::LastError()));
            QVERIFY(fnReadersRead());
            QVERIFY2(qReaders[0]->Close(), qPrintable(CCGNSFile::LastError()));
            CCGNSFile qAgain;
            QVERIFY(qAgain.Open(sFile) && qAgain.ZoneRead(1, 1, sZone, nSizes) && qAgain.Close());
            return;
        }
        QVERIFY(bOpened);
        QVERIFY(qFirst.ZoneRead(1, 1, sZone, nSizes));
        QCOMPARE(nSizes[0], qint64(16));
        CCGNSFile qSecond;
        QVERIFY(qSecond.Open(sFile) && qSecond.ZoneRead(1, 1, sZone, nSizes));
        QCOMPARE(nSizes[0], qint64(16));
        QVERIFY(qSecond.Close());
        QVERIFY(qFirst.Close());
    }

    void storageCheckedInTheFileOpened()
    {
        // The check of what a data array stores never answers from a file
        // renamed over the name after the library opened the file: the 16
        // values of the file opened are not refused for the 12 of the other
        // (which the check cannot look into, so the size of the file opened
        // answers).
        const QString sFile = WriteChecked("checked.cgns", {SBase{"Base", {HexBlock(4, 2, 2, 0.0)}}});
        const QString sOther = WriteChecked("checked-other.cgns", {SBase{"Base", {HexBlock(3, 2, 2, 0.0)}}});
        const QString sX = "/Base/Zone/GridCoordinates/CoordinateX";
        CCGNSFile qFirst;
        CCGNSFile qSecond;
        QVERIFY(qFirst.Open(sFile) && qSecond.Open(sFile));
        // Looked into while the name is the file's: 16 values, not 17.
        QVERIFY(qFirst.DataStored(sX, 16, 8) && !qFirst.DataStored(sX, 17, 8));
        QCOMPARE(std::rename(QFile::encodeName(sOther).constData(), QFile::encodeName(sFile).constData()), 0);
        QVERIFY(qSecond.DataStored(sX, 16, 8));
        QVERIFY(qSecond.Close() && qFirst.Close());
    }

    void failedRereadLeavesNothingOfTheEarlierRead()
    {
        const QString sFile = WriteChecked("vanishing.cgns", {SBase{"Base", {TypedZone()}}});
        auto pGrid = MakeGrid(sFile);
        QCOMPARE(LoadStatus(*pGrid), 0);
        QCOMPARE(pGrid->GetCellCount(), qint64(2));
        pGrid->Unload();
        QCOMPARE(pGrid->GetCellCount(), qint64(2));
        QVERIFY(QFile::remove(sFile));
        QCOMPARE(LoadStatus(*pGrid), 3);
        QCOMPARE(pGrid->GetCellCount(), qint64(0));
        QVERIFY(pGrid->GetPatchNames(false).isEmpty());
        QVERIFY(pGrid->GetPatchFaces(false).isEmpty());
    }

    void failedLoadOffTheGuiThreadReportsThroughStatus()
    {
        CScriptedPrompt sPrompt;
        auto pGrid = MakeGrid(Path("absent.fvlayout"));
        CGridCGNS* p = pGrid.get();
        const qint32 eStatus = QtConcurrent::run([p] { return LoadStatus(*p); }).result();
        QCOMPARE(eStatus, 3);
        QCOMPARE(p->GetLoadStatus(), 3);
        QVERIFY(sPrompt.m_qMessages.isEmpty());
    }

    void gridsLoadOnSeveralThreadsAtOnce()
    {
        const QString sFile = WriteChecked("parallel.cgns", {SBase{"Base", {TypedZone()}}});
        std::vector<std::unique_ptr<CGridCGNS>> qGrids;
        QList<CGridCGNS*> qPointers;
        for (int n = 0; n < 8; ++n) {
            qGrids.push_back(MakeGrid(sFile));
            qPointers << qGrids.back().get();
        }
        QtConcurrent::blockingMap(qPointers, [](CGridCGNS* p) { LoadStatus(*p); });
        for (CGridCGNS* p : qPointers) {
            QCOMPARE(p->GetLoadStatus(), 6);
            QCOMPARE(p->GetHeldPointCount(), qint64(12));
            QCOMPARE(p->GetCellCount(), qint64(2));
            QCOMPARE(p->PointByIndex(11), DVector3D(2, 1, 1));
        }
    }

    void cutsThroughLoadedCellsAndPatch()
    {
        const QString sFile = WriteChecked("cut.cgns", {SBase{"Base", {TypedZone()}}});
        auto pGrid = MakeGrid(sFile);
        const double dPlane[4] = {1, 0, 0, -0.5};
        SPlaneCutResult sCut;
        QCOMPARE(pGrid->IntersectPlane(dPlane, sCut), qint64(4));
        QCOMPARE(sCut.m_qPoints.size(), 4);
        QCOMPARE(sCut.m_qWeights.size(), 4);
        QCOMPARE(sCut.m_qPolygons.size(), 1);
        QCOMPARE(sCut.m_qTriangles.size(), 2);
        for (const DVector3D& d : sCut.m_qPoints)
            QCOMPARE(d.x, 0.5);
        SPlaneCutResult sFaces;
        QCOMPARE(pGrid->IntersectFacesWithPlane(dPlane, pGrid->GetPatchFaces()[2], sFaces), qint64(2));
        QCOMPARE(sFaces.m_qPolygons, (QVector<QVector<qint64>>{{0, 1}}));
        QVERIFY(sFaces.m_qTriangles.isEmpty());
    }
};

QTEST_MAIN(TestCgnsGrid)
#include "tst_cgnsgrid.moc"
