/*
 * Checks the packs that describe chosen PLOT3D files before they are read. Three small tests judge
 * a pack by its stored file type, and CheckPlot3DFileSets uses two of them while it walks grid and
 * Q packs in pairs. It stops at the first problem and returns a title and message for it.
 */
#include "modules/plot3d/plot3dfilecheck.h"

#include "solution/solutionio.h"

#include <QCoreApplication>

namespace {

// Uses the dialog's translation context, so the messages are looked up among its strings.
QString TrCheck(const char* szText)
{
    return QCoreApplication::translate("CPlot3DDialog", szText);
}

} // namespace

bool IsValidGridPack(const CDataPack& qPack)
{
    // A pack without a FileType reads as 0, which is out of range and so invalid.
    const qint64 nType = qPack.GetInt("FileType", 0);
    return nType >= 2 && nType <= 41;
}

bool IsValidQPack(const CDataPack& qPack)
{
    return IsQFileType(int(qPack.GetInt("FileType", 0)));
}

bool IsValidFunctionPack(const CDataPack& qPack)
{
    return IsFunctionFileType(int(qPack.GetInt("FileType", 0)));
}

SPlot3DCheckFailure CheckPlot3DFileSets(const QVector<CDataPack>& qGridPacks, const QVector<CDataPack>& qQPacks)
{
    // The first set is required. Later sets with an empty grid name are skipped.
    if (qGridPacks.isEmpty() || !IsValidGridPack(qGridPacks[0]) ||
        qGridPacks[0].GetString("FileName", QString()).isEmpty())
        return {TrCheck("Grid File"), TrCheck("Please select a valid grid file")};
    for (int i = 0; i < qGridPacks.size(); ++i) {
        const CDataPack& qGrid = qGridPacks[i];
        const QString sGrid = qGrid.GetString("FileName", QString());
        if (sGrid.isEmpty())
            continue;
        if (!IsValidGridPack(qGrid))
            return {TrCheck("Invalid File"), TrCheck("The file %1 is not valid").arg(sGrid)};
        const QVector<qint64> qIndexes = qGrid.GetIntVector("FileIndexList", {});
        const QVector<IVector3D> qDims = qGrid.GetIVector3DList("GridDimList", {});
        if (qIndexes.isEmpty())
            return {TrCheck("Grid File"), TrCheck("Please select the blocks for %1").arg(sGrid)};
        // Indexes count from 0: with 4 blocks, 3 passes and 4 fails.
        for (qint64 n : qIndexes)
            if (n < 0 || n >= qDims.size())
                return {TrCheck("Grid File"), TrCheck("Block index exceeds grid size in %1").arg(sGrid)};
        // Q packs pair with grids by position, and a grid without one is accepted.
        if (i >= qQPacks.size())
            continue;
        const CDataPack& qQ = qQPacks[i];
        const QString sQ = qQ.GetString("FileName", QString());
        if (sQ.isEmpty())
            continue;
        if (!IsValidQPack(qQ))
            return {TrCheck("Invalid File"), TrCheck("The file %1 is not valid").arg(sQ)};
        // The whole lists are compared, so block count, order and sizes must agree, even for
        // blocks not chosen.
        if (qQ.GetIVector3DList("GridDimList", {}) != qDims)
            return {TrCheck("Dimensions Mismatch"), TrCheck("Q file %1 does not match its grid file").arg(sQ)};
    }
    return {};
}
