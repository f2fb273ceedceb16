#pragma once
// The process-wide registry and factory of analysis items. It gives every
// item its id, creates items by type code, keeps the id of the active (last
// selected) item, relays the items' signals under its own name, wires every
// item to the data-filter manager's signals, deletes items (later, through
// the event loop) and turns the whole set into bytes and back. The item
// bytes always follow the filter bytes, and load after them, because items
// find their filters again by key.

#include <QObject>
#include <QVector>

class CAnalyzeItem;

class CAnalyzeItemManager : public QObject
{
    Q_OBJECT
public:
    static CAnalyzeItemManager* Instance();
    ~CAnalyzeItemManager() override;

    // nId -1 takes NextItemId(); the item is connected and announced.
    // Takes ownership; an item registered already keeps its id.
    void Register(CAnalyzeItem* pItem, qint64 nId = -1);
    // The largest registered id plus 1; 1 when none is above 0.
    qint64 NextItemId() const;
    // The list position, searched from the end; -1 when absent.
    int IndexOfItem(qint64 nId) const;
    // Null for -1 or an unknown id.
    CAnalyzeItem* GetItem(qint64 nId) const;
    QVector<CAnalyzeItem*> GetItems() const { return m_qItems; }
    qint64 GetActiveItemId() const { return m_nActiveItemId; }
    // A new registered item of the type (codes 0 to 6); a chart of codes 4
    // to 6 brings its linked work table. Null for any other code.
    CAnalyzeItem* CreateItem(int nType);
    // The first item, in registration order, that accepts the key; null when none.
    CAnalyzeItem* FindItemByKey(const QByteArray& qKey) const;
    // Takes the item out of the registry, announces it and deletes it when
    // control returns to the event loop. Unknown ids do nothing.
    void DeleteItem(qint64 nId);
    void DeleteAllItems();
    // qint64 record count, then per item: qint64 type code, its identity key
    // and its state bytes.
    QByteArray SaveItems() const;
    // Restores the items of SaveItems bytes: a record whose key a registered
    // item accepts restores it in place, others make an item of their type.
    // Items whose state cannot be read are deleted, and so, afterwards, is
    // every item the bytes did not restore. Bytes that end before their count
    // or inside a record stop the load there: what was restored so far
    // stays, nothing else is deleted, and the answer is false.
    bool LoadItems(const QByteArray& qBytes, double dVersion);
    void ConnectItem(CAnalyzeItem* pItem, bool bConnect);

signals:
    void SignalAnalyzeItemCreated(qint64 nItemId);
    void SignalAnalyzeItemDeleted(qint64 nItemId);
    void SignalAnalyzeItemSelected(qint64 nItemId);
    // The item's title changed; emitted on behalf of the items.
    void SignalAnalyzeItemNameChanged(qint64 nItemId);
    void SignalAnalyzeItemDataSourceCountChanged(qint64 nItemId);
    void SignalAnalyzeItemDataSourceDataIdChanged(qint64 nItemId, qint64 nIndex);
    void SignalAnalyzeItemActivated(qint64 nItemId);
    void SignalAnalyzeItemPropertyParameterChanged(qint64 nItemId, QString sName, QString sKey);
    void SignalDataSourcePropertyParameterChanged(qint64 nItemId, qint64 nIndex, QString sName, QString sKey);

public slots:
    // Makes the item the active one.
    void SlotAnalyzeItemSelected(qint64 nItemId);

private:
    // Answers the data series' questions about their items
    // (core/datasourceservices.h) while the manager lives.
    CAnalyzeItemManager();
    QVector<CAnalyzeItem*> m_qItems;
    qint64 m_nActiveItemId = -1;
};
