#pragma once
// The small pieces every part of the Kovra input file shares: the format
// version of the header, the section banners, the progress messages of the
// debug log and the safe look-up of a keyword table by a stored value.

#include <QString>
#include <QStringList>
#include <QVector>

class QTextStream;

// The input-format version the header's "-orvik" line names.
constexpr const char* KovraInputFormatVersion = "1.30";

// The dash line of the sections 22 characters wide.
constexpr const char* KovraInputDashLine = "#----------------------#\n";

// A section banner: an empty line, the dash line, the title line, the dash
// line again and an empty line.
void WriteKovraInputBanner(QTextStream& qStream, const char* szDashLine, const char* szTitleLine);

// The export's progress in the debug log (level 2, with time and delta).
void PrintKovraInputProgress(const QString& sMessage);

// The value when a keyword table indexed by value holds it, else 0, the
// table's first entry: a stored value outside the table never indexes it.
qint64 KovraIndexOrFirst(const QStringList& qTable, qint64 nValue);
// The entry of a keyword table for a value, the first entry for a value
// outside it (empty for an empty table).
QString KovraTableEntry(const QStringList& qTable, qint64 nValue);
