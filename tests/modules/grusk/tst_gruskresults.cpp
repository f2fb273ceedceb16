// Results of a Grusk run: CGNS series and layout-list names, blocks and
// boundary conditions built from CGNS files, solutions and time steps as the
// managers hold them, the analysis of run folders (echo file, layout lists,
// CGNS files) with its messages, the log items, the reload, later time steps
// and the CGNS import.
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafiltermanager.h"
#include "core/preferences.h"
#include "modules/grusk/grusklogitem.h"
#include "modules/grusk/grusksimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "solution/solutionmanager.h"
#include "solution/variablemanager.h"
#include "support/currentdirguard.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/testselectable.h"
#include "support/unsresultworld.h"

#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace UnsResultWorld;

namespace {

// init() adds the simulation to the first view only. A test that needs two views adds the second
// with AddSimulationToViewer before it makes or analyzes anything.
const qint64 s_nGruskResultView = 1;
const qint64 s_nGruskSecondView = 2;

// The wording tells which way the analysis went: this one when an echo file led to the plot
// folder, the next when the chosen folder held the results itself. Tests compare with startsWith,
// so text after these sentences is not checked.
const char* const s_szEchoQuestion = "Q:Transient Simulation:This simulation contains multiple time steps.";
const char* const s_szFolderQuestion =
    "Q:Transient Simulation:This folder contains a transient simulation with multiple time steps.";

// The simulation's view states as handed out and given back.
class CGruskResultSimulation : public CGruskSimulation
{
public:
    // The state spells out its view, "view 1" or "view 2", so a state handed back to the wrong
    // view would show up in m_qRestored.
    QByteArray SaveViewState(qint64 nViewId) override { return QByteArray("view ") + QByteArray::number(nViewId); }
    bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion) override
    {
        // One entry reads view:state:version, for example "1:view 1:1.7". Nothing in the scene
        // changes; the reload is only told that restoring worked.
        m_qRestored << QString("%1:%2:%3").arg(nViewId).arg(QString::fromLatin1(qState)).arg(dVersion);
        return true;
    }
    // Filled in call order. An empty list after a refused reload shows that the reload stopped
    // before touching the views.
    QStringList m_qRestored;
};

} // namespace

// Each test runs on its own temporary run folder, scripted prompt and simulation, made in init()
// and dropped in cleanup(). Tests write small result files, run the analysis, reload or import,
// and then read the outcome back from the simulation, the managers and the messages the prompt
// recorded.
class TestGruskResults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    CScriptedPrompt* m_pPrompt = nullptr;
    // Created first in init(), before anything can move the current directory, because the
    // analysis leaves it at the chosen folder.
    CCurrentDirGuard* m_pDirectory = nullptr;
    QTemporaryDir* m_pRun = nullptr;
    // Handed to CSimulationManager in init() and discarded there by its id in cleanup(), so this
    // class must not delete it.
    CGruskResultSimulation* m_pSimulation = nullptr;

    // An empty name gives the run folder itself, another name a path inside it. The path need not
    // exist, and several tests rely on that for missing files.
    QString Run(const QString& sName = QString()) const
    {
        return sName.isEmpty() ? m_pRun->path() : m_pRun->filePath(sName);
    }
    qint64 SimulationId() const { return m_pSimulation->GetId(); }

    // The prompt is passed along because the simulation takes its results folder from a folder
    // chooser, not from an argument.
    bool Analyze(const QString& sFolder) { return AnalyzeChosenFolder(*m_pPrompt, m_pSimulation, sFolder); }
    // Picks recorded prompt entries by kind and keeps their order: "Q:" for questions, "C:" for
    // errors, "D:" for the folder chooser and "O:" for the file chooser.
    QStringList Messages(const QString& sPrefix) const
    {
        QStringList q;
        for (const QString& s : m_pPrompt->m_qMessages)
            if (s.startsWith(sPrefix))
                q << s;
        return q;
    }
    QVector<CUnsBlock*> Blocks() const { return UnsResultWorld::Blocks(m_pSimulation); }
    QStringList BlockNames() const
    {
        QStringList q;
        for (CUnsBlock* p : Blocks())
            q << p->GetText(0);
        return q;
    }
    // Blocks and logs share the simulation's top-level item list, so the cast sorts them out and
    // item order is kept.
    QVector<CUnsLogItem*> Logs() const
    {
        QVector<CUnsLogItem*> q;
        for (CItem* p : m_pSimulation->GetItems(-1))
            if (auto* pLog = dynamic_cast<CUnsLogItem*>(p))
                q << pLog;
        return q;
    }
    QVector<double> Times() const { return UnsResultWorld::Times(m_pSimulation); }
    QStringList GridLevels(qint64 nItemId) const { return UnsResultWorld::GridLevels(SimulationId(), nItemId); }
    // Reads the steps at which a variable has a solution, while Times() reads the simulation's own
    // time list. Tests compare both, since a load has to fill the two alike.
    QVector<double> SolutionTimes(const QString& sVariable) const
    {
        return UnsResultWorld::SolutionTimes(SimulationId(), sVariable);
    }
    // The mask is a selectable type bit, such as 8 for ISO surfaces.
    int SelectablesOfMask(qint64 nViewId, qint64 nMask) const
    {
        return CSelectableManager::Instance()->GetSelectablesByMask(nViewId, SimulationId(), nMask).size();
    }

    // A run folder: "out/case.echo" naming the plot prefix "plot/case",
    // with the extra sections given.
    void WriteEcho(const QByteArray& qExtra, const QByteArray& qPrefix = "plot/case")
    {
        // The plot section comes first, so qExtra has to open its own "--" section and end with a
        // line break. The prefix is relative to the folder above "out", so "plot/case" means files
        // in Run("plot"). A failed QVERIFY leaves only this helper; the calling test goes on,
        // already marked as failed.
        QVERIFY(WriteText(Run("out/case.echo"), "--plot\n-prefix " + qPrefix + "\n" + qExtra));
    }
    // The CGNS files named by the list are made along with it, which is why boundary names are
    // passed. Tests that need a list with a missing or unreadable file write the list text
    // themselves with WriteText.
    void WriteList(const QString& sList, const QStringList& qFiles, const QStringList& qBCs = {"Wall_upper", "Inflow"})
    {
        QVERIFY(UnsResultWorld::WriteList(sList, qFiles, qBCs));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(StartResultTests(m_qConfig));
    }
    void init()
    {
        m_pDirectory = new CCurrentDirGuard;
        m_pPrompt = new CScriptedPrompt;
        m_pRun = new QTemporaryDir;
        // The "wing" folder exists in every test, so it can serve as results folder or as a
        // starting directory without further setup.
        QVERIFY(QDir().mkpath(Run("wing")));
        m_pSimulation = new CGruskResultSimulation;
        // Mode 2 is the analysis mode, the one in which a simulation holds results.
        m_pSimulation->SetMode(2);
        CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nGruskResultView);
    }
    void cleanup()
    {
        // Filters and plots refer to the simulation by id, so they are cleared while it still
        // exists.
        TestAnalysis::ClearRegistries();
        CSimulationManager::Instance()->DiscardSimulation(m_pSimulation->GetId());
        // Objects released with deleteLater are destroyed here, while the prompt and the run
        // folder are still there, and cannot leak into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_pPrompt;
        // Goes before m_pRun, whose destructor removes the folder from disk; until then the
        // current directory may still lie inside it.
        delete m_pDirectory;
        delete m_pRun;
    }

    // The step of series and layout-list names.
    void stepNames_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<qint64>("nStep"); // -1: no series file
        QTest::newRow("minus") << "case-t100.cgns" << qint64(100);
        // Two groups match here, and the one right before ".cgns" counts: 500, not 12. Leading
        // zeros do not make the number octal or change it.
        QTest::newRow("last group counts") << "wing-t12-t0500.cgns" << qint64(500);
        QTest::newRow("point and leading zeros") << "run.t0007.cgns" << qint64(7);
        // Matching is case-sensitive, so the upper-case form is no series file although its number
        // is readable.
        QTest::newRow("upper case") << "CASE-T5.CGNS" << qint64(-1);
        QTest::newRow("underscore") << "case_t5.cgns" << qint64(-1);
        // 4294967296 is 2 to the power of 32; a step kept in 32 bits would wrap to 0.
        QTest::newRow("64-bit step") << "big-t4294967296.cgns" << qint64(4294967296LL);
        // Twenty digits exceed the largest qint64, 9223372036854775807. The name is then refused,
        // not clamped to the maximum.
        QTest::newRow("beyond 64 bits") << "huge-t99999999999999999999.cgns" << qint64(-1);
        QTest::newRow("no digits") << "case-t.cgns" << qint64(-1);
    }
    void stepNames()
    {
        QFETCH(QString, sName);
        QFETCH(qint64, nStep);
        qint64 nRead = -1;
        // nRead counts only when the function returns true. A step is made of digits alone and
        // cannot be negative, so -1 is free to stand for "refused".
        QCOMPARE(ReadCgnsSeriesStep(sName, nRead) ? nRead : -1, nStep);
    }
    // Lists differ from CGNS names in how they report a missing step: the result is 0, so
    // "plain.fvlayout" and a list of step 0 look the same to the caller.
    void layoutListSteps()
    {
        QCOMPARE(ReadLayoutListStep("plain.fvlayout"), 0);
        QCOMPARE(ReadLayoutListStep("case.t200.fvlayout"), 200);
        // Only the file name is searched: the "t5" in the folder name is passed over and "t007"
        // gives 7.
        QCOMPARE(ReadLayoutListStep("/a.t5/run-t007.fvlayout"), 7);
        QCOMPARE(ReadLayoutListStep("RUN-T10.FVLAYOUT"), 0);
        // The same number that is a valid CGNS step is out of range for a list and gives 0.
        QCOMPARE(ReadLayoutListStep("run-t4294967296.fvlayout"), 0);
    }

    // Series of a folder: one file is none, steps ascend whatever the
    // names, the later name of one step wins, other names are ignored.
    void timeSeries()
    {
        const QString sDir = Run("series");
        // The content is no CGNS data on purpose: a series is found from file names alone, without
        // opening the files.
        QVERIFY(WriteText(sDir + "/case-t200.cgns", "x"));
        QCOMPARE(FindCgnsTimeSeries(sDir).size(), 0);
        QVERIFY(WriteText(sDir + "/b-t100.cgns", "x"));
        // Shares step 100 with "b-t100.cgns". By name "a" comes before "b", so the later
        // "b-t100.cgns" keeps the step, although this file was written after it.
        QVERIFY(WriteText(sDir + "/a.t100.cgns", "x"));
        QVERIFY(WriteText(sDir + "/CASE-T5.CGNS", "x"));
        QVERIFY(WriteText(sDir + "/case_t5.cgns", "x"));
        // A folder whose name fits the pattern must not enter the series as step 7.
        QVERIFY(QDir().mkpath(sDir + "/dir-t7.cgns"));
        const UnsTimeSeries qSeries = FindCgnsTimeSeries(sDir);
        QCOMPARE(qSeries.keys(), (QList<qint64>{100, 200}));
        QCOMPARE(qSeries[100], QDir(sDir).absoluteFilePath("b-t100.cgns"));
        // A missing folder gives an empty series, the same answer as a folder without one.
        QCOMPARE(FindCgnsTimeSeries(Run("missing")).size(), 0);
    }

    // One, no and three zones, blocks named by their zones.
    void blocksFromZones()
    {
        const QString sOne = Run("one.cgns"), sThree = Run("three.cgns");
        QVERIFY(WriteCgns(sOne, {Zone("Only", {"Wall_upper", "lowerwall", "Inflow"})}));
        QVERIFY(WriteCgns(sThree, {Zone("Left", {"a"}), Zone("Mid", {"b"}, 1),
                                        Zone("Right", {"c"}, 2)}));
        QSet<QString> qNames;
        // qNames collects the block names in use and is cleared before each call, so the calls do
        // not affect each other's naming. The empty wall map leaves boundary types to the name
        // rule.
        UnsBlockMap qMap = m_pSimulation->CreateBlocksFromCgns(sOne, sOne, qNames, UnsWallMap());
        QCOMPARE(qMap.size(), 1);
        QCOMPARE(qMap.first(), qint64(0));
        // BCs() gives name:type sorted by name, upper case before lower case. Type 0 is a wall and
        // 4 any other boundary here.
        QCOMPARE(BCs(Blocks()[0]), (QStringList{"Inflow:4", "Wall_upper:0", "lowerwall:0"}));
        qNames.clear();
        qMap = m_pSimulation->CreateBlocksFromCgns(sThree, sThree, qNames, UnsWallMap());
        // Block ids carry on from the block of the first file, so three zones get 1, 2 and 3.
        QCOMPARE(qMap.values(), (QList<qint64>{1, 2, 3}));
        // A file with a single zone names its block after the file, "one" and not "Only"; with
        // several zones each block takes its zone's name.
        QCOMPARE(BlockNames(), (QStringList{"one", "Left", "Mid", "Right"}));
        QCOMPARE(BCs(Blocks()[2]), QStringList{"b:4"});
        // A file with no zone (not CGNS here) still gives one block.
        const QString sNone = Run("none.cgns");
        QVERIFY(WriteText(sNone, "not cgns"));
        qNames.clear();
        // The block comes without boundary conditions. A caller that must refuse such a file has
        // to check it before creating blocks.
        QCOMPARE(m_pSimulation->CreateBlocksFromCgns(sNone, sNone, qNames, UnsWallMap()).size(), 1);
        QCOMPARE(BCs(Blocks().last()), QStringList());
    }

    // The wall rule, with and without the echo file's flags; faces that are
    // no wall are hidden in every view.
    void wallRule()
    {
        // The second view is added before the blocks are made, so both views get boundary
        // selectables whose visibility can be checked.
        CSimulationManager::Instance()->AddSimulationToViewer(SimulationId(), s_nGruskSecondView, -1);
        const QString sFile = Run("walls.cgns");
        QVERIFY(WriteCgns(sFile, {Zone("Z", {"Wall_upper", "lowerwall", "Inflow", "lower_wall"})}));
        QSet<QString> qNames;
        // An echo flag wins over the name in both directions: "Inflow" becomes a wall (0) and
        // "lower_wall" stops being one (4). The two names without a flag fall back to the name
        // rule.
        m_pSimulation->CreateBlocksFromCgns(sFile, sFile, qNames, {{"Inflow", true}, {"lower_wall", false}});
        CUnsBlock* pBlock = Blocks()[0];
        QCOMPARE(BCs(pBlock), (QStringList{"Inflow:0", "Wall_upper:0", "lower_wall:4", "lowerwall:0"}));
        for (qint64 nView : {s_nGruskResultView, s_nGruskSecondView}) {
            // The index follows the order in the file, not the sorted order of BCs(): 3 is
            // "lower_wall", flagged as no wall and hidden, and 1 is "lowerwall", which stays
            // visible.
            const QList<ISelectable*> qHidden = pBlock->GetBCSelectables(nView, 3);
            QCOMPARE(qHidden.size(), 1);
            QVERIFY(!qHidden[0]->IsVisible(false));
            QVERIFY(pBlock->GetBCSelectables(nView, 1)[0]->IsVisible(false));
        }
        // Without flags the name decides, whatever the case of "wall" in it.
        QCOMPARE(ResultBCType("Wall_upper", UnsWallMap()), 0);
        QCOMPARE(ResultBCType("Inflow", UnsWallMap()), 4);
    }

    // The quantity list with its field indexes, found again by name.
    void solutionsAndVariables()
    {
        const QString sFile = Run("flow.cgns");
        QVERIFY(WriteCgns(sFile, {Zone("Z", {"wall"})}));
        // The last argument is the time step under which the solution is entered.
        QVERIFY(m_pSimulation->RegisterSolutions({sFile}, sFile, 100));
        CVariableManager* pVariables = CVariableManager::Instance();
        QVector<qint64> qIds;
        // The coordinates are registered as variables next to the flow fields.
        for (const char* sz : {"X", "Y", "Z", "Density", "Pressure"})
            qIds << pVariables->FindVariableId(SimulationId(), sz, 1);
        QVERIFY(!qIds.contains(-1));
        QVERIFY(m_pSimulation->RegisterSolutions({sFile}, sFile, 200));
        // A second step of the same quantities must reuse the variable ids. New ids would break
        // whatever refers to a variable by its id.
        QCOMPARE(pVariables->FindVariableId(SimulationId(), "Pressure", 1), qIds[4]);
        // One variable, two solutions: each registration added its step to the same quantity.
        QCOMPARE(SolutionTimes("Pressure"), (QVector<double>{100, 200}));
    }

    // An echo file whose plot folder holds two step lists: the first
    // wording, both steps, blocks from the first list, and with Yes a grid
    // per block at the later step; the current directory comes back.
    void echoWithLayoutLists()
    {
        WriteEcho("--log\n-name conv\n-prefix log/conv.dat\n");
        WriteList(Run("plot/case.t100.fvlayout"), {"a100.cgns"});
        WriteList(Run("plot/case.t200.fvlayout"), {"a200.cgns"});
        QVERIFY(WriteText(Run("log/conv.dat"), "#-----\n#It\n#-----\n 1\n"));
        // Yes says the grid changes with time, so every step gets a grid entry of its own.
        m_pPrompt->m_bAnswerYes = true;
        QDir::setCurrent(m_pRun->path());
        QVERIFY(Analyze(Run()));
        // The analysis works in other folders on its way through the echo file and has to end in
        // the chosen one.
        QCOMPARE(QDir::currentPath(), QDir(Run()).absolutePath());
        QCOMPARE(Messages("Q:").size(), 1);
        QVERIFY(Messages("Q:")[0].startsWith(s_szEchoQuestion));
        QCOMPARE(Times(), (QVector<double>{100, 200}));
        QCOMPARE(Blocks().size(), 1);
        QCOMPARE(Blocks()[0]->GetString("Grid.AbsoluteFileName", QString()), Run("plot/a100.cgns"));
        // Entries read step@file. Level -1 is the grid that belongs to no step, taken from the
        // first list; Yes adds one level for each step, 100 with a100.cgns and 200 with a200.cgns.
        QCOMPARE(GridLevels(Blocks()[0]->GetId()), (QStringList{"-1@a100.cgns", "100@a100.cgns", "200@a200.cgns"}));
        QCOMPARE(SolutionTimes("Density"), (QVector<double>{100, 200}));
        QCOMPARE(Logs().size(), 1);
        // The "-name" of the log section wins; the file's own base name would be "conv" as well.
        QCOMPARE(Logs()[0]->GetText(0), QString("conv"));
        QCOMPARE(m_pSimulation->GetName(), QFileInfo(Run()).fileName() + "-Grusk");
        QCOMPARE(m_pSimulation->GetString("Directory", QString()), Run());
        // The analyzed folder is remembered as the recent directory.
        QCOMPARE(CPreferences::Instance().GetString("IO.RecentDirectory", QString()), Run());
        QCOMPARE(QSettings(QSettings::UserScope, "Tamrel", "Orvik").allKeys().isEmpty(), false);
        // The view starts at the first step, 100, not at the last one.
        QCOMPARE(CSimulationManager::Instance()->GetTime(s_nGruskResultView, SimulationId(), true), 100.0);
    }

    // Two lists and no echo file: the second wording, the name rule for
    // walls, no log items; a list without a step is step 0.
    void layoutFolder()
    {
        // Without an echo file there are no flags, so "lower_wall" is a wall by its name, unlike
        // in wallRule() where a flag says otherwise.
        WriteList(Run("wing/plain.fvlayout"), {"p.cgns"}, {"lower_wall", "Inflow"});
        WriteList(Run("wing/wing-t5.fvlayout"), {"q.cgns"}, {"lower_wall", "Inflow"});
        QVERIFY(Analyze(Run("wing")));
        QVERIFY(Messages("Q:")[0].startsWith(s_szFolderQuestion));
        // "plain.fvlayout" has no step and enters as 0, before step 5. The two lists together
        // already make a transient simulation.
        QCOMPARE(Times(), (QVector<double>{0, 5}));
        QCOMPARE(BCs(Blocks()[0]), (QStringList{"Inflow:4", "lower_wall:0"}));
        QVERIFY(Logs().isEmpty());
        // No means a static grid: only the grid of the first list.
        QCOMPARE(GridLevels(Blocks()[0]->GetId()), QStringList{"-1@p.cgns"});
        QCOMPARE(m_pSimulation->GetName(), QString("wing-Grusk"));
        QCOMPARE(m_pSimulation->GetToolTip(), Run("wing"));
    }

    // Echo log prefixes: a file, and "residual" beside residual.1 and
    // residual.2, named by the entry or by the files' complete base names.
    void echoLogItems()
    {
        // Five log sections: one exact file, one prefix matching two numbered files, the same
        // prefix with a name, a bare folder and a folder that does not exist. The last two must
        // give no items and must not fail the analysis.
        WriteEcho("--log\n-prefix log/hist.out\n--log\n-prefix log/residual\n--log\n-name res\n-prefix log/residual\n"
                  "--log\n-prefix log/\n--log\n-prefix nowhere/residual\n");
        QVERIFY(WriteCgns(Run("plot/case.cgns"), {Zone("Z", {"wall"})}));
        // No section names "log/other", so it shows that files are not picked up just for lying in
        // the log folder.
        for (const char* sz : {"log/hist.out", "log/residual.1", "log/residual.2", "log/other"})
            QVERIFY(WriteText(Run(sz), "#-----\n#A\n#-----\n 1\n"));
        QVERIFY(Analyze(Run()));
        QStringList qLogs;
        for (CUnsLogItem* p : Logs())
            qLogs << p->GetText(0) + "=" + QFileInfo(p->GetLogFileName()).fileName();
        // Items follow the order of the echo sections. Without "-name" the last extension is
        // dropped, so residual.1 and residual.2 both become "residual"; with it both become "res".
        // Equal names are allowed.
        QCOMPARE(qLogs, (QStringList{"hist=hist.out", "residual=residual.1", "residual=residual.2", "res=residual.1",
                                     "res=residual.2"}));
        QVERIFY(dynamic_cast<CGruskLogItem*>(Logs()[0]));
        QCOMPARE(Logs()[0]->GetLogRowCount(), qint64(1));
        // One file without a step: no time entered, the view time unset.
        QCOMPARE(m_pSimulation->GetTimeCount(), 0);
        // -1 means no time is set in the view, since a single file without a step enters none.
        QCOMPARE(CSimulationManager::Instance()->GetTime(s_nGruskResultView, SimulationId(), true), -1.0);
    }

    // A CGNS series through the echo file: the question, the series, no
    // log items; the flags of the echo file's boundaries hold.
    void echoSeries()
    {
        // "Inflow" would be no wall by its name; the "--bc" section makes it one, which the type 0
        // below confirms.
        WriteEcho("--log\n-prefix log/hist.out\n--bc\n-name Inflow\n-type wall\n");
        QVERIFY(WriteText(Run("log/hist.out"), "#-----\n#A\n#-----\n 1\n"));
        // Step 2 is written before step 1, so an order taken from file age would show as 2, 1.
        QVERIFY(WriteCgns(Run("plot/case-t2.cgns"), {Zone("Z", {"Inflow"}, 0.0)}));
        QVERIFY(WriteCgns(Run("plot/case-t1.cgns"), {Zone("Z", {"Inflow"}, 5.0)}));
        m_pPrompt->m_bAnswerYes = true;
        QVERIFY(Analyze(Run()));
        QCOMPARE(QDir::currentPath(), QDir(Run()).absolutePath());
        QVERIFY(Messages("Q:")[0].startsWith(s_szEchoQuestion));
        // The echo file names a log that exists, yet this branch, a CGNS series without layout
        // lists, enters no log items.
        QVERIFY(Logs().isEmpty());
        QVERIFY(m_pSimulation->GetRunState());
        QCOMPARE(Times(), (QVector<double>{1, 2}));
        QCOMPARE(BCs(Blocks()[0]), QStringList{"Inflow:0"});
        // The grid without a step comes from the lowest step, case-t1.cgns, and Yes adds one level
        // for each step.
        QCOMPARE(GridLevels(Blocks()[0]->GetId()), (QStringList{"-1@case-t1.cgns", "1@case-t1.cgns", "2@case-t2.cgns"}));
    }

    // Every failure of the analysis with its message; the current directory
    // is back wherever the echo file branch returns.
    void analysisFailures_data()
    {
        // "path" CGNS with fields, "path?" without, "path!" without zones,
        // "path=text" text files.
        QTest::addColumn<QStringList>("qFiles");
        // In a message "@" stands for the run folder, which differs in each test and is filled in
        // just before the comparison.
        QTest::addColumn<QString>("sMessage");
        const QString sNoPlot = "C:Analyze Error:Plot directory not found. Echo plot prefix: '%1', resolved to: '%2'";
        QTest::newRow("empty echo names no plot folder") << QStringList{"out/case.echo="} << sNoPlot.arg("", "");
        // The text is put together from QChar values because a zero character inside a plain
        // literal would end the string early.
        QTest::newRow("binary echo") << QStringList{QString("out/case.echo=") + QChar(0) + QChar(1) + "--"}
                                     << sNoPlot.arg("", "");
        // The message gives the prefix as written and the folder it leads to: "gone/case" is
        // looked for in "@/gone", the last part being the start of the file names.
        QTest::newRow("plot folder missing")
            << QStringList{"out/case.echo=--plot\n-prefix gone/case\n"} << sNoPlot.arg("gone/case", "@/gone");
        QTest::newRow("echo, no flow solution")
            << QStringList{"out/case.echo=--plot\n-prefix plot/case\n", "plot/x.cgns=not cgns"}
            << "C:Analyze Error:Failed to analyze simulation. No CGNS files with Flow Solution found in plot "
               "directory '@/plot'";
        // One stepped name makes no series, so two usable files remain and nothing says which is
        // meant. The analysis refuses here, whereas a reload takes the newest file.
        QTest::newRow("echo, two files no series")
            << QStringList{"out/case.echo=--plot\n-prefix plot/case\n", "plot/run-t1.cgns", "plot/final.cgns"}
            << "C:Analyze Error:Failed to analyze simulation. Multiple CGNS files (2) with Flow Solution exist in "
               "'@/plot'. Cannot determine which to use.";
        QTest::newRow("no files")
            << QStringList{} << "C:Analyze Error:Failed to analyze simulation. No fvlayout files found and no CGNS "
                                "files with non-empty Flow Solution in '@'";
        QTest::newRow("run-t1 and final")
            << QStringList{"run-t1.cgns", "final.cgns"}
            << "C:Analyze Error:Failed to analyze simulation. No fvlayout files found and multiple CGNS files (2) "
               "with Flow Solution exist in '@'. Cannot determine which to use.";
        // Ends right after the header, so a row adds the file names as further lines. The first
        // "=" splits path from text, as in the other text entries.
        const QString sList = "a-t1.fvlayout=" + UnsResultWorld::LayoutHeader();
        QTest::newRow("list naming a missing file")
            << QStringList{sList + "gone.cgns\n"}
            << "C:Analyze Error:Failed to read the grid of CGNS file: @/gone.cgns (named by @/a-t1.fvlayout)";
        QTest::newRow("list naming a text file")
            << QStringList{sList + "text.cgns\n", "text.cgns=HDF"}
            << "C:Analyze Error:Failed to read the grid of CGNS file: @/text.cgns (named by @/a-t1.fvlayout)";
        QTest::newRow("list naming a grid without zones")
            << QStringList{sList + "bare.cgns\n", "bare.cgns!"}
            << "C:Analyze Error:Failed to read the grid of CGNS file: @/bare.cgns (named by @/a-t1.fvlayout)";
        // Every file of a list is checked, not just the first: p1.cgns is complete, and p2.cgns
        // still fails the analysis.
        QTest::newRow("list naming a file without a flow solution")
            << QStringList{sList + "p1.cgns\np2.cgns\n", "p1.cgns", "p2.cgns?"}
            << "C:Analyze Error:Failed to read the flow solution of CGNS file: @/p2.cgns (named by @/a-t1.fvlayout)";
        QTest::newRow("list without its header")
            << QStringList{"a-t1.fvlayout=f.cgns\n", "f.cgns"}
            << "C:Analyze Error:The layout list @/a-t1.fvlayout does not begin with \"FIELDVIEW LAYOUT 1\".";
        QTest::newRow("list without CGNS files")
            << QStringList{sList + "notes.txt\n"}
            << "C:Analyze Error:The layout list @/a-t1.fvlayout names no CGNS file (no line ends in \".cgns\").";
        // Steps 1 and 2 are usable, yet the incomplete third step fails the whole analysis instead
        // of being left out. No list is involved, so the message has no "named by" part.
        QTest::newRow("series step whose grid reads without a flow solution")
            << QStringList{"run-t1.cgns", "run-t2.cgns", "run-t3.cgns?"}
            << "C:Analyze Error:Failed to read the flow solution of CGNS file: @/run-t3.cgns";
        QTest::newRow("series with a truncated file")
            << QStringList{"run-t1.cgns", "run-t2.cgns", "run-t3.cgns=\x89HDF\r\n"}
            << "C:Analyze Error:Failed to read the grid of CGNS file: @/run-t3.cgns";
        // The names would give steps 1 to 3, but none of the files has a usable solution, so the
        // answer is that nothing was found, not that one file failed to read.
        QTest::newRow("files without zones or solution")
            << QStringList{"empty-t1.cgns=", "nozone-t2.cgns!", "nosolution-t3.cgns?"}
            << "C:Analyze Error:Failed to analyze simulation. No fvlayout files found and no CGNS files with "
               "non-empty Flow Solution in '@'";
    }
    void analysisFailures()
    {
        QFETCH(QStringList, qFiles);
        QFETCH(QString, sMessage);
        for (const QString& sEntry : qFiles) {
            // Only the first "=" separates path and text; later ones belong to the text.
            const int n = sEntry.indexOf('=');
            // The endings "!" and "?" are tested before "=", so the text of a file entry must not
            // end in either of them.
            if (sEntry.endsWith('!'))
                QVERIFY(WriteCgns(Run(sEntry.chopped(1)), {}));
            else if (sEntry.endsWith('?'))
                QVERIFY(WriteCgns(Run(sEntry.chopped(1)), {Zone("Z", {"wall"}, 0.0, true)}));
            else if (n < 0)
                QVERIFY(WriteCgns(Run(sEntry), {Zone("Z", {"wall"})}));
            else
                QVERIFY(WriteText(Run(sEntry.left(n)), sEntry.mid(n + 1).toUtf8()));
        }
        const QString sBefore = Run("wing");
        // Starts in a folder other than the chosen one; otherwise the check at the end could not
        // tell whether the analysis moved the current directory.
        QDir::setCurrent(sBefore);
        QVERIFY(!Analyze(Run()));
        QStringList qErrors = Messages("C:");
        if (sMessage.isEmpty()) {
            QVERIFY(Messages("C:Analyze Error").isEmpty());
        } else {
            // One failure gives one message; a second, more general one on top of it would fail
            // here.
            QCOMPARE(qErrors.size(), 1);
            QCOMPARE(qErrors[0], QString(sMessage).replace('@', Run()));
        }
        QCOMPARE(QDir::currentPath(), QDir(Run()).absolutePath());
    }

    // Without a folder nothing is asked or told; a folder that is gone.
    void chooserOutcomes()
    {
        // No folder is queued in the prompt, which counts as a cancelled chooser. The single
        // recorded message is the chooser itself.
        QVERIFY(!m_pSimulation->SelectAndAnalyzeResults());
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QVERIFY(m_pPrompt->m_qMessages[0].startsWith("D:Select Fvlayout root files folder:"));
        QVERIFY(!Analyze(Run("gone")));
        QCOMPARE(Messages("C:"), QStringList{"C:Analyze Error:Failed to open folder"});
    }

    // The log item of a Grusk simulation: a three-column table with a text
    // cell, missing files and a failed re-read.
    void logItem()
    {
        // The second row has "n/a" under "Res", so that column mixes a number with text.
        const QString sLog = Run("hist.log");
        QVERIFY(WriteText(sLog, "#------ ------ ------\n#It     Res    Cfl\n#------ ------ ------\n"
                                     " 1      0.5    2\n 2      n/a    3\n"));
        const qint64 nId = m_pSimulation->AddLogItem("hist", sLog);
        auto* pLog = dynamic_cast<CGruskLogItem*>(m_pSimulation->FindItem(nId, -1));
        QVERIFY(pLog);
        QCOMPARE(pLog->GetLogHeaders().size(), 3);
        // One cell that is no number makes the whole column invalid, even though 0.5 above it
        // reads well.
        QCOMPARE(QVector<bool>({pLog->IsLogColumnValid(0), pLog->IsLogColumnValid(1), pLog->IsLogColumnValid(2)}),
                 (QVector<bool>{true, false, true}));
        // The number table holds 999999 in place of the unreadable cell, so rows and columns stay
        // aligned, while the text table keeps "n/a" as written.
        QCOMPARE(pLog->GetLogValues()[1][1], 999999.0);
        QCOMPARE(pLog->GetLogRows()[1][1], QString("n/a"));
        ISelectable* pMain = pLog->GetMainSelectable(s_nGruskResultView);
        QVERIFY(pMain);
        QCOMPARE(pMain->GetAnalyzeDataFilterList(), QVector<qint64>{6});
        QVERIFY(QFile::remove(sLog));
        // A failed re-read reports false and keeps the two rows read before, so a log that
        // vanishes does not empty its plots.
        QVERIFY(!pLog->ReadLogFile());
        QCOMPARE(pLog->GetLogRowCount(), qint64(2));
        // A missing log still gets its item, with no rows and no valid column, and the item
        // remembers the path.
        const qint64 nMissing = m_pSimulation->AddLogItem("gone", Run("gone.log"));
        CItem* pMissing = m_pSimulation->FindItem(nMissing, -1);
        QCOMPARE(pMissing->GetLogRowCount(), qint64(0));
        QVERIFY(!pMissing->IsLogColumnValid(0));
        QCOMPARE(pMissing->GetLogFileName(), Run("gone.log"));
    }

    // A full reload with two views, an ISO surface in each and an analysis
    // item: the ISO surfaces go, the filter, the item and both view states
    // come back; two more lists that appeared meanwhile are loaded.
    void fullReload()
    {
        TestAnalysis::ClearRegistries();
        CTestAnalysisKinds qKinds;
        CSimulationManager::Instance()->AddSimulationToViewer(SimulationId(), s_nGruskSecondView, -1);
        WriteList(Run("wing/r-t1.fvlayout"), {"r1.cgns"});
        QVERIFY(Analyze(Run("wing")));
        // The pointers are not kept: the selectables are reached through the selectable manager,
        // and the reload removes them.
        new CTestSelectable(8, SimulationId(), s_nGruskResultView);
        new CTestSelectable(8, SimulationId(), s_nGruskSecondView);
        auto* pFilter = new CTestDataFilter(7, SimulationId(), s_nGruskResultView, -1);
        pFilter->SetPropertyString("Name", "probe");
        // The key is taken before the reload, since the filter may be replaced and pFilter must
        // not be used afterwards.
        const QByteArray qKey = pFilter->SaveToByteArray();
        auto* pPlot = new CTestAnalyzeItem(4);
        // The plot draws on the filter, so the reload has to carry both over for the plot to keep
        // its source.
        pPlot->AddDataSource(TestAnalysis::SourceOn(pPlot, pFilter, {-2}));
        WriteList(Run("wing/r-t2.fvlayout"), {"r2.cgns"});
        WriteList(Run("wing/r-t3.fvlayout"), {"r3.cgns"});

        QVERIFY(m_pSimulation->ReloadAllData());
        // Runs pending deletions, so the counts below do not include objects already released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(SelectablesOfMask(s_nGruskResultView, 8) + SelectablesOfMask(s_nGruskSecondView, 8), 0);
        // Each view gets back the state saved for it, once, in the order of the views.
        QCOMPARE(m_pSimulation->m_qRestored, (QStringList{"1:view 1:1.7", "2:view 2:1.7"}));
        QCOMPARE(Times(), (QVector<double>{1, 2, 3}));
        // The old block is replaced; a reload that only added would give two.
        QCOMPARE(Blocks().size(), 1);
        QCOMPARE(SolutionTimes("Density"), (QVector<double>{1, 2, 3}));
        auto* pAfter = dynamic_cast<CTestDataFilter*>(CDataFilterManager::Instance()->FindFilterByKey(qKey));
        QVERIFY(pAfter);
        QCOMPARE(pAfter->GetName(), QString("probe"));
        // The same plot object must survive, not an equal copy, as others may hold its pointer.
        QCOMPARE(CAnalyzeItemManager::Instance()->GetItems(), (QVector<CAnalyzeItem*>{pPlot}));
    }

    // A reload that finds no usable results keeps everything and says
    // why: the folder is gone, holds nothing, its plot folder went away, a
    // list names a grid that does not read or is not there, or a list lacks
    // its header.
    void reloadWithoutResults_data()
    {
        // The folder, relative to the run folder, that the simulation is pointed at before the
        // reload.
        QTest::addColumn<QString>("sDirectory");
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("folder gone") << "gone" << "The results folder @/gone does not exist.";
        QTest::newRow("folder empty")
            << "empty" << "No layout lists and no CGNS files with a flow solution were found in @/empty.";
        QTest::newRow("plot folder gone")
            << "run" << "Plot directory not found. Echo plot prefix: 'plot/case', resolved to: '@/run/plot'";
        QTest::newRow("grid unreadable")
            << "broken" << "Failed to read the grid of CGNS file: @/broken/b.cgns (named by @/broken/b-t1.fvlayout)";
        QTest::newRow("list naming a missing file")
            << "missing" << "Failed to read the grid of CGNS file: @/missing/gone.cgns (named by @/missing/m-t1.fvlayout)";
        QTest::newRow("list without its header")
            << "headless" << "The layout list @/headless/h-t1.fvlayout does not begin with \"FIELDVIEW LAYOUT 1\".";
    }
    void reloadWithoutResults()
    {
        QFETCH(QString, sDirectory);
        QFETCH(QString, sMessage);
        QVERIFY(WriteCgns(Run("wing/one.cgns"), {Zone("Z", {"wall"})}));
        // A good analysis comes first, so that there is a block that a careless reload could lose.
        QVERIFY(Analyze(Run("wing")));
        QVERIFY(QDir().mkpath(Run("empty")));
        // The folder "run/plot" is never made, which is what the "plot folder gone" row needs.
        QVERIFY(WriteText(Run("run/log/case.echo"), "--plot\n-prefix plot/case\n"));
        QVERIFY(WriteText(Run("broken/b-t1.fvlayout"), UnsResultWorld::LayoutHeader() + "b.cgns\n"));
        QVERIFY(WriteText(Run("broken/b.cgns"), "not cgns"));
        QVERIFY(WriteText(Run("missing/m-t1.fvlayout"), UnsResultWorld::LayoutHeader() + "gone.cgns\n"));
        QVERIFY(WriteCgns(Run("headless/h.cgns"), {Zone("Z", {"wall"})}));
        QVERIFY(WriteText(Run("headless/h-t1.fvlayout"), "h.cgns\n"));
        // The reload takes its folder from this property and asks no one, so changing it is enough
        // to aim the reload at one of the bad folders.
        m_pSimulation->SetString("Directory", Run(sDirectory), QString());
        QVERIFY(!m_pSimulation->ReloadAllData());
        // The results have to be checked before anything is removed; if the old blocks went first,
        // this count would drop.
        QCOMPARE(Blocks().size(), 1);
        QVERIFY(m_pSimulation->m_qRestored.isEmpty());
        QCOMPARE(Messages("C:"), QStringList{"C:Reload Error:" + QString(sMessage).replace('@', Run()) +
                                             "\n\nThe simulation was left as it was."});
    }

    // Reload and later steps follow the echo file to the plot folder, as
    // the analysis does, and bring the echo file's log items back.
    void reloadThroughEchoFile()
    {
        QVERIFY(WriteText(Run("run/log/case.echo"), "--plot\n-prefix plot/case\n--log\n-prefix log/hist.log\n"));
        QVERIFY(WriteText(Run("run/log/hist.log"), "#-----\n#It\n#-----\n 1\n"));
        WriteList(Run("run/plot/case.t1.fvlayout"), {"case1.cgns"});
        WriteList(Run("run/plot/case.t2.fvlayout"), {"case2.cgns"});
        QVERIFY(Analyze(Run("run")));
        // Moves out of the results folder, so the relative prefixes "plot/case" and "log/hist.log"
        // work only if they are resolved from the stored folder.
        QVERIFY(QDir::setCurrent(Run()));
        const int nItems = m_pSimulation->GetItems(-1).size();
        // One block and one log item. The same count after the reload shows that the log was
        // neither lost nor doubled.
        QCOMPARE(nItems, 2);
        QVERIFY(m_pSimulation->ReloadAllData());
        QCOMPARE(m_pSimulation->GetItems(-1).size(), nItems);
        QCOMPARE(Times(), (QVector<double>{1, 2}));
        WriteList(Run("run/plot/case.t3.fvlayout"), {"case3.cgns"});
        // The new list lies in the plot folder, not in the simulation's own folder, so it is found
        // only by following the echo file again.
        QVERIFY(m_pSimulation->LoadAdditionalTimeSteps());
        QCOMPARE(Times(), (QVector<double>{1, 2, 3}));
        QCOMPARE(SolutionTimes("Density"), (QVector<double>{1, 2, 3}));
    }

    // With no series, the reload takes the newest of several CGNS files.
    void reloadTakesNewestFile()
    {
        QVERIFY(WriteCgns(Run("wing/first.cgns"), {Zone("First", {"wall"})}));
        QVERIFY(Analyze(Run("wing")));
        QVERIFY(WriteCgns(Run("wing/second.cgns"), {Zone("Second", {"wall"})}));
        // The second argument orders the files by age; the larger value is the newer file.
        QVERIFY(SetFileTime(Run("wing/first.cgns"), 10));
        QVERIFY(SetFileTime(Run("wing/second.cgns"), 20));
        QVERIFY(m_pSimulation->ReloadAllData());
        QCOMPARE(Blocks()[0]->GetString("Grid.AbsoluteFileName", QString()), Run("wing/second.cgns"));
        // Both files now have the same time, and the tie goes to the first by name.
        QVERIFY(SetFileTime(Run("wing/second.cgns"), 10));
        QVERIFY(m_pSimulation->LoadResults());
        // LoadResults() on its own adds to the existing blocks, so the newly read one is the last.
        QCOMPARE(Blocks().last()->GetString("Grid.AbsoluteFileName", QString()), Run("wing/first.cgns"));
    }

    // Later steps: 250 and 300 after 100 and 200; 150 is ignored, a new
    // list without CGNS files enters nothing; a series adds its new files.
    void additionalSteps()
    {
        WriteList(Run("wing/c-t100.fvlayout"), {"c100.cgns"});
        WriteList(Run("wing/c-t200.fvlayout"), {"c200.cgns"});
        QVERIFY(Analyze(Run("wing")));
        // No list has come since the analysis, so there is nothing to load and the answer is
        // false.
        QVERIFY(!m_pSimulation->LoadAdditionalTimeSteps());
        WriteList(Run("wing/c-t300.fvlayout"), {"c300.cgns"});
        WriteList(Run("wing/c-t250.fvlayout"), {"c250.cgns"});
        // Only steps after the last loaded one, 200, are taken. Step 150 would have to be slotted
        // in between and is left out.
        WriteList(Run("wing/c-t150.fvlayout"), {"c150.cgns"});
        // A list that names no CGNS file is passed over without spoiling the load of 250 and 300.
        // In a first analysis such a list is an error.
        QVERIFY(WriteText(Run("wing/c-t400.fvlayout"), "readme.txt\n"));
        QVERIFY(m_pSimulation->LoadAdditionalTimeSteps());
        QCOMPARE(Times(), (QVector<double>{100, 200, 250, 300}));
        // The question was answered No, so the grid is static and later steps add solutions but no
        // grid levels.
        QCOMPARE(GridLevels(Blocks()[0]->GetId()).size(), 1);

        // After an import the property holds a file instead of a folder; then no later steps are
        // loaded.
        m_pSimulation->SetString("Directory", Run("wing/c100.cgns"), QString());
        QVERIFY(!m_pSimulation->LoadAdditionalTimeSteps());
    }

    // The import: a missing or foreign file is told and creates nothing;
    // imports add blocks beside the existing ones. (The CGNS library writes
    // and reports no name longer than 32 characters, so the length check is
    // tested on its own in the Tirsa results.)
    void importCgns()
    {
        const QString sZoned = Run("zoned.cgns"), sGood = Run("wing.final.cgns");
        // A name of 32 characters is the longest the CGNS library takes, so this boundary sits
        // right at the limit and must be accepted.
        QVERIFY(WriteCgns(sZoned, {Zone("A", {"ok"}), Zone("B", {QString(32, 'x')}, 1)}));
        QVERIFY(WriteCgns(sGood, {Zone("Z", {"wall", "far"})}));
        QVERIFY(WriteText(Run("text.cgns"), "not cgns"));
        // Each ImportCgns() call below takes the next file, in this order: two refusals, then two
        // imports.
        m_pPrompt->m_qFiles << Run("gone.cgns") << Run("text.cgns") << sZoned << sGood;
        QVERIFY(!m_pSimulation->ImportCgns());
        QVERIFY(m_pPrompt->m_qMessages[0].startsWith("O:Select CGNS File:"));
        QVERIFY(m_pPrompt->m_qMessages[0].endsWith(":CGNS Files (*.cgns);;All Files (*)"));
        QVERIFY(!m_pSimulation->ImportCgns());
        // Each refusal names the file and why: gone, or what the CGNS
        // library says of it.
        const QString sRefused = "C:Import CGNS Files Error:The selected file does not exist or is invalid.\n";
        const QStringList qRefusals = Messages("C:");
        QCOMPARE(qRefusals.size(), 2);
        QCOMPARE(qRefusals[0], sRefused + Run("gone.cgns") + ": it does not exist");
        // The wording after the file name comes from the CGNS library, so the test asks only that
        // there is some.
        QVERIFY2(qRefusals[1].startsWith(sRefused + Run("text.cgns") + ": ") &&
                     qRefusals[1].size() > (sRefused + Run("text.cgns") + ": ").size(),
                 qPrintable(qRefusals[1]));
        QVERIFY(Blocks().isEmpty());
        QVERIFY(m_pSimulation->ImportCgns());
        QVERIFY(m_pSimulation->ImportCgns());
        // The names come from different parts: the single-zone block takes "wing", up to the first
        // dot of the file name, while the simulation takes "wing.final", up to the last.
        QCOMPARE(BlockNames(), (QStringList{"A", "B", "wing"}));
        QCOMPARE(m_pSimulation->GetName(), QString("wing.final-Grusk"));
        // An import stores the file's own path here, where an analysis stores a folder. Code that
        // reads this property has to cope with both.
        QCOMPARE(m_pSimulation->GetString("Directory", QString()), sGood);
        QCOMPARE(m_pSimulation->GetTimeCount(), 0);
        QCOMPARE(BCs(Blocks()[2]), (QStringList{"far:4", "wall:0"}));
        // LoadResults then works in the file's folder.
        QVERIFY(m_pSimulation->LoadResults());
    }
};

// Supplies main() with a Qt application object, which the widgets and the event calls in the tests
// need. The moc include after it is required because the Q_OBJECT class is declared in a source
// file.
QTEST_MAIN(TestGruskResults)
#include "tst_gruskresults.moc"
