#include "simulation/displaystatefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

QStringList CDisplayStateFile::FindDisplayFiles(const QString& sDirectory)
{
    QStringList qFiles;
    if (sDirectory.isEmpty() || !QFileInfo(sDirectory).isDir())
        return qFiles;
    QDirIterator qIt(sDirectory, {"*.disp"}, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (qIt.hasNext())
        qFiles << qIt.next();
    std::sort(qFiles.begin(), qFiles.end());
    return qFiles;
}
