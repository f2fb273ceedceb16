#pragma once
// What the structured surface drawables need of the simulations, grids,
// solutions and variables, reached through one set of functions that the
// owning subsystems install at start-up (tests install their own). Where a
// function is unset, the items, grids and transforms come from the
// simulation and grid managers; the time is steady (-1) and there are no
// solutions and no variables.

#include "core/geometry.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class IGrid;

// The array a field's scalars are read from, where it has one: every
// (i, j, k) from (1, 1, 1) to the dimensions (I, J, K) reads exactly the value
// at ((k - 1) * J + (j - 1)) * I + (i - 1), widened to double. Both null
// otherwise.
struct SSurfaceFieldValues
{
    const float* m_pFloat = nullptr;
    const double* m_pDouble = nullptr;
    IVector3D m_nDimensions;
    bool IsSet() const { return m_pFloat || m_pDouble; }
};

// The values of one variable over one zone, read at zone indexes.
class ISurfaceField
{
public:
    virtual ~ISurfaceField();
    virtual double ScalarAt(qint64 i, qint64 j, qint64 k) = 0;
    // A scalar field answers (x, x, x).
    virtual DVector3D VectorAt(qint64 i, qint64 j, qint64 k) = 0;
    // The field's stored scalars, valid while the field lives; none by default.
    virtual SSurfaceFieldValues StoredValues() { return SSurfaceFieldValues(); }
    // The scalars at nCount indexes from nStart on, nStep apart, as ScalarAt
    // answers at each.
    virtual void ScalarsAlong(const IVector3D& nStart, const IVector3D& nStep, qint64 nCount, double* pOut);
    // Says that the scalars asked for next lie in the index box (low, high):
    // a field whose values are not at hand may then read that box alone
    // rather than its whole zone. ScalarAt answers alike either way,
    // outside the box too. Nothing by default.
    virtual void ReadsWithin(const IVector3D& nLow, const IVector3D& nHigh)
    {
        Q_UNUSED(nLow);
        Q_UNUSED(nHigh);
    }
};

struct SSurfaceServices
{
    // Dimensions of (simulation, item); false when either is missing.
    std::function<bool(qint64, qint64, IVector3D&)> m_fnItemDimensions;
    // The item's cell point tolerance (0 when missing).
    std::function<double(qint64, qint64)> m_fnCellPointTolerance;
    // The grids of (simulation, item, sub id, time); the caller uses the last
    // one and gives the list back with m_fnReleaseGrids.
    std::function<QList<IGrid*>(qint64, qint64, int, double)> m_fnGetGrids;
    std::function<void(const QList<IGrid*>&)> m_fnReleaseGrids;
    std::function<STransform(qint64, qint64, double)> m_fnItemTransform;
    // What the grids of (simulation, item) at a time are made from, as
    // numbers that are equal at two times exactly when the grids handed out
    // at them have the same points; empty when that is not known.
    std::function<QVector<double>(qint64, qint64, double)> m_fnGridLevels;
    // Time of (view, simulation); -1 for steady data.
    std::function<double(qint64, qint64)> m_fnTime;
    // Values of (variable, simulation, item) over the index box (low, high)
    // at a time; null when there are none. The caller owns the object.
    std::function<ISurfaceField*(qint64, qint64, qint64, const IVector3D&, const IVector3D&, double)> m_fnGetField;
    // Kind index of a variable (1 node values, 2 cell values); -1 when unknown.
    std::function<int(qint64)> m_fnVariableIndex;
    // The simulation's blanking variable of that kind index; -1 when none.
    std::function<qint64(qint64, int)> m_fnBlankingVariable;
    // Whether the variable's values are item ids.
    std::function<bool(qint64)> m_fnIsItemIdVariable;
    // Display text of (simulation, item); false when the item is missing.
    std::function<bool(qint64, qint64, QString&)> m_fnItemDisplayText;

    bool ItemDimensions(qint64 nSimulationId, qint64 nItemId, IVector3D& nDimensions) const;
    double CellPointTolerance(qint64 nSimulationId, qint64 nItemId) const;
    QList<IGrid*> GetGrids(qint64 nSimulationId, qint64 nItemId, int nSubId, double dTime) const;
    void ReleaseGrids(const QList<IGrid*>& qGrids) const;
    STransform ItemTransform(qint64 nSimulationId, qint64 nItemId, double dTime) const;
    // The grid manager's record of ItemTransform's answer (where
    // ItemTransformFromGrids), null for the default transform.
    std::shared_ptr<const STransform> ItemTransformRecord(qint64 nSimulationId, qint64 nItemId, double dTime) const;
    // Whether ItemTransform asks the grid manager, whose answer then stays
    // the same while its records do (CDisplayGridScope::Changes).
    bool ItemTransformFromGrids() const { return !m_fnItemTransform; }
    // From the grid manager's levels of the node and cell grids, unless
    // another source of grids is installed without its own levels (then
    // empty: never the same).
    QVector<double> GridLevels(qint64 nSimulationId, qint64 nItemId, double dTime) const;
    double Time(qint64 nViewId, qint64 nSimulationId) const
    {
        return m_fnTime ? m_fnTime(nViewId, nSimulationId) : -1.0;
    }
    std::unique_ptr<ISurfaceField> GetField(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId,
                                            const IVector3D& nLow, const IVector3D& nHigh, double dTime) const
    {
        if (!m_fnGetField || nVariableId == -1 || nItemId == -1)
            return nullptr;
        return std::unique_ptr<ISurfaceField>(m_fnGetField(nVariableId, nSimulationId, nItemId, nLow, nHigh, dTime));
    }
    int VariableIndex(qint64 nVariableId) const
    {
        return m_fnVariableIndex && nVariableId != -1 ? m_fnVariableIndex(nVariableId) : -1;
    }
    qint64 BlankingVariable(qint64 nSimulationId, int nIndex) const
    {
        return m_fnBlankingVariable ? m_fnBlankingVariable(nSimulationId, nIndex) : -1;
    }
    bool IsItemIdVariable(qint64 nVariableId) const
    {
        return m_fnIsItemIdVariable && nVariableId != -1 ? m_fnIsItemIdVariable(nVariableId) : false;
    }
    bool ItemDisplayText(qint64 nSimulationId, qint64 nItemId, QString& sText) const;
};

SSurfaceServices& SurfaceServices();

// While one lives on this thread (they nest; the outermost keeps), the
// display grid a surface looks up (CSurface::DisplayGridAt) serves the next
// look-ups of the same simulation, item, kind (nodes or cells) and time,
// and what was handed out for it is given back when the outermost ends: a
// walk over a view's drawables built or bounded the 18 surfaces of a zone
// from as many look-ups of one grid, each handed out and given back. A
// grid kept before the grid manager's records changed is looked up again.
class CDisplayGridScope
{
public:
    CDisplayGridScope();
    ~CDisplayGridScope();
    CDisplayGridScope(const CDisplayGridScope&) = delete;
    CDisplayGridScope& operator=(const CDisplayGridScope&) = delete;

    // Whether one lives on this thread.
    static bool Active();
    // The grid kept for that look-up and its cell-grid flag; false when none.
    static bool Find(qint64 nSimulationId, qint64 nItemId, bool bOnNodes, double dTime, IGrid*& pGrid,
                     bool& bCellGrid);
    // The count of the grid manager's record changes, read before a look-up.
    static quint64 Changes();
    // Keeps what a look-up found, qHeld the grids handed out for it (given
    // back when it is no longer kept), nChanges the count read before it.
    // The grid a Find or Keep gave last is the last to be let go of.
    static void Keep(qint64 nSimulationId, qint64 nItemId, bool bOnNodes, double dTime, IGrid* pGrid,
                     bool bCellGrid, QList<IGrid*> qHeld, quint64 nChanges);
};

// The index box every solution of a zone lies in, for reading whole zones.
inline const IVector3D WholeZoneBoxLow{1, 1, 1};
inline const IVector3D WholeZoneBoxHigh{32000, 32000, 32000};

// Grids handed out by the grid manager for one build, given back when the
// hold goes out of scope.
struct SGridHold
{
    SGridHold() = default;
    // The grids of (simulation, item) at that time; none for item -1.
    SGridHold(qint64 nSimulationId, qint64 nItemId, double dTime)
    {
        if (nItemId != -1)
            m_qGrids = SurfaceServices().GetGrids(nSimulationId, nItemId, -1, dTime);
    }
    SGridHold(const SGridHold&) = delete;
    SGridHold& operator=(const SGridHold&) = delete;
    ~SGridHold() { SurfaceServices().ReleaseGrids(m_qGrids); }
    IGrid* Grid() const { return m_qGrids.isEmpty() ? nullptr : m_qGrids.last(); }

    QList<IGrid*> m_qGrids;
};
