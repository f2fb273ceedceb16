#include "remote/sshworker.h"

#include "core/savefile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <deque>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int g_nChunk = 240 * 1024; // below the 256 KiB message limit of common SFTP servers
constexpr int g_nChunksPerStep = 8;
constexpr int g_nReadBuffer = 64 * 1024; // runner output per read
constexpr int g_nPumpIntervalMs = 10;
constexpr qint64 g_nPidWaitMs = 30000; // longest wait for the "pid N" line of a command to kill

QString Utf8(const char* p) { return p ? QString::fromUtf8(p) : QString(); }

QString JoinRemote(const QString& sDir, const QString& sName)
{
    return sDir.endsWith('/') ? sDir + sName : sDir + "/" + sName;
}

QString RemoteBaseName(const QString& sPath)
{
    QString s = sPath;
    while (s.size() > 1 && s.endsWith('/'))
        s.chop(1);
    if (s == "/")
        return s;
    const int n = s.lastIndexOf('/');
    return n < 0 ? s : s.mid(n + 1);
}

// A fresh name in the folder of sPath: "<name>.<sTag>-<8 hex digits>".
QString SiblingName(const QString& sPath, const char* sTag)
{
    return QString("%1.%2-%3").arg(sPath, QLatin1String(sTag)).arg(QRandomGenerator::system()->generate(), 8, 16, QChar('0'));
}

ESftpFileType_e TypeOf(sftp_attributes p)
{
    if (p->type == SSH_FILEXFER_TYPE_DIRECTORY)
        return SftpFileDirectory_e;
    if (p->type == SSH_FILEXFER_TYPE_REGULAR)
        return SftpFileRegular_e;
    return SftpFileOther_e;
}

QString SftpCodeText(int nCode)
{
    switch (nCode) {
    case SSH_FX_OK: return QString();
    case SSH_FX_EOF: return "End of file";
    case SSH_FX_NO_SUCH_FILE: return "No such file or directory";
    case SSH_FX_PERMISSION_DENIED: return "Permission denied";
    case SSH_FX_FAILURE: return "Operation failed";
    case SSH_FX_BAD_MESSAGE: return "Bad message";
    case SSH_FX_NO_CONNECTION: return "No connection";
    case SSH_FX_CONNECTION_LOST: return "Connection lost";
    case SSH_FX_OP_UNSUPPORTED: return "Operation not supported";
    case SSH_FX_INVALID_HANDLE: return "Invalid handle";
    case SSH_FX_NO_SUCH_PATH: return "No such path";
    case SSH_FX_FILE_ALREADY_EXISTS: return "File already exists";
    case SSH_FX_WRITE_PROTECT: return "Write protected";
    case SSH_FX_NO_MEDIA: return "No media";
    default: return QString("SFTP error %1").arg(nCode);
    }
}

// The unfinished copies that uploads of this process are writing, on any
// connection: a clean-up of stale copies, whichever connection makes it,
// never removes one of these. Remote paths alone are kept: a copy's name
// ends in a random tag, so sparing a same-named file of another computer
// costs nothing.
class CRunningParts
{
public:
    static CRunningParts& Instance()
    {
        static CRunningParts s_qParts;
        return s_qParts;
    }
    void Claim(const QString& sPath)
    {
        std::lock_guard<std::mutex> qLock(m_qMutex);
        ++m_qPaths[sPath];
    }
    void Release(const QString& sPath)
    {
        std::lock_guard<std::mutex> qLock(m_qMutex);
        auto it = m_qPaths.find(sPath);
        if (it != m_qPaths.end() && --it.value() <= 0)
            m_qPaths.erase(it);
    }
    bool IsRunning(const QString& sPath)
    {
        std::lock_guard<std::mutex> qLock(m_qMutex);
        return m_qPaths.contains(sPath);
    }

private:
    std::mutex m_qMutex;
    QHash<QString, int> m_qPaths; // path -> transfers writing it
};

} // namespace

struct CSshWorker::STransfer
{
    quint32 nJob = 0;
    bool bUpload = true;
    QList<QPair<QString, QString>> qFiles; // (local, remote)
    QList<quint32> qModes;                 // upload: remote permission bits per file
    QList<quint64> qSizes;                 // download: remote size per file, as listed
    int nIndex = 0;
    quint64 nDone = 0;
    quint64 nTotal = 0;
    sftp_file pRemote = nullptr;
    std::unique_ptr<QFile> pIn;
    std::unique_ptr<QSaveFile> pOut;
    // Upload: the file being written beside the target, which it replaces
    // only once every byte has arrived; empty when there is none.
    QString sPartial;
    // The copy this transfer has claimed in the process-wide list, from its
    // creation until the transfer ends or opens its next copy.
    QString sClaimed;
    QString sTarget; // the file it replaces (through a link, the link's target)
    bool bReplaces = false; // the target existed when the upload began
    // Per remote folder listed once for this transfer: the unfinished copies
    // that earlier uploads left there, by the name of their target.
    QHash<QString, QMultiHash<QString, QString>> qStaleParts;

    // Download read-ahead: requests sent and not answered yet, in order.
    std::deque<std::pair<int, quint32>> qPending; // (request id, length)
    quint64 nRequestEnd = 0;  // offset after the last request sent
    quint64 nFileDone = 0;    // bytes of the current file written
    bool bSequential = false; // after a short answer: one read at a time

    void DrainPending()
    {
        QByteArray qSink(g_nChunk, Qt::Uninitialized);
        for (const auto& qRequest : qPending)
            sftp_async_read(pRemote, qSink.data(), qRequest.second, static_cast<uint32_t>(qRequest.first));
        qPending.clear();
    }

    void Claim(const QString& sPath)
    {
        Unclaim();
        CRunningParts::Instance().Claim(sPath);
        sClaimed = sPath;
    }
    void Unclaim()
    {
        if (!sClaimed.isEmpty())
            CRunningParts::Instance().Release(sClaimed);
        sClaimed.clear();
    }

    ~STransfer()
    {
        Unclaim();
        if (pRemote) {
            DrainPending();
            sftp_close(pRemote);
        }
        // An uncommitted QSaveFile discards its temporary file: a failed
        // download never appears under its final name.
    }
};

struct CSshWorker::SRunner
{
    qint64 nId = 0;
    ssh_channel pChannel = nullptr;
    // The channel's callbacks (they must live as long as the channel): only
    // the exit signal is taken; data stays in the channel for the reads.
    ssh_channel_callbacks_struct qCallbacks{};
    QString sExitSignal; // the signal that ended the command, from "exit-signal"
    QByteArray qHead;       // the first output line, until it is complete
    bool bHeadDone = false;
    qint64 nPid = -1;       // from a first line "pid N"
    bool bKillPending = false;
    QElapsedTimer qKillTimer; // since the kill was asked for

    SRunner() = default;
    SRunner(const SRunner&) = delete;
    SRunner& operator=(const SRunner&) = delete;
    // A runner let go with its channel open takes its callbacks off it.
    ~SRunner()
    {
        if (pChannel)
            ssh_remove_channel_callbacks(pChannel, &qCallbacks);
    }
};

CSshWorker::CSshWorker(std::shared_ptr<SSshSharedState> pShared)
    : m_pShared(std::move(pShared))
{
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(g_nPumpIntervalMs);
    connect(m_pTimer, &QTimer::timeout, this, &CSshWorker::SlotPump);
}

CSshWorker::~CSshWorker()
{
    if (m_pSession)
        FreeSession();
}

QString CSshWorker::SessionError() const
{
    return m_pSession ? Utf8(ssh_get_error(m_pSession)) : QString("No connection");
}

bool CSshWorker::SessionAlive() const
{
    return m_pSession && ssh_is_connected(m_pSession);
}

QString CSshWorker::SftpError(const QString& sWhat, const QString& sPath) const
{
    if (!SessionAlive())
        return QString("%1 '%2': connection lost (%3)").arg(sWhat, sPath, SessionError());
    const int nCode = m_pSftp ? sftp_get_error(m_pSftp) : SSH_FX_NO_CONNECTION;
    QString sText = SftpCodeText(nCode);
    if (sText.isEmpty())
        sText = SessionError();
    return QString("%1 '%2': %3").arg(sWhat, sPath, sText);
}

void CSshWorker::FreeSession()
{
    for (auto& p : m_qTransfers)
        DiscardPartial(*p);
    m_qTransfers.clear();
    for (auto& p : m_qRunners)
        if (p->pChannel) {
            ssh_remove_channel_callbacks(p->pChannel, &p->qCallbacks);
            ssh_channel_free(p->pChannel);
            p->pChannel = nullptr;
        }
    m_qRunners.clear();
    if (m_pSftp) {
        sftp_free(m_pSftp);
        m_pSftp = nullptr;
    }
    if (m_pKey) {
        ssh_key_free(m_pKey);
        m_pKey = nullptr;
    }
    if (m_pSession) {
        std::lock_guard<std::mutex> qLock(m_pShared->qMutex);
        m_pShared->nSocket = -1;
        if (ssh_is_connected(m_pSession))
            ssh_disconnect(m_pSession);
        ssh_free(m_pSession);
        m_pSession = nullptr;
    }
    m_qParameters.sPassword.fill(QChar(0));
    m_qParameters.sPassword.clear();
    UpdateTimer();
}

void CSshWorker::Fail(const QString& sError)
{
    // What each transfer cut short leaves is told with the connection's
    // end; the end first, so that a job that fails with it finds the
    // connection already gone.
    QString sAll = sError;
    QList<QPair<quint32, QString>> qJobs;
    for (auto& p : m_qTransfers) {
        const QString sJob = EndFailedTransfer(*p, sError);
        qJobs << qMakePair(p->nJob, sJob);
        sAll += sJob.mid(sError.size());
    }
    emit SignalError(sAll);
    for (const auto& q : qJobs)
        emit SignalJobFinished(q.first, q.second);
    for (auto& p : m_qRunners)
        emit SignalProcessConnectionError(p->nId);
    FreeSession();
}

void CSshWorker::UpdateTimer()
{
    // Transfers move on at once; runners are polled for output.
    const bool bBusy = !m_qTransfers.empty() || !m_qRunners.empty();
    const int nInterval = m_qTransfers.empty() ? g_nPumpIntervalMs : 0;
    if (bBusy && (!m_pTimer->isActive() || m_pTimer->interval() != nInterval))
        m_pTimer->start(nInterval);
    else if (!bBusy && m_pTimer->isActive())
        m_pTimer->stop();
}

void CSshWorker::SlotConnect(const SSshConnectionParameters& qParameters, quintptr nKey)
{
    FreeSession();
    m_qParameters = qParameters;
    m_pKey = reinterpret_cast<ssh_key>(nKey);
    // The connection refuses such a port before it comes here; this is where
    // the number reaches the library, which keeps only its low 16 bits.
    const QString sPortRefusal = SshPortRefusal(qParameters.sHost, qParameters.nPort);
    if (!sPortRefusal.isEmpty()) {
        Fail(sPortRefusal);
        return;
    }

    m_pSession = ssh_new();
    if (!m_pSession) {
        Fail("Cannot create an SSH session");
        return;
    }
    const QByteArray qHost = qParameters.sHost.toUtf8();
    const QByteArray qUser = qParameters.sUser.toUtf8();
    QString sKnownHosts = qParameters.sKnownHostsFile;
    if (sKnownHosts.isEmpty())
        sKnownHosts = SSshConnectionParameters::DefaultKnownHostsFile();
    m_qParameters.sKnownHostsFile = sKnownHosts;
    const QByteArray qKnownHosts = QFile::encodeName(sKnownHosts);
    unsigned int nPort = qParameters.nPort > 0 ? static_cast<unsigned int>(qParameters.nPort) : 22u;
    long nTimeout = qParameters.nTimeoutSeconds > 0 ? qParameters.nTimeoutSeconds : 100;
    int bFalse = 0;
    int bTrue = 1;
    ssh_options_set(m_pSession, SSH_OPTIONS_PROCESS_CONFIG, &bFalse);
    ssh_options_set(m_pSession, SSH_OPTIONS_NODELAY, &bTrue); // request/answer traffic: no Nagle delays
    ssh_options_set(m_pSession, SSH_OPTIONS_HOST, qHost.constData());
    ssh_options_set(m_pSession, SSH_OPTIONS_PORT, &nPort);
    if (!qUser.isEmpty())
        ssh_options_set(m_pSession, SSH_OPTIONS_USER, qUser.constData());
    ssh_options_set(m_pSession, SSH_OPTIONS_TIMEOUT, &nTimeout);
    ssh_options_set(m_pSession, SSH_OPTIONS_KNOWNHOSTS, qKnownHosts.constData());

    if (ssh_connect(m_pSession) != SSH_OK) {
        Fail(QString("Cannot connect to %1:%2: %3").arg(qParameters.sHost).arg(nPort).arg(SessionError()));
        return;
    }
    {
        std::lock_guard<std::mutex> qLock(m_pShared->qMutex);
        m_pShared->nSocket = ssh_get_fd(m_pSession);
    }

    const QString sWhere = QString("%1:%2").arg(qParameters.sHost).arg(nPort);
    switch (ssh_session_is_known_server(m_pSession)) {
    case SSH_KNOWN_HOSTS_OK:
        Authenticate();
        return;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        Fail(QString("The host key of %1 does not match the key recorded in %2. Someone may be intercepting "
                     "the connection, or the host key was changed. The connection was refused; if the change "
                     "is expected, remove the old entry from that file.")
                 .arg(sWhere, sKnownHosts));
        return;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND: {
        ssh_key pKey = nullptr;
        if (ssh_get_server_publickey(m_pSession, &pKey) != SSH_OK) {
            Fail(QString("Cannot read the host key of %1: %2").arg(sWhere, SessionError()));
            return;
        }
        unsigned char* pHash = nullptr;
        size_t nHash = 0;
        QString sFingerprint;
        if (ssh_get_publickey_hash(pKey, SSH_PUBLICKEY_HASH_SHA256, &pHash, &nHash) == SSH_OK) {
            char* pText = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, pHash, nHash);
            sFingerprint = Utf8(pText);
            ssh_string_free_char(pText);
            ssh_clean_pubkey_hash(&pHash);
        }
        const QString sType = Utf8(ssh_key_type_to_char(ssh_key_type(pKey)));
        ssh_key_free(pKey);
        emit SignalHostKeyQuestion(sWhere, sType, sFingerprint);
        return; // continues in SlotHostKeyAnswer
    }
    case SSH_KNOWN_HOSTS_ERROR:
    default:
        Fail(QString("Cannot check the host key of %1 against %2: %3").arg(sWhere, sKnownHosts, SessionError()));
        return;
    }
}

void CSshWorker::SlotHostKeyAnswer(bool bAccept)
{
    if (!m_pSession)
        return;
    if (!bAccept) {
        Fail(QString("The host key of %1 was not accepted.").arg(m_qParameters.sHost));
        return;
    }
    QDir().mkpath(QFileInfo(m_qParameters.sKnownHostsFile).absolutePath());
    if (ssh_session_update_known_hosts(m_pSession) != SSH_OK) {
        Fail(QString("Cannot record the host key in %1: %2").arg(m_qParameters.sKnownHostsFile, SessionError()));
        return;
    }
    Authenticate();
}

bool CSshWorker::AuthenticateWithPassword()
{
    const QByteArray qPassword = m_qParameters.sPassword.toUtf8();
    const int nMethods = [this] {
        ssh_userauth_none(m_pSession, nullptr);
        return ssh_userauth_list(m_pSession, nullptr);
    }();
    bool bOk = false;
    if (nMethods & SSH_AUTH_METHOD_PASSWORD)
        bOk = ssh_userauth_password(m_pSession, nullptr, qPassword.constData()) == SSH_AUTH_SUCCESS;
    if (!bOk && (nMethods & SSH_AUTH_METHOD_INTERACTIVE) && SessionAlive()) {
        int nRc = ssh_userauth_kbdint(m_pSession, nullptr, nullptr);
        for (int nRound = 0; nRc == SSH_AUTH_INFO && nRound < 8; ++nRound) {
            const int nPrompts = ssh_userauth_kbdint_getnprompts(m_pSession);
            for (int i = 0; i < nPrompts; ++i)
                ssh_userauth_kbdint_setanswer(m_pSession, static_cast<unsigned int>(i), qPassword.constData());
            nRc = ssh_userauth_kbdint(m_pSession, nullptr, nullptr);
        }
        bOk = nRc == SSH_AUTH_SUCCESS;
    }
    QByteArray qWipe = qPassword;
    qWipe.fill('\0');
    return bOk;
}

void CSshWorker::Authenticate()
{
    bool bOk = false;
    if (m_qParameters.eAuthentication == SshAuthPublicKey_e) {
        if (!m_pKey) {
            Fail("No private key to log in with.");
            return;
        }
        bOk = ssh_userauth_publickey(m_pSession, nullptr, m_pKey) == SSH_AUTH_SUCCESS;
        ssh_key_free(m_pKey);
        m_pKey = nullptr;
    } else {
        bOk = AuthenticateWithPassword();
    }
    if (!bOk) {
        Fail(QString("Authentication of user '%1' on %2 failed: %3")
                 .arg(m_qParameters.sUser, m_qParameters.sHost,
                      SessionAlive() ? QString("the server refused the login") : SessionError()));
        return;
    }
    emit SignalConnected();
}

void CSshWorker::SlotOpenSftp()
{
    if (!SessionAlive()) {
        emit SignalSftpError("Not connected");
        return;
    }
    if (m_pSftp) {
        emit SignalSftpReady();
        return;
    }
    m_pSftp = sftp_new(m_pSession);
    if (!m_pSftp || sftp_init(m_pSftp) != SSH_OK) {
        const QString sError = QString("Cannot open the SFTP channel: %1").arg(SessionError());
        if (m_pSftp) {
            sftp_free(m_pSftp);
            m_pSftp = nullptr;
        }
        emit SignalSftpError(sError);
        return;
    }
    emit SignalSftpReady();
}

void CSshWorker::SlotStartJob(quint32 nJob, int eKind, const QString& sPath, const QString& sPath2)
{
    if (!m_pSftp || !SessionAlive()) {
        emit SignalJobFinished(nJob, "Not connected");
        return;
    }
    switch (eKind) {
    case SftpUploadFileJob_e:
    case SftpDownloadFileJob_e:
    case SftpUploadDirJob_e:
    case SftpDownloadDirJob_e: {
        const QString sError = StartTransfer(nJob, eKind, sPath, sPath2);
        if (!sError.isEmpty()) {
            if (!SessionAlive())
                Fail(sError);
            emit SignalJobFinished(nJob, sError);
        }
        UpdateTimer();
        return;
    }
    default: {
        const QString sError = RunSimpleJob(nJob, eKind, sPath, sPath2);
        if (m_pSession && !SessionAlive())
            Fail(QString("Connection lost: %1").arg(SessionError()));
        emit SignalJobFinished(nJob, sError);
        return;
    }
    }
}

void CSshWorker::SlotCancelJob(quint32 nJob)
{
    auto it = std::find_if(m_qTransfers.begin(), m_qTransfers.end(), [nJob](auto& p) { return p->nJob == nJob; });
    if (it == m_qTransfers.end())
        return;
    const QString sError = EndFailedTransfer(**it, "Cancelled by the user");
    m_qTransfers.erase(it);
    UpdateTimer();
    emit SignalJobFinished(nJob, sError);
}

QString CSshWorker::RunSimpleJob(quint32 nJob, int eKind, const QString& sPath, const QString& sPath2)
{
    const QByteArray qPath = sPath.toUtf8();
    QString sError;
    switch (eKind) {
    case SftpStatJob_e: {
        sftp_attributes p = sftp_stat(m_pSftp, qPath.constData());
        if (!p) {
            sError = SftpError("Cannot get information on", sPath);
            break;
        }
        SSftpFileInfo qStat;
        qStat.sName = RemoteBaseName(sPath);
        qStat.eType = TypeOf(p);
        qStat.nSize = p->size;
        qStat.nPermissions = p->permissions;
        sftp_attributes_free(p);
        emit SignalFileInfo(nJob, {qStat});
        break;
    }
    case SftpListJob_e: {
        sftp_dir pDir = sftp_opendir(m_pSftp, qPath.constData());
        if (!pDir) {
            sError = SftpError("Cannot list", sPath);
            break;
        }
        QList<SSftpFileInfo> qBatch;
        while (sftp_attributes p = sftp_readdir(m_pSftp, pDir)) {
            SSftpFileInfo qStat;
            qStat.sName = Utf8(p->name);
            qStat.eType = TypeOf(p);
            qStat.nSize = p->size;
            qStat.nPermissions = p->permissions;
            sftp_attributes_free(p);
            qBatch << qStat;
            if (qBatch.size() == 256) {
                emit SignalFileInfo(nJob, qBatch);
                qBatch.clear();
            }
        }
        if (!sftp_dir_eof(pDir))
            sError = SftpError("Cannot list", sPath);
        sftp_closedir(pDir);
        if (!qBatch.isEmpty())
            emit SignalFileInfo(nJob, qBatch);
        break;
    }
    case SftpMakeDirJob_e:
        if (sftp_mkdir(m_pSftp, qPath.constData(), 0755) != SSH_OK)
            sError = SftpError("Cannot create directory", sPath);
        break;
    case SftpRemoveDirJob_e:
        if (sftp_rmdir(m_pSftp, qPath.constData()) != SSH_OK)
            sError = SftpError("Cannot remove directory", sPath);
        break;
    case SftpCreateFileJob_e: {
        sftp_file p = sftp_open(m_pSftp, qPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!p)
            sError = SftpError("Cannot create file", sPath);
        else
            sftp_close(p);
        break;
    }
    case SftpRemoveFileJob_e:
        if (sftp_unlink(m_pSftp, qPath.constData()) != SSH_OK)
            sError = SftpError("Cannot remove file", sPath);
        break;
    case SftpRenameJob_e:
        if (sftp_rename(m_pSftp, qPath.constData(), sPath2.toUtf8().constData()) != SSH_OK)
            sError = SftpError(QString("Cannot rename to '%1'").arg(sPath2), sPath);
        break;
    default:
        sError = "Unknown job";
    }
    return sError;
}

QString CSshWorker::CollectRemoteTree(const QString& sRemote, const QString& sLocal, STransfer& qTransfer)
{
    if (!QDir().mkpath(sLocal))
        return QString("Cannot create local directory '%1'").arg(sLocal);
    sftp_dir pDir = sftp_opendir(m_pSftp, sRemote.toUtf8().constData());
    if (!pDir)
        return SftpError("Cannot list", sRemote);
    QStringList qSubDirs;
    while (sftp_attributes p = sftp_readdir(m_pSftp, pDir)) {
        const QString sName = Utf8(p->name);
        const ESftpFileType_e eType = TypeOf(p);
        const quint64 nSize = p->size;
        sftp_attributes_free(p);
        if (sName == "." || sName == "..")
            continue;
        if (eType == SftpFileDirectory_e) {
            qSubDirs << sName;
        } else if (eType == SftpFileRegular_e) {
            qTransfer.qFiles << qMakePair(sLocal + "/" + sName, JoinRemote(sRemote, sName));
            qTransfer.qSizes << nSize;
            qTransfer.nTotal += nSize;
        }
    }
    const bool bEof = sftp_dir_eof(pDir);
    sftp_closedir(pDir);
    if (!bEof)
        return SftpError("Cannot list", sRemote);
    for (const QString& s : qSubDirs) {
        const QString sError = CollectRemoteTree(JoinRemote(sRemote, s), sLocal + "/" + s, qTransfer);
        if (!sError.isEmpty())
            return sError;
    }
    return QString();
}

QString CSshWorker::StartTransfer(quint32 nJob, int eKind, const QString& sPath, const QString& sPath2)
{
    auto pTransfer = std::make_unique<STransfer>();
    pTransfer->nJob = nJob;
    switch (eKind) {
    case SftpUploadFileJob_e: {
        const QFileInfo qStat(sPath);
        if (!qStat.isFile() || !qStat.isReadable())
            return QString("Cannot read local file '%1'").arg(sPath);
        pTransfer->qFiles << qMakePair(sPath, sPath2);
        pTransfer->qModes << ((qStat.permissions() & QFile::ExeOwner) ? 0755u : 0644u);
        pTransfer->nTotal = static_cast<quint64>(qStat.size());
        break;
    }
    case SftpDownloadFileJob_e: {
        sftp_attributes p = sftp_stat(m_pSftp, sPath.toUtf8().constData());
        if (!p)
            return SftpError("Cannot download", sPath);
        const bool bRegular = TypeOf(p) == SftpFileRegular_e;
        pTransfer->nTotal = p->size;
        sftp_attributes_free(p);
        if (!bRegular)
            return QString("Cannot download '%1': not a regular file").arg(sPath);
        pTransfer->bUpload = false;
        pTransfer->qFiles << qMakePair(sPath2, sPath);
        pTransfer->qSizes << pTransfer->nTotal;
        break;
    }
    case SftpUploadDirJob_e: {
        const QFileInfo qStat(sPath);
        if (!qStat.isDir() || !qStat.isReadable())
            return QString("Cannot read local directory '%1'").arg(sPath);
        const QString sLocalRoot = qStat.absoluteFilePath();
        const QString sRemoteRoot = JoinRemote(sPath2, qStat.fileName());
        QStringList qRemoteDirs{sRemoteRoot};
        QDirIterator qIt(sLocalRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (qIt.hasNext()) {
            qIt.next();
            const QFileInfo qEntry = qIt.fileInfo();
            const QString sRemote = sRemoteRoot + "/" + QDir(sLocalRoot).relativeFilePath(qEntry.absoluteFilePath());
            if (qEntry.isDir()) {
                qRemoteDirs << sRemote;
            } else if (qEntry.isFile()) {
                if (!qEntry.isReadable())
                    return QString("Cannot read local file '%1'").arg(qEntry.absoluteFilePath());
                pTransfer->qFiles << qMakePair(qEntry.absoluteFilePath(), sRemote);
                pTransfer->qModes << ((qEntry.permissions() & QFile::ExeOwner) ? 0755u : 0644u);
                pTransfer->nTotal += static_cast<quint64>(qEntry.size());
            }
        }
        std::sort(qRemoteDirs.begin(), qRemoteDirs.end()); // parents before children
        for (const QString& sDir : qRemoteDirs) {
            if (sftp_mkdir(m_pSftp, sDir.toUtf8().constData(), 0755) == SSH_OK)
                continue;
            sftp_attributes p = sftp_stat(m_pSftp, sDir.toUtf8().constData());
            const bool bDir = p && TypeOf(p) == SftpFileDirectory_e;
            if (p)
                sftp_attributes_free(p);
            if (!bDir)
                return SftpError("Cannot create directory", sDir);
        }
        break;
    }
    case SftpDownloadDirJob_e: {
        pTransfer->bUpload = false;
        const QString sError = CollectRemoteTree(sPath, sPath2, *pTransfer);
        if (!sError.isEmpty())
            return sError;
        break;
    }
    default:
        return "Unknown job";
    }
    m_qTransfers.push_back(std::move(pTransfer));
    return QString();
}

// Moves up to a bounded number of chunks, so that runners and other jobs of
// the same session keep flowing during long transfers.
QString CSshWorker::StepTransfer(STransfer& q, bool& bDone)
{
    bDone = false;
    QByteArray qBuffer(g_nChunk, Qt::Uninitialized);
    for (int nChunk = 0; nChunk < g_nChunksPerStep; ++nChunk) {
        if (q.nIndex >= q.qFiles.size()) {
            bDone = true;
            return QString();
        }
        const QString& sLocal = q.qFiles[q.nIndex].first;
        const QString& sRemote = q.qFiles[q.nIndex].second;
        if (!q.pRemote) { // open the next pair
            if (q.bUpload) {
                q.pIn = std::make_unique<QFile>(sLocal);
                if (!q.pIn->open(QIODevice::ReadOnly))
                    return QString("Cannot read local file '%1': %2").arg(sLocal, q.pIn->errorString());
                const mode_t nMode = q.nIndex < q.qModes.size() ? q.qModes[q.nIndex] : 0644u;
                const QString sError = OpenPartial(q, sRemote, nMode);
                if (!sError.isEmpty())
                    return sError;
            } else {
                q.pRemote = sftp_open(m_pSftp, sRemote.toUtf8().constData(), O_RDONLY, 0);
                if (!q.pRemote)
                    return SftpError("Cannot read remote file", sRemote);
                q.pOut = std::make_unique<QSaveFile>(sLocal);
                if (!q.pOut->open(QIODevice::WriteOnly))
                    return QString("Cannot write local file '%1': %2").arg(sLocal, q.pOut->errorString());
                q.nRequestEnd = 0;
                q.nFileDone = 0;
                q.bSequential = false;
            }
        }
        qint64 nMoved = 0;
        if (q.bUpload) {
            nMoved = q.pIn->read(qBuffer.data(), g_nChunk);
            if (nMoved < 0)
                return QString("Cannot read local file '%1': %2").arg(sLocal, q.pIn->errorString());
            if (nMoved > 0 && sftp_write(q.pRemote, qBuffer.constData(), static_cast<size_t>(nMoved)) != nMoved)
                return SftpError("Cannot write remote file", sRemote);
        } else {
            nMoved = ReadAhead(q, qBuffer);
            if (nMoved < 0)
                return SftpError("Cannot read remote file", sRemote);
            if (nMoved > 0 && q.pOut->write(qBuffer.constData(), nMoved) != nMoved)
                return QString("Cannot write local file '%1': %2").arg(sLocal, q.pOut->errorString());
            q.nFileDone += static_cast<quint64>(nMoved);
        }
        if (nMoved == 0) { // end of this file
            const int nClose = sftp_close(q.pRemote);
            q.pRemote = nullptr;
            if (q.bUpload) {
                q.pIn.reset();
                if (nClose != SSH_OK)
                    return SftpError("Cannot write remote file", sRemote);
                const QString sError = q.sPartial.isEmpty() ? QString() : ReplaceWithPartial(q, sRemote);
                if (!sError.isEmpty())
                    return sError;
            } else {
                QString sError;
                const bool bSaved = CommitSaveFile(*q.pOut, &sError);
                q.pOut.reset();
                if (!bSaved)
                    return QString("Cannot write local file '%1': %2").arg(sLocal, sError);
            }
            ++q.nIndex;
            continue;
        }
        q.nDone += static_cast<quint64>(nMoved);
        emit SignalProgress(q.nJob, q.nDone, std::max(q.nDone, q.nTotal));
    }
    return QString();
}

// Starts the upload of one file: the bytes go to a new file beside the
// target, so that a transfer cut short leaves the target as it was, the
// remote counterpart of the local saves (core/savefile.h). An existing target
// must be writable, as it had to be when uploads wrote it in place, and its
// permission bits carry over to the new file; a link is followed, so the
// file it points to is replaced and the link stays. Anything but a regular
// file (a device, a pipe) is written in place.
QString CSshWorker::OpenPartial(STransfer& q, const QString& sRemote, unsigned int nMode)
{
    q.sTarget = sRemote;
    if (sftp_attributes pLink = sftp_lstat(m_pSftp, sRemote.toUtf8().constData())) {
        const bool bLink = pLink->type == SSH_FILEXFER_TYPE_SYMLINK;
        sftp_attributes_free(pLink);
        if (bLink) {
            char* pReal = sftp_canonicalize_path(m_pSftp, sRemote.toUtf8().constData());
            if (pReal)
                q.sTarget = Utf8(pReal);
            ssh_string_free_char(pReal);
        }
    }
    const QByteArray qTarget = q.sTarget.toUtf8();
    bool bReplaces = false;
    if (sftp_attributes pStat = sftp_stat(m_pSftp, qTarget.constData())) {
        const bool bRegular = TypeOf(pStat) == SftpFileRegular_e;
        nMode = pStat->permissions & 0777;
        sftp_attributes_free(pStat);
        if (!bRegular) { // a device or pipe is written in place, as local saves do
            q.pRemote = sftp_open(m_pSftp, qTarget.constData(), O_WRONLY | O_TRUNC, 0);
            return q.pRemote ? QString() : SftpError("Cannot write remote file", sRemote);
        }
        bReplaces = true;
        q.bReplaces = true;
        sftp_file pExisting = sftp_open(m_pSftp, qTarget.constData(), O_WRONLY, 0); // neither truncated nor changed
        if (!pExisting)
            return SftpError("Cannot write remote file", sRemote);
        sftp_close(pExisting);
    } else if (!SessionAlive()) {
        return SftpError("Cannot write remote file", sRemote);
    }
    RemoveStalePartials(q, q.sTarget);
    for (int nTry = 0; nTry < 8 && !q.pRemote; ++nTry) {
        const QString sPartial = SiblingName(q.sTarget, "orvik-part");
        // Claimed before it exists: a clean-up on another connection that
        // lists the folder in between spares it.
        q.Claim(sPartial);
        q.pRemote = sftp_open(m_pSftp, sPartial.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL, nMode);
        if (q.pRemote) {
            q.sPartial = sPartial;
            break;
        }
        q.Unclaim();
        // Another name only when this one exists already (reported as a
        // plain failure by servers of protocol version 3).
        const int nCode = sftp_get_error(m_pSftp);
        if (!SessionAlive() || (nCode != SSH_FX_FAILURE && nCode != SSH_FX_FILE_ALREADY_EXISTS))
            break;
    }
    if (!q.pRemote)
        return SftpError("Cannot write remote file", sRemote);
    if (bReplaces) // the server's umask applied to the mode at creation
        sftp_chmod(m_pSftp, q.sPartial.toUtf8().constData(), nMode);
    return QString();
}

// Puts a completely written upload in place of its target. Protocol
// version 3, which OpenSSH speaks, renames only onto a free name, and
// libssh 0.10 sends no "posix-rename@openssh.com" request (its rename is the
// plain one). So an existing target is first renamed aside, the new file
// renamed in, and the earlier copy removed. Between the two renames the
// target is missing, never cut short: a connection lost there leaves both
// copies whole under their other names, and the message names them.
QString CSshWorker::ReplaceWithPartial(STransfer& q, const QString& sRemote)
{
    const QByteArray qPartial = q.sPartial.toUtf8();
    const QByteArray qTarget = q.sTarget.toUtf8();
    if (sftp_rename(m_pSftp, qPartial.constData(), qTarget.constData()) == SSH_OK) {
        q.sPartial.clear(); // a new target, or a server that renames over a file
        return QString();
    }
    if (!SessionAlive())
        return SftpError("Cannot replace remote file", sRemote);
    QString sAside;
    for (int nTry = 0; nTry < 8 && sAside.isEmpty(); ++nTry) {
        const QString sName = SiblingName(q.sTarget, "orvik-old");
        if (sftp_rename(m_pSftp, qTarget.constData(), sName.toUtf8().constData()) == SSH_OK)
            sAside = sName;
        else if (!SessionAlive() || sftp_get_error(m_pSftp) != SSH_FX_FAILURE)
            break;
    }
    if (sAside.isEmpty())
        return SftpError("Cannot replace remote file", sRemote);
    const QByteArray qAside = sAside.toUtf8();
    if (sftp_rename(m_pSftp, qPartial.constData(), qTarget.constData()) != SSH_OK) {
        const QString sError = SftpError("Cannot replace remote file", sRemote);
        if (SessionAlive() && sftp_rename(m_pSftp, qAside.constData(), qTarget.constData()) == SSH_OK)
            return sError; // the earlier file is back; the new one is discarded
        const QString sKept = q.sPartial;
        q.sPartial.clear(); // complete: kept
        return QString("%1; the earlier file is kept as '%2', the uploaded one as '%3'").arg(sError, sAside, sKept);
    }
    q.sPartial.clear();
    sftp_unlink(m_pSftp, qAside.constData());
    return QString();
}

// A transfer that ends before its end: the new file of an unfinished upload
// goes, where the connection still allows; the target was never touched.
QString CSshWorker::DiscardPartial(STransfer& q)
{
    if (!q.bUpload)
        return QString();
    if (q.pRemote) {
        sftp_close(q.pRemote);
        q.pRemote = nullptr;
    }
    QString sLeft;
    if (!q.sPartial.isEmpty()) {
        const bool bRemoved =
            m_pSftp && SessionAlive() && sftp_unlink(m_pSftp, q.sPartial.toUtf8().constData()) == SSH_OK;
        if (!bRemoved)
            sLeft = q.sPartial;
    }
    q.sPartial.clear();
    return sLeft;
}

QString CSshWorker::EndFailedTransfer(STransfer& q, const QString& sError)
{
    if (!q.bUpload || q.sPartial.isEmpty()) {
        DiscardPartial(q);
        return sError;
    }
    const QString sTarget = q.sTarget;
    const QString sLeft = DiscardPartial(q);
    QString sText = QString("%1\nThe upload to '%2' failed: ").arg(sError, sTarget);
    sText += q.bReplaces ? QString("the remote file is still the earlier one.")
                         : QString("the remote file was not created.");
    if (!sLeft.isEmpty())
        sText += QString(" The unfinished copy '%1' is left on the remote computer; the next upload to '%2' "
                         "removes it.")
                     .arg(sLeft, sTarget);
    return sText;
}

void CSshWorker::RemoveStalePartials(STransfer& q, const QString& sTarget)
{
    const int nSlash = sTarget.lastIndexOf('/');
    const QString sFolder = nSlash < 0 ? QString(".") : (nSlash == 0 ? QString("/") : sTarget.left(nSlash));
    const QString sName = sTarget.mid(nSlash + 1);
    if (sName.isEmpty())
        return;
    // A folder is listed once per transfer, however many of its files the
    // transfer uploads.
    if (!q.qStaleParts.contains(sFolder)) {
        QMultiHash<QString, QString>& qParts = q.qStaleParts[sFolder];
        if (sftp_dir pDir = sftp_opendir(m_pSftp, sFolder.toUtf8().constData())) {
            static const QRegularExpression s_qPart("^(.+)\\.orvik-part-[0-9a-f]{8}$");
            while (sftp_attributes p = sftp_readdir(m_pSftp, pDir)) {
                const QString sEntry = Utf8(p->name);
                const bool bRegular = TypeOf(p) == SftpFileRegular_e;
                sftp_attributes_free(p);
                const QRegularExpressionMatch qMatch = s_qPart.match(sEntry);
                if (bRegular && qMatch.hasMatch())
                    qParts.insert(qMatch.captured(1), JoinRemote(sFolder, sEntry));
            }
            sftp_closedir(pDir);
        }
    }
    const QStringList qStale = q.qStaleParts[sFolder].values(sName);
    q.qStaleParts[sFolder].remove(sName);
    // The copies of uploads still running, on this connection or any other
    // of this process, stay.
    for (const QString& sStale : qStale)
        if (!CRunningParts::Instance().IsRunning(sStale))
            sftp_unlink(m_pSftp, sStale.toUtf8().constData());
}

// The next piece of the current download, up to the listed size with several
// requests in flight (a slow link then still moves data in every round
// trip), beyond it or after any short answer one plain read at a time. A
// short answer in the middle would leave a gap behind the requests already
// sent: those are dropped and reading goes on from the last byte written.
qint64 CSshWorker::ReadAhead(STransfer& q, QByteArray& qBuffer)
{
    constexpr int nInFlight = 8;
    const quint64 nSize = q.nIndex < q.qSizes.size() ? q.qSizes[q.nIndex] : 0;
    if (!q.bSequential) {
        while (static_cast<int>(q.qPending.size()) < nInFlight && q.nRequestEnd < nSize) {
            const quint32 nLength = static_cast<quint32>(std::min<quint64>(g_nChunk, nSize - q.nRequestEnd));
            const int nRequest = sftp_async_read_begin(q.pRemote, nLength);
            if (nRequest < 0)
                return -1;
            q.qPending.emplace_back(nRequest, nLength);
            q.nRequestEnd += nLength;
        }
        if (!q.qPending.empty()) {
            const auto qRequest = q.qPending.front();
            q.qPending.pop_front();
            const int n = sftp_async_read(q.pRemote, qBuffer.data(), qRequest.second, static_cast<uint32_t>(qRequest.first));
            if (n < 0)
                return -1;
            if (static_cast<quint32>(n) < qRequest.second) {
                q.DrainPending();
                q.bSequential = true;
                if (sftp_seek64(q.pRemote, q.nFileDone + static_cast<quint64>(n)) < 0)
                    return -1;
                if (n == 0) // nothing here: let the plain read tell the end
                    return sftp_read(q.pRemote, qBuffer.data(), g_nChunk);
            }
            return n;
        }
        q.bSequential = true; // the listed size is read: look for more, or the end
        if (sftp_seek64(q.pRemote, q.nFileDone) < 0)
            return -1;
    }
    return sftp_read(q.pRemote, qBuffer.data(), g_nChunk);
}

void CSshWorker::SlotRun(qint64 nRunner, const QByteArray& qCommand, bool bTerminal)
{
    if (!SessionAlive()) {
        emit SignalProcessConnectionError(nRunner);
        return;
    }
    ssh_channel pChannel = ssh_channel_new(m_pSession);
    bool bOk = pChannel && ssh_channel_open_session(pChannel) == SSH_OK;
    if (bOk && bTerminal)
        bOk = ssh_channel_request_pty_size(pChannel, "vt100", 80, 24) == SSH_OK;
    if (bOk)
        bOk = ssh_channel_request_exec(pChannel, qCommand.constData()) == SSH_OK;
    if (!bOk) {
        if (pChannel)
            ssh_channel_free(pChannel);
        emit SignalProcessConnectionError(nRunner);
        if (!SessionAlive())
            Fail(QString("Connection lost: %1").arg(SessionError()));
        return;
    }
    auto pRunner = std::make_unique<SRunner>();
    pRunner->nId = nRunner;
    pRunner->pChannel = pChannel;
    // A command killed by a signal reports "exit-signal" instead of an exit
    // status; it is kept so that the end can be told as a crash.
    pRunner->qCallbacks.userdata = pRunner.get();
    pRunner->qCallbacks.channel_exit_signal_function = [](ssh_session, ssh_channel, const char* szSignal, int,
                                                          const char*, const char*, void* pUserData) {
        static_cast<SRunner*>(pUserData)->sExitSignal = QString::fromUtf8(szSignal ? szSignal : "");
    };
    ssh_callbacks_init(&pRunner->qCallbacks);
    ssh_set_channel_callbacks(pChannel, &pRunner->qCallbacks);
    m_qRunners.push_back(std::move(pRunner));
    emit SignalProcessStarted(nRunner);
    UpdateTimer();
}

void CSshWorker::ScanForPid(SRunner& qRunner, const QByteArray& qData)
{
    if (qRunner.bHeadDone)
        return;
    qRunner.qHead += qData;
    const int nEnd = qRunner.qHead.indexOf('\n');
    if (nEnd < 0 && qRunner.qHead.size() < 256)
        return;
    qRunner.bHeadDone = true;
    static const QRegularExpression s_qPid("^pid (\\d+)\\r?$");
    const QRegularExpressionMatch qMatch = s_qPid.match(QString::fromLatin1(qRunner.qHead.left(nEnd)));
    if (qMatch.hasMatch())
        qRunner.nPid = qMatch.captured(1).toLongLong();
    qRunner.qHead.clear();
}

bool CSshWorker::PumpRunner(SRunner& qRunner)
{
    char aBuffer[g_nReadBuffer];
    for (int nStream = 0; nStream < 2; ++nStream) {
        QByteArray qData;
        for (;;) {
            const int n = ssh_channel_read_nonblocking(qRunner.pChannel, aBuffer, sizeof(aBuffer), nStream);
            if (n <= 0)
                break;
            qData.append(aBuffer, n);
        }
        if (qData.isEmpty())
            continue;
        if (nStream == 0) {
            ScanForPid(qRunner, qData);
            emit SignalProcessOutput(qRunner.nId, qData);
        } else {
            emit SignalProcessErrorOutput(qRunner.nId, qData);
        }
    }
    if (!SessionAlive())
        return true; // the caller fails the whole connection
    if (qRunner.bKillPending
        && (qRunner.nPid > 0 || qRunner.bHeadDone || qRunner.qKillTimer.elapsed() > g_nPidWaitMs)) {
        KillNow(qRunner);
        return false;
    }
    if (ssh_channel_is_eof(qRunner.pChannel) || ssh_channel_is_closed(qRunner.pChannel)) {
        // Waits for the exit status or signal, which may follow the end of
        // the output.
        const int nStatus = ssh_channel_get_exit_status(qRunner.pChannel);
        const QString sSignal = qRunner.sExitSignal;
        CloseRunnerChannel(qRunner);
        emit SignalProcessClosed(qRunner.nId, nStatus < 0 ? 1 : nStatus, sSignal);
        return false;
    }
    return true;
}

void CSshWorker::CloseRunnerChannel(SRunner& qRunner)
{
    if (!qRunner.pChannel)
        return;
    // libssh keeps a channel freed before the peer closed it until the close
    // arrives, and would still call its callbacks with a runner gone by then.
    ssh_remove_channel_callbacks(qRunner.pChannel, &qRunner.qCallbacks);
    if (SessionAlive() && !ssh_channel_is_closed(qRunner.pChannel))
        ssh_channel_close(qRunner.pChannel);
    ssh_channel_free(qRunner.pChannel);
    qRunner.pChannel = nullptr;
}

void CSshWorker::RunQuickCommand(const QByteArray& qCommand)
{
    ssh_channel p = ssh_channel_new(m_pSession);
    if (!p)
        return;
    if (ssh_channel_open_session(p) == SSH_OK && ssh_channel_request_exec(p, qCommand.constData()) == SSH_OK) {
        char aBuffer[1024];
        for (int i = 0; i < 100; ++i) { // the command bounds its own run time
            const int n = ssh_channel_read_timeout(p, aBuffer, sizeof(aBuffer), 0, 200);
            if (n < 0 || ssh_channel_is_eof(p) || !SessionAlive())
                break;
        }
        if (SessionAlive())
            ssh_channel_close(p);
    }
    ssh_channel_free(p);
}

void CSshWorker::SlotKill(qint64 nRunner)
{
    auto it = std::find_if(m_qRunners.begin(), m_qRunners.end(), [nRunner](auto& p) { return p->nId == nRunner; });
    if (it == m_qRunners.end()) {
        emit SignalProcessClosed(nRunner, 0, QString());
        return;
    }
    SRunner& qRunner = **it;
    if (!SessionAlive()) {
        KillNow(qRunner);
        m_qRunners.erase(it);
        UpdateTimer();
        return;
    }
    // Deliver what arrived so far and learn the pid. A command that has only
    // just started may not have printed it yet (a slow login shell): the kill
    // then waits for that line, or for the command's end, while the other work
    // of the connection goes on.
    if (!PumpRunner(qRunner)) {
        m_qRunners.erase(it); // it ended by itself and has been reported
        UpdateTimer();
        return;
    }
    if (qRunner.nPid > 0 || qRunner.bHeadDone) {
        KillNow(qRunner);
        m_qRunners.erase(it);
        UpdateTimer();
        return;
    }
    qRunner.bKillPending = true;
    qRunner.qKillTimer.start();
}

void CSshWorker::KillNow(SRunner& qRunner)
{
    if (SessionAlive() && qRunner.pChannel) {
        if (qRunner.nPid > 0) {
            // The command line echoed its shell's pid; the shell leads its own
            // process group (the server starts every session with setsid), so
            // the group holds the solver and everything it started. TERM
            // first, KILL for what is still there after three seconds.
            const QByteArray P = QByteArray::number(qRunner.nPid);
            RunQuickCommand("kill -s TERM -- -" + P + " 2>/dev/null || kill -s TERM " + P + " 2>/dev/null; "
                            "i=0; while kill -s 0 -- -" + P + " 2>/dev/null && [ $i -lt 30 ]; do sleep 0.1; i=$((i+1)); done; "
                            "kill -s KILL -- -" + P + " 2>/dev/null; true");
        }
        if (SessionAlive() && qRunner.pChannel)
            ssh_channel_request_send_signal(qRunner.pChannel, "TERM");
    }
    CloseRunnerChannel(qRunner);
    emit SignalProcessClosed(qRunner.nId, 0, QString());
}

void CSshWorker::SlotRelease(qint64 nRunner)
{
    auto it = std::find_if(m_qRunners.begin(), m_qRunners.end(), [nRunner](auto& p) { return p->nId == nRunner; });
    if (it == m_qRunners.end())
        return;
    CloseRunnerChannel(**it);
    m_qRunners.erase(it);
    UpdateTimer();
}

void CSshWorker::SlotPump()
{
    if (!m_pSession) {
        UpdateTimer();
        return;
    }
    for (size_t i = 0; i < m_qRunners.size();) {
        if (!PumpRunner(*m_qRunners[i]))
            m_qRunners.erase(m_qRunners.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
        if (!SessionAlive()) {
            Fail(QString("Connection lost: %1").arg(SessionError()));
            return;
        }
    }
    for (size_t i = 0; i < m_qTransfers.size();) {
        bool bDone = false;
        QString sError = StepTransfer(*m_qTransfers[i], bDone);
        if (!sError.isEmpty() || bDone) {
            const quint32 nJob = m_qTransfers[i]->nJob;
            if (!sError.isEmpty())
                sError = EndFailedTransfer(*m_qTransfers[i], sError);
            m_qTransfers.erase(m_qTransfers.begin() + static_cast<std::ptrdiff_t>(i));
            if (!sError.isEmpty() && !SessionAlive()) {
                // The message of the lost connection says what the cut
                // transfer left.
                Fail(QString("Connection lost: %1\n%2").arg(SessionError(), sError));
                emit SignalJobFinished(nJob, sError);
                return;
            }
            emit SignalJobFinished(nJob, sError);
        } else {
            ++i;
        }
    }
    UpdateTimer();
}

void CSshWorker::SlotShutdown()
{
    FreeSession();
    m_pTimer->stop();
    emit SignalFinished();
}
