// The Tirsa road through the main window as a new user takes it: a new Tirsa
// simulation, a STAR-CD case imported into it, its input file exported, a
// local run of a stand-in solver that leaves results and runs until told to
// stop, the stop that saves data, the simulation saved, closed and opened
// again, and the run folder analysed. Every command is reached through the
// window's buttons, menus and tool bars; dialogs are answered through the
// prompt layer.
#include "core/item.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unslogitem.h"
#include "support/currentdirguard.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The enabled action of the text among the window's menus (with their
// sub-menus), tool bars and the new and analyse buttons.
QAction* WindowAction(CMainWindow& qWindow, const QString& sText, const QString& sMenu = QString())
{
    QList<QAction*> qActions;
    std::function<void(const QList<QAction*>&, bool)> fnCollect = [&](const QList<QAction*>& q, bool bTake) {
        for (QAction* p : q) {
            if (bTake)
                qActions << p;
            if (p->menu())
                fnCollect(p->menu()->actions(), bTake || p->menu()->title().remove('&') == sMenu);
        }
    };
    fnCollect(qWindow.menuBar()->actions(), sMenu.isEmpty());
    if (sMenu.isEmpty()) {
        for (QToolBar* pBar : qWindow.findChildren<QToolBar*>())
            qActions << pBar->actions();
    }
    for (QAction* p : qActions)
        if (p->text().remove('&') == sText && p->isEnabled())
            return p;
    return nullptr;
}

QAction* ButtonAction(QToolButton* pButton, const QString& sText)
{
    for (QAction* p : pButton ? pButton->actions() : QList<QAction*>())
        if (p->text() == sText)
            return p;
    return nullptr;
}

// The texts of the window's item trees.
QStringList TreeTexts(CMainWindow& qWindow)
{
    QStringList q;
    for (QTreeWidget* pTree : qWindow.findChildren<QTreeWidget*>())
        for (QTreeWidgetItemIterator it(pTree); *it; ++it)
            q << (*it)->text(0);
    return q;
}

QByteArray ReadFile(const QString& sPath)
{
    QFile q(sPath);
    return q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray();
}

// The tab of the simulation's item panel; -1 when it has none.
int SimulationTab(CMainWindow& qWindow, qint64 nSimulationId)
{
    auto* pTabs = qWindow.findChild<QTabWidget*>("m_pSimulationTabList");
    for (int i = 0; pTabs && i < pTabs->count(); ++i) {
        auto* pPanel = qobject_cast<CItemPanel*>(pTabs->widget(i));
        if (pPanel && pPanel->GetSimulationId() == nSimulationId)
            return i;
    }
    return -1;
}

bool SameIcon(const QIcon& a, const QString& sResource)
{
    return a.pixmap(16, 16).toImage() == QIcon(sResource).pixmap(16, 16).toImage();
}

} // namespace

class TestTirsaEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    QTemporaryDir m_qDir;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    static CSimulationManager* Manager() { return CSimulationManager::Instance(); }

    // Results as the stand-in leaves them: an echo file in "log" naming the plot and
    // log prefixes, two steps of layout lists with their CGNS files, and a
    // residual log.
    bool WriteResults(const QString& sFolder)
    {
        using namespace UnsResultWorld;
        return WriteText(sFolder + "/log/case.echo", "--plot\n-prefix plot/case\n--log\n-prefix log/residual\n") &&
               WriteList(sFolder + "/plot/case-t1.fvlayout", {"case-t1.cgns"}, {"wall_body", "far"}) &&
               WriteList(sFolder + "/plot/case-t2.fvlayout", {"case-t2.cgns"}, {"wall_body", "far"}) &&
               WriteText(sFolder + "/log/residual.dat", "#-----\n#iter residual\n#-----\n 1 0.5\n 2 0.25\n");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid() && m_qDir.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
    }

    void wholeRoad()
    {
        CCurrentDirGuard qDirectory;
        CScriptedPrompt qPrompt;
        auto pWindow = std::make_unique<CMainWindow>();
        pWindow->resize(1000, 750);
        pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));

        // 1. A new Tirsa simulation with a STAR-CD case.
        QAction* pNew = ButtonAction(pWindow->GetNewButton(), "Tirsa");
        QVERIFY(pNew);
        pNew->trigger();
        auto* pSimulation = dynamic_cast<CTirsaSimulation*>(Manager()->GetSimulation(pWindow->GetActiveSimulationId()));
        QVERIFY(pSimulation);
        const qint64 nSimulationId = pSimulation->GetId();
        QVERIFY(UnsResultWorld::WriteText(Path("wing.inp"), "RDEF,1,WALL,body\nRDEF,2,INLET,far\n"));
        qPrompt.m_qFiles << Path("wing.inp");
        QAction* pStarCD = WindowAction(*pWindow, "STAR CD...");
        QVERIFY(pStarCD);
        pStarCD->trigger();
        QCOMPARE(pSimulation->GetItems(0).size(), 1);
        const QStringList qTree = TreeTexts(*pWindow);
        for (const char* sz : {"wing", "body", "far"})
            QVERIFY2(qTree.contains(sz), qPrintable(qTree.join(',')));

        // 2. The input file with the block's section.
        qPrompt.m_qFiles << Path("exported.inp");
        QAction* pExport = WindowAction(*pWindow, "Input File...");
        QVERIFY(pExport);
        pExport->trigger();
        const QByteArray qInput = ReadFile(Path("exported.inp"));
        QVERIFY2(qInput.contains("--uns") && qInput.contains("wing"), qPrintable(qPrompt.m_qMessages.join('\n')));

        // 3. A local run through the run dialog; its lines reach the terminal.
        QVERIFY(QDir().mkpath(Path("prepared")) && WriteResults(Path("prepared")));
        qputenv("ORVIK_STANDIN_RESULTS", Path("prepared").toUtf8());
        QVERIFY(QDir().mkpath(Path("run")));
        pSimulation->SetString("Run.WorkingDirectory", Path("run"), QString());
        pSimulation->SetString("Run.SolverPath", TestEnv::SourcePath("tests/solvers/standin-tirsa-case.sh"),
                               QString());
        pSimulation->SetInt("Run.ProcessCount", 2, 1);
        qPrompt.m_qDialogRunners << [](QDialog& qDialog) {
            qDialog.findChild<QPushButton*>("m_pStartB")->click();
            return qDialog.result();
        };
        QAction* pStart = WindowAction(*pWindow, "Start Run...");
        QVERIFY(pStart);
        pStart->trigger();
        QVERIFY2(pSimulation->IsRunning(), qPrintable(qPrompt.m_qMessages.join('\n')));
        auto* pTerminal = pWindow->findChild<QPlainTextEdit*>("m_pTextBox");
        QVERIFY(pTerminal);
        QTRY_VERIFY_WITH_TIMEOUT(pTerminal->toPlainText().contains("tirsa case stand-in: results written"), 20000);
        QTRY_VERIFY(SameIcon(pStart->icon(), ":/Icons/running.png"));
        QVERIFY(QFile::exists(Path("run/inputfile")));

        // 4. Stop and save data: "stop" in the instruction file, the run ends
        // and the start icon comes back.
        qPrompt.m_qMenuChoices << 1;
        QAction* pStop = WindowAction(*pWindow, "Stop Run");
        QVERIFY(pStop);
        pStop->trigger();
        QCOMPARE(ReadFile(Path("run/tirsa.ins")).trimmed(), QByteArray("stop"));
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 20000);
        QTRY_VERIFY(pTerminal->toPlainText().contains("tirsa case stand-in: data saved"));
        QVERIFY(SameIcon(pStart->icon(), ":/Icons/start.ico"));
        QVERIFY(!pStop->isEnabled());

        // 5. Save, close and open again.
        qPrompt.m_qFiles << Path("wing.orvik");
        pWindow->SlotSaveSimulation();
        QVERIFY2(QFile::exists(Path("wing.orvik")), qPrintable(qPrompt.m_qMessages.join('\n')));
        // The question about the view's display file is answered "Close".
        qPrompt.m_qChoices << 1;
        const int nTab = SimulationTab(*pWindow, nSimulationId);
        QVERIFY(nTab >= 0);
        QVERIFY(QMetaObject::invokeMethod(pWindow.get(), "on_m_pSimulationTabList_tabCloseRequested",
                                          Q_ARG(int, nTab)));
        QVERIFY2(!Manager()->GetSimulation(nSimulationId), qPrintable(qPrompt.m_qMessages.join('\n')));
        pWindow->SlotOpenSimulation(Path("wing.orvik"));
        auto* pOpened = dynamic_cast<CTirsaSimulation*>(Manager()->GetSimulation(pWindow->GetActiveSimulationId()));
        QVERIFY2(pOpened, qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(pOpened->GetItems(0).size(), 1);
        QCOMPARE(pOpened->GetItems(0).first()->GetText(0), QString("wing"));
        QCOMPARE(pOpened->GetString("Run.WorkingDirectory", QString()), Path("run"));
        QCOMPARE(pOpened->GetInt("Run.ProcessCount", 1), qint64(2));

        // 6. The run folder analysed: the CGNS blocks with their conditions,
        // one step per layout list, the residual log, the first time shown.
        qPrompt.m_qFolders << Path("run");
        QAction* pAnalyze = ButtonAction(pWindow->GetAnalyzeButton(), "Tirsa");
        QVERIFY(pAnalyze);
        pAnalyze->trigger();
        auto* pAnalysis = dynamic_cast<CTirsaSimulation*>(Manager()->GetSimulation(pWindow->GetActiveSimulationId()));
        QVERIFY2(pAnalysis && pAnalysis != pOpened, qPrintable(qPrompt.m_qMessages.join('\n')));
        const QVector<CUnsBlock*> qBlocks = UnsResultWorld::Blocks(pAnalysis);
        QCOMPARE(qBlocks.size(), 1);
        QCOMPARE(UnsResultWorld::BCs(qBlocks[0]), (QStringList{"far:4", "wall_body:0"}));
        QCOMPARE(UnsResultWorld::Times(pAnalysis), (QVector<double>{1, 2}));
        QStringList qLogs;
        for (CItem* p : pAnalysis->GetItems(-1))
            if (dynamic_cast<CUnsLogItem*>(p))
                qLogs << p->GetText(0);
        QCOMPARE(qLogs, QStringList{"residual"});
        QCOMPARE(Manager()->GetTime(pWindow->GetActiveViewerId(), pAnalysis->GetId(), false), 1.0);

        for (qint64 nId : Manager()->GetSimulationIds())
            Manager()->DiscardSimulation(nId);
        pWindow->close();
        pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestTirsaEndToEnd>(argc, argv);
}
#include "tst_tirsaendtoend.moc"
