#include "core/threadpool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <memory>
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

namespace {

// The blocks of one RunBlocksOnFreeThreads, shared with the pool threads
// that take part: a thread that comes after the blocks were closed touches
// nothing but this (the caller's function is called for blocks taken before,
// while the caller waits for them).
struct SBlocks
{
    const std::function<void(int)>* m_pBlock = nullptr;
    int m_nBlocks = 0;
    std::atomic<int> m_nNext{0};
    std::mutex m_qMutex;
    std::condition_variable m_qDone;
    int m_nDone = 0;

    // The next block, -1 once none is left or the taking was closed.
    int Take()
    {
        int n = m_nNext.load();
        while (n < m_nBlocks)
            if (m_nNext.compare_exchange_weak(n, n + 1))
                return n;
        return -1;
    }
    void Run(int nBlock)
    {
        (*m_pBlock)(nBlock);
        std::lock_guard<std::mutex> qLock(m_qMutex);
        ++m_nDone;
        m_qDone.notify_all();
    }
};

} // namespace

int RunBlocksOnFreeThreads(int nBlocks, const std::function<void(int)>& fnBlock, const std::function<bool()>& fnStop)
{
    if (nBlocks <= 0)
        return 0;
    auto p = std::make_shared<SBlocks>();
    p->m_pBlock = &fnBlock;
    p->m_nBlocks = nBlocks;
    QThreadPool* pPool = GlobalThreadPool();
    const int nHelpers = std::min(nBlocks - 1, pPool->maxThreadCount() - 1);
    for (int t = 0; t < nHelpers; ++t)
        if (!pPool->tryStart([p] {
                for (int b = p->Take(); b >= 0; b = p->Take())
                    p->Run(b);
            }))
            break;
    for (int b = p->Take(); b >= 0; b = p->Take()) {
        p->Run(b);
        if (fnStop && fnStop())
            break;
    }
    // Closed: what was taken is what runs.
    const int nTaken = std::min(nBlocks, p->m_nNext.exchange(std::numeric_limits<int>::max()));
    std::unique_lock<std::mutex> qLock(p->m_qMutex);
    p->m_qDone.wait(qLock, [&] { return p->m_nDone == nTaken; });
    return nTaken;
}
