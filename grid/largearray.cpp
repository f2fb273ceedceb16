#include "grid/largearray.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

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

bool ReadIntoLargeArray(int nFd, qint64 nOffset, void* pData, qint64 nBytes)
{
    if (nFd < 0 || nOffset < 0 || nBytes < 0 || (nBytes > 0 && !pData))
        return false;
    char* p = static_cast<char*>(pData);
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
