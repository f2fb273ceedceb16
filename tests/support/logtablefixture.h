#pragma once
// Log tables for tests: lines of fixed-width cells, and a table's names,
// rows, values and column validity as short texts to compare.
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QVector>

namespace LogTableFixture {

// sFirst, then each cell left-justified to its width and one blank: cell k
// starts at 1 + the widths and blanks before it.
inline QString CellLine(const QString& sFirst, const QStringList& qCells, int nWidth = 10)
{
    QString sLine = sFirst;
    for (const QString& sCell : qCells)
        sLine += sCell.leftJustified(nWidth) + ' ';
    return sLine;
}

// Rows joined by ";", cells by "|".
inline QString RowsText(const QVector<QStringList>& qRows)
{
    QStringList qTexts;
    for (const QStringList& qRow : qRows)
        qTexts << qRow.join('|');
    return qTexts.join(';');
}

inline QString ValuesText(const QVector<QVector<double>>& qRows)
{
    QStringList qTexts;
    for (const QVector<double>& qRow : qRows) {
        QStringList qCells;
        for (double d : qRow)
            qCells << QString::number(d, 'g', 10);
        qTexts << qCells.join('|');
    }
    return qTexts.join(';');
}

// "+" for a valid column, "-" for one that is not.
inline QString ValidText(const QVector<bool>& qValid)
{
    QString s;
    for (bool b : qValid)
        s += b ? '+' : '-';
    return s;
}

// Writes the bytes as the whole file; with bAppend adds them at its end.
inline bool WriteLogFile(const QString& sPath, const QByteArray& qBytes, bool bAppend = false)
{
    QFile qFile(sPath);
    return qFile.open(bAppend ? QIODevice::Append : QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

} // namespace LogTableFixture
