// The solver log table in the separator-and-header layout: column names,
// rows, texts, values and column validity from small texts, then files:
// line ends, a missing file, binary bytes, very long lines and very wide
// separators.
#include "simulation/logtable.h"
#include "support/logtablefixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using LogTableFixture::CellLine;
using LogTableFixture::WriteLogFile;

// The separator whose spans CellLine's cells fill: 1, 12, 23, ...
QString SeparatorOf(int nColumns)
{
    // Ten hyphens and a space repeat every 11 characters, so four groups give a line of 44
    // characters whose last span starts at 34.
    QStringList qGroups;
    for (int c = 0; c < nColumns; ++c)
        qGroups << QString(10, '-');
    return '#' + qGroups.join(' ');
}

// Cells are joined by | and rows by ; so "1|2;3|4" means two rows of two cells.
QString RowsText(const SLogFileData& sData)
{
    return LogTableFixture::RowsText(sData.m_qRowTexts);
}

// Same layout as RowsText(), with 999999 in place of a cell that is not a number.
QString ValuesText(const SLogFileData& sData)
{
    return LogTableFixture::ValuesText(sData.m_qRowValues);
}

// One sign for each column: + where all its cells gave numbers, - where a cell gave 999999.
QString ValidText(const SLogFileData& sData)
{
    return LogTableFixture::ValidText(sData.m_qColumnValid);
}

} // namespace

// The table can be built from a list of lines or from a file path. layout() uses the first way for
// small texts with exact expectations, files() the second, and largeInput() both. The first
// separator line fixes the column spans, the lines above the second one give the names, and data
// lines are cut by those spans.
class TestLogTable : public QObject
{
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bValid");
        QTest::addColumn<QStringList>("qNames");
        QTest::addColumn<QString>("sRows");
        QTest::addColumn<QString>("sValues");
        QTest::addColumn<QString>("sColumnValid");

        const QString sSeparator = SeparatorOf(4);
        const QStringList qHeader = {sSeparator, CellLine("#", {"Iter", "Residual", "", "Time"}),
                                     CellLine("#", {"", "(log10)", "", "(s)"}), sSeparator};
        // The parts of a name are joined from top to bottom, so Residual and (log10) become one
        // name. The third column has no text and is named by its position, and its cell a makes it
        // invalid.
        QTest::newRow("names joined upward, an unnamed column")
            << (qHeader + QStringList{CellLine(" ", {"1", "-1.5", "a", "0.25"})}).join('\n') << true
            << QStringList{"Iter", "Residual (log10)", "Column 3", "Time (s)"} << "1|-1.5|a|0.25"
            << "1|-1.5|999999|0.25"
            << "++-+";
        // Without a second separator there is no table, so even the well-formed data line gives no
        // row.
        QTest::newRow("one separator only") << "#----- -----\n 1     2" << false << QStringList() << "" << ""
                                            << "";
        QTest::newRow("first separator on the last line")
            << " 1     2\n#----- -----" << false << QStringList() << "" << "" << "";
        // Names are gathered from the second separator upward and stop at xx, so a and b are lost.
        // That line becomes a row itself: its first character lies before the first span, which
        // leaves a single x.
        QTest::newRow("a line without # ends the names")
            << "#----- -----\n#  a     b\nxx\n#  c     d\n#-----" << true << QStringList{"c", "d"} << "x|"
            << "999999|999999"
            << "--";
        QTest::newRow("equal names stay equal; the second separator's runs do not count")
            << "#----- -----\n#  a     a\n#-----------\n 1     2" << true << QStringList{"a", "a"} << "1|2" << "1|2"
            << "++";
        // Only a repeat of the latest row is dropped. The 1 after the note and the blank lines is
        // still a repeat, but the 1 after 2 is a new row.
        QTest::newRow("equal lines in a row, also across # and blank lines, give one row")
            << "#-----\n#-----\n 1\n 1\n# note\n\n \t\n 1\n 2\n 1" << true << QStringList{"Column 1"}
            << "1;2;1"
            << "1;2;1"
            << "+";
        // Only a # in the very first position makes a comment line; after blanks it is cell text.
        // The line above the separators counts as data too.
        QTest::newRow("a row above the first separator; blanks then #")
            << " 7\n#-----\n#  v\n#-----\n  # 2" << true << QStringList{"v"} << "7;# 2" << "7;999999" << "-";
        QTest::newRow("one trailing asterisk dropped, the second stays")
            << "#----- -----\n#-----\n 1.5*  1.5**" << true << QStringList{"Column 1", "Column 2"}
            << "1.5|1.5*"
            << "1.5|999999"
            << "+-";
        QTest::newRow("a short line gives empty cells")
            << "#----- -----\n#-----\n 3" << true << QStringList{"Column 1", "Column 2"} << "3|" << "3|999999"
            << "+-";
        // The number read from the file equals the mark for a missing value and cannot be told
        // from it, so the column is invalid despite the 5 below.
        QTest::newRow("999999 in the file marks its column")
            << "#----- -------\n#-----\n 1     999999\n 2     5" << true << QStringList{"Column 1", "Column 2"}
            << "1|999999;2|5"
            << "1|999999;2|5"
            << "+-";
        // The first separator has six groups and the second four, yet there are six columns. 1e999
        // is beyond the range of a double and counts as no number.
        QTest::newRow("only the standard decimal form is a number")
            << QStringList{SeparatorOf(6), sSeparator,
                           CellLine(" ", {"NaN", "Infinity", "1e999", "0x10", "1,5", "2.5e3"})}
                   .join('\n')
            << true << QStringList{"Column 1", "Column 2", "Column 3", "Column 4", "Column 5", "Column 6"}
            << "NaN|Infinity|1e999|0x10|1,5|2.5e3"
            << "999999|999999|999999|999999|999999|2500"
            << "-----+";
        QTest::newRow("empty text") << "" << false << QStringList() << "" << "" << "";
    }

    void layout()
    {
        QFETCH(QString, sText);
        QFETCH(bool, bValid);
        QFETCH(QStringList, qNames);
        QFETCH(QString, sRows);
        QFETCH(QString, sValues);
        QFETCH(QString, sColumnValid);
        // Splitting an empty text gives a list with one empty line, so that row does not test an
        // empty list.
        const SLogFileData sData(sText.split('\n'));
        QCOMPARE(sData.m_bValid, bValid);
        QCOMPARE(sData.m_qColumnNames, qNames);
        QCOMPARE(RowsText(sData), sRows);
        QCOMPARE(ValuesText(sData), sValues);
        QCOMPARE(ValidText(sData), sColumnValid);
    }

    void files()
    {
        QTemporaryDir qDir;
        // The first line stands above the first separator and must not become part of a name; the
        // blank line must not become a row.
        const QByteArray qText = "# log\n#----- -----\n#  a     b\n#----- -----\n 1     2\n\n 3     4\n";
        QVERIFY(WriteLogFile(qDir.filePath("lf.log"), qText));
        QVERIFY(WriteLogFile(qDir.filePath("crlf.log"), QByteArray(qText).replace("\n", "\r\n")));
        const SLogFileData sLF(qDir.filePath("lf.log"));
        const SLogFileData sCRLF(qDir.filePath("crlf.log"));
        QVERIFY(sLF.m_bValid);
        QCOMPARE(RowsText(sLF), QString("1|2;3|4"));
        QCOMPARE(sCRLF.m_qColumnNames, sLF.m_qColumnNames);
        QCOMPARE(RowsText(sCRLF), RowsText(sLF));
        QCOMPARE(ValidText(sCRLF), QString("++"));

        // Missing, empty and binary files: invalid and empty, no crash.
        QVERIFY(!SLogFileData(qDir.filePath("missing.log")).m_bValid);
        QVERIFY(!SLogFileData(QString()).m_bValid);
        QVERIFY(WriteLogFile(qDir.filePath("empty.log"), QByteArray()));
        QVERIFY(!SLogFileData(qDir.filePath("empty.log")).m_bValid);
        QByteArray qBinary;
        // 37 is odd, so the bytes run through all 256 values, 16 times over, including zeros and
        // line ends.
        for (int n = 0; n < 4096; ++n)
            qBinary += char((n * 37) % 256);
        // The explicit length of 15 is needed because the text holds a zero byte, at which a plain
        // conversion would stop.
        QVERIFY(WriteLogFile(qDir.filePath("binary.log"), QByteArray("#-----\0\n#-----\n", 15) + qBinary));
        const SLogFileData sBinary(qDir.filePath("binary.log"));
        // What the binary bytes parse to is left open; only the sizes of the parallel lists have
        // to match.
        QCOMPARE(sBinary.m_qRowTexts.size(), sBinary.m_qRowValues.size());
        QCOMPARE(sBinary.m_qColumnValid.size(), sBinary.m_qColumnNames.size());
    }

    void largeInput()
    {
        QTemporaryDir qDir;
        // One data line of 100 MB: one row, its cells cut from the spans.
        QByteArray qLong = "#----- -----\n#  a     b\n#-----\n 1     2";
        qLong += QByteArray(100 * 1024 * 1024, 'x');
        qLong += '\n';
        QVERIFY(WriteLogFile(qDir.filePath("long.log"), qLong));
        qLong.clear();
        const SLogFileData sLong(qDir.filePath("long.log"));
        QVERIFY(sLong.m_bValid);
        // The second span covers positions 7 to 11, so the cell takes the 2 and four of the x
        // characters; the rest of the line is outside all spans.
        QCOMPARE(RowsText(sLong), QString("1|2xxxx"));

        // A separator of 10,000 hyphen groups: 10,000 columns.
        const QString sWide = SeparatorOf(10000);
        const SLogFileData sWideData(QStringList{sWide, sWide, " 1"});
        QVERIFY(sWideData.m_bValid);
        QCOMPARE(sWideData.m_qColumnNames.size(), 10000);
        QCOMPARE(sWideData.m_qColumnNames.last(), QString("Column 10000"));
        // The short line still fills the whole width, so a few characters can cost 10,000 cells.
        QCOMPARE(sWideData.m_qRowTexts.first().size(), 10000);

        // Lines that would give more cells than a table holds are refused
        // before anything is allocated.
        QStringList qLines{sWide, sWide};
        // Rounding down and adding one gives the smallest row count whose cells exceed the limit
        // at this width.
        const int nRows = int(LogTableCellLimit / 10000) + 1;
        // The lines alternate because equal neighbours would collapse into one row and stay far
        // below the limit.
        for (int n = 0; n < nRows; ++n)
            qLines << (n % 2 ? " 1" : " 2");
        const SLogFileData sTooMany(qLines);
        QVERIFY(!sTooMany.m_bValid);
        QVERIFY(sTooMany.m_qColumnNames.isEmpty() && sTooMany.m_qRowTexts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLogTable)
#include "tst_logtable.moc"
