/*
 * Decodes integers and record markers of binary PLOT3D data, either from a stdio stream or from a
 * buffered head of an open file, reversing their bytes where the layout asks for it. Both routes
 * run through the same templates, which take the byte source as a callable, so width, swapping and
 * failure follow one set of rules. CPlot3DProbeFile creates the CPlot3DHeaderBytes on demand, and
 * a CPlot3DHeaderCursor keeps its own position over that shared buffer, so bytes fetched through
 * one cursor are at hand for the next. A failed disk read marks the buffer's identity as not
 * settled, and Identity() hands that mark on to callers.
 */
#include "grid/plot3drecord.h"

#include "grid/largearray.h"

#include <cstring>
#include <unistd.h>

namespace {
inline void Swap4(unsigned char* p)
{
    // Going through a local with memcpy lets p have any alignment, as a value inside a byte buffer
    // may.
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

// An nSize other than 4 or 8 leaves the values as they are.
void SwapBytesArray(void* pValues, qint64 nCount, qint32 nSize)
{
    if (nSize == 8)
        SwapBytes8Array(pValues, nCount);
    else if (nSize == 4)
        SwapBytes4Array(pValues, nCount);
}

namespace {
// The integer and record-marker reads over any source of bytes: fnRead(p, n)
// reads the next n bytes into p, false when they are not there.
template <typename TRead>
bool ReadValue(TRead fnRead, bool bSwap, int nWidth, qint64& nValue)
{
    // Any width but 8 reads four bytes. With bSwap on a little-endian machine, the bytes 00 00 00
    // 05 load as 83886080 and become 5; the swap must come before the widening, which copies the
    // sign bit of the final value.
    if (nWidth == 8) {
        qint64 n;
        if (!fnRead(&n, 8))
            return false;
        if (bSwap)
            SwapBytes8(&n);
        nValue = n;
        return true;
    }
    qint32 n;
    if (!fnRead(&n, 4))
        return false;
    if (bSwap)
        SwapBytes4(&n);
    nValue = n;
    return true;
}

template <typename TRead>
qint64 ReadInteger(TRead fnRead, const SPlot3DFileFormat& sFormat, qint64 nDefault)
{
    qint64 n = 0;
    if (!ReadValue(fnRead, sFormat.m_bSwap, sFormat.m_nIntegerSize == 8 ? 8 : 4, n))
        return nDefault;
    return n;
}

template <typename TRead>
bool ReadIntegers(TRead fnRead, const SPlot3DFileFormat& sFormat, qint64 nCount, qint64* pValues)
{
    const int nWidth = sFormat.m_nIntegerSize == 8 ? 8 : 4;
    for (qint64 i = 0; i < nCount; ++i) {
        if (!ReadValue(fnRead, sFormat.m_bSwap, nWidth, pValues[i]))
            return false;
    }
    return true;
}

template <typename TRead>
qint64 ReadMarker(TRead fnRead, const SPlot3DFileFormat& sFormat)
{
    // Without this test a marker size of 0 would fall into the four-byte branch of ReadValue and
    // consume data that is no marker.
    if (sFormat.m_nRecordMarkerSize != 4 && sFormat.m_nRecordMarkerSize != 8)
        return -1;
    qint64 n = 0;
    if (!ReadValue(fnRead, sFormat.m_bSwap, sFormat.m_nRecordMarkerSize, n))
        return -1;
    return n;
}

auto FromStream(FILE* pFile)
{
    // One item of n bytes is asked for, so a partly read value counts as a failure.
    return [pFile](void* p, qint64 n) { return std::fread(p, size_t(n), 1, pFile) == 1; };
}
}

qint64 ReadPlot3DInteger(FILE* pFile, const SPlot3DFileFormat& sFormat, qint64 nDefault)
{
    return ReadInteger(FromStream(pFile), sFormat, nDefault);
}

bool ReadPlot3DIntegers(FILE* pFile, const SPlot3DFileFormat& sFormat, qint64 nCount, qint64* pValues)
{
    return ReadIntegers(FromStream(pFile), sFormat, nCount, pValues);
}

qint64 ReadPlot3DRecordMarker(FILE* pFile, const SPlot3DFileFormat& sFormat)
{
    return ReadMarker(FromStream(pFile), sFormat);
}

namespace {
// What the first read takes: the header of a file of up to a few hundred
// blocks, and the first lines of a text file. A longer header reads on.
constexpr qint64 HeadBytes = qint64(4) << 10;
}

CPlot3DHeaderBytes::CPlot3DHeaderBytes(const QString& sFileName)
{
    qint64 nSize = -1;
    m_nFd = OpenRegularFile(sFileName, &nSize, &m_sIdentity);
    if (m_nFd < 0)
        return;
    m_nSize = nSize;
    ReadHead();
}

// A negative descriptor becomes -1 and the size stays -1, the same state as a failed open. The
// destructor leaves the caller's descriptor open.
CPlot3DHeaderBytes::CPlot3DHeaderBytes(int nFd, qint64 nSize, const SFileIdentity& sIdentity)
    : m_nFd(nFd < 0 ? -1 : nFd), m_bOwnsFd(false), m_sIdentity(sIdentity)
{
    if (m_nFd < 0)
        return;
    m_nSize = nSize;
    ReadHead();
}

void CPlot3DHeaderBytes::ReadHead()
{
    const qint64 nHead = qMin(m_nSize, HeadBytes);
    m_qBytes.resize(int(nHead));
    // What a failed read leaves a probe to find is kept under no identity.
    if (nHead > 0 && !ReadIntoLargeArray(m_nFd, 0, m_qBytes.data(), nHead)) {
        // The file still counts as open with no bytes at hand, so a later Read starts again from
        // offset 0.
        m_qBytes.clear();
        m_sIdentity.m_bSettled = false;
    }
}

CPlot3DHeaderBytes::~CPlot3DHeaderBytes()
{
    if (m_nFd >= 0 && m_bOwnsFd)
        ::close(m_nFd);
}

CPlot3DProbeFile::CPlot3DProbeFile(const QString& sFileName) : m_sFileName(sFileName) {}

CPlot3DProbeFile::CPlot3DProbeFile(const QString& sFileName, int nFd, qint64 nSize, const SFileIdentity& sIdentity)
    : m_sFileName(sFileName), m_nFd(nFd), m_nSize(nSize), m_nStatus(nFd >= 0 ? 1 : -1), m_sStatus(sIdentity)
{
}

CPlot3DProbeFile::~CPlot3DProbeFile() = default;

bool CPlot3DProbeFile::Identity(SFileIdentity& sIdentity)
{
    // Once the head exists its identity takes precedence over an earlier stat, because the name
    // may have come to stand for another file since, and because it carries the mark of a failed
    // read.
    if (m_pBytes) {
        if (!m_pBytes->IsOpen())
            return false;
        sIdentity = m_pBytes->Identity();
        return true;
    }
    // A failure is stored as -1 too, so the name is not looked up a second time.
    if (m_nStatus == 0)
        m_nStatus = ReadFileIdentity(m_sFileName, m_sStatus) ? 1 : -1;
    if (m_nStatus < 0)
        return false;
    sIdentity = m_sStatus;
    return true;
}

CPlot3DHeaderBytes& CPlot3DProbeFile::Bytes()
{
    // The object is created once and kept, so the returned reference holds as long as this probe
    // file does.
    if (!m_pBytes)
        m_pBytes.reset(m_nFd >= 0 ? new CPlot3DHeaderBytes(m_nFd, m_nSize, m_sStatus) : new CPlot3DHeaderBytes(m_sFileName));
    return *m_pBytes;
}

bool CPlot3DProbeFile::LastStatus(qint64& nSize, qint64& nModified) const
{
    const SFileIdentity* p = nullptr;
    if (m_pBytes)
        p = m_pBytes->IsOpen() ? &m_pBytes->Identity() : nullptr;
    else if (m_nStatus > 0)
        p = &m_sStatus;
    if (!p)
        return false;
    nSize = p->m_nSize;
    nModified = p->m_nModified;
    return true;
}

bool CPlot3DHeaderBytes::Read(qint64 nOffset, qint64 nBytes, void* pData)
{
    // Subtracting instead of adding nOffset and nBytes avoids overflow, and testing nBytes against
    // the size first keeps the difference from going negative. In a file of 100 bytes, 8 bytes can
    // start at 92 at the latest.
    if (m_nFd < 0 || nOffset < 0 || nBytes < 0 || nBytes > m_nSize || nOffset > m_nSize - nBytes)
        return false;
    const qint64 nHave = m_qBytes.size();
    if (nOffset + nBytes > nHave) {
        // Read on to the end needed, at least doubling what is at hand
        // (a header read on is read on again), never past the largest
        // buffer kept.
        const qint64 nWant = qMin(m_nSize, qMax(nOffset + nBytes, 2 * qMax(nHave, HeadBytes)));
        // A QByteArray size is an int here, so a larger reach goes straight into pData and the
        // buffer stays as it was.
        if (nWant > qint64(0x7fffffff) - 1) {
            if (ReadIntoLargeArray(m_nFd, nOffset, pData, nBytes))
                return true;
            m_sIdentity.m_bSettled = false;
            return false;
        }
        m_qBytes.resize(int(nWant));
        if (!ReadIntoLargeArray(m_nFd, nHave, m_qBytes.data() + nHave, nWant - nHave)) {
            // Cutting back to nHave keeps Head() and later reads from seeing bytes that were never
            // filled.
            m_qBytes.resize(int(nHave));
            m_sIdentity.m_bSettled = false;
            return false;
        }
    }
    std::memcpy(pData, m_qBytes.constData() + nOffset, size_t(nBytes));
    return true;
}

bool CPlot3DHeaderCursor::ReadBytes(qint64 nBytes, void* pData)
{
    if (!m_qBytes.Read(m_nPosition, nBytes, pData)) {
        // In a file of 20 bytes, an 8-byte read at 16 fails and moves to 20, so a 4-byte read
        // after it fails as well. qMax keeps the position from moving back when it is already past
        // the end or when the size is -1.
        m_nPosition = qMax(m_nPosition, m_qBytes.Size());
        return false;
    }
    m_nPosition += nBytes;
    return true;
}

qint64 CPlot3DHeaderCursor::Integer(const SPlot3DFileFormat& sFormat, qint64 nDefault)
{
    // The templates pass the pointer first and ReadBytes takes the count first, hence the swapped
    // arguments.
    return ReadInteger([this](void* p, qint64 n) { return ReadBytes(n, p); }, sFormat, nDefault);
}

bool CPlot3DHeaderCursor::Integers(const SPlot3DFileFormat& sFormat, qint64 nCount, qint64* pValues)
{
    return ReadIntegers([this](void* p, qint64 n) { return ReadBytes(n, p); }, sFormat, nCount, pValues);
}

qint64 CPlot3DHeaderCursor::RecordMarker(const SPlot3DFileFormat& sFormat)
{
    return ReadMarker([this](void* p, qint64 n) { return ReadBytes(n, p); }, sFormat);
}
