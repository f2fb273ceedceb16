#pragma once
// Small grid fixtures: storage blocks filled in memory, and PLOT3D grid files
// (multi-block, 3-D, framed records, 4-byte integers, native order) written
// byte by byte, independently of the program's own writer.
#include "core/geometry.h"

#include <QString>
#include <QVector>

#include <functional>

class IGrid;

namespace GridFixture {
// Coordinates of point (i, j, k) of block b (from 0).
typedef std::function<DVector3D(int b, qint64 i, qint64 j, qint64 k)> PointFunction;

// Distinct, exactly representable coordinates for every block and point.
DVector3D DefaultPoint(int b, qint64 i, qint64 j, qint64 k);

// A double (or single) precision storage block with origin (1, 1, 1),
// resident, not read from any file. The caller deletes it.
IGrid* MakeStorage(const IVector3D& nDimensions, const PointFunction& fPoint = DefaultPoint, int nBlock = 0,
                   bool bDouble = true);

// Writes a grid file of 8-byte (or 4-byte) reals; false when it cannot.
bool WritePlot3D(const QString& sFileName, const QVector<IVector3D>& qDimensions,
                 const PointFunction& fPoint = DefaultPoint, bool bDouble = true);
}
