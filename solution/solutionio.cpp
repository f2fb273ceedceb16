#include "solution/solutionio.h"

#include "core/debuglog.h"
#include "grid/largearray.h"
#include "grid/recententries.h"
#include "grid/unstructuredgridio.h"
#include "solution/solution.h"
#include "solution/solutioncgns.h"
#include "solution/solutionmanager.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsSolutionType(int nCode)
{
  return nCode >= FirstSolutionFileType && nCode <= LastSolutionFileType;
}

// Kind within the code: 0 Q file, 1 function file, 2 grid with blanking, 3 grid without.
int SolutionKind(int nCode)
{
  return ((nCode - FirstSolutionFileType) / 4) % 4;
}

int RealWidth(int nCode)
{
  return IsDoublePrecisionSolutionType(nCode) ? 8 : 4;
}

int DimensionCount(int nCode)
{
  return IsThreeDimensionalSolutionType(nCode) ? 3 : 2;
}

// Checked 63-bit arithmetic: a result that does not fit turns the running
// value into -1 and keeps it there.
class CSize
{
public:
  explicit CSize(qint64 nValue = 0) : m_nValue(nValue) {}
  CSize& Add(qint64 nValue)
  {
    if (m_nValue >= 0 && (nValue < 0 || __builtin_add_overflow(m_nValue, nValue, &m_nValue)))
      m_nValue = -1;
    return *this;
  }
  CSize& AddProduct(qint64 a, qint64 b, qint64 c = 1)
  {
    qint64 nProduct = 0;
    if (a < 0 || b < 0 || c < 0 || __builtin_mul_overflow(a, b, &nProduct) ||
        __builtin_mul_overflow(nProduct, c, &nProduct))
      m_nValue = -1;
    return Add(nProduct);
  }
  qint64 Value() const { return m_nValue; }
  bool IsValid() const { return m_nValue >= 0; }

private:
  qint64 m_nValue;
};

bool IsValidWidth(int nWidth)
{
  return nWidth == 4 || nWidth == 8;
}

bool IsValidDimension(qint64 n)
{
  return n >= 1 && n <= MaxSolutionBlockDimension;
}

// Whether the blocks can be the contents of a file of the code.
bool AreValidBlocks(int nCode, const QVector<SSolutionBlockSize>& qBlocks)
{
  if (!IsSolutionType(nCode))
    return false;
  const qint64 nCount = qBlocks.size();
  if (nCount < 1 || nCount > MaxSolutionBlockCount)
    return false;
  if (!IsMultiBlockSolutionType(nCode) && nCount != 1)
    return false;
  const bool bThreeDimensional = IsThreeDimensionalSolutionType(nCode);
  const bool bFunction = IsFunctionFileType(nCode);
  for (const SSolutionBlockSize& qBlock : qBlocks)
  {
    if (!IsValidDimension(qBlock.m_nI) || !IsValidDimension(qBlock.m_nJ) || !IsValidDimension(qBlock.m_nK))
      return false;
    if (!bThreeDimensional && qBlock.m_nK != 1)
      return false;
    if (bFunction && (qBlock.m_nVariables < 1 || qBlock.m_nVariables > MaxSolutionFunctionVariables))
      return false;
  }
  return true;
}

bool IsValidLayout(const SSolutionSizeMatch& qLayout, const QVector<SSolutionBlockSize>& qBlocks)
{
  if (!AreValidBlocks(qLayout.m_nCode, qBlocks) || !IsValidWidth(qLayout.m_nIntegerWidth))
    return false;
  if (HasRecordMarkersSolutionType(qLayout.m_nCode))
    return IsValidWidth(qLayout.m_nMarkerWidth);
  return qLayout.m_nMarkerWidth == 0;
}

qint64 PointCount(const SSolutionBlockSize& qBlock)
{
  return qBlock.m_nI * qBlock.m_nJ * qBlock.m_nK;  // at most 32000^3: fits
}

// Values record of one block, without its markers.
CSize& AddBlockData(CSize& qSize, int nCode, const SSolutionBlockSize& qBlock, int nIntegerWidth)
{
  const qint64 nPoints = PointCount(qBlock);
  const int nReal = RealWidth(nCode);
  const int d = DimensionCount(nCode);
  switch (SolutionKind(nCode))
  {
  case 0:
    return qSize.AddProduct(nPoints, d == 3 ? 5 : 4, nReal);
  case 1:
    return qSize.AddProduct(nPoints, qBlock.m_nVariables, nReal);
  case 2:
    return qSize.AddProduct(nPoints, d, nReal).AddProduct(nPoints, nIntegerWidth);
  default:
    return qSize.AddProduct(nPoints, d, nReal);
  }
}

// Everything before the first block's records: the block count record of
// multi-block files and the dimension record, with their markers.
CSize HeaderSize(int nCode, qint64 nBlockCount, int nIntegerWidth, int nMarkerWidth)
{
  CSize qSize;
  if (IsMultiBlockSolutionType(nCode))
    qSize.Add(nIntegerWidth).AddProduct(2, nMarkerWidth);
  qSize.AddProduct(nBlockCount, SolutionHeaderIntegerCount(nCode), nIntegerWidth).AddProduct(2, nMarkerWidth);
  return qSize;
}

// All records of one block with their markers.
CSize& AddBlock(CSize& qSize, int nCode, const SSolutionBlockSize& qBlock, int nIntegerWidth, int nMarkerWidth)
{
  if (IsQFileType(nCode))
    qSize.AddProduct(2, nMarkerWidth).AddProduct(4, RealWidth(nCode));
  qSize.AddProduct(2, nMarkerWidth);
  return AddBlockData(qSize, nCode, qBlock, nIntegerWidth);
}

// Start of block nBlock's first record.
CSize BlockStart(const SSolutionSizeMatch& qLayout, const QVector<SSolutionBlockSize>& qBlocks, int nBlock)
{
  CSize qSize = HeaderSize(qLayout.m_nCode, qBlocks.size(), qLayout.m_nIntegerWidth, qLayout.m_nMarkerWidth);
  for (int b = 0; b < nBlock && qSize.IsValid(); ++b)
    AddBlock(qSize, qLayout.m_nCode, qBlocks[b], qLayout.m_nIntegerWidth, qLayout.m_nMarkerWidth);
  return qSize;
}

// The start of each block's first record under a layout that holds the
// blocks, made once for a list of many blocks and kept with it: checked and
// summed for each offset, reading one variable of every block of a file of
// 10,000 blocks took a hundred million steps (a tenth of a second for each
// variable). The lists of the few files read last are kept.
struct SBlockStarts
{
  // Held, so that a list replaced meanwhile is never taken for it.
  QVector<SSolutionBlockSize> m_qBlocks;
  SSolutionSizeMatch m_qLayout;
  // Empty when the layout does not hold the blocks.
  std::vector<qint64> m_qStarts;

  bool Serves(const SSolutionSizeMatch& qLayout, const QVector<SSolutionBlockSize>& qBlocks) const
  {
    return m_qBlocks.isSharedWith(qBlocks) && m_qLayout.m_nCode == qLayout.m_nCode &&
           m_qLayout.m_nIntegerWidth == qLayout.m_nIntegerWidth && m_qLayout.m_nMarkerWidth == qLayout.m_nMarkerWidth;
  }
  static SBlockStarts Summed(const SSolutionSizeMatch& qLayout, const QVector<SSolutionBlockSize>& qBlocks)
  {
    SBlockStarts s{qBlocks, qLayout, {}};
    if (!IsValidLayout(qLayout, qBlocks))
      return s;
    s.m_qStarts.reserve(size_t(qBlocks.size()));
    // A start that does not fit stays -1 for the blocks after it.
    CSize qSize = HeaderSize(qLayout.m_nCode, qBlocks.size(), qLayout.m_nIntegerWidth, qLayout.m_nMarkerWidth);
    for (const SSolutionBlockSize& qBlock : qBlocks)
    {
      s.m_qStarts.push_back(qSize.Value());
      AddBlock(qSize, qLayout.m_nCode, qBlock, qLayout.m_nIntegerWidth, qLayout.m_nMarkerWidth);
    }
    return s;
  }
};

// Block nBlock's start; -1 for a layout that does not hold the blocks, a
// block outside them, or a start that does not fit 63 bits. A list of a few
// blocks is summed as it comes.
qint64 CheckedBlockStart(const SSolutionSizeMatch& qLayout, const QVector<SSolutionBlockSize>& qBlocks, int nBlock)
{
  if (nBlock < 0 || nBlock >= qBlocks.size())
    return -1;
  if (qBlocks.size() <= 64)
    return IsValidLayout(qLayout, qBlocks) ? BlockStart(qLayout, qBlocks, nBlock).Value() : -1;
  static TRecentEntries<SBlockStarts, 8> s_qKept;
  return s_qKept.Find([&](const SBlockStarts& s) { return s.Serves(qLayout, qBlocks); },
                      [&] { return SBlockStarts::Summed(qLayout, qBlocks); },
                      [&](const SBlockStarts& s) {
                        return size_t(nBlock) < s.m_qStarts.size() ? s.m_qStarts[size_t(nBlock)] : qint64(-1);
                      });
}

} // namespace

bool IsThreeDimensionalSolutionType(int nCode)
{
  return nCode >= 48 && nCode <= 79;
}

bool IsDoublePrecisionSolutionType(int nCode)
{
  return (nCode >= 48 && nCode <= 63) || (nCode >= 80 && nCode <= 95);
}

bool IsQFileType(int nCode)
{
  return IsSolutionType(nCode) && SolutionKind(nCode) == 0;
}

bool IsFunctionFileType(int nCode)
{
  return IsSolutionType(nCode) && SolutionKind(nCode) == 1;
}

bool IsBlankedGridSolutionType(int nCode)
{
  return IsSolutionType(nCode) && SolutionKind(nCode) == 2;
}

bool IsUnblankedGridSolutionType(int nCode)
{
  return IsSolutionType(nCode) && SolutionKind(nCode) == 3;
}

bool HasRecordMarkersSolutionType(int nCode)
{
  return IsSolutionType(nCode) && (nCode - FirstSolutionFileType) % 4 < 2;
}

bool IsMultiBlockSolutionType(int nCode)
{
  return IsSolutionType(nCode) && nCode % 2 == 0;
}

int SolutionHeaderIntegerCount(int nCode)
{
  if (!IsSolutionType(nCode))
    return 0;
  return DimensionCount(nCode) + (IsFunctionFileType(nCode) ? 1 : 0);
}

qint64 PredictSolutionFileSize(int nCode, const QVector<SSolutionBlockSize>& qBlocks, int nIntegerWidth,
                               int nMarkerWidth)
{
  if (!HasRecordMarkersSolutionType(nCode))
    nMarkerWidth = 0;
  const SSolutionSizeMatch qLayout{nCode, nIntegerWidth, nMarkerWidth};
  if (!IsValidLayout(qLayout, qBlocks))
    return -1;
  return BlockStart(qLayout, qBlocks, qBlocks.size()).Value();
}

QVector<SSolutionSizeMatch> MatchSolutionFileSize(int nCode, qint64 nFileSize, const QVector<SSolutionBlockSize>& qBlocks)
{
  QVector<SSolutionSizeMatch> qMatches;
  if (nFileSize <= 0 || !AreValidBlocks(nCode, qBlocks))
    return qMatches;
  const bool bFramed = HasRecordMarkersSolutionType(nCode);
  for (int nMarkerWidth : {4, 8})
  {
    for (int nIntegerWidth : {4, 8})
    {
      const int nMarker = bFramed ? nMarkerWidth : 0;
      if (PredictSolutionFileSize(nCode, qBlocks, nIntegerWidth, nMarker) == nFileSize)
        qMatches.append(SSolutionSizeMatch{nCode, nIntegerWidth, nMarker});
    }
    if (!bFramed)
      break;
  }
  return qMatches;
}

QVector<SSolutionSizeMatch> MatchSolutionFileSizes(qint64 nFileSize, const QVector<SSolutionBlockSize>& qBlocks)
{
  QVector<SSolutionSizeMatch> qMatches;
  for (int nCode = FirstSolutionFileType; nCode <= LastSolutionFileType; ++nCode)
    qMatches += MatchSolutionFileSize(nCode, nFileSize, qBlocks);
  return qMatches;
}

qint64 SolutionDimensionRecordLength(int nCode, qint64 nBlockCount, int nIntegerWidth)
{
  if (!IsSolutionType(nCode) || !IsValidWidth(nIntegerWidth) || nBlockCount < 1 ||
      nBlockCount > MaxSolutionBlockCount || (!IsMultiBlockSolutionType(nCode) && nBlockCount != 1))
    return -1;
  return nBlockCount * SolutionHeaderIntegerCount(nCode) * nIntegerWidth;
}

qint64 SolutionValueOffset(const SSolutionSizeMatch& qLayout, const QVector<SSolutionBlockSize>& qBlocks, int nBlock,
                           int nVariable)
{
  if (nVariable < 0)
    return -1;
  const qint64 nStart = CheckedBlockStart(qLayout, qBlocks, nBlock);
  if (nStart < 0)
    return -1;
  const int nCode = qLayout.m_nCode;
  const SSolutionBlockSize& qBlock = qBlocks[nBlock];
  const int d = DimensionCount(nCode);
  const int nReal = RealWidth(nCode);

  CSize qOffset(nStart);
  if (IsQFileType(nCode))
    qOffset.AddProduct(2, qLayout.m_nMarkerWidth).AddProduct(4, nReal);
  qOffset.Add(qLayout.m_nMarkerWidth);

  const qint64 nPoints = PointCount(qBlock);
  switch (SolutionKind(nCode))
  {
  case 0:
    if (nVariable >= (d == 3 ? 5 : 4))
      return -1;
    break;
  case 1:
    if (nVariable >= qBlock.m_nVariables)
      return -1;
    break;
  case 2:
    if (nVariable == 3)
      return qOffset.AddProduct(nPoints, d, nReal).Value();
    if (nVariable >= d)
      return -1;
    break;
  default:
    if (nVariable >= d)
      return -1;
    break;
  }
  return qOffset.AddProduct(nPoints, nVariable, nReal).Value();
}

qint64 QFileHeaderOffset(const SSolutionSizeMatch& qLayout, const QVector<SSolutionBlockSize>& qBlocks, int nBlock)
{
  if (!IsQFileType(qLayout.m_nCode))
    return -1;
  const qint64 nStart = CheckedBlockStart(qLayout, qBlocks, nBlock);
  return nStart < 0 ? -1 : CSize(nStart).Add(qLayout.m_nMarkerWidth).Value();
}

// ---------------------------------------------------------------------------
// Probing and reading


namespace {

int CodeOfKind(bool bDouble, bool bMultiBlock, bool bQFile, bool bFunctionFile, bool bBlankedGrid,
               bool bUnblankedGrid, bool b3D, bool bFramed)
{
  int nKind = -1;
  if (bQFile)
    nKind = 0;
  else if (bFunctionFile)
    nKind = 1;
  else if (bBlankedGrid)
    nKind = 2;
  else if (bUnblankedGrid)
    nKind = 3;
  if (nKind < 0)
    return 0;
  return FirstSolutionFileType + (b3D ? 0 : 32) + (bDouble ? 0 : 16) + 4 * nKind + (bFramed ? 0 : 2) +
         (bMultiBlock ? 0 : 1);
}

// Reads the block count and dimension records of a file under one layout and
// accepts them only when every value is within the limits, the record
// markers read agree, and the file has exactly the size they imply.
bool ReadBlocksUnderLayout(CPlot3DHeaderBytes& qFile, int nCode, const SPlot3DFileFormat& sFormat,
                           QVector<SSolutionBlockSize>& qBlocks, qint64* pnImpliedSize = nullptr,
                           bool* pbMarkersAgree = nullptr)
{
  qBlocks.clear();
  if (pbMarkersAgree)
    *pbMarkersAgree = false;
  const qint64 nFileSize = qFile.Size();
  if (!qFile.IsOpen() || nFileSize <= 0)
    return false;
  CPlot3DHeaderCursor qCursor(qFile);
  const int I = sFormat.m_nIntegerSize == 8 ? 8 : 4;
  const int M = sFormat.m_nRecordMarkerSize;
  const bool bFramed = M == 4 || M == 8;
  if (bFramed != HasRecordMarkersSolutionType(nCode))
    return false;
  const int h = SolutionHeaderIntegerCount(nCode);

  qint64 nBlocks = 1;
  if (IsMultiBlockSolutionType(nCode))
  {
    if (bFramed)
    {
      const qint64 nOpen = qCursor.RecordMarker(sFormat);
      nBlocks = qCursor.Integer(sFormat, -1);
      const qint64 nClose = qCursor.RecordMarker(sFormat);
      if (nOpen != I || nClose != I)
        return false;
    }
    else
      nBlocks = qCursor.Integer(sFormat, -1);
    if (nBlocks < 1 || nBlocks > MaxSolutionBlockCount)
      return false;
  }
  const qint64 nRecord = nBlocks * h * I;  // at most 10000 * 4 * 8
  if (nRecord > nFileSize)
  {
    // Cut inside its dimension record: the header itself is incomplete.
    if (pnImpliedSize)
      *pnImpliedSize = HeaderSize(nCode, nBlocks, I, bFramed ? M : 0).Value();
    return false;
  }
  if (bFramed && qCursor.RecordMarker(sFormat) != nRecord)
    return false;

  // One read for the whole record: at most 10000 x 4 integers of 8 bytes.
  const qint64 nCount = nBlocks * h;
  QByteArray qRaw(int(nRecord), Qt::Uninitialized);
  if (!qCursor.ReadBytes(nRecord, qRaw.data()))
    return false;
  QVector<qint64> qValues(static_cast<int>(nCount));
  for (qint64 n = 0; n < nCount; ++n)
  {
    if (I == 8)
    {
      qint64 v;
      std::memcpy(&v, qRaw.constData() + 8 * n, 8);
      qValues[int(n)] = sFormat.m_bSwap ? qint64(__builtin_bswap64(quint64(v))) : v;
    }
    else
    {
      qint32 v;
      std::memcpy(&v, qRaw.constData() + 4 * n, 4);
      qValues[int(n)] = sFormat.m_bSwap ? qint32(__builtin_bswap32(quint32(v))) : v;
    }
  }
  const bool b3D = IsThreeDimensionalSolutionType(nCode);
  const bool bFunction = IsFunctionFileType(nCode);
  // A framed file says the length of every record twice: the dimension
  // record's closing marker and the first block's next record (the four
  // reference values of a Q file, the values of a function file) agree with
  // this layout as far as the file has bytes, or the layout is no likely
  // reading of it, whatever sizes it implies.
  if (bFramed && pbMarkersAgree)
  {
    const int R = IsDoublePrecisionSolutionType(nCode) ? 8 : 4;
    const qint64* p = qValues.constData();
    const qint64 nNext = bFunction ? qint64(R) * qMax<qint64>(p[0], 0) * qMax<qint64>(p[1], 0)
                                         * (b3D ? qMax<qint64>(p[2], 0) : 1) * qMax<qint64>(p[h - 1], 0)
                                   : qint64(4) * R;
    const qint64 nAt = qCursor.Position();
    bool bAgree = true;
    if (nAt + M <= nFileSize)
      bAgree = qCursor.RecordMarker(sFormat) == nRecord;
    if (bAgree && nAt + 2 * M <= nFileSize)
      bAgree = qCursor.RecordMarker(sFormat) == nNext;
    *pbMarkersAgree = bAgree;
  }
  qBlocks.reserve(int(nBlocks));
  for (qint64 b = 0; b < nBlocks; ++b)
  {
    const qint64* p = qValues.constData() + b * h;
    SSolutionBlockSize qBlock;
    qBlock.m_nI = p[0];
    qBlock.m_nJ = p[1];
    qBlock.m_nK = b3D ? p[2] : 1;
    qBlock.m_nVariables = bFunction ? p[h - 1] : 0;
    qBlocks.append(qBlock);
  }
  // The prediction refuses dimensions, counts and sizes outside the limits.
  const qint64 nImplied = PredictSolutionFileSize(nCode, qBlocks, I, bFramed ? M : 0);
  if (nImplied != nFileSize)
  {
    if (pnImpliedSize && nImplied > 0)
      *pnImpliedSize = nImplied;
    qBlocks.clear();
    return false;
  }
  return true;
}

SPlot3DFileFormat FormatFor(int nCode, int nIntegerWidth, int nMarkerWidth, bool bSwap)
{
  SPlot3DFileFormat sFormat = GetSolutionTypeFormat(nCode);
  sFormat.m_nIntegerSize = qint8(nIntegerWidth);
  sFormat.m_nRecordMarkerSize = qint8(nMarkerWidth);
  sFormat.m_bSwap = bSwap;
  return sFormat;
}

// Tries every layout of the code on an open file. The first that fits is
// returned in pFacts, when given, with the blocks read under it.
bool ProbeLayouts(CPlot3DHeaderBytes& qFile, int nCode, SSolutionFileFacts* pFacts)
{
  if (!IsSolutionType(nCode) || !qFile.IsOpen())
    return false;
  QVector<SSolutionBlockSize> qBlocks;
  const QVector<int> qMarkers = HasRecordMarkersSolutionType(nCode) ? QVector<int>{4, 8} : QVector<int>{0};
  for (int M : qMarkers)
    for (int I : {4, 8})
      for (bool bSwap : {false, true})
      {
        const SPlot3DFileFormat sFormat = FormatFor(nCode, I, M, bSwap);
        if (ReadBlocksUnderLayout(qFile, nCode, sFormat, qBlocks))
        {
          if (pFacts)
          {
            pFacts->m_nCode = nCode;
            pFacts->m_sFormat = sFormat;
            pFacts->m_qBlocks = qBlocks;
            pFacts->m_nFileSize = qFile.Size();
          }
          return true;
        }
      }
  return false;
}

bool ProbeLayouts(const QString& sFileName, int nCode)
{
  CPlot3DHeaderBytes qFile(sFileName);
  return ProbeLayouts(qFile, nCode, nullptr);
}

// What probing every code found from a file's bytes (code 0: none fits),
// kept for the file while it holds the same (fileidentity.h).
CFileFactsStore<SSolutionFileFacts>& KeptSolutionFileFacts()
{
  static CFileFactsStore<SSolutionFileFacts> s_qFacts;
  return s_qFacts;
}

// The file's record: the cached one, what was found before from the file as
// it is, or what probing every code finds (then cached). False when no code
// fits; nothing is cached by name then.
bool SolutionFileFacts(CPlot3DProbeFile& qProbe, SSolutionFileFacts& sFacts)
{
  const QString& sFileName = qProbe.FileName();
  CSolutionManager* pManager = CSolutionManager::Instance();
  if (pManager->GetCachedFileFacts(sFileName, sFacts))
    return true;
  SFileIdentity sIdentity;
  if (qProbe.Identity(sIdentity) && KeptSolutionFileFacts().Find(sIdentity, sFacts))
  {
    if (sFacts.m_nCode == 0)
      return false;
    pManager->SetCachedFileFacts(sFileName, sFacts);
    return true;
  }
  // One open and one read of the file's head serve every code tried.
  CPlot3DHeaderBytes& qFile = qProbe.Bytes();
  if (!qFile.IsOpen())
    return false;
  for (int nCode = FirstSolutionFileType; nCode <= LastSolutionFileType; ++nCode)
  {
    if (!ProbeLayouts(qFile, nCode, &sFacts))
      continue;
    pManager->SetCachedFileFacts(sFileName, sFacts);
    KeptSolutionFileFacts().Keep(qFile.Identity(), sFacts);
    return true;
  }
  sFacts = SSolutionFileFacts();
  KeptSolutionFileFacts().Keep(qFile.Identity(), sFacts);
  return false;
}

bool SolutionFileFacts(const QString& sFileName, SSolutionFileFacts& sFacts)
{
  CPlot3DProbeFile qProbe(sFileName);
  return SolutionFileFacts(qProbe, sFacts);
}

// The file's code, layout and blocks. The cached record serves while the
// file keeps the size it implies; a file that has changed size has its
// header read again under the cached layout. False when the file is not a
// solution file or its header no longer matches its size. nOpenSize is the
// size of the file as the caller has it open (its own stat is spared), or
// -1 when the caller has not; with the caller's descriptor nOpenFd and the
// identity of its fstat, a header read again is read from that file.
bool ReadLayout(const QString& sFileName, int& nCode, SPlot3DFileFormat& sFormat, QVector<SSolutionBlockSize>& qBlocks,
                qint64 nOpenSize = -1, int nOpenFd = -1, const SFileIdentity* pOpenIdentity = nullptr)
{
  SSolutionFileFacts sFacts;
  if (!SolutionFileFacts(sFileName, sFacts))
  {
    nCode = 0;
    return false;
  }
  nCode = sFacts.m_nCode;
  sFormat = sFacts.m_sFormat;
  qBlocks = sFacts.m_qBlocks;
  bool bSameSize = false;
  if (sFacts.m_nFileSize > 0 && nOpenSize >= 0)
    bSameSize = nOpenSize == sFacts.m_nFileSize;
  else if (sFacts.m_nFileSize > 0)
  {
    const QFileInfo qFileInfo(sFileName);
    bSameSize = qFileInfo.isFile() && qFileInfo.size() == sFacts.m_nFileSize;
  }
  if (bSameSize)
    return true;
  const std::unique_ptr<CPlot3DProbeFile> pOpen(
    nOpenFd >= 0 && nOpenSize >= 0 && pOpenIdentity
      ? new CPlot3DProbeFile(sFileName, nOpenFd, nOpenSize, *pOpenIdentity)
      : new CPlot3DProbeFile(sFileName));
  CPlot3DHeaderBytes& qFile = pOpen->Bytes();
  if (!qFile.IsOpen() || !ReadBlocksUnderLayout(qFile, nCode, sFormat, qBlocks))
    return false;
  sFacts.m_qBlocks = qBlocks;
  sFacts.m_nFileSize = qFile.Size();
  CSolutionManager::Instance()->SetCachedFileFacts(sFileName, sFacts);
  return true;
}

// Variables per point of a block as the readers offer them.
qint64 VariablesOf(int nCode, const SSolutionBlockSize& qBlock)
{
  if (IsQFileType(nCode))
    return DimensionCount(nCode) == 3 ? 5 : 4;
  if (IsFunctionFileType(nCode))
    return qBlock.m_nVariables;
  if (IsBlankedGridSolutionType(nCode))
    return 4;
  return IsUnblankedGridSolutionType(nCode) ? 3 : 0;
}

// Reads exactly nBytes at nOffset; false on a short read.
bool ReadFully(int nFd, void* pData, qint64 nBytes, qint64 nOffset)
{
  return ReadIntoLargeArray(nFd, nOffset, pData, nBytes);
}

// A file opened for one read, with the size and identity of its fstat.
class CDescriptor
{
public:
  explicit CDescriptor(const QString& sFileName) : m_nFd(OpenRegularFile(sFileName, &m_nSize, &m_sIdentity)) {}
  ~CDescriptor()
  {
    if (m_nFd >= 0)
      ::close(m_nFd);
  }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  int Get() const { return m_nFd; }
  // -1 when the file is not open.
  qint64 Size() const { return m_nFd >= 0 ? m_nSize : -1; }
  const SFileIdentity& Identity() const { return m_sIdentity; }

private:
  qint64 m_nSize = -1;
  SFileIdentity m_sIdentity;
  int m_nFd;
};

// The code of the file a read has open: its facts are looked up by the
// identity of the open file and probed, when they must be, from its own
// bytes, so that the file is opened once for its header and its values.
// A file that did not open is looked up by name, as any other.
int DetectOpenSolutionFileType(const QString& sFileName, const CDescriptor& qFile)
{
  if (qFile.Get() < 0)
    return DetectSolutionFileType(sFileName);
  CPlot3DProbeFile qProbe(sFileName, qFile.Get(), qFile.Size(), qFile.Identity());
  return DetectSolutionFileType(qProbe);
}

} // namespace

SPlot3DFileFormat GetSolutionTypeFormat(int nCode)
{
  SPlot3DFileFormat sFormat;
  sFormat.m_bValid = true;
  sFormat.m_nASCII = 0;
  sFormat.m_bSwap = false;
  sFormat.m_nIntegerSize = 4;
  sFormat.m_nRealSize = IsDoublePrecisionSolutionType(nCode) ? 8 : 4;
  sFormat.m_nRecordMarkerSize = HasRecordMarkersSolutionType(nCode) ? 4 : 0;
  sFormat.m_bMultiBlock = IsMultiBlockSolutionType(nCode);
  sFormat.m_b3D = IsThreeDimensionalSolutionType(nCode);
  sFormat.m_bBlanking = IsBlankedGridSolutionType(nCode);
  return sFormat;
}

bool DetectPlainBinarySolution(const QString& sFileName, bool bDouble, bool bMultiBlock, bool bQFile,
                               bool bFunctionFile, bool bBlankedGrid, bool bUnblankedGrid, bool b3D)
{
  return ProbeLayouts(sFileName,
                      CodeOfKind(bDouble, bMultiBlock, bQFile, bFunctionFile, bBlankedGrid, bUnblankedGrid, b3D, false));
}

bool DetectFramedRecordSolution(const QString& sFileName, bool bDouble, bool bMultiBlock, bool bQFile,
                                bool bFunctionFile, bool bBlankedGrid, bool bUnblankedGrid, bool b3D)
{
  return ProbeLayouts(sFileName,
                      CodeOfKind(bDouble, bMultiBlock, bQFile, bFunctionFile, bBlankedGrid, bUnblankedGrid, b3D, true));
}

bool ProbeSolutionFileType(const QString& sFileName, int nCode)
{
  return ProbeLayouts(sFileName, nCode);
}

ESolutionSizeFit_e SolutionSizeAgainstHeader(const QString& sFileName, bool bQFile)
{
  CPlot3DHeaderBytes qFile(sFileName);
  if (!qFile.IsOpen())
    return SolutionNoHeader_e;
  const qint64 nSize = qFile.Size();
  if (nSize == 0)
    return SolutionEmpty_e;
  const auto fnFit = [nSize](qint64 nImplied) {
    return nImplied == nSize ? SolutionSizeFits_e : nImplied > nSize ? SolutionTooShort_e : SolutionTooLong_e;
  };
  // The layout the file had when it was last read tells what it should be.
  SSolutionFileFacts sFacts;
  if (CSolutionManager::Instance()->GetCachedFileFacts(sFileName, sFacts)
      && (bQFile ? IsQFileType(sFacts.m_nCode) : IsFunctionFileType(sFacts.m_nCode)))
  {
    QVector<SSolutionBlockSize> qBlocks;
    qint64 nImplied = -1;
    if (ReadBlocksUnderLayout(qFile, sFacts.m_nCode, sFacts.m_sFormat, qBlocks, &nImplied))
      return SolutionSizeFits_e;
    if (nImplied > 0)
      return fnFit(nImplied);
  }
  // Otherwise the layouts whose header reads sensibly: a 3-D reading before
  // a 2-D one (a cut 3-D file may read as a longer 2-D one), and of those
  // the size nearest the file's by ratio (a grown single-precision file is
  // also a cut double-precision one).
  qint64 nBest = -1;
  bool bBestAgrees = false;
  bool bBest3D = false;
  double dBest = 0.0;
  for (int nCode = FirstSolutionFileType; nCode <= LastSolutionFileType; ++nCode)
  {
    if (bQFile ? !IsQFileType(nCode) : !IsFunctionFileType(nCode))
      continue;
    const bool b3D = IsThreeDimensionalSolutionType(nCode);
    const QVector<int> qMarkers = HasRecordMarkersSolutionType(nCode) ? QVector<int>{4, 8} : QVector<int>{0};
    for (int M : qMarkers)
      for (int I : {4, 8})
        for (bool bSwap : {false, true})
        {
          QVector<SSolutionBlockSize> qBlocks;
          qint64 nImplied = -1;
          bool bAgrees = false;
          if (ReadBlocksUnderLayout(qFile, nCode, FormatFor(nCode, I, M, bSwap), qBlocks, &nImplied, &bAgrees))
            return SolutionSizeFits_e;
          if (nImplied <= 0)
            continue;
          // A framed reading whose markers agree first: a cut double-precision
          // file is not a grown single-precision one when its reference
          // record's marker says 8-byte reals.
          const double dDistance = std::fabs(std::log(double(nImplied) / double(nSize)));
          const bool bBetter = nBest < 0 || (bAgrees && !bBestAgrees)
              || (bAgrees == bBestAgrees && ((b3D && !bBest3D) || (b3D == bBest3D && dDistance < dBest)));
          if (bBetter)
          {
            nBest = nImplied;
            bBestAgrees = bAgrees;
            bBest3D = b3D;
            dBest = dDistance;
          }
        }
  }
  return nBest < 0 ? SolutionNoHeader_e : fnFit(nBest);
}

int DetectSolutionFileType(const QString& sFileName)
{
  SSolutionFileFacts sFacts;
  return SolutionFileFacts(sFileName, sFacts) ? sFacts.m_nCode : 0;
}

int DetectSolutionFileType(CPlot3DProbeFile& qFile)
{
  SSolutionFileFacts sFacts;
  return SolutionFileFacts(qFile, sFacts) ? sFacts.m_nCode : 0;
}

QVector<SSolutionBlockSize> ReadSolutionBlocks(const QString& sFileName)
{
  int nCode = 0;
  SPlot3DFileFormat sFormat;
  QVector<SSolutionBlockSize> qBlocks;
  if (!ReadLayout(sFileName, nCode, sFormat, qBlocks))
    qBlocks.clear();
  return qBlocks;
}

QVector<IVector3D> ReadSolutionBlockDimensions(const QString& sFileName)
{
  QVector<IVector3D> qDimensions;
  SSolutionFileFacts sFacts;
  if (!SolutionFileFacts(sFileName, sFacts))
    return qDimensions;
  qDimensions.reserve(sFacts.m_qBlocks.size());
  for (const SSolutionBlockSize& qBlock : qAsConst(sFacts.m_qBlocks))
    qDimensions.append(IVector3D(qBlock.m_nI, qBlock.m_nJ, qBlock.m_nK));
  return qDimensions;
}

qint64 ReadSolutionVariableCount(const QString& sFileName)
{
  SSolutionFileFacts sFacts;
  if (!SolutionFileFacts(sFileName, sFacts))
    return 0;
  if (!IsFunctionFileType(sFacts.m_nCode))
    return VariablesOf(sFacts.m_nCode, SSolutionBlockSize());
  return sFacts.m_qBlocks.isEmpty() ? 0 : sFacts.m_qBlocks.first().m_nVariables;
}

bool ReadQFileHeader(const QString& sFileName, qint64 nBlock, double* pdHeader)
{
  if (!pdHeader)
    return false;
  for (int n = 0; n < 4; ++n)
    pdHeader[n] = 0.0;
  // Opened first: the layout is checked against the size of the file the
  // header reals are then read from.
  CDescriptor qFile(sFileName);
  int nCode = 0;
  SPlot3DFileFormat sFormat;
  QVector<SSolutionBlockSize> qBlocks;
  if (!IsQFileType(DetectOpenSolutionFileType(sFileName, qFile)) ||
      !ReadLayout(sFileName, nCode, sFormat, qBlocks, qFile.Size(), qFile.Get(), &qFile.Identity()))
    return false;
  if (nBlock < 0 || nBlock >= qBlocks.size())
    return false;
  const SSolutionSizeMatch qLayout{nCode, sFormat.m_nIntegerSize, sFormat.m_nRecordMarkerSize};
  const qint64 nOffset = QFileHeaderOffset(qLayout, qBlocks, int(nBlock));
  if (nOffset < 0)
    return false;
  if (qFile.Get() < 0)
    return false;
  const int R = IsDoublePrecisionSolutionType(nCode) ? 8 : 4;
  unsigned char qBytes[32];
  if (!ReadFully(qFile.Get(), qBytes, 4 * R, nOffset))
    return false;
  if (sFormat.m_bSwap)
    SwapBytesArray(qBytes, 4, R);
  for (int n = 0; n < 4; ++n)
  {
    if (R == 8)
    {
      double d;
      std::memcpy(&d, qBytes + 8 * n, 8);
      pdHeader[n] = d;
    }
    else
    {
      float f;
      std::memcpy(&f, qBytes + 4 * n, 4);
      pdHeader[n] = double(f);
    }
  }
  return true;
}

// ---------------------------------------------------------------- CSolutionIO

CSolutionIO::CSolutionIO() = default;

CSolutionIO::~CSolutionIO() = default;

void CSolutionIO::TaskFinished(qlonglong, TaskStatus_e eStatus)
{
  m_eTaskStatus = eStatus;
}

namespace {

// What a read of a structured solution's values finds in its file's header:
// the file's code and layout, the variable's block and its point count.
struct SPlot3DValueSource
{
  int m_nCode = 0;
  SPlot3DFileFormat m_sFormat;
  QVector<SSolutionBlockSize> m_qBlocks;
  qint64 m_nBlock = -1;
  qint64 m_nVariable = -1;
  qint64 m_nVariables = 0;
  qint64 m_nPoints = 0;
  bool m_bDouble = false;
};

// The header of the solution's file, read again under its cached layout and
// checked against the size of the file as it is open and against the
// solution (precision, block, dimensions): 0, or 3 with the reason logged.
TaskStatus_e ReadValueSource(CSolution* pSolution, const CDescriptor& qFile, SPlot3DValueSource& s)
{
  const QString sFileName = pSolution->GetFileName();
  s.m_nCode = DetectOpenSolutionFileType(sFileName, qFile);
  if (s.m_nCode == 0)
    return TaskFailed;
  s.m_nBlock = pSolution->GetFileIndex();
  s.m_nVariable = pSolution->GetVariableIndex();

  s.m_bDouble = IsDoublePrecisionSolutionType(s.m_nCode);
  if ((s.m_bDouble ? 1 : 0) != pSolution->GetPrecisionCode())
  {
    LogError("Invalid solution precision");
    return TaskFailed;
  }

  // The header is read again, under the cached layout, and must still agree
  // with the size of the file as it is open for the read, so every count
  // below is checked against the file.
  int nLayoutCode = 0;
  if (!ReadLayout(sFileName, nLayoutCode, s.m_sFormat, s.m_qBlocks, qFile.Size(), qFile.Get(), &qFile.Identity()))
    s.m_qBlocks.clear();
  if (s.m_nBlock < 0 || s.m_nBlock >= s.m_qBlocks.size())
  {
    LogError(QString("Invalid File Index: %1 of %2").arg(s.m_nBlock + 1).arg(s.m_qBlocks.size()));
    return TaskFailed;
  }
  const SSolutionBlockSize& qBlock = s.m_qBlocks.at(int(s.m_nBlock));
  s.m_nVariables = VariablesOf(s.m_nCode, qBlock);

  if (IVector3D(qBlock.m_nI, qBlock.m_nJ, qBlock.m_nK) != pSolution->GetDimensions())
  {
    LogError("Warning: Solution Dimensions dont match");
    return TaskFailed;
  }
  s.m_nPoints = qBlock.m_nI * qBlock.m_nJ * qBlock.m_nK;

  if (qFile.Get() < 0)
  {
    LogError("Unable to open file");
    return TaskFailed;
  }
  return TaskSucceeded;
}

// Whether the file holds no values of the variable: the blanking of a grid
// without blanking (1 everywhere), the third coordinate of a 2-D grid (0).
bool IsConstantVariable(const SPlot3DValueSource& s)
{
  const int nCode = s.m_nCode;
  const bool bFlatGrid = (IsBlankedGridSolutionType(nCode) || IsUnblankedGridSolutionType(nCode)) &&
                         !IsThreeDimensionalSolutionType(nCode);
  return (IsUnblankedGridSolutionType(nCode) && s.m_nVariable == 3) || (bFlatGrid && s.m_nVariable == 2);
}

// Where the variable's values begin in the file; -1 (logged) when the
// variable is not in the block or the file has no such place.
qint64 VariableOffset(const SPlot3DValueSource& s)
{
  if (s.m_nVariable < 0 || s.m_nVariable >= s.m_nVariables)
  {
    LogError(QString("Invalid Solution Index: %1 of %2").arg(s.m_nVariable + 1).arg(s.m_nVariables));
    return -1;
  }
  const SSolutionSizeMatch qLayout{s.m_nCode, s.m_sFormat.m_nIntegerSize, s.m_sFormat.m_nRecordMarkerSize};
  const qint64 nOffset = SolutionValueOffset(qLayout, s.m_qBlocks, int(s.m_nBlock), int(s.m_nVariable));
  if (nOffset < 0)
    LogError("failed to seek file");
  return nOffset;
}

// Bytes read at once for a box whose rows of one plane lie close together.
constexpr qint64 BoxSpanBytes = qint64(4) << 20;

} // namespace

TaskStatus_e CSolutionIO::ReadPlot3DSolutionBox(CSolution* pSolution, const IVector3D& nLow, const IVector3D& nHigh,
                                                void* pOut)
{
  if (!pSolution || !pOut)
    return TaskFailed;
  CDescriptor qFile(pSolution->GetFileName());
  SPlot3DValueSource s;
  const TaskStatus_e eStatus = ReadValueSource(pSolution, qFile, s);
  if (eStatus != TaskSucceeded)
    return eStatus;
  // Only the variables of Q and function files: a grid file's coordinates
  // and blanking are read with the whole block (as the grid's points are).
  if (IsBlankedGridSolutionType(s.m_nCode) || IsUnblankedGridSolutionType(s.m_nCode))
    return TaskWrongKind;
  const IVector3D n = pSolution->GetDimensions();
  if (nLow.i < 1 || nLow.j < 1 || nLow.k < 1 || nHigh.i > n.i || nHigh.j > n.j || nHigh.k > n.k ||
      nLow.i > nHigh.i || nLow.j > nHigh.j || nLow.k > nHigh.k)
    return TaskFailed;
  const qint64 nOffset = VariableOffset(s);
  if (nOffset < 0)
    return TaskFailed;
  const int R = s.m_bDouble ? 8 : 4;
  const qint64 ni = nHigh.i - nLow.i + 1;
  const qint64 nj = nHigh.j - nLow.j + 1;
  const qint64 nk = nHigh.k - nLow.k + 1;
  // Per plane of constant k: the rows from the box's first to its last
  // point in one read where they lie close together, else row by row.
  const qint64 nSpan = ((nj - 1) * n.i + ni) * R;
  const bool bSpans = nj > 1 && nSpan <= BoxSpanBytes;
  // The planes of a face across the rows (a span of many rows per value
  // row) read as much as the whole variable: shared by plane ranges with
  // the read helpers, each with a span of its own.
  const int nSlices = bSpans ? int(qMin<qint64>(SharedReadSlices(nSpan * nk), nk)) : 1;
  const int nFd = qFile.Get();
  auto ReadPlanes = [&](int nSlice) -> bool {
    const qint64 k0 = nLow.k + nk * nSlice / nSlices;
    const qint64 k1 = nLow.k + nk * (nSlice + 1) / nSlices;
    unsigned char* pTo = static_cast<unsigned char*>(pOut) + (k0 - nLow.k) * ni * nj * R;
    std::vector<unsigned char> qSpan;
    if (bSpans)
    {
      // On a helper thread too: memory that cannot be had is told, not thrown.
      try
      {
        qSpan.resize(size_t(nSpan));
      }
      catch (const std::bad_alloc&)
      {
        LogError(QString("Not enough memory to read a box of %1").arg(pSolution->GetFileName()));
        return false;
      }
    }
    for (qint64 k = k0; k < k1; ++k)
    {
      const qint64 nFirst = ((k - 1) * n.j + (nLow.j - 1)) * n.i + (nLow.i - 1);
      if (bSpans)
      {
        if (!ReadFully(nFd, qSpan.data(), nSpan, nOffset + nFirst * R))
          return false;
        for (qint64 j = 0; j < nj; ++j, pTo += ni * R)
          std::memcpy(pTo, qSpan.data() + j * n.i * R, size_t(ni * R));
        continue;
      }
      for (qint64 j = 0; j < nj; ++j, pTo += ni * R)
        if (!ReadFully(nFd, pTo, ni * R, nOffset + (nFirst + j * n.i) * R))
          return false;
    }
    return true;
  };
  if (!RunSharedSlices(nSlices, ReadPlanes))
    return TaskFailed;
  if (s.m_sFormat.m_bSwap)
    SwapBytesArray(pOut, ni * nj * (nHigh.k - nLow.k + 1), R);
  return TaskSucceeded;
}

TaskStatus_e CSolutionIO::ReadPlot3DSolution(CSolution* pSolution)
{
  if (!pSolution)
    return TaskFailed;
  // One open serves the probe, should the file's facts not be at hand, the
  // header's check against the file's size and the read of the values.
  CDescriptor qFile(pSolution->GetFileName());
  SPlot3DValueSource s;
  const TaskStatus_e eHeader = ReadValueSource(pSolution, qFile, s);
  if (eHeader != TaskSucceeded)
    return eHeader;
  const int nCode = s.m_nCode;
  const qint64 nVariable = s.m_nVariable;
  const qint64 nPoints = s.m_nPoints;
  const bool bDouble = s.m_bDouble;
  const SPlot3DFileFormat& sFormat = s.m_sFormat;
  if (!pSolution->AllocateValues(nPoints))
    return TaskOutOfMemory;

  // Values the file does not hold: the blanking of a grid without blanking
  // is 1 everywhere, the third coordinate of a 2-D grid 0. They are handed
  // over as integers, so that integer-coded storage holds them as codes.
  if (IsConstantVariable(s))
  {
    pSolution->SetValuesToInteger(qint32(nVariable == 3 ? 1 : 0), nPoints);
    return TaskSucceeded;
  }

  const qint64 nOffset = VariableOffset(s);
  if (nOffset < 0)
    return TaskFailed;

  if (IsBlankedGridSolutionType(nCode) && nVariable == 3)
  {
    const int I = sFormat.m_nIntegerSize == 8 ? 8 : 4;
    unsigned char* pBuffer = AllocateLargeArrayOf<unsigned char>(nPoints * I);
    if (!pBuffer)
    {
      pSolution->Unload();
      return TaskOutOfMemory;
    }
    TaskStatus_e eStatus = TaskFailed;
    if (ReadFully(qFile.Get(), pBuffer, nPoints * I, nOffset))
    {
      if (sFormat.m_bSwap)
        SwapBytesArray(pBuffer, nPoints, I);
      // Turned in place into 32-bit 0/1 flags: entry n is written after the
      // wider entries it overlaps have been read.
      qint32* pFlags = reinterpret_cast<qint32*>(pBuffer);
      for (qint64 n = 0; n < nPoints; ++n)
      {
        bool bSet;
        if (I == 8)
        {
          qint64 v;
          std::memcpy(&v, pBuffer + 8 * n, 8);
          bSet = v != 0;
        }
        else
        {
          qint32 v;
          std::memcpy(&v, pBuffer + 4 * n, 4);
          bSet = v != 0;
        }
        pFlags[n] = bSet ? 1 : 0;
      }
      pSolution->SetValuesFromIntegers(pFlags, nPoints);
      eStatus = TaskSucceeded;
    }
    FreeLargeArrayOf(pBuffer, nPoints * I);
    return eStatus;
  }

  const int R = bDouble ? 8 : 4;
  void* pValues = bDouble ? static_cast<void*>(pSolution->GetDoubleValues())
                          : static_cast<void*>(pSolution->GetFloatValues());
  if (!pValues)
    return TaskOutOfMemory;
  // Read in pieces, the values are one stream whose read-ahead may grow
  // from piece to piece; a read of a single piece has no next one to read
  // ahead for.
  if (nPoints * R > LargeArrayReadPieceBytes)
    posix_fadvise(qFile.Get(), off_t(nOffset), off_t(nPoints * R), POSIX_FADV_SEQUENTIAL);
  if (!ReadFully(qFile.Get(), pValues, nPoints * R, nOffset))
  {
    LogError("Failed to read from file");
    return TaskFailed;
  }
  if (sFormat.m_bSwap)
    SwapBytesArray(pValues, nPoints, R);
  return TaskSucceeded;
}

namespace {

TaskStatus_e ReadCGNSField(CSolutionCGNS* pSolution, IGrid* pGrid, bool bWithGrid)
{
  if (!pSolution)
    return TaskFailed;
  const QStringList qFiles = pSolution->GetFileNames();
  if (qFiles.isEmpty())
    return TaskWrongKind;
  std::vector<double> qField;
  const QString sField = pSolution->GetFieldName();
  const bool bRead = bWithGrid ? ReadCGNSVertexFieldWithGrid(qFiles, sField, pGrid, qField)
                               : ReadCGNSVertexField(qFiles, sField, qField);
  if (!bRead)
  {
    CDebugLog::Instance().Print(QString("failed to read CGNS field %1").arg(sField), 0, false, false);
    return TaskFailed;
  }
  const qint64 nCount = qint64(qField.size());
  pSolution->SetValueCount(nCount);
  if (!pSolution->AllocateValues(nCount))
    return TaskOutOfMemory;
  pSolution->CopyValues(qField.data(), nCount);
  return TaskSucceeded;
}

} // namespace

TaskStatus_e CSolutionIO::ReadCGNSSolution(CSolutionCGNS* pSolution)
{
  return ReadCGNSField(pSolution, nullptr, false);
}

TaskStatus_e CSolutionIO::ReadCGNSSolutionWithGrid(CSolutionCGNS* pSolution, IGrid* pGrid)
{
  return ReadCGNSField(pSolution, pGrid, true);
}
