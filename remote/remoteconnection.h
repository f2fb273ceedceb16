#pragma once
// A connection to one remote computer: blocking SFTP file operations, one at
// a time, and remote commands with buffered output.

#include "core/datapack.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class IRemoteConnection : public QObject
{
    Q_OBJECT
public:
    ~IRemoteConnection() override;

    virtual bool connectToServer(qint64 nServerId) = 0;
    virtual bool connectWithPassword(const QString& sHost, int nPort, const QString& sUser, const QString& sPassword) = 0;
    virtual bool connectWithKeyFile(const QString& sHost, int nPort, const QString& sUser, const QString& sKeyFile) = 0;
    virtual void disconnectFromServer() = 0;
    virtual bool isConnected() = 0;
    virtual CDataPack pathInfo(const QString& sPath) = 0;
    virtual bool isDirectory(const QString& sPath);
    virtual bool isFile(const QString& sPath);
    virtual bool exists(const QString& sPath);
    virtual CDataPack listDirectory(const QString& sDirectory) = 0;
    virtual bool createDirectory(const QString& sPath, bool bLevelByLevel) = 0;
    virtual bool removeDirectory(const QString& sPath) = 0;
    virtual qint64 uploadDirectory(const QString& sLocalDirectory, const QString& sRemoteParentDirectory, bool bWait) = 0;
    virtual qint64 downloadDirectory(const QString& sRemoteDirectory, const QString& sLocalDirectory, bool bWait) = 0;
    virtual bool createFile(const QString& sPath) = 0;
    virtual bool removeFile(const QString& sPath) = 0;
    virtual qint64 uploadFile(const QString& sLocalFile, const QString& sRemoteFile, bool bWait) = 0;
    virtual qint64 uploadText(const QString& sText, const QString& sRemoteFile) = 0;
    virtual qint64 downloadFile(const QString& sRemoteFile, const QString& sLocalFile, bool bWait) = 0;
    virtual bool renamePath(const QString& sOldPath, const QString& sNewPath) = 0;
    virtual qint64 runProcess(const QByteArray& qCommand, bool bInTerminal) = 0;
    virtual QByteArray readStandardOutput(qint64 nRunnerId) = 0;
    virtual QByteArray readStandardError(qint64 nRunnerId) = 0;
    virtual void killProcess(qint64 nRunnerId) = 0;

signals:
    void SignalJobCompleted(qint64 nJobId, const QString& sError);
    void SignalJobTransferProgress(qint64 nJobId, qint64 nDone, qint64 nTotal);
    void SignalRunnerConnectionError(qint64 nRunnerId);
    void SignalRunnerProcessStarted(qint64 nRunnerId);
    void SignalRunnerReadyReadStandardOutput(qint64 nRunnerId);
    void SignalRunnerReadyReadStandardError(qint64 nRunnerId);
    void SignalRunnerProcessClosed(qint64 nRunnerId, int nExitStatus);
};
