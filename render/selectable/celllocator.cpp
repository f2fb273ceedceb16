/*
 * Finds the cells of an unstructured grid whose bounding boxes hold a given point.
 * BuildCellLocator makes one box per cell from the node positions and hands the boxes to
 * BuildCellTree, which sorts them by Morton code, cuts the sorted run into leaves of up to 16 and
 * stacks parent levels on top until one root is left. QueryCellTree then walks down from that root
 * and writes nothing to the tree, so a query needs a finished build that returned LocatorBuilt. A
 * hit only means that the cell's box holds the point, not that the cell itself does.
 */
#include "render/selectable/celllocator.h"

#include "grid/unstructuredgrid.h"
#include "render/selectable/unstructurednodes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

// The bound is the first argument of std::min and std::max, so a NaN coordinate compares false and
// leaves that axis as it was.
void SCellBox::Extend(const DVector3D& p)
{
    m_dMinX = std::min(m_dMinX, p.x);
    m_dMinY = std::min(m_dMinY, p.y);
    m_dMinZ = std::min(m_dMinZ, p.z);
    m_dMaxX = std::max(m_dMaxX, p.x);
    m_dMaxY = std::max(m_dMaxY, p.y);
    m_dMaxZ = std::max(m_dMaxZ, p.z);
}

void SCellBox::Extend(const SCellBox& b)
{
    m_dMinX = std::min(m_dMinX, b.m_dMinX);
    m_dMinY = std::min(m_dMinY, b.m_dMinY);
    m_dMinZ = std::min(m_dMinZ, b.m_dMinZ);
    m_dMaxX = std::max(m_dMaxX, b.m_dMaxX);
    m_dMaxY = std::max(m_dMaxY, b.m_dMaxY);
    m_dMaxZ = std::max(m_dMaxZ, b.m_dMaxZ);
}

double SCellBox::Diagonal() const
{
    // A box that was never extended is inverted, from 1e30 to -1e30. Without this test the squared
    // differences would turn it into a diagonal of about 3.5e30.
    if (m_dMinX > m_dMaxX || m_dMinY > m_dMaxY || m_dMinZ > m_dMaxZ)
        return 0.0;
    const double dx = m_dMaxX - m_dMinX, dy = m_dMaxY - m_dMinY, dz = m_dMaxZ - m_dMinZ;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

constexpr double MortonScale = 2097151.0; // 2^21 - 1

// The cell's 21-bit position along one axis; clamped, so that a box
// outside the global box (or not finite) cannot give an undefined cast.
quint64 MortonCoordinate(double dCentre, double dMin, double dExtent)
{
    // A centre of 5 in a range from 0 to 10 gives 0.5 * 2097151 = 1048575.5, cut to 1048575.
    const double q = (dCentre - dMin) / dExtent * MortonScale;
    // Written as a negation so that NaN, which fails every comparison, also ends up at 0.
    if (!(q > 0.0))
        return 0;
    if (q >= MortonScale)
        return quint64(MortonScale);
    return quint64(q) & 0x1FFFFF;
}

// Spreads the 21 low bits so that bit b lands on bit 3b.
quint64 SpreadBits(quint64 v)
{
    // For v = 3 the first four steps leave 3 unchanged; the last one makes 3 | 12 = 15 and masks
    // it to 9, that is bits 0 and 3.
    v &= 0x1FFFFF;
    v = (v | (v << 32)) & 0x1F00000000FFFFULL;
    v = (v | (v << 16)) & 0x1F0000FF0000FFULL;
    v = (v | (v << 8)) & 0x100F00F00F00F00FULL;
    v = (v | (v << 4)) & 0x10C30C30C30C30C3ULL;
    v = (v | (v << 2)) & 0x1249249249249249ULL;
    return v;
}

} // namespace

quint64 CellMortonCode(const SCellBox& b, const SCellBox& g, const double dExtent[3])
{
    const quint64 qx = MortonCoordinate((b.m_dMinX + b.m_dMaxX) * 0.5, g.m_dMinX, dExtent[0]);
    const quint64 qy = MortonCoordinate((b.m_dMinY + b.m_dMaxY) * 0.5, g.m_dMinY, dExtent[1]);
    const quint64 qz = MortonCoordinate((b.m_dMinZ + b.m_dMaxZ) * 0.5, g.m_dMinZ, dExtent[2]);
    // x takes bits 0, 3, 6 and so on, y the bits after them and z the next, so positions (1, 1, 0)
    // give code 3. Boxes close in space mostly get close codes, which keeps the leaf boxes small.
    return SpreadBits(qx) | (SpreadBits(qy) << 1) | (SpreadBits(qz) << 2);
}

void BuildCellTree(const std::vector<SCellBox>& qBoxes, SCellTree& t)
{
    t.m_qNodes.clear();
    t.m_qSortedCells.clear();
    t.m_qSortedBoxes.clear();
    t.m_nRoot = 0;
    t.m_nInnerLevels = 0;
    const qint64 n = qint64(qBoxes.size());
    if (n == 0)
        return;

    SCellBox g;
    for (const SCellBox& b : qBoxes)
        g.Extend(b);
    // A grid that is flat along an axis has extent 0 there. The lower limit avoids 0 / 0, and all
    // its cells get position 0 on that axis.
    const double dEps = 2.220446049250313e-16;
    const double dExtent[3] = {std::max(dEps, g.m_dMaxX - g.m_dMinX), std::max(dEps, g.m_dMaxY - g.m_dMinY),
                               std::max(dEps, g.m_dMaxZ - g.m_dMinZ)};
    std::vector<std::pair<quint64, qint64>> qCodes(static_cast<size_t>(n));
    for (qint64 c = 0; c < n; ++c)
        qCodes[size_t(c)] = std::make_pair(CellMortonCode(qBoxes[size_t(c)], g, dExtent), c);
    // Only the codes are compared, so the order among cells with equal codes is unspecified.
    std::sort(qCodes.begin(), qCodes.end(),
              [](const std::pair<quint64, qint64>& a, const std::pair<quint64, qint64>& b) { return a.first < b.first; });
    t.m_qSortedCells.resize(size_t(n));
    t.m_qSortedBoxes.resize(size_t(n));
    for (qint64 i = 0; i < n; ++i) {
        t.m_qSortedCells[size_t(i)] = qCodes[size_t(i)].second;
        t.m_qSortedBoxes[size_t(i)] = qBoxes[size_t(qCodes[size_t(i)].second)];
    }
    // Swapping with an empty vector releases the memory at once, which clear() would not do.
    std::vector<std::pair<quint64, qint64>>().swap(qCodes);

    const double dLeaves = std::ceil(double(n) * 0.0625);
    // The factor 16/15 sums the shrinking levels: 1000 cells give 63 leaves and room for 68 nodes,
    // just the 63 + 4 + 1 that are built.
    t.m_qNodes.reserve(size_t(std::ceil(dLeaves * 1.0666666666666667)));
    std::vector<qint64> qLevel;
    qLevel.reserve(size_t(dLeaves));
    for (qint64 j = 0; j < n; j += CellTreeFanOut) {
        SCellTreeNode s;
        s.m_bLeaf = true;
        s.m_nFirst = j;
        s.m_nEnd = std::min<qint64>(j + CellTreeFanOut, n);
        for (qint64 p = s.m_nFirst; p < s.m_nEnd; ++p)
            s.m_box.Extend(t.m_qSortedBoxes[size_t(p)]);
        qLevel.push_back(qint64(t.m_qNodes.size()));
        t.m_qNodes.push_back(s);
    }
    std::vector<qint64> qNext;
    while (qLevel.size() >= 2) {
        qNext.clear();
        for (size_t g0 = 0; g0 < qLevel.size(); g0 += CellTreeFanOut) {
            const size_t g1 = std::min(g0 + size_t(CellTreeFanOut), qLevel.size());
            SCellTreeNode s;
            // The nodes of one level are appended one after another, so a first and an end index
            // are enough to name the children. With 20 cells the leaves are nodes 0 and 1, and the
            // root is node 2 with children [0, 2).
            s.m_nFirst = qLevel[g0];
            s.m_nEnd = qLevel[g1 - 1] + 1;
            for (size_t k = g0; k < g1; ++k)
                s.m_box.Extend(t.m_qNodes[size_t(qLevel[k])].m_box);
            qNext.push_back(qint64(t.m_qNodes.size()));
            t.m_qNodes.push_back(s);
        }
        qLevel.swap(qNext);
        ++t.m_nInnerLevels;
    }
    // Up to 16 cells make a single leaf, which is then the root itself, with no inner level.
    t.m_nRoot = qLevel.front();
}

void QueryCellTree(const SCellTree& t, const DVector3D& p, std::vector<qint64>& qCells)
{
    qCells.clear();
    if (t.m_qNodes.empty())
        return;
    // Each inner level removes one entry and adds at most 16, a net 15, so 8 inner levels need at
    // most 1 + 8 * 15 = 121 entries.
    qint64 nStack[CellTreeStackSize];
    int nTop = 0;
    nStack[nTop++] = t.m_nRoot;
    while (nTop > 0) {
        const SCellTreeNode& s = t.m_qNodes[size_t(nStack[--nTop])];
        // A parent's box encloses those of its children, so skipping the whole subtree loses no
        // cell.
        if (!s.m_box.Contains(p))
            continue;
        if (s.m_bLeaf) {
            for (qint64 i = s.m_nFirst; i < s.m_nEnd; ++i)
                if (t.m_qSortedBoxes[size_t(i)].Contains(p))
                    qCells.push_back(t.m_qSortedCells[size_t(i)]);
            continue;
        }
        // Children go on the stack first to last, so the last is visited
        // next. A tree too deep for the stack is refused when it is built;
        // the bound is kept here all the same.
        for (qint64 c = s.m_nFirst; c < s.m_nEnd && nTop < CellTreeStackSize; ++c)
            nStack[nTop++] = c;
    }
}

LocatorBuild_e BuildCellLocator(SCellLocator& s)
{
    auto* pGrid = dynamic_cast<CUnstructuredGrid*>(s.m_pGrid);
    if (!pGrid || s.m_nItemId == -1)
        return LocatorFailed;
    CUnstructuredNodes sNodes;
    if (!sNodes.Attach(pGrid, s.m_qPositions))
        return LocatorFailed;
    const qint64 n = sNodes.CellCount();
    // Starts from unfilled boxes, so that a repeated build keeps nothing of the previous one. A
    // cell that yields no usable node keeps its inverted box and is never found.
    s.m_qCellBoxes.assign(size_t(n), SCellBox());
    for (qint64 c = 0; c < n; ++c) {
        SCellBox& b = s.m_qCellBoxes[size_t(c)];
        sNodes.ForEachNode(c, [&](const DVector3D& p) { b.Extend(p); });
    }
    BuildCellTree(s.m_qCellBoxes, s.m_cellTree);
    if (s.m_cellTree.m_nInnerLevels > CellTreeMaxInnerLevels)
        return LocatorTooDeep;
    return LocatorBuilt;
}

// Null is accepted. The pointer dangles afterwards, so no build or query may still be using the
// locator.
void ReleaseCellLocator(SCellLocator* pLocator)
{
    if (!pLocator)
        return;
    if (pLocator->m_pGrid)
        pLocator->m_pGrid->Dispose();
    pLocator->m_pGrid = nullptr;
    delete pLocator;
}
