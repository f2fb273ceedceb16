#include "grid/largearray.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace {
constexpr qint64 HugePage = qint64(2) << 20;
// Below this size calloc is as good and wastes no alignment slack.
constexpr qint64 MappingThreshold = LargeArrayMappingBytes;

qint64 MappedLength(qint64 nBytes)
{
    return (nBytes + HugePage - 1) / HugePage * HugePage;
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

    // Over-map by one huge page, then trim both ends to a 2 MiB boundary.
    const size_t nLength = size_t(MappedLength(nBytes));
    const size_t nMapped = nLength + size_t(HugePage);
    void* pRaw = mmap(nullptr, nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pRaw == MAP_FAILED)
        return nullptr;
    const uintptr_t nRaw = reinterpret_cast<uintptr_t>(pRaw);
    const uintptr_t nAligned = (nRaw + uintptr_t(HugePage) - 1) & ~(uintptr_t(HugePage) - 1);
    const size_t nHead = nAligned - nRaw;
    const size_t nTail = nMapped - nHead - nLength;
    if (nHead)
        munmap(pRaw, nHead);
    if (nTail)
        munmap(reinterpret_cast<void*>(nAligned + nLength), nTail);
    madvise(reinterpret_cast<void*>(nAligned), nLength, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(nAligned);
}

void FreeLargeArray(void* pData, qint64 nBytes)
{
    if (!pData)
        return;
    if (nBytes < MappingThreshold) {
        std::free(pData);
        return;
    }
    munmap(pData, size_t(MappedLength(nBytes)));
}
