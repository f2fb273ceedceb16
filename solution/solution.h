#pragma once
// Solutions: one scalar variable of one block of results, sampled at the
// block's grid points. Consumers read values only through ISolution, so they
// cannot tell a file-backed storage from a view over other solutions.
//
// CSolution is the structured branch: the (i, j, k) index space, value
// ranges, point searches, sub-blocks and interpolation, everything that does
// not depend on where the values live. The value accessors are left to the
// storage classes and the views. CUnstructredSolution is the flat branch: one
// value per vertex.
//
// Index rules ((ni, nj, nk) dimensions, (oi, oj, ok) origin): linear index
// ((k - ok) * nj + (j - oj)) * ni + (i - oi), i fastest.

#include "core/geometry.h"
#include "grid/memoryitem.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class IGrid;

// (minimum, maximum); the empty range is (largest double, its negative).
typedef QPair<double, double> SValueRange;

class ISolution : public IDisposable, public CMemoryItem
{
public:
  ~ISolution() override {}

  // Hands the solution back to whoever gave it out; never delete it instead.
  void Dispose() override = 0;
  virtual void CreateSolution() = 0;
  virtual bool IsSolutionCreated() const = 0;
  virtual ISolution* GetStorageSolution() = 0;
  virtual QString GetFileName() const = 0;
  virtual qint64 GetFileIndex() const = 0;
  virtual qint64 GetVariableIndex() const = 0;
  virtual qint64 GetId() const = 0;
  virtual void SetId(qint64 nId) = 0;
  // 1 for 8-byte values, 0 for 4-byte values.
  virtual qint32 GetPrecisionCode() const = 0;
  virtual void GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue) = 0;
  virtual DVector3D GetVectorValueAtIndex(const qint64& nIndex) = 0;
  virtual double GetScalarAtIndex(const qint64& nIndex) = 0;
  // Value n becomes pnValues[n] for n below nCount.
  virtual void SetValuesFromIntegers(const qint32* pnValues, qint64 nCount) = 0;
  // Value n becomes nValue for n below nCount, as SetValuesFromIntegers
  // makes it from an array of nValue (a file's constant variable: the
  // blanking of a grid without blanking), without making that array: a
  // count past the allocated values is cut short as there.
  virtual void SetValuesToInteger(qint32 nValue, qint64 nCount) = 0;
  virtual float* GetFloatValues() = 0;
  virtual double* GetDoubleValues() = 0;
  // Frees the copy made in the other precision.
  virtual void FreeConvertedValues() = 0;
  virtual SValueRange GetValueRange(int nComponent, bool bCompute) = 0;
  virtual void SetValueRange(int nComponent, double dMin, double dMax) = 0;
  virtual bool AllocateValues(qint64 nCount) = 0;
};

class IStructredSolution : public ISolution
{
};

class CSolution : public IStructredSolution
{
public:
  CSolution();
  ~CSolution() override;
  CSolution(const CSolution&) = delete;
  CSolution& operator=(const CSolution&) = delete;

  void Dispose() override;
  void CreateSolution() override {}
  bool IsSolutionCreated() const override { return true; }
  ISolution* GetStorageSolution() override { return this; }
  QString GetFileName() const override { return m_sFileName; }
  qint64 GetFileIndex() const override { return m_nFileIndex; }
  qint64 GetVariableIndex() const override { return m_nVariableIndex; }
  qint64 GetId() const override { return m_nSolutionId; }
  void SetId(qint64 nId) override { m_nSolutionId = nId; }
  qint32 GetPrecisionCode() const override { return m_nDoublePrecision; }
  void SetValuesFromIntegers(const qint32*, qint64) override {}
  void SetValuesToInteger(qint32, qint64) override {}
  float* GetFloatValues() override { return nullptr; }
  double* GetDoubleValues() override { return nullptr; }
  void FreeConvertedValues() override {}
  SValueRange GetValueRange(int nComponent, bool bCompute) override;
  void SetValueRange(int nComponent, double dMin, double dMax) override;
  bool AllocateValues(qint64) override { return false; }

  virtual void SetSource(const QString& sFileName, qint64 nFileIndex, qint64 nVariableIndex,
                         const IVector3D& nDimensions, const IVector3D& nOrigin);
  virtual IVector3D GetDimensions() const { return m_nDimensions; }
  virtual void SetDimensions(const IVector3D& nDimensions) { m_nDimensions = nDimensions; }
  virtual IVector3D GetOrigin() const { return m_nOrigin; }
  virtual IVector3D GetMinIJK() const { return m_nMinIJK; }
  virtual IVector3D GetMaxIJK() const { return m_nMaxIJK; }
  virtual bool ContainsIJK(qint64 i, qint64 j, qint64 k) const;
  virtual bool HasValueAt(qint64 i, qint64 j, qint64 k) const { return ContainsIJK(i, j, k); }
  virtual qint64 GetLinearIndex(qint64 i, qint64 j, qint64 k) const;
  virtual qint64 GetStride(qint32 nDirection) const;
  virtual void GetVectorAt(const qint64& i, const qint64& j, const qint64& k, DVector3D& dValue) = 0;
  virtual void GetVectorAtIJK(const IVector3D& nIJK, DVector3D& dValue) = 0;
  virtual void GetVector(const qint64* pIJK, DVector3D& dValue) = 0;
  virtual DVector3D GetVectorValueAt(const qint64& i, const qint64& j, const qint64& k) = 0;
  virtual DVector3D GetVectorValueAtIJK(const IVector3D& nIJK) = 0;
  virtual DVector3D GetVectorValue(const qint64* pIJK) = 0;
  virtual double GetScalarAt(const qint64& i, const qint64& j, const qint64& k) = 0;
  virtual double GetScalarAtIJK(const IVector3D& nIJK) = 0;
  virtual double getScalar(const qint64* pIJK) = 0;
  // The scalar truncated toward zero to 64 bits, of which the low 32 bits.
  virtual quint32 getByteScalar(const qint64* pIJK);
  virtual qint64 FindPointsInRange(const SValueRange& dRange, QVector<IVector3D>& qPoints);
  // Every point whose scalar lies in one of the (low, high) ranges; the
  // first (count) entries of qPoints receive their IJK, a longer list keeps
  // its other entries. Returns the count; 0, listing none, when more match
  // than a list can hold.
  virtual qint64 FindPointsInRanges(const QVector<SValueRange>& qRanges, QVector<IVector3D>& qPoints);
  virtual IVector3D GetMinValueIJK(int nComponent);
  virtual IVector3D GetMaxValueIJK(int nComponent);
  virtual void ComputeValueRange();
  virtual QVector<ISolution*> GetStorageSolutions();
  // Splits the block into boxes of the step (sharing their boundary layer)
  // and keeps each box's (low, high); built once.
  virtual void BuildSubBlocks(const IVector3D& nStep);
  virtual IVector3D GetSubBlockMin(qint32 nIndex) const;
  virtual IVector3D GetSubBlockMax(qint32 nIndex) const;
  // The boxes' bounds as arrays, made on the first call (from one thread).
  virtual const IVector3D* GetSubBlockMinData() const;
  virtual const IVector3D* GetSubBlockMaxData() const;
  // The step the boxes were built with; (0, 0, 0) before they are.
  IVector3D GetSubBlockStep() const { return m_nSubBlockStep; }
  // The lowest and highest IJK of box b, as GetSubBlockMin and Max give
  // them, for b in range.
  void GetSubBlockBounds(qint64 b, IVector3D& nLo, IVector3D& nHi) const
  {
    const IVector3D& s = m_nSubBlockStep;
    const qint64 ci = m_nSubBlockDimensions.i / s.i + 1;
    const qint64 cj = m_nSubBlockDimensions.j / s.j + 1;
    nLo = m_nSubBlockOrigin + IVector3D(b % ci * s.i, b / ci % cj * s.j, b / (ci * cj) * s.k);
    const IVector3D nLast = m_nSubBlockOrigin + m_nSubBlockDimensions - IVector3D(1, 1, 1);
    nHi = IVector3D(qMin(nLo.i + s.i, nLast.i), qMin(nLo.j + s.j, nLast.j), qMin(nLo.k + s.k, nLast.k));
  }
  // The sub-blocks, ascending, whose (low, high) holds dValue.
  virtual QVector<qint64> FindSubBlocks(double dValue) const;
  // Inverse-distance weighted mean of the values around nIJK.
  virtual double InterpolateAtPosition(const DVector3D& dPosition, const IVector3D& nIJK, IGrid* pGrid);

  // Whether a range still holds the empty marker (relative comparison).
  static bool IsEmptyRange(const SValueRange& dRange);
  static SValueRange EmptyRange();
  // Whether a point list of that many entries can be held at all.
  static bool PointListFits(qint64 nCount);
  // IJK of a linear index by the block's dimensions and origin.
  IVector3D IJKOfIndex(qint64 nIndex) const;

protected:
  qint64 m_nSolutionId = -1;
  QString m_sFileName;
  qint64 m_nFileIndex = 0;
  qint64 m_nVariableIndex = 0;
  IVector3D m_nDimensions{0, 0, 0};
  IVector3D m_nOrigin{1, 1, 1};
  IVector3D m_nMinIJK{1, 1, 1};
  IVector3D m_nMaxIJK{0, 0, 0};
  qint32 m_nDoublePrecision = 1;
  SValueRange m_dRange[3];
  IVector3D m_nMinLocation[3];
  IVector3D m_nMaxLocation[3];
  // The boxes: their step and the block they were made for; their bounds
  // follow from these and are kept as arrays only when asked for.
  IVector3D m_nSubBlockStep{0, 0, 0};
  IVector3D m_nSubBlockOrigin{0, 0, 0};
  IVector3D m_nSubBlockDimensions{0, 0, 0};
  mutable QVector<IVector3D> m_qSubBlockMin;
  mutable QVector<IVector3D> m_qSubBlockMax;
  QVector<double> m_qSubBlockLow;
  QVector<double> m_qSubBlockHigh;
};

class CUnstructredSolution : public ISolution
{
public:
  CUnstructredSolution();
  ~CUnstructredSolution() override;
  CUnstructredSolution(const CUnstructredSolution&) = delete;
  CUnstructredSolution& operator=(const CUnstructredSolution&) = delete;

  void Dispose() override;
  void CreateSolution() override {}
  bool IsSolutionCreated() const override { return true; }
  ISolution* GetStorageSolution() override { return this; }
  QString GetFileName() const override { return m_sFileName; }
  qint64 GetFileIndex() const override { return m_nFileIndex; }
  qint64 GetVariableIndex() const override { return m_nVariableIndex; }
  qint64 GetId() const override { return m_nSolutionId; }
  void SetId(qint64 nId) override { m_nSolutionId = nId; }
  qint32 GetPrecisionCode() const override { return m_nDoublePrecision; }
  void SetValuesFromIntegers(const qint32*, qint64) override {}
  void SetValuesToInteger(qint32, qint64) override {}
  float* GetFloatValues() override { return nullptr; }
  double* GetDoubleValues() override { return nullptr; }
  void FreeConvertedValues() override {}
  // The stored pair; the compute flag is ignored.
  SValueRange GetValueRange(int nComponent, bool bCompute) override;
  void SetValueRange(int nComponent, double dMin, double dMax) override;
  bool AllocateValues(qint64) override { return false; }

  virtual void SetSource(const QStringList& qFileNames, const QString& sFileName, qint64 nFileIndex,
                         qint64 nVariableIndex);
  virtual QStringList GetFileNames() const { return m_qFileNames; }
  virtual double GetScalarWithGrid(const qint64& nIndex, IGrid* pGrid) = 0;
  virtual qint64 GetValueCount() const { return m_nValueCount; }
  virtual void SetValueCount(qint64 nCount) { m_nValueCount = nCount; }

protected:
  qint64 m_nSolutionId = -1;
  QString m_sFileName;
  QStringList m_qFileNames;
  qint64 m_nFileIndex = 0;
  qint64 m_nVariableIndex = 0;
  qint64 m_nValueCount = 0;
  qint32 m_nDoublePrecision = 1;
  SValueRange m_dRange[3];
};
