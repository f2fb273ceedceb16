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
    // -1 from an item panel; a dock's table writes its own table id.
    qint64 m_nTag = -1;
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

// The same payload as the item lists of the docks' tables pass it: any tag
// (the caller decides which it takes), and the selectable ids optional (a
// table writes none). False, with sDrag left empty, for data cut short, a
// count beyond the data, a mask list that is not as long as the id list, or
// selectable ids that are not.
bool ReadItemListDrag(const QMimeData* pMime, SItemPanelDrag& sDrag);
// The payload a dock's table writes: tag, view, simulation, ids and masks.
QByteArray WriteItemListDrag(qint64 nTag, qint64 nViewId, qint64 nSimulationId, const QVector<qint64>& qItemIds,
                             const QVector<qint64>& qMasks);
