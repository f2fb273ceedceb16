/*
 * Serves one process-wide store, built on first use, that finds a key's bytes by the key's
 * position in the id vector.
 */
#include "mainwindow/dockvaluestore.h"

CDockValueStore* CDockValueStore::Instance()
{
    static CDockValueStore s_qStore;
    return &s_qStore;
}

QByteArray CDockValueStore::GetValue(qint64 nId) const
{
    const int nIndex = m_qIds.indexOf(nId);
    // Stored empty bytes look the same; HasValue tells them apart.
    return nIndex < 0 ? QByteArray() : m_qValues[nIndex];
}

void CDockValueStore::SetValue(qint64 nId, const QByteArray& qValue)
{
    const int nIndex = m_qIds.indexOf(nId);
    if (nIndex >= 0) {
        m_qValues[nIndex] = qValue;
        return;
    }
    m_qIds.append(nId);
    m_qValues.append(qValue);
}
