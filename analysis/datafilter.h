#pragma once
// The base of the data filters, which turn part of a simulation's results
// into a table of samples by column ids. The data-filter manager gives every
// filter its id.

#include "core/dataproperty.h"

#include <QObject>

class CDataFilter : public QObject, public CDataPropertyPack
{
    Q_OBJECT
public:
    explicit CDataFilter(qint64 nType);
    ~CDataFilter() override;

    qint64 GetId() const { return m_nId; }
    void SetId(qint64 nId) { m_nId = nId; }
    qint64 GetType() const { return m_nType; }

    // The filter's key: its type and a random number drawn at construction.
    virtual QByteArray SaveToByteArray() const;
    virtual bool MatchesKey(const QByteArray& qKey) const;
    // Bytes that find the same column again after a restore, and back.
    virtual QByteArray GetColumnKey(qint64 nColumnId) const = 0;
    virtual qint64 FindColumnByKey(const QByteArray& qKey) const = 0;

protected:
    qint64 m_nId = -1;
    qint64 m_nType;
    qint64 m_nKey;
};
