#pragma once
// Grid views: grids that hold no points of their own and present other grids
// differently. For every registered file block the grid manager keeps the
// chain mask -> flipped view -> transform view; interpolation views and packs
// are built per request and belong to whoever received them.
//
// Ownership: the mask owns its storage grid. Flipped and transform views do
// not own their source; their Dispose passes down the chain to the storage
// grid, which hands its use back to the grid manager. Interpolation views
// and packs delete themselves on Dispose and dispose of their parts.

#include "core/geometry.h"
#include "grid/grid.h"

#include <memory>

// Point arrays a view builds from its own points on request, one precision
// at a time: asking for the other precision releases the arrays held.
class CViewPointArrays
{
public:
    CViewPointArrays() = default;
    CViewPointArrays(const CViewPointArrays&) = delete;
    CViewPointArrays& operator=(const CViewPointArrays&) = delete;
    ~CViewPointArrays() { Release(); }

    // The axis's array of the view's GetPointByIndex points (all three axes
    // filled in one pass); null for a bad axis, an empty view or a failed
    // allocation of the axis asked for.
    double* Doubles(IGrid* pView, int nAxis) { return Build(m_pdPoints, pView, nAxis); }
    float* Floats(IGrid* pView, int nAxis) { return Build(m_pfPoints, pView, nAxis); }
    void Release();

private:
    template <typename T>
    T* Build(T** pArrays, IGrid* pView, int nAxis);

    double* m_pdPoints[3] = {nullptr, nullptr, nullptr};
    float* m_pfPoints[3] = {nullptr, nullptr, nullptr};
    qint64 m_nCount = 0;
};

// Shared forwarding of the point accessors: every view implements the three
// by-value forms and the by-IJK reads; the rest are expressed through them.
class CGridView : public CGrid
{
public:
    void GetPoint(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) override { GetPointAt(IVector3D(i, j, k), dPoint); }
    void GetCoordinate(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) override
    {
        GetCoordinateAt(IVector3D(i, j, k), dPoint);
    }
    DVector3D Point(qint64 i, qint64 j, qint64 k) override { return PointAt(IVector3D(i, j, k)); }
    void SetPoint(qint64, const DVector3D&) override {}
    bool AllocatePoints(qint64) override { return false; }
};

class CGridMask : public CGridView
{
public:
    CGridMask();
    ~CGridMask() override;

    // Passes the hand-back to the storage grid; a mask without storage
    // reports itself to the grid manager so that its holder count balances.
    void Dispose() override;
    void CreateGrid() override;
    bool IsGridCreated() const override { return m_pStorageGrid || !m_bCreatePending; }
    bool AllocatePoints(qint64 nCount) override;
    IGrid* GetStorageGrid() override { return m_pStorageGrid ? m_pStorageGrid->GetStorageGrid() : this; }
    bool IsFlat() const override { return m_pStorageGrid && m_pStorageGrid->IsFlat(); }
    qint64 GetPointCount() const override { return m_pStorageGrid ? m_pStorageGrid->GetPointCount() : 0; }
    qint64 GetCellCount() const override { return m_pStorageGrid ? m_pStorageGrid->GetCellCount() : 0; }
    QStringList& GetPatchNames() override;
    QVector<QVector<QVector<qint64>>>& GetPatchFaces() override;
    bool ContainsIJK(qint64 i, qint64 j, qint64 k) const override;
    bool IsValidIJK(qint64 i, qint64 j, qint64 k) const override;
    void GetPoint(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) override;
    void GetPointAt(const IVector3D& nIJK, DVector3D& dPoint) override;
    void GetPointByIndex(qint64 nIndex, DVector3D& dPoint) override;
    void GetCoordinate(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) override;
    void GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint) override;
    void GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint) override;
    DVector3D Point(qint64 i, qint64 j, qint64 k) override;
    DVector3D PointAt(const IVector3D& nIJK) override;
    DVector3D PointByIndex(qint64 nIndex) override;
    void SetPoint(qint64 nIndex, const DVector3D& dPoint) override;
    QList<IGrid*> GetGridList() override;
    float* GetFloatCoordinateArray(int nAxis) override;
    double* GetCoordinateArray(int nAxis) override;
    void FreeArrays() override;
    qint64 GetMemoryId() const override { return m_pStorageGrid ? m_pStorageGrid->GetMemoryId() : -1; }

    IGrid* GetOwnedStorage() const { return m_pStorageGrid; }
    // Whether the file's size or modification time differs from what they
    // were when the storage grid was made (false while there is none): its
    // points may be another file's than the one on disk now.
    bool IsFileChanged() const;

private:
    IGrid* m_pStorageGrid = nullptr;
    bool m_bCreatePending = true;
    qint64 m_nFileSize = -1;
    qint64 m_nFileTime = -1;
};

// Shared part of the flipped and transform views: the wrapped grid and the
// point arrays built from the view's own points on request.
class CDerivedPointsView : public CGridView
{
public:
    explicit CDerivedPointsView(IGrid* pSource);
    ~CDerivedPointsView() override;

    void Dispose() override;
    void CreateGrid() override;
    bool IsGridCreated() const override;
    bool AllocatePoints(qint64 nCount) override;
    QString GetFileName() const override;
    qint64 GetFileIndex() const override;
    qint32 IsDoublePrecision() const override;
    bool IsFlat() const override;
    qint64 GetPointCount() const override;
    qint64 GetCellCount() const override;
    QStringList& GetPatchNames() override;
    QVector<QVector<QVector<qint64>>>& GetPatchFaces() override;
    QList<IGrid*> GetGridList() override;
    qint64 GetMemoryId() const override { return m_pSourceGrid ? m_pSourceGrid->GetMemoryId() : -1; }

    IGrid* GetSourceGrid() const { return m_pSourceGrid; }

protected:
    // The arrays of the view's own points, made when first asked for (a
    // flipped or transformed block's; most views pass their source's on).
    CViewPointArrays& OwnArrays()
    {
        if (!m_pOwnArrays)
            m_pOwnArrays = std::make_unique<CViewPointArrays>();
        return *m_pOwnArrays;
    }
    void ReleaseOwnArrays()
    {
        if (m_pOwnArrays)
            m_pOwnArrays->Release();
    }

    IGrid* m_pSourceGrid = nullptr;
    std::unique_ptr<CViewPointArrays> m_pOwnArrays;
};

class CFlippedGrid : public CDerivedPointsView
{
public:
    explicit CFlippedGrid(IGrid* pSource);

    IGrid* GetStorageGrid() override;
    bool ContainsIJK(qint64 i, qint64 j, qint64 k) const override { return CGrid::ContainsIJK(i, j, k); }
    bool IsValidIJK(qint64 i, qint64 j, qint64 k) const override { return CGrid::ContainsIJK(i, j, k); }
    void GetPointAt(const IVector3D& nIJK, DVector3D& dPoint) override;
    void GetPointByIndex(qint64 nIndex, DVector3D& dPoint) override;
    void GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint) override;
    void GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint) override;
    DVector3D PointAt(const IVector3D& nIJK) override;
    DVector3D PointByIndex(qint64 nIndex) override;
    float* GetFloatCoordinateArray(int nAxis) override;
    double* GetCoordinateArray(int nAxis) override;
    void FreeArrays() override;

    // Inverts the flip of one axis (0, 1, 2); other values are ignored.
    void ToggleFlip(int nAxis);
    bool IsFlipped() const { return m_bFlipped; }
    bool IsAxisFlipped(int nAxis) const { return nAxis >= 0 && nAxis < 3 && m_bFlipAxis[nAxis]; }

private:
    IVector3D Map(const IVector3D& nIJK) const;

    bool m_bFlipped = false;
    bool m_bFlipAxis[3] = {false, false, false};
};

class CTransformGrid : public CDerivedPointsView
{
public:
    CTransformGrid(IGrid* pSource, const STransform& qTransform);
    // Over a block's mask that stands for the flipped view not yet made
    // between them (a flipped view that flips nothing presents the mask's
    // points; its indexes are those of its own box, which this view holds
    // too); InsertFlippedView puts that view in.
    static CTransformGrid* OverUnflippedMask(CGridMask* pMask, const STransform& qTransform);
    // The flipped view made when the block is first flipped, over the mask
    // this view stood on, with this view's box.
    void InsertFlippedView(CFlippedGrid* pFlipped);

    IGrid* GetStorageGrid() override;
    bool ContainsIJK(qint64 i, qint64 j, qint64 k) const override;
    bool IsValidIJK(qint64 i, qint64 j, qint64 k) const override;
    void GetPointAt(const IVector3D& nIJK, DVector3D& dPoint) override;
    void GetPointByIndex(qint64 nIndex, DVector3D& dPoint) override;
    void GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint) override;
    void GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint) override;
    DVector3D PointAt(const IVector3D& nIJK) override;
    DVector3D PointByIndex(qint64 nIndex) override;
    float* GetFloatCoordinateArray(int nAxis) override;
    double* GetCoordinateArray(int nAxis) override;
    void FreeArrays() override;

    // Takes the transform; the face edges and value ranges start over.
    // Arrays built before stay until FreeArrays.
    void SetTransform(const STransform& qTransform);
    const STransform& GetTransform() const { return *m_pTransform; }
    // The record GetTransform reads (never changed: a new transform is a
    // new record).
    const std::shared_ptr<const STransform>& TransformRecord() const { return m_pTransform; }
    bool IsIdentity() const { return m_bIdentity; }

private:
    DVector3D Apply(const DVector3D& dPoint) const;

    // Every block of a simulation mostly sits untransformed: an identity
    // (bit for bit the default matrix) is one record shared by all views.
    std::shared_ptr<const STransform> m_pTransform;
    bool m_bIdentity = true;
    // Standing on a mask for a flipped view (OverUnflippedMask): indexes
    // are this view's box's, as that view's were.
    bool m_bIndexesOwn = false;
};

// The coordinate arrays of a blend are its own, built from the blended
// points; without B they are A's.
class CInterpGrid : public CGridView
{
public:
    // dFirstWeight on A, 1 - dFirstWeight on B; both are disposed with the view.
    CInterpGrid(IGrid* pFirst, IGrid* pSecond, double dFirstWeight);
    ~CInterpGrid() override;

    void Dispose() override { delete this; }
    void CreateGrid() override;
    bool IsGridCreated() const override;
    IGrid* GetStorageGrid() override { return m_pFirstGrid ? m_pFirstGrid->GetStorageGrid() : this; }
    qint32 IsDoublePrecision() const override { return m_pFirstGrid ? m_pFirstGrid->IsDoublePrecision() : m_nDoublePrecision; }
    bool IsFlat() const override { return m_pFirstGrid && m_pFirstGrid->IsFlat(); }
    qint64 GetPointCount() const override { return m_pFirstGrid ? m_pFirstGrid->GetPointCount() : 0; }
    qint64 GetCellCount() const override { return m_pFirstGrid ? m_pFirstGrid->GetCellCount() : 0; }
    QStringList& GetPatchNames() override;
    QVector<QVector<QVector<qint64>>>& GetPatchFaces() override;
    bool ContainsIJK(qint64 i, qint64 j, qint64 k) const override;
    bool IsValidIJK(qint64 i, qint64 j, qint64 k) const override;
    void GetPointAt(const IVector3D& nIJK, DVector3D& dPoint) override { dPoint = PointAt(nIJK); }
    void GetPointByIndex(qint64 nIndex, DVector3D& dPoint) override { dPoint = PointByIndex(nIndex); }
    void GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint) override;
    void GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint) override;
    DVector3D PointAt(const IVector3D& nIJK) override;
    DVector3D PointByIndex(qint64 nIndex) override;
    QList<IGrid*> GetGridList() override;
    float* GetFloatCoordinateArray(int nAxis) override;
    double* GetCoordinateArray(int nAxis) override;
    void FreeArrays() override;

    double GetFirstWeight() const { return m_dFirstWeight; }
    IGrid* GetFirstGrid() const { return m_pFirstGrid; }
    IGrid* GetSecondGrid() const { return m_pSecondGrid; }

private:
    DVector3D Blend(const DVector3D& a, const DVector3D& b) const;

    IGrid* m_pFirstGrid = nullptr;
    IGrid* m_pSecondGrid = nullptr;
    double m_dFirstWeight = 1.0;
    double m_dSecondWeight = 0.0;
    CViewPointArrays m_qOwnArrays;
};

class CGridPack : public CGridView
{
public:
    // Entries are disposed with the pack, in list order.
    explicit CGridPack(const QList<IGrid*>& qGrids);
    ~CGridPack() override;

    void Dispose() override { delete this; }
    void CreateGrid() override;
    bool IsGridCreated() const override;
    IGrid* GetStorageGrid() override { return m_qGrids.isEmpty() ? this : m_qGrids.first()->GetStorageGrid(); }
    QStringList& GetPatchNames() override;
    QVector<QVector<QVector<qint64>>>& GetPatchFaces() override;
    bool IsValidIJK(qint64 i, qint64 j, qint64 k) const override;
    void GetPointAt(const IVector3D& nIJK, DVector3D& dPoint) override { dPoint = Route(nIJK, false); }
    void GetPointByIndex(qint64 nIndex, DVector3D& dPoint) override { dPoint = Route(GetIJKOfIndex(nIndex), false); }
    void GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint) override { dPoint = Route(nIJK, true); }
    void GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint) override
    {
        dPoint = Route(GetIJKOfIndex(nIndex), true);
    }
    DVector3D PointAt(const IVector3D& nIJK) override { return Route(nIJK, false); }
    DVector3D PointByIndex(qint64 nIndex) override { return Route(GetIJKOfIndex(nIndex), false); }
    QList<IGrid*> GetGridList() override;
    float* GetFloatCoordinateArray(int nAxis) override;
    double* GetCoordinateArray(int nAxis) override;
    void FreeArrays() override;

    const QList<IGrid*>& GetGrids() const { return m_qGrids; }

private:
    DVector3D Route(const IVector3D& nIJK, bool bCoordinate);

    QList<IGrid*> m_qGrids;
};
