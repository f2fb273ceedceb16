#include "analysis/analyzeitemmanager.h"

#include "analysis/analyzeitem.h"

CAnalyzeItemManager* CAnalyzeItemManager::Instance()
{
    static CAnalyzeItemManager s_qManager;
    return &s_qManager;
}

CAnalyzeItemManager::~CAnalyzeItemManager()
{
    qDeleteAll(m_qItems);
}

void CAnalyzeItemManager::Register(CAnalyzeItem* pItem, qint64 nId)
{
    if (!pItem || m_qItems.contains(pItem))
        return;
    pItem->SetId(nId == -1 ? NextItemId() : nId);
    m_qItems.append(pItem);
    emit SignalAnalyzeItemCreated(pItem->GetId());
}

qint64 CAnalyzeItemManager::NextItemId() const
{
    qint64 nMax = 0;
    for (const CAnalyzeItem* p : m_qItems)
        nMax = qMax(nMax, p->GetId());
    return nMax + 1;
}

CAnalyzeItem* CAnalyzeItemManager::GetItem(qint64 nId) const
{
    if (nId == -1)
        return nullptr;
    for (int i = m_qItems.size() - 1; i >= 0; --i)
        if (m_qItems[i]->GetId() == nId)
            return m_qItems[i];
    return nullptr;
}

CAnalyzeItem* CAnalyzeItemManager::FindItemByKey(const QByteArray& qKey) const
{
    for (CAnalyzeItem* p : m_qItems)
        if (p->MatchesKey(qKey))
            return p;
    return nullptr;
}

void CAnalyzeItemManager::DeleteItem(qint64 nId)
{
    for (int i = 0; i < m_qItems.size(); ++i) {
        if (m_qItems[i]->GetId() == nId) {
            delete m_qItems.takeAt(i);
            return;
        }
    }
}
