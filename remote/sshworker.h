#pragma once
// The thread side of one SSH connection. A libssh session is not thread-safe,
// so every libssh call of a connection is made by its CSshWorker on the
// connection's own thread; requests arrive as queued slot calls and results
// leave as signals, which Qt queues to the GUI-side objects.

#include "remote/sshtypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

struct ssh_session_struct;
struct sftp_session_struct;
struct ssh_key_struct;

// State shared with the GUI thread: the socket, so that a stuck blocking call
// can be cut short by shutting the socket down.
struct SSshSharedState
{
    std::mutex qMutex;
    int nSocket = -1; // -1 while no session socket is open
};

enum ESftpJobKind_e
{
    SftpStatJob_e,
    SftpListJob_e,
    SftpMakeDirJob_e,
    SftpRemoveDirJob_e,
    SftpCreateFileJob_e,
    SftpRemoveFileJob_e,
    SftpRenameJob_e,
    SftpUploadFileJob_e,
    SftpDownloadFileJob_e,
    SftpUploadDirJob_e,
    SftpDownloadDirJob_e
};

class CSshWorker : public QObject
{
    Q_OBJECT
public:
    explicit CSshWorker(std::shared_ptr<SSshSharedState> pShared);
    ~CSshWorker() override;

public slots:
    // nKey: an ssh_key already imported by the caller (key-file logins) or 0;
    // the worker takes it over.
    void SlotConnect(const SSshConnectionParameters& qParameters, quintptr nKey);
    void SlotHostKeyAnswer(bool bAccept);
    void SlotOpenSftp();
    void SlotStartJob(quint32 nJob, int eKind, const QString& sPath, const QString& sPath2);
    // Stops a running transfer as a failed one (what it left is told with
    // its end); a job that is not a running transfer is left alone.
    void SlotCancelJob(quint32 nJob);
    void SlotRun(qint64 nRunner, const QByteArray& qCommand, bool bTerminal);
    void SlotKill(qint64 nRunner);
    void SlotRelease(qint64 nRunner);
    void SlotShutdown();

signals:
    void SignalHostKeyQuestion(const QString& sHost, const QString& sKeyType, const QString& sFingerprint);
    void SignalConnected();
    void SignalError(const QString& sError);
    void SignalSftpReady();
    void SignalSftpError(const QString& sError);
    void SignalFileInfo(quint32 nJob, const QList<SSftpFileInfo>& qInfos);
    void SignalJobFinished(quint32 nJob, const QString& sError);
    void SignalProgress(quint32 nJob, quint64 nDone, quint64 nTotal);
    void SignalProcessStarted(qint64 nRunner);
    void SignalProcessOutput(qint64 nRunner, const QByteArray& qData);
    void SignalProcessErrorOutput(qint64 nRunner, const QByteArray& qData);
    // sExitSignal: the signal that ended the command ("SEGV"), empty when
    // it exited by itself.
    void SignalProcessClosed(qint64 nRunner, int nExitStatus, const QString& sExitSignal);
    void SignalProcessConnectionError(qint64 nRunner);
    void SignalFinished(); // after SlotShutdown

private slots:
    void SlotPump();

private:
    struct STransfer;
    struct SRunner;

    void Authenticate();
    bool AuthenticateWithPassword();
    void Fail(const QString& sError);      // the connection is gone: report, free, fail all work
    QString SessionError() const;
    QString SftpError(const QString& sWhat, const QString& sPath) const;
    bool SessionAlive() const;
    void FreeSession();
    QString RunSimpleJob(quint32 nJob, int eKind, const QString& sPath, const QString& sPath2);
    QString StartTransfer(quint32 nJob, int eKind, const QString& sPath, const QString& sPath2);
    QString StepTransfer(STransfer& qTransfer, bool& bDone);
    QString OpenPartial(STransfer& qTransfer, const QString& sRemote, unsigned int nMode);
    QString ReplaceWithPartial(STransfer& qTransfer, const QString& sRemote);
    // Removes the unfinished copy of a failed upload where the connection
    // still allows; the name of the copy left behind, or empty.
    QString DiscardPartial(STransfer& qTransfer);
    // The error of a transfer that ended early, with what an upload left
    // (the target as it was, the unfinished copy that stays); the copy is
    // removed where it can be.
    QString EndFailedTransfer(STransfer& qTransfer, const QString& sError);
    // Removes the unfinished copies that earlier uploads to the target left
    // (a connection lost mid-way), except those of uploads this process is
    // running on any connection.
    void RemoveStalePartials(STransfer& qTransfer, const QString& sTarget);
    qint64 ReadAhead(STransfer& qTransfer, QByteArray& qBuffer);
    QString CollectRemoteTree(const QString& sRemote, const QString& sLocal, STransfer& qTransfer);
    bool PumpRunner(SRunner& qRunner); // false once closed
    void ScanForPid(SRunner& qRunner, const QByteArray& qData);
    void RunQuickCommand(const QByteArray& qCommand);
    void KillNow(SRunner& qRunner); // stops the command, closes its channel, reports it closed
    void CloseRunnerChannel(SRunner& qRunner);
    void UpdateTimer();

    std::shared_ptr<SSshSharedState> m_pShared;
    SSshConnectionParameters m_qParameters;
    ssh_session_struct* m_pSession = nullptr;
    sftp_session_struct* m_pSftp = nullptr;
    ssh_key_struct* m_pKey = nullptr;
    class QTimer* m_pTimer = nullptr;
    std::vector<std::unique_ptr<STransfer>> m_qTransfers;
    std::vector<std::unique_ptr<SRunner>> m_qRunners;
};
