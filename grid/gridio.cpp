#include "grid/gridio.h"

#include "core/debuglog.h"
#include "core/taskmanager.h"
#include "grid/grid.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "grid/gridviews.h"
#include "grid/largearray.h"
#include "grid/memorymanager.h"
#include "grid/plot3drecord.h"
#include "grid/recententries.h"
#include "grid/savegridtask.h"
#include "grid/unstructuredgrid.h"
#include "grid/unstructuredgridio.h"

#include <QFile>

#include <limits>
#include <vector>

#include <cstdio>
#include <sys/stat.h>

namespace {
// The line is built only while tracing prints.
template <typename Text>
void LogProgress(Text fText)
{
    if (IsTracing())
        CDebugLog::Instance().Print(fText(), TraceLevel, false, false);
}

// Whether a block of these dimensions is within the limits a probe accepts.
bool WithinGridLimits(const IVector3D& n)
{
    return n.i >= 1 && n.j >= 1 && n.k >= 1 && n.i <= MaxGridDimension && n.j <= MaxGridDimension &&
           n.k <= MaxGridDimension;
}

// Where each block of a file begins, summed once for the block list the
// grid manager holds for the file: summed block by block for each load,
// loading every block of a file of N blocks took N squared steps (an
// import of 100,000 zones spent most of a second there). The few files
// read last are kept, each with the list it was summed from.
struct SBlockStarts
{
    QString m_sFile;
    // Held, so that a list replaced meanwhile is never taken for it.
    QVector<IVector3D> m_qDimensions;
    qint64 m_nPointBytes = 0;
    qint64 m_nBlankBytes = 0;
    qint64 m_nHead = 0;
    // The start of each block up to the first with dimensions outside the
    // limits (included).
    std::vector<qint64> m_qStarts;

    bool Serves(const QString& sFile, const QVector<IVector3D>& qDimensions, qint64 nPointBytes, qint64 nBlankBytes,
                qint64 nHead) const
    {
        return m_qDimensions.isSharedWith(qDimensions) && m_nPointBytes == nPointBytes &&
               m_nBlankBytes == nBlankBytes && m_nHead == nHead && m_sFile == sFile;
    }
    static SBlockStarts Summed(const QString& sFile, const QVector<IVector3D>& qDimensions, qint64 nPointBytes,
                               qint64 nBlankBytes, qint64 nHead)
    {
        SBlockStarts s{sFile, qDimensions, nPointBytes, nBlankBytes, nHead, {}};
        s.m_qStarts.reserve(size_t(qDimensions.size()));
        qint64 nOffset = nHead;
        for (const IVector3D& d : qDimensions) {
            s.m_qStarts.push_back(nOffset);
            if (!WithinGridLimits(d))
                break;
            nOffset += d.i * d.j * d.k * (nPointBytes + nBlankBytes);
            // Past any file's size: the blocks after it are in none.
            if (nOffset > std::numeric_limits<qint64>::max() / 2)
                break;
        }
        return s;
    }
};

// The offset of block nIndex (before its record markers), or -1 when a block
// before it has dimensions outside the limits; nPointBytes, nBlankBytes and
// nHead as the reader counts them.
qint64 BlockStart(const QString& sFile, const QVector<IVector3D>& qDimensions, qint64 nIndex, qint64 nPointBytes,
                  qint64 nBlankBytes, qint64 nHead)
{
    static TRecentEntries<SBlockStarts, 8> s_qKept;
    return s_qKept.Find(
        [&](const SBlockStarts& s) { return s.Serves(sFile, qDimensions, nPointBytes, nBlankBytes, nHead); },
        [&] { return SBlockStarts::Summed(sFile, qDimensions, nPointBytes, nBlankBytes, nHead); },
        [&](const SBlockStarts& s) {
            return nIndex >= 0 && nIndex < qint64(s.m_qStarts.size()) ? s.m_qStarts[size_t(nIndex)] : qint64(-1);
        });
}
}

CGridIO::CGridIO() = default;
CGridIO::~CGridIO() = default;

void CGridIO::TaskFinished(qlonglong, TaskStatus_e eStatus)
{
    m_eTaskStatus = eStatus;
}

TaskStatus_e CGridIO::ReadPlot3DBlock(IGrid* pGrid)
{
    if (!pGrid)
        return TaskFailed;
    const QString sFileName = pGrid->GetFileName();
    const qint32 nType = GetGridFileType(sFileName, true, true);
    LogProgress([&] { return QString("Trying to load grid from %1").arg(sFileName); });
    if (IsASCIIGridType(nType))
        return TaskFailed; // ASCII grids are recognised but not loadable

    const qint64 nIndex = pGrid->GetFileIndex();
    if (qint32(IsDoublePrecisionGridType(nType) ? 1 : 0) != pGrid->IsDoublePrecision()) {
        LogError("Invalid grid precision");
        return TaskFailed;
    }
    const qint64 R = pGrid->IsDoublePrecision() ? 8 : 4;
    const qint64 d = Is3DGridType(nType) ? 3 : 2;

    const QVector<IVector3D> qDimensions = ReadGridDimensions(sFileName);
    if (nIndex < 0 || nIndex >= qDimensions.size()) {
        LogError(QString("Invalid File Index: %1 of %2)").arg(nIndex + 1).arg(qDimensions.size()));
        return TaskFailed;
    }
    const IVector3D nFile = qDimensions.at(int(nIndex));
    const IVector3D nGrid = pGrid->GetDimensions();
    if (nFile != nGrid) {
        LogError(QString("Grid Dimensions dont match %1 %2")
                     .arg(sFileName, QString("%1 %2 %3").arg(nGrid.i).arg(nGrid.j).arg(nGrid.k)));
        pGrid->SetDimensions(nFile);
        return TaskFailed;
    }

    const SPlot3DFileFormat s = GetGridFileFormat(sFileName, nType);
    const qint64 I = s.m_nIntegerSize;
    const qint64 M = (!s.m_nASCII && s.m_nRecordMarkerSize != 0) ? s.m_nRecordMarkerSize : 0;
    const bool bMulti = IsMultiBlockGridType(nType);
    const bool bBlank = HasBlankingGridType(nType);

    LogProgress([&] { return QString("use fopen to open file %1").arg(sFileName); });
    FILE* pFile = std::fopen(QFile::encodeName(sFileName).constData(), "rb");
    if (!pFile) {
        LogError("Unable to open file");
        return TaskFailed;
    }
    // Every size is checked against the file before anything is allocated:
    // a file that changed since it was probed must not size an allocation.
    auto BlockBytes = [&](const IVector3D& n, qint64& nPoints) {
        if (!WithinGridLimits(n))
            return qint64(-1);
        nPoints = n.i * n.j * n.k;
        return nPoints * d * R + (bBlank ? nPoints * I : 0);
    };
    struct stat sStat;
    const qint64 nFileSize = fstat(fileno(pFile), &sStat) == 0 ? qint64(sStat.st_size) : 0;
    const qint64 N = qDimensions.size();
    // The blocks before this one all within the limits and within the file
    // (the sum only grows).
    qint64 nOffset = BlockStart(sFileName, qDimensions, nIndex, d * R, bBlank ? I : 0, N * d * I + (bMulti ? I : 0));
    if (nOffset < 0 || (nIndex > 0 && nOffset > nFileSize)) {
        std::fclose(pFile);
        LogError("Failed to read from file");
        return TaskFailed;
    }
    if (M != 0)
        nOffset += 3 * M + 2 * M * nIndex + (bMulti ? 2 * M : 0);
    qint64 P = 0;
    const qint64 nBlockBytes = BlockBytes(nFile, P);
    if (nBlockBytes < 0 || nOffset + P * d * R > nFileSize) {
        std::fclose(pFile);
        LogError("Failed to read from file");
        return TaskFailed;
    }

    if (!pGrid->AllocatePoints(P)) {
        std::fclose(pFile);
        LogProgress([&] { return QString("failed to assign location of %1").arg(P); });
        return TaskOutOfMemory;
    }
    // Each coordinate array is one read straight from the file's bytes.
    void* pArrays[3] = {nullptr, nullptr, nullptr};
    for (int a = 0; a < d; ++a) {
        pArrays[a] = R == 8 ? static_cast<void*>(pGrid->GetCoordinateArray(a))
                            : static_cast<void*>(pGrid->GetFloatCoordinateArray(a));
        if (!pArrays[a] || !ReadIntoLargeArray(fileno(pFile), nOffset + a * P * R, pArrays[a], P * R)) {
            std::fclose(pFile);
            LogError("Failed to read from file");
            return TaskFailed;
        }
    }
    if (s.m_bSwap) {
        for (int a = 0; a < d; ++a)
            SwapBytesArray(pArrays[a], P, qint32(R));
    }
    std::fclose(pFile);
    return TaskSucceeded;
}

bool CGridIO::SaveGrid(const QString& sFileName, qint32 nType, const QList<IGrid*>& qGrids,
                       const QVector<IVector3D>& qFirstCorners, const QVector<IVector3D>& qLastCorners)
{
    m_eTaskStatus = NotLoaded;
    m_sErrorText.clear();
    // Each block to write with its box. A pack's points live in its entries:
    // every entry becomes a block of its own, with the pack's box (or the
    // entry's whole range) clipped to the entry. A view of a registered block
    // is written through the first layer that holds or changes its points.
    QVector<IGrid*> qBlocks;
    QVector<IVector3D> qFirst, qLast;
    for (int n = 0; n < qGrids.size(); ++n) {
        IGrid* pGrid = qGrids.at(n);
        const bool bHasFirst = n < qFirstCorners.size();
        const bool bHasLast = n < qLastCorners.size();
        CGridPack* pPack = dynamic_cast<CGridPack*>(pGrid);
        if (!pPack) {
            IGrid* pBlock = pGrid;
            if (pGrid && !dynamic_cast<CInterpGrid*>(pGrid)) {
                if (!pGrid->IsGridCreated())
                    pGrid->CreateGrid();
                pBlock = pGrid->GetStorageGrid();
            }
            qBlocks << pBlock;
            qFirst << (bHasFirst ? qFirstCorners.at(n) : (pBlock ? pBlock->GetMinIJK() : IVector3D()));
            qLast << (bHasLast ? qLastCorners.at(n) : (pBlock ? pBlock->GetMaxIJK() : IVector3D()));
            continue;
        }
        const IVector3D nBoxLo = bHasFirst ? qFirstCorners.at(n) : pPack->GetMinIJK();
        const IVector3D nBoxHi = bHasLast ? qLastCorners.at(n) : pPack->GetMaxIJK();
        for (IGrid* pEntry : pPack->GetGrids()) {
            IGrid* pBlock = dynamic_cast<CInterpGrid*>(pEntry) ? pEntry : pEntry->GetStorageGrid();
            const IVector3D a = pEntry->GetMinIJK();
            const IVector3D b = pEntry->GetMaxIJK();
            const IVector3D lo(qMax(a.i, nBoxLo.i), qMax(a.j, nBoxLo.j), qMax(a.k, nBoxLo.k));
            const IVector3D hi(qMin(b.i, nBoxHi.i), qMin(b.j, nBoxHi.j), qMin(b.k, nBoxHi.k));
            if (lo.i > hi.i || lo.j > hi.j || lo.k > hi.k)
                continue;
            qBlocks << pBlock;
            qFirst << lo;
            qLast << hi;
        }
    }

    // Every block holds one use while it is written, so that a load elsewhere
    // cannot unload it between its first read and its last write.
    QVector<qint64> qUses;
    for (IGrid* pBlock : qAsConst(qBlocks)) {
        if (pBlock && pBlock->GetMemoryId() >= 0) {
            CMemoryManager::Instance()->AcquireItem(pBlock->GetMemoryId());
            qUses << pBlock->GetMemoryId();
        }
    }
    CSaveGridTask* pTask = new CSaveGridTask(this, sFileName, nType, qBlocks, qFirst, qLast);
    m_eTaskStatus = pTask->Run();
    m_sErrorText = pTask->GetErrorText();
    CTaskManager::Instance()->RemoveTask(pTask);
    for (qint64 nId : qAsConst(qUses))
        CMemoryManager::Instance()->ReleaseItem(nId);
    return m_eTaskStatus == TaskSucceeded;
}

bool CGridIO::SaveItemGrids(const QString& sFileName, qint32 nType, qint64 nSimulationId,
                            const QVector<qint64>& qItemIds, bool bAsPack, double dTime)
{
    CGridManager* pGrids = CGridManager::Instance();
    QList<IGrid*> qGrids;
    for (qint64 nItemId : qItemIds) {
        IGrid* pGrid = bAsPack ? pGrids->getGridPack(nSimulationId, nItemId, dTime)
                               : pGrids->getGrid(nSimulationId, nItemId, -1, dTime);
        if (pGrid)
            qGrids << pGrid;
    }
    bool bWritten = false;
    if (qGrids.isEmpty()) {
        m_eTaskStatus = TaskFailed;
        m_sErrorText = QString("Grid export: none of the %1 chosen items has a grid").arg(qItemIds.size());
    } else {
        bWritten = SaveGrid(sFileName, nType, qGrids, QVector<IVector3D>(), QVector<IVector3D>());
    }
    for (IGrid* pGrid : qAsConst(qGrids))
        pGrid->Dispose();
    return bWritten;
}

TaskStatus_e CGridIO::LoadUnstructuredGrid(IGrid* pGrid)
{
    if (!pGrid)
        return TaskFailed;
    const QString sFileName = pGrid->GetFileName();
    const qint32 nType = GetGridFileType(sFileName, false, true);
    LogProgress([&] { return QString("Trying to load grid from %1").arg(sFileName); });
    if (nType == 44)
        return TaskStatus_e(ReadStarCDASCII(pGrid));
    if (nType == 45) {
        if (!dynamic_cast<CUnstructuredGrid*>(pGrid))
            return TaskWrongKind;
        return TaskStatus_e(ReadCGNSUnstructured(pGrid));
    }
    return TaskFailed;
}

void CGridIO::LoadGridInfo(const QString& sFileName, QSet<QString>& qPatchNames)
{
    const qint32 nType = GetGridFileType(sFileName, false, true);
    LogProgress([&] { return QString("Trying to load grid from %1").arg(sFileName); });
    if (nType == 45)
        ReadCGNSBoundaryNames(sFileName, qPatchNames);
}

QStringList CGridIO::LoadScalarNames(const QString& sFileName)
{
    GetGridFileType(sFileName, false, true);
    LogProgress([&] { return QString("Trying to load scalar names from %1").arg(sFileName); });
    return ReadCGNSFieldNames(sFileName);
}
