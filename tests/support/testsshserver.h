#pragma once
// A real OpenSSH server for tests: started by the test on 127.0.0.1 on a
// free high port with a configuration, host key and authorized keys written
// into a temporary folder, and stopped by its pid.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

class CTestSshServer
{
public:
    ~CTestSshServer();

    // Writes the configuration into sFolder (created if needed) and starts
    // sshd; an empty sAuthorizedKeys file path means no key logins. Returns
    // false with a reason when the server cannot start.
    // bSftp false leaves the SFTP subsystem out.
    bool Start(const QString& sFolder, const QString& sAuthorizedKeys, bool bPasswordLogins, QString& sError,
               bool bSftp = true);
    void Stop();

    int Port() const { return m_nPort; }
    qint64 Pid() const { return m_nPid; }
    QString HostPublicKey() const; // "ssh-ed25519 AAAA..." of the server's host key
    // Kills the server's per-connection processes (drops every open session).
    void DropSessions() const;
    // Logins the server accepted since it started, from its log (which is
    // read while the test's event loop runs).
    int AcceptedLogins() const;
    // TCP connections the server took since it started, from its log.
    int Connections() const;

    // Runs a program and returns its exit code (-1 when it cannot start).
    static int RunTool(const QString& sProgram, const QStringList& qArguments, QString* pOutput = nullptr,
                       const QByteArray& qInput = QByteArray());
    // A free TCP port on 127.0.0.1.
    static int FreePort();

private:
    QString m_sFolder;
    int m_nPort = 0;
    qint64 m_nPid = 0;
    std::shared_ptr<QByteArray> m_pLog = std::make_shared<QByteArray>();
    QProcess* m_pProcess = nullptr; // sshd, until Stop
};
