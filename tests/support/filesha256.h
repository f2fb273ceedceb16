#pragma once
// The SHA-256 digest of a file's bytes in hex, for comparing a file with its
// copy; empty when the file cannot be read.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

inline QByteArray FileSha256(const QString& sPath)
{
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash qHash(QCryptographicHash::Sha256);
    qHash.addData(&qFile);
    return qHash.result().toHex();
}
