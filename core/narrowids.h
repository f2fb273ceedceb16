#pragma once
// Ids of many small objects kept in 32 bits where they fit, as every id a
// process counter gives does for a long while: one that does not fit (a set
// id, a process past 2^31 objects) is kept in a table of the process by
// object, its 32 bits then holding WideMark. The table is locked; the bits
// are read without a lock.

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
