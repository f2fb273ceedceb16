#pragma once
// The output, table and log entries of the unstructured solvers' settings
// packs, and the scopes of their parameters. A group ("Output", "Table",
// "Log") holds one nested pack per entry, keyed by its id; an entry's index
// is its position in the group. Each entry keeps a parameter list and a
// parallel list of scope triples (category, block item id, BC index), stored
// flat as three integers per triple; 999999 in a component matches any value.

#include "core/geometry.h"

#include <QStringList>
#include <QVector>

class CDataPack;
class QTextStream;

namespace OutputScopes {

constexpr qint64 AnyPlace = 999999;

// Whether each component is equal or AnyPlace on either side.
bool Matches(const IVector3D& nFirst, const IVector3D& nSecond);

int GetEntryCount(const CDataPack& qPack, const QString& sGroup);
// The id of the entry at the index; -1 outside the group.
qint64 GetEntryId(const CDataPack& qPack, const QString& sGroup, int nIndex);
// "<group>.<id>.Name", "NONAME" when unset or outside the group.
QString GetEntryName(const CDataPack& qPack, const QString& sGroup, int nIndex);
// The entry's parameters whose scope matches, in list order; the two lists
// are read up to the shorter length.
QStringList GetEntryParameters(const CDataPack& qPack, const QString& sGroup, int nIndex, const IVector3D& nScope);

// One line "\t-<option> <name> <parameter> ..." for every entry of the group
// with parameters in the scope; true when any line was written.
bool WriteScopedEntryLines(const CDataPack& qPack, const QString& sGroup, const QString& sOption,
                           const IVector3D& nScope, QTextStream& qStream);

} // namespace OutputScopes
