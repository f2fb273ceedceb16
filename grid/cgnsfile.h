#pragma once
// The one place that calls the CGNS library. Reads into the library's own
// integer type and widens to 64 bits; sizes the library reports are checked
// (never negative) and requests that do not fit the library's integer type are
// refused, so callers size their buffers from checked counts only. A handle
// that failed to open is never used, and is closed exactly once. The library
// is not thread-safe: each call into it takes a process-wide lock for that
// call only, so threads reading take turns call by call. A file open already
// (on any thread) is not opened again: its handle is shared.

#include "grid/fileidentity.h"

#include <QPair>
#include <QString>
#include <QVector>

class CCGNSFile
{
public:
    // Element type, data type and location codes of the library.
    enum : int
    {
        ElementNode = 2, ElementBar2 = 3, ElementTri3 = 5, ElementQuad4 = 7, ElementTetra4 = 10,
        ElementPyra5 = 12, ElementPenta6 = 14, ElementHexa8 = 17, ElementMixed = 20, ElementNGon = 22,
        ElementNFace = 23,
        DataRealSingle = 3, DataRealDouble = 4,
        LocationFaceCenter = 4,
        PointSetPointRange = 4
    };

    struct SSection
    {
        QString m_sName;
        int m_nType = 0;
        qint64 m_nStart = 0;
        qint64 m_nEnd = 0;
        // end - start + 1, or 0 when end lies below start.
        qint64 ElementCount() const { return m_nEnd >= m_nStart ? m_nEnd - m_nStart + 1 : 0; }
    };

    struct SBoco
    {
        QString m_sName;
        int m_nPointSetType = 0;
        qint64 m_nPointCount = 0;
        qint64 m_nNormalListSize = 0;
    };

    // Keeps a file open for a run of reads: while it lives, Open of the file
    // uses its handle (no new open of the library's file) and Close leaves it
    // open. Opens of the file on other threads share the handle too, and
    // their calls go between this thread's.
    class CHold
    {
    public:
        explicit CHold(const QString& sFileName);
        ~CHold();
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;
        bool IsOpen() const;

    private:
        CCGNSFile* m_pFile;
    };

    CCGNSFile() = default;
    ~CCGNSFile();
    CCGNSFile(const CCGNSFile&) = delete;
    CCGNSFile& operator=(const CCGNSFile&) = delete;

    // Whether the file begins as an HDF5 or ADF file does: the library is
    // given no other (its ADF layer can stop the program on a damaged
    // header).
    static bool HasCGNSFileHeader(const QString& sFileName);
    // Whether the library takes the file for one of its own (only asked of
    // a file with such a header), under the library's lock.
    static bool IsCGNSFile(const QString& sFileName);
    // Opens read-only (the name in the local 8-bit encoding). The handle is
    // filed under the file the library opened: one replaced by rename while
    // being opened is opened afresh, and refused when that keeps happening.
    // A file renamed over the name that is open already keeps working: the
    // library's further handle of it is closed after the file's own.
    bool Open(const QString& sFileName);
    // A call made between a file's identity being taken and the library's
    // open of it by name (null: none), where a test replaces the file.
    static void SetBeforeLibraryOpen(void (*pfnCall)(const QString& sFileName));
    bool IsOpen() const { return m_nHandle >= 0; }
    // The identity of the file open, as it was when opened (settled or not
    // as its status told then); empty while nothing is open.
    const SFileIdentity& Identity() const { return m_sIdentity; }
    // Closes an open file; false when the library fails to close it or when
    // nothing is open.
    bool Close();
    // The library's text for its last error.
    static QString LastError();

    bool Version(float& fVersion) const;
    bool BaseCount(int& nCount) const;
    bool BaseRead(int nBase, QString& sName, int& nCellDim, int& nPhysDim) const;
    bool ZoneCount(int nBase, int& nCount) const;
    // Zone name and its first three sizes (vertices, cells, boundary vertices
    // of an unstructured zone).
    bool ZoneRead(int nBase, int nZone, QString& sName, qint64 nSizes[3]) const;
    bool CoordCount(int nBase, int nZone, int& nCount) const;
    bool CoordInfo(int nBase, int nZone, int nCoord, int& nDataType, QString& sName) const;
    // Reads values 1..nCount of a coordinate as doubles into pOut.
    bool CoordRead(int nBase, int nZone, const QString& sName, qint64 nCount, double* pOut) const;
    bool SectionCount(int nBase, int nZone, int& nCount) const;
    bool SectionRead(int nBase, int nZone, int nSection, SSection& sSection) const;
    bool ElementDataSize(int nBase, int nZone, int nSection, qint64& nSize) const;
    // Reads a typed section's connectivity, exactly nSize entries (its element
    // data size), into pOut, which must hold nSize 64-bit entries.
    bool ElementsRead(int nBase, int nZone, int nSection, qint64 nSize, qint64* pOut) const;
    // The same, and in that pass each entry checked to lie in 1..nVertices
    // and made 0-based: false when the read fails; bInside false, and
    // nOutside the first entry outside, when one lies outside.
    bool ElementsReadRebased(int nBase, int nZone, int nSection, qint64 nSize, qint64* pOut, qint64 nVertices,
                             bool& bInside, qint64& nOutside) const;
    // Reads elements nFirst..nLast (numbers within the section's element
    // range) of a typed section of nNodes vertices per element into pOut,
    // which must hold (nLast - nFirst + 1) * nNodes 64-bit entries.
    bool ElementsPartialRead(int nBase, int nZone, int nSection, qint64 nFirst, qint64 nLast, int nNodes,
                             qint64* pOut) const;
    // The same for MIXED, NGON_n and NFACE_n sections (offsets dropped).
    bool PolyElementsRead(int nBase, int nZone, int nSection, qint64 nSize, qint64 nElements,
                          qint64* pOut) const;
    // The entries the file stores for a section's element offsets (-1 when
    // it stores none, as files of the older form do); false when the
    // section's node cannot be looked into.
    bool StoredOffsetCount(int nBase, int nZone, int nSection, qint64& nCount) const;
    static bool NodesPerElement(int nType, int& nCount);
    // The most vertices any element type the library knows has.
    static int MaxNodesPerElement();
    // Whether the file stores all nEntries values of the data under
    // sNodePath (a node path from the root, e.g.
    // "/Base/Zone/Cells/ElementConnectivity"), each at least nEntryBytes
    // bytes when stored plainly: a data array may declare more values than
    // the file holds (reads give fill values), and a buffer is never sized
    // from such a declaration. Uncompressed data must have its storage;
    // compressed data must be written whole; a file the check cannot look
    // into must be at least as large as the plain values. The file looked
    // into is the one the library opened, even when another has been renamed
    // over its name since. The HDF5 file the checks look into is opened at
    // the first and kept until Close.
    bool DataStored(const QString& sNodePath, qint64 nEntries, int nEntryBytes) const;
    bool BocoCount(int nBase, int nZone, int& nCount) const;
    bool BocoInfo(int nBase, int nZone, int nBoco, SBoco& sBoco) const;
    bool BocoGridLocation(int nBase, int nZone, int nBoco, int& nLocation) const;
    // The two points of a point range; refused for any other point count.
    bool BocoReadRange(int nBase, int nZone, int nBoco, const SBoco& sBoco, qint64& nFirst, qint64& nLast) const;
    bool SolutionCount(int nBase, int nZone, int& nCount) const;
    bool FieldCount(int nBase, int nZone, int nSolution, int& nCount) const;
    bool FieldInfo(int nBase, int nZone, int nSolution, int nField, QString& sName) const;
    // Reads values 1..nCount of a field as doubles into pOut.
    bool FieldRead(int nBase, int nZone, int nSolution, const QString& sName, qint64 nCount, double* pOut) const;

    // Largest count the library's integer type can carry.
    static qint64 MaxCount();

private:
    int m_nHandle = -1;
    QString m_sFileName;
    // The HDF5 handle of DataStored's checks (-1 none); whether it was tried.
    mutable qint64 m_nHdf5File = -1;
    mutable bool m_bHdf5Tried = false;
    // The file's device and inode: the handle is shared by every open of the
    // file, and closed by the last Close.
    QPair<quint64, quint64> m_qKey;
    SFileIdentity m_sIdentity;
};
