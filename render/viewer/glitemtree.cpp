#include "render/viewer/glitemtree.h"

#include "render/drawable/glitem.h"
#include "render/viewer/picktests.h"

namespace {
constexpr qint64 MaxDepth = 10;

double& At(DVector3D& v, qint64 nAxis)
{
    return nAxis == 0 ? v.x : (nAxis == 1 ? v.y : v.z);
}
} // namespace

CGLItemTree::CGLItemTree(qint64 nDepth) : m_nDepth(nDepth) {}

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
    m_nSplitAxis = nAxis;
    DVector3D dMin = m_dMin, dMax = m_dMax;
    m_dSplitPosition = (At(dMin, nAxis) + At(dMax, nAxis)) * 0.5;
}

void CGLItemTree::Insert(CGLItem* pItem)
{
    if (!pItem)
        return;
    CGLItemTree* pNode = this;
    for (;;) {
        pNode->m_bAllHoles = pNode->m_bAllHoles && pItem->m_bHidden;
        pNode->m_nKindMask |= pItem->m_nKind;
        const bool bCanSplit = pNode->m_nAxisAllowed[0] || pNode->m_nAxisAllowed[1] || pNode->m_nAxisAllowed[2];
        if (pNode->m_nDepth >= MaxDepth || !bCanSplit) {
            pNode->m_qItems.append(pItem);
            return;
        }
        const qint64 nAxis = pNode->m_nSplitAxis;
        const double c = pItem->GetSplitSide(nAxis, pNode->m_dSplitPosition);
        const int nChild = c < 0.0 ? ChildBelow : (c > 0.0 ? ChildAbove : ChildSpanning);
        CGLItemTree*& pChild = pNode->m_pChildren[nChild];
        if (!pChild) {
            if (nChild == ChildSpanning) {
                pChild = new CGLItemTree(pNode->m_nDepth);
                std::copy(pNode->m_nAxisAllowed, pNode->m_nAxisAllowed + 3, pChild->m_nAxisAllowed);
                pChild->m_nAxisAllowed[nAxis] = 0;
                pChild->SetBounds(pNode->m_dMin, pNode->m_dMax);
            } else {
                pChild = new CGLItemTree(pNode->m_nDepth + 1);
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
    for (int nChild : {ChildBelow, ChildSpanning, ChildAbove})
        if (m_pChildren[nChild])
            if (CGLItem* p = m_pChildren[nChild]->FirstMatching(nKindMask, bIncludeHoles))
                return p;
    return nullptr;
}

qint64 CGLItemTree::GetCount() const
{
    qint64 n = m_qItems.size();
    for (const CGLItemTree* p : m_pChildren)
        if (p)
            n += p->GetCount();
    return n;
}
