#include "analysis/datafiltermanager.h"

#include "analysis/datafilter.h"
#include "core/datasourceservices.h"

CDataFilterManager* CDataFilterManager::Instance()
{
    static CDataFilterManager s_qManager;
    return &s_qManager;
}

CDataFilterManager::CDataFilterManager()
{
    SDataSourceServices& s = DataSourceServices();
    s.m_fnFilterKey = [this](qint64 nId) {
        const CDataFilter* p = GetFilter(nId);
        return p ? p->SaveToByteArray() : QByteArray();
    };
    s.m_fnColumnKey = [this](qint64 nId, qint64 nColumnId) {
        const CDataFilter* p = GetFilter(nId);
        return p ? p->GetColumnKey(nColumnId) : QByteArray();
    };
    s.m_fnFindFilterByKey = [this](const QByteArray& qKey) {
        const CDataFilter* p = FindFilterByKey(qKey);
        return p ? p->GetId() : qint64(-1);
    };
    s.m_fnFindColumnByKey = [this](qint64 nId, const QByteArray& qKey) {
        const CDataFilter* p = GetFilter(nId);
        return p ? p->FindColumnByKey(qKey) : qint64(-1);
    };
}

CDataFilterManager::~CDataFilterManager()
{
    qDeleteAll(m_qFilters);
    m_qFilters.clear();
    SDataSourceServices& s = DataSourceServices();
    s.m_fnFilterKey = nullptr;
    s.m_fnColumnKey = nullptr;
    s.m_fnFindFilterByKey = nullptr;
    s.m_fnFindColumnByKey = nullptr;
}

void CDataFilterManager::Register(CDataFilter* pFilter)
{
    if (!pFilter || m_qFilters.contains(pFilter))
        return;
    pFilter->SetId(m_qFilters.isEmpty() ? 1 : m_qFilters.last()->GetId() + 1);
    m_qFilters.append(pFilter);
}

CDataFilter* CDataFilterManager::GetFilter(qint64 nId) const
{
    for (CDataFilter* p : m_qFilters)
        if (p->GetId() == nId)
            return p;
    return nullptr;
}

CDataFilter* CDataFilterManager::FindFilterByKey(const QByteArray& qKey) const
{
    for (CDataFilter* p : m_qFilters)
        if (p->MatchesKey(qKey))
            return p;
    return nullptr;
}

void CDataFilterManager::RemoveFilter(qint64 nId)
{
    for (int i = 0; i < m_qFilters.size(); ++i) {
        if (m_qFilters[i]->GetId() == nId) {
            delete m_qFilters.takeAt(i);
            break;
        }
    }
    emit SignalDataFilterDeleted(nId);
}
