#pragma once
// Topology of the eight element kinds that unstructured grids draw and cut:
// 0 node, 1 bar, 2 triangle, 3 quadrilateral, 4 tetrahedron, 5 pyramid,
// 6 prism, 7 hexahedron. Vertex numbers are local to the element, from 0, and
// follow the CGNS element conventions. The tables are built once and never
// change afterwards.

#include <QMap>
#include <QVector>

// Vertices, edges and faces per kind.
const QVector<qint64>& GetElementVertexCounts();
const QVector<qint64>& GetElementEdgeCounts();
const QVector<qint64>& GetElementFaceCounts();
// Per kind, the local vertex pairs of its edges, stored flat.
const QVector<QVector<qint64>>& GetElementEdgeVertices();
// Per kind, the vertex count of each face.
const QVector<QVector<qint64>>& GetElementFaceSizes();
// Per kind, the local vertices of its faces, stored flat.
const QVector<QVector<qint64>>& GetElementFaceVertices();
// Per kind, where each face starts in its flat face-vertex list.
const QVector<QVector<qint64>>& GetElementFaceOffsets();
// Per kind, stored like the face vertices: the local edge that joins each face
// vertex to the next one of the same face.
const QVector<QVector<qint64>>& GetElementFaceEdges();
// CGNS element type code -> kind, for NODE, BAR_2, TRI_3, QUAD_4, TETRA_4,
// PYRA_5, PENTA_6 and HEXA_8.
const QMap<qint64, qint64>& GetElementKindMap();
// The kind of a CGNS element type code; 0 for codes outside the map.
qint64 GetElementKind(qint64 nElementType);
