// Feeds CGNS files made from arbitrary bytes to the import's section check,
// the file queries, the unstructured grid reader (cells and patches walked)
// and the vertex-field reader of every flow-solution field, alone and with a
// grid. An input whose first byte is even is the file itself; an odd one
// describes a file that is written through the CGNS library (a block of
// hexahedra, further typed and MIXED sections, boundary conditions, a field)
// and then damaged in place where the library would refuse to write it:
// connectivity entries and element ranges overwritten, data sets declaring
// more values than they store, zone sizes changed.

#include "grid/cgnsfile.h"
#include "grid/gridfiletype.h"
#include "grid/unstructuredgrid.h"
#include "grid/unstructuredgridio.h"
#include "solution/solutioncgns.h"
#include "support/cgnsfixture.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <cstdint>
#include <unistd.h>

namespace {
void Silence(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// Touches every vertex index a cell or a patch face names, so that an index
// the reader let through outside the points is found.
void WalkGrid(CGridCGNS& qGrid)
{
    const qint64 nPoints = qGrid.GetPointCount();
    double dSum = 0;
    for (qint64 c = 0; c < qGrid.GetCellCount(); ++c) {
        qint64 nCount = 0;
        qint64* pNodes = qGrid.GetCellNodes(c, nCount);
        for (qint64 v = 0; v < nCount; ++v)
            if (pNodes[v] >= 0 && pNodes[v] < nPoints)
                dSum += qGrid.PointByIndex(pNodes[v]).x;
        delete[] pNodes;
    }
    for (const QVector<QVector<qint64>>& qFaces : qGrid.GetPatchFaces(false))
        for (const QVector<qint64>& qFace : qFaces)
            for (qint64 v : qFace)
                if (v >= 0 && v < nPoints)
                    dSum += qGrid.PointByIndex(v).y;
    volatile double dKeep = dSum;
    (void)dKeep;
}
// The input read as small numbers, zeros once it is used up.
class CInputBytes
{
public:
    CInputBytes(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    int Byte() { return m_nNext < m_nSize ? m_pData[m_nNext++] : 0; }
    int Below(int n) { return n > 0 ? Byte() % n : 0; }
    // Mostly near the valid values, sometimes anywhere in 32 bits.
    qint64 Number(qint64 nNear)
    {
        const int nKind = Below(8);
        if (nKind == 0) {
            quint32 u = 0;
            for (int b = 0; b < 4; ++b)
                u = (u << 8) | quint32(Byte());
            return qint64(qint32(u));
        }
        return nNear + Below(7) - 3;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nNext = 1;
};

const int s_nTypes[] = {2, 3, 5, 7, 10, 12, 14, 17, 20, 22, 6, 0};

// Writes the file an odd input describes; false when the library refuses it.
bool WriteDescribedFile(const QString& sFile, CInputBytes& qIn)
{
    using namespace CgnsFixture;
    SZone sZone = HexBlock(2 + qIn.Below(3), 2 + qIn.Below(2), 2 + qIn.Below(2));
    const qint64 nVertices = sZone.m_qX.size();
    qint64 nNext = sZone.m_qSections[0].m_nEnd + 1;
    if (qIn.Below(4) == 0)
        sZone.m_nCellCount = qIn.Below(64);
    const int nExtra = qIn.Below(4);
    for (int n = 0; n < nExtra; ++n) {
        SSection sSection;
        sSection.m_sName = QString("S%1").arg(n);
        sSection.m_nType = s_nTypes[qIn.Below(int(sizeof(s_nTypes) / sizeof(s_nTypes[0])))];
        const int nElements = qIn.Below(5);
        for (int e = 0; e < nElements; ++e) {
            int nType = sSection.m_nType;
            if (nType == 20) {
                nType = s_nTypes[qIn.Below(8)];
                sSection.m_qConnectivity << nType;
            }
            int nNodes = nType == 22 ? 3 : 0;
            CCGNSFile::NodesPerElement(nType, nNodes);
            if (nType == 22)
                sSection.m_qConnectivity << nNodes;
            for (int v = 0; v < nNodes; ++v)
                sSection.m_qConnectivity << 1 + qIn.Below(int(nVertices));
        }
        sSection.m_nStart = nNext;
        sSection.m_nEnd = nNext + nElements - 1;
        nNext += nElements;
        sZone.m_qSections << sSection;
    }
    for (int b = qIn.Below(3); b > 0; --b)
        sZone.m_qBocos << SBoco{QString("bc%1").arg(b), qIn.Number(2), qIn.Number(nNext - 1)};
    if (qIn.Below(2) == 0)
        sZone.m_qFields["Pressure"] = QVector<double>(int(nVertices), 1.5);
    SBase sBase;
    sBase.m_qZones << sZone;
    if (!Write(sFile, {sBase}))
        return false;
    // Damage where the library checks what it writes.
    for (int d = qIn.Below(4); d > 0; --d) {
        const SSection& sSection = sZone.m_qSections[qIn.Below(sZone.m_qSections.size())];
        const QString sNode = "/Base/Zone/" + sSection.m_sName;
        switch (qIn.Below(4)) {
        case 0: {
            QVector<int> qData(sSection.m_qConnectivity.begin(), sSection.m_qConnectivity.end());
            if (!qData.isEmpty())
                qData[qIn.Below(qData.size())] = int(qIn.Number(qData[0]));
            OverwriteIntegers(sFile, sNode + "/ElementConnectivity", qData);
            break;
        }
        case 1:
            OverwriteIntegers(sFile, sNode + "/ElementRange",
                              {int(qIn.Number(sSection.m_nStart)), int(qIn.Number(sSection.m_nEnd))});
            break;
        case 2:
            DeclareDataSize(sFile, sNode + "/ElementConnectivity",
                            qMax<qint64>(sSection.m_qConnectivity.size(), qAbs(qIn.Number(1 << 20)) * 64));
            break;
        default:
            OverwriteIntegers(sFile, "/Base/Zone", {int(qIn.Number(nVertices)), int(qIn.Number(sZone.m_nCellCount)), 0});
            break;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static bool s_bReady = [] {
        qInstallMessageHandler(Silence);
        return true;
    }();
    (void)s_bReady;
    // The grid reader takes a single file by its ".cgns" suffix.
    const QString sFile = QString("/tmp/fuzz_cgnsgrid_%1.cgns").arg(getpid());
    if (nSize > 0 && (pData[0] & 1)) {
        CInputBytes qIn(pData, nSize);
        if (!WriteDescribedFile(sFile, qIn))
            return 0;
    } else {
        QFile qFile(sFile);
        if (!qFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        qFile.write(reinterpret_cast<const char*>(pData), qint64(nSize));
    }
    DetectCGNSOrLayoutFile(sFile, true, true);
    CheckCGNSGridSections(sFile);
    QSet<QString> qNames;
    ReadCGNSBoundaryNames(sFile, qNames);
    const QMap<qint32, QString> qZones = ReadCGNSZones(sFile);
    for (auto it = qZones.cbegin(); it != qZones.cend() && it.key() <= 3; ++it) {
        QSet<QString> qZoneNames;
        ReadCGNSBoundaryList(sFile, it.key(), qZoneNames);
        CGridCGNS qGrid;
        qGrid.SetSource(sFile, it.key(), IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
        if (ReadCGNSUnstructured(&qGrid) == 0)
            WalkGrid(qGrid);
    }
    if (HasFlowSolution(sFile)) {
        QStringList qFields = ReadCGNSFieldNames(sFile).mid(0, 3);
        qFields << "X";
        for (const QString& sField : qFields) {
            CSolutionCGNS qAlone;
            qAlone.SetSource({sFile}, sFile, 1, 0);
            qAlone.SetFieldName(sField);
            qAlone.GetScalarAtIndex(0);
            CSolutionCGNS qWithGrid;
            qWithGrid.SetSource({sFile}, sFile, 1, 0);
            qWithGrid.SetFieldName(sField);
            CGridCGNS qGrid;
            qGrid.SetSource(sFile, 1, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
            qWithGrid.GetScalarWithGrid(qWithGrid.GetValueCount() - 1, &qGrid);
        }
    }
    QFile::remove(sFile);
    return 0;
}
