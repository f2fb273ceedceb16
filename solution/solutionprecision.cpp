/*
 * Keeps one block's solution values as float or double cells and answers lookups from them,
 * loading them on first need. A lookup makes the values resident through the memory manager, turns
 * a point or linear index into a stored cell, and decodes that cell to a double. Load lets
 * CSolutionIO fill the array and only then publishes its length in m_nDataAmount, which readers
 * take as the sign that the values may be read. Cells hold either reals or, when m_bIntegerWords
 * is set, the bits of unsigned integers. A copy in the other precision is made on request and
 * freed with the values.
 */
#include "solution/solutionprecision.h"

#include "core/debuglog.h"
#include "grid/largearray.h"
#include "grid/memorymanager.h"
#include "solution/solutionio.h"

#include <QMutexLocker>
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

qint64 Clamp(qint64 n, qint64 nLow, qint64 nHigh)
{
  return n < nLow ? nLow : (n > nHigh ? nHigh : n);
}

} // namespace

template <typename TNative>
CSolutionStorage<TNative>::CSolutionStorage()
{
  m_nDoublePrecision = std::is_same<TNative, double>::value ? 1 : 0;
  CMemoryManager::Instance()->RegisterItem(this);
}

template <typename TNative>
CSolutionStorage<TNative>::~CSolutionStorage()
{
  // Unregistered before the values are freed, so that the memory manager no longer lists an item
  // whose arrays are going away.
  CMemoryManager::Instance()->UnregisterItem(this);
  FreeAll();
}

template <typename TNative>
void CSolutionStorage<TNative>::FreeAll()
{
  // The larger of the two counts is the array length in every state: during a load the published
  // amount is still 0 while the allocated count is already set. A converted copy has the same
  // length as the native array.
  const qint64 nCount = qMax(m_nDataAmount.load(), m_nAllocatedCount);
  // The amount goes to 0 before the arrays are freed, so that a reader checking it from then on
  // does not take the values as present.
  m_nDataAmount.store(0, std::memory_order_release);
  m_nAllocatedCount = 0;
  FreeLargeArrayOf(m_pdValues, nCount);
  FreeLargeArrayOf(m_pfValues, nCount);
}

// Bytes of the whole block in the native type, whether loaded or not: 100 x 50 x 20 doubles give
// 800000. A dimension of 0 or less gives 0.
template <typename TNative>
qint64 CSolutionStorage<TNative>::GetDataSize() const
{
  const IVector3D n = GetDimensions();
  if (n.i <= 0 || n.j <= 0 || n.k <= 0)
    return 0;
  qint64 nBytes = 0;
  // A product too large for 63 bits gives the largest qint64. That number is odd, so no whole
  // number of 4- or 8-byte cells matches it and Load cannot take such a block as complete.
  if (__builtin_mul_overflow(n.i, n.j, &nBytes) || __builtin_mul_overflow(nBytes, n.k, &nBytes) ||
      __builtin_mul_overflow(nBytes, qint64(sizeof(TNative)), &nBytes))
    return 0x7fffffffffffffffLL;
  return nBytes;
}

template <typename TNative>
qint32 CSolutionStorage<TNative>::Load()
{
  // Threads that need the block at the same moment queue here; those that waited find the sizes
  // equal and return without reading again.
  QMutexLocker qLock(&m_qLoadMutex);
  if (GetDataSize() == GetLoadedSize())
    return TaskSucceeded;
  // While this is set, AllocateValues does not publish the amount, so other threads do not see an
  // array that is still being filled.
  m_bLoading = true;
  TaskStatus_e eStatus = TaskFailed;
  {
    CSolutionIO qReader;
    eStatus = qReader.ReadPlot3DSolution(this);
  }
  m_bLoading = false;
  // Success of the reader is not enough: the array must also have exactly the block's size. The
  // release store makes the finished values visible to a thread that sees the amount with an
  // acquire load.
  if (eStatus == TaskSucceeded && m_nAllocatedCount * qint64(sizeof(TNative)) == GetDataSize())
    m_nDataAmount.store(m_nAllocatedCount, std::memory_order_release);
  else
  {
    // Nothing half-read stays behind to be shown as values.
    FreeAll();
    if (eStatus == TaskSucceeded)
      eStatus = TaskFailed;
  }
  return eStatus;
}

template <typename TNative>
void CSolutionStorage<TNative>::Unload()
{
  FreeAll();
}

template <typename TNative>
bool CSolutionStorage<TNative>::AllocateValues(qint64 nCount)
{
  // Earlier values go first, together with any converted copy, which would otherwise describe the
  // old data.
  FreeAll();
  if (nCount < 0)
    return false;
  // Zero cells count as success, with no array and an amount of 0.
  if (nCount == 0)
    return true;
  TNative* p = AllocateLargeArrayOf<TNative>(nCount);
  if (!p)
    return false;
  if constexpr (std::is_same<TNative, double>::value)
    m_pdValues = p;
  else
    m_pfValues = p;
  m_nAllocatedCount = nCount;
  if (!m_bLoading)
    m_nDataAmount.store(nCount, std::memory_order_release);
  return true;
}

template <typename TNative>
TNative CSolutionStorage<TNative>::EncodeInteger(qint32 nValue) const
{
  // Integer-coded cells hold the integer's unsigned word, real cells the
  // integer as a real.
  TNative value;
  if (m_bIntegerWords)
  {
    if constexpr (std::is_same<TNative, double>::value)
    {
      // The word is widened without its sign, then copied as bits. For -1 the cell holds
      // 4294967295, which Decode returns; a real cell would hold -1.0.
      const quint64 u = quint32(nValue);
      std::memcpy(&value, &u, 8);
    }
    else
    {
      // Copying the bits keeps every 32-bit value exact. Converted to a float, 16777217 would
      // become 16777216.
      const quint32 u = quint32(nValue);
      std::memcpy(&value, &u, 4);
    }
  }
  else
    value = TNative(nValue);
  return value;
}

template <typename TNative>
TNative* CSolutionStorage<TNative>::NativeValues()
{
  if constexpr (std::is_same<TNative, double>::value)
    return m_pdValues;
  else
    return m_pfValues;
}

template <typename TNative>
void CSolutionStorage<TNative>::SetValuesToInteger(qint32 nValue, qint64 nCount)
{
  // The count is cut to what is allocated, and a negative one fills nothing. The allocated count
  // is used because the published amount is still 0 during a load.
  if (TNative* p = NativeValues())
    std::fill(p, p + qMax<qint64>(0, qMin(nCount, m_nAllocatedCount)), EncodeInteger(nValue));
}

template <typename TNative>
void CSolutionStorage<TNative>::SetValuesFromIntegers(const qint32* pnValues, qint64 nCount)
{
  TNative* p = NativeValues();
  if (!pnValues || !p)
    return;
  const qint64 nLimit = qMin(nCount, m_nAllocatedCount);
  for (qint64 n = 0; n < nLimit; ++n)
    p[n] = EncodeInteger(pnValues[n]);
}

// Gives all values as doubles without loading them. Double storage returns its own array, integer
// words included as they are; float storage decodes into a copy that is kept for later calls. The
// object owns both, and the pointer ends with the next FreeAll, or for a copy with
// FreeConvertedValues.
template <typename TNative>
double* CSolutionStorage<TNative>::GetDoubleValues()
{
  if constexpr (std::is_same<TNative, double>::value)
  {
    return m_pdValues;
  }
  else
  {
    const qint64 nCount = GetDataAmount();
    if (nCount == 0)
      return nullptr;
    if (!m_pdValues)
    {
      double* p = AllocateLargeArrayOf<double>(nCount);
      if (!p)
        return nullptr;
      for (qint64 n = 0; n < nCount; ++n)
        p[n] = Decode(n);
      // Stored only when complete, so a failed allocation leaves no copy behind and a later call
      // tries again.
      m_pdValues = p;
    }
    return m_pdValues;
  }
}

template <typename TNative>
float* CSolutionStorage<TNative>::GetFloatValues()
{
  if constexpr (std::is_same<TNative, float>::value)
  {
    return m_pfValues;
  }
  else
  {
    const qint64 nCount = GetDataAmount();
    if (nCount == 0)
      return nullptr;
    if (!m_pfValues)
    {
      float* p = AllocateLargeArrayOf<float>(nCount);
      if (!p)
        return nullptr;
      for (qint64 n = 0; n < nCount; ++n)
        p[n] = float(Decode(n));
      m_pfValues = p;
    }
    return m_pfValues;
  }
}

// Frees only the copy in the other precision; the native values stay loaded.
template <typename TNative>
void CSolutionStorage<TNative>::FreeConvertedValues()
{
  const qint64 nCount = qMax(m_nDataAmount.load(), m_nAllocatedCount);
  if constexpr (std::is_same<TNative, double>::value)
    FreeLargeArrayOf(m_pfValues, nCount);
  else
    FreeLargeArrayOf(m_pdValues, nCount);
}

// Reads just a box of the block, from memory if the values are there, else from the file without
// keeping the block. False leaves qValues empty.
template <typename TNative>
bool CSolutionStorage<TNative>::ReadBox(const IVector3D& nLow, const IVector3D& nHigh, std::vector<TNative>& qValues)
{
  qValues.clear();
  const IVector3D n = m_nDimensions;
  const IVector3D o(1, 1, 1);
  // The box is counted from (1, 1, 1), so this works only for a storage that covers its whole
  // block from that origin. Integer words, a block whose load failed, and a box that is empty or
  // reaches outside are refused.
  if (m_bIntegerWords || !(m_nOrigin == o) || !(m_nMinIJK == o) || !(m_nMaxIJK == n) ||
      GetLoadStatus() == TaskFailed || nLow.i < 1 || nLow.j < 1 || nLow.k < 1 || nHigh.i > n.i || nHigh.j > n.j ||
      nHigh.k > n.k || nLow.i > nHigh.i || nLow.j > nHigh.j || nLow.k > nHigh.k)
    return false;
  const qint64 ni = nHigh.i - nLow.i + 1, nj = nHigh.j - nLow.j + 1, nk = nHigh.k - nLow.k + 1;
  // Up to half a block: memory that cannot be had is told, not thrown.
  qint64 nCount = 0;
  bool bHeld = !__builtin_mul_overflow(ni, nj, &nCount) && !__builtin_mul_overflow(nCount, nk, &nCount);
  try
  {
    if (bHeld)
      qValues.resize(size_t(nCount));
  }
  catch (const std::bad_alloc&)
  {
    bHeld = false;
  }
  catch (const std::length_error&)
  {
    bHeld = false;
  }
  if (!bHeld)
  {
    qValues = std::vector<TNative>();
    LogError(QString("Not enough memory for the %1 x %2 x %3 values of a box of %4")
               .arg(ni)
               .arg(nj)
               .arg(nk)
               .arg(GetFileName()));
    return false;
  }
  if (const TNative* p = GetPlainValues())
  {
    TNative* pTo = qValues.data();
    // Copies row by row, since only the cells along i are adjacent. In a 4 x 3 x 2 block the box
    // (2, 1, 1) to (3, 2, 1) takes two cells from offset 1 and two from offset 5.
    for (qint64 k = nLow.k; k <= nHigh.k; ++k)
      for (qint64 j = nLow.j; j <= nHigh.j; ++j, pTo += ni)
        std::memcpy(pTo, p + ((k - 1) * n.j + (j - 1)) * n.i + (nLow.i - 1), size_t(ni) * sizeof(TNative));
    return true;
  }
  CSolutionIO qReader;
  // Any other status, such as the one for grid files, also ends in false.
  if (qReader.ReadPlot3DSolutionBox(this, nLow, nHigh, qValues.data()) == TaskSucceeded)
    return true;
  qValues.clear();
  // clear keeps the capacity, so the memory of the failed box is given up explicitly.
  qValues.shrink_to_fit();
  return false;
}

template <typename TNative>
bool CSolutionStorage<TNative>::EnsureResident()
{
  // The usual path takes no lock. Seeing an amount above 0 with acquire guarantees that the values
  // written before Load published it are visible too.
  if (m_nDataAmount.load(std::memory_order_acquire) > 0)
    return true;
  return CMemoryManager::Instance()->LoadItem(this) == TaskSucceeded;
}

// Needs an index inside the loaded cells; it checks nothing itself. Integer words come back as
// their unsigned value, exact in a double.
template <typename TNative>
double CSolutionStorage<TNative>::Decode(qint64 nStored) const
{
  if constexpr (std::is_same<TNative, double>::value)
  {
    if (m_bIntegerWords)
    {
      quint64 u;
      std::memcpy(&u, &m_pdValues[nStored], 8);
      return double(u);
    }
    return m_pdValues[nStored];
  }
  else
  {
    if (m_bIntegerWords)
    {
      quint32 u;
      std::memcpy(&u, &m_pfValues[nStored], 4);
      return double(u);
    }
    return double(m_pfValues[nStored]);
  }
}

template <typename TNative>
qint64 CSolutionStorage<TNative>::StoredIndexOfIJK(qint64 i, qint64 j, qint64 k) const
{
  const qint64 nCount = m_nDataAmount.load(std::memory_order_acquire);
  // Any component outside the box is clamped first, so that an index past
  // the end of a row or plane never reads a point of the next one.
  const qint64 ci = Clamp(i, m_nMinIJK.i, m_nMaxIJK.i);
  const qint64 cj = Clamp(j, m_nMinIJK.j, m_nMaxIJK.j);
  const qint64 ck = Clamp(k, m_nMinIJK.k, m_nMaxIJK.k);
  const qint64 n = ((ck - m_nOrigin.k) * m_nDimensions.j + (cj - m_nOrigin.j)) * m_nDimensions.i + (ci - m_nOrigin.i);
  // -1 when nothing is loaded or the box reaches past the stored cells; callers turn it into 0.
  return n >= 0 && n < nCount ? n : -1;
}

template <typename TNative>
qint64 CSolutionStorage<TNative>::StoredIndexOfLinear(qint64 n) const
{
  const qint64 nCount = m_nDataAmount.load(std::memory_order_acquire);
  if (n >= 0 && n < nCount)
    return n;
  const qint64 ni = m_nDimensions.i;
  const qint64 nij = m_nDimensions.i * m_nDimensions.j;
  if (ni <= 0 || nij <= 0)
    return -1;
  // j is not reduced by nj: an index past the end lands in the last row.
  const qint64 i = m_nOrigin.i + n % ni;
  const qint64 j = m_nOrigin.j + (n - n % ni) / ni;
  const qint64 k = m_nOrigin.k + (n - n % nij) / nij;
  return StoredIndexOfIJK(i, j, k);
}

template <typename TNative>
double CSolutionStorage<TNative>::ScalarAtIJK(qint64 i, qint64 j, qint64 k)
{
  // A block that cannot be loaded reads as 0.0 at every point, the same as a stored zero.
  if (!EnsureResident())
    return 0.0;
  const qint64 n = StoredIndexOfIJK(i, j, k);
  return n < 0 ? 0.0 : Decode(n);
}

template <typename TNative>
double CSolutionStorage<TNative>::GetScalarAtIndex(const qint64& nIndex)
{
  if (!EnsureResident())
    return 0.0;
  const qint64 n = StoredIndexOfLinear(nIndex);
  return n < 0 ? 0.0 : Decode(n);
}

// The values are scalars, so this and the other vector getters put the same number in all three
// components.
template <typename TNative>
void CSolutionStorage<TNative>::GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue)
{
  const double d = GetScalarAtIndex(nIndex);
  dValue = DVector3D(d, d, d);
}

template <typename TNative>
DVector3D CSolutionStorage<TNative>::GetVectorValueAtIndex(const qint64& nIndex)
{
  const double d = GetScalarAtIndex(nIndex);
  return DVector3D(d, d, d);
}

template <typename TNative>
void CSolutionStorage<TNative>::GetVectorAt(const qint64& i, const qint64& j, const qint64& k, DVector3D& dValue)
{
  const double d = GetScalarAt(i, j, k);
  dValue = DVector3D(d, d, d);
}

template <typename TNative>
void CSolutionStorage<TNative>::GetVectorAtIJK(const IVector3D& nIJK, DVector3D& dValue)
{
  const double d = GetScalarAtIJK(nIJK);
  dValue = DVector3D(d, d, d);
}

template <typename TNative>
void CSolutionStorage<TNative>::GetVector(const qint64* pIJK, DVector3D& dValue)
{
  const double d = getScalar(pIJK);
  dValue = DVector3D(d, d, d);
}

template <typename TNative>
DVector3D CSolutionStorage<TNative>::GetVectorValueAt(const qint64& i, const qint64& j, const qint64& k)
{
  const double d = GetScalarAt(i, j, k);
  return DVector3D(d, d, d);
}

template <typename TNative>
DVector3D CSolutionStorage<TNative>::GetVectorValueAtIJK(const IVector3D& nIJK)
{
  const double d = GetScalarAtIJK(nIJK);
  return DVector3D(d, d, d);
}

template <typename TNative>
DVector3D CSolutionStorage<TNative>::GetVectorValue(const qint64* pIJK)
{
  const double d = getScalar(pIJK);
  return DVector3D(d, d, d);
}

template <typename TNative>
double CSolutionStorage<TNative>::GetScalarAt(const qint64& i, const qint64& j, const qint64& k)
{
  return ScalarAtIJK(i, j, k);
}

template <typename TNative>
double CSolutionStorage<TNative>::GetScalarAtIJK(const IVector3D& nIJK)
{
  return ScalarAtIJK(nIJK.i, nIJK.j, nIJK.k);
}

template <typename TNative>
double CSolutionStorage<TNative>::getScalar(const qint64* pIJK)
{
  return ScalarAtIJK(pIJK[0], pIJK[1], pIJK[2]);
}

template <typename TNative>
quint32 CSolutionStorage<TNative>::getByteScalar(const qint64* pIJK)
{
  if constexpr (std::is_same<TNative, float>::value)
  {
    // Integer words in float cells are returned as stored, without passing through a real. All
    // other storages use the base class.
    if (m_bIntegerWords)
    {
      if (!EnsureResident())
        return 0;
      const qint64 n = StoredIndexOfIJK(pIJK[0], pIJK[1], pIJK[2]);
      if (n < 0)
        return 0;
      quint32 u;
      std::memcpy(&u, &m_pfValues[n], 4);
      return u;
    }
  }
  return CSolution::getByteScalar(pIJK);
}

// Lists the points whose value lies in at least one range, both ends included; a NaN matches none.
// Use the returned count, not the list's size: the list only grows, and entries past the count are
// left from before.
template <typename TNative>
qint64 CSolutionStorage<TNative>::FindPointsInRanges(const QVector<SValueRange>& qRanges, QVector<IVector3D>& qPoints)
{
  if (!EnsureResident())
    return 0;
  const qint64 nCount = GetDataAmount();
  auto Matches = [&](qint64 n) {
    const double v = Decode(n);
    for (const SValueRange& r : qRanges)
    {
      if (r.first <= v && v <= r.second)
        return true;
    }
    return false;
  };
  qint64 nMatches = 0;
  // Counting first lets the list be sized once, and refused by PointListFits before any memory is
  // taken for it.
  for (qint64 n = 0; n < nCount; ++n)
  {
    if (Matches(n))
      ++nMatches;
  }
  if (nMatches == 0 || !PointListFits(nMatches))
    return 0;
  if (qPoints.size() < nMatches)
    qPoints.resize(int(nMatches));
  qint64 m = 0;
  for (qint64 n = 0; n < nCount && m < nMatches; ++n)
  {
    if (Matches(n))
      qPoints[int(m++)] = IJKOfIndex(n);
  }
  return nMatches;
}

template <typename TNative>
void CSolutionStorage<TNative>::ComputeValueRange()
{
  if (!EnsureResident())
    return;
  const qint64 nCount = GetDataAmount();
  // Starting from the opposite extremes lets any finite value replace both. NaN fails both
  // comparisons and is passed over, and among equal values the first location is kept. With no
  // cells the range stays inverted, its minimum above its maximum.
  double dMin = DBL_MAX;
  double dMax = -DBL_MAX;
  qint64 nMinIndex = 0;
  qint64 nMaxIndex = 0;
  for (qint64 n = 0; n < nCount; ++n)
  {
    double v = Decode(n);
    // Double values are compared as the single-precision values drawn.
    if constexpr (std::is_same<TNative, double>::value)
      v = double(float(v));
    if (v < dMin)
    {
      dMin = v;
      nMinIndex = n;
    }
    if (v > dMax)
    {
      dMax = v;
      nMaxIndex = n;
    }
  }
  for (int c = 0; c < 3; ++c)
  {
    m_dRange[c] = SValueRange(dMin, dMax);
    m_nMinLocation[c] = IJKOfIndex(nMinIndex);
    m_nMaxLocation[c] = IJKOfIndex(nMaxIndex);
  }
}

// The member definitions are in this .cpp, so other sources can link only against the two types
// instantiated here.
template class CSolutionStorage<double>;
template class CSolutionStorage<float>;
