/*
 * Cuts grids with the plane a*x + b*y + c*z + d = 0 and returns the cut points, each with the two
 * nodes it lies between and the weight of the first, plus polygons and triangles that index those
 * points. An index block of a structured grid is halved recursively until one axis is a single
 * cell thick, then cut cell by cell. Unstructured cells and plain faces share CUnstructuredCutter,
 * which is fed one element's edges between BeginElement and EndElement. Points are not shared
 * between neighbouring elements: each element adds its own. The structured cut tests plane values
 * against exact zero, the unstructured one against a tolerance.
 */
#include "grid/planecut.h"

#include "core/nametables.h"
#include "grid/grid.h"

#include <QSet>
#include <cmath>
#include <vector>

namespace {

// Positive on the side the normal points to, negative on the other, zero on the plane. The normal
// is not normalised here, so the value is the distance times the normal's length.
double PlaneValue(const double dPlane[4], const DVector3D& p)
{
    return dPlane[0] * p.x + dPlane[1] * p.y + dPlane[2] * p.z + dPlane[3];
}

// The weight of the point with value f on an edge whose other end has value g; that other end gets
// 1 minus it. Without a grid, f = -1 and g = 3 give -1 / 4 + 1 = 0.75, so the cut lies a quarter
// of the way along. f and g must differ, which holds for callers that pass values of opposite
// sign.
double Span(const CGrid* pGrid, double f, double g)
{
    return pGrid ? pGrid->GetSpanRatio(f, g) : f / (g - f) + 1.0;
}

// Grows a group of vectors that share one capacity: 10 from 0, else doubling.
template <typename... V>
void GrowTo(qint64 nCount, qint64& nCapacity, V&... qVectors)
{
    // On return nCount is a valid index, not just a valid size: a count of 10 at capacity 10 grows
    // to 20. The vectors are resized to the capacity, so their size() exceeds the number of
    // entries in use and readers must go by the count. nCapacity has to match the vectors' size on
    // entry, or the early return leaves them too short.
    if (nCount < nCapacity)
        return;
    while (nCapacity <= nCount)
        nCapacity = nCapacity == 0 ? 10 : nCapacity * 2;
    (qVectors.resize(int(nCapacity)), ...);
}

// Compared with the unscaled PlaneValue, so the thickness it stands for in space shrinks as the
// plane's normal gets longer.
constexpr double OnPlaneTolerance = 1e-9;

bool OnPlane(double f)
{
    return f >= -OnPlaneTolerance && f <= OnPlaneTolerance;
}

// Shared part of the unstructured cuts: one cut element at a time.
class CUnstructuredCutter
{
public:
    // Keeps the plane by pointer and the result by reference, so both must outlive the cutter.
    // Resetting the count here goes with Reserve, which empties the point lists before the first
    // EndElement: a point's number is then also its position in those lists.
    CUnstructuredCutter(const double dPlane[4], const CGrid* pCutGrid, IGrid* pSource, SPlaneCutResult& sResult)
        : m_dPlane(dPlane), m_pCutGrid(pCutGrid), m_pSource(pSource), m_sResult(sResult)
    {
        m_sResult.m_nPointCount = 0;
    }

    double Value(qint64 nNode) { return PlaneValue(m_dPlane, m_pSource->PointByIndex(nNode)); }

    void BeginElement()
    {
        // Both lists hold for one element. A node on the plane is therefore emitted once per
        // element, and again by a neighbour that shares it.
        m_qCell.clear();
        m_qEmitted.clear();
    }

    // One edge from node N (value f) to node M (value g).
    void Edge(qint64 nN, double f, qint64 nM, double g)
    {
        const bool bFOn = OnPlane(f);
        const bool bGOn = OnPlane(g);
        // An edge lying in the plane adds nothing itself; its end nodes come in through the
        // element's other edges, those that leave the plane.
        if (bFOn && bGOn)
            return;
        // Strictly opposite signs. One end may still be within the tolerance, as with f = 2 and g
        // = -1e-10; the cut is then that node, which several edges of the element can reach, hence
        // the check against m_qEmitted. A crossing inside the edge belongs to this edge alone and
        // needs no check.
        if (f * g < 0) {
            if (bGOn) {
                if (!m_qEmitted.contains(nM)) {
                    m_qEmitted.insert(nM);
                    Emit(nN, f, nM, g);
                }
            } else if (bFOn) {
                if (!m_qEmitted.contains(nN)) {
                    m_qEmitted.insert(nN);
                    Emit(nN, f, nM, g);
                }
            } else {
                Emit(nN, f, nM, g);
            }
        } else if (!bFOn) {
            // No sign change, but M is on the plane. It counts when the edge comes from the
            // positive side: with g = 0, f = 2 emits M and f = -2 does not. So when two cells
            // share a face whose values are exactly zero, the cell on the positive side yields the
            // polygon and the other one does not, and the face appears once.
            if (bGOn && f > OnPlaneTolerance && !m_qEmitted.contains(nM)) {
                m_qEmitted.insert(nM);
                Emit(nN, f, nM, g);
            }
        } else if (g > OnPlaneTolerance && !m_qEmitted.contains(nN)) {
            // The same rule with the ends exchanged: N is on the plane and M on the positive side.
            m_qEmitted.insert(nN);
            Emit(nN, f, nM, g);
        }
    }

    // Numbers the element's points and appends its polygon (and fan).
    void EndElement(bool bSort, int nMinPolygon)
    {
        const int n = m_qCell.size();
        // Too few points drop the element before any is numbered, so the result holds no points
        // from it.
        if (n < nMinPolygon || n == 0)
            return;
        if (bSort && n > 2) {
            // Insertion sort about the first point: A before B when B lies
            // counter-clockwise of A seen along the normal. It stays inside
            // the list whatever the comparison answers for degenerate points.
            const DVector3D dNormal(m_dPlane[0], m_dPlane[1], m_dPlane[2]);
            // The first point stays in place as the pivot. The cross product orders the others
            // correctly as long as they span less than half a turn around it, as the corners of a
            // convex polygon do. With normal (0, 0, 1), pivot (0, 0) and then (1, 1), (1, 0), the
            // key (1, 0) gives a cross product of 1 and moves ahead of (1, 1).
            const DVector3D F = m_qCell[0].m_dPoint;
            for (int i = 2; i < n; ++i) {
                const SCutPoint sKey = m_qCell[i];
                int j = i - 1;
                while (j >= 1 && (sKey.m_dPoint - F).Cross(m_qCell[j].m_dPoint - F).Dot(dNormal) > 0) {
                    m_qCell[j + 1] = m_qCell[j];
                    --j;
                }
                m_qCell[j + 1] = sKey;
            }
        }
        QVector<qint64> qPolygon;
        qPolygon.reserve(n);
        for (const SCutPoint& s : m_qCell) {
            // The number is taken before the appends, and the four lists grow together, so one
            // index addresses the point, its two nodes and its weight.
            const qint64 nIndex = m_sResult.m_nPointCount++;
            m_sResult.m_qPoints.append(s.m_dPoint);
            m_sResult.m_qFirstNodes.append(IVector3D(s.m_nFirstNode, 0, 0));
            m_sResult.m_qSecondNodes.append(IVector3D(s.m_nSecondNode, 0, 0));
            m_sResult.m_qWeights.append(s.m_dWeight);
            qPolygon.append(nIndex);
        }
        // A fan from the first point: five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4). One or
        // two points give a polygon entry but no triangle.
        for (int i = 1; i + 1 < n; ++i)
            m_sResult.m_qTriangles.append(IVector3D(qPolygon[0], qPolygon[i], qPolygon[i + 1]));
        m_sResult.m_qPolygons.append(qPolygon);
    }

private:
    // Adds the cut of edge N-M to the current element. A field value at the point is w times N's
    // plus (1 - w) times M's, so an end on the plane is stored as its exact position with weight 1
    // (N) or 0 (M). Testing both ends first also keeps Span away from edges whose values nearly
    // coincide at the plane.
    void Emit(qint64 nN, double f, qint64 nM, double g)
    {
        SCutPoint s;
        s.m_nFirstNode = nN;
        s.m_nSecondNode = nM;
        const DVector3D P = m_pSource->PointByIndex(nN);
        const DVector3D Q = m_pSource->PointByIndex(nM);
        if (OnPlane(f)) {
            s.m_dPoint = P;
            s.m_dWeight = 1.0;
        } else if (!OnPlane(g)) {
            const double w = Span(m_pCutGrid, f, g);
            s.m_dPoint = P * w + Q * (1.0 - w);
            s.m_dWeight = w;
        } else {
            s.m_dPoint = Q;
            s.m_dWeight = 0.0;
        }
        m_qCell.append(s);
    }

    const double* m_dPlane;
    const CGrid* m_pCutGrid;
    IGrid* m_pSource;
    SPlaneCutResult& m_sResult;
    QVector<SCutPoint> m_qCell;
    QSet<qint64> m_qEmitted;
};

// Empties the point lists but keeps the polygons and triangles already in s, reserving space on
// top of them. Must run before the first EndElement, whose points it would otherwise discard. The
// sizes are reservations, so a cut that yields more than two triangles per element still fits, at
// the cost of a reallocation.
void Reserve(SPlaneCutResult& s, qint64 nBound, qint64 nCut)
{
    const int nBase = s.m_qPolygons.size();
    s.m_qPoints.clear();
    s.m_qFirstNodes.clear();
    s.m_qSecondNodes.clear();
    s.m_qWeights.clear();
    s.m_qPoints.reserve(int(nBound));
    s.m_qFirstNodes.reserve(int(nBound));
    s.m_qSecondNodes.reserve(int(nBound));
    s.m_qWeights.reserve(int(nBound));
    s.m_qPolygons.reserve(nBase + int(nCut));
    s.m_qTriangles.reserve(s.m_qTriangles.size() + int(2 * nCut));
}

} // namespace

qint64 GetElementKindOfType(qint64 nElementType)
{
    // Built on the first call and shared by later ones.
    static const QHash<int, int> s_qKinds = GetElementTypeIndexMap();
    // Checked before the narrowing to int, which could otherwise turn a large value into a valid
    // type: 0x100000005 would be looked up as 5. Out-of-range and unknown types both give 0.
    if (nElementType < 0 || nElementType > 0xffff)
        return 0;
    return s_qKinds.value(int(nElementType), 0);
}

// Orders nCount coplanar points of a convex outline into one polygon and fans it into triangles.
// It sorts them along an axis u in the plane, splits them by the chord from the first to the last,
// and walks back along one side and forth along the other. pPoints holds x, y, z triples; nFirst
// counts points, not doubles, and the indices written out include it. Fewer than three points add
// nothing.
void TriangulatePoints(const double* pPoints, qint64 nFirst, qint64 nCount, const double* pNormal,
                       QVector<IVector3D>& qTriangles, QVector<QVector<long long>>& qPolygons)
{
    if (!pPoints || nCount < 3)
        return;
    const DVector3D n(pNormal[0], pNormal[1], pNormal[2]);
    struct SItem
    {
        qint64 m_nIndex;
        DVector3D m_dPoint;
        double a;
        double b;
    };
    std::vector<SItem> qItems(static_cast<size_t>(nCount));
    DVector3D c;
    for (qint64 i = 0; i < nCount; ++i) {
        const double* p = pPoints + 3 * (nFirst + i);
        qItems[size_t(i)].m_nIndex = nFirst + i;
        qItems[size_t(i)].m_dPoint = DVector3D(p[0], p[1], p[2]);
        c += qItems[size_t(i)].m_dPoint;
    }
    c = c * (1.0 / double(nCount));
    // u points from the centroid to the first point and v is perpendicular to it in the plane. A
    // zero length is left undivided, so coinciding points yield zero vectors rather than NaN,
    // which would upset the comparisons below.
    DVector3D u = qItems[0].m_dPoint - c;
    const double dU = std::sqrt(u.Dot(u));
    if (dU != 0.0)
        u = u * (1.0 / dU);
    DVector3D v = n.Cross(u);
    const double dV = std::sqrt(v.Dot(v));
    if (dV != 0.0)
        v = v * (1.0 / dV);
    for (SItem& s : qItems) {
        s.a = u.Dot(s.m_dPoint);
        s.b = v.Dot(s.m_dPoint);
    }
    // Neighbour swaps keep the given order of points with equal (a, b).
    for (qint64 nPass = 0; nPass + 1 < nCount; ++nPass)
        for (qint64 j = 0; j + 1 < nCount; ++j) {
            SItem& l = qItems[size_t(j)];
            SItem& r = qItems[size_t(j + 1)];
            if (r.a < l.a || (r.a == l.a && r.b < l.b))
                std::swap(l, r);
        }
    const DVector3D P0 = qItems.front().m_dPoint;
    const DVector3D dChord = qItems.back().m_dPoint - P0;
    QVector<long long> qBelow;
    QVector<long long> qAbove;
    for (qint64 i = 1; i < nCount; ++i) {
        // Positive when the point lies on the +v side of the chord. The last point is the chord's
        // own end, gets 0 and goes to qBelow, where it comes last and so opens the polygon.
        const double s = dChord.Cross(qItems[size_t(i)].m_dPoint - P0).Dot(n);
        (s > 0 ? qAbove : qBelow).append(qItems[size_t(i)].m_nIndex);
    }
    QVector<long long> qPolygon;
    qPolygon.reserve(int(nCount));
    // Below the chord from last to first, then the first point, then above it: clockwise seen
    // against the normal. For the square (0, 0), (1, 0), (1, 1), (0, 1) numbered 0 to 3 with
    // normal (0, 0, 1), the sorted order is 2, 3, 1, 0, qBelow is 3, 0 and qAbove is 1, giving
    // polygon 0, 3, 2, 1.
    for (int i = qBelow.size() - 1; i >= 0; --i)
        qPolygon.append(qBelow[i]);
    qPolygon.append(qItems.front().m_nIndex);
    qPolygon += qAbove;
    for (int j = 1; j + 1 < qPolygon.size(); ++j)
        qTriangles.append(IVector3D(qPolygon[0], qPolygon[j], qPolygon[j + 1]));
    qPolygons.append(qPolygon);
}

// Cuts the node block nLo to nHi, both ends included, and returns the number of points added, not
// of triangles. Results go on after nPointCount and nEdgeCount, so the recursive calls share one
// numbering. qEdgePoints receives the points that lie inside a grid edge, once per edge, although
// qPoints holds such a point for each cell around it. nOwner is the low corner of the whole range
// and decides which cell records an edge.
qint64 IntersectGridPlane(CGrid* pGrid, const double dPlane[4], QVector<DVector3D>& qPoints,
                          QVector<IVector3D>& qFirstIJKs, QVector<IVector3D>& qSecondIJKs, QVector<double>& qWeights,
                          QVector<IVector3D>& qTriangles, QVector<QVector<qint64>>& qPolygons,
                          QVector<qint64>& qEdgePoints, const IVector3D& nOwner, const IVector3D& nLo,
                          const IVector3D& nHi, qint64& nPointCapacity, qint64& nPointCount,
                          qint64& nEdgeCapacity, qint64& nEdgeCount, IGrid* pSource)
{
    // pSource can supply other coordinates, but it is addressed with pGrid's node numbering and so
    // must have the same layout.
    IGrid* pPoints = pSource ? pSource : pGrid;
    const IVector3D nDim = pGrid->GetDimensions();
    const IVector3D nOrg = pGrid->GetOrigin();
    auto Index = [&](qint64 i, qint64 j, qint64 k) {
        // i runs fastest, then j, then k, counted from the origin. With origin (1, 1, 1) and
        // dimensions 4 x 3 x 2, node (2, 3, 1) is (0 * 3 + 2) * 4 + 1 = 9.
        return ((k - nOrg.k) * nDim.j + (j - nOrg.j)) * nDim.i + (i - nOrg.i);
    };
    auto Value = [&](qint64 i, qint64 j, qint64 k, DVector3D* pOut) {
        const DVector3D p = pPoints->PointByIndex(Index(i, j, k));
        if (pOut)
            *pOut = p;
        return PlaneValue(dPlane, p);
    };
    const qint64 di = nHi.i - nLo.i;
    const qint64 dj = nHi.j - nLo.j;
    const qint64 dk = nHi.k - nLo.k;
    if (di == 0 && dj == 0 && dk == 0)
        return 0;
    // No axis is exactly one cell thick yet: look for a sign change on the block's six faces and,
    // if there is one, halve the block. Blocks the plane misses are dropped without visiting their
    // inner nodes.
    if (di != 1 && dj != 1 && dk != 1) {
        bool bNegative = false;
        bool bPositive = false;
        bool bCrossed = false;
        auto Visit = [&](qint64 i, qint64 j, qint64 k) {
            const double f = Value(i, j, k, nullptr);
            // A node exactly on the plane counts for neither side, so a block needs nodes strictly
            // on both to be split further.
            if (f == 0.0)
                return true;
            (f < 0 ? bNegative : bPositive) = true;
            return bNegative && bPositive;
        };
        for (int nFace = 0; nFace < 6 && !bCrossed; ++nFace) {
            const int nAxis = nFace / 2;
            const qint64 nFixed = nFace % 2 == 0 ? (nAxis == 0 ? nLo.i : nAxis == 1 ? nLo.j : nLo.k)
                                                 : (nAxis == 0 ? nHi.i : nAxis == 1 ? nHi.j : nHi.k);
            if (nAxis == 0) {
                for (qint64 j = nLo.j; j <= nHi.j && !bCrossed; ++j)
                    for (qint64 k = nLo.k; k <= nHi.k && !bCrossed; ++k)
                        bCrossed = Visit(nFixed, j, k);
            } else if (nAxis == 1) {
                for (qint64 i = nLo.i; i <= nHi.i && !bCrossed; ++i)
                    for (qint64 k = nLo.k; k <= nHi.k && !bCrossed; ++k)
                        bCrossed = Visit(i, nFixed, k);
            } else {
                for (qint64 i = nLo.i; i <= nHi.i && !bCrossed; ++i)
                    for (qint64 j = nLo.j; j <= nHi.j && !bCrossed; ++j)
                        bCrossed = Visit(i, j, nFixed);
            }
        }
        if (!bCrossed)
            return 0;
        // Picks the longest axis, with ties going to i before j before k: extents 2, 6, 4 split
        // along j. Its extent is at least 2, since not all are 0 and none is 1, so s falls
        // strictly inside and both halves shrink, which ends the recursion.
        qint64 m = di < dj ? dj : di;
        int nAxis = di < dj ? 1 : 0;
        if (dk > m)
            nAxis = 2;
        IVector3D nHiA = nHi;
        IVector3D nLoB = nLo;
        qint64* pHi = nAxis == 0 ? &nHiA.i : nAxis == 1 ? &nHiA.j : &nHiA.k;
        qint64* pLo = nAxis == 0 ? &nLoB.i : nAxis == 1 ? &nLoB.j : &nLoB.k;
        const qint64 nLoAxis = nAxis == 0 ? nLo.i : nAxis == 1 ? nLo.j : nLo.k;
        const qint64 nHiAxis = nAxis == 0 ? nHi.i : nAxis == 1 ? nHi.j : nHi.k;
        const qint64 s = (nLoAxis + nHiAxis) / 2;
        *pHi = s;
        *pLo = s;
        // Both halves contain the node layer s, yet each cell falls in just one of them. nOwner is
        // passed on unchanged: with the half's own low corner instead, the second half would
        // record the edges on layer s again.
        qint64 nAdded = IntersectGridPlane(pGrid, dPlane, qPoints, qFirstIJKs, qSecondIJKs, qWeights, qTriangles,
                                           qPolygons, qEdgePoints, nOwner, nLo, nHiA, nPointCapacity, nPointCount,
                                           nEdgeCapacity, nEdgeCount, pSource);
        nAdded += IntersectGridPlane(pGrid, dPlane, qPoints, qFirstIJKs, qSecondIJKs, qWeights, qTriangles,
                                     qPolygons, qEdgePoints, nOwner, nLoB, nHi, nPointCapacity, nPointCount,
                                     nEdgeCapacity, nEdgeCount, pSource);
        return nAdded;
    }

    auto AddPoint = [&](const DVector3D& p, const IVector3D& a, const IVector3D& b, double w) {
        GrowTo(nPointCount, nPointCapacity, qPoints, qFirstIJKs, qSecondIJKs, qWeights);
        qPoints[int(nPointCount)] = p;
        qFirstIJKs[int(nPointCount)] = a;
        qSecondIJKs[int(nPointCount)] = b;
        qWeights[int(nPointCount)] = w;
        return nPointCount++;
    };
    // On an axis without extent the step is 0, so the two corners coincide, and the loop end below
    // is raised to nLo so that it still runs once. A range of 1 to 4 visits cells 1 to 3; a range
    // of 5 to 5 visits 5.
    const qint64 ei = di > 0 ? 1 : 0;
    const qint64 ej = dj > 0 ? 1 : 0;
    const qint64 ek = dk > 0 ? 1 : 0;
    const double dNormal[3] = {dPlane[0], dPlane[1], dPlane[2]};
    qint64 nAdded = 0;
    const qint64 nEndI = qMax(nLo.i, nHi.i - 1);
    const qint64 nEndJ = qMax(nLo.j, nHi.j - 1);
    const qint64 nEndK = qMax(nLo.k, nHi.k - 1);
    for (qint64 i = nLo.i; i <= nEndI; ++i)
        for (qint64 j = nLo.j; j <= nEndJ; ++j)
            for (qint64 k = nLo.k; k <= nEndK; ++k) {
                // Corner (a, b, c) at index a * 4 + b * 2 + c.
                DVector3D P[8];
                IVector3D C[8];
                double f[8];
                bool bNeg = false;
                bool bPos = false;
                for (int a = 0; a < 2; ++a)
                    for (int b = 0; b < 2; ++b)
                        for (int c = 0; c < 2; ++c) {
                            const int n = a * 4 + b * 2 + c;
                            C[n] = IVector3D(i + a * ei, j + b * ej, k + c * ek);
                            f[n] = Value(C[n].i, C[n].j, C[n].k, &P[n]);
                            // Zero counts for both sides here, unlike in the block test above, so
                            // a cell that touches the plane at a corner is processed too.
                            bNeg = bNeg || f[n] <= 0;
                            bPos = bPos || f[n] >= 0;
                        }
                // The cell's points follow one another from here, which the duplicate search, the
                // count n and TriangulatePoints rely on.
                const qint64 nFirst = nPointCount;
                for (int n = 0; n < 8; ++n) {
                    if (f[n] != 0.0)
                        continue;
                    bool bSeen = false;
                    // Compares positions, not node indices, so corners that coincide in space give
                    // one point.
                    for (qint64 q = nFirst; q < nPointCount && !bSeen; ++q)
                        bSeen = qPoints[int(q)] == P[n];
                    if (!bSeen)
                        AddPoint(P[n], C[n], C[n], 1.0);
                }
                if (bNeg && bPos) {
                    // Edges along i, then j, then k; the two other offsets run
                    // (0, 0), (0, 1), (1, 0), (1, 1).
                    for (int nAxis = 0; nAxis < 3; ++nAxis)
                        for (int x = 0; x < 2; ++x)
                            for (int y = 0; y < 2; ++y) {
                                int nA, nB;
                                bool bOwned;
                                if (nAxis == 0) {
                                    nA = 0 * 4 + x * 2 + y;
                                    nB = 1 * 4 + x * 2 + y;
                                    // A cell records the edges on its high sides, and those on its
                                    // low sides only in the owner's first layer. With nOwner.j =
                                    // 1, the edge at j = 3 is met by the cells j = 2 (x = 1) and j
                                    // = 3 (x = 0), and the first records it. The other two axes
                                    // follow the same rule.
                                    bOwned = (x == 1 || j == nOwner.j) && (y == 1 || k == nOwner.k);
                                } else if (nAxis == 1) {
                                    nA = x * 4 + 0 * 2 + y;
                                    nB = x * 4 + 1 * 2 + y;
                                    bOwned = (x == 1 || i == nOwner.i) && (y == 1 || k == nOwner.k);
                                } else {
                                    nA = x * 4 + y * 2 + 0;
                                    nB = x * 4 + y * 2 + 1;
                                    bOwned = (x == 1 || i == nOwner.i) && (y == 1 || j == nOwner.j);
                                }
                                const double f1 = f[nA];
                                const double f2 = f[nB];
                                // A corner on the plane was added by the loop above; taking it
                                // here again would duplicate it. What remains has strictly
                                // opposite signs, so the two values passed to GetSpanRatio differ.
                                if (f1 == 0.0 || f2 == 0.0 || (f1 < 0) == (f2 < 0))
                                    continue;
                                const double w = pGrid->GetSpanRatio(f1, f2);
                                const qint64 nIndex = AddPoint(P[nA] * w + P[nB] * (1.0 - w), C[nA], C[nB], w);
                                if (bOwned) {
                                    GrowTo(nEdgeCount, nEdgeCapacity, qEdgePoints);
                                    qEdgePoints[int(nEdgeCount++)] = nIndex;
                                }
                            }
                }
                const qint64 n = nPointCount - nFirst;
                nAdded += n;
                // Three points form a triangle in whatever order they were found. More need
                // ordering first, because the edge loops do not run around the outline. One or two
                // points stay in the lists without a polygon.
                if (n == 3) {
                    qTriangles.append(IVector3D(nFirst, nFirst + 1, nFirst + 2));
                    qPolygons.append(QVector<qint64>{nFirst, nFirst + 1, nFirst + 2});
                } else if (n > 3) {
                    // Reads the points as consecutive doubles, so DVector3D must consist of
                    // exactly three. The pointer stays valid because TriangulatePoints appends to
                    // the triangles and polygons, not to qPoints.
                    TriangulatePoints(reinterpret_cast<const double*>(qPoints.constData()), nFirst, n, dNormal,
                                      qTriangles, qPolygons);
                }
            }
    return nAdded;
}

// Cuts each cell along the edges its type lists. A first pass finds the cells that reach both
// sides and bounds the points, a second one emits them.
void IntersectCellsWithPlane(const SUnstructuredCell* pCells, qint64 nCells, const double dPlane[4],
                             const CGrid* pCutGrid, IGrid* pSource, SPlaneCutResult& sResult)
{
    const auto& qEdgeCounts = GetElementEdgeCounts();
    const QVector<QVector<qint64>>& qEdges = GetElementEdgeVertices();
    CUnstructuredCutter sCutter(dPlane, pCutGrid, pSource, sResult);
    std::vector<double> qValues;
    std::vector<qint64> qNodes;
    auto Load = [&](const SUnstructuredCell& s) {
        // A cell without a node array, or with a negative count, loads as empty and so never
        // counts as cut.
        const int n = s.m_pNodes ? qMax(0, s.m_nNodeCount) : 0;
        qNodes.resize(size_t(n));
        qValues.resize(size_t(n));
        bool bNeg = false;
        bool bPos = false;
        for (int v = 0; v < n; ++v) {
            qNodes[size_t(v)] = s.m_pNodes[v] + s.m_nNodeOffset;
            qValues[size_t(v)] = sCutter.Value(qNodes[size_t(v)]);
            bNeg = bNeg || qValues[size_t(v)] <= 0;
            bPos = bPos || qValues[size_t(v)] >= 0;
        }
        return bNeg && bPos;
    };
    // First pass: the bound on the points, so the lists are sized once.
    QVector<qint64> qCut;
    qint64 nBound = 0;
    for (qint64 c = 0; c < nCells; ++c) {
        if (!Load(pCells[c]))
            continue;
        qCut.append(c);
        const qint64 nKind = GetElementKindOfType(pCells[c].m_nElementType);
        // An edge emits at most one point, so a cell's edge count bounds its points.
        if (nKind >= 1)
            nBound += qEdgeCounts[int(nKind)];
    }
    Reserve(sResult, nBound, qCut.size());
    for (const qint64 c : qCut) {
        // Loaded again because the buffers are shared and still hold the last cell examined.
        Load(pCells[c]);
        const qint64 nKind = GetElementKindOfType(pCells[c].m_nElementType);
        const QVector<qint64>& qPairs = qEdges[int(nKind)];
        sCutter.BeginElement();
        for (int e = 0; e + 1 < qPairs.size(); e += 2) {
            const size_t a = size_t(qPairs[e]);
            const size_t b = size_t(qPairs[e + 1]);
            // Skips edges naming a corner the cell does not have. A negative entry becomes a huge
            // size_t and is caught as well.
            if (a >= qNodes.size() || b >= qNodes.size())
                continue;
            sCutter.Edge(qNodes[a], qValues[a], qNodes[b], qValues[b]);
        }
        // Sorted, since the edge table does not follow the outline of the cut. Under three points,
        // as where the plane touches just a corner or an edge, the cell adds nothing.
        sCutter.EndElement(true, 3);
    }
}

// Cuts faces given as closed rings of node indices into pSource. A face crossed by the plane
// typically leaves a polygon of two points, a line segment.
void IntersectFacesWithPlane(const QVector<QVector<qint64>>& qFaces, const double dPlane[4], const CGrid* pCutGrid,
                             IGrid* pSource, SPlaneCutResult& sResult)
{
    CUnstructuredCutter sCutter(dPlane, pCutGrid, pSource, sResult);
    QVector<int> qCut;
    qint64 nBound = 0;
    std::vector<double> qValues;
    auto Load = [&](const QVector<qint64>& qFace) {
        qValues.resize(size_t(qFace.size()));
        bool bNeg = false;
        bool bPos = false;
        for (int v = 0; v < qFace.size(); ++v) {
            qValues[size_t(v)] = sCutter.Value(qFace[v]);
            bNeg = bNeg || qValues[size_t(v)] <= 0;
            bPos = bPos || qValues[size_t(v)] >= 0;
        }
        return bNeg && bPos;
    };
    for (int f = 0; f < qFaces.size(); ++f)
        if (Load(qFaces[f])) {
            qCut.append(f);
            // A ring has as many edges as nodes, and each emits at most one point.
            nBound += qFaces[f].size();
        }
    Reserve(sResult, nBound, qCut.size());
    for (const int f : qCut) {
        const QVector<qint64>& qFace = qFaces[f];
        Load(qFace);
        sCutter.BeginElement();
        const int n = qFace.size();
        for (int v = 0; v < n; ++v) {
            // Wraps round, so the last node joins the first: with n = 4 the final edge is 3-0.
            const int w = (v + 1) % n;
            sCutter.Edge(qFace[v], qValues[size_t(v)], qFace[w], qValues[size_t(w)]);
        }
        // Points stay in ring order, and even a single one is kept as a polygon of its own.
        sCutter.EndElement(false, 1);
    }
}
