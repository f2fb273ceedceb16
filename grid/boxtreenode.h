#pragma once
// A binary tree of boxes over the cells of a structured grid block: each node
// holds the coordinate bounds of an IJK range and, unless the range is small,
// two children that split it in half along its longest index direction,
// sharing the split plane. Cell location walks it to the candidate leaves.

#include "core/geometry.h"

#include <QList>

class IGrid;

struct SBoxTreeNode
{
    DVector3D m_dBoxMin;
    DVector3D m_dBoxMax;
    IVector3D m_nMin;
    IVector3D m_nMax;
    SBoxTreeNode* m_pFirst = nullptr;
    SBoxTreeNode* m_pSecond = nullptr;
    qint64 m_nLevel = 1;

    SBoxTreeNode(IGrid* pGrid, const IVector3D& nMin, const IVector3D& nMax);
    ~SBoxTreeNode();
    SBoxTreeNode(const SBoxTreeNode&) = delete;
    SBoxTreeNode& operator=(const SBoxTreeNode&) = delete;

    bool IsLeaf() const { return !m_pFirst; }
    bool Contains(const DVector3D& dPoint) const;

    // Appends the leaves whose boxes contain the point (bounds included),
    // first child before second.
    static void CollectLeaves(const SBoxTreeNode* pNode, const DVector3D& dPoint, QList<const SBoxTreeNode*>& qLeaves);
};
