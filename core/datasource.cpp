#include "core/datasource.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"

#include <QColor>
#include <QDataStream>

CDataSource::CDataSource(qint64 nItemId, qint64 nFilterId)
    : m_nItemId(nItemId)
    , m_nFilterId(nFilterId)
{
    SetProperty(CDataProperty("Hidden", "Name", "Display Name", 0, QString()));
    SetProperty(CDataProperty("Hidden", "Color", "Color", 2, QColor(0, 170, 255).name()));
    GetProperty("Color").SetBool("IsHiddenData", true, false);
    GetProperty("Name").SetBool("IsHiddenData", true, false);
}

CDataSource::CDataSource(const CDataSource& o)
    : CDataPropertyPack(o)
    , m_nItemId(o.m_nItemId)
    , m_nFilterId(o.m_nFilterId)
    , m_qVariableIds(o.m_qVariableIds)
{
}

CDataSource& CDataSource::operator=(const CDataSource& o)
{
    if (this != &o) {
        CDataPropertyPack::operator=(o);
        m_nItemId = o.m_nItemId;
        m_nFilterId = o.m_nFilterId;
        m_qVariableIds = o.m_qVariableIds;
    }
    return *this;
}

CDataSource::~CDataSource() = default;

void CDataSource::SetVariableIds(const QVector<qint64>& qIds, int nIndex)
{
    if (nIndex < 0)
        return;
    while (m_qVariableIds.size() <= nIndex)
        m_qVariableIds.append(QVector<qint64>());
    m_qVariableIds[nIndex] = qIds;
}

QByteArray CDataSource::Serialize() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(m_nFilterId);
    s << CDataPropertyPack::Serialize() << (pItem ? pItem->SaveToByteArray() : QByteArray())
      << (pFilter ? pFilter->SaveToByteArray() : QByteArray()) << qint64(m_qVariableIds.size());
    for (const QVector<qint64>& qList : m_qVariableIds) {
        s << qint64(qList.size());
        for (qint64 nId : qList)
            s << (pFilter ? pFilter->GetColumnKey(nId) : QByteArray());
    }
    return qData;
}

bool CDataSource::Deserialize(QByteArray& qData, double dVersion)
{
    QDataStream s(qData);
    QByteArray qPage;
    s >> qPage;
    if (!CDataPropertyPack::Deserialize(qPage, dVersion))
        return false;
    QByteArray qItemKey;
    s >> qItemKey;
    const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->FindItemByKey(qItemKey);
    m_nItemId = pItem ? pItem->GetId() : -1;
    QByteArray qFilterKey;
    s >> qFilterKey;
    CDataFilter* pFilter = CDataFilterManager::Instance()->FindFilterByKey(qFilterKey);
    if (!pFilter) {
        m_nFilterId = -1;
        return false;
    }
    m_nFilterId = pFilter->GetId();
    m_qVariableIds.clear();
    qint64 nLists = 0;
    s >> nLists;
    for (qint64 i = 0; i < nLists && s.status() == QDataStream::Ok; ++i) {
        qint64 nIds = 0;
        s >> nIds;
        QVector<qint64> qList;
        for (qint64 j = 0; j < nIds && s.status() == QDataStream::Ok; ++j) {
            QByteArray qKey;
            s >> qKey;
            if (s.status() != QDataStream::Ok)
                break;
            qList.append(qKey.isEmpty() ? -1 : pFilter->FindColumnByKey(qKey));
        }
        if (s.status() != QDataStream::Ok)
            break;
        m_qVariableIds.append(qList);
    }
    return true;
}

void CDataSource::TriggerPropertyAction(const QString& sName)
{
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (!pItem)
        return;
    const int nIndex = pItem->IndexOfDataSource(this);
    if (nIndex != -1)
        pItem->TriggerDataSourceAction(nIndex, sName);
}

void CDataSource::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    if (CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId))
        pItem->SetDataSourcePropertyParameter(this, sName, sKey);
}
