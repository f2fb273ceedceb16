#include "remote/botanconnection.h"

#include "core/credentialstore.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "remote/remotewait.h"
#include "remote/sshconnection.h"

#include <memory>

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>

namespace {
int g_nDefaultTimeoutSeconds = 100;
// How long a cut connection's worker may take to report what its job left.
constexpr int g_nAbortGraceMs = 5000;
// How long a cancelled transfer may take to stop before its connection is cut.
constexpr int g_nCancelGraceMs = 1000;
// How often a wait asks its progress box whether the user cancelled.
constexpr int g_nPollMs = 100;
} // namespace

CBotanConnection::CBotanConnection()
    : m_nTimeoutSeconds(g_nDefaultTimeoutSeconds)
{
    m_qDirectoryList.clear();
    m_qFileList.clear();
    m_qWaitTimer.setSingleShot(true);
    connect(&m_qWaitTimer, &QTimer::timeout, this, &CBotanConnection::SlotWaitTimedOut);
    m_qCancelTimer.setSingleShot(true);
    m_qCancelTimer.setInterval(g_nCancelGraceMs);
    connect(&m_qCancelTimer, &QTimer::timeout, this, &CBotanConnection::SlotCancelTimedOut);
    m_qPollTimer.setInterval(g_nPollMs);
    connect(&m_qPollTimer, &QTimer::timeout, this, &CBotanConnection::SlotPollWait);
}

void CBotanConnection::SetDefaultTimeoutSeconds(int nSeconds)
{
    g_nDefaultTimeoutSeconds = nSeconds > 0 ? nSeconds : 100;
}

int CBotanConnection::DefaultTimeoutSeconds()
{
    return g_nDefaultTimeoutSeconds;
}

CBotanConnection::~CBotanConnection()
{
    disconnectFromServer();
}

// ---------------------------------------------------------------- connecting

bool CBotanConnection::connectToServer(qint64 nServerId)
{
    const CPreferences& qPreferences = CPreferences::Instance();
    if (!qPreferences.GetPackKeyIds("Remote").contains(nServerId))
        return false;
    const QString sPrefix = QString("Remote.%1.").arg(nServerId);
    const QString sHost = qPreferences.GetString(sPrefix + "Host", QString());
    const QString sUser = qPreferences.GetString(sPrefix + "User", QString());
    const QString sKeyFile = qPreferences.GetString(sPrefix + "KeyFile", QString());
    const qint64 nStoredPort = qPreferences.GetInt(sPrefix + "Port", 0);
    const qint64 nType = qPreferences.GetInt(sPrefix + "AuthenticationType", 0);
    if (nType != 0 && nType != 1)
        return false;
    // Checked before it is narrowed: a stored 4294967318 must not become 22.
    const QString sPortRefusal = SshPortRefusal(sHost, nStoredPort);
    if (!sPortRefusal.isEmpty()) {
        UserPrompt()->Critical("Connection Failed", sPortRefusal);
        return false;
    }
    const int nPort = static_cast<int>(nStoredPort);
    if (nType == 0) {
        QString sPassword;
        if (!CredentialStore()->ReadSecret(sPrefix + "Password", sPassword) || sPassword.isEmpty())
            sPassword = qPreferences.GetString(sPrefix + "Password", QString()); // older, readable entries
        const bool bOk = connectWithPassword(sHost, nPort, sUser, sPassword);
        sPassword.fill(QChar(0));
        return bOk;
    }
    return connectWithKeyFile(sHost, nPort, sUser, sKeyFile);
}

bool CBotanConnection::connectWithPassword(const QString& sHost, int nPort, const QString& sUser, const QString& sPassword)
{
    SSshConnectionParameters qParameters;
    qParameters.sHost = sHost;
    qParameters.sUser = sUser;
    qParameters.sPassword = sPassword;
    qParameters.nPort = nPort;
    qParameters.eAuthentication = SshAuthPasswordBased_e;
    qParameters.nTimeoutSeconds = m_nTimeoutSeconds;
    return ConnectWith(qParameters);
}

bool CBotanConnection::connectWithKeyFile(const QString& sHost, int nPort, const QString& sUser, const QString& sKeyFile)
{
    SSshConnectionParameters qParameters;
    qParameters.sHost = sHost;
    qParameters.sUser = sUser;
    qParameters.sPrivateKeyFile = sKeyFile;
    qParameters.nPort = nPort;
    qParameters.eAuthentication = SshAuthPublicKey_e;
    qParameters.nTimeoutSeconds = m_nTimeoutSeconds;
    return ConnectWith(qParameters);
}

bool CBotanConnection::ConnectWith(const SSshConnectionParameters& qParameters)
{
    // A new connect always starts a new SSH connection; the runners of the
    // old one go with it.
    ReleaseRunners();
    DropConnection();
    m_nJobId = -1;
    m_bJobDone = false;
    m_bWaitCancelled = false;
    m_bTimedOut = false;
    m_qConnectionParameters = qParameters;
    m_pConnection = new CSshConnection(qParameters);
    connect(m_pConnection, &CSshConnection::SignalError, this, &CBotanConnection::SlotConnectionFailed);
    connect(m_pConnection, &CSshConnection::SignalConnected, this, &CBotanConnection::SlotConnectionEstablished);
    const QString sLabel = tr("Connecting to %1 as %2 ...").arg(qParameters.sHost, qParameters.sUser);
    // The box is up before a pass phrase or host key is asked for.
    std::unique_ptr<CRemoteWait> pWait;
    if (!CRemoteWait::Current())
        pWait = std::make_unique<CRemoteWait>(tr("Remote Computer"), sLabel);
    else
        CRemoteWait::Current()->Report(sLabel);
    if (CRemoteWait::Current()->IsCancelled()) {
        CancelWait();
        return false;
    }
    m_pConnection->ConnectToHost();
    Wait(sLabel);
    return isConnected();
}

bool CBotanConnection::isConnected()
{
    return m_pConnection && m_pSftpChannel && m_pConnection->State() == CSshConnection::Connected_e
        && m_pSftpChannel->IsInitialized();
}

void CBotanConnection::DropConnection()
{
    if (m_pConnection) {
        m_pConnection->disconnect(this);
        m_pConnection->deleteLater();
        m_pConnection = nullptr;
    }
    if (m_pSftpChannel) {
        m_pSftpChannel->disconnect(this);
        m_pSftpChannel.clear();
    }
}

void CBotanConnection::ReleaseRunners()
{
    for (CSshRemoteProcess*& p : m_qRunnerList) {
        if (p) {
            p->disconnect(this);
            p->deleteLater();
            p = nullptr;
        }
    }
}

void CBotanConnection::disconnectFromServer()
{
    DropConnection();
    ReleaseRunners();
    if (m_nJobId != -1 || !m_bJobDone) {
        // A job or connect that still waits ends as failed.
        if (m_nJobId != -1)
            WriteJobEnd(false, "Disconnected");
        m_nJobId = -1;
        EndWait();
    }
}

void CBotanConnection::SlotConnectionFailed()
{
    QString sError = m_pConnection ? m_pConnection->ErrorString() : QString("Connection lost");
    if (!m_sAbortReason.isEmpty())
        sError = m_sAbortReason + "\n" + sError;
    // A cancelled job's caller tells the user what the cancel left, and so
    // does the caller of a transfer cut for want of an answer: its message
    // names the file.
    const bool bQuiet = m_nJobId != -1 && (m_bCancelling || (m_bTimedOut && !m_sJobTarget.isEmpty()));
    DropConnection();
    // The connection is usable again after a failed job: nothing stays busy.
    if (m_nJobId != -1) {
        WriteJobEnd(false, sError);
        m_nJobId = -1;
    }
    EndWait();
    if (!bQuiet)
        UserPrompt()->Critical("Connection Failed", sError);
}

void CBotanConnection::SlotConnectionEstablished()
{
    if (!m_pConnection)
        return;
    if (m_pSftpChannel)
        m_pSftpChannel->disconnect(this);
    m_pSftpChannel = m_pConnection->CreateSftpChannel();
    connect(m_pSftpChannel.data(), &CSftpChannel::SignalInitialized, this, &CBotanConnection::SlotChannelInitialized);
    connect(m_pSftpChannel.data(), &CSftpChannel::SignalChannelError, this, &CBotanConnection::SlotChannelError);
    m_pSftpChannel->Initialize();
}

void CBotanConnection::SlotChannelInitialized()
{
    if (!m_pSftpChannel)
        return;
    connect(m_pSftpChannel.data(), &CSftpChannel::SignalFileInfoAvailable, this,
            &CBotanConnection::SlotChannelFileInfoAvailable, Qt::UniqueConnection);
    connect(m_pSftpChannel.data(), &CSftpChannel::SignalFinished, this, &CBotanConnection::SlotChannelFinished,
            Qt::UniqueConnection);
    connect(m_pSftpChannel.data(), &CSftpChannel::SignalTransferProgress, this,
            &CBotanConnection::SlotChannelTransferProgress, Qt::UniqueConnection);
    EndWait();
}

void CBotanConnection::SlotChannelError()
{
    if (m_pConnection) {
        m_pConnection->disconnect(this);
        m_pConnection->deleteLater();
        m_pConnection = nullptr;
    }
    if (m_nJobId != -1) {
        WriteJobEnd(false, "Channel error");
        m_nJobId = -1;
    }
    EndWait();
    UserPrompt()->Critical("Channel Error", "Got Channel Error");
}

// ---------------------------------------------------------------- waiting

void CBotanConnection::Wait(const QString& sLabel)
{
    if (m_bJobDone)
        return;
    // The box is modal before the loop takes its first event, so the user's
    // input reaches no command (the one waiting here included) until the
    // wait ends; its Cancel ends the wait.
    std::unique_ptr<CRemoteWait> pOwn;
    if (!CRemoteWait::Current())
        pOwn = std::make_unique<CRemoteWait>(tr("Remote Computer"), sLabel);
    CRemoteWait* pWait = CRemoteWait::Current();
    // The box names the step that waits; a transfer's box keeps the
    // command's own text (its bytes).
    const bool bGoOn = pOwn || !m_sJobTarget.isEmpty() ? pWait->Report() : pWait->Report(sLabel);
    if (!bGoOn) {
        CancelWait();
        if (m_bJobDone)
            return;
    }
    m_pWait = pWait;
    // Nothing waits longer than the timeout without a sign of life.
    m_qWaitTimer.start(m_nTimeoutSeconds * 1000 + 2000);
    m_qPollTimer.start();
    m_qEventLoop.exec();
    m_qPollTimer.stop();
    m_qWaitTimer.stop();
    m_pWait = nullptr;
}

void CBotanConnection::SlotPollWait()
{
    if (m_pWait && !m_bJobDone && !m_pWait->Report())
        CancelWait();
}

void CBotanConnection::CancelWait()
{
    m_bWaitCancelled = true;
    // A transfer stops as failed and tells what it left (the earlier remote
    // file, an unfinished copy); a stalled one has its socket cut shortly.
    if (m_nJobId != -1 && !m_sJobTarget.isEmpty() && m_pSftpChannel && m_pConnection) {
        cancelJob();
        return;
    }
    // A connect or a plain job leaves nothing behind: the wait ends now and
    // the connection with it, so nothing it reports later asks the user.
    if (m_pConnection)
        m_pConnection->Abort();
    ReleaseRunners();
    DropConnection();
    if (m_nJobId != -1) {
        WriteJobEnd(false, tr("Cancelled by the user"));
        m_nJobId = -1;
    }
    EndWait();
}

void CBotanConnection::EndWait()
{
    m_bJobDone = true;
    m_qWaitTimer.stop();
    m_qCancelTimer.stop();
    m_qEventLoop.quit();
}

void CBotanConnection::SlotWaitTimedOut()
{
    if (m_pConnection && m_pConnection->IsAskingUser()) {
        m_qWaitTimer.start(); // the user's answer is not the server's delay
        return;
    }
    const QString sReason = QString("No answer from the remote computer within %1 seconds").arg(m_nTimeoutSeconds);
    m_bTimedOut = true;
    if (m_pConnection && m_nJobId != -1 && m_sAbortReason.isEmpty()) {
        // The worker's blocked call ends with an error once the socket is
        // cut; its report says what the job left (the target as it was,
        // the unfinished copy that stays) and follows the reason.
        m_sAbortReason = sReason;
        m_pConnection->Abort();
        m_qWaitTimer.start(g_nAbortGraceMs);
        return;
    }
    if (m_pConnection)
        m_pConnection->Abort();
    // Nothing came back: what is known here is all there is to tell.
    QString sError = m_sAbortReason.isEmpty() ? sReason : m_sAbortReason;
    if (m_nJobId != -1 && !m_sJobTarget.isEmpty())
        sError += QString("\nThe transfer to '%1' did not finish.").arg(m_sJobTarget);
    const bool bQuiet = m_nJobId != -1 && (m_bCancelling || !m_sJobTarget.isEmpty());
    if (m_nJobId != -1) {
        WriteJobEnd(false, sError);
        m_nJobId = -1;
    }
    ReleaseRunners();
    DropConnection();
    EndWait();
    if (!bQuiet)
        UserPrompt()->Critical("Connection Failed", sError);
}

void CBotanConnection::cancelJob()
{
    if (m_nJobId == -1 || !m_pSftpChannel || m_bCancelling)
        return;
    m_bCancelling = true;
    m_pSftpChannel->CancelJob(SftpJobId(m_nJobId));
    m_qCancelTimer.start();
}

void CBotanConnection::SlotCancelTimedOut()
{
    // The transfer did not stop: its link is stalled. Cutting the socket
    // ends the blocked call; the worker then reports what stayed.
    if (m_nJobId == -1 || !m_pConnection || !m_sAbortReason.isEmpty())
        return;
    m_sAbortReason = "Cancelled by the user";
    m_pConnection->Abort();
    m_qWaitTimer.start(g_nAbortGraceMs);
}

// ---------------------------------------------------------------- job model

bool CBotanConnection::RunJob(const QString& sJobName, SftpJobId nJob)
{
    m_sAbortReason.clear();
    m_bCancelling = false;
    m_bWaitCancelled = false;
    m_bTimedOut = false;
    if (nJob == 0) {
        // Refused by the channel: never wait for a job that will not end.
        m_sJobTarget.clear();
        return false;
    }
    m_nJobId = nJob;
    Wait(tr("Waiting for %1 (%2) ...").arg(m_qConnectionParameters.sHost, sJobName));
    m_sJobTarget.clear();
    return true;
}

void CBotanConnection::WriteJobEnd(bool bSuccess, const QString& sError)
{
    const QStringList qDirs = bSuccess ? m_qDirectoryList : QStringList();
    const QStringList qFiles = bSuccess ? m_qFileList : QStringList();
    m_qJobResult.SetBool("Success", bSuccess, true);
    m_qJobResult.SetString("Error", sError, QString());
    m_qJobResult.SetStringList("DirectoryList", qDirs, QStringList());
    m_qJobResult.SetStringList("FileList", qFiles, QStringList());
    m_qJobResult.SetBool("IsDirectory", qDirs.size() == 1 && qFiles.isEmpty(), false);
    m_qJobResult.SetBool("IsFile", qDirs.isEmpty() && qFiles.size() == 1, false);
    m_qJobResult.SetBool("IsExist", qDirs.size() + qFiles.size() == 1, false);
}

void CBotanConnection::SlotChannelFileInfoAvailable(SftpJobId nJob, const QList<SSftpFileInfo>& qInfoList)
{
    if (static_cast<qint64>(nJob) != m_nJobId)
        return;
    if (m_qWaitTimer.isActive())
        m_qWaitTimer.start(); // a long listing is still alive
    QStringList qDirs;
    QStringList qFiles;
    for (const SSftpFileInfo& q : qInfoList) {
        if (q.sName == "..")
            continue;
        if (q.eType == SftpFileDirectory_e)
            qDirs << q.sName;
        else
            qFiles << q.sName;
    }
    m_qDirectoryList << qDirs;
    m_qFileList << qFiles;
}

void CBotanConnection::SlotChannelFinished(SftpJobId nJob, const QString& sError)
{
    emit SignalJobCompleted(static_cast<qint64>(nJob), sError);
    if (static_cast<qint64>(nJob) != m_nJobId)
        return;
    const QString sText = sError.isEmpty() || m_sAbortReason.isEmpty() ? sError : m_sAbortReason + "\n" + sError;
    WriteJobEnd(sError.isEmpty(), sText);
    m_nJobId = -1;
    EndWait();
}

void CBotanConnection::SlotChannelTransferProgress(SftpJobId nJob, quint64 nDone, quint64 nTotal)
{
    if (static_cast<qint64>(nJob) == m_nJobId && m_qWaitTimer.isActive())
        m_qWaitTimer.start(); // still alive
    emit SignalJobTransferProgress(nJob, static_cast<qint64>(nDone), static_cast<qint64>(nTotal));
}

// ---------------------------------------------------------------- file jobs

CDataPack CBotanConnection::pathInfo(const QString& sPath)
{
    if (!isConnected() || m_nJobId != -1 || sPath.isEmpty())
        return CDataPack();
    m_bJobDone = false;
    m_qDirectoryList.clear();
    m_qFileList.clear();
    m_qJobResult.SetString("JobInfo", "pathInfo", QString());
    if (!RunJob("pathInfo", m_pSftpChannel->StatFile(sPath)))
        WriteJobEnd(false, "The job could not be started");
    return m_qJobResult;
}

CDataPack CBotanConnection::listDirectory(const QString& sDirectory)
{
    if (!isConnected() || m_nJobId != -1)
        return CDataPack();
    m_bJobDone = false;
    m_qDirectoryList.clear();
    m_qFileList.clear();
    m_qJobResult.SetString("JobInfo", "listDirectory", QString());
    if (!RunJob("listDirectory", m_pSftpChannel->ListDirectory(sDirectory)))
        WriteJobEnd(false, "The job could not be started");
    return m_qJobResult;
}

bool CBotanConnection::createDirectory(const QString& sPath, bool bLevelByLevel)
{
    if (!isConnected() || m_nJobId != -1)
        return false;
    if (bLevelByLevel) {
        QString sAccumulated = "/";
        const QStringList qParts = sPath.trimmed().split('/', Qt::SkipEmptyParts);
        for (const QString& sPart : qParts) {
            sAccumulated += sPart + "/";
            if (!createDirectory(sAccumulated, false))
                return false;
        }
        return true;
    }
    const CDataPack qStat = pathInfo(sPath);
    if (qStat.GetBool("IsExist", false))
        return qStat.GetBool("IsDirectory", false);
    if (!isConnected() || m_nJobId != -1)
        return false;
    m_bJobDone = false;
    m_qJobResult.SetString("JobInfo", "createDirectory", QString());
    if (!RunJob("createDirectory", m_pSftpChannel->CreateDirectory(sPath)))
        return false;
    return m_qJobResult.GetBool("Success", true);
}

bool CBotanConnection::removeDirectory(const QString& sPath)
{
    if (!isConnected() || m_nJobId != -1)
        return false;
    m_bJobDone = false;
    m_qJobResult.SetString("JobInfo", "removeDirectory", QString());
    if (!RunJob("removeDirectory", m_pSftpChannel->RemoveDirectory(sPath)))
        return false;
    return m_qJobResult.GetBool("Success", true);
}

qint64 CBotanConnection::uploadDirectory(const QString& sLocalDirectory, const QString& sRemoteParentDirectory, bool bWait)
{
    if (!isConnected())
        return -1;
    if (!bWait)
        return m_pSftpChannel->UploadDir(sLocalDirectory, sRemoteParentDirectory);
    if (m_nJobId != -1)
        return 0;
    m_bJobDone = false;
    m_qJobResult.SetString("JobInfo", "uploadDirectory", QString());
    if (!RunJob("uploadDirectory", m_pSftpChannel->UploadDir(sLocalDirectory, sRemoteParentDirectory))) {
        WriteJobEnd(false, QString("Cannot read local directory '%1'").arg(sLocalDirectory));
        return 0;
    }
    return m_qJobResult.GetBool("Success", true) ? 1 : 0;
}

qint64 CBotanConnection::downloadDirectory(const QString& sRemoteDirectory, const QString& sLocalDirectory, bool bWait)
{
    if (!isConnected())
        return -1;
    if (!bWait)
        return m_pSftpChannel->DownloadDir(sRemoteDirectory, sLocalDirectory);
    if (m_nJobId != -1)
        return 0;
    m_bJobDone = false;
    m_qJobResult.SetString("JobInfo", "downloadDirectory", QString());
    if (!RunJob("downloadDirectory", m_pSftpChannel->DownloadDir(sRemoteDirectory, sLocalDirectory)))
        return 0;
    return m_qJobResult.GetBool("Success", true) ? 1 : 0;
}

bool CBotanConnection::createFile(const QString& sPath)
{
    if (!isConnected() || m_nJobId != -1)
        return false;
    m_bJobDone = false;
    m_qJobResult.SetString("JobInfo", "createFile", QString());
    if (!RunJob("createFile", m_pSftpChannel->CreateFile(sPath)))
        return false;
    return m_qJobResult.GetBool("Success", true);
}

bool CBotanConnection::removeFile(const QString& sPath)
{
    if (!isConnected() || m_nJobId != -1)
        return false;
    m_bJobDone = false;
    m_qJobResult.SetString("JobInfo", "removeFile", QString());
    if (!RunJob("removeFile", m_pSftpChannel->RemoveFile(sPath)))
        return false;
    return m_qJobResult.GetBool("Success", true);
}

qint64 CBotanConnection::uploadFile(const QString& sLocalFile, const QString& sRemoteFile, bool bWait)
{
    if (!isConnected())
        return -1;
    if (!bWait)
        return m_pSftpChannel->UploadFile(sLocalFile, sRemoteFile);
    if (m_nJobId != -1)
        return 0;
    m_bJobDone = false;
    m_qJobResult.SetString("JobInfo", "uploadFile", QString());
    m_sJobTarget = sRemoteFile;
    if (!RunJob("uploadFile", m_pSftpChannel->UploadFile(sLocalFile, sRemoteFile))) {
        WriteJobEnd(false, QString("Cannot read local file '%1'").arg(sLocalFile));
        return 0;
    }
    return m_qJobResult.GetBool("Success", true) ? 1 : 0;
}

qint64 CBotanConnection::uploadText(const QString& sText, const QString& sRemoteFile)
{
    if (!isConnected() || m_nJobId != -1)
        return -1;
    // A private folder (mode 0700) holds the file while it is sent.
    QTemporaryDir qDir;
    if (!qDir.isValid())
        return 0;
    QTemporaryFile qFile(qDir.filePath("upload-XXXXXX"));
    if (!qFile.open())
        return 0;
    {
        QTextStream qStream(&qFile);
        qStream.setCodec("UTF-8");
        qStream << sText;
        qStream.flush();
        if (qStream.status() != QTextStream::Ok)
            return 0;
    }
    qFile.close();
    return uploadFile(qFile.fileName(), sRemoteFile, true);
}

qint64 CBotanConnection::downloadFile(const QString& sRemoteFile, const QString& sLocalFile, bool bWait)
{
    if (!isConnected())
        return -1;
    if (!bWait)
        return m_pSftpChannel->DownloadFile(sRemoteFile, sLocalFile);
    if (m_nJobId != -1)
        return 0;
    m_bJobDone = false;
    m_qJobResult.SetString("JobInfo", "downloadFile", QString());
    m_sJobTarget = sLocalFile;
    if (!RunJob("downloadFile", m_pSftpChannel->DownloadFile(sRemoteFile, sLocalFile)))
        return 0;
    return m_qJobResult.GetBool("Success", true) ? 1 : 0;
}

bool CBotanConnection::renamePath(const QString& sOldPath, const QString& sNewPath)
{
    if (!isConnected() || m_nJobId != -1)
        return false;
    m_bJobDone = false;
    m_qJobResult.SetString("JobInfo", "renamePath", QString());
    if (!RunJob("renamePath", m_pSftpChannel->RenameFileOrDirectory(sOldPath, sNewPath)))
        return false;
    return m_qJobResult.GetBool("Success", true);
}

// ---------------------------------------------------------------- runners

qint64 CBotanConnection::runProcess(const QByteArray& qCommand, bool bInTerminal)
{
    if (!isConnected())
        return -1;
    auto* pRunner = new CSshRemoteProcess(m_pConnection, this);
    const qint64 nId = m_qRunnerIdList.isEmpty() ? 1 : m_qRunnerIdList.last() + 1;
    {
        QMutexLocker qLock(&m_qBufferMutex);
        m_qRunnerList.append(pRunner);
        m_qRunnerIdList.append(nId);
        m_qOutputBufferList.append(QByteArray());
        m_qErrorBufferList.append(QByteArray());
        m_qExitSignalList.append(QString());
    }
    connect(pRunner, &CSshRemoteProcess::SignalConnectionError, this, &CBotanConnection::SlotRunnerConnectionError);
    connect(pRunner, &CSshRemoteProcess::SignalStarted, this, &CBotanConnection::SlotRunnerProcessStarted);
    connect(pRunner, &CSshRemoteProcess::SignalReadyReadStandardOutput, this,
            &CBotanConnection::SlotRunnerReadyReadStandardOutput);
    connect(pRunner, &CSshRemoteProcess::SignalReadyReadStandardError, this,
            &CBotanConnection::SlotRunnerReadyReadStandardError);
    connect(pRunner, &CSshRemoteProcess::SignalClosed, this, &CBotanConnection::SlotRunnerProcessClosed);
    const bool bStarted = bInTerminal ? pRunner->RunInTerminal(qCommand) : pRunner->Run(qCommand);
    if (!bStarted)
        QMetaObject::invokeMethod(pRunner, [pRunner] { emit pRunner->SignalConnectionError(); }, Qt::QueuedConnection);
    return nId;
}

int CBotanConnection::RunnerPosition(QObject* pSender) const
{
    for (int i = 0; i < m_qRunnerList.size(); ++i)
        if (m_qRunnerList[i] && m_qRunnerList[i] == pSender)
            return i;
    return -1;
}

void CBotanConnection::SlotRunnerProcessStarted()
{
    const int n = RunnerPosition(sender());
    emit SignalRunnerProcessStarted(n < 0 ? -1 : m_qRunnerIdList[n]);
}

void CBotanConnection::SlotRunnerReadyReadStandardOutput()
{
    const int n = RunnerPosition(sender());
    if (n < 0)
        return;
    {
        QMutexLocker qLock(&m_qBufferMutex);
        m_qOutputBufferList[n] += m_qRunnerList[n]->ReadAllStandardOutput();
    }
    emit SignalRunnerReadyReadStandardOutput(m_qRunnerIdList[n]);
}

void CBotanConnection::SlotRunnerReadyReadStandardError()
{
    const int n = RunnerPosition(sender());
    if (n < 0)
        return;
    {
        QMutexLocker qLock(&m_qBufferMutex);
        m_qErrorBufferList[n] += m_qRunnerList[n]->ReadAllStandardError();
    }
    emit SignalRunnerReadyReadStandardError(m_qRunnerIdList[n]);
}

void CBotanConnection::SlotRunnerProcessClosed(int nExitStatus)
{
    const int n = RunnerPosition(sender());
    if (n < 0)
        return;
    CSshRemoteProcess* pRunner = m_qRunnerList[n];
    bool bOutputLeft = false;
    bool bErrorLeft = false;
    {
        QMutexLocker qLock(&m_qBufferMutex);
        m_qOutputBufferList[n] += pRunner->ReadAllStandardOutput();
        m_qErrorBufferList[n] += pRunner->ReadAllStandardError();
        m_qExitSignalList[n] = pRunner->ExitSignal();
        m_qRunnerList[n] = nullptr;
        bOutputLeft = !m_qOutputBufferList[n].isEmpty();
        bErrorLeft = !m_qErrorBufferList[n].isEmpty();
    }
    pRunner->disconnect(this);
    pRunner->deleteLater();
    const qint64 nId = m_qRunnerIdList[n];
    // What is still buffered (a last line without a line feed included) is
    // announced before the end, so that readers can take all of it.
    if (bOutputLeft)
        emit SignalRunnerReadyReadStandardOutput(nId);
    if (bErrorLeft)
        emit SignalRunnerReadyReadStandardError(nId);
    emit SignalRunnerProcessClosed(nId, nExitStatus);
}

void CBotanConnection::SlotRunnerConnectionError()
{
    const int n = RunnerPosition(sender());
    if (n < 0)
        return;
    CSshRemoteProcess* pRunner = m_qRunnerList[n];
    {
        QMutexLocker qLock(&m_qBufferMutex);
        m_qRunnerList[n] = nullptr;
    }
    pRunner->disconnect(this);
    pRunner->deleteLater();
    emit SignalRunnerProcessClosed(m_qRunnerIdList[n], 1);
}

QByteArray CBotanConnection::readStandardOutput(qint64 nRunnerId)
{
    QByteArray qLine;
    takeStandardOutputLine(nRunnerId, qLine);
    return qLine;
}

bool CBotanConnection::takeStandardOutputLine(qint64 nRunnerId, QByteArray& qLine)
{
    qLine.clear();
    const int n = m_qRunnerIdList.indexOf(nRunnerId);
    if (n < 0)
        return false;
    QMutexLocker qLock(&m_qBufferMutex);
    QByteArray& qBuffer = m_qOutputBufferList[n];
    const int nEnd = qBuffer.indexOf('\n');
    if (nEnd < 0) {
        // Once the command has ended, a last line without a line feed is complete.
        if (m_qRunnerList[n] != nullptr || qBuffer.isEmpty())
            return false;
        qLine.swap(qBuffer);
        return true;
    }
    qLine = qBuffer.left(nEnd);
    qBuffer.remove(0, nEnd + 1);
    return true;
}

bool CBotanConnection::takeStandardOutputLines(qint64 nRunnerId, QByteArray& qLines)
{
    qLines.clear();
    const int n = m_qRunnerIdList.indexOf(nRunnerId);
    if (n < 0)
        return false;
    QMutexLocker qLock(&m_qBufferMutex);
    QByteArray& qBuffer = m_qOutputBufferList[n];
    const bool bEnded = m_qRunnerList[n] == nullptr;
    const int nEnd = qBuffer.lastIndexOf('\n');
    if (bEnded || nEnd == qBuffer.size() - 1) {
        qLines.swap(qBuffer);
        if (!qLines.isEmpty() && !qLines.endsWith('\n'))
            qLines += '\n';
    } else if (nEnd >= 0) {
        qLines = qBuffer.left(nEnd + 1);
        qBuffer.remove(0, nEnd + 1);
    }
    return !qLines.isEmpty();
}

QString CBotanConnection::runnerExitSignal(qint64 nRunnerId) const
{
    const int n = m_qRunnerIdList.indexOf(nRunnerId);
    return n < 0 ? QString() : m_qExitSignalList.value(n);
}

QByteArray CBotanConnection::readStandardError(qint64 nRunnerId)
{
    const int n = m_qRunnerIdList.indexOf(nRunnerId);
    if (n < 0)
        return QByteArray();
    QMutexLocker qLock(&m_qBufferMutex);
    QByteArray qAll;
    qAll.swap(m_qErrorBufferList[n]);
    return qAll;
}

void CBotanConnection::killProcess(qint64 nRunnerId)
{
    const int n = m_qRunnerIdList.indexOf(nRunnerId);
    if (n < 0)
        return;
    CSshRemoteProcess* pRunner = m_qRunnerList[n];
    if (pRunner && pRunner->IsRunning()) {
        // The closed signal follows once the remote command has been stopped.
        pRunner->Kill();
        return;
    }
    if (pRunner) {
        m_qRunnerList[n] = nullptr;
        pRunner->disconnect(this);
        pRunner->deleteLater();
    }
    emit SignalRunnerProcessClosed(nRunnerId, 0);
}
