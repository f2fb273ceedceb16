#pragma once
// Plane cuts through grid cells. A plane (a, b, c, d) has the value
// a x + b y + c z + d at a point. The structured cut walks an IJK box of any
// grid, halving it and skipping halves the plane misses; the unstructured cuts
// walk cell records or boundary faces. All of them give crossing points with
// the two grid points each was interpolated between and the weight of the
// first, and one polygon with its triangle fan per cut cell or face.

#include "core/geometry.h"

#include <QVector>

class CGrid;
class IGrid;

// One cell of an unstructured grid: its vertex indices inside the grid's
// connectivity storage, stored 0-based within the file the cell came from.
struct SUnstructuredCell
{
    const qint64* m_pNodes = nullptr;
    qint32 m_nNodeCount = 0;
    qint32 m_nElementType = 0; // CGNS element type code
    qint64 m_nNodeOffset = 0;  // added to every stored index
};

// One crossing point of an unstructured cut.
struct SCutPoint
{
    DVector3D m_dPoint;
    qint64 m_nFirstNode = 0;
    qint64 m_nSecondNode = 0;
    double m_dWeight = 0.0; // point = weight * first + (1 - weight) * second
};

// The outputs of an unstructured cut. Points are numbered from 0 for the call;
// polygons and triangles are appended. After the call every per-point list
// holds exactly m_nPointCount entries.
struct SPlaneCutResult
{
    QVector<DVector3D> m_qPoints;
    QVector<IVector3D> m_qFirstNodes;  // node in component i
    QVector<IVector3D> m_qSecondNodes; // node in component i
    QVector<double> m_qWeights;
    QVector<IVector3D> m_qTriangles;
    QVector<QVector<qint64>> m_qPolygons;
    qint64 m_nPointCount = 0;
};

// The element kind (0 node ... 7 hexahedron) of a CGNS element type code; 0
// for codes outside the element topology tables.
qint64 GetElementKindOfType(qint64 nElementType);

// Orders the count points from pPoints[3 * first] on (x, y, z each) into a
// convex polygon about the normal and appends it and its count - 2 fan
// triangles. Any count is accepted; fewer than 3 points add nothing.
void TriangulatePoints(const double* pPoints, qint64 nFirst, qint64 nCount, const double* pNormal,
                       QVector<IVector3D>& qTriangles, QVector<QVector<long long>>& qPolygons);

// The structured cut of the box [nLo, nHi] of pGrid. The four per-point
// vectors share the capacity nPointCapacity, the edge points have their own;
// both grow in place (10, then doubling) and the counts are kept apart from
// the sizes. Returns the number of points added. Points are read from pSource
// when given, with pGrid's index space.
qint64 IntersectGridPlane(CGrid* pGrid, const double dPlane[4], QVector<DVector3D>& qPoints,
                          QVector<IVector3D>& qFirstIJKs, QVector<IVector3D>& qSecondIJKs, QVector<double>& qWeights,
                          QVector<IVector3D>& qTriangles, QVector<QVector<qint64>>& qPolygons,
                          QVector<qint64>& qEdgePoints, const IVector3D& nOwner, const IVector3D& nLo,
                          const IVector3D& nHi, qint64& nPointCapacity, qint64& nPointCount,
                          qint64& nEdgeCapacity, qint64& nEdgeCount, IGrid* pSource);

// The cut through nCells cell records; points come from pSource by grid vertex
// index (stored index plus the record's offset). The weight of an edge's first
// end is pCutGrid's span ratio (the plain formula when pCutGrid is null).
void IntersectCellsWithPlane(const SUnstructuredCell* pCells, qint64 nCells, const double dPlane[4],
                             const CGrid* pCutGrid, IGrid* pSource, SPlaneCutResult& sResult);
// The cut through boundary faces (lists of grid vertex indices); a face's
// edges are its consecutive vertex pairs, closed. Points are not sorted.
void IntersectFacesWithPlane(const QVector<QVector<qint64>>& qFaces, const double dPlane[4], const CGrid* pCutGrid,
                             IGrid* pSource, SPlaneCutResult& sResult);
