/*
 * Answers index and geometry questions about one block, reading points only through virtual
 * accessors, so the way they are stored does not matter here. The boundary queries share FaceScan,
 * which walks the outer layers of an index box and hands each index to a callback. Value ranges
 * are computed on demand and kept in a record made at first need; the box tree and patch lists sit
 * in a second such record. Dimensions and origin must be set first, since counts, validity tests
 * and linear indices derive from them.
 */
#include "grid/grid.h"

#include "grid/boxtreenode.h"
#include "grid/gridmanager.h"

#include <cfloat>
#include <cmath>

namespace {
constexpr double LargestDouble = DBL_MAX;

}

template <typename F>
void CGrid::FaceScan(const IVector3D& nLo, const IVector3D& nHi, F fVisit)
{
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        // Stepping by the box length visits just the low and high layers: 1 to 5 gives step 4 and
        // layers 1 and 5. A box one index thick would give step 0 and loop forever, so the step is
        // at least 1 and its single layer is visited once.
        const qint64 nStep = qMax<qint64>(1, nHi[a] - nLo[a]);
        for (qint64 l = nLo[a]; l <= nHi[a]; l += nStep) {
            for (qint64 u = nLo[b]; u <= nHi[b]; ++u) {
                for (qint64 v = nLo[c]; v <= nHi[c]; ++v) {
                    IVector3D n;
                    n[a] = l;
                    n[b] = u;
                    n[c] = v;
                    fVisit(n);
                }
            }
        }
    }
}

CGrid::CGrid()
{
    ResetFaceEdges();
}

CGrid::~CGrid()
{
    delete m_pRare.load(std::memory_order_relaxed);
    delete m_pLocations.load(std::memory_order_relaxed);
}

// Defined here because the header only forward-declares SBoxTreeNode, and delete needs the full
// type to run its destructor.
CGrid::SRareParts::~SRareParts()
{
    delete m_pBoxTree;
}

CGrid::SRareParts& CGrid::Rare()
{
    return MadeOnce(m_pRare);
}

CGrid::SExtremeLocations& CGrid::ExtremeLocations()
{
    return MadeOnce(m_pLocations);
}

// The extreme locations keep their old values until the next computation. Without a record the
// ranges already read as empty.
void CGrid::EmptyRanges()
{
    if (SExtremeLocations* p = m_pLocations.load(std::memory_order_acquire))
        for (SValueRange& r : p->m_dRange)
            r = EmptyRange();
}

void CGrid::Dispose()
{
    CGridManager::Instance()->disposeGrid(this);
}

void CGrid::SetSource(const QString& sFileName, qint64 nFileIndex, const IVector3D& nDimensions,
                      const IVector3D& nOrigin, bool bStructured)
{
    m_sFileName = sFileName;
    m_nFileIndex = nFileIndex;
    m_bStructured = bStructured;
    m_nDimensions = nDimensions;
    m_nOrigin = nOrigin;
}

bool CGrid::IsFlat() const
{
    return m_nOrigin.i == m_nDimensions.i || m_nOrigin.j == m_nDimensions.j || m_nOrigin.k == m_nDimensions.k;
}

IVector3D CGrid::GetCellCounts() const
{
    IVector3D n(m_nDimensions.i - 1, m_nDimensions.j - 1, m_nDimensions.k - 1);
    // An axis with a single point layer still counts as one cell thick: 4 x 3 x 1 points give 3 x
    // 2 x 1 cells. A zero would wipe out the products built from these counts.
    if (n.i == 0)
        n.i = 1;
    if (n.j == 0)
        n.j = 1;
    if (n.k == 0)
        n.k = 1;
    return n;
}

qint64 CGrid::GetPointCount() const
{
    return m_nDimensions.i * m_nDimensions.j * m_nDimensions.k;
}

qint64 CGrid::GetEdgeCount() const
{
    const IVector3D c = GetCellCounts();
    const IVector3D& d = m_nDimensions;
    return c.i * d.j * d.k + d.i * c.j * d.k + d.i * d.j * c.k;
}

qint64 CGrid::GetFaceCount() const
{
    const IVector3D c = GetCellCounts();
    const IVector3D& d = m_nDimensions;
    return d.i * c.j * c.k + c.i * d.j * c.k + c.i * c.j * d.k;
}

qint64 CGrid::GetCellCount() const
{
    const IVector3D c = GetCellCounts();
    qint64 n = 1;
    for (qint64 v : {c.i, c.j, c.k}) {
        if (v != 0)
            n *= v;
    }
    return n;
}

IVector3D CGrid::GetMaxIJK() const
{
    return m_nOrigin + m_nDimensions - IVector3D(1, 1, 1);
}

bool CGrid::ContainsIJK(qint64 i, qint64 j, qint64 k) const
{
    return i >= m_nOrigin.i && i < m_nOrigin.i + m_nDimensions.i && j >= m_nOrigin.j
        && j < m_nOrigin.j + m_nDimensions.j && k >= m_nOrigin.k && k < m_nOrigin.k + m_nDimensions.k;
}

// Strides are cell counts, so this differs from LinearIndex: with dimensions (4, 3, 2) and origin
// 1, cell (2, 2, 1) is 3 * (2 * 0 + 1) + 1 = 4, while its lowest corner is point 5.
qint64 CGrid::GetLinearCellIndex(qint64 i, qint64 j, qint64 k) const
{
    const IVector3D c = GetCellCounts();
    return c.i * (c.j * (k - m_nOrigin.k) + (j - m_nOrigin.j)) + (i - m_nOrigin.i);
}

// Inverse of LinearIndex, for points and not cells. With dimensions (4, 3, 2) and origin 1, index
// 17 gives i = 1 + 1, j = (5 - 1) / 4 + 1 and k = (17 - 5) / 12 + 1, so (2, 2, 2).
IVector3D CGrid::GetIJKOfIndex(qint64 nIndex) const
{
    const qint64 ni = m_nDimensions.i;
    const qint64 nij = m_nDimensions.i * m_nDimensions.j;
    // An empty block would make the divisions below divide by zero.
    if (ni == 0 || nij == 0)
        return m_nOrigin;
    const qint64 i = nIndex % ni + m_nOrigin.i;
    const qint64 j = (nIndex % nij - nIndex % ni) / ni + m_nOrigin.j;
    const qint64 k = (nIndex - nIndex % nij) / nij + m_nOrigin.k;
    return IVector3D(i, j, k);
}

qint64 CGrid::FlipIndex(int nAxis, qint64 n) const
{
    return m_nDimensions[nAxis] - n + m_nOrigin[nAxis];
}

void CGrid::GetCellCenter(qint64 i, qint64 j, qint64 k, DVector3D& dCenter)
{
    dCenter = CellCenter(i, j, k);
}

void CGrid::GetCellCenterAt(const IVector3D& nIJK, DVector3D& dCenter)
{
    GetCellCenter(nIJK.i, nIJK.j, nIJK.k, dCenter);
}

DVector3D CGrid::CellCenterAt(const IVector3D& nIJK)
{
    return CellCenter(nIJK.i, nIJK.j, nIJK.k);
}

DVector3D CGrid::CellCenter(qint64 i, qint64 j, qint64 k, double dTolerance)
{
    const IVector3D qCorners[8] = {{i, j, k},         {i, j, k + 1},         {i, j + 1, k},
                                   {i, j + 1, k + 1}, {i + 1, j, k},         {i + 1, j, k + 1},
                                   {i + 1, j + 1, k}, {i + 1, j + 1, k + 1}};
    DVector3D qDistinct[8];
    int nDistinct = 0;
    DVector3D dSum;
    for (const IVector3D& n : qCorners) {
        // On a block one layer thick, the corners beyond the layer drop out here, leaving the mean
        // of the other four.
        if (!IsValidIJK(n.i, n.j, n.k))
            continue;
        const DVector3D p = PointByIndex(LinearIndex(n.i, n.j, n.k));
        bool bDuplicate = false;
        // Collapsed corners would otherwise pull the mean towards themselves; a wedge with two
        // coinciding pairs is averaged over six points.
        for (int m = 0; m < nDistinct && !bDuplicate; ++m) {
            const DVector3D& q = qDistinct[m];
            bDuplicate = std::fabs(p.x - q.x) <= dTolerance && std::fabs(p.y - q.y) <= dTolerance
                && std::fabs(p.z - q.z) <= dTolerance;
        }
        if (bDuplicate)
            continue;
        qDistinct[nDistinct++] = p;
        dSum += p;
    }
    if (nDistinct == 0)
        return DVector3D();
    return dSum / qint64(nDistinct);
}

// Faces 0 and 1 lie on i, 2 and 3 on j, 4 and 5 on k, the odd one at the high end. Corners do not
// run around the rim: d0 and d3 are opposite. With ni = 4, nij = 12 and t = 0, face 3 reads points
// 4, 16, 5 and 17. The indices are not checked, so nCell must be the lowest corner of a cell
// inside the block.
void CGrid::GetCellFaceCorners(const IVector3D& nCell, int nFace, DVector3D& d0, DVector3D& d1, DVector3D& d2,
                               DVector3D& d3)
{
    const qint64 ni = m_nDimensions.i;
    const qint64 nij = m_nDimensions.i * m_nDimensions.j;
    const qint64 t = LinearIndex(nCell.i, nCell.j, nCell.k);
    qint64 c[4] = {0, 0, 0, 0};
    switch (nFace) {
    case 0:
    case 1: {
        const qint64 s = nFace == 1 ? 1 : 0;
        c[0] = t + s; c[1] = t + ni + s; c[2] = t + nij + s; c[3] = t + ni + nij + s;
        break;
    }
    case 2:
    case 3: {
        const qint64 s = nFace == 3 ? ni : 0;
        c[0] = t + s; c[1] = t + nij + s; c[2] = t + 1 + s; c[3] = t + nij + 1 + s;
        break;
    }
    case 4:
    case 5: {
        const qint64 s = nFace == 5 ? nij : 0;
        c[0] = t + s; c[1] = t + 1 + s; c[2] = t + ni + s; c[3] = t + ni + 1 + s;
        break;
    }
    default:
        // An unknown face leaves four zeros, so every corner becomes the block's first point.
        break;
    }
    GetPointByIndex(c[0], d0);
    GetPointByIndex(c[1], d1);
    GetPointByIndex(c[2], d2);
    GetPointByIndex(c[3], d3);
}

bool CGrid::IsNearlyEqual(double a, double b)
{
    if (a == b)
        return true;
    return std::fabs(a - b) * 1e12 <= qMin(std::fabs(a), std::fabs(b)) || (a == 0.0 && std::fabs(b) <= 1e-12);
}

bool CGrid::IsEmptyRange(const SValueRange& dRange)
{
    return IsNearlyEqual(dRange.first, LargestDouble) && IsNearlyEqual(dRange.second, -LargestDouble);
}

SValueRange CGrid::GetValueRange(int nAxis, bool bCompute)
{
    if (nAxis < 0 || nAxis > 2)
        return SValueRange(LargestDouble, -LargestDouble);
    if (bCompute && IsEmptyRange(RangeOf(nAxis)))
        ComputeValueRanges();
    return RangeOf(nAxis);
}

// A range set here stops computation on demand for this axis, but one triggered by another axis
// overwrites all three. The extreme locations are left untouched.
void CGrid::SetValueRange(int nAxis, double dMin, double dMax)
{
    if (nAxis >= 0 && nAxis <= 2)
        ExtremeLocations().m_dRange[nAxis] = SValueRange(dMin, dMax);
}

IVector3D CGrid::GetMinLocation(int nAxis)
{
    if (nAxis < 0 || nAxis > 2)
        return m_nOrigin;
    if (IsEmptyRange(RangeOf(nAxis)))
        ComputeValueRanges();
    const SExtremeLocations* pAt = PeekExtremeLocations();
    return pAt ? pAt->m_nMin[nAxis] : IVector3D(1, 1, 1);
}

IVector3D CGrid::GetMaxLocation(int nAxis)
{
    if (nAxis < 0 || nAxis > 2)
        return m_nOrigin;
    if (IsEmptyRange(RangeOf(nAxis)))
        ComputeValueRanges();
    const SExtremeLocations* pAt = PeekExtremeLocations();
    return pAt ? pAt->m_nMax[nAxis] : IVector3D(1, 1, 1);
}

void CGrid::ComputeValueRanges()
{
    double dMin[3] = {LargestDouble, LargestDouble, LargestDouble};
    double dMax[3] = {-LargestDouble, -LargestDouble, -LargestDouble};
    SExtremeLocations& sAt = ExtremeLocations();
    for (int a = 0; a < 3; ++a) {
        sAt.m_nMin[a] = m_nOrigin;
        sAt.m_nMax[a] = m_nOrigin;
    }
    // Only boundary layers are read, so interior points do not enter the ranges. A block of 100
    // points a side costs 60,000 visits instead of a million.
    FaceScan(GetMinIJK(), GetMaxIJK(), [&](const IVector3D& n) {
        if (!IsValidIJK(n.i, n.j, n.k))
            return;
        DVector3D p;
        GetPoint(n.i, n.j, n.k, p);
        for (int a = 0; a < 3; ++a) {
            const double c = p[a];
            // The strict comparison keeps the first point visited when several share the extreme.
            if (c < dMin[a]) {
                dMin[a] = c;
                sAt.m_nMin[a] = n;
            }
            if (c > dMax[a]) {
                dMax[a] = c;
                sAt.m_nMax[a] = n;
            }
        }
    });
    for (int a = 0; a < 3; ++a)
        sAt.m_dRange[a] = SValueRange(dMin[a], dMax[a]);
}

// If no index in the box is valid, the bounds come back inverted, with the minimum above the
// maximum.
void CGrid::GetRangeBounds(const IVector3D& nLo, const IVector3D& nHi, DVector3D& dMin, DVector3D& dMax,
                           double dMargin)
{
    dMin = DVector3D(LargestDouble, LargestDouble, LargestDouble);
    dMax = DVector3D(-LargestDouble, -LargestDouble, -LargestDouble);
    FaceScan(nLo, nHi, [&](const IVector3D& n) {
        if (!IsValidIJK(n.i, n.j, n.k))
            return;
        DVector3D p;
        GetPoint(n.i, n.j, n.k, p);
        for (int a = 0; a < 3; ++a) {
            dMin[a] = qMin(dMin[a], p[a] - dMargin);
            dMax[a] = qMax(dMax[a], p[a] + dMargin);
        }
    });
}

// Indices are not tested here, so the box must lie inside the block. The direction is not
// normalised: one of length 2 doubles the extent.
SValueRange CGrid::GetExtentAlongDirection(const DVector3D& dDirection, const IVector3D& nLo, const IVector3D& nHi)
{
    double dMin = LargestDouble;
    double dMax = -LargestDouble;
    FaceScan(nLo, nHi, [&](const IVector3D& n) {
        const double d = Point(n.i, n.j, n.k).Dot(dDirection);
        dMin = qMin(dMin, d);
        dMax = qMax(dMax, d);
    });
    return SValueRange(dMin, dMax);
}

namespace {
// With four divisions and n = 10, factors 1, 2 and 3 give 3, 5 and 7.
qint64 SampleIndex(qint64 n, qint64 nFactor, qint64 nDivisions)
{
    // min(nFactor * floor(n / nDivisions) + 1, n)
    return qMin(nFactor * (n / nDivisions) + 1, n);
}
}

// Takes the sign of the triple product of three cell edges near the middle of the block. Flat
// blocks and those with another origin count as right-handed untested, and so does a collapsed
// cell whose product is zero.
bool CGrid::IsRightHanded()
{
    if (IsFlat())
        return true;
    if (m_nOrigin != IVector3D(1, 1, 1))
        return true;
    const qint64 i0 = SampleIndex(m_nDimensions.i, 2, 4);
    const qint64 j0 = SampleIndex(m_nDimensions.j, 2, 4);
    const qint64 k0 = SampleIndex(m_nDimensions.k, 2, 4);
    // No dimension is one here, so the neighbours one step up stay inside the block: dimension 4
    // samples 3 and 4, dimension 2 samples 1 and 2.
    const DVector3D p = Point(i0, j0, k0);
    const DVector3D ei = Point(i0 + 1, j0, k0) - p;
    const DVector3D ej = Point(i0, j0 + 1, k0) - p;
    const DVector3D ek = Point(i0, j0, k0 + 1) - p;
    return ei.Cross(ej).Dot(ek) >= 0.0;
}

DVector3D CGrid::GetSamplePoint(int nWhich)
{
    const IVector3D& d = m_nDimensions;
    switch (nWhich) {
    case 0:
        return Point(1, 1, 1);
    case 1:
        return Point(SampleIndex(d.i, 2, 4), SampleIndex(d.j, 2, 4), SampleIndex(d.k, 2, 4));
    case 2:
        return Point(d.i, d.j, d.k);
    case 3:
        return Point(SampleIndex(d.i, 1, 4), SampleIndex(d.j, 2, 4), SampleIndex(d.k, 3, 4));
    default:
        return DVector3D();
    }
}

QVector<DVector3D> CGrid::GetSamplePoints()
{
    return {GetSamplePoint(0), GetSamplePoint(1), GetSamplePoint(2), GetSamplePoint(3)};
}

QVector<IVector3D> CGrid::GetAxisIJKs() const
{
    const IVector3D& d = m_nDimensions;
    QVector<IVector3D> q;
    if (d.k > 1)
        q << IVector3D(1, 1, 2);
    else if (d.j > 1)
        q << IVector3D(1, 2, 1);
    q << IVector3D(d.i, 1, 1) << IVector3D(1, d.j, 1) << IVector3D(1, 1, d.k) << d;
    if (d.i < 1 || d.j < 1 || d.k < 1)
        return q;
    // Rounding the quarter up limits each axis to four values: dimension 10 steps by 3 through 1,
    // 4, 7 and 10. At most 64 indices are added, and some may repeat earlier ones.
    const qint64 si = (d.i + 3) / 4;
    const qint64 sj = (d.j + 3) / 4;
    const qint64 sk = (d.k + 3) / 4;
    for (qint64 a = 1; a <= d.i; a += si)
        for (qint64 b = 1; b <= d.j; b += sj)
            for (qint64 c = 1; c <= d.k; c += sk)
                q << IVector3D(a, b, c);
    return q;
}

// Gives one unit normal per quadrant around the point, in the index plane across nAxis: up to four
// inside the plane, two on its edge and one at its corner.
QVector<DVector3D> CGrid::GetPointNormals(const IVector3D& nIJK, int nAxis)
{
    QVector<DVector3D> qNormals;
    if (nAxis < 0 || nAxis > 2 || !IsValidIJK(nIJK.i, nIJK.j, nIJK.k))
        return qNormals;
    const DVector3D p = PointAt(nIJK);
    const int q = (nAxis + 1) % 3;
    const int s = (nAxis + 2) % 3;
    qint64 dq = 1;
    qint64 ds = 0;
    auto Neighbour = [&](qint64 nq, qint64 ns, DVector3D& dPoint) {
        IVector3D n = nIJK;
        n[q] = n[q] + nq;
        n[s] = n[s] + ns;
        if (!IsValidIJK(n.i, n.j, n.k))
            return false;
        dPoint = PointAt(n);
        return true;
    };
    DVector3D dPrevious;
    bool bPrevious = Neighbour(dq, ds, dPrevious);
    for (int nTurn = 0; nTurn < 4; ++nTurn) {
        // A quarter turn: (1, 0) goes to (0, 1), (-1, 0), (0, -1) and back, so four turns pair
        // each neighbour with the next.
        const qint64 nq = -ds;
        ds = dq;
        dq = nq;
        DVector3D dCurrent;
        const bool bCurrent = Neighbour(dq, ds, dCurrent);
        if (bCurrent && bPrevious) {
            // The order current, then previous is the same on every turn, so the normals of a
            // regular patch point to one side. Coinciding or collinear points give a zero vector,
            // which has no direction and is dropped.
            const DVector3D n = (dCurrent - p).Cross(dPrevious - p);
            if (n.Dot(n) > 0.0)
                qNormals << n.Normalized();
        }
        dPrevious = dCurrent;
        bPrevious = bCurrent;
    }
    return qNormals;
}

// Later calls keep the first tree even if the points or dimensions have changed; SRareParts owns
// and deletes it.
void CGrid::BuildBoxTree()
{
    SRareParts& r = Rare();
    if (!r.m_pBoxTree)
        r.m_pBoxTree = new SBoxTreeNode(this, GetMinIJK(), GetMaxIJK());
}
