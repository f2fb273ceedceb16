#include "render/selectable/selectablemanager.h"

#include "core/item.h"
#include "core/itemservices.h"
#include "core/packrelease.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/basemasks.h"
#include "render/selectable/dragrecord.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QMetaMethod>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QThread>

#include <algorithm>
#include <cfloat>
#include <typeinfo>
#include <vector>


CSelectableManager::CSelectableManager()
{
    // Listeners may take the signals across threads or into signal spies.
    qRegisterMetaType<ISelectable*>("ISelectable*");
    qRegisterMetaType<QVector<ISelectable*>>("QVector<ISelectable*>");
    InstallItemServices();
}

CSelectableManager::~CSelectableManager()
{
    // The slices left go now while the application lives; after it, the
    // objects a selectable's deletion reaches may be gone, and they are left.
    if (QCoreApplication::instance())
        FinishBulkDeletions();
    m_qBulkPending.clear();
    SItemServices& s = ItemServices();
    s.m_fnUnregisterSelectables = nullptr;
    s.m_fnDeleteSelectables = nullptr;
    s.m_fnInvalidateSelectables = nullptr;
    s.m_fnUpdateSelectables = nullptr;
    s.m_fnMainSelectable = nullptr;
    s.m_fnCreateMainSelectable = nullptr;
    s.m_fnSelect = nullptr;
    s.m_fnParent = nullptr;
    s.m_fnSetParent = nullptr;
    s.m_fnAddChild = nullptr;
}

void CSelectableManager::InstallItemServices()
{
    SItemServices& s = ItemServices();
    s.m_fnUnregisterSelectables = [this](qint64 nSimulationId, qint64 nItemId) {
        // One at a time, each only while still listed: unregistering a parent
        // can take its children. A listed selectable is alive, and its id
        // tells it from a new one made at a freed one's address; finding
        // each again by id cost a search per view and selectable.
        const QList<ISelectable*> qSelectables = GetSelectablesOfItem(-1, nSimulationId, nItemId, -1);
        const QVector<qint64> qIds = GetIdList(qSelectables);
        for (int i = 0; i < qSelectables.size(); ++i) {
            ISelectable* p = qSelectables[i];
            if (IsRegistered(p) && p->GetId() == qIds[i] && p->GetSimulationId() == nSimulationId)
                UnregisterSelectable(p, true);
        }
    };
    s.m_fnDeleteSelectables = [this](qint64 nViewId, qint64 nSimulationId, qint64 nItemId) {
        const QList<ISelectable*> qSelectables = GetSelectablesOfItem(nViewId, nSimulationId, nItemId, -1);
        QList<ISelectable*> qChildren;
        for (ISelectable* p : qSelectables) {
            if (p->GetParent())
                qChildren.append(p);
            else
                UnregisterSelectable(p, true);
        }
        for (ISelectable* p : qChildren)
            UnregisterSelectable(p, true);
    };
    s.m_fnInvalidateSelectables = [this](qint64 nSimulationId, qint64 nItemId) {
        for (ISelectable* p : GetSelectablesOfItem(-1, nSimulationId, nItemId, -1))
            p->Invalidate();
    };
    s.m_fnUpdateSelectables = [this](qint64 nSimulationId, qint64 nItemId, qint64 nMask) {
        for (ISelectable* p : GetSelectablesOfItem(-1, nSimulationId, nItemId, nMask))
            UpdateSelectable(p);
    };
    s.m_fnMainSelectable = [this](qint64 nViewId, qint64 nSimulationId, qint64 nItemId) -> ISelectable* {
        for (ISelectable* p : GetSelectablesOfItem(nViewId, nSimulationId, nItemId, -1))
            if (p->IsMainSelectable())
                return p;
        return nullptr;
    };
    s.m_fnCreateMainSelectable = [](qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId) {
        auto* pSelectable = new CItemSelectable(nMask, nSimulationId, nViewId, nItemId, true);
        pSelectable->SetMainSelectable(true);
    };
    s.m_fnSelect = [](ISelectable* p) { p->SetSelected(true); };
    s.m_fnParent = [](const ISelectable* p) { return p->GetParent(); };
    s.m_fnSetParent = [](ISelectable* p, ISelectable* pParent) { p->SetParent(pParent, false); };
    s.m_fnAddChild = [](ISelectable* p, ISelectable* pChild) { p->AddChild(pChild, false); };
}

CSelectableManager* CSelectableManager::Instance()
{
    static CSelectableManager s_qManager;
    return &s_qManager;
}

int CSelectableManager::ViewIndex(qint64 nViewId) const
{
    return m_qViewIds.indexOf(nViewId);
}

bool CSelectableManager::MaskMatches(qint64 nOwn, qint64 nMask)
{
    return nMask == -1 || (nOwn > 0 && (nMask & nOwn) == nOwn);
}

void CSelectableManager::ForgetSelectedOfLists()
{
    if (!m_bSelectedOfListsKept.load(std::memory_order_relaxed))
        return;
    const QMutexLocker qLock(&m_qSelectedMutex);
    m_qSelectedOfLists.clear();
    m_bSelectedOfListsKept.store(false, std::memory_order_relaxed);
}

void CSelectableManager::RegisterSelectable(ISelectable* pSelectable)
{
    if (!pSelectable)
        return;
    ForgetSelectedOfLists();
    const qint64 nViewId = pSelectable->GetViewId();
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    int nView = ViewIndex(nViewId);
    if (nView < 0) {
        // The second view: the counts start from the first view's set.
        if (m_qViewIds.size() == 1)
            m_qListedViews.StartWith(m_qViewIndexes[0].m_qFlatMembers);
        m_qViewIds.append(nViewId);
        m_qFlatLists.append(QList<ISelectable*>());
        m_qFlatIds.append(TNarrowIdList<ISelectable*>());
        m_qSimulationIds.append(QVector<qint64>());
        m_qSimulationLists.append(QVector<QList<ISelectable*>>());
        m_qViewIndexes.append(SViewIndex());
        nView = m_qViewIds.size() - 1;
    }
    // Both lists grow at their ends, so the item index keeps their order by
    // appending too.
    SViewIndex& sIndex = m_qViewIndexes[nView];
    const qint64 nItemId = pSelectable->GetItemId();
    int nSimulation = m_qSimulationIds[nView].indexOf(nSimulationId);
    if (nSimulation < 0) {
        m_qSimulationIds[nView].append(nSimulationId);
        m_qSimulationLists[nView].append(QList<ISelectable*>());
        sIndex.m_qSimulationItems.append(ItemIndex());
        nSimulation = m_qSimulationIds[nView].size() - 1;
    }
    QList<ISelectable*>& qFlat = m_qFlatLists[nView];
    QList<ISelectable*>& qSimulation = m_qSimulationLists[nView][nSimulation];
    ItemIndex& qFlatItems = sIndex.m_qFlatItems;
    ItemIndex& qSimulationItems = sIndex.m_qSimulationItems[nSimulation];
    // A simulation's list and index that hold nothing yet share the view's
    // while those hold nothing either (see the header, at ItemIndex).
    if (qSimulation.isEmpty() && qFlat.isEmpty())
        qSimulation = qFlat;
    if (qSimulationItems.isEmpty() && qFlatItems.isEmpty())
        qSimulationItems = qFlatItems;
    const bool bListShares = qSimulation.isSharedWith(qFlat);
    const bool bItemsShare = qSimulationItems.isSharedWith(qFlatItems);
    // The set grows, and the lists with it, only for a selectable new to the view.
    const bool bNewToView = sIndex.m_qFlatMembers.insert(pSelectable);
    if (bNewToView) {
        // What shares the view's list and index lets go of them while they
        // grow (else they would be copied), and takes them again after.
        if (bListShares)
            qSimulation = QList<ISelectable*>();
        if (bItemsShare)
            qSimulationItems = ItemIndex();
        qFlat.append(pSelectable);
        m_qFlatIds[nView].append(pSelectable, pSelectable->GetId());
        if (ListedCountsKept())
            m_qListedViews.Add(pSelectable);
        qFlatItems[nItemId].append(pSelectable);
    }
    if (bNewToView && bListShares)
        qSimulation = qFlat;
    else
        qSimulation.append(pSelectable);
    if (bNewToView && bItemsShare)
        qSimulationItems = qFlatItems;
    else
        qSimulationItems[nItemId].append(pSelectable);
    // Whatever way its pack was given the mask, the frame's look for a kind
    // of selectable (SelectableBaseMaskEverSet) finds it.
    NoteSelectableBaseMask(pSelectable->GetBaseMask());
    pSelectable->SetRegistered(true);
    SelectableServices().PanelSelectableCreated(pSelectable);
    emit SignalSelectableCreated(pSelectable);
}

void CSelectableManager::Reserve(qint64 nViewId, qint64 nSimulationId, int nMore, int nMoreItems)
{
    if (nMore <= 0)
        return;
    // (A list shared with a kept answer would be copied whole.)
    ForgetSelectedOfLists();
    if (ListedCountsKept())
        m_qListedViews.reserve(m_qListedViews.size() + nMore);
    const int nView = ViewIndex(nViewId);
    if (nView < 0)
        return;
    SViewIndex& sIndex = m_qViewIndexes[nView];
    sIndex.m_qFlatMembers.reserve(sIndex.m_qFlatMembers.size() + nMore);
    m_qFlatIds[nView].reserve(m_qFlatIds[nView].size() + nMore);
    QList<ISelectable*>& qFlat = m_qFlatLists[nView];
    const int nSimulation = m_qSimulationIds[nView].indexOf(nSimulationId);
    QList<ISelectable*>* pSimulation = nSimulation < 0 ? nullptr : &m_qSimulationLists[nView][nSimulation];
    ItemIndex* pSimulationItems = nSimulation < 0 ? nullptr : &sIndex.m_qSimulationItems[nSimulation];
    // A list and an index shared with the simulation's are given their room
    // once, in the block they share.
    const bool bListShares = pSimulation && pSimulation->isSharedWith(qFlat);
    const bool bItemsShare = pSimulationItems && pSimulationItems->isSharedWith(sIndex.m_qFlatItems);
    if (bListShares)
        *pSimulation = QList<ISelectable*>();
    if (bItemsShare)
        *pSimulationItems = ItemIndex();
    sIndex.m_qFlatItems.reserve(sIndex.m_qFlatItems.size() + nMoreItems);
    qFlat.reserve(qFlat.size() + nMore);
    if (!pSimulation)
        return;
    if (bListShares)
        *pSimulation = qFlat;
    else
        pSimulation->reserve(pSimulation->size() + nMore);
    m_qReserved[qMakePair(nViewId, nSimulationId)] = pSimulation->size() + nMore;
    if (bItemsShare)
        *pSimulationItems = sIndex.m_qFlatItems;
    else
        pSimulationItems->reserve(pSimulationItems->size() + nMoreItems);
}

void CSelectableManager::ForgetReserved(qint64 nSimulationId)
{
    for (auto it = m_qReserved.begin(); it != m_qReserved.end();) {
        if (it.key().second == nSimulationId)
            it = m_qReserved.erase(it);
        else
            ++it;
    }
}

void CSelectableManager::UnregisterSelectable(ISelectable* pSelectable, bool bDelete)
{
    if (!pSelectable)
        return;
    ForgetSelectedOfLists();
    if (m_pCurrent == pSelectable)
        m_pCurrent = nullptr;
    ++m_nSingleUnregistrations;
    // Told to every listener, a selectable of a batch being told included.
    const QScopedValueRollback<ISelectable*> qSingle(m_pBatchTold, nullptr);
    emit SignalSelectableDeleted(pSelectable);
    emit SignalSelectableDeletedAlone(pSelectable);
    SelectableServices().PanelSelectableDeleted(pSelectable);
    // The selectable's first entry of an item list is the one its list
    // loses: both keep the list's order. The flat and simulation lists hold
    // a selectable once and are searched from their ends: selectables go in
    // bulk last first (a closed simulation, the items a restore removes), so
    // each is found and taken out near the end instead of shifting the rest.
    const qint64 nItemId = pSelectable->GetItemId();
    const auto RemoveFromItem = [pSelectable, nItemId](ItemIndex& qIndex) {
        const auto it = qIndex.find(nItemId);
        if (it == qIndex.end())
            return;
        it->removeOne(pSelectable);
        if (it->isEmpty())
            qIndex.erase(it);
    };
    for (int nView = 0; nView < m_qViewIds.size(); ++nView) {
        SViewIndex& sIndex = m_qViewIndexes[nView];
        if (!sIndex.m_qFlatMembers.remove(pSelectable))
            continue;
        QVector<QList<ISelectable*>>& qLists = m_qSimulationLists[nView];
        // A simulation's list emptied goes with its id and index.
        const auto fnDropIfEmpty = [&](int n) {
            if (!qLists[n].isEmpty())
                return;
            qLists.removeAt(n);
            m_qSimulationIds[nView].removeAt(n);
            sIndex.m_qSimulationItems.removeAt(n);
        };
        // A simulation's list and index that share the view's (the same
        // entries) let go of them while the view's lose the selectable, and
        // take them again after: that is the change their own removal makes.
        const int nShared = qLists.size() == 1 && qLists[0].isSharedWith(m_qFlatLists[nView]) ? 0 : -1;
        const bool bItemsShare =
            nShared >= 0 && sIndex.m_qSimulationItems[nShared].isSharedWith(sIndex.m_qFlatItems);
        if (nShared >= 0)
            qLists[nShared] = QList<ISelectable*>();
        if (bItemsShare)
            sIndex.m_qSimulationItems[nShared] = ItemIndex();
        const int nIndex = m_qFlatLists[nView].lastIndexOf(pSelectable);
        m_qFlatLists[nView].removeAt(nIndex);
        m_qFlatIds[nView].remove(nIndex);
        RemoveFromItem(sIndex.m_qFlatItems);
        if (ListedCountsKept())
            m_qListedViews.Drop(pSelectable);
        if (nShared >= 0) {
            // The shared list held the selectable as the view's did; the
            // index entries left it alike only when they were shared too.
            qLists[nShared] = m_qFlatLists[nView];
            if (bItemsShare)
                sIndex.m_qSimulationItems[nShared] = sIndex.m_qFlatItems;
            else
                RemoveFromItem(sIndex.m_qSimulationItems[nShared]);
            fnDropIfEmpty(nShared);
            continue;
        }
        for (int n = qLists.size() - 1; n >= 0; --n) {
            const int nAt = qLists[n].lastIndexOf(pSelectable);
            if (nAt < 0)
                continue;
            qLists[n].removeAt(nAt);
            RemoveFromItem(sIndex.m_qSimulationItems[n]);
            fnDropIfEmpty(n);
            break;
        }
    }
    if (bDelete) {
        pSelectable->SetRegistered(false);
        if (m_nBulkScopes == 0) {
            DeleteLater(pSelectable);
        } else if (m_qBulkPending.insert(pSelectable)) {
            m_qBulkBatch.append(pSelectable);
            if (auto* p = dynamic_cast<CSelectable*>(pSelectable))
                for (IDrawable* pDrawable : p->GetOwnDrawables())
                    if (auto* pOwn = dynamic_cast<CDrawable*>(pDrawable))
                        pOwn->Withdraw();
        }
    }
}

namespace {

// dynamic_cast<To*>(p) for objects of a few kinds: once an object of a
// dynamic type cast, the others of that type are cast statically (a bulk
// removal casts a hundred thousand selectables and their drawables, of a
// handful of types). qKinds: the types that cast so far.
template <typename To, typename From>
To* KindCast(From* p, QVector<const std::type_info*>& qKinds)
{
    if (!p)
        return nullptr;
    const std::type_info* pKind = &typeid(*p);
    for (const std::type_info* pKnown : qAsConst(qKinds))
        if (pKnown == pKind)
            return static_cast<To*>(p);
    To* pTo = dynamic_cast<To*>(p);
    if (pTo)
        qKinds.append(pKind);
    return pTo;
}

// A walk over tens of thousands of selectables or drawables, far apart in
// memory, waited at each one it read: at place i of the walk, the object
// this many places on is fetched ahead (no null).
constexpr int FetchAheadPlaces = 8;
template <typename T>
inline void FetchAhead(const QVector<T*>& qObjects, int i)
{
    if (i + FetchAheadPlaces >= qObjects.size())
        return;
#if defined(__GNUC__) || defined(__clang__)
    if (const T* p = qObjects[i + FetchAheadPlaces])
        __builtin_prefetch(p);
#endif
}

} // namespace

void CSelectableManager::UnregisterSelectablesOfItems(qint64 nSimulationId, const QVector<qint64>& qItemIds)
{
    ForgetSelectedOfLists();
    // The candidates with their ids: a listed selectable is alive, and its id
    // tells it from a new one made at a freed one's address.
    // An id named twice (items of several inner ids) counts once.
    QVector<ISelectable*> qCandidates;
    QVector<qint64> qIds;
    int nListed = 0;
    for (qint64 nViewId : qAsConst(m_qViewIds))
        nListed += GetSelectables(nViewId, nSimulationId).size();
    qCandidates.reserve(nListed);
    qIds.reserve(nListed);
    QVector<int> qOfView(m_qViewIds.size(), 0);
    // The view each candidate was found in.
    QVector<int> qCandidateViews;
    qCandidateViews.reserve(nListed);
    // Ids in order (a removal names them last first) repeat only next to
    // each other: no table of those seen is made for them.
    const bool bOrdered = std::is_sorted(qItemIds.cbegin(), qItemIds.cend()) ||
                          std::is_sorted(qItemIds.crbegin(), qItemIds.crend());
    QSet<qint64> qSeenItems;
    if (!bOrdered)
        qSeenItems.reserve(qItemIds.size());
    for (int nAt = 0; nAt < qItemIds.size(); ++nAt) {
        const qint64 nItemId = qItemIds[nAt];
        if (bOrdered ? nAt > 0 && qItemIds[nAt - 1] == nItemId : qSeenItems.contains(nItemId))
            continue;
        if (!bOrdered)
            qSeenItems.insert(nItemId);
        for (int nView = 0; nView < m_qViewIds.size(); ++nView)
            if (const QList<ISelectable*>* pOfItem = ItemSelectables(nView, nSimulationId, nItemId)) {
                qOfView[nView] += pOfItem->size();
                for (ISelectable* p : *pOfItem) {
                    qCandidates.append(p);
                    qCandidateViews.append(nView);
                }
            }
    }
    // The ids read with the next selectables fetched ahead, as in each walk
    // below.
    qIds.resize(qCandidates.size());
    for (int i = 0; i < qCandidates.size(); ++i) {
        FetchAhead(qCandidates, i);
        qIds[i] = qCandidates[i]->GetId();
    }
    if (qCandidates.isEmpty())
        return;
    // The item panel of a view whose list of the simulation goes whole
    // lets go of all its rows at once, before anyone is told.
    QVector<qint64> qPanelsTold;
    for (int nView = 0; nView < m_qViewIds.size(); ++nView)
        if (qOfView[nView] > 0 && qOfView[nView] == GetSelectables(m_qViewIds[nView], nSimulationId).size()
            && SelectableServices().PanelAllSelectablesDeleted(m_qViewIds[nView], nSimulationId))
            qPanelsTold.append(m_qViewIds[nView]);
    // Each is told of once, while listed (a selectable of several views
    // comes once per view). A listener may let go of one of them itself:
    // once one was let go of meanwhile, each is looked up again, and one no
    // longer listed is left to that.
    const qint64 nSingleBefore = m_nSingleUnregistrations;
    const bool bSeveralViews = m_qViewIds.size() > 1;
    TPointerSet<ISelectable*> qTold;
    if (bSeveralViews)
        qTold.reserve(qCandidates.size());
    QVector<ISelectable*> qGone;
    qGone.reserve(qCandidates.size());
    QVector<int> qGoneViews;
    qGoneViews.reserve(qCandidates.size());
    // One signal each only for listeners that hear of no batch.
    const bool bSingles = isSignalConnected(QMetaMethod::fromSignal(&CSelectableManager::SignalSelectableDeleted));
    for (int i = 0; i < qCandidates.size(); ++i) {
        ISelectable* p = qCandidates[i];
        FetchAhead(qCandidates, i);
        if (m_nSingleUnregistrations != nSingleBefore && !IsRegistered(p))
            continue;
        if (bSeveralViews && !qTold.insert(p))
            continue;
        if (p->GetId() != qIds[i] || p->GetSimulationId() != nSimulationId)
            continue;
        qGone.append(p);
        qGoneViews.append(qCandidateViews[i]);
        if (m_pCurrent == p)
            m_pCurrent = nullptr;
        if (bSingles) {
            m_pBatchTold = p;
            emit SignalSelectableDeleted(p);
            m_pBatchTold = nullptr;
        }
        if (qPanelsTold.isEmpty() || !qPanelsTold.contains(p->GetViewId()))
            SelectableServices().PanelSelectableDeleted(p);
    }
    // Those still listed are told of together, then leave every list and
    // index at once.
    const auto fnKeepListed = [&] {
        if (m_nSingleUnregistrations == nSingleBefore)
            return;
        int n = 0;
        for (int i = 0; i < qGone.size(); ++i) {
            if (!IsRegistered(qGone[i]))
                continue;
            qGone[n] = qGone[i];
            qGoneViews[n] = qGoneViews[i];
            ++n;
        }
        qGone.resize(n);
        qGoneViews.resize(n);
    };
    fnKeepListed();
    if (qGone.isEmpty())
        return;
    emit SignalSelectablesDeleted(nSimulationId, qGone);
    fnKeepListed();
    if (qGone.isEmpty())
        return;
    // How many of them each view lists: a list as long as that loses all
    // its entries, and is let go of whole instead of searched (a closing
    // case, or a restore that takes out all of a simulation's items).
    QVector<int> qGoneOfView(m_qViewIds.size(), 0);
    for (int nView : qAsConst(qGoneViews))
        ++qGoneOfView[nView];
    // Built for the first list that keeps some entries.
    TPointerSet<ISelectable*> qLeaving;
    bool bLeavingBuilt = false;
    const auto fnFilter = [&](QList<ISelectable*>& qList, TNarrowIdList<ISelectable*>* pIds) {
        if (!bLeavingBuilt) {
            qLeaving.reserve(qGone.size());
            for (ISelectable* p : qAsConst(qGone))
                qLeaving.insert(p);
            bLeavingBuilt = true;
        }
        int n = 0;
        for (int i = 0; i < qList.size(); ++i) {
            if (qLeaving.contains(qList.at(i)))
                continue;
            if (n != i) {
                qList[n] = qList.at(i);
                if (pIds)
                    pIds->take(n, i);
            }
            ++n;
        }
        const int nGone = qList.size() - n;
        if (nGone == 0)
            return 0;
        qList.erase(qList.begin() + n, qList.end());
        if (pIds)
            pIds->resize(n);
        return nGone;
    };
    const auto fnFilterItems = [&](ItemIndex& qIndex) {
        for (qint64 nItemId : qItemIds) {
            const auto it = qIndex.find(nItemId);
            if (it == qIndex.end())
                continue;
            fnFilter(*it, nullptr);
            if (it->isEmpty())
                qIndex.remove(nItemId);
        }
    };
    // Tables emptied whole are freed by a worker (plain pointers and ids).
    for (int nView = 0; nView < m_qViewIds.size(); ++nView) {
        SViewIndex& sIndex = m_qViewIndexes[nView];
        if (qGoneOfView[nView] == 0)
            continue;
        const int nSimulation = m_qSimulationIds[nView].indexOf(nSimulationId);
        if (qGoneOfView[nView] == m_qFlatLists[nView].size()) {
            // The view lists nothing else.
            CPackRelease::FreeLater(std::move(m_qFlatLists[nView]));
            m_qFlatLists[nView] = QList<ISelectable*>();
            CPackRelease::FreeLater(std::move(m_qFlatIds[nView]));
            m_qFlatIds[nView] = TNarrowIdList<ISelectable*>();
            CPackRelease::FreeLater(std::move(sIndex.m_qFlatMembers));
            sIndex.m_qFlatMembers = TPointerSet<ISelectable*>();
            CPackRelease::FreeLater(std::move(sIndex.m_qFlatItems));
            sIndex.m_qFlatItems = ItemIndex();
            if (nSimulation >= 0 && m_qSimulationLists[nView][nSimulation].size() == qGoneOfView[nView]) {
                CPackRelease::FreeLater(std::move(m_qSimulationLists[nView][nSimulation]));
                m_qSimulationLists[nView].removeAt(nSimulation);
                m_qSimulationIds[nView].removeAt(nSimulation);
                CPackRelease::FreeLater(std::move(sIndex.m_qSimulationItems[nSimulation]));
                sIndex.m_qSimulationItems.removeAt(nSimulation);
                continue;
            }
        }
        // The simulation's list and index that share the view's (its one
        // simulation, the one that loses selectables) let go of them while
        // the view's are filtered, and take them again after: the filter
        // would take the same entries out of both.
        QVector<QList<ISelectable*>>& qLists = m_qSimulationLists[nView];
        const bool bShared = nSimulation == 0 && qLists.size() == 1 && qLists[0].isSharedWith(m_qFlatLists[nView]);
        const bool bItemsShare = bShared && sIndex.m_qSimulationItems[0].isSharedWith(sIndex.m_qFlatItems);
        if (bShared)
            qLists[0] = QList<ISelectable*>();
        if (bItemsShare)
            sIndex.m_qSimulationItems[0] = ItemIndex();
        const int nFlatGone = m_qFlatLists[nView].isEmpty() ? qGoneOfView[nView]
                                                            : fnFilter(m_qFlatLists[nView], &m_qFlatIds[nView]);
        if (nFlatGone == 0) {
            if (bShared)
                qLists[0] = m_qFlatLists[nView];
            if (bItemsShare)
                sIndex.m_qSimulationItems[0] = sIndex.m_qFlatItems;
            continue;
        }
        // The view's set loses them; rebuilt from what stays when that is less.
        if (m_qFlatLists[nView].size() < nFlatGone) {
            CPackRelease::FreeLater(std::move(sIndex.m_qFlatMembers));
            sIndex.m_qFlatMembers = TPointerSet<ISelectable*>();
            sIndex.m_qFlatMembers.reserve(m_qFlatLists[nView].size());
            for (ISelectable* p : qAsConst(m_qFlatLists[nView]))
                sIndex.m_qFlatMembers.insert(p);
        } else {
            for (ISelectable* p : qAsConst(qGone))
                sIndex.m_qFlatMembers.remove(p);
        }
        if (m_qFlatLists[nView].isEmpty()) {
            CPackRelease::FreeLater(std::move(sIndex.m_qFlatItems));
            sIndex.m_qFlatItems = ItemIndex();
        } else {
            fnFilterItems(sIndex.m_qFlatItems);
        }
        if (bShared) {
            qLists[0] = m_qFlatLists[nView];
            if (qLists[0].isEmpty()) {
                qLists.removeAt(0);
                m_qSimulationIds[nView].removeAt(0);
                CPackRelease::FreeLater(std::move(sIndex.m_qSimulationItems[0]));
                sIndex.m_qSimulationItems.removeAt(0);
            } else if (bItemsShare) {
                sIndex.m_qSimulationItems[0] = sIndex.m_qFlatItems;
            } else {
                fnFilterItems(sIndex.m_qSimulationItems[0]);
            }
            continue;
        }
        // A selectable stands in one simulation list of a view: the
        // simulation's own first, the others only for those not found there.
        int nLeft = qGoneOfView[nView];
        const auto fnList = [&](int n, bool bOwn) {
            int nGone = 0;
            if (bOwn && qLists[n].size() == qGoneOfView[nView]) {
                nGone = qLists[n].size();
                CPackRelease::FreeLater(std::move(qLists[n]));
                qLists[n] = QList<ISelectable*>();
            } else {
                nGone = fnFilter(qLists[n], nullptr);
                if (nGone == 0)
                    return;
            }
            nLeft -= nGone;
            if (!qLists[n].isEmpty()) {
                fnFilterItems(sIndex.m_qSimulationItems[n]);
                return;
            }
            qLists.removeAt(n);
            m_qSimulationIds[nView].removeAt(n);
            CPackRelease::FreeLater(std::move(sIndex.m_qSimulationItems[n]));
            sIndex.m_qSimulationItems.removeAt(n);
        };
        if (nSimulation >= 0)
            fnList(nSimulation, true);
        for (int n = qLists.size() - 1; n >= 0 && nLeft > 0; --n)
            fnList(n, false);
    }
    if (!ListedCountsKept()) {
        // The one view's set lost them above.
    } else if (m_qListedViews.size() == qGone.size()) {
        // Every listed selectable goes.
        CPackRelease::FreeLater(std::move(m_qListedViews));
        m_qListedViews = CListedCounts();
    } else {
        for (ISelectable* p : qAsConst(qGone))
            m_qListedViews.remove(p);
    }
    // Deleted as UnregisterSelectable(p, true) deletes; their drawables
    // leave the drawable registry together.
    if (m_nBulkScopes > 0)
        m_qBulkPending.reserve(m_qBulkPending.size() + qGone.size());
    QVector<IDrawable*> qOwnDrawables;
    qOwnDrawables.reserve(2 * qGone.size());
    QVector<const std::type_info*> qSelectableKinds;
    QVector<const std::type_info*> qDrawableKinds;
    for (int i = 0; i < qGone.size(); ++i) {
        ISelectable* p = qGone[i];
        FetchAhead(qGone, i);
        // Halfway there (fetched by then), the pending set's place of the
        // selectable and its list of drawables are fetched too.
        if (m_nBulkScopes > 0 && i + FetchAheadPlaces / 2 < qGone.size()) {
            ISelectable* pNext = qGone[i + FetchAheadPlaces / 2];
            m_qBulkPending.prefetch(pNext);
            if (auto* pOwn = KindCast<CSelectable>(pNext, qSelectableKinds))
                pOwn->GetOwnDrawables().Prefetch();
        }
        p->SetRegistered(false);
        if (m_nBulkScopes == 0) {
            DeleteLater(p);
        } else if (m_qBulkPending.insert(p)) {
            m_qBulkBatch.append(p);
            if (auto* pOwn = KindCast<CSelectable>(p, qSelectableKinds))
                for (IDrawable* pDrawable : pOwn->GetOwnDrawables())
                    qOwnDrawables.append(pDrawable);
        }
    }
    // Their kinds read, and each withdrawn, in one walk with the next
    // drawables fetched ahead.
    CDrawableManager::Instance()->ReserveRemovals(qOwnDrawables.size());
    for (int i = 0; i < qOwnDrawables.size(); ++i) {
        FetchAhead(qOwnDrawables, i);
        if (auto* pDrawn = KindCast<CDrawable>(qOwnDrawables[i], qDrawableKinds))
            pDrawn->Withdraw();
    }
}

// Posted by DeleteLater: deleted by the event loop, it deletes its
// selectable unless that went meanwhile or was posted again.
class CDeferredSelectableDeletion : public QObject
{
public:
    CDeferredSelectableDeletion(CSelectableManager* pManager, ISelectable* pSelectable, quint64 nPosting)
        : m_pManager(pManager), m_pSelectable(pSelectable), m_nPosting(nPosting)
    {
    }
    ~CDeferredSelectableDeletion() override
    {
        const auto it = m_pManager->m_qDeferred.constFind(m_pSelectable);
        if (it == m_pManager->m_qDeferred.constEnd() || it.value() != m_nPosting)
            return;
        m_pManager->m_qDeferred.erase(it);
        delete m_pSelectable;
    }

private:
    CSelectableManager* m_pManager;
    ISelectable* m_pSelectable;
    quint64 m_nPosting;
};

void CSelectableManager::DeleteLater(ISelectable* pSelectable)
{
    if (!pSelectable || m_qDeferred.contains(pSelectable))
        return;
    const quint64 nPosting = ++m_nDeferrals;
    m_qDeferred.insert(pSelectable, nPosting);
    (new CDeferredSelectableDeletion(this, pSelectable, nPosting))->deleteLater();
}

int CSelectableManager::s_nBulkSliceMilliseconds = 10;

// One slice of the bulk deletions: deleted by the event loop (deleteLater),
// it deletes the next selectables of the queue.
class CBulkDeletionSlice : public QObject
{
public:
    explicit CBulkDeletionSlice(CSelectableManager* pManager) : m_pManager(pManager) {}
    ~CBulkDeletionSlice() override
    {
        if (m_pManager->m_pBulkSlice == this) {
            m_pManager->m_pBulkSlice = nullptr;
            m_pManager->RunBulkSlice();
        }
    }

private:
    CSelectableManager* m_pManager;
};

void CSelectableManager::RunBulkSlice()
{
    // In chunks, each with its drawables, the clock read after each.
    constexpr int ChunkSize = 64;
    const qint64 nBudget = qint64(s_nBulkSliceMilliseconds) * 1000000;
    QElapsedTimer qClock;
    qClock.start();
    while (m_nBulkNext < m_qBulkQueue.size()) {
        {
            CDrawableManager::CBulkDeletion qDrawables;
            for (int n = 0; n < ChunkSize && m_nBulkNext < m_qBulkQueue.size(); ++n) {
                ISelectable* p = m_qBulkQueue[m_nBulkNext++];
                if (m_qBulkPending.remove(p))
                    delete p;
            }
        }
        if (!m_bBulkAtOnce && qClock.nsecsElapsed() >= nBudget)
            break;
    }
    if (m_nBulkNext >= m_qBulkQueue.size()) {
        m_qBulkQueue.clear();
        m_nBulkNext = 0;
    }
    PostBulkSlice();
}

void CSelectableManager::PostBulkSlice()
{
    if (m_pBulkSlice || m_nBulkNext >= m_qBulkQueue.size())
        return;
    if (!m_bQuitHooked && QCoreApplication::instance()) {
        m_bQuitHooked = true;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            m_bBulkAtOnce = true;
            FinishBulkDeletions();
        });
        // An application that ends without its loop's quit (a test, a batch
        // run) deletes what is left when it goes, while its objects still
        // live: its destructor calls the post routines first.
        qAddPostRoutine([] { Instance()->FinishBulkDeletions(); });
    }
    m_pBulkSlice = new CBulkDeletionSlice(this);
    m_pBulkSlice->deleteLater();
}

void CSelectableManager::FinishBulkDeletions()
{
    const bool bAtOnce = m_bBulkAtOnce;
    m_bBulkAtOnce = true;
    while (m_nBulkNext < m_qBulkQueue.size()) {
        // The posted slice is withdrawn: its deletion does nothing more.
        if (QObject* pSlice = m_pBulkSlice) {
            m_pBulkSlice = nullptr;
            delete pSlice;
        }
        RunBulkSlice();
    }
    if (QObject* pSlice = m_pBulkSlice) {
        m_pBulkSlice = nullptr;
        delete pSlice;
    }
    m_bBulkAtOnce = bAtOnce;
}

CSelectableManager::CBulkDeletion::CBulkDeletion()
{
    ++Instance()->m_nBulkScopes;
}

CSelectableManager::CBulkDeletion::~CBulkDeletion()
{
    CSelectableManager* pManager = Instance();
    if (--pManager->m_nBulkScopes > 0 || pManager->m_qBulkBatch.isEmpty())
        return;
    if (pManager->m_qBulkQueue.isEmpty())
        pManager->m_qBulkQueue.swap(pManager->m_qBulkBatch);
    else
        pManager->m_qBulkQueue += pManager->m_qBulkBatch;
    pManager->m_qBulkBatch.clear();
    pManager->PostBulkSlice();
}

bool CSelectableManager::IsRegistered(ISelectable* pSelectable) const
{
    if (ListedCountsKept())
        return m_qListedViews.contains(pSelectable);
    return !m_qViewIds.isEmpty() && m_qViewIndexes[0].m_qFlatMembers.contains(pSelectable);
}

void CSelectableManager::SelectableItemChanged(ISelectable* pSelectable, qint64 nOldItemId)
{
    if (!pSelectable || !IsRegistered(pSelectable) || pSelectable->GetItemId() == nOldItemId)
        return;
    for (int nView = 0; nView < m_qViewIds.size(); ++nView) {
        if (!m_qViewIndexes[nView].m_qFlatMembers.contains(pSelectable))
            continue;
        ReindexItem(nView, nOldItemId);
        ReindexItem(nView, pSelectable->GetItemId());
    }
}

void CSelectableManager::ReindexItem(int nView, qint64 nItemId)
{
    const auto Rebuild = [nItemId](ItemIndex& qIndex, const QList<ISelectable*>& qList) {
        QList<ISelectable*> qOfItem;
        for (ISelectable* p : qList)
            if (p->GetItemId() == nItemId)
                qOfItem.append(p);
        if (qOfItem.isEmpty())
            qIndex.remove(nItemId);
        else
            qIndex.insert(nItemId, qOfItem);
    };
    SViewIndex& sIndex = m_qViewIndexes[nView];
    // An index shared with the view's (of equal lists) takes the view's again.
    QVector<bool> qShared(m_qSimulationLists[nView].size(), false);
    for (int n = 0; n < qShared.size(); ++n)
        if (m_qSimulationLists[nView][n].isSharedWith(m_qFlatLists[nView]) &&
            sIndex.m_qSimulationItems[n].isSharedWith(sIndex.m_qFlatItems)) {
            qShared[n] = true;
            sIndex.m_qSimulationItems[n] = ItemIndex();
        }
    Rebuild(sIndex.m_qFlatItems, m_qFlatLists[nView]);
    for (int n = 0; n < m_qSimulationLists[nView].size(); ++n) {
        if (qShared[n])
            sIndex.m_qSimulationItems[n] = sIndex.m_qFlatItems;
        else
            Rebuild(sIndex.m_qSimulationItems[n], m_qSimulationLists[nView][n]);
    }
}

const QList<ISelectable*>* CSelectableManager::ItemSelectables(int nView, qint64 nSimulationId, qint64 nItemId) const
{
    const SViewIndex& sIndex = m_qViewIndexes[nView];
    const ItemIndex* pIndex = &sIndex.m_qFlatItems;
    if (nSimulationId != -1) {
        const int nSimulation = m_qSimulationIds[nView].indexOf(nSimulationId);
        if (nSimulation < 0)
            return nullptr;
        pIndex = &sIndex.m_qSimulationItems[nSimulation];
    }
    const auto it = pIndex->constFind(nItemId);
    return it == pIndex->constEnd() ? nullptr : &*it;
}

void CSelectableManager::UpdateSelectable(ISelectable* pSelectable)
{
    SelectableServices().PanelRefreshRow(pSelectable, true);
    emit SignalUpdateSelectable(pSelectable);
}

void CSelectableManager::NotifyGridReread(qint64 nSimulationId)
{
    QList<ISelectable*> qLast;
    for (qint64 nViewId : QVector<qint64>(m_qViewIds))
        for (ISelectable* p : QList<ISelectable*>(GetSelectables(nViewId, nSimulationId))) {
            if (dynamic_cast<CExtremePointSelectable*>(p))
                qLast << p;
            else
                p->OnGridReread();
        }
    for (ISelectable* p : qLast)
        if (IsRegistered(p))
            p->OnGridReread();
}

void CSelectableManager::NotifyBoundsBuilt(ISelectable* pSelectable)
{
    // Bounds are built on the GUI thread; a build elsewhere tells nobody
    // rather than handing a selectable across threads.
    if (QThread::currentThread() == thread())
        emit SignalSelectableBoundsBuilt(pSelectable);
}

void CSelectableManager::RefreshSelectableRow(ISelectable* pSelectable)
{
    SelectableServices().PanelRefreshRow(pSelectable, false);
}

ISelectable* CSelectableManager::GetSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId) const
{
    if (nViewId == -1) {
        for (qint64 nView : m_qViewIds)
            if (ISelectable* p = GetSelectable(nView, nSimulationId, nSelectableId))
                return p;
        return nullptr;
    }
    const int nView = ViewIndex(nViewId);
    if (nView < 0)
        return nullptr;
    if (nSimulationId == -1) {
        const int nIndex = m_qFlatIds[nView].indexOf(nSelectableId, m_qFlatLists[nView]);
        return nIndex < 0 ? nullptr : m_qFlatLists[nView][nIndex];
    }
    // The simulation list holds ascending ids: bisection.
    const QList<ISelectable*>& qList = GetSelectables(nViewId, nSimulationId);
    const int n = qList.size();
    if (n == 0)
        return nullptr;
    if (qList.first()->GetId() == nSelectableId)
        return qList.first();
    if (qList.last()->GetId() == nSelectableId)
        return qList.last();
    if (nSelectableId < qList.first()->GetId() || nSelectableId > qList.last()->GetId())
        return nullptr;
    int nLo = 0;
    int nHi = n - 1;
    while (nHi - nLo >= 2) {
        const int nMid = (nLo + nHi) / 2;
        const qint64 nId = qList[nMid]->GetId();
        if (nId == nSelectableId)
            return qList[nMid];
        if (nSelectableId < nId)
            nHi = nMid;
        else
            nLo = nMid;
    }
    return nullptr;
}

const QList<ISelectable*>& CSelectableManager::GetViewSelectables(qint64 nViewId) const
{
    const int nView = ViewIndex(nViewId);
    return nView < 0 ? m_qEmpty : m_qFlatLists[nView];
}

const QList<ISelectable*>& CSelectableManager::GetSelectables(qint64 nViewId, qint64 nSimulationId) const
{
    const int nView = ViewIndex(nViewId);
    if (nView < 0)
        return m_qEmpty;
    if (nSimulationId == -1)
        return m_qFlatLists[nView];
    const int nSimulation = m_qSimulationIds[nView].indexOf(nSimulationId);
    return nSimulation < 0 ? m_qEmpty : m_qSimulationLists[nView][nSimulation];
}

QVector<qint64> CSelectableManager::GetSimulationIds(qint64 nViewId) const
{
    const int nView = ViewIndex(nViewId);
    return nView < 0 ? QVector<qint64>() : m_qSimulationIds[nView];
}

QList<ISelectable*> CSelectableManager::GetSelectablesByMask(qint64 nViewId, qint64 nSimulationId, qint64 nMask,
                                                             bool bBaseMask) const
{
    QList<ISelectable*> qResult;
    if (nViewId == -1) {
        for (qint64 nView : m_qViewIds)
            qResult += GetSelectablesByMask(nView, nSimulationId, nMask, bBaseMask);
        return qResult;
    }
    const qint64 nResolved = bBaseMask ? nMask : ResolveMask(nSimulationId, nMask);
    const QList<ISelectable*>& qList = GetSelectables(nViewId, nSimulationId);
    if (nResolved == -1)
        return qList;
    for (ISelectable* p : qList)
        if (MaskMatches(bBaseMask ? p->GetBaseMask() : p->GetMask(), nResolved))
            qResult.append(p);
    return qResult;
}

QList<ISelectable*> CSelectableManager::GetSelectedSelectables(qint64 nViewId, qint64 nSimulationId,
                                                               qint64 nMask) const
{
    QList<ISelectable*> qResult;
    if (nViewId == -1) {
        if (CSelectable::GetSelectedCount() == 0)
            return qResult;
        for (qint64 nView : m_qViewIds)
            qResult += GetSelectedSelectables(nView, nSimulationId, nMask);
        return qResult;
    }
    if (CSelectable::GetSelectedCount() == 0) {
        // None selected: the list's answer is kept as empty, so that the
        // first selection follows from the journal (a walk of a view of
        // many zones asks each of hundreds of thousands of selectables).
        NoteNoneSelected(nViewId, nSimulationId);
        return qResult;
    }
    const qint64 nResolved = ResolveMask(nSimulationId, nMask);
    const QList<ISelectable*> qSelected = SelectedOfList(nViewId, nSimulationId);
    if (nResolved == -1)
        return qSelected;
    for (ISelectable* p : qSelected)
        if ((nResolved & p->GetMask()) == p->GetMask())
            qResult.append(p);
    return qResult;
}

CSelectableManager::SSelectedOfList& CSelectableManager::NewSelectedOfList(qint64 nViewId, qint64 nSimulationId) const
{
    // A few lists are asked about at a time.
    if (m_qSelectedOfLists.size() >= 8)
        m_qSelectedOfLists.removeFirst();
    m_qSelectedOfLists.append(SSelectedOfList());
    SSelectedOfList& s = m_qSelectedOfLists.last();
    s.m_nViewId = nViewId;
    s.m_nSimulationId = nSimulationId;
    return s;
}

void CSelectableManager::NoteNoneSelected(qint64 nViewId, qint64 nSimulationId) const
{
    const QList<ISelectable*>& qList = GetSelectables(nViewId, nSimulationId);
    if (qList.isEmpty())
        return;
    const QMutexLocker qLock(&m_qSelectedMutex);
    // (Read before the count: a selection since is in the journal after it.)
    const quint64 nChanges = CSelectable::SelectionChanges();
    if (CSelectable::GetSelectedCount() != 0)
        return;
    SSelectedOfList* pKept = nullptr;
    for (SSelectedOfList& s : m_qSelectedOfLists)
        if (s.m_nViewId == nViewId && s.m_nSimulationId == nSimulationId)
            pKept = &s;
    if (pKept && pKept->m_qList.isSharedWith(qList) && pKept->m_nChanges == nChanges)
        return;
    if (!pKept)
        pKept = &NewSelectedOfList(nViewId, nSimulationId);
    pKept->m_qSelected.clear();
    pKept->m_qSelectedAt.clear();
    pKept->m_qList = qList;
    pKept->m_nChanges = nChanges;
    m_bSelectedOfListsKept.store(true, std::memory_order_relaxed);
}

QList<ISelectable*> CSelectableManager::SelectedOfList(qint64 nViewId, qint64 nSimulationId) const
{
    const QList<ISelectable*>& qList = GetSelectables(nViewId, nSimulationId);
    const QMutexLocker qLock(&m_qSelectedMutex);
    // (Read before the walk: a change during it is seen by the next call.)
    const quint64 nChanges = CSelectable::SelectionChanges();
    SSelectedOfList* pKept = nullptr;
    for (SSelectedOfList& s : m_qSelectedOfLists)
        if (s.m_nViewId == nViewId && s.m_nSimulationId == nSimulationId)
            pKept = &s;
    if (pKept && pKept->m_qList.isSharedWith(qList)
        && (pKept->m_nChanges == nChanges || UpdateSelectedOfList(*pKept, nChanges)))
        return pKept->m_qSelected;
    if (!pKept)
        pKept = &NewSelectedOfList(nViewId, nSimulationId);
    pKept->m_qSelected.clear();
    pKept->m_qSelectedAt.clear();
    for (int i = 0; i < qList.size(); ++i)
        if (qList.at(i)->IsSelected()) {
            pKept->m_qSelected.append(qList.at(i));
            pKept->m_qSelectedAt.append(i);
        }
    pKept->m_qList = qList;
    pKept->m_nChanges = nChanges;
    m_bSelectedOfListsKept.store(true, std::memory_order_relaxed);
    return pKept->m_qSelected;
}

bool CSelectableManager::UpdateSelectedOfList(SSelectedOfList& s, quint64 nChanges)
{
    // (Changes after nChanges may be among them: what they changed is read
    // now, and read again by the next call.)
    std::vector<const ISelectable*> qChanged;
    if (!CSelectable::SelectionChangesSince(s.m_nChanges, qChanged))
        return false;
    std::sort(qChanged.begin(), qChanged.end());
    qChanged.erase(std::unique(qChanged.begin(), qChanged.end()), qChanged.end());
    if (qChanged.size() > 8)
        return false;
    const auto fnChanged = [&qChanged](const ISelectable* p) {
        return std::find(qChanged.cbegin(), qChanged.cend(), p) != qChanged.cend();
    };
    // The places of the changed ones that are selected now: a walk of the
    // list's pointers alone (a walk that asks each of a view of many zones
    // reads each one's memory).
    std::vector<int> qNow;
    const int n = s.m_qList.size();
    for (int i = 0; i < n; ++i)
        if (fnChanged(s.m_qList.at(i)) && s.m_qList.at(i)->IsSelected())
            qNow.push_back(i);
    // The unchanged kept ones and those, in the list's order.
    QList<ISelectable*> qSelected;
    QVector<int> qAt;
    qSelected.reserve(s.m_qSelected.size() + int(qNow.size()));
    qAt.reserve(s.m_qSelected.size() + int(qNow.size()));
    size_t j = 0;
    const auto fnTakeNowBefore = [&](int nBefore) {
        for (; j < qNow.size() && qNow[j] < nBefore; ++j) {
            qSelected.append(s.m_qList.at(qNow[j]));
            qAt.append(qNow[j]);
        }
    };
    for (int k = 0; k < s.m_qSelected.size(); ++k) {
        fnTakeNowBefore(s.m_qSelectedAt.at(k));
        if (fnChanged(s.m_qSelected.at(k)))
            continue;
        qSelected.append(s.m_qSelected.at(k));
        qAt.append(s.m_qSelectedAt.at(k));
    }
    fnTakeNowBefore(n);
    s.m_qSelected = qSelected;
    s.m_qSelectedAt = qAt;
    s.m_nChanges = nChanges;
    return true;
}

QList<ISelectable*> CSelectableManager::GetSelectablesOfItem(qint64 nViewId, qint64 nSimulationId, qint64 nItemId,
                                                             qint64 nMask) const
{
    // The same answer as filtering GetSelectablesByMask by the item, from
    // the item index.
    QList<ISelectable*> qResult;
    if (nViewId == -1) {
        for (qint64 nView : m_qViewIds)
            qResult += GetSelectablesOfItem(nView, nSimulationId, nItemId, nMask);
        return qResult;
    }
    const int nView = ViewIndex(nViewId);
    const QList<ISelectable*>* pOfItem = nView < 0 ? nullptr : ItemSelectables(nView, nSimulationId, nItemId);
    return pOfItem ? FilterByMask(*pOfItem, ResolveMask(nSimulationId, nMask)) : qResult;
}

QList<ISelectable*> CSelectableManager::GetSelectablesOfDataFilter(qint64 nViewId, qint64 nSimulationId,
                                                                   qint64 nFilterId) const
{
    QList<ISelectable*> qResult;
    if (nViewId == -1) {
        for (qint64 nView : m_qViewIds)
            qResult += GetSelectablesOfDataFilter(nView, nSimulationId, nFilterId);
        return qResult;
    }
    for (ISelectable* p : GetSelectables(nViewId, nSimulationId))
        if (p->GetAnalyzeDataFilterList().contains(nFilterId))
            qResult.append(p);
    return qResult;
}

QList<ISelectable*> CSelectableManager::GetDisplayedSelectables(qint64 nViewId, qint64 nSimulationId,
                                                                qint64 nMask) const
{
    QList<ISelectable*> qResult;
    if (nViewId == -1) {
        for (qint64 nView : m_qViewIds)
            qResult += GetDisplayedSelectables(nView, nSimulationId, nMask);
        return qResult;
    }
    const qint64 nResolved = ResolveMask(nSimulationId, nMask);
    const QVector<IDrawable*> qDrawables = CDrawableManager::Instance()->GetDrawables(nViewId, nSimulationId);
    // Each once, in the order first met (a search of the list for each
    // made a select all of many zones take minutes), in a flat set (a node
    // each cost a select all of 100,000 zones a tenth of a second).
    TPointerSet<const ISelectable*> qSeen;
    // Room for a selectable a drawable, sized once (grown step by step, the
    // set moved all it held at every step of a select all of many zones).
    qSeen.reserve(qDrawables.size());
    qResult.reserve(qDrawables.size());
    for (IDrawable* pDrawable : qDrawables) {
        if (!pDrawable->IsVisible())
            continue;
        for (ISelectable* p : pDrawable->GetOwnerDescendants(nResolved, true))
            if (qSeen.insert(p))
                qResult.append(p);
    }
    return qResult;
}

QList<ISelectable*> CSelectableManager::FilterByMask(const QList<ISelectable*>& qList, qint64 nMask) const
{
    if (nMask == -1)
        return qList;
    QList<ISelectable*> qResult;
    for (ISelectable* p : qList)
        if (MaskMatches(p->GetMask(), nMask))
            qResult.append(p);
    return qResult;
}

qint64 CSelectableManager::ResolveMask(qint64 nSimulationId, qint64 nMask) const
{
    if (nMask != -2)
        return nMask;
    if (!CSimulationManager::Instance()->GetSimulation(nSimulationId))
        return -1;
    return SelectableServices().ToggleMask(nSimulationId);
}

void CSelectableManager::Refresh(qint64 nViewId, qint64 nSimulationId) const
{
    const SSelectableServices& s = SelectableServices();
    s.RedrawViewers(nViewId);
    s.PanelUpdateSelection(nViewId, nSimulationId);
}

void CSelectableManager::SetSelection(qint64 nViewId, qint64 nSimulationId, const QList<ISelectable*>& qSelection)
{
    const QList<ISelectable*> qList = GetSelectables(nViewId, nSimulationId);
    if (qList.isEmpty())
        return;
    QSet<const ISelectable*> qSelected;
    qSelected.reserve(qSelection.size());
    for (const ISelectable* p : qSelection)
        qSelected.insert(p);
    for (ISelectable* p : qList)
        p->SetSelected(qSelected.contains(p));
    Refresh(nViewId, nSimulationId);
}

void CSelectableManager::SelectSingle(qint64 nViewId, qint64 nSimulationId, ISelectable* pSelectable)
{
    SetSelection(nViewId, nSimulationId, QList<ISelectable*>() << pSelectable);
}

void CSelectableManager::SelectItems(qint64 nViewId, qint64 nSimulationId, const QVector<qint64>& qItemIds)
{
    const QSet<qint64> qIds(qItemIds.cbegin(), qItemIds.cend());
    for (ISelectable* p : GetSelectables(nViewId, nSimulationId))
        p->SetSelected(p->IsMainSelectable() && qIds.contains(p->GetItemId()));
    Refresh(nViewId, nSimulationId);
}

void CSelectableManager::DeselectAll(qint64 nViewId, qint64 nSimulationId)
{
    const QList<ISelectable*> qList = GetSelectables(nViewId, nSimulationId);
    if (qList.isEmpty())
        return;
    for (ISelectable* p : qList)
        p->SetSelected(false);
    Refresh(nViewId, nSimulationId);
}

void CSelectableManager::SelectAll(qint64 nViewId, qint64 nSimulationId)
{
    const QList<ISelectable*> qList = GetDisplayedSelectables(nViewId, nSimulationId, -2);
    if (qList.isEmpty())
        return;
    for (ISelectable* p : qList)
        p->SetSelected(true);
    Refresh(nViewId, nSimulationId);
}

void CSelectableManager::ToggleSelection(qint64 nViewId, qint64 nSimulationId)
{
    const QList<ISelectable*> qList = GetDisplayedSelectables(nViewId, nSimulationId, -2);
    if (qList.isEmpty())
        return;
    for (ISelectable* p : qList)
        p->SetSelected(!p->IsSelected());
    Refresh(nViewId, nSimulationId);
}

QVector<qint64> CSelectableManager::GetIdList(const QList<ISelectable*>& qSelectables) const
{
    QVector<qint64> qIds;
    qIds.reserve(qSelectables.size());
    for (const ISelectable* p : qSelectables)
        qIds.append(p->GetId());
    return qIds;
}

QVector<qint64> CSelectableManager::GetMaskList(const QList<ISelectable*>& qSelectables) const
{
    QVector<qint64> qMasks;
    for (const ISelectable* p : qSelectables)
        if (!qMasks.contains(p->GetMask()))
            qMasks.append(p->GetMask());
    return qMasks;
}

QVector<qint64> CSelectableManager::GetVariableIds(const QList<ISelectable*>& qSelectables) const
{
    QVector<qint64> qIds;
    for (const ISelectable* p : qSelectables)
        for (qint64 nId : p->GetVariableIds())
            if (nId != -1 && !qIds.contains(nId))
                qIds.append(nId);
    return qIds;
}

QPair<double, double> CSelectableManager::GetScalarRange(const QList<ISelectable*>& qSelectables,
                                                         bool bDataRange) const
{
    QPair<double, double> qRange(DBL_MAX, -DBL_MAX);
    for (const ISelectable* p : qSelectables) {
        const QPair<double, double> q = p->GetScalarRange(bDataRange);
        qRange.first = qMin(qRange.first, q.first);
        qRange.second = qMax(qRange.second, q.second);
    }
    return qRange;
}

QPair<double, double> CSelectableManager::GetVariableRange(qint64 nViewId, qint64 nSimulationId,
                                                           const QList<ISelectable*>& qSelectables) const
{
    QPair<double, double> qRange(DBL_MAX, -DBL_MAX);
    const SSelectableServices& s = SelectableServices();
    for (qint64 nId : GetVariableIds(qSelectables)) {
        if (!s.VariableExists(nId))
            continue;
        const QPair<double, double> q = s.VariableValueRange(nId, nViewId, nSimulationId);
        qRange.first = qMin(qRange.first, q.first);
        qRange.second = qMax(qRange.second, q.second);
    }
    return qRange;
}

DVector3D CSelectableManager::Corner(const QVector<qint64>& qIds, DVector3D (ISelectable::*fnCorner)() const,
                                     bool bMax) const
{
    const double s = bMax ? -DBL_MAX : DBL_MAX;
    DVector3D dCorner(s, s, s);
    for (qint64 nId : qIds)
        if (const ISelectable* p = GetSelectable(-1, -1, nId)) {
            const DVector3D d = (p->*fnCorner)();
            for (int c = 0; c < 3; ++c)
                dCorner[c] = bMax ? qMax(dCorner[c], d[c]) : qMin(dCorner[c], d[c]);
        }
    return dCorner;
}

DVector3D CSelectableManager::GetBoundsMin(const QVector<qint64>& qIds) const
{
    return Corner(qIds, &ISelectable::GetBoundsMin, false);
}

DVector3D CSelectableManager::GetBoundsMax(const QVector<qint64>& qIds) const
{
    return Corner(qIds, &ISelectable::GetBoundsMax, true);
}

DVector3D CSelectableManager::GetExtentMin(const QVector<qint64>& qIds) const
{
    return Corner(qIds, &ISelectable::GetExtentMin, false);
}

DVector3D CSelectableManager::GetExtentMax(const QVector<qint64>& qIds) const
{
    return Corner(qIds, &ISelectable::GetExtentMax, true);
}

QByteArray CSelectableManager::EncodeSelectables(const QVector<qint64>& qIds) const
{
    QVector<SDragRecord> qRecords;
    for (qint64 nId : qIds) {
        SDragRecord r;
        if (const ISelectable* p = nId == -1 ? nullptr : GetSelectable(-1, -1, nId)) {
            r.m_nMask = p->GetMask();
            r.m_nViewId = p->GetViewId();
            if (const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(p->GetSimulationId())) {
                r.m_qSimulationIdentity = SelectableServices().SimulationIdentity(p->GetSimulationId());
                if (p->GetItemId() != -1)
                    if (const CItem* pItem = pSimulation->FindItem(p->GetItemId(), -1))
                        r.m_qItemKey = pItem->GetKey();
            }
            r.m_qItemData = p->EncodeItemData();
        }
        qRecords.append(r);
    }
    return WriteDragRecords(qRecords);
}

QVector<qint64> CSelectableManager::DecodeSelectables(const QByteArray& qData, qint64 nViewId,
                                                      qint64 nSimulationId) const
{
    QVector<qint64> qResult;
    const bool bSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId) != nullptr;
    // The stored view and simulation identity are not used: every record is
    // applied to the given view and simulation.
    for (const SDragRecord& r : ReadDragRecords(qData)) {
        if (r.m_qItemData.isEmpty())
            continue;
        const qint64 nItemId = bSimulation ? SelectableServices().FindItemIdByKey(nSimulationId, r.m_qItemKey) : -1;
        for (ISelectable* p : GetSelectablesOfItem(nViewId, nSimulationId, nItemId, r.m_nMask))
            if (p->MatchesItemData(r.m_qItemData)) {
                qResult.append(p->GetId());
                break;
            }
    }
    return qResult;
}
