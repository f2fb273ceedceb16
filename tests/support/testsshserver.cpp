/*
 * Runs a private sshd as a child process and watches it through its log. Start writes the
 * configuration, launches the server and waits until the log says that it listens; from then on a
 * readyRead handler appends to the shared log buffer. AcceptedLogins and Connections count phrases
 * in that buffer, so they see new entries only after the event loop has run. DropSessions and Stop
 * work from the stored process id, which is 0 while no server runs.
 */
#include "support/testsshserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

CTestSshServer::~CTestSshServer()
{
    Stop();
}

int CTestSshServer::RunTool(const QString& sProgram, const QStringList& qArguments, QString* pOutput,
                            const QByteArray& qInput)
{
    QProcess qProcess;
    // Error output is merged in, so pOutput receives both streams.
    qProcess.setProcessChannelMode(QProcess::MergedChannels);
    qProcess.start(sProgram, qArguments);
    if (!qProcess.waitForStarted(10000))
        return -1;
    if (!qInput.isEmpty())
        qProcess.write(qInput);
    // Closing the input gives the tool an end of file; one that reads standard input to its end,
    // such as chpasswd, would otherwise keep waiting.
    qProcess.closeWriteChannel();
    qProcess.waitForFinished(60000);
    if (pOutput)
        *pOutput = QString::fromUtf8(qProcess.readAll());
    // A crash gives -1, just like a failed start.
    return qProcess.exitStatus() == QProcess::NormalExit ? qProcess.exitCode() : -1;
}

int CTestSshServer::FreePort()
{
    QTcpServer qServer;
    // Port 0 lets the system pick a free port. The listening socket closes on return, which frees
    // the port for sshd; the result is 0 when listening fails.
    if (!qServer.listen(QHostAddress::LocalHost, 0))
        return 0;
    return qServer.serverPort();
}

bool CTestSshServer::Start(const QString& sFolder, const QString& sAuthorizedKeys, bool bPasswordLogins, QString& sError,
                           bool bSftp)
{
    m_sFolder = sFolder;
    QDir().mkpath(sFolder);
    QDir().mkpath("/run/sshd");
    QFile::setPermissions("/run/sshd", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString sHostKey = sFolder + "/host_ed25519";
    // A host key already in the folder is kept, so a restart there shows clients the same key,
    // though on a newly chosen port.
    if (!QFile::exists(sHostKey)
        && RunTool("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", sHostKey}) != 0) {
        sError = "ssh-keygen failed";
        return false;
    }
    // sshd rejects a private host key that other users can read.
    QFile::setPermissions(sHostKey, QFile::ReadOwner | QFile::WriteOwner);
    m_nPort = FreePort();
    const QString sConfig = sFolder + "/sshd_config";
    QFile qConfig(sConfig);
    if (!qConfig.open(QIODevice::WriteOnly)) {
        sError = "cannot write " + sConfig;
        return false;
    }
    // The second arg call fills the remaining markers by number, not by position: %2 is the host
    // key, %3 the folder, %4 the authorized keys, %5 the password setting and %6 the SFTP line,
    // although %6 stands before %5 in the text.
    QString sText = QString("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\nPidFile %3/sshd.pid\n"
                            "AuthorizedKeysFile %4\nUsePAM no\nStrictModes no\n%6"
                            "PermitRootLogin prohibit-password\nPasswordAuthentication %5\n"
                            "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\nLogLevel VERBOSE\n")
                        .arg(m_nPort)
                        .arg(sHostKey, sFolder, sAuthorizedKeys.isEmpty() ? QString("none") : sAuthorizedKeys,
                             bPasswordLogins ? "yes" : "no", bSftp ? "Subsystem sftp internal-sftp\n" : "");
    qConfig.write(sText.toUtf8());
    qConfig.close();

    QProcess* pProcess = new QProcess; // deleted by Stop
    pProcess->setProcessChannelMode(QProcess::MergedChannels);
    // With -D sshd stays in the foreground, so the process id taken below is the server's own; -e
    // sends its log to standard error, which the merged channel delivers here.
    pProcess->start("/usr/sbin/sshd", {"-D", "-e", "-f", sConfig});
    if (!pProcess->waitForStarted(10000)) {
        sError = "sshd does not start";
        delete pProcess;
        return false;
    }
    m_nPid = pProcess->processId();
    QByteArray qLog;
    QElapsedTimer qTimer;
    qTimer.start();
    // Output is collected across reads because the awaited phrase may arrive in pieces. The wait
    // ends early if sshd exits.
    while (!qLog.contains("Server listening") && qTimer.elapsed() < 15000) {
        if (pProcess->state() == QProcess::NotRunning)
            break;
        pProcess->waitForReadyRead(200);
        qLog += pProcess->readAll();
    }
    if (!qLog.contains("Server listening")) {
        sError = "sshd did not start listening: " + QString::fromUtf8(qLog);
        pProcess->kill();
        pProcess->waitForFinished(2000);
        delete pProcess;
        m_nPid = 0;
        return false;
    }
    // Keep reading its log so the pipe never fills.
    m_pLog = std::make_shared<QByteArray>(qLog);
    // The handler holds its own reference to the buffer, which already contains the startup
    // output. Each successful Start makes a new buffer, so the counts begin again.
    std::shared_ptr<QByteArray> pLog = m_pLog;
    QObject::connect(pProcess, &QProcess::readyRead, [pProcess, pLog] { *pLog += pProcess->readAll(); });
    m_pProcess = pProcess;
    return true;
}

void CTestSshServer::DropSessions() const
{
    if (m_nPid <= 0)
        return;
    QFile qChildren(QString("/proc/%1/task/%1/children").arg(m_nPid));
    if (!qChildren.open(QIODevice::ReadOnly))
        return;
    // The file lists process ids separated by spaces: "812 815 " gives 812, 815 and an empty last
    // piece, which fails the number conversion and is passed over.
    for (const QByteArray& s : qChildren.readAll().split(' ')) {
        bool bOk = false;
        const qint64 nChild = s.trimmed().toLongLong(&bOk);
        if (bOk && nChild > 0)
            ::kill(static_cast<pid_t>(nChild), SIGKILL);
    }
}

int CTestSshServer::AcceptedLogins() const
{
    // "Accepted key ... found at" lines of key checks are not logins.
    return m_pLog->count("Accepted publickey for ") + m_pLog->count("Accepted password for ")
        + m_pLog->count("Accepted keyboard-interactive");
}

int CTestSshServer::Connections() const
{
    // sshd writes this line at log level VERBOSE, which the configuration sets; at a lower level
    // the count would stay 0.
    return m_pLog->count("Connection from ");
}

void CTestSshServer::Stop()
{
    if (m_nPid > 0) {
        // Sessions are dropped first, while the server still runs, because its children are looked
        // up under its process id.
        DropSessions();
        ::kill(static_cast<pid_t>(m_nPid), SIGTERM);
        m_nPid = 0;
    }
    if (m_pProcess) {
        // Waiting lets sshd end by itself after SIGTERM; deleting a QProcess that still runs would
        // kill it.
        m_pProcess->waitForFinished(5000);
        delete m_pProcess;
        m_pProcess = nullptr;
    }
}

QString CTestSshServer::HostPublicKey() const
{
    QFile qFile(m_sFolder + "/host_ed25519.pub");
    if (!qFile.open(QIODevice::ReadOnly))
        return QString();
    const QStringList qParts = QString::fromUtf8(qFile.readAll()).split(' ');
    // Only the key type and the key are kept, without the trailing comment, as a known-hosts line
    // needs them. A file with fewer than two parts gives an empty string.
    return qParts.size() >= 2 ? qParts[0] + " " + qParts[1] : QString();
}
