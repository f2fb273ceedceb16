#include "render/selectable/surfaceselectable.h"

#include "core/item.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

namespace {

qint64& Component(IVector3D& n, int nDirection)
{
    return nDirection == 0 ? n.i : (nDirection == 1 ? n.j : n.k);
}

qint64 Component(const IVector3D& n, int nDirection)
{
    return nDirection == 0 ? n.i : (nDirection == 1 ? n.j : n.k);
}

} // namespace

CSurfaceSelectable::CSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                       int nDirection, qint64 nIndex, const IVector3D& nMin, const IVector3D& nMax,
                                       bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
    , m_nDirection(qBound(0, nDirection, 2))
    , m_nMin(nMin)
    , m_nMax(nMax)
{
    Component(m_nValue, m_nDirection) = nIndex;
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

ISelectable* CSurfaceSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CSurfaceSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, m_nDirection,
                                          Component(m_nValue, m_nDirection), m_nMin, m_nMax, false);
    pClone->m_nValue = m_nValue;
    pClone->m_nFace = m_nFace;
    FinishClone(pClone);
    return pClone;
}

void CSurfaceSelectable::SetConstantDirection(int nDirection)
{
    m_nDirection = qBound(0, nDirection, 2);
    m_nFace = -1;
    Invalidate();
}

void CSurfaceSelectable::SetConstantValue(const IVector3D& nValue)
{
    m_nValue = nValue;
    m_nFace = -1;
    Invalidate();
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CSurfaceSelectable::SetRangeMinIJK(const IVector3D& nMin)
{
    if (nMin == m_nMin)
        return;
    m_nMin = nMin;
    Invalidate();
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CSurfaceSelectable::SetRangeMaxIJK(const IVector3D& nMax)
{
    if (nMax == m_nMax)
        return;
    m_nMax = nMax;
    Invalidate();
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CSurfaceSelectable::SetFace(int nFace)
{
    if (nFace < 0 || nFace > 5)
        return;
    m_nDirection = nFace / 2;
    IVector3D nValue;
    Component(nValue, m_nDirection) = (nFace % 2 == 0) ? 1 : Component(GetItemDimensions(), m_nDirection);
    m_nValue = nValue;
    m_nFace = nFace;
    Invalidate();
}

int CSurfaceSelectable::GetFace() const
{
    if (m_nFace >= 0)
        return m_nFace;
    const qint64 nIndex = Component(m_nValue, m_nDirection);
    if (nIndex == 1)
        return 2 * m_nDirection;
    if (nIndex == Component(GetItemDimensions(), m_nDirection))
        return 2 * m_nDirection + 1;
    return -1;
}

IVector3D CSurfaceSelectable::GetItemDimensions() const
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    const CItem* pItem = pSimulation ? pSimulation->FindItem(m_nItemId, -1) : nullptr;
    return pItem ? pItem->GetDimensions() : IVector3D();
}

CFaceSelectable::CFaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFace,
                                 bool bRegister)
    : CSurfaceSelectable(nMask, nSimulationId, nViewId, nItemId, qBound(0, nFace, 5) / 2, 1, IVector3D(1, 1, 1),
                         IVector3D(1, 1, 1), false)
{
    m_nMax = GetItemDimensions();
    SetFace(qBound(0, nFace, 5));
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

ISelectable* CFaceSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CFaceSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, GetFace() < 0 ? 0 : GetFace(), false);
    pClone->m_nMin = m_nMin;
    pClone->m_nMax = m_nMax;
    FinishClone(pClone);
    return pClone;
}
