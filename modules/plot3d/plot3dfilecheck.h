#pragma once
// Whether chosen PLOT3D file sets belong together: the grid file is a grid,
// the chosen blocks exist, and each Q file is a Q file of that same grid.
// Used by the data dialog's OK and by the data reading, which re-checks the
// files that a reopened simulation names (they may have changed since).

#include "core/datapack.h"

#include <QString>
#include <QVector>

struct SPlot3DCheckFailure
{
    QString m_sTitle; // empty: the sets are fine
    QString m_sText;
};

// "IsValid" by role; a pack read by ReadPlot3DFileSetInfo.
bool IsValidGridPack(const CDataPack& qPack);
bool IsValidQPack(const CDataPack& qPack);
bool IsValidFunctionPack(const CDataPack& qPack);

// The first problem of the sets, in the dialog's order of checks.
SPlot3DCheckFailure CheckPlot3DFileSets(const QVector<CDataPack>& qGridPacks, const QVector<CDataPack>& qQPacks);
