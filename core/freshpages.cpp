/*
 * Asks the kernel to fault in a fresh block before it is written, and splits a large one between
 * the caller and a small pool. The caller queues the slices after the first, fills the first,
 * takes back those not yet begun and waits for the rest. Slices and counter belong to the caller's
 * stack frame, so it must not return before the count reaches zero.
 */
#include "core/freshpages.h"

#include "core/threadpool.h"

#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace {

constexpr uintptr_t PageBytes = 4096;

// Set once a kernel has refused the advice: no further calls are made.
std::atomic<bool> s_bNoPopulate{false};

// Counts the slices still to do and lets the caller wait for them.
struct SSlicesLeft
{
    std::mutex m_qMutex;
    std::condition_variable m_qDone;
    int m_nLeft = 0;

    void Finish()
    {
        std::lock_guard<std::mutex> qLock(m_qMutex);
        // Notified under the lock: the waiter owns this object and could otherwise destroy it
        // before notify_all is done.
        if (--m_nLeft == 0)
            m_qDone.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> qLock(m_qMutex);
        m_qDone.wait(qLock, [this] { return m_nLeft == 0; });
    }
};

// One helper's slice; run by a helper, or by the caller when no helper has
// taken it yet.
class CPopulateSlice : public QRunnable
{
public:
    CPopulateSlice(SSlicesLeft& qLeft, char* p, qint64 nBytes) : m_qLeft(qLeft), m_p(p), m_nBytes(nBytes)
    {
        // The caller's unique_ptr owns the slice; the pool must not delete it as well.
        setAutoDelete(false);
    }
    void run() override
    {
        PopulatePagesForWrite(m_p, m_nBytes);
        // Comes last, since the caller may free the slice and the counter once this has counted
        // down.
        m_qLeft.Finish();
    }

private:
    SSlicesLeft& m_qLeft;
    char* m_p;
    qint64 m_nBytes;
};

} // namespace

QThreadPool& PageHelperPool()
{
    static QThreadPool s_qPool;
    static std::once_flag s_qSized;
    std::call_once(s_qSized, [] {
        s_qPool.setMaxThreadCount(PageFillThreads - 1);
        s_qPool.setExpiryTimeout(60000);
    });
    return s_qPool;
}

void PopulatePagesForWrite(void* p, qint64 nBytes)
{
    if (!p || s_bNoPopulate.load(std::memory_order_relaxed) || nBytes < qint64(PageBytes))
        return;
    const uintptr_t nStart = reinterpret_cast<uintptr_t>(p);
    // Start rounded up, end rounded down: 0x3000 bytes at 0x1010 give 0x2000 to 0x4000, two whole
    // pages.
    const uintptr_t nFirst = (nStart + PageBytes - 1) & ~(PageBytes - 1);
    const uintptr_t nEnd = (nStart + uintptr_t(nBytes)) & ~(PageBytes - 1);
    if (nEnd <= nFirst)
        return;
    if (madvise(reinterpret_cast<void*>(nFirst), size_t(nEnd - nFirst), MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
        s_bNoPopulate = true; // an older kernel
}

void PopulateFreshPages(void* p, qint64 nBytes)
{
    if (!p || nBytes < SharedPopulateBytes || s_bNoPopulate.load(std::memory_order_relaxed))
        return;
    char* pBytes = static_cast<char*>(p);
    const int nThreads = qMin(AllowedCpuCount(), PageFillThreads);
    if (nThreads <= 1) {
        PopulatePagesForWrite(pBytes, nBytes);
        return;
    }
    // Slices that end at a page of the memory, so that no page falls
    // between two.
    const qint64 nSlice = (nBytes / nThreads + qint64(PageBytes) - 1) / qint64(PageBytes) * qint64(PageBytes);
    const auto fnEnd = [pBytes, nBytes](qint64 nAt) {
        if (nAt >= nBytes)
            return nBytes;
        // Moves the cut back to a page address: in a block that begins 16 bytes past a page,
        // offset 1 MiB becomes 1 MiB - 16.
        return nAt - qint64(reinterpret_cast<uintptr_t>(pBytes + nAt) & (PageBytes - 1));
    };
    SSlicesLeft qLeft;
    // The 1 is the caller's own slice; the helpers' are added before any is queued, so the count
    // cannot reach zero early.
    qLeft.m_nLeft = 1;
    std::vector<std::unique_ptr<CPopulateSlice>> qSlices;
    for (qint64 nAt = nSlice; nAt < nBytes; nAt += nSlice) {
        const qint64 nFrom = fnEnd(nAt);
        qSlices.emplace_back(new CPopulateSlice(qLeft, pBytes + nFrom, fnEnd(nAt + nSlice) - nFrom));
    }
    {
        std::lock_guard<std::mutex> qLock(qLeft.m_qMutex);
        qLeft.m_nLeft += int(qSlices.size());
    }
    for (const std::unique_ptr<CPopulateSlice>& q : qSlices)
        PageHelperPool().start(q.get());
    PopulatePagesForWrite(pBytes, fnEnd(nSlice));
    qLeft.Finish();
    // tryTake succeeds only for a slice no thread has begun, so a busy pool does not hold up the
    // caller.
    for (const std::unique_ptr<CPopulateSlice>& q : qSlices)
        if (PageHelperPool().tryTake(q.get()))
            q->run();
    qLeft.Wait();
}
