#pragma once
// The records of the selectables' drag bytes: a qint64 count, then per
// selectable its type mask, view id, simulation identity, owner item key and
// item data (Qt data stream, big-endian). Drag data arrives under the item-
// view MIME type that every Qt program uses, so it is read defensively: the
// records are read while the data lasts, whatever the count says, and a byte
// array whose length runs past the end of the data ends the reading without
// being allocated.

#include <QByteArray>
#include <QVector>

struct SDragRecord
{
    qint64 m_nMask = 0;
    qint64 m_nViewId = -1;
    QByteArray m_qSimulationIdentity;
    QByteArray m_qItemKey;
    QByteArray m_qItemData;
};

QByteArray WriteDragRecords(const QVector<SDragRecord>& qRecords);
// The complete records at the front of the data; a record cut short is left out.
QVector<SDragRecord> ReadDragRecords(const QByteArray& qData);
