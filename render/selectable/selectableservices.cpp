#include "render/selectable/selectableservices.h"

#include "core/item.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <cfloat>

SSelectableServices& SelectableServices()
{
    static SSelectableServices s_sServices;
    return s_sServices;
}

qint64 SSelectableServices::FindItemIdByKey(qint64 nSimulationId, const QByteArray& qKey) const
{
    if (qKey.isEmpty())
        return -1;
    if (m_fnFindItemIdByKey)
        return m_fnFindItemIdByKey(nSimulationId, qKey);
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return -1;
    for (const CItem* pItem : pSimulation->GetItems(-1))
        if (pItem && pItem->MatchesKey(qKey, 0))
            return pItem->GetId();
    return -1;
}

QPair<double, double> SSelectableServices::VariableValueRange(qint64 nVariableId, qint64 nViewId,
                                                              qint64 nSimulationId) const
{
    if (m_fnVariableValueRange && nVariableId != -1)
        return m_fnVariableValueRange(nVariableId, nViewId, nSimulationId);
    return qMakePair(DBL_MAX, -DBL_MAX);
}
