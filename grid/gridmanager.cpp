/*
 * Keeps each grid as a chain of layers (mask, optional flipped view, transform view) and hands
 * grids out by simulation, item, sub id and time. Adding a grid builds its chain under a new id
 * and files that id in the simulation's record; a look-up turns the selected ids into one grid, a
 * blend or a pack. Handing out raises a hold count that disposeGrid lowers, so a chain released
 * while held waits as retired. Changes to records, flips and transforms move a global count, which
 * makes look-ups remembered per thread stale.
 */
#include "grid/gridmanager.h"

#include "core/debuglog.h"
#include "grid/grid.h"
#include "grid/gridviews.h"
#include "grid/memorymanager.h"

#include <QMutexLocker>

#include <atomic>
#include <cstring>

namespace {
// Moved by every change of any manager's records or transforms: a look-up
// remembered under another count is not used.
std::atomic<quint64> g_nRecordChanges{1};

bool SameTime(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The last look-ups of one thread.
struct SSelectionMemo
{
    const CGridManager* m_pManager = nullptr;
    // Zero matches no real look-up, since the global count starts at 1 and only grows; an unused
    // slot is therefore never taken for a hit.
    quint64 m_nChanges = 0;
    qint64 m_nSimulationId = 0;
    qint64 m_nItemId = 0;
    qint64 m_nSubId = 0;
    double m_dTime = 0.0;
};
// Slots per thread, refilled in turn; a fifth distinct look-up overwrites the oldest one.
constexpr int MemoSize = 4;

// Moves the count as a change begins and once it is done: a look-up that
// another thread made meanwhile is not used after it.
struct SRecordsChange
{
    // With the count at 7, a change makes it 8 while it runs and 9 at its end, so a look-up stored
    // midway under 8 misses afterwards. Nested changes just add further steps.
    SRecordsChange() { g_nRecordChanges.fetch_add(1, std::memory_order_relaxed); }
    ~SRecordsChange() { g_nRecordChanges.fetch_add(1, std::memory_order_release); }
    SRecordsChange(const SRecordsChange&) = delete;
    SRecordsChange& operator=(const SRecordsChange&) = delete;
};
} // namespace

// Lets code outside keep its own remembered results: a result stored with this number is current
// only while the number stays the same. The acquire load pairs with the release at the end of a
// change, so whoever sees the new count also sees the changed records.
quint64 CGridManager::recordChanges()
{
    return g_nRecordChanges.load(std::memory_order_acquire);
}


// Finds the grid ids for a simulation, item, sub id and time, first among this thread's last few
// answers, then from the simulation's record. The pointer leads into a thread-local slot that
// later look-ups on the same thread may refill, so copy the list before doing anything that may
// look up again. Null means the simulation is unknown; a known one without matching grids gives an
// empty list.
const CGridManager::SSelection* CGridManager::selection(const qint64& nSimulationId, const qint64& nItemId,
                                                        const qint64& nSubId, const double& dTime)
{
    thread_local SSelectionMemo t_sKeys[MemoSize];
    thread_local SSelection t_sValues[MemoSize];
    thread_local int t_nNext = 0;
    // Read before the records are: if a change comes in between, the answer is stored under the
    // old count and is not used again.
    const quint64 nChanges = g_nRecordChanges.load(std::memory_order_acquire);
    for (int i = 0; i < MemoSize; ++i) {
        const SSelectionMemo& k = t_sKeys[i];
        if (k.m_pManager == this && k.m_nChanges == nChanges && k.m_nSimulationId == nSimulationId
            && k.m_nItemId == nItemId && k.m_nSubId == nSubId && SameTime(k.m_dTime, dTime))
            return &t_sValues[i];
    }
    CSimulationGrid* pSimulation = findSimulation(nSimulationId);
    // Leaves before a slot is taken, so an unknown simulation displaces no remembered answer and
    // is searched for again next time.
    if (!pSimulation)
        return nullptr;
    const int i = t_nNext;
    t_nNext = (t_nNext + 1) % MemoSize;
    SSelection& v = t_sValues[i];
    v.m_qList = pSimulation->selectGrids(nItemId, nSubId, false, dTime);
    // -1 means not yet worked out; commonTransform fills it in on first demand, and a refilled
    // slot must not keep the previous selection's answer.
    v.m_nCommon = -1;
    SSelectionMemo& k = t_sKeys[i];
    k.m_pManager = this;
    k.m_nChanges = nChanges;
    k.m_nSimulationId = nSimulationId;
    k.m_nItemId = nItemId;
    k.m_nSubId = nSubId;
    k.m_dTime = dTime;
    return &v;
}

CGridManager::CGridManager() : QObject(nullptr)
{
    // The memory manager must outlive the storage grids this one deletes at
    // exit: make sure it is built first, so that it is destroyed last.
    CMemoryManager::Instance();
}

// Deletes the chains whatever their hold counts, so grids handed out earlier must not be used once
// the manager is gone. The records go first, then the chains still in the live table, then the
// retired ones.
CGridManager::~CGridManager()
{
    const SRecordsChange qChange;
    for (int n = m_qSimulationGrids.size() - 1; n >= 0; --n)
        m_qSimulationGrids[n].removeGrids(-1, -1);
    for (auto it = m_qChains.begin(); it != m_qChains.end(); ++it)
        DeleteChain(it.value());
    for (auto it = m_qRetiredChains.begin(); it != m_qRetiredChains.end(); ++it)
        DeleteChain(it.value());
}

// Built on first use; C++ makes the initialisation of a local static happen once even when several
// threads arrive together.
CGridManager* CGridManager::Instance()
{
    static CGridManager s_qManager;
    return &s_qManager;
}

// Deletes from the outermost layer inwards, so no view outlives the layer it reads from. The
// flipped view is null until a first flip, which delete accepts. The chain is then emptied, so a
// table entry passed by reference keeps no dangling pointers.
void CGridManager::DeleteChain(SGridChain& sChain)
{
    delete sChain.m_pTransform;
    delete sChain.m_pFlipped;
    delete sChain.m_pMask;
    sChain = SGridChain();
}

// ------------------------------------------------------------ registration

qint64 CGridManager::registerGrid(CGridMask* pMask)
{
    // Takes over the mask: from here on it belongs to the chain and is deleted with it.
    const SRecordsChange qChange;
    const qint64 nGridId = m_nNextGridId;
    m_nNextGridId += 2;
    SGridChain sChain;
    sChain.m_pMask = pMask;
    sChain.m_pTransform = CTransformGrid::OverUnflippedMask(pMask, STransform());
    // The layers share one id, so disposeGrid finds the chain from whichever layer was handed out.
    // A flipped view made later gets the same id.
    pMask->SetGridId(nGridId);
    sChain.m_pTransform->SetGridId(nGridId);
    {
        // Only the insertion needs the lock; until then no other thread can reach the new chain.
        QMutexLocker qLock(&m_qHoldMutex);
        m_qChains.insert(nGridId, sChain);
    }
    return nGridId;
}

// The id list and the record list run in parallel: the position of an id is the position of its
// record. The pointer is good only until a simulation is appended, as that may move the records.
CSimulationGrid* CGridManager::findSimulation(const qint64& nSimulationId)
{
    const int nAt = m_qSimulationIds.indexOf(nSimulationId);
    return nAt < 0 ? nullptr : &m_qSimulationGrids[nAt];
}

const CSimulationGrid* CGridManager::simulationRecord(const qint64& nSimulationId) const
{
    const int nAt = m_qSimulationIds.indexOf(nSimulationId);
    return nAt < 0 ? nullptr : &m_qSimulationGrids.at(nAt);
}

// Registers the chain first, because the record stores its id. A simulation comes into being with
// its first grid.
qint64 CGridManager::addGrid(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId,
                             CGridMask* pMask, const IVector3D& nFirstKey, const IVector3D& nSecondKey,
                             const double& dTime)
{
    const qint64 nGridId = registerGrid(pMask);
    const SRecordsChange qChange;
    if (!findSimulation(nSimulationId)) {
        m_qSimulationIds << nSimulationId;
        m_qSimulationGrids << CSimulationGrid(this);
    }
    // Searched again rather than kept from the test above, since appending a record may have moved
    // the others.
    findSimulation(nSimulationId)->addGrid(nItemId, nSubId, nFirstKey, nSecondKey, nGridId, dTime);
    return nGridId;
}

qint64 CGridManager::addStructuredGrid(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId,
                                       const QString& sFileName, const qint64& nBlockIndex, const double& dTime,
                                       const IVector3D& nDimensions, const IVector3D& nOrigin)
{
    CGridMask* pMask = new CGridMask;
    // Drops what is remembered about files, for every file and not just this one, so that the new
    // grid is read against the file as it is now.
    clearFileCaches();
    pMask->SetSource(sFileName, nBlockIndex, nDimensions, nOrigin, true);
    // The dimensions and the origin also serve as the two keys under which the record files the
    // grid.
    return addGrid(nSimulationId, nItemId, nSubId, pMask, nDimensions, nOrigin, dTime);
}

qint64 CGridManager::addUnstructuredGrid(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId,
                                         const QString& sFileName, const IVector3D& nFirstKey,
                                         const IVector3D& nSecondKey, const double& dTime)
{
    // The plain form is block 0 of the file.
    return addUnstructuredGridIndexed(nSimulationId, nItemId, nSubId, sFileName, 0, nFirstKey, nSecondKey, dTime);
}

qint64 CGridManager::addUnstructuredGridIndexed(const qint64& nSimulationId, const qint64& nItemId,
                                                const qint64& nSubId, const QString& sFileName,
                                                const qint64& nBlockIndex, const IVector3D& nFirstKey,
                                                const IVector3D& nSecondKey, const double& dTime)
{
    CGridMask* pMask = new CGridMask;
    clearFileCaches();
    pMask->SetSource(sFileName, nBlockIndex, nFirstKey, nSecondKey, false);
    return addGrid(nSimulationId, nItemId, nSubId, pMask, nFirstKey, nSecondKey, dTime);
}

// ------------------------------------------------------------------ look-up

IGrid* CGridManager::handOut(IGrid* pTop, qint64 nGridId)
{
    if (!pTop->IsGridCreated())
        pTop->CreateGrid();
    IGrid* pResult = pTop->GetStorageGrid();
    {
        QMutexLocker qLock(&m_qHoldMutex);
        auto it = m_qChains.find(nGridId);
        if (it != m_qChains.end())
            ++it->m_nHeld;
    }
    // Comes after the chain's count is raised: a releaseGrid running in between already sees the
    // hold and retires the chain instead of deleting it.
    CMemoryManager::Instance()->AcquireItem(pResult->GetMemoryId());
    return pResult;
}

// The chain without its transform: the flipped view once a flip has been made, otherwise the mask
// itself. Null for an id that is not in the live table, which includes retired chains.
IGrid* CGridManager::FlippedOf(qint64 nGridId) const
{
    const auto it = m_qChains.constFind(nGridId);
    if (it == m_qChains.cend())
        return nullptr;
    return it->m_pFlipped ? static_cast<IGrid*>(it->m_pFlipped) : it->m_pMask;
}

IGrid* CGridManager::getFlippedGrid(const qint64& nGridId)
{
    IGrid* pFlipped = FlippedOf(nGridId);
    return pFlipped ? handOut(pFlipped, nGridId) : nullptr;
}

IGrid* CGridManager::getTransformedGrid(const qint64& nGridId)
{
    CTransformGrid* pTransform = TransformOf(nGridId);
    return pTransform ? handOut(pTransform, nGridId) : nullptr;
}

// Reads the name from the storage layer without taking a hold, so there is nothing to dispose. An
// unknown id gives an empty string.
QString CGridManager::getGridFileName(const qint64& nGridId)
{
    IGrid* pFlipped = FlippedOf(nGridId);
    if (!pFlipped)
        return QString();
    if (!pFlipped->IsGridCreated())
        pFlipped->CreateGrid();
    return pFlipped->GetStorageGrid()->GetFileName();
}

// An unknown id gives a default transform, the same answer as a grid whose transform was never
// set.
STransform CGridManager::getGridTransform(const qint64& nGridId)
{
    CTransformGrid* pTransform = TransformOf(nGridId);
    return pTransform ? pTransform->GetTransform() : STransform();
}

// Tells whether the grids of a selection can be handed out untransformed with one transform for
// them all. Transforms are compared by their text, each against that of the first grid. A list of
// no or one triple is accepted without reading a transform.
bool CGridManager::hasCommonTransform(const SGridSelection& qList)
{
    if (qList.size() <= 1)
        return true;
    const QString sReference = getGridTransform(qint64(qList.first().x)).ToString();
    for (const DVector3D& d : qList) {
        const qint64 a = qint64(d.x);
        const qint64 b = qint64(d.y);
        if (getGridTransform(a).ToString() != sReference)
            return false;
        // A triple that names the same grid twice was settled by the test before.
        if (b != a && getGridTransform(b).ToString() != sReference)
            return false;
    }
    return true;
}

// Turns selection triples into one grid. x and y are grid ids and z is the blend value: (5, 7,
// 0.25) gives a blend of grids 5 and 7 at 0.25, (5, 5, 0) gives grid 5 alone. The result holds
// every grid in it, so the caller disposes the result once.
IGrid* CGridManager::buildGrid(const SGridSelection& qList, bool bThroughTransforms)
{
    // The grid of one selection triple, null when its first grid is missing.
    const auto fnLevel = [&](const DVector3D& d) -> IGrid* {
        const qint64 a = qint64(d.x);
        const qint64 b = qint64(d.y);
        IGrid* pA = bThroughTransforms ? getTransformedGrid(a) : getFlippedGrid(a);
        if (!pA)
            return nullptr;
        IGrid* pB = nullptr;
        if (b != a)
            pB = bThroughTransforms ? getTransformedGrid(b) : getFlippedGrid(b);
        // Two levels of other point counts (a grid that changed its vertices
        // between steps) have no blend: the time keeps the earlier level.
        if (pB && pB->GetPointCount() != pA->GetPointCount()) {
            // The second level was already counted as held by its look-up, so it has to be given
            // back before it is dropped.
            pB->Dispose();
            pB = nullptr;
        }
        return pB ? static_cast<IGrid*>(new CInterpGrid(pA, pB, d.z)) : pA;
    };
    // One triple (a zone's grid at most times): no list is made for it.
    if (qList.size() == 1)
        return fnLevel(qList.first());
    QList<IGrid*> qGrids;
    for (const DVector3D& d : qList)
        if (IGrid* p = fnLevel(d))
            qGrids << p;
    // Triples whose first grid is missing were left out, so the list can be empty although the
    // selection was not.
    if (qGrids.isEmpty())
        return nullptr;
    // A single survivor is returned bare; callers cannot count on getting a pack.
    if (qGrids.size() == 1)
        return qGrids.first();
    return new CGridPack(qGrids);
}

// Grids under one common transform come back without it, and the caller can fetch it with
// getItemTransform; only when the transforms differ is each grid taken through its own. Null when
// the simulation is unknown or nothing is selected.
IGrid* CGridManager::getGrid(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId,
                             const double& dTime)
{
    const SSelection* pSelection = selection(nSimulationId, nItemId, nSubId, dTime);
    if (!pSelection) {
        if (IsTracing())
            LogTrace(QString("getGrid: simulation %1 NOT FOUND in list of %2").arg(nSimulationId).arg(m_qSimulationIds.size()));
        return nullptr;
    }
    const SGridSelection& qList = pSelection->m_qList;
    if (qList.isEmpty() && nItemId == 1 && IsTracing()) {
        LogTrace(QString("getGrid: gridIdList EMPTY for simId=%1 itemId=%2 subId=%3 time=%4, simListSize=%5")
                     .arg(nSimulationId)
                     .arg(nItemId)
                     .arg(nSubId)
                     .arg(QString::number(dTime, 'g', 6))
                     .arg(m_qSimulationIds.size()));
    }
    // (A copy: the build may look up others.)
    return buildGrid(SGridSelection(qList), !commonTransform(*pSelection));
}

// Works the answer out once per remembered selection and keeps it there, as comparing transforms
// as text for every look-up would be costly. A changed transform moves the global count, which
// leads to a fresh selection with the answer open again.
bool CGridManager::commonTransform(const SSelection& sSelection)
{
    if (sSelection.m_nCommon < 0)
        sSelection.m_nCommon = hasCommonTransform(sSelection.m_qList) ? 1 : 0;
    return sSelection.m_nCommon == 1;
}

// Returns a copy, which stays valid when the remembered slot is refilled.
SGridSelection CGridManager::getGridLevels(const qint64& nSimulationId, const qint64& nItemId,
                                          const qint64& nSubId, const double& dTime)
{
    const SSelection* pSelection = selection(nSimulationId, nItemId, nSubId, dTime);
    return pSelection ? pSelection->m_qList : SGridSelection();
}

// Takes every sub id (-1) and goes through the transforms even when they agree, so nothing is left
// for the caller to apply. Despite the name, an item with one grid gets that grid and not a pack.
IGrid* CGridManager::getGridPack(const qint64& nSimulationId, const qint64& nItemId, const double& dTime)
{
    CSimulationGrid* pSimulation = findSimulation(nSimulationId);
    if (!pSimulation)
        return nullptr;
    return buildGrid(pSimulation->selectGrids(nItemId, -1, false, dTime), true);
}

// Null stands for three cases: unknown simulation, no grids at this time, or grids whose
// transforms differ. In the last case getGrid has already applied them.
std::shared_ptr<const STransform> CGridManager::getItemTransformRecord(const qint64& nSimulationId,
                                                                      const qint64& nItemId, const double& dTime)
{
    const SSelection* pSelection = selection(nSimulationId, nItemId, -1, dTime);
    if (!pSelection || pSelection->m_qList.isEmpty() || !commonTransform(*pSelection))
        return nullptr;
    // The first grid's, as getGridTransform reads it.
    CTransformGrid* pTransform = TransformOf(qint64(pSelection->m_qList.first().x));
    return pTransform ? pTransform->TransformRecord() : nullptr;
}

STransform CGridManager::getItemTransform(const qint64& nSimulationId, const qint64& nItemId, const double& dTime)
{
    const SSelection* pSelection = selection(nSimulationId, nItemId, -1, dTime);
    // A default transform here also covers differing transforms, where getGrid hands out grids
    // already transformed and a second one would move them twice.
    if (!pSelection || pSelection->m_qList.isEmpty() || !commonTransform(*pSelection))
        return STransform();
    // The transform of the first grid, as the last look-up under the same
    // records found it.
    thread_local const CGridManager* t_pManager = nullptr;
    thread_local quint64 t_nChanges = 0;
    thread_local qint64 t_nGridId = 0;
    thread_local STransform t_sTransform;
    const qint64 nGridId = qint64(pSelection->m_qList.first().x);
    // Read before the transform, so a change arriving in between leaves the kept copy under an old
    // count and it is fetched again.
    const quint64 nChanges = g_nRecordChanges.load(std::memory_order_acquire);
    if (t_pManager != this || t_nChanges != nChanges || t_nGridId != nGridId) {
        t_sTransform = getGridTransform(nGridId);
        t_pManager = this;
        t_nChanges = nChanges;
        t_nGridId = nGridId;
    }
    return t_sTransform;
}

QStringList CGridManager::getItemFileNames(const qint64& nSimulationId, const qint64& nItemId)
{
    CSimulationGrid* pSimulation = findSimulation(nSimulationId);
    return pSimulation ? pSimulation->getFileNames(nItemId) : QStringList();
}

// Goes through every level of every block region in the simulation and lists each changed file
// once, however many grids share it. Ids without a live chain are passed over.
QStringList CGridManager::getChangedGridFiles(const qint64& nSimulationId)
{
    QStringList qFiles;
    const CSimulationGrid* pSimulation = simulationRecord(nSimulationId);
    if (!pSimulation)
        return qFiles;
    for (const CItemGrid& qItem : pSimulation->itemGrids())
        for (int i = 0; i < qItem.innerCount(); ++i)
            for (int l = 0; l < qItem.innerAt(i).levelCount(); ++l) {
                const auto it = m_qChains.constFind(qItem.innerAt(i).gridIdAt(l));
                CGridMask* pMask = it == m_qChains.cend() ? nullptr : it->m_pMask;
                if (pMask && pMask->IsFileChanged() && !qFiles.contains(pMask->GetFileName()))
                    qFiles << pMask->GetFileName();
            }
    return qFiles;
}

// ------------------------------------------------------------------ changes

void CGridManager::toggleGridFlip(const qint64& nGridId, const int& nAxis)
{
    const SRecordsChange qChange;
    CTransformGrid* pTransform = TransformOf(nGridId);
    if (!pTransform)
        return;
    if (nAxis < 0 || nAxis > 2)
        return;
    // The transform view reads either the mask or a flipped view; the cast gives null as long as
    // no flip has been made.
    auto* pFlipped = dynamic_cast<CFlippedGrid*>(pTransform->GetSourceGrid());
    if (!pFlipped) {
        // The first flip: the chain's flipped view, between its mask and
        // its transform view.
        QMutexLocker qLock(&m_qHoldMutex);
        const auto it = m_qChains.find(nGridId);
        pFlipped = new CFlippedGrid(it->m_pMask);
        pFlipped->SetGridId(nGridId);
        pTransform->InsertFlippedView(pFlipped);
        // Recorded in the chain so that FlippedOf finds the view and DeleteChain frees it.
        it->m_pFlipped = pFlipped;
    }
    pFlipped->ToggleFlip(nAxis);
}

void CGridManager::setGridTransform(const qint64& nGridId, const STransform& qTransform)
{
    const SRecordsChange qChange;
    CTransformGrid* pTransform = TransformOf(nGridId);
    if (pTransform)
        pTransform->SetTransform(qTransform);
}

void CGridManager::setItemFlip(const qint64& nSimulationId, const qint64& nItemId, const int& nAxis)
{
    CSimulationGrid* pSimulation = findSimulation(nSimulationId);
    if (!pSimulation)
        return;
    // Only the first id of each triple is toggled: where both ids are the same grid, toggling the
    // second too would apply the flip twice.
    for (const DVector3D& d : pSimulation->selectGrids(nItemId, -1, true, 0.0))
        toggleGridFlip(qint64(d.x), nAxis);
}

void CGridManager::setItemTransform(const qint64& nSimulationId, const qint64& nItemId, const STransform& qTransform)
{
    CSimulationGrid* pSimulation = findSimulation(nSimulationId);
    if (!pSimulation)
        return;
    // Every level of every block region: an item read as a time series moves
    // as a whole, whatever time the views show.
    const CItemGrid* pItem = pSimulation->itemGrid(nItemId);
    if (!pItem)
        return;
    // setGridTransform moves the global count itself, so none is moved here. Three block regions
    // of ten levels make 30 calls and raise it by 60.
    for (int i = 0; i < pItem->innerCount(); ++i)
        for (int l = 0; l < pItem->innerAt(i).levelCount(); ++l)
            setGridTransform(pItem->innerAt(i).gridIdAt(l), qTransform);
}

void CGridManager::removeItemGrids(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId)
{
    const SRecordsChange qChange;
    CSimulationGrid* pSimulation = findSimulation(nSimulationId);
    if (pSimulation)
        pSimulation->removeGrids(nItemId, nSubId);
}

void CGridManager::updateGridTimes(const qint64& nSimulationId, const QStringList& qFileNames,
                                   const QList<qint64>& qTimeCodes)
{
    const SRecordsChange qChange;
    CSimulationGrid* pSimulation = findSimulation(nSimulationId);
    if (pSimulation)
        pSimulation->updateTimes(qFileNames, qTimeCodes);
}

// Takes the id out of the live table at once, so look-ups no longer find it, but deletes the
// layers only if nobody uses them. An unknown or already released id does nothing.
void CGridManager::releaseGrid(const qint64& nGridId)
{
    const SRecordsChange qChange;
    // The table searched once: a closing case releases its grids by the
    // hundred thousand.
    SGridChain sChain;
    {
        QMutexLocker qLock(&m_qHoldMutex);
        const auto it = m_qChains.find(nGridId);
        if (it == m_qChains.end())
            return;
        // Copied before the erase, which invalidates the iterator.
        sChain = *it;
        m_qChains.erase(it);
        // A chain that a caller still holds (directly, or inside a blend or
        // a pack) stays alive until its last grid is disposed.
        const qint64 nUses = CMemoryManager::Instance()->GetItemUseCount(sChain.m_pMask->GetMemoryId());
        if (sChain.m_nHeld > 0 || nUses > 0) {
            m_qRetiredChains.insert(nGridId, sChain);
            return;
        }
    }
    // Runs after the lock is let go, so other threads need not wait for the layers to be freed.
    DeleteChain(sChain);
}

// Gives back one hold. A live chain stays in its table even at zero holds; a retired one is
// deleted when the last hold and the last memory use are gone. With two holds on a retired chain,
// the first call leaves one and returns, the second reaches zero and deletes. The grid may be gone
// afterwards, so the caller must not touch it.
void CGridManager::disposeGrid(IGrid* pGrid)
{
    if (!pGrid)
        return;
    const qint64 nGridId = pGrid->GetGridId();
    SGridChain sDone;
    {
        QMutexLocker qLock(&m_qHoldMutex);
        // A hand-back without a matching hand-out (a grid disposed twice, or
        // one that did not come from a look-up) changes no count.
        auto it = m_qChains.find(nGridId);
        if (it != m_qChains.end()) {
            if (it->m_nHeld > 0) {
                --it->m_nHeld;
                CMemoryManager::Instance()->ReleaseItem(pGrid->GetMemoryId());
            }
            return;
        }
        auto jt = m_qRetiredChains.find(nGridId);
        if (jt == m_qRetiredChains.end() || jt->m_nHeld <= 0)
            return;
        --jt->m_nHeld;
        CMemoryManager::Instance()->ReleaseItem(pGrid->GetMemoryId());
        if (jt->m_nHeld > 0 || CMemoryManager::Instance()->GetItemUseCount(pGrid->GetMemoryId()) > 0)
            return;
        // Taken out under the lock, so only one thread can end up deleting the chain.
        sDone = m_qRetiredChains.take(nGridId);
    }
    DeleteChain(sDone);
}

qint64 CGridManager::heldGridCount(const qint64& nGridId)
{
    QMutexLocker qLock(&m_qHoldMutex);
    if (m_qChains.contains(nGridId))
        return m_qChains.value(nGridId).m_nHeld;
    // An id in neither table yields the count of a default chain.
    return m_qRetiredChains.value(nGridId).m_nHeld;
}

// Counts holds, not grids: one grid handed out three times adds three. Retired chains are
// included, as their holders have yet to give them back.
qint64 CGridManager::totalHeldGridCount()
{
    QMutexLocker qLock(&m_qHoldMutex);
    qint64 n = 0;
    for (const SGridChain& s : qAsConst(m_qChains))
        n += s.m_nHeld;
    for (const SGridChain& s : qAsConst(m_qRetiredChains))
        n += s.m_nHeld;
    return n;
}

int CGridManager::retiredGridCount()
{
    QMutexLocker qLock(&m_qHoldMutex);
    return m_qRetiredChains.size();
}

// -------------------------------------------------------------- file caches
SPlot3DFileFormat CGridManager::getFileFormat(const QString& sFileName)
{
    QMutexLocker qLock(&m_qCacheMutex);
    return m_qGridFileFormats.value(sFileName, SPlot3DFileFormat());
}

// The three tables are emptied together under one lock, so none keeps entries about a file that
// the others have forgotten.
void CGridManager::clearFileCaches()
{
    QMutexLocker qLock(&m_qCacheMutex);
    m_qGridFileTypes.clear();
    m_qGridFileDimensions.clear();
    m_qGridFileFormats.clear();
}

qint32 CGridManager::getCachedFileType(const QString& sFileName)
{
    QMutexLocker qLock(&m_qCacheMutex);
    // 0 is the answer for a file that has no entry.
    return m_qGridFileTypes.value(sFileName, 0);
}

void CGridManager::setCachedFileType(const QString& sFileName, qint32 nType)
{
    QMutexLocker qLock(&m_qCacheMutex);
    m_qGridFileTypes.insert(sFileName, nType);
}

QVector<IVector3D> CGridManager::getCachedFileDimensions(const QString& sFileName)
{
    QMutexLocker qLock(&m_qCacheMutex);
    // An empty list means no entry. The copy shares its data with the cached list, which is how
    // BlockStart recognises the same list without comparing its blocks.
    return m_qGridFileDimensions.value(sFileName);
}

void CGridManager::setCachedFileDimensions(const QString& sFileName, const QVector<IVector3D>& qDimensions)
{
    QMutexLocker qLock(&m_qCacheMutex);
    // Replacing the list also ends the use of block starts summed from the old one, because the
    // new list does not share its data.
    m_qGridFileDimensions.insert(sFileName, qDimensions);
}

bool CGridManager::hasCachedFileFormat(const QString& sFileName)
{
    QMutexLocker qLock(&m_qCacheMutex);
    return m_qGridFileFormats.contains(sFileName);
}

void CGridManager::setCachedFileFormat(const QString& sFileName, const SPlot3DFileFormat& sFormat)
{
    QMutexLocker qLock(&m_qCacheMutex);
    m_qGridFileFormats.insert(sFileName, sFormat);
}

