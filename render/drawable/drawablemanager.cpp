#include "render/drawable/drawablemanager.h"

#include "render/drawable/drawable.h"
#include "solution/variableservices.h"

#include <algorithm>

CDrawableManager* CDrawableManager::Instance()
{
    static CDrawableManager s_qManager;
    return &s_qManager;
}

CDrawableManager::CDrawableManager()
{
    VariableServices().m_fnTouchDrawables = [this](qint64 nVariableId, bool bDetach) {
        QList<qint64> qViews;
        for (IDrawable* pDrawable : GetDrawablesUsingVariable(nVariableId)) {
            if (bDetach) {
                if (pDrawable->GetScalarVariableId() == nVariableId)
                    pDrawable->SetScalarVariableId(-1);
                if (pDrawable->GetVectorVariableId() == nVariableId)
                    pDrawable->SetVectorVariableId(-1);
                if (pDrawable->GetThresholdVariableId() == nVariableId)
                    pDrawable->SetThresholdVariableId(-1);
            } else {
                pDrawable->Invalidate();
            }
            if (!qViews.contains(pDrawable->GetViewId()))
                qViews.append(pDrawable->GetViewId());
        }
        return qViews;
    };
}

CDrawableManager::~CDrawableManager()
{
    VariableServices().m_fnTouchDrawables = nullptr;
}

void CDrawableManager::Register(qint64 nViewId, qint64 nSimulationId, IDrawable* pDrawable)
{
    // A new drawable can live where one let go of still stands in the lists.
    RemovePending();
    if (pDrawable->GetViewId() != nViewId)
        m_bListedElsewhere = true;
    int v = m_viewIds.indexOf(nViewId);
    if (v < 0) {
        m_viewIds.append(nViewId);
        m_viewDrawables.append(QVector<IDrawable*>());
        m_viewDrawableSets.append(TPointerSet<IDrawable*>());
        m_viewSimulationIds.append(QVector<qint64>());
        m_viewSimulationDrawables.append(QVector<QVector<IDrawable*>>());
        v = m_viewIds.size() - 1;
    }
    int s = m_viewSimulationIds[v].indexOf(nSimulationId);
    if (s < 0) {
        m_viewSimulationIds[v].append(nSimulationId);
        m_viewSimulationDrawables[v].append(QVector<IDrawable*>());
        s = m_viewSimulationIds[v].size() - 1;
    }
    QVector<IDrawable*>& qView = m_viewDrawables[v];
    QVector<IDrawable*>& qSimulation = m_viewSimulationDrawables[v][s];
    // Lists that hold nothing yet take the block of the registry's list
    // (its room reserved), so that they start out sharing it (see the
    // header, at m_viewIds).
    if (qView.isEmpty() && m_drawables.isEmpty())
        qView = m_drawables;
    if (qSimulation.isEmpty() && qView.isEmpty())
        qSimulation = qView;
    const bool bSimulationShares = qSimulation.isSharedWith(qView);
    const bool bRegistryShares = m_drawables.isSharedWith(qView);
    // The list grows only for a drawable new to the view.
    const bool bNewToView = !InView(v, pDrawable);
    if (bNewToView) {
        ListInView(v, pDrawable);
        // The lists that share the view's block let go of it while it grows
        // (else it would be copied), and take it again after.
        if (bSimulationShares)
            qSimulation = QVector<IDrawable*>();
        if (bRegistryShares)
            m_drawables = QVector<IDrawable*>();
        qView.append(pDrawable);
    } else {
        m_bRegisteredTwice = true;
    }
    for (int w = 0; w < m_viewIds.size() && !m_bRegisteredTwice; ++w)
        if (w != v && InView(w, pDrawable))
            m_bRegisteredTwice = true;
    const qint64 nId = pDrawable->GetId();
    if (bNewToView && bSimulationShares)
        qSimulation = qView;
    else
        qSimulation.append(pDrawable);
    if (bNewToView && bRegistryShares)
        m_drawables = qView;
    else
        m_drawables.append(pDrawable);
    m_drawableIds.append(pDrawable, nId);
}

void CDrawableManager::RegisterInIdOrder(qint64 nViewId, qint64 nSimulationId, IDrawable* pDrawable)
{
    Register(nViewId, nSimulationId, pDrawable);
    m_inIdOrder.insert(pDrawable);
}

namespace {

// Moves the entries of qList that qPlaced holds to where their ids stand:
// each goes before the first other entry of a larger id, in id order among
// themselves; the others keep their order. pIds, if given, runs beside
// qList with the entries' ids.
void PlaceEntriesInIdOrder(QVector<IDrawable*>& qList, TNarrowIdList<IDrawable*>* pIds,
                           const TPointerSet<IDrawable*>& qPlaced)
{
    std::vector<std::pair<qint64, IDrawable*>> qMoved;
    for (IDrawable* p : qAsConst(qList))
        if (qPlaced.contains(p))
            qMoved.emplace_back(p->GetId(), p);
    if (qMoved.empty())
        return;
    std::stable_sort(qMoved.begin(), qMoved.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<IDrawable*> qOut;
    TNarrowIdList<IDrawable*> qOutIds;
    qOut.reserve(qList.size());
    if (pIds)
        qOutIds.reserve(qList.size());
    size_t j = 0;
    const auto fnPut = [&](IDrawable* p, qint64 nId) {
        qOut.append(p);
        if (pIds)
            qOutIds.append(p, nId);
    };
    for (int i = 0; i < qList.size(); ++i) {
        IDrawable* p = qList[i];
        if (qPlaced.contains(p))
            continue;
        const qint64 nId = pIds ? pIds->at(i, p) : p->GetId();
        for (; j < qMoved.size() && qMoved[j].first < nId; ++j)
            fnPut(qMoved[j].second, qMoved[j].first);
        fnPut(p, nId);
    }
    for (; j < qMoved.size(); ++j)
        fnPut(qMoved[j].second, qMoved[j].first);
    qList = qOut;
    if (pIds)
        *pIds = qOutIds;
}

} // namespace

void CDrawableManager::PlaceInIdOrder() const
{
    if (m_inIdOrder.size() == 0)
        return;
    RemovePending();
    CDrawableManager& m = const_cast<CDrawableManager&>(*this);
    for (int v = 0; v < m.m_viewIds.size(); ++v) {
        PlaceEntriesInIdOrder(m.m_viewDrawables[v], nullptr, m.m_inIdOrder);
        for (QVector<IDrawable*>& qSimulation : m.m_viewSimulationDrawables[v])
            PlaceEntriesInIdOrder(qSimulation, nullptr, m.m_inIdOrder);
    }
    PlaceEntriesInIdOrder(m.m_drawables, &m.m_drawableIds, m.m_inIdOrder);
    m.m_inIdOrder.clear();
    m.ShareEqualLists();
}

void CDrawableManager::Reserve(qint64 nViewId, qint64 nSimulationId, int nMore)
{
    RemovePending();
    if (nMore <= 0)
        return;
    m_drawableIds.reserve(m_drawableIds.size() + nMore);
    const int v = m_viewIds.indexOf(nViewId);
    if (v < 0) {
        m_drawables.reserve(m_drawables.size() + nMore);
        return;
    }
    QVector<IDrawable*>& qView = m_viewDrawables[v];
    const int s = m_viewSimulationIds[v].indexOf(nSimulationId);
    QVector<IDrawable*>* pSimulation = s < 0 ? nullptr : &m_viewSimulationDrawables[v][s];
    // Shared lists are given their room once, in the block they share.
    const bool bRegistryShares = m_drawables.isSharedWith(qView);
    const bool bSimulationShares = pSimulation && pSimulation->isSharedWith(qView);
    if (bRegistryShares)
        m_drawables = QVector<IDrawable*>();
    else
        m_drawables.reserve(m_drawables.size() + nMore);
    if (bSimulationShares)
        *pSimulation = QVector<IDrawable*>();
    qView.reserve(qView.size() + nMore);
    if (bRegistryShares)
        m_drawables = qView;
    if (bSimulationShares)
        *pSimulation = qView;
    else if (pSimulation)
        pSimulation->reserve(pSimulation->size() + nMore);
}

void CDrawableManager::Unregister(IDrawable* pDrawable)
{
    // A simulation closing lets go of every drawable it made, one at a time:
    // searching and shifting the lists for each would cost the square of
    // their number. The drawable is taken out of them all in one walk, the
    // next time the lists are read or a drawable is registered again.
    CountUnregistered(pDrawable);
    // Every view lets go of it at the next walk (RemovePending), which is
    // before any view's holding is asked again; by then the drawable may be
    // gone, so its mark goes now.
    pDrawable->m_nListedView = 0;
    bool bNew = false;
    const int nCount = ++m_pendingRemovals.insert(pDrawable, &bNew);
    if (nCount + pDrawable->m_nPendingWithdrawals == 2)
        ++m_nRepeatedRemovals;
}

void CDrawableManager::Withdraw(IDrawable* pDrawable)
{
    // As Unregister, with the count on the drawable itself: a bulk removal
    // withdraws a million drawables, and the walk reads each entry's mark.
    CountUnregistered(pDrawable);
    const int* pCount = m_pendingRemovals.isEmpty() ? nullptr : m_pendingRemovals.find(pDrawable);
    if (++pDrawable->m_nPendingWithdrawals + (pCount ? *pCount : 0) == 2)
        ++m_nRepeatedRemovals;
    if (pDrawable->m_nPendingWithdrawals == 1)
        m_withdrawn.append(pDrawable);
}

void CDrawableManager::CountUnregistered(const IDrawable* pDrawable)
{
    ++m_nUnregistered;
    const qint64 nViewId = pDrawable->GetViewId();
    for (auto& e : m_unregisteredPerView)
        if (e.first == nViewId) {
            ++e.second;
            return;
        }
    m_unregisteredPerView.emplace_back(nViewId, 1);
}

quint64 CDrawableManager::GetUnregisterCount(qint64 nViewId) const
{
    if (m_bListedElsewhere)
        return m_nUnregistered;
    for (const auto& e : m_unregisteredPerView)
        if (e.first == nViewId)
            return e.second;
    return 0;
}

void CDrawableManager::TakeOutWithdrawn(IDrawable* pDrawable) const
{
    if (pDrawable->m_nPendingWithdrawals > 0)
        RemovePending();
}

void CDrawableManager::ReserveRemovals(int nMore)
{
    if (nMore <= 0)
        return;
    m_withdrawn.reserve(m_withdrawn.size() + nMore);
}

CDrawableManager::CBulkDeletion::CBulkDeletion()
{
    ++Instance()->m_nBulkScopes;
}

CDrawableManager::CBulkDeletion::~CBulkDeletion()
{
    CDrawableManager* pManager = Instance();
    if (pManager->m_nBulkScopes > 1) {
        --pManager->m_nBulkScopes;
        return;
    }
    // Still open while the drawables go, so that those they let go of join.
    QVector<IDrawable*>& qList = pManager->m_bulkDrawables;
    for (int i = 0; i < qList.size(); ++i)
        if (pManager->m_bulkPending.remove(qList[i]))
            delete qList[i];
    qList.clear();
    --pManager->m_nBulkScopes;
}

bool CDrawableManager::DeleteInBulk(IDrawable* pDrawable)
{
    if (m_nBulkScopes == 0)
        return false;
    if (m_bulkPending.insert(pDrawable))
        m_bulkDrawables.append(pDrawable);
    return true;
}

bool CDrawableManager::InView(int v, const IDrawable* pDrawable) const
{
    return pDrawable->m_nListedView == v + 1 || m_viewDrawableSets[v].contains(const_cast<IDrawable*>(pDrawable));
}

void CDrawableManager::ListInView(int v, IDrawable* pDrawable)
{
    if (pDrawable->m_nListedView == 0 && v < IDrawable::MostListedView)
        pDrawable->m_nListedView = quint8(v + 1);
    else
        m_viewDrawableSets[v].insert(pDrawable);
}

bool CDrawableManager::UnlistFromView(int v, IDrawable* pDrawable)
{
    if (pDrawable->m_nListedView == v + 1) {
        pDrawable->m_nListedView = 0;
        return true;
    }
    return m_viewDrawableSets[v].remove(pDrawable);
}

void CDrawableManager::RemoveNow(IDrawable* pDrawable)
{
    for (int v = 0; v < m_viewIds.size(); ++v) {
        if (UnlistFromView(v, pDrawable))
            m_viewDrawables[v].removeOne(pDrawable);
        for (int s = m_viewSimulationIds[v].size() - 1; s >= 0; --s) {
            QVector<IDrawable*>& qList = m_viewSimulationDrawables[v][s];
            const int i = qList.indexOf(pDrawable);
            if (i < 0)
                continue;
            qList.remove(i);
            if (qList.isEmpty()) {
                m_viewSimulationDrawables[v].remove(s);
                m_viewSimulationIds[v].remove(s);
            }
            break;
        }
    }
    const int i = m_drawables.indexOf(pDrawable);
    if (i < 0)
        return;
    m_drawables.remove(i);
    m_drawableIds.remove(i);
}

void CDrawableManager::RemovePending() const
{
    if (m_pendingRemovals.isEmpty() && m_withdrawn.isEmpty())
        return;
    CDrawableManager& m = const_cast<CDrawableManager&>(*this);
    // Each let-go takes out one registration, as a removal at once would:
    // from each view, the first entry in the last of its simulations that
    // holds it, and the first entry of the registry's own list.
    // An entry let go of by Unregister may name a deleted drawable: it is
    // looked up by pointer before any entry's mark is read. A withdrawn
    // drawable is alive until it is taken out (TakeOutWithdrawn).
    const TPointerMap<IDrawable*, int>& qUnregistered = m.m_pendingRemovals;
    const bool bUnregistered = !qUnregistered.isEmpty();
    const auto fnGoes = [&qUnregistered, bUnregistered](IDrawable* p) {
        return (bUnregistered && qUnregistered.contains(p)) || p->m_nPendingWithdrawals > 0;
    };
    using Counts = TPointerMap<IDrawable*, int>;
    // Each walk reads the mark of drawables far apart in memory, and waited
    // at each: the one this many entries on is fetched ahead (a fetch of a
    // deleted drawable's address reads nothing).
    constexpr int FetchAheadEntries = 8;
    const auto fnFetchAhead = [](const QVector<IDrawable*>& qList, int i) {
#if defined(__GNUC__) || defined(__clang__)
        if (i + FetchAheadEntries < qList.size())
            __builtin_prefetch(qList[i + FetchAheadEntries]);
#else
        Q_UNUSED(qList);
        Q_UNUSED(i);
#endif
    };
    // Keeps the entries (and their ids) for which fGoes says no, in order.
    const auto fnCompact = [&fnFetchAhead](QVector<IDrawable*>& qList, TNarrowIdList<IDrawable*>* pIds,
                                           auto fGoes) {
        int n = 0;
        for (int i = 0; i < qList.size(); ++i) {
            fnFetchAhead(qList, i);
            if (fGoes(qList[i]))
                continue;
            qList[n] = qList[i];
            if (pIds)
                pIds->take(n, i);
            ++n;
        }
        qList.resize(n);
        if (pIds)
            pIds->resize(n);
    };
    // Each entry spends one of its drawable's counts.
    const auto fnKeep = [&fnCompact](QVector<IDrawable*>& qList, TNarrowIdList<IDrawable*>* pIds, Counts& qLeft) {
        fnCompact(qList, pIds, [&qLeft](IDrawable* p) {
            const int* pLeft = qLeft.find(p);
            if (!pLeft || *pLeft <= 0)
                return false;
            --const_cast<int&>(*pLeft);
            return true;
        });
    };
    // When no drawable was registered twice and each was let go of once
    // (the rule), every entry of a let-go drawable goes: no counts to spend.
    const bool bOnce = m.m_nRepeatedRemovals == 0 && !m.m_bRegisteredTwice;
    // Otherwise the counts of both kinds of let-go, copied for each walk.
    Counts qCounts;
    if (!bOnce) {
        qCounts = qUnregistered;
        for (IDrawable* p : qAsConst(m.m_withdrawn)) {
            bool bNew = false;
            int& nCount = qCounts.insert(p, &bNew);
            nCount += p->m_nPendingWithdrawals;
        }
    }
    // bMarksReset: the last walk reset every withdrawn drawable's mark.
    const auto fnDone = [&m, &fnFetchAhead](bool bMarksReset) {
        for (int i = 0; !bMarksReset && i < m.m_withdrawn.size(); ++i) {
            fnFetchAhead(m.m_withdrawn, i);
            m.m_withdrawn[i]->m_nPendingWithdrawals = 0;
        }
        m.m_withdrawn.clear();
        m.m_pendingRemovals.clear();
        m.m_nRepeatedRemovals = 0;
    };
    // A late build asked for by a drawable let go of is forgotten now: the
    // drawable may be gone by the time the view takes its late builds.
    if (!m.m_lateBuilds.isEmpty()) {
        QVector<QPair<IDrawable*, qint64>> qKept;
        for (const QPair<IDrawable*, qint64>& q : qAsConst(m.m_lateBuilds))
            if (!fnGoes(q.first))
                qKept.append(q);
        m.m_lateBuilds = qKept;
    }
    // Every registered drawable let go of (a closing case, or a restore that
    // takes out all there is), each registered once: every list empties, and
    // one walk of the registry's own list tells so.
    const auto fnAllGo = [&] {
        for (int i = 0; i < m.m_drawables.size(); ++i) {
            fnFetchAhead(m.m_drawables, i);
            if (!fnGoes(m.m_drawables[i]))
                return false;
        }
        return true;
    };
    if (bOnce && qUnregistered.size() + m.m_withdrawn.size() >= m.m_drawables.size() && fnAllGo()) {
        for (int v = 0; v < m.m_viewIds.size(); ++v) {
            // The simulations' lists go first, and a view's list that shares
            // the registry's block lets go of it: a clear of a shared list
            // would copy it first.
            m.m_viewSimulationIds[v].clear();
            m.m_viewSimulationDrawables[v].clear();
            if (m.m_viewDrawables[v].isSharedWith(m.m_drawables))
                m.m_viewDrawables[v] = QVector<IDrawable*>();
            else
                m.m_viewDrawables[v].clear();
            m.m_viewDrawableSets[v] = TPointerSet<IDrawable*>();
        }
        // The withdrawn ones live on until they are deleted (those let go of
        // by Unregister lost their marks then).
        for (IDrawable* p : qAsConst(m.m_withdrawn))
            p->m_nListedView = 0;
        m.m_drawables.clear();
        m.m_drawableIds.clear();
        fnDone(false);
        m.m_bRegisteredTwice = false;
        return;
    }
    for (int v = 0; v < m.m_viewIds.size(); ++v) {
        // The view's list holds each drawable once; the view's set loses
        // those that go, or is rebuilt from what stays when that is less.
        QVector<IDrawable*>& qView = m.m_viewDrawables[v];
        TPointerSet<IDrawable*>& qSet = m.m_viewDrawableSets[v];
        // At most every drawable let go of leaves it: when that is more
        // than what would stay, the set is rebuilt from what stays, and no
        // walk of the list counts them first.
        const int nGoneAtMost =
            int(qMin<qint64>(qView.size(), qint64(m.m_withdrawn.size()) + qint64(qUnregistered.size())));
        if (nGoneAtMost > 0) {
            const bool bRebuild = qView.size() - nGoneAtMost < nGoneAtMost;
            const int nBefore = qView.size();
            // One let go of by Unregister may be gone: only its pointer is
            // read. A withdrawn one lives, and loses its mark.
            fnCompact(qView, nullptr, [&](IDrawable* p) {
                if (bUnregistered && qUnregistered.contains(p)) {
                    if (!bRebuild)
                        qSet.remove(p);
                    return true;
                }
                if (p->m_nPendingWithdrawals <= 0)
                    return false;
                if (p->m_nListedView == v + 1)
                    p->m_nListedView = 0;
                else if (!bRebuild)
                    qSet.remove(p);
                return true;
            });
            if (bRebuild && qView.size() != nBefore) {
                qSet = TPointerSet<IDrawable*>();
                for (IDrawable* p : qAsConst(qView))
                    if (p->m_nListedView != v + 1)
                        qSet.insert(p);
            }
        }
        Counts qLeft;
        if (!bOnce)
            qLeft = qCounts;
        for (int s = m.m_viewSimulationIds[v].size() - 1; s >= 0; --s) {
            if (bOnce)
                fnCompact(m.m_viewSimulationDrawables[v][s], nullptr, fnGoes);
            else
                fnKeep(m.m_viewSimulationDrawables[v][s], nullptr, qLeft);
            if (m.m_viewSimulationDrawables[v][s].isEmpty()) {
                m.m_viewSimulationDrawables[v].remove(s);
                m.m_viewSimulationIds[v].remove(s);
            }
        }
    }
    // The registry's list holds each drawable once: its walk resets the
    // marks of the withdrawn ones it takes out, and when that is all of
    // them no walk of the withdrawn follows.
    int nMarksReset = 0;
    if (bOnce)
        fnCompact(m.m_drawables, &m.m_drawableIds, [&](IDrawable* p) {
            if (bUnregistered && qUnregistered.contains(p))
                return true;
            if (p->m_nPendingWithdrawals <= 0)
                return false;
            p->m_nPendingWithdrawals = 0;
            ++nMarksReset;
            return true;
        });
    else
        fnKeep(m.m_drawables, &m.m_drawableIds, qCounts);
    fnDone(bOnce && nMarksReset == m.m_withdrawn.size());
    if (m.m_drawables.isEmpty())
        m.m_bRegisteredTwice = false;
    m.ShareEqualLists();
}

void CDrawableManager::ShareEqualLists()
{
    // The walks above gave each list a block of its own; those left equal
    // share one again.
    bool bRegistryShares = false;
    for (int v = 0; v < m_viewIds.size(); ++v) {
        QVector<IDrawable*>& qView = m_viewDrawables[v];
        if (qView.isEmpty())
            continue;
        for (QVector<IDrawable*>& qSimulation : m_viewSimulationDrawables[v])
            if (!qSimulation.isSharedWith(qView) && qSimulation == qView)
                qSimulation = qView;
        if (!bRegistryShares && (m_drawables.isSharedWith(qView) || m_drawables == qView)) {
            m_drawables = qView;
            bRegistryShares = true;
        }
    }
}

void CDrawableManager::MoveToView(IDrawable* pDrawable, qint64 nViewId)
{
    RemovePending();
    RemoveNow(pDrawable);
    // The view it leaves lets go of it: what that view keeps of it (batch
    // runs, pending compiles) must not outlive it.
    CountUnregistered(pDrawable);
    pDrawable->SetViewId(nViewId);
    Register(nViewId, pDrawable->GetSimulationId(), pDrawable);
}

const QVector<IDrawable*>& CDrawableManager::GetDrawables(qint64 nViewId, qint64 nSimulationId) const
{
    RemovePending();
    PlaceInIdOrder();
    const int v = m_viewIds.indexOf(nViewId);
    if (v < 0)
        return m_emptyList;
    if (nSimulationId == -1)
        return m_viewDrawables[v];
    const int s = m_viewSimulationIds[v].indexOf(nSimulationId);
    return s < 0 ? m_emptyList : m_viewSimulationDrawables[v][s];
}

void CDrawableManager::RequestLateBuild(IDrawable* pDrawable)
{
    const QPair<IDrawable*, qint64> q(pDrawable, pDrawable->GetViewId());
    if (!m_lateBuilds.contains(q))
        m_lateBuilds.append(q);
}

bool CDrawableManager::HasLateBuilds(qint64 nViewId) const
{
    for (const QPair<IDrawable*, qint64>& q : m_lateBuilds)
        if (q.second == nViewId)
            return true;
    return false;
}

QVector<IDrawable*> CDrawableManager::TakeLateBuilds(qint64 nViewId)
{
    // Drawables let go of since they asked leave the view's set first.
    RemovePending();
    QVector<IDrawable*> qOut;
    QVector<QPair<IDrawable*, qint64>> qKept;
    for (const QPair<IDrawable*, qint64>& q : qAsConst(m_lateBuilds)) {
        if (q.second != nViewId) {
            qKept.append(q);
            continue;
        }
        const int v = m_viewIds.indexOf(nViewId);
        if (v >= 0 && InView(v, q.first)) {
            qOut.append(q.first);
            continue;
        }
        // One moved to another view waits for that view; one let go of was
        // forgotten (RemovePending).
        for (int w = 0; w < m_viewIds.size(); ++w)
            if (InView(w, q.first))
                qKept.append(qMakePair(q.first, m_viewIds[w]));
    }
    m_lateBuilds = qKept;
    return qOut;
}

IDrawable* CDrawableManager::GetDrawable(qint64 nDrawableId) const
{
    RemovePending();
    PlaceInIdOrder();
    const int i = m_drawableIds.indexOf(nDrawableId, m_drawables);
    return i < 0 ? nullptr : m_drawables[i];
}

QVector<IDrawable*> CDrawableManager::GetDrawablesUsingVariable(qint64 nVariableId) const
{
    RemovePending();
    PlaceInIdOrder();
    QVector<IDrawable*> qOut;
    for (const QVector<IDrawable*>& qView : m_viewDrawables)
        for (IDrawable* p : qView)
            if (p->GetScalarVariableId() == nVariableId || p->GetVectorVariableId() == nVariableId)
                qOut.append(p);
    return qOut;
}

const QVector<qint64> CDrawableManager::GetSimulationIds(qint64 nViewId) const
{
    RemovePending();
    const int v = m_viewIds.indexOf(nViewId);
    return v < 0 ? QVector<qint64>() : m_viewSimulationIds[v];
}
