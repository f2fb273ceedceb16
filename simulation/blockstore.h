#pragma once
// What the structured and the unstructured block store alike: the item's own
// bytes followed by the grid file's path relative to the simulation file,
// and the "1D" data and name that linked blocks share.

#include <QByteArray>

class CItem;

namespace BlockStore {

// The item's bytes (CItem's form), then the grid file's path relative to the
// simulation file's folder: "Grid.AbsoluteFileName" made relative, or the
// stored "Grid.RelativeFileName" when there is no absolute path; the absolute
// path as it is while the simulation has no file.
QByteArray Serialize(const CItem& qItem);
// Reads that back; the trailing path replaces "Grid.RelativeFileName".
bool Deserialize(CItem& qItem, QByteArray& qData, double dVersion);
// Copies the other item's "1D" pack and name.
bool CopyLinkedData(CItem& qItem, const CItem* pOther);
// The serialised "1D" pack, then the name.
QByteArray GetLinkKey(const CItem& qItem);

} // namespace BlockStore
