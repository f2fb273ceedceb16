#include "solution/solutionio.h"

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
  if (!IsValidLayout(qLayout, qBlocks) || nBlock < 0 || nBlock >= qBlocks.size() || nVariable < 0)
    return -1;
  const int nCode = qLayout.m_nCode;
  const SSolutionBlockSize& qBlock = qBlocks[nBlock];
  const int d = DimensionCount(nCode);
  const int nReal = RealWidth(nCode);

  CSize qOffset = BlockStart(qLayout, qBlocks, nBlock);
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
  if (!IsQFileType(qLayout.m_nCode) || !IsValidLayout(qLayout, qBlocks) || nBlock < 0 || nBlock >= qBlocks.size())
    return -1;
  return BlockStart(qLayout, qBlocks, nBlock).Add(qLayout.m_nMarkerWidth).Value();
}
