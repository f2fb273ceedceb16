// The Grusk simulation object: its data block (round trip, save and reopen,
// damaged bytes, undo), identity, close warning, time scale, highlighting,
// the item factory with the removal of items' scopes, and the adders of
// blocks and log items.
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "modules/grusk/grusklogitem.h"
#include "modules/grusk/grusksimulation.h"
#include "simulation/settingsdatablock.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "solution/solutionmanager.h"
#include "support/scriptedgridissues.h"
#include "support/scriptedprompt.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The view the test simulations are opened in; the same number goes to AddSimulation, Open and
// GetMainSelectable.
const qint64 s_nGruskView = 1;
// Wildcard for a part of a scope triple. As the block part it names no block, so such an entry
// outlives the removal of items.
const qint64 AnyScope = 999999;

// Delivers the pending deleteLater() calls at once. With a null receiver this covers every object,
// so whatever DiscardSimulation left for deferred deletion is gone before the calling test's
// locals are.
void FlushGruskDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A simulation whose run state the test sets.
class CRunningGruskSimulation : public CGruskSimulation
{
public:
    // Replaces the real run check with a flag, so the close warnings of a running case can be
    // tested without starting a run.
    bool IsRunning() const override { return m_bRunning; }
    bool m_bRunning = false;
};

// A case with changed settings, a block with two BCs whose scopes the plot
// output and the log name, and a log item.
void FillGruskCase(CGruskSimulation& q)
{
    // Kind 0 makes a block and kind 1 a log item. The fifth argument is the item id, with -1
    // asking for a new one, and the last is the inner id.
    const qint64 nBlock = q.CreateItem(0, -1, false, -1, -1, 0);
    auto* pBlock = dynamic_cast<CUnsBlock*>(q.FindItem(nBlock, -1));
    pBlock->SetText(0, "nose");
    // BC indexes count from 1 in the order of adding: "inflow" becomes 1 and "wall" 2. The scope
    // triples below refer to these indexes, so swapping the two calls changes what they point at.
    pBlock->AddBC("inflow", 1, false);
    pBlock->AddBC("wall", 0, false);
    const qint64 nLog = q.CreateItem(1, -1, false, -1, -1, 0);
    q.FindItem(nLog, -1)->SetString("LogName", "convergence", QString());
    CGruskSolver& qSolver = q.GetSolver();
    qSolver.SetInt("Physical.EOS", 1, 0);
    // A new case already holds one material, so this makes two, the count that the reopened case
    // is checked for.
    qSolver.AddMaterial();
    // Parameters and scopes are parallel lists: "p" has the wildcard scope, "t" belongs to BC 2 of
    // the block and "q" to the block itself. Removing the block must therefore leave just "p". In
    // the log lists below, "res" stays and "qw" goes for the same reason.
    qSolver.SetOutputParameterList(0, {"p", "t", "q"});
    qSolver.SetOutputScopeInfoList(0, {{2, AnyScope, AnyScope}, {1, nBlock, 2}, {0, nBlock, AnyScope}});
    qSolver.SetLogParameterList(0, {"res", "qw"});
    qSolver.SetLogScopeInfoList(0, {{2, AnyScope, AnyScope}, {1, nBlock, 1}});
    q.SetString("Run.WorkingDirectory", "/tmp/run", QString());
}

// Wildcards in all three places select the parameters of every scope, so the result shows which
// entries are still stored.
QStringList AllOutputParameters(const CGruskSimulation& q)
{
    return q.GetSolver().GetOutputParametersInScope(0, IVector3D(AnyScope, AnyScope, AnyScope));
}

} // namespace

// Each test builds its own simulations, while the managers and the preferences are shared by the
// whole process. Tests that register a simulation with the manager discard it again, and the
// highlighting test resets its preferences.
class TestGruskSimulation : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;

private slots:
    // Requests both singletons before the first test constructs a simulation, so that no test is
    // the first to reach them.
    void initTestCase()
    {
        CGridManager::Instance();
        CSolutionManager::Instance();
    }
    // Qt Test calls this before each test function and each data row, so messages collected by one
    // prompt never show up in the next row.
    void init() { m_pPrompt = new CScriptedPrompt; }
    void cleanup()
    {
        delete m_pPrompt;
        m_pPrompt = nullptr;
    }

    // A fresh case must equal a solver that has had nothing but its defaults applied, byte for
    // byte, and carries the simulation id -1 until SetId is called.
    void newCaseAndFactory()
    {
        CGruskSimulation q;
        QCOMPARE(q.GetName(), QString("Grusk"));
        QCOMPARE(q.GetModuleId(), qint64(3));
        QCOMPARE(q.GetMode(), qint64(0));
        QVERIFY(!q.GetRunState());
        QVERIFY(!q.IsContinueRun());
        CGruskSolver qDefaults;
        qDefaults.ApplyDefaults();
        QCOMPARE(q.GetSolver().Serialize(), qDefaults.Serialize());
        QCOMPARE(q.GetSolver().GetInt("#SimulationId", -1), qint64(-1));
        QVERIFY(!q.GetIcon().isNull());

        // Kinds other than 0 and 1 are refused with -1, and the count afterwards shows that no
        // item was left behind.
        for (qint64 nKind : {-1, 2, 99})
            QCOMPARE(q.CreateItem(nKind, 0, false, -1, -1, 0), qint64(-1));
        QCOMPARE(q.GetItemCount(), 0);
        const qint64 nBlock = q.CreateItem(0, 0, false, -1, -1, 0);
        const qint64 nLog = q.CreateItem(1, 0, false, -1, -1, 0);
        // Here the id 0 and the inner id 2 are given explicitly and must be kept. Since 0 is a
        // valid item id, failure has to be tested against -1.
        const qint64 nFirst = q.CreateItem(0, 0, false, 0, 0, 2);
        QVERIFY(dynamic_cast<CUnsBlock*>(q.FindItem(nBlock, -1)));
        auto* pLog = dynamic_cast<CGruskLogItem*>(q.FindItem(nLog, -1));
        QVERIFY(pLog);
        QCOMPARE(pLog->GetType(), qint64(1));
        QCOMPARE(pLog->GetSelectableMask(), qint64(32));
        QCOMPARE(nFirst, qint64(0));
        QCOMPARE(q.GetItemIds(-1), QVector<qint64>({0, nBlock, nLog}));
        QCOMPARE(q.FindItem(0, -1)->GetInnerId(), qint64(2));

        // The solver and the items exist before the id is assigned, so SetId has to pass the new
        // id on to both.
        q.SetId(12);
        QCOMPARE(q.GetSolver().GetInt("#SimulationId", -1), qint64(12));
        QCOMPARE(q.FindItem(nBlock, -1)->GetSimulationId(), qint64(12));
    }

    // In mode 0 highlighting is on whatever the preferences say, here with both off. In mode 2 it
    // needs one of the two, and either alone is enough.
    void highlighting_data()
    {
        QTest::addColumn<qint64>("nMode");
        QTest::addColumn<bool>("bInAnalyze");
        QTest::addColumn<bool>("bOutline");
        QTest::addColumn<bool>("bEnabled");
        QTest::newRow("edit mode") << qint64(0) << false << false << true;
        QTest::newRow("analysis") << qint64(2) << false << false << false;
        QTest::newRow("analysis, in analyze") << qint64(2) << true << false << true;
        QTest::newRow("analysis, outline") << qint64(2) << false << true << true;
    }
    void highlighting()
    {
        QFETCH(qint64, nMode);
        QFETCH(bool, bInAnalyze);
        QFETCH(bool, bOutline);
        QFETCH(bool, bEnabled);
        // The preferences outlive the row, so each row writes both values before checking, which
        // makes the order of rows irrelevant.
        CPreferences& qPreferences = CPreferences::Instance();
        qPreferences.SetBool("Display.HighlightSelectInAnalyze", bInAnalyze, false);
        qPreferences.SetBool("Display.HighlightSelectOutline", bOutline, false);
        CGruskSimulation q;
        q.SetMode(nMode);
        QCOMPARE(q.IsSelectHighlightEnabled(), bEnabled);
        QCOMPARE(q.IsPreviewHighlightEnabled(), bEnabled);
        // Later tests find both preferences switched off.
        qPreferences.SetBool("Display.HighlightSelectInAnalyze", false, false);
        qPreferences.SetBool("Display.HighlightSelectOutline", false, false);
    }

    // Two byte arrays; the receiver keeps its own id in "#SimulationId".
    void roundTrip()
    {
        CScriptedGridIssues qIssues;
        CGruskSimulation qSource;
        qSource.SetId(4);
        FillGruskCase(qSource);
        // Held in a named variable because it is read twice: first split into its parts, then
        // loaded into the target.
        QByteArray qBytes = qSource.Serialize();
        SSettingsDataBlock sBlock;
        QString sError;
        QVERIFY(ReadSettingsDataBlock(qBytes, sBlock, sError));
        QCOMPARE(sBlock.qSolver, qSource.GetSolver().Serialize());

        CGruskSimulation qTarget;
        qTarget.SetId(9);
        QVERIFY(qTarget.Deserialize(qBytes, 1.0));
        QCOMPARE(qTarget.GetSolver().GetInt("#SimulationId", -1), qint64(9));
        // The two solvers cannot be compared directly, since the source stores the id 4 and the
        // target 9. The expected solver is the source's bytes read into a fresh solver with just
        // the id changed to 9.
        CGruskSolver qExpected;
        QByteArray qSolverBytes = qSource.GetSolver().Serialize();
        QVERIFY(qExpected.Deserialize(qSolverBytes, 1.0));
        qExpected.SetInt("#SimulationId", 9, -1);
        QCOMPARE(qTarget.GetSolver().Serialize(), qExpected.Serialize());
        QCOMPARE(qTarget.GetItemIds(-1), qSource.GetItemIds(-1));
        QCOMPARE(qTarget.GetString("Run.WorkingDirectory", QString()), QString("/tmp/run"));
        // The entry names the receiver's id 9 and not the source's 4, and it appears exactly once
        // per load.
        QCOMPARE(qIssues.m_qLog, QStringList({"simulation 9 discard"}));
    }

    // The issues dialog turned down again and again: the load still ends.
    void issuesRejected()
    {
        CScriptedGridIssues qIssues;
        // Two refusals are queued, yet the load must succeed with both items in place and just one
        // entry in the log.
        qIssues.m_qAnswers << false << false;
        CGruskSimulation qSource;
        FillGruskCase(qSource);
        QByteArray qBytes = qSource.Serialize();
        CGruskSimulation qTarget;
        QVERIFY(qTarget.Deserialize(qBytes, 1.0));
        QCOMPARE(qIssues.m_qLog.size(), 1);
        QCOMPARE(qTarget.GetItemCount(), 2);
    }

    // Follows one case through the file and back: saving clears the close warning, the reopened
    // copy lives beside the original under its own id, and a change to the copy makes it unsaved
    // again.
    void saveReopenAndUndo()
    {
        QTemporaryDir qDir;
        CScriptedGridIssues qIssues;
        auto* pSimulation = new CGruskSimulation;
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, s_nGruskView);
        FillGruskCase(*pSimulation);
        const QString sPath = qDir.filePath("case.orvik");
        QVERIFY2(CSimulationFile::Save(sPath, "Grusk", pSimulation, -1), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(pSimulation->GetCloseWarning().isEmpty());

        // The original is still registered while the file is opened, so both can be compared. The
        // lambda supplies the object that the file is read into.
        const qint64 nAgain =
            CSimulationFile::Open(sPath, "Grusk", [] { return new CGruskSimulation; }, s_nGruskView);
        auto* pAgain = dynamic_cast<CGruskSimulation*>(CSimulationManager::Instance()->GetSimulation(nAgain));
        QVERIFY2(pAgain, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(pAgain->GetSolver().GetInt("#SimulationId", -1), nAgain);
        // As in the round trip, the id is the one permitted difference, so it is replaced before
        // the bytes are compared.
        CGruskSolver qSaved;
        QByteArray qSavedBytes = pSimulation->GetSolver().Serialize();
        QVERIFY(qSaved.Deserialize(qSavedBytes, 1.0));
        qSaved.SetInt("#SimulationId", nAgain, -1);
        QCOMPARE(pAgain->GetSolver().Serialize(), qSaved.Serialize());
        QCOMPARE(pAgain->GetSolver().GetMaterialCount(), 2);
        QCOMPARE(pAgain->GetItemCount(), 2);
        auto* pBlock = dynamic_cast<CUnsBlock*>(pAgain->GetItems(0).value(0));
        QVERIFY(pBlock);
        // The indexes must survive the file unchanged, because the stored scopes refer to BCs by
        // them.
        QCOMPARE(pBlock->GetBCIndexes(), QVector<qint64>({1, 2}));
        auto* pLog = dynamic_cast<CGruskLogItem*>(pAgain->GetItems(1).value(0));
        QVERIFY(pLog);
        QCOMPARE(pLog->GetString("LogName", QString()), QString("convergence"));

        // Undo of a settings change restores the pack; redo brings it back.
        const QByteArray qBefore = pAgain->GetSolver().Serialize();
        // The change has to lie between startAction and endAction to become a step that Undo and
        // Redo can move over.
        pAgain->startAction();
        pAgain->GetSolver().SetDouble("Ref.Length", 2.5, 999999);
        pAgain->endAction(false);
        QVERIFY(!pAgain->GetCloseWarning().isEmpty());
        QVERIFY(pAgain->Undo());
        QCOMPARE(pAgain->GetSolver().Serialize(), qBefore);
        QVERIFY(pAgain->Redo());
        QCOMPARE(pAgain->GetSolver().GetRefLength(), 2.5);

        // Both simulations are given up through the manager, not deleted here. The flush comes
        // last, while the temporary directory and the scripted issues still exist.
        CSimulationManager::Instance()->DiscardSimulation(nId);
        CSimulationManager::Instance()->DiscardSimulation(nAgain);
        FlushGruskDeletes();
    }

    // The Grusk block cut short or corrupted anywhere, or with settings
    // that do not read after a good base: refused, nothing changed.
    void damagedBytes()
    {
        CScriptedGridIssues qIssues;
        CGruskSimulation qSource;
        FillGruskCase(qSource);
        const QByteArray qBytes = qSource.Serialize();

        // The target differs from the source on purpose, with another reference area and a single
        // block. A load that fails halfway but keeps part of the source would then show up in its
        // bytes.
        CGruskSimulation qTarget;
        qTarget.GetSolver().SetDouble("Ref.Area", 3.0, 999999);
        qTarget.CreateItem(0, -1, false, -1, -1, 0);
        const QByteArray qTargetBytes = qTarget.Serialize();
        // Goes through every length from 0, the empty array, to one byte short of the whole; each
        // of these cuts must be refused.
        for (int n = 0; n < qBytes.size(); ++n) {
            QByteArray qCut = qBytes.left(n);
            QVERIFY2(!qTarget.Deserialize(qCut, 1.0), qPrintable(QString("cut at %1").arg(n)));
            QByteArray qFlipped = qBytes;
            // Inverts all eight bits, for example 0x01 to 0xfe, so the byte is certain to differ
            // from the original.
            qFlipped[n] = char(qFlipped[n] ^ 0xff);
            // A flipped byte may still read as another value; when it does
            // not, nothing may have changed.
            const bool bRead = qTarget.Deserialize(qFlipped, 1.0);
            // The altered bytes replaced the target's contents, so the starting state is loaded
            // again. Without this, the comparison below and all later passes would start from the
            // wrong case.
            if (bRead) {
                QByteArray qReset = qTargetBytes;
                QVERIFY(qTarget.Deserialize(qReset, 1.0));
            }
            QVERIFY2(qTarget.Serialize() == qTargetBytes, qPrintable(QString("byte %1 read %2").arg(n).arg(bRead)));
        }
        // A single surplus byte is refused too: the data must end exactly where the reader stops.
        QByteArray qLonger = qBytes + QByteArray(1, '\0');
        QVERIFY(!qTarget.Deserialize(qLonger, 1.0));

        SSettingsDataBlock sBlock;
        QString sError;
        QVERIFY(ReadSettingsDataBlock(qBytes, sBlock, sError));
        // Only the solver part is halved and the block is then written anew, so the outer
        // structure is intact. The failure comes from the settings alone, and the target must
        // still be unchanged.
        sBlock.qSolver = sBlock.qSolver.left(sBlock.qSolver.size() / 2);
        QByteArray qBadSettings = WriteSettingsDataBlock(sBlock);
        QVERIFY(!qTarget.Deserialize(qBadSettings, 1.0));
        QCOMPARE(qTarget.Serialize(), qTargetBytes);

        // After all the refusals the same target must accept the undamaged bytes. It ends with two
        // items, so loading replaces its earlier block instead of adding to it.
        QByteArray qWhole = qBytes;
        QVERIFY(qTarget.Deserialize(qWhole, 1.0));
        QCOMPARE(qTarget.GetSolver().GetPhysicalEOS(), qint64(1));
        QCOMPARE(qTarget.GetItemCount(), 2);
    }

    // An empty text means that closing needs no question. When the case is both unsaved and
    // running, one combined question replaces the two single ones.
    void closeWarning_data()
    {
        QTest::addColumn<bool>("bSaved");
        QTest::addColumn<bool>("bRunning");
        QTest::addColumn<QString>("sWarning");
        QTest::newRow("saved") << true << false << "";
        QTest::newRow("not saved") << false << false << "Simulation 'Nose' data is not saved. Continue?";
        QTest::newRow("saved, running") << true << true
                                        << "Closing simulation 'Nose' will terminate its run. Continue?";
        QTest::newRow("not saved, running")
            << false << true
            << "Simulation 'Nose' data is not saved. Closing the simulation will also terminate its run. Continue?";
    }
    void closeWarning()
    {
        QFETCH(bool, bSaved);
        QFETCH(bool, bRunning);
        QFETCH(QString, sWarning);
        CRunningGruskSimulation q;
        q.SetName("Nose");
        // The current bytes are recorded as saved after the name is set. Adding an output
        // afterwards makes the solver differ from that record, which is what counts as unsaved.
        q.SetSavedState(q.Serialize());
        if (!bSaved)
            q.GetSolver().AddOutput();
        q.m_bRunning = bRunning;
        QCOMPARE(q.GetCloseWarning(), sWarning);
    }

    // Identity rests on the full file name and on "Directory". Two files called case.orvik in
    // different folders do not match, while two separate objects with the same path do until one
    // gets another directory.
    void identityAndTime()
    {
        CGruskSimulation qFirst;
        CGruskSimulation qSecond;
        qFirst.SetFileName("/data/a/case.orvik");
        qSecond.SetFileName("/data/b/case.orvik");
        QVERIFY(qFirst.MatchesIdentity(qFirst.GetIdentity()));
        QVERIFY(!qFirst.MatchesIdentity(qSecond.GetIdentity()));
        qSecond.SetFileName(qFirst.GetFileName());
        QVERIFY(qFirst.MatchesIdentity(qSecond.GetIdentity()));
        qSecond.SetString("Directory", "/results", QString());
        QVERIFY(!qFirst.MatchesIdentity(qSecond.GetIdentity()));

        // A time step of 0.5 scales the step; 0 falls back to the time table.
        qFirst.GetSolver().SetDouble("Steps.TimeStep", 0.5, 0.1);
        QCOMPARE(qFirst.GetPhysicalTime(3), 1.5);
        qFirst.GetSolver().SetDouble("Steps.TimeStep", 0, 0.1);
        // The table pairs a time with a step number. Step 3 gives 2.4 here, which cannot be
        // mistaken for the 1.5 that the former time step of 0.5 produced.
        qFirst.AddTime(0.8, 2);
        qFirst.AddTime(2.4, 3);
        QCOMPARE(qFirst.GetPhysicalTime(3), qFirst.GetPhysicalTimeOfTimeStep(3));
        QCOMPARE(qFirst.GetPhysicalTime(3), 2.4);
    }

    // An output or log entry that names a block goes when the last item with that block id goes.
    // Entries with the wildcard scope stay.
    void removingItemsDropsTheirScopes()
    {
        CGruskSimulation q;
        FillGruskCase(q);
        const qint64 nBlock = q.GetItemIds(0).value(0);
        // A second zone under the same block id keeps the scopes alive.
        q.CreateItem(0, -1, false, 1, nBlock, 3);
        // The second argument picks the inner id, so this removes the first zone and leaves inner
        // id 3. Once that is removed as well, "t" and "q" lose their block and are dropped.
        q.RemoveItem(nBlock, 0);
        QCOMPARE(AllOutputParameters(q), QStringList({"p", "t", "q"}));
        q.RemoveItem(nBlock, 3);
        QCOMPARE(AllOutputParameters(q), QStringList({"p"}));
        QCOMPARE(q.GetSolver().GetLogParametersInScope(0, IVector3D(AnyScope, AnyScope, AnyScope)),
                 QStringList({"res"}));

        CGruskSimulation qAll;
        FillGruskCase(qAll);
        // Removing the log items leaves all three output entries, as none of them refers to a log
        // item. With -1 the items of all kinds go, the block included.
        qAll.RemoveItems(1);
        QCOMPARE(AllOutputParameters(qAll).size(), 3);
        qAll.RemoveItems(-1);
        QCOMPARE(AllOutputParameters(qAll), QStringList({"p"}));

        CGruskSimulation qCleared;
        FillGruskCase(qCleared);
        // Clearing must drop the scopes just as removing single items does.
        qCleared.ClearItems();
        QCOMPARE(qCleared.GetItemCount(), 0);
        QCOMPARE(AllOutputParameters(qCleared), QStringList({"p"}));
    }

    // Checks the paths and names that the adders derive from their arguments.
    void adders()
    {
        CGruskSimulation q;
        // The .inp name is turned into the .vrt beside it by replacing the last suffix only, so
        // "wing.fine" is kept. The item's text stops at the first dot and becomes "wing".
        const qint64 nStarCD = q.AddStarCDBlock("/data/case/wing.fine.inp");
        CItem* pStarCD = q.FindItem(nStarCD, -1);
        QCOMPARE(pStarCD->GetString("Grid.AbsoluteFileName", QString()), QString("/data/case/wing.fine.vrt"));
        QCOMPARE(pStarCD->GetText(0), QString("wing"));

        // With an empty name the text is built from the file's base name and the zone number,
        // giving "flow_Zone3". The zone number also becomes the inner id. A name that is given, as
        // in the "fuselage" call, is used as it is.
        const qint64 nZone = q.AddZoneBlock("/data/flow.cgns", 3, QString());
        CItem* pZone = q.FindItem(nZone, -1);
        QCOMPARE(pZone->GetText(0), QString("flow_Zone3"));
        QCOMPARE(pZone->GetInnerId(), qint64(3));
        QCOMPARE(pZone->GetString("Grid.AbsoluteFileName", QString()), QString("/data/flow.cgns"));
        QCOMPARE(q.FindItem(q.AddZoneBlock("/data/flow.cgns", 4, "fuselage"), -1)->GetText(0), QString("fuselage"));

        const qint64 nFile = q.AddBlockFromFile("/data/grids/tail.part.cgns");
        QCOMPARE(q.FindItem(nFile, -1)->GetString("Grid.AbsoluteFileName", QString()),
                 QString("/data/grids/tail.part.cgns"));
        QCOMPARE(q.FindItem(nFile, -1)->GetText(0), QString("tail"));
        // One StarCD block, two zones and one file block: the two zones of the same CGNS file have
        // separate ids.
        QCOMPARE(q.GetItemIds(0).size(), 4);
    }

    // Grids are registered only when their file exists; a log item reads
    // its file once and is shown in every view.
    void addersWithFiles()
    {
        QTemporaryDir qDir;
        auto* pSimulation = new CGruskSimulation;
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, s_nGruskView);
        const QString sGrid = qDir.filePath("wing.vrt");
        // wing.vrt does not exist yet, but the block is still created.
        QVERIFY(pSimulation->AddStarCDBlock(qDir.filePath("wing.inp")) != -1);
        QFile qGrid(sGrid);
        QVERIFY(qGrid.open(QIODevice::WriteOnly));
        qGrid.write("1 0 0 0\n");
        qGrid.close();
        // Taken while the first block is the only one. Its grid file exists by now, yet it stays
        // unregistered: the file is looked for when the block is added, not later.
        const qint64 nMissing = pSimulation->GetItemIds(0).value(0);
        QVERIFY(CGridManager::Instance()->getItemFileNames(nId, nMissing).isEmpty());
        // The same call now finds wing.vrt and registers it. The .inp file itself is never
        // written, so its absence does not matter.
        const qint64 nFound = pSimulation->AddStarCDBlock(qDir.filePath("wing.inp"));
        QCOMPARE(CGridManager::Instance()->getItemFileNames(nId, nFound), QStringList{sGrid});
        const qint64 nFromFile = pSimulation->AddBlockFromFile(sGrid);
        QCOMPARE(CGridManager::Instance()->getItemFileNames(nId, nFromFile), QStringList{sGrid});

        const QString sLog = qDir.filePath("conv.log");
        QFile qLog(sLog);
        QVERIFY(qLog.open(QIODevice::WriteOnly));
        // Two dashed lines enclose the column titles and two data rows follow, so the row count of
        // 2 checked below leaves out the header.
        qLog.write("#------ ------\n#Iter   Res\n#------ ------\n      1   0.50\n      2   0.25\n");
        qLog.close();
        const qint64 nLog = pSimulation->AddLogItem("convergence", sLog);
        auto* pLog = dynamic_cast<CGruskLogItem*>(pSimulation->FindItem(nLog, -1));
        QVERIFY(pLog);
        QCOMPARE(pLog->GetText(0), QString("convergence"));
        QCOMPARE(pLog->GetString("LogName", QString()), QString("convergence"));
        QCOMPARE(pLog->GetLogFileName(), sLog);
        QCOMPARE(pLog->GetLogRowCount(), qint64(2));
        QVERIFY(pLog->GetMainSelectable(s_nGruskView));
        // A log file that does not exist still gives an item, with no rows.
        const qint64 nNoFile = pSimulation->AddLogItem("missing", qDir.filePath("none.log"));
        QCOMPARE(pSimulation->FindItem(nNoFile, -1)->GetLogRowCount(), qint64(0));

        CSimulationManager::Instance()->DiscardSimulation(nId);
        FlushGruskDeletes();
    }
};

// The test class has Q_OBJECT inside a .cpp file, so its moc output has to be included below,
// after the class is defined.
QTEST_MAIN(TestGruskSimulation)
#include "tst_grusksimulation.moc"
