#pragma once
// The output, table and log entries of the unstructured solvers' settings
// packs, and the scopes of their parameters. A group ("Output", "Table",
// "Log") holds one nested pack per entry, keyed by its id; an entry's index
// is its position in the group. Each entry keeps a parameter list and a
// parallel list of scope triples (category, block item id, BC index), stored
// flat as three integers per triple; 999999 in a component matches any value.

#include "core/geometry.h"

#include <QPair>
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

// The entry's parameter list and scope list as stored; empty outside the group.
QStringList GetEntryParameterList(const CDataPack& qPack, const QString& sGroup, int nIndex);
QVector<IVector3D> GetEntryScopeInfoList(const CDataPack& qPack, const QString& sGroup, int nIndex);

// Appends an entry: its id is the last entry's id plus 1 (0 in an empty
// group, later ids even where earlier ones are free), created by storing the
// text "Junk" under "<group>.<id>.<placeholder key>". Returns its index.
int AddEntry(CDataPack& qPack, const QString& sGroup, const QString& sPlaceholderKey);
// Store the entry's parameter list and its scope list (flat); nothing for an
// index outside the group.
void SetEntryParameterList(CDataPack& qPack, const QString& sGroup, int nIndex, const QStringList& qParameters);
void SetEntryScopeInfoList(CDataPack& qPack, const QString& sGroup, int nIndex, const QVector<IVector3D>& qScopes);
// Removes every parameter whose scope matches, with its scope. Lists of
// unequal length are first cut to the same length (extra parameters and
// extra scopes dropped); both lists are stored again when anything changed,
// and nothing is stored otherwise. True when something changed.
bool RemoveEntryScope(CDataPack& qPack, const QString& sGroup, int nIndex, const IVector3D& nScope);
// Drops the block and boundary-condition scopes of an item, (0, id, any) and
// (1, id, any), from every entry of the groups, in the order given.
void RemoveItemScopes(CDataPack& qPack, const QStringList& qGroups, qint64 nItemId);
// The default parameters of a new entry: (keyword, category) pairs, of which
// only those that the category's keyword list knows are kept, each with the
// scope (category, any, any).
void SetDefaultEntryParameters(CDataPack& qPack, const QString& sGroup, int nIndex,
                               const QVector<QPair<QString, int>>& qDefaults,
                               const QVector<QStringList>& qKnownKeywords);

// One line "\t-<option> <name> <parameter> ..." for every entry of the group
// with parameters in the scope; true when any line was written.
bool WriteScopedEntryLines(const CDataPack& qPack, const QString& sGroup, const QString& sOption,
                           const IVector3D& nScope, QTextStream& qStream);

// Whether an entry's name or one of its parameters holds a line break: both
// go into the input file as stored, so such a text would start options of
// its own there. sWhere then names the entry, as "<kind> <id>" for a name
// and by its name for a parameter; empty when none does.
bool FindUnsafeEntryText(const CDataPack& qPack, const QString& sGroup, const QString& sKind, QString& sWhere);

} // namespace OutputScopes
