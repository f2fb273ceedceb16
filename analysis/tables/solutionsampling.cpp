/*
 * Turns surface geometry into sample points and into the weights that carry point values over to
 * them. One path spaces points on a segment, ties each to a surface triangle or to nearby surface
 * points, and later blends values fetched through a callback. The other cuts triangles with a
 * plane, chains the resulting segments into a polyline with arc lengths, and can respace that
 * polyline evenly. The functions keep no state between calls, so ties make sense only with the
 * surface they were computed from, and resampling relies on the arc lengths that chaining fills
 * in.
 */
#include "analysis/tables/solutionsampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stands in for a value when a sample has no usable tie. It is an ordinary finite number, so
// arithmetic that takes it in gives no sign of trouble.
constexpr double g_dSamplingMissing = 999999.0;

// Two cut points closer than this (squared) are one point of the polyline.
constexpr double g_dChainTolerance2 = 1e-8;

double SamplingLength2(const DVector3D& d)
{
    return d.Dot(d);
}

// The tolerance is squared to match the squared length, so points meet when less than 1e-4 apart
// in model units, whatever the size of the model.
bool SamplingPointsMeet(const DVector3D& a, const DVector3D& b)
{
    return SamplingLength2(a - b) < g_dChainTolerance2;
}

// The id list counts only when it has one entry per point; otherwise the point's own index serves
// as its node id.
qint64 SamplingNodeOf(const QVector<qint64>& qNodeIds, int nPoints, qint64 i)
{
    return qNodeIds.size() == nPoints && !qNodeIds.isEmpty() ? qNodeIds[int(i)] : i;
}

// The crossing of the edge a-b with signed plane distances da and db.
bool SamplingCrossEdge(const QVector<DVector3D>& qPoints, const QVector<qint64>& qNodeIds,
                       const QVector<double>& qDistances, qint64 a, qint64 b, SIntersectionPoint& s)
{
    const double da = qDistances[int(a)];
    const double db = qDistances[int(b)];
    const int nPoints = qPoints.size();
    if ((da > 0 && db < 0) || (da < 0 && db > 0)) {
        // The distances have strictly opposite signs here, so the divisor cannot be zero. With da
        // = 3 and db = -1, t is 0.75: the crossing lies three quarters of the way from a to b.
        const double t = da / (da - db);
        s.dPoint = qPoints[int(a)] * (1.0 - t) + qPoints[int(b)] * t;
        s.nNodeA = SamplingNodeOf(qNodeIds, nPoints, a);
        s.nNodeB = SamplingNodeOf(qNodeIds, nPoints, b);
        s.dT = t;
        return true;
    }
    // Only the start of the edge is tested for lying on the plane. Going round a triangle, each
    // corner starts one edge, so a corner on the plane is not reported a second time by the edge
    // that ends there.
    if (std::fabs(da) < 1e-12) {
        s.dPoint = qPoints[int(a)];
        s.nNodeA = s.nNodeB = SamplingNodeOf(qNodeIds, nPoints, a);
        s.dT = 0.0;
        return true;
    }
    return false;
}

} // namespace

// Solves for P = w*A + u*B + v*C, so u belongs to B and v to C. A point off the plane gets the
// weights of its projection; its distance from the plane is not tested. After a false result the
// weights still tell on which side P lies, which TieLinePoints uses.
bool SolutionSampling::PointInTriangle(const DVector3D& P, const DVector3D& A, const DVector3D& B, const DVector3D& C,
                                       double& u, double& v, double& w)
{
    const DVector3D e0 = C - A;
    const DVector3D e1 = B - A;
    const DVector3D e2 = P - A;
    const double d00 = e0.Dot(e0);
    const double d11 = e1.Dot(e1);
    const double d01 = e0.Dot(e1);
    const double d12 = e1.Dot(e2);
    const double d02 = e0.Dot(e2);
    const double D = d00 * d11 - d01 * d01;
    // D is the squared length of the cross product of the two edges, near zero for a collapsed
    // triangle. All-zero weights mark that case unmistakably, because real weights add up to 1.
    if (std::fabs(D) < 1e-12) {
        u = v = w = 0.0;
        return false;
    }
    u = (d00 * d12 - d01 * d02) / D;
    v = (d11 * d02 - d01 * d12) / D;
    w = 1.0 - u - v;
    // The small slack lets a point on an edge shared by two triangles count as inside despite
    // rounding.
    const auto fnInside = [](double d) { return d >= -1e-6 && d <= 1.000001; };
    return fnInside(u) && fnInside(v) && fnInside(w);
}

bool SolutionSampling::InGrownBox(const DVector3D& dMin, const DVector3D& dMax, const DVector3D& dPoint)
{
    const DVector3D dSize = dMax - dMin;
    // Written as a negation so that NaN sizes land here too. An inverted or undefined box
    // restricts nothing.
    if (!(dSize.x >= 0 && dSize.y >= 0 && dSize.z >= 0))
        return true;
    // The margin comes from the longest side and applies to every axis, so a flat box still gets
    // some thickness: sides 10, 2 and 0 grow by 0.1 in each direction.
    const double dGrow = 0.01 * qMax(dSize.x, qMax(dSize.y, dSize.z));
    // A NaN coordinate fails the comparison and puts the point outside.
    for (int i = 0; i < 3; ++i)
        if (!(dPoint[i] >= dMin[i] - dGrow && dPoint[i] <= dMax[i] + dGrow))
            return false;
    return true;
}

QVector<DVector3D> SolutionSampling::LinePoints(const DVector3D& p1, const DVector3D& p2, qint64 N)
{
    QVector<DVector3D> qPoints;
    if (N < 1)
        return qPoints;
    qPoints.reserve(int(N));
    for (qint64 S = 0; S < N; ++S) {
        // Dividing by N - 1 puts both ends among the samples: N = 5 gives t = 0, 0.25, 0.5, 0.75
        // and 1. A single sample sits on p1.
        const double t = N > 1 ? double(S) / double(N - 1) : 0.0;
        qPoints.append(p1 * (1.0 - t) + p2 * t);
    }
    return qPoints;
}

// Stores only indices and weights, no values, so one set of ties can serve any quantity known at
// the surface points. The nearest-point lists stay empty for samples that got a triangle.
SLineTies SolutionSampling::TieLinePoints(const SSampleSurface& sSurface, const QVector<DVector3D>& qPoints,
                                          int nNearest)
{
    SLineTies sTies;
    const int N = qPoints.size();
    sTies.qHits.resize(N);
    sTies.qNearest.resize(N);
    sTies.qExact = QVector<bool>(N, false);
    const QVector<DVector3D>& qSurface = sSurface.qPoints;
    const int nSurface = qSurface.size();
    const QVector<SSurfaceTriangle>& qTriangles = sSurface.qTriangles;
    const auto fnUsable = [&](const SSurfaceTriangle& t) {
        return t.nA >= 0 && t.nB >= 0 && t.nC >= 0 && t.nA < nSurface && t.nB < nSurface && t.nC < nSurface;
    };
    qint64 nPrevious = -1;
    for (int S = 0; S < N; ++S) {
        const DVector3D& P = qPoints[S];
        STriangleHit& sHit = sTies.qHits[S];
        if (!qTriangles.isEmpty()) {
            double u = 0, v = 0, w = 0;
            bool bRecorded = false;
            // Neighbouring samples often fall in the same triangle, so the last one used is tried
            // before the full scan.
            if (S > 0 && nPrevious >= 0 && nPrevious < qTriangles.size() && fnUsable(qTriangles[int(nPrevious)])) {
                const SSurfaceTriangle& t = qTriangles[int(nPrevious)];
                if (PointInTriangle(P, qSurface[int(t.nA)], qSurface[int(t.nB)], qSurface[int(t.nC)], u, v, w)) {
                    sHit = {nPrevious, u, v, w, true};
                    bRecorded = true;
                }
            }
            if (!bRecorded) {
                qint64 nCandidate = -1;
                double dBest = std::numeric_limits<double>::infinity();
                double cu = 0, cv = 0, cw = 0;
                for (int j = 0; j < qTriangles.size(); ++j) {
                    if (j == nPrevious || !fnUsable(qTriangles[j]))
                        continue;
                    const SSurfaceTriangle& t = qTriangles[j];
                    const DVector3D& A = qSurface[int(t.nA)];
                    const DVector3D& B = qSurface[int(t.nB)];
                    const DVector3D& C = qSurface[int(t.nC)];
                    // The first triangle that contains the projection of P ends the scan, even if
                    // a later one would also contain it.
                    if (PointInTriangle(P, A, B, C, u, v, w)) {
                        sHit = {j, u, v, w, true};
                        bRecorded = true;
                        break;
                    }
                    if (u == 0.0 && v == 0.0 && w == 0.0)
                        continue; // degenerate: takes no part
                    // P is outside, so its weights are pulled onto an edge: the negative one
                    // becomes 0 and the other two are rescaled to add up to 1. With u = 0.9, v =
                    // 0.5, w = -0.4 the result is u2 = 0.643, v2 = 0.357. This is a point on the
                    // edge, not necessarily the closest one.
                    double u2 = u, v2 = v, w2 = w;
                    if (w < 0) {
                        const double s = u + v;
                        u2 = s > 0 ? qBound(0.0, u / s, 1.0) : 0.5;
                        v2 = s > 0 ? 1.0 - u2 : 0.5;
                        w2 = 0.0;
                    } else if (u < 0) {
                        const double s = v + w;
                        w2 = s > 0 ? qBound(0.0, w / s, 1.0) : 0.5;
                        v2 = s > 0 ? 1.0 - w2 : 0.5;
                        u2 = 0.0;
                    } else if (v < 0) {
                        const double s = u + w;
                        w2 = s > 0 ? qBound(0.0, w / s, 1.0) : 0.5;
                        u2 = s > 0 ? 1.0 - w2 : 0.5;
                        v2 = 0.0;
                    }
                    const DVector3D Q = A * w2 + B * u2 + C * v2;
                    const double d = SamplingLength2(P - Q);
                    // Strictly less, so the earlier of two equally distant triangles is kept.
                    if (d < dBest) {
                        dBest = d;
                        nCandidate = j;
                        cu = u2;
                        cv = v2;
                        cw = w2;
                    }
                }
                if (!bRecorded && nCandidate >= 0) {
                    sHit = {nCandidate, cu, cv, cw, true};
                    bRecorded = true;
                }
            }
            if (bRecorded)
                nPrevious = sHit.nTriangle;
        }
        if (sHit.bFound || nSurface == 0)
            continue;
        // The nearest surface points, blended by inverse distance.
        bool bExact = false;
        sTies.qNearest[S] = NearestWeights(qSurface, P, nNearest, bExact);
        sTies.qExact[S] = bExact;
    }
    return sTies;
}

QVector<SNodeWeight> SolutionSampling::NearestWeights(const QVector<DVector3D>& qPoints, const DVector3D& P,
                                                      int nNearest, bool& bExact)
{
    bExact = false;
    const int nCount = qPoints.size();
    QVector<QPair<double, int>> qDistances(nCount);
    for (int i = 0; i < nCount; ++i)
        qDistances[i] = qMakePair(SamplingLength2(qPoints[i] - P), i);
    const int k = qMin(nCount, qMax(0, nNearest));
    // Only the k closest need ordering. Pairs compare by squared distance and then by index, so
    // equal distances resolve to the lower index.
    std::partial_sort(qDistances.begin(), qDistances.begin() + k, qDistances.end());
    QVector<SNodeWeight> qWeights;
    double dSum = 0.0;
    for (int i = 0; i < k; ++i) {
        // A point within 1e-6 of P takes the whole weight, which also keeps the division below
        // away from zero.
        if (qDistances[i].first < 1e-12) {
            bExact = true;
            return {SNodeWeight{qDistances[i].second, 1.0}};
        }
        const double dWeight = 1.0 / std::sqrt(qDistances[i].first);
        qWeights.append(SNodeWeight{qDistances[i].second, dWeight});
        dSum += dWeight;
    }
    if (dSum > 0)
        for (SNodeWeight& s : qWeights)
            s.dWeight /= dSum;
    return qWeights;
}

QVector<SIntersectionSegment> SolutionSampling::CutTriangles(const QVector<DVector3D>& qPoints,
                                                              const QVector<qint64>& qNodeIds,
                                                              const QVector<qint64>& qIndices,
                                                              const DVector3D& dNormal, double dValue)
{
    QVector<SIntersectionSegment> qSegments;
    const int nPoints = qPoints.size();
    QVector<double> qDistances(nPoints);
    // Signed distance to the plane, scaled by the length of dNormal. Crossing fractions are ratios
    // and do not depend on that scale.
    for (int i = 0; i < nPoints; ++i)
        qDistances[i] = qPoints[i].Dot(dNormal) - dValue;
    for (int t = 0; t + 2 < qIndices.size(); t += 3) {
        const qint64 a = qIndices[t];
        const qint64 b = qIndices[t + 1];
        const qint64 c = qIndices[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= nPoints || b >= nPoints || c >= nPoints)
            continue;
        SIntersectionPoint qCrossings[3];
        int nCrossings = 0;
        const qint64 qEdges[3][2] = {{a, b}, {b, c}, {c, a}};
        for (const auto& e : qEdges) {
            SIntersectionPoint s;
            if (SamplingCrossEdge(qPoints, qNodeIds, qDistances, e[0], e[1], s))
                qCrossings[nCrossings++] = s;
        }
        // Corner distances 0, 1, -1 give two crossings, the corner and the opposite edge. A
        // triangle touching the plane with one corner gives one, and a triangle lying in the plane
        // gives three; neither adds a segment. An edge lying in the plane gives its two corners
        // and becomes a segment.
        if (nCrossings == 2)
            qSegments.append(SIntersectionSegment{qCrossings[0], qCrossings[1]});
    }
    return qSegments;
}

// Grows one polyline from the first segment, so segments that do not connect to it are absent from
// the result. A closed cut ends with a repeat of its starting point.
QVector<SIntersectionPoint> SolutionSampling::ChainSegments(const QVector<SIntersectionSegment>& qSegments)
{
    QVector<SIntersectionPoint> qLine;
    if (qSegments.isEmpty())
        return qLine;
    QVector<bool> qUsed(qSegments.size(), false);
    qLine = {qSegments[0].sStart, qSegments[0].sEnd};
    qUsed[0] = true;
    // Each scan looks for the first unused segment that meets the chosen end.
    const auto fnScan = [&](bool bBack) {
        const DVector3D dEnd = bBack ? qLine.last().dPoint : qLine.first().dPoint;
        for (int i = 0; i < qSegments.size(); ++i) {
            if (qUsed[i])
                continue;
            const SIntersectionSegment& s = qSegments[i];
            const SIntersectionPoint* pNext = nullptr;
            if (SamplingPointsMeet(s.sStart.dPoint, dEnd))
                pNext = &s.sEnd;
            else if (SamplingPointsMeet(s.sEnd.dPoint, dEnd))
                pNext = &s.sStart;
            if (!pNext)
                continue;
            if (bBack)
                qLine.append(*pNext);
            else
                qLine.prepend(*pNext);
            qUsed[i] = true;
            return true;
        }
        return false;
    };
    // The front is tried only when the back finds nothing. Every success marks a segment as used,
    // which bounds the loop.
    while (fnScan(true) || fnScan(false)) {
    }
    // Measured only now, because prepending changes which point is the start.
    qLine[0].dArcLength = 0.0;
    for (int k = 1; k < qLine.size(); ++k)
        qLine[k].dArcLength = qLine[k - 1].dArcLength + (qLine[k].dPoint - qLine[k - 1].dPoint).Length();
    return qLine;
}

QVector<SIntersectionPoint> SolutionSampling::ResamplePolyline(const QVector<SIntersectionPoint>& qPolyline, qint64 M)
{
    const int Y = qPolyline.size();
    if (Y < 2)
        return qPolyline;
    const double L = qPolyline.last().dArcLength;
    // A polyline without length, or with a NaN length, cannot be spaced and is returned as it
    // came.
    if (!(L >= 1e-12))
        return qPolyline;
    M = qMax<qint64>(2, M);
    QVector<SIntersectionPoint> qNew;
    qNew.reserve(int(M));
    int g = 0;
    for (qint64 i = 0; i < M; ++i) {
        // With L = 10 and M = 5 the targets are 0, 2.5, 5, 7.5 and 10.
        const double s = double(i) * L / double(M - 1);
        // The arc lengths grow along the polyline: the segment only moves on.
        while (g < Y - 2 && qPolyline[g + 1].dArcLength < s)
            ++g;
        const SIntersectionPoint& p0 = qPolyline[g];
        const SIntersectionPoint& p1 = qPolyline[g + 1];
        const double dSpan = p1.dArcLength - p0.dArcLength;
        const double f = dSpan > 1e-15 ? (s - p0.dArcLength) / dSpan : 0.0;
        // Node ids and edge fraction cannot be blended between points on different edges, so they
        // come whole from the nearer end; only position and arc length are set for the new spot.
        SIntersectionPoint p = f < 0.5 ? p0 : p1;
        p.dPoint = p1.dPoint * f + p0.dPoint * (1.0 - f);
        p.dArcLength = s;
        qNew.append(p);
    }
    return qNew;
}

double SolutionSampling::TiedValue(const SSampleSurface& sSurface, const SLineTies& sTies, qint64 nSample,
                                   const std::function<bool(qint64 nPoint, double& dValue)>& fnPointValue)
{
    if (nSample >= 0 && nSample < sTies.qHits.size()) {
        const STriangleHit& h = sTies.qHits[int(nSample)];
        if (h.bFound && h.nTriangle >= 0 && h.nTriangle < sSurface.qTriangles.size()) {
            const SSurfaceTriangle& t = sSurface.qTriangles[int(h.nTriangle)];
            double a = 0, b = 0, c = 0;
            // All three corners must deliver a value; otherwise the triangle is passed over for
            // the nearest points.
            if (fnPointValue(t.nA, a) && fnPointValue(t.nB, b) && fnPointValue(t.nC, c))
                return h.dWeightA * a + h.dWeightB * b + h.dWeightC * c;
        }
    }
    if (nSample < 0 || nSample >= sTies.qNearest.size() || sTies.qNearest[int(nSample)].isEmpty())
        return g_dSamplingMissing;
    const bool bExact = nSample < sTies.qExact.size() && sTies.qExact[int(nSample)];
    double dSum = 0.0;
    bool bAny = false;
    for (const SNodeWeight& s : sTies.qNearest[int(nSample)]) {
        double d = 0;
        if (!fnPointValue(s.nIndex, d))
            continue;
        // An exact tie has a single entry, so its value is returned unblended.
        if (bExact)
            return d;
        dSum += s.dWeight * d;
        bAny = true;
    }
    return bAny ? dSum : g_dSamplingMissing;
}
