#include "core/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool SaveFileBytes(const QString& sPath, const QByteArray& qBytes)
{
    const QFileInfo qTarget(sPath);
    if (qTarget.isDir())
        return false;
    // A device or a pipe (also behind a link) is written where it is: a
    // temporary file renamed over it would replace the device itself.
    if (qTarget.exists() && !qTarget.isFile()) {
        QFile qDevice(sPath);
        if (!qDevice.open(QIODevice::WriteOnly))
            return false;
        const bool bWritten = qDevice.write(qBytes) == qBytes.size() && qDevice.flush();
        qDevice.close();
        return bWritten && qDevice.error() == QFileDevice::NoError;
    }
    QSaveFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly))
        return false;
    if (qFile.write(qBytes) != qBytes.size() || !qFile.flush()) {
        qFile.cancelWriting();
        return false;
    }
    return qFile.commit();
}
