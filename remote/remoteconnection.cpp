#include "remote/remoteconnection.h"

IRemoteConnection::~IRemoteConnection() = default;

bool IRemoteConnection::isDirectory(const QString& sPath)
{
    return pathInfo(sPath).GetBool("IsDirectory", false);
}

bool IRemoteConnection::isFile(const QString& sPath)
{
    return pathInfo(sPath).GetBool("IsFile", false);
}

bool IRemoteConnection::exists(const QString& sPath)
{
    return pathInfo(sPath).GetBool("IsExist", false);
}
