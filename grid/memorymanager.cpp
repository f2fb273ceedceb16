#include "grid/memorymanager.h"

#include "core/debuglog.h"
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "grid/memoryitem.h"
#include "solution/solutionmanager.h"

#include <QMutexLocker>
#include <QVector>

namespace {
void LogMemory(const QString& sText)
{
    CDebugLog::Instance().Print(sText, 2, true, true);
}
}

CMemoryManager::CMemoryManager() : QObject(nullptr)
{
    qRegisterMetaType<IMemoryItem*>();
}

CMemoryManager::~CMemoryManager() = default;

CMemoryManager* CMemoryManager::Instance()
{
    static CMemoryManager s_qManager;
    return &s_qManager;
}

void CMemoryManager::RegisterItem(IMemoryItem* pItem)
{
    if (!pItem)
        return;
    QMutexLocker qLock(&m_qMutex);
    const qint64 nId = m_nNextId++;
    m_qItems.insert(nId, pItem);
    m_qCountedSizes.insert(nId, 0);
    pItem->SetMemoryId(nId);
}

void CMemoryManager::UnregisterItem(IMemoryItem* pItem)
{
    if (!pItem)
        return;
    QMutexLocker qLock(&m_qMutex);
    const qint64 nId = pItem->GetMemoryId();
    auto it = m_qItems.find(nId);
    if (it == m_qItems.end() || it.value() != pItem)
        return;
    m_qItems.erase(it);
    m_nTotalSize -= m_qCountedSizes.take(nId);
    m_qResidentSince.remove(nId);
}

IMemoryItem* CMemoryManager::GetItem(qint64 nId, bool bAcquire)
{
    QMutexLocker qLock(&m_qMutex);
    IMemoryItem* pItem = m_qItems.value(nId, nullptr);
    if (pItem && bAcquire) {
        pItem->SetUseCount(pItem->GetUseCount() + 1);
        pItem->SetLastUse(m_nUseStamp++);
    }
    return pItem;
}

void CMemoryManager::AcquireItem(qint64 nId)
{
    {
        QMutexLocker qLock(&m_qMutex);
        IMemoryItem* pItem = m_qItems.value(nId, nullptr);
        if (!pItem)
            return;
        pItem->SetUseCount(pItem->GetUseCount() + 1);
        pItem->SetLastUse(m_nUseStamp++);
    }
    ResetUseStamps();
}

void CMemoryManager::ReleaseItem(qint64 nId)
{
    QMutexLocker qLock(&m_qMutex);
    IMemoryItem* pItem = m_qItems.value(nId, nullptr);
    if (pItem)
        pItem->SetUseCount(pItem->GetUseCount() - 1);
}

qint64 CMemoryManager::GetItemUseCount(qint64 nId)
{
    QMutexLocker qLock(&m_qMutex);
    IMemoryItem* pItem = m_qItems.value(nId, nullptr);
    return pItem ? pItem->GetUseCount() : 0;
}

qint32 CMemoryManager::LoadItem(IMemoryItem* pItem)
{
    if (!pItem)
        return 3;
    if (pItem->GetLoadStatus() == 3)
        return 3;
    if (pItem->GetDataSize() == 0)
        return 0;

    // Make room before reading, counting what this item is about to take, so
    // that the resident total stays within the limit whenever items not in use
    // can give way.
    const qint64 nLimit = CPreferences::Instance().GetInt(QStringLiteral("Data.MemoryLimitByte"), 0);
    if (nLimit > 0) {
        const qint64 nIncoming = qMax<qint64>(0, pItem->GetDataSize() - pItem->GetLoadedSize());
        QMutexLocker qLock(&m_qMutex);
        const qint64 nExcess = m_nTotalSize + nIncoming - nLimit;
        if (nExcess > 0) {
            LogMemory("Memory Manager - Memory exceeded capacity");
            FreeMemory(nExcess, false);
        }
    }

    qint32 eResult = pItem->Load();
    if (eResult == 2) {
        LogMemory("Memory Manager - Try to free memory0");
        QMutexLocker qLock(&m_qMutex);
        const qint64 nSize = pItem->GetDataSize();
        LogMemory(QString("Memory Manager - Try to free memory1 %1").arg(nSize));
        do {
            if (!FreeMemory(nSize, false)) {
                eResult = 2;
                break;
            }
            eResult = pItem->Load();
        } while (eResult == 2);
        LogMemory("Memory Manager - Try to free memory2");
        if (eResult == 0)
            FreeMemory(nSize, false, pItem);
        LogMemory("Memory Manager - Try to free memory3");
    }

    if (!pItem->GetLoadNotified()) {
        pItem->SetLoadNotified(true);
        emit MemoryItemLoaded(pItem, eResult);
    }
    if (eResult == 3)
        pItem->SetLoadStatus(3);

    QMutexLocker qLock(&m_qMutex);
    const qint64 nId = pItem->GetMemoryId();
    auto it = m_qItems.constFind(nId);
    if (it != m_qItems.constEnd() && it.value() == pItem) {
        const qint64 nLoaded = pItem->GetLoadedSize();
        const qint64 nCounted = m_qCountedSizes.value(nId);
        if (nCounted == 0 && nLoaded != 0)
            m_qResidentSince[nId] = ++m_nLoadStamp;
        m_nTotalSize += nLoaded - nCounted;
        m_qCountedSizes[nId] = nLoaded;
    }
    return eResult;
}

IVector3D CMemoryManager::GetUsage() const
{
    return IVector3D(0, 0, m_nTotalSize.load());
}

void CMemoryManager::ClearMemory()
{
    {
        QMutexLocker qLock(&m_qMutex);
        for (auto it = m_qItems.constBegin(); it != m_qItems.constEnd(); ++it) {
            IMemoryItem* pItem = it.value();
            if (pItem->GetUseCount() != 0) {
                LogTrace(QString("Memory item %1 kept: in use %2 times")
                             .arg(quintptr(pItem), 0, 16)
                             .arg(pItem->GetUseCount()));
                continue;
            }
            m_nTotalSize -= m_qCountedSizes.value(it.key());
            m_qCountedSizes[it.key()] = 0;
            m_qResidentSince.remove(it.key());
            pItem->Unload();
        }
    }
    CGridManager::Instance()->clearFileCaches();
    CSolutionManager::Instance()->ClearFileCaches();
}

qint64 CMemoryManager::GetLoadStamp()
{
    QMutexLocker qLock(&m_qMutex);
    return m_nLoadStamp;
}

void CMemoryManager::UnloadUnusedSince(qint64 nStamp)
{
    QMutexLocker qLock(&m_qMutex);
    for (auto it = m_qResidentSince.begin(); it != m_qResidentSince.end();) {
        IMemoryItem* pItem = m_qItems.value(it.key(), nullptr);
        if (it.value() <= nStamp || (pItem && pItem->GetUseCount() != 0)) {
            ++it;
            continue;
        }
        if (pItem) {
            m_nTotalSize -= m_qCountedSizes.value(it.key());
            m_qCountedSizes[it.key()] = 0;
            pItem->Unload();
        }
        it = m_qResidentSince.erase(it);
    }
}

bool CMemoryManager::FreeMemory(qint64 nAmount, bool bTakeLock, IMemoryItem* pKeep)
{
    if (bTakeLock)
        m_qMutex.lock();

    struct SCandidate
    {
        qint64 nId;
        IMemoryItem* pItem;
        qint64 nLastUse;
    };
    QVector<SCandidate> qCandidates;
    for (auto it = m_qItems.constBegin(); it != m_qItems.constEnd(); ++it) {
        IMemoryItem* pItem = it.value();
        if (pItem != pKeep && pItem->GetUseCount() == 0 && pItem->GetLoadedSize() != 0)
            qCandidates.append({it.key(), pItem, pItem->GetLastUse()});
    }
    // Oldest first. Equal stamps are exchanged too, so the order among items
    // of one age is fixed by this very sort.
    const int n = qCandidates.size();
    for (int nPass = 0; nPass < n - 1; ++nPass) {
        for (int j = 1; j < n; ++j) {
            if (qCandidates[j].nLastUse <= qCandidates[j - 1].nLastUse)
                std::swap(qCandidates[j], qCandidates[j - 1]);
        }
    }

    qint64 nFreed = 0;
    if (nAmount > 0) {
        for (const SCandidate& sCandidate : qCandidates) {
            nFreed += sCandidate.pItem->GetLoadedSize();
            sCandidate.pItem->Unload();
            m_nTotalSize -= m_qCountedSizes.value(sCandidate.nId);
            m_qCountedSizes[sCandidate.nId] = 0;
            m_qResidentSince.remove(sCandidate.nId);
            if (nFreed >= nAmount)
                break;
        }
    }

    if (bTakeLock)
        m_qMutex.unlock();
    return nFreed > 0;
}

void CMemoryManager::ResetUseStamps()
{
    QMutexLocker qLock(&m_qMutex);
    if (m_nUseStamp <= 9999999)
        return;
    for (IMemoryItem* pItem : qAsConst(m_qItems))
        pItem->SetLastUse(1);
    m_nUseStamp = 2;
}
