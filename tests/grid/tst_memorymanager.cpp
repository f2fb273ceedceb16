// The memory manager: ids, use counts, the least-recently-used unloading order
// within "Data.MemoryLimitByte", failed items, notification, clearing and
// what passing uses give back.

#include "core/preferences.h"
#include "grid/memoryitem.h"
#include "grid/memorymanager.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <numeric>
#include <random>

namespace {
// Every unload in order, by item name.
QStringList s_qUnloads;

class CFakeItem : public CMemoryItem
{
public:
    CFakeItem(const QString& sName, qint64 nSize) : m_sName(sName), m_nSize(nSize)
    {
        CMemoryManager::Instance()->RegisterItem(this);
    }
    ~CFakeItem() override
    {
        CMemoryManager::Instance()->UnregisterItem(this);
    }
    qint64 GetLoadedSize() const override { return m_bResident ? m_nSize : 0; }
    qint64 GetDataSize() const override { return m_nSize; }
    qint32 Load() override
    {
        ++m_nReads;
        if (m_nAllocationFailures > 0) {
            --m_nAllocationFailures;
            return 2;
        }
        if (m_bBroken)
            return 3;
        m_bResident = true;
        return 0;
    }
    void Unload() override
    {
        if (m_bResident)
            s_qUnloads << m_sName;
        m_bResident = false;
    }

    QString m_sName;
    qint64 m_nSize;
    bool m_bResident = false;
    bool m_bBroken = false;
    int m_nAllocationFailures = 0;
    int m_nReads = 0;
};

CMemoryManager* Manager()
{
    return CMemoryManager::Instance();
}

qint64 Total()
{
    return Manager()->GetUsage().k;
}
}

class TestMemoryManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<IMemoryItem*>(); }

    void init()
    {
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", 0, 0);
        s_qUnloads.clear();
    }

    void idsAndUseCounts()
    {
        CFakeItem a("A", 10), b("B", 10);
        QCOMPARE(b.GetMemoryId(), a.GetMemoryId() + 1);
        QCOMPARE(Manager()->GetItem(a.GetMemoryId(), false), static_cast<IMemoryItem*>(&a));
        Manager()->AcquireItem(a.GetMemoryId());
        QVERIFY(Manager()->GetItem(a.GetMemoryId(), true));
        QCOMPARE(Manager()->GetItemUseCount(a.GetMemoryId()), qint64(2));
        QVERIFY(a.GetLastUse() > 0);
        Manager()->ReleaseItem(a.GetMemoryId());
        QCOMPARE(a.GetUseCount(), qint64(1));
        // Unknown ids change nothing.
        QVERIFY(!Manager()->GetItem(-5, true));
        QCOMPARE(Manager()->GetItemUseCount(-5), qint64(0));
        Manager()->ReleaseItem(-5);
        QCOMPARE(Manager()->LoadItem(nullptr), qint32(3));
    }

    // Candidates in ascending id order, unloaded in the order the manager's
    // exchange sort gives: equal stamps are exchanged too.
    void unloadOrder_data()
    {
        QTest::addColumn<int>("nItems");
        QTest::addColumn<QString>("sAcquireOrder");
        QTest::addColumn<QStringList>("qExpected");
        QTest::newRow("two never used") << 2 << "" << QStringList{"B", "A"};
        QTest::newRow("three never used") << 3 << "" << QStringList{"C", "A", "B"};
        QTest::newRow("four never used") << 4 << "" << QStringList{"D", "A", "B", "C"};
        QTest::newRow("stamps 3, 1, 2") << 3 << "BCA" << QStringList{"B", "C", "A"};
    }

    void unloadOrder()
    {
        QFETCH(int, nItems);
        QFETCH(QString, sAcquireOrder);
        QFETCH(QStringList, qExpected);
        const qint64 nTotalBefore = Total();
        std::vector<std::unique_ptr<CFakeItem>> qItems;
        for (int n = 0; n < nItems; ++n) {
            qItems.emplace_back(new CFakeItem(QString(QChar('A' + n)), 100));
            QCOMPARE(Manager()->LoadItem(qItems.back().get()), qint32(0));
        }
        for (QChar c : sAcquireOrder) {
            CFakeItem* p = qItems[size_t(c.unicode() - 'A')].get();
            Manager()->AcquireItem(p->GetMemoryId());
            Manager()->ReleaseItem(p->GetMemoryId());
        }
        QCOMPARE(Total() - nTotalBefore, qint64(100 * nItems));
        s_qUnloads.clear();
        // A limit that leaves room for the newcomer alone frees everything,
        // in the manager's order.
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", nTotalBefore + 100, 0);
        CFakeItem qNew("N", 100);
        QCOMPARE(Manager()->LoadItem(&qNew), qint32(0));
        QCOMPARE(s_qUnloads, qExpected);
        QCOMPARE(Total() - nTotalBefore, qint64(100));
    }

    // Many candidates of few stamps: the items unloaded, and their order, are
    // those of the manager's exchange sort (n - 1 passes, equal stamps
    // exchanged too), worked here the slow way; whether all go or a few.
    void unloadOrderOfManyStamps_data()
    {
        QTest::addColumn<int>("nItems");
        QTest::addColumn<int>("nStamps");
        QTest::addColumn<int>("nFreed");
        QTest::addColumn<uint>("nSeed");
        QTest::newRow("one stamp, all") << 40 << 1 << 40 << 1u;
        QTest::newRow("one stamp, one") << 40 << 1 << 1 << 2u;
        QTest::newRow("two stamps, all") << 50 << 2 << 50 << 3u;
        QTest::newRow("few stamps, all") << 60 << 5 << 60 << 4u;
        QTest::newRow("few stamps, some") << 60 << 5 << 17 << 5u;
        QTest::newRow("many ties, all") << 80 << 20 << 80 << 6u;
        QTest::newRow("many ties, one") << 80 << 20 << 1 << 7u;
        QTest::newRow("mostly apart, some") << 70 << 200 << 30 << 8u;
    }

    void unloadOrderOfManyStamps()
    {
        QFETCH(int, nItems);
        QFETCH(int, nStamps);
        QFETCH(int, nFreed);
        QFETCH(uint, nSeed);
        const qint64 nTotalBefore = Total();
        std::mt19937 qRandom(nSeed);
        std::vector<std::unique_ptr<CFakeItem>> qItems;
        std::vector<qint64> qStamps;
        for (int n = 0; n < nItems; ++n) {
            qItems.emplace_back(new CFakeItem(QString::number(n), 100));
            QCOMPARE(Manager()->LoadItem(qItems.back().get()), qint32(0));
            qStamps.push_back(qint64(qRandom() % uint(nStamps)));
            qItems.back()->SetLastUse(qStamps.back());
        }
        QStringList qExpected;
        {
            std::vector<int> q(static_cast<size_t>(nItems));
            std::iota(q.begin(), q.end(), 0);
            for (int nPass = 0; nPass < nItems - 1; ++nPass)
                for (size_t j = 1; j < q.size(); ++j)
                    if (qStamps[size_t(q[j])] <= qStamps[size_t(q[j - 1])])
                        std::swap(q[j], q[j - 1]);
            for (int n = 0; n < nFreed; ++n)
                qExpected << QString::number(q[size_t(n)]);
        }
        s_qUnloads.clear();
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", nTotalBefore + 100 * (nItems - nFreed + 1), 0);
        CFakeItem qNew("N", 100);
        QCOMPARE(Manager()->LoadItem(&qNew), qint32(0));
        QCOMPARE(s_qUnloads, qExpected);
        QCOMPARE(Total() - nTotalBefore, qint64(100 * (nItems - nFreed + 1)));
    }

    // Loading within a limit unloads the oldest unused items only as far as
    // needed; items in use stay, even when the limit cannot be met.
    void limitKeepsTotal()
    {
        const qint64 nBase = Total();
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", nBase + 300, 0);
        CFakeItem a("A", 100), b("B", 100), c("C", 100), d("D", 100), e("E", 250);
        for (CFakeItem* p : {&a, &b, &c}) {
            QCOMPARE(Manager()->LoadItem(p), qint32(0));
            Manager()->AcquireItem(p->GetMemoryId());
            Manager()->ReleaseItem(p->GetMemoryId());
        }
        QVERIFY(s_qUnloads.isEmpty());
        QCOMPARE(Total() - nBase, qint64(300));
        QCOMPARE(Manager()->LoadItem(&d), qint32(0));
        QCOMPARE(s_qUnloads, QStringList{"A"});
        QCOMPARE(Total() - nBase, qint64(300));
        // B is in use: C and D go (D was never acquired, so it is oldest).
        Manager()->AcquireItem(b.GetMemoryId());
        s_qUnloads.clear();
        QCOMPARE(Manager()->LoadItem(&e), qint32(0));
        QCOMPARE(s_qUnloads, (QStringList{"D", "C"}));
        QVERIFY(b.m_bResident);
        QCOMPARE(Total() - nBase, qint64(350));
        Manager()->ReleaseItem(b.GetMemoryId());
    }

    void noLimitUnloadsNothing()
    {
        CFakeItem a("A", 1000), b("B", 1000);
        QCOMPARE(Manager()->LoadItem(&a), qint32(0));
        QCOMPARE(Manager()->LoadItem(&b), qint32(0));
        QVERIFY(s_qUnloads.isEmpty());
        // Loading an item again counts it once.
        const qint64 nTotal = Total();
        QCOMPARE(Manager()->LoadItem(&a), qint32(0));
        QCOMPARE(Total(), nTotal);
    }

    void failedItemNeverReadAgain()
    {
        CFakeItem a("A", 10);
        a.m_bBroken = true;
        QSignalSpy qSpy(Manager(), &CMemoryManager::MemoryItemLoaded);
        QCOMPARE(Manager()->LoadItem(&a), qint32(3));
        QCOMPARE(a.GetLoadStatus(), qint32(3));
        Manager()->ClearMemory();
        QCOMPARE(Manager()->LoadItem(&a), qint32(3));
        QCOMPARE(a.m_nReads, 1);
        QCOMPARE(qSpy.count(), 1);
        QCOMPARE(qSpy.at(0).at(1).toLongLong(), 3LL);
    }

    // Out of memory: unused items are freed one pass at a time and the load
    // is retried; with nothing left to free the answer is 2.
    void outOfMemoryRetries()
    {
        CFakeItem a("A", 10), b("B", 10), x("X", 10);
        QCOMPARE(Manager()->LoadItem(&a), qint32(0));
        QCOMPARE(Manager()->LoadItem(&b), qint32(0));
        x.m_nAllocationFailures = 2;
        QCOMPARE(Manager()->LoadItem(&x), qint32(0));
        QCOMPARE(x.m_nReads, 3);
        // The item just read is never what makes room afterwards.
        QVERIFY(x.m_bResident);
        CFakeItem y("Y", 10);
        y.m_nAllocationFailures = 100;
        Manager()->ClearMemory();
        QCOMPARE(Manager()->LoadItem(&y), qint32(2));
        QCOMPARE(y.GetLoadStatus(), qint32(6));
    }

    void clearMemoryKeepsItemsInUse()
    {
        const qint64 nBase = Total();
        CFakeItem a("A", 10), b("B", 20);
        Manager()->LoadItem(&a);
        Manager()->LoadItem(&b);
        Manager()->AcquireItem(b.GetMemoryId());
        Manager()->ClearMemory();
        QVERIFY(!a.m_bResident);
        QVERIFY(b.m_bResident);
        QCOMPARE(Total() - nBase, qint64(20));
        Manager()->ReleaseItem(b.GetMemoryId());
    }

    // A passing use unloads what it alone made resident: not what was
    // resident before it, not what is still in use when it ends (given back
    // by a later one), and not what failed to load. What it unloaded loads
    // again on the next use.
    void passingLoadsGiveBackTheirOwn()
    {
        const qint64 nBase = Total();
        CFakeItem a("A", 10), b("B", 20), c("C", 30), x("X", 40);
        x.m_bBroken = true;
        QCOMPARE(Manager()->LoadItem(&a), qint32(0));
        {
            const CPassingLoads qPassing;
            QCOMPARE(Manager()->LoadItem(&a), qint32(0));
            QCOMPARE(Manager()->LoadItem(&b), qint32(0));
            QCOMPARE(Manager()->LoadItem(&c), qint32(0));
            QCOMPARE(Manager()->LoadItem(&x), qint32(3));
            Manager()->AcquireItem(c.GetMemoryId());
            {
                // An inner use gives back only what it read itself.
                const CPassingLoads qInner;
                QCOMPARE(Manager()->LoadItem(&b), qint32(0));
            }
            QVERIFY(b.m_bResident);
        }
        QCOMPARE(s_qUnloads, QStringList{"B"});
        QVERIFY(a.m_bResident && c.m_bResident);
        QCOMPARE(Total() - nBase, qint64(40));
        Manager()->ReleaseItem(c.GetMemoryId());
        {
            const CPassingLoads qPassing;
            QCOMPARE(Manager()->LoadItem(&b), qint32(0));
            QCOMPARE(b.m_nReads, 3);
            QCOMPARE(Total() - nBase, qint64(60));
        }
        // C stays: it became resident under the first use, not this one.
        QCOMPARE(s_qUnloads, (QStringList{"B", "B"}));
        QVERIFY(c.m_bResident);
        QCOMPARE(Total() - nBase, qint64(40));
    }

    void stampsRestartAfterTenMillion()
    {
        CFakeItem a("A", 10), b("B", 10);
        qint64 nHighest = 0;
        for (int n = 0; n < 10000001 && a.GetLastUse() != 1; ++n) {
            Manager()->AcquireItem(a.GetMemoryId());
            nHighest = qMax(nHighest, a.GetLastUse());
        }
        // The acquisition that took stamp 9999999 reset every stamp to 1.
        QCOMPARE(nHighest, qint64(9999998));
        QCOMPARE(a.GetLastUse(), qint64(1));
        QCOMPARE(b.GetLastUse(), qint64(1));
        Manager()->AcquireItem(b.GetMemoryId());
        QCOMPARE(b.GetLastUse(), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestMemoryManager)
#include "tst_memorymanager.moc"
