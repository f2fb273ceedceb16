// The grid manager's time-level records: where a level goes, which levels a
// request selects with which weight, and what removal and re-timing leave.
// Grid ids here are plain numbers; releasing one the manager does not know
// does nothing, so the records are tested without files.

#include "grid/gridmanager.h"
#include "grid/simulationgrid.h"

#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(DVector3D)

namespace {
// Adds levels (grid id, time) to one inner grid.
CInnerGrid Levels(CGridManager* pManager, const QList<QPair<qint64, double>>& qLevels, qint64 nSubId = 0)
{
    CInnerGrid qInner(pManager);
    for (const auto& l : qLevels)
        qInner.addGrid(nSubId, l.first, l.second);
    return qInner;
}
}

class TestSimulationGrid : public QObject
{
    Q_OBJECT

    CGridManager m_qManager;

private slots:
    void selectsLevels_data()
    {
        QTest::addColumn<QList<double>>("qTimes"); // level n gets grid id 10 + n
        QTest::addColumn<bool>("bExact");
        QTest::addColumn<double>("dTime");
        QTest::addColumn<DVector3D>("dExpected");
        QTest::addColumn<double>("dFound");

        const QList<double> q13 = {1.0, 3.0};
        QTest::newRow("steady only") << QList<double>{-1.0} << false << 7.5 << DVector3D(10, 10, 1) << -1.0;
        QTest::newRow("between") << q13 << false << 2.0 << DVector3D(10, 11, 0.5) << 2.0;
        QTest::newRow("before first") << q13 << false << 0.5 << DVector3D(10, 10, 1) << 1.0;
        QTest::newRow("at first") << q13 << false << 1.0 << DVector3D(10, 10, 1) << 1.0;
        QTest::newRow("at last") << q13 << false << 3.0 << DVector3D(11, 11, 1) << 3.0;
        QTest::newRow("after last") << q13 << false << 5.0 << DVector3D(11, 11, 1) << 3.0;
        const QList<double> q123 = {1.0, 2.0, 3.0};
        // At a level's own time that level answers alone: a blend of weight
        // 0 would lend the earlier grid's coordinate arrays to its drawing.
        QTest::newRow("middle level alone") << q123 << false << 2.0 << DVector3D(11, 11, 1) << 2.0;
        QTest::newRow("steady, middle level alone")
            << QList<double>{-1.0, 1.0, 2.0, 3.0} << false << 2.0 << DVector3D(12, 12, 1) << 2.0;
        QTest::newRow("last of three") << q123 << false << 3.0 << DVector3D(12, 12, 1) << 3.0;
        const QList<double> qS13 = {-1.0, 1.0, 3.0};
        QTest::newRow("steady takes no part") << qS13 << false << 2.0 << DVector3D(11, 12, 0.5) << 2.0;
        QTest::newRow("steady, before first") << qS13 << false << 0.0 << DVector3D(11, 11, 1) << 1.0;
        QTest::newRow("steady asked") << qS13 << false << -1.0 << DVector3D(10, 10, 1) << -1.0;
        QTest::newRow("exact misses") << QList<double>{1.0, 2.0} << true << 0.0 << DVector3D(-1, -1, -1) << 99.0;
        QTest::newRow("exact falls back to steady")
            << QList<double>{-1.0, 1.0, 2.0} << true << 0.0 << DVector3D(10, 10, 1) << -1.0;
        QTest::newRow("exact hit") << QList<double>{-1.0, 1.0, 2.0} << true << 2.0 << DVector3D(12, 12, 1) << 2.0;
        // A time that is no number asks for no particular level: the first
        // one answers, whole (no blend with an undefined weight, no endless search).
        const double dNaN = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("no number, two levels") << q13 << false << dNaN << DVector3D(10, 10, 1) << 1.0;
        QTest::newRow("no number, steady and one level")
            << QList<double>{-1.0, 1.0} << false << dNaN << DVector3D(11, 11, 1) << 1.0;
        QTest::newRow("no number, exact falls back to steady") << qS13 << true << dNaN << DVector3D(10, 10, 1) << -1.0;
    }

    void selectsLevels()
    {
        QFETCH(QList<double>, qTimes);
        QFETCH(bool, bExact);
        QFETCH(double, dTime);
        QFETCH(DVector3D, dExpected);
        QFETCH(double, dFound);
        CInnerGrid qInner(&m_qManager);
        for (int n = 0; n < qTimes.size(); ++n)
            qInner.addGrid(0, 10 + n, qTimes.at(n));
        double dGot = 99.0;
        const DVector3D d = qInner.selectGrid(-1, bExact, dTime, dGot);
        QCOMPARE(d.x, dExpected.x);
        QCOMPARE(d.y, dExpected.y);
        QCOMPARE(d.z, dExpected.z);
        QCOMPARE(dGot, dFound);
    }

    void insertsInTimeOrderAndReplacesEqualTimes()
    {
        CInnerGrid qInner = Levels(&m_qManager, {{1, 3.0}, {3, -1.0}, {5, 2.0}, {7, 5.0}, {9, 4.0}});
        QCOMPARE(qInner.times(), (QList<double>{-1.0, 2.0, 3.0, 4.0, 5.0}));
        QCOMPARE(qInner.gridIds(), (QList<qint64>{3, 5, 1, 9, 7}));
        qInner.addGrid(8, 11, 3.0); // same time, other sub id: replaces
        QCOMPARE(qInner.gridIds(), (QList<qint64>{3, 5, 11, 9, 7}));
        QCOMPARE(qInner.subIds().at(2), qint64(8));
        QCOMPARE(qInner.levelCount(), 5);

        // A level without a number for its time still finds a place.
        CInnerGrid qOdd = Levels(&m_qManager, {{1, 2.0}, {3, std::numeric_limits<double>::quiet_NaN()}});
        QCOMPARE(qOdd.levelCount(), 2);
    }

    // A sub id that does not match gives nothing when one level answers, but
    // the blend between levels does not look at sub ids.
    void subIdsInSelection()
    {
        CInnerGrid qOne = Levels(&m_qManager, {{1, -1.0}}, 4);
        double dFound = 0;
        QCOMPARE(qOne.selectGrid(5, false, 0.0, dFound).x, -1.0);
        QCOMPARE(qOne.selectGrid(4, false, 0.0, dFound).x, 1.0);
        CInnerGrid qTwo = Levels(&m_qManager, {{1, 1.0}, {3, 2.0}}, 4);
        QCOMPARE(qTwo.selectGrid(5, false, 1.5, dFound).y, 3.0);
        QCOMPARE(qTwo.selectGrid(5, true, 1.0, dFound).x, -1.0);
    }

    void itemSelectionAndInnerIds()
    {
        CItemGrid qItem(&m_qManager);
        QCOMPARE(qItem.findInnerId(IVector3D(3, 3, 3), IVector3D(1, 1, 1)), qint64(1));
        QCOMPARE(qItem.findInnerId(IVector3D(3, 3, 3), IVector3D(1, 1, 1)), qint64(1));
        qItem.addKeyedGrid(0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 1, -1.0); // steady
        qItem.addKeyedGrid(0, IVector3D(4, 3, 3), IVector3D(1, 1, 1), 3, 1.0);
        qItem.addKeyedGrid(0, IVector3D(5, 3, 3), IVector3D(1, 1, 1), 5, 1.0);
        QCOMPARE(qItem.innerIds(), (QList<qint64>{1, 2, 3}));
        const SGridSelection q = qItem.selectGrids(-1, false, 1.0);
        QCOMPARE(q.size(), 3);
        // Time-dependent ones first, in reverse order, then the steady one.
        QCOMPARE(q.at(0).x, 5.0);
        QCOMPARE(q.at(1).x, 3.0);
        QCOMPARE(q.at(2).x, 1.0);
        qItem.addGrid(0, 42, 7, 1.0); // unknown inner id: nothing added
        QCOMPARE(qItem.selectGrids(-1, false, 1.0).size(), 3);
    }

    void removalAndRecords()
    {
        CSimulationGrid qSimulation(&m_qManager);
        qSimulation.addGrid(1, 2, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 1, 1.0);
        qSimulation.addGrid(1, 7, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 3, 2.0);
        qSimulation.addGrid(2, 2, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 5, -1.0);
        QCOMPARE(qSimulation.selectGrids(-1, -1, false, 1.0).size(), 2);
        QVERIFY(qSimulation.selectGrids(9, -1, false, 1.0).isEmpty());

        qSimulation.removeGrids(1, 7); // only some levels carry sub id 7
        QCOMPARE(qSimulation.itemIds(), (QList<qint64>{1, 2}));
        QCOMPARE(qSimulation.itemGrids().at(0).innerGrids().at(0).gridIds(), QList<qint64>{1});
        qSimulation.removeGrids(1, -1);
        QCOMPARE(qSimulation.itemIds(), QList<qint64>{2});
        qSimulation.removeGrids(-1, -1);
        QVERIFY(qSimulation.itemIds().isEmpty());

        // Many items taken out one by one, in any order: the others keep
        // their grids and their order, and an item added later goes last.
        for (qint64 n = 1; n <= 40; ++n)
            qSimulation.addGrid(n, 0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 100 + n, -1.0);
        QList<qint64> qLeft;
        for (qint64 n = 1; n <= 40; ++n) {
            if (n % 3 == 0 || n > 30)
                qSimulation.removeGrids(n, -1);
            else
                qLeft << n;
            for (qint64 m : {qint64(1), qint64(29)})
                QCOMPARE(qSimulation.selectGrids(m, -1, false, 1.0).value(0).x, m < n || m % 3 ? double(100 + m) : -1.0);
        }
        QCOMPARE(qSimulation.itemIds(), qLeft);
        // Walked in the order added, each asked twice (as a zone's faces
        // ask) and a removed one between: each finds its own grids.
        for (qint64 m : qLeft) {
            for (int r = 0; r < 2; ++r)
                QCOMPARE(qSimulation.selectGrids(m, -1, false, 1.0).value(0).x, double(100 + m));
            QVERIFY(qSimulation.selectGrids(m + 1 == 3 ? 3 : 30, -1, false, 1.0).isEmpty());
        }
        qSimulation.addGrid(3, 0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 500, -1.0);
        QCOMPARE(qSimulation.itemIds().last(), qint64(3));
        QCOMPARE(qSimulation.selectGrids(3, -1, false, 1.0).value(0).x, 500.0);
        QCOMPARE(qSimulation.selectGrids(-1, -1, false, 1.0).size(), qLeft.size() + 1);
        QCOMPARE(qSimulation.itemGrid(29)->innerGrids().at(0).gridIds(), QList<qint64>{129});
        QVERIFY(!qSimulation.itemGrid(30));
        qSimulation.removeGrids(-1, -1);
        QVERIFY(qSimulation.itemIds().isEmpty());

        // Taken out last first past a place left empty before (a restore, a
        // closed case), and all at once past empty places: the lists end
        // where the items that stay end, positions and grids intact.
        for (qint64 n = 1; n <= 10; ++n)
            qSimulation.addGrid(n, 0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 100 + n, -1.0);
        qSimulation.removeGrids(5, -1);
        for (qint64 n = 10; n >= 6; --n)
            qSimulation.removeGrids(n, -1);
        QCOMPARE(qSimulation.selectGrids(-1, -1, false, 1.0).size(), 4);
        QCOMPARE(qSimulation.itemGrid(4)->innerGrids().at(0).gridIds(), QList<qint64>{104});
        QVERIFY(!qSimulation.itemGrid(5));
        qSimulation.addGrid(11, 0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 111, -1.0);
        QCOMPARE(qSimulation.itemIds(), (QList<qint64>{1, 2, 3, 4, 11}));
        qSimulation.removeGrids(2, -1);
        qSimulation.removeGrids(3, -1);
        qSimulation.removeGrids(-1, -1);
        QVERIFY(qSimulation.itemIds().isEmpty());
        QVERIFY(qSimulation.selectGrids(-1, -1, false, 1.0).isEmpty());

        // A key pair that comes back after its inner grid went away gets the
        // item's last inner id + 1.
        CItemGrid qItem(&m_qManager);
        qItem.addKeyedGrid(0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), 1, 1.0);
        qItem.addKeyedGrid(0, IVector3D(4, 3, 3), IVector3D(1, 1, 1), 3, 1.0);
        qItem.removeGrids(-1);
        QCOMPARE(qItem.innerCount(), 0);
        QCOMPARE(qItem.findInnerId(IVector3D(3, 3, 3), IVector3D(1, 1, 1)), qint64(1));
    }
};

QTEST_MAIN(TestSimulationGrid)
#include "tst_simulationgrid.moc"
