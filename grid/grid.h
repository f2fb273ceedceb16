#pragma once
// One grid block as the rest of the program sees it (IGrid), and the base
// CGrid with everything that does not depend on how the points are stored:
// index arithmetic, counts, ranges, bounds, sample points and the box tree.
//
// Index rules (all 64-bit; (ni, nj, nk) dimensions, (oi, oj, ok) origin):
// linear point index ((k - ok) * nj + (j - oj)) * ni + (i - oi), i fastest;
// cell counts are the dimensions minus one, a zero replaced by one.

#include "core/geometry.h"
#include "grid/memoryitem.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <limits>
#include <memory>

struct SBoxTreeNode;

// (minimum, maximum); the empty range is (largest double, its negative).
typedef QPair<double, double> SValueRange;

class IGrid : public IDisposable, public CMemoryItem
{
public:
    ~IGrid() override {}

    virtual qint64 GetGridId() const = 0;
    virtual void SetGridId(qint64 nId) = 0;
    virtual void CreateGrid() = 0;
    virtual bool IsGridCreated() const = 0;
    virtual void SetSource(const QString& sFileName, qint64 nFileIndex, const IVector3D& nDimensions,
                           const IVector3D& nOrigin, bool bStructured) = 0;
    virtual bool AllocatePoints(qint64 nCount) = 0;
    virtual IGrid* GetStorageGrid() = 0;
    virtual qint32 GetGridType() const { return 0; }
    virtual QString GetFileName() const = 0;
    virtual qint64 GetFileIndex() const = 0;
    virtual qint32 IsDoublePrecision() const = 0;
    virtual bool IsFlat() const = 0;
    virtual bool IsVolume() const { return !IsFlat(); }
    virtual qint64 GetPointCount() const = 0;
    virtual qint64 GetEdgeCount() const = 0;
    virtual qint64 GetFaceCount() const = 0;
    virtual qint64 GetCellCount() const = 0;
    virtual IVector3D GetDimensions() const = 0;
    virtual void SetDimensions(const IVector3D& nDimensions) = 0;
    virtual IVector3D GetCellCounts() const = 0;
    virtual QStringList& GetPatchNames() = 0;
    virtual QVector<QVector<QVector<qint64>>>& GetPatchFaces() = 0;
    virtual IVector3D GetMinIJK() const = 0;
    virtual IVector3D GetMaxIJK() const = 0;
    virtual bool IsRightHanded() = 0;
    virtual IVector3D GetOrigin() const = 0;
    virtual void SetOrigin(const IVector3D& nOrigin) = 0;
    virtual DVector3D GetSamplePoint(int nWhich) = 0;
    virtual QVector<DVector3D> GetSamplePoints() = 0;
    virtual QVector<IVector3D> GetAxisIJKs() const = 0;
    virtual bool ContainsIJK(qint64 i, qint64 j, qint64 k) const = 0;
    virtual bool IsValidIJK(qint64 i, qint64 j, qint64 k) const = 0;
    virtual qint64 GetLinearCellIndex(qint64 i, qint64 j, qint64 k) const = 0;
    virtual IVector3D GetIJKOfIndex(qint64 nIndex) const = 0;
    virtual void GetPoint(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) = 0;
    virtual void GetPointAt(const IVector3D& nIJK, DVector3D& dPoint) = 0;
    // The n points from nIJK on along an axis (0 to 2), one index apart,
    // into p[0] to p[n - 1], each as GetPointAt gives it.
    virtual void GetPointsAlong(const IVector3D& nIJK, int nAxis, qint64 n, DVector3D* p)
    {
        IVector3D m = nIJK;
        for (qint64 b = 0; b < n; ++b, ++m[nAxis])
            GetPointAt(m, p[b]);
    }
    // The nB rows of nA points each from nIJK on: along axis nAxisA one
    // index apart, the rows one index apart along nAxisB, row r into
    // p[r * nA] on, each as GetPointsAlong gives it.
    virtual void GetPointsInPlane(const IVector3D& nIJK, int nAxisA, qint64 nA, int nAxisB, qint64 nB, DVector3D* p)
    {
        IVector3D m = nIJK;
        for (qint64 r = 0; r < nB; ++r, ++m[nAxisB])
            GetPointsAlong(m, nAxisA, nA, p + r * nA);
    }
    virtual void GetPointByIndex(qint64 nIndex, DVector3D& dPoint) = 0;
    virtual void GetCoordinate(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) = 0;
    virtual void GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint) = 0;
    virtual void GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint) = 0;
    virtual DVector3D Point(qint64 i, qint64 j, qint64 k) = 0;
    virtual DVector3D PointAt(const IVector3D& nIJK) = 0;
    virtual DVector3D PointByIndex(qint64 nIndex) = 0;
    virtual void SetPoint(qint64 nIndex, const DVector3D& dPoint) = 0;
    virtual void GetCellCenter(qint64 i, qint64 j, qint64 k, DVector3D& dCenter) = 0;
    virtual void GetCellCenterAt(const IVector3D& nIJK, DVector3D& dCenter) = 0;
    // Mean of the cell's distinct corners; corners within dTolerance on every
    // axis of an earlier corner count once.
    virtual DVector3D CellCenter(qint64 i, qint64 j, qint64 k, double dTolerance = 1e-12) = 0;
    virtual DVector3D CellCenterAt(const IVector3D& nIJK) = 0;
    virtual void GetCellFaceCorners(const IVector3D& nCell, int nFace, DVector3D& d0, DVector3D& d1,
                                    DVector3D& d2, DVector3D& d3) = 0;
    virtual SValueRange GetValueRange(int nAxis, bool bCompute) = 0;
    virtual SValueRange GetExtentAlongDirection(const DVector3D& dDirection, const IVector3D& nLo,
                                                const IVector3D& nHi) = 0;
    virtual void SetValueRange(int nAxis, double dMin, double dMax) = 0;
    virtual IVector3D GetMinLocation(int nAxis) = 0;
    virtual IVector3D GetMaxLocation(int nAxis) = 0;
    virtual void ComputeValueRanges() = 0;
    virtual void GetRangeBounds(const IVector3D& nLo, const IVector3D& nHi, DVector3D& dMin, DVector3D& dMax,
                                double dMargin = 0.0) = 0;
    virtual qint64 FlipIndex(int nAxis, qint64 n) const = 0;
    virtual QList<IGrid*> GetGridList() = 0;
    virtual float* GetFloatCoordinateArray(int nAxis) = 0;
    virtual double* GetCoordinateArray(int nAxis) = 0;
    virtual void FreeArrays() = 0;
    virtual QVector<DVector3D> GetPointNormals(const IVector3D& nIJK, int nAxis) = 0;
    virtual bool GetTrueFlag(int) const = 0;
    virtual bool GetFalseFlag() const = 0;
    virtual void BuildBoxTree() = 0;
    virtual SBoxTreeNode* GetBoxTree() const = 0;

    // Face edges: face f (0 to 5) lies on axis f / 2 at its low (even f) or
    // high end; edge e (0 to 3) of a face runs along one in-face axis at the
    // low (e < 2) or high end of the other. Built on first request.
    virtual void ResetFaceEdges() = 0;
    virtual void BuildFaceEdge(int nFace, int nEdge) = 0;
    // The edge's points, unit face normals and inward vectors.
    virtual QVector<DVector3D>& GetFaceEdgePoints(int nFace, int nEdge) = 0;
    virtual QVector<DVector3D>& GetFaceEdgePoints2(int nFace, int nEdge) = 0;
    virtual QVector<DVector3D>& GetFaceEdgePoints3(int nFace, int nEdge) = 0;
    virtual DVector3D& GetFaceEdgeMin(int nFace, int nEdge) = 0;
    virtual DVector3D& GetFaceEdgeMax(int nFace, int nEdge) = 0;
    virtual bool FaceEdgeOverlapsBox(int nFace, int nEdge, const DVector3D& dMin, const DVector3D& dMax) = 0;
    // Whether the edge meets an edge of a face of another grid, the faces
    // on opposite sides and their normals within "Data.AngleLimit" of parallel.
    virtual bool SharesFaceEdge(int nFace, int nEdge, IGrid* pOther, int nOtherFace, int nOtherEdge) = 0;
    // The vertex or first vertex of the segment on which the point lies
    // (within 1e-9), else -1.
    virtual qint64 FindPointOnPolyline(const DVector3D& dPoint, const QVector<DVector3D>& qPolyline) = 0;

    // Cell location: the lowest corner of the first cell of the box tree
    // that holds the point, or (-1, -1, -1) (also without a tree).
    virtual IVector3D FindCell(const DVector3D& dPoint) = 0;
    // Whether the point lies in the cell whose lowest corner is (i, j, k).
    virtual bool IsPointInCell(const DVector3D& dPoint, qint64 i, qint64 j, qint64 k) = 0;
};

class CGrid : public IGrid
{
public:
    CGrid();
    ~CGrid() override;
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    void Dispose() override;

    qint64 GetGridId() const override { return m_nGridId; }
    void SetGridId(qint64 nId) override { m_nGridId = nId; }
    void CreateGrid() override {}
    bool IsGridCreated() const override { return true; }
    void SetSource(const QString& sFileName, qint64 nFileIndex, const IVector3D& nDimensions,
                   const IVector3D& nOrigin, bool bStructured) override;
    IGrid* GetStorageGrid() override { return this; }
    QString GetFileName() const override { return m_sFileName; }
    qint64 GetFileIndex() const override { return m_nFileIndex; }
    qint32 IsDoublePrecision() const override { return m_nDoublePrecision; }
    bool IsFlat() const override;
    qint64 GetPointCount() const override;
    qint64 GetEdgeCount() const override;
    qint64 GetFaceCount() const override;
    qint64 GetCellCount() const override;
    IVector3D GetDimensions() const override { return m_nDimensions; }
    void SetDimensions(const IVector3D& nDimensions) override { m_nDimensions = nDimensions; }
    IVector3D GetCellCounts() const override;
    // A structured block's patch lists (empty unless a caller fills them).
    QStringList& GetPatchNames() override { return Rare().m_qPatchNames; }
    QVector<QVector<QVector<qint64>>>& GetPatchFaces() override { return Rare().m_qPatchFaces; }
    IVector3D GetMinIJK() const override { return m_nOrigin; }
    IVector3D GetMaxIJK() const override;
    bool IsRightHanded() override;
    IVector3D GetOrigin() const override { return m_nOrigin; }
    void SetOrigin(const IVector3D& nOrigin) override { m_nOrigin = nOrigin; }
    DVector3D GetSamplePoint(int nWhich) override;
    QVector<DVector3D> GetSamplePoints() override;
    QVector<IVector3D> GetAxisIJKs() const override;
    bool ContainsIJK(qint64 i, qint64 j, qint64 k) const override;
    bool IsValidIJK(qint64 i, qint64 j, qint64 k) const override { return ContainsIJK(i, j, k); }
    qint64 GetLinearCellIndex(qint64 i, qint64 j, qint64 k) const override;
    IVector3D GetIJKOfIndex(qint64 nIndex) const override;
    void GetCellCenter(qint64 i, qint64 j, qint64 k, DVector3D& dCenter) override;
    void GetCellCenterAt(const IVector3D& nIJK, DVector3D& dCenter) override;
    DVector3D CellCenter(qint64 i, qint64 j, qint64 k, double dTolerance = 1e-12) override;
    DVector3D CellCenterAt(const IVector3D& nIJK) override;
    void GetCellFaceCorners(const IVector3D& nCell, int nFace, DVector3D& d0, DVector3D& d1, DVector3D& d2,
                            DVector3D& d3) override;
    SValueRange GetValueRange(int nAxis, bool bCompute) override;
    SValueRange GetExtentAlongDirection(const DVector3D& dDirection, const IVector3D& nLo,
                                        const IVector3D& nHi) override;
    void SetValueRange(int nAxis, double dMin, double dMax) override;
    IVector3D GetMinLocation(int nAxis) override;
    IVector3D GetMaxLocation(int nAxis) override;
    void ComputeValueRanges() override;
    void GetRangeBounds(const IVector3D& nLo, const IVector3D& nHi, DVector3D& dMin, DVector3D& dMax,
                        double dMargin = 0.0) override;
    qint64 FlipIndex(int nAxis, qint64 n) const override;
    QList<IGrid*> GetGridList() override { return QList<IGrid*>() << this; }
    QVector<DVector3D> GetPointNormals(const IVector3D& nIJK, int nAxis) override;
    bool GetTrueFlag(int) const override { return true; }
    bool GetFalseFlag() const override { return false; }
    void BuildBoxTree() override;
    SBoxTreeNode* GetBoxTree() const override
    {
        const SRareParts* p = PeekRare();
        return p ? p->m_pBoxTree : nullptr;
    }
    void ResetFaceEdges() override;
    void BuildFaceEdge(int nFace, int nEdge) override;
    QVector<DVector3D>& GetFaceEdgePoints(int nFace, int nEdge) override;
    QVector<DVector3D>& GetFaceEdgePoints2(int nFace, int nEdge) override;
    QVector<DVector3D>& GetFaceEdgePoints3(int nFace, int nEdge) override;
    DVector3D& GetFaceEdgeMin(int nFace, int nEdge) override;
    DVector3D& GetFaceEdgeMax(int nFace, int nEdge) override;
    bool FaceEdgeOverlapsBox(int nFace, int nEdge, const DVector3D& dMin, const DVector3D& dMax) override;
    bool SharesFaceEdge(int nFace, int nEdge, IGrid* pOther, int nOtherFace, int nOtherEdge) override;
    qint64 FindPointOnPolyline(const DVector3D& dPoint, const QVector<DVector3D>& qPolyline) override;
    IVector3D FindCell(const DVector3D& dPoint) override;
    bool IsPointInCell(const DVector3D& dPoint, qint64 i, qint64 j, qint64 k) override;

    virtual double GetSpanRatio(double a, double b) const { return a / (b - a) + 1.0; }

    // Whether a range still holds the empty marker (relative comparison).
    static bool IsEmptyRange(const SValueRange& dRange);
    // a and b equal within a relative 1e-12.
    static bool IsNearlyEqual(double a, double b);

protected:
    qint64 LinearIndex(qint64 i, qint64 j, qint64 k) const
    {
        return ((k - m_nOrigin.k) * m_nDimensions.j + (j - m_nOrigin.j)) * m_nDimensions.i + (i - m_nOrigin.i);
    }
    // Visits the boundary layers of the box [nLo, nHi] (see the face scan in
    // the geometry queries); points on box edges are visited more than once.
    template <typename F>
    static void FaceScan(const IVector3D& nLo, const IVector3D& nHi, F fVisit);

    qint64 m_nGridId = -1;
    QString m_sFileName;
    qint64 m_nFileIndex = 0;
    IVector3D m_nDimensions{0, 0, 0};
    IVector3D m_nOrigin{1, 1, 1};
    bool m_bStructured = true;
    qint32 m_nDoublePrecision = 1;
    // The record a pointer holds, made by the first call (once when two
    // threads ask at once: the one made second is dropped).
    template <typename T>
    static T& MadeOnce(std::atomic<T*>& pRecord)
    {
        T* p = pRecord.load(std::memory_order_acquire);
        if (p)
            return *p;
        auto* pNew = new T;
        if (pRecord.compare_exchange_strong(p, pNew, std::memory_order_acq_rel))
            return *pNew;
        delete pNew;
        return *p;
    }
    // (largest double, its negative).
    static constexpr SValueRange EmptyRange()
    {
        return SValueRange(std::numeric_limits<double>::max(), -std::numeric_limits<double>::max());
    }
    // The ranges of the three axes and where each axis's extremes lie, made
    // by the first computation or setting of a range (every block has
    // several views, few of which ever hold a range: 48 bytes less on each);
    // the ranges are empty and the locations (1, 1, 1) before.
    struct SExtremeLocations
    {
        SValueRange m_dRange[3] = {EmptyRange(), EmptyRange(), EmptyRange()};
        IVector3D m_nMin[3] = {IVector3D(1, 1, 1), IVector3D(1, 1, 1), IVector3D(1, 1, 1)};
        IVector3D m_nMax[3] = {IVector3D(1, 1, 1), IVector3D(1, 1, 1), IVector3D(1, 1, 1)};
    };
    // Made once, also when two threads compute the ranges at once.
    SExtremeLocations& ExtremeLocations();
    const SExtremeLocations* PeekExtremeLocations() const { return m_pLocations.load(std::memory_order_acquire); }
    // The axis's range (0 to 2), empty while no record is made.
    SValueRange RangeOf(int nAxis) const
    {
        const SExtremeLocations* p = PeekExtremeLocations();
        return p ? p->m_dRange[nAxis] : EmptyRange();
    }
    // Every range empty again (no record is made for it).
    void EmptyRanges();
    std::atomic<SExtremeLocations*> m_pLocations{nullptr};
    // The face edges of the block, built when first asked for: most blocks
    // of a long run are registered and never drawn, and the cache is far
    // larger than the rest of the block's record.
    struct SFaceEdgeCache
    {
        bool m_bBuilt[6][4] = {};
        QVector<DVector3D> m_qPoints[3][6][4];
        DVector3D m_dMin[6][4];
        DVector3D m_dMax[6][4];
    };
    // What few blocks ever hold, made when first asked for: the face edges,
    // the box tree and the patch lists (every block has four grid objects,
    // which each held room for all of them).
    struct SRareParts
    {
        ~SRareParts();
        std::unique_ptr<SFaceEdgeCache> m_pFaceEdges;
        SBoxTreeNode* m_pBoxTree = nullptr;
        QStringList m_qPatchNames;
        QVector<QVector<QVector<qint64>>> m_qPatchFaces;
    };
    // Made once, also when two threads ask at once.
    SRareParts& Rare();
    const SRareParts* PeekRare() const { return m_pRare.load(std::memory_order_acquire); }
    SFaceEdgeCache* FaceEdges() const
    {
        const SRareParts* p = PeekRare();
        return p ? p->m_pFaceEdges.get() : nullptr;
    }
    std::atomic<SRareParts*> m_pRare{nullptr};
};
