#pragma once
// The SSH/SFTP connection to one remote computer (remote/sshconnection.h
// underneath). Connects and file jobs wait in a local event loop, one job at
// a time; remote commands run in runners whose output is buffered per id.

#include "remote/remoteconnection.h"
#include "remote/sshtypes.h"

#include <QEventLoop>
#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

class CSshConnection;
class CSftpChannel;
class CSshRemoteProcess;

class CBotanConnection : public IRemoteConnection
{
    Q_OBJECT
public:
    CBotanConnection();
    ~CBotanConnection() override;

    bool connectToServer(qint64 nServerId) override;
    bool connectWithPassword(const QString& sHost, int nPort, const QString& sUser, const QString& sPassword) override;
    bool connectWithKeyFile(const QString& sHost, int nPort, const QString& sUser, const QString& sKeyFile) override;
    void disconnectFromServer() override;
    bool isConnected() override;
    CDataPack pathInfo(const QString& sPath) override;
    CDataPack listDirectory(const QString& sDirectory) override;
    bool createDirectory(const QString& sPath, bool bLevelByLevel) override;
    bool removeDirectory(const QString& sPath) override;
    qint64 uploadDirectory(const QString& sLocalDirectory, const QString& sRemoteParentDirectory, bool bWait) override;
    qint64 downloadDirectory(const QString& sRemoteDirectory, const QString& sLocalDirectory, bool bWait) override;
    bool createFile(const QString& sPath) override;
    bool removeFile(const QString& sPath) override;
    qint64 uploadFile(const QString& sLocalFile, const QString& sRemoteFile, bool bWait) override;
    qint64 uploadText(const QString& sText, const QString& sRemoteFile) override;
    qint64 downloadFile(const QString& sRemoteFile, const QString& sLocalFile, bool bWait) override;
    bool renamePath(const QString& sOldPath, const QString& sNewPath) override;
    qint64 runProcess(const QByteArray& qCommand, bool bInTerminal) override;
    QByteArray readStandardOutput(qint64 nRunnerId) override;
    QByteArray readStandardError(qint64 nRunnerId) override;
    // The signal that ended a closed runner's command ("SEGV"); empty when
    // it exited by itself, was killed from here, or is not known.
    QString runnerExitSignal(qint64 nRunnerId) const;
    void killProcess(qint64 nRunnerId) override;

    // Takes the first complete line of a runner's standard output (without
    // its line feed; after the command ended, also a last unterminated line).
    // False when no line is there, which readStandardOutput cannot tell
    // apart from an empty line.
    bool takeStandardOutputLine(qint64 nRunnerId, QByteArray& qLine);
    // Takes every complete line at once, each with its line feed (after the
    // command ended, also a last unterminated line, given one): the same
    // bytes as taking them one by one, without moving the rest per line.
    bool takeStandardOutputLines(qint64 nRunnerId, QByteArray& qLines);

    // Seconds a connect or a silent job may take (100 by default).
    void SetTimeoutSeconds(int nSeconds) { m_nTimeoutSeconds = nSeconds; }
    // The timeout that new connection objects start with (tests shorten it).
    static void SetDefaultTimeoutSeconds(int nSeconds);
    static int DefaultTimeoutSeconds();
    // Stops the blocking transfer that waits (called from an event while it
    // waits): the transfer ends as failed, with "Cancelled by the user" and
    // what it left, and without a message box of the connection's own. A
    // transfer that does not stop at once (a stalled link) has its
    // connection cut. Nothing happens when no job waits.
    void cancelJob();
    bool IsCancelling() const { return m_bCancelling; }
    // True when the user cancelled the last connect or job in its progress
    // box (CRemoteWait): the caller stops and adds no message of its own.
    bool WasCancelled() const { return m_bWaitCancelled; }
    // True when the last connect or job found no answer within the timeout;
    // a transfer cut so is told by its caller, naming the file.
    bool WasTimedOut() const { return m_bTimedOut; }
    // The result pack of the last finished job.
    const CDataPack& GetJobResult() const { return m_qJobResult; }

public slots:
    void SlotConnectionFailed();
    void SlotConnectionEstablished();
    void SlotChannelInitialized();
    void SlotChannelError();
    void SlotChannelFileInfoAvailable(SftpJobId nJob, const QList<SSftpFileInfo>& qInfoList);
    void SlotChannelFinished(SftpJobId nJob, const QString& sError);
    void SlotChannelTransferProgress(SftpJobId nJob, quint64 nDone, quint64 nTotal);
    void SlotRunnerConnectionError();
    void SlotRunnerProcessStarted();
    void SlotRunnerReadyReadStandardOutput();
    void SlotRunnerReadyReadStandardError();
    void SlotRunnerProcessClosed(int nExitStatus);

private slots:
    void SlotWaitTimedOut();
    void SlotCancelTimedOut();
    void SlotPollWait();

private:
    bool ConnectWith(const SSshConnectionParameters& qParameters);
    void DropConnection();
    void ReleaseRunners();
    // Waits in the local event loop with the progress box of the command
    // (CRemoteWait) open and modal; sLabel is shown when no command holds one.
    void Wait(const QString& sLabel);
    void EndWait();
    // The user's Cancel of the wait that runs.
    void CancelWait();
    // Starts a blocking job; false (with the failure in the result pack) when
    // the job could not be started.
    bool RunJob(const QString& sJobName, SftpJobId nJob);
    void WriteJobEnd(bool bSuccess, const QString& sError);
    int RunnerPosition(QObject* pSender) const;

    CSshConnection* m_pConnection = nullptr;
    QSharedPointer<CSftpChannel> m_pSftpChannel;
    SSshConnectionParameters m_qConnectionParameters;
    qint64 m_nJobId = -1;
    CDataPack m_qJobResult;
    bool m_bJobDone = false;
    QEventLoop m_qEventLoop;
    QStringList m_qDirectoryList;
    QStringList m_qFileList;
    QVector<CSshRemoteProcess*> m_qRunnerList;
    QVector<qint64> m_qRunnerIdList;
    QList<QByteArray> m_qOutputBufferList;
    QList<QByteArray> m_qErrorBufferList;
    QVector<QString> m_qExitSignalList; // per runner, parallel to the lists above
    QMutex m_qBufferMutex;

    int m_nTimeoutSeconds = 100;
    QTimer m_qWaitTimer;
    // A waiting job whose connection has been cut (no answer in time, or a
    // cancel that did not stop it): the worker's report of what the job left
    // is awaited for a short while, and its text follows this reason.
    QString m_sAbortReason;
    QString m_sJobTarget; // the file a waiting transfer writes

    bool m_bCancelling = false;
    QTimer m_qCancelTimer;
    bool m_bWaitCancelled = false;
    bool m_bTimedOut = false;
    QTimer m_qPollTimer;               // asks the progress box while a wait runs
    class CRemoteWait* m_pWait = nullptr; // the box of the wait that runs
};
