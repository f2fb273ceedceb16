#pragma once
// The simulation of the PLOT3D module: results read from PLOT3D grid, Q and
// function files. Every chosen grid block becomes one block item (CBlock);
// the files are registered with the grid manager and read on first access.
// The settings name the files, so that a saved simulation reopens by
// reading them again.

#include "modules/plot3d/fieldviewrestartimporter.h"
#include "simulation/extremepointcreator.h"
#include "simulation/reloadranges.h"
#include "simulation/simulation.h"
#include "simulation/zonesearch.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <functional>

class CBlock;
class CItem;
class ISelectable;
class QJsonObject;
struct SBlockViewKinds;

// What the data dialog hands back: the chosen file sets, or nothing when the
// user cancelled.
struct SPlot3DDataChoice
{
    bool m_bAccepted = false;
    QVector<CDataPack> m_qGridFilePacks;
    QVector<CDataPack> m_qQFilePacks;
    QVector<CDataPack> m_qFunctionFilePacks;
    bool m_bReadTransient = true;
    // A display file or a restart set of the other viewer to apply, and
    // whether to apply it on top of the data already read.
    QString m_sDisplayFile;
    bool m_bFieldViewRestartLoaded = false;
    QString m_sFieldViewRestartFile;
    CFieldViewRestartImporter m_qFieldViewRestart;
    bool m_bNoDataRead = false;
};

// What the data dialog starts with: the files a simulation already names.
struct SPlot3DDataRequest
{
    QStringList m_qGridFiles;
    QVector<qint64> m_qGridFileIndexList;
    QStringList m_qQFiles;
    QStringList m_qFunctionFiles;
    QVector<QStringList> m_qFunctionVariableNames;
    bool m_bReadTransient = true;
    QString m_sDisplayFile;
    QString m_sFieldViewRestartFile;
};

class CPlot3DSimulation : public ISimulation, public IExtremePointCreator, public IZoneSearch
{
public:
    static constexpr qint64 ModuleId = 1;
    // The selection mask of block selectables.
    static constexpr qint64 BlockMask = 16;

    // The chooser asked by ReadDataWithDialog; the data dialog (CPlot3DDialog) by default.
    // Tests install a scripted one. An empty function restores the dialog.
    using DataChooser = std::function<SPlot3DDataChoice(const SPlot3DDataRequest&)>;
    static void SetDataChooser(const DataChooser& fChooser);
    // The simulation's texts in the user's language.
    static QString Tr(const char* szText);

    CPlot3DSimulation();
    ~CPlot3DSimulation() override;

    // Settings.
    void SetGridFile(const QString& sFile) { SetString(QStringLiteral("GridFile"), sFile, QString()); }
    QString GetGridFile() const { return GetString(QStringLiteral("GridFile"), QString()); }
    void SetGridFileList(const QStringList& qFiles) { SetStringList(QStringLiteral("GridFileList"), qFiles, QStringList()); }
    QStringList GetGridFileList() const { return GetStringList(QStringLiteral("GridFileList"), QStringList()); }
    void SetGridFileIndexList(const QVector<qint64>& qList) { SetIntVector(QStringLiteral("GridFileIndexList"), qList, {}); }
    QVector<qint64> GetGridFileIndexList() const { return GetIntVector(QStringLiteral("GridFileIndexList"), {}); }
    void SetQFile(const QString& sFile) { SetString(QStringLiteral("QFile"), sFile, QString()); }
    QString GetQFile() const { return GetString(QStringLiteral("QFile"), QString()); }
    void SetQFileList(const QStringList& qFiles) { SetStringList(QStringLiteral("QFileList"), qFiles, QStringList()); }
    QStringList GetQFileList() const { return GetStringList(QStringLiteral("QFileList"), QStringList()); }
    void SetFunctionFileList(const QStringList& qFiles) { SetStringList(QStringLiteral("FunctionFileList"), qFiles, QStringList()); }
    QStringList GetFunctionFileList() const { return GetStringList(QStringLiteral("FunctionFileList"), QStringList()); }
    void SetFunctionVariableNames(const QVector<QStringList>& qNames);
    QVector<QStringList> GetFunctionVariableNames() const;
    void SetAngleOfAttack(double dAngle) { SetDouble(QStringLiteral("AngleOfAttack"), dAngle, 999999.0); }
    double GetAngleOfAttack() const { return GetDouble(QStringLiteral("AngleOfAttack"), 0.0); }
    bool IsReadTransient() const { return GetBool(QStringLiteral("IsReadTransient"), true); }

    // Items.
    qint64 CreateItem(qint64 nType, qint64 nParentId, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override;
    void ClearItems() override;
    // A block item for a block of a grid file; -1 when it cannot be made.
    qint64 AddBlockItem(const QString& sGridFile, qint64 nBlockIndex, const IVector3D& nDimensions);
    qint64 FindBlockItemIdByFileIndex(qint64 nBlockIndex) const;
    QVector<CItem*> GetBlockItems() const;
    static qint64 GetGridFileIndex(const CDataPack& qItem) { return qItem.GetInt("Grid.FileIndex", -1); }

    // Identity: which data the simulation shows.
    QByteArray GetIdentity() const override;
    bool MatchesIdentity(const QByteArray& qIdentity) const override;
    bool MatchesRecordData(const QByteArray& qIdentity) const override;
    // Takes the data files, the directory and the transient flag that an
    // identity record names, and the name a read of those files gives, for
    // a ReloadData to read them; false (nothing taken) when the record is
    // damaged, of another module or names no grid file.
    bool TakeDataFilesOfIdentity(const QByteArray& qIdentity);
    // The function files (and their variable names) an identity record
    // names, where they are not those the simulation reads now: a case
    // reopened from its file reads none, a restart of it shows them. True
    // when they were taken (a ReloadData then reads them).
    bool TakeFunctionFilesOfIdentity(const QByteArray& qIdentity);

    QIcon GetIcon() const override;
    double GetDisplayVersion() const override { return 1.0; }
    bool IsSelectHighlightEnabled() const override;
    bool IsPreviewHighlightEnabled() const override;
    bool IsUndoEnabled() const override { return false; }
    // The simulation's data is never restored by undo (it is the files),
    // but the blocks' transforms are: a snapshot holds the view states and,
    // after them, the transform of every block.
    QByteArray SaveState() override;
    bool RestoreState(const QByteArray& qState) override;
    bool IsStateEqual(const QByteArray& qState) override;
    // A saved case whose state differs from its file (a transform made
    // since: neither its display file nor its data files keep one) asks, as
    // the other types do; a case never saved asks nothing.
    QString GetCloseWarning() override;
    // Its simulation file and every data file it names: grids, Q and
    // function files, besides those registered for its blocks.
    QStringList GetOwnFiles() const override;

    // Data reading. ReadData checks every named file before it changes
    // anything; false, with the reason in GetLastError, when a file cannot be
    // read or the files do not belong together.
    bool ReadData(const CDataPack& qGrid, const CDataPack& qQ, const QVector<CDataPack>& qFunctions,
                  bool bReadTransient, bool bAppend);
    // Asks for the files and reads them; false when cancelled or failed (the
    // user has been told why).
    bool ReadDataWithDialog();
    bool LoadData() override;
    bool HasOwnDataLoad() const override { return true; }
    bool ReloadData();
    QString GetReadError() const { return m_sReadError; }
    // Whether the last replacing read made every analysis filter and item
    // again that it had saved.
    bool IsAnalysisRestored() const { return m_bAnalysisRestored; }
    // Colourings a Refresh dropped with the file of their variable; they
    // come back with it (ReloadRanges::KeepDropped).
    QVector<SReloadRange>& DroppedColourings() { return m_qDroppedColourings; }

    QByteArray Serialize() const override;
    bool Deserialize(QByteArray& qData, double dVersion) override;

    // Writes the grids of the blocks selected in the view (with
    // bSelectedBlocksOnly; all blocks when none is selected or without it)
    // into one PLOT3D grid file. An empty name is asked for; a name without
    // a suffix gets ".x"; the name used is given back. False without blocks,
    // without a name, or when the writer failed (its reason in
    // GetLastError).
    bool ExportGridFile(qint64 nViewId, QString& sFileName, bool bSelectedBlocksOnly);
    // Writes the grids of the items (the first grid of a series) with the
    // grid writer in the grid file type code: with bWholeBlocks each item's
    // whole grid pack, else its grid of any inner id. False, with the
    // writer's reason in GetLastError, when nothing was written.
    bool ExportGrids(const QString& sFileName, const QVector<qint64>& qItemIds, qint32 nFormat, bool bWholeBlocks);

    QString GetFieldViewRestartFile() const { return m_sFieldViewRestartFile; }
    bool IsDisplayApplied() const { return m_bDisplayApplied; }

    // Selection operations of a view. The selection is the view's selected
    // selectables of this simulation, in the selectable manager's order.
    bool IsSelectionCompatible(qint64 nViewId) const override;
    bool IsSelectionSameKind(qint64 nViewId) const override;
    bool IsSurfaceSelection(qint64 nViewId) const override;
    bool IsBlockSelection(qint64 nViewId) const override;
    // Opens the dock of a compatible selection (the double-click signal).
    void UpdateSelection(qint64 nViewId) override;
    // Grows a selection of block faces over shared edges to every visible
    // face connected to it; hidden faces stop the growth.
    void RefreshDerivedSelectables(qint64 nViewId);
    void SelectAdjacent(qint64 nViewId) override { RefreshDerivedSelectables(nViewId); }
    // Selected blocks: their items are removed after one question per view.
    // Otherwise the selected selectables are deleted at once. View -1: every
    // view that shows the simulation.
    void DeleteSelectedItems(qint64 nViewId) override;
    // The selected blocks' items, or else clones of the selected surfaces.
    void DuplicateSelectedItems(qint64 nViewId) override;
    void DuplicateSelectedSurfaces(qint64 nViewId);
    QList<ISelectable*> GetSelectedBlockSelectables(qint64 nViewId) const;

    // Derived selectables. With bSelect the new selectable takes its subjects
    // from the selection, its dock opens and it becomes the selection; without
    // it the selectable is made bare, for a display state to fill. Each
    // returns the new selectable's id.
    void CreateSurfacesFromSelection(qint64 nViewId);
    qint64 CreateCoordinateSurface(qint64 nViewId, bool bSelect);
    qint64 CreateIsoSurface(qint64 nViewId, bool bSelect);
    qint64 CreateStreamline(qint64 nViewId, bool bSelect);
    using ISimulation::CreateExtremePoint;
    qint64 CreateExtremePoint(qint64 nViewId, bool bSelect) override;

    // Presets a new force filter (integration or distribution): its
    // coordinate variables by name, and for a distribution the projection
    // onto the lift direction (-sin a, 0, cos a) of the angle of attack a
    // (degrees, as the Q file's header gives it; 0 when none was read).
    // Other filters are left alone.
    void InitDataFilter(CDataFilter* pFilter) override;

    // Display state of a view: the record the simulation file keeps, and the
    // groups of a display file. Both reuse the view's derived selectables in
    // order, make missing ones and delete the rest; false when a selectable
    // cannot be made. A record that does not read changes nothing.
    QByteArray SaveViewState(qint64 nViewId) override;
    bool IsViewStateEqual(qint64 nViewId, const QByteArray& qState) override;
    bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion) override;
    QJsonObject BuildDisplayJson(qint64 nViewId) override;
    bool ApplyDisplayJson(const QJsonObject& qDisplay, qint64 nViewId, double dVersion);

    // Display files: the data files among the overrides, the automatic file
    // written when the last view lets the simulation go, reading one into a
    // view, and the choice among the files of the simulation's folder.
    QJsonObject GetDisplayFileOverrides() const override;
    bool SaveDisplayFile(qint64 nViewId) override;
    bool LoadDisplayFileDialog(qint64 nViewId) override;
    bool LoadDisplayFile(const QString& sFileName, qint64 nViewId) override;
    // Reads the data before a display file is applied: a reopened
    // simulation reads the files it names, one that names none the files the
    // display file names; nothing when the data has been read.
    void ReadDataFromDisplayFile(const QJsonObject& qOverrides, const QString& sDisplayPath);
    // The grid, Q and function files that are not where the case names them
    // but lie under their names where the case moved to (DataFilePlace);
    // "Directory" follows a grid found elsewhere.
    void LocateMovedDataFiles();

    // The block and cell that hold a point at a time: the hinted cell of the
    // hinted block, the box of nRadius cells around it, the whole hinted
    // block, then the other blocks in item order. nCell is the hinted linear
    // cell (i + j NI + k NI NJ, -1 for none) and takes the cell found, -1
    // when a search failed. Null when no block holds the point.
    CItem* LocateBlockCell(double x, double y, double z, double dTime, qint64 nRadius, CItem* pHintBlock,
                           qint64& nCell) const;
    // (block, i range, j range, k range, point, time) -> cell or -1.
    using BlockCellSearch = std::function<qint64(const CBlock&, qint64, qint64, qint64, qint64, qint64, qint64,
                                                 double, double, double, double)>;
    static CItem* LocateBlockCell(const QVector<CItem*>& qBlocks, double x, double y, double z, double dTime,
                                  qint64 nRadius, CItem* pHintBlock, qint64& nCell, const BlockCellSearch& fnSearch);
    // The same search, as the streamline tracer and dock ask it.
    CItem* FindZoneAtPoint(int nSearchRadius, CItem* pHintZone, qint64& nCell, const DVector3D& dPoint,
                           double dTime) override;

private:
    // The blocks' transforms as undo keeps them, and their application:
    // blocks are found by item id and file index; blocks that are gone are
    // skipped. False when the record does not read.
    QByteArray BlockTransformRecord() const;
    bool ApplyBlockTransformRecord(const QByteArray& qRecord);
    // The masks and block hooks of the module's views.
    SBlockViewKinds GetBlockViewKinds();
    // Reads the chosen file sets: the first grid set with the first Q set and
    // the function files, then every further grid set appended. Failures are
    // reported; false when the first read failed.
    bool ReadFileSets(const QVector<CDataPack>& qGrids, const QVector<CDataPack>& qQs,
                      const QVector<CDataPack>& qFunctions, bool bReadTransient);
    // The display-file and restart branches of ReadDataWithDialog.
    bool ApplyRestartDocument(const CFieldViewRestartImporter& qRestart, bool bAfterRead);
    bool ApplyDisplayFileToViews(const QString& sPath);
    QJsonObject DataFileOverrides(bool bAlwaysFunctionFiles) const;
    // Hands one solution of a block to the solution manager, under the
    // simulation's file variable of that name (made when missing).
    void RegisterSolution(qint64 nItemId, const QString& sVariable, const QString& sFile, qint64 nBlock,
                                  qint64 nVariableIndex, qint64 nTimeCode, const IVector3D& nDimensions);
    bool CheckFiles(const CDataPack& qGrid, const QStringList& qGridFiles, const QStringList& qQFiles,
                    const QVector<QStringList>& qFunctionFiles, const QVector<qint64>& qIndexes,
                    const QVector<IVector3D>& qDims);

    bool m_bDisplayApplied = false;
    QString m_sFieldViewRestartFile;
    QString m_sReadError;
    bool m_bAnalysisRestored = true;
    // Set once ReadData has registered files.
    bool m_bDataRead = false;
    QVector<SReloadRange> m_qDroppedColourings;
};
