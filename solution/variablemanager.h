#pragma once
// The process-wide registry of variables. It gives out the ids (one more
// than the largest registered id, 1 for the first), owns the variables, finds
// them by id, key, (owner, name, location) and simulation, tells dependents
// when a variable changes or goes away, and prunes the variables of closed
// simulations and of results no longer available. GUI thread only.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

class IVariable;

class CVariableManager
{
public:
    CVariableManager();
    virtual ~CVariableManager();
    CVariableManager(const CVariableManager&) = delete;
    CVariableManager& operator=(const CVariableManager&) = delete;

    static CVariableManager* Instance();
    // True while the process-wide manager is being destroyed.
    static bool IsShuttingDown();

    // Searched from the last entry to the first; -1 when absent.
    int IndexOf(qint64 nId) const;
    IVariable* GetVariable(qint64 nId) const;
    qint64 AddVariable(IVariable* pVariable);
    // The id the next variable added gets.
    qint64 NextId() const;
    // Detaches the variable from the drawables, tells its direct dependents,
    // then deletes it. Nothing for -1 or an id that is not registered.
    void RemoveVariable(qint64 nId);
    qint64 FindVariableIdByKey(const QByteArray& qKey) const;
    qint64 FindVariableId(qint64 nOwner, const QString& sName, qint32 nLocation) const;
    // The first blanking variable of the owner and location.
    IVariable* FindVariable(qint64 nOwner, qint32 nLocation) const;
    QList<qint64> GetVariableIds(qint64 nSimulationId, bool bIncludeShared) const;
    void NotifyVariableChanged(qint64 nId);
    static bool IsValidVariableName(const QString& sName);
    void RemoveSimulationVariables(qint64 nSimulationId);
    void RemoveUnavailableVariables(qint64 nSimulationId);
    // Sets the formula of every expression variable of the simulation (its
    // own, or one that reads its variables) again from its text, so that
    // references to variables a reload has only now created are bound, and
    // drops their cached value ranges. Expressions from id nMadeFrom on
    // (made since that id was the next, their references bound as they were
    // made, no range computed yet) are left as they are.
    void UpdateExpressionVariables(qint64 nSimulationId, qint64 nMadeFrom = -1);

    const QVector<IVariable*>& GetVariables() const { return m_qVariables; }
    // Takes a variable that is being destroyed out of the list (no delete).
    void ForgetVariable(IVariable* pVariable);

private:
    QVector<IVariable*> m_qVariables;
    QHash<qint64, IVariable*> m_qById; // the same variables by id
};
