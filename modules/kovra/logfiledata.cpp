/*
 * Turns the text lines of a solver log into column names, cell texts and numbers. Both the file
 * constructor and the line-list constructor end in ParseLines, which finds the two separators,
 * takes the column positions from the first one, has the names read from the lines between them,
 * and then cuts the data lines at those positions. Results are gathered in locals and stored
 * together at the end, so an early return leaves an empty, invalid record.
 */
#include "modules/kovra/logfiledata.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

namespace {

// Compared exactly further down, so a cell that really reads 999999 counts as missing too.
constexpr double LogCellMissing = 999999.0;

bool IsLogSeparatorLine(const QString& sLine)
{
    return sLine.startsWith(QLatin1Char('#')) && sLine.contains(QLatin1String("-----"));
}

// The cell of a span, cut at the end of the line.
QString LogCellText(const QString& sLine, const QPair<int, int>& qSpan)
{
    return qSpan.first < sLine.size() ? sLine.mid(qSpan.first, qSpan.second) : QString();
}

} // namespace

SLogFileData::SLogFileData(const QString& sFileName)
{
    QFile qFile(sFileName);
    if (sFileName.isEmpty() || !qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList qLines;
    QTextStream qStream(&qFile);
    QString sLine;
    while (qStream.readLineInto(&sLine))
        qLines << sLine;
    qFile.close();
    ParseLines(qLines);
}

SLogFileData::SLogFileData(const QStringList& qLines)
{
    ParseLines(qLines);
}

SLogFileData::~SLogFileData() = default;

void SLogFileData::ParseLines(const QStringList& qLines)
{
    *this = SLogFileData();
    int nFirst = -1;
    for (int n = 0; n < qLines.size() && nFirst < 0; ++n)
        if (IsLogSeparatorLine(qLines[n]))
            nFirst = n;
    // A first separator on the last line leaves no room for a second one.
    if (nFirst < 0 || nFirst == qLines.size() - 1)
        return;
    int nSecond = -1;
    for (int n = nFirst + 1; n < qLines.size() && nSecond < 0; ++n)
        if (IsLogSeparatorLine(qLines[n]))
            nSecond = n;
    if (nSecond < 0)
        return;
    const QVector<QPair<int, int>> qSpans = FindColumnSpans(qLines[nFirst]);
    if (qSpans.isEmpty())
        return;
    QStringList qNames = ReadColumnNames(qLines, nFirst, nSecond, qSpans);
    QVector<bool> qValid(qSpans.size(), true);
    QVector<QStringList> qRowTexts;
    QVector<QVector<double>> qRowValues;
    QString sLastRow;
    bool bHaveRow = false;
    for (const QString& sLine : qLines) {
        // The loop runs over the whole record, so data lines above the first separator are read as
        // well; only "#" lines and blank ones are skipped.
        if (sLine.startsWith(QLatin1Char('#')) || sLine.trimmed().isEmpty())
            continue;
        // Only a repeat of the row kept just before is dropped: rows A, A, B, A give A, B, A.
        if (bHaveRow && sLine == sLastRow)
            continue;
        sLastRow = sLine;
        bHaveRow = true;
        QStringList qTexts;
        QVector<double> qValues;
        for (int c = 0; c < qSpans.size(); ++c) {
            QString sCell = LogCellText(sLine, qSpans[c]).trimmed();
            // One trailing asterisk is removed before the conversion, so "1.5*" is stored as text
            // "1.5" and value 1.5.
            if (sCell.endsWith(QLatin1Char('*')))
                sCell.chop(1);
            bool bOk = false;
            double dValue = sCell.isEmpty() ? LogCellMissing : QLocale::c().toDouble(sCell, &bOk);
            if (!bOk)
                dValue = LogCellMissing;
            if (dValue == LogCellMissing)
                qValid[c] = false;
            qTexts << sCell;
            qValues << dValue;
        }
        qRowTexts << qTexts;
        qRowValues << qValues;
    }
    m_qColumnNames = qNames;
    m_qColumnValid = qValid;
    m_qRowTexts = qRowTexts;
    m_qRowValues = qRowValues;
    m_bValid = true;
}

QVector<QPair<int, int>> SLogFileData::FindColumnSpans(const QString& sLine)
{
    QVector<QPair<int, int>> qSpans;
    int nStart = -1;
    // The loop runs one step past the end so that a run reaching the last character is closed too.
    // "# --- --" gives (2, 3) and (6, 2).
    for (int n = 0; n <= sLine.size(); ++n) {
        const bool bHyphen = n < sLine.size() && sLine[n] == QLatin1Char('-');
        if (bHyphen && nStart < 0)
            nStart = n;
        else if (!bHyphen && nStart >= 0) {
            qSpans.append(qMakePair(nStart, n - nStart));
            nStart = -1;
        }
    }
    return qSpans;
}

QStringList SLogFileData::ReadColumnNames(const QStringList& qLines, int nFirst, int nSecond,
                                          const QVector<QPair<int, int>>& qSpans)
{
    QStringList qNames;
    for (int c = 0; c < qSpans.size(); ++c)
        qNames << QString();
    for (int n = nSecond - 1; n > nFirst && n >= 0 && n < qLines.size(); --n) {
        const QString& sLine = qLines[n];
        if (!sLine.startsWith(QLatin1Char('#')))
            break;
        if (sLine.contains(QLatin1String("-----")))
            continue;
        for (int c = 0; c < qSpans.size(); ++c) {
            const QString sCell = LogCellText(sLine, qSpans[c]).trimmed();
            if (sCell.isEmpty())
                continue;
            // Reading upwards, each higher line goes in front: "Coef" below "Drag" gives "Drag
            // Coef".
            qNames[c] = qNames[c].isEmpty() ? sCell : QString("%1 %2").arg(sCell, qNames[c]);
        }
    }
    for (int c = 0; c < qNames.size(); ++c)
        if (qNames[c].isEmpty())
            qNames[c] = QString("Column %1").arg(c + 1);
    return qNames;
}
