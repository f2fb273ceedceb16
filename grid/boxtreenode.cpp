#include "grid/boxtreenode.h"

#include "grid/grid.h"

namespace {
// Ranges whose largest index extent is at most this are leaves.
constexpr qint64 LeafExtent = 4;
}

SBoxTreeNode::SBoxTreeNode(IGrid* pGrid, const IVector3D& nMin, const IVector3D& nMax) : m_nMin(nMin), m_nMax(nMax)
{
    pGrid->GetRangeBounds(nMin, nMax, m_dBoxMin, m_dBoxMax, 0.0);

    const qint64 nExtent[3] = {nMax.i - nMin.i, nMax.j - nMin.j, nMax.k - nMin.k};
    int nAxis = nExtent[1] > nExtent[0] ? 1 : 0;
    if (nExtent[2] > nExtent[nAxis])
        nAxis = 2;
    m_nLevel = 1;
    if (nExtent[nAxis] <= LeafExtent)
        return;

    // Every range larger than a leaf is split, however large it is, so that a
    // leaf search never meets an inner node without children.
    m_nLevel = 2;
    const qint64 nLow = nAxis == 0 ? nMin.i : (nAxis == 1 ? nMin.j : nMin.k);
    const qint64 nHigh = nAxis == 0 ? nMax.i : (nAxis == 1 ? nMax.j : nMax.k);
    const qint64 nSplit = (nLow + nHigh) / 2;
    IVector3D nFirstMax = nMax;
    IVector3D nSecondMin = nMin;
    (nAxis == 0 ? nFirstMax.i : (nAxis == 1 ? nFirstMax.j : nFirstMax.k)) = nSplit;
    (nAxis == 0 ? nSecondMin.i : (nAxis == 1 ? nSecondMin.j : nSecondMin.k)) = nSplit;
    m_pFirst = new SBoxTreeNode(pGrid, nMin, nFirstMax);
    m_pSecond = new SBoxTreeNode(pGrid, nSecondMin, nMax);
}

SBoxTreeNode::~SBoxTreeNode()
{
    delete m_pFirst;
    delete m_pSecond;
}

bool SBoxTreeNode::Contains(const DVector3D& p) const
{
    return p.x >= m_dBoxMin.x && p.x <= m_dBoxMax.x && p.y >= m_dBoxMin.y && p.y <= m_dBoxMax.y
        && p.z >= m_dBoxMin.z && p.z <= m_dBoxMax.z;
}

void SBoxTreeNode::CollectLeaves(const SBoxTreeNode* pNode, const DVector3D& dPoint, QList<const SBoxTreeNode*>& qLeaves)
{
    if (!pNode || !pNode->Contains(dPoint))
        return;
    if (pNode->IsLeaf()) {
        qLeaves.append(pNode);
        return;
    }
    CollectLeaves(pNode->m_pFirst, dPoint, qLeaves);
    CollectLeaves(pNode->m_pSecond, dPoint, qLeaves);
}
