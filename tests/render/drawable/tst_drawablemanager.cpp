// The registry of live drawables.
#include "render/drawable/drawablemanager.h"
#include "support/testdrawable.h"

#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestDrawableManager)
#include "tst_drawablemanager.moc"
