/*
 * Builds the texts of a simulation item, and the selectables that show such an item or a vertex in
 * a view. Both classes keep ids and stored keys but no item text: a text is looked up from the
 * item when asked, so a removed item gives empty or blank texts. Constructors hold registration
 * back until the object is set up, while clones are registered first and then take over the rest
 * of their original's state.
 */
#include "render/selectable/itemselectable.h"

#include "core/item.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

QString FormatItemLabel(qint64 nSimulationId, qint64 nItemId)
{
    const CItem* pItem = CSimulationManager::Instance()->FindItem(nSimulationId, nItemId);
    if (!pItem)
        return QString();
    const QString sType = SelectableServices().ItemTypeName(nSimulationId, pItem->GetType());
    if (sType.isNull())
        return QString();
    // Both texts go into one arg call, so a "%1" inside the type name or the display text is not
    // taken for a place to fill.
    return QString("%1: %2").arg(sType, pItem->GetDisplayText());
}

QString FormatItemDescription(qint64 nSimulationId, qint64 nItemId, int nColumn, qint64 nColumnCount)
{
    // A column out of range skips the item lookup and is treated like a missing item: with two
    // columns, column 2 gives the blank.
    const CItem* pItem = nColumn < nColumnCount ? CSimulationManager::Instance()->FindItem(nSimulationId, nItemId) : nullptr;
    if (!pItem)
        return QString(" ");
    if (nColumn == 0)
        return pItem->GetDisplayText();
    if (nColumn == 1)
        return pItem->GetDescription();
    return QString(" ");
}

CItemSelectable::CItemSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    // Column 0 the item's display text, column 1 its description.
    SetColumnCount(2);
    // The base got false for its own registration, so the manager first hears of the object here,
    // with its column count set.
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CItemSelectable::~CItemSelectable() = default;

QString CItemSelectable::GetStatusbarString() const
{
    return FormatItemLabel(OwnSimulationId(), OwnItemId());
}

QString CItemSelectable::GetColumnText(int nColumn) const
{
    return FormatItemDescription(OwnSimulationId(), OwnItemId(), nColumn, GetColumnCount());
}

ISelectable* CItemSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CItemSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, true);
    // What the item let its selectable do (cut, search, integrate): a copied
    // cut or extreme point finds its subjects in the new view as in this one.
    pClone->SetCanCalculatePlaneIntersection(CanCalculatePlaneIntersection());
    pClone->SetCanCalculateScalarExtreme(CanCalculateScalarExtreme());
    pClone->SetCanCalculateISOSurface(CanCalculateISOSurface());
    pClone->SetCanIntegrateScalar(CanIntegrateScalar());
    pClone->SetCanIntegrateForce(CanIntegrateForce());
    FinishClone(pClone);
    return pClone;
}

CVertexSelectable::CVertexSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                     bool bRegister)
    : CItemSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    const SSelectableServices& s = SelectableServices();
    if (s.m_fnCreatePointDrawable) {
        m_pPointDrawable = s.m_fnCreatePointDrawable(nSimulationId, nViewId, nItemId);
        // No point is stored yet, so GetXYZ gives the origin and the drawable starts there until
        // SetXYZ moves it.
        if (m_pPointDrawable && s.m_fnPlacePointDrawable)
            s.m_fnPlacePointDrawable(m_pPointDrawable, GetXYZ());
        AddDrawable(m_pPointDrawable);
    }
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

void CVertexSelectable::SetXYZ(const DVector3D& dPoint)
{
    SetDVector3D("XYZ", dPoint, DVector3D(999999, 999999, 999999));
    const SSelectableServices& s = SelectableServices();
    if (m_pPointDrawable && s.m_fnPlacePointDrawable)
        s.m_fnPlacePointDrawable(m_pPointDrawable, dPoint);
    // The views are redrawn only while the simulation can still be found.
    if (CSimulationManager::Instance()->GetSimulation(OwnSimulationId()))
        s.UpdateViews(OwnSimulationId());
}

DVector3D CVertexSelectable::GetXYZ() const
{
    return GetDVector3D("XYZ", DVector3D(0, 0, 0));
}

ISelectable* CVertexSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CVertexSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, true);
    // Stores the point and moves the clone's drawable as well.
    pClone->SetXYZ(GetXYZ());
    FinishClone(pClone);
    return pClone;
}
