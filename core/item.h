#pragma once
// The base of every simulation item. An item is a property pack with an
// identity (simulation id, item id, inner id, type, sub type), the texts of
// its row in the item panel, and its place in the simulation's item tree,
// held as ids in its pack ("#ParentId", "#ChildIdList"). Items never hold
// pointers to other items: they find them through the simulation manager.

#include "core/datapack.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <QVector>

class CStreamBytes;
class ISelectable;
class ISimulation;
class QJsonObject;

class CItem : public CDataPack
{
public:
    CItem();
    ~CItem() override;

    void CopyFrom(const CDataPack& o) override;
    QByteArray Serialize() const override;
    // What w.Put(CItem::Serialize()) writes, without the array.
    void PutItemSerialized(CStreamBytes& w) const;
    bool Deserialize(QByteArray& qData, double dVersion) override;

    virtual bool CopyLinkedDataFrom(const CItem* pOther);
    virtual QByteArray GetLinkKey() const;
    virtual void InitialiseData();
    virtual void SetSimulationClosing(bool bClosing);
    virtual bool IsSimulationClosing() const;
    virtual QByteArray GetViewState(qint64 nViewId) const;
    virtual bool SetViewState(qint64 nViewId, const QByteArray& qState);
    virtual QJsonObject WriteDisplayState(qint64 nViewId) const;
    virtual bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId);

    virtual void SetSimulationId(qint64 nId) { m_nSimulationId = nId; }
    virtual qint64 GetSimulationId() const { return m_nSimulationId; }
    virtual void SetId(qint64 nId) { m_nId = nId; }
    virtual qint64 GetId() const { return m_nId; }
    virtual void SetInnerId(qint64 nId) { m_nInnerId = nId; }
    virtual qint64 GetInnerId() const { return m_nInnerId; }
    virtual void SetType(qint64 nType) { m_nType = nType; }
    virtual qint64 GetType() const { return m_nType; }
    virtual void SetSubType(qint64 nType) { m_nSubType = nType; }
    virtual qint64 GetSubType() const { return m_nSubType; }
    virtual void SetSelectableMask(qint64 nMask) { m_nSelectableMask = nMask; }
    virtual qint64 GetSelectableMask() const { return m_nSelectableMask; }
    // A negative column is ignored.
    virtual void SetText(int nColumn, const QString& sText);
    virtual QString GetText(int nColumn) const;
    virtual void SetColumnCount(qint64 nCount) { m_nColumnCount = nCount; }
    virtual qint64 GetColumnCount() const { return m_nColumnCount; }
    virtual void SetLinked(bool bLinked);
    virtual bool IsLinked() const;
    // Column 0, then " @ " and each further column up to the first empty one.
    virtual QString GetDisplayText() const;

    virtual bool IsLogItem() const { return false; }
    virtual QString GetLogFileName() const { return QString(); }
    virtual QStringList GetLogHeaders() const { return QStringList(); }
    virtual qint64 GetLogRowCount() const { return 0; }
    virtual QVector<QStringList> GetLogRows() const { return QVector<QStringList>(); }
    virtual QVector<QVector<double>> GetLogValues() const { return QVector<QVector<double>>(); }
    virtual bool IsLogColumnValid(int) const { return true; }
    // Reads the log file again; true when the table was replaced. The base
    // holds no log and reads nothing.
    virtual bool ReadLogFile() { return false; }
    virtual qint64 GetDataSize() const { return 0; }
    // Point and cell counts of the item's grid; 0 for items without one.
    virtual qint64 GetPointCount() const { return 0; }
    virtual qint64 GetCellCount() const { return 0; }
    virtual qint64 GetLoadedDataSize() const { return 0; }

    virtual QByteArray GetLinkGroup() const;
    // Combines the children's signatures, sorted, so that the order of the
    // children does not matter. Cached until ClearLinkCache.
    virtual QByteArray GetLinkSignature() const;
    virtual void ClearLinkCache();
    // Id, type and display text; MatchesKey finds the item again after its id
    // was shifted by nOffset. A key starts with the id, and only an item of
    // that id (shifted) matches it: the simulation looks among those alone.
    virtual QByteArray GetKey() const;
    virtual bool MatchesKey(const QByteArray& qKey, qint64 nOffset) const;

    virtual bool IsContainer() const;
    virtual void SetContainer(bool bContainer);
    virtual QString GetDescription() const;
    virtual void SetDescription(const QString& sDescription);
    virtual IVector3D GetDimensions() const { return m_nDimensions; }
    virtual void SetDimensions(const IVector3D& nDimensions) { m_nDimensions = nDimensions; }
    // The dimensions of a block's grid and the text that shows them,
    // "(i x j x k)", together.
    void SetGridDimensions(const IVector3D& nDimensions);
    virtual qint64 GetGridId() const { return m_nGridId; }
    virtual void SetGridId(qint64 nId) { m_nGridId = nId; }
    virtual void UpdateGrids() {}
    // Called after the item was restored from a simulation file or
    // duplicated: item kinds with grids find and register theirs here.
    virtual void LoadGrid() {}
    // Rebuilds the item's grid from its grid file, block and transform; the
    // kinds with grids set the grid issue again when that fails.
    virtual void ReloadGrid() {}
    // What went wrong when the item last loaded its grid: -1 nothing, 0 the
    // grid file or its block cannot be found, 1 the block's dimensions differ
    // from the item's. Set by the items, resolved by the issues dialog.
    virtual qint64 GetGridIssue() const { return m_nGridIssue; }
    virtual void SetGridIssue(qint64 nIssue) { m_nGridIssue = nIssue; }
    virtual qint64 GetGridType() const;
    virtual void SetGridType(qint64 nType);
    virtual DMatrix4x4 GetGridTransform() const;
    virtual void SetGridTransform(const DMatrix4x4& dMatrix);
    // Stores the flip flags; with bApply flips each axis whose flag is 1.
    virtual void SetGridConvert(const IVector3D& nFlags, bool bApply);
    virtual IVector3D GetGridConvert() const;
    virtual void SetCellPointTolerance(double dTolerance);
    virtual double GetCellPointTolerance() const;
    // Passes the transform on to the children and invalidates the item's
    // selectables; the kinds that own grids store it themselves.
    virtual void SetTransform(const STransform& sTransform, bool bFlag);
    virtual void FlipGridAxis(int) {}
    // Fits the item's stored index ranges into the dimensions of its grid;
    // the kinds that keep ranges override it.
    virtual void ClampRangesToGrid() {}

    // Selectables, found through the selectable manager. View -1: every view
    // that shows the item's simulation.
    virtual ISelectable* GetMainSelectable(qint64 nViewId) const;
    virtual void SelectMainSelectable(qint64 nViewId);
    virtual void CreateMainSelectable(qint64 nViewId);
    virtual void DeleteSelectables(qint64 nViewId);
    virtual void SetParentSelectables(const CItem* pParent);
    virtual void ConnectMainSelectable(qint64 nViewId);
    virtual void RefreshSelectables(qint64 nMask);

    // The item tree.
    virtual qint64 GetParentId() const;
    virtual void SetParentId(qint64 nParentId, bool bStoreOnly);
    virtual void DetachFromParent();
    // Type -1: any. Recursive: the subtree in depth-first pre-order, this item
    // first; a cycle read from a damaged file is visited once.
    virtual QVector<qint64> GetChildIds(qint64 nType, bool bRecursive) const;
    // Refuses an id that would close a cycle.
    virtual void AddChild(qint64 nChildId, bool bKeepParent);
    virtual void RemoveChild(qint64 nChildId);
    // AddChild and RemoveChild for each id in turn, the child lists read and
    // written once (a call for each of n zones read and wrote the list and
    // refreshed the selectables n times).
    void AddChildren(const QVector<qint64>& qChildIds, bool bKeepParent);
    void RemoveChildren(const QVector<qint64>& qChildIds);
    virtual void ClearChildren(bool bListOnly);
    virtual QVector<qint64> GetDependedItemIds() const;
    virtual void AddDependedItemId(qint64 nId);
    virtual void RemoveDependedItemId(qint64 nId);
    virtual void NotifyDependedItems(int nKind);
    virtual void OnDependencyChanged(qint64, int) {}
    virtual void RemoveReferences(qint64 nId);
    // RemoveReferences for every id of the set, in one walk over what the
    // item refers to (a removal of many items calls it once per remaining
    // item). Kinds that keep references of their own override both.
    virtual void RemoveReferencesTo(const QSet<qint64>& qIds);
    virtual void OffsetIds(qint64 nOffset);

protected:
    // The item's simulation, or null.
    ISimulation* GetSimulation() const;
    // Shows the "Item Error" box for an item outside any simulation.
    static void ReportNoSimulation();
    // The child list, and a container's description of it.
    void StoreChildIds(const QVector<qint64>& qChildren);

    qint64 m_nSimulationId = -1;
    qint64 m_nId = -1;
    qint64 m_nInnerId = 0;
    qint64 m_nType = -1;
    qint64 m_nSubType = -1;
    qint64 m_nSelectableMask = 0;
    QStringList m_qColumnTexts;
    qint64 m_nColumnCount = 1;
    IVector3D m_nDimensions;
    qint64 m_nGridId = -1;
    qint64 m_nGridIssue = -1;
    mutable QByteArray m_qLinkGroupCache;
    mutable QByteArray m_qLinkSignatureCache;

private:
    // Serialize's bytes.
    void WriteItemFields(CStreamBytes& w, const IVector3D& nDimensions) const;
};
