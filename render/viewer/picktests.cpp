#include "render/viewer/picktests.h"

#include <algorithm>

void MapToScreen(const DMatrix4x4& m, const DVector3D& p, double* pOut)
{
    const double v[4] = {p.x, p.y, p.z, 1.0};
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m.m[i][0] * v[0] + m.m[i][1] * v[1] + m.m[i][2] * v[2] + m.m[i][3] * v[3];
    const double w = r[3] != 0.0 ? r[3] : 1.0;
    pOut[0] = r[0] / w;
    pOut[1] = r[1] / w;
    pOut[2] = r[2] / w;
}

bool PickPointHit(const double* p, const double* pPick, double dTolerance)
{
    const double dx = p[0] - pPick[0];
    const double dy = p[1] - pPick[1];
    return dx * dx + dy * dy <= dTolerance;
}

bool PickPointInRectangle(const double* p, const double* pMin, const double* pMax)
{
    return pMin[0] <= p[0] && p[0] <= pMax[0] && pMin[1] <= p[1] && p[1] <= pMax[1];
}

bool PickSegmentHit(const double* a, const double* b, const double* pPick, double dTolerance)
{
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    const double dLength2 = dx * dx + dy * dy;
    double t = 0.0;
    if (dLength2 > 0.0)
        t = std::min(1.0, std::max(0.0, ((pPick[0] - a[0]) * dx + (pPick[1] - a[1]) * dy) / dLength2));
    const double q[2] = {a[0] + t * dx, a[1] + t * dy};
    return PickPointHit(q, pPick, dTolerance);
}

namespace {

double Cross(const double* o, const double* a, const double* b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

bool SegmentsCross(const double* a, const double* b, const double* c, const double* d)
{
    const double d1 = Cross(c, d, a);
    const double d2 = Cross(c, d, b);
    const double d3 = Cross(a, b, c);
    const double d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

} // namespace

bool PickSegmentInRectangle(const double* a, const double* b, const double* pMin, const double* pMax)
{
    if (PickPointInRectangle(a, pMin, pMax) || PickPointInRectangle(b, pMin, pMax))
        return true;
    const double c[4][2] = {{pMin[0], pMin[1]}, {pMax[0], pMin[1]}, {pMax[0], pMax[1]}, {pMin[0], pMax[1]}};
    for (int i = 0; i < 4; ++i)
        if (SegmentsCross(a, b, c[i], c[(i + 1) % 4]))
            return true;
    return false;
}

bool PickTriangleHit(const double* a, const double* b, const double* c, const double* pPick, double dTolerance)
{
    const double d1 = Cross(a, b, pPick);
    const double d2 = Cross(b, c, pPick);
    const double d3 = Cross(c, a, pPick);
    const bool bNeg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool bPos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(bNeg && bPos))
        return true;
    return PickSegmentHit(a, b, pPick, dTolerance) || PickSegmentHit(b, c, pPick, dTolerance)
        || PickSegmentHit(c, a, pPick, dTolerance);
}

bool PickTriangleInRectangle(const double* a, const double* b, const double* c, const double* pMin,
                             const double* pMax)
{
    return PickSegmentInRectangle(a, b, pMin, pMax) || PickSegmentInRectangle(b, c, pMin, pMax)
        || PickSegmentInRectangle(c, a, pMin, pMax);
}

namespace {

bool PointInQuad(const double* p, const double q[4][3])
{
    bool bNeg = false, bPos = false;
    for (int i = 0; i < 4; ++i) {
        const double d = Cross(q[i], q[(i + 1) % 4], p);
        bNeg = bNeg || d < 0;
        bPos = bPos || d > 0;
    }
    return !(bNeg && bPos);
}

} // namespace

int PickTestBoxInRectangle(const DMatrix4x4& m, const double* pMin, const double* pMax, const DVector3D& dBoxMin,
                           const DVector3D& dBoxMax)
{
    double c[8][3];
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int i = 0; i < 8; ++i) {
        const DVector3D p((i & 1) ? dBoxMax.x : dBoxMin.x, (i & 2) ? dBoxMax.y : dBoxMin.y,
                          (i & 4) ? dBoxMax.z : dBoxMin.z);
        MapToScreen(m, p, c[i]);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], c[i][k]);
            hi[k] = std::max(hi[k], c[i][k]);
        }
    }
    if (hi[0] < pMin[0] || lo[0] > pMax[0] || hi[1] < pMin[1] || lo[1] > pMax[1])
        return 0;
    if (lo[0] >= pMin[0] && hi[0] <= pMax[0] && lo[1] >= pMin[1] && hi[1] <= pMax[1])
        return 2;
    // Corner indices of the six faces, each in cyclic order.
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    const double r[4][3] = {{pMin[0], pMin[1], 0}, {pMax[0], pMin[1], 0}, {pMax[0], pMax[1], 0}, {pMin[0], pMax[1], 0}};
    for (const auto& f : faces) {
        double q[4][3];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                q[i][k] = c[f[i]][k];
        for (int i = 0; i < 4; ++i) {
            if (PickPointInRectangle(q[i], pMin, pMax) || PointInQuad(r[i], q))
                return 1;
            if (PickSegmentInRectangle(q[i], q[(i + 1) % 4], pMin, pMax))
                return 1;
        }
    }
    return 0;
}
