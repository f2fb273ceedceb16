#pragma once
// Grid file kinds and their probing. PLOT3D grid files come in forty variants
// (codes 2 to 41: 3-D or 2-D, blanking or not, 8- or 4-byte reals, framed
// records, plain binary or ASCII, multi- or single-block); 44 is a STAR-CD
// vertex file and 45 a CGNS file or a layout file listing CGNS files; 0 means
// no known grid file. Binary codes are recognised by exact file size: the
// header is read under every integer width, record-marker width and byte
// order, and the predicted size must equal the file's size.

#include "core/geometry.h"
#include "grid/plot3drecord.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

bool IsDoublePrecisionGridType(qint32 nType);
bool HasRecordMarkersGridType(qint32 nType);
bool IsPlainBinaryGridType(qint32 nType);
bool IsASCIIGridType(qint32 nType);
bool IsMultiBlockGridType(qint32 nType);
bool Is3DGridType(qint32 nType);
bool HasBlankingGridType(qint32 nType);
bool IsStructuredGridType(qint32 nType);

// The layout that a code alone implies (native order, 4-byte integers).
SPlot3DFileFormat GetGridTypeFormat(qint32 nType);

bool DetectGridFileType(const QString& sFileName, qint32 nType);
// The layout of a probed file: the cached record, or for a binary code whose
// record was dropped since (the caches were emptied meanwhile) a new probe of
// that code, else the layout the code alone implies.
SPlot3DFileFormat GetGridFileFormat(const QString& sFileName, qint32 nType);
// The file's code, 0 when nothing fits. Successes are cached per file name.
qint32 GetGridFileType(const QString& sFileName, bool bTryStructured, bool bTryUnstructured);
// The same through a file that other probes look at too (plot3drecord.h):
// the status and the head it took serve them.
qint32 GetGridFileType(CPlot3DProbeFile& qFile, bool bTryStructured, bool bTryUnstructured);
// (i, j, k) of every block in file order; empty when the file is no grid file.
QVector<IVector3D> ReadGridDimensions(const QString& sFileName);
// One block's dimensions, (0, 0, 0) for an index outside the file.
IVector3D ReadGridBlockDimensions(const QString& sFileName, qint64 nIndex);
// Why a regular file that no grid probe takes cannot be read, for the
// user: a framed PLOT3D header (either record-marker and integer width,
// either byte order) whose block count or dimensions are past what a grid
// file may hold, or whose blocks' points the file is too short for; else
// that it is no grid file of a kind the program reads. Empty for a name
// that is no regular file, and for a file that reads as a grid file.
QString UnreadableGridFileReason(const QString& sFileName);

bool DetectPlainBinaryGrid(const QString& sFileName, bool bDouble, bool bMultiBlock, bool b3D, bool bBlanking);
bool DetectFramedRecordGrid(const QString& sFileName, bool bDouble, bool bMultiBlock, bool b3D, bool bBlanking);
bool DetectASCIIGrid(const QString& sFileName, bool bMultiBlock, bool b3D);
bool DetectStarCDVertexFile(const QString& sFileName);
// bMayBeLayout false: the caller has seen that the file does not begin
// with a layout file's first line; bMayBeCGNS false: that its head has
// neither mark the CGNS library opens a file by.
bool DetectCGNSOrLayoutFile(const QString& sFileName, bool bMayBeLayout = true, bool bMayBeCGNS = true);

// Where each block's coordinates begin in the ASCII grid files probed so far.
struct SASCIIGridIndex
{
    QStringList m_qFileNames;
    QVector<QVector<qint64>> m_qBlockOffsets;
    QMutex m_qMutex;
};
SASCIIGridIndex& GetASCIIGridIndex();

// Limits a probe accepts for the block count and each dimension.
constexpr qint64 MaxGridBlockCount = 10000;
constexpr qint64 MaxGridDimension = 32000;
