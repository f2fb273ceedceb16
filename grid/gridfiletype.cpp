#include "grid/gridfiletype.h"

#include "grid/cgnsfile.h"
#include "grid/fileidentity.h"
#include "grid/gridmanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstdio>
#include <limits>

bool IsDoublePrecisionGridType(qint32 n)
{
    return (n >= 2 && n <= 5) || n == 10 || n == 11 || (n >= 14 && n <= 17) || n == 22 || n == 23
        || (n >= 26 && n <= 29) || (n >= 34 && n <= 37);
}

bool HasRecordMarkersGridType(qint32 n)
{
    switch (n) {
    case 2: case 3: case 6: case 7: case 14: case 15: case 18: case 19:
    case 26: case 27: case 30: case 31: case 34: case 35: case 38: case 39:
        return true;
    default:
        return false;
    }
}

bool IsPlainBinaryGridType(qint32 n)
{
    switch (n) {
    case 4: case 5: case 8: case 9: case 16: case 17: case 20: case 21:
    case 28: case 29: case 32: case 33: case 36: case 37: case 40: case 41: case 45:
        return true;
    default:
        return false;
    }
}

bool IsASCIIGridType(qint32 n)
{
    return (n >= 10 && n <= 13) || (n >= 22 && n <= 25) || n == 44;
}

bool IsMultiBlockGridType(qint32 n)
{
    return n >= 2 && n <= 40 && n % 2 == 0;
}

bool Is3DGridType(qint32 n)
{
    return (n >= 2 && n <= 13) || (n >= 26 && n <= 33);
}

bool HasBlankingGridType(qint32 n)
{
    return n >= 26 && n <= 41;
}

bool IsStructuredGridType(qint32 n)
{
    return n >= 2 && n <= 41;
}

SPlot3DFileFormat GetGridTypeFormat(qint32 nType)
{
    SPlot3DFileFormat s;
    s.m_bValid = true;
    s.m_nASCII = IsASCIIGridType(nType) ? 1 : 0;
    s.m_bSwap = false;
    s.m_nIntegerSize = 4;
    s.m_nRealSize = IsDoublePrecisionGridType(nType) ? 8 : 4;
    s.m_nRecordMarkerSize = (!IsASCIIGridType(nType) && HasRecordMarkersGridType(nType)) ? 4 : 0;
    s.m_bMultiBlock = IsMultiBlockGridType(nType);
    s.m_b3D = Is3DGridType(nType);
    s.m_bBlanking = HasBlankingGridType(nType);
    return s;
}

namespace {
struct SFileCloser
{
    FILE* p;
    ~SFileCloser()
    {
        if (p)
            std::fclose(p);
    }
};

FILE* OpenBinary(const QString& sFileName)
{
    return std::fopen(QFile::encodeName(sFileName).constData(), "rb");
}

bool InRange(qint64 n, qint64 nMax)
{
    return n >= 1 && n <= nMax;
}

// Reads the dimensions of every block and adds their data sizes to nExpected;
// false as soon as a value is unreadable or out of range or the sum passes F.
// The dimensions read are kept in pDimensions when given, and those of a
// block with a side out of range in pRefused.
bool AddBlockSizes(CPlot3DHeaderCursor& qCursor, const SPlot3DFileFormat& s, qint64 nBlocks, qint64 nFileSize,
                   qint64& nExpected, QVector<IVector3D>* pDimensions, IVector3D* pRefused = nullptr)
{
    const int d = s.m_b3D ? 3 : 2;
    for (qint64 b = 0; b < nBlocks; ++b) {
        qint64 n[3] = {1, 1, 1};
        if (!qCursor.Integers(s, d, n))
            return false;
        for (int a = 0; a < 3; ++a) {
            if (!InRange(n[a], MaxGridDimension)) {
                if (pRefused)
                    *pRefused = IVector3D(n[0], n[1], n[2]);
                return false;
            }
        }
        const qint64 P = n[0] * n[1] * n[2];
        nExpected += P * d * s.m_nRealSize;
        if (s.m_bBlanking)
            nExpected += P * s.m_nIntegerSize;
        if (nExpected > nFileSize)
            return false;
        if (pDimensions)
            pDimensions->append(IVector3D(n[0], n[1], n[2]));
    }
    return true;
}

SPlot3DFileFormat ProbeFormat(bool bDouble, bool bMultiBlock, bool b3D, bool bBlanking)
{
    SPlot3DFileFormat s;
    s.m_bValid = true;
    s.m_nASCII = 0;
    s.m_nRealSize = bDouble ? 8 : 4;
    s.m_bMultiBlock = bMultiBlock;
    s.m_b3D = b3D;
    s.m_bBlanking = bBlanking;
    return s;
}

// A layout found: its format and the block dimensions it read are what the
// readers take from then on.
void KeepProbedLayout(const QString& sFileName, const SPlot3DFileFormat& s, const QVector<IVector3D>& qDimensions)
{
    CGridManager* pManager = CGridManager::Instance();
    pManager->setCachedFileFormat(sFileName, s);
    pManager->setCachedFileDimensions(sFileName, qDimensions);
}

// A binary layout of integers of I bytes in the given byte order, with
// record markers of M bytes (0: none).
SPlot3DFileFormat BinaryFormat(bool bDouble, bool bMultiBlock, bool b3D, bool bBlanking, int M, int I, bool bSwap)
{
    SPlot3DFileFormat s = ProbeFormat(bDouble, bMultiBlock, b3D, bBlanking);
    s.m_bSwap = bSwap;
    s.m_nIntegerSize = qint8(I);
    s.m_nRecordMarkerSize = qint8(M);
    return s;
}

// A framed header's block count (1 for a single block; as read, unchecked
// but for being at least 1, with a count record) and the bytes of its
// records but for the blocks' points (nExpected; 0 for a count past
// MaxGridBlockCount); false where the markers frame no count.
bool ReadFramedCount(CPlot3DHeaderCursor& qCursor, const SPlot3DFileFormat& s, qint64& n, qint64& nExpected)
{
    const int d = s.m_b3D ? 3 : 2;
    const qint64 M = s.m_nRecordMarkerSize;
    const qint64 I = s.m_nIntegerSize;
    if (!s.m_bMultiBlock) {
        n = 1;
        nExpected = d * I + 4 * M;
        return true;
    }
    const qint64 nOpen = qCursor.RecordMarker(s);
    n = qCursor.Integer(s, -1);
    const qint64 nClose = qCursor.RecordMarker(s);
    if (nOpen != I || nClose != I || n < 1)
        return false;
    nExpected = n <= MaxGridBlockCount ? (2 * M + I) + (2 * M + n * d * I) + n * 2 * M : 0;
    return true;
}

// The probes of the binary variants, every layout read from the same bytes.
bool ProbePlainBinaryGrid(CPlot3DHeaderBytes& qBytes, const QString& sFileName, bool bDouble, bool bMultiBlock,
                          bool b3D, bool bBlanking)
{
    if (!qBytes.IsOpen())
        return false;
    const qint64 F = qBytes.Size();
    const int d = b3D ? 3 : 2;
    for (int I : {4, 8}) {
        for (bool bSwap : {false, true}) {
            const SPlot3DFileFormat s = BinaryFormat(bDouble, bMultiBlock, b3D, bBlanking, 0, I, bSwap);
            CPlot3DHeaderCursor qCursor(qBytes);
            qint64 n = 1;
            qint64 nExpected = 0;
            if (bMultiBlock) {
                n = qCursor.Integer(s, -1);
                if (!InRange(n, MaxGridBlockCount))
                    continue;
                nExpected = I + n * d * I;
            } else {
                nExpected = d * I;
            }
            if (nExpected > F)
                continue;
            QVector<IVector3D> qDimensions;
            if (!AddBlockSizes(qCursor, s, n, F, nExpected, &qDimensions))
                continue;
            if (nExpected == F) {
                KeepProbedLayout(sFileName, s, qDimensions);
                return true;
            }
        }
    }
    return false;
}

bool ProbeFramedRecordGrid(CPlot3DHeaderBytes& qBytes, const QString& sFileName, bool bDouble, bool bMultiBlock,
                           bool b3D, bool bBlanking)
{
    if (!qBytes.IsOpen())
        return false;
    const qint64 F = qBytes.Size();
    const int d = b3D ? 3 : 2;
    for (int M : {4, 8}) {
        for (int I : {4, 8}) {
            for (bool bSwap : {false, true}) {
                const SPlot3DFileFormat s = BinaryFormat(bDouble, bMultiBlock, b3D, bBlanking, M, I, bSwap);
                CPlot3DHeaderCursor qCursor(qBytes);
                qint64 n = 1;
                qint64 nExpected = 0;
                if (!ReadFramedCount(qCursor, s, n, nExpected) || n > MaxGridBlockCount)
                    continue;
                if (nExpected > F)
                    continue;
                if (qCursor.RecordMarker(s) != n * d * I)
                    continue;
                QVector<IVector3D> qDimensions;
                if (!AddBlockSizes(qCursor, s, n, F, nExpected, &qDimensions))
                    continue;
                if (qCursor.RecordMarker(s) != n * d * I)
                    continue;
                if (nExpected == F) {
                    KeepProbedLayout(sFileName, s, qDimensions);
                    return true;
                }
            }
        }
    }
    return false;
}
}

bool DetectPlainBinaryGrid(const QString& sFileName, bool bDouble, bool bMultiBlock, bool b3D, bool bBlanking)
{
    CPlot3DHeaderBytes qBytes(sFileName);
    return ProbePlainBinaryGrid(qBytes, sFileName, bDouble, bMultiBlock, b3D, bBlanking);
}

bool DetectFramedRecordGrid(const QString& sFileName, bool bDouble, bool bMultiBlock, bool b3D, bool bBlanking)
{
    CPlot3DHeaderBytes qBytes(sFileName);
    return ProbeFramedRecordGrid(qBytes, sFileName, bDouble, bMultiBlock, b3D, bBlanking);
}

SASCIIGridIndex& GetASCIIGridIndex()
{
    static SASCIIGridIndex s_qIndex;
    return s_qIndex;
}

namespace {
// Reads the block count (multi-block) and the dimensions of an ASCII grid
// file; false when they are missing or out of range.
bool ReadASCIIHeader(FILE* pFile, bool bMultiBlock, bool b3D, QVector<IVector3D>& qDimensions)
{
    int n = 1;
    if (bMultiBlock && (std::fscanf(pFile, "%d", &n) != 1 || !InRange(n, MaxGridBlockCount)))
        return false;
    for (int b = 0; b < n; ++b) {
        int i = 0, j = 0, k = 1;
        if (b3D) {
            if (std::fscanf(pFile, "%d %d %d", &i, &j, &k) != 3)
                return false;
        } else if (std::fscanf(pFile, "%d %d", &i, &j) != 2) {
            return false;
        }
        if (!InRange(i, MaxGridDimension) || !InRange(j, MaxGridDimension) || !InRange(k, MaxGridDimension))
            return false;
        qDimensions.append(IVector3D(i, j, k));
    }
    return true;
}
}

bool DetectASCIIGrid(const QString& sFileName, bool bMultiBlock, bool b3D)
{
    SASCIIGridIndex& qIndex = GetASCIIGridIndex();
    {
        QMutexLocker qLock(&qIndex.m_qMutex);
        if (qIndex.m_qFileNames.contains(sFileName))
            return true;
    }
    SFileCloser qFile{std::fopen(QFile::encodeName(sFileName).constData(), "rt")};
    if (!qFile.p)
        return false;
    QVector<IVector3D> qDimensions;
    if (!ReadASCIIHeader(qFile.p, bMultiBlock, b3D, qDimensions))
        return false;
    QVector<qint64> qOffsets;
    for (const IVector3D& n : qDimensions) {
        qOffsets.append(qint64(std::ftell(qFile.p)));
        const qint64 nValues = 3 * n.i * n.j * n.k;
        double dValue;
        for (qint64 v = 0; v < nValues; ++v) {
            if (std::fscanf(qFile.p, "%lf", &dValue) != 1)
                return false;
        }
    }
    double dExtra;
    if (std::fscanf(qFile.p, "%lf", &dExtra) == 1)
        return false;
    QMutexLocker qLock(&qIndex.m_qMutex);
    if (!qIndex.m_qFileNames.contains(sFileName)) {
        qIndex.m_qFileNames.append(sFileName);
        qIndex.m_qBlockOffsets.append(qOffsets);
    }
    return true;
}

namespace {
QString ReadFirstLine(const QString& sFileName, bool* pOpened = nullptr)
{
    QFile qFile(sFileName);
    const bool bOpened = qFile.open(QIODevice::ReadOnly | QIODevice::Text);
    if (pOpened)
        *pOpened = bOpened;
    if (!bOpened)
        return QString();
    QString sLine = QString::fromLocal8Bit(qFile.readLine(4096));
    while (sLine.endsWith('\n') || sLine.endsWith('\r'))
        sLine.chop(1);
    return sLine;
}
}

bool DetectStarCDVertexFile(const QString& sFileName)
{
    const qint64 F = QFileInfo(sFileName).size();
    if (F % 64 != 0 && F % 65 != 0)
        return false;
    const QStringList qParts = ReadFirstLine(sFileName).split(' ', Qt::SkipEmptyParts);
    return (qParts.isEmpty() ? QStringLiteral("-1") : qParts.first()) == QLatin1String("1");
}

bool DetectCGNSOrLayoutFile(const QString& sFileName, bool bMayBeLayout, bool bMayBeCGNS)
{
    if (bMayBeCGNS && CCGNSFile::IsCGNSFile(sFileName))
        return true;
    if (!bMayBeLayout)
        return false;
    bool bOpened = false;
    const QString sLine = ReadFirstLine(sFileName, &bOpened);
    return bOpened && sLine == QLatin1String("FIELDVIEW LAYOUT 1");
}

namespace {
// False when no ASCII header can read from these bytes: the first character
// after white space is no digit or sign (a binary file's first byte mostly).
// True when it might, and the text probe must tell.
bool MayBeASCIIGrid(const CPlot3DHeaderBytes& qBytes)
{
    const QByteArray& qHead = qBytes.Head();
    for (const char c : qHead) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
            continue;
        // Bytes above 127 may be white space in the locale's character set.
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || static_cast<unsigned char>(c) > 127;
    }
    // Only white space so far: the text probe reads on, unless that was all.
    return qHead.size() < qBytes.Size();
}

// False when the first line cannot begin with the vertex file's "1": its
// first byte after spaces (and carriage returns, which a text read may drop)
// is another.
bool MayBeStarCDVertexFile(const CPlot3DHeaderBytes& qBytes)
{
    const QByteArray& qHead = qBytes.Head();
    for (const char c : qHead)
        if (c != ' ' && c != '\r')
            return c == '1';
    return qHead.size() < qBytes.Size();
}

// False when the file does not begin with the layout file's first line
// (carriage returns aside).
bool MayBeLayoutFile(const CPlot3DHeaderBytes& qBytes)
{
    static const QByteArray s_qFirst("FIELDVIEW LAYOUT 1");
    const QByteArray& qHead = qBytes.Head();
    int nMatched = 0;
    for (int n = 0; n < qHead.size() && nMatched < s_qFirst.size(); ++n) {
        if (qHead[n] == '\r')
            continue;
        if (qHead[n] != s_qFirst[nMatched])
            return false;
        ++nMatched;
    }
    return nMatched == s_qFirst.size() || qHead.size() < qBytes.Size();
}

// False when the CGNS library cannot take the file for its own: an HDF5
// file has the HDF5 signature at its very start (the library looks for no
// user block), an ADF file the tag "AdF0" after its 32-byte version text.
// A head too short to hold either mark is no CGNS file.
bool MayBeCGNSFile(const CPlot3DHeaderBytes& qBytes)
{
    static const QByteArray s_qHdf5("\x89HDF\r\n\x1a\n", 8);
    static const QByteArray s_qAdf("AdF0");
    const QByteArray& qHead = qBytes.Head();
    return qHead.startsWith(s_qHdf5) || qHead.mid(32, 4) == s_qAdf;
}

bool DetectGridFileTypeIn(CPlot3DHeaderBytes& qBytes, const QString& sFileName, qint32 nType)
{
    if (IsStructuredGridType(nType)) {
        const bool bDouble = IsDoublePrecisionGridType(nType);
        const bool bMulti = IsMultiBlockGridType(nType);
        const bool b3D = Is3DGridType(nType);
        const bool bBlank = HasBlankingGridType(nType);
        if (IsPlainBinaryGridType(nType))
            return ProbePlainBinaryGrid(qBytes, sFileName, bDouble, bMulti, b3D, bBlank);
        if (HasRecordMarkersGridType(nType))
            return ProbeFramedRecordGrid(qBytes, sFileName, bDouble, bMulti, b3D, bBlank);
        if (IsASCIIGridType(nType)) {
            if (qBytes.IsOpen() && !MayBeASCIIGrid(qBytes)) {
                QMutexLocker qLock(&GetASCIIGridIndex().m_qMutex);
                return GetASCIIGridIndex().m_qFileNames.contains(sFileName);
            }
            return DetectASCIIGrid(sFileName, bMulti, b3D);
        }
        return false;
    }
    if (nType == 44)
        return (!qBytes.IsOpen() || MayBeStarCDVertexFile(qBytes)) && DetectStarCDVertexFile(sFileName);
    if (nType == 45)
        return DetectCGNSOrLayoutFile(sFileName, !qBytes.IsOpen() || MayBeLayoutFile(qBytes),
                                      !qBytes.IsOpen() || MayBeCGNSFile(qBytes));
    return false;
}
}

bool DetectGridFileType(const QString& sFileName, qint32 nType)
{
    CPlot3DHeaderBytes qBytes(sFileName);
    return DetectGridFileTypeIn(qBytes, sFileName, nType);
}

SPlot3DFileFormat GetGridFileFormat(const QString& sFileName, qint32 nType)
{
    CGridManager* pManager = CGridManager::Instance();
    SPlot3DFileFormat s = pManager->getFileFormat(sFileName);
    if (s.m_bValid)
        return s;
    if (IsStructuredGridType(nType) && !IsASCIIGridType(nType) && DetectGridFileType(sFileName, nType)) {
        s = pManager->getFileFormat(sFileName);
        if (s.m_bValid)
            return s;
    }
    return GetGridTypeFormat(nType);
}

namespace {
// What GetGridFileType found from a file's bytes alone: the binary code that
// fit first among the structured ones (0 when none did, -1 when not known:
// not tried, or a text or other probe of its own had a say), and whether no
// unstructured kind fits (0, else -1); with a code, the layout and block
// dimensions its probe read.
struct SGridFileFacts
{
    qint32 m_nStructured = -1;
    qint32 m_nUnstructured = -1;
    SPlot3DFileFormat m_sFormat;
    QVector<IVector3D> m_qDimensions;
};

CFileFactsStore<SGridFileFacts>& GridFileFacts()
{
    static CFileFactsStore<SGridFileFacts> s_qFacts;
    return s_qFacts;
}

// Keeps what a probe found, beside what a probe of the other kinds found
// before from the same file.
void KeepGridFileFacts(const SFileIdentity& sIdentity, const SGridFileFacts& sFound)
{
    if (!sIdentity.m_bSettled)
        return;
    SGridFileFacts s;
    GridFileFacts().Find(sIdentity, s);
    if (sFound.m_nStructured >= 0) {
        s.m_nStructured = sFound.m_nStructured;
        s.m_sFormat = sFound.m_sFormat;
        s.m_qDimensions = sFound.m_qDimensions;
    }
    if (sFound.m_nUnstructured >= 0)
        s.m_nUnstructured = sFound.m_nUnstructured;
    GridFileFacts().Keep(sIdentity, s);
}

// The answer of GetGridFileType from facts kept for the file under the
// name, as the probes would give it again (with their entries in the
// caches by name): false when they do not tell.
bool KeptGridFileType(CPlot3DProbeFile& qFile, bool bTryStructured, bool bTryUnstructured, qint32& nType)
{
    const QString& sFileName = qFile.FileName();
    SFileIdentity sIdentity;
    SGridFileFacts s;
    if (!qFile.Identity(sIdentity) || !GridFileFacts().Find(sIdentity, s))
        return false;
    if (bTryStructured) {
        if (s.m_nStructured < 0)
            return false;
        // The text codes before the one found answer by name from the index
        // of text grids, whatever the bytes.
        if (s.m_nStructured == 0 || s.m_nStructured > 13) {
            QMutexLocker qLock(&GetASCIIGridIndex().m_qMutex);
            if (GetASCIIGridIndex().m_qFileNames.contains(sFileName))
                return false;
        }
        if (s.m_nStructured > 0) {
            CGridManager* pManager = CGridManager::Instance();
            KeepProbedLayout(sFileName, s.m_sFormat, s.m_qDimensions);
            pManager->setCachedFileType(sFileName, s.m_nStructured);
            nType = s.m_nStructured;
            return true;
        }
    }
    if (bTryUnstructured && s.m_nUnstructured < 0)
        return false;
    nType = 0;
    return true;
}
} // namespace

qint32 GetGridFileType(const QString& sFileName, bool bTryStructured, bool bTryUnstructured)
{
    CPlot3DProbeFile qFile(sFileName);
    return GetGridFileType(qFile, bTryStructured, bTryUnstructured);
}

qint32 GetGridFileType(CPlot3DProbeFile& qFile, bool bTryStructured, bool bTryUnstructured)
{
    const QString& sFileName = qFile.FileName();
    CGridManager* pManager = CGridManager::Instance();
    const qint32 nCached = pManager->getCachedFileType(sFileName);
    if (nCached != 0)
        return nCached;
    if (!bTryStructured && !bTryUnstructured)
        return 0;
    qint32 nKept = 0;
    if (KeptGridFileType(qFile, bTryStructured, bTryUnstructured, nKept))
        return nKept;
    // One open and one read of the file's head serve every binary layout.
    // A regular file open under the name, when trimming leaves it as it
    // is, needs no look-up of its own to be known for a file.
    CPlot3DHeaderBytes& qBytes = qFile.Bytes();
    const QString sTrimmed = sFileName.trimmed();
    if (!(qBytes.IsOpen() && sTrimmed == sFileName) && !QFileInfo(sTrimmed).isFile())
        return 0;
    // What the bytes alone decide is kept for the file (a text probe reads
    // on and is left to decide every time).
    SGridFileFacts sFound;
    if (bTryStructured) {
        const bool bText = !qBytes.IsOpen() || MayBeASCIIGrid(qBytes);
        for (qint32 nType = 2; nType <= 41; ++nType) {
            if (!DetectGridFileTypeIn(qBytes, sFileName, nType))
                continue;
            pManager->setCachedFileType(sFileName, nType);
            if (!pManager->hasCachedFileFormat(sFileName))
                pManager->setCachedFileFormat(sFileName, GetGridTypeFormat(nType));
            if (!IsASCIIGridType(nType) && (nType < 10 || !bText)) {
                sFound.m_nStructured = nType;
                sFound.m_sFormat = pManager->getFileFormat(sFileName);
                sFound.m_qDimensions = pManager->getCachedFileDimensions(sFileName);
                KeepGridFileFacts(qBytes.Identity(), sFound);
            }
            return nType;
        }
        if (!bText)
            sFound.m_nStructured = 0;
    }
    if (bTryUnstructured) {
        for (qint32 nType : {44, 45}) {
            if (DetectGridFileTypeIn(qBytes, sFileName, nType)) {
                pManager->setCachedFileType(sFileName, nType);
                return nType;
            }
        }
        if (qBytes.IsOpen() && !MayBeStarCDVertexFile(qBytes) && !MayBeLayoutFile(qBytes) && !MayBeCGNSFile(qBytes))
            sFound.m_nUnstructured = 0;
    }
    if (sFound.m_nStructured == 0 || sFound.m_nUnstructured == 0)
        KeepGridFileFacts(qBytes.Identity(), sFound);
    return 0;
}

QVector<IVector3D> ReadGridDimensions(const QString& sFileName)
{
    CGridManager* pManager = CGridManager::Instance();
    QVector<IVector3D> qDimensions = pManager->getCachedFileDimensions(sFileName);
    if (!qDimensions.isEmpty())
        return qDimensions;
    const qint32 nType = GetGridFileType(sFileName, true, true);
    if (nType == 0)
        return qDimensions;
    // A binary probe keeps the dimensions it read.
    qDimensions = pManager->getCachedFileDimensions(sFileName);
    if (!qDimensions.isEmpty())
        return qDimensions;

    if (IsStructuredGridType(nType)) {
        const SPlot3DFileFormat s = GetGridFileFormat(sFileName, nType);
        if (s.m_nASCII) {
            SFileCloser qFile{std::fopen(QFile::encodeName(sFileName).constData(), "rt")};
            if (!qFile.p)
                return qDimensions;
            if (!ReadASCIIHeader(qFile.p, s.m_bMultiBlock, s.m_b3D, qDimensions))
                qDimensions.clear();
        } else {
            SFileCloser qFile{OpenBinary(sFileName)};
            if (!qFile.p)
                return qDimensions;
            const qint64 F = QFileInfo(sFileName).size();
            const int d = s.m_b3D ? 3 : 2;
            qint64 n = 1;
            ReadPlot3DRecordMarker(qFile.p, s);
            if (s.m_bMultiBlock) {
                n = ReadPlot3DInteger(qFile.p, s, 1);
                ReadPlot3DRecordMarker(qFile.p, s);
                ReadPlot3DRecordMarker(qFile.p, s);
            }
            // The file may have changed since it was probed: a count that the
            // file cannot hold gives no list rather than a huge one.
            if (InRange(n, MaxGridBlockCount) && n * d * s.m_nIntegerSize <= F) {
                for (qint64 b = 0; b < n; ++b) {
                    qint64 v[3] = {1, 1, 1};
                    ReadPlot3DIntegers(qFile.p, s, d, v);
                    qDimensions.append(IVector3D(v[0], v[1], v[2]));
                }
            }
        }
    } else if (nType == 44) {
        const qint64 F = QFileInfo(sFileName).size();
        qDimensions.append(IVector3D(F % 64 != 0 ? F / 65 : F / 64, 1, 1));
    }
    pManager->setCachedFileDimensions(sFileName, qDimensions);
    return qDimensions;
}

IVector3D ReadGridBlockDimensions(const QString& sFileName, qint64 nIndex)
{
    const QVector<IVector3D> qDimensions = ReadGridDimensions(sFileName);
    if (nIndex < 0 || nIndex >= qDimensions.size())
        return IVector3D(0, 0, 0);
    return qDimensions.at(int(nIndex));
}

QString UnreadableGridFileReason(const QString& sFileName)
{
    if (!QFileInfo(sFileName).isFile() || !ReadGridDimensions(sFileName).isEmpty())
        return QString();
    const auto fnTr = [](const char* szText) { return QCoreApplication::translate("GridFile", szText); };
    CPlot3DHeaderBytes qBytes(sFileName);
    if (!qBytes.IsOpen())
        return fnTr("it cannot be opened");
    const qint64 F = qBytes.Size();
    const int d = 3;
    for (bool bMultiBlock : {true, false})
        for (int M : {4, 8})
            for (int I : {4, 8})
                for (bool bSwap : {false, true}) {
                    // The least size the header allows: single precision,
                    // no blanking.
                    const SPlot3DFileFormat s = BinaryFormat(false, bMultiBlock, true, false, M, I, bSwap);
                    CPlot3DHeaderCursor qCursor(qBytes);
                    qint64 n = 1;
                    qint64 nLeast = 0;
                    if (!ReadFramedCount(qCursor, s, n, nLeast))
                        continue;
                    if (n > MaxGridBlockCount)
                        return fnTr("its header names %1 blocks, more than the %2 a grid file may hold")
                            .arg(n)
                            .arg(MaxGridBlockCount);
                    if (qCursor.RecordMarker(s) != n * d * I)
                        continue;
                    QVector<IVector3D> qDimensions;
                    IVector3D v;
                    if (!AddBlockSizes(qCursor, s, n, std::numeric_limits<qint64>::max(), nLeast, &qDimensions, &v)) {
                        if (v.i >= 1 && v.j >= 1 && v.k >= 1)
                            return fnTr("its block %1 is %2 x %3 x %4 points, more than the %5 a side a grid file "
                                        "may hold")
                                .arg(qDimensions.size() + 1)
                                .arg(v.i)
                                .arg(v.j)
                                .arg(v.k)
                                .arg(MaxGridDimension);
                        continue;
                    }
                    if (qCursor.RecordMarker(s) != n * d * I)
                        continue;
                    if (F < nLeast && n == 1)
                        return fnTr("it ends after %1 bytes, before the points of its block: the file was cut short")
                            .arg(F);
                    if (F < nLeast)
                        return fnTr("it ends after %1 bytes, before the points of its %2 blocks: the file was cut "
                                    "short")
                            .arg(F)
                            .arg(n);
                }
    return fnTr("it is no grid file of a kind this program reads");
}
