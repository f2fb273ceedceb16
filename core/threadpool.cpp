#include "core/threadpool.h"

#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <mutex>
#include <sched.h>
#include <vector>

int AllowedCpuCount()
{
    // A fixed cpu_set_t holds 1024 CPUs; larger machines need a bigger mask.
    for (int nCpus = 1024; nCpus <= 1 << 16; nCpus *= 4) {
        cpu_set_t* pSet = CPU_ALLOC(size_t(nCpus));
        if (!pSet)
            break;
        const size_t nSize = CPU_ALLOC_SIZE(size_t(nCpus));
        CPU_ZERO_S(nSize, pSet);
        const int nResult = sched_getaffinity(0, nSize, pSet);
        const int nCount = nResult == 0 ? CPU_COUNT_S(nSize, pSet) : 0;
        CPU_FREE(pSet);
        if (nResult == 0)
            return nCount > 0 ? nCount : 1;
        if (errno != EINVAL)
            break;
    }
    return qMax(1, QThread::idealThreadCount());
}

QThreadPool* GlobalThreadPool()
{
    static std::once_flag s_qSized;
    QThreadPool* pPool = QThreadPool::globalInstance();
    std::call_once(s_qSized, [pPool] { pPool->setMaxThreadCount(AllowedCpuCount()); });
    return pPool;
}
