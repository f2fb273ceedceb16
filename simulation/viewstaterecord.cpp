/*
 * Turns a view-state record into a big-endian byte array and back, and reads the block entries of
 * a JSON display object. Writing adds up the size first and gives up before the stream starts when
 * the sum passes the limit. Reading fills a local record group by group, holding each count
 * against the bytes still left, and hands it over only once the last group is in. Both directions
 * go through the groups in the same order, so a change to one needs the same change in the other.
 * The size limit and the failure counter are shared by all records.
 */
#include "simulation/viewstaterecord.h"

#include "core/checkeddecode.h"
#include "core/debuglog.h"
#include "core/streambytes.h"
#include "simulation/displaystatefile.h"
#include "simulation/loadprogress.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonValue>

#include <limits>

namespace {

qint64 ViewRecordBytesLeft(const QDataStream& s)
{
    return s.device()->size() - s.device()->pos();
}

// A group count that the rest of the input can hold at nMinimum bytes per entry.
bool ReadViewRecordCount(QDataStream& s, qint64 nMinimum, qint64& nCount)
{
    s >> nCount;
    // The status comes first because a read past the end yields 0, which would otherwise pass as
    // an empty group. Dividing the bytes left, instead of multiplying the count, cannot overflow:
    // with 100 bytes left and 8 per entry, 12 entries pass and 13 do not.
    return s.status() == QDataStream::Ok && nCount >= 0 && nCount <= ViewRecordBytesLeft(s) / nMinimum;
}

bool ReadViewRecordStates(QDataStream& s, QVector<QByteArray>& qStates)
{
    qint64 nCount = 0;
    // Four bytes are the length in front of an array, the least an entry takes even when it is
    // empty.
    if (!ReadViewRecordCount(s, 4, nCount))
        return false;
    qStates.resize(int(nCount));
    for (QByteArray& q : qStates)
        if (!ReadCheckedByteArray(s, q))
            return false;
    return true;
}

// A byte array's limit (Qt 5: an int of bytes), less a megabyte for the
// streams and frames around a record.
constexpr qint64 s_nDefaultMaxBytes = qint64(std::numeric_limits<int>::max()) - (qint64(1) << 20);
qint64 s_nMaxBytes = s_nDefaultMaxBytes;
int s_nWriteFailures = 0;

// The size of one group: 8 bytes of count, then 4 bytes of length before each array. Two arrays of
// 10 and 0 bytes come to 8 + 14 + 4 = 26.
qint64 StatesBytes(const QVector<QByteArray>& qStates)
{
    qint64 n = 8;
    for (const QByteArray& q : qStates)
        n += 4 + q.size();
    return n;
}

} // namespace

int SViewStateRecord::WriteFailures()
{
    return s_nWriteFailures;
}

qint64 SViewStateRecord::MaxBytes()
{
    return s_nMaxBytes;
}

void SViewStateRecord::SetMaxBytes(qint64 nBytes)
{
    // Zero or a negative value restores the default, and a value above the default is cut to it,
    // so the limit can only be lowered.
    s_nMaxBytes = nBytes > 0 ? qMin(nBytes, s_nDefaultMaxBytes) : s_nDefaultMaxBytes;
}

QByteArray SViewStateRecord::Write(qint64 nSimulationId) const
{
    // The size is known before anything is written: a stream into a byte
    // array that passes its limit fails and leaves the array empty.
    qint64 nSize = 8 + StatesBytes(qExtremePoints) + StatesBytes(qStreamlines) + 16;
    // The 16 above are the counts of the planes and the iso-surfaces. Streamlines are in the sum
    // even when their group is left out, so it can be higher than the bytes written.
    for (const SBlock& b : qBlocks)
        nSize += 8 + b.qKey.size() + b.qViewState.size();
    for (const SPlane& p : qPlanes)
        nSize += 60 + p.qDrawableStates.size();
    for (const SIsoSurface& i : qIsoSurfaces) {
        nSize += 8 + i.qDrawableStates.size() + StatesBytes(i.qItemKeys);
    }
    if (nSize > s_nMaxBytes) {
        ++s_nWriteFailures;
        CDebugLog::Instance().Print(QString("View state of %1 blocks is %2 bytes, more than a record holds (%3): not written")
                                        .arg(qBlocks.size())
                                        .arg(nSize)
                                        .arg(s_nMaxBytes),
                                    0);
        return QByteArray();
    }
    const auto fnStates = [](CStreamBytes& w, const QVector<QByteArray>& qStates) {
        w.Put(qint64(qStates.size()));
        for (const QByteArray& q : qStates)
            w.Put(q);
    };
    const QByteArray qBytes = CStreamBytes::Write([&](CStreamBytes& w) {
        w.Put(qint64(qBlocks.size()));
        for (const SBlock& b : qBlocks) {
            CLoadProgress::Step(nSimulationId, 1.0, 1.0, 0, 1);
            w.Put(b.qKey);
            w.Put(b.qViewState);
        }
        w.Put(qint64(qPlanes.size()));
        for (const SPlane& p : qPlanes) {
            // The normal as single-precision values.
            w.Put(DVector3D(double(float(p.dNormal.x)), double(float(p.dNormal.y)), double(float(p.dNormal.z))));
            w.Put(p.dValue);
            w.Put(double(p.qRange.x()));
            w.Put(double(p.qRange.y()));
            w.Put(p.qDrawableStates);
        }
        // In this layout the group is written even when it is empty, as a bare count of 0, because
        // Read expects it here without a test.
        if (bStreamlinesAfterPlanes)
            fnStates(w, qStreamlines);
        w.Put(qint64(qIsoSurfaces.size()));
        for (const SIsoSurface& i : qIsoSurfaces) {
            w.Put(qint32(i.qItemKeys.size()));
            for (const QByteArray& q : i.qItemKeys)
                w.Put(q);
            w.Put(i.qDrawableStates);
        }
        fnStates(w, qExtremePoints);
        if (bHasStreamlines && !bStreamlinesAfterPlanes)
            fnStates(w, qStreamlines);
    });
    if (qBytes.isNull()) {
        ++s_nWriteFailures;
        CDebugLog::Instance().Print(QString("View state of %1 blocks could not be written").arg(qBlocks.size()), 0);
    }
    return qBytes;
}

bool SViewStateRecord::Read(const QByteArray& qBytes, qint64 nSimulationId)
{
    // The layout flag is an input of the read, so it is carried over the reset. Clearing the
    // record up front is what leaves it empty on each early return below.
    const bool bAfterPlanes = bStreamlinesAfterPlanes;
    *this = SViewStateRecord();
    bStreamlinesAfterPlanes = bAfterPlanes;
    SViewStateRecord r;
    r.bStreamlinesAfterPlanes = bAfterPlanes;
    QDataStream s(qBytes);
    s.setByteOrder(QDataStream::BigEndian);
    qint64 nCount = 0;
    if (!ReadViewRecordCount(s, 8, nCount))
        return false;
    r.qBlocks.resize(int(nCount));
    for (SBlock& b : r.qBlocks) {
        CLoadProgress::Step(nSimulationId, 0.6, 0.6, 0, 1);
        if (!ReadCheckedByteArray(s, b.qKey) || !ReadCheckedByteArray(s, b.qViewState))
            return false;
    }
    // 52 is 24 for the normal, 8 for the value, 16 for the range and 4 for the length of the
    // drawable states.
    if (!ReadViewRecordCount(s, 52, nCount))
        return false;
    r.qPlanes.resize(int(nCount));
    for (SPlane& p : r.qPlanes) {
        s >> p.dNormal.x >> p.dNormal.y >> p.dNormal.z >> p.dValue >> p.qRange;
        if (s.status() != QDataStream::Ok || !ReadCheckedByteArray(s, p.qDrawableStates))
            return false;
    }
    if (bAfterPlanes) {
        r.bHasStreamlines = true;
        if (!ReadViewRecordStates(s, r.qStreamlines))
            return false;
    }
    if (!ReadViewRecordCount(s, 8, nCount))
        return false;
    r.qIsoSurfaces.resize(int(nCount));
    for (SIsoSurface& i : r.qIsoSurfaces) {
        qint32 nKeys = 0;
        s >> nKeys;
        // This count is 32-bit, so it cannot go through ReadViewRecordCount, but it keeps the same
        // rule: with 40 bytes left, at most 10 keys.
        if (s.status() != QDataStream::Ok || nKeys < 0 || nKeys > ViewRecordBytesLeft(s) / 4)
            return false;
        i.qItemKeys.resize(nKeys);
        for (QByteArray& q : i.qItemKeys)
            if (!ReadCheckedByteArray(s, q))
                return false;
        if (!ReadCheckedByteArray(s, i.qDrawableStates))
            return false;
    }
    if (!ReadViewRecordStates(s, r.qExtremePoints))
        return false;
    if (!bAfterPlanes) {
        // Bytes left after the extreme points mean that a streamline group follows; a record
        // without one ends exactly here.
        r.bHasStreamlines = !s.atEnd();
        if (r.bHasStreamlines && !ReadViewRecordStates(s, r.qStreamlines))
            return false;
    }
    *this = r;
    return true;
}

QVector<SDisplayBlockEntry> SDisplayBlockEntry::ReadGroup(const QJsonObject& qDisplay)
{
    QVector<SDisplayBlockEntry> qEntries;
    for (const QJsonValue& v : CDisplayStateFile::MeshBlockEntries(qDisplay, nullptr)) {
        const QJsonObject o = v.toObject();
        SDisplayBlockEntry e;
        e.bHasName = o.contains(QLatin1String("blockName"));
        e.sName = o.value(QLatin1String("blockName")).toString();
        const QJsonValue qIdentification = o.value(QLatin1String("identification"));
        if (qIdentification.isString())
            DecodeBase64Text(qIdentification, e.qKey);
        const QJsonValue qDisp = o.value(QLatin1String("disp"));
        e.bDispObject = qDisp.isObject();
        if (e.bDispObject)
            e.qDisp = qDisp.toObject();
        else
            e.bDispBytes = DecodeBase64Text(qDisp, e.qDispBytes);
        // An entry is added even when neither key nor state could be decoded, so the result has
        // one entry per element, in the same order.
        qEntries.append(e);
    }
    return qEntries;
}
