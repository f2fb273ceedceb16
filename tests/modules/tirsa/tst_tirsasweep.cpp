// Every command of the main window on a Tirsa simulation does its work, asks
// or says why not: the action sweep (support/actionsweep.h) over a new
// simulation with a CGNS block and over the results of a run, in each
// selection state.
#include "mainwindow/mainwindow.h"
#include "mainwindow/tabwidget.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/unstructuredsweep.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

class TestTirsaSweep : public QObject
{
    Q_OBJECT

    CUnstructuredSweep m_qSweep{"Tirsa"};

private slots:
    void initTestCase() { m_qSweep.InitTestCase(); }
    void cleanupTestCase() { m_qSweep.CleanupTestCase(); }
    void everyCommandActs_data() { m_qSweep.EveryCommandActsData(); }
    void everyCommandActs() { m_qSweep.EveryCommandActs(); }

    // An Analyze that is cancelled or finds no results discards the
    // simulation it made: the window keeps its tabs and its active one.
    void analyzeThatEndsKeepsTheTabs()
    {
        CMainWindow& qWindow = m_qSweep.m_pSweep->Window();
        CScriptedPrompt& qPrompt = m_qSweep.m_pSweep->Prompt();
        CSimulationManager* pManager = CSimulationManager::Instance();
        m_qSweep.m_pSweep->Activate(m_qSweep.m_nResults);
        const QVector<qint64> qIds = pManager->GetSimulationIds();
        QAction* pAnalyze = m_qSweep.m_pSweep->Command("File > Analyze... > Tirsa");
        QVERIFY(pAnalyze);
        QTemporaryDir qEmpty;
        for (const QString& sFolder : {QString(), qEmpty.path()}) {
            qPrompt.m_qFolders.clear();
            if (!sFolder.isEmpty())
                qPrompt.m_qFolders << sFolder;
            pAnalyze->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(pManager->GetSimulationIds(), qIds);
            QCOMPARE(qWindow.GetActiveSimulationId(), m_qSweep.m_nResults);
            auto* pTabs = qWindow.findChild<CTabWidget*>("m_pSimulationTabList");
            QVERIFY(pTabs);
            QCOMPARE(pTabs->m_pTabBar->m_qSimulationIds, pManager->GetSimulationIdsInViewer(qWindow.GetActiveViewerId()));
            QCOMPARE(pTabs->count(), qIds.size());
        }
        qPrompt.m_qMessages.clear();
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestTirsaSweep>(argc, argv);
}
#include "tst_tirsasweep.moc"
