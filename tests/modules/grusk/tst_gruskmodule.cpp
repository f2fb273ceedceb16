// The Grusk module: its place in the module registry, batch mode, its
// answers to the shared unstructured module (item types, modes, the
// simulation file), the coordinate-surface action by mode, the docks and
// the run dialog, and the create commands of the window's Create menu on an
// analysis.
#include "mainwindow/mainwindow.h"
#include "modules/grusk/gruskkeywords.h"
#include "modules/grusk/gruskmodule.h"
#include "modules/grusk/gruskpanels.h"
#include "modules/grusk/grusksimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"
#include "support/actionsweep.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/unsresultworld.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Docks and a run dialog that record what the module asks of them.
class CRecordingGruskPanels : public IGruskPanels
{
public:
    CRecordingGruskPanels() { SetGruskPanels(this); }
    // The window takes only its own dock class; the stand-in docks are freed here.
    ~CRecordingGruskPanels() override
    {
        SetGruskPanels(nullptr);
        for (const QPointer<QDockWidget>& p : m_qDocks)
            delete p.data();
    }

    SGruskDocks CreateDocks() override
    {
        m_qCalls << "docks";
        SGruskDocks s;
        s.pBlockDock = new QDockWidget("Grusk Block");
        s.pBCDock = new QDockWidget("Grusk BC");
        s.pSolverDock = new QDockWidget("Grusk Solver");
        m_qDocks << s.pBlockDock << s.pBCDock << s.pSolverDock;
        return s;
    }
    QDialog* NewRunDialog(qint64 nSimulationId) override
    {
        m_qCalls << QString("run dialog %1").arg(nSimulationId);
        if (!m_bHasRunDialog)
            return nullptr;
        auto* pDialog = new QDialog;
        pDialog->setWindowTitle("Grusk Run");
        return pDialog;
    }
    void ShowSimulation(QDockWidget* pSolverDock, qint64 nSimulationId) override
    {
        m_qCalls << QString("show %1 %2").arg(pSolverDock->windowTitle()).arg(nSimulationId);
    }

    bool m_bHasRunDialog = true;
    QStringList m_qCalls;
    QVector<QPointer<QDockWidget>> m_qDocks;
};

class CTestGruskModule : public CGruskModule
{
public:
    using CGruskModule::ShowRunDialog;
    using CGruskModule::ShowSolverDock;
    QAction* CoordinateSurfaceAction() const { return m_pCreateCoordinateSurfaceAction; }
    QAction* StartRunAction() const { return m_pStartRunAction; }
};

class TestGruskModule : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    QTemporaryDir m_qDir;
    CRecordingGruskPanels* m_pPanels = nullptr;
    CTestGruskModule* m_pModule = nullptr;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    QVector<qint64> m_qOpened;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }

    // A new simulation of the module in the mode, active in the window's view.
    CGruskSimulation* NewActive(qint64 nMode)
    {
        auto* pSimulation = new CGruskSimulation;
        pSimulation->SetMode(nMode);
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
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        m_pPanels = new CRecordingGruskPanels;
        m_pModule = new CTestGruskModule;
        CModuleInterface::GetModuleList() << m_pModule;
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->show();
    }
    void init() { m_pPrompt = std::make_unique<CScriptedPrompt>(); }
    void cleanup()
    {
        for (qint64 nId : m_qOpened)
            Manager()->DiscardSimulation(nId);
        m_qOpened.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pPrompt.reset();
        m_pPanels->m_qCalls.clear();
    }
    void cleanupTestCase()
    {
        m_pWindow.reset();
        delete m_pPanels;
    }

    // The registry makes Kovra, PLOT3D, Tirsa and Grusk in that order; Grusk is
    // found by id 3 and by its name, and does nothing in batch mode.
    void registry()
    {
        QVector<IModuleInterface*> qList;
        CModuleInterface::RegisterModules(qList);
        QVector<int> qIds;
        QStringList qNames;
        for (const IModuleInterface* p : qList) {
            qIds << p->GetId();
            qNames << p->GetName();
        }
        QCOMPARE(qIds, QVector<int>({0, 1, 2, 3}));
        QCOMPARE(qNames, QStringList({"Kovra", "PLOT3D", "Tirsa", "Grusk"}));
        IModuleInterface* pGrusk = CModuleInterface::FindModuleById(qList, 3);
        QVERIFY(dynamic_cast<CGruskModule*>(pGrusk));
        QCOMPARE(CModuleInterface::FindModuleByName(qList, "Grusk"), pGrusk);

        char szProgram[] = "orvik";
        char szModule[] = "Grusk";
        char szFile[] = "case.orvik";
        char* pArgv[] = {szProgram, szModule, szFile};
        QCOMPARE(pGrusk->RunBatchMode(qApp, 3, pArgv), 1);
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
        qDeleteAll(qList);
    }

    void answers()
    {
        QCOMPARE(m_pModule->GetId(), 3);
        QCOMPARE(m_pModule->GetName(), QString("Grusk"));
        QVERIFY(!m_pModule->HasPreferencesPage());
        QVERIFY(!m_pModule->CreatePreferencesPage(nullptr));
        QVERIFY(m_pModule->CanCreateSimulation() && m_pModule->CanOpenSimulation() &&
                m_pModule->CanCreateAnalysisSimulation());
        QCOMPARE(m_pModule->GetItemTypeName(0), QString("Block"));
        QCOMPARE(m_pModule->GetItemTypeName(1), QString("Log"));
        QCOMPARE(m_pModule->GetItemTypeName(2), QString("Unknown"));
        QCOMPARE(m_pModule->GetItemTypeText(64), QString("Streamlines"));
        // The help file was read when the module was initialised.
        QVERIFY(!GetGruskPlotParameterKeywords(2).isEmpty());

        const qint64 nId = m_pModule->CreateSimulation();
        m_qOpened << nId;
        QCOMPARE(m_pModule->GetCreatableItemTypes(nId), QVector<qint64>({1, 2, 4, 8, 16, 64, 32}));
        QVERIFY(m_pModule->IsEditableSimulation(nId) && m_pModule->CanSaveSimulation(nId));
        QVERIFY(!m_pModule->IsAnalysisSimulation(nId));
        QVERIFY(m_pModule->GetCreatableItemTypes(-1).isEmpty());
        QVERIFY(!m_pModule->IsEditableSimulation(-1));

        // Saved with the module's name and versions; an analysis case opens
        // as one again (its results folder, which it lacks, named once),
        // and a file that keeps no mode (as written before the mode was
        // kept) in edit mode.
        auto* pSimulation = dynamic_cast<CGruskSimulation*>(Manager()->GetSimulation(nId));
        QVERIFY(pSimulation);
        pSimulation->SetMode(2);
        QVERIFY(m_pModule->IsAnalysisSimulation(nId));
        pSimulation->GetSolver().SetDouble("Steps.TimeStep", 0.25, 0.1);
        const QString sPath = m_qDir.filePath("case.orvik");
        QVERIFY(m_pModule->SaveSimulation(sPath, nId));
        QFile qFile(sPath);
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        SSimulationFrame sFrame;
        QString sError;
        QVERIFY2(SimulationFormat::ReadFrame(&qFile, sFrame, sError), qPrintable(sError));
        QCOMPARE(sFrame.sModuleName, QString("Grusk"));
        QCOMPARE(sFrame.dDataVersion, 1.0);
        QCOMPARE(sFrame.dDisplayVersion, 1.0);
        const qint64 nOpened = m_pModule->OpenSimulation(sPath, View());
        QVERIFY2(nOpened != -1, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        m_qOpened << nOpened;
        auto* pOpened = dynamic_cast<CGruskSimulation*>(Manager()->GetSimulation(nOpened));
        QVERIFY(pOpened);
        QCOMPARE(pOpened->GetMode(), qint64(2));
        QCOMPARE(pOpened->GetSolver().GetDouble("Steps.TimeStep", 0.1), 0.25);
        QCOMPARE(m_pPrompt->m_qMessages.filter("could not be loaded").size(), 1);
        pSimulation->SetInt(CUnsSimulation::ModeKey(), 0, 0);
        const QString sOld = m_qDir.filePath("old.orvik");
        QVERIFY(m_pModule->SaveSimulation(sOld, nId));
        const qint64 nOld = m_pModule->OpenSimulation(sOld, View());
        QVERIFY2(nOld != -1, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        m_qOpened << nOld;
        auto* pOld = dynamic_cast<CGruskSimulation*>(Manager()->GetSimulation(nOld));
        QVERIFY(pOld);
        QCOMPARE(pOld->GetMode(), qint64(0));
        // A mode no save writes (an edited or damaged file) opens the case
        // in edit mode, said once, its results not looked for.
        for (const qint64 nOdd : {qint64(1), qint64(-3), qint64(7)}) {
            pSimulation->SetInt(CUnsSimulation::ModeKey(), nOdd, 0);
            const QString sOdd = m_qDir.filePath(QString("odd%1.orvik").arg(nOdd));
            QVERIFY(m_pModule->SaveSimulation(sOdd, nId));
            m_pPrompt->m_qMessages.clear();
            const qint64 nOddId = m_pModule->OpenSimulation(sOdd, View());
            QVERIFY2(nOddId != -1, qPrintable(m_pPrompt->m_qMessages.join('\n')));
            m_qOpened << nOddId;
            auto* pOdd = dynamic_cast<CGruskSimulation*>(Manager()->GetSimulation(nOddId));
            QVERIFY(pOdd);
            QCOMPARE(pOdd->GetMode(), qint64(0));
            QCOMPARE(pOdd->GetInt(CUnsSimulation::ModeKey(), 0), qint64(0));
            QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
            QVERIFY2(m_pPrompt->m_qMessages[0].contains(QString("unknown simulation mode (%1").arg(nOdd)) &&
                         m_pPrompt->m_qMessages[0].contains(sOdd),
                     qPrintable(m_pPrompt->m_qMessages[0]));
        }

        // Analysis of results is not offered yet: nothing stays behind.
        const int nCount = Manager()->GetSimulationIds().size();
        QCOMPARE(m_pModule->CreateAnalysisSimulation(QString(), View()), qint64(-1));
        QCOMPARE(Manager()->GetSimulationIds().size(), nCount);
    }

    // Coordinate surfaces are offered for results only.
    void coordinateSurfaceActionByMode()
    {
        QAction* pAction = m_pModule->CoordinateSurfaceAction();
        QVERIFY(pAction);
        QCOMPARE(pAction->text(), QString("Coordinate Surface"));
        QCOMPARE(pAction->toolTip(), QString("Create coordinate surface"));
        const qint64 nEdit = NewActive(CGruskModule::EditMode)->GetId();
        const qint64 nAnalysis = NewActive(CGruskModule::AnalysisMode)->GetId();
        m_pModule->UpdateGui(nEdit);
        QVERIFY(!pAction->isVisible());
        m_pModule->UpdateGui(nAnalysis);
        QVERIFY(pAction->isVisible());
        m_pModule->UpdateGui(nEdit);
        QVERIFY(!pAction->isVisible());
    }

    void docksAndSolverDock()
    {
        const QVector<QDockWidget*> qDocks = m_pModule->GetDockWidgets();
        QCOMPARE(qDocks.size(), 3);
        QCOMPARE(qDocks[0]->windowTitle(), QString("Grusk Block"));
        QCOMPARE(qDocks[1]->windowTitle(), QString("Grusk BC"));
        QCOMPARE(qDocks[2]->windowTitle(), QString("Grusk Solver"));
        qDocks[2]->hide();
        m_pModule->ShowSolverDock(42);
        QVERIFY(qDocks[2]->isVisible());
        QCOMPARE(m_pPanels->m_qCalls, QStringList({"show Grusk Solver 42"}));
    }

    // Only an accepted run dialog counts as started; a cancelled one, one
    // that could not be shown and a missing one start nothing.
    void runDialog_data()
    {
        QTest::addColumn<bool>("bHasDialog");
        QTest::addColumn<int>("nAnswer");
        QTest::addColumn<bool>("bStarted");
        QTest::newRow("accepted") << true << int(QDialog::Accepted) << true;
        QTest::newRow("cancelled") << true << int(QDialog::Rejected) << false;
        QTest::newRow("not shown") << true << -1 << false;
        QTest::newRow("no dialog") << false << int(QDialog::Accepted) << false;
    }
    void runDialog()
    {
        QFETCH(bool, bHasDialog);
        QFETCH(int, nAnswer);
        QFETCH(bool, bStarted);
        m_pPanels->m_bHasRunDialog = bHasDialog;
        m_pPrompt->m_qDialogRunners << [nAnswer](QDialog&) { return nAnswer; };
        QCOMPARE(m_pModule->ShowRunDialog(17), bStarted);
        QCOMPARE(m_pPanels->m_qCalls, QStringList({"run dialog 17"}));
        if (bHasDialog)
            QCOMPARE(m_pPrompt->m_qMessages.value(0), QString("R::Grusk Run"));
        m_pPanels->m_bHasRunDialog = true;
    }

    void cancelledRunStartsNothing()
    {
        CGruskSimulation* pSimulation = NewActive(CGruskModule::EditMode);
        m_pPrompt->m_qDialogRunners << [](QDialog&) { return int(QDialog::Rejected); };
        m_pModule->StartRunAction()->trigger();
        QCOMPARE(m_pPanels->m_qCalls, QStringList({QString("run dialog %1").arg(pSimulation->GetId())}));
        QVERIFY(!pSimulation->IsRunning());
        QVERIFY(Manager()->GetProcessOutput(pSimulation->GetId()).isEmpty());
    }

    // An analysis through the module: a folder with results gives a named
    // analysis simulation; an empty folder leaves none behind.
    void analysisSimulation()
    {
        const QString sCurrent = QDir::currentPath();
        QVERIFY(UnsResultWorld::WriteCgns(m_qDir.filePath("wing/flow.cgns"), {UnsResultWorld::Zone("Z", {"wall"})}));
        QVERIFY(QDir().mkpath(m_qDir.filePath("empty")));
        const int nBefore = Manager()->GetSimulationIds().size();
        m_pPrompt->m_qFolders << m_qDir.filePath("empty") << m_qDir.filePath("wing");
        QCOMPARE(m_pModule->CreateAnalysisSimulation(QString(), View()), qint64(-1));
        QCOMPARE(Manager()->GetSimulationIds().size(), nBefore);
        const qint64 nId = m_pModule->CreateAnalysisSimulation(QString(), View());
        QDir::setCurrent(sCurrent);
        QVERIFY(nId >= 0);
        m_qOpened << nId;
        auto* pSimulation = dynamic_cast<CGruskSimulation*>(Manager()->GetSimulation(nId));
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetName(), QString("wing-Grusk"));
        QCOMPARE(pSimulation->GetMode(), CGruskModule::AnalysisMode);
        QCOMPARE(pSimulation->GetItems(-1).size(), 1);
    }

    // On an analysis, each create command of the window's Create menu adds
    // its derived selectable, selected, as one undo step; the view-state
    // record keeps no streamlines, so a new streamline set is none.
    void createCommandsOnAnalysis()
    {
        const QString sCurrent = QDir::currentPath();
        QVERIFY(UnsResultWorld::WriteCgns(m_qDir.filePath("derived/flow.cgns"), {UnsResultWorld::Zone("Z", {"wall"})}));
        m_pPrompt->m_qFolders << m_qDir.filePath("derived");
        const qint64 nId = m_pModule->CreateAnalysisSimulation(QString(), View());
        QDir::setCurrent(sCurrent);
        QVERIFY(nId >= 0);
        m_qOpened << nId;
        Manager()->SetActiveSimulationId(View(), nId);
        m_pWindow->SlotActiveSimulationChanged();
        ISimulation* pSimulation = Manager()->GetSimulation(nId);
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        // Streamlines first: a surface still being computed may change the
        // view's state in any later action.
        const QList<QPair<QString, qint64>> qCommands{
            {"Streamlines", 64}, {"Coordinate Surface", 4}, {"ISO Surface", 8}, {"Extreme Point", 16}};
        for (const auto& q : qCommands) {
            const int nSteps = q.second == 64 ? 0 : 1;
            QAction* pAction = ActionSweep::Find(*m_pWindow, "Create > " + q.first);
            QVERIFY2(pAction && pAction->isEnabled(), qPrintable(q.first));
            const int nUndo = pSimulation->GetUndoCount();
            const int nBefore = pSelectables->GetSelectablesByMask(View(), nId, q.second, false).size();
            pAction->trigger();
            const QList<ISelectable*> qMade = pSelectables->GetSelectablesByMask(View(), nId, q.second, false);
            QVERIFY2(qMade.size() == nBefore + 1, qPrintable(q.first));
            QVERIFY2(pSimulation->GetUndoCount() == nUndo + nSteps,
                     qPrintable(QString("%1: %2 -> %3").arg(q.first).arg(nUndo).arg(pSimulation->GetUndoCount())));
            QCOMPARE(pSelectables->GetSelectedSelectables(View(), nId, -1), QList<ISelectable*>{qMade.last()});
        }
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestGruskModule>(argc, argv);
}
#include "tst_gruskmodule.moc"
