#pragma once
// Structured storage solutions: one variable of one block of a PLOT3D
// solution file, held in the file's precision (CSolutionDoublePrecision,
// CSolutionSinglePrecision). The integer-coded kinds (CSolutionByte...) keep
// each value as the 8- or 4-byte word the file holds and decode it as an
// unsigned integer. Registered with the memory manager; the values are read
// on first access and may be unloaded at any time.
//
// Reads outside the block never reach another point: a linear index outside
// the stored values, or an IJK with any component outside the block's box,
// is clamped into the box.

#include "solution/solution.h"

#include <QMutex>
#include <atomic>
#include <type_traits>
#include <vector>

template <typename TNative>
class CSolutionStorage : public CSolution
{
  static_assert(std::is_same<TNative, double>::value || std::is_same<TNative, float>::value,
                "values are double or float");

public:
  CSolutionStorage();
  ~CSolutionStorage() override;

  void GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue) override;
  DVector3D GetVectorValueAtIndex(const qint64& nIndex) override;
  double GetScalarAtIndex(const qint64& nIndex) override;
  void SetValuesFromIntegers(const qint32* pnValues, qint64 nCount) override;
  void SetValuesToInteger(qint32 nValue, qint64 nCount) override;
  float* GetFloatValues() override;
  double* GetDoubleValues() override;
  void FreeConvertedValues() override;
  bool AllocateValues(qint64 nCount) override;

  void GetVectorAt(const qint64& i, const qint64& j, const qint64& k, DVector3D& dValue) override;
  void GetVectorAtIJK(const IVector3D& nIJK, DVector3D& dValue) override;
  void GetVector(const qint64* pIJK, DVector3D& dValue) override;
  DVector3D GetVectorValueAt(const qint64& i, const qint64& j, const qint64& k) override;
  DVector3D GetVectorValueAtIJK(const IVector3D& nIJK) override;
  DVector3D GetVectorValue(const qint64* pIJK) override;
  double GetScalarAt(const qint64& i, const qint64& j, const qint64& k) override;
  double GetScalarAtIJK(const IVector3D& nIJK) override;
  double getScalar(const qint64* pIJK) override;
  quint32 getByteScalar(const qint64* pIJK) override;
  qint64 FindPointsInRanges(const QVector<SValueRange>& qRanges, QVector<IVector3D>& qPoints) override;
  void ComputeValueRange() override;

  qint64 GetLoadedSize() const override
  {
    return m_nDataAmount.load(std::memory_order_acquire) * qint64(sizeof(TNative));
  }
  qint64 GetDataSize() const override;
  qint32 Load() override;
  void Unload() override;

  // Number of stored values; 0 while nothing is resident.
  qint64 GetDataAmount() const { return m_nDataAmount.load(std::memory_order_acquire); }
  // The resident values when every (i, j, k) from (1, 1, 1) to the
  // dimensions reads exactly the value at ((k - 1) * J + (j - 1)) * I + (i - 1)
  // of them, widened to double: the origin and the box are the whole block
  // and the values are not integer codes. Null otherwise, or while nothing
  // is resident. Valid until the values are unloaded.
  const TNative* GetPlainValues() const
  {
    const IVector3D n = m_nDimensions;
    const IVector3D o(1, 1, 1);
    if (m_bIntegerWords || !(m_nOrigin == o) || !(m_nMinIJK == o) || !(m_nMaxIJK == n) || n.i < 1 || n.j < 1 ||
        n.k < 1 || GetDataAmount() != n.i * n.j * n.k)
      return nullptr;
    if constexpr (std::is_same<TNative, double>::value)
      return m_pdValues;
    else
      return m_pfValues;
  }

  // The values of the index box (low, high) inside the dimensions, i
  // fastest, then j, then k, as GetScalarAt reads them: from the resident
  // values, else read from the file for the box alone, without making the
  // block resident (the memory manager neither counts nor keeps them).
  // False, with nothing read, where the values are not plain (GetPlainValues)
  // or not read from the file as reals, or a load of the block failed
  // before: the caller then reads the block.
  bool ReadBox(const IVector3D& nLow, const IVector3D& nHigh, std::vector<TNative>& qValues);

protected:
  // The values are resident, loading them when needed; false when they
  // cannot be had.
  bool EnsureResident();
  // Index of the stored value read for (i, j, k), or -1 when there is none.
  qint64 StoredIndexOfIJK(qint64 i, qint64 j, qint64 k) const;
  // Index of the stored value read for a linear index, or -1.
  qint64 StoredIndexOfLinear(qint64 n) const;
  double Decode(qint64 nStored) const;
  // The cell SetValuesFromIntegers stores for an integer.
  TNative EncodeInteger(qint32 nValue) const;
  // The allocated values of the native precision, or null.
  TNative* NativeValues();
  double ScalarAtIJK(qint64 i, qint64 j, qint64 k);
  void FreeAll();

  double* m_pdValues = nullptr;
  float* m_pfValues = nullptr;
  // Published only once a load has read every value, so that another thread
  // never sees a block that is still being read.
  std::atomic<qint64> m_nDataAmount{0};
  qint64 m_nAllocatedCount = 0;
  bool m_bLoading = false;
  // The stored cells are unsigned integer words, not reals.
  bool m_bIntegerWords = false;
  QMutex m_qLoadMutex;
};

extern template class CSolutionStorage<double>;
extern template class CSolutionStorage<float>;

class CSolutionDoublePrecision : public CSolutionStorage<double>
{
public:
  CSolutionDoublePrecision() = default;
};

class CSolutionSinglePrecision : public CSolutionStorage<float>
{
public:
  CSolutionSinglePrecision() = default;
};

// Each 8-byte cell holds an unsigned 64-bit code.
class CSolutionByteDoublePrecision : public CSolutionDoublePrecision
{
public:
  CSolutionByteDoublePrecision() { m_bIntegerWords = true; }
};

// Each 4-byte cell holds an unsigned 32-bit code; getByteScalar is the code.
class CSolutionByteSinglePrecision : public CSolutionSinglePrecision
{
public:
  CSolutionByteSinglePrecision() { m_bIntegerWords = true; }
};
