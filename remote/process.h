#pragma once
// The solver process of one simulation: a local QProcess or a remote command
// over the process's own connection, with one state sequence and buffered
// output either way.

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class CBotanConnection;

class CProcess : public QObject
{
    Q_OBJECT
public:
    CProcess();
    ~CProcess() override;

    // Starts a whole command line, split into program and arguments by
    // QProcess's quoting rules (locally and remotely alike).
    virtual void Start(const QString& sCommand);
    // Starts a program with its arguments. Remotely the command line is
    //   cd '<working directory>' || exit 1; echo pid $$; exec '<program>' '<argument>' ...
    // with every value single-quoted, so its first output line is "pid N".
    virtual void StartProgram(const QString& sProgram, const QStringList& qArguments);
    // Stops the run: a hard kill locally; remotely the command's process
    // group is signalled, and NotRunning follows once that is done.
    //
    // How a run ended is told as a last line of standard error before
    // NotRunning: "The run failed with exit code N" for a code other than
    // 0, "The run was killed" after Kill, "The run crashed" for a solver
    // (local or remote) that died of a signal nobody sent from here, "Failed to start
    // <program>: <reason>" for a program that could not be started, and the
    // lost connection of a remote run. A run that ends with 0 adds nothing.
    virtual void Kill();

    QByteArray ReadStandardOutput();
    QByteArray ReadStandardError();

    qint64 GetId() const { return m_nId; }
    void SetId(qint64 nId) { m_nId = nId; }
    qint64 GetServerId() const { return m_nServerId; }
    void SetServerId(qint64 nServerId) { m_nServerId = nServerId; }
    QString GetWorkingDirectory() const { return m_sWorkingDirectory; }
    // The run's folder: the local process starts there, and a remote command changes to it.
    void SetWorkingDirectory(const QString& sDirectory);
    QProcess::ProcessState GetState() const { return m_eState; }
    // The connection of remote runs, made at its first use.
    CBotanConnection* GetConnection();

    // The remote command line described at StartProgram; false when a value
    // holds a line break.
    static bool BuildRemoteCommand(const QString& sWorkingDirectory, const QString& sProgram,
                                   const QStringList& qArguments, QByteArray& qCommand);

signals:
    void SignalStateChanged(qint64 nId, QProcess::ProcessState eState);
    void SignalReadyReadStandardError(qint64 nId);
    void SignalReadyReadStandardOutput(qint64 nId);

public slots:
    void SlotStateChanged(QProcess::ProcessState eState);
    void SlotReadyReadStandardError();
    void SlotReadyReadStandardOutput();
    void SlotErrorOccurred(QProcess::ProcessError eError);
    void SlotRunnerConnectionError(qint64 nRunner);
    void SlotRunnerProcessStarted(qint64 nRunner);
    void SlotRunnerProcessClosed(qint64 nRunner, int nStatus);
    void SlotRunnerReadyReadStandardError(qint64 nRunner);
    void SlotRunnerReadyReadStandardOutput(qint64 nRunner);

private:
    // The local process, made at its first use (most simulations never run
    // a solver here).
    QProcess& LocalProcess();
    void BeginStart();
    void StartRemote(const QString& sProgram, const QStringList& qArguments);
    void ReportNotRunning();
    // Puts the line that tells how the run ended into standard error.
    void AddEndLine(const QString& sLine);
    bool DrainRemoteOutput();
    bool DrainRemoteError();

    qint64 m_nId = -1;
    CBotanConnection* m_pConnection = nullptr;
    int m_nConnectionTimeout; // the connections' default when this process was made
    qint64 m_nServerId = -1;
    qint64 m_nRunnerId = -1;
    QString m_sWorkingDirectory;
    QByteArray m_qStandardOutput;
    QByteArray m_qStandardError;
    std::unique_ptr<QProcess> m_qProcess;
    QProcess::ProcessState m_eState = QProcess::NotRunning;
    QMutex m_qMutex;
    // The program of the last start, for the line that tells the run's end.
    QString m_sProgram;
    // The run reached Running (locally), and Kill was asked for it.
    bool m_bStarted = false;
    bool m_bKillRequested = false;
};
