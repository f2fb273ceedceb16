// The Tirsa run dialog against a real OpenSSH server started by the test
// (one reachable remote computer, one port nobody listens on): loading that
// writes nothing, changes stored at once and outside undo, Cancel, the
// visibility rule, the remote-process total, the choosers, grid uploads into
// the working directory's "grids" folder and remote grid choices, the checks
// of Start in their order, and the continue/restart question over local and
// remote save folders.
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "modules/tirsa/tirsarundialog.h"
#include "modules/tirsa/tirsasimulation.h"
#include "remote/remotebrowser.h"
#include "remote/sshtypes.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "solution/solutionmanager.h"
#include "support/filesha256.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/testsshcomputers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// View id under which init() registers each new simulation with the manager.
const qint64 s_nTirsaDialogView = 1;
const qint64 s_nTirsaDialogServer = 61;
// This record is written to the preferences like the other one, but its port comes from
// FreePort(), so a connection attempt fails. That differs from ids 98 and 99 in the tests below,
// which have no record in the preferences at all.
const qint64 s_nTirsaDialogDeadServer = 62;
STestSshComputers* g_pTirsaDialogServers = nullptr;

// True only when the file opened and the full byte count was written. WriteOnly empties a file
// that already exists, which gridTable() needs when it writes its mesh a second time. Missing
// parent folders are not made, so callers create them first. The file is closed when qFile leaves
// the scope.
bool WriteTirsaDialogFile(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

// Builds keys such as "Remote.61.Host" from the id; cleanupTestCase() removes the same "Remote.61"
// pack again. The key file is read from g_pTirsaDialogServers, so main() must have set that
// pointer and started the servers before this is called.
void SetTirsaDialogComputer(qint64 nId, const QString& sName, int nPort)
{
    CPreferences& qPreferences = CPreferences::Instance();
    const QString s = QString("Remote.%1.").arg(nId);
    qPreferences.SetString(s + "Name", sName, QString());
    qPreferences.SetString(s + "Host", "127.0.0.1", QString());
    qPreferences.SetInt(s + "Port", nPort, 0);
    qPreferences.SetString(s + "User", STestSshComputers::KeyUser(), QString());
    qPreferences.SetInt(s + "AuthenticationType", 1, 0);
    qPreferences.SetString(s + "KeyFile", g_pTirsaDialogServers->sPlainKey, QString());
}

// Plays the remote browser: records its title and start folder, then goes
// to a folder and selects an entry there (an empty entry cancels).
class CTirsaBrowserPlayer
{
public:
    // The hook keeps copies of both texts but only the address of this object, so the player has
    // to stay alive while the browser runs. The tests therefore create it in a block of its own
    // around the button click.
    CTirsaBrowserPlayer(const QString& sFolder, const QString& sEntry)
    {
        CRemoteBrowser::SetRunHook([this, sFolder, sEntry](CRemoteBrowser& q) {
            // Recorded before any navigation, so m_qSeen holds the folder the dialog opened the
            // browser with, for example "Select Working Directory:" followed by the folder and a
            // slash.
            m_qSeen << q.windowTitle() + ":" + q.GetCurrentPath();
            if (sEntry.isEmpty())
                return int(QDialog::Rejected);
            auto* pPath = q.findChild<QLineEdit*>("m_pPathE");
            pPath->setText(sFolder);
            // setText() alone does not count as entering a path, so Return is sent as a user
            // would. The list is searched straight afterwards, which means the new folder has to
            // be listed by the time keyClick() returns.
            QTest::keyClick(pPath, Qt::Key_Return);
            auto* pList = q.findChild<QListWidget*>("m_pList");
            const QList<QListWidgetItem*> qFound = pList->findItems(sEntry, Qt::MatchExactly);
            // With no match or several matches the selection is left as it is, and the select
            // button is pressed all the same. The caller then gets whatever result the browser
            // arrived at.
            if (qFound.size() == 1) {
                pList->clearSelection();
                qFound.first()->setSelected(true);
            }
            q.findChild<QPushButton*>("m_pSelectB")->click();
            return q.result();
        });
    }
    // Puts an empty hook in place, so that no later browser calls into a player that no longer
    // exists.
    ~CTirsaBrowserPlayer() { CRemoteBrowser::SetRunHook(CRemoteBrowser::RunHook()); }
    QStringList m_qSeen;
};

} // namespace

// Fixture for one dialog and one simulation per test. A test usually fills the simulation first,
// calls Open(), works the widgets by object name, and then compares the simulation's stored values
// and the messages recorded by the prompt. Renaming a widget or an auto-connected slot of the
// dialog therefore has to be repeated here.
class TestTirsaRunDialog : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    // Handed to the manager in init() and given up through DiscardSimulation() in cleanup(); the
    // test does not delete it itself, unlike m_pPrompt.
    CTirsaSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_sRun;
    QString m_sSolver;
    std::unique_ptr<CTirsaRunDialog> m_pDialog;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    template <class T> T* Child(const char* szName) const { return m_pDialog->findChild<T*>(szName); }

    // Creates the item through the simulation and looks it up again by id; the item must be a
    // CUnsBlock, as the cast result is used directly. Blocks have to be added before Open(), which
    // fills the grid table: the first one added is row 0.
    CUnsBlock* AddBlock(const QString& sName, const QString& sLocal, const QString& sRemote)
    {
        const qint64 nId = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        auto* pBlock = dynamic_cast<CUnsBlock*>(m_pSimulation->FindItem(nId, -1));
        pBlock->SetText(0, sName);
        pBlock->SetString("Grid.AbsoluteFileName", sLocal, QString());
        pBlock->SetString("Grid.RemoteFileName", sRemote, QString());
        return pBlock;
    }

    // Switches the simulation to remote and stores both lists. They belong together by position:
    // ids {61, 99} with counts {2, 7} give computer 61 two processes and computer 99 seven.
    void Remote(const QVector<qint64>& qIds, const QVector<qint64>& qCounts)
    {
        m_pSimulation->SetBool("Run.IsRemoteServer", true, false);
        m_pSimulation->SetIntVector("Run.RemoteServerIdList", qIds, {});
        m_pSimulation->SetIntVector("Run.RemoteServerProcessCountList", qCounts, {});
    }

    // Loads the dialog from what the simulation holds at this moment, so values a test wants to
    // see in the widgets are stored beforehand. An earlier dialog is destroyed when the new one
    // takes its place.
    void Open()
    {
        m_pDialog = std::make_unique<CTirsaRunDialog>();
        m_pDialog->LoadSimulation(m_nSimulationId);
    }

    // Changes a line edit as a finished user entry. QLineEdit::setText() does not emit
    // editingFinished, so the dialog's slot is called by its name: "m_pSolverPathE" becomes
    // "on_m_pSolverPathE_editingFinished". Tests that want text typed but not confirmed call
    // setText() on the edit instead.
    void SetEdit(const char* szName, const QString& sText)
    {
        Child<QLineEdit>(szName)->setText(sText);
        QMetaObject::invokeMethod(m_pDialog.get(), QString("on_%1_editingFinished").arg(szName).toLatin1().constData());
    }

    // Column 0 holds the button that uploads the local grid, column 1 the one that browses for a
    // remote grid. QVERIFY returns from this helper only: the test is marked as failed, but its
    // function goes on after the call.
    void PressGridButton(int nRow, int nColumn)
    {
        QWidget* pCell = Child<QTableWidget>("m_pLocalRemoteGridTable")->cellWidget(nRow, nColumn);
        QVERIFY(pCell);
        pCell->findChild<QPushButton*>()->click();
    }

    // What the dialog itself said: the connection layer reports its own
    // failures besides.
    QStringList DialogMessages() const
    {
        QStringList q;
        // The two prefixes end in a colon after the full title, so the dialog's own
        // "C:Connection:Failed to connect to remote server" is kept while "C:Connection Failed:"
        // is dropped.
        for (const QString& s : m_pPrompt->m_qMessages)
            if (!s.startsWith("C:Connection Failed:") && !s.startsWith("C:Channel Error:"))
                q << s;
        return q;
    }

    // Presses Start; true when the dialog accepted.
    bool Start()
    {
        // The spy has to exist before the click, because the checks, the menu and the acceptance
        // all happen inside click(). For the same reason a menu answer must be queued before
        // Start() is called.
        QSignalSpy qAccepted(m_pDialog.get(), &QDialog::accepted);
        Child<QPushButton>("m_pStartB")->click();
        return qAccepted.count() == 1;
    }

private slots:
    void initTestCase()
    {
        CGridManager::Instance();
        CSolutionManager::Instance();
        // Only ids 61 and 62 get a record. The tests use 98 and 99 for computers that are gone
        // from the preferences, so those ids must stay unused here.
        SetTirsaDialogComputer(s_nTirsaDialogServer, "nodeA", g_pTirsaDialogServers->qServerA.Port());
        SetTirsaDialogComputer(s_nTirsaDialogDeadServer, "nowhere", CTestSshServer::FreePort());
        // Connections that name no file of their own then look up the server's host key in the
        // test's list.
        SSshConnectionParameters::SetDefaultKnownHostsFile(g_pTirsaDialogServers->sKnownHosts);
    }

    void cleanupTestCase()
    {
        CPreferences::Instance().RemovePack(QString("Remote.%1").arg(s_nTirsaDialogServer));
        CPreferences::Instance().RemovePack(QString("Remote.%1").arg(s_nTirsaDialogDeadServer));
    }

    // Runs before each test and before each data row. The new prompt starts without messages or
    // queued answers, which matters because many tests compare the complete message list.
    void init()
    {
        m_pPrompt = new CScriptedPrompt;
        m_pSimulation = new CTirsaSimulation;
        m_nSimulationId = Manager()->AddSimulation(m_pSimulation, s_nTirsaDialogView);
        m_pDir = std::make_unique<QTemporaryDir>();
        // QTemporaryDir creates its folder for the owner alone, while the SSH login may belong to
        // another user. The outer folder has to be opened as well as "run", since a path can only
        // be followed through folders that user may enter.
        QFile::setPermissions(m_pDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        m_sRun = m_pDir->filePath("run");
        QVERIFY(QDir().mkdir(m_sRun));
        QFile::setPermissions(m_sRun, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther);
        // The solver only has to exist as a file. It is not started by these tests: the one that
        // calls BuildRunCommand() is refused while the run's folders are laid out.
        m_sSolver = m_pDir->filePath("tirsa-solver.sh");
        QVERIFY(WriteTirsaDialogFile(m_sSolver, "#!/bin/sh\nexit 0\n"));
        // With both paths valid from the beginning, a Start check fails only because of what the
        // test itself changed.
        m_pSimulation->SetString("Run.WorkingDirectory", m_sRun, QString());
        m_pSimulation->SetString("Run.SolverPath", m_sSolver, QString());
    }

    // The dialog goes before the simulation it shows. Deferred deletions are delivered by hand, as
    // no event loop is running here to carry them out, and only then is the folder removed with
    // its contents. The prompt is deleted last, so it outlives the dialog and the simulation.
    void cleanup()
    {
        m_pDialog.reset();
        Manager()->DiscardSimulation(m_nSimulationId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pDir.reset();
        delete m_pPrompt;
    }

    // Loading shows the stored values, also those a widget cannot show,
    // and writes nothing back.
    void loadWritesNothing_data()
    {
        QTest::addColumn<qint64>("nCount");
        QTest::addColumn<qint64>("nBalance");
        QTest::addColumn<bool>("bRemote");
        QTest::newRow("defaults") << qint64(1) << qint64(1) << false;
        QTest::newRow("stored values") << qint64(6) << qint64(2) << true;
        // Here both widget comparisons below are skipped, and the row rests on the unchanged
        // bytes: a widget that corrects 0 or 7 to its own range must not pass the corrected value
        // on to the simulation.
        QTest::newRow("values out of the widgets' ranges") << qint64(0) << qint64(7) << false;
    }

    void loadWritesNothing()
    {
        QFETCH(qint64, nCount);
        QFETCH(qint64, nBalance);
        QFETCH(bool, bRemote);
        AddBlock("wing", "/home/u/wing.cgns", "/remote/wing.cgns");
        m_pSimulation->SetInt("Run.ProcessCount", nCount, 1);
        m_pSimulation->SetInt("Run.PerformanceBalance", nBalance, 1);
        m_pSimulation->SetBool("Run.IsRemoteServer", bRemote, false);
        // Taken after the last stored value and before Open(), so a difference in the bytes can
        // only come from loading. Comparing the whole pack also catches a key that loading would
        // add with its default value.
        const QByteArray qBefore = m_pSimulation->CDataPack::Serialize();
        Open();
        QCOMPARE(m_pDialog->GetSimulationId(), m_nSimulationId);
        QCOMPARE(m_pSimulation->CDataPack::Serialize(), qBefore);
        QCOMPARE(m_pDialog->windowTitle(), QString("Start Run"));
        if (nCount >= 1)
            QCOMPARE(Child<QSpinBox>("m_pProcessCountE")->value(), int(nCount));
        if (nBalance <= 2)
            QCOMPARE(Child<QComboBox>("m_pPerformanceBalanceCB")->currentIndex(), int(nBalance));
        QCOMPARE(Child<QComboBox>("m_pServerCB")->currentIndex(), bRemote ? 1 : 0);
        QCOMPARE(Child<QLineEdit>("m_pWorkingDirectoryE")->text(), m_sRun);
        QCOMPARE(Child<QLineEdit>("m_pSolverPathE")->text(), m_sSolver);
        QCOMPARE(m_pDialog->GridEdit(0, 0)->text(), QString("/home/u/wing.cgns"));
        QVERIFY(m_pDialog->GridEdit(0, 0)->isReadOnly());
        QCOMPARE(m_pDialog->GridEdit(0, 1)->text(), QString("/remote/wing.cgns"));
        // A placeholder is drawn only while the edit is empty, so the stored remote path hides it
        // here; the property is compared directly.
        QCOMPARE(m_pDialog->GridEdit(0, 1)->placeholderText(), QString("/home/u/wing.cgns"));
        // No simulation: the dialog rejects itself.
        CTirsaRunDialog qNone;
        qNone.LoadSimulation(987654);
        QCOMPARE(qNone.GetSimulationId(), qint64(-1));
        QCOMPARE(qNone.result(), int(QDialog::Rejected));
    }

    // Every change is stored at once and outside undo; Cancel keeps the
    // values and the continue flag. The rows follow the server choice.
    void changesAndVisibility()
    {
        // Set so that the check after Cancel can tell an untouched flag from one that was reset.
        m_pSimulation->SetContinueRun(true);
        // Computer 99 is gone from the preferences: its count is left out,
        // and a missing count adds nothing.
        m_pSimulation->SetIntVector("Run.RemoteServerIdList", {s_nTirsaDialogServer, 99, s_nTirsaDialogDeadServer}, {});
        // By position, 3 belongs to the known computer, 5 to computer 99, and the third computer
        // has no count. The total is therefore 3 + 0 + 0, and the combo box shows "Remote (3
        // processes)".
        m_pSimulation->SetIntVector("Run.RemoteServerProcessCountList", {3, 5}, {});
        Open();
        QCOMPARE(Child<QComboBox>("m_pServerCB")->itemText(1), QString("Remote (3 processes)"));
        QVERIFY(!Child<QPushButton>("m_pServerB")->isEnabled());
        // The dialog is never shown, so isVisible() would be false for all its children.
        // isHidden() tells whether the widget itself was hidden, which is what the visibility rule
        // sets.
        QVERIFY(Child<QTableWidget>("m_pLocalRemoteGridTable")->isHidden());
        QVERIFY(!Child<QSpinBox>("m_pProcessCountE")->isHidden());
        QVERIFY(Child<QSpinBox>("m_pThreadE")->isHidden());

        const int nUndo = m_pSimulation->GetUndoCount();
        // setCurrentIndex() and setValue() emit their change signals like a user's action, so the
        // value has to be in the simulation as soon as the call returns.
        Child<QComboBox>("m_pServerCB")->setCurrentIndex(1);
        QVERIFY(m_pSimulation->GetBool("Run.IsRemoteServer", false));
        QVERIFY(Child<QPushButton>("m_pServerB")->isEnabled());
        QVERIFY(!Child<QTableWidget>("m_pLocalRemoteGridTable")->isHidden());
        QVERIFY(Child<QSpinBox>("m_pProcessCountE")->isHidden());
        QVERIFY(Child<QSpinBox>("m_pThreadE")->isHidden());
        Child<QComboBox>("m_pServerCB")->setCurrentIndex(0);
        Child<QSpinBox>("m_pProcessCountE")->setValue(12);
        // The thread count is hidden for both server choices, yet a change of its value is still
        // stored, as the check after Cancel shows.
        Child<QSpinBox>("m_pThreadE")->setValue(3);
        Child<QComboBox>("m_pPerformanceBalanceCB")->setCurrentIndex(2);
        SetEdit("m_pSolverPathE", "/opt/tirsa");
        SetEdit("m_pWorkingDirectoryE", "/scratch/case");
        // Typed but not confirmed: not stored.
        Child<QLineEdit>("m_pWorkingDirectoryE")->setText("/scratch/other");
        Child<QPushButton>("m_pCancelB")->click();
        QCOMPARE(m_pDialog->result(), int(QDialog::Rejected));
        // The values 12, 3 and 2 all differ from the fallback 1 passed to GetInt(), so a key that
        // was never stored would fail these comparisons. The working directory is "/scratch/case",
        // the last confirmed text, not the one typed after it.
        QCOMPARE(m_pSimulation->GetInt("Run.ProcessCount", 1), qint64(12));
        QCOMPARE(m_pSimulation->GetInt("Run.ThreadPerRank", 1), qint64(3));
        QCOMPARE(m_pSimulation->GetInt("Run.PerformanceBalance", 1), qint64(2));
        QCOMPARE(m_pSimulation->GetString("Run.SolverPath", QString()), QString("/opt/tirsa"));
        QCOMPARE(m_pSimulation->GetString("Run.WorkingDirectory", QString()), QString("/scratch/case"));
        QVERIFY(!m_pSimulation->GetBool("Run.IsRemoteServer", false));
        QVERIFY(m_pSimulation->IsContinueRun());
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo);
    }

    // The server dialog replaces both lists and the total.
    void remoteServers()
    {
        Remote({s_nTirsaDialogServer}, {2});
        Open();
        QCOMPARE(Child<QComboBox>("m_pServerCB")->itemText(1), QString("Remote (2 processes)"));
        // Cancelled: nothing changes.
        m_pPrompt->m_qDialogRunners << [](QDialog&) { return int(QDialog::Rejected); };
        Child<QPushButton>("m_pServerB")->click();
        QCOMPARE(m_pSimulation->GetIntVector("Run.RemoteServerIdList", {}), QVector<qint64>{s_nTirsaDialogServer});
        // Finds the rows by computer name, as their order is not what the test is about. "nowhere"
        // gets 4 processes and the rest 0. Computers with 0 are left out of the stored lists, so
        // computer 61 disappears, the lists become {62} and {4}, and the total changes from 2 to
        // 4.
        m_pPrompt->m_qDialogRunners << [](QDialog& qDialog) {
            auto* pTable = qDialog.findChild<QTableWidget*>();
            for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
                if (auto* pSpin = qobject_cast<QSpinBox*>(pTable->cellWidget(nRow, 1)))
                    pSpin->setValue(pTable->item(nRow, 0)->text() == "nowhere" ? 4 : 0);
            QMetaObject::invokeMethod(&qDialog, "on_m_pOKB_clicked");
            return int(QDialog::Accepted);
        };
        Child<QPushButton>("m_pServerB")->click();
        QVERIFY2(m_pPrompt->m_qMessages.contains("R:CServerProcessDialog:Remote Servers"),
                 qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(m_pSimulation->GetIntVector("Run.RemoteServerIdList", {}), QVector<qint64>{s_nTirsaDialogDeadServer});
        QCOMPARE(m_pSimulation->GetIntVector("Run.RemoteServerProcessCountList", {}), QVector<qint64>{4});
        QCOMPARE(Child<QComboBox>("m_pServerCB")->itemText(1), QString("Remote (4 processes)"));
    }

    // Local choosers go through the prompt layer, remote ones through the
    // remote browser; without a usable computer a remote one is refused.
    void choosers()
    {
        Open();
        m_pPrompt->m_qFolders << "/chosen/run";
        // One file is queued for two clicks on the solver button. The second click finds the queue
        // empty, which the prompt answers like a cancelled chooser.
        m_pPrompt->m_qFiles << "/chosen/tirsa";
        Child<QPushButton>("m_pWorkingDirectoryB")->click();
        Child<QPushButton>("m_pSolverPathB")->click();
        QCOMPARE(m_pPrompt->m_qMessages.size(), 2);
        QVERIFY(m_pPrompt->m_qMessages[0].startsWith("D:Select Working Directory:"));
        QVERIFY(m_pPrompt->m_qMessages[1].startsWith("O:Select Tirsa Solver Path:"));
        QCOMPARE(m_pSimulation->GetString("Run.WorkingDirectory", QString()), QString("/chosen/run"));
        QCOMPARE(m_pSimulation->GetString("Run.SolverPath", QString()), QString("/chosen/tirsa"));
        // A cancelled chooser changes nothing.
        Child<QPushButton>("m_pSolverPathB")->click();
        QCOMPARE(m_pSimulation->GetString("Run.SolverPath", QString()), QString("/chosen/tirsa"));

        // Remote, with the chosen computer gone from the preferences.
        m_pPrompt->m_qMessages.clear();
        // Stored directly in the simulation while the dialog is open, without going through the
        // server dialog.
        m_pSimulation->SetIntVector("Run.RemoteServerIdList", {99}, {});
        Child<QComboBox>("m_pServerCB")->setCurrentIndex(1);
        Child<QPushButton>("m_pWorkingDirectoryB")->click();
        Child<QPushButton>("m_pSolverPathB")->click();
        QCOMPARE(m_pPrompt->m_qMessages, (QStringList{"C:Remote Server:Please first select the remote server(s)",
                                                       "C:Remote Server:Please first select the remote server(s)"}));

        // Remote, on the server: the browser starts at the edit's text.
        m_pPrompt->m_qMessages.clear();
        // The list had no reachable computer when the dialog was loaded, so the choosers below
        // work only if the dialog reads the ids at the click and does not keep those from loading.
        m_pSimulation->SetIntVector("Run.RemoteServerIdList", {s_nTirsaDialogServer}, {});
        // Set to the parent of the run folder, so that "run" is an entry the player can select
        // there.
        SetEdit("m_pWorkingDirectoryE", m_pDir->path());
        {
            CTirsaBrowserPlayer qPlayer(m_pDir->path(), "run");
            Child<QPushButton>("m_pWorkingDirectoryB")->click();
            QCOMPARE(qPlayer.m_qSeen, QStringList{"Select Working Directory:" + m_pDir->path() + "/"});
        }
        QVERIFY2(DialogMessages().isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(m_pSimulation->GetString("Run.WorkingDirectory", QString()), m_sRun);
        QCOMPARE(Child<QLineEdit>("m_pWorkingDirectoryE")->text(), m_sRun);
        {
            CTirsaBrowserPlayer qPlayer(m_pDir->path(), "tirsa-solver.sh");
            Child<QPushButton>("m_pSolverPathB")->click();
            QCOMPARE(qPlayer.m_qSeen.size(), 1);
            QVERIFY(qPlayer.m_qSeen.first().startsWith("Select Tirsa Solver Path:"));
        }
        QCOMPARE(m_pSimulation->GetString("Run.SolverPath", QString()), m_sSolver);
    }

    // The block's file goes to <working directory>/grids over SFTP: the
    // folder is made once and reused. A remote file chosen with the cell's
    // button is stored; a path typed into the cell is not.
    void gridTable()
    {
        const QString sLocal = m_pDir->filePath("local/mesh.cgns");
        QVERIFY(QDir().mkpath(m_pDir->filePath("local")));
        // Makes roughly 300 000 bytes beginning "0 7919 15838 ". 104729 is prime and larger than
        // 50000, so no number occurs twice, and a lost, repeated or swapped piece of the upload
        // changes the hash. The largest product, 49999 * 7919, still fits a 32-bit int.
        QByteArray qBytes;
        for (int n = 0; n < 50000; ++n)
            qBytes += QByteArray::number(n * 7919 % 104729) + ' ';
        QVERIFY(WriteTirsaDialogFile(sLocal, qBytes));
        CUnsBlock* pBlock = AddBlock("mesh", sLocal, QString());
        Remote({s_nTirsaDialogServer}, {2});
        Open();
        PressGridButton(0, 0);
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const QString sRemote = m_sRun + "/grids/mesh.cgns";
        // The server runs on this machine, so the uploaded file can be read through its remote
        // path.
        QCOMPARE(FileSha256(sRemote), FileSha256(sLocal));
        QCOMPARE(m_pDialog->GridEdit(0, 1)->text(), sRemote);
        QCOMPARE(pBlock->GetString("Grid.RemoteFileName", QString()), sRemote);

        // Again, with "grids" there and a trailing slash: the file is
        // replaced.
        QVERIFY(WriteTirsaDialogFile(sLocal, "changed"));
        // The slash must not be doubled: the stored name has to come out as the same
        // "/grids/mesh.cgns" path as before.
        SetEdit("m_pWorkingDirectoryE", m_sRun + "/");
        PressGridButton(0, 0);
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        // The new content is 7 bytes where the first upload was far longer, so this also shows
        // that no tail of the old file is left behind.
        QCOMPARE(ReadTirsaFile(sRemote), QByteArray("changed"));
        QCOMPARE(pBlock->GetString("Grid.RemoteFileName", QString()), sRemote);

        // Typed by hand: shown, not stored.
        QLineEdit* pEdit = m_pDialog->GridEdit(0, 1);
        pEdit->setText("/typed/by/hand.cgns");
        // Covers both ways an edit reports the end of typing: the Return key, and editingFinished
        // as it comes when the edit loses the focus.
        QTest::keyClick(pEdit, Qt::Key_Return);
        emit pEdit->editingFinished();
        QCOMPARE(pBlock->GetString("Grid.RemoteFileName", QString()), sRemote);

        // Chosen with the browse button: stored and shown.
        QVERIFY(WriteTirsaDialogFile(m_sRun + "/other.cgns", "grid"));
        {
            CTirsaBrowserPlayer qPlayer(m_sRun, "other.cgns");
            PressGridButton(0, 1);
            QCOMPARE(qPlayer.m_qSeen.size(), 1);
            QVERIFY(qPlayer.m_qSeen.first().startsWith("Select remote file location:"));
        }
        QCOMPARE(pBlock->GetString("Grid.RemoteFileName", QString()), m_sRun + "/other.cgns");
        // pEdit was fetched before the choice and is still used here, so the dialog has to update
        // the row in place; rebuilding the cells would leave the pointer dangling.
        QCOMPARE(pEdit->text(), m_sRun + "/other.cgns");
    }

    // "@" stands for the temporary folder, whose path is not known yet: QtTest builds the rows
    // before init() creates the folder.
    void uploadFailures_data()
    {
        QTest::addColumn<QString>("sCase");
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("no server") << "no server" << "C:Remote Server:Please first select the remote server(s)";
        QTest::newRow("browse without server")
            << "browse no server" << "C:Remote Server:Please first select the remote server(s)";
        QTest::newRow("no working directory")
            << "no working directory" << "C:Working Directory:Please set the simulation working directory";
        QTest::newRow("working directory is a file")
            << "working directory is a file" << "C:Working Directory:Failed to locate working directory @/file/";
        QTest::newRow("grids is a file") << "grids is a file" << "C:Grids Directory:Failed to grids directory in @/run/";
        QTest::newRow("unreadable grid")
            << "unreadable grid" << "C:Upload Failed:Failed to upload grid file\n@/wing.cgns.missing: the file cannot be read";
        // An empty message means that the dialog adds none of its own. The connection layer's
        // report is filtered out by DialogMessages().
        QTest::newRow("unreachable server") << "unreachable server" << "";
    }

    void uploadFailures()
    {
        QFETCH(QString, sCase);
        QFETCH(QString, sMessage);
        const QString sLocal = m_pDir->filePath("wing.cgns");
        QVERIFY(WriteTirsaDialogFile(sLocal, "grid"));
        // The remote name starts as "old" rather than empty, so a failure that clears the name is
        // noticed as well as one that stores a new path.
        CUnsBlock* pBlock = AddBlock("wing", sCase == "unreadable grid" ? sLocal + ".missing" : sLocal, "old");
        // endsWith() covers "no server" and "browse no server", both with the unknown computer 99.
        // "unreachable server" does not match it and gets the computer whose port nobody answers.
        Remote({sCase.endsWith("no server")       ? 99
                : sCase == "unreachable server" ? s_nTirsaDialogDeadServer
                                                 : s_nTirsaDialogServer},
               {2});
        Open();
        // The grid buttons ask for a computer whatever the server row shows.
        Child<QComboBox>("m_pServerCB")->setCurrentIndex(0);
        // Two blanks rather than an empty text: a directory of blanks alone has to count as not
        // set.
        if (sCase == "no working directory")
            SetEdit("m_pWorkingDirectoryE", "  ");
        if (sCase == "working directory is a file") {
            QVERIFY(WriteTirsaDialogFile(m_pDir->filePath("file"), "x"));
            SetEdit("m_pWorkingDirectoryE", m_pDir->filePath("file"));
        }
        // A plain file takes the name of the folder the upload needs, so "grids" can neither be
        // entered nor created.
        if (sCase == "grids is a file")
            QVERIFY(WriteTirsaDialogFile(m_sRun + "/grids", "x"));
        PressGridButton(0, sCase == "browse no server" ? 1 : 0);
        QCOMPARE(DialogMessages(),
                 sMessage.isEmpty() ? QStringList() : QStringList{QString(sMessage).replace('@', m_pDir->path())});
        QCOMPARE(pBlock->GetString("Grid.RemoteFileName", QString()), QString("old"));
        QCOMPARE(m_pDialog->GridEdit(0, 1)->text(), QString("old"));
        QVERIFY(!QFile::exists(m_sRun + "/grids/wing.cgns"));
    }

    // The checks of Start in their order; each leaves the dialog open, the
    // continue flag as it was, and the earlier checks' servers untouched.
    void startChecks_data()
    {
        QTest::addColumn<QString>("sCase");
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("no servers") << "no servers" << "C:Invalid Servers:Please set the remote server(s)";
        QTest::newRow("process counts sum to 0") << "count 0" << "C:Invalid Process:Please set a valid process count";
        QTest::newRow("unreachable server") << "unreachable" << "C:Connection:Failed to connect to remote server";
        QTest::newRow("computers gone from the preferences")
            << "gone" << "C:Connection:Failed to connect to remote server";
        QTest::newRow("no working directory text")
            << "empty directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("missing working directory")
            << "missing directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("working directory is a file")
            << "file directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("missing solver") << "missing solver" << "C:Solver Path:Please set a valid solver path";
        QTest::newRow("solver is a folder") << "folder solver" << "C:Solver Path:Please set a valid solver path";
        QTest::newRow("block without remote grid") << "no grid" << "C:Invalid Grid:Failed to locate remote grid file ''";
        QTest::newRow("first missing remote grid")
            << "missing grid" << "C:Invalid Grid:Failed to locate remote grid file '@/run/b.cgns'";
        QTest::newRow("local, no working directory text")
            << "local empty directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("local, missing working directory")
            << "local missing directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("local, missing solver") << "local missing solver" << "C:Solver Path:Please set a valid solver path";
        QTest::newRow("local, stored process count 0")
            << "local count 0" << "C:Invalid Process:Please set a valid process count";
    }

    void startChecks()
    {
        QFETCH(QString, sCase);
        QFETCH(QString, sMessage);
        // Only a.cgns exists in every case. In "missing grid" both b.cgns and c.cgns are absent
        // and the message names b alone, so the check goes through the blocks in order and stops
        // at the first failure.
        QVERIFY(WriteTirsaDialogFile(m_sRun + "/a.cgns", "a"));
        AddBlock("a", QString(), m_sRun + "/a.cgns");
        AddBlock("b", QString(), sCase == "no grid" ? QString() : m_sRun + "/b.cgns");
        AddBlock("c", QString(), m_sRun + "/c.cgns");
        if (sCase != "missing grid" && sCase != "no grid")
            for (const char* szName : {"b.cgns", "c.cgns"})
                QVERIFY(WriteTirsaDialogFile(m_sRun + "/" + szName, "x"));
        if (!sCase.startsWith("local")) {
            // One reachable computer and one that is gone, with counts 2 and 7. The server, count
            // and connection checks pass with this pair, so the remaining remote cases get as far
            // as the check they are meant for.
            QVector<qint64> qIds{s_nTirsaDialogServer, 99};
            if (sCase == "no servers")
                qIds.clear();
            if (sCase == "unreachable")
                qIds = {s_nTirsaDialogDeadServer};
            // Neither computer has a record, but the stored counts 2 and 7 still get past the
            // count check of Start, and the run is refused at the connection. The total shown in
            // the combo box is different: it leaves such counts out.
            if (sCase == "gone")
                qIds = {98, 99};
            Remote(qIds, sCase == "count 0" ? QVector<qint64>{0, 0} : QVector<qint64>{2, 7});
        }
        // Stored before loading, because the spin box cannot show 0. Loading does not write its
        // corrected value back, so Start still finds the 0.
        if (sCase == "local count 0")
            m_pSimulation->SetInt("Run.ProcessCount", 0, 1);
        Open();
        const int nLogins = g_pTirsaDialogServers->qServerA.AcceptedLogins();
        // The endings let a remote case and its "local" counterpart share one setup, so a new case
        // name must not end like one of these by accident.
        if (sCase.endsWith("empty directory"))
            SetEdit("m_pWorkingDirectoryE", QString());
        if (sCase.endsWith("missing directory"))
            SetEdit("m_pWorkingDirectoryE", m_sRun + "/nothing");
        if (sCase == "file directory")
            SetEdit("m_pWorkingDirectoryE", m_sRun + "/a.cgns");
        if (sCase.endsWith("missing solver"))
            SetEdit("m_pSolverPathE", m_pDir->filePath("no-solver"));
        if (sCase == "folder solver")
            SetEdit("m_pSolverPathE", m_sRun);
        m_pSimulation->SetContinueRun(true);

        QVERIFY(!Start());
        QCOMPARE(DialogMessages(), QStringList{QString(sMessage).replace('@', m_pDir->path())});
        QVERIFY(m_pSimulation->IsContinueRun());
        QCOMPARE(m_pDialog->result(), 0);
        if (sCase == "no servers" || sCase == "count 0") {
            // A login that must not happen can only be ruled out after some time, so the server
            // gets 200 ms to report one before the counter is compared.
            QTest::qWait(200);
            QCOMPARE(g_pTirsaDialogServers->qServerA.AcceptedLogins(), nLogins);
        }
    }

    // Locally a working directory that names a file passes Start; laying
    // out the run then refuses it.
    void localWorkingDirectoryFile()
    {
        // The block has no remote grid, which a local Start does not ask for.
        AddBlock("wing", QString(), QString());
        Open();
        SetEdit("m_pWorkingDirectoryE", m_sSolver);
        // This answer would be used only if the menu came up. The empty message list shows that it
        // did not, and Start then stores the run as a fresh one.
        m_pPrompt->m_qMenuChoices << 0;
        QVERIFY(Start());
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
        QVERIFY(!m_pSimulation->IsContinueRun());
        QVERIFY(!m_pSimulation->BuildRunCommand());
        QCOMPARE(m_pPrompt->m_qMessages, QStringList{"C:Create Directory:Failed to create directory " + m_sSolver + "/save"});
    }

    // A save folder with an entry that begins with the first block's name
    // asks whether to continue; the answer is stored only by a completed
    // Start.
    void continueOrRestart_data()
    {
        QTest::addColumn<bool>("bRemote");
        QTest::addColumn<QString>("sSaved");
        QTest::addColumn<int>("nChoice");
        QTest::addColumn<bool>("bAccepted");
        QTest::addColumn<bool>("bContinue");
        QTest::addColumn<bool>("bAsked");
        // Choice 0 continues, 1 restarts and -1 dismisses the menu. "Wing-t100.cgns" does not
        // begin with "wing" when case counts, so nothing is asked; the flag, set beforehand, then
        // becomes false although choice 0 is queued.
        for (bool bRemote : {false, true}) {
            const char* szWhere = bRemote ? "remote" : "local";
            QTest::addRow("%s, continue", szWhere) << bRemote << "wing-t100.cgns" << 0 << true << true << true;
            QTest::addRow("%s, restart", szWhere) << bRemote << "wing-t100.cgns" << 1 << true << false << true;
            QTest::addRow("%s, menu dismissed", szWhere) << bRemote << "wing-t100.cgns" << -1 << false << true << true;
            QTest::addRow("%s, other case only", szWhere) << bRemote << "Wing-t100.cgns" << 0 << true << false << false;
            QTest::addRow("%s, no save folder", szWhere) << bRemote << QString() << 0 << true << false << false;
        }
    }

    void continueOrRestart()
    {
        QFETCH(bool, bRemote);
        QFETCH(QString, sSaved);
        QFETCH(int, nChoice);
        QFETCH(bool, bAccepted);
        QFETCH(bool, bContinue);
        QFETCH(bool, bAsked);
        // The remote rows need this file, as Start looks for each block's remote grid before it
        // comes to the save folder. Both blocks can name the same one.
        QVERIFY(WriteTirsaDialogFile(m_sRun + "/wing.cgns", "grid"));
        AddBlock("wing", QString(), m_sRun + "/wing.cgns");
        AddBlock("tail", QString(), m_sRun + "/wing.cgns");
        if (!sSaved.isEmpty()) {
            QVERIFY(QDir().mkpath(m_sRun + "/save"));
            QVERIFY(WriteTirsaDialogFile(m_sRun + "/save/" + sSaved, "saved"));
        }
        if (bRemote)
            Remote({s_nTirsaDialogServer}, {2});
        // The flag starts set, so that a dismissed menu shows it untouched.
        m_pSimulation->SetContinueRun(true);
        Open();
        m_pPrompt->m_qMenuChoices << nChoice;
        QCOMPARE(Start(), bAccepted);
        QCOMPARE(m_pSimulation->IsContinueRun(), bContinue);
        QCOMPARE(m_pPrompt->m_qMessages,
                 bAsked ? QStringList{"M:Continue Simulation|Restart Simulation"} : QStringList());
    }

    // A first block without a name matches every entry: locally "." always
    // exists, so an existing save folder always asks.
    void unnamedFirstBlock()
    {
        // The empty remote grid is no obstacle because the run is local.
        AddBlock(QString(), QString(), QString());
        QVERIFY(QDir().mkpath(m_sRun + "/save"));
        Open();
        m_pPrompt->m_qMenuChoices << 0;
        QVERIFY(Start());
        QCOMPARE(m_pPrompt->m_qMessages, QStringList{"M:Continue Simulation|Restart Simulation"});
        QVERIFY(m_pSimulation->IsContinueRun());
    }

private:
    // A file that cannot be opened reads as empty, which still fails the comparison with
    // "changed". Declared outside the slots section, so QtTest does not run it as a test.
    static QByteArray ReadTirsaFile(const QString& sPath)
    {
        QFile qFile(sPath);
        return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray();
    }
};

// The servers are started before the tests and live on this stack frame until qExec() has
// returned, so the global pointer stays valid throughout. If they cannot start, no test runs and
// the skip code is returned instead of a failure.
int main(int argc, char* argv[])
{
    QApplication qApplication(argc, argv);
    STestSshComputers qServers;
    g_pTirsaDialogServers = &qServers;
    QString sError;
    if (!qServers.SetUp(sError)) {
        qWarning("Skipped: the test OpenSSH servers cannot start: %s", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    TestTirsaRunDialog qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_tirsarundialog.moc"
