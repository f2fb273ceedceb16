#pragma once
// Byte-level helpers of the binary PLOT3D readers: the detected layout of one
// file, byte swapping, integers and record markers read from a stdio stream,
// and the first bytes of a file read once for all the layouts a probe tries.
// They know nothing of a file's structure.

#include "grid/fileidentity.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <memory>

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

// The head of a file for probing: opened once (a regular file only, never
// waiting on a pipe or device that has taken the name), its size taken from
// the open file, and its first bytes read in one call. Every layout a probe
// tries reads from these bytes; one that needs bytes past them reads on in
// the same open file, so any number of layouts costs one open and, for a
// usual header, one read.
class CPlot3DHeaderBytes
{
public:
    explicit CPlot3DHeaderBytes(const QString& sFileName);
    // The head of a regular file the caller has open (and closes itself),
    // with the size and identity of the caller's fstat of it.
    CPlot3DHeaderBytes(int nFd, qint64 nSize, const SFileIdentity& sIdentity);
    ~CPlot3DHeaderBytes();
    CPlot3DHeaderBytes(const CPlot3DHeaderBytes&) = delete;
    CPlot3DHeaderBytes& operator=(const CPlot3DHeaderBytes&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }
    // -1 when the file is not open.
    qint64 Size() const { return m_nSize; }
    // nBytes at nOffset into pData; false when the file ends first or a read
    // fails.
    bool Read(qint64 nOffset, qint64 nBytes, void* pData);
    // The bytes read so far from the start of the file (all of a short
    // file).
    const QByteArray& Head() const { return m_qBytes; }
    // The identity of the open file, under which facts found from its bytes
    // may be kept (fileidentity.h).
    const SFileIdentity& Identity() const { return m_sIdentity; }

private:
    void ReadHead();

    int m_nFd = -1;
    bool m_bOwnsFd = true;
    qint64 m_nSize = -1;
    SFileIdentity m_sIdentity;
    QByteArray m_qBytes;
};

// One file as the probes of several kinds look at it in turn (whether it
// is a grid file, then whether it is a solution file): the status by which
// kept facts are looked up is taken once, and the head is opened and read
// once, on the first probe that needs its bytes. Taken for one question and
// let go: nothing of it outlives the call that made it.
class CPlot3DProbeFile
{
public:
    explicit CPlot3DProbeFile(const QString& sFileName);
    // A regular file the caller has open (and closes itself, after this is
    // gone), with the size and identity of the caller's fstat of it: its
    // facts are looked up and its head read through that descriptor.
    CPlot3DProbeFile(const QString& sFileName, int nFd, qint64 nSize, const SFileIdentity& sIdentity);
    ~CPlot3DProbeFile();
    CPlot3DProbeFile(const CPlot3DProbeFile&) = delete;
    CPlot3DProbeFile& operator=(const CPlot3DProbeFile&) = delete;

    const QString& FileName() const { return m_sFileName; }
    // The identity of the regular file under the name, to look kept facts
    // up by: that of the file open for its head once it is open, else that
    // of one stat taken on the first call; false when there is no regular
    // file.
    bool Identity(SFileIdentity& sIdentity);
    // The head, opened and read on the first call.
    CPlot3DHeaderBytes& Bytes();
    // The size and modification time (nanoseconds) of the latest status
    // taken of the file, a regular one; false when none was.
    bool LastStatus(qint64& nSize, qint64& nModified) const;

private:
    QString m_sFileName;
    int m_nFd = -1;
    qint64 m_nSize = -1;
    // 0 not taken, 1 taken, -1 no regular file.
    int m_nStatus = 0;
    SFileIdentity m_sStatus;
    std::unique_ptr<CPlot3DHeaderBytes> m_pBytes;
};

// A reading position in header bytes, with the reads of ReadPlot3DInteger,
// ReadPlot3DIntegers and ReadPlot3DRecordMarker: a read that fails leaves
// the position at the end of the file, as a stdio stream does.
class CPlot3DHeaderCursor
{
public:
    explicit CPlot3DHeaderCursor(CPlot3DHeaderBytes& qBytes, qint64 nPosition = 0)
        : m_qBytes(qBytes), m_nPosition(nPosition)
    {
    }
    qint64 Position() const { return m_nPosition; }
    bool ReadBytes(qint64 nBytes, void* pData);
    qint64 Integer(const SPlot3DFileFormat& sFormat, qint64 nDefault);
    bool Integers(const SPlot3DFileFormat& sFormat, qint64 nCount, qint64* pValues);
    qint64 RecordMarker(const SPlot3DFileFormat& sFormat);

private:
    CPlot3DHeaderBytes& m_qBytes;
    qint64 m_nPosition;
};
