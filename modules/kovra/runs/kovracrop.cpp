// Cutting zones into crops for the solver's boards: by a maximum point count
// per piece, or automatically, spreading the cells of all zones evenly over
// the boards by cutting zones along index planes.
#include "core/userprompt.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace {

// A box of a zone waiting for a board, or given to one.
struct SCropEntry
{
    qint64 nZoneId = -1;
    IVector3D nLower;
    IVector3D nUpper;
    IVector3D nMinimum;
    qint64 nCells = 0;
};

// Cells per direction of a box; a flat direction counts as one cell.
IVector3D CropCells(const SCropEntry& sEntry)
{
    IVector3D c = sEntry.nUpper - sEntry.nLower;
    for (int d = 0; d < 3; ++d)
        if (c[d] == 0)
            c[d] = 1;
    return c;
}

// Largest first; an entry goes before the first one whose count is not
// greater than its own, so among equal counts the later one comes first.
void InsertCropEntry(QList<SCropEntry>& qQueue, const SCropEntry& sEntry)
{
    int n = 0;
    while (n < qQueue.size() && qQueue.at(n).nCells > sEntry.nCells)
        ++n;
    qQueue.insert(n, sEntry);
}

// Cuts the first entry of the board that can take a cut of about nExcess
// cells off its lower end; the cut-off part goes back into the queue. At
// most one entry is cut.
void CutBoardEntry(QList<SCropEntry>& qBoard, QList<SCropEntry>& qQueue, qint64 nExcess)
{
    for (SCropEntry& sEntry : qBoard) {
        const IVector3D P = sEntry.nUpper - sEntry.nLower + IVector3D(1, 1, 1);
        const IVector3D C = CropCells(sEntry);
        const auto Slab = [&](int d) { return C[(d + 1) % 3] * C[(d + 2) % 3]; };
        int f = -1;
        for (int d = 0; d < 3; ++d) {
            if (f >= 0 && P[f] > P[d])
                continue;
            const qint64 n = nExcess / Slab(d);
            if (std::min(n, P[d] - n) >= sEntry.nMinimum[d])
                f = d;
        }
        if (f < 0)
            continue;
        const qint64 n = nExcess / Slab(f);
        SCropEntry sRemoved = sEntry;
        sRemoved.nUpper[f] = sEntry.nLower[f] + n;
        sRemoved.nCells = n * Slab(f);
        sEntry.nLower[f] += n;
        sEntry.nCells = (C[f] - n) * Slab(f);
        InsertCropEntry(qQueue, sRemoved);
        return;
    }
}

QString TrKovraCrop(const char* szText)
{
    return QCoreApplication::translate("CKovraSimulation", szText);
}

} // namespace

bool CKovraSimulation::ApplyCropSettings()
{
    ClearZoneCropPieces();
    const qint64 nMethod = GetRunCropMethod();
    const qint64 nMaximum = GetRunCropMaximumPoints();
    if ((nMethod != 1 || nMaximum <= 0) && nMethod != 2)
        return true;
    // Counted before anything is made: a crop size of a few points would
    // cut a large zone into millions of pieces.
    QVector<CZone*> qZones;
    for (CItem* pItem : GetItems(0))
        if (auto* pZone = dynamic_cast<CZone*>(pItem))
            qZones << pZone;
    qint64 nPieces = 0;
    if (nMethod == 1) {
        for (CZone* pZone : qAsConst(qZones)) {
            nPieces += pZone->CountCropPieces(nMaximum, CropPiecesMaximum - nPieces);
            if (nPieces > CropPiecesMaximum)
                break;
        }
    } else {
        // Every board cuts at most one piece off, and no more boards take
        // pieces than there are cells.
        qint64 nCells = 0;
        for (CZone* pZone : qAsConst(qZones))
            nCells = std::min(nCells + std::max<qint64>(pZone->GetCellCount(), 0), CropPiecesMaximum + 1);
        nPieces = qZones.size() + std::min(std::max<qint64>(GetRunBoardCount(), 0), nCells);
    }
    if (nPieces > CropPiecesMaximum) {
        UserPrompt()->Critical(TrKovraCrop("Crop Zones"),
                               TrKovraCrop("The crop settings would cut the zones into more than %1 pieces. "
                                           "Please choose fewer boards or larger crops.")
                                   .arg(CropPiecesMaximum));
        return false;
    }
    if (nPieces > CropPiecesAskLimit && !m_bCropPiecesConfirmed &&
        !UserPrompt()->Question(TrKovraCrop("Crop Zones"),
                                TrKovraCrop("The crop settings cut the zones into as many as %1 pieces. Writing them "
                                            "may take long and much memory. Do you want to go on?")
                                    .arg(nPieces)))
        return false;
    if (nMethod == 1) {
        for (CZone* pZone : qAsConst(qZones))
            pZone->ComputeCropPieces(nMaximum);
    } else {
        AutoCrop();
    }
    return true;
}

void CKovraSimulation::AutoCrop()
{
    const qint64 nBoards = GetRunBoardCount();
    QVector<CZone*> qZones;
    for (CItem* pItem : GetItems(0))
        if (auto* pZone = dynamic_cast<CZone*>(pItem))
            qZones << pZone;
    if (nBoards < 2 || qZones.isEmpty())
        return;

    QList<SCropEntry> qQueue;
    qint64 nTotal = 0;
    for (CZone* pZone : qZones) {
        const IVector3D nDimensions = pZone->GetDimensions();
        // A zone without points (no grid read) has nothing to spread.
        if (nDimensions.i < 1 || nDimensions.j < 1 || nDimensions.k < 1)
            continue;
        SCropEntry sEntry;
        sEntry.nZoneId = pZone->GetId();
        sEntry.nLower = IVector3D(1, 1, 1);
        sEntry.nUpper = nDimensions;
        for (int d = 0; d < 3; ++d) {
            const bool bEnabled = GetPackGroupBool(*pZone, "1D", QString("EnableCropDirection%1").arg(d), true);
            const qint64 nLimit = GetPackGroupInt64(*pZone, "1D", QString("CropLimit%1").arg(d), 2);
            // A limit below one point would allow empty or reversed pieces:
            // such a direction is never cut.
            sEntry.nMinimum[d] = bEnabled && nLimit >= 1 ? nLimit : nDimensions[d];
        }
        sEntry.nCells = std::max<qint64>(pZone->GetCellCount(), 0);
        nTotal += sEntry.nCells;
        InsertCropEntry(qQueue, sEntry);
    }
    const qint64 nTarget = nTotal / nBoards;

    // The entries given to the boards, as (board, entry) in board order.
    QList<QPair<qint64, SCropEntry>> qAssigned;
    qint64 nCarry = 0;
    // Once the queue is empty the remaining boards stay empty; with no
    // target every entry is left over. Either way nothing more is cut.
    for (qint64 b = 0; b < nBoards && nTarget > 0 && !qQueue.isEmpty(); ++b) {
        QList<SCropEntry> qBoard;
        qint64 nTaken = 0;
        while (nTaken < nTarget && !qQueue.isEmpty()) {
            qBoard << qQueue.takeFirst();
            nTaken += qBoard.last().nCells;
        }
        CutBoardEntry(qBoard, qQueue, nTaken - nTarget + nCarry);
        qint64 nSum = 0;
        for (const SCropEntry& sEntry : qAsConst(qBoard)) {
            const IVector3D C = CropCells(sEntry);
            nSum += C.i * C.j * C.k;
        }
        nCarry += nSum - nTarget;
        for (const SCropEntry& sEntry : qAsConst(qBoard))
            qAssigned << qMakePair(b, sEntry);
    }
    // What is left after the last board goes to the last board, so that the
    // crops of every zone still cover all its cells.
    for (const SCropEntry& sEntry : qAsConst(qQueue))
        qAssigned << qMakePair(nBoards - 1, sEntry);

    // Per zone: board by board, and within a board from its last entry to
    // its first.
    QHash<qint64, QVector<int>> qByZone;
    for (int n = 0; n < qAssigned.size(); ++n)
        qByZone[qAssigned.at(n).second.nZoneId] << n;
    for (CZone* pZone : qZones) {
        const QVector<int> qIndexes = qByZone.value(pZone->GetId());
        QVector<IVector3D> qLower, qUpper;
        QVector<qint64> qBoardOf;
        const auto BoardAt = [&](int n) { return qAssigned.at(qIndexes.at(n)).first; };
        int nFirst = 0;
        while (nFirst < qIndexes.size()) {
            int nEnd = nFirst;
            while (nEnd < qIndexes.size() && BoardAt(nEnd) == BoardAt(nFirst))
                ++nEnd;
            for (int n = nEnd - 1; n >= nFirst; --n) {
                const auto& qPair = qAssigned.at(qIndexes.at(n));
                qLower << qPair.second.nLower;
                qUpper << qPair.second.nUpper;
                qBoardOf << qPair.first;
            }
            nFirst = nEnd;
        }
        pZone->SetCrops(qLower, qUpper, qBoardOf);
    }
}
