#pragma once
// The pick tree of a drawable: each node splits its box by an axis-aligned
// plane into a child below, a child above and a spanning child for the items
// that touch or cross the plane, which splits again along the other axes.
// Items rest only in nodes that cannot split (depth 10, or no axis left).
//
// What is inserted is filed into the nodes in bulk on the first query (or
// Build()), in the order it was inserted: the nodes and each node's list are
// those one insertion at a time would make. The nodes are small records in
// one array (their boxes follow from the root's and the splits); the
// objects GetChild() hands out are views of them, kept until Clear().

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
    // Exchanges everything with another root tree.
    void Swap(CGLItemTree& qOther);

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
    // The vertices of a lattice of nColumns columns at once: vertex v's
    // payload is (v / nColumns + 1, v % nColumns + 1, 0), kept as that rule.
    // An empty hidden list hides none.
    quint32 AddLatticeVertices(const QVector<DVector3D>& qPositions, qint64 nColumns, const QVector<char>& qHidden);
    void InsertPoint(quint32 nVertex, double dValue = 999999.0);
    void InsertLine(quint32 a, quint32 b);
    void InsertTriangle(quint32 a, quint32 b, quint32 c);
    // InsertPoint for the vertices nFirst, nFirst + 1, ... in turn.
    void InsertPoints(quint32 nFirst, quint32 nCount);
    // InsertTriangle for the triangles of an nRows x nColumns lattice whose
    // vertex (r, c) is nFirst + r * nColumns + c, in the order of
    // BuildLatticeIndices.
    void InsertLatticeTriangles(quint32 nFirst, qint64 nRows, qint64 nColumns);
    // Room for that many more compact primitives; Squeeze() gives back what
    // the lists hold beyond their size, once a build is done.
    void ReservePrimitives(qint64 nPoints, qint64 nLines, qint64 nTriangles);
    void Squeeze();
    // Files what was inserted into the nodes now (a query does it first).
    void Build();

    // The rectangle is in screen coordinates of the projection m; a negative
    // kind mask accepts every kind. The first hit in the order: own items,
    // below, spanning, above.
    CGLItem* PickFirst(const DMatrix4x4& m, const double* pMin, const double* pMax, qint64 nKindMask,
                       bool bIncludeHoles) const;
    bool HitsAny(const DMatrix4x4& m, const double* pMin, const double* pMax, qint64 nKindMask,
                 bool bIncludeHoles) const;
    CGLItem* FirstMatching(qint64 nKindMask, bool bIncludeHoles) const;

    void SetSplitEnabled(int nAxis, bool bEnabled);
    qint64 GetDepth() const;
    // The node's box (the root's is the one SetBounds gave).
    const DVector3D& GetBoundsMin() const { return m_dMin; }
    const DVector3D& GetBoundsMax() const { return m_dMax; }
    int GetSplitAxis() const;
    double GetSplitValue() const;
    bool IsAllHoles() const;
    qint64 GetKindMask() const;
    // This node's items: the inserted ones, then objects for its compact
    // primitives (kept until Clear()).
    const QVector<CGLItem*>& GetItems() const;
    const CGLItemTree* GetChild(int nChild) const;
    // Items in this node and all below it.
    qint64 GetCount() const;
    // Bytes the tree holds beside the positions it shares (nodes, lists).
    qint64 GetHeldBytes() const;

private:
    CGLItemTree(SPickStore* pStore, qint32 nNode, const DVector3D& dMin, const DVector3D& dMax);
    SPickStore& Store() const { return *m_pStore; }

    // The root owns the store; views point at it.
    std::unique_ptr<SPickStore> m_pOwnStore;
    SPickStore* m_pStore = nullptr;
    qint32 m_nNode = 0;
    DVector3D m_dMin;
    DVector3D m_dMax;
};
