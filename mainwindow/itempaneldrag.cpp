/*
 * Turns dragged item rows into one byte payload and back. Both readers go through ReadDragPayload,
 * which hands its result over only after its last check. The writer streams the fields in the
 * order that function reads them, so the two must change together.
 */
#include "mainwindow/itempaneldrag.h"

#include <QDataStream>
#include <QMimeData>

namespace {

// A QVector<qint64> as the stream writes it, its count checked against the
// bytes left before anything is allocated.
bool ReadDragIdList(QDataStream& s, QVector<qint64>& qList)
{
    quint32 nCount = 0;
    s >> nCount;
    // An id takes eight bytes, so with 20 bytes left a count of 2 passes and 3 is refused.
    if (s.status() != QDataStream::Ok || quint64(nCount) > quint64(s.device()->bytesAvailable()) / 8)
        return false;
    qList.resize(int(nCount));
    for (qint64& n : qList)
        s >> n;
    return s.status() == QDataStream::Ok;
}

} // namespace

const char* ItemPanelDragFormat()
{
    return "application/x-qabstractitemmodeldatalist";
}

namespace {

// The payload whatever its tag; bSelectablesRequired asks for the third list.
bool ReadDragPayload(const QMimeData* pMime, bool bSelectablesRequired, SItemPanelDrag& sDrag)
{
    sDrag = SItemPanelDrag();
    if (!pMime)
        return false;
    const QByteArray qData = pMime->data(ItemPanelDragFormat());
    if (qData.isEmpty())
        return false;
    QDataStream s(qData);
    SItemPanelDrag sRead;
    s >> sRead.m_nTag >> sRead.m_nViewId >> sRead.m_nSimulationId;
    if (s.status() != QDataStream::Ok)
        return false;
    if (!ReadDragIdList(s, sRead.m_qItemIds) || !ReadDragIdList(s, sRead.m_qMasks))
        return false;
    // Bytes left after the masks are taken as a third list even when it is optional, and must then
    // match the ids in length.
    if (bSelectablesRequired || !s.atEnd()) {
        if (!ReadDragIdList(s, sRead.m_qSelectableIds) || sRead.m_qSelectableIds.size() != sRead.m_qItemIds.size())
            return false;
    }
    if (sRead.m_qMasks.size() != sRead.m_qItemIds.size())
        return false;
    sDrag = sRead;
    return true;
}

} // namespace

bool ReadItemPanelDrag(const QMimeData* pMime, SItemPanelDrag& sDrag)
{
    sDrag = SItemPanelDrag();
    // A complete payload with another tag still reads successfully, so a local keeps it out of
    // sDrag.
    SItemPanelDrag sRead;
    if (!ReadDragPayload(pMime, true, sRead) || sRead.m_nTag != ItemPanelDragSource)
        return false;
    sDrag = sRead;
    return true;
}

bool ReadItemListDrag(const QMimeData* pMime, SItemPanelDrag& sDrag)
{
    return ReadDragPayload(pMime, false, sDrag);
}

QByteArray WriteItemListDrag(const SItemPanelDrag& sDrag)
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << sDrag.m_nTag << sDrag.m_nViewId << sDrag.m_nSimulationId << sDrag.m_qItemIds << sDrag.m_qMasks;
    // An empty list writes not even a count, so ReadItemListDrag can accept such a payload but
    // ReadItemPanelDrag refuses it.
    if (!sDrag.m_qSelectableIds.isEmpty())
        s << sDrag.m_qSelectableIds;
    return qData;
}

QMimeData* NewItemDragData(const SItemPanelDrag& sDrag)
{
    auto* pMime = new QMimeData;
    pMime->setData(ItemPanelDragFormat(), WriteItemListDrag(sDrag));
    return pMime;
}
