// Runs of the unstructured module with the stand-in solver of tests/solvers:
// started through the simulation's process, killed, or asked to stop and
// save through its instruction file, on this machine and on a real OpenSSH
// server started here; the run actions follow the process state.
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "remote/sshtypes.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testenv.h"
#include "support/testmodule.h"
#include "support/testsshserver.h"
#include "support/testunsmodule.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

// QIcon has no comparison operator, so icons are compared by their pixels. Both sides have to be
// rendered at the same size for equal icons to give equal images.
QImage IconImage(const QIcon& qIcon)
{
    return qIcon.pixmap(16, 16).toImage();
}

// A file that is missing or cannot be opened gives the same empty array as an empty file, so a
// check against expected text simply fails.
QByteArray ReadAll(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray();
}

// The user of key logins: root when the test runs as root, else its own user.
QString KeyUser()
{
    if (::geteuid() == 0)
        return "root";
    // getpwuid() returns null when the user id has no entry; the name is then empty.
    const passwd* pUser = ::getpwuid(::geteuid());
    return pUser ? QString::fromLocal8Bit(pUser->pw_name) : QString();
}

} // namespace

// Fixture that shares one window and one module among the tests, while the scripted prompt is
// renewed for each. Tests get their simulations from NewActive(), which records the ids so that
// cleanup() can end and discard them even after a failed check.
class TestUnstructuredRuns : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    QTemporaryDir m_qDir;
    // Owned here as a raw pointer: created in initTestCase() and deleted in cleanupTestCase(),
    // after the window is gone and the module list no longer holds it.
    CUnsTestModule* m_pModule = nullptr;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    // Ids of the simulations the current test created; cleanup() empties the list.
    QVector<qint64> m_qOpened;
    // Stays -1 until initTestCase() has built the window and can ask for its active viewer.
    qint64 m_nView = -1;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }

    // A new simulation of the module, active in the window's view.
    CUnsTestSimulation* NewActive()
    {
        const qint64 nId = m_pModule->CreateSimulation();
        m_qOpened << nId;
        // The window's slot carries no id, so the manager has to know the new active simulation
        // before the slot is called.
        Manager()->SetActiveSimulationId(m_nView, nId);
        m_pWindow->SlotActiveSimulationChanged();
        return CUnsTestModule::Of(Manager()->GetSimulation(nId));
    }

    // Icon and stop action must agree. This is not the negation of ShowsStopped(): a running icon
    // with a disabled stop action satisfies neither, so half-updated actions fail both checks.
    bool ShowsRunning() const
    {
        return IconImage(m_pModule->StartAction()->icon()) == IconImage(QIcon(":/Icons/running.png")) &&
               m_pModule->StopAction()->isEnabled();
    }
    bool ShowsStopped() const
    {
        return IconImage(m_pModule->StartAction()->icon()) == IconImage(QIcon(":/Icons/start.ico")) &&
               !m_pModule->StopAction()->isEnabled();
    }

    // Starts the stand-in in the folder (on the computer) through the start action.
    void Start(CUnsTestSimulation* pSimulation, const QString& sFolder, qint64 nServerId = -1)
    {
        // Folder and computer have to be in place before the trigger, because the action takes no
        // arguments of its own.
        m_pModule->m_sRunDirectory = sFolder;
        m_pModule->m_nServerId = nServerId;
        m_pModule->StartAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(pSimulation->IsRunning(), 20000);
        // The running state alone only tells that the process was launched. The first output shows
        // that the solver itself is at work, so a following Stop() meets a live run.
        QTRY_VERIFY_WITH_TIMEOUT(!Manager()->GetProcessOutput(pSimulation->GetId()).isEmpty(), 20000);
    }

    // The answer is queued before the trigger because the menu asks for it while the action runs.
    // Choices count the menu entries from zero: 0 kills the run, 1 saves and stops, -1 closes the
    // menu without a choice.
    void Stop(int nChoice)
    {
        m_pPrompt->m_qMenuChoices << nChoice;
        m_pModule->StopAction()->trigger();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        // Has to come before the first QSettings is made: the clear() below then empties settings
        // in the temporary folder instead of those of the user running the test.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        qRegisterMetaType<QProcess::ProcessState>("QProcess::ProcessState");
        m_pModule = new CUnsTestModule;
        // The modules join the list before the window is built, so that they are already there
        // when it is constructed.
        CModuleInterface::GetModuleList() << new CTestModule(0, "Kovra", true) << m_pModule;
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->show();
        m_nView = m_pWindow->GetActiveViewerId();
    }

    void init() { m_pPrompt = std::make_unique<CScriptedPrompt>(); }

    void cleanup()
    {
        for (qint64 nId : m_qOpened) {
            // A simulation is discarded only once its process has ended. The kill does not have to
            // take effect at once; the wait below keeps the event loop turning until the manager
            // reports the end.
            if (Manager()->IsProcessRunning(nId))
                Manager()->KillProcess(nId);
            QTRY_VERIFY_WITH_TIMEOUT(!Manager()->IsProcessRunning(nId), 20000);
            Manager()->DiscardSimulation(nId);
        }
        m_qOpened.clear();
        // Delivers pending deleteLater() requests now, for all objects, so that nothing from this
        // test is left to be destroyed during the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pPrompt.reset();
    }

    void cleanupTestCase()
    {
        // The window goes first, then the list entry, then the module itself, so that neither of
        // them is left with a pointer to a deleted module.
        m_pWindow.reset();
        CModuleInterface::GetModuleList().removeAll(m_pModule);
        delete m_pModule;
    }

    // "Stop Run (save data)" writes "stop" into the run's instruction file,
    // the solver saves and ends, and the start action comes back.
    void stopAndSaveLocally()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        m_pModule->UpdateActionStates(m_nView, pSimulation->GetId());
        QVERIFY(ShowsStopped());
        const QString sRun = m_qDir.filePath("local");
        QVERIFY(QDir().mkpath(sRun));
        // The old text is longer than the new one to prove that the file is replaced as a whole.
        // Writing "stop" and a newline over its first five bytes would leave "der instruction that
        // is longer" behind it, and the exact comparison further down would fail.
        QFile qOld(sRun + "/standin.ins");
        QVERIFY(qOld.open(QIODevice::WriteOnly));
        qOld.write("an older instruction that is longer\n");
        qOld.close();

        Start(pSimulation, sRun);
        QVERIFY(m_pModule->m_qCalls.contains(QString("run dialog %1").arg(pSimulation->GetId())));
        QVERIFY(ShowsRunning());
        // A second start while it runs does nothing.
        m_pModule->m_qCalls.clear();
        m_pModule->StartAction()->trigger();
        QVERIFY(m_pModule->m_qCalls.isEmpty());

        // The menu closed without a choice changes nothing.
        Stop(-1);
        // The whole list is compared, so this also shows that the ignored second start raised no
        // message.
        QCOMPARE(m_pPrompt->m_qMessages,
                 QStringList{"M:Kill Run (without saving data)|Stop Run (save data)"});
        QVERIFY(pSimulation->IsRunning());
        QCOMPARE(ReadAll(sRun + "/standin.ins"), QByteArray("an older instruction that is longer\n"));

        Stop(1);
        // Read without waiting: the instruction has to be on disk by the time the triggered action
        // returns.
        QCOMPARE(ReadAll(sRun + "/standin.ins"), QByteArray("stop\n"));
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 20000);
        QVERIFY(ReadAll(sRun + "/standin.result").startsWith("stopped at iteration"));
        QVERIFY(Manager()->GetProcessOutput(pSimulation->GetId()).contains("data saved"));
        QVERIFY(ShowsStopped());
        // Hidden files are listed too, so a temporary file left over from writing the instruction
        // would be noticed. The names come sorted, which fixes the order of the expected list.
        QCOMPARE(QDir(sRun).entryList(QDir::Files | QDir::Hidden), (QStringList{"standin.ins", "standin.result"}));
        // One message for each of the two menus, hence no error among them.
        QCOMPARE(m_pPrompt->m_qMessages.size(), 2);
    }

    void killWritesNothing()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        const QString sRun = m_qDir.filePath("kill");
        QVERIFY(QDir().mkpath(sRun));
        Start(pSimulation, sRun);
        Stop(0);
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 20000);
        QVERIFY(ShowsStopped());
        // Neither an instruction nor a result: the killed solver had no chance to save.
        QVERIFY(QDir(sRun).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // Nothing to stop any more: no menu.
        m_pPrompt->m_qMessages.clear();
        // ShowsStopped() has just found this action disabled, and triggering a disabled QAction
        // does nothing.
        m_pModule->StopAction()->trigger();
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
    }

    // Instruction files that cannot be written are reported and leave nothing behind.
    void instructionWriteFailures()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        const QString sRun = m_qDir.filePath("taken");
        // A folder where the instruction file belongs: the file cannot take its place.
        QVERIFY(QDir().mkpath(sRun + "/standin.ins"));
        Start(pSimulation, sRun);
        Stop(1);
        // The menu itself is logged first, so the error is the last message, not the only one.
        QCOMPARE(m_pPrompt->m_qMessages.last(),
                 QString("C:Error:Failed to open instruction file for writing (%1/standin.ins)").arg(sRun));
        QVERIFY(QFileInfo(sRun + "/standin.ins").isDir());
        // The filter lists files only, so the folder named standin.ins does not appear and the
        // expected list is empty.
        QCOMPARE(QDir(sRun).entryList(QDir::Files | QDir::Hidden), QStringList());
        // A failed instruction leaves the run going, so it has to be killed before the same
        // simulation can start again.
        QVERIFY(pSimulation->IsRunning());
        Stop(0);
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 20000);

        // A run without a folder writes nothing at the file-system root.
        m_pPrompt->m_qMessages.clear();
        const QString sCurrent = QDir::currentPath();
        // With no folder given, the solver may work in the current one. That is moved to the
        // temporary folder during the start, and put back afterwards.
        QVERIFY(QDir::setCurrent(m_qDir.path()));
        Start(pSimulation, QString());
        QVERIFY(QDir::setCurrent(sCurrent));
        Stop(1);
        // The empty folder plus "/standin.ins" gives a path at the root. This part also runs as
        // root, who could write there, so the refusal cannot rest on file permissions.
        QCOMPARE(m_pPrompt->m_qMessages.last(),
                 QString("C:Error:Failed to open instruction file for writing (/standin.ins)"));
        QVERIFY(!QFileInfo::exists("/standin.ins"));
        Stop(0);
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 20000);

        // Root is not held back by permission bits. The skip stands this late so that the cases
        // above are still checked for root.
        if (::geteuid() == 0)
            QSKIP("running as root: a read-only folder can still be written");
        const QString sLocked = m_qDir.filePath("locked");
        QVERIFY(QDir().mkpath(sLocked));
        Start(pSimulation, sLocked);
        // Locked only after the start, so the solver begins in a normal folder. Read and enter
        // rights remain for the listing below, but no new file can be created.
        QVERIFY(QFile::setPermissions(sLocked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        Stop(1);
        // Restored before the checks, since a failing check returns at once and would leave the
        // folder locked.
        QFile::setPermissions(sLocked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(m_pPrompt->m_qMessages.last(),
                 QString("C:Error:Failed to open instruction file for writing (%1/standin.ins)").arg(sLocked));
        QVERIFY(QDir(sLocked).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Only the active simulation's state moves the run actions; Starting
    // already counts as running.
    void stateSignals()
    {
        // The second NewActive() call takes over the active place, which leaves this simulation
        // inactive. No process is started in this test; the state signals are emitted by hand.
        CUnsTestSimulation* pOther = NewActive();
        CUnsTestSimulation* pActive = NewActive();
        m_pModule->UpdateActionStates(m_nView, pActive->GetId());
        QVERIFY(ShowsStopped());
        emit Manager()->SignalSimulationProcessStateChanged(pOther->GetId(), QProcess::Running);
        QVERIFY(ShowsStopped());
        emit Manager()->SignalSimulationProcessStateChanged(pActive->GetId(), QProcess::Starting);
        QVERIFY(ShowsRunning());
        // The end of another run must not switch the actions back while the active one counts as
        // running.
        emit Manager()->SignalSimulationProcessStateChanged(pOther->GetId(), QProcess::NotRunning);
        QVERIFY(ShowsRunning());
        emit Manager()->SignalSimulationProcessStateChanged(pActive->GetId(), QProcess::NotRunning);
        QVERIFY(ShowsStopped());
        // The next refresh of the actions asks the simulation itself.
        emit Manager()->SignalSimulationProcessStateChanged(pActive->GetId(), QProcess::Running);
        // The signal said Running, but no process exists, so the refresh has to return to the
        // stopped state.
        m_pModule->UpdateActionStates(m_nView, pActive->GetId());
        QVERIFY(ShowsStopped());
    }

    // The same run on a remote computer: the instruction goes over SFTP;
    // a computer that cannot be reached is reported.
    void remoteRun()
    {
        // Declared before the server, so the folder with its keys is removed only after the server
        // object is destroyed.
        QTemporaryDir qServerDir;
        const QString sKey = qServerDir.filePath("id_test");
        if (CTestSshServer::RunTool("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", sKey}) != 0)
            QSKIP("ssh-keygen cannot make a key");
        QFile::copy(sKey + ".pub", qServerDir.filePath("authorized_keys"));
        // QTemporaryDir opens its folder to the owner alone. Others may now read and enter it, but
        // not write.
        QFile::setPermissions(qServerDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                     QFileDevice::ExeOther);
        CTestSshServer qServer;
        QString sError;
        if (!qServer.Start(qServerDir.filePath("sshd"), qServerDir.filePath("authorized_keys"), false, sError))
            QSKIP(qPrintable("the test OpenSSH server cannot start: " + sError));
        const QString sKnownHosts = qServerDir.filePath("known_hosts");
        QFile qKnown(sKnownHosts);
        QVERIFY(qKnown.open(QIODevice::WriteOnly));
        qKnown.write(QString("[127.0.0.1]:%1 %2\n").arg(qServer.Port()).arg(qServer.HostPublicKey()).toUtf8());
        qKnown.close();
        // Set before the first connection, so that the server's key is already known. A question
        // about it would add to the messages counted below.
        SSshConnectionParameters::SetDefaultKnownHostsFile(sKnownHosts);
        CPreferences& qPreferences = CPreferences::Instance();
        // The 21 in these names is the server id later passed to Start(); the two have to match.
        qPreferences.SetString("Remote.21.Name", "test", QString());
        qPreferences.SetString("Remote.21.Host", "127.0.0.1", QString());
        qPreferences.SetInt("Remote.21.Port", qServer.Port(), 0);
        qPreferences.SetString("Remote.21.User", KeyUser(), QString());
        qPreferences.SetInt("Remote.21.AuthenticationType", 1, 0);
        qPreferences.SetString("Remote.21.KeyFile", sKey, QString());

        QTemporaryDir qRun;
        QFile::setPermissions(qRun.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther);
        CUnsTestSimulation* pSimulation = NewActive();
        Start(pSimulation, qRun.path(), 21);
        // Waited for, unlike in the local test, because the actions may follow the remote process
        // a little later.
        QTRY_VERIFY_WITH_TIMEOUT(ShowsRunning(), 20000);
        QVERIFY(Manager()->GetProcessOutput(pSimulation->GetId()).first().startsWith("pid "));
        Stop(1);
        // The single message is the menu; a connection or write error would be a second one and is
        // printed on failure.
        QVERIFY2(m_pPrompt->m_qMessages.size() == 1, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        // The server runs on this machine, so what was sent over SFTP can be read straight from
        // the local folder.
        QCOMPARE(ReadAll(qRun.filePath("standin.ins")), QByteArray("stop\n"));
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 30000);
        QVERIFY(ReadAll(qRun.filePath("standin.result")).startsWith("stopped at iteration"));
        QTRY_VERIFY_WITH_TIMEOUT(ShowsStopped(), 20000);

        // The computer goes away while the solver runs on it.
        QVERIFY(QFile::remove(qRun.filePath("standin.ins")));
        Start(pSimulation, qRun.path(), 21);
        // Only the stored port changes; the server and the solver carry on. The next instruction
        // therefore finds nobody listening when it connects, while the run still counts as running
        // and can be killed.
        qPreferences.SetInt("Remote.21.Port", CTestSshServer::FreePort(), 0);
        Stop(1);
        QCOMPARE(m_pPrompt->m_qMessages.last(), QString("C:Connection:Failed to connect to remote server"));
        QVERIFY(!QFileInfo::exists(qRun.filePath("standin.ins")));
        QVERIFY(pSimulation->IsRunning());
        Stop(0);
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 30000);
        qPreferences.RemovePack("Remote.21");
        qServer.Stop();
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestUnstructuredRuns>(argc, argv);
}
#include "tst_unstructuredruns.moc"
