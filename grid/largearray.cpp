#include "grid/largearray.h"

#include "core/freshpages.h"
#include "core/threadpool.h"
#include "grid/fileidentity.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {
constexpr qint64 PageBytes = 4096;
// Below this size calloc is as good.
constexpr qint64 MappingThreshold = LargeArrayMappingBytes;
// Pages are faulted in and filled a piece at a time: a piece stays in the
// cache between the kernel's zeroing and the read's copy.
constexpr qint64 ReadPieceBytes = LargeArrayReadPieceBytes;
// From this size on a read is shared by a few threads, each filling its own
// slice: the page faults of fresh memory, which cost more than the copy,
// then run side by side.
// (The fills' threads and size: one pool serves the reads and the
// populates.)
constexpr qint64 SharedReadBytes = SharedPopulateBytes;
constexpr int MaxReadThreads = PageFillThreads;

qint64 PageCeiling(qint64 nBytes)
{
    return (nBytes + PageBytes - 1) / PageBytes * PageBytes;
}

}

namespace {
// From this size on a heap block is cleared by giving its whole pages back
// rather than by writing zeros.
constexpr qint64 DiscardClearBytes = qint64(64) << 10;

// Zeros [p, p + nBytes) of a heap block. Recycled heap memory that is no
// longer resident (given back by free or malloc_trim, or fresh from the
// system) would fault in page by page under memset, before the read that
// follows overwrites it; when most of its whole pages are not resident they
// are all discarded instead, so that they come back zero-filled when the
// read faults them in a piece at a time, and only the pages shared with the
// heap's own records are zeroed in place. Memory that is mostly resident is
// cheaper to clear in place.
void ClearHeapBlock(char* p, qint64 nBytes)
{
    const uintptr_t nFirst = (reinterpret_cast<uintptr_t>(p) + uintptr_t(PageBytes) - 1) & ~uintptr_t(PageBytes - 1);
    const uintptr_t nEnd = (reinterpret_cast<uintptr_t>(p) + uintptr_t(nBytes)) & ~uintptr_t(PageBytes - 1);
    constexpr qint64 MaxPages = LargeArrayMappingBytes / PageBytes;
    const qint64 nPages = nEnd > nFirst ? qint64(nEnd - nFirst) / PageBytes : 0;
    unsigned char qResident[MaxPages];
    if (nPages > 0 && nPages <= MaxPages
        && mincore(reinterpret_cast<void*>(nFirst), size_t(nEnd - nFirst), qResident) == 0) {
        qint64 nResident = 0;
        for (qint64 n = 0; n < nPages; ++n)
            nResident += qResident[n] & 1;
        if (2 * nResident < nPages
            && madvise(reinterpret_cast<void*>(nFirst), size_t(nEnd - nFirst), MADV_DONTNEED) == 0) {
            std::memset(p, 0, size_t(reinterpret_cast<char*>(nFirst) - p));
            std::memset(reinterpret_cast<char*>(nEnd), 0, size_t(p + nBytes - reinterpret_cast<char*>(nEnd)));
            return;
        }
    }
    std::memset(p, 0, size_t(nBytes));
}
}

void* AllocateLargeArray(qint64 nBytes)
{
    if (nBytes <= 0)
        return nullptr;
    if (nBytes < DiscardClearBytes)
        return std::calloc(size_t(nBytes), 1);
    if (nBytes < MappingThreshold) {
        char* p = static_cast<char*>(std::malloc(size_t(nBytes)));
        if (p)
            ClearHeapBlock(p, nBytes);
        return p;
    }
    if (nBytes > qint64(SIZE_MAX / 2))
        return nullptr;
    void* p = mmap(nullptr, size_t(PageCeiling(nBytes)), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void FreeLargeArray(void* pData, qint64 nBytes)
{
    if (!pData)
        return;
    if (nBytes < MappingThreshold) {
        std::free(pData);
        return;
    }
    munmap(pData, size_t(PageCeiling(nBytes)));
}

namespace {
constexpr qint64 HugePageBytes = qint64(2) << 20;

// A mapping of nBytes (whole pages) at a 2 MiB boundary, advised to take
// huge pages; null when it cannot be had.
char* MapHugeAligned(qint64 nBytes)
{
    const size_t nLength = size_t(nBytes);
    void* p = mmap(nullptr, nLength + size_t(HugePageBytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                   0);
    if (p == MAP_FAILED)
        return nullptr;
    char* pStart = static_cast<char*>(p);
    char* pAligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(pStart) + uintptr_t(HugePageBytes) - 1)
                                             & ~uintptr_t(HugePageBytes - 1));
    if (pAligned > pStart)
        munmap(pStart, size_t(pAligned - pStart));
    const size_t nTail = size_t(pStart + nLength + size_t(HugePageBytes) - (pAligned + nLength));
    if (nTail > 0)
        munmap(pAligned + nLength, nTail);
#ifdef MADV_HUGEPAGE
    madvise(pAligned, nLength, MADV_HUGEPAGE);
#endif
    return pAligned;
}
}

void* AllocateGrowableArray(qint64 nBytes, bool bZeroed)
{
    if (nBytes <= 0)
        return nullptr;
    if (nBytes < MappingThreshold)
        return bZeroed ? std::calloc(size_t(nBytes), 1) : std::malloc(size_t(nBytes));
    if (nBytes > qint64(SIZE_MAX / 4))
        return nullptr;
    return MapHugeAligned(PageCeiling(nBytes));
}

void FreeGrowableArray(void* pData, qint64 nBytes)
{
    if (!pData)
        return;
    if (nBytes < MappingThreshold) {
        std::free(pData);
        return;
    }
    munmap(pData, size_t(PageCeiling(nBytes)));
}

void* ResizeGrowableArray(void* pData, qint64 nOldBytes, qint64 nNewBytes, bool bZeroed)
{
    if (!pData || nOldBytes <= 0)
        return AllocateGrowableArray(nNewBytes, bZeroed);
    if (nNewBytes <= 0 || nNewBytes > qint64(SIZE_MAX / 4))
        return nullptr;
    if (nOldBytes < MappingThreshold && nNewBytes < MappingThreshold)
        return std::realloc(pData, size_t(nNewBytes));
    if (nOldBytes >= MappingThreshold && nNewBytes >= MappingThreshold) {
        const qint64 nOld = PageCeiling(nOldBytes);
        const qint64 nNew = PageCeiling(nNewBytes);
        if (nNew == nOld)
            return pData;
        if (nNew < nOld) {
            munmap(static_cast<char*>(pData) + nNew, size_t(nOld - nNew));
            return pData;
        }
        // A new aligned mapping whose head the old pages then replace.
        char* p = MapHugeAligned(nNew);
        if (!p)
            return nullptr;
        if (mremap(pData, size_t(nOld), size_t(nOld), MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
            munmap(p, size_t(nNew));
            return nullptr;
        }
        return p;
    }
    void* p = AllocateGrowableArray(nNewBytes, bZeroed);
    if (!p)
        return nullptr;
    std::memcpy(p, pData, size_t(qMin(nOldBytes, nNewBytes)));
    FreeGrowableArray(pData, nOldBytes);
    return p;
}

namespace {
// One thread's share of a read: piece by piece, each piece's pages faulted
// in just before it is read.
bool ReadSlice(int nFd, qint64 nOffset, char* p, qint64 nBytes)
{
    qint64 nPopulated = 0; // bytes from p on whose pages are faulted in
    while (nBytes > 0) {
        if (nPopulated == 0) {
            nPopulated = qMin(nBytes, ReadPieceBytes);
            PopulatePagesForWrite(p, nPopulated);
        }
        const ssize_t nRead = pread(nFd, p, size_t(nPopulated), off_t(nOffset));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0)
            return false;
        p += nRead;
        nBytes -= nRead;
        nOffset += nRead;
        nPopulated -= nRead;
    }
    return true;
}
}

namespace {
// Counts the slices still being read and lets the caller wait for them.
struct SSliceCount
{
    std::mutex m_qMutex;
    std::condition_variable m_qDone;
    int m_nLeft = 0;
    bool m_bAll = true;

    void Finish(bool bRead)
    {
        std::lock_guard<std::mutex> qLock(m_qMutex);
        m_bAll = m_bAll && bRead;
        if (--m_nLeft == 0)
            m_qDone.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> qLock(m_qMutex);
        m_qDone.wait(qLock, [this] { return m_nLeft == 0; });
        return m_bAll;
    }
};
}

namespace {
// One helper's slice; run by a helper, or by the caller when no helper has
// taken it yet.
class CSliceRead : public QRunnable
{
public:
    CSliceRead(SSliceCount& qCount, int nFd, qint64 nOffset, char* p, qint64 nBytes)
        : m_qCount(qCount), m_nFd(nFd), m_nOffset(nOffset), m_p(p), m_nBytes(nBytes)
    {
        setAutoDelete(false);
    }
    void run() override { m_qCount.Finish(ReadSlice(m_nFd, m_nOffset, m_p, m_nBytes)); }

private:
    SSliceCount& m_qCount;
    int m_nFd;
    qint64 m_nOffset;
    char* m_p;
    qint64 m_nBytes;
};
}

void PopulateLargeArray(void* pData, qint64 nBytes)
{
    PopulateFreshPages(pData, nBytes);
}

namespace {
// One helper's slice of RunSharedSlices.
class CSliceCall : public QRunnable
{
public:
    CSliceCall(SSliceCount& qCount, const std::function<bool(int)>& fnSlice, int nSlice)
        : m_qCount(qCount), m_fnSlice(fnSlice), m_nSlice(nSlice)
    {
        setAutoDelete(false);
    }
    void run() override { m_qCount.Finish(m_fnSlice(m_nSlice)); }

private:
    SSliceCount& m_qCount;
    const std::function<bool(int)>& m_fnSlice;
    int m_nSlice;
};
}

int SharedReadSlices(qint64 nBytes)
{
    return nBytes >= SharedReadBytes ? qMax(1, qMin(AllowedCpuCount(), MaxReadThreads)) : 1;
}

bool RunSharedSlices(int nSlices, const std::function<bool(int)>& fnSlice)
{
    if (nSlices <= 0)
        return true;
    if (nSlices == 1)
        return fnSlice(0);
    SSliceCount qCount;
    qCount.m_nLeft = nSlices;
    std::vector<std::unique_ptr<CSliceCall>> qSlices;
    for (int n = 1; n < nSlices; ++n)
        qSlices.emplace_back(new CSliceCall(qCount, fnSlice, n));
    for (const std::unique_ptr<CSliceCall>& q : qSlices)
        PageHelperPool().start(q.get());
    qCount.Finish(fnSlice(0));
    for (const std::unique_ptr<CSliceCall>& q : qSlices)
        if (PageHelperPool().tryTake(q.get()))
            q->run();
    return qCount.Wait();
}

bool ReadIntoLargeArray(int nFd, qint64 nOffset, void* pData, qint64 nBytes)
{
    if (nFd < 0 || nOffset < 0 || nBytes < 0 || (nBytes > 0 && !pData))
        return false;
    char* p = static_cast<char*>(pData);
    const int nThreads = nBytes >= SharedReadBytes ? qMin(AllowedCpuCount(), MaxReadThreads) : 1;
    if (nThreads <= 1)
        return ReadSlice(nFd, nOffset, p, nBytes);
    // Slices of whole pieces; the last takes the rest; this thread reads the
    // first.
    const qint64 nSlice = (nBytes / nThreads + ReadPieceBytes - 1) / ReadPieceBytes * ReadPieceBytes;
    SSliceCount qCount;
    qCount.m_nLeft = 1;
    std::vector<std::unique_ptr<CSliceRead>> qSlices;
    for (qint64 nStart = nSlice; nStart < nBytes; nStart += nSlice)
        qSlices.emplace_back(new CSliceRead(qCount, nFd, nOffset + nStart, p + nStart, qMin(nSlice, nBytes - nStart)));
    {
        std::lock_guard<std::mutex> qLock(qCount.m_qMutex);
        qCount.m_nLeft += int(qSlices.size());
    }
    // The helpers' slices are queued: a helper that has just finished one
    // takes the next at once. A slice no helper has begun when this thread
    // is done with its own (other loads have them) it reads itself.
    for (const std::unique_ptr<CSliceRead>& q : qSlices)
        PageHelperPool().start(q.get());
    qCount.Finish(ReadSlice(nFd, nOffset, p, qMin(nSlice, nBytes)));
    for (const std::unique_ptr<CSliceRead>& q : qSlices)
        if (PageHelperPool().tryTake(q.get()))
            q->run();
    return qCount.Wait();
}

int OpenRegularFile(const QString& sFileName, qint64* pSize, SFileIdentity* pIdentity)
{
    const qint64 nNow = pIdentity ? FileIdentityClock() : 0;
    // Opened without waiting, so that a FIFO or device under the name is
    // never waited on; the flag is then left: it does nothing to reads of
    // a regular file.
    const int nFd = ::open(QFile::encodeName(sFileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (nFd < 0)
        return -1;
    struct stat qStat;
    if (fstat(nFd, &qStat) != 0 || !S_ISREG(qStat.st_mode)) {
        ::close(nFd);
        return -1;
    }
    if (pSize)
        *pSize = qint64(qStat.st_size);
    if (pIdentity)
        FileIdentityOfStatus(qStat, nNow, *pIdentity);
    return nFd;
}
