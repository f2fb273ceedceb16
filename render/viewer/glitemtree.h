#pragma once
// The pick tree of a drawable: a binary space partition over axis-aligned
// boxes. A primitive that lies wholly on one side of a node's split plane
// goes to that side's child; one that touches or crosses it stays at the node.

#include "core/geometry.h"

#include <QVector>

class CGLItem;

// What a pick found: the primitive's drawable, position, payload and value.
struct SPickHit
{
    qint64 m_nDrawableId = -1;
    DVector3D m_dPosition;
    IVector3D m_nPayload;
    double m_dValue = 999999.0;
};

class CGLItemTree
{
public:
    CGLItemTree();
    ~CGLItemTree();
    CGLItemTree(const CGLItemTree&) = delete;
    CGLItemTree& operator=(const CGLItemTree&) = delete;

    // Takes ownership of the primitive.
    void Insert(CGLItem* pItem);
    // Deletes every primitive and child node; the box stays.
    void Clear();
    // Sets the node's box and chooses its split axis and value.
    void SetBounds(const double* pMin, const double* pMax);
    void SetSplitEnabled(int nAxis, bool bEnabled) { m_bSplit[nAxis] = bEnabled; }

    int GetSplitAxis() const { return m_nSplitAxis; }
    double GetSplitValue() const { return m_dSplitValue; }
    const QVector<CGLItem*>& GetItems() const { return m_qItems; }
    // Child 0 holds the smaller side, child 1 the greater; null when empty.
    const CGLItemTree* GetChild(int nSide) const { return m_pChildren[nSide]; }
    // Primitives in this node and all below it.
    qint64 GetCount() const;

private:
    explicit CGLItemTree(int nDepth);

    int m_nDepth = 0;
    bool m_bHasBounds = false;
    double m_dMin[3] = {0, 0, 0};
    double m_dMax[3] = {0, 0, 0};
    bool m_bSplit[3] = {true, true, true};
    int m_nSplitAxis = 0;
    double m_dSplitValue = 0.0;
    QVector<CGLItem*> m_qItems;
    CGLItemTree* m_pChildren[2] = {nullptr, nullptr};
};
