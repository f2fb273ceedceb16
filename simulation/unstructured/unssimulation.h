#pragma once
// What the simulations of the unstructured solvers (Tirsa, Grusk) share: a
// solver settings pack of their own beside the simulation's pack, the mode
// (0 edited and run, 2 examining results), the transient-results and
// continue-run flags, their data block (the base block, then the settings),
// identity, icon, highlighting, the close warning, the time scale of
// "Steps.TimeStep", the item factory with the adders of blocks and log items,
// and the removal of items together with the output and log scopes that
// name them. The solver classes add their settings, item classes and
// solver-specific work.

#include "simulation/extremepointcreator.h"
#include "simulation/simulation.h"
#include "simulation/unstructured/unsresults.h"

#include <QSet>
#include <QStringList>

#include <functional>

class CEchoFile;
class CUnsBlock;
class ISelectable;
struct SBlockViewKinds;
class QTextStream;

class CUnsSimulation : public ISimulation, public IExtremePointCreator
{
public:
    explicit CUnsSimulation(qint64 nModuleId);
    ~CUnsSimulation() override;

    // The solver settings pack of the simulation.
    virtual CDataPack& GetSettingsPack() = 0;
    virtual const CDataPack& GetSettingsPack() const = 0;
    // Drops the settings' block and boundary-condition scopes of an item.
    virtual void RemoveItemScopes(qint64 nItemId) = 0;
    // A new item of the kind (0 a block, 1 a log item), or null for a kind
    // the solver has no item for.
    virtual CItem* NewItem(qint64 nType) const = 0;

    // NewItem inserted at the position (-1: the end) with the id (-1: a new
    // one) and inner id, its main selectables made in every view when asked;
    // the sub-type is not used. The item id, or -1 for an unknown kind.
    qint64 CreateItem(qint64 nType, qint64 nSubType, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override;
    // A log item named sName for the file, read once and shown in every
    // view. The item id, or -1.
    qint64 AddLogItem(const QString& sName, const QString& sFileName);
    // A block for the STAR-CD case of the input file: its grid is the vertex
    // file beside it ("<dir>/<complete base name>.vrt"), its text the file's
    // base name (up to the first dot). The block id, or -1.
    qint64 AddStarCDBlock(const QString& sInputFile);
    // A block whose grid is the file itself, named by its base name.
    qint64 AddBlockFromFile(const QString& sGridFile);
    // A block for zone nZone of a CGNS file, with the zone as its inner id;
    // named sName, or "<base name>_Zone<zone>" when sName is empty.
    // Every adder stores the grid file as it is, and registers it with the
    // grid manager only when it exists.
    qint64 AddZoneBlock(const QString& sGridFile, qint64 nZone, const QString& sName);

    // The base block, then the settings pack.
    QByteArray Serialize() const override;
    // Refuses, before changing anything, a block that is cut short or
    // damaged (the reason is in GetLastError); when the items do not read
    // the simulation is put back as it was. Then "#SimulationId" follows the
    // id, grid issues go to the issues dialog and the views are refreshed.
    bool Deserialize(QByteArray& qData, double dVersion) override;
    // Also writes "#SimulationId" into the settings.
    void SetId(qint64 nId) override;
    QIcon GetIcon() const override;
    // Module id, file name and "Directory" in a data stream.
    QByteArray GetIdentity() const override;
    bool MatchesIdentity(const QByteArray& qIdentity) const override;
    bool MatchesRecordData(const QByteArray& qIdentity) const override;
    // Reads the record GetIdentity writes (module id, simulation file name,
    // "Directory"); false when the bytes hold no such record.
    static bool ReadIdentity(const QByteArray& qIdentity, qint64& nModuleId, QString& sFileName, QString& sDirectory);
    // True in mode 0; otherwise the preference "Display.HighlightSelectInAnalyze",
    // else "Display.HighlightSelectOutline".
    bool IsSelectHighlightEnabled() const override;
    bool IsPreviewHighlightEnabled() const override;
    // Empty when saved and not running; else the question for the case.
    QString GetCloseWarning() override;
    // Besides the registered files, the layout lists of its results folder.
    QStringList GetOwnFiles() const override;
    void ClearItems() override;
    void RemoveItems(qint64 nType) override;
    void RemoveItem(qint64 nId, qint64 nInnerId) override;
    QSet<qint64> RemoveItemKeys(const QVector<QPair<qint64, qint64>>& qKeys) override;
    // "Steps.TimeStep" times the step when the time step is positive, else
    // the time table's time of the step.
    double GetPhysicalTime(double dStep) const override;
    // The table holds step numbers: the user sees GetPhysicalTime of the step.
    double GetShownPhysicalTime(double dTime) const override;
    double GetTimeIndexOfShownPhysicalTime(double dShown) const override;

    // The mode is kept in the simulation's pack ("Results.Mode", 0 not
    // written), so that a saved analysis case reopens as one.
    qint64 GetMode() const { return m_nMode; }
    void SetMode(qint64 nMode)
    {
        m_nMode = nMode;
        SetInt(ModeKey(), nMode, 0);
    }
    static QString ModeKey() { return QStringLiteral("Results.Mode"); }
    // The modes a save writes, those of the Tirsa and Grusk modules: edit
    // and analysis.
    static constexpr qint64 EditModeValue = 0;
    static constexpr qint64 AnalysisModeValue = 2;
    // The folder of the simulation file at its last save ("SavedFolder"):
    // a "Directory" in it follows the file when the file is opened
    // elsewhere.
    static QString SavedFolderKey() { return QStringLiteral("SavedFolder"); }
    // Whether "Directory" names an existing folder, or a file whose folder
    // exists.
    bool HasResultsFolder() const;
    // Whether a place can stand for a case's "Directory": a file (an
    // imported grid), or a folder with an echo file, layout lists or CGNS
    // files.
    static bool HoldsResults(const QString& sPlace);
    // Whether a time series of results was loaded.
    bool GetRunState() const { return m_bTransientResults; }
    void SetTransientResults(bool bTransient) { m_bTransientResults = bTransient; }
    virtual void SetContinueRun(bool bContinue) { m_bContinueRun = bContinue; }
    virtual bool IsContinueRun() const { return m_bContinueRun; }

    // The names of the boundary regions of a STAR-CD case: the last
    // comma-separated field of every line that begins with "RDEF", each name
    // once in order of first appearance, untrimmed. False when the file
    // cannot be opened.
    static bool ReadStarCDRegionNames(const QString& sFileName, QStringList& qNames);

    // Writes a solver input file to sPath. An empty sPath means sDefaultName
    // in the simulation's "Directory", or, without one, a path asked for
    // (and handed back in sPath; no path chosen: false). fWrite writes the
    // text; a writer that writes nothing (it refused) leaves the target
    // untouched. A regular file is replaced through a temporary file, a
    // device or pipe is written in place; every write, the flush and the
    // close are checked, and a failure is shown as a "Write File" message.
    // bConfirm shows the success message. True when the file was stored and
    // fWrite answered true.
    bool ExportInputText(QString& sPath, bool bConfirm, const QString& sDefaultName,
                         const std::function<bool(QTextStream&)>& fWrite);

    // Results of a run (unssimulationresults.cpp). The name suffix of an
    // analysis or import ("-Grusk", "-Tirsa").
    virtual QString GetResultsNameSuffix() const { return QString(); }
    // The boundary-condition names of a file about to be read or imported:
    // ValidateBCNames, which tells and refuses names that are too long.
    virtual bool AcceptBCNames(const QStringList& qNames) const;
    // Asks for a results folder and fills the simulation from its echo
    // file, layout lists or CGNS files; false (after a message, except for a
    // cancelled chooser) when nothing usable was found. The current
    // directory stays at the chosen folder.
    bool SelectAndAnalyzeResults();
    // The same for a folder already chosen (a restart's record of a case
    // never saved), without the chooser.
    bool AnalyzeResultsFolder(const QString& sFolder);
    bool AnalyzeEchoFile(const QString& sEchoFile);
    bool AnalyzeFvlayoutFolder(const QString& sFolder);
    bool AnalyzeCgnsFolder(const QString& sFolder);
    bool AnalyzeCgnsSeries(const UnsTimeSeries& qSeries, bool bMovingGrid, const UnsWallMap& qWalls);
    // Blocks from a CGNS grid file (one per zone of a zoned file, else one)
    // with their boundary conditions, typed by ResultBCType and shown by
    // the wall rule; sGridName is the grid file the blocks keep (an absolute
    // path: grids are read later, whatever the current folder). A file of
    // fewer than two zones takes its names from qNames, filled from the file
    // when empty.
    UnsBlockMap CreateBlocksFromCgns(const QString& sGridFile, const QString& sGridName, QSet<QString>& qNames,
                                     const UnsWallMap& qWalls);
    // "X", "Y", "Z" and the first file's fields as variables of the
    // simulation, each with a solution over the files at the step.
    bool RegisterSolutions(const QStringList& qFiles, const QString& sDataName, qint64 nStep);
    // The step as physical time and as time step.
    void EnterTimeStep(qint64 nStep);
    // Gives every view whose time is unset the first time (-1 without one).
    void InitViewTimes();
    // Loads the results of "Directory" again, asking nothing: a file stands
    // for its folder, and an analysis folder with an echo file for the echo
    // file's plot folder, as the analysis takes them. False when no results
    // are found there or a grid they name cannot be read.
    bool LoadResults();
    // Rebuilds the simulation from its results, keeping view states, data
    // filters and analysis items. Results that cannot be found or read
    // change nothing; a message names the folder or file.
    bool ReloadAllData();
    // The results of a saved analysis case just read from its file: the
    // time steps and solutions of "Directory" (each step's grid for a
    // moving grid) registered on the blocks the file brought, the default
    // variables made and the views' unset times set. False with the reason
    // in sError (empty after a cancelled check) when they cannot be found or
    // read; the case then stays as the file left it.
    bool LoadSavedResults(QString& sError);
    // Offers the display files of "Directory" (the chooser of
    // PrepareAnalysisViews) without applying one: the file chosen, empty
    // when none is there, offers are paused or the user skipped.
    QString ChooseDisplayFile() const;
    // Adds the steps of the results folder (found as by LoadResults; a file
    // gives none) later than the last one registered; true when one was
    // added.
    bool LoadAdditionalTimeSteps();
    // Whether the last LoadAdditionalTimeSteps told the user of a step or
    // folder it could not read.
    bool LastLoadWasReported() const { return m_bLoadProblemShown; }
    // Whether the results were analysed as a moving grid (each step on its
    // own grid); reloads and later steps read them so. Kept with the
    // simulation ("Results.MovingGrid").
    bool IsMovingGridResults() const { return GetInt("Results.MovingGrid", 0) != 0; }
    void SetMovingGridResults(bool bMoving) { SetInt("Results.MovingGrid", bMoving ? 1 : 0, 0); }
    // Asks for a CGNS grid file and adds its blocks (ImportCgnsFile).
    bool ImportCgns();
    bool ImportCgnsFile(const QString& sFile);

    // Selection of a view (mask 1 blocks, 2 BC faces, 4 coordinate surfaces,
    // 8 ISO surfaces, 16 extreme points, 32 log items, 64 streamlines).
    // Compatible: exactly one selectable. Same kind: every selected one has
    // the first one's mask. Surface: one of mask 4, 8 or 16 is selected.
    bool IsSelectionCompatible(qint64 nViewId) const override;
    bool IsSelectionSameKind(qint64 nViewId) const override;
    bool IsSurfaceSelection(qint64 nViewId) const override;
    bool IsBlockSelection(qint64 nViewId) const override;
    QList<ISelectable*> GetSelectedBlockSelectables(qint64 nViewId) const;
    // Opens the editor of the one selected selectable (as a double click).
    void UpdateSelection(qint64 nViewId) override;
    // Selected blocks are removed with their items after a "Delete Items"
    // question; without a block the selected selectables go unasked. View
    // -1: every view of the simulation.
    void DeleteSelectedItems(qint64 nViewId) override;
    // Duplicates the top-level items of the selected blocks.
    void DuplicateSelectedItems(qint64 nViewId) override;

    // The derived selectables of a view. With bSelect the new one gets its
    // subjects, is opened and becomes the view's only selection; without it
    // (display-state readers) it is bare. The id of the new selectable.
    qint64 CreateCoordinateSurface(qint64 nViewId, bool bSelect);
    qint64 CreateISOSurface(qint64 nViewId, bool bSelect);
    using ISimulation::CreateExtremePoint;
    qint64 CreateExtremePoint(qint64 nViewId, bool bSelect) override;
    qint64 CreateStreamline(qint64 nViewId, bool bSelect);

    // Sets up every view for results: the directory made current, the
    // default derived variables (bCreateVariables), shaded display without
    // contours, only wall BC faces shown, blocks and streamlines hidden,
    // derived surfaces hidden with bLoadDisplay and kept as they were
    // without; with bLoadDisplay the display-file chooser is offered when the
    // directory holds ".disp" files. True.
    virtual bool PrepareAnalysisViews(bool bCreateVariables, bool bLoadDisplay);
    // Hides the block's BC faces in the views that are not walls and gives
    // the walls the block's display type; qIndexes empty: every BC.
    void ApplyBCDisplay(const QVector<qint64>& qViewIds, qint64 nItemId, const QVector<qint64>& qIndexes = {});

    // View state (unsdisplaystate.cpp): the binary record of a view (blocks,
    // coordinate surfaces, ISO surfaces, extreme points; streamlines are left
    // as they are), the display object of ".disp" files and those files.
    // A record that is cut short or damaged is refused whole: false, nothing
    // changed.
    QByteArray SaveViewState(qint64 nViewId) override;
    bool IsViewStateEqual(qint64 nViewId, const QByteArray& qState) override;
    bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion) override;
    QJsonObject BuildDisplayJson(qint64 nViewId) override;
    // False when a coordinate surface, streamline or ISO surface that an
    // entry was paired with cannot be found; later groups are then untouched.
    bool ApplyDisplayJson(const QJsonObject& qDisplay, qint64 nViewId, double dVersion);
    // The automatic file "<Directory>/<time>~analyze.disp"; nothing without a
    // view or a directory.
    bool SaveDisplayFile(qint64 nViewId) override;
    bool LoadDisplayFile(const QString& sFileName, qint64 nViewId) override;
    bool LoadDisplayFileDialog(qint64 nViewId) override;

protected:
    // Lays out the run folder "Run.WorkingDirectory" here or on the remote
    // computer: "save", "plot" and "log" (kept when present), "inputfile"
    // (written by fnExportInput here, by fnWriteInput and an upload there)
    // and, for a remote run unless "Run.ParallelMethod" is 1, "machinefile".
    // False after a message when a step fails or no folder is set.
    bool PrepareRunFolder(const std::function<bool(QTextStream&)>& fnWriteInput,
                          const std::function<bool(const QString&)>& fnExportInput);
    // The masks and block hooks of the views of the unstructured solvers.
    SBlockViewKinds GetBlockViewKinds();
    // Asks for a STAR-CD input file; empty when none was chosen.
    QString AskStarCDFile() const;
    // Adds the block of a STAR-CD case with one BC (type 4) per boundary
    // region and makes its selectables in every view. Null when the file
    // cannot be read (after an "Import TLMB" message) or no block results.
    CUnsBlock* ImportStarCDBlock(const QString& sInputFile);
    // Whether the simulation name, a settings text that fSettings finds, or
    // a name or path of a block holds a line break; sWhere then names it.
    bool FindUnsafeText(QString& sWhere, const std::function<bool(QString&)>& fSettings) const;
    // The header lines of an input file: the program and its version, the
    // "Created on" time (InputFileTime) and the name without its dashes.
    void WriteInputHeader(QTextStream& qStream, const QString& sProgram) const;
    // The "--parallel" section with its banner: "Run.ThreadPerRank" threads
    // unless "Run.ParallelMethod" is 0, then 1.
    void WriteParallelSection(QTextStream& qStream) const;

    // Empties the item list and deletes the items, leaving the settings'
    // scopes alone: the solver classes call it first in their destructor.
    void DeleteItems();

    qint64 m_nMode = 0;
    bool m_bTransientResults = false;
    bool m_bContinueRun = false;
    bool m_bLoadProblemShown = false;
    // "Directory" as the simulation file last read from its own file stored
    // it, before it followed the case to where it is now.
    QString m_sStoredDirectory;
};
