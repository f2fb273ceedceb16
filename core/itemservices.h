#pragma once
// The narrow seam through which items, variables and solutions reach what is
// built around them: the simulation that holds an item, the items and views
// of a simulation, and an item's selectables in the 3-D views. The simulation
// manager installs the look-ups when it is built and the selectable manager
// the selectable functions; each takes its functions out again when it goes.
// An unset function gives the neutral answer (no simulation, no item, no
// view, no selectable, nothing done), which is what a test of the data layer
// that builds neither manager sees.

#include <QList>
#include <QVector>

#include <functional>

class CItem;
class ISelectable;
class ISimulation;

struct SItemServices
{
    // CSimulationManager::GetSimulation.
    std::function<ISimulation*(qint64)> m_fnGetSimulation;
    // ISimulation::FindItem (item id, any inner id) of a simulation.
    std::function<CItem*(qint64, qint64)> m_fnFindItem;
    // ISimulation::GetItemIds (item type, -1 any) of a simulation.
    std::function<QVector<qint64>(qint64, qint64)> m_fnItemIds;
    // CSimulationManager::GetViewerIdsOfSimulation.
    std::function<QVector<qint64>(qint64)> m_fnViewerIds;

    // The selectables of an item (simulation id, item id): unregistered and
    // deleted in every view, one by one by id; deleted in one view, those
    // without a parent first; invalidated; updated when their mask matches
    // (-1 any).
    std::function<void(qint64, qint64)> m_fnUnregisterSelectables;
    std::function<void(qint64, qint64, qint64)> m_fnDeleteSelectables; // view, simulation, item
    std::function<void(qint64, qint64)> m_fnInvalidateSelectables;
    std::function<void(qint64, qint64, qint64)> m_fnUpdateSelectables; // simulation, item, mask
    // The item's main selectable in a view (view, simulation, item), or null;
    // a new main selectable of the item (mask, simulation, view, item).
    std::function<ISelectable*(qint64, qint64, qint64)> m_fnMainSelectable;
    std::function<void(qint64, qint64, qint64, qint64)> m_fnCreateMainSelectable;
    // One selectable: selects it; its parent; sets its parent (null none);
    // adds a child under it.
    std::function<void(ISelectable*)> m_fnSelect;
    std::function<ISelectable*(const ISelectable*)> m_fnParent;
    std::function<void(ISelectable*, ISelectable*)> m_fnSetParent;
    std::function<void(ISelectable*, ISelectable*)> m_fnAddChild;

    ISimulation* GetSimulation(qint64 nSimulationId) const
    {
        return m_fnGetSimulation ? m_fnGetSimulation(nSimulationId) : nullptr;
    }
    CItem* FindItem(qint64 nSimulationId, qint64 nItemId) const
    {
        return m_fnFindItem ? m_fnFindItem(nSimulationId, nItemId) : nullptr;
    }
    QVector<qint64> ItemIds(qint64 nSimulationId, qint64 nType) const
    {
        return m_fnItemIds ? m_fnItemIds(nSimulationId, nType) : QVector<qint64>();
    }
    QVector<qint64> ViewerIds(qint64 nSimulationId) const
    {
        return m_fnViewerIds ? m_fnViewerIds(nSimulationId) : QVector<qint64>();
    }
    void UnregisterSelectables(qint64 nSimulationId, qint64 nItemId) const
    {
        if (m_fnUnregisterSelectables)
            m_fnUnregisterSelectables(nSimulationId, nItemId);
    }
    void DeleteSelectables(qint64 nViewId, qint64 nSimulationId, qint64 nItemId) const
    {
        if (m_fnDeleteSelectables)
            m_fnDeleteSelectables(nViewId, nSimulationId, nItemId);
    }
    void InvalidateSelectables(qint64 nSimulationId, qint64 nItemId) const
    {
        if (m_fnInvalidateSelectables)
            m_fnInvalidateSelectables(nSimulationId, nItemId);
    }
    void UpdateSelectables(qint64 nSimulationId, qint64 nItemId, qint64 nMask) const
    {
        if (m_fnUpdateSelectables)
            m_fnUpdateSelectables(nSimulationId, nItemId, nMask);
    }
    ISelectable* MainSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nItemId) const
    {
        return m_fnMainSelectable ? m_fnMainSelectable(nViewId, nSimulationId, nItemId) : nullptr;
    }
    void CreateMainSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId) const
    {
        if (m_fnCreateMainSelectable)
            m_fnCreateMainSelectable(nMask, nSimulationId, nViewId, nItemId);
    }
    void Select(ISelectable* p) const
    {
        if (m_fnSelect && p)
            m_fnSelect(p);
    }
    ISelectable* Parent(const ISelectable* p) const { return m_fnParent && p ? m_fnParent(p) : nullptr; }
    void SetParent(ISelectable* p, ISelectable* pParent) const
    {
        if (m_fnSetParent && p)
            m_fnSetParent(p, pParent);
    }
    void AddChild(ISelectable* p, ISelectable* pChild) const
    {
        if (m_fnAddChild && p && pChild)
            m_fnAddChild(p, pChild);
    }
};

SItemServices& ItemServices();
