#pragma once
// A hash map from object pointers to small values in one flat array: open
// addressing with linear probing, no allocation per entry, at most half
// full (a large one three quarters, MostEntries). A value's default is all zero bits (numbers, pointers, structs of
// them, or nothing, as a set's). Removing an entry moves the entries of its run back, so a look-up
// never walks past removed places. The null pointer is not a key. For the
// managers' membership sets and counts, which take a hundred thousand
// entries when a large simulation is made.
//
// A table that holds many entries grows by steps: the larger array is made
// at once, and the entries of the smaller one move over a few at each later
// insert (every entry is in exactly one of the two meanwhile, and a look-up
// asks both), so that no insert pays for moving the whole table (an import
// of a hundred thousand zones held the window for a fifth of a second
// while its tables grew). A pointer to a value stays valid until the next
// insert or removal.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace PointerHash {

// n bytes of zeros. From a megabyte on, a mapping of its own whose pages the
// system zeroes when they are first touched: a table made for a hundred
// thousand zones costs no wait for clearing it at once, its pages coming in
// one by one as entries land on them. Throws std::bad_alloc when the memory
// cannot be had. Free with the same byte count.
void* AllocateZeroed(size_t nBytes);
void FreeZeroed(void* p, size_t nBytes) noexcept;
// Whether a block of n bytes is a mapping of its own.
bool IsMapped(size_t nBytes) noexcept;

// The places of a table: S all zero bytes when empty.
template <typename S>
class TZeroedArray
{
    static_assert(std::is_trivially_copyable<S>::value && std::is_trivially_destructible<S>::value,
                  "places are copied as bytes and made as zeros");

public:
    TZeroedArray() = default;
    explicit TZeroedArray(size_t n)
        : m_p(n ? static_cast<S*>(AllocateZeroed(n * sizeof(S))) : nullptr)
        , m_n(n)
    {
    }
    TZeroedArray(const TZeroedArray& q)
        : TZeroedArray(q.m_n)
    {
        if (m_n)
            std::memcpy(static_cast<void*>(m_p), q.m_p, m_n * sizeof(S));
    }
    TZeroedArray(TZeroedArray&& q) noexcept { swap(q); }
    TZeroedArray& operator=(const TZeroedArray& q)
    {
        if (this != &q) {
            TZeroedArray qCopy(q);
            swap(qCopy);
        }
        return *this;
    }
    TZeroedArray& operator=(TZeroedArray&& q) noexcept
    {
        TZeroedArray qGone(std::move(q));
        swap(qGone);
        return *this;
    }
    ~TZeroedArray()
    {
        if (m_p)
            FreeZeroed(m_p, m_n * sizeof(S));
    }
    void swap(TZeroedArray& q) noexcept
    {
        std::swap(m_p, q.m_p);
        std::swap(m_n, q.m_n);
    }

    size_t size() const { return m_n; }
    bool empty() const { return m_n == 0; }
    S* data() { return m_p; }
    const S* data() const { return m_p; }
    S& operator[](size_t i) { return m_p[i]; }
    const S& operator[](size_t i) const { return m_p[i]; }
    const S* begin() const { return m_p; }
    const S* end() const { return m_p + m_n; }
    // Every place zero again.
    void zero() noexcept
    {
        if (m_n)
            std::memset(static_cast<void*>(m_p), 0, m_n * sizeof(S));
    }

private:
    S* m_p = nullptr;
    size_t m_n = 0;
};

// A place of a table: the key and its value, or the key alone when the
// value holds nothing (a set's place is one pointer).
template <typename P, typename V, bool = std::is_empty<V>::value>
struct TSlot
{
    P p = nullptr;
    V v = V();
};
template <typename P, typename V>
struct TSlot<P, V, true>
{
    P p = nullptr;
    static inline V v{};
};

} // namespace PointerHash

template <typename P, typename V>
class TPointerMap
{
public:
    TPointerMap() = default;
    TPointerMap(const TPointerMap&) = default;
    // Made aside and swapped in: a copy that fails leaves the table as it was.
    TPointerMap& operator=(const TPointerMap& q)
    {
        if (this != &q) {
            TPointerMap qCopy(q);
            Swap(qCopy);
        }
        return *this;
    }
    // The table moved from is left empty.
    TPointerMap(TPointerMap&& q) noexcept { Swap(q); }
    TPointerMap& operator=(TPointerMap&& q) noexcept
    {
        TPointerMap qGone(std::move(q));
        Swap(qGone);
        return *this;
    }

    int size() const { return m_nSize; }
    bool isEmpty() const { return m_nSize == 0; }
    // Whether entries are still moving to a larger array.
    bool isGrowing() const { return m_nOldSize > 0; }

    // Room for n entries without growing. Entries still moving from a
    // growth move now (the smaller array freed).
    void reserve(int n)
    {
        if (n > 0 && size_t(n) > MostEntries(m_qSlots.size()))
            Grow(SlotsFor(size_t(n)));
        else
            while (m_nOldSize > 0)
                MoveNext();
    }
    // Entries the table holds without growing.
    int capacity() const { return int(MostEntries(m_qSlots.size())); }

    const V* find(P p) const
    {
        if (!p)
            return nullptr;
        if (const SSlot* s = Find(m_qSlots, m_nMask, p))
            return &s->v;
        if (m_nOldSize > 0)
            if (const SSlot* s = Find(m_qOld, m_nOldMask, p))
                return &s->v;
        return nullptr;
    }
    bool contains(P p) const { return find(p) != nullptr; }
    // Fetches the place where p's look-up starts into the cache: a walk that
    // inserts or finds many pointers asks for the next ones' places ahead
    // (valid until the table grows).
    void prefetch(P p) const
    {
#if defined(__GNUC__) || defined(__clang__)
        if (!m_qSlots.empty())
            __builtin_prefetch(&m_qSlots[Home(p, m_nMask)]);
#else
        (void)p;
#endif
    }

    // The value of p, made V() when p was not a key; *pNew says which.
    V& insert(P p, bool* pNew = nullptr)
    {
        if (m_nOldSize > 0)
            MoveSome();
        if (size_t(m_nSize) + 1 > MostEntries(m_qSlots.size()))
            Grow(std::max<size_t>(16, m_qSlots.size() * 2));
        size_t i = Home(p, m_nMask);
        for (; m_qSlots[i].p; i = (i + 1) & m_nMask)
            if (m_qSlots[i].p == p) {
                if (pNew)
                    *pNew = false;
                return m_qSlots[i].v;
            }
        if (m_nOldSize > 0) {
            // A key still in the smaller array moves to the larger first.
            const SSlot* s = Find(m_qOld, m_nOldMask, p);
            if (s) {
                const size_t j = size_t(s - m_qOld.data());
                m_qSlots[i] = m_qOld[j];
                TakeOld(j);
                if (pNew)
                    *pNew = false;
                return m_qSlots[i].v;
            }
        }
        m_qSlots[i].p = p;
        m_qSlots[i].v = V();
        ++m_nSize;
        if (pNew)
            *pNew = true;
        return m_qSlots[i].v;
    }
    V& operator[](P p) { return insert(p); }

    // False when p was not a key.
    bool remove(P p)
    {
        if (!p)
            return false;
        // Removals move entries of a growth as inserts do: a table that
        // only loses entries after growing still frees its smaller array.
        if (m_nOldSize > 0)
            MoveSome();
        if (const SSlot* s = Find(m_qSlots, m_nMask, p)) {
            RemoveAt(m_qSlots, m_nMask, size_t(s - m_qSlots.data()));
        } else if (m_nOldSize > 0 && (s = Find(m_qOld, m_nOldMask, p))) {
            TakeOld(size_t(s - m_qOld.data()));
        } else {
            return false;
        }
        --m_nSize;
        return true;
    }

    // Keeps the room of a table made from the heap, refilled as often as
    // emptied; a table that is a mapping of its own, and the smaller array
    // of a growth, are freed.
    void clear()
    {
        if (PointerHash::IsMapped(m_qSlots.size() * sizeof(SSlot))) {
            CSlots().swap(m_qSlots);
            m_nMask = 0;
        } else {
            m_qSlots.zero();
        }
        m_nSize = 0;
        DropOld();
    }

    // Calls f(key, value) for every entry, in the table's order (the larger
    // array's, then the entries still in the smaller one).
    template <typename F>
    void forEach(F f) const
    {
        for (const SSlot& s : m_qSlots)
            if (s.p)
                f(s.p, s.v);
        if (m_nOldSize > 0)
            for (const SSlot& s : m_qOld)
                if (s.p)
                    f(s.p, s.v);
    }

private:
    void Swap(TPointerMap& q) noexcept
    {
        m_qSlots.swap(q.m_qSlots);
        std::swap(m_nMask, q.m_nMask);
        std::swap(m_nSize, q.m_nSize);
        m_qOld.swap(q.m_qOld);
        std::swap(m_nOldMask, q.m_nOldMask);
        std::swap(m_nOldSize, q.m_nOldSize);
        std::swap(m_nNextOld, q.m_nNextOld);
    }

    using SSlot = PointerHash::TSlot<P, V>;
    using CSlots = PointerHash::TZeroedArray<SSlot>;

    // A table is at most half full, and from this many places on (a
    // hundred thousand entries and more: the managers' tables of a large
    // case, megabytes each) at most three quarters full. The places of a
    // large table are all touched, its entries spread over them; the
    // doubling left such tables between a quarter and a half full, and runs
    // at three quarters stay short with the pointers' bits mixed (Home).
    static constexpr size_t s_nDenseFrom = size_t(1) << 17;
    static size_t MostEntries(size_t nSlots) { return nSlots >= s_nDenseFrom ? nSlots - nSlots / 4 : nSlots / 2; }
    // The fewest places (a power of two, 16 at least) that hold n entries.
    static size_t SlotsFor(size_t n)
    {
        size_t nSlots = 16;
        while (MostEntries(nSlots) < n)
            nSlots *= 2;
        return nSlots;
    }
    // Tables up to this many entries are moved at once when they grow.
    static constexpr int s_nMovedAtOnce = 1024;
    // Places of the smaller array an insert looks at (each moving the entry
    // it finds there or passing an empty one): the smaller array empties
    // well before the larger is full (an eighth of its places: a quarter of
    // the room it had left at most).
    static constexpr int s_nStepsPerInsert = 8;

    static size_t Home(P p, size_t nMask)
    {
        // The pointer's bits mixed (allocations share their low and high
        // bits), reduced to the table.
        std::uint64_t x = std::uint64_t(reinterpret_cast<std::uintptr_t>(p));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return size_t(x) & nMask;
    }

    static const SSlot* Find(const CSlots& qSlots, size_t nMask, P p)
    {
        if (qSlots.empty())
            return nullptr;
        for (size_t i = Home(p, nMask);; i = (i + 1) & nMask) {
            if (qSlots[i].p == p)
                return &qSlots[i];
            if (!qSlots[i].p)
                return nullptr;
        }
    }

    // Empties place i: each later entry of the run whose home is not
    // between the hole and itself moves into the hole. An entry only ever
    // moves back to the hole, never past the place the steps of growth have
    // reached (the places before it are empty, so no run wraps into them).
    static void RemoveAt(CSlots& qSlots, size_t nMask, size_t i)
    {
        for (size_t j = (i + 1) & nMask; qSlots[j].p; j = (j + 1) & nMask) {
            const size_t k = Home(qSlots[j].p, nMask);
            const bool bStays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (!bStays) {
                qSlots[i] = qSlots[j];
                i = j;
            }
        }
        qSlots[i] = SSlot();
    }

    // Place of p in the larger array, which does not hold it.
    size_t FreePlace(P p) const
    {
        size_t i = Home(p, m_nMask);
        while (m_qSlots[i].p)
            i = (i + 1) & m_nMask;
        return i;
    }

    // Takes the entry at place j out of the smaller array.
    void TakeOld(size_t j)
    {
        RemoveAt(m_qOld, m_nOldMask, j);
        if (--m_nOldSize == 0)
            DropOld();
    }

    void DropOld()
    {
        CSlots().swap(m_qOld);
        m_nOldMask = 0;
        m_nOldSize = 0;
        m_nNextOld = 0;
    }

    // Moves the entry at place m_nNextOld of the smaller array to the
    // larger (the entry that moves back into that place is taken next), or
    // passes the place when it is empty.
    void MoveNext()
    {
        SSlot& s = m_qOld[m_nNextOld];
        if (!s.p) {
            ++m_nNextOld;
            return;
        }
        m_qSlots[FreePlace(s.p)] = s;
        TakeOld(m_nNextOld);
    }
    void MoveSome()
    {
        for (int n = 0; n < s_nStepsPerInsert && m_nOldSize > 0; ++n)
            MoveNext();
    }

    void Grow(size_t nAtLeast)
    {
        while (m_nOldSize > 0)
            MoveNext();
        size_t n = 16;
        while (n < nAtLeast)
            n *= 2;
        CSlots qOld(n);
        qOld.swap(m_qSlots);
        const size_t nOldMask = m_nMask;
        m_nMask = n - 1;
        if (m_nSize == 0)
            return;
        if (m_nSize <= s_nMovedAtOnce) {
            for (const SSlot& s : qOld)
                if (s.p)
                    m_qSlots[FreePlace(s.p)] = s;
            return;
        }
        m_qOld.swap(qOld);
        m_nOldMask = nOldMask;
        m_nOldSize = m_nSize;
        m_nNextOld = 0;
    }

    CSlots m_qSlots;
    size_t m_nMask = 0;
    int m_nSize = 0; // entries in both arrays
    // While the table grows: the smaller array, the entries it still holds
    // and the first of its places that may hold one.
    CSlots m_qOld;
    size_t m_nOldMask = 0;
    int m_nOldSize = 0;
    size_t m_nNextOld = 0;
};

// The keys alone: insert answers whether the pointer is new.
template <typename P>
class TPointerSet
{
public:
    int size() const { return m_qMap.size(); }
    void reserve(int n) { m_qMap.reserve(n); }
    bool contains(P p) const { return m_qMap.contains(p); }
    void prefetch(P p) const { m_qMap.prefetch(p); }
    bool insert(P p)
    {
        bool bNew = false;
        m_qMap.insert(p, &bNew);
        return bNew;
    }
    bool remove(P p) { return m_qMap.remove(p); }
    void clear() { m_qMap.clear(); }

private:
    struct SNothing
    {
    };
    TPointerMap<P, SNothing> m_qMap;
};
