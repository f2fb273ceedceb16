// The widget registry and its forwarding calls without a main window.
#include "mainwindow/widgetmanager.h"
#include "simulation/simulationmanager.h"
#include "support/testanalysis.h"
#include "support/testsimulation.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QtTest>

class TestWidgetManager : public QObject
{
    Q_OBJECT
private slots:
    // The manager is one instance shared by the test functions, and the widgets here live on the
    // stack, so the registry is emptied before they go out of scope.
    void registry()
    {
        CWidgetManager* pManager = CWidgetManager::Instance();
        QWidget qFirst, qSecond;
        pManager->RegisterWidget(&qFirst, 2);
        // The first registration wins on both sides: a widget already held under 2 gets no second
        // id, and id 2 does not pass to another widget.
        pManager->RegisterWidget(&qFirst, 5);
        pManager->RegisterWidget(&qSecond, 2);
        QCOMPARE(pManager->GetWidget(2), &qFirst);
        QCOMPARE(pManager->GetWidget(5), nullptr);
        QCOMPARE(pManager->GetWidget(1), nullptr);
        pManager->CloseAll(false);
        QCOMPARE(pManager->GetWidget(2), nullptr);
    }

    void neutralWithoutMainWindow()
    {
        CWidgetManager* pManager = CWidgetManager::Instance();
        // A widget under id 1 that is no main window counts as none.
        QWidget qOther;
        pManager->RegisterWidget(&qOther, 1);
        QCOMPARE(pManager->GetActiveViewerId(), qint64(-1));
        QCOMPARE(pManager->GetActiveSimulationId(), qint64(-1));
        QCOMPARE(pManager->GetActiveModuleActionMask(), qint64(0));
        // These calls return nothing to compare. The test is that each comes back without a main
        // window to forward to.
        pManager->RedrawViewers(-1, true, true);
        pManager->SuspendViewerUpdates(1, true);
        pManager->ZoomToFit(-1);
        pManager->RefreshDockWidgets();
        pManager->TerminalRun();
        pManager->ShowStatusMessage("x");
        pManager->SetZoomBox(4);
        pManager->SuspendSimulationViews(1, true);
        pManager->ZoomToFitSimulation(1);
        pManager->CloseAll(false);
        QCOMPARE(pManager->GetActiveViewerId(), qint64(-1));
    }

    void closeAllWithoutWindowClosesTheSimulations()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        const qint64 nFirst = pManager->AddSimulation(new CTestSimulation, 3);
        const qint64 nSecond = pManager->AddSimulation(new CTestSimulation, 5);
        pManager->AddSimulationToViewer(nFirst, 5, 3);
        // No pointer is kept, because the item is checked through its manager's list, which
        // CloseAll() has to empty along with the simulations.
        new CTestAnalyzeItem;
        CWidgetManager::Instance()->CloseAll(false);
        QVERIFY(CAnalyzeItemManager::Instance()->GetItems().isEmpty());
        QCOMPARE(pManager->GetSimulation(nFirst), nullptr);
        QCOMPARE(pManager->GetSimulation(nSecond), nullptr);
        QVERIFY(pManager->GetSimulationIdsInViewer(5).isEmpty());
    }

    void closeAllEndsARunningLoop()
    {
        // The zero timer fires once exec() is running, so CloseAll(true) is called from inside the
        // loop it has to end.
        QTimer::singleShot(0, [] { CWidgetManager::Instance()->CloseAll(true); });
        // This is the fallback: if the loop is not ended, exec() returns 3 after five seconds and
        // the comparison fails instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });
        QCOMPARE(QCoreApplication::exec(), 0);
        // Afterwards local loops still run.
        QEventLoop qLoop;
        // The code 4 proves that the loop ran until its own timer; a loop that refuses to start
        // returns -1.
        QTimer::singleShot(0, &qLoop, [&qLoop] { qLoop.exit(4); });
        QCOMPARE(qLoop.exec(), 4);
    }

    void destroyedWidgetIsGone()
    {
        CWidgetManager* pManager = CWidgetManager::Instance();
        auto* pWidget = new QWidget;
        pManager->RegisterWidget(pWidget, 3);
        // The widget is deleted while still registered. The registry must then answer with null,
        // and the later CloseAll() must cope with the entry.
        delete pWidget;
        QCOMPARE(pManager->GetWidget(3), nullptr);
        pManager->CloseAll(false);
    }
};

QTEST_MAIN(TestWidgetManager)
#include "tst_widgetmanager.moc"
