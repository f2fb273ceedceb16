#pragma once
// The process-wide registry of the live selectables, listed per view and,
// within a view, per simulation. It answers queries by id, mask, item and
// selection, changes the selection of a view, turns selectables into drag
// bytes and back, and tells the rest of the program about them through its
// signals. It owns none of the selectables. GUI thread only.
//
// Masks: -1 every selectable; -2 the toggle mask of the simulation's module;
// any other value a set of bits that a selectable's mask f must lie within
// (f > 0 and M & f == f).

#include "core/geometry.h"
#include "core/narrowids.h"
#include "core/pointerhash.h"

#include <atomic>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QVector>

class ISelectable;

class CSelectableManager : public QObject
{
    Q_OBJECT
public:
    static CSelectableManager* Instance();

    // Files the selectable under its view and simulation, tells the item
    // panel of that view and simulation, then emits SignalSelectableCreated.
    void RegisterSelectable(ISelectable* pSelectable);
    // Room for nMore registrations of nMoreItems items in the lists and
    // indexes that exist (the view's and the simulation's once they hold a
    // selectable), for code that makes many at once. Changes no list.
    void Reserve(qint64 nViewId, qint64 nSimulationId, int nMore, int nMoreItems);
    // The selectables of the simulation in the view the last Reserve made
    // room for (those listed then and the more), 0 without one: the item
    // panel makes room for their rows as well.
    int GetReserved(qint64 nViewId, qint64 nSimulationId) const
    {
        return m_qReserved.value(qMakePair(nViewId, nSimulationId), 0);
    }
    // Forgets what Reserve made room for in the simulation's lists of every
    // view, once the work that made many at once has ended (done, failed or
    // cancelled): a later case or view given the same ids reserves nothing
    // of it.
    void ForgetReserved(qint64 nSimulationId);
    // Emits SignalSelectableDeleted while the selectable is still listed,
    // tells its item panel, then takes it out of every list; with bDelete it
    // is marked unregistered and deleted by the event loop (within a
    // CBulkDeletion, together with the others).
    void UnregisterSelectable(ISelectable* pSelectable, bool bDelete);
    // UnregisterSelectable with deletion for every selectable of the items
    // (of one simulation, in the order given, each item's in list order),
    // as a removal of those items would do one item after the other: each
    // is told of while every one of them is still listed, then all leave the
    // lists and indexes in one pass over them (a restore that removes tens
    // of thousands of items paid a search and a shift per selectable).
    void UnregisterSelectablesOfItems(qint64 nSimulationId, const QVector<qint64>& qItemIds);
    // While UnregisterSelectablesOfItems tells of its selectables one by one
    // (SignalSelectableDeleted), whether p is the one told now: a listener
    // that takes them together from SignalSelectablesDeleted leaves it to that.
    bool IsToldInBatch(const ISelectable* p) const { return p && p == m_pBatchTold; }
    // UnregisterSelectable calls so far: a listener going through a batch
    // sees whether a selectable of it may have been let go of meanwhile.
    qint64 SingleUnregistrations() const { return m_nSingleUnregistrations; }

    // While one lives (they nest), the selectables unregistered with
    // deletion leave the views at once (their own drawables are taken out of
    // the drawable registry) and are deleted together once the outermost
    // ends, by the event loop as deleteLater would: in slices of about
    // BulkSliceMilliseconds, one posted deletion per slice, each slice's
    // drawables deleted with it (a restore that removes a hundred thousand
    // selectables posted one event for each and each of their drawables, and
    // then held the loop for a second in one pass over them: paints and
    // input now go between the slices). A selectable deleted directly
    // meanwhile is left out. What slices are left when the application
    // quits (or the manager goes while it runs) are deleted then.
    class CBulkDeletion
    {
    public:
        CBulkDeletion();
        ~CBulkDeletion();
        CBulkDeletion(const CBulkDeletion&) = delete;
        CBulkDeletion& operator=(const CBulkDeletion&) = delete;
    };
    // The time one slice of a bulk deletion takes at most, give or take a
    // handful of selectables (at least a handful go per slice); tests set 0.
    static int BulkSliceMilliseconds() { return s_nBulkSliceMilliseconds; }
    static void SetBulkSliceMilliseconds(int n) { s_nBulkSliceMilliseconds = n; }
    // Whether selectables of a bulk deletion are still to be deleted.
    bool HasBulkDeletionLeft() const { return m_nBulkNext < m_qBulkQueue.size(); }
    // Called by a selectable's destructor: a pending bulk or deferred
    // deletion leaves it out.
    void ForgetBulkDeletion(ISelectable* pSelectable)
    {
        if (m_qBulkPending.size() > 0)
            m_qBulkPending.remove(pSelectable);
        if (!m_qDeferred.isEmpty())
            m_qDeferred.remove(pSelectable);
    }
    // Deletes the selectable when the event loop of this thread next takes
    // deferred deletions, as a QObject's deleteLater would (selectables are
    // no QObjects); once however often it is asked, and not at all when the
    // selectable is deleted directly before.
    void DeleteLater(ISelectable* pSelectable);

    bool IsRegistered(ISelectable* pSelectable) const;
    // Files a listed selectable under the item it now belongs to (called by
    // the selectable when its item id changes).
    void SelectableItemChanged(ISelectable* pSelectable, qint64 nOldItemId);
    // Refreshes the selectable's row in its item panel and emits SignalUpdateSelectable.
    void UpdateSelectable(ISelectable* pSelectable);
    // Emits SignalSelectableBoundsBuilt.
    void NotifyBoundsBuilt(ISelectable* pSelectable);
    // Refreshes the row's preview look only; no signal.
    void RefreshSelectableRow(ISelectable* pSelectable);
    // After the simulation read its grids again: ISelectable::OnGridReread
    // on each of its selectables in every view, the extreme points last so
    // that they search the surfaces and cuts made from the new points.
    void NotifyGridReread(qint64 nSimulationId);

    // -1 as view or simulation id means any.
    ISelectable* GetSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId) const;
    // In registration order; the empty list for an unknown view.
    const QList<ISelectable*>& GetViewSelectables(qint64 nViewId) const;
    // Simulation -1: the view's whole list.
    const QList<ISelectable*>& GetSelectables(qint64 nViewId, qint64 nSimulationId) const;

    // View -1 in these queries joins the answers of every view in order.
    QList<ISelectable*> GetSelectablesByMask(qint64 nViewId, qint64 nSimulationId, qint64 nMask,
                                             bool bBaseMask = false) const;
    // Mask 0 passes selectables of mask 0 here.
    QList<ISelectable*> GetSelectedSelectables(qint64 nViewId, qint64 nSimulationId, qint64 nMask) const;
    QList<ISelectable*> GetSelectablesOfItem(qint64 nViewId, qint64 nSimulationId, qint64 nItemId,
                                             qint64 nMask) const;
    QList<ISelectable*> GetSelectablesOfDataFilter(qint64 nViewId, qint64 nSimulationId, qint64 nFilterId) const;
    // The selectables whose drawables are visible in (view, simulation), once each.
    QList<ISelectable*> GetDisplayedSelectables(qint64 nViewId, qint64 nSimulationId, qint64 nMask) const;
    QList<ISelectable*> FilterByMask(const QList<ISelectable*>& qList, qint64 nMask) const;
    qint64 ResolveMask(qint64 nSimulationId, qint64 nMask) const;

    // Selection of a view and simulation; each redraws the view and lets
    // the item panel re-read the selection.
    void SetSelection(qint64 nViewId, qint64 nSimulationId, const QList<ISelectable*>& qSelection);
    void SelectSingle(qint64 nViewId, qint64 nSimulationId, ISelectable* pSelectable);
    void SelectItems(qint64 nViewId, qint64 nSimulationId, const QVector<qint64>& qItemIds);
    void DeselectAll(qint64 nViewId, qint64 nSimulationId);
    void SelectAll(qint64 nViewId, qint64 nSimulationId);
    void ToggleSelection(qint64 nViewId, qint64 nSimulationId);

    QVector<qint64> GetIdList(const QList<ISelectable*>& qSelectables) const;
    QVector<qint64> GetMaskList(const QList<ISelectable*>& qSelectables) const;
    QVector<qint64> GetVariableIds(const QList<ISelectable*>& qSelectables) const;
    // Empty input: (+DBL_MAX, -DBL_MAX).
    QPair<double, double> GetScalarRange(const QList<ISelectable*>& qSelectables, bool bDataRange) const;
    QPair<double, double> GetVariableRange(qint64 nViewId, qint64 nSimulationId,
                                           const QList<ISelectable*>& qSelectables) const;
    DVector3D GetBoundsMin(const QVector<qint64>& qIds) const;
    DVector3D GetBoundsMax(const QVector<qint64>& qIds) const;
    // The same over the selectables' extents (ISelectable::GetExtentMin),
    // which shown or hidden does not change.
    DVector3D GetExtentMin(const QVector<qint64>& qIds) const;
    DVector3D GetExtentMax(const QVector<qint64>& qIds) const;

    // Drag bytes: per id its mask, view, simulation identity, owner item key
    // and item data. Decoding applies every record to the given view and
    // simulation and stops at the end of the data.
    QByteArray EncodeSelectables(const QVector<qint64>& qIds) const;
    QVector<qint64> DecodeSelectables(const QByteArray& qData, qint64 nViewId, qint64 nSimulationId) const;

    // The selectable under the mouse in a 3-D view.
    ISelectable* GetCurrentSelectable() const { return m_pCurrent; }
    void SetCurrentSelectable(ISelectable* pSelectable) { m_pCurrent = pSelectable; }

    // The view ids in order of first registration.
    const QVector<qint64>& GetViewIds() const { return m_qViewIds; }
    // The simulation ids listed under a view, in order of first registration.
    QVector<qint64> GetSimulationIds(qint64 nViewId) const;

signals:
    void SignalSelectableCreated(ISelectable* pSelectable);
    void SignalSelectableMaskChanged(ISelectable* pSelectable);
    void SignalSelectableDeleted(ISelectable* pSelectable);
    // With SignalSelectableDeleted, for a selectable let go of alone
    // (UnregisterSelectable): a listener that takes the others together from
    // SignalSelectablesDeleted connects to these two. While nothing is
    // connected to SignalSelectableDeleted, UnregisterSelectablesOfItems
    // tells of its selectables in the batch only.
    void SignalSelectableDeletedAlone(ISelectable* pSelectable);
    // After UnregisterSelectablesOfItems told of each of its selectables
    // (all of the simulation) through SignalSelectableDeleted: those of them
    // still listed, in that
    // order, once, while still listed (the docks take them in one call:
    // a hundred thousand signals reaching thirty docks each held a Cancel
    // or a close for half a second).
    void SignalSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables);
    void SignalSelectableDoubleClicked(ISelectable* pSelectable);
    void SignalSelectableDoubleClicked(QVector<ISelectable*> qSelectables);
    void SignalUpdateSelectable(ISelectable* pSelectable);
    // A drawable of the selectable built its bounds, often while the view
    // paints: listeners that act on the new extent defer their work.
    void SignalSelectableBoundsBuilt(ISelectable* pSelectable);
    void SignalSelectableDisplayOnNodes(ISelectable* pSelectable);
    void SignalSelectionChanged(qlonglong nViewId, qlonglong nSimulationId);

private:
    CSelectableManager();
    ~CSelectableManager() override;
    // The lower (or upper) corner over the selectables of the ids.
    DVector3D Corner(const QVector<qint64>& qIds, DVector3D (ISelectable::*fnCorner)() const, bool bMax) const;
    // Answers the items' questions about their selectables (core/itemservices.h)
    // while the manager lives.
    void InstallItemServices();
    int ViewIndex(qint64 nViewId) const;
    static bool MaskMatches(qint64 nOwn, qint64 nMask);
    void Refresh(qint64 nViewId, qint64 nSimulationId) const;
    // The selectables of one item in one view, in the order of the view's
    // list (simulation -1) or of the simulation's list; null when none.
    const QList<ISelectable*>* ItemSelectables(int nView, qint64 nSimulationId, qint64 nItemId) const;
    // Rebuilds one item's entries of a view's index from the lists.
    void ReindexItem(int nView, qint64 nItemId);

    // The selected ones of a view's list (simulation -1: the view's whole
    // list), in its order, as found in the list they share while it does not
    // change, under a count of selection changes: the questions a click
    // asks of the selection (the commands' states, the docks) walked a list
    // of a hundred thousand selectables each.
    struct SSelectedOfList
    {
        qint64 m_nViewId = -1;
        qint64 m_nSimulationId = -1;
        QList<ISelectable*> m_qList;
        quint64 m_nChanges = 0;
        QList<ISelectable*> m_qSelected;
        // Their places in the list.
        QVector<int> m_qSelectedAt;
    };
    mutable QVector<SSelectedOfList> m_qSelectedOfLists;
    mutable QMutex m_qSelectedMutex;
    mutable std::atomic<bool> m_bSelectedOfListsKept{false};
    QList<ISelectable*> SelectedOfList(qint64 nViewId, qint64 nSimulationId) const;
    // Keeps the list's selected ones as none while none is selected.
    void NoteNoneSelected(qint64 nViewId, qint64 nSimulationId) const;
    // Brings the kept selected ones of a list up to nChanges from the
    // selectables whose selection changed since, when those are few and
    // known; false when the list is to be walked.
    static bool UpdateSelectedOfList(SSelectedOfList& s, quint64 nChanges);
    // A kept entry for the list of the view and simulation (the oldest of
    // eight let go of); the caller holds m_qSelectedMutex.
    SSelectedOfList& NewSelectedOfList(qint64 nViewId, qint64 nSimulationId) const;
    // Lets go of the kept lists before a list changes: a list shared with
    // the kept copy would be copied whole by each registration.
    void ForgetSelectedOfLists();

    ISelectable* m_pCurrent = nullptr;
    QVector<qint64> m_qViewIds;
    QVector<QList<ISelectable*>> m_qFlatLists;          // per view, registration order
    QVector<TNarrowIdList<ISelectable*>> m_qFlatIds;    // parallel to the flat lists (ids at registration)
    QVector<QVector<qint64>> m_qSimulationIds;          // per view
    QVector<QVector<QList<ISelectable*>>> m_qSimulationLists; // per view and simulation, ascending ids
    // How many flat lists hold each selectable: nearly every selectable is
    // in one, kept in a set (a place of one pointer); the few in more than
    // one are counted in a map of their own. Kept while the manager has
    // more than one view (ListedCountsKept): with one view the selectables
    // listed are those of its flat set, each once, and the view's set
    // answers (a view is never taken out, so the counts start with a copy
    // of that set when the second view comes).
    class CListedCounts
    {
    public:
        int size() const { return m_qOnce.size() + m_qMore.size(); }
        void reserve(int n) { m_qOnce.reserve(n); }
        bool contains(ISelectable* p) const { return m_qOnce.contains(p) || m_qMore.contains(p); }
        // One list more holds p.
        void Add(ISelectable* p)
        {
            if (m_qMore.contains(p)) {
                ++m_qMore.insert(p);
            } else if (!m_qOnce.insert(p)) {
                m_qOnce.remove(p);
                m_qMore.insert(p) = 2;
            }
        }
        // One list fewer holds p; none left, it is no longer counted.
        void Drop(ISelectable* p)
        {
            if (!m_qMore.contains(p)) {
                m_qOnce.remove(p);
            } else if (--m_qMore.insert(p) == 1) {
                m_qMore.remove(p);
                m_qOnce.insert(p);
            }
        }
        void remove(ISelectable* p)
        {
            m_qOnce.remove(p);
            m_qMore.remove(p);
        }
        // Counts of one each, for the members of qOnce (and none else).
        void StartWith(const TPointerSet<ISelectable*>& qOnce)
        {
            m_qOnce = qOnce;
            m_qMore.clear();
        }

    private:
        TPointerSet<ISelectable*> m_qOnce;
        TPointerMap<ISelectable*, int> m_qMore; // counts of 2 and more
    };
    CListedCounts m_qListedViews;
    bool ListedCountsKept() const { return m_qViewIds.size() > 1; }
    QHash<QPair<qint64, qint64>, int> m_qReserved;             // per view and simulation: GetReserved
    // Per view: the selectables of each item id, in list order, for the
    // view's flat list and parallel to its simulation lists; and which
    // selectables the flat list holds.
    // While a view lists the selectables of one simulation (a large case),
    // its flat list and item index and those of the simulation hold the same
    // entries: they then share their blocks (copies of one another, as Qt's
    // containers share), which a registration or removal changes once for
    // both. Any other change makes them lists of their own (copy on write).
    using ItemIndex = QHash<qint64, QList<ISelectable*>>;
    struct SViewIndex
    {
        TPointerSet<ISelectable*> m_qFlatMembers;
        ItemIndex m_qFlatItems;
        QVector<ItemIndex> m_qSimulationItems;
    };
    QVector<SViewIndex> m_qViewIndexes;
    const QList<ISelectable*> m_qEmpty;
    // Bulk deletion: open scopes, the selectables of the scopes open now in
    // the order they were let go of, and every selectable whose bulk
    // deletion is still to run (of this batch and of batches posted).
    int m_nBulkScopes = 0;
    // UnregisterSelectable calls so far: a bulk unregistration sees whether
    // its listeners let go of selectables themselves.
    qint64 m_nSingleUnregistrations = 0;
    ISelectable* m_pBatchTold = nullptr;
    QVector<ISelectable*> m_qBulkBatch;
    TPointerSet<ISelectable*> m_qBulkPending;
    // The selectables of the scopes closed, in order, still to be deleted
    // from m_nBulkNext on; the slice posted for them (null when none is);
    // whether the rest go at once (the application quits).
    QVector<ISelectable*> m_qBulkQueue;
    int m_nBulkNext = 0;
    QObject* m_pBulkSlice = nullptr;
    // The selectables whose DeleteLater is posted, each with the number of
    // its posting (a later selectable at the same address has another).
    QHash<const ISelectable*, quint64> m_qDeferred;
    quint64 m_nDeferrals = 0;
    friend class CDeferredSelectableDeletion;
    bool m_bBulkAtOnce = false;
    bool m_bQuitHooked = false;
    static int s_nBulkSliceMilliseconds;
    // Deletes a slice of the queue (all of it when m_bBulkAtOnce), then
    // posts the next slice when some are left.
    void RunBulkSlice();
    // Posts a slice when none is posted and some are left.
    void PostBulkSlice();
    // Deletes what is left of the queue now.
    void FinishBulkDeletions();
    friend class CBulkDeletionSlice;
};
