#include "render/selectable/itemselectable.h"

#include "render/selectable/selectablemanager.h"

CItemSelectable::CItemSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    // Column 0 the item's display text, column 1 its description.
    SetColumnCount(2);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CItemSelectable::~CItemSelectable() = default;

ISelectable* CItemSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CItemSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, false);
    FinishClone(pClone);
    return pClone;
}
