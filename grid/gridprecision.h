#pragma once
// Structured storage grids: the points of one block of a PLOT3D grid file as
// three coordinate arrays in double (CGridDoublePrecision) or single
// (CGridSinglePrecision) precision. Registered with the memory manager; the
// arrays are read on the first point access and may be unloaded at any time.

#include "grid/grid.h"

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

protected:
    DVector3D Fetch(qint64 nIndex);
    void FreeAll();

    TNative** NativeArrays() { return m_pPoints; }

    // The other precision's type: the arrays converted on request.
    using TOther = std::conditional_t<std::is_same<TNative, double>::value, float, double>;
    struct SConverted
    {
        TOther* m_pPoints[3] = {nullptr, nullptr, nullptr};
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
    TNative* m_pPoints[3] = {nullptr, nullptr, nullptr};
    std::atomic<SConverted*> m_pConverted{nullptr};
    // Points held; 0 means not resident. While a load reads the file, the
    // allocated count waits in m_nAllocatedCount and is published only when
    // the read is complete, so no other thread sees a half-read block.
    std::atomic<qint64> m_nPointCount{0};
    qint64 m_nAllocatedCount = 0;
    bool m_bLoading = false;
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
