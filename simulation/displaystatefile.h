#pragma once
// Display-state files (".disp"): how one simulation looks in one 3-D view,
// as an indented JSON document with sorted keys. At its top sits a flat
// object of overrides ("userCustomSettings") that a user may edit by hand;
// reading applies them to the stored display data ("viewportDisp", or "disp"
// in older files) before the simulation restores it. The mirror state of the
// view travels only as "mirror." overrides. Files that are not JSON are the
// older binary form: a double (display version) and two byte arrays (the
// simulation's display state and the view's state).
//
// Each simulation type builds and restores its own display data; everything
// the types share is here: the document, the overrides, the automatic file
// beside the data, the export, the reader and the choice of a file. A group
// that a file lacks ("isoSurfaces" ...) leaves the items of that kind alone;
// a group that is present, even empty, is applied as written.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class ISimulation;
class QDateTime;
struct SMirrorState;

// A display-state document as read, overrides applied.
struct SDisplayDocument
{
    bool bLegacy = false;
    // The file read (set by LoadFile).
    QString sPath;
    // The display version; -1 when a JSON document carries none.
    double dVersion = -1.0;
    // JSON form: the display data, the view's state, the overrides as
    // written (a type reads its own entries from them), the mirror object
    // rebuilt from the overrides and the texts of the overrides that failed.
    QJsonObject qDisplay;
    QJsonObject qViewer;
    QJsonObject qOverrides;
    QJsonObject qMirror;
    QStringList qOverrideErrors;
    // Legacy form.
    QByteArray qLegacyDisplay;
    QByteArray qLegacyViewer;
};

// How display files reach the 3-D views. By default through the main
// window; tests install stand-ins. Hooks without fnHasView restore the
// default.
struct SDisplayViewHooks
{
    std::function<bool(qint64 nViewId)> fnHasView;
    std::function<QJsonObject(qint64 nViewId)> fnWriteViewState;
    std::function<void(qint64 nViewId, const QJsonObject& qState)> fnReadViewState;
    std::function<void(qint64 nViewId, const QByteArray& qState)> fnRestoreLegacyViewState;
};

class CDisplayStateFile
{
public:
    enum ParseResult_e
    {
        ParseOk,
        ParseInvalidJson,  // begins with "{" but is no JSON object
        ParseInvalidLegacy // the older form, cut short or damaged
    };

    // The simulation's own restore of a document's display data (and of its
    // own overrides) in a view.
    using RestoreFunction = std::function<bool(const SDisplayDocument& sDocument)>;

    static const char* const CommentText;

    static QJsonObject MirrorStateToJson(const SMirrorState& sMirror);
    // A flag is set only where its key holds true; a missing or non-number
    // offset is 0.
    static SMirrorState MirrorStateFromJson(const QJsonObject& qMirror);

    // The override object of a display object and a mirror object (from
    // MirrorStateToJson; empty for none).
    static QJsonObject CreateUserCustomSettings(const QJsonObject& qDisplay, const QJsonObject& qMirror);
    // Applies the overrides to the display object and, when given, the mirror
    // object; one text per key that could not be applied (that key changes
    // nothing). Without a mirror object "mirror." keys are unknown.
    static QStringList ApplyUserCustomSettings(const QJsonObject& qOverrides, QJsonObject& qDisplay,
                                               QJsonObject* pMirror);

    // The block entries of display data: "meshBlocks", or the older "blocks"
    // when that is absent. pPresent tells whether the data has either group
    // (a group it lacks leaves the blocks as they are).
    static QJsonArray MeshBlockEntries(const QJsonObject& qDisplay, bool* pPresent);

    // The whole document, written indented with sorted keys. The comment is
    // carried by automatic files only.
    static QByteArray WriteDocument(const QJsonObject& qDisplay, const QJsonObject& qViewer,
                                    const SMirrorState& sMirror, const QJsonObject& qExtraOverrides,
                                    double dVersion, bool bComment);
    // Reads either form: a first non-blank character "{" means JSON.
    static ParseResult_e ReadDocument(const QByteArray& qBytes, SDisplayDocument& sDocument);

    // "<folder>/<yyyy-MM-dd~hh:mm:ss>~analyze.disp" in the DisplayFolder of
    // the directory; empty for an empty directory. The nCount-th file of one
    // second (2 and above) is "<folder>/<stamp>~~<nnn>~analyze.disp", which
    // sorts after the earlier ones of that second and before the next
    // second's.
    static QString AutomaticFileName(const QString& sDirectory, const QDateTime& qTime, int nCount = 1);
    // Writes the automatic file of a simulation in a view into the display
    // folder of its "Directory" (through a temporary file that takes the
    // name only while it is free: a write never replaces another file) and
    // records it as the file the simulation wrote; the simulation's last
    // automatic file, or a file of that second, that holds the same document
    // already counts as written, and so does its newest automatic file in
    // that folder (NewestAutomaticFile) when it holds the same document. A
    // write that fails leaves the file and the reason with the simulation
    // (ISimulation::GetDisplayFileFailure). Nothing without the view or the
    // directory. The path written (or found), or empty.
    static QString WriteAutomaticFile(ISimulation* pSimulation, qint64 nViewId);
    // The document the automatic file of the simulation in the view holds.
    static QByteArray AutomaticDocument(ISimulation* pSimulation, qint64 nViewId);
    // The newest automatic file (by its time-stamped name) in the display
    // folder of the simulation that is the simulation's own: its overrides
    // hold the simulation's own entries (the data files a PLOT3D case
    // names); for a type without such entries, the newest automatic file.
    // Empty for none. With pBytes the file's bytes as read for the choice
    // (empty when it could not be read), so that a caller reads it once.
    static QString NewestAutomaticFile(const ISimulation* pSimulation, QByteArray* pBytes = nullptr);
    // Writes a whole document, indented with sorted keys, through a
    // temporary file renamed into place; false when it could not be written
    // (an existing file is then unchanged).
    static bool WriteJsonFile(const QString& sPath, const QJsonObject& qDocument);
    // The export command: offers "<directory>/<stamp>~display.disp" in a save
    // dialog, writes the document (no comment) and reports the result.
    static bool ExportFile(ISimulation* pSimulation, qint64 nViewId);
    // Writes the export document to a path; false when the file could not be
    // written completely (an existing file is then unchanged).
    static bool WriteExportFile(ISimulation* pSimulation, qint64 nViewId, const QString& sPath);

    // Reads a display file into a view: overrides, the simulation's restore,
    // the view's camera and the mirror. Problems are shown as warnings;
    // override errors are listed in one and the file still loads.
    static bool LoadFile(ISimulation* pSimulation, const QString& sPath, qint64 nViewId,
                         const RestoreFunction& fRestore);
    // Lets the user choose one of the display files in the simulation's
    // "Directory" and its subfolders (newest first within a folder; the
    // simulation's current display file on top, wherever it lies) and reads
    // it; false for none or Skip.
    static bool LoadFileDialog(ISimulation* pSimulation, qint64 nViewId, const RestoreFunction& fRestore);
    // The choice behind LoadFileDialog and the display import, with the
    // dialog's title, its cancel text (empty: the dialog's own) and an
    // optional check box whose state goes to *pChecked. A current file found
    // nowhere is offered on top only with bOfferGoneCurrent. The chosen
    // path; empty for no file or a cancel.
    struct SChoice {
        QString sTitle;
        QString sCancelText;
        QString sCheckBox;
        bool bOfferGoneCurrent = false;
    };
    static QString ChooseFile(const ISimulation* pSimulation, const SChoice& sChoice, bool* pChecked = nullptr);
    // Every "*.disp" file under the folder, symbolic links not followed,
    // sorted by path; nothing for an empty folder name.
    static QStringList CollectFiles(const QString& sDirectory);

    // While one lives, LoadFile reads a file again that was read a moment
    // ago: the override errors, the variables not found and the entries left
    // out, which the first read reported, are not reported again (failures
    // still are).
    class SQuietReload
    {
    public:
        SQuietReload();
        ~SQuietReload();
        SQuietReload(const SQuietReload&) = delete;
        SQuietReload& operator=(const SQuietReload&) = delete;
    };

    // The folder that display files of a simulation with this "Directory"
    // are written to and looked for in: the directory itself, or the folder
    // of the file it names (a CGNS import names its grid file); empty for an
    // empty directory.
    static QString DisplayFolder(const QString& sDirectory);

    static void SetViewHooks(const SDisplayViewHooks& sHooks);
    // The time that names automatic files: the local time, unless a test
    // fixed it (an unset function restores the local time).
    static void SetClock(const std::function<QDateTime()>& fnNow);
    static QDateTime CurrentTime();
};
