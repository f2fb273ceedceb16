#pragma once
// CGNS storage solution: one value per vertex of one or more CGNS files
// (the second file's vertices after the first's), the field named by the
// variable. Registered with the memory manager. The value accessors load the
// values on first use through the object's own load (with a grid, the grid's
// coordinates are read from the same files in the same pass) and then report
// the bytes to the memory manager, so that they count towards its total like
// any other load. A failed load is not repeated until the next unload.

#include "solution/solution.h"

#include <QMutex>

#include <atomic>

class CSolutionCGNS : public CUnstructredSolution
{
public:
    CSolutionCGNS();
    ~CSolutionCGNS() override;

    void GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue) override;
    DVector3D GetVectorValueAtIndex(const qint64& nIndex) override;
    double GetScalarAtIndex(const qint64& nIndex) override;
    void SetValuesFromIntegers(const qint32* pnValues, qint64 nCount) override;
    void SetValuesToInteger(qint32 nValue, qint64 nCount) override;
    float* GetFloatValues() override;
    double* GetDoubleValues() override { return m_pdValues; }
    void FreeConvertedValues() override;
    bool AllocateValues(qint64 nCount) override;
    double GetScalarWithGrid(const qint64& nIndex, IGrid* pGrid) override;

    virtual QString GetFieldName() const { return m_sFieldName; }
    virtual void SetFieldName(const QString& sName) { m_sFieldName = sName; }
    // Value i = pValues[i] for i below the count and the allocated values.
    virtual void CopyValues(const double* pValues, qint64 nCount);

    qint64 GetLoadedSize() const override { return m_nDataAmount.load(std::memory_order_acquire) * 8; }
    qint64 GetDataSize() const override { return m_nValueCount * 8; }
    qint32 Load() override;
    virtual qint32 LoadWithGrid(IGrid* pGrid);
    void Unload() override;

private:
    qint32 LoadFrom(IGrid* pGrid, bool bWithGrid);
    void EnsureRead(IGrid* pGrid, bool bWithGrid);
    void FreeAll();

    double* m_pdValues = nullptr;
    float* m_pfValues = nullptr;
    std::atomic<qint64> m_nDataAmount{0};
    qint64 m_nAllocatedCount = 0;
    bool m_bLoading = false;
    std::atomic<bool> m_bValuesRead{false};
    QString m_sFieldName;
    QMutex m_qLoadMutex;
};
