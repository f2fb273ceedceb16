#include "support/testenv.h"

#include <QProcess>

QString TestEnv::DataPath(const QString& sRelative)
{
    return QStringLiteral(ORVIK_TEST_DATA_DIR) + "/" + sRelative;
}

bool TestEnv::RunTool(const QString& sDir, const QString& sProgram, const QStringList& qArguments, QString* pError)
{
    QProcess qProcess;
    qProcess.setWorkingDirectory(sDir);
    qProcess.start(sProgram, qArguments);
    const bool bOk = qProcess.waitForFinished(120000) && qProcess.exitStatus() == QProcess::NormalExit
                  && qProcess.exitCode() == 0;
    if (!bOk && pError)
        *pError = qProcess.errorString() + "\n"
                + QString::fromLocal8Bit(qProcess.readAllStandardError() + qProcess.readAllStandardOutput());
    return bOk;
}
