// Tirsa runs with a stand-in solver that records its folder and arguments:
// a local run laid out in its working directory (folders, input file, no
// host list, an earlier "save" kept), the arguments of a fresh and of a
// continued run and what each does to the terminal output, a running
// simulation left alone, and the failures of the preparation. Remote runs go
// to a real OpenSSH server started by the test, chosen as two computers of
// the preferences: input file and host list uploaded, the launcher's three
// arguments, parallel method 1 without host list, an empty host list
// refused after the upload, and a working directory with a blank and
// "; touch pwned" in it that only the stand-in sees.
#include "core/inputtext.h"
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasimulation.h"
#include "remote/botanconnection.h"
#include "remote/process.h"
#include "remote/sshtypes.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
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

const qint64 s_nTirsaRunView = 1;
// Two computers of the preferences, both the test's OpenSSH server.
const qint64 s_nTirsaNodeA = 51;
const qint64 s_nTirsaNodeB = 52;
const qint64 s_nTirsaDeadNode = 53;
STestSshComputers* g_pTirsaRunServers = nullptr;

QString TirsaStandIn()
{
    return TestEnv::SourcePath("tests/solvers/standin-tirsa.sh");
}

QByteArray ReadTirsaRunFile(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray("<missing>");
}

// What the stand-in recorded: its folder, then its arguments.
QStringList TirsaStandInRecord(const QString& sDirectory)
{
    QStringList q = QString::fromUtf8(ReadTirsaRunFile(sDirectory + "/standin-run.txt")).split('\n');
    if (!q.isEmpty() && q.last().isEmpty())
        q.removeLast();
    return q;
}

QStringList TirsaRunEntries(const QString& sDirectory)
{
    return QDir(sDirectory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A folder the server's user may write into, whoever that is.
void OpenToEveryone(const QString& sPath)
{
    QFile::setPermissions(sPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                     QFile::WriteOther | QFile::ExeOther);
}

void SetTirsaComputer(qint64 nId, const QString& sName, int nPort)
{
    CPreferences& qPreferences = CPreferences::Instance();
    const QString s = QString("Remote.%1.").arg(nId);
    qPreferences.SetString(s + "Name", sName, QString());
    qPreferences.SetString(s + "Host", "127.0.0.1", QString());
    qPreferences.SetInt(s + "Port", nPort, 0);
    qPreferences.SetString(s + "User", STestSshComputers::KeyUser(), QString());
    qPreferences.SetInt(s + "AuthenticationType", 1, 0);
    qPreferences.SetString(s + "KeyFile", g_pTirsaRunServers->sPlainKey, QString());
}

} // namespace

class TestTirsaRun : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    CTirsaSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }

    void SetRun(const QString& sDirectory, qint64 nCount, bool bRemote)
    {
        m_pSimulation->SetString("Run.WorkingDirectory", sDirectory, QString());
        m_pSimulation->SetString("Run.SolverPath", TirsaStandIn(), QString());
        m_pSimulation->SetInt("Run.ProcessCount", nCount, 1);
        m_pSimulation->SetBool("Run.IsRemoteServer", bRemote, false);
    }

    void ChooseComputers(const QVector<qint64>& qIds, const QVector<qint64>& qCounts)
    {
        m_pSimulation->SetIntVector("Run.RemoteServerIdList", qIds, {});
        m_pSimulation->SetIntVector("Run.RemoteServerProcessCountList", qCounts, {});
    }

    // Starts the run and waits for the stand-in to end.
    bool RunToEnd()
    {
        if (!m_pSimulation->BuildRunCommand())
            return false;
        CProcess* pProcess = m_pSimulation->GetProcess();
        if (!QTest::qWaitFor([&] { return pProcess->GetState() == QProcess::NotRunning; }, 20000))
            return false;
        QCoreApplication::processEvents();
        return true;
    }

    QStringList Output() const { return Manager()->GetProcessOutput(m_nSimulationId); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QProcess::ProcessState>("QProcess::ProcessState");
        CGridManager::Instance();
        CSolutionManager::Instance();
        LoadTirsaHelpText();
        LoadMulvComponents();
        const int nPort = g_pTirsaRunServers->qServerA.Port();
        SetTirsaComputer(s_nTirsaNodeA, "nodeA", nPort);
        SetTirsaComputer(s_nTirsaNodeB, "nodeB", nPort);
        SetTirsaComputer(s_nTirsaDeadNode, "nowhere", CTestSshServer::FreePort());
        SSshConnectionParameters::SetDefaultKnownHostsFile(g_pTirsaRunServers->sKnownHosts);
    }

    void cleanupTestCase()
    {
        for (qint64 nId : {s_nTirsaNodeA, s_nTirsaNodeB, s_nTirsaDeadNode})
            CPreferences::Instance().RemovePack(QString("Remote.%1").arg(nId));
    }

    void init()
    {
        m_pPrompt = new CScriptedPrompt;
        SetInputFileTime(QDateTime(QDate(2025, 12, 15), QTime(13, 45, 59)));
        m_pSimulation = new CTirsaSimulation;
        m_nSimulationId = Manager()->AddSimulation(m_pSimulation, s_nTirsaRunView);
        if (CProcess* pProcess = m_pSimulation->GetProcess())
            pProcess->GetConnection()->SetTimeoutSeconds(10);
    }

    void cleanup()
    {
        Manager()->DiscardSimulation(m_nSimulationId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetInputFileTime(QDateTime());
        delete m_pPrompt;
        m_pPrompt = nullptr;
    }

    // Fresh, then continued, in a folder that already holds saved results.
    void localRun()
    {
        QTemporaryDir qDir;
        const QString sRun = qDir.filePath("run");
        QVERIFY(QDir().mkpath(sRun + "/save"));
        QFile qSaved(sRun + "/save/wing-t100.cgns");
        QVERIFY(qSaved.open(QIODevice::WriteOnly) && qSaved.write("saved") == 5);
        qSaved.close();
        SetRun(sRun, 4, false);
        QVERIFY(Manager()->AppendOutputLine(m_nSimulationId, "earlier run"));

        QVERIFY(RunToEnd());
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(TirsaRunEntries(sRun), (QStringList{"inputfile", "log", "plot", "save", "standin-run.txt"}));
        QCOMPARE(TirsaRunEntries(sRun + "/save"), QStringList{"wing-t100.cgns"});
        QCOMPARE(ReadTirsaRunFile(sRun + "/save/wing-t100.cgns"), QByteArray("saved"));
        QCOMPARE(ReadTirsaRunFile(sRun + "/inputfile"), ReadTirsaRunFile(TestEnv::DataPath("tirsainput/new-case.txt")));
        QCOMPARE(TirsaStandInRecord(sRun), (QStringList{sRun, "4", "--f inputfile"}));
        QCOMPARE(m_pSimulation->GetProcess()->GetWorkingDirectory(), sRun);
        QCOMPARE(m_pSimulation->GetProcess()->GetServerId(), qint64(-1));
        // A fresh run starts with an empty terminal.
        const QStringList qLines{"tirsa stand-in: 2 arguments", "tirsa stand-in: reading inputfile",
                                 "tirsa stand-in: done"};
        QCOMPARE(Output(), qLines);

        // Continued: the continuation is part of the one options argument,
        // and the earlier output stays.
        m_pSimulation->SetContinueRun(true);
        QVERIFY(RunToEnd());
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(TirsaStandInRecord(sRun), (QStringList{sRun, "4", "--f inputfile --solve -load.path ./save/"}));
        QCOMPARE(Output(), qLines + qLines);
        QVERIFY(!QFile::exists(sRun + "/machinefile"));
    }

    void runningSimulationIsLeftAlone()
    {
        QTemporaryDir qDir;
        SetRun(qDir.path(), 1, false);
        CProcess* pProcess = m_pSimulation->GetProcess();
        QVERIFY(pProcess);
        pProcess->StartProgram("sleep", {"30"});
        QTRY_VERIFY(m_pSimulation->IsRunning());
        QVERIFY(m_pSimulation->BuildRunCommand());
        QVERIFY(TirsaRunEntries(qDir.path()).isEmpty());
        pProcess->Kill();
        QTRY_VERIFY(!m_pSimulation->IsRunning());
    }

    // Each failure stops with its message before the solver starts; "@"
    // stands for the temporary folder.
    void preparationFailures_data()
    {
        QTest::addColumn<QString>("sCase");
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("unreachable server") << "unreachable" << "C:Connection:Failed to connect to remote server";
        QTest::newRow("chosen computers gone from the preferences")
            << "gone" << "C:Connection:Failed to connect to remote server";
        QTest::newRow("missing working directory")
            << "missing" << "C:Create Directory:Failed to create directory @/missing/save";
        QTest::newRow("working directory is a file")
            << "file" << "C:Create Directory:Failed to create directory @/file/save";
        QTest::newRow("no working directory") << "no directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("no solver") << "no solver" << "C:Solver Path:Please set a valid solver path";
        QTest::newRow("a name with a line break") << "line break" << "C:Input File:Failed to create input file @/inputfile";
    }

    void preparationFailures()
    {
        QFETCH(QString, sCase);
        QFETCH(QString, sMessage);
        QTemporaryDir qDir;
        QString sRun = qDir.path();
        SetRun(sRun, 2, false);
        if (sCase == "unreachable" || sCase == "gone") {
            m_pSimulation->SetBool("Run.IsRemoteServer", true, false);
            ChooseComputers({sCase == "gone" ? 99 : s_nTirsaDeadNode}, {2});
        } else if (sCase == "missing") {
            sRun += "/missing";
        } else if (sCase == "file") {
            sRun += "/file";
            QVERIFY(QFile(sRun).open(QIODevice::WriteOnly));
        } else if (sCase == "no directory") {
            sRun.clear();
        } else if (sCase == "no solver") {
            m_pSimulation->SetString("Run.SolverPath", QString(), QString());
        } else {
            m_pSimulation->SetName("case\n\t-parts 99");
        }
        m_pSimulation->SetString("Run.WorkingDirectory", sRun, QString());
        QVERIFY(Manager()->AppendOutputLine(m_nSimulationId, "earlier run"));
        QVERIFY(!m_pSimulation->BuildRunCommand());
        QVERIFY(!m_pSimulation->IsRunning());
        QVERIFY2(m_pPrompt->m_qMessages.contains(sMessage.replace('@', qDir.path())),
                 qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(!QFile::exists(sRun + "/standin-run.txt"));
        // A refused run keeps the terminal as it was.
        QCOMPARE(Output(), QStringList{"earlier run"});
        if (sCase != "line break")
            QCOMPARE(TirsaRunEntries(qDir.path()), sCase == "file" ? QStringList{"file"} : QStringList());
    }

    // Two computers with 8 and 16 processes: the launcher runs on the first
    // in a folder whose name would split a shell command, with three
    // arguments; its output reaches the terminal after the shell's pid.
    void remoteRun()
    {
        QTemporaryDir qDir;
        OpenToEveryone(qDir.path());
        const QString sRun = qDir.filePath("case 1; touch pwned");
        QVERIFY(QDir().mkdir(sRun));
        OpenToEveryone(sRun);
        SetRun(sRun, 1, true);
        ChooseComputers({s_nTirsaNodeA, s_nTirsaNodeB}, {8, 16});
        QVERIFY(Manager()->AppendOutputLine(m_nSimulationId, "earlier run"));
        QVERIFY(RunToEnd());
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(TirsaRunEntries(sRun),
                 (QStringList{"inputfile", "log", "machinefile", "plot", "save", "standin-run.txt"}));
        QCOMPARE(ReadTirsaRunFile(sRun + "/machinefile"), QByteArray("nodeA slots=8\nnodeB slots=16\n"));
        QCOMPARE(ReadTirsaRunFile(sRun + "/inputfile"), ReadTirsaRunFile(TestEnv::DataPath("tirsainput/new-case.txt")));
        QCOMPARE(TirsaStandInRecord(sRun), (QStringList{sRun, "24", "machinefile", "--f inputfile"}));
        QCOMPARE(m_pSimulation->GetProcess()->GetServerId(), s_nTirsaNodeA);
        QCOMPARE(m_pSimulation->GetProcess()->GetWorkingDirectory(), sRun);
        // Nothing but the run's folder came into being.
        QCOMPARE(TirsaRunEntries(qDir.path()), QStringList{"case 1; touch pwned"});
        QVERIFY(!QFile::exists(QDir::home().filePath("pwned")));
        QVERIFY(!QFile::exists("pwned"));
        QVERIFY(!QFile::exists("/pwned"));
        const QStringList qOutput = Output();
        QCOMPARE(qOutput.size(), 4);
        QVERIFY2(qOutput.first().startsWith("pid "), qPrintable(qOutput.join('\n')));
        QCOMPARE(qOutput.mid(1), (QStringList{"tirsa stand-in: 3 arguments", "tirsa stand-in: reading inputfile",
                                              "tirsa stand-in: done"}));

        // Continued: the same three arguments, the options with the
        // continuation; the host list is written again.
        m_pSimulation->SetContinueRun(true);
        QVERIFY(RunToEnd());
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(TirsaStandInRecord(sRun),
                 (QStringList{sRun, "24", "machinefile", "--f inputfile --solve -load.path ./save/"}));
        QCOMPARE(Output().size(), 8);
    }

    // Parallel method 1 gets no host list, yet the launcher's arguments stay.
    // With method 0 and no processes left there is no host list to write:
    // the input file is up, and the run is refused.
    void remoteHostList()
    {
        QTemporaryDir qDir;
        OpenToEveryone(qDir.path());
        SetRun(qDir.path(), 1, true);
        m_pSimulation->SetInt("Run.ParallelMethod", 1, 0);
        ChooseComputers({s_nTirsaNodeA, s_nTirsaNodeB}, {2, 3});
        QVERIFY(RunToEnd());
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(TirsaRunEntries(qDir.path()), (QStringList{"inputfile", "log", "plot", "save", "standin-run.txt"}));
        QCOMPARE(TirsaStandInRecord(qDir.path()), (QStringList{qDir.path(), "5", "machinefile", "--f inputfile"}));

        QTemporaryDir qEmpty;
        OpenToEveryone(qEmpty.path());
        SetRun(qEmpty.path(), 1, true);
        m_pSimulation->SetInt("Run.ParallelMethod", 0, 0);
        // A count list shorter than the id list counts 0 for the rest.
        ChooseComputers({s_nTirsaNodeA, s_nTirsaNodeB}, {0});
        QVERIFY(!m_pSimulation->BuildRunCommand());
        QCOMPARE(m_pPrompt->m_qMessages,
                 QStringList{"C:Machine File:Failed to create machine file " + qEmpty.path() + "/machinefile"});
        QCOMPARE(TirsaRunEntries(qEmpty.path()), (QStringList{"inputfile", "log", "plot", "save"}));
        QVERIFY(!m_pSimulation->IsRunning());
    }

    // A line break cannot be sent in a remote command: refused before
    // anything is made on the remote computer.
    void remoteLineBreakRefused()
    {
        QTemporaryDir qDir;
        OpenToEveryone(qDir.path());
        SetRun(qDir.filePath("case\ntouch pwned"), 1, true);
        ChooseComputers({s_nTirsaNodeA}, {2});
        const int nLogins = g_pTirsaRunServers->qServerA.AcceptedLogins();
        QVERIFY(!m_pSimulation->BuildRunCommand());
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QVERIFY(m_pPrompt->m_qMessages.first().startsWith("C:Invalid Path:"));
        QVERIFY(TirsaRunEntries(qDir.path()).isEmpty());
        QCOMPARE(g_pTirsaRunServers->qServerA.AcceptedLogins(), nLogins);
        QVERIFY(!m_pSimulation->IsRunning());
    }
};

int main(int argc, char* argv[])
{
    QApplication qApplication(argc, argv);
    STestSshComputers qServers;
    g_pTirsaRunServers = &qServers;
    QString sError;
    if (!qServers.SetUp(sError)) {
        qWarning("Skipped: the test OpenSSH servers cannot start: %s", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    TestTirsaRun qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_tirsarun.moc"
