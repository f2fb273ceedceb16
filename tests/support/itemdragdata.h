#pragma once
// Drag data of item rows for the drop tests of item docks: the payload the
// item panel (tag -1) or a dock's table writes, optionally cut short, and a
// payload whose first list claims far more entries than the data holds.
#include "mainwindow/itempaneldrag.h"

#include <QDataStream>
#include <QMimeData>

#include <memory>

// The rows' payload with nCut bytes chopped off its end; with bSelectables
// one selectable id (0) per item, as the item panel writes them.
inline std::unique_ptr<QMimeData> NewItemRowsDrag(qint64 nTag, qint64 nSimulationId, const QVector<qint64>& qIds,
                                                  const QVector<qint64>& qMasks, int nCut = 0,
                                                  bool bSelectables = false)
{
    SItemPanelDrag sDrag;
    sDrag.m_nTag = nTag;
    sDrag.m_nViewId = 1;
    sDrag.m_nSimulationId = nSimulationId;
    sDrag.m_qItemIds = qIds;
    sDrag.m_qMasks = qMasks;
    if (bSelectables)
        sDrag.m_qSelectableIds = QVector<qint64>(qIds.size(), 0);
    QByteArray qData = WriteItemListDrag(sDrag);
    qData.chop(nCut);
    auto pMime = std::make_unique<QMimeData>();
    pMime->setData(ItemPanelDragFormat(), qData);
    return pMime;
}

// An item panel payload whose id list claims 0x7fffffff entries.
inline std::unique_ptr<QMimeData> NewHugeItemRowsDrag(qint64 nSimulationId)
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << qint64(-1) << qint64(1) << nSimulationId << quint32(0x7fffffff);
    auto pMime = std::make_unique<QMimeData>();
    pMime->setData(ItemPanelDragFormat(), qData);
    return pMime;
}
