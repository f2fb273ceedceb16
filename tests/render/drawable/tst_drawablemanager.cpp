// The registry of live drawables.
#include "render/drawable/drawablemanager.h"
#include "support/testdrawable.h"

#include <QPointer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
QVector<IDrawable*> List(std::initializer_list<CTestDrawable*> q)
{
    QVector<IDrawable*> qOut;
    for (CTestDrawable* p : q)
        qOut.append(p);
    return qOut;
}
} // namespace

class TestDrawableManager : public QObject
{
    Q_OBJECT

private slots:
    void ViewsSimulationsAndMoves()
    {
        CDrawableManager* m = CDrawableManager::Instance();
        CTestDrawable a(1, 10, 100), b(2, 10, 100), c(1, 10, 101), d(1, 20, 102);
        QCOMPARE(m->GetDrawables(10, -1), List({&a, &b, &c}));
        QCOMPARE(m->GetDrawables(10, 1), List({&a, &c}));
        QCOMPARE(m->GetDrawables(10, 2), List({&b}));
        QVERIFY(m->GetDrawables(10, 3).isEmpty());
        QVERIFY(m->GetDrawables(99, -1).isEmpty());

        m->MoveToView(&a, 20);
        QCOMPARE(a.GetViewId(), qint64(20));
        QCOMPARE(m->GetDrawables(10, -1), List({&b, &c}));
        QCOMPARE(m->GetDrawables(20, -1), List({&d, &a}));
        QCOMPARE(m->GetDrawables(20, 1), List({&d, &a}));

        // The last drawable of (10, 2) takes the simulation out of the view;
        // a new one appends it again at the end. The view stays.
        m->Unregister(&b);
        QCOMPARE(m->GetSimulationIds(10), QVector<qint64>({1}));
        QVERIFY(m->GetDrawables(10, 2).isEmpty());
        m->Register(10, 2, &b);
        QCOMPARE(m->GetSimulationIds(10), QVector<qint64>({1, 2}));
        m->Unregister(&b);
        m->Unregister(&c);
        QVERIFY(m->GetDrawables(10, -1).isEmpty());
        QVERIFY(m->GetViewIds().contains(10));
        m->Unregister(&c); // twice: nothing happens
        QCOMPARE(m->GetDrawables(20, -1), List({&d, &a}));
    }

    void LookupByIdAndVariable()
    {
        CDrawableManager* m = CDrawableManager::Instance();
        CTestDrawable a(1, 30, 100), b(1, 30, 100), c(1, 31, 100);
        const qint64 nOld = a.GetId();
        a.SetId(5000);
        QCOMPARE(m->GetDrawable(nOld), static_cast<IDrawable*>(&a));
        QVERIFY(!m->GetDrawable(5000));
        QVERIFY(!m->GetDrawable(-1));

        a.SetScalarVariableId(7);
        a.SetVectorVariableId(7);
        b.SetThresholdVariableId(7);
        c.SetVectorVariableId(7);
        QCOMPARE(m->GetDrawablesUsingVariable(7), List({&a, &c}));
    }

    void ManyLetGoInOneWalk()
    {
        // Every other drawable of two simulations let go, in order of making
        // (a simulation closing): the rest keep their order everywhere.
        CDrawableManager* m = CDrawableManager::Instance();
        std::vector<std::unique_ptr<CTestDrawable>> qAll;
        for (int i = 0; i < 2000; ++i)
            qAll.push_back(std::make_unique<CTestDrawable>(1 + i % 2, 50, 100 + i));
        QVector<IDrawable*> qKept, qKeptOf2;
        QVector<qint64> qGoneIds;
        for (int i = 0; i < 2000; ++i) {
            if (i % 4 < 2) {
                qGoneIds << qAll[i]->GetId();
                qAll[i].reset();
            } else {
                qKept << qAll[i].get();
                if (i % 2 == 1)
                    qKeptOf2 << qAll[i].get();
            }
        }
        // One made after the others were let go of is listed once, at the end.
        auto pNew = std::make_unique<CTestDrawable>(2, 50, 99);
        qKept << pNew.get();
        qKeptOf2 << pNew.get();
        QCOMPARE(m->GetDrawables(50, -1), qKept);
        QCOMPARE(m->GetDrawables(50, 2), qKeptOf2);
        QCOMPARE(m->GetDrawables(50, 1).size(), 500);
        for (qint64 nId : qGoneIds)
            QVERIFY(!m->GetDrawable(nId));
        QCOMPARE(m->GetDrawable(pNew->GetId()), static_cast<IDrawable*>(pNew.get()));
        qAll.clear();
        pNew.reset();
        QVERIFY(m->GetDrawables(50, -1).isEmpty());
        QVERIFY(m->GetSimulationIds(50).isEmpty());
    }

    void UnregisterCountsPerView()
    {
        // A view's count of drawables let go of (deleted or withdrawn)
        // moves with its own, not with another view's.
        CDrawableManager* m = CDrawableManager::Instance();
        auto pA = std::make_unique<CTestDrawable>(1, 70, 100);
        CTestDrawable b(1, 71, 101);
        const quint64 n70 = m->GetUnregisterCount(70);
        const quint64 n71 = m->GetUnregisterCount(71);
        const quint64 nAll = m->GetUnregisterCount();
        pA.reset();
        QCOMPARE(m->GetUnregisterCount(70), n70 + 1);
        QCOMPARE(m->GetUnregisterCount(71), n71);
        b.Withdraw();
        QCOMPARE(m->GetUnregisterCount(71), n71 + 1);
        QCOMPARE(m->GetUnregisterCount(70), n70 + 1);
        QCOMPARE(m->GetUnregisterCount(), nAll + 2);
        QVERIFY(m->GetDrawables(71, -1).isEmpty());
        // One moved to another view is let go of by the view it leaves,
        // and its deletion there by the view it went to.
        auto pC = std::make_unique<CTestDrawable>(1, 70, 102);
        m->MoveToView(pC.get(), 71);
        QCOMPARE(m->GetUnregisterCount(70), n70 + 2);
        QCOMPARE(m->GetUnregisterCount(71), n71 + 1);
        pC.reset();
        QCOMPARE(m->GetUnregisterCount(70), n70 + 2);
        QCOMPARE(m->GetUnregisterCount(71), n71 + 2);
    }

    void DestroyDeletesAtTheLoopsTurnOnce()
    {
        // Destroy leaves the deletion to the event loop, as a QObject's
        // deleteLater does: destroyed once or twice, or deleted before its
        // turn came, a drawable is deleted once.
        CDrawableManager* m = CDrawableManager::Instance();
        auto* pOnce = new CTestDrawable(1, 70, 100);
        auto* pTwice = new CTestDrawable(1, 70, 101);
        auto* pEarly = new CTestDrawable(1, 70, 102);
        QPointer<QObject> qOnce(pOnce), qTwice(pTwice);
        const qint64 nOnce = pOnce->GetId();
        pOnce->Destroy();
        pTwice->Destroy();
        pTwice->Destroy();
        pEarly->Destroy();
        delete pEarly;
        QVERIFY(qOnce && qTwice);
        QVERIFY(!m->GetDrawable(nOnce));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!qOnce && !qTwice);
        QVERIFY(m->GetDrawables(70, -1).isEmpty());
    }

    void DoubleRegistration()
    {
        CDrawableManager* m = CDrawableManager::Instance();
        CTestDrawable a(1, 40, 100);
        m->Register(40, 1, &a);
        QCOMPARE(m->GetDrawables(40, -1).size(), 1);
        QCOMPARE(m->GetDrawables(40, 1).size(), 2);
        m->Unregister(&a);
        QCOMPARE(m->GetDrawables(40, 1).size(), 1);
        QCOMPARE(m->GetDrawable(a.GetId()), static_cast<IDrawable*>(&a));
        m->Unregister(&a);
        QVERIFY(m->GetDrawables(40, 1).isEmpty());
        QVERIFY(!m->GetDrawable(a.GetId()));
    }

    void ManyViewsWideIdsAndLateBuilds()
    {
        // Past the views a drawable's own mark names, a view's set tells
        // what its list holds; a drawable of two views, ids past 32 bits, and
        // late builds of drawables let go of, each through every change.
        CDrawableManager* m = CDrawableManager::Instance();
        std::vector<std::unique_ptr<CTestDrawable>> qAll;
        for (int v = 0; v < 40; ++v)
            qAll.push_back(std::make_unique<CTestDrawable>(1, 1000 + v, 100));
        for (int v = 0; v < 40; ++v)
            QCOMPARE(m->GetDrawables(1000 + v, -1), List({qAll[size_t(v)].get()}));
        CTestDrawable* pLast = qAll.back().get();
        m->MoveToView(pLast, 1000);
        QCOMPARE(m->GetDrawables(1000, -1), List({qAll[0].get(), pLast}));
        QVERIFY(m->GetDrawables(1039, -1).isEmpty());
        m->MoveToView(qAll[0].get(), 1039);
        QCOMPARE(m->GetDrawables(1039, -1), List({qAll[0].get()}));
        // Listed in a second view too: each view holds it once.
        m->Register(1038, 1, pLast);
        QCOMPARE(m->GetDrawables(1038, -1), List({qAll[38].get(), pLast}));
        QCOMPARE(m->GetDrawables(1000, -1), List({pLast}));
        // A late build is taken by the view that lists the drawable, and
        // forgotten once the drawable is let go of.
        m->RequestLateBuild(qAll[5].get());
        m->RequestLateBuild(qAll[6].get());
        m->Unregister(qAll[6].get());
        QVERIFY(!m->HasLateBuilds(1006) || m->TakeLateBuilds(1006).isEmpty());
        QCOMPARE(m->TakeLateBuilds(1005), List({qAll[5].get()}));
        // Ids past 32 bits are found by the id they were registered with.
        const qint64 nWide = qint64(7) << 36;
        CTestDrawable w(1, 1001, 100);
        QCOMPARE(m->GetDrawable(w.GetId()), static_cast<IDrawable*>(&w));
        const qint64 nOld = w.GetId();
        w.SetId(nWide);
        m->Register(1002, 1, &w);
        QCOMPARE(m->GetDrawable(nOld), static_cast<IDrawable*>(&w));
        QCOMPARE(m->GetDrawable(nWide), static_cast<IDrawable*>(&w));
        QCOMPARE(m->GetDrawables(1002, -1), List({qAll[2].get(), &w}));
        // A let-go takes out the first registration.
        m->Unregister(&w);
        QVERIFY(!m->GetDrawable(nOld));
        QCOMPARE(m->GetDrawable(nWide), static_cast<IDrawable*>(&w));
        QVERIFY(!m->GetDrawable(nWide + 1));
        m->Unregister(&w);
        QVERIFY(!m->GetDrawable(nWide));
        qAll.clear();
        for (int v = 0; v < 40; ++v)
            QVERIFY(m->GetDrawables(1000 + v, -1).isEmpty());
    }

    void ListsOfOneSimulationFollowEachChange()
    {
        // One view of one simulation, from empty lists (their blocks shared),
        // through each change that sets them apart: every list and look-up
        // answers as for lists of their own.
        CDrawableManager* m = CDrawableManager::Instance();
        QVERIFY(m->GetDrawables(80, -1).isEmpty());
        m->Reserve(80, 1, 16);
        auto pA = std::make_unique<CTestDrawable>(1, 80, 100);
        m->Reserve(80, 1, 16);
        auto pB = std::make_unique<CTestDrawable>(1, 80, 101);
        auto pC = std::make_unique<CTestDrawable>(1, 80, 102);
        CTestDrawable* a = pA.get();
        CTestDrawable* b = pB.get();
        CTestDrawable* c = pC.get();
        QCOMPARE(m->GetDrawables(80, -1), List({a, b, c}));
        QCOMPARE(m->GetDrawables(80, 1), List({a, b, c}));
        const qint64 nB = b->GetId();
        pB.reset();
        QCOMPARE(m->GetDrawables(80, -1), List({a, c}));
        QCOMPARE(m->GetDrawables(80, 1), List({a, c}));
        QVERIFY(!m->GetDrawable(nB));
        auto pD = std::make_unique<CTestDrawable>(1, 80, 103);
        CTestDrawable* d = pD.get();
        QCOMPARE(m->GetDrawables(80, 1), List({a, c, d}));
        QCOMPARE(m->GetDrawable(d->GetId()), static_cast<IDrawable*>(d));
        // A second registration lists it again in its simulation only.
        m->Register(80, 1, a);
        QCOMPARE(m->GetDrawables(80, -1), List({a, c, d}));
        QCOMPARE(m->GetDrawables(80, 1), List({a, c, d, a}));
        // A let-go of it takes it out of the view and one of its entries.
        m->Unregister(a);
        QCOMPARE(m->GetDrawables(80, -1), List({c, d}));
        QCOMPARE(m->GetDrawables(80, 1), List({c, d, a}));
        QCOMPARE(m->GetDrawable(a->GetId()), static_cast<IDrawable*>(a));
        // Another simulation of the view, and another view.
        CTestDrawable e(2, 80, 104), f(1, 81, 105);
        QCOMPARE(m->GetDrawables(80, -1), List({c, d, &e}));
        QCOMPARE(m->GetDrawables(80, 1), List({c, d, a}));
        QCOMPARE(m->GetDrawables(80, 2), List({&e}));
        QCOMPARE(m->GetDrawables(81, -1), List({&f}));
        QCOMPARE(m->GetDrawable(f.GetId()), static_cast<IDrawable*>(&f));
        m->MoveToView(c, 81);
        QCOMPARE(m->GetDrawables(80, -1), List({d, &e}));
        QCOMPARE(m->GetDrawables(80, 1), List({d, a}));
        QCOMPARE(m->GetDrawables(81, 1), List({&f, c}));
        QCOMPARE(m->GetDrawable(c->GetId()), static_cast<IDrawable*>(c));
        pA.reset();
        pC.reset();
        pD.reset();
        QVERIFY(m->GetDrawables(80, 1).isEmpty());
        QCOMPARE(m->GetDrawables(80, -1), List({&e}));
    }

    void ListsEmptiedWholeStartAgain()
    {
        // Every drawable let go of, then new ones in one view of one
        // simulation (a case closed and another imported), with room
        // reserved before the view lists any.
        CDrawableManager* m = CDrawableManager::Instance();
        for (int nRound = 0; nRound < 2; ++nRound) {
            m->Reserve(82, 1, 8);
            std::vector<std::unique_ptr<CTestDrawable>> qAll;
            QVector<IDrawable*> qList;
            for (int i = 0; i < 6; ++i) {
                qAll.push_back(std::make_unique<CTestDrawable>(1, 82, 100 + i));
                qList << qAll.back().get();
            }
            QCOMPARE(m->GetDrawables(82, -1), qList);
            QCOMPARE(m->GetDrawables(82, 1), qList);
            for (const auto& p : qAll)
                QCOMPARE(m->GetDrawable(p->GetId()), static_cast<IDrawable*>(p.get()));
            qAll[2]->Withdraw();
            qList.removeAt(2);
            QCOMPARE(m->GetDrawables(82, 1), qList);
            QCOMPARE(m->GetDrawables(82, -1), qList);
            qAll.clear();
            QVERIFY(m->GetDrawables(82, -1).isEmpty());
            QVERIFY(m->GetDrawables(82, 1).isEmpty());
        }
    }

    void WithdrawnDeletedAndUnregisteredTogether()
    {
        // Drawables of one view let go of three ways before the lists are
        // read: withdrawn and kept, withdrawn then deleted, deleted while
        // listed. The rest keep their order; a withdrawn one registered
        // twice loses one registration per let-go.
        CDrawableManager* m = CDrawableManager::Instance();
        std::vector<std::unique_ptr<CTestDrawable>> qAll;
        for (int i = 0; i < 12; ++i)
            qAll.push_back(std::make_unique<CTestDrawable>(1 + i % 2, 60, 100 + i));
        CTestDrawable* pTwice = qAll[11].get();
        m->Register(60, 2, pTwice);
        QVector<qint64> qGoneIds;
        QVector<IDrawable*> qKept;
        for (int i = 0; i < 11; ++i) {
            switch (i % 3) {
            case 0:
                qAll[i]->Withdraw();
                qGoneIds << qAll[i]->GetId();
                break;
            case 1:
                qAll[i]->Withdraw();
                qGoneIds << qAll[i]->GetId();
                qAll[i].reset();
                break;
            default:
                if (i == 8) {
                    qGoneIds << qAll[i]->GetId();
                    qAll[i].reset();
                } else {
                    qKept << qAll[i].get();
                }
            }
        }
        pTwice->Withdraw();
        QCOMPARE(m->GetDrawables(60, -1), qKept);
        QCOMPARE(m->GetDrawables(60, 2).count(pTwice), 1);
        QCOMPARE(m->GetDrawable(pTwice->GetId()), static_cast<IDrawable*>(pTwice));
        for (qint64 nId : qGoneIds)
            QVERIFY(!m->GetDrawable(nId));
        // One withdrawn and deleted with nothing read in between, after a
        // read: the lists let it go before it is freed.
        qAll[2]->Withdraw();
        qAll[2].reset();
        qKept.removeOne(qKept.first());
        QCOMPARE(m->GetDrawables(60, -1), qKept);
        // The one registered twice goes with its second let-go.
        m->Unregister(pTwice);
        QCOMPARE(m->GetDrawables(60, -1), qKept);
        QVERIFY(!m->GetDrawables(60, 2).contains(pTwice));
        QVERIFY(!m->GetDrawable(pTwice->GetId()));
        qAll.clear();
        QVERIFY(m->GetDrawables(60, -1).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDrawableManager)
#include "tst_drawablemanager.moc"
