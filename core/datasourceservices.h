#pragma once
// The narrow seam through which a data series reaches the analysis items and
// data filters it names: their keys in saved bytes, finding them again by
// key, and the item's handling of the series' property actions. The analysis
// item manager installs the item functions when it is built and the data
// filter manager the filter functions; each takes its functions out again
// when it goes. An unset function gives the neutral answer (no key, nothing
// found, nothing done).

#include <QByteArray>
#include <QString>

#include <functional>

class CDataSource;

struct SDataSourceServices
{
    // CAnalyzeItem::SaveToByteArray of an item id; empty for no such item.
    std::function<QByteArray(qint64)> m_fnItemKey;
    // The id of the first item that accepts a key (CAnalyzeItemManager::FindItemByKey), -1 when none.
    std::function<qint64(const QByteArray&)> m_fnFindItemByKey;
    // CDataFilter::SaveToByteArray and CDataFilter::GetColumnKey of a filter
    // id; empty for no such filter.
    std::function<QByteArray(qint64)> m_fnFilterKey;
    std::function<QByteArray(qint64, qint64)> m_fnColumnKey;
    // The id of the first filter that accepts a key, -1 when none; a
    // filter's CDataFilter::FindColumnByKey.
    std::function<qint64(const QByteArray&)> m_fnFindFilterByKey;
    std::function<qint64(qint64, const QByteArray&)> m_fnFindColumnByKey;
    // The item (id) runs a property action of one of its series, or hears
    // of a property parameter the series changed (name, key).
    std::function<void(qint64, CDataSource*, const QString&)> m_fnTriggerAction;
    std::function<void(qint64, CDataSource*, const QString&, const QString&)> m_fnSetPropertyParameter;

    QByteArray ItemKey(qint64 nItemId) const { return m_fnItemKey ? m_fnItemKey(nItemId) : QByteArray(); }
    qint64 FindItemByKey(const QByteArray& qKey) const { return m_fnFindItemByKey ? m_fnFindItemByKey(qKey) : -1; }
    QByteArray FilterKey(qint64 nFilterId) const { return m_fnFilterKey ? m_fnFilterKey(nFilterId) : QByteArray(); }
    QByteArray ColumnKey(qint64 nFilterId, qint64 nColumnId) const
    {
        return m_fnColumnKey ? m_fnColumnKey(nFilterId, nColumnId) : QByteArray();
    }
    qint64 FindFilterByKey(const QByteArray& qKey) const
    {
        return m_fnFindFilterByKey ? m_fnFindFilterByKey(qKey) : -1;
    }
    qint64 FindColumnByKey(qint64 nFilterId, const QByteArray& qKey) const
    {
        return m_fnFindColumnByKey ? m_fnFindColumnByKey(nFilterId, qKey) : -1;
    }
    void TriggerAction(qint64 nItemId, CDataSource* pSource, const QString& sName) const
    {
        if (m_fnTriggerAction)
            m_fnTriggerAction(nItemId, pSource, sName);
    }
    void SetPropertyParameter(qint64 nItemId, CDataSource* pSource, const QString& sName, const QString& sKey) const
    {
        if (m_fnSetPropertyParameter)
            m_fnSetPropertyParameter(nItemId, pSource, sName, sKey);
    }
};

SDataSourceServices& DataSourceServices();
