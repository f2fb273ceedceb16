#pragma once
// Two OpenSSH servers on 127.0.0.1 that stand for two remote computers:
// server A takes passwords and keys, server B keys only. Both accept a key
// without and a key with a pass phrase; one known-hosts file holds both host
// keys. When the test runs as root, a user with a password (one per test
// process, so parallel tests never share it) can log in to server A.
#include "support/testsshserver.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

struct STestSshComputers
{
    ~STestSshComputers(); // stops the servers and removes the user

    // Starts everything; false with a reason when a part cannot start.
    bool SetUp(QString& sError);

    static QByteArray TestUserName();
    static constexpr const char* TestPassword = "Pw-4711-x";
    static constexpr const char* PassPhrase = "open sesame";
    // The user of key logins: root when the test runs as root, else its own.
    static QString KeyUser();
    static QString KnownHostsLine(const CTestSshServer& qServer, const QString& sKey);

    QTemporaryDir qRoot;
    CTestSshServer qServerA;
    CTestSshServer qServerB;
    QString sPlainKey;      // private key without pass phrase
    QString sSecretKey;     // private key with PassPhrase
    QString sKnownHosts;    // knows both servers
    bool bTestUser = false; // TestUserName() exists with TestPassword
    QString sNoUserReason;
};
