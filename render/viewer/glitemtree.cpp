#include "render/viewer/glitemtree.h"

#include "render/drawable/glitem.h"
#include "render/viewer/picktests.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The compact primitives of one tree: vertices, and per kind the vertex
// indices of each primitive. A handle is the kind (0 point, 1 segment,
// 2 triangle) in its top two bits and the primitive's number below.
struct SPickStore
{
    qint64 m_nDrawableId = -1;
    // The first vertices' positions may be a list shared with the drawable;
    // the later ones are the store's own.
    QVector<DVector3D> m_qSharedPositions;
    std::vector<DVector3D> m_qPositions;
    // Three 32-bit numbers per vertex while every payload fits, else the
    // payloads themselves.
    std::vector<qint32> m_qNarrowPayloads;
    std::vector<IVector3D> m_qPayloads;
    bool m_bWidePayloads = false;
    std::vector<char> m_qHidden;
    std::vector<quint32> m_qPoints;
    // Empty while every point has the default value.
    std::vector<double> m_qPointValues;
    std::vector<quint32> m_qLines;
    std::vector<quint32> m_qTriangles;
    // Objects made for picks and GetItems(), by handle.
    std::unordered_map<quint32, std::unique_ptr<CGLItem>> m_qMade;

    quint64 VertexCount() const { return quint64(m_qSharedPositions.size()) + m_qPositions.size(); }
    const DVector3D& Position(quint32 v) const
    {
        const quint32 nShared = quint32(m_qSharedPositions.size());
        return v < nShared ? m_qSharedPositions.constData()[v] : m_qPositions[v - nShared];
    }
    IVector3D Payload(quint32 v) const
    {
        if (m_bWidePayloads)
            return m_qPayloads[v];
        const qint32* p = m_qNarrowPayloads.data() + 3 * size_t(v);
        return IVector3D(p[0], p[1], p[2]);
    }
    void AddPayload(const IVector3D& n)
    {
        auto Fits = [](qint64 x) { return x >= INT32_MIN && x <= INT32_MAX; };
        if (!m_bWidePayloads && !(Fits(n.i) && Fits(n.j) && Fits(n.k))) {
            const size_t nCount = m_qNarrowPayloads.size() / 3;
            m_qPayloads.reserve(nCount + 1);
            for (size_t v = 0; v < nCount; ++v)
                m_qPayloads.push_back(Payload(quint32(v)));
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
};

namespace {
constexpr qint64 MaxDepth = 10;
constexpr quint32 HandleShift = 30;
constexpr quint32 HandleNumberMask = (1u << HandleShift) - 1;
constexpr double DefaultPointValue = 999999.0;

int HandleKind(quint32 nHandle)
{
    return 1 << (nHandle >> HandleShift);
}

quint32 HandleNumber(quint32 nHandle)
{
    return nHandle & HandleNumberMask;
}

int HandleVertexCount(quint32 nHandle)
{
    return int(nHandle >> HandleShift) + 1;
}

const quint32* HandleVertices(const SPickStore& s, quint32 nHandle)
{
    const quint32 n = HandleNumber(nHandle);
    switch (nHandle >> HandleShift) {
    case 0:
        return s.m_qPoints.data() + n;
    case 1:
        return s.m_qLines.data() + 2 * size_t(n);
    default:
        return s.m_qTriangles.data() + 3 * size_t(n);
    }
}

bool HandleHidden(const SPickStore& s, quint32 nHandle)
{
    const quint32* v = HandleVertices(s, nHandle);
    const int nCount = HandleVertexCount(nHandle);
    for (int i = 0; i < nCount; ++i)
        if (s.m_qHidden[v[i]])
            return true;
    return false;
}

// The same sides as CGLPoint, CGLLine and CGLTriangle::GetSplitSide.
double HandleSplitSide(const SPickStore& s, quint32 nHandle, qint64 nAxis, double dValue)
{
    const quint32* v = HandleVertices(s, nHandle);
    const int a = int(nAxis);
    const double d0 = s.Position(v[0])[a] - dValue;
    switch (HandleVertexCount(nHandle)) {
    case 1:
        return d0;
    case 2: {
        const double d1 = s.Position(v[1])[a] - dValue;
        return d0 * d1 > 0 ? d0 : 0.0;
    }
    default: {
        const double d1 = s.Position(v[1])[a] - dValue;
        const double d2 = s.Position(v[2])[a] - dValue;
        if ((d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0))
            return d0;
        return 0.0;
    }
    }
}

CGLItem* MadeItem(SPickStore& s, quint32 nHandle)
{
    std::unique_ptr<CGLItem>& p = s.m_qMade[nHandle];
    if (p)
        return p.get();
    const quint32* v = HandleVertices(s, nHandle);
    const bool bHidden = HandleHidden(s, nHandle);
    const int nCount = HandleVertexCount(nHandle);
    DVector3D dPos[3];
    IVector3D nIdx[3];
    for (int i = 0; i < nCount; ++i) {
        dPos[i] = s.Position(v[i]);
        nIdx[i] = s.Payload(v[i]);
    }
    if (nCount == 1) {
        const quint32 n = HandleNumber(nHandle);
        const double dValue = s.m_qPointValues.empty() ? DefaultPointValue : s.m_qPointValues[n];
        p.reset(new CGLPoint(s.m_nDrawableId, dPos[0], nIdx[0], dValue, bHidden));
    } else if (nCount == 2) {
        p.reset(new CGLLine(s.m_nDrawableId, dPos, nIdx, bHidden));
    } else {
        p.reset(new CGLTriangle(s.m_nDrawableId, dPos, nIdx, bHidden));
    }
    return p.get();
}

double& At(DVector3D& v, qint64 nAxis)
{
    return nAxis == 0 ? v.x : (nAxis == 1 ? v.y : v.z);
}
} // namespace

CGLItemTree::CGLItemTree(qint64 nDepth)
    : m_pOwnStore(std::make_unique<SPickStore>()), m_pStore(m_pOwnStore.get()), m_nDepth(qint32(nDepth))
{
}

CGLItemTree::CGLItemTree(qint64 nDepth, SPickStore* pStore) : m_pStore(pStore), m_nDepth(qint32(nDepth)) {}

SPickStore& CGLItemTree::Store()
{
    return *m_pStore;
}

CGLItemTree::~CGLItemTree()
{
    Clear();
}

void CGLItemTree::Clear()
{
    for (CGLItemTree*& p : m_pChildren) {
        delete p;
        p = nullptr;
    }
    qDeleteAll(m_qItems);
    m_qItems.clear();
    m_qCompact.clear();
    m_qCompact.squeeze();
    m_qListed.clear();
    if (m_pOwnStore)
        *m_pOwnStore = SPickStore();
    m_bAllHoles = true;
    m_nKindMask = 0;
}

void CGLItemTree::SetBounds(const DVector3D& dMin, const DVector3D& dMax)
{
    m_dMin = dMin;
    m_dMax = dMax;
    ChooseAxis();
}

void CGLItemTree::SetBounds(const double* pMin, const double* pMax)
{
    SetBounds(DVector3D(pMin[0], pMin[1], pMin[2]), DVector3D(pMax[0], pMax[1], pMax[2]));
}

void CGLItemTree::ChooseAxis()
{
    const double e[3] = {m_dMax.x - m_dMin.x, m_dMax.y - m_dMin.y, m_dMax.z - m_dMin.z};
    qint64 nAxis = 0;
    if (m_nAxisAllowed[1] && (e[1] > e[0] || !m_nAxisAllowed[0]))
        nAxis = 1;
    if (m_nAxisAllowed[2] && (e[2] > e[nAxis] || !m_nAxisAllowed[nAxis]))
        nAxis = 2;
    m_nSplitAxis = qint8(nAxis);
    DVector3D dMin = m_dMin, dMax = m_dMax;
    m_dSplitPosition = (At(dMin, nAxis) + At(dMax, nAxis)) * 0.5;
}

template <typename F> CGLItemTree* CGLItemTree::Descend(int nKind, bool bHidden, const F& fnSide)
{
    CGLItemTree* pNode = this;
    for (;;) {
        pNode->m_bAllHoles = pNode->m_bAllHoles && bHidden;
        pNode->m_nKindMask |= nKind;
        const bool bCanSplit = pNode->m_nAxisAllowed[0] || pNode->m_nAxisAllowed[1] || pNode->m_nAxisAllowed[2];
        if (pNode->m_nDepth >= MaxDepth || !bCanSplit)
            return pNode;
        const qint64 nAxis = pNode->m_nSplitAxis;
        const double c = fnSide(nAxis, pNode->m_dSplitPosition);
        const int nChild = c < 0.0 ? ChildBelow : (c > 0.0 ? ChildAbove : ChildSpanning);
        CGLItemTree*& pChild = pNode->m_pChildren[nChild];
        if (!pChild) {
            if (nChild == ChildSpanning) {
                pChild = new CGLItemTree(pNode->m_nDepth, m_pStore);
                std::copy(pNode->m_nAxisAllowed, pNode->m_nAxisAllowed + 3, pChild->m_nAxisAllowed);
                pChild->m_nAxisAllowed[nAxis] = 0;
                pChild->SetBounds(pNode->m_dMin, pNode->m_dMax);
            } else {
                pChild = new CGLItemTree(pNode->m_nDepth + 1, m_pStore);
                std::copy(pNode->m_nAxisAllowed, pNode->m_nAxisAllowed + 3, pChild->m_nAxisAllowed);
                DVector3D dMin = pNode->m_dMin, dMax = pNode->m_dMax;
                if (nChild == ChildBelow)
                    At(dMax, nAxis) = pNode->m_dSplitPosition;
                else
                    At(dMin, nAxis) = pNode->m_dSplitPosition;
                pChild->SetBounds(dMin, dMax);
            }
        }
        pNode = pChild;
    }
}

void CGLItemTree::Insert(CGLItem* pItem)
{
    if (!pItem)
        return;
    CGLItemTree* pLeaf = Descend(pItem->m_nKind, pItem->m_bHidden, [pItem](qint64 nAxis, double dValue) {
        return pItem->GetSplitSide(nAxis, dValue);
    });
    pLeaf->m_qItems.append(pItem);
}

void CGLItemTree::InsertCompact(quint32 nHandle)
{
    const SPickStore& s = *m_pStore;
    CGLItemTree* pLeaf = Descend(HandleKind(nHandle), HandleHidden(s, nHandle), [&s, nHandle](qint64 nAxis, double dValue) {
        return HandleSplitSide(s, nHandle, nAxis, dValue);
    });
    pLeaf->m_qCompact.append(nHandle);
}

void CGLItemTree::SetDrawableId(qint64 nDrawableId)
{
    m_pStore->m_nDrawableId = nDrawableId;
}

quint32 CGLItemTree::AddVertex(const DVector3D& dPosition, const IVector3D& nPayload, bool bHidden)
{
    SPickStore& s = *m_pStore;
    const quint32 nVertex = quint32(s.VertexCount());
    s.AddPayload(nPayload);
    s.m_qPositions.push_back(dPosition);
    s.m_qHidden.push_back(bHidden ? 1 : 0);
    return nVertex;
}

quint32 CGLItemTree::AddVertices(const QVector<DVector3D>& qPositions, const QVector<IVector3D>& qPayloads,
                                 const QVector<char>& qHidden)
{
    SPickStore& s = *m_pStore;
    const quint32 nFirst = quint32(s.VertexCount());
    if (nFirst == 0)
        s.m_qSharedPositions = qPositions;
    else
        s.m_qPositions.insert(s.m_qPositions.end(), qPositions.begin(), qPositions.end());
    if (!s.m_bWidePayloads)
        s.m_qNarrowPayloads.reserve(s.m_qNarrowPayloads.size() + 3 * size_t(qPayloads.size()));
    for (const IVector3D& n : qPayloads)
        s.AddPayload(n);
    s.m_qHidden.insert(s.m_qHidden.end(), qHidden.begin(), qHidden.end());
    return nFirst;
}

void CGLItemTree::InsertPoint(quint32 nVertex, double dValue)
{
    SPickStore& s = *m_pStore;
    const quint64 n = s.m_qPoints.size();
    if (n > HandleNumberMask) {
        Insert(new CGLPoint(s.m_nDrawableId, s.Position(nVertex), s.Payload(nVertex), dValue,
                            s.m_qHidden[nVertex] != 0));
        return;
    }
    s.m_qPoints.push_back(nVertex);
    if (dValue != DefaultPointValue && s.m_qPointValues.empty())
        s.m_qPointValues.assign(n, DefaultPointValue);
    if (!s.m_qPointValues.empty() || dValue != DefaultPointValue)
        s.m_qPointValues.push_back(dValue);
    InsertCompact(quint32(n));
}

void CGLItemTree::InsertLine(quint32 a, quint32 b)
{
    SPickStore& s = *m_pStore;
    const quint64 n = s.m_qLines.size() / 2;
    if (n > HandleNumberMask) {
        const DVector3D dPos[2] = {s.Position(a), s.Position(b)};
        const IVector3D nIdx[2] = {s.Payload(a), s.Payload(b)};
        Insert(new CGLLine(s.m_nDrawableId, dPos, nIdx, s.m_qHidden[a] || s.m_qHidden[b]));
        return;
    }
    s.m_qLines.push_back(a);
    s.m_qLines.push_back(b);
    InsertCompact((1u << HandleShift) | quint32(n));
}

void CGLItemTree::InsertTriangle(quint32 a, quint32 b, quint32 c)
{
    SPickStore& s = *m_pStore;
    const quint64 n = s.m_qTriangles.size() / 3;
    if (n > HandleNumberMask) {
        const DVector3D dPos[3] = {s.Position(a), s.Position(b), s.Position(c)};
        const IVector3D nIdx[3] = {s.Payload(a), s.Payload(b), s.Payload(c)};
        Insert(new CGLTriangle(s.m_nDrawableId, dPos, nIdx,
                               s.m_qHidden[a] || s.m_qHidden[b] || s.m_qHidden[c]));
        return;
    }
    s.m_qTriangles.push_back(a);
    s.m_qTriangles.push_back(b);
    s.m_qTriangles.push_back(c);
    InsertCompact((2u << HandleShift) | quint32(n));
}

void CGLItemTree::ReservePrimitives(qint64 nPoints, qint64 nLines, qint64 nTriangles)
{
    SPickStore& s = *m_pStore;
    s.m_qPoints.reserve(s.m_qPoints.size() + size_t(std::max<qint64>(nPoints, 0)));
    s.m_qLines.reserve(s.m_qLines.size() + 2 * size_t(std::max<qint64>(nLines, 0)));
    s.m_qTriangles.reserve(s.m_qTriangles.size() + 3 * size_t(std::max<qint64>(nTriangles, 0)));
}

void CGLItemTree::Squeeze()
{
    m_qCompact.squeeze();
    for (CGLItemTree* p : m_pChildren)
        if (p)
            p->Squeeze();
    if (!m_pOwnStore)
        return;
    SPickStore& s = *m_pOwnStore;
    s.m_qPositions.shrink_to_fit();
    s.m_qNarrowPayloads.shrink_to_fit();
    s.m_qPayloads.shrink_to_fit();
    s.m_qHidden.shrink_to_fit();
    s.m_qPoints.shrink_to_fit();
    s.m_qPointValues.shrink_to_fit();
    s.m_qLines.shrink_to_fit();
    s.m_qTriangles.shrink_to_fit();
}

bool CGLItemTree::CompactPasses(quint32 nHandle, qint64 nKindMask, bool bIncludeHoles) const
{
    if (!bIncludeHoles && HandleHidden(*m_pStore, nHandle))
        return false;
    const int nKind = HandleKind(nHandle);
    return nKindMask < 0 || (nKind & nKindMask) == nKind;
}

bool CGLItemTree::CompactInRectangle(quint32 nHandle, const DMatrix4x4& m, const double* pMin,
                                     const double* pMax) const
{
    const SPickStore& s = *m_pStore;
    const quint32* v = HandleVertices(s, nHandle);
    const DVector3D dLow(pMin[0], pMin[1], 0.0), dHigh(pMax[0], pMax[1], 0.0);
    switch (HandleVertexCount(nHandle)) {
    case 1:
        return PickTestPointInRectangle(m, dLow, dHigh, s.Position(v[0]));
    case 2:
        return PickTestSegmentInRectangle(m, dLow, dHigh, s.Position(v[0]), s.Position(v[1]));
    default:
        return PickTestTriangleInRectangle(m, dLow, dHigh, s.Position(v[0]), s.Position(v[1]),
                                           s.Position(v[2]));
    }
}

const QVector<CGLItem*>& CGLItemTree::GetItems() const
{
    if (m_qCompact.isEmpty())
        return m_qItems;
    m_qListed = m_qItems;
    for (quint32 h : m_qCompact)
        m_qListed.append(MadeItem(*m_pStore, h));
    return m_qListed;
}

bool CGLItemTree::Passes(const CGLItem* pItem, qint64 nKindMask, bool bIncludeHoles)
{
    if (pItem->m_bHidden && !bIncludeHoles)
        return false;
    return nKindMask < 0 || (pItem->m_nKind & nKindMask) == pItem->m_nKind;
}

bool CGLItemTree::NodePasses(qint64 nKindMask, bool bIncludeHoles) const
{
    // Nothing was inserted through this node: it can hit nothing, also for
    // a query that accepts every kind and holes.
    if (m_nKindMask == 0)
        return false;
    if (!bIncludeHoles && m_bAllHoles)
        return false;
    return nKindMask < 0 || (m_nKindMask & nKindMask) != 0;
}

CGLItem* CGLItemTree::PickFirst(const DMatrix4x4& m, const double* pMin, const double* pMax, qint64 nKindMask,
                                bool bIncludeHoles) const
{
    if (!NodePasses(nKindMask, bIncludeHoles))
        return nullptr;
    const int nBox = PickTestBoxInRectangle(m, DVector3D(pMin[0], pMin[1], 0.0), DVector3D(pMax[0], pMax[1], 0.0),
                                            m_dMin, m_dMax);
    if (nBox == 0)
        return nullptr;
    if (nBox == 2)
        return FirstMatching(nKindMask, bIncludeHoles);
    for (CGLItem* p : m_qItems)
        if (Passes(p, nKindMask, bIncludeHoles) && p->IsInRectangle(m, pMin, pMax))
            return p;
    for (quint32 h : m_qCompact)
        if (CompactPasses(h, nKindMask, bIncludeHoles) && CompactInRectangle(h, m, pMin, pMax))
            return MadeItem(*m_pStore, h);
    for (int nChild : {ChildBelow, ChildSpanning, ChildAbove})
        if (m_pChildren[nChild])
            if (CGLItem* p = m_pChildren[nChild]->PickFirst(m, pMin, pMax, nKindMask, bIncludeHoles))
                return p;
    return nullptr;
}

bool CGLItemTree::HitsAny(const DMatrix4x4& m, const double* pMin, const double* pMax, qint64 nKindMask,
                          bool bIncludeHoles) const
{
    if (!NodePasses(nKindMask, bIncludeHoles))
        return false;
    const int nBox = PickTestBoxInRectangle(m, DVector3D(pMin[0], pMin[1], 0.0), DVector3D(pMax[0], pMax[1], 0.0),
                                            m_dMin, m_dMax);
    if (nBox == 0)
        return false;
    if (nBox == 2)
        return true;
    for (CGLItem* p : m_qItems)
        if (Passes(p, nKindMask, bIncludeHoles) && p->IsInRectangle(m, pMin, pMax))
            return true;
    for (quint32 h : m_qCompact)
        if (CompactPasses(h, nKindMask, bIncludeHoles) && CompactInRectangle(h, m, pMin, pMax))
            return true;
    for (int nChild : {ChildBelow, ChildSpanning, ChildAbove})
        if (m_pChildren[nChild] && m_pChildren[nChild]->HitsAny(m, pMin, pMax, nKindMask, bIncludeHoles))
            return true;
    return false;
}

CGLItem* CGLItemTree::FirstMatching(qint64 nKindMask, bool bIncludeHoles) const
{
    for (CGLItem* p : m_qItems)
        if (Passes(p, nKindMask, bIncludeHoles))
            return p;
    for (quint32 h : m_qCompact)
        if (CompactPasses(h, nKindMask, bIncludeHoles))
            return MadeItem(*m_pStore, h);
    for (int nChild : {ChildBelow, ChildSpanning, ChildAbove})
        if (m_pChildren[nChild])
            if (CGLItem* p = m_pChildren[nChild]->FirstMatching(nKindMask, bIncludeHoles))
                return p;
    return nullptr;
}

qint64 CGLItemTree::GetCount() const
{
    qint64 n = m_qItems.size() + m_qCompact.size();
    for (const CGLItemTree* p : m_pChildren)
        if (p)
            n += p->GetCount();
    return n;
}
