#pragma once
// What a Kovra run directory holds for the result loader: the data files
// (grids, Q files and name lists of function files) and the rules that tie
// a file name to an output of the global log and to a time step. The
// loader itself is CKovraSimulation::LoadResults (kovraresults.cpp).

#include <QString>
#include <QStringList>
#include <QVector>

// Data file kinds by suffix.
enum KovraDataFile_e
{
    KovraDataNone_e = -1,
    KovraDataNameList_e = 0, // "nam": the quantities of the function file "<base>.f"
    KovraDataQ_e = 1,        // "q"
    KovraDataGrid_e = 2,     // "xyzb", "xyz"
};

// The kind of a file by the text after its last dot, compared exactly.
KovraDataFile_e KovraDataFileKind(const QString& sSuffix);

// One data file of a run directory.
struct SKovraDataFile
{
    QString sBaseName; // the name without its last suffix
    QString sPath;     // absolute
    KovraDataFile_e eKind = KovraDataNone_e;
};

// The data files of a directory, sorted by base name (then by file name),
// so that the files of one output stand together.
QVector<SKovraDataFile> ListKovraDataFiles(const QString& sDirectory);

// What a run wrote for one output, as the file-name rules need it.
struct SKovraOutputNaming
{
    bool bContain = false;  // the log listed the contained quantities
    bool bCombined = true;  // quantities share one file
    QStringList qParameters;
};

// Whether a data file belongs to the output, given the rest of its base
// name after prefix + output name. nStep receives the step the name
// carries, -1 when none (a step too large for 64 bits refuses the file).
bool TakeKovraResultFile(const QString& sRest, KovraDataFile_e eKind, const SKovraOutputNaming& sOutput,
                         qint64& nStep);

// The variable names of a name list: one per line ("\n"), a last empty line
// left out. A line that cannot name a variable (empty, over 1024
// characters, with control characters) gives an empty name, keeping the
// positions of the lines after it. False when the file cannot be read or is
// too large to be a name list (over 1 MiB).
bool ReadKovraNameList(const QString& sPath, QStringList& qNames);
