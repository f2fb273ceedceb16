#pragma once
// The payload of selectable rows dragged out of an item panel: qint64 tag -1,
// qint64 view id, qint64 simulation id, then three parallel QVector<qint64>
// lists (owner item ids, masks, selectable ids), in a Qt data stream under
// the item-view MIME type. Drag data can come from any program, so it is read
// defensively: a wrong tag, a list count beyond the data, lists of different
// lengths or data cut short give nothing at all.

#include <QVector>

class QMimeData;

struct SItemPanelDrag
{
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    QVector<qint64> m_qItemIds;
    QVector<qint64> m_qMasks;
    QVector<qint64> m_qSelectableIds;
};

// The MIME type both the panel and its readers use.
const char* ItemPanelDragFormat();
// False, with sDrag left empty, unless the data holds one complete payload.
bool ReadItemPanelDrag(const QMimeData* pMime, SItemPanelDrag& sDrag);
