/*
 * Carries colour ranges that came from the data over a reload. Capture has to run while the old
 * data are still there: it groups each view's drawables by variable and range, and compares that
 * range with the ranges the data give. Follow builds the groups again and finds the captured ones
 * by the same comparison, so the drawables must still show their old range by then. KeepDropped
 * works on a list that the caller holds from one reload to the next.
 */
#include "simulation/reloadranges.h"

#include "render/colormap/colormap.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

bool SameReloadRange(const QPair<double, double>& a, const QPair<double, double>& b)
{
    // The tolerance scales with the larger bound of a, but never falls below 1e-9: for (0, 2000)
    // each bound may differ by 2e-6.
    const double dTolerance = 1e-9 * std::max({1.0, std::fabs(a.first), std::fabs(a.second)});
    return std::fabs(a.first - b.first) <= dTolerance && std::fabs(a.second - b.second) <= dTolerance;
}

bool IsRangeSet(const QPair<double, double>& q)
{
    // The unset pair (DBL_MAX, -DBL_MAX) fails the first test, as does a NaN bound; the second
    // also turns away (DBL_MAX, DBL_MAX).
    return q.first <= q.second && q.first != DBL_MAX;
}

// The drawables of the view coloured by a variable, grouped by variable and
// colour range (the range as they show it).
struct SRangeGroup
{
    qint64 m_nVariableId = -1;
    QPair<double, double> m_qRange;
    QVector<IDrawable*> m_qDrawables;
};

QVector<SRangeGroup> GroupByRange(qint64 nViewId, qint64 nSimulationId)
{
    QVector<SRangeGroup> qGroups;
    for (IDrawable* pDrawable : CDrawableManager::Instance()->GetDrawables(nViewId, nSimulationId)) {
        const qint64 nVariable = pDrawable->GetScalarVariableId();
        const SColormap sColormap = pDrawable->GetColormap();
        // Drawables skipped here are in no group, so Capture does not record them and Follow does
        // not change them.
        if (nVariable == -1 || sColormap.m_bBindToLocal)
            continue;
        const QPair<double, double> qRange(sColormap.m_dMin, sColormap.m_dMax);
        // A group keeps the range of its first drawable, and later ones are compared with that, so
        // the range does not drift as drawables join.
        auto it = std::find_if(qGroups.begin(), qGroups.end(), [&](const SRangeGroup& g) {
            return g.m_nVariableId == nVariable && SameReloadRange(g.m_qRange, qRange);
        });
        if (it == qGroups.end()) {
            qGroups.append({nVariable, qRange, {}});
            // The append may move the vector's storage, so the iterator is taken again.
            it = qGroups.end() - 1;
        }
        it->m_qDrawables << pDrawable;
    }
    return qGroups;
}

QPair<double, double> OwnRanges(const QVector<IDrawable*>& qDrawables)
{
    // Starts inverted so that the first set range replaces both ends: (1, 4) and (2, 9) give (1,
    // 9). With no set range the pair stays unset, which callers test with IsRangeSet.
    QPair<double, double> q(DBL_MAX, -DBL_MAX);
    for (IDrawable* p : qDrawables) {
        const QPair<double, double> d = p->GetScalarRange();
        if (!IsRangeSet(d))
            continue;
        q.first = std::min(q.first, d.first);
        q.second = std::max(q.second, d.second);
    }
    return q;
}

QPair<double, double> WholeRange(qint64 nViewId, qint64 nSimulationId, qint64 nVariableId)
{
    IVariable* pVariable = CVariableManager::Instance()->GetVariable(nVariableId);
    return pVariable ? pVariable->GetValueRange(nViewId, nSimulationId, -1) : QPair<double, double>(DBL_MAX, -DBL_MAX);
}

} // namespace

QVector<SReloadRange> ReloadRanges::Capture(qint64 nSimulationId)
{
    QVector<SReloadRange> qRanges;
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId)) {
        for (const SRangeGroup& g : GroupByRange(nView, nSimulationId)) {
            SReloadRange s;
            s.m_nViewId = nView;
            s.m_nVariableId = g.m_nVariableId;
            s.m_qRange = g.m_qRange;
            for (IDrawable* p : g.m_qDrawables)
                s.m_qDrawableIds << p->GetId();
            // Taken now because the id may find nothing after the reload; KeepDropped then
            // searches by these three values.
            if (const IVariable* pVariable = CVariableManager::Instance()->GetVariable(g.m_nVariableId)) {
                s.m_nOwner = pVariable->GetOwner();
                s.m_sVariableName = pVariable->GetName();
                s.m_nLocation = pVariable->GetLocation();
            }
            const QPair<double, double> qOwn = OwnRanges(g.m_qDrawables);
            // The drawables' own ranges are tried first, and the whole range is asked for only
            // when they do not match. A group showing (0, 10) whose drawables cover (2, 7) is
            // marked whole if the variable spans (0, 10); if the drawables cover (0, 10)
            // themselves, it is not.
            const QPair<double, double> qWhole =
                IsRangeSet(qOwn) && SameReloadRange(qOwn, g.m_qRange)
                    ? QPair<double, double>(DBL_MAX, -DBL_MAX)
                    : WholeRange(nView, nSimulationId, g.m_nVariableId);
            s.m_bWhole = IsRangeSet(qWhole) && SameReloadRange(qWhole, g.m_qRange);
            s.m_bFollows = s.m_bWhole || (IsRangeSet(qOwn) && SameReloadRange(qOwn, g.m_qRange));
            qRanges.append(s);
        }
    }
    return qRanges;
}

void ReloadRanges::KeepDropped(qint64 nSimulationId, const QVector<SReloadRange>& qRanges,
                               QVector<SReloadRange>& qDropped)
{
    CVariableManager* pVariables = CVariableManager::Instance();
    // An entry without a name had no variable at capture either, so nothing could find it again.
    for (const SReloadRange& s : qRanges)
        if (!pVariables->GetVariable(s.m_nVariableId) && !s.m_sVariableName.isEmpty())
            qDropped.append(s);
    // Runs backwards so that removeAt does not shift entries still to be visited. The reference s
    // must not be used after the removal.
    for (int n = qDropped.size() - 1; n >= 0; --n) {
        const SReloadRange& s = qDropped.at(n);
        // The drawables that still wait for it: those that show no variable.
        QVector<IDrawable*> qWaiting;
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(s.m_nViewId, nSimulationId))
            if (s.m_qDrawableIds.contains(p->GetId()) && p->GetScalarVariableId() == -1)
                qWaiting << p;
        const qint64 nBack = pVariables->FindVariableId(s.m_nOwner, s.m_sVariableName, s.m_nLocation);
        // Tested before the variable's return, so an entry nobody waits for goes even while its
        // variable is still missing.
        if (qWaiting.isEmpty()) {
            qDropped.removeAt(n);
            continue;
        }
        if (nBack == -1)
            continue;
        // The variable is set first, since OwnRanges below asks these same drawables for their
        // scalar range.
        for (IDrawable* p : qWaiting)
            p->SetScalarVariableId(nBack);
        // The captured range remains in use if it was the user's, or if the new data give no set
        // range.
        QPair<double, double> qRange = s.m_qRange;
        if (s.m_bFollows) {
            const QPair<double, double> qNew =
                s.m_bWhole ? WholeRange(s.m_nViewId, nSimulationId, nBack) : OwnRanges(qWaiting);
            if (IsRangeSet(qNew))
                qRange = qNew;
        }
        for (IDrawable* p : qWaiting)
            p->SetColormapRange(qRange.first, qRange.second);
        qDropped.removeAt(n);
    }
}

void ReloadRanges::Follow(qint64 nSimulationId, const QVector<SReloadRange>& qRanges)
{
    for (const SReloadRange& s : qRanges) {
        if (!s.m_bFollows)
            continue;
        // Grouped afresh for each captured range, because the ranges set for the one before change
        // how the drawables group.
        for (const SRangeGroup& g : GroupByRange(s.m_nViewId, nSimulationId)) {
            if (g.m_nVariableId != s.m_nVariableId || !SameReloadRange(g.m_qRange, s.m_qRange))
                continue;
            const QPair<double, double> qNew = s.m_bWhole ? WholeRange(s.m_nViewId, nSimulationId, s.m_nVariableId)
                                                          : OwnRanges(g.m_qDrawables);
            // Without a set range in the new data, the drawables keep the old one.
            if (!IsRangeSet(qNew))
                continue;
            for (IDrawable* p : g.m_qDrawables)
                p->SetColormapRange(qNew.first, qNew.second);
        }
    }
    // An ISO surface takes a value its variable's new data reach, the value
    // its dock would show, so that its row, its dock and its drawing agree.
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId))
        for (ISelectable* p : QList<ISelectable*>(CSelectableManager::Instance()->GetSelectables(nView, nSimulationId)))
            if (auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(p))
                pIso->KeepValueWithinRange();
}
