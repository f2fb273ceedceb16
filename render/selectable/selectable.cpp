/*
 * Keeps what selectables have in common: compact ids and mask, parent and child relations,
 * selection and preview flags, stored keys, and display settings that live in the drawables.
 * Setters pass a value down to the drawables of the selectable and its children, and getters read
 * it back from the first drawable or as a common value. Both ends of a relation call each other
 * until nothing is left to change. Flag changes move process-wide counts and journals, which the
 * drawables read through their seam. The grid functions at the end find extremes, extents and
 * plane cuts of the owner item's grid.
 */
#include "render/selectable/selectable.h"

#include "core/narrowids.h"
#include "core/recentrecords.h"

#include "core/item.h"
#include "core/streambytes.h"
#include "grid/grid.h"
#include "grid/memorymanager.h"
#include "grid/planecut.h"
#include "grid/unstructuredgrid.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawableservices.h"
#include "render/selectable/basemasks.h"
#include "render/selectable/dataref.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>
#include <QVarLengthArray>

#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// Serial selectable ids, process-wide, never reused. GUI thread only.
qint64 g_nNextSelectableId = 0;
// Selectables made and not yet deleted (CSelectable::LiveCount).
std::atomic<qint64> g_nLiveSelectables{0};

// How many places of the mask table (CSelectable::s_nMasks) are taken: a
// place is written before the count that shows it.
std::atomic<int> g_nMaskCount{0};
// Taken to add a mask to the table; looking one up goes without it.
std::mutex g_qMaskMutex;

// Set once a selectable took a second parent: a flag of that parent then
// reaches drawables outside its children, and every flag change counts as
// a change of any drawable's highlight.
std::atomic<bool> g_bSecondParents{false};

// The last changes of a selection flag, each with the count it moved to.
struct SSelectionJournal
{
    // A reader that falls further behind than this many changes gets false from
    // SelectionChangesSince and has to work out the selection without the journal.
    static constexpr size_t Kept = 1024;
    // Guards the count and the list together, so that the last entry's number and nChanges agree
    // for a reader.
    std::mutex qMutex;
    quint64 nChanges = 0;
    std::deque<std::pair<quint64, const ISelectable*>> qChanges;
};

SSelectionJournal& SelectionJournal()
{
    // Never destroyed, as the highlight journal (selectables go as the
    // process ends).
    static SSelectionJournal* s = new SSelectionJournal;
    return *s;
}

// A change of the selection or preview flag of p.
void NoteFlagChange(const ISelectable* p)
{
    if (g_bSecondParents.load(std::memory_order_relaxed))
        NoteHighlightChange();
    else
        NoteHighlightChangeOf(p);
}

// The drawables reach their owners' relations and flags through their seam.
const bool g_bDrawableServicesInstalled = [] {
    // Runs once, when the statics of this file are initialised, and fills the table of functions
    // through which drawables ask about their owners. A null owner answers with an empty list or
    // false.
    SDrawableServices& s = DrawableServices();
    // The drawable's question is answered by GetAncestors: the list starts at the owning
    // selectable and goes up through its parents, not down to its children.
    s.m_fnGetDescendants = [](ISelectable* p, qint64 nMask, bool b) {
        return p ? p->GetAncestors(nMask, b) : QList<ISelectable*>();
    };
    s.m_fnIsSelected = [](ISelectable* p) { return p && p->IsSelected(); };
    s.m_fnIsPreview = [](ISelectable* p) { return p && p->IsPreview(); };
    // A quick no: while no selectable at all has the flag, no drawable needs to look through its
    // owners for it.
    s.m_fnMayHighlight = [](bool bPreview) {
        return (bPreview ? CSelectable::GetPreviewCount() : CSelectable::GetSelectedCount()) > 0;
    };
    s.m_fnUpdateSelectable = [](ISelectable* p) { CSelectableManager::Instance()->UpdateSelectable(p); };
    s.m_fnBoundsBuilt = [](ISelectable* p) { CSelectableManager::Instance()->NotifyBoundsBuilt(p); };
    return true;
}();

// The common-value scan over a list: empty answer, mixed marker, or the
// common answer.
template <typename T, typename F, typename E>
T CommonValue(int nCount, F fAnswer, const T& empty, const T& mixed, E fEqual)
{
    // Answers 3, 3, 3 give 3, and 3, 3, 5 give the mixed marker. An empty list gives the empty
    // answer without calling fAnswer.
    if (nCount == 0)
        return empty;
    const T first = fAnswer(0);
    // A first answer that is already the marker settles the scan. A marker further on needs no
    // test of its own, as it differs from the first answer and so gives mixed too.
    if (fEqual(first, mixed))
        return first;
    for (int n = 1; n < nCount; ++n)
        if (!fEqual(fAnswer(n), first))
            return mixed;
    return first;
}

// Two ranges agree when both ends agree within rounding, so ranges that went through a calculation
// are not shown as mixed for a last-digit difference.
bool RangeEqual(const QPair<double, double>& a, const QPair<double, double>& b)
{
    return CSelectable::FuzzyEqual(a.first, b.first) && CSelectable::FuzzyEqual(a.second, b.second);
}

template <typename T>
bool PlainEqual(const T& a, const T& b)
{
    return a == b;
}

// Check state of a bool: 2 on, 0 off.
int CheckState(bool b)
{
    // The same numbers as Qt::CheckState. The callers use 1, its PartiallyChecked, as the mixed
    // marker, which a single bool can never give.
    return b ? 2 : 0;
}

// The minimum above the maximum marks a range that holds nothing.
const QPair<double, double> g_qNoRange(1.0, 0.0);
const QPair<double, double> g_qMixedRange(-2.0, 0.0);

// Appends to a relation list, a short one in blocks that fill the allocator's
// steps: room for 1, 3, 7, 15 and 31 entries (blocks of 24, 40, 72, 136 and
// 264 bytes with the list's head), then QList's own growth. QList's steps
// (blocks of 32, 64 and 128 bytes) held a zone's seven conditions and
// envelope in 128 bytes, 144 of the allocator instead of 80.
void AppendRelation(QList<ISelectable*>& qList, ISelectable* p)
{
    // (n + 1) & n is zero only for 0, 1, 3, 7 and 15 in this range, the sizes at which the block
    // is full. At 3 entries the list reserves 7, at 15 it reserves 31; at 2 entries 3 & 2 is 2, so
    // nothing is reserved.
    const int n = qList.size();
    if (n < 16 && ((n + 1) & n) == 0)
        qList.reserve(2 * n + 1);
    qList.append(p);
}

} // namespace

// ---------------------------------------------------------------- ISelectable

QString ISelectable::GetColumnText(int nColumn) const
{
    // The texts are kept under one key for each column, column 2 under "Column2"; a column never
    // set gives an empty text.
    return GetString(QString("Column%1").arg(nColumn), QString());
}

void ISelectable::SetColumnText(int nColumn, const QString& sText)
{
    SetString(QString("Column%1").arg(nColumn), sText, QString());
}

// ----------------------------------------------------------- life and relations

qint64 CSelectable::s_nMasks[CSelectable::MaskTableSize] = {};

// With bRegister false only the call to the manager is left out. m_bRegistered starts true either
// way, so unless the flag is cleared in between, the destructor still unregisters the object.
// Derived classes pass false and register at the end of their own constructor, when the object is
// whole.
CSelectable::CSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister)
    : m_nIdBits(0)
    , m_nMaskIndex(0)
    , m_bRegistered(true)
    , m_bInteractive(false)
    , m_bSelected(false)
    , m_bPreview(false)
    , m_bAttached(false)
    , m_bDeferredDrawables(false)
{
    // The owner ids go first, with no wide mask: StoreMask compares with the stored wide mask and,
    // for a mask that finds no place in the table, writes the record again from these ids.
    SetOwnerIds(nSimulationId, nViewId, nItemId, 0);
    StoreId(g_nNextSelectableId++);
    StoreMask(nMask);
    g_nLiveSelectables.fetch_add(1, std::memory_order_relaxed);
    Q_UNUSED(g_bDrawableServicesInstalled);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

// Cuts every connection from the manager to this object, whatever the signal or slot. With the
// registered flag off they are left to QObject's own destructor.
CObjectSelectable::~CObjectSelectable()
{
    if (IsRegistered())
        QObject::disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
}

// Takes the object out of everything that can reach it, in order: the counts, the manager, the
// parent, the other relations, the drawables. The record that holds the parent and the owner ids
// goes after these, since the steps before it still read from it.
CSelectable::~CSelectable()
{
    g_nLiveSelectables.fetch_sub(1, std::memory_order_relaxed);
    NoteHighlightChange();
    // A selectable deleted while selected has to leave the count, or GetSelectedCount would stay
    // above zero with nothing selected. The same holds for the preview count.
    CountSelection(m_bSelected, false);
    CountPreview(m_bPreview, false);
    if (!m_bRegistered)
        CSelectableManager::Instance()->ForgetBulkDeletion(this);
    if (m_bRegistered)
        CSelectableManager::Instance()->UnregisterSelectable(this, false);
    if (ISelectable* pParent = Parent()) {
        // Cleared before RemoveChild, as in SetParent: the callback SetParent(nullptr, false) then
        // finds no parent and returns at once.
        StoreParent(nullptr);
        pParent->RemoveChild(this);
    }
    if (SRelations* pRelations = PeekRelations()) {
        SRelations& r = *pRelations;
        // In these loops the entry is taken off the list before the other end is told. The other
        // end calls back to remove it, finds it gone, and the loop gets shorter by one each time.
        while (!r.m_qParents.isEmpty())
            r.m_qParents.takeLast()->RemoveChild(this);
        while (!r.m_qChildren.isEmpty())
            r.m_qChildren.takeLast()->SetParent(nullptr, false);
        while (!r.m_qAttachedChildren.isEmpty()) {
            ISelectable* pChild = r.m_qAttachedChildren.takeLast();
            pChild->SetParent(nullptr, true);
        }
    }
    // The selectable owns its drawables. The plain member is walked, so drawables that were put
    // off are not made just to be destroyed. The link back is cut before Destroy, which then
    // cannot reach this half-destroyed object through it.
    for (IDrawable* pDrawable : m_qDrawables) {
        pDrawable->SetSelectable(nullptr);
        pDrawable->Destroy();
    }
    m_qDrawables.clear();
    // The word holds at most one of the two, a relations record of its own or a shared link; the
    // call for the other one finds nothing.
    delete PeekRelations();
    ReleaseLink();
    m_nRelated = 0;
    NarrowIds::Forget(m_nIdBits, this);
}

// (The ids that do not fit a selectable's 32 bits: SetId, or a process past
// 2^31 selectables.)
qint64 CSelectable::WideId() const
{
    return NarrowIds::Wide(this);
}

void CSelectable::StoreId(qint64 nId)
{
    static_assert(WideIdMark == NarrowIds::WideMark, "one mark for the ids' table");
    NarrowIds::Store(m_nIdBits, this, nId);
}

// Sets the flag alone. The child stays in whichever of the parent's two lists AddChild put it,
// while GetAncestors goes by the flag.
void CSelectable::SetAttached(bool bAttached)
{
    NoteHighlightChange();
    m_bAttached = bAttached;
}

void CSelectable::SetSelected(bool bSelected)
{
    // The flag first, then the counts: a reader that sees a count moved
    // sees the flag it moved for.
    const bool bWas = m_bSelected;
    m_bSelected = bSelected;
    CountSelection(bWas, bSelected);
    // Setting the value the flag already has leaves the journals as they were, so readers see only
    // real changes.
    if (bSelected != bWas) {
        NoteFlagChange(this);
        SSelectionJournal& j = SelectionJournal();
        const std::lock_guard<std::mutex> qLock(j.qMutex);
        // The oldest change makes room. The count goes on rising, so the numbers in the list stay
        // without gaps and the first one tells how far back the list reaches.
        if (j.qChanges.size() >= SSelectionJournal::Kept)
            j.qChanges.pop_front();
        j.qChanges.emplace_back(++j.nChanges, this);
    }
}

namespace {

// How many selectables have each flag on. CountSelection and CountPreview keep the numbers, so
// that the question whether anything is highlighted needs no walk over the selectables.
std::atomic<qint64> g_nSelectedCount{0};
std::atomic<qint64> g_nPreviewCount{0};

} // namespace

// Counts a step from off to on or back and nothing else. This lets the destructor pass its flag
// and false without asking whether the object was selected.
void CSelectable::CountSelection(bool bWas, bool bIs)
{
    if (bWas != bIs)
        g_nSelectedCount.fetch_add(bIs ? 1 : -1, std::memory_order_relaxed);
}

qint64 CSelectable::LiveCount()
{
    return g_nLiveSelectables.load(std::memory_order_relaxed);
}

qint64 CSelectable::GetSelectedCount()
{
    return g_nSelectedCount.load(std::memory_order_relaxed);
}

void CSelectable::CountPreview(bool bWas, bool bIs)
{
    if (bWas != bIs)
        g_nPreviewCount.fetch_add(bIs ? 1 : -1, std::memory_order_relaxed);
}

qint64 CSelectable::GetPreviewCount()
{
    return g_nPreviewCount.load(std::memory_order_relaxed);
}

// Gives the relations record, made on first need. m_nRelated is a single word that points either
// to a link, shared with other selectables and holding just the parent and the owner ids, or to a
// relations record of this object alone. Parent and ids are copied over before the link is
// released, because releasing the last reference deletes it.
CSelectable::SRelations& CSelectable::RelationsForWrite()
{
    if (SRelations* p = PeekRelations())
        return *p;
    auto* p = new SRelations;
    if (const SLink* pLink = PeekLink()) {
        p->m_pParent = pLink->m_pParent;
        p->m_pIds = pLink->m_pIds;
    }
    ReleaseLink();
    // Bit 0 marks the word as pointing to a relations record. It is free for this because the
    // record's address is aligned for the pointers inside it.
    m_nRelated = reinterpret_cast<quintptr>(p) | 1;
    return *p;
}

// Points the word to a link with these ids and this parent. Selectables that agree in both can
// share one link, if a recent one matches; ids are compared by record address, not by value. To be
// called only without a relations record, as SetOwnerIds sees to: the word is overwritten, and the
// record would be lost with its child lists.
void CSelectable::StoreLink(const QExplicitlySharedDataPointer<const SOwnerIds>& pIds, ISelectable* pParent)
{
    const QExplicitlySharedDataPointer<SLink> p = RecentRecord<SLink, 4>(
        [&](const SLink& r) { return r.m_pIds == pIds && r.m_pParent == pParent; },
        [&] {
            auto* pNew = new SLink;
            pNew->m_pIds = pIds;
            pNew->m_pParent = pParent;
            return pNew;
        });
    // The word holds a reference of its own.
    p->ref.ref();
    // ReleaseLink sets the word to 0, so the new pointer can only be written after it.
    ReleaseLink();
    m_nRelated = reinterpret_cast<quintptr>(p.data());
}

// Gives up this object's reference and deletes the link with the last one. When the word points to
// a relations record PeekLink gives null, and the word stays as it is.
void CSelectable::ReleaseLink()
{
    SLink* p = PeekLink();
    if (p && !p->ref.deref())
        delete p;
    if (p)
        m_nRelated = 0;
}

// One shared empty record for reading, so that asking a selectable without relations for its
// children need not create a record.
const CSelectable::SRelations& CSelectable::NoRelations()
{
    static const SRelations s_none;
    return s_none;
}

// Moves this selectable from its old parent to pParent; null only takes it out. The present parent
// is refused first, which is what ends the calls back and forth with AddChild and RemoveChild. For
// the same reason a call with the present parent and another bAttached changes nothing.
void CSelectable::SetParent(ISelectable* pParent, bool bAttached)
{
    if (pParent == this || pParent == Parent())
        return;
    NoteHighlightChange();
    // Survives the RemoveChild below: its callback would set the flag to false, but returns early
    // because the parent is already cleared.
    m_bAttached = bAttached;
    ISelectable* pOld = Parent();
    // Cleared before RemoveChild, which calls back SetParent(nullptr, false).
    StoreParent(nullptr);
    if (pOld)
        pOld->RemoveChild(this);
    // Stored before AddChild, which calls SetParent again with the same parent; that call then
    // returns at once.
    StoreParent(pParent);
    if (pParent)
        pParent->AddChild(this, bAttached);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

// Either end may start. From here, the child is listed first, SetParent then stores this as its
// parent and calls AddChild again, which finds the child listed and stops. From SetParent the same
// steps run in the other order. A repeated child is ignored, so a list holds it once.
void CSelectable::AddChild(ISelectable* pChild, bool bAttached)
{
    if (!pChild || pChild == this)
        return;
    SRelations& r = RelationsForWrite();
    QList<ISelectable*>& qList = bAttached ? r.m_qAttachedChildren : r.m_qChildren;
    if (qList.contains(pChild))
        return;
    AppendRelation(qList, pChild);
    pChild->SetParent(this, bAttached);
}

// Takes the child out of whichever list has it and clears its parent. The entry goes before the
// callback, so the RemoveChild that SetParent makes in turn finds nothing and ends there. Without
// a relations record there are no children to remove.
void CSelectable::RemoveChild(ISelectable* pChild)
{
    SRelations* pRelations = PeekRelations();
    if (!pRelations)
        return;
    if (pRelations->m_qChildren.removeOne(pChild))
        pChild->SetParent(nullptr, false);
    if (pRelations->m_qAttachedChildren.removeOne(pChild))
        pChild->SetParent(nullptr, false);
}

void CSelectable::AddParent(ISelectable* pParent)
{
    if (!pParent || Relations().m_qParents.contains(pParent))
        return;
    // Never set back, even when the extra parent is removed: from here on each flag change counts
    // as a change of any drawable for the rest of the process.
    g_bSecondParents.store(true, std::memory_order_relaxed);
    NoteHighlightChange();
    RelationsForWrite().m_qParents.append(pParent);
    pParent->AddChild(this, false);
}

void CSelectable::RemoveParent(ISelectable* pParent)
{
    // A parent that is not in the list of extra parents is left alone, so this cannot cut the main
    // parent link by mistake.
    SRelations* pRelations = PeekRelations();
    if (!pRelations || !pRelations->m_qParents.removeOne(pParent))
        return;
    NoteHighlightChange();
    pParent->RemoveChild(this);
}

// The number to remember and hand to SelectionChangesSince later.
quint64 CSelectable::SelectionChanges()
{
    SSelectionJournal& j = SelectionJournal();
    const std::lock_guard<std::mutex> qLock(j.qMutex);
    return j.nChanges;
}

// Lists the selectables whose selection flag changed after change nSince, oldest first; false
// means the journal cannot tell. One switched on and off again appears twice. The destructor does
// not take entries out, so a pointer may belong to a deleted selectable: compare it, do not follow
// it.
bool CSelectable::SelectionChangesSince(quint64 nSince, std::vector<const ISelectable*>& qChanged)
{
    qChanged.clear();
    SSelectionJournal& j = SelectionJournal();
    const std::lock_guard<std::mutex> qLock(j.qMutex);
    // Equal numbers mean no change since, a true answer with an empty list. A number above the
    // count never came from this journal and gives false.
    if (nSince >= j.nChanges)
        return nSince == j.nChanges;
    // After 1025 changes the first one kept is 2. A reader at 1 needs 2 onward and gets all 1024
    // entries; a reader at 0 would miss change 1 and gets false.
    if (j.qChanges.empty() || j.qChanges.front().first > nSince + 1)
        return false;
    for (const auto& e : j.qChanges)
        if (e.first > nSince)
            qChanged.push_back(e.second);
    return true;
}

// Collects this selectable and those above it. One is taken when all bits of its own mask lie in
// nMask, so mask 6 matches 7 and 14 but not 2; -1 takes everything.
QList<ISelectable*> CSelectable::GetAncestors(qint64 nMask, bool bAcrossAttached)
{
    QList<ISelectable*> qResult;
    if (nMask == -1 || (GetMask() & nMask) == GetMask())
        qResult.append(this);
    // Only the first step obeys bAcrossAttached: the recursion passes true, so past that step
    // attached links are followed.
    if (!bAcrossAttached && m_bAttached)
        return qResult;
    if (ISelectable* pParent = Parent())
        qResult += pParent->GetAncestors(nMask, true);
    // Extra parents come in only for -1, and without their own ancestors.
    if (nMask == -1)
        qResult += Relations().m_qParents;
    return qResult;
}

// The order is fixed: the own drawables, then those of the plain children, depth first, then those
// of the attached ones. Getters that answer for the first drawable, and the position in a list,
// depend on it.
QList<IDrawable*> CSelectable::GetDrawables(bool bWithAttached) const
{
    QList<IDrawable*> qResult = Drawables();
    const SRelations& r = Relations();
    for (const ISelectable* pChild : r.m_qChildren)
        qResult += pChild->GetDrawables(bWithAttached);
    if (bWithAttached)
        for (const ISelectable* pChild : r.m_qAttachedChildren)
            qResult += pChild->GetDrawables(true);
    return qResult;
}

// Finds the same drawable that GetDrawables would put first, without building the list, so its
// order of own, plain and attached has to stay the same.
IDrawable* CSelectable::GetFirstDrawable(bool bWithAttached) const
{
    // Drawables() is asked before m_qDrawables is read, so that drawables put off until now are in
    // the list.
    if (!Drawables().isEmpty())
        return m_qDrawables.first();
    const SRelations& r = Relations();
    for (const ISelectable* pChild : r.m_qChildren)
        if (IDrawable* d = pChild->GetFirstDrawable(bWithAttached))
            return d;
    if (bWithAttached)
        for (const ISelectable* pChild : r.m_qAttachedChildren)
            if (IDrawable* d = pChild->GetFirstDrawable(true))
                return d;
    return nullptr;
}

void CSelectable::VisitDrawables(bool bWithAttached, const std::function<void(IDrawable*)>& fn) const
{
    for (IDrawable* d : Drawables())
        fn(d);
    const SRelations& r = Relations();
    for (const ISelectable* pChild : r.m_qChildren)
        pChild->VisitDrawables(bWithAttached, fn);
    if (bWithAttached)
        for (const ISelectable* pChild : r.m_qAttachedChildren)
            pChild->VisitDrawables(true, fn);
}

void CSelectable::VisitVisibleDrawables(bool bWithAttached, const std::function<void(IDrawable*)>& fn) const
{
    // Drawables that were put off and would not be visible stay unmade; only those already in the
    // list are then looked at.
    for (IDrawable* d : m_bDeferredDrawables && !DeferredDrawablesVisible() ? m_qDrawables : Drawables())
        if (d->IsVisible())
            fn(d);
    const SRelations& r = Relations();
    for (const ISelectable* pChild : r.m_qChildren)
        pChild->VisitVisibleDrawables(bWithAttached, fn);
    if (bWithAttached)
        for (const ISelectable* pChild : r.m_qAttachedChildren)
            pChild->VisitVisibleDrawables(true, fn);
}

void CSelectable::MakeDrawablesNow()
{
    // The flag goes first, so that a look at the drawables while they are being made does not
    // start the making again.
    m_bDeferredDrawables = false;
    MakeDeferredDrawables();
}

// Hands the drawable over: the destructor destroys what is in this list. A null or a drawable
// already listed is ignored, so none is destroyed twice.
void CSelectable::AddDrawable(IDrawable* pDrawable)
{
    if (!pDrawable || m_qDrawables.contains(pDrawable))
        return;
    pDrawable->SetSelectable(this);
    m_qDrawables.append(pDrawable);
}

// Ids are kept in a constant record that several selectables may share, so a change puts another
// record in place and does not edit the present one. The parent is kept in both cases, in the
// relations record or by passing it on to the new link.
void CSelectable::SetOwnerIds(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nWideMask)
{
    if (const SOwnerIds* pNow = PeekIds(); pNow && pNow->Holds(nSimulationId, nViewId, nItemId, nWideMask))
        return;
    QExplicitlySharedDataPointer<const SOwnerIds> pIds = OwnerIdsRecord(nSimulationId, nViewId, nItemId, nWideMask);
    if (SRelations* p = PeekRelations())
        p->m_pIds = std::move(pIds);
    else
        StoreLink(pIds, Parent());
}

void CSelectable::SetItemId(qint64 nId)
{
    if (nId == OwnItemId())
        return;
    // Read before the change, because the manager is told the old id and can find the new one in
    // the selectable itself.
    const qint64 nOld = OwnItemId();
    SetOwnerIds(OwnSimulationId(), OwnViewId(), nId);
    CSelectableManager::Instance()->SelectableItemChanged(this, nOld);
}

void CSelectable::SetViewId(qint64 nId)
{
    if (nId == OwnViewId())
        return;
    SetOwnerIds(OwnSimulationId(), nId, OwnItemId());
    // The drawables of this selectable and its plain children move to the new view. Those of
    // attached children stay where they are.
    for (IDrawable* pDrawable : GetDrawables(false))
        CDrawableManager::Instance()->MoveToView(pDrawable, nId);
}

// ------------------------------------------------------------------- pack keys

bool CSelectable::IsMainSelectable() const
{
    return GetBool(QStringLiteral("IsMainSelectable"), false);
}

void CSelectable::SetMainSelectable(bool bMain)
{
    SetBool(QStringLiteral("IsMainSelectable"), bMain, false);
}

void CSelectable::SetPreview(bool bPreview)
{
    if (bPreview == m_bPreview)
        return;
    m_bPreview = bPreview;
    // The check above leaves only real changes, so the old value is simply the opposite of the new
    // one.
    CountPreview(!bPreview, bPreview);
    NoteFlagChange(this);
    CSelectableManager::Instance()->RefreshSelectableRow(this);
}

void CSelectable::NotifyDoubleClicked()
{
    emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(static_cast<ISelectable*>(this));
}

// The default is the item's id, so for a selectable without a stored order the answer follows
// SetItemId.
qint64 CSelectable::GetItemOrder() const
{
    return GetInt(QStringLiteral("ItemOrder"), OwnItemId());
}

void CSelectable::SetItemOrder(qint64 nOrder)
{
    SetInt(QStringLiteral("ItemOrder"), nOrder, OwnItemId());
}

QString CSelectable::GetStatusbarString() const
{
    return GetString(QStringLiteral("StatusbarString"), QString());
}

void CSelectable::SetStatusbarString(const QString& sText)
{
    SetString(QStringLiteral("StatusbarString"), sText, QString());
}

qint64 CSelectable::GetColumnCount() const
{
    return GetInt(QStringLiteral("ColumnCount"), 1);
}

void CSelectable::SetColumnCount(qint64 nCount)
{
    SetInt(QStringLiteral("ColumnCount"), nCount, 1);
}

// The object holds one byte, the place of its mask in a table shared by the whole process. A new
// mask takes the next free place. Once the table is full, further masks are kept whole in the
// owner ids record, and the byte says so with WideMaskIndex.
void CSelectable::StoreMask(qint64 nMask)
{
    // The table is read without the lock: its places up to the count are
    // written once and stay.
    const auto findMask = [&](int nCount) {
        for (int i = 0; i < nCount; ++i)
            if (s_nMasks[i] == nMask)
                return i;
        return -1;
    };
    // The acquire pairs with the release store below: whoever sees the raised count also sees the
    // mask written before it.
    int nIndex = findMask(g_nMaskCount.load(std::memory_order_acquire));
    if (nIndex < 0) {
        const std::lock_guard<std::mutex> qLock(g_qMaskMutex);
        const int nCount = g_nMaskCount.load(std::memory_order_relaxed);
        // Looked up again under the lock, as another thread may have added the same mask since the
        // first look; otherwise it would take two places.
        nIndex = findMask(nCount);
        if (nIndex < 0 && nCount < MaskTableSize) {
            s_nMasks[nCount] = nMask;
            g_nMaskCount.store(nCount + 1, std::memory_order_release);
            nIndex = nCount;
        }
    }
    const bool bFits = nIndex >= 0;
    m_nMaskIndex = bFits ? quint8(nIndex) : WideMaskIndex;
    // 0 stands for no wide mask. Going from a wide mask to one in the table therefore clears the
    // record, and the usual case of 0 on both sides leaves the shared record alone.
    const qint64 nWide = bFits ? 0 : nMask;
    if (WideMask() != nWide)
        SetOwnerIds(OwnSimulationId(), OwnViewId(), OwnItemId(), nWide);
}

// Sends the signal only for a real change. The constructor calls StoreMask directly, so making a
// selectable sends none.
void CSelectable::SetMask(qint64 nMask)
{
    if (nMask == GetMask())
        return;
    StoreMask(nMask);
    emit CSelectableManager::Instance()->SignalSelectableMaskChanged(this);
}

qint64 CSelectable::GetBaseMask() const
{
    return GetInt(QStringLiteral("BaseMask"), 0);
}

namespace {
// Bit n: base mask n was set on some selectable (masks 0 to 62; bit 63
// stands for every other mask).
std::atomic<quint64> g_nBaseMasksSet{0};
quint64 BaseMaskBit(qint64 nMask)
{
    // Mask 5 gives bit 5, the value 32; -1, 63 and 200 all share bit 63.
    return quint64(1) << (nMask >= 0 && nMask < 63 ? nMask : 63);
}
} // namespace

// False is certain, true only means perhaps. Bits are never cleared, and once a mask outside 0 to
// 62 was set, bit 63 makes the answer true for every mask.
bool SelectableBaseMaskEverSet(qint64 nMask)
{
    return (g_nBaseMasksSet.load(std::memory_order_relaxed) & (BaseMaskBit(nMask) | BaseMaskBit(63))) != 0;
}

void NoteSelectableBaseMask(qint64 nMask)
{
    const quint64 nBit = BaseMaskBit(nMask);
    // Read first: the bit is set once, not written by every selectable.
    if ((g_nBaseMasksSet.load(std::memory_order_relaxed) & nBit) == 0)
        g_nBaseMasksSet.fetch_or(nBit, std::memory_order_relaxed);
}

void CSelectable::SetBaseMask(qint64 nMask)
{
    SetInt(QStringLiteral("BaseMask"), nMask, 0);
}

// Watches for the key itself, so a base mask written by its path is noted just like one written
// through SetBaseMask.
void CSelectable::SetInt(const QString& sPath, qint64 nValue, qint64 nDefault)
{
    if (sPath == QLatin1String("BaseMask"))
        NoteSelectableBaseMask(nValue);
    CDataPack::SetInt(sPath, nValue, nDefault);
}

void CSelectable::CopyFrom(const CDataPack& o)
{
    CDataPack::CopyFrom(o);
    // The base class copies the keys without a sure call of SetInt, so the mask is noted from the
    // result. Without the key this notes 0, the default of GetBaseMask.
    NoteSelectableBaseMask(GetBaseMask());
}

bool CSelectable::Deserialize(QByteArray& qData, double dVersion)
{
    const bool bRead = CDataPack::Deserialize(qData, dVersion);
    // Done whether or not the read succeeded, since a failed one may have changed the key already.
    NoteSelectableBaseMask(GetBaseMask());
    return bRead;
}

void CSelectable::SetUnifyType(qint64 nType)
{
    SetInt(QStringLiteral("UnifyType"), nType, -1);
}

qint64 CSelectable::GetUnifyType() const
{
    return GetInt(QStringLiteral("UnifyType"), -1);
}

qint64 CSelectable::GetBaseDataDockMask() const
{
    return GetInt(QStringLiteral("BaseDataDockMask"), 0);
}

void CSelectable::SetBaseDataDockMask(qint64 nMask)
{
    SetInt(QStringLiteral("BaseDataDockMask"), nMask, 0);
}

bool CSelectable::IsSupportAnnotationColormap() const
{
    return GetBool(QStringLiteral("IsSupportAnnotationColormap"), false);
}

void CSelectable::SetSupportAnnotationColormap(bool bSupport)
{
    SetBool(QStringLiteral("IsSupportAnnotationColormap"), bSupport, false);
}

QVector<qint64> CSelectable::GetAnalyzeDataFilterList() const
{
    return GetIntVector(QStringLiteral("AnalyzeDataFilterList"), QVector<qint64>());
}

void CSelectable::SetAnalyzeDataFilterList(const QVector<qint64>& qList)
{
    SetIntVector(QStringLiteral("AnalyzeDataFilterList"), qList, QVector<qint64>());
}

bool CSelectable::CanCalculatePlaneIntersection() const
{
    return GetBool(QStringLiteral("CanCalculatePlaneIntersection"), false);
}

void CSelectable::SetCanCalculatePlaneIntersection(bool bCan)
{
    SetBool(QStringLiteral("CanCalculatePlaneIntersection"), bCan, false);
}

bool CSelectable::CanCalculateISOSurface() const
{
    return GetBool(QStringLiteral("CanCalculateISOSurface"), false);
}

void CSelectable::SetCanCalculateISOSurface(bool bCan)
{
    SetBool(QStringLiteral("CanCalculateISOSurface"), bCan, false);
}

bool CSelectable::CanCalculateScalarExtreme() const
{
    return GetBool(QStringLiteral("CanCalculateScalarExtreme"), false);
}

void CSelectable::SetCanCalculateScalarExtreme(bool bCan)
{
    SetBool(QStringLiteral("CanCalculateScalarExtreme"), bCan, false);
}

bool CSelectable::CanIntegrateScalar() const
{
    return GetBool(QStringLiteral("CanIntegrateScalar"), false);
}

void CSelectable::SetCanIntegrateScalar(bool bCan)
{
    SetBool(QStringLiteral("CanIntegrateScalar"), bCan, false);
}

bool CSelectable::CanIntegrateForce() const
{
    return GetBool(QStringLiteral("CanIntegrateForce"), false);
}

void CSelectable::SetCanIntegrateForce(bool bCan)
{
    SetBool(QStringLiteral("CanIntegrateForce"), bCan, false);
}

// Capability predicates: the own key, else (for a main selectable) the main
// selectable of any item below this one in the same view.
namespace {

template <typename F>
bool AvailableBelow(const CSelectable* pSelf, F fAsk)
{
    // Only a main selectable speaks for the items below its own; any other has just its own key to
    // answer with.
    if (!pSelf->IsMainSelectable())
        return false;
    const CItem* pItem = CSimulationManager::Instance()->FindItem(pSelf->GetSimulationId(), pSelf->GetItemId());
    if (!pItem)
        return false;
    // fAsk puts the same question to the child's main selectable, which again looks below itself,
    // so the search goes down the item tree and stops at the first yes.
    for (qint64 nChild : pItem->GetChildIds(-1, false)) {
        const CItem* pChild = CSimulationManager::Instance()->FindItem(pSelf->GetSimulationId(), nChild);
        ISelectable* pMain = pChild ? pChild->GetMainSelectable(pSelf->GetViewId()) : nullptr;
        // A child item may have no main selectable in this view. One that hands back the asking
        // selectable is passed over, as asking it would never end.
        if (pMain && pMain != pSelf && fAsk(pMain))
            return true;
    }
    return false;
}

} // namespace

bool CSelectable::IsPlaneIntersectionAvailable() const
{
    return CanCalculatePlaneIntersection()
        || AvailableBelow(this, [](ISelectable* p) { return p->IsPlaneIntersectionAvailable(); });
}

bool CSelectable::IsISOSurfaceAvailable() const
{
    return CanCalculateISOSurface() || AvailableBelow(this, [](ISelectable* p) { return p->IsISOSurfaceAvailable(); });
}

bool CSelectable::IsScalarExtremeAvailable() const
{
    return CanCalculateScalarExtreme()
        || AvailableBelow(this, [](ISelectable* p) { return p->IsScalarExtremeAvailable(); });
}

// ------------------------------------------------------- identity and states

QByteArray CSelectable::EncodeItemData() const
{
    // The item is written by its key, not its id; MatchesItemData looks the key up in its own
    // simulation. A missing item leaves the key empty.
    QByteArray qKey;
    if (OwnItemId() != -1)
        if (const CItem* pItem = CSimulationManager::Instance()->FindItem(OwnSimulationId(), OwnItemId()))
            qKey = pItem->GetKey();
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << GetMask() << qKey;
    return qData;
}

bool CSelectable::MatchesItemData(const QByteArray& qData) const
{
    QDataStream s(qData);
    qint64 nMask = 0;
    QByteArray qKey;
    s >> nMask;
    // The mask decides first, so a record of another kind of selectable is refused without a key
    // lookup.
    if (s.status() != QDataStream::Ok || nMask != GetMask())
        return false;
    s >> qKey;
    // A record that breaks off after the mask is treated as one with an empty key, and no
    // half-read bytes take part in the lookup.
    if (s.status() != QDataStream::Ok)
        qKey.clear();
    return OwnItemId() == SelectableServices().FindItemIdByKey(OwnSimulationId(), qKey);
}

QByteArray CSelectable::SaveDrawableStates() const
{
    // The count, then each drawable's record as a byte array.
    QVarLengthArray<QByteArray, 4> qRecords;
    for (const IDrawable* pDrawable : Drawables())
        qRecords.append(pDrawable->SaveToByteArray());
    return CStreamBytes::Write([&](CStreamBytes& w) {
        w.Put(qint64(qRecords.size()));
        for (const QByteArray& q : qRecords)
            w.Put(q);
    });
}

bool CSelectable::LoadDrawableStates(const QByteArray& qStates, double dVersion)
{
    // States equal to the present ones need no loading, which spares the drawables a change.
    if (qStates == SaveDrawableStates())
        return true;
    QDataStream s(qStates);
    qint64 nCount = -1;
    s >> nCount;
    // Records belong to drawables by position, so the counts have to be equal; otherwise nothing
    // is touched.
    if (s.status() != QDataStream::Ok || nCount != Drawables().size())
        return false;
    for (IDrawable* pDrawable : m_qDrawables) {
        QByteArray qState;
        s >> qState;
        // Stops at the first record that fails. With three drawables and a bad second record, the
        // first keeps its new state and the other two are not finished.
        if (s.status() != QDataStream::Ok || !pDrawable->LoadFromByteArray(qState, dVersion))
            return false;
    }
    return true;
}

// Takes over the main flag, the status bar text, the colormap support and the mask, and no other
// key. What else a clone needs, its Clone has to set, as CItemSelectable::Clone does with the
// capabilities.
void CSelectable::CopyFrom(ISelectable* pSource)
{
    if (!pSource || pSource == this)
        return;
    SetMainSelectable(pSource->IsMainSelectable());
    SetStatusbarString(pSource->GetStatusbarString());
    SetSupportAnnotationColormap(pSource->IsSupportAnnotationColormap());
    SetMask(pSource->GetMask());
}

// Last step of a Clone. The clone has to have its drawables by now, as many as the original, or
// the states are refused; the result is not passed on.
void CSelectable::FinishClone(ISelectable* pClone) const
{
    // CopyFrom takes a plain pointer, while the version above only asks its source for values.
    pClone->CopyFrom(const_cast<CSelectable*>(this));
    pClone->LoadDrawableStates(SaveDrawableStates(), 1.7);
}

namespace {

// Which drawables the written states stand for: a CSelectable gives its own without its
// children's, any other kind its GetDrawables list. Writing and reading both go through here, so
// positions mean the same in both.
QList<IDrawable*> OwnDrawables(const ISelectable* pSelectable)
{
    if (const auto* p = dynamic_cast<const CSelectable*>(pSelectable))
        return p->Drawables();
    return pSelectable ? pSelectable->GetDrawables(false) : QList<IDrawable*>();
}

} // namespace

QJsonArray CSelectable::WriteDrawableStates(const ISelectable* pSelectable)
{
    QJsonArray qStates;
    for (const IDrawable* pDrawable : OwnDrawables(pSelectable))
        qStates.append(pDrawable->WriteDisplayState());
    return qStates;
}

bool CSelectable::ReadDrawableStates(ISelectable* pSelectable, const QJsonArray& qStates, double dVersion)
{
    const QList<IDrawable*> qDrawables = OwnDrawables(pSelectable);
    if (qDrawables.size() != qStates.size())
        return false;
    bool bAll = true;
    // The read stands before bAll in the condition, so the remaining drawables are still read
    // after one has failed.
    for (int n = 0; n < qDrawables.size(); ++n)
        bAll = qDrawables[n]->ReadDisplayState(qStates[n].toObject(), dVersion) && bAll;
    return bAll;
}

// ---------------------------------------------------------- display settings

#define FOR_DRAWABLES(withAttached) for (IDrawable* d : GetDrawables(withAttached))

void CSelectable::Invalidate()
{
    FOR_DRAWABLES(false) d->Invalidate();
}

bool CSelectable::IsVisible(bool bWithAttached) const
{
    // The first of GetDrawables, found without making their list (a display
    // command's check of every zone's selectables made it for each zone).
    const IDrawable* d = GetFirstDrawable(bWithAttached);
    return d && d->IsVisible();
}

// Like the setters after it, this keeps nothing in the selectable: the value goes to its own
// drawables and those of its plain children, and with bWithAttached to those of attached children
// too. Drawables added later do not get it.
void CSelectable::SetVisible(bool bVisible, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetVisible(bVisible);
}

void CSelectable::SetNodeVisible(bool bVisible, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetNodeVisible(bVisible);
}

bool CSelectable::IsDisplayOnNodes() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    // Without any drawable the answer is yes.
    return q.isEmpty() || q.first()->IsDisplayOnNodes();
}

void CSelectable::SetDisplayType(int nType, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetDisplayType(nType);
}

int CSelectable::GetDisplayType() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? 1 : q.first()->GetDisplayType();
}

void CSelectable::SetAlpha(int nPercent, bool bWithAttached)
{
    // Percent in, fraction out: 50 becomes 0.5. Dividing by 100.0 keeps the fraction that an
    // integer division would lose.
    FOR_DRAWABLES(bWithAttached) d->SetAlpha(nPercent / 100.0);
}

void CSelectable::SetDrawContours(bool bDraw, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetDrawContours(bDraw);
}

int CSelectable::IsDrawContours() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    // 2 when all drawables draw contours, 0 when none does or there are none, 1 when they differ.
    return CommonValue<int>(q.size(), [&](int n) { return CheckState(q[n]->IsDrawContours()); }, 0, 1,
                            PlainEqual<int>);
}

void CSelectable::SetContourCount(int nCount, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetContourCount(nCount);
}

int CSelectable::GetContourCount() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    // Counts 10 and 10 give 10, counts 10 and 20 give -1, and no drawables give 0.
    return CommonValue<int>(q.size(), [&](int n) { return int(q[n]->GetContourCount()); }, 0, -1, PlainEqual<int>);
}

void CSelectable::SetScalarVariableId(qint64 nId, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetScalarVariableId(nId);
    // The manager is told after the drawables have the new variable, so whatever it reads back is
    // current.
    CSelectableManager::Instance()->UpdateSelectable(this);
}

qint64 CSelectable::GetScalarVariableId() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    // -1 stands for no drawables and -2 for different variables, so neither is an id to look up.
    // Drawables with 7 and 7 give 7, with 7 and 9 give -2.
    return CommonValue<qint64>(q.size(), [&](int n) { return q[n]->GetScalarVariableId(); }, -1, -2,
                               PlainEqual<qint64>);
}

void CSelectable::SetVectorVariableId(qint64 nId, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetVectorVariableId(nId);
}

qint64 CSelectable::GetVectorVariableId() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return CommonValue<qint64>(q.size(), [&](int n) { return q[n]->GetVectorVariableId(); }, -1, -2,
                               PlainEqual<qint64>);
}

void CSelectable::SetVectorPlane(int nPlane, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetVectorPlane(nPlane);
}

int CSelectable::GetVectorPlane() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    // The vector plane, skip and scales are read from the first drawable alone and never report a
    // mix; -1 stands for no drawables.
    return q.isEmpty() ? -1 : int(q.first()->GetVectorPlane());
}

void CSelectable::SetVectorSkip(int nSkip, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetVectorSkip(nSkip);
}

int CSelectable::GetVectorSkip() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? -1 : int(q.first()->GetVectorSkip());
}

void CSelectable::SetVectorHeadScale(double dScale, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetVectorHeadScale(dScale);
}

double CSelectable::GetVectorHeadScale() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? -1.0 : q.first()->GetVectorHeadScale();
}

void CSelectable::SetVectorBodyScale(double dScale, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetVectorBodyScale(dScale);
}

double CSelectable::GetVectorBodyScale() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? -1.0 : q.first()->GetVectorBodyScale();
}

void CSelectable::SetThresholdEnable(bool bEnable, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetThresholdEnable(bEnable);
}

int CSelectable::IsThresholdEnable() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return CommonValue<int>(q.size(), [&](int n) { return CheckState(q[n]->IsThresholdEnable()); }, 0, 1,
                            PlainEqual<int>);
}

void CSelectable::SetThresholdVariableId(qint64 nId, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetThresholdVariableId(nId);
}

qint64 CSelectable::GetThresholdVariableId() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return CommonValue<qint64>(q.size(), [&](int n) { return q[n]->GetThresholdVariableId(); }, -1, -2,
                               PlainEqual<qint64>);
}

void CSelectable::SetThresholdRange(double dMin, double dMax, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetThresholdRange(dMin, dMax);
}

QPair<double, double> CSelectable::GetThresholdRange() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    // No drawables give (1, 0), different ranges (-2, 0). Test for both before using the ends as
    // limits.
    return CommonValue<QPair<double, double>>(q.size(), [&](int n) { return q[n]->GetThresholdRange(); }, g_qNoRange,
                                              g_qMixedRange, RangeEqual);
}

void CSelectable::SetGeometricColor(bool bGeometric, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetGeometricColor(bGeometric);
}

bool CSelectable::IsGeometricColor() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return !q.isEmpty() && q.first()->IsGeometricColor();
}

QVector<qint64> CSelectable::GetVariableIds() const
{
    QVector<qint64> qIds;
    FOR_DRAWABLES(false)
    {
        const qint64 nId = d->GetScalarVariableId();
        // Each id is listed once, in the order of the drawables: 7, 9, 7 gives 7, 9.
        if (!qIds.contains(nId))
            qIds.append(nId);
    }
    return qIds;
}

QPair<double, double> CSelectable::GetMinMaxValues(bool* pValid) const
{
    if (pValid)
        *pValid = false;
    bool bAny = false;
    QPair<double, double> qResult(0.0, 0.0);
    FOR_DRAWABLES(false)
    {
        const QPair<double, double> q = d->GetMinMaxValues();
        // A pair with the minimum above the maximum holds no values. Letting it in would bring its
        // ends into the result.
        if (q.first > q.second)
            continue;
        if (!bAny) {
            qResult = q;
            bAny = true;
        } else {
            qResult.first = qMin(qResult.first, q.first);
            qResult.second = qMax(qResult.second, q.second);
        }
    }
    // Without any values the result is (0, 0), which could also be real; only the flag tells the
    // two apart.
    if (pValid)
        *pValid = bAny;
    return qResult;
}

DVector3D CSelectable::GetMinValue(double* pValue) const
{
    double dBest = DBL_MAX;
    DVector3D dPoint;
    FOR_DRAWABLES(false)
    {
        // Starts at the worst value, so a drawable that leaves it unchanged cannot win. On equal
        // values the earlier drawable keeps its point.
        double dValue = DBL_MAX;
        const DVector3D p = d->GetMinValue(dValue);
        if (dValue < dBest) {
            dBest = dValue;
            dPoint = p;
        }
    }
    // With no candidate this hands out DBL_MAX, and the point returned means nothing. GetMaxValue
    // does the same with -DBL_MAX.
    if (pValue)
        *pValue = dBest;
    return dPoint;
}

DVector3D CSelectable::GetMaxValue(double* pValue) const
{
    double dBest = -DBL_MAX;
    DVector3D dPoint;
    FOR_DRAWABLES(false)
    {
        double dValue = -DBL_MAX;
        const DVector3D p = d->GetMaxValue(dValue);
        if (dValue > dBest) {
            dBest = dValue;
            dPoint = p;
        }
    }
    if (pValue)
        *pValue = dBest;
    return dPoint;
}

DVector3D CSelectable::DrawablesCorner(bool bVisibleOnly, bool bMax) const
{
    // Starts from the far side, so the first drawable always replaces it: x values 2 and -1 give
    // the minimum -1. With no drawable to count, the minimum corner stays at DBL_MAX and the
    // maximum at -DBL_MAX, an inside-out box.
    const double s = bMax ? -DBL_MAX : DBL_MAX;
    DVector3D dCorner(s, s, s);
    FOR_DRAWABLES(false)
    {
        if (bVisibleOnly && !d->IsVisible())
            continue;
        const DVector3D& p = bMax ? d->GetBoundsMax() : d->GetBoundsMin();
        for (int c = 0; c < 3; ++c)
            dCorner[c] = bMax ? qMax(dCorner[c], p[c]) : qMin(dCorner[c], p[c]);
    }
    return dCorner;
}

// The bounds cover the visible drawables only and shrink when one is hidden; the extent functions
// below count hidden ones too.
DVector3D CSelectable::GetBoundsMin() const
{
    return DrawablesCorner(true, false);
}

DVector3D CSelectable::GetBoundsMax() const
{
    return DrawablesCorner(true, true);
}

DVector3D CSelectable::GetExtentMin() const
{
    return DrawablesCorner(false, false);
}

DVector3D CSelectable::GetExtentMax() const
{
    return DrawablesCorner(false, true);
}

void CSelectable::SetShowHoles(bool bShow, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetShowHoles(bShow);
}

void CSelectable::SetShadeColor(const QColor& qColor, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetShadeColor(qColor);
}

QColor CSelectable::GetShadeColor() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? QColor(Qt::black) : q.first()->GetShadeColor();
}

void CSelectable::SetWireframeColor(const QColor& qColor, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetWireframeColor(qColor);
}

QColor CSelectable::GetWireframeColor() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? QColor(Qt::black) : q.first()->GetWireframeColor();
}

void CSelectable::SetLineThickness(double dThickness, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetLineThickness(dThickness);
}

double CSelectable::GetLineThickness() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? -1.0 : q.first()->GetLineThickness();
}

void CSelectable::SetColormap(const SColormap& sColormap, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetColormap(sColormap);
}

SColormap CSelectable::GetColormap() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? SColormap() : q.first()->GetColormap();
}

int CSelectable::GetColormapIndex() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? 17 : q.first()->GetColormapIndex();
}

void CSelectable::SetColormapRange(double dMin, double dMax, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetColormapRange(dMin, dMax);
}

void CSelectable::SetColormapBindToLocal(bool bBind, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetColormapBindToLocal(bBind);
}

int CSelectable::IsColormapBindToLocal() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return CommonValue<int>(q.size(), [&](int n) { return CheckState(q[n]->IsColormapBindToLocal()); }, 0, 1,
                            PlainEqual<int>);
}

void CSelectable::SaveColormap()
{
    FOR_DRAWABLES(false) d->SaveColormap();
}

void CSelectable::RestoreColormap()
{
    FOR_DRAWABLES(false) d->RestoreColormap();
}

QPair<double, double> CSelectable::GetScalarRange(bool bDataRange) const
{
    // Starts inside out, and stays so when no visible drawable has a scalar variable; a caller
    // sees this by the minimum lying above the maximum.
    QPair<double, double> qRange(DBL_MAX, -DBL_MAX);
    FOR_DRAWABLES(false)
    {
        if (!d->IsVisible() || d->GetScalarVariableId() == -1)
            continue;
        // The range of the data itself, or the one the colormap is set to.
        const QPair<double, double> q = bDataRange ? d->GetScalarRange() : d->GetColormapRange();
        qRange.first = qMin(qRange.first, q.first);
        qRange.second = qMax(qRange.second, q.second);
    }
    return qRange;
}

void CSelectable::SetMirrored(bool bMirrored, bool bWithAttached)
{
    FOR_DRAWABLES(bWithAttached) d->SetMirrored(bMirrored);
}

void CSelectable::SetMirrorTransform(const STransform& sTransform)
{
    FOR_DRAWABLES(false) d->SetMirrorTransform(STransform(sTransform));
}

CAnnotationColormap* CSelectable::GetAnnotationColormap() const
{
    const QList<IDrawable*> q = GetDrawables(false);
    return q.isEmpty() ? nullptr : q.first()->GetAnnotationColormap();
}

#undef FOR_DRAWABLES

// Gives the target this selectable's look, on its own and its plain children's drawables. Settings
// are read through the getters above, so most come from the first drawable here.
void CSelectable::CopyDisplaySettings(ISelectable* pTarget)
{
    if (!pTarget || pTarget == this)
        return;
    pTarget->SetVisible(IsVisible(false), false);
    const int nType = GetDisplayType();
    pTarget->SetDisplayType(nType, false);
    pTarget->SetScalarVariableId(GetScalarVariableId(), false);
    // The vector settings go along only for this display type; for any other the target keeps its
    // own.
    if (nType == 6) {
        pTarget->SetVectorVariableId(GetVectorVariableId(), false);
        pTarget->SetVectorHeadScale(GetVectorHeadScale(), false);
        pTarget->SetVectorBodyScale(GetVectorBodyScale(), false);
        pTarget->SetVectorPlane(GetVectorPlane(), false);
        pTarget->SetVectorSkip(GetVectorSkip(), false);
    }
    pTarget->SetColormap(GetColormap(), false);
    pTarget->SetWireframeColor(GetWireframeColor(), false);
    pTarget->SetShadeColor(GetShadeColor(), false);
    pTarget->SetGeometricColor(IsGeometricColor(), false);
    pTarget->SetLineThickness(GetLineThickness(), false);
    // Drawables of different counts (-1) or none (0) give no count to copy.
    const int nContours = GetContourCount();
    if (nContours > 0)
        pTarget->SetContourCount(nContours, false);
    const QList<IDrawable*> q = GetDrawables(false);
    // SetAlpha takes percent while the drawable answers with a fraction. Rounding is needed: 0.29
    // * 100.0 is slightly below 29 in a double, and cutting it off would give 28, so each copy
    // could lose a percent.
    if (!q.isEmpty())
        pTarget->SetAlpha(int(std::round(q.first()->GetAlpha() * 100.0)), false);
}

void CSelectable::ApplyDisplaySettingsToMask()
{
    // Selectables with the same mask, in the same view and simulation.
    const QList<ISelectable*> qList =
        CSelectableManager::Instance()->GetSelectablesByMask(OwnViewId(), OwnSimulationId(), GetMask(), false);
    for (ISelectable* p : qList)
        if (p != this)
            CopyDisplaySettings(p);
    // One redraw after all the copies, and only if the simulation still exists.
    if (CSimulationManager::Instance()->GetSimulation(OwnSimulationId()))
        SelectableServices().UpdateViews(OwnSimulationId());
}

// ------------------------------------------------ combining several selectables

bool CSelectable::FuzzyEqual(double a, double b)
{
    // Next to zero a relative limit would allow no difference at all, so a fixed one is used: 0
    // and 1e-13 are equal, 0 and 1e-11 are not.
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    // The difference may be a 1e-12 part of the smaller value. For 1000 a difference of 5e-10
    // gives 500 and passes, one of 2e-9 gives 2000 and does not.
    return std::fabs(a - b) * 1e12 <= qMin(std::fabs(a), std::fabs(b));
}

// A selectable whose own drawables differ answers -2, and that makes the answer for the whole list
// -2 as well.
qint64 CSelectable::GetCommonScalarVariableId(const QList<ISelectable*>& qList)
{
    return CommonValue<qint64>(qList.size(), [&](int n) { return qList[n]->GetScalarVariableId(); }, -1, -2,
                               PlainEqual<qint64>);
}

qint64 CSelectable::GetCommonVectorVariableId(const QList<ISelectable*>& qList)
{
    return CommonValue<qint64>(qList.size(), [&](int n) { return qList[n]->GetVectorVariableId(); }, -1, -2,
                               PlainEqual<qint64>);
}

qint64 CSelectable::GetCommonThresholdVariableId(const QList<ISelectable*>& qList)
{
    return CommonValue<qint64>(qList.size(), [&](int n) { return qList[n]->GetThresholdVariableId(); }, -1, -2,
                               PlainEqual<qint64>);
}

int CSelectable::GetCommonThresholdEnable(const QList<ISelectable*>& qList)
{
    return CommonValue<int>(qList.size(), [&](int n) { return qList[n]->IsThresholdEnable(); }, 0, 1,
                            PlainEqual<int>);
}

QPair<double, double> CSelectable::GetCommonThresholdRange(const QList<ISelectable*>& qList)
{
    return CommonValue<QPair<double, double>>(qList.size(), [&](int n) { return qList[n]->GetThresholdRange(); },
                                              g_qNoRange, g_qMixedRange, RangeEqual);
}

namespace {

// The five common-value scans of GetCommonLook, fed one answer at a time:
// each keeps the first value, and takes the mixed marker at the first that
// differs (or when the first is the marker), as CommonValue gives it. The
// look's defaults are the empty answers.
struct SLookScan
{
    CSelectable::SCommonLook m_s;
    int m_nMixed = 0; // a bit for each setting found mixed
    // 1 + 2 + 4 + 8 + 16 = 31: all five settings are mixed, and no further answer can change
    // anything.
    bool AllMixed() const { return m_nMixed == 31; }
    template <typename T, typename E>
    void Take(int nBit, bool bFirst, T& value, const T& x, const T& mixed, E fEqual)
    {
        // The first answer is taken as it is; if it is the marker, the bit is set right away, so
        // later answers cannot replace it.
        if (bFirst) {
            value = x;
            if (fEqual(x, mixed))
                m_nMixed |= nBit;
        } else if (!(m_nMixed & nBit) && !fEqual(x, value)) {
            value = mixed;
            m_nMixed |= nBit;
        }
    }
    void Take(bool bFirst, const CSelectable::SCommonLook& x)
    {
        Take(1, bFirst, m_s.m_nScalarVariableId, x.m_nScalarVariableId, qint64(-2), PlainEqual<qint64>);
        Take(2, bFirst, m_s.m_nVectorVariableId, x.m_nVectorVariableId, qint64(-2), PlainEqual<qint64>);
        Take(4, bFirst, m_s.m_nThresholdVariableId, x.m_nThresholdVariableId, qint64(-2), PlainEqual<qint64>);
        Take(8, bFirst, m_s.m_nThresholdEnable, x.m_nThresholdEnable, 1, PlainEqual<int>);
        Take(16, bFirst, m_s.m_qThresholdRange, x.m_qThresholdRange, g_qMixedRange, RangeEqual);
    }
};

} // namespace

// Gives in one pass what the five GetCommon functions above give in five. There are two levels:
// the drawables of one selectable are combined to its answer, then the answers of the selectables
// to the result. An empty list gives the defaults.
CSelectable::SCommonLook CSelectable::GetCommonLook(const QList<ISelectable*>& qList)
{
    SLookScan qAcross;
    for (int n = 0; n < qList.size() && !qAcross.AllMixed(); ++n) {
        const ISelectable* p = qList[n];
        SCommonLook s;
        // A selectable of this class answers from its own drawables, as its
        // getters do, in one walk of them.
        if (const auto* pOwn = dynamic_cast<const CSelectable*>(p)) {
            SLookScan qOwn;
            bool bFirst = true;
            const auto fnTake = [&](const SCommonLook& l) {
                // A visit of the drawables cannot be broken off, so once all five are mixed the
                // rest are only passed by.
                if (qOwn.AllMixed())
                    return;
                qOwn.Take(bFirst, l);
                bFirst = false;
            };
            const auto fnDrawable = [&](const IDrawable* d) {
                // The order has to follow the fields of SCommonLook: scalar, vector and threshold
                // variable, threshold state, threshold range.
                fnTake({d->GetScalarVariableId(), d->GetVectorVariableId(), d->GetThresholdVariableId(),
                        CheckState(d->IsThresholdEnable()), d->GetThresholdRange()});
            };
            // Drawables put off answer as they would made, after the made
            // ones, without being made.
            SCommonLook qPutOff;
            // When DeferredLook has no answer, the other branch visits the drawables in the usual
            // way.
            if (pOwn->m_bDeferredDrawables && pOwn->DeferredLook(qPutOff)) {
                // The plain member again, as Drawables() could make the ones put off. The children
                // follow after, in the order GetDrawables has.
                for (const IDrawable* d : pOwn->m_qDrawables)
                    fnDrawable(d);
                fnTake(qPutOff);
                for (const ISelectable* pChild : pOwn->Relations().m_qChildren)
                    pChild->VisitDrawables(false, fnDrawable);
            } else {
                pOwn->VisitDrawables(false, fnDrawable);
            }
            s = qOwn.m_s;
        } else {
            s = {p->GetScalarVariableId(), p->GetVectorVariableId(), p->GetThresholdVariableId(),
                 p->IsThresholdEnable(), p->GetThresholdRange()};
        }
        // A selectable without drawables takes part with the default look, so next to one that
        // shows variable 7 the scalar variable becomes mixed.
        qAcross.Take(n == 0, s);
    }
    return qAcross.m_s;
}

// ------------------------------------------------------------ integrations

SFluxIntegrationData CSelectable::integrateFlux(qint64, qint64, qint64, qint64, double)
{
    // The base integrates nothing: it ignores its arguments and answers with a default record, as
    // integrateForce does with an empty list.
    return SFluxIntegrationData();
}

QVector<SForceIntegrationData> CSelectable::integrateForce(const DVector3D&, QPointF, qint64, const DVector3D&, qint64,
                                                           qint64, qint64, qint64, qint64, qint64, double)
{
    return QVector<SForceIntegrationData>();
}

// ------------------------------------------------------- grid computations

bool CSelectable::HasGridItem(qint64* pGridType) const
{
    // Type 0 stands for no grid, and a missing item counts as that. *pGridType is written in
    // either case.
    const CItem* pItem = CSimulationManager::Instance()->FindItem(OwnSimulationId(), OwnItemId());
    const qint64 nType = pItem ? pItem->GetGridType() : 0;
    if (pGridType)
        *pGridType = nType;
    return nType != 0;
}

// Finds the smallest and largest value of a variable with their places. The plain children are
// asked first, then the item's own grid is searched if this selectable may do so. Comparisons are
// strict, so on equal values a child wins over the own grid, and an earlier child over a later
// one.
SScalarExtreme CSelectable::CalculateScalarExtreme(qint64 nVariableId)
{
    SScalarExtreme sRecord(GetId());
    for (ISelectable* pChild : Relations().m_qChildren) {
        const SScalarExtreme s = pChild->CalculateScalarExtreme(nVariableId);
        if (s.IsEmpty())
            continue;
        if (s.minValue < sRecord.minValue) {
            sRecord.minValue = s.minValue;
            sRecord.minPoint = s.minPoint;
            sRecord.minIJK = s.minIJK;
            sRecord.minIndex = s.minIndex;
            // The id of the direct child, also when the child found the value further down.
            sRecord.minSourceId = pChild->GetId();
        }
        if (s.maxValue > sRecord.maxValue) {
            sRecord.maxValue = s.maxValue;
            sRecord.maxPoint = s.maxPoint;
            sRecord.maxIJK = s.maxIJK;
            sRecord.maxIndex = s.maxIndex;
            sRecord.maxSourceId = pChild->GetId();
        }
    }
    qint64 nGridType = 0;
    // From here on each early return still hands out what the children found.
    if (!CanCalculateScalarExtreme() || !HasGridItem(&nGridType))
        return sRecord;
    const SSelectableServices& s = SelectableServices();
    const int nLocation = s.VariableDataLocation(nVariableId);
    if (nLocation < 0)
        return sRecord;
    const double dTime = s.GetTime(OwnViewId(), OwnSimulationId());
    CGridRef qGrid(s.GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    CSolutionRef qSolution(s.GetSolution(nVariableId, OwnSimulationId(), OwnItemId(), dTime));
    if (!qGrid || !qSolution)
        return sRecord;
    // Optional: when there is such a solution, only places where it is exactly 1.0 are looked at.
    CSolutionRef qHole(s.GetSolution(s.FindHoleVariable(OwnSimulationId(), nLocation), OwnSimulationId(), OwnItemId(), dTime));
    // For location 2 the places come from another grid, if there is one. The loops below still
    // take their limits from qGrid.
    CGridRef qCellGrid(nLocation == 2 ? s.GetGrid(OwnSimulationId(), OwnItemId(), 1, dTime) : nullptr);
    IGrid* pPoints = qCellGrid ? qCellGrid.Get() : qGrid.Get();
    // Compares one value with the record. nIndex is -1 for a place named by i, j, k, and the
    // position in the list otherwise; then minIJK and maxIJK keep what they had, and the index
    // says where the value is. A NaN fails both comparisons and is never taken.
    auto Visit = [&](const IVector3D& nNode, const DVector3D& dPoint, qint64 nIndex) {
        const double dValue = qSolution.Value(nNode);
        if (dValue < sRecord.minValue) {
            sRecord.minValue = dValue;
            sRecord.minPoint = dPoint;
            sRecord.minIJK = nIndex < 0 ? nNode : sRecord.minIJK;
            sRecord.minIndex = nIndex;
            sRecord.minSourceId = GetId();
        }
        if (dValue > sRecord.maxValue) {
            sRecord.maxValue = dValue;
            sRecord.maxPoint = dPoint;
            sRecord.maxIJK = nIndex < 0 ? nNode : sRecord.maxIJK;
            sRecord.maxIndex = nIndex;
            sRecord.maxSourceId = GetId();
        }
    };
    if (nGridType == 1) {
        const IVector3D nLo = qGrid->GetMinIJK();
        const IVector3D nHi = qGrid->GetMaxIJK();
        // The upper limits belong to the range: 1 to 3 visits three layers.
        for (qint64 i = nLo.i; i <= nHi.i; ++i)
            for (qint64 j = nLo.j; j <= nHi.j; ++j)
                for (qint64 k = nLo.k; k <= nHi.k; ++k) {
                    const IVector3D nNode(i, j, k);
                    if (qHole && qHole.Value(nNode) != 1.0)
                        continue;
                    Visit(nNode, pPoints->PointAt(nNode), -1);
                }
    } else {
        const qint64 nCount = qGrid->GetPointCount();
        for (qint64 n = 0; n < nCount; ++n) {
            // A grid without i, j, k order is addressed by the first component alone: point 42 is
            // read from the solution as (42, 0, 0).
            const IVector3D nNode(n, 0, 0);
            if (qHole && qHole.Value(nNode) != 1.0)
                continue;
            Visit(nNode, pPoints->PointByIndex(n), n);
        }
    }
    return sRecord;
}

QPair<double, double> CSelectable::GetExtentAlongDirection(const DVector3D& dDirection, double dTime)
{
    // The minimum above the maximum tells the caller that there is no extent, whatever the reason.
    const QPair<double, double> qNone(1.0, 0.0);
    qint64 nGridType = 0;
    if (!IsMainSelectable() || !HasGridItem(&nGridType))
        return qNone;
    CGridRef qGrid(SelectableServices().GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    if (!qGrid)
        return qNone;
    // Dimensions of (1, 1, 1) are taken as a grid whose data is not in memory yet. Its memory item
    // is loaded and the dimensions are asked again; if they are still the same, there is nothing
    // to measure.
    if (nGridType == 2 && qGrid->GetDimensions() == IVector3D(1, 1, 1)) {
        if (IMemoryItem* pItem = CMemoryManager::Instance()->GetItem(qGrid->GetStorageGrid()->GetMemoryId(), false))
            CMemoryManager::Instance()->LoadItem(pItem);
        if (qGrid->GetDimensions() == IVector3D(1, 1, 1))
            return qNone;
    }
    return qGrid->GetExtentAlongDirection(dDirection, qGrid->GetMinIJK(), qGrid->GetMaxIJK());
}

// Cuts the range nLo to nHi of a grid with a plane. Entry n of the points, both node lists and the
// weights belongs to the same cut point, so these four are always resized together.
void CSelectable::CutGrid(IGrid* pGrid, qint64 nGridType, const IVector3D& nLo, const IVector3D& nHi, const double dPlane[4],
             QVector<DVector3D>& qPoints, QVector<IVector3D>& qNodesA, QVector<IVector3D>& qNodesB,
             QVector<double>& qWeights, QVector<IVector3D>& qTriangles, QVector<QVector<qint64>>& qChains,
             QVector<qint64>& qLineIndices)
{
    qint64 nPointCount = 0;
    qint64 nLineCount = 0;
    if (nGridType == 1) {
        CGrid* pIndexGrid = dynamic_cast<CGrid*>(pGrid);
        IGrid* pSource = nullptr;
        // A grid that is not a CGrid itself may have one as its storage. The cut then works on the
        // storage and gets the outer grid passed along as the source.
        if (!pIndexGrid) {
            pIndexGrid = dynamic_cast<CGrid*>(pGrid->GetStorageGrid());
            pSource = pGrid;
        }
        if (!pIndexGrid)
            return;
        // The sizes the caller gave its vectors are the room to start with, not a number of
        // results; the counts of real entries come back separately.
        qint64 nPointCapacity = qPoints.size();
        qint64 nLineCapacity = qLineIndices.size();
        // Every per-point vector shares the capacity of the first.
        qNodesA.resize(int(nPointCapacity));
        qNodesB.resize(int(nPointCapacity));
        qWeights.resize(int(nPointCapacity));
        IntersectGridPlane(pIndexGrid, dPlane, qPoints, qNodesA, qNodesB, qWeights, qTriangles, qChains, qLineIndices,
                           nLo, nLo, nHi, nPointCapacity, nPointCount, nLineCapacity, nLineCount, pSource);
    } else {
        auto* pStorage = dynamic_cast<CGridCGNS*>(pGrid->GetStorageGrid());
        if (!pStorage)
            return;
        SPlaneCutResult sResult;
        nPointCount = pStorage->IntersectPlane(dPlane, sResult, pGrid);
        // The points and what belongs to them replace the caller's content, while triangles and
        // polygons are added behind what is already there.
        qPoints = sResult.m_qPoints;
        qNodesA = sResult.m_qFirstNodes;
        qNodesB = sResult.m_qSecondNodes;
        qWeights = sResult.m_qWeights;
        qTriangles += sResult.m_qTriangles;
        qChains += sResult.m_qPolygons;
        // This branch makes no line indices, so the caller's list keeps its length in the cut
        // below.
        nLineCount = qLineIndices.size();
    }
    // Cuts the vectors from their room to the real count: room for 1000 points with 37 found
    // leaves 37. The limits guard against a negative count and one above the size, which would add
    // empty entries.
    const int nPoints = int(qMax<qint64>(0, qMin<qint64>(nPointCount, qPoints.size())));
    qPoints.resize(nPoints);
    qNodesA.resize(nPoints);
    qNodesB.resize(nPoints);
    qWeights.resize(nPoints);
    qLineIndices.resize(int(qMax<qint64>(0, qMin<qint64>(nLineCount, qLineIndices.size()))));
}

// Cuts the whole grid of the owner item at the given time. For a selectable that is not the main
// one, an item without a grid or a grid that cannot be had, the output vectors stay as they were
// passed in.
void CSelectable::CalculatePlaneIntersection(const double dPlane[4], QVector<DVector3D>& qPoints,
                                             QVector<IVector3D>& qNodesA, QVector<IVector3D>& qNodesB,
                                             QVector<double>& qWeights, double dTime, QVector<IVector3D>& qTriangles,
                                             QVector<QVector<qint64>>& qChains, QVector<qint64>& qLineIndices)
{
    qint64 nGridType = 0;
    if (!IsMainSelectable() || !HasGridItem(&nGridType))
        return;
    CGridRef qGrid(SelectableServices().GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    if (!qGrid)
        return;
    CutGrid(qGrid.Get(), nGridType, qGrid->GetMinIJK(), qGrid->GetMaxIJK(), dPlane, qPoints, qNodesA, qNodesB,
            qWeights, qTriangles, qChains, qLineIndices);
}
