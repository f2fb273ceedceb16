#pragma once
// The drawables a selectable owns, in the order they were added. Most
// selectables own one (a face, a condition, a streamline's line): that one is
// held in place, in the word the list takes; a list of more holds them in a
// block of its own. (A list of one in a QList took a block of 48 bytes for
// each of the many faces and conditions of a large case.)

#include <QList>

#include <cstdlib>
#include <cstring>
#include <new>

class IDrawable;

class CDrawableList
{
public:
    CDrawableList() = default;
    CDrawableList(const CDrawableList&) = delete;
    CDrawableList& operator=(const CDrawableList&) = delete;
    ~CDrawableList() { clear(); }

    IDrawable* const* begin() const
    {
        const SMany* p = Many();
        return p ? Items(p) : &m_p;
    }
    IDrawable* const* end() const { return begin() + size(); }
    int size() const
    {
        const SMany* p = Many();
        return p ? p->m_nSize : m_p ? 1 : 0;
    }
    bool isEmpty() const { return size() == 0; }
    IDrawable* first() const { return *begin(); }
    IDrawable* at(int i) const { return begin()[i]; }
    IDrawable* value(int i, IDrawable* pDefault = nullptr) const { return i >= 0 && i < size() ? at(i) : pDefault; }
    bool contains(const IDrawable* p) const
    {
        for (IDrawable* q : *this)
            if (q == p)
                return true;
        return false;
    }
    void append(IDrawable* p)
    {
        if (!m_p) {
            m_p = p;
            return;
        }
        SMany* pMany = Many();
        const int n = size();
        // Room for twice as many in a block of its own (a condition owns
        // two: its face and its partner).
        if (!pMany || n == pMany->m_nCapacity)
            pMany = Grow(2 * n);
        Items(pMany)[pMany->m_nSize++] = p;
    }
    // Room for nCount in all, for a kind that adds more than one at once (an
    // envelope's six faces take a block of 56 bytes, not one of 72).
    void reserve(int nCount)
    {
        const SMany* p = Many();
        if (nCount > (p ? p->m_nCapacity : 1))
            Grow(nCount);
    }
    void clear()
    {
        std::free(Many());
        m_p = nullptr;
    }
    QList<IDrawable*> ToList() const
    {
        QList<IDrawable*> q;
        q.reserve(size());
        for (IDrawable* p : *this)
            q.append(p);
        return q;
    }
    operator QList<IDrawable*>() const { return ToList(); }
    // Asks the memory for the block of a list of more than one (a walk of
    // many selectables reads it next).
    void Prefetch() const
    {
#if defined(__GNUC__) || defined(__clang__)
        if (const SMany* p = Many())
            __builtin_prefetch(p);
#endif
    }

private:
    struct SMany;
    // Moves the drawables into a block of room for nCapacity (at least
    // their count).
    SMany* Grow(int nCapacity)
    {
        SMany* pMany = Many();
        const int n = size();
        auto* pGrown = static_cast<SMany*>(std::malloc(sizeof(SMany) + sizeof(IDrawable*) * size_t(nCapacity)));
        if (!pGrown)
            throw std::bad_alloc();
        std::memcpy(Items(pGrown), begin(), sizeof(IDrawable*) * size_t(n));
        pGrown->m_nSize = n;
        pGrown->m_nCapacity = nCapacity;
        std::free(pMany);
        m_p = reinterpret_cast<IDrawable*>(reinterpret_cast<quintptr>(pGrown) | 1);
        return pGrown;
    }
    // The block's head; the drawables follow it.
    struct SMany
    {
        int m_nSize;
        int m_nCapacity;
    };
    static IDrawable** Items(SMany* p) { return reinterpret_cast<IDrawable**>(p + 1); }
    static IDrawable* const* Items(const SMany* p) { return reinterpret_cast<IDrawable* const*>(p + 1); }
    // The block of a list of more than one, marked by the low bit of the
    // word (a drawable's address never has it), else null.
    SMany* Many() const
    {
        const quintptr n = reinterpret_cast<quintptr>(m_p);
        return (n & 1) ? reinterpret_cast<SMany*>(n & ~quintptr(1)) : nullptr;
    }

    // Null for none; the one drawable; or the block, marked.
    IDrawable* m_p = nullptr;
};
