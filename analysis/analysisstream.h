#pragma once
// Reading the analysis bytes defensively: a list count is checked against the
// bytes left in the stream before anything is allocated for it, so damaged
// or hostile bytes make a read fail instead of asking for gigabytes.

#include <QDataStream>
#include <QIODevice>
#include <QPointF>
#include <QSet>
#include <QVector>

namespace AnalysisStream {

// Whether nCount values of nBytesEach bytes can still follow in the stream.
inline bool CanHold(QDataStream& s, quint64 nCount, quint64 nBytesEach)
{
    const QIODevice* pDevice = s.device();
    if (!pDevice || s.status() != QDataStream::Ok)
        return false;
    const qint64 nLeft = pDevice->bytesAvailable();
    return nLeft >= 0 && nCount <= quint64(nLeft) / nBytesEach;
}

// A list written as the stream writes a QVector: quint32 count, then the
// values. False, with the list emptied, when the count runs past the data or
// the values are cut short.
template <typename T> bool ReadVector(QDataStream& s, QVector<T>& qValues)
{
    qValues.clear();
    quint32 nCount = 0;
    s >> nCount;
    if (!CanHold(s, nCount, sizeof(T)))
        return false;
    qValues.reserve(int(nCount));
    for (quint32 i = 0; i < nCount; ++i) {
        T v{};
        s >> v;
        qValues.append(v);
    }
    if (s.status() != QDataStream::Ok) {
        qValues.clear();
        return false;
    }
    return true;
}

// Pairs of doubles (minimum, maximum), written as quint32 count and two
// doubles each.
inline bool ReadRanges(QDataStream& s, QVector<QPair<double, double>>& qRanges)
{
    qRanges.clear();
    quint32 nCount = 0;
    s >> nCount;
    if (!CanHold(s, nCount, 16))
        return false;
    qRanges.reserve(int(nCount));
    for (quint32 i = 0; i < nCount; ++i) {
        double dMin = 0;
        double dMax = 0;
        s >> dMin >> dMax;
        qRanges.append(qMakePair(dMin, dMax));
    }
    if (s.status() != QDataStream::Ok) {
        qRanges.clear();
        return false;
    }
    return true;
}

// The record count that starts the filter and the item bytes; false when it
// is missing or negative.
inline bool ReadRecordCount(QDataStream& s, qint64& nCount)
{
    nCount = 0;
    s >> nCount;
    return s.status() == QDataStream::Ok && nCount >= 0;
}

// The bookkeeping the filter and item loads share. A record's object that
// takes its state counts as loaded; one that cannot is removed.
template <typename T, typename Remove>
void RestoreRecord(T* pObject, const QByteArray& qState, double dVersion, QSet<qint64>& qLoaded, Remove fRemove)
{
    const qint64 nId = pObject->GetId();
    if (pObject->RestoreState(qState, dVersion)) {
        qLoaded.insert(nId);
    } else {
        qLoaded.remove(nId);
        fRemove(nId);
    }
}

// After the last record: every registered object the bytes did not restore
// is removed, in registration order. The ids are taken first, since a
// removal may take other objects with it.
template <typename T, typename Remove>
void RemoveUnloaded(const QVector<T*>& qRegistered, const QSet<qint64>& qLoaded, Remove fRemove)
{
    QVector<qint64> qIds;
    for (const T* pObject : qRegistered)
        if (!qLoaded.contains(pObject->GetId()))
            qIds.append(pObject->GetId());
    for (qint64 nId : qIds)
        fRemove(nId);
}

} // namespace AnalysisStream
