// The selectable registry: per-view and per-simulation lists, lookup by id
// (bisection), masks, selection, signals, and the drag bytes with their
// decoding, including payloads that end early.
#include "support/selectableworld.h"
#include "render/drawable/drawablemanager.h"
#include "support/testdrawable.h"
#include "support/testselectable.h"

#include <QDataStream>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

CSelectableManager* Manager()
{
    return CSelectableManager::Instance();
}

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestSelectableManager : public QObject
{
    Q_OBJECT

private slots:
    void ListsPerViewAndSimulation()
    {
        QSignalSpy qCreated(Manager(), &CSelectableManager::SignalSelectableCreated);
        const int nViews = Manager()->GetViewIds().size();
        auto pA = std::make_unique<CTestSelectable>(1, 500, 900);
        auto pB = std::make_unique<CTestSelectable>(2, 501, 900);
        auto pC = std::make_unique<CTestSelectable>(4, 500, 901);
        QCOMPARE(pB->GetId(), pA->GetId() + 1);
        QCOMPARE(qCreated.count(), 3);
        QCOMPARE(Manager()->GetViewIds().mid(nViews), QVector<qint64>({900, 901}));
        QCOMPARE(Manager()->GetViewSelectables(900), QList<ISelectable*>({pA.get(), pB.get()}));
        QCOMPARE(Manager()->GetSelectables(900, 500), QList<ISelectable*>({pA.get()}));
        QCOMPARE(Manager()->GetSelectables(900, -1).size(), 2);
        QVERIFY(Manager()->GetSelectables(902, 500).isEmpty());
        QCOMPARE(Manager()->GetSimulationIds(900), QVector<qint64>({500, 501}));

        // The last selectable of a simulation takes its entry with it; the
        // view stays and is reused.
        QSignalSpy qDeleted(Manager(), &CSelectableManager::SignalSelectableDeleted);
        bool bListedWhileDeleted = false;
        auto qConnection = connect(Manager(), &CSelectableManager::SignalSelectableDeleted, [&](ISelectable* p) {
            bListedWhileDeleted = Manager()->IsRegistered(p);
        });
        pA.reset();
        disconnect(qConnection);
        QCOMPARE(qDeleted.count(), 1);
        QVERIFY(bListedWhileDeleted);
        QCOMPARE(Manager()->GetSimulationIds(900), QVector<qint64>({501}));
        pB.reset();
        QVERIFY(Manager()->GetViewSelectables(900).isEmpty());
        QVERIFY(Manager()->GetViewIds().contains(900));
        auto pD = std::make_unique<CTestSelectable>(1, 502, 900);
        QCOMPARE(Manager()->GetViewIds().mid(nViews), QVector<qint64>({900, 901}));
        QCOMPARE(Manager()->GetSimulationIds(900), QVector<qint64>({502}));

        // Unregistering with delete leaves the deletion to the event loop.
        CTestSelectable* pE = new CTestSelectable(1, 502, 900);
        QPointer<QObject> qE(pE);
        Manager()->SetCurrentSelectable(pE);
        Manager()->UnregisterSelectable(pE, true);
        QVERIFY(!Manager()->GetCurrentSelectable());
        QVERIFY(!pE->IsRegistered());
        QVERIFY(qE);
        FlushDeletes();
        QVERIFY(!qE);
        // A selectable in no list still announces its deletion.
        CTestSelectable qLoose(1, 502, 900, -1, false);
        const int nBefore = qDeleted.count();
        Manager()->UnregisterSelectable(&qLoose, false);
        QCOMPARE(qDeleted.count(), nBefore + 1);
    }

    // Within a bulk deletion the selectables let go of leave the views at
    // once and go together with the event loop after the outermost scope; one
    // deleted directly meanwhile is left out, and their drawables go too.
    // The room made ahead for many selectables at once is told per view and
    // simulation until the work that made it forgets its simulation's.
    void ReservedUntilForgotten()
    {
        auto pA = std::make_unique<CTestSelectable>(1, 510, 910);
        auto pB = std::make_unique<CTestSelectable>(2, 511, 910);
        auto pC = std::make_unique<CTestSelectable>(3, 510, 911);
        Manager()->Reserve(910, 510, 1000, 10);
        Manager()->Reserve(910, 511, 50, 5);
        Manager()->Reserve(911, 510, 20, 2);
        QCOMPARE(Manager()->GetReserved(910, 510), 1001);
        QCOMPARE(Manager()->GetReserved(910, 511), 51);
        QCOMPARE(Manager()->GetReserved(911, 510), 21);
        QCOMPARE(Manager()->GetReserved(912, 510), 0);
        Manager()->ForgetReserved(510);
        QCOMPARE(Manager()->GetReserved(910, 510), 0);
        QCOMPARE(Manager()->GetReserved(911, 510), 0);
        QCOMPARE(Manager()->GetReserved(910, 511), 51);
        Manager()->ForgetReserved(511);
        QCOMPARE(Manager()->GetReserved(910, 511), 0);
    }

    void BulkDeletion()
    {
        CDrawableManager* pDrawables = CDrawableManager::Instance();
        auto* pA = new CTestSelectable(1, 503, 902, 7);
        auto* pB = new CTestSelectable(1, 503, 902, 7);
        auto* pKept = new CTestSelectable(1, 503, 902, 8);
        QPointer<QObject> qDrawableA(pA->AddTestDrawable());
        QPointer<QObject> qDrawableB(pB->AddTestDrawable());
        pKept->AddTestDrawable();
        QPointer<QObject> qA(pA);
        QCOMPARE(pDrawables->GetDrawables(902, 503).size(), 3);
        {
            CSelectableManager::CBulkDeletion qOuter;
            {
                CSelectableManager::CBulkDeletion qInner;
                Manager()->UnregisterSelectable(pA, true);
            }
            Manager()->UnregisterSelectable(pB, true);
            Manager()->UnregisterSelectable(pB, true);
            QCOMPARE(pDrawables->GetDrawables(902, 503).size(), 1);
            QCOMPARE(Manager()->GetSelectables(902, 503), QList<ISelectable*>({pKept}));
            delete pB;
            FlushDeletes();
            QVERIFY(qA); // the outermost scope is still open
        }
        QVERIFY(qA);
        FlushDeletes();
        QVERIFY(!qA);
        QVERIFY(!qDrawableA);
        QVERIFY(!qDrawableB);
        QCOMPARE(pDrawables->GetDrawables(902, 503).size(), 1);
        delete pKept;
        FlushDeletes();
        QVERIFY(pDrawables->GetDrawables(902, 503).isEmpty());
    }

    // Let go of outside a bulk deletion, a selectable is deleted by the next
    // turn of the loop, once however often that is asked, and not again
    // when it was deleted directly meanwhile; the signals that carry it
    // arrive through queued connections too.
    void DeferredDeletionAndQueuedSignals()
    {
        QVector<ISelectable*> qQueued;
        QObject qReceiver;
        connect(Manager(), &CSelectableManager::SignalSelectableDeleted, &qReceiver,
                [&](ISelectable* p) { qQueued << p; }, Qt::QueuedConnection);
        auto* pA = new CTestSelectable(1, 505, 903);
        auto* pB = new CTestSelectable(1, 505, 903);
        QPointer<QObject> qA(pA);
        Manager()->UnregisterSelectable(pA, true);
        Manager()->UnregisterSelectable(pB, true);
        Manager()->DeleteLater(pA);
        delete pB;
        QVERIFY(qA);
        QVERIFY(qQueued.isEmpty());
        FlushDeletes();
        QVERIFY(!qA);
        QCoreApplication::processEvents();
        QCOMPARE(qQueued, QVector<ISelectable*>({pA, pB}));
        QVERIFY(Manager()->GetSelectables(903, 505).isEmpty());
    }

    // A bulk deletion larger than a slice goes over several turns of the
    // loop: those waiting are neither listed nor drawn, one deleted directly
    // meanwhile is left out, and all go in the end, the drawables with them;
    // what is left when the application quits goes then.
    void SlicedBulkDeletion()
    {
        CDrawableManager* pDrawables = CDrawableManager::Instance();
        const int nBudget = CSelectableManager::BulkSliceMilliseconds();
        CSelectableManager::SetBulkSliceMilliseconds(0); // one chunk per slice
        auto* pKept = new CTestSelectable(1, 504, 903, 1);
        pKept->AddTestDrawable();
        const auto fnMake = [](QList<QPointer<QObject>>& qObjects) {
            QVector<CTestSelectable*> v;
            for (int n = 0; n < 300; ++n) {
                v << new CTestSelectable(1, 504, 903, 2 + n % 7);
                qObjects << QPointer<QObject>(v.last()) << QPointer<QObject>(v.last()->AddTestDrawable());
            }
            return v;
        };
        const auto fnAlive = [](const QList<QPointer<QObject>>& qObjects) {
            return int(std::count_if(qObjects.begin(), qObjects.end(), [](const QPointer<QObject>& q) { return !q.isNull(); }));
        };
        QList<QPointer<QObject>> qObjects;
        QVector<CTestSelectable*> v = fnMake(qObjects);
        {
            CSelectableManager::CBulkDeletion qBulk;
            Manager()->UnregisterSelectablesOfItems(504, {2, 3, 4, 5, 6, 7, 8});
        }
        FlushDeletes();
        const int nAfterOne = fnAlive(qObjects);
        QVERIFY(nAfterOne > 0 && nAfterOne < qObjects.size());
        QCOMPARE(Manager()->GetSelectables(903, 504), QList<ISelectable*>({pKept}));
        QCOMPARE(pDrawables->GetDrawables(903, 504), QVector<IDrawable*>(pKept->GetDrawables(false).toVector()));
        QVERIFY(!Manager()->IsRegistered(v.last()));
        delete v.last();
        int nTurns = 1;
        for (; fnAlive(qObjects) > 0 && nTurns < 1000; ++nTurns) {
            FlushDeletes();
            QCOMPARE(pDrawables->GetDrawables(903, 504).size(), 1);
        }
        QCOMPARE(fnAlive(qObjects), 0);
        QVERIFY(nTurns > 2);
        // Quitting deletes what waits.
        qObjects.clear();
        v = fnMake(qObjects);
        {
            CSelectableManager::CBulkDeletion qBulk;
            Manager()->UnregisterSelectablesOfItems(504, {2, 3, 4, 5, 6, 7, 8});
        }
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        QCOMPARE(fnAlive(qObjects), 0);
        CSelectableManager::SetBulkSliceMilliseconds(nBudget);
        delete pKept;
        FlushDeletes();
        QVERIFY(pDrawables->GetDrawables(903, 504).isEmpty());
    }

    // The selectables of removed items go in one pass: each is told of once,
    // while every one of them is still listed; one a listener lets go of
    // itself is not told of twice; the lists and item index end as after a
    // removal one at a time, other simulations' selectables of the same
    // item ids stay, and the removed go with the bulk deletion, drawables too.
    void UnregistrationOfItems()
    {
        CDrawableManager* pDrawables = CDrawableManager::Instance();
        std::vector<CTestSelectable*> v;
        // Simulation 730 in views 950 and 951 (items 1 to 3), 731 in view 950.
        for (int n = 0; n < 12; ++n)
            v.push_back(new CTestSelectable(1, n % 4 == 3 ? 731 : 730, n % 5 == 4 ? 951 : 950, 1 + n % 3));
        QPointer<QObject> qDrawable(v[0]->AddTestDrawable());
        v[1]->AddTestDrawable();
        const auto fnOfItem = [](qint64 nSimulation, qint64 nItem) {
            QList<ISelectable*> q;
            for (ISelectable* p : Manager()->GetSelectablesByMask(-1, nSimulation, -1))
                if (p->GetItemId() == nItem)
                    q << p;
            return q;
        };
        QList<ISelectable*> qGoing = fnOfItem(730, 1) + fnOfItem(730, 3);
        std::sort(qGoing.begin(), qGoing.end());
        QList<ISelectable*> qStaying;
        for (CTestSelectable* p : v)
            if (!qGoing.contains(p))
                qStaying << p;
        QList<QPointer<QObject>> qGoingObjects;
        for (ISelectable* p : qGoing)
            qGoingObjects << QPointer<QObject>(dynamic_cast<QObject*>(p));
        // A listener lets go of one of them (v[6], item 1) itself.
        QList<ISelectable*> qTold;
        bool bAllListed = true;
        ISelectable* pByListener = v[6];
        auto qConnection = connect(Manager(), &CSelectableManager::SignalSelectableDeleted, [&](ISelectable* p) {
            qTold << p;
            for (ISelectable* q : qGoing)
                if (q != pByListener)
                    bAllListed = bAllListed && Manager()->IsRegistered(q);
            if (p == v[0])
                Manager()->UnregisterSelectable(pByListener, true);
        });
        Manager()->SetCurrentSelectable(v[9]);
        {
            CSelectableManager::CBulkDeletion qBulk;
            Manager()->UnregisterSelectablesOfItems(730, {3, 1, 3});
            // Only the staying one's drawable is drawn.
            QCOMPARE(pDrawables->GetDrawables(950, 730).size(), 1);
        }
        disconnect(qConnection);
        QVERIFY(bAllListed);
        QList<ISelectable*> qToldSorted = qTold;
        std::sort(qToldSorted.begin(), qToldSorted.end());
        QCOMPARE(qToldSorted, qGoing);
        QVERIFY(!Manager()->GetCurrentSelectable());
        for (ISelectable* p : qGoing)
            QVERIFY(!Manager()->IsRegistered(p));
        QVERIFY(fnOfItem(730, 1).isEmpty() && fnOfItem(730, 3).isEmpty());
        for (qint64 nView : {950, 951}) {
            QList<ISelectable*> qItemTwo;
            for (CTestSelectable* p : v)
                if (p->GetViewId() == nView && p->GetSimulationId() == 730 && p->GetItemId() == 2)
                    qItemTwo << p;
            QCOMPARE(Manager()->GetSelectablesOfItem(nView, 730, 2, -1), qItemTwo);
            QCOMPARE(Manager()->GetSelectablesOfItem(nView, -1, 1, -1), Manager()->GetSelectablesOfItem(nView, 731, 1, -1));
            QVERIFY(Manager()->GetSelectablesOfItem(nView, 730, 3, -1).isEmpty());
        }
        QList<ISelectable*> qListed = Manager()->GetSelectables(950, -1) + Manager()->GetSelectables(951, -1);
        QList<ISelectable*> qStayingSorted = qStaying;
        std::sort(qListed.begin(), qListed.end());
        std::sort(qStayingSorted.begin(), qStayingSorted.end());
        QCOMPARE(qListed, qStayingSorted);
        // Registration order and the item index of what stays.
        QList<ISelectable*> qOrder;
        for (CTestSelectable* p : v)
            if (qStaying.contains(p) && p->GetViewId() == 950 && p->GetSimulationId() == 730)
                qOrder << p;
        QCOMPARE(Manager()->GetSelectables(950, 730), qOrder);
        QCOMPARE(Manager()->GetSelectablesOfItem(950, 731, 1, -1), fnOfItem(731, 1));
        QCOMPARE(Manager()->GetSelectable(950, 730, qOrder.last()->GetId()), qOrder.last());
        for (const QPointer<QObject>& q : qGoingObjects)
            QVERIFY(q);
        FlushDeletes();
        for (const QPointer<QObject>& q : qGoingObjects)
            QVERIFY(!q);
        QVERIFY(!qDrawable);
        for (ISelectable* p : qStaying)
            delete p;
        FlushDeletes();
        QVERIFY(Manager()->GetSelectables(950, -1).isEmpty() && Manager()->GetSelectables(951, -1).isEmpty());
    }

    void ListsOfOneSimulationFollowEachChange()
    {
        // One view of one simulation, from empty lists (the view's and the
        // simulation's sharing their blocks), through each change that sets
        // them apart: the lists and item look-ups answer as for lists of
        // their own.
        const auto fnCheck = [](const QList<ISelectable*>& qView, const QList<ISelectable*>& qSimulation) {
            QCOMPARE(Manager()->GetViewSelectables(960), qView);
            QCOMPARE(Manager()->GetSelectables(960, 740), qSimulation);
            for (qint64 nItem = 1; nItem <= 3; ++nItem) {
                QList<ISelectable*> qOfView, qOfSimulation;
                for (ISelectable* p : qView)
                    if (p->GetItemId() == nItem)
                        qOfView << p;
                for (ISelectable* p : qSimulation)
                    if (p->GetItemId() == nItem)
                        qOfSimulation << p;
                QCOMPARE(Manager()->GetSelectablesOfItem(960, -1, nItem, -1), qOfView);
                QCOMPARE(Manager()->GetSelectablesOfItem(960, 740, nItem, -1), qOfSimulation);
            }
            for (ISelectable* p : qView)
                QCOMPARE(Manager()->GetSelectable(960, -1, p->GetId()), p);
        };
        Manager()->Reserve(960, 740, 10, 3);
        QList<ISelectable*> q;
        for (int n = 0; n < 8; ++n)
            q << new CTestSelectable(1, 740, 960, 1 + n % 3);
        Manager()->Reserve(960, 740, 10, 3);
        fnCheck(q, q);
        // One let go of alone, one item's in bulk.
        Manager()->UnregisterSelectable(q[4], true);
        q.removeAt(4);
        fnCheck(q, q);
        Manager()->UnregisterSelectablesOfItems(740, {3});
        q.erase(std::remove_if(q.begin(), q.end(), [](ISelectable* p) { return p->GetItemId() == 3; }), q.end());
        fnCheck(q, q);
        // A selectable moved to another item, and a new one.
        q[0]->SetItemId(3);
        q << new CTestSelectable(1, 740, 960, 2);
        fnCheck(q, q);
        // Another simulation in the view.
        ISelectable* pOther = new CTestSelectable(1, 741, 960, 1);
        QList<ISelectable*> qView = q;
        qView << pOther;
        fnCheck(qView, q);
        Manager()->UnregisterSelectable(q[1], true);
        qView.removeOne(q[1]);
        q.removeAt(1);
        fnCheck(qView, q);
        Manager()->UnregisterSelectablesOfItems(740, {1, 2, 3});
        Manager()->UnregisterSelectablesOfItems(741, {1});
        fnCheck({}, {});
        QVERIFY(Manager()->GetSimulationIds(960).isEmpty());
        FlushDeletes();
        // Lists emptied whole start again.
        q.clear();
        for (int n = 0; n < 4; ++n)
            q << new CTestSelectable(1, 740, 960, 1 + n % 3);
        fnCheck(q, q);
        Manager()->UnregisterSelectablesOfItems(740, {1, 2, 3});
        fnCheck({}, {});
        FlushDeletes();
    }

    void ListedInTwoViews()
    {
        // A selectable registered again after it moved to another view is
        // listed by both until it is let go of; twice in one view, once.
        auto* p = new CTestSelectable(1, 750, 970, 1);
        CTestSelectable qOther(1, 750, 970, 2);
        p->SetViewId(971);
        Manager()->RegisterSelectable(p);
        Manager()->RegisterSelectable(p);
        QVERIFY(Manager()->IsRegistered(p));
        QVERIFY(Manager()->GetViewSelectables(970).contains(p));
        QCOMPARE(Manager()->GetViewSelectables(971), QList<ISelectable*>({p}));
        Manager()->UnregisterSelectable(p, true);
        QVERIFY(!Manager()->IsRegistered(p));
        QVERIFY(!Manager()->GetViewSelectables(970).contains(p));
        QVERIFY(Manager()->GetViewSelectables(971).isEmpty());
        QVERIFY(Manager()->IsRegistered(&qOther));
        FlushDeletes();
    }

    void BatchListenersHearNoSingles()
    {
        // Listeners of the batch and of single deletions only: a removal of
        // items tells of its selectables in the batch alone, one let go of
        // by itself comes singly.
        std::vector<CTestSelectable*> v;
        for (int n = 0; n < 4; ++n)
            v.push_back(new CTestSelectable(1, 740, 960, 1 + n / 3));
        QList<ISelectable*> qAlone;
        QVector<ISelectable*> qBatch;
        auto qAloneConnection = connect(Manager(), &CSelectableManager::SignalSelectableDeletedAlone,
                                        [&](ISelectable* p) { qAlone << p; });
        auto qBatchConnection = connect(Manager(), &CSelectableManager::SignalSelectablesDeleted,
                                        [&](qint64, const QVector<ISelectable*>& q) { qBatch += q; });
        {
            CSelectableManager::CBulkDeletion qBulk;
            Manager()->UnregisterSelectablesOfItems(740, {1});
        }
        QVERIFY(qAlone.isEmpty());
        QCOMPARE(qBatch, QVector<ISelectable*>({v[0], v[1], v[2]}));
        Manager()->UnregisterSelectable(v[3], true);
        QCOMPARE(qAlone, QList<ISelectable*>({v[3]}));
        QCOMPARE(qBatch.size(), 3);
        disconnect(qAloneConnection);
        disconnect(qBatchConnection);
        FlushDeletes();
        QVERIFY(Manager()->GetSelectables(960, -1).isEmpty());
    }

    void LookupById()
    {
        std::vector<std::unique_ptr<CTestSelectable>> v;
        for (int n = 0; n < 9; ++n)
            v.emplace_back(new CTestSelectable(1, 600 + (n % 3 == 2 ? 1 : 0), n < 7 ? 910 : 911));
        // (910, 600) holds n = 0, 1, 3, 4, 6; (911, 600) holds 7.
        for (int n : {0, 1, 3, 4, 6})
            QCOMPARE(Manager()->GetSelectable(910, 600, v[n]->GetId()), v[n].get());
        QVERIFY(!Manager()->GetSelectable(910, 600, v[2]->GetId()));
        QVERIFY(!Manager()->GetSelectable(910, 600, v[0]->GetId() - 1));
        QVERIFY(!Manager()->GetSelectable(910, 600, v[8]->GetId() + 100));
        QCOMPARE(Manager()->GetSelectable(910, -1, v[2]->GetId()), v[2].get());
        QCOMPARE(Manager()->GetSelectable(-1, 600, v[7]->GetId()), v[7].get());
        QCOMPARE(Manager()->GetSelectable(-1, -1, v[8]->GetId()), v[8].get());
        QVERIFY(!Manager()->GetSelectable(912, -1, v[0]->GetId()));
        // Lists of one and two elements.
        QCOMPARE(Manager()->GetSelectable(911, 600, v[7]->GetId()), v[7].get());
        QCOMPARE(Manager()->GetSelectable(911, 601, v[8]->GetId()), v[8].get());
        QVERIFY(!Manager()->GetSelectable(911, 600, v[8]->GetId()));
    }

    void Masks()
    {
        CTestSelectable a(1, 700, 920), b(2, 700, 920), c(0, 700, 920), d(6, 700, 920);
        b.SetBaseMask(4);
        d.SetBaseMask(1);
        auto Ids = [](const QList<ISelectable*>& q) { return Manager()->GetIdList(q); };
        QCOMPARE(Ids(Manager()->GetSelectablesByMask(920, 700, 3)), QVector<qint64>({a.GetId(), b.GetId()}));
        QCOMPARE(Manager()->GetSelectablesByMask(920, 700, -1).size(), 4);
        QVERIFY(Manager()->GetSelectablesByMask(920, 700, 0).isEmpty());
        // -2 for a simulation nobody holds acts as -1.
        QCOMPARE(Manager()->GetSelectablesByMask(920, 700, -2).size(), 4);
        // With base masks, -2 is a literal set of bits (all but the lowest).
        QCOMPARE(Ids(Manager()->GetSelectablesByMask(920, 700, -2, true)), QVector<qint64>({b.GetId()}));
        QCOMPARE(Ids(Manager()->GetSelectablesOfItem(-1, 700, -1, 6)), QVector<qint64>({b.GetId(), d.GetId()}));

        c.SetSelected(true);
        a.SetSelected(true);
        QCOMPARE(Ids(Manager()->GetSelectedSelectables(920, 700, 0)), QVector<qint64>({c.GetId()}));
        QCOMPARE(Ids(Manager()->GetSelectedSelectables(920, 700, -1)), QVector<qint64>({a.GetId(), c.GetId()}));
        QCOMPARE(Manager()->GetMaskList({&a, &b, &a, &d}), QVector<qint64>({1, 2, 6}));

        QSignalSpy qMask(Manager(), &CSelectableManager::SignalSelectableMaskChanged);
        a.SetMask(1);
        QCOMPARE(qMask.count(), 0);
        a.SetMask(8);
        QCOMPARE(qMask.count(), 1);
    }

    // The selectables of an item are those of the by-mask answer that
    // belong to it, in the same order, whatever view, simulation, item and
    // mask are asked for, also after item changes and removals.
    void SelectablesOfItem()
    {
        const auto Reference = [](qint64 nView, qint64 nSimulation, qint64 nItem, qint64 nMask) {
            QList<ISelectable*> q;
            for (ISelectable* p : Manager()->GetSelectablesByMask(nView, nSimulation, nMask))
                if (p->GetItemId() == nItem)
                    q << p;
            return q;
        };
        const auto Compare = [&Reference]() {
            for (qint64 nView : {-1, 940, 941, 949})
                for (qint64 nSimulation : {-1, 720, 721, 729})
                    for (qint64 nItem : {-1, 1, 2, 3, 9})
                        for (qint64 nMask : {-1, -2, 1, 3, 6}) {
                            const QList<ISelectable*> q =
                                Manager()->GetSelectablesOfItem(nView, nSimulation, nItem, nMask);
                            if (q != Reference(nView, nSimulation, nItem, nMask))
                                return QString("view %1, simulation %2, item %3, mask %4")
                                    .arg(nView)
                                    .arg(nSimulation)
                                    .arg(nItem)
                                    .arg(nMask);
                        }
            return QString();
        };
        // Interleaved views, simulations, items and masks.
        std::vector<std::unique_ptr<CTestSelectable>> v;
        const qint64 aMasks[] = {1, 2, 4, 6, 1, 2};
        for (int n = 0; n < 18; ++n)
            v.emplace_back(new CTestSelectable(aMasks[n % 6], n % 4 == 3 ? 721 : 720, n % 5 == 4 ? 941 : 940,
                                               n % 7 == 6 ? -1 : 1 + n % 3));
        QCOMPARE(Compare(), QString());
        // Item 1 of view 940, over both simulations, in registration order.
        QCOMPARE(Manager()->GetSelectablesOfItem(940, -1, 1, -1),
                 (QList<ISelectable*>{v[0].get(), v[3].get(), v[12].get(), v[15].get()}));

        // A new item id files the selectable under it at its list place.
        v[3]->SetItemId(2);
        v[10]->SetItemId(9);
        v[16]->SetItemId(1);
        QCOMPARE(Compare(), QString());
        QCOMPARE(Manager()->GetSelectablesOfItem(940, -1, 1, -1),
                 (QList<ISelectable*>{v[0].get(), v[12].get(), v[15].get(), v[16].get()}));
        // Removals from the middle, the last of a simulation and re-added.
        v[12].reset();
        v[4].reset();
        Manager()->UnregisterSelectable(v[0].get(), false);
        QCOMPARE(Compare(), QString());
        Manager()->RegisterSelectable(v[0].get());
        v[0]->SetItemId(3);
        QCOMPARE(Compare(), QString());
        for (auto& p : v)
            p.reset();
        QCOMPARE(Compare(), QString());
    }

    void Selection()
    {
        int nRedraws = 0, nPanels = 0;
        SelectableServices().m_fnRedrawViewers = [&](qint64) { ++nRedraws; };
        SelectableServices().m_fnPanelUpdateSelection = [&](qint64, qint64) { ++nPanels; };
        CTestSelectable a(1, 710, 930), b(1, 710, 930), c(1, 711, 930);
        a.SetMainSelectable(true);
        a.SetItemId(5);
        b.SetItemId(5);
        c.SetSelected(true);
        Manager()->SetSelection(930, 710, {&b});
        QVERIFY(!a.IsSelected() && b.IsSelected() && c.IsSelected());
        QCOMPARE(nRedraws, 1);
        Manager()->SelectItems(930, 710, {5});
        QVERIFY(a.IsSelected() && !b.IsSelected());
        Manager()->DeselectAll(930, 710);
        QVERIFY(!a.IsSelected() && c.IsSelected());
        QCOMPARE(nRedraws, 3);
        // Nothing listed: no refresh, except for SelectItems.
        Manager()->SetSelection(930, 799, {&a});
        Manager()->DeselectAll(930, 799);
        QCOMPARE(nRedraws, 3);
        Manager()->SelectItems(930, 799, {5});
        QCOMPARE(nRedraws, 4);
        QCOMPARE(nPanels, 4);
        // Only displayed selectables take part in select-all and toggle.
        CTestDrawable* pShown = a.AddTestDrawable();
        CDrawableManager::Instance()->Register(930, 710, pShown);
        Manager()->SelectAll(930, 710);
        QVERIFY(a.IsSelected() && !b.IsSelected());
        Manager()->ToggleSelection(930, 710);
        QVERIFY(!a.IsSelected());
        pShown->SetVisible(false);
        Manager()->ToggleSelection(930, 710);
        QVERIFY(!a.IsSelected());
        SelectableServices() = SSelectableServices();
    }

    void SelectedSelectablesFollowEveryChange()
    {
        // The selected ones of a list are kept between two changes: a flag
        // set, a selectable listed or let go of, or a mask changed shows in
        // the next answer, which is the list's own walk.
        const auto fnWalked = [](qint64 nView, qint64 nSimulation, qint64 nMask) {
            QList<ISelectable*> q;
            for (ISelectable* p : Manager()->GetSelectablesByMask(nView, nSimulation, nMask))
                if (p->IsSelected())
                    q << p;
            return q;
        };
        const auto fnSame = [&](const char* szStep) {
            for (qint64 nSimulation : {qint64(720), qint64(721), qint64(-1)})
                for (qint64 nMask : {qint64(-1), qint64(1), qint64(2)})
                    if (Manager()->GetSelectedSelectables(940, nSimulation, nMask) != fnWalked(940, nSimulation, nMask))
                        return QString("%1: simulation %2, mask %3").arg(szStep).arg(nSimulation).arg(nMask);
            return QString();
        };
        CTestSelectable a(1, 720, 940), b(1, 720, 940), c(2, 720, 940), d(1, 721, 940);
        QCOMPARE(fnSame("none"), QString());
        QVERIFY(Manager()->GetSelectedSelectables(940, 720, -1).isEmpty());
        b.SetSelected(true);
        d.SetSelected(true);
        QCOMPARE(fnSame("two set"), QString());
        QCOMPARE(Manager()->GetSelectedSelectables(940, 720, -1), QList<ISelectable*>({&b}));
        auto pE = std::make_unique<CTestSelectable>(1, 720, 940, -1, false);
        pE->SetSelected(true);
        QCOMPARE(fnSame("one set before it is listed"), QString());
        Manager()->RegisterSelectable(pE.get());
        QCOMPARE(fnSame("listed"), QString());
        QCOMPARE(Manager()->GetSelectedSelectables(940, 720, -1), QList<ISelectable*>({&b, pE.get()}));
        Manager()->UnregisterSelectable(&b, false);
        QCOMPARE(fnSame("let go of"), QString());
        pE->SetMask(2);
        QCOMPARE(fnSame("a mask changed"), QString());
        c.SetSelected(true);
        pE->SetSelected(false);
        QCOMPARE(fnSame("one set, one cleared"), QString());
        Manager()->UnregisterSelectable(pE.get(), false);
        // A few changes since the last answer bring the kept ones up to date
        // in the list's order; many are walked again.
        std::vector<std::unique_ptr<CTestSelectable>> qMore;
        for (int i = 0; i < 40; ++i)
            qMore.push_back(std::make_unique<CTestSelectable>(1 + i % 2, 720, 940));
        QCOMPARE(fnSame("listed more"), QString());
        const std::vector<std::vector<std::pair<int, bool>>> qSteps = {
            {{30, true}},
            {{5, true}, {20, true}},
            {{30, false}, {2, true}},
            {{20, false}, {20, true}, {5, false}, {5, true}},
            {{39, true}, {0, true}, {2, false}},
            {{0, false}, {0, true}, {0, false}},
            {{1, true}, {3, true}, {7, true}, {9, true}, {11, true}, {13, true}, {15, true}, {17, true}, {19, true}},
            {{1, false}, {39, false}},
        };
        for (size_t nStep = 0; nStep < qSteps.size(); ++nStep) {
            for (const auto& [nAt, bSelected] : qSteps[nStep])
                qMore[size_t(nAt)]->SetSelected(bSelected);
            QCOMPARE(fnSame(qPrintable(QString("changes %1").arg(nStep))), QString());
        }
        for (auto& p : qMore)
            Manager()->UnregisterSelectable(p.get(), false);
    }

    // The selected count lets the selection questions skip their walk when
    // nothing is selected: it follows repeated, undone and deleted selections.
    void SelectedCount()
    {
        auto Ids = [](const QList<ISelectable*>& q) { return Manager()->GetIdList(q); };
        const qint64 nBase = CSelectable::GetSelectedCount();
        auto pA = std::make_unique<CTestSelectable>(1, 712, 931);
        CTestSelectable b(1, 712, 931);
        pA->SetSelected(true);
        pA->SetSelected(true);
        b.SetSelected(true);
        QCOMPARE(CSelectable::GetSelectedCount(), nBase + 2);
        b.SetSelected(false);
        b.SetSelected(false);
        QCOMPARE(CSelectable::GetSelectedCount(), nBase + 1);
        QCOMPARE(Ids(Manager()->GetSelectedSelectables(931, 712, -1)), QVector<qint64>({pA->GetId()}));
        b.SetSelected(true);
        pA.reset();
        FlushDeletes();
        QCOMPARE(CSelectable::GetSelectedCount(), nBase + 1);
        QCOMPARE(Ids(Manager()->GetSelectedSelectables(-1, 712, -1)), QVector<qint64>({b.GetId()}));
        b.SetSelected(false);
        QCOMPARE(CSelectable::GetSelectedCount(), nBase);
        QVERIFY(Manager()->GetSelectedSelectables(931, 712, -1).isEmpty());
    }

    // The preview count follows previews as the selected count follows
    // selections; with no selectable selected or previewed, a drawable
    // answers without asking its owner, and the answers are those its
    // owner's flags give.
    void PreviewCountAndHighlights()
    {
        const qint64 nBase = CSelectable::GetPreviewCount();
        auto pA = std::make_unique<CTestSelectable>(1, 712, 931);
        CTestSelectable b(1, 712, 931);
        CTestDrawable d(712, 931, -1);
        d.SetSelectable(&b);
        QVERIFY(!d.IsPreviewHighlighted(false));
        QVERIFY(!d.IsSelectionHighlighted(false));
        pA->SetPreview(true);
        pA->SetPreview(true);
        QCOMPARE(CSelectable::GetPreviewCount(), nBase + 1);
        // Another selectable previewed: b's drawable still is not.
        QVERIFY(!d.IsPreviewHighlighted(false));
        b.SetPreview(true);
        QCOMPARE(CSelectable::GetPreviewCount(), nBase + 2);
        QVERIFY(d.IsPreviewHighlighted(false));
        QVERIFY(!d.IsSelectionHighlighted(false));
        pA.reset();
        FlushDeletes();
        QCOMPARE(CSelectable::GetPreviewCount(), nBase + 1);
        b.SetSelected(true);
        QVERIFY(d.IsSelectionHighlighted(false));
        b.SetPreview(false);
        b.SetSelected(false);
        QCOMPARE(CSelectable::GetPreviewCount(), nBase);
        QVERIFY(!d.IsPreviewHighlighted(false));
        QVERIFY(!d.IsSelectionHighlighted(false));
        d.SetSelectable(nullptr);
    }

    void RangesOfEmptyLists()
    {
        QCOMPARE(Manager()->GetScalarRange({}, true), qMakePair(DBL_MAX, -DBL_MAX));
        QCOMPARE(Manager()->GetVariableRange(1, 1, {}), qMakePair(DBL_MAX, -DBL_MAX));
        QCOMPARE(Manager()->GetBoundsMin({}), DVector3D(DBL_MAX, DBL_MAX, DBL_MAX));
        QCOMPARE(Manager()->GetBoundsMax({}), DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX));
    }

    // A selectable found again in another view by owner item key, mask and
    // item data.
    void DragBytesRoundTrip()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        const qint64 nOther = w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        CTestSelectable qFirst(64, w.m_nSimulationId, CSelectableWorld::ViewId, nZone);
        CTestSelectable qInOther(64, w.m_nSimulationId, 2, nZone);
        CTestSelectable qOtherMask(128, w.m_nSimulationId, 2, nZone);
        CTestSelectable qOtherItem(64, w.m_nSimulationId, 2, nOther);
        const QByteArray qBytes = Manager()->EncodeSelectables({qFirst.GetId(), w.Main(nZone)->GetId()});
        QCOMPARE(Manager()->DecodeSelectables(qBytes, 2, w.m_nSimulationId), QVector<qint64>({qInOther.GetId()}));
        QCOMPARE(Manager()->DecodeSelectables(qBytes, CSelectableWorld::ViewId, w.m_nSimulationId),
                 QVector<qint64>({qFirst.GetId(), w.Main(nZone)->GetId()}));
        QVERIFY(Manager()->DecodeSelectables(qBytes, 2, w.m_nSimulationId + 100).isEmpty());

        // The id -1: count 1, mask 0, view -1 and three null arrays.
        const QByteArray qNone = Manager()->EncodeSelectables({-1});
        QByteArray qExpected;
        QDataStream s(&qExpected, QIODevice::WriteOnly);
        s << qint64(1) << qint64(0) << qint64(-1) << QByteArray() << QByteArray() << QByteArray();
        QCOMPARE(qNone, qExpected);
        QVERIFY(Manager()->DecodeSelectables(qNone, 1, w.m_nSimulationId).isEmpty());
    }

    // Payloads that end before their count, or claim more than they hold,
    // decode what is there and stop.
    void TruncatedDragBytes_data()
    {
        QTest::addColumn<int>("nCut");
        QTest::addColumn<qint64>("nCount");
        QTest::addColumn<int>("nFound");
        QTest::newRow("whole, count too large") << 0 << qint64(5) << 1;
        QTest::newRow("absurd count") << 0 << qint64(0x7fffffffffffffffLL) << 1;
        QTest::newRow("cut in item data") << 3 << qint64(2) << 0;
        QTest::newRow("cut after the mask") << 40 << qint64(2) << 0;
        QTest::newRow("negative count") << 0 << qint64(-5) << 0;
    }
    void TruncatedDragBytes()
    {
        QFETCH(int, nCut);
        QFETCH(qint64, nCount);
        QFETCH(int, nFound);
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        QByteArray qBytes = Manager()->EncodeSelectables({w.Main(nZone)->GetId()});
        // Our count, then the record as written, without its last nCut bytes.
        QByteArray qCount;
        QDataStream(&qCount, QIODevice::WriteOnly) << nCount;
        qBytes.replace(0, 8, qCount);
        qBytes.chop(qMin(nCut, qBytes.size() - 8));
        QCOMPARE(Manager()->DecodeSelectables(qBytes, CSelectableWorld::ViewId, w.m_nSimulationId).size(), nFound);
    }

    // A byte array length that promises more than the data holds allocates nothing.
    void HugeLengthInPayload()
    {
        CSelectableWorld w;
        QByteArray qBytes;
        QDataStream s(&qBytes, QIODevice::WriteOnly);
        s << qint64(3) << qint64(1) << qint64(1) << quint32(0xfffffff0u);
        qBytes.append("abc");
        QVERIFY(Manager()->DecodeSelectables(qBytes, 1, w.m_nSimulationId).isEmpty());
        QVERIFY(Manager()->DecodeSelectables(QByteArray(), 1, w.m_nSimulationId).isEmpty());
    }
};

QTEST_MAIN(TestSelectableManager)
#include "tst_selectablemanager.moc"
