#pragma once
// Growing a selection of block faces to every visible face joined to it
// through shared edges (CFaceSelectable::SharesEdgeWith), breadth first: the
// "Select Adjacent" command of the block simulations.

#include <QList>

class ISelectable;

// The seeds, then, for each face of the list in turn (faces appended on the
// way included), every face of qFaces, taken in the order of qFaces, that is
// visible, not yet in the list and shares an edge with it. Selectables that
// are no block faces never grow the list and are never appended.
//
// Only faces whose edge boxes meet are compared: the faces' edges are put
// into a cell index of space by their boxes (from end point to end point
// along the grid points of the edge), so a click costs about the grown
// faces times their few neighbours instead of every pair. The grids' edge
// test never joins edges whose boxes lie apart, hence the result is the
// one of the all-pairs walk below, in the same order. The index assumes
// the faces are of one view and simulation (as a view's selection is);
// other lists take the all-pairs walk.
QList<ISelectable*> GrowAdjacentFaces(const QList<ISelectable*>& qSeeds, const QList<ISelectable*>& qFaces);

// The same walk comparing every face of the list with every face of qFaces.
QList<ISelectable*> GrowAdjacentFacesPairwise(const QList<ISelectable*>& qSeeds, const QList<ISelectable*>& qFaces);
