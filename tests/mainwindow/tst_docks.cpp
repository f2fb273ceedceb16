// The dock base (closing rules, item setter, picked points) and the terminal
// dock, fed by a fake output source: incremental appends, output that starts
// over, other simulations, switching simulations.
#include "core/geometry.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/terminaldockwidget.h"
#include "remote/process.h"
#include "simulation/simulationmanager.h"
#include "support/testsimulation.h"

#include <QFontDatabase>
#include <QHash>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// Output lines per simulation, as the simulation manager would hold them.
struct SFakeOutput
{
    QHash<qint64, QStringList> m_qLines;
    int m_nReads = 0;
    CTerminalDockWidget::OutputReader Reader()
    {
        return [this](qint64 nId) {
            ++m_nReads;
            return m_qLines.value(nId);
        };
    }
};

QStringList Lines(int nFirst, int nCount)
{
    QStringList q;
    for (int i = nFirst; i < nFirst + nCount; ++i)
        q << QString("iteration %1 residual 1e-%2").arg(i).arg(i % 9);
    return q;
}

QStringList Shown(CTerminalDockWidget& qDock)
{
    const QString s = qDock.findChild<QPlainTextEdit*>("m_pTextBox")->toPlainText();
    return s.isEmpty() ? QStringList() : s.split('\n');
}

} // namespace

class TestDocks : public QObject
{
    Q_OBJECT
private slots:
    void baseDockClosingRules()
    {
        QMainWindow qWindow;
        CDockWidget qDock(&qWindow);
        QCOMPARE(qDock.GetDockArea(), int(Qt::RightDockWidgetArea));
        QVERIFY(qDock.IsItemDock());
        QVERIFY(qDock.IsEditable());
        QVERIFY(!qDock.IsCloseAllOnClose());
        qWindow.show();

        struct SCase { qint64 nView, nSimulation; bool bHides; };
        for (const SCase& s : {SCase{2, 3, false}, SCase{-1, 3, true}, SCase{2, -1, true}}) {
            qDock.show();
            qDock.SetItem(s.nView, s.nSimulation);
            QCOMPARE(qDock.isHidden(), s.bHides);
        }
        qDock.show();
        qDock.SlotCloseExcept(&qDock);
        QVERIFY(qDock.isVisible());
        qDock.SlotCloseExcept(nullptr);
        QVERIFY(qDock.isHidden());

        // The dock is a mouse-click receiver by class name too; a base dock
        // ignores the point.
        QVERIFY(qobject_cast<IMouseClickReceiver*>(static_cast<QObject*>(&qDock)));
        qDock.ReceiveMouseClick(DVector3D(1, 2, 3));
    }

    void terminalForm()
    {
        SFakeOutput sOutput;
        CTerminalDockWidget qDock(nullptr, sOutput.Reader());
        QCOMPARE(qDock.windowTitle(), QString("Terminal Output"));
        QCOMPARE(qDock.GetDockArea(), int(Qt::BottomDockWidgetArea));
        QCOMPARE(qDock.GetSimulationId(), qint64(-1));
        auto* pBox = qDock.findChild<QPlainTextEdit*>("m_pTextBox");
        QVERIFY(pBox);
        QVERIFY(pBox->isReadOnly());
        QCOMPARE(pBox->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(pBox->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        // The dock-wide close conventions leave it open.
        qDock.show();
        qDock.SlotCloseExcept(nullptr);
        qDock.SetItem(-1, -1);
        QVERIFY(qDock.isVisible());
    }

    void terminalAppendsOnlyWhatIsNew()
    {
        SFakeOutput sOutput;
        CTerminalDockWidget qDock(nullptr, sOutput.Reader());
        qDock.SetItem(1, 7);
        QVERIFY(Shown(qDock).isEmpty());

        sOutput.m_qLines[7] = Lines(0, 5);
        qDock.SlotSimulationProcessDataChanged(7);
        QCOMPARE(Shown(qDock), Lines(0, 5));
        qDock.SlotSimulationProcessDataChanged(7);
        QCOMPARE(Shown(qDock), Lines(0, 5));
        sOutput.m_qLines[7] = Lines(0, 8);
        qDock.SlotSimulationProcessDataChanged(7);
        QCOMPARE(Shown(qDock), Lines(0, 8));

        // Another simulation's output never arrives here.
        const int nReads = sOutput.m_nReads;
        sOutput.m_qLines[8] = QStringList{"other"};
        qDock.SlotSimulationProcessDataChanged(8);
        QCOMPARE(sOutput.m_nReads, nReads);
        QCOMPARE(Shown(qDock), Lines(0, 8));

        // Output that started over replaces what is shown.
        sOutput.m_qLines[7] = Lines(100, 2);
        qDock.SlotSimulationProcessDataChanged(7);
        QCOMPARE(Shown(qDock), Lines(100, 2));
    }

    void terminalReloadsOnSwitch()
    {
        SFakeOutput sOutput;
        sOutput.m_qLines[1] = Lines(0, 100);
        sOutput.m_qLines[2] = Lines(500, 3);
        CTerminalDockWidget qDock(nullptr, sOutput.Reader());
        qDock.SetSimulationId(1);
        QCOMPARE(Shown(qDock).size(), 100);
        qDock.SetSimulationId(2);
        QCOMPARE(Shown(qDock), Lines(500, 3));
        qDock.SetSimulationId(1);
        QCOMPARE(Shown(qDock), Lines(0, 100));
        // The same id again reads nothing.
        const int nReads = sOutput.m_nReads;
        qDock.SetSimulationId(1);
        QCOMPARE(sOutput.m_nReads, nReads);
        qDock.SetSimulationId(-1);
        QVERIFY(Shown(qDock).isEmpty());
    }

    // The real source: a solver process of a simulation in the simulation
    // manager; its lines show while it runs.
    void terminalFollowsSolverOutput()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        const qint64 nId = pManager->AddSimulation(new CTestSimulation, 3);
        CTerminalDockWidget qDock;
        qDock.SetItem(3, nId);
        pManager->GetProcess(nId)->StartProgram(
            "/bin/sh", {"-c", "echo 'step 1'; sleep 0.3; echo 'step 2' >&2; sleep 0.3; echo 'step 3'"});
        QTRY_COMPARE_WITH_TIMEOUT(Shown(qDock), QStringList{"step 1"}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(qDock), (QStringList{"step 1", "step 2", "step 3"}), 5000);
        pManager->RemoveViewer(3);
    }
};

QTEST_MAIN(TestDocks)
#include "tst_docks.moc"
