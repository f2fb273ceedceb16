#pragma once
// What the result loading of the unstructured solvers (Tirsa, Grusk) finds in
// a results folder before anything is built: CGNS time series, the steps of
// layout lists (".fvlayout"), the CGNS files that hold a flow solution, the
// check of boundary-condition names and the wall rule of new boundary
// conditions. Folder listings are in name order: the names in lower case,
// compared by UTF-16 code units.

#include <QMap>
#include <QString>
#include <QStringList>

// Step -> absolute path of the CGNS file, visited in ascending step order.
using UnsTimeSeries = QMap<qint64, QString>;
// Block item id -> inner id (the CGNS zone index of a zoned file, else 0).
using UnsBlockMap = QMap<qint64, qint64>;
// Boundary-condition name -> whether it is a wall (from the echo file).
using UnsWallMap = QMap<QString, bool>;

// The longest boundary-condition name the solvers accept.
constexpr int MaxUnsBCNameLength = 32;

// The regular files of the folder whose names match the pattern in any case,
// in name order (names only). Empty for a folder that does not exist.
QStringList ListResultFiles(const QString& sDirectory, const QString& sPattern);
// The step of a series file name ("<any>[-.]t<digits>.cgns", case-sensitive,
// the last such group): false when the name does not match or the digits do
// not fit 64 bits.
bool ReadCgnsSeriesStep(const QString& sFileName, qint64& nStep);
// The step of a layout list name ("<any>[-.]t<digits>.fvlayout"); 0 when the
// name does not match or the digits do not fit 32 bits.
qint32 ReadLayoutListStep(const QString& sFileName);
// The CGNS series of a folder: at least two steps, else empty; of two files
// with one step the later in name order wins.
UnsTimeSeries FindCgnsTimeSeries(const QString& sDirectory);
// Absolute paths of the folder's "*.cgns" files that hold a flow solution, in
// name order.
QStringList FindFlowSolutionFiles(const QString& sDirectory);
// Whether every name has at most MaxUnsBCNameLength characters; otherwise
// the long names, each with its length, are shown in one "Invalid BC Names"
// message and the answer is false.
bool ValidateBCNames(const QStringList& qNames);
// The type of a new boundary condition: the echo file's wall flag when the
// map names it, else "wall" in the name in any case; 0 for a wall, 4 (no
// type) otherwise.
int ResultBCType(const QString& sName, const UnsWallMap& qWalls);
