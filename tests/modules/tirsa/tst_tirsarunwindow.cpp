// Tirsa runs through the main window as a user starts them: Simulation >
// Start Run... with the run dialog played through the prompt layer.
// Locally, the terminal tells how a run ended (a failed code, a kill).
// Remotely, against the test's own OpenSSH server, a grid upload runs once
// however often its button is pressed, shows its bytes, and leaves one
// whole file; over a relay that stops forwarding mid-upload, the failure
// names the file, that the remote copy is still the earlier one and the
// unfinished copy left, and the dialog's Cancel stops the upload at once.
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "remote/botanconnection.h"
#include "remote/sshtypes.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/filesha256.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/testsshcomputers.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const qint64 s_nRunWindowServer = 71;
const qint64 s_nRunWindowRelay = 72;

// The scripted prompt, with a hook on the first progress report that has
// moved some bytes (the upload is under way then).
class CUploadPrompt : public CScriptedPrompt
{
public:
    bool ReportProgress(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal) override
    {
        const bool bGoOn = CScriptedPrompt::ReportProgress(sTitle, sLabel, nDone, nTotal);
        if (m_fnUnderWay && nDone > 0 && nDone < nTotal) {
            const auto fn = m_fnUnderWay;
            m_fnUnderWay = nullptr;
            fn();
        }
        return bGoOn;
    }
    std::function<void()> m_fnUnderWay;
};

// A TCP relay to the SSH server that forwards both ways until told to
// stall: from then on it reads nothing more, and closes nothing.
class CStallingRelay : public QObject
{
public:
    bool Listen(int nTargetPort)
    {
        m_nTarget = nTargetPort;
        connect(&m_qServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* pClient = m_qServer.nextPendingConnection()) {
                auto* pServer = new QTcpSocket(this);
                pClient->setParent(this);
                pClient->setReadBufferSize(64 * 1024);
                pServer->setReadBufferSize(64 * 1024);
                const auto fnPump = [this, pClient, pServer] {
                    if (m_bStalled || pServer->state() != QAbstractSocket::ConnectedState)
                        return;
                    pServer->write(pClient->readAll());
                    pClient->write(pServer->readAll());
                };
                connect(pClient, &QTcpSocket::readyRead, this, fnPump);
                connect(pServer, &QTcpSocket::readyRead, this, fnPump);
                connect(pServer, &QTcpSocket::connected, this, fnPump);
                pServer->connectToHost(QHostAddress::LocalHost, quint16(m_nTarget));
            }
        });
        return m_qServer.listen(QHostAddress::LocalHost, 0);
    }
    int Port() const { return m_qServer.serverPort(); }
    void Stall() { m_bStalled = true; }

private:
    QTcpServer m_qServer;
    int m_nTarget = 0;
    bool m_bStalled = false;
};

QByteArray ReadRunWindowFile(const QString& sPath)
{
    QFile q(sPath);
    return q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray();
}

bool WriteRunWindowFile(const QString& sPath, const QByteArray& qBytes)
{
    QFile q(sPath);
    return q.open(QIODevice::WriteOnly) && q.write(qBytes) == qBytes.size();
}

} // namespace

class TestTirsaRunWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    STestSshComputers m_qServers;
    std::unique_ptr<CMainWindow> m_pWindow;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    void SetComputer(qint64 nId, int nPort)
    {
        CPreferences& qPreferences = CPreferences::Instance();
        const QString s = QString("Remote.%1.").arg(nId);
        qPreferences.SetString(s + "Name", QString("node%1").arg(nId), QString());
        qPreferences.SetString(s + "Host", "127.0.0.1", QString());
        qPreferences.SetInt(s + "Port", nPort, 0);
        qPreferences.SetString(s + "User", STestSshComputers::KeyUser(), QString());
        qPreferences.SetInt(s + "AuthenticationType", 1, 0);
        qPreferences.SetString(s + "KeyFile", m_qServers.sPlainKey, QString());
    }

    // A new Tirsa simulation with one block from a STAR-CD case, whose
    // vertex file (the block's grid file) has some megabytes.
    ISimulation* NewCase(const QString& sFolder, CScriptedPrompt& qPrompt)
    {
        if (!QDir().mkpath(sFolder))
            return nullptr;
        QByteArray qVertices;
        for (int n = 1; n <= 40000; ++n)
            qVertices += QString::asprintf("%15d%16.6f%16.6f%16.6f\n", n, n * 0.5, n * 0.25, n * 0.125).toLatin1();
        if (!UnsResultWorld::WriteText(sFolder + "/wing.inp", "RDEF,1,WALL,body\n")
            || !WriteRunWindowFile(sFolder + "/wing.vrt", qVertices))
            return nullptr;
        if (!WindowPixels::Command(*m_pWindow, "File > New Simulation... > Tirsa"))
            return nullptr;
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId());
        qPrompt.m_qFiles << sFolder + "/wing.inp";
        if (!pSimulation || !WindowPixels::Command(*m_pWindow, "File > Import > STAR CD...")
            || pSimulation->GetItems(0).size() != 1)
            return nullptr;
        return pSimulation;
    }

    void Remote(ISimulation* pSimulation, qint64 nServer, const QString& sWork)
    {
        pSimulation->SetBool("Run.IsRemoteServer", true, false);
        pSimulation->SetIntVector("Run.RemoteServerIdList", {nServer}, {});
        pSimulation->SetIntVector("Run.RemoteServerProcessCountList", {1}, {});
        pSimulation->SetString("Run.WorkingDirectory", sWork, QString());
        pSimulation->SetString("Run.SolverPath", TestEnv::SourcePath("tests/solvers/standin-tirsa.sh"), QString());
    }

    static QPushButton* UploadButton(QDialog& qDialog)
    {
        auto* pTable = qDialog.findChild<QTableWidget*>("m_pLocalRemoteGridTable");
        QWidget* pCell = pTable ? pTable->cellWidget(0, 0) : nullptr;
        return pCell ? pCell->findChild<QPushButton*>() : nullptr;
    }

    QString Terminal() const
    {
        auto* pTerminal = m_pWindow->findChild<QPlainTextEdit*>("m_pTextBox");
        return pTerminal ? pTerminal->toPlainText() : QString();
    }

    static QStringList Failures(const CScriptedPrompt& qPrompt)
    {
        return qPrompt.m_qMessages.filter(QRegularExpression("^[WC]:"));
    }

    static QStringList PartFiles(const QString& sFolder)
    {
        return QDir(sFolder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("\\.orvik-part-[0-9a-f]{8}$"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid() && m_qConfig.isValid());
        QFile::setPermissions(m_qDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                 | QFile::WriteOther | QFile::ExeOther);
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        QString sError;
        if (!m_qServers.SetUp(sError))
            QSKIP(qPrintable("the test OpenSSH servers cannot start: " + sError));
        SSshConnectionParameters::SetDefaultKnownHostsFile(m_qServers.sKnownHosts);
        m_pWindow = WindowPixels::NewWindow(900, 700);
        QVERIFY(m_pWindow);
    }

    void cleanupTestCase()
    {
        CBotanConnection::SetDefaultTimeoutSeconds(100);
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    // A local run's end in the terminal: a stand-in that exits with 3 is
    // shown as failed with its code, a Kill Run as killed, one that ends
    // with 0 adds no such line.
    void localRunEnds_data()
    {
        QTest::addColumn<QString>("sSolver");
        QTest::addColumn<QByteArray>("qExit");
        QTest::addColumn<QString>("sEnd");
        QTest::newRow("exit 3") << "standin-tirsa.sh" << QByteArray("3") << "The run failed with exit code 3";
        QTest::newRow("exit 0") << "standin-tirsa.sh" << QByteArray("0") << "";
        QTest::newRow("kill") << "standin-unstructured.sh" << QByteArray() << "The run was killed";
    }
    void localRunEnds()
    {
        QFETCH(QString, sSolver);
        QFETCH(QByteArray, qExit);
        QFETCH(QString, sEnd);
        CScriptedPrompt qPrompt;
        const QString sFolder = Path(QString("local-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        ISimulation* pSimulation = NewCase(sFolder, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(QDir().mkpath(sFolder + "/run"));
        pSimulation->SetString("Run.WorkingDirectory", sFolder + "/run", QString());
        pSimulation->SetString("Run.SolverPath", TestEnv::SourcePath("tests/solvers/" + sSolver), QString());
        qputenv("ORVIK_STANDIN_EXIT", qExit);
        qPrompt.m_qDialogRunners << [](QDialog& qDialog) {
            qDialog.findChild<QPushButton*>("m_pStartB")->click();
            return qDialog.result();
        };
        QVERIFY(WindowPixels::Command(*m_pWindow, "Simulation > Start Run..."));
        qunsetenv("ORVIK_STANDIN_EXIT");
        QVERIFY2(pSimulation->IsRunning() || QFile::exists(sFolder + "/run/standin-run.txt"),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        if (qExit.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(Terminal().contains("iteration 3"), 20000);
            qPrompt.m_qMenuChoices << 0; // Kill Run (without saving data)
            QVERIFY(WindowPixels::Command(*m_pWindow, "Simulation > Stop Run"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!pSimulation->IsRunning(), 20000);
        if (sEnd.isEmpty()) {
            QTRY_VERIFY(Terminal().contains("tirsa stand-in: done"));
            QVERIFY2(!Terminal().contains("The run"), qPrintable(Terminal()));
        } else {
            QTRY_VERIFY2(Terminal().contains(sEnd), qPrintable(Terminal()));
        }
        QVERIFY2(!Terminal().contains("crashed", Qt::CaseInsensitive), qPrintable(Terminal()));
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // The upload button pressed again while its upload runs does nothing:
    // one upload, its bytes shown, one whole remote file, no failure.
    void uploadPressedTwice()
    {
        SetComputer(s_nRunWindowServer, m_qServers.qServerA.Port());
        CUploadPrompt qPrompt;
        const QString sFolder = Path("twice");
        ISimulation* pSimulation = NewCase(sFolder, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(QDir().mkpath(sFolder + "/remote"));
        Remote(pSimulation, s_nRunWindowServer, sFolder + "/remote");
        bool bSecondRefused = false;
        qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            QPushButton* pButton = UploadButton(qDialog);
            if (!pButton)
                return int(QDialog::Rejected);
            qPrompt.m_fnUnderWay = [&, pButton] {
                // The user's second click, while the first upload runs.
                bSecondRefused = !pButton->isEnabled();
                QTest::mouseClick(pButton, Qt::LeftButton);
            };
            QTest::mouseClick(pButton, Qt::LeftButton);
            return int(QDialog::Rejected);
        };
        QVERIFY(WindowPixels::Command(*m_pWindow, "Simulation > Start Run..."));
        const QString sRemote = sFolder + "/remote/grids/wing.vrt";
        QVERIFY(bSecondRefused);
        QVERIFY2(Failures(qPrompt).isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(FileSha256(sRemote), FileSha256(sFolder + "/wing.vrt"));
        QCOMPARE(QDir(sFolder + "/remote/grids").entryList(QDir::Files | QDir::Hidden), QStringList{"wing.vrt"});
        QCOMPARE(pSimulation->GetItems(0).first()->GetString("Grid.RemoteFileName", QString()), sRemote);
        // The bytes were shown as they moved.
        QVERIFY(qPrompt.m_qProgress.size() >= 2);
        QVERIFY2(qPrompt.m_qProgress.filter(QRegularExpression("^Upload Grid:Uploading .*wing\\.vrt to .*: [1-9][0-9]* of "
                                                                "[0-9]+ bytes:"))
                     .size() >= 1,
                 qPrintable(qPrompt.m_qProgress.join('\n')));
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // A link that stalls mid-upload: after the timeout one message names
    // the target, says the remote file is still the earlier one and which
    // unfinished copy stayed; with Cancel pressed instead, the upload stops
    // at once and says the same.
    void stalledUpload_data()
    {
        QTest::addColumn<bool>("bCancel");
        QTest::newRow("timeout") << false;
        QTest::newRow("cancel") << true;
    }
    void stalledUpload()
    {
        QFETCH(bool, bCancel);
        CStallingRelay qRelay;
        QVERIFY(qRelay.Listen(m_qServers.qServerA.Port()));
        // The relay's port knows the server's host key too.
        const QString sKnown = Path(QString("known_hosts_%1").arg(QTest::currentDataTag()));
        QVERIFY(WriteRunWindowFile(sKnown, ReadRunWindowFile(m_qServers.sKnownHosts)
                                               + QString("[127.0.0.1]:%1 %2\n")
                                                     .arg(qRelay.Port())
                                                     .arg(m_qServers.qServerA.HostPublicKey())
                                                     .toUtf8()));
        SSshConnectionParameters::SetDefaultKnownHostsFile(sKnown);
        SetComputer(s_nRunWindowRelay, qRelay.Port());
        CBotanConnection::SetDefaultTimeoutSeconds(bCancel ? 60 : 3);
        CUploadPrompt qPrompt;
        const QString sFolder = Path(QString("stalled-%1").arg(QTest::currentDataTag()));
        ISimulation* pSimulation = NewCase(sFolder, qPrompt);
        QVERIFY2(pSimulation, qPrompt.m_qMessages.join('\n').toUtf8().constData());
        const QString sGrids = sFolder + "/remote/grids";
        QVERIFY(QDir().mkpath(sGrids));
        const QString sRemote = sGrids + "/wing.vrt";
        QVERIFY(WriteRunWindowFile(sRemote, "the earlier grid"));
        Remote(pSimulation, s_nRunWindowRelay, sFolder + "/remote");
        QElapsedTimer qClock;
        qint64 nStalledAt = -1;
        qint64 nEndedAt = -1;
        qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            QPushButton* pButton = UploadButton(qDialog);
            if (!pButton)
                return int(QDialog::Rejected);
            qPrompt.m_fnUnderWay = [&] {
                qRelay.Stall();
                nStalledAt = qClock.elapsed();
                if (bCancel)
                    QTimer::singleShot(500, &qDialog, [&qDialog] {
                        qDialog.findChild<QPushButton*>("m_pCancelB")->click();
                    });
            };
            qClock.start();
            QTest::mouseClick(pButton, Qt::LeftButton);
            nEndedAt = qClock.elapsed();
            return qDialog.result();
        };
        QVERIFY(WindowPixels::Command(*m_pWindow, "Simulation > Start Run..."));
        CBotanConnection::SetDefaultTimeoutSeconds(100);
        SSshConnectionParameters::SetDefaultKnownHostsFile(m_qServers.sKnownHosts);
        QVERIFY(nStalledAt >= 0);
        // Cancel stops a stalled upload within moments, not at the timeout.
        if (bCancel)
            QVERIFY2(nEndedAt - nStalledAt < 10000, QByteArray::number(nEndedAt - nStalledAt));
        const QStringList qFailures = Failures(qPrompt);
        QCOMPARE(qFailures.size(), 1);
        const QString& sMessage = qFailures.first();
        QVERIFY2(sMessage.startsWith(bCancel ? "W:Upload Cancelled:" : "C:"), qPrintable(sMessage));
        QVERIFY2(sMessage.contains(bCancel ? "Cancelled by the user" : "No answer from the remote computer within 3 seconds"),
                 qPrintable(sMessage));
        QVERIFY2(sMessage.contains(QString("The upload to '%1' failed: the remote file is still the earlier one.").arg(sRemote)),
                 qPrintable(sMessage));
        QCOMPARE(ReadRunWindowFile(sRemote), QByteArray("the earlier grid"));
        const QStringList qParts = PartFiles(sGrids);
        QCOMPARE(qParts.size(), 1);
        QVERIFY2(sMessage.contains(QString("The unfinished copy '%1/%2' is left").arg(sGrids, qParts.first())),
                 qPrintable(sMessage));
        QCOMPARE(pSimulation->GetItems(0).first()->GetString("Grid.RemoteFileName", QString()), QString());
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestTirsaRunWindow>(argc, argv);
}

#include "tst_tirsarunwindow.moc"
