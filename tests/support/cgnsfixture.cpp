/*
 * Turns zone descriptions held in memory into CGNS files and then alters single nodes of a
 * finished file. HexBlock can build a zone, Write saves bases of such zones through the library's
 * cg_ calls, and OverwriteIntegers and DeclareDataSize reopen the file by path to change one node,
 * through cgio and plain HDF5, without going through those calls again. The steps are linked by
 * the file on disk alone: each function opens it and closes it again, so an edit or a Check
 * belongs after Write has returned.
 */
#include "support/cgnsfixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cgnsconfig.h>
#include <cgns_io.h>
#include <cgnslib.h>
#include <hdf5.h>

#include <vector>

namespace CgnsFixture {

namespace {

// Copies into the library's own index type, whose width (32 or 64 bits) depends on how CGNS was
// built; the arrays handed to it must have exactly that width.
std::vector<cgsize_t> Narrow(const QVector<qint64>& q)
{
    return std::vector<cgsize_t>(q.begin(), q.end());
}

// Returns false in every case so that callers can write "return Fail(pError)". The text is the
// library's latest error, so it has to be fetched before another cg_ call can replace it.
bool Fail(QString* pError)
{
    if (pError)
        *pError = QString::fromLocal8Bit(cg_get_error());
    return false;
}

} // namespace

// Once a call fails, bOk stays false and the remaining steps are skipped, so the error reported is
// that of the first failure. The indices the library hands back (B, Z, S, BC) address the parent
// in the calls nested below.
bool Write(const QString& sPath, const QVector<SBase>& qBases, QString* pError)
{
    int fn = 0;
    if (cg_open(sPath.toLocal8Bit().constData(), CG_MODE_WRITE, &fn) != CG_OK)
        return Fail(pError);
    bool bOk = true;
    for (const SBase& sBase : qBases) {
        int B = 0;
        bOk = bOk && cg_base_write(fn, sBase.m_sName.toLatin1().constData(), 3, 3, &B) == CG_OK;
        for (const SZone& sZone : sBase.m_qZones) {
            if (!bOk)
                break;
            int Z = 0;
            // Vertices, cells, and no sorted boundary vertices. The vertex count comes from m_qX
            // alone, and the library reads that many values from each coordinate and field array,
            // so the others must be as long as m_qX.
            cgsize_t nSize[3] = {cgsize_t(sZone.m_qX.size()), cgsize_t(sZone.m_nCellCount), 0};
            bOk = cg_zone_write(fn, B, sZone.m_sName.toLatin1().constData(), nSize, CGNS_ENUMV(Unstructured), &Z)
                == CG_OK;
            const QVector<double>* pAxes[3] = {&sZone.m_qX, &sZone.m_qY, &sZone.m_qZ};
            const char* pNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
            for (int a = 0; a < 3 && bOk; ++a) {
                if (a == 2 && sZone.m_qZ.isEmpty())
                    break;
                int C = 0;
                if (sZone.m_bSinglePrecision) {
                    // The data type passed must match the memory behind the pointer, hence a real
                    // float copy for single precision.
                    std::vector<float> qF(pAxes[a]->begin(), pAxes[a]->end());
                    bOk = cg_coord_write(fn, B, Z, CGNS_ENUMV(RealSingle), pNames[a], qF.data(), &C) == CG_OK;
                } else {
                    bOk = cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), pNames[a], pAxes[a]->constData(), &C)
                        == CG_OK;
                }
            }
            for (const SSection& sSection : sZone.m_qSections) {
                if (!bOk)
                    break;
                int S = 0;
                std::vector<cgsize_t> qConn = Narrow(sSection.m_qConnectivity);
                const auto eType = CGNS_ENUMT(ElementType_t)(sSection.m_nType);
                // Mixed sections need an offset table with one entry more than there are elements.
                // A tetrahedron followed by a hexahedron takes 1 + 4 and 1 + 8 entries, which
                // gives the offsets 0, 5, 14.
                if (sSection.m_nType == CGNS_ENUMV(MIXED)) {
                    // Offsets of each element's type entry, walked from the data.
                    std::vector<cgsize_t> qOffsets{0};
                    size_t nPos = 0;
                    while (nPos < qConn.size()) {
                        int npe = 0;
                        // A type without a fixed node count advances by its own entry only, so the
                        // walk still ends on unusual data.
                        if (cg_npe(CGNS_ENUMT(ElementType_t)(qConn[nPos]), &npe) != CG_OK || npe <= 0)
                            npe = 0;
                        nPos += 1 + size_t(npe);
                        // The clamp keeps the last offset inside the array when the final element
                        // has fewer nodes than its type calls for.
                        qOffsets.push_back(cgsize_t(qMin(nPos, qConn.size())));
                    }
                    bOk = cg_poly_section_write(fn, B, Z, sSection.m_sName.toLatin1().constData(), eType,
                                                cgsize_t(sSection.m_nStart), cgsize_t(sSection.m_nEnd), 0,
                                                qConn.data(), qOffsets.data(), &S)
                        == CG_OK;
                } else {
                    bOk = cg_section_write(fn, B, Z, sSection.m_sName.toLatin1().constData(), eType,
                                           cgsize_t(sSection.m_nStart), cgsize_t(sSection.m_nEnd), 0, qConn.data(), &S)
                        == CG_OK;
                }
            }
            for (const SBoco& sBoco : sZone.m_qBocos) {
                if (!bOk)
                    break;
                int BC = 0;
                // First and last element number, both included; the FaceCenter location set below
                // makes the range refer to faces instead of vertices. Each condition is written as
                // BCWall, whatever its name.
                const cgsize_t nRange[2] = {cgsize_t(sBoco.m_nFirst), cgsize_t(sBoco.m_nLast)};
                bOk = cg_boco_write(fn, B, Z, sBoco.m_sName.toLatin1().constData(), CGNS_ENUMV(BCWall),
                                    CGNS_ENUMV(PointRange), 2, nRange, &BC)
                        == CG_OK
                    && cg_boco_gridlocation_write(fn, B, Z, BC, CGNS_ENUMV(FaceCenter)) == CG_OK;
            }
            if (bOk && !sZone.m_qFields.isEmpty()) {
                int S = 0;
                bOk = cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S) == CG_OK;
                for (auto it = sZone.m_qFields.constBegin(); bOk && it != sZone.m_qFields.constEnd(); ++it) {
                    int F = 0;
                    bOk = cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), it.key().toLatin1().constData(),
                                         it.value().constData(), &F)
                        == CG_OK;
                }
            }
        }
    }
    if (!bOk) {
        // Before cg_close, which could replace the error text.
        Fail(pError);
        cg_close(fn);
        return false;
    }
    return cg_close(fn) == CG_OK || Fail(pError);
}

// Succeeds only if qValues has exactly as many entries as the node: an ElementRange takes two.
bool OverwriteIntegers(const QString& sPath, const QString& sNode, const QVector<int>& qValues)
{
    int n = 0;
    if (cgio_open_file(sPath.toLocal8Bit().constData(), CGIO_MODE_MODIFY, CGIO_FILE_NONE, &n) != CGIO_ERR_NONE)
        return false;
    double dRoot = 0;
    double dNode = 0;
    int nDims = 0;
    cgsize_t nDim[CGIO_MAX_DIMENSIONS] = {};
    bool bOk = cgio_get_root_id(n, &dRoot) == CGIO_ERR_NONE
        && cgio_get_node_id(n, dRoot, sNode.toLatin1().constData(), &dNode) == CGIO_ERR_NONE
        && cgio_get_dimensions(n, dNode, &nDims, nDim) == CGIO_ERR_NONE;
    // The library writes as many values as the node holds.
    qint64 nHeld = nDims > 0 ? 1 : 0;
    for (int d = 0; d < nDims; ++d)
        nHeld *= nDim[d];
    bOk = bOk && nHeld == qValues.size() && cgio_write_all_data(n, dNode, qValues.constData()) == CGIO_ERR_NONE;
    cgio_close_file(n);
    return bOk;
}

// An HDF5 data set of fixed extent cannot grow, so the old one is read into memory, unlinked and
// created anew under the same name with the larger extent.
bool DeclareDataSize(const QString& sPath, const QString& sNode, qint64 nEntries)
{
    const hid_t nFile = H5Fopen(sPath.toLocal8Bit().constData(), H5F_ACC_RDWR, H5P_DEFAULT);
    if (nFile < 0)
        return false;
    // The HDF5 form keeps a node's values in its data set " data".
    const QByteArray qSet = (sNode + "/ data").toLatin1();
    bool bOk = false;
    const hid_t nOld = H5Dopen2(nFile, qSet.constData(), H5P_DEFAULT);
    if (nOld >= 0) {
        const hid_t nType = H5Dget_type(nOld);
        const hid_t nSpace = H5Dget_space(nOld);
        const hssize_t nHeld = H5Sget_simple_extent_npoints(nSpace);
        const size_t nBytes = H5Tget_size(nType);
        // A node declared large already is not read whole again.
        const bool bSmall = nHeld >= 0 && nHeld <= (hssize_t(1) << 22);
        std::vector<unsigned char> qHeld(bSmall ? size_t(nHeld) * nBytes : 0);
        // Checked before the unlink, so a node that is refused keeps its data.
        bOk = bSmall && qint64(nHeld) <= nEntries
            && H5Dread(nOld, nType, H5S_ALL, H5S_ALL, H5P_DEFAULT, qHeld.data()) >= 0;
        H5Sclose(nSpace);
        H5Dclose(nOld);
        bOk = bOk && H5Ldelete(nFile, qSet.constData(), H5P_DEFAULT) >= 0;
        if (bOk) {
            const hsize_t nDims[1] = {hsize_t(nEntries)};
            // A chunk may not exceed a fixed extent, so small sizes use one chunk of nEntries.
            // With 8 held values and 1,000,000 declared, there are 16 chunks and only the first is
            // written.
            const hsize_t nChunk[1] = {hsize_t(qMin<qint64>(nEntries, 65536))};
            const hid_t nNewSpace = H5Screate_simple(1, nDims, nullptr);
            const hid_t nCreate = H5Pcreate(H5P_DATASET_CREATE);
            H5Pset_chunk(nCreate, 1, nChunk);
            const hid_t nNew = H5Dcreate2(nFile, qSet.constData(), nType, nNewSpace, H5P_DEFAULT, nCreate, H5P_DEFAULT);
            bOk = nNew >= 0;
            if (bOk && nHeld > 0) {
                const hsize_t nStart[1] = {0};
                const hsize_t nCount[1] = {hsize_t(nHeld)};
                const hid_t nMemory = H5Screate_simple(1, nCount, nullptr);
                bOk = H5Sselect_hyperslab(nNewSpace, H5S_SELECT_SET, nStart, nullptr, nCount, nullptr) >= 0
                    && H5Dwrite(nNew, nType, nMemory, nNewSpace, H5P_DEFAULT, qHeld.data()) >= 0;
                H5Sclose(nMemory);
            }
            if (nNew >= 0)
                H5Dclose(nNew);
            H5Pclose(nCreate);
            H5Sclose(nNewSpace);
        }
        // Released last because the new data set is created and written with the old one's type.
        H5Tclose(nType);
    }
    // The close comes first in the expression so that it runs even when bOk is false.
    return H5Fclose(nFile) >= 0 && bOk;
}

bool CheckerAvailable()
{
    return !QStandardPaths::findExecutable("cgnscheck").isEmpty();
}

// A missing program, a run over 30 seconds and a crash all give -1; the first two leave *pOutput
// untouched.
int Check(const QString& sPath, QString* pOutput)
{
    QProcess qProcess;
    qProcess.setProcessChannelMode(QProcess::MergedChannels);
    qProcess.start(QStandardPaths::findExecutable("cgnscheck"), {sPath});
    if (!qProcess.waitForFinished(30000))
        return -1;
    if (pOutput)
        *pOutput = QString::fromLocal8Bit(qProcess.readAll());
    return qProcess.exitStatus() == QProcess::NormalExit ? qProcess.exitCode() : -1;
}

SZone HexBlock(int ni, int nj, int nk, double dOffset)
{
    SZone s;
    for (int k = 0; k < nk; ++k)
        for (int j = 0; j < nj; ++j)
            for (int i = 0; i < ni; ++i) {
                s.m_qX << i + dOffset;
                s.m_qY << j;
                s.m_qZ << k;
            }
    // Vertex numbers count from 1 with i fastest, matching the order of the loops above: in a 3 x
    // 2 x 2 block, V(2, 1, 0) = (0 * 2 + 1) * 3 + 2 + 1 = 6.
    auto V = [&](int i, int j, int k) { return qint64((k * nj + j) * ni + i + 1); };
    SSection sHex;
    sHex.m_sName = "Hexa";
    sHex.m_nType = CGNS_ENUMV(HEXA_8);
    for (int k = 0; k + 1 < nk; ++k)
        for (int j = 0; j + 1 < nj; ++j)
            for (int i = 0; i + 1 < ni; ++i)
                sHex.m_qConnectivity << V(i, j, k) << V(i + 1, j, k) << V(i + 1, j + 1, k) << V(i, j + 1, k)
                                     << V(i, j, k + 1) << V(i + 1, j, k + 1) << V(i + 1, j + 1, k + 1)
                                     << V(i, j + 1, k + 1);
    sHex.m_nStart = 1;
    // Eight entries per hexahedron; a block with fewer than two vertices in some direction has no
    // cells and ends at 0.
    sHex.m_nEnd = sHex.m_qConnectivity.size() / 8;
    s.m_nCellCount = sHex.m_nEnd;
    s.m_qSections << sHex;
    return s;
}

} // namespace CgnsFixture
