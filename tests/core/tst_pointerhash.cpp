// The flat pointer map and set against std::map: random inserts, counts and
// removals over a few hundred keys (long runs that wrap round the table's
// end, removals from the middle of a run), growth from reserve and from
// inserts, and the null pointer, which is never a key. Then a table large
// enough to grow by steps: every look-up, insert, removal, walk, reserve,
// copy and clear while its entries are still moving, and a growth that ends
// without further inserts. Last, what clear keeps of a table's room.
#include "core/pointerhash.h"

#include <QtTest>

#include <map>
#include <random>
#include <vector>

class TestPointerHash : public QObject
{
    Q_OBJECT
private slots:
    void agreesWithAnOrderedMap_data()
    {
        QTest::addColumn<int>("nKeys");
        QTest::addColumn<int>("nReserve");
        QTest::addColumn<unsigned>("nSeed");
        QTest::newRow("few keys, many collisions") << 12 << 0 << 1u;
        QTest::newRow("hundreds of keys") << 600 << 0 << 2u;
        QTest::newRow("reserved first") << 600 << 1000 << 3u;
    }
    void agreesWithAnOrderedMap()
    {
        QFETCH(int, nKeys);
        QFETCH(int, nReserve);
        QFETCH(unsigned, nSeed);
        // Keys 8 bytes apart, as neighbouring allocations are.
        std::vector<char> qStore(size_t(8 * nKeys));
        std::vector<const char*> qKeys;
        for (int i = 0; i < nKeys; ++i)
            qKeys.push_back(qStore.data() + 8 * i);
        TPointerMap<const char*, int> qMap;
        TPointerSet<const char*> qSet;
        qMap.reserve(nReserve);
        std::map<const char*, int> qExpected;
        std::mt19937 qRandom(nSeed);
        for (int nStep = 0; nStep < 20000; ++nStep) {
            const char* p = qKeys[qRandom() % qKeys.size()];
            const unsigned nOperation = qRandom() % 3;
            if (nOperation == 0) {
                ++qMap[p];
                ++qExpected[p];
                // The set holds exactly the map's keys: a key is new to it when
                // the map has just counted it for the first time.
                const bool bNewKey = qExpected[p] == 1;
                const bool bInserted = qSet.insert(p);
                QCOMPARE(bInserted, bNewKey);
                QVERIFY(qSet.contains(p));
            } else if (nOperation == 1) {
                QCOMPARE(qMap.remove(p), qExpected.erase(p) == 1);
                qSet.remove(p);
            } else {
                const int* pValue = qMap.find(p);
                const auto it = qExpected.find(p);
                QCOMPARE(pValue != nullptr, it != qExpected.end());
                if (pValue)
                    QCOMPARE(*pValue, it->second);
                QCOMPARE(qSet.contains(p), it != qExpected.end());
            }
            QCOMPARE(qMap.size(), int(qExpected.size()));
            QCOMPARE(qSet.size(), int(qExpected.size()));
        }
        for (const char* p : qKeys)
            QCOMPARE(qMap.contains(p), qExpected.count(p) == 1);
        QVERIFY(!qMap.contains(nullptr));
        QVERIFY(!qMap.remove(nullptr));
        qMap.clear();
        QVERIFY(qMap.isEmpty());
        QVERIFY(!qMap.contains(qKeys[0]));
    }

    void growsBySteps_data()
    {
        QTest::addColumn<int>("nReserveAt");
        QTest::addColumn<unsigned>("nSeed");
        QTest::newRow("grown by inserts") << -1 << 4u;
        QTest::newRow("reserved while growing") << 2700 << 5u;
    }
    void growsBySteps()
    {
        QFETCH(int, nReserveAt);
        QFETCH(unsigned, nSeed);
        const int nKeys = 40000;
        std::vector<char> qStore(size_t(8 * nKeys));
        const std::vector<char> qOthers(50);
        TPointerMap<const char*, int> qMap;
        std::map<const char*, int> qExpected;
        std::mt19937 qRandom(nSeed);
        const auto fKey = [&](int i) -> const char* { return qStore.data() + 8 * i; };
        const auto fAgrees = [&] {
            QCOMPARE(qMap.size(), int(qExpected.size()));
            std::map<const char*, int> qWalked;
            qMap.forEach([&](const char* p, int n) { QVERIFY(qWalked.emplace(p, n).second); });
            QVERIFY(qWalked == qExpected);
            for (const auto& e : qExpected) {
                const int* pValue = qMap.find(e.first);
                QVERIFY(pValue);
                QCOMPARE(*pValue, e.second);
            }
        };
        int nGrowths = 0;
        int nChecked = 0;
        bool bWasGrowing = false;
        for (int nNext = 0; nNext < nKeys; ++nNext) {
            if (nNext == nReserveAt) {
                QVERIFY(qMap.isGrowing());
                qMap.reserve(30000);
                QCOMPARE(qMap.size(), int(qExpected.size()));
            }
            // New keys counted, with removals and repeated counts of older
            // ones among them.
            const char* p = fKey(nNext);
            bool bNew = false;
            qMap.insert(p, &bNew) = nNext;
            QVERIFY(bNew);
            qExpected[p] = nNext;
            const char* pOld = fKey(int(qRandom() % unsigned(nNext + 1)));
            switch (qRandom() % 4) {
            case 0:
                QCOMPARE(qMap.remove(pOld), qExpected.erase(pOld) == 1);
                break;
            case 1: {
                const bool bKnown = qExpected.count(pOld) == 1;
                qMap.insert(pOld, &bNew) += 1;
                QCOMPARE(bNew, !bKnown);
                qExpected[pOld] += 1;
                break;
            }
            default: {
                const int* pValue = qMap.find(pOld);
                const auto it = qExpected.find(pOld);
                QCOMPARE(pValue != nullptr, it != qExpected.end());
                if (pValue)
                    QCOMPARE(*pValue, it->second);
            }
            }
            const bool bGrowing = qMap.isGrowing();
            nGrowths += bGrowing && !bWasGrowing;
            bWasGrowing = bGrowing;
            // The whole table compared now and then while it grows.
            if (bGrowing && (nNext % 97) == 0 && nChecked < 40) {
                ++nChecked;
                fAgrees();
                // A copy holds the same entries and grows on its own.
                TPointerMap<const char*, int> qCopy = qMap;
                for (const char& c : qOthers)
                    qCopy.insert(&c) = -1;
                QCOMPARE(qCopy.size(), qMap.size() + int(qOthers.size()));
                QVERIFY(!qMap.contains(&qOthers[0]));
                for (const auto& e : qExpected)
                    QCOMPARE(*qCopy.find(e.first), e.second);
                // Assigned over a table of other entries: the same again.
                qCopy = qMap;
                QCOMPARE(qCopy.size(), qMap.size());
                QVERIFY(!qCopy.contains(&qOthers[0]));
                for (const auto& e : qExpected)
                    QCOMPARE(*qCopy.find(e.first), e.second);
                fAgrees();
            }
        }
        QVERIFY(nGrowths >= (nReserveAt < 0 ? 3 : 1));
        QVERIFY(nChecked > 10);
        fAgrees();
        QVERIFY(!qMap.contains(nullptr));
        // Everything removed while the last growth may still be moving.
        for (int i = 0; i < nKeys; ++i)
            QCOMPARE(qMap.remove(fKey(i)), qExpected.erase(fKey(i)) == 1);
        QVERIFY(qMap.isEmpty());
        QVERIFY(!qMap.isGrowing());
    }

    // A growth that the inserts stop soon after still ends: removals move
    // entries as inserts do, and reserve moves the rest at once.
    void growthEndsWithoutInserts_data()
    {
        QTest::addColumn<bool>("bReserve");
        QTest::newRow("removals") << false;
        QTest::newRow("reserve") << true;
    }
    void growthEndsWithoutInserts()
    {
        QFETCH(bool, bReserve);
        std::vector<char> qStore(8 * 5000);
        const auto fKey = [&](int i) -> const char* { return qStore.data() + 8 * i; };
        TPointerMap<const char*, int> qMap;
        int nKeys = 0;
        while (!qMap.isGrowing()) {
            qMap.insert(fKey(nKeys)) = nKeys;
            ++nKeys;
        }
        QVERIFY(nKeys > 1000);
        // Removals of keys that are not there as well as of ones that are.
        int nRemovals = 0;
        if (bReserve) {
            qMap.reserve(qMap.size());
        } else {
            for (int i = 0; qMap.isGrowing(); ++i, ++nRemovals) {
                QVERIFY(nRemovals < nKeys);
                QCOMPARE(qMap.remove(fKey(i % 2 ? 4999 : i)), i % 2 == 0);
            }
        }
        QVERIFY(!qMap.isGrowing());
        QCOMPARE(qMap.size(), nKeys - (nRemovals + 1) / 2);
        for (int i = 0; i < nKeys; ++i) {
            const int* pValue = qMap.find(fKey(i));
            const bool bRemoved = i % 2 == 0 && i < nRemovals;
            QCOMPARE(pValue == nullptr, bRemoved);
            if (pValue)
                QCOMPARE(*pValue, i);
        }
    }

    void clearedWhileGrowing()
    {
        // Cleared with entries still moving, then filled anew.
        std::vector<char> qStore(8 * 5000);
        TPointerMap<const char*, int> qMap;
        bool bNew = false;
        for (int i = 0; i < 5000; ++i) {
            qMap.insert(qStore.data() + 8 * i, &bNew);
            QVERIFY(bNew);
        }
        QVERIFY(qMap.isGrowing());
        qMap.clear();
        QVERIFY(!qMap.isGrowing());
        QCOMPARE(qMap.size(), 0);
        for (int i = 0; i < 5000; ++i)
            QVERIFY(!qMap.contains(qStore.data() + 8 * i));
        for (int i = 0; i < 5000; i += 2) {
            qMap.insert(qStore.data() + 8 * i, &bNew);
            QVERIFY(bNew);
        }
        for (int i = 0; i < 5000; ++i)
            QCOMPARE(qMap.contains(qStore.data() + 8 * i), i % 2 == 0);
    }

    // A large table fills to three quarters of its places before it grows:
    // filled to its capacity it holds every entry, loses some from the
    // middle of its runs and finds the rest, then grows by steps.
    void largeTableFillsItsCapacity()
    {
        TPointerMap<const char*, int> qMap;
        qMap.reserve(100000);
        const int nRoom = qMap.capacity();
        QVERIFY(nRoom >= 100000);
        std::vector<char> qStore(size_t(8) * size_t(nRoom + 1000));
        const auto fKey = [&](int i) -> const char* { return qStore.data() + 8 * i; };
        for (int i = 0; i < nRoom; ++i) {
            bool bNew = false;
            qMap.insert(fKey(i), &bNew) = i;
            QVERIFY(bNew);
        }
        QCOMPARE(qMap.capacity(), nRoom);
        QVERIFY(!qMap.isGrowing());
        for (int i = 0; i < nRoom; i += 3)
            QVERIFY(qMap.remove(fKey(i)));
        for (int i = 0; i < nRoom; ++i) {
            const int* pValue = qMap.find(fKey(i));
            QCOMPARE(pValue != nullptr, i % 3 != 0);
            if (pValue)
                QCOMPARE(*pValue, i);
        }
        for (int i = 0; i < nRoom; i += 3)
            qMap.insert(fKey(i)) = -i;
        QCOMPARE(qMap.capacity(), nRoom);
        qMap.insert(fKey(nRoom)) = nRoom;
        QVERIFY(qMap.isGrowing());
        QVERIFY(qMap.capacity() > nRoom);
        for (int i = 0; i <= nRoom; ++i)
            QCOMPARE(*qMap.find(fKey(i)), i % 3 == 0 && i < nRoom ? -i : i);
        QCOMPARE(qMap.size(), nRoom + 1);
    }

    // A table from the heap keeps its room when cleared, to be refilled
    // without growing again; one large enough to be a mapping of its own
    // gives it back.
    void clearKeepsTheRoomOfSmallTables()
    {
        std::vector<char> qStore(8 * 3000);
        TPointerSet<const char*> qSmall;
        for (int i = 0; i < 3000; ++i)
            qSmall.insert(qStore.data() + 8 * i);
        TPointerMap<const char*, int> qLarge;
        qLarge.reserve(100000);
        QVERIFY(qLarge.capacity() >= 100000);
        QVERIFY(PointerHash::IsMapped(size_t(qLarge.capacity()) * 2 * sizeof(void*)));
        for (int i = 0; i < 3000; ++i)
            qLarge.insert(qStore.data() + 8 * i) = i;

        TPointerMap<const char*, int> qMap;
        for (int i = 0; i < 3000; ++i)
            qMap.insert(qStore.data() + 8 * i) = i;
        const int nRoom = qMap.capacity();
        QVERIFY(nRoom >= 3000);
        QVERIFY(!PointerHash::IsMapped(size_t(nRoom) * 2 * sizeof(void*) * 2));
        for (int nRound = 0; nRound < 2; ++nRound) {
            qMap.clear();
            QCOMPARE(qMap.size(), 0);
            QCOMPARE(qMap.capacity(), nRoom);
            for (int i = 0; i < 3000; ++i)
                QVERIFY(!qMap.contains(qStore.data() + 8 * i));
            for (int i = nRound; i < 3000; i += 2)
                qMap.insert(qStore.data() + 8 * i) = -i;
            QCOMPARE(qMap.capacity(), nRoom);
            for (int i = 0; i < 3000; ++i)
                QCOMPARE(qMap.find(qStore.data() + 8 * i) != nullptr, i % 2 == nRound);
        }
        qSmall.clear();
        QCOMPARE(qSmall.size(), 0);
        QVERIFY(!qSmall.contains(qStore.data()));
        QVERIFY(qSmall.insert(qStore.data()));

        qLarge.clear();
        QCOMPARE(qLarge.capacity(), 0);
        QVERIFY(!qLarge.contains(qStore.data()));
        qLarge.insert(qStore.data()) = 7;
        QCOMPARE(*qLarge.find(qStore.data()), 7);
    }
};

QTEST_GUILESS_MAIN(TestPointerHash)
#include "tst_pointerhash.moc"
