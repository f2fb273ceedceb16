#pragma once
// The pick tree of a drawable: each node splits its box by an axis-aligned
// plane into a child below, a child above and a spanning child for the items
// that touch or cross the plane, which splits again along the other axes.
// Items rest only in nodes that cannot split (depth 10, or no axis left).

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
    enum Child_e { ChildBelow = 0, ChildAbove = 1, ChildSpanning = 2 };

    explicit CGLItemTree(qint64 nDepth = 0);
    ~CGLItemTree();
    CGLItemTree(const CGLItemTree&) = delete;
    CGLItemTree& operator=(const CGLItemTree&) = delete;

    // Sets the box and chooses the split axis and position.
    void SetBounds(const DVector3D& dMin, const DVector3D& dMax);
    void SetBounds(const double* pMin, const double* pMax);
    // Takes ownership of the item.
    void Insert(CGLItem* pItem);
    // Deletes the children and the items; depth, axis flags, box and split stay.
    void Clear();

    // The rectangle is in screen coordinates of the projection m; a negative
    // kind mask accepts every kind. The first hit in the order: own items,
    // below, spanning, above.
    CGLItem* PickFirst(const DMatrix4x4& m, const double* pMin, const double* pMax, qint64 nKindMask,
                       bool bIncludeHoles) const;
    bool HitsAny(const DMatrix4x4& m, const double* pMin, const double* pMax, qint64 nKindMask,
                 bool bIncludeHoles) const;
    CGLItem* FirstMatching(qint64 nKindMask, bool bIncludeHoles) const;

    void SetSplitEnabled(int nAxis, bool bEnabled) { m_nAxisAllowed[nAxis] = bEnabled ? 1 : 0; }
    qint64 GetDepth() const { return m_nDepth; }
    int GetSplitAxis() const { return int(m_nSplitAxis); }
    double GetSplitValue() const { return m_dSplitPosition; }
    bool IsAllHoles() const { return m_bAllHoles; }
    qint64 GetKindMask() const { return m_nKindMask; }
    const QVector<CGLItem*>& GetItems() const { return m_qItems; }
    const CGLItemTree* GetChild(int nChild) const { return m_pChildren[nChild]; }
    // Items in this node and all below it.
    qint64 GetCount() const;

private:
    void ChooseAxis();
    static bool Passes(const CGLItem* pItem, qint64 nKindMask, bool bIncludeHoles);
    bool NodePasses(qint64 nKindMask, bool bIncludeHoles) const;

    qint64 m_nDepth;
    qint64 m_nAxisAllowed[3] = {1, 1, 1};
    bool m_bAllHoles = true;
    qint64 m_nKindMask = 0;
    DVector3D m_dMin;
    DVector3D m_dMax;
    CGLItemTree* m_pChildren[3] = {nullptr, nullptr, nullptr};
    qint64 m_nSplitAxis = 0;
    double m_dSplitPosition = 0.0;
    QVector<CGLItem*> m_qItems;
};
