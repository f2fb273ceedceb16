#pragma once
// PLOT3D function files written byte by byte for solution tests: 3-D,
// multi-block, framed records with 4-byte markers and integers, 8-byte reals,
// native byte order. Value v of block b at point (i, j, k) comes from a
// function, so a test can compute every expected value.
#include "core/geometry.h"

#include <QString>
#include <QVector>

#include <functional>

namespace SolutionFixture {
// Value of variable v (from 0) of block b (from 0) at (i, j, k) (from 1).
typedef std::function<double(int b, int v, qint64 i, qint64 j, qint64 k)> ValueFunction;

bool WriteFunctionFile(const QString& sFileName, const QVector<IVector3D>& qDimensions, int nVariables,
                       const ValueFunction& fValue);
}
