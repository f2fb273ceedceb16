// The iso-surface extraction against a plain reference written here: the
// structured cut walks the bricks of a brick index folded value by value,
// cell by cell, reading all eight corners and computing every vertex of
// every triangle on its own; the unstructured cut takes each cell's cut
// edges in table order and fans them. The extraction must give exactly the
// same triangles in the same order, with the same positions, nodes and
// weights, on uniform, curvilinear, single-precision, blanked and degenerate
// blocks, through the interfaces, at cell centres, with any thread count,
// on every unstructured cell kind and on damaged cells.
#include "core/nametables.h"
#include "docks/cornercasetable.h"
#include "grid/gridprecision.h"
#include "grid/planecut.h"
#include "grid/unstructuredgrid.h"
#include "render/selectable/isosurfaceselectable.h"
#include "solution/solutionprecision.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The three-per-triangle lists of a cut, as the reference writes them.
struct SPlainCut
{
    // The four lists run in parallel: entry n of each describes one triangle corner, and entries
    // 3t to 3t + 2 make up triangle t.
    std::vector<DVector3D> m_qPositions;
    // Structured cuts store the (i, j, k) of the edge's start node here; unstructured cuts store
    // the node number in i and leave j and k zero.
    std::vector<IVector3D> m_qFirst;
    std::vector<IVector3D> m_qSecond;
    // The share of the first node, not the second: 1.0 means the corner lies on the first node,
    // 0.0 on the second.
    std::vector<double> m_qWeights;

    void Add(const DVector3D& p, const IVector3D& a, const IVector3D& b, double w)
    {
        m_qPositions.push_back(p);
        m_qFirst.push_back(a);
        m_qSecond.push_back(b);
        m_qWeights.push_back(w);
    }
};

// Tells whether a value may be interpolated. It is stricter than the test in PlainBricks, which
// skips the unset marker 999999.0 but lets infinities and values that are not numbers into a
// brick's range.
bool Usable(double d)
{
    return std::isfinite(d) && d != 999999.0;
}

// The brick index, folded value by value in k, j, i order.
void PlainBricks(ISolution* pSolution, const IVector3D& o, const IVector3D& n, double dIso, std::vector<IVector3D>& qLo,
                 std::vector<IVector3D>& qHi, qint64 s)
{
    // The last point is inclusive: origin 1 with 75 points gives 75.
    const IVector3D nLast = o + n - IVector3D(1, 1, 1);
    // Turns grid indices, which start at the origin, into the solution's flat index, with i
    // running fastest and k slowest.
    auto Value = [&](qint64 i, qint64 j, qint64 k) {
        return pSolution->GetScalarAtIndex(((k - o.k) * n.j + (j - o.j)) * n.i + (i - o.i));
    };
    // With 9 points and step 2 the bricks start at 1, 3, 5, 7 and 9, the last one a single layer.
    // With 14 points and step 2 there are eight, and the last starts at 15, past the data, so its
    // loops read nothing.
    for (qint64 bk = 0; bk < n.k / s + 1; ++bk)
        for (qint64 bj = 0; bj < n.j / s + 1; ++bj)
            for (qint64 bi = 0; bi < n.i / s + 1; ++bi) {
                const IVector3D lo = o + IVector3D(bi * s, bj * s, bk * s);
                // The upper end is the point where the next brick starts. Neighbours share that
                // layer of points, so the cells between two bricks are not lost; the clamp ends
                // the last bricks at the last point.
                const IVector3D hi(qMin(lo.i + s, nLast.i), qMin(lo.j + s, nLast.j), qMin(lo.k + s, nLast.k));
                double dLow = DBL_MAX, dHigh = -DBL_MAX;
                bool bAny = false;
                for (qint64 k = lo.k; k <= hi.k; ++k)
                    for (qint64 j = lo.j; j <= hi.j; ++j)
                        for (qint64 i = lo.i; i <= hi.i; ++i) {
                            const double v = Value(i, j, k);
                            // Values that are not numbers pass this test and make the fold depend
                            // on order: qMin returns its second argument when the comparison
                            // fails. A low of 0.2 followed by a NaN becomes NaN, and a following
                            // 0.7 then becomes the low, so the 0.2 is forgotten. qMax keeps the
                            // high it had.
                            if (v == 999999.0)
                                continue;
                            bAny = true;
                            dLow = qMin(dLow, v);
                            dHigh = qMax(dHigh, v);
                        }
                // A brick with no set value gets the inverted range 1 to 0, which holds no iso
                // value, so it is dropped.
                if (!bAny) {
                    dLow = 1.0;
                    dHigh = 0.0;
                }
                // Both ends are inclusive. A brick whose highest value equals the iso value can
                // still be cut, because an equal corner counts as not below. A low that is still
                // NaN fails the comparison and drops the brick.
                if (dLow <= dIso && dIso <= dHigh) {
                    qLo.push_back(lo);
                    qHi.push_back(hi);
                }
            }
}

// The bricks are those of an index of nBrickSize steps.
SPlainCut PlainStructured(IGrid* pGrid, ISolution* pSolution, double dIso, bool bCells, double dTolerance,
                          qint64 nBrickSize = CISOSurfaceSelectable::BrickSize)
{
    SPlainCut r;
    // Origin and dimensions are read through CSolution, so the solution handed in has to derive
    // from it, as those built by Values do.
    auto* pBox = dynamic_cast<CSolution*>(pSolution);
    const IVector3D o = pBox->GetOrigin();
    const IVector3D n = pBox->GetDimensions();
    std::vector<IVector3D> qLo, qHi;
    PlainBricks(pSolution, o, n, dIso, qLo, qHi, nBrickSize);
    const IVector3D nMin = pGrid->GetMinIJK();
    IVector3D nMax = pGrid->GetMaxIJK();
    // Cell centres number one fewer per direction than points: a grid of 12 x 11 x 10 points has
    // 11 x 10 x 9 centres, and the lattice being cut is that of the centres.
    if (bCells)
        nMax = nMax - IVector3D(1, 1, 1);
    // A grid of a single k layer passes this test; it yields nothing further down, since its
    // clipped bricks have no thickness in k.
    if (!(nMin.i < nMax.i && nMin.j < nMax.j))
        return r;
    const CCornerCaseTable* pTable = CCornerCaseTable::Instance();
    for (size_t b = 0; b < qLo.size(); ++b) {
        // Bricks come from the solution's extent and are clipped to the grid's, so that the corner
        // reads below stay within both.
        const IVector3D lo(qMax(qLo[b].i, nMin.i), qMax(qLo[b].j, nMin.j), qMax(qLo[b].k, nMin.k));
        const IVector3D hi(qMin(qHi[b].i, nMax.i), qMin(qHi[b].j, nMax.j), qMin(qHi[b].k, nMax.k));
        // A cell needs two layers of points in each direction. This drops the trailing bricks that
        // hold one layer or none.
        if (!(lo.i < hi.i && lo.j < hi.j && lo.k < hi.k))
            continue;
        // The nesting is the reverse of the one in PlainBricks: here i is outermost and k
        // innermost. Triangles are compared in order, so swapping these loops would make equal
        // cuts differ.
        for (qint64 i = lo.i; i < hi.i; ++i)
            for (qint64 j = lo.j; j < hi.j; ++j)
                for (qint64 k = lo.k; k < hi.k; ++k) {
                    IVector3D nCorner[8];
                    double v[8];
                    int nCase = 0;
                    bool bUsable = true;
                    for (int c = 0; c < 8; ++c) {
                        // The bits of the corner number are the steps along i, j and k: corner 5
                        // is binary 101 and lies at (i + 1, j, k + 1).
                        nCorner[c] = IVector3D(i + (c & 1), j + ((c >> 1) & 1), k + (c >> 2));
                        const IVector3D& q = nCorner[c];
                        v[c] = pSolution->GetScalarAtIndex(((q.k - o.k) * n.j + (q.j - o.j)) * n.i + (q.i - o.i));
                        // The comparison is strict, so a corner equal to the iso value counts as
                        // not below. With corners 0 and 3 below, the case is 1 + 8 = 9.
                        if (dIso > v[c])
                            nCase |= 1 << c;
                        bUsable = bUsable && Usable(v[c]);
                    }
                    // The list holds pairs of corner numbers, one pair per triangle corner, so six
                    // entries make a triangle. One unusable corner discards the whole cell, even
                    // if the cut edges do not touch it.
                    const QVector<qint64>& qList = pTable->m_qCaseEdgeLists[nCase];
                    if (qList.isEmpty() || !bUsable)
                        continue;
                    for (int e = 0; e + 1 < qList.size(); e += 2) {
                        const int c0 = int(qList[e]), c1 = int(qList[e + 1]);
                        const IVector3D& a = nCorner[c0];
                        const IVector3D& z = nCorner[c1];
                        // For cell-centred values a corner is the centre of a grid cell, so the
                        // ends of the edge are computed from the grid rather than read; the
                        // tolerance matters in that case alone.
                        const DVector3D p0 = bCells ? pGrid->CellCenter(a.i, a.j, a.k, dTolerance) : pGrid->PointAt(a);
                        const DVector3D p1 = bCells ? pGrid->CellCenter(z.i, z.j, z.k, dTolerance) : pGrid->PointAt(z);
                        // The fraction of the way from the first corner to the second. With iso
                        // 0.5 and values 0.0 and 1.5, t is 1/3 and the stored weight 2/3; with
                        // values 0.0 and 0.5, t is 1 and the weight 0, which puts the point on the
                        // second node.
                        const double t = (dIso - v[c0]) / (v[c1] - v[c0]);
                        // The form of this sum matters, because the result is compared with ==.
                        // The unstructured cut uses pa + (pb - pa) * t instead, which can round
                        // differently in the last digits.
                        r.Add(DVector3D((1.0 - t) * p0.x + t * p1.x, (1.0 - t) * p0.y + t * p1.y,
                                        (1.0 - t) * p0.z + t * p1.z),
                              a, z, 1.0 - t);
                    }
                }
    }
    return r;
}

// A cell is dropped whole if its record, its kind, one of its nodes or one of its values is
// unusable. Otherwise m cut edges give m - 2 triangles, in the order of the cells.
SPlainCut PlainUnstructured(CUnstructuredGrid* pGrid, ISolution* pSolution, double dIso)
{
    SPlainCut r;
    const qint64 nNodes = pGrid->GetHeldPointCount();
    const QVector<QVector<qint64>>& qEdges = GetElementEdgeVertices();
    for (qint64 c = 0; c < pGrid->GetCellCount(); ++c) {
        const SUnstructuredCell& s = pGrid->GetCells()[c];
        // A cell without a node list is treated as having no nodes and falls out at the next test.
        const qint64 nCount = s.m_pNodes ? s.m_nNodeCount : 0;
        // Eight is also the size of the local arrays below.
        if (nCount < 1 || nCount > 8)
            continue;
        const qint64 nKind = GetElementKindOfType(s.m_nElementType);
        // Too few nodes for the kind rejects the cell, too many do not. Surplus nodes must still
        // be in range and hold usable values, and they count towards the below and above flags.
        if (nKind < 4 || nKind > 7 || nCount < GetElementVertexCounts()[size_t(nKind)])
            continue;
        qint64 nNode[8];
        double v[8];
        bool bUsable = true, bBelow = false, bAbove = false;
        for (qint64 m = 0; m < nCount; ++m) {
            nNode[m] = s.m_pNodes[m] + s.m_nNodeOffset;
            // The range is tested before the value is read, so a bad node number ends the loop
            // without an access to the solution.
            bUsable = bUsable && nNode[m] >= 0 && nNode[m] < nNodes;
            if (!bUsable)
                break;
            v[m] = pSolution->GetScalarAtIndex(nNode[m]);
            // Overwriting the flag loses nothing: a false set here makes the range test of the
            // next node false too, and that breaks the loop.
            bUsable = Usable(v[m]);
            bBelow = bBelow || dIso > v[m];
            bAbove = bAbove || !(dIso > v[m]);
        }
        // With the usable nodes all on one side of the iso value no edge is cut.
        if (!bUsable || !bBelow || !bAbove)
            continue;
        std::vector<DVector3D> qPoints;
        std::vector<qint64> qA, qB;
        std::vector<double> qW;
        const QVector<qint64>& q = qEdges[int(nKind)];
        for (int e = 0; e + 1 < q.size(); e += 2) {
            const int a = int(q[e]), b = int(q[e + 1]);
            // Same strict comparison as in the structured cut. An edge that passes has its ends on
            // different sides, so its two values differ and the division below has a nonzero
            // divisor.
            if ((dIso > v[a]) == (dIso > v[b]))
                continue;
            const double t = (dIso - v[a]) / (v[b] - v[a]);
            const DVector3D pa = pGrid->PointByIndex(nNode[a]);
            const DVector3D pb = pGrid->PointByIndex(nNode[b]);
            qPoints.push_back(pa + (pb - pa) * t);
            qA.push_back(nNode[a]);
            qB.push_back(nNode[b]);
            qW.push_back(1.0 - t);
        }
        const int m = int(qPoints.size());
        if (m < 3)
            continue;
        // Around the centroid by angle, fanned from the first.
        DVector3D ctr;
        for (const DVector3D& p : qPoints)
            ctr += p;
        ctr = ctr * (1.0 / double(m));
        DVector3D nrm;
        // The modulo closes the ring: four points pair up as 0-1, 1-2, 2-3 and 3-0. The points are
        // still in edge table order here; the sum fixes the direction around which the angles are
        // then measured.
        for (int l = 1; l <= m; ++l)
            nrm += (qPoints[size_t(l - 1)] - ctr).Cross(qPoints[size_t(l % m)] - ctr);
        const DVector3D d0 = qPoints[0] - ctr;
        const double dLength = std::sqrt(d0.Dot(d0));
        // Cut points that coincide can put the centroid on the first point. There is then no
        // direction to measure angles from, and the cell gives no triangles.
        if (dLength < 1e-30)
            continue;
        const DVector3D u = d0 * (1.0 / dLength);
        const double dNormal = std::sqrt(nrm.Dot(nrm));
        const DVector3D nHat = dNormal > 0.0 ? nrm * (1.0 / dNormal) : DVector3D();
        // Together with u this spans the plane of the cut, with u pointing from the centroid to
        // the first cut point.
        const DVector3D w = nHat.Cross(u);
        std::vector<double> qAngle;
        std::vector<int> qOrder;
        for (int l = 0; l < m; ++l) {
            const DVector3D d = qPoints[size_t(l)] - ctr;
            // The angles lie between -pi and pi, so the first cut point, at about zero, need not
            // come first after sorting. Three points at 0, 120 and -120 degrees are ordered 2, 0,
            // 1, and the fan starts from point 2.
            qAngle.push_back(std::atan2(d.Dot(w), d.Dot(u)));
            qOrder.push_back(l);
        }
        // A plain exchange sort. Where angles are equal, the resulting order depends on the swaps
        // made, and the order of the triangles is compared, so another sort could give a different
        // result for such cells.
        for (int i = 0; i < m; ++i)
            for (int k = i + 1; k < m; ++k)
                if (qAngle[size_t(qOrder[size_t(i)])] > qAngle[size_t(qOrder[size_t(k)])])
                    std::swap(qOrder[size_t(i)], qOrder[size_t(k)]);
        // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4, counted in sorted order.
        for (int t = 1; t + 1 < m; ++t)
            for (int l : {qOrder[0], qOrder[size_t(t)], qOrder[size_t(t + 1)]})
                r.Add(qPoints[size_t(l)], IVector3D(qA[size_t(l)], 0, 0), IVector3D(qB[size_t(l)], 0, 0),
                      qW[size_t(l)]);
    }
    return r;
}

// Exactly equal, corner by corner; the first difference is named.
QString Difference(const SPlainCut& a, const SIsoZoneResult& r)
{
    // Comparing the counts first keeps the indexed reads below within the lists. An empty string
    // means the two cuts are equal.
    if (qint64(a.m_qPositions.size()) != r.VertexCount())
        return QString("%1 corners, the reference %2").arg(r.VertexCount()).arg(a.m_qPositions.size());
    for (qint64 u = 0; u < r.VertexCount(); ++u) {
        const size_t n = size_t(u);
        // Written as a negated equality so that a weight that is not a number counts as a
        // difference.
        if (!(a.m_qPositions[n] == r.Position(u)) || a.m_qFirst[n] != r.First(u) || a.m_qSecond[n] != r.Second(u)
            || !(a.m_qWeights[n] == r.Weight(u)))
            return QString("corner %1 differs: (%2 %3 %4) w %5 at %6 -> %7, the reference (%8 %9 %10) w %11 at %12 -> %13")
                .arg(u)
                .arg(r.Position(u).x, 0, 'g', 17)
                .arg(r.Position(u).y, 0, 'g', 17)
                .arg(r.Position(u).z, 0, 'g', 17)
                .arg(r.Weight(u), 0, 'g', 17)
                .arg(r.First(u).ToString(), r.Second(u).ToString())
                .arg(a.m_qPositions[n].x, 0, 'g', 17)
                .arg(a.m_qPositions[n].y, 0, 'g', 17)
                .arg(a.m_qPositions[n].z, 0, 'g', 17)
                .arg(a.m_qWeights[n], 0, 'g', 17)
                .arg(a.m_qFirst[n].ToString(), a.m_qSecond[n].ToString());
    }
    return QString();
}

// Storage kinds read only through their interfaces.
class CInterfaceOnlyGrid : public CGridDoublePrecision
{
};
// Adds nothing but a type of its own. A dynamic_cast to the base class still succeeds, so only a
// test for the exact type tells the two apart.
class CInterfaceOnlySolution : public CSolutionDoublePrecision
{
};

// Grid and Values call these functions with indices that start at 1, matching the origin they set.
typedef std::function<DVector3D(qint64, qint64, qint64)> FnPlacement;
typedef std::function<double(qint64, qint64, qint64)> FnField;

// Builds a block of the given storage class. Points are numbered with i fastest, the same layout
// the flat index in PlainStructured assumes for the values.
template <class TGrid>
std::unique_ptr<IGrid> Grid(const IVector3D& n, const FnPlacement& f)
{
    std::unique_ptr<TGrid> p(new TGrid);
    p->SetSource(QString(), 0, n, IVector3D(1, 1, 1), true);
    p->AllocatePoints(n.i * n.j * n.k);
    qint64 m = 0;
    for (qint64 k = 1; k <= n.k; ++k)
        for (qint64 j = 1; j <= n.j; ++j)
            for (qint64 i = 1; i <= n.i; ++i)
                p->SetPoint(m++, f(i, j, k));
    return std::unique_ptr<IGrid>(p.release());
}

template <class TSolution>
std::unique_ptr<CSolution> Values(const IVector3D& n, const FnField& f)
{
    std::unique_ptr<TSolution> p(new TSolution);
    p->SetSource(QString(), 0, 0, n, IVector3D(1, 1, 1));
    p->AllocateValues(n.i * n.j * n.k);
    qint64 m = 0;
    for (qint64 k = 1; k <= n.k; ++k)
        for (qint64 j = 1; j <= n.j; ++j)
            for (qint64 i = 1; i <= n.i; ++i, ++m) {
                // Precision code 0 means float storage. The marker 999999.0 is a whole number
                // below 2^24, so it survives the narrowing unchanged and is still recognised by
                // equality.
                if (p->GetPrecisionCode() == 0)
                    p->GetFloatValues()[m] = float(f(i, j, k));
                else
                    p->GetDoubleValues()[m] = f(i, j, k);
            }
    return std::unique_ptr<CSolution>(p.release());
}

// Stays within -1.3 and 1.3 and changes sign along the block, so iso values near zero cut it in
// many places.
double Wave(qint64 i, qint64 j, qint64 k)
{
    return std::sin(0.7 * double(i)) * std::cos(0.45 * double(j)) + 0.3 * std::sin(0.9 * double(k) + 0.2 * double(i));
}

// Shears and bends the lattice so that cells are no boxes: (2, 1, 0) goes to (2.3, 1.04, 0.4). The
// cell grid below calls it with indices that start at 0.
DVector3D Bent(qint64 i, qint64 j, qint64 k)
{
    const double u = double(i), v = double(j), w = double(k);
    return DVector3D(u + 0.3 * v + 0.05 * std::sin(3.0 * w), v + 0.1 * u * u / 10.0, w + 0.2 * u);
}

// Index 1 lies at zero and the spacing is a quarter, so index 5 lies at 1.0; these coordinates are
// exact in float as well.
DVector3D Even(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(0.25 * double(i - 1), 0.25 * double(j - 1), 0.25 * double(k - 1));
}

// Hexahedra, prisms, pyramids and tetrahedra over a lattice of nodes, with
// the records written the way the grid's readers write them.
struct SCellGrid
{
    CUnstructuredGrid m_qGrid;
    // One value per grid point, the centres of the cubes included, looked up by node number.
    std::unique_ptr<CSolutionDoublePrecision> m_pValues;

    // n is the number of nodes per direction. The types are dealt out to the cubes in turn,
    // starting over at the end of the list.
    SCellGrid(int n, const std::function<double(const DVector3D&)>& fValue, const QVector<int>& qTypes)
    {
        const qint64 nLattice = qint64(n) * n * n;
        const qint64 nCubes = qint64(n - 1) * (n - 1) * (n - 1);
        // A centre is reserved for each cube whatever its type: n = 9 gives 729 lattice nodes and
        // 512 centres. Just the pyramids use them as nodes.
        m_qGrid.AllocatePoints(nLattice + nCubes);
        auto V = [n](int i, int j, int k) { return qint64((k * n + j) * n + i); };
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    m_qGrid.SetPoint(V(i, j, k), Bent(i, j, k) * 0.5);
        std::vector<qint64> qNodes;
        std::vector<std::pair<int, int>> qCells; // type, node count
        qint64 nCentre = nLattice;
        int nCube = 0;
        for (int k = 0; k + 1 < n; ++k)
            for (int j = 0; j + 1 < n; ++j)
                for (int i = 0; i + 1 < n; ++i, ++nCube) {
                    // The small letters go round the cube's lower layer in the order a, b, d, e;
                    // the capitals are the nodes above them.
                    const qint64 a = V(i, j, k), b = V(i + 1, j, k), d = V(i + 1, j + 1, k), e = V(i, j + 1, k);
                    const qint64 A = V(i, j, k + 1), B = V(i + 1, j, k + 1), D = V(i + 1, j + 1, k + 1),
                                 E = V(i, j + 1, k + 1);
                    // The middle of two opposite corners. The factor is 0.25 because the lattice
                    // itself is scaled by 0.5.
                    const DVector3D c = (Bent(i, j, k) + Bent(i + 1, j + 1, k + 1)) * 0.25;
                    m_qGrid.SetPoint(nCentre, c);
                    const int nType = qTypes[nCube % qTypes.size()];
                    if (nType == 17) {
                        qNodes.insert(qNodes.end(), {a, b, d, e, A, B, D, E});
                        qCells.push_back({17, 8});
                    } else if (nType == 14) {
                        // Two prisms, made by splitting the cube along the diagonal a-d.
                        qNodes.insert(qNodes.end(), {a, b, d, A, B, D, a, d, e, A, D, E});
                        qCells.push_back({14, 6});
                        qCells.push_back({14, 6});
                    } else if (nType == 10) {
                        // Six tetrahedra around the diagonal from a to D. Each row is one way from
                        // a to D along the cube's edges.
                        const qint64 nPath[6][2] = {{b, d}, {b, B}, {e, d}, {e, E}, {A, B}, {A, E}};
                        for (const auto& p : nPath) {
                            qNodes.insert(qNodes.end(), {a, p[0], p[1], D});
                            qCells.push_back({10, 4});
                        }
                    } else {
                        // Types other than 17, 14 and 10 end up here and are recorded as pyramids:
                        // one per face of the cube, with the centre as the tip.
                        const qint64 nFace[6][4] = {{a, e, d, b}, {A, B, D, E}, {a, b, B, A},
                                                    {e, E, D, d}, {a, A, E, e}, {b, d, D, B}};
                        for (const auto& f : nFace) {
                            qNodes.insert(qNodes.end(), {f[0], f[1], f[2], f[3], nCentre});
                            qCells.push_back({12, 5});
                        }
                    }
                    // Advances for each cube, also where no pyramid was made, so that centres and
                    // cubes stay in step.
                    ++nCentre;
                }
        m_qGrid.ResetCells(qint64(qCells.size()));
        // The node list is complete before it is handed over, and is moved from, so the cells are
        // set up from the returned pointer and the recorded node counts.
        const qint64* pNodes = m_qGrid.AddConnectivity(std::move(qNodes));
        qint64 nAt = 0;
        for (size_t c = 0; c < qCells.size(); ++c) {
            SUnstructuredCell& s = m_qGrid.CellRecords()[c];
            s.m_nElementType = qCells[c].first;
            s.m_nNodeCount = qCells[c].second;
            // The offset is the sum of the node counts before this cell: after a hexahedron and a
            // tetrahedron the next cell starts at 12.
            s.m_pNodes = pNodes + nAt;
            nAt += qCells[c].second;
        }
        const qint64 nAll = nLattice + nCubes;
        m_pValues.reset(new CSolutionDoublePrecision);
        // The values form a single row along i, so the flat index is the node number itself,
        // counted from 0.
        m_pValues->SetSource(QString(), 0, 0, IVector3D(nAll, 1, 1), IVector3D(1, 1, 1));
        m_pValues->AllocateValues(nAll);
        for (qint64 v = 0; v < nAll; ++v)
            m_pValues->GetDoubleValues()[v] = fValue(m_qGrid.PointByIndex(v));
    }
};

double Ripple(const DVector3D& p)
{
    return std::sin(1.3 * p.x) + std::cos(0.8 * p.y) * 0.5 + 0.4 * p.z;
}

} // namespace

// Test columns can hold only types known to Qt's meta-type system, hence these declarations ahead
// of addColumn and QFETCH.
Q_DECLARE_METATYPE(IVector3D)
Q_DECLARE_METATYPE(FnPlacement)
Q_DECLARE_METATYPE(FnField)

class TestISOSurfaceExtraction : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test function by the _data suffix and runs that function once
    // per row.
    void structuredSameAsReference_data()
    {
        QTest::addColumn<QString>("sKind");
        QTest::addColumn<IVector3D>("nDims");
        QTest::addColumn<FnPlacement>("fPoint");
        QTest::addColumn<FnField>("fValue");
        QTest::addColumn<double>("dIso");
        const FnField fWave = Wave;
        // Blanked: unset markers, values that are not numbers (inside
        // bricks, where the brick index must fold them as a plain walk
        // would) and infinities.
        const FnField fBlanked = [](qint64 i, qint64 j, qint64 k) {
            // Scatters the special values without random numbers: (5, 1, 1) gives 77 and so 3, an
            // unset marker; (2, 1, 2) gives 85 and so 11, not a number; (7, 1, 1) gives 91 and so
            // 17, minus infinity since i + j is even.
            const qint64 h = (i * 7 + j * 13 + k * 29) % 37;
            if (h == 3)
                return 999999.0;
            if (h == 11)
                return std::nan("");
            if (h == 17)
                return (i + j) % 2 ? HUGE_VAL : -HUGE_VAL;
            return Wave(i, j, k);
        };
        // Values equal to the iso value at many nodes, and steps.
        const FnField fSteps = [](qint64 i, qint64 j, qint64 k) { return double((i + 2 * j + k) % 4) * 0.5; };
        // All k layers lie on top of one another, so the cells have no volume although the values
        // still vary with k.
        const FnPlacement fFlat = [](qint64 i, qint64 j, qint64) { return DVector3D(double(i), double(j), 0.0); };
        // The layers i = 1 to 3 share one plane, so the cells between them have no width and their
        // edges along i have no length.
        const FnPlacement fPinched = [](qint64 i, qint64 j, qint64 k) {
            return i <= 3 ? DVector3D(0.0, double(j), double(k)) : DVector3D(double(i), double(j), double(k));
        };
        QTest::newRow("curvilinear") << "double" << IVector3D(23, 17, 14) << FnPlacement(Bent) << fWave << 0.1;
        QTest::newRow("uniform") << "double" << IVector3D(16, 16, 16) << FnPlacement(Even) << fWave << -0.2;
        QTest::newRow("single precision") << "single" << IVector3D(12, 19, 11) << FnPlacement(Bent) << fWave << 0.05;
        QTest::newRow("interfaces") << "interface" << IVector3D(13, 9, 12) << FnPlacement(Bent) << fWave << 0.1;
        QTest::newRow("blanked") << "double" << IVector3D(21, 18, 16) << FnPlacement(Bent) << fBlanked << 0.0;
        QTest::newRow("blanked single") << "single" << IVector3D(17, 13, 12) << FnPlacement(Even) << fBlanked << 0.2;
        QTest::newRow("iso at nodes") << "double" << IVector3D(11, 12, 13) << FnPlacement(Even) << fSteps << 0.5;
        QTest::newRow("flat grid") << "double" << IVector3D(9, 8, 7) << fFlat << fWave << 0.0;
        QTest::newRow("pinched grid") << "double" << IVector3D(10, 10, 10) << fPinched << fWave << 0.1;
        QTest::newRow("two layers") << "double" << IVector3D(14, 12, 2) << FnPlacement(Bent) << fWave << 0.0;
        QTest::newRow("one layer") << "double" << IVector3D(14, 12, 1) << FnPlacement(Bent) << fWave << 0.0;
        QTest::newRow("thin in i") << "double" << IVector3D(2, 12, 16) << FnPlacement(Bent) << fWave << 0.0;
        QTest::newRow("brick multiple") << "double" << IVector3D(11, 6, 16) << FnPlacement(Bent) << fWave << 0.3;
        // The last two layers of bricks end on the last layer of points;
        // a layer of bricks that starts past the last layer of points.
        QTest::newRow("layers end together") << "double" << IVector3D(8, 9, 11) << FnPlacement(Bent) << fWave << 0.1;
        QTest::newRow("empty last layer") << "double" << IVector3D(8, 9, 10) << FnPlacement(Bent) << fBlanked << 0.1;
        QTest::newRow("cell centres") << "cells" << IVector3D(12, 11, 10) << FnPlacement(Bent) << fWave << 0.1;
    }
    void structuredSameAsReference()
    {
        QFETCH(QString, sKind);
        QFETCH(IVector3D, nDims);
        QFETCH(FnPlacement, fPoint);
        QFETCH(FnField, fValue);
        QFETCH(double, dIso);
        const bool bCells = sKind == "cells";
        std::unique_ptr<IGrid> pGrid = sKind == "interface" ? Grid<CInterfaceOnlyGrid>(nDims, fPoint)
                                       : sKind == "single"  ? Grid<CGridSinglePrecision>(nDims, fPoint)
                                                            : Grid<CGridDoublePrecision>(nDims, fPoint);
        // Cell-centred values have one fewer per direction.
        const IVector3D nValues = bCells ? nDims - IVector3D(1, 1, 1) : nDims;
        std::unique_ptr<CSolution> pValues = sKind == "interface" ? Values<CInterfaceOnlySolution>(nValues, fValue)
                                             : sKind == "single"  ? Values<CSolutionSinglePrecision>(nValues, fValue)
                                                                  : Values<CSolutionDoublePrecision>(nValues, fValue);
        const SPlainCut qPlain = PlainStructured(pGrid.get(), pValues.get(), dIso, bCells, 1e-6);
        // Keeps two empty cuts from passing as equal. Rows with a single k layer or just two i
        // layers are excused; the single layer holds no cells at all.
        if (nDims.k > 1 && nDims.i > 2)
            QVERIFY(!qPlain.m_qPositions.empty());
        for (int nThreads : {1, 3}) {
            SIsoZoneResult r;
            CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pValues.get(), dIso, bCells, 1e-6, r, nThreads);
            const QString sDifference = Difference(qPlain, r);
            QVERIFY2(sDifference.isEmpty(), qPrintable(sDifference));
        }
    }

    // A brick index built beforehand with another brick size is cut brick
    // by brick as it stands: narrow bricks, and bricks wider than the
    // walk's row masks (64 points).
    void structuredOtherBrickSizes()
    {
        // With step 70 the first brick along i runs from point 1 to 71, and a second one covers
        // the rest up to 75.
        const IVector3D n(75, 14, 9);
        const FnField fBlanked = [](qint64 i, qint64 j, qint64 k) {
            const qint64 h = (i * 7 + j * 13 + k * 29) % 37;
            return h == 3 ? 999999.0 : (h == 11 ? std::nan("") : Wave(i, j, k));
        };
        std::unique_ptr<IGrid> pGrid = Grid<CGridDoublePrecision>(n, Bent);
        for (const qint64 nStep : {2, 13, 70})
            for (const FnField& fValue : {FnField(Wave), fBlanked}) {
                std::unique_ptr<CSolution> pValues = Values<CSolutionDoublePrecision>(n, fValue);
                // The index has to exist before the extraction, and the reference gets the same
                // step, since the order of the triangles follows the bricks.
                pValues->BuildSubBlocks(IVector3D(nStep, nStep, nStep));
                const SPlainCut qPlain = PlainStructured(pGrid.get(), pValues.get(), 0.1, false, 0.0, nStep);
                QVERIFY(!qPlain.m_qPositions.empty());
                for (int nThreads : {1, 3}) {
                    SIsoZoneResult r;
                    CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pValues.get(), 0.1, false, 0.0, r, nThreads);
                    const QString sDifference = Difference(qPlain, r);
                    QVERIFY2(sDifference.isEmpty(), qPrintable(QString("step %1: %2").arg(nStep).arg(sDifference)));
                }
            }
    }

    // Enough bricks for the cut to be shared among threads, and a result
    // cut again into the storage of a larger earlier cut.
    void structuredSharedAndReused()
    {
        const IVector3D n(64, 48, 40);
        std::unique_ptr<IGrid> pGrid = Grid<CGridDoublePrecision>(n, Bent);
        std::unique_ptr<CSolution> pValues = Values<CSolutionDoublePrecision>(n, Wave);
        // Declared outside the loops on purpose: anything left over from the previous cut would
        // show up as a difference.
        SIsoZoneResult r;
        for (double dIso : {0.0, 0.6, -0.3}) {
            const SPlainCut qPlain = PlainStructured(pGrid.get(), pValues.get(), dIso, false, 0.0);
            for (int nThreads : {1, 4, 7}) {
                CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pValues.get(), dIso, false, 0.0, r, nThreads);
                const QString sDifference = Difference(qPlain, r);
                QVERIFY2(sDifference.isEmpty(), qPrintable(QString("iso %1, %2 threads: %3").arg(dIso).arg(nThreads).arg(sDifference)));
            }
        }
        // Shared vertices: fewer kept than corners.
        QVERIFY(r.m_qVertices.size() < r.VertexCount() / 2);
    }

    void unstructuredSameAsReference_data()
    {
        QTest::addColumn<QVector<int>>("qTypes");
        QTest::newRow("tetrahedra") << QVector<int>{10};
        QTest::newRow("pyramids") << QVector<int>{12};
        QTest::newRow("prisms") << QVector<int>{14};
        QTest::newRow("hexahedra") << QVector<int>{17};
        // Seven entries against rows of eight cubes shift the pattern by one from row to row, so
        // different kinds come to lie next to each other.
        QTest::newRow("mixed") << QVector<int>{17, 10, 14, 12, 12, 17, 10};
    }
    void unstructuredSameAsReference()
    {
        QFETCH(QVector<int>, qTypes);
        SCellGrid g(9, Ripple, qTypes);
        for (double dIso : {0.3, 1.0}) {
            const SPlainCut qPlain = PlainUnstructured(&g.m_qGrid, g.m_pValues.get(), dIso);
            QVERIFY(!qPlain.m_qPositions.empty());
            for (int nThreads : {1, 3}) {
                SIsoZoneResult r;
                CISOSurfaceSelectable::ExtractUnstructured(&g.m_qGrid, g.m_pValues.get(), dIso, r, nThreads);
                const QString sDifference = Difference(qPlain, r);
                QVERIFY2(sDifference.isEmpty(), qPrintable(sDifference));
            }
        }
    }

    // Damaged cells among sound ones: nodes out of range, too many and too
    // few nodes, repeated nodes, types that are no volume, unset values and
    // values that are not numbers, and a cell whose cut points coincide.
    void unstructuredDamagedSameAsReference()
    {
        SCellGrid g(6, Ripple, {17, 10, 14, 12});
        SUnstructuredCell* pCells = g.m_qGrid.CellRecords();
        const qint64 nCells = g.m_qGrid.GetCellCount();
        // The first eight entries are the nodes of the lattice's first cube, for n = 6. The four
        // from entry 8 on mix valid numbers with 99999 and -3; valid ones run from 0 to 340.
        std::vector<qint64> qExtra = {0, 1, 7, 6, 36, 37, 43, 42, 5, 99999, -3, 2};
        const qint64* pExtra = g.m_qGrid.AddConnectivity(std::move(qExtra));
        for (qint64 c = 0; c < nCells; c += 5) {
            // Cells 0, 5, 10, 15, 20 and 25 get the six kinds of damage in turn, and cell 30
            // starts again with the first.
            switch ((c / 5) % 6) {
            case 0:
                pCells[c].m_pNodes = pExtra + 8; // an index far past the nodes
                pCells[c].m_nNodeCount = 4;
                pCells[c].m_nElementType = 10;
                break;
            case 1:
                // Three nodes are too few for a volume cell of the kinds built here, the smallest
                // of which has four.
                pCells[c].m_nNodeCount = std::min<qint32>(pCells[c].m_nNodeCount, 3);
                break;
            case 2:
                pCells[c].m_nElementType = 7; // a quadrilateral
                break;
            case 3:
                pCells[c].m_pNodes = pExtra;
                // One more than the limit of eight, so the reference rejects the cell from its
                // count alone.
                pCells[c].m_nNodeCount = 9;
                break;
            case 4:
                pCells[c].m_pNodes = pExtra;
                pCells[c].m_nNodeCount = 8;
                pCells[c].m_nElementType = 10; // a tetrahedron of eight nodes
                break;
            default:
                pCells[c].m_pNodes = nullptr;
                break;
            }
        }
        double* pValues = g.m_pValues->GetDoubleValues();
        // Nodes 8, 20 and 50 belong to the lattice, so the cells that share them are spoiled too,
        // beyond those damaged above.
        pValues[8] = 999999.0;
        pValues[20] = std::nan("");
        pValues[50] = HUGE_VAL;
        // A tetrahedron with three nodes at one point: its cut points coincide.
        std::vector<qint64> qFlat = {100, 100, 100, 101};
        const qint64* pFlat = g.m_qGrid.AddConnectivity(std::move(qFlat));
        // Cell 1 is not a multiple of 5, so the loop above left it intact. The edges among its
        // three equal nodes have equal ends and are not cut, which leaves the edges to node 101.
        pCells[1].m_pNodes = pFlat;
        pCells[1].m_nNodeCount = 4;
        pCells[1].m_nElementType = 10;
        for (double dIso : {0.3, 1.0}) {
            const SPlainCut qPlain = PlainUnstructured(&g.m_qGrid, g.m_pValues.get(), dIso);
            QVERIFY(!qPlain.m_qPositions.empty());
            SIsoZoneResult r;
            CISOSurfaceSelectable::ExtractUnstructured(&g.m_qGrid, g.m_pValues.get(), dIso, r, 2);
            const QString sDifference = Difference(qPlain, r);
            QVERIFY2(sDifference.isEmpty(), qPrintable(sDifference));
        }
    }
};

// The test class is defined in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestISOSurfaceExtraction)
#include "tst_isosurfaceextraction.moc"
