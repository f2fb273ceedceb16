#pragma once
// Layout lists (".fvlayout"): text files naming, one per line, the CGNS files
// that together make up one result. Lines that end in ".cgns" (exact case)
// count; every other line is skipped. Names are resolved against the list's
// folder, trying the other time-step form (base.tN.cgns <-> base-tN.cgns) when
// the named file is missing.

#include <QString>
#include <QStringList>

// The resolved files of the list, in line order, each once (a file named
// again is taken at its first line). A list that cannot be opened
// gives an empty result; on the GUI thread the user is also told ("Read File"),
// elsewhere only the debug log is. pbOpened, when given, says whether the list
// could be opened at all.
QStringList ReadFvlayoutFile(const QString& sListPath, bool* pbOpened = nullptr);
// As ReadFvlayoutFile, but never asks the user: for loaders, which report
// through their status.
QStringList ReadFvlayoutFileQuiet(const QString& sListPath, bool* pbOpened);
QString ResolveLayoutEntry(const QString& sName, const QString& sListPath);
// The list's absolute folder, the native separator, then the name.
QString LayoutRelativePath(const QString& sName, const QString& sListPath);
