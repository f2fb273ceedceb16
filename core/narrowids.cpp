/*
 * Keeps one mutex-guarded table, keyed by object address, for the ids that do not fit in 32 bits.
 */
#include "core/narrowids.h"

#include <mutex>
#include <unordered_map>

namespace {
struct SWideTable
{
    std::mutex qMutex;
    std::unordered_map<const void*, qint64> qIds;
};
SWideTable& WideTable()
{
    static SWideTable s;
    return s;
}
} // namespace

qint64 NarrowIds::Wide(const void* pOwner)
{
    SWideTable& w = WideTable();
    const std::lock_guard<std::mutex> qLock(w.qMutex);
    const auto it = w.qIds.find(pOwner);
    return it != w.qIds.end() ? it->second : -1;
}

void NarrowIds::StoreInTable(qint32& nBits, const void* pOwner, qint64 nId)
{
    // The lower bound is strict: -2147483648 is WideMark itself, so that id goes to the table.
    const bool bFits = nId > WideMark && nId <= std::numeric_limits<qint32>::max();
    // A fitting id over WideMark comes here too, to erase its old entry.
    if (!bFits || nBits == WideMark) {
        SWideTable& w = WideTable();
        const std::lock_guard<std::mutex> qLock(w.qMutex);
        if (bFits)
            w.qIds.erase(pOwner);
        else
            w.qIds[pOwner] = nId;
    }
    nBits = bFits ? qint32(nId) : WideMark;
}
