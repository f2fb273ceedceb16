#include "analysis/datafiltermanager.h"

#include "analysis/datafilter.h"

CDataFilterManager* CDataFilterManager::Instance()
{
    static CDataFilterManager s_qManager;
    return &s_qManager;
}

CDataFilterManager::~CDataFilterManager()
{
    qDeleteAll(m_qFilters);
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
