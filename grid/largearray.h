#pragma once
// Zero-filled storage for large coordinate and value arrays. Large blocks are
// anonymous mappings of ordinary pages, exactly as long as their data rounded
// to a page; small blocks come from calloc. Free with the same byte count.
//
// Huge-page advice is not given: on virtual machines whose host takes back
// free guest memory, fresh 2 MiB pages are often memory the host must supply
// again, and zeroing them made loads up to ten times slower in some runs; it
// also rounded every array up to 2 MiB of resident memory. Ordinary pages,
// faulted in by the kernel in one pass before a read fills them
// (ReadIntoLargeArray), load at the speed of a plain read in every run.

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

class QString;
struct SFileIdentity;

// Null when nBytes is negative or the memory cannot be had; a valid pointer
// that must still be freed for nBytes == 0 is never returned (null then too).
void* AllocateLargeArray(qint64 nBytes);
// From this size on a block is a mapping of its own.
constexpr qint64 LargeArrayMappingBytes = qint64(4) << 20;
void FreeLargeArray(void* pData, qint64 nBytes);

// Storage of growable lists (CLargeVector), which are written as they are
// made rather than read from a file: from LargeArrayMappingBytes on, a
// mapping at a 2 MiB boundary with huge-page advice, since on these machines
// a fault per fresh 4 KiB page cost four times what the huge pages of the
// same bytes did (untouched room stays not resident). The mapping is the
// bytes rounded to a page: its whole 2 MiB pieces take huge pages and the
// rest ordinary ones, so a list held at its size keeps no more than a page
// of room resident past its end (a last huge page is resident whole);
// below it, calloc, or malloc when the bytes need not be zero (bZeroed
// false: the list writes what it holds). Bytes are zero when new otherwise.
// Free with FreeGrowableArray and the same byte count.
void* AllocateGrowableArray(qint64 nBytes, bool bZeroed = true);
void FreeGrowableArray(void* pData, qint64 nBytes);
// Storage of nNewBytes holding the first min(nOldBytes, nNewBytes) bytes of
// pData (from AllocateGrowableArray or an earlier call, nOldBytes long),
// which is then no longer valid; null, with pData left as it was, when the
// memory cannot be had. A mapping's pages are moved (mremap), never copied
// nor faulted in again. bZeroed as for AllocateGrowableArray.
void* ResizeGrowableArray(void* pData, qint64 nOldBytes, qint64 nNewBytes, bool bZeroed = true);

// Reads exactly nBytes at nOffset of the open file nFd into pData, retrying
// interrupted and short reads; false when the file ends first or a read
// fails. The destination's pages are faulted in a piece at a time just
// before each piece is read, so the copy does not stop at every fresh page;
// a read of 4 MiB or more is shared with up to three helper threads of its
// own (no more threads than the CPUs the process may use), each filling one
// slice.
bool ReadIntoLargeArray(int nFd, qint64 nOffset, void* pData, qint64 nBytes);
// The most ReadIntoLargeArray reads in one call: a read of no more is one
// piece.
constexpr qint64 LargeArrayReadPieceBytes = qint64(1) << 20;

// Runs fnSlice for every slice from 0 to nSlices - 1: slice 0 on this
// thread, the others on the shared reads' helpers (a slice no helper has
// begun when this thread is done is run here); true when every slice
// returned true. For reads split by their caller (no slice may wait for
// another, nor for this thread).
bool RunSharedSlices(int nSlices, const std::function<bool(int)>& fnSlice);
// How many slices a read of nBytes is shared in: one below 4 MiB, else up
// to four (no more than the CPUs the process may use).
int SharedReadSlices(qint64 nBytes);

// Faults in the whole pages of [pData, pData + nBytes) for writing ahead of
// a fill that does not come from a file descriptor (a library's read, a
// conversion): PopulateFreshPages (core/freshpages.h), shared with the
// helpers of the shared reads from 4 MiB on (the faults of fresh memory cost
// more than the writes); nothing below that or where the kernel lacks the
// advice (the writes fault then).
void PopulateLargeArray(void* pData, qint64 nBytes);

// Opens a regular file for reading (close-on-exec), never waiting on a pipe
// or device that has taken the name; -1 for anything else. Its size is
// given in *pSize and its identity (fileidentity.h) in *pIdentity when asked
// for.
int OpenRegularFile(const QString& sFileName, qint64* pSize = nullptr, SFileIdentity* pIdentity = nullptr);

template <typename T>
T* AllocateLargeArrayOf(qint64 nCount)
{
    if (nCount <= 0 || nCount > qint64(0x7fffffffffffffffLL / qint64(sizeof(T))))
        return nullptr;
    return static_cast<T*>(AllocateLargeArray(nCount * qint64(sizeof(T))));
}

template <typename T>
void FreeLargeArrayOf(T*& pData, qint64 nCount)
{
    FreeLargeArray(pData, nCount * qint64(sizeof(T)));
    pData = nullptr;
}

// Three arrays of nCount each, all or none: when one cannot be had, those
// already made are freed, the slots left null and false returned.
template <typename T>
bool AllocateLargeArraysOf(T* pArrays[3], qint64 nCount)
{
    for (int a = 0; a < 3; ++a) {
        pArrays[a] = AllocateLargeArrayOf<T>(nCount);
        if (!pArrays[a]) {
            for (int b = 0; b < a; ++b)
                FreeLargeArrayOf(pArrays[b], nCount);
            return false;
        }
    }
    return true;
}

// A new array of nCount values converted from pSource; null when it cannot be had.
template <typename TTo, typename TFrom>
TTo* ConvertedLargeArrayOf(const TFrom* pSource, qint64 nCount)
{
    TTo* p = AllocateLargeArrayOf<TTo>(nCount);
    if (p)
        for (qint64 n = 0; n < nCount; ++n)
            p[n] = TTo(pSource[n]);
    return p;
}

// One array of nCount plain values in large-array storage (zero when new),
// owned alone: moved, never copied. Empty (null data) when nCount is not
// positive or the memory cannot be had.
template <typename T>
class CLargeArray
{
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");

public:
    CLargeArray() = default;
    explicit CLargeArray(qint64 nCount) : m_pData(AllocateLargeArrayOf<T>(nCount)), m_nCount(m_pData ? nCount : 0) {}
    ~CLargeArray() { reset(); }
    CLargeArray(const CLargeArray&) = delete;
    CLargeArray& operator=(const CLargeArray&) = delete;
    CLargeArray(CLargeArray&& o) noexcept { swap(o); }
    CLargeArray& operator=(CLargeArray&& o) noexcept
    {
        if (this != &o) {
            reset();
            swap(o);
        }
        return *this;
    }
    void swap(CLargeArray& o) noexcept
    {
        std::swap(m_pData, o.m_pData);
        std::swap(m_nCount, o.m_nCount);
    }
    void reset()
    {
        if (m_pData)
            FreeLargeArrayOf(m_pData, m_nCount);
        m_pData = nullptr;
        m_nCount = 0;
    }
    T* data() const { return m_pData; }
    qint64 size() const { return m_nCount; }

private:
    T* m_pData = nullptr;
    qint64 m_nCount = 0;
};

// A growable array of plain values in large-array storage: appending doubles
// the capacity when it runs out; memory that was reserved but never written
// is not resident. Copies are deep.
template <typename T>
class CLargeVector
{
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");

public:
    CLargeVector() = default;
    ~CLargeVector() { clear(); }
    CLargeVector(const CLargeVector& o) { *this = o; }
    CLargeVector& operator=(const CLargeVector& o)
    {
        if (this == &o)
            return *this;
        clear();
        if (o.m_nSize > 0 && reserve(o.m_nSize)) {
            std::memcpy(m_pData, o.m_pData, size_t(o.m_nSize) * sizeof(T));
            m_nSize = o.m_nSize;
        }
        return *this;
    }
    CLargeVector(CLargeVector&& o) noexcept { swap(o); }
    CLargeVector& operator=(CLargeVector&& o) noexcept
    {
        swap(o);
        return *this;
    }
    void swap(CLargeVector& o) noexcept
    {
        std::swap(m_pData, o.m_pData);
        std::swap(m_nSize, o.m_nSize);
        std::swap(m_nCapacity, o.m_nCapacity);
    }

    qint64 size() const { return m_nSize; }
    qint64 capacity() const { return m_nCapacity; }
    bool isEmpty() const { return m_nSize == 0; }
    const T* constData() const { return m_pData; }
    T* data() { return m_pData; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_nSize; }
    const T& operator[](qint64 n) const { return m_pData[n]; }
    T& operator[](qint64 n) { return m_pData[n]; }

    // Frees the storage.
    void clear()
    {
        FreeGrowableArray(m_pData, m_nCapacity * qint64(sizeof(T)));
        m_pData = nullptr;
        m_nSize = 0;
        m_nCapacity = 0;
    }
    // Room for nCount values without a further allocation; false when the
    // memory cannot be had (the contents stay as they were).
    bool reserve(qint64 nCount)
    {
        if (nCount <= m_nCapacity)
            return true;
        // A list of a megabyte or more takes a mapping of its own at once,
        // so that growing it does not copy through the heap's sizes.
        const qint64 nMapped = LargeArrayMappingBytes / qint64(sizeof(T));
        if (nCount * qint64(sizeof(T)) >= (qint64(1) << 20) && nCount < nMapped)
            nCount = nMapped;
        if (nCount > qint64(0x7fffffffffffffffLL / qint64(sizeof(T))))
            return false;
        // Values are written before they are read (grow): new storage
        // need not be zeroed.
        T* p = static_cast<T*>(
            ResizeGrowableArray(m_pData, m_nCapacity * qint64(sizeof(T)), nCount * qint64(sizeof(T)), false));
        if (!p)
            return false;
        m_pData = p;
        m_nCapacity = nCount;
        return true;
    }
    // Room for nMore values past the end, growing by doubling.
    bool ensureSpace(qint64 nMore)
    {
        if (nMore < 0 || nMore > qint64(0x3fffffffffffffffLL / qint64(sizeof(T))) - m_nSize)
            return false;
        const qint64 nNeeded = m_nSize + nMore;
        return nNeeded <= m_nCapacity || reserve(std::max(nNeeded, std::max<qint64>(2 * m_nCapacity, 1024)));
    }
    // The first of nMore new values at the end, for the caller to fill; null
    // when the memory cannot be had.
    T* grow(qint64 nMore)
    {
        if (!ensureSpace(nMore))
            return nullptr;
        T* p = m_pData + m_nSize;
        m_nSize += nMore;
        return p;
    }
    // Gives up the storage without freeing it: the caller frees it with
    // FreeGrowableArray(p, capacity * sizeof(T)), the capacity given in
    // nCapacity. The list is left empty.
    T* release(qint64& nCapacity)
    {
        T* p = m_pData;
        nCapacity = m_nCapacity;
        m_pData = nullptr;
        m_nSize = 0;
        m_nCapacity = 0;
        return p;
    }
    // Shortens to nCount values (never grows).
    void truncate(qint64 nCount)
    {
        if (nCount >= 0 && nCount < m_nSize)
            m_nSize = nCount;
    }
    void append(const T& v)
    {
        if (T* p = grow(1))
            *p = v;
    }

private:
    T* m_pData = nullptr;
    qint64 m_nSize = 0;
    qint64 m_nCapacity = 0;
};
