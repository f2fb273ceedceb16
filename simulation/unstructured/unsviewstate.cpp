#include "simulation/unstructured/unsviewstate.h"

#include <QDataStream>

QByteArray WriteUnsViewState(const QVector<SUnsBCState>& qEntries)
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    s << qint64(qEntries.size());
    for (const SUnsBCState& e : qEntries)
        s << e.nIndex << e.qDrawables;
    return qState;
}

bool ReadUnsViewState(const QByteArray& qBytes, QVector<SUnsBCState>& qEntries)
{
    // Each entry takes at least 12 bytes (its index and the length of its
    // drawable states), which bounds the count by the bytes that follow it.
    QDataStream s(qBytes);
    qint64 nCount = -1;
    s >> nCount;
    if (s.status() != QDataStream::Ok || nCount < 0 || nCount > (qBytes.size() - 8) / 12)
        return false;
    QVector<SUnsBCState> qRead;
    qRead.reserve(int(nCount));
    for (qint64 n = 0; n < nCount; ++n) {
        SUnsBCState e;
        s >> e.nIndex >> e.qDrawables;
        if (s.status() != QDataStream::Ok)
            return false;
        qRead.append(e);
    }
    qEntries = qRead;
    return true;
}
