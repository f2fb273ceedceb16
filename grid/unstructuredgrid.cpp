/*
 * Holds the points, cell records and patches of an unstructured grid, answers topology queries on
 * its element index, and loads the grid from file on demand. A load runs through LoadWith, which
 * calls a reader under a mutex; the reader allocates and fills the arrays, and the points become
 * visible only when LoadWith stores m_nPointCount. That count is the shared sign of a loaded grid:
 * 0 makes Fetch and the loading patch getters go to the memory manager. Topology queries first
 * locate an element and its edge and face bases, then derive their answer from tables per element
 * kind. The two concrete grids add registration and their reader.
 */
#include "grid/unstructuredgrid.h"

#include "core/debuglog.h"
#include "core/nametables.h"
#include "grid/largearray.h"
#include "grid/memorymanager.h"
#include "grid/unstructuredgridio.h"

#include <QMutexLocker>
#include <cfloat>
#include <new>

// The element index numbers elements zone by zone, in the order of zone list
// 1, and within a zone by CGNS type code 0..56, the elements of one type in
// their stored order; an element's edges and faces are numbered consecutively
// in the same order with its kind's edge and face counts as strides. Zone
// numbers index the per-zone lists. The readers leave it as constructed (one
// zone with nothing in it), so the operations over it give no entries.

namespace {

constexpr int TypeCodeCount = 57;

// Makes room for nNeeded entries without keeping the old ones, so callers must write all they
// return. The array has to come from new[] or be null. With capacity 4, a need of 12 reallocates;
// a later need of 6 keeps the 12. At least one entry is allocated, so the pointer is non-null even
// for a need of 0.
qint64 Grow(qint64*& pArray, qint64& nCapacity, qint64 nNeeded)
{
    if (nCapacity < nNeeded || !pArray) {
        delete[] pArray;
        pArray = new qint64[size_t(qMax<qint64>(nNeeded, 1))];
        nCapacity = qMax<qint64>(nNeeded, 1);
    }
    return nNeeded;
}

} // namespace

CUnstructuredGrid::CUnstructuredGrid()
{
    m_bStructured = false;
    m_nDoublePrecision = 1;
    // Until a reader sets them (and as the masked view passes them).
    m_nDimensions = IVector3D(1, 1, 1);
    // The three per-zone lists must keep the same length, as one zone number indexes them all.
    // Zone list 1 stays empty, which is why FindElement finds nothing at first.
    m_qTypeKinds.append(QVector<qint64>(TypeCodeCount, 0));
    m_qTypeCounts.append(QVector<qint64>(TypeCodeCount, 0));
    m_qTypeConnectivity.append(QVector<QVector<qint64>>(TypeCodeCount));
}

CUnstructuredGrid::~CUnstructuredGrid()
{
    FreePoints();
}

void CUnstructuredGrid::FreePoints()
{
    // During a load only m_nAllocatedCount knows the array size, since the published count is
    // still 0. A read that fails after allocating 1000 points therefore frees 1000, not 0.
    const qint64 nCount = qMax(m_nPointCount.load(), m_nAllocatedCount);
    // The count goes to 0 before the arrays are released, so that a reader checking it afterwards
    // does not index them.
    m_nPointCount.store(0, std::memory_order_release);
    m_nAllocatedCount = 0;
    for (int a = 0; a < 3; ++a) {
        FreeLargeArrayOf(m_pdCoordinates[a], nCount);
        FreeLargeArrayOf(m_pfCoordinates[a], nCount);
    }
}

// Gives up the points only; cell records, connectivity and patches stay until the next load
// replaces or clears them.
void CUnstructuredGrid::Unload()
{
    FreePoints();
}

qint64 CUnstructuredGrid::GetDataSize() const
{
    // Both ends are inclusive, hence the added 1, and a point takes three doubles, 24 bytes. With
    // origin (1, 1, 1) and dimensions (1000, 1, 1) this is 24000, which equals GetLoadedSize once
    // 1000 points are published.
    const IVector3D n = m_nDimensions - m_nOrigin + IVector3D(1, 1, 1);
    return 24 * n.i * n.j * n.k;
}

bool CUnstructuredGrid::AllocatePoints(qint64 nCount)
{
    // Existing points are dropped first, so they are lost even when the new allocation fails. A
    // count of 0 succeeds with nothing held; LoadWith later reports that as status 3.
    FreePoints();
    if (nCount < 0)
        return false;
    if (nCount == 0)
        return true;
    if (!AllocateLargeArraysOf(m_pdCoordinates, nCount))
        return false;
    m_nAllocatedCount = nCount;
    // Within a load, publishing is left to LoadWith: the arrays exist here but are not filled yet.
    if (!m_bLoading)
        m_nPointCount.store(nCount, std::memory_order_release);
    return true;
}

double* CUnstructuredGrid::GetCoordinateArray(int nAxis)
{
    // No check on the point count, because readers need these pointers to fill the arrays while
    // the points are still hidden.
    return nAxis >= 0 && nAxis < 3 ? m_pdCoordinates[nAxis] : nullptr;
}

float* CUnstructuredGrid::GetFloatCoordinateArray(int nAxis)
{
    const qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
    if (nAxis < 0 || nAxis > 2 || nCount == 0)
        return nullptr;
    // Converted one axis at a time on first request and then kept. Unlike Fetch, this does not
    // trigger a load: with no points published the result is null.
    if (!m_pfCoordinates[nAxis])
        m_pfCoordinates[nAxis] = ConvertedLargeArrayOf<float>(m_pdCoordinates[nAxis], nCount);
    return m_pfCoordinates[nAxis];
}

// Releases just the single-precision copies; the double arrays and the point count are untouched,
// so the grid still counts as loaded.
void CUnstructuredGrid::FreeArrays()
{
    const qint64 nCount = qMax(m_nPointCount.load(), m_nAllocatedCount);
    for (int a = 0; a < 3; ++a)
        FreeLargeArrayOf(m_pfCoordinates[a], nCount);
}

DVector3D CUnstructuredGrid::Fetch(qint64 nIndex)
{
    // The acquire pairs with the release in LoadWith: a thread that sees a non-zero count also
    // sees the coordinates written before it.
    qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
    if (nCount == 0) {
        CMemoryManager* pManager = CMemoryManager::Instance();
        if (pManager->LoadItem(pManager->GetItem(GetMemoryId(), false)) != 0)
            return DVector3D();
        // The load has published a new count, so it is read again before the index is checked
        // against it.
        nCount = m_nPointCount.load(std::memory_order_acquire);
    }
    if (nIndex < 0 || nIndex >= nCount) {
        CDebugLog::Instance().Print("Invalid Index", 0, false, false);
        return DVector3D();
    }
    return DVector3D(m_pdCoordinates[0][nIndex], m_pdCoordinates[1][nIndex], m_pdCoordinates[2][nIndex]);
}

void CUnstructuredGrid::SetPoint(qint64 nIndex, const DVector3D& dPoint)
{
    // Ignored without a message when out of range. While a load runs the count is 0 and every call
    // ends here, so readers must write through GetCoordinateArray.
    if (nIndex < 0 || nIndex >= m_nPointCount.load(std::memory_order_acquire))
        return;
    m_pdCoordinates[0][nIndex] = dPoint.x;
    m_pdCoordinates[1][nIndex] = dPoint.y;
    m_pdCoordinates[2][nIndex] = dPoint.z;
}

void CUnstructuredGrid::ComputeValueRanges()
{
    const qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
    for (int a = 0; a < 3; ++a) {
        double dMin = DBL_MAX;
        double dMax = -DBL_MAX;
        qint64 nMin = 0;
        qint64 nMax = 0;
        const double* p = m_pdCoordinates[a];
        for (qint64 n = 0; n < nCount; ++n) {
            // Strict comparisons keep the first of equal extremes: 3, 1, 1, 5 gives the minimum at
            // index 1 and the maximum at 3. A NaN fails both tests and is passed over. With no
            // points the range stays inverted, DBL_MAX to -DBL_MAX.
            if (p[n] < dMin) {
                dMin = p[n];
                nMin = n;
            }
            if (p[n] > dMax) {
                dMax = p[n];
                nMax = n;
            }
        }
        SExtremeLocations& sAt = ExtremeLocations();
        sAt.m_dRange[a] = SValueRange(dMin, dMax);
        sAt.m_nMin[a] = nCount > 0 ? GetIJKOfIndex(nMin) : m_nOrigin;
        sAt.m_nMax[a] = nCount > 0 ? GetIJKOfIndex(nMax) : m_nOrigin;
    }
}

QStringList& CUnstructuredGrid::GetPatchNames(bool bLoad)
{
    // Patches have no loaded flag of their own and the point count stands in for it. The load's
    // status is not looked at: after a failed read the lists returned are empty.
    if (bLoad && m_nPointCount.load(std::memory_order_acquire) == 0) {
        CMemoryManager* pManager = CMemoryManager::Instance();
        pManager->LoadItem(pManager->GetItem(GetMemoryId(), false));
    }
    return m_qPatchNames;
}

QVector<QVector<QVector<qint64>>>& CUnstructuredGrid::GetPatchFaces(bool bLoad)
{
    // Called for its load alone; names and faces are parallel lists filled by the same read.
    GetPatchNames(bLoad);
    return m_qPatchFaces;
}

bool CUnstructuredGrid::ResetCells(qint64 nCount)
{
    // The records go before the connectivity, since they hold pointers into it. If the allocation
    // below fails, the grid is left with no cells rather than the former ones.
    m_qCells.reset();
    m_qConnectivity.clear();
    m_qLargeConnectivity.clear();
    m_nCellCount = 0;
    if (nCount > 0) {
        CLargeArray<SUnstructuredCell> qCells(nCount);
        if (!qCells.data())
            return false;
        // Every record is written by the reader: its pages faulted in ahead,
        // side by side.
        PopulateLargeArray(qCells.data(), nCount * qint64(sizeof(SUnstructuredCell)));
        m_qCells = std::move(qCells);
        m_nCellCount = nCount;
    }
    return true;
}

qint64* CUnstructuredGrid::AddConnectivity(std::vector<qint64>&& qData)
{
    // Moving a vector keeps its heap block, so pointers returned earlier stay valid when the outer
    // list grows. They end with ResetCells.
    m_qConnectivity.push_back(std::move(qData));
    return m_qConnectivity.back().data();
}

qint64* CUnstructuredGrid::AddConnectivity(CLargeArray<qint64>&& qData)
{
    m_qLargeConnectivity.push_back(std::move(qData));
    return m_qLargeConnectivity.back().data();
}

qint64* CUnstructuredGrid::GetCellNodes(qint64 nCell, qint64& nCount) const
{
    nCount = 0;
    if (nCell < 0 || nCell >= m_nCellCount || !m_qCells.data())
        return nullptr;
    const SUnstructuredCell& s = m_qCells.data()[size_t(nCell)];
    if (!s.m_pNodes || s.m_nNodeCount <= 0)
        return nullptr;
    // The offset is added in a copy because cell records only point at connectivity held
    // elsewhere. Stored nodes 1, 2, 3 with offset 99 come out as 100, 101, 102.
    qint64* p = new qint64[size_t(s.m_nNodeCount)];
    for (qint32 n = 0; n < s.m_nNodeCount; ++n)
        p[n] = s.m_pNodes[n] + s.m_nNodeOffset;
    nCount = s.m_nNodeCount;
    return p;
}

qint64 CUnstructuredGrid::GetCellKind(qint64 nCell) const
{
    if (nCell < 0 || nCell >= m_nCellCount || !m_qCells.data())
        return 0;
    return GetElementKindOfType(m_qCells.data()[size_t(nCell)].m_nElementType);
}

// Walks zones and type codes, summing the elements, edges and faces passed. Suppose 100 elements
// with 6 edges and 4 faces precede a type with 12 and 6: element 102 is local 2 of the second
// type, with its edges starting at 600 + 2 * 12 = 624 and its faces at 400 + 2 * 6 = 412.
bool CUnstructuredGrid::FindElement(qint64 nElement, SElementRef& sRef) const
{
    if (nElement < 0)
        return false;
    const auto& qEdges = GetElementEdgeCounts();
    const auto& qFaces = GetElementFaceCounts();
    qint64 nSeen = 0;
    qint64 nEdgeBase = 0;
    qint64 nFaceBase = 0;
    for (const qint32 nZone : m_qZoneLists[1]) {
        if (nZone < 0 || nZone >= m_qTypeCounts.size() || nZone >= m_qTypeKinds.size())
            continue;
        for (int t = 0; t < TypeCodeCount && t < m_qTypeCounts[nZone].size(); ++t) {
            const qint64 nCount = m_qTypeCounts[nZone][t];
            // A missing kind reads as 0, and the bounds keep the value usable as an index into the
            // per-kind tables.
            const qint64 nKind = qBound<qint64>(0, m_qTypeKinds[nZone].value(t), 7);
            // nElement is never below nSeen here, so the upper bound is enough, and a type without
            // elements cannot match.
            if (nElement < nSeen + nCount) {
                sRef.m_nZone = nZone;
                sRef.m_nType = t;
                sRef.m_nLocal = nElement - nSeen;
                sRef.m_nKind = nKind;
                sRef.m_nEdgeBase = nEdgeBase + sRef.m_nLocal * qEdges[int(nKind)];
                sRef.m_nFaceBase = nFaceBase + sRef.m_nLocal * qFaces[int(nKind)];
                return true;
            }
            nSeen += nCount;
            nEdgeBase += nCount * qEdges[int(nKind)];
            nFaceBase += nCount * qFaces[int(nKind)];
        }
    }
    return false;
}

bool CUnstructuredGrid::FindElementOfFace(qint64 nFace, SElementRef& sRef, qint64& nElement) const
{
    if (nFace < 0 || nFace >= m_qFaceCell.size())
        return false;
    // The owner comes from a table; the range test then confirms that the face really lies among
    // that element's faces, so callers can subtract the base for a local number from 0 up.
    nElement = m_qFaceCell[int(nFace)];
    return FindElement(nElement, sRef) && nFace >= sRef.m_nFaceBase
        && nFace < sRef.m_nFaceBase + GetElementFaceCounts()[int(sRef.m_nKind)];
}

bool CUnstructuredGrid::FindElementOfEdge(qint64 nEdge, SElementRef& sRef) const
{
    if (nEdge < 0)
        return false;
    const auto& qEdges = GetElementEdgeCounts();
    // Walk elements until the one whose edge range holds the edge.
    for (qint64 e = 0;; ++e) {
        if (!FindElement(e, sRef))
            return false;
        // Edge ranges ascend without gaps, so the first one ending beyond the edge is the one: at
        // 6 edges an element, edge 13 belongs to element 2, which has 12 to 17. Each step repeats
        // FindElement from the start, which makes this costly on big grids.
        if (nEdge < sRef.m_nEdgeBase + qEdges[int(sRef.m_nKind)])
            return nEdge >= sRef.m_nEdgeBase;
    }
}

qint64 CUnstructuredGrid::ElementVertex(const SElementRef& sRef, qint64 nLocalVertex) const
{
    const QVector<qint64>& qData = m_qTypeConnectivity.value(sRef.m_nZone).value(sRef.m_nType);
    // The vertices of one type lie end to end. With 8 per element, vertex 2 of local element 3 is
    // entry 3 * 8 + 2 = 26; a place outside the list gives -1.
    const qint64 nAt = sRef.m_nLocal * GetElementVertexCounts()[int(sRef.m_nKind)] + nLocalVertex;
    return nAt >= 0 && nAt < qData.size() ? qData[int(nAt)] : -1;
}

qint64 CUnstructuredGrid::GetCellEdges(qint64 nElement, qint64*& pArray, qint64& nCapacity) const
{
    SElementRef s;
    if (!FindElement(nElement, s))
        return 0;
    const qint64 n = Grow(pArray, nCapacity, GetElementEdgeCounts()[int(s.m_nKind)]);
    // Edges are numbered per element, so an edge shared by two elements has a separate number in
    // each. The same holds for faces, where the twin table links the two.
    for (qint64 e = 0; e < n; ++e)
        pArray[e] = s.m_nEdgeBase + e;
    return n;
}

qint64 CUnstructuredGrid::GetCellFaces(qint64 nElement, qint64*& pArray, qint64& nCapacity) const
{
    SElementRef s;
    if (!FindElement(nElement, s))
        return 0;
    const qint64 n = Grow(pArray, nCapacity, GetElementFaceCounts()[int(s.m_nKind)]);
    for (qint64 f = 0; f < n; ++f)
        pArray[f] = s.m_nFaceBase + f;
    return n;
}

qint64 CUnstructuredGrid::GetCellNeighbours(qint64 nElement, qint64*& pArray, qint64& nCapacity) const
{
    SElementRef s;
    if (!FindElement(nElement, s))
        return 0;
    const qint64 n = Grow(pArray, nCapacity, GetElementFaceCounts()[int(s.m_nKind)]);
    for (qint64 f = 0; f < n; ++f) {
        // A face without a twin gives -1 instead of being skipped, so entry f is the neighbour
        // across local face f.
        const qint64 nTwin = m_qFaceTwin.value(int(s.m_nFaceBase + f), -1);
        pArray[f] = nTwin < 0 ? -1 : m_qFaceCell.value(int(nTwin), -1);
    }
    return n;
}

qint64 CUnstructuredGrid::GetFaceNodes(qint64 nFace, qint64*& pArray, qint64& nCapacity) const
{
    SElementRef s;
    qint64 nElement = 0;
    if (!FindElementOfFace(nFace, s, nElement))
        return 0;
    const int nLocal = int(nFace - s.m_nFaceBase);
    const int nKind = int(s.m_nKind);
    // The faces of a kind share one flat vertex list. A face with offset 6 and size 3 uses entries
    // 6, 7 and 8, which are local vertex numbers that ElementVertex turns into stored ones.
    const qint64 nOffset = GetElementFaceOffsets()[nKind][nLocal];
    const qint64 n = Grow(pArray, nCapacity, GetElementFaceSizes()[nKind][nLocal]);
    for (qint64 v = 0; v < n; ++v)
        pArray[v] = ElementVertex(s, GetElementFaceVertices()[nKind][int(nOffset + v)]);
    return n;
}

qint64 CUnstructuredGrid::GetFaceEdges(qint64 nFace, qint64*& pArray, qint64& nCapacity) const
{
    SElementRef s;
    qint64 nElement = 0;
    if (!FindElementOfFace(nFace, s, nElement))
        return 0;
    const int nLocal = int(nFace - s.m_nFaceBase);
    const int nKind = int(s.m_nKind);
    const qint64 nOffset = GetElementFaceOffsets()[nKind][nLocal];
    // A closed polygon has as many edges as vertices, so the face's size and offset serve the edge
    // list too.
    const qint64 n = Grow(pArray, nCapacity, GetElementFaceSizes()[nKind][nLocal]);
    for (qint64 v = 0; v < n; ++v)
        pArray[v] = s.m_nEdgeBase + GetElementFaceEdges()[nKind][int(nOffset + v)];
    return n;
}

qint64 CUnstructuredGrid::GetFaceTwin(qint64 nFace, qint64*& pArray, qint64& nCapacity) const
{
    const qint64 nTwin = nFace >= 0 ? m_qFaceTwin.value(int(nFace), -1) : -1;
    if (nTwin < 0)
        return 0;
    Grow(pArray, nCapacity, 1);
    pArray[0] = nTwin;
    return 1;
}

qint64 CUnstructuredGrid::GetFaceCells(qint64 nFace, qint64*& pArray, qint64& nCapacity) const
{
    if (nFace < 0 || nFace >= m_qFaceCell.size())
        return 0;
    const qint64 nTwin = m_qFaceTwin.value(int(nFace), -1);
    // The owner comes first and the cell across the face second; a face without a twin gives the
    // owner alone.
    const qint64 n = Grow(pArray, nCapacity, nTwin < 0 ? 1 : 2);
    pArray[0] = m_qFaceCell[int(nFace)];
    if (n == 2)
        pArray[1] = m_qFaceCell.value(int(nTwin), -1);
    return n;
}

qint64 CUnstructuredGrid::GetEdgeNodes(qint64 nEdge, qint64*& pArray, qint64& nCapacity) const
{
    SElementRef s;
    if (!FindElementOfEdge(nEdge, s))
        return 0;
    const int nLocal = int(nEdge - s.m_nEdgeBase);
    const QVector<qint64>& qPairs = GetElementEdgeVertices()[int(s.m_nKind)];
    Grow(pArray, nCapacity, 2);
    // Edge ends are stored as consecutive pairs, so local edge 3 reads entries 6 and 7.
    pArray[0] = ElementVertex(s, qPairs[2 * nLocal]);
    pArray[1] = ElementVertex(s, qPairs[2 * nLocal + 1]);
    return 2;
}

qint64 CUnstructuredGrid::IntersectFacesWithPlane(const double*, const QVector<QVector<qint64>>&, SPlaneCutResult&,
                                                  IGrid*)
{
    return 0;
}

qint32 CUnstructuredGrid::LoadWith(qint32 (*pReader)(IGrid*), bool bCompareDataSize)
{
    QMutexLocker qLock(&m_qLoadMutex);
    // Tested with the mutex held: a thread that waited while another loaded the grid finds it
    // loaded and returns 0 without reading again.
    if (bCompareDataSize ? GetDataSize() == GetLoadedSize() : GetLoadedSize() != 0)
        return 0;
    m_bLoading = true;
    qint32 eStatus = pReader(this);
    m_bLoading = false;
    // A reader that reports success but allocated no points counts as failed, or the grid would
    // look unloaded after a good status.
    if (eStatus == 0 && m_nAllocatedCount == 0)
        eStatus = 3;
    if (eStatus == 0 && m_nAllocatedCount > 0) {
        // Last step of a good load: the release makes all the reader wrote visible to threads that
        // then see the count.
        m_nPointCount.store(m_nAllocatedCount, std::memory_order_release);
    } else {
        // Nothing of a failed read stays behind, nor of an earlier one.
        FreePoints();
        ResetCells(0);
        m_qPatchNames.clear();
        m_qPatchFaces.clear();
        // A file of the wrong kind never loads: fail for good, so that the
        // next point access does not read it again.
        if (eStatus == 5)
            SetLoadStatus(3);
    }
    return eStatus;
}

// CGridCGNS

CGridCGNS::CGridCGNS()
{
    // Registered here and not in the base constructor, where virtual calls would not yet reach
    // this class's overrides.
    CMemoryManager::Instance()->RegisterItem(this);
}

CGridCGNS::~CGridCGNS()
{
    // Unregistering comes first, while the object is still whole and its points are still held.
    CMemoryManager::Instance()->UnregisterItem(this);
    FreePoints();
}

qint64 CGridCGNS::GetPointCount() const
{
    // A const call that may read the file. If the load fails the count is still 0, and the next
    // call asks the manager again.
    if (m_nPointCount.load(std::memory_order_acquire) == 0) {
        CMemoryManager* pManager = CMemoryManager::Instance();
        pManager->LoadItem(pManager->GetItem(GetMemoryId(), false));
    }
    return m_nPointCount.load(std::memory_order_acquire);
}

SValueRange CGridCGNS::GetExtentAlongDirection(const DVector3D& dDirection, const IVector3D&, const IVector3D&)
{
    // Starts inverted so the first point sets both ends; with no points held it is returned that
    // way, as nothing is loaded here. The direction is not normalised: x values 1 and 4 along (2,
    // 0, 0) give 2 to 8. The two index bounds are ignored.
    SValueRange dRange(DBL_MAX, -DBL_MAX);
    const qint64 nCount = m_nPointCount.load(std::memory_order_acquire);
    for (qint64 n = 0; n < nCount; ++n) {
        const double d = PointByIndex(n).Dot(dDirection);
        dRange.first = qMin(dRange.first, d);
        dRange.second = qMax(dRange.second, d);
    }
    return dRange;
}

qint64 CGridCGNS::IntersectPlane(const double dPlane[4], SPlaneCutResult& sResult, IGrid* pSource)
{
    // The cells come with the points: load first.
    GetPointCount();
    // The cell pointer must be fetched after the load, which replaces the records. A failed load
    // leaves it null, and the cut then gets zero cells.
    IntersectCellsWithPlane(m_qCells.data(), m_qCells.data() ? m_nCellCount : 0, dPlane, this, pSource ? pSource : this,
                            sResult);
    return sResult.m_nPointCount;
}

// The work is done by the free function of the same name; the leading :: is needed because this
// member hides it. Faces come from the caller, so no cell records are involved.
qint64 CGridCGNS::IntersectFacesWithPlane(const double dPlane[4], const QVector<QVector<qint64>>& qFaces,
                                          SPlaneCutResult& sResult, IGrid* pSource)
{
    ::IntersectFacesWithPlane(qFaces, dPlane, this, pSource ? pSource : this, sResult);
    return sResult.m_nPointCount;
}

qint32 CGridCGNS::Load()
{
    // With false, any resident points count as loaded, whatever GetDataSize says.
    return LoadWith(&ReadCGNSUnstructured, false);
}

// CGridStarCDASCII

CGridStarCDASCII::CGridStarCDASCII()
{
    CMemoryManager::Instance()->RegisterItem(this);
}

CGridStarCDASCII::~CGridStarCDASCII()
{
    CMemoryManager::Instance()->UnregisterItem(this);
    FreePoints();
}

qint32 CGridStarCDASCII::Load()
{
    // With true, the grid counts as loaded only when the resident bytes match its dimensions,
    // which the reader sets to the vertex count.
    return LoadWith(&ReadStarCDASCII, true);
}
