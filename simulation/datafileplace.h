#pragma once
// Where the data files that a simulation file, a display file or a restart
// names are, once the case has moved with its folder: a path that exists
// stays; otherwise a file of the same name in one of the folders that moved
// with the case (the simulation file's, the display file's, the restart
// file's, the folder "Directory" names) is used; otherwise the path stays as
// written, and whoever reads it names it in its own message. Every module
// whose files name data files goes through here.

#include <QString>
#include <QStringList>

#include <functional>

class ISimulation;

namespace DataFilePlace {

// The path when it names an existing file or folder (or is empty); else the
// entry of its name in the first folder that holds one; else the path.
QString Locate(const QString& sPath, const QStringList& qFolders);

// Locate for a path stored in a simulation file: a path that was the folder
// the file was saved in (sSavedFolder), or lies in it, names the same place
// in the folder the file is in now (sOwnFolder) when that place exists, even
// when the old one is still there: the case the user opened uses its own
// folder, not the one it was copied from. fHolds, when given, must accept
// the new place (it holds what the path stood for: a simulation file copied
// alone leaves its data where they were). Any other path: Locate.
QString LocateBesideOwnFile(const QString& sPath, const QString& sSavedFolder, const QString& sOwnFolder,
                            const QStringList& qFolders,
                            const std::function<bool(const QString&)>& fHolds = std::function<bool(const QString&)>());

// The folders a simulation's missing data files are looked for in: its
// simulation file's folder, the folder "Directory" names (a file stands for
// its folder), then the folders of the restart import under way.
QStringList SearchFolders(const ISimulation* pSimulation);

// Locate with the simulation's search folders; a file found elsewhere is
// noted for the report of the open (Moves) and on the simulation
// (ISimulation::NoteFoundDataFile).
QString LocateFor(const ISimulation* pSimulation, const QString& sPath);

// Notes a data file found in another place by a rule of the simulation's
// own (a name relative to its simulation file), for the report of the open
// and, given the simulation, on it.
void NoteMove(const QString& sOldPath, const QString& sNewPath, const ISimulation* pSimulation = nullptr);

// A "Directory" that is gone follows the data it held: when it named a data
// file that was found elsewhere, or that file's folder, it becomes the new
// path or folder. Any other "Directory" stays.
QString FollowDirectory(const QString& sDirectory, const QString& sOldFile, const QString& sNewFile);

// The folders where the relocation rule finds the gone data files of a
// stored record (an identity) of pCase's module: beside the simulation
// file the record names, in the folder its "Directory" names, beside the
// restart being read; and, while pCase reads one of its own files, where
// pCase looks for its own data (SearchFolders).
QStringList RecordFolders(const ISimulation* pCase, const QString& sRecordFile, const QString& sRecordDirectory);

// Whether a data path stored in a record names the one pCase uses now: the
// same path; or a path that is gone and that pCase found at sCurrent when
// it read one of its own files, or that the relocation rule finds at
// sCurrent in the record's folders (RecordFolders). Never a file of the
// same name that lies elsewhere.
bool SameStoredFile(const ISimulation* pCase, const QString& sStored, const QString& sCurrent,
                    const QStringList& qRecordFolders);
// The same for a folder, which also names the one used now when it was the
// folder of a data file that moved and the one used now is that file's new
// folder (FollowDirectory).
bool SameStoredFolder(const ISimulation* pCase, const QString& sStored, const QString& sCurrent,
                      const QString& sStoredFile, const QString& sCurrentFile, const QStringList& qRecordFolders);

// The files found in another place since the last TakeMoves, "old -> new".
QStringList TakeMoves();
// The status-bar text for such moves; empty for none.
QString MovesText(const QStringList& qMoves);

// For its lifetime, a folder where a restart import looks for the data
// files of the cases it restores (the restart file's own folder).
class CRestartFolder
{
public:
    explicit CRestartFolder(const QString& sFolder);
    ~CRestartFolder();
    CRestartFolder(const CRestartFolder&) = delete;
    CRestartFolder& operator=(const CRestartFolder&) = delete;

private:
    QString m_sFolder;
};
QStringList RestartFolders();

} // namespace DataFilePlace
