/*
 * Divides flat shapes in space: a triangle over the slabs between parallel planes, and a polygon
 * into triangles; it also inverts affine matrices. DistributeTriangleMoments has
 * SplitTriangleIntoSlabs place each corner with SlabOf and walk upward slab by slab, while a
 * callback adds each piece to the caller's arrays. SplitPolygonRecursive prepares labels and
 * indices, which SplitIndexedPolygon cuts in two until triangles are left. The orientation tests
 * there read x and y, so a polygon lying in space needs ProjectPolygonToPlane2D first.
 */
#include "core/geometryhelpers.h"

#include <QVarLengthArray>

#include <cmath>

namespace {

double Value(const DVector3D& p, const DVector3D& d, double dOffset)
{
    return p.Dot(d) + dOffset;
}

// The slab of a point: -1 before plane 0, nPlanes - 1 beyond the last plane.
qint64 SlabOf(const DVector3D& p, qint64 nPlanes, const DVector3D& d, const double* pValues)
{
    // All planes share this dot product. pValues must run steadily up or down for the bisection;
    // either works, as signs are only compared with each other.
    const double q = p.Dot(d);
    const double dFirst = pValues[0] + q;
    const double dLast = pValues[nPlanes - 1] + q;
    if (dFirst == 0.0)
        return 0;
    if (dLast == 0.0)
        return nPlanes - 2;
    // Equal signs put the point outside, on the side of the plane with the smaller absolute value.
    // Values 0, -1, -2 with q = 5 give 5 and 3 at the ends, so the result is nPlanes - 1 = 2.
    if (std::signbit(dFirst) == std::signbit(dLast))
        return std::fabs(dLast) > std::fabs(dFirst) ? -1 : nPlanes - 1;
    // The point stays between planes nLow and nHigh. For values 0, -1, -2, -3 and q = 1.5, plane 1
    // gives 0.5 and raises nLow to 1, plane 2 gives -0.5 and lowers nHigh to 2, and slab 1 is
    // returned.
    qint64 nLow = 0;
    qint64 nHigh = nPlanes - 1;
    double dHigh = dLast;
    while (nLow < nHigh - 1) {
        const qint64 nMid = (nLow + nHigh) / 2;
        const double s = pValues[nMid] + q;
        if (s == 0.0)
            return nMid;
        if (std::signbit(s) == std::signbit(dHigh)) {
            nHigh = nMid;
            dHigh = s;
        } else {
            nLow = nMid;
        }
    }
    return nLow;
}

double Area(const DVector3D& a, const DVector3D& b, const DVector3D& c)
{
    const double pa[3] = {a.x, a.y, a.z};
    const double pb[3] = {b.x, b.y, b.z};
    const double pc[3] = {c.x, c.y, c.z};
    return TriangleArea(pa, pb, pc);
}

double Area(const DVector3D& a, const DVector3D& b, const DVector3D& c, const DVector3D& d)
{
    const double pa[3] = {a.x, a.y, a.z};
    const double pb[3] = {b.x, b.y, b.z};
    const double pc[3] = {c.x, c.y, c.z};
    const double pd[3] = {d.x, d.y, d.z};
    return QuadArea(pa, pb, pc, pd);
}

} // namespace

qint64 OrientationSign2D(const DVector3D& a, const DVector3D& b, const DVector3D& c)
{
    const double d = (a.x - c.x) * (b.y - c.y) - (b.x - c.x) * (a.y - c.y);
    return std::signbit(d) ? -1 : 1;
}

bool IsConvexPolygon2D(const QVector<DVector3D>& qPolygon)
{
    const int n = qPolygon.size();
    if (n <= 3)
        return true;
    const qint64 nFirst = OrientationSign2D(qPolygon[2 % n], qPolygon[0], qPolygon[1 % n]);
    for (int i = 1; i < n; ++i)
        if (OrientationSign2D(qPolygon[(i + 2) % n], qPolygon[i], qPolygon[(i + 1) % n]) != nFirst)
            return false;
    return true;
}

namespace {

// Cuts triangle A, B, C by the planes and hands each piece that lies in a
// slab to fnPiece(slab, corners, corner count): a triangle (3) or a convex
// quadrilateral (4) in order around its edge. Pieces outside the outer
// planes are dropped.
template <typename F>
void SplitTriangleIntoSlabs(qint64 nPlanes, const DVector3D& dDirection, const double* pValues, const DVector3D& dA,
                            const DVector3D& dB, const DVector3D& dC, F&& fnPiece)
{
    const DVector3D dCorners[3] = {dA, dB, dC};
    qint64 nSlabs[3];
    for (int i = 0; i < 3; ++i)
        nSlabs[i] = SlabOf(dCorners[i], nPlanes, dDirection, pValues);
    if (nSlabs[0] == nSlabs[1] && nSlabs[1] == nSlabs[2]) {
        if (nSlabs[0] >= 0 && nSlabs[0] <= nPlanes - 2)
            fnPiece(nSlabs[0], dCorners, 3);
        return;
    }
    qint64 nLow = qMin(nSlabs[0], qMin(nSlabs[1], nSlabs[2]));
    // L and U hold the lower and upper ends of the two edges followed upward. A lone corner is
    // doubled below, so there are two edges in either case.
    DVector3D L[2];
    DVector3D U[2];
    qint64 nUpper[2] = {0, 0};
    int nL = 0;
    int nU = 0;
    for (int i = 0; i < 3; ++i) {
        if (nSlabs[i] == nLow) {
            L[nL++] = dCorners[i];
        } else {
            U[nU] = dCorners[i];
            nUpper[nU++] = nSlabs[i];
        }
    }
    if (nL == 1)
        L[1] = L[0];
    if (nU == 1) {
        U[1] = U[0];
        nUpper[1] = nUpper[0];
    }
    const qint64 nTop = qMax(nUpper[0], nUpper[1]);
    while (nTop > nLow) {
        // At most two corners can be passed per slab.
        for (int nPass = 0; nPass < 2; ++nPass) {
            // An upper corner in this slab ends its edge: the triangle up to it is handed out and
            // the edge continues to the other upper corner. This comes before the cut, which needs
            // both upper ends beyond slab nLow.
            int e;
            if (nLow == nUpper[0])
                e = 0;
            else if (nLow == nUpper[1])
                e = 1;
            else
                break;
            const int o = 1 - e;
            if (nLow >= 0) {
                const DVector3D dPiece[3] = {L[0], L[1], U[e]};
                fnPiece(nLow, dPiece, 3);
            }
            L[e] = U[e];
            U[e] = U[o];
            nUpper[e] = nUpper[o];
        }
        DVector3D X[2];
        for (int k = 0; k < 2; ++k) {
            const double sL = Value(L[k], dDirection, pValues[nLow + 1]);
            const double sU = Value(U[k], dDirection, pValues[nLow + 1]);
            // This equals sU / (sU - sL), the weight of L. With sL = -1 and sU = 3, t is 0.75 and
            // X = 0.75 L + 0.25 U, where the plane's value is 0.
            const double t = sL / (sU - sL) + 1.0;
            X[k] = L[k] * t + U[k] * (1.0 - t);
        }
        if (nLow >= 0) {
            // If L[0] and L[1] coincide, one of the piece's two triangles has no area, so the
            // callback needs no special case.
            const DVector3D dPiece[4] = {L[0], X[0], X[1], L[1]};
            fnPiece(nLow, dPiece, 4);
        }
        ++nLow;
        L[0] = X[0];
        L[1] = X[1];
    }
    if (nLow <= nPlanes - 2) {
        const DVector3D dPiece[4] = {L[0], U[0], U[1], L[1]};
        fnPiece(nLow, dPiece, 4);
    }
}

} // namespace

void DistributeTriangleMoments(qint64 nPlanes, const DVector3D& dDirection, const double* pValues, double* pTotals,
                               DVector3D* pMoments, const DVector3D& dA, const DVector3D& dB, const DVector3D& dC)
{
    if (nPlanes < 2 || !pValues || !pTotals || !pMoments)
        return;
    SplitTriangleIntoSlabs(nPlanes, dDirection, pValues, dA, dB, dC,
                           [pTotals, pMoments](qint64 nSlab, const DVector3D* p, int nCorners) {
                               // A quadrilateral piece is convex: its two
                               // triangles from the first corner.
                               const double a1 = Area(p[0], p[1], p[2]);
                               // Moments can be added where centroids cannot: areas 1 and 3 with
                               // centroids at x = 0 and x = 4 give moment 12 over area 4, a joint
                               // centroid at x = 3.
                               DVector3D m = (p[0] + p[1] + p[2]) * (a1 / 3.0);
                               double a = a1;
                               if (nCorners == 4) {
                                   const double a2 = Area(p[0], p[2], p[3]);
                                   m += (p[0] + p[2] + p[3]) * (a2 / 3.0);
                                   a += a2;
                               }
                               pTotals[nSlab] += a;
                               pMoments[nSlab] += m;
                           });
}

QVector<DVector3D> ProjectPolygonToPlane2D(const QVector<DVector3D>& qPolygon)
{
    if (qPolygon.size() < 3)
        return qPolygon;
    const DVector3D& p0 = qPolygon[0];
    const DVector3D e1 = qPolygon[1] - p0;
    const DVector3D e2 = qPolygon[2] - qPolygon[1];
    // The first three vertices set the plane, so they must not lie on one line. Edges (2,0,0) and
    // (0,0,3) give n = (0,-1,0) and w = (0,0,1), and the third vertex lands at (2,3,0).
    const DVector3D n = e1.Cross(e2).Normalized();
    const DVector3D u = e1.Normalized();
    const DVector3D w = n.Cross(u);
    QVector<DVector3D> qResult;
    qResult.reserve(qPolygon.size());
    for (const DVector3D& q : qPolygon) {
        const DVector3D r = q - p0;
        qResult.append(DVector3D(r.Dot(u), r.Dot(w), 0.0));
    }
    return qResult;
}

namespace {

// One step of the split on the sub-polygon whose corners are the points at
// pIndex[0 .. n-1]; appends the labels of its triangles. The sub-polygons
// are lists of indices into the whole polygon, so a split allocates only
// their index lists (usually on the stack).
void SplitIndexedPolygon(const QVector<DVector3D>& qPolygon, const QVector<qint64>& qLabels, const int* pIndex,
                         int n, QVector<qint64>& qResult)
{
    if (n < 3)
        return;
    const auto P = [&](int i) -> const DVector3D& { return qPolygon[pIndex[i]]; };
    if (n == 3) {
        // Corners are compared by position; a triangle with two equal points is left out, so the
        // result can be shorter than 3 * (n - 2).
        if (P(0) == P(1) || P(1) == P(2) || P(0) == P(2))
            return;
        for (int i = 0; i < 3; ++i)
            qResult.append(qLabels[pIndex[i]]);
        return;
    }
    // The corner with the smallest x, then the smallest y, cannot be a reflex one, so the cut
    // starts there.
    int b = 0;
    for (int i = 1; i < n; ++i) {
        const DVector3D& p = P(i);
        const DVector3D& q = P(b);
        if (p.x < q.x || (p.x == q.x && p.y < q.y))
            b = i;
    }
    const int a = (b + n - 1) % n;
    const int c = (b + 1) % n;
    const DVector3D& pa = P(a);
    const DVector3D& pb = P(b);
    const DVector3D& pc = P(c);
    const DVector3D dAxis = (pc - pa).Normalized();
    int k = -1;
    double dBest = -1.0;
    for (int j = 0; j < n; ++j) {
        if (j == a || j == b || j == c)
            continue;
        const DVector3D& p = P(j);
        const DVector3D r = p - pa;
        const DVector3D dOff = r - dAxis * r.Dot(dAxis);
        const double dDistance = dOff.Dot(dOff);
        const qint64 s1 = OrientationSign2D(p, pa, pb);
        const qint64 s2 = OrientationSign2D(p, pb, pc);
        const qint64 s3 = OrientationSign2D(p, pc, pa);
        const bool bInside = s1 == s2 && s2 == s3;
        // The inside point farthest from line a-c is taken, because no edge then crosses the
        // diagonal from b to it. dDistance is squared: 1e-10 means 1e-5 from the line, and points
        // that close count whatever their signs.
        if ((bInside || dDistance <= 1e-10) && dDistance >= dBest) {
            dBest = dDistance;
            k = j;
        }
    }
    QVarLengthArray<int, 64> qFirst;
    QVarLengthArray<int, 64> qSecond;
    // Both halves hold b and k. With n = 6, b = 0 and k = 3 they are 0,1,2,3 and 3,4,5,0, two
    // triangles each. As k is no neighbour of b, each half has at least three points and fewer
    // than n, so the recursion ends.
    if (k >= 0) {
        for (int i = b;; i = (i + 1) % n) {
            qFirst.append(pIndex[i]);
            if (i == k)
                break;
        }
        for (int i = k;; i = (i + 1) % n) {
            qSecond.append(pIndex[i]);
            if (i == b)
                break;
        }
    } else {
        qFirst.append(pIndex[a]);
        qFirst.append(pIndex[b]);
        qFirst.append(pIndex[c]);
        for (int i = c;; i = (i + 1) % n) {
            qSecond.append(pIndex[i]);
            if (i == a)
                break;
        }
    }
    SplitIndexedPolygon(qPolygon, qLabels, qFirst.constData(), qFirst.size(), qResult);
    SplitIndexedPolygon(qPolygon, qLabels, qSecond.constData(), qSecond.size(), qResult);
}

} // namespace

QVector<qint64> SplitPolygonRecursive(const QVector<DVector3D>& qPolygon, QVector<qint64> qLabels)
{
    const int n = qPolygon.size();
    if (n < 3)
        return QVector<qint64>();
    // Labels {7} for four points become 7, 1, 2, 3.
    if (qLabels.size() < n) {
        qLabels.reserve(n);
        while (qLabels.size() < n)
            qLabels.append(qLabels.size());
    }
    QVarLengthArray<int, 64> qIndex(n);
    for (int i = 0; i < n; ++i)
        qIndex[i] = i;
    QVector<qint64> qResult;
    qResult.reserve(3 * (n - 2));
    SplitIndexedPolygon(qPolygon, qLabels, qIndex.constData(), n, qResult);
    return qResult;
}

bool InvertAffineMatrix(const DMatrix4x4& dMatrix, DMatrix4x4& dInverse)
{
    const auto& m = dMatrix.m;
    if (m[3][0] != 0.0 || m[3][1] != 0.0 || m[3][2] != 0.0 || m[3][3] != 1.0)
        return false;
    // The adjugate of the linear part over its determinant.
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], k = m[2][2];
    const double dA = e * k - f * h;
    const double dB = f * g - d * k;
    const double dC = d * h - e * g;
    const double dDeterminant = a * dA + b * dB + c * dC;
    if (dDeterminant == 0.0 || !std::isfinite(dDeterminant))
        return false;
    const double s = 1.0 / dDeterminant;
    // Only the upper three rows are set below, so the last row is the one the default constructor
    // gives. Working in r also lets dInverse be the same object as dMatrix.
    DMatrix4x4 r;
    r.m[0][0] = dA * s;
    r.m[0][1] = (c * h - b * k) * s;
    r.m[0][2] = (b * f - c * e) * s;
    r.m[1][0] = dB * s;
    r.m[1][1] = (a * k - c * g) * s;
    r.m[1][2] = (c * d - a * f) * s;
    r.m[2][0] = dC * s;
    r.m[2][1] = (b * g - a * h) * s;
    r.m[2][2] = (a * e - b * d) * s;
    // The old translation goes through the inverted linear part and changes sign. A scale of 2
    // with a shift of 4 gives 0.5 and -2: x = 3 goes to 10 and back to 5 - 2 = 3.
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = -(r.m[i][0] * m[0][3] + r.m[i][1] * m[1][3] + r.m[i][2] * m[2][3]);
    dInverse = r;
    return true;
}
