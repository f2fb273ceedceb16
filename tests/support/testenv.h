#pragma once
// Small helpers shared by the tests.
#include <QString>

namespace TestEnv {
// Full path of a file below tests/data.
QString DataPath(const QString& sRelative);
// Exit code that CTest reports as skipped.
constexpr int SkipExitCode = 77;
}
