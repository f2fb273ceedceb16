/*
 * Checks the boxes of all blocks first, then writes the blocks one after another into a QSaveFile,
 * which replaces the target only at the commit. Run does the whole job on the caller's thread: the
 * block count, the sizes of all blocks, then for each block all x, all y and all z values with i
 * running fastest. A whole block goes out from its coordinate arrays, a part of one point by point
 * through a buffer. Refuse keeps the text of a failure and gives the failed status; an abort
 * leaves no text.
 */
#include "grid/savegridtask.h"

#include "core/debuglog.h"
#include "core/savefile.h"
#include "grid/grid.h"
#include "grid/gridfiletype.h"

#include <QSaveFile>

#include <limits>
#include <vector>

namespace {
struct SBox
{
    // Both corners belong to the box: nSize is last minus first plus one, so i from 5 to 9 is 5
    // points.
    IVector3D nFirst;
    IVector3D nLast;
    IVector3D nSize;
    qint64 nPoints = 0;
    bool bWhole = false;
};

bool WriteInts(QSaveFile& qFile, std::initializer_list<qint32> qValues)
{
    for (qint32 n : qValues) {
        if (qFile.write(reinterpret_cast<const char*>(&n), sizeof n) != qint64(sizeof n))
            return false;
    }
    return true;
}

bool WriteBytes(QSaveFile& qFile, const void* pData, qint64 nBytes)
{
    return qFile.write(static_cast<const char*>(pData), nBytes) == nBytes;
}

// Writes nCount values of TSource as TTarget, converting through a small
// reusable buffer.
template <typename TTarget, typename TSource>
bool WriteConverted(QSaveFile& qFile, const TSource* pSource, qint64 nCount)
{
    // The buffer never holds more than this many values: 150000 values go out as 65536, 65536 and
    // 18928. A count of zero writes nothing and succeeds.
    constexpr qint64 Chunk = 65536;
    std::vector<TTarget> qBuffer(size_t(qMin(nCount, Chunk)));
    for (qint64 nDone = 0; nDone < nCount; nDone += Chunk) {
        const qint64 n = qMin(Chunk, nCount - nDone);
        for (qint64 m = 0; m < n; ++m)
            qBuffer[size_t(m)] = TTarget(pSource[nDone + m]);
        if (!WriteBytes(qFile, qBuffer.data(), n * qint64(sizeof(TTarget))))
            return false;
    }
    return true;
}

// Sizes and framed record lengths are worked out in 64 bits and pass through here before they are
// narrowed to the file's signed 4-byte integers.
bool Fits32(qint64 n)
{
    return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}
}

CSaveGridTask::CSaveGridTask(CTaskCreator* pCreator, const QString& sFileName, qint32 nType,
                             const QVector<IGrid*>& qGrids, const QVector<IVector3D>& qFirstCorners,
                             const QVector<IVector3D>& qLastCorners)
    : CTask(pCreator), m_sFileName(sFileName), m_nType(nType), m_qGrids(qGrids), m_qFirstCorners(qFirstCorners),
      m_qLastCorners(qLastCorners)
{
}

CSaveGridTask::~CSaveGridTask() = default;

TaskStatus_e CSaveGridTask::Refuse(const QString& sText)
{
    m_sErrorText = sText;
    LogError(sText);
    return TaskFailed;
}

TaskStatus_e CSaveGridTask::Run()
{
    const bool bDouble = IsDoublePrecisionGridType(m_nType);
    const bool bMarkers = HasRecordMarkersGridType(m_nType);
    const qint64 R = bDouble ? 8 : 4;
    const int n = m_qGrids.size();
    // Cleared first so that an aborted run does not show the reason of an earlier one.
    m_sErrorText.clear();

    // Check every box before anything is written.
    QVector<SBox> qBoxes(n);
    for (int b = 0; b < n; ++b) {
        IGrid* pGrid = m_qGrids.at(b);
        if (!pGrid)
            return Refuse(QString("Grid export: block %1 is missing").arg(b + 1));
        SBox& s = qBoxes[b];
        // A block past the end of either corner list takes its own first or last corner there, so
        // two empty lists export every block whole.
        s.nFirst = b < m_qFirstCorners.size() ? m_qFirstCorners.at(b) : pGrid->GetMinIJK();
        s.nLast = b < m_qLastCorners.size() ? m_qLastCorners.at(b) : pGrid->GetMaxIJK();
        s.nSize = s.nLast - s.nFirst + IVector3D(1, 1, 1);
        const IVector3D nMin = pGrid->GetMinIJK();
        const IVector3D nMax = pGrid->GetMaxIJK();
        if (s.nSize.i < 1 || s.nSize.j < 1 || s.nSize.k < 1)
            return Refuse(QString("Grid export: block %1 has an empty box").arg(b + 1));
        if (s.nFirst.i < nMin.i || s.nFirst.j < nMin.j || s.nFirst.k < nMin.k || s.nLast.i > nMax.i
            || s.nLast.j > nMax.j || s.nLast.k > nMax.k)
            return Refuse(QString("Grid export: the box of block %1 reaches outside the block").arg(b + 1));
        if (!Fits32(s.nSize.i) || !Fits32(s.nSize.j) || !Fits32(s.nSize.k))
            return Refuse(QString("Grid export: block %1 is too large for the file format").arg(b + 1));
        s.nPoints = s.nSize.i * s.nSize.j * s.nSize.k;
        // At 12 bytes a point a single-precision record holds at most 178956970 points, at 24
        // bytes a double one 89478485. Files without markers have no such limit here.
        if (bMarkers && !Fits32(3 * s.nPoints * R))
            return Refuse(QString("Grid export: the record of block %1 (%2 bytes) does not fit a 4-byte record marker")
                         .arg(b + 1)
                         .arg(3 * s.nPoints * R));
        // Whole blocks are written from the coordinate arrays, but only a
        // grid that holds (or builds) arrays of its own points has arrays
        // that are its points: a blend or a pack presents another grid's.
        s.bWhole = s.nSize == pGrid->GetDimensions() && pGrid->GetStorageGrid() == pGrid;
    }
    // Also keeps 12 * n below, which is worked out in int, from overflowing.
    if (bMarkers && !Fits32(qint64(12) * n))
        return Refuse("Grid export: too many blocks for the file format");

    QSaveFile qFile(m_sFileName);
    if (!qFile.open(QIODevice::WriteOnly))
        return Refuse(QString("Grid export: %1 cannot be written: %2").arg(m_sFileName, qFile.errorString()));
    // A failed write leaves the file that was there before as it was.
    auto Fail = [this, &qFile](const QString& sReason = QString()) {
        const QString sText = sReason.isEmpty()
                                  ? QString("Grid export: writing %1 failed: %2").arg(m_sFileName, qFile.errorString())
                                  : sReason;
        qFile.cancelWriting();
        return Refuse(sText);
    };

    // Each framed record has its byte length before and after it. One 2 x 2 x 2 block in single
    // precision gives 12 bytes for the count, 20 for the sizes and 104 for the points (96 between
    // two markers), 136 in all.
    if (!(bMarkers ? WriteInts(qFile, {4, n, 4}) : WriteInts(qFile, {n})))
        return Fail();
    if (bMarkers && !WriteInts(qFile, {12 * n}))
        return Fail();
    for (const SBox& s : qBoxes) {
        if (!WriteInts(qFile, {qint32(s.nSize.i), qint32(s.nSize.j), qint32(s.nSize.k)}))
            return Fail();
    }
    if (bMarkers && !WriteInts(qFile, {12 * n}))
        return Fail();

    for (int b = 0; b < n; ++b) {
        // An abort is noticed only between blocks, so a block that was begun is finished first.
        if (m_bAbort) {
            qFile.cancelWriting();
            return TaskAborted;
        }
        IGrid* pGrid = m_qGrids.at(b);
        const SBox& s = qBoxes.at(b);
        // Zero without markers, where the length was not checked against 32 bits and is not
        // written.
        const qint32 L = qint32(bMarkers ? 3 * s.nPoints * R : 0);
        if (bMarkers && !WriteInts(qFile, {L}))
            return Fail();
        // A block that is not resident is loaded first (reading a point has
        // the memory manager load it); one that cannot be read fails the save.
        const bool bNativeDouble = pGrid->IsDoublePrecision() == 1;
        const void* pArrays[3];
        // Asks for the arrays anew at each call, since a load in between can bring in ones that
        // were not there. One null array of the three is enough to fail.
        auto Arrays = [&]() {
            for (int a = 0; a < 3; ++a) {
                pArrays[a] = bNativeDouble ? static_cast<const void*>(pGrid->GetCoordinateArray(a))
                                           : static_cast<const void*>(pGrid->GetFloatCoordinateArray(a));
            }
            return pArrays[0] && pArrays[1] && pArrays[2];
        };
        if (!Arrays()) {
            pGrid->PointAt(pGrid->GetMinIJK());
            if (!Arrays()) {
                return Fail(QString("Grid export: the points of block %1 cannot be read").arg(b + 1));
            }
        }
        if (s.bWhole) {
            // Equal widths are written as they lie in memory; only the two mixed cases go through
            // the converting buffer.
            for (int a = 0; a < 3; ++a) {
                bool bWritten;
                if (bNativeDouble)
                    bWritten = bDouble ? WriteBytes(qFile, pArrays[a], s.nPoints * 8)
                                       : WriteConverted<float>(qFile, static_cast<const double*>(pArrays[a]), s.nPoints);
                else
                    bWritten = bDouble ? WriteConverted<double>(qFile, static_cast<const float*>(pArrays[a]), s.nPoints)
                                       : WriteBytes(qFile, pArrays[a], s.nPoints * 4);
                if (!bWritten)
                    return Fail();
            }
        } else {
            std::vector<char> qBuffer;
            try {
                // Room for one coordinate of the box, not three, at the price of walking the box
                // three times.
                qBuffer.resize(size_t(s.nPoints * R));
            } catch (const std::bad_alloc&) {
                return Fail(QString("Grid export: no memory for the box of block %1").arg(b + 1));
            }
            for (int a = 0; a < 3; ++a) {
                // Counts on through all three loops, so the values lie without gaps: in a box of 2
                // x 3 x 1 the point one step along i and two along j is value 5.
                qint64 m = 0;
                for (qint64 k = s.nFirst.k; k <= s.nLast.k; ++k) {
                    for (qint64 j = s.nFirst.j; j <= s.nLast.j; ++j) {
                        for (qint64 i = s.nFirst.i; i <= s.nLast.i; ++i, ++m) {
                            const DVector3D p = pGrid->Point(i, j, k);
                            const double c = a == 0 ? p.x : (a == 1 ? p.y : p.z);
                            if (bDouble)
                                reinterpret_cast<double*>(qBuffer.data())[m] = c;
                            else
                                reinterpret_cast<float*>(qBuffer.data())[m] = float(c);
                        }
                    }
                }
                if (!WriteBytes(qFile, qBuffer.data(), s.nPoints * R))
                    return Fail();
            }
        }
        if (bMarkers && !WriteInts(qFile, {L}))
            return Fail();
        pGrid->FreeArrays();
    }
    // The last bytes reach the file only here: a failed flush must not be
    // committed (the commit does not see it and would put a cut file in
    // place).
    QString sError;
    if (!CommitSaveFile(qFile, &sError))
        return Refuse(QString("Grid export: %1 could not be written: %2").arg(m_sFileName, sError));
    return TaskSucceeded;
}
