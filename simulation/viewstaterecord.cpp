#include "simulation/viewstaterecord.h"

#include "core/checkeddecode.h"
#include "simulation/displaystatefile.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonValue>

namespace {

qint64 ViewRecordBytesLeft(const QDataStream& s)
{
    return s.device()->size() - s.device()->pos();
}

// A group count that the rest of the input can hold at nMinimum bytes per entry.
bool ReadViewRecordCount(QDataStream& s, qint64 nMinimum, qint64& nCount)
{
    s >> nCount;
    return s.status() == QDataStream::Ok && nCount >= 0 && nCount <= ViewRecordBytesLeft(s) / nMinimum;
}

void WriteViewRecordStates(QDataStream& s, const QVector<QByteArray>& qStates)
{
    s << qint64(qStates.size());
    for (const QByteArray& q : qStates)
        s << q;
}

bool ReadViewRecordStates(QDataStream& s, QVector<QByteArray>& qStates)
{
    qint64 nCount = 0;
    if (!ReadViewRecordCount(s, 4, nCount))
        return false;
    qStates.resize(int(nCount));
    for (QByteArray& q : qStates)
        if (!ReadCheckedByteArray(s, q))
            return false;
    return true;
}

} // namespace

QByteArray SViewStateRecord::Write() const
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::BigEndian);
    s << qint64(qBlocks.size());
    for (const SBlock& b : qBlocks)
        s << b.qKey << b.qViewState;
    s << qint64(qPlanes.size());
    for (const SPlane& p : qPlanes) {
        s << double(float(p.dNormal.x)) << double(float(p.dNormal.y)) << double(float(p.dNormal.z));
        s << p.dValue << p.qRange << p.qDrawableStates;
    }
    if (bStreamlinesAfterPlanes)
        WriteViewRecordStates(s, qStreamlines);
    s << qint64(qIsoSurfaces.size());
    for (const SIsoSurface& i : qIsoSurfaces) {
        s << qint32(i.qItemKeys.size());
        for (const QByteArray& q : i.qItemKeys)
            s << q;
        s << i.qDrawableStates;
    }
    WriteViewRecordStates(s, qExtremePoints);
    if (bHasStreamlines && !bStreamlinesAfterPlanes)
        WriteViewRecordStates(s, qStreamlines);
    return qBytes;
}

bool SViewStateRecord::Read(const QByteArray& qBytes)
{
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
    for (SBlock& b : r.qBlocks)
        if (!ReadCheckedByteArray(s, b.qKey) || !ReadCheckedByteArray(s, b.qViewState))
            return false;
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
        qEntries.append(e);
    }
    return qEntries;
}
