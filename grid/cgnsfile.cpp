#include "grid/cgnsfile.h"

#include "core/debuglog.h"

#include <cgnsconfig.h>
#include <cgnslib.h>

#include <QRecursiveMutex>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// The library and the HDF5 beneath it keep global state and are not safe to
// use from two threads at once: an open file holds this lock until it is
// closed, so loads on the GUI thread and on pool threads take turns.
QRecursiveMutex& LibraryMutex()
{
    static QRecursiveMutex s_qMutex;
    return s_qMutex;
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

bool CCGNSFile::Open(const QString& sFileName)
{
    if (IsOpen())
        Close();
    int nHandle = -1;
    const QByteArray qName = sFileName.toLocal8Bit();
    LibraryMutex().lock();
    if (qName.isEmpty() || cg_open(qName.constData(), CG_MODE_READ, &nHandle) != CG_OK || nHandle < 0) {
        LibraryMutex().unlock();
        return false;
    }
    m_nHandle = nHandle;
    return true;
}

bool CCGNSFile::Close()
{
    if (!IsOpen())
        return false;
    const int nHandle = m_nHandle;
    m_nHandle = -1;
    const bool bClosed = cg_close(nHandle) == CG_OK;
    LibraryMutex().unlock();
    return bClosed;
}

QString CCGNSFile::LastError()
{
    QMutexLocker qLock(&LibraryMutex());
    const char* p = cg_get_error();
    return p ? QString::fromLocal8Bit(p) : QString();
}

bool CCGNSFile::Version(float& fVersion) const
{
    return IsOpen() && cg_version(m_nHandle, &fVersion) == CG_OK;
}

bool CCGNSFile::BaseCount(int& nCount) const
{
    nCount = 0;
    return IsOpen() && cg_nbases(m_nHandle, &nCount) == CG_OK && nCount >= 0;
}

bool CCGNSFile::BaseRead(int nBase, QString& sName, int& nCellDim, int& nPhysDim) const
{
    char cName[33] = {};
    if (!IsOpen() || cg_base_read(m_nHandle, nBase, cName, &nCellDim, &nPhysDim) != CG_OK)
        return false;
    sName = Name(cName);
    return true;
}

bool CCGNSFile::ZoneCount(int nBase, int& nCount) const
{
    nCount = 0;
    return IsOpen() && cg_nzones(m_nHandle, nBase, &nCount) == CG_OK && nCount >= 0;
}

bool CCGNSFile::ZoneRead(int nBase, int nZone, QString& sName, qint64 nSizes[3]) const
{
    // A structured 3-D zone reports nine sizes.
    cgsize_t nRaw[9] = {};
    char cName[33] = {};
    if (!IsOpen() || cg_zone_read(m_nHandle, nBase, nZone, cName, nRaw) != CG_OK)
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
    return IsOpen() && cg_ncoords(m_nHandle, nBase, nZone, &nCount) == CG_OK;
}

bool CCGNSFile::CoordInfo(int nBase, int nZone, int nCoord, int& nDataType, QString& sName) const
{
    CGNS_ENUMT(DataType_t) eType = CGNS_ENUMV(DataTypeNull);
    char cName[33] = {};
    if (!IsOpen() || cg_coord_info(m_nHandle, nBase, nZone, nCoord, &eType, cName) != CG_OK)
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
    return cg_coord_read(m_nHandle, nBase, nZone, sName.toLatin1().constData(), CGNS_ENUMV(RealDouble), &nMin,
                         &nMax, pOut)
        == CG_OK;
}

bool CCGNSFile::SectionCount(int nBase, int nZone, int& nCount) const
{
    nCount = 0;
    return IsOpen() && cg_nsections(m_nHandle, nBase, nZone, &nCount) == CG_OK;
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
        || cg_section_read(m_nHandle, nBase, nZone, nSection, cName, &eType, &nStart, &nEnd, &nBoundary, &nParent)
            != CG_OK)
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
    if (!IsOpen() || cg_ElementDataSize(m_nHandle, nBase, nZone, nSection, &n) != CG_OK || n < 0)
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
    if (cg_elements_read(m_nHandle, nBase, nZone, nSection, reinterpret_cast<cgsize_t*>(pOut), nullptr) != CG_OK)
        return false;
    WidenInPlace(pOut, nSize);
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
    if (cg_elements_partial_read(m_nHandle, nBase, nZone, nSection, cgsize_t(nFirst), cgsize_t(nLast),
                                 reinterpret_cast<cgsize_t*>(pOut), nullptr)
        != CG_OK)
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
    // The offsets are not used; the element count is checked against the data
    // size above, so this buffer is never sized from an unchecked number.
    std::vector<cgsize_t> qOffsets(size_t(nElements) + 1, 0);
    if (cg_poly_elements_read(m_nHandle, nBase, nZone, nSection, reinterpret_cast<cgsize_t*>(pOut),
                              qOffsets.data(), nullptr)
        != CG_OK)
        return false;
    WidenInPlace(pOut, nSize);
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

bool CCGNSFile::BocoCount(int nBase, int nZone, int& nCount) const
{
    nCount = 0;
    return IsOpen() && cg_nbocos(m_nHandle, nBase, nZone, &nCount) == CG_OK;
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
        || cg_boco_info(m_nHandle, nBase, nZone, nBoco, cName, &eType, &ePointSet, &nPoints, nNormalIndex,
                        &nNormalSize, &eNormalType, &nDataSets)
            != CG_OK)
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
    if (!IsOpen() || cg_boco_gridlocation_read(m_nHandle, nBase, nZone, nBoco, &eLocation) != CG_OK)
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
    if (cg_boco_read(m_nHandle, nBase, nZone, nBoco, nPoints, qNormals.data()) != CG_OK)
        return false;
    nFirst = nPoints[0];
    nLast = nPoints[1];
    return true;
}

bool CCGNSFile::SolutionCount(int nBase, int nZone, int& nCount) const
{
    nCount = 0;
    return IsOpen() && cg_nsols(m_nHandle, nBase, nZone, &nCount) == CG_OK;
}

bool CCGNSFile::FieldCount(int nBase, int nZone, int nSolution, int& nCount) const
{
    nCount = 0;
    return IsOpen() && cg_nfields(m_nHandle, nBase, nZone, nSolution, &nCount) == CG_OK && nCount >= 0;
}

bool CCGNSFile::FieldInfo(int nBase, int nZone, int nSolution, int nField, QString& sName) const
{
    char cName[33] = {};
    CGNS_ENUMT(DataType_t) eType = CGNS_ENUMV(DataTypeNull);
    if (!IsOpen() || cg_field_info(m_nHandle, nBase, nZone, nSolution, nField, &eType, cName) != CG_OK)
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
    return cg_field_read(m_nHandle, nBase, nZone, nSolution, sName.toLatin1().constData(), CGNS_ENUMV(RealDouble),
                         &nMin, &nMax, pOut)
        == CG_OK;
}
