// The simulation's item list look-up and the simulation manager's ids,
// views and ownership.
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/testsimulation.h"

#include <QtTest>

namespace {

// Tells the test when it is deleted.
class CWatchedSimulation : public CTestSimulation
{
public:
    explicit CWatchedSimulation(bool* pDeleted) : m_pDeleted(pDeleted) {}
    ~CWatchedSimulation() override { *m_pDeleted = true; }
    bool* m_pDeleted;
};

} // namespace

class TestSimulation : public QObject
{
    Q_OBJECT
private slots:
    void findItemIndex_data()
    {
        QTest::addColumn<QVector<qint64>>("qIds");
        QTest::addColumn<QVector<qint64>>("qInner");
        QTest::addColumn<qint64>("nId");
        QTest::addColumn<qint64>("nInnerId");
        QTest::addColumn<int>("nIndex");
        const QVector<qint64> q127{1, 2, 7}, q000{0, 0, 0};
        const QVector<qint64> q1559{1, 5, 5, 9}, q0340{0, 3, 4, 0};
        QTest::newRow("between ids") << q127 << q000 << qint64(5) << qint64(-1) << -1;
        QTest::newRow("below first") << q127 << q000 << qint64(0) << qint64(-1) << -1;
        QTest::newRow("last") << q127 << q000 << qint64(7) << qint64(-1) << 2;
        QTest::newRow("middle") << q127 << q000 << qint64(2) << qint64(0) << 1;
        QTest::newRow("shared id, inner 4") << q1559 << q0340 << qint64(5) << qint64(4) << 2;
        QTest::newRow("shared id, inner 3") << q1559 << q0340 << qint64(5) << qint64(3) << 1;
        QTest::newRow("shared id, inner 6") << q1559 << q0340 << qint64(5) << qint64(6) << -1;
        QTest::newRow("first, wrong inner") << q1559 << q0340 << qint64(1) << qint64(2) << -1;
        QTest::newRow("one item") << QVector<qint64>{4} << QVector<qint64>{0} << qint64(4) << qint64(-1) << 0;
        QTest::newRow("many, bisected") << QVector<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                                        << QVector<qint64>(11, 0) << qint64(6) << qint64(0) << 5;
    }
    void findItemIndex()
    {
        QFETCH(QVector<qint64>, qIds);
        QFETCH(QVector<qint64>, qInner);
        QFETCH(qint64, nId);
        QFETCH(qint64, nInnerId);
        QFETCH(int, nIndex);
        CTestSimulation qSimulation;
        for (int i = 0; i < qIds.size(); ++i)
            qSimulation.CreateItem(0, 0, false, -1, qIds[i], qInner[i]);
        QCOMPARE(qSimulation.FindItemIndex(nId, nInnerId), nIndex);
        QCOMPARE(qSimulation.NewItemId(), qIds.last() + 1);
    }

    void managerIdsViewsAndOwnership()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        bool bFirstDeleted = false;
        bool bSecondDeleted = false;
        const qint64 nFirst = pManager->AddSimulation(new CWatchedSimulation(&bFirstDeleted), 7);
        const qint64 nSecond = pManager->AddSimulation(new CWatchedSimulation(&bSecondDeleted), 7);
        QCOMPARE(nFirst, qint64(1));
        QCOMPARE(nSecond, qint64(2));
        QCOMPARE(pManager->GetSimulation(nSecond)->GetId(), nSecond);
        pManager->AddSimulationToViewer(nFirst, 3, -1);
        pManager->AddSimulationToViewer(nFirst, 3, -1); // already there
        QCOMPARE(pManager->GetViewerIdsOfSimulation(nFirst), (QVector<qint64>{3, 7}));
        QVERIFY(pManager->GetSimulationIdsInViewer(99).isEmpty());

        // The items' main selectables follow the views.
        ISimulation* pSimulation = pManager->GetSimulation(nFirst);
        const qint64 nItem = pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        QCOMPARE(CSelectableManager::Instance()->GetSelectablesOfItem(-1, nFirst, nItem, -1).size(), 2);

        pManager->SetActiveSimulationId(3, nFirst);
        pManager->SetActiveSimulationId(3, nSecond); // not shown there
        QCOMPARE(pManager->GetActiveSimulationId(3), nFirst);
        pManager->RemoveSimulationFromViewer(nFirst, 3);
        QVERIFY(!bFirstDeleted);
        QCOMPARE(pManager->GetActiveSimulationId(3), qint64(-1));
        QCOMPARE(CSelectableManager::Instance()->GetSelectablesOfItem(-1, nFirst, nItem, -1).size(), 1);

        pManager->RemoveSimulationFromViewer(nSecond, 7);
        QVERIFY(bSecondDeleted);
        QVERIFY(!pManager->GetSimulation(nSecond));
        bool bThirdDeleted = false;
        QCOMPARE(pManager->AddSimulation(new CWatchedSimulation(&bThirdDeleted), 7), qint64(2));

        pManager->RemoveViewer(7);
        QVERIFY(bFirstDeleted && bThirdDeleted);
        QVERIFY(CSelectableManager::Instance()->GetSelectablesOfItem(-1, nFirst, nItem, -1).isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_GUILESS_MAIN(TestSimulation)
#include "tst_simulation.moc"
