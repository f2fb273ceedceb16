// Crops of Kovra zones from the run settings: none, pieces of a maximum
// point count, or the automatic spread of all cells over the boards, on
// zones over real grid files. Crops stored before are always replaced, and
// the automatic crops of a zone cover every one of its cells.
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <QtTest>

#include <algorithm>

namespace {

// "(1,1,5)-(11,11,11)@0 ..." for the zone's crops, in their order.
QString DescribeCrops(const CZone& qZone)
{
    // Corners are point numbers starting at 1, and both belong to the crop. Neighbouring crops
    // therefore share a plane of points, as (1,1,1)-(11,11,5) and (1,1,5)-(11,11,11) share k = 5.
    // A zone without crops gives an empty string, which is what the tables below expect for it.
    QStringList qCrops;
    for (qint64 n = 0; n < qZone.GetCropCount(); ++n) {
        const IVector3D L = qZone.GetCropLower(n);
        const IVector3D U = qZone.GetCropUpper(n);
        qCrops << QString("(%1,%2,%3)-(%4,%5,%6)@%7")
                      .arg(L.i)
                      .arg(L.j)
                      .arg(L.k)
                      .arg(U.i)
                      .arg(U.j)
                      .arg(U.k)
                      .arg(qZone.GetCropBoard(n));
    }
    return qCrops.join(' ');
}

// The cells of the zone's crops, a flat direction counting as one cell.
qint64 CropCells(const CZone& qZone)
{
    qint64 nCells = 0;
    for (qint64 n = 0; n < qZone.GetCropCount(); ++n) {
        // The difference of two point numbers is a number of cells: (1,1,1)-(6,6,11) gives 5 x 5 x
        // 10 = 250.
        IVector3D c = qZone.GetCropUpper(n) - qZone.GetCropLower(n);
        // A flat direction has equal corners, and its 0 would wipe out the whole product.
        for (int d = 0; d < 3; ++d)
            c[d] = qMax<qint64>(c[d], 1);
        nCells += c.i * c.j * c.k;
    }
    return nCells;
}

// A file that cannot be opened reads as empty text. A check that expects no match therefore needs
// the export's own result verified first, as exportWritesTheCrops() does.
QString ReadAll(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(qFile.readAll()) : QString();
}

} // namespace

// Each test builds its own zones in a fresh CKovraZoneWorld. cropTable() and cropsCoverEveryCell()
// call ApplyCropSettings() directly, while the other two reach the crops through
// ExportInputFile().
class TestKovraCrop : public QObject
{
    Q_OBJECT

private slots:
    // Each zone is "IxJxK" with options: "off" (no direction may be cut),
    // "limit=N" (the smallest thickness in every direction), "nogrid" (no
    // grid file behind it).
    void cropTable_data()
    {
        QTest::addColumn<qint64>("nMethod");
        QTest::addColumn<qint64>("nMaximumPoints");
        QTest::addColumn<qint64>("nBoards");
        QTest::addColumn<QStringList>("qZones");
        QTest::addColumn<QStringList>("qCrops");

        // These are points: 10 x 10 x 10 = 1000 cells in the first zone and 10 x 2 x 10 = 200 in
        // the second, 1200 together.
        const QStringList qExample{"11x11x11", "11x3x11"};
        // The test gives each zone an old crop beforehand, so an empty result means that it was
        // removed. Had it stayed, it would show as "(1,1,1)-(2,2,2)@5".
        QTest::newRow("method 0 clears") << qint64(0) << qint64(100) << qint64(2) << qExample << QStringList{"", ""};
        QTest::newRow("unknown method 7") << qint64(7) << qint64(100) << qint64(2) << qExample << QStringList{"", ""};
        QTest::newRow("method 1 without points") << qint64(1) << qint64(0) << qint64(2) << qExample
                                                 << QStringList{"", ""};
        QTest::newRow("method 1 negative points") << qint64(1) << qint64(-50) << qint64(2) << qExample
                                                  << QStringList{"", ""};
        // The zone has 1331 points, more than 700. Halving i leaves 6 x 11 x 11 = 726, still too
        // many, and halving j as well leaves 6 x 6 x 11 = 396. Method 1 assigns no board, which
        // shows as -1.
        QTest::newRow("method 1 halves") << qint64(1) << qint64(700) << qint64(1) << QStringList{"11x11x11"}
                                         << QStringList{"(1,1,1)-(6,6,11)@-1 (1,6,1)-(6,11,11)@-1 "
                                                        "(6,1,1)-(11,6,11)@-1 (6,6,1)-(11,11,11)@-1"};
        // With a single board there is nothing to spread, so the zones get no crops at all rather
        // than one whole crop each.
        QTest::newRow("method 2 one board") << qint64(2) << qint64(0) << qint64(1) << qExample << QStringList{"", ""};
        QTest::newRow("method 2 negative boards") << qint64(2) << qint64(0) << qint64(-3) << qExample
                                                  << QStringList{"", ""};
        // 1200 cells over two boards make 600 each. Board 0 takes k 5 to 11 of the larger zone, 6
        // x 100 = 600 cells. The remaining 400 cells and the 200 of the small zone fill board 1.
        QTest::newRow("worked example")
            << qint64(2) << qint64(0) << qint64(2) << qExample
            << QStringList{"(1,1,5)-(11,11,11)@0 (1,1,1)-(11,11,5)@1", "(1,1,1)-(11,3,11)@1"};
        // The large zone goes whole to board 0, with 1000 cells against a share of 600, because it
        // cannot be split.
        QTest::newRow("no direction may be cut")
            << qint64(2) << qint64(0) << qint64(2) << QStringList{"11x11x11 off", "11x3x11"}
            << QStringList{"(1,1,1)-(11,11,11)@0", "(1,1,1)-(11,3,11)@1"};
        // Both zones have 200 cells, exactly one board's share, so neither is cut and the boards
        // show the order in which they were taken.
        QTest::newRow("equal counts queue the later zone first")
            << qint64(2) << qint64(0) << qint64(2) << QStringList{"11x3x11", "11x3x11"}
            << QStringList{"(1,1,1)-(11,3,11)@1", "(1,1,1)-(11,3,11)@0"};
        // 2 + 2 + 1 cells over two boards of 2: the last zone is left after
        // the last board and joins it.
        QTest::newRow("entries left after the last board")
            << qint64(2) << qint64(0) << qint64(2) << QStringList{"3x2x2", "3x2x2", "2x2x2"}
            << QStringList{"(1,1,1)-(3,2,2)@1", "(1,1,1)-(3,2,2)@0", "(1,1,1)-(2,2,2)@1"};
        // A limit of 0 does not mean unlimited cutting: the result is the same as with all
        // directions switched off.
        QTest::newRow("crop limit 0")
            << qint64(2) << qint64(0) << qint64(2) << QStringList{"11x11x11 limit=0", "11x3x11"}
            << QStringList{"(1,1,1)-(11,11,11)@0", "(1,1,1)-(11,3,11)@1"};
        QTest::newRow("negative crop limit")
            << qint64(2) << qint64(0) << qint64(2) << QStringList{"11x11x11 limit=-4", "11x3x11"}
            << QStringList{"(1,1,1)-(11,11,11)@0", "(1,1,1)-(11,3,11)@1"};
        // A zone with dimensions but no grid file still gets one whole crop, here on the last
        // board. A zone without points gets none.
        QTest::newRow("zones without grid")
            << qint64(2) << qint64(0) << qint64(2) << QStringList{"11x11x11 nogrid", "0x0x0 nogrid"}
            << QStringList{"(1,1,1)-(11,11,11)@1", ""};
        // 200 + 1 cells are far fewer than the boards, so the share is less than one cell. Both
        // zones stay whole on the last board, whose number does not fit into 32 bits.
        QTest::newRow("more boards than cells")
            << qint64(2) << qint64(0) << qint64(1000000000000) << QStringList{"11x3x11", "2x2x2"}
            << QStringList{"(1,1,1)-(11,3,11)@999999999999", "(1,1,1)-(2,2,2)@999999999999"};
    }

    void cropTable()
    {
        QFETCH(qint64, nMethod);
        QFETCH(qint64, nMaximumPoints);
        QFETCH(qint64, nBoards);
        QFETCH(QStringList, qZones);
        QFETCH(QStringList, qCrops);

        CKovraZoneWorld qWorld(false);
        QVector<CZone*> qMade;
        for (const QString& sZone : qZones) {
            // The size comes first and the options follow in any order, as in "11x11x11 limit=0".
            const QStringList qParts = sZone.split(' ');
            const QStringList qSize = qParts.first().split('x');
            const IVector3D nSize(qSize[0].toLongLong(), qSize[1].toLongLong(), qSize[2].toLongLong());
            CZone* pZone = nullptr;
            if (qParts.contains("nogrid")) {
                pZone = qWorld.AddZone(nSize, QString(), 0, false);
            } else {
                // qMade grows at the end of the loop, so its size numbers the files g0.x, g1.x and
                // so on, and the same name is good for both calls.
                QVERIFY(GridFixture::WritePlot3D(qWorld.File(QString("g%1.x").arg(qMade.size())), {nSize}));
                pZone = qWorld.AddZone(nSize, qWorld.File(QString("g%1.x").arg(qMade.size())), 0, false);
                // Makes sure that the zone and its grid file agree before cropping, since the
                // automatic crop counts the grid's cells.
                QCOMPARE(pZone->GetGridIssue(), qint64(-1));
            }
            for (int d = 0; d < 3; ++d) {
                if (qParts.contains("off"))
                    pZone->SetBool(QString("1D.EnableCropDirection%1").arg(d), false, true);
                // mid(6) cuts off the six characters of "limit=", so "limit=-4" gives -4. The last
                // argument of SetInt is the default, 2 here.
                for (const QString& sPart : qParts)
                    if (sPart.startsWith("limit="))
                        pZone->SetInt(QString("1D.CropLimit%1").arg(d), sPart.mid(6).toLongLong(), 2);
            }
            // Crops of an earlier run, always replaced.
            pZone->SetCrops({IVector3D(1, 1, 1)}, {IVector3D(2, 2, 2)}, {5});
            qMade << pZone;
        }
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        pSimulation->SetInt("Run.CropMethod", nMethod, 0);
        pSimulation->SetInt("Run.CropMaximumPoints", nMaximumPoints, 0);
        pSimulation->SetInt("Run.BoardCount", nBoards, 1);
        // Reads the three settings above, so they have to be stored before this call.
        pSimulation->ApplyCropSettings();

        QStringList qActual;
        for (const CZone* pZone : qAsConst(qMade))
            qActual << DescribeCrops(*pZone);
        QCOMPARE(qActual, qCrops);
        // Adds up the cells as a second check on the automatic crop, 600 + 400 = 1000 in the
        // worked example. Zones left without crops, or with no cells to count, are passed over. A
        // gap as large as an overlap would not show in the sum; cropsCoverEveryCell() looks at the
        // single cells.
        if (nMethod == 2)
            for (const CZone* pZone : qAsConst(qMade))
                if (pZone->GetCropCount() > 0 && pZone->GetCellCount() > 0)
                    QCOMPARE(CropCells(*pZone), pZone->GetCellCount());
    }

    // The export crops before it writes: the pieces and boards of the
    // automatic crop reach the zone lines, and a later export without a
    // method writes whole zones again. "By Boards" cuts za in two and leaves
    // zb whole, under its own name: a region phantom cutting holes in both
    // names only the zones the zone lines define (the two pieces of za, and
    // zb), never a crop of zb.
    void exportWritesTheCrops()
    {
        // Loaded before the export. cropTable(), which writes no input file, does without these.
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        LoadMulvComponents();
        CScriptedPrompt qPrompt;
        CKovraZoneWorld qWorld(false);
        // One file with two blocks: the zones below name the same file and differ in the block
        // number, 0 and 1.
        QVERIFY(GridFixture::WritePlot3D(qWorld.File("g.x"), {IVector3D(11, 11, 11), IVector3D(11, 3, 11)}));
        CZone* pA = qWorld.AddZone(IVector3D(11, 11, 11), qWorld.File("g.x"), 0, false);
        CZone* pB = qWorld.AddZone(IVector3D(11, 3, 11), qWorld.File("g.x"), 1, false);
        pA->SetText(0, "za");
        pB->SetText(0, "zb");
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        CItem* pPhantom = pSimulation->FindItem(pSimulation->CreateItem(3, CPhantom::Region, false, -1, -1, 0), -1);
        pPhantom->SetText(0, "R");
        AddPhantomSubject(pPhantom, pA->GetId(), 0);
        AddPhantomSubject(pPhantom, pB->GetId(), 0);
        // The sizes and the board count are those of the "worked example" row, so the same three
        // crops are expected here.
        pSimulation->SetInt("Run.CropMethod", 2, 0);
        pSimulation->SetInt("Run.BoardCount", 2, 1);
        // ApplyCropSettings() is not called in this test, so the crops found below come from the
        // export itself.
        QVERIFY(pSimulation->ExportInputFile(qWorld.File("case"), 0, {}, true, false));
        const QString sText = ReadAll(qWorld.File("case"));
        // The line gives the lower and upper point direction by direction, so "1 11 1 11 5 11" is
        // the crop (1,1,5)-(11,11,11).
        QCOMPARE(sText.count("-zone board 0\n-zone crop 1 11 1 11 5 11\n"), 1);
        QCOMPARE(sText.count("-zone board 1\n-zone crop 1 11 1 11 1 5\n"), 1);
        // Two lines for the pieces of za and one for zb, which has a board although it is not cut.
        QCOMPARE(sText.count("-zone board "), 3);
        QCOMPARE(pA->GetCropCount(), qint64(2));
        QCOMPARE(pB->GetCropCount(), qint64(1));

        QSet<QString> qDefined;
        // Captures the zone name, the word after the file and the block number. The multiline
        // option lets ^ match at the start of every line, not just at the start of the text.
        const QRegularExpression qZoneLine("^-zone newp3d \\S+ \\d+ (\\S+)", QRegularExpression::MultilineOption);
        for (auto it = qZoneLine.globalMatch(sText); it.hasNext();)
            qDefined.insert(it.next().captured(1));
        QCOMPARE(qDefined, (QSet<QString>{"za_Crop1", "za_Crop2", "zb"}));
        const QRegularExpression qCut("^\\t-chimera cut\\.holes\\.in (\\S+)$", QRegularExpression::MultilineOption);
        // A list rather than a set, so that a zone named twice, or in another order, fails the
        // comparison.
        QStringList qCutIn;
        for (auto it = qCut.globalMatch(sText); it.hasNext();)
            qCutIn << it.next().captured(1);
        QCOMPARE(qCutIn, (QStringList{"za_Crop1", "za_Crop2", "zb"}));
        QVERIFY2(!sText.contains("zb_Crop"), qPrintable(sText));

        // The board count stays at 2, so it is the method alone that makes the board lines go
        // away. The second export writes over the same file.
        pSimulation->SetInt("Run.CropMethod", 0, 0);
        QVERIFY(pSimulation->ExportInputFile(qWorld.File("case"), 0, {}, true, false));
        QCOMPARE(ReadAll(qWorld.File("case")).count("-zone board "), 0);
        QCOMPARE(ReadAll(qWorld.File("case")).count("-zone crop "), 0);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // A crop size of a few points on a large zone, or boards by the hundred
    // thousand, is counted before any piece is made: above 100,000 pieces
    // the export asks (answered No here: no file, no crops), above
    // 2,000,000 it refuses at once.
    void absurdPieceCountsAreCountedFirst_data()
    {
        QTest::addColumn<qint64>("nEdge"); // points along each direction
        QTest::addColumn<qint64>("nMethod");
        QTest::addColumn<qint64>("nMaximumPoints");
        QTest::addColumn<qint64>("nBoards");
        QTest::addColumn<QString>("sMessage");
        // A piece cannot be smaller than one cell, and 60 points make 59 cells along an edge: 59 x
        // 59 x 59 = 205379. That lies between the two limits, so the user is asked.
        QTest::addRow("crops of 2 points, 205,379 pieces")
            << qint64(60) << qint64(1) << qint64(2) << qint64(1)
            << "Q:Crop Zones:The crop settings cut the zones into as many as 205379 pieces.";
        // 299 x 299 x 299 is over 26 million cells, far beyond the upper limit.
        QTest::addRow("crops of 2 points, millions of pieces")
            << qint64(300) << qint64(1) << qint64(2) << qint64(1)
            << "C:Crop Zones:The crop settings would cut the zones into more than 2000000 pieces.";
        // The number expected is the board count plus one, with a single zone in the case. Its
        // 205379 cells are enough to give each board one.
        QTest::addRow("200,000 boards") << qint64(60) << qint64(2) << qint64(0) << qint64(200000)
                                        << "Q:Crop Zones:The crop settings cut the zones into as many as 200001 pieces.";
        // The zone has 9 x 9 x 9 = 729 cells, which bounds the pieces whatever the board count.
        // The empty message stands for an export that goes through without a question.
        QTest::addRow("a billion boards over few cells")
            << qint64(10) << qint64(2) << qint64(0) << qint64(1000000000) << QString();
    }
    void absurdPieceCountsAreCountedFirst()
    {
        QFETCH(qint64, nEdge);
        QFETCH(qint64, nMethod);
        QFETCH(qint64, nMaximumPoints);
        QFETCH(qint64, nBoards);
        QFETCH(QString, sMessage);
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        LoadMulvComponents();
        CScriptedPrompt qPrompt;
        CKovraZoneWorld qWorld(false);
        // The automatic crop counts the cells of the zone's grid.
        const IVector3D nDimensions(nEdge, nEdge, nEdge);
        // The rows with method 1 work from the dimensions alone, which saves writing a grid of 300
        // x 300 x 300 points.
        const QString sGrid = nMethod == 2 ? qWorld.File("g.x") : QString();
        if (!sGrid.isEmpty())
            QVERIFY(GridFixture::WritePlot3D(sGrid, {nDimensions}));
        CZone* pZone = qWorld.AddZone(nDimensions, sGrid, 0, false);
        // This earlier crop must be gone even when the export writes nothing; the last check of
        // the test depends on it.
        pZone->SetCrops({IVector3D(1, 1, 1)}, {IVector3D(2, 2, 2)}, {0});
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        pSimulation->SetInt("Run.CropMethod", nMethod, 0);
        pSimulation->SetInt("Run.CropMaximumPoints", nMaximumPoints, 0);
        pSimulation->SetInt("Run.BoardCount", nBoards, 1);
        // The split setting belongs to the module, not to this simulation, so it would carry over
        // into later tests. It is put back right after the export, before a failing check can
        // leave the function.
        const bool bSplit = CKovraModule::IsSplitInputFile();
        CKovraModule::SetSplitInputFile(true);
        const bool bWritten = pSimulation->ExportInputFile(qWorld.File("case"), 0, {}, false, false);
        CKovraModule::SetSplitInputFile(bSplit);
        if (sMessage.isEmpty()) {
            QVERIFY(bWritten);
            QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
            return;
        }
        QVERIFY(!bWritten);
        // Asked or told once, also for the two files of a split export.
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        // The expected text is just the beginning of the message, so whatever follows it is left
        // open.
        QVERIFY2(qPrompt.m_qMessages[0].startsWith(sMessage), qPrintable(qPrompt.m_qMessages[0]));
        QVERIFY(!QFile::exists(qWorld.File("case_solver")));
        QVERIFY(!QFile::exists(qWorld.File("case_geometry")));
        QCOMPARE(pZone->GetCropCount(), qint64(0));
    }

    // A larger case spread over several boards: every cell of every zone is
    // in exactly one crop, and every crop lies on a board that exists.
    void cropsCoverEveryCell()
    {
        CKovraZoneWorld qWorld(false);
        // The zones have 960, 576, 64, 120 and 512 cells, 2232 together. Two and three boards
        // divide that evenly, while 5, 7 and 11 leave a remainder.
        const QVector<IVector3D> qSizes{IVector3D(21, 9, 7), IVector3D(13, 13, 5), IVector3D(5, 5, 5),
                                        IVector3D(31, 3, 3), IVector3D(9, 9, 9)};
        QVector<CZone*> qZones;
        for (int n = 0; n < qSizes.size(); ++n) {
            QVERIFY(GridFixture::WritePlot3D(qWorld.File(QString("g%1.x").arg(n)), {qSizes[n]}));
            qZones << qWorld.AddZone(qSizes[n], qWorld.File(QString("g%1.x").arg(n)), 0, false);
        }
        qWorld.m_pSimulation->SetInt("Run.CropMethod", 2, 0);
        // The same zones go through all the board counts, so each round also has to replace the
        // crops of the round before.
        for (qint64 nBoards : {2, 3, 5, 7, 11}) {
            qWorld.m_pSimulation->SetInt("Run.BoardCount", nBoards, 1);
            qWorld.m_pSimulation->ApplyCropSettings();
            for (const CZone* pZone : qAsConst(qZones)) {
                const IVector3D n = pZone->GetDimensions();
                // One counter per cell, and a direction with n points has n - 1 cells.
                QVector<int> qHits(int((n.i - 1) * (n.j - 1) * (n.k - 1)), 0);
                for (qint64 c = 0; c < pZone->GetCropCount(); ++c) {
                    QVERIFY(pZone->GetCropBoard(c) >= 0 && pZone->GetCropBoard(c) < nBoards);
                    const IVector3D L = pZone->GetCropLower(c);
                    const IVector3D U = pZone->GetCropUpper(c);
                    // The upper point is left out because cell i lies between the points i and i +
                    // 1. A plane shared by two crops is thus not counted twice. Cells are numbered
                    // from 1 with i running fastest: in the 21 x 9 x 7 zone the last cell (20,8,6)
                    // gets the index 19 + 20 x (7 + 8 x 5) = 959, the last of 960.
                    for (qint64 k = L.k; k < U.k; ++k)
                        for (qint64 j = L.j; j < U.j; ++j)
                            for (qint64 i = L.i; i < U.i; ++i)
                                ++qHits[int((i - 1) + (n.i - 1) * ((j - 1) + (n.j - 1) * (k - 1)))];
                }
                // A count of 0 is a gap between crops, and 2 or more is an overlap.
                QVERIFY2(std::all_of(qHits.begin(), qHits.end(), [](int h) { return h == 1; }),
                         qPrintable(QString("%1 boards, zone %2: %3")
                                        .arg(nBoards)
                                        .arg(pZone->GetId())
                                        .arg(DescribeCrops(*pZone))));
            }
        }
    }
};

// Supplies main() for the test. The moc file has to be included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestKovraCrop)
#include "tst_kovracrop.moc"
