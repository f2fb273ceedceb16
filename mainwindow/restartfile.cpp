/*
 * Turns the two kinds of restart record into big-endian bytes and back. The write functions stream
 * fields through QDataStream and nest layouts and per-view simulation blocks as byte arrays with
 * streams of their own. The read functions use a checking cursor instead of QDataStream, so the
 * order and width of fields have to change on both sides together. A complete restart is read into
 * a local record, its layout is parsed by recursion and the whole is cross-checked; the caller's
 * record is assigned only after everything has passed.
 */
#include "mainwindow/restartfile.h"

#include <QDataStream>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A cursor over restart bytes. Every read checks the bytes that remain; the
// first short read marks the cursor failed and later reads give zeros.
class CRestartCursor
{
public:
    explicit CRestartCursor(const QByteArray& qBytes) : m_qBytes(qBytes) {}

    bool IsOk() const { return m_bOk; }
    // Says nothing about failure: a failed cursor can also stand at the end, so callers ask IsOk()
    // as well.
    bool AtEnd() const { return m_nPos == m_qBytes.size(); }
    qint64 Remaining() const { return m_bOk ? qint64(m_qBytes.size()) - m_nPos : 0; }

    qint64 ReadInt64() { return qint64(ReadUnsigned<quint64>()); }
    qint32 ReadInt32() { return qint32(ReadUnsigned<quint32>()); }
    quint32 ReadUInt32() { return ReadUnsigned<quint32>(); }
    double ReadDouble()
    {
        const quint64 nBits = ReadUnsigned<quint64>();
        double d = 0.0;
        std::memcpy(&d, &nBits, sizeof d);
        return d;
    }
    // A length (0xFFFFFFFF for a null array), then the bytes.
    QByteArray ReadBytes()
    {
        const quint32 nLength = ReadUInt32();
        if (!m_bOk || nLength == 0xFFFFFFFFu)
            return QByteArray();
        // Compared as 64-bit values before any cast to int, so a length such as 0xFFFFFFF0 is
        // refused and not turned into a negative number.
        if (qint64(nLength) > Remaining()) {
            m_bOk = false;
            return QByteArray();
        }
        const QByteArray q = m_qBytes.mid(m_nPos, int(nLength));
        m_nPos += int(nLength);
        // Keeps an empty array distinct from a null one; for analysis keys, null has a meaning of
        // its own.
        return nLength == 0 ? QByteArray("") : q;
    }
    // A count that the records after it, each at least nSmallest bytes, can
    // hold; -1 (and the cursor failed) otherwise.
    qint64 CheckCount(qint64 nCount, qint64 nSmallest)
    {
        // Dividing the remaining bytes avoids the overflow that nCount * nSmallest could run into.
        // With 20 bytes left and records of 8, a count of 2 passes and 3 fails. The -1 makes a
        // caller's counting loop run zero times.
        if (!m_bOk || nCount < 0 || nCount > Remaining() / nSmallest) {
            m_bOk = false;
            return -1;
        }
        return nCount;
    }

private:
    template <typename T>
    T ReadUnsigned()
    {
        if (!m_bOk || Remaining() < qint64(sizeof(T))) {
            m_bOk = false;
            return T(0);
        }
        const T n = qFromBigEndian<T>(m_qBytes.constData() + m_nPos);
        m_nPos += int(sizeof(T));
        return n;
    }

    // Only a reference is kept, so the array has to outlive the cursor; a temporary must not be
    // passed in.
    const QByteArray& m_qBytes;
    int m_nPos = 0;
    bool m_bOk = true;
};

// Fixes the byte form that the cursor decodes by hand. Each writer here calls it before its first
// value.
QDataStream& RestartStream(QDataStream& s)
{
    s.setVersion(QDataStream::Qt_5_15);
    s.setByteOrder(QDataStream::BigEndian);
    return s;
}

// Parses one splitter from an array that must hold exactly that splitter. On false, sLayout may be
// partly filled, so the caller has to drop it.
bool ReadRestartLayoutAt(const QByteArray& qBytes, SRestartLayout& sLayout, int nDepth)
{
    // Bounds the recursion before anything is parsed. The root has depth 0, so depth 64 is still
    // read and 65 is refused.
    if (nDepth > RestartFile::MaxLayoutDepth)
        return false;
    CRestartCursor c(qBytes);
    sLayout = SRestartLayout();
    sLayout.m_nOrientation = c.ReadInt64();
    // The argument is read before CheckCount runs, so the count is measured against the bytes
    // behind its own field, 4 for each size.
    const qint64 nSizes = c.CheckCount(c.ReadUInt32(), 4);
    for (qint64 i = 0; i < nSizes; ++i)
        sLayout.m_qSizes.append(c.ReadInt32());
    const qint64 nChildren = c.ReadInt64();
    if (!c.IsOk() || (sLayout.m_nOrientation != Qt::Horizontal && sLayout.m_nOrientation != Qt::Vertical))
        return false;
    if (sLayout.m_qSizes.size() > 2)
        return false;
    for (int n : sLayout.m_qSizes)
        if (n < 0)
            return false;
    // The count also selects the form of what follows: 2 means two nested byte arrays, 1 means the
    // four 64-bit values of a leaf.
    if (nChildren == 2) {
        for (int i = 0; i < 2; ++i) {
            const QByteArray qChild = c.ReadBytes();
            if (!c.IsOk())
                return false;
            // The child is created in place and then filled. The recursion grows only the child's
            // own vector, so the reference from back() stays valid.
            sLayout.m_qChildren.emplace_back();
            if (!ReadRestartLayoutAt(qChild, sLayout.m_qChildren.back(), nDepth + 1))
                return false;
        }
    } else if (nChildren == 1) {
        SRestartLeaf sLeaf;
        sLeaf.m_nKind = c.ReadInt64();
        sLeaf.m_nKey = c.ReadInt64();
        sLeaf.m_nViewId = c.ReadInt64();
        sLeaf.m_nValue = c.ReadInt64();
        if (!c.IsOk())
            return false;
        if (sLeaf.m_nKind != SRestartLeaf::KindViewer && sLeaf.m_nKind != SRestartLeaf::KindAnalysis)
            return false;
        sLayout.m_qLeaves.append(sLeaf);
    } else {
        // A splitter holds one view or two splitters, nothing else.
        return false;
    }
    // Bytes left over after a well-formed splitter also make it invalid.
    return c.IsOk() && c.AtEnd();
}

void CollectRestartLeaves(const SRestartLayout& sLayout, QVector<SRestartLeaf>& qLeaves)
{
    for (const SRestartLayout& sChild : sLayout.m_qChildren)
        CollectRestartLeaves(sChild, qLeaves);
    qLeaves += sLayout.m_qLeaves;
}

bool IsValidRestartNumber(qint64 n)
{
    return n >= 1 && n <= RestartFile::MaxKey;
}

// What the bytes cannot say: the layout and the lists agree with each other.
bool IsConsistentRestart(const SCompleteRestart& s)
{
    if (!IsValidRestartNumber(s.m_nNextKey))
        return false;
    const QVector<SRestartLeaf> qLeaves = RestartFile::LayoutLeaves(s.m_sLayout);
    if (qLeaves.size() > RestartFile::MaxViews)
        return false;
    QSet<qint64> qKeys;
    QVector<qint64> qViewerIds;
    for (const SRestartLeaf& sLeaf : qLeaves) {
        // Keys must lie below the counter, so that its own value is still free: with m_nNextKey at
        // 4, only the keys 1, 2 and 3 pass, each once.
        if (!IsValidRestartNumber(sLeaf.m_nKey) || sLeaf.m_nKey >= s.m_nNextKey || qKeys.contains(sLeaf.m_nKey))
            return false;
        qKeys.insert(sLeaf.m_nKey);
        if (!IsValidRestartNumber(sLeaf.m_nViewId))
            return false;
        if (sLeaf.m_nKind == SRestartLeaf::KindViewer) {
            if (!IsValidRestartNumber(sLeaf.m_nValue))
                return false;
            // Unlike a key, a view id may occur in several 3-D views, so a repeat is skipped and
            // not refused.
            if (!qViewerIds.contains(sLeaf.m_nViewId))
                qViewerIds.append(sLeaf.m_nViewId);
        }
    }
    if (qViewerIds.isEmpty())
        return false;
    // Each listed id once, and only ids of 3-D views of the layout.
    QSet<qint64> qListed;
    for (qint64 nViewId : s.m_qViewIds) {
        if (qListed.contains(nViewId) || !qViewerIds.contains(nViewId))
            return false;
        qListed.insert(nViewId);
    }
    return true;
}

// The leading version: files up to ours are read, later ones refused as
// newer. A value no program writes (not finite, not positive, far beyond
// ours: what random bytes mostly read as) marks the file damaged.
RestartFile::Read_e ReadRestartVersion(CRestartCursor& c, double& dVersion)
{
    dVersion = c.ReadDouble();
    if (!c.IsOk())
        return RestartFile::ReadDamaged;
    return RestartFile::ClassifyVersion(dVersion);
}

} // namespace

namespace RestartFile {

Read_e ClassifyVersion(double dVersion)
{
    // NaN needs the isfinite test, since it would slip through both comparisons. For example 1.7
    // gives ReadOk, 1.8 and 100 give ReadNewer, 0 and 100.5 give ReadDamaged.
    if (!std::isfinite(dVersion) || dVersion <= 0.0 || dVersion > MaxNewerVersion)
        return ReadDamaged;
    return dVersion > FormatVersion ? ReadNewer : ReadOk;
}

// Each child becomes a length-prefixed array with a complete stream inside. Without two children
// the number of leaves is written instead, and ReadLayout accepts that form only when the number
// is 1.
QByteArray WriteLayout(const SRestartLayout& sLayout)
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    RestartStream(s);
    s << sLayout.m_nOrientation << sLayout.m_qSizes;
    if (sLayout.m_qChildren.size() == 2) {
        s << qint64(2) << WriteLayout(sLayout.m_qChildren[0]) << WriteLayout(sLayout.m_qChildren[1]);
        return qBytes;
    }
    s << qint64(sLayout.m_qLeaves.size());
    for (const SRestartLeaf& sLeaf : sLayout.m_qLeaves)
        s << sLeaf.m_nKind << sLeaf.m_nKey << sLeaf.m_nViewId << sLeaf.m_nValue;
    return qBytes;
}

QByteArray WriteViewSimulations(const QVector<SRestartSimulation>& qSimulations)
{
    QByteArray qBlock;
    QDataStream s(&qBlock, QIODevice::WriteOnly);
    RestartStream(s);
    s << qint64(qSimulations.size());
    for (const SRestartSimulation& sSimulation : qSimulations)
        s << sSimulation.m_nModuleId << sSimulation.m_qIdentity << sSimulation.m_qDisplayState;
    // One known time is enough to write the times of all records, so that they match by position.
    // Two simulations with times NaN and 3.5 add the count 2, then NaN and 3.5; if both are NaN,
    // nothing is added.
    const bool bTimes = std::any_of(qSimulations.begin(), qSimulations.end(),
                                    [](const SRestartSimulation& r) { return !std::isnan(r.m_dTime); });
    if (bTimes) {
        s << qint64(qSimulations.size());
        for (const SRestartSimulation& sSimulation : qSimulations)
            s << sSimulation.m_dTime;
    }
    return qBlock;
}

QByteArray WriteSimulationRestart(const SSimulationRestart& sRestart)
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    RestartStream(s);
    s << FormatVersion << sRestart.m_nModuleId << sRestart.m_qIdentity << sRestart.m_qDisplayState
      << sRestart.m_qCamera;
    return qBytes;
}

QByteArray WriteCompleteRestart(const SCompleteRestart& sRestart)
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    RestartStream(s);
    s << FormatVersion << sRestart.m_qFilters << sRestart.m_qItems << sRestart.m_nNextKey
      << WriteLayout(sRestart.m_sLayout);
    s << qint32(sRestart.m_qViewIds.size());
    for (qint64 nViewId : sRestart.m_qViewIds)
        s << nViewId;
    // The blocks follow the whole id list and belong to the ids by index. Where m_qViewSimulations
    // is shorter, value(i) gives an empty list, so the reader still finds one block per id.
    for (int i = 0; i < sRestart.m_qViewIds.size(); ++i)
        s << WriteViewSimulations(sRestart.m_qViewSimulations.value(i));
    s << qint64(sRestart.m_qCameras.size());
    for (const QByteArray& qCamera : sRestart.m_qCameras)
        s << qCamera;
    s << qint64(sRestart.m_qAnalysisKeys.size());
    for (const QByteArray& qKey : sRestart.m_qAnalysisKeys)
        s << qKey;
    return qBytes;
}

Read_e ReadSimulationRestart(const QByteArray& qBytes, SSimulationRestart& sRestart)
{
    CRestartCursor c(qBytes);
    SSimulationRestart sRead;
    const Read_e eVersion = ReadRestartVersion(c, sRead.m_dVersion);
    if (eVersion != ReadOk)
        return eVersion;
    sRead.m_nModuleId = c.ReadInt64();
    sRead.m_qIdentity = c.ReadBytes();
    sRead.m_qDisplayState = c.ReadBytes();
    sRead.m_qCamera = c.ReadBytes();
    if (!c.IsOk() || !c.AtEnd())
        return ReadDamaged;
    sRestart = sRead;
    return ReadOk;
}

bool ReadLayout(const QByteArray& qBytes, SRestartLayout& sLayout)
{
    return ReadRestartLayoutAt(qBytes, sLayout, 0);
}

Read_e ReadCompleteRestart(const QByteArray& qBytes, SCompleteRestart& sRestart)
{
    CRestartCursor c(qBytes);
    SCompleteRestart s;
    const Read_e eVersion = ReadRestartVersion(c, s.m_dVersion);
    if (eVersion != ReadOk)
        return eVersion;
    s.m_qFilters = c.ReadBytes();
    s.m_qItems = c.ReadBytes();
    s.m_nNextKey = c.ReadInt64();
    const QByteArray qLayout = c.ReadBytes();
    if (!c.IsOk() || !ReadLayout(qLayout, s.m_sLayout))
        return ReadDamaged;

    const qint64 nViewIds = c.CheckCount(c.ReadUInt32(), 8);
    for (qint64 i = 0; i < nViewIds; ++i)
        s.m_qViewIds.append(c.ReadInt64());
    // Each view-simulations block is at least its length field.
    if (c.CheckCount(nViewIds, 4) < 0)
        return ReadDamaged;
    for (qint64 i = 0; i < nViewIds; ++i) {
        const QByteArray qBlock = c.ReadBytes();
        // A cursor of its own keeps a bad count inside the block from reading into the data after
        // it. qBlock is a named local because the cursor refers to it.
        CRestartCursor b(qBlock);
        // Per simulation: module id and the lengths of two arrays.
        const qint64 nSimulations = b.CheckCount(b.ReadInt64(), 16);
        QVector<SRestartSimulation> qSimulations;
        for (qint64 n = 0; n < nSimulations; ++n) {
            SRestartSimulation sSimulation;
            sSimulation.m_nModuleId = b.ReadInt64();
            sSimulation.m_qIdentity = b.ReadBytes();
            sSimulation.m_qDisplayState = b.ReadBytes();
            qSimulations.append(sSimulation);
        }
        // The times of the records, when the block holds them.
        if (b.IsOk() && !b.AtEnd()) {
            if (b.ReadInt64() != nSimulations)
                return ReadDamaged;
            for (SRestartSimulation& sSimulation : qSimulations)
                sSimulation.m_dTime = b.ReadDouble();
        }
        // Short reads above gave zeros and did not stop the loops, so they are caught here, before
        // the list is kept.
        if (!c.IsOk() || !b.IsOk() || !b.AtEnd())
            return ReadDamaged;
        s.m_qViewSimulations.append(qSimulations);
    }

    const qint64 nCameras = c.CheckCount(c.ReadInt64(), 4);
    for (qint64 i = 0; i < nCameras; ++i)
        s.m_qCameras.append(c.ReadBytes());
    const qint64 nAnalysis = c.CheckCount(c.ReadInt64(), 4);
    for (qint64 i = 0; i < nAnalysis; ++i)
        s.m_qAnalysisKeys.append(c.ReadBytes());
    // The consistency check comes last because it needs the layout and the id list complete.
    if (!c.IsOk() || !c.AtEnd() || !IsConsistentRestart(s))
        return ReadDamaged;
    sRestart = s;
    return ReadOk;
}

QVector<SRestartLeaf> LayoutLeaves(const SRestartLayout& sLayout)
{
    QVector<SRestartLeaf> qLeaves;
    CollectRestartLeaves(sLayout, qLeaves);
    return qLeaves;
}

} // namespace RestartFile
