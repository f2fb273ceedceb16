#pragma once
// A hash map from object pointers to small values in one flat array: open
// addressing with linear probing, no allocation per entry, at most half
// full. Removing an entry moves the entries of its run back, so a look-up
// never walks past removed places. The null pointer is not a key. For the
// managers' membership sets and counts, which take a hundred thousand
// entries when a large simulation is made.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <typename P, typename V>
class TPointerMap
{
public:
    int size() const { return m_nSize; }
    bool isEmpty() const { return m_nSize == 0; }

    // Room for n entries without growing.
    void reserve(int n)
    {
        if (n > 0 && size_t(n) * 2 > m_qSlots.size())
            Rehash(size_t(n) * 2);
    }

    const V* find(P p) const
    {
        if (!p || m_qSlots.empty())
            return nullptr;
        for (size_t i = Home(p);; i = (i + 1) & m_nMask) {
            if (m_qSlots[i].p == p)
                return &m_qSlots[i].v;
            if (!m_qSlots[i].p)
                return nullptr;
        }
    }
    bool contains(P p) const { return find(p) != nullptr; }
    // Fetches the place where p's look-up starts into the cache: a walk that
    // inserts or finds many pointers asks for the next ones' places ahead
    // (valid until the table grows).
    void prefetch(P p) const
    {
#if defined(__GNUC__) || defined(__clang__)
        if (!m_qSlots.empty())
            __builtin_prefetch(&m_qSlots[Home(p)]);
#else
        (void)p;
#endif
    }

    // The value of p, made V() when p was not a key; *pNew says which.
    V& insert(P p, bool* pNew = nullptr)
    {
        if ((size_t(m_nSize) + 1) * 2 > m_qSlots.size())
            Rehash(std::max<size_t>(16, m_qSlots.size() * 2));
        size_t i = Home(p);
        for (; m_qSlots[i].p; i = (i + 1) & m_nMask)
            if (m_qSlots[i].p == p) {
                if (pNew)
                    *pNew = false;
                return m_qSlots[i].v;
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
        if (!p || m_qSlots.empty())
            return false;
        size_t i = Home(p);
        while (m_qSlots[i].p != p) {
            if (!m_qSlots[i].p)
                return false;
            i = (i + 1) & m_nMask;
        }
        // Each later entry of the run whose home is not between the hole
        // and itself moves into the hole.
        for (size_t j = (i + 1) & m_nMask; m_qSlots[j].p; j = (j + 1) & m_nMask) {
            const size_t k = Home(m_qSlots[j].p);
            const bool bStays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (!bStays) {
                m_qSlots[i] = m_qSlots[j];
                i = j;
            }
        }
        m_qSlots[i] = SSlot();
        --m_nSize;
        return true;
    }

    void clear()
    {
        m_qSlots.clear();
        m_nMask = 0;
        m_nSize = 0;
    }

    // Calls f(key, value) for every entry, in the table's order.
    template <typename F>
    void forEach(F f) const
    {
        for (const SSlot& s : m_qSlots)
            if (s.p)
                f(s.p, s.v);
    }

private:
    struct SSlot
    {
        P p = nullptr;
        V v = V();
    };

    size_t Home(P p) const
    {
        // The pointer's bits mixed (allocations share their low and high
        // bits), reduced to the table.
        std::uint64_t x = std::uint64_t(reinterpret_cast<std::uintptr_t>(p));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return size_t(x) & m_nMask;
    }

    void Rehash(size_t nAtLeast)
    {
        size_t n = 16;
        while (n < nAtLeast)
            n *= 2;
        std::vector<SSlot> qOld;
        qOld.swap(m_qSlots);
        m_qSlots.assign(n, SSlot());
        m_nMask = n - 1;
        m_nSize = 0;
        for (const SSlot& s : qOld)
            if (s.p)
                insert(s.p) = s.v;
    }

    std::vector<SSlot> m_qSlots;
    size_t m_nMask = 0;
    int m_nSize = 0;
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
