#pragma once
// The items of one simulation as they exist in one 3-D view, shown twice:
// by category (one header row per item type of the module, the rows of that
// type beneath it in item order) and by hierarchy (the selectables' parent
// and child links). Every row stands for one selectable; the panel keeps the
// trees' selection and the selectable manager's selection in step both ways,
// filters rows by text and drags rows out as item ids. One panel exists per
// (view, simulation); the "No Simulation" panel has neither and shows empty
// trees. The panel owns its rows, not the selectables. GUI thread only.

#include "core/pointerhash.h"
#include "mainwindow/mimedatasupplier.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVector>
#include <QWidget>

#include <functional>

class CTreeWidget;
class IModuleInterface;
class ISelectable;
class ISimulation;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace Ui {
class CItemPanel;
}

class CItemPanel : public QWidget, public IMimeDataSupplier
{
    Q_OBJECT
public:
    // Tree ids carried by the trees' signals and drag requests.
    static constexpr qint64 HierarchyTreeId = 0;
    static constexpr qint64 CategoryTreeId = 1;
    // Source tag of the panel's drag payload.
    static constexpr qint64 DragSourceTag = -1;

    explicit CItemPanel(QWidget* pParent = nullptr);
    ~CItemPanel() override;

    void SetViewId(qint64 nViewId) { m_nViewId = nViewId; }
    qint64 GetViewId() const { return m_nViewId; }
    // Shows the refresh and display-file buttons for an analysis simulation.
    void SetSimulationId(qint64 nSimulationId);
    qint64 GetSimulationId() const { return m_nSimulationId; }
    // Empties the panel and builds both trees for the current simulation;
    // rows then come with the selectables' creation signals.
    void Initialise();
    // 0 category tree, 1 hierarchy tree; other values are stored only
    // (2 stands for both). The hierarchy tree's rows are made when it is
    // first shown.
    void SetViewMode(int nMode);
    int GetViewMode() const { return m_nViewMode; }

    // Re-reads every row's selection from its selectable; no redraw, no signal.
    void UpdateSelection();
    // Re-reads the row's texts, hidden state and hierarchy parent.
    void UpdateRow(ISelectable* pSelectable);
    // Bold while the selectable is in preview.
    void UpdateRowPreview(ISelectable* pSelectable);
    // Rows are enabled while their mask lies inside the module's toggle mask.
    void UpdateToggleStates();

    // While the simulation's rows are deferred (an import, a load or a
    // restore runs), the selectables created and deleted are only noted; the
    // rows are made and taken out in bulk when the last deferral ends, or
    // before anything reads the rows. Deferrals nest.
    static void DeferSimulationRows(qint64 nSimulationId, bool bDefer);
    bool AreRowsDeferred() const;
    // Makes and takes out the rows noted while deferred.
    void FlushRows();
    // While one lives (a round of window events during an import), the
    // flush at the end of a deferral leaves aside the category rows that
    // would go in among earlier rows of a collapsed header (its text counts
    // them; nothing else shows them): a header's list made anew each round
    // cost the rows made so far. They go in with the next flush outside a
    // round, when the header expands, or before anything reads the rows.
    class CRoundScope
    {
    public:
        CRoundScope() { ++s_nRounds; }
        ~CRoundScope() { --s_nRounds; }
        CRoundScope(const CRoundScope&) = delete;
        CRoundScope& operator=(const CRoundScope&) = delete;
    };
    // After an import's end (its deferral ended inside a CRoundScope): the
    // rows left aside go in through the event loop, a slice of rows per
    // round, appended to their header in their final order (the header's
    // rows after the first place a row left aside goes leave the tree first
    // and join them). The rows end as a flush at once leaves them; anything
    // that reads the rows meanwhile puts all of them in.
    static void PutHeldRowsInSlices(qint64 nSimulationId);
    // The rows noted so far by the simulation's panels whose rows are
    // deferred, made and taken out now as in a round of an import (rows
    // going in among earlier rows of a collapsed header still wait); the
    // deferral goes on.
    static void FlushRowsInRound(qint64 nSimulationId);
    // Whether rows of panels gone are still to be deleted by the event loop.
    static bool HasRowsToRelease();
    // Whether a panel of the simulation still has rows left aside or
    // waiting to be made (PutHeldRowsInSlices makes them).
    static bool HasRowsToPut(qint64 nSimulationId);
    // Rows appended per round.
    static constexpr int HeldRowsSlice = 8192;

    // Defers them for a scope.
    class CDeferScope
    {
    public:
        explicit CDeferScope(qint64 nSimulationId) : m_nSimulationId(nSimulationId)
        {
            DeferSimulationRows(m_nSimulationId, true);
        }
        ~CDeferScope() { DeferSimulationRows(m_nSimulationId, false); }
        CDeferScope(const CDeferScope&) = delete;
        CDeferScope& operator=(const CDeferScope&) = delete;

    private:
        qint64 m_nSimulationId;
    };

    // The category tree's drag data: source tag, view id, simulation id, then
    // the item ids, masks and selectable ids of the dragged rows.
    QMimeData* CreateMimeData(qint64 nTreeId, const QList<QTreeWidgetItem*>& qItems) override;

signals:
    void SignalDeleted(qlonglong nViewId, qlonglong nSimulationId);
    void SignalPopupMenu();

public slots:
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTreeId);
    void SlotDeleteItem(QList<QTreeWidgetItem*> qItems, qlonglong nTreeId);
    // Also runs when a selectable's mask changed: a selectable with a row keeps it.
    void SlotSelectableCreated(ISelectable* pSelectable);
    void SlotSelectableDeleted(ISelectable* pSelectable);
    // While rows are deferred: every selectable with rows here goes, as
    // SlotSelectableDeleted for each would take them (the rows not made are
    // never made, the made ones leave with the next flush); false, nothing
    // done, when rows are not deferred.
    bool LetGoOfAllRows();
    void SlotEnterPressed();
    void on_m_pHierarchyTreeList_itemSelectionChanged();
    void on_m_pCategoryTreeList_itemSelectionChanged();
    void on_actionCategory_View_triggered();
    void on_actionHierarchy_View_triggered();
    void on_m_pFilterE_textChanged(QString sText);
    void on_m_pCategoryTreeList_itemDoubleClicked(QTreeWidgetItem* pItem, int nColumn);
    void on_m_pHierarchyTreeList_itemDoubleClicked(QTreeWidgetItem* pItem, int nColumn);
    void on_m_pCategoryTreeList_itemClicked(QTreeWidgetItem* pItem, int nColumn);
    void on_m_pCategoryViewCB_clicked();
    void on_m_pHierarchyViewCB_clicked();
    void on_m_pRefreshSimulationB_clicked();
    void on_m_pDispFilesB_clicked();

private:
    struct SRows
    {
        SRows() = default;
        SRows(QTreeWidgetItem* pCategory, QTreeWidgetItem* pHierarchy)
            : m_pCategory(pCategory)
            , m_nHierarchy(reinterpret_cast<quintptr>(pHierarchy))
        {
        }
        QTreeWidgetItem* Hierarchy() const
        {
            return (m_nHierarchy & FiledBit) ? nullptr : reinterpret_cast<QTreeWidgetItem*>(m_nHierarchy);
        }
        void SetHierarchy(QTreeWidgetItem* pRow) { m_nHierarchy = reinterpret_cast<quintptr>(pRow); }
        // While the hierarchy has no rows: the selectable whose hierarchy
        // row this one's would stand under (null: the top level).
        ISelectable* Filed() const
        {
            return (m_nHierarchy & FiledBit) ? reinterpret_cast<ISelectable*>(m_nHierarchy & ~FiledBit) : nullptr;
        }
        void SetFiled(ISelectable* p) { m_nHierarchy = p ? (reinterpret_cast<quintptr>(p) | FiledBit) : 0; }

        QTreeWidgetItem* m_pCategory = nullptr;
        // The hierarchy row, or while the hierarchy has no rows the
        // selectable filed under, marked in the low bit (which neither
        // pointer uses): a place of the table is three words (the rows of
        // an import of many zones, eight a zone), the counts of the rows
        // filed under each in a table of their own (m_qFiledCounts).
        quintptr m_nHierarchy = 0;

    private:
        static constexpr quintptr FiledBit = 1;
    };

    ISimulation* Simulation() const;
    IModuleInterface* Module() const;
    void BuildCategoryTree();
    void BuildHierarchyTree();
    void ConnectTree(CTreeWidget* pTree);
    void ClearRows();
    QStringList ColumnTexts(ISelectable* pSelectable) const;
    void SetRowFlags(QTreeWidgetItem* pRow, qint64 nMask, qint64 nToggleMask) const;
    // A new row of the selectable: a copy of the template (fonts, an enabled
    // row's flags, maybe an icon), its flags set where the mask is toggled off.
    QTreeWidgetItem* NewRow(const QTreeWidgetItem& qTemplate, qint64 nMask, qint64 nToggleMask,
                            ISelectable* pOwner) const;
    // Puts a hierarchy row taken out of its parent at the end of the parent row's children (null: top level).
    void PutRowUnder(QTreeWidgetItem* pRow, QTreeWidgetItem* pParentRow);
    // Where a row of the order goes under the header: before the first row of a greater order.
    int PlaceInHeader(const QTreeWidgetItem* pHeader, qint64 nOrder) const;
    // The order of the header's row i (0 for a row of no selectable).
    qint64 HeaderRowOrder(const QTreeWidgetItem* pHeader, int i) const;
    QSet<const QTreeWidgetItem*> SelectedRows(const CTreeWidget* pTree) const;
    // Selects exactly the rows the predicate picks and deselects the others.
    void ApplyRowSelection(CTreeWidget* pTree, const std::function<bool(const QTreeWidgetItem*)>& fPick);
    // Selects exactly the rows of selectables selected.
    void ApplyFlagsSelection(CTreeWidget* pTree);
    // Recounts the rows under the header of the type (-1 every header).
    void UpdateCategoryText(qint64 nType);
    void ShowCategoryText(int nIndex);
    bool MatchesFilter(qint64 nTreeId, ISelectable* pSelectable) const;
    bool CategoryRowMatches(const QTreeWidgetItem* pRow, const QString& sFilter) const;
    // The hierarchy rows' answers to a filter, kept for one walk.
    struct SHierarchyMatches
    {
        enum EAnswer : char { Asking, No, Yes };
        TPointerMap<ISelectable*, EAnswer> m_qAnswers;
        int m_nLoops = 0;
    };
    bool MatchesHierarchy(ISelectable* pSelectable, const QString& sFilter, SHierarchyMatches& sMatches) const;
    // Hides the rows of the tree the filter does not match, shows the others.
    void FilterRows(CTreeWidget* pTree, qint64 nTreeId);
    void RefreshAncestorVisibility(QTreeWidgetItem* pRow);
    // Puts the hierarchy row under the new parent row (null: top level);
    // a parent row inside the row's own subtree is lifted out first.
    void MoveHierarchyRow(QTreeWidgetItem* pRow, QTreeWidgetItem* pNewParent);
    // The owner a selectable's row keeps (null for a header, a row whose
    // owner went, or one of the rows let go of together).
    ISelectable* SelectableOfRow(const QTreeWidgetItem* pRow) const;
    // What a user's selection in one tree chose: the selectables, and their
    // rows in both trees.
    struct SChosenRows
    {
        QSet<const ISelectable*> m_qSelectables;
        QSet<const QTreeWidgetItem*> m_qCategory;
        QSet<const QTreeWidgetItem*> m_qHierarchy;
        void Add(const ISelectable* p, const SRows& sRows)
        {
            m_qSelectables.insert(p);
            if (sRows.m_pCategory)
                m_qCategory.insert(sRows.m_pCategory);
            if (sRows.Hierarchy())
                m_qHierarchy.insert(sRows.Hierarchy());
        }
    };
    // Selects exactly what was chosen, among the candidates and in both
    // trees, and tells of it.
    void ApplyChosen(const SChosenRows& sChosen, bool bControl);
    // Candidates of a user selection change: with Ctrl the panel's own
    // selectables, else every selectable of the view and simulation.
    QList<ISelectable*> SelectionCandidates(bool bControl) const;
    void FinishUserSelection();
    // FlushRows before a user's change of a tree's selection is read.
    void FlushRowsForUserSelection(bool bControl);
    // Rows going in bulk (a restore takes out a hundred thousand at once).
    using RowSet = TPointerSet<QTreeWidgetItem*>;
    static RowSet MakeRowSet(const QVector<QTreeWidgetItem*>& qRows);
    // The parts of FlushRows.
    void Flush(bool bMayHold);
    void TakeOutDoomedRows(QSet<int>& qHeaders);
    void MakePendingRows(QSet<int>& qHeaders, bool bMayHold);
    bool HasHeldRows() const;
    void DeleteHeldRows();
    // One round's slice of PutHeldRowsInSlices; asks for the next round while rows are left aside.
    void PutHeldRowsSlice();
    // Takes the header's rows from the first place its held rows go out of
    // the tree into its held list, in the order a flush gives them; false
    // (nothing done) when one of them is selected or current.
    bool TakeOutRowsAfterHeld(int nType);
    bool m_bSlicing = false;
    // Gives pParent the children of the list at once (those that stay keep
    // their selection, hidden and expanded state) and deletes its children
    // in the set; fnWhileOut runs while no child is in the tree.
    void ReplaceChildRows(CTreeWidget* pTree, QTreeWidgetItem* pParent, const QList<QTreeWidgetItem*>& qChildren,
                          const RowSet& qDoomed, const QSet<const QTreeWidgetItem*>& qSelected,
                          const std::function<void()>& fnWhileOut = {});
    // Whether SetRowFlags would set the row's flags.
    bool RowFlagsChange(const QTreeWidgetItem* pRow, qint64 nMask, qint64 nToggleMask) const;
    // Takes the rows of the set out of pParent's children at once and deletes them.
    void RemoveChildRows(CTreeWidget* pTree, QTreeWidgetItem* pParent, const RowSet& qDoomed,
                         const QSet<const QTreeWidgetItem*>& qSelected);

    Ui::CItemPanel* m_pUi = nullptr;
    QWidget* m_pTopRow = nullptr;
    QLabel* m_pDispFilesT = nullptr;
    QPushButton* m_pDispFilesB = nullptr;

    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    QVector<qint64> m_qCategoryTypes;
    QList<QTreeWidgetItem*> m_qCategoryHeaders;
    struct SHeaderCount
    {
        int m_nSelected = 0;
        int m_nRegistered = 0;
    };
    QVector<SHeaderCount> m_qHeaderCounts;     // per header, as last counted
    QList<ISelectable*> m_qSelectables;       // one per row, in order of arrival
    // The rows of each selectable, in one flat table.
    TPointerMap<ISelectable*, SRows> m_qRows;
    // While the hierarchy has no rows: how many rows are filed under each
    // selectable's (SRows::Filed), for those that have any.
    TPointerMap<ISelectable*, int> m_qFiledCounts;
    SRows RowsOf(ISelectable* pSelectable) const
    {
        const SRows* p = m_qRows.find(pSelectable);
        return p ? *p : SRows();
    }
    // Each selectable's row keeps its owner (CPanelRow), with the panel's
    // epoch of rows when it was made: every row let go of together gives
    // the panel a new epoch, and a row of an earlier one has no owner (see
    // CRowEpochs). (A table of the rows' owners cost a miss of the cache at
    // each row made and looked up, and 64 bytes or more a selectable.)
    quint32 m_nRowsLetGo = 0;
    bool m_bBusy = false;
    // Whether the trees' rows show selected exactly the rows of selectables
    // selected as the count of selection changes m_nRowSelectionEpoch found
    // them (CSelectable::SelectionChanges), the headers' counts made from
    // the rows: from empty trees or a whole UpdateSelection, through the
    // flushes of rows (a row made shows its selectable's flag, one that
    // stays keeps its selection), while no row goes or moves otherwise and
    // nothing else changes a tree's selection. A later UpdateSelection then
    // changes only the rows of the selectables whose flags changed.
    bool m_bRowSelectionKept = false;
    // Whether the headers' totals (rows with a registered owner) stand as
    // last counted whole: no row has come, gone or moved since. (A row's
    // owner goes only with its row: at once, or the flush before any count.)
    // A selection change then counts only the rows selected.
    bool m_bHeaderTotalsKept = false;
    void ForgetHeaderTotals() { m_bHeaderTotalsKept = false; }
    bool m_bApplyingRows = false;
    quint64 m_nRowSelectionEpoch = 0;
    void ForgetRowSelection()
    {
        if (!m_bApplyingRows)
            m_bRowSelectionKept = false;
    }
    // The rows of the selectables whose flags changed since the kept
    // selection brought up to date; false when it cannot be (it is then
    // applied whole). With bAside, a changed selectable whose category row
    // waits outside the tree (left aside or not made yet) is counted in its
    // header and noted in m_qSelectedAside instead.
    bool UpdateChangedRowSelection(bool bAside = false);
    // Whether the rows still to go in after an import are all that a flush
    // would do, the category tree shown with no filter: a selection change
    // of a few selectables then leaves them aside.
    bool OnlyHeldRowsLeft() const;
    // The selectables counted selected in a header while their category
    // row waits outside the tree, with the header they were counted in (-1:
    // not counted, not registered). Their rows go in selected, as the
    // selection last brought up to date had them: a click on a zone right
    // after an import made every waiting row at once (0.09 s at 32,000
    // zones) for the one row it selects.
    QHash<const ISelectable*, int> m_qSelectedAside;
    // The selectables whose preview changed while their rows waited unmade.
    QSet<ISelectable*> m_qPreviewAside;
    // Brings the rows made or put in since to what their selectables told
    // while they waited: the rows of m_qPreviewAside made take their weight,
    // those of m_qSelectedAside in the tree now are selected (the header
    // that holds one counts it, rather than the one it was counted in);
    // both forget them.
    void CatchUpWaitedRows();
    int m_nViewMode = 0;
    // The filter each tree (category, hierarchy) was last filtered with.
    QString m_qFilteredWith[2];
    // Whether a tree's rows' selection is left to be applied when it is
    // shown; true (and marks it so) for a tree not shown.
    bool LeaveSelectionOfHiddenTree(int nTree);
    bool m_bSelectionLeft[2] = {false, false};
    // Whether the hierarchy tree has rows: from its first showing on. Until
    // then a selectable's rows have no hierarchy row (a case of 8,000 zones
    // made 56,000 rows in each tree, and most users never show the
    // hierarchy); each only notes the parent its row would stand under
    // (SRows::Filed). The rows are made when the hierarchy is shown, each
    // parent's in order of arrival under it, which is where rows made at
    // once stand while no row moves: anything that would move one (a row
    // taking its children that came first, a new parent, the children of a
    // row that goes) makes them first, and they follow from then on.
    bool m_bHierarchyRows = false;
    // FlushRows, then BuildHierarchyRows.
    void MakeHierarchyRows();
    // The hierarchy's rows for the rows made so far.
    void BuildHierarchyRows();
    // Notes the parent the selectable's hierarchy row would stand under.
    void FileRow(ISelectable* pSelectable);
    // Whether a child of the selectable has rows (its row would take theirs).
    bool AdoptsRows(ISelectable* pSelectable) const;
    // Whether a row may wait for its parent's: one was made, or given a new
    // parent, while that parent had no rows (never in an import or open:
    // parents come before their children). Until then no row can take
    // another's, and AdoptsRows looks at no child.
    bool m_bChildrenWaiting = false;
    // A selectable's rows about to go: its parent counts one row less under
    // it; when rows were filed under its own, the hierarchy's rows are
    // made. False when its rows went meanwhile.
    bool ForgetFiledRow(ISelectable* pSelectable);

    // What came while deferred: selectables created (in order of arrival,
    // with the header and order they came with, the header's type being the
    // mask it came with; null when deleted before their rows were made) and
    // the rows of selectables deleted. 24 bytes: an import of many zones
    // lists eight a zone, all held until the last of their rows is made.
    struct SPendingRow
    {
        ISelectable* m_pSelectable = nullptr;
        qint64 m_nOrder = 0;
        int m_nType = -1;
        // Counted in its header's text while its row waits (ParkPendingRows).
        bool m_bCounted = false;
    };
    QVector<SPendingRow> m_qPending;
    // In a round, the selectables of closed headers that have rows keep
    // waiting, their rows not made (counted in the header's text, which is
    // all a closed header shows): the pending rows before m_nParked. After
    // an import they are made in slices from m_nParkedFrom on (the entries
    // before it emptied), once the views have drawn their whole frame.
    int m_nParked = 0;
    int m_nParkedFrom = 0;
    bool m_bMakingParked = false;
    QElapsedTimer m_qParkedWait;
    bool HasParkedRows() const { return m_nParkedFrom < m_nParked; }
    // Whether the new pending rows all wait (and are counted), in a round.
    bool ParkPendingRows(const QSet<int>& qHeaders);
    // The next slice of the rows that wait, made as a round makes rows.
    void MakeParkedSlice(int nRows);
    // The made entries before m_nParkedFrom leave the pending list.
    void DropMadePendingRows();
    // The room of the last list of pending rows flushed, for the next.
    QVector<SPendingRow> m_qPendingSpare;
    // Category rows made, not in the tree yet, per header (see CRoundScope),
    // sorted (the row's owner is its selectable).
    struct SNewRow
    {
        qint64 m_nOrder;
        QTreeWidgetItem* m_pRow;
    };
    QVector<QVector<SNewRow>> m_qHeld;
    // Where the sorted runs of each header's rows left aside begin, after
    // the first: the rows a round leaves aside join them as a run of their
    // own, and runs merge only once the one before is no longer than the
    // last (a merge of all of them into the new ones each round cost the
    // rows so far every round). Empty when the rows are all in order.
    QVector<QVector<int>> m_qHeldRuns;
    // The rows left aside of header nType all in order.
    void MergeHeldRuns(int nType);
    static int s_nRounds;
    // The toggle mask of this panel's rows: its own module's for its
    // simulation, which the rows are made with and the toggles' refresh
    // gives them (a panel shows only while its simulation is the active one).
    qint64 ToggleMask() const;
    TPointerMap<ISelectable*, int> m_qPendingIndex; // flat: every new selectable is looked up in it
    QVector<QTreeWidgetItem*> m_qDoomedCategory;
    QVector<QTreeWidgetItem*> m_qDoomedHierarchy;
    QVector<int> m_qDoomedAt; // pending rows before each hierarchy row's deletion
    // Every made row goes with the next flush (LetGoOfAllRows).
    bool m_bAllRowsGo = false;
    // The rows whose texts and hidden flags a refresh asked for while rows
    // were deferred and nothing was to move, in the order asked, each once:
    // the flush refreshes them (a restore refreshes each selectable of a
    // zone several times).
    QVector<ISelectable*> m_qRefreshLater;
    TPointerSet<ISelectable*> m_qRefreshLaterSet;
    // The hierarchy rows whose selectables took another parent while rows
    // were deferred, in the order asked, each once: the flush moves them
    // together (MakePendingMoves).
    QVector<ISelectable*> m_qMoveLater;
    TPointerSet<ISelectable*> m_qMoveLaterSet;
    void MakePendingMoves();
    // A row pair's texts and hidden flags from its selectable.
    void RefreshRowTexts(ISelectable* pSelectable, const SRows& sRows);
    void TakeOutAllRows(QSet<int>& qHeaders);
};
