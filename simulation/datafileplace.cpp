/*
 * Finds stored data paths again after a case has moved, and decides whether a stored path and a
 * current one name the same data. Locate does the search by name; the other lookups hand it folder
 * lists from SearchFolders or RecordFolders, whose order is the order of preference. Two lists
 * shared by the whole process hold the state: the noted moves, which NoteMove fills and TakeMoves
 * empties, and the restart folders, which last as long as their CRestartFolder objects.
 */
#include "simulation/datafileplace.h"

#include "simulation/simulation.h"

#include <QDir>
#include <QFileInfo>

namespace {

QStringList& NotedMoves()
{
    // A function-local static is built on first use, so it is ready even for a call made during
    // static initialisation.
    static QStringList s_qMoves;
    return s_qMoves;
}

QStringList& RestartFolderStack()
{
    static QStringList s_qFolders;
    return s_qFolders;
}

} // namespace

namespace DataFilePlace {

QString Locate(const QString& sPath, const QStringList& qFolders)
{
    if (sPath.isEmpty() || QFileInfo::exists(sPath))
        return sPath;
    const QString sName = QFileInfo(sPath).fileName();
    // A path that ends in a slash has no file name, so there is nothing to search for.
    if (sName.isEmpty())
        return sPath;
    for (const QString& sFolder : qFolders) {
        if (sFolder.isEmpty() || !QFileInfo(sFolder).isDir())
            continue;
        // Only the last component is kept: "/old/run/grid/a.x" is tried as "/new/a.x" in folder
        // "/new", without its subfolder.
        const QString sCandidate = QDir(sFolder).filePath(sName);
        if (QFileInfo::exists(sCandidate))
            return QDir::cleanPath(QFileInfo(sCandidate).absoluteFilePath());
    }
    return sPath;
}

QString LocateBesideOwnFile(const QString& sPath, const QString& sSavedFolder, const QString& sOwnFolder,
                            const QStringList& qFolders, const std::function<bool(const QString&)>& fHolds)
{
    if (!sPath.isEmpty() && QDir::isAbsolutePath(sSavedFolder) && QDir::isAbsolutePath(sOwnFolder)) {
        const QString sSaved = QDir::cleanPath(sSavedFolder);
        const QString sOwn = QDir::cleanPath(sOwnFolder);
        const QString sClean = QDir::cleanPath(sPath);
        // The added slash keeps "/old/run2/a.x" from counting as inside "/old/run".
        if (sSaved != sOwn && (sClean == sSaved || sClean.startsWith(sSaved + QLatin1Char('/')))) {
            // Unlike Locate, this keeps subfolders: with "/old/run" saved and "/new/run" now,
            // "/old/run/grid/a.x" becomes "/new/run/grid/a.x". For the saved folder itself the
            // remainder is empty, which gives the own folder.
            const QString sCandidate = QDir::cleanPath(sOwn + sClean.mid(sSaved.size()));
            if (QFileInfo::exists(sCandidate) && (!fHolds || fHolds(sCandidate)))
                return sCandidate;
        }
    }
    return Locate(sPath, qFolders);
}

QStringList SearchFolders(const ISimulation* pSimulation)
{
    QStringList qFolders;
    if (!pSimulation)
        return RestartFolders();
    const QString sFile = pSimulation->GetFileName();
    if (!sFile.isEmpty())
        qFolders << QFileInfo(sFile).absolutePath();
    const QString sDirectory = pSimulation->GetString("Directory", QString());
    if (!sDirectory.isEmpty())
        qFolders << (QFileInfo(sDirectory).isFile() ? QFileInfo(sDirectory).absolutePath() : sDirectory);
    qFolders << RestartFolders();
    // The first of equal entries stays, so the order of preference holds.
    qFolders.removeDuplicates();
    return qFolders;
}

QString LocateFor(const ISimulation* pSimulation, const QString& sPath)
{
    const QString sFound = Locate(sPath, SearchFolders(pSimulation));
    // Called even when nothing was found; the path is then unchanged and NoteMove returns at once.
    NoteMove(sPath, sFound, pSimulation);
    return sFound;
}

void NoteMove(const QString& sOldPath, const QString& sNewPath, const ISimulation* pSimulation)
{
    if (sOldPath == sNewPath)
        return;
    // Both paths go in with one arg call, so a "%2" inside the old path is not replaced in turn.
    const QString sMove = QString("%1 -> %2").arg(sOldPath, sNewPath);
    if (!NotedMoves().contains(sMove))
        NotedMoves() << sMove;
    // The simulation is told even when the report already lists the move, since several
    // simulations may share a data file.
    if (pSimulation)
        pSimulation->NoteFoundDataFile(sOldPath, sNewPath);
}

QString FollowDirectory(const QString& sDirectory, const QString& sOldFile, const QString& sNewFile)
{
    if (sDirectory.isEmpty() || sOldFile == sNewFile || QFileInfo::exists(sDirectory))
        return sDirectory;
    const QString sClean = QDir::cleanPath(sDirectory);
    if (sClean == QDir::cleanPath(sOldFile))
        return sNewFile;
    if (sClean == QDir::cleanPath(QFileInfo(sOldFile).absolutePath()))
        return QFileInfo(sNewFile).absolutePath();
    return sDirectory;
}

QStringList RecordFolders(const ISimulation* pCase, const QString& sRecordFile, const QString& sRecordDirectory)
{
    QStringList qFolders;
    if (!sRecordFile.isEmpty())
        qFolders << QFileInfo(sRecordFile).absolutePath();
    if (!sRecordDirectory.isEmpty())
        qFolders << (QFileInfo(sRecordDirectory).isFile() ? QFileInfo(sRecordDirectory).absolutePath()
                                                           : sRecordDirectory);
    qFolders << RestartFolders();
    if (pCase && pCase->IsReadingOwnFile())
        qFolders << SearchFolders(pCase);
    qFolders.removeDuplicates();
    return qFolders;
}

bool SameStoredFile(const ISimulation* pCase, const QString& sStored, const QString& sCurrent,
                    const QStringList& qRecordFolders)
{
    if (sStored == sCurrent)
        return true;
    // Only a path that is gone may match a new place; one that still exists stands for itself.
    if (sStored.isEmpty() || sCurrent.isEmpty() || QFileInfo::exists(sStored))
        return false;
    const QString sCleanCurrent = QDir::cleanPath(QFileInfo(sCurrent).absoluteFilePath());
    if (pCase) {
        const QString sFound = pCase->FoundDataFile(sStored);
        if (!sFound.isEmpty() && QDir::cleanPath(QFileInfo(sFound).absoluteFilePath()) == sCleanCurrent)
            return true;
    }
    const QString sLocated = Locate(sStored, qRecordFolders);
    // Locate returns its input when it finds nothing, so an unchanged path is no match.
    return sLocated != sStored && QDir::cleanPath(QFileInfo(sLocated).absoluteFilePath()) == sCleanCurrent;
}

bool SameStoredFolder(const ISimulation* pCase, const QString& sStored, const QString& sCurrent,
                      const QString& sStoredFile, const QString& sCurrentFile, const QStringList& qRecordFolders)
{
    // Failing this, the folder can still match through its file: "/old/run" with "/old/run/q.dat"
    // equals "/new/run" with "/new/run/q.dat" once the file is matched and the old folder is gone.
    if (SameStoredFile(pCase, sStored, sCurrent, qRecordFolders))
        return true;
    // A folder that followed the data file it held (FollowDirectory).
    return !sStored.isEmpty() && sStoredFile != sCurrentFile &&
           SameStoredFile(pCase, sStoredFile, sCurrentFile, qRecordFolders) && !QFileInfo::exists(sStored) &&
           QDir::cleanPath(sStored) == QDir::cleanPath(QFileInfo(sStoredFile).absolutePath()) &&
           QDir::cleanPath(sCurrent) == QDir::cleanPath(QFileInfo(sCurrentFile).absolutePath());
}

QStringList TakeMoves()
{
    QStringList q;
    // The swap empties the shared list as it hands it over, so a move is reported once.
    q.swap(NotedMoves());
    return q;
}

QString MovesText(const QStringList& qMoves)
{
    if (qMoves.isEmpty())
        return QString();
    return QString("Data files not found where the case names them were found in the new place: %1")
        .arg(qMoves.join("; "));
}

CRestartFolder::CRestartFolder(const QString& sFolder) : m_sFolder(sFolder)
{
    RestartFolderStack() << m_sFolder;
}

CRestartFolder::~CRestartFolder()
{
    // Removes the newest equal entry, so nested objects for the same folder each take away one and
    // the outer one's stays.
    const int n = RestartFolderStack().lastIndexOf(m_sFolder);
    if (n >= 0)
        RestartFolderStack().removeAt(n);
}

QStringList RestartFolders()
{
    return RestartFolderStack();
}

} // namespace DataFilePlace
