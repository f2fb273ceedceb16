// Every command of the main window on a Kovra simulation does its work,
// asks or says why not: the action sweep (support/actionsweep.h) over a new
// simulation with the two blocks of the PLOT3D sample as zones, a wall on a
// face and a body, in each selection state.
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/actionsweep.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"

#include <QAction>
#include <QtTest>

#include <memory>

class TestKovraSweep : public QObject
{
    Q_OBJECT

    std::unique_ptr<ActionSweep::CSweepWindow> m_pSweep;

    // The commands that stand in the menus of an editable simulation but do
    // nothing, each with the reason: none (the three without work of their
    // own tell the user so).
    static QMap<QString, QString> Excused() { return {}; }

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
        QVERIFY2(ActionSweep::NewKovraWithSample(*m_pSweep), qPrintable(m_pSweep->Prompt().m_qMessages.join('\n')));
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(qWindow.GetActiveSimulationId());
        QVERIFY(pSimulation);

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

int main(int argc, char** argv)
{
    return RunStartupTest<TestKovraSweep>(argc, argv);
}
#include "tst_kovrasweep.moc"
