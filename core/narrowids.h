#pragma once
// Ids of many small objects kept in 32 bits where they fit, as every id a
// process counter gives does for a long while: one that does not fit (a set
// id, a process past 2^31 objects) is kept in a table of the process by
// object, its 32 bits then holding WideMark. The table is locked; the bits
// are read without a lock.

#include <QHash>
#include <QVector>
#include <QtGlobal>

#include <limits>

namespace NarrowIds {
constexpr qint32 WideMark = std::numeric_limits<qint32>::min();
// The id whose bits nBits the object at pOwner holds.
inline qint64 Read(qint32 nBits, const void* pOwner);
// The table's id of pOwner, -1 for none.
qint64 Wide(const void* pOwner);
// Stores nId into nBits for the object at pOwner (in the table where it
// does not fit, taking it out where it now fits).
inline void Store(qint32& nBits, const void* pOwner, qint64 nId);
// Store through the table (an id that does not fit, or one held there).
void StoreInTable(qint32& nBits, const void* pOwner, qint64 nId);
// Lets go of the table's id of pOwner, if any (its destructor).
inline void Forget(qint32& nBits, const void* pOwner);

inline qint64 Read(qint32 nBits, const void* pOwner)
{
    return nBits != WideMark ? qint64(nBits) : Wide(pOwner);
}

inline void Store(qint32& nBits, const void* pOwner, qint64 nId)
{
    if (nId > WideMark && nId <= std::numeric_limits<qint32>::max() && nBits != WideMark)
        nBits = qint32(nId);
    else
        StoreInTable(nBits, pOwner, nId);
}

inline void Forget(qint32& nBits, const void* pOwner)
{
    if (nBits == WideMark)
        StoreInTable(nBits, pOwner, 0);
}
} // namespace NarrowIds

// The ids of the objects of a list, in its order, kept beside it: 32 bits
// each where they fit (as above), an id that does not fit kept by object in
// a table of the list, its place holding WideMark. The managers' lists of
// the ids objects had when they were registered (a hundred thousand zones
// register a few million). Each call names the object of the place.
template <class P>
class TNarrowIdList
{
public:
    int size() const { return m_qBits.size(); }
    void reserve(int n) { m_qBits.reserve(n); }
    void append(P p, qint64 nId) { m_qBits.append(Narrow(p, nId)); }
    qint64 at(int i, P p) const
    {
        const qint32 n = m_qBits.at(i);
        return n != NarrowIds::WideMark ? qint64(n) : m_qWide.value(p, -1);
    }
    // The place of i takes that of j (a compaction's step).
    void take(int i, int j) { m_qBits[i] = m_qBits.at(j); }
    void remove(int i) { m_qBits.remove(i); }
    // Keeps the first n places; the table goes with the last of them.
    void resize(int n)
    {
        m_qBits.resize(n);
        if (n == 0)
            m_qWide.clear();
    }
    void clear() { resize(0); }
    // The first place whose id is nId, qObjects the list's objects; -1 for none.
    template <class L>
    int indexOf(qint64 nId, const L& qObjects) const
    {
        if (nId > NarrowIds::WideMark && nId <= std::numeric_limits<qint32>::max())
            return m_qBits.indexOf(qint32(nId));
        if (m_qWide.isEmpty())
            return -1;
        for (int i = 0; i < m_qBits.size(); ++i)
            if (m_qBits.at(i) == NarrowIds::WideMark && m_qWide.value(qObjects.at(i), -1) == nId)
                return i;
        return -1;
    }

private:
    qint32 Narrow(P p, qint64 nId)
    {
        if (nId > NarrowIds::WideMark && nId <= std::numeric_limits<qint32>::max())
            return qint32(nId);
        m_qWide.insert(p, nId);
        return NarrowIds::WideMark;
    }
    QVector<qint32> m_qBits;
    QHash<P, qint64> m_qWide;
};
