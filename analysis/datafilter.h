#pragma once
// The base of the data filters, which turn part of a simulation's results
// into a table of samples by column ids. The data-filter manager gives every
// filter its id.

#include "core/dataproperty.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QVector>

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

    // The filter's columns, their names and icons; none in the base.
    virtual QList<qint64> GetColumnIds() const { return {}; }
    virtual QString GetColumnName(qint64) const { return QString(); }
    virtual QIcon GetColumnIcon(qint64) const { return QIcon(); }
    // (min, max) of a column's values, leaving out the missing marker 999999
    // and the largest double; (0, 1) when no value remains.
    virtual QPair<double, double> GetValueRange(qint64, bool) const { return qMakePair(0.0, 1.0); }

    // Range filtering: the columns that carry a range, and the ranges
    // (x minimum, y maximum) in the same order.
    const QVector<qint64>& GetRangeFilterIds() const { return m_qRangeFilterIds; }
    const QVector<QPointF>& GetRangeFilterRanges() const { return m_qRangeFilterRanges; }

protected:
    qint64 m_nId = -1;
    qint64 m_nType;
    qint64 m_nKey;
    QVector<qint64> m_qRangeFilterIds;
    QVector<QPointF> m_qRangeFilterRanges;
};
