#pragma once
// The SSH/SFTP layer over libssh: a connection, its SFTP channel and remote
// process runners. These objects live on the GUI thread; each connection owns
// one worker thread that makes every libssh call of its session, and all
// signals arrive on the GUI thread.
//
// Host keys are checked against the known-hosts file: an unknown key is
// recorded only after the user agrees (UserPrompt()->Question), a changed key
// is refused. A private key's pass phrase is asked for with a masked
// UserPrompt()->GetText and forgotten once the key is loaded.

#include "remote/sshtypes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <memory>

class CSshWorker;
class CSftpChannel;
class CSshRemoteProcess;
class QThread;
struct SSshSharedState;

class CSshConnection : public QObject
{
    Q_OBJECT
public:
    enum EState_e
    {
        Unconnected_e,
        Connecting_e,
        Connected_e
    };

    explicit CSshConnection(const SSshConnectionParameters& qParameters, QObject* pParent = nullptr);
    ~CSshConnection() override;

    const SSshConnectionParameters& Parameters() const { return m_qParameters; }
    EState_e State() const { return m_eState; }
    QString ErrorString() const { return m_sError; }

    // Starts connecting; ends with SignalConnected or SignalError.
    void ConnectToHost();
    // Cuts the socket, so that a job stuck on a silent server ends with an error.
    void Abort();
    // True while the user is being asked whether to trust a host key.
    bool IsAskingUser() const { return m_bAskingUser; }

    // The SFTP channel of this connection (one per connection).
    QSharedPointer<CSftpChannel> CreateSftpChannel();

signals:
    void SignalConnected();
    void SignalError(const QString& sError); // failure to connect, or a connection lost later

private slots:
    void SlotHostKeyQuestion(const QString& sHost, const QString& sKeyType, const QString& sFingerprint);
    void SlotConnected();
    void SlotError(const QString& sError);
    void SlotSftpReady();
    void SlotSftpError(const QString& sError);
    void SlotFileInfo(quint32 nJob, const QList<SSftpFileInfo>& qInfos);
    void SlotJobFinished(quint32 nJob, const QString& sError);
    void SlotProgress(quint32 nJob, quint64 nDone, quint64 nTotal);
    void SlotProcessStarted(qint64 nRunner);
    void SlotProcessOutput(qint64 nRunner, const QByteArray& qData);
    void SlotProcessErrorOutput(qint64 nRunner, const QByteArray& qData);
    void SlotProcessClosed(qint64 nRunner, int nExitStatus, const QString& sExitSignal);
    void SlotProcessConnectionError(qint64 nRunner);

private:
    friend class CSftpChannel;
    friend class CSshRemoteProcess;

    SftpJobId StartJob(int eKind, const QString& sPath, const QString& sPath2);
    void CancelJob(SftpJobId nJob);
    qint64 StartRunner(CSshRemoteProcess* pRunner, const QByteArray& qCommand, bool bTerminal);
    void KillRunner(qint64 nRunner);
    void ReleaseRunner(qint64 nRunner);

    SSshConnectionParameters m_qParameters;
    EState_e m_eState = Unconnected_e;
    QString m_sError;
    QThread* m_pThread = nullptr;
    CSshWorker* m_pWorker = nullptr;
    std::shared_ptr<SSshSharedState> m_pShared;
    QPointer<CSftpChannel> m_pChannel;
    QHash<qint64, QPointer<CSshRemoteProcess>> m_qRunners;
    bool m_bAskingUser = false;
    quint32 m_nLastJob = 0;
    qint64 m_nLastRunner = 0;
};

class CSftpChannel : public QObject
{
    Q_OBJECT
public:
    ~CSftpChannel() override;

    // Opens the SFTP subsystem; ends with SignalInitialized or SignalChannelError.
    void Initialize();
    bool IsInitialized() const { return m_bInitialized; }

    // Each job returns its id at once (0 when refused) and ends with
    // SignalFinished(id, error text; empty on success).
    SftpJobId StatFile(const QString& sPath);
    SftpJobId ListDirectory(const QString& sPath);
    SftpJobId CreateDirectory(const QString& sPath);
    SftpJobId RemoveDirectory(const QString& sPath);
    SftpJobId CreateFile(const QString& sPath);     // replaces an existing file
    SftpJobId RemoveFile(const QString& sPath);
    SftpJobId RenameFileOrDirectory(const QString& sOldPath, const QString& sNewPath);
    SftpJobId UploadFile(const QString& sLocalFile, const QString& sRemoteFile);       // replaces
    SftpJobId DownloadFile(const QString& sRemoteFile, const QString& sLocalFile);     // replaces on success only
    SftpJobId UploadDir(const QString& sLocalDir, const QString& sRemoteParentDir);    // creates parent/<name>
    SftpJobId DownloadDir(const QString& sRemoteDir, const QString& sLocalDir);
    // Stops a running transfer; it ends with SignalFinished and an error
    // that says what it left. Other jobs run to their end.
    void CancelJob(SftpJobId nJob);

signals:
    void SignalInitialized();
    void SignalChannelError(const QString& sError);
    void SignalFileInfoAvailable(SftpJobId nJob, const QList<SSftpFileInfo>& qInfos);
    void SignalFinished(SftpJobId nJob, const QString& sError);
    void SignalTransferProgress(SftpJobId nJob, quint64 nDone, quint64 nTotal);

private:
    friend class CSshConnection;
    explicit CSftpChannel(CSshConnection* pConnection);
    SftpJobId Start(int eKind, const QString& sPath, const QString& sPath2 = QString());

    QPointer<CSshConnection> m_pConnection;
    bool m_bInitialized = false;
};

// One remote command in a session channel of a connection.
class CSshRemoteProcess : public QObject
{
    Q_OBJECT
public:
    CSshRemoteProcess(CSshConnection* pConnection, QObject* pParent = nullptr);
    ~CSshRemoteProcess() override; // releases the channel; the remote command is not signalled

    // Runs the command (UTF-8, to the remote user's shell); false when the
    // connection is not connected or this runner already ran.
    bool Run(const QByteArray& qCommand);
    // The same in a "vt100" pseudo-terminal of 80 x 24 (stderr then arrives on stdout).
    bool RunInTerminal(const QByteArray& qCommand);
    // Stops the command: signals its process group when the command echoed
    // "pid N" as its first line, then closes the channel. SignalClosed(0)
    // follows once that is done.
    void Kill();

    bool IsRunning() const { return m_nId > 0 && !m_bClosed; }
    // The signal that ended the command ("SEGV"), once closed; empty when it
    // exited by itself or was stopped from here.
    QString ExitSignal() const { return m_sExitSignal; }
    QByteArray ReadAllStandardOutput();
    QByteArray ReadAllStandardError();

signals:
    void SignalStarted();
    void SignalReadyReadStandardOutput();
    void SignalReadyReadStandardError();
    void SignalClosed(int nExitStatus);
    void SignalConnectionError();

private:
    friend class CSshConnection;
    bool Start(const QByteArray& qCommand, bool bTerminal);

    QPointer<CSshConnection> m_pConnection;
    qint64 m_nId = 0;
    bool m_bClosed = false;
    QString m_sExitSignal;
    QByteArray m_qOutput;
    QByteArray m_qError;
};
