#pragma once
// The simulation of the Kovra solver: one case with its items (zones,
// bodies, phantoms, formations, forcings, log items, integrators, vertices),
// its run settings ("Run." keys of its own pack) and its solver settings
// (CSolver). Its data block in a simulation file is the base block followed
// by the solver settings; an analysis simulation (mode 2), rebuilt from a
// solution directory, has no data of its own.

#include "core/geometry.h"
#include "modules/kovra/simulation/solver.h"
#include "simulation/extremepointcreator.h"
#include "simulation/simulation.h"
#include "simulation/zonesearch.h"

#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class CGlobalLogIndex;
class CKovraItem;
class CZone;
struct SGlobalLogNames;
template <typename T>
struct TGlobalLogNamed;

// The items of a reading (ids from the item-id mark on) with their log
// names, in item order.
struct SGlobalLogReadingItems
{
    QVector<CKovraItem*> qItems;
    QStringList qNames;
};

// The advanced-options flags of the solver-settings pages, kept in the
// simulation's own pack ("AdvanceButton.%1": 0 Chimera, 1 Numerical Scheme,
// 2 Turbulence Model); off when absent.
bool IsAdvanceButtonOn(const CDataPack& qPack, int nIndex);
void SetAdvanceButtonOn(CDataPack& qPack, int nIndex, bool bOn);

// The first position from nLow on, within [nLow, nHigh] of a list sorted in
// ascending order, at which an entry may start with the prefix (texts
// compared case-sensitively); nHigh + 1 when every entry there sorts below
// it. A range reaching outside the list is cut to the list.
qint64 FindFirstWithPrefix(const QString& sPrefix, const QStringList& qSorted, qint64 nLow, qint64 nHigh);
// The triangles of a flat polygon, three vertex positions each.
QVector<qint64> TriangulatePolygon(const QVector<DVector3D>& qPolygon);

class CKovraSimulation : public ISimulation, public IExtremePointCreator, public IZoneSearch
{
public:
    static constexpr qint64 ModuleId = 0;
    // Item kinds: 0 zone, 1 body, 2 collar (never created), 3 phantom,
    // 4 formation, 5 forcing, 6 log item, 7 integrator, 8 vertex.
    static constexpr int ItemKindCount = 9;

    CKovraSimulation();
    ~CKovraSimulation() override;

    // The base block, then the solver settings; empty in analysis mode.
    QByteArray Serialize() const override;
    bool SerializesAs(const QByteArray& qBytes) const override;
    // Refuses, before changing anything, a data block that is cut short or
    // damaged (the reason is in GetLastError). In merge mode the items are
    // added and the solver settings of the file are not taken. Grid files
    // that are missing or do not match go to the issues dialog.
    bool Deserialize(QByteArray& qData, double dVersion) override;
    // The base block and the solver settings (none in analysis mode).
    bool SplitStoredData(const QByteArray& qData, QByteArray& qBase, QByteArray& qOwn) const override;
    QByteArray OwnStoredData() const override;
    // The solver settings as the snapshot holds them (the items taken out
    // lose their scopes' references), clamped to the zones, and the zones'
    // ranges clamped to their grids, as Deserialize leaves them.
    void FinishTakingOut(const QByteArray& qOwn) override;
    // Also tells the solver settings which simulation owns them.
    void SetId(qint64 nId) override;
    // The module id, the file name, the "Directory" property and the mode,
    // from which the Kovra module opens or analyses the simulation again.
    QByteArray GetIdentity() const override;
    bool MatchesIdentity(const QByteArray& qIdentity) const override;
    bool MatchesRecordData(const QByteArray& qIdentity) const override;
    // A case never saved and read from no results folder is named by the
    // grid files of its zones.
    QString GetPromptName() const override;
    // Whether the view's selection can be edited together: one selectable
    // of an item kind, or several zones, bodies or formations; never a
    // face or a cell or polygon pack.
    bool IsSelectionCompatible(qint64 nViewId) const override;

    // The item factory: -1 for a kind (or phantom shape) it does not create.
    qint64 CreateItem(qint64 nKind, qint64 nShape, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override;
    // Removals first drop every solver setting that names a removed item.
    void ClearItems() override;
    void RemoveItems(qint64 nKind) override;
    void RemoveItem(qint64 nId, qint64 nInnerId) override;
    QSet<qint64> RemoveItemKeys(const QVector<QPair<qint64, qint64>>& qKeys) override;

    // 0 while edited, 2 for an analysis simulation; set by its creator.
    qint64 GetMode() const { return m_nMode; }
    void SetMode(qint64 nMode) { m_nMode = nMode; }
    // 1 while batch mode works on the simulation.
    qint64 GetBatch() const { return m_nBatch; }
    void SetBatch(qint64 nBatch) { m_nBatch = nBatch; }

    CSolver& GetSolver() { return m_qSolver; }
    const CSolver& GetSolver() const { return m_qSolver; }

    // The running number of an item kind for the headings of the input file;
    // TakeItemNumber gives the current one and advances it.
    qint64 GetItemNumber(int nKind) const;
    void SetItemNumber(int nKind, qint64 nNumber);
    qint64 TakeItemNumber(int nKind);

    // The first text that an input-file writer refused because it holds a
    // line break (it would start a solver command of its own), naming the
    // item; empty when none. The export clears it before it writes the items
    // and reports it when the file cannot be written.
    const QString& GetInputFault() const { return m_sInputFault; }
    void ReportInputFault(const QString& sFault);
    void ClearInputFault() { m_sInputFault.clear(); }

    // The items that the input text being written holds already (a
    // formation is written once: inside the item that holds it, or on its
    // own). Kept apart from the ids that the export leaves out, which every
    // writer also leaves out as subjects and partners: an item written
    // before stays a subject of the items after it. NoteInputWritten gives
    // false when the item was written already; outside of WriteInputText
    // nothing is noted and it always gives true.
    bool NoteInputWritten(qint64 nId);
    bool IsInputWritten(qint64 nId) const { return m_qInputWritten.contains(nId); }

    // The retained lines of the last global log read (an import lets go of
    // them once its readers are done: ImportGlobalLog).
    const QStringList& GetGlobalLogLines() const { return m_qGlobalLogLines; }
    void SetGlobalLogLines(const QStringList& qLines);

    // The directions forces are resolved in.
    const DVector3D& GetDragDirection() const { return m_dDragDirection; }
    const DVector3D& GetSideDirection() const { return m_dSideDirection; }
    const DVector3D& GetLiftDirection() const { return m_dLiftDirection; }
    void SetForceDirections(const DVector3D& dDrag, const DVector3D& dSide, const DVector3D& dLift);

    // Candidate forcings of the force-overlap search, owned and kept apart
    // from the item list.
    const QVector<CItem*>& GetForceOverlapSuggestions() const { return m_vForceOverlapSuggestions; }
    // The search that fills the suggestions (zones: the zone ids to examine,
    // empty for all; tolerances in degrees and grid units). It finds nothing
    // yet and changes nothing.
    virtual void SearchPossibleForceOverlaps(const QVector<qint64>& qZoneIds, double dAngleTolerance,
                                             double dDistanceTolerance);
    // Turns the suggestions at these positions (of the list as it stands on
    // entry, taken in the given order; the first position outside the list
    // ends the work) into forcing items with new ids, keeping their
    // selectables, deselected. Side rule 1 puts the side with fewer index
    // points first, 0 the side with more; equal sides stay. The overlap
    // method is set on each. No undo step.
    void CreateSuggestedForcings(const QVector<qint64>& qPositions, int nSideRule, qint64 nOverlapMethod);
    // Deletes the suggestions whose zone of either side no longer exists.
    void PurgeOverlapSuggestions();

    // Reads the finished run of the "Directory" property into this analysis
    // simulation; false after telling the user what failed.
    virtual bool AnalyzeSolution(bool bReportErrors);

    // ------------------------------------------------ results of a run
    // (kovraresults.cpp, kovraforcefiles.cpp, kovraanalysis.cpp)
    // Registers the run's grids, Q files and function files of the outputs
    // the stored global log names, from the step nFirstStep on (0: all),
    // with their time steps and variables. The run directory is the folder
    // of sPath (the log), the "Directory" property when sPath is empty.
    // Only headers are read here. Always true.
    bool LoadResults(const QString& sPath, qint64 nFirstStep);
    // Reads the zones' force files of the run directory of sPath into hidden
    // polygon packs (mask 0x20000) in every view. Always true; a file that
    // cannot be opened is reported and its zone passed over.
    bool LoadForceFiles(const QString& sPath);
    // Rebuilds this analysis simulation from its solution directory,
    // keeping the analysis items, data filters and every view's state.
    // False when the analysis or the restore of a view's state failed; a
    // directory without its log leaves the simulation as it is.
    bool ReloadAnalysis();
    // The steps of an analysis after the log: results, variables, forces,
    // error cells, solver logs and the first display of every view.
    bool LoadAnalysisResults(const QString& sLogPath);
    // Every view shows the wall conditions only (error-cell packs as they
    // are) and is offered the directory's display files.
    void PrepareFirstDisplay();
    // A zone whose result grid block differs from its size takes the block.
    void FitZoneToResultGrid(qint64 nZoneId, const IVector3D& nSize, const QString& sFile, qint64 nBlock);

    // Marks the cells the solver's error variable flags ("ORVIK.ERR") with
    // cell-pack selectables in every view (formats/errorcells.h). Nothing
    // without that variable; a zone whose words do not fit it is skipped.
    void ReadErrorFile();
    // Binds a new flux or force filter to the solution variables and copies
    // the reference values and force directions that the log set.
    void InitDataFilter(CDataFilter* pFilter) override;

    // ------------------------------------------------ the global log
    // (modules/kovra/formats/globallog*.cpp)
    // Keeps the comment lines of the log's last execution, read up to the
    // size the file has when it is opened. An empty path reads
    // "<Directory>/global.log" and gives that path back. False when the file
    // cannot be read (after a message) or nothing was kept.
    bool OpenGlobalLog(QString& sPath);
    // Section lines: after the first stored line holding the start text, up
    // to and without the first later line holding an end marker (unless it
    // holds an exception text); to the last line without an end line.
    QStringList ExtractGlobalLogLines(const QString& sStart, const QStringList& qEndMarkers,
                                      const QStringList& qExceptions) const;
    QStringList ExtractGlobalLogSection(const QString& sStart, const QString& sEnd1, const QString& sEnd2) const;
    // The first stored line holding the text, or the empty text.
    QString FindGlobalLogLine(const QString& sText) const;
    // Rebuilds the log's items into this simulation (the item-id mark set by
    // the caller separates them from the items that were there). False when
    // no file is at the path or a reader stopped the reading.
    virtual bool ImportGlobalLog(const QString& sPath);
    // Progress of an import: called with the work done and the whole work
    // while zones and their selectables are made; false cancels the import
    // (ImportGlobalLog then returns false with IsImportCancelled true).
    void SetImportProgress(std::function<bool(qint64 nDone, qint64 nTotal)> fnProgress)
    {
        m_fnImportProgress = std::move(fnProgress);
    }
    bool IsImportCancelled() const { return m_bImportCancelled; }
    // The zones of the stored log's boundary section that an import makes.
    qint64 CountGlobalLogZones(bool bImport) const;
    // Bytes an imported zone of the log needs at most, with its conditions,
    // selectables and drawables (measured, rounded up).
    static qint64 GlobalLogZoneBytes();
    // Bytes this process may still allocate: the machine's memory, or less
    // under an address-space limit.
    static qint64 AllocatableBytes();
    // The section readers, in the order a reading runs them.
    bool ParseGlobalLogZones(bool bImport);
    // One line of the conditions' pass into pZone; qImported holds the zones
    // of this reading by their log names (a condition may name one).
    bool ParseGlobalLogBCs(CZone* pZone, QString sLine, const TGlobalLogNamed<CZone*>& qImported);
    bool ParseGlobalLogLegends();
    bool ParseGlobalLogFormations();
    bool ParseGlobalLogEnvelopes();
    bool ParseGlobalLogOverlaps();
    bool ParseGlobalLogVertices();
    bool ParseGlobalLogPhantoms();
    bool ParseGlobalLogTransformations(bool bApplyConversions);
    // The solver-settings readers (formats/globallogsettings.h,
    // globallogchimera.h, globallogoutputs.h) on their sections, then the
    // thread-load line.
    bool ParseGlobalLogSettings();
    // The items of the current reading (ids from the item-id mark on) with
    // their log names, in item order, made with the window answering. While
    // the settings readers run, the list is made once and shared as long as
    // the items stay as they were (each reader made one of its own, reading
    // every name from its item's pack); otherwise it is made for the call.
    std::shared_ptr<const SGlobalLogReadingItems> GlobalLogReadingItems() const;
    // For a reader's pass over many items: the window handles its events
    // when their time has come (a Cancel there ends the reading at the
    // reader's next check).
    void AnswerWhileReading() const;
    bool ParseGlobalLogForceDirections();
    bool ParseGlobalLogReferenceValues();
    STransform ReadGlobalLogTransformation(const QString& sType, const QString& sName) const;
    IVector3D ReadGlobalLogConvertFlags(const QString& sType, const QString& sName) const;
    // One value line of a phantom ("key=value"): a number gives (x, 0, 0), a
    // vector an imported vertex's position or three numbers; (999999,
    // 999999, 999999) when it cannot be read.
    DVector3D ReadGlobalLogShapeValue(const QString& sLine, const QString& sKey, bool bVector,
                                      const SGlobalLogNames& qLogNames) const;
    void ParseGlobalLogDisturbances(qint64 nItemId);

    // Whether the next run continues from the restart files.
    virtual void SetContinueRun(bool bContinue) { m_bContinueRun = bContinue; }
    virtual bool IsContinueRun() const { return m_bContinueRun; }

    // ------------------------------------------------ the input file
    // Writes the Kovra input file. Mode 0 the whole file at sPath, or with
    // the split preference on and bSingle off the solver file
    // "<sPath>_solver" and then, only when that succeeded, the geometry file
    // "<sPath>_geometry"; mode 1 the geometry file, mode 2 the solver file.
    // Every file is written through a temporary file and renamed into place,
    // so a failed export leaves what was there. Texts that would break a
    // line of the file, a refused section, a file that cannot be opened or
    // written are reported (the open failure not with "IsBatchMode") and
    // answer false; bShowMessage asks for the success box. Changes the
    // appended ids of the items and the item numbers.
    virtual bool ExportInputFile(const QString& sPath, int nMode, const QVector<qint64>& qExcludedIds, bool bSingle,
                                 bool bShowMessage);
    // Creates "restart" and "backup" in the run folder and writes its single
    // "input_file"; with bSetProcessDirectory the run folder becomes the
    // working directory of the solver process. False when a folder cannot be
    // made or the file cannot be written.
    virtual bool PrepareRunFolders(bool bSetProcessDirectory);
    // Prepares the run folder and starts the solver there with its arguments
    // ("-f input_file", "-sim load ./restart/" when continuing, "-parallel"
    // with the boards and the cores per board). True when it started or was
    // already running; false when nothing was started.
    virtual bool BuildRunCommand();
    // The arguments BuildRunCommand gives the solver.
    QStringList GetRunArguments() const;
    // Settles the zones' crop pieces from "Run.CropMethod": 1 pieces of at
    // most "Run.CropMaximumPoints" points, 2 the automatic spread of all
    // cells over "Run.BoardCount" boards; any other method leaves none.
    // The pieces are counted first: above CropPiecesAskLimit the user is
    // asked (unless AcceptCropPieces is set), above CropPiecesMaximum the
    // crops are refused with a message. False, with every zone left
    // uncropped, when refused or not confirmed.
    virtual bool ApplyCropSettings();
    static constexpr qint64 CropPiecesAskLimit = 100000;
    static constexpr qint64 CropPiecesMaximum = 2000000;
    virtual qint64 GetRunCropMethod() const { return GetInt("Run.CropMethod", 0); }
    virtual qint64 GetRunCropMaximumPoints() const { return GetInt("Run.CropMaximumPoints", 0); }
    virtual qint64 GetRunBoardCount() const { return GetInt("Run.BoardCount", 1); }
    virtual qint64 GetRunCorePerBoardCount() const { return GetInt("Run.CorePerBoardCount", 1); }

    // ================================================== settings and identity
    // The run keys of the pack; storing the default removes the key: crop
    // method 0, crop point limit 0, one board, one core per board.
    virtual void SetRunCropMethod(qint64 nMethod);
    virtual void SetRunCropMaximumPoints(qint64 nPoints);
    virtual void SetRunBoardCount(qint64 nCount);
    virtual void SetRunCorePerBoardCount(qint64 nCount);
    // "OSGroup" of the pack, saved with the simulation. A group the user set
    // counts as confirmed; one read from a file is confirmed on first use.
    void SetOSGroup(const QString& sGroup) override;
    void SetOSGroupFromFile(const QString& sGroup) override;
    QString GetOSGroup() const override;
    // ":/Icons/analyze.png" in analysis mode, else ":/Icons/edit.png".
    QIcon GetIcon() const override;
    // Always while edited; in analysis mode as the preferences
    // "Display.HighlightSelectInAnalyze" or "Display.HighlightSelectOutline".
    bool IsSelectHighlightEnabled() const override;
    bool IsPreviewHighlightEnabled() const override;
    // What closing would lose (unsaved data, a running solver); empty when
    // nothing, and always in analysis mode.
    QString GetCloseWarning() override;

    // ================================================== items and selection
    // A zone over one block of a grid file, without selectables, its grid
    // registered with the grid manager; -1 when none could be made.
    qint64 CreateZoneFromGrid(const QString& sFile, qint64 nBlock, const IVector3D& nDimensions);
    // Derived selectables of the view, without an owner item; their ids.
    // With bOpen each gets its subjects (a streamline none; an iso-surface
    // every zone; a coordinate surface the selected selectables that can be
    // cut, else the first body selectable of every body), its dock opens and
    // it becomes the selection. An extreme point takes the selected
    // formations, bodies, zones, conditions, grid and coordinate surfaces
    // as subjects in any case, and with bOpen and none of these every body.
    qint64 CreateStreamline(qint64 nViewId, bool bOpen);
    qint64 CreateIsoSurface(qint64 nViewId, bool bOpen);
    qint64 CreateCoordinateSurface(qint64 nViewId, bool bOpen);
    using ISimulation::CreateExtremePoint;
    qint64 CreateExtremePoint(qint64 nViewId, bool bOpen) override;
    // A forcing between exactly two selected zone parts (zones, block faces,
    // boundary conditions, grid surfaces on a block face), the first
    // selected as side 0; its id, or -1 (nothing made) for any other
    // selection.
    qint64 CreateForcingFromSelection(qint64 nViewId);
    // An envelope over the whole of each selected zone, drawn as wireframe.
    void AddEnvelopesToSelectedZones(qint64 nViewId);
    // Clones of the selected grid surfaces (coordinate surfaces) in the view.
    void DuplicateSelectedSurfaces(qint64 nViewId);
    void DuplicateSelectedCoordinateSurfaces(qint64 nViewId);

    // The zone holding a point at a time (see IZoneSearch); a cell index
    // that does not lie within the hint zone counts as none. Without a hit
    // nCell becomes -1, unless there was no zone to search at all.
    CItem* FindZoneAtPoint(int nMargin, CItem* pHintZone, qint64& nCell, const DVector3D& dPoint,
                           double dTime) override;
    // (zone, i range, j range, k range as inclusive 0-based node ranges,
    // point, time) -> cell or -1.
    using ZoneCellSearch = std::function<qint64(const CZone&, qint64, qint64, qint64, qint64, qint64, qint64, double,
                                                double, double, double)>;
    // The same search over the given zones with the given cell search.
    static CItem* FindZoneAtPoint(const QVector<CItem*>& qZones, qint64 nMargin, CItem* pHintZone, qint64& nCell,
                                  const DVector3D& dPoint, double dTime, const ZoneCellSearch& fnSearch);

    // Selection tests of a view. Compatible (IsSelectionCompatible above):
    // the dock of the selection may open, which UpdateSelection asks for.
    void UpdateSelection(qint64 nViewId) override;
    // One kind, never block faces; in analysis mode only derived kinds,
    // grid surfaces and vertices.
    bool IsSelectionSameKind(qint64 nViewId) const override;
    // Something that duplicates: derived kinds, grid surfaces, vertices and,
    // while edited, items, conditions and envelopes.
    bool IsSurfaceSelection(qint64 nViewId) const override;
    // Items that transform; never in analysis mode.
    bool IsBlockSelection(qint64 nViewId) const override;
    // Every wall condition's selectable in the view, selected or not.
    QVector<qint64> GetBoundarySelectableIds(qint64 nViewId) override;
    // The selected selectables whose items deleting and duplicating act on.
    QList<ISelectable*> GetSelectedItemSelectables(qint64 nViewId) const;
    void ClearZoneCropPieces();

    // ================================================== delete, duplicate, select adjacent
    // (modules/kovra/simulation/kovrasimulationdelete.cpp)
    // The selected items of the view go after a "Delete Items" question,
    // asking also for the bodies and phantoms of selected formations and for
    // the zones of bodies; removed forcings first, zones last. Without a
    // selected item the selected conditions (on every zone linked with
    // theirs), envelopes and all other selected selectables go unasked.
    // View -1: every view of the simulation in ascending order.
    void DeleteSelectedItems(qint64 nViewId) override;
    void DeleteSelectedBCs(qint64 nViewId);
    void DeleteSelectedEnvelopes(qint64 nViewId);
    // Copies of the selected top-level items; without one, of the selected
    // grid surfaces, conditions (on their own zone only), envelopes and
    // coordinate surfaces.
    void DuplicateSelectedItems(qint64 nViewId) override;
    void DuplicateSelectedBCs(qint64 nViewId);
    void DuplicateSelectedEnvelopes(qint64 nViewId);
    // The selected block faces and every visible face joined to them through
    // shared edges become the view's selection.
    void SelectAdjacentFaces(qint64 nViewId);
    void SelectAdjacent(qint64 nViewId) override { SelectAdjacentFaces(nViewId); }

    // ================================================== display objects
    // Brings the view in line with a display object ("viewportDisp" of a
    // display file): the items' display states ("meshBlocks", else
    // "blocks"), then the coordinate surfaces, streamlines, iso-surfaces and
    // extreme points. A group the object lacks leaves that kind as it is.
    // False when a selectable the reader paired an entry with cannot be
    // found; the later groups are then not applied.
    bool ReadDisplayObject(const QJsonObject& qDisplay, qint64 nViewId, double dVersion);

    // ================================================== view state and display files
    // (modules/kovra/simulation/kovraviewstate.cpp)
    // The view-state bytes of a view (simulation file, undo, older display
    // files): the display-keeping items' keys and view states, then the
    // coordinate surfaces (plane and range), streamlines, iso-surfaces (their
    // subjects' keys) and extreme points with their drawable states. View -1
    // gives the stored display state.
    QByteArray SaveViewState(qint64 nViewId) override;
    bool IsViewStateEqual(qint64 nViewId, const QByteArray& qState) override;
    // Brings the view in line with such bytes, reusing, making and removing
    // derived selectables; an item whose state is already the stored one is
    // left alone. True for empty bytes. False, changing nothing, for bytes
    // that are cut short or damaged; false as well when a coordinate surface,
    // streamline or iso-surface cannot be found again (the later kinds are
    // then not restored).
    bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion) override;
    // The display object of a view: "meshBlocks" (display-keeping items by
    // name), "coordinateSurfaces", "streamlines", "isoSurfaces",
    // "extremePoints".
    QJsonObject BuildDisplayJson(qint64 nViewId) override;
    // The automatic display file "<Directory>/<yyyy-MM-dd~hh:mm:ss>~analyze.disp"
    // of a view, written when the simulation leaves it. Nothing in batch
    // mode, without the view or without a "Directory"; false then.
    bool SaveDisplayFile(qint64 nViewId) override;
    // Reads a display file (either form) into the view, with the user's
    // overrides, the view's camera and its mirror state; false after a
    // warning when it cannot be read or applied.
    bool LoadDisplayFile(const QString& sFileName, qint64 nViewId) override;
    // Offers the display files under "Directory" (newest first, the current
    // one on top) and reads the one chosen; false for none, "Skip" or a
    // failed read.
    bool LoadDisplayFileDialog(qint64 nViewId) override;
    // The items that keep a display state per view, in the order the states
    // list them: zones, phantoms, forcings, vertices.
    QVector<CItem*> GetDisplayItems() const;

    // ------------------------------------------------ zone grid files
    // Writes the grids of the view's selected zones (all zones without a
    // selection or with bUseSelection off) into one PLOT3D grid file. An
    // empty name asks for one; a name without a suffix gets ".x". The name
    // used is given back. False when there is no zone, no name, or the
    // file was not written (the writer's reason in GetLastError).
    virtual bool ExportPlot3DGrid(qint64 nViewId, QString& sFileName, bool bUseSelection);
    // Writes the grids of these zones at the time into one file of the grid
    // file type code; with bAsPack all of a zone's sub-grids.
    virtual bool WriteZoneGrids(const QString& sFileName, const QVector<qint64>& qZoneIds, qint32 nFormat,
                                bool bAsPack, double dTime);

    // ------------------------------------------------ creating from the
    // selection and from grid files (kovrasimulationcreate.cpp)
    // Boundary conditions of the type (0-9) on the view's selected faces and
    // zones (a whole zone on "Data.DefaultFace"), on every zone of each
    // one's link group, once per zone and face. One face: its new condition
    // becomes the only selection and opens; several: every condition of the
    // type on the faces reached is selected and the first opens.
    void CreateBCs(qint64 nViewId, qint64 nBCType);
    // A wireframe grid surface per selected zone (on the default face), face
    // and boundary condition (over the condition's range), each a child of
    // its zone's selectable; the new surfaces become the selection.
    void CreateSurfaces(qint64 nViewId);
    // Asks for grid files and makes a zone of every chosen block: the blocks
    // picked in the block dialog of a single file, every block of several
    // files. False, with nothing made, for no file, no block, or a file
    // among several that holds no block.
    bool ImportPlot3DGrids();

protected:
    // These solver settings become the simulation's own.
    void TakeSolver(const CSolver& qSolver);
    // Every item's ranges clamped to its grid, and the solver's output
    // ranges to their zones: what a read of the items leaves.
    void ClampToGrids();
    // A Kovra item's destructor changes only items of the simulation, and
    // none is left when every item goes: the event loop deletes them.
    bool DefersItemDeletion() const override { return true; }
    // Spreads the cells of all zones over the boards, cutting zones along
    // index planes; the crops of every zone cover all its cells.
    virtual void AutoCrop();
    // The items of the geometry part in their order: zones, phantoms,
    // bodies, formations, forcings, integrators, vertices.
    QVector<CItem*> GetExportItems() const;
    // Gives every item outside the excluded list an input name of its own.
    void AssignUniqueInputNames(const QVector<CItem*>& qItems, const QVector<qint64>& qExcludedIds);
    // The header, the solver part and, for modes 0 and 1, the geometry part.
    bool WriteInputText(QTextStream& qStream, int nMode, const QVector<qint64>& qExcludedIds);
    // The first user text the file would carry that holds a line break,
    // named for the user; empty when none.
    QString FindUnsafeInputText(const QVector<qint64>& qExcludedIds) const;

    qint64 m_nMode = 0;
    qint64 m_nBatch = 0;
    QVector<qint64> m_qItemNumbers;
    QVector<CItem*> m_vForceOverlapSuggestions; // owned
    CSolver m_qSolver;
    QStringList m_qGlobalLogLines;
    std::function<bool(qint64, qint64)> m_fnImportProgress;
    bool m_bImportCancelled = false;
    qint64 m_nImportDone = 0;
    qint64 m_nImportTotal = 0;
    // Reports progress to the hook; false once the user cancelled.
    bool ReportImportProgress(qint64 nDone, qint64 nTotal);
    // The last progress again, so that the hook lets the window's events
    // through in the import's steps between its progress (it takes them
    // about ten times a second, whatever the number of calls): false once
    // the user cancelled. True without a hook.
    bool KeepImportAnswering();
    // Lets go of the log's lines and their index in slices between which the
    // window answers; false once the user cancelled (the rest goes at once).
    bool LetGoOfGlobalLogLines();
    // The progress steps of an import of nZones zones when nDone of them
    // are read (bShown false) or shown in the views (bShown true); the total
    // is that of all zones shown.
    static qint64 ImportProgressOfZones(qint64 nZones, qint64 nDone, bool bShown);
    // Room in the selectable and drawable managers for nItems items of the
    // view, each with as many as pFirst has there.
    void ReserveViewItems(qint64 nViewId, const CItem* pFirst, int nItems) const;
    // The marker index over the stored log lines, made on first use.
    mutable std::shared_ptr<CGlobalLogIndex> m_pGlobalLogIndex;
    // The settings readers' shared list of the reading's items, while
    // m_nSharedReadingItems > 0, with the item count, mark and last item it
    // was made for.
    mutable std::shared_ptr<const SGlobalLogReadingItems> m_pReadingItems;
    mutable int m_nReadingItemsCount = -1;
    mutable qint64 m_nReadingItemsMark = 0;
    mutable const CItem* m_pReadingItemsLast = nullptr;
    int m_nSharedReadingItems = 0;
    // Held by its callers while they use it: a scan of the log lets the
    // window handle its events.
    std::shared_ptr<CGlobalLogIndex> GlobalLogIndex() const;
    // The items of the current reading (ids above the item-id mark).
    bool IsReadingItem(const CItem* pItem) const;
    // A hash of the item's kind and data (an import tells an earlier item
    // it left as it was by it).
    static size_t ItemDataHash(const CItem& qItem);
    // Runs the readers in their order; the analysis differs in two flags.
    bool ReadGlobalLogItems(bool bImport);
    DVector3D m_dDragDirection;
    DVector3D m_dSideDirection;
    DVector3D m_dLiftDirection;
    bool m_bContinueRun = false;
    QString m_sInputFault;
    bool m_bWritingInput = false;
    // Set while the two files of a split export are written: the count of
    // crop pieces was confirmed once for both.
    bool m_bCropPiecesConfirmed = false;
    QVector<qint64> m_qInputWritten;
};
