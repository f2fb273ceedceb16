#include "modules/tirsa/tirsabcselectable.h"

#include "core/item.h"
#include "modules/tirsa/tirsakeywords.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"

CTirsaBCSelectable::CTirsaBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                       qint64 nBCIndex, bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
    , m_nBCIndex(nBCIndex)
{
    SetColumnCount(2);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CTirsaBCSelectable::~CTirsaBCSelectable() = default;

bool CTirsaBCSelectable::LookUp(QString& sName, QString& sType) const
{
    const CItem* pItem = CSimulationManager::Instance()->FindItem(m_nSimulationId, m_nItemId);
    if (!pItem)
        return false;
    const QString sKey = QString("BC.%1.").arg(m_nBCIndex);
    sName = pItem->GetString(sKey + "Name", QString());
    sType = GetTirsaTableEntry(GetTirsaBCTypeTexts(), pItem->GetInt(sKey + "BCType", 0));
    return true;
}

QString CTirsaBCSelectable::GetStatusbarString() const
{
    QString sName, sType;
    if (!LookUp(sName, sType))
        return QString();
    return QString("Face %1 [%2]").arg(sName, sType);
}

QString CTirsaBCSelectable::GetColumnText(int nColumn) const
{
    QString sName, sType;
    if (nColumn < 0 || nColumn >= GetColumnCount() || !LookUp(sName, sType))
        return QString();
    return nColumn == 0 ? sName : sType;
}

ISelectable* CTirsaBCSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CTirsaBCSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, m_nBCIndex, true);
    FinishClone(pClone);
    return pClone;
}
