/*
 * Hit tests on points already mapped to the screen: a cursor position against points, segments and
 * triangles within a tolerance, and a rectangle against segments, triangles, quads and boxes. The
 * cursor tests work on plain double arrays, of which they read x and y. The rectangle tests build
 * on one another, from point and side crossing up to segment, triangle, quad and box; the PickTest
 * variants for model points and boxes map their input by the matrix first. No state is kept
 * between calls, and touching a border counts as a hit.
 */
#include "render/viewer/picktests.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Multiplies the column vector (p, 1) by m and divides by the fourth component; pOut must have
// room for three doubles.
void MapToScreen(const DMatrix4x4& m, const DVector3D& p, double* pOut)
{
    const double v[4] = {p.x, p.y, p.z, 1.0};
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m.m[i][0] * v[0] + m.m[i][1] * v[1] + m.m[i][2] * v[2] + m.m[i][3] * v[3];
    // A zero w would make the division yield infinities or NaN, so such a point keeps its
    // undivided coordinates.
    const double w = r[3] != 0.0 ? r[3] : 1.0;
    pOut[0] = r[0] / w;
    pOut[1] = r[1] / w;
    pOut[2] = r[2] / w;
}

// dTolerance is compared with the squared distance, which saves the root: a reach of 5 units is
// passed as 25. The segment and triangle tests hand their tolerance down to here, so theirs is
// squared too.
bool PickPointHit(const double* p, const double* pPick, double dTolerance)
{
    const double dx = p[0] - pPick[0];
    const double dy = p[1] - pPick[1];
    return dx * dx + dy * dy <= dTolerance;
}

bool PickSegmentHit(const double* a, const double* b, const double* pPick, double dTolerance)
{
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    const double dLength2 = dx * dx + dy * dy;
    // t is the place along a to b nearest the pick, clamped so that beyond an end the end itself
    // is measured. With a = (0, 0), b = (10, 0) and the pick at (13, 4), t goes from 1.3 to 1 and
    // the squared distance is 9 + 16 = 25. A segment of no length keeps t at 0 and is tested as
    // the point a.
    double t = 0.0;
    if (dLength2 > 0.0)
        t = std::min(1.0, std::max(0.0, ((pPick[0] - a[0]) * dx + (pPick[1] - a[1]) * dy) / dLength2));
    const double q[2] = {a[0] + t * dx, a[1] + t * dy};
    return PickPointHit(q, pPick, dTolerance);
}

namespace {

// Twice the signed area of the triangle o, a, b: its sign tells on which side of the line from o
// to a the point b lies, and 0 means on that line.
double PickCross2D(const double* o, const double* a, const double* b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Looks at x and y alone; a depth that is not finite does not rule a point out.
bool PickIsFinite2D(const DVector3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// False also for a rectangle with a corner that is not a number.
bool PickRectangleIsValid(const DVector3D& dLow, const DVector3D& dHigh)
{
    return dLow.x <= dHigh.x && dLow.y <= dHigh.y;
}

// The corners of the rectangle in the order the triangle tests take them.
void PickRectangleCorners(const DVector3D& dLow, const DVector3D& dHigh, DVector3D* pCorners)
{
    pCorners[0] = DVector3D(dLow.x, dLow.y, 0.0);
    pCorners[1] = DVector3D(dLow.x, dHigh.y, 0.0);
    pCorners[2] = DVector3D(dHigh.x, dHigh.y, 0.0);
    pCorners[3] = DVector3D(dHigh.x, dLow.y, 0.0);
}

// Catches the rectangle lying wholly inside a shape, where no edge of the shape meets the
// rectangle and the segment tests find nothing.
bool PickAnyCornerInTriangle(const DVector3D* pCorners, const DVector3D& dA, const DVector3D& dB,
                             const DVector3D& dC)
{
    for (int i = 0; i < 4; ++i)
        if (PointInTriangle2D(pCorners[i], dA, dB, dC))
            return true;
    return false;
}

} // namespace

bool PickTriangleHit(const double* a, const double* b, const double* c, const double* pPick, double dTolerance)
{
    const double d1 = PickCross2D(a, b, pPick);
    const double d2 = PickCross2D(b, c, pPick);
    const double d3 = PickCross2D(c, a, pPick);
    // Either winding is accepted: what matters is that the three signs do not disagree. A zero
    // sets neither flag, so a pick exactly on an edge counts as inside.
    const bool bNeg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool bPos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(bNeg && bPos))
        return true;
    // Outside the triangle, a pick near enough to one of its edges still hits, which also makes
    // thin triangles selectable.
    return PickSegmentHit(a, b, pPick, dTolerance) || PickSegmentHit(b, c, pPick, dTolerance)
        || PickSegmentHit(c, a, pPick, dTolerance);
}

bool PointInTriangle2D(const DVector3D& dP, const DVector3D& dA, const DVector3D& dB, const DVector3D& dC)
{
    // With two corners equal in x and y one side value is always 0 and the other two no longer
    // bound an area, so a collapsed triangle contains nothing.
    auto Same = [](const DVector3D& u, const DVector3D& v) { return u.x == v.x && u.y == v.y; };
    if (Same(dA, dB) || Same(dB, dC) || Same(dC, dA))
        return false;
    // For A = (0, 0), B = (4, 0), C = (0, 4), the point (1, 1) gives -4, -8, -4 and is inside; (5,
    // 1) gives -4 and 8 for the first two and is outside.
    const double d1 = (dB.y - dA.y) * (dP.x - dA.x) - (dB.x - dA.x) * (dP.y - dA.y);
    const double d2 = (dC.y - dB.y) * (dP.x - dB.x) - (dC.x - dB.x) * (dP.y - dB.y);
    const double d3 = (dA.y - dC.y) * (dP.x - dC.x) - (dA.x - dC.x) * (dP.y - dC.y);
    // A side that is not a number (a corner or the point not finite) has no
    // sign: such a point is outside, never inside by default.
    if (std::isnan(d1) || std::isnan(d2) || std::isnan(d3))
        return false;
    const bool bPositive = d1 > 0.0 || d2 > 0.0 || d3 > 0.0;
    const bool bNegative = d1 < 0.0 || d2 < 0.0 || d3 < 0.0;
    return !(bPositive && bNegative);
}

bool SegmentCrossesVerticalLine(const double& dX, const double& dYLow, const double& dYHigh, const DVector3D& dA,
                                const DVector3D& dB)
{
    const double u = dA.x - dX;
    const double v = dB.x - dX;
    // Signs, not the product: a product of two tiny differences of one sign
    // can round to 0 and let the segment through.
    if ((u > 0.0 && v > 0.0) || (u < 0.0 && v < 0.0))
        return false;
    // A segment lying along the line would divide 0 by 0 below. SegmentInRectangle2D still finds
    // one that overlaps a side, by its end points or by the two sides at right angles to it.
    if (u == 0.0 && v == 0.0)
        return false;
    // The signs differ or one value is 0, so v - u is not 0. For dX = 2, dA = (0, 0), dB = (4, 8):
    // u = -2, v = 2, t = 0.5 and the crossing is at y = 4.
    const double t = -u / (v - u);
    const double y = (1.0 - t) * dA.y + t * dB.y;
    return dYLow <= y && y <= dYHigh;
}

bool SegmentCrossesHorizontalLine(const double& dY, const double& dXLow, const double& dXHigh, const DVector3D& dA,
                                  const DVector3D& dB)
{
    // The vertical test with x and y exchanged.
    return SegmentCrossesVerticalLine(dY, dXLow, dXHigh, DVector3D(dA.y, dA.x, 0.0), DVector3D(dB.y, dB.x, 0.0));
}

bool PointInRectangle2D(const DVector3D& dLow, const DVector3D& dHigh, const DVector3D& dP)
{
    // An inverted rectangle needs no check here, as no value can satisfy both of its bounds.
    return PickIsFinite2D(dP) && dLow.x <= dP.x && dP.x <= dHigh.x && dLow.y <= dP.y && dP.y <= dHigh.y;
}

bool SegmentInRectangle2D(const DVector3D& dLow, const DVector3D& dHigh, const DVector3D& dA, const DVector3D& dB)
{
    if (!PickRectangleIsValid(dLow, dHigh) || !PickIsFinite2D(dA) || !PickIsFinite2D(dB))
        return false;
    // The end points catch a segment wholly inside, which crosses no side; the four sides catch
    // one that passes through with both ends outside.
    return PointInRectangle2D(dLow, dHigh, dA) || PointInRectangle2D(dLow, dHigh, dB)
        || SegmentCrossesVerticalLine(dLow.x, dLow.y, dHigh.y, dA, dB)
        || SegmentCrossesVerticalLine(dHigh.x, dLow.y, dHigh.y, dA, dB)
        || SegmentCrossesHorizontalLine(dLow.y, dLow.x, dHigh.x, dA, dB)
        || SegmentCrossesHorizontalLine(dHigh.y, dLow.x, dHigh.x, dA, dB);
}

bool TriangleInRectangle2D(const DVector3D& dLow, const DVector3D& dHigh, const DVector3D& dA, const DVector3D& dB,
                           const DVector3D& dC)
{
    if (!PickRectangleIsValid(dLow, dHigh) || !PickIsFinite2D(dA) || !PickIsFinite2D(dB) || !PickIsFinite2D(dC))
        return false;
    DVector3D pCorners[4];
    PickRectangleCorners(dLow, dHigh, pCorners);
    // The edge tests also cover a triangle wholly inside the rectangle, since its corners are
    // their end points.
    return PickAnyCornerInTriangle(pCorners, dA, dB, dC) || SegmentInRectangle2D(dLow, dHigh, dA, dB)
        || SegmentInRectangle2D(dLow, dHigh, dB, dC) || SegmentInRectangle2D(dLow, dHigh, dC, dA);
}

// The corners must be given in order around the quad, because it is split along the diagonal from
// dA to dC and its edges are taken between neighbours.
bool PickTestQuadInRectangle(const DVector3D& dLow, const DVector3D& dHigh, const DVector3D& dA, const DVector3D& dB,
                             const DVector3D& dC, const DVector3D& dD)
{
    if (!PickRectangleIsValid(dLow, dHigh) || !PickIsFinite2D(dA) || !PickIsFinite2D(dB) || !PickIsFinite2D(dC)
        || !PickIsFinite2D(dD))
        return false;
    DVector3D pCorners[4];
    PickRectangleCorners(dLow, dHigh, pCorners);
    if (PickAnyCornerInTriangle(pCorners, dA, dB, dC) || PickAnyCornerInTriangle(pCorners, dC, dD, dA))
        return true;
    if (PointInRectangle2D(dLow, dHigh, dA) || PointInRectangle2D(dLow, dHigh, dB)
        || PointInRectangle2D(dLow, dHigh, dC) || PointInRectangle2D(dLow, dHigh, dD))
        return true;
    return SegmentInRectangle2D(dLow, dHigh, dA, dB) || SegmentInRectangle2D(dLow, dHigh, dB, dC)
        || SegmentInRectangle2D(dLow, dHigh, dC, dD) || SegmentInRectangle2D(dLow, dHigh, dD, dA);
}

bool PickTestPointInRectangle(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                              const DVector3D& dP)
{
    return PointInRectangle2D(dLow, dHigh, m.Map(dP));
}

bool PickTestSegmentInRectangle(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                                const DVector3D& dA, const DVector3D& dB)
{
    return SegmentInRectangle2D(dLow, dHigh, m.Map(dA), m.Map(dB));
}

bool PickTestTriangleInRectangle(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                                 const DVector3D& dA, const DVector3D& dB, const DVector3D& dC)
{
    return TriangleInRectangle2D(dLow, dHigh, m.Map(dA), m.Map(dB), m.Map(dC));
}

// Returns 0 when the mapped box misses the rectangle, 2 when it lies wholly within, and 1 when
// they meet otherwise. An invalid rectangle or a corner that maps to something not finite in x or
// y gives 0.
int PickTestBoxInRectangle(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                           const DVector3D& dBoxLow, const DVector3D& dBoxHigh)
{
    if (!PickRectangleIsValid(dLow, dHigh))
        return 0;
    // Corner 4 ix + 2 iy + iz takes x from the high corner when ix is 1,
    // y when iy is 1, z when iz is 1.
    DVector3D c[8];
    double dMinX = DBL_MAX, dMaxX = -DBL_MAX, dMinY = DBL_MAX, dMaxY = -DBL_MAX;
    for (int n = 0; n < 8; ++n) {
        c[n] = m.Map(DVector3D((n & 4) ? dBoxHigh.x : dBoxLow.x, (n & 2) ? dBoxHigh.y : dBoxLow.y,
                               (n & 1) ? dBoxHigh.z : dBoxLow.z));
        if (!PickIsFinite2D(c[n]))
            return 0;
        dMinX = std::min(dMinX, c[n].x);
        dMaxX = std::max(dMaxX, c[n].x);
        dMinY = std::min(dMinY, c[n].y);
        dMaxY = std::max(dMaxY, c[n].y);
    }
    // The bounds settle the clear cases cheaply. Against a rectangle from 0 to 10 on both axes,
    // bounds of 12 to 15 in x miss and bounds of 2 to 8 on both axes are contained; 5 to 15 has to
    // go on to the faces.
    if (dMinX > dHigh.x || dMaxX < dLow.x || dMinY > dHigh.y || dMaxY < dLow.y)
        return 0;
    if (dMinX >= dLow.x && dMaxX <= dHigh.x && dMinY >= dLow.y && dMaxY <= dHigh.y)
        return 2;
    // Each row goes around its face, neighbours differing in one bit of the corner number, as the
    // quad test needs; 0, 1, 2, 3 would cross over itself.
    static const int s_nFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 4, 6, 2},
                                       {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 6, 7, 3}};
    for (const int* f : s_nFaces)
        if (PickTestQuadInRectangle(dLow, dHigh, c[f[0]], c[f[1]], c[f[2]], c[f[3]]))
            return 1;
    // The bounds can overlap the rectangle while the box does not, for example near a corner of
    // the bounds around a box seen at an angle.
    return 0;
}
