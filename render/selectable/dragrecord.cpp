#include "render/selectable/dragrecord.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// A byte array as QDataStream writes it (a quint32 length, 0xffffffff for a
// null array, then the bytes), read only when the data holds all its bytes.
void ReadBytes(QDataStream& s, QByteArray& qBytes)
{
    qBytes = QByteArray();
    quint32 nLength = 0;
    s >> nLength;
    if (s.status() != QDataStream::Ok || nLength == 0xffffffffu)
        return;
    const qint64 nAvailable = s.device() ? s.device()->bytesAvailable() : 0;
    if (qint64(nLength) > nAvailable) {
        s.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    qBytes.resize(int(nLength));
    if (nLength > 0 && s.readRawData(qBytes.data(), int(nLength)) != int(nLength)) {
        qBytes = QByteArray();
        s.setStatus(QDataStream::ReadPastEnd);
    }
}

} // namespace

QByteArray WriteDragRecords(const QVector<SDragRecord>& qRecords)
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << qint64(qRecords.size());
    for (const SDragRecord& r : qRecords)
        s << r.m_nMask << r.m_nViewId << r.m_qSimulationIdentity << r.m_qItemKey << r.m_qItemData;
    return qData;
}

QVector<SDragRecord> ReadDragRecords(const QByteArray& qData)
{
    QVector<SDragRecord> qRecords;
    QDataStream s(qData);
    qint64 nCount = 0;
    s >> nCount;
    // The count is not trusted: nothing is reserved from it.
    for (qint64 n = 0; n < nCount && s.status() == QDataStream::Ok && !s.atEnd(); ++n) {
        SDragRecord r;
        s >> r.m_nMask >> r.m_nViewId;
        ReadBytes(s, r.m_qSimulationIdentity);
        ReadBytes(s, r.m_qItemKey);
        ReadBytes(s, r.m_qItemData);
        if (s.status() != QDataStream::Ok)
            break;
        qRecords.append(r);
    }
    return qRecords;
}
