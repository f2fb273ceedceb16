// The debug log: level filter against "Data.DebugLevel", time and delta
// stamps, and one quoted, escaped line per message.
#include "core/debuglog.h"
#include "core/preferences.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Global because a Qt message handler is a plain function and cannot carry a test object.
QStringList g_qLines;

void Capture(QtMsgType, const QMessageLogContext&, const QString& sMessage)
{
    g_qLines << sMessage;
}

} // namespace

class TestDebugLog : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so line counts start at zero each time.
    void init()
    {
        g_qLines.clear();
        qInstallMessageHandler(Capture);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        // Resets the level, since a row below sets -1, which would silence even level 0 in the
        // next test.
        CPreferences::Instance().SetInt("Data.DebugLevel", 0, 0);
    }

    // Kept first: the delta measurement starts with the first stamped line.
    void deltaStamps()
    {
        CPreferences::Instance().SetInt("Data.DebugLevel", 2, 0);
        const qint64 nBefore = QDateTime::currentMSecsSinceEpoch();
        // Asks for both stamps but gets only T, as there is no earlier stamped line to measure
        // from.
        CDebugLog::Instance().Print("first", 2, true, true);
        QCOMPARE(g_qLines.size(), 1);
        const QRegularExpression qFirst("^\"first T: (\\d+)\"$");
        const QRegularExpressionMatch qMatch = qFirst.match(g_qLines[0]);
        QVERIFY2(qMatch.hasMatch(), qPrintable(g_qLines[0]));
        QVERIFY(qMatch.captured(1).toLongLong() >= nBefore);

        QTest::qWait(25);
        CDebugLog::Instance().Print("filtered", 3, true, true); // must not restart the delta
        QTest::qWait(10);
        CDebugLog::Instance().Print("second", 2, false, true);
        QCOMPARE(g_qLines.size(), 2);
        const QRegularExpressionMatch qDelta = QRegularExpression("^\"second DT: (\\d+)\"$").match(g_qLines[1]);
        QVERIFY2(qDelta.hasMatch(), qPrintable(g_qLines[1]));
        // The waits of 25 and 10 ms add up because the delta runs from "first". Had the filtered
        // line restarted it, about 10 would be reported.
        QVERIFY(qDelta.captured(1).toLongLong() >= 35);

        CDebugLog::Instance().Print("both", 2, true, true);
        QVERIFY(QRegularExpression("^\"both T: \\d+ DT: \\d+\"$").match(g_qLines[2]).hasMatch());
    }

    // A message is printed when its level is not above the preferred one: 2 passes at 2, while 0
    // fails at -1.
    void levels_data()
    {
        QTest::addColumn<qint64>("nPreferred");
        QTest::addColumn<int>("nLevel");
        QTest::addColumn<bool>("bPrinted");
        QTest::newRow("absent, level 0") << qint64(0) << 0 << true;
        QTest::newRow("absent, level 2") << qint64(0) << 2 << false;
        QTest::newRow("2, level 2") << qint64(2) << 2 << true;
        QTest::newRow("negative, level 0") << qint64(-1) << 0 << false;
    }
    void levels()
    {
        QFETCH(qint64, nPreferred);
        QFETCH(int, nLevel);
        QFETCH(bool, bPrinted);
        CPreferences::Instance().SetInt("Data.DebugLevel", nPreferred, 0);
        CDebugLog::Instance().Print("message", nLevel);
        QCOMPARE(g_qLines, bPrinted ? QStringList{"\"message\""} : QStringList());
    }

    void escapedOnOneLine()
    {
        CDebugLog::Instance().Print("say \"hi\"\nthere\\", 0);
        // Quotes and backslashes gain a backslash, and the line break becomes the two characters
        // \n, so one message remains one line.
        QCOMPARE(g_qLines, QStringList{"\"say \\\"hi\\\"\\nthere\\\\\""});
    }
};

QTEST_GUILESS_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
