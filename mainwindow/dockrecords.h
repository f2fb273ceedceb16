#pragma once
// What an item dock last showed in each simulation, kept by ids: when a
// simulation becomes active again the dock shows its items again. One entry
// per simulation, in the order the simulations were first recorded.

#include <QVector>

class CDockRecords
{
public:
    bool Contains(qint64 nSimulationId) const { return m_qSimulationIds.contains(nSimulationId); }
    // The item ids on record for the simulation; empty when there is none.
    QVector<qint64> GetItemIds(qint64 nSimulationId) const;
    // Overwrites the simulation's entry, or appends one.
    void Set(qint64 nSimulationId, const QVector<qint64>& qItemIds);
    // Drops the simulation's entry; nothing when there is none.
    void Remove(qint64 nSimulationId);
    // Takes the first occurrence of the item out of the simulation's entry
    // and drops an entry left empty; false when the item was not on record.
    bool RemoveItem(qint64 nSimulationId, qint64 nItemId);
    void Clear();
    int GetCount() const { return m_qSimulationIds.size(); }

private:
    QVector<qint64> m_qSimulationIds;
    QVector<QVector<qint64>> m_qItemIds; // parallel to the simulation ids
};
