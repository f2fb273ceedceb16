#pragma once
// The base of every simulation: a property pack with the simulation's own
// settings ("Name", "ToolTip"), an ordered list of items (ascending item id),
// a table of result time levels, whole-simulation snapshot undo and redo, one
// colour legend per view and what its file needs. The simulation manager
// gives it its id; the module's simulation type creates its items.

#include "core/datapack.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class CAnnotationColormap;
class CDataFilter;
class CItem;
class CProcess;
class ISelectable;
class QIcon;
class QObject;
struct STransform;
class QJsonObject;

class ISimulation : public CDataPack
{
public:
    // Most undo steps kept per simulation.
    static constexpr int MaxUndoCount = 100;

    explicit ISimulation(qint64 nModuleId);
    ~ISimulation() override;

    // The base block: pack bytes, item count, item records (ascending id).
    QByteArray Serialize() const override;
    // Rebuilds pack and items from a base block; items whose id, inner id,
    // type and sub type still match are updated in place. Refuses a damaged
    // block before changing anything; false as well when an item's data does
    // not read or the items' references form a cycle (the simulation may then
    // be partly changed: callers drop it or restore a snapshot).
    bool Deserialize(QByteArray& qData, double dVersion) override;
    // Whether Serialize() gives these bytes (a null array and an empty one
    // alike, as their comparison has it). A kind whose Serialize holds a
    // base block compares record by record, without making the whole:
    // for a case of many zones, hundreds of megabytes of fresh pages, held
    // while a close waited to ask its question.
    virtual bool SerializesAs(const QByteArray& qBytes) const;
    // The reason of the last refused Deserialize.
    QString GetLastError() const { return m_sLastError; }

    virtual void SetId(qint64 nId);
    virtual qint64 GetId() const { return m_nId; }
    virtual void SetSourceId(qint64 nId) { m_nSourceId = nId; }
    virtual qint64 GetSourceId() const { return m_nSourceId; }
    virtual void SetModuleId(qint64 nId) { m_nModuleId = nId; }
    virtual qint64 GetModuleId() const { return m_nModuleId; }
    // Tells the simulation manager when the name changes.
    virtual void SetName(const QString& sName);
    virtual QString GetName() const;
    // The simulation as questions name it: its name in single quotes, then
    // in brackets the file it is kept in or, without one, the folder it was
    // read from. Simulations of one name are told apart by it; a type whose
    // cases may have neither names what else tells them apart.
    virtual QString GetPromptName() const;
    virtual void SetToolTip(const QString& sToolTip);
    // The name when no tool tip is set.
    virtual QString GetToolTip() const;
    virtual void SetFileName(const QString& sFileName) { m_sFileName = sFileName; }
    virtual QString GetFileName() const { return m_sFileName; }
    virtual void SetSavedState(const QByteArray& qState) { m_baSavedState = qState; }
    virtual QByteArray GetSavedState() const { return m_baSavedState; }
    virtual void SetDisplayState(const QByteArray& qState) { m_baDisplayState = qState; }
    virtual QByteArray GetDisplayState() const { return m_baDisplayState; }
    virtual void SetDisplayFileName(const QString& sFileName) { m_sDisplayFileName = sFileName; }
    virtual QString GetDisplayFileName() const { return m_sDisplayFileName; }
    // The display file the simulation wrote last by itself (its automatic
    // file); empty when it wrote none since this was cleared.
    void SetWrittenDisplayFileName(const QString& sFileName) { m_sWrittenDisplayFileName = sFileName; }
    QString GetWrittenDisplayFileName() const { return m_sWrittenDisplayFileName; }
    // The automatic display file the simulation wrote last (never cleared):
    // a write of the same document finds it there instead of making a copy.
    void SetLastAutomaticFileName(const QString& sFileName) { m_sLastAutomaticFileName = sFileName; }
    QString GetLastAutomaticFileName() const { return m_sLastAutomaticFileName; }
    // Why the last automatic display file could not be written: the file it
    // was to be and the system's reason; both empty after a write that
    // succeeded or that had nothing to write (no view, no folder).
    void SetDisplayFileFailure(const QString& sFileName, const QString& sReason)
    {
        m_sFailedDisplayFileName = sFileName;
        m_sDisplayFileFailure = sReason;
    }
    QString GetFailedDisplayFileName() const { return m_sFailedDisplayFileName; }
    QString GetDisplayFileFailure() const { return m_sDisplayFileFailure; }
    // The files the simulation reads or is kept in: its simulation file, a
    // file its "Directory" names and the grid and solution files registered
    // for its items; the types add what they name besides (data-file lists,
    // layout lists). No display-state write may replace one of them.
    virtual QStringList GetOwnFiles() const;
    // The camera block and rotation point kept from the last open.
    virtual void SetViewerState(const QByteArray& qState) { m_baViewerState = qState; }
    virtual QByteArray GetViewerState() const { return m_baViewerState; }
    virtual QIcon GetIcon() const;
    virtual qint64 GetTotalPointCount() const;
    virtual qint64 GetTotalCellCount() const;
    // Where the simulation came from; empty in the base, so a type that does
    // not override these is never found by identity.
    virtual QByteArray GetIdentity() const { return QByteArray(); }
    virtual bool MatchesIdentity(const QByteArray&) const { return false; }
    // Whether a record of another simulation file, or of none (a copy, a
    // moved case, a case never saved), names the data this simulation uses
    // now: every data file it names is the one used now, or is gone and was
    // found where the relocation rule finds it (beside the record's
    // simulation file, in the folder its "Directory" names, beside the
    // restart being read, or where this simulation itself found it when it
    // read one of its own files: NoteFoundDataFile). A record that names no
    // data never does, nor one of another module.
    virtual bool MatchesRecordData(const QByteArray&) const { return false; }
    // A data file that one of the simulation's own files named at sStored
    // and that it found at sFound instead (the case moved with its folder).
    void NoteFoundDataFile(const QString& sStored, const QString& sFound) const;
    // Where the simulation found the data file stored at sStored; empty
    // when it found none of that path elsewhere.
    QString FoundDataFile(const QString& sStored) const;
    // Whether an identity that was stored (in a simulation file, a display
    // file, a restart) names this simulation. While a simulation reads one
    // of its own files (SReadingOwnFile), identities stored there belong to
    // it whatever simulation file name they carry (the file may have been
    // copied, renamed or moved since it was written): any other simulation
    // then leaves to it the identities it accepts.
    bool AcceptsStoredIdentity(const QByteArray& qIdentity) const;
    // The types' MatchesIdentity compare the simulation file name of an
    // identity with this: its own name, or any name while the simulation
    // reads its own file.
    bool IsOwnIdentityFileName(const QString& sStored) const;
    // Whether the simulation reads one of its own files now (SReadingOwnFile).
    bool IsReadingOwnFile() const;
    // Marks the simulation as reading its own file for the guard's lifetime.
    class SReadingOwnFile
    {
    public:
        explicit SReadingOwnFile(const ISimulation* pSimulation);
        ~SReadingOwnFile();
        SReadingOwnFile(const SReadingOwnFile&) = delete;
        SReadingOwnFile& operator=(const SReadingOwnFile&) = delete;
        // Ends it early (before the simulation may be deleted).
        void Release();

    private:
        const ISimulation* m_pPrevious;
        bool m_bReleased = false;
    };
    virtual void SetSaveOnClose(bool bSave) { m_bSaveOnClose = bSave; }
    virtual bool IsSaveOnClose() const { return m_bSaveOnClose; }
    // The group that saved files and run folders are given. A group the user
    // entered in this run of the program counts as confirmed; one read from a
    // file is applied only after the user confirmed it (ApplyGroupOwnership).
    virtual void SetOSGroup(const QString& sGroup)
    {
        m_sOSGroup = sGroup;
        m_sConfirmedOSGroup = sGroup;
    }
    virtual void SetOSGroupFromFile(const QString& sGroup) { m_sOSGroup = sGroup; }
    virtual QString GetOSGroup() const { return m_sOSGroup; }

    // What the simulation shows in a view. The types replace these; the base
    // shows nothing of its own.
    virtual QByteArray SaveViewState(qint64 nViewId);
    // Whether SaveViewState(nViewId) would give qState; the types may tell
    // without writing the state out.
    virtual bool IsViewStateEqual(qint64 nViewId, const QByteArray& qState);
    virtual bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion);
    virtual QJsonObject BuildDisplayJson(qint64 nViewId);
    // Entries of the type's own that its display files carry among the
    // user overrides (a data-file list); none in the base.
    virtual QJsonObject GetDisplayFileOverrides() const;
    virtual double GetDisplayVersion() const { return 1.0; }
    virtual bool SaveDisplayFile(qint64 nViewId);
    virtual bool LoadDisplayFileDialog(qint64 nViewId);
    virtual bool LoadDisplayFile(const QString& sFileName, qint64 nViewId);
    virtual bool LoadData() { return false; }
    // Whether LoadData is the simulation's own way to its data files and a
    // display file (the display-file chooser then offers no list of its own).
    virtual bool HasOwnDataLoad() const { return false; }
    // Redraws every view that shows the simulation, docks included.
    // Redraws the simulation's views, after RefreshChangedVariables.
    virtual void UpdateViews();
    // The same, with the views' frames left to the event loop: for a step
    // whose next step (a dialog, a value to choose) draws the view again
    // before the user can look at it, so that the two frames become one.
    void UpdateViewsLater();
    // Variables that received solutions since the last call (a load, a
    // reload, later time steps) forget their ranges, with their dependents,
    // and every drawable showing them builds again from the new solutions:
    // the views show the data read now at the time they show.
    void RefreshChangedVariables();
    virtual bool IsSelectHighlightEnabled() const { return true; }
    virtual bool IsPreviewHighlightEnabled() const { return true; }
    // Whether the current selection in a view may be deleted as one kind,
    // duplicated, or transformed. The types decide; the base allows none.
    virtual bool IsSelectionSameKind(qint64) const { return false; }
    virtual bool IsSurfaceSelection(qint64) const { return false; }
    virtual bool IsBlockSelection(qint64) const { return false; }

    // Snapshot undo and redo.
    virtual bool IsUndoEnabled() const { return true; }
    virtual QByteArray SaveState();
    virtual bool RestoreState(const QByteArray& qState);
    virtual bool IsStateEqual(const QByteArray& qState);
    // A snapshot's data split into the base block (Serialize of this class)
    // and what the module writes beside it, as views of qData's bytes (only
    // compared); false for a module that writes no such two parts (its
    // restores read every item back).
    virtual bool SplitStoredData(const QByteArray& qData, QByteArray& qBase, QByteArray& qOwn) const;
    // What the module writes beside the base block now.
    virtual QByteArray OwnStoredData() const { return QByteArray(); }
    // After a restore that only took out the items the snapshot lacks: the
    // module's own part as the snapshot holds it, and whatever a restore
    // that reads the items back does to them after reading.
    virtual void FinishTakingOut(const QByteArray& qOwn);
    // Every change a user action makes is bracketed by these; nested brackets
    // count as one. The outermost end pushes one undo step when something
    // changed, unless bDiscard is set. bChanged tells that the action did
    // change something (it made items), so the snapshot of the whole
    // simulation is not taken again only to compare.
    void startAction();
    // The same bracket from qState, a SaveState() the caller took just now
    // and keeps (to put the case back itself should its work fail): a second
    // snapshot of a case of many zones cost as long again, and as much
    // memory, as the first.
    void startAction(const QByteArray& qState);
    void endAction(bool bDiscard, bool bChanged = false);
    // A bracket for changes of the simulation's data alone (settings a dock
    // stores), never of its views' states: nested brackets take no snapshot,
    // and the outermost compares the data before and after, not the whole
    // snapshot with every drawable's state, which cost a case of many zones
    // seconds. A change pushes one undo step as endAction does: the data
    // before with the views' states as they are. For the simulations whose
    // snapshot is this class's own (SaveState not overridden).
    void startDataAction();
    void endDataAction();
    // Holds the brackets begun until ReleaseActions: they take no snapshot
    // and push no step. For a caller that knows what they may change and
    // records that itself.
    void HoldActions() { ++m_nStartActionCount; }
    void ReleaseActions()
    {
        if (m_nStartActionCount > 0)
            --m_nStartActionCount;
    }
    // Step back or forward once. A snapshot that cannot be restored, or
    // Cancel in the step's progress box, leaves the simulation and both
    // stacks as they were; false then.
    bool Undo();
    bool Redo();
    int GetUndoCount() const { return m_vUndoStack.size(); }
    int GetRedoCount() const { return m_vRedoStack.size(); }
    // The bytes the undo and redo stacks keep (their snapshots compressed).
    qint64 GetUndoBytes() const;
    bool IsActionOpen() const { return m_nStartActionCount > 0; }

    virtual QString GetCloseWarning() { return QString(); }
    // The question every type asks before closing a simulation whose data
    // differs from its file (bSaved false) or whose solver runs; empty when
    // neither holds.
    QString CloseQuestion(bool bSaved, bool bRunning) const;
    virtual void ClearItems() {}

    // The item list.
    // 1 for an empty list, else the id of the last item plus 1.
    virtual qint64 NewItemId() const;
    virtual void SetItemIdOffset(qint64 nOffset) { m_nItemIdOffset = nOffset; }
    virtual qint64 GetItemIdOffset() const { return m_nItemIdOffset; }
    virtual void SetMergeOnLoad(bool bMerge) { m_bMergeOnLoad = bMerge; }
    virtual bool IsMergeOnLoad() const { return m_bMergeOnLoad; }
    virtual int GetItemCount() const { return m_vItems.size(); }
    // Inner id -1 matches any inner id. -1 when absent.
    virtual int FindItemIndex(qint64 nId, qint64 nInnerId) const;
    virtual CItem* FindItem(qint64 nId, qint64 nInnerId) const;
    // Type -1: every item, in list order.
    virtual QVector<CItem*> GetItems(qint64 nType) const;
    virtual QVector<qint64> GetItemIds(qint64 nType) const;
    // (item id, inner id) of the items of a type.
    virtual QVector<QPair<int, int>> GetItemKeys(qint64 nType) const;
    virtual void RemoveItems(qint64 nType);
    virtual void RemoveItem(qint64 nId, qint64 nInnerId);
    // RemoveItem for every (id, inner id) key of the list in one pass: the
    // items go last first, then every remaining item drops its references
    // to the ids no item carries any more, once. Returns those ids.
    virtual QSet<qint64> RemoveItemKeys(const QVector<QPair<qint64, qint64>>& qKeys);
    // The keys of the items RemoveItem(id, -1) would take for these ids in
    // turn: one item of an id for each time it is named, those of an id in
    // list order. Ids of no item are passed over.
    QVector<QPair<qint64, qint64>> ItemKeysOfIds(const QVector<qint64>& qIds) const;
    // The id of the first item whose key (CItem::GetKey) matches, with the
    // item id offset in force; -1 when none. Only the items of the key's id
    // are asked: a display state of many items looks each up.
    virtual qint64 FindItemIdByKey(const QByteArray& qKey) const;
    // Creates one item of the type and inserts it at nPosition (-1 appends);
    // nItemId -1 takes NewItemId(). Returns the item id, -1 for an unknown type.
    virtual qint64 CreateItem(qint64 nType, qint64 nSubType, bool bCreateSelectables, qint64 nPosition,
                              qint64 nItemId, qint64 nInnerId) = 0;
    // Copies an item with its whole subtree; the id of the copy, -1 when the
    // item is missing.
    virtual qint64 DuplicateItem(qint64 nId, bool bKeepParent);
    // Builds the items' selectables in a view (-1: every view showing the
    // simulation); with a source view, copies that view's selectables.
    virtual void UpdateViewItems(qint64 nViewId, qint64 nSourceViewId);
    virtual QVector<qint64> GetBoundarySelectableIds(qint64) { return QVector<qint64>(); }
    // Whether the current selection of a view allows acting on it (Return in
    // the item panel), the act itself, and deleting the selected items (after
    // IsSelectionSameKind); the base allows and does nothing.
    virtual bool IsSelectionCompatible(qint64) const { return false; }
    virtual void UpdateSelection(qint64) {}
    virtual void DeleteSelectedItems(qint64) {}
    // Duplicates the items of the view's selection; the base duplicates the
    // top-level items of the selected selectables, each once, without their
    // parents. What can be duplicated is each module's decision.
    virtual void DuplicateSelectedItems(qint64 nViewId);
    // Gives the top-level owner items of the selectables the transform, each
    // item once, then redraws the views.
    virtual void SetItemsTransform(const QList<ISelectable*>& qSelectables, const STransform& sTransform, bool bFlag);
    // Grows the view's selection by the faces next to the selected ones; the
    // base knows no faces and does nothing.
    virtual void SelectAdjacent(qint64) {}
    // The scalar variable last applied to the selection in a view; -1 none.
    void SetViewScalarVariableId(qint64 nViewId, qint64 nVariableId) { m_qViewScalarVariableIds[nViewId] = nVariableId; }
    qint64 GetViewScalarVariableId(qint64 nViewId) const { return m_qViewScalarVariableIds.value(nViewId, -1); }

    // The ids whose ancestors are none of the listed ids, in first-seen order.
    QVector<qint64> GetTopLevelItemIds(const QVector<qint64>& qIds) const;
    QVector<qint64> GetSelectedTopLevelItemIds(const QList<ISelectable*>& qSelectables) const;
    QVector<qint64> GetSelectableIdsOfItems(const QVector<qint64>& qIds, qint64 nViewId) const;
    QVector<qint64> GetItemIdsOfSelectables(const QVector<qint64>& qIds, qint64 nViewId) const;

    // The time table: physical times, strictly ascending, each with its time
    // step. Time indexes are 1-based and fractional.
    virtual int GetTimeCount() const { return m_vPhysicalTimes.size(); }
    virtual void AddTime(double dTime, qint64 nStep);
    virtual void InsertTimeStep(double dTime, qint64 nStep, qint64& nLow, qint64& nHigh);
    virtual double GetPhysicalTimeAt(double dIndex) const;
    virtual double GetTimeStepAt(double dIndex) const;
    virtual double GetTimeStepOfPhysicalTime(double dTime) const;
    virtual double GetTimeIndexOfPhysicalTime(double dTime) const;
    virtual double GetPhysicalTimeOfTimeStep(double dStep) const;
    virtual double GetTimeIndexOfTimeStep(double dStep) const;
    virtual double GetPhysicalTime(double dStep) const;
    // The physical time the user sees (views, tables, charts, exports) for
    // a time of the table, and the fractional time index of a physical time
    // the user gives: the table's own by default; modules whose table holds
    // step numbers show the physical time of the step.
    virtual double GetShownPhysicalTime(double dTime) const { return dTime; }
    virtual double GetTimeIndexOfShownPhysicalTime(double dShown) const { return GetTimeIndexOfPhysicalTime(dShown); }
    virtual QPair<double, double> GetTimeRange() const;

    virtual bool IsResultLoaded() const { return false; }
    virtual qint64 CreateExtremePoint() { return -1; }
    // Presets a flux or force filter that an analysis item has just made for
    // the simulation (static pressure, coordinate variables, directions);
    // the base leaves it as it is.
    virtual void InitDataFilter(CDataFilter*) {}
    // Sets a selectable's display type from its item: 1 (wireframe) for a
    // 2-D item, else 2 (shaded).
    virtual void ApplyItemDisplayType(ISelectable* pSelectable) const;
    virtual bool IsRunning() const;
    // The solver process the simulation manager keeps for this simulation.
    virtual CProcess* GetProcess() const;
    virtual bool KillRun();

    // The colour legend of a view; with bCreate a hidden legend at (200, 50)
    // is made the first time. Owned by the simulation.
    CAnnotationColormap* GetAnnotationColormap(qint64 nViewId, bool bCreate);

    // Run support. The run folder ("Run.WorkingDirectory" when it exists,
    // else the folder of the simulation file, else empty).
    virtual QString GetWorkingDirectory() const;
    // The chosen remote computers ("Run.RemoteServerIdList") count only while
    // the preferences still list them; a count missing from
    // "Run.RemoteServerProcessCountList" counts as 0.
    // The first counted computer, -1 for a run on this machine.
    qint64 GetRemoteServerId() const;
    // The sum of the counted computers' process counts.
    qint64 GetRemoteProcessCount() const;
    // One "<name> slots=<count>" line per counted computer with processes.
    QString GetMachineFileText() const;
    // Gives a saved file or folder (recursively) the group and the folder
    // mode 770 when the user owns it. Nothing is run for a group that does
    // not exist or that the user is not in, nor for a group read from a file
    // that the user declines when asked. False only when a group is given
    // and the path does not exist.
    bool ApplyGroupOwnership(const QString& sPath, const QString& sGroup);

    // The derived flow quantities of an ideal gas (air) from the conservative
    // variables R, RU, RV, [RW,] RE of a loaded result, for the locations 1
    // and 2; names begin with the prefix. Existing variables are redefined.
    virtual void CreateDefaultVariables(const QString& sPrefix);
    // The user's formula variables kept in the preferences, made for this
    // simulation where its variables let them compile; one of a name the
    // simulation already has is not made again. Runs after the default
    // variables without prefix.
    void CreateStoredFormulaVariables();

    // Linked items: items of one type with equal non-empty link groups (or,
    // for the extended group, link signatures) share their linked data.
    // Listed ids without an item are skipped everywhere.
    QVector<CItem*> GetLinkedItems(qint64 nType, const QByteArray& qGroup) const;
    QVector<CItem*> GetItemLinkGroup(qint64 nId) const;
    QVector<CItem*> GetLinkedItemsEx(qint64 nType, const QByteArray& qSignature, bool bLinkedOnly) const;
    QVector<CItem*> GetItemLinkGroupEx(qint64 nId, bool bLinkedOnly) const;
    // Links or unlinks the items. Linking items whose data differ from their
    // partners asks how to unify them; false when the user cancels, and
    // nothing is changed then.
    bool LinkItems(const QVector<qint64>& qIds, bool bLink);
    bool CheckLinkedData(const QVector<qint64>& qIds) const;
    // Links the listed linked items again; a cancel unlinks them.
    void RelinkItems(const QVector<qint64>& qIds);
    void CheckLinkGroups();
    // bItemsToGroup: the newly linked items take the data of the first linked
    // item of their group; else each item gives its data to its group.
    void UnifyLinkedData(const QVector<qint64>& qIds, bool bItemsToGroup);
    // Copies an item's linked data to the rest of its extended group.
    void PropagateLinkedData(qint64 nId);

    // The question asked when linked data differ: (title, icon, text,
    // options) -> the chosen option, -1 when the question was dismissed.
    using LinkQuestion = std::function<int(const QString&, const QString&, const QString&, const QStringList&)>;
    // Replaces the question (tests, start-up); an empty function restores the
    // default, which asks through the prompt layer.
    static void SetLinkQuestion(const LinkQuestion& fQuestion);

    // Several items at once. Setters write every listed item; getters answer
    // the common value, the different-value argument as soon as two items
    // disagree ("-Multiple-" for texts), or the default without items.
    void SetItemsText(const QVector<qint64>& qIds, int nColumn, const QString& sText);
    void SetItemsString(const QVector<qint64>& qIds, const QString& sKey, const QString& sValue,
                        const QString& sDefault);
    void SetItemsDouble(const QVector<qint64>& qIds, const QString& sKey, double dValue, double dDefault);
    void SetItemsInteger(const QVector<qint64>& qIds, const QString& sKey, qint64 nValue, qint64 nDefault);
    void SetItemsBool(const QVector<qint64>& qIds, const QString& sKey, bool bValue, bool bDefault);
    QString GetItemsText(const QVector<qint64>& qIds, int nColumn) const;
    QString GetItemsString(const QVector<qint64>& qIds, const QString& sKey, const QString& sDefault,
                           const QString& sDifferent) const;
    qint64 GetItemsInteger(const QVector<qint64>& qIds, const QString& sKey, qint64 nDefault,
                           qint64 nDifferent) const;
    double GetItemsDouble(const QVector<qint64>& qIds, const QString& sKey, double dDefault, double dDifferent) const;
    bool GetItemsBool(const QVector<qint64>& qIds, const QString& sKey, bool bDefault, bool bDifferent) const;
    DVector3D GetItemsVector(const QVector<qint64>& qIds, const QString& sKey, const DVector3D& dDefault,
                             const DVector3D& dDifferent) const;

    // Once the program let go of the simulation (closed: in no list and no
    // view, its selectables gone): with many items of a type that defers
    // their deletion, the items go in slices of the event loop and fnLeft
    // runs, through the loop, once the last went (it deletes the
    // simulation); true. False, nothing done, otherwise.
    bool LeaveItemsToSlices(std::function<void()> fnLeft);
    // The time a slice of those deletions takes at most, in microseconds
    // (10,000 unless set; at least 1); returns the one before. For tests
    // that follow the slices on a machine that deletes many items in one.
    static int SetItemDeletionSliceMicroseconds(int nMicroseconds);

protected:
    // SerializesAs for ISimulation::Serialize's base block.
    bool BaseBlockSerializesAs(const QByteArray& qBytes) const;
    // Inserts a created item (position -1 appends) and gives it its ids.
    void InsertItem(CItem* pItem, qint64 nPosition, qint64 nItemId, qint64 nInnerId);
    // Whether a removal that takes out every item of the simulation (a
    // Cancel or an undo of a large import into an empty case) may delete
    // the items in slices of the event loop once they left the list and
    // the views: their ids are then nowhere in the simulation, so no kept
    // item is changed by their destructors. The type that answers true
    // calls FinishItemDeletions first in its destructor.
    virtual bool DefersItemDeletion() const { return false; }
    // Deletes the items whose deletion was left to the event loop. Called
    // before anything that makes items, reads or restores a snapshot, so
    // that no item of a new id meets a leaving item of that id.
    void FinishItemDeletions();
    // Whether the parent or child ids of the items loop back on themselves.
    bool HasCyclicReferences() const;
    // The existing items of a list of ids, in list order.
    QVector<CItem*> ExistingItems(const QVector<qint64>& qIds) const;
    // The extended group (linked or not) of an item that shares it with
    // others; empty for an item alone or without a signature.
    QVector<CItem*> LinkPartners(const CItem* pItem) const;
    // Copies linked data into an item and has its drawings rebuilt.
    void CopyLinkedData(CItem* pTarget, const CItem* pSource);

    bool m_bSaveOnClose = false;
    QString m_sOSGroup;
    QString m_sConfirmedOSGroup;
    qint64 m_nId = -1;
    qint64 m_nSourceId = -1;
    qint64 m_nModuleId;
    qint64 m_nItemIdOffset = 0;
    bool m_bMergeOnLoad = false;
    QVector<CItem*> m_vItems; // owned
    QString m_sFileName;
    QByteArray m_baSavedState;
    QByteArray m_baDisplayState;
    QString m_sDisplayFileName;
    QString m_sWrittenDisplayFileName;
    QString m_sLastAutomaticFileName;
    QString m_sFailedDisplayFileName;
    QString m_sDisplayFileFailure;
    QByteArray m_baViewerState;
    // NoteFoundDataFile: stored path -> the path it was found at.
    mutable QMap<QString, QString> m_qFoundDataFiles;
    QVector<double> m_vPhysicalTimes;
    QVector<qint64> m_vTimeSteps;
    qint64 m_nStartActionCount = 0;
    QByteArray m_baActionState;
    // The outermost action's snapshot could not be taken (too large).
    bool m_bActionUnkept = false;
    // The data an outermost data bracket began with (startDataAction).
    bool m_bDataAction = false;
    QByteArray m_baActionData;
    QVector<QByteArray> m_vUndoStack;
    QVector<QByteArray> m_vRedoStack;
    QMap<qint64, CAnnotationColormap*> m_mapAnnotationColormaps; // owned
    QString m_sLastError;
    QMap<qint64, qint64> m_qViewScalarVariableIds;

private:
    void PostItemDeletionSlice();
    void RunItemDeletionSlice();
    // The snapshot SaveState makes, with the data given for the simulation's
    // own (the views' states as they are now).
    QByteArray SnapshotWith(const QByteArray& qData);
    // RestoreState's data where the snapshot differs from the case only by
    // items made since: those taken out, nothing read back. False, with
    // nothing changed, otherwise (every item is then read back).
    bool RestoreByTakingOut(const QByteArray& qData);
    // Whether the data of a snapshot holds another count of items than the
    // case: another state, told without writing the case out (the steps an
    // undo passes over compared a case of 100,000 zones whole, 0.4 s).
    bool HoldsOtherItemCount(const QByteArray& qData) const;
    // Pushes a snapshot on the undo stack (kept compressed), as an action's
    // end does: the redo stack emptied, the oldest step past the limit
    // dropped, the window's actions refreshed.
    void PushUndoStep(const QByteArray& qSnapshot);
    // Undo (from the undo stack to the redo stack) or redo (the other way);
    // sNoWayBack ends the status text when the state left cannot be kept.
    // Cancel in its progress box puts back the state before it (false).
    bool StepAcross(QVector<QByteArray>& qFrom, QVector<QByteArray>& qTo, const QString& sNoWayBack, bool bUndo);

    // The items removed whole that the event loop deletes, last first
    // (owned), and the context of the slices posted for them.
    QVector<CItem*> m_qLeavingItems;
    QObject* m_pLeavingSlices = nullptr;
    // What runs once the last leaving item went (LeaveItemsToSlices).
    std::function<void()> m_fnLeft;
};
