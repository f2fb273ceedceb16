// CGNS grid loading and the CGNS file queries.
#include "grid/unstructuredgridio.h"

#include "core/debuglog.h"
#include "grid/cgnsfile.h"
#include "grid/fileidentity.h"
#include "grid/fvlayout.h"
#include "grid/largearray.h"
#include "grid/unstructuredgrid.h"

#include <QDebug>
#include <QMutex>

#include <cstdio>
#include <memory>
#include <new>

namespace {

void Log(const QString& sText, int nLevel)
{
    CDebugLog::Instance().Print(sText, nLevel, false, false);
}

// Goes to stdout rather than to the log, and is flushed so the line appears at once. It is a
// notice and not a failure: the callers skip the polyhedral data and carry on.
void PrintPolyhedraUnsupported()
{
    std::fputs("Polyhedral elements (NGON/NFACE) are unsupported CGNS elements types\n", stdout);
    std::fflush(stdout);
}

// The types a typed section can supply as cells. ReadCGNSGridSizes counts cells with this test and
// ReadTypedCells reads them with it, so the record count and the cells filled rest on the same
// choice. MIXED is left out because its types stand in the data, entry by entry.
bool IsVolumeType(int nType)
{
    return nType == CCGNSFile::ElementTetra4 || nType == CCGNSFile::ElementPyra5 || nType == CCGNSFile::ElementPenta6
        || nType == CCGNSFile::ElementHexa8;
}

// The types a boundary patch can be gathered from in the typed format. Points and lines count as
// well as triangles and quadrilaterals, so a patch need not be a surface.
bool IsFaceType(int nType)
{
    return nType == CCGNSFile::ElementNode || nType == CCGNSFile::ElementBar2 || nType == CCGNSFile::ElementTri3
        || nType == CCGNSFile::ElementQuad4;
}

bool IsPolyhedral(int nType)
{
    return nType == CCGNSFile::ElementNGon || nType == CCGNSFile::ElementNFace;
}

template <typename T>
bool Resize(std::vector<T>& q, qint64 n)
{
    // Replaces the whole content with n zero values and turns a failed allocation into false, so
    // callers can report it. A negative n becomes a huge size_t, which exceeds what a vector can
    // hold and ends in the length_error branch.
    try {
        q.assign(size_t(n), T());
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

typedef QMap<QString, QVector<QVector<qint64>>> SPatchMap;

// The connectivity of the typed volume sections the last section check read
// whole (0-based, every entry checked to lie among the zone's vertices),
// kept for the load of that file's zones, which takes each array instead of
// reading it again. Kept only from a settled file (fileidentity.h) and given
// only to a load of the file under the same identity: a file written since
// is read anew. The next check replaces it all; a load takes what it uses.
class CCheckedConnectivity
{
public:
    static CCheckedConnectivity& Instance()
    {
        static CCheckedConnectivity s_qInstance;
        return s_qInstance;
    }
    void Clear()
    {
        // The arrays are swapped into a local that outlives the inner block, so the lock is
        // released before their memory is freed. Another thread does not wait while large arrays
        // are given back.
        std::vector<SSection> qOld;
        {
            QMutexLocker qLock(&m_qMutex);
            qOld.swap(m_qSections);
            m_sIdentity = SFileIdentity();
        }
    }
    // Starts keeping arrays of the file under sIdentity (none unless settled).
    void Begin(const SFileIdentity& sIdentity)
    {
        // Clear locks the same mutex, which is not recursive. It has to run before the lock below
        // is taken, or this call would block itself.
        Clear();
        QMutexLocker qLock(&m_qMutex);
        m_sIdentity = sIdentity;
    }
    void Keep(int nBase, int nZone, int nSection, qint64 nVertices, CLargeArray<qint64>&& qData)
    {
        QMutexLocker qLock(&m_qMutex);
        // Without a settled identity, or with an array that holds no memory, nothing is moved and
        // the array stays with the caller, who frees it. The load then finds nothing here and
        // reads the section itself.
        if (m_sIdentity.m_bSettled && qData.data())
            m_qSections.push_back(SSection{nBase, nZone, nSection, nVertices, std::move(qData)});
    }
    // The kept array of nSize entries of the section, empty when there is none.
    CLargeArray<qint64> Take(const SFileIdentity& sIdentity, int nBase, int nZone, int nSection, qint64 nVertices,
                             qint64 nSize)
    {
        CLargeArray<qint64> qTaken;
        QMutexLocker qLock(&m_qMutex);
        // An empty result is the normal answer for a file that was not checked or has been written
        // since. The caller tells it by data() being null and reads the section from the file.
        if (m_qSections.empty() || !m_sIdentity.SameContents(sIdentity))
            return qTaken;
        for (size_t n = 0; n < m_qSections.size(); ++n) {
            SSection& q = m_qSections[n];
            if (q.m_nBase != nBase || q.m_nZone != nZone || q.m_nSection != nSection)
                continue;
            // The section's numbers alone do not prove that the array fits. It was checked against
            // q.m_nVertices, so with another vertex count its entries could point outside the
            // zone, and with another size the cell pointers could run past it.
            if (q.m_nVertices == nVertices && q.m_qData.size() == nSize)
                qTaken = std::move(q.m_qData);
            // The entry goes whether or not its array was handed over, so an array is given out
            // once. A second request for the same section comes back empty. The loop must end
            // here, since the erase moves the later elements and makes q stale.
            m_qSections.erase(m_qSections.begin() + qint64(n));
            break;
        }
        return qTaken;
    }

private:
    struct SSection
    {
        int m_nBase;
        int m_nZone;
        int m_nSection;
        qint64 m_nVertices;
        CLargeArray<qint64> m_qData;
    };
    // Guards the identity and the sections together: the arrays mean nothing without the identity
    // they were read under.
    QMutex m_qMutex;
    SFileIdentity m_sIdentity;
    std::vector<SSection> m_qSections;
};

// What one file's read needs to know and fill.
struct SReadContext
{
    CUnstructuredGrid* m_pGrid = nullptr;
    int m_nBase = 1;
    int m_nZone = 1;
    qint64 m_nVertexOffset = 0; // vertices of the files before this one
    qint64 m_nFileVertices = 0; // vertices of this file's zone
    // Index of the next free cell record. It runs on across the files of one load and is not reset
    // between them, so the cells of the second file follow those of the first.
    qint64 m_nNextCell = 0;
    // Number of cell records allocated in the grid, the limit FillCell holds m_nNextCell to.
    qint64 m_nCellCount = 0;
    // Points to a map owned by ReadCGNSUnstructured. The files of one load share it, so patches of
    // the same name in different files grow into one.
    SPatchMap* m_pPatches = nullptr;
    // The identity of this file when its read began (the checked arrays).
    SFileIdentity m_sIdentity;
    // The reason set by the helper that found a problem, logged once by ReadCGNSGridFiles. It
    // stays empty when a library call failed and no helper described it.
    QString m_sError;
};

// Checks and turns a 1-based vertex number of this file into a 0-based one.
bool TakeVertex(SReadContext& s, qint64& nVertex)
{
    // The number is changed in place, and left as it was when refused. With 8 vertices, 1 becomes
    // 0 and 8 becomes 7, while 0 and 9 are refused.
    if (nVertex < 1 || nVertex > s.m_nFileVertices) {
        s.m_sError = QString("Vertex number %1 lies outside 1 to %2").arg(nVertex).arg(s.m_nFileVertices);
        return false;
    }
    nVertex -= 1;
    return true;
}

// bRebased: the vertices are 0-based and checked already.
bool FillCell(SReadContext& s, qint64* pNodes, int nCount, int nType, bool bRebased = false)
{
    // The records were allocated from the counts of an earlier pass over the files. This test
    // comes before the write below, so data that yields more cells than were counted ends the load
    // instead of writing past the records.
    if (s.m_nNextCell >= s.m_nCellCount) {
        s.m_sError = QString("More volume cells than the %1 counted").arg(s.m_nCellCount);
        return false;
    }
    // Works in place on the caller's array, which is the one the cell will point to. With bRebased
    // the loop does not run at all: a second conversion would take one off each number again.
    for (int v = 0; v < nCount && !bRebased; ++v)
        if (!TakeVertex(s, pNodes[v]))
            return false;
    // The cell keeps a pointer into the connectivity and no copy, so the array must live as long
    // as the cells do. Its vertices stay numbered within their own file with the offset stored
    // beside them, unlike a patch face, where AppendFace adds the offset to each number.
    SUnstructuredCell& sCell = s.m_pGrid->CellRecords()[size_t(s.m_nNextCell++)];
    sCell.m_pNodes = pNodes;
    sCell.m_nNodeCount = nCount;
    sCell.m_nElementType = nType;
    sCell.m_nNodeOffset = s.m_nVertexOffset;
    return true;
}

// Walks MIXED entries (a type, then that type's vertices). pElement is
// called once per element that is not polyhedral; entries of a type the
// library does not know, and elements that run past the data, fail.
template <typename F>
bool WalkMixed(SReadContext& s, qint64* pData, qint64 nSize, const QString& sSection, F fElement)
{
    // nPos stands on a type entry at the start of each round. For a tetrahedron followed by a
    // hexahedron it goes 0, then 5 (one type and 4 vertices), then 14 (one type and 8 vertices),
    // which is the end of 14 entries. The callback gets a pointer into pData and may change the
    // vertices there, as FillCell does.
    qint64 nPos = 0;
    while (nPos < nSize) {
        const qint64 nType = pData[nPos];
        int nNodes = 0;
        if (IsPolyhedral(int(nType))) {
            PrintPolyhedraUnsupported();
            nPos += 1;
            continue;
        }
        // The range is tested on the 64-bit value first, so NodesPerElement gets a number that the
        // cast to int has not altered. A type without a positive vertex count is refused too,
        // since the walk could not tell where the next element starts.
        if (nType < CCGNSFile::ElementNode || nType > 0xffff || !CCGNSFile::NodesPerElement(int(nType), nNodes)
            || nNodes < 1) {
            std::printf("gridio:%d ReadBCAndCellsMixedFormat() %s\n", __LINE__,
                        CCGNSFile::LastError().toLocal8Bit().constData());
            std::fflush(stdout);
            s.m_sError = QString("section %1: unknown element type %2 at entry %3 of its MIXED data")
                             .arg(sSection)
                             .arg(nType)
                             .arg(nPos + 1);
            return false;
        }
        // Compares with the entries left after the type entry. At nPos 5 of 10 entries, 4 are
        // left: a tetrahedron fits and a pyramid does not. Without this the callback would read
        // past the end of the array.
        if (nNodes > nSize - nPos - 1) {
            s.m_sError = QString("section %1: the element of type %2 at entry %3 runs past the end of its %4 "
                                 "entries")
                             .arg(sSection)
                             .arg(nType)
                             .arg(nPos + 1)
                             .arg(nSize);
            return false;
        }
        // The callback reports its own failure through what it shares with its owner; the walk
        // adds no message for it and stops.
        if (!fElement(int(nType), pData + nPos + 1, nNodes))
            return false;
        nPos += 1 + nNodes;
    }
    return true;
}

bool ReadPolySection(const CCGNSFile& sFile, SReadContext& s, int nBase, int nZone, int nSection,
                     const CCGNSFile::SSection& sSection, qint64 nSize, qint64* pOut)
{
    // Reads a whole MIXED section, types and vertices together, into pOut, which must have room
    // for nSize entries. The failure is logged here in general terms and again, with the section's
    // name, when the reason in the context is logged.
    if (!sFile.PolyElementsRead(nBase, nZone, nSection, nSize, sSection.ElementCount(), pOut)) {
        Log("Failure on reading polygons", 0);
        s.m_sError = QString("Could not read the elements of section %1").arg(sSection.m_sName);
        return false;
    }
    return true;
}

bool DataSize(const CCGNSFile& sFile, SReadContext& s, int nBase, int nZone, int nSection, qint64& nSize)
{
    if (!sFile.ElementDataSize(nBase, nZone, nSection, nSize)) {
        Log("Failure on reading polygons", 0);
        s.m_sError = QString("Could not read the data size of section %1").arg(nSection);
        return false;
    }
    return true;
}

// The node path of a section of (base, zone); empty when their names
// cannot be read.
QString SectionNodePath(const CCGNSFile& sFile, int nBase, int nZone, const QString& sSection)
{
    // For base "B", zone "Z" and section "S" the result is "/B/Z/S". The names go in through one
    // arg call, so a percent sign and digit inside a name is not taken for a placeholder.
    // ZoneVertexProblem passes "GridCoordinates" as the last part to reach that node of the zone.
    QString sBase;
    QString sZone;
    int nCellDim = 0;
    int nPhysDim = 0;
    qint64 nSizes[3] = {};
    if (!sFile.BaseRead(nBase, sBase, nCellDim, nPhysDim) || !sFile.ZoneRead(nBase, nZone, sZone, nSizes))
        return QString();
    return QString("/%1/%2/%3").arg(sBase, sZone, sSection);
}

// Why a section's declared connectivity size cannot be taken (empty when
// it can): a typed section holds exactly its elements' vertices, a MIXED one
// no more than its elements can have, and the file must store every entry
// declared. Nothing is sized from the declaration before this holds.
QString SectionSizeProblem(const CCGNSFile& sFile, int nBase, int nZone, const CCGNSFile::SSection& sSection,
                           qint64 nSize)
{
    // A size of zero is no problem in itself, and the readers skip such a section. Where elements
    // are declared with no data, the callers' comparisons of element count and size catch it.
    if (nSize <= 0)
        return QString();
    const qint64 nElements = sSection.ElementCount();
    int nNodes = 0;
    // Each element of a MIXED section takes one entry for its type, so the element count is a
    // lower bound for the size. The upper bound gives each element the largest vertex count the
    // library knows plus that type entry.
    if (sSection.m_nType == CCGNSFile::ElementMixed) {
        if (nElements > nSize)
            return QString("its %1 elements need more than its %2 connectivity entries").arg(nElements).arg(nSize);
        const qint64 nMost = nElements * (1 + CCGNSFile::MaxNodesPerElement());
        if (nSize > nMost)
            return QString("its connectivity declares %1 entries, more than its %2 elements can have (%3)")
                .arg(nSize)
                .arg(nElements)
                .arg(nMost);
    } else if (!IsPolyhedral(sSection.m_nType) && CCGNSFile::NodesPerElement(sSection.m_nType, nNodes) && nNodes > 0
               && nSize != nElements * nNodes) {
        // For example, 100 hexahedra must declare exactly 800 entries, and 799 or 801 are refused.
        // Polyhedral sections and types without a positive vertex count pass by this test and meet
        // just the storage test below.
        return QString("its connectivity declares %1 entries where its %2 elements of %3 vertices have %4")
            .arg(nSize)
            .arg(nElements)
            .arg(nNodes)
            .arg(nElements * nNodes);
    }
    const QString sPath = SectionNodePath(sFile, nBase, nZone, sSection.m_sName);
    // Entries are stored as 32-bit integers at least.
    if (sPath.isEmpty() || !sFile.DataStored(sPath + "/ElementConnectivity", nSize, 4))
        return QString("its connectivity declares %1 entries, more than the file holds").arg(nSize);
    return QString();
}

// Why a zone's declared vertex count cannot be taken (empty when it can):
// every coordinate array must store a value per vertex.
QString ZoneVertexProblem(const CCGNSFile& sFile, int nBase, int nZone, qint64 nVertices)
{
    // A zone without vertices passes here. ReadCGNSUnstructured refuses the load later if the
    // vertices of all its files add up to none.
    if (nVertices <= 0)
        return QString();
    int nCoords = 0;
    if (!sFile.CoordCount(nBase, nZone, nCoords) || nCoords < 1)
        return QString("its %1 vertices have no coordinates").arg(nVertices);
    const QString sZone = SectionNodePath(sFile, nBase, nZone, "GridCoordinates");
    for (int c = 1; c <= nCoords; ++c) {
        int nType = 0;
        QString sName;
        if (!sFile.CoordInfo(nBase, nZone, c, nType, sName))
            return QString("its coordinate array %1 cannot be read: %2").arg(c).arg(CCGNSFile::LastError());
        // Four bytes per value is the lower limit, that of single precision. That the arrays are
        // double precision is tested elsewhere, in ZoneProblem for the check and in
        // ReadCGNSCoordinates for the load.
        if (sZone.isEmpty() || !sFile.DataStored(sZone + "/" + sName, nVertices, 4))
            return QString("its coordinate %1 declares %2 values, more than the file holds").arg(sName).arg(nVertices);
    }
    return QString();
}

// The same as a read failure: the reason goes to the context.
bool CheckSectionSize(const CCGNSFile& sFile, SReadContext& s, int nBase, int nZone,
                      const CCGNSFile::SSection& sSection, qint64 nSize)
{
    const QString sProblem = SectionSizeProblem(sFile, nBase, nZone, sSection, nSize);
    if (sProblem.isEmpty())
        return true;
    s.m_sError = QString("section %1: %2").arg(sSection.m_sName, sProblem);
    return false;
}

// Appends one face per element to the patch (vertex numbers made grid vertex
// indices).
bool AppendFace(SReadContext& s, QVector<QVector<qint64>>& qFaces, const qint64* pNodes, int nCount)
{
    // Each number is converted in a local copy and the source array stays 1-based. The face joins
    // the patch after all its vertices have passed, so a refused element leaves no partial face.
    // With 100 vertices in the files before, number 5 becomes 4 and is stored as 104.
    QVector<qint64> qFace(nCount);
    for (int v = 0; v < nCount; ++v) {
        qint64 n = pNodes[v];
        if (!TakeVertex(s, n))
            return false;
        qFace[v] = n + s.m_nVertexOffset;
    }
    qFaces.append(qFace);
    return true;
}

bool ReadTypedPatches(const CCGNSFile& sFile, SReadContext& s, int nBase, int nZone)
{
    // In the typed format a patch is a boundary condition that names a range of element numbers.
    // For each condition the zone's sections are searched for face elements in that range. The
    // first condition of another form ends the load, as does the first unreadable one.
    int nBocos = 0;
    int nSections = 0;
    if (!sFile.BocoCount(nBase, nZone, nBocos) || !sFile.SectionCount(nBase, nZone, nSections))
        return false;
    for (int b = 1; b <= nBocos; ++b) {
        CCGNSFile::SBoco sBoco;
        int nLocation = 0;
        if (!sFile.BocoInfo(nBase, nZone, b, sBoco) || !sFile.BocoGridLocation(nBase, nZone, b, nLocation))
            return false;
        if (nLocation != CCGNSFile::LocationFaceCenter) {
            Log(QString("Check failed: FaceCenter != location. location=%1 for BC %2 in zone %3")
                    .arg(nLocation)
                    .arg(sBoco.m_sName)
                    .arg(nZone),
                0);
            s.m_sError = QString("Boundary condition %1 is not located at face centres").arg(sBoco.m_sName);
            return false;
        }
        if (sBoco.m_nPointSetType != CCGNSFile::PointSetPointRange || sBoco.m_nPointCount != 2) {
            Log(QString("Check failed: PointRange check. ptset_type=%1 npnts=%2 for BC %3 in zone %4")
                    .arg(sBoco.m_nPointSetType)
                    .arg(sBoco.m_nPointCount)
                    .arg(sBoco.m_sName)
                    .arg(nZone),
                0);
            s.m_sError = QString("Boundary condition %1 is no range of two points").arg(sBoco.m_sName);
            return false;
        }
        qint64 nFirst = 0;
        qint64 nLast = 0;
        if (!sFile.BocoReadRange(nBase, nZone, b, sBoco, nFirst, nLast))
            return false;
        // The lookup creates the patch if it is new, so a condition that matches no face still
        // gives the grid a patch with its name. The map is not touched again until the next
        // condition, which keeps the reference valid through the section loop.
        QVector<QVector<qint64>>& qFaces = (*s.m_pPatches)[sBoco.m_sName];
        for (int n = 1; n <= nSections; ++n) {
            CCGNSFile::SSection sSection;
            if (!sFile.SectionRead(nBase, nZone, n, sSection))
                return false;
            // Both ranges include their ends, so a section that shares a single element with the
            // condition is still read.
            if (sSection.m_nEnd < nFirst || sSection.m_nStart > nLast)
                continue;
            if (IsPolyhedral(sSection.m_nType)) {
                PrintPolyhedraUnsupported();
                continue;
            }
            // Volume and MIXED sections inside the range are passed over without a message, as
            // they give no patch faces here.
            if (!IsFaceType(sSection.m_nType))
                continue;
            qint64 nSize = 0;
            int nNodes = 0;
            if (!DataSize(sFile, s, nBase, nZone, n, nSize) || !CCGNSFile::NodesPerElement(sSection.m_nType, nNodes)
                || !CheckSectionSize(sFile, s, nBase, nZone, sSection, nSize))
                return false;
            const qint64 nElements = sSection.ElementCount();
            if (nElements == 0 || nSize == 0)
                continue;
            // This comparison is what keeps e * nNodes + nNodes within the nSize entries read
            // below.
            if (nElements > nSize / nNodes) {
                s.m_sError = QString("Section %1 names more elements than it holds").arg(sSection.m_sName);
                return false;
            }
            std::vector<qint64> qData;
            // The section is read whole even if the condition names a few of its elements, and
            // read again for each further condition that overlaps it. The array is freed at the
            // end of each round, since AppendFace copies what it needs.
            if (!Resize(qData, nSize) || !sFile.ElementsRead(nBase, nZone, n, nSize, qData.data()))
                return false;
            // Only the elements the boundary condition names: a section may be
            // shared by several boundary conditions.
            const qint64 nFrom = qMax(nFirst, sSection.m_nStart) - sSection.m_nStart;
            const qint64 nTo = qMin(nLast, sSection.m_nEnd) - sSection.m_nStart;
            // Element numbers become positions in the section, both ends included. A section of
            // elements 101 to 150 and a condition naming 121 to 200 give e from 20 to 49, which is
            // 30 faces.
            for (qint64 e = nFrom; e <= nTo; ++e)
                if (!AppendFace(s, qFaces, qData.data() + e * nNodes, nNodes))
                    return false;
        }
    }
    return true;
}

bool ReadTypedCells(const CCGNSFile& sFile, SReadContext& s, int nBase, int nZone)
{
    QString sName;
    qint64 nSizes[3] = {};
    int nSections = 0;
    if (!sFile.ZoneRead(nBase, nZone, sName, nSizes) || !sFile.SectionCount(nBase, nZone, nSections))
        return false;
    // The declared sizes of all sections are checked in a pass of their own, so a bad section near
    // the end is refused before any connectivity is allocated or read.
    for (int n = 1; n <= nSections; ++n) {
        CCGNSFile::SSection sSection;
        qint64 nSize = 0;
        if (!sFile.SectionRead(nBase, nZone, n, sSection) || !DataSize(sFile, s, nBase, nZone, n, nSize)
            || !CheckSectionSize(sFile, s, nBase, nZone, sSection, nSize))
            return false;
    }
    // Each section's connectivity is an array of its own, read once and
    // checked and made 0-based in the same pass (or taken from the check).
    for (int n = 1; n <= nSections; ++n) {
        CCGNSFile::SSection sSection;
        if (!sFile.SectionRead(nBase, nZone, n, sSection))
            return false;
        if (IsPolyhedral(sSection.m_nType)) {
            PrintPolyhedraUnsupported();
            continue;
        }
        const bool bVolume = IsVolumeType(sSection.m_nType);
        // Face sections are left to ReadTypedPatches. A MIXED section can still appear here: the
        // format was judged on one base's zone, while ReadBCAndCellsTypedFormat walks the zones of
        // that number in all bases.
        if (!bVolume && sSection.m_nType != CCGNSFile::ElementMixed)
            continue;
        qint64 nSize = 0;
        if (!DataSize(sFile, s, nBase, nZone, n, nSize))
            return false;
        if (nSize == 0 || sSection.ElementCount() == 0)
            continue;
        if (bVolume) {
            int nNodes = 0;
            if (!CCGNSFile::NodesPerElement(sSection.m_nType, nNodes) || nNodes < 1)
                return false;
            const qint64 nElements = sSection.ElementCount();
            if (nElements > nSize / nNodes) {
                s.m_sError = QString("Section %1 names more elements than it holds").arg(sSection.m_sName);
                return false;
            }
            // An array kept by the check is 0-based and checked already, so it goes straight to
            // the grid. The section is read from the file when nothing was kept or when identity,
            // vertex count or size differ.
            CLargeArray<qint64> qData =
                CCheckedConnectivity::Instance().Take(s.m_sIdentity, nBase, nZone, n, s.m_nFileVertices, nSize);
            if (!qData.data()) {
                qData = CLargeArray<qint64>(nSize);
                if (!qData.data()) {
                    s.m_sError = QString("Could not allocate %1 connectivity entries").arg(nSize);
                    return false;
                }
                PopulateLargeArray(qData.data(), nSize * qint64(sizeof(qint64)));
                bool bInside = true;
                qint64 nOutside = 0;
                // The read and the vertex check have separate results. A call that succeeds may
                // still report a vertex outside the zone through bInside and nOutside, so both
                // must be tested before the array is used.
                if (!sFile.ElementsReadRebased(nBase, nZone, n, nSize, qData.data(), s.m_nFileVertices, bInside,
                                               nOutside)) {
                    Log("Failure on reading polygons", 0);
                    return false;
                }
                if (!bInside) {
                    s.m_sError =
                        QString("Vertex number %1 lies outside 1 to %2").arg(nOutside).arg(s.m_nFileVertices);
                    return false;
                }
            }
            // The grid takes over the array before the cells are made, because they must point
            // into memory the grid holds. The return value is used from here on, as qData has been
            // moved from.
            qint64* pNodes = s.m_pGrid->AddConnectivity(std::move(qData));
            for (qint64 e = 0; e < nElements; ++e)
                if (!FillCell(s, pNodes + e * nNodes, nNodes, sSection.m_nType, true))
                    return false;
        } else {
            std::vector<qint64> qStorage;
            if (!Resize(qStorage, nSize)) {
                s.m_sError = QString("Could not allocate %1 connectivity entries").arg(nSize);
                return false;
            }
            if (!ReadPolySection(sFile, s, nBase, nZone, n, sSection, nSize, qStorage.data()))
                return false;
            // The vertices are checked and made 0-based during the walk, in the array the cells
            // then point to. The type entries between them stay in the array and no cell refers to
            // them.
            if (!WalkMixed(s, qStorage.data(), nSize, sSection.m_sName,
                           [&](int nType, qint64* pNodes, int nNodes) { return FillCell(s, pNodes, nNodes, nType); }))
                return false;
            // The cells filled above already point into this buffer. Moving a vector passes its
            // buffer on without relocating it, so those pointers stay good; a copy would leave
            // them pointing at memory freed with qStorage.
            s.m_pGrid->AddConnectivity(std::move(qStorage));
        }
    }
    return true;
}

bool ReadBCAndCellsTypedFormat(const CCGNSFile& sFile, SReadContext& s)
{
    int nBases = 0;
    if (!sFile.BaseCount(nBases))
        return false;
    // Zones are matched by number in each base, and a base with fewer zones adds nothing. A zone
    // number below 1 would stand for all zones, but ReadCGNSUnstructured passes 1 or more.
    for (int b = 1; b <= nBases; ++b) {
        QString sName;
        int nCellDim = 0;
        int nPhysDim = 0;
        int nZones = 0;
        if (!sFile.BaseRead(b, sName, nCellDim, nPhysDim) || !sFile.ZoneCount(b, nZones))
            return false;
        for (int z = 1; z <= nZones; ++z) {
            if (s.m_nZone >= 1 && z != s.m_nZone)
                continue;
            // Patches come first, then cells. The two do not depend on each other's results, but
            // both need m_nFileVertices and m_nVertexOffset to be set for this file.
            if (!ReadTypedPatches(sFile, s, b, z) || !ReadTypedCells(sFile, s, b, z))
                return false;
        }
    }
    return true;
}

bool ReadBCAndCellsMixedFormat(const CCGNSFile& sFile, SReadContext& s)
{
    const int nBase = s.m_nBase;
    const int nZone = s.m_nZone;
    const int nSections = GetCGNSSectionCount(sFile, nBase, nZone);
    // In this format the sections before the last one are the patches, each named after its
    // section, and the last one holds the cells. Boundary conditions are not consulted.
    // ZonePatchNames and CheckSections follow the same rule and must change with it.
    for (int n = 1; n < nSections; ++n) {
        CCGNSFile::SSection sSection;
        qint64 nSize = 0;
        if (!sFile.SectionRead(nBase, nZone, n, sSection) || !DataSize(sFile, s, nBase, nZone, n, nSize)
            || !CheckSectionSize(sFile, s, nBase, nZone, sSection, nSize))
            return false;
        // Skipped before the patch lookup below, so an empty section leaves no patch of its name.
        if (nSize == 0)
            continue;
        if (sSection.ElementCount() > nSize) {
            s.m_sError = QString("Section %1 names more elements than it holds").arg(sSection.m_sName);
            return false;
        }
        std::vector<qint64> qData;
        if (!Resize(qData, nSize)) {
            s.m_sError = QString("Could not allocate %1 connectivity entries").arg(nSize);
            return false;
        }
        if (sSection.m_nType == CCGNSFile::ElementMixed) {
            if (!ReadPolySection(sFile, s, nBase, nZone, n, sSection, nSize, qData.data()))
                return false;
        } else if (IsPolyhedral(sSection.m_nType)) {
            PrintPolyhedraUnsupported();
            continue;
        } else {
            // A typed section among MIXED ones: give it the same layout.
            int nNodes = 0;
            if (!CCGNSFile::NodesPerElement(sSection.m_nType, nNodes) || nNodes < 1
                || sSection.ElementCount() > nSize / nNodes)
                return false;
            std::vector<qint64> qTyped;
            if (!Resize(qTyped, nSize) || !sFile.ElementsRead(nBase, nZone, n, nSize, qTyped.data())
                || !Resize(qData, sSection.ElementCount() * (nNodes + 1)))
                return false;
            // Puts the type in front of each element so that WalkMixed can read the result. Two
            // triangles 1 2 3 and 2 3 4 turn from 6 entries into 8: the type, 1 2 3, the type, 2 3
            // 4.
            for (qint64 e = 0; e < sSection.ElementCount(); ++e) {
                qData[size_t(e * (nNodes + 1))] = sSection.m_nType;
                for (int v = 0; v < nNodes; ++v)
                    qData[size_t(e * (nNodes + 1) + 1 + v)] = qTyped[size_t(e * nNodes + v)];
            }
            // The walk must run over the new length. With the old one it would stop before the
            // last elements, or in the middle of one.
            nSize = qint64(qData.size());
        }
        QVector<QVector<qint64>>& qFaces = (*s.m_pPatches)[sSection.m_sName];
        // The element type is dropped: a patch face keeps just its vertices, and their number
        // tells its shape.
        if (!WalkMixed(s, qData.data(), nSize, sSection.m_sName,
                       [&](int, qint64* pNodes, int nNodes) { return AppendFace(s, qFaces, pNodes, nNodes); }))
            return false;
    }
    if (nSections < 1)
        return true;
    // The last section holds the cells.
    int nBases = 0;
    int nZones = 0;
    QString sName;
    int nCellDim = 0;
    int nPhysDim = 0;
    qint64 nSize = 0;
    CCGNSFile::SSection sSection;
    // The base and zone calls matter for their success alone; what follows uses nSize and
    // sSection. The section was left out of the loop above, so its size and description are
    // fetched here for the first time in this function.
    if (!sFile.BaseCount(nBases) || !sFile.BaseRead(nBase, sName, nCellDim, nPhysDim)
        || !sFile.ZoneCount(nBase, nZones) || !DataSize(sFile, s, nBase, nZone, nSections, nSize)
        || !sFile.SectionRead(nBase, nZone, nSections, sSection))
        return false;
    // A zone whose cell section is empty loads with its patches and no cells from this file.
    if (nSize == 0)
        return true;
    if (sSection.m_nType != CCGNSFile::ElementMixed) {
        s.m_sError = QString("The cell section %1 is not MIXED").arg(sSection.m_sName);
        return false;
    }
    if (!CheckSectionSize(sFile, s, nBase, nZone, sSection, nSize))
        return false;
    std::vector<qint64> qStorage;
    if (!Resize(qStorage, nSize)) {
        s.m_sError = QString("Could not allocate %1 connectivity entries").arg(nSize);
        return false;
    }
    if (!ReadPolySection(sFile, s, nBase, nZone, nSections, sSection, nSize, qStorage.data()))
        return false;
    if (!WalkMixed(s, qStorage.data(), nSize, sSection.m_sName,
                   [&](int nType, qint64* pNodes, int nNodes) { return FillCell(s, pNodes, nNodes, nType); }))
        return false;
    // Moved after the cells were made, as in ReadTypedCells: the buffer stays where it is and the
    // cell pointers with it.
    s.m_pGrid->AddConnectivity(std::move(qStorage));
    return true;
}

qint32 ReadCGNSGridFiles(const QStringList& qFiles, SReadContext& s, qint64 nTotalVertices, int nCoordCount,
                         double* pX, double* pY, double* pZ)
{
    // The files are laid one after another in the coordinate arrays, and the offset is where the
    // current file's vertices start. It also goes into that file's cells and patch faces, so it
    // must not change while the file is read.
    s.m_nVertexOffset = 0;
    const bool bAxes[3] = {true, true, true};
    for (const QString& sFileName : qFiles) {
        CCGNSFile sFile;
        if (!sFile.Open(sFileName)) {
            Log(QString("Failed to open for reading file: %1").arg(sFileName), 0);
            return 3;
        }
        // The file opened, whatever its name names by now.
        s.m_sIdentity = sFile.Identity();
        // The number itself is not used. Asking for it confirms that the library can answer for
        // this file before anything is read into the grid.
        float fVersion = 0;
        if (!sFile.Version(fVersion)) {
            Log(QString("failed to get CGNS version: %1").arg(CCGNSFile::LastError()), 2);
            return 3;
        }
        QString sZone;
        qint64 nSizes[3] = {};
        if (!sFile.ZoneRead(s.m_nBase, s.m_nZone, sZone, nSizes))
            return 3;
        const qint64 n = nSizes[0];
        // The arrays were sized by an earlier pass that opened the files on its own. If a file has
        // grown since, its coordinates would run past the end. With 300 vertices in total and 200
        // already placed, this file may bring at most 100.
        if (n > nTotalVertices - s.m_nVertexOffset) {
            Log(QString("The vertex count of %1 changed while it was read").arg(sFileName), 0);
            return 3;
        }
        const qint32 eStatus =
            ReadCGNSCoordinates(sFile, nCoordCount, s.m_nBase, s.m_nZone, n, s.m_nVertexOffset, pX, pY, pZ, bAxes);
        if (eStatus != 0) {
            Log(QString("failed to read vertices coordinates from CGNS file: %1").arg(CCGNSFile::LastError()), 2);
            return eStatus;
        }
        // TakeVertex and the connectivity checks measure against this count, so it must be set
        // before any section is read. The error text is cleared with it, or a reason left by an
        // earlier file could be logged for this one.
        s.m_nFileVertices = n;
        s.m_sError.clear();
        const bool bRead = IsTypedElementFormat(sFile, s.m_nBase, s.m_nZone) ? ReadBCAndCellsTypedFormat(sFile, s)
                                                                            : ReadBCAndCellsMixedFormat(sFile, s);
        if (!bRead) {
            if (!s.m_sError.isEmpty())
                Log(s.m_sError, 0);
            Log(QString("Failed reading bc from file: %1").arg(sFileName), 2);
            return 3;
        }
        // By now everything needed has been read, so a failed close is logged and the load goes
        // on. In the size pass the same failure ends the load.
        if (!sFile.Close())
            Log(QString("Warning: cg_close failed for file: %1 — %2").arg(sFileName, CCGNSFile::LastError()), 2);
        s.m_nVertexOffset += n;
    }
    return 0;
}

} // namespace

bool HasThreeCoordinates(const CCGNSFile& sFile, int nBase, int nZone)
{
    int nCount = 0;
    return sFile.CoordCount(nBase, nZone, nCount) && nCount > 2;
}

int GetCGNSSectionCount(const CCGNSFile& sFile, int nBase, int nZone)
{
    // A failed query and a zone without sections both give 0, and the caller cannot tell them
    // apart.
    int nCount = 0;
    return sFile.SectionCount(nBase, nZone, nCount) ? nCount : 0;
}

bool ReadCGNSSectionName(const CCGNSFile& sFile, int nBase, int nZone, int nSection, QString& sName)
{
    CCGNSFile::SSection sSection;
    if (!sFile.SectionRead(nBase, nZone, nSection, sSection))
        return false;
    sName = sSection.m_sName;
    return true;
}

bool IsTypedElementFormat(const CCGNSFile& sFile, int nBase, int nZone)
{
    // All sections are examined, and one MIXED section anywhere makes the zone mixed. A zone
    // without sections counts as typed. Counting, loading, checking and listing patch names all
    // ask this function, so they agree on where patches and cells are found.
    const int nSections = GetCGNSSectionCount(sFile, nBase, nZone);
    bool bMixed = false;
    for (int n = 1; n <= nSections; ++n) {
        CCGNSFile::SSection sSection;
        if (!sFile.SectionRead(nBase, nZone, n, sSection)) {
            Log("Could not read the last section to determine grid format. Defaulting to Typed-Element format.",
                TraceLevel);
            return true;
        }
        bMixed = bMixed || sSection.m_nType == CCGNSFile::ElementMixed;
    }
    return !bMixed;
}

qint32 ReadCGNSCoordinates(const CCGNSFile& sFile, int nCoordCount, int nBase, int nZone, qint64 nVertexCount,
                           qint64 nOffset, double* pX, double* pY, double* pZ, const bool bAxes[3])
{
    // All nCoordCount arrays must be double precision, even those of axes not requested. With a
    // count of 0 the type test does not take place and the reads below decide alone.
    for (int c = 1; c <= nCoordCount; ++c) {
        int nType = 0;
        QString sName;
        if (!sFile.CoordInfo(nBase, nZone, c, nType, sName) || nType != CCGNSFile::DataRealDouble)
            return 3;
    }
    // The axes are read by name, so the order of the arrays in the file does not matter.
    static const char* const s_pNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    double* const pArrays[3] = {pX, pY, pZ};
    for (int a = 0; a < 3; ++a) {
        if (!bAxes[a])
            continue;
        // A null array fails the read if its axis is requested and is ignored otherwise. The
        // caller guarantees room for nOffset + nVertexCount values, as nothing here can test it.
        if (pArrays[a])
            PopulateLargeArray(pArrays[a] + nOffset, nVertexCount * qint64(sizeof(double)));
        if (!pArrays[a] || !sFile.CoordRead(nBase, nZone, s_pNames[a], nVertexCount, pArrays[a] + nOffset)) {
            Log(QString("failed to read coordinates of vertices from CGNS file: %1").arg(CCGNSFile::LastError()), 2);
            return 3;
        }
    }
    return 0;
}

qint32 ReadCGNSGridSizes(const QStringList& qFiles, int nBase, int nZone, qint64& nVertices, qint64& nCells,
                         int& nCoordCount)
{
    nVertices = 0;
    nCells = 0;
    nCoordCount = 0;
    bool bFirst = true;
    for (const QString& sFileName : qFiles) {
        CCGNSFile sFile;
        if (!sFile.Open(sFileName)) {
            Log(QString("Failed to open for reading file: %1").arg(sFileName), 0);
            return 3;
        }
        QString sZone;
        qint64 nSizes[3] = {};
        if (!sFile.ZoneRead(nBase, nZone, sZone, nSizes)) {
            Log("failed to read zones: " + CCGNSFile::LastError(), 0);
            return 3;
        }
        // Done before the count joins the total, because the caller allocates the points from that
        // total. A file that declares more vertices than it stores is refused before memory is
        // asked for.
        const QString sVertexProblem = ZoneVertexProblem(sFile, nBase, nZone, nSizes[0]);
        if (!sVertexProblem.isEmpty()) {
            Log(QString("%1: zone %2: %3").arg(sFileName, sZone, sVertexProblem), 0);
            return 3;
        }
        nVertices += nSizes[0];
        // The first file alone sets the coordinate count, and ReadCGNSGridFiles applies it to the
        // others too. Fewer than three arrays gives status 5, while a file that cannot be read
        // gives 3.
        if (bFirst) {
            if (!HasThreeCoordinates(sFile, nBase, nZone) || !sFile.CoordCount(nBase, nZone, nCoordCount)) {
                Log(QString("The zone of %1 has fewer than three coordinate arrays").arg(sFileName), 0);
                return 5;
            }
            bFirst = false;
        }
        const int nSections = GetCGNSSectionCount(sFile, nBase, nZone);
        // Every cell needs connectivity: a count above the data is refused
        // here, before the cell records are sized from it.
        qint64 nData = 0;
        qint64 nFileCells = 0;
        // In the typed format the cells are counted from the volume sections. In the mixed one the
        // zone's own cell count is taken, since the cells of MIXED data could be counted just by
        // walking through it.
        const bool bTyped = IsTypedElementFormat(sFile, nBase, nZone);
        for (int n = 1; n <= nSections; ++n) {
            CCGNSFile::SSection sSection;
            qint64 nSize = 0;
            if (!sFile.SectionRead(nBase, nZone, n, sSection) || !sFile.ElementDataSize(nBase, nZone, n, nSize))
                return 3;
            const QString sProblem = SectionSizeProblem(sFile, nBase, nZone, sSection, nSize);
            if (!sProblem.isEmpty()) {
                Log(QString("%1: zone %2, section %3: %4").arg(sFileName, sZone, sSection.m_sName, sProblem), 0);
                return 3;
            }
            nData += nSize;
            if (bTyped && IsVolumeType(sSection.m_nType)) {
                int nNodes = 0;
                if (!CCGNSFile::NodesPerElement(sSection.m_nType, nNodes) || nNodes < 1
                    || sSection.ElementCount() > nSize / nNodes) {
                    Log(QString("Section %1 of %2 names more elements than it holds").arg(sSection.m_sName, sFileName),
                        0);
                    return 3;
                }
                nFileCells += sSection.ElementCount();
            }
        }
        if (!bTyped)
            nFileCells = nSizes[1];
        // A cell takes at least one entry, so a zone that counts 1000 cells over sections of 600
        // entries is refused. The face sections are part of nData, which makes this a coarse
        // limit; FillCell enforces the exact one.
        if (nFileCells > nData) {
            Log(QString("The zone of %1 counts more cells than its sections hold").arg(sFileName), 0);
            return 3;
        }
        nCells += nFileCells;
        if (!sFile.Close()) {
            Log(QString("failed to close CGNS file: %1").arg(CCGNSFile::LastError()), 2);
            return 3;
        }
    }
    return 0;
}

qint32 ReadCGNSUnstructured(IGrid* pGrid)
{
    // A null grid or one of another class gives a null pointer here and status 5, before any file
    // is touched.
    CUnstructuredGrid* pUns = dynamic_cast<CUnstructuredGrid*>(pGrid);
    if (!pUns)
        return 5;
    const QString sName = pGrid->GetFileName();
    QStringList qFiles;
    // The suffix is compared with its case, so a name ending in ".CGNS" is taken for a layout file
    // that lists the parts of the grid, as is any other name.
    if (sName.endsWith(".cgns", Qt::CaseSensitive)) {
        qFiles << sName;
    } else {
        bool bOpened = false;
        qFiles = ReadFvlayoutFileQuiet(sName, &bOpened);
        if (!bOpened)
            return 3;
    }
    // One file is opened once for its sizes and its read.
    std::unique_ptr<CCGNSFile::CHold> pHold;
    // The hold has to live until the function returns, since the size pass and the read each open
    // the file by name. With several files there is none, and each is opened in both passes.
    if (qFiles.size() == 1)
        pHold.reset(new CCGNSFile::CHold(qFiles.first()));
    SReadContext s;
    s.m_pGrid = pUns;
    s.m_nBase = 1;
    // An index below 1 means the first zone. The upper limit of 2^30 keeps the conversion to int
    // from changing the number.
    s.m_nZone = pGrid->GetFileIndex() < 1 ? 1 : int(qMin<qint64>(pGrid->GetFileIndex(), 1 << 30));
    qint64 nVertices = 0;
    qint64 nCells = 0;
    int nCoordCount = 0;
    const qint32 eSizes = ReadCGNSGridSizes(qFiles, s.m_nBase, s.m_nZone, nVertices, nCells, nCoordCount);
    if (eSizes != 0)
        return eSizes;
    // A layout that lists no files also ends here, as the size pass then succeeds with totals of
    // 0.
    if (nVertices <= 0) {
        Log(QString("No vertices in %1").arg(sName), 0);
        return 3;
    }
    if (!pGrid->AllocatePoints(nVertices)) {
        Log(QString("failed to assign memory of %1").arg(nVertices), 2);
        return 2;
    }
    pGrid->SetDimensions(IVector3D(nCoordCount, 1, 1));
    double* pX = pGrid->GetCoordinateArray(0);
    double* pY = pGrid->GetCoordinateArray(1);
    double* pZ = pGrid->GetCoordinateArray(2);
    // Reached once the sizes are accepted and the points allocated. A file refused in the size
    // pass leaves the grid's earlier patches and cells in place.
    pUns->GetPatchNames(false).clear();
    pUns->GetPatchFaces(false).clear();
    pUns->ResetCells(0);
    if (!pUns->ResetCells(nCells)) {
        Log(QString("failed to assign memory of %1 cells").arg(nCells), 2);
        return 2;
    }
    SPatchMap qPatches;
    s.m_nCellCount = nCells;
    s.m_pPatches = &qPatches;
    const qint32 eStatus = ReadCGNSGridFiles(qFiles, s, nVertices, nCoordCount, pX, pY, pZ);
    // The cell records may be partly filled at this point, so they are dropped. The patches were
    // gathered in qPatches and have not reached the grid, whose lists are still empty.
    if (eStatus != 0) {
        pUns->ResetCells(0);
        return eStatus;
    }
    // Fewer cells may have been filled than were counted, for instance when the zone's count is
    // larger than its MIXED section yields. The grid is told the number that exist, so the unused
    // records do not pass for cells.
    pUns->SetCellCount(s.m_nNextCell);
    // The map keeps its names in increasing order of their character codes.
    QStringList& qNames = pUns->GetPatchNames(false);
    QVector<QVector<QVector<qint64>>>& qFaces = pUns->GetPatchFaces(false);
    // Names and faces are appended in step: entry i of one list belongs to entry i of the other.
    for (auto it = qPatches.constBegin(); it != qPatches.constEnd(); ++it) {
        qNames << it.key();
        qFaces << it.value();
    }
    return 0;
}

// Queries

bool HasFlowSolution(const QString& sFileName)
{
    CCGNSFile sFile;
    if (!sFile.Open(sFileName)) {
        Log(QString("HasFlowSolution: Failed to open file: %1").arg(sFileName), 0);
        return false;
    }
    // One solution in any zone of any base is enough, and the search stops there. A base or zone
    // whose query fails is passed over, so false can also mean that nothing could be read.
    int nBases = 0;
    if (sFile.BaseCount(nBases))
        for (int b = 1; b <= nBases; ++b) {
            int nZones = 0;
            if (!sFile.ZoneCount(b, nZones))
                continue;
            for (int z = 1; z <= nZones; ++z) {
                int nSols = 0;
                if (sFile.SolutionCount(b, z, nSols) && nSols > 0)
                    return true;
            }
        }
    return false;
}

namespace {

// Patch names of one zone; false when a call fails.
bool ZonePatchNames(const CCGNSFile& sFile, int nBase, int nZone, QSet<QString>& qNames, bool bStopOnError)
{
    // Takes the names from where the load takes its patches: the boundary conditions in the typed
    // format, the sections before the last in the mixed one. With bStopOnError unset, unreadable
    // items are left out and the result is true.
    if (IsTypedElementFormat(sFile, nBase, nZone)) {
        int nBocos = 0;
        if (!sFile.BocoCount(nBase, nZone, nBocos))
            return !bStopOnError;
        for (int b = 1; b <= nBocos; ++b) {
            CCGNSFile::SBoco sBoco;
            if (sFile.BocoInfo(nBase, nZone, b, sBoco))
                qNames.insert(sBoco.m_sName);
            else if (bStopOnError)
                return false;
        }
        return true;
    }
    const int nSections = GetCGNSSectionCount(sFile, nBase, nZone);
    for (int n = 1; n < nSections; ++n) {
        QString sName;
        if (ReadCGNSSectionName(sFile, nBase, nZone, n, sName))
            qNames.insert(sName);
        else if (bStopOnError)
            return false;
    }
    return true;
}

} // namespace

void ReadCGNSBoundaryList(const QString& sFileName, int nZone, QSet<QString>& qNames)
{
    CCGNSFile sFile;
    if (!sFile.Open(sFileName)) {
        Log("Failed to open for reading file: " + sFileName, 0);
        return;
    }
    int nBases = 0;
    if (!sFile.BaseCount(nBases))
        return;
    // Zone nZone is looked up in each base and the names are joined into one set. A number below
    // 1, or above what a base has, adds nothing. What the caller's set already holds is kept.
    for (int b = 1; b <= nBases; ++b) {
        int nZones = 0;
        if (sFile.ZoneCount(b, nZones) && nZone >= 1 && nZones >= nZone)
            ZonePatchNames(sFile, b, nZone, qNames, false);
    }
}

qint32 ReadCGNSBoundaryNames(const QString& sFileName, QSet<QString>& qNames)
{
    CCGNSFile sFile;
    if (!sFile.Open(sFileName)) {
        Log("Failed to open for reading file: " + sFileName, 0);
        return 3;
    }
    int nBases = 0;
    if (!sFile.BaseCount(nBases))
        return 3;
    // The strict counterpart of ReadCGNSBoundaryList: it covers all zones, and the first failed
    // call ends it with status 3. The set may then hold the names found up to that point.
    for (int b = 1; b <= nBases; ++b) {
        int nZones = 0;
        if (!sFile.ZoneCount(b, nZones))
            return 3;
        for (int z = 1; z <= nZones; ++z)
            if (!ZonePatchNames(sFile, b, z, qNames, true))
                return 3;
    }
    if (!sFile.Close()) {
        Log(QString("failed to close CGNS file: %1").arg(CCGNSFile::LastError()), 2);
        return 3;
    }
    return 0;
}

namespace {

// Why the reader would refuse a section (empty when it would not): its
// size (SectionSizeProblem), an element vertex outside 1..nVertices, or in
// MIXED data an unknown element type or an element that runs past the data
// (WalkMixed). nElements gets the elements of a MIXED section. A typed
// section is checked in pieces, or with bKeep a volume section read whole
// and kept for the load (CCheckedConnectivity); a MIXED one is read whole,
// as its reader reads it, once its size is known to be stored.
QString SectionProblem(const CCGNSFile& sFile, int nBase, int nZone, int nSection,
                       const CCGNSFile::SSection& sSection, qint64 nVertices, qint64& nElements, bool bKeep)
{
    // Stays 0 except for MIXED sections, where the walk below counts. The caller compares it with
    // the zone's cell count in the mixed format alone.
    nElements = 0;
    qint64 nSize = 0;
    if (!sFile.ElementDataSize(nBase, nZone, nSection, nSize))
        return QString("its data size cannot be read: %1").arg(CCGNSFile::LastError());
    // Has to pass before any array is sized from nSize, as both the kept array and the MIXED one
    // are.
    const QString sSize = SectionSizeProblem(sFile, nBase, nZone, sSection, nSize);
    if (!sSize.isEmpty())
        return sSize;
    if (nSize <= 0 || sSection.ElementCount() == 0 || IsPolyhedral(sSection.m_nType))
        return QString();
    const auto fnOutside = [nVertices](qint64 n) {
        return QString("element vertex %1 lies outside 1 to %2 (the zone's vertices)").arg(n).arg(nVertices);
    };
    const auto fnUnread = []() {
        return QString("its elements cannot be read: %1").arg(CCGNSFile::LastError());
    };
    int nNodes = 0;
    if (sSection.m_nType != CCGNSFile::ElementMixed) {
        // A type without a positive vertex count gives no vertices to test and passes here.
        if (!CCGNSFile::NodesPerElement(sSection.m_nType, nNodes) || nNodes < 1)
            return QString();
        // Volume cells are read whole, as the load reads them, and kept for
        // it (bKeep); when that memory cannot be had, in pieces as below.
        if (bKeep && IsVolumeType(sSection.m_nType)) {
            CLargeArray<qint64> qData(nSize);
            if (qData.data()) {
                PopulateLargeArray(qData.data(), nSize * qint64(sizeof(qint64)));
                bool bInside = true;
                qint64 nOutside = 0;
                if (!sFile.ElementsReadRebased(nBase, nZone, nSection, nSize, qData.data(), nVertices, bInside,
                                               nOutside))
                    return fnUnread();
                // On either failure the array is freed on return and does not reach the store,
                // which therefore holds arrays that passed in full.
                if (!bInside)
                    return fnOutside(nOutside);
                CCheckedConnectivity::Instance().Keep(nBase, nZone, nSection, nVertices, std::move(qData));
                return QString();
            }
        }
        // A piece is about a million entries, 8 MiB, whatever the size of the section. For
        // hexahedra that is 131072 elements, so 300000 of them are read as 131072, 131072 and
        // 37856. The lower limit of 1 keeps the loop moving.
        const qint64 nChunk = qMax<qint64>(1, (qint64(1) << 20) / nNodes);
        std::vector<qint64> qChunk;
        for (qint64 nFirst = sSection.m_nStart; nFirst <= sSection.m_nEnd; nFirst += nChunk) {
            const qint64 nLast = qMin(sSection.m_nEnd, nFirst + nChunk - 1);
            if (!Resize(qChunk, (nLast - nFirst + 1) * nNodes)
                || !sFile.ElementsPartialRead(nBase, nZone, nSection, nFirst, nLast, nNodes, qChunk.data()))
                return fnUnread();
            for (qint64 n : qChunk)
                if (n < 1 || n > nVertices)
                    return fnOutside(n);
        }
        return QString();
    }
    std::vector<qint64> qData;
    if (!Resize(qData, nSize))
        return QString("its %1 connectivity entries do not fit in memory").arg(nSize);
    if (!sFile.PolyElementsRead(nBase, nZone, nSection, nSize, sSection.ElementCount(), qData.data()))
        return fnUnread();
    // The context serves to carry the error text of the walk. It has no grid, which is fine
    // because the callback below tests the vertices and does not call FillCell.
    SReadContext s;
    s.m_nFileVertices = nVertices;
    QString sVertex;
    const bool bWalked = WalkMixed(s, qData.data(), nSize, sSection.m_sName, [&](int, qint64* pNodes, int nCount) {
        for (int v = 0; v < nCount; ++v)
            if (pNodes[v] < 1 || pNodes[v] > nVertices) {
                sVertex = fnOutside(pNodes[v]);
                return false;
            }
        // Counted after all vertices of the element have passed. Polyhedral entries do not reach
        // the callback, so they are not counted, just as they give no cell in the load.
        ++nElements;
        return true;
    });
    // Must come before the test of bWalked. A vertex outside the zone stops the walk through the
    // callback, which leaves s.m_sError empty, and returning that would report the section as
    // good.
    if (!sVertex.isEmpty())
        return sVertex;
    if (!bWalked) {
        // WalkMixed names the section first.
        const QString sPrefix = QString("section %1: ").arg(sSection.m_sName);
        // CheckSections puts file, zone and section in front of the reason, so the section would
        // otherwise be named twice.
        return s.m_sError.startsWith(sPrefix) ? s.m_sError.mid(sPrefix.size()) : s.m_sError;
    }
    return QString();
}

// Why the reader would refuse a zone's coordinates or boundary conditions.
QString ZoneProblem(const CCGNSFile& sFile, int nBase, int nZone, qint64 nVertices, bool bTyped)
{
    // Applies the conditions the load sets, so that a file is refused here with a reason rather
    // than halfway through loading. A condition added to ReadCGNSCoordinates or ReadTypedPatches
    // belongs here too.
    int nCoords = 0;
    if (!sFile.CoordCount(nBase, nZone, nCoords) || nCoords < 3)
        return QString("it has fewer than three coordinate arrays");
    for (int c = 1; c <= nCoords; ++c) {
        int nType = 0;
        QString sName;
        if (!sFile.CoordInfo(nBase, nZone, c, nType, sName))
            return QString("its coordinate array %1 cannot be read: %2").arg(c).arg(CCGNSFile::LastError());
        if (nType != CCGNSFile::DataRealDouble)
            return QString("its coordinate %1 is not stored as 8-byte reals").arg(sName);
    }
    const QString sVertices = ZoneVertexProblem(sFile, nBase, nZone, nVertices);
    // In the mixed format the patches come from sections and the load does not look at boundary
    // conditions, so their form cannot make it fail.
    if (!sVertices.isEmpty() || !bTyped)
        return sVertices;
    int nBocos = 0;
    if (!sFile.BocoCount(nBase, nZone, nBocos))
        return QString("its boundary conditions cannot be read: %1").arg(CCGNSFile::LastError());
    for (int b = 1; b <= nBocos; ++b) {
        CCGNSFile::SBoco sBoco;
        int nLocation = 0;
        if (!sFile.BocoInfo(nBase, nZone, b, sBoco) || !sFile.BocoGridLocation(nBase, nZone, b, nLocation))
            return QString("its boundary condition %1 cannot be read: %2").arg(b).arg(CCGNSFile::LastError());
        if (nLocation != CCGNSFile::LocationFaceCenter)
            return QString("boundary condition %1 is not located at face centres").arg(sBoco.m_sName);
        if (sBoco.m_nPointSetType != CCGNSFile::PointSetPointRange || sBoco.m_nPointCount != 2)
            return QString("boundary condition %1 is no range of two points").arg(sBoco.m_sName);
    }
    return QString();
}

} // namespace

namespace {

QString CheckSections(const QString& sFileName)
{
    CCGNSFile sFile;
    if (!sFile.Open(sFileName)) {
        // Arrays kept from an earlier check must not outlast this one. Begin, which would drop
        // them, is not reached when the open fails.
        CCheckedConnectivity::Instance().Clear();
        return QString("%1 cannot be opened: %2").arg(sFileName, CCGNSFile::LastError());
    }
    // The arrays are kept under the identity of the file opened, settled or
    // not as its status told then (they are kept only from a settled file).
    CCheckedConnectivity::Instance().Begin(sFile.Identity());
    int nBases = 0;
    if (!sFile.BaseCount(nBases))
        return QString("%1: its bases cannot be read: %2").arg(sFileName, CCGNSFile::LastError());
    for (int b = 1; b <= nBases; ++b) {
        int nZones = 0;
        if (!sFile.ZoneCount(b, nZones))
            return QString("%1: the zones of base %2 cannot be read: %3").arg(sFileName).arg(b).arg(CCGNSFile::LastError());
        // Covers the zones of all bases, whereas a load takes one zone number. A problem in a zone
        // that would not be loaded still refuses the file.
        for (int z = 1; z <= nZones; ++z) {
            QString sZone;
            qint64 nSizes[3] = {};
            int nSections = 0;
            if (!sFile.ZoneRead(b, z, sZone, nSizes) || !sFile.SectionCount(b, z, nSections))
                return QString("%1: zone %2 cannot be read: %3").arg(sFileName).arg(z).arg(CCGNSFile::LastError());
            const bool bTyped = IsTypedElementFormat(sFile, b, z);
            const QString sZoneProblem = ZoneProblem(sFile, b, z, nSizes[0], bTyped);
            if (!sZoneProblem.isEmpty())
                return QString("%1: zone %2: %3").arg(sFileName, sZone, sZoneProblem);
            qint64 nData = 0;
            for (int n = 1; n <= nSections; ++n) {
                CCGNSFile::SSection sSection;
                if (!sFile.SectionRead(b, z, n, sSection))
                    return QString("%1: zone %2, section %3 cannot be read: %4")
                        .arg(sFileName, sZone)
                        .arg(n)
                        .arg(CCGNSFile::LastError());
                qint64 nElements = 0;
                const QString sProblem = SectionProblem(sFile, b, z, n, sSection, nSizes[0], nElements, true);
                if (!sProblem.isEmpty())
                    return QString("%1: zone %2, section %3: %4").arg(sFileName, sZone, sSection.m_sName, sProblem);
                qint64 nSize = 0;
                // The result needs no test: SectionProblem has just made the same query for this
                // section and would have returned a reason had it failed.
                sFile.ElementDataSize(b, z, n, nSize);
                nData += nSize;
                // In the mixed format the last section holds the cells.
                if (bTyped || n < nSections || nSize == 0)
                    continue;
                if (sSection.m_nType != CCGNSFile::ElementMixed)
                    return QString("%1: zone %2, section %3: the cell section is not MIXED")
                        .arg(sFileName, sZone, sSection.m_sName);
                // The load allocates as many cell records as the zone counts, and FillCell stops
                // at that limit. Fewer cells than counted are accepted, since the load trims the
                // count at its end.
                if (nElements > nSizes[1])
                    return QString("%1: zone %2, section %3: its %4 cells are more than the %5 the zone counts")
                        .arg(sFileName, sZone, sSection.m_sName)
                        .arg(nElements)
                        .arg(nSizes[1]);
            }
            // The same limit as in ReadCGNSGridSizes, which would refuse the load for it. In the
            // typed format the zone's count is not used, so it is not tested.
            if (!bTyped && nSizes[1] > nData)
                return QString("%1: zone %2: it counts %3 cells, more than its sections hold")
                    .arg(sFileName, sZone)
                    .arg(nSizes[1]);
        }
    }
    return QString();
}

} // namespace

QString CheckCGNSGridSections(const QString& sFileName)
{
    // After a good check the arrays stay in memory until a load takes them, another check replaces
    // them or ReleaseCheckedCGNSSections is called.
    const QString sProblem = CheckSections(sFileName);
    // A refused file is never loaded: nothing of it is kept.
    if (!sProblem.isEmpty())
        CCheckedConnectivity::Instance().Clear();
    return sProblem;
}

void ReleaseCheckedCGNSSections()
{
    // For a checked file that will not be loaded, or whose load took just some of the arrays:
    // gives back what is still held.
    CCheckedConnectivity::Instance().Clear();
}

QMap<qint32, QString> ReadCGNSZones(const QString& sFileName)
{
    QMap<qint32, QString> qZones;
    CCGNSFile sFile;
    if (!sFile.Open(sFileName)) {
        Log("Failed to open for reading file: " + sFileName, 0);
        return qZones;
    }
    int nBases = 0;
    if (sFile.BaseCount(nBases))
        for (int b = 1; b <= nBases; ++b) {
            int nZones = 0;
            if (!sFile.ZoneCount(b, nZones))
                continue;
            for (int z = 1; z <= nZones; ++z) {
                QString sName;
                qint64 nSizes[3] = {};
                // The key is the zone number alone, so where several bases have a zone of that
                // number, the name from the last base stays. Zones that cannot be read are missing
                // from the map.
                if (sFile.ZoneRead(b, z, sName, nSizes))
                    qZones[z] = sName;
            }
        }
    return qZones;
}

QStringList ReadCGNSFieldNames(const QString& sFileName)
{
    QStringList qNames;
    CCGNSFile sFile;
    // Nothing is asked of a file that did not open.
    if (!sFile.Open(sFileName)) {
        Log("Failed to open for reading file: " + sFileName, 0);
        return qNames;
    }
    int nFields = 0;
    // Looks at the first solution of base 1, zone 1, the place ReadFieldValues reads from. A file
    // without a solution gives an empty list, as does one that fails to close.
    if (sFile.FieldCount(1, 1, 1, nFields))
        for (int f = 1; f <= nFields; ++f) {
            QString sName;
            if (sFile.FieldInfo(1, 1, 1, f, sName))
                qNames << sName;
        }
    if (!sFile.Close()) {
        Log(QString("failed to close CGNS file: %1").arg(CCGNSFile::LastError()), 2);
        return QStringList();
    }
    return qNames;
}

namespace {

// Coordinate count of base 1, zone 1 of the first file (status 5 below three).
qint32 CheckCGNSCoordinates(const QStringList& qFiles, int& nCoordCount)
{
    nCoordCount = 0;
    if (qFiles.isEmpty())
        return 3;
    CCGNSFile sFile;
    if (!sFile.Open(qFiles.first())) {
        Log(QString("Failed to open for reading file: %1").arg(qFiles.first()), 0);
        return 3;
    }
    // The count stays in nCoordCount even when the status is 5. Both callers ignore the status and
    // use the count.
    if (!sFile.CoordCount(1, 1, nCoordCount) || nCoordCount < 3)
        return 5;
    if (!sFile.Close()) {
        Log(QString("failed to close CGNS file: %1").arg(CCGNSFile::LastError()), 2);
        return 3;
    }
    return 0;
}

// Vertex totals over the files (base 1, zone 1), or -1 when a file fails.
qint64 ReadCGNSFieldSizes(const QStringList& qFiles)
{
    qint64 nTotal = 0;
    for (const QString& sFileName : qFiles) {
        CCGNSFile sFile;
        QString sZone;
        qint64 nSizes[3] = {};
        if (!sFile.Open(sFileName)) {
            Log(QString("Failed to open for reading file: %1").arg(sFileName), 0);
            return -1;
        }
        if (!sFile.ZoneRead(1, 1, sZone, nSizes)) {
            Log("failed to read zones: " + CCGNSFile::LastError(), 0);
            return -1;
        }
        // The field array is sized from the total, so a vertex count the file does not back up is
        // refused before it is added.
        const QString sProblem = ZoneVertexProblem(sFile, 1, 1, nSizes[0]);
        if (!sProblem.isEmpty()) {
            Log(QString("%1: zone %2: %3").arg(sFileName, sZone, sProblem), 0);
            return -1;
        }
        nTotal += nSizes[0];
    }
    return nTotal;
}

// Reads the requested axes over the files into arrays of nTotal values.
bool ReadCGNSFieldCoordinates(const QStringList& qFiles, int nCoordCount, qint64 nTotal, double* pX, double* pY,
                              double* pZ, const bool bAxes[3])
{
    qint64 nOffset = 0;
    for (const QString& sFileName : qFiles) {
        CCGNSFile sFile;
        QString sZone;
        qint64 nSizes[3] = {};
        if (!sFile.Open(sFileName)) {
            Log(QString("Failed to open for reading file: %1").arg(sFileName), 0);
            return false;
        }
        // The arrays hold nTotal values from a separate pass over the files. This keeps a file
        // that has grown since from being read past their end.
        if (!sFile.ZoneRead(1, 1, sZone, nSizes) || nSizes[0] > nTotal - nOffset)
            return false;
        if (ReadCGNSCoordinates(sFile, nCoordCount, 1, 1, nSizes[0], nOffset, pX, pY, pZ, bAxes) != 0) {
            Log(QString("failed to read vertices coordinates from CGNS file: %1").arg(CCGNSFile::LastError()), 2);
            return false;
        }
        if (!sFile.Close()) {
            Log(QString("failed to close CGNS file: %1").arg(CCGNSFile::LastError()), 2);
            return false;
        }
        nOffset += nSizes[0];
    }
    return true;
}

bool ReadFieldValues(const QStringList& qFiles, const QString& sVariable, int nCoordCount,
                     std::vector<double>& qField)
{
    const qint64 nTotal = qint64(qField.size());
    // These three names stand for the coordinates and are not looked up in the solution, so a
    // solution field called "X" cannot be reached through this function.
    if (sVariable == "X" || sVariable == "Y" || sVariable == "Z") {
        const bool bAxes[3] = {sVariable == "X", sVariable == "Y", sVariable == "Z"};
        double* p = qField.data();
        // One buffer is passed for all three axes. Exactly one entry of bAxes is true, so a single
        // axis is written into it; with more they would overwrite each other.
        return ReadCGNSFieldCoordinates(qFiles, nCoordCount, nTotal, p, p, p, bAxes);
    }
    qint64 nOffset = 0;
    for (const QString& sFileName : qFiles) {
        CCGNSFile sFile;
        QString sZone;
        qint64 nSizes[3] = {};
        if (!sFile.Open(sFileName)) {
            Log(QString("Failed to open for reading file: %1").arg(sFileName), 0);
            return false;
        }
        if (!sFile.ZoneRead(1, 1, sZone, nSizes)) {
            Log("Failed reading vertices amount: " + CCGNSFile::LastError(), 2);
            return false;
        }
        if (nSizes[0] > nTotal - nOffset) {
            Log(QString("The vertex count of %1 changed while it was read").arg(sFileName), 0);
            return false;
        }
        // A file without vertices is not asked for the field, so it need not have it. The others
        // must, and the first that lacks it ends the read.
        if (nSizes[0] > 0 && !sFile.FieldRead(1, 1, 1, sVariable, nSizes[0], qField.data() + nOffset)) {
            Log("Failed reading scalars vertices values: " + CCGNSFile::LastError(), 2);
            return false;
        }
        if (!sFile.Close()) {
            Log(QString("failed to close CGNS file: %1").arg(CCGNSFile::LastError()), 2);
            return false;
        }
        nOffset += nSizes[0];
    }
    return true;
}

bool AllocateField(const QStringList& qFiles, std::vector<double>& qField, qint64& nTotal)
{
    nTotal = ReadCGNSFieldSizes(qFiles);
    // Cleared before the test, so the caller's field is empty when the sizes cannot be read and
    // does not keep values of an earlier one.
    qField.clear();
    if (nTotal < 0)
        return false;
    if (!Resize(qField, nTotal)) {
        Log(QString("failed to assign memory of %1").arg(nTotal), 2);
        return false;
    }
    return true;
}

} // namespace

bool ReadCGNSVertexField(const QStringList& qFiles, const QString& sVariable, std::vector<double>& qField)
{
    int nCoordCount = 0;
    // The status is ignored on purpose of the result: a solution field can be read from files
    // whose coordinates are missing. For "X", "Y" and "Z" the coordinate read itself then decides.
    CheckCGNSCoordinates(qFiles, nCoordCount);
    qint64 nTotal = 0;
    if (!AllocateField(qFiles, qField, nTotal))
        return false;
    return ReadFieldValues(qFiles, sVariable, nCoordCount, qField);
}

bool ReadCGNSVertexFieldWithGrid(const QStringList& qFiles, const QString& sVariable, IGrid* pGrid,
                                 std::vector<double>& qField)
{
    int nCoordCount = 0;
    CheckCGNSCoordinates(qFiles, nCoordCount);
    qint64 nTotal = 0;
    if (!AllocateField(qFiles, qField, nTotal))
        return false;
    // Loading the grid's coordinates does not decide the field's outcome.
    if (pGrid) {
        // The grid is optional, and its trouble is logged without ending the function. With fewer
        // than three coordinate arrays the points are allocated but their coordinates are not
        // read.
        if (!pGrid->AllocatePoints(nTotal)) {
            Log(QString("failed to assign memory of %1").arg(nTotal), 2);
        } else if (nCoordCount >= 3) {
            pGrid->SetDimensions(IVector3D(nCoordCount, 1, 1));
            const bool bAxes[3] = {true, true, true};
            ReadCGNSFieldCoordinates(qFiles, nCoordCount, nTotal, pGrid->GetCoordinateArray(0),
                                     pGrid->GetCoordinateArray(1), pGrid->GetCoordinateArray(2), bAxes);
        }
    }
    return ReadFieldValues(qFiles, sVariable, nCoordCount, qField);
}
