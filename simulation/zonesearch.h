#pragma once
// What a simulation of structured zones answers to the streamline tracer:
// which zone item, and which cell of its grid, holds a point. Each module's
// simulation that has such zones implements it; the tracer asks the
// simulation through this interface and serialises every call, because the
// search goes through the grid and solution managers.

#include "core/geometry.h"

class CItem;

// The inclusive node range [nLow, nHigh] of a direction with nCount nodes,
// kept within the zone; [0, 0] in a flat direction.
inline void ClampZoneNodeRange(qint64 nLow, qint64 nHigh, qint64 nCount, qint64& nFrom, qint64& nTo)
{
    if (nCount <= 1) {
        nFrom = nTo = 0;
        return;
    }
    nFrom = nLow > 0 ? nLow : 0;
    nTo = nHigh < nCount - 1 ? nHigh : nCount - 1;
}

class IZoneSearch
{
public:
    virtual ~IZoneSearch() = default;

    // The zone item (type 0) whose grid holds the point at the time, with
    // nCell set to the linear index i + I j + I J k (zero-based, I and J the
    // zone's node counts) of the lowest corner node of the cell that holds
    // it; null with nCell -1 when none does.
    //
    // Search order: with a hint zone and a hint cell (nCell >= 0 on entry),
    // the 2 x 2 x 2 cells from the hint cell, then that block widened by
    // nSearchRadius cells in every index direction and clamped to the zone,
    // then the whole hint zone; with a hint zone but no hint cell, the whole
    // hint zone; then every other zone item in item order. A cell with a
    // corner whose "Hole" value is not exactly 1 holds nothing; the corners
    // tested are the cell's own eight nodes.
    virtual CItem* FindZoneAtPoint(int nSearchRadius, CItem* pHintZone, qint64& nCell, const DVector3D& dPoint,
                                   double dTime) = 0;
};
