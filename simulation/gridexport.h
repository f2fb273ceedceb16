#pragma once
// The grid export of the modules' "Plot3D..." export commands: the items of
// the view's selection (or all of them), a file name asked for when none is
// given, and one multi-block PLOT3D grid file written by the grid writer.

#include <QString>
#include <QVector>

#include <functional>

class ISimulation;

namespace GridExport {

// Writes the grids of the items into the file; false when nothing was
// written.
using ItemGridWriter = std::function<bool(const QString& sFileName, const QVector<qint64>& qItemIds)>;

// The items to write: with bUseSelection the items of the selectables of the
// mask selected in the view, in selection order and each once; when that
// gives none, or without bUseSelection, qAllItemIds. An empty file name is
// asked for ("Select grid file"); a name without a suffix gets ".x". The name
// used is given back. False without items, without a name (the user
// cancelled) or when the writer failed.
bool ExportItemGrids(const ISimulation& qSimulation, qint64 nViewId, qint64 nMask, bool bUseSelection,
                     const QVector<qint64>& qAllItemIds, QString& sFileName, const ItemGridWriter& fnWrite);

// Tells the user that the file was not written, and why.
void ReportExportFailure(const QString& sFileName, const QString& sReason);

} // namespace GridExport
