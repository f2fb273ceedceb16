// Every command of the main window on a Tirsa simulation does its work, asks
// or says why not: the action sweep (support/actionsweep.h) over a new
// simulation with a CGNS block and over the results of a run, in each
// selection state.
#include "mainwindow/mainwindow.h"
#include "mainwindow/tabwidget.h"
#include "simulation/simulationmanager.h"
#include "support/actionsweep.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestTirsaSweep : public QObject
{
    Q_OBJECT

    std::unique_ptr<ActionSweep::CSweepWindow> m_pSweep;
    qint64 m_nEdit = -1;
    qint64 m_nResults = -1;

private slots:
    void initTestCase()
    {
        m_pSweep = std::make_unique<ActionSweep::CSweepWindow>();
        QVERIFY(m_pSweep->Shown());
        QString sError;
        QVERIFY2(ActionSweep::OpenUnstructuredCases(*m_pSweep, "Tirsa", &m_nEdit, &m_nResults, &sError),
                 qPrintable(sError));
    }

    void cleanupTestCase() { m_pSweep.reset(); }

    void everyCommandActs_data()
    {
        QTest::addColumn<bool>("bResults");
        QTest::addColumn<qint64>("nMask");
        QTest::addColumn<int>("nCount");
        // Masks: 1 blocks, 2 boundary conditions.
        for (bool bResults : {false, true}) {
            const char* szCase = bResults ? "results" : "new";
            QTest::addRow("%s, nothing selected", szCase) << bResults << qint64(0) << 0;
            if (bResults)
                QTest::addRow("%s, a block", szCase) << bResults << qint64(1) << 1;
            QTest::addRow("%s, a boundary condition", szCase) << bResults << qint64(2) << 1;
        }
    }

    void everyCommandActs()
    {
        QFETCH(bool, bResults);
        QFETCH(qint64, nMask);
        QFETCH(int, nCount);
        CMainWindow& qWindow = m_pSweep->Window();
        const QString sSilent = m_pSweep->SweepSilent(
            [&]() {
                m_pSweep->Activate(bResults ? m_nResults : m_nEdit);
                ActionSweep::Select(qWindow, nMask, nCount);
            },
            {});
        QVERIFY2(sSilent.isEmpty(), qPrintable(sSilent));
    }

    // An Analyze that is cancelled or finds no results discards the
    // simulation it made: the window keeps its tabs and its active one.
    void analyzeThatEndsKeepsTheTabs()
    {
        CMainWindow& qWindow = m_pSweep->Window();
        CScriptedPrompt& qPrompt = m_pSweep->Prompt();
        CSimulationManager* pManager = CSimulationManager::Instance();
        m_pSweep->Activate(m_nResults);
        const QVector<qint64> qIds = pManager->GetSimulationIds();
        QAction* pAnalyze = m_pSweep->Command("File > Analyze... > Tirsa");
        QVERIFY(pAnalyze);
        QTemporaryDir qEmpty;
        for (const QString& sFolder : {QString(), qEmpty.path()}) {
            qPrompt.m_qFolders.clear();
            if (!sFolder.isEmpty())
                qPrompt.m_qFolders << sFolder;
            pAnalyze->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(pManager->GetSimulationIds(), qIds);
            QCOMPARE(qWindow.GetActiveSimulationId(), m_nResults);
            auto* pTabs = qWindow.findChild<CTabWidget*>("m_pSimulationTabList");
            QVERIFY(pTabs);
            QCOMPARE(pTabs->m_pTabBar->m_qSimulationIds, pManager->GetSimulationIdsInViewer(qWindow.GetActiveViewerId()));
            QCOMPARE(pTabs->count(), qIds.size());
        }
        qPrompt.m_qMessages.clear();
    }
};

QTEST_MAIN(TestTirsaSweep)
#include "tst_tirsasweep.moc"
