#include "simulation/logtable.h"

#include "core/numbertext.h"

#include <QFile>
#include <QTextStream>

namespace {

bool IsLogSeparatorLine(const QString& sLine)
{
    return sLine.startsWith(QLatin1Char('#')) && sLine.contains(QLatin1String("-----"));
}

} // namespace

bool ReadLogLines(const QString& sFileName, QStringList& qLines)
{
    qLines.clear();
    QFile qFile(sFileName);
    if (sFileName.isEmpty() || !qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream qStream(&qFile);
    QString sLine;
    while (qStream.readLineInto(&sLine))
        qLines << sLine;
    if (qStream.status() != QTextStream::Ok || qFile.error() != QFileDevice::NoError) {
        qLines.clear();
        return false;
    }
    return true;
}

QString GetLogCellText(const QString& sLine, const QPair<int, int>& qSpan)
{
    return qSpan.first < sLine.size() ? sLine.mid(qSpan.first, qSpan.second) : QString();
}

void ReadLogRow(const QString& sLine, const LogColumnSpans& qSpans, QStringList& qTexts,
                QVector<double>& qValues, QVector<bool>& qColumnValid)
{
    qTexts.clear();
    qValues.clear();
    qTexts.reserve(qSpans.size());
    qValues.reserve(qSpans.size());
    for (int c = 0; c < qSpans.size(); ++c) {
        // Read in place: only the cell's final text is copied.
        QStringRef sCell = sLine.midRef(qSpans[c].first, qSpans[c].second).trimmed();
        if (sCell.endsWith(QLatin1Char('*')))
            sCell.chop(1);
        double dValue = LogMissingValue;
        if (!sCell.isEmpty() && !ParseFiniteNumber(sCell, dValue))
            dValue = LogMissingValue;
        if (dValue == LogMissingValue && c < qColumnValid.size())
            qColumnValid[c] = false;
        qTexts << sCell.toString();
        qValues << dValue;
    }
}

void AddLogHeaderLine(const QString& sLine, const LogColumnSpans& qSpans, QStringList& qNames)
{
    for (int c = 0; c < qSpans.size() && c < qNames.size(); ++c) {
        const QString sCell = GetLogCellText(sLine, qSpans[c]).trimmed();
        if (sCell.isEmpty())
            continue;
        qNames[c] = qNames[c].isEmpty() ? sCell : QString("%1 %2").arg(sCell, qNames[c]);
    }
}

void NameUnnamedLogColumns(QStringList& qNames)
{
    for (int c = 0; c < qNames.size(); ++c)
        if (qNames[c].isEmpty())
            qNames[c] = QString("Column %1").arg(c + 1);
}

SLogFileData::SLogFileData(const QString& sFileName)
{
    QStringList qLines;
    if (ReadLogLines(sFileName, qLines))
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
    if (nFirst < 0 || nFirst == qLines.size() - 1)
        return;
    int nSecond = -1;
    for (int n = nFirst + 1; n < qLines.size() && nSecond < 0; ++n)
        if (IsLogSeparatorLine(qLines[n]))
            nSecond = n;
    if (nSecond < 0)
        return;
    const LogColumnSpans qSpans = FindColumnSpans(qLines[nFirst]);
    m_qColumnNames = ReadColumnNames(qLines, nFirst, nSecond, qSpans);
    m_qColumnValid = QVector<bool>(qSpans.size(), true);
    QVector<const QString*> qRowLines;
    for (const QString& sLine : qLines) {
        if (sLine.startsWith(QLatin1Char('#')) || QStringRef(&sLine).trimmed().isEmpty())
            continue;
        if (!qRowLines.isEmpty() && sLine == *qRowLines.last())
            continue;
        qRowLines << &sLine;
    }
    if (!ReadRows(qRowLines, qSpans)) {
        *this = SLogFileData();
        return;
    }
    m_bValid = true;
}

bool SLogFileData::ReadRows(const QVector<const QString*>& qLines, const LogColumnSpans& qSpans)
{
    // Counted before anything is allocated.
    if (qint64(qLines.size()) * qSpans.size() > LogTableCellLimit)
        return false;
    m_qRowTexts.clear();
    m_qRowValues.clear();
    m_qRowTexts.reserve(qLines.size());
    m_qRowValues.reserve(qLines.size());
    for (const QString* pLine : qLines) {
        QStringList qTexts;
        QVector<double> qValues;
        ReadLogRow(*pLine, qSpans, qTexts, qValues, m_qColumnValid);
        m_qRowTexts << qTexts;
        m_qRowValues << qValues;
    }
    return true;
}

LogColumnSpans SLogFileData::FindColumnSpans(const QString& sLine)
{
    LogColumnSpans qSpans;
    int nStart = -1;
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
                                          const LogColumnSpans& qSpans)
{
    QStringList qNames;
    qNames.reserve(qSpans.size());
    for (int c = 0; c < qSpans.size(); ++c)
        qNames << QString();
    for (int n = nSecond - 1; n > nFirst && n >= 0 && n < qLines.size(); --n) {
        const QString& sLine = qLines[n];
        if (!sLine.startsWith(QLatin1Char('#')))
            break;
        if (sLine.contains(QLatin1String("-----")))
            continue;
        AddLogHeaderLine(sLine, qSpans, qNames);
    }
    NameUnnamedLogColumns(qNames);
    return qNames;
}
