#pragma once
// What the structured surface drawables need of the simulations, grids,
// solutions and variables, reached through one set of functions that the
// owning subsystems install at start-up. An unset function gives the neutral
// answer: no item (dimensions (0, 0, 0)), no grid, the identity transform,
// steady time -1, no solution, no variable.

#include "core/geometry.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class IGrid;

// The values of one variable over one zone, read at zone indexes.
class ISurfaceField
{
public:
    virtual ~ISurfaceField();
    virtual double ScalarAt(qint64 i, qint64 j, qint64 k) = 0;
    // A scalar field answers (x, x, x).
    virtual DVector3D VectorAt(qint64 i, qint64 j, qint64 k) = 0;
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

    bool ItemDimensions(qint64 nSimulationId, qint64 nItemId, IVector3D& nDimensions) const
    {
        nDimensions = IVector3D(0, 0, 0);
        return m_fnItemDimensions ? m_fnItemDimensions(nSimulationId, nItemId, nDimensions) : false;
    }
    double CellPointTolerance(qint64 nSimulationId, qint64 nItemId) const
    {
        return m_fnCellPointTolerance ? m_fnCellPointTolerance(nSimulationId, nItemId) : 0.0;
    }
    QList<IGrid*> GetGrids(qint64 nSimulationId, qint64 nItemId, int nSubId, double dTime) const
    {
        return m_fnGetGrids ? m_fnGetGrids(nSimulationId, nItemId, nSubId, dTime) : QList<IGrid*>();
    }
    void ReleaseGrids(const QList<IGrid*>& qGrids) const
    {
        if (m_fnReleaseGrids && !qGrids.isEmpty())
            m_fnReleaseGrids(qGrids);
    }
    STransform ItemTransform(qint64 nSimulationId, qint64 nItemId, double dTime) const
    {
        return m_fnItemTransform ? m_fnItemTransform(nSimulationId, nItemId, dTime) : STransform();
    }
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
    bool ItemDisplayText(qint64 nSimulationId, qint64 nItemId, QString& sText) const
    {
        return m_fnItemDisplayText ? m_fnItemDisplayText(nSimulationId, nItemId, sText) : false;
    }
};

SSurfaceServices& SurfaceServices();
