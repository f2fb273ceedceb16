// Tirsa runs through the main window as a user starts them: Simulation >
// Start Run... with the run dialog played through the prompt layer.
// Locally, the terminal tells how a run ended (a failed code, a kill).
// Remotely, against the test's own OpenSSH server, a grid upload runs once
// however often its button is pressed, shows its bytes, and leaves one
// whole file; over a relay that stops forwarding mid-upload, the failure
// names the file, that the remote copy is still the earlier one and the
// unfinished copy left, and the dialog's Cancel stops the upload at once.
// Over a relay frozen right after the login, Start's checks wait behind a
// modal progress box: Return and Start pressed meanwhile start nothing, and
// the box's Cancel ends the wait at once.
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "remote/botanconnection.h"
#include "remote/sshtypes.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/filesha256.h"
#include "support/glstartup.h"
#include "support/progressbox.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/testsshcomputers.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const qint64 s_nRunWindowServer = 71;
const qint64 s_nRunWindowRelay = 72;

// The scripted prompt, with a hook on the first progress report that has
// moved some bytes (the upload is under way then).
class CUploadPrompt : public CScriptedPrompt
{
public:
    bool ReportProgress(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal) override
    {
        const bool bGoOn = CScriptedPrompt::ReportProgress(sTitle, sLabel, nDone, nTotal);
        if (m_fnUnderWay && nDone > 0 && nDone < nTotal) {
            const auto fn = m_fnUnderWay;
            m_fnUnderWay = nullptr;
            fn();
        }
        return bGoOn;
    }
    std::function<void()> m_fnUnderWay;
};

// A TCP relay to the SSH server that forwards both ways until told to
// stall: from then on it reads nothing more, and closes nothing.
class CStallingRelay : public QObject
{
public:
    bool Listen(int nTargetPort)
    {
        m_nTarget = nTargetPort;
        connect(&m_qServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* pClient = m_qServer.nextPendingConnection()) {
                auto* pServer = new QTcpSocket(this);
                pClient->setParent(this);
                pClient->setReadBufferSize(64 * 1024);
                pServer->setReadBufferSize(64 * 1024);
                const auto fnPump = [this, pClient, pServer] {
                    if (m_bStalled || pServer->state() != QAbstractSocket::ConnectedState)
                        return;
                    pServer->write(pClient->readAll());
                    pClient->write(pServer->readAll());
                };
                connect(pClient, &QTcpSocket::readyRead, this, fnPump);
                connect(pServer, &QTcpSocket::readyRead, this, fnPump);
                connect(pServer, &QTcpSocket::connected, this, fnPump);
                pServer->connectToHost(QHostAddress::LocalHost, quint16(m_nTarget));
            }
        });
        return m_qServer.listen(QHostAddress::LocalHost, 0);
    }
    int Port() const { return m_qServer.serverPort(); }
    void Stall() { m_bStalled = true; }

private:
    QTcpServer m_qServer;
    int m_nTarget = 0;
    bool m_bStalled = false;
};

// A TCP relay to the SSH server in a process of its own, so that it can be
// frozen (SIGSTOP) as a stalled link is: its sockets stay open and nothing
// moves. The child makes system calls only (it is forked from a process
// with threads).
class CFrozenRelay
{
public:
    ~CFrozenRelay()
    {
        if (m_nPid > 0) {
            ::kill(m_nPid, SIGKILL);
            ::waitpid(m_nPid, nullptr, 0);
        }
        if (m_nListen >= 0)
            ::close(m_nListen);
    }
    bool Start(int nTargetPort)
    {
        m_nListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in qAddress{};
        qAddress.sin_family = AF_INET;
        qAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof(qAddress);
        if (m_nListen < 0 || ::bind(m_nListen, reinterpret_cast<sockaddr*>(&qAddress), sizeof(qAddress)) != 0
            || ::listen(m_nListen, 16) != 0
            || ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&qAddress), &nLength) != 0)
            return false;
        m_nPort = ntohs(qAddress.sin_port);
        m_nPid = ::fork();
        if (m_nPid == 0)
            Relay(m_nListen, nTargetPort); // never returns
        return m_nPid > 0;
    }
    int Port() const { return m_nPort; }
    void Freeze() { ::kill(m_nPid, SIGSTOP); }
    // Connections made to the relay that it has not taken (only while frozen).
    int WaitingConnections()
    {
        ::fcntl(m_nListen, F_SETFL, ::fcntl(m_nListen, F_GETFL) | O_NONBLOCK);
        int nCount = 0;
        for (int n; (n = ::accept(m_nListen, nullptr, nullptr)) >= 0; ++nCount)
            ::close(n);
        return nCount;
    }

private:
    [[noreturn]] static void Relay(int nListen, int nTargetPort)
    {
        enum { MaxPairs = 8 };
        int aClient[MaxPairs];
        int aServer[MaxPairs];
        int nPairs = 0;
        char aBuffer[16384];
        for (;;) {
            pollfd aPoll[1 + 2 * MaxPairs];
            aPoll[0] = {nListen, POLLIN, 0};
            for (int i = 0; i < nPairs; ++i) {
                aPoll[1 + 2 * i] = {aClient[i], POLLIN, 0};
                aPoll[2 + 2 * i] = {aServer[i], POLLIN, 0};
            }
            if (::poll(aPoll, nfds_t(1 + 2 * nPairs), -1) < 0)
                continue;
            if ((aPoll[0].revents & POLLIN) && nPairs < MaxPairs) {
                const int nClient = ::accept(nListen, nullptr, nullptr);
                const int nServer = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in qTarget{};
                qTarget.sin_family = AF_INET;
                qTarget.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                qTarget.sin_port = htons(uint16_t(nTargetPort));
                if (nClient >= 0 && nServer >= 0
                    && ::connect(nServer, reinterpret_cast<sockaddr*>(&qTarget), sizeof(qTarget)) == 0) {
                    aClient[nPairs] = nClient;
                    aServer[nPairs] = nServer;
                    ++nPairs;
                }
            }
            for (int i = 0; i < nPairs; ++i)
                for (int nSide = 0; nSide < 2; ++nSide) {
                    if (!(aPoll[1 + 2 * i + nSide].revents & (POLLIN | POLLHUP)))
                        continue;
                    const int nFrom = nSide == 0 ? aClient[i] : aServer[i];
                    const int nTo = nSide == 0 ? aServer[i] : aClient[i];
                    const ssize_t nRead = ::read(nFrom, aBuffer, sizeof(aBuffer));
                    if (nRead <= 0)
                        ::_exit(0);
                    for (ssize_t nDone = 0; nDone < nRead;) {
                        const ssize_t n = ::write(nTo, aBuffer + nDone, size_t(nRead - nDone));
                        if (n <= 0)
                            ::_exit(0);
                        nDone += n;
                    }
                }
        }
    }

    int m_nListen = -1;
    int m_nPort = 0;
    pid_t m_nPid = -1;
};

// The scripted prompt with the program's own progress box for remote waits
// (shown, modal, with a Cancel button), recorded as well.
class CWaitBoxPrompt : public CScriptedPrompt
{
public:
    bool ReportWait(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal) override
    {
        m_qProgress << QString("%1:%2:%3/%4").arg(sTitle, sLabel).arg(nDone).arg(nTotal);
        if (m_fnOnLabel)
            m_fnOnLabel(sLabel);
        return IUserPrompt::ReportWait(sTitle, sLabel, nDone, nTotal);
    }
    std::function<void(const QString&)> m_fnOnLabel; // called with every label shown
};

// The threads of open SSH connections in this process (one per connection).
int SshThreads()
{
    int nCount = 0;
    for (const QString& sTask : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile q(QString("/proc/self/task/%1/comm").arg(sTask));
        if (q.open(QIODevice::ReadOnly) && q.readAll().trimmed() == "ssh")
            ++nCount;
    }
    return nCount;
}

QByteArray ReadRunWindowFile(const QString& sPath)
{
    QFile q(sPath);
    return q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray();
}

bool WriteRunWindowFile(const QString& sPath, const QByteArray& qBytes)
{
    QFile q(sPath);
    return q.open(QIODevice::WriteOnly) && q.write(qBytes) == qBytes.size();
}

} // namespace

class TestTirsaRunWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    STestSshComputers m_qServers;
    std::unique_ptr<CMainWindow> m_pWindow;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    void SetComputer(qint64 nId, int nPort)
    {
        CPreferences& qPreferences = CPreferences::Instance();
        const QString s = QString("Remote.%1.").arg(nId);
        qPreferences.SetString(s + "Name", QString("node%1").arg(nId), QString());
        qPreferences.SetString(s + "Host", "127.0.0.1", QString());
        qPreferences.SetInt(s + "Port", nPort, 0);
        qPreferences.SetString(s + "User", STestSshComputers::KeyUser(), QString());
        qPreferences.SetInt(s + "AuthenticationType", 1, 0);
        qPreferences.SetString(s + "KeyFile", m_qServers.sPlainKey, QString());
    }

    // A new Tirsa simulation with one block from a STAR-CD case, whose
    // vertex file (the block's grid file) has some megabytes.
    ISimulation* NewCase(const QString& sFolder, CScriptedPrompt& qPrompt)
    {
        if (!QDir().mkpath(sFolder))
            return nullptr;
        QByteArray qVertices;
        for (int n = 1; n <= 40000; ++n)
            qVertices += QString::asprintf("%15d%16.6f%16.6f%16.6f\n", n, n * 0.5, n * 0.25, n * 0.125).toLatin1();
        if (!UnsResultWorld::WriteText(sFolder + "/wing.inp", "RDEF,1,WALL,body\n")
            || !WriteRunWindowFile(sFolder + "/wing.vrt", qVertices))
            return nullptr;
        if (!WindowPixels::Command(*m_pWindow, "File > New Simulation... > Tirsa"))
            return nullptr;
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId());
        qPrompt.m_qFiles << sFolder + "/wing.inp";
        if (!pSimulation || !WindowPixels::Command(*m_pWindow, "File > Import > STAR CD...")
            || pSimulation->GetItems(0).size() != 1)
            return nullptr;
        return pSimulation;
    }

    void Remote(ISimulation* pSimulation, qint64 nServer, const QString& sWork)
    {
        pSimulation->SetBool("Run.IsRemoteServer", true, false);
        pSimulation->SetIntVector("Run.RemoteServerIdList", {nServer}, {});
        pSimulation->SetIntVector("Run.RemoteServerProcessCountList", {1}, {});
        pSimulation->SetString("Run.WorkingDirectory", sWork, QString());
        pSimulation->SetString("Run.SolverPath", TestEnv::SourcePath("tests/solvers/standin-tirsa.sh"), QString());
    }

    static QPushButton* UploadButton(QDialog& qDialog)
    {
        auto* pTable = qDialog.findChild<QTableWidget*>("m_pLocalRemoteGridTable");
        QWidget* pCell = pTable ? pTable->cellWidget(0, 0) : nullptr;
        return pCell ? pCell->findChild<QPushButton*>() : nullptr;
    }

    QString Terminal() const
    {
        auto* pTerminal = m_pWindow->findChild<QPlainTextEdit*>("m_pTextBox");
        return pTerminal ? pTerminal->toPlainText() : QString();
    }

    static QStringList Failures(const CScriptedPrompt& qPrompt)
    {
        return qPrompt.m_qMessages.filter(QRegularExpression("^[WC]:"));
    }

    // Simulation > Start Run..., its dialog answered with Start: whether the
    // command ran.
    bool StartRun(CScriptedPrompt& qPrompt)
    {
        qPrompt.m_qDialogRunners << [](QDialog& qDialog) {
            qDialog.findChild<QPushButton*>("m_pStartB")->click();
            return qDialog.result();
        };
        return WindowPixels::Command(*m_pWindow, "Simulation > Start Run...");
    }

    static QStringList PartFiles(const QString& sFolder)
    {
        return QDir(sFolder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("\\.orvik-part-[0-9a-f]{8}$"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid() && m_qConfig.isValid());
        QFile::setPermissions(m_qDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                 | QFile::WriteOther | QFile::ExeOther);
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        QString sError;
        if (!m_qServers.SetUp(sError))
            QSKIP(qPrintable("the test OpenSSH servers cannot start: " + sError));
        SSshConnectionParameters::SetDefaultKnownHostsFile(m_qServers.sKnownHosts);
        m_pWindow = WindowPixels::NewWindow(900, 700);
        QVERIFY(m_pWindow);
    }

    void cleanupTestCase()
    {
        CBotanConnection::SetDefaultTimeoutSeconds(100);
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    // A local run's end in the terminal: a stand-in that exits with 3 is
    // shown as failed with its code, a Kill Run as killed, one that ends
    // with 0 adds no such line.
    void localRunEnds_data()
    {
        QTest::addColumn<QString>("sSolver");
        QTest::addColumn<QByteArray>("qExit");
        QTest::addColumn<QString>("sEnd");
        QTest::newRow("exit 3") << "standin-tirsa.sh" << QByteArray("3") << "The run failed with exit code 3";
        QTest::newRow("exit 0") << "standin-tirsa.sh" << QByteArray("0") << "";
        QTest::newRow("kill") << "standin-unstructured.sh" << QByteArray() << "The run was killed";
    }
    void localRunEnds()
    {
        QFETCH(QString, sSolver);
        QFETCH(QByteArray, qExit);
        QFETCH(QString, sEnd);
        CScriptedPrompt qPrompt;
        const QString sFolder = Path(QString("local-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        ISimulation* pSimulation = NewCase(sFolder, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(QDir().mkpath(sFolder + "/run"));
        pSimulation->SetString("Run.WorkingDirectory", sFolder + "/run", QString());
        pSimulation->SetString("Run.SolverPath", TestEnv::SourcePath("tests/solvers/" + sSolver), QString());
        qputenv("ORVIK_STANDIN_EXIT", qExit);
        QVERIFY(StartRun(qPrompt));
        qunsetenv("ORVIK_STANDIN_EXIT");
        QVERIFY2(pSimulation->IsRunning() || QFile::exists(sFolder + "/run/standin-run.txt"),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        if (qExit.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(Terminal().contains("iteration 3"), 20000);
            qPrompt.m_qMenuChoices << 0; // Kill Run (without saving data)
            QVERIFY(WindowPixels::Command(*m_pWindow, "Simulation > Stop Run"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 20000);
        if (sEnd.isEmpty()) {
            QTRY_VERIFY(Terminal().contains("tirsa stand-in: done"));
            QVERIFY2(!Terminal().contains("The run"), qPrintable(Terminal()));
        } else {
            QTRY_VERIFY2(Terminal().contains(sEnd), qPrintable(Terminal()));
        }
        QVERIFY2(!Terminal().contains("crashed", Qt::CaseInsensitive), qPrintable(Terminal()));
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // A solver that dies of SIGSEGV is told as crashed, on this machine and
    // on a remote computer alike (where the SSH server reports the signal
    // instead of an exit code).
    void runCrashes_data()
    {
        QTest::addColumn<bool>("bRemote");
        QTest::newRow("local") << false;
        QTest::newRow("remote") << true;
    }
    void runCrashes()
    {
        QFETCH(bool, bRemote);
        CScriptedPrompt qPrompt;
        const QString sFolder = Path(QString("crash-%1").arg(QTest::currentDataTag()));
        ISimulation* pSimulation = NewCase(sFolder, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(QDir().mkpath(sFolder + "/run"));
        if (bRemote) {
            SetComputer(s_nRunWindowServer, m_qServers.qServerA.Port());
            Remote(pSimulation, s_nRunWindowServer, sFolder + "/run");
            // The remote computer is this one: the grid is where it lies.
            pSimulation->GetItems(0).first()->SetString("Grid.RemoteFileName", sFolder + "/wing.vrt", QString());
        } else {
            pSimulation->SetString("Run.WorkingDirectory", sFolder + "/run", QString());
        }
        pSimulation->SetString("Run.SolverPath", TestEnv::SourcePath("tests/solvers/standin-crash.sh"), QString());
        QVERIFY(StartRun(qPrompt));
        QTRY_VERIFY2_WITH_TIMEOUT(Terminal().contains("The run crashed"), qPrintable(Terminal() + "\n" + qPrompt.m_qMessages.join('\n')), 20000);
        QVERIFY(Terminal().contains("crash stand-in: starting"));
        QVERIFY2(!Terminal().contains("exit code"), qPrintable(Terminal()));
        QTRY_VERIFY(!pSimulation->IsRunning());
        QVERIFY2(Failures(qPrompt).isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // The upload button pressed again while its upload runs does nothing:
    // one upload, its bytes shown, one whole remote file, no failure.
    void uploadPressedTwice()
    {
        SetComputer(s_nRunWindowServer, m_qServers.qServerA.Port());
        CUploadPrompt qPrompt;
        const QString sFolder = Path("twice");
        ISimulation* pSimulation = NewCase(sFolder, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(QDir().mkpath(sFolder + "/remote"));
        Remote(pSimulation, s_nRunWindowServer, sFolder + "/remote");
        bool bSecondRefused = false;
        qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            QPushButton* pButton = UploadButton(qDialog);
            if (!pButton)
                return int(QDialog::Rejected);
            qPrompt.m_fnUnderWay = [&, pButton] {
                // The user's second click, while the first upload runs.
                bSecondRefused = !pButton->isEnabled();
                QTest::mouseClick(pButton, Qt::LeftButton);
            };
            QTest::mouseClick(pButton, Qt::LeftButton);
            return int(QDialog::Rejected);
        };
        QVERIFY(WindowPixels::Command(*m_pWindow, "Simulation > Start Run..."));
        const QString sRemote = sFolder + "/remote/grids/wing.vrt";
        QVERIFY(bSecondRefused);
        QVERIFY2(Failures(qPrompt).isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(FileSha256(sRemote), FileSha256(sFolder + "/wing.vrt"));
        QCOMPARE(QDir(sFolder + "/remote/grids").entryList(QDir::Files | QDir::Hidden), QStringList{"wing.vrt"});
        QCOMPARE(pSimulation->GetItems(0).first()->GetString("Grid.RemoteFileName", QString()), sRemote);
        // The bytes were shown as they moved.
        QVERIFY(qPrompt.m_qProgress.size() >= 2);
        QVERIFY2(qPrompt.m_qProgress.filter(QRegularExpression("^Upload Grid:Uploading .*wing\\.vrt to .*: [1-9][0-9]* of "
                                                                "[0-9]+ bytes:"))
                     .size() >= 1,
                 qPrintable(qPrompt.m_qProgress.join('\n')));
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // A link that stalls mid-upload: after the timeout one message names
    // the target, says the remote file is still the earlier one and which
    // unfinished copy stayed; with Cancel pressed instead, the upload stops
    // at once and says the same.
    void stalledUpload_data()
    {
        QTest::addColumn<bool>("bCancel");
        QTest::newRow("timeout") << false;
        QTest::newRow("cancel") << true;
    }
    void stalledUpload()
    {
        QFETCH(bool, bCancel);
        CStallingRelay qRelay;
        QVERIFY(qRelay.Listen(m_qServers.qServerA.Port()));
        // The relay's port knows the server's host key too.
        const QString sKnown = Path(QString("known_hosts_%1").arg(QTest::currentDataTag()));
        QVERIFY(WriteRunWindowFile(sKnown, ReadRunWindowFile(m_qServers.sKnownHosts)
                                               + QString("[127.0.0.1]:%1 %2\n")
                                                     .arg(qRelay.Port())
                                                     .arg(m_qServers.qServerA.HostPublicKey())
                                                     .toUtf8()));
        SSshConnectionParameters::SetDefaultKnownHostsFile(sKnown);
        SetComputer(s_nRunWindowRelay, qRelay.Port());
        CBotanConnection::SetDefaultTimeoutSeconds(bCancel ? 60 : 3);
        CUploadPrompt qPrompt;
        const QString sFolder = Path(QString("stalled-%1").arg(QTest::currentDataTag()));
        ISimulation* pSimulation = NewCase(sFolder, qPrompt);
        QVERIFY2(pSimulation, qPrompt.m_qMessages.join('\n').toUtf8().constData());
        const QString sGrids = sFolder + "/remote/grids";
        QVERIFY(QDir().mkpath(sGrids));
        const QString sRemote = sGrids + "/wing.vrt";
        QVERIFY(WriteRunWindowFile(sRemote, "the earlier grid"));
        Remote(pSimulation, s_nRunWindowRelay, sFolder + "/remote");
        QElapsedTimer qClock;
        qint64 nStalledAt = -1;
        qint64 nEndedAt = -1;
        qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            QPushButton* pButton = UploadButton(qDialog);
            if (!pButton)
                return int(QDialog::Rejected);
            qPrompt.m_fnUnderWay = [&] {
                qRelay.Stall();
                nStalledAt = qClock.elapsed();
                if (bCancel)
                    QTimer::singleShot(500, &qDialog, [&qDialog] {
                        qDialog.findChild<QPushButton*>("m_pCancelB")->click();
                    });
            };
            qClock.start();
            QTest::mouseClick(pButton, Qt::LeftButton);
            nEndedAt = qClock.elapsed();
            return qDialog.result();
        };
        QVERIFY(WindowPixels::Command(*m_pWindow, "Simulation > Start Run..."));
        CBotanConnection::SetDefaultTimeoutSeconds(100);
        SSshConnectionParameters::SetDefaultKnownHostsFile(m_qServers.sKnownHosts);
        QVERIFY(nStalledAt >= 0);
        // Cancel stops a stalled upload within moments, not at the timeout.
        if (bCancel)
            QVERIFY2(nEndedAt - nStalledAt < 10000, QByteArray::number(nEndedAt - nStalledAt));
        const QStringList qFailures = Failures(qPrompt);
        QCOMPARE(qFailures.size(), 1);
        const QString& sMessage = qFailures.first();
        QVERIFY2(sMessage.startsWith(bCancel ? "W:Upload Cancelled:" : "C:Upload Failed:"), qPrintable(sMessage));
        QVERIFY2(sMessage.contains(bCancel ? "Cancelled by the user" : "No answer from the remote computer within 3 seconds"),
                 qPrintable(sMessage));
        QVERIFY2(sMessage.contains(QString("The upload to '%1' failed: the remote file is still the earlier one.").arg(sRemote)),
                 qPrintable(sMessage));
        QCOMPARE(ReadRunWindowFile(sRemote), QByteArray("the earlier grid"));
        const QStringList qParts = PartFiles(sGrids);
        QCOMPARE(qParts.size(), 1);
        QVERIFY2(sMessage.contains(QString("The unfinished copy '%1/%2' is left").arg(sGrids, qParts.first())),
                 qPrintable(sMessage));
        QCOMPARE(pSimulation->GetItems(0).first()->GetString("Grid.RemoteFileName", QString()), QString());
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // Start over a link frozen right after the login (the relay stopped
    // with SIGSTOP): the progress box is up and modal, Return and Start
    // pressed through the window system meanwhile start nothing (no second
    // connection, no refusal either, as they never reach the dialog), the
    // box's Cancel ends the wait within 2 s without a message, and the case
    // is as it was. Events go through QWindowSystemInterface, as the
    // platform delivers them, so that modality applies.
    void frozenLinkStartStaysModal()
    {
        CFrozenRelay qRelay;
        QVERIFY(qRelay.Start(m_qServers.qServerA.Port()));
        const QString sKnown = Path("known_hosts_frozen");
        QVERIFY(WriteRunWindowFile(sKnown, ReadRunWindowFile(m_qServers.sKnownHosts)
                                               + QString("[127.0.0.1]:%1 %2\n")
                                                     .arg(qRelay.Port())
                                                     .arg(m_qServers.qServerA.HostPublicKey())
                                                     .toUtf8()));
        SSshConnectionParameters::SetDefaultKnownHostsFile(sKnown);
        const auto fnRestore = qScopeGuard([&] {
            CBotanConnection::SetDefaultTimeoutSeconds(100);
            SSshConnectionParameters::SetDefaultKnownHostsFile(m_qServers.sKnownHosts);
        });
        SetComputer(s_nRunWindowRelay, qRelay.Port());
        CBotanConnection::SetDefaultTimeoutSeconds(60);
        CWaitBoxPrompt qPrompt;
        const QString sFolder = Path("frozen");
        ISimulation* pSimulation = NewCase(sFolder, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(QDir().mkpath(sFolder + "/remote"));
        Remote(pSimulation, s_nRunWindowRelay, sFolder + "/remote");
        const QByteArray qCaseBefore = pSimulation->Serialize();
        const int nLogins = m_qServers.qServerA.AcceptedLogins();
        const int nThreadsBefore = SshThreads();

        bool bFrozen = false;
        bool bShownWhileConnecting = false;
        bool bModal = false;
        int nThreadsWhileFrozen = -1;
        int nPresses = 0;
        qint64 nCancelledAt = -1;
        qint64 nClosedAt = -1;
        QElapsedTimer qClock;
        qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            auto* pStart = qDialog.findChild<QPushButton*>("m_pStartB");
            if (!pStart)
                return int(QDialog::Rejected);
            // Where Start is once the dialog is laid out.
            const auto qStart = [pStart, &qDialog] { return pStart->mapTo(&qDialog, pStart->rect().center()); };
            QTimer qDriver;
            qDriver.setInterval(50);
            QObject::connect(&qDriver, &QTimer::timeout, &qDialog, [&] {
                QProgressDialog* pBox = OpenProgressBox();
                if (!qClock.isValid())
                    qClock.start();
                if (!bFrozen && qClock.elapsed() > 30000) {
                    qDialog.reject();
                    return;
                }
                if (!bFrozen)
                    return;
                if (nCancelledAt < 0 && qClock.elapsed() > 500) {
                    bModal = pBox && pBox->isVisible() && QGuiApplication::modalWindow() == pBox->windowHandle();
                    nThreadsWhileFrozen = SshThreads();
                    for (int n = 0; n < 5; ++n, nPresses += 2) {
                        QTest::keyClick(qDialog.windowHandle(), Qt::Key_Return);
                        QTest::mouseClick(qDialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, qStart());
                    }
                    auto* pCancel = pBox ? pBox->findChild<QPushButton*>() : nullptr;
                    if (!pCancel) {
                        qDialog.reject();
                        return;
                    }
                    nCancelledAt = qClock.elapsed();
                    QTest::mouseClick(pBox->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                      pCancel->mapTo(pBox, pCancel->rect().center()));
                    return;
                }
                if (nCancelledAt >= 0 && nClosedAt < 0 && !(pBox && pBox->isVisible()))
                    nClosedAt = qClock.elapsed();
                if (nClosedAt >= 0 && qClock.elapsed() > nClosedAt + 300)
                    qDialog.reject();
                if (qClock.elapsed() > 20000)
                    qDialog.reject();
            });
            // The link freezes once the connection is made: as the first
            // file job of Start's checks begins to wait (no other job can
            // start before this returns).
            qPrompt.m_fnOnLabel = [&](const QString& sLabel) {
                QProgressDialog* pBox = OpenProgressBox();
                if (!bFrozen && sLabel.startsWith("Connecting to "))
                    bShownWhileConnecting = bShownWhileConnecting || (pBox && pBox->isVisible());
                if (!bFrozen && sLabel.contains("(pathInfo)")) {
                    qRelay.Freeze();
                    bFrozen = true;
                    qClock.restart();
                }
            };
            qDriver.start();
            QTimer::singleShot(0, &qDialog, [&] {
                QTest::mouseClick(qDialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, qStart());
            });
            return qDialog.exec();
        };
        QVERIFY(WindowPixels::Command(*m_pWindow, "Simulation > Start Run..."));
        QVERIFY2(bFrozen, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(bShownWhileConnecting);
        QVERIFY(bModal);
        QCOMPARE(nPresses, 10);
        QCOMPARE(nThreadsWhileFrozen, nThreadsBefore + 1);
        QVERIFY(nCancelledAt >= 0 && nClosedAt >= 0);
        QVERIFY2(nClosedAt - nCancelledAt < 2000, QByteArray::number(nClosedAt - nCancelledAt));
        // Nothing more started: no other connection, no refusal, no message.
        QCOMPARE(qRelay.WaitingConnections(), 0);
        QCOMPARE(m_qServers.qServerA.AcceptedLogins(), nLogins + 1);
        QVERIFY2(Failures(qPrompt).isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY2(qPrompt.m_qProgress.filter(QRegularExpression("^Start Run:")).size() >= 1,
                 qPrintable(qPrompt.m_qProgress.join('\n')));
        // The cut connection's thread ends; the case is intact.
        QTRY_COMPARE_WITH_TIMEOUT(SshThreads(), nThreadsBefore, 10000);
        QCOMPARE(CSimulationManager::Instance()->GetSimulation(pSimulation->GetId()), pSimulation);
        QVERIFY(!pSimulation->IsRunning());
        QCOMPARE(pSimulation->Serialize(), qCaseBefore);
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestTirsaRunWindow>(argc, argv);
}

#include "tst_tirsarunwindow.moc"
