/*
 * Writes bytes to disk by three routes and reports the outcome as a FileSave_e or a bool; pError
 * is written only on failure. SaveWholeFile writes straight into an existing device and otherwise
 * fills a QSaveFile, which CommitSaveFile flushes and renames over the target. Callers that fill a
 * QSaveFile piece by piece end with the same CommitSaveFile. SaveNewFile makes its own temporary
 * file and links it to the target name, or renames it where linking is not possible.
 */
#include "core/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The system's reason for a failed write or flush: this Qt often reports a
// failed flush of a save file only as "Unknown error".
QString WriteFailureReason(const QFileDevice& qFile, int nErrno)
{
    // Callers zero errno before writing, so 0 here means the system gave no reason and Qt's text
    // is used; ENOSPC, for example, gives "No space left on device".
    return nErrno != 0 ? QString::fromLocal8Bit(std::strerror(nErrno)) : qFile.errorString();
}

// A failed save's result, its reason handed to the caller that asked for it.
FileSave_e SaveFailure(QString* pError, FileSave_e eResult, const QString& sReason)
{
    if (pError)
        *pError = sReason;
    return eResult;
}

} // namespace

FileSave_e SaveWholeFile(const QString& sPath, const QByteArray& qBytes, QString* pError)
{
    const auto Fail = [pError](FileSave_e eResult, const QString& sReason) {
        return SaveFailure(pError, eResult, sReason);
    };
    if (sPath.isEmpty())
        return Fail(FileSave_e::OpenFailed, QStringLiteral("No file name"));
    const QFileInfo qTarget(sPath);
    if (qTarget.isDir())
        return Fail(FileSave_e::OpenFailed, QStringLiteral("Is a directory"));
    if (qTarget.exists() && !qTarget.isFile()) {
        QFile qDevice(sPath);
        if (!qDevice.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(FileSave_e::OpenFailed, qDevice.errorString());
        bool bWritten = qDevice.write(qBytes) == qBytes.size();
        bWritten = qDevice.flush() && bWritten;
        // Read before close(), which resets the error text; bWritten likewise remembers a failure
        // that a successful close would clear from error().
        const QString sReason = qDevice.errorString();
        qDevice.close();
        if (bWritten && qDevice.error() == QFileDevice::NoError)
            return FileSave_e::Saved;
        return Fail(FileSave_e::WriteFailed, sReason);
    }
    QSaveFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly))
        return Fail(FileSave_e::OpenFailed, qFile.errorString());
    errno = 0;
    if (qFile.write(qBytes) != qBytes.size()) {
        const QString sReason = WriteFailureReason(qFile, errno);
        qFile.cancelWriting();
        return Fail(FileSave_e::WriteFailed, sReason);
    }
    // The flush is still to come, and CommitSaveFile fills pError itself, so Fail is not used
    // here.
    return CommitSaveFile(qFile, pError) ? FileSave_e::Saved : FileSave_e::WriteFailed;
}

bool CommitSaveFile(QSaveFile& qFile, QString* pError)
{
    if (!qFile.isOpen()) {
        if (pError)
            *pError = qFile.errorString();
        return false;
    }
    errno = 0;
    // error() also catches a failed write of an earlier piece, even when this flush succeeds.
    if (!qFile.flush() || qFile.error() != QFileDevice::NoError) {
        if (pError)
            *pError = WriteFailureReason(qFile, errno);
        // Cancelled only after the reason was read, since cancelWriting() sets an error of its
        // own.
        qFile.cancelWriting();
        return false;
    }
    if (!qFile.commit()) {
        if (pError)
            *pError = qFile.errorString();
        return false;
    }
    return true;
}

bool SaveFileBytes(const QString& sPath, const QByteArray& qBytes)
{
    return SaveWholeFile(sPath, qBytes) == FileSave_e::Saved;
}

FileSave_e SaveNewFile(const QString& sPath, const QByteArray& qBytes, QString* pError)
{
    const auto Fail = [pError](FileSave_e eResult, const QString& sReason) {
        return SaveFailure(pError, eResult, sReason);
    };
    if (sPath.isEmpty())
        return Fail(FileSave_e::OpenFailed, QStringLiteral("No file name"));
    const QFileInfo qTarget(sPath);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too. This is
    // only an early answer: the link() below decides if the name is taken meanwhile.
    if (qTarget.exists() || qTarget.isSymLink())
        return Fail(FileSave_e::Exists, QStringLiteral("File exists"));
    // The temporary file gets the permissions a new file of that name would
    // get (a temporary file of Qt's own is private to its owner).
    QFile qTemporary;
    // NewOnly refuses a name in use, and the next round draws another, up to 16 times. A failure
    // that leaves no file of that name, such as a missing directory, ends the save at once.
    for (int nTry = 0; nTry < 16 && !qTemporary.isOpen(); ++nTry) {
        qTemporary.setFileName(qTarget.absolutePath() + QStringLiteral("/.") + qTarget.fileName() +
                               QStringLiteral(".part-") +
                               QString::number(QRandomGenerator::global()->generate64(), 16));
        if (!qTemporary.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !qTemporary.exists())
            return Fail(FileSave_e::OpenFailed, qTemporary.errorString());
    }
    if (!qTemporary.isOpen())
        return Fail(FileSave_e::OpenFailed, qTemporary.errorString());
    const QString sTemporary = qTemporary.fileName();
    // Runs on success as well: after link() the data has two names, and removing the temporary one
    // leaves the target.
    auto fnRemove = qScopeGuard([&sTemporary] { QFile::remove(sTemporary); });
    errno = 0;
    bool bWritten = qTemporary.write(qBytes) == qBytes.size();
    bWritten = qTemporary.flush() && bWritten;
    const QString sReason = WriteFailureReason(qTemporary, errno);
    qTemporary.close();
    if (!bWritten || qTemporary.error() != QFileDevice::NoError)
        return Fail(FileSave_e::WriteFailed, sReason);
    // A hard link takes the name only when it is free; the temporary name
    // goes afterwards.
    const QByteArray qFrom = QFile::encodeName(sTemporary);
    const QByteArray qTo = QFile::encodeName(qTarget.absoluteFilePath());
    if (::link(qFrom.constData(), qTo.constData()) == 0)
        return FileSave_e::Saved;
    // Kept at once, before another call can change errno.
    const int nError = errno;
    if (nError == EEXIST)
        return Fail(FileSave_e::Exists, QString::fromLocal8Bit(std::strerror(nError)));
    // These four mean that linking is impossible here, which does not rule out the rename below;
    // any other error ends the save.
    if (nError != EPERM && nError != EOPNOTSUPP && nError != EXDEV && nError != EMLINK)
        return Fail(FileSave_e::WriteFailed, QString::fromLocal8Bit(std::strerror(nError)));
    // A file system without hard links: a rename that refuses a name that
    // is taken.
    QFile qWritten(sTemporary);
    if (qWritten.rename(qTarget.absoluteFilePath())) {
        // The rename used up the temporary name, so nothing is left to remove.
        fnRemove.dismiss();
        return FileSave_e::Saved;
    }
    const bool bTaken = QFileInfo::exists(qTarget.absoluteFilePath());
    return Fail(bTaken ? FileSave_e::Exists : FileSave_e::WriteFailed, qWritten.errorString());
}
