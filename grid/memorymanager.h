#pragma once
// Loads grids and solutions on first access and, within the preference
// "Data.MemoryLimitByte", unloads items that nobody uses, least recently used
// first. Safe to use from the thread pool.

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

signals:
    void MemoryItemLoaded(IMemoryItem* pMemoryItem, qlonglong eStatus);

private:
    // pKeep, when set, is never unloaded (the item a load has just read).
    bool FreeMemory(qint64 nAmount, bool bTakeLock, IMemoryItem* pKeep = nullptr);
    void ResetUseStamps();

    qint64 m_nNextId = 1;
    qint64 m_nUseStamp = 1;
    QMap<qint64, IMemoryItem*> m_qItems;
    // Bytes of each registered item counted in m_nTotalSize, so that an item
    // loaded by two threads at once, or asked for while resident, counts once.
    QMap<qint64, qint64> m_qCountedSizes;
    std::atomic<qint64> m_nTotalSize{0};
    QMutex m_qMutex;
};
