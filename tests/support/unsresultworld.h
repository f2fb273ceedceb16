#pragma once
// Result folders of the unstructured solvers for tests: CGNS files of
// one-hexahedron zones with named boundary faces and two fields, text files
// with set times, and what the grid and solution managers registered for a
// simulation.
#include "grid/gridmanager.h"
#include "grid/simulationgrid.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unssimulation.h"
#include "solution/simulationsolution.h"
#include "solution/solutionmanager.h"
#include "solution/variablemanager.h"
#include "support/cgnsfixture.h"
#include "support/scriptedprompt.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <cgnsconfig.h>
#include <cgnslib.h>
#include <hdf5.h>

#include <algorithm>
#include <cmath>

namespace UnsResultWorld {

// A zone of one hexahedron, a quad face per boundary name, and the fields
// Density and Pressure unless bNoFields; x is shifted by dOffset.
inline CgnsFixture::SZone Zone(const QString& sName, const QStringList& qBCs, double dOffset = 0.0,
                               bool bNoFields = false)
{
    CgnsFixture::SZone s = CgnsFixture::HexBlock(2, 2, 2, dOffset);
    s.m_sName = sName;
    if (!qBCs.isEmpty()) {
        CgnsFixture::SSection sFaces;
        sFaces.m_sName = "Faces";
        sFaces.m_nType = CGNS_ENUMV(QUAD_4);
        for (int i = 0; i < qBCs.size(); ++i)
            sFaces.m_qConnectivity << 1 << 2 << 4 << 3;
        sFaces.m_nStart = 2;
        sFaces.m_nEnd = 1 + qBCs.size();
        s.m_qSections << sFaces;
    }
    for (int i = 0; i < qBCs.size(); ++i)
        s.m_qBocos << CgnsFixture::SBoco{qBCs[i], 2 + i, 2 + i};
    if (!bNoFields)
        s.m_qFields = {{"Density", QVector<double>(8, 1.2)}, {"Pressure", QVector<double>(8, 1e5)}};
    return s;
}

// One base with the zones (none: a file without zones); its folders made.
inline bool WriteCgns(const QString& sPath, const QVector<CgnsFixture::SZone>& qZones)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    CgnsFixture::SBase sBase;
    sBase.m_qZones = qZones;
    QString sError;
    if (!CgnsFixture::Write(sPath, {sBase}, &sError)) {
        qWarning("%s: %s", qPrintable(sPath), qPrintable(sError));
        return false;
    }
    return true;
}

inline bool WriteText(const QString& sPath, const QByteArray& qText)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qText) == qText.size();
}

// Sets the modification time to a fixed instant plus the seconds.
inline bool SetFileTime(const QString& sPath, int nSeconds)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadWrite) &&
           qFile.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000 + nSeconds), QFileDevice::FileModificationTime);
}

// The first line of a layout list as the solvers write it.
inline QByteArray LayoutHeader()
{
    return "FIELDVIEW LAYOUT 1\n";
}

// A layout list naming files beside it, each written with the boundary
// names and shifted by its position, with the header line.
inline bool WriteList(const QString& sList, const QStringList& qFiles, const QStringList& qBCs = {"Wall_upper", "Inflow"})
{
    QByteArray qText = LayoutHeader();
    for (int i = 0; i < qFiles.size(); ++i) {
        if (!WriteCgns(QFileInfo(sList).dir().filePath(qFiles[i]), {Zone("Zone", qBCs, double(i))}))
            return false;
        qText += qFiles[i].toUtf8() + "\n";
    }
    return WriteText(sList, qText);
}

// A flow block as the solvers write it: n x n x n vertices at integer
// positions (x shifted by dOffset) with the conservative fields R, RU, RV,
// RW and RE of the flow u = (s (1 + z), 0.5, 0), density 1 + 0.1 x and
// pressure s (1 + y); the boundary "wall_floor" holds the quads of z = 0,
// "far" those of the top.
inline CgnsFixture::SZone FlowZone(int n, double s, double dOffset = 0.0)
{
    CgnsFixture::SZone qZone = CgnsFixture::HexBlock(n, n, n, dOffset);
    qZone.m_sName = "Flow";
    auto V = [n](int i, int j, int k) { return qint64((k * n + j) * n + i + 1); };
    CgnsFixture::SSection sFaces;
    sFaces.m_sName = "Faces";
    sFaces.m_nType = CGNS_ENUMV(QUAD_4);
    for (int k : {0, n - 1})
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i)
                sFaces.m_qConnectivity << V(i, j, k) << V(i + 1, j, k) << V(i + 1, j + 1, k) << V(i, j + 1, k);
    const qint64 nQuads = qint64(n - 1) * (n - 1);
    sFaces.m_nStart = qZone.m_nCellCount + 1;
    sFaces.m_nEnd = qZone.m_nCellCount + 2 * nQuads;
    qZone.m_qSections << sFaces;
    qZone.m_qBocos << CgnsFixture::SBoco{"wall_floor", sFaces.m_nStart, sFaces.m_nStart + nQuads - 1}
                   << CgnsFixture::SBoco{"far", sFaces.m_nStart + nQuads, sFaces.m_nEnd};
    QVector<double> qR, qRU, qRV, qRW, qRE;
    for (int v = 0; v < qZone.m_qX.size(); ++v) {
        const double r = 1.0 + 0.1 * qZone.m_qX[v];
        const double u = s * (1.0 + qZone.m_qZ[v]), w = 0.5;
        const double p = s * (1.0 + qZone.m_qY[v]);
        qR << r;
        qRU << r * u;
        qRV << r * w;
        qRW << 0.0;
        qRE << p / 0.4 + 0.5 * r * (u * u + w * w);
    }
    qZone.m_qFields = {{"R", qR}, {"RU", qRU}, {"RV", qRV}, {"RW", qRW}, {"RE", qRE}};
    return qZone;
}

// An array of zone "Flow" (e.g. "GridCoordinates/CoordinateX") read
// straight from the file's HDF5 nodes, without the CGNS library; empty when
// it cannot be read.
inline QVector<double> ReadFlowArray(const QString& sFile, const QString& sArray)
{
    QVector<double> q;
    const hid_t nFile = H5Fopen(QFile::encodeName(sFile).constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (nFile < 0)
        return q;
    const QByteArray qNode = "/Base/Flow/" + sArray.toLatin1() + "/ data";
    const hid_t nSet = H5Dopen2(nFile, qNode.constData(), H5P_DEFAULT);
    if (nSet >= 0) {
        const hid_t nSpace = H5Dget_space(nSet);
        const hssize_t nCount = H5Sget_simple_extent_npoints(nSpace);
        if (nCount > 0 && nCount < (1 << 24)) {
            q.resize(int(nCount));
            if (H5Dread(nSet, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, q.data()) < 0)
                q.clear();
        }
        H5Sclose(nSpace);
        H5Dclose(nSet);
    }
    H5Fclose(nFile);
    return q;
}

// One field of zone "Flow"'s flow solution, as ReadFlowArray reads it.
inline QVector<double> ReadFlowField(const QString& sFile, const QString& sField)
{
    return ReadFlowArray(sFile, "FlowSolution/" + sField);
}

// Pressure and speed at every vertex of a flow file, from its conservative
// fields as the file holds them (ideal gas, ratio of heats 1.4).
struct SFlowValues
{
    QVector<double> m_qPressure;
    QVector<double> m_qSpeed;
};
inline SFlowValues ReadFlowValues(const QString& sFile)
{
    SFlowValues s;
    const QVector<double> r = ReadFlowField(sFile, "R"), ru = ReadFlowField(sFile, "RU"),
                          rv = ReadFlowField(sFile, "RV"), rw = ReadFlowField(sFile, "RW"),
                          re = ReadFlowField(sFile, "RE");
    if (r.isEmpty() || ru.size() != r.size() || rv.size() != r.size() || rw.size() != r.size() ||
        re.size() != r.size())
        return s;
    for (int v = 0; v < r.size(); ++v) {
        const double m2 = ru[v] * ru[v] + rv[v] * rv[v] + rw[v] * rw[v];
        s.m_qPressure << 0.4 * (re[v] - 0.5 * m2 / r[v]);
        s.m_qSpeed << std::sqrt(m2) / r[v];
    }
    return s;
}

// A run folder as the solvers leave it: the echo file in log/ naming the
// plot prefix plot/case and the log prefix log/residual, a residual log,
// and for each step a layout list (with its header) and its flow file in
// plot/, the flow scaled by the step (times dScale).
inline bool WriteFlowRun(const QString& sFolder, const QVector<int>& qSteps, int n = 5, double dScale = 1.0)
{
    if (!WriteText(sFolder + "/log/case.echo", "--plot\n-prefix plot/case\n--log\n-prefix log/residual\n") ||
        !WriteText(sFolder + "/log/residual.dat", "#-----\n#iter residual\n#-----\n 1 0.5\n 2 0.25\n"))
        return false;
    for (int nStep : qSteps) {
        const QString sName = QString("case-t%1").arg(nStep);
        if (!WriteCgns(sFolder + "/plot/" + sName + ".cgns", {FlowZone(n, dScale * nStep)}) ||
            !WriteText(sFolder + "/plot/" + sName + ".fvlayout", LayoutHeader() + sName.toUtf8() + ".cgns\n"))
            return false;
    }
    return true;
}

// "name:type" of the block's boundary conditions in index order.
inline QStringList BCs(const CUnsBlock* pBlock)
{
    QStringList q;
    for (qint64 n : pBlock->GetBCIndexes())
        q << QString("%1:%2")
                 .arg(pBlock->GetString(QString("BC.%1.Name").arg(n), QString()))
                 .arg(pBlock->GetInt(QString("BC.%1.BCType").arg(n), 0));
    return q;
}

// Calls f(time, grid id) for every grid the grid manager holds for the
// item, level by level.
template <typename TVisit>
inline void ForEachItemGrid(qint64 nSimulationId, qint64 nItemId, const TVisit& f)
{
    const CSimulationGrid* pRecord = CGridManager::Instance()->simulationRecord(nSimulationId);
    const CItemGrid* pItem = pRecord ? pRecord->itemGrid(nItemId) : nullptr;
    if (!pItem)
        return;
    for (const CInnerGrid& qInner : pItem->innerGrids())
        for (int k = 0; k < qInner.gridIds().size(); ++k)
            f(qInner.times()[k], qInner.gridIds()[k]);
}

// "time@file name" of the grids the grid manager holds for the item.
inline QStringList GridLevels(qint64 nSimulationId, qint64 nItemId)
{
    QStringList q;
    ForEachItemGrid(nSimulationId, nItemId, [&q](double dTime, qint64 nGrid) {
        q << QString("%1@%2").arg(dTime).arg(QFileInfo(CGridManager::Instance()->getGridFileName(nGrid)).fileName());
    });
    return q;
}

// The paths of the grid files the grid manager holds for the item.
inline QStringList GridFiles(qint64 nSimulationId, qint64 nItemId)
{
    QStringList q;
    ForEachItemGrid(nSimulationId, nItemId,
                    [&q](double, qint64 nGrid) { q << CGridManager::Instance()->getGridFileName(nGrid); });
    return q;
}

// The times of the variable's solutions in the solution manager, ascending.
inline QVector<double> SolutionTimes(qint64 nSimulationId, const QString& sVariable)
{
    QVector<double> q;
    const qint64 nVariable = CVariableManager::Instance()->FindVariableId(nSimulationId, sVariable, 1);
    const CSimulationSolution* pRecord = CSolutionManager::Instance()->GetSimulationRecord(nSimulationId);
    const int nItem = pRecord && nVariable >= 0 ? pRecord->m_qItemIds.indexOf(1) : -1;
    if (nItem < 0)
        return q;
    const CItemSolution& qItem = pRecord->m_qItemSolutions[nItem];
    const int nIndex = qItem.m_qVariableIds.indexOf(nVariable);
    if (nIndex < 0)
        return q;
    for (const CInnerSolution& qInner : qItem.m_qInnerSolutions[nIndex])
        q << QVector<double>(qInner.m_qTimes.begin(), qInner.m_qTimes.end());
    std::sort(q.begin(), q.end());
    return q;
}

// Settings in the temporary folder, emptied, and the managers made.
inline bool StartResultTests(const QTemporaryDir& qConfig)
{
    if (!qConfig.isValid())
        return false;
    qputenv("XDG_CONFIG_HOME", qConfig.path().toUtf8());
    QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
    CGridManager::Instance();
    CSolutionManager::Instance();
    CVariableManager::Instance();
    return true;
}

// Analyses the folder as the user would choose it.
inline bool AnalyzeChosenFolder(CScriptedPrompt& qPrompt, CUnsSimulation* pSimulation, const QString& sFolder)
{
    qPrompt.m_qFolders << sFolder;
    return pSimulation->SelectAndAnalyzeResults();
}

inline QVector<CUnsBlock*> Blocks(const ISimulation* pSimulation)
{
    QVector<CUnsBlock*> q;
    for (CItem* p : pSimulation->GetItems(-1))
        if (auto* pBlock = dynamic_cast<CUnsBlock*>(p))
            q << pBlock;
    return q;
}

// The physical times of the time table, in order.
inline QVector<double> Times(const ISimulation* pSimulation)
{
    QVector<double> q;
    for (int i = 1; i <= pSimulation->GetTimeCount(); ++i)
        q << pSimulation->GetPhysicalTimeAt(i);
    return q;
}

} // namespace UnsResultWorld
