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

bool ReadItemPanelDrag(const QMimeData* pMime, SItemPanelDrag& sDrag)
{
    if (ReadItemDrag(pMime, sDrag) && sDrag.m_nSource == ItemPanelDragSource)
        return true;
    sDrag = SItemPanelDrag();
    return false;
}

bool ReadItemDrag(const QMimeData* pMime, SItemPanelDrag& sDrag)
{
    sDrag = SItemPanelDrag();
    if (!pMime)
        return false;
    const QByteArray qData = pMime->data(ItemPanelDragFormat());
    if (qData.isEmpty())
        return false;
    QDataStream s(qData);
    qint64 nTag = 0;
    SItemPanelDrag sRead;
    s >> nTag >> sRead.m_nViewId >> sRead.m_nSimulationId;
    if (s.status() != QDataStream::Ok || (nTag != ItemPanelDragSource && nTag != DockListDragSource))
        return false;
    sRead.m_nSource = nTag;
    if (!ReadDragIdList(s, sRead.m_qItemIds) || !ReadDragIdList(s, sRead.m_qMasks) ||
        !ReadDragIdList(s, sRead.m_qSelectableIds))
        return false;
    if (sRead.m_qMasks.size() != sRead.m_qItemIds.size() || sRead.m_qSelectableIds.size() != sRead.m_qItemIds.size())
        return false;
    sDrag = sRead;
    return true;
}

QMimeData* NewItemDragData(const SItemPanelDrag& sDrag)
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << sDrag.m_nSource << sDrag.m_nViewId << sDrag.m_nSimulationId << sDrag.m_qItemIds << sDrag.m_qMasks
      << sDrag.m_qSelectableIds;
    auto* pMime = new QMimeData;
    pMime->setData(ItemPanelDragFormat(), qData);
    return pMime;
}
