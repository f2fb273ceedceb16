// The index of pick boxes: a query answers every box whose eight mapped
// corners' bounds meet the rectangle (the exact test's first step), ordered
// or as gathered (box by box, the same places), under
// turned, scaled and shifted views, for boxes of every size and place,
// flat ones and boxes at the rectangle's border among them.
#include "render/viewer/pickboxindex.h"
#include "render/viewer/picktests.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace {

DMatrix4x4 View(double dYaw, double dPitch, double dScale, double dShiftX, double dShiftY)
{
    const double cy = std::cos(dYaw), sy = std::sin(dYaw), cp = std::cos(dPitch), sp = std::sin(dPitch);
    // Pitch about x after yaw about z, then scale and shift.
    const double r[3][3] = {{cy, -sy, 0.0}, {cp * sy, cp * cy, -sp}, {sp * sy, sp * cy, cp}};
    DMatrix4x4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = i == j ? 1.0 : 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = dScale * r[i][j];
    m.m[0][3] = dShiftX;
    m.m[1][3] = dShiftY;
    return m;
}

struct SCase
{
    DVector3D dLow, dHigh;
};

} // namespace

class TestPickBoxIndex : public QObject
{
    Q_OBJECT

private slots:
    void EmptyIndexAnswersNothing()
    {
        CPickBoxIndex q;
        q.Build();
        std::vector<int> qPlaces;
        q.Query(View(0, 0, 1, 0, 0), DVector3D(-1e9, -1e9, 0), DVector3D(1e9, 1e9, 0), qPlaces);
        QVERIFY(qPlaces.empty());
        // Before the boxes are ordered they are asked one by one, with the
        // same answer.
        q.Add(DVector3D(0, 0, 0), DVector3D(1, 1, 1), 7);
        QVERIFY(!q.IsBuilt());
        q.Query(View(0, 0, 1, 0, 0), DVector3D(-1, -1, 0), DVector3D(2, 2, 0), qPlaces);
        QCOMPARE(qPlaces, std::vector<int>{7});
        qPlaces.clear();
        q.Query(View(0, 0, 1, 0, 0), DVector3D(3, 3, 0), DVector3D(4, 4, 0), qPlaces);
        QVERIFY(qPlaces.empty());
        q.Build();
        q.Query(View(0, 0, 1, 0, 0), DVector3D(-1, -1, 0), DVector3D(2, 2, 0), qPlaces);
        QCOMPARE(qPlaces, std::vector<int>{7});
    }

    void QueriesKeepEveryBoxTheExactTestKeeps_data()
    {
        QTest::addColumn<double>("dYaw");
        QTest::addColumn<double>("dPitch");
        QTest::addColumn<double>("dScale");
        QTest::addColumn<double>("dSpread"); // the boxes' place range
        QTest::addColumn<double>("dSize");   // the largest box side
        QTest::newRow("front view, unit boxes") << 0.0 << 0.0 << 1.0 << 100.0 << 1.0;
        QTest::newRow("turned and tilted") << 0.7 << 1.1 << 3.0 << 100.0 << 2.0;
        QTest::newRow("seen from below, small scale") << 2.5 << -2.9 << 1e-3 << 1e4 << 50.0;
        QTest::newRow("far from the origin") << 0.3 << 0.4 << 1.0 << 1.0 << 1e-4;
        QTest::newRow("flat boxes, edge-on") << 0.0 << M_PI / 2 << 10.0 << 10.0 << 0.0;
    }

    void QueriesKeepEveryBoxTheExactTestKeeps()
    {
        QFETCH(double, dYaw);
        QFETCH(double, dPitch);
        QFETCH(double, dScale);
        QFETCH(double, dSpread);
        QFETCH(double, dSize);
        std::mt19937 g(1234);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        // Far from the origin: boxes near 1e6 whose sides are tiny against it.
        const double dOffset = dSpread < 10.0 ? 1e6 : 0.0;
        std::vector<SCase> qBoxes;
        CPickBoxIndex qIndex;
        for (int i = 0; i < 5000; ++i) {
            const DVector3D c(dOffset + dSpread * u(g), dOffset + dSpread * u(g), dSpread * u(g));
            const DVector3D h(dSize * u(g), dSize * u(g), i % 3 == 0 ? 0.0 : dSize * u(g));
            qBoxes.push_back({c - h, c + h});
            qIndex.Add(c - h, c + h, i);
        }
        // A copy left as gathered answers box by box.
        const CPickBoxIndex qGathered = qIndex;
        // The same boxes, a hundred added one by one and the rest handed
        // over in parts of uneven sizes (and an empty one), as a
        // walk on several threads gathers them: ordered, it answers the
        // places of the index added one by one, in the same order.
        CPickBoxIndex qParts;
        for (int i = 0; i < 100; ++i)
            qParts.Add(qBoxes[size_t(i)].dLow, qBoxes[size_t(i)].dHigh, i);
        for (int i = 100, nPart = 1; i < 5000; nPart = nPart * 3 % 4099) {
            std::vector<CPickBoxIndex::SBox> qPartBoxes;
            std::vector<int> qPartPlaces;
            for (const int nEnd = std::min(5000, i + nPart % 700); i < nEnd; ++i) {
                qPartBoxes.push_back(CPickBoxIndex::Rounded(qBoxes[size_t(i)].dLow, qBoxes[size_t(i)].dHigh));
                qPartPlaces.push_back(i);
            }
            qParts.AddPart(std::move(qPartBoxes), std::move(qPartPlaces));
        }
        qParts.AddPart({}, {});
        QCOMPARE(qParts.Size(), 5000);
        const CPickBoxIndex qPartsGathered = qParts;
        qParts.Build();
        qIndex.Build();
        QCOMPARE(qIndex.Size(), 5000);
        const DMatrix4x4 m = View(dYaw, dPitch, dScale, -3.0, 5.0);
        int nFound = 0;
        for (int r = 0; r < 200; ++r) {
            // Rectangles about mapped box corners (a box's border on the
            // rectangle's), small and large.
            const SCase& b = qBoxes[size_t(r * 13 % 5000)];
            const DVector3D p = m.Map(r % 2 ? b.dHigh : b.dLow);
            const double w = (r % 4 < 2 ? 1e-3 : 0.5) * dScale * std::max(1.0, dSize);
            const DVector3D dLow(p.x - (r % 5 == 0 ? 0.0 : w), p.y - w, 0), dHigh(p.x + w, p.y + (r % 7 == 0 ? 0.0 : w), 0);
            std::vector<int> qPlaces;
            qIndex.Query(m, dLow, dHigh, qPlaces);
            const std::set<int> qAnswered(qPlaces.begin(), qPlaces.end());
            QCOMPARE(qAnswered.size(), qPlaces.size());
            std::vector<int> qEach;
            qGathered.Query(m, dLow, dHigh, qEach);
            QCOMPARE(std::set<int>(qEach.begin(), qEach.end()), qAnswered);
            QCOMPARE(qEach.size(), qPlaces.size());
            std::vector<int> qFromParts;
            qParts.Query(m, dLow, dHigh, qFromParts);
            QCOMPARE(qFromParts, qPlaces);
            qFromParts.clear();
            qPartsGathered.Query(m, dLow, dHigh, qFromParts);
            QCOMPARE(qFromParts, qEach);
            for (int i = 0; i < 5000; ++i)
                if (PickTestBoxInRectangle(m, dLow, dHigh, qBoxes[size_t(i)].dLow, qBoxes[size_t(i)].dHigh) != 0) {
                    ++nFound;
                    if (!qAnswered.count(i))
                        QFAIL(qPrintable(QString("box %1 missed by rectangle %2").arg(i).arg(r)));
                }
            // A few more than the exact test at most, not the whole set.
            QVERIFY(qPlaces.size() < 5000);
        }
        QVERIFY(nFound >= 200);
    }

    // Many boxes as gathered are asked on several threads: the same places
    // as the ordered index, in the order they were added.
    void ManyGatheredBoxesAnswerInTheirOrder()
    {
        std::mt19937 g(99);
        std::uniform_real_distribution<double> u(0.0, 100.0);
        CPickBoxIndex qGathered;
        for (int i = 0; i < 150000;) {
            std::vector<CPickBoxIndex::SBox> qBoxes;
            std::vector<int> qPlaces;
            for (const int nEnd = std::min(150000, i + 1000 + i % 3001); i < nEnd; ++i) {
                const DVector3D c(u(g), u(g), u(g));
                qBoxes.push_back(CPickBoxIndex::Rounded(c, c + DVector3D(0.5, 0.5, 0.5)));
                qPlaces.push_back(2 * i);
            }
            qGathered.AddPart(std::move(qBoxes), std::move(qPlaces));
        }
        CPickBoxIndex qOrdered = qGathered;
        qOrdered.Build();
        const DMatrix4x4 m = View(0.4, 0.9, 2.0, 1.0, -2.0);
        for (int r = 0; r < 20; ++r) {
            const DVector3D p = m.Map(DVector3D(u(g), u(g), u(g)));
            const double w = r % 2 ? 0.01 : 5.0;
            const DVector3D dLow(p.x - w, p.y - w, 0), dHigh(p.x + w, p.y + w, 0);
            std::vector<int> qEach, qFromOrdered;
            qGathered.Query(m, dLow, dHigh, qEach);
            qOrdered.Query(m, dLow, dHigh, qFromOrdered);
            QVERIFY(std::is_sorted(qEach.begin(), qEach.end()));
            QVERIFY(std::adjacent_find(qEach.begin(), qEach.end()) == qEach.end());
            std::sort(qFromOrdered.begin(), qFromOrdered.end());
            QCOMPARE(qEach, qFromOrdered);
            if (r % 2 == 0)
                QVERIFY(!qEach.empty());
        }
    }

    void ViewsThatMapToNoFiniteValueAnswerAll()
    {
        CPickBoxIndex q;
        for (int i = 0; i < 100; ++i)
            q.Add(DVector3D(i, 0, 0), DVector3D(i + 1, 1, 1), i);
        DMatrix4x4 m = View(0, 0, 1, 0, 0);
        m.m[0][0] = std::numeric_limits<double>::infinity();
        std::vector<int> qPlaces;
        q.Query(m, DVector3D(0, 0, 0), DVector3D(1, 1, 0), qPlaces);
        QCOMPARE(int(qPlaces.size()), 100);
        qPlaces.clear();
        q.Build();
        q.Query(m, DVector3D(0, 0, 0), DVector3D(1, 1, 0), qPlaces);
        QCOMPARE(int(qPlaces.size()), 100);
        // Not a number as well.
        m.m[0][0] = std::numeric_limits<double>::quiet_NaN();
        qPlaces.clear();
        CPickBoxIndex qGathered;
        for (int i = 0; i < 10; ++i)
            qGathered.Add(DVector3D(i, 0, 0), DVector3D(i + 1, 1, 1), i);
        qGathered.Query(m, DVector3D(0, 0, 0), DVector3D(1, 1, 0), qPlaces);
        QCOMPARE(int(qPlaces.size()), 10);
    }
};

QTEST_APPLESS_MAIN(TestPickBoxIndex)
#include "tst_pickboxindex.moc"
