#pragma once
// The process-wide registry of data filters. It gives every filter its id,
// finds filters by id or identity key, relays their signals under its own
// name (so receivers connect once, here), removes and deletes them, and turns
// the whole set into bytes and back. The filter bytes travel first in the
// analysis bytes, the analysis items' bytes after them.

#include <QObject>
#include <QVector>

class CDataFilter;
class IMouseClickReceiver;

class CDataFilterManager : public QObject
{
    Q_OBJECT
public:
    static CDataFilterManager* Instance();
    // Removes every filter, in registration order.
    ~CDataFilterManager() override;

    // The id becomes the last filter's id plus 1 (1 for the first); the
    // filter's signals are relayed. Takes ownership; a filter registered
    // already keeps its id.
    void Register(CDataFilter* pFilter);
    // Null when no registered filter has the id.
    CDataFilter* GetFilter(qint64 nId) const;
    // The first filter, in registration order, that accepts the key; null when none.
    CDataFilter* FindFilterByKey(const QByteArray& qKey) const;
    QVector<CDataFilter*> GetFilters() const { return m_qFilters; }
    // Removes and deletes the filter, then emits SignalDataFilterDeleted,
    // also when no filter had the id.
    void RemoveFilter(qint64 nId);
    // qint64 record count, then per filter in registration order: qint64
    // type code, qint64 view id, the simulation's identity, the item's key,
    // the filter's identity key and its state bytes (byte arrays). Each
    // filter's save index becomes its position.
    QByteArray SaveFilters();
    // Restores the filters of SaveFilters bytes. A record whose key a
    // registered filter accepts restores that filter in place; other records
    // make a filter of their kind when their view, simulation and item are
    // found again. Filters whose state cannot be read are removed, and so,
    // afterwards, is every filter the bytes did not restore. Bytes that end
    // before their count or inside a record stop the load there: what was
    // restored so far stays, nothing else is removed, and the answer is false.
    bool LoadFilters(const QByteArray& qBytes, const QVector<qint64>& qSavedViewIds,
                     const QVector<qint64>& qCurrentViewIds, double dVersion);
    void ConnectFilter(CDataFilter* pFilter, bool bConnect);

signals:
    void SignalDataFilterDeleted(qint64 nFilterId);
    void SignalSampleCountChanged(qint64 nFilterId, qint64 nCount);
    void SignalSampleDataChanged(qint64 nFilterId);
    void SignalSampleSelectionChanged(qint64 nFilterId, qint64 nSample, qint64 nSenderId);
    void SignalSampleSelected(qint64 nFilterId, QVector<qint64> qSamples, qint64 nSenderId);
    void SignalSampleVisibleChanged(qint64 nFilterId, qint64 nSample);
    void SignalSampleVisibleChanged(qint64 nFilterId, QVector<qint64> qSamples);
    void SignalPropertyParameterChanged(qint64 nFilterId, QString sName, QString sKey);

private:
    // Answers the data series' questions about their filters
    // (core/datasourceservices.h) while the manager lives.
    CDataFilterManager();
    QVector<CDataFilter*> m_qFilters;
};
