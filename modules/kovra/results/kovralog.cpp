/*
 * Turns the text lines of a solver log into one table by finding the last header block, deriving
 * column positions and names from it, and collecting the data lines below. ReadKovraLogTable looks
 * for the marker and lets ParseKovraLogHeader check the block, first for the last header and then
 * for the earlier ones it may join to it. The column spans cut from the separator line are what
 * ties the two together: they place the names, decide whether two headers are equal and split the
 * rows into cells.
 */
#include "modules/kovra/results/kovralog.h"

namespace {

bool IsKovraLogMarker(const QString& sLine)
{
    return sLine.startsWith(QLatin1String("#!"));
}

} // namespace

bool ParseKovraLogHeader(int nHeader, const QStringList& qLines, QStringList& qNames, LogColumnSpans& qSpans)
{
    qNames.clear();
    qSpans.clear();
    if (nHeader < -1 || nHeader + 5 >= qLines.size())
        return false;
    for (int n = nHeader + 1; n <= nHeader + 4; ++n)
        if (!qLines[n].startsWith(QLatin1Char('#')))
            return false;
    if (qLines[nHeader + 5].startsWith(QLatin1Char('#')))
        return false;
    const QString& sSeparator = qLines[nHeader + 4];
    if (!sSeparator.contains(QLatin1Char('-')))
        return false;

    // Positions as if the groups stood one blank apart: extra blanks between
    // groups are not counted.
    int nPosition = -1;
    // For "# --- ----" the lone "#" moves nPosition from -1 to 1, the first group becomes span (2,
    // 3) and moves it to 5, and the second becomes (6, 4). A piece without a hyphen takes up room
    // but makes no column.
    for (const QString& sPiece : sSeparator.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (sPiece.contains(QLatin1Char('-')))
            qSpans.append(qMakePair(nPosition + 1, int(sPiece.size())));
        nPosition += int(sPiece.size()) + 1;
    }

    QStringList qNewNames;
    qNewNames.reserve(qSpans.size());
    for (int c = 0; c < qSpans.size(); ++c)
        qNewNames << QString();
    // The name lines are taken from the one next to the separator upwards; a marker line among
    // them ends the names.
    for (int n = nHeader + 3; n >= nHeader + 1; --n) {
        const QString& sLine = qLines[n];
        if (!sLine.startsWith(QLatin1Char('#')) || IsKovraLogMarker(sLine))
            break;
        AddLogHeaderLine(sLine, qSpans, qNewNames);
    }
    NameUnnamedLogColumns(qNewNames);
    qNames = qNewNames;
    return true;
}

bool ReadKovraLogTable(const QStringList& qLines, SLogFileData& sTable)
{
    // When no marker is found nHeader stays -1, the value that makes ParseKovraLogHeader take the
    // first four lines.
    int nHeader = -1;
    for (int n = qLines.size() - 1; n >= 0 && nHeader < 0; --n)
        if (IsKovraLogMarker(qLines[n]))
            nHeader = n;
    SLogFileData sRead;
    LogColumnSpans qSpans;
    if (!ParseKovraLogHeader(nHeader, qLines, sRead.m_qColumnNames, qSpans))
        return false;
    sRead.m_qColumnValid = QVector<bool>(qSpans.size(), true);

    // Earlier headers equal to the last one carry the same table on.
    for (int n = nHeader - 1; n >= 0; --n) {
        if (!IsKovraLogMarker(qLines[n]))
            continue;
        QStringList qNames;
        LogColumnSpans qEarlierSpans;
        if (!ParseKovraLogHeader(n, qLines, qNames, qEarlierSpans) || qEarlierSpans != qSpans ||
            qNames != sRead.m_qColumnNames)
            break;
        nHeader = n;
    }

    // Before the first row a line is compared with the empty text.
    const QString sNone;
    // The pointers refer to strings inside qLines, which must not change until ReadRows is done.
    QVector<const QString*> qRowLines;
    for (int n = nHeader + 1; n < qLines.size(); ++n) {
        const QString& sLine = qLines[n];
        if (sLine.startsWith(QLatin1Char('#')) || sLine == (qRowLines.isEmpty() ? sNone : *qRowLines.last()))
            continue;
        qRowLines << &sLine;
    }
    // All work is done on sRead, so a failure here leaves the caller's table untouched.
    if (!sRead.ReadRows(qRowLines, qSpans))
        return false;
    sRead.m_bValid = true;
    sTable = sRead;
    return true;
}
