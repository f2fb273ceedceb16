// The global pool takes one thread per CPU the process may run on, as its
// affinity mask says, not one per CPU of the machine.

#include "core/threadpool.h"

#include <QThreadPool>
#include <QtTest>

#include <sched.h>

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
        int nFirst = 0;
        while (!CPU_ISSET(nFirst, &qAll))
            ++nFirst;
        cpu_set_t qOne;
        CPU_ZERO(&qOne);
        CPU_SET(nFirst, &qOne);
        QCOMPARE(sched_setaffinity(0, sizeof qOne, &qOne), 0);
        QCOMPARE(AllowedCpuCount(), 1);
        QThreadPool* pPool = GlobalThreadPool();
        QCOMPARE(sched_setaffinity(0, sizeof qAll, &qAll), 0);
        QCOMPARE(pPool, QThreadPool::globalInstance());
        QCOMPARE(pPool->maxThreadCount(), 1);

        // Sized once: a count set later on purpose stays.
        pPool->setMaxThreadCount(3);
        QCOMPARE(GlobalThreadPool()->maxThreadCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestThreadPool)
#include "tst_threadpool.moc"
