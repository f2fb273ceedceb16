// Run support of the simulation base: the run folder, the chosen remote
// computers with their process counts and machine file, and the group
// ownership of saved files, checked with the system's own tools.
#include "core/preferences.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// "%G %a" of a path, as stat prints it.
QString GroupAndMode(const QString& sPath)
{
    QProcess qStat;
    qStat.start("stat", {"-c", "%G %a", "--", sPath});
    qStat.waitForFinished();
    return QString::fromLocal8Bit(qStat.readAllStandardOutput()).trimmed();
}

QStringList ProcessGroupNames()
{
    QProcess qId;
    qId.start("id", {"-Gn"});
    qId.waitForFinished();
    return QString::fromLocal8Bit(qId.readAllStandardOutput()).simplified().split(' ', Qt::SkipEmptyParts);
}

QString CreateFile(const QString& sPath)
{
    QFile qFile(sPath);
    if (qFile.open(QIODevice::WriteOnly))
        qFile.write("x");
    return sPath;
}

} // namespace

class TestRunSupport : public QObject
{
    Q_OBJECT

    qint64 m_nA = -1;
    qint64 m_nB = -1;
    qint64 m_nDeleted = -1;
    QString m_sOtherGroup;    // a group of the user other than the files' group
    QString m_sForeignGroup;  // a group the user is not in
    QString m_sSkipReason;

private slots:
    void initTestCase()
    {
        CPreferences& qPreferences = CPreferences::Instance();
        m_nA = qPreferences.AddRemoteComputer("hostA", "10.0.0.1", 22, "u", 0, QString(), QString());
        m_nB = qPreferences.AddRemoteComputer("hostB", "10.0.0.2", 22, "u", 0, QString(), QString());
        m_nDeleted = qPreferences.AddRemoteComputer("gone", "10.0.0.3", 22, "u", 0, QString(), QString());
        qPreferences.RemoveRemoteComputer(m_nDeleted);
        // A key under "Remote" that is no id.
        qPreferences.SetString("Remote.abc.Name", "ghost", QString());

        // The user the files belong to, whatever the session says.
        if (const passwd* pAccount = getpwuid(geteuid()))
            qputenv("USER", pAccount->pw_name);

        // A second group of the user. The super-user of a build machine often
        // has none; it may give its own process one for this test.
        const QString sPrimary = QString::fromLocal8Bit(getgrgid(getegid()) ? getgrgid(getegid())->gr_name : "");
        QStringList qGroups = ProcessGroupNames();
        qGroups.removeAll(sPrimary);
        if (qGroups.isEmpty() && geteuid() == 0) {
            if (const group* pUsers = getgrnam("users")) {
                const gid_t qList[2] = {getegid(), pUsers->gr_gid};
                if (setgroups(2, qList) == 0)
                    qGroups = QStringList{QString::fromLocal8Bit(pUsers->gr_name)};
            }
        }
        if (qGroups.isEmpty())
            m_sSkipReason = "the test user belongs to no second group";
        else
            m_sOtherGroup = qGroups.first();
        // A group the process is not a member of.
        const QStringList qMine = ProcessGroupNames();
        setgrent();
        while (const group* pGroup = getgrent()) {
            const QString sName = QString::fromLocal8Bit(pGroup->gr_name);
            if (!qMine.contains(sName)) {
                m_sForeignGroup = sName;
                break;
            }
        }
        endgrent();
    }

    void cleanupTestCase()
    {
        CPreferences& qPreferences = CPreferences::Instance();
        qPreferences.RemoveRemoteComputer(m_nA);
        qPreferences.RemoveRemoteComputer(m_nB);
        qPreferences.RemovePack("Remote.abc");
    }

    // Rows name computers by letter: a, b, d (deleted from the
    // preferences) and x (never listed).
    void remoteServers_data()
    {
        QTest::addColumn<QString>("sServers");
        QTest::addColumn<QVector<qint64>>("qCounts");
        QTest::addColumn<QString>("sExpectedServer");
        QTest::addColumn<qint64>("nExpectedCount");
        QTest::addColumn<QString>("sExpectedText");
        QTest::newRow("counts 8 and 0") << "ab" << QVector<qint64>{8, 0} << "a" << qint64(8) << "hostA slots=8\n";
        QTest::newRow("first deleted") << "db" << QVector<qint64>{8, 0} << "b" << qint64(0) << "";
        QTest::newRow("two lines, in run order") << "ba" << QVector<qint64>{2, 5} << "b" << qint64(7)
                                                 << "hostB slots=2\nhostA slots=5\n";
        QTest::newRow("never listed") << "xa" << QVector<qint64>{4, 1} << "a" << qint64(1) << "hostA slots=1\n";
        QTest::newRow("count missing counts 0") << "ab" << QVector<qint64>{3} << "a" << qint64(3)
                                                << "hostA slots=3\n";
        QTest::newRow("more counts than ids") << "a" << QVector<qint64>{6, 9} << "a" << qint64(6) << "hostA slots=6\n";
        QTest::newRow("local run") << "" << QVector<qint64>{} << "" << qint64(0) << "";
    }
    void remoteServers()
    {
        QFETCH(QString, sServers);
        QFETCH(QVector<qint64>, qCounts);
        QFETCH(QString, sExpectedServer);
        QFETCH(qint64, nExpectedCount);
        QFETCH(QString, sExpectedText);
        auto Id = [this](QChar c) {
            return c == 'a' ? m_nA : c == 'b' ? m_nB : c == 'd' ? m_nDeleted : qint64(4711);
        };
        QVector<qint64> qIds;
        for (QChar c : sServers)
            qIds.append(Id(c));
        CTestSimulation qSimulation;
        qSimulation.SetIntVector("Run.RemoteServerIdList", qIds, QVector<qint64>());
        qSimulation.SetIntVector("Run.RemoteServerProcessCountList", qCounts, QVector<qint64>());
        QCOMPARE(qSimulation.GetRemoteServerId(), sExpectedServer.isEmpty() ? qint64(-1) : Id(sExpectedServer[0]));
        QCOMPARE(qSimulation.GetRemoteProcessCount(), nExpectedCount);
        QCOMPARE(qSimulation.GetMachineFileText(), sExpectedText);
    }

    void workingDirectory()
    {
        QTemporaryDir qDir;
        const QString sRun = qDir.filePath("run");
        QVERIFY(QDir().mkpath(sRun));
        CTestSimulation qSimulation;
        qSimulation.SetString("Run.WorkingDirectory", sRun, QString());
        QCOMPARE(qSimulation.GetWorkingDirectory(), sRun);
        QVERIFY(QDir(sRun).removeRecursively());
        // A deleted run folder: an unsaved simulation has none ...
        QCOMPARE(qSimulation.GetWorkingDirectory(), QString());
        // ... a saved one uses the folder of its file, even before the file
        // exists, but not a folder that is gone.
        qSimulation.SetFileName(qDir.filePath("case.orvik"));
        QCOMPARE(qSimulation.GetWorkingDirectory(), QDir(qDir.path()).absolutePath());
        qSimulation.SetFileName(qDir.filePath("missing/case.orvik"));
        QCOMPARE(qSimulation.GetWorkingDirectory(), QString());
    }

    void groupOwnershipWithoutAGroup()
    {
        CScriptedPrompt qPrompt;
        CTestSimulation qSimulation;
        QTemporaryDir qDir;
        QVERIFY(qSimulation.ApplyGroupOwnership(qDir.filePath("missing"), QString()));
        QVERIFY(!qSimulation.ApplyGroupOwnership(qDir.filePath("missing"), "users"));
        // A group that does not exist, or that the user is not in: nothing.
        const QString sFile = CreateFile(qDir.filePath("case.orvik"));
        const QString sBefore = GroupAndMode(sFile);
        qSimulation.SetOSGroup("no-such-group-here");
        QVERIFY(qSimulation.ApplyGroupOwnership(sFile, "no-such-group-here"));
        if (!m_sForeignGroup.isEmpty()) {
            qSimulation.SetOSGroup(m_sForeignGroup);
            QVERIFY(qSimulation.ApplyGroupOwnership(sFile, m_sForeignGroup));
        }
        QCOMPARE(GroupAndMode(sFile), sBefore);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    void groupOwnership()
    {
        if (!m_sSkipReason.isEmpty())
            QSKIP(qPrintable(m_sSkipReason));
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;

        // A group the user entered is applied without a question; the mode
        // of the path becomes 770, and a path beginning with "-" stays a path.
        const QString sHere = QDir::currentPath();
        QVERIFY(QDir::setCurrent(qDir.path()));
        CreateFile("-rf");
        CTestSimulation qEntered;
        qEntered.SetOSGroup(m_sOtherGroup);
        QVERIFY(qEntered.ApplyGroupOwnership("-rf", m_sOtherGroup));
        QCOMPARE(GroupAndMode("-rf"), m_sOtherGroup + " 770");
        QVERIFY(QDir::setCurrent(sHere));
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        // A group read from a file: No (and batch mode) runs nothing, the
        // save still counts; Yes applies it and is not asked again.
        const QString sFile = CreateFile(qDir.filePath("case.orvik"));
        const QString sBefore = GroupAndMode(sFile);
        CTestSimulation qOpened;
        qOpened.SetOSGroupFromFile(m_sOtherGroup);
        QVERIFY(qOpened.ApplyGroupOwnership(sFile, qOpened.GetOSGroup()));
        QCOMPARE(GroupAndMode(sFile), sBefore);
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(qPrompt.m_qMessages[0].startsWith("Q:Group Ownership:"));
        QVERIFY(qPrompt.m_qMessages[0].contains(m_sOtherGroup));
        QVERIFY(qPrompt.m_qMessages[0].contains(sFile));
        qPrompt.m_bAnswerYes = true;
        QVERIFY(qOpened.ApplyGroupOwnership(sFile, qOpened.GetOSGroup()));
        QCOMPARE(GroupAndMode(sFile), m_sOtherGroup + " 770");
        const QString sSecond = CreateFile(qDir.filePath("second.orvik"));
        QVERIFY(qOpened.ApplyGroupOwnership(sSecond, qOpened.GetOSGroup()));
        QCOMPARE(GroupAndMode(sSecond), m_sOtherGroup + " 770");
        QCOMPARE(qPrompt.m_qMessages.size(), 2);

        // A folder changes group recursively; only the folder itself gets
        // the mode. Files of another user are left alone.
        const QString sRun = qDir.filePath("run");
        QVERIFY(QDir().mkpath(sRun));
        const QString sInner = CreateFile(sRun + "/inputfile");
        QVERIFY(qEntered.ApplyGroupOwnership(sRun, m_sOtherGroup));
        QCOMPARE(GroupAndMode(sRun), m_sOtherGroup + " 770");
        QVERIFY(GroupAndMode(sInner).startsWith(m_sOtherGroup + " "));
        QVERIFY(!GroupAndMode(sInner).endsWith(" 770"));
        const QString sForeign = CreateFile(qDir.filePath("foreign.orvik"));
        const QString sForeignBefore = GroupAndMode(sForeign);
        qputenv("USER", "somebody-else");
        QVERIFY(qEntered.ApplyGroupOwnership(sForeign, m_sOtherGroup));
        if (const passwd* pAccount = getpwuid(geteuid()))
            qputenv("USER", pAccount->pw_name);
        QCOMPARE(GroupAndMode(sForeign), sForeignBefore);
    }
};

QTEST_MAIN(TestRunSupport)
#include "tst_runsupport.moc"
