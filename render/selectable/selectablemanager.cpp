#include "render/selectable/selectablemanager.h"

#include "render/selectable/selectable.h"

#include <algorithm>

CSelectableManager* CSelectableManager::Instance()
{
    static CSelectableManager s_qManager;
    return &s_qManager;
}

int CSelectableManager::ViewIndex(qint64 nViewId) const
{
    return m_qViewIds.indexOf(nViewId);
}

void CSelectableManager::RegisterSelectable(ISelectable* pSelectable)
{
    if (!pSelectable)
        return;
    int nIndex = ViewIndex(pSelectable->GetViewId());
    if (nIndex < 0) {
        m_qViewIds.append(pSelectable->GetViewId());
        m_qViewSelectables.append(QList<ISelectable*>());
        nIndex = m_qViewIds.size() - 1;
    }
    if (m_qViewSelectables[nIndex].contains(pSelectable))
        return;
    m_qViewSelectables[nIndex].append(pSelectable);
    pSelectable->SetRegistered(true);
    emit SignalSelectableCreated(pSelectable);
}

void CSelectableManager::UnregisterSelectable(ISelectable* pSelectable, bool bDelete)
{
    if (!pSelectable)
        return;
    if (m_pCurrent == pSelectable)
        m_pCurrent = nullptr;
    emit SignalSelectableDeleted(pSelectable);
    for (QList<ISelectable*>& qList : m_qViewSelectables)
        qList.removeAll(pSelectable);
    if (bDelete) {
        pSelectable->SetRegistered(false);
        pSelectable->deleteLater();
    }
}

bool CSelectableManager::IsRegistered(ISelectable* pSelectable) const
{
    for (const QList<ISelectable*>& qList : m_qViewSelectables)
        if (qList.contains(pSelectable))
            return true;
    return false;
}

void CSelectableManager::UpdateSelectable(ISelectable* pSelectable)
{
    emit SignalUpdateSelectable(pSelectable);
}

ISelectable* CSelectableManager::GetSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId) const
{
    for (int i = 0; i < m_qViewIds.size(); ++i) {
        if (nViewId != -1 && m_qViewIds[i] != nViewId)
            continue;
        for (ISelectable* p : m_qViewSelectables[i])
            if (p->GetId() == nSelectableId && (nSimulationId == -1 || p->GetSimulationId() == nSimulationId))
                return p;
    }
    return nullptr;
}

QList<ISelectable*> CSelectableManager::GetViewSelectables(qint64 nViewId) const
{
    const int nIndex = ViewIndex(nViewId);
    return nIndex < 0 ? QList<ISelectable*>() : m_qViewSelectables[nIndex];
}

QList<ISelectable*> CSelectableManager::GetSelectables(qint64 nViewId, qint64 nSimulationId) const
{
    QList<ISelectable*> qResult;
    for (ISelectable* p : GetViewSelectables(nViewId))
        if (p->GetSimulationId() == nSimulationId)
            qResult.append(p);
    std::stable_sort(qResult.begin(), qResult.end(),
                     [](const ISelectable* a, const ISelectable* b) { return a->GetId() < b->GetId(); });
    return qResult;
}

QList<ISelectable*> CSelectableManager::GetSelectablesByMask(qint64 nViewId, qint64 nSimulationId, qint64 nMask) const
{
    QList<ISelectable*> qResult;
    for (ISelectable* p : GetSelectables(nViewId, nSimulationId)) {
        const qint64 nOwn = p->GetMask();
        if (nMask == -1 || (nOwn != 0 && (nOwn & ~nMask) == 0))
            qResult.append(p);
    }
    return qResult;
}

QList<ISelectable*> CSelectableManager::GetSelectablesOfItem(qint64 nViewId, qint64 nSimulationId, qint64 nItemId,
                                                             qint64 nMask) const
{
    QList<ISelectable*> qResult;
    if (nViewId == -1) {
        for (qint64 nView : m_qViewIds)
            qResult += GetSelectablesOfItem(nView, nSimulationId, nItemId, nMask);
        return qResult;
    }
    for (ISelectable* p : GetSelectablesByMask(nViewId, nSimulationId, nMask))
        if (p->GetItemId() == nItemId)
            qResult.append(p);
    return qResult;
}

QVector<qint64> CSelectableManager::GetIdList(const QList<ISelectable*>& qSelectables) const
{
    QVector<qint64> qIds;
    qIds.reserve(qSelectables.size());
    for (const ISelectable* p : qSelectables)
        qIds.append(p->GetId());
    return qIds;
}
