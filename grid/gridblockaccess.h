#pragma once
// The structured blocks' way to their grids: an IBlockGridAccess over the grid
// manager (getGrid, removeItemGrids, setItemFlip, setItemTransform) and the
// solution manager (RemoveItemSolutions).
//
// A block reads its coordinates as three double arrays (GetGrid). A
// double-precision storage grid lends its own arrays and stays held (so the
// memory manager cannot unload it) while any SBlockGrid that points into it
// lives; every other grid (single precision, flipped, transformed, blended in
// time) is copied into double arrays that the SBlockGrid keeps alive. Readers
// of either precision (the cell searches) ask GetStoredGrid: a
// single-precision storage grid then lends its float arrays, held the same
// way, and nothing of the grid's size is copied; a later GetGrid of that
// grid adds the double copy to the remembered entry. The last grids
// asked for are remembered, so repeated look-ups (cell searches) copy
// nothing; a remembered grid is checked against the manager on every
// look-up and dropped as soon as the manager serves another grid, and the
// item's flips, transforms and removals made here drop it at once.

#include "grid/blockgridaccess.h"

#include <QList>
#include <QMutex>

class CGridManager;
class CSolutionManager;
class IGrid;

class CGridBlockAccess : public IBlockGridAccess
{
public:
    // Grids remembered at most, and the coordinate bytes they may hold
    // together beyond the most recent one (nCacheBytes, CacheBytes unless
    // given): remembered grids are held or copied outside the memory
    // manager's limit. The limit holds after every look-up, also one that
    // adds a double copy to a remembered grid.
    static constexpr int CacheSize = 8;
    static constexpr qint64 CacheBytes = qint64(512) << 20;

    explicit CGridBlockAccess(CGridManager* pGrids, CSolutionManager* pSolutions, qint64 nCacheBytes = CacheBytes);
    ~CGridBlockAccess() override;
    CGridBlockAccess(const CGridBlockAccess&) = delete;
    CGridBlockAccess& operator=(const CGridBlockAccess&) = delete;

    bool GetGrid(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime, SBlockGrid& sGrid) override;
    bool GetStoredGrid(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime,
                       SBlockGrid& sGrid) override;
    // From the grid's dimensions: nothing is loaded or copied.
    bool GetGridCounts(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime, qint64& nPoints,
                       qint64& nCells) override;
    void RemoveItemGrids(qint64 nSimulationId, qint64 nItemId, qint64 nInnerId) override;
    // The third argument names the variable (-1 every variable).
    void RemoveItemSolutions(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId) override;
    void SetItemFlip(qint64 nSimulationId, qint64 nItemId, int nAxis) override;
    void SetItemTransform(qint64 nSimulationId, qint64 nItemId, const STransform& sTransform) override;

    // Grids remembered now.
    int GetCachedCount() const;
    // Forgets every remembered grid (the arrays live on in the SBlockGrids
    // that still point into them).
    void Clear();

private:
    struct SEntry
    {
        qint64 nSimulationId = -1;
        qint64 nItemId = -1;
        qint64 nSubId = -1;
        double dTime = -1.0;
        QByteArray qSignature;
        SBlockGrid sGrid;
    };

    // What identifies the grid the manager serves: the handed-out view of a
    // registered grid with its flips and transform, or the parts and weight
    // of a blend or a pack.
    QByteArray Signature(IGrid* pGrid) const;
    // Both look-ups; bDoubles: the coordinates as doubles.
    bool Look(qint64 nSimulationId, qint64 nItemId, qint64 nSubId, double dTime, bool bDoubles, SBlockGrid& sGrid);
    // Fills sGrid from the grid and takes over the hand-back of pGrid; a
    // single-precision storage grid lends its float arrays unless bDoubles.
    static bool Extract(IGrid* pGrid, bool bDoubles, SBlockGrid& sGrid);
    // Adds double copies of lent float arrays (nothing when sGrid has doubles).
    static bool AddDoubles(SBlockGrid& sGrid);
    void Forget(qint64 nSimulationId, qint64 nItemId);
    // Drops the remembered grids past the count and byte limits, never the
    // most recent one.
    void Trim();

    CGridManager* m_pGrids;
    CSolutionManager* m_pSolutions;
    qint64 m_nCacheBytes;
    // Most recently used first.
    QList<SEntry> m_qEntries;
    mutable QMutex m_qMutex;
};

// Installs the grid layer's start-up services: the block grid access over
// the process-wide grid and solution managers. Called once by the start-up.
void InstallGridServices();
