#include "render/viewer/glitemtree.h"

#include "render/drawable/glitem.h"

namespace {
// Below this depth a node keeps what it receives; boxes are tiny by then.
constexpr int MaxDepth = 20;
}

CGLItemTree::CGLItemTree() = default;

CGLItemTree::CGLItemTree(int nDepth) : m_nDepth(nDepth) {}

CGLItemTree::~CGLItemTree()
{
    Clear();
}

void CGLItemTree::Clear()
{
    qDeleteAll(m_qItems);
    m_qItems.clear();
    for (CGLItemTree*& p : m_pChildren) {
        delete p;
        p = nullptr;
    }
}

void CGLItemTree::SetBounds(const double* pMin, const double* pMax)
{
    double e[3];
    for (int i = 0; i < 3; ++i) {
        m_dMin[i] = pMin[i];
        m_dMax[i] = pMax[i];
        e[i] = pMax[i] - pMin[i];
    }
    m_bHasBounds = true;
    int nAxis = 0;
    if (m_bSplit[1] && (e[1] > e[0] || !m_bSplit[0]))
        nAxis = 1;
    if (m_bSplit[2] && (e[2] > e[nAxis] || !m_bSplit[nAxis]))
        nAxis = 2;
    m_nSplitAxis = nAxis;
    m_dSplitValue = (pMin[nAxis] + pMax[nAxis]) / 2.0;
}

void CGLItemTree::Insert(CGLItem* pItem)
{
    if (!pItem)
        return;
    CGLItemTree* pNode = this;
    while (pNode->m_bHasBounds && pNode->m_nDepth < MaxDepth) {
        const qint64 nAxis = pNode->m_nSplitAxis;
        const double dSide = pItem->GetSplitSide(nAxis, pNode->m_dSplitValue);
        if (dSide == 0.0 || dSide != dSide)
            break;
        const int nChild = dSide > 0.0 ? 1 : 0;
        if (!pNode->m_pChildren[nChild]) {
            CGLItemTree* pChild = new CGLItemTree(pNode->m_nDepth + 1);
            double dMin[3] = {pNode->m_dMin[0], pNode->m_dMin[1], pNode->m_dMin[2]};
            double dMax[3] = {pNode->m_dMax[0], pNode->m_dMax[1], pNode->m_dMax[2]};
            if (nChild == 1)
                dMin[nAxis] = pNode->m_dSplitValue;
            else
                dMax[nAxis] = pNode->m_dSplitValue;
            pChild->SetBounds(dMin, dMax);
            pNode->m_pChildren[nChild] = pChild;
        }
        pNode = pNode->m_pChildren[nChild];
    }
    pNode->m_qItems.append(pItem);
}

qint64 CGLItemTree::GetCount() const
{
    qint64 n = m_qItems.size();
    for (const CGLItemTree* p : m_pChildren)
        if (p)
            n += p->GetCount();
    return n;
}
