#pragma once
// Loads grids and solutions on first access and, within the preference
// "Data.MemoryLimitByte", unloads items that nobody uses, least recently used
// first; at the end of a passing use (CPassingLoads) it unloads what that use
// alone made resident. Safe to use from the thread pool.

#include "core/geometry.h"

#include <QMap>
#include <QMutex>
#include <QObject>

#include <atomic>

#include "grid/memoryitem.h"

#include <QMetaType>

Q_DECLARE_METATYPE(IMemoryItem*)

class CMemoryManager : public QObject
{
    Q_OBJECT
public:
    CMemoryManager();
    ~CMemoryManager() override;

    static CMemoryManager* Instance();

    void RegisterItem(IMemoryItem* pItem);
    void UnregisterItem(IMemoryItem* pItem);
    IMemoryItem* GetItem(qint64 nId, bool bAcquire);
    void AcquireItem(qint64 nId);
    void ReleaseItem(qint64 nId);
    qint64 GetItemUseCount(qint64 nId);
    // Makes the item's data resident; a TaskStatus_e code.
    qint32 LoadItem(IMemoryItem* pItem);
    // (0, 0, bytes held by resident items).
    IVector3D GetUsage() const;
    // Unloads every item not in use and empties the file caches.
    void ClearMemory();
    void FreeUnusedItems() { ClearMemory(); }
    // The count of loads that have made an item resident so far.
    qint64 GetLoadStamp();
    // Unloads the items made resident by a load after nStamp (a value of
    // GetLoadStamp) that nobody uses now; see CPassingLoads.
    void UnloadUnusedSince(qint64 nStamp);

signals:
    void MemoryItemLoaded(IMemoryItem* pMemoryItem, qlonglong eStatus);

private:
    // pKeep, when set, is never unloaded (the item a load has just read).
    bool FreeMemory(qint64 nAmount, bool bTakeLock, IMemoryItem* pKeep = nullptr);
    // Counts a use of pItem and stamps it (under the lock).
    void NoteUse(IMemoryItem* pItem);

    qint64 m_nNextId = 1;
    qint64 m_nUseStamp = 1;
    // The registered items by id. What the manager counts of each (its
    // bytes in m_nTotalSize, so that an item loaded by two threads at once,
    // or asked for while resident, counts once; the load count at the load
    // that made it resident) is kept in the item (IMemoryItem::
    // GetCountedSize, GetResidentSince).
    QMap<qint64, IMemoryItem*> m_qItems;
    qint64 m_nLoadStamp = 0;
    std::atomic<qint64> m_nTotalSize{0};
    QMutex m_qMutex;
};

// A use that reads data only for itself, such as a streamline trace: the
// items that become resident while it lasts and that nobody holds in use
// when it ends are unloaded then, and read again on their next use. Items
// resident before it began stay, whoever reads them.
class CPassingLoads
{
public:
    CPassingLoads() : m_nStamp(CMemoryManager::Instance()->GetLoadStamp()) {}
    ~CPassingLoads() { CMemoryManager::Instance()->UnloadUnusedSince(m_nStamp); }
    CPassingLoads(const CPassingLoads&) = delete;
    CPassingLoads& operator=(const CPassingLoads&) = delete;

private:
    qint64 m_nStamp;
};
