#pragma once
// Puts the process's current directory back at the end of a test: result
// loading changes it on purpose (layout lists name files relative to it).
#include <QDir>
#include <QString>

class CCurrentDirGuard
{
public:
    CCurrentDirGuard() : m_sDirectory(QDir::currentPath()) {}
    ~CCurrentDirGuard() { QDir::setCurrent(m_sDirectory); }
    CCurrentDirGuard(const CCurrentDirGuard&) = delete;
    CCurrentDirGuard& operator=(const CCurrentDirGuard&) = delete;
    const QString& Directory() const { return m_sDirectory; }

private:
    QString m_sDirectory;
};
