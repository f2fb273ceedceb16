// Every command of the main window on a Kovra simulation does its work,
// asks or says why not: the action sweep (support/actionsweep.h) over a new
// simulation with the two blocks of the PLOT3D sample as zones, a wall on a
// face and a body, in each selection state.
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/actionsweep.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QAction>
#include <QtTest>

#include <memory>

class TestKovraSweep : public QObject
{
    Q_OBJECT

    std::unique_ptr<ActionSweep::CSweepWindow> m_pSweep;

    // The commands that do nothing by design in these states.
    static QMap<QString, QString> Excused()
    {
        return {
            {"Tools > Possible Force Overlap...",
             "does nothing by design: the search for possible force overlaps has its own dock"},
            {"Tools > Solution Interpolation Tool...",
             "does nothing by design, although shown and enabled for editable simulations"},
            {"File > Export > Partial Input File...",
             "does nothing by design, although shown and enabled for editable simulations"},
        };
    }

    bool Trigger(const QString& sKey)
    {
        QAction* p = m_pSweep->Command(sKey);
        if (!p)
            return false;
        p->trigger();
        return true;
    }

private slots:
    void initTestCase()
    {
        m_pSweep = std::make_unique<ActionSweep::CSweepWindow>();
        QVERIFY(m_pSweep->Shown());
        CMainWindow& qWindow = m_pSweep->Window();
        QVERIFY(Trigger("File > New Simulation... > Kovra"));
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(qWindow.GetActiveSimulationId());
        QVERIFY(pSimulation);

        // Both blocks of the sample become zones.
        m_pSweep->Prompt().m_qFileLists << QStringList{TestEnv::SourcePath("examples/sample.xyz")};
        CListDialog::SetRunHook([](CListDialog& qDialog) {
            qDialog.SetSelectedRows({0, 1});
            qDialog.on_m_pOKB_clicked();
            return int(QDialog::Accepted);
        });
        const bool bImported = Trigger("File > Import > Plot3D...");
        CListDialog::SetRunHook({});
        QVERIFY(bImported);
        QCOMPARE(pSimulation->GetItems(0).size(), 2);

        // A wall on a face and a body.
        ActionSweep::Select(qWindow, CKovraModule::Faces, 1);
        QVERIFY(Trigger("Create > Boundary Condition > Wall"));
        ActionSweep::Select(qWindow, 0, 0);
        QVERIFY(Trigger("Create > Body"));
        QVERIFY2(!pSimulation->GetItems(1).isEmpty(), qPrintable(m_pSweep->Prompt().m_qMessages.join('\n')));
        m_pSweep->Prompt().m_qMessages.clear();
    }

    void cleanupTestCase() { m_pSweep.reset(); }

    void everyCommandActs_data()
    {
        QTest::addColumn<qint64>("nMask");
        QTest::addColumn<int>("nCount");
        QTest::newRow("nothing selected") << qint64(0) << 0;
        QTest::newRow("a zone") << qint64(CKovraModule::Zones) << 1;
        QTest::newRow("two faces") << qint64(CKovraModule::Faces) << 2;
        QTest::newRow("a boundary condition") << qint64(CKovraModule::BoundaryConditions) << 1;
        QTest::newRow("a body") << qint64(CKovraModule::Bodies) << 1;
    }

    void everyCommandActs()
    {
        QFETCH(qint64, nMask);
        QFETCH(int, nCount);
        CMainWindow& qWindow = m_pSweep->Window();
        const QString sSilent =
            m_pSweep->SweepSilent([&]() { ActionSweep::Select(qWindow, nMask, nCount); }, Excused());
        QVERIFY2(sSilent.isEmpty(), qPrintable(sSilent));
    }
};

QTEST_MAIN(TestKovraSweep)
#include "tst_kovrasweep.moc"
