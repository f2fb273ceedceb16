#pragma once
// What the structured and the unstructured block store alike: the item's own
// bytes followed by the grid file's path relative to the simulation file,
// and the "1D" data and name that linked blocks share. Also the two link keys
// of a structured grid block, which every item kind over one block computes
// the same way.

#include "core/geometry.h"

#include <QByteArray>
#include <QVector>

class CItem;
struct SBlockGrid;
struct STransform;

namespace BlockStore {

// The item's bytes (CItem's form), then the grid file's path relative to the
// simulation file's folder: "Grid.AbsoluteFileName" made relative, or the
// stored "Grid.RelativeFileName" when there is no absolute path; the absolute
// path as it is while the simulation has no file.
QByteArray Serialize(const CItem& qItem);
// Reads that back; the trailing path replaces "Grid.RelativeFileName" (but
// for an undo's snapshot, of a negative dVersion, whose pack is whole). False,
// with the path left alone, for bytes that end early or hold no item.
bool Deserialize(CItem& qItem, QByteArray& qData, double dVersion);
// A transform given to a structured block: with bCompose the stored matrix M
// becomes t M; the grid gets it through the block grid access, the item
// through its grid-transform setter (which a derived item may extend).
void ApplyTransform(CItem& qItem, const STransform& sTransform, bool bCompose);
// Flips the block's grid along an index direction through the grid access.
void FlipGridAxis(const CItem& qItem, int nAxis);
// Copies the other item's "1D" pack and name.
bool CopyLinkedData(CItem& qItem, const CItem* pOther);
// The serialised "1D" pack, then the name.
QByteArray GetLinkKey(const CItem& qItem);

// The 1-based sample nodes of a grid of these dimensions: (1,1,2) when
// nk > 1, else (1,2,1) when nj > 1; the corners (ni,1,1), (1,nj,1),
// (1,1,nk) and (ni,nj,nk); then the lattice of steps ceil(n / 4), i
// outermost. Empty for a dimension below 1.
QVector<IVector3D> SampleNodes(const IVector3D& nDimensions);
// The shape key: the item's dimensions, then the squared distances from the
// first sample node to every sample node, each rounded down to a multiple
// of 1e-9. Items over congruent blocks share it.
QByteArray ShapeKey(const IVector3D& nItemDimensions, const SBlockGrid& sGrid);
// Where a stored index goes on a grid whose dimensions changed from nOld to
// nNow: an index on a stored last plane goes to the current last plane, any
// other is limited to the current size.
IVector3D FitIndices(const IVector3D& nStored, const IVector3D& nOld, const IVector3D& nNow);
// The geometry key: the shape key, then the grid's four characteristic
// points rounded down the same way. Items over the same placed block share it.
QByteArray GeometryKey(const QByteArray& qShapeKey, const SBlockGrid& sGrid);

} // namespace BlockStore
