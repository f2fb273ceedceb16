#pragma once
// The stored form of a phantom in a simulation file, read whole before the
// phantom changes: the item's own bytes, then its combined, shape and
// placement matrices (16 doubles each, row by row). Also the reading of a
// fan's stored outline, which never trusts the stored point count.

#include "core/geometry.h"

#include <QByteArray>
#include <QVector>

class CDataPack;

struct SPhantomBytes
{
    QByteArray qItem;
    DMatrix4x4 dCombined;
    DMatrix4x4 dShape;
    DMatrix4x4 dPlacement;
};

QByteArray WritePhantomBytes(const SPhantomBytes& sBytes);
// False, with sBytes untouched, when the data ends before the third matrix.
bool ReadPhantomBytes(const QByteArray& qData, SPhantomBytes& sBytes);

// The "PointCount" points "Points.<i>" of a fan, up to the first one that is
// not stored.
QVector<DVector3D> ReadFanStoredPoints(const CDataPack& qPack);
