// The Kovra module in the main window: a new simulation from File > New
// with the module's menus and tool bars, the visibility and enabled rules of
// its actions by mode, selection and run state, the context menu, the
// item-panel categories, the mode queries, restoring from identity bytes and
// the analysis road up to its failure.
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "remote/process.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testselectable.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Drives the registered Kovra module inside a real main window and checks its actions, masks,
// restoring and file handling. The process hooks are installed before the window is built, so "is
// it running" is answered by s_bKovraTestRunning and not by a real process. A typical test adds a
// simulation with AddKovra, makes it active with Activate, marks objects with Select, refreshes
// the module and then reads its actions. Window, module and simulation manager are shared by the
// tests, so cleanup has to undo what each one changed. Restoring is tested on
// CRecordingKovraModule, which notes the call it receives in place of loading anything.
bool s_bKovraTestRunning = false;

// The cast gives null when the list has no module with id 0 or when that module is of another
// class; initTestCase stops on null, so the tests can use the pointer unchecked.
CKovraModule* RegisteredKovraModule()
{
    return dynamic_cast<CKovraModule*>(CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), 0));
}

// Entry texts, "-" for a separator.
QStringList MenuTexts(const QMenu& qMenu)
{
    QStringList q;
    for (QAction* p : qMenu.actions())
        q << (p->isSeparator() ? QString("-") : p->text());
    return q;
}

// Whether a tool bar shows the button (its place in the bar is visible;
// the widget itself may sit in the bar's overflow).
bool ButtonShown(const QVector<QToolBar*>& qBars, QToolButton* pButton)
{
    // The button is matched through widgetForAction because the bar controls it by its action.
    // False has two meanings here: the button is in none of the bars, or its action is hidden.
    for (QToolBar* pBar : qBars)
        for (QAction* pAction : pBar->actions())
            if (pBar->widgetForAction(pAction) == pButton)
                return pAction->isVisible();
    return false;
}

// QIcon has no equality operator, so both icons are rendered at 16 pixels and their images
// compared. The path itself plays no part: equal pictures from two paths count as the same.
bool SameIcon(const QIcon& qIcon, const char* szPath)
{
    return qIcon.pixmap(16).toImage() == QIcon(szPath).pixmap(16).toImage();
}

// A Kovra simulation whose analysis answers as told.
class CAnalysedKovraSimulation : public CKovraSimulation
{
public:
    explicit CAnalysedKovraSimulation(bool bSucceeds) : m_bSucceeds(bSucceeds) {}
    // Reads no folder and ignores its argument, so the success road can be walked with an empty
    // directory such as "run7".
    bool AnalyzeSolution(bool) override { return m_bSucceeds; }
    bool m_bSucceeds;
};

// A module that makes analysable simulations and records the opening and
// analysing that restoring asks for.
class CRecordingKovraModule : public CKovraModule
{
public:
    // The fixed results 11 here and 22 in CreateAnalysisSimulation differ, so the value that
    // RestoreSimulation returns tells which of the two roads it took. Neither id belongs to a
    // registered simulation.
    qint64 OpenSimulation(const QString& sFilePath, qint64 nViewId) override
    {
        m_qCalls << QString("open:%1:%2").arg(sFilePath).arg(nViewId);
        return 11;
    }
    // With m_bRecordAnalysis cleared the call goes on to the base class, so a test can run the
    // module's own analysis road with the scripted simulation from NewSimulation.
    qint64 CreateAnalysisSimulation(const QString& sDirectory, qint64 nViewId) override
    {
        if (m_bRecordAnalysis) {
            m_qCalls << QString("analyse:%1:%2").arg(sDirectory).arg(nViewId);
            return 22;
        }
        return CKovraModule::CreateAnalysisSimulation(sDirectory, nViewId);
    }
    bool m_bRecordAnalysis = true;
    // Read when NewSimulation runs: a change between two calls affects the next simulation and not
    // one made before.
    bool m_bAnalysisSucceeds = true;
    // One entry for each recorded call, in call order, as "open:file:viewer" or
    // "analyse:directory:viewer", for example "analyse:/runs/r1:4".
    QStringList m_qCalls;

protected:
    CKovraSimulation* NewSimulation() const override { return new CAnalysedKovraSimulation(m_bAnalysisSucceeds); }
};

// Builds identity bytes by hand, so a test can also make foreign or cut ones. A QString is
// streamed as a 4-byte length and then 2 bytes per character. With "/c/a.orvik" and "/runs/r1"
// that gives 8 + 24 + 20 + 8 = 60 bytes; restoreFromIdentity cuts this layout at chosen places.
QByteArray IdentityBytes(qint64 nModule, const QString& sFile, const QString& sDirectory, qint64 nMode)
{
    QByteArray q;
    QDataStream s(&q, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::BigEndian);
    s << nModule << sFile << sDirectory << nMode;
    return q;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first, cleanup
// after each test and each data row, and cleanupTestCase last. The order matters to the first
// directory dialog test.
class TestKovraModule : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CMainWindow> m_pWindow;
    // Borrowed from the module list; the test never deletes it.
    CKovraModule* m_pModule = nullptr;
    QVector<qint64> m_qSimulations;
    // Owned by the test. Select fills it and cleanup deletes the objects.
    QVector<ISelectable*> m_qSelectables;

    qint64 View() const { return m_pWindow->GetActiveViewerId(); }

    // The mode is set before the simulation is added, so whatever reacts to the addition already
    // sees the final one. Mode 0 is the editable simulation, mode 2 the analysis. Don't delete the
    // returned pointer: cleanup discards the simulation through the manager.
    CKovraSimulation* AddKovra(qint64 nMode)
    {
        auto* pSimulation = new CKovraSimulation;
        pSimulation->SetMode(nMode);
        m_qSimulations << CSimulationManager::Instance()->AddSimulation(pSimulation, View());
        return pSimulation;
    }

    // Calls the window's slot directly after setting the id, so menus and tool bars have followed
    // before the next line of the test runs.
    void Activate(qint64 nSimulationId)
    {
        CSimulationManager::Instance()->SetActiveSimulationId(View(), nSimulationId);
        m_pWindow->SlotActiveSimulationChanged();
    }

    // Selected selectables of the masks in the view.
    void Select(qint64 nSimulationId, const QVector<qint64>& qMasks)
    {
        // One selectable is made per entry, so a repeated mask means several objects of one kind:
        // {64, 64} selects two faces. An empty list selects nothing.
        for (qint64 nMask : qMasks) {
            auto* p = new CTestSelectable(nMask, nSimulationId, View());
            p->SetSelected(true);
            m_qSelectables << p;
        }
    }

    QAction* Action(const QString& sText) const
    {
        // A text without an action gives null. The warning comes first, because it is what names
        // the missing text when a caller goes on to use the pointer.
        QAction* p = m_pModule->GetAction(sText);
        if (!p)
            qWarning("no action %s", qPrintable(sText));
        return p;
    }

    // The menus and tool bars of the module as a user sees them.
    bool GuiShown() const
    {
        // GuiShown and GuiHidden are not each other's negation: a module with one menu shown and
        // one hidden fails both, so the tests call the one they mean.
        for (QMenu* p : m_pModule->GetMenus())
            if (!p->menuAction()->isVisible())
                return false;
        // isHidden reports the bar's own state, whereas isVisible would also depend on the window
        // around it being shown.
        for (QToolBar* p : m_pModule->GetToolBars())
            if (p->isHidden())
                return false;
        return true;
    }
    bool GuiHidden() const
    {
        for (QMenu* p : m_pModule->GetMenus())
            if (p->menuAction()->isVisible())
                return false;
        for (QToolBar* p : m_pModule->GetToolBars())
            if (!p->isHidden())
                return false;
        // Hiding goes further than the menus and bars: the import and export actions and "Surface"
        // have to disappear as well. GuiShown does not look at these.
        for (QAction* p : m_pModule->GetImportActions() + m_pModule->GetExportActions())
            if (p->isVisible())
                return false;
        return !Action("Surface")->isVisible();
    }

private slots:
    void initTestCase()
    {
        // The hooks replace what the manager does with processes: one is created but never
        // started, killing does nothing, and release deletes it later from the event loop.
        SProcessHooks sHooks;
        sHooks.fCreate = [](qint64 nId) {
            auto* p = new CProcess;
            p->SetId(nId);
            return p;
        };
        // Ignores which process is asked about, so one flag answers for all simulations at once.
        sHooks.fIsRunning = [](const CProcess*) { return s_bKovraTestRunning; };
        sHooks.fKill = [](CProcess*) {};
        sHooks.fRelease = [](CProcess* p) { p->deleteLater(); };
        // Must come before the window is built, so that nothing the window sets up can reach the
        // real process handling.
        CSimulationManager::SetProcessHooks(sHooks);
        m_pWindow = std::make_unique<CMainWindow>();
        // Without a shown window the isVisible checks on tool bars in newSimulationFromFileMenu
        // would fail, since a child of a hidden window is never visible.
        m_pWindow->show();
        m_pModule = RegisteredKovraModule();
        QVERIFY(m_pModule);
    }

    // Runs after failed tests too, so it relies on nothing a test may have left undone. The
    // selectables go before the simulations whose ids they were made with.
    void cleanup()
    {
        s_bKovraTestRunning = false;
        qDeleteAll(m_qSelectables);
        m_qSelectables.clear();
        CSimulationManager* pManager = CSimulationManager::Instance();
        for (qint64 nId : pManager->GetSimulationIds())
            pManager->DiscardSimulation(nId);
        m_qSimulations.clear();
        // Tells the window after the simulations are gone, so the module's menus are hidden again;
        // newSimulationFromFileMenu expects to start that way.
        m_pWindow->SlotActiveSimulationChanged();
        // The toggles belong to the shared module, not to a simulation. A toggle left unchecked,
        // as categories leaves "Zones", would change the masks later tests see.
        for (QAction* p : m_pModule->GetToggleActions())
            p->setChecked(true);
    }

    void cleanupTestCase()
    {
        // The window is destroyed while the test hooks are still in place; only then are they
        // replaced by empty ones.
        m_pWindow.reset();
        CSimulationManager::SetProcessHooks(SProcessHooks());
    }

    // The first directory dialog of the run starts in the working
    // directory, later ones with an empty start; a recent directory deleted
    // since counts as empty. Cancelling leaves no simulation and keeps the
    // recent directory.
    void analysisDialogStartAndCancel()
    {
        // Must stay ahead of any test that opens a directory dialog, because only the first dialog
        // of the process starts in the working directory. The next test opens one too.
        QString sGone;
        {
            // The inner block ends the life of qGone, which removes the directory. sGone then
            // names a path that did exist but no longer does.
            QTemporaryDir qGone;
            sGone = qGone.path();
        }
        CPreferences::Instance().SetString("IO.RecentDirectory", sGone, QString());
        CScriptedPrompt qPrompt;
        const int nBefore = CSimulationManager::Instance()->GetSimulationIds().size();
        // An empty directory argument asks for the dialog, and no folder has been queued in
        // qPrompt to answer it.
        QCOMPARE(m_pModule->CreateAnalysisSimulation(QString(), -1), qint64(-1));
        QCOMPARE(m_pModule->CreateAnalysisSimulation(QString(), -1), qint64(-1));
        QCOMPARE(qPrompt.m_qMessages, QStringList({"D:Select KOVRA solution directory:" + QDir::currentPath(),
                                                   "D:Select KOVRA solution directory:"}));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), nBefore);
        // The deleted directory is treated as empty for the dialog's start, yet the stored
        // preference is not rewritten.
        QCOMPARE(CPreferences::Instance().GetString("IO.RecentDirectory", QString()), sGone);
    }

    // A failed analysis leaves nothing behind and stores no directory; a
    // successful one is named after the directory and remembers it.
    void analysisFailureAndSuccess()
    {
        QTemporaryDir qRoot;
        const QString sRun = qRoot.filePath("run7");
        QVERIFY(QDir().mkpath(sRun));
        // The previous test leaves its deleted directory in the preference. Clearing it gives the
        // later check, that a failure stores nothing, a known start.
        CPreferences::Instance().SetString("IO.RecentDirectory", QString(), QString());
        CScriptedPrompt qPrompt;
        qPrompt.m_qFolders << sRun;

        // The real simulation cannot read a solution yet and says so.
        const int nBefore = CSimulationManager::Instance()->GetSimulationIds().size();
        QCOMPARE(m_pModule->CreateAnalysisSimulation(QString(), -1), qint64(-1));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), nBefore);
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Analyze Error:"));
        QCOMPARE(CPreferences::Instance().GetString("IO.RecentDirectory", QString()), QString());

        // A second module object, whose simulations still go to the one shared manager. That is
        // why the counts and the lookup by id work on it.
        CRecordingKovraModule qModule;
        qModule.m_bRecordAnalysis = false;
        qModule.m_bAnalysisSucceeds = false;
        // A directory given as argument is used as it is, and the folder queue of qPrompt is not
        // needed again.
        QCOMPARE(qModule.CreateAnalysisSimulation(sRun, -1), qint64(-1));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), nBefore);

        qModule.m_bAnalysisSucceeds = true;
        // Viewer -1 stands for the active one: the check on the viewer ids below expects the
        // simulation in View().
        const qint64 nId = qModule.CreateAnalysisSimulation(sRun, -1);
        QVERIFY(nId != -1);
        auto* pSimulation = CKovraModule::FindKovraSimulation(nId);
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetMode(), qint64(2));
        // The name is the last part of the path with "-Kovra" added: ".../run7" gives
        // "run7-Kovra". The tool tip and the "Directory" setting keep the whole path.
        QCOMPARE(pSimulation->GetName(), QString("run7-Kovra"));
        QCOMPARE(pSimulation->GetToolTip(), sRun);
        QCOMPARE(pSimulation->GetString("Directory", QString()), sRun);
        QCOMPARE(CSimulationManager::Instance()->GetViewerIdsOfSimulation(nId), QVector<qint64>{View()});
        QCOMPARE(CPreferences::Instance().GetString("IO.RecentDirectory", QString()), sRun);
        // The directory disappears with qRoot at the end of this test, so it must not stay behind
        // as the recent one.
        CPreferences::Instance().SetString("IO.RecentDirectory", QString(), QString());
    }

    // File > New > Kovra as a new user takes it: an edit simulation in the
    // active view with the Kovra menus and tool bars; a PLOT3D simulation
    // made active hides them all.
    void newSimulationFromFileMenu()
    {
        QMenu* pFile = nullptr;
        for (QAction* p : m_pWindow->menuBar()->actions())
            if (p->text() == "File")
                pFile = p->menu();
        QVERIFY(pFile);
        QMenu* pNew = nullptr;
        // The submenu is looked up by its text, and only entries that have a menu count; a plain
        // action with the same text would give a null pNew.
        for (QAction* p : pFile->actions())
            if (p->menu() && p->text() == "New Simulation...")
                pNew = p->menu();
        QVERIFY(pNew);
        QAction* pKovra = nullptr;
        for (QAction* p : pNew->actions())
            if (p->text() == "Kovra")
                pKovra = p;
        QVERIFY(pKovra);
        // The starting state is checked first, otherwise the later GuiShown could pass with menus
        // that had been there all along.
        QVERIFY(GuiHidden());

        pKovra->trigger();
        const qint64 nId = m_pWindow->GetActiveSimulationId();
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nId);
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetMode(), qint64(0));
        QCOMPARE(CSimulationManager::Instance()->GetViewerIdsOfSimulation(nId), QVector<qint64>{View()});
        QStringList qBar;
        for (QAction* p : m_pWindow->menuBar()->actions())
            if (p->isVisible())
                qBar << p->text();
        for (const char* sz : {"Create", "Tools", "Simulation"})
            QVERIFY2(qBar.contains(sz), sz);
        QStringList qToolBars;
        for (QToolBar* p : m_pWindow->findChildren<QToolBar*>())
            if (p->isVisible())
                qToolBars << p->windowTitle();
        QVERIFY(qToolBars.contains("Create Toolbar"));
        QVERIFY(qToolBars.contains("Run Toolbar"));
        QVERIFY(GuiShown());

        // Adding a simulation of another module is not enough for this check; Activate is what
        // makes the window switch.
        const qint64 nPlot3D = CSimulationManager::Instance()->AddSimulation(new CPlot3DSimulation, View());
        Activate(nPlot3D);
        QVERIFY(GuiHidden());
        Activate(nId);
        QVERIFY(GuiShown());
    }

    void actionRules_data()
    {
        QTest::addColumn<qint64>("nMode");
        QTest::addColumn<QVector<qint64>>("qMasks");
        QTest::addColumn<bool>("bRunning");
        QTest::addColumn<QStringList>("qEnabled");

        // The actions looked at are in actionRules; those not listed here
        // must be disabled.
        const QStringList qEdit{"Body", "Formation", "Integrator", "Region", "Fan", "Streamlines",
                                "Solver...", "Start Run...", "Possible Force Overlap...",
                                "Create Sweep Simulations...", "Input File...", "Global.log..."};
        // An analysis still offers "Streamlines" and "Solver...", but none of the actions that
        // start a run or write input.
        const QStringList qAnalysis{"Coordinate Surface", "ISO Surface", "Extreme Point", "Streamlines", "Solver..."};
        // Each entry of qMasks becomes one selected object. The row names give the kinds: 16 a
        // boundary condition, 64 a face, 128 a zone, 256 a body.
        QTest::newRow("edit, nothing selected") << qint64(0) << QVector<qint64>{} << false << qEdit;
        QTest::newRow("analysis") << qint64(2) << QVector<qint64>{} << false << qAnalysis;
        QTest::newRow("one zone") << qint64(0) << QVector<qint64>{128} << false
                                  << qEdit + QStringList{"Surface", "Envelope", "Wall", "Pressure Inlet",
                                                         "Unify item data", "Modify"};
        // Two faces allow "Force Overlap" but neither "Modify" nor "Unify item data", which a
        // single zone does allow.
        QTest::newRow("two faces") << qint64(0) << QVector<qint64>{64, 64} << false
                                   << qEdit + QStringList{"Surface", "Force Overlap", "Wall", "Pressure Inlet"};
        QTest::newRow("three boundary conditions") << qint64(0) << QVector<qint64>{16, 16, 16} << false
                                                   << qEdit + QStringList{"Surface", "Wall", "Pressure Inlet"};
        // A mixed selection falls back to the plain edit set: even "Surface" and "Wall", which
        // either kind alone would enable, are off.
        QTest::newRow("zone and face") << qint64(0) << QVector<qint64>{128, 64} << false << qEdit;
        QTest::newRow("one body") << qint64(0) << QVector<qint64>{256} << false
                                  << qEdit + QStringList{"Modify", "Unify item data"};
        // "Modify" accepts several bodies; "Unify item data" is lost as soon as there is a second
        // one.
        QTest::newRow("two bodies") << qint64(0) << QVector<qint64>{256, 256} << false << qEdit + QStringList{"Modify"};
        // A run adds "Stop Run" and "Run Instructions..." and takes nothing away: "Start Run..."
        // stays enabled.
        QTest::newRow("run starting") << qint64(0) << QVector<qint64>{} << true
                                      << qEdit + QStringList{"Stop Run", "Run Instructions..."};
        // Analysis mode wins over the run state, so "Stop Run" stays disabled. The zone adds
        // "Surface" and "Modify", but not "Envelope" or "Wall" as it does in edit mode.
        QTest::newRow("analysis, zone, running") << qint64(2) << QVector<qint64>{128} << true
                                                 << qAnalysis + QStringList{"Surface", "Modify"};
    }

    void actionRules()
    {
        QFETCH(qint64, nMode);
        QFETCH(QVector<qint64>, qMasks);
        QFETCH(bool, bRunning);
        QFETCH(QStringList, qEnabled);

        CKovraSimulation* pSimulation = AddKovra(nMode);
        Activate(pSimulation->GetId());
        Select(pSimulation->GetId(), qMasks);
        // The flag is a plain variable that tells nobody when it changes, so both updates have to
        // be called by hand after it is set.
        s_bKovraTestRunning = bRunning;
        m_pModule->UpdateGui(pSimulation->GetId());
        m_pModule->UpdateActionStates(View(), pSimulation->GetId());

        const bool bEditable = nMode == 0;
        // Visible and enabled are separate rules. An action outside this list must be visible even
        // when disabled: in an analysis "Wall" is greyed out, while "Body" is gone.
        const QStringList qHidden = bEditable ? QStringList{"Coordinate Surface", "ISO Surface", "Extreme Point"}
                                              : QStringList{"Body", "Envelope", "Formation", "Integrator",
                                                            "Force Overlap"};
        // Each name is checked both ways, so an action enabled by mistake fails as well. A name
        // used in the data rows must also stand here, or it is not checked at all.
        const QStringList qLooked{"Surface", "Coordinate Surface", "ISO Surface", "Extreme Point", "Streamlines",
                                  "Envelope", "Body", "Formation", "Integrator", "Force Overlap", "Region", "Fan",
                                  "Wall", "Pressure Inlet", "Modify", "Unify item data", "Possible Force Overlap...",
                                  "Create Sweep Simulations...", "Solver...", "Start Run...", "Stop Run",
                                  "Run Instructions...", "Input File...", "Global.log..."};
        for (const QString& s : qLooked) {
            QVERIFY2(Action(s)->isEnabled() == qEnabled.contains(s), qPrintable("enabled: " + s));
            QVERIFY2(Action(s)->isVisible() == !qHidden.contains(s), qPrintable("visible: " + s));
        }
        QCOMPARE(m_pModule->GetPhantomButton()->isEnabled(), bEditable);
        // The button that opens the boundary conditions follows the same selection rule as its
        // entries, with "Wall" standing for them.
        QCOMPARE(m_pModule->GetBoundaryConditionButton()->isEnabled(), qEnabled.contains("Wall"));
        QCOMPARE(ButtonShown(m_pModule->GetToolBars(), m_pModule->GetPhantomButton()), bEditable);
        QCOMPARE(ButtonShown(m_pModule->GetToolBars(), m_pModule->GetBoundaryConditionButton()), bEditable);
        // The icon follows the run state alone: the running analysis row expects the running icon
        // although its "Stop Run" is disabled.
        QVERIFY(SameIcon(Action("Start Run...")->icon(), bRunning ? ":/Icons/running.png" : ":/Icons/start.ico"));
        // The analysis display import and the PLOT3D export stay enabled.
        QVERIFY(Action("Analyze Display...")->isEnabled());
        QVERIFY(m_pModule->GetExportActions().first()->isEnabled());
    }

    // The commands without work of their own say so, each in its own box.
    void commandsWithoutWorkTellTheUser()
    {
        CScriptedPrompt qPrompt;
        CKovraSimulation* pSimulation = AddKovra(0);
        Activate(pSimulation->GetId());
        const QVector<QPair<QString, QString>> qCommands{
            {"Possible Force Overlap...", "I:Possible Force Overlap:Orvik does not search for possible force overlaps"},
            {"Solution Interpolation Tool...", "I:Solution Interpolation Tool:Orvik has no tool that interpolates"},
            {"Partial Input File...", "I:Partial Input File:Orvik writes no partial input file."}};
        for (const auto& c : qCommands) {
            // Cleared for each command, so the count of 1 proves that this command showed exactly
            // one box.
            qPrompt.m_qMessages.clear();
            Action(c.first)->trigger();
            QCOMPARE(qPrompt.m_qMessages.size(), 1);
            QVERIFY2(qPrompt.m_qMessages.first().startsWith(c.second), qPrintable(qPrompt.m_qMessages.first()));
        }
    }

    // Another module's simulation hides everything; the process-state slot
    // follows the active Kovra simulation only, at once.
    void otherModuleAndProcessState()
    {
        CKovraSimulation* pSimulation = AddKovra(0);
        Activate(pSimulation->GetId());
        m_pModule->UpdateActionStates(View(), pSimulation->GetId());
        QVERIFY(GuiShown());
        QVERIFY(!Action("Stop Run")->isEnabled());

        CSimulationManager* pManager = CSimulationManager::Instance();
        // No simulation has this id. The signal must be ignored although a Kovra simulation is
        // active.
        emit pManager->SignalSimulationProcessStateChanged(pSimulation->GetId() + 100, QProcess::Running);
        QVERIFY(!Action("Stop Run")->isEnabled());
        // s_bKovraTestRunning stays false throughout this test, so the enabled "Stop Run" can only
        // come from the state the signal carries. Starting already counts as running.
        emit pManager->SignalSimulationProcessStateChanged(pSimulation->GetId(), QProcess::Starting);
        QVERIFY(Action("Stop Run")->isEnabled());
        QVERIFY(Action("Run Instructions...")->isEnabled());
        QVERIFY(SameIcon(Action("Start Run...")->icon(), ":/Icons/running.png"));
        emit pManager->SignalSimulationProcessStateChanged(pSimulation->GetId(), QProcess::NotRunning);
        QVERIFY(!Action("Stop Run")->isEnabled());
        QVERIFY(!Action("Run Instructions...")->isEnabled());
        QVERIFY(SameIcon(Action("Start Run...")->icon(), ":/Icons/start.ico"));

        const qint64 nPlot3D = pManager->AddSimulation(new CPlot3DSimulation, View());
        // The id handed in decides what is shown: the three updates from here on switch the menus
        // off, on and off again without any call to Activate between them.
        m_pModule->UpdateActionStates(View(), nPlot3D);
        QVERIFY(GuiHidden());
        m_pModule->UpdateGui(pSimulation->GetId());
        QVERIFY(GuiShown());
        m_pModule->UpdateGui(nPlot3D);
        QVERIFY(GuiHidden());
        // A PLOT3D simulation made active: its process changes nothing here.
        Activate(nPlot3D);
        emit pManager->SignalSimulationProcessStateChanged(nPlot3D, QProcess::Running);
        QVERIFY(!Action("Stop Run")->isEnabled());
    }

    void contextMenu()
    {
        CKovraSimulation* pSimulation = AddKovra(0);
        Activate(pSimulation->GetId());
        Select(pSimulation->GetId(), {128});
        m_pModule->UpdateGui(pSimulation->GetId());
        m_pModule->UpdateActionStates(View(), pSimulation->GetId());
        QMenu qMenu;
        m_pModule->FillContextMenu(&qMenu, pSimulation->GetId());
        // The menu holds hidden actions too. "Coordinate Surface" is in the list, yet the check
        // below finds it invisible, so the texts alone don't show what the user sees.
        QCOMPARE(MenuTexts(qMenu),
                 QStringList({"Modify", "-", "Unify item data", "-", "Body", "-", "Boundary Condition", "Envelope",
                              "Surface", "Coordinate Surface", "ISO Surface", "Integrator", "Streamlines", "Vertex",
                              "Extreme Point", "-"}));
        QVERIFY(Action("Envelope")->isEnabled());
        QVERIFY(!Action("Coordinate Surface")->isVisible());

        CKovraSimulation* pAnalysis = AddKovra(2);
        Activate(pAnalysis->GetId());
        m_pModule->UpdateGui(pAnalysis->GetId());
        m_pModule->UpdateActionStates(View(), pAnalysis->GetId());
        QMenu qAnalysisMenu;
        m_pModule->FillContextMenu(&qAnalysisMenu, pAnalysis->GetId());
        // In an analysis "Unify item data" and "Body" are left out of the menu altogether, so
        // "Boundary Condition" follows the first separator.
        QCOMPARE(MenuTexts(qAnalysisMenu).mid(0, 3), QStringList({"Modify", "-", "Boundary Condition"}));
        QVERIFY(!Action("Envelope")->isVisible());
        QVERIFY(!Action("Surface")->isEnabled());

        QMenu qUnknown;
        // An id without a simulation must leave the menu empty, without even a separator.
        m_pModule->FillContextMenu(&qUnknown, 987654);
        QVERIFY(qUnknown.actions().isEmpty());
    }

    void categories()
    {
        const qint64 nEdit = AddKovra(0)->GetId();
        const qint64 nAnalysis = AddKovra(2)->GetId();
        const QVector<qint64> qEdit = m_pModule->GetCreatableItemTypes(nEdit);
        QCOMPARE(qEdit.size(), 11);
        QCOMPARE(qEdit.first(), qint64(512));
        QCOMPARE(qEdit.last(), qint64(524288));
        const QVector<qint64> qAnalysis = m_pModule->GetCreatableItemTypes(nAnalysis);
        QCOMPARE(qAnalysis.size(), 19);
        // The analysis list starts with the edit list in the same order and adds eight types after
        // it, so the shared categories keep their places.
        QCOMPARE(qAnalysis.mid(0, 11), qEdit);
        QCOMPARE(qAnalysis.last(), qint64(131072));
        QVERIFY(!qAnalysis.contains(64));
        const qint64 nPlot3D = CSimulationManager::Instance()->AddSimulation(new CPlot3DSimulation, View());
        QVERIFY(m_pModule->GetCreatableItemTypes(nPlot3D).isEmpty());
        QVERIFY(m_pModule->GetSimulationActions(nPlot3D).isEmpty());
        QCOMPARE(m_pModule->GetToggleMask(nPlot3D), qint64(0));

        // A type is exactly one of the 20 toggle bits. 3 has two bits, 0 has none, 1048576 is 2^20
        // and so one bit too high, and -4 is negative; these give an empty text and a null icon.
        for (qint64 n : {qint64(3), qint64(0), qint64(1048576), qint64(-4)}) {
            QVERIFY(m_pModule->GetItemTypeText(n).isEmpty());
            QVERIFY(m_pModule->GetItemTypeIcon(n).isNull());
        }
        // The category text is the type's name with an "s" added, hence "Vertexs". 4096 is 2^12,
        // which matches "Vertex" at index 12 of the toggle actions.
        QCOMPARE(m_pModule->GetItemTypeText(4096), QString("Vertexs"));
        QCOMPARE(m_pModule->GetItemTypeText(65536), QString("Used Interpolation Cells"));
        QVERIFY(!m_pModule->GetItemTypeIcon(65536).isNull());
        QCOMPARE(m_pModule->GetToggleActions().size(), 20);
        QCOMPARE(m_pModule->GetToggleActions()[12]->text(), QString("Vertex"));

        // 532473 is 524288 + 8185, that is bit 19, bits 3 to 12 and bit 0. The other toggles are
        // checked too, but don't count for an edit simulation.
        QCOMPARE(m_pModule->GetToggleMask(nEdit), qint64(532473));
        QCOMPARE(m_pModule->GetSimulationActions(nAnalysis).size(), 20);
        QAction* pZones = Action("Zones");
        QVERIFY(pZones->isCheckable() && pZones->isChecked());
        // Both simulations read the same toggle, so unchecking it once clears bit 128 in both
        // masks: 532473 becomes 532345, and the full 20 bits, 1048575, become 1048447.
        pZones->setChecked(false);
        QCOMPARE(m_pModule->GetToggleMask(nEdit), qint64(532473 - 128));
        QCOMPARE(m_pModule->GetToggleMask(nAnalysis) & 128, qint64(0));
        QCOMPARE(m_pModule->GetToggleMask(nAnalysis), qint64((1 << 20) - 1 - 128));
    }

    void itemKindsAndModes()
    {
        // The argument is a running number, not a mask as in GetItemTypeText. Valid numbers end at
        // 8; one above and one below the range both give "Unknown".
        QCOMPARE(m_pModule->GetItemTypeName(0), QString("Zone"));
        QCOMPARE(m_pModule->GetItemTypeName(2), QString("Collar"));
        QCOMPARE(m_pModule->GetItemTypeName(8), QString("Vertex"));
        QCOMPARE(m_pModule->GetItemTypeName(9), QString("Unknown"));
        QCOMPARE(m_pModule->GetItemTypeName(-1), QString("Unknown"));

        const qint64 nEdit = AddKovra(0)->GetId();
        const qint64 nAnalysis = AddKovra(2)->GetId();
        const qint64 nPlot3D = CSimulationManager::Instance()->AddSimulation(new CPlot3DSimulation, View());
        struct SCase
        {
            qint64 nId;
            bool bEditable;
            bool bAnalysis;
        };
        // Saving follows editing in all four cases. The PLOT3D simulation and an id nobody has
        // answer no to everything, so "not editable" must not be read as "is an analysis".
        for (const SCase& s : {SCase{nEdit, true, false}, SCase{nAnalysis, false, true},
                               SCase{nPlot3D, false, false}, SCase{424242, false, false}}) {
            QCOMPARE(m_pModule->IsEditableSimulation(s.nId), s.bEditable);
            QCOMPARE(m_pModule->CanSaveSimulation(s.nId), s.bEditable);
            QCOMPARE(m_pModule->IsAnalysisSimulation(s.nId), s.bAnalysis);
        }
        QCOMPARE(m_pModule->GetId(), 0);
        QCOMPARE(m_pModule->GetName(), QString("Kovra"));
        QCOMPARE(CModuleInterface::GetModuleList().first(), static_cast<IModuleInterface*>(m_pModule));
    }

    // Mode 2 restores through the analysis even with a file name, mode 0
    // through the open with the directory ignored; a simulation file that
    // is gone, empty, foreign, short and damaged bytes give -1 without a
    // word (a restart import names the file it looked for).
    void restoreFromIdentity()
    {
        CRecordingKovraModule qModule;
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        const QString sFile = qDir.filePath("a.orvik");
        // An empty file is enough, because the recording module notes the open and reads nothing.
        // The file only has to exist, as the check with the missing "/c/a.orvik" shows.
        QVERIFY(QFile(sFile).open(QIODevice::WriteOnly));
        QCOMPARE(qModule.RestoreSimulation(IdentityBytes(0, "/c/a.orvik", "/runs/r1", 2), 4), qint64(22));
        QCOMPARE(qModule.RestoreSimulation(IdentityBytes(0, sFile, "/runs/r1", 0), -1), qint64(11));
        QCOMPARE(qModule.m_qCalls, QStringList({"analyse:/runs/r1:4", "open:" + sFile + ":-1"}));
        QCOMPARE(qModule.RestoreSimulation(IdentityBytes(0, "/c/a.orvik", "/runs/r1", 0), -1), qint64(-1));

        const QByteArray qWhole = IdentityBytes(0, "/c/a.orvik", "/runs/r1", 0);
        // In turn: no bytes, a foreign module number, a cut inside the module number, a cut right
        // after the first string's length, a mode 3 bytes short, and a string claiming 0x7ffffff0
        // bytes with none following. The last must be refused without relying on that length.
        for (const QByteArray& q : {QByteArray(), IdentityBytes(1, "/c/a.orvik", "", 0), qWhole.left(4),
                                    qWhole.left(12), qWhole.left(qWhole.size() - 3),
                                    QByteArray(8, '\0') + QByteArray("\x7f\xff\xff\xf0", 4)})
            QCOMPARE(qModule.RestoreSimulation(q, -1), qint64(-1));
        // Still the two calls from the start: none of the refused identities got as far as opening
        // or analysing.
        QCOMPARE(qModule.m_qCalls.size(), 2);
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        // The simulation's own identity reads back the same way.
        CKovraSimulation qSimulation;
        // Uses the simulation's own writer in place of IdentityBytes, so a change of layout on one
        // side alone shows up here.
        qSimulation.SetMode(2);
        qSimulation.SetFileName("/c/b.orvik");
        qSimulation.SetString("Directory", "/runs/r2", QString());
        QVERIFY(qSimulation.MatchesIdentity(qSimulation.GetIdentity()));
        QCOMPARE(qModule.RestoreSimulation(qSimulation.GetIdentity(), 3), qint64(22));
        QCOMPARE(qModule.m_qCalls.last(), QString("analyse:/runs/r2:3"));
    }

    // Save and open go through the simulation file of the framework: the
    // settings come back in an edit simulation; an analysis simulation is
    // not saved; another module's file registers nothing.
    void saveAndOpen()
    {
        QTemporaryDir qDir;
        CScriptedPrompt qPrompt;
        CKovraSimulation* pSimulation = AddKovra(0);
        Activate(pSimulation->GetId());
        // A setting that is not at its default is needed; otherwise the reopened simulation could
        // match without the file having been read.
        pSimulation->SetString("Run.SolverPath", "/opt/kovra/bin/kovra", QString());
        const QString sPath = qDir.filePath("case.orvik");
        QVERIFY(m_pModule->SaveSimulation(sPath, pSimulation->GetId()));
        QCOMPARE(pSimulation->GetFileName(), sPath);
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));

        // The first simulation is still registered, so this opens a second, separate one beside
        // it, and pOpened shares nothing with pSimulation.
        const qint64 nOpened = m_pModule->OpenSimulation(sPath, View());
        CKovraSimulation* pOpened = CKovraModule::FindKovraSimulation(nOpened);
        QVERIFY(pOpened);
        QCOMPARE(pOpened->GetMode(), qint64(0));
        QCOMPARE(pOpened->GetBatch(), qint64(0));
        QCOMPARE(pOpened->GetString("Run.SolverPath", QString()), QString("/opt/kovra/bin/kovra"));

        CKovraSimulation* pAnalysis = AddKovra(2);
        // The refusal must come before the file is created, which is why the path is checked as
        // well as the result.
        QVERIFY(!m_pModule->SaveSimulation(qDir.filePath("analysis.orvik"), pAnalysis->GetId()));
        QVERIFY(!QFile::exists(qDir.filePath("analysis.orvik")));

        // Starts with the name of another module, followed by fields enough to get past the name.
        // The open must give -1, register nothing and tell the user.
        QFile qOther(qDir.filePath("other.orvik"));
        QVERIFY(qOther.open(QIODevice::WriteOnly));
        {
            QDataStream qStream(&qOther);
            qStream << QString("Tirsa") << 1.0 << 1.0 << QByteArray() << QByteArray() << QByteArray();
        }
        qOther.close();
        const int nBefore = CSimulationManager::Instance()->GetSimulationIds().size();
        QCOMPARE(m_pModule->OpenSimulation(qOther.fileName(), View()), qint64(-1));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), nBefore);
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Open Simulation:"));
    }

    // The selection rule behind "Modify".
    void selectionCompatibility_data()
    {
        QTest::addColumn<QVector<qint64>>("qMasks");
        QTest::addColumn<bool>("bCompatible");
        QTest::newRow("nothing") << QVector<qint64>{} << false;
        QTest::newRow("two zones") << QVector<qint64>{128, 128} << true;
        QTest::newRow("zone and body") << QVector<qint64>{128, 256} << false;
        // Being of one kind is not enough: two zones are compatible, two boundary conditions are
        // not, and a single one is.
        QTest::newRow("two boundary conditions") << QVector<qint64>{16, 16} << false;
        QTest::newRow("one boundary condition") << QVector<qint64>{16} << true;
        // A face is refused even alone, which is why the face rows of actionRules list no
        // "Modify".
        QTest::newRow("one face") << QVector<qint64>{64} << false;
        QTest::newRow("zone and warning cells") << QVector<qint64>{128, 16384} << false;
        QTest::newRow("polygon overlap") << QVector<qint64>{131072} << false;
    }

    void selectionCompatibility()
    {
        QFETCH(QVector<qint64>, qMasks);
        QFETCH(bool, bCompatible);
        CKovraSimulation* pSimulation = AddKovra(0);
        Select(pSimulation->GetId(), qMasks);
        // Asks the simulation directly, without Activate or any update of the window, so a failure
        // here points at the rule and not at the menus.
        QCOMPARE(pSimulation->IsSelectionCompatible(View()), bCompatible);
    }
};

int main(int argc, char** argv)
{
    // The directory must be set in the environment before the application starts, so that
    // preferences written by the tests land there and not in the user's own. It is removed when
    // main returns, after the whole run.
    QTemporaryDir qConfig;
    qputenv("XDG_CONFIG_HOME", qConfig.path().toUtf8());
    return RunStartupTest<TestKovraModule>(argc, argv);
}
#include "tst_kovramodule.moc"
