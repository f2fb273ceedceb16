#include "grid/memorymanager.h"

#include "core/debuglog.h"
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "grid/memoryitem.h"
#include "solution/solutionmanager.h"

#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
void LogMemory(const QString& sText)
{
    CDebugLog::Instance().Print(sText, 2, true, true);
}

// Counts over positions 0..n-1.
class CCounts
{
public:
    explicit CCounts(int n, int nEach = 0) : m_q(size_t(n) + 1, 0)
    {
        for (int p = 0; p < n && nEach != 0; ++p)
            Add(p, nEach);
    }
    void Add(int p, int nBy)
    {
        for (size_t i = size_t(p) + 1; i < m_q.size(); i += i & (~i + 1))
            m_q[i] += nBy;
    }
    // The counts of the positions below p.
    int Below(int p) const
    {
        int n = 0;
        for (size_t i = size_t(p); i > 0; i -= i & (~i + 1))
            n += m_q[i];
        return n;
    }
    // The position at which the counts, from 0, first exceed k (each count
    // 0 or 1, k below their sum).
    int Find(int k) const
    {
        size_t p = 0;
        size_t nStep = 1;
        while (nStep * 2 < m_q.size())
            nStep *= 2;
        for (; nStep > 0; nStep /= 2)
            if (p + nStep < m_q.size() && m_q[p + nStep] <= k) {
                p += nStep;
                k -= m_q[p];
            }
        return int(p);
    }

private:
    std::vector<int> m_q;
};

// The order in which the exchange sort the manager used (nPasses passes
// over the candidates, each moving an item on past every following one of
// no later stamp) leaves the items of one stamp. qMembers are their places
// among the candidates, ascending; qAhead[i] the candidates of later stamps
// before member i (so ascending too). Seen from one stamp's items and those
// of later stamps, a pass turns the leading run of the stamp's items by one
// (its first going last) and turns the rest by one too (its first, a later
// item, going last): the members with j later items before them join the
// end of the run in pass j.
// The run is kept as a ring with a head, each join recorded as an insertion
// and the ring rebuilt at the end: the sort took n squared steps for every
// load that had to free memory (loading 4,000 items within a limit of 2,000
// took 17 s, 0.3 s now).
std::vector<int> StampOrder(const std::vector<int>& qMembers, const std::vector<int>& qAhead, qint64 nPasses)
{
    const int m = int(qMembers.size());
    std::vector<int> qAt(size_t(m), 0);
    int nSize = 0;
    qint64 nHead = 0;
    qint64 nPass = 0;
    for (int i = 0; i < m;) {
        const qint64 j = qAhead[size_t(i)];
        // Passes nPass + 1 to j each turn the run; pass j then adds these.
        if (nSize > 0)
            nHead = (nHead + (j - nPass)) % nSize;
        int nAt = int(nHead);
        for (; i < m && qAhead[size_t(i)] == j; ++i, ++nSize)
            qAt[size_t(i)] = nAt++;
        nHead = nAt % nSize;
        nPass = j;
    }
    if (m > 0)
        nHead = (nHead + (nPasses - nPass)) % m;
    // The last inserted takes its place among all; each earlier one its place
    // among those still free.
    std::vector<int> qRing(size_t(m), 0);
    CCounts qFree(m, 1);
    for (int i = m - 1; i >= 0; --i) {
        const int p = qFree.Find(qAt[size_t(i)]);
        qFree.Add(p, -1);
        qRing[size_t(p)] = qMembers[size_t(i)];
    }
    std::rotate(qRing.begin(), qRing.begin() + nHead, qRing.end());
    return qRing;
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
    pItem->SetMemoryId(nId);
    pItem->SetCountedSize(0);
    pItem->SetResidentSince(0);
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
    m_nTotalSize -= pItem->GetCountedSize();
    pItem->SetCountedSize(0);
    pItem->SetResidentSince(0);
}

IMemoryItem* CMemoryManager::GetItem(qint64 nId, bool bAcquire)
{
    QMutexLocker qLock(&m_qMutex);
    IMemoryItem* pItem = m_qItems.value(nId, nullptr);
    if (pItem && bAcquire)
        NoteUse(pItem);
    return pItem;
}

void CMemoryManager::AcquireItem(qint64 nId)
{
    QMutexLocker qLock(&m_qMutex);
    if (IMemoryItem* pItem = m_qItems.value(nId, nullptr))
        NoteUse(pItem);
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
        const qint64 nCounted = pItem->GetCountedSize();
        if (nCounted == 0 && nLoaded != 0)
            pItem->SetResidentSince(++m_nLoadStamp);
        m_nTotalSize += nLoaded - nCounted;
        pItem->SetCountedSize(nLoaded);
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
            m_nTotalSize -= pItem->GetCountedSize();
            pItem->SetCountedSize(0);
            pItem->SetResidentSince(0);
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
    for (IMemoryItem* pItem : qAsConst(m_qItems)) {
        const qint64 nSince = pItem->GetResidentSince();
        if (nSince == 0 || nSince <= nStamp || pItem->GetUseCount() != 0)
            continue;
        m_nTotalSize -= pItem->GetCountedSize();
        pItem->SetCountedSize(0);
        pItem->Unload();
        pItem->SetResidentSince(0);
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
    // Oldest first, stamp by stamp, as far as needed: a load within the
    // limit mostly frees one item. Among items of one stamp, the order an
    // exchange sort of n - 1 passes that exchanged equal stamps too gave
    // them (StampOrder).
    const int n = qCandidates.size();
    qint64 nFreed = 0;
    if (nAmount > 0 && n > 0) {
        const auto fnAfter = [&qCandidates](int a, int b) {
            const qint64 nA = qCandidates[a].nLastUse;
            const qint64 nB = qCandidates[b].nLastUse;
            return nA != nB ? nA > nB : a > b;
        };
        std::vector<int> qHeap(size_t(n), 0);
        std::iota(qHeap.begin(), qHeap.end(), 0);
        std::make_heap(qHeap.begin(), qHeap.end(), fnAfter);
        // The candidates of the stamps taken so far.
        CCounts qTaken(n);
        std::vector<int> qMembers;
        std::vector<int> qAhead;
        while (!qHeap.empty() && nFreed < nAmount) {
            const qint64 nStamp = qCandidates[qHeap.front()].nLastUse;
            qMembers.clear();
            while (!qHeap.empty() && qCandidates[qHeap.front()].nLastUse == nStamp) {
                std::pop_heap(qHeap.begin(), qHeap.end(), fnAfter);
                qMembers.push_back(qHeap.back());
                qHeap.pop_back();
                qTaken.Add(qMembers.back(), 1);
            }
            qAhead.clear();
            for (int p : qMembers)
                qAhead.push_back(p - qTaken.Below(p));
            for (int p : StampOrder(qMembers, qAhead, n - 1)) {
                const SCandidate& sCandidate = qCandidates[p];
                nFreed += sCandidate.pItem->GetLoadedSize();
                sCandidate.pItem->Unload();
                m_nTotalSize -= sCandidate.pItem->GetCountedSize();
                sCandidate.pItem->SetCountedSize(0);
                sCandidate.pItem->SetResidentSince(0);
                if (nFreed >= nAmount)
                    break;
            }
        }
    }

    if (bTakeLock)
        m_qMutex.unlock();
    return nFreed > 0;
}

void CMemoryManager::NoteUse(IMemoryItem* pItem)
{
    pItem->SetUseCount(pItem->GetUseCount() + 1);
    pItem->SetLastUse(m_nUseStamp++);
    // Stamps start again before they pass what an item's record holds.
    if (m_nUseStamp <= 9999999)
        return;
    for (IMemoryItem* p : qAsConst(m_qItems))
        p->SetLastUse(1);
    m_nUseStamp = 2;
}
