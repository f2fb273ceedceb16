/*
 * Holds a structured block's points either as three native coordinate arrays or, for a small block
 * whose values fit floats, as one packed vector. The first point read of a non-resident block goes
 * through the memory manager. Load allocates while the point count still reads zero, packs if it
 * can, then publishes the count, and readers take that count before looking at the representation.
 * Arrays in the other precision, and native arrays of a packed block, are made on request and kept
 * in a side record. FreeAll gives back whichever form is held.
 */
#include "grid/gridprecision.h"

#include "core/debuglog.h"
#include "grid/gridio.h"
#include "grid/largearray.h"
#include "grid/memorymanager.h"
#include "grid/pointblock.h"

#include <QMutexLocker>
#include <cfloat>
#include <cstring>
#include <limits>

template <typename TNative>
CStructuredGridStorage<TNative>::CStructuredGridStorage()
{
    m_nDoublePrecision = std::is_same<TNative, double>::value ? 1 : 0;
    CMemoryManager::Instance()->RegisterItem(this);
}

template <typename TNative>
CStructuredGridStorage<TNative>::~CStructuredGridStorage()
{
    // Leaves the manager's register before any memory goes. The record is deleted last because
    // FreeAll still reads the array pointers kept in it, and deleting the record alone would leak
    // those arrays.
    CMemoryManager::Instance()->UnregisterItem(this);
    FreeAll();
    delete m_pConverted.load(std::memory_order_relaxed);
}

template <typename TNative>
QVector<DVector3D> CStructuredGridStorage<TNative>::PackedPoints() const
{
    // The count is read before the flag because the flag is set before the count is published. The
    // vector returned shares its data, so a caller's copy keeps the points alive after this block
    // is unloaded.
    if (m_nPointCount.load(std::memory_order_acquire) == 0 || !m_bPacked)
        return QVector<DVector3D>();
    return m_qPacked;
}

template <typename TNative>
typename CStructuredGridStorage<TNative>::SConverted& CStructuredGridStorage<TNative>::Converted()
{
    return this->MadeOnce(m_pConverted);
}

template <typename TNative>
void CStructuredGridStorage<TNative>::FreeConverted(qint64 nCount)
{
    // Reads the pointer directly instead of calling Converted(), which would create a record just
    // to find nothing in it. The record itself stays for later requests.
    if (SConverted* p = m_pConverted.load(std::memory_order_acquire))
        for (int a = 0; a < 3; ++a)
            FreeLargeArrayOf(p->m_pPoints[a], nCount);
}

template <typename TNative>
void CStructuredGridStorage<TNative>::FreeAll()
{
    // During a load the published count is still 0 while arrays of m_nAllocatedCount points exist,
    // so the larger of the two gives the size to free. It must be taken before both are reset.
    const qint64 nCount = qMax(m_nPointCount.load(), m_nAllocatedCount);
    m_nPointCount.store(0, std::memory_order_release);
    m_nAllocatedCount = 0;
    if (m_bPacked) {
        m_bPacked = false;
        // The vector lies in a union with the three pointers, so it is destroyed by hand, and only
        // then are the pointers written over its storage.
        m_qPacked.~QVector<DVector3D>();
        m_pPoints[0] = m_pPoints[1] = m_pPoints[2] = nullptr;
        if (SConverted* p = m_pConverted.load(std::memory_order_acquire)) {
            // Only the first pointer is the start of an allocation; the other two point into the
            // same block of 3 * nCount values and are merely cleared.
            TNative* pNative = p->m_pNative[0].exchange(nullptr);
            p->m_pNative[1] = p->m_pNative[2] = nullptr;
            FreeLargeArrayOf(pNative, 3 * nCount);
        }
    } else if (InOneBlock(nCount)) {
        // The same size test as in AllocatePoints decides how to free, so both must agree. For
        // doubles the limit is 16384 / 24 = 682, so 681 points are one allocation and 682 points
        // are three.
        FreeLargeArrayOf(m_pPoints[0], 3 * nCount);
        m_pPoints[1] = m_pPoints[2] = nullptr;
    } else {
        for (int a = 0; a < 3; ++a)
            FreeLargeArrayOf(m_pPoints[a], nCount);
    }
    FreeConverted(nCount);
}

template <typename TNative>
void CStructuredGridStorage<TNative>::Unload()
{
    FreeAll();
}

template <typename TNative>
void CStructuredGridStorage<TNative>::PackIfExact()
{
    const qint64 n = m_nAllocatedCount;
    // Packing needs a single allocation whose count matches the block's dimensions. Whenever this
    // method returns early, the arrays stay as they were and remain the block's points.
    if (m_bPacked || n <= 0 || n > PointBlock::MaxPoints || !InOneBlock(n) || GetPointCount() != n)
        return;
    // An origin outside the 32-bit range keeps the block in arrays.
    for (int a = 0; a < 3; ++a)
        if (m_nOrigin[a] < std::numeric_limits<qint32>::min() || m_nOrigin[a] > std::numeric_limits<qint32>::max())
            return;
    const TNative* const* p = m_pPoints;
    // Only doubles need the test: 0.5 passes, while 0.1 as a double has no equal float, and one
    // such value keeps the whole block unpacked.
    if constexpr (std::is_same<TNative, double>::value) {
        for (int a = 0; a < 3; ++a)
            for (qint64 v = 0; v < n; ++v)
                if (!PointBlock::FloatHolds(p[a][v]))
                    return;
    }
    // (A float's bits as they are: a double of it reads back the same.)
    QVector<DVector3D> q = PointBlock::Packed(m_nOrigin, m_nDimensions, [p](qint64 v, float* f) {
        for (int a = 0; a < 3; ++a)
            f[a] = float(p[a][v]);
    });
    if (q.isEmpty())
        return;
    FreeLargeArrayOf(m_pPoints[0], 3 * n);
    m_pPoints[1] = m_pPoints[2] = nullptr;
    // No vector lives in the union yet, only pointer bytes, so it is constructed in place; an
    // assignment would take those bytes for an existing vector.
    new (&m_qPacked) QVector<DVector3D>(std::move(q));
    m_bPacked = true;
}

template <typename TNative>
template <typename F>
void CStructuredGridStorage<TNative>::WithPointReader(const F& fn) const
{
    // The representation is chosen once, outside the caller's loop, and fn is compiled for each
    // reader. Callers must have checked residency and the index range first.
    if (m_bPacked) {
        fn([this](qint64 i) { return PointBlock::PointAt(m_qPacked, i); });
    } else {
        const TNative* const* a = m_pPoints;
        fn([a](qint64 i) { return DVector3D(double(a[0][i]), double(a[1][i]), double(a[2][i])); });
    }
}

template <typename TNative>
TNative* CStructuredGridStorage<TNative>::PackedNativeArray(int nAxis)
{
    SConverted& sMade = Converted();
    // First look without the lock, for the usual case that the arrays exist already. The look is
    // repeated under the lock, since another thread may have made them while this one waited.
    if (TNative* p = sMade.m_pNative[nAxis].load(std::memory_order_acquire))
        return p;
    QMutexLocker qLock(&m_qLoadMutex);
    const qint64 n = m_nPointCount.load(std::memory_order_acquire);
    if (!m_bPacked || n == 0)
        return nullptr;
    if (TNative* p = sMade.m_pNative[nAxis].load(std::memory_order_acquire))
        return p;
    TNative* pAll = AllocateLargeArrayOf<TNative>(3 * n);
    if (!pAll)
        return nullptr;
    const char* pBytes = PointBlock::PointBytes(m_qPacked);
    for (qint64 v = 0; v < n; ++v) {
        float f[3];
        std::memcpy(f, pBytes + v * qint64(sizeof f), sizeof f);
        // Turns point-by-point floats into one run per axis. With n = 4, the y of point 2 goes to
        // 1 * 4 + 2 = 6.
        for (int a = 0; a < 3; ++a)
            pAll[a * n + v] = TNative(f[a]);
    }
    // Stored only after all values are filled in, and with axis 0 last, so whoever sees the first
    // pointer finds the other two set as well.
    for (int a = 2; a >= 0; --a)
        sMade.m_pNative[a].store(pAll + a * n, std::memory_order_release);
    return pAll + nAxis * n;
}

template <typename TNative>
bool CStructuredGridStorage<TNative>::AllocatePoints(qint64 nCount)
{
    // The old points go first, so after a failure, or a count of zero, the block is empty rather
    // than holding its former contents.
    FreeAll();
    if (nCount < 0)
        return false;
    if (nCount == 0)
        return true;
    if (InOneBlock(nCount)) {
        TNative* p = AllocateLargeArrayOf<TNative>(3 * nCount);
        if (!p)
            return false;
        for (int a = 0; a < 3; ++a)
            m_pPoints[a] = p + a * nCount;
    } else if (!AllocateLargeArraysOf(m_pPoints, nCount)) {
        return false;
    }
    m_nAllocatedCount = nCount;
    // Outside a load the count is published at once, before the caller has filled in values.
    // During a load it stays 0 until Load has finished reading and packing.
    if (!m_bLoading)
        m_nPointCount.store(nCount, std::memory_order_release);
    return true;
}

template <typename TNative>
double* CStructuredGridStorage<TNative>::GetCoordinateArray(int nAxis)
{
    if (nAxis < 0 || nAxis > 2)
        return nullptr;
    if constexpr (std::is_same<TNative, double>::value) {
        // The native array is returned without a test of the count, so it can be reached between
        // allocation and publication during a load. Nothing here loads a block that is not
        // resident.
        return m_bPacked ? PackedNativeArray(nAxis) : m_pPoints[nAxis];
    } else {
        const qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
        if (nCount == 0)
            return nullptr;
        const float* pNative = m_bPacked ? PackedNativeArray(nAxis) : m_pPoints[nAxis];
        if (!pNative)
            return nullptr;
        // A reference to the slot in the record, so the conversion is stored there and later
        // requests get the same array until FreeArrays or FreeAll releases it.
        double*& p = Converted().m_pPoints[nAxis];
        if (!p)
            p = ConvertedLargeArrayOf<double>(pNative, nCount);
        return p;
    }
}

template <typename TNative>
float* CStructuredGridStorage<TNative>::GetFloatCoordinateArray(int nAxis)
{
    if (nAxis < 0 || nAxis > 2)
        return nullptr;
    if constexpr (std::is_same<TNative, float>::value) {
        return m_bPacked ? PackedNativeArray(nAxis) : m_pPoints[nAxis];
    } else {
        const qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
        if (nCount == 0)
            return nullptr;
        const double* pNative = m_bPacked ? PackedNativeArray(nAxis) : m_pPoints[nAxis];
        if (!pNative)
            return nullptr;
        // Mirror of GetCoordinateArray: here double storage is the one converted, each value
        // rounded to the nearest float, and the result is kept in the record.
        float*& p = Converted().m_pPoints[nAxis];
        if (!p)
            p = ConvertedLargeArrayOf<float>(pNative, nCount);
        return p;
    }
}

template <typename TNative>
void CStructuredGridStorage<TNative>::FreeArrays()
{
    // Gives up only the arrays in the other precision; the native points stay resident and a later
    // request converts them again.
    FreeConverted(qMax(m_nPointCount.load(), m_nAllocatedCount));
}

template <typename TNative>
DVector3D CStructuredGridStorage<TNative>::Fetch(qint64 nIndex)
{
    qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
    // A count of zero means not resident, so the block is loaded through the manager. If that
    // fails the caller gets a default point, and the index can be checked only once the new count
    // is known.
    if (nCount == 0) {
        CMemoryManager* pManager = CMemoryManager::Instance();
        if (pManager->LoadItem(pManager->GetItem(GetMemoryId(), false)) != 0)
            return DVector3D();
        nCount = m_nPointCount.load(std::memory_order_acquire);
    }
    if (nIndex < 0 || nIndex >= nCount) {
        CDebugLog::Instance().Print("Invalid Index", 0, false, false);
        return DVector3D();
    }
    if (m_bPacked)
        return PointBlock::PointAt(m_qPacked, nIndex);
    const TNative* const* p = m_pPoints;
    return DVector3D(double(p[0][nIndex]), double(p[1][nIndex]), double(p[2][nIndex]));
}

template <typename TNative>
void CStructuredGridStorage<TNative>::GetPointsAlong(const IVector3D& n, int nAxis, qint64 nPoints, DVector3D* p)
{
    if (nPoints <= 0 || nAxis < 0 || nAxis > 2)
        return IGrid::GetPointsAlong(n, nAxis, nPoints, p);
    // One index along the axis moves the linear index by a stride: with the
    // first and the last point held, so is every one between them, read
    // from the arrays as Fetch reads it. Else point by point (a block not
    // resident is loaded, an index outside it is told).
    const qint64 nStride = nAxis == 0 ? 1 : (nAxis == 1 ? m_nDimensions.i : m_nDimensions.i * m_nDimensions.j);
    const qint64 nFirst = LinearIndex(n.i, n.j, n.k);
    // In a block of 5 x 4 x 3 points the strides are 1, 5 and 20. Three points along j from linear
    // index 7 are 7, 12 and 17, so testing 7 and 17 covers the run.
    const qint64 nLast = nFirst + (nPoints - 1) * nStride;
    const qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
    if (nCount == 0 || nFirst < 0 || nFirst >= nCount || nLast < 0 || nLast >= nCount)
        return IGrid::GetPointsAlong(n, nAxis, nPoints, p);
    WithPointReader([&](const auto& fnAt) {
        for (qint64 b = 0, i = nFirst; b < nPoints; ++b, i += nStride)
            p[b] = fnAt(i);
    });
}

template <typename TNative>
void CStructuredGridStorage<TNative>::GetPointsInPlane(const IVector3D& n, int nAxisA, qint64 nA, int nAxisB, qint64 nB,
                                                       DVector3D* p)
{
    if (nA <= 0 || nB <= 0 || nAxisA < 0 || nAxisA > 2 || nAxisB < 0 || nAxisB > 2 || nAxisA == nAxisB)
        return IGrid::GetPointsInPlane(n, nAxisA, nA, nAxisB, nB, p);
    // The first and the last point held, so is every one of every row
    // between them (as GetPointsAlong reads a row): else row by row.
    const auto fnStride = [this](int nAxis) {
        return nAxis == 0 ? 1 : (nAxis == 1 ? m_nDimensions.i : m_nDimensions.i * m_nDimensions.j);
    };
    const qint64 nStrideA = fnStride(nAxisA);
    const qint64 nStrideB = fnStride(nAxisB);
    const qint64 nFirst = LinearIndex(n.i, n.j, n.k);
    // The far corner of the plane. With strides 1 and 20, nA = 3, nB = 2 and a first index of 6,
    // it is 6 + 2 + 20 = 28. Both strides must be positive for the two corners to bound every
    // point between them.
    const qint64 nLast = nFirst + (nA - 1) * nStrideA + (nB - 1) * nStrideB;
    const qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
    if (nCount == 0 || nFirst < 0 || nFirst >= nCount || nLast < 0 || nLast >= nCount || nStrideA <= 0 || nStrideB <= 0)
        return IGrid::GetPointsInPlane(n, nAxisA, nA, nAxisB, nB, p);
    WithPointReader([&](const auto& fnAt) {
        for (qint64 r = 0; r < nB; ++r) {
            // Rows are written one after another with axis A running fastest, so p must have room
            // for nA * nB points.
            DVector3D* pRow = p + r * nA;
            for (qint64 b = 0, i = nFirst + r * nStrideB; b < nA; ++b, i += nStrideA)
                pRow[b] = fnAt(i);
        }
    });
}

template <typename TNative>
void CStructuredGridStorage<TNative>::SetPoint(qint64 nIndex, const DVector3D& dPoint)
{
    const qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
    // A block that is not resident has a count of zero, so a write to it is dropped rather than
    // causing a load.
    if (nIndex < 0 || nIndex >= nCount)
        return;
    if (m_bPacked) {
        // Back to three arrays (the ones made on request, if any, so that
        // their holders see the write), which hold any double.
        TNative* pAll = PackedNativeArray(0);
        if (!pAll)
            return;
        // The allocation passes from the record to m_pPoints. Were the record to keep its
        // pointers, two places would claim the same memory. The packed vector must be destroyed
        // before the pointers are written, as they share storage.
        Converted().m_pNative[0] = Converted().m_pNative[1] = Converted().m_pNative[2] = nullptr;
        m_bPacked = false;
        m_qPacked.~QVector<DVector3D>();
        for (int a = 0; a < 3; ++a)
            m_pPoints[a] = pAll + a * nCount;
    }
    TNative** p = m_pPoints;
    // In single-precision storage the value is rounded to a float here.
    p[0][nIndex] = TNative(dPoint.x);
    p[1][nIndex] = TNative(dPoint.y);
    p[2][nIndex] = TNative(dPoint.z);
}

template <typename TNative>
void CStructuredGridStorage<TNative>::ComputeValueRanges()
{
    // The limits start inverted, so the first ordinary value replaces both. A block with no
    // resident points keeps this inverted range, with both locations at the origin.
    double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    qint64 nMinIndex[3] = {0, 0, 0};
    qint64 nMaxIndex[3] = {0, 0, 0};
    SExtremeLocations& sAt = this->ExtremeLocations();
    for (int a = 0; a < 3; ++a) {
        sAt.m_nMin[a] = m_nOrigin;
        sAt.m_nMax[a] = m_nOrigin;
    }
    const qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
    // (One axis at a time, each coordinate as Fetch reads it.)
    const auto fnCoordinate = [this](int a) {
        return [this, a](qint64 n) {
            if (!m_bPacked)
                return double(m_pPoints[a][n]);
            float f;
            // Packed points are x, y, z floats in a row: the y of point 2 starts at byte (3 * 2 +
            // 1) * 4 = 28.
            std::memcpy(&f, PointBlock::PointBytes(m_qPacked) + (3 * n + a) * qint64(sizeof f), sizeof f);
            return double(f);
        };
    };
    {
        for (int a = 0; a < 3 && nCount > 0; ++a) {
            const auto fnAt = fnCoordinate(a);
            for (qint64 n = 0; n < nCount; ++n) {
                const double c = fnAt(n);
                // Strict comparisons keep the first of equal extremes: for 2, 5, 2, 5 the minimum
                // is at index 0 and the maximum at 1. A NaN fails both tests and is passed over.
                if (c < dMin[a]) {
                    dMin[a] = c;
                    nMinIndex[a] = n;
                }
                if (c > dMax[a]) {
                    dMax[a] = c;
                    nMaxIndex[a] = n;
                }
            }
        }
    }
    for (int a = 0; a < 3; ++a) {
        if (nCount > 0) {
            sAt.m_nMin[a] = GetIJKOfIndex(nMinIndex[a]);
            sAt.m_nMax[a] = GetIJKOfIndex(nMaxIndex[a]);
        }
        sAt.m_dRange[a] = SValueRange(dMin[a], dMax[a]);
    }
}

template <typename TNative>
qint32 CStructuredGridStorage<TNative>::Load()
{
    QMutexLocker qLock(&m_qLoadMutex);
    // A thread that waited for the lock while another loaded the block finds the sizes equal and
    // returns without reading again. A block of zero points also ends here.
    if (GetDataSize() == GetLoadedSize())
        return 0;
    m_bLoading = true;
    CGridIO qIO;
    const qint32 eResult = qIO.ReadPlot3DBlock(this);
    m_bLoading = false;
    if (eResult == 0) {
        // Packing comes before the count is published, so readers that check the count never meet
        // the block while its arrays are being exchanged for the vector.
        PackIfExact();
        m_nPointCount.store(m_nAllocatedCount, std::memory_order_release);
    }
    else
        FreeAll();
    return eResult;
}

// The member definitions are in this source file and the header declares both instantiations
// extern, so they must be generated here for other sources to link.
template class CStructuredGridStorage<double>;
template class CStructuredGridStorage<float>;

QVector<DVector3D> PackedStoragePoints(IGrid* pGrid)
{
    IGrid* pStorage = pGrid ? pGrid->GetStorageGrid() : nullptr;
    // The two precisions are unrelated types below CGrid, so each is tried in turn. A null grid,
    // other storage, or a block that is unpacked or not resident gives an empty vector, and no
    // load is started.
    if (auto* pDouble = dynamic_cast<CStructuredGridStorage<double>*>(pStorage))
        return pDouble->PackedPoints();
    if (auto* pSingle = dynamic_cast<CStructuredGridStorage<float>*>(pStorage))
        return pSingle->PackedPoints();
    return QVector<DVector3D>();
}
