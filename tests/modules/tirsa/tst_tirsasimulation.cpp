// The Tirsa simulation object: its data block in a simulation file (round
// trip, damaged bytes, undo), identity, close warning, time scale, the item
// factory with the removal of items' scopes, and the STAR-CD import.
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsalogitem.h"
#include "modules/tirsa/tirsasimulation.h"
#include "render/selectable/selectable.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "solution/solutionmanager.h"
#include "support/scriptedgridissues.h"
#include "support/scriptedprompt.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The view id under which tests add, open and query simulations, so a registered simulation and
// the items looked up in it agree on the view.
const qint64 s_nTirsaView = 1;
// Leaves a place of a scope triple open. With it in all three places, GetOutputParameters() gives
// back every parameter of the entry, which the scope removal test uses to see what is left.
const qint64 Any = 999999;

// Carries out pending deleteLater() calls at once. A null receiver means every object of this
// thread, and naming the event type makes Qt deliver deferred deletes without a return to the
// event loop.
void FlushTirsaDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A simulation whose run state the test sets.
class CRunningTirsaSimulation : public CTirsaSimulation
{
public:
    bool IsRunning() const override { return m_bRunning; }
    // Set directly by closeWarning(); it reaches the warning only through the virtual IsRunning(),
    // so no solver process has to be started.
    bool m_bRunning = false;
};

// A case with changed settings, a block with two BCs whose scopes the
// output names, and a log item.
void FillTirsaCase(CTirsaSimulation& q)
{
    // Kind 0 makes a block and kind 1 a log item. The returned id is needed further down, because
    // two of the output scopes name this block.
    const qint64 nBlock = q.CreateItem(0, -1, false, -1, -1, 0);
    auto* pBlock = dynamic_cast<CUnsBlock*>(q.FindItem(nBlock, -1));
    pBlock->SetText(0, "wing");
    // BC indexes count from 1 in the order of adding, so "inlet" gets 1 and "wall" 2. Swapping
    // these two lines would make the scope {1, nBlock, 2} below mean the other BC.
    pBlock->AddBC("inlet", 1, false);
    pBlock->AddBC("wall", 0, false);
    const qint64 nLog = q.CreateItem(1, -1, false, -1, -1, 0);
    q.FindItem(nLog, -1)->SetString("LogName", "convergence", QString());
    // The file must not exist: saveAndReopen() expects the restored log item to have zero rows.
    q.FindItem(nLog, -1)->SetString("FileName", "/nonexistent/convergence.log", QString());
    CTirsaSolver& qSolver = q.GetSolver();
    qSolver.SetDouble("Flow.Mach", 0.85, 0.4);
    qSolver.SetInt("Physical.EOS", 1, 0);
    // This list and the scope list on the next line are parallel: "p" goes with {3, Any, Any},
    // "cp" with BC 2 of the block, "vol" with the whole block. Only "p" is independent of the
    // block, so it alone remains once the block is gone.
    qSolver.SetOutputParameterList(0, {"p", "cp", "vol"});
    qSolver.SetOutputScopeInfoList(0, {{3, Any, Any}, {1, nBlock, 2}, {0, nBlock, Any}});
    q.SetString("Run.WorkingDirectory", "/tmp/run", QString());
}

// Replaces any existing file and returns false if it can't be opened or is written short. The
// directory must exist already. The file is closed when qFile goes out of scope, so the text is on
// disk when the caller reads it.
bool WriteTextFile(const QString& sPath, const QByteArray& qText)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qText) == qText.size();
}

} // namespace

// Qt Test runs the private slots in order, with init() and cleanup() around each test function and
// each data row. Tests of the object alone build it on the stack. Those that go through the file
// or grid manager register a heap object with the simulation manager, and end by discarding it and
// flushing deferred deletes. The preferences and managers are singletons, so what a test leaves in
// them is seen by the next one.
class TestTirsaSimulation : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;

private slots:
    void initTestCase()
    {
        // Runs once, ahead of the first init(), so the managers exist before any simulation or
        // item is made, but no scripted prompt does yet.
        CGridManager::Instance();
        CSolutionManager::Instance();
        LoadTirsaHelpText();
    }
    // A fresh prompt for each run starts with no queued files and no messages, so checks on the
    // last message can't see those of an earlier test.
    void init() { m_pPrompt = new CScriptedPrompt; }
    void cleanup()
    {
        // Qt Test calls cleanup() after a failed check too, so the prompt is released even when a
        // test returns early.
        delete m_pPrompt;
        m_pPrompt = nullptr;
    }

    void newCaseAndFactory()
    {
        CTirsaSimulation q;
        QCOMPARE(q.GetName(), QString("Tirsa"));
        QCOMPARE(q.GetModuleId(), qint64(2));
        QCOMPARE(q.GetSolver().GetOutputName(0), QString("plot"));
        // The fallback passed is also -1, so this holds whether the key is absent or stores -1.
        // After SetId(12) below, the solver must report 12.
        QCOMPARE(q.GetSolver().GetInt("#SimulationId", -1), qint64(-1));
        // Kinds 2 and -1 lie just outside the two valid ones, 0 and 1. Both must give -1 and, as
        // the count shows, leave no item behind.
        QCOMPARE(q.CreateItem(2, 0, false, -1, -1, 0), qint64(-1));
        QCOMPARE(q.CreateItem(-1, 0, false, -1, -1, 0), qint64(-1));
        QCOMPARE(q.GetItemCount(), 0);
        const qint64 nBlock = q.CreateItem(0, 0, false, -1, -1, 0);
        const qint64 nLog = q.CreateItem(1, 0, false, -1, -1, 0);
        QVERIFY(dynamic_cast<CUnsBlock*>(q.FindItem(nBlock, -1)));
        QVERIFY(dynamic_cast<CTirsaLogItem*>(q.FindItem(nLog, -1)));
        // Kind -1 asks for items of both kinds, here in the order of their creation.
        QCOMPARE(q.GetItemIds(-1), QVector<qint64>({nBlock, nLog}));
        q.SetId(12);
        QCOMPARE(q.GetSolver().GetInt("#SimulationId", -1), qint64(12));

        // Highlighting by mode and preferences.
        CPreferences& qPreferences = CPreferences::Instance();
        // Both preferences start off, to give a known state. Highlighting is then on in the
        // initial mode, off in mode 2, and the outline preference turns the preview highlight on
        // in mode 2.
        qPreferences.SetBool("Display.HighlightSelectInAnalyze", false, false);
        qPreferences.SetBool("Display.HighlightSelectOutline", false, false);
        QVERIFY(q.IsSelectHighlightEnabled());
        q.SetMode(2);
        QVERIFY(!q.IsSelectHighlightEnabled());
        qPreferences.SetBool("Display.HighlightSelectOutline", true, false);
        QVERIFY(q.IsPreviewHighlightEnabled());
        // Puts the shared preference back to off, since it would otherwise outlast this test.
        qPreferences.SetBool("Display.HighlightSelectOutline", false, false);
    }

    void saveAndReopen()
    {
        QTemporaryDir qDir;
        CScriptedGridIssues qIssues;
        auto* pSimulation = new CTirsaSimulation;
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, s_nTirsaView);
        FillTirsaCase(*pSimulation);
        const QString sPath = qDir.filePath("case.orvik");
        QVERIFY2(CSimulationFile::Save(sPath, "Tirsa", pSimulation, -1), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(pSimulation->GetCloseWarning().isEmpty());
        // An independent copy of the saved settings, made from bytes. It serves as the reference
        // for the reopened case, even if the first simulation changes later.
        CTirsaSolver qSaved;
        QByteArray qSavedBytes = pSimulation->GetSolver().Serialize();
        QVERIFY(qSaved.Deserialize(qSavedBytes, 1.0));

        // The first simulation is still registered, so the reopened one has to get an id of its
        // own. The factory supplies the empty object that the file is read into.
        const qint64 nAgain =
            CSimulationFile::Open(sPath, "Tirsa", [] { return new CTirsaSimulation; }, s_nTirsaView);
        auto* pAgain = dynamic_cast<CTirsaSimulation*>(CSimulationManager::Instance()->GetSimulation(nAgain));
        QVERIFY2(pAgain, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(nAgain != nId);
        QCOMPARE(qIssues.m_qLog.last(), QString("simulation %1 discard").arg(nAgain));
        // The same settings, but "#SimulationId" follows the new id.
        QCOMPARE(pAgain->GetSolver().GetInt("#SimulationId", -1), nAgain);
        // The id is the one setting that may differ. Once it is patched in the reference, the two
        // packs can be compared byte for byte, which covers settings not named here.
        qSaved.SetInt("#SimulationId", nAgain, -1);
        QCOMPARE(pAgain->GetSolver().Serialize(), qSaved.Serialize());
        QCOMPARE(pAgain->GetString("Run.WorkingDirectory", QString()), QString("/tmp/run"));
        QCOMPARE(pAgain->GetItemCount(), 2);
        auto* pBlock = dynamic_cast<CUnsBlock*>(pAgain->GetItems(0).value(0));
        QVERIFY(pBlock);
        QCOMPARE(pBlock->GetBCIndexes(), QVector<qint64>({1, 2}));
        auto* pLog = dynamic_cast<CTirsaLogItem*>(pAgain->GetItems(1).value(0));
        QVERIFY(pLog);
        QCOMPARE(pLog->GetString("LogName", QString()), QString("convergence"));
        QCOMPARE(pLog->GetLogRowCount(), qint64(0));

        // Undo of a settings change restores the pack.
        const QByteArray qBefore = pAgain->GetSolver().Serialize();
        // startAction() and endAction() enclose one undo step. Mach goes from 0.85 to 2.0 within
        // it; Undo() must bring back the exact earlier bytes and Redo() the 2.0.
        pAgain->startAction();
        pAgain->GetSolver().SetDouble("Flow.Mach", 2.0, 0.4);
        pAgain->endAction(false);
        QVERIFY(pAgain->GetSolver().Serialize() != qBefore);
        QVERIFY(!pAgain->GetCloseWarning().isEmpty());
        QVERIFY(pAgain->Undo());
        QCOMPARE(pAgain->GetSolver().Serialize(), qBefore);
        QVERIFY(pAgain->Redo());
        QCOMPARE(pAgain->GetSolver().GetDouble("Flow.Mach", 0), 2.0);

        // Both simulations are discarded and the deferred deletes run here, while qIssues and qDir
        // still exist.
        CSimulationManager::Instance()->DiscardSimulation(nId);
        CSimulationManager::Instance()->DiscardSimulation(nAgain);
        FlushTirsaDeletes();
    }

    // The Tirsa block cut short or corrupted anywhere: refused, nothing changed.
    void damagedBytes()
    {
        CScriptedGridIssues qIssues;
        CTirsaSimulation qSource;
        FillTirsaCase(qSource);
        const QByteArray qBytes = qSource.Serialize();

        // The target differs from the source in Mach number (0.3 against 0.85) and item count (one
        // against two), so a partly applied load would show in its bytes.
        CTirsaSimulation qTarget;
        qTarget.GetSolver().SetDouble("Flow.Mach", 0.3, 0.4);
        qTarget.CreateItem(0, -1, false, -1, -1, 0);
        const QByteArray qTargetBytes = qTarget.Serialize();
        // Limits the loop to roughly 200 cuts however long the data is: 1000 bytes give a step of
        // 5. For fewer than 200 bytes the division gives 0, and qMax() then keeps the loop from
        // standing still.
        const int nStep = qMax(1, qBytes.size() / 200);
        for (int n = 0; n < qBytes.size(); n += nStep) {
            QByteArray qCut = qBytes.left(n);
            QVERIFY2(!qTarget.Deserialize(qCut, 1.0), qPrintable(QString("cut at %1").arg(n)));
            // One surplus byte must be refused as well. The result doesn't depend on n, so it is
            // checked in the first pass only, the one that also tries empty input.
            QByteArray qLonger = qBytes + QByteArray(1, '\0');
            if (n == 0)
                QVERIFY(!qTarget.Deserialize(qLonger, 1.0));
            // Compared after each refusal, so the position that first lets a change through is the
            // one that fails.
            QCOMPARE(qTarget.Serialize(), qTargetBytes);
        }
        // A length field made absurd asks for no huge allocation.
        QByteArray qHuge = qBytes;
        qHuge[0] = char(0x7f);
        QVERIFY(!qTarget.Deserialize(qHuge, 1.0));
        QCOMPARE(qTarget.Serialize(), qTargetBytes);
        // Has to come before the successful load: it shows that the refused attempts made no grid
        // issue calls.
        QVERIFY(qIssues.m_qLog.isEmpty());

        // The undamaged bytes must still load, which shows that the damage caused the refusals.
        // The two items replace the target's one; adding to it would give three.
        QByteArray qWhole = qBytes;
        QVERIFY(qTarget.Deserialize(qWhole, 1.0));
        QCOMPARE(qTarget.GetSolver().GetDouble("Flow.Mach", 0), 0.85);
        QCOMPARE(qTarget.GetItemCount(), 2);
    }

    void closeWarning_data()
    {
        QTest::addColumn<bool>("bSaved");
        QTest::addColumn<bool>("bRunning");
        QTest::addColumn<QString>("sWarning");
        // An empty text means that closing needs no question. The four rows cover each combination
        // of saved and running.
        QTest::newRow("saved") << true << false << "";
        QTest::newRow("not saved") << false << false << "Simulation 'Wing' data is not saved. Continue?";
        QTest::newRow("saved, running") << true << true
                                        << "Closing simulation 'Wing' will terminate its run. Continue?";
        QTest::newRow("not saved, running")
            << false << true
            << "Simulation 'Wing' data is not saved. Closing the simulation will also terminate its run. Continue?";
    }
    void closeWarning()
    {
        QFETCH(bool, bSaved);
        QFETCH(bool, bRunning);
        QFETCH(QString, sWarning);
        CRunningTirsaSimulation q;
        q.SetName("Wing");
        // The bytes of this moment count as saved. The unsaved rows change a setting afterwards,
        // so the order matters: taking the state after the change would make them look saved.
        q.SetSavedState(q.Serialize());
        if (!bSaved)
            q.GetSolver().SetInt("Steps.IterationCount", 10, 5000);
        q.m_bRunning = bRunning;
        QCOMPARE(q.GetCloseWarning(), sWarning);
    }

    void identityAndTime()
    {
        CTirsaSimulation qFirst;
        CTirsaSimulation qSecond;
        // The same base name in different directories, so the identity has to take in more than
        // the name.
        qFirst.SetFileName("/data/a/case.orvik");
        qSecond.SetFileName("/data/b/case.orvik");
        QVERIFY(qFirst.MatchesIdentity(qFirst.GetIdentity()));
        QVERIFY(!qFirst.MatchesIdentity(qSecond.GetIdentity()));
        // With the file names now equal, the "Directory" setting alone must tell the two apart.
        qSecond.SetFileName(qFirst.GetFileName());
        qSecond.SetString("Directory", "/results", QString());
        QVERIFY(!qFirst.MatchesIdentity(qSecond.GetIdentity()));
        // A single byte is no complete identity and must count as a mismatch.
        QVERIFY(!qFirst.MatchesIdentity(QByteArray("\x01", 1)));

        qFirst.GetSolver().SetDouble("Steps.TimeStep", 0.5, 0.1);
        // Time is step number times step size: 4 * 0.5 = 2.0.
        QCOMPARE(qFirst.GetPhysicalTime(4), 2.0);
        qFirst.GetSolver().SetDouble("Steps.TimeStep", 0, 0.1);
        // With a step size of 0 the product would be 0 for every step, so the time recorded for
        // step 4 is used. The qualified call below asks the base class directly, past the
        // override.
        qFirst.AddTime(3.0, 4);
        QCOMPARE(qFirst.GetPhysicalTime(4), qFirst.ISimulation::GetPhysicalTime(4));
        QCOMPARE(qFirst.GetPhysicalTime(4), 3.0);
    }

    void removingItemsDropsTheirScopes()
    {
        CTirsaSimulation q;
        FillTirsaCase(q);
        const qint64 nBlock = q.GetItemIds(0).value(0);
        // A second zone of the same block id keeps the scopes alive.
        q.CreateItem(0, -1, false, 1, nBlock, 3);
        // The block is present in zones 0 and 3 under one id. Removing zone 0 must keep all three
        // parameters; only when zone 3 goes as well do "cp" and "vol" lose their scopes.
        q.RemoveItem(nBlock, 0);
        QCOMPARE(q.GetSolver().GetOutputParameters(0, IVector3D(Any, Any, Any)), QStringList({"p", "cp", "vol"}));
        q.RemoveItem(nBlock, 3);
        QCOMPARE(q.GetSolver().GetOutputParameters(0, IVector3D(Any, Any, Any)), QStringList({"p"}));

        CTirsaSimulation qAll;
        FillTirsaCase(qAll);
        // Removes the log items only, and no scope names them, so the three parameters stay.
        // ClearItems() then takes the block too and leaves "p".
        qAll.RemoveItems(1);
        QCOMPARE(qAll.GetSolver().GetOutputParameters(0, IVector3D(Any, Any, Any)).size(), 3);
        qAll.ClearItems();
        QCOMPARE(qAll.GetItemCount(), 0);
        QCOMPARE(qAll.GetSolver().GetOutputParameters(0, IVector3D(Any, Any, Any)), QStringList({"p"}));
    }

    void starCDRegions_data()
    {
        QTest::addColumn<QByteArray>("qText");
        QTest::addColumn<QStringList>("qNames");
        // Each row gives the region names that become BCs. A name seen twice yields one BC.
        QTest::newRow("duplicate") << QByteArray("RDEF,1,INLET\nRDEF,2,INLET\n") << QStringList{"INLET"};
        // The name is whatever follows the last comma, so here it is empty and not "WALL". An
        // empty name still makes a BC.
        QTest::newRow("trailing comma") << QByteArray("RDEF,3,WALL,\n") << QStringList{""};
        QTest::newRow("leading blank kept") << QByteArray("RDEF, 4, OUTLET\n") << QStringList{" OUTLET"};
        // A line counts only if it starts with "RDEF" in capitals at its first column. No comma
        // has to follow directly, so the third line passes and gives "Z".
        QTest::newRow("lower case and indented ignored")
            << QByteArray("rdef,5,X\n  RDEF,6,Y\nRDEF 7,WALL,Z\n") << QStringList{"Z"};
        // The import still succeeds without regions and creates a block that has no BCs.
        QTest::newRow("no regions") << QByteArray("VERTEX 1\n") << QStringList();
    }
    void starCDRegions()
    {
        QFETCH(QByteArray, qText);
        QFETCH(QStringList, qNames);
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("case.inp");
        QVERIFY(WriteTextFile(sPath, qText));
        CTirsaSimulation q;
        QVERIFY(q.ImportStarCDFile(sPath));
        auto* pBlock = dynamic_cast<CUnsBlock*>(q.GetItems(0).value(0));
        QVERIFY(pBlock);
        QStringList qRead;
        for (qint64 nIndex : pBlock->GetBCIndexes()) {
            qRead << pBlock->GetString(QString("BC.%1.Name").arg(nIndex), QString());
            // The fallbacks 0 and 1 differ from the expected 4 and 0, so a key that was never
            // written fails the check.
            QCOMPARE(pBlock->GetInt(QString("BC.%1.BCType").arg(nIndex), 0), qint64(4));
            QCOMPARE(pBlock->GetInt(QString("BC.%1.BCSubType").arg(nIndex), 1), qint64(0));
        }
        QCOMPARE(qRead, qNames);
    }

    void starCDImport()
    {
        QTemporaryDir qDir;
        auto* pSimulation = new CTirsaSimulation;
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, s_nTirsaView);

        // The grid and text of a case with dots in its name.
        const QString sInput = qDir.filePath("case.run2.inp");
        QVERIFY(WriteTextFile(sInput, "RDEF,1,INLET\n"));
        // The vertex file doesn't exist yet. The block is created and remembers the path, but the
        // grid manager gets no file for it.
        const qint64 nNoGrid = pSimulation->AddStarCDBlock(sInput);
        CItem* pBlock = pSimulation->FindItem(nNoGrid, -1);
        // Only the last suffix is exchanged for the grid name, giving "case.run2.vrt", while the
        // block's text stops at the first dot, giving "case".
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), qDir.filePath("case.run2.vrt"));
        QCOMPARE(pBlock->GetText(0), QString("case"));
        QVERIFY(CGridManager::Instance()->getItemFileNames(nId, nNoGrid).isEmpty());
        // With its vertex file the grid is registered.
        QVERIFY(WriteTextFile(qDir.filePath("case.run2.vrt"), "1 0 0 0\n"));
        // Queues the answer to the file dialog that ImportStarCD() opens.
        m_pPrompt->m_qFiles << sInput;
        QVERIFY(pSimulation->ImportStarCD());
        // New items come last, so this is the block just imported and not the one without a grid.
        const qint64 nWithGrid = pSimulation->GetItemIds(0).last();
        QCOMPARE(CGridManager::Instance()->getItemFileNames(nId, nWithGrid), QStringList{qDir.filePath("case.run2.vrt")});
        QVERIFY(m_pPrompt->m_qMessages.last().startsWith("O:Select Star CD file:"));
        QVERIFY(m_pPrompt->m_qMessages.last().endsWith(":Star CD File (*.inp);; All Files (*)"));

        // No file chosen, or one that cannot be read: nothing changes.
        const int nItems = pSimulation->GetItemCount();
        // No file is queued now, which acts as a cancelled dialog.
        QVERIFY(!pSimulation->ImportStarCD());
        m_pPrompt->m_qFiles << qDir.filePath("missing.inp");
        QVERIFY(!pSimulation->ImportStarCD());
        // A file that was chosen but can't be opened is reported to the user, and the count below
        // shows that no empty block is left behind.
        QCOMPARE(m_pPrompt->m_qMessages.last(), QString("C:Import TLMB:Failed to open the selected file"));
        QCOMPARE(pSimulation->GetItemCount(), nItems);

        // A log item's main selectable offers the tabular data filter alone.
        const qint64 nLog = pSimulation->CreateItem(1, -1, true, -1, -1, 0);
        ISelectable* pLogSelectable = pSimulation->FindItem(nLog, -1)->GetMainSelectable(s_nTirsaView);
        QVERIFY(pLogSelectable);
        QCOMPARE(pLogSelectable->GetMask(), qint64(32));
        QCOMPARE(pLogSelectable->GetAnalyzeDataFilterList(), QVector<qint64>({6}));

        // Discarded while the temporary directory and the scripted prompt are still there.
        CSimulationManager::Instance()->DiscardSimulation(nId);
        FlushTirsaDeletes();
    }
};

// Supplies main() with the application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTirsaSimulation)
#include "tst_tirsasimulation.moc"
