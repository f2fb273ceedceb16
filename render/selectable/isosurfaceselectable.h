#pragma once
// An iso-surface in one 3-D view (CISOSurfaceSelectable): where one scalar
// variable, the iso variable, takes one value inside the grid zones of the
// items the user chose (its subjects). Each zone is cut on its own, lazily,
// when the drawable rebuilds: structured zones cell by cell through the
// corner-case table over the bricks of the solution's brick index that hold
// the value, unstructured zones cell by cell as polygons fanned into
// triangles. Per zone the selectable keeps the triangles' vertices, three per
// triangle, and for each vertex the two lattice points of the grid edge it
// lies on and the weight of the first, so that any variable can be shown on
// the surface: f = w f(first) + (1 - w) f(second). A crossing used by several
// triangles the same way round is kept once (SIsoZoneResult); the accessors
// answer per triangle corner without a copy.
//
// A lattice point is (i, j, k) of a grid point in a structured zone, of a
// cell when the iso variable lives at cell centres, and (node index, 0, 0)
// in an unstructured zone. The iso variable and value are the drawable's
// state; without a drawable they read -1 and 0.

#include "grid/largearray.h"
#include "render/selectable/selectable.h"

#include <memory>
#include <utility>
#include <vector>

class CISOSurface;
class IGrid;
class ISolution;

// One vertex of a cut: its position, the weight of the first end of its
// grid edge and the two ends. In a structured zone the ends are the lattice
// point (i, j, k) and its neighbour one step along an axis (the step's code,
// 0 to 5: +i, -i, +j, -j, +k, -k); in an unstructured zone they are two node
// indices, read as (node, 0, 0).
struct SIsoVertex
{
    struct SLatticeEdge
    {
        qint32 i, j, k, nStep;
    };
    DVector3D m_dPosition;
    double m_dWeight;
    union {
        SLatticeEdge m_sEdge;
        qint64 m_nNodes[2];
    };
};

// The corner storage of a cut lent to a reader that keeps reading it on its
// own (a GL buffer over those pages): while the reader holds the lease, the
// cut hands the storage over to it rather than write, move or free it, and
// the storage is freed with the last reference. Holds nothing while the cut
// still owns the storage.
struct SIsoCornerLease
{
    void* m_pStorage = nullptr;
    qint64 m_nBytes = 0;
    SIsoCornerLease() = default;
    SIsoCornerLease(const SIsoCornerLease&) = delete;
    SIsoCornerLease& operator=(const SIsoCornerLease&) = delete;
    ~SIsoCornerLease() { FreeGrowableArray(m_pStorage, m_nBytes); }
};

// The cut of one zone: the vertices, each kept once for all the triangles
// of a brick (a cell of an unstructured zone) that use its edge the same way
// round, and three vertex indices per triangle. Corner u (triangle u / 3)
// answers the position, nodes and weight of the three-per-triangle lists.
//
// The corner list's storage may be lent (LendCorners); every change of the
// lists goes through Reset, clear, assignment or the end of the result,
// which first give lent storage to its lease (EndLease), so a lent list is
// never written, moved or freed while the lease is held.
struct SIsoZoneResult
{
    CLargeVector<SIsoVertex> m_qVertices;
    CLargeVector<quint32> m_qCorners;
    // The second ends are node indices.
    bool m_bNodeIndices = false;

    SIsoZoneResult() = default;
    ~SIsoZoneResult() { EndLease(); }
    // A copy has storage of its own; the lease stays with the original.
    SIsoZoneResult(const SIsoZoneResult& o)
        : m_qVertices(o.m_qVertices), m_qCorners(o.m_qCorners), m_bNodeIndices(o.m_bNodeIndices)
    {
    }
    SIsoZoneResult& operator=(const SIsoZoneResult& o)
    {
        if (this != &o) {
            EndLease();
            m_qVertices = o.m_qVertices;
            m_qCorners = o.m_qCorners;
            m_bNodeIndices = o.m_bNodeIndices;
        }
        return *this;
    }
    // Moves swap, the lease going with its storage.
    SIsoZoneResult(SIsoZoneResult&& o) noexcept { swap(o); }
    SIsoZoneResult& operator=(SIsoZoneResult&& o) noexcept
    {
        swap(o);
        return *this;
    }
    void swap(SIsoZoneResult& o) noexcept
    {
        m_qVertices.swap(o.m_qVertices);
        m_qCorners.swap(o.m_qCorners);
        std::swap(m_bNodeIndices, o.m_bNodeIndices);
        m_pLease.swap(o.m_pLease);
    }

    void clear()
    {
        EndLease();
        m_qVertices.clear();
        m_qCorners.clear();
    }
    // Empties the lists but keeps their storage for the next cut (new
    // corner storage when it was lent).
    void Reset()
    {
        EndLease();
        m_qVertices.truncate(0);
        m_qCorners.truncate(0);
    }
    // The corner list's storage for a reader to keep reading as it is until
    // it drops the lease (the same lease while one is held); null when the
    // list is empty.
    std::shared_ptr<SIsoCornerLease> LendCorners()
    {
        if (m_qCorners.isEmpty())
            return nullptr;
        std::shared_ptr<SIsoCornerLease> p = m_pLease.lock();
        if (!p) {
            p = std::make_shared<SIsoCornerLease>();
            m_pLease = p;
        }
        return p;
    }
    // Whether a lease on the corner storage is held.
    bool CornersLent() const { return !m_pLease.expired(); }
    // Hands lent corner storage over to its lease, the list left empty
    // (storage of its own again); nothing when no lease is held.
    void EndLease()
    {
        if (std::shared_ptr<SIsoCornerLease> p = m_pLease.lock()) {
            qint64 nCapacity = 0;
            p->m_pStorage = m_qCorners.release(nCapacity);
            p->m_nBytes = nCapacity * qint64(sizeof(quint32));
        }
        m_pLease.reset();
    }
    // The number of triangle corners, three per triangle.
    qint64 VertexCount() const { return m_qCorners.size(); }
    const SIsoVertex& Vertex(qint64 u) const { return m_qVertices[qint64(m_qCorners[u])]; }
    const DVector3D& Position(qint64 u) const { return Vertex(u).m_dPosition; }
    IVector3D First(qint64 u) const { return FirstOf(Vertex(u)); }
    IVector3D Second(qint64 u) const { return SecondOf(Vertex(u)); }
    double Weight(qint64 u) const { return Vertex(u).m_dWeight; }
    IVector3D FirstOf(const SIsoVertex& v) const
    {
        if (m_bNodeIndices)
            return IVector3D(v.m_nNodes[0], 0, 0);
        return IVector3D(v.m_sEdge.i, v.m_sEdge.j, v.m_sEdge.k);
    }
    IVector3D SecondOf(const SIsoVertex& v) const
    {
        if (m_bNodeIndices)
            return IVector3D(v.m_nNodes[1], 0, 0);
        const qint64 d = (v.m_sEdge.nStep & 1) ? -1 : 1;
        const int nAxis = v.m_sEdge.nStep >> 1;
        return IVector3D(v.m_sEdge.i + (nAxis == 0 ? d : 0), v.m_sEdge.j + (nAxis == 1 ? d : 0),
                         v.m_sEdge.k + (nAxis == 2 ? d : 0));
    }
    // Bytes held by the lists.
    qint64 HeldBytes() const
    {
        return m_qVertices.capacity() * qint64(sizeof(SIsoVertex)) + m_qCorners.capacity() * qint64(sizeof(quint32));
    }

private:
    std::weak_ptr<SIsoCornerLease> m_pLease;
};

// One of the per-corner lists of a zone's cut (positions, first nodes,
// second nodes or weights), read from the cut without a copy.
template <typename T, T (*FValue)(const SIsoZoneResult&, qint64)>
class CIsoCornerList
{
public:
    explicit CIsoCornerList(const SIsoZoneResult& r) : m_pResult(&r) {}
    qint64 size() const { return m_pResult->VertexCount(); }
    bool isEmpty() const { return size() == 0; }
    T operator[](qint64 u) const { return FValue(*m_pResult, u); }
    T at(qint64 u) const { return FValue(*m_pResult, u); }

private:
    const SIsoZoneResult* m_pResult;
};

inline DVector3D IsoCornerPosition(const SIsoZoneResult& r, qint64 u)
{
    return r.Position(u);
}
inline IVector3D IsoCornerFirst(const SIsoZoneResult& r, qint64 u)
{
    return r.First(u);
}
inline IVector3D IsoCornerSecond(const SIsoZoneResult& r, qint64 u)
{
    return r.Second(u);
}
inline double IsoCornerWeight(const SIsoZoneResult& r, qint64 u)
{
    return r.Weight(u);
}
typedef CIsoCornerList<DVector3D, IsoCornerPosition> CIsoPositionList;
typedef CIsoCornerList<IVector3D, IsoCornerFirst> CIsoFirstNodeList;
typedef CIsoCornerList<IVector3D, IsoCornerSecond> CIsoSecondNodeList;
typedef CIsoCornerList<double, IsoCornerWeight> CIsoWeightList;

class CISOSurfaceSelectable : public CObjectSelectable
{
    Q_OBJECT
public:
    // Brick size of the solutions' brick index, in lattice steps.
    static constexpr qint64 BrickSize = 5;

    CISOSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister);
    ~CISOSurfaceSelectable() override;

    QString GetStatusbarString() const override;
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    // Zones still pending are cut first.
    SScalarExtreme CalculateScalarExtreme(qint64 nVariableId) override;
    // The zones are found again and every zone is cut again.
    void OnGridReread() override;

    // Changing either marks every zone pending and updates the selectable;
    // the same value again changes nothing.
    virtual void SetIsoVariableId(qint64 nId);
    virtual qint64 GetIsoVariableId() const;
    virtual void SetIsoValue(double dValue);
    virtual double GetIsoValue() const;
    // The value the surface may take over the range of its variable's
    // values: clamped into [low, high], and 0 over a range away from 0 its
    // middle. A range without values leaves the value as it is.
    static double ValueWithinRange(double dValue, const QPair<double, double>& qRange);
    // Takes ValueWithinRange of its variable's range in its view (after the
    // data were read again); nothing without a variable.
    void KeepValueWithinRange();

    void AddItem(qint64 nItemId);
    void RemoveItem(qint64 nItemId);
    void UpdateSubjects(const QVector<qint64>& qItemIds);
    void ComputePendingZones();
    qint64 CountPendingZones() const;
    void InvalidateZones();

    const QVector<qint64>& GetSubjectItemIds() const { return m_qSubjectItemIds; }
    const QVector<qint64>& GetZoneIds() const { return m_qZoneIds; }
    const QVector<char>& GetZoneFlags() const { return m_qZoneFlags; }
    // The lists of zone index nZone; empty lists for an index out of range.
    CIsoPositionList GetZonePositions(int nZone) const { return CIsoPositionList(Result(nZone)); }
    CIsoFirstNodeList GetZoneFirstNodes(int nZone) const { return CIsoFirstNodeList(Result(nZone)); }
    CIsoSecondNodeList GetZoneSecondNodes(int nZone) const { return CIsoSecondNodeList(Result(nZone)); }
    CIsoWeightList GetZoneWeights(int nZone) const { return CIsoWeightList(Result(nZone)); }
    // The cut of zone index nZone itself; an empty cut for an index out of range.
    const SIsoZoneResult& GetZoneResult(int nZone) const { return Result(nZone); }
    // Lends zone index nZone's corner storage (SIsoZoneResult::LendCorners);
    // null for an index out of range or an empty cut.
    std::shared_ptr<SIsoCornerLease> LendZoneCorners(int nZone)
    {
        return nZone >= 0 && nZone < int(m_qZoneResults.size()) ? m_qZoneResults[size_t(nZone)].LendCorners()
                                                                  : nullptr;
    }

    CISOSurface* GetISOSurface() const { return m_pDrawable; }

    // The cuts themselves, on a grid and a solution of one zone; the result
    // is emptied first. Structured: the lattice is the grid's points, or its
    // cells when bCellCentred (positions then are the cell centres, with the
    // tolerance). Used by the zones and the benchmarks.
    // Large cuts are shared among nThreads threads of the global pool (0:
    // the pool's size); the result is the same with any count.
    static void ExtractStructured(IGrid* pGrid, ISolution* pSolution, double dIso, bool bCellCentred,
                                  double dTolerance, SIsoZoneResult& sResult, int nThreads = 0);
    static void ExtractUnstructured(IGrid* pGrid, ISolution* pSolution, double dIso, SIsoZoneResult& sResult,
                                    int nThreads = 0);

public slots:
    void SlotSimulationTimeChanged(qint64 nViewId, qint64 nSimulationId);

private:
    const SIsoZoneResult& Result(int nZone) const;
    // The item and the items below it that have a grid.
    QVector<qint64> ZonesOfItem(qint64 nItemId) const;
    void AddZone(qint64 nZoneId);
    void RemoveZone(qint64 nZoneId);
    struct SZoneJob;
    // Gathers what the cut of zone index nZone needs and marks it computed;
    // false when there is nothing to cut.
    bool PrepareZone(int nZone, SZoneJob& qJob);
    void RunZone(SZoneJob& qJob, double dIso, int nThreads);
    void InvalidateDrawable();

    QVector<qint64> m_qSubjectItemIds;
    QVector<qint64> m_qZoneIds;
    QVector<char> m_qZoneFlags;
    std::vector<SIsoZoneResult> m_qZoneResults;
    CISOSurface* m_pDrawable = nullptr;
};
