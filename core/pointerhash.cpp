/*
 * Picks the source of zeroed memory by size alone, so allocation and release agree on a block
 * without a record of how it was made.
 */
#include "core/pointerhash.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace PointerHash {

namespace {
// From this size on a block is a mapping of its own.
constexpr size_t MappedBytes = size_t(1) << 20;
} // namespace

void* AllocateZeroed(size_t nBytes)
{
#if defined(__linux__)
    if (nBytes >= MappedBytes) {
        void* p = mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
#endif
    void* p = std::calloc(nBytes, 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

bool IsMapped(size_t nBytes) noexcept
{
#if defined(__linux__)
    return nBytes >= MappedBytes;
#else
    (void)nBytes;
    return false;
#endif
}

void FreeZeroed(void* p, size_t nBytes) noexcept
{
    if (!p)
        return;
#if defined(__linux__)
    // Must mirror AllocateZeroed: on Linux 1048576 bytes came from mmap and 1048575 from calloc,
    // so a wrong nBytes would pick the wrong release.
    if (nBytes >= MappedBytes) {
        munmap(p, nBytes);
        return;
    }
#else
    (void)nBytes;
#endif
    std::free(p);
}

} // namespace PointerHash
