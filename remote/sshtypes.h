#pragma once
// Value types of the SSH/SFTP layer (remote/sshconnection.h), shared between
// the GUI-side objects and the worker thread that owns the libssh session.

#include <QList>
#include <QMetaType>
#include <QString>

// Authentication kinds of a connection.
enum ESshAuthentication_e
{
    SshAuthPublicKey_e = 1,    // private key file
    SshAuthPasswordBased_e = 3 // password, then keyboard-interactive with the password
};

struct SSshConnectionParameters
{
    QString sHost;
    int nPort = 22;
    QString sUser;
    QString sPassword;       // never logged; kept only while the connection object lives
    QString sPrivateKeyFile;
    ESshAuthentication_e eAuthentication = SshAuthPasswordBased_e;
    int nTimeoutSeconds = 100;
    QString sKnownHostsFile; // empty: DefaultKnownHostsFile()

    // The known-hosts file used when a parameter record names none:
    // ~/.ssh/known_hosts unless set otherwise (tests point it at a temp file).
    static QString DefaultKnownHostsFile();
    static void SetDefaultKnownHostsFile(const QString& sPath);
};

// Empty when nPort can be used for an SSH connection to sHost, else the
// message that refuses it. Ports run from 1 to 65535; 0 stands for the
// standard port 22. A larger number is refused, never cut down to 16 bits
// (95537 would reach port 30001, a service the user never named).
QString SshPortRefusal(const QString& sHost, qint64 nPort);

enum ESftpFileType_e
{
    SftpFileRegular_e,
    SftpFileDirectory_e,
    SftpFileOther_e // links, devices, sockets, unknown
};

struct SSftpFileInfo
{
    QString sName;
    ESftpFileType_e eType = SftpFileOther_e;
    quint64 nSize = 0;
    quint32 nPermissions = 0;
};

// SFTP job ids: 0 is the invalid id of a refused job.
using SftpJobId = quint32;

Q_DECLARE_METATYPE(SSshConnectionParameters)
Q_DECLARE_METATYPE(SSftpFileInfo)
Q_DECLARE_METATYPE(QList<SSftpFileInfo>)
