// Locating a point in the hexahedral cells of a structured grid: Newton
// inversion of a cell's trilinear map, and the box-tree walk to the cells
// that may hold the point.

#include "grid/grid.h"
#include "grid/boxtreenode.h"

#include <cmath>

namespace {
constexpr int IterationLimit = 15;
constexpr double StepTolerance = 2.220446049250313e-16;
// Cell coordinates run from -1 to 1. The slack of about 2.2e-13 keeps a point on a common face
// from being lost to rounding in both neighbouring cells.
constexpr double InsideBound = 1.000000000000222;

double Det3(const double a[3], const double b[3], const double c[3])
{
    // Columns a, b, c.
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - b[0] * (a[1] * c[2] - a[2] * c[1]) + c[0] * (a[1] * b[2] - a[2] * b[1]);
}
}

bool CGrid::IsPointInCell(const DVector3D& dPoint, qint64 i, qint64 j, qint64 k)
{
    // Coefficients c0..c7 of X = c0 + c1 x + c2 y + c3 z + c4 xy + c5 yz + c6 xz + c7 xyz per component.
    double c[3][8] = {};
    for (int m = 0; m < 8; ++m) {
        // The bits of m pick the corner: m = 5 gives a = 1, b = 0, d = 1, which is Point(i + 1, j,
        // k + 1) at cell coordinates (1, -1, 1).
        const int a = m & 1, b = (m >> 1) & 1, d = (m >> 2) & 1;
        const DVector3D p = Point(i + a, j + b, k + d);
        const double xa = 2 * a - 1, ya = 2 * b - 1, za = 2 * d - 1;
        const double f[8] = {1, xa, ya, za, xa * ya, ya * za, xa * za, xa * ya * za};
        const double v[3] = {p.x, p.y, p.z};
        for (int n = 0; n < 3; ++n) {
            for (int t = 0; t < 8; ++t)
                c[n][t] += 0.125 * f[t] * v[n];
        }
    }
    const double P[3] = {dPoint.x, dPoint.y, dPoint.z};
    // Newton starts at the cell centre. For a unit cube from 0 to 1 and a point at x = 0.75, c0
    // and c1 are both 0.5, so the first step is 0.25 / 0.5 = 0.5 and the second is 0, which ends
    // the loop.
    double x = 0.0, y = 0.0, z = 0.0;
    for (int nStep = 0; nStep < IterationLimit; ++nStep) {
        double F[3], Jx[3], Jy[3], Jz[3];
        for (int n = 0; n < 3; ++n) {
            const double* q = c[n];
            F[n] = q[0] + q[1] * x + q[2] * y + q[3] * z + q[4] * x * y + q[5] * y * z + q[6] * x * z + q[7] * x * y * z
                - P[n];
            Jx[n] = q[1] + q[4] * y + q[6] * z + q[7] * y * z;
            Jy[n] = q[2] + q[4] * x + q[5] * z + q[7] * x * z;
            Jz[n] = q[3] + q[5] * y + q[6] * x + q[7] * x * y;
        }
        const double R[3] = {-F[0], -F[1], -F[2]};
        const double D = Det3(Jx, Jy, Jz);
        // Cramer's rule. A collapsed cell with D = 0 gives infinite or NaN steps, which the
        // finiteness test below turns into false.
        const double dx = Det3(R, Jy, Jz) / D;
        const double dy = Det3(Jx, R, Jz) / D;
        const double dz = Det3(Jx, Jy, R) / D;
        x += dx;
        y += dy;
        z += dz;
        if (std::fabs(dx) <= StepTolerance && std::fabs(dy) <= StepTolerance && std::fabs(dz) <= StepTolerance)
            break;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return false;
    }
    // Reaching the iteration limit is no failure in itself: rounding can keep the steps just above
    // the tolerance, so the last position is judged either way.
    return std::fabs(x) <= InsideBound && std::fabs(y) <= InsideBound && std::fabs(z) <= InsideBound;
}

IVector3D CGrid::FindCell(const DVector3D& dPoint)
{
    QList<const SBoxTreeNode*> qLeaves;
    if (SBoxTreeNode* pTree = GetBoxTree())
        SBoxTreeNode::CollectLeaves(pTree, dPoint, qLeaves);
    for (const SBoxTreeNode* pLeaf : qAsConst(qLeaves)) {
        const IVector3D& a = pLeaf->m_nMin;
        const IVector3D& b = pLeaf->m_nMax;
        // The end is exclusive, but each axis tests at least one cell: 4 to 7 gives 4, 5 and 6,
        // while 4 to 4 still gives 4.
        const qint64 ie = qMax(b.i, a.i + 1), je = qMax(b.j, a.j + 1), ke = qMax(b.k, a.k + 1);
        for (qint64 i = a.i; i < ie; ++i) {
            for (qint64 j = a.j; j < je; ++j) {
                for (qint64 k = a.k; k < ke; ++k) {
                    // The first hit wins, so a point on a common face belongs to whichever cell is
                    // visited first.
                    if (IsPointInCell(dPoint, i, j, k))
                        return IVector3D(i, j, k);
                }
            }
        }
    }
    return IVector3D(-1, -1, -1);
}
