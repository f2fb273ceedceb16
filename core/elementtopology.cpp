/*
 * Holds fixed lookup tables in one object and hands out constant references to them. The outer
 * index of a table is the element kind, 0 to 7, except in the map that leads from type codes to
 * kinds. The flat face lists are read through the offsets and sizes of the same kind.
 */
#include "core/elementtopology.h"

namespace {

// The tables must agree when a kind is changed: an edge list has two entries per edge, the offsets
// are running sums of the face sizes, and the face edges run parallel to the face vertices.
struct STables
{
    QVector<qint64> m_qVertexCounts{1, 2, 3, 4, 4, 5, 6, 8};
    QVector<qint64> m_qEdgeCounts{0, 1, 3, 4, 6, 8, 9, 12};
    QVector<qint64> m_qFaceCounts{0, 0, 1, 1, 4, 5, 5, 6};
    // Edge e joins entries 2e and 2e + 1: edge 5 of kind 5 takes entries 10 and 11, vertices 1 and
    // 4.
    QVector<QVector<qint64>> m_qEdgeVertices{
        {},
        {0, 1},
        {0, 1, 1, 2, 2, 0},
        {0, 1, 1, 2, 2, 3, 3, 0},
        {0, 1, 1, 2, 2, 0, 0, 3, 1, 3, 2, 3},
        {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 4, 2, 4, 3, 4},
        {0, 1, 1, 2, 2, 0, 0, 3, 1, 4, 2, 5, 3, 4, 4, 5, 5, 3},
        {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 5, 2, 6, 3, 7, 4, 5, 5, 6, 6, 7, 7, 4}};
    QVector<QVector<qint64>> m_qFaceSizes{
        {}, {}, {3}, {4}, {3, 3, 3, 3}, {4, 3, 3, 3, 3}, {4, 4, 4, 3, 3}, {4, 4, 4, 4, 4, 4}};
    QVector<QVector<qint64>> m_qFaceVertices{
        {},
        {},
        {0, 1, 2},
        {0, 1, 2, 3},
        {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3},
        {0, 3, 2, 1, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4},
        {0, 1, 4, 3, 1, 2, 5, 4, 2, 0, 3, 5, 0, 2, 1, 3, 4, 5},
        {0, 3, 2, 1, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 0, 4, 7, 3, 4, 5, 6, 7}};
    QVector<QVector<qint64>> m_qFaceOffsets{
        {}, {}, {0}, {0}, {0, 3, 6, 9}, {0, 4, 7, 10, 13}, {0, 4, 8, 12, 15}, {0, 4, 8, 12, 16, 20}};
    // Face 1 of kind 4 starts at 3 and has vertices 0, 1, 3; its edges are 0 (0-1), 4 (1-3) and 3,
    // stored as 0-3 though the face walks it from 3 to 0.
    QVector<QVector<qint64>> m_qFaceEdges{
        {},
        {},
        {0, 1, 2},
        {0, 1, 2, 3},
        {2, 1, 0, 0, 4, 3, 1, 5, 4, 2, 3, 5},
        {3, 2, 1, 0, 0, 5, 4, 1, 6, 5, 2, 7, 6, 3, 4, 7},
        {0, 4, 6, 3, 1, 5, 7, 4, 2, 3, 8, 5, 2, 1, 0, 6, 7, 8},
        {3, 2, 1, 0, 0, 5, 8, 4, 1, 6, 9, 5, 2, 7, 10, 6, 4, 11, 7, 3, 8, 9, 10, 11}};
    QMap<qint64, qint64> m_qKindMap{{2, 0}, {3, 1}, {5, 2}, {7, 3}, {10, 4}, {12, 5}, {14, 6}, {17, 7}};
};

const STables& Tables()
{
    static const STables s_tables;
    return s_tables;
}

// Built at start-up so that threads never race on the first use.
const STables& s_tablesAtStart = Tables();

} // namespace

const QVector<qint64>& GetElementVertexCounts() { return Tables().m_qVertexCounts; }
const QVector<qint64>& GetElementEdgeCounts() { return Tables().m_qEdgeCounts; }
const QVector<qint64>& GetElementFaceCounts() { return Tables().m_qFaceCounts; }
const QVector<QVector<qint64>>& GetElementEdgeVertices() { return Tables().m_qEdgeVertices; }
const QVector<QVector<qint64>>& GetElementFaceSizes() { return Tables().m_qFaceSizes; }
const QVector<QVector<qint64>>& GetElementFaceVertices() { return Tables().m_qFaceVertices; }
const QVector<QVector<qint64>>& GetElementFaceOffsets() { return Tables().m_qFaceOffsets; }
const QVector<QVector<qint64>>& GetElementFaceEdges() { return Tables().m_qFaceEdges; }
const QMap<qint64, qint64>& GetElementKindMap() { return Tables().m_qKindMap; }

qint64 GetElementKind(qint64 nElementType)
{
    const QMap<qint64, qint64>& qMap = Tables().m_qKindMap;
    const auto it = qMap.constFind(nElementType);
    // 0 is also the kind of a node, so the result alone does not tell an unknown code from code 2.
    return it == qMap.constEnd() ? 0 : it.value();
}
