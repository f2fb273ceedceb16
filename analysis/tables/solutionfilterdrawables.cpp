// What the solution filter draws in its view besides the sample cloud of its
// base: the sampling segment and its two ends, and the marker of the first
// selected sample. The filter owns the three drawables; they register with
// the drawable manager for the filter's view and simulation when made.
#include "analysis/tables/solutiondatafilter.h"

#include "core/preferences.h"
#include "render/drawable/coordinatesurface.h"
#include "render/drawable/linedrawable.h"
#include "render/drawable/pointdrawable.h"
#include "render/selectable/selectableservices.h"

#include <cmath>

namespace {

bool IsFinitePoint(const DVector3D& d)
{
    return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
}

// The ends and the marker keep the base display type of the sample cloud
// and come after it in the view's drawing order, so that they show over the
// samples they stand on.
void ColourDrawable(IDrawable* p, const QColor& qColor)
{
    p->SetWireframeColor(qColor);
    p->SetShadeColor(qColor);
}

} // namespace

bool CSolutionDataFilter::LineDrawablesWanted() const
{
    return GetPropertyBool("IsVisible", true) && GetPropertyInt("Type", 0) == 0;
}

void CSolutionDataFilter::UpdateLineDrawables()
{
    if (!LineDrawablesWanted()) {
        // Hidden, not dropped: "IsVisible" or "Type" may bring them back.
        for (IDrawable* p : {static_cast<IDrawable*>(m_pLineDrawable), static_cast<IDrawable*>(m_pEndPointDrawable)})
            if (p)
                p->SetVisible(false);
        SelectableServices().RedrawViewers(m_nViewId);
        return;
    }
    if (!m_pLineDrawable) {
        m_pLineDrawable = new CLineDrawable(m_nSimulationId, m_nViewId, m_nItemId);
        ColourDrawable(m_pLineDrawable, QColor(Qt::green));
        m_pLineDrawable->SetDisplayType(1);
        m_pLineDrawable->SetLineThickness(3.0);
    }
    if (!m_pEndPointDrawable) {
        m_pEndPointDrawable = new CPointCloudDrawable(QVector<DVector3D>(), m_nSimulationId, m_nViewId, m_nItemId);
        ColourDrawable(m_pEndPointDrawable, QColor(Qt::red));
    }
    QVector<DVector3D> qEnds;
    for (const DVector3D& d : {m_Point1, m_Point2})
        if (IsFinitePoint(d))
            qEnds.append(d);
    m_pEndPointDrawable->SetPoints(qEnds);
    m_pEndPointDrawable->SetVisible(!qEnds.isEmpty());
    const bool bLine = qEnds.size() == 2;
    if (bLine) {
        m_pLineDrawable->SetPoint(0, m_Point1);
        m_pLineDrawable->SetPoint(1, m_Point2);
    }
    m_pLineDrawable->SetVisible(bLine);
    SelectableServices().RedrawViewers(m_nViewId);
}

void CSolutionDataFilter::UpdateDrawableVisibility()
{
    UpdateLineDrawables();
    ShowSelectedSample();
}

void CSolutionDataFilter::ShowSelectedSample()
{
    qint64 nFound = -1;
    if (GetPropertyBool("IsVisible", true))
        for (int i = 0; i < m_SamplePoints.size() && nFound == -1; ++i)
            if (IsSampleSelected(i))
                nFound = i;
    if (nFound == -1) {
        if (!m_pSelectedSampleDrawable || !m_pSelectedSampleDrawable->IsVisible())
            return;
        m_pSelectedSampleDrawable->SetVisible(false);
    } else {
        if (!m_pSelectedSampleDrawable) {
            m_pSelectedSampleDrawable = new CPointDrawable(m_nSimulationId, m_nViewId, m_nItemId);
            ColourDrawable(m_pSelectedSampleDrawable, QColor(Qt::yellow));
            m_pSelectedSampleDrawable->SetPointSize(double(CPreferences::Instance().GetInt("Display.PointSize", 8)) + 5.0);
        }
        m_pSelectedSampleDrawable->SetPosition(m_SamplePoints[int(nFound)]);
        m_pSelectedSampleDrawable->SetVisible(true);
    }
    SelectableServices().RedrawViewers(m_nViewId);
}

void CSolutionDataFilter::SlotSampleSelected(qint64 nFilterId, QVector<qint64>, qint64)
{
    // An empty list clears the selection: the marker goes with it.
    if (nFilterId == m_nId)
        ShowSelectedSample();
}

void CSolutionDataFilter::DestroyDrawables()
{
    for (IDrawable* p : {static_cast<IDrawable*>(m_pLineDrawable), static_cast<IDrawable*>(m_pEndPointDrawable),
                         static_cast<IDrawable*>(m_pSelectedSampleDrawable)})
        if (p)
            p->Destroy();
    m_pLineDrawable = nullptr;
    m_pEndPointDrawable = nullptr;
    m_pSelectedSampleDrawable = nullptr;
}
