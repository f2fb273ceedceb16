// The Tirsa module: its place in the module registry, its answers to the
// shared unstructured module (constants, item types, modes, the simulation
// file read back from its bytes), its docks, the solver dock for a
// simulation of another module, and the run dialog.
#include "mainwindow/dockwidget.h"
#include "mainwindow/mainwindow.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsamodule.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "remote/process.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testenv.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The using-declarations lift the module's hooks into the public section so the tests can call
// them directly, whatever access they have in the base. Nothing is overridden, so the answers
// checked are those of CTirsaModule itself.
class CTestTirsaModule : public CTirsaModule
{
public:
    using CTirsaModule::GetAnalysisModeValue;
    using CTirsaModule::GetBlockItemType;
    using CTirsaModule::GetBlocksTypeBit;
    using CTirsaModule::GetBoundaryConditionsTypeBit;
    using CTirsaModule::GetCoordinateSurfacesTypeBit;
    using CTirsaModule::GetEditModeValue;
    using CTirsaModule::GetExtremePointsTypeBit;
    using CTirsaModule::GetFileDataVersion;
    using CTirsaModule::GetFileDisplayVersion;
    using CTirsaModule::GetInstructionFileName;
    using CTirsaModule::GetIsoSurfacesTypeBit;
    using CTirsaModule::GetLogFilesTypeBit;
    using CTirsaModule::GetLogItemType;
    using CTirsaModule::GetStreamlinesTypeBit;
    using CTirsaModule::ShowRunDialog;
    using CTirsaModule::ShowSolverDock;
    // The tests trigger these actions instead of calling the handlers, so the connection between
    // action and handler is covered too.
    QAction* StartRunAction() const { return m_pStartRunAction; }
    QAction* ImportStarCDAction() const { return m_pImportStarCDAction; }
    QAction* ExportInputFileAction() const { return m_pExportInputFileAction; }
};

// One module and one main window serve all tests, while simulations and the scripted prompt last
// for a single test. A new test may rely on the window being there but not on anything an earlier
// test opened.
class TestTirsaModule : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    // Shared by all tests and emptied only when the test object goes, so file names have to differ
    // between tests: run.log, case.orvik, wing.inp and so on.
    QTemporaryDir m_qDir;
    CTestTirsaModule* m_pModule = nullptr;
    std::unique_ptr<CMainWindow> m_pWindow;
    // Made anew by init(), so queued answers and recorded messages do not carry over from one test
    // to the next.
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    // Ids that cleanup() discards. A test that creates or opens a simulation without NewActive()
    // has to add the id itself.
    QVector<qint64> m_qOpened;
    // Ids the recording factory was called with, as text and in call order.
    QStringList m_qRunDialogs;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }

    // Adds a fresh simulation to the active view and makes it the active one. The id exists only
    // after AddSimulation(), and the window's slot is called last so that it sees the new active
    // id. The returned pointer is good until cleanup() discards the simulation.
    template <class T>
    T* NewActive()
    {
        auto* pSimulation = new T;
        const qint64 nId = Manager()->AddSimulation(pSimulation, View());
        m_qOpened << nId;
        Manager()->SetActiveSimulationId(View(), nId);
        m_pWindow->SlotActiveSimulationChanged();
        return pSimulation;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        // Has to come before the first QSettings object: on Unix, Qt takes the user settings
        // folder from this variable, and the clear() below would otherwise empty the real user's
        // settings.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        // Replaces the real run dialog with a bare one and notes the id asked for. The window
        // title matters, because runDialog() looks for it in the prompt's messages.
        CTirsaModule::SetRunDialogFactory([this](qint64 nSimulationId) {
            m_qRunDialogs << QString::number(nSimulationId);
            auto* pDialog = new QDialog;
            pDialog->setWindowTitle("Tirsa Run");
            return pDialog;
        });
        m_pModule = new CTestTirsaModule;
        // The module joins the list before the window is constructed, so that it is already
        // registered while the window is being built.
        CModuleInterface::GetModuleList() << m_pModule;
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->show();
    }
    void init() { m_pPrompt = std::make_unique<CScriptedPrompt>(); }
    void cleanup()
    {
        // Discarding comes first, then the deferred deletes it may have posted are carried out,
        // since no event loop runs between tests to do it. The prompt goes after both, so a
        // message raised during the teardown still reaches it.
        for (qint64 nId : m_qOpened)
            Manager()->DiscardSimulation(nId);
        m_qOpened.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pPrompt.reset();
        m_qRunDialogs.clear();
    }
    void cleanupTestCase()
    {
        m_pWindow.reset();
        // The installed factory captures this test object, so it must not stay behind in the
        // module's static state.
        CTirsaModule::SetRunDialogFactory({});
    }

    // Module 2 between PLOT3D and Grusk.
    void registry()
    {
        // A list of its own, apart from the global one that initTestCase() extends, so its modules
        // are deleted at the end of the test.
        QVector<IModuleInterface*> qList;
        CModuleInterface::RegisterModules(qList);
        IModuleInterface* pTirsa = CModuleInterface::FindModuleById(qList, 2);
        QVERIFY(dynamic_cast<CTirsaModule*>(pTirsa));
        QCOMPARE(qList.indexOf(pTirsa), 2);
        QCOMPARE(CModuleInterface::FindModuleByName(qList, "Tirsa"), pTirsa);
        qDeleteAll(qList);
    }

    // The constants and names the shared module reads.
    void hooks()
    {
        CTestTirsaModule& m = *m_pModule;
        // Two numberings meet here. GetItemTypeName() takes an item type, GetItemTypeText() a type
        // bit, so 1 is "Log" for the first and "Unstructured Blocks" for the second.
        const QVector<QPair<QVariant, QVariant>> qTable{
            {m.GetId(), 2},
            {m.GetName(), "Tirsa"},
            {m.GetEditModeValue(), 0},
            {m.GetAnalysisModeValue(), 2},
            {m.GetFileDataVersion(), 1.0},
            {m.GetFileDisplayVersion(), 1.0},
            {m.GetInstructionFileName(), "tirsa.ins"},
            {m.GetBlocksTypeBit(), 1},
            {m.GetBoundaryConditionsTypeBit(), 2},
            {m.GetCoordinateSurfacesTypeBit(), 4},
            {m.GetIsoSurfacesTypeBit(), 8},
            {m.GetExtremePointsTypeBit(), 16},
            {m.GetLogFilesTypeBit(), 32},
            {m.GetStreamlinesTypeBit(), 64},
            {m.GetBlockItemType(), 0},
            {m.GetLogItemType(), 1},
            {m.GetItemTypeName(0), "Block"},
            {m.GetItemTypeName(1), "Log"},
            {m.GetItemTypeName(2), "Unknown"},
            {m.GetItemTypeName(-1), "Unknown"},
            {m.GetItemTypeText(1), "Unstructured Blocks"},
            {m.GetItemTypeText(64), "Streamlines"},
        };
        // Both sides are compared as text, so the integer width of a hook's return type does not
        // matter. The row number in the failure message counts from 0, which is GetId().
        for (int i = 0; i < qTable.size(); ++i)
            QVERIFY2(qTable[i].first.toString() == qTable[i].second.toString(),
                     qPrintable(QString("row %1: %2").arg(i).arg(qTable[i].first.toString())));
        QVERIFY(!m.HasPreferencesPage());
        // The help text is read when the module is initialised.
        m.Initialise();
        // Only the sum over the categories has to be positive, so a single category may be empty.
        int nKeywords = 0;
        for (int n = 0; n < TirsaParameterCategoryCount; ++n)
            nKeywords += GetTirsaPlotParameterKeywords(n).size();
        QVERIFY(nKeywords > 0);
    }

    // Created in edit mode with the creatable types in panel order; saved
    // with the module's name and versions; reopened with its settings,
    // blocks and log items.
    void simulationFile()
    {
        const qint64 nId = m_pModule->CreateSimulation();
        m_qOpened << nId;
        // The order is part of the check: streamlines (64) stand before log files (32), so the
        // list is not sorted by bit.
        QCOMPARE(m_pModule->GetCreatableItemTypes(nId), QVector<qint64>({1, 2, 4, 8, 16, 64, 32}));
        QVERIFY(m_pModule->IsEditableSimulation(nId) && !m_pModule->IsAnalysisSimulation(nId));
        auto* pSimulation = dynamic_cast<CTirsaSimulation*>(Manager()->GetSimulation(nId));
        QVERIFY(pSimulation);
        // 0.25 differs from the 0.1 passed as the fallback when it is read back below, so a value
        // lost in the file would show up as 0.1.
        pSimulation->GetSolver().SetDouble("Steps.TimeStep", 0.25, 0.1);
        const qint64 nBlock = pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        auto* pBlock = dynamic_cast<CUnsBlock*>(pSimulation->FindItem(nBlock, -1));
        pBlock->SetText(0, "wing");
        pBlock->AddBC("wall", 0, true);
        const QString sLog = m_qDir.filePath("run.log");
        QFile qLog(sLog);
        QVERIFY(qLog.open(QIODevice::WriteOnly) && qLog.write("iter res\n1 0.5\n") > 0);
        // Closed so that the text is on disk before the log item is given the path.
        qLog.close();
        QVERIFY(pSimulation->AddLogItem("history", sLog) != -1);

        const QString sPath = m_qDir.filePath("case.orvik");
        QVERIFY(m_pModule->SaveSimulation(sPath, nId));
        QFile qFile(sPath);
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        // The frame is read straight from the file, so the name and versions are checked without
        // relying on OpenSimulation().
        SSimulationFrame sFrame;
        QString sError;
        QVERIFY2(SimulationFormat::ReadFrame(&qFile, sFrame, sError), qPrintable(sError));
        QCOMPARE(sFrame.sModuleName, QString("Tirsa"));
        QCOMPARE(sFrame.dDataVersion, 1.0);
        QCOMPARE(sFrame.dDisplayVersion, 1.0);

        const qint64 nOpened = m_pModule->OpenSimulation(sPath, View());
        QVERIFY2(nOpened != -1, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        // Noted only after the check against -1, so cleanup() never gets a failed id. The first
        // simulation is still open, and both are discarded.
        m_qOpened << nOpened;
        auto* pOpened = dynamic_cast<CTirsaSimulation*>(Manager()->GetSimulation(nOpened));
        QVERIFY(pOpened);
        QCOMPARE(pOpened->GetMode(), qint64(0));
        QCOMPARE(pOpened->GetSolver().GetDouble("Steps.TimeStep", 0.1), 0.25);
        QCOMPARE(pOpened->GetItems(0).size(), 1);
        QCOMPARE(pOpened->GetItems(0).first()->GetText(0), QString("wing"));
        // BC keys count from 1, so the one BC added above is BC.1.
        QCOMPARE(pOpened->GetItems(0).first()->GetString("BC.1.Name", QString()), QString("wall"));
        QCOMPARE(pOpened->GetItems(1).size(), 1);
        QCOMPARE(pOpened->GetItems(1).first()->GetText(0), QString("history"));
    }

    // A case built through the module's actions: a STAR-CD case imported
    // as one undoable step (its block and BCs in the simulation), then its
    // input file exported with the block's section.
    void caseThroughTheActions()
    {
        const QString sInput = m_qDir.filePath("wing.inp");
        QFile qInput(sInput);
        // The last field of each line becomes the BC name: "body" and "far", not WALL and INLET.
        // The block is named after the file, "wing".
        QVERIFY(qInput.open(QIODevice::WriteOnly) && qInput.write("RDEF,1,WALL,body\nRDEF,2,INLET,far\n") > 0);
        qInput.close();
        CTirsaSimulation* pSimulation = NewActive<CTirsaSimulation>();
        // The path is queued before the trigger because the file is asked for while the action
        // runs.
        m_pPrompt->m_qFiles << sInput;
        m_pModule->ImportStarCDAction()->trigger();
        QCOMPARE(pSimulation->GetItems(0).size(), 1);
        const CItem* pBlock = pSimulation->GetItems(0).first();
        QCOMPARE(pBlock->GetText(0), QString("wing"));
        QCOMPARE(pBlock->GetString("BC.1.Name", QString()), QString("body"));
        QCOMPARE(pBlock->GetString("BC.2.Name", QString()), QString("far"));
        // A single Undo() has to take away the whole import, which shows that block and BCs form
        // one step.
        QVERIFY(pSimulation->Undo());
        QVERIFY(pSimulation->GetItems(0).isEmpty());
        QVERIFY(pSimulation->Redo());
        QCOMPARE(pSimulation->GetItems(0).size(), 1);

        const QString sExport = m_qDir.filePath("tirsa_input");
        m_pPrompt->m_qFiles << sExport;
        m_pModule->ExportInputFileAction()->trigger();
        QFile qExported(sExport);
        QVERIFY2(qExported.open(QIODevice::ReadOnly), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const QByteArray qText = qExported.readAll();
        QVERIFY(qText.contains("--uns"));
        QVERIFY(qText.contains("wing"));
    }

    // Block, BC and solver docks in this order; the solver dock shows a
    // simulation of another module read-only.
    void docks()
    {
        const QVector<QDockWidget*> qDocks = m_pModule->GetDockWidgets();
        QCOMPARE(qDocks.size(), 3);
        QCOMPARE(QString(qDocks[0]->metaObject()->className()), QString("CTirsaUnsBlockDataDock"));
        QCOMPARE(QString(qDocks[1]->metaObject()->className()), QString("CTirsaBCDataDock"));
        QCOMPARE(QString(qDocks[2]->metaObject()->className()), QString("CTirsaSolverDataDock"));
        auto* pSolverDock = qobject_cast<CDockWidget*>(qDocks[2]);
        QVERIFY(pSolverDock);
        // Hidden first, so the visibility check proves that ShowSolverDock() brought it up.
        pSolverDock->hide();
        m_pModule->ShowSolverDock(NewActive<CTirsaSimulation>()->GetId());
        QVERIFY(pSolverDock->isVisible());
        QVERIFY(pSolverDock->IsEditable());
        // Making the simulation active is not enough for this check; the dock is handed the id of
        // the Grusk simulation explicitly.
        m_pModule->ShowSolverDock(NewActive<CGruskSimulation>()->GetId());
        QVERIFY(!pSolverDock->IsEditable());
    }

    // Only an accepted run dialog counts; a cancelled one starts nothing,
    // and nothing is asked while a simulation runs.
    void runDialog()
    {
        // Runners are used up in order: the call for 17 is accepted, the call for 18 rejected.
        // Neither id needs a simulation, since the recording factory makes a dialog for whatever
        // id it gets.
        m_pPrompt->m_qDialogRunners << [](QDialog&) { return int(QDialog::Accepted); }
                                    << [](QDialog&) { return int(QDialog::Rejected); };
        QVERIFY(m_pModule->ShowRunDialog(17));
        QVERIFY(!m_pModule->ShowRunDialog(18));
        QCOMPARE(m_qRunDialogs, (QStringList{"17", "18"}));
        QCOMPARE(m_pPrompt->m_qMessages.value(0), QString("R::Tirsa Run"));

        CTirsaSimulation* pSimulation = NewActive<CTirsaSimulation>();
        m_pPrompt->m_qDialogRunners << [](QDialog&) { return int(QDialog::Rejected); };
        m_pModule->StartRunAction()->trigger();
        // The list already holds 17 and 18, so the id from the action is the last entry.
        QCOMPARE(m_qRunDialogs.last(), QString::number(pSimulation->GetId()));
        QVERIFY(!pSimulation->IsRunning());
        QVERIFY(Manager()->GetProcessOutput(pSimulation->GetId()).isEmpty());
    }

    // Without an installed maker the start action runs the Tirsa run
    // dialog; its Start accepts and the solver runs in the working
    // directory.
    void startRunThroughTheDialog()
    {
        // An empty factory makes the module fall back on its own dialog.
        CTirsaModule::SetRunDialogFactory({});
        CTirsaSimulation* pSimulation = NewActive<CTirsaSimulation>();
        pSimulation->SetString("Run.WorkingDirectory", m_qDir.path(), QString());
        pSimulation->SetString("Run.SolverPath", TestEnv::SourcePath("tests/solvers/standin-tirsa.sh"), QString());
        // Three processes differ from the 1 given as the third argument, so the "3" in the record
        // below must come from this setting.
        pSimulation->SetInt("Run.ProcessCount", 3, 1);
        QString sDialog;
        // Runs in place of the modal loop. The button is found by object name, and click() acts at
        // once, so result() already holds what Start decided. The class name is copied here, while
        // the dialog surely exists.
        m_pPrompt->m_qDialogRunners << [&sDialog](QDialog& qDialog) {
            sDialog = qDialog.metaObject()->className();
            qDialog.findChild<QPushButton*>("m_pStartB")->click();
            return qDialog.result();
        };
        m_pModule->StartRunAction()->trigger();
        QCOMPARE(sDialog, QString("CTirsaRunDialog"));
        // The solver runs as a separate process, so the test first waits for its record and then
        // for the end of the run, before reading what was written.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_qDir.filePath("standin-run.txt")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 20000);
        QFile qRecord(m_qDir.filePath("standin-run.txt"));
        QVERIFY(qRecord.open(QIODevice::ReadOnly));
        // The working directory, the process count and the solver's arguments, one per line. The
        // empty last entry comes from splitting after the final newline.
        QCOMPARE(QString::fromUtf8(qRecord.readAll()).split('\n'),
                 (QStringList{m_qDir.path(), "3", "--f inputfile", ""}));
        QVERIFY(QFile::exists(m_qDir.filePath("inputfile")));
        // Waited for rather than checked once, as process output can arrive through the event loop
        // after the run has ended.
        QTRY_VERIFY(Manager()->GetProcessOutput(pSimulation->GetId()).contains("tirsa stand-in: done"));
        // A simulation that is gone has no dialog.
        QVERIFY(!m_pModule->ShowRunDialog(987654));
        // The factory is static and initTestCase() runs only once, so the recording one is put
        // back for tests that follow.
        CTirsaModule::SetRunDialogFactory([this](qint64 nSimulationId) {
            m_qRunDialogs << QString::number(nSimulationId);
            auto* pDialog = new QDialog;
            pDialog->setWindowTitle("Tirsa Run");
            return pDialog;
        });
    }
};

int main(int argc, char** argv)
{
    // The helper takes the place of a QTEST_MAIN macro here. The moc include below is still
    // needed, because the Q_OBJECT class is defined in this source file.
    return RunStartupTest<TestTirsaModule>(argc, argv);
}
#include "tst_tirsamodule.moc"
