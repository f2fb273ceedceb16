// Grusk runs with a stand-in solver that records its folder and arguments:
// the working directory laid out locally (folders, input file, no host
// list), the argument list of a fresh and of a continued run and what each
// does to the terminal output, a running simulation left alone, and the
// failures of the preparation. Remote runs go to a real OpenSSH server
// started by the test: input file and host list uploaded, parallel method 1
// without host list, an empty host list refused, and a working directory
// with a blank, a quote and "; touch x" in it that only the stand-in sees.
#include "core/inputtext.h"
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "modules/grusk/grusksimulation.h"
#include "remote/botanconnection.h"
#include "remote/process.h"
#include "remote/sshtypes.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "support/memorycredentialstore.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/testsshcomputers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const qint64 s_nGruskRunView = 1;
// The id is part of the preference keys (Remote.31.Name and so on) and is what the simulation's
// server list holds, so both places have to use this constant.
const qint64 s_nGruskServer = 31;
// Set by main before the tests run and pointing to an object on main's stack. initTestCase reads
// ports and key files through it without a null test.
STestSshComputers* g_pGruskServers = nullptr;

QString GruskStandIn()
{
    return TestEnv::SourcePath("tests/solvers/standin-grusk.sh");
}

// A file that cannot be opened gives the text <missing>, so a failed comparison shows at once that
// the file was not there rather than empty.
QByteArray ReadRunFile(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray("<missing>");
}

// What the stand-in recorded: its folder, then its arguments.
QStringList StandInRecord(const QString& sDirectory)
{
    const QString sText = QString::fromUtf8(ReadRunFile(sDirectory + "/standin-run.txt"));
    QStringList q = sText.split('\n');
    // The text ends with a line feed, so the split leaves one empty string at the end: "/run\n4\n"
    // gives "/run", "4" and "". Just that one is dropped; an empty argument further up stays
    // visible.
    if (!q.isEmpty() && q.last().isEmpty())
        q.removeLast();
    return q;
}

// Sorted by name and with hidden entries, so that a test can compare the whole folder with a fixed
// list and notices a stray file too. A folder that does not exist gives an empty list.
QStringList Entries(const QString& sDirectory)
{
    return QDir(sDirectory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestGruskRun : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    // Handed to the manager in init and given up through DiscardSimulation in cleanup; the tests
    // never delete it themselves.
    CGruskSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    CMemoryCredentialStore m_qStore;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }

    // nCount is the process count of a local run. A remote run takes its count from the lists set
    // in ChooseServer: remoteRun passes 1 here and 3 there, and the solver receives 3.
    void SetRun(const QString& sDirectory, qint64 nCount, bool bRemote)
    {
        m_pSimulation->SetString("Run.WorkingDirectory", sDirectory, QString());
        m_pSimulation->SetString("Run.SolverPath", GruskStandIn(), QString());
        m_pSimulation->SetInt("Run.ProcessCount", nCount, 1);
        m_pSimulation->SetBool("Run.IsRemoteServer", bRemote, false);
    }

    // Starts the run and waits for the stand-in to end.
    bool RunToEnd()
    {
        // BuildRunCommand both prepares the folder and starts the solver. False means that the
        // preparation was refused, so there is no process to wait for.
        if (!m_pSimulation->BuildRunCommand())
            return false;
        CProcess* pProcess = m_pSimulation->GetProcess();
        if (!QTest::qWaitFor([&] { return pProcess->GetState() == QProcess::NotRunning; }, 20000))
            return false;
        // Delivers what is still queued when the process has ended, so that the tests find the
        // terminal output complete.
        QCoreApplication::processEvents();
        return true;
    }

    // The two lists belong together by index: id 31 in the first and 3 in the second make the host
    // list line "nodeA slots=3".
    void ChooseServer(qint64 nSlots)
    {
        m_pSimulation->SetIntVector("Run.RemoteServerIdList", {s_nGruskServer}, {});
        m_pSimulation->SetIntVector("Run.RemoteServerProcessCountList", {nSlots}, {});
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QProcess::ProcessState>("QProcess::ProcessState");
        // The results are dropped on purpose: the calls just make sure that both managers have
        // been asked for before init creates the first simulation.
        CGridManager::Instance();
        CSolutionManager::Instance();
        CPreferences& qPreferences = CPreferences::Instance();
        const QString s = QString("Remote.%1.").arg(s_nGruskServer);
        qPreferences.SetString(s + "Name", "nodeA", QString());
        qPreferences.SetString(s + "Host", "127.0.0.1", QString());
        qPreferences.SetInt(s + "Port", g_pGruskServers->qServerA.Port(), 0);
        qPreferences.SetString(s + "User", STestSshComputers::KeyUser(), QString());
        qPreferences.SetInt(s + "AuthenticationType", 1, 0);
        qPreferences.SetString(s + "KeyFile", g_pGruskServers->sPlainKey, QString());
        // Set on the type and not on one simulation, which is why it is done once here and not in
        // init.
        SSshConnectionParameters::SetDefaultKnownHostsFile(g_pGruskServers->sKnownHosts);
    }

    // The preferences are shared by the whole process. The group name goes without the closing dot
    // that the single keys have after the number.
    void cleanupTestCase() { CPreferences::Instance().RemovePack(QString("Remote.%1").arg(s_nGruskServer)); }

    void init()
    {
        // Created before the simulation and deleted after it, so that a message box raised at any
        // point of the simulation's life still finds the prompt.
        m_pPrompt = new CScriptedPrompt;
        // Holds the time of the input file still. localRun and remoteRun compare that file byte
        // for byte with a stored one, which a running clock would spoil.
        SetInputFileTime(QDateTime(QDate(2025, 12, 15), QTime(13, 45, 59)));
        m_pSimulation = new CGruskSimulation;
        m_nSimulationId = Manager()->AddSimulation(m_pSimulation, s_nGruskRunView);
        // Ten seconds for the connection lie below the twenty that RunToEnd waits for the process.
        if (CProcess* pProcess = m_pSimulation->GetProcess())
            pProcess->GetConnection()->SetTimeoutSeconds(10);
    }

    void cleanup()
    {
        Manager()->DiscardSimulation(m_nSimulationId);
        // Objects given to deleteLater normally wait for the event loop. Sending these events now
        // destroys them before the prompt goes and before the next test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The fixed time is a global setting; an invalid time takes it back.
        SetInputFileTime(QDateTime());
        delete m_pPrompt;
        m_pPrompt = nullptr;
    }

    void localRun()
    {
        QTemporaryDir qDir;
        const QString sRun = qDir.filePath("run");
        QVERIFY(QDir().mkdir(sRun));
        SetRun(sRun, 4, false);
        // Puts a line into the terminal before the run. Without it the later check could not tell
        // a cleared terminal from one that was empty all along.
        QVERIFY(Manager()->AppendOutputLine(m_nSimulationId, "old output"));
        QVERIFY(RunToEnd());
        // The list is compared as a whole, so a machinefile written by a local run would fail
        // here.
        QCOMPARE(Entries(sRun), (QStringList{"inputfile", "log", "plot", "save", "standin-run.txt"}));
        QCOMPARE(ReadRunFile(sRun + "/inputfile"), ReadRunFile(TestEnv::DataPath("grusk/new-case.txt")));
        // "--f inputfile" is one argument with a blank in it, not two. The 4 is the process count
        // given to SetRun.
        QCOMPARE(StandInRecord(sRun), (QStringList{sRun, "4", "--f inputfile"}));
        // A fresh run starts with an empty terminal.
        QCOMPARE(Manager()->GetProcessOutput(m_nSimulationId), QStringList{"grusk stand-in ran"});
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());

        // Continued: one argument with the continuation; the output stays.
        m_pSimulation->SetContinueRun(true);
        // The second run uses the same folder, so the preparation also has to accept the folders
        // and the input file left by the first.
        QVERIFY(RunToEnd());
        QCOMPARE(StandInRecord(sRun), (QStringList{sRun, "4", "--f inputfile --solve -load.path ./save/"}));
        QCOMPARE(Manager()->GetProcessOutput(m_nSimulationId),
                 (QStringList{"grusk stand-in ran", "grusk stand-in ran"}));
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
    }

    void runningSimulationIsLeftAlone()
    {
        QTemporaryDir qDir;
        // The settings are valid for a run, so an untouched folder can only come from the process
        // that is already running.
        SetRun(qDir.path(), 1, false);
        CProcess* pProcess = m_pSimulation->GetProcess();
        QVERIFY(pProcess);
        // Started directly on the simulation's process and not through BuildRunCommand, which
        // would fill the folder that has to stay empty.
        pProcess->StartProgram("sleep", {"30"});
        QTRY_VERIFY(m_pSimulation->IsRunning());
        // A running simulation counts as success, not as a failure; the empty folder shows that
        // nothing was prepared a second time.
        QVERIFY(m_pSimulation->BuildRunCommand());
        QVERIFY(Entries(qDir.path()).isEmpty());
        // The process has to be gone before cleanup discards the simulation that owns it, hence
        // the wait after the kill.
        pProcess->Kill();
        QTRY_VERIFY(!m_pSimulation->IsRunning());
    }

    // Each failure stops the preparation with its box; nothing starts.
    void preparationFailures_data()
    {
        QTest::addColumn<QString>("sCase");
        // An @ in the message stands for the temporary folder, whose path is known only while the
        // test runs.
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("a result folder cannot be made")
            << "save is a file" << "C:Create Directory:Failed to create directory @/save";
        QTest::newRow("the run folder is missing")
            << "missing" << "C:Create Directory:Failed to create directory @/missing/save";
        QTest::newRow("a name with a line break")
            << "line break" << "C:Input File:Failed to create input file @/inputfile";
        QTest::newRow("the input file is a folder")
            << "inputfile is a folder" << "C:Input File:Failed to create input file @/inputfile";
        QTest::newRow("no run folder set")
            << "no folder" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("no solver set") << "no solver" << "C:Solver Path:Please set a valid solver path";
        QTest::newRow("a remote folder with a line break")
            << "remote line break"
            << "C:Invalid Path:The working directory or the solver path holds a line break and cannot be sent to "
               "the remote server";
    }

    void preparationFailures()
    {
        QFETCH(QString, sCase);
        QFETCH(QString, sMessage);
        QTemporaryDir qDir;
        QString sRun = qDir.path();
        // Rows without a branch of their own end in the last else, which makes a folder named
        // inputfile. A new row therefore needs a branch, or it gets that folder as well.
        if (sCase == "save is a file")
            QVERIFY(QFile(sRun + "/save").open(QIODevice::WriteOnly));
        else if (sCase == "missing")
            sRun += "/missing";
        else if (sCase == "line break")
            m_pSimulation->SetName("case\n\t-parts 99");
        else if (sCase == "no folder")
            sRun.clear();
        else if (sCase == "remote line break")
            sRun += "/a\nb";
        else if (sCase != "no solver")
            QVERIFY(QDir().mkdir(sRun + "/inputfile"));
        SetRun(sRun, 2, sCase == "remote line break");
        if (sCase == "remote line break")
            ChooseServer(2);
        if (sCase == "no solver")
            m_pSimulation->SetString("Run.SolverPath", QString(), QString());
        QVERIFY(!m_pSimulation->BuildRunCommand());
        QVERIFY(!m_pSimulation->IsRunning());
        // The @ is replaced by the temporary folder and not by sRun, because the rows already
        // spell out what follows it: "@/missing/save" becomes "/tmp/abc/missing/save" for a folder
        // /tmp/abc.
        QVERIFY2(m_pPrompt->m_qMessages.contains(sMessage.replace('@', qDir.path())),
                 qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(!QFile::exists(sRun + "/standin-run.txt"));
        // Refused before anything is made or written.
        if (sCase == "no solver" || sCase == "remote line break")
            QCOMPARE(Entries(qDir.path()), QStringList());
    }

    // The host list and the input file go up; the stand-in runs on the
    // server in a folder whose name would split a shell command.
    void remoteRun()
    {
        QTemporaryDir qDir;
        // A QTemporaryDir is open to its owner alone. Read and search rights for others let the
        // server's login reach the run folder below it, but not write beside it.
        QFile::setPermissions(qDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
        // Put unquoted into a shell command, this name would end the command at the semicolon and
        // run "touch x" as a second one.
        const QString sRun = qDir.filePath("it's a run; touch x");
        QVERIFY(QDir().mkdir(sRun));
        // Here others may write as well, since the folders, the input file and the host list are
        // made over the server's login.
        QFile::setPermissions(sRun, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                        QFile::WriteOther | QFile::ExeOther);
        SetRun(sRun, 1, true);
        ChooseServer(3);
        QVERIFY(RunToEnd());
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(Entries(sRun), (QStringList{"inputfile", "log", "machinefile", "plot", "save", "standin-run.txt"}));
        // The host list carries the computer's name from the preferences, not its address
        // 127.0.0.1.
        QCOMPARE(ReadRunFile(sRun + "/machinefile"), QByteArray("nodeA slots=3\n"));
        QCOMPARE(ReadRunFile(sRun + "/inputfile"), ReadRunFile(TestEnv::DataPath("grusk/new-case.txt")));
        // A remote run has one argument more than a local one: the host list's file name between
        // the process count and the input file.
        QCOMPARE(StandInRecord(sRun), (QStringList{sRun, "3", "machinefile", "--f inputfile"}));
        // These three checks look where a split command could have left a file x: beside the run
        // folder, in the home folder and in the test's current folder.
        QCOMPARE(Entries(qDir.path()), QStringList{"it's a run; touch x"});
        QVERIFY(!QFile::exists(QDir::home().filePath("x")));
        QVERIFY(!QFile::exists("x"));
    }

    void remoteRunWithoutHostList()
    {
        QTemporaryDir qDir;
        QFile::setPermissions(qDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        SetRun(qDir.path(), 1, true);
        m_pSimulation->SetInt("Run.ParallelMethod", 1, 0);
        ChooseServer(2);
        QVERIFY(RunToEnd());
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(Entries(qDir.path()), (QStringList{"inputfile", "log", "plot", "save", "standin-run.txt"}));
        // The solver still gets the argument machinefile, although the folder listing above shows
        // that no such file was written.
        QCOMPARE(StandInRecord(qDir.path()), (QStringList{qDir.path(), "2", "machinefile", "--f inputfile"}));

        // Method 0 with a server that has no processes left: no host list.
        m_pSimulation->SetInt("Run.ParallelMethod", 0, 0);
        ChooseServer(0);
        QVERIFY(!m_pSimulation->BuildRunCommand());
        // Comparing the complete list shows that this one message is all there is, and that the
        // preparation stopped there.
        QCOMPARE(m_pPrompt->m_qMessages,
                 QStringList{"C:Machine File:Failed to create machine file " + qDir.path() + "/machinefile"});
        QVERIFY(!QFile::exists(qDir.path() + "/machinefile"));
    }

    void remoteServerUnreachable()
    {
        CPreferences::Instance().SetString("Remote.32.Host", "127.0.0.1", QString());
        // A port that was free a moment ago has no listener, so the connection attempt fails on
        // this machine without waiting for a distant host.
        CPreferences::Instance().SetInt("Remote.32.Port", CTestSshServer::FreePort(), 0);
        CPreferences::Instance().SetString("Remote.32.Name", "nowhere", QString());
        m_pSimulation->SetIntVector("Run.RemoteServerIdList", {32}, {});
        m_pSimulation->SetIntVector("Run.RemoteServerProcessCountList", {2}, {});
        SetRun("/tmp", 1, true);
        QVERIFY(!m_pSimulation->BuildRunCommand());
        // Looked up with contains, because the connection may report its own failure next to this
        // message.
        QVERIFY(m_pPrompt->m_qMessages.contains("C:Connection:Failed to connect to remote server"));
        CPreferences::Instance().RemovePack("Remote.32");
    }
};

int main(int argc, char* argv[])
{
    QApplication qApplication(argc, argv);
    // Lives in main so that the servers outlast the tests; qTest is declared later and is
    // therefore destroyed first.
    STestSshComputers qServers;
    g_pGruskServers = &qServers;
    QString sError;
    // A machine that cannot run the servers reports a skipped test through the exit code, not a
    // failed one.
    if (!qServers.SetUp(sError)) {
        qWarning("Skipped: the test OpenSSH servers cannot start: %s", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    TestGruskRun qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_gruskrun.moc"
