#pragma once
// Pure geometric helpers on DVector3D points: turning direction and
// convexity in the x-y plane, spreading a triangle's area over slabs between
// parallel planes, and triangulating a planar polygon given in space.

#include "core/geometry.h"

#include <QVector>

// -1 when (a - c) x (b - c) has its z sign bit set, +1 otherwise (collinear
// points give +1). z coordinates are not used.
qint64 OrientationSign2D(const DVector3D& a, const DVector3D& b, const DVector3D& c);

// A polygon of three or fewer vertices is convex.
bool IsConvexPolygon2D(const QVector<DVector3D>& qPolygon);

// Adds to pTotals[i] the area of the part of triangle A, B, C lying in slab i,
// between plane i (p . d + pValues[i] = 0) and plane i + 1, for i from 0 to
// nPlanes - 2, and to pMoments[i] the first moment of that part (its area
// times its centroid): the part's centroid is pMoments[i] / pTotals[i].
// Parts outside the outer planes are dropped. pTotals and pMoments hold at
// least nPlanes - 1 values each and are only added to.
void DistributeTriangleMoments(qint64 nPlanes, const DVector3D& dDirection, const double* pValues, double* pTotals,
                               DVector3D* pMoments, const DVector3D& dA, const DVector3D& dB, const DVector3D& dC);

// The vertices in coordinates of the polygon's own plane (z = 0): the first
// vertex at the origin, the first edge along +x.
QVector<DVector3D> ProjectPolygonToPlane2D(const QVector<DVector3D>& qPolygon);

// Triangulates a simple flat polygon (x and y used); three labels per
// triangle. Missing labels are the vertices' positions.
QVector<qint64> SplitPolygonRecursive(const QVector<DVector3D>& qPolygon, QVector<qint64> qLabels);

// The inverse of an affine matrix (last row 0 0 0 1) in dInverse: false, with
// dInverse left alone, when the linear part is singular (a scale of 0) or the
// last row is not affine.
bool InvertAffineMatrix(const DMatrix4x4& dMatrix, DMatrix4x4& dInverse);
