/*
 * Borrows a grid's coordinate arrays and cell records and answers node and element queries from
 * them by index. Attach must succeed first; a failed one leaves the reader empty, so the range
 * checks turn every query away. Nothing is copied, so the grid's arrays must outlive the reader.
 */
#include "render/selectable/unstructurednodes.h"

#include "grid/planecut.h"
#include "grid/unstructuredgrid.h"

bool CUnstructuredNodes::Attach(CUnstructuredGrid* pGrid)
{
    *this = CUnstructuredNodes();
    if (!pGrid)
        return false;
    // The first point access loads the grid.
    if (pGrid->GetHeldPointCount() == 0)
        pGrid->PointByIndex(0);
    m_nNodeCount = pGrid->GetHeldPointCount();
    m_pX = pGrid->GetCoordinateArray(0);
    m_pY = pGrid->GetCoordinateArray(1);
    m_pZ = pGrid->GetCoordinateArray(2);
    m_pCells = pGrid->GetCells();
    // Without cell records the count is 0, which keeps the range checks from ever reaching the
    // null pointer.
    m_nCellCount = m_pCells ? pGrid->GetCellCount() : 0;
    if (!m_pX || !m_pY || !m_pZ || m_nNodeCount <= 0) {
        *this = CUnstructuredNodes();
        return false;
    }
    m_pGrid = pGrid;
    return true;
}

bool CUnstructuredNodes::Attach(CUnstructuredGrid* pGrid, const std::vector<double>* pPositions)
{
    if (!Attach(pGrid))
        return false;
    if (pPositions && !pPositions[0].empty()) {
        for (int a = 0; a < 3; ++a)
            if (qint64(pPositions[a].size()) != m_nNodeCount) {
                *this = CUnstructuredNodes();
                return false;
            }
        // Only the pointers are kept: the caller's vectors must stay alive and unresized while the
        // reader is in use.
        m_pX = pPositions[0].data();
        m_pY = pPositions[1].data();
        m_pZ = pPositions[2].data();
    }
    return true;
}

qint64 CUnstructuredNodes::RecordNodeCount(qint64 nCell) const
{
    const SUnstructuredCell& s = m_pCells[nCell];
    return s.m_pNodes ? qMax<qint64>(s.m_nNodeCount, 0) : 0;
}

qint64 CUnstructuredNodes::RecordNode(qint64 nCell, qint64 v) const
{
    // No range check here; callers bound both arguments first. A stored id 5 with offset 100 gives
    // node 105.
    const SUnstructuredCell& s = m_pCells[nCell];
    return s.m_pNodes[v] + s.m_nNodeOffset;
}

int CUnstructuredNodes::CellNodeIds(qint64 nCell, qint64* pNodes, int nRoom) const
{
    if (nCell < 0 || nCell >= m_nCellCount)
        return 0;
    const qint64 n = RecordNodeCount(nCell);
    // Tested before any write, so 8 nodes with room for 4 leave pNodes untouched.
    if (n > nRoom)
        return -1;
    for (qint64 v = 0; v < n; ++v)
        pNodes[v] = RecordNode(nCell, v);
    return int(n);
}

qint64 CUnstructuredNodes::CellKind(qint64 nCell) const
{
    if (nCell < 0 || nCell >= m_nCellCount)
        return 0;
    return GetElementKindOfType(m_pCells[nCell].m_nElementType);
}
