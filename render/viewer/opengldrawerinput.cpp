// COpenGLDrawer: the scene queries (point and rectangle picks, legend hit
// test, hover candidates, bounds) and the mouse, wheel and key handling.
#include "render/viewer/opengldrawer.h"

#include "core/pointerhash.h"
#include "core/preferences.h"
#include "core/threadpool.h"
#include "core/userprompt.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/glitem.h"
#include "render/drawable/linedrawable.h"
#include "render/drawable/surface.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/viewer/annotationcolormap.h"
#include "render/viewer/pickboxindex.h"
#include "render/viewer/picktests.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QRunnable>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cfloat>
#include <typeinfo>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

enum DrawerAction_e {
    ActionToggleHover = 0,
    ActionZoomIn = 1,
    ActionZoomOut = 2,
    ActionPanning = 3,
    ActionRotate = 4,
    ActionChangeAxis = 5,
    ActionSelectOnBox = 6,
    ActionSelectInBox = 7,
    ActionZoomBox1 = 8,
    ActionZoomBox2 = 9,
    ActionSelect = 10,
    ActionPopupMenu = 11,
    ActionZoomToFit = 12,
    ActionZoomToSelection = 13,
    ActionPointInformation = 15,
    ActionRotateAroundScreen = 16,
    ActionRotateScreenX = 17,
    ActionMeasureDistance = 28,
    ActionFocusRotation = 29
};

qint64 DrawerInputNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Pixel positions to the nearest integer, halves away from zero.
QPoint DrawerInputRounded(const QPointF& q)
{
    return QPoint(int(std::round(q.x())), int(std::round(q.y())));
}

bool DrawerInputIsModifier(int nKey)
{
    return nKey == Qt::Key_Shift || nKey == Qt::Key_Control || nKey == Qt::Key_Alt || nKey == Qt::Key_Meta
        || nKey == Qt::Key_AltGr;
}

bool DrawerInputControlDown()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

// The element kinds a rectangle may hit on a drawable of the display type.
qint64 DrawerInputRectangleKinds(int nDisplayType)
{
    switch (nDisplayType) {
    case 2:
    case 3:
        return 7;
    case 4:
        return 2;
    case 5:
        return 1;
    default:
        return 3;
    }
}

QString DrawerInputNumber(double d)
{
    return QString::number(d, 'g', 6);
}

} // namespace

// Bindings ------------------------------------------------------------------

bool COpenGLDrawer::IsActionActive(int nAction) const
{
    if (nAction < 0 || nAction >= CPreferences::NavigationActionCount)
        return false;
    const CPreferences& qPrefs = CPreferences::Instance();
    // A stored preset outside the table uses the first one.
    qint64 nPreset = qPrefs.m_nKeyPreset;
    if (nPreset < 0 || nPreset >= CPreferences::AcceleratorPresetCount)
        nPreset = 0;
    // Up or down by the vertical pan velocity; a drag along the other axis
    // alone is still a drag (kind 1 matches a drag in any direction).
    const int nDrag = m_dPanVelocity[1] > 0.0 ? 3 : (m_dPanVelocity[1] < 0.0 ? 2 : (m_dPanVelocity[0] != 0.0 ? 1 : 0));
    return qPrefs.GetAccelerator(nAction, int(nPreset))
        .Matches(m_bLeftButton, m_bMiddleButton, m_bRightButton, nDrag, m_qHeldKeys,
                 QGuiApplication::keyboardModifiers());
}

bool COpenGLDrawer::IsSelectActionActive() const
{
    return m_eMouseMode == MouseModeNormal && IsActionActive(ActionSelect);
}

bool COpenGLDrawer::IsBoxActionActive() const
{
    return (m_eMouseMode == MouseModeZoomBox && m_bLeftButton) || IsActionActive(ActionZoomBox1)
        || IsActionActive(ActionZoomBox2) || IsActionActive(ActionSelectInBox) || IsActionActive(ActionSelectOnBox);
}

bool COpenGLDrawer::IsHoverWanted() const
{
    return m_bActive && m_eMouseMode == MouseModeNormal && !m_bLeftButton && !m_bMiddleButton && !m_bRightButton
        && !IsActionActive(ActionPanning) && !IsActionActive(ActionRotate) && !IsActionActive(ActionZoomIn)
        && !IsActionActive(ActionZoomOut);
}

bool COpenGLDrawer::IsPointInfoWanted() const
{
    if (!m_bActive)
        return false;
    const bool bPointMode = m_eMouseMode == MouseModePointPick && !m_bLeftButton && !m_bMiddleButton
        && !m_bRightButton && !IsActionActive(ActionPanning) && !IsActionActive(ActionRotate)
        && !IsActionActive(ActionZoomIn) && !IsActionActive(ActionZoomOut);
    return bPointMode || IsActionActive(ActionPointInformation) || IsActionActive(ActionMeasureDistance);
}

bool COpenGLDrawer::IsInteracting() const
{
    return IsActionActive(ActionPanning) || IsActionActive(ActionRotate) || IsActionActive(ActionRotateAroundScreen)
        || DrawerInputNow() - m_nLastWheelTime <= 199;
}

// Scene queries -------------------------------------------------------------

void COpenGLDrawer::PixelsToView(const QPoint& qA, const QPoint& qB, DVector3D& dLow, DVector3D& dHigh) const
{
    SettleFit();
    const double W = m_nViewWidth > 0 ? double(m_nViewWidth) : 1.0;
    const double H = m_nViewHeight > 0 ? double(m_nViewHeight) : 1.0;
    auto X = [&](int px) { return m_dLeft + double(px) / W * (m_dRight - m_dLeft); };
    auto Y = [&](int py) { return m_dBottom + (1.0 - double(py) / H) * (m_dTop - m_dBottom); };
    const double x1 = X(qA.x()), x2 = X(qB.x()), y1 = Y(qA.y()), y2 = Y(qB.y());
    dLow = DVector3D(std::min(x1, x2), std::min(y1, y2), 0.0);
    dHigh = DVector3D(std::max(x1, x2), std::max(y1, y2), 0.0);
}

namespace {

int g_nPickFilingPerThread = COpenGLDrawer::PickFilingPerThread;

// Whether the rectangle misses a plane surface (the kind every zone face,
// condition and envelope is, a view of many zones holds hundreds of
// thousands) whose pick tree is still to be filed, told from the bounds the
// tree will span: the tree would find nothing there, and is not filed for
// it. The kind is told by its type alone: a cast per drawable would cost
// the walk as much as the trees' tests.
bool MissesUnfiledPicks(IDrawable* p, const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh)
{
    if (typeid(*p) != typeid(CSurfaceDrawable))
        return false;
    const auto* s = static_cast<const CSurfaceDrawable*>(p);
    return s->HasUnfiledPicks() && PickTestBoxInRectangle(m, dLow, dHigh, s->GetBoundsMin(), s->GetBoundsMax()) == 0;
}

// Whether a rectangle that holds the whole box of such a surface hits it,
// told without filing its tree: a tree asked with its box within the
// rectangle answers from its root alone (whether it holds an item of the
// kinds asked), and what the root will hold is known from what is pending
// (PendingPickKinds). -1 when the tree is to answer. A pointer over a view
// of many small zones holds thousands of boxes whole.
int UnfiledPicksWithin(IDrawable* p, const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                       qint64 nKinds)
{
    if (typeid(*p) != typeid(CSurfaceDrawable))
        return -1;
    const auto* s = static_cast<const CSurfaceDrawable*>(p);
    if (!s->HasUnfiledPicks())
        return -1;
    const int nPending = s->PendingPickKinds();
    if (nPending < 0 || PickTestBoxInRectangle(m, dLow, dHigh, s->GetBoundsMin(), s->GetBoundsMax()) != 2)
        return -1;
    return nPending != 0 && (nKinds < 0 || (nPending & nKinds) != 0) ? 1 : 0;
}

// Files the pick trees still to be filed of the plane surfaces among the
// places that the rectangle reaches, on the pool's threads and this one,
// before the pick asks them in turn: a pointer over a view of many zones
// reaches thousands of them, each filed as its first use would (a tree
// touches its surface alone). A few are left to the pick itself.
void FileReachedPicks(const QVector<IDrawable*>& qDrawables, const std::vector<int>& qPlaces, const DMatrix4x4& m,
                      const DVector3D& dLow, const DVector3D& dHigh)
{
    std::vector<CSurfaceDrawable*> qSurfaces;
    for (int i : qPlaces) {
        IDrawable* p = qDrawables[i];
        if (typeid(*p) != typeid(CSurfaceDrawable) || !p->IsVisible())
            continue;
        auto* s = static_cast<CSurfaceDrawable*>(p);
        if (!s->HasUnfiledPicks())
            continue;
        // (A box within the rectangle is answered without its tree.)
        const int nBox = PickTestBoxInRectangle(m, dLow, dHigh, s->GetBoundsMin(), s->GetBoundsMax());
        if (nBox == 1 || (nBox == 2 && s->PendingPickKinds() < 0))
            qSurfaces.push_back(s);
    }
    // A block of trees to a thread, from two blocks on.
    const size_t n = qSurfaces.size();
    const size_t nPer = size_t(g_nPickFilingPerThread);
    if (n / nPer < 2)
        return;
    RunBlocksOnFreeThreads(int((n + nPer - 1) / nPer), [&](int nBlock) {
        const size_t nEnd = std::min(n, (size_t(nBlock) + 1) * nPer);
        for (size_t i = size_t(nBlock) * nPer; i < nEnd; ++i)
            qSurfaces[i]->GetPickTree();
    });
}

} // namespace

DMatrix4x4 COpenGLDrawer::PickProjection() const
{
    DMatrix4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = double(m_qViewMatrix(r, c));
    return m;
}

void COpenGLDrawer::PickPoint(const QRect& qPixels)
{
    DVector3D dLow, dHigh;
    PixelsToView(qPixels.topLeft(), qPixels.bottomRight(), dLow, dHigh);
    const double pLow[2] = {dLow.x, dLow.y}, pHigh[2] = {dHigh.x, dHigh.y};
    const DMatrix4x4 m = PickProjection();
    CSelectableManager* pManager = CSelectableManager::Instance();
    CGLItem* pHit = nullptr;
    IDrawable* pHitDrawable = nullptr;
    const qint64 nActive = CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId);
    for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(m_nViewId)) {
        const QList<ISelectable*> qSelected = pManager->GetSelectedSelectables(m_nViewId, nSimulationId, -1);
        const QVector<IDrawable*> qDrawables = CDrawableManager::Instance()->GetDrawables(m_nViewId, nSimulationId);
        // The active simulation's drawables whose pick box misses the
        // rectangle hit nothing: with the index, only the others are asked,
        // in the list's order (a pointer moved to show what lies under it
        // asks at every move).
        std::vector<int> qPlaces;
        const bool bIndexed =
            nSimulationId == nActive && PickIndexPlaces(nSimulationId, qDrawables, m, dLow, dHigh, qPlaces);
        const auto fnHits = [&](IDrawable* p, int nSweep) {
            if (!p->IsVisible())
                return false;
            if (nSweep == 0) {
                ISelectable* s = p->GetSelectable();
                if (!s || !(qSelected.contains(s) || (s->GetParent() && qSelected.contains(s->GetParent()))))
                    return false;
            }
            if (MissesUnfiledPicks(p, m, dLow, dHigh))
                return false;
            if (CGLItem* i = p->GetPickTree()->PickFirst(m, pLow, pHigh, 1, !p->IsShowHoles())) {
                pHit = i;
                pHitDrawable = p;
                return true;
            }
            return false;
        };
        // Selected drawables first, so that a selected part behind another
        // one is the one picked.
        for (int nSweep = qSelected.isEmpty() ? 1 : 0; nSweep < 2 && !pHit; ++nSweep) {
            if (bIndexed) {
                for (int i : qPlaces)
                    if (fnHits(qDrawables[i], nSweep))
                        break;
            } else {
                for (IDrawable* p : qDrawables)
                    if (fnHits(p, nSweep))
                        break;
            }
        }
        if (pHit)
            break;
    }
    auto* pPoint = dynamic_cast<CGLPoint*>(pHit);
    if (!pPoint) {
        m_bPointPicked = false;
        m_sPickLabel.clear();
        m_dPickPosition = DVector3D(0, 0, 0);
        m_nPickIJK = IVector3D(0, 0, 0);
        pManager->SetCurrentSelectable(nullptr);
        return;
    }
    m_bPointPicked = true;
    ISelectable* pSelectable = pHitDrawable->GetSelectable();
    m_sPickLabel = pSelectable ? QString("%1 ").arg(pSelectable->GetStatusbarString()) : QString();
    SPickHit qHit;
    qHit.m_nDrawableId = pPoint->m_nDrawableId;
    qHit.m_dPosition = pPoint->m_dPosition;
    qHit.m_nPayload = pPoint->m_nIndex;
    qHit.m_dValue = pPoint->m_dValue;
    pHitDrawable->GetPickInfo(qHit, m_dPickPosition, m_nPickIJK, m_sPickValueName, m_dPickValue, m_sPickValueText);
    pManager->SetCurrentSelectable(pSelectable);
}

QVector<ISelectable*> COpenGLDrawer::PickSelectablesInRect(QPoint qA, QPoint qB)
{
    QVector<ISelectable*> qResult;
    // (A rectangle over many zones finds thousands: a flat set.)
    TPointerSet<const ISelectable*> qFound;
    const qint64 nActive = CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId);
    if (nActive < 0 || !CSimulationManager::Instance()->GetSimulation(nActive))
        return qResult;
    DVector3D dLow, dHigh;
    PixelsToView(qA, qB, dLow, dHigh);
    const double pLow[2] = {dLow.x, dLow.y}, pHigh[2] = {dHigh.x, dHigh.y};
    const DMatrix4x4 m = PickProjection();
    const qint64 nMask = ViewerServices().ActiveModuleActionMask();
    const QVector<IDrawable*> qDrawables = CDrawableManager::Instance()->GetDrawables(m_nViewId, nActive);
    // The owners whose selectables were added: another drawable of one
    // (a zone's faces share their zone) adds nothing, and is not asked.
    TPointerSet<const ISelectable*> qOwners;
    const auto fnAsk = [&](IDrawable* p) {
        if (!p->IsVisible())
            return;
        const ISelectable* pOwner = p->GetSelectable();
        if (pOwner && qOwners.contains(pOwner))
            return;
        if (MissesUnfiledPicks(p, m, dLow, dHigh))
            return;
        const qint64 nKinds = DrawerInputRectangleKinds(p->GetDisplayType());
        const int nWithin = UnfiledPicksWithin(p, m, dLow, dHigh, nKinds);
        if (nWithin == 0 || (nWithin < 0 && !p->GetPickTree()->HitsAny(m, pLow, pHigh, nKinds, !p->IsShowHoles())))
            return;
        if (pOwner)
            qOwners.insert(pOwner);
        for (ISelectable* s : p->GetOwnerDescendants(nMask, false))
            if (qFound.insert(s))
                qResult.append(s);
    };
    // The drawables whose pick box misses the rectangle find nothing: with
    // the index, only the others are asked, in the list's order.
    std::vector<int> qPlaces;
    if (PickIndexPlaces(nActive, qDrawables, m, dLow, dHigh, qPlaces)) {
        FileReachedPicks(qDrawables, qPlaces, m, dLow, dHigh);
        for (int i : qPlaces)
            fnAsk(qDrawables[i]);
    } else {
        for (IDrawable* p : qDrawables)
            fnAsk(p);
    }
    return qResult;
}

// The pick index ---------------------------------------------------------------

namespace {

int g_nPickIndexFrom = COpenGLDrawer::PickIndexFromDrawables;
// The idle time after a frame before the index is made, the time a round
// of its walk takes, and the wait between looks at the thread that orders it.
constexpr int PickIndexIdleMs = 20;
constexpr int PickIndexRoundMs = 10;
constexpr int PickIndexPollMs = 5;

} // namespace

// The ordering of a gathered index on a pool thread, into an index of its
// own: the gathered boxes stay as they are, and picks ask them one by one
// until the ordered index is done (the pool may be busy filing surfaces'
// picks long after the walk queued it).
struct COpenGLDrawer::SPickOrder
{
    std::atomic<bool> m_bDone{false};
    std::shared_ptr<CPickBoxIndex> m_pOrdered;

    void Run(const CPickBoxIndex& qGathered)
    {
        auto p = std::make_shared<CPickBoxIndex>();
        qGathered.BuildInto(*p);
        m_pOrdered = std::move(p);
        m_bDone.store(true, std::memory_order_release);
    }
    bool IsDone() const { return m_bDone.load(std::memory_order_acquire); }
};

// What the index was made from (a change to any of it leaves it stale: the
// list changed or a drawable of the view let go of, or some drawable's state
// changed, which a box's change or a pick tree made anew is), the walk that
// gathers the boxes a round at a time, and the index once ordered. Only the
// surfaces' boxes are kept (their boxes change only with their state); the
// other drawables, and surfaces without a box, are asked by every pick. A
// hidden surface (its visibility is state too) is picked by none and left
// out: a view of many zones hides most of their surfaces.
struct COpenGLDrawer::SPickIndex
{
    enum Phase_e { Idle, Gather, Order, Ready };
    Phase_e m_ePhase = Idle;
    qint64 m_nSimulation = -1;
    QVector<IDrawable*> m_qList;
    quint64 m_nUnregistered = 0;
    quint64 m_nTouches = 0;
    int m_nAt = 0;
    // Whether every drawable walked so far draws within its grown box.
    bool m_bAllWithinGrownBoxes = true;
    // A frame asked for the index since the walk started: a scene changed
    // under the walk or the ordering is walked again.
    bool m_bAskedAgain = false;
    // The state changes when the last frame asked for it: a walk starts only
    // while none came since (no import or build going on meanwhile).
    quint64 m_nAskedTouches = 0;
    std::shared_ptr<CPickBoxIndex> m_pIndex;
    std::vector<int> m_qAlways;
    std::shared_ptr<SPickOrder> m_pOrdered;
    QTimer* m_pTimer = nullptr;

    SPickIndex() = default;
    SPickIndex(const SPickIndex&) = delete;
    SPickIndex& operator=(const SPickIndex&) = delete;
    // The timer is the view's child: an index dropped (a smaller case made
    // active) takes its timer along.
    ~SPickIndex() { delete m_pTimer; }

    bool Answers(qint64 nSimulation, const QVector<IDrawable*>& qList, quint64 nUnregistered) const
    {
        // The manager's list may have been copied since (a reservation), with
        // the same drawables.
        return m_nSimulation == nSimulation && m_nUnregistered == nUnregistered
            && m_nTouches == IDrawable::StateTouches()
            && (m_qList.isSharedWith(qList)
                || (m_qList.size() == qList.size()
                    && std::memcmp(m_qList.constData(), qList.constData(), size_t(qList.size()) * sizeof(IDrawable*))
                        == 0));
    }
};

void COpenGLDrawer::SetPickIndexFrom(int nFromDrawables)
{
    g_nPickIndexFrom = std::max(1, nFromDrawables);
}

bool COpenGLDrawer::HasPickIndex() const
{
    if (!m_pPickIndex || (m_pPickIndex->m_ePhase != SPickIndex::Ready && m_pPickIndex->m_ePhase != SPickIndex::Order))
        return false;
    const qint64 nActive = CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId);
    return m_pPickIndex->Answers(nActive, CDrawableManager::Instance()->GetDrawables(m_nViewId, nActive),
                                 CDrawableManager::Instance()->GetUnregisterCount(m_nViewId));
}

void COpenGLDrawer::SetPickFilingPerThread(int nTrees)
{
    g_nPickFilingPerThread = std::max(1, nTrees);
}

bool COpenGLDrawer::PickIndexUnderWay() const
{
    const SPickIndex* p = m_pPickIndex.get();
    return p
        && (p->m_ePhase == SPickIndex::Gather
            || (p->m_ePhase == SPickIndex::Idle && p->m_pTimer && p->m_pTimer->isActive()));
}

bool COpenGLDrawer::PickIndexPlaces(qint64 nSimulation, const QVector<IDrawable*>& qDrawables, const DMatrix4x4& m,
                                    const DVector3D& dLow, const DVector3D& dHigh, std::vector<int>& qPlaces)
{
    SPickIndex* p = m_pPickIndex.get();
    if (!p || qDrawables.size() < g_nPickIndexFrom
        || nSimulation != CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId))
        return false;
    const quint64 nUnregistered = CDrawableManager::Instance()->GetUnregisterCount(m_nViewId);
    // A pick that comes before the index is made (the first move over the
    // view after an import, or after a change of the scene) makes it itself
    // when the view has nothing left to build: the walk touches what a pick
    // without it touches, once, and the picks after it ask the boxes.
    if (p->m_ePhase != SPickIndex::Idle && !p->Answers(nSimulation, qDrawables, nUnregistered))
        DropPickIndexWalk(*p);
    if (p->m_ePhase == SPickIndex::Idle) {
        if (!PickIndexMayStart(nSimulation, qDrawables))
            return false;
        StartPickIndexWalk(*p, nSimulation, qDrawables, nUnregistered);
    }
    if (p->m_ePhase == SPickIndex::Gather) {
        WalkPickIndex(*p, -1);
        OrderPickIndex(*p);
    }
    if ((p->m_ePhase != SPickIndex::Ready && p->m_ePhase != SPickIndex::Order)
        || !p->Answers(nSimulation, qDrawables, nUnregistered))
        return false;
    // Gathered from the scene as it stands and not yet ordered: the boxes
    // are asked one by one.
    if (p->m_ePhase == SPickIndex::Order && p->m_pOrdered->IsDone())
        AdoptOrderedPickIndex(*p);
    p->m_pIndex->Query(m, dLow, dHigh, qPlaces);
    qPlaces.insert(qPlaces.end(), p->m_qAlways.begin(), p->m_qAlways.end());
    // Each place comes once. Many of a long list (a pointer over a view of
    // many zones reaches a quarter of them) are put in order by marks.
    const size_t nList = size_t(qDrawables.size());
    if (qPlaces.size() < nList / 64) {
        std::sort(qPlaces.begin(), qPlaces.end());
        return true;
    }
    std::vector<quint64> qMarks((nList + 63) / 64, 0);
    for (int i : qPlaces)
        qMarks[size_t(i) >> 6] |= quint64(1) << (size_t(i) & 63);
    qPlaces.clear();
    for (size_t w = 0; w < qMarks.size(); ++w)
        for (quint64 b = qMarks[w]; b != 0; b &= b - 1)
            qPlaces.push_back(int(w * 64 + size_t(__builtin_ctzll(b))));
    return true;
}

void COpenGLDrawer::QueuePickIndex()
{
    // Made once the view is idle after a frame that left nothing to build;
    // each frame puts it off again.
    if (m_bBuildsLeft || m_bFitPending || m_pRoundsFrame || m_bLateBuildQueued)
        return;
    const qint64 nActive = CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId);
    const QVector<IDrawable*>& qList = CDrawableManager::Instance()->GetDrawables(m_nViewId, nActive);
    if (nActive < 0 || qList.size() < g_nPickIndexFrom) {
        m_pPickIndex.reset();
        return;
    }
    if (!m_pPickIndex)
        m_pPickIndex = std::make_shared<SPickIndex>();
    SPickIndex& x = *m_pPickIndex;
    x.m_bAskedAgain = true;
    x.m_nAskedTouches = IDrawable::StateTouches();
    if (x.m_ePhase == SPickIndex::Order)
        return;
    if (x.m_ePhase == SPickIndex::Ready
        && x.Answers(nActive, qList, CDrawableManager::Instance()->GetUnregisterCount(m_nViewId)))
        return;
    PickIndexTimer(x)->start(PickIndexIdleMs);
}

bool COpenGLDrawer::PickIndexMayStart(qint64 nActive, const QVector<IDrawable*>& qList) const
{
    return !(m_bBuildsLeft || m_bFitPending || m_pRoundsFrame || m_bLateBuildQueued || nActive < 0
             || qList.size() < g_nPickIndexFrom);
}

void COpenGLDrawer::DropPickIndexWalk(SPickIndex& x)
{
    x.m_ePhase = SPickIndex::Idle;
    x.m_pIndex.reset();
    x.m_qList = QVector<IDrawable*>();
    x.m_qAlways.clear();
    x.m_pOrdered.reset();
}

void COpenGLDrawer::StartPickIndexWalk(SPickIndex& x, qint64 nActive, const QVector<IDrawable*>& qList,
                                       quint64 nUnregistered)
{
    x.m_ePhase = SPickIndex::Gather;
    x.m_nSimulation = nActive;
    x.m_qList = qList;
    x.m_nUnregistered = nUnregistered;
    x.m_nTouches = IDrawable::StateTouches();
    x.m_nAt = 0;
    x.m_bAskedAgain = false;
    x.m_bAllWithinGrownBoxes = true;
    x.m_pIndex = std::make_shared<CPickBoxIndex>();
    x.m_qAlways.clear();
    x.m_pOrdered.reset();
}

namespace {

// A round of the pick index's walk, a block of the list at a time on the
// view's thread and on pool threads free at its start
// (RunBlocksOnFreeThreads): the view's thread decides when the round ends,
// and the blocks walked are those up to the last one taken. What a walk
// reads of a drawable is read-only state, unchanged while the view's
// thread walks or waits.
struct SPickWalkRound
{
    static constexpr int Block = 4096;

    struct SBlock
    {
        std::vector<CPickBoxIndex::SBox> m_qBoxes;
        std::vector<int> m_qPlaces;
        std::vector<int> m_qAlways;
        bool m_bAllWithinGrownBoxes = true;
    };

    QVector<IDrawable*> m_qList;
    int m_nFrom = 0;
    // Whether the walk still asks each drawable DrawsWithinGrownBox.
    bool m_bAskWithin = true;
    std::vector<SBlock> m_qBlocks;

    void Walk(int nBlock);
};

void SPickWalkRound::Walk(int nBlock)
{
    SBlock& q = m_qBlocks[size_t(nBlock)];
    const int nBegin = m_nFrom + nBlock * Block;
    const int nEnd = std::min(m_qList.size(), nBegin + Block);
    const QVector<IDrawable*>& qList = m_qList;
    const int n = qList.size();
    q.m_qBoxes.reserve(size_t(nEnd - nBegin));
    q.m_qPlaces.reserve(size_t(nEnd - nBegin));
    // Surfaces of the one kind most are told by their type alone (a cast
    // each would cost the walk more than the rest); the memory each is read
    // from is asked for some places ahead, the surface first and then its
    // lists.
    const auto fnSurface = [](IDrawable* p) -> const CSurface* {
        if (typeid(*p) == typeid(CSurfaceDrawable))
            return static_cast<const CSurfaceDrawable*>(p);
        return p->GroupsByStamp() ? dynamic_cast<const CSurface*>(p) : nullptr;
    };
    constexpr int Ahead = 16;
    bool bAskWithin = m_bAskWithin;
    for (int i = nBegin; i < nEnd; ++i) {
        if (i + Ahead < n)
            __builtin_prefetch(qList[i + Ahead]);
        if (i + Ahead / 2 < n)
            if (const CSurface* s = fnSurface(qList[i + Ahead / 2]))
                s->PrefetchPickBox();
        if (i + Ahead / 4 < n)
            if (const CSurface* s = fnSurface(qList[i + Ahead / 4]))
                s->PrefetchPickBoxLists();
        IDrawable* p = qList[i];
        DVector3D dMin, dMax;
        const CSurface* pSurface = fnSurface(p);
        // (What the view's damage frames ask of every drawable drawn, asked
        // here while the drawable is at hand.)
        if (bAskWithin && !p->DrawsWithinGrownBox()) {
            bAskWithin = false;
            q.m_bAllWithinGrownBoxes = false;
        }
        if (pSurface && !pSurface->IsVisible())
            continue;
        if (pSurface && pSurface->PeekPickBox(dMin, dMax) && std::isfinite(dMin.x) && std::isfinite(dMin.y)
            && std::isfinite(dMin.z) && std::isfinite(dMax.x) && std::isfinite(dMax.y) && std::isfinite(dMax.z)
            && dMin.x <= dMax.x && dMin.y <= dMax.y && dMin.z <= dMax.z) {
            q.m_qBoxes.push_back(CPickBoxIndex::Rounded(dMin, dMax));
            q.m_qPlaces.push_back(i);
        } else {
            q.m_qAlways.push_back(i);
        }
    }
}

} // namespace

bool COpenGLDrawer::WalkPickIndex(SPickIndex& x, int nMilliseconds)
{
    QElapsedTimer qTimer;
    qTimer.start();
    const int n = x.m_qList.size();
    if (x.m_nAt < n) {
        SPickWalkRound qRound;
        // (A copy shares the list: a write access would copy it.)
        qRound.m_qList = x.m_qList;
        qRound.m_nFrom = x.m_nAt;
        qRound.m_bAskWithin = x.m_bAllWithinGrownBoxes;
        const int nBlocks = (n - x.m_nAt + SPickWalkRound::Block - 1) / SPickWalkRound::Block;
        qRound.m_qBlocks.resize(size_t(nBlocks));
        const int nTaken = RunBlocksOnFreeThreads(
            nBlocks, [&](int b) { qRound.Walk(b); },
            [&] { return nMilliseconds >= 0 && qTimer.elapsed() >= nMilliseconds; });
        for (int b = 0; b < nTaken; ++b) {
            SPickWalkRound::SBlock& q = qRound.m_qBlocks[size_t(b)];
            x.m_pIndex->AddPart(std::move(q.m_qBoxes), std::move(q.m_qPlaces));
            x.m_qAlways.insert(x.m_qAlways.end(), q.m_qAlways.begin(), q.m_qAlways.end());
            x.m_bAllWithinGrownBoxes = x.m_bAllWithinGrownBoxes && q.m_bAllWithinGrownBoxes;
        }
        x.m_nAt = std::min(n, x.m_nAt + nTaken * SPickWalkRound::Block);
        if (x.m_nAt < n)
            return false;
    }
    if (x.m_bAllWithinGrownBoxes)
        NoteAllWithinGrownBoxes(x.m_nSimulation, x.m_qList, x.m_nTouches);
    return true;
}

void COpenGLDrawer::OrderPickIndex(SPickIndex& x)
{
    // Ordered on a pool thread: the index holds plain boxes alone.
    x.m_ePhase = SPickIndex::Order;
    x.m_pOrdered = std::make_shared<SPickOrder>();
    const std::shared_ptr<const CPickBoxIndex> pIndex = x.m_pIndex;
    const std::shared_ptr<SPickOrder> pOrdered = x.m_pOrdered;
    GlobalThreadPool()->start(QRunnable::create([pIndex, pOrdered]() { pOrdered->Run(*pIndex); }));
    PickIndexTimer(x)->start(PickIndexPollMs);
}

QTimer* COpenGLDrawer::PickIndexTimer(SPickIndex& x)
{
    if (!x.m_pTimer) {
        x.m_pTimer = new QTimer(this);
        x.m_pTimer->setSingleShot(true);
        connect(x.m_pTimer, &QTimer::timeout, this, &COpenGLDrawer::PickIndexRound);
    }
    return x.m_pTimer;
}

void COpenGLDrawer::AdoptOrderedPickIndex(SPickIndex& x)
{
    x.m_pIndex = x.m_pOrdered->m_pOrdered;
    x.m_pOrdered.reset();
    x.m_ePhase = SPickIndex::Ready;
}

void COpenGLDrawer::PickIndexRound()
{
    if (!m_pPickIndex)
        return;
    SPickIndex& x = *m_pPickIndex;
    const qint64 nActive = CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId);
    const QVector<IDrawable*>& qList = CDrawableManager::Instance()->GetDrawables(m_nViewId, nActive);
    const quint64 nUnregistered = CDrawableManager::Instance()->GetUnregisterCount(m_nViewId);
    if (x.m_ePhase == SPickIndex::Order) {
        if (!x.m_pOrdered->IsDone()) {
            x.m_pTimer->start(PickIndexPollMs);
            return;
        }
        AdoptOrderedPickIndex(x);
        // What changed while it was ordered is walked again (at once when a
        // frame asked for it meanwhile, else after the next frame).
        if (!x.Answers(nActive, qList, nUnregistered)) {
            DropPickIndexWalk(x);
            if (x.m_bAskedAgain)
                x.m_pTimer->start(PickIndexIdleMs);
        }
        return;
    }
    if (x.m_ePhase == SPickIndex::Ready && x.Answers(nActive, qList, nUnregistered))
        return;
    if (x.m_ePhase == SPickIndex::Gather && !x.Answers(nActive, qList, nUnregistered)) {
        // The scene changed under the walk: it starts again when a frame
        // asked for it since, else after the next frame.
        DropPickIndexWalk(x);
        if (!x.m_bAskedAgain)
            return;
    }
    if (x.m_ePhase != SPickIndex::Gather) {
        // A walk from the start, while the view is idle.
        if (!PickIndexMayStart(nActive, qList) || IDrawable::StateTouches() != x.m_nAskedTouches)
            return;
        StartPickIndexWalk(x, nActive, qList, nUnregistered);
    }
    if (!WalkPickIndex(x, PickIndexRoundMs)) {
        x.m_pTimer->start(0);
        return;
    }
    OrderPickIndex(x);
}

qint64 COpenGLDrawer::HitAnnotation(const QPoint& qPoint)
{
    m_pPressedAnnotation = nullptr;
    auto Hits = [&qPoint](CAnnotationColormap* p) {
        return p && p->IsHit(qPoint);
    };
    // While no drawable holds a legend, none is asked (a press in a view of
    // a hundred thousand zones walked them all), as the overlays skip them.
    const bool bDrawableLegends = CDrawable::LegendCount() > 0;
    for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(m_nViewId)) {
        const QVector<IDrawable*> qDrawables = bDrawableLegends
            ? CDrawableManager::Instance()->GetDrawables(m_nViewId, nSimulationId) : QVector<IDrawable*>();
        for (IDrawable* p : qDrawables) {
            if (Hits(p->FindAnnotationColormap())) {
                m_pPressedAnnotation = p->FindAnnotationColormap();
                return p->GetId();
            }
        }
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
        CAnnotationColormap* pLegend = pSimulation ? pSimulation->GetAnnotationColormap(m_nViewId, false) : nullptr;
        if (Hits(pLegend)) {
            m_pPressedAnnotation = pLegend;
            return pLegend->GetDrawableId();
        }
    }
    return -1;
}

void COpenGLDrawer::PruneHoverCandidates()
{
    for (int i = m_qHoverCandidates.size() - 1; i >= 0; --i) {
        if (CSelectableManager::Instance()->IsRegistered(m_qHoverCandidates[i]))
            continue;
        m_qHoverCandidates.remove(i);
        if (i < m_nHoverIndex || i == m_nHoverIndex)
            --m_nHoverIndex;
    }
    if (m_nHoverIndex >= m_qHoverCandidates.size())
        m_nHoverIndex = m_qHoverCandidates.size() - 1;
}

ISelectable* COpenGLDrawer::CurrentHoverCandidate()
{
    PruneHoverCandidates();
    return m_nHoverIndex >= 0 && m_nHoverIndex < m_qHoverCandidates.size() ? m_qHoverCandidates[m_nHoverIndex]
                                                                          : nullptr;
}

void COpenGLDrawer::UpdateHoverCandidates()
{
    // A view whose fit is being built shows nothing to hover over.
    if (m_bFitPending)
        return;
    const QPoint p = m_qPointerPos;
    const int a = int(CPreferences::Instance().m_nSelectionArea);
    const QVector<ISelectable*> qList = PickSelectablesInRect(p - QPoint(a, a), p + QPoint(a, a));
    // The pointer has moved on since this move: a later move updates.
    if (QCursor::pos() != m_qPointerGlobalPos)
        return;
    ISelectable* pOld = CurrentHoverCandidate();
    if (qList == m_qHoverCandidates)
        return;
    for (ISelectable* s : m_qHoverCandidates)
        s->SetPreview(false);
    const int nIndex = qList.indexOf(pOld);
    m_nHoverIndex = qList.isEmpty() ? -1 : (nIndex < 0 ? 0 : nIndex);
    QString sText;
    if (!qList.isEmpty()) {
        qList[m_nHoverIndex]->SetPreview(true);
        sText = qList[m_nHoverIndex]->GetStatusbarString();
    }
    m_qHoverCandidates = qList;
    ViewerServices().RedrawViewers(m_nViewId, false, false);
    ShowStatus(sText);
}

void COpenGLDrawer::CycleHoverCandidate()
{
    PruneHoverCandidates();
    const int n = m_qHoverCandidates.size();
    if (n < 2)
        return;
    m_nHoverIndex = (m_nHoverIndex + 1) % n;
    if (m_nHoverIndex < 0)
        m_nHoverIndex = 0;
    for (int i = 0; i < n; ++i)
        m_qHoverCandidates[i]->SetPreview(i == m_nHoverIndex);
    ViewerServices().RedrawViewers(m_nViewId, false, true);
    ShowStatus(m_qHoverCandidates[m_nHoverIndex]->GetStatusbarString());
}

void COpenGLDrawer::SelectCandidate(ISelectable* pCandidate, bool bToggle)
{
    const qint64 nActive = CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId);
    CSelectableManager* pManager = CSelectableManager::Instance();
    const QList<ISelectable*> qAll = pManager->GetSelectables(m_nViewId, nActive);
    if (qAll.isEmpty())
        return;
    if (bToggle) {
        if (pCandidate)
            pCandidate->SetSelected(!pCandidate->IsSelected());
    } else {
        // Only the selected ones and the candidate change, in the list's
        // order: a view of many zones holds hundreds of thousands of
        // selectables, and the manager keeps which of them are selected.
        QList<ISelectable*> qChange = pManager->GetSelectedSelectables(m_nViewId, nActive, -1);
        if (pCandidate)
            qChange.append(pCandidate);
        if (qChange.size() <= 8) {
            for (ISelectable* s : qAll)
                if (std::find(qChange.cbegin(), qChange.cend(), s) != qChange.cend())
                    s->SetSelected(s == pCandidate);
        } else {
            const QSet<ISelectable*> qSet(qChange.cbegin(), qChange.cend());
            for (ISelectable* s : qAll)
                if (qSet.contains(s))
                    s->SetSelected(s == pCandidate);
        }
    }
    ViewerServices().RedrawViewers(m_nViewId, false, true);
    SelectableServices().PanelUpdateSelection(m_nViewId, nActive);
    emit pManager->SignalSelectionChanged(m_nViewId, nActive);
}

void COpenGLDrawer::SelectHoverCandidate()
{
    SelectCandidate(CurrentHoverCandidate(), DrawerInputControlDown());
}

void COpenGLDrawer::ActivateHoverCandidate()
{
    SelectHoverCandidate();
    if (ISelectable* p = CurrentHoverCandidate())
        p->NotifyDoubleClicked();
}

bool COpenGLDrawer::AccumulateBounds(const QList<ISelectable*>& qSelectables, const QList<QMatrix4x4>& qTransforms,
                                     DVector3D& dMin, DVector3D& dMax) const
{
    double pMin[3] = {dMin.x, dMin.y, dMin.z};
    double pMax[3] = {dMax.x, dMax.y, dMax.z};
    bool bAny = false;
    for (ISelectable* s : qSelectables)
        s->VisitVisibleDrawables(false, [&](IDrawable* d) {
            for (const QMatrix4x4& t : qTransforms) {
                d->ExtendBounds(pMin, pMax, t);
                bAny = true;
            }
        });
    dMin = DVector3D(pMin[0], pMin[1], pMin[2]);
    dMax = DVector3D(pMax[0], pMax[1], pMax[2]);
    return bAny;
}

void COpenGLDrawer::GetSceneBounds(DVector3D& dMin, DVector3D& dMax, bool bSelectedOnly) const
{
    dMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    dMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    if (bSelectedOnly) {
        const qint64 nActive = CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId);
        if (nActive < 0 || !CSimulationManager::Instance()->GetSimulation(nActive))
            return;
        QList<QMatrix4x4> qTransforms;
        for (const QMatrix4x4& t : ViewerServices().InstanceTransforms(m_nViewId, nActive))
            qTransforms << m_qViewMatrix * t;
        AccumulateBounds(CSelectableManager::Instance()->GetSelectedSelectables(m_nViewId, nActive, -1), qTransforms,
                         dMin, dMax);
        return;
    }
    for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(m_nViewId)) {
        QList<QMatrix4x4> qTransforms;
        for (const QMatrix4x4& t : ViewerServices().InstanceTransforms(m_nViewId, nSimulationId))
            qTransforms << m_qViewMatrix * t;
        AccumulateBounds(CSelectableManager::Instance()->GetSelectablesByMask(m_nViewId, nSimulationId, -1),
                         qTransforms, dMin, dMax);
    }
}

void COpenGLDrawer::FitScene(bool bSelectedOnly)
{
    // Geometry is built lazily by the frames: data loaded since the last
    // frame has no extent yet and would not be fitted at all.
    if (isValid())
        MakeCurrentOnce();
    // The preferences and the view's time are read once for all drawables.
    const CFramePreferencesScope qPreferences;
    UpdateStaleGeometry();
    DVector3D dMin, dMax;
    GetSceneBounds(dMin, dMax, bSelectedOnly);
    FitToBounds(dMin, dMax, bSelectedOnly);
}

void COpenGLDrawer::FitToBounds(DVector3D dMin, DVector3D dMax, bool bSelectedOnly)
{
    if (bSelectedOnly && !(dMin.x <= dMax.x && dMin.y <= dMax.y && dMin.z <= dMax.z)) {
        ShowStatus(tr("The selection has no drawn extent to zoom to."));
        return;
    }
    // A small margin, so that the outermost lines stay inside the view.
    if (dMin.x <= dMax.x && dMin.y <= dMax.y) {
        const double dMarginX = (dMax.x - dMin.x) * FitMargin, dMarginY = (dMax.y - dMin.y) * FitMargin;
        dMin = DVector3D(dMin.x - dMarginX, dMin.y - dMarginY, dMin.z);
        dMax = DVector3D(dMax.x + dMarginX, dMax.y + dMarginY, dMax.z);
    }
    const SCameraState sBefore = GetCameraOperator();
    // A scene far from (0, 0, 0) for its size is drawn relative to an
    // origin near it.
    SetOrigin(OriginForBox(dMin, dMax));
    FitBox(dMin, dMax);
    // A fit of what is fitted moves the camera by rounding at most.
    const SCameraState sAfter = GetCameraOperator();
    const double dTolerance = 1e-9 * (std::abs(sBefore.m_dWidth) + std::abs(sBefore.m_dHeight));
    if (bSelectedOnly && sAfter.m_qViewMatrix == sBefore.m_qViewMatrix
        && std::abs(sAfter.m_dCenterX - sBefore.m_dCenterX) <= dTolerance
        && std::abs(sAfter.m_dCenterY - sBefore.m_dCenterY) <= dTolerance
        && std::abs(sAfter.m_dWidth - sBefore.m_dWidth) <= dTolerance
        && std::abs(sAfter.m_dHeight - sBefore.m_dHeight) <= dTolerance)
        ShowStatus(tr("The view already shows the selection fitted."));
}

void COpenGLDrawer::FitAll()
{
    FitScene(false);
}

void COpenGLDrawer::FitSelection()
{
    FitScene(true);
}

// Input actions -------------------------------------------------------------

void COpenGLDrawer::ShowStatus(const QString& sText) const
{
    ViewerServices().ShowStatusMessage(sText);
}

void COpenGLDrawer::SetMouseMode(OglMouseMode_e eMode)
{
    m_eMouseMode = eMode;
}

void COpenGLDrawer::UpdateCursor()
{
    auto Image = [this](const char* sPath, int x, int y) {
        const QPixmap q(QString::fromLatin1(sPath));
        if (q.isNull())
            setCursor(Qt::ArrowCursor);
        else
            setCursor(QCursor(q, x, y));
    };
    if (m_eMouseMode == MouseModeZoomBox || IsActionActive(ActionZoomBox1) || IsActionActive(ActionZoomBox2))
        setCursor(Qt::CrossCursor);
    else if (IsActionActive(ActionSelectInBox) && m_bActive)
        Image(":/Icons/inbox.png", 0, 0);
    else if (IsActionActive(ActionSelectOnBox) && m_bActive)
        Image(":/Icons/onbox.png", 0, 0);
    else if (IsActionActive(ActionPanning))
        setCursor(Qt::ClosedHandCursor);
    else if (IsActionActive(ActionRotate))
        Image(":/Icons/rotatecursor.png", 0, 0);
    else if (IsActionActive(ActionRotateAroundScreen))
        Image(":/Icons/rotatescreencursor.png", 0, 0);
    else if (IsPointInfoWanted())
        m_bPointPicked ? Image(":/Icons/pointhover.png", 9, 9) : Image(":/Icons/pointsearch.png", 8, 7);
    else if (IsHoverWanted() && HasSeveralHoverCandidates())
        Image(":/Icons/multiple.png", 0, 0);
    else
        unsetCursor();
}

void COpenGLDrawer::ShowPointInfo()
{
    if (m_bFitPending)
        return;
    const bool bWasPicked = m_bPointPicked;
    const int a = int(CPreferences::Instance().m_nSelectionArea);
    PickPoint(QRect(m_qPointerPos - QPoint(a, a), m_qPointerPos + QPoint(a, a)));
    if (bWasPicked != m_bPointPicked)
        UpdateCursor();
    if (IsActionActive(ActionMeasureDistance))
        return;
    ShowStatus(PointInfoText());
}

QString COpenGLDrawer::PointInfoText() const
{
    QString sIJK, sPoint, sVariable, sValue;
    if (m_nPickIJK.i != 0 || m_nPickIJK.j != 0 || m_nPickIJK.k != 0)
        sIJK = QString("IJK: (%1, %2, %3), ").arg(m_nPickIJK.i).arg(m_nPickIJK.j).arg(m_nPickIJK.k);
    if (m_bPointPicked) {
        sPoint = QString("XYZ: (%1, %2, %3)")
                     .arg(QString::number(m_dPickPosition.x, 'g', 15), QString::number(m_dPickPosition.y, 'g', 15),
                          QString::number(m_dPickPosition.z, 'g', 15));
        sVariable = QString("     %1").arg(m_sPickValueName);
        if (m_dPickValue != DBL_MAX)
            sValue = !m_sPickValueText.isEmpty() ? m_sPickValueText
                                                 : QString(": %1").arg(QString::number(m_dPickValue, 'g', 10));
    }
    return m_sPickLabel + sIJK + sPoint + sVariable + sValue;
}

void COpenGLDrawer::EmitPointSelected()
{
    if (m_bPointPicked)
        emit SignalPointSelected(m_dPickPosition, m_nPickIJK);
}

void COpenGLDrawer::SelectOnBox()
{
    SelectByBox(false);
}

void COpenGLDrawer::SelectInBox()
{
    SelectByBox(true);
}

void COpenGLDrawer::SelectByBox(bool bWhollyInside)
{
    const qint64 nSimulationId = CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId);
    const QList<ISelectable*> qAll = CSelectableManager::Instance()->GetSelectables(m_nViewId, nSimulationId);
    if (qAll.isEmpty())
        return;
    const QRect r = m_qRubberBand.normalized();
    QVector<ISelectable*> qHit = PickSelectablesInRect(r.topLeft(), r.bottomRight());
    if (bWhollyInside) {
        // Whatever the widget shows outside the band is not wholly inside it.
        const int w = width(), h = height();
        const QRect qStrips[4] = {QRect(QPoint(0, 0), QPoint(r.left() - 1, h - 1)),
                                  QRect(QPoint(r.right() + 1, 0), QPoint(w - 1, h - 1)),
                                  QRect(QPoint(r.left(), 0), QPoint(r.right(), r.top() - 1)),
                                  QRect(QPoint(r.left(), r.bottom() + 1), QPoint(r.right(), h - 1))};
        for (const QRect& s : qStrips) {
            if (s.width() <= 0 || s.height() <= 0)
                continue;
            for (ISelectable* p : PickSelectablesInRect(s.topLeft(), s.bottomRight()))
                qHit.removeAll(p);
        }
    }
    if (DrawerInputControlDown()) {
        for (ISelectable* p : qHit)
            p->SetSelected(true);
    } else {
        for (ISelectable* p : qAll)
            p->SetSelected(qHit.contains(p));
    }
    SelectableServices().PanelUpdateSelection(m_nViewId, nSimulationId);
    SetMouseMode(MouseModeNormal);
    emit SignalMode(MouseModeNormal);
    UpdateCursor();
    ViewerServices().RedrawViewers(m_nViewId, false, true);
    emit CSelectableManager::Instance()->SignalSelectionChanged(m_nViewId, nSimulationId);
}

void COpenGLDrawer::ChangeAxis()
{
    ShowPointInfo();
    if (m_bPointPicked) {
        ShowStatus(QString());
        SetRotationPoint(m_dPickPosition);
    }
    update();
}

void COpenGLDrawer::FocusRotation()
{
    ShowPointInfo();
    if (m_bPointPicked) {
        SetRotationPoint(m_dPickPosition);
        return;
    }
    CSelectableManager* pManager = CSelectableManager::Instance();
    CSimulationManager* pSimulations = CSimulationManager::Instance();
    DVector3D dMin(DBL_MAX, DBL_MAX, DBL_MAX), dMax(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    bool bAny = false;
    const qint64 nActive = pSimulations->GetActiveSimulationId(m_nViewId);
    if (nActive >= 0 && pSimulations->GetSimulation(nActive))
        bAny = AccumulateBounds(pManager->GetSelectedSelectables(m_nViewId, nActive, -1),
                                ViewerServices().InstanceTransforms(m_nViewId, nActive), dMin, dMax);
    if (!bAny)
        for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(m_nViewId))
            bAny = AccumulateBounds(pManager->GetDisplayedSelectables(m_nViewId, nSimulationId, -1),
                                    ViewerServices().InstanceTransforms(m_nViewId, nSimulationId), dMin, dMax)
                || bAny;
    if (bAny && dMin.x <= dMax.x && dMin.y <= dMax.y && dMin.z <= dMax.z)
        SetRotationPoint((dMin + dMax) * 0.5);
}

// Measuring -----------------------------------------------------------------

void COpenGLDrawer::SetMeasureLineVisible(bool bVisible)
{
    if (m_pMeasureLine->IsVisible() == bVisible)
        return;
    m_pMeasureLine->SetVisible(bVisible);
    ShowStatus(QString());
    update();
}

QString COpenGLDrawer::DistanceText(const char* sFormat) const
{
    const int nOther = int((m_nMeasureEnd + 1) % 2);
    const QVector<DVector3D>& q = m_pMeasureLine->GetPoints();
    const DVector3D d = q[nOther] - q[int(m_nMeasureEnd)];
    return QString::fromUtf8(sFormat)
        .arg(DrawerInputNumber(d.Length()), DrawerInputNumber(d.x), DrawerInputNumber(d.y), DrawerInputNumber(d.z));
}

void COpenGLDrawer::MeasurePress()
{
    ShowPointInfo();
    if (!m_bPointPicked)
        return;
    if (m_nMeasureEnd == -1) {
        m_pMeasureLine->SetPoint(0, m_dPickPosition);
        m_pMeasureLine->SetPoint(1, m_dPickPosition);
        m_nMeasureEnd = 0;
    } else {
        m_nMeasureEnd = (m_nMeasureEnd + 1) % 2;
        m_pMeasureLine->SetPoint(int(m_nMeasureEnd), m_dPickPosition);
    }
    m_pMeasureLine->SetVisible(true);
    ShowStatus(DistanceText("Distance: %1 [\u0394X %2 , \u0394Y %3 , \u0394Z %4]"));
    ViewerServices().ShowTerminal();
    const qint64 nActive = CSimulationManager::Instance()->GetActiveSimulationId(m_nViewId);
    if (nActive >= 0)
        CSimulationManager::Instance()->AppendOutputLine(
            nActive, PointInfoText() + ", "
                + DistanceText("Distance from prev. point: %1 [\u0394X %2 , \u0394Y %3 , \u0394Z %4]"));
    update();
}

void COpenGLDrawer::MeasureMove()
{
    ShowPointInfo();
    if (m_bPointPicked) {
        if (m_nMeasureEnd == -1) {
            m_pMeasureLine->SetPoint(0, m_dPickPosition);
            m_pMeasureLine->SetPoint(1, m_dPickPosition);
            m_nMeasureEnd = 0;
        } else {
            m_pMeasureLine->SetPoint(int(m_nMeasureEnd), m_dPickPosition);
        }
        m_pMeasureLine->SetVisible(true);
        ShowStatus(DistanceText("Distance: %1 [\u0394X %2 , \u0394Y %3 , \u0394Z %4]"));
    } else {
        m_pMeasureLine->SetVisible(false);
        ShowStatus(QString());
    }
    update();
}

// Events ----------------------------------------------------------------------

void COpenGLDrawer::ButtonsFrom(Qt::MouseButtons eButtons)
{
    m_bLeftButton = eButtons.testFlag(Qt::LeftButton);
    m_bMiddleButton = eButtons.testFlag(Qt::MiddleButton);
    m_bRightButton = eButtons.testFlag(Qt::RightButton);
}

ISelectable* COpenGLDrawer::InteractiveCandidate()
{
    ISelectable* p = CurrentHoverCandidate();
    return p && p->IsInteractive() ? p : nullptr;
}

void COpenGLDrawer::wheelEvent(QWheelEvent* pEvent)
{
    if (ISelectable* p = InteractiveCandidate())
        if (p->WheelEvent(pEvent))
            return;
    m_nLastWheelTime = DrawerInputNow();
    const CPreferences& qPrefs = CPreferences::Instance();
    const QPoint qDelta = pEvent->angleDelta();
    const double dDelta = double(qDelta.y() != 0 ? qDelta.y() : qDelta.x()) * (qPrefs.m_bFlipZoomDirection ? -1.0 : 1.0);
    const qint64 nStep = dDelta < 0.0 ? -1 : 1;
    double x = 999999.0, y = 999999.0;
    if (qPrefs.m_bZoomOnMouse && m_nViewWidth > 0 && m_nViewHeight > 0) {
        const QPointF p = pEvent->position();
        x = m_dLeft + p.x() / double(m_nViewWidth) * (m_dRight - m_dLeft);
        y = m_dBottom + (1.0 - p.y() / double(m_nViewHeight)) * (m_dTop - m_dBottom);
    }
    ZoomStep(nStep, x, y);
    m_LastOperator.m_dZoomX = x;
    m_LastOperator.m_dZoomY = y;
    m_LastOperator.m_dZoomStep = double(nStep);
    emit SignalCameraChange(CameraZoom, m_LastOperator);
}

void COpenGLDrawer::mousePressEvent(QMouseEvent* pEvent)
{
    m_bHover = true;
    setFocus();
    if (ISelectable* p = InteractiveCandidate())
        if (p->MousePressEvent(pEvent))
            return;
    m_qPointerPos = DrawerInputRounded(pEvent->localPos());
    m_qPointerGlobalPos = DrawerInputRounded(pEvent->screenPos());
    ButtonsFrom(pEvent->buttons());
    // The held-button camera motion ticks every 10 ms from the press on, not
    // from the idle interval's next tick.
    if ((m_bLeftButton || m_bMiddleButton || m_bRightButton) && m_pRedrawTimer->interval() != 10)
        m_pRedrawTimer->setInterval(10);
    m_qDragOrigin = m_qPointerPos;
    m_dPanVelocity[0] = m_dPanVelocity[1] = 0.0;
    m_nPressedAnnotationId = HitAnnotation(m_qPointerPos);
    m_qRubberBand = QRect(m_qPointerPos, m_qPointerPos - QPoint(1, 1));
    if (IsActionActive(ActionMeasureDistance))
        MeasurePress();
    UpdateCursor();
}

void COpenGLDrawer::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_bHover = true;
    if (m_nPressedAnnotationId != -1 || m_pPressedAnnotation) {
        m_nPressedAnnotationId = -1;
        m_pPressedAnnotation = nullptr;
        // The buttons are up all the same: the held-button camera motion
        // must not go on after a legend was dragged.
        ButtonsFrom(pEvent->buttons());
        m_dPanVelocity[0] = m_dPanVelocity[1] = 0.0;
        return;
    }
    if (ISelectable* p = InteractiveCandidate()) {
        if (p->MouseReleaseEvent(pEvent)) {
            ButtonsFrom(pEvent->buttons());
            return;
        }
    }
    bool bAnswerClick = false;
    if (m_eMouseMode == MouseModeZoomBox && m_bLeftButton) {
        if (std::min(std::abs(m_qRubberBand.width()), std::abs(m_qRubberBand.height())) > 3) {
            SetMouseMode(MouseModeNormal);
            ZoomToRect(m_qRubberBand);
            m_LastOperator.m_qRect = m_qRubberBand;
            emit SignalCameraChange(CameraZoomToRect, m_LastOperator);
        }
        m_dPanVelocity[0] = m_dPanVelocity[1] = 0.0;
        ButtonsFrom(pEvent->buttons());
    } else {
        // A release that picks is answered by a frame at once; the end of a
        // drag of the camera leaves its frame to rounds, as any other.
        bAnswerClick = IsActionActive(ActionSelect) || IsActionActive(ActionSelectInBox)
            || IsActionActive(ActionSelectOnBox) || IsActionActive(ActionPopupMenu);
        if (m_eMouseMode == MouseModeNormal && IsActionActive(ActionSelect))
            SelectHoverCandidate();
        if (m_eMouseMode == MouseModePointPick && IsActionActive(ActionSelect))
            EmitPointSelected();
        if (IsActionActive(ActionZoomToFit))
            FitAll();
        if (IsActionActive(ActionSelectInBox) && m_bActive)
            SelectInBox();
        if (IsActionActive(ActionSelectOnBox) && m_bActive)
            SelectOnBox();
        if (IsActionActive(ActionChangeAxis))
            ChangeAxis();
        if (m_bActive && IsActionActive(ActionPopupMenu)) {
            ISelectable* pCandidate = CurrentHoverCandidate();
            if (!pCandidate || !pCandidate->IsSelected())
                SelectHoverCandidate();
            emit SignalPopupMenu();
        }
        if (IsActionActive(ActionZoomBox1) || IsActionActive(ActionZoomBox2)) {
            ZoomToRect(m_qRubberBand);
            m_LastOperator.m_qRect = m_qRubberBand;
            emit SignalCameraChange(CameraZoomToRect, m_LastOperator);
        }
        for (int nAction : {ActionZoomBox1, ActionZoomBox2, ActionSelectInBox, ActionSelectOnBox, ActionPanning,
                            ActionRotate, ActionZoomIn, ActionZoomOut})
            if (IsActionActive(nAction)) {
                m_dPanVelocity[0] = m_dPanVelocity[1] = 0.0;
                break;
            }
        ButtonsFrom(pEvent->buttons());
        SetMeasureLineVisible(IsActionActive(ActionMeasureDistance));
    }
    m_bAnswerClick = m_bAnswerClick || bAnswerClick;
    UpdateCursor();
    update();
}

void COpenGLDrawer::mouseMoveEvent(QMouseEvent* pEvent)
{
    m_bHover = true;
    setFocus();
    if (ISelectable* p = InteractiveCandidate())
        if (p->MouseMoveEvent(pEvent))
            return;
    ButtonsFrom(pEvent->buttons());
    const QPoint qPos = DrawerInputRounded(pEvent->localPos());
    if (!QRect(0, 0, width(), height()).contains(qPos))
        return;
    m_qPointerPos = qPos;
    m_qPointerGlobalPos = DrawerInputRounded(pEvent->screenPos());
    if (m_pPressedAnnotation) {
        m_pPressedAnnotation->SetPosition(m_pPressedAnnotation->GetPosition() + (m_qPointerPos - m_qDragOrigin));
        m_qDragOrigin = m_qPointerPos;
        if (QCursor::pos() == m_qPointerGlobalPos)
            Redraw(true);
        return;
    }
    if (IsHoverWanted())
        UpdateHoverCandidates();
    if (IsPointInfoWanted())
        ShowPointInfo();
    if (IsBoxActionActive()) {
        m_qRubberBand.setBottomRight(m_qPointerPos);
        update();
    }
    if (IsActionActive(ActionMeasureDistance)) {
        MeasureMove();
    } else if (m_pMeasureLine->IsVisible()) {
        m_pMeasureLine->SetVisible(false);
        ShowStatus(QString());
        update();
    }
    const double fx = m_nViewWidth > 0 ? double(m_qPointerPos.x() - m_qDragOrigin.x()) / double(m_nViewWidth) : 0.0;
    const double fy = m_nViewHeight > 0 ? double(m_qPointerPos.y() - m_qDragOrigin.y()) / double(m_nViewHeight) : 0.0;
    const double S = CPreferences::Instance().m_dMouseSensitivity;
    if (m_bLeftButton || m_bMiddleButton || m_bRightButton) {
        m_dPanVelocity[0] = fx * S * (m_dRight - m_dLeft) * 0.1;
        m_dPanVelocity[1] = fy * S * (m_dTop - m_dBottom) * 0.1;
    } else {
        m_dPanVelocity[0] = m_dPanVelocity[1] = 0.0;
    }
    m_LastOperator.m_dX = fx;
    m_LastOperator.m_dY = fy;
    if (IsActionActive(ActionRotate)) {
        if (std::abs(fx) + std::abs(fy) < 1e-5) {
            m_dRotationSpeed = 0.0;
        } else {
            const QVector3D qAxis = QVector3D(m_qViewMatrix(0, 0), m_qViewMatrix(0, 1), m_qViewMatrix(0, 2)) * float(fy)
                + QVector3D(m_qViewMatrix(1, 0), m_qViewMatrix(1, 1), m_qViewMatrix(1, 2)) * float(fx);
            m_dRotationAxis = DVector3D(qAxis.x(), qAxis.y(), qAxis.z());
            m_dRotationSpeed = (fx * fx + fy * fy) * S * 100.0;
        }
        m_LastOperator.m_dAngle = m_dRotationSpeed;
    }
    if (IsActionActive(ActionRotateAroundScreen)) {
        m_dScreenRotationSpeed = std::abs(fx) < 1e-5 ? 0.0 : std::copysign(fx * fx * S * 100.0, fx);
        m_LastOperator.m_nAxis2 = 2;
        m_LastOperator.m_dAngle2 = m_dScreenRotationSpeed;
    }
    UpdateCursor();
}

void COpenGLDrawer::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (ISelectable* p = InteractiveCandidate())
        if (p->MouseDoubleClickEvent(pEvent))
            return;
    if (!m_bActive)
        emit SignalActivated();
    ButtonsFrom(pEvent->buttons());
    const qint64 nAnnotation = HitAnnotation(DrawerInputRounded(pEvent->localPos()));
    if (nAnnotation != -1 && m_pPressedAnnotation) {
        if (m_pPressedAnnotation->Edit(nullptr)) {
            m_qHeldKeys.clear();
            UpdateCursor();
            Redraw(true);
        }
    } else if (m_eMouseMode == MouseModeNormal && IsActionActive(ActionSelect)) {
        ActivateHoverCandidate();
    }
    update();
}

void COpenGLDrawer::keyPressEvent(QKeyEvent* pEvent)
{
    if (ISelectable* p = InteractiveCandidate())
        if (p->KeyPressEvent(pEvent))
            return;
    const int nKey = pEvent->key();
    if (nKey == Qt::Key_Escape) {
        SetMouseMode(MouseModeNormal);
        emit SignalMode(MouseModeNormal);
        m_qHeldKeys.clear();
    }
    if (DrawerInputIsModifier(nKey))
        return;
    if (nKey != Qt::Key_Escape && !m_qHeldKeys.contains(nKey))
        m_qHeldKeys.append(nKey);
    const int n = m_qHeldKeys.size();
    CSimulationManager* pSimulations = CSimulationManager::Instance();
    ISimulation* pActive = pSimulations->GetSimulation(pSimulations->GetActiveSimulationId(m_nViewId));
    if (n == 1 && (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) && pActive) {
        m_qHeldKeys.clear();
        pActive->UpdateSelection(m_nViewId);
        return;
    }
    if (IsActionActive(ActionZoomToFit))
        FitAll();
    if (IsActionActive(ActionZoomToSelection))
        FitSelection();
    for (int nAction : {ActionZoomIn, ActionZoomOut}) {
        if (!IsActionActive(nAction))
            continue;
        const qint64 nStep = nAction == ActionZoomIn ? 1 : -1;
        ZoomStep(nStep, 999999.0, 999999.0);
        m_LastOperator.m_dZoomStep = double(nStep);
        m_LastOperator.m_dZoomX = m_LastOperator.m_dZoomY = 999999.0;
        emit SignalCameraChange(CameraZoom, m_LastOperator);
    }
    for (int nRow = 0; nRow < 3; ++nRow) {
        if (!IsActionActive(ActionRotateScreenX + nRow))
            continue;
        double dAngle = DrawerInputControlDown() ? 5.0 : 45.0;
        if (m_qHeldKeys.contains(Qt::Key_PageUp)) {
            const bool bAccepted = UserPrompt()->GetDouble("Custom Rotation", "Angle [deg]", dAngle, -360.0, 360.0, 5);
            // The dialog took the key releases.
            m_qHeldKeys.clear();
            if (!bAccepted)
                return;
        } else if (m_qHeldKeys.contains(Qt::Key_PageDown)) {
            dAngle = -dAngle;
        }
        m_LastOperator.m_nAxis2 = nRow;
        m_LastOperator.m_dAngle2 = dAngle;
        RotateAroundScreen(nRow, dAngle);
        emit SignalCameraChange(CameraRotateAroundScreen, m_LastOperator);
        break;
    }
    if (n == 1 && (nKey == Qt::Key_Delete || nKey == Qt::Key_Backspace)) {
        m_qHeldKeys.clear();
        if (pActive)
            pActive->DeleteSelectedItems(m_nViewId);
    }
    if (IsActionActive(ActionToggleHover))
        CycleHoverCandidate();
    UpdateCursor();
    if (IsActionActive(ActionChangeAxis))
        ChangeAxis();
    if (IsActionActive(ActionFocusRotation) || (n == 1 && nKey == Qt::Key_Period)) {
        FocusRotation();
        m_qHeldKeys.clear();
    }
}

void COpenGLDrawer::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (ISelectable* p = InteractiveCandidate())
        if (p->KeyReleaseEvent(pEvent))
            return;
    m_bHover = true;
    m_qHeldKeys.removeAll(pEvent->key());
    SetMeasureLineVisible(IsActionActive(ActionMeasureDistance));
    UpdateCursor();
}
