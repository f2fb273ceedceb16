// The output-file and log-file blocks of the Kovra input file: one "-p3d" or
// "-table" block per output entry and one "-log" block per log entry, named
// by the items' input names and, for a zone cut into crop pieces, by the
// names of the pieces.
#include "modules/kovra/formats/kovrainputformat.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QTextStream>

#include <algorithm>

namespace {

// One scope line of an output block: a name and an index range.
struct SOutputScopePair
{
    // Bounds are inclusive and count from 1: a range of one point has equal lower and upper
    // values.
    QString sName;
    IVector3D nLower;
    IVector3D nUpper;
};

// The bounds are paired by axis, not by corner: (1,2,3) and (4,5,6) give "i = 1,4 j = 2,5 k =
// 3,6".
QString OutputRangeText(const IVector3D& nLower, const IVector3D& nUpper)
{
    return QString("i = %1,%2 j = %3,%4 k = %5,%6")
        .arg(nLower.i)
        .arg(nUpper.i)
        .arg(nLower.j)
        .arg(nUpper.j)
        .arg(nLower.k)
        .arg(nUpper.k);
}

// Mirrors an i pair on n points: (lo, hi) becomes (n - hi + 1, n - lo + 1).
void MirrorOutputRange(IVector3D& nLower, IVector3D& nUpper, qint64 nPoints)
{
    // The old lower bound is kept because the next line overwrites it. On 10 points (2, 4) becomes
    // (7, 9); without the copy the upper bound would be worked out from 7 and come out as 4. The
    // full range (1, 10) maps to itself.
    const qint64 nLo = nLower.i;
    nLower.i = nPoints - nUpper.i + 1;
    nUpper.i = nPoints - nLo + 1;
}

// The zone whose crop pieces name its scopes: one cut into more than one
// piece. A zone of one piece is written whole, under its own name.
const CZone* CroppedZoneOf(const CItem* pItem)
{
    // A null item is allowed: the cast then yields null, and callers fall through to their branch
    // for uncropped scopes.
    const auto* pZone = dynamic_cast<const CZone*>(pItem);
    return pZone && pZone->IsCropped() ? pZone : nullptr;
}

} // namespace

// Writes the header, then one line per scope, then the overwrite and schedule line. An entry with
// a negative id, no data or no parameters writes nothing at all, so no header is left without its
// body.
void CSolver::WriteOutputLines(int nOutputIndex, QTextStream& qStream, const QVector<qint64>& qExcludedIds) const
{
    const qint64 nOutput = GetOutputId(nOutputIndex);
    if (nOutput < 0)
        return;
    const QString sOutput = QString("Output.%1.").arg(nOutput);
    const int nDataCount = GetOutputDataCount(nOutputIndex);
    const QStringList qParameters = GetStringList(sOutput + "ParameterList", QStringList());
    if (nDataCount == 0 || qParameters.isEmpty())
        return;
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());

    const qint64 nType = GetInt(sOutput + "Type", 0);
    // All four texts are filled in by one call, so a "%1" inside the user's name is not replaced
    // in turn. For type 0 the last text is empty and the header ends in a blank.
    QString sHeader = QString("%1 %2 %3 %4")
                          .arg(nType == 0 ? "-p3d" : "-table", GetString(sOutput + "Name", "NONAME"),
                               GetBool(sOutput + "WriteOnNodes", true) ? "node" : "cell",
                               nType == 1 ? "horizontal" : (nType == 2 ? "vertical" : ""));
    const QStringList& qKnown = GetKovraPostOptionNames(1);
    // Parameters keep the order of the list, and names the option table doesn't know are dropped.
    // If none is known the block is still written, just without parameters.
    for (const QString& sParameter : qParameters)
        if (qKnown.contains(sParameter))
            sHeader = QString("%1 %2").arg(sHeader, sParameter);
    if (nType == 0 && GetBool(sOutput + "IsCombined", true))
        sHeader = QString("%1 combined.fn").arg(sHeader);
    qStream << sHeader << "\n";

    for (int d = 0; d < nDataCount; ++d) {
        const QString sData = QString("%1Data.%2.").arg(sOutput).arg(GetOutputDataId(nOutputIndex, d));
        const qint64 nScope = GetOutputDataScopeId(nOutputIndex, d);
        const IVector3D nLower = GetOutputDataIJKMin(nOutputIndex, d);
        const IVector3D nUpper = GetOutputDataIJKMax(nOutputIndex, d);
        const qint64 nDataType = GetInt(sData + "Type", 0);
        // Scope -1 stands for no item. The exclusion test below applies to scopes whose item was
        // found.
        const CItem* pItem = nScope == -1 || !pSimulation ? nullptr : pSimulation->FindItem(nScope, -1);
        const auto* pKovraItem = dynamic_cast<const CKovraItem*>(pItem);
        if (pItem && qExcludedIds.contains(nScope))
            continue;

        QVector<SOutputScopePair> qPairs;
        if (!pKovraItem) {
            qPairs.append({QStringLiteral("global"), nLower, nUpper});
        } else if (const CZone* pZone = CroppedZoneOf(pKovraItem)) {
            // The i direction is mirrored for a zone that is not right-handed; a zone without the
            // key counts as right-handed.
            const bool bRightHanded = pZone->GetBool("Grid.IsRHS", true);
            for (qint64 k = 0; k < pZone->GetCropCount(); ++k) {
                const IVector3D nPartLower = pZone->GetCropLower(k);
                const IVector3D nPartUpper = pZone->GetCropUpper(k);
                // Only an index range selects pieces; the whole zone and
                // its faces lie in every piece.
                if (nDataType != 2) {
                    // The piece's bounds only fill the pair here, since the lines for these data
                    // types print no range.
                    qPairs.append({pZone->GetInputName(k), nPartLower, nPartUpper});
                    continue;
                }
                bool bMissed = false;
                // One axis without overlap is enough to rule the piece out. Bounds are inclusive,
                // so a range ending at i = 11 still meets a piece starting there. This test has to
                // come before the clipping, which would turn a disjoint range into one whose lower
                // bound exceeds its upper.
                for (int a = 0; a < 3; ++a)
                    bMissed = bMissed || nLower[a] > nPartUpper[a] || nUpper[a] < nPartLower[a];
                if (bMissed)
                    continue;
                IVector3D nClipLower;
                IVector3D nClipUpper;
                for (int a = 0; a < 3; ++a) {
                    // Cuts the range to the piece and renumbers it from the piece's first point.
                    // For a piece with i = 11..20 and a range of 5..14, the overlap 11..14 becomes
                    // 1..4.
                    nClipLower[a] = std::max(nLower[a], nPartLower[a]) - nPartLower[a] + 1;
                    nClipUpper[a] = std::min(nUpper[a], nPartUpper[a]) - nPartLower[a] + 1;
                }
                // Mirroring follows the renumbering because it counts on the piece's own points:
                // with 20 - 11 + 1 = 10 points, 1..4 becomes 7..10.
                if (!bRightHanded)
                    MirrorOutputRange(nClipLower, nClipUpper, nPartUpper.i - nPartLower.i + 1);
                qPairs.append({pZone->GetInputName(k), nClipLower, nClipUpper});
            }
        } else {
            // An uncropped item gives one line under its own name. Its range is mirrored over the
            // item's full i dimension, and on the pair's copy, as the bounds read above are const.
            SOutputScopePair sPair{pKovraItem->GetInputName(-1), nLower, nUpper};
            if (pKovraItem->GetType() == 0 && !pKovraItem->GetBool("Grid.IsRHS", true))
                MirrorOutputRange(sPair.nLower, sPair.nUpper, pKovraItem->GetDimensions().i);
            qPairs.append(sPair);
        }

        const QString sFamily = KovraTableEntry(GetKovraBCTypeKeywords(), GetInt(sData + "BCType", 0));
        // Type 0 prints the name, type 1 adds the boundary family and type 2 the range. A range
        // without an item prints nothing, because there is no grid for its indices to refer to.
        for (const SOutputScopePair& sPair : qPairs) {
            if (nDataType == 0)
                qStream << "\t" << sPair.sName << "\n";
            else if (nDataType == 1)
                qStream << "\t" << sPair.sName << " " << sFamily << "\n";
            else if (nDataType == 2 && pKovraItem)
                qStream << "\t" << sPair.sName << " " << OutputRangeText(sPair.nLower, sPair.nUpper) << "\n";
        }
    }

    // 0 writes at the start and 1, the default, at the end. Other values give both plus an
    // interval: with an amount of 50 the text is "0, end, 50".
    const qint64 nWriteEvery = GetInt(sOutput + "WriteEvery", 1);
    const QString sSchedule = nWriteEvery == 0 ? QStringLiteral("start")
                              : nWriteEvery == 1
                                  ? QStringLiteral("end")
                                  : QString("0, end, %1").arg(GetInt(sOutput + "WriteEveryAmount", 1));
    qStream << KovraTableEntry(GetKovraOutputOverwriteKeywords(), GetInt(sOutput + "Overwrite", 0)) << " "
            << sSchedule << "\n";
}

// Collects the columns first and writes the header only once there is at least one, so a log whose
// entries were all dropped leaves no trace in the stream.
void CSolver::WriteLogLines(int nLogIndex, QTextStream& qStream, const QVector<qint64>& qExcludedIds) const
{
    const qint64 nLog = GetLogId(nLogIndex);
    if (nLog < 0)
        return;
    const QString sLog = QString("Log.%1.").arg(nLog);
    const QVector<qint64> qScopes = GetIntVector(sLog + "ScopeIdList", QVector<qint64>());
    if (qScopes.isEmpty())
        return;
    const QStringList qParameters = GetLogParameterList(nLogIndex);
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());

    const qint64 nWriteEvery = GetInt(sLog + "WriteEvery", 0);
    // Per iteration is the default and also the fallback: a value other than 0 and 1 asks for
    // cycles, which is granted only when the multigrid level is not 1.
    const char* szFrequency = "per.iter";
    if (nWriteEvery == 1)
        szFrequency = "per.step";
    else if (nWriteEvery != 0 && GetNumericalMultigridLevel() != 1)
        szFrequency = "per.cycle";

    const QStringList& qKnown = GetKovraLogOptionNames(1);
    QStringList qColumns;
    // A scope without a quantity (lists of different lengths) has no column.
    const int nColumns = std::min(qScopes.size(), qParameters.size());
    // Scope and quantity belong together by position, so a skipped entry must not shift the ones
    // after it.
    for (int n = 0; n < nColumns; ++n) {
        const qint64 nScope = qScopes.at(n);
        const QString& sQuantity = qParameters.at(n);
        if (!qKnown.contains(sQuantity))
            continue;
        // A scope id with a keyword of its own is not looked up as an item, and so the exclusion
        // list doesn't apply to it.
        const QString sKeyword = GetKovraScopeKeyword(nScope);
        const CKovraItem* pItem = nullptr;
        if (sKeyword.isEmpty() && pSimulation) {
            const CItem* pFound = pSimulation->FindItem(nScope, -1);
            if (pFound && qExcludedIds.contains(nScope))
                continue;
            pItem = dynamic_cast<const CKovraItem*>(pFound);
        }
        // This quantity is written without a scope, hence once even for a cropped zone. An
        // excluded item has already been skipped by then.
        if (sQuantity == QLatin1String("default")) {
            qColumns << "\t" + sQuantity;
        } else if (const CZone* pZone = CroppedZoneOf(pItem)) {
            // One log entry becomes one column per piece: a zone cut into three gives three
            // columns of the same quantity.
            for (qint64 k = 0; k < pZone->GetCropCount(); ++k)
                qColumns << QString("\t%1@%2").arg(sQuantity, pZone->GetInputName(k));
        } else {
            // The item's name comes first, then the scope's keyword; an id that leads to neither
            // is logged as "global".
            const QString sScope = pItem ? pItem->GetInputName(-1) : (sKeyword.isEmpty() ? "global" : sKeyword);
            qColumns << QString("\t%1@%2").arg(sQuantity, sScope);
        }
    }
    if (qColumns.isEmpty())
        return;
    qStream << "-log " << GetString(sLog + "Name", QString()) << " " << szFrequency << "\n";
    for (const QString& sColumn : qColumns)
        qStream << sColumn << "\n";
}
