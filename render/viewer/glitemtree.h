#pragma once
// The pick tree of a drawable: each node splits its box by an axis-aligned
// plane into a child below, a child above and a spanning child for the items
// that touch or cross the plane, which splits again along the other axes.
// Items rest only in nodes that cannot split (depth 10, or no axis left).

#include "core/geometry.h"

#include <QVector>

#include <memory>

class CGLItem;
struct SPickStore;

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

    // Compact primitives (called on the root): vertices in flat arrays, and
    // points, segments and triangles that name them by index, filed like
    // inserted items. A compact primitive is hidden when one of its vertices
    // is; it carries the drawable id set here. Picks and GetItems() return an
    // object made for it on first request, kept until Clear().
    void SetDrawableId(qint64 nDrawableId);
    quint32 AddVertex(const DVector3D& dPosition, const IVector3D& nPayload, bool bHidden);
    // The vertices at once; positions are shared with the caller's list.
    quint32 AddVertices(const QVector<DVector3D>& qPositions, const QVector<IVector3D>& qPayloads,
                        const QVector<char>& qHidden);
    void InsertPoint(quint32 nVertex, double dValue = 999999.0);
    void InsertLine(quint32 a, quint32 b);
    void InsertTriangle(quint32 a, quint32 b, quint32 c);
    // Room for that many more compact primitives; Squeeze() gives back what
    // the lists hold beyond their size, once a build is done.
    void ReservePrimitives(qint64 nPoints, qint64 nLines, qint64 nTriangles);
    void Squeeze();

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
    // This node's items: the inserted ones, then objects for its compact
    // primitives (kept until Clear()).
    const QVector<CGLItem*>& GetItems() const;
    const CGLItemTree* GetChild(int nChild) const { return m_pChildren[nChild]; }
    // Items in this node and all below it.
    qint64 GetCount() const;

private:
    CGLItemTree(qint64 nDepth, SPickStore* pStore);
    void ChooseAxis();
    static bool Passes(const CGLItem* pItem, qint64 nKindMask, bool bIncludeHoles);
    bool NodePasses(qint64 nKindMask, bool bIncludeHoles) const;
    bool CompactPasses(quint32 nHandle, qint64 nKindMask, bool bIncludeHoles) const;
    bool CompactInRectangle(quint32 nHandle, const DMatrix4x4& m, const double* pMin, const double* pMax) const;
    // The leaf an item of this kind and hidden flag rests in; fnSide gives
    // its side of a split plane (GetSplitSide).
    template <typename F> CGLItemTree* Descend(int nKind, bool bHidden, const F& fnSide);
    void InsertCompact(quint32 nHandle);
    SPickStore& Store();

    // A tree of a large surface has tens of thousands of nodes: the small
    // fields come last, packed.
    DVector3D m_dMin;
    DVector3D m_dMax;
    double m_dSplitPosition = 0.0;
    qint64 m_nKindMask = 0;
    CGLItemTree* m_pChildren[3] = {nullptr, nullptr, nullptr};
    QVector<CGLItem*> m_qItems;
    // Handles of compact primitives (kind in the top two bits).
    QVector<quint32> m_qCompact;
    // The root owns the store; children point at it.
    std::unique_ptr<SPickStore> m_pOwnStore;
    SPickStore* m_pStore = nullptr;
    // GetItems() of a node with compact primitives.
    mutable QVector<CGLItem*> m_qListed;
    qint32 m_nDepth;
    quint8 m_nAxisAllowed[3] = {1, 1, 1};
    qint8 m_nSplitAxis = 0;
    bool m_bAllHoles = true;
};
