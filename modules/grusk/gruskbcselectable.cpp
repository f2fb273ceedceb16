/*
 * Ties the faces of one Grusk boundary condition to the shared unstructured selectable, adding the
 * Grusk type texts and a way to copy the faces into another view.
 */
#include "modules/grusk/gruskbcselectable.h"

#include "modules/grusk/gruskkeywords.h"
#include "render/selectable/selectablemanager.h"

CGruskBCSelectable::CGruskBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                       qint64 nBCIndex, bool bRegister)
    : CUnsBCSelectable(nMask, nSimulationId, nViewId, nItemId, nBCIndex)
{
    AddBCDrawable(nMask);
    // Registration comes last, so the manager is handed an object that already has its drawable.
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CGruskBCSelectable::~CGruskBCSelectable() = default;

QString CGruskBCSelectable::GetBCTypeText(qint64 nType) const
{
    return GetGruskTableEntry(GetGruskBCTypeTexts(), nType);
}

ISelectable* CGruskBCSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CGruskBCSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_nBCIndex, true);
    FinishClone(pClone);
    return pClone;
}
