/*
 * Sorts points, segments and triangles into a tree of boxes, so that a rectangle query can drop
 * whole boxes at once. Inserts append to pending lists in a store; the next query that needs the
 * nodes, or a change of bounds or axes, calls Build, which files what is pending from the root
 * down. A root tree owns the store, and the trees GetChild returns borrow it and stand for one
 * node each. Primitives are mostly 32-bit handles onto vertex numbers, with item objects made when
 * a pick or a listing returns them. Queries therefore write to the store, even the const ones, and
 * must not overlap on one store.
 */
#include "render/viewer/glitemtree.h"

#include "core/threadpool.h"
#include "render/drawable/glitem.h"
#include "render/viewer/picktests.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {
// A step below or above adds one to the depth, a step to the spanning child takes away an axis
// instead. From a root at depth 0 no path is longer than 12 steps (ten of depth and two axes, or
// nine and three), which bounds the recursions below.
constexpr qint64 MaxDepth = 10;
// The number keeps 30 bits, so one kind has room for 2^30 primitives. The insert methods make item
// objects for those past that.
constexpr quint32 HandleShift = 30;
constexpr quint32 HandleNumberMask = (1u << HandleShift) - 1;
constexpr double DefaultPointValue = 999999.0;

// The kind as a bit for the kind masks: 1 point, 2 segment, 4 triangle. Handle 0x80000005 has 2 in
// its top bits, so its kind bit is 4 and its number 5.
int HandleKind(quint32 nHandle)
{
    return 1 << (nHandle >> HandleShift);
}

quint32 HandleNumber(quint32 nHandle)
{
    return nHandle & HandleNumberMask;
}

double& At(DVector3D& v, qint64 nAxis)
{
    return nAxis == 0 ? v.x : (nAxis == 1 ? v.y : v.z);
}

double At(const DVector3D& v, qint64 nAxis)
{
    return nAxis == 0 ? v.x : (nAxis == 1 ? v.y : v.z);
}

// The split axis of a box: the longest allowed one.
qint8 ChooseAxis(const DVector3D& dMin, const DVector3D& dMax, quint8 nAllowed)
{
    // A later axis must be strictly longer to win, so ties go to the lower one: extents 2, 5, 5
    // with all axes allowed give axis 1. With no axis allowed the answer is 0, which CanSplit
    // keeps from being used.
    const double e[3] = {dMax.x - dMin.x, dMax.y - dMin.y, dMax.z - dMin.z};
    auto Allowed = [nAllowed](qint64 a) { return (nAllowed >> a) & 1; };
    qint64 nAxis = 0;
    if (Allowed(1) && (e[1] > e[0] || !Allowed(0)))
        nAxis = 1;
    // Compares with the winner so far, which may still be the disallowed axis 0; the last test
    // lets z replace it even when z is shorter.
    if (Allowed(2) && (e[2] > e[nAxis] || !Allowed(nAxis)))
        nAxis = 2;
    return qint8(nAxis);
}

// The middle of the box. It is not stored in the nodes but worked out from the box on the way
// down, so filing and picking have to start from the same root box to agree on the sides.
double SplitPosition(const DVector3D& dMin, const DVector3D& dMax, qint64 nAxis)
{
    return (At(dMin, nAxis) + At(dMax, nAxis)) * 0.5;
}

// A node of a pick tree. Its box follows from its parent's: the child below
// ends at the parent's split, the one above starts there, the spanning one
// has the parent's box.
struct SPickNode
{
    // Indexed by CGLItemTree's ChildBelow, ChildSpanning and ChildAbove; the values are node
    // numbers in the same vector, -1 where nothing was filed that way. Numbers stay right when the
    // vector grows, pointers would not.
    qint32 m_nChildren[3] = {-1, -1, -1};
    // Its compact primitives filed in bulk: a range of the filed list.
    quint32 m_nFirst = 0;
    // Zero while the node has no range. File gives a node one range at most, since other nodes'
    // ranges soon follow it in the filed list and it could not grow.
    quint32 m_nCount = 0;
    // Items and later primitives (SPickExtras), -1 when none.
    qint32 m_nExtras = -1;
    qint16 m_nDepth = 0;
    // One bit per axis, 7 for all three. A child inherits it, the spanning one without its
    // parent's split axis.
    quint8 m_nAxisAllowed = 7;
    qint8 m_nSplitAxis = 0;
    // The kinds of everything filed at this node or through it to its children; 0 means nothing
    // came this way.
    quint8 m_nKindMask = 0;
    // True while everything filed here or below was hidden, so also for an empty node. One visible
    // primitive clears it for good, until Reset.
    bool m_bAllHoles = true;

    // A node that can split passes on what is filed into it, one that cannot keeps it, however
    // many there are.
    bool CanSplit() const { return m_nDepth < MaxDepth && m_nAxisAllowed != 0; }
};

// Held apart from the nodes, so that the many nodes with neither items nor later handles pay one
// index for it.
struct SPickExtras
{
    // Inserted items (owned), then compact primitives filed after the
    // node's range.
    std::vector<CGLItem*> m_qItems;
    std::vector<quint32> m_qMore;
    // The list GetItems returns a reference to, made again at each call for the node.
    QVector<CGLItem*> m_qListed;
};

// Narrows the box in place from the parent's to the child's. Split on x, a box from 0 to 8 becomes
// 0 to 4 below and 4 to 8 above, and stays 0 to 8 for the spanning child.
void ChildBox(const SPickNode& n, int nChild, DVector3D& dMin, DVector3D& dMax)
{
    if (nChild == CGLItemTree::ChildSpanning)
        return;
    const double dSplit = SplitPosition(dMin, dMax, n.m_nSplitAxis);
    if (nChild == CGLItemTree::ChildBelow)
        At(dMax, n.m_nSplitAxis) = dSplit;
    else
        At(dMin, n.m_nSplitAxis) = dSplit;
}
} // namespace

// The compact primitives of one tree: vertices, and per kind the vertex
// indices of each primitive. A handle is the kind (0 point, 1 segment,
// 2 triangle) in its top two bits and the primitive's number below.
struct SPickStore
{
    // Given to item objects as they are made, so an object made before a change of the id keeps
    // the old one.
    qint64 m_nDrawableId = -1;
    // The root's box, from which Build files. SetBounds keeps it equal to the owning tree's own
    // box, which the picks start from.
    DVector3D m_dMin;
    DVector3D m_dMax;
    // Node 0 is the root. Nodes are appended and never moved to another number before Reset, so
    // m_qViews can be keyed by number.
    std::vector<SPickNode> m_qNodes;
    std::vector<std::unique_ptr<SPickExtras>> m_qExtras;
    // Handles of the leaves' ranges.
    std::vector<quint32> m_qFiled;
    // Inserted and not yet filed, in their order.
    std::vector<quint32> m_qPending;
    // Owned from Insert on; FileItem hands them to a node's extras, and Reset deletes those in
    // either place.
    std::vector<CGLItem*> m_qPendingItems;
    // Everything inserted, filed or still pending, so the root's GetCount needs no Build.
    qint64 m_nTotal = 0;
    // The first vertices' positions may be a list shared with the drawable;
    // the later ones are the store's own.
    QVector<DVector3D> m_qSharedPositions;
    std::vector<DVector3D> m_qPositions;
    // The first vertices may be a lattice's, whose payloads follow from
    // their number; then three 32-bit numbers per vertex while every
    // payload fits, else the payloads themselves.
    quint32 m_nLatticeVertices = 0;
    // At least 1, as Payload divides by it.
    qint64 m_nLatticeColumns = 1;
    std::vector<qint32> m_qNarrowPayloads;
    std::vector<IVector3D> m_qPayloads;
    bool m_bWidePayloads = false;
    // A vertex at or past the end is not hidden.
    std::vector<char> m_qHidden;
    // The first points may be consecutive vertices, the first triangles a
    // lattice's; the rest are listed.
    quint32 m_nRangePoints = 0;
    // Point n of the range is vertex m_nRangeFirst + n; with 10 range points, point 12 is entry 2
    // of m_qPoints.
    quint32 m_nRangeFirst = 0;
    std::vector<quint32> m_qPoints;
    // Empty while every point has the default value.
    std::vector<double> m_qPointValues;
    std::vector<quint32> m_qLines;
    quint32 m_nLatticeTriangles = 0;
    quint32 m_nLatticeFirst = 0;
    qint64 m_nLatticeTriangleColumns = 2;
    std::vector<quint32> m_qTriangles;
    // Objects made for picks and GetItems(), by handle.
    std::unordered_map<quint32, std::unique_ptr<CGLItem>> m_qMade;
    // Views of the nodes handed out by GetChild(), by node.
    std::unordered_map<qint32, std::unique_ptr<CGLItemTree>> m_qViews;

    quint64 VertexCount() const
    {
        return quint64(m_qSharedPositions.size()) + m_qPositions.size();
    }
    // Vertex numbers run through the shared list first and then through the store's own: with 100
    // shared, vertex 103 is m_qPositions[3]. The shared list must not grow once own vertices
    // exist, or their numbers would shift.
    const DVector3D& Position(quint32 v) const
    {
        const quint32 nShared = quint32(m_qSharedPositions.size());
        return v < nShared ? m_qSharedPositions.constData()[v] : m_qPositions[v - nShared];
    }
    bool Hidden(quint32 v) const { return v < m_qHidden.size() && m_qHidden[v]; }
    void SetHidden(quint32 v)
    {
        // Flags are stored up to the last hidden vertex. Hiding vertex 5 when two flags are held
        // pads to five and appends the sixth. The vertex must be at or past the end of the flags,
        // as the newest one is.
        if (m_qHidden.size() < size_t(v))
            m_qHidden.resize(v, 0);
        m_qHidden.push_back(1);
    }
    IVector3D Payload(quint32 v) const
    {
        // Row and column, both counted from 1: with 4 columns, vertex 6 gives (2, 3, 0).
        if (v < m_nLatticeVertices)
            return IVector3D(v / m_nLatticeColumns + 1, v % m_nLatticeColumns + 1, 0);
        // The lists begin after the lattice's vertices, which store no payload.
        v -= m_nLatticeVertices;
        if (m_bWidePayloads)
            return m_qPayloads[v];
        const qint32* p = m_qNarrowPayloads.data() + 3 * size_t(v);
        return IVector3D(p[0], p[1], p[2]);
    }
    void AddPayload(const IVector3D& n)
    {
        // The first payload with a part beyond 32 bits turns the whole list to the wide form, and
        // it stays wide until Reset.
        auto Fits = [](qint64 x) { return x >= INT32_MIN && x <= INT32_MAX; };
        if (!m_bWidePayloads && !(Fits(n.i) && Fits(n.j) && Fits(n.k))) {
            const size_t nCount = m_qNarrowPayloads.size() / 3;
            m_qPayloads.reserve(nCount + 1);
            // Payload still reads the narrow list here, so the flag may be set and the list
            // dropped only after this loop. The lattice count is added because Payload takes it
            // off again.
            for (size_t v = 0; v < nCount; ++v)
                m_qPayloads.push_back(Payload(quint32(v + m_nLatticeVertices)));
            m_qNarrowPayloads = std::vector<qint32>();
            m_bWidePayloads = true;
        }
        if (m_bWidePayloads) {
            m_qPayloads.push_back(n);
            return;
        }
        m_qNarrowPayloads.push_back(qint32(n.i));
        m_qNarrowPayloads.push_back(qint32(n.j));
        m_qNarrowPayloads.push_back(qint32(n.k));
    }
    quint32 PointCount() const { return m_nRangePoints + quint32(m_qPoints.size()); }
    quint32 TriangleCount() const { return m_nLatticeTriangles + quint32(m_qTriangles.size() / 3); }

    // The vertices of a handle; their count.
    int Vertices(quint32 nHandle, quint32* v) const
    {
        // The count returned also tells the kind (1 point, 2 segment, 3 triangle), and the callers
        // switch on it.
        const quint32 n = HandleNumber(nHandle);
        switch (nHandle >> HandleShift) {
        case 0:
            v[0] = n < m_nRangePoints ? m_nRangeFirst + n : m_qPoints[n - m_nRangePoints];
            return 1;
        case 1:
            v[0] = m_qLines[2 * size_t(n)];
            v[1] = m_qLines[2 * size_t(n) + 1];
            return 2;
        default:
            if (n < m_nLatticeTriangles) {
                // The cell's two triangles, as BuildLatticeIndices makes them.
                const quint32 nCell = n >> 1;
                // A row of nc vertices has nc - 1 cells of two triangles each. With 4 columns and
                // first vertex 0, triangle 9 lies in cell 4, which is row 1, column 1, so p is 5,
                // and being odd it has the vertices 9, 10, 5.
                const quint32 nc = quint32(m_nLatticeTriangleColumns);
                const quint32 nRow = nCell / (nc - 1);
                const quint32 p = m_nLatticeFirst + nRow * nc + (nCell - nRow * (nc - 1));
                v[0] = (n & 1) ? p + nc : p + 1;
                v[1] = p + nc + 1;
                v[2] = p;
            } else {
                const quint32* t = m_qTriangles.data() + 3 * size_t(n - m_nLatticeTriangles);
                v[0] = t[0];
                v[1] = t[1];
                v[2] = t[2];
            }
            return 3;
        }
    }
    bool HandleHidden(quint32 nHandle) const
    {
        // With no flag stored nothing can be hidden, which spares the vertex lookups. Otherwise
        // one hidden vertex hides the whole primitive.
        if (m_qHidden.empty())
            return false;
        quint32 v[3];
        const int nCount = Vertices(nHandle, v);
        for (int i = 0; i < nCount; ++i)
            if (Hidden(v[i]))
                return true;
        return false;
    }
    // The same sides as CGLPoint, CGLLine and CGLTriangle::GetSplitSide.
    double SplitSide(quint32 nHandle, qint64 nAxis, double dValue) const
    {
        quint32 v[3];
        const int nCount = Vertices(nHandle, v);
        const int a = int(nAxis);
        // The sign gives the side, negative below and positive above; 0 means spanning. A
        // primitive that merely touches the split plane spans too, as does a point on it.
        const double d0 = Position(v[0])[a] - dValue;
        switch (nCount) {
        case 1:
            return d0;
        case 2: {
            const double d1 = Position(v[1])[a] - dValue;
            // With the split at 4, a segment from 1 to 3 has -3 and -1, whose product is positive,
            // so it lies below. From 1 to 6 it has -3 and 2, and spans.
            return d0 * d1 > 0 ? d0 : 0.0;
        }
        default: {
            const double d1 = Position(v[1])[a] - dValue;
            const double d2 = Position(v[2])[a] - dValue;
            if ((d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0))
                return d0;
            return 0.0;
        }
        }
    }
    CGLItem* Made(quint32 nHandle)
    {
        // Made once per handle: later picks of the primitive return the same object, which the
        // store owns until Reset.
        std::unique_ptr<CGLItem>& p = m_qMade[nHandle];
        if (p)
            return p.get();
        quint32 v[3];
        const int nCount = Vertices(nHandle, v);
        const bool bHidden = HandleHidden(nHandle);
        DVector3D dPos[3];
        IVector3D nIdx[3];
        for (int i = 0; i < nCount; ++i) {
            dPos[i] = Position(v[i]);
            nIdx[i] = Payload(v[i]);
        }
        if (nCount == 1) {
            const quint32 n = HandleNumber(nHandle);
            // m_qPointValues is either empty or holds a value for each point, the range points
            // included, so the point's number indexes it directly.
            const double dValue = m_qPointValues.empty() ? DefaultPointValue : m_qPointValues[n];
            p.reset(new CGLPoint(m_nDrawableId, dPos[0], nIdx[0], dValue, bHidden));
        } else if (nCount == 2) {
            p.reset(new CGLLine(m_nDrawableId, dPos, nIdx, bHidden));
        } else {
            p.reset(new CGLTriangle(m_nDrawableId, dPos, nIdx, bHidden));
        }
        return p.get();
    }

    // The node's extras, made when missing. Each is allocated on its own, so a reference to one,
    // or to its m_qListed, outlives the growth of m_qExtras; a reference to a node would not
    // outlive a new node.
    SPickExtras& Extras(qint32 nNode)
    {
        if (m_qNodes[size_t(nNode)].m_nExtras < 0) {
            m_qNodes[size_t(nNode)].m_nExtras = qint32(m_qExtras.size());
            m_qExtras.push_back(std::make_unique<SPickExtras>());
        }
        return *m_qExtras[size_t(m_qNodes[size_t(nNode)].m_nExtras)];
    }
    const SPickExtras* FindExtras(qint32 nNode) const
    {
        const qint32 e = m_qNodes[size_t(nNode)].m_nExtras;
        return e < 0 ? nullptr : m_qExtras[size_t(e)].get();
    }

    // The child of a node, made when missing; the box becomes the child's.
    qint32 Child(qint32 nNode, int nChild, DVector3D& dMin, DVector3D& dMax)
    {
        return Child(m_qNodes, nNode, nChild, dMin, dMax);
    }
    static qint32 Child(std::vector<SPickNode>& m_qNodes, qint32 nNode, int nChild, DVector3D& dMin, DVector3D& dMax)
    {
        // Done before the lookup, so the caller's box is right for a child that exists too, and
        // ChooseAxis below sees the child's box.
        ChildBox(m_qNodes[size_t(nNode)], nChild, dMin, dMax);
        const qint32 nExisting = m_qNodes[size_t(nNode)].m_nChildren[nChild];
        if (nExisting >= 0)
            return nExisting;
        const SPickNode& n = m_qNodes[size_t(nNode)];
        SPickNode c;
        c.m_nAxisAllowed = n.m_nAxisAllowed;
        c.m_nDepth = n.m_nDepth;
        if (nChild == CGLItemTree::ChildSpanning)
            c.m_nAxisAllowed = quint8(c.m_nAxisAllowed & ~(1u << n.m_nSplitAxis));
        else
            ++c.m_nDepth;
        // After the axis mask is set: a child that spans its parent's split must not be split on
        // that axis again.
        c.m_nSplitAxis = ChooseAxis(dMin, dMax, c.m_nAxisAllowed);
        const qint32 nNew = qint32(m_qNodes.size());
        // May move the nodes, which ends the reference n; the link to the new child is therefore
        // written through the vector.
        m_qNodes.push_back(c);
        m_qNodes[size_t(nNode)].m_nChildren[nChild] = nNew;
        return nNew;
    }

    // A fresh subtree filed on another thread into nodes of its own (its
    // root a copy of the store's node), grafted in after.
    struct SSubtree
    {
        qint32 m_nNode = 0;
        DVector3D m_dMin;
        DVector3D m_dMax;
        // A copy, since Build frees the list the runs lie in before the subtrees are filed.
        std::vector<quint32> m_qHandles;
        std::vector<SPickNode> m_qNodes;
        std::vector<quint32> m_qFiled;
        // 0 while waiting, 1 once a thread has taken it; it never goes back.
        std::atomic<int> m_nState{0};
    };
    // Subtrees of at least this many primitives, and of at most a part of
    // the whole, are filed by the pool's threads.
    static constexpr size_t SubtreeFewest = 16384;
    static constexpr size_t SubtreeParts = 8;

    // Files the handles [pBegin, pEnd), in their order, into the node and
    // below it: into the store's nodes (qNodes, qFiled are its own,
    // pDeferred collects the fresh subtrees for other threads) or a
    // subtree's. Each node's handles are split in place into the runs of
    // its children (below, spanning, above, each in its order) through
    // qScratch: a pick tree of a few dozen primitives made three lists per
    // node it filed into.
    void File(std::vector<SPickNode>& qNodes, std::vector<quint32>& qFiled, qint32 nNode, DVector3D dMin,
              DVector3D dMax, quint32* pBegin, quint32* pEnd, std::vector<quint32>& qScratch,
              std::vector<std::shared_ptr<SSubtree>>* pDeferred, size_t nDeferAtMost)
    {
        // Tells the store's own nodes from a subtree's. A subtree's node numbers mean nothing in
        // m_qExtras, so its extras must not be looked up or made there.
        const bool bOwn = &qNodes == &m_qNodes;
        quint8 nKinds = 0;
        bool bAllHidden = true;
        // HandleHidden is asked until the first visible primitive; after that the answer for the
        // node is settled, while the kinds are still gathered.
        for (const quint32* h = pBegin; h != pEnd; ++h) {
            nKinds = quint8(nKinds | HandleKind(*h));
            if (bAllHidden && !HandleHidden(*h))
                bAllHidden = false;
        }
        SPickNode& n = qNodes[size_t(nNode)];
        n.m_nKindMask = quint8(n.m_nKindMask | nKinds);
        n.m_bAllHoles = n.m_bAllHoles && bAllHidden;
        if (!n.CanSplit()) {
            // A range is taken by a node that has neither range nor extras; otherwise the handles
            // join m_qMore, which ForEach visits last, so later handles stay after earlier ones. A
            // subtree's node gets its handles in one call and so takes a range, which keeps the
            // pool's threads out of the store's extras.
            if (n.m_nCount == 0 && (!bOwn || FindExtras(nNode) == nullptr)) {
                n.m_nFirst = quint32(qFiled.size());
                n.m_nCount = quint32(pEnd - pBegin);
                qFiled.insert(qFiled.end(), pBegin, pEnd);
            } else {
                std::vector<quint32>& q = Extras(nNode).m_qMore;
                q.insert(q.end(), pBegin, pEnd);
            }
            return;
        }
        // Copied here because Child may move the nodes further down, after which n no longer
        // holds.
        const qint64 nAxis = n.m_nSplitAxis;
        const double dSplit = SplitPosition(dMin, dMax, nAxis);
        // The side of each handle in the scratch, then the runs: below and
        // spanning from the front, above after them.
        const size_t nCount = size_t(pEnd - pBegin);
        if (qScratch.size() < nCount)
            qScratch.resize(nCount);
        // Indexed by the child constants, as m_nChildren is.
        size_t nSides[3] = {0, 0, 0};
        quint32* pSides = qScratch.data();
        for (size_t i = 0; i < nCount; ++i) {
            const double c = SplitSide(pBegin[i], nAxis, dSplit);
            const quint32 nSide =
                c < 0.0 ? CGLItemTree::ChildBelow : (c > 0.0 ? CGLItemTree::ChildAbove : CGLItemTree::ChildSpanning);
            pSides[i] = nSide;
            ++nSides[nSide];
        }
        // When one child takes everything, the handles already stand as its run and nothing is
        // moved.
        if (nSides[CGLItemTree::ChildBelow] != nCount && nSides[CGLItemTree::ChildAbove] != nCount
            && nSides[CGLItemTree::ChildSpanning] != nCount) {
            // A stable split: the handles going below stay at the front in
            // their order, the others move to the scratch behind the sides.
            if (qScratch.size() < 2 * nCount) {
                // Growing keeps the sides already written but may move them, so the pointer is
                // taken again.
                qScratch.resize(2 * nCount);
                pSides = qScratch.data();
            }
            quint32* pRest = pSides + nCount;
            const size_t nSpanningAt = nSides[CGLItemTree::ChildBelow];
            // The scratch gets the spanning handles first and those above after them, hence the
            // start of nAbove. Handles h0 to h4 with the sides below, above, spanning, above,
            // below end as h0 h4, h2, h1 h3.
            size_t nBelow = 0, nSpanning = 0, nAbove = nSides[CGLItemTree::ChildSpanning];
            for (size_t i = 0; i < nCount; ++i) {
                const quint32 h = pBegin[i];
                switch (pSides[i]) {
                case CGLItemTree::ChildBelow:
                    // nBelow never passes i, so no handle is overwritten before it is read.
                    pBegin[nBelow++] = h;
                    break;
                case CGLItemTree::ChildSpanning:
                    pRest[nSpanning++] = h;
                    break;
                default:
                    pRest[nAbove++] = h;
                    break;
                }
            }
            std::copy(pRest, pRest + (nCount - nSpanningAt), pBegin + nSpanningAt);
        }
        // The three runs do not overlap, so each child can reorder its own in place. The recursion
        // may overwrite the scratch, as the sides are not read again.
        quint32* pRuns[3];
        pRuns[CGLItemTree::ChildBelow] = pBegin;
        pRuns[CGLItemTree::ChildSpanning] = pBegin + nSides[CGLItemTree::ChildBelow];
        pRuns[CGLItemTree::ChildAbove] = pRuns[CGLItemTree::ChildSpanning] + nSides[CGLItemTree::ChildSpanning];
        for (int nChild : {CGLItemTree::ChildBelow, CGLItemTree::ChildSpanning, CGLItemTree::ChildAbove}) {
            const size_t nRun = nSides[nChild];
            if (nRun == 0)
                continue;
            DVector3D dChildMin = dMin, dChildMax = dMax;
            // Asked before Child makes the node, and through the vector, since an earlier child's
            // filing may have moved it.
            const bool bFresh = qNodes[size_t(nNode)].m_nChildren[nChild] < 0;
            const qint32 c = Child(qNodes, nNode, nChild, dChildMin, dChildMax);
            // Fresh nodes alone are handed over, because the graft later replaces the whole node.
            // Subtrees pass no pDeferred, so they are filed by one thread without further
            // splitting off.
            if (pDeferred && bFresh && nRun >= SubtreeFewest && nRun <= nDeferAtMost) {
                auto p = std::make_shared<SSubtree>();
                p->m_nNode = c;
                p->m_dMin = dChildMin;
                p->m_dMax = dChildMax;
                p->m_qHandles.assign(pRuns[nChild], pRuns[nChild] + nRun);
                pDeferred->push_back(std::move(p));
                continue;
            }
            File(qNodes, qFiled, c, dChildMin, dChildMax, pRuns[nChild], pRuns[nChild] + nRun, qScratch, pDeferred,
                 nDeferAtMost);
        }
    }

    void FileSubtree(SSubtree& t)
    {
        // Starts from the node's depth, axes and flags. Threads may read the store's nodes here
        // because nothing is added to them until all subtrees are filed.
        t.m_qNodes.push_back(m_qNodes[size_t(t.m_nNode)]);
        std::vector<quint32> q = std::move(t.m_qHandles);
        std::vector<quint32> qScratch;
        qScratch.reserve(2 * q.size());
        File(t.m_qNodes, t.m_qFiled, 0, t.m_dMin, t.m_dMax, q.data(), q.data() + q.size(), qScratch, nullptr, 0);
    }

    // Files the subtrees on the pool's threads and the calling one (which
    // takes those no thread has started), then grafts them in.
    void FileSubtrees(std::vector<std::shared_ptr<SSubtree>>& qSubtrees)
    {
        struct SBatch
        {
            std::mutex m_qMutex;
            std::condition_variable m_qDone;
            int m_nLeft = 0;
        };
        // Shared with the queued jobs, as one of them may start after this method has returned.
        auto pBatch = std::make_shared<SBatch>();
        pBatch->m_nLeft = int(qSubtrees.size());
        // A thread that starts after the caller took every subtree touches
        // only its own share of the subtree and the batch.
        auto Run = [this, pBatch](const std::shared_ptr<SSubtree>& t) {
            // Whoever turns the state from 0 to 1 files the subtree, and the other thread leaves
            // at once, so each is filed and counted down once.
            int nWaiting = 0;
            if (!t->m_nState.compare_exchange_strong(nWaiting, 1))
                return;
            FileSubtree(*t);
            // The lock that guards the count also makes the finished subtree's nodes and handles
            // visible to the caller once it wakes.
            std::lock_guard<std::mutex> qLock(pBatch->m_qMutex);
            if (--pBatch->m_nLeft == 0)
                pBatch->m_qDone.notify_all();
        };
        // The first subtree is not queued, as the calling thread takes it straight away.
        for (size_t i = 1; i < qSubtrees.size(); ++i) {
            std::shared_ptr<SSubtree> t = qSubtrees[i];
            GlobalThreadPool()->start(QRunnable::create([Run, t]() { Run(t); }));
        }
        // Because the caller tries each subtree itself, it waits below just for those a thread is
        // already filing, even when the pool has no free thread.
        for (const auto& t : qSubtrees)
            Run(t);
        {
            std::unique_lock<std::mutex> qLock(pBatch->m_qMutex);
            pBatch->m_qDone.wait(qLock, [&]() { return pBatch->m_nLeft == 0; });
        }
        for (const auto& t : qSubtrees) {
            // Subtree node 0 goes into the place its node already has, so node 1 is the first one
            // appended: with 10 nodes in the store, node 1 becomes 10 and the offset is 9. Both
            // offsets are read before this subtree's nodes and handles are added.
            const qint32 nOffset = qint32(m_qNodes.size()) - 1;
            const quint32 nFiledOffset = quint32(m_qFiled.size());
            auto Graft = [&](SPickNode n) {
                for (qint32& c : n.m_nChildren)
                    if (c >= 0)
                        c += nOffset;
                if (n.m_nCount > 0)
                    n.m_nFirst += nFiledOffset;
                return n;
            };
            // Grafting goes in the order the subtrees were split off, so the node numbers do not
            // depend on which thread finished first.
            m_qNodes[size_t(t->m_nNode)] = Graft(t->m_qNodes.front());
            for (size_t i = 1; i < t->m_qNodes.size(); ++i)
                m_qNodes.push_back(Graft(t->m_qNodes[i]));
            m_qFiled.insert(m_qFiled.end(), t->m_qFiled.begin(), t->m_qFiled.end());
        }
    }

    // Files one inserted item.
    void FileItem(CGLItem* pItem)
    {
        qint32 nNode = 0;
        DVector3D dMin = m_dMin, dMax = m_dMax;
        for (;;) {
            // Fetched again on each round, as Child may have moved the nodes. The flags are
            // updated on the whole path, since NodePasses prunes by them from the root down.
            SPickNode& n = m_qNodes[size_t(nNode)];
            n.m_bAllHoles = n.m_bAllHoles && pItem->m_bHidden;
            n.m_nKindMask = quint8(n.m_nKindMask | pItem->m_nKind);
            if (!n.CanSplit())
                break;
            const double c = pItem->GetSplitSide(n.m_nSplitAxis, SplitPosition(dMin, dMax, n.m_nSplitAxis));
            const int nChild = c < 0.0 ? CGLItemTree::ChildBelow : (c > 0.0 ? CGLItemTree::ChildAbove : CGLItemTree::ChildSpanning);
            nNode = Child(nNode, nChild, dMin, dMax);
        }
        Extras(nNode).m_qItems.push_back(pItem);
    }

    // Files what is pending and empties the lists; with nothing pending it costs next to nothing,
    // so the queries call it each time. The compact primitives go before the items, as a graft
    // would overwrite extras an item had given to a node waiting for its subtree.
    void Build()
    {
        if (!m_qPending.empty()) {
            std::vector<quint32> q;
            q.swap(m_qPending);
            std::vector<std::shared_ptr<SSubtree>> qSubtrees;
            // Subtrees are split off from 131,072 pending handles on: an eighth of that is 16,384,
            // the fewest a subtree may have. With 100,000 the limit is 12,500 and this thread
            // files everything.
            const size_t nDeferAtMost = q.size() / SubtreeParts;
            // The scratch takes a node's sides and the handles moved behind
            // them: at most twice the handles, made once.
            std::vector<quint32> qScratch;
            qScratch.reserve(2 * q.size());
            File(m_qNodes, m_qFiled, 0, m_dMin, m_dMax, q.data(), q.data() + q.size(), qScratch, &qSubtrees,
                 nDeferAtMost);
            // The deferred subtrees hold copies of their handles: the whole
            // list and its scratch go before they are filed.
            std::vector<quint32>().swap(qScratch);
            std::vector<quint32>().swap(q);
            if (!qSubtrees.empty())
                FileSubtrees(qSubtrees);
        }
        for (CGLItem* p : m_qPendingItems)
            FileItem(p);
        m_qPendingItems = std::vector<CGLItem*>();
    }

    void Push(quint32 nHandle)
    {
        m_qPending.push_back(nHandle);
        ++m_nTotal;
    }

    // Deletes the items, the nodes below the root and the primitives.
    void Reset()
    {
        // Inserted items are plain pointers, so they must be deleted before the assignment below
        // drops them. The objects from Made and the views from GetChild go with that assignment,
        // so pointers to them end here.
        for (const auto& e : m_qExtras)
            for (CGLItem* p : e->m_qItems)
                delete p;
        for (CGLItem* p : m_qPendingItems)
            delete p;
        SPickNode qRoot = m_qNodes.empty() ? SPickNode() : m_qNodes.front();
        const DVector3D dMin = m_dMin, dMax = m_dMax;
        *this = SPickStore();
        m_dMin = dMin;
        m_dMax = dMax;
        // The root keeps its depth, axes and split axis, and the store its box, so the tree can be
        // filled again without being set up anew. The kinds and the holes flag start afresh.
        SPickNode r;
        r.m_nDepth = qRoot.m_nDepth;
        r.m_nAxisAllowed = qRoot.m_nAxisAllowed;
        r.m_nSplitAxis = qRoot.m_nSplitAxis;
        m_qNodes.push_back(r);
    }

    bool NodePasses(qint32 nNode, qint64 nKindMask, bool bIncludeHoles) const
    {
        const SPickNode& n = m_qNodes[size_t(nNode)];
        // Nothing was inserted through this node: it can hit nothing, also
        // for a query that accepts every kind and holes.
        if (n.m_nKindMask == 0)
            return false;
        // Hidden primitives count as holes: a node with nothing else is skipped unless holes are
        // asked for.
        if (!bIncludeHoles && n.m_bAllHoles)
            return false;
        // A negative mask accepts every kind. Otherwise sharing one kind is enough to go down, and
        // the primitives are tested one by one.
        return nKindMask < 0 || (n.m_nKindMask & nKindMask) != 0;
    }
    bool CompactPasses(quint32 nHandle, qint64 nKindMask, bool bIncludeHoles) const
    {
        if (!bIncludeHoles && HandleHidden(nHandle))
            return false;
        const int nKind = HandleKind(nHandle);
        return nKindMask < 0 || (nKind & nKindMask) == nKind;
    }
    static bool Passes(const CGLItem* pItem, qint64 nKindMask, bool bIncludeHoles)
    {
        if (pItem->m_bHidden && !bIncludeHoles)
            return false;
        // Stricter than the node's test: the mask must hold all of the item's kind bits.
        return nKindMask < 0 || (pItem->m_nKind & nKindMask) == pItem->m_nKind;
    }
    bool CompactInRectangle(quint32 nHandle, const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh) const
    {
        quint32 v[3];
        switch (Vertices(nHandle, v)) {
        case 1:
            return PickTestPointInRectangle(m, dLow, dHigh, Position(v[0]));
        case 2:
            return PickTestSegmentInRectangle(m, dLow, dHigh, Position(v[0]), Position(v[1]));
        default:
            return PickTestTriangleInRectangle(m, dLow, dHigh, Position(v[0]), Position(v[1]), Position(v[2]));
        }
    }

    // Calls fn for the node's items, then its compact primitives (as
    // handles) in their order, until it answers true.
    template <typename FItem, typename FHandle>
    bool ForEach(qint32 nNode, const FItem& fnItem, const FHandle& fnHandle) const
    {
        // Both callbacks may call Made, which changes neither the nodes nor the lists walked here.
        // They must not insert or file.
        const SPickNode& n = m_qNodes[size_t(nNode)];
        const SPickExtras* e = FindExtras(nNode);
        if (e)
            for (CGLItem* p : e->m_qItems)
                if (fnItem(p))
                    return true;
        for (quint32 i = 0; i < n.m_nCount; ++i)
            if (fnHandle(m_qFiled[n.m_nFirst + i]))
                return true;
        if (e)
            for (quint32 h : e->m_qMore)
                if (fnHandle(h))
                    return true;
        return false;
    }

    // Goes through the node itself and then its children depth first, below, spanning, above. The
    // first match is first in that order, not in the order of insertion. It makes no test against
    // a rectangle.
    CGLItem* FirstMatching(qint32 nNode, qint64 nKindMask, bool bIncludeHoles)
    {
        CGLItem* pFound = nullptr;
        ForEach(
            nNode, [&](CGLItem* p) { return Passes(p, nKindMask, bIncludeHoles) && (pFound = p); },
            [&](quint32 h) { return CompactPasses(h, nKindMask, bIncludeHoles) && (pFound = Made(h)); });
        if (pFound)
            return pFound;
        for (int nChild : {CGLItemTree::ChildBelow, CGLItemTree::ChildSpanning, CGLItemTree::ChildAbove}) {
            const qint32 c = m_qNodes[size_t(nNode)].m_nChildren[nChild];
            if (c >= 0)
                if (CGLItem* p = FirstMatching(c, nKindMask, bIncludeHoles))
                    return p;
        }
        return nullptr;
    }

    // The first hit below the node, or with bAny any hit (the result is then
    // a non-null marker, not an item).
    CGLItem* Pick(qint32 nNode, DVector3D dMin, DVector3D dMax, const DMatrix4x4& m, const DVector3D& dLow,
                  const DVector3D& dHigh, qint64 nKindMask, bool bIncludeHoles, bool bAny)
    {
        if (!NodePasses(nNode, nKindMask, bIncludeHoles))
            return nullptr;
        // 0 drops the node with all below it; 2 lets the matches below be taken without a test of
        // their own; for other answers the primitives and the children are tested singly.
        const int nBox = PickTestBoxInRectangle(m, dLow, dHigh, dMin, dMax);
        if (nBox == 0)
            return nullptr;
        // The store's own address serves as the marker, which is never null. It must not be
        // followed or handed out as an item; HitsAny just compares it with null.
        CGLItem* const pAny = reinterpret_cast<CGLItem*>(this);
        if (nBox == 2)
            return bAny ? pAny : FirstMatching(nNode, nKindMask, bIncludeHoles);
        CGLItem* pFound = nullptr;
        const double pLow[2] = {dLow.x, dLow.y}, pHigh[2] = {dHigh.x, dHigh.y};
        ForEach(
            nNode,
            [&](CGLItem* p) {
                return Passes(p, nKindMask, bIncludeHoles) && p->IsInRectangle(m, pLow, pHigh) && (pFound = p);
            },
            [&](quint32 h) {
                // The cheap tests come first, and an object is made for a hit alone. With bAny
                // none is made at all.
                return CompactPasses(h, nKindMask, bIncludeHoles) && CompactInRectangle(h, m, dLow, dHigh)
                    && (pFound = bAny ? pAny : Made(h));
            });
        if (pFound)
            return pFound;
        // May be held across the recursion, since picking adds no nodes.
        const SPickNode& n = m_qNodes[size_t(nNode)];
        for (int nChild : {CGLItemTree::ChildBelow, CGLItemTree::ChildSpanning, CGLItemTree::ChildAbove}) {
            const qint32 c = n.m_nChildren[nChild];
            if (c < 0)
                continue;
            DVector3D dChildMin = dMin, dChildMax = dMax;
            // Narrowed as Child did when filing, so the box tested is the one the primitives were
            // sorted by.
            ChildBox(n, nChild, dChildMin, dChildMax);
            if (CGLItem* p = Pick(c, dChildMin, dChildMax, m, dLow, dHigh, nKindMask, bIncludeHoles, bAny))
                return p;
        }
        return nullptr;
    }

    // Walks the subtree, which the views need; the owning tree has m_nTotal.
    qint64 Count(qint32 nNode) const
    {
        const SPickNode& n = m_qNodes[size_t(nNode)];
        qint64 nCount = n.m_nCount;
        if (const SPickExtras* e = FindExtras(nNode))
            nCount += qint64(e->m_qItems.size() + e->m_qMore.size());
        for (qint32 c : n.m_nChildren)
            if (c >= 0)
                nCount += Count(c);
        return nCount;
    }
};

CGLItemTree::CGLItemTree(qint64 nDepth) : m_pOwnStore(std::make_unique<SPickStore>()), m_pStore(m_pOwnStore.get())
{
    SPickNode r;
    // Capped at 16,384, which fits the 16 bits of the node and is still past MaxDepth. Uncapped, a
    // depth of 40,000 would turn negative and let the node split.
    r.m_nDepth = qint16(std::min<qint64>(nDepth, 1 << 14));
    m_pStore->m_qNodes.push_back(r);
}

// A view of one node: it borrows the store and owns nothing, so it is valid no longer than the
// store's content.
CGLItemTree::CGLItemTree(SPickStore* pStore, qint32 nNode, const DVector3D& dMin, const DVector3D& dMax)
    : m_pStore(pStore), m_nNode(nNode), m_dMin(dMin), m_dMax(dMax)
{
}

CGLItemTree::~CGLItemTree()
{
    // Freeing the store alone would leave its inserted items undeleted. A view has no store of its
    // own and leaves the shared one be.
    if (m_pOwnStore)
        m_pOwnStore->Reset();
}

void CGLItemTree::Clear()
{
    // Does nothing on a view.
    if (m_pOwnStore)
        m_pOwnStore->Reset();
}

// The views GetChild made point at their store, not at the tree, and so move along with it. The
// node numbers are not swapped, so both trees must stand at the same node, as two roots do.
void CGLItemTree::Swap(CGLItemTree& qOther)
{
    std::swap(m_pOwnStore, qOther.m_pOwnStore);
    std::swap(m_pStore, qOther.m_pStore);
    std::swap(m_dMin, qOther.m_dMin);
    std::swap(m_dMax, qOther.m_dMax);
}

void CGLItemTree::SetBounds(const DVector3D& dMin, const DVector3D& dMax)
{
    // What was inserted is filed by the box it was inserted under.
    Build();
    m_dMin = dMin;
    m_dMax = dMax;
    SPickNode& n = Store().m_qNodes[size_t(m_nNode)];
    // The one place where a root's split axis follows from its box and allowed axes.
    n.m_nSplitAxis = ChooseAxis(dMin, dMax, n.m_nAxisAllowed);
    if (m_pOwnStore) {
        // Filing starts from the store's box, picks and views from the tree's; they have to be the
        // same or the split positions differ.
        m_pOwnStore->m_dMin = dMin;
        m_pOwnStore->m_dMax = dMax;
    }
}

void CGLItemTree::SetBounds(const double* pMin, const double* pMax)
{
    SetBounds(DVector3D(pMin[0], pMin[1], pMin[2]), DVector3D(pMax[0], pMax[1], pMax[2]));
}

void CGLItemTree::SetSplitEnabled(int nAxis, bool bEnabled)
{
    // Files what is pending under the axes it was inserted under. The node's split axis is left as
    // it is until SetBounds chooses again, so axes are best set before the bounds.
    Build();
    SPickNode& n = Store().m_qNodes[size_t(m_nNode)];
    n.m_nAxisAllowed = quint8(bEnabled ? (n.m_nAxisAllowed | (1u << nAxis)) : (n.m_nAxisAllowed & ~(1u << nAxis)));
}

qint64 CGLItemTree::GetDepth() const
{
    return Store().m_qNodes[size_t(m_nNode)].m_nDepth;
}

int CGLItemTree::GetSplitAxis() const
{
    return Store().m_qNodes[size_t(m_nNode)].m_nSplitAxis;
}

double CGLItemTree::GetSplitValue() const
{
    return SplitPosition(m_dMin, m_dMax, GetSplitAxis());
}

bool CGLItemTree::IsAllHoles() const
{
    // The flag is kept up by filing, so pending primitives must be filed before it is read. An
    // empty tree answers true.
    Store().Build();
    return Store().m_qNodes[size_t(m_nNode)].m_bAllHoles;
}

qint64 CGLItemTree::GetKindMask() const
{
    Store().Build();
    return Store().m_qNodes[size_t(m_nNode)].m_nKindMask;
}

void CGLItemTree::Build()
{
    Store().Build();
}

// Takes ownership of the item; null is ignored. It is filed at the next Build, from the root, also
// when inserted through a view.
void CGLItemTree::Insert(CGLItem* pItem)
{
    if (!pItem)
        return;
    Store().m_qPendingItems.push_back(pItem);
    ++Store().m_nTotal;
}

void CGLItemTree::SetDrawableId(qint64 nDrawableId)
{
    Store().m_nDrawableId = nDrawableId;
}

quint32 CGLItemTree::AddVertex(const DVector3D& dPosition, const IVector3D& nPayload, bool bHidden)
{
    SPickStore& s = Store();
    // Read before the position is added, as it is the new vertex's number. That number is what the
    // insert methods take.
    const quint32 nVertex = quint32(s.VertexCount());
    s.AddPayload(nPayload);
    s.m_qPositions.push_back(dPosition);
    if (bHidden)
        s.SetHidden(nVertex);
    return nVertex;
}

namespace {
void AddHidden(SPickStore& s, quint32 nFirst, const QVector<char>& qHidden)
{
    const auto it = std::find_if(qHidden.begin(), qHidden.end(), [](char c) { return c != 0; });
    // With no hidden vertex nothing is stored, so m_qHidden can stay empty and HandleHidden
    // answers at once.
    if (it == qHidden.end())
        return;
    // Fills the flags of the earlier vertices up to nFirst, so that the new ones land on their own
    // numbers. The list must not be longer than its positions, or its end would mark vertices
    // added later.
    s.m_qHidden.resize(nFirst, 0);
    s.m_qHidden.insert(s.m_qHidden.end(), qHidden.begin(), qHidden.end());
}
} // namespace

quint32 CGLItemTree::AddVertices(const QVector<DVector3D>& qPositions, const QVector<IVector3D>& qPayloads,
                                 const QVector<char>& qHidden)
{
    SPickStore& s = Store();
    const quint32 nFirst = quint32(s.VertexCount());
    // The first list is shared with the caller's by QVector's implicit sharing, with no copy of
    // the positions; later ones are appended to the store's own.
    if (nFirst == 0)
        s.m_qSharedPositions = qPositions;
    else
        s.m_qPositions.insert(s.m_qPositions.end(), qPositions.begin(), qPositions.end());
    if (!s.m_bWidePayloads)
        s.m_qNarrowPayloads.reserve(s.m_qNarrowPayloads.size() + 3 * size_t(qPayloads.size()));
    // One payload per position is needed: payloads are found by vertex number, so a missing one
    // would shift those of later vertices.
    for (const IVector3D& n : qPayloads)
        s.AddPayload(n);
    AddHidden(s, nFirst, qHidden);
    return nFirst;
}

quint32 CGLItemTree::AddLatticeVertices(const QVector<DVector3D>& qPositions, qint64 nColumns,
                                        const QVector<char>& qHidden)
{
    SPickStore& s = Store();
    const qint64 nc = std::max<qint64>(nColumns, 1);
    // Payloads are left unstored for the lowest vertex numbers alone. In a store that has vertices
    // already they are written out by the same rule: with 3 columns, v = 4 gives (2, 2, 0).
    if (s.VertexCount() != 0) {
        QVector<IVector3D> qPayloads(qPositions.size());
        for (int v = 0; v < qPositions.size(); ++v)
            qPayloads[v] = IVector3D(v / nc + 1, v % nc + 1, 0);
        return AddVertices(qPositions, qPayloads, qHidden);
    }
    s.m_qSharedPositions = qPositions;
    s.m_nLatticeVertices = quint32(qPositions.size());
    s.m_nLatticeColumns = nc;
    AddHidden(s, 0, qHidden);
    return 0;
}

void CGLItemTree::InsertPoint(quint32 nVertex, double dValue)
{
    SPickStore& s = Store();
    // Past the handles' numbers the point becomes an inserted item, which is picked like the
    // others but takes far more memory.
    const quint64 n = s.PointCount();
    if (n > HandleNumberMask) {
        Insert(new CGLPoint(s.m_nDrawableId, s.Position(nVertex), s.Payload(nVertex), dValue, s.Hidden(nVertex)));
        return;
    }
    s.m_qPoints.push_back(nVertex);
    // The first value other than the default fills in defaults for the points before it: for the
    // third point, two defaults and then its value.
    if (dValue != DefaultPointValue && s.m_qPointValues.empty())
        s.m_qPointValues.assign(n, DefaultPointValue);
    // The second test is for the very first point: filling in zero defaults leaves the list empty,
    // yet its value must be stored.
    if (!s.m_qPointValues.empty() || dValue != DefaultPointValue)
        s.m_qPointValues.push_back(dValue);
    s.Push(quint32(n));
}

void CGLItemTree::InsertPoints(quint32 nFirst, quint32 nCount)
{
    SPickStore& s = Store();
    // The range covers point numbers from 0, so it needs a store without points; otherwise they
    // are listed one by one.
    if (s.PointCount() != 0 || quint64(nCount) > HandleNumberMask + 1ull) {
        for (quint32 i = 0; i < nCount; ++i)
            InsertPoint(nFirst + i);
        return;
    }
    s.m_nRangePoints = nCount;
    s.m_nRangeFirst = nFirst;
    s.m_qPending.reserve(s.m_qPending.size() + nCount);
    for (quint32 i = 0; i < nCount; ++i)
        s.Push(i);
}

// The vertices must be added already: filing reads their positions and flags, and an overflowing
// line reads them at once.
void CGLItemTree::InsertLine(quint32 a, quint32 b)
{
    SPickStore& s = Store();
    const quint64 n = s.m_qLines.size() / 2;
    if (n > HandleNumberMask) {
        const DVector3D dPos[2] = {s.Position(a), s.Position(b)};
        const IVector3D nIdx[2] = {s.Payload(a), s.Payload(b)};
        Insert(new CGLLine(s.m_nDrawableId, dPos, nIdx, s.Hidden(a) || s.Hidden(b)));
        return;
    }
    s.m_qLines.push_back(a);
    s.m_qLines.push_back(b);
    s.Push((1u << HandleShift) | quint32(n));
}

void CGLItemTree::InsertTriangle(quint32 a, quint32 b, quint32 c)
{
    SPickStore& s = Store();
    const quint64 n = s.TriangleCount();
    if (n > HandleNumberMask) {
        const DVector3D dPos[3] = {s.Position(a), s.Position(b), s.Position(c)};
        const IVector3D nIdx[3] = {s.Payload(a), s.Payload(b), s.Payload(c)};
        Insert(new CGLTriangle(s.m_nDrawableId, dPos, nIdx, s.Hidden(a) || s.Hidden(b) || s.Hidden(c)));
        return;
    }
    s.m_qTriangles.push_back(a);
    s.m_qTriangles.push_back(b);
    s.m_qTriangles.push_back(c);
    s.Push((2u << HandleShift) | quint32(n));
}

void CGLItemTree::InsertLatticeTriangles(quint32 nFirst, qint64 nRows, qint64 nColumns)
{
    if (nRows < 2 || nColumns < 2)
        return;
    SPickStore& s = Store();
    // Two triangles per cell: 3 rows of 4 columns have 2 * 3 cells, so 12 triangles.
    const qint64 nCount = 2 * (nRows - 1) * (nColumns - 1);
    if (s.TriangleCount() != 0 || nCount > qint64(HandleNumberMask) + 1) {
        for (qint64 r = 0; r + 1 < nRows; ++r)
            for (qint64 c = 0; c + 1 < nColumns; ++c) {
                const quint32 p = nFirst + quint32(r * nColumns + c);
                // The same corners in the same order as Vertices works out for even and odd
                // triangle numbers; the two must be changed together.
                InsertTriangle(p + 1, p + quint32(nColumns) + 1, p);
                InsertTriangle(p + quint32(nColumns), p + quint32(nColumns) + 1, p);
            }
        return;
    }
    s.m_nLatticeTriangles = quint32(nCount);
    s.m_nLatticeFirst = nFirst;
    s.m_nLatticeTriangleColumns = nColumns;
    s.m_qPending.reserve(s.m_qPending.size() + size_t(nCount));
    // The triangles' numbers run row by row through the cells, from 0, which is what lets Vertices
    // find the corners without stored indices.
    for (quint32 t = 0; t < quint32(nCount); ++t)
        s.Push((2u << HandleShift) | t);
}

void CGLItemTree::ReservePrimitives(qint64 nPoints, qint64 nLines, qint64 nTriangles)
{
    SPickStore& s = Store();
    // Counts below zero ask for no room. Lines and triangles take two and three indices each but
    // one pending handle.
    auto Room = [](qint64 n) { return size_t(std::max<qint64>(n, 0)); };
    s.m_qPoints.reserve(s.m_qPoints.size() + Room(nPoints));
    s.m_qLines.reserve(s.m_qLines.size() + 2 * Room(nLines));
    s.m_qTriangles.reserve(s.m_qTriangles.size() + 3 * Room(nTriangles));
    s.m_qPending.reserve(s.m_qPending.size() + Room(nPoints) + Room(nLines) + Room(nTriangles));
}

// Gives back spare capacity. Handles and node numbers stay as they are, so views and made objects
// remain valid.
void CGLItemTree::Squeeze()
{
    SPickStore& s = Store();
    s.m_qPositions.shrink_to_fit();
    s.m_qNarrowPayloads.shrink_to_fit();
    s.m_qPayloads.shrink_to_fit();
    s.m_qHidden.shrink_to_fit();
    s.m_qPoints.shrink_to_fit();
    s.m_qPointValues.shrink_to_fit();
    s.m_qLines.shrink_to_fit();
    s.m_qTriangles.shrink_to_fit();
    s.m_qPending.shrink_to_fit();
    s.m_qFiled.shrink_to_fit();
    s.m_qNodes.shrink_to_fit();
    for (const auto& e : s.m_qExtras)
        e->m_qMore.shrink_to_fit();
}

const QVector<CGLItem*>& CGLItemTree::GetItems() const
{
    SPickStore& s = Store();
    s.Build();
    const SPickNode& n = s.m_qNodes[size_t(m_nNode)];
    const SPickExtras* e = s.FindExtras(m_nNode);
    // With no compact primitives at the node the items are listed as they are and no object is
    // made. Primitives further down belong to the children's lists.
    if (n.m_nCount == 0 && (!e || e->m_qMore.empty())) {
        if (e) {
            SPickExtras& x = s.Extras(m_nNode);
            x.m_qListed = QVector<CGLItem*>(x.m_qItems.begin(), x.m_qItems.end());
            return x.m_qListed;
        }
        static const QVector<CGLItem*> qNone;
        return qNone;
    }
    QVector<CGLItem*> qListed;
    s.ForEach(
        m_nNode,
        [&](CGLItem* p) {
            qListed.append(p);
            return false;
        },
        [&](quint32 h) {
            qListed.append(s.Made(h));
            return false;
        });
    // May add extras to a node that had none, to hold the list. The reference returned is good
    // until the next call for this node or until Clear.
    SPickExtras& x = s.Extras(m_nNode);
    x.m_qListed = qListed;
    return x.m_qListed;
}

const CGLItemTree* CGLItemTree::GetChild(int nChild) const
{
    SPickStore& s = Store();
    s.Build();
    const SPickNode& n = s.m_qNodes[size_t(m_nNode)];
    const qint32 c = n.m_nChildren[nChild];
    if (c < 0)
        return nullptr;
    // One view per node, owned by the store, so repeated calls return the same pointer.
    std::unique_ptr<CGLItemTree>& p = s.m_qViews[c];
    if (!p) {
        DVector3D dMin = m_dMin, dMax = m_dMax;
        ChildBox(n, nChild, dMin, dMax);
        p.reset(new CGLItemTree(m_pStore, c, dMin, dMax));
    }
    return p.get();
}

qint64 CGLItemTree::GetCount() const
{
    // The counter includes what is pending, so a tree still being filled can be asked its count
    // without being filed.
    if (m_pOwnStore)
        return m_pOwnStore->m_nTotal;
    Store().Build();
    return Store().Count(m_nNode);
}

qint64 CGLItemTree::GetHeldBytes() const
{
    // Counts capacities, not sizes, and does not file first. The shared positions are not in the
    // sum, nor are the made objects and the views.
    const SPickStore& s = Store();
    qint64 n = qint64(s.m_qNodes.capacity() * sizeof(SPickNode) + s.m_qFiled.capacity() * 4
                      + s.m_qPending.capacity() * 4 + s.m_qPositions.capacity() * sizeof(DVector3D)
                      + s.m_qNarrowPayloads.capacity() * 4 + s.m_qPayloads.capacity() * sizeof(IVector3D)
                      + s.m_qHidden.capacity() + s.m_qPoints.capacity() * 4 + s.m_qPointValues.capacity() * 8
                      + s.m_qLines.capacity() * 4 + s.m_qTriangles.capacity() * 4);
    for (const auto& e : s.m_qExtras)
        n += qint64(sizeof(SPickExtras) + e->m_qItems.capacity() * 8 + e->m_qMore.capacity() * 4);
    return n;
}

// Returns the first hit in tree order, not the nearest one; the object stays the store's, or null
// when nothing is hit. The rectangle's z is passed as 0.
CGLItem* CGLItemTree::PickFirst(const DMatrix4x4& m, const double* pMin, const double* pMax, qint64 nKindMask,
                                bool bIncludeHoles) const
{
    SPickStore& s = Store();
    s.Build();
    return s.Pick(m_nNode, m_dMin, m_dMax, m, DVector3D(pMin[0], pMin[1], 0.0), DVector3D(pMax[0], pMax[1], 0.0),
                  nKindMask, bIncludeHoles, false);
}

// Runs the same walk as PickFirst but makes no item objects, so it suits a plain yes or no.
bool CGLItemTree::HitsAny(const DMatrix4x4& m, const double* pMin, const double* pMax, qint64 nKindMask,
                          bool bIncludeHoles) const
{
    SPickStore& s = Store();
    s.Build();
    return s.Pick(m_nNode, m_dMin, m_dMax, m, DVector3D(pMin[0], pMin[1], 0.0), DVector3D(pMax[0], pMax[1], 0.0),
                  nKindMask, bIncludeHoles, true)
        != nullptr;
}

CGLItem* CGLItemTree::FirstMatching(qint64 nKindMask, bool bIncludeHoles) const
{
    SPickStore& s = Store();
    s.Build();
    return s.FirstMatching(m_nNode, nKindMask, bIncludeHoles);
}
