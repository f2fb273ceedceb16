#pragma once
// Unstructured grids: vertices, cells of mixed element kinds and boundary
// patches. CUnstructuredGrid holds the point storage, the cell records and the
// (optional) element index; CGridCGNS is read from CGNS files (single or listed
// in a layout file) and cuts its cells and patch faces with planes;
// CGridStarCDASCII is a boundary-only grid read from a STAR-CD vertex file and
// its boundary file. Both are memory items: they register with the memory
// manager and read their files on the first point access.

#include "grid/grid.h"
#include "grid/largearray.h"
#include "grid/planecut.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <vector>

class CUnstructuredGrid : public CGrid
{
public:
    CUnstructuredGrid();
    ~CUnstructuredGrid() override;

    qint32 GetGridType() const override { return 2; }
    bool IsFlat() const override { return false; }
    qint64 GetPointCount() const override { return m_nNodeCount; }
    qint64 GetEdgeCount() const override { return m_nEdgeCount; }
    qint64 GetFaceCount() const override { return m_nFaceCount; }
    qint64 GetCellCount() const override { return m_nCellCount; }

    // Point storage. During a load the allocated points stay hidden from
    // readers until the whole read succeeded.
    bool AllocatePoints(qint64 nCount) override;
    double* GetCoordinateArray(int nAxis) override;
    float* GetFloatCoordinateArray(int nAxis) override;
    void FreeArrays() override;
    void GetPoint(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) override { dPoint = Fetch(LinearIndex(i, j, k)); }
    void GetPointAt(const IVector3D& n, DVector3D& dPoint) override { dPoint = Fetch(LinearIndex(n.i, n.j, n.k)); }
    void GetPointByIndex(qint64 nIndex, DVector3D& dPoint) override { dPoint = Fetch(nIndex); }
    void GetCoordinate(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) override { dPoint = Fetch(LinearIndex(i, j, k)); }
    void GetCoordinateAt(const IVector3D& n, DVector3D& dPoint) override { dPoint = Fetch(LinearIndex(n.i, n.j, n.k)); }
    void GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint) override { dPoint = Fetch(nIndex); }
    DVector3D Point(qint64 i, qint64 j, qint64 k) override { return Fetch(LinearIndex(i, j, k)); }
    DVector3D PointAt(const IVector3D& n) override { return Fetch(LinearIndex(n.i, n.j, n.k)); }
    DVector3D PointByIndex(qint64 nIndex) override { return Fetch(nIndex); }
    void SetPoint(qint64 nIndex, const DVector3D& dPoint) override;
    void ComputeValueRanges() override;

    // Patch lists; with bLoad set the grid is loaded first when it holds no
    // point. The forms without argument load.
    QStringList& GetPatchNames() override { return GetPatchNames(true); }
    QVector<QVector<QVector<qint64>>>& GetPatchFaces() override { return GetPatchFaces(true); }
    QStringList& GetPatchNames(bool bLoad);
    QVector<QVector<QVector<qint64>>>& GetPatchFaces(bool bLoad);

    // Names, zones and the element index (see the comment in the .cpp).
    qint64 GetNameCount() const { return m_qNames.size(); }
    qint64 FindName(const QString& sName) const { return m_qNames.indexOf(sName); }
    QVector<qint32>& GetZoneList(int nIndex) { return m_qZoneLists[qBound(0, nIndex, 3)]; }
    QVector<QVector<QVector<qint64>>>& GetTypeConnectivity() { return m_qTypeConnectivity; }
    // The cell's grid vertex indices (a new array the caller deletes with
    // delete[]); null with count 0 for a cell outside the records.
    qint64* GetCellNodes(qint64 nCell, qint64& nCount) const;
    qint64 GetCellKind(qint64 nCell) const;
    const SUnstructuredCell* GetCells() const { return m_qCells.data(); }

    // Element operations: fill pArray (grown to the needed size when its
    // capacity is too small) and return the number of entries written.
    qint64 GetCellEdges(qint64 nElement, qint64*& pArray, qint64& nCapacity) const;
    qint64 GetCellFaces(qint64 nElement, qint64*& pArray, qint64& nCapacity) const;
    qint64 GetCellNeighbours(qint64 nElement, qint64*& pArray, qint64& nCapacity) const;
    qint64 GetFaceNodes(qint64 nFace, qint64*& pArray, qint64& nCapacity) const;
    qint64 GetFaceEdges(qint64 nFace, qint64*& pArray, qint64& nCapacity) const;
    qint64 GetFaceTwin(qint64 nFace, qint64*& pArray, qint64& nCapacity) const;
    qint64 GetFaceCells(qint64 nFace, qint64*& pArray, qint64& nCapacity) const;
    qint64 GetEdgeNodes(qint64 nEdge, qint64*& pArray, qint64& nCapacity) const;

    // Plane cut through a list of boundary faces; nothing in the base.
    virtual qint64 IntersectFacesWithPlane(const double dPlane[4], const QVector<QVector<qint64>>& qFaces,
                                           SPlaneCutResult& sResult, IGrid* pSource = nullptr);

    // Memory item.
    qint64 GetLoadedSize() const override { return m_nPointCount.load(std::memory_order_acquire) * 24; }
    qint64 GetDataSize() const override;
    void Unload() override;

    // Used by the readers: replaces the cell records (nCount empty ones) and
    // drops the connectivity; false when the records cannot be allocated.
    bool ResetCells(qint64 nCount);
    // Takes a connectivity array; cell records may point into it.
    qint64* AddConnectivity(std::vector<qint64>&& qData);
    qint64* AddConnectivity(CLargeArray<qint64>&& qData);
    SUnstructuredCell* CellRecords() { return m_qCells.data(); }
    void SetCellCount(qint64 nCount) { m_nCellCount = nCount; }
    qint64 GetHeldPointCount() const { return m_nPointCount.load(std::memory_order_acquire); }

protected:
    DVector3D Fetch(qint64 nIndex);
    void FreePoints();
    // Runs a reader under the load mutex unless the grid is found loaded
    // there (data size equal to loaded size, or any loaded size); the points
    // become visible only when it returns 0, and a failed read leaves nothing
    // resident.
    qint32 LoadWith(qint32 (*pReader)(IGrid*), bool bCompareDataSize);

    struct SElementRef
    {
        int m_nZone = -1;
        int m_nType = 0;
        qint64 m_nLocal = 0;
        qint64 m_nKind = 0;
        qint64 m_nEdgeBase = 0;
        qint64 m_nFaceBase = 0;
    };
    bool FindElement(qint64 nElement, SElementRef& sRef) const;
    bool FindElementOfFace(qint64 nFace, SElementRef& sRef, qint64& nElement) const;
    bool FindElementOfEdge(qint64 nEdge, SElementRef& sRef) const;
    qint64 ElementVertex(const SElementRef& sRef, qint64 nLocalVertex) const;

    std::vector<std::vector<qint64>> m_qConnectivity;
    std::vector<CLargeArray<qint64>> m_qLargeConnectivity;
    // Zero-filled when new (null nodes, no count): the readers write each
    // record they use, so a large block's pages are not cleared first.
    CLargeArray<SUnstructuredCell> m_qCells;
    qint64 m_nNodeCount = 0;
    qint64 m_nEdgeCount = 0;
    qint64 m_nFaceCount = 0;
    qint64 m_nCellCount = 0;
    QStringList m_qNames;
    QVector<qint32> m_qZoneLists[4];
    QVector<QVector<qint64>> m_qTypeKinds;
    QVector<QVector<qint64>> m_qTypeCounts;
    QVector<QVector<QVector<qint64>>> m_qTypeConnectivity;
    QVector<qint64> m_qFaceTwin;
    QVector<qint64> m_qFaceCell;
    QStringList m_qPatchNames;
    QVector<QVector<QVector<qint64>>> m_qPatchFaces;

    std::atomic<qint64> m_nPointCount{0};
    qint64 m_nAllocatedCount = 0;
    bool m_bLoading = false;
    double* m_pdCoordinates[3] = {nullptr, nullptr, nullptr};
    float* m_pfCoordinates[3] = {nullptr, nullptr, nullptr};
    QMutex m_qLoadMutex;
};

class CGridCGNS : public CUnstructuredGrid
{
public:
    CGridCGNS();
    ~CGridCGNS() override;

    // Loads when no point is held.
    qint64 GetPointCount() const override;
    SValueRange GetExtentAlongDirection(const DVector3D& dDirection, const IVector3D& nLo,
                                        const IVector3D& nHi) override;
    // Plane cut through the cells; points come from pSource (this grid when
    // null). Every per-point list of the result holds exactly as many entries
    // as the returned point count.
    qint64 IntersectPlane(const double dPlane[4], SPlaneCutResult& sResult, IGrid* pSource = nullptr);
    qint64 IntersectFacesWithPlane(const double dPlane[4], const QVector<QVector<qint64>>& qFaces,
                                   SPlaneCutResult& sResult, IGrid* pSource = nullptr) override;

    qint32 Load() override;
};

class CGridStarCDASCII : public CUnstructuredGrid
{
public:
    CGridStarCDASCII();
    ~CGridStarCDASCII() override;

    qint32 Load() override;
};
