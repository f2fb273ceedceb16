// Finding the block and cell that hold a point: the hinted cell, a box of
// cells around it, the hinted block, then the other blocks.
#include "modules/plot3d/plot3dsimulation.h"

#include "simulation/block.h"

#include <QtGlobal>

// Forwards to the overload below with the simulation's own block list and CBlock::FindCell as the
// search, so both share one search order and one contract for nCell.
CItem* CPlot3DSimulation::LocateBlockCell(double x, double y, double z, double dTime, qint64 nRadius,
                                         CItem* pHintBlock, qint64& nCell) const
{
    return LocateBlockCell(GetBlockItems(), x, y, z, dTime, nRadius, pHintBlock, nCell,
                           [](const CBlock& qBlock, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0, qint64 k1,
                              double px, double py, double pz, double t) {
                               return qBlock.FindCell(i0, i1, j0, j1, k0, k1, px, py, pz, t);
                           });
}

CItem* CPlot3DSimulation::FindZoneAtPoint(int nSearchRadius, CItem* pHintZone, qint64& nCell, const DVector3D& dPoint,
                                          double dTime)
{
    CItem* pBlock = LocateBlockCell(dPoint.x, dPoint.y, dPoint.z, dTime, nSearchRadius, pHintZone, nCell);
    // If no box was searched, as with no hint and an empty block list, nCell would still hold the
    // caller's hint; resetting it keeps a miss unambiguous.
    if (!pBlock)
        nCell = -1;
    return pBlock;
}

// nCell carries the hinted cell in and the last search's answer out. A null result leaves it at -1
// once any box was searched, otherwise unchanged. The hinted block is searched whatever its
// GetType, while blocks from the list must have type 0.
CItem* CPlot3DSimulation::LocateBlockCell(const QVector<CItem*>& qBlocks, double x, double y, double z, double dTime,
                                         qint64 nRadius, CItem* pHintBlock, qint64& nCell,
                                         const BlockCellSearch& fnSearch)
{
    // One box search of a block; the cell argument always takes its answer.
    const auto fnBox = [&](const CBlock& qBlock, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0, qint64 k1) {
        const IVector3D n = qBlock.GetDimensions();
        qint64 b[6];
        ClampZoneNodeRange(i0, i1, n.i, b[0], b[1]);
        ClampZoneNodeRange(j0, j1, n.j, b[2], b[3]);
        ClampZoneNodeRange(k0, k1, n.k, b[4], b[5]);
        nCell = fnSearch(qBlock, b[0], b[1], b[2], b[3], b[4], b[5], x, y, z, dTime);
        return nCell != -1;
    };
    const auto fnWhole = [&](const CBlock& qBlock) {
        const IVector3D n = qBlock.GetDimensions();
        return fnBox(qBlock, 0, n.i - 1, 0, n.j - 1, 0, n.k - 1);
    };

    const auto* pHint = dynamic_cast<const CBlock*>(pHintBlock);
    if (pHint) {
        const IVector3D n = pHint->GetDimensions();
        const qint64 nPlane = n.i * n.j;
        // A hinted cell outside the block's node range is no hint.
        if (nCell != -1 && n.i > 0 && n.j > 0 && n.k > 0 && nCell >= 0 && nCell < nPlane * n.k) {
            // The index runs i fastest, then j, then k: with n = (4, 3, 2), cell 17 gives k = 1, r
            // = 5, j = 1, i = 1. It must be split before the first fnBox call, which overwrites
            // nCell.
            const qint64 k = nCell / nPlane;
            const qint64 r = nCell % nPlane;
            const qint64 j = r / n.i;
            const qint64 i = r % n.i;
            if (fnBox(*pHint, i, i + 1, j, j + 1, k, k + 1))
                return pHintBlock;
            // A negative radius counts as 0, which repeats the single-cell box. With R = 1 and i =
            // 1 the i limits are 0 and 3; limits past the block go through ClampZoneNodeRange in
            // fnBox.
            const qint64 R = qMax<qint64>(nRadius, 0);
            if (fnBox(*pHint, i - R, i + 1 + R, j - R, j + 1 + R, k - R, k + 1 + R))
                return pHintBlock;
        }
        if (fnWhole(*pHint))
            return pHintBlock;
    }
    for (CItem* pItem : qBlocks) {
        // The hinted block was already searched whole above.
        if (pItem == pHintBlock || pItem->GetType() != 0)
            continue;
        const auto* pBlock = dynamic_cast<const CBlock*>(pItem);
        if (pBlock && fnWhole(*pBlock))
            return pItem;
    }
    return nullptr;
}
