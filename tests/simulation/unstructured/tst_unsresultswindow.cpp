// Tirsa and Grusk results in the real main window, as a user meets them: a
// stand-in solver leaves a run folder laid out as the solvers write it (echo
// file in log/, layout lists and CGNS files in plot/), the folder is analysed
// through the window's Analyze button, and what the views show is judged
// against the CGNS files read straight from their HDF5 nodes: a wall coloured
// by P[Q], the range and the surface of an iso-surface of Vmag, after the
// process's current folder moved elsewhere, and in a second run whose files
// have the same names. Reload and "load additional" keep the user's
// iso-surface and log item; a STAR-CD case imported into either module draws
// its outline.
#include "app/startup.h"
#include "core/item.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "postprocessing/isosurfacedatadock.h"
#include "postprocessing/streamlinedatadock.h"
#include "render/drawable/multiline.h"
#include "render/selectable/streamlineselectable.h"
#include "postprocessing/timedock.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unslogitem.h"
#include "simulation/unstructured/unssimulation.h"
#include "solution/variabledialog.h"
#include "solution/variablemanager.h"
#include "support/actionsweep.h"
#include "support/currentdirguard.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QAction* ButtonAction(QToolButton* pButton, const QString& sText)
{
    for (QAction* p : pButton ? pButton->actions() : QList<QAction*>())
        if (p->text() == sText)
            return p;
    return nullptr;
}

QPair<double, double> RangeOf(const QVector<double>& q)
{
    const auto it = std::minmax_element(q.begin(), q.end());
    return q.isEmpty() ? qMakePair(0.0, -1.0) : qMakePair(*it.first, *it.second);
}

bool IsBackground(QRgb c)
{
    return WindowPixels::Near(c, Plot3DWindow::Background(), 2);
}

} // namespace

class TestUnsResultsWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<QProcess> m_pSolver;

    QString Path(const QString& sName) const { return m_pDir->filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }

    // The stand-in solver in the run folder, leaving the prepared results
    // there; "step" in its instruction file writes the next ones.
    bool StartSolver(const QString& sRun, const QString& sPrepared, const QString& sNext)
    {
        m_pSolver = std::make_unique<QProcess>();
        QProcessEnvironment qEnvironment = QProcessEnvironment::systemEnvironment();
        qEnvironment.insert("ORVIK_STANDIN_RESULTS", sPrepared);
        qEnvironment.insert("ORVIK_STANDIN_NEXT", sNext);
        m_pSolver->setProcessEnvironment(qEnvironment);
        m_pSolver->setWorkingDirectory(sRun);
        m_pSolver->start(TestEnv::SourcePath("tests/solvers/standin-uns-results.sh"), {"solver"});
        return m_pSolver->waitForStarted(10000) && WaitForOutput("stand-in: results written");
    }
    bool WaitForOutput(const QByteArray& qLine)
    {
        QByteArray qOut;
        for (int i = 0; i < 600 && !qOut.contains(qLine); ++i) {
            m_pSolver->waitForReadyRead(100);
            qOut += m_pSolver->readAllStandardOutput();
        }
        return qOut.contains(qLine);
    }
    bool Instruct(const QString& sRun, const QByteArray& qInstruction)
    {
        // Written beside it and renamed, so that the solver never reads a
        // half-written instruction.
        const QString sPart = sRun + "/solver.ins.part";
        return UnsResultWorld::WriteText(sPart, qInstruction) && QFile::rename(sPart, sRun + "/solver.ins") &&
               WaitForOutput(qInstruction == "step" ? "stand-in: step written" : "stand-in: stopped");
    }

    // Analyses the folder through the Analyze button's entry of the module.
    CUnsSimulation* Analyze(const QString& sModule, const QString& sFolder)
    {
        m_pPrompt->m_qFolders << sFolder;
        QAction* pAction = ButtonAction(m_pWindow->GetAnalyzeButton(), sModule);
        if (!pAction)
            return nullptr;
        pAction->trigger();
        return dynamic_cast<CUnsSimulation*>(
            CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId()));
    }

    // The faces of the block's boundary condition of the name in the active view.
    QList<ISelectable*> Faces(CUnsBlock* pBlock, const QString& sName) const
    {
        for (qint64 n : pBlock->GetBCIndexes())
            if (pBlock->GetString(QString("BC.%1.Name").arg(n), QString()) == sName)
                return pBlock->GetBCSelectables(View(), n);
        return {};
    }

    QList<ISelectable*> OfMask(qint64 nSimulationId, qint64 nMask) const
    {
        return CSelectableManager::Instance()->GetSelectablesByMask(View(), nSimulationId, nMask, false);
    }

    // The refresh button of the simulation's item panel, as the user clicks it.
    bool Refresh(qint64 nSimulationId)
    {
        for (CItemPanel* pPanel : m_pWindow->findChildren<CItemPanel*>()) {
            auto* pButton = pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB");
            if (pPanel->GetSimulationId() == nSimulationId && pButton && pButton->isEnabled()) {
                pButton->click();
                return true;
            }
        }
        return false;
    }

    // Create > ISO Surface in the active simulation, Vmag chosen in its
    // dock; the dock, or null when a step fails.
    CISOSurfaceDataDock* IsoSurfaceOfVmag(qint64 nSimulation)
    {
        const int nBefore = OfMask(nSimulation, 8).size();
        auto* pDock = m_pWindow->findChild<CISOSurfaceDataDock*>();
        const qint64 nVmag = CVariableManager::Instance()->FindVariableId(nSimulation, "Vmag", 1);
        if (!Run("Create > ISO Surface") || OfMask(nSimulation, 8).size() != nBefore + 1 || !pDock || nVmag == -1)
            return nullptr;
        m_pPrompt->m_qDialogRunners << [nVmag](QDialog& qDialog) {
            static_cast<CVariableDialog&>(qDialog).m_nSelectedId = nVmag;
            return int(QDialog::Accepted);
        };
        auto* pVariableButton = pDock->findChild<QPushButton*>("m_pVariableB");
        if (!pVariableButton)
            return nullptr;
        pVariableButton->click();
        return pDock;
    }

    // What differs between the ISO dock's range and the given one; empty
    // when they agree.
    QString IsoRangeProblem(const QPair<double, double>& q) const
    {
        auto* pDock = m_pWindow->findChild<CISOSurfaceDataDock*>();
        const auto Edit = [pDock](const char* szName) { return pDock->findChild<QLineEdit*>(szName)->text().toDouble(); };
        const double dLow = Edit("m_pValueMinE"), dHigh = Edit("m_pValueMaxE");
        if (qAbs(dLow - q.first) < 1e-4 * q.second && qAbs(dHigh - q.second) < 1e-4 * q.second)
            return QString();
        return QString("%5 [%6]: %1 to %2, expected %3 to %4")
            .arg(dLow)
            .arg(dHigh)
            .arg(q.first)
            .arg(q.second)
            .arg(pDock->windowTitle(), pDock->findChild<QLineEdit*>("m_pVariableE")->text());
    }

    bool Run(const QString& sKey)
    {
        if (WindowPixels::Command(*m_pWindow, sKey))
            return true;
        QStringList qKeys;
        for (const ActionSweep::SCommand& s : ActionSweep::ReachableCommands(*m_pWindow))
            qKeys << s.sKey;
        qWarning("no enabled command \"%s\" among: %s", qPrintable(sKey), qPrintable(qKeys.join(", ")));
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        // The services the application installs at start-up.
        Startup::InstallServices();
    }
    void init()
    {
        m_pDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pDir->isValid());
        m_pPrompt = std::make_unique<CScriptedPrompt>();
        if (!m_pWindow)
            m_pWindow = WindowPixels::NewWindow();
        QVERIFY(m_pWindow);
    }
    void cleanup()
    {
        if (m_pSolver && m_pSolver->state() != QProcess::NotRunning) {
            m_pSolver->kill();
            m_pSolver->waitForFinished(5000);
        }
        m_pSolver.reset();
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pPrompt.reset();
        m_pDir.reset();
    }
    void cleanupTestCase()
    {
        m_pWindow->close();
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void analysedRunInTheWindow_data()
    {
        QTest::addColumn<QString>("sModule");
        QTest::newRow("Tirsa") << "Tirsa";
        QTest::newRow("Grusk") << "Grusk";
    }
    void analysedRunInTheWindow()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        const int n = 5;
        const QString sRun = Path("run");
        QVERIFY(WriteFlowRun(Path("prepared"), {1, 2}, n));
        QVERIFY(WriteFlowRun(Path("next"), {3}, n));
        QVERIFY(QDir().mkpath(sRun));
        // Another folder with a list and a grid of the same names, far away.
        QVERIFY(WriteCgns(Path("decoy/case-t1.cgns"), {FlowZone(n, 7.0, 100.0)}));
        QVERIFY(WriteText(Path("decoy/case-t1.fvlayout"), LayoutHeader() + "case-t1.cgns\n"));
        QVERIFY(WriteText(Path("decoy/plot/case-t1.fvlayout"), LayoutHeader() + "../case-t1.cgns\n"));
        QVERIFY(StartSolver(sRun, Path("prepared"), Path("next")));

        CUnsSimulation* pSimulation = Analyze(sModule, sRun);
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        QVERIFY(QDir::setCurrent(Path("decoy")));
        const QVector<CUnsBlock*> qBlocks = Blocks(pSimulation);
        QCOMPARE(qBlocks.size(), 1);
        CUnsBlock* pBlock = qBlocks[0];
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), sRun + "/plot/case-t1.cgns");

        // The first step as the files hold it.
        const SFlowValues sFirst = ReadFlowValues(sRun + "/plot/case-t1.cgns");
        QCOMPARE(sFirst.m_qPressure.size(), n * n * n);
        const QPair<double, double> qPressure = RangeOf(sFirst.m_qPressure);
        const QPair<double, double> qSpeed = RangeOf(sFirst.m_qSpeed);

        // The wall coloured by P[Q], the block itself hidden: p = 1 + y.
        WindowPixels::Select(*m_pWindow, {pBlock->GetMainSelectable(View())});
        QVERIFY(Run("Display > Hide"));
        const QList<ISelectable*> qFloor = Faces(pBlock, "wall_floor");
        QVERIFY(!qFloor.isEmpty());
        WindowPixels::Select(*m_pWindow, qFloor);
        QVERIFY(Run("Display > Show"));
        QVERIFY(Run("Display > Shaded"));
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "P[Q]"));
        WindowPixels::Select(*m_pWindow, {});
        WindowPixels::Fit(*m_pWindow);
        QImage qImage = WindowPixels::Render(*m_pWindow);
        if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
            qImage.save("/tmp/unsresults-floor.png");
        for (const double y : {0.5, 1.5, 3.5}) {
            const QPoint qPoint = WindowPixels::Project(*m_pWindow, DVector3D(2.5, y, 0.0));
            const QColor qExpected = WindowPixels::ColormapColor(1.0 + y, qPressure.first, qPressure.second);
            QVERIFY2(WindowPixels::NearAround(qImage, qPoint, qExpected, 1, 6),
                     qPrintable(QString("y %1: %2, expected %3")
                                    .arg(y)
                                    .arg(WindowPixels::Text(qImage.pixel(qPoint)),
                                         WindowPixels::Text(qExpected.rgb()))));
        }

        // An iso-surface of Vmag: the dock's range is that of the file, and
        // the surface draws.
        WindowPixels::Select(*m_pWindow, {});
        CISOSurfaceDataDock* pDock = IsoSurfaceOfVmag(nSimulation);
        QVERIFY(pDock);
        auto Edit = [pDock](const char* szName) { return pDock->findChild<QLineEdit*>(szName)->text().toDouble(); };
        auto RangeProblem = [this](const QPair<double, double>& q) { return IsoRangeProblem(q); };
        QString sProblem = RangeProblem(qSpeed);
        QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
        // Vmag = sqrt((1 + z)^2 + 0.25) / 1: the surface lies at a height
        // between the block's floor and top and covers its middle.
        qImage = WindowPixels::Render(*m_pWindow);
        const double dIso = Edit("m_pValueCurE");
        const double zIso = std::sqrt(dIso * dIso - 0.25) - 1.0;
        QVERIFY(zIso > 0.0 && zIso < n - 1);
        QVERIFY(!IsBackground(qImage.pixel(WindowPixels::Project(*m_pWindow, DVector3D(2.0, 2.0, zIso)))));

        // The solver, started again, writes the first step anew (the flow
        // half as fast). Reload all: the iso-surface and the log item stay,
        // and the data is read again from the run folder, not from the
        // current one.
        QVERIFY(WriteCgns(sRun + "/plot/case-t1.cgns", {FlowZone(n, 0.5)}));
        const QPair<double, double> qRewritten = RangeOf(ReadFlowValues(sRun + "/plot/case-t1.cgns").m_qSpeed);
        QVERIFY(qAbs(qRewritten.second - qSpeed.second) > 0.1);
        const int nLogs = pSimulation->GetItems(1).size();
        QCOMPARE(nLogs, 1);
        m_pPrompt->m_qMenuChoices << 1;
        QVERIFY(Refresh(nSimulation));
        pSimulation = dynamic_cast<CUnsSimulation*>(CSimulationManager::Instance()->GetSimulation(nSimulation));
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetItems(1).size(), nLogs);
        QCOMPARE(OfMask(nSimulation, 8).size(), 1);
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2}));
        QCOMPARE(Blocks(pSimulation)[0]->GetString("Grid.AbsoluteFileName", QString()), sRun + "/plot/case-t1.cgns");
        QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSimulation, false), 1.0);
        OfMask(nSimulation, 8).first()->NotifyDoubleClicked();
        QVERIFY(pDock->isVisible());
        sProblem = RangeProblem(qRewritten);
        QVERIFY2(sProblem.isEmpty(), qPrintable("after the reload " + sProblem));

        // The solver writes step 3; "load additional" adds it and the time
        // dock shows it.
        QVERIFY(Instruct(sRun, "step"));
        m_pPrompt->m_qMenuChoices << 0;
        QVERIFY(Refresh(nSimulation));
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2, 3}));
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        QTRY_COMPARE(pTime->findChild<QLineEdit*>("m_pStepMaxE")->text(), QString("3"));

        // Taken up again (a double-click on its row in the item panel), the
        // iso-surface's dock shows the range of the time the view shows, and
        // follows the view to step 3.
        OfMask(nSimulation, 8).first()->NotifyDoubleClicked();
        QVERIFY(pDock->isVisible());
        pTime->SetCurrentValue(3.0, 1);
        QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSimulation, false), 3.0);
        const QPair<double, double> qThird = RangeOf(ReadFlowValues(sRun + "/plot/case-t3.cgns").m_qSpeed);
        sProblem = RangeProblem(qThird);
        QVERIFY2(sProblem.isEmpty(), qPrintable("at step 3 " + sProblem));
        QVERIFY(Instruct(sRun, "stop"));
    }

    // Two run folders whose lists and files have the same names: the run
    // analysed second shows its own values, not those the first one read.
    void secondRunOfTheSameNames_data() { analysedRunInTheWindow_data(); }
    void secondRunOfTheSameNames()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("first"), {1}, 4, 3.0));
        QVERIFY(WriteFlowRun(Path("second"), {1}, 4));
        CUnsSimulation* pFirst = Analyze(sModule, Path("first"));
        QVERIFY2(pFirst, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(IsoSurfaceOfVmag(pFirst->GetId()));
        QString sProblem = IsoRangeProblem(RangeOf(ReadFlowValues(Path("first/plot/case-t1.cgns")).m_qSpeed));
        QVERIFY2(sProblem.isEmpty(), qPrintable("first run " + sProblem));
        CUnsSimulation* pSecond = Analyze(sModule, Path("second"));
        QVERIFY2(pSecond && pSecond != pFirst, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(IsoSurfaceOfVmag(pSecond->GetId()));
        sProblem = IsoRangeProblem(RangeOf(ReadFlowValues(Path("second/plot/case-t1.cgns")).m_qSpeed));
        QVERIFY2(sProblem.isEmpty(), qPrintable("second run " + sProblem));
    }

    // A streamline from U, V and W, which the conservative fields give:
    // seeded at (0.5, 0.5, 1) in the flow (2, 0.5, 0), traced both ways, it
    // crosses the block from x = 0 to x = 4, sqrt(17) long.
    void streamlineOnConservativeSolution()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1}, 5));
        CUnsSimulation* pSimulation = Analyze("Tirsa", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(QDir::setCurrent(QDir::rootPath()));
        QVERIFY(Run("Create > Streamlines"));
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        QVERIFY(pDock);
        pDock->findChild<QLineEdit*>("m_pAddPointE")->setText("0.5 0.5 1");
        pDock->findChild<QPushButton*>("m_pAddSeedB")->click();
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        const QList<ISelectable*> qLines = OfMask(pSimulation->GetId(), 64);
        QCOMPARE(qLines.size(), 1);
        auto* pStreamline = dynamic_cast<CStreamlineSelectable*>(qLines[0]);
        QVERIFY(pStreamline);
        const SLineList& qTraced = pStreamline->GetStreamlineDrawable()->GetLines();
        QVERIFY2(qTraced.size() == 1, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        double dLength = 0.0;
        for (int i = 1; i < qTraced[0].size(); ++i)
            dLength += (qTraced[0][i].first - qTraced[0][i - 1].first).Length();
        QVERIFY2(qAbs(dLength - std::sqrt(17.0)) < 0.05,
                 qPrintable(QString("%1 over %2 points; %3")
                                .arg(dLength)
                                .arg(qTraced[0].size())
                                .arg(m_pPrompt->m_qMessages.join('\n'))));
        for (const SLinePoint& q : qTraced[0])
            QVERIFY(qAbs(q.first.z - 1.0) < 1e-6);
    }

    // A plot folder that goes away before the reload: the message names it
    // and the simulation keeps its blocks, iso-surface and log item.
    void reloadWithoutPlotFolder()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1}, 4));
        CUnsSimulation* pSimulation = Analyze("Grusk", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(Run("Create > ISO Surface"));
        QVERIFY(QDir(Path("run/plot")).removeRecursively());
        QVERIFY(Refresh(pSimulation->GetId()));
        QVERIFY2(m_pPrompt->m_qMessages.last().startsWith("C:Reload Error:Plot directory not found.") &&
                     m_pPrompt->m_qMessages.last().contains(Path("run/plot")),
                 qPrintable(m_pPrompt->m_qMessages.last()));
        QCOMPARE(Blocks(pSimulation).size(), 1);
        QCOMPARE(pSimulation->GetItems(1).size(), 1);
        QCOMPARE(OfMask(pSimulation->GetId(), 8).size(), 1);
    }

    // A STAR-CD case imported into a new simulation of either module draws
    // its outline.
    void starCdOutline_data() { analysedRunInTheWindow_data(); }
    void starCdOutline()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        // The four corners of a square of side 4 at z = 0, one quad named
        // "body".
        QByteArray qVertices;
        const double aXY[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
        for (int v = 0; v < 4; ++v)
            qVertices += QString("%1%2%3%4\n")
                             .arg(v + 1, 15)
                             .arg(aXY[v][0], 16, 'f', 6)
                             .arg(aXY[v][1], 16, 'f', 6)
                             .arg(0.0, 16, 'f', 6)
                             .toLatin1();
        QCOMPARE(qVertices.size() % 64, 0);
        QVERIFY(WriteText(Path("wing.vrt"), qVertices));
        QVERIFY(WriteText(Path("wing.bnd"), "1 1 2 3 4 0 body\n"));
        QVERIFY(WriteText(Path("wing.inp"), "RDEF,1,WALL,body\n"));
        QAction* pNew = ButtonAction(m_pWindow->GetNewButton(), sModule);
        QVERIFY(pNew);
        pNew->trigger();
        auto* pSimulation = dynamic_cast<CUnsSimulation*>(
            CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId()));
        QVERIFY(pSimulation);
        m_pPrompt->m_qFiles << Path("wing.inp");
        QVERIFY(Run("File > Import > STAR CD..."));
        QCOMPARE(Blocks(pSimulation).size(), 1);
        WindowPixels::Select(*m_pWindow, {Blocks(pSimulation)[0]->GetMainSelectable(View())});
        QVERIFY(Run("Display > Show"));
        QVERIFY(Run("Display > Outline"));
        WindowPixels::Fit(*m_pWindow);
        const QImage qImage = WindowPixels::Render(*m_pWindow);
        if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
            qImage.save("/tmp/unsresults-starcd-" + sModule + ".png");
        // The outline runs along the square's edges.
        for (const DVector3D& d : {DVector3D(2, 0, 0), DVector3D(4, 2, 0), DVector3D(2, 4, 0), DVector3D(0, 2, 0)}) {
            const QPoint qPoint = WindowPixels::Project(*m_pWindow, d);
            bool bDrawn = false;
            for (int dy = -2; dy <= 2 && !bDrawn; ++dy)
                for (int dx = -2; dx <= 2 && !bDrawn; ++dx)
                    bDrawn = qImage.valid(qPoint + QPoint(dx, dy)) && !IsBackground(qImage.pixel(qPoint + QPoint(dx, dy)));
            QVERIFY2(bDrawn, qPrintable(QString("nothing drawn at (%1, %2)").arg(qPoint.x()).arg(qPoint.y())));
        }
    }

    // File > Import > CGNS... of a file that is gone, or that the CGNS
    // library cannot open: one message naming the file and the reason, and
    // no block.
    void cgnsImportRefusalNamesTheFile_data() { analysedRunInTheWindow_data(); }
    void cgnsImportRefusalNamesTheFile()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        QVERIFY(WriteText(Path("notes.cgns"), "not a CGNS file\n"));
        QAction* pNew = ButtonAction(m_pWindow->GetNewButton(), sModule);
        QVERIFY(pNew);
        pNew->trigger();
        auto* pSimulation = dynamic_cast<CUnsSimulation*>(
            CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId()));
        QVERIFY(pSimulation);
        const QString sRefused = "C:Import CGNS Files Error:The selected file does not exist or is invalid.\n";
        for (const QString& sFile : {Path("gone.cgns"), Path("notes.cgns")}) {
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_qFiles << sFile;
            QVERIFY(Run("File > Import > CGNS..."));
            const QStringList qRefusals = m_pPrompt->m_qMessages.filter("C:");
            QCOMPARE(qRefusals.size(), 1);
            QVERIFY2(qRefusals[0].startsWith(sRefused + sFile + ": ") && qRefusals[0].size() > (sRefused + sFile + ": ").size(),
                     qPrintable(qRefusals[0]));
        }
        QVERIFY(Blocks(pSimulation).isEmpty());
    }
};

QTEST_MAIN(TestUnsResultsWindow)
#include "tst_unsresultswindow.moc"
