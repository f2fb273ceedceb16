#pragma once
// A solver log table in the layout of the unstructured solvers' logs: a
// separator line of hyphen groups ("#" first, "-----" somewhere), header
// lines with the column names, a second separator line, then data lines
// whose cells stand in the columns the first separator's hyphen runs mark.
// 999999 stands for a cell that is empty or no number, and clears its
// column's valid flag. A record without two separators or without a
// column is invalid and holds nothing.

#include <QPair>
#include <QStringList>
#include <QVector>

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
    static QVector<QPair<int, int>> FindColumnSpans(const QString& sLine);
    // One name per span from the lines strictly between the separators,
    // read upwards; "Column <n>" for a span without header text.
    static QStringList ReadColumnNames(const QStringList& qLines, int nFirst, int nSecond,
                                       const QVector<QPair<int, int>>& qSpans);

    bool m_bValid = false;
    QStringList m_qColumnNames;
    QVector<bool> m_qColumnValid;
    QVector<QStringList> m_qRowTexts;
    QVector<QVector<double>> m_qRowValues;
};
