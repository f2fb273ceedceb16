#pragma once
// What the structured block needs of the grid and solution managers: the
// coordinates of an item's grid and the item-wide grid edits. The grid layer
// installs an implementation over CGridManager (getGrid, then the coordinate
// arrays, then Dispose; removeItemGrids, setItemFlip, setItemTransform) and
// CSolutionManager::RemoveItemSolutions; without one a block has no grid.
// The interface lives with the grids so that they can offer it without
// knowing the block.

#include "core/geometry.h"

#include <QMutex>
#include <QVector>

#include <array>
#include <map>
#include <memory>

// What a cell search learns about one grid's coordinates and keeps for the
// next search: the coordinate bounds of the large node boxes it halved,
// by box (i, j, k low, then high). Filled by CBlock::FindCellInGrid.
struct SBlockSearchCache
{
    QMutex qMutex;
    std::map<std::array<qint64, 6>, std::array<double, 6>> qBounds;
};

struct SBlockGrid
{
    IVector3D nDimensions;
    // x, y and z of the nodes, indexed i + ni (j + nj k); they stay valid
    // while pKeep (or any copy of this struct) lives.
    const double* pX = nullptr;
    const double* pY = nullptr;
    const double* pZ = nullptr;
    // The same coordinates in single precision, where a single-precision
    // storage lends its own arrays (GetStoredGrid; pX, pY and pZ are then
    // null). A reader of either precision takes Point.
    const float* pfX = nullptr;
    const float* pfY = nullptr;
    const float* pfZ = nullptr;
    qint64 nPointCount = 0;
    qint64 nCellCount = 0;
    // The grid's four characteristic points (selectors 0 to 3).
    QVector<DVector3D> qReferencePoints;
    // Whatever keeps the coordinate arrays alive; null when their owner
    // keeps them by other means.
    std::shared_ptr<const void> pKeep;
    // Shared by the copies of a grid handed out for the same arrays, so
    // that cell searches of one grid learn from each other; null: none.
    std::shared_ptr<SBlockSearchCache> pSearchCache;

    // Whether the coordinates are there in one precision or the other.
    bool HasCoordinates() const { return (pX && pY && pZ) || (pfX && pfY && pfZ); }
    // Node n (linear index) from whichever arrays are there; a float widens
    // to the double a copy of it would hold.
    DVector3D Point(qint64 n) const
    {
        if (pX)
            return DVector3D(pX[n], pY[n], pZ[n]);
        return DVector3D(double(pfX[n]), double(pfY[n]), double(pfZ[n]));
    }
};

class IBlockGridAccess
{
public:
    virtual ~IBlockGridAccess() = default;
    // The grid of (simulation, item, sub id -1 any) at a time (-1.0 the
    // current one); false when there is none.
    virtual bool GetGrid(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime, SBlockGrid& sGrid) = 0;
    // The same grid for readers of either precision (cell searches): a
    // single-precision storage grid lends its own float arrays, so that no
    // copy of the grid's size is made; by default GetGrid.
    virtual bool GetStoredGrid(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime, SBlockGrid& sGrid)
    {
        return GetGrid(nSimulationId, nItemId, nSubId, dTime, sGrid);
    }
    // The point and cell counts of that grid, without its coordinates; by
    // default through GetGrid. False when there is none.
    virtual bool GetGridCounts(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime, qint64& nPoints,
                               qint64& nCells)
    {
        SBlockGrid sGrid;
        if (!GetGrid(nSimulationId, nItemId, nSubId, dTime, sGrid))
            return false;
        nPoints = sGrid.nPointCount;
        nCells = sGrid.nCellCount;
        return true;
    }
    virtual void RemoveItemGrids(qint64 nSimulationId, qint64 nItemId, qint64 nInnerId) = 0;
    virtual void RemoveItemSolutions(qint64 nSimulationId, qint64 nItemId, qint64 nInnerId) = 0;
    virtual void SetItemFlip(qint64 nSimulationId, qint64 nItemId, int nAxis) = 0;
    virtual void SetItemTransform(qint64 nSimulationId, qint64 nItemId, const STransform& sTransform) = 0;
};

// The access that every block uses (not owned; CBlock::SetGridAccess), null
// when none is installed.
IBlockGridAccess* BlockGridAccess();
void SetBlockGridAccess(IBlockGridAccess* pAccess);
