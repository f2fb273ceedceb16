#pragma once
// One plotted data series of an analysis item: the item it belongs to, the
// data filter that supplies its samples, the variable ids it shows (slot 0)
// and its hidden "Name" and "Color" properties. Saved with keys that the
// analysis-item and data-filter managers recognise again, never with ids.

#include "core/dataproperty.h"

class CDataSource : public CDataPropertyPack
{
public:
    CDataSource(qint64 nItemId = -1, qint64 nFilterId = -1);
    CDataSource(const CDataSource& o);
    CDataSource& operator=(const CDataSource& o);
    ~CDataSource() override;

    QByteArray Serialize() const override;
    // Fails when the page fails or the data filter is no longer there; a
    // missing analysis item only leaves the item id at -1.
    bool Deserialize(QByteArray& qData, double dVersion) override;
    void TriggerPropertyAction(const QString& sName) override;
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;

    // Stores the list at nIndex (0 or more), adding empty lists before it.
    void SetVariableIds(const QVector<qint64>& qIds, int nIndex);

    qint64 m_nItemId;
    qint64 m_nFilterId;
    QVector<QVector<qint64>> m_qVariableIds;
};
