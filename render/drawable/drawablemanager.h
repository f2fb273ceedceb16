#pragma once
// The process-wide registry of live drawables, by view and by (view,
// simulation), in registration order. It never owns a drawable.

#include "core/narrowids.h"
#include "core/pointerhash.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <utility>
#include <vector>
#include <QVector>

class IDrawable;

class CDrawableManager
{
public:
    static CDrawableManager* Instance();
    virtual ~CDrawableManager();

    void Register(qint64 nViewId, qint64 nSimulationId, IDrawable* pDrawable);
    // As Register, for a drawable made with an id reserved earlier
    // (CDrawable::CMadeWithId): the lists hold it where its id stands among
    // theirs, where it would stand had it been made then. Placed when the
    // lists are next read, all such drawables in one walk of each list.
    void RegisterInIdOrder(qint64 nViewId, qint64 nSimulationId, IDrawable* pDrawable);
    // Room for nMore registrations in the lists that exist (the view's and
    // the simulation's once they hold a drawable), so that making many
    // drawables at once does not grow them step by step. Changes no list.
    void Reserve(qint64 nViewId, qint64 nSimulationId, int nMore);
    // For a drawable that may be deleted right after (its destructor's).
    void Unregister(IDrawable* pDrawable);
    // For a drawable that lives on at least until the lists are next read or
    // it is deleted, which then takes it out first (TakeOutWithdrawn): a mark
    // on the drawable, and one walk of the lists for all marked together.
    void Withdraw(IDrawable* pDrawable);
    // A withdrawn drawable being deleted: the lists let it go first.
    void TakeOutWithdrawn(IDrawable* pDrawable) const;
    // How many drawables were unregistered so far: a pointer kept while it
    // does not change still names a live drawable.
    quint64 GetUnregisterCount() const { return m_nUnregistered; }
    // As GetUnregisterCount, for the drawables of one view (a pointer kept
    // from that view's lists): one view's churn leaves another's be.
    quint64 GetUnregisterCount(qint64 nViewId) const;
    // Room for nMore Withdraw calls before the lists are next read.
    void ReserveRemovals(int nMore);

    // While one lives (they nest), drawables let go of (IDrawable::Destroy)
    // are deleted together when the outermost ends instead of one posted
    // deletion each; for code that deletes many at a time from the event
    // loop (CSelectableManager::CBulkDeletion). A drawable deleted directly
    // meanwhile is left out.
    class CBulkDeletion
    {
    public:
        CBulkDeletion();
        ~CBulkDeletion();
        CBulkDeletion(const CBulkDeletion&) = delete;
        CBulkDeletion& operator=(const CBulkDeletion&) = delete;
    };
    // False when no bulk deletion is open: the caller deletes the drawable
    // later itself.
    bool DeleteInBulk(IDrawable* pDrawable);
    // Called by a drawable's destructor.
    void ForgetBulkDeletion(IDrawable* pDrawable)
    {
        if (m_bulkPending.size() > 0)
            m_bulkPending.remove(pDrawable);
    }
    void MoveToView(IDrawable* pDrawable, qint64 nViewId);
    // Simulation id -1: every drawable of the view. The list is the
    // manager's own: copy it before registering or unregistering while walking it.
    const QVector<IDrawable*>& GetDrawables(qint64 nViewId, qint64 nSimulationId) const;
    IDrawable* GetDrawable(qint64 nDrawableId) const;
    QVector<IDrawable*> GetDrawablesUsingVariable(qint64 nVariableId) const;
    const QVector<qint64>& GetViewIds() const { return m_viewIds; }
    const QVector<qint64> GetSimulationIds(qint64 nViewId) const;

    // Drawables with work put off until their view is idle
    // (IDrawable::BuildLateLists): the view takes them after a frame.
    void RequestLateBuild(IDrawable* pDrawable);
    bool HasLateBuilds(qint64 nViewId) const;
    // The view's drawables still registered; they leave the list.
    QVector<IDrawable*> TakeLateBuilds(qint64 nViewId);

private:
    // Answers the variables' questions about the drawables that use them
    // (solution/variableservices.h) while the manager lives.
    CDrawableManager();

    // Takes the drawables let go of out of every list.
    void RemovePending() const;
    // Puts the drawables registered in id order since the last read where
    // their ids stand (after RemovePending).
    void PlaceInIdOrder() const;
    // Lets the lists of equal contents share one block again.
    void ShareEqualLists();
    void RemoveNow(IDrawable* pDrawable);

    // Drawables let go of by Unregister (perhaps deleted since) and not yet
    // taken out of the lists, with the number of registrations to take out;
    // read by pointer only.
    TPointerMap<IDrawable*, int> m_pendingRemovals;
    // Drawables withdrawn (Withdraw) and not yet taken out, once each; the
    // number each takes out is its own mark.
    QVector<IDrawable*> m_withdrawn;
    int m_nRepeatedRemovals = 0;        // drawables let go of more than once
    quint64 m_nUnregistered = 0;
    // Per view id of the drawables let go of; while a drawable was ever
    // registered in a view other than its own, every view answers the
    // count of all.
    std::vector<std::pair<qint64, quint64>> m_unregisteredPerView;
    bool m_bListedElsewhere = false;
    void CountUnregistered(const IDrawable* pDrawable);
    bool m_bRegisteredTwice = false;    // a drawable listed twice since the lists were last empty
    QVector<IDrawable*> m_emptyList;
    // While one view shows one simulation and each drawable is registered
    // once (a large case), the view's list, the simulation's and the
    // registry's own hold the same drawables in the same order: they then
    // share one block (copies of one another, as Qt's containers share),
    // which a registration grows once for all three. Any other change makes
    // them lists of their own (copy on write); a removal shares the equal
    // ones again.
    QVector<qint64> m_viewIds;
    QVector<QVector<IDrawable*>> m_viewDrawables;
    // The same drawables as m_viewDrawables, for the membership test of
    // registering (a view can hold a hundred thousand drawables): each
    // drawable listed in one view only is marked on itself
    // (IDrawable::m_nListedView) and held in no set; the sets hold the
    // others (a drawable of several views, a view past the marks' room).
    QVector<TPointerSet<IDrawable*>> m_viewDrawableSets;
    // Whether view v's list holds the drawable (a live one).
    bool InView(int v, const IDrawable* pDrawable) const;
    // Notes that view v's list now holds it (it held it not).
    void ListInView(int v, IDrawable* pDrawable);
    // Notes that view v's list no longer holds it: true when it did.
    bool UnlistFromView(int v, IDrawable* pDrawable);
    QVector<QVector<qint64>> m_viewSimulationIds;
    QVector<QVector<QVector<IDrawable*>>> m_viewSimulationDrawables;
    // The ids the drawables had when they were registered, beside the
    // registry's list (in 32 bits where they fit).
    TNarrowIdList<IDrawable*> m_drawableIds;
    QVector<IDrawable*> m_drawables;
    // The drawables registered in id order and not yet placed (by pointer:
    // one let go of meanwhile has left the lists, and only entries found in
    // them are placed).
    TPointerSet<IDrawable*> m_inIdOrder;
    // Each late build asked for, with the drawable's view then.
    QVector<QPair<IDrawable*, qint64>> m_lateBuilds;
    // Bulk deletion: open scopes, the drawables let go of in them in order,
    // and those still to be deleted.
    int m_nBulkScopes = 0;
    QVector<IDrawable*> m_bulkDrawables;
    TPointerSet<IDrawable*> m_bulkPending;
};
