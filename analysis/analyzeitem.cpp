#include "analysis/analyzeitem.h"

#include "analysis/itemkey.h"

CAnalyzeItem::CAnalyzeItem(qint64 nType)
    : m_nType(nType)
    , m_nKey(ItemKey::Draw())
{
}

CAnalyzeItem::~CAnalyzeItem() = default;

QByteArray CAnalyzeItem::SaveToByteArray() const
{
    return ItemKey::Save(m_nType, m_nKey);
}

bool CAnalyzeItem::MatchesKey(const QByteArray& qKey) const
{
    return ItemKey::Matches(qKey, m_nType, m_nKey);
}

CDataSource* CAnalyzeItem::GetDataSource(int nIndex)
{
    return (nIndex >= 0 && nIndex < m_qDataSources.size()) ? &m_qDataSources[nIndex] : nullptr;
}

int CAnalyzeItem::AddDataSource(const CDataSource& qSource)
{
    m_qDataSources.append(qSource);
    return m_qDataSources.size() - 1;
}

int CAnalyzeItem::IndexOfDataSource(const CDataSource* pSource) const
{
    for (int i = 0; i < m_qDataSources.size(); ++i)
        if (&m_qDataSources.at(i) == pSource)
            return i;
    return -1;
}

void CAnalyzeItem::TriggerDataSourceAction(int, const QString&)
{
}

void CAnalyzeItem::SetDataSourcePropertyParameter(CDataSource* pSource, const QString& sName, const QString& sKey)
{
    emit SignalDataSourcePropertyParameterChanged(m_nId, IndexOfDataSource(pSource), sName, sKey);
}
