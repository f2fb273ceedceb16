/*
 * Converts a phantom to and from a byte stream whose fields have no tags, so writer and reader
 * must keep the same field order. It also collects a fan's outline from its data pack.
 */
#include "modules/kovra/phantoms/phantomstore.h"

#include "core/datapack.h"

#include <QDataStream>

QByteArray WritePhantomBytes(const SPhantomBytes& sBytes)
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << sBytes.qItem << sBytes.dCombined << sBytes.dShape << sBytes.dPlacement;
    return qData;
}

bool ReadPhantomBytes(const QByteArray& qData, SPhantomBytes& sBytes)
{
    QDataStream s(qData);
    SPhantomBytes sRead;
    s >> sRead.qItem >> sRead.dCombined >> sRead.dShape >> sRead.dPlacement;
    // Only a failed read is caught; bytes left after the third matrix are ignored.
    if (s.status() != QDataStream::Ok)
        return false;
    sBytes = sRead;
    return true;
}

QVector<DVector3D> ReadFanStoredPoints(const CDataPack& qPack)
{
    // Two different defaults tell a stored point from a missing one.
    const DVector3D dUnset(999999.0, 999999.0, 999999.0);
    const DVector3D dOther(-999999.0, -999999.0, -999999.0);
    QVector<DVector3D> qPoints;
    const qint64 nCount = qPack.GetInt("PointCount", 0);
    for (qint64 i = 0; i < nCount; ++i) {
        const QString sKey = QString("Points.%1").arg(i);
        const DVector3D d = qPack.GetDVector3D(sKey, dUnset);
        // A point really stored as three times 999999 matches the first default but not the
        // second, so it is kept.
        if (d == dUnset && qPack.GetDVector3D(sKey, dOther) == dOther)
            break;
        qPoints.append(d);
    }
    return qPoints;
}
