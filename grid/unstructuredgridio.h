#pragma once
// Reading of unstructured grids (CGNS files, single or listed in a layout
// file, and STAR-CD ASCII vertex and boundary files) and the small questions
// asked of CGNS files: boundary names, zones, flow solutions, field names and
// vertex fields. Loaders return TaskStatus_e codes (0 loaded, 2 out of memory,
// 3 failed, 5 not loadable as unstructured) and report through the debug log;
// they never ask the user, so they may run on any thread. A failed load leaves
// no cells or patches behind (the grid frees its points).

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class CCGNSFile;
class IGrid;

// Loaders, run by the grids' load operation.
qint32 ReadCGNSUnstructured(IGrid* pGrid);
qint32 ReadStarCDASCII(IGrid* pGrid);

// Steps shared by the loader and the queries.
bool HasThreeCoordinates(const CCGNSFile& sFile, int nBase, int nZone);
int GetCGNSSectionCount(const CCGNSFile& sFile, int nBase, int nZone);
bool ReadCGNSSectionName(const CCGNSFile& sFile, int nBase, int nZone, int nSection, QString& sName);
bool IsTypedElementFormat(const CCGNSFile& sFile, int nBase, int nZone);
// Reads the zone's nVertexCount values of each requested axis into the arrays
// from nOffset on; every array must hold nOffset + nVertexCount values. Every
// coordinate array 1..nCoordCount must be stored as 8-byte reals.
qint32 ReadCGNSCoordinates(const CCGNSFile& sFile, int nCoordCount, int nBase, int nZone, qint64 nVertexCount,
                           qint64 nOffset, double* pX, double* pY, double* pZ, const bool bAxes[3]);
// Totals over the files: vertices, volume cells, and the coordinate count of
// the first file's zone.
qint32 ReadCGNSGridSizes(const QStringList& qFiles, int nBase, int nZone, qint64& nVertices, qint64& nCells,
                         int& nCoordCount);

// Queries.
bool HasFlowSolution(const QString& sFileName);
void ReadCGNSBoundaryList(const QString& sFileName, int nZone, QSet<QString>& qNames);
qint32 ReadCGNSBoundaryNames(const QString& sFileName, QSet<QString>& qNames);
QMap<qint32, QString> ReadCGNSZones(const QString& sFileName);
// Checks every zone and element section of the file for what the grid
// reader refuses: coordinates that are not
// 8-byte reals or that the file does not store, boundary conditions that are
// no face-centre ranges, connectivity sizes beyond what a section's elements
// have or what the file stores, element vertices outside 1 to the zone's
// vertex count, unknown element types and elements that run past the data
// in MIXED sections, and more MIXED cells than the zone counts. Empty when
// the reader takes it all; otherwise one line naming the file, the zone, the
// section (where one is at fault) and why. The connectivity of volume
// sections is read whole, checked and kept for the load of the file's zones
// (which then does not read it again) until they take it or the next check;
// other sections are checked one at a time, typed ones in pieces.
QString CheckCGNSGridSections(const QString& sFileName);
// Drops what the last check kept (a file that will not be loaded).
void ReleaseCheckedCGNSSections();
QStringList ReadCGNSFieldNames(const QString& sFileName);
// One value per vertex of all files together (the second file's after the
// first's) of the field named sVariable, or of the coordinate "X", "Y" or "Z".
// qField is resized to that total; values not read stay 0.
bool ReadCGNSVertexField(const QStringList& qFiles, const QString& sVariable, std::vector<double>& qField);
// The same, after loading pGrid's coordinates from the same files.
bool ReadCGNSVertexFieldWithGrid(const QStringList& qFiles, const QString& sVariable, IGrid* pGrid,
                                 std::vector<double>& qField);
