#pragma once
// Small helpers shared by the tests.
#include <QString>
#include <QStringList>

namespace TestEnv {
// Full path of a file below tests/data.
QString DataPath(const QString& sRelative);
// Full path of a file of the source tree (relative to its root).
QString SourcePath(const QString& sRelative);
// Exit code that CTest reports as skipped.
constexpr int SkipExitCode = 77;
// Whether the session runs a credential store that answers (the test
// session unlocks one); says why on standard error when it does not.
bool CredentialStoreRuns();
// Runs a tool (a compiler, a generator it built) in a folder; false with its
// messages in *pError when it fails or exits non-zero.
bool RunTool(const QString& sDir, const QString& sProgram, const QStringList& qArguments, QString* pError = nullptr);
// Compiles a Fortran program with gfortran in the folder and runs it there,
// so that it writes its files next to it.
bool RunFortran(const QString& sDir, const char* szSource, QString* pError = nullptr);
// Copies the named files of the folder sFrom (every file of it when none
// is named) into the folder sTo, made when missing; false when one could
// not be copied (an existing file is not replaced).
bool CopyFiles(const QString& sFrom, const QString& sTo, const QStringList& qNames = {});
// Deletes what waits for deferred deletion, which no event loop of a test
// runs: discarded simulations' selectables, their drawables, processes.
void FlushDeferredDeletion();
}
