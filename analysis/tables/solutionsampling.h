#pragma once
// The geometry of the solution filter's samples, free of any simulation:
// evenly spaced points on a segment tied to a surface (a containing or
// nearest triangle with three weights, or the nearest surface points blended
// by inverse distance), and the polyline where a plane cuts a triangulated
// surface, chained from the cut segments and resampled by arc length.

#include "core/geometry.h"

#include <QVector>

#include <functional>

struct SSurfaceTriangle
{
    qint64 nA = 0;
    qint64 nB = 0;
    qint64 nC = 0;
    // The part of a coordinate surface the triangle came from; -1 otherwise.
    qint64 nBlock = -1;
};

struct STriangleHit
{
    qint64 nTriangle = -1;
    double dWeightB = 0.0;
    double dWeightC = 0.0;
    double dWeightA = 0.0;
    bool bFound = false;
};

struct SNodeWeight
{
    qint64 nIndex = 0;
    double dWeight = 0.0;
};

// A point of the cut polyline on the surface edge from node A to node B, at
// dT along it (0 at A).
struct SIntersectionPoint
{
    DVector3D dPoint;
    qint64 nNodeA = 0;
    qint64 nNodeB = 0;
    double dT = 0.0;
    double dArcLength = 0.0;
};

struct SIntersectionSegment
{
    SIntersectionPoint sStart;
    SIntersectionPoint sEnd;
};

// A surface: its points, the solution node of each and its triangles.
struct SSampleSurface
{
    QVector<DVector3D> qPoints;
    QVector<qint64> qNodeIds;
    QVector<SSurfaceTriangle> qTriangles;
};

// What ties each sample of a line to the surface.
struct SLineTies
{
    QVector<STriangleHit> qHits;
    QVector<QVector<SNodeWeight>> qNearest;
    QVector<bool> qExact;
};

namespace SolutionSampling {

// The weights of P's projection on the triangle: u of B, v of C, w of A.
// False for a degenerate triangle (all weights 0) and for a point outside
// [-1e-6, 1 + 1e-6] in any weight.
bool PointInTriangle(const DVector3D& P, const DVector3D& A, const DVector3D& B, const DVector3D& C, double& u,
                     double& v, double& w);
// Whether the point lies in the box grown on every side by 1 % of its
// largest edge; a box whose minimum lies above its maximum (a source with
// nothing shown) takes any point.
bool InGrownBox(const DVector3D& dMin, const DVector3D& dMax, const DVector3D& dPoint);
// N points from p1 to p2, evenly spaced; p1 alone for N = 1, none for N < 1.
QVector<DVector3D> LinePoints(const DVector3D& p1, const DVector3D& p2, qint64 N);
// Ties each point to the surface: the triangle that contains it (the
// previous point's first), else the nearest by clamped weights; without a
// triangle the nNearest nearest points by inverse distance (one point alone
// when the sample lies on it).
SLineTies TieLinePoints(const SSampleSurface& sSurface, const QVector<DVector3D>& qPoints, int nNearest);
// The nNearest points nearest to P (nearest first) with inverse-distance
// weights that sum to 1; the one point alone, weight 1 and bExact set, when P
// lies within 1e-6 of the nearest.
QVector<SNodeWeight> NearestWeights(const QVector<DVector3D>& qPoints, const DVector3D& P, int nNearest,
                                    bool& bExact);
// The cut segments of the triangles (three point indices each, flat) with
// the plane n . x = c; each triangle crossed at exactly two edges gives one.
// Node ids map points to nodes (the point index when the list does not hold
// one per point).
QVector<SIntersectionSegment> CutTriangles(const QVector<DVector3D>& qPoints, const QVector<qint64>& qNodeIds,
                                           const QVector<qint64>& qIndices, const DVector3D& dNormal, double dValue);
// The polyline through segment 0 and every segment that joins it at either
// end (points within 1e-4 count as one), with arc lengths; empty for no segment.
QVector<SIntersectionPoint> ChainSegments(const QVector<SIntersectionSegment>& qSegments);
// M >= 2 points evenly spaced by arc length; nodes and edge parameter of the
// nearer original point. The polyline unchanged when it has fewer than two
// points or no length.
QVector<SIntersectionPoint> ResamplePolyline(const QVector<SIntersectionPoint>& qPolyline, qint64 M);
// The value at a tied sample through the values at surface points: the
// triangle's weights when all three corners have one, else the nearest
// points' weights over those that have one; 999999 when neither gives one.
double TiedValue(const SSampleSurface& sSurface, const SLineTies& sTies, qint64 nSample,
                 const std::function<bool(qint64 nPoint, double& dValue)>& fnPointValue);

} // namespace SolutionSampling
