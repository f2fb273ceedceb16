#pragma once
// The narrow seam through which variables and the solution manager reach
// what the simulation framework, the drawables, the main window and the
// post-processing docks own: the time a view shows, a simulation's identity
// bytes, its linked items, the drawables that show a variable, the redraw of
// the views and the expression dialog. The owners install their functions at
// start-up; an unset function gives the neutral answer (time -1, empty
// identity, an identity that matches exactly its own bytes, no linked item,
// no drawable, no redraw, no dialog shown), which is also what tests start
// from.

#include <QByteArray>
#include <QList>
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
    // The drawables that use a variable (as scalar, vector or threshold):
    // invalidated, or with bDetach the variable taken out of them; returns
    // the views they are in, each once.
    std::function<QList<qint64>(qint64, bool)> m_fnTouchDrawables;
    // The expression dialog, set up for (simulation id, location, variable id
    // or -1 for a new variable) and run modally; true when it was accepted.
    std::function<bool(qint64, qint64, qint64)> m_fnRunExpressionDialog;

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
    QList<qint64> TouchDrawables(qint64 nVariableId, bool bDetach) const
    {
        return m_fnTouchDrawables ? m_fnTouchDrawables(nVariableId, bDetach) : QList<qint64>();
    }
    bool RunExpressionDialog(qint64 nSimulationId, qint64 nLocation, qint64 nVariableId) const
    {
        return m_fnRunExpressionDialog && m_fnRunExpressionDialog(nSimulationId, nLocation, nVariableId);
    }
    void RedrawViewers(qint64 nViewId, bool bImmediate, bool bRefreshDocks) const
    {
        if (m_fnRedrawViewers)
            m_fnRedrawViewers(nViewId, bImmediate, bRefreshDocks);
    }
};

SVariableServices& VariableServices();
