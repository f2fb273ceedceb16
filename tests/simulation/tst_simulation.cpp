// The simulation base (names, legends, display types, runs), its item list
// and time table, and the simulation manager's ids, views, panels,
// processes and ownership.
#include "mainwindow/itempanel.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/annotationcolormap.h"
#include "simulation/simulationmanager.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QSignalSpy>

#include <QtTest>

#include <limits>

namespace {

// Tells the test when it is deleted.
class CWatchedSimulation : public CTestSimulation
{
public:
    // The flag is written from the destructor, so the caller's bool must outlive the simulation.
    explicit CWatchedSimulation(bool* pDeleted) : m_pDeleted(pDeleted) {}
    ~CWatchedSimulation() override { *m_pDeleted = true; }
    bool* m_pDeleted;
};

// Stands in for a solver process: the manager only holds it.
class CFakeProcess : public QObject
{
public:
    // The fKill hook clears this and counts in m_nKills; a test can set it again to imitate a
    // restarted run.
    bool m_bRunning = true;
    int m_nKills = 0;
};

// The manager never looks inside a process; the hooks do.
CProcess* AsProcess(CFakeProcess* p)
{
    // The result is a mere handle: no CProcess exists behind it, so it must go back through AsFake
    // before anything is read from it.
    return reinterpret_cast<CProcess*>(p);
}
CFakeProcess* AsFake(const CProcess* p)
{
    // The running hook receives a const pointer, so the const has to be cast away to reach the
    // fake.
    return reinterpret_cast<CFakeProcess*>(const_cast<CProcess*>(p));
}

} // namespace

// The tests share the singleton managers, so those that hand over a simulation remove its views at
// the end, which deletes it. They then deliver the deferred deletions themselves, as no event loop
// runs between tests. Simulations built on the stack stay outside the manager and die with their
// scope.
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
        // Ids and inner ids are parallel lists sorted by id, then by inner id. An inner id of -1
        // in a search accepts whichever item has the id.
        const QVector<qint64> q127{1, 2, 7}, q000{0, 0, 0};
        const QVector<qint64> q1559{1, 5, 5, 9}, q0340{0, 3, 4, 0};
        QTest::newRow("between ids") << q127 << q000 << qint64(5) << qint64(-1) << -1;
        QTest::newRow("below first") << q127 << q000 << qint64(0) << qint64(-1) << -1;
        QTest::newRow("last") << q127 << q000 << qint64(7) << qint64(-1) << 2;
        QTest::newRow("middle") << q127 << q000 << qint64(2) << qint64(0) << 1;
        // Id 5 sits at indexes 1 and 2 with inner ids 3 and 4, so the inner id decides which index
        // is returned.
        QTest::newRow("shared id, inner 4") << q1559 << q0340 << qint64(5) << qint64(4) << 2;
        QTest::newRow("shared id, inner 3") << q1559 << q0340 << qint64(5) << qint64(3) << 1;
        QTest::newRow("shared id, inner 6") << q1559 << q0340 << qint64(5) << qint64(6) << -1;
        // Id 1 is found at index 0, but its inner id is 0 and not 2, so the id alone is not
        // enough.
        QTest::newRow("first, wrong inner") << q1559 << q0340 << qint64(1) << qint64(2) << -1;
        QTest::newRow("one item") << QVector<qint64>{4} << QVector<qint64>{0} << qint64(4) << qint64(-1) << 0;
        // Eleven items make a bisecting search halve its range several times before it reaches
        // index 5.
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
        // The next id is one past the highest, which is the last as the ids ascend: 1, 5, 5, 9
        // gives 10.
        QCOMPARE(qSimulation.NewItemId(), qIds.last() + 1);
    }

    // The keys a batch removal takes for ids named as one by one removals
    // of (id, -1) would: one item of an id each time it is named, absent
    // ids passed over.
    void itemKeysOfIds_data()
    {
        QTest::addColumn<QVector<qint64>>("qNamed");
        using K = QVector<QPair<qint64, qint64>>;
        QTest::addColumn<K>("qKeys");
        QTest::newRow("none") << QVector<qint64>{} << K{};
        QTest::newRow("in the order named") << QVector<qint64>{9, 1} << K{{9, 0}, {1, 0}};
        QTest::newRow("shared id once") << QVector<qint64>{5} << K{{5, 3}};
        QTest::newRow("shared id thrice") << QVector<qint64>{5, 5, 5} << K{{5, 3}, {5, 4}, {5, 6}};
        // The first three mentions use up inner ids 3, 4 and 6. The fourth finds nothing left and
        // is skipped without stopping the walk, so id 1 is still taken.
        QTest::newRow("shared id past its items") << QVector<qint64>{5, 5, 5, 5, 1} << K{{5, 3}, {5, 4}, {5, 6}, {1, 0}};
        // 0 lies below the first id, 7 in a gap and 10 above the last. The second 9 finds its one
        // item already taken.
        QTest::newRow("absent ids") << QVector<qint64>{0, 7, 10, 9, 9} << K{{9, 0}};
    }
    void itemKeysOfIds()
    {
        QFETCH(QVector<qint64>, qNamed);
        using K = QVector<QPair<qint64, qint64>>;
        QFETCH(K, qKeys);
        CTestSimulation qSimulation;
        const QVector<qint64> qIds{1, 5, 5, 5, 9};
        const QVector<qint64> qInner{0, 3, 4, 6, 0};
        for (int i = 0; i < qIds.size(); ++i)
            qSimulation.CreateItem(0, 0, false, -1, qIds[i], qInner[i]);
        // The keys have to be worked out while the items are all present; the removal below
        // changes what an id would find.
        QCOMPARE(qSimulation.ItemKeysOfIds(qNamed), qKeys);
        // The batch takes what the one by one removals take.
        CTestSimulation qOneByOne;
        for (int i = 0; i < qIds.size(); ++i)
            qOneByOne.CreateItem(0, 0, false, -1, qIds[i], qInner[i]);
        // An inner id of -1 takes the first item left with that id, so naming 5 twice removes
        // inner ids 3 and 4.
        for (qint64 nId : qNamed)
            qOneByOne.RemoveItem(nId, -1);
        qSimulation.RemoveItemKeys(qKeys);
        QCOMPARE(qSimulation.GetItemIds(-1), qOneByOne.GetItemIds(-1));
    }

    // A key finds the first item of its id (shifted by the offset in force)
    // whose type and text it names, among items that share an id too.
    void findItemIdByKey()
    {
        CTestSimulation qSimulation;
        const QVector<qint64> qIds{1, 5, 5, 5, 9};
        const QVector<qint64> qInner{0, 3, 4, 6, 0};
        const QStringList qTexts{"wing", "a", "b", "c", "tail"};
        for (int i = 0; i < qIds.size(); ++i) {
            qSimulation.CreateItem(0, 0, false, -1, qIds[i], qInner[i]);
            qSimulation.FindItem(qIds[i], qInner[i])->SetText(0, qTexts[i]);
        }
        // Writes id, type and text in the order a key holds them, so the test can ask for
        // combinations that no item has.
        const auto fnKey = [](qint64 nId, qint64 nType, const QString& sText) {
            QByteArray q;
            QDataStream s(&q, QIODevice::WriteOnly);
            s << nId << nType << sText;
            return q;
        };
        // Real keys must lead back to their items' ids, also for the three items that share id 5.
        for (int i = 0; i < qIds.size(); ++i)
            QCOMPARE(qSimulation.FindItemIdByKey(qSimulation.FindItem(qIds[i], qInner[i])->GetKey()), qIds[i]);
        // The five items were created with one type, so the type of the first serves for them all.
        const qint64 nType = qSimulation.FindItem(1, -1)->GetType();
        // Text "c" belongs to the third item with id 5, so the search may not stop at the first
        // one.
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(5, nType, "c")), qint64(5));
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(5, nType, "d")), qint64(-1));
        // The text exists, but under id 1; a match on text alone does not count.
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(5, nType, "wing")), qint64(-1));
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(5, nType + 1, "a")), qint64(-1));
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(7, nType, "a")), qint64(-1));
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(10, nType, "tail")), qint64(-1));
        QCOMPARE(qSimulation.FindItemIdByKey(QByteArray()), qint64(-1));
        // Five bytes end inside the eight-byte id, so the key cannot be read and must find
        // nothing.
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(5, nType, "a").left(5)), qint64(-1));
        // Keys written before the ids were shifted (an import merged).
        qSimulation.SetItemIdOffset(4);
        // The stored id 1 plus the offset 4 gives 5, and "c" is the text of one of the items
        // there.
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(1, nType, "c")), qint64(5));
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(5, nType, "tail")), qint64(9));
        // Id 1 does have this text, but the key now points at id 5, where no item has it.
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(1, nType, "wing")), qint64(-1));
        // Adding the offset to the largest id would overflow; such a key has to find nothing.
        QCOMPARE(qSimulation.FindItemIdByKey(fnKey(std::numeric_limits<qint64>::max(), nType, "a")), qint64(-1));
        qSimulation.SetItemIdOffset(0);
    }

    // Expects the ids 1 and 2, so it needs a manager that holds no simulation yet.
    void managerIdsViewsAndOwnership()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        bool bFirstDeleted = false;
        bool bSecondDeleted = false;
        // The manager takes over the new simulation and deletes it when its last view goes, which
        // the flag reports.
        const qint64 nFirst = pManager->AddSimulation(new CWatchedSimulation(&bFirstDeleted), 7);
        const qint64 nSecond = pManager->AddSimulation(new CWatchedSimulation(&bSecondDeleted), 7);
        QCOMPARE(nFirst, qint64(1));
        QCOMPARE(nSecond, qint64(2));
        QCOMPARE(pManager->GetSimulation(nSecond)->GetId(), nSecond);
        pManager->AddSimulationToViewer(nFirst, 3, -1);
        pManager->AddSimulationToViewer(nFirst, 3, -1); // already there
        // View 3 was added after view 7 but comes first, and adding it twice leaves one entry.
        QCOMPARE(pManager->GetViewerIdsOfSimulation(nFirst), (QVector<qint64>{3, 7}));
        QVERIFY(pManager->GetSimulationIdsInViewer(99).isEmpty());

        // The items' main selectables follow the views.
        ISimulation* pSimulation = pManager->GetSimulation(nFirst);
        const qint64 nItem = pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        // One main selectable for each of the views 3 and 7.
        QCOMPARE(CSelectableManager::Instance()->GetSelectablesOfItem(-1, nFirst, nItem, -1).size(), 2);

        pManager->SetActiveSimulationId(3, nFirst);
        pManager->SetActiveSimulationId(3, nSecond); // not shown there
        QCOMPARE(pManager->GetActiveSimulationId(3), nFirst);
        // View 7 still shows the simulation, so it lives on; only what belonged to view 3 goes,
        // including its active id.
        pManager->RemoveSimulationFromViewer(nFirst, 3);
        QVERIFY(!bFirstDeleted);
        QCOMPARE(pManager->GetActiveSimulationId(3), qint64(-1));
        QCOMPARE(CSelectableManager::Instance()->GetSelectablesOfItem(-1, nFirst, nItem, -1).size(), 1);

        // View 7 was the only one showing this simulation, so leaving it deletes the simulation at
        // once.
        pManager->RemoveSimulationFromViewer(nSecond, 7);
        QVERIFY(bSecondDeleted);
        QVERIFY(!pManager->GetSimulation(nSecond));
        bool bThirdDeleted = false;
        // Id 2 became free with the deletion above and is given out again.
        QCOMPARE(pManager->AddSimulation(new CWatchedSimulation(&bThirdDeleted), 7), qint64(2));

        // Both remaining simulations have view 7 as their last, so closing it deletes them
        // together.
        pManager->RemoveViewer(7);
        QVERIFY(bFirstDeleted && bThirdDeleted);
        QVERIFY(CSelectableManager::Instance()->GetSelectablesOfItem(-1, nFirst, nItem, -1).isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void namesToolTipsLegendsAndDisplayTypes()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        auto* pSimulation = new CTestSimulation;
        // The id stays -1 until the manager assigns one.
        QCOMPARE(pSimulation->GetId(), qint64(-1));
        QVERIFY(pSimulation->GetName().isEmpty());
        const qint64 nId = pManager->AddSimulation(pSimulation, 1);
        QSignalSpy qSpy(pManager, &CSimulationManager::SignalSimulationNameChanged);
        pSimulation->SetName("Wing");
        // Setting the same name again must not signal; the spy therefore counts 1.
        pSimulation->SetName("Wing");
        QCOMPARE(qSpy.count(), 1);
        QCOMPARE(qSpy[0][0].toLongLong(), nId);
        // Without a tool tip of its own the simulation shows its name.
        QCOMPARE(pSimulation->GetToolTip(), QString("Wing"));
        pSimulation->SetToolTip("Outer wing");
        QCOMPARE(pSimulation->GetToolTip(), QString("Outer wing"));
        QCOMPARE(pSimulation->GetTotalCellCount(), qint64(0));

        // With false the call merely looks; with true it creates a hidden legend once, and later
        // calls return that same object.
        QVERIFY(!pSimulation->GetAnnotationColormap(1, false));
        CAnnotationColormap* pLegend = pSimulation->GetAnnotationColormap(1, true);
        QVERIFY(pLegend && !pLegend->m_bVisible);
        QCOMPARE(pSimulation->GetAnnotationColormap(1, true), pLegend);
        QCOMPARE(pSimulation->GetAnnotationColormap(1, false), pLegend);

        const qint64 nFlat = pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        // This flag makes the item's display type 1; a selectable whose item cannot be found gets
        // 2 below.
        pSimulation->FindItem(nFlat, -1)->SetBool("Is2D", true, false);
        ISelectable* pSelectable = pSimulation->FindItem(nFlat, -1)->GetMainSelectable(1);
        // A selectable's display type is that of its drawables: give it one through a child.
        CTestSelectable qShown(0, pSelectable->GetSimulationId(), 1, -1, false);
        qShown.AddTestDrawable();
        qShown.SetParent(pSelectable, false);
        pSimulation->ApplyItemDisplayType(pSelectable);
        QCOMPARE(pSelectable->GetDisplayType(), 1);
        pSelectable->SetItemId(99); // its item is gone
        pSimulation->ApplyItemDisplayType(pSelectable);
        QCOMPARE(pSelectable->GetDisplayType(), 2);

        // A solver process that was never started: not running, and
        // killing does nothing.
        QVERIFY(pSimulation->GetProcess());
        QVERIFY(!pSimulation->IsRunning());
        // True here means that nothing is left running, not that something was killed.
        QVERIFY(pSimulation->KillRun());
        pManager->RemoveViewer(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void timeTable()
    {
        CTestSimulation q;
        // An empty table answers -1 to each of these look-ups. Indexes are one-based and may have
        // a fraction.
        QCOMPARE(q.GetPhysicalTimeAt(1.0), -1.0);
        QCOMPARE(q.GetTimeIndexOfPhysicalTime(3.0), -1.0);
        QCOMPARE(q.GetTimeRange(), qMakePair(-1.0, -1.0));
        q.AddTime(20.0, 200);
        q.AddTime(0.0, 0);
        q.AddTime(10.0, 100);
        // A negative time is not stored, so the count below is 3.
        q.AddTime(-1.0, 5);
        q.AddTime(10.0, 150); // replaces the step of 10.0
        QCOMPARE(q.GetTimeCount(), 3);
        QCOMPARE(q.GetTimeStepAt(2.0), 150.0);
        // Puts step 100 back, so that steps are again ten times their times in the checks that
        // follow.
        q.AddTime(10.0, 100);
        // Index 2.5 lies halfway between 10 at index 2 and 20 at index 3. Indexes below 1 or above
        // 3 are held at the ends.
        QCOMPARE(q.GetPhysicalTimeAt(2.5), 15.0);
        QCOMPARE(q.GetPhysicalTimeAt(0.2), 0.0);
        QCOMPARE(q.GetPhysicalTimeAt(7.0), 20.0);
        QCOMPARE(q.GetTimeStepAt(2.5), 150.0);
        // The reverse look-up: (15 - 10) / (20 - 10) = 0.5 past index 2.
        QCOMPARE(q.GetTimeIndexOfPhysicalTime(15.0), 2.5);
        QCOMPARE(q.GetTimeIndexOfPhysicalTime(20.0), 3.0);
        // A time of -5 gives the last index, while exactly -1 gives the first.
        QCOMPARE(q.GetTimeIndexOfPhysicalTime(-5.0), 3.0);
        QCOMPARE(q.GetTimeIndexOfPhysicalTime(-1.0), 1.0);
        QCOMPARE(q.GetTimeIndexOfTimeStep(50.0), 1.5);
        // Step 150 lies halfway between 100 and 200, which is index 2.5 and so time 15.
        QCOMPARE(q.GetPhysicalTimeOfTimeStep(150.0), 15.0);
        QCOMPARE(q.GetTimeStepOfPhysicalTime(5.0), 50.0);
        QCOMPARE(q.GetTimeRange(), qMakePair(0.0, 20.0));

        // Many levels in any order end up sorted, their steps alongside.
        CTestSimulation r;
        const QVector<double> qTimes{5, 3, 9, 1, 7, 2, 8, 6, 4, 0};
        // Each step is ten times its time, so a step left behind while the times are sorted would
        // show.
        for (double t : qTimes)
            r.AddTime(t, qint64(t * 10));
        for (int n = 1; n <= 10; ++n) {
            // The times are 0 to 9, so one-based index n holds n - 1.
            QCOMPARE(r.GetPhysicalTimeAt(n), double(n - 1));
            QCOMPARE(r.GetTimeStepAt(n), double((n - 1) * 10));
        }

        CTestSimulation s;
        s.AddTime(4.0, 40);
        // With a single level there is no interval to interpolate in, so any index or time leads
        // to that level.
        QCOMPARE(s.GetPhysicalTimeAt(3.7), 4.0);
        QCOMPARE(s.GetTimeIndexOfPhysicalTime(9.0), 1.0);
    }

    void itemTreesDuplicateAndRemove()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        auto* pSimulation = new CTestSimulation;
        pManager->AddSimulation(pSimulation, 1);
        // The four items get the ids 1 to 4: root, child, grandchild and other.
        const qint64 nRoot = pSimulation->CreateItem(1, 0, true, -1, -1, 0);
        const qint64 nChild = pSimulation->CreateItem(2, 0, true, -1, -1, 0);
        const qint64 nGrand = pSimulation->CreateItem(2, 1, true, -1, -1, 0);
        const qint64 nOther = pSimulation->CreateItem(2, 0, true, -1, -1, 0);
        pSimulation->FindItem(nRoot, -1)->AddChild(nChild, false);
        pSimulation->FindItem(nChild, -1)->AddChild(nGrand, false);
        // This link is made from the child's side; the root's child list still names nChild alone,
        // as checked after the copy.
        pSimulation->FindItem(nOther, -1)->SetParentId(nRoot, true);

        // nGrand and nOther have the root above them in the same list, so they drop out; 77 is no
        // item.
        QCOMPARE(pSimulation->GetTopLevelItemIds({nGrand, nRoot, nOther, 77}), (QVector<qint64>{nRoot}));
        // The root is not in the list this time, so having it as an ancestor does not matter.
        QCOMPARE(pSimulation->GetTopLevelItemIds({nGrand, nOther}), (QVector<qint64>{nGrand, nOther}));

        // A copy of the root with its subtree: parent first, then each child.
        const qint64 nCopy = pSimulation->DuplicateItem(nRoot, false);
        QCOMPARE(nCopy, qint64(5));
        // The copies 5, 6 and 7 stand for 1, 2 and 3. nOther is not copied, since the root's child
        // list does not name it.
        QCOMPARE(pSimulation->GetItemIds(-1), (QVector<qint64>{1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(pSimulation->FindItem(5, -1)->GetChildIds(-1, false), QVector<qint64>{6});
        QCOMPARE(pSimulation->FindItem(6, -1)->GetChildIds(-1, false), QVector<qint64>{7});
        QCOMPARE(pSimulation->FindItem(7, -1)->GetSubType(), qint64(1));
        QCOMPARE(pSimulation->FindItem(nRoot, -1)->GetChildIds(-1, false), QVector<qint64>{nChild});
        // The originals have selectables in view 1, so the copies must appear there too.
        QVERIFY(pSimulation->FindItem(6, -1)->GetMainSelectable(1));
        QCOMPARE(pSimulation->DuplicateItem(42, false), qint64(-1));

        // Without keep-parent the copy of a child has no parent; with it, the
        // parent takes the copy as a child.
        const qint64 nLoose = pSimulation->DuplicateItem(nChild, false);
        QCOMPARE(pSimulation->FindItem(nLoose, -1)->GetParentId(), qint64(-1));
        const qint64 nKept = pSimulation->DuplicateItem(nChild, true);
        QCOMPARE(pSimulation->FindItem(nKept, -1)->GetParentId(), nRoot);
        QVERIFY(pSimulation->FindItem(nRoot, -1)->GetChildIds(-1, false).contains(nKept));

        // Removing every item of a type cleans the references of the rest.
        pSimulation->RemoveItems(2);
        // The root and its copy are the items of type 1; everything else had type 2.
        QCOMPARE(pSimulation->GetItemIds(-1), (QVector<qint64>{nRoot, nCopy}));
        QVERIFY(pSimulation->FindItem(nRoot, -1)->GetChildIds(-1, false).isEmpty());
        pSimulation->RemoveItems(-1);
        QCOMPARE(pSimulation->GetItemCount(), 0);
        // With no items left, numbering starts over at 1.
        QCOMPARE(pSimulation->NewItemId(), qint64(1));
        pManager->RemoveViewer(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void sharedItemIdKeepsReferences()
    {
        auto* pSimulation = new CTestSimulation;
        CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
        CTestSimulation& q = *pSimulation;
        q.CreateItem(1, 0, false, -1, 1, 0);
        q.CreateItem(1, 0, false, -1, 2, 0);
        q.CreateItem(1, 0, false, -1, 2, 1);
        // The child list refers to id 2 without an inner id, so it stands for both items that
        // share it.
        q.FindItem(1, -1)->SetIntVector("#ChildIdList", {2}, {});
        q.RemoveItem(2, 0);
        // One item with id 2 is left, so the reference must stay; it goes with the last of them.
        QCOMPARE(q.FindItem(1, -1)->GetIntVector("#ChildIdList", {}), QVector<qint64>{2});
        QCOMPARE(q.GetItemKeys(-1), (QVector<QPair<int, int>>{{1, 0}, {2, 1}}));
        q.RemoveItem(2, 1);
        QVERIFY(q.FindItem(1, -1)->GetIntVector("#ChildIdList", {}).isEmpty());
        CSimulationManager::Instance()->RemoveViewer(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        CTestSimulation qNowhere;
        qNowhere.CreateItem(1, 0, false, -1, -1, 0);
        qNowhere.UpdateViewItems(-1, -1); // shown nowhere: nothing to do
        // A simulation never given to the manager still has id -1.
        QVERIFY(CSelectableManager::Instance()->GetSelectablesOfItem(-1, -1, 1, -1).isEmpty());
    }

    void splitViewCopiesSelectables()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        auto* pSimulation = new CTestSimulation;
        const qint64 nId = pManager->AddSimulation(pSimulation, 1);
        const qint64 nParent = pSimulation->CreateItem(1, 0, true, -1, -1, 0);
        const qint64 nChild = pSimulation->CreateItem(1, 0, true, -1, -1, 0);
        pSimulation->FindItem(nParent, -1)->AddChild(nChild, false);
        // Gives the child a display type of its own, so that the check can tell whether the copy
        // takes it over.
        pSimulation->FindItem(nChild, -1)->GetMainSelectable(1)->SetDisplayType(1, 0);

        pManager->CopySimulationToViewer(nId, 1, 2);
        pManager->CopySimulationToViewer(nId, 9, 3); // view 9 does not show it
        QCOMPARE(pManager->GetViewerIdsOfSimulation(nId), (QVector<qint64>{1, 2}));
        QCOMPARE(pManager->GetViewCount(nId), qint64(2));
        ISelectable* pCopy = pSimulation->FindItem(nChild, -1)->GetMainSelectable(2);
        QVERIFY(pCopy);
        QCOMPARE(pCopy->GetDisplayType(), 1);
        // The copy has to hang below the parent's selectable in view 2, not below the one it was
        // copied from in view 1.
        QCOMPARE(pCopy->GetParent(), pSimulation->FindItem(nParent, -1)->GetMainSelectable(2));
        QCOMPARE(pSimulation->GetSelectableIdsOfItems({nChild, 55}, 2), QVector<qint64>{pCopy->GetId()});
        // A selectable named twice yields its item twice, and the unknown id -5 is left out.
        QCOMPARE(pSimulation->GetItemIdsOfSelectables({pCopy->GetId(), pCopy->GetId(), -5}, 2),
                 (QVector<qint64>{nChild, nChild}));
        pManager->RemoveViewer(1);
        pManager->RemoveViewer(2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void panelsAndProcesses()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        QVector<CFakeProcess*> qCreated;
        QVector<CFakeProcess*> qReleased;
        // The manager creates, asks, kills and releases processes through these functions, so no
        // real solver is started.
        SProcessHooks sHooks;
        sHooks.fCreate = [&](qint64) {
            qCreated << new CFakeProcess;
            return AsProcess(qCreated.last());
        };
        sHooks.fIsRunning = [](const CProcess* p) { return AsFake(p)->m_bRunning; };
        sHooks.fKill = [](CProcess* p) {
            ++AsFake(p)->m_nKills;
            AsFake(p)->m_bRunning = false;
        };
        // Releasing is only recorded. The fake stays alive because its kill count is read
        // afterwards, and the test deletes it.
        sHooks.fRelease = [&](CProcess* p) { qReleased << AsFake(p); };
        CSimulationManager::SetProcessHooks(sHooks);

        auto* pSimulation = new CTestSimulation;
        const qint64 nId = pManager->AddSimulation(pSimulation, 1);
        pManager->AddSimulationToViewer(nId, 2, -1);
        // value(0) gives null if no process was created, so the comparison fails cleanly.
        QCOMPARE(AsFake(pSimulation->GetProcess()), qCreated.value(0));
        QVERIFY(pSimulation->IsRunning());

        // A panel deleted by its owner is neither handed out nor deleted again.
        CItemPanel* pPanel = pManager->GetItemPanel(2, nId);
        QVERIFY(pPanel);
        QCOMPARE(pPanel->GetViewId(), qint64(2));
        delete pPanel;
        // The manager must notice the deletion of a panel it does not own alone, or it would
        // return a dangling pointer.
        QVERIFY(!pManager->GetItemPanel(2, nId));
        QVERIFY(pManager->GetItemPanel(1, nId));

        // The process survives the first view and is killed with the last.
        pManager->RemoveSimulationFromViewer(nId, 2);
        QCOMPARE(qCreated[0]->m_nKills, 0);
        QVERIFY(pManager->GetSimulation(nId));
        QVERIFY(pSimulation->KillRun());
        QCOMPARE(qCreated[0]->m_nKills, 1);
        // Set running again, so that removing the last view has something to kill; the count then
        // goes from 1 to 2.
        qCreated[0]->m_bRunning = true;
        pManager->RemoveSimulationFromViewer(nId, 1);
        QCOMPARE(qCreated[0]->m_nKills, 2);
        // What was created was also released, once and in the same order.
        QCOMPARE(qReleased, qCreated);
        QVERIFY(!pManager->GetSimulation(nId));
        // The hooks refer to this method's local lists, so they must be withdrawn before those go
        // out of scope.
        CSimulationManager::SetProcessHooks(SProcessHooks());
        qDeleteAll(qCreated);
        pManager->RemoveViewer(1);
        pManager->RemoveViewer(2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestSimulation)
#include "tst_simulation.moc"
