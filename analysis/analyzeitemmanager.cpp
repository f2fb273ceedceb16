#include "analysis/analyzeitemmanager.h"

#include "analysis/analyzeitem.h"
#include "core/datasourceservices.h"

CAnalyzeItemManager* CAnalyzeItemManager::Instance()
{
    static CAnalyzeItemManager s_qManager;
    return &s_qManager;
}

CAnalyzeItemManager::CAnalyzeItemManager()
{
    SDataSourceServices& s = DataSourceServices();
    s.m_fnItemKey = [this](qint64 nId) {
        const CAnalyzeItem* p = GetItem(nId);
        return p ? p->SaveToByteArray() : QByteArray();
    };
    s.m_fnFindItemByKey = [this](const QByteArray& qKey) {
        const CAnalyzeItem* p = FindItemByKey(qKey);
        return p ? p->GetId() : qint64(-1);
    };
    s.m_fnTriggerAction = [this](qint64 nId, CDataSource* pSource, const QString& sName) {
        CAnalyzeItem* p = GetItem(nId);
        const int nIndex = p ? p->IndexOfDataSource(pSource) : -1;
        if (nIndex != -1)
            p->TriggerDataSourceAction(nIndex, sName);
    };
    s.m_fnSetPropertyParameter = [this](qint64 nId, CDataSource* pSource, const QString& sName, const QString& sKey) {
        if (CAnalyzeItem* p = GetItem(nId))
            p->SetDataSourcePropertyParameter(pSource, sName, sKey);
    };
}

CAnalyzeItemManager::~CAnalyzeItemManager()
{
    qDeleteAll(m_qItems);
    m_qItems.clear();
    SDataSourceServices& s = DataSourceServices();
    s.m_fnItemKey = nullptr;
    s.m_fnFindItemByKey = nullptr;
    s.m_fnTriggerAction = nullptr;
    s.m_fnSetPropertyParameter = nullptr;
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
