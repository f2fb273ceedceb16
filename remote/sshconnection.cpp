#include "remote/sshconnection.h"

#include "core/userprompt.h"
#include "remote/sshworker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QVector>

#include <libssh/libssh.h>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>

namespace {

QMutex g_qKnownHostsMutex;
QString g_sKnownHostsFile;

void RegisterTypes()
{
    static const bool s_bDone = [] {
        qRegisterMetaType<SSshConnectionParameters>();
        qRegisterMetaType<SSftpFileInfo>();
        qRegisterMetaType<QList<SSftpFileInfo>>();
        qRegisterMetaType<SftpJobId>("SftpJobId");
        return true;
    }();
    Q_UNUSED(s_bDone);
}

// The threads of closed connections, until they delete themselves. Sessions
// still closing when the program ends get a few seconds in all to say goodbye
// to their servers; the threads that ended are then deleted (their workers
// went with them), not left behind.
QMutex g_qThreadsMutex;
QVector<QPointer<QThread>> g_qThreads;

void WaitForClosingSessions()
{
    QVector<QPointer<QThread>> qThreads;
    {
        QMutexLocker qLock(&g_qThreadsMutex);
        qThreads.swap(g_qThreads);
    }
    const QDeadlineTimer qDeadline(5000);
    for (const QPointer<QThread>& pThread : qThreads)
        if (pThread && pThread->wait(qDeadline))
            delete pThread.data(); // its own deletion was still queued
}

void KeepThread(QThread* pThread)
{
    static const bool s_bRegistered = [] {
        qAddPostRoutine(WaitForClosingSessions);
        return true;
    }();
    Q_UNUSED(s_bRegistered);
    QMutexLocker qLock(&g_qThreadsMutex);
    g_qThreads.erase(std::remove_if(g_qThreads.begin(), g_qThreads.end(),
                                    [](const QPointer<QThread>& p) { return p.isNull(); }),
                     g_qThreads.end());
    g_qThreads.append(pThread);
}

// Asks for a private key's pass phrase while libssh decrypts the key.
struct SPassPhraseRequest
{
    QString sKeyFile;
    bool bAsked = false;
    bool bCancelled = false;
    bool bRetry = false;
};

int PassPhraseCallback(const char*, char* pBuffer, size_t nLength, int, int, void* pUserData)
{
    auto* pRequest = static_cast<SPassPhraseRequest*>(pUserData);
    pRequest->bAsked = true;
    QString sPhrase;
    const QString sLabel = pRequest->bRetry
        ? QString("Wrong pass phrase. Pass phrase for the key %1:").arg(pRequest->sKeyFile)
        : QString("Pass phrase for the key %1:").arg(pRequest->sKeyFile);
    if (!UserPrompt()->GetText("Pass Phrase", sLabel, sPhrase, true)) {
        pRequest->bCancelled = true;
        return -1;
    }
    QByteArray qPhrase = sPhrase.toUtf8();
    sPhrase.fill(QChar(0));
    if (nLength == 0 || static_cast<size_t>(qPhrase.size()) >= nLength) {
        qPhrase.fill('\0');
        return -1;
    }
    std::memcpy(pBuffer, qPhrase.constData(), static_cast<size_t>(qPhrase.size()) + 1);
    qPhrase.fill('\0');
    return 0;
}

// Loads a private key on the calling (GUI) thread, asking for its pass
// phrase when it has one. Returns null with an error text on failure.
ssh_key LoadPrivateKey(const QString& sKeyFile, QString& sError)
{
    const QFileInfo qStat(sKeyFile);
    if (sKeyFile.isEmpty() || !qStat.isFile() || !qStat.isReadable()) {
        sError = QString("Cannot read the private key file '%1'.").arg(sKeyFile);
        return nullptr;
    }
    const QByteArray qFile = QFile::encodeName(sKeyFile);
    SPassPhraseRequest qRequest;
    qRequest.sKeyFile = sKeyFile;
    for (int nTry = 0; nTry < 3; ++nTry) {
        ssh_key pKey = nullptr;
        qRequest.bAsked = false;
        if (ssh_pki_import_privkey_file(qFile.constData(), nullptr, PassPhraseCallback, &qRequest, &pKey) == SSH_OK)
            return pKey;
        if (qRequest.bCancelled) {
            sError = QString("No pass phrase was given for the key '%1'.").arg(sKeyFile);
            return nullptr;
        }
        if (!qRequest.bAsked) {
            sError = QString("The file '%1' is not a usable private key.").arg(sKeyFile);
            return nullptr;
        }
        qRequest.bRetry = true;
    }
    sError = QString("Wrong pass phrase for the key '%1'.").arg(sKeyFile);
    return nullptr;
}

} // namespace

QString SSshConnectionParameters::DefaultKnownHostsFile()
{
    QMutexLocker qLock(&g_qKnownHostsMutex);
    if (!g_sKnownHostsFile.isEmpty())
        return g_sKnownHostsFile;
    return QDir::homePath() + "/.ssh/known_hosts";
}

void SSshConnectionParameters::SetDefaultKnownHostsFile(const QString& sPath)
{
    QMutexLocker qLock(&g_qKnownHostsMutex);
    g_sKnownHostsFile = sPath;
}

QString SshPortRefusal(const QString& sHost, qint64 nPort)
{
    if (nPort >= 0 && nPort <= 65535)
        return QString();
    return QString("Cannot connect to %1 on port %2: a port lies between 1 and 65535. Nothing was sent; "
                   "please correct the port of this remote computer.")
        .arg(sHost)
        .arg(nPort);
}

// ---------------------------------------------------------------- connection

CSshConnection::CSshConnection(const SSshConnectionParameters& qParameters, QObject* pParent)
    : QObject(pParent)
    , m_qParameters(qParameters)
    , m_pShared(std::make_shared<SSshSharedState>())
{
    RegisterTypes();
    m_pThread = new QThread;
    m_pThread->setObjectName("ssh");
    m_pWorker = new CSshWorker(m_pShared);
    m_pWorker->moveToThread(m_pThread);
    connect(m_pWorker, &CSshWorker::SignalFinished, m_pThread, &QThread::quit, Qt::DirectConnection);
    connect(m_pThread, &QThread::finished, m_pWorker, &QObject::deleteLater);
    connect(m_pThread, &QThread::finished, m_pThread, &QObject::deleteLater);
    connect(m_pWorker, &CSshWorker::SignalHostKeyQuestion, this, &CSshConnection::SlotHostKeyQuestion);
    connect(m_pWorker, &CSshWorker::SignalConnected, this, &CSshConnection::SlotConnected);
    connect(m_pWorker, &CSshWorker::SignalError, this, &CSshConnection::SlotError);
    connect(m_pWorker, &CSshWorker::SignalSftpReady, this, &CSshConnection::SlotSftpReady);
    connect(m_pWorker, &CSshWorker::SignalSftpError, this, &CSshConnection::SlotSftpError);
    connect(m_pWorker, &CSshWorker::SignalFileInfo, this, &CSshConnection::SlotFileInfo);
    connect(m_pWorker, &CSshWorker::SignalJobFinished, this, &CSshConnection::SlotJobFinished);
    connect(m_pWorker, &CSshWorker::SignalProgress, this, &CSshConnection::SlotProgress);
    connect(m_pWorker, &CSshWorker::SignalProcessStarted, this, &CSshConnection::SlotProcessStarted);
    connect(m_pWorker, &CSshWorker::SignalProcessOutput, this, &CSshConnection::SlotProcessOutput);
    connect(m_pWorker, &CSshWorker::SignalProcessErrorOutput, this, &CSshConnection::SlotProcessErrorOutput);
    connect(m_pWorker, &CSshWorker::SignalProcessClosed, this, &CSshConnection::SlotProcessClosed);
    connect(m_pWorker, &CSshWorker::SignalProcessConnectionError, this, &CSshConnection::SlotProcessConnectionError);
    m_pThread->start();
}

CSshConnection::~CSshConnection()
{
    // The worker closes the session on its own thread and then ends it; the
    // thread and the worker delete themselves. Queued after any kill still on
    // its way, so those reach the server first, and the GUI never waits here.
    CSshWorker* pWorker = m_pWorker;
    KeepThread(m_pThread);
    QMetaObject::invokeMethod(pWorker, [pWorker] { pWorker->SlotShutdown(); }, Qt::QueuedConnection);
}

void CSshConnection::ConnectToHost()
{
    m_eState = Connecting_e;
    m_sError.clear();
    // Refused before a key is loaded or a socket opened. Reported like any
    // other failure, after the caller starts waiting.
    const QString sPortRefusal = SshPortRefusal(m_qParameters.sHost, m_qParameters.nPort);
    if (!sPortRefusal.isEmpty()) {
        QMetaObject::invokeMethod(this, [this, sPortRefusal] { SlotError(sPortRefusal); }, Qt::QueuedConnection);
        return;
    }
    ssh_key pKey = nullptr;
    if (m_qParameters.eAuthentication == SshAuthPublicKey_e) {
        QString sError;
        pKey = LoadPrivateKey(m_qParameters.sPrivateKeyFile, sError);
        if (!pKey) {
            QMetaObject::invokeMethod(this, [this, sError] { SlotError(sError); }, Qt::QueuedConnection);
            return;
        }
    }
    const SSshConnectionParameters qParameters = m_qParameters;
    CSshWorker* pWorker = m_pWorker;
    const quintptr nKey = reinterpret_cast<quintptr>(pKey);
    QMetaObject::invokeMethod(pWorker, [pWorker, qParameters, nKey] { pWorker->SlotConnect(qParameters, nKey); },
                              Qt::QueuedConnection);
}

void CSshConnection::Abort()
{
    std::lock_guard<std::mutex> qLock(m_pShared->qMutex);
    if (m_pShared->nSocket >= 0)
        ::shutdown(m_pShared->nSocket, SHUT_RDWR);
}

QSharedPointer<CSftpChannel> CSshConnection::CreateSftpChannel()
{
    QSharedPointer<CSftpChannel> pChannel(new CSftpChannel(this));
    m_pChannel = pChannel.data();
    return pChannel;
}

void CSshConnection::SlotHostKeyQuestion(const QString& sHost, const QString& sKeyType, const QString& sFingerprint)
{
    QPointer<CSshConnection> pSelf(this); // the question runs a modal loop
    m_bAskingUser = true;
    const bool bAccept = UserPrompt()->Question(
        "Unknown Host Key",
        QString("The host %1 is not known yet.\nIts %2 key fingerprint is %3.\n\n"
                "Do you trust this host and want to record its key and connect?")
            .arg(sHost, sKeyType, sFingerprint));
    if (!pSelf)
        return;
    m_bAskingUser = false;
    CSshWorker* pWorker = m_pWorker;
    QMetaObject::invokeMethod(pWorker, [pWorker, bAccept] { pWorker->SlotHostKeyAnswer(bAccept); }, Qt::QueuedConnection);
}

void CSshConnection::SlotConnected()
{
    m_eState = Connected_e;
    emit SignalConnected();
}

void CSshConnection::SlotError(const QString& sError)
{
    m_eState = Unconnected_e;
    m_sError = sError;
    if (m_pChannel)
        m_pChannel->m_bInitialized = false;
    emit SignalError(sError);
}

void CSshConnection::SlotSftpReady()
{
    if (!m_pChannel)
        return;
    m_pChannel->m_bInitialized = true;
    emit m_pChannel->SignalInitialized();
}

void CSshConnection::SlotSftpError(const QString& sError)
{
    if (m_pChannel)
        emit m_pChannel->SignalChannelError(sError);
}

void CSshConnection::SlotFileInfo(quint32 nJob, const QList<SSftpFileInfo>& qInfos)
{
    if (m_pChannel)
        emit m_pChannel->SignalFileInfoAvailable(nJob, qInfos);
}

void CSshConnection::SlotJobFinished(quint32 nJob, const QString& sError)
{
    if (m_pChannel)
        emit m_pChannel->SignalFinished(nJob, sError);
}

void CSshConnection::SlotProgress(quint32 nJob, quint64 nDone, quint64 nTotal)
{
    if (m_pChannel)
        emit m_pChannel->SignalTransferProgress(nJob, nDone, nTotal);
}

SftpJobId CSshConnection::StartJob(int eKind, const QString& sPath, const QString& sPath2)
{
    if (m_eState != Connected_e)
        return 0;
    if (++m_nLastJob == 0)
        ++m_nLastJob;
    const quint32 nJob = m_nLastJob;
    CSshWorker* pWorker = m_pWorker;
    QMetaObject::invokeMethod(pWorker, [pWorker, nJob, eKind, sPath, sPath2] { pWorker->SlotStartJob(nJob, eKind, sPath, sPath2); },
                              Qt::QueuedConnection);
    return nJob;
}

void CSshConnection::CancelJob(SftpJobId nJob)
{
    if (m_eState != Connected_e || nJob == 0)
        return;
    CSshWorker* pWorker = m_pWorker;
    QMetaObject::invokeMethod(pWorker, [pWorker, nJob] { pWorker->SlotCancelJob(nJob); }, Qt::QueuedConnection);
}

qint64 CSshConnection::StartRunner(CSshRemoteProcess* pRunner, const QByteArray& qCommand, bool bTerminal)
{
    if (m_eState != Connected_e)
        return 0;
    const qint64 nRunner = ++m_nLastRunner;
    m_qRunners.insert(nRunner, pRunner);
    CSshWorker* pWorker = m_pWorker;
    QMetaObject::invokeMethod(pWorker, [pWorker, nRunner, qCommand, bTerminal] { pWorker->SlotRun(nRunner, qCommand, bTerminal); },
                              Qt::QueuedConnection);
    return nRunner;
}

void CSshConnection::KillRunner(qint64 nRunner)
{
    CSshWorker* pWorker = m_pWorker;
    QMetaObject::invokeMethod(pWorker, [pWorker, nRunner] { pWorker->SlotKill(nRunner); }, Qt::QueuedConnection);
}

void CSshConnection::ReleaseRunner(qint64 nRunner)
{
    m_qRunners.remove(nRunner);
    CSshWorker* pWorker = m_pWorker;
    QMetaObject::invokeMethod(pWorker, [pWorker, nRunner] { pWorker->SlotRelease(nRunner); }, Qt::QueuedConnection);
}

void CSshConnection::SlotProcessStarted(qint64 nRunner)
{
    if (CSshRemoteProcess* p = m_qRunners.value(nRunner))
        emit p->SignalStarted();
}

void CSshConnection::SlotProcessOutput(qint64 nRunner, const QByteArray& qData)
{
    if (CSshRemoteProcess* p = m_qRunners.value(nRunner)) {
        p->m_qOutput += qData;
        emit p->SignalReadyReadStandardOutput();
    }
}

void CSshConnection::SlotProcessErrorOutput(qint64 nRunner, const QByteArray& qData)
{
    if (CSshRemoteProcess* p = m_qRunners.value(nRunner)) {
        p->m_qError += qData;
        emit p->SignalReadyReadStandardError();
    }
}

void CSshConnection::SlotProcessClosed(qint64 nRunner, int nExitStatus, const QString& sExitSignal)
{
    CSshRemoteProcess* p = m_qRunners.take(nRunner);
    if (p && !p->m_bClosed) {
        p->m_bClosed = true;
        p->m_sExitSignal = sExitSignal;
        emit p->SignalClosed(nExitStatus);
    }
}

void CSshConnection::SlotProcessConnectionError(qint64 nRunner)
{
    CSshRemoteProcess* p = m_qRunners.take(nRunner);
    if (p && !p->m_bClosed) {
        p->m_bClosed = true;
        emit p->SignalConnectionError();
    }
}

// ---------------------------------------------------------------- SFTP channel

CSftpChannel::CSftpChannel(CSshConnection* pConnection)
    : m_pConnection(pConnection)
{
}

CSftpChannel::~CSftpChannel() = default;

void CSftpChannel::Initialize()
{
    if (!m_pConnection || m_pConnection->State() != CSshConnection::Connected_e) {
        QMetaObject::invokeMethod(this, [this] { emit SignalChannelError("Not connected"); }, Qt::QueuedConnection);
        return;
    }
    CSshWorker* pWorker = m_pConnection->m_pWorker;
    QMetaObject::invokeMethod(pWorker, [pWorker] { pWorker->SlotOpenSftp(); }, Qt::QueuedConnection);
}

SftpJobId CSftpChannel::Start(int eKind, const QString& sPath, const QString& sPath2)
{
    if (!m_bInitialized || !m_pConnection)
        return 0;
    return m_pConnection->StartJob(eKind, sPath, sPath2);
}

void CSftpChannel::CancelJob(SftpJobId nJob)
{
    if (m_pConnection)
        m_pConnection->CancelJob(nJob);
}

SftpJobId CSftpChannel::StatFile(const QString& sPath) { return Start(SftpStatJob_e, sPath); }
SftpJobId CSftpChannel::ListDirectory(const QString& sPath) { return Start(SftpListJob_e, sPath); }
SftpJobId CSftpChannel::CreateDirectory(const QString& sPath) { return Start(SftpMakeDirJob_e, sPath); }
SftpJobId CSftpChannel::RemoveDirectory(const QString& sPath) { return Start(SftpRemoveDirJob_e, sPath); }
SftpJobId CSftpChannel::CreateFile(const QString& sPath) { return Start(SftpCreateFileJob_e, sPath); }
SftpJobId CSftpChannel::RemoveFile(const QString& sPath) { return Start(SftpRemoveFileJob_e, sPath); }

SftpJobId CSftpChannel::RenameFileOrDirectory(const QString& sOldPath, const QString& sNewPath)
{
    return Start(SftpRenameJob_e, sOldPath, sNewPath);
}

SftpJobId CSftpChannel::UploadFile(const QString& sLocalFile, const QString& sRemoteFile)
{
    const QFileInfo qStat(sLocalFile);
    if (!qStat.isFile() || !qStat.isReadable())
        return 0; // refused: the local file cannot be read
    return Start(SftpUploadFileJob_e, sLocalFile, sRemoteFile);
}

SftpJobId CSftpChannel::DownloadFile(const QString& sRemoteFile, const QString& sLocalFile)
{
    return Start(SftpDownloadFileJob_e, sRemoteFile, sLocalFile);
}

SftpJobId CSftpChannel::UploadDir(const QString& sLocalDir, const QString& sRemoteParentDir)
{
    const QFileInfo qStat(sLocalDir);
    if (!qStat.isDir() || !qStat.isReadable())
        return 0; // refused: the local directory cannot be read
    return Start(SftpUploadDirJob_e, sLocalDir, sRemoteParentDir);
}

SftpJobId CSftpChannel::DownloadDir(const QString& sRemoteDir, const QString& sLocalDir)
{
    return Start(SftpDownloadDirJob_e, sRemoteDir, sLocalDir);
}

// ---------------------------------------------------------------- runner

CSshRemoteProcess::CSshRemoteProcess(CSshConnection* pConnection, QObject* pParent)
    : QObject(pParent)
    , m_pConnection(pConnection)
{
}

CSshRemoteProcess::~CSshRemoteProcess()
{
    if (m_pConnection && IsRunning())
        m_pConnection->ReleaseRunner(m_nId);
}

bool CSshRemoteProcess::Run(const QByteArray& qCommand) { return Start(qCommand, false); }
bool CSshRemoteProcess::RunInTerminal(const QByteArray& qCommand) { return Start(qCommand, true); }

bool CSshRemoteProcess::Start(const QByteArray& qCommand, bool bTerminal)
{
    if (!m_pConnection || m_nId != 0)
        return false;
    m_nId = m_pConnection->StartRunner(this, qCommand, bTerminal);
    return m_nId > 0;
}

void CSshRemoteProcess::Kill()
{
    if (m_pConnection && IsRunning())
        m_pConnection->KillRunner(m_nId);
}

QByteArray CSshRemoteProcess::ReadAllStandardOutput()
{
    QByteArray q;
    q.swap(m_qOutput);
    return q;
}

QByteArray CSshRemoteProcess::ReadAllStandardError()
{
    QByteArray q;
    q.swap(m_qError);
    return q;
}
