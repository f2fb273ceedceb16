// The echo file of an unstructured run: finding it in a results folder (by
// modification times the test sets), reading its sections and options, the
// path rules, and which boundary keywords are walls.
#include "modules/tirsa/tirsakeywords.h"
#include "simulation/unstructured/echofile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Writes a file (and its folders) with the given modification time in
// seconds after a fixed instant; 0 leaves the time as it is.
void Write(const QString& sPath, const QByteArray& qData, int nSeconds = 0)
{
    // QFile does not create missing folders, so a nested path such as "log/newer.echo" needs its
    // folder made first.
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QFile qFile(sPath);
    // A failed check here returns from this helper alone; the failure is recorded, but the calling
    // test carries on.
    QVERIFY2(qFile.open(QIODevice::WriteOnly), qPrintable(sPath));
    QCOMPARE(qFile.write(qData), qint64(qData.size()));
    // The bytes must reach the file before its time is set, since a later write out of the buffer
    // would set the modification time to now.
    QVERIFY(qFile.flush());
    if (nSeconds != 0) {
        const QDateTime qTime = QDateTime::fromSecsSinceEpoch(1700000000 + nSeconds);
        QVERIFY(qFile.setFileTime(qTime, QFileDevice::FileModificationTime));
    }
    qFile.close();
}

} // namespace

class TestEchoFile : public QObject
{
    Q_OBJECT
private slots:
    // Each row lays out a results folder: "path@seconds" files, "path/"
    // folders; the expected echo file is relative to it ("" for none).
    void findEchoFile_data()
    {
        QTest::addColumn<QStringList>("qLayout");
        QTest::addColumn<QString>("sExpected");
        // Place beats age: the file in the folder itself wins although the one in "log" is ten
        // seconds newer.
        QTest::newRow("own file before subfolders") << QStringList{"run.echo@10", "log/newer.echo@20"} << "run.echo";
        // Comparing names by character code would put "B" before "a", and comparing times would
        // pick "c/z.echo"; neither may decide between subfolders.
        QTest::newRow("subfolders by name ignoring case")
            << QStringList{"B/x.echo@30", "a/y.echo@10", "c/z.echo@40"} << "a/y.echo";
        QTest::newRow("newest file wins") << QStringList{"old.echo@10", "new.echo@20", "mid.echo@15"} << "new.echo";
        QTest::newRow("equal times by name") << QStringList{"b.echo@10", "a.echo@10"} << "a.echo";
        QTest::newRow("suffix in any case") << QStringList{"RUN.ECHO@10"} << "RUN.ECHO";
        QTest::newRow("one level deep only") << QStringList{"a/b/deep.echo@10"} << "";
        // The empty "a" comes first by name but does not end the search.
        QTest::newRow("first subfolder with one") << QStringList{"a/", "b/x.echo@10"} << "b/x.echo";
        QTest::newRow("a folder named x.echo is no file") << QStringList{"x.echo/", "x.echo/y.echo@10"} << "x.echo/y.echo";
        // Both hidden files are newer than the visible one, so looking at either would change the
        // result.
        QTest::newRow("hidden files and folders are skipped")
            << QStringList{".h.echo@50", ".hidden/x.echo@50", "v/y.echo@10"} << "v/y.echo";
        QTest::newRow("other suffixes") << QStringList{"run.echo.bak@10", "run.echos@10"} << "";
    }

    void findEchoFile()
    {
        QFETCH(QStringList, qLayout);
        QFETCH(QString, sExpected);
        QTemporaryDir qDir;
        for (const QString& sEntry : qLayout) {
            // Folder entries carry no "@seconds" part, so they must be handled before the split
            // below, where q[1] would not exist.
            if (sEntry.endsWith('/')) {
                QVERIFY(QDir().mkpath(qDir.filePath(sEntry)));
                continue;
            }
            const QStringList q = sEntry.split('@');
            Write(qDir.filePath(q[0]), "--plot\n-prefix x\n", q[1].toInt());
        }
        // filePath() with an empty name gives the folder's own path, so a row that expects no file
        // is compared with an empty QString instead.
        QCOMPARE(FindEchoFile(qDir.path()), sExpected.isEmpty() ? QString() : qDir.filePath(sExpected));
    }

    void findWithoutFolder()
    {
        QTemporaryDir qDir;
        QCOMPARE(FindEchoFile(qDir.filePath("missing")), QString());
        QCOMPARE(FindEchoFileInDirectory(qDir.filePath("missing")), QString());
        // An empty name is no folder, not the current one.
        const QString sCurrent = QDir::currentPath();
        // The current folder is made one that does hold an echo file, so a search that took the
        // empty name for it would find "here.echo" and fail the check.
        QVERIFY(QDir::setCurrent(qDir.path()));
        Write(qDir.filePath("here.echo"), "--bc\n-name a\n");
        QCOMPARE(FindEchoFile(QString()), QString());
        // The working directory belongs to the whole process, so it is put back before qDir
        // deletes the folder it points to.
        QVERIFY(QDir::setCurrent(sCurrent));
    }

    // Sections, option lines and the records they give.
    void readsSectionsAndOptions()
    {
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("run/log/a.echo");
        Write(sPath,
              "-name before any section\n"
              "--log\n"
              "-name early\n"
              "--plot\n"
              "\t-prefix ./first\n"
              "   -prefix.cgns x  \n"
              "--plot extra\n"
              "-prefix not/this/one\n"
              "--log\n"
              "\t-name residuals\n"
              "--log\n"
              "--log\n"
              "\t-prefix ./log/forces\n"
              "\t-name forces\n"
              "\t-name forces2\n"
              "--bc\n"
              "\t-name  wall_1 \n"
              "\t-type noslip.wall\n"
              "--bc\n"
              "\t-type riemann\n"
              "--bc\n"
              "\t-name inlet\n"
              "\t-type noslip.wall\n"
              "\t-type Riemann\n"
              "--bc\n"
              "\t-name untyped\n"
              "\t-prefix x\n"
              "--BC\n"
              "\t-name wrong-case\n"
              "--unknown\n"
              "\t-name nothing\n");
        CEchoFile qEcho;
        QVERIFY(qEcho.Read(sPath));
        QCOMPARE(qEcho.m_sEchoPath, sPath);
        QCOMPARE(qEcho.m_sEchoDirectory, qDir.filePath("run/log"));
        // The last "-prefix..." line of a "--plot" section, whatever follows the word.
        QCOMPARE(qEcho.m_sPlotPrefix, QString(".cgns x"));

        // Four "--log" sections give three records: the one with no options under it adds none.
        QCOMPARE(qEcho.m_qLogList.size(), 3);
        QCOMPARE(qEcho.m_qLogList[0].sName, QString("early"));
        QCOMPARE(qEcho.m_qLogList[1].sName, QString("residuals"));
        QCOMPARE(qEcho.m_qLogList[1].sPrefix, QString());
        QCOMPARE(qEcho.m_qLogList[1].sPath, QString());
        // A repeated option replaces the earlier value, so "forces2" wins over "forces".
        QCOMPARE(qEcho.m_qLogList[2].sName, QString("forces2"));
        QCOMPARE(qEcho.m_qLogList[2].sPrefix, QString("./log/forces"));
        // Relative prefixes start from the parent of the echo file's folder: the file lies in
        // "run/log", so "./log/forces" becomes "run/log/forces", not "run/log/log/forces".
        QCOMPARE(qEcho.m_qLogList[2].sPath, qDir.filePath("run/log/forces"));

        // Of the four "--bc" sections, the one with a type but no name is dropped. "--BC" opens no
        // section of this kind, as section words are matched with their case.
        QCOMPARE(qEcho.m_qBCList.size(), 3);
        QCOMPARE(qEcho.m_qBCList[0].sName, QString("wall_1"));
        QVERIFY(qEcho.m_qBCList[0].bIsWall);
        QCOMPARE(qEcho.m_qBCList[1].sName, QString("inlet"));
        QCOMPARE(qEcho.m_qBCList[1].sType, QString("Riemann"));
        // The wall flag goes with the type that was kept: the earlier "noslip.wall" leaves no
        // trace once "Riemann" replaces it.
        QVERIFY(!qEcho.m_qBCList[1].bIsWall);
        QCOMPARE(qEcho.m_qBCList[2].sType, QString());
        QVERIFY(!qEcho.m_qBCList[2].bIsWall);

        // A second read adds to the lists.
        QVERIFY(qEcho.Read(sPath));
        QCOMPARE(qEcho.m_qBCList.size(), 6);
    }

    // Line ends and bytes of any kind read; files that cannot be read change nothing.
    void awkwardFiles()
    {
        QTemporaryDir qDir;
        const QString sCrlf = qDir.filePath("crlf.echo");
        // The last line has no line end, so "b" also shows that a section cut off by the end of
        // the file is still recorded.
        Write(sCrlf, "--bc\r\n\t-name a\r\n\t-type impermeable.wall\r\n--bc\r\n\t-name b");
        CEchoFile qEcho;
        QVERIFY(qEcho.Read(sCrlf));
        QCOMPARE(qEcho.m_qBCList.size(), 2);
        QCOMPARE(qEcho.m_qBCList[0].sType, QString("impermeable.wall"));
        QVERIFY(qEcho.m_qBCList[0].bIsWall);
        QCOMPARE(qEcho.m_qBCList[1].sName, QString("b"));

        QByteArray qGarbage;
        // 131 is odd, so any 256 consecutive steps produce all byte values once (7, 138, 13, ...);
        // 4096 bytes hold 16 such rounds, zero bytes and line ends included.
        for (int n = 0; n < 4096; ++n)
            qGarbage.append(char((n * 131 + 7) % 256));
        const QString sGarbage = qDir.filePath("garbage.echo");
        Write(sGarbage, qGarbage);
        CEchoFile qAny;
        QVERIFY(qAny.Read(sGarbage));

        const QStringList qUnreadable{qDir.filePath("missing.echo"), qDir.filePath("folder.echo"), QString()};
        QVERIFY(QDir().mkpath(qDir.filePath("folder.echo")));
        for (const QString& s : qUnreadable) {
            QVERIFY2(!qEcho.Read(s), qPrintable(s));
            // qEcho still holds the result of the CRLF file, which shows that a failed read
            // neither clears nor replaces earlier data.
            QCOMPARE(qEcho.m_sEchoPath, sCrlf);
            QCOMPARE(qEcho.m_qBCList.size(), 2);
        }
        // Root bypasses permission bits. QSKIP leaves the test function, so this case has to stay
        // after the checks that work for any user.
        if (::geteuid() == 0)
            QSKIP("running as root: a file without read permission is still readable");
        const QString sLocked = qDir.filePath("locked.echo");
        Write(sLocked, "--bc\n-name x\n");
        QVERIFY(QFile::setPermissions(sLocked, QFileDevice::WriteOwner));
        QVERIFY(!qEcho.Read(sLocked));
        QCOMPARE(qEcho.m_qBCList.size(), 2);
    }

    void resolvePathAndOutputDirectory()
    {
        QTemporaryDir qDir;
        const QString sRoot = qDir.filePath("r");
        const QString sPath = sRoot + "/log/a.echo";
        Write(sPath, "--plot\n\t-prefix ./plot/out\n");
        CEchoFile qUnread;
        // Before a read there is no echo folder to resolve against, so the path comes back
        // unchanged, "./" included.
        QCOMPARE(qUnread.ResolvePath("./plot/out"), QString("./plot/out"));
        QCOMPARE(qUnread.GetOutputDirectory(), QString());

        CEchoFile qEcho;
        QVERIFY(qEcho.Read(sPath));
        // The output folder is the resolved plot prefix without its last part: "./plot/out" gives
        // "plot" under the root.
        QCOMPARE(qEcho.GetOutputDirectory(), sRoot + "/plot");
        QCOMPARE(qEcho.ResolvePath("./plot/out"), sRoot + "/plot/out");
        QCOMPARE(qEcho.ResolvePath("plot/out"), sRoot + "/plot/out");
        QCOMPARE(qEcho.ResolvePath("/abs/plot/out"), QString("/abs/plot/out"));
        // Paths are joined as text and not cleaned: ".." stays in the result, and in the next
        // check one leading "./" is removed while the second remains.
        QCOMPARE(qEcho.ResolvePath("../up/x"), sRoot + "/../up/x");
        QCOMPARE(qEcho.ResolvePath("././x"), sRoot + "/./x");

        // An echo file at the root has no parent folder to go up to.
        CEchoFile qTop;
        // The member is set by hand because a test cannot count on writing an echo file to the
        // root folder. The result must start with a single slash.
        qTop.m_sEchoDirectory = "/";
        QCOMPARE(qTop.ResolvePath("./plot/out"), QString("/plot/out"));
    }

    // Every keyword the block sections can write is a wall exactly when it
    // names one of the wall kinds.
    void writtenKeywordsAndWalls()
    {
        const QSet<QString> qWalls{"impermeable.wall", "noslip.wall", "nichols.wall.function",
                                   "automatic.wall.function"};
        QSet<QString> qSeen;
        // The ranges start or end beyond plain values, -1 included, and give 7 * 19 * 4 * 5 = 2660
        // combinations; the set reduces them to the distinct keywords.
        for (int nType = -1; nType <= 5; ++nType)
            for (int nSub = -1; nSub <= 17; ++nSub)
                for (int nRegime = 0; nRegime <= 3; ++nRegime)
                    for (int nWall = -1; nWall <= 3; ++nWall) {
                        const QString s = GetTirsaBCKeyword(nType, nSub, nRegime, nWall);
                        if (!s.isEmpty())
                            qSeen.insert(s);
                    }
        // A keyword added to or lost from the block sections changes this count, a reminder to
        // decide whether qWalls must change too.
        QCOMPARE(qSeen.size(), 18);
        for (const QString& s : qSeen)
            QVERIFY2(IsWallType(s) == qWalls.contains(s), qPrintable(s));
        // These spellings are not in qWalls: the wall test ignores case and also accepts short or
        // older-looking forms without ".wall".
        for (const char* sz : {"NoSlip.Adiabatic", "inviscid", "Impermeable", "slip.WALL"})
            QVERIFY2(IsWallType(sz), sz);
        // "walk" differs from "wall" in its last letter, so a match on the first letters alone
        // would be caught.
        for (const char* sz : {"", "riemann", "outlet", "symmetry", "2d", "walk"})
            QVERIFY2(!IsWallType(sz), sz);
    }
};

// The guiless main creates a QCoreApplication, so these file and text checks run without a
// display.
QTEST_GUILESS_MAIN(TestEchoFile)
#include "tst_echofile.moc"
