// The shared frame of the item docks: picks kept per simulation across
// switches and closes, picks it must ignore, deleted items forgotten, and
// the refreshing guard.
#include "docks/itemdatadock.h"
#include "simulation/simulationmanager.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const qint64 s_nItemDockView = 1;
// The dock takes only selectables with this mask; the tests use 32 and 128 for ones it must turn
// down.
const qint64 s_nItemDockMask = 1024;

// Stands in for a real dock: it fills nothing but counts the refills, so a test can tell a refill
// from a mere show. It is built for module 0, so simulations of modules 1 and 2 are foreign to it.
class CCountingItemDock : public CItemDataDock
{
public:
    CCountingItemDock() : CItemDataDock(0, s_nItemDockMask) {}
    int m_nRefreshes = 0;
    QVector<bool> m_qGuardSeen;

    // Nests two guards and notes the flag inside both and again after the inner one has ended.
    // Both must be true: a guard that simply cleared the flag at its end would give true, false.
    void Fill()
    {
        CRefreshGuard cOuter(this);
        {
            CRefreshGuard cInner(this);
            m_qGuardSeen << m_bRefreshing;
        }
        m_qGuardSeen << m_bRefreshing;
    }

protected:
    void RefreshAll() override { ++m_nRefreshes; }
};

} // namespace

class TestItemDataDock : public QObject
{
    Q_OBJECT

    QVector<qint64> m_qSimulations;
    // Owns the selectables, since the tests hand only plain pointers to the dock. They live until
    // cleanup, after the dock of the test is gone.
    std::vector<std::unique_ptr<CTestSelectable>> m_qSelectables;

    qint64 NewSimulation(int nModuleId)
    {
        m_qSimulations << CSimulationManager::Instance()->AddSimulation(new CTestSimulation(nModuleId), s_nItemDockView);
        return m_qSimulations.last();
    }
    ISimulation* Simulation(qint64 nId) const { return CSimulationManager::Instance()->GetSimulation(nId); }
    // A selectable of a new item of that simulation.
    ISelectable* NewPick(qint64 nSimulation, qint64 nMask = s_nItemDockMask)
    {
        // A real item is created, so that the dock's lookups by id find something in the
        // simulation.
        const qint64 nItem = Simulation(nSimulation)->CreateItem(5, 0, false, -1, -1, 0);
        m_qSelectables.emplace_back(new CTestSelectable(nMask, nSimulation, s_nItemDockView, nItem, false));
        // The pointer stays valid when the vector grows, because only the unique_ptr is moved and
        // not the selectable.
        return m_qSelectables.back().get();
    }

private slots:
    void cleanup()
    {
        m_qSelectables.clear();
        for (qint64 nId : m_qSimulations)
            CSimulationManager::Instance()->DiscardSimulation(nId);
        m_qSimulations.clear();
    }

    void picksAreKeptPerSimulation()
    {
        CCountingItemDock cDock;
        QSignalSpy cClose(&cDock, &CDockWidget::SignalCloseExcept);
        const qint64 nA = NewSimulation(0);
        const qint64 nB = NewSimulation(0);
        ISelectable* pA1 = NewPick(nA);
        ISelectable* pA2 = NewPick(nA);
        ISelectable* pB = NewPick(nB);

        // Picked in the order A2, A1 to show that the dock keeps the order of the pick and does
        // not sort by id.
        cDock.SlotSelectableDoubleClicked(QVector<ISelectable*>{pA2, pA1});
        QCOMPARE(cDock.GetSimulationId(), nA);
        QCOMPARE(cDock.GetItemIds(), (QVector<qint64>{pA2->GetItemId(), pA1->GetItemId()}));
        QVERIFY(cDock.isVisible());
        QCOMPARE(cClose.count(), 1);
        // The signal names the dock that is to stay open, here the sender itself.
        QCOMPARE(cClose.first().first().value<QWidget*>(), &cDock);
        QCOMPARE(cDock.m_nRefreshes, 1);

        // The same pick again shows the dock and closes the others, no refill.
        cDock.SlotSelectableDoubleClicked(QVector<ISelectable*>{pA2, pA1});
        QCOMPARE(cClose.count(), 2);
        QCOMPARE(cDock.m_nRefreshes, 1);

        cDock.SlotSelectableDoubleClicked(pB);
        QCOMPARE(cDock.GetSimulationId(), nB);
        QCOMPARE(cDock.GetKeptSimulationCount(), 2);

        // Switching back shows A's kept picks; closing there forgets A only.
        cDock.SetItem(s_nItemDockView, nA);
        QCOMPARE(cDock.GetItemIds(), (QVector<qint64>{pA2->GetItemId(), pA1->GetItemId()}));
        QVERIFY(cDock.IsEditable());
        cDock.CloseDock();
        QVERIFY(!cDock.isVisible());
        QCOMPARE(cDock.GetSimulationId(), qint64(-1));
        QVERIFY(!cDock.HasKeptItems(nA));
        QCOMPARE(cDock.GetKeptItemIds(nB), QVector<qint64>{pB->GetItemId()});

        // A simulation of another module closes the dock and makes it
        // read-only; B's picks survive and come back with B.
        const qint64 nOther = NewSimulation(1);
        // Shown again first, since CloseDock has hidden it; otherwise the check after SetItem
        // would prove nothing.
        cDock.show();
        cDock.SetItem(s_nItemDockView, nOther);
        QVERIFY(!cDock.isVisible());
        QVERIFY(!cDock.IsEditable());
        // While the dock is read-only even a pick from a fitting simulation is ignored, so no
        // simulation is current.
        cDock.SlotSelectableDoubleClicked(pB);
        QCOMPARE(cDock.GetSimulationId(), qint64(-1));
        cDock.SetItem(s_nItemDockView, nB);
        QCOMPARE(cDock.GetItemIds(), QVector<qint64>{pB->GetItemId()});
        // No simulation at all also makes the dock read-only, but what was kept for B remains.
        cDock.SetItem(-1, -1);
        QVERIFY(!cDock.IsEditable());
        QVERIFY(cDock.HasKeptItems(nB));
    }

    // Each row gives the number that the switch in the test turns into a pick. Number 0 has no
    // case of its own and leaves the list empty.
    void picksThatChangeNothing_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::newRow("empty list") << 0;
        QTest::newRow("null selectable") << 1;
        QTest::newRow("another mask among forcings") << 2;
        QTest::newRow("simulation of another module") << 3;
        QTest::newRow("selectables of two simulations") << 4;
        QTest::newRow("dock not editable") << 5;
    }
    void picksThatChangeNothing()
    {
        QFETCH(int, nCase);
        CCountingItemDock cDock;
        QSignalSpy cClose(&cDock, &CDockWidget::SignalCloseExcept);
        const qint64 nA = NewSimulation(0);
        QVector<ISelectable*> qPick;
        switch (nCase) {
        case 1: qPick << nullptr; break;
        // The first selectable alone would be accepted; one with a foreign mask makes the dock
        // ignore the whole pick.
        case 2: qPick << NewPick(nA) << NewPick(nA, 32); break;
        case 3: qPick << NewPick(NewSimulation(2)); break;
        case 4: qPick << NewPick(nA) << NewPick(NewSimulation(0)); break;
        case 5:
            qPick << NewPick(nA);
            // A new dock accepts picks without a call to SetItem, so it has to be switched off for
            // this case.
            cDock.SetEditable(false);
            break;
        default: break;
        }
        cDock.SlotSelectableDoubleClicked(qPick);
        QCOMPARE(cDock.GetSimulationId(), qint64(-1));
        QCOMPARE(cDock.GetKeptSimulationCount(), 0);
        QCOMPARE(cClose.count(), 0);
        QVERIFY(!cDock.isVisible());
    }

    void deletedItemsAreForgotten()
    {
        CCountingItemDock cDock;
        const qint64 nA = NewSimulation(0);
        const qint64 nB = NewSimulation(0);
        ISelectable* pA1 = NewPick(nA);
        ISelectable* pA2 = NewPick(nA);
        ISelectable* pB = NewPick(nB);
        // B is picked first so that A is the simulation shown and B is merely kept when the
        // deletions start.
        cDock.SlotSelectableDoubleClicked(pB);
        cDock.SlotSelectableDoubleClicked(QVector<ISelectable*>{pA1, pA2});
        const int nRefreshes = cDock.m_nRefreshes;

        // Another mask with the same item id is not the dock's item.
        CTestSelectable cOtherMask(128, nA, s_nItemDockView, pA1->GetItemId(), false);
        cDock.SlotSelectableDeleted(&cOtherMask);
        QCOMPARE(cDock.GetItemIds().size(), 2);

        cDock.SlotSelectableDeleted(pA1);
        QCOMPARE(cDock.GetItemIds(), QVector<qint64>{pA2->GetItemId()});
        QCOMPARE(cDock.m_nRefreshes, nRefreshes + 1);

        // A kept pick of a simulation not shown goes without a refill.
        cDock.SlotSelectableDeleted(pB);
        QVERIFY(!cDock.HasKeptItems(nB));
        QCOMPARE(cDock.m_nRefreshes, nRefreshes + 1);

        // With its last pick gone the dock has no current simulation. It is still refilled, so
        // that it does not go on showing the deleted item. The total is two refills: one each for
        // A1 and A2, none for B.
        cDock.SlotSelectableDeleted(pA2);
        QCOMPARE(cDock.GetSimulationId(), qint64(-1));
        QVERIFY(cDock.GetItemIds().isEmpty());
        QCOMPARE(cDock.GetKeptSimulationCount(), 0);
        QCOMPARE(cDock.m_nRefreshes, nRefreshes + 2);
        QVERIFY(!cDock.FindSimulation());
        QVERIFY(!cDock.FindSingleItem());
    }

    void lookupsFollowTheModel()
    {
        CCountingItemDock cDock;
        const qint64 nA = NewSimulation(0);
        ISelectable* pA1 = NewPick(nA);
        ISelectable* pA2 = NewPick(nA);
        cDock.SlotSelectableDoubleClicked(pA1);
        QCOMPARE(cDock.FindSingleItem(), Simulation(nA)->FindItem(pA1->GetItemId(), -1));
        cDock.SlotSelectableDoubleClicked(QVector<ISelectable*>{pA1, pA2});
        // Two picks give no single item, so null is returned rather than the first of them.
        QVERIFY(!cDock.FindSingleItem());
        // Removed from the model without telling the dock, which still holds both ids. The lookup
        // has to skip the one that no longer exists.
        Simulation(nA)->RemoveItem(pA1->GetItemId(), -1);
        QCOMPARE(cDock.FindItems().size(), 1);
        CSimulationManager::Instance()->DiscardSimulation(nA);
        // Already discarded, so it is taken off the list that cleanup discards.
        m_qSimulations.removeAll(nA);
        QVERIFY(!cDock.FindSimulation());
        QVERIFY(cDock.FindItems().isEmpty());
    }

    void refreshGuardAndVisibility()
    {
        CCountingItemDock cDock;
        cDock.Fill();
        QCOMPARE(cDock.m_qGuardSeen, (QVector<bool>{true, true}));
        QVERIFY(!cDock.IsRefreshing());
        // A hidden dock skips the refill; the same call counts once the dock is visible.
        cDock.SlotRefreshAll();
        QCOMPARE(cDock.m_nRefreshes, 0);
        cDock.show();
        cDock.SlotRefreshAll();
        QCOMPARE(cDock.m_nRefreshes, 1);
    }
};

QTEST_MAIN(TestItemDataDock)
#include "tst_itemdatadock.moc"
