#pragma once
// The species that a Mulv reactions file names. A reaction line holds the
// reaction, "|" and its rate data ("N2 + O = NO + N | 1.0 2.0"); every other
// line (comments, headers) is passed over. The reaction's terms are split
// at blanks, a leading integer coefficient is stripped ("2O" is "O"), and a
// term that names a component of the list, exactly and case-sensitively,
// adds that component's index once, in the order of first appearance.

#include <QString>
#include <QStringList>
#include <QVector>

// The component indices named by the reaction lines of a text.
QVector<qint64> ParseReactionSpecies(const QString& sText, const QStringList& qComponents);

// The same for a file: only a regular file of at most
// ReactionFileByteLimit bytes is read; a path that names nothing, a folder,
// a device, a pipe or a larger file gives an empty list.
constexpr qint64 ReactionFileByteLimit = qint64(64) * 1024 * 1024;
QVector<qint64> ReadReactionFileSpecies(const QString& sPath, const QStringList& qComponents);
