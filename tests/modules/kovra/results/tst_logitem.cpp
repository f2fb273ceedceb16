// The Kovra log item over the solver's "#!" log layout: which header blocks
// are read, the series of identical headers, repeated and blank lines, the
// separator's spans; then the item's own answers, a failed read, the item
// factory and the main selectable's filter.
#include "modules/kovra/results/kovralog.h"
#include "modules/kovra/results/logitem.h"
#include "render/selectable/selectable.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"
#include "support/logtablefixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using LogTableFixture::WriteLogFile;

// A line of the three columns the separator below gives: spans (2,4),
// (7,8) and (16,8), the "#" standing alone in front.
QString KovraLine(const QString& sFirst, const QStringList& qCells)
{
    // Positions follow from the padding: the marker is at 0, the first cell at 2 to 5, the second
    // at 7 to 14, the third from 16. QStringList::value gives an empty string for an absent cell,
    // so a short list such as {"", "(s)"} is fine. leftJustified pads but does not cut, so a first
    // cell over 4 characters or a second over 8 would push the later cells out of their spans.
    return sFirst + ' ' + qCells.value(0).leftJustified(4) + ' ' + qCells.value(1).leftJustified(8) + ' ' +
           qCells.value(2);
}

// Must stay in step with the widths in KovraLine: the hyphen groups start at 2, 7 and 16.
const char* const s_szKovraSeparator = "# ---- -------- --------";

// A header block named "Iter", "Time (s)", "CL" (or with sLast as the third
// column), marker first.
QStringList KovraHeader(const QString& sLast = "CL")
{
    // The marker line, then the four lines of the block: two name lines, a bare "#" and the
    // separator. A column's name is gathered down the lines, so "Time" over "(s)" is expected as
    // "Time (s)". The cases rely on this order, for example mid(1) to drop the marker.
    return {"#! forces", KovraLine("#", {"Iter", "Time", sLast}), KovraLine("#", {"", "(s)"}), "#",
            s_szKovraSeparator};
}

// A blank in place of "#" makes this a data line with the same column positions as the header.
QString Data(const QStringList& qCells)
{
    return KovraLine(" ", qCells);
}

} // namespace

class TestLogItem : public QObject
{
    Q_OBJECT
private slots:
    // In sRows a ';' parts the rows and a '|' the cells. sColumnValid has one '+' or '-' for each
    // column. Cases that are not read expect an empty table, since each case starts with a new
    // item.
    void layout_data()
    {
        QTest::addColumn<QStringList>("qLines");
        QTest::addColumn<bool>("bRead");
        QTest::addColumn<QStringList>("qNames");
        QTest::addColumn<QString>("sRows");
        QTest::addColumn<QString>("sColumnValid");

        const QStringList qNames{"Iter", "Time (s)", "CL"};
        const QString sRow1 = Data({"1", "0.1", "0.5"});
        const QString sRow2 = Data({"2", "0.2", "0.6"});
        const QString sRow3 = Data({"3", "0.3", "0.7"});
        QTest::newRow("one block; a repeated line, also across # lines, is one row")
            << KovraHeader() + QStringList{sRow1, sRow1, "# restart", sRow1, sRow2} << true << qNames
            << "1|0.1|0.5;2|0.2|0.6"
            << "+++";
        QTest::newRow("no marker: the first four lines are the block")
            << KovraHeader().mid(1) + QStringList{sRow1} << true << qNames << "1|0.1|0.5"
            << "+++";
        // The marker does not count towards the four: here only three "#" lines follow it.
        QTest::newRow("three # lines are no block")
            << QStringList{"#! forces", "# Iter", "#", s_szKovraSeparator, sRow1} << false << QStringList() << ""
            << "";
        // The extra "#" line directly after the separator makes a run of five. The lone "#
        // restart" between data lines in the first case does no harm.
        QTest::newRow("five # lines are no block")
            << KovraHeader() + QStringList{"# more", sRow1} << false << QStringList() << "" << "";
        QTest::newRow("a block at the end of the file")
            << QStringList{sRow1} + KovraHeader() << false << QStringList() << "" << "";
        QTest::newRow("a separator without hyphens")
            << QStringList{"#! forces", "# a", "#", "#", "# ==== ====", sRow1} << false << QStringList() << ""
            << "";
        QTest::newRow("two identical blocks: the rows after both")
            << KovraHeader() + QStringList{sRow1, sRow2} + KovraHeader() + QStringList{sRow3} << true << qNames
            << "1|0.1|0.5;2|0.2|0.6;3|0.3|0.7"
            << "+++";
        // The last header decides: "CD" in place of "CL" starts a new table, so rows 1 and 2 are
        // dropped and only row 3 is left.
        QTest::newRow("a last block that differs: its own rows only")
            << KovraHeader() + QStringList{sRow1, sRow2} + KovraHeader("CD") + QStringList{sRow3} << true
            << QStringList{"Iter", "Time (s)", "CD"} << "3|0.3|0.7"
            << "+++";
        // The blank line right after the header gives no row, while the one between the data lines
        // gives "||". That one empty row is enough to make all three columns invalid.
        QTest::newRow("a blank line between data lines is a row of empty cells")
            << KovraHeader() + QStringList{"", sRow1, "", sRow2} << true << qNames << "1|0.1|0.5;||;2|0.2|0.6"
            << "---";
        // The second group's hyphens stand at 8 to 15, its span is 7 to 14.
        QTest::newRow("two blanks between groups move the later spans left")
            << QStringList{"#! forces", "# Iter   Time", "#", "#", "# ----  --------", "  12    0.256789"} << true
            << QStringList{"Iter", "Time"} << "12|0.25678"
            << "++";
    }

    void layout()
    {
        QFETCH(QStringList, qLines);
        QFETCH(bool, bRead);
        QFETCH(QStringList, qNames);
        QFETCH(QString, sRows);
        QFETCH(QString, sColumnValid);
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("forces.log");
        QVERIFY(WriteLogFile(sPath, qLines.join('\n').toUtf8() + '\n'));
        CLogItem qItem;
        qItem.SetString("FileName", sPath, QString());
        QCOMPARE(qItem.ReadLogFile(), bRead);
        QCOMPARE(qItem.GetLogHeaders(), qNames);
        QCOMPARE(LogTableFixture::RowsText(qItem.GetLogRows()), sRows);
        QCOMPARE(qItem.GetLogRowCount(), qint64(qItem.GetLogValues().size()));
        QString sValid;
        // The names were compared above, so qNames.size() is also the item's column count. For an
        // unread case the loop does not run and sValid stays empty, as expected.
        for (int c = 0; c < qNames.size(); ++c)
            sValid += qItem.IsLogColumnValid(c) ? '+' : '-';
        QCOMPARE(sValid, sColumnValid);
    }

    void itemAndFailedReads()
    {
        CLogItem qItem;
        QCOMPARE(qItem.GetType(), qint64(6));
        QCOMPARE(qItem.GetSelectableMask(), qint64(0x40000));
        QVERIFY(qItem.IsLogItem());
        // Never read: no table.
        QCOMPARE(qItem.GetLogRowCount(), qint64(0));
        // No FileName has been set yet, so the read must fail rather than give an empty table.
        QVERIFY(!qItem.ReadLogFile());

        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("forces.log");
        qItem.SetString("FileName", sPath, QString());
        QCOMPARE(qItem.GetLogFileName(), sPath);
        const QStringList qLines = KovraHeader() + QStringList{Data({"1", "0.1", "x"})};
        // Unlike in layout(), the file has no newline at its end, and the last line must still
        // become a row.
        QVERIFY(WriteLogFile(sPath, qLines.join('\n').toUtf8()));
        QVERIFY(qItem.ReadLogFile());
        // The cell "x" is not a number and is stored as 999999, which also makes column 2 invalid
        // below.
        QCOMPARE(qItem.GetLogValues(), QVector<QVector<double>>({{1, 0.1, 999999}}));
        QVERIFY(qItem.IsLogColumnValid(0));
        QVERIFY(!qItem.IsLogColumnValid(2));
        // An index outside 0 to 2 is answered with false.
        QVERIFY(!qItem.IsLogColumnValid(-1));
        QVERIFY(!qItem.IsLogColumnValid(3));

        // A file without a block, then no file: the table stays.
        QVERIFY(WriteLogFile(sPath, "#! forces\n 1 2 3\n"));
        QVERIFY(!qItem.ReadLogFile());
        QVERIFY(QFile::remove(sPath));
        QVERIFY(!qItem.ReadLogFile());
        QCOMPARE(qItem.GetLogHeaders(), QStringList({"Iter", "Time (s)", "CL"}));
        QCOMPARE(qItem.GetLogRowCount(), qint64(1));
        QVERIFY(!qItem.IsLogColumnValid(2));

        // The static header reader on its own.
        QStringList qNames;
        LogColumnSpans qSpans;
        // Index 0 is the marker line, with the block in the four lines after it. After index 1
        // only three "#" lines are left before the data line, so that call fails, as do indexes
        // outside the list.
        QVERIFY(ParseKovraLogHeader(0, qLines, qNames, qSpans));
        QCOMPARE(qSpans, LogColumnSpans({{2, 4}, {7, 8}, {16, 8}}));
        QVERIFY(!ParseKovraLogHeader(1, qLines, qNames, qSpans));
        QVERIFY(!ParseKovraLogHeader(-2, qLines, qNames, qSpans));
        QVERIFY(!ParseKovraLogHeader(qLines.size(), qLines, qNames, qSpans));
    }

    void factoryAndSelectable()
    {
        auto* pSimulation = new CKovraTestSimulation;
        const qint64 nView = 5;
        const qint64 nSimulationId = CSimulationManager::Instance()->AddSimulation(pSimulation, nView);
        // 6 is the value CLogItem::GetType() returns; the cast below checks that the factory built
        // that class for it.
        const qint64 nId = pSimulation->CreateItem(6, -1, true, -1, -1, 0);
        auto* pItem = dynamic_cast<CLogItem*>(pSimulation->FindItem(nId, -1));
        QVERIFY(pItem);
        ISelectable* pMain = pItem->GetMainSelectable(nView);
        QVERIFY(pMain);
        QCOMPARE(pMain->GetMask(), qint64(0x40000));
        QCOMPARE(pMain->GetAnalyzeDataFilterList(), QVector<qint64>({6}));

        // Saved: the keys, not the table or the lists.
        pItem->SetString("LogName", "forces", QString());
        pItem->SetScopeIds({3, 4});
        QByteArray qBytes = pItem->Serialize();
        CLogItem qRestored;
        QVERIFY(qRestored.Deserialize(qBytes, 1.0));
        QCOMPARE(qRestored.GetString("LogName", QString()), QString("forces"));
        QVERIFY(qRestored.GetScopeIds().isEmpty());
        // Takes the same id and view as AddSimulation above. pItem and pMain belong to this
        // simulation's item and are not used after this call.
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nSimulationId, nView);
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(TestLogItem)
#include "tst_logitem.moc"
