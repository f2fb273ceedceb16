/*
 * Saves a type and a key as two 64-bit values in a QDataStream and compares them in that same
 * order.
 */
#include "analysis/itemkey.h"

#include <QDataStream>
#include <QRandomGenerator>

qint64 ItemKey::Draw()
{
    // The bound is exclusive, so draws run from 0 to 2147483646.
    return qint64(QRandomGenerator::global()->bounded(2147483647u));
}

QByteArray ItemKey::Save(qint64 nType, qint64 nKey)
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << nType << nKey;
    return qKey;
}

bool ItemKey::Matches(const QByteArray& qKey, qint64 nType, qint64 nKey)
{
    QDataStream s(qKey);
    qint64 nSavedType = 0;
    s >> nSavedType;
    // A truncated array fails here instead of being compared as zero.
    if (s.status() != QDataStream::Ok || nSavedType != nType)
        return false;
    qint64 nSavedKey = 0;
    s >> nSavedKey;
    return s.status() == QDataStream::Ok && nSavedKey == nKey;
}
