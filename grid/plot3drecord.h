#pragma once
// Byte-level helpers of the binary PLOT3D readers: the detected layout of one
// file, byte swapping, and integers and record markers read from a stdio
// stream. They know nothing of a file's structure.

#include <QtGlobal>
#include <cstdio>

struct SPlot3DFileFormat
{
    bool m_bValid = false;        // the record describes a probed or coded file
    qint32 m_nASCII = 0;          // non-zero for a text variant
    bool m_bSwap = false;         // values are byte-reversed after reading
    qint8 m_nIntegerSize = 4;     // 4 or 8
    qint8 m_nRealSize = 8;        // 4 or 8
    qint8 m_nRecordMarkerSize = 0; // 4, 8, or 0 without markers
    bool m_bMultiBlock = false;
    bool m_b3D = true;
    bool m_bBlanking = false;

    bool operator==(const SPlot3DFileFormat& o) const
    {
        return m_bValid == o.m_bValid && m_nASCII == o.m_nASCII && m_bSwap == o.m_bSwap
            && m_nIntegerSize == o.m_nIntegerSize && m_nRealSize == o.m_nRealSize
            && m_nRecordMarkerSize == o.m_nRecordMarkerSize && m_bMultiBlock == o.m_bMultiBlock
            && m_b3D == o.m_b3D && m_bBlanking == o.m_bBlanking;
    }
    bool operator!=(const SPlot3DFileFormat& o) const { return !(*this == o); }
};

void SwapBytes4(void* pValue);
void SwapBytes8(void* pValue);
void SwapBytes4Array(void* pValues, qint64 nCount);
void SwapBytes8Array(void* pValues, qint64 nCount);
void SwapBytesArray(void* pValues, qint64 nCount, qint32 nSize);

// One integer of the layout's width (8 bytes for width 8, else 4 bytes widened
// with its sign); the default when it cannot be read.
qint64 ReadPlot3DInteger(FILE* pFile, const SPlot3DFileFormat& sFormat, qint64 nDefault);
// nCount integers into pValues; false at the first one that cannot be read,
// the earlier ones stored and the later ones untouched.
bool ReadPlot3DIntegers(FILE* pFile, const SPlot3DFileFormat& sFormat, qint64 nCount, qint64* pValues);
// One record marker of the layout's marker width; -1 when it cannot be read or
// the layout has no markers (nothing is read then).
qint64 ReadPlot3DRecordMarker(FILE* pFile, const SPlot3DFileFormat& sFormat);
