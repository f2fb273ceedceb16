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
#include <QString>
#include <QVector>

class CAnnotationColormap;
class CItem;
class CProcess;
class ISelectable;
class QIcon;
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
    virtual void SetSaveOnClose(bool bSave) { m_bSaveOnClose = bSave; }
    virtual bool IsSaveOnClose() const { return m_bSaveOnClose; }
    virtual void SetOSGroup(const QString& sGroup) { m_sOSGroup = sGroup; }
    virtual QString GetOSGroup() const { return m_sOSGroup; }

    // What the simulation shows in a view. The types replace these; the base
    // shows nothing of its own.
    virtual QByteArray SaveViewState(qint64 nViewId);
    virtual bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion);
    virtual QJsonObject BuildDisplayJson(qint64 nViewId);
    virtual double GetDisplayVersion() const { return 1.0; }
    virtual bool SaveDisplayFile(qint64 nViewId);
    virtual bool LoadDisplayFileDialog(qint64 nViewId);
    virtual bool LoadDisplayFile(const QString& sFileName, qint64 nViewId);
    virtual bool LoadData() { return false; }
    // Redraws every view that shows the simulation, docks included.
    virtual void UpdateViews();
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
    // Every change a user action makes is bracketed by these; nested brackets
    // count as one. The outermost end pushes one undo step when something
    // changed, unless bDiscard is set.
    void startAction();
    void endAction(bool bDiscard);
    // Step back or forward once. A snapshot that cannot be restored leaves
    // the simulation and both stacks as they were; false then.
    bool Undo();
    bool Redo();
    int GetUndoCount() const { return m_vUndoStack.size(); }
    int GetRedoCount() const { return m_vRedoStack.size(); }
    bool IsActionOpen() const { return m_nStartActionCount > 0; }

    virtual QString GetCloseWarning() { return QString(); }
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
    virtual QPair<double, double> GetTimeRange() const;

    virtual bool IsResultLoaded() const { return false; }
    virtual qint64 CreateExtremePoint() { return -1; }
    // Sets a selectable's display type from its item: 1 (wireframe) for a
    // 2-D item, else 2 (shaded).
    virtual void ApplyItemDisplayType(ISelectable* pSelectable) const;
    virtual bool IsRunning() const;
    // The solver process the simulation manager keeps for this simulation.
    virtual CProcess* GetProcess() const;
    virtual bool KillRun();

    // The colour legend of a view; with bCreate a hidden 200 x 50 legend is
    // made the first time. Owned by the simulation.
    CAnnotationColormap* GetAnnotationColormap(qint64 nViewId, bool bCreate);

    // The variable a view shows for the simulation; -1 when none was set.
    qint64 GetViewVariableId(qint64 nViewId) const { return m_qViewVariables.value(nViewId, -1); }
    void SetViewVariableId(qint64 nViewId, qint64 nVariableId) { m_qViewVariables[nViewId] = nVariableId; }

protected:
    // Inserts a created item (position -1 appends) and gives it its ids.
    void InsertItem(CItem* pItem, qint64 nPosition, qint64 nItemId, qint64 nInnerId);
    // Whether the parent or child ids of the items loop back on themselves.
    bool HasCyclicReferences() const;

    bool m_bSaveOnClose = false;
    QString m_sOSGroup;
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
    QByteArray m_baViewerState;
    QVector<double> m_vPhysicalTimes;
    QVector<qint64> m_vTimeSteps;
    qint64 m_nStartActionCount = 0;
    QByteArray m_baActionState;
    QVector<QByteArray> m_vUndoStack;
    QVector<QByteArray> m_vRedoStack;
    QMap<qint64, CAnnotationColormap*> m_mapAnnotationColormaps; // owned
    QMap<qint64, qint64> m_qViewVariables;
    QString m_sLastError;
};
