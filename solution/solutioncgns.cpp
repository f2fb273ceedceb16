/*
 * Holds one double per vertex, read on the first scalar or vector access or by an explicit load.
 * EnsureRead sends that first access through LoadFrom, where CSolutionIO calls back into
 * SetValueCount, AllocateValues and CopyValues. m_nDataAmount is the published count that readers
 * test; it stays 0 until a load has succeeded. GetFloatValues and GetDoubleValues start no load,
 * so they give null before one.
 */
#include "solution/solutioncgns.h"

#include "grid/largearray.h"
#include "grid/memorymanager.h"
#include "solution/solutionio.h"

#include <QMutexLocker>
#include <algorithm>

CSolutionCGNS::CSolutionCGNS()
{
    m_nDoublePrecision = 1;
    CMemoryManager::Instance()->RegisterItem(this);
}

CSolutionCGNS::~CSolutionCGNS()
{
    CMemoryManager::Instance()->UnregisterItem(this);
    FreeAll();
}

void CSolutionCGNS::FreeAll()
{
    // Taken before both counts are cleared, as the arrays are freed by size. While a load runs,
    // m_nDataAmount is still 0 and only m_nAllocatedCount knows the size.
    const qint64 nCount = qMax(m_nDataAmount.load(), m_nAllocatedCount);
    m_nDataAmount.store(0, std::memory_order_release);
    m_nAllocatedCount = 0;
    FreeLargeArrayOf(m_pdValues, nCount);
    FreeLargeArrayOf(m_pfValues, nCount);
}

bool CSolutionCGNS::AllocateValues(qint64 nCount)
{
    FreeAll();
    if (nCount < 0)
        return false;
    if (nCount == 0)
        return true;
    m_pdValues = AllocateLargeArrayOf<double>(nCount);
    if (!m_pdValues)
        return false;
    m_nAllocatedCount = nCount;
    // During a load the count stays unpublished, since the array is not filled yet; LoadFrom
    // publishes it after CopyValues.
    if (!m_bLoading)
        m_nDataAmount.store(nCount, std::memory_order_release);
    return true;
}

void CSolutionCGNS::CopyValues(const double* pValues, qint64 nCount)
{
    if (!pValues || !m_pdValues)
        return;
    const qint64 nLimit = qMin(nCount, m_nAllocatedCount);
    for (qint64 n = 0; n < nLimit; ++n)
        m_pdValues[n] = pValues[n];
}

void CSolutionCGNS::SetValuesFromIntegers(const qint32* pnValues, qint64 nCount)
{
    if (!pnValues || !m_pdValues)
        return;
    const qint64 nLimit = qMin(nCount, m_nAllocatedCount);
    for (qint64 n = 0; n < nLimit; ++n)
        m_pdValues[n] = double(pnValues[n]);
}

void CSolutionCGNS::SetValuesToInteger(qint32 nValue, qint64 nCount)
{
    // A negative count becomes 0, or the end of the fill would lie before its start.
    if (m_pdValues)
        std::fill(m_pdValues, m_pdValues + qMax<qint64>(0, qMin(nCount, m_nAllocatedCount)), double(nValue));
}

float* CSolutionCGNS::GetFloatValues()
{
    const qint64 nCount = m_nDataAmount.load(std::memory_order_acquire);
    if (nCount == 0)
        return nullptr;
    // The copy is made once: doubles changed later show here only after FreeConvertedValues.
    if (!m_pfValues) {
        float* p = AllocateLargeArrayOf<float>(nCount);
        if (!p)
            return nullptr;
        for (qint64 n = 0; n < nCount; ++n)
            p[n] = float(m_pdValues[n]);
        m_pfValues = p;
    }
    return m_pfValues;
}

void CSolutionCGNS::FreeConvertedValues()
{
    FreeLargeArrayOf(m_pfValues, qMax(m_nDataAmount.load(), m_nAllocatedCount));
}

qint32 CSolutionCGNS::LoadFrom(IGrid* pGrid, bool bWithGrid)
{
    QMutexLocker qLock(&m_qLoadMutex);
    // For 1000 loaded vertices both sizes are 8000 and nothing is read. Before the first read both
    // are 0, which must not pass for loaded. When this returns early, pGrid is left untouched.
    if (GetDataSize() == GetLoadedSize() && GetDataSize() != 0)
        return TaskSucceeded;
    m_bLoading = true;
    TaskStatus_e eStatus = TaskFailed;
    {
        CSolutionIO qReader;
        eStatus = bWithGrid ? qReader.ReadCGNSSolutionWithGrid(this, pGrid) : qReader.ReadCGNSSolution(this);
    }
    m_bLoading = false;
    if (eStatus == TaskSucceeded)
        m_nDataAmount.store(m_nAllocatedCount, std::memory_order_release);
    else
        FreeAll();
    return eStatus;
}

qint32 CSolutionCGNS::Load()
{
    return LoadFrom(nullptr, false);
}

qint32 CSolutionCGNS::LoadWithGrid(IGrid* pGrid)
{
    return LoadFrom(pGrid, true);
}

void CSolutionCGNS::Unload()
{
    QMutexLocker qLock(&m_qLoadMutex);
    FreeAll();
    // Lets the next access read again, also after a failed load.
    m_bValuesRead.store(false);
}

void CSolutionCGNS::EnsureRead(IGrid* pGrid, bool bWithGrid)
{
    if (m_bValuesRead.load())
        return;
    const qint32 eStatus = bWithGrid ? LoadWithGrid(pGrid) : Load();
    if (eStatus == TaskSucceeded) {
        // The values are resident: this only books their bytes.
        CMemoryManager::Instance()->LoadItem(this);
    }
    m_bValuesRead.store(true);
}

double CSolutionCGNS::GetScalarAtIndex(const qint64& nIndex)
{
    EnsureRead(nullptr, false);
    // An index out of range and a failed load both give 0.0, which a caller cannot tell from a
    // stored zero.
    return nIndex >= 0 && nIndex < m_nDataAmount.load(std::memory_order_acquire) ? m_pdValues[nIndex] : 0.0;
}

double CSolutionCGNS::GetScalarWithGrid(const qint64& nIndex, IGrid* pGrid)
{
    EnsureRead(pGrid, true);
    return nIndex >= 0 && nIndex < m_nDataAmount.load(std::memory_order_acquire) ? m_pdValues[nIndex] : 0.0;
}

void CSolutionCGNS::GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue)
{
    const double v = GetScalarAtIndex(nIndex);
    dValue = DVector3D(v, v, v);
}

DVector3D CSolutionCGNS::GetVectorValueAtIndex(const qint64& nIndex)
{
    const double v = GetScalarAtIndex(nIndex);
    return DVector3D(v, v, v);
}
