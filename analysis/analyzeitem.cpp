#include "analysis/analyzeitem.h"

#include <QDataStream>
#include <QRandomGenerator>

CAnalyzeItem::CAnalyzeItem(qint64 nType)
    : m_nType(nType)
    , m_nKey(qint64(QRandomGenerator::global()->bounded(2147483647u)))
{
}

CAnalyzeItem::~CAnalyzeItem() = default;

QByteArray CAnalyzeItem::SaveToByteArray() const
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << m_nType << m_nKey;
    return qKey;
}

bool CAnalyzeItem::MatchesKey(const QByteArray& qKey) const
{
    QDataStream s(qKey);
    qint64 nType = 0;
    s >> nType;
    if (s.status() != QDataStream::Ok || nType != m_nType)
        return false;
    qint64 nKey = 0;
    s >> nKey;
    return s.status() == QDataStream::Ok && nKey == m_nKey;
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
