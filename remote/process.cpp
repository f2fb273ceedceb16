/*
 * Starts the solver either as a local QProcess or as a shell command on a remote computer, and
 * turns both into the same state signals and the same two output buffers. BeginStart resets the
 * run, then Start or StartProgram branches on m_nServerId, where -1 means this computer. From
 * there events drive the code: the QProcess slots serve the local run, and the runner slots serve
 * the remote one, ignoring ids other than m_nRunnerId. Output is appended under m_qMutex and
 * announced after the lock is gone.
 */
#include "remote/process.h"

#include "core/userprompt.h"
#include "remote/botanconnection.h"
#include "remote/shellquote.h"

// The default timeout is read once, here, so a later change of the default does not reach this
// process, even if its connection is made afterwards.
CProcess::CProcess()
    : m_nConnectionTimeout(CBotanConnection::DefaultTimeoutSeconds())
{
}

CProcess::~CProcess()
{
    // Signals are cut first so that nothing the connection still emits reaches this half-destroyed
    // object. deleteLater leaves the deletion to the event loop, which matters when this runs
    // inside one of the connection's own signals.
    if (m_pConnection) {
        m_pConnection->disconnect(this);
        m_pConnection->deleteLater();
    }
    // Destroying a running QProcess kills it and can emit signals. By then m_qMutex and
    // m_sProgram, declared after m_qProcess, are already gone, so the slots must be unhooked here.
    if (m_qProcess)
        m_qProcess->disconnect(this);
}

// One connection serves the remote runs of this object. Its signals are hooked up once, at
// creation; connecting again per start would deliver an event twice.
CBotanConnection* CProcess::GetConnection()
{
    if (m_pConnection)
        return m_pConnection;
    m_pConnection = new CBotanConnection;
    m_pConnection->SetTimeoutSeconds(m_nConnectionTimeout);
    connect(m_pConnection, &IRemoteConnection::SignalRunnerConnectionError, this, &CProcess::SlotRunnerConnectionError);
    connect(m_pConnection, &IRemoteConnection::SignalRunnerProcessStarted, this, &CProcess::SlotRunnerProcessStarted);
    connect(m_pConnection, &IRemoteConnection::SignalRunnerReadyReadStandardOutput, this,
            &CProcess::SlotRunnerReadyReadStandardOutput);
    connect(m_pConnection, &IRemoteConnection::SignalRunnerReadyReadStandardError, this,
            &CProcess::SlotRunnerReadyReadStandardError);
    connect(m_pConnection, &IRemoteConnection::SignalRunnerProcessClosed, this, &CProcess::SlotRunnerProcessClosed);
    return m_pConnection;
}

QProcess& CProcess::LocalProcess()
{
    if (m_qProcess)
        return *m_qProcess;
    m_qProcess.reset(new QProcess);
    // SetWorkingDirectory may have been called before there was a process to pass the folder to,
    // so the stored one is handed over here.
    m_qProcess->setWorkingDirectory(m_sWorkingDirectory);
    connect(m_qProcess.get(), &QProcess::stateChanged, this, &CProcess::SlotStateChanged);
    connect(m_qProcess.get(), &QProcess::readyReadStandardError, this, &CProcess::SlotReadyReadStandardError);
    connect(m_qProcess.get(), &QProcess::readyReadStandardOutput, this, &CProcess::SlotReadyReadStandardOutput);
    connect(m_qProcess.get(), &QProcess::errorOccurred, this, &CProcess::SlotErrorOccurred);
    return *m_qProcess;
}

void CProcess::SetWorkingDirectory(const QString& sDirectory)
{
    m_sWorkingDirectory = sDirectory;
    if (m_qProcess)
        m_qProcess->setWorkingDirectory(sDirectory);
}

bool CProcess::BuildRemoteCommand(const QString& sWorkingDirectory, const QString& sProgram,
                                  const QStringList& qArguments, QByteArray& qCommand)
{
    // Cleared first, so that a false return leaves an empty command and not a stale one.
    qCommand.clear();
    QString sLine;
    if (sProgram.isEmpty() || !ShellQuote::QuoteAll(QStringList{sProgram} + qArguments, sLine))
        return false;
    QString sPrefix;
    if (!sWorkingDirectory.isEmpty()) {
        QString sDirectory;
        if (!ShellQuote::Quote(sWorkingDirectory, sDirectory))
            return false;
        sPrefix = "cd " + sDirectory + " || exit 1; ";
    }
    // exec replaces the shell, so the number that echo prints stays the program's own pid. Folder
    // /w, program solve and argument "a b" give: cd '/w' || exit 1; echo pid $$; exec 'solve' 'a
    // b'. If the folder cannot be entered, the shell ends with code 1 before the pid line.
    qCommand = (sPrefix + "echo pid $$; exec " + sLine).toUtf8();
    return true;
}

void CProcess::BeginStart()
{
    if (m_eState != QProcess::Starting) {
        m_eState = QProcess::Starting;
        emit SignalStateChanged(m_nId, QProcess::Starting);
    }
    m_bStarted = false;
    // A flag left from the previous run would have this one told as killed.
    m_bKillRequested = false;
    // A start that names no program is not told as the last run's.
    m_sProgram.clear();
    QMutexLocker qLock(&m_qMutex);
    m_qStandardError.clear();
    m_qStandardOutput.clear();
}

void CProcess::AddEndLine(const QString& sLine)
{
    {
        // The lock ends before the signal below: a directly connected slot may call
        // ReadStandardError, which takes the same non-recursive mutex and would deadlock.
        QMutexLocker qLock(&m_qMutex);
        // Keeps the end line on a line of its own: a buffer holding "abc" becomes "abc", line
        // feed, the end line, line feed.
        if (!m_qStandardError.isEmpty() && !m_qStandardError.endsWith('\n'))
            m_qStandardError += '\n';
        m_qStandardError += sLine.toUtf8() + '\n';
    }
    emit SignalReadyReadStandardError(m_nId);
}

void CProcess::ReportNotRunning()
{
    m_eState = QProcess::NotRunning;
    emit SignalStateChanged(m_nId, QProcess::NotRunning);
}

void CProcess::Start(const QString& sCommand)
{
    BeginStart();
    const QStringList qWords = QProcess::splitCommand(sCommand);
    if (qWords.isEmpty()) {
        if (m_nServerId == -1) {
            LocalProcess().start(QString(), QStringList(), QIODevice::ReadWrite); // reports its own error
        } else {
            // No QProcess reports for a remote run, so the message and the way back from Starting
            // to NotRunning are made here.
            UserPrompt()->Critical("Connection", "There is no command to run on the remote server");
            ReportNotRunning();
        }
        return;
    }
    m_sProgram = qWords.first();
    if (m_nServerId == -1) {
        LocalProcess().start(qWords.first(), qWords.mid(1), QIODevice::ReadWrite);
        return;
    }
    StartRemote(qWords.first(), qWords.mid(1));
}

void CProcess::StartProgram(const QString& sProgram, const QStringList& qArguments)
{
    BeginStart();
    m_sProgram = sProgram;
    if (m_nServerId == -1) {
        LocalProcess().start(sProgram, qArguments, QIODevice::ReadWrite);
        return;
    }
    StartRemote(sProgram, qArguments);
}

void CProcess::StartRemote(const QString& sProgram, const QStringList& qArguments)
{
    QByteArray qCommand;
    if (!BuildRemoteCommand(m_sWorkingDirectory, sProgram, qArguments, qCommand)) {
        UserPrompt()->Critical("Connection", "The remote command cannot be built: the program, an argument or the "
                                             "working directory is empty or holds a line break");
        ReportNotRunning();
        return;
    }
    // The connect waits in a local event loop, so other slots of the program can run before it
    // returns.
    if (GetConnection()->connectToServer(m_nServerId)) {
        m_nRunnerId = m_pConnection->runProcess(qCommand, false);
        return;
    }
    // A connect the user cancelled needs no message.
    if (!m_pConnection->WasCancelled())
        UserPrompt()->Critical("Connection", "Failed to connect to remote server");
    ReportNotRunning();
}

void CProcess::Kill()
{
    // Noted before the kill, because the slots that see the end read it to tell a requested end
    // from a crash.
    if (m_eState != QProcess::NotRunning)
        m_bKillRequested = true;
    if (m_nServerId == -1) {
        if (m_qProcess)
            m_qProcess->kill();
        return;
    }
    if (m_pConnection)
        m_pConnection->killProcess(m_nRunnerId);
}

QByteArray CProcess::ReadStandardOutput()
{
    // Swapping under the lock hands over what has gathered and leaves the buffer empty, so a byte
    // is delivered once. With nothing new the result is empty.
    QMutexLocker qLock(&m_qMutex);
    QByteArray q;
    q.swap(m_qStandardOutput);
    return q;
}

QByteArray CProcess::ReadStandardError()
{
    QMutexLocker qLock(&m_qMutex);
    QByteArray q;
    q.swap(m_qStandardError);
    return q;
}

// ---------------------------------------------------------------- local

void CProcess::SlotStateChanged(QProcess::ProcessState eState)
{
    if (eState == QProcess::Running) {
        // Marks a run that really began. A program that cannot be started goes from Starting to
        // NotRunning without it, and SlotErrorOccurred has already told the reason.
        m_bStarted = true;
    } else if (eState == QProcess::NotRunning && m_bStarted) {
        // The exit code and status are known once the local process has
        // gone, before its state says so.
        m_bStarted = false;
        // Tested before the exit status, since on Unix a killed process also reports CrashExit and
        // would be told as crashed.
        if (m_bKillRequested)
            AddEndLine(tr("The run was killed"));
        else if (m_qProcess && m_qProcess->exitStatus() == QProcess::CrashExit)
            AddEndLine(tr("The run crashed"));
        else if (m_qProcess && m_qProcess->exitCode() != 0)
            AddEndLine(tr("The run failed with exit code %1").arg(m_qProcess->exitCode()));
    }
    m_eState = eState;
    emit SignalStateChanged(m_nId, eState);
}

void CProcess::SlotReadyReadStandardOutput()
{
    if (m_nServerId == -1 && m_qProcess) {
        QMutexLocker qLock(&m_qMutex);
        m_qStandardOutput += m_qProcess->readAllStandardOutput();
    }
    emit SignalReadyReadStandardOutput(m_nId);
}

void CProcess::SlotReadyReadStandardError()
{
    if (m_nServerId == -1 && m_qProcess) {
        QMutexLocker qLock(&m_qMutex);
        m_qStandardError += m_qProcess->readAllStandardError();
    }
    emit SignalReadyReadStandardError(m_nId);
}

void CProcess::SlotErrorOccurred(QProcess::ProcessError eError)
{
    if (m_nServerId != -1 || !m_qProcess)
        return;
    // A crash or a kill is told with the end of the run.
    if (eError == QProcess::Crashed)
        return;
    if (eError == QProcess::FailedToStart) {
        // Qt's text names the call that failed ("execvp: Permission
        // denied"); the user needs the program and the reason.
        QString sReason = m_qProcess->errorString();
        // For "execvp: Permission denied" the colon is at 6 and the text before it has no blank,
        // so the part from position 8 is kept. A text with a blank before its colon stays whole.
        const int nColon = sReason.indexOf(QLatin1String(": "));
        if (nColon > 0 && !sReason.left(nColon).contains(' '))
            sReason = sReason.mid(nColon + 2);
        // Both values go in with one arg call, so a "%2" inside the program's name is not taken
        // for a placeholder.
        AddEndLine(tr("Failed to start %1: %2").arg(m_sProgram.isEmpty() ? tr("an empty program") : m_sProgram, sReason));
        return;
    }
    AddEndLine(m_qProcess->errorString());
}

// ---------------------------------------------------------------- remote

// Moves every complete line that has arrived (each with its line feed), and
// after the end a last unterminated line too.
bool CProcess::DrainRemoteOutput()
{
    // The result says whether anything was moved, and the callers signal only then. The connection
    // is asked before m_qMutex is taken, so the lock covers just the append.
    if (m_nServerId == -1 || !m_pConnection || m_nRunnerId == -1)
        return false;
    QByteArray qLines;
    if (!m_pConnection->takeStandardOutputLines(m_nRunnerId, qLines))
        return false;
    QMutexLocker qLock(&m_qMutex);
    m_qStandardOutput += qLines;
    return true;
}

// Unlike standard output, these bytes are taken as they come and may end in the middle of a line.
bool CProcess::DrainRemoteError()
{
    if (m_nServerId == -1 || !m_pConnection || m_nRunnerId == -1)
        return false;
    const QByteArray qError = m_pConnection->readStandardError(m_nRunnerId);
    if (qError.isEmpty())
        return false;
    QMutexLocker qLock(&m_qMutex);
    m_qStandardError += qError;
    return true;
}

void CProcess::SlotRunnerProcessStarted(qint64 nRunner)
{
    if (nRunner != m_nRunnerId)
        return;
    m_eState = QProcess::Running;
    emit SignalStateChanged(m_nId, QProcess::Running);
}

void CProcess::SlotRunnerProcessClosed(qint64 nRunner, int nStatus)
{
    if (nRunner != m_nRunnerId)
        return;
    // Both buffers are drained while m_nRunnerId is still set, because the drains do nothing at
    // -1. This also fetches a last line without a line feed.
    if (DrainRemoteOutput())
        emit SignalReadyReadStandardOutput(m_nId);
    if (DrainRemoteError())
        emit SignalReadyReadStandardError(m_nId);
    // A solver ended by a signal nobody sent from here crashed, as locally.
    const QString sSignal = m_pConnection ? m_pConnection->runnerExitSignal(nRunner) : QString();
    // From here on, late signals of this runner no longer match and are dropped.
    m_nRunnerId = -1;
    if (m_bKillRequested)
        AddEndLine(tr("The run was killed"));
    else if (!sSignal.isEmpty())
        AddEndLine(tr("The run crashed"));
    else if (nStatus == 126 || nStatus == 127)
        // The remote shell could not run the program (its own line above
        // says why).
        AddEndLine(tr("Failed to start %1 on the remote computer (exit code %2)").arg(m_sProgram).arg(nStatus));
    else if (nStatus != 0)
        AddEndLine(tr("The run failed with exit code %1").arg(nStatus));
    ReportNotRunning();
}

void CProcess::SlotRunnerConnectionError(qint64 nRunner)
{
    if (nRunner != m_nRunnerId)
        return;
    // No exit status comes with a lost connection, so the end line says that the outcome is
    // unknown instead of guessing one.
    AddEndLine(tr("The connection to the remote computer was lost; how the run ended is not known"));
    ReportNotRunning();
}

void CProcess::SlotRunnerReadyReadStandardOutput(qint64 nRunner)
{
    if (nRunner != m_nRunnerId)
        return;
    if (DrainRemoteOutput())
        emit SignalReadyReadStandardOutput(m_nId);
}

void CProcess::SlotRunnerReadyReadStandardError(qint64 nRunner)
{
    if (nRunner != m_nRunnerId)
        return;
    if (DrainRemoteError())
        emit SignalReadyReadStandardError(m_nId);
}
