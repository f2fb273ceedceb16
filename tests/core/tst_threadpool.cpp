// The global pool takes one thread per CPU the process may run on, as its
// affinity mask says, not one per CPU of the machine. Blocks run on the
// calling thread and the free pool threads: each once, those before the
// count returned, none after it returns, and all of them on the calling
// thread alone when the pool is busy.

#include "core/threadpool.h"
#include "support/onecpuscope.h"

#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

class TestThreadPool : public QObject
{
    Q_OBJECT

private slots:
    void poolFollowsTheAffinityMask()
    {
        cpu_set_t qAll;
        CPU_ZERO(&qAll);
        QCOMPARE(sched_getaffinity(0, sizeof qAll, &qAll), 0);
        QCOMPARE(AllowedCpuCount(), CPU_COUNT(&qAll));

        // Allowed one CPU (the first of the mask), before the pool's first use.
        COneCpuScope qOneCpu;
        QVERIFY(qOneCpu.Ok());
        QCOMPARE(AllowedCpuCount(), 1);
        QThreadPool* pPool = GlobalThreadPool();
        QVERIFY(qOneCpu.Release());
        QCOMPARE(pPool, QThreadPool::globalInstance());
        QCOMPARE(pPool->maxThreadCount(), 1);

        // Sized once: a count set later on purpose stays.
        pPool->setMaxThreadCount(3);
        QCOMPARE(GlobalThreadPool()->maxThreadCount(), 3);
    }

    void blocksRunOnceInOrderAndNoneAfter_data()
    {
        QTest::addColumn<int>("nStopAfter"); // blocks the caller runs before it stops, -1 never
        QTest::addColumn<bool>("bPoolBusy");
        QTest::newRow("all blocks") << -1 << false;
        QTest::newRow("stopped early") << 5 << false;
        QTest::newRow("pool busy") << -1 << true;
        QTest::newRow("pool busy, stopped early") << 5 << true;
    }

    void blocksRunOnceInOrderAndNoneAfter()
    {
        QFETCH(int, nStopAfter);
        QFETCH(bool, bPoolBusy);
        QThreadPool* pPool = GlobalThreadPool();
        pPool->setMaxThreadCount(4);
        // Every pool thread held while the blocks run.
        std::atomic<bool> bRelease{false};
        std::atomic<int> nHeld{0};
        if (bPoolBusy) {
            for (int t = 0; t < pPool->maxThreadCount(); ++t)
                pPool->start([&] {
                    ++nHeld;
                    while (!bRelease.load())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                });
            QTRY_COMPARE(nHeld.load(), pPool->maxThreadCount());
        }
        constexpr int Blocks = 2000;
        std::vector<std::atomic<int>> qRuns(Blocks);
        std::atomic<int> nOthers{0};
        int nCallers = 0;
        const std::thread::id qCaller = std::this_thread::get_id();
        const int nRun = RunBlocksOnFreeThreads(
            Blocks,
            [&](int b) {
                ++qRuns[size_t(b)];
                if (std::this_thread::get_id() == qCaller)
                    ++nCallers;
                else
                    ++nOthers;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            },
            [&] { return nStopAfter >= 0 && nCallers >= nStopAfter; });
        // What ran is what was counted, now and later.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int b = 0; b < Blocks; ++b)
            QCOMPARE(qRuns[size_t(b)].load(), b < nRun ? 1 : 0);
        if (nStopAfter < 0)
            QCOMPARE(nRun, Blocks);
        else
            QVERIFY(nRun < Blocks);
        if (bPoolBusy) {
            QCOMPARE(nOthers.load(), 0);
            if (nStopAfter >= 0)
                QCOMPARE(nRun, nStopAfter);
        }
        bRelease = true;
        pPool->waitForDone();
    }
};

QTEST_GUILESS_MAIN(TestThreadPool)
#include "tst_threadpool.moc"
