#pragma once
// The narrow seam through which variables and the solution manager reach
// what the simulation framework and the main window own: the time a view
// shows, a simulation's identity bytes, its linked items, and the redraw of
// the views. The owners install their functions at start-up; an unset
// function gives the neutral answer (time -1, empty identity, an identity
// that matches exactly its own bytes, no linked item, no redraw), which is
// also what tests start from.

#include <QByteArray>
#include <QVector>

#include <functional>

class ISimulation;

struct SVariableServices
{
    // CSimulationManager::GetTime (view id, simulation id, force flag).
    std::function<double(qint64, qint64, bool)> m_fnGetTime;
    // ISimulation::GetIdentity and ISimulation::MatchesIdentity.
    std::function<QByteArray(ISimulation*)> m_fnIdentity;
    std::function<bool(ISimulation*, const QByteArray&)> m_fnMatchesIdentity;
    // Ids of ISimulation::GetLinkedItems (item type, link group), in order.
    std::function<QVector<qint64>(ISimulation*, qint64, const QByteArray&)> m_fnLinkedItemIds;
    // CWidgetManager::RedrawViewers (view id or -1, immediate, refresh docks).
    std::function<void(qint64, bool, bool)> m_fnRedrawViewers;

    double GetTime(qint64 nViewId, qint64 nSimulationId, bool bForce) const
    {
        return m_fnGetTime ? m_fnGetTime(nViewId, nSimulationId, bForce) : -1.0;
    }
    QByteArray Identity(ISimulation* pSimulation) const
    {
        return m_fnIdentity && pSimulation ? m_fnIdentity(pSimulation) : QByteArray();
    }
    bool MatchesIdentity(ISimulation* pSimulation, const QByteArray& qIdentity) const
    {
        if (!pSimulation)
            return false;
        if (m_fnMatchesIdentity)
            return m_fnMatchesIdentity(pSimulation, qIdentity);
        return Identity(pSimulation) == qIdentity;
    }
    QVector<qint64> LinkedItemIds(ISimulation* pSimulation, qint64 nType, const QByteArray& qGroup) const
    {
        return m_fnLinkedItemIds && pSimulation ? m_fnLinkedItemIds(pSimulation, nType, qGroup) : QVector<qint64>();
    }
    void RedrawViewers(qint64 nViewId, bool bImmediate, bool bRefreshDocks) const
    {
        if (m_fnRedrawViewers)
            m_fnRedrawViewers(nViewId, bImmediate, bRefreshDocks);
    }
};

SVariableServices& VariableServices();
