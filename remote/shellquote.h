#pragma once
// Building remote shell command lines from values: every value is one
// single-quoted word, so that no name, path or argument can change what the
// remote shell does.

#include <QString>
#include <QStringList>

namespace ShellQuote {
// One single-quoted word, embedded single quotes escaped as '\''. Returns
// false (and leaves sQuoted empty) for a value with a line break or a NUL,
// which a command line cannot carry safely.
bool Quote(const QString& sValue, QString& sQuoted);
// The quoted words joined by blanks; false when any value is refused.
bool QuoteAll(const QStringList& qValues, QString& sLine);
}
