#pragma once
// Display-state files (".disp"): what every simulation type shares of them.

#include <QString>
#include <QStringList>

class CDisplayStateFile
{
public:
    // Every "*.disp" file in the folder and all its subfolders, sorted
    // (case-sensitive, ascending). Symbolic links are not followed, so a
    // link loop cannot keep the walk going; an empty folder name finds
    // nothing (the walk never starts from the current folder).
    static QStringList FindDisplayFiles(const QString& sDirectory);
};
