/*
 * Builds the selectable for the faces of one Tirsa boundary condition, and its copies for other
 * views. The type text comes from the shared Tirsa table, so type 4 shows as blank.
 */
#include "modules/tirsa/tirsabcselectable.h"

#include "modules/tirsa/tirsakeywords.h"
#include "render/selectable/selectablemanager.h"

CTirsaBCSelectable::CTirsaBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                       qint64 nBCIndex, bool bRegister)
    : CUnsBCSelectable(nMask, nSimulationId, nViewId, nItemId, nBCIndex)
{
    AddBCDrawable(nMask);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
    // The solution data filter is the one analysis a BC's faces offer.
    SetAnalyzeDataFilterList(QVector<qint64>() << 7);
}

CTirsaBCSelectable::~CTirsaBCSelectable() = default;

QString CTirsaBCSelectable::GetBCTypeText(qint64 nType) const
{
    return GetTirsaTableEntry(GetTirsaBCTypeTexts(), nType);
}

ISelectable* CTirsaBCSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    // Passing true registers the copy inside its constructor, before FinishClone runs on it. The
    // simulation and BC index stay the same; only the view and item ids change.
    auto* pClone = new CTirsaBCSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_nBCIndex, true);
    FinishClone(pClone);
    return pClone;
}
