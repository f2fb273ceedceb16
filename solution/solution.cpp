#include "solution/solution.h"

#include "grid/grid.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

constexpr double SubBlockSkipValue = 999999.0;

// a equals the reference within a relative 1e-12.
bool NearlyEquals(double a, double dReference)
{
  return std::fabs(a - dReference) * 1e12 <= std::min(std::fabs(a), std::fabs(dReference));
}

void SetAllRanges(SValueRange* pRanges)
{
  for (int c = 0; c < 3; ++c)
    pRanges[c] = CSolution::EmptyRange();
}

} // namespace

// ---------------------------------------------------------------- CSolution

CSolution::CSolution()
{
  SetAllRanges(m_dRange);
  for (int c = 0; c < 3; ++c)
  {
    m_nMinLocation[c] = IVector3D(1, 1, 1);
    m_nMaxLocation[c] = IVector3D(1, 1, 1);
  }
}

CSolution::~CSolution() = default;

void CSolution::Dispose()
{
  CSolutionManager::Instance()->ReleaseSolution(this);
}

SValueRange CSolution::EmptyRange()
{
  return SValueRange(DBL_MAX, -DBL_MAX);
}

bool CSolution::PointListFits(qint64 nCount)
{
  // A QVector holds less than 2 GiB.
  return nCount >= 0 && nCount <= (qint64(INT_MAX) - 4096) / qint64(sizeof(IVector3D));
}

bool CSolution::IsEmptyRange(const SValueRange& dRange)
{
  return NearlyEquals(dRange.first, DBL_MAX) && NearlyEquals(dRange.second, -DBL_MAX);
}

SValueRange CSolution::GetValueRange(int nComponent, bool bCompute)
{
  if (nComponent < 0 || nComponent > 2)
    return EmptyRange();
  if (bCompute && IsEmptyRange(m_dRange[nComponent]))
    ComputeValueRange();
  return m_dRange[nComponent];
}

void CSolution::SetValueRange(int nComponent, double dMin, double dMax)
{
  if (nComponent >= 0 && nComponent <= 2)
    m_dRange[nComponent] = SValueRange(dMin, dMax);
}

void CSolution::SetSource(const QString& sFileName, qint64 nFileIndex, qint64 nVariableIndex,
                          const IVector3D& nDimensions, const IVector3D& nOrigin)
{
  m_sFileName = sFileName;
  m_nFileIndex = nFileIndex;
  m_nVariableIndex = nVariableIndex;
  m_nDimensions = nDimensions;
  m_nOrigin = nOrigin;
  m_nMinIJK = nOrigin;
  m_nMaxIJK = nOrigin + nDimensions - IVector3D(1, 1, 1);
}

bool CSolution::ContainsIJK(qint64 i, qint64 j, qint64 k) const
{
  const IVector3D o = GetOrigin();
  const IVector3D n = GetDimensions();
  return i >= o.i && i < o.i + n.i && j >= o.j && j < o.j + n.j && k >= o.k && k < o.k + n.k;
}

qint64 CSolution::GetLinearIndex(qint64 i, qint64 j, qint64 k) const
{
  const IVector3D o = GetOrigin();
  const IVector3D n = GetDimensions();
  return ((k - o.k) * n.j + (j - o.j)) * n.i + (i - o.i);
}

qint64 CSolution::GetStride(qint32 nDirection) const
{
  const IVector3D n = GetDimensions();
  if (nDirection == 0)
    return 1;
  if (nDirection == 1)
    return n.i;
  return n.i * n.j;
}

IVector3D CSolution::IJKOfIndex(qint64 nIndex) const
{
  const qint64 ni = m_nDimensions.i;
  const qint64 nij = m_nDimensions.i * m_nDimensions.j;
  if (ni <= 0 || nij <= 0)
    return m_nOrigin;
  return IVector3D(nIndex % ni + m_nOrigin.i, (nIndex % nij - nIndex % ni) / ni + m_nOrigin.j,
                   (nIndex - nIndex % nij) / nij + m_nOrigin.k);
}

quint32 CSolution::getByteScalar(const qint64* pIJK)
{
  const double d = std::trunc(getScalar(pIJK));
  // Outside the 64-bit range the conversion is not defined: take the low
  // bits of the unsigned value above it and 0 below.
  if (!std::isfinite(d) || d < -9223372036854775808.0)
    return 0;
  if (d >= 9223372036854775808.0)
    return d < 18446744073709551616.0 ? quint32(quint64(d)) : 0u;
  return quint32(quint64(qint64(d)));
}

qint64 CSolution::FindPointsInRange(const SValueRange& dRange, QVector<IVector3D>& qPoints)
{
  return FindPointsInRanges(QVector<SValueRange>{dRange}, qPoints);
}

qint64 CSolution::FindPointsInRanges(const QVector<SValueRange>& qRanges, QVector<IVector3D>& qPoints)
{
  const IVector3D nMin = GetMinIJK();
  const IVector3D nMax = GetMaxIJK();
  auto Matches = [&qRanges](double v) {
    for (const SValueRange& r : qRanges)
    {
      if (r.first <= v && v <= r.second)
        return true;
    }
    return false;
  };
  auto Visit = [&](auto fMatch) {
    for (qint64 i = nMin.i; i <= nMax.i; ++i)
      for (qint64 j = nMin.j; j <= nMax.j; ++j)
        for (qint64 k = nMin.k; k <= nMax.k; ++k)
        {
          if (Matches(GetScalarAt(i, j, k)))
            fMatch(i, j, k);
        }
  };
  qint64 nCount = 0;
  Visit([&nCount](qint64, qint64, qint64) { ++nCount; });
  if (nCount == 0 || !PointListFits(nCount))
    return 0;
  if (qPoints.size() < nCount)
    qPoints.resize(int(nCount));
  qint64 n = 0;
  Visit([&](qint64 i, qint64 j, qint64 k) {
    if (n < nCount)
      qPoints[int(n++)] = IVector3D(i, j, k);
  });
  return nCount;
}

IVector3D CSolution::GetMinValueIJK(int nComponent)
{
  if (nComponent < 0 || nComponent > 2)
    return m_nOrigin;
  if (IsEmptyRange(m_dRange[nComponent]))
    ComputeValueRange();
  return m_nMinLocation[nComponent];
}

IVector3D CSolution::GetMaxValueIJK(int nComponent)
{
  if (nComponent < 0 || nComponent > 2)
    return m_nOrigin;
  if (IsEmptyRange(m_dRange[nComponent]))
    ComputeValueRange();
  return m_nMaxLocation[nComponent];
}

void CSolution::ComputeValueRange()
{
  double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
  double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  const IVector3D o = GetOrigin();
  const IVector3D n = GetDimensions();
  for (int c = 0; c < 3; ++c)
  {
    m_nMinLocation[c] = o;
    m_nMaxLocation[c] = o;
  }
  for (qint64 i = o.i; i < o.i + n.i; ++i)
    for (qint64 j = o.j; j < o.j + n.j; ++j)
      for (qint64 k = o.k; k < o.k + n.k; ++k)
      {
        if (!HasValueAt(i, j, k))
          continue;
        DVector3D dValue;
        GetVectorAt(i, j, k, dValue);
        const double v[3] = {dValue.x, dValue.y, dValue.z};
        for (int c = 0; c < 3; ++c)
        {
          if (v[c] < dMin[c])
          {
            dMin[c] = v[c];
            m_nMinLocation[c] = IVector3D(i, j, k);
          }
          if (v[c] > dMax[c])
          {
            dMax[c] = v[c];
            m_nMaxLocation[c] = IVector3D(i, j, k);
          }
        }
      }
  for (int c = 0; c < 3; ++c)
    m_dRange[c] = SValueRange(dMin[c], dMax[c]);
}

QVector<ISolution*> CSolution::GetStorageSolutions()
{
  return QVector<ISolution*>{this};
}

namespace {

// The range of the values of one box, skipping the marker value, folded in
// the order k, j, i as a plain walk over the box would: a value that is not
// a number takes part the way the comparisons let it.
template <class FValue>
bool FoldSubBlockRange(const IVector3D& nLo, const IVector3D& nHi, FValue fValue, double& dLow, double& dHigh)
{
  dLow = DBL_MAX;
  dHigh = -DBL_MAX;
  bool bAny = false;
  for (qint64 k = nLo.k; k <= nHi.k; ++k)
    for (qint64 j = nLo.j; j <= nHi.j; ++j)
      for (qint64 i = nLo.i; i <= nHi.i; ++i)
      {
        const double v = fValue(i, j, k);
        if (v == SubBlockSkipValue)
          continue;
        bAny = true;
        dLow = qMin(dLow, v);
        dHigh = qMax(dHigh, v);
      }
  return bAny;
}

// The ranges of every box from one pass over a value array in its own
// order: each row is merged point by point into the running ranges of the
// one or two box rows along j, in the one or two box layers along k, that
// hold it; a layer whose last row has passed is reduced along i into its
// boxes. Boxes that hold a value that is not a number are folded again in
// the plain order, so that the result is the plain walk's.
template <typename T>
inline __attribute__((always_inline)) void BuildSubBlockRanges(const T* pValues, const IVector3D& o, const IVector3D& n, const IVector3D& s,
                         qint64 ci, qint64 cj, qint64 ck, const CSolution* pBoxes, double* pLow,
                         double* pHigh)
{
  const qint64 nTotal = ci * cj * ck;
  std::vector<quint8> qState(static_cast<size_t>(nTotal), 0); // bit 0: a value, bit 1: not a number
  // Running ranges per layer parity and box row, per point along i. A
  // skipped value counts +inf for the low end and -inf for the high one; a
  // not-a-number compares false and is caught by the state.
  const size_t nRow = size_t(n.i);
  std::vector<double> qAccLow(2 * size_t(cj) * nRow, HUGE_VAL), qAccHigh(2 * size_t(cj) * nRow, -HUGE_VAL);
  std::vector<quint8> qAccState(2 * size_t(cj) * nRow, 0);
  // Per box row: a row with a value at every point was merged (its points'
  // states are not kept).
  std::vector<quint8> qAccFull(2 * size_t(cj), 0);
  std::vector<double> qLowOf(nRow), qHighOf(nRow);
  std::vector<quint8> qStateOf(nRow);
  auto Range = [](qint64 x, qint64 nStep, qint64 nCount, qint64& b0, qint64& b1) {
    b1 = qMin(x / nStep, nCount - 1);
    b0 = (x % nStep == 0 && x > 0) ? b1 - 1 : b1;
  };
  for (qint64 k = 0; k < n.k; ++k)
  {
    qint64 bk0, bk1;
    Range(k, s.k, ck, bk0, bk1);
    for (qint64 j = 0; j < n.j; ++j)
    {
      const T* pRow = pValues + (k * n.j + j) * n.i;
      qint64 bj0, bj1;
      Range(j, s.j, cj, bj0, bj1);
      // The usual row, without the marker and without a value that is not
      // a number, is merged as it stands.
      int nOdd = 0;
      for (size_t i = 0; i < nRow; ++i)
      {
        const double v = double(pRow[i]);
        nOdd |= int(v == SubBlockSkipValue) | int(v != v);
      }
      if (nOdd == 0)
      {
        for (qint64 bk = bk0; bk <= bk1; ++bk)
        {
          // The one or two box rows (bj1 is bj0 or the next) are marked by
          // name: marked in the loop, the byte or two became a call to
          // memset for every row of values.
          const size_t nAtRows = size_t(bk & 1) * size_t(cj);
          qAccFull[nAtRows + size_t(bj0)] = 1;
          qAccFull[nAtRows + size_t(bj1)] = 1;
          for (qint64 bj = bj0; bj <= bj1; ++bj)
          {
            const size_t nAtRow = nAtRows + size_t(bj);
            double* pL = qAccLow.data() + nAtRow * nRow;
            double* pH = qAccHigh.data() + nAtRow * nRow;
            for (size_t i = 0; i < nRow; ++i)
            {
              const double v = double(pRow[i]);
              pL[i] = v < pL[i] ? v : pL[i];
              pH[i] = v > pH[i] ? v : pH[i];
            }
          }
        }
        continue;
      }
      double* pLowOf = qLowOf.data();
      double* pHighOf = qHighOf.data();
      quint8* pStateOf = qStateOf.data();
      for (size_t i = 0; i < nRow; ++i)
      {
        const double v = double(pRow[i]);
        const bool bSkip = v == SubBlockSkipValue;
        pLowOf[i] = bSkip ? HUGE_VAL : v;
        pHighOf[i] = bSkip ? -HUGE_VAL : v;
        pStateOf[i] = quint8(int(!bSkip) | int(v != v) << 1);
      }
      for (qint64 bk = bk0; bk <= bk1; ++bk)
        for (qint64 bj = bj0; bj <= bj1; ++bj)
        {
          const size_t nAt = (size_t(bk & 1) * size_t(cj) + size_t(bj)) * nRow;
          double* pL = qAccLow.data() + nAt;
          double* pH = qAccHigh.data() + nAt;
          quint8* pS = qAccState.data() + nAt;
          for (size_t i = 0; i < nRow; ++i)
          {
            pL[i] = pLowOf[i] < pL[i] ? pLowOf[i] : pL[i];
            pH[i] = pHighOf[i] > pH[i] ? pHighOf[i] : pH[i];
            pS[i] |= pStateOf[i];
          }
        }
    }
    // Layers whose last row this was.
    for (qint64 bk = bk0; bk <= bk1; ++bk)
    {
      if (qMin(bk * s.k + s.k, n.k - 1) != k)
        continue;
      for (qint64 bj = 0; bj < cj; ++bj)
      {
        const size_t nAt = (size_t(bk & 1) * size_t(cj) + size_t(bj)) * nRow;
        double* pL = qAccLow.data() + nAt;
        double* pH = qAccHigh.data() + nAt;
        quint8* pS = qAccState.data() + nAt;
        for (qint64 bi = 0; bi < ci; ++bi)
        {
          const qint64 i0 = bi * s.i;
          const qint64 i1 = qMin(i0 + s.i, n.i - 1);
          double dLow = DBL_MAX, dHigh = -DBL_MAX;
          int nState = qAccFull[nAt / nRow] != 0 && i0 <= i1 ? 1 : 0;
          for (qint64 i = i0; i <= i1; ++i)
          {
            dLow = pL[i] < dLow ? pL[i] : dLow;
            dHigh = pH[i] > dHigh ? pH[i] : dHigh;
            nState |= pS[i];
          }
          const size_t b = size_t((bk * cj + bj) * ci + bi);
          qState[b] = quint8(nState);
          // A box with a value that is not a number is folded below.
          if ((nState & 3) == 1)
          {
            pLow[b] = dLow;
            pHigh[b] = dHigh;
          }
        }
        std::fill(pL, pL + nRow, HUGE_VAL);
        std::fill(pH, pH + nRow, -HUGE_VAL);
        std::fill(pS, pS + nRow, quint8(0));
        qAccFull[nAt / nRow] = 0;
      }
    }
  }
  auto Value = [&](qint64 i, qint64 j, qint64 k) {
    return double(pValues[((k - o.k) * n.j + (j - o.j)) * n.i + (i - o.i)]);
  };
  for (qint64 b = 0; b < nTotal; ++b)
  {
    if (qState[size_t(b)] & 2)
    {
      IVector3D nLo, nHi;
      pBoxes->GetSubBlockBounds(b, nLo, nHi);
      double dLow, dHigh;
      if (FoldSubBlockRange(nLo, nHi, Value, dLow, dHigh))
      {
        pLow[b] = dLow;
        pHigh[b] = dHigh;
      }
    }
  }
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// The same pass compiled for the wider vector unit, taken where the
// processor has it: the merges are element by element and twice as wide.
template <typename T>
__attribute__((target("avx2"))) void BuildSubBlockRangesWide(const T* pValues, const IVector3D& o, const IVector3D& n,
                                                             const IVector3D& s, qint64 ci, qint64 cj, qint64 ck,
                                                             const CSolution* pBoxes, double* pLow,
                                                             double* pHigh)
{
  BuildSubBlockRanges(pValues, o, n, s, ci, cj, ck, pBoxes, pLow, pHigh);
}
#endif

template <typename T>
void BuildSubBlockRangesFor(const T* pValues, const IVector3D& o, const IVector3D& n, const IVector3D& s, qint64 ci,
                            qint64 cj, qint64 ck, const CSolution* pBoxes, double* pLow, double* pHigh)
{
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  if (__builtin_cpu_supports("avx2"))
  {
    BuildSubBlockRangesWide(pValues, o, n, s, ci, cj, ck, pBoxes, pLow, pHigh);
    return;
  }
#endif
  BuildSubBlockRanges(pValues, o, n, s, ci, cj, ck, pBoxes, pLow, pHigh);
}

} // namespace

void CSolution::BuildSubBlocks(const IVector3D& nStep)
{
  if (!m_qSubBlockLow.isEmpty())
    return;
  // A step below 1 would make boxes that never advance: take 1.
  const IVector3D s(qMax<qint64>(1, nStep.i), qMax<qint64>(1, nStep.j), qMax<qint64>(1, nStep.k));
  const IVector3D o = GetOrigin();
  const IVector3D n = GetDimensions();
  const qint64 ci = n.i / s.i + 1;
  const qint64 cj = n.j / s.j + 1;
  const qint64 ck = n.k / s.k + 1;
  const qint64 nTotal = ci * cj * ck;
  if (nTotal <= 0 || nTotal > (1 << 30))
    return;
  m_nSubBlockStep = s;
  m_nSubBlockOrigin = o;
  m_nSubBlockDimensions = n;
  m_qSubBlockLow.fill(1.0, int(nTotal));
  m_qSubBlockHigh.fill(0.0, int(nTotal));
  // The storage kinds' arrays are read in one pass once every value is
  // resident; anything else through its interface.
  const qint64 nValues = n.i * n.j * n.k;
  if (n.i > 0 && n.j > 0 && n.k > 0)
  {
    GetScalarAtIndex(0);
    if (typeid(*this) == typeid(CSolutionDoublePrecision) && GetLoadedSize() >= nValues * qint64(sizeof(double)))
    {
      if (const double* p = GetDoubleValues())
      {
        BuildSubBlockRangesFor(p, o, n, s, ci, cj, ck, this, m_qSubBlockLow.data(), m_qSubBlockHigh.data());
        return;
      }
    }
    if (typeid(*this) == typeid(CSolutionSinglePrecision) && GetLoadedSize() >= nValues * qint64(sizeof(float)))
    {
      if (const float* p = GetFloatValues())
      {
        BuildSubBlockRangesFor(p, o, n, s, ci, cj, ck, this, m_qSubBlockLow.data(), m_qSubBlockHigh.data());
        return;
      }
    }
  }
  auto Value = [this](qint64 i, qint64 j, qint64 k) { return GetScalarAt(i, j, k); };
  for (int b = 0; b < int(nTotal); ++b)
  {
    double dLow, dHigh;
    IVector3D nLo, nHi;
    GetSubBlockBounds(b, nLo, nHi);
    if (FoldSubBlockRange(nLo, nHi, Value, dLow, dHigh))
    {
      m_qSubBlockLow[b] = dLow;
      m_qSubBlockHigh[b] = dHigh;
    }
  }
}

IVector3D CSolution::GetSubBlockMin(qint32 nIndex) const
{
  if (nIndex < 0 || nIndex >= m_qSubBlockLow.size())
    return IVector3D(1, 1, 1);
  IVector3D nLo, nHi;
  GetSubBlockBounds(nIndex, nLo, nHi);
  return nLo;
}

IVector3D CSolution::GetSubBlockMax(qint32 nIndex) const
{
  if (nIndex < 0 || nIndex >= m_qSubBlockLow.size())
    return IVector3D(0, 0, 0);
  IVector3D nLo, nHi;
  GetSubBlockBounds(nIndex, nLo, nHi);
  return nHi;
}

const IVector3D* CSolution::GetSubBlockMinData() const
{
  if (m_qSubBlockLow.isEmpty())
    return nullptr;
  if (m_qSubBlockMin.size() != m_qSubBlockLow.size())
  {
    const int nTotal = m_qSubBlockLow.size();
    m_qSubBlockMin.resize(nTotal);
    m_qSubBlockMax.resize(nTotal);
    for (int b = 0; b < nTotal; ++b)
      GetSubBlockBounds(b, m_qSubBlockMin[b], m_qSubBlockMax[b]);
  }
  return m_qSubBlockMin.constData();
}

const IVector3D* CSolution::GetSubBlockMaxData() const
{
  return GetSubBlockMinData() ? m_qSubBlockMax.constData() : nullptr;
}

QVector<qint64> CSolution::FindSubBlocks(double dValue) const
{
  QVector<qint64> qFound;
  for (int b = 0; b < m_qSubBlockLow.size(); ++b)
  {
    if (m_qSubBlockLow.at(b) <= dValue && dValue <= m_qSubBlockHigh.at(b))
      qFound.append(b);
  }
  return qFound;
}

double CSolution::InterpolateAtPosition(const DVector3D& dPosition, const IVector3D& nIJK, IGrid* pGrid)
{
  if (!pGrid)
    return 0.0;
  const IVector3D n = GetDimensions();
  const IVector3D nLo(qMax<qint64>(1, nIJK.i - 1), qMax<qint64>(1, nIJK.j - 1), qMax<qint64>(1, nIJK.k - 1));
  const IVector3D nHi(qMin(n.i, nIJK.i + 1), qMin(n.j, nIJK.j + 1), qMin(n.k, nIJK.k + 1));
  double dWeights = 0.0;
  double dSum = 0.0;
  for (qint64 k = nLo.k; k <= nHi.k; ++k)
    for (qint64 j = nLo.j; j <= nHi.j; ++j)
      for (qint64 i = nLo.i; i <= nHi.i; ++i)
      {
        const IVector3D q(i, j, k);
        const DVector3D d = dPosition - pGrid->PointAt(q);
        const double dDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (dDistance <= 0.0)
          return GetScalarAtIJK(nIJK);
        const double w = 1.0 / dDistance;
        dWeights += w;
        dSum += w * GetScalarAtIJK(q);
      }
  // An empty neighbourhood has nothing to average.
  return dWeights > 0.0 ? dSum / dWeights : 0.0;
}

// ------------------------------------------------------ CUnstructredSolution

CUnstructredSolution::CUnstructredSolution()
{
  SetAllRanges(m_dRange);
}

CUnstructredSolution::~CUnstructredSolution() = default;

void CUnstructredSolution::Dispose()
{
  CSolutionManager::Instance()->ReleaseSolution(this);
}

SValueRange CUnstructredSolution::GetValueRange(int nComponent, bool)
{
  if (nComponent < 0 || nComponent > 2)
    return CSolution::EmptyRange();
  return m_dRange[nComponent];
}

void CUnstructredSolution::SetValueRange(int nComponent, double dMin, double dMax)
{
  if (nComponent >= 0 && nComponent <= 2)
    m_dRange[nComponent] = SValueRange(dMin, dMax);
}

void CUnstructredSolution::SetSource(const QStringList& qFileNames, const QString& sFileName, qint64 nFileIndex,
                                     qint64 nVariableIndex)
{
  m_qFileNames = qFileNames;
  m_sFileName = sFileName;
  m_nFileIndex = nFileIndex;
  m_nVariableIndex = nVariableIndex;
}
