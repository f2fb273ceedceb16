#pragma once
// The layout of the Kovra solver's log tables. A header block is a marker
// line beginning with "#!", then exactly four lines beginning with "#" (three
// name lines, then a separator of hyphen groups split by single blanks), then
// the data lines. A file may hold several blocks; a file without any marker
// is read when its first four lines form the block. Cells follow the log
// tables' row rule (simulation/logtable.h).

#include "simulation/logtable.h"

// Reads the header block whose marker stands at line nHeader; -1 takes the
// file's first four lines as the block. False when the block has not exactly
// four "#" lines followed by a data line, or its separator holds no "-".
bool ParseKovraLogHeader(int nHeader, const QStringList& qLines, QStringList& qNames, LogColumnSpans& qSpans);

// The table of a Kovra log: the data lines after the last header and after
// the unbroken series of identical headers that ends with it. "#" lines are
// skipped, and so is a line equal to the last row read (before the first
// row, the empty line); a blank line is a row of empty cells. False, with
// sTable as it was, when no acceptable header is found or the table would
// pass LogTableCellLimit.
bool ReadKovraLogTable(const QStringList& qLines, SLogFileData& sTable);
