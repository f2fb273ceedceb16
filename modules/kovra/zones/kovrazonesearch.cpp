// Finding the zone and cell that hold a point: the cell given, the box of
// cells around it, the whole zone given, then the other zones in item order.
#include "modules/kovra/simulation/kovrasimulation.h"

#include "modules/kovra/zones/zone.h"

#include <QtGlobal>

// Passes the items of type 0, the type CZone sets on itself, with LocatePoint as the search of one
// box. The overload below accepts another search in its place.
CItem* CKovraSimulation::FindZoneAtPoint(int nMargin, CItem* pHintZone, qint64& nCell, const DVector3D& dPoint,
                                         double dTime)
{
    return FindZoneAtPoint(GetItems(0), nMargin, pHintZone, nCell, dPoint, dTime,
                           [](const CZone& qZone, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0, qint64 k1,
                              double x, double y, double z, double t) {
                               return qZone.LocatePoint(i0, i1, j0, j1, k0, k1, x, y, z, t);
                           });
}

// nCell goes in as a guess for the hint zone and comes out as the index of the cell found. It
// becomes -1 when at least one zone was looked at without success, and keeps its value when there
// was no zone to look at.
CItem* CKovraSimulation::FindZoneAtPoint(const QVector<CItem*>& qZones, qint64 nMargin, CItem* pHintZone,
                                         qint64& nCell, const DVector3D& dPoint, double dTime,
                                         const ZoneCellSearch& fnSearch)
{
    // Shared by both lambdas and overwritten by each box search, so it is read only straight after
    // one of them returned true.
    qint64 nFound = -1;
    // One box search of a zone, the box kept within the zone.
    const auto fnBox = [&](const CZone& qZone, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0, qint64 k1) {
        const IVector3D n = qZone.GetDimensions();
        qint64 b[6];
        ClampZoneNodeRange(i0, i1, n.i, b[0], b[1]);
        ClampZoneNodeRange(j0, j1, n.j, b[2], b[3]);
        ClampZoneNodeRange(k0, k1, n.k, b[4], b[5]);
        nFound = fnSearch(qZone, b[0], b[1], b[2], b[3], b[4], b[5], dPoint.x, dPoint.y, dPoint.z, dTime);
        return nFound != -1;
    };
    const auto fnWhole = [&](const CZone& qZone) {
        const IVector3D n = qZone.GetDimensions();
        return n.i > 0 && n.j > 0 && n.k > 0 && fnBox(qZone, 0, n.i - 1, 0, n.j - 1, 0, n.k - 1);
    };

    bool bSearched = false;
    const auto* pHint = dynamic_cast<const CZone*>(pHintZone);
    if (pHint) {
        bSearched = true;
        const IVector3D n = pHint->GetDimensions();
        const qint64 nMarginCells = qMax<qint64>(nMargin, 0);
        // A cell index that does not lie within this zone is no hint.
        if (nCell >= 0 && n.i > 0 && n.j > 0 && n.k > 0 && nCell < n.i * n.j * n.k) {
            // Undoes i + ni * (j + nj * k). In a 5 x 4 x 3 grid cell 33 gives nPlane 20, k = 1, j
            // = 13 / 5 = 2 and i = 3.
            const qint64 nPlane = n.i * n.j;
            const qint64 k = nCell / nPlane;
            const qint64 j = (nCell % nPlane) / n.i;
            const qint64 i = nCell % n.i;
            // The guessed cell comes first because it is the cheapest test. For a cell at the rim
            // these indices can step over the grid's edge, which fnBox corrects before searching.
            if (fnBox(*pHint, i, i + 1, j, j + 1, k, k + 1) ||
                fnBox(*pHint, i - nMarginCells, i + 1 + nMarginCells, j - nMarginCells, j + 1 + nMarginCells,
                      k - nMarginCells, k + 1 + nMarginCells)) {
                nCell = nFound;
                return pHintZone;
            }
        }
        if (fnWhole(*pHint)) {
            nCell = nFound;
            return pHintZone;
        }
    }
    for (CItem* pItem : qZones) {
        const auto* pZone = dynamic_cast<const CZone*>(pItem);
        // The whole hint zone was searched above, so a second pass could find nothing new.
        if (!pZone || pItem == pHintZone)
            continue;
        bSearched = true;
        if (fnWhole(*pZone)) {
            nCell = nFound;
            return pItem;
        }
    }
    if (bSearched)
        nCell = -1;
    return nullptr;
}
