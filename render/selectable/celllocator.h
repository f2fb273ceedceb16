#pragma once
// The cell locator: a bounding-volume tree over the cell boxes of one
// unstructured grid, built bottom-up from the cells sorted along a Morton
// (Z-order) curve, 16 cells per leaf and 16 children per inner node. It
// answers which cells may hold a point: every cell whose box holds it.
//
// A streamline selectable owns at most one locator. Its build runs on the
// global thread pool and touches only the locator it is handed (whose grid
// the GUI thread already found); every reader waits for the build first.
// Once built, the locator is read-only and may be queried from several
// threads at once.

#include "core/geometry.h"

#include <vector>

class IGrid;

struct SCellBox
{
    double m_dMinX = 1e30;
    double m_dMinY = 1e30;
    double m_dMinZ = 1e30;
    double m_dMaxX = -1e30;
    double m_dMaxY = -1e30;
    double m_dMaxZ = -1e30;

    // Inclusive on all six faces.
    bool Contains(const DVector3D& p) const
    {
        return p.x >= m_dMinX && p.x <= m_dMaxX && p.y >= m_dMinY && p.y <= m_dMaxY && p.z >= m_dMinZ
            && p.z <= m_dMaxZ;
    }
    void Extend(const DVector3D& p);
    void Extend(const SCellBox& b);
    // Length of the box's diagonal; 0 for an unfilled box.
    double Diagonal() const;
};

struct SCellTreeNode
{
    SCellBox m_box;
    // Leaf: the positions [first, end) in the sorted cells; inner node: the
    // child nodes [first, end).
    qint64 m_nFirst = 0;
    qint64 m_nEnd = 0;
    bool m_bLeaf = false;
};

struct SCellTree
{
    // Leaves first, then each upper level in turn, the root last.
    std::vector<SCellTreeNode> m_qNodes;
    std::vector<qint64> m_qSortedCells;
    std::vector<SCellBox> m_qSortedBoxes;
    qint64 m_nRoot = 0;
    // Number of inner levels above the leaves.
    int m_nInnerLevels = 0;
};

struct SCellLocator
{
    // The indexed grid; the locator holds this reference and gives it back
    // when it is released.
    IGrid* m_pGrid = nullptr;
    qint64 m_nItemId = -1;
    // The view's time whose node positions the cells are located on (-1 the
    // grid's first level), and those positions where they are not the
    // grid's own (a time between two levels: the blended nodes; empty
    // otherwise). The cells themselves are the grid's.
    double m_dTime = -1.0;
    std::vector<double> m_qPositions[3];
    std::vector<SCellBox> m_qCellBoxes;
    SCellTree m_cellTree;
};

// Cells per leaf and children per inner node.
constexpr int CellTreeFanOut = 16;
// Entries of a query's traversal stack: enough for 8 inner levels, that is
// more than 16^9 cells. A deeper tree is refused by the build.
constexpr int CellTreeStackSize = 129;
constexpr int CellTreeMaxInnerLevels = (CellTreeStackSize - 1) / (CellTreeFanOut - 1);

// How a locator build ended.
enum LocatorBuild_e { LocatorBuilt = 0, LocatorFailed = 1, LocatorTooDeep = 2 };

// The 63-bit Morton code of a box centre within the global box.
quint64 CellMortonCode(const SCellBox& b, const SCellBox& sGlobal, const double dExtent[3]);
// Fills the tree from the boxes (box n is cell n).
void BuildCellTree(const std::vector<SCellBox>& qBoxes, SCellTree& sTree);
// Clears the output and appends, in visiting order, every cell whose box
// holds the point.
void QueryCellTree(const SCellTree& sTree, const DVector3D& p, std::vector<qint64>& qCells);
// Fills the cell boxes and the tree of a locator whose grid is set. Node
// ids outside the grid and coordinates that are not finite are left out of
// the boxes.
LocatorBuild_e BuildCellLocator(SCellLocator& sLocator);
// Gives the grid back and deletes the locator.
void ReleaseCellLocator(SCellLocator* pLocator);
