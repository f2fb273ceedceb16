/*
 * Shows a list of points through one drawable that holds them; the selectable itself keeps no
 * copy. SetPoints swaps the list there, and a clone reads it back from the drawable.
 */
#include "render/selectable/pointcloudselectable.h"

#include "core/preferences.h"
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/selectablemanager.h"

CPointCloudSelectable::CPointCloudSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                             const QVector<DVector3D>& qPoints, bool bRegisterNow)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    SetColumnCount(0);
    m_pDrawable = new CPointCloudDrawable(qPoints, nSimulationId, nViewId, nItemId);
    AddDrawable(m_pDrawable);
    m_pDrawable->SetWireframeColor(QColor(Qt::gray));
    m_pDrawable->SetLineThickness(double(float(CPreferences::Instance().GetDouble("Display.LineThickness", 2.0))));
    SetMask(nMask);
    // With false the caller has to register the selectable itself if the manager is to know it.
    if (bRegisterNow)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CPointCloudSelectable::~CPointCloudSelectable()
{
    // The drawable list owns the drawable.
    m_pDrawable = nullptr;
}

void CPointCloudSelectable::SetPoints(const QVector<DVector3D>& qPoints)
{
    m_pDrawable->SetPoints(qPoints);
}

ISelectable* CPointCloudSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone =
        new CPointCloudSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_pDrawable->GetPoints(), true);
    // The clone's own drawable exists by now, which the states need: they are matched to drawables
    // by position and count.
    pClone->LoadDrawableStates(SaveDrawableStates(), 1.7);
    return pClone;
}
