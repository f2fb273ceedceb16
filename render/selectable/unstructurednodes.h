#pragma once
// Read access to the cells and nodes of a loaded unstructured grid for the
// streamline tracer and its cell locator: node ids straight from the cell
// records and node positions straight from the coordinate arrays, with
// every id checked against the grid. Attach on the thread that may load the
// grid; afterwards the reader only reads and may be shared by threads.

#include "core/geometry.h"

#include <cmath>
#include <vector>

class CUnstructuredGrid;
struct SUnstructuredCell;

class CUnstructuredNodes
{
public:
    // Loads the grid when needed; false when it holds no nodes or cells.
    bool Attach(CUnstructuredGrid* pGrid);
    // The same, with the node positions taken from three arrays of the
    // grid's node count (the positions of another time) when they are given.
    bool Attach(CUnstructuredGrid* pGrid, const std::vector<double>* pPositions);
    CUnstructuredGrid* GetGrid() const { return m_pGrid; }
    qint64 CellCount() const { return m_nCellCount; }
    qint64 NodeCount() const { return m_nNodeCount; }

    // The node ids of a cell into pNodes (room for nRoom); the count, 0 for
    // a cell outside the grid and -1 when the cell has more nodes than room.
    int CellNodeIds(qint64 nCell, qint64* pNodes, int nRoom) const;
    // The element kind of a cell (4 tetrahedron, 5 pyramid, 6 prism,
    // 7 hexahedron, ...); 0 for a cell outside the grid.
    qint64 CellKind(qint64 nCell) const;
    // The position of a node; false for an id outside the grid or a
    // position that is not finite.
    bool Node(qint64 nNode, DVector3D& dPoint) const
    {
        if (nNode < 0 || nNode >= m_nNodeCount)
            return false;
        dPoint = DVector3D(m_pX[nNode], m_pY[nNode], m_pZ[nNode]);
        return std::isfinite(dPoint.x) && std::isfinite(dPoint.y) && std::isfinite(dPoint.z);
    }
    // Calls f with the position of every valid node of the cell.
    template <typename F>
    void ForEachNode(qint64 nCell, F f) const
    {
        if (nCell < 0 || nCell >= m_nCellCount)
            return;
        const qint64 n = RecordNodeCount(nCell);
        for (qint64 v = 0; v < n; ++v) {
            DVector3D d;
            if (Node(RecordNode(nCell, v), d))
                f(d);
        }
    }

private:
    qint64 RecordNodeCount(qint64 nCell) const;
    qint64 RecordNode(qint64 nCell, qint64 v) const;

    CUnstructuredGrid* m_pGrid = nullptr;
    const SUnstructuredCell* m_pCells = nullptr;
    const double* m_pX = nullptr;
    const double* m_pY = nullptr;
    const double* m_pZ = nullptr;
    qint64 m_nNodeCount = 0;
    qint64 m_nCellCount = 0;
};
