#include "grid/largearray.h"

#include "core/threadpool.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace {
constexpr qint64 PageBytes = 4096;
// Below this size calloc is as good.
constexpr qint64 MappingThreshold = LargeArrayMappingBytes;
// Pages are faulted in and filled a piece at a time: a piece stays in the
// cache between the kernel's zeroing and the read's copy.
constexpr qint64 ReadPieceBytes = qint64(1) << 20;
// From this size on a read is shared by a few threads, each filling its own
// slice: the page faults of fresh memory, which cost more than the copy,
// then run side by side.
constexpr qint64 SharedReadBytes = qint64(4) << 20;
constexpr int MaxReadThreads = 4;

qint64 PageCeiling(qint64 nBytes)
{
    return (nBytes + PageBytes - 1) / PageBytes * PageBytes;
}

// Set once a kernel has refused the advice: no further calls are made.
std::atomic<bool> s_bNoPopulate{false};

// Faults in the whole pages inside [p, p + nBytes) for writing. Pages shared
// with data outside the range are left to the copy.
void PopulateForWrite(char* p, qint64 nBytes)
{
    if (s_bNoPopulate || nBytes < PageBytes)
        return;
    const uintptr_t nFirst = (reinterpret_cast<uintptr_t>(p) + uintptr_t(PageBytes) - 1) & ~uintptr_t(PageBytes - 1);
    const uintptr_t nEnd = (reinterpret_cast<uintptr_t>(p) + uintptr_t(nBytes)) & ~uintptr_t(PageBytes - 1);
    if (nEnd <= nFirst)
        return;
    if (madvise(reinterpret_cast<void*>(nFirst), size_t(nEnd - nFirst), MADV_POPULATE_WRITE) != 0
        && errno == EINVAL)
        s_bNoPopulate = true; // an older kernel: the copy faults the pages in
}
}

void* AllocateLargeArray(qint64 nBytes)
{
    if (nBytes <= 0)
        return nullptr;
    if (nBytes < MappingThreshold)
        return std::calloc(size_t(nBytes), 1);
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
// One thread's share of a read: piece by piece, each piece's pages faulted
// in just before it is read.
bool ReadSlice(int nFd, qint64 nOffset, char* p, qint64 nBytes)
{
    qint64 nPopulated = 0; // bytes from p on whose pages are faulted in
    while (nBytes > 0) {
        if (nPopulated == 0) {
            nPopulated = qMin(nBytes, ReadPieceBytes);
            PopulateForWrite(p, nPopulated);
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

bool ReadIntoLargeArray(int nFd, qint64 nOffset, void* pData, qint64 nBytes)
{
    if (nFd < 0 || nOffset < 0 || nBytes < 0 || (nBytes > 0 && !pData))
        return false;
    char* p = static_cast<char*>(pData);
    const int nThreads = nBytes >= SharedReadBytes ? qMin(AllowedCpuCount(), MaxReadThreads) : 1;
    if (nThreads <= 1)
        return ReadSlice(nFd, nOffset, p, nBytes);
    // Slices of whole pieces; the last takes the rest. Threads of their own,
    // not the pool's: a load may run on a pool thread that waits for it.
    const qint64 nSlice = (nBytes / nThreads + ReadPieceBytes - 1) / ReadPieceBytes * ReadPieceBytes;
    std::vector<std::thread> qThreads;
    std::vector<char> qDone(size_t(nThreads), 0);
    bool bAll = true;
    for (int t = 1; t < nThreads; ++t) {
        const qint64 nStart = t * nSlice;
        if (nStart >= nBytes)
            break;
        const qint64 nLength = qMin(nSlice, nBytes - nStart);
        try {
            qThreads.emplace_back([=, &qDone] { qDone[size_t(t)] = ReadSlice(nFd, nOffset + nStart, p + nStart, nLength); });
        } catch (const std::system_error&) {
            // No thread to be had: this one reads the slice itself.
            qDone[size_t(t)] = ReadSlice(nFd, nOffset + nStart, p + nStart, nLength);
        }
    }
    bAll = ReadSlice(nFd, nOffset, p, qMin(nSlice, nBytes));
    for (std::thread& q : qThreads)
        q.join();
    for (int t = 1; t < nThreads; ++t)
        if (t * nSlice < nBytes)
            bAll = bAll && qDone[size_t(t)];
    return bAll;
}
