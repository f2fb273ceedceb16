#include "render/viewer/drawbatches.h"

#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <cfloat>
#include <limits>

namespace {
bool g_bBatchesEnabled = true;
} // namespace

void CDrawBatches::SetEnabled(bool bEnabled)
{
    g_bBatchesEnabled = bEnabled;
}

bool CDrawBatches::IsEnabled()
{
    return g_bBatchesEnabled;
}

CDrawableSet::CDrawableSet() : m_qBits(Bits / 64, 0) {}

void CDrawableSet::Seal()
{
    std::sort(m_qDrawables.begin(), m_qDrawables.end());
    m_qDrawables.erase(std::unique(m_qDrawables.begin(), m_qDrawables.end()), m_qDrawables.end());
    for (const IDrawable* p : m_qDrawables) {
        const size_t h = Hash(p);
        m_qBits[h >> 6] |= quint64(1) << (h & 63);
    }
}

CDrawBatches::~CDrawBatches() = default;

void CDrawBatches::CarryHighlights(quint64 nFrom, quint64 nTo, const CDrawableSet& qChanged,
                                   std::vector<qint64> qBlocks)
{
    // A kept run's members and the drawable after it were not highlighted
    // under the count it was kept under (a highlighted drawable has no
    // batch key and ends a kept run): kept under nFrom or a later count and
    // unchanged since nFrom, they are not under nTo. The runs kept under the
    // range carried so far hold under its end: when that is nFrom or later,
    // they hold under nTo too.
    if (m_nCarryFrom <= m_nCarryTo && nFrom <= m_nCarryTo)
        m_nCarryFrom = std::min(m_nCarryFrom, nFrom);
    else
        m_nCarryFrom = nFrom;
    m_nCarryTo = nTo;
    // A run and the drawable after it lie in one id block, and its batch is
    // keyed by its first member's id: the runs that may hold a changed
    // drawable are those of the changed drawables' blocks.
    std::sort(qBlocks.begin(), qBlocks.end());
    qBlocks.erase(std::unique(qBlocks.begin(), qBlocks.end()), qBlocks.end());
    for (const qint64 nBlock : qBlocks)
        for (qint64 nId = nBlock * MembersPerBatch; nId < (nBlock + 1) * MembersPerBatch; ++nId) {
            const auto it = m_qBatches.find(nId);
            if (it == m_qBatches.end())
                continue;
            SBatch& s = it->second;
            if ((s.m_pEnd && qChanged.Contains(s.m_pEnd))
                || std::any_of(s.m_qMembers.begin(), s.m_qMembers.end(),
                               [&](const IDrawable* p) { return qChanged.Contains(p); }))
                s.m_nHighlightEpoch = Touched;
        }
}

void CDrawBatches::BeginFrame()
{
    m_qPending.clear();
}

void CDrawBatches::Compile(SBatch& s, IDrawable* const* pMembers, size_t nMembers, const SDrawBatchKey& sKey)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    if (s.m_nList == 0)
        s.m_nList = pGl->glGenLists(1);
    s.m_sKey = sKey;
    s.m_qRevisions = m_qScratchRevisions;
    s.m_qIds.resize(nMembers);
    SBox& b = s.m_sBox;
    b = SBox();
    b.m_bAll = nMembers == 0;
    b.m_dMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    b.m_dMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (size_t k = 0; k < nMembers; ++k) {
        const DVector3D& dMin = pMembers[k]->GetBoundsMin();
        const DVector3D& dMax = pMembers[k]->GetBoundsMax();
        if (!(dMin.x <= dMax.x && dMin.y <= dMax.y && dMin.z <= dMax.z) || !pMembers[k]->DrawsWithinGrownBox())
            b.m_bAll = true;
        b.m_dMin = DVector3D(std::min(b.m_dMin.x, dMin.x), std::min(b.m_dMin.y, dMin.y), std::min(b.m_dMin.z, dMin.z));
        b.m_dMax = DVector3D(std::max(b.m_dMax.x, dMax.x), std::max(b.m_dMax.y, dMax.y), std::max(b.m_dMax.z, dMax.z));
        b.m_dLineThickness = std::max(b.m_dLineThickness, pMembers[k]->GetLineThickness());
    }
    pGl->glNewList(s.m_nList, GL_COMPILE);
    const CListBatchScope qBatch;
    for (size_t k = 0; k < nMembers; ++k) {
        s.m_qIds[k] = pMembers[k]->GetId();
        pMembers[k]->EmitBatchList();
    }
    pGl->glEndList();
}

namespace {
bool Highlighted(const IDrawable* p)
{
    return p->IsSelectionHighlighted(true) || p->IsPreviewHighlighted(true);
}
} // namespace

bool CDrawBatches::KeptRunAt(const SBatch& s, const std::vector<IDrawable*>& q, size_t i, const SFrameState& f) const
{
    if (!s.m_bKept || s.m_nList == 0 || s.m_bDisplayLists != f.m_bDisplayLists || s.m_nUnregistered != f.m_nUnregistered)
        return false;
    const size_t m = s.m_qMembers.size();
    if (m > q.size() - i)
        return false;
    const bool bStamps = s.m_nTouches != f.m_nTouches;
    const bool bHighlights = KeptEpoch(s) != f.m_nHighlightEpoch || s.m_nSwitches != f.m_nSwitches
        || s.m_nSimulation != f.m_nSimulation;
    for (size_t k = 0; k < m; ++k) {
        const IDrawable* p = q[i + k];
        if (p != s.m_qMembers[k] || (bStamps && p->GetStateStamp() != s.m_qStamps[k]) || (bHighlights && Highlighted(p)))
            return false;
    }
    // Ended by the group's end, the id block or the size, the run is whole
    // whatever followed it before; else the drawable after it must be the
    // one that did not join it then, unchanged.
    const size_t j = i + m;
    if (j >= q.size() || m >= size_t(MembersPerBatch) || q[j]->GetId() / MembersPerBatch != q[i]->GetId() / MembersPerBatch)
        return true;
    return q[j] == s.m_pEnd && (!bStamps || q[j]->GetStateStamp() == s.m_nEndStamp);
}

void CDrawBatches::KeepRun(SBatch& s, const std::vector<IDrawable*>& q, size_t i, size_t j, const SFrameState& f)
{
    s.m_bKept = true;
    s.m_bDisplayLists = f.m_bDisplayLists;
    s.m_nUnregistered = f.m_nUnregistered;
    s.m_nTouches = f.m_nTouches;
    s.m_nHighlightEpoch = f.m_nHighlightEpoch;
    s.m_nSwitches = f.m_nSwitches;
    s.m_nSimulation = f.m_nSimulation;
    s.m_qMembers.assign(q.begin() + std::ptrdiff_t(i), q.begin() + std::ptrdiff_t(j));
    s.m_qStamps.resize(j - i);
    // The switches read are those of the group's first drawable's
    // simulation: a run of another simulation's drawables is not kept.
    for (size_t k = i; k < j; ++k) {
        s.m_qStamps[k - i] = q[k]->GetStateStamp();
        if (q[k]->GetSimulationId() != f.m_nSimulation)
            s.m_bKept = false;
    }
    if (!s.m_bKept)
        return;
    // A highlighted drawable after the run may join it once it is not: the
    // run is not kept past it.
    s.m_pEnd = nullptr;
    if (j < q.size() && j - i < size_t(MembersPerBatch) && q[j]->GetId() / MembersPerBatch == q[i]->GetId() / MembersPerBatch) {
        if (Highlighted(q[j])) {
            s.m_bKept = false;
            return;
        }
        s.m_pEnd = q[j];
        s.m_nEndStamp = q[j]->GetStateStamp();
    }
}

void CDrawBatches::Plan(qint64 nViewId, const std::vector<IDrawable*>& qDrawables, std::vector<SRun>& qRuns,
                        bool bCompile)
{
    qRuns.clear();
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    const size_t n = qDrawables.size();
    SFrameState f;
    f.m_bDisplayLists = UseDisplayLists();
    f.m_nUnregistered = CDrawableManager::Instance()->GetUnregisterCount(nViewId);
    f.m_nTouches = IDrawable::StateTouches();
    f.m_nHighlightEpoch = HighlightEpoch();
    if (n > 0) {
        // A group holds the drawables of one simulation.
        const SDrawableServices& sServices = DrawableServices();
        const qint64 nSimulation = qDrawables.front()->GetSimulationId();
        f.m_nSimulation = nSimulation;
        f.m_nSwitches = (sServices.SelectHighlightEnabled(nSimulation) + 1) * 4
            + sServices.PreviewHighlightEnabled(nSimulation) + 1;
    }
    const quint64 nUnregistered = f.m_nUnregistered;
    // The key of drawable i when already asked (the one that ended a run).
    SDrawBatchKey sKey, sNext;
    bool bNextKnown = false, bNextBatchable = false;
    size_t i = 0;
    auto fnSingle = [&qRuns](size_t nAt) {
        if (!qRuns.empty() && qRuns.back().m_nList == 0 && qRuns.back().m_nFirst + qRuns.back().m_nCount == nAt)
            ++qRuns.back().m_nCount;
        else
            qRuns.push_back(SRun{nAt, 1, 0});
    };
    while (i < n) {
        IDrawable* p = qDrawables[i];
        if (pGl && !m_qBatches.empty()) {
            const auto it = m_qBatches.find(p->GetId());
            if (it != m_qBatches.end() && KeptRunAt(it->second, qDrawables, i, f)) {
                SBatch& s = it->second;
                Q_ASSERT([&] {
                    SDrawBatchKey sNow;
                    for (size_t k = i; k < i + s.m_qMembers.size(); ++k)
                        if (!qDrawables[k]->GetBatchKey(sNow) || sNow != s.m_sKey)
                            return false;
                    return true;
                }());
                // Found as kept under today's counts: the next frame asks
                // no stamp while they stay.
                s.m_nTouches = f.m_nTouches;
                if (s.m_nSimulation == f.m_nSimulation) {
                    // (The members are of that simulation.)
                    s.m_nHighlightEpoch = f.m_nHighlightEpoch;
                    s.m_nSwitches = f.m_nSwitches;
                }
                s.m_bUsed = true;
                qRuns.push_back(SRun{i, s.m_qMembers.size(), s.m_nList, &s.m_sBox});
                i += s.m_qMembers.size();
                bNextKnown = false;
                continue;
            }
        }
        bool bBatchable;
        if (bNextKnown) {
            bBatchable = bNextBatchable;
            sKey = sNext;
            bNextKnown = false;
        } else {
            sKey = SDrawBatchKey();
            bBatchable = pGl && p->GetBatchKey(sKey);
        }
        if (!bBatchable) {
            fnSingle(i++);
            continue;
        }
        const qint64 nBlock = p->GetId() / MembersPerBatch;
        size_t j = i + 1;
        while (j < n && j - i < size_t(MembersPerBatch) && qDrawables[j]->GetId() / MembersPerBatch == nBlock) {
            sNext = SDrawBatchKey();
            bNextBatchable = qDrawables[j]->GetBatchKey(sNext);
            if (!bNextBatchable || sNext != sKey) {
                bNextKnown = true;
                break;
            }
            ++j;
        }
        if (j - i < 2) {
            // One alone draws as it always did.
            fnSingle(i++);
            continue;
        }
        m_qScratchRevisions.resize(j - i);
        for (size_t k = i; k < j; ++k)
            m_qScratchRevisions[k - i] = qDrawables[k]->PrepareBatchMember();
        SBatch& s = m_qBatches[p->GetId()];
        bool bCurrent = s.m_nList != 0 && s.m_sKey == sKey && s.m_qIds.size() == j - i
            && s.m_qRevisions == m_qScratchRevisions;
        for (size_t k = i; k < j && bCurrent; ++k)
            bCurrent = s.m_qIds[k - i] == qDrawables[k]->GetId();
        SRun sRun{i, j - i, s.m_nList, &s.m_sBox};
        if (bCurrent)
            KeepRun(s, qDrawables, i, j, f);
        if (!bCurrent) {
            if (bCompile && FrameBuildAllowed(int(j - i))) {
                Compile(s, qDrawables.data() + i, j - i, sKey);
                sRun.m_nList = s.m_nList;
                if (s.m_nList != 0)
                    KeepRun(s, qDrawables, i, j, f);
            } else {
                s.m_bKept = false;
                // Compiled between frames or by a later frame; the stale
                // list is not drawn.
                s.m_qIds.clear();
                sRun.m_nList = Deferred;
                if (!bCompile) {
                    s.m_bUsed = true;
                    qRuns.push_back(sRun);
                    i = j;
                    continue;
                }
                SPending sPending;
                sPending.m_qMembers.assign(qDrawables.begin() + i, qDrawables.begin() + j);
                sPending.m_sKey = sKey;
                sPending.m_nUnregistered = nUnregistered;
                m_qPending.push_back(std::move(sPending));
            }
        }
        s.m_bUsed = true;
        if (sRun.m_nList == 0)
            sRun.m_nList = Deferred;
        qRuns.push_back(sRun);
        i = j;
    }
}

bool CDrawBatches::CompilePending(qint64 nViewId, int nMilliseconds)
{
    QElapsedTimer qClock;
    qClock.start();
    const quint64 nUnregistered = CDrawableManager::Instance()->GetUnregisterCount(nViewId);
    while (!m_qPending.empty() && qClock.elapsed() < nMilliseconds) {
        SPending sPending = std::move(m_qPending.back());
        m_qPending.pop_back();
        // Members kept while no drawable went away are alive; else the next
        // frame plans the run again.
        if (sPending.m_nUnregistered != nUnregistered)
            continue;
        const std::vector<IDrawable*>& q = sPending.m_qMembers;
        bool bSame = true;
        m_qScratchRevisions.resize(q.size());
        for (size_t k = 0; k < q.size() && bSame; ++k) {
            SDrawBatchKey sKey;
            bSame = q[k]->GetViewId() == nViewId && q[k]->IsVisible() && q[k]->GetBatchKey(sKey)
                && sKey == sPending.m_sKey;
            if (bSame)
                m_qScratchRevisions[k] = q[k]->PrepareBatchMember();
        }
        if (!bSame)
            continue;
        SBatch& s = m_qBatches[q.front()->GetId()];
        Compile(s, q.data(), q.size(), sPending.m_sKey);
        // The next frame checks the run afresh.
        s.m_bKept = false;
    }
    return !m_qPending.empty();
}

void CDrawBatches::DrawBatch(const SRun& sRun, const std::vector<IDrawable*>& qDrawables,
                             CSurfaceShaderProgram* pProgram)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (sRun.m_nList == 0 || sRun.m_nList == Deferred || !pGl)
        return;
    qDrawables[sRun.m_nFirst]->SetupBatchState();
    pGl->glCallList(sRun.m_nList);
    NoteDrawn(sRun.m_nCount);
    // As after any list: the value attribute it left is not known.
    if (pProgram)
        pProgram->SetValueAttribute(std::numeric_limits<float>::quiet_NaN());
}

void CDrawBatches::NoteDrawn(size_t nDrawables)
{
    thread_local size_t t_nSinceFlush = 0;
    t_nSinceFlush += nDrawables;
    if (t_nSinceFlush < FlushMembers)
        return;
    t_nSinceFlush = 0;
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext())
        pContext->functions()->glFlush();
}

void CDrawBatches::EndFrame()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    for (auto it = m_qBatches.begin(); it != m_qBatches.end();) {
        if (it->second.m_bUsed) {
            it->second.m_bUsed = false;
            ++it;
            continue;
        }
        if (it->second.m_nList != 0 && pGl)
            pGl->glDeleteLists(it->second.m_nList, 1);
        it = m_qBatches.erase(it);
    }
}

void CDrawBatches::Clear()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    for (auto& e : m_qBatches)
        if (e.second.m_nList != 0 && pGl)
            pGl->glDeleteLists(e.second.m_nList, 1);
    m_qBatches.clear();
    m_qPending.clear();
}
