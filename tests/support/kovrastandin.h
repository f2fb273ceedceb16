#pragma once
// The Kovra tests that start the stand-in solver: the option tables a Kovra
// simulation reads, and an executable copy of tests/solvers/standin-kovra.sh
// that records its start in the given file.
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QString>

// False when the copy cannot be made executable.
inline bool InstallKovraStandin(const QString& sSolver, const QString& sRecord)
{
    qRegisterMetaType<QProcess::ProcessState>("QProcess::ProcessState");
    LoadKovraPostOptions();
    LoadKovraLogOptions();
    LoadMulvComponents();
    if (!QFile::copy(TestEnv::SourcePath("tests/solvers/standin-kovra.sh"), sSolver) ||
        !QFile::setPermissions(sSolver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    qputenv("KOVRA_STANDIN_RECORD", sRecord.toUtf8());
    return true;
}
