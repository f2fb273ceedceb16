#pragma once
// Descriptions of PLOT3D files for the PLOT3D import and for loading the data
// files of a display state: a file's type code, its block dimensions and the
// numbered series of files it belongs to, and the names of the variables of
// a function file.
//
// A series is every entry of the file's folder whose name differs only in
// the number that ends its complete base name ("flow.0005.q" belongs with
// "flow.0001.q" and "flow.0003.q"); that number is the file's time code.

#include "core/datapack.h"

#include <QString>
#include <QStringList>

// Keys: "FileName", "FileType" (grid code, else solution code, 0 for
// neither; default 999999), "IsValid" (default true), "GridDimList"
// (ni, nj, nk per block), "IsTransient" (default true), "TransientFileList"
// (absolute paths, in name order ignoring case) and "TransientTimeCodeList".
// A file of no known kind gets only the first three. A series of one file
// is no series.
CDataPack ReadPlot3DFileSetInfo(const QString& sFileName);

// Names for the variables of a function file: the current names when they
// already number the file's variables; otherwise "%1-F%2" defaults (base
// name, variable number) overlaid by the lines of "%1.nam" beside the file,
// offered in the renaming dialog. Empty when the variable count cannot be
// read or the user closes the dialog.
QStringList SetFunctionFileVariableNames(const QString& sFileName, QStringList qNames);
