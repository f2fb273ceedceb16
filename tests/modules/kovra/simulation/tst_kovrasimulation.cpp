// The Kovra simulation object: a new case, its data block in a simulation
// file (round trip, merge, damaged blocks), the grid-issue check after
// reading, the item factory and the removal of items with the solver
// settings that name them.
#include "core/preferences.h"
#include "support/testenv.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationformat.h"
#include "support/scriptedgridissues.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QtTest>

namespace {

// A case with two items and solver settings that differ from the defaults.
void FillKovraCase(CKovraSimulation& q)
{
    // In an empty case the first id handed out is 1, so "Wing" is item 1 and the fan below item 2.
    // The merge and seed tests rely on these ids.
    const qint64 nZone = q.CreateItem(0, -1, false, -1, -1, 0);
    q.FindItem(nZone, -1)->SetText(0, "Wing");
    q.CreateItem(3, 4, false, -1, -1, 0);
    q.SetString("Run.WorkingDirectory", "/tmp/run", QString());
    // The merge and damage tests give their open case 0.3 instead, so a value carried over from
    // this case would show there.
    q.GetSolver().WriteDouble("Flow.Mach", 0.8);
    q.GetSolver().SetCFLList(0, {{1, 50, 4.0}});
}

// A data block of the given base and solver bytes.
QByteArray KovraBlock(const QByteArray& qBaseBytes, const QByteArray& qSolverBytes)
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    // The stream has to be prepared before the first write. Each array then goes out with its own
    // length in front, so a part damaged beforehand still sits in an intact outer frame, and the
    // damage only shows when that part itself is read.
    SimulationFormat::Prepare(s);
    s << qBaseBytes << qSolverBytes;
    return qData;
}

} // namespace

// Qt Test runs every private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake. Each test builds its own cases, so tests share no case; the preferences,
// however, are one object for the whole process and have to be put back.
class TestKovraSimulation : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test, so the loading is not repeated for each one.
    void initTestCase() { LoadMulvComponents(); }

    void newSimulation()
    {
        CPreferences& qPreferences = CPreferences::Instance();
        qPreferences.SetString("Kovra.DefaultKovraExec", QString(), QString());
        CKovraSimulation q;
        QCOMPARE(q.GetName(), QString("KOVRA"));
        QCOMPARE(q.GetModuleId(), qint64(0));
        QCOMPARE(q.GetMode(), qint64(0));
        for (int nKind = 0; nKind < CKovraSimulation::ItemKindCount; ++nKind)
            QCOMPARE(q.GetItemNumber(nKind), qint64(0));
        QCOMPARE(q.GetDragDirection(), DVector3D(1, 0, 0));
        QCOMPARE(q.GetSideDirection(), DVector3D(0, 1, 0));
        QCOMPARE(q.GetLiftDirection(), DVector3D(0, 0, 1));
        // The fallback is a text no preference supplies, so getting it back shows that the new
        // case holds no solver path.
        QCOMPARE(q.GetString("Run.SolverPath", "<none>"), QString("<none>"));
        QVERIFY(!q.IsContinueRun());

        // Only a case made after this line is expected to carry the path, hence the second object.
        // The preference is cleared again afterwards so that later tests start without it.
        qPreferences.SetString("Kovra.DefaultKovraExec", "/opt/kovra/bin/kovra", QString());
        CKovraSimulation qWithSolver;
        QCOMPARE(qWithSolver.GetString("Run.SolverPath", QString()), QString("/opt/kovra/bin/kovra"));
        qPreferences.SetString("Kovra.DefaultKovraExec", QString(), QString());

        // Running numbers are taken and advanced; other kinds have none.
        q.SetItemNumber(0, 3001);
        QCOMPARE(q.TakeItemNumber(0), qint64(3001));
        QCOMPARE(q.GetItemNumber(0), qint64(3002));
        // Kind 9 lies outside the known kinds: the number is dropped without an error, and reading
        // it back gives 0 rather than 5.
        q.SetItemNumber(9, 5);
        QCOMPARE(q.GetItemNumber(9), qint64(0));
    }

    void roundTrip()
    {
        CKovraSimulation qSource;
        FillKovraCase(qSource);
        QByteArray qBytes = qSource.Serialize();
        CKovraSimulation qRead;
        QVERIFY2(qRead.Deserialize(qBytes, 1.0), qPrintable(qRead.GetLastError()));
        // The qualified call bypasses the Kovra override and yields the base part alone. Comparing
        // the base and solver parts separately tells which of them failed to survive the trip.
        QCOMPARE(qRead.ISimulation::Serialize(), qSource.ISimulation::Serialize());
        QCOMPARE(qRead.GetSolver().Serialize(), qSource.GetSolver().Serialize());
        QCOMPARE(qRead.GetItemCount(), 2);
        // value(0) gives a null pointer for an empty list, so a missing item fails the check
        // instead of crashing. The casts show that reading rebuilds the concrete classes, not just
        // the item count.
        QVERIFY(dynamic_cast<CZone*>(qRead.GetItems(0).value(0)));
        QVERIFY(dynamic_cast<CFanPhantom*>(qRead.GetItems(3).value(0)));
        QCOMPARE(qRead.GetSolver().GetCFLList(0), (QVector<SCFLSegment>{{1, 50, 4.0}}));

        // An analysis case has no data of its own.
        qSource.SetMode(2);
        QVERIFY(qSource.Serialize().isEmpty());
    }

    // Whether the case still gives the bytes it gave (the close's question,
    // an action's end) is answered as a comparison of the whole bytes is:
    // a byte changed anywhere, bytes cut short or gone on, a changed zone,
    // solver setting or item count all tell.
    void serializesAsAnswersAsTheWholeComparison()
    {
        CKovraSimulation q;
        FillKovraCase(q);
        // A second zone behind the fan. It is the one GetItems(0).last() finds below, so the
        // changed note sits in the last item and not in the first.
        q.CreateItem(0, -1, false, -1, -1, 0);
        const QByteArray qBytes = q.Serialize();
        QVERIFY(q.SerializesAs(qBytes));
        // One byte too many catches a comparison that stops at the end of the case's own bytes;
        // the next line, one byte too few, catches one that stops at the end of the given bytes.
        QVERIFY(!q.SerializesAs(qBytes + '\0'));
        QVERIFY(!q.SerializesAs(qBytes.left(qBytes.size() - 1)));
        QVERIFY(!q.SerializesAs(QByteArray()));
        int nWrong = 0;
        for (int n = 0; n < qBytes.size(); ++n) {
            QByteArray qChanged = qBytes;
            // Flipping one bit always yields a different byte, so each pass offers bytes that
            // really differ. The loop counts the positions wrongly accepted, and the single check
            // after it expects none.
            qChanged[n] = char(qChanged[n] ^ 0x10);
            nWrong += q.SerializesAs(qChanged);
        }
        QCOMPARE(nWrong, 0);
        q.GetItems(0).last()->SetString("Note", "changed", QString());
        QVERIFY(!q.SerializesAs(qBytes));
        q.GetItems(0).last()->SetString("Note", QString(), QString());
        // This line only asks that both ways of comparing agree after the note is reset. The next
        // one goes further: the reset must leave no trace in the bytes.
        QCOMPARE(q.SerializesAs(qBytes), q.Serialize() == qBytes);
        QVERIFY(q.SerializesAs(qBytes));
        q.GetSolver().WriteDouble("Flow.Mach", 0.7);
        QVERIFY(!q.SerializesAs(qBytes));
        q.GetSolver().WriteDouble("Flow.Mach", 0.8);
        QVERIFY(q.SerializesAs(qBytes));
        q.CreateItem(0, -1, false, -1, -1, 0);
        QVERIFY(!q.SerializesAs(qBytes));
        // An analysis case has no data: only no bytes are its bytes.
        q.SetMode(2);
        QVERIFY(q.SerializesAs(QByteArray()));
        QVERIFY(!q.SerializesAs(qBytes));
    }

    void fuzzSeedStillReads()
    {
        // The fuzzing of the data block starts from this saved case.
        QFile qFile(TestEnv::SourcePath("fuzz/seeds/fuzz_kovradata/two-items"));
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        QByteArray qBytes = qFile.readAll();
        CKovraSimulation q;
        QVERIFY2(q.Deserialize(qBytes, 1.0), qPrintable(q.GetLastError()));
        // The expected values are those of FillKovraCase: two items, item 1 named "Wing", Mach
        // 0.8. The seed is a stored file, so a change of the format that can no longer read older
        // data fails here.
        QCOMPARE(q.GetItemCount(), 2);
        QCOMPARE(q.FindItem(1, -1)->GetText(0), QString("Wing"));
        QCOMPARE(q.GetSolver().ReadDouble("Flow.Mach"), 0.8);
    }

    void simulationIdReachesTheSolver()
    {
        CKovraSimulation qSource;
        qSource.SetId(5);
        QCOMPARE(qSource.GetSolver().GetSimulationId(), qint64(5));
        QByteArray qBytes = qSource.Serialize();
        CKovraSimulation qRead;
        // Set before reading, so that the read has a chance to overwrite it. The solver must end
        // up with the reader's 7, not the source's 5.
        qRead.SetId(7);
        QVERIFY(qRead.Deserialize(qBytes, 1.0));
        QCOMPARE(qRead.GetSolver().GetSimulationId(), qint64(7));
    }

    void mergeKeepsTheOpenSettings()
    {
        CKovraSimulation qSource;
        FillKovraCase(qSource);
        QByteArray qBytes = qSource.Serialize();

        CKovraSimulation qOpen;
        const qint64 nOwn = qOpen.CreateItem(0, -1, false, -1, -1, 0);
        qOpen.FindItem(nOwn, -1)->SetText(0, "Mine");
        qOpen.SetName("Open case");
        qOpen.GetSolver().WriteDouble("Flow.Mach", 0.3);
        // Taken before the merge, as the reference for showing that the incoming solver settings,
        // with their Mach of 0.8, leave the open ones alone.
        const QByteArray qOpenSolver = qOpen.GetSolver().Serialize();
        qOpen.SetMergeOnLoad(true);
        // Both settings must be in place before Deserialize. The open case holds item 1, so the
        // next new id is 2 and the offset 1: incoming items 1 and 2 become 2 and 3 and cannot
        // collide with "Mine".
        qOpen.SetItemIdOffset(qOpen.NewItemId() - 1);
        QVERIFY(qOpen.Deserialize(qBytes, 1.0));
        QCOMPARE(qOpen.GetItemIds(-1), (QVector<qint64>{1, 2, 3}));
        QCOMPARE(qOpen.FindItem(1, -1)->GetText(0), QString("Mine"));
        QCOMPARE(qOpen.FindItem(2, -1)->GetText(0), QString("Wing"));
        QCOMPARE(qOpen.GetName(), QString("Open case"));
        QCOMPARE(qOpen.GetSolver().Serialize(), qOpenSolver);
    }

    void damagedBlocksAreRefused_data()
    {
        QTest::addColumn<QByteArray>("qBytes");
        CKovraSimulation qSource;
        FillKovraCase(qSource);
        const QByteArray qGood = qSource.Serialize();
        const QByteArray qSolver = qSource.GetSolver().Serialize();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut in the base block") << qGood.left(40);
        // The solver array is written last, so the missing 5 bytes come off its end while the base
        // part stays whole.
        QTest::newRow("cut in the solver array") << qGood.left(qGood.size() - 5);
        const QByteArray qBase = qSource.ISimulation::Serialize();
        // KovraBlock writes the length of the shortened array, so the frame is consistent and only
        // the solver's own reading can notice the loss. The next two rows do the same to the base
        // part.
        QTest::newRow("solver bytes cut") << KovraBlock(qBase, qSolver.left(qSolver.size() / 2));
        QTest::newRow("damaged base block") << KovraBlock(qBase.left(qBase.size() - 3), qSolver);
        QTest::newRow("not a base block") << KovraBlock("not a base block", qSolver);
        // Everything before the extra byte is valid, so this row is refused only if the reader
        // also checks that nothing is left over.
        QTest::newRow("trailing bytes") << qGood + QByteArray("x");
    }
    void damagedBlocksAreRefused()
    {
        QFETCH(QByteArray, qBytes);
        CScriptedGridIssues qIssues;
        CKovraSimulation qOpen;
        // The open case gets an item and a setting of its own, so that a read which fails halfway,
        // after replacing one part, changes the bytes compared below.
        qOpen.CreateItem(0, -1, false, -1, -1, 0);
        qOpen.GetSolver().WriteDouble("Flow.Mach", 0.3);
        const QByteArray qBefore = qOpen.Serialize();
        QVERIFY(!qOpen.Deserialize(qBytes, 1.0));
        QVERIFY(!qOpen.GetLastError().isEmpty());
        // A refused block must change nothing, even where one of its two parts was readable. The
        // empty log then shows that the grid check is not run for a failed read.
        QCOMPARE(qOpen.Serialize(), qBefore);
        QVERIFY(qIssues.m_qLog.isEmpty());
    }

    void gridIssuesAreSettled()
    {
        CKovraSimulation qSource;
        FillKovraCase(qSource);
        QByteArray qBytes = qSource.Serialize();
        // Has to exist before the read, since it records the grid checks made during it. The id 7
        // given to the case is what identifies it in the log.
        CScriptedGridIssues qScript;
        CKovraSimulation qRead;
        qRead.SetId(7);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QVERIFY(qRead.Deserialize(qBytes, 1.0));
        // The Kovra solver cannot do without grids: no discard offer.
        QCOMPARE(qScript.m_qLog, QStringList{"simulation 7"});
        // The wait cursor of the open is back.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Qt keeps override cursors on a stack. One restore matches the one set above, so a cursor
        // still present afterwards would be one that the read pushed and never removed.
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }

    void factory_data()
    {
        QTest::addColumn<qint64>("nKind");
        QTest::addColumn<qint64>("nShape");
        QTest::addColumn<qint64>("nMask"); // -1: nothing is made
        QTest::newRow("zone") << qint64(0) << qint64(-1) << qint64(128);
        QTest::newRow("collar") << qint64(2) << qint64(-1) << qint64(-1);
        QTest::newRow("kind 9") << qint64(9) << qint64(-1) << qint64(-1);
        // The shape 0 would be valid for kind 3, so the refusal here can only come from the kind.
        QTest::newRow("kind -1") << qint64(-1) << qint64(0) << qint64(-1);
        QTest::newRow("region") << qint64(3) << qint64(0) << qint64(32);
        QTest::newRow("cylinder") << qint64(3) << qint64(3) << qint64(32);
        QTest::newRow("fan") << qint64(3) << qint64(4) << qint64(32);
        // Shapes run from 0 to 4 for kind 3; this row and the next test just past either end.
        QTest::newRow("shape 5") << qint64(3) << qint64(5) << qint64(-1);
        QTest::newRow("shape -1") << qint64(3) << qint64(-1) << qint64(-1);
    }
    void factory()
    {
        QFETCH(qint64, nKind);
        QFETCH(qint64, nShape);
        QFETCH(qint64, nMask);
        CKovraSimulation q;
        const qint64 nId = q.CreateItem(nKind, nShape, false, -1, -1, 3);
        if (nMask == -1) {
            QCOMPARE(nId, qint64(-1));
            QCOMPARE(q.GetItemCount(), 0);
            return;
        }
        // If the item is not found, the cast of the null pointer is null too and the check stops
        // the test before pItem is used.
        const CItem* pItem = q.FindItem(nId, 3);
        QVERIFY(dynamic_cast<const CKovraItem*>(pItem));
        QCOMPARE(pItem->GetType(), nKind);
        QCOMPARE(pItem->GetSelectableMask(), nMask);
        QCOMPARE(pItem->GetText(0), QString("NONAME"));
        if (nKind == 3) {
            QCOMPARE(pItem->GetSubType(), nShape);
            // The shape serves as the index into the names: shape 3 gives "Cylinder". Rows with a
            // shape outside 0 to 4 have already returned above.
            QCOMPARE(pItem->GetDescription(), QStringList({"Region", "Ellipse", "Ellipsoid", "Cylinder", "Fan"})[int(nShape)]);
        }
        // Reads as "if the shape is 4, the item is a fan"; for other shapes the first half is true
        // and the cast is not tried.
        QVERIFY(nShape != 4 || dynamic_cast<const CFanPhantom*>(pItem));
    }

    void positionsAndIds()
    {
        CKovraSimulation q;
        QCOMPARE(q.CreateItem(0, -1, false, -1, 42, 0), qint64(42));
        QCOMPARE(q.CreateItem(3, 4, false, 0, 7, 0), qint64(7));
        // With -1 the id follows the largest one in use, not the latest: after 42 and then 7 it is
        // 43, not 8.
        QCOMPARE(q.CreateItem(0, -1, false, -1, -1, 0), qint64(43));
        QCOMPARE(q.GetItemIds(-1), (QVector<qint64>{7, 42, 43}));
        QCOMPARE(q.FindItem(7, -1)->GetType(), qint64(3));
    }

    void removalsDropReferences()
    {
        CKovraSimulation q;
        const qint64 nZone = q.CreateItem(0, -1, false, -1, -1, 0);
        const qint64 nOther = q.CreateItem(0, -1, false, -1, -1, 0);
        const qint64 nFan = q.CreateItem(3, 4, false, -1, -1, 0);
        CSolver& s = q.GetSolver();
        const int nOutput = s.AddOutput(false);
        for (qint64 nScope : {nZone, nOther, nFan}) {
            const int nData = s.AddOutputData(nOutput);
            // The loop works with indexes, but the key is built from ids, so both the output and
            // its data entry have to be translated first.
            s.SetInt(QString("Output.%1.Data.%2.ScopeId").arg(s.GetOutputId(nOutput)).arg(s.GetOutputDataId(nOutput, nData)),
                     nScope, -1);
        }
        const int nLogIndex = s.AddLog();
        const qint64 nLog = s.GetLogId(nLogIndex);
        // The two lists run in parallel: the zone goes with "CL", -1 with "CD", the fan with "CS"
        // and the other zone with "CMX". The -1 names no item and must survive every removal.
        s.SetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), {nZone, -1, nFan, nOther}, {});
        s.SetStringList(QString("Log.%1.ParameterList").arg(nLog), {"CL", "CD", "CS", "CMX"}, {});
        // Reads the setting anew at each call, so every check below sees the state after the
        // latest removal.
        auto qScopes = [&] { return s.GetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), {}); };

        q.RemoveItem(nZone, -1);
        QCOMPARE(q.GetItemCount(), 2);
        QCOMPARE(s.GetOutputDataCount(nOutput), 2);
        QCOMPARE(qScopes(), (QVector<qint64>{-1, nFan, nOther}));
        // "CL" stood at the same position as the removed zone and has to go with it; otherwise the
        // remaining parameters would be paired with the wrong scopes.
        QCOMPARE(s.GetLogParameterList(nLogIndex), (QStringList{"CD", "CS", "CMX"}));

        // Removes by kind: the fan is the only item of kind 3, so its scope goes and the other
        // zone stays.
        q.RemoveItems(3);
        QCOMPARE(q.GetItemIds(-1), QVector<qint64>{nOther});
        QCOMPARE(qScopes(), (QVector<qint64>{-1, nOther}));

        // Here -1 stands for all kinds. What remains of the log is the pair that named no item, -1
        // with "CD".
        q.RemoveItems(-1);
        QCOMPARE(q.GetItemCount(), 0);
        QCOMPARE(s.GetOutputDataCount(nOutput), 0);
        QCOMPARE(qScopes(), QVector<qint64>{-1});
        QCOMPARE(s.GetLogParameterList(nLogIndex), QStringList{"CD"});

        // Clearing does the same for every item.
        const qint64 nLast = q.CreateItem(0, -1, false, -1, -1, 0);
        // Removing items leaves the log itself in place, so it can be given a new scope list
        // naming the new zone.
        s.SetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), {nLast, -1}, {});
        q.ClearItems();
        QCOMPARE(q.GetItemCount(), 0);
        QCOMPARE(qScopes(), QVector<qint64>{-1});
    }
};

// The generated main creates the application object, which the cursor test needs. The .moc file is
// included after it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestKovraSimulation)
#include "tst_kovrasimulation.moc"
