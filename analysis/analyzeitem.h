#pragma once
// The base of the analysis items (charts and tables). An item is a property
// page with its data series; the analysis-item manager gives it its id.

#include "core/datasource.h"

#include <QObject>

class CAnalyzeItem : public QObject, public CDataPropertyPack
{
    Q_OBJECT
public:
    explicit CAnalyzeItem(qint64 nType);
    ~CAnalyzeItem() override;

    qint64 GetId() const { return m_nId; }
    void SetId(qint64 nId) { m_nId = nId; }
    qint64 GetType() const { return m_nType; }

    // The item's key: its type and a random number drawn at construction,
    // recognised again by MatchesKey after a save and restore.
    virtual QByteArray SaveToByteArray() const;
    virtual bool MatchesKey(const QByteArray& qKey) const;

    int GetDataSourceCount() const { return m_qDataSources.size(); }
    CDataSource* GetDataSource(int nIndex);
    int AddDataSource(const CDataSource& qSource);
    // Index of that very object among the item's data series, -1 when absent.
    int IndexOfDataSource(const CDataSource* pSource) const;
    // An action property (button) of data series nIndex was pressed.
    virtual void TriggerDataSourceAction(int nIndex, const QString& sName);
    // A property of one of the item's data series changed.
    virtual void SetDataSourcePropertyParameter(CDataSource* pSource, const QString& sName, const QString& sKey);

signals:
    void SignalDataSourcePropertyParameterChanged(qint64 nItemId, qint64 nIndex, const QString& sName,
                                                  const QString& sKey);

protected:
    qint64 m_nId = -1;
    qint64 m_nType;
    qint64 m_nKey;
    QVector<CDataSource> m_qDataSources;
};
