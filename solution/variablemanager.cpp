/*
 * Keeps the registered variables twice, in a vector in the order they were added and in a hash by
 * id, and every addition or removal has to update both. RemoveVariable deletes a registered
 * variable, while ForgetVariable serves one that is already being destroyed. Both tell the direct
 * dependents. Loops that remove several variables run over ids collected beforehand, and an id
 * that has meanwhile gone is simply skipped.
 */
#include "solution/variablemanager.h"

#include "core/taskmanager.h"
#include "solution/expressionvariable.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"

namespace {
// Set once by the destructor of the process-wide manager and not reset.
bool s_bShuttingDown = false;
}

CVariableManager::CVariableManager()
{
    // Built first, so that the expressions deleted by this manager's
    // destructor still find the task manager's mutex.
    CTaskManager::Instance();
}

CVariableManager::~CVariableManager()
{
    const bool bProcessWide = this == Instance();
    if (bProcessWide)
        s_bShuttingDown = true;
    // The list is emptied before the deletes, so a ForgetVariable call made during them finds
    // nothing and returns, without reaching variables that are already deleted.
    QVector<IVariable*> qVariables;
    qVariables.swap(m_qVariables);
    m_qById.clear();
    qDeleteAll(qVariables);
}

CVariableManager* CVariableManager::Instance()
{
    static CVariableManager s_qManager;
    return &s_qManager;
}

bool CVariableManager::IsShuttingDown()
{
    return s_bShuttingDown;
}

int CVariableManager::IndexOf(qint64 nId) const
{
    for (int n = m_qVariables.size() - 1; n >= 0; --n)
        if (m_qVariables[n]->GetId() == nId)
            return n;
    return -1;
}

IVariable* CVariableManager::GetVariable(qint64 nId) const
{
    return nId == -1 ? nullptr : m_qById.value(nId, nullptr);
}

qint64 CVariableManager::NextId() const
{
    // Ids 1, 2 and 5 give 6. Once 5 is removed the next id is 3, so an id kept after its variable
    // has gone may later name another one.
    qint64 nLargest = 0;
    for (IVariable* p : m_qVariables)
        nLargest = qMax(nLargest, p->GetId());
    return nLargest + 1;
}

// Takes ownership and overwrites the id the variable had. Null is refused with -1.
qint64 CVariableManager::AddVariable(IVariable* pVariable)
{
    if (!pVariable)
        return -1;
    const qint64 nId = NextId();
    pVariable->SetId(nId);
    m_qVariables.append(pVariable);
    m_qById.insert(nId, pVariable);
    return nId;
}

void CVariableManager::RemoveVariable(qint64 nId)
{
    IVariable* pVariable = GetVariable(nId);
    if (!pVariable)
        return;
    // Drawables and dependents are told while the variable is still registered, so looking it up
    // by id still works for them.
    pVariable->DetachFromDrawables();
    for (qint64 nDependent : pVariable->GetDependentIds(false))
        if (IVariable* p = GetVariable(nDependent))
            p->OnVariableRemoved(nId);
    const int n = m_qVariables.indexOf(pVariable);
    if (n >= 0)
        m_qVariables.remove(n);
    m_qById.remove(nId);
    // Deleted only after leaving both containers, so ForgetVariable finds no entry and the
    // dependents are not told a second time.
    delete pVariable;
}

void CVariableManager::ForgetVariable(IVariable* pVariable)
{
    const int n = m_qVariables.indexOf(pVariable);
    if (n < 0)
        return;
    // A variable deleted by someone else still tells its dependents.
    m_qVariables.remove(n);
    const qint64 nId = pVariable->GetId();
    // The hash entry goes only if it still points to this very variable.
    if (m_qById.value(nId, nullptr) == pVariable)
        m_qById.remove(nId);
    // Runs over a copy, since a dependent's reaction may change the list; an entry no longer
    // registered is skipped before it is used.
    for (IVariable* p : QVector<IVariable*>(m_qVariables))
        if (m_qVariables.contains(p) && p->GetDependencyIds(false).contains(nId))
            p->OnVariableRemoved(nId);
}

qint64 CVariableManager::FindVariableIdByKey(const QByteArray& qKey) const
{
    // An empty key finds nothing, whatever the variables would answer.
    if (qKey.isEmpty())
        return -1;
    for (IVariable* p : m_qVariables)
        if (p->MatchesKey(qKey))
            return p->GetId();
    return -1;
}

qint64 CVariableManager::FindVariableId(qint64 nOwner, const QString& sName, qint32 nLocation) const
{
    // The name, the dearest to read, is compared last.
    for (IVariable* p : m_qVariables)
        if (p->GetOwner() == nOwner && p->GetLocation() == nLocation && p->GetName() == sName)
            return p->GetId();
    return -1;
}

IVariable* CVariableManager::FindVariable(qint64 nOwner, qint32 nLocation) const
{
    for (IVariable* p : m_qVariables)
        if (p->IsBlanking() && p->GetOwner() == nOwner && p->GetLocation() == nLocation)
            return p;
    return nullptr;
}

QList<qint64> CVariableManager::GetVariableIds(qint64 nSimulationId, bool bIncludeShared) const
{
    QList<qint64> qIds;
    for (IVariable* p : m_qVariables) {
        const QList<qint64> qSimulations = p->GetSimulationIds();
        // Anything but exactly one simulation counts as -1. For lists {4}, {4, 7} and {}, asking
        // for 4 gives the first, asking for 4 with shared ones the first two, and asking for -1
        // the last two.
        const qint64 nSingle = qSimulations.size() == 1 ? qSimulations.first() : -1;
        if (nSingle == nSimulationId || (bIncludeShared && qSimulations.contains(nSimulationId)))
            qIds.append(p->GetId());
    }
    return qIds;
}

void CVariableManager::NotifyVariableChanged(qint64 nId)
{
    IVariable* pVariable = GetVariable(nId);
    if (!pVariable)
        return;
    // Every variable computed from this one, however indirectly, is in the
    // list: each empties its own cache (its dependents are in the list too).
    const QList<qint64> qDependents = pVariable->GetDependentIds(true);
    for (qint64 nDependent : qDependents)
        if (IVariable* p = GetVariable(nDependent)) {
            // The cache is emptied before the drawables refresh, so they cannot pick up the old
            // range.
            p->ClearOwnRangeCache();
            p->RefreshDrawables();
        }
}

bool CVariableManager::IsValidVariableName(const QString& sName)
{
    if (sName.isEmpty())
        return false;
    for (QChar c : {QChar(' '), QChar('.'), QChar('<'), QChar('>'), QChar('@')})
        if (sName.contains(c))
            return false;
    return true;
}

void CVariableManager::RemoveSimulationVariables(qint64 nSimulationId)
{
    // Shared variables are included, so one that reads simulations 4 and 7 goes as soon as 4 is
    // removed.
    for (qint64 nId : GetVariableIds(nSimulationId, true))
        RemoveVariable(nId);
}

void CVariableManager::RemoveUnavailableVariables(qint64 nSimulationId)
{
    for (qint64 nId : GetVariableIds(nSimulationId, false)) {
        IVariable* p = GetVariable(nId);
        // The variable may have gone in an earlier round as a dependent of another. Only file
        // variables without a solution in this simulation are removed.
        if (!p || !p->IsFileVariable() || CSolutionManager::Instance()->HasSolution(nId, nSimulationId))
            continue;
        // Has to be read before the removal, which deletes the variable.
        const QList<qint64> qDependents = p->GetDependentIds(true);
        RemoveVariable(nId);
        for (qint64 nDependent : qDependents)
            RemoveVariable(nDependent);
    }
}

void CVariableManager::UpdateExpressionVariables(qint64 nSimulationId, qint64 nMadeFrom)
{
    const QVector<IVariable*> qVariables = m_qVariables;
    for (IVariable* pVariable : qVariables) {
        // With nMadeFrom 6, ids 1 to 5 are considered and 6 onwards skipped; -1 turns this limit
        // off.
        if (nMadeFrom != -1 && pVariable->GetId() >= nMadeFrom)
            continue;
        auto* pExpression = dynamic_cast<CExpressionVariable*>(pVariable);
        if (!pExpression || !m_qVariables.contains(pVariable))
            continue;
        if (pExpression->GetOwner() != nSimulationId && !pExpression->GetSimulationIds().contains(nSimulationId))
            continue;
        // Binding again also empties the range cache.
        pExpression->Rebind();
    }
}
