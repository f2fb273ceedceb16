#pragma once
// PLOT3D solution files: the type codes, the size and offset arithmetic by
// which a file's code and binary layout are recognised from its exact size
// and where each block's values lie, the probes and header readers built on
// it, and CSolutionIO, which loads one variable of one block.
//
// A solution file is a Q file (a header of four reals per block, then five
// variables per point, four in 2-D), a function file (the variable count is
// part of each block's dimensions) or a grid file read as values (with or
// without one blanking integer per point). The 64 codes 48 to 111 are
// 48 + 32 (2-D) + 16 (4-byte reals) + 4 kind + 2 (plain binary) + (single-block),
// kind 0 Q file, 1 function file, 2 grid with blanking, 3 grid without.
// The integer width, the record-marker width and the byte order of a file
// are not part of its code; the size arithmetic finds the first two.
#include "core/geometry.h"
#include "core/task.h"
#include "grid/plot3drecord.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

constexpr int FirstSolutionFileType = 48;
constexpr int LastSolutionFileType = 111;

// Limits of a solution file header; values outside them reject a layout.
constexpr qint64 MaxSolutionBlockCount = 10000;
constexpr qint64 MaxSolutionBlockDimension = 32000;
constexpr qint64 MaxSolutionFunctionVariables = 100;

// The code predicates; every code outside a predicate's list gives false.
bool IsThreeDimensionalSolutionType(int nCode);
bool IsDoublePrecisionSolutionType(int nCode);
bool IsQFileType(int nCode);
bool IsFunctionFileType(int nCode);
bool IsBlankedGridSolutionType(int nCode);
bool IsUnblankedGridSolutionType(int nCode);
bool HasRecordMarkersSolutionType(int nCode);
bool IsMultiBlockSolutionType(int nCode);

// Integers per block in the dimension record: 3 (3-D) or 2 (2-D), one more
// for function files; 0 for a code that is not a solution code.
int SolutionHeaderIntegerCount(int nCode);

// One block as the dimension record describes it: (i, j, k) with k = 1 for
// 2-D codes, and for function files the block's variable count (ignored
// for the other kinds).
struct SSolutionBlockSize
{
  qint64 m_nI = 0;
  qint64 m_nJ = 0;
  qint64 m_nK = 1;
  qint64 m_nVariables = 0;
};

// What a solution file's first successful probe found, kept by the solution
// manager per file name: the code, the binary layout, every block (with
// function files' own variable counts) and the file size they imply. Later
// requests answer from it; a load checks only that the file still has the
// size.
struct SSolutionFileFacts
{
  qint32 m_nCode = 0;
  SPlot3DFileFormat m_sFormat;
  QVector<SSolutionBlockSize> m_qBlocks;
  qint64 m_nFileSize = -1;
};

// A binary layout under which a file of a code has exactly its size.
// The marker width is 0 for plain binary codes.
struct SSolutionSizeMatch
{
  int m_nCode = 0;
  int m_nIntegerWidth = 0;
  int m_nMarkerWidth = 0;
};

// Size in bytes of a file of the code holding these blocks, with integers
// and record markers of the given widths (4 or 8; the marker width is
// ignored for plain binary codes). -1 when the code, the widths or the
// blocks are not valid for each other (a single-block code with other than
// one block, a block count above MaxSolutionBlockCount, a dimension outside
// 1 to MaxSolutionBlockDimension, a 2-D block with k other than 1, a
// function block with a variable count outside 1 to
// MaxSolutionFunctionVariables), or when the size does not fit 63 bits.
qint64 PredictSolutionFileSize(int nCode, const QVector<SSolutionBlockSize>& qBlocks, int nIntegerWidth,
                               int nMarkerWidth);

// The layouts of one code under which a file of nFileSize bytes holds
// exactly these blocks, in the order the probe tries them: for framed codes
// marker width 4, then 8, and within each integer width 4, then 8; for plain
// binary codes integer width 4, then 8. The first is the probe's answer.
QVector<SSolutionSizeMatch> MatchSolutionFileSize(int nCode, qint64 nFileSize, const QVector<SSolutionBlockSize>& qBlocks);

// The same over every code, 48 to 111 in increasing order, so that the
// first entry is the code a file of that size and header is recognised as.
QVector<SSolutionSizeMatch> MatchSolutionFileSizes(qint64 nFileSize, const QVector<SSolutionBlockSize>& qBlocks);

// Length in bytes of the dimension record, the value its record markers hold:
// block count x header integers x integer width; -1 when not valid.
qint64 SolutionDimensionRecordLength(int nCode, qint64 nBlockCount, int nIntegerWidth);

// Byte offset of the first value of variable nVariable (from 0) of block
// nBlock (from 0) in a file of that layout. Q files: variables 0 to 4 (0 to
// 3 in 2-D); function files: 0 to the block's own count - 1; grid layouts:
// the coordinates 0 to 2 (0 and 1 in 2-D) and, with blanking, 3 for the
// column of blanking integers. -1 for anything else (a grid layout without
// blanking keeps no variable 3 in the file: it is 1 at every point), for an
// invalid layout or block list, or when the offset does not fit 63 bits.
// Blocks before nBlock count with their own sizes.
qint64 SolutionValueOffset(const SSolutionSizeMatch& qLayout, const QVector<SSolutionBlockSize>& qBlocks, int nBlock,
                           int nVariable);

// Byte offset of the four header reals of block nBlock of a Q file; -1 when
// the layout is not a valid Q file layout for these blocks or the index is
// out of range.
qint64 QFileHeaderOffset(const SSolutionSizeMatch& qLayout, const QVector<SSolutionBlockSize>& qBlocks, int nBlock);

// ---------------------------------------------------------------------------
// Probing and reading solution files. The probes read only headers and
// decide by the exact file size; what they learn is cached per file name in
// one record of the solution manager (SSolutionFileFacts), the only record
// of a solution file's facts: the grid manager's caches are the grids' own.


class CSolution;
class CSolutionCGNS;
class IGrid;

// The layout a code alone implies: 4-byte integers, native byte order, the
// code's real width, 4-byte markers for framed codes.
SPlot3DFileFormat GetSolutionTypeFormat(int nCode);

// The file's code, 48 to 111, or 0 when no variant fits (not cached then).
int DetectSolutionFileType(const QString& sFileName);
// The same through a file that other probes look at too (plot3drecord.h):
// the status and the head it took serve them.
int DetectSolutionFileType(CPlot3DProbeFile& qFile);
// How a file's size stands against what the header of a Q file (bQFile) or
// function file says: the layout the file was last read under decides when
// there is one, else the likeliest layout whose header reads sensibly.
// Reads only headers.
enum ESolutionSizeFit_e
{
  SolutionSizeFits_e,     // a file of the kind
  SolutionTooShort_e,     // cut short
  SolutionTooLong_e,      // grown
  SolutionNoHeader_e,     // no header of the kind reads: not such a PLOT3D file (or no file)
  SolutionEmpty_e         // a file of no bytes
};
ESolutionSizeFit_e SolutionSizeAgainstHeader(const QString& sFileName, bool bQFile);
// Runs the probe of one code.
bool ProbeSolutionFileType(const QString& sFileName, int nCode);
// Probes of one kind of file under every integer width, marker width and
// byte order; a success stores the layout found in the format cache.
bool DetectPlainBinarySolution(const QString& sFileName, bool bDouble, bool bMultiBlock, bool bQFile,
                               bool bFunctionFile, bool bBlankedGrid, bool bUnblankedGrid, bool b3D);
bool DetectFramedRecordSolution(const QString& sFileName, bool bDouble, bool bMultiBlock, bool bQFile,
                                bool bFunctionFile, bool bBlankedGrid, bool bUnblankedGrid, bool b3D);

// (i, j, k) per block in file order, k = 1 for 2-D; empty when the file is
// not a solution file or cannot be read.
QVector<IVector3D> ReadSolutionBlockDimensions(const QString& sFileName);
// Every block as the file's header describes it, with function files' own
// variable counts; empty when the file is not a solution file, cannot be
// read, or no longer has the size its header implies.
QVector<SSolutionBlockSize> ReadSolutionBlocks(const QString& sFileName);
// Variables per point: Q files 5 (4 in 2-D), function files the first
// block's count, grid layouts 4 with blanking, else 3; 0 for no file.
qint64 ReadSolutionVariableCount(const QString& sFileName);
// The four header reals of block nBlock (from 0) of a Q file; false with
// four zeros for anything else.
bool ReadQFileHeader(const QString& sFileName, qint64 nBlock, double* pdHeader);

// Reads solution values for one load: load operations create one on the stack.
class CSolutionIO : public CTaskCreator
{
  Q_OBJECT
public:
  CSolutionIO();
  ~CSolutionIO() override;

  // Fills a structured storage solution with its variable of its block:
  // 0 read, 2 the value array cannot be allocated, 3 failed (the values are
  // then left unusable; the caller frees them).
  TaskStatus_e ReadPlot3DSolution(CSolution* pSolution);
  // Reads the same values within the index box (low, high), which lies in
  // the solution's dimensions, into pOut without holding the block: i
  // fastest, then j, then k, in the solution's precision, as many values as
  // the box holds. The header is checked as for the whole block. 0 read, 3
  // failed, 5 the file is a grid file (its coordinates and blanking are read
  // whole): the caller reads the block.
  TaskStatus_e ReadPlot3DSolutionBox(CSolution* pSolution, const IVector3D& nLow, const IVector3D& nHigh,
                                     void* pOut);
  // Fills a CGNS solution with its field over all its files: 0 read, 2 the
  // value array cannot be allocated, 3 the field cannot be read (a missing
  // file or field, a damaged file), 5 the solution lists no file.
  TaskStatus_e ReadCGNSSolution(CSolutionCGNS* pSolution);
  // The same, loading the grid's coordinates from the same files first.
  TaskStatus_e ReadCGNSSolutionWithGrid(CSolutionCGNS* pSolution, IGrid* pGrid);

  TaskStatus_e GetTaskStatus() const { return m_eTaskStatus; }

public slots:
  void TaskFinished(qlonglong nTaskId, TaskStatus_e eStatus) override;

private:
  TaskStatus_e m_eTaskStatus = NotLoaded;
};
