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
// the surface: f = w f(first) + (1 - w) f(second).
//
// A lattice point is (i, j, k) of a grid point in a structured zone, of a
// cell when the iso variable lives at cell centres, and (node index, 0, 0)
// in an unstructured zone. The iso variable and value are the drawable's
// state; without a drawable they read -1 and 0.

#include "grid/largearray.h"
#include "render/selectable/selectable.h"

#include <vector>

class CISOSurface;
class IGrid;
class ISolution;

// The cut of one zone.
struct SIsoZoneResult
{
    CLargeVector<DVector3D> m_qPositions;
    CLargeVector<IVector3D> m_qFirstNodes;
    CLargeVector<IVector3D> m_qSecondNodes;
    CLargeVector<double> m_qWeights;

    void clear()
    {
        m_qPositions.clear();
        m_qFirstNodes.clear();
        m_qSecondNodes.clear();
        m_qWeights.clear();
    }
    // Empties the lists but keeps their storage for the next cut.
    void Reset()
    {
        m_qPositions.truncate(0);
        m_qFirstNodes.truncate(0);
        m_qSecondNodes.truncate(0);
        m_qWeights.truncate(0);
    }
    // Room for nMore vertices past the end without a further allocation;
    // storage far larger than the lists will be is given back first. False
    // when the memory cannot be had.
    bool Reserve(qint64 nMore)
    {
        const qint64 nNeeded = VertexCount() + nMore;
        if (VertexCount() == 0 && m_qPositions.capacity() > 4 * std::max<qint64>(nNeeded, 4096))
            clear();
        return m_qPositions.reserve(nNeeded) && m_qFirstNodes.reserve(nNeeded) && m_qSecondNodes.reserve(nNeeded)
            && m_qWeights.reserve(nNeeded);
    }
    qint64 VertexCount() const { return m_qPositions.size(); }
};

class CISOSurfaceSelectable : public CSelectable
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
    SScalarExtreme CalculateScalarExtreme(qint64 nVariableId) override;

    // Changing either marks every zone pending and updates the selectable;
    // the same value again changes nothing.
    virtual void SetIsoVariableId(qint64 nId);
    virtual qint64 GetIsoVariableId() const;
    virtual void SetIsoValue(double dValue);
    virtual double GetIsoValue() const;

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
    const CLargeVector<DVector3D>& GetZonePositions(int nZone) const { return Result(nZone).m_qPositions; }
    const CLargeVector<IVector3D>& GetZoneFirstNodes(int nZone) const { return Result(nZone).m_qFirstNodes; }
    const CLargeVector<IVector3D>& GetZoneSecondNodes(int nZone) const { return Result(nZone).m_qSecondNodes; }
    const CLargeVector<double>& GetZoneWeights(int nZone) const { return Result(nZone).m_qWeights; }

    CISOSurface* GetISOSurface() const { return m_pDrawable; }

    // The cuts themselves, on a grid and a solution of one zone; the result
    // is emptied first. Structured: the lattice is the grid's points, or its
    // cells when bCellCentred (positions then are the cell centres, with the
    // tolerance). Used by the zones and the benchmarks.
    static void ExtractStructured(IGrid* pGrid, ISolution* pSolution, double dIso, bool bCellCentred,
                                  double dTolerance, SIsoZoneResult& sResult);
    static void ExtractUnstructured(IGrid* pGrid, ISolution* pSolution, double dIso, SIsoZoneResult& sResult);

public slots:
    void SlotSimulationTimeChanged(qint64 nViewId, qint64 nSimulationId);

private:
    const SIsoZoneResult& Result(int nZone) const;
    // The item and the items below it that have a grid.
    QVector<qint64> ZonesOfItem(qint64 nItemId) const;
    void AddZone(qint64 nZoneId);
    void RemoveZone(qint64 nZoneId);
    void ComputeZone(int nZone);
    void InvalidateDrawable();

    QVector<qint64> m_qSubjectItemIds;
    QVector<qint64> m_qZoneIds;
    QVector<char> m_qZoneFlags;
    std::vector<SIsoZoneResult> m_qZoneResults;
    CISOSurface* m_pDrawable = nullptr;
};
