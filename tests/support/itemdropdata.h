#pragma once
// Drop data as the item panel (tag -1) or a dock's table (its id) writes it.
#include "mainwindow/itempaneldrag.h"

#include <QMimeData>

#include <memory>

inline std::unique_ptr<QMimeData> NewItemDropData(qint64 nTag, qint64 nSimulationId, const QVector<qint64>& qIds,
                                                  const QVector<qint64>& qMasks)
{
    SItemPanelDrag sDrag;
    sDrag.m_nTag = nTag;
    sDrag.m_nViewId = 1;
    sDrag.m_nSimulationId = nSimulationId;
    sDrag.m_qItemIds = qIds;
    sDrag.m_qMasks = qMasks;
    auto pMime = std::make_unique<QMimeData>();
    pMime->setData(ItemPanelDragFormat(), WriteItemListDrag(sDrag));
    return pMime;
}
