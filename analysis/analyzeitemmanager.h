#pragma once
// The process-wide registry of analysis items. It gives every item its id
// and owns the items registered with it.

#include <QObject>
#include <QVector>

class CAnalyzeItem;

class CAnalyzeItemManager : public QObject
{
    Q_OBJECT
public:
    static CAnalyzeItemManager* Instance();
    ~CAnalyzeItemManager() override;

    // nId -1 takes NextItemId(). Takes ownership.
    void Register(CAnalyzeItem* pItem, qint64 nId = -1);
    qint64 NextItemId() const;
    // Null for -1 or an unknown id.
    CAnalyzeItem* GetItem(qint64 nId) const;
    // The first item whose key test accepts the key, or null.
    CAnalyzeItem* FindItemByKey(const QByteArray& qKey) const;
    void DeleteItem(qint64 nId);

signals:
    void SignalAnalyzeItemCreated(qint64 nId);

private:
    // Answers the data series' questions about their items
    // (core/datasourceservices.h) while the manager lives.
    CAnalyzeItemManager();
    QVector<CAnalyzeItem*> m_qItems;
};
