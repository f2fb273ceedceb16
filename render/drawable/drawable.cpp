/*
 * Holds the state that drawables share and rebuilds or releases it as they change. Setters compare
 * the new value with the old, invalidate the built part that depends on it and store the value in
 * a look record that equal drawables can share; results of a build go into a similar shared
 * record. State few drawables need, such as a legend or a mirror transform, is made on first
 * write. Construction ends by registering with the manager, and Destroy withdraws at once but
 * deletes later. Thread-local scopes cache preferences, highlight answers and the drawable being
 * built, so they must end on the thread that opened them.
 */
#include "render/drawable/drawable.h"


#include "core/narrowids.h"
#include "core/preferences.h"
#include "core/recentrecords.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/glitem.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/glrelease.h"

#include <QFont>
#include <QMutex>
#include <QtEndian>
#include <QObject>
#include <QOpenGLFunctions_2_1>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace {
// Process-wide drawable counter: starts at 1, never reuses a value.
qint64 g_nNextDrawableId = 1;
// The reserved id the next drawable made takes (CMadeWithId), -1 for none.
qint64 g_nMadeWithId = -1;
// Drawables holding a legend of their own.
std::atomic<int> g_nLegends{0};

// The defaults scopes alive on this thread and the line thickness the
// outermost one read: a scope speaks for the drawables its own thread makes.
thread_local int g_nDefaultsScopes = 0;
thread_local double g_dScopeLineThickness = 2.0;

double PreferredLineThickness()
{
    // The trip through float rounds the preference to single precision: a stored 0.1 becomes about
    // 0.10000000149. Looks are compared bit for bit, so each path that fills in the default has to
    // round the same way.
    return double(float(CPreferences::Instance().GetDouble("Display.LineThickness", 2.0)));
}

// The display types every kind allows, shared (no list per drawable).
const QVector<int>& BaseDisplayTypes()
{
    static const QVector<int> s_qTypes{0, 2, 1, 3, 5};
    return s_qTypes;
}

// The drawables Destroy handed to the event loop and not deleted yet, with
// their ids: a drawable deleted before its turn comes is taken out, so its
// turn passes, also when a later drawable at the same address is handed on.
QMutex g_qDeferredMutex;
QHash<const IDrawable*, qint64> g_qDeferred;
std::atomic<int> g_nDeferred{0};

// Deletes its drawable where a QObject's deleteLater deletes it (the event
// loop of the thread that called Destroy, at the level it was called from):
// drawables are no QObjects (each would carry one's private part).
class CDeferredDeletion : public QObject
{
public:
    explicit CDeferredDeletion(IDrawable* pDrawable) : m_pDrawable(pDrawable), m_nId(pDrawable->GetId()) {}
    ~CDeferredDeletion() override
    {
        // The address alone does not prove the drawable is still the same one, so the id must
        // match as well. The entry is taken out under the lock, but the delete runs after it is
        // released, because ~CDrawable can take this same non-recursive mutex.
        bool bDue = false;
        {
            QMutexLocker qLock(&g_qDeferredMutex);
            const auto it = g_qDeferred.constFind(m_pDrawable);
            bDue = it != g_qDeferred.constEnd() && it.value() == m_nId;
            if (bDue)
                g_qDeferred.erase(it);
            g_nDeferred.store(g_qDeferred.size());
        }
        if (bDue)
            delete m_pDrawable;
    }

private:
    IDrawable* m_pDrawable;
    qint64 m_nId;
};
} // namespace

namespace {
// The watches of every view, and the drawable whose own build runs on this
// thread (COwnBuildScope).
std::mutex g_qWatchMutex;
std::vector<CGeometryWatch*> g_qWatches;
thread_local const CDrawable* t_pOwnBuild = nullptr;
thread_local int t_nQuietScopes = 0;
} // namespace

// Silences TellGeometryWatches for all drawables on this thread while at least one such scope
// lives. The count lets scopes nest.
CGeometryWatch::CQuietScope::CQuietScope()
{
    ++t_nQuietScopes;
}

CGeometryWatch::CQuietScope::~CQuietScope()
{
    --t_nQuietScopes;
}

// Remembers the outer build, so that a build started inside another one hands the mark back when
// it ends.
CDrawable::COwnBuildScope::COwnBuildScope(const CDrawable* pDrawable) : m_pOuter(t_pOwnBuild)
{
    t_pOwnBuild = pDrawable;
}

CDrawable::COwnBuildScope::~COwnBuildScope()
{
    t_pOwnBuild = m_pOuter;
}

void CDrawable::TellGeometryWatches() const
{
    // A drawable's own build is not reported as a change of that drawable, but other drawables it
    // changes on the way are still reported.
    if (t_pOwnBuild == this || t_nQuietScopes > 0)
        return;
    // The lock is held over the whole walk: it keeps a watch from being destroyed between its
    // being found in the list and its being told, and it guards the change lists that Tell writes.
    const std::lock_guard<std::mutex> qLock(g_qWatchMutex);
    for (CGeometryWatch* pWatch : g_qWatches)
        if (pWatch->m_nViewId == OwnerViewId())
            pWatch->Tell(this, CDrawable::GetId(), OwnerSimulationId());
}

CGeometryWatch::CGeometryWatch(qint64 nViewId) : m_nViewId(nViewId)
{
    const std::lock_guard<std::mutex> qLock(g_qWatchMutex);
    g_qWatches.push_back(this);
    // Counted under the same lock as the list, so count and list length agree whenever the mutex
    // is free.
    CDrawable::s_nGeometryWatches.fetch_add(1, std::memory_order_relaxed);
}

CGeometryWatch::~CGeometryWatch()
{
    const std::lock_guard<std::mutex> qLock(g_qWatchMutex);
    g_qWatches.erase(std::find(g_qWatches.begin(), g_qWatches.end(), this));
    CDrawable::s_nGeometryWatches.fetch_sub(1, std::memory_order_relaxed);
}

// Called with g_qWatchMutex held; it takes no lock itself. Up to Kept changes are listed. One more
// drops the whole list and sets the overflow mark, after which changes are ignored until Take or
// Clear resets it.
void CGeometryWatch::Tell(const IDrawable* pDrawable, qint64 nDrawableId, qint64 nSimulationId)
{
    if (m_bOverflow)
        return;
    if (m_qChanges.size() >= size_t(Kept)) {
        m_bOverflow = true;
        // Swapping with an empty vector frees the memory, which clear() would keep.
        std::vector<SChange>().swap(m_qChanges);
        return;
    }
    m_qChanges.push_back(SChange{pDrawable, nDrawableId, nSimulationId});
}

// Hands over the changes gathered since the last Take or Clear and starts anew. False means the
// list overflowed: qChanges is then empty although there were changes, so the caller has to treat
// everything in the view as changed.
bool CGeometryWatch::Take(std::vector<SChange>& qChanges)
{
    const std::lock_guard<std::mutex> qLock(g_qWatchMutex);
    qChanges.clear();
    // The swap copies nothing, and the caller's cleared buffer becomes the watch's next one, so a
    // caller that passes the same vector again reuses its memory.
    qChanges.swap(m_qChanges);
    const bool bKept = !m_bOverflow;
    m_bOverflow = false;
    return bKept;
}

void CGeometryWatch::Clear()
{
    const std::lock_guard<std::mutex> qLock(g_qWatchMutex);
    m_qChanges.clear();
    m_bOverflow = false;
}

CDrawable::CDefaultsScope::CDefaultsScope()
{
    // Just the outermost scope reads the preference. A change of the preference while it lives is
    // not seen by the drawables made inside it.
    if (g_nDefaultsScopes++ == 0)
        g_dScopeLineThickness = PreferredLineThickness();
}

CDrawable::CDefaultsScope::~CDefaultsScope()
{
    --g_nDefaultsScopes;
}

IDrawable::~IDrawable() = default;

namespace {
// Compares bytes, not values: a NaN equals the same NaN, which == would deny, and 0.0 differs from
// -0.0. A type with padding must not be passed, since its padding bytes may differ at random;
// QColor has its own comparison for that reason.
template <class T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(T)) == 0;
}

// A colour's spec and its five components; the two bytes after them are
// padding.
bool SameColorBits(const QColor& a, const QColor& b)
{
    // 4 bytes of spec and 5 times 2 bytes of components make 14 of the 16 bytes compared. The
    // assertion stops the build if the layout ever changes size.
    static_assert(sizeof(QColor) == 16, "QColor: a spec and five 16-bit components");
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(int) + 5 * sizeof(ushort)) ==
           0;
}
} // namespace

// Each field of the look has to be compared here. One left out would let SharedLook give a
// drawable a record that differs from what was asked for.
bool CDrawable::SLook::SameAs(const SLook& o) const
{
    return m_nContourCount == o.m_nContourCount && SameBits(m_qThresholdRange.first, o.m_qThresholdRange.first) &&
           SameBits(m_qThresholdRange.second, o.m_qThresholdRange.second) &&
           SameColorBits(m_qShadeColor, o.m_qShadeColor) && SameColorBits(m_qWireframeColor, o.m_qWireframeColor) &&
           SameBits(m_dLineThickness, o.m_dLineThickness) && SameBits(m_dAlphaValue, o.m_dAlphaValue) &&
           m_nScalarVariableId == o.m_nScalarVariableId && m_nVectorVariableId == o.m_nVectorVariableId &&
           m_nThresholdVariableId == o.m_nThresholdVariableId && m_allowedDisplayTypes == o.m_allowedDisplayTypes &&
           SameColormap(m_qColormap, o.m_qColormap);
}

void CDrawable::SetOwner(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
{
    // Keeps the present record when it already holds these ids, which saves the lookup for a
    // shared one.
    if (m_pOwner && m_pOwner->Holds(nSimulationId, nViewId, nItemId, 0))
        return;
    m_pOwner = OwnerIdsRecord(nSimulationId, nViewId, nItemId);
}

QExplicitlySharedDataPointer<CDrawable::SLook> CDrawable::SharedLook(const SLook& q)
{
    return RecentRecord<SLook, 8>([&](const SLook& r) { return r.SameAs(q); }, [&] { return new SLook(q); });
}

// Leaves out the local range on purpose: StoreColormap keeps that per drawable and resets it in
// the shared look, so two drawables with different data can still share one look.
bool CDrawable::SLook::SameColormap(const SColormap& a, const SColormap& b)
{
    return SameBits(a.m_dMin, b.m_dMin) && SameBits(a.m_dMax, b.m_dMax) && SameBits(a.m_dRange, b.m_dRange)
        && a.m_nIndex == b.m_nIndex && a.m_bBindToLocal == b.m_bBindToLocal && a.m_bDataRange == b.m_bDataRange;
}

// A plain record has one value and one point that stand for both minimum and maximum; a full one
// adds its own maximum. The downcast is valid only because m_bFull is set on nothing but an
// SFullBuilt.
CDrawable::SValueExtremes CDrawable::SBuilt::Extremes() const
{
    SValueExtremes q;
    q.m_dMinValue = m_dValue;
    q.m_dMinPoint = m_dPoint;
    if (m_bFull) {
        const auto& f = static_cast<const SFullBuilt&>(*this);
        q.m_dMaxValue = f.m_dMaxValue;
        q.m_dMaxPoint = f.m_dMaxPoint;
    } else {
        q.m_dMaxValue = m_dValue;
        q.m_dMaxPoint = m_dPoint;
    }
    return q;
}

double CDrawable::SBuilt::LocalMin() const
{
    return m_bFull ? static_cast<const SFullBuilt&>(*this).m_dMin : m_dValue;
}

double CDrawable::SBuilt::LocalMax() const
{
    return m_bFull ? static_cast<const SFullBuilt&>(*this).m_dMax : m_dValue;
}

// Tells whether this record stands for the given numbers, without making a record of them. In a
// plain record the range ends and the maximum must all equal m_dValue, since that is what it
// answers for them.
bool CDrawable::SBuilt::SameAs(double dTimeCode, double dMin, double dMax, const SValueExtremes& q) const
{
    if (!SameBits(m_dTimeCode, dTimeCode) || !SameBits(m_dValue, q.m_dMinValue) || !SameBits(m_dPoint, q.m_dMinPoint))
        return false;
    if (!m_bFull)
        return SameBits(dMin, m_dValue) && SameBits(dMax, m_dValue) && SameBits(q.m_dMaxValue, m_dValue)
            && SameBits(q.m_dMaxPoint, m_dPoint);
    const auto& f = static_cast<const SFullBuilt&>(*this);
    return SameBits(f.m_dMin, dMin) && SameBits(f.m_dMax, dMax) && SameBits(f.m_dMaxValue, q.m_dMaxValue)
        && SameBits(f.m_dMaxPoint, q.m_dMaxPoint);
}

double CDrawable::ColormapLocalMin() const
{
    // With no record the range is inverted, DBL_MAX to -DBL_MAX, which is the mark for no values:
    // a first min and max over it takes the value itself.
    return m_pBuilt ? m_pBuilt->LocalMin() : DBL_MAX;
}

double CDrawable::ColormapLocalMax() const
{
    return m_pBuilt ? m_pBuilt->LocalMax() : -DBL_MAX;
}

CDrawable::SValueExtremes CDrawable::ValueExtremes() const
{
    return m_pBuilt ? m_pBuilt->Extremes() : NoValueExtremes();
}

void CDrawable::StoreBuilt(double dTimeCode, double dMin, double dMax)
{
    // Replaces time code and range but carries the present extremes over, as StoreValueExtremes
    // does the other way round. The two can therefore be called in either order.
    StoreBuilt(dTimeCode, dMin, dMax, ValueExtremes());
}

void CDrawable::StoreValueExtremes(const SValueExtremes& q)
{
    StoreBuilt(GetTimeCode(), ColormapLocalMin(), ColormapLocalMax(), q);
}

void CDrawable::StoreBuilt(double dTimeCode, double dMin, double dMax, const SValueExtremes& q)
{
    // The all-default state is held as no record at all. The accessors answer these same defaults
    // for a null m_pBuilt, so readers see no difference.
    if (SameBits(dTimeCode, -1.0) && SameBits(dMin, DBL_MAX) && SameBits(dMax, -DBL_MAX)
        && q.SameAs(NoValueExtremes())) {
        m_pBuilt.reset();
        return;
    }
    if (m_pBuilt && m_pBuilt->SameAs(dTimeCode, dMin, dMax, q))
        return;
    // Plain means that all values are one value at one point: range 5 to 5 with both extremes 5 at
    // the same place takes the small record. A range of 0 to 10, or equal extremes at two points,
    // needs the full one.
    const bool bPlain = SameBits(q.m_dMinValue, q.m_dMaxValue) && SameBits(q.m_dMinPoint, q.m_dMaxPoint)
        && SameBits(dMin, q.m_dMinValue) && SameBits(dMax, q.m_dMinValue);
    // (Taken as the record it is held as: no count changes but the one.)
    m_pBuilt = RecentRecord<const SBuilt, 8>(
        [&](const SBuilt& r) { return r.SameAs(dTimeCode, dMin, dMax, q); },
        [&] {
            SBuilt* r = nullptr;
            if (bPlain) {
                r = new SBuilt;
            } else {
                auto* f = new SFullBuilt;
                // This flag is what the accessors go by before they downcast, so it must be set
                // wherever an SFullBuilt is made.
                f->m_bFull = true;
                f->m_dMin = dMin;
                f->m_dMax = dMax;
                f->m_dMaxValue = q.m_dMaxValue;
                f->m_dMaxPoint = q.m_dMaxPoint;
                r = f;
            }
            r->m_dTimeCode = dTimeCode;
            r->m_dValue = q.m_dMinValue;
            r->m_dPoint = q.m_dMinPoint;
            return r;
        });
}

bool CDrawable::SValueExtremes::SameAs(const SValueExtremes& o) const
{
    return SameBits(m_dMinValue, o.m_dMinValue) && SameBits(m_dMaxValue, o.m_dMaxValue)
        && SameBits(m_dMinPoint, o.m_dMinPoint) && SameBits(m_dMaxPoint, o.m_dMaxPoint);
}

const CDrawable::SValueExtremes& CDrawable::NoValueExtremes()
{
    static const SValueExtremes s_none;
    return s_none;
}

qint64 CDrawable::WideId() const
{
    return NarrowIds::Wide(this);
}

void CDrawable::StoreId(qint64 nId)
{
    // The mark that tells this class an id lies in the table must be the one NarrowIds writes, or
    // a wide id would be read as a plain number.
    static_assert(WideIdMark == NarrowIds::WideMark, "one mark for the ids' table");
    NarrowIds::Store(m_nIdBits, this, nId);
}

void CDrawable::StoreColormap(const SColormap& q)
{
    // The local range belongs to the drawable and is stored even when the rest of the colormap is
    // unchanged, so this comes before the early return.
    SetColormapLocalRange(q.m_dLocalMin, q.m_dLocalMax);
    if (SLook::SameColormap(Look().m_qColormap, q))
        return;
    EditLook([&](SLook& r) {
        r.m_qColormap = q;
        // Puts the defaults into the shared look in place of the local range. Otherwise the record
        // would carry one drawable's data range to the others that share it.
        r.m_qColormap.m_dLocalMin = DBL_MAX;
        r.m_qColormap.m_dLocalMax = -DBL_MAX;
    });
}

CModelMatrix& CModelMatrix::operator=(const QMatrix4x4& q)
{
    // Identity is held as no record, so the many drawables that are not moved cost nothing here.
    if (q.isIdentity()) {
        m_p.reset();
        return *this;
    }
    // Equal to the last bit for bit, the type flags included.
    thread_local QExplicitlySharedDataPointer<const SRecord> t_pLast;
    // Each thread keeps the last record it made, and a run of drawables given the same matrix
    // shares it. Equal numbers with other type flags count as a different matrix and get a new
    // record.
    if (!t_pLast || std::memcmp(static_cast<const void*>(&t_pLast->m_q), static_cast<const void*>(&q), sizeof q) != 0)
        t_pLast = QExplicitlySharedDataPointer<const SRecord>(new SRecord(q));
    m_p = t_pLast;
    return *this;
}

namespace {

// The pool of display list slots: blocks of slots for many drawables that
// never move (a place read without the lock stays where it is), reached
// through a table of the blocks, and the places let go of, taken again
// first. Places are made and let go of under the lock.
struct SListSlotPool
{
    // The low 10 bits of a place choose the slot group within a block, the rest the block: place
    // 1025 is group 1 of block 1. With 65536 blocks of 1024 places the pool ends at 67108864
    // places.
    static constexpr int BlockBits = 10;
    static constexpr quint32 BlockPlaces = quint32(1) << BlockBits;
    static constexpr int MostBlocks = 1 << 16;
    std::mutex qMutex;
    std::atomic<int*> qBlocks[MostBlocks] = {};
    std::vector<quint32> qFree;
    // The next place never used (0 is none).
    quint32 nNext = 1;
    int* Place(quint32 n) const
    {
        // The acquire pairs with the release in Set, so a thread that sees the block pointer also
        // sees the block. The place must have been handed out by Set; 0 stands for no place and is
        // not given to a drawable.
        return qBlocks[n >> BlockBits].load(std::memory_order_acquire) + size_t(n & (BlockPlaces - 1))
               * CDisplayListSlots::Count;
    }
};

SListSlotPool& ListSlotPool()
{
    // Made once and never deleted, so a drawable destroyed during the program's static destruction
    // can still give its place back.
    static SListSlotPool* s_pPool = new SListSlotPool;
    return *s_pPool;
}

} // namespace

const int* CDisplayListSlots::Slots() const
{
    return ListSlotPool().Place(m_nPlace);
}

int* CDisplayListSlots::Slots()
{
    return ListSlotPool().Place(m_nPlace);
}

// Stores list n in slot i and takes a place from the pool the first time a real list is stored.
// Storing -1 without a place does nothing, and once all slots are -1 again the place goes back, so
// a drawable without display lists holds no slots.
void CDisplayListSlots::Set(int i, int n)
{
    SListSlotPool& q = ListSlotPool();
    if (!m_nPlace) {
        if (n == -1)
            return;
        const std::lock_guard<std::mutex> qLock(q.qMutex);
        if (!q.qFree.empty()) {
            m_nPlace = q.qFree.back();
            q.qFree.pop_back();
        } else {
            const quint32 nBlock = q.nNext >> SListSlotPool::BlockBits;
            // The block table cannot grow, since it is read without the lock. A full table
            // therefore ends in the exception an ordinary allocation would throw.
            if (nBlock >= quint32(SListSlotPool::MostBlocks))
                throw std::bad_alloc();
            // A relaxed load is enough here, because blocks are stored only under the mutex this
            // thread holds. The counter moves on after the allocation, so if new throws, the place
            // is not lost.
            if (!q.qBlocks[nBlock].load(std::memory_order_relaxed))
                q.qBlocks[nBlock].store(new int[size_t(SListSlotPool::BlockPlaces) * Count],
                                        std::memory_order_release);
            m_nPlace = q.nNext++;
        }
        // A place taken from the free list or a new block holds leftover numbers. They must become
        // -1 first, or they would pass for display lists of this drawable.
        std::fill(Slots(), Slots() + Count, -1);
    }
    int* p = Slots();
    p[i] = n;
    if (n == -1 && std::all_of(p, p + Count, [](int x) { return x == -1; })) {
        // The lock taken above ended with its block, so the non-recursive mutex can be taken
        // again.
        const std::lock_guard<std::mutex> qLock(q.qMutex);
        q.qFree.push_back(m_nPlace);
        m_nPlace = 0;
    }
}

CDisplayListSlots::~CDisplayListSlots()
{
    if (m_nPlace) {
        SListSlotPool& q = ListSlotPool();
        const std::lock_guard<std::mutex> qLock(q.qMutex);
        // The slots are not emptied here, as the next taker fills them with -1. The display lists
        // themselves must have been released before, which ~CDrawable does through
        // DeleteDisplayLists.
        q.qFree.push_back(m_nPlace);
    }
}

CPackedPoint::~CPackedPoint()
{
    if (IsWide())
        delete WidePoint();
}

void CPackedPoint::PutWide(const DVector3D& p)
{
    // Keeps the full double point on the heap and puts its address into the floats after the
    // first. The NaN in the first is the mark, so no real coordinate may be NaN there. Any wide
    // point held before must be deleted by the caller, since its address is overwritten. The copy
    // goes by memcpy because a float array is neither typed nor aligned for a pointer.
    auto* pWide = new DVector3D(p);
    m_f[0] = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&m_f[1], &pWide, sizeof pWide);
}

const int* CDisplayListSlots::None()
{
    static const int s_none[Count] = {-1, -1, -1, -1, -1, -1};
    return s_none;
}

CDrawable::CDrawable(int nRenderKind, qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : m_nRenderKind(qint8(nRenderKind)), m_bVisible(true),
      m_bForceInvisible(false), m_bNodeVisible(false), m_bDisplayOnNodes(true), m_bDrawWireframe(false),
      m_bDrawShaded(false), m_bDrawNodes(false), m_bDrawOutlines(false), m_bShowHoles(true), m_bDrawContours(false),
      m_bDrawVectors(false), m_bGeometricColor(true), m_bThresholdEnable(false), m_bMirrored(false),
      m_bUnlisted(false), m_bNoHighlight(false)
{
    // Owner, id and look are set before the first setter runs, because the setters read them.
    SetOwner(nSimulationId, nViewId, nItemId);
    // The reserved id serves one drawable: std::exchange clears it, so another drawable made
    // inside the same CMadeWithId scope gets the next ordinary id.
    const bool bReserved = g_nMadeWithId >= 0;
    m_nIdBits = 0;
    StoreId(bReserved ? std::exchange(g_nMadeWithId, qint64(-1)) : g_nNextDrawableId++);
    SLook qLook;
    qLook.m_dLineThickness = g_nDefaultsScopes > 0 ? g_dScopeLineThickness : PreferredLineThickness();
    qLook.m_allowedDisplayTypes = BaseDisplayTypes();
    // (A fresh colormap's local range is the defaults, as the look's is.)
    m_pLook = SharedLook(qLook);
    // SetDisplayType returns early when the type does not change. Starting from 2 makes the call
    // with 0 go through and set the draw flags; it also needs the allowed types stored just above.
    m_nDisplayType = 2;
    SetDisplayType(0);
    m_bShowHoles = true;
    m_bGeometricColor = true;
    m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = m_bVectorsBuilt = m_bColormapBuilt = false;
    // Registration comes last, with this class's state complete; the constructors of derived
    // classes have not run yet. A reserved id can be lower than ids already registered, so it has
    // to be sorted in instead of added at the end.
    if (bReserved)
        CDrawableManager::Instance()->RegisterInIdOrder(nViewId, nSimulationId, this);
    else
        CDrawableManager::Instance()->Register(nViewId, nSimulationId, this);
}

// Sets n consecutive ids aside and returns the first. With the counter at 10, n = 5 returns 10 and
// the next ordinary drawable gets 15. A negative n reserves nothing.
qint64 CDrawable::ReserveIds(int n)
{
    const qint64 nFirst = g_nNextDrawableId;
    g_nNextDrawableId += qMax(0, n);
    return nFirst;
}

CDrawable::CMadeWithId::CMadeWithId(qint64 nId)
{
    g_nMadeWithId = nId;
}

CDrawable::CMadeWithId::~CMadeWithId()
{
    // Clears an id that no drawable took, so it cannot reach an unrelated one later. The value
    // before the scope is not restored, so these scopes do not nest.
    g_nMadeWithId = -1;
}

CDrawable::~CDrawable()
{
    // The atomic count spares the lock when nothing waits for deletion. Taking the entry out makes
    // the waiting CDeferredDeletion find nothing, so a drawable deleted early is not deleted
    // twice.
    if (g_nDeferred.load() > 0) {
        QMutexLocker qLock(&g_qDeferredMutex);
        g_qDeferred.remove(this);
        g_nDeferred.store(g_qDeferred.size());
    }
    if (Legend())
        --g_nLegends;
    DeleteDisplayLists();
    CDrawableManager* pManager = CDrawableManager::Instance();
    pManager->ForgetBulkDeletion(this);
    // A listed drawable is unregistered; a withdrawn one has left that list and is taken out from
    // among the withdrawn.
    if (!m_bUnlisted)
        pManager->Unregister(this);
    else
        pManager->TakeOutWithdrawn(this);
    // Comes last, since the calls above may still ask for the id. The entry has to go, because a
    // later drawable at this address would otherwise meet it.
    NarrowIds::Forget(m_nIdBits, this);
}

void CDrawable::Withdraw()
{
    // The flag makes a second call harmless, and it also tells the destructor which of the
    // manager's lists to clean.
    if (!m_bUnlisted)
        CDrawableManager::Instance()->Withdraw(this);
    m_bUnlisted = true;
}

// Takes the drawable out of the manager now and deletes it later, so callers up the stack may
// still hold the pointer until the event loop runs. When the manager accepts it for bulk deletion,
// that replaces the deferred one.
void CDrawable::Destroy()
{
    Withdraw();
    if (CDrawableManager::Instance()->DeleteInBulk(this))
        return;
    {
        QMutexLocker qLock(&g_qDeferredMutex);
        // A repeated Destroy must not queue a second deletion for the same drawable.
        if (g_qDeferred.contains(this))
            return;
        g_qDeferred.insert(this, GetId());
        g_nDeferred.store(g_qDeferred.size());
    }
    (new CDeferredDeletion(this))->deleteLater();
}

void CDrawable::DeleteDisplayLists()
{
    TouchState();
    for (int i = 0; i < CDisplayListSlots::Count; ++i) {
        const int n = m_nDisplayLists[i];
        if (n != -1)
            ReleaseDisplayList(n);
        m_nDisplayLists[i] = -1;
    }
}

void CDrawable::SetId(qint64 nId)
{
    // The legend carries a copy of the drawable's id, which has to follow. Neither the id counter
    // nor the registration is touched here.
    TouchState();
    StoreId(nId);
    if (CAnnotationColormap* p = Legend())
        p->SetDrawableId(nId);
}

int CDrawable::LegendCount()
{
    return g_nLegends.load();
}

// Makes the legend on the first call, so it is for callers that want to change it. Those who just
// want its state use LegendState, which answers for a missing legend without making one.
CAnnotationColormap* CDrawable::GetAnnotationColormap()
{
    if (CAnnotationColormap* p = Legend())
        return p;
    std::unique_ptr<CAnnotationColormap>& p = RareForWrite().m_pLegend;
    p = std::make_unique<CAnnotationColormap>();
    p->SetDrawableId(CDrawable::GetId());
    ++g_nLegends;
    return p.get();
}

namespace {

// What a fresh legend writes, the same bytes for every drawable but the 8 of
// its drawable id (big-endian, as the stream writes it): the thread's last,
// made again once the application's font, which a fresh legend's fonts take,
// changed. A display state or a snapshot of a case of many zones writes one
// for each of their drawables, and a fresh legend's object and stream took
// most of that.
struct SFreshLegend
{
    bool m_bMade = false;
    QFont m_qFont;
    QByteArray m_qBytes;
    // Where the id lies; -1 when the two writes below did not tell.
    int m_nIdAt = -1;
};

// Finds where the id lies by writing two legends that differ in nothing else. Id 0 gives eight
// 0x00 bytes and id -1 eight 0xFF bytes, so all eight differ and the first and last difference are
// 7 apart. Any other pattern leaves m_nIdAt at -1, and callers then write a real legend.
const SFreshLegend& FreshLegend()
{
    thread_local SFreshLegend t;
    // A default-made QFont takes the application's font, so comparing it shows whether the kept
    // bytes are out of date.
    const QFont qFont;
    if (t.m_bMade && qFont == t.m_qFont)
        return t;
    t = SFreshLegend();
    t.m_bMade = true;
    t.m_qFont = qFont;
    CAnnotationColormap qZero, qAll;
    qZero.SetDrawableId(0);
    qAll.SetDrawableId(-1);
    t.m_qBytes = qZero.WriteDisplayState();
    const QByteArray qOther = qAll.WriteDisplayState();
    if (qOther.size() == t.m_qBytes.size()) {
        int nFirst = -1, nLast = -1;
        for (int i = 0; i < qOther.size(); ++i)
            if (qOther[i] != t.m_qBytes[i]) {
                nFirst = nFirst < 0 ? i : nFirst;
                nLast = i;
            }
        if (nFirst >= 0 && nLast - nFirst == int(sizeof(qint64)) - 1)
            t.m_nIdAt = nFirst;
    }
    return t;
}

QByteArray FreshLegendState(qint64 nDrawableId)
{
    const SFreshLegend& f = FreshLegend();
    if (f.m_nIdAt < 0) {
        CAnnotationColormap qFresh;
        qFresh.SetDrawableId(nDrawableId);
        return qFresh.WriteDisplayState();
    }
    // data() detaches the copy before the id is written into it, so the thread's kept bytes stay
    // as they are.
    QByteArray q = f.m_qBytes;
    qToBigEndian(nDrawableId, q.data() + f.m_nIdAt);
    return q;
}

// Whether a legend record is what a fresh legend writes, whatever its
// drawable id.
bool IsFreshLegendState(const QByteArray& qData)
{
    const SFreshLegend& f = FreshLegend();
    const int n = f.m_nIdAt;
    // Compares the bytes before and after the id. With the id at 20, bytes 0 to 19 and from 28 on
    // must match. Without a known place for the id the answer is false, which costs a full read
    // but loses nothing.
    return n >= 0 && qData.size() == f.m_qBytes.size()
        && std::memcmp(qData.constData(), f.m_qBytes.constData(), size_t(n)) == 0
        && std::memcmp(qData.constData() + n + sizeof(qint64), f.m_qBytes.constData() + n + sizeof(qint64),
                       size_t(qData.size() - n - int(sizeof(qint64)))) == 0;
}

} // namespace

QByteArray CDrawable::LegendState() const
{
    if (const CAnnotationColormap* p = Legend())
        return p->WriteDisplayState();
    return FreshLegendState(CDrawable::GetId());
}

bool CDrawable::ReadLegendState(const QByteArray& qData)
{
    // A fresh legend's record (written as none): a drawable without a legend
    // of its own shows a fresh one already.
    if (qData.isEmpty())
        return Legend() ? ReadLegendState(FreshLegendState(CDrawable::GetId())) : true;
    if (CAnnotationColormap* p = Legend()) {
        const bool bResult = p->ReadDisplayState(qData);
        // The record brings the id of the drawable it was written for, so this one's id is put
        // back.
        p->SetDrawableId(CDrawable::GetId());
        return bResult;
    }
    // A fresh legend's record (of whichever drawable) reads as a fresh one.
    if (IsFreshLegendState(qData))
        return true;
    // Read into a temporary first: the drawable gets a legend of its own only if the result
    // differs from a fresh one. Both are written with this drawable's id, so the id cannot make
    // them differ.
    CAnnotationColormap qRead;
    qRead.SetDrawableId(CDrawable::GetId());
    const bool bResult = qRead.ReadDisplayState(qData);
    qRead.SetDrawableId(CDrawable::GetId());
    if (qRead.WriteDisplayState() != LegendState())
        *GetAnnotationColormap() = qRead;
    return bResult;
}

QByteArray CDrawable::LegendRecord() const
{
    const CAnnotationColormap* p = Legend();
    if (!p)
        return QByteArray();
    const QByteArray q = p->WriteDisplayState();
    // An unchanged legend is written as empty, which ReadLegendState takes as a fresh one.
    return IsFreshLegendState(q) ? QByteArray() : q;
}

QByteArray CDrawable::LegendFileState() const
{
    if (!Legend())
        return FreshLegendState(-1);
    CAnnotationColormap qLegend;
    if (const CAnnotationColormap* p = Legend())
        qLegend = *p;
    // The state for a file names no drawable, so the same legend gives the same bytes whichever
    // drawable it belongs to. The id is changed on a copy, leaving the drawable's legend alone.
    qLegend.SetDrawableId(-1);
    return qLegend.WriteDisplayState();
}

void CDrawable::AllowScalarDisplayTypes()
{
    // The base types plus 4 and 6, contours and vectors. SetDisplayType still refuses these two
    // until their variable is set.
    static const QVector<int> s_qTypes{0, 2, 1, 3, 5, 4, 6};
    SetLook(&SLook::m_allowedDisplayTypes, s_qTypes);
}

const STransform& CDrawable::IdentityTransform()
{
    static const STransform s_identity;
    return s_identity;
}

QList<ISelectable*> CDrawable::GetOwnerDescendants(qint64 nMask, bool b) const
{
    if (!m_pSelectable)
        return QList<ISelectable*>();
    return DrawableServices().GetDescendants(m_pSelectable, nMask, b);
}

void CDrawable::SetDisplayOnNodes(bool b)
{
    TouchState();
    if (b != m_bDisplayOnNodes)
        Invalidate();
    m_bDisplayOnNodes = b;
}

void CDrawable::SetShowHoles(bool b)
{
    TouchState();
    if (b != m_bShowHoles)
        Invalidate();
    m_bShowHoles = b;
}

// Ignores a type that is not allowed, is already shown, or lacks its variable: 4 needs a scalar
// variable and 6 a vector variable. There is no return value, so a caller that must know asks for
// the type afterwards.
void CDrawable::SetDisplayType(int nType)
{
    TouchState();
    const QVector<int>& qAllowed = Look().m_allowedDisplayTypes;
    if (qAllowed.isEmpty() || !qAllowed.contains(nType))
        return;
    if (nType == m_nDisplayType)
        return;
    if (nType == 4 && Look().m_nScalarVariableId == -1)
        return;
    if (nType == 6 && Look().m_nVectorVariableId == -1)
        return;
    SetDrawFlags(nType);
    Invalidate();
}

// Sets the type without the checks of SetDisplayType and without calling Invalidate, so the caller
// answers for both.
void CDrawable::ApplyDisplayType(int nType)
{
    TouchState();
    SetDrawFlags(nType);
}

// Derives all draw flags from the type, so none is left over from the type before. Type 3 is the
// one that sets two, wireframe and shaded. A number that is none of 0 to 6 turns them all off.
void CDrawable::SetDrawFlags(int nType)
{
    NoteGeometryChange();
    SetDrawOutlines(nType == 0);
    SetDrawWireframe(nType == 1 || nType == 3);
    SetDrawShaded(nType == 2 || nType == 3);
    SetDrawContours(nType == 4);
    SetDrawVectors(nType == 6);
    SetDrawNodes(nType == 5);
    m_nDisplayType = qint8(nType);
}

int CDrawable::GetBaseDisplayType() const
{
    // Shaded types 2 and 3 count as 1; the others stand for themselves.
    return (m_nDisplayType == 2 || m_nDisplayType == 3) ? 1 : m_nDisplayType;
}

bool CDrawable::IsContourShown() const
{
    // Without a variable there is nothing to contour, whatever the flag or the type says.
    if (Look().m_nScalarVariableId == -1)
        return false;
    return m_bDrawContours || GetDisplayType() == 4;
}

bool CDrawable::IsVectorShown() const
{
    if (Look().m_nVectorVariableId == -1)
        return false;
    return m_bDrawVectors || GetDisplayType() == 6;
}

void CDrawable::SetContourCount(qint64 n)
{
    TouchState();
    if (n != Look().m_nContourCount)
        InvalidateColormap();
    SetLook(&SLook::m_nContourCount, n);
}

void CDrawable::SetMirrorTransform(const STransform& t)
{
    TouchState();
    // The identity is the shared default: nothing of one's own to keep.
    if (t.m_dMatrix.IsIdentity()) {
        // Goes through m_pRare directly, since RareForWrite would make the rare state just to
        // clear a pointer in it.
        if (m_pRare)
            m_pRare->m_pMirrorTransform.reset();
        return;
    }
    std::unique_ptr<STransform>& pMirror = RareForWrite().m_pMirrorTransform;
    if (!pMirror)
        pMirror = std::make_unique<STransform>();
    pMirror->m_dMatrix = t.m_dMatrix;
    // The derived values come from the matrix, so they follow its assignment. The identity flag
    // must be cleared too, because Transformed skips the product while it is set.
    pMirror->UpdateDerived();
    pMirror->m_bIdentity = false;
}

bool CDrawable::IsScalarColored() const
{
    return Look().m_nScalarVariableId != -1 && !m_bGeometricColor;
}

// Takes over the index, the effective range and the data-range flag. Binding to the local range
// and the local range itself stay this drawable's own.
void CDrawable::SetColormap(const SColormap& q)
{
    TouchState();
    EditColormap([&](SColormap& c) {
        c.m_nIndex = q.m_nIndex;
        c.SetRange(q.GetEffectiveRange());
        c.m_bDataRange = q.m_bDataRange;
    });
    InvalidateColormap();
}

void CDrawable::SetColormapRange(double dMin, double dMax)
{
    TouchState();
    EditColormap([&](SColormap& c) {
        c.SetRange(dMin, dMax);
        // A range given by hand stops being the data's range.
        c.m_bDataRange = false;
    });
    InvalidateColormap();
}

QPair<double, double> CDrawable::GetScalarRange()
{
    // The range is known only after the values are built, so this call can start a whole geometry
    // update, which is why it is not const.
    if (!m_bValuesBuilt)
        UpdateGeometry();
    return CDrawable::GetMinMaxValues();
}

const CDrawable::SRareState& CDrawable::DefaultRare()
{
    // What drawables without rare state of their own read. It is shared by all of them, hence
    // const; writes go through RareForWrite.
    static const SRareState s_default;
    return s_default;
}

// Keeps one saved state: a second save overwrites the first. The contour count is saved along with
// the colormap, and RestoreColormap puts both back.
void CDrawable::SaveColormap()
{
    SRareState& r = RareForWrite();
    if (r.m_pSavedColormap)
        *r.m_pSavedColormap = Colormap();
    else
        r.m_pSavedColormap = std::make_unique<SColormap>(Colormap());
    r.m_nSavedContourCount = Look().m_nContourCount;
}

void CDrawable::RestoreColormap()
{
    TouchState();
    const SRareState& r = Rare();
    // With nothing saved this sets a default colormap and the default saved contour count. The
    // saved state is not used up, so it can be restored again.
    StoreColormap(r.m_pSavedColormap ? *r.m_pSavedColormap : SColormap());
    SetLook(&SLook::m_nContourCount, r.m_nSavedContourCount);
    InvalidateColormap();
}

void CDrawable::UpdateColormapLocalRange(double dMin, double dMax)
{
    TouchState();
    SetColormapLocalRange(dMin, dMax);
    // A colormap bound to the local range follows it. A dMin of DBL_MAX means that no values were
    // found, and the colormap then keeps its last range instead of taking an inverted one.
    if (SharedColormap().m_bBindToLocal && dMin != DBL_MAX) {
        EditColormap([&](SColormap& c) {
            c.m_dMin = dMin;
            c.m_dMax = dMax;
        });
    }
}

void CDrawable::FinishPickBounds()
{
    // The bounds are moved first, because the tree's box is taken from the moved corners.
    TransformBounds(GetGridTransform());
    CGLItemTree& qTree = PickTree();
    qTree.Clear();
    const DVector3D dLow = m_boundsMin, dHigh = m_boundsMax;
    const double dMin[3] = {dLow.x, dLow.y, dLow.z};
    const double dMax[3] = {dHigh.x, dHigh.y, dHigh.z};
    qTree.SetBounds(dMin, dMax);
    DrawableServices().BoundsBuilt(m_pSelectable);
}

// Puts off making a pick tree until it is asked for. The bounds are still moved now, as
// BoundsBuilt is told of them at once. A tree that already exists is refilled straight away, since
// it would otherwise keep its old contents.
void CDrawable::FinishPickBoundsOnUse(const STransform* pTransform)
{
    if (PeekPickTree()) {
        m_bPickBoundsPending = false;
        FinishPickBounds();
        return;
    }
    if (pTransform)
        TransformBounds(*pTransform);
    else
        TransformBounds(GetGridTransform());
    m_bPickBoundsPending = true;
    DrawableServices().BoundsBuilt(m_pSelectable);
}

// The second half of FinishPickBoundsOnUse. The bounds were already transformed when the work was
// put off, so they are used as they are; transforming them again would move them twice.
void CDrawable::MakePickTreeOfBounds()
{
    m_bPickBoundsPending = false;
    CGLItemTree& qTree = MadePickTree();
    qTree.Clear();
    const DVector3D dLow = m_boundsMin, dHigh = m_boundsMax;
    const double dMin[3] = {dLow.x, dLow.y, dLow.z};
    const double dMax[3] = {dHigh.x, dHigh.y, dHigh.z};
    qTree.SetBounds(dMin, dMax);
}

void CDrawable::SetColormapBindToLocal(bool b)
{
    TouchState();
    EditColormap([&](SColormap& c) { c.m_bBindToLocal = b; });
    InvalidateColormap();
}

void CDrawable::SetScalarVariableId(qint64 nId)
{
    TouchState();
    if (nId != Look().m_nScalarVariableId) {
        InvalidateScalarRange();
        InvalidateColormap();
    }
    SetLook(&SLook::m_nScalarVariableId, nId);
    // Runs even when the id is unchanged: choosing a scalar variable also means to colour by it.
    SetGeometricColor(false);
}

qint64 CDrawable::GetColorVariableId() const
{
    // Contours need the scalar variable even when the surface keeps its geometric colour, so it is
    // reported in that case too.
    if (m_bGeometricColor && !IsContourShown())
        return -1;
    return Look().m_nScalarVariableId;
}

void CDrawable::SetVectorVariableId(qint64 nId)
{
    TouchState();
    if (nId != Look().m_nVectorVariableId)
        InvalidateVectors();
    SetLook(&SLook::m_nVectorVariableId, nId);
    // Follows the store of the id, since type 6 is refused while the vector variable is -1.
    // Clearing the variable with -1 therefore leaves the display type as it was.
    SetDisplayType(6);
}

void CDrawable::SetThresholdVariableId(qint64 nId)
{
    TouchState();
    if (nId != Look().m_nThresholdVariableId)
        InvalidateThreshold();
    SetLook(&SLook::m_nThresholdVariableId, nId);
}

int CDrawable::GetRenderPass() const
{
    // Vectors move the drawable to pass 1 whatever its own kind.
    return IsVectorShown() ? 1 : m_nRenderKind;
}

// The returned reference points into the shared record, or into a static default when nothing is
// built. It must not be kept across a call that stores new built values.
const DVector3D& CDrawable::GetMinValue(double& dValue) const
{
    // (The record's own point: good while the drawable holds it.)
    if (!m_pBuilt) {
        dValue = NoValueExtremes().m_dMinValue;
        return NoValueExtremes().m_dMinPoint;
    }
    dValue = m_pBuilt->m_dValue;
    return m_pBuilt->m_dPoint;
}

const DVector3D& CDrawable::GetMaxValue(double& dValue) const
{
    if (!m_pBuilt) {
        dValue = NoValueExtremes().m_dMaxValue;
        return NoValueExtremes().m_dMaxPoint;
    }
    // A plain record has no maximum of its own; its one value and point answer for both ends.
    if (!m_pBuilt->m_bFull) {
        dValue = m_pBuilt->m_dValue;
        return m_pBuilt->m_dPoint;
    }
    const auto& f = static_cast<const SFullBuilt&>(*m_pBuilt);
    dValue = f.m_dMaxValue;
    return f.m_dMaxPoint;
}

namespace {

// The answers kept while a highlight scope lives on this thread: per owner,
// whether it or an ancestor is selected (bit 1 known, bit 2 the answer) or
// previewed (bits 4 and 8); per simulation, its two highlight switches.
struct SHighlightMemo
{
    TPointerMap<const ISelectable*, quint8> qOwners;
    // Room made for that many owners at the first one kept (a frame whose
    // drawables draw nothing asks about none).
    int nOwnersExpected = 0;
    // The owner answered last and its bits: a drawable is asked both
    // questions in turn, and drawables of one owner come together.
    const ISelectable* pLastOwner = nullptr;
    quint8 nLastKept = 0;
    QVector<qint64> qSimulations;
    QVector<int> qEnabled; // two per simulation: selection, preview
    // The highlight count the owners' answers were found under.
    quint64 nEpoch = 0;
};
thread_local int g_nHighlightScopes = 0;
thread_local SHighlightMemo* g_pHighlightMemo = nullptr;

// Without a scope the service is asked each time. Within one, both switches of a simulation are
// asked once and kept as a pair: for the simulation at index 2, selection lies at 4 and preview at
// 5.
int HighlightEnabled(const SDrawableServices& s, qint64 nSimulationId, bool bPreview)
{
    SHighlightMemo* pMemo = g_pHighlightMemo;
    if (!pMemo)
        return bPreview ? s.PreviewHighlightEnabled(nSimulationId) : s.SelectHighlightEnabled(nSimulationId);
    int i = pMemo->qSimulations.indexOf(nSimulationId);
    if (i < 0) {
        pMemo->qSimulations << nSimulationId;
        pMemo->qEnabled << s.SelectHighlightEnabled(nSimulationId) << s.PreviewHighlightEnabled(nSimulationId);
        i = pMemo->qSimulations.size() - 1;
    }
    return pMemo->qEnabled[2 * i + (bPreview ? 1 : 0)];
}

// Tests the cheap refusals first and asks for the owner's descendants last. Inside a highlight
// scope the answer is looked for on the drawable, then on the last owner, then in the table of
// owners.
bool IsHighlighted(const CDrawable& d, bool bCheckSimulation, bool bPreview)
{
    if (d.m_bNoHighlight || !d.GetSelectable())
        return false;
    const SDrawableServices& s = DrawableServices();
    // Nothing selected (or previewed) anywhere: no owner's descendants are
    // asked (the first frame after a large import asks every owner once).
    if (!s.MayHighlight(bPreview))
        return false;
    if (bCheckSimulation && HighlightEnabled(s, d.GetSimulationId(), bPreview) == 0)
        return false;
    quint8* pKept = nullptr;
    // The known bit is 1 for selection and 4 for preview, and the answer lies one bit higher, at 2
    // or 8. A selected owner without preview is kept as 1 + 4 + 2 = 7.
    const quint8 nKnown = bPreview ? 4 : 1;
    if (SHighlightMemo* pMemo = g_pHighlightMemo) {
        // Kept on the drawable from an earlier frame, or on the owner from
        // this one.
        const quint64 nEpoch = HighlightEpoch();
        // The drawable keeps just 32 bits of the epoch. Past that range its copy is not consulted,
        // because a cut-off number could match an older epoch; the table of owners still answers.
        if (nEpoch <= std::numeric_limits<quint32>::max() && d.m_nHighlightEpoch == quint32(nEpoch)
            && (d.m_nHighlightKept & nKnown))
            return (d.m_nHighlightKept & (nKnown << 1)) != 0;
        // A new epoch makes the answers of all owners stale, the last owner's included.
        if (pMemo->nEpoch != nEpoch) {
            pMemo->qOwners.clear();
            pMemo->pLastOwner = nullptr;
            pMemo->nLastKept = 0;
            pMemo->nEpoch = nEpoch;
        }
        const ISelectable* pOwner = d.GetSelectable();
        quint8 nBits = 0;
        if (pOwner == pMemo->pLastOwner && (pMemo->nLastKept & nKnown)) {
            nBits = pMemo->nLastKept;
        } else {
            if (pMemo->nOwnersExpected > 0) {
                pMemo->qOwners.reserve(pMemo->nOwnersExpected);
                pMemo->nOwnersExpected = 0;
            }
            // The pointer leads into the table and holds until the next insert, so the bits are
            // copied out before anything else uses the table.
            pKept = &pMemo->qOwners.insert(pOwner);
            if (!(*pKept & nKnown)) {
                // Both answers from one list: a frame asks each drawable both.
                const QList<ISelectable*> qList = d.GetOwnerDescendants(-1, false);
                bool bSelected = false;
                bool bPreviewed = false;
                for (ISelectable* p : qList) {
                    bSelected = bSelected || s.IsSelected(p);
                    bPreviewed = bPreviewed || s.IsPreview(p);
                    if (bSelected && bPreviewed)
                        break;
                }
                *pKept = quint8(1 | 4 | (bSelected ? 2 : 0) | (bPreviewed ? 8 : 0));
            }
            nBits = *pKept;
            pMemo->pLastOwner = pOwner;
            pMemo->nLastKept = nBits;
        }
        d.m_nHighlightKept = nBits;
        d.m_nHighlightEpoch = quint32(nEpoch);
        return (nBits & (nKnown << 1)) != 0;
    }
    // Outside a scope nothing is kept, so just the one question asked is answered and the search
    // stops at the first hit.
    const QList<ISelectable*> qList = d.GetOwnerDescendants(-1, false);
    for (ISelectable* p : qList)
        if (bPreview ? s.IsPreview(p) : s.IsSelected(p))
            return true;
    return false;
}

} // namespace

CDrawable::CHighlightScope::CHighlightScope(int nOwners)
{
    // The outermost scope makes the memo and nested ones share it, so nOwners of a nested scope
    // has no effect.
    if (g_nHighlightScopes++ == 0) {
        g_pHighlightMemo = new SHighlightMemo;
        g_pHighlightMemo->nOwnersExpected = nOwners;
    }
}

CDrawable::CHighlightScope::~CHighlightScope()
{
    if (--g_nHighlightScopes == 0) {
        delete g_pHighlightMemo;
        g_pHighlightMemo = nullptr;
    }
}

bool CDrawable::IsSelectionHighlighted(bool bCheckSimulation) const
{
    return IsHighlighted(*this, bCheckSimulation, false);
}

bool CDrawable::IsPreviewHighlighted(bool bCheckSimulation) const
{
    return IsHighlighted(*this, bCheckSimulation, true);
}

// Replaces the given box with the box around its eight transformed corners. It is aligned to the
// axes and so can be larger than the body: a unit square turned by 45 degrees gives sides of about
// 1.414. The arguments stay unchanged when the drawable has no bounds yet or the matrix is the
// identity.
void CDrawable::GetTransformedBounds(const STransform& t, DVector3D& dMin, DVector3D& dMax) const
{
    if (m_boundsMin.Get().x == DBL_MAX || t.m_dMatrix.IsIdentity())
        return;
    DVector3D dResultMin(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D dResultMax(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (int ix = 0; ix < 2; ++ix) {
        for (int iy = 0; iy < 2; ++iy) {
            for (int iz = 0; iz < 2; ++iz) {
                const double c[4] = {ix ? dMax.x : dMin.x, iy ? dMax.y : dMin.y, iz ? dMax.z : dMin.z, 1.0};
                double r[3];
                for (int i = 0; i < 3; ++i)
                    r[i] = t.m_dMatrix.m[i][0] * c[0] + t.m_dMatrix.m[i][1] * c[1] + t.m_dMatrix.m[i][2] * c[2]
                         + t.m_dMatrix.m[i][3] * c[3];
                dResultMin.x = std::min(dResultMin.x, r[0]);
                dResultMin.y = std::min(dResultMin.y, r[1]);
                dResultMin.z = std::min(dResultMin.z, r[2]);
                dResultMax.x = std::max(dResultMax.x, r[0]);
                dResultMax.y = std::max(dResultMax.y, r[1]);
                dResultMax.z = std::max(dResultMax.z, r[2]);
            }
        }
    }
    // Written only now, because the loop reads each corner from dMin and dMax.
    dMin = dResultMin;
    dMax = dResultMax;
}

void CDrawable::ExtendBoundsByPoint(const DVector3D& p)
{
    // Works on copies in double and stores each corner whole. From the empty state, DBL_MAX and
    // -DBL_MAX, the first point becomes both corners.
    DVector3D dMin = m_boundsMin, dMax = m_boundsMax;
    dMin.x = std::min(dMin.x, p.x);
    dMin.y = std::min(dMin.y, p.y);
    dMin.z = std::min(dMin.z, p.z);
    dMax.x = std::max(dMax.x, p.x);
    dMax.y = std::max(dMax.y, p.y);
    dMax.z = std::max(dMax.z, p.z);
    m_boundsMin = dMin;
    m_boundsMax = dMax;
}

void CDrawable::EmitVertex(const DVector3D& p)
{
    if (QOpenGLFunctions_2_1* pGl = LegacyGl()) {
        // The origin is taken off in double, before the cut to float. A float cannot hold
        // 16777217, but with an origin at 16777216 the difference of 1 is exact. Without a GL
        // context's functions nothing is drawn.
        const DVector3D& o = DrawingOrigin();
        pGl->glVertex3f(float(p.x - o.x), float(p.y - o.y), float(p.z - o.z));
    }
}

// Applies the top three rows, with the shift in the fourth column; the last row is not used, so
// the matrix must be affine. The flag, not the matrix, decides on the shortcut.
DVector3D CDrawable::Transformed(const DVector3D& p, const STransform& t)
{
    if (t.m_bIdentity)
        return p;
    const double c[4] = {p.x, p.y, p.z, 1.0};
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = t.m_dMatrix.m[i][0] * c[0] + t.m_dMatrix.m[i][1] * c[1] + t.m_dMatrix.m[i][2] * c[2]
             + t.m_dMatrix.m[i][3] * c[3];
    return DVector3D(r[0], r[1], r[2]);
}

// Builds pick items from a stream of vertices the way GL builds primitives: 0 points, 1 lines, 3 a
// line strip, 4 triangles, 5 a triangle strip. The last vertices lie in a ring of up to three,
// kept between calls. Another mode starts afresh, but a second strip of the same mode needs
// ResetPickAccumulator first, or it is joined to the one before.
void CDrawable::AddPickVertex(const DVector3D& dPosition, const IVector3D& nIndex, int nMode,
                              const STransform& transform, bool bHidden)
{
    if (nMode == 0 && !m_pRare) {
        // A point files no corners: with no accumulator yet (counters at 0)
        // the mode need not be kept either.
        PickTree().SetDrawableId(CDrawable::GetId());
        PickTree().InsertPoint(PickTree().AddVertex(Transformed(dPosition, transform), nIndex, bHidden));
        return;
    }
    SRareState& q = RareForWrite();
    // Half-finished lines or triangles of the former mode are dropped here. Their vertices stay in
    // the tree.
    if (nMode != q.m_nPickMode) {
        q.m_nPickVertexCount = 0;
        q.m_nPickRingIndex = 0;
    }
    q.m_nPickMode = nMode;
    PickTree().SetDrawableId(CDrawable::GetId());
    const DVector3D p = Transformed(dPosition, transform);
    const qint64 r = q.m_nPickRingIndex;
    auto Store = [&]() {
        q.m_nPickVertices[r] = PickTree().AddVertex(p, nIndex, bHidden);
    };
    auto Line = [&](qint64 a, qint64 b) {
        PickTree().InsertLine(q.m_nPickVertices[a], q.m_nPickVertices[b]);
    };
    auto Triangle = [&](qint64 a, qint64 b, qint64 c) {
        PickTree().InsertTriangle(q.m_nPickVertices[a], q.m_nPickVertices[b], q.m_nPickVertices[c]);
    };
    switch (nMode) {
    case 0:
        PickTree().InsertPoint(PickTree().AddVertex(p, nIndex, bHidden));
        break;
    case 1:
        Store();
        if (r == 1)
            Line(0, 1);
        q.m_nPickRingIndex = (r + 1) % 2;
        break;
    case 3:
        Store();
        ++q.m_nPickVertexCount;
        // (r + 2) % 3 is the place before r in the ring. For the fourth vertex r is 0, so the line
        // runs from place 2, the third vertex, to place 0.
        if (q.m_nPickVertexCount > 1)
            Line((r + 2) % 3, r);
        q.m_nPickRingIndex = (r + 1) % 3;
        break;
    case 4:
        Store();
        if (r == 2)
            Triangle(0, 1, 2);
        q.m_nPickRingIndex = (r + 1) % 3;
        break;
    case 5:
        Store();
        ++q.m_nPickVertexCount;
        // Once three vertices have come, each new one makes a triangle with the two before it. The
        // fourth overwrites place 0, so the triangle joins vertices 4, 2 and 3.
        if (q.m_nPickVertexCount > 2)
            Triangle(r, (r + 1) % 3, (r + 2) % 3);
        q.m_nPickRingIndex = (r + 1) % 3;
        break;
    default:
        break;
    }
}

// Adds a point with a value and leaves the accumulator alone, so a strip in progress is neither
// ended nor extended by it.
void CDrawable::AddPickPoint(const DVector3D& dPosition, const IVector3D& nIndex, const STransform& transform,
                             bool bHidden, double dValue)
{
    PickTree().SetDrawableId(CDrawable::GetId());
    PickTree().InsertPoint(PickTree().AddVertex(Transformed(dPosition, transform), nIndex, bHidden), dValue);
}

quint32 CDrawable::AddPickVertices(const QVector<DVector3D>& qPositions, const QVector<IVector3D>& qPayloads,
                                   const QVector<char>& qHidden, const STransform& transform)
{
    PickTree().SetDrawableId(CDrawable::GetId());
    if (transform.m_bIdentity)
        return PickTree().AddVertices(qPositions, qPayloads, qHidden);
    // Moved positions keep their order and count, so payloads and hidden flags still match them by
    // index.
    QVector<DVector3D> qMoved(qPositions.size());
    for (int i = 0; i < qPositions.size(); ++i)
        qMoved[i] = Transformed(qPositions[i], transform);
    return PickTree().AddVertices(qMoved, qPayloads, qHidden);
}

void CDrawable::ResetPickAccumulator()
{
    // Without rare state the counters are still the defaults, so there is nothing to reset and no
    // reason to make any.
    if (!m_pRare)
        return;
    // -1 is no vertex mode, so the next AddPickVertex sees a change of mode and starts from an
    // empty ring.
    m_pRare->m_nPickMode = -1;
    m_pRare->m_nPickRingIndex = 0;
    m_pRare->m_nPickVertexCount = 0;
}

// Splits the effective colormap range into n equal steps and returns the n + 1 levels, both ends
// included: a count of 4 over 0 to 8 gives 0, 2, 4, 6 and 8. The count is capped at
// MaxContourCount, and one below nFewestCount gives an empty list.
QVector<double> CDrawable::EvenContourLevels(qint64 nFewestCount) const
{
    QVector<double> qLevels;
    const qint64 n = std::min<qint64>(Look().m_nContourCount, MaxContourCount);
    if (n < nFewestCount || n < 0)
        return qLevels;
    const QPair<double, double> qRange = EffectiveColormapRange();
    const double lo = qRange.first;
    const double hi = qRange.second;
    for (qint64 k = 1; k <= n + 1; ++k)
        qLevels.append(double(k - 1) / double(n) * (hi - lo) + lo);
    return qLevels;
}
