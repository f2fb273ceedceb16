// The flat pointer map and set against std::map: random inserts, counts and
// removals over a few hundred keys (long runs that wrap round the table's
// end, removals from the middle of a run), growth from reserve and from
// inserts, and the null pointer, which is never a key.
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
};

QTEST_GUILESS_MAIN(TestPointerHash)
#include "tst_pointerhash.moc"
