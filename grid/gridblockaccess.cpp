/*
 * Serves structured blocks the coordinates of their grids as raw array pointers, with a short
 * most-recently-used list in front of the grid manager. A look-up fetches the grid from the
 * manager, compares its signature with the remembered entry, and either hands out that entry or
 * extracts a new one by lending or copying the arrays. A handed-out SBlockGrid shares ownership of
 * its arrays through pKeep, so dropping an entry leaves earlier readers intact. One mutex guards
 * the list, and each grid fetched from the manager is given back with Dispose exactly once.
 */
#include "grid/gridblockaccess.h"

#include "core/debuglog.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/gridprecision.h"
#include "grid/gridviews.h"
#include "grid/largearray.h"
#include "solution/solutionmanager.h"

#include <QDataStream>
#include <QMutexLocker>

namespace {

// Not owned. Null until SetBlockGridAccess is called, and again once the installed
// CGridBlockAccess is destroyed.
IBlockGridAccess* g_pBlockGridAccess = nullptr;

// A grid held while SBlockGrids point into its own arrays.
struct SHeldGrid
{
    // Takes over one hold on the grid. Keep it in a shared_ptr: a plain copy would call Dispose a
    // second time.
    explicit SHeldGrid(IGrid* p) : pGrid(p) {}
    ~SHeldGrid()
    {
        if (pGrid)
            pGrid->Dispose();
    }
    IGrid* pGrid;
};

// Double copies of a grid's coordinates.
struct SCopiedGrid
{
    explicit SCopiedGrid(qint64 n) : nCount(n) { AllocateLargeArraysOf(pArrays, n); }
    ~SCopiedGrid()
    {
        // Checked one by one, so a set that was only partly allocated is released as well.
        for (double*& p : pArrays)
            if (p)
                FreeLargeArrayOf(p, nCount);
    }
    bool IsValid() const { return pArrays[0] && pArrays[1] && pArrays[2]; }
    qint64 nCount;
    double* pArrays[3] = {nullptr, nullptr, nullptr};
};

// What keeps a grid's arrays alive once a double copy joins a lent grid.
struct SKeptTogether
{
    std::shared_ptr<const void> pFirst;
    std::shared_ptr<const void> pSecond;
};

// The coordinate bytes an entry holds, lent or copied.
qint64 HeldBytes(const SBlockGrid& s)
{
    // 24 bytes a point for doubles plus 12 for floats: a lent single-precision grid of 1,000,000
    // points counts 12,000,000 bytes, and 36,000,000 once a double copy has joined it.
    return (s.pX ? 3 * qint64(sizeof(double)) : 0) * s.nPointCount +
           (s.pfX ? 3 * qint64(sizeof(float)) : 0) * s.nPointCount;
}

bool SameTime(double a, double b)
{
    // The tolerance is relative: 1000 and 1000.0000000005 are the same time (5e-10 against 1e-9),
    // while 0 matches only 0.
    return a == b || qAbs(a - b) <= 1e-12 * qMax(qAbs(a), qAbs(b));
}

} // namespace

IBlockGridAccess* BlockGridAccess()
{
    return g_pBlockGridAccess;
}

void SetBlockGridAccess(IBlockGridAccess* pAccess)
{
    g_pBlockGridAccess = pAccess;
}

CGridBlockAccess::CGridBlockAccess(CGridManager* pGrids, CSolutionManager* pSolutions, qint64 nCacheBytes)
    : m_pGrids(pGrids), m_pSolutions(pSolutions), m_nCacheBytes(nCacheBytes)
{
}

CGridBlockAccess::~CGridBlockAccess()
{
    // Another access may have been installed since, so only this object's own registration is
    // withdrawn.
    if (BlockGridAccess() == this)
        SetBlockGridAccess(nullptr);
    Clear();
}

QByteArray CGridBlockAccess::Signature(IGrid* pGrid) const
{
    QByteArray qSignature;
    QDataStream s(&qSignature, QIODevice::WriteOnly);
    // Blends and packs are made anew for every request: their parts say
    // what they show. The views of a registered grid are kept by the
    // manager: the object, its flips and its transform.
    if (auto* pBlend = dynamic_cast<CInterpGrid*>(pGrid)) {
        // A nested signature is streamed as a QByteArray, which writes its length first, so
        // neighbouring parts cannot run together.
        s << QByteArray("blend") << pBlend->GetFirstWeight() << Signature(pBlend->GetFirstGrid());
        if (pBlend->GetSecondGrid())
            s << Signature(pBlend->GetSecondGrid());
        return qSignature;
    }
    if (auto* pPack = dynamic_cast<CGridPack*>(pGrid)) {
        s << QByteArray("pack");
        for (IGrid* p : pPack->GetGrids())
            s << Signature(p);
        return qSignature;
    }
    // An address can be used again once its object is gone, so the id, dimensions and origin go in
    // with it.
    s << quint64(quintptr(pGrid)) << pGrid->GetGridId() << pGrid->GetDimensions() << pGrid->GetOrigin();
    IGrid* pView = pGrid;
    if (auto* pTransform = dynamic_cast<CTransformGrid*>(pView)) {
        s << pTransform->GetTransform().m_dMatrix;
        pView = pTransform->GetSourceGrid();
    }
    if (auto* pFlipped = dynamic_cast<CFlippedGrid*>(pView))
        for (int nAxis = 0; nAxis < 3; ++nAxis)
            s << pFlipped->IsAxisFlipped(nAxis);
    return qSignature;
}

bool CGridBlockAccess::Extract(IGrid* pGrid, bool bDoubles, SBlockGrid& sGrid)
{
    const IVector3D n = pGrid->GetDimensions();
    const qint64 nCount = pGrid->GetPointCount();
    // The arrays are indexed by point number, so the point count has to equal the product of the
    // dimensions.
    if (n.i < 1 || n.j < 1 || n.k < 1 || nCount <= 0 || nCount != n.i * n.j * n.k) {
        pGrid->Dispose();
        return false;
    }
    sGrid = SBlockGrid();
    sGrid.nDimensions = n;
    sGrid.nPointCount = nCount;
    // A point read loads a grid that is not resident; one that cannot be
    // read gives no coordinates rather than zeros.
    for (IGrid* pStorage : pGrid->GetGridList()) {
        DVector3D dFirst;
        pStorage->GetPointByIndex(0, dFirst);
        if (pStorage->GetLoadedSize() != pStorage->GetDataSize()) {
            CDebugLog::Instance().Print(QString("The grid of %1 could not be read").arg(pStorage->GetFileName()), 0,
                                        false, false);
            pGrid->Dispose();
            return false;
        }
    }

    sGrid.nCellCount = pGrid->GetCellCount();
    sGrid.pSearchCache = std::make_shared<SBlockSearchCache>();
    for (int nWhich = 0; nWhich < 4; ++nWhich)
        sGrid.qReferencePoints.append(pGrid->GetSamplePoint(nWhich));

    if (dynamic_cast<CStructuredGridStorage<double>*>(pGrid)) {
        // Its own arrays; held, so that nothing unloads them under the reader.
        auto pHeld = std::make_shared<SHeldGrid>(pGrid);
        // pHeld already owns the hold, so the early return below gives the grid back by itself; a
        // Dispose there would hand it back twice.
        sGrid.pX = pGrid->GetCoordinateArray(0);
        sGrid.pY = pGrid->GetCoordinateArray(1);
        sGrid.pZ = pGrid->GetCoordinateArray(2);
        if (!sGrid.pX || !sGrid.pY || !sGrid.pZ)
            return false;
        sGrid.pKeep = pHeld;
        return true;
    }
    // With bDoubles set, a single-precision grid skips this branch and goes on to the copy.
    if (auto* pSingle = bDoubles ? nullptr : dynamic_cast<CStructuredGridStorage<float>*>(pGrid)) {
        // Lent as stored, held like a double grid's arrays.
        auto pHeld = std::make_shared<SHeldGrid>(pGrid);
        sGrid.pfX = pSingle->GetFloatCoordinateArray(0);
        sGrid.pfY = pSingle->GetFloatCoordinateArray(1);
        sGrid.pfZ = pSingle->GetFloatCoordinateArray(2);
        if (!sGrid.pfX || !sGrid.pfY || !sGrid.pfZ)
            return false;
        sGrid.pKeep = pHeld;
        return true;
    }
    {
        auto pCopy = std::make_shared<SCopiedGrid>(nCount);
        if (!pCopy->IsValid()) {
            CDebugLog::Instance().Print(QString("Not enough memory for a copy of a grid of %1 points").arg(nCount), 0,
                                        false, false);
            pGrid->Dispose();
            return false;
        }
        auto* pSingle = dynamic_cast<CStructuredGridStorage<float>*>(pGrid);
        const float* pFloats[3] = {nullptr, nullptr, nullptr};
        if (pSingle)
            for (int a = 0; a < 3; ++a)
                pFloats[a] = pSingle->GetFloatCoordinateArray(a);
        // Stored floats are widened straight from their arrays; other grids are read point by
        // point, so the copy gets the coordinates as the view returns them.
        if (pFloats[0] && pFloats[1] && pFloats[2]) {
            for (int a = 0; a < 3; ++a)
                for (qint64 m = 0; m < nCount; ++m)
                    pCopy->pArrays[a][m] = double(pFloats[a][m]);
        } else {
            DVector3D d;
            for (qint64 m = 0; m < nCount; ++m) {
                pGrid->GetPointByIndex(m, d);
                pCopy->pArrays[0][m] = d.x;
                pCopy->pArrays[1][m] = d.y;
                pCopy->pArrays[2][m] = d.z;
            }
        }
        sGrid.pX = pCopy->pArrays[0];
        sGrid.pY = pCopy->pArrays[1];
        sGrid.pZ = pCopy->pArrays[2];
        // pKeep now owns the copies behind the three pointers. Nothing points into the grid
        // itself, so it can be given back at once.
        sGrid.pKeep = pCopy;
    }
    pGrid->Dispose();
    return true;
}

// On failure sGrid is left as it was, so a remembered single-precision entry can still serve
// GetStoredGrid.
bool CGridBlockAccess::AddDoubles(SBlockGrid& sGrid)
{
    if (sGrid.pX)
        return true;
    if (!sGrid.pfX || !sGrid.pfY || !sGrid.pfZ)
        return false;
    auto pCopy = std::make_shared<SCopiedGrid>(sGrid.nPointCount);
    if (!pCopy->IsValid()) {
        CDebugLog::Instance().Print(
            QString("Not enough memory for a copy of a grid of %1 points").arg(sGrid.nPointCount), 0, false, false);
        return false;
    }
    const float* pFloats[3] = {sGrid.pfX, sGrid.pfY, sGrid.pfZ};
    for (int a = 0; a < 3; ++a)
        for (qint64 m = 0; m < sGrid.nPointCount; ++m)
            pCopy->pArrays[a][m] = double(pFloats[a][m]);
    sGrid.pX = pCopy->pArrays[0];
    sGrid.pY = pCopy->pArrays[1];
    sGrid.pZ = pCopy->pArrays[2];
    // Both owners are needed: the old one keeps the float arrays, the new one the doubles.
    // SBlockGrids handed out earlier have their own reference to the old owner and are not
    // affected.
    sGrid.pKeep = std::make_shared<SKeptTogether>(SKeptTogether{sGrid.pKeep, pCopy});
    return true;
}

bool CGridBlockAccess::GetGrid(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime, SBlockGrid& sGrid)
{
    return Look(nSimulationId, nItemId, nSubId, dTime, true, sGrid);
}

bool CGridBlockAccess::GetStoredGrid(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime,
                                     SBlockGrid& sGrid)
{
    return Look(nSimulationId, nItemId, nSubId, dTime, false, sGrid);
}

bool CGridBlockAccess::Look(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime, bool bDoubles,
                            SBlockGrid& sGrid)
{
    // Held through the whole look-up, extraction included, so two threads asking for the same new
    // grid do not both copy it. sGrid is written only when the result is true.
    QMutexLocker qLock(&m_qMutex);
    IGrid* pGrid = m_pGrids->getGrid(nSimulationId, nItemId, nSubId, dTime);
    int nAt = -1;
    for (int n = 0; n < m_qEntries.size(); ++n) {
        const SEntry& e = m_qEntries.at(n);
        if (e.nSimulationId == nSimulationId && e.nItemId == nItemId && e.nSubId == nSubId && SameTime(e.dTime, dTime)) {
            nAt = n;
            break;
        }
    }
    if (!pGrid) {
        if (nAt >= 0)
            m_qEntries.removeAt(nAt);
        return false;
    }
    const QByteArray qSignature = Signature(pGrid);
    if (nAt >= 0) {
        if (m_qEntries.at(nAt).qSignature == qSignature) {
            // The entry has its own hold or copy, so the hold just obtained is given back.
            pGrid->Dispose();
            m_qEntries.move(nAt, 0);
            SBlockGrid& sKept = m_qEntries.first().sGrid;
            // Noted before AddDoubles sets pX: only a look-up that made the entry grow has to
            // trim.
            const bool bAdding = bDoubles && !sKept.pX;
            if (bDoubles && !AddDoubles(sKept))
                return false;
            sGrid = sKept;
            if (bAdding)
                Trim();
            return true;
        }
        m_qEntries.removeAt(nAt);
    }
    SEntry sEntry;
    if (!Extract(pGrid, bDoubles, sEntry.sGrid))
        return false;
    sEntry.nSimulationId = nSimulationId;
    sEntry.nItemId = nItemId;
    sEntry.nSubId = nSubId;
    sEntry.dTime = dTime;
    sEntry.qSignature = qSignature;
    m_qEntries.prepend(sEntry);
    Trim();
    sGrid = sEntry.sGrid;
    return true;
}

void CGridBlockAccess::Trim()
{
    qint64 nBytes = 0;
    for (int n = 0; n < m_qEntries.size(); ++n) {
        nBytes += HeldBytes(m_qEntries.at(n).sGrid);
        // Runs from the newest entry. With a limit of 512 MiB and entries of 300, 150 and 100 MiB,
        // the sum passes the limit at the third (550), which goes together with everything older.
        // The first entry stays however large it is.
        if (n >= CacheSize || (n > 0 && nBytes > m_nCacheBytes)) {
            m_qEntries.erase(m_qEntries.begin() + n, m_qEntries.end());
            break;
        }
    }
}

bool CGridBlockAccess::GetGridCounts(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime,
                                     qint64& nPoints, qint64& nCells)
{
    // Needs no lock, since m_qEntries is not used. A grid whose point count does not fit its
    // dimensions still fills both counts although the result is false; without a grid they are
    // left untouched.
    IGrid* pGrid = m_pGrids->getGrid(nSimulationId, nItemId, nSubId, dTime);
    if (!pGrid)
        return false;
    const IVector3D n = pGrid->GetDimensions();
    nPoints = pGrid->GetPointCount();
    nCells = pGrid->GetCellCount();
    pGrid->Dispose();
    return n.i >= 1 && n.j >= 1 && n.k >= 1 && nPoints == n.i * n.j * n.k;
}

void CGridBlockAccess::Forget(qint64 nSimulationId, qint64 nItemId)
{
    // Call with m_qMutex held. Runs backwards so that removeAt does not shift entries still to be
    // visited. An nItemId of -1 drops all items of the simulation.
    for (int n = m_qEntries.size() - 1; n >= 0; --n) {
        const SEntry& e = m_qEntries.at(n);
        if (e.nSimulationId == nSimulationId && (nItemId == -1 || e.nItemId == nItemId))
            m_qEntries.removeAt(n);
    }
}

void CGridBlockAccess::RemoveItemGrids(qint64 nSimulationId, qint64 nItemId, qint64 nInnerId)
{
    {
        QMutexLocker qLock(&m_qMutex);
        Forget(nSimulationId, nItemId);
    }
    // The entries go first because a lent one keeps a hold on the very grid to be removed. The
    // lock is released before the manager is called.
    m_pGrids->removeItemGrids(nSimulationId, nItemId, nInnerId);
}

void CGridBlockAccess::RemoveItemSolutions(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId)
{
    m_pSolutions->RemoveItemSolutions(nSimulationId, nItemId, nVariableId);
}

void CGridBlockAccess::SetItemFlip(qint64 nSimulationId, qint64 nItemId, int nAxis)
{
    {
        QMutexLocker qLock(&m_qMutex);
        Forget(nSimulationId, nItemId);
    }
    // An entry that another thread adds between the two steps is left to the signature check of
    // its next look-up.
    m_pGrids->setItemFlip(nSimulationId, nItemId, nAxis);
}

void CGridBlockAccess::SetItemTransform(qint64 nSimulationId, qint64 nItemId, const STransform& sTransform)
{
    {
        QMutexLocker qLock(&m_qMutex);
        Forget(nSimulationId, nItemId);
    }
    m_pGrids->setItemTransform(nSimulationId, nItemId, sTransform);
}

int CGridBlockAccess::GetCachedCount() const
{
    QMutexLocker qLock(&m_qMutex);
    return m_qEntries.size();
}

void CGridBlockAccess::Clear()
{
    QList<SEntry> qGone;
    {
        QMutexLocker qLock(&m_qMutex);
        // Only the swap happens under the lock. The entries are destroyed with qGone at the end of
        // the function, so freeing large arrays does not make other threads wait.
        qGone.swap(m_qEntries);
    }
}

void InstallGridServices()
{
    // Created on the first call and destroyed at program exit, where its destructor withdraws the
    // registration.
    static CGridBlockAccess s_qAccess(CGridManager::Instance(), CSolutionManager::Instance());
    SetBlockGridAccess(&s_qAccess);
}
