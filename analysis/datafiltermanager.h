#pragma once
// The process-wide registry of data filters. It gives every filter its id
// and owns the filters registered with it.

#include <QObject>
#include <QVector>

class CDataFilter;

class CDataFilterManager : public QObject
{
    Q_OBJECT
public:
    static CDataFilterManager* Instance();
    ~CDataFilterManager() override;

    // The id becomes the last filter's id plus 1 (1 for the first). Takes ownership.
    void Register(CDataFilter* pFilter);
    CDataFilter* GetFilter(qint64 nId) const;
    // The first filter whose key test accepts the key, or null.
    CDataFilter* FindFilterByKey(const QByteArray& qKey) const;
    // Removes and deletes the filter, then emits SignalDataFilterDeleted.
    void RemoveFilter(qint64 nId);

signals:
    void SignalDataFilterDeleted(qint64 nId);

private:
    // Answers the data series' questions about their filters
    // (core/datasourceservices.h) while the manager lives.
    CDataFilterManager();
    QVector<CDataFilter*> m_qFilters;
};
