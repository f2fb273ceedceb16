#include "grid/plot3drecord.h"

#include <cstring>

namespace {
inline void Swap4(unsigned char* p)
{
    quint32 n;
    std::memcpy(&n, p, 4);
    n = __builtin_bswap32(n);
    std::memcpy(p, &n, 4);
}

inline void Swap8(unsigned char* p)
{
    quint64 n;
    std::memcpy(&n, p, 8);
    n = __builtin_bswap64(n);
    std::memcpy(p, &n, 8);
}
}

void SwapBytes4(void* pValue)
{
    Swap4(static_cast<unsigned char*>(pValue));
}

void SwapBytes8(void* pValue)
{
    Swap8(static_cast<unsigned char*>(pValue));
}

// The array loops swap inline so that the compiler can vectorise them.
void SwapBytes4Array(void* pValues, qint64 nCount)
{
    unsigned char* p = static_cast<unsigned char*>(pValues);
    for (qint64 n = 0; n < nCount; ++n)
        Swap4(p + 4 * n);
}

void SwapBytes8Array(void* pValues, qint64 nCount)
{
    unsigned char* p = static_cast<unsigned char*>(pValues);
    for (qint64 n = 0; n < nCount; ++n)
        Swap8(p + 8 * n);
}

void SwapBytesArray(void* pValues, qint64 nCount, qint32 nSize)
{
    if (nSize == 8)
        SwapBytes8Array(pValues, nCount);
    else if (nSize == 4)
        SwapBytes4Array(pValues, nCount);
}

namespace {
bool ReadValue(FILE* pFile, bool bSwap, int nWidth, qint64& nValue)
{
    if (nWidth == 8) {
        qint64 n;
        if (std::fread(&n, 8, 1, pFile) != 1)
            return false;
        if (bSwap)
            SwapBytes8(&n);
        nValue = n;
        return true;
    }
    qint32 n;
    if (std::fread(&n, 4, 1, pFile) != 1)
        return false;
    if (bSwap)
        SwapBytes4(&n);
    nValue = n;
    return true;
}
}

qint64 ReadPlot3DInteger(FILE* pFile, const SPlot3DFileFormat& sFormat, qint64 nDefault)
{
    qint64 n = 0;
    if (!ReadValue(pFile, sFormat.m_bSwap, sFormat.m_nIntegerSize == 8 ? 8 : 4, n))
        return nDefault;
    return n;
}

bool ReadPlot3DIntegers(FILE* pFile, const SPlot3DFileFormat& sFormat, qint64 nCount, qint64* pValues)
{
    const int nWidth = sFormat.m_nIntegerSize == 8 ? 8 : 4;
    for (qint64 i = 0; i < nCount; ++i) {
        if (!ReadValue(pFile, sFormat.m_bSwap, nWidth, pValues[i]))
            return false;
    }
    return true;
}

qint64 ReadPlot3DRecordMarker(FILE* pFile, const SPlot3DFileFormat& sFormat)
{
    if (sFormat.m_nRecordMarkerSize != 4 && sFormat.m_nRecordMarkerSize != 8)
        return -1;
    qint64 n = 0;
    if (!ReadValue(pFile, sFormat.m_bSwap, sFormat.m_nRecordMarkerSize, n))
        return -1;
    return n;
}
