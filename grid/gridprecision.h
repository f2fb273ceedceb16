#pragma once
// Structured storage grids: the points of one block of a PLOT3D grid file as
// three coordinate arrays in double (CGridDoublePrecision) or single
// (CGridSinglePrecision) precision. Registered with the memory manager; the
// arrays are read on the first point access and may be unloaded at any time.
// A small block whose every coordinate a float holds as it is keeps its
// points packed instead (grid/pointblock.h), shared with the surfaces over it.

#include "grid/grid.h"

#include <QVector>

#include <QMutex>
#include <atomic>
#include <type_traits>

template <typename TNative>
class CStructuredGridStorage : public CGrid
{
    static_assert(std::is_same<TNative, double>::value || std::is_same<TNative, float>::value,
                  "coordinates are double or float");

public:
    CStructuredGridStorage();
    ~CStructuredGridStorage() override;

    bool AllocatePoints(qint64 nCount) override;
    double* GetCoordinateArray(int nAxis) override;
    float* GetFloatCoordinateArray(int nAxis) override;
    void FreeArrays() override;

    void GetPoint(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) override { dPoint = Fetch(LinearIndex(i, j, k)); }
    void GetPointAt(const IVector3D& n, DVector3D& dPoint) override { dPoint = Fetch(LinearIndex(n.i, n.j, n.k)); }
    void GetPointsAlong(const IVector3D& n, int nAxis, qint64 nPoints, DVector3D* p) override;
    void GetPointsInPlane(const IVector3D& n, int nAxisA, qint64 nA, int nAxisB, qint64 nB, DVector3D* p) override;
    void GetPointByIndex(qint64 nIndex, DVector3D& dPoint) override { dPoint = Fetch(nIndex); }
    void GetCoordinate(qint64 i, qint64 j, qint64 k, DVector3D& dPoint) override { dPoint = Fetch(LinearIndex(i, j, k)); }
    void GetCoordinateAt(const IVector3D& n, DVector3D& dPoint) override { dPoint = Fetch(LinearIndex(n.i, n.j, n.k)); }
    void GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint) override { dPoint = Fetch(nIndex); }
    DVector3D Point(qint64 i, qint64 j, qint64 k) override { return Fetch(LinearIndex(i, j, k)); }
    DVector3D PointAt(const IVector3D& n) override { return Fetch(LinearIndex(n.i, n.j, n.k)); }
    DVector3D PointByIndex(qint64 nIndex) override { return Fetch(nIndex); }
    void SetPoint(qint64 nIndex, const DVector3D& dPoint) override;
    void ComputeValueRanges() override;

    qint64 GetLoadedSize() const override { return m_nPointCount.load(std::memory_order_acquire) * BytesPerPoint; }
    qint64 GetDataSize() const override { return GetPointCount() * BytesPerPoint; }
    qint32 Load() override;
    void Unload() override;

    static constexpr qint64 BytesPerPoint = 3 * qint64(sizeof(TNative));

    // The packed points of a resident block (pointblock.h), shared; empty
    // while the block holds three arrays or is not resident.
    QVector<DVector3D> PackedPoints() const;

protected:
    DVector3D Fetch(qint64 nIndex);
    void FreeAll();
    // After a read: a block of at most PointBlock::MaxPoints points whose
    // every coordinate a float holds as it is gives its arrays up for the
    // packed points (the readers see the same doubles).
    void PackIfExact();
    // Calls fn with a reader of the point at a linear index (as Fetch reads
    // it, without its checks), of the arrays or of the packed points.
    template <typename F>
    void WithPointReader(const F& fn) const;
    // The native arrays of a packed block, made on the first request (all
    // three at once, under the load lock) and kept while it is resident, as
    // the arrays of an unpacked block are.
    TNative* PackedNativeArray(int nAxis);

    // The other precision's type: the arrays converted on request.
    using TOther = std::conditional_t<std::is_same<TNative, double>::value, float, double>;
    struct SConverted
    {
        TOther* m_pPoints[3] = {nullptr, nullptr, nullptr};
        // A packed block's native arrays (one allocation of the three).
        std::atomic<TNative*> m_pNative[3] = {{nullptr}, {nullptr}, {nullptr}};
    };
    // The record of converted arrays, made by the first request (once when
    // two threads ask at once): few blocks are ever read in the other
    // precision, and every block held room for its three pointers.
    SConverted& Converted();
    void FreeConverted(qint64 nCount);

    // A small block's three arrays are one allocation, one after the
    // other (a zone of 60 points took three 496-byte chunks for 1,440
    // bytes); larger ones are three, each a mapping of its own from
    // LargeArrayMappingBytes on.
    static constexpr bool InOneBlock(qint64 nCount)
    {
        return nCount > 0 && nCount < (qint64(16) << 10) / qint64(3 * sizeof(TNative));
    }
    // The three arrays, or (m_bPacked) the packed points in their place.
    union {
        TNative* m_pPoints[3] = {nullptr, nullptr, nullptr};
        QVector<DVector3D> m_qPacked;
    };
    std::atomic<SConverted*> m_pConverted{nullptr};
    // Points held; 0 means not resident. While a load reads the file, the
    // allocated count waits in m_nAllocatedCount and is published only when
    // the read is complete, so no other thread sees a half-read block.
    std::atomic<qint64> m_nPointCount{0};
    qint64 m_nAllocatedCount = 0;
    bool m_bLoading = false;
    // Set before the count is published, cleared after it is taken back.
    bool m_bPacked = false;
    QMutex m_qLoadMutex;
};

class CGridDoublePrecision : public CStructuredGridStorage<double>
{
public:
    CGridDoublePrecision() = default;
};

class CGridSinglePrecision : public CStructuredGridStorage<float>
{
public:
    CGridSinglePrecision() = default;
};

extern template class CStructuredGridStorage<double>;
extern template class CStructuredGridStorage<float>;

// The packed points of the storage block under a view that shows them as
// they are stored (CStructuredGridStorage::PackedPoints), else empty.
QVector<DVector3D> PackedStoragePoints(IGrid* pGrid);
