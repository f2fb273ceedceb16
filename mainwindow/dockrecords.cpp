/*
 * Pairs each simulation id with its list of item ids by position in two vectors, so an insertion
 * or removal has to touch both at the same index.
 */
#include "mainwindow/dockrecords.h"

QVector<qint64> CDockRecords::GetItemIds(qint64 nSimulationId) const
{
    const int n = m_qSimulationIds.indexOf(nSimulationId);
    return n < 0 ? QVector<qint64>() : m_qItemIds[n];
}

void CDockRecords::Set(qint64 nSimulationId, const QVector<qint64>& qItemIds)
{
    // An empty list is stored too: Contains then answers true although GetItemIds returns nothing.
    const int n = m_qSimulationIds.indexOf(nSimulationId);
    if (n >= 0) {
        m_qItemIds[n] = qItemIds;
        return;
    }
    m_qSimulationIds << nSimulationId;
    m_qItemIds << qItemIds;
}

void CDockRecords::Remove(qint64 nSimulationId)
{
    const int n = m_qSimulationIds.indexOf(nSimulationId);
    if (n < 0)
        return;
    m_qSimulationIds.remove(n);
    m_qItemIds.remove(n);
}

bool CDockRecords::RemoveItem(qint64 nSimulationId, qint64 nItemId)
{
    const int n = m_qSimulationIds.indexOf(nSimulationId);
    // Only one occurrence goes: taking 7 from 7, 9, 7 leaves 9, 7.
    if (n < 0 || !m_qItemIds[n].removeOne(nItemId))
        return false;
    if (m_qItemIds[n].isEmpty())
        Remove(nSimulationId);
    return true;
}

void CDockRecords::Clear()
{
    m_qSimulationIds.clear();
    m_qItemIds.clear();
}
