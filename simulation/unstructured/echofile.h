#pragma once
// The echo file ("*.echo") that the unstructured solvers leave in or below
// their run folder. It has the section form of their input file: a "--" line
// opens a section, option lines follow. Read from it: where the plot output
// went ("--plot" "-prefix"), the logs written ("--log" "-name", "-prefix")
// and the boundaries with their solver types ("--bc" "-name", "-type").

#include <QString>
#include <QStringList>
#include <QVector>

struct SEchoLog
{
    QString sName;
    QString sPrefix;  // as written
    QString sPath;    // the prefix resolved; empty when the prefix is
};

struct SEchoBC
{
    QString sName;
    QString sType;
    bool bIsWall = false;
};

// The echo file of a run folder: the newest in the folder itself, else the
// newest of the first direct subfolder (names compared ignoring case) that
// has one. Deeper folders are not searched. Empty when there is none, and
// for an empty folder name.
QString FindEchoFile(const QString& sDirectory);
// The newest "*.echo" file (any case) of the folder alone; equal times go by
// name. Hidden files and folders are not listed.
QString FindEchoFileInDirectory(const QString& sDirectory);
// Whether a BC keyword names a wall: it contains "wall", or begins with
// "noslip", "impermeable" or "inviscid" (any case).
bool IsWallType(const QString& sType);

// A plain record owned by its caller. Read adds to what an earlier Read of
// the same record collected.
class CEchoFile
{
public:
    CEchoFile();

    // False when the path is no readable file; the record is then unchanged.
    // Lines that fit no rule are skipped, so any readable file reads.
    bool Read(const QString& sPath);
    // The folder of the plot output: the plot prefix resolved, without its
    // last part; empty without a plot prefix.
    QString GetOutputDirectory() const;
    // A path named in the echo file: a leading "./" removed, then taken
    // relative to the parent of the echo file's folder; absolute paths and
    // paths of a record never read come back unchanged.
    QString ResolvePath(const QString& sPath) const;

    QString m_sEchoPath;
    QString m_sEchoDirectory;
    QString m_sPlotPrefix;
    QVector<SEchoLog> m_qLogList;
    QVector<SEchoBC> m_qBCList;

private:
    void Dispatch(const QString& sSection, const QStringList& qLines);
    void ParsePlotSection(const QStringList& qLines);
    void ParseLogSection(const QStringList& qLines);
    void ParseBCSection(const QStringList& qLines);
};
