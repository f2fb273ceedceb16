// Results of a Tirsa run: layout-list names and order, CGNS folders and
// series, what the grid and solution managers hold for moving and static
// grids, the boundary-condition rules, the echo file's logs, the CGNS import,
// later steps, the choice of the newest file and a reload whose folder is
// gone.
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafiltermanager.h"
#include "core/preferences.h"
#include "modules/tirsa/tirsamodule.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unslogitem.h"
#include "solution/solutionmanager.h"
#include "solution/variablemanager.h"
#include "support/currentdirguard.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/unsresultworld.h"
#include "support/unsviewworld.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace UnsResultWorld;

namespace {

const qint64 s_nTirsaResultView = 1;
const qint64 s_nTirsaSecondView = 2;

// The module's reload command, reached as the main window reaches it.
struct CReloadingTirsaModule : CTirsaModule {
    using CTirsaModule::ReloadAllData;
};

// A simulation whose name check refuses one name, as the real check refuses
// names longer than the CGNS library writes.
struct CRefusingTirsa : CTirsaSimulation {
    QString m_sRefused;
    bool AcceptBCNames(const QStringList& qNames) const override
    {
        return !qNames.contains(m_sRefused) && CTirsaSimulation::AcceptBCNames(qNames);
    }
};

} // namespace

class TestTirsaResults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    CScriptedPrompt* m_pPrompt = nullptr;
    CCurrentDirGuard* m_pDirectory = nullptr;
    QTemporaryDir* m_pRun = nullptr;
    CTirsaSimulation* m_pSimulation = nullptr;

    QString Run(const QString& sName = QString()) const
    {
        return sName.isEmpty() ? m_pRun->path() : m_pRun->filePath(sName);
    }
    qint64 SimulationId() const { return m_pSimulation->GetId(); }
    bool Analyze(const QString& sFolder) { return AnalyzeChosenFolder(*m_pPrompt, m_pSimulation, sFolder); }
    QVector<CUnsBlock*> Blocks() const { return UnsResultWorld::Blocks(m_pSimulation); }
    QVector<double> Times() const { return UnsResultWorld::Times(m_pSimulation); }
    QStringList Questions() const { return m_pPrompt->m_qMessages.filter(QRegularExpression("^Q:")); }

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
        m_pSimulation = new CTirsaSimulation;
        m_pSimulation->SetMode(2);
        CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nTirsaResultView);
    }
    void cleanup()
    {
        CSimulationManager::Instance()->DiscardSimulation(m_pSimulation->GetId());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_pPrompt;
        delete m_pDirectory;
        delete m_pRun;
    }

    // Layout-list names: the step, the time list and where the blocks come
    // from; a single list asks nothing.
    void layoutListNames_data()
    {
        QTest::addColumn<QStringList>("qLists");
        QTest::addColumn<QVector<double>>("qTimes");
        QTest::addColumn<QString>("sGrid");
        // The blocks keep the absolute path of the first list's CGNS file.
        QTest::newRow("no step") << QStringList{"run.fvlayout"} << QVector<double>{0} << "f0.cgns";
        QTest::newRow("leading zeros") << QStringList{"run-t007.fvlayout"} << QVector<double>{7} << "f0.cgns";
        QTest::newRow("upper case listed, step 0")
            << QStringList{"RUN-T10.FVLAYOUT"} << QVector<double>{0} << "f0.cgns";
        QTest::newRow("beyond 32 bits") << QStringList{"run-t4294967296.fvlayout"} << QVector<double>{0}
                                        << "f0.cgns";
        QTest::newRow("name order, not step order")
            << QStringList{"run-t20.fvlayout", "run-t100.fvlayout"} << QVector<double>{20, 100} << "f1.cgns";
    }
    void layoutListNames()
    {
        QFETCH(QStringList, qLists);
        QFETCH(QVector<double>, qTimes);
        QFETCH(QString, sGrid);
        for (int i = 0; i < qLists.size(); ++i)
            QVERIFY(WriteList(Run(qLists[i]), {QString("f%1.cgns").arg(i)}));
        QVERIFY(Analyze(Run()));
        QCOMPARE(Times(), qTimes);
        QCOMPARE(Blocks().size(), 1);
        QCOMPARE(Blocks()[0]->GetString("Grid.AbsoluteFileName", QString()), QDir(Run()).absoluteFilePath(sGrid));
        QCOMPARE(GridLevels(SimulationId(), Blocks()[0]->GetId()), QStringList{"-1@" + sGrid});
        QCOMPARE(Questions().size(), qLists.size() > 1 ? 1 : 0);
        QCOMPARE(m_pSimulation->GetName(), QFileInfo(Run()).fileName() + "-Tirsa");
    }

    // A saved analysis case read again takes its results only when they
    // still hold a zone for every block it saved; a block whose zone is
    // gone is named, and no step is bound to the blocks.
    void savedBlocksAgainstTheResults_data()
    {
        QTest::addColumn<QStringList>("qZonesNow");
        QTest::addColumn<QString>("sMissing"); // empty: the results are taken
        QTest::newRow("both zones") << QStringList{"A", "B"} << QString();
        QTest::newRow("second zone gone") << QStringList{"A"} << "\"B\"";
    }
    void savedBlocksAgainstTheResults()
    {
        QFETCH(QStringList, qZonesNow);
        QFETCH(QString, sMissing);
        const QString sGrid = Run("two/f.cgns");
        QVERIFY(WriteCgns(sGrid, {Zone("A", {"wall"}), Zone("B", {"wall"}, 2.0)}));
        QVERIFY(WriteText(Run("two/run.fvlayout"), LayoutHeader() + "f.cgns\n"));
        QVERIFY(Analyze(Run("two")));
        QCOMPARE(Blocks().size(), 2);
        const QString sFile = Run("two/case.orvik");
        QVERIFY(CSimulationFile::Save(sFile, "Tirsa", m_pSimulation, -1));
        QVector<CgnsFixture::SZone> qNow;
        for (int i = 0; i < qZonesNow.size(); ++i)
            qNow << Zone(qZonesNow[i], {"wall"}, 2.0 * i);
        QVERIFY(WriteCgns(sGrid, qNow));

        const qint64 nId = CSimulationFile::Open(sFile, "Tirsa", [] { return new CTirsaSimulation; }, s_nTirsaResultView);
        auto* pOpened = dynamic_cast<CTirsaSimulation*>(CSimulationManager::Instance()->GetSimulation(nId));
        QVERIFY2(pOpened, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QString sError;
        const bool bLoaded = pOpened->LoadSavedResults(sError);
        CSimulationManager::Instance()->DiscardSimulation(nId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bLoaded, sMissing.isEmpty());
        if (!sMissing.isEmpty())
            QVERIFY2(sError.contains("hold no zone for the saved blocks " + sMissing + ".") &&
                         sError.contains(QDir(Run("two")).absolutePath()),
                     qPrintable(sError));
    }

    // One file with a flow solution is step 0 without a time; of
    // run-t5.cgns and run.t5.cgns the later name wins.
    void cgnsFolders()
    {
        QVERIFY(WriteCgns(Run("one/solo.cgns"), {Zone("Z", {"wall"})}));
        QVERIFY(Analyze(Run("one")));
        QCOMPARE(m_pSimulation->GetTimeCount(), 0);
        QCOMPARE(SolutionTimes(SimulationId(), "Density"), QVector<double>{0});
        QCOMPARE(CSimulationManager::Instance()->GetTime(s_nTirsaResultView, SimulationId(), true), -1.0);

        QVERIFY(WriteText(Run("same/run-t5.cgns"), "x"));
        QVERIFY(WriteText(Run("same/run.t5.cgns"), "x"));
        QVERIFY(WriteText(Run("same/run-t6.cgns"), "x"));
        QCOMPARE(FindCgnsTimeSeries(Run("same")).value(5), QDir(Run("same")).absoluteFilePath("run.t5.cgns"));
    }

    // Moving grid: one grid per block and step from that step's file, the
    // first step too; static grid: the first file's grid for all times. The views'
    // time is set only where it was unset.
    void movingAndStaticGrids_data()
    {
        QTest::addColumn<bool>("bMoving");
        QTest::addColumn<QStringList>("qGrids");
        QTest::newRow("moving") << true << QStringList{"-1@s-t1.cgns", "1@s-t1.cgns", "2@s-t2.cgns"};
        QTest::newRow("static") << false << QStringList{"-1@s-t1.cgns"};
    }
    void movingAndStaticGrids()
    {
        QFETCH(bool, bMoving);
        QFETCH(QStringList, qGrids);
        QVERIFY(WriteCgns(Run("s-t1.cgns"), {Zone("A", {"wall"}), Zone("B", {"far"}, 1.0)}));
        QVERIFY(WriteCgns(Run("s-t2.cgns"), {Zone("A", {"wall"}, 5.0), Zone("B", {"far"}, 6.0)}));
        CSimulationManager::Instance()->SetTime(s_nTirsaResultView, SimulationId(), 2.0);
        m_pPrompt->m_bAnswerYes = bMoving;
        QVERIFY(Analyze(Run()));
        QCOMPARE(Blocks().size(), 2);
        for (CUnsBlock* p : Blocks())
            QCOMPARE(GridLevels(SimulationId(), p->GetId()), qGrids);
        QCOMPARE(SolutionTimes(SimulationId(), "X"), (QVector<double>{1, 2}));
        QCOMPARE(SolutionTimes(SimulationId(), "Pressure"), (QVector<double>{1, 2}));
        QCOMPARE(CSimulationManager::Instance()->GetTime(s_nTirsaResultView, SimulationId(), true), 2.0);
    }

    // A series said not to move whose second step has another vertex
    // count: asked again, read as moving (each step on its own grid) or
    // refused naming the file, before any block is made.
    void seriesOfAnotherVertexCount_data()
    {
        QTest::addColumn<bool>("bMoving");
        QTest::newRow("read as moving") << true;
        QTest::newRow("refused") << false;
    }
    void seriesOfAnotherVertexCount()
    {
        QFETCH(bool, bMoving);
        QVERIFY(WriteCgns(Run("s-t1.cgns"), {Zone("A", {"wall"})}));
        CgnsFixture::SZone qFine = CgnsFixture::HexBlock(3, 2, 2);
        qFine.m_sName = "A";
        qFine.m_qFields = {{"Density", QVector<double>(12, 1.5)}, {"Pressure", QVector<double>(12, 2e5)}};
        QVERIFY(WriteCgns(Run("s-t2.cgns"), {qFine}));
        m_pPrompt->m_qAnswers << false << bMoving;
        QCOMPARE(Analyze(Run()), bMoving);
        QCOMPARE(Questions().size(), 2);
        QVERIFY2(Questions()[1].contains(Run("s-t2.cgns") + " has 12 vertices in 1 zones where the first time "
                                                            "step's grid has 8 vertices in 1 zones."),
                 qPrintable(Questions()[1]));
        if (!bMoving) {
            QVERIFY(Blocks().isEmpty());
            QCOMPARE(m_pPrompt->m_qMessages.last(),
                     "C:Analyze Error:The time step " + Run("s-t2.cgns") +
                         " was not read: its grid has 12 vertices where the first time step's grid has 8, so its "
                         "values cannot be shown on a fixed grid.");
            return;
        }
        QCOMPARE(Blocks().size(), 1);
        QCOMPARE(GridLevels(SimulationId(), Blocks()[0]->GetId()),
                 (QStringList{"-1@s-t1.cgns", "1@s-t1.cgns", "2@s-t2.cgns"}));
        QVERIFY(m_pSimulation->IsMovingGridResults());
    }

    // The name rule, the echo file's overrides and the length check.
    void boundaryConditions()
    {
        QCOMPARE(ResultBCType("inner_Wall_2", {}), 0);
        QCOMPARE(ResultBCType("WALLS", {}), 0);
        QCOMPARE(ResultBCType("farfield", {}), 4);
        const UnsWallMap qEcho{{"wing", true}, {"WALL_OUT", false}};
        QCOMPARE(ResultBCType("wing", qEcho), 0);
        QCOMPARE(ResultBCType("WALL_OUT", qEcho), 4);
        QCOMPARE(ResultBCType("side_wall", qEcho), 0);
        QVERIFY(ValidateBCNames({QString(32, 'a')}));
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
        QVERIFY(!ValidateBCNames({QString(33, 'b'), "ok", QString(40, 'c')}));
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        const QString sMessage = m_pPrompt->m_qMessages[0];
        QVERIFY(sMessage.startsWith("C:Invalid BC Names:The following BC names exceed 32 characters"));
        QVERIFY(sMessage.contains(QString("\"%1\" (33 characters)\n").arg(QString(33, 'b'))));
        QVERIFY(sMessage.contains(QString("\"%1\" (40 characters)\n").arg(QString(40, 'c'))));
        QVERIFY(!sMessage.contains("\"ok\""));
    }

    // A log prefix "residual" beside residual.dat and residual_2.dat.
    void echoLogPrefix()
    {
        QVERIFY(WriteText(Run("out/run.echo"), "--plot\n-prefix plot/r\n--log\n-prefix logs/residual\n"));
        QVERIFY(WriteCgns(Run("plot/r.cgns"), {Zone("Z", {"wall"})}));
        QVERIFY(WriteText(Run("logs/residual.dat"), "#-----\n#A\n#-----\n 1\n"));
        QVERIFY(WriteText(Run("logs/residual_2.dat"), "#-----\n#A\n#-----\n 1\n"));
        QVERIFY(Analyze(Run()));
        QStringList qNames;
        for (CItem* p : m_pSimulation->GetItems(-1))
            if (dynamic_cast<CUnsLogItem*>(p))
                qNames << p->GetText(0);
        QCOMPARE(qNames, (QStringList{"residual", "residual_2"}));
    }

    // The import names the simulation after the file and adds no time.
    void importCgns()
    {
        QVERIFY(WriteCgns(Run("grid.v2.cgns"), {Zone("A", {"ok"}), Zone("B", {"wall"}, 1.0)}));
        QVERIFY(m_pSimulation->ImportCgnsFile(Run("grid.v2.cgns")));
        QCOMPARE(m_pSimulation->GetName(), QString("grid.v2-Tirsa"));
        QCOMPARE(m_pSimulation->GetString("Directory", QString()), QFileInfo(Run("grid.v2.cgns")).absoluteFilePath());
        QCOMPARE(m_pSimulation->GetTimeCount(), 0);
        QCOMPARE(Blocks().size(), 2);
        QCOMPARE(CPreferences::Instance().GetString("IO.RecentDirectory", QString()), QFileInfo(Run()).absoluteFilePath());

        // A file whose names are refused leaves the simulation as it was:
        // name, tool tip, "Directory", blocks and the undo stack.
        auto* pRefusing = new CRefusingTirsa;
        pRefusing->m_sRefused = "wall";
        pRefusing->SetMode(2);
        const qint64 nRefusing = CSimulationManager::Instance()->AddSimulation(pRefusing, s_nTirsaSecondView);
        pRefusing->SetName("Before");
        pRefusing->SetToolTip("/before");
        pRefusing->SetString("Directory", "/before", QString());
        const int nUndos = pRefusing->GetUndoCount();
        pRefusing->startAction();
        QVERIFY(!pRefusing->ImportCgnsFile(Run("grid.v2.cgns")));
        pRefusing->endAction(false);
        QCOMPARE(pRefusing->GetName(), QString("Before"));
        QCOMPARE(pRefusing->GetToolTip(), QString("/before"));
        QCOMPARE(pRefusing->GetString("Directory", QString()), QString("/before"));
        QVERIFY(UnsResultWorld::Blocks(pRefusing).isEmpty());
        QCOMPARE(pRefusing->GetUndoCount(), nUndos);
        CSimulationManager::Instance()->DiscardSimulation(nRefusing);
    }

    // Lists 10, 12, 15 and 20 after a load ending at 12 add 15 and 20;
    // nothing new, or a "Directory" that is a file, gives false.
    void additionalData()
    {
        QVERIFY(WriteList(Run("c-t10.fvlayout"), {"a.cgns"}));
        QVERIFY(WriteList(Run("c-t12.fvlayout"), {"b.cgns"}));
        QVERIFY(Analyze(Run()));
        QVERIFY(WriteList(Run("c-t15.fvlayout"), {"c.cgns"}));
        QVERIFY(WriteList(Run("c-t20.fvlayout"), {"d.cgns"}));
        QVERIFY(m_pSimulation->LoadAdditionalTimeSteps());
        QCOMPARE(Times(), (QVector<double>{10, 12, 15, 20}));
        QVERIFY(!m_pSimulation->LoadAdditionalTimeSteps());
        m_pSimulation->SetString("Directory", Run("a.cgns"), QString());
        QVERIFY(!m_pSimulation->LoadAdditionalTimeSteps());
    }

    // LoadResults takes the newest of three files, the first in name order
    // among equally new ones.
    void newestFile()
    {
        for (const char* sz : {"a.cgns", "b.cgns", "c.cgns"})
            QVERIFY(WriteCgns(Run(sz), {Zone(sz, {"wall"})}));
        QVERIFY(SetFileTime(Run("a.cgns"), 10));
        QVERIFY(SetFileTime(Run("b.cgns"), 30));
        QVERIFY(SetFileTime(Run("c.cgns"), 20));
        m_pSimulation->SetString("Directory", Run(), QString());
        QVERIFY(m_pSimulation->LoadResults());
        QCOMPARE(Blocks().last()->GetText(0), QString("b"));
        QVERIFY(SetFileTime(Run("c.cgns"), 30));
        QVERIFY(m_pSimulation->LoadResults());
        QCOMPARE(Blocks().last()->GetText(0), QString("b"));
    }

    // A reload whose "Directory" names no folder keeps the simulation.
    void reloadKeepsSimulationWithoutFolder()
    {
        QVERIFY(WriteCgns(Run("one.cgns"), {Zone("Z", {"wall"})}));
        QVERIFY(Analyze(Run()));
        m_pSimulation->SetString("Directory", Run("gone/one.cgns"), QString());
        QVERIFY(!m_pSimulation->ReloadAllData());
        QCOMPARE(Blocks().size(), 1);
        QCOMPARE(SolutionTimes(SimulationId(), "Density"), QVector<double>{0});
    }
    // A reload from the module's command with the simulation in two views:
    // each view gets its own coordinate surfaces back, the data filter and
    // the analysis item stay, and a step written meanwhile is loaded.
    void reloadKeepsBothViews()
    {
        TestAnalysis::ClearRegistries();
        CTestAnalysisKinds qKinds;
        CSimulationManager::Instance()->AddSimulationToViewer(SimulationId(), s_nTirsaSecondView, -1);
        QVERIFY(WriteCgns(Run("c1.cgns"), {Zone("Z", {"wall"})}));
        QVERIFY(WriteList(Run("c-t1.fvlayout"), {"c1.cgns"}));
        QVERIFY(Analyze(Run()));
        UnsViewWorld::Cut(m_pSimulation, s_nTirsaResultView, DVector3D(1, 0, 0), 0.25, QPointF(-1, 1));
        UnsViewWorld::Cut(m_pSimulation, s_nTirsaSecondView, DVector3D(0, 1, 0), 0.5, QPointF(-2, 2));
        UnsViewWorld::Cut(m_pSimulation, s_nTirsaSecondView, DVector3D(0, 0, 1), 0.75, QPointF(-3, 3));
        const auto qFirst = UnsViewWorld::Planes(m_pSimulation, s_nTirsaResultView);
        const auto qSecond = UnsViewWorld::Planes(m_pSimulation, s_nTirsaSecondView);
        QCOMPARE(qFirst.size(), 1);
        QCOMPARE(qSecond.size(), 2);
        auto* pFilter = new CTestDataFilter(7, SimulationId(), s_nTirsaResultView, -1);
        pFilter->SetPropertyString("Name", "probe");
        const QByteArray qKey = pFilter->SaveToByteArray();
        auto* pPlot = new CTestAnalyzeItem(4);
        pPlot->AddDataSource(TestAnalysis::SourceOn(pPlot, pFilter, {-2}));
        QVERIFY(WriteCgns(Run("c2.cgns"), {Zone("Z", {"wall"}, 1.0)}));
        QVERIFY(WriteList(Run("c-t2.fvlayout"), {"c2.cgns"}));

        CReloadingTirsaModule qModule;
        qModule.ReloadAllData(m_pSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(UnsViewWorld::Planes(m_pSimulation, s_nTirsaResultView), qFirst);
        QCOMPARE(UnsViewWorld::Planes(m_pSimulation, s_nTirsaSecondView), qSecond);
        QCOMPARE(Times(), (QVector<double>{1, 2}));
        QCOMPARE(Blocks().size(), 1);
        auto* pAfter = dynamic_cast<CTestDataFilter*>(CDataFilterManager::Instance()->FindFilterByKey(qKey));
        QVERIFY(pAfter);
        QCOMPARE(pAfter->GetName(), QString("probe"));
        QCOMPARE(CAnalyzeItemManager::Instance()->GetItems(), (QVector<CAnalyzeItem*>{pPlot}));
        TestAnalysis::ClearRegistries();
    }
};

QTEST_MAIN(TestTirsaResults)
#include "tst_tirsaresults.moc"
