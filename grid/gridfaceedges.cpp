// Face edges of structured blocks and the test whether two blocks meet along
// a common face edge.

#include "core/preferences.h"
#include "grid/grid.h"

#include <cfloat>
#include <cmath>

namespace {

bool ValidFaceEdge(int nFace, int nEdge)
{
    return nFace >= 0 && nFace < 6 && nEdge >= 0 && nEdge < 4;
}

// Unit normal of (d1 x d2) formed in single precision, as doubles.
DVector3D FloatNormal(const DVector3D& d1, const DVector3D& d2)
{
    // Float components carry about seven digits, so the dot product of two equal normals can come
    // out slightly above 1; SharesFaceEdge clamps it for that reason.
    const float ax = float(d1.x), ay = float(d1.y), az = float(d1.z);
    const float bx = float(d2.x), by = float(d2.y), bz = float(d2.z);
    float nx = ay * bz - az * by;
    float ny = az * bx - ax * bz;
    float nz = ax * by - ay * bx;
    const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Vectors without a cross product leave the zero vector instead of dividing by zero.
    if (l > 0.0f) {
        nx /= l;
        ny /= l;
        nz /= l;
    }
    return DVector3D(nx, ny, nz);
}

// In radians, 30 degrees.
constexpr double DefaultAngleLimit = 0.5235987755982988;
}

void CGrid::ResetFaceEdges()
{
    // The vectors stay: callers may hold references to them.
    SFaceEdgeCache* pEdges = FaceEdges();
    if (!pEdges)
        return;
    // Clearing the flags is enough: the next getter refills the same vectors in place, and
    // references held by callers then show the new values.
    for (int f = 0; f < 6; ++f) {
        for (int e = 0; e < 4; ++e)
            pEdges->m_bBuilt[f][e] = false;
    }
}

void CGrid::BuildFaceEdge(int nFace, int nEdge)
{
    if (!ValidFaceEdge(nFace, nEdge))
        return;
    SRareParts& sRare = Rare();
    // Allocated on first use. After a call with a valid face and edge the cache exists, which the
    // getters rely on when they dereference FaceEdges().
    if (!sRare.m_pFaceEdges)
        sRare.m_pFaceEdges.reset(new SFaceEdgeCache);
    SFaceEdgeCache& c = *sRare.m_pFaceEdges;
    if (c.m_bBuilt[nFace][nEdge])
        return;
    const IVector3D N = GetDimensions();
    const IVector3D O = GetOrigin();
    // The face number gives the fixed axis u and its low or high side, the edge number the running
    // axis r and the side on q. Face 3, edge 2: u = 1 at its high end, r = 2 and q = 0 at its high
    // end, so the edge runs along k at the largest i and j.
    const int u = nFace / 2;
    const int w = (u + 1) % 3;
    const int x = (u + 2) % 3;
    const int r = (nEdge % 2 == 0) ? w : x;
    const int q = (nEdge % 2 == 0) ? x : w;
    const qint64 nFaceIndex = (nFace % 2 == 0) ? O[u] : O[u] + N[u] - 1;
    const bool bLow = nEdge < 2;
    const qint64 L = bLow ? O[q] : O[q] + N[q] - 1;
    const qint64 L2 = bLow ? L + 1 : L - 1;
    const qint64 nCount = qMax<qint64>(0, N[r]);
    const qint64 r0 = O[r];

    DVector3D& dMin = c.m_dMin[nFace][nEdge];
    DVector3D& dMax = c.m_dMax[nFace][nEdge];
    // An inverted box, so an edge without points overlaps nothing.
    dMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    dMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    QVector<DVector3D>& qPoints = c.m_qPoints[0][nFace][nEdge];
    QVector<DVector3D>& qNormals = c.m_qPoints[1][nFace][nEdge];
    QVector<DVector3D>& qInward = c.m_qPoints[2][nFace][nEdge];
    qPoints.resize(int(nCount));
    qNormals.resize(int(nCount));
    qInward.resize(int(nCount));

    auto P = [&](qint64 nQ, qint64 nR) {
        IVector3D n;
        n[u] = nFaceIndex;
        n[q] = nQ;
        n[r] = nR;
        return PointAt(n);
    };
    for (qint64 m = 0; m < nCount; ++m) {
        const qint64 t = r0 + m;
        // The last point has no cell after it and uses the one before: with 5 points from 0, t = 4
        // takes the cell from 3 to 4.
        const qint64 t1 = (m < nCount - 1) ? t : t - 1;
        const DVector3D P0 = P(L, t);
        // The two lines change roles on a high edge so that the one with the lower q index comes
        // first in both cases. The diagonals, and with them the normal, then keep the same sense
        // on both sides of the face.
        const DVector3D P1 = bLow ? P(L, t1) : P(L2, t1);
        const DVector3D P2 = bLow ? P(L2, t1 + 1) : P(L, t1 + 1);
        const DVector3D P3 = bLow ? P(L, t1 + 1) : P(L2, t1 + 1);
        const DVector3D P4 = bLow ? P(L2, t1) : P(L, t1);
        const DVector3D P5 = P(L2, t);
        qPoints[int(m)] = P0;
        qNormals[int(m)] = FloatNormal(P1 - P2, P3 - P4);
        // Points from the edge into the face and is not normalised; SharesFaceEdge uses only the
        // sign of its dot product.
        qInward[int(m)] = P5 - P0;
        dMin = DVector3D(qMin(dMin.x, P0.x), qMin(dMin.y, P0.y), qMin(dMin.z, P0.z));
        dMax = DVector3D(qMax(dMax.x, P0.x), qMax(dMax.y, P0.y), qMax(dMax.z, P0.z));
    }
    c.m_bBuilt[nFace][nEdge] = true;
}

// Returns a reference into the cache. An invalid face or edge gets a common static vector, emptied
// on each such call so that nothing written to it by a caller remains.
QVector<DVector3D>& CGrid::GetFaceEdgePoints(int nFace, int nEdge)
{
    static QVector<DVector3D> s_qNone;
    if (!ValidFaceEdge(nFace, nEdge))
        return s_qNone = QVector<DVector3D>();
    BuildFaceEdge(nFace, nEdge);
    return FaceEdges()->m_qPoints[0][nFace][nEdge];
}

// The normals from FloatNormal, index for index with GetFaceEdgePoints.
QVector<DVector3D>& CGrid::GetFaceEdgePoints2(int nFace, int nEdge)
{
    static QVector<DVector3D> s_qNone;
    if (!ValidFaceEdge(nFace, nEdge))
        return s_qNone = QVector<DVector3D>();
    BuildFaceEdge(nFace, nEdge);
    return FaceEdges()->m_qPoints[1][nFace][nEdge];
}

// The vectors into the face, index for index with GetFaceEdgePoints.
QVector<DVector3D>& CGrid::GetFaceEdgePoints3(int nFace, int nEdge)
{
    static QVector<DVector3D> s_qNone;
    if (!ValidFaceEdge(nFace, nEdge))
        return s_qNone = QVector<DVector3D>();
    BuildFaceEdge(nFace, nEdge);
    return FaceEdges()->m_qPoints[2][nFace][nEdge];
}

DVector3D& CGrid::GetFaceEdgeMin(int nFace, int nEdge)
{
    static DVector3D s_dNone;
    if (!ValidFaceEdge(nFace, nEdge))
        return s_dNone = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    BuildFaceEdge(nFace, nEdge);
    return FaceEdges()->m_dMin[nFace][nEdge];
}

DVector3D& CGrid::GetFaceEdgeMax(int nFace, int nEdge)
{
    static DVector3D s_dNone;
    if (!ValidFaceEdge(nFace, nEdge))
        return s_dNone = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    BuildFaceEdge(nFace, nEdge);
    return FaceEdges()->m_dMax[nFace][nEdge];
}

bool CGrid::FaceEdgeOverlapsBox(int nFace, int nEdge, const DVector3D& dMin, const DVector3D& dMax)
{
    if (!ValidFaceEdge(nFace, nEdge))
        return false;
    BuildFaceEdge(nFace, nEdge);
    const DVector3D& a = FaceEdges()->m_dMin[nFace][nEdge];
    const DVector3D& b = FaceEdges()->m_dMax[nFace][nEdge];
    // Boxes that touch, or miss each other by less than about 1e-9, still count as overlapping.
    if (a.x - 1e-9 > dMax.x || dMin.x > b.x + 1e-9)
        return false;
    if (a.y - 1e-9 > dMax.y || dMin.y > b.y + 1e-9)
        return false;
    if (a.z - 1e-9 > dMax.z || dMin.z > b.z + 1e-9)
        return false;
    return true;
}

// Returns the start index of the matching segment, which need not be the nearest point. For points
// at 0, 1 and 2, a search for 1 already reaches distance 0 on segment 0, and segment 1 is no
// better, so the result is 0. An empty polyline gives -1.
qint64 CGrid::FindPointOnPolyline(const DVector3D& dPoint, const QVector<DVector3D>& qPolyline)
{
    const int n = qPolyline.size();
    double dBest = DBL_MAX;
    qint64 nFound = -1;
    for (int s = 0; s + 1 < n; ++s) {
        const DVector3D d = dPoint - qPolyline.at(s);
        const double dd = d.Dot(d);
        if (dd < dBest) {
            dBest = dd;
            nFound = s;
        }
        const DVector3D a = qPolyline.at(s + 1) - qPolyline.at(s);
        const double aa = a.Dot(a);
        // A segment of zero length has no direction to project on; its start point has been tested
        // above.
        if (aa <= 0.0)
            continue;
        const double l = d.Dot(a) / std::sqrt(aa);
        // l is the signed length along the segment, so dd - l * l is the squared distance from its
        // line.
        if (l + 1e-9 >= 0.0 && l * l - 1e-9 <= aa && dd - l * l < dBest) {
            dBest = dd - l * l;
            nFound = s;
        }
    }
    if (n >= 1) {
        const DVector3D d = dPoint - qPolyline.at(n - 1);
        const double e = d.Dot(d);
        if (e < dBest) {
            dBest = e;
            nFound = n - 1;
        }
    }
    // Squared distances are compared, so a match means closer than 1e-9.
    return dBest < 1e-18 ? nFound : -1;
}

bool CGrid::SharesFaceEdge(int nFace, int nEdge, IGrid* pOther, int nOtherFace, int nOtherEdge)
{
    if (!pOther || !ValidFaceEdge(nFace, nEdge) || !ValidFaceEdge(nOtherFace, nOtherEdge))
        return false;
    if (!FaceEdgeOverlapsBox(nFace, nEdge, pOther->GetFaceEdgeMin(nOtherFace, nOtherEdge),
                             pOther->GetFaceEdgeMax(nOtherFace, nOtherEdge)))
        return false;
    const QVector<DVector3D>& A = GetFaceEdgePoints(nFace, nEdge);
    const QVector<DVector3D>& AN = GetFaceEdgePoints2(nFace, nEdge);
    const QVector<DVector3D>& AI = GetFaceEdgePoints3(nFace, nEdge);
    const QVector<DVector3D>& B = pOther->GetFaceEdgePoints(nOtherFace, nOtherEdge);
    const QVector<DVector3D>& BN = pOther->GetFaceEdgePoints2(nOtherFace, nOtherEdge);
    const QVector<DVector3D>& BI = pOther->GetFaceEdgePoints3(nOtherFace, nOtherEdge);
    // Must come before first() and last(), which need a point to return.
    if (A.isEmpty() || B.isEmpty())
        return false;

    const qint64 a0 = FindPointOnPolyline(A.first(), B);
    const qint64 a1 = FindPointOnPolyline(A.last(), B);
    const qint64 b0 = FindPointOnPolyline(B.first(), A);
    const qint64 b1 = FindPointOnPolyline(B.last(), A);
    if (a0 < 0 && a1 < 0 && b0 < 0 && b1 < 0)
        return false;
    const double dLimit = CPreferences::Instance().GetDouble("Data.AngleLimit", DefaultAngleLimit);

    // Checks points [nStart, nEnd) of one polyline, each matched on the other.
    auto Check = [&](const QVector<DVector3D>& P, const QVector<DVector3D>& PN, const QVector<DVector3D>& PI,
                     const QVector<DVector3D>& Q, const QVector<DVector3D>& QN, const QVector<DVector3D>& QI,
                     int nStart, int nEnd) {
        for (int p = nStart; p < nEnd; ++p) {
            const qint64 m = FindPointOnPolyline(P.at(p), Q);
            if (m < 0)
                return false;
            // Faces that lie on the same side of the edge are folded onto each other and do not
            // count as continuing one another; a right angle, with product 0, passes.
            if (PI.at(p).Dot(QI.at(int(m))) > 0.0)
                return false;
            // Keeps rounding from pushing the value outside the range of acos, which would give
            // NaN.
            const double c = qBound(-1.0, PN.at(p).Dot(QN.at(int(m))), 1.0);
            const double dAngle = std::acos(c);
            // The normals may agree or be opposed, since the blocks can be indexed in different
            // directions. With a limit of 30 degrees, 170 passes because it is 10 from opposed,
            // while 60 fails both tests.
            if (dAngle > dLimit && std::fabs(M_PI - dAngle) > dLimit)
                return false;
        }
        return true;
    };

    // One edge lying within the other is checked along its whole length.
    if (a0 >= 0 && a1 >= 0)
        return Check(A, AN, AI, B, BN, BI, 0, A.size());
    if (b0 >= 0 && b1 >= 0)
        return Check(B, BN, BI, A, AN, AI, 0, B.size());
    if ((a0 < 0 && a1 < 0) || (b0 < 0 && b1 < 0))
        return false;
    // Here exactly one end of each edge lies on the other, so the edges overlap in part and one of
    // b0 and b1 is valid.
    const qint64 bFound = b0 >= 0 ? b0 : b1;
    qint64 nStart = 0;
    qint64 nEnd = 0;
    if (a0 < 0) {
        // The last point of A lies on B. With A at 0 to 5 and B starting at 3, the search gives
        // segment 2, so points 3, 4 and 5 are checked.
        nStart = bFound + 1;
        nEnd = A.size();
    } else {
        nStart = 0;
        nEnd = bFound;
    }
    // Check would accept an empty range, having found nothing to object to.
    if (nStart >= nEnd)
        return false;
    return Check(A, AN, AI, B, BN, BI, int(nStart), int(nEnd));
}
