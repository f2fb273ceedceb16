/*
 * Builds a complete SSH test setup in one temporary folder: two user keys, a shared
 * authorized-keys file, two running servers and a known-hosts file. SetUp must succeed before the
 * paths and servers are used. A password user is optional: without one SetUp still succeeds,
 * leaving bTestUser false and the cause in sNoUserReason. The destructor stops the servers and
 * then removes that user.
 */
#include "support/testsshcomputers.h"

#include <QFile>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

// The process id stays the same for the whole run, so SetUp and the destructor arrive at the same
// name, for example orvik-ssh-4321 for process 4321.
QByteArray STestSshComputers::TestUserName()
{
    return QByteArray("orvik-ssh-") + QByteArray::number(qint64(getpid()));
}

QString STestSshComputers::KeyUser()
{
    if (::geteuid() == 0)
        return "root";
    const passwd* pUser = ::getpwuid(::geteuid());
    return pUser ? QString::fromLocal8Bit(pUser->pw_name) : QString();
}

QString STestSshComputers::KnownHostsLine(const CTestSshServer& qServer, const QString& sKey)
{
    return QString("[127.0.0.1]:%1 %2\n").arg(qServer.Port()).arg(sKey);
}

bool STestSshComputers::SetUp(QString& sError)
{
    if (!QFile::exists("/usr/sbin/sshd")) {
        sError = "no /usr/sbin/sshd";
        return false;
    }
    const QString sRoot = qRoot.path();
    sPlainKey = sRoot + "/id_plain";
    sSecretKey = sRoot + "/id_secret";
    if (CTestSshServer::RunTool("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", sPlainKey}) != 0
        || CTestSshServer::RunTool("ssh-keygen", {"-q", "-t", "ed25519", "-N", PassPhrase, "-f", sSecretKey}) != 0) {
        sError = "ssh-keygen failed";
        return false;
    }
    QFile qAuthorized(sRoot + "/authorized_keys");
    if (!qAuthorized.open(QIODevice::WriteOnly)) {
        sError = "cannot write " + qAuthorized.fileName();
        return false;
    }
    for (const QString& s : {sPlainKey, sSecretKey}) {
        QFile qPublic(s + ".pub");
        qPublic.open(QIODevice::ReadOnly);
        qAuthorized.write(qPublic.readAll());
    }
    qAuthorized.close();
    // The server reads the authorized keys as the user who logs in.
    const QFile::Permissions eReadable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // A temporary directory starts out open to its owner alone. Another user also needs the
    // execute bits on it to reach the authorized keys inside.
    QFile::setPermissions(sRoot, eReadable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    QFile::setPermissions(qAuthorized.fileName(), eReadable);

    if (::geteuid() == 0) {
        const QString sUser = QString::fromLatin1(TestUserName());
        // Another test process may hold the lock on the user database for a
        // moment: try again a few times.
        bool bExists = CTestSshServer::RunTool("id", {"-u", sUser}) == 0; // left by an aborted run
        for (int nTry = 0; nTry < 10 && !bExists; ++nTry) {
            bExists = CTestSshServer::RunTool("useradd", {"-m", "-s", "/bin/sh", sUser}) == 0;
            if (!bExists)
                QThread::msleep(300);
        }
        bTestUser = bExists;
        // The password is set even for a user who already existed, so TestPassword holds for it as
        // well. If there is no user, the loop is skipped and bTestUser stays false.
        for (int nTry = 0; nTry < 10 && bExists; ++nTry) {
            bTestUser = CTestSshServer::RunTool("chpasswd", {}, nullptr, TestUserName() + ":" + TestPassword + "\n") == 0;
            if (bTestUser)
                break;
            QThread::msleep(300);
        }
        if (!bTestUser)
            sNoUserReason = "useradd/chpasswd failed: no user with a password";
    } else {
        sNoUserReason = "not root: cannot create a user with a password";
    }

    // Server B is not started when A fails. If B fails, A keeps running until the destructor stops
    // it.
    if (!qServerA.Start(sRoot + "/a", sRoot + "/authorized_keys", true, sError)
        || !qServerB.Start(sRoot + "/b", sRoot + "/authorized_keys", false, sError))
        return false;
    sKnownHosts = sRoot + "/known_hosts";
    QFile qKnown(sKnownHosts);
    if (!qKnown.open(QIODevice::WriteOnly)) {
        sError = "cannot write " + sKnownHosts;
        return false;
    }
    // The host keys can be read only now, because Start creates them.
    qKnown.write(KnownHostsLine(qServerA, qServerA.HostPublicKey()).toUtf8());
    qKnown.write(KnownHostsLine(qServerB, qServerB.HostPublicKey()).toUtf8());
    return true;
}

STestSshComputers::~STestSshComputers()
{
    // The members are destroyed after this body in reverse order, so the folder of qRoot outlives
    // both servers.
    qServerA.Stop();
    qServerB.Stop();
    if (bTestUser) {
        const QString sUser = QString::fromLatin1(TestUserName());
        for (int nTry = 0; nTry < 10; ++nTry) {
            CTestSshServer::RunTool("userdel", {"-f", "-r", sUser});
            // Success is judged by whether id still finds the user, not by the exit code of
            // userdel.
            if (CTestSshServer::RunTool("id", {"-u", sUser}) != 0)
                break;
            QThread::msleep(300);
        }
    }
}
