/*
 * Turns pointer strokes into xdotool command lines and judges success by the exit status. MoveTo,
 * Click, ClickAt and Drag build an argument list and hand it to Run, which keeps this process's
 * events turning until the tool ends and the settle time is over. ClickUnhandled and CReadyClick
 * go through QProcess and turn no event loop themselves. With CReadyClick, Send has to come before
 * Finished can return true.
 */
#include "support/xpointer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace XPointer {

namespace {

// Handles events while xdotool runs, then nSettleMs more. The sender is
// spawned without a fork of this process: posix_spawn runs the child in the
// parent's memory until its exec, so no page tables are copied and no page
// is left write-protected (the next write to each would fault, which no
// user's click makes a process do).
bool Run(const QStringList& qArguments, int nSettleMs)
{
    QList<QByteArray> qBytes{"xdotool"};
    for (const QString& s : qArguments)
        qBytes << s.toLocal8Bit();
    // These pointers lead into the buffers of qBytes, so that list must be complete before this
    // one is filled and stay unchanged until the spawn.
    std::vector<char*> qArgv;
    for (QByteArray& s : qBytes)
        qArgv.push_back(s.data());
    qArgv.push_back(nullptr);
    pid_t nPid = -1;
    if (posix_spawnp(&nPid, "xdotool", nullptr, nullptr, qArgv.data(), environ) != 0)
        return false;
    QElapsedTimer qClock;
    qClock.start();
    int nStatus = 0;
    pid_t nDone = 0;
    // WNOHANG gives 0 while the child runs, so polling and event handling alternate. The 60 s
    // limit covers the whole stroke: the default drag sleeps 25 x 68 ms = 1.7 s.
    while ((nDone = waitpid(nPid, &nStatus, WNOHANG)) == 0 && qClock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (nDone == 0) {
        kill(nPid, SIGKILL);
        // Reaps the killed child, which would otherwise stay a zombie.
        waitpid(nPid, &nStatus, 0);
        return false;
    }
    qClock.restart();
    while (qClock.elapsed() < nSettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // If waitpid failed, nDone is -1 and nStatus may still be 0, which reads as a good exit; hence
    // the test against nPid.
    return nDone == nPid && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

} // namespace

bool Available()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

bool MoveTo(const QPoint& qGlobal)
{
    return Run({"mousemove", QString::number(qGlobal.x()), QString::number(qGlobal.y())}, 200);
}

bool ClickUnhandled(const QPoint& qGlobal, int nButton)
{
    QProcess qProcess;
    qProcess.start(QStringLiteral("xdotool"), {"mousemove", QString::number(qGlobal.x()), QString::number(qGlobal.y()),
                                               "click", QString::number(nButton)});
    if (!qProcess.waitForFinished(10000)) {
        qProcess.kill();
        qProcess.waitForFinished(1000);
        return false;
    }
    return qProcess.exitStatus() == QProcess::NormalExit && qProcess.exitCode() == 0;
}

bool Click(int nButton, int nSettleMs)
{
    return Run({"click", QString::number(nButton)}, nSettleMs);
}

bool ClickAt(const QPoint& qGlobal, int nButton, int nHoldMs, int nSettleMs)
{
    QStringList q{"mousemove", QString::number(qGlobal.x()), QString::number(qGlobal.y())};
    const QString sButton = QString::number(nButton);
    // A hold of 250 ms becomes "sleep 0.250" between press and release, all in one xdotool run.
    if (nHoldMs > 0)
        q << "mousedown" << sButton << "sleep" << QString::number(double(nHoldMs) / 1000.0, 'f', 3) << "mouseup"
          << sButton;
    else
        q << "click" << sButton;
    return Run(q, nSettleMs);
}

CReadyClick::CReadyClick(int nButton) : m_pProcess(new QProcess)
{
    // The shell waits for the point on its input, then becomes xdotool.
    m_pProcess->start(QStringLiteral("/bin/sh"),
                      {"-c", QStringLiteral("read x y && exec xdotool mousemove \"$x\" \"$y\" click %1").arg(nButton)});
    m_pProcess->waitForStarted(5000);
}

CReadyClick::~CReadyClick()
{
    // Still running also when Send was never called, as the shell then waits in read.
    if (m_pProcess->state() != QProcess::NotRunning) {
        m_pProcess->kill();
        m_pProcess->waitForFinished(1000);
    }
    delete m_pProcess;
}

bool CReadyClick::Send(const QPoint& qGlobal)
{
    if (m_bSent || m_pProcess->state() != QProcess::Running)
        return false;
    m_bSent = true;
    // The newline ends the shell's read: the point (40, 25) goes out as "40 25".
    m_pProcess->write(QByteArray::number(qGlobal.x()) + ' ' + QByteArray::number(qGlobal.y()) + '\n');
    m_pProcess->closeWriteChannel();
    return true;
}

bool CReadyClick::Finished(int nMs)
{
    // waitForFinished also returns false for a process that has already ended, so the state is
    // tested first.
    if (m_pProcess->state() != QProcess::NotRunning && !m_pProcess->waitForFinished(nMs))
        return false;
    return m_bSent && m_pProcess->exitStatus() == QProcess::NormalExit && m_pProcess->exitCode() == 0;
}

bool Drag(const SStroke& qStroke, int nSettleMs)
{
    QStringList q;
    for (const QString& sKey : qStroke.qKeys)
        q << "keydown" << sKey;
    q << "mousedown" << QString::number(qStroke.nButton);
    const QString sPause = QString::number(double(qStroke.nStepMs) / 1000.0, 'f', 3);
    // The sleep precedes each move, so the button is down for one step before the pointer leaves.
    // The "--" keeps a negative step such as -2 from being taken for an option.
    for (int i = 0; i < qStroke.nMoves; ++i)
        q << "sleep" << sPause << "mousemove_relative" << "--" << QString::number(qStroke.qStep.x())
          << QString::number(qStroke.qStep.y());
    q << "mouseup" << QString::number(qStroke.nButton);
    // Keys go up in reverse order: ctrl, shift pressed means shift, ctrl released.
    for (auto it = qStroke.qKeys.crbegin(); it != qStroke.qKeys.crend(); ++it)
        q << "keyup" << *it;
    return Run(q, nSettleMs);
}

} // namespace XPointer
