/*
 * Finds test data and source files, runs outside tools, copies files, probes the credential store
 * and flushes deferred deletions. The functions keep no state between calls, and those that can
 * fail return false. RunFortran writes its source into the folder and then calls RunTool twice, so
 * compiling and running share RunTool's time limit and its way of filling pError.
 */
#include "support/testenv.h"

#include "core/credentialstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

QString TestEnv::DataPath(const QString& sRelative)
{
    return QStringLiteral(ORVIK_TEST_DATA_DIR) + "/" + sRelative;
}

QString TestEnv::SourcePath(const QString& sRelative)
{
    return sRelative.isEmpty() ? QStringLiteral(ORVIK_SOURCE_DIR) : QStringLiteral(ORVIK_SOURCE_DIR) + "/" + sRelative;
}

bool TestEnv::RunTool(const QString& sDir, const QString& sProgram, const QStringList& qArguments, QString* pError)
{
    QProcess qProcess;
    qProcess.setWorkingDirectory(sDir);
    qProcess.start(sProgram, qArguments);
    // The exit code means something only after a normal exit, so a crash is ruled out first. A run
    // of more than 120 seconds counts as failed too.
    const bool bOk = qProcess.waitForFinished(120000) && qProcess.exitStatus() == QProcess::NormalExit
                  && qProcess.exitCode() == 0;
    if (!bOk && pError)
        *pError = qProcess.errorString() + "\n"
                + QString::fromLocal8Bit(qProcess.readAllStandardError() + qProcess.readAllStandardOutput());
    return bOk;
}

bool TestEnv::RunFortran(const QString& sDir, const char* szSource, QString* pError)
{
    QFile qSource(QDir(sDir).filePath("gen.f90"));
    if (!qSource.open(QIODevice::WriteOnly) || qSource.write(szSource) < 0) {
        if (pError)
            *pError = qSource.errorString();
        return false;
    }
    // Closing flushes the buffered source to disk before the compiler opens it.
    qSource.close();
    // The program is started by its full path because the working directory is not searched for
    // it. A failed compile ends the expression before gen runs.
    return RunTool(sDir, "gfortran", {"-o", "gen", "gen.f90"}, pError)
        && RunTool(sDir, QDir(sDir).filePath("gen"), {}, pError);
}

bool TestEnv::CredentialStoreRuns()
{
    if (qEnvironmentVariableIsEmpty("ORVIK_TEST_KEYRING")) {
        std::fprintf(stderr, "No credential store in this session: skipped\n");
        return false;
    }
    // A store that refuses a probe write is not running.
    if (!CredentialStore()->WriteSecret("Remote.0.Probe", "probe")) {
        std::fprintf(stderr, "The credential store does not answer: skipped\n");
        return false;
    }
    CredentialStore()->RemoveSecret("Remote.0.Probe");
    return true;
}

bool TestEnv::CopyFiles(const QString& sFrom, const QString& sTo, const QStringList& qNames)
{
    if (!QDir().mkpath(sTo))
        return false;
    bool bAll = true;
    // The copy stands before bAll so that one failure does not stop the others: if the second of
    // three names fails, the third is still copied and the result is false.
    for (const QString& s : qNames.isEmpty() ? QDir(sFrom).entryList(QDir::Files) : qNames)
        bAll = QFile::copy(QDir(sFrom).filePath(s), QDir(sTo).filePath(s)) && bAll;
    return bAll;
}

void TestEnv::FlushDeferredDeletion()
{
    // A pass deletes only what was waiting when it began; an object deleted
    // in it may hand its parts (a selectable its drawables) to the next.
    for (int n = 0; n < 8; ++n)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
