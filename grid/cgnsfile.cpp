#include "grid/cgnsfile.h"

#include "core/debuglog.h"
#include "grid/fileidentity.h"

#include <cgns_io.h>
#include <cgnsconfig.h>
#include <cgnslib.h>
#include <hdf5.h>

#include <QFile>
#include <QSet>

#include <QHash>
#include <QPair>
#include <QRecursiveMutex>

#include <cstring>
#include <sys/stat.h>
#include <limits>
#include <vector>

namespace {

// The library keeps global state and is not safe to use from two threads at
// once: every call into it (and into the HDF5 beneath it, whose error
// printing it switches for the process) is made under this lock, one call
// at a time, so a long read on a pool thread holds the GUI thread's calls up
// for one call of it at most, never for the whole read.
QRecursiveMutex& LibraryMutex()
{
    static QRecursiveMutex s_qMutex;
    return s_qMutex;
}

// The library's text for the last call of this thread that failed (the
// library keeps one text for the process, which another thread's call may
// overwrite before this thread asks).
thread_local QString t_sCgnsError;

// Called with the lock held after a call that failed.
void KeepCgnsError()
{
    const char* p = cg_get_error();
    t_sCgnsError = p ? QString::fromLocal8Bit(p) : QString();
}

// One call of the library under its lock: true when it returned CG_OK.
template <typename F>
bool CgnsCall(F&& fnCall)
{
    QMutexLocker qLock(&LibraryMutex());
    if (fnCall() == CG_OK)
        return true;
    KeepCgnsError();
    return false;
}

bool Fits(qint64 n)
{
    if (n >= 0 && n <= qint64(std::numeric_limits<cgsize_t>::max()))
        return true;
    CDebugLog::Instance().Print(QString("CGNS request of %1 values refused: this CGNS library counts at most %2")
                                    .arg(n)
                                    .arg(qint64(std::numeric_limits<cgsize_t>::max())),
                                0, false, false);
    return false;
}

// The library wrote nCount cgsize_t values at the start of pData; widens them
// in place to 64 bits, last first, so no value is overwritten before it is read.
void WidenInPlace(qint64* pData, qint64 nCount)
{
    if (sizeof(cgsize_t) == sizeof(qint64))
        return;
    const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(pData);
    for (qint64 n = nCount - 1; n >= 0; --n) {
        cgsize_t v;
        std::memcpy(&v, pBytes + n * qint64(sizeof(cgsize_t)), sizeof(cgsize_t));
        pData[n] = qint64(v);
    }
}

// HDF5's error printing off for the scope (the CGNS library does the same
// for its own calls).
class CQuietHdf5Errors
{
public:
    CQuietHdf5Errors()
    {
        H5Eget_auto2(H5E_DEFAULT, &m_pFunc, &m_pData);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~CQuietHdf5Errors() { H5Eset_auto2(H5E_DEFAULT, m_pFunc, m_pData); }

private:
    H5E_auto2_t m_pFunc = nullptr;
    void* m_pData = nullptr;
};

// The library's file numbers (cgio) of the files open through this class.
QSet<int>& OwnedFileNumbers()
{
    static QSet<int> s_qNumbers;
    return s_qNumbers;
}

// A file that failed to open can leave the library's lower layer holding it
// open: such files pile up until no file opens, and the ADF layer then stops
// the program on an assertion. Closes every file of that layer that no open
// object of this class holds. Called with the library lock held.
void CloseAbandonedFiles()
{
    int nLast = 64;
    for (int n : OwnedFileNumbers())
        nLast = qMax(nLast, n + 64);
    for (int n = 1; n <= nLast; ++n) {
        int nType = 0;
        if (!OwnedFileNumbers().contains(n) && cgio_get_file_type(n, &nType) == CGIO_ERR_NONE
            && nType != CGIO_FILE_NONE)
            cgio_close_file(n);
    }
}

// The files open through this class, by device and inode, with the objects
// that use each (used with the library lock held). The library cannot have
// one file open twice: once a second handle of it is closed, the first one's
// close fails and leaves it open (a name through a link as well). So every
// open of a file that is open already, on whatever thread, shares its
// handle, and the last close closes it.
struct SOpenCgnsFile
{
    int m_nHandle = -1;
    int m_nUsers = 0;
    // The file as it was opened: a file rewritten in place since keeps its
    // device and inode, and the handle's view of it is stale.
    SFileIdentity m_sIdentity;
    // Further handles of the file that the library opened when it was
    // renamed over a name being opened: each is closed after m_nHandle (the
    // library fails m_nHandle's close once a later handle of the file is
    // closed), in the order they were opened.
    QVector<int> m_qLaterHandles;
};
QHash<QPair<quint64, quint64>, SOpenCgnsFile>& OpenCgnsFiles()
{
    static QHash<QPair<quint64, quint64>, SOpenCgnsFile> s_qFiles;
    return s_qFiles;
}

// The key of the file under the name (its device and inode) and its
// identity, settled or not as its status tells now (fileidentity.h); false
// when there is no such regular file.
bool CgnsFileKey(const QString& sFileName, QPair<quint64, quint64>& qKey, SFileIdentity& sIdentity)
{
    const qint64 nNow = FileIdentityClock();
    struct stat qStatus;
    if (::stat(QFile::encodeName(sFileName).constData(), &qStatus) != 0
        || !FileIdentityOfStatus(qStatus, nNow, sIdentity))
        return false;
    qKey = qMakePair(sIdentity.m_nDevice, sIdentity.m_nInode);
    return true;
}

// Called, when set, between a file's identity and the library's open of it.
void (*s_pfnBeforeLibraryOpen)(const QString&) = nullptr;

QString Name(const char* p)
{
    return QString::fromLocal8Bit(p, int(strnlen(p, 32)));
}

} // namespace

CCGNSFile::~CCGNSFile()
{
    if (IsOpen())
        Close();
}

qint64 CCGNSFile::MaxCount()
{
    return qint64(std::numeric_limits<cgsize_t>::max());
}

CCGNSFile::CHold::CHold(const QString& sFileName) : m_pFile(new CCGNSFile)
{
    m_pFile->Open(sFileName);
}

CCGNSFile::CHold::~CHold()
{
    delete m_pFile;
}

bool CCGNSFile::CHold::IsOpen() const
{
    return m_pFile->IsOpen();
}

bool CCGNSFile::Open(const QString& sFileName)
{
    if (IsOpen())
        Close();
    int nHandle = -1;
    const QByteArray qName = sFileName.toLocal8Bit();
    t_sCgnsError.clear();
    if (qName.isEmpty() || !HasCGNSFileHeader(sFileName))
        return false;
    // The file is identified under the lock, so that no open or close of
    // this class comes between, and again once the library has opened it by
    // name: a file replaced (renamed over) in between would otherwise be
    // filed under the key of the file it replaced. A replaced file is opened
    // afresh a few times, then refused.
    QMutexLocker qLock(&LibraryMutex());
    for (int nTry = 0; nTry < 3; ++nTry) {
        QPair<quint64, quint64> qKey;
        SFileIdentity sIdentity;
        if (!CgnsFileKey(sFileName, qKey, sIdentity))
            return false;
        auto it = OpenCgnsFiles().find(qKey);
        if (it != OpenCgnsFiles().end()) {
            // The library cannot hold a second handle of one file, so a file
            // rewritten in place while open is refused until its readers close.
            if (!it->m_sIdentity.SameContents(sIdentity)) {
                t_sCgnsError = QStringLiteral("the file changed on disk while it is being read; open it again "
                                              "once that read has ended");
                return false;
            }
            ++it->m_nUsers;
            m_nHandle = it->m_nHandle;
            m_sFileName = sFileName;
            m_qKey = qKey;
            m_sIdentity = sIdentity;
            return true;
        }
        if (s_pfnBeforeLibraryOpen)
            s_pfnBeforeLibraryOpen(sFileName);
        if (cg_open(qName.constData(), CG_MODE_READ, &nHandle) != CG_OK || nHandle < 0) {
            KeepCgnsError();
            CloseAbandonedFiles();
            return false;
        }
        SFileIdentity sOpened;
        if (!ReadFileIdentity(sFileName, sOpened) || !sOpened.SameContents(sIdentity)) {
            // What the library opened may not be the file identified. It is
            // taken for the file under the name now (the lock keeps out
            // every open and close of this class between): where that is
            // open through this class already, the new handle is a later
            // one of it, kept until that file's own is closed.
            auto itOpened = OpenCgnsFiles().find(qMakePair(sOpened.m_nDevice, sOpened.m_nInode));
            int nNumber = 0;
            if (itOpened != OpenCgnsFiles().end() && cg_get_cgio(nHandle, &nNumber) == CG_OK) {
                OwnedFileNumbers().insert(nNumber);
                itOpened->m_qLaterHandles << nHandle;
            } else {
                cg_close(nHandle);
            }
            nHandle = -1;
            continue;
        }
        // Its number is owned before the lock is let go: another thread's
        // failed open closes every file of the lower layer no object owns.
        int nNumber = 0;
        if (cg_get_cgio(nHandle, &nNumber) == CG_OK)
            OwnedFileNumbers().insert(nNumber);
        OpenCgnsFiles().insert(qKey, SOpenCgnsFile{nHandle, 1, sIdentity, {}});
        m_nHandle = nHandle;
        m_sFileName = sFileName;
        m_qKey = qKey;
        m_sIdentity = sIdentity;
        return true;
    }
    t_sCgnsError = QStringLiteral("the file was replaced on disk each time it was opened; open it again once it "
                                  "is no longer being written");
    return false;
}

void CCGNSFile::SetBeforeLibraryOpen(void (*pfnCall)(const QString& sFileName))
{
    QMutexLocker qLock(&LibraryMutex());
    s_pfnBeforeLibraryOpen = pfnCall;
}

bool CCGNSFile::HasCGNSFileHeader(const QString& sFileName)
{
    QFile qFile(sFileName);
    if (!qFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray qHead = qFile.read(512);
    // HDF5: its signature at 0 or at a power of two from 512 on (a user
    // block before it); the library's own test decides then.
    static const char s_cHdf5[8] = {'\x89', 'H', 'D', 'F', '\r', '\n', '\x1a', '\n'};
    const QByteArray qHdf5(s_cHdf5, 8);
    if (qHead.startsWith(qHdf5))
        return true;
    if (qFile.size() > 512) {
        QMutexLocker qLock(&LibraryMutex());
        CQuietHdf5Errors qQuiet;
        if (H5Fis_hdf5(QFile::encodeName(sFileName).constData()) > 0)
            return true;
    }
    // ADF: the header's text and its four tags, a known number format
    // and size ("LB": little-endian, 64-bit ...).
    if (qHead.size() < 106 || qHead.mid(4, 20) != "ADF Database Version" || qHead.mid(32, 4) != "AdF0"
        || qHead.mid(64, 4) != "AdF1" || qHead.mid(96, 4) != "AdF2" || qHead.mid(102, 4) != "AdF3")
        return false;
    return QByteArray("BLCN").contains(qHead[100]) && QByteArray("BL").contains(qHead[101]);
}

bool CCGNSFile::IsCGNSFile(const QString& sFileName)
{
    const QByteArray qName = QFile::encodeName(sFileName);
    if (qName.isEmpty() || !HasCGNSFileHeader(sFileName))
        return false;
    // Identified under the lock, as an open identifies the file.
    QMutexLocker qLock(&LibraryMutex());
    QPair<quint64, quint64> qKey;
    SFileIdentity sIdentity;
    if (!CgnsFileKey(sFileName, qKey, sIdentity))
        return false;
    // The library's test opens and closes the file: one open here already
    // (a read on another thread) would be left unable to close.
    if (OpenCgnsFiles().contains(qKey))
        return true;
    int nFileType = 0;
    const bool bCGNS = cg_is_cgns(qName.constData(), &nFileType) == CG_OK;
    // Its test opens the file through the lower layer: a file it refused
    // may be left open there.
    if (!bCGNS) {
        KeepCgnsError();
        CloseAbandonedFiles();
    }
    return bCGNS;
}

bool CCGNSFile::Close()
{
    if (!IsOpen())
        return false;
    const int nHandle = m_nHandle;
    m_nHandle = -1;
    m_sIdentity = SFileIdentity();
    QMutexLocker qLock(&LibraryMutex());
    if (m_nHdf5File >= 0) {
        CQuietHdf5Errors qQuiet;
        H5Fclose(hid_t(m_nHdf5File));
    }
    m_nHdf5File = -1;
    m_bHdf5Tried = false;
    auto it = OpenCgnsFiles().find(m_qKey);
    if (it != OpenCgnsFiles().end() && it->m_nHandle == nHandle && --it->m_nUsers > 0)
        return true;
    QVector<int> qLater;
    if (it != OpenCgnsFiles().end() && it->m_nHandle == nHandle) {
        qLater = it->m_qLaterHandles;
        OpenCgnsFiles().erase(it);
    }
    bool bClosed = true;
    for (int nClose : QVector<int>{nHandle} + qLater) {
        int nNumber = 0;
        if (cg_get_cgio(nClose, &nNumber) == CG_OK)
            OwnedFileNumbers().remove(nNumber);
        if (cg_close(nClose) != CG_OK) {
            KeepCgnsError();
            bClosed = false;
        }
    }
    return bClosed;
}

QString CCGNSFile::LastError()
{
    return t_sCgnsError;
}

bool CCGNSFile::Version(float& fVersion) const
{
    return IsOpen() && CgnsCall([&] { return cg_version(m_nHandle, &fVersion); });
}

bool CCGNSFile::BaseCount(int& nCount) const
{
    nCount = 0;
    return IsOpen() && CgnsCall([&] { return cg_nbases(m_nHandle, &nCount); }) && nCount >= 0;
}

bool CCGNSFile::BaseRead(int nBase, QString& sName, int& nCellDim, int& nPhysDim) const
{
    char cName[33] = {};
    if (!IsOpen() || !CgnsCall([&] { return cg_base_read(m_nHandle, nBase, cName, &nCellDim, &nPhysDim); }))
        return false;
    sName = Name(cName);
    return true;
}

bool CCGNSFile::ZoneCount(int nBase, int& nCount) const
{
    nCount = 0;
    return IsOpen() && CgnsCall([&] { return cg_nzones(m_nHandle, nBase, &nCount); }) && nCount >= 0;
}

bool CCGNSFile::ZoneRead(int nBase, int nZone, QString& sName, qint64 nSizes[3]) const
{
    // A structured 3-D zone reports nine sizes.
    cgsize_t nRaw[9] = {};
    char cName[33] = {};
    if (!IsOpen() || !CgnsCall([&] { return cg_zone_read(m_nHandle, nBase, nZone, cName, nRaw); }))
        return false;
    for (int n = 0; n < 3; ++n) {
        if (nRaw[n] < 0)
            return false;
        nSizes[n] = nRaw[n];
    }
    sName = Name(cName);
    return true;
}

bool CCGNSFile::CoordCount(int nBase, int nZone, int& nCount) const
{
    nCount = 0;
    return IsOpen() && CgnsCall([&] { return cg_ncoords(m_nHandle, nBase, nZone, &nCount); });
}

bool CCGNSFile::CoordInfo(int nBase, int nZone, int nCoord, int& nDataType, QString& sName) const
{
    CGNS_ENUMT(DataType_t) eType = CGNS_ENUMV(DataTypeNull);
    char cName[33] = {};
    if (!IsOpen() || !CgnsCall([&] { return cg_coord_info(m_nHandle, nBase, nZone, nCoord, &eType, cName); }))
        return false;
    nDataType = int(eType);
    sName = Name(cName);
    return true;
}

bool CCGNSFile::CoordRead(int nBase, int nZone, const QString& sName, qint64 nCount, double* pOut) const
{
    if (!IsOpen() || !pOut || nCount < 1 || !Fits(nCount))
        return false;
    const cgsize_t nMin = 1;
    const cgsize_t nMax = cgsize_t(nCount);
    const QByteArray qName = sName.toLatin1();
    return CgnsCall([&] {
        return cg_coord_read(m_nHandle, nBase, nZone, qName.constData(), CGNS_ENUMV(RealDouble), &nMin, &nMax, pOut);
    });
}

bool CCGNSFile::SectionCount(int nBase, int nZone, int& nCount) const
{
    nCount = 0;
    return IsOpen() && CgnsCall([&] { return cg_nsections(m_nHandle, nBase, nZone, &nCount); });
}

bool CCGNSFile::SectionRead(int nBase, int nZone, int nSection, SSection& sSection) const
{
    char cName[33] = {};
    CGNS_ENUMT(ElementType_t) eType = CGNS_ENUMV(ElementTypeNull);
    cgsize_t nStart = 0;
    cgsize_t nEnd = 0;
    int nBoundary = 0;
    int nParent = 0;
    if (!IsOpen()
        || !CgnsCall([&] {
               return cg_section_read(m_nHandle, nBase, nZone, nSection, cName, &eType, &nStart, &nEnd, &nBoundary,
                                      &nParent);
           }))
        return false;
    sSection.m_sName = Name(cName);
    sSection.m_nType = int(eType);
    sSection.m_nStart = nStart;
    sSection.m_nEnd = nEnd;
    return true;
}

bool CCGNSFile::ElementDataSize(int nBase, int nZone, int nSection, qint64& nSize) const
{
    cgsize_t n = 0;
    nSize = 0;
    if (!IsOpen() || !CgnsCall([&] { return cg_ElementDataSize(m_nHandle, nBase, nZone, nSection, &n); }) || n < 0)
        return false;
    nSize = n;
    return true;
}

bool CCGNSFile::ElementsRead(int nBase, int nZone, int nSection, qint64 nSize, qint64* pOut) const
{
    qint64 nActual = 0;
    // The library writes its stored array whole: make sure that is nSize.
    if (!pOut || nSize < 1 || !ElementDataSize(nBase, nZone, nSection, nActual) || nActual != nSize)
        return false;
    if (!CgnsCall([&] {
            return cg_elements_read(m_nHandle, nBase, nZone, nSection, reinterpret_cast<cgsize_t*>(pOut), nullptr);
        }))
        return false;
    WidenInPlace(pOut, nSize);
    return true;
}

bool CCGNSFile::ElementsReadRebased(int nBase, int nZone, int nSection, qint64 nSize, qint64* pOut,
                                    qint64 nVertices, bool& bInside, qint64& nOutside) const
{
    bInside = true;
    nOutside = 0;
    qint64 nActual = 0;
    if (!pOut || nSize < 1 || !ElementDataSize(nBase, nZone, nSection, nActual) || nActual != nSize)
        return false;
    if (!CgnsCall([&] {
            return cg_elements_read(m_nHandle, nBase, nZone, nSection, reinterpret_cast<cgsize_t*>(pOut), nullptr);
        }))
        return false;
    // Last first, as WidenInPlace: the library's values fill the front. An
    // entry outside is kept as read; the last one met is the first in order.
    const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(pOut);
    for (qint64 n = nSize - 1; n >= 0; --n) {
        cgsize_t v;
        std::memcpy(&v, pBytes + n * qint64(sizeof(cgsize_t)), sizeof(cgsize_t));
        const qint64 nValue = qint64(v);
        if (nValue < 1 || nValue > nVertices) {
            bInside = false;
            nOutside = nValue;
        }
        pOut[n] = nValue - 1;
    }
    return true;
}

bool CCGNSFile::ElementsPartialRead(int nBase, int nZone, int nSection, qint64 nFirst, qint64 nLast, int nNodes,
                                    qint64* pOut) const
{
    SSection sSection;
    int nExpected = 0;
    if (!pOut || nNodes < 1 || nFirst > nLast || !SectionRead(nBase, nZone, nSection, sSection)
        || nFirst < sSection.m_nStart || nLast > sSection.m_nEnd || !NodesPerElement(sSection.m_nType, nExpected)
        || nExpected != nNodes || nLast - nFirst + 1 > MaxCount() / nNodes)
        return false;
    if (!CgnsCall([&] {
            return cg_elements_partial_read(m_nHandle, nBase, nZone, nSection, cgsize_t(nFirst), cgsize_t(nLast),
                                            reinterpret_cast<cgsize_t*>(pOut), nullptr);
        }))
        return false;
    WidenInPlace(pOut, (nLast - nFirst + 1) * nNodes);
    return true;
}

bool CCGNSFile::PolyElementsRead(int nBase, int nZone, int nSection, qint64 nSize, qint64 nElements,
                                 qint64* pOut) const
{
    qint64 nActual = 0;
    if (!pOut || nSize < 1 || nElements < 0 || nElements > nSize
        || !ElementDataSize(nBase, nZone, nSection, nActual) || nActual != nSize)
        return false;
    // The library reads the stored offsets whole into an array it takes to
    // hold one more than the elements: a damaged file storing more is
    // refused here (a file without them, of an older form, has them made).
    qint64 nOffsets = 0;
    if (!StoredOffsetCount(nBase, nZone, nSection, nOffsets) || (nOffsets >= 0 && nOffsets != nElements + 1))
        return false;
    // The offsets are not used; the element count is checked against the data
    // size above, so this buffer is never sized from an unchecked number.
    std::vector<cgsize_t> qOffsets(size_t(nElements) + 1, 0);
    if (!CgnsCall([&] {
            return cg_poly_elements_read(m_nHandle, nBase, nZone, nSection, reinterpret_cast<cgsize_t*>(pOut),
                                         qOffsets.data(), nullptr);
        }))
        return false;
    WidenInPlace(pOut, nSize);
    return true;
}

bool CCGNSFile::StoredOffsetCount(int nBase, int nZone, int nSection, qint64& nCount) const
{
    nCount = -1;
    // The node's id is the lower layer's until released: one turn of the lock.
    QMutexLocker qLock(&LibraryMutex());
    QString sBase;
    QString sZone;
    int nCellDim = 0;
    int nPhysDim = 0;
    qint64 nSizes[3] = {};
    SSection sSection;
    int nNumber = 0;
    double dRoot = 0.0;
    if (!BaseRead(nBase, sBase, nCellDim, nPhysDim) || !ZoneRead(nBase, nZone, sZone, nSizes)
        || !SectionRead(nBase, nZone, nSection, sSection) || cg_get_cgio(m_nHandle, &nNumber) != CG_OK
        || cgio_get_root_id(nNumber, &dRoot) != CGIO_ERR_NONE)
        return false;
    const QByteArray qPath = QString("/%1/%2/%3/ElementStartOffset").arg(sBase, sZone, sSection.m_sName).toLocal8Bit();
    double dNode = 0.0;
    if (cgio_get_node_id(nNumber, dRoot, qPath.constData(), &dNode) != CGIO_ERR_NONE)
        return true; // none stored
    int nDims = 0;
    cgsize_t nDimensions[CGIO_MAX_DIMENSIONS] = {};
    const bool bRead = cgio_get_dimensions(nNumber, dNode, &nDims, nDimensions) == CGIO_ERR_NONE && nDims >= 0
        && nDims <= CGIO_MAX_DIMENSIONS;
    cgio_release_id(nNumber, dNode);
    if (!bRead)
        return false;
    qint64 nEntries = nDims > 0 ? 1 : 0;
    for (int d = 0; d < nDims; ++d) {
        if (nDimensions[d] < 0 || (nDimensions[d] > 0 && nEntries > MaxCount() / nDimensions[d]))
            return false;
        nEntries *= nDimensions[d];
    }
    nCount = nEntries;
    return true;
}

bool CCGNSFile::NodesPerElement(int nType, int& nCount)
{
    nCount = 0;
    if (nType < 0 || nType >= NofValidElementTypes)
        return false;
    QMutexLocker qLock(&LibraryMutex());
    return cg_npe(CGNS_ENUMT(ElementType_t)(nType), &nCount) == CG_OK && nCount >= 0;
}

int CCGNSFile::MaxNodesPerElement()
{
    static const int s_nMax = [] {
        int nMax = 0;
        for (int t = 0; t < NofValidElementTypes; ++t) {
            int n = 0;
            if (NodesPerElement(t, n))
                nMax = qMax(nMax, n);
        }
        return nMax;
    }();
    return s_nMax;
}

namespace {

// 1 stored, 0 not stored, -1 when HDF5 cannot tell (no such data set) in
// the open HDF5 file nFile.
int Hdf5DataStored(hid_t nFile, const QByteArray& qDataSet, qint64 nEntries)
{
    CQuietHdf5Errors qQuiet;
    int nResult = -1;
    const hid_t nSet = H5Dopen2(nFile, qDataSet.constData(), H5P_DEFAULT);
    if (nSet >= 0) {
        const hid_t nSpace = H5Dget_space(nSet);
        const hid_t nType = H5Dget_type(nSet);
        const hid_t nCreate = H5Dget_create_plist(nSet);
        const hssize_t nPoints = nSpace >= 0 ? H5Sget_simple_extent_npoints(nSpace) : -1;
        const size_t nTypeSize = nType >= 0 ? H5Tget_size(nType) : 0;
        H5D_space_status_t eStatus = H5D_SPACE_STATUS_ERROR;
        if (nPoints >= 0 && nTypeSize > 0 && nCreate >= 0 && H5Dget_space_status(nSet, &eStatus) >= 0) {
            if (nPoints < nEntries) {
                nResult = 0;
            } else if (H5Pget_external_count(nCreate) > 0) {
                nResult = -1;
            } else if (H5Pget_nfilters(nCreate) > 0) {
                nResult = eStatus == H5D_SPACE_STATUS_ALLOCATED ? 1 : 0;
            } else {
                const double dNeeded = double(nPoints) * double(nTypeSize);
                nResult = double(H5Dget_storage_size(nSet)) >= dNeeded ? 1 : 0;
            }
        }
        if (nCreate >= 0)
            H5Pclose(nCreate);
        if (nType >= 0)
            H5Tclose(nType);
        if (nSpace >= 0)
            H5Sclose(nSpace);
        H5Dclose(nSet);
    }
    return nResult;
}

// Whether the open HDF5 file is the file of this device and inode (false
// when its driver gives no descriptor to ask).
bool Hdf5FileIs(hid_t nFile, const QPair<quint64, quint64>& qKey)
{
    CQuietHdf5Errors qQuiet;
    const hid_t nAccess = H5Fget_access_plist(nFile);
    const bool bPlain = nAccess >= 0 && H5Pget_driver(nAccess) == H5FD_SEC2;
    if (nAccess >= 0)
        H5Pclose(nAccess);
    void* pHandle = nullptr;
    if (!bPlain || H5Fget_vfd_handle(nFile, H5P_DEFAULT, &pHandle) < 0 || !pHandle)
        return false;
    struct stat qStatus;
    return ::fstat(*static_cast<int*>(pHandle), &qStatus) == 0 && quint64(qStatus.st_dev) == qKey.first
        && quint64(qStatus.st_ino) == qKey.second;
}

} // namespace

bool CCGNSFile::DataStored(const QString& sNodePath, qint64 nEntries, int nEntryBytes) const
{
    if (!IsOpen() || nEntries < 0 || nEntryBytes < 1)
        return false;
    if (nEntries == 0)
        return true;
    QMutexLocker qLock(&LibraryMutex());
    if (!m_bHdf5Tried) {
        m_bHdf5Tried = true;
        const QByteArray qFile = m_sFileName.toLocal8Bit();
        CQuietHdf5Errors qQuiet;
        if (H5Fis_hdf5(qFile.constData()) > 0) {
            // Opened by name: looked into only when it is the file the
            // library has open, not one renamed over the name since.
            const hid_t nFile = H5Fopen(qFile.constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
            if (nFile >= 0 && !Hdf5FileIs(nFile, m_qKey))
                H5Fclose(nFile);
            else
                m_nHdf5File = nFile;
        }
    }
    // The HDF5 form keeps a node's values in its data set " data".
    const int nStored =
        m_nHdf5File >= 0 ? Hdf5DataStored(hid_t(m_nHdf5File), (sNodePath + "/ data").toUtf8(), nEntries) : -1;
    if (nStored >= 0)
        return nStored == 1;
    // The size of the file opened, as it was identified then.
    const auto it = OpenCgnsFiles().constFind(m_qKey);
    const qint64 nSize = it != OpenCgnsFiles().constEnd() ? it->m_sIdentity.m_nSize : 0;
    return double(nEntries) * double(nEntryBytes) <= double(nSize);
}

bool CCGNSFile::BocoCount(int nBase, int nZone, int& nCount) const
{
    nCount = 0;
    return IsOpen() && CgnsCall([&] { return cg_nbocos(m_nHandle, nBase, nZone, &nCount); });
}

bool CCGNSFile::BocoInfo(int nBase, int nZone, int nBoco, SBoco& sBoco) const
{
    char cName[33] = {};
    CGNS_ENUMT(BCType_t) eType = CGNS_ENUMV(BCTypeNull);
    CGNS_ENUMT(PointSetType_t) ePointSet = CGNS_ENUMV(PointSetTypeNull);
    cgsize_t nPoints = 0;
    int nNormalIndex[3] = {};
    cgsize_t nNormalSize = 0;
    CGNS_ENUMT(DataType_t) eNormalType = CGNS_ENUMV(DataTypeNull);
    int nDataSets = 0;
    if (!IsOpen()
        || !CgnsCall([&] {
               return cg_boco_info(m_nHandle, nBase, nZone, nBoco, cName, &eType, &ePointSet, &nPoints, nNormalIndex,
                                   &nNormalSize, &eNormalType, &nDataSets);
           }))
        return false;
    sBoco.m_sName = Name(cName);
    sBoco.m_nPointSetType = int(ePointSet);
    sBoco.m_nPointCount = nPoints;
    sBoco.m_nNormalListSize = nNormalSize;
    return true;
}

bool CCGNSFile::BocoGridLocation(int nBase, int nZone, int nBoco, int& nLocation) const
{
    CGNS_ENUMT(GridLocation_t) eLocation = CGNS_ENUMV(GridLocationNull);
    if (!IsOpen() || !CgnsCall([&] { return cg_boco_gridlocation_read(m_nHandle, nBase, nZone, nBoco, &eLocation); }))
        return false;
    nLocation = int(eLocation);
    return true;
}

bool CCGNSFile::BocoReadRange(int nBase, int nZone, int nBoco, const SBoco& sBoco, qint64& nFirst,
                              qint64& nLast) const
{
    if (!IsOpen() || sBoco.m_nPointCount != 2 || sBoco.m_nNormalListSize < 0
        || sBoco.m_nNormalListSize > (qint64(1) << 24))
        return false;
    // Two points of up to three indices each (structured zones have three).
    cgsize_t nPoints[6] = {};
    std::vector<double> qNormals(size_t(sBoco.m_nNormalListSize) + 3, 0.0);
    if (!CgnsCall([&] { return cg_boco_read(m_nHandle, nBase, nZone, nBoco, nPoints, qNormals.data()); }))
        return false;
    nFirst = nPoints[0];
    nLast = nPoints[1];
    return true;
}

bool CCGNSFile::SolutionCount(int nBase, int nZone, int& nCount) const
{
    nCount = 0;
    return IsOpen() && CgnsCall([&] { return cg_nsols(m_nHandle, nBase, nZone, &nCount); });
}

bool CCGNSFile::FieldCount(int nBase, int nZone, int nSolution, int& nCount) const
{
    nCount = 0;
    return IsOpen() && CgnsCall([&] { return cg_nfields(m_nHandle, nBase, nZone, nSolution, &nCount); }) && nCount >= 0;
}

bool CCGNSFile::FieldInfo(int nBase, int nZone, int nSolution, int nField, QString& sName) const
{
    char cName[33] = {};
    CGNS_ENUMT(DataType_t) eType = CGNS_ENUMV(DataTypeNull);
    if (!IsOpen() || !CgnsCall([&] { return cg_field_info(m_nHandle, nBase, nZone, nSolution, nField, &eType, cName); }))
        return false;
    sName = Name(cName);
    return true;
}

bool CCGNSFile::FieldRead(int nBase, int nZone, int nSolution, const QString& sName, qint64 nCount,
                          double* pOut) const
{
    if (!IsOpen() || !pOut || nCount < 1 || !Fits(nCount))
        return false;
    const cgsize_t nMin = 1;
    const cgsize_t nMax = cgsize_t(nCount);
    const QByteArray qName = sName.toLatin1();
    return CgnsCall([&] {
        return cg_field_read(m_nHandle, nBase, nZone, nSolution, qName.constData(), CGNS_ENUMV(RealDouble), &nMin,
                             &nMax, pOut);
    });
}
