// The Grusk run dialog against two real OpenSSH servers started by the
// test (one reachable remote computer, one port nobody listens on): the
// form and its visibility rules, the remote-process total, grid uploads into
// the working directory's "grids" folder with their failures, the checks of
// Start in their order, and the continue/restart question over local and
// remote save folders.
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "modules/grusk/gruskpanels.h"
#include "modules/grusk/gruskrundialog.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/grusk/gruskunsblock.h"
#include "remote/sshtypes.h"
#include "simulation/simulationmanager.h"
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
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const qint64 s_nRunDialogView = 1;
const qint64 s_nRunDialogServer = 41;
// Has the same login data as the reachable computer but a port without a listener, so a failure
// with this id comes from connecting.
const qint64 s_nRunDialogDeadServer = 42;
STestSshComputers* g_pRunDialogServers = nullptr;

// Replaces what an existing file holds, but makes no folders: the caller has to create them first.
// A short write counts as failure.
bool WriteRunDialogFile(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

} // namespace

class TestGruskRunDialog : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    CGruskSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    // One folder for each test function, held by pointer so that cleanup can remove it at a chosen
    // moment, after the dialog and the simulation.
    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_sRun;
    QString m_sSolver;
    // Made by Open and not by init, since the tests first store the settings that the form is to
    // show.
    std::unique_ptr<CGruskRunDialog> m_pDialog;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    // Looks a widget up by its object name in the form. findChild gives null when name or type
    // does not match, and the callers use the result directly, so these names have to follow the
    // form.
    template <class T> T* Child(const char* szName) const { return m_pDialog->findChild<T*>(szName); }

    // The tests add their blocks before Open. The order counts: the first block fills row 0 of the
    // grid table, and its name decides which saved files matter to the continue question.
    CGruskUnsBlock* AddBlock(const QString& sName, const QString& sLocal, const QString& sRemote)
    {
        const qint64 nId = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        auto* pBlock = dynamic_cast<CGruskUnsBlock*>(m_pSimulation->FindItem(nId, -1));
        pBlock->SetText(0, sName);
        pBlock->SetString("Grid.AbsoluteFileName", sLocal, QString());
        pBlock->SetString("Grid.RemoteFileName", sRemote, QString());
        return pBlock;
    }

    // Ids and counts belong together by index: {41, 99} with {2, 7} means 2 processes on computer
    // 41 and 7 on computer 99.
    void Remote(const QVector<qint64>& qIds, const QVector<qint64>& qCounts)
    {
        m_pSimulation->SetBool("Run.IsRemoteServer", true, false);
        m_pSimulation->SetIntVector("Run.RemoteServerIdList", qIds, {});
        m_pSimulation->SetIntVector("Run.RemoteServerProcessCountList", qCounts, {});
    }

    // The dialog is filled but never shown. That is why the tests ask isHidden, which tells
    // whether a widget itself was hidden; isVisible would be false for all of them.
    void Open()
    {
        m_pDialog = std::make_unique<CGruskRunDialog>();
        m_pDialog->SetSimulationId(m_nSimulationId);
    }

    void SetEdit(const char* szName, const QString& sText)
    {
        Child<QLineEdit>(szName)->setText(sText);
        // setText does not emit editingFinished, so the dialog's slot is called by its name:
        // m_pSolverPathE becomes on_m_pSolverPathE_editingFinished. Without this call the text
        // would stand in the field without having been handled.
        QMetaObject::invokeMethod(m_pDialog.get(), QString("on_%1_editingFinished").arg(szName).toLatin1().constData());
    }

    // Presses the button of a grid-table cell.
    void PressGridButton(int nRow, int nColumn)
    {
        auto* pTable = Child<QTableWidget>("m_pLocalRemoteGridTable");
        QWidget* pCell = pTable->cellWidget(nRow, nColumn);
        // A failed QVERIFY leaves just this helper. The calling test goes on, already marked as
        // failed.
        QVERIFY(pCell);
        pCell->findChild<QPushButton*>()->click();
    }

    // What the dialog itself said: the connection layer reports its own
    // failures ("Connection Failed", "Channel Error") besides.
    QStringList DialogMessages() const
    {
        QStringList q;
        // The filter goes by the start of the recorded message. "C:Connection:Failed to connect to
        // remote server" is the dialog's own and passes, because its title is "Connection" and not
        // "Connection Failed".
        for (const QString& s : m_pPrompt->m_qMessages)
            if (!s.startsWith("C:Connection Failed:") && !s.startsWith("C:Channel Error:"))
                q << s;
        return q;
    }

    // Presses Start; true when the dialog accepted.
    bool Start()
    {
        // The spy has to exist before the click: click runs the connected slots before it returns,
        // so accepted has been emitted by then or will not be. A disabled button does nothing and
        // gives false.
        QSignalSpy qAccepted(m_pDialog.get(), &QDialog::accepted);
        Child<QPushButton>("m_pStartB")->click();
        return qAccepted.count() == 1;
    }

private slots:
    void initTestCase()
    {
        CGridManager::Instance();
        CSolutionManager::Instance();
        CPreferences& qPreferences = CPreferences::Instance();
        const QString s = QString("Remote.%1.").arg(s_nRunDialogServer);
        qPreferences.SetString(s + "Name", "nodeA", QString());
        qPreferences.SetString(s + "Host", "127.0.0.1", QString());
        qPreferences.SetInt(s + "Port", g_pRunDialogServers->qServerA.Port(), 0);
        qPreferences.SetString(s + "User", STestSshComputers::KeyUser(), QString());
        qPreferences.SetInt(s + "AuthenticationType", 1, 0);
        qPreferences.SetString(s + "KeyFile", g_pRunDialogServers->sPlainKey, QString());
        const QString sDead = QString("Remote.%1.").arg(s_nRunDialogDeadServer);
        qPreferences.SetString(sDead + "Name", "nowhere", QString());
        qPreferences.SetString(sDead + "Host", "127.0.0.1", QString());
        // The port is asked for once and kept for all tests; nothing in this program starts to
        // listen on it.
        qPreferences.SetInt(sDead + "Port", CTestSshServer::FreePort(), 0);
        qPreferences.SetString(sDead + "User", STestSshComputers::KeyUser(), QString());
        qPreferences.SetInt(sDead + "AuthenticationType", 1, 0);
        qPreferences.SetString(sDead + "KeyFile", g_pRunDialogServers->sPlainKey, QString());
        SSshConnectionParameters::SetDefaultKnownHostsFile(g_pRunDialogServers->sKnownHosts);
    }

    void cleanupTestCase()
    {
        CPreferences::Instance().RemovePack(QString("Remote.%1").arg(s_nRunDialogServer));
        CPreferences::Instance().RemovePack(QString("Remote.%1").arg(s_nRunDialogDeadServer));
    }

    void init()
    {
        // The prompt comes first because adding the simulation or opening the dialog may already
        // need it; cleanup deletes it last.
        m_pPrompt = new CScriptedPrompt;
        m_pSimulation = new CGruskSimulation;
        m_nSimulationId = Manager()->AddSimulation(m_pSimulation, s_nRunDialogView);
        m_pDir = std::make_unique<QTemporaryDir>();
        m_sRun = m_pDir->filePath("run");
        QVERIFY(QDir().mkdir(m_sRun));
        m_sSolver = m_pDir->filePath("grusk-solver.sh");
        // The script gets no execute permission, and continueOrRestart still has Start accept it:
        // the check of the solver path asks for the file, not for the right to run it.
        QVERIFY(WriteRunDialogFile(m_sSolver, "#!/bin/sh\nexit 0\n"));
        // Every test begins with a folder and a solver that pass the checks of Start, so a failure
        // case has to spoil just the one thing it is about.
        m_pSimulation->SetString("Run.WorkingDirectory", m_sRun, QString());
        m_pSimulation->SetString("Run.SolverPath", m_sSolver, QString());
    }

    void cleanup()
    {
        // The dialog refers to the simulation by its id, so it goes before the simulation is
        // discarded. The temporary folder follows when neither can use it any more.
        m_pDialog.reset();
        Manager()->DiscardSimulation(m_nSimulationId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pDir.reset();
        delete m_pPrompt;
    }

    // The form follows the stored settings; its edits are stored at once and
    // stay after Cancel.
    void formAndVisibility()
    {
        AddBlock("wing", "/home/u/wing.cgns", QString());
        m_pSimulation->SetInt("Run.ProcessCount", 6, 1);
        // Computer 99 is gone from the preferences: its count is left out.
        m_pSimulation->SetIntVector("Run.RemoteServerIdList", {s_nRunDialogServer, 99}, {});
        m_pSimulation->SetIntVector("Run.RemoteServerProcessCountList", {3, 5}, {});
        Open();
        QCOMPARE(m_pDialog->windowTitle(), QString("Start Run"));
        QCOMPARE(Child<QSpinBox>("m_pProcessCountE")->value(), 6);
        // The total is 3 and not 3 + 5 = 8.
        QCOMPARE(Child<QComboBox>("m_pServerCB")->itemText(1), QString("Remote (3 processes)"));
        // The test stores no balance setting, so index 1 is what the form shows for a simulation
        // without one.
        QCOMPARE(Child<QComboBox>("m_pPerformanceBalanceCB")->currentIndex(), 1);
        QCOMPARE(Child<QLineEdit>("m_pWorkingDirectoryE")->text(), m_sRun);
        QVERIFY(!Child<QPushButton>("m_pServerB")->isEnabled());
        QVERIFY(Child<QTableWidget>("m_pLocalRemoteGridTable")->isHidden());
        QVERIFY(!Child<QSpinBox>("m_pProcessCountE")->isHidden());
        QVERIFY(Child<QSpinBox>("m_pThreadE")->isHidden());
        // GridEdit takes row and column: column 0 is the local file, column 1 the remote one.
        QCOMPARE(m_pDialog->GridEdit(0, 0)->text(), QString("/home/u/wing.cgns"));
        QVERIFY(m_pDialog->GridEdit(0, 0)->isReadOnly());
        // The remote path is still empty, and the local one is offered in its place as grey
        // placeholder text, not as a value.
        QCOMPARE(m_pDialog->GridEdit(0, 1)->placeholderText(), QString("/home/u/wing.cgns"));

        // Changing the index in code emits the same signal as a user's choice, so the setting is
        // stored and the widgets switch before the next line.
        Child<QComboBox>("m_pServerCB")->setCurrentIndex(1);
        QVERIFY(m_pSimulation->GetBool("Run.IsRemoteServer", false));
        QVERIFY(Child<QPushButton>("m_pServerB")->isEnabled());
        QVERIFY(!Child<QTableWidget>("m_pLocalRemoteGridTable")->isHidden());
        // A remote run takes its process counts from the server list, so the field for the local
        // count disappears.
        QVERIFY(Child<QSpinBox>("m_pProcessCountE")->isHidden());

        // The server list: a new choice replaces both lists and the total.
        m_pPrompt->m_qDialogRunners << [](QDialog& qDialog) {
            // Queued before the button is pressed, since the click returns only after the server
            // dialog has ended. The function plays the user: it gives "nowhere" 4 processes and
            // the other computers 0, and skips rows without a spin box.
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
        // A computer with 0 processes is left out of both lists, not stored with a zero. Of the
        // earlier ids 41 and 99 neither remains.
        QCOMPARE(m_pSimulation->GetIntVector("Run.RemoteServerIdList", {}), QVector<qint64>{s_nRunDialogDeadServer});
        QCOMPARE(m_pSimulation->GetIntVector("Run.RemoteServerProcessCountList", {}), QVector<qint64>{4});
        QCOMPARE(Child<QComboBox>("m_pServerCB")->itemText(1), QString("Remote (4 processes)"));

        // Back to the local run, so that the last check can show that this choice too has survived
        // Cancel.
        Child<QComboBox>("m_pServerCB")->setCurrentIndex(0);
        Child<QSpinBox>("m_pProcessCountE")->setValue(12);
        SetEdit("m_pSolverPathE", "/opt/grusk");
        // Cancel ends the dialog as rejected but takes nothing back: the count 12 and the solver
        // path were stored when they were entered.
        Child<QPushButton>("m_pCancelB")->click();
        QCOMPARE(m_pDialog->result(), int(QDialog::Rejected));
        QCOMPARE(m_pSimulation->GetInt("Run.ProcessCount", 1), qint64(12));
        QCOMPARE(m_pSimulation->GetString("Run.SolverPath", QString()), QString("/opt/grusk"));
        QVERIFY(!m_pSimulation->GetBool("Run.IsRemoteServer", false));

        // Through the module's panels: a missing simulation has no dialog.
        std::unique_ptr<QDialog> pPanelDialog(GruskPanels()->NewRunDialog(m_nSimulationId));
        QVERIFY(qobject_cast<CGruskRunDialog*>(pPanelDialog.get()));
        // No simulation has this id, and the panels answer with null instead of an empty dialog.
        QVERIFY(!GruskPanels()->NewRunDialog(987654));
    }

    // The block file goes to <working directory>/grids over SFTP; the folder
    // is made when missing.
    void uploadGrid()
    {
        const QString sLocal = m_pDir->filePath("local/wing.cgns");
        QVERIFY(QDir().mkpath(m_pDir->filePath("local")));
        QByteArray qBytes;
        // Since 7919 and 104729 are prime, the 50000 numbers all differ: 0, 7919, 15838 and so on,
        // and for n = 14 the value 110866 - 104729 = 6137. A piece lost, doubled or swapped on the
        // way therefore changes the hash.
        for (int n = 0; n < 50000; ++n)
            qBytes += QByteArray::number(n * 7919 % 104729) + ' ';
        QVERIFY(WriteRunDialogFile(sLocal, qBytes));
        CGruskUnsBlock* pBlock = AddBlock("wing", sLocal, QString());
        Remote({s_nRunDialogServer}, {2});
        Open();
        PressGridButton(0, 0);
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        // The server runs on this machine, so the remote path can be read here as an ordinary
        // file.
        const QString sRemote = m_sRun + "/grids/wing.cgns";
        QVERIFY(QFileInfo(m_sRun + "/grids").isDir());
        QCOMPARE(FileSha256(sRemote), FileSha256(sLocal));
        // The new path has to reach both the table and the block, because Start checks the block's
        // remote file and the user sees the table.
        QCOMPARE(m_pDialog->GridEdit(0, 1)->text(), sRemote);
        QCOMPARE(pBlock->GetString("Grid.RemoteFileName", QString()), sRemote);

        // Again, with "grids" there and the file on the server: overwritten.
        QVERIFY(WriteRunDialogFile(sLocal, "changed"));
        // With a slash at the end the working directory is still the same, and the upload has to
        // reach the same file.
        SetEdit("m_pWorkingDirectoryE", m_sRun + "/");
        PressGridButton(0, 0);
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(FileSha256(sRemote), FileSha256(sLocal));
    }

    void uploadFailures_data()
    {
        QTest::addColumn<QString>("sCase");
        // An @ stands for the temporary folder. An empty message means that the dialog itself
        // stays silent and leaves the report to the connection.
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("no server") << "no server" << "C:Remote Server:Please first select the remote server(s)";
        QTest::newRow("no working directory")
            << "no working directory" << "C:Working Directory:Please set the simulation working directory";
        QTest::newRow("working directory is a file")
            << "working directory is a file" << "C:Working Directory:Failed to locate working directory @/file/";
        QTest::newRow("grids is a file") << "grids is a file" << "C:Grids Directory:Failed to grids directory in @/run/";
        QTest::newRow("unreadable grid")
            << "unreadable grid" << "C:Upload Failed:Failed to upload grid file\n@/wing.cgns.missing: the file cannot be read";
        QTest::newRow("unreachable server") << "unreachable server" << "";
    }

    void uploadFailures()
    {
        QFETCH(QString, sCase);
        QFETCH(QString, sMessage);
        const QString sLocal = m_pDir->filePath("wing.cgns");
        QVERIFY(WriteRunDialogFile(sLocal, "grid"));
        // The remote name starts as "old" so that a failed upload which cleared or replaced it
        // would be noticed.
        CGruskUnsBlock* pBlock = AddBlock("wing", sCase == "unreadable grid" ? sLocal + ".missing" : sLocal, "old");
        // No preferences exist for id 99, so a list holding just this id counts as no server
        // chosen, although it is not empty.
        Remote({sCase == "no server" ? 99 : sCase == "unreachable server" ? s_nRunDialogDeadServer : s_nRunDialogServer},
               {2});
        Open();
        // A text of blanks alone counts as no working directory.
        if (sCase == "no working directory")
            SetEdit("m_pWorkingDirectoryE", "  ");
        if (sCase == "working directory is a file") {
            QVERIFY(WriteRunDialogFile(m_pDir->filePath("file"), "x"));
            SetEdit("m_pWorkingDirectoryE", m_pDir->filePath("file"));
        }
        if (sCase == "grids is a file")
            QVERIFY(WriteRunDialogFile(m_sRun + "/grids", "x"));
        // In the row without a server the button of the remote column is pressed, so that this
        // button's check is covered as well; the other rows press the upload button.
        PressGridButton(0, sCase == "no server" ? 1 : 0);
        QCOMPARE(DialogMessages(),
                 sMessage.isEmpty() ? QStringList() : QStringList{QString(sMessage).replace('@', m_pDir->path())});
        QCOMPARE(pBlock->GetString("Grid.RemoteFileName", QString()), QString("old"));
        QCOMPARE(m_pDialog->GridEdit(0, 1)->text(), QString("old"));
        QVERIFY(!QFile::exists(m_sRun + "/grids/wing.cgns"));
    }

    // A connection lost while the file goes up is reported by the
    // connection alone, leaves no row value, and leaves the copy the server
    // had before as it was.
    void uploadCutOff()
    {
        const QString sLocal = m_pDir->filePath("big.cgns");
        {
            // The block closes the file before the upload opens it.
            QFile qFile(sLocal);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            // 512 << 20 is 536,870,912 bytes. resize sets the length without writing the content,
            // so the file is made quickly but takes long enough to send that the cut can land
            // during the upload.
            QVERIFY(qFile.resize(qint64(512) << 20));
        }
        const QString sEarlier = m_sRun + "/grids/big.cgns";
        QVERIFY(QDir().mkpath(m_sRun + "/grids"));
        QVERIFY(WriteRunDialogFile(sEarlier, "the good copy"));
        const QByteArray qEarlier = FileSha256(sEarlier);
        CGruskUnsBlock* pBlock = AddBlock("big", sLocal, QString());
        Remote({s_nRunDialogServer}, {2});
        Open();
        const CTestSshServer& qServer = g_pRunDialogServers->qServerA;
        // Started before the click, because the click does not return until the upload has ended.
        // The timer fires in this same thread, while the dialog's work lets events through.
        QTimer::singleShot(200, [&qServer] { qServer.DropSessions(); });
        PressGridButton(0, 0);
        // Where the cut lands depends on the machine's load: during the
        // upload, or still while connecting or looking for the folders. Each
        // way the connection reports it, and the dialog adds nothing.
        QVERIFY2(DialogMessages().isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        // Also guards the test itself: had the upload finished before the cut, there would be no
        // message and this line would say so.
        QVERIFY2(!m_pPrompt->m_qMessages.isEmpty(), "the cut is reported");
        QCOMPARE(pBlock->GetString("Grid.RemoteFileName", QString()), QString());
        QCOMPARE(m_pDialog->GridEdit(0, 1)->text(), QString());
        // An upload that wrote straight into big.cgns would have emptied or changed the earlier
        // copy by the time of the cut.
        QCOMPARE(FileSha256(sEarlier), qEarlier);
    }

    // The checks of Start in their order; each leaves the dialog open.
    void startChecks_data()
    {
        QTest::addColumn<QString>("sCase");
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("no servers") << "no servers" << "C:Invalid Servers:Please set the remote server(s)";
        QTest::newRow("process counts sum to 0") << "count 0" << "C:Invalid Process:Please set a valid process count";
        QTest::newRow("unreachable server") << "unreachable" << "C:Connection:Failed to connect to remote server";
        QTest::newRow("no working directory text")
            << "empty directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("missing working directory")
            << "missing directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("missing solver") << "missing solver" << "C:Solver Path:Please set a valid solver path";
        // Both b.cgns and c.cgns are missing in this row; the message names b, the first in block
        // order, and c is not reported.
        QTest::newRow("first missing remote grid")
            << "missing grid" << "C:Invalid Grid:Failed to locate remote grid file '@/run/b.cgns'";
        QTest::newRow("block without remote grid") << "no grid" << "C:Invalid Grid:Failed to locate remote grid file ''";
        QTest::newRow("local, missing working directory")
            << "local missing directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("local, working directory is a file")
            << "local file directory" << "C:Working Directory:Please set a valid working directory";
        QTest::newRow("local, missing solver") << "local missing solver" << "C:Solver Path:Please set a valid solver path";
    }

    void startChecks()
    {
        QFETCH(QString, sCase);
        QFETCH(QString, sMessage);
        QVERIFY(WriteRunDialogFile(m_sRun + "/a.cgns", "a"));
        // Block a is in order in every row, so the grid check has to go past a good block before
        // it meets the bad one.
        AddBlock("a", QString(), m_sRun + "/a.cgns");
        if (sCase == "no grid")
            AddBlock("b", QString(), QString());
        else
            AddBlock("b", QString(), m_sRun + "/b.cgns");
        AddBlock("c", QString(), m_sRun + "/c.cgns");
        // The other rows get all three grid files, so that the check they are about is the one
        // that stops Start.
        if (sCase != "missing grid" && sCase != "no grid")
            for (const char* szName : {"b.cgns", "c.cgns"})
                QVERIFY(WriteRunDialogFile(m_sRun + "/" + szName, "x"));
        // Computer 99 is unknown, yet its presence beside a known one does not stop Start from
        // reaching the later checks. In the row "count 0" the sum is 0 + 0.
        if (!sCase.startsWith("local"))
            Remote(sCase == "no servers" ? QVector<qint64>() : QVector<qint64>{s_nRunDialogServer, 99},
                   sCase == "count 0" ? QVector<qint64>{0, 0} : QVector<qint64>{2, 7});
        if (sCase == "unreachable")
            m_pSimulation->SetIntVector("Run.RemoteServerIdList", {s_nRunDialogDeadServer}, {});
        Open();
        // Counted after Open and before Start, so that a difference can only come from pressing
        // Start.
        const int nLogins = g_pRunDialogServers->qServerA.AcceptedLogins();
        if (sCase == "empty directory")
            SetEdit("m_pWorkingDirectoryE", QString());
        // endsWith serves the remote and the local row together: "missing directory" and "local
        // missing directory".
        if (sCase.endsWith("missing directory"))
            SetEdit("m_pWorkingDirectoryE", m_sRun + "/nothing");
        // The solver script is used here simply as a path that exists but is not a folder.
        if (sCase == "local file directory")
            SetEdit("m_pWorkingDirectoryE", m_sSolver);
        if (sCase.endsWith("missing solver"))
            SetEdit("m_pSolverPathE", m_pDir->filePath("no-solver"));
        // Set beforehand so that a refused Start shows that it leaves the flag alone; an accepted
        // one without saved files would clear it.
        m_pSimulation->SetContinueRun(true);

        QVERIFY(!Start());
        QCOMPARE(DialogMessages(), QStringList{QString(sMessage).replace('@', m_pDir->path())});
        QVERIFY(m_pSimulation->IsContinueRun());
        QCOMPARE(m_pDialog->result(), 0);
        if (sCase == "no servers" || sCase == "count 0") {
            // These two refusals need no connection, so the server must not see a login. The wait
            // gives a login made by mistake time to be counted.
            QTest::qWait(200);
            QCOMPARE(g_pRunDialogServers->qServerA.AcceptedLogins(), nLogins);
        }
    }

    // A save folder whose entries begin with the first block's name asks
    // whether to continue; without one Start accepts with a restart.
    void continueOrRestart_data()
    {
        QTest::addColumn<bool>("bRemote");
        QTest::addColumn<bool>("bSaved");
        // The index of the menu entry: 0 continues, 1 restarts, and -1 closes the menu without a
        // choice.
        QTest::addColumn<int>("nChoice");
        QTest::addColumn<bool>("bAccepted");
        QTest::addColumn<bool>("bContinue");
        for (bool bRemote : {false, true}) {
            const char* szWhere = bRemote ? "remote" : "local";
            QTest::addRow("%s, continue", szWhere) << bRemote << true << 0 << true << true;
            QTest::addRow("%s, restart", szWhere) << bRemote << true << 1 << true << false;
            QTest::addRow("%s, menu dismissed", szWhere) << bRemote << true << -1 << false << true;
            // Choice 0 is queued here too but must go unused: if the menu came up, the run would
            // be continued and the flag would stay true, whereas this row expects false.
            QTest::addRow("%s, no save folder", szWhere) << bRemote << false << 0 << true << false;
        }
    }

    void continueOrRestart()
    {
        QFETCH(bool, bRemote);
        QFETCH(bool, bSaved);
        QFETCH(int, nChoice);
        QFETCH(bool, bAccepted);
        QFETCH(bool, bContinue);
        QVERIFY(WriteRunDialogFile(m_sRun + "/wing.cgns", "grid"));
        AddBlock("wing", QString(), m_sRun + "/wing.cgns");
        // Both blocks share one grid file, so the grid check passes and just the names differ. The
        // saved file belongs to "wing", the first block.
        AddBlock("tail", QString(), m_sRun + "/wing.cgns");
        // Only names that begin with "wing" itself count; a folder does only
        // on this machine.
        if (bSaved) {
            // mkpath creates the save folder along the way, which the file written next needs. The
            // capital W keeps this entry from counting as one of the block's saved files.
            QVERIFY(QDir().mkpath(m_sRun + "/save/Wing_0002.sav"));
            QVERIFY(WriteRunDialogFile(m_sRun + "/save/wing_0001.sav", "saved"));
        }
        if (bRemote)
            Remote({s_nRunDialogServer}, {2});
        // The flag starts set, so that a dismissed menu shows it untouched.
        m_pSimulation->SetContinueRun(true);
        Open();
        // Queued before Start, which does not return until the menu has been answered.
        m_pPrompt->m_qMenuChoices << nChoice;
        QCOMPARE(Start(), bAccepted);
        QCOMPARE(m_pSimulation->IsContinueRun(), bContinue);
        const QStringList qMenu{"M:Continue Simulation|Restart Simulation"};
        // Without saved files the list has to be empty: neither the menu nor any other message may
        // appear.
        QCOMPARE(m_pPrompt->m_qMessages, bSaved ? qMenu : QStringList());
    }
};

int main(int argc, char* argv[])
{
    QApplication qApplication(argc, argv);
    STestSshComputers qServers;
    // Has to be set before qExec, because initTestCase already reads the port and the key file
    // through this pointer.
    g_pRunDialogServers = &qServers;
    QString sError;
    // Without working servers the program ends before any test and reports itself as skipped
    // through its exit code; the reason goes to the log.
    if (!qServers.SetUp(sError)) {
        qWarning("Skipped: the test OpenSSH servers cannot start: %s", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    TestGruskRunDialog qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_gruskrundialog.moc"
