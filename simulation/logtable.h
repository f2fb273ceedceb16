#pragma once
// Solver log tables. A log is a text file whose data lines hold their
// values in fixed-width columns; header lines begin with "#". The column
// spans come from a separator line of hyphen groups, the column names from
// the header lines above the data.
//
// SLogFileData reads the layout of the unstructured solvers' logs: a
// separator line ("#" first, "-----" somewhere), header lines with the
// column names, a second separator line, then the data lines. The row rule
// and the naming rule below serve every log layout.
//
// 999999 stands for a cell that is empty, cut off or no number, and clears
// its column's valid flag. An invalid record holds nothing.

#include <QPair>
#include <QStringList>
#include <QVector>

// (start, length) of each column in a line, 0-based.
using LogColumnSpans = QVector<QPair<int, int>>;

// The value of a missing or unreadable cell.
constexpr double LogMissingValue = 999999.0;

// The most cells (rows times columns) a table holds. A text that would give
// more is refused as a whole: a few kilobytes of separator and short lines
// would otherwise ask for gigabytes of empty cells.
constexpr qint64 LogTableCellLimit = 50000000;

// Reads a text file line by line, line ends removed (CRLF as LF). False,
// with qLines empty, when the file is missing or cannot be read.
bool ReadLogLines(const QString& sFileName, QStringList& qLines);

// The cell of a span in a line, cut at the line's end; empty when the line
// ends before the span.
QString GetLogCellText(const QString& sLine, const QPair<int, int>& qSpan);

// The row rule: one text and one value per span. A cell is trimmed and one
// trailing "*" dropped; its value is the number it holds or 999999, which
// clears the column's entry of qColumnValid (one entry per span). Numbers
// are read in the standard decimal form only (ParseFiniteNumber): "nan",
// "inf", "1e999", hexadecimal and grouped digits give 999999.
void ReadLogRow(const QString& sLine, const LogColumnSpans& qSpans, QStringList& qTexts,
                QVector<double>& qValues, QVector<bool>& qColumnValid);

// The naming rule. Header lines are given bottom up: each non-empty trimmed
// cell goes in front of its column's name, joined by one blank. Names left
// empty become "Column <n>", counted from 1.
void AddLogHeaderLine(const QString& sLine, const LogColumnSpans& qSpans, QStringList& qNames);
void NameUnnamedLogColumns(QStringList& qNames);

struct SLogFileData
{
    // Reads the whole file; a missing or unreadable file gives an invalid,
    // empty record.
    explicit SLogFileData(const QString& sFileName);
    explicit SLogFileData(const QStringList& qLines);
    SLogFileData() = default;
    ~SLogFileData();

    void ParseLines(const QStringList& qLines);
    // (start, length) of every maximal run of "-" in the line.
    static LogColumnSpans FindColumnSpans(const QString& sLine);
    // One name per span from the lines strictly between the separators,
    // read upwards; "Column <n>" for a span without header text.
    static QStringList ReadColumnNames(const QStringList& qLines, int nFirst, int nSecond,
                                       const LogColumnSpans& qSpans);

    // Replaces the rows by the given lines, read by the row rule; clears
    // the valid flag of columns with a missing cell. False, with nothing
    // read, when the table would pass LogTableCellLimit.
    bool ReadRows(const QVector<const QString*>& qLines, const LogColumnSpans& qSpans);
    // False for a column outside the table.
    bool IsColumnValid(int nColumn) const
    {
        return nColumn >= 0 && nColumn < m_qColumnValid.size() && m_qColumnValid[nColumn];
    }

    bool m_bValid = false;
    QStringList m_qColumnNames;
    QVector<bool> m_qColumnValid;
    QVector<QStringList> m_qRowTexts;
    QVector<QVector<double>> m_qRowValues;
};
