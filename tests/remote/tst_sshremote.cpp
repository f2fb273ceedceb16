// The remote-computer layer against real OpenSSH servers started here: host
// keys, logins, SFTP jobs, remote commands and the solver process.
#include "core/credentialstore.h"
#include "core/preferences.h"
#include "remote/botanconnection.h"
#include "remote/process.h"
#include "remote/shellquote.h"
#include "remote/sshtypes.h"
#include "support/filesha256.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/testsshcomputers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <QDirIterator>

namespace {

const QByteArray g_qTestUserName = STestSshComputers::TestUserName();
const char* g_sTestUser = g_qTestUserName.constData();
const char* g_sTestPassword = STestSshComputers::TestPassword;
const char* g_sPassPhrase = STestSshComputers::PassPhrase;

using SFixture = STestSshComputers;
SFixture* g_pFixture = nullptr;

class CMemoryCredentialStore : public ICredentialStore
{
public:
    bool WriteSecret(const QString& sKey, const QString& sSecret) override { m_qSecrets[sKey] = sSecret; return true; }
    bool ReadSecret(const QString& sKey, QString& sSecret) override
    {
        if (!m_qSecrets.contains(sKey))
            return false;
        sSecret = m_qSecrets.value(sKey);
        return true;
    }
    bool RemoveSecret(const QString& sKey) override { return m_qSecrets.remove(sKey) > 0; }
    QHash<QString, QString> m_qSecrets;
};

void WriteFile(const QString& sPath, const QByteArray& qData)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QFile qFile(sPath);
    QVERIFY(qFile.open(QIODevice::WriteOnly));
    QCOMPARE(qFile.write(qData), qData.size());
}

QByteArray RandomBytes(int nSize, quint32 nSeed)
{
    QByteArray q(nSize, Qt::Uninitialized);
    quint32 n = nSeed;
    for (int i = 0; i < nSize; ++i) {
        n = n * 1664525u + 1013904223u;
        q[i] = static_cast<char>(n >> 24);
    }
    return q;
}

QString KnownHostsLine(const CTestSshServer& qServer, const QString& sKey)
{
    return STestSshComputers::KnownHostsLine(qServer, sKey);
}

QString KeyUser()
{
    return STestSshComputers::KeyUser();
}

// Remote commands run as the test user when there is one: its shell is a
// plain sh, which starts far faster than a login shell with a busy rc file.
QString CommandUser()
{
    return g_pFixture->bTestUser ? QString(g_sTestUser) : KeyUser();
}

std::unique_ptr<CBotanConnection> Connect(const CTestSshServer& qServer, const QString& sUser = KeyUser())
{
    auto p = std::make_unique<CBotanConnection>();
    p->SetTimeoutSeconds(10);
    p->connectWithKeyFile("127.0.0.1", qServer.Port(), sUser, g_pFixture->sPlainKey);
    return p;
}

bool ProcessAlive(qint64 nPid)
{
    QFile qStat(QString("/proc/%1/stat").arg(nPid));
    if (!qStat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = qStat.readAll();
    const int n = s.lastIndexOf(')');
    return n > 0 && s.size() > n + 2 && s[n + 2] != 'Z';
}

// Every entry below a folder with its hash, relative paths as keys.
QMap<QString, QByteArray> Tree(const QString& sRoot)
{
    QMap<QString, QByteArray> q;
    QDirIterator qIt(sRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (qIt.hasNext()) {
        const QString s = qIt.next();
        q.insert(QDir(sRoot).relativeFilePath(s), QFileInfo(s).isDir() ? QByteArray("dir") : FileSha256(s));
    }
    return q;
}

} // namespace

class TestSshRemote : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void hostKeys_data();
    void hostKeys();
    void keyFileLogins_data();
    void keyFileLogins();
    void passwordLogins();
    void computersFromPreferences();
    void portsOutsideTheRange_data();
    void portsOutsideTheRange();
    void unreachable();
    void serverWithoutSftp();
    void queries();
    void directoriesAndFiles();
    void transfers();
    void failedJobsLeaveConnectionUsable();
    void droppedConnectionMidTransfer();
    void uploadReplacesOnlyWhenComplete();
    void runningUploadsKeepTheirPartsOnEveryConnection();
    void secondComputer();
    void quotedValuesReachTheShellIntact_data();
    void quotedValuesReachTheShellIntact();
    void runnerOutput();
    void runnerInTerminal();
    void processRemoteRun();
    void processRemoteKillStopsTheProcessGroup();
    void processRemoteRefusals();
    void processLocal();

private:
    CMemoryCredentialStore m_qStore;
};

void TestSshRemote::init()
{
    SSshConnectionParameters::SetDefaultKnownHostsFile(g_pFixture->sKnownHosts);
    SetCredentialStore(&m_qStore);
}

// ---------------------------------------------------------------- host keys

void TestSshRemote::hostKeys_data()
{
    QTest::addColumn<QString>("sKnown");    // known_hosts content: "", "right" or "wrong"
    QTest::addColumn<bool>("bAnswerYes");
    QTest::addColumn<bool>("bConnected");
    QTest::addColumn<bool>("bAsked");
    QTest::addColumn<QString>("sMessage");  // part of the error message, if any
    QTest::newRow("known") << "right" << false << true << false << "";
    QTest::newRow("unknown, accepted") << "" << true << true << true << "";
    QTest::newRow("unknown, refused") << "" << false << false << true << "not accepted";
    QTest::newRow("changed") << "wrong" << true << false << false << "does not match";
}

void TestSshRemote::hostKeys()
{
    QFETCH(QString, sKnown);
    QFETCH(bool, bAnswerYes);
    QFETCH(bool, bConnected);
    QFETCH(bool, bAsked);
    QFETCH(QString, sMessage);
    QTemporaryDir qDir;
    const QString sFile = qDir.filePath("ssh/known_hosts"); // its folder does not exist yet
    const CTestSshServer& qServer = g_pFixture->qServerA;
    if (!sKnown.isEmpty()) {
        const QString sKey = sKnown == "right" ? qServer.HostPublicKey() : g_pFixture->qServerB.HostPublicKey();
        WriteFile(sFile, KnownHostsLine(qServer, sKey).toUtf8());
    }
    const QByteArray qBefore = QFile::exists(sFile) ? FileSha256(sFile) : QByteArray();
    SSshConnectionParameters::SetDefaultKnownHostsFile(sFile);
    CScriptedPrompt qPrompt;
    qPrompt.m_bAnswerYes = bAnswerYes;
    auto pConnection = Connect(qServer);
    QCOMPARE(pConnection->isConnected(), bConnected);
    const QStringList qQuestions = qPrompt.m_qMessages.filter(QRegularExpression("^Q:"));
    QCOMPARE(!qQuestions.isEmpty(), bAsked);
    if (bAsked)
        QVERIFY(qQuestions.first().contains("SHA256:"));
    if (!sMessage.isEmpty()) {
        QVERIFY2(qPrompt.m_qMessages.filter("C:Connection Failed:").filter(sMessage).size() == 1,
                 qPrompt.m_qMessages.join('\n').toUtf8());
    }
    if (bAsked && bAnswerYes) {
        // Recorded: a second connect asks nothing, and OpenSSH's own tool finds the entry.
        QString sOut;
        QCOMPARE(CTestSshServer::RunTool("ssh-keygen", {"-F", QString("[127.0.0.1]:%1").arg(qServer.Port()), "-f", sFile}, &sOut), 0);
        QVERIFY(sOut.contains(qServer.HostPublicKey().section(' ', 1, 1)));
        qPrompt.m_qMessages.clear();
        qPrompt.m_bAnswerYes = false;
        QVERIFY(Connect(qServer)->isConnected());
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    } else {
        // Nothing was recorded on a refusal.
        QCOMPARE(QFile::exists(sFile) ? FileSha256(sFile) : QByteArray(), qBefore);
    }
}

// ---------------------------------------------------------------- logins

void TestSshRemote::keyFileLogins_data()
{
    QTest::addColumn<QString>("sKey");
    QTest::addColumn<QStringList>("qAnswers"); // pass phrases typed, in order
    QTest::addColumn<bool>("bConnected");
    QTest::addColumn<int>("nAsked");
    QTest::newRow("no pass phrase") << "plain" << QStringList() << true << 0;
    QTest::newRow("pass phrase") << "secret" << QStringList{g_sPassPhrase} << true << 1;
    QTest::newRow("wrong, then right") << "secret" << QStringList{"nope", g_sPassPhrase} << true << 2;
    QTest::newRow("cancelled") << "secret" << QStringList() << false << 1;
    QTest::newRow("missing key file") << "missing" << QStringList() << false << 0;
    QTest::newRow("not a key") << "garbage" << QStringList() << false << 0;
}

void TestSshRemote::keyFileLogins()
{
    QFETCH(QString, sKey);
    QFETCH(QStringList, qAnswers);
    QFETCH(bool, bConnected);
    QFETCH(int, nAsked);
    QTemporaryDir qDir;
    QString sKeyFile = sKey == "plain" ? g_pFixture->sPlainKey : sKey == "secret" ? g_pFixture->sSecretKey
                                                                               : qDir.filePath("key");
    if (sKey == "garbage")
        WriteFile(sKeyFile, "-----BEGIN OPENSSH PRIVATE KEY-----\nbm90IGEga2V5\n-----END OPENSSH PRIVATE KEY-----\n");
    CScriptedPrompt qPrompt;
    qPrompt.m_qTexts = qAnswers;
    CBotanConnection qConnection;
    qConnection.SetTimeoutSeconds(10);
    QCOMPARE(qConnection.connectWithKeyFile("127.0.0.1", g_pFixture->qServerA.Port(), KeyUser(), sKeyFile), bConnected);
    const QStringList qAsked = qPrompt.m_qMessages.filter(QRegularExpression("^T"));
    QCOMPARE(qAsked.size(), nAsked);
    for (const QString& s : qAsked)
        QVERIFY2(s.startsWith("T*:"), "pass phrases are asked for masked");
    for (const QString& s : qPrompt.m_qMessages)
        QVERIFY(!s.contains(g_sPassPhrase));
    if (!bConnected)
        QCOMPARE(qPrompt.m_qMessages.filter("C:Connection Failed:").size(), 1);
}

void TestSshRemote::passwordLogins()
{
    if (!g_pFixture->bTestUser)
        QSKIP(qPrintable(g_pFixture->sNoUserReason));
    const int nPort = g_pFixture->qServerA.Port();
    {
        CScriptedPrompt qPrompt;
        CBotanConnection qConnection;
        qConnection.SetTimeoutSeconds(10);
        QVERIFY(qConnection.connectWithPassword("127.0.0.1", nPort, g_sTestUser, g_sTestPassword));
        QVERIFY(qConnection.exists("/"));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }
    for (const QString& sUser : {QString(g_sTestUser), QString("root")}) { // wrong password; root never by password
        CScriptedPrompt qPrompt;
        CBotanConnection qConnection;
        qConnection.SetTimeoutSeconds(10);
        QElapsedTimer qTimer;
        qTimer.start();
        QVERIFY(!qConnection.connectWithPassword("127.0.0.1", nPort, sUser, "not-the-password"));
        QVERIFY(qTimer.elapsed() < 15000);
        QVERIFY(!qConnection.isConnected());
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(qPrompt.m_qMessages.first().startsWith("C:Connection Failed:Authentication"));
        QVERIFY(!qPrompt.m_qMessages.first().contains("not-the-password"));
    }
}

void TestSshRemote::computersFromPreferences()
{
    CPreferences& qPreferences = CPreferences::Instance();
    const int nPort = g_pFixture->qServerA.Port();
    qPreferences.SetString("Remote.3.Host", "127.0.0.1", QString());
    qPreferences.SetInt("Remote.3.Port", nPort, 0);
    qPreferences.SetString("Remote.3.User", KeyUser(), QString());
    qPreferences.SetInt("Remote.3.AuthenticationType", 1, 0);
    qPreferences.SetString("Remote.3.KeyFile", g_pFixture->sPlainKey, QString());
    qPreferences.SetString("Remote.4.Host", "127.0.0.1", QString());
    qPreferences.SetInt("Remote.4.Port", nPort, 0);
    qPreferences.SetString("Remote.4.User", KeyUser(), QString());
    qPreferences.SetInt("Remote.4.AuthenticationType", 2, 0);
    qPreferences.SetString("Remote.5.Host", "127.0.0.1", QString());
    qPreferences.SetInt("Remote.5.Port", nPort, 0);
    qPreferences.SetString("Remote.5.User", g_sTestUser, QString());
    m_qStore.WriteSecret("Remote.5.Password", g_sTestPassword);

    CScriptedPrompt qPrompt;
    CBotanConnection qConnection;
    qConnection.SetTimeoutSeconds(10);
    QVERIFY(!qConnection.connectToServer(99)); // not a computer of the preferences
    QVERIFY(!qConnection.connectToServer(4));  // unsupported authentication type
    QVERIFY(qPrompt.m_qMessages.isEmpty());
    QVERIFY(qConnection.connectToServer(3));
    QVERIFY(qConnection.isDirectory("/"));
    if (g_pFixture->bTestUser) {
        QVERIFY(qConnection.connectToServer(5)); // password from the credential store
        QVERIFY(qConnection.isDirectory("/"));
        m_qStore.WriteSecret("Remote.5.Password", "stale");
        QVERIFY(!qConnection.connectToServer(5));
        QCOMPARE(qPrompt.m_qMessages.filter("C:Connection Failed:").size(), 1);
    }
    for (int n : {3, 4, 5})
        qPreferences.RemovePack(QString("Remote.%1").arg(n));
}

void TestSshRemote::portsOutsideTheRange_data()
{
    // The port asked for is nBase + nSign * the server's port: cut to 16 (or
    // 32) bits it would reach the server, which must never see a connection.
    QTest::addColumn<qint64>("nBase");
    QTest::addColumn<int>("nSign");
    QTest::addColumn<bool>("bStored"); // a computer of the preferences
    QTest::newRow("65536 + port") << qint64(65536) << 1 << false;
    QTest::newRow("the form's largest") << qint64(100000) << 0 << false;
    QTest::newRow("negative") << qint64(0) << -1 << false;
    QTest::newRow("stored 65536 + port") << qint64(65536) << 1 << true;
    QTest::newRow("stored 2^32 + port") << (qint64(1) << 32) << 1 << true;
}

void TestSshRemote::portsOutsideTheRange()
{
    QFETCH(qint64, nBase);
    QFETCH(int, nSign);
    QFETCH(bool, bStored);
    const CTestSshServer& qServer = g_pFixture->qServerA;
    const qint64 nPort = nBase + nSign * qServer.Port();
    const int nBefore = qServer.Connections();
    CScriptedPrompt qPrompt;
    qPrompt.m_bAnswerYes = true; // a host-key question would be accepted
    CBotanConnection qConnection;
    qConnection.SetTimeoutSeconds(10);
    if (bStored) {
        CPreferences& qPreferences = CPreferences::Instance();
        qPreferences.SetString("Remote.6.Host", "127.0.0.1", QString());
        qPreferences.SetInt("Remote.6.Port", nPort, 0);
        qPreferences.SetString("Remote.6.User", KeyUser(), QString());
        qPreferences.SetInt("Remote.6.AuthenticationType", 1, 0);
        qPreferences.SetString("Remote.6.KeyFile", g_pFixture->sPlainKey, QString());
        QVERIFY(!qConnection.connectToServer(6));
        qPreferences.RemovePack("Remote.6");
    } else {
        QVERIFY(!qConnection.connectWithKeyFile("127.0.0.1", int(nPort), KeyUser(), g_pFixture->sPlainKey));
    }
    // Refused with one message that names the port; no host key was asked about.
    QCOMPARE(qPrompt.m_qMessages.size(), 1);
    QVERIFY2(qPrompt.m_qMessages.first().startsWith("C:Connection Failed:")
                 && qPrompt.m_qMessages.first().contains(QString("port %1:").arg(nPort)),
             qPrintable(qPrompt.m_qMessages.first()));
    QVERIFY(!qConnection.isConnected());
    // The server logged no connection: the next one in its log is this one.
    QVERIFY(Connect(qServer)->isConnected());
    QTRY_COMPARE(qServer.Connections(), nBefore + 1);
}

void TestSshRemote::unreachable()
{
    // A closed port, and a server that accepts but never speaks: both end
    // within the timeout with a message, and nothing stays busy.
    QTcpServer qSilent;
    QVERIFY(qSilent.listen(QHostAddress::LocalHost, 0));
    for (int nPort : {CTestSshServer::FreePort(), int(qSilent.serverPort())}) {
        CScriptedPrompt qPrompt;
        CBotanConnection qConnection;
        qConnection.SetTimeoutSeconds(2);
        QElapsedTimer qTimer;
        qTimer.start();
        QVERIFY(!qConnection.connectWithKeyFile("127.0.0.1", nPort, KeyUser(), g_pFixture->sPlainKey));
        QVERIFY2(qTimer.elapsed() < 8000, QByteArray::number(qTimer.elapsed()));
        QCOMPARE(qPrompt.m_qMessages.filter("C:Connection Failed:").size(), 1);
        QCOMPARE(qConnection.uploadFile(g_pFixture->sPlainKey, "/tmp/x", true), qint64(-1));
        QVERIFY(qConnection.pathInfo("/").IsEmpty());
        QCOMPARE(qConnection.runProcess("true", false), qint64(-1));
    }
}

void TestSshRemote::serverWithoutSftp()
{
    CTestSshServer qServer;
    QString sError;
    QVERIFY2(qServer.Start(g_pFixture->qRoot.filePath("c"), g_pFixture->qRoot.filePath("authorized_keys"), false,
                           sError, false),
             qPrintable(sError));
    QTemporaryDir qDir;
    WriteFile(qDir.filePath("known_hosts"), KnownHostsLine(qServer, qServer.HostPublicKey()).toUtf8());
    SSshConnectionParameters::SetDefaultKnownHostsFile(qDir.filePath("known_hosts"));
    CScriptedPrompt qPrompt;
    CBotanConnection qConnection;
    qConnection.SetTimeoutSeconds(10);
    QVERIFY(!qConnection.connectWithKeyFile("127.0.0.1", qServer.Port(), KeyUser(), g_pFixture->sPlainKey));
    QVERIFY(!qConnection.isConnected());
    QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Channel Error:Got Channel Error"});
    QVERIFY(qConnection.pathInfo("/").IsEmpty());
}

// ---------------------------------------------------------------- file jobs

void TestSshRemote::queries()
{
    QTemporaryDir qDir;
    WriteFile(qDir.filePath("d/file.txt"), "x");
    WriteFile(qDir.filePath("d/.hidden"), "y");
    QDir().mkpath(qDir.filePath("d/sub"));
    QFile::link(qDir.filePath("d/file.txt"), qDir.filePath("d/link"));
    auto p = Connect(g_pFixture->qServerA);
    QVERIFY(p->isConnected());

    QVERIFY(p->pathInfo(QString()).IsEmpty());
    const CDataPack qFile = p->pathInfo(qDir.filePath("d/file.txt"));
    QCOMPARE(qFile.GetString("JobInfo", QString()), QString("pathInfo"));
    QVERIFY(qFile.GetBool("Success", true));
    QCOMPARE(qFile.GetStringList("FileList", {}), QStringList{"file.txt"});
    QVERIFY(qFile.GetBool("IsFile", false) && qFile.GetBool("IsExist", false) && !qFile.GetBool("IsDirectory", false));
    QVERIFY(p->isDirectory(qDir.filePath("d")) && p->exists(qDir.filePath("d")) && !p->isFile(qDir.filePath("d")));

    const CDataPack qMissing = p->pathInfo(qDir.filePath("nothing"));
    QVERIFY(!qMissing.GetBool("Success", true));
    QVERIFY(qMissing.GetString("Error", QString()).contains("No such file"));
    QVERIFY(!qMissing.GetBool("IsExist", false) && !qMissing.GetBool("IsFile", false) && !qMissing.GetBool("IsDirectory", false));
    QVERIFY(qMissing.GetStringList("FileList", {}).isEmpty() && qMissing.GetStringList("DirectoryList", {}).isEmpty());

    const CDataPack qList = p->listDirectory(qDir.filePath("d"));
    QCOMPARE(qList.GetString("JobInfo", QString()), QString("listDirectory"));
    QStringList qDirs = qList.GetStringList("DirectoryList", {});
    QStringList qFiles = qList.GetStringList("FileList", {});
    qDirs.sort();
    qFiles.sort();
    QCOMPARE(qDirs, (QStringList{".", "sub"})); // "." stays, ".." does not
    QCOMPARE(qFiles, (QStringList{".hidden", "file.txt", "link"}));
    QVERIFY(!p->listDirectory(qDir.filePath("nothing")).GetBool("Success", true));
}

void TestSshRemote::directoriesAndFiles()
{
    QTemporaryDir qDir;
    auto p = Connect(g_pFixture->qServerA);
    QVERIFY(p->isConnected());
    const QString sBase = qDir.path();
    // Level by level from the root: a path without its leading "/" lands below "/".
    QVERIFY(p->createDirectory(sBase.mid(1) + "/a/b/", true));
    QVERIFY(QFileInfo(sBase + "/a/b").isDir());
    QVERIFY(p->createDirectory(sBase + "/a/b", false)); // exists already
    QVERIFY(p->createDirectory(" ", true));             // nothing to create

    QVERIFY(p->createFile(sBase + "/a/f"));
    QVERIFY(QFileInfo(sBase + "/a/f").isFile());
    QVERIFY(!p->createDirectory(sBase + "/a/f", false)); // a file of that name
    QVERIFY(!p->createDirectory(sBase + "/a/f/g", true));
    QVERIFY(!p->removeDirectory(sBase + "/a"));          // not empty
    QVERIFY(p->renamePath(sBase + "/a/f", sBase + "/a/g"));
    QVERIFY(QFile::exists(sBase + "/a/g") && !QFile::exists(sBase + "/a/f"));
    QVERIFY(p->removeFile(sBase + "/a/g"));
    QVERIFY(!p->removeFile(sBase + "/a/g"));
    QVERIFY(p->removeDirectory(sBase + "/a/b"));
    QVERIFY(!QFile::exists(sBase + "/a/b"));
}

void TestSshRemote::transfers()
{
    QTemporaryDir qDir;
    const QString sBase = qDir.path();
    const QByteArray qBig = RandomBytes(5 * 1024 * 1024 + 17, 7); // many chunks, odd tail
    WriteFile(sBase + "/local/big.bin", qBig);
    WriteFile(sBase + "/local/tree/one.txt", "one\n");
    WriteFile(sBase + "/local/tree/deep/two.bin", RandomBytes(70000, 3));
    WriteFile(sBase + "/local/tree/deep/.dot", "");
    QDir().mkpath(sBase + "/local/tree/empty");
    QDir().mkpath(sBase + "/remote");
    auto p = Connect(g_pFixture->qServerA);
    QVERIFY(p->isConnected());

    // While a blocking transfer waits, another blocking job is refused and a
    // transfer without waiting is started all the same.
    WriteFile(sBase + "/local/small.txt", "small");
    bool bChecked = false;
    CDataPack qNested;
    qint64 nNoWait = 0;
    QMetaObject::Connection qHook = connect(p.get(), &IRemoteConnection::SignalJobTransferProgress, this, [&] {
        if (bChecked)
            return;
        bChecked = true;
        qNested = p->pathInfo("/");
        nNoWait = p->uploadFile(sBase + "/local/small.txt", sBase + "/remote/small.txt", false);
    });
    QCOMPARE(p->uploadFile(sBase + "/local/big.bin", sBase + "/remote/big.bin", true), qint64(1));
    disconnect(qHook);
    QCOMPARE(p->GetJobResult().GetString("JobInfo", QString()), QString("uploadFile"));
    QVERIFY(bChecked);
    QVERIFY(qNested.IsEmpty());
    QVERIFY(nNoWait > 0);
    QCOMPARE(FileSha256(sBase + "/remote/big.bin"), FileSha256(sBase + "/local/big.bin"));
    QTRY_COMPARE(FileSha256(sBase + "/remote/small.txt"), FileSha256(sBase + "/local/small.txt"));

    // Download replaces an existing file.
    WriteFile(sBase + "/back/big.bin", "old content");
    QCOMPARE(p->downloadFile(sBase + "/remote/big.bin", sBase + "/back/big.bin", true), qint64(1));
    QCOMPARE(FileSha256(sBase + "/back/big.bin"), FileSha256(sBase + "/local/big.bin"));

    // Files whose listed size is not their content: all of it arrives, nothing more.
    for (const QString& sFile : {QString("/proc/version"), QString("/sys/kernel/mm/transparent_hugepage/enabled")}) {
        QFile qSource(sFile);
        if (!qSource.open(QIODevice::ReadOnly))
            continue;
        QCOMPARE(p->downloadFile(sFile, sBase + "/back/special", true), qint64(1));
        QFile qCopy(sBase + "/back/special");
        QVERIFY(qCopy.open(QIODevice::ReadOnly));
        QCOMPARE(qCopy.readAll(), qSource.readAll());
    }

    QCOMPARE(p->uploadDirectory(sBase + "/local/tree", sBase + "/remote", true), qint64(1));
    QCOMPARE(Tree(sBase + "/remote/tree"), Tree(sBase + "/local/tree"));
    QCOMPARE(p->downloadDirectory(sBase + "/remote/tree", sBase + "/back/copy/of/tree", true), qint64(1));
    QCOMPARE(Tree(sBase + "/back/copy/of/tree"), Tree(sBase + "/local/tree"));

    QCOMPARE(p->uploadText(QString(), sBase + "/remote/empty.txt"), qint64(1));
    QVERIFY(QFileInfo(sBase + "/remote/empty.txt").isFile());
    QCOMPARE(QFileInfo(sBase + "/remote/empty.txt").size(), qint64(0));
    const QString sText = QString::fromUtf8("stop\ncfl 2.5\nµ\n");
    QCOMPARE(p->uploadText(sText, sBase + "/remote/run.ins"), qint64(1));
    QFile qIns(sBase + "/remote/run.ins");
    QVERIFY(qIns.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(qIns.readAll()), sText);
}

void TestSshRemote::failedJobsLeaveConnectionUsable()
{
    QTemporaryDir qDir;
    const QString sBase = qDir.path();
    WriteFile(sBase + "/keep.txt", "previous download");
    WriteFile(sBase + "/secret.txt", "x");
    auto p = Connect(g_pFixture->qServerA);
    QVERIFY(p->isConnected());

    // A missing remote file: error in the pack, the existing local file untouched,
    // no partial file left behind.
    QCOMPARE(p->downloadFile(sBase + "/missing.bin", sBase + "/keep.txt", true), qint64(0));
    QVERIFY(!p->GetJobResult().GetBool("Success", true));
    QVERIFY(p->GetJobResult().GetString("Error", QString()).contains("missing.bin"));
    QCOMPARE(QDir(sBase).entryList(QDir::Files), (QStringList{"keep.txt", "secret.txt"}));
    QCOMPARE(FileSha256(sBase + "/keep.txt"), QCryptographicHash::hash("previous download", QCryptographicHash::Sha256).toHex());

    // An unreadable local file (a folder, and a missing one): refused with a reason.
    QCOMPARE(p->uploadFile(sBase, sBase + "/copy", true), qint64(0));
    QVERIFY(p->GetJobResult().GetString("Error", QString()).contains("Cannot read local file"));
    QCOMPARE(p->uploadFile(sBase + "/none", sBase + "/copy", false), qint64(0));
    QCOMPARE(p->uploadDirectory(sBase + "/none", sBase, true), qint64(0));
    QVERIFY(!QFile::exists(sBase + "/copy"));

    // A download into a folder that does not exist fails and leaves nothing.
    QCOMPARE(p->downloadFile(sBase + "/keep.txt", sBase + "/no/such/folder/x", true), qint64(0));
    QVERIFY(!QFile::exists(sBase + "/no"));

    // The connection is idle and usable afterwards.
    QVERIFY(p->isConnected());
    QVERIFY(p->isFile(sBase + "/keep.txt"));
    QCOMPARE(p->uploadFile(sBase + "/secret.txt", sBase + "/copy", true), qint64(1));
}

void TestSshRemote::droppedConnectionMidTransfer()
{
    QTemporaryDir qDir;
    const QString sBase = qDir.path();
    {
        QFile qSparse(sBase + "/huge.bin");
        QVERIFY(qSparse.open(QIODevice::WriteOnly));
        QVERIFY(qSparse.resize(qint64(2) * 1024 * 1024 * 1024)); // more than any test run moves
    }
    QDir().mkpath(sBase + "/down");
    CScriptedPrompt qPrompt;
    auto p = Connect(g_pFixture->qServerB);
    QVERIFY(p->isConnected());
    bool bDropped = false;
    connect(p.get(), &IRemoteConnection::SignalJobTransferProgress, this, [&](qint64, qint64 nDone) {
        if (!bDropped && nDone > 1024 * 1024) {
            bDropped = true;
            g_pFixture->qServerB.DropSessions();
        }
    });
    QElapsedTimer qTimer;
    qTimer.start();
    QCOMPARE(p->downloadFile(sBase + "/huge.bin", sBase + "/down/huge.bin", true), qint64(0));
    QVERIFY(qTimer.elapsed() < 20000);
    QVERIFY(bDropped);
    QVERIFY(!p->GetJobResult().GetBool("Success", true));
    QVERIFY(!p->GetJobResult().GetString("Error", QString()).isEmpty());
    QVERIFY(QDir(sBase + "/down").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QVERIFY(!p->isConnected());
    QCOMPARE(qPrompt.m_qMessages.filter("C:Connection Failed:").size(), 1);
    // Connecting again works.
    QVERIFY(p->connectWithKeyFile("127.0.0.1", g_pFixture->qServerB.Port(), KeyUser(), g_pFixture->sPlainKey));
    QVERIFY(p->isFile(sBase + "/huge.bin"));
}

// Two connections upload to one target, the second while the first runs:
// the second's clean-up of stale copies spares the first's running copy, so
// both finish whole and nothing is left beside the target.
void TestSshRemote::runningUploadsKeepTheirPartsOnEveryConnection()
{
    QTemporaryDir qDir;
    const QString sTarget = qDir.filePath("grids/wing.cgns");
    QVERIFY(QDir().mkpath(qDir.filePath("grids")));
    {
        QFile qSparse(qDir.filePath("big.cgns"));
        QVERIFY(qSparse.open(QIODevice::WriteOnly) && qSparse.resize(qint64(96) * 1024 * 1024));
    }
    WriteFile(qDir.filePath("small.cgns"), RandomBytes(20000, 7));
    CScriptedPrompt qPrompt;
    auto pFirst = Connect(g_pFixture->qServerB);
    auto pSecond = Connect(g_pFixture->qServerB);
    QVERIFY(pFirst->isConnected() && pSecond->isConnected());
    const qint64 nJob = pFirst->uploadFile(qDir.filePath("big.cgns"), sTarget, false);
    QVERIFY(nJob > 0);
    QString sFirstError = "not finished";
    connect(pFirst.get(), &IRemoteConnection::SignalJobCompleted, this, [&](qint64 nId, const QString& sError) {
        if (nId == nJob)
            sFirstError = sError;
    });
    qint64 nSecond = -1;
    bool bFirstRunning = false;
    connect(pFirst.get(), &IRemoteConnection::SignalJobTransferProgress, this, [&](qint64 nId, qint64 nDone) {
        if (nId != nJob || nSecond != -1 || nDone <= 0)
            return;
        nSecond = 0;
        nSecond = pSecond->uploadFile(qDir.filePath("small.cgns"), sTarget, true);
        bFirstRunning = sFirstError == "not finished";
    });
    QTRY_VERIFY_WITH_TIMEOUT(sFirstError != "not finished", 60000);
    QCOMPARE(nSecond, qint64(1));
    QVERIFY(bFirstRunning);
    QVERIFY2(sFirstError.isEmpty(), qPrintable(sFirstError));
    QCOMPARE(FileSha256(sTarget), FileSha256(qDir.filePath("big.cgns")));
    QCOMPARE(QDir(qDir.filePath("grids")).entryList(QDir::Files | QDir::Hidden), QStringList{"wing.cgns"});
    QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
}

void TestSshRemote::uploadReplacesOnlyWhenComplete()
{
    QTemporaryDir qDir;
    const QString sBase = qDir.path();
    const QString sGrids = sBase + "/grids";
    const QString sTarget = sGrids + "/wing.cgns";
    WriteFile(sTarget, RandomBytes(300000, 1));
    QVERIFY(::chmod(QFile::encodeName(sTarget).constData(), 0640) == 0);
    const QByteArray qEarlier = FileSha256(sTarget);
    {
        QFile qSparse(sBase + "/huge.cgns");
        QVERIFY(qSparse.open(QIODevice::WriteOnly));
        QVERIFY(qSparse.resize(qint64(2) * 1024 * 1024 * 1024)); // more than any test run moves
    }
    const QRegularExpression qPart("^wing\\.cgns\\.orvik-part-[0-9a-f]{8}$");
    const auto Parts = [&] { return QDir(sGrids).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(qPart); };
    CScriptedPrompt qPrompt;
    auto p = Connect(g_pFixture->qServerB);
    QVERIFY(p->isConnected());
    // 1: the server goes away mid-way: the unfinished copy stays, and the
    // message says the upload failed, that the remote file is the earlier
    // one, and which copy is left. 2: the next upload to the target removes
    // that copy; it is closed mid-way while the server could still remove
    // its own unfinished copy.
    QString sStale;
    bool bStaleGone = false;
    for (int nCut : {1, 2}) {
        bool bCut = false;
        QMetaObject::Connection qHook =
            connect(p.get(), &IRemoteConnection::SignalJobTransferProgress, this, [&](qint64, qint64 nDone) {
                if (bCut || nDone < 1024 * 1024)
                    return;
                bCut = true;
                if (nCut == 2) // mid-way: its own copy alone, the one left before removed
                    bStaleGone = Parts().size() == 1 && !Parts().contains(sStale);
                if (nCut == 1)
                    g_pFixture->qServerB.DropSessions();
                else
                    p->disconnectFromServer();
            });
        QCOMPARE(p->uploadFile(sBase + "/huge.cgns", sTarget, true), qint64(0));
        disconnect(qHook);
        QVERIFY(bCut);
        QVERIFY(!p->isConnected());
        QCOMPARE(FileSha256(sTarget), qEarlier);
        if (nCut == 1) {
            const QStringList qLeft = Parts();
            QCOMPARE(qLeft.size(), 1);
            sStale = qLeft[0];
            const QString sError = p->GetJobResult().GetString("Error", QString());
            for (const QString& sText : {QString("The upload to '%1' failed: the remote file is still the earlier one.").arg(sTarget),
                                         QString("The unfinished copy '%1/%2' is left").arg(sGrids, qLeft[0])}) {
                QVERIFY2(sError.contains(sText), qPrintable(sError));
                QVERIFY2(qPrompt.m_qMessages.filter("C:Connection Failed:").value(0).contains(sText),
                         qPrintable(qPrompt.m_qMessages.join("\n")));
            }
        } else {
            QVERIFY(bStaleGone);
            QTRY_COMPARE(QDir(sGrids).entryList(QDir::Files | QDir::Hidden), QStringList{"wing.cgns"});
        }
        QVERIFY(p->connectWithKeyFile("127.0.0.1", g_pFixture->qServerB.Port(), KeyUser(), g_pFixture->sPlainKey));
    }

    // A complete upload replaces the file whole, with its permission bits,
    // and leaves nothing beside it.
    WriteFile(sBase + "/new.cgns", RandomBytes(700000, 2));
    QCOMPARE(p->uploadFile(sBase + "/new.cgns", sTarget, true), qint64(1));
    QCOMPARE(FileSha256(sTarget), FileSha256(sBase + "/new.cgns"));
    struct stat qStat;
    QVERIFY(::stat(QFile::encodeName(sTarget).constData(), &qStat) == 0);
    QCOMPARE(qStat.st_mode & 0777, 0640u);
    QCOMPARE(QDir(sGrids).entryList(QDir::Files | QDir::Hidden), QStringList{"wing.cgns"});

    // Through a link, the file it points to is replaced and the link stays.
    QVERIFY(QFile::link(sTarget, sGrids + "/current.cgns"));
    QCOMPARE(p->uploadText("linked", sGrids + "/current.cgns"), qint64(1));
    QVERIFY(QFileInfo(sGrids + "/current.cgns").isSymLink());
    QFile qLinked(sTarget);
    QVERIFY(qLinked.open(QIODevice::ReadOnly));
    QCOMPARE(qLinked.readAll(), QByteArray("linked"));

    // A folder upload replaces its files the same way.
    WriteFile(sBase + "/local/grids/wing.cgns", RandomBytes(50000, 3));
    QCOMPARE(p->uploadDirectory(sBase + "/local/grids", sBase, true), qint64(1));
    QCOMPARE(FileSha256(sTarget), FileSha256(sBase + "/local/grids/wing.cgns"));
    QCOMPARE(QDir(sGrids).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"current.cgns", "wing.cgns"}));
    QCOMPARE(qPrompt.m_qMessages.filter("C:Connection Failed:").size(), 1); // the server that went away
}

void TestSshRemote::secondComputer()
{
    QTemporaryDir qDir;
    WriteFile(qDir.filePath("a.txt"), "from A");
    auto pA = Connect(g_pFixture->qServerA);
    auto pB = Connect(g_pFixture->qServerB);
    QVERIFY(pA->isConnected() && pB->isConnected());
    QCOMPARE(pA->uploadFile(qDir.filePath("a.txt"), qDir.filePath("b.txt"), true), qint64(1));
    QCOMPARE(pB->downloadFile(qDir.filePath("b.txt"), qDir.filePath("c.txt"), true), qint64(1));
    QCOMPARE(FileSha256(qDir.filePath("c.txt")), FileSha256(qDir.filePath("a.txt")));
    pA.reset();
    QVERIFY(pB->isConnected() && pB->exists(qDir.filePath("c.txt")));
}

// ---------------------------------------------------------------- runners

void TestSshRemote::quotedValuesReachTheShellIntact_data()
{
    QTest::addColumn<QString>("sValue");
    QTest::newRow("plain") << "solver";
    QTest::newRow("blank") << "my case/run 1";
    QTest::newRow("single quote") << "it's";
    QTest::newRow("quotes only") << "''";
    QTest::newRow("substitution") << "$(touch /tmp/orvik-pwned)`touch /tmp/orvik-pwned`";
    QTest::newRow("separators") << "a; touch /tmp/orvik-pwned && b | c > d";
    QTest::newRow("glob and variable") << "* $HOME ~ \\ \"x\"";
    QTest::newRow("empty") << "";
    QTest::newRow("utf-8") << QString::fromUtf8("Strömung");
}

void TestSshRemote::quotedValuesReachTheShellIntact()
{
    QFETCH(QString, sValue);
    QString sQuoted;
    QVERIFY(ShellQuote::Quote(sValue, sQuoted));
    auto p = Connect(g_pFixture->qServerA, CommandUser());
    QVERIFY(p->isConnected());
    QSignalSpy qClosed(p.get(), &IRemoteConnection::SignalRunnerProcessClosed);
    const qint64 nId = p->runProcess(("printf '[%s]' " + sQuoted).toUtf8(), false);
    QTRY_COMPARE(qClosed.size(), 1);
    QCOMPARE(p->readStandardOutput(nId), QByteArray("[" + sValue.toUtf8() + "]"));
    QVERIFY(!QFile::exists("/tmp/orvik-pwned"));

    for (const QString& sBad : {QString("a\nb"), QString("a\rb")})
        QVERIFY(!ShellQuote::Quote(sBad, sQuoted));
}

void TestSshRemote::runnerOutput()
{
    auto p = Connect(g_pFixture->qServerA, CommandUser());
    QVERIFY(p->isConnected());
    QSignalSpy qStarted(p.get(), &IRemoteConnection::SignalRunnerProcessStarted);
    QSignalSpy qClosed(p.get(), &IRemoteConnection::SignalRunnerProcessClosed);
    const qint64 nFirst = p->runProcess("printf 'a\\nb\\n'; printf 'e1' >&2; sleep 0.3; printf 'e2' >&2; printf abc; exit 3", false);
    QCOMPARE(nFirst, qint64(1));
    QTRY_COMPARE(qClosed.size(), 1);
    QCOMPARE(qStarted.size(), 1);
    QCOMPARE(qStarted.first().at(0).toLongLong(), nFirst);
    QCOMPARE(qClosed.first().at(1).toInt(), 3);
    QCOMPARE(p->readStandardOutput(nFirst), QByteArray("a"));
    QCOMPARE(p->readStandardOutput(nFirst), QByteArray("b"));
    QCOMPARE(p->readStandardOutput(nFirst), QByteArray("abc")); // the last line, once the command ended
    QCOMPARE(p->readStandardOutput(nFirst), QByteArray());
    QCOMPARE(p->readStandardError(nFirst), QByteArray("e1e2"));
    QCOMPARE(p->readStandardError(nFirst), QByteArray());
    QCOMPARE(p->readStandardOutput(77), QByteArray());

    // While it runs, a line without its line feed waits for it.
    const qint64 nSecond = p->runProcess("printf abc; sleep 5", false);
    QCOMPARE(nSecond, qint64(2));
    QSignalSpy qOutput(p.get(), &IRemoteConnection::SignalRunnerReadyReadStandardOutput);
    QTRY_VERIFY(!qOutput.isEmpty());
    QCOMPARE(p->readStandardOutput(nSecond), QByteArray());
    p->disconnectFromServer();
    QVERIFY(p->connectWithKeyFile("127.0.0.1", g_pFixture->qServerA.Port(), CommandUser(), g_pFixture->sPlainKey));
    QCOMPARE(p->runProcess("true", false), qint64(3)); // ids continue after a disconnect
    QTRY_COMPARE(qClosed.size(), 2);
    QCOMPARE(qClosed.last().at(0).toLongLong(), qint64(3));
}

void TestSshRemote::runnerInTerminal()
{
    auto p = Connect(g_pFixture->qServerA, CommandUser());
    QVERIFY(p->isConnected());
    QSignalSpy qClosed(p.get(), &IRemoteConnection::SignalRunnerProcessClosed);
    const qint64 nId = p->runProcess("echo $TERM; stty size; echo err >&2", true);
    QTRY_COMPARE(qClosed.size(), 1);
    QCOMPARE(p->readStandardOutput(nId), QByteArray("vt100\r"));
    QCOMPARE(p->readStandardOutput(nId), QByteArray("24 80\r"));
    QCOMPARE(p->readStandardOutput(nId), QByteArray("err\r")); // a terminal merges the two streams
}

// ---------------------------------------------------------------- solver process

namespace {
QList<int> States(const QSignalSpy& qSpy)
{
    QList<int> q;
    for (const QList<QVariant>& qArgs : qSpy)
        q << qArgs.at(1).value<QProcess::ProcessState>();
    return q;
}

void SetComputer(qint64 nId, int nPort)
{
    CPreferences& qPreferences = CPreferences::Instance();
    const QString s = QString("Remote.%1.").arg(nId);
    qPreferences.SetString(s + "Host", "127.0.0.1", QString());
    qPreferences.SetInt(s + "Port", nPort, 0);
    qPreferences.SetString(s + "User", CommandUser(), QString());
    qPreferences.SetInt(s + "AuthenticationType", 1, 0);
    qPreferences.SetString(s + "KeyFile", g_pFixture->sPlainKey, QString());
}
} // namespace

void TestSshRemote::processRemoteRun()
{
    SetComputer(11, g_pFixture->qServerA.Port());
    QTemporaryDir qDir;
    QFile::setPermissions(qDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                           | QFile::ExeOther);
    const QString sWork = qDir.filePath("it's a run"); // a quote and a blank
    QDir().mkpath(sWork);
    CScriptedPrompt qPrompt;
    CProcess qProcess;
    qProcess.GetConnection()->SetTimeoutSeconds(10);
    qProcess.SetServerId(11);
    qProcess.SetWorkingDirectory(sWork);
    QSignalSpy qStates(&qProcess, &CProcess::SignalStateChanged);
    QByteArray qOutput;
    connect(&qProcess, &CProcess::SignalReadyReadStandardOutput, this, [&] { qOutput += qProcess.ReadStandardOutput(); });
    QByteArray qError;
    connect(&qProcess, &CProcess::SignalReadyReadStandardError, this, [&] { qError += qProcess.ReadStandardError(); });
    qProcess.StartProgram("sh", {"-c", "pwd; printf '%s\\n' \"$1\"; printf 'x\\ny\\n'; echo oops >&2; printf last", "sh",
                                 "-a b; c"});
    QTRY_COMPARE(qProcess.GetState(), QProcess::NotRunning);
    QCOMPARE(States(qStates), (QList<int>{QProcess::Starting, QProcess::Running, QProcess::NotRunning}));
    const QList<QByteArray> qLines = qOutput.split('\n');
    QCOMPARE(qLines.size(), 7); // every line arrives with its line feed, the last one too
    QVERIFY(QRegularExpression("^pid \\d+$").match(QString::fromUtf8(qLines[0])).hasMatch());
    QCOMPARE(qLines.mid(1), (QList<QByteArray>{sWork.toUtf8(), "-a b; c", "x", "y", "last", ""}));
    QCOMPARE(qError, QByteArray("oops\n"));
    QVERIFY(qPrompt.m_qMessages.isEmpty());

    // A whole command line is split like a local one, and runs without a shell between.
    qOutput.clear();
    qProcess.Start("printf \"%s|\" \"one two\" three;four");
    QTRY_COMPARE(qProcess.GetState(), QProcess::NotRunning);
    QCOMPARE(qOutput.mid(qOutput.indexOf('\n') + 1), QByteArray("one two|three;four|\n"));

    // The end is told as it was: a code other than 0, a program the remote
    // shell could not start.
    qError.clear();
    qProcess.StartProgram("sh", {"-c", "exit 3"});
    QTRY_COMPARE(qProcess.GetState(), QProcess::NotRunning);
    QCOMPARE(qError, QByteArray("The run failed with exit code 3\n"));
    qError.clear();
    qProcess.StartProgram(sWork + "/no-such-solver", {});
    QTRY_COMPARE(qProcess.GetState(), QProcess::NotRunning);
    QVERIFY2(qError.endsWith(QString("Failed to start %1/no-such-solver on the remote computer (exit code 127)\n")
                                 .arg(sWork)
                                 .toUtf8()),
             qError.constData());
    CPreferences::Instance().RemovePack("Remote.11");
}

void TestSshRemote::processRemoteKillStopsTheProcessGroup()
{
    SetComputer(12, g_pFixture->qServerA.Port());
    CScriptedPrompt qPrompt;
    CProcess qProcess;
    qProcess.GetConnection()->SetTimeoutSeconds(10);
    qProcess.SetServerId(12);
    QByteArray qOutput;
    connect(&qProcess, &CProcess::SignalReadyReadStandardOutput, this, [&] { qOutput += qProcess.ReadStandardOutput(); });
    QByteArray qError;
    connect(&qProcess, &CProcess::SignalReadyReadStandardError, this, [&] { qError += qProcess.ReadStandardError(); });
    qProcess.StartProgram("sh", {"-c", "sleep 60 & echo child $!; trap '' TERM; wait; sleep 60"});
    QTRY_VERIFY(qOutput.contains("child "));
    const QRegularExpressionMatch qMatch = QRegularExpression("pid (\\d+)\\nchild (\\d+)").match(QString::fromUtf8(qOutput));
    QVERIFY(qMatch.hasMatch());
    const qint64 nShell = qMatch.captured(1).toLongLong();
    const qint64 nChild = qMatch.captured(2).toLongLong();
    QVERIFY(ProcessAlive(nShell) && ProcessAlive(nChild));
    QSignalSpy qStates(&qProcess, &CProcess::SignalStateChanged);
    qProcess.Kill();
    QTRY_COMPARE_WITH_TIMEOUT(qProcess.GetState(), QProcess::NotRunning, 15000);
    QCOMPARE(States(qStates), QList<int>{QProcess::NotRunning});
    // Stopped before NotRunning was reported: the shell ignores TERM, so only
    // the follow-up on its whole group ends it.
    QVERIFY(!ProcessAlive(nChild));
    QVERIFY(!ProcessAlive(nShell));
    QCOMPARE(qError, QByteArray("The run was killed\n"));

    // Killed as soon as it has started, before its first line was read: the
    // program does not run on.
    qProcess.StartProgram("sleep", {"61"});
    QTRY_COMPARE(qProcess.GetState(), QProcess::Running);
    qProcess.Kill();
    QTRY_COMPARE(qProcess.GetState(), QProcess::NotRunning);
    QTest::qWait(3000); // longer than a slow remote shell takes to start it
    const QStringList qProcesses = QDir("/proc").entryList(QDir::Dirs);
    for (const QString& sPid : qProcesses) {
        QFile qCommand("/proc/" + sPid + "/cmdline");
        if (qCommand.open(QIODevice::ReadOnly) && qCommand.readAll() == QByteArray("sleep\0" "61\0", 9))
            QVERIFY2(!ProcessAlive(sPid.toLongLong()), "the killed command still runs");
    }
    CPreferences::Instance().RemovePack("Remote.12");
}

void TestSshRemote::processRemoteRefusals()
{
    SetComputer(13, g_pFixture->qServerA.Port());
    CScriptedPrompt qPrompt;
    CProcess qProcess;
    qProcess.GetConnection()->SetTimeoutSeconds(5);
    QSignalSpy qStates(&qProcess, &CProcess::SignalStateChanged);

    qProcess.SetServerId(98); // not a computer of the preferences
    qProcess.Start("true");
    QCOMPARE(States(qStates), (QList<int>{QProcess::Starting, QProcess::NotRunning}));
    QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Connection:Failed to connect to remote server"});

    // A line break cannot travel in a command line: refused before anything runs.
    qStates.clear();
    qPrompt.m_qMessages.clear();
    qProcess.SetServerId(13);
    qProcess.StartProgram("touch", {"/tmp/orvik-pwned\nid"});
    QCOMPARE(States(qStates), (QList<int>{QProcess::Starting, QProcess::NotRunning}));
    QCOMPARE(qPrompt.m_qMessages.size(), 1);
    qProcess.SetWorkingDirectory("/tmp\n");
    qProcess.StartProgram("true", {});
    QCOMPARE(qPrompt.m_qMessages.size(), 2);
    QVERIFY(!QFile::exists("/tmp/orvik-pwned"));

    // A new start is accepted after the failures.
    qStates.clear();
    qProcess.SetWorkingDirectory("/");
    qProcess.StartProgram("true", {});
    QTRY_COMPARE(States(qStates), (QList<int>{QProcess::Starting, QProcess::Running, QProcess::NotRunning}));
    CPreferences::Instance().RemovePack("Remote.13");
}

void TestSshRemote::processLocal()
{
    QTemporaryDir qDir;
    CProcess qProcess;
    qProcess.SetWorkingDirectory(qDir.path());
    QSignalSpy qStates(&qProcess, &CProcess::SignalStateChanged);
    QByteArray qOutput;
    connect(&qProcess, &CProcess::SignalReadyReadStandardOutput, this, [&] { qOutput += qProcess.ReadStandardOutput(); });
    qProcess.Start("sh -c \"pwd; echo 'a; b'\"");
    QTRY_COMPARE(qProcess.GetState(), QProcess::NotRunning);
    QCOMPARE(States(qStates), (QList<int>{QProcess::Starting, QProcess::Starting, QProcess::Running, QProcess::NotRunning}));
    QCOMPARE(qOutput, QDir(qDir.path()).canonicalPath().toUtf8() + "\na; b\n");

    // Arguments go to the program as they are, no shell in between.
    qOutput.clear();
    qProcess.StartProgram("echo", {"$HOME; touch /tmp/orvik-pwned"});
    QTRY_COMPARE(qProcess.GetState(), QProcess::NotRunning);
    QCOMPARE(qOutput, QByteArray("$HOME; touch /tmp/orvik-pwned\n"));

    // How a run ended arrives as the last line of standard error: a program
    // that cannot start names itself and the reason, a code other than 0 is
    // told, 0 adds nothing.
    QByteArray qError;
    connect(&qProcess, &CProcess::SignalReadyReadStandardError, this, [&] { qError += qProcess.ReadStandardError(); });
    const QString sPlain = qDir.filePath("not-executable.sh");
    QFile qPlain(sPlain);
    QVERIFY(qPlain.open(QIODevice::WriteOnly) && qPlain.write("#!/bin/sh\nexit 0\n") > 0);
    qPlain.close();
    const QList<QPair<QStringList, QByteArray>> qEnds{
        {{qDir.filePath("no-such-solver")}, "Failed to start " + qDir.filePath("no-such-solver").toUtf8() + ": No such file or directory\n"},
        {{sPlain}, "Failed to start " + sPlain.toUtf8() + ": Permission denied\n"},
        {{"sh", "-c", "exit 3"}, "The run failed with exit code 3\n"},
        {{"sh", "-c", "exit 0"}, ""}};
    for (const auto& q : qEnds) {
        qError.clear();
        qProcess.StartProgram(q.first.first(), q.first.mid(1));
        QTRY_COMPARE(qProcess.GetState(), QProcess::NotRunning);
        QCOMPARE(qError, q.second);
    }

    // Kill stops a running local solver, told as a kill.
    qStates.clear();
    qError.clear();
    qProcess.Start("sleep 30");
    QTRY_COMPARE(qProcess.GetState(), QProcess::Running);
    qProcess.Kill();
    QTRY_COMPARE(qProcess.GetState(), QProcess::NotRunning);
    QCOMPARE(qError, QByteArray("The run was killed\n"));
}

int main(int argc, char* argv[])
{
    QCoreApplication qApplication(argc, argv);
    qRegisterMetaType<QProcess::ProcessState>("QProcess::ProcessState");
    SFixture qFixture;
    g_pFixture = &qFixture;
    QString sError;
    if (!qFixture.SetUp(sError)) {
        qWarning("Skipped: the test OpenSSH servers cannot start: %s", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    TestSshRemote qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_sshremote.moc"
