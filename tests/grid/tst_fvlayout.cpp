// Layout lists: which lines count, how names resolve against the list's
// folder and the other time-step form, and how an unreadable list is reported.

#include "grid/fvlayout.h"
#include "support/scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

// Each test writes a small list into the temporary folder, reads it back and compares full path
// strings. The empty files made in initTestCase decide which spelling of a name can be found.
class TestFvlayout : public QObject
{
    Q_OBJECT
    QTemporaryDir m_qDir;

    // Creates an empty file, making its parent folders first, since opening a file for writing
    // does not create them.
    QString Touch(const QString& sName)
    {
        QDir().mkpath(QFileInfo(m_qDir.filePath(sName)).absolutePath());
        QFile f(m_qDir.filePath(sName));
        f.open(QIODevice::WriteOnly);
        return m_qDir.filePath(sName);
    }
    // The text is written as bytes, without line-end conversion, and the file is closed on return,
    // before a reader opens it.
    QString WriteList(const QString& sName, const QByteArray& qText)
    {
        QFile f(m_qDir.filePath(sName));
        f.open(QIODevice::WriteOnly);
        f.write(qText);
        return m_qDir.filePath(sName);
    }
    // Joins the parts without tidying the path, so "/plain.cgns" gives a doubled separator, as the
    // last row of resolvesEntries expects.
    QString InDir(const QString& sName) const { return QFileInfo(m_qDir.path()).absoluteFilePath() + QDir::separator() + sName; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        Touch("wing-t0010.cgns");
        Touch("tail.t0020.cgns");
        Touch("a.t1-t2.cgns");
        Touch("sub/part.cgns");
        Touch("plain.cgns");
    }

    void resolvesEntries_data()
    {
        QTest::addColumn<QString>("sLine");
        QTest::addColumn<QString>("sExpected");
        QTest::newRow("existing file") << "plain.cgns" << "plain.cgns";
        QTest::newRow("dot form finds dash form") << "wing.t0010.cgns" << "wing-t0010.cgns";
        QTest::newRow("dash form finds dot form") << "tail-t0020.cgns" << "tail.t0020.cgns";
        // The last ".t" is the one swapped. Changing the first would give "a-t1.t2.cgns", which
        // does not exist, and the entry would stay as written.
        QTest::newRow("greedy first group") << "a.t1.t2.cgns" << "a.t1-t2.cgns";
        QTest::newRow("relative path") << "sub/part.cgns" << "sub/part.cgns";
        // A name found in neither form is still returned, unchanged, and not dropped.
        QTest::newRow("missing in both forms") << "gone.t5.cgns" << "gone.t5.cgns";
        QTest::newRow("absolute name stays below the folder") << "/plain.cgns" << "/plain.cgns";
    }
    void resolvesEntries()
    {
        QFETCH(QString, sLine);
        QFETCH(QString, sExpected);
        // Each row overwrites the same list. The heading line must not appear in the result, which
        // holds one entry.
        const QString sList = WriteList("one.fvlayout", "FIELDVIEW LAYOUT 1\n" + sLine.toUtf8() + "\n");
        QCOMPARE(ReadFvlayoutFile(sList), QStringList{InDir(sExpected)});
    }

    void linesThatCount()
    {
        // Of these eight lines two entries remain. The heading, the name with a trailing space,
        // the upper-case name, the comment, the blank line and the repeat add nothing.
        const QByteArray qUnix = "FIELDVIEW LAYOUT 1\nplain.cgns\nplain.cgns \nPLAIN.CGNS\n# a comment line\n"
                                 "\nsub/part.cgns\nplain.cgns\n";
        // A file named again is taken once, at its first line.
        const QStringList qExpected{InDir("plain.cgns"), InDir("sub/part.cgns")};
        QCOMPARE(ReadFvlayoutFile(WriteList("unix.fvlayout", qUnix)), qExpected);
        QByteArray qWindows = qUnix;
        // A carriage return left on a line would become part of the name, so both line ends must
        // give the same result.
        qWindows.replace("\n", "\r\n");
        QCOMPARE(ReadFvlayoutFile(WriteList("windows.fvlayout", qWindows)), qExpected);
        // The last line needs no line end.
        QCOMPARE(ReadFvlayoutFile(WriteList("noend.fvlayout", "plain.cgns")), QStringList{InDir("plain.cgns")});
    }

    void emptyAndUnreadableLists()
    {
        CScriptedPrompt sPrompt;
        bool bOpened = false;
        // An empty list opens normally: the flag turns true, the result is empty and no message is
        // shown. Only the flag tells this from a failed open.
        QVERIFY(ReadFvlayoutFile(WriteList("empty.fvlayout", ""), &bOpened).isEmpty());
        QVERIFY(bOpened);
        QVERIFY(sPrompt.m_qMessages.isEmpty());

        const QString sMissing = m_qDir.filePath("missing.fvlayout");
        QVERIFY(ReadFvlayoutFile(sMissing, &bOpened).isEmpty());
        // The flag was true from the call before, so the failed open must have reset it.
        QVERIFY(!bOpened);
        QCOMPARE(sPrompt.m_qMessages, QStringList{"C:Read File:Failed to open Fvlayout file for reading"});

        // Off the GUI thread, and from the quiet form, nobody is asked.
        sPrompt.m_qMessages.clear();
        // Waiting for the result ends the worker's call before the messages are checked below.
        QVERIFY(QtConcurrent::run([sMissing] { return ReadFvlayoutFile(sMissing); }).result().isEmpty());
        QVERIFY(ReadFvlayoutFileQuiet(sMissing, &bOpened).isEmpty());
        QVERIFY(!bOpened);
        QVERIFY(sPrompt.m_qMessages.isEmpty());
    }
};

QTEST_MAIN(TestFvlayout)
#include "tst_fvlayout.moc"
