#include "simulation/simulation.h"

#include "core/item.h"
#include "simulation/simulationmanager.h"

ISimulation::ISimulation(qint64 nModuleId)
    : m_nModuleId(nModuleId)
{
}

ISimulation::~ISimulation()
{
    // The simulation types delete their items; whatever is left goes here.
    qDeleteAll(m_vItems);
    m_vItems.clear();
}

void ISimulation::SetId(qint64 nId)
{
    m_nId = nId;
    for (CItem* pItem : m_vItems)
        pItem->SetSimulationId(nId);
}

qint64 ISimulation::NewItemId() const
{
    return m_vItems.isEmpty() ? 1 : m_vItems.last()->GetId() + 1;
}

int ISimulation::FindItemIndex(qint64 nId, qint64 nInnerId) const
{
    const int nCount = m_vItems.size();
    if (nCount == 0)
        return -1;
    const qint64 nFirst = m_vItems.first()->GetId();
    const qint64 nLast = m_vItems.last()->GetId();
    if (nId < nFirst || nId > nLast)
        return -1;
    if (nId == nFirst) {
        if (nInnerId == -1)
            return 0;
        for (int i = 0; i < nCount && m_vItems[i]->GetId() == nId; ++i)
            if (m_vItems[i]->GetInnerId() == nInnerId)
                return i;
        return -1;
    }
    if (nId == nLast) {
        if (nInnerId == -1)
            return nCount - 1;
        for (int i = nCount - 1; i >= 0 && m_vItems[i]->GetId() == nId; --i)
            if (m_vItems[i]->GetInnerId() == nInnerId)
                return i;
        return -1;
    }
    int nLow = 0;
    int nHigh = nCount - 1;
    while (nHigh - nLow > 1) {
        const int nMid = (nLow + nHigh) / 2;
        const qint64 nMidId = m_vItems[nMid]->GetId();
        if (nMidId == nId) {
            if (nInnerId == -1)
                return nMid;
            for (int i = nMid; i >= nLow && m_vItems[i]->GetId() == nId; --i)
                if (m_vItems[i]->GetInnerId() == nInnerId)
                    return i;
            for (int i = nMid + 1; i <= nHigh && m_vItems[i]->GetId() == nId; ++i)
                if (m_vItems[i]->GetInnerId() == nInnerId)
                    return i;
            return -1;
        }
        if (nId < nMidId)
            nHigh = nMid;
        else
            nLow = nMid;
    }
    return -1;
}

CItem* ISimulation::FindItem(qint64 nId, qint64 nInnerId) const
{
    const int nIndex = FindItemIndex(nId, nInnerId);
    return nIndex < 0 ? nullptr : m_vItems[nIndex];
}

QVector<CItem*> ISimulation::GetItems(qint64 nType) const
{
    QVector<CItem*> qItems;
    for (CItem* pItem : m_vItems)
        if (nType == -1 || pItem->GetType() == nType)
            qItems.append(pItem);
    return qItems;
}

QVector<qint64> ISimulation::GetItemIds(qint64 nType) const
{
    QVector<qint64> qIds;
    for (CItem* pItem : GetItems(nType))
        qIds.append(pItem->GetId());
    return qIds;
}

void ISimulation::InsertItem(CItem* pItem, qint64 nPosition, qint64 nItemId, qint64 nInnerId)
{
    pItem->SetId(nItemId == -1 ? NewItemId() : nItemId);
    pItem->SetInnerId(nInnerId);
    pItem->SetSimulationId(m_nId);
    if (nPosition < 0 || nPosition >= m_vItems.size())
        m_vItems.append(pItem);
    else
        m_vItems.insert(int(nPosition), pItem);
}

void ISimulation::RemoveItems(qint64 nType)
{
    QVector<qint64> qRemoved;
    for (int i = m_vItems.size() - 1; i >= 0; --i) {
        if (nType != -1 && m_vItems[i]->GetType() != nType)
            continue;
        CItem* pItem = m_vItems.takeAt(i);
        qRemoved.append(pItem->GetId());
        delete pItem;
    }
    for (CItem* pItem : m_vItems)
        for (qint64 nId : qRemoved)
            pItem->RemoveReferences(nId);
}

void ISimulation::RemoveItem(qint64 nId, qint64 nInnerId)
{
    const int nIndex = FindItemIndex(nId, nInnerId);
    if (nIndex < 0)
        return;
    delete m_vItems.takeAt(nIndex);
    if (FindItemIndex(nId, -1) >= 0)
        return;
    for (CItem* pItem : m_vItems)
        pItem->RemoveReferences(nId);
}

void ISimulation::UpdateViewItems(qint64 nViewId, qint64 nSourceViewId)
{
    if (nViewId == -1) {
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
            UpdateViewItems(nView, nSourceViewId);
        return;
    }
    // Copies of a source view's selectables come with the selectable clones;
    // until then every view builds its items' selectables afresh.
    for (CItem* pItem : m_vItems)
        pItem->CreateMainSelectable(nViewId);
}
