#include "core/textfilewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

TextFileWrite_e WriteTextFile(const QString& sPath, const QString& sText)
{
    if (sPath.isEmpty())
        return TextFileOpenFailed;
    const QByteArray qBytes = sText.toUtf8();
    const QFileInfo qTargetInfo(sPath);
    if (qTargetInfo.isDir())
        return TextFileOpenFailed;
    if (qTargetInfo.exists() && !qTargetInfo.isFile()) {
        QFile qFile(sPath);
        if (!qFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return TextFileOpenFailed;
        bool bWritten = qFile.write(qBytes) == qBytes.size();
        bWritten = qFile.flush() && bWritten;
        qFile.close();
        return bWritten && qFile.error() == QFileDevice::NoError ? TextFileWritten : TextFileWriteFailed;
    }
    QSaveFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly))
        return TextFileOpenFailed;
    if (qFile.write(qBytes) != qBytes.size()) {
        qFile.cancelWriting();
        return TextFileWriteFailed;
    }
    return qFile.commit() ? TextFileWritten : TextFileWriteFailed;
}
