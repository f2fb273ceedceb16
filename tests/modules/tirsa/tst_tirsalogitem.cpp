// The Tirsa log item over a solver log in the separator-and-header layout:
// column names, number flags, rows, a failed refresh and the table that is
// not saved. The layout rules themselves are the log table's.
#include "modules/tirsa/tirsalogitem.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Columns at 0-5, 7-18 and 20-27.
const char* const s_szTirsaLog = "# Tirsa convergence log\n"
                                 "#------ ------------ --------\n"
                                 "#Iter   Residual     Time\n"
                                 "#       (log10)      (s)\n"
                                 "#------ ------------ --------\n"
                                 "      1   -1.5         0.25\n"
                                 "      1   -1.5         0.25\n"
                                 "# restart\n"
                                 "\n"
                                 "      1   -1.5         0.25\n"
                                 "      2   -2.0*        0.50\n"
                                 "      3   diverged     999999\n";

bool WriteLog(const QString& sPath, const QByteArray& qText)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qText) == qText.size();
}

} // namespace

class TestTirsaLogItem : public QObject
{
    Q_OBJECT
private slots:
    void loadAndRefresh()
    {
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("convergence.log");
        QVERIFY(WriteLog(sPath, s_szTirsaLog));

        CTirsaLogItem qItem;
        QCOMPARE(qItem.GetType(), qint64(1));
        QCOMPARE(qItem.GetSelectableMask(), qint64(32));
        QVERIFY(qItem.IsLogItem());
        // No file yet: the table stays empty.
        QVERIFY(!qItem.ReadLogFile());
        QCOMPARE(qItem.GetLogRowCount(), qint64(0));

        qItem.SetString("FileName", sPath, QString());
        QCOMPARE(qItem.GetLogFileName(), sPath);
        QVERIFY(qItem.ReadLogFile());
        QCOMPARE(qItem.GetLogHeaders(), QStringList({"Iter", "Residual (log10)", "Time (s)"}));
        // The repeated line counts once, also across a comment and a blank line.
        QCOMPARE(qItem.GetLogRowCount(), qint64(3));
        QCOMPARE(qItem.GetLogRows()[1], QStringList({"2", "-2.0", "0.50"}));
        QCOMPARE(qItem.GetLogValues()[1], QVector<double>({2, -2.0, 0.5}));
        // A text cell holds 999999 and clears its column's flag; so does a real 999999.
        QCOMPARE(qItem.GetLogRows()[2][1], QString("diverged"));
        QCOMPARE(qItem.GetLogValues()[2][1], 999999.0);
        QVERIFY(qItem.IsLogColumnValid(0));
        QVERIFY(!qItem.IsLogColumnValid(1));
        QVERIFY(!qItem.IsLogColumnValid(2));
        QVERIFY(!qItem.IsLogColumnValid(3));
        QVERIFY(!qItem.IsLogColumnValid(-1));

        // A failed refresh keeps the previous table.
        QVERIFY(QFile::remove(sPath));
        QVERIFY(!qItem.ReadLogFile());
        QCOMPARE(qItem.GetLogRowCount(), qint64(3));
        QVERIFY(WriteLog(sPath, "# only one\n#-----\n 1\n"));
        QVERIFY(!qItem.ReadLogFile());
        QCOMPARE(qItem.GetLogHeaders().size(), 3);

        // The table is not saved: a restored item has its keys but no rows.
        QByteArray qBytes = qItem.Serialize();
        CTirsaLogItem qRestored;
        QVERIFY(qRestored.Deserialize(qBytes, 1.0));
        QCOMPARE(qRestored.GetLogFileName(), sPath);
        QCOMPARE(qRestored.GetLogRowCount(), qint64(0));
        QVERIFY(qRestored.GetLogHeaders().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTirsaLogItem)
#include "tst_tirsalogitem.moc"
