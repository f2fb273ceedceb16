#include "core/datasource.h"

#include "core/datasourceservices.h"

#include <QColor>
#include <QDataStream>

SDataSourceServices& DataSourceServices()
{
    static SDataSourceServices s_sServices;
    return s_sServices;
}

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
    const SDataSourceServices& sServices = DataSourceServices();
    s << CDataPropertyPack::Serialize() << sServices.ItemKey(m_nItemId) << sServices.FilterKey(m_nFilterId)
      << qint64(m_qVariableIds.size());
    for (const QVector<qint64>& qList : m_qVariableIds) {
        s << qint64(qList.size());
        for (qint64 nId : qList)
            s << sServices.ColumnKey(m_nFilterId, nId);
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
    const SDataSourceServices& sServices = DataSourceServices();
    QByteArray qItemKey;
    s >> qItemKey;
    m_nItemId = sServices.FindItemByKey(qItemKey);
    QByteArray qFilterKey;
    s >> qFilterKey;
    m_nFilterId = sServices.FindFilterByKey(qFilterKey);
    if (m_nFilterId == -1)
        return false;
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
            qList.append(qKey.isEmpty() ? -1 : sServices.FindColumnByKey(m_nFilterId, qKey));
        }
        if (s.status() != QDataStream::Ok)
            break;
        m_qVariableIds.append(qList);
    }
    return true;
}

void CDataSource::TriggerPropertyAction(const QString& sName)
{
    DataSourceServices().TriggerAction(m_nItemId, this, sName);
}

void CDataSource::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    DataSourceServices().SetPropertyParameter(m_nItemId, this, sName, sKey);
}
