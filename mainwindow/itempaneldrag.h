#pragma once
// The payload of selectable rows dragged out of an item panel: qint64 tag -1,
// qint64 view id, qint64 simulation id, then three parallel QVector<qint64>
// lists (owner item ids, masks, selectable ids), in a Qt data stream under
// the item-view MIME type. The lists of the docks (the zone dock's
// surface-cut tree) drag the same payload under tag 0. Drag data can come
// from any program, so it is read defensively: a wrong tag, a list count
// beyond the data, lists of different lengths or data cut short give nothing
// at all.

#include <QVector>

class QMimeData;

struct SItemPanelDrag
{
    // ItemPanelDragSource or DockListDragSource.
    qint64 m_nSource = -1;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    QVector<qint64> m_qItemIds;
    QVector<qint64> m_qMasks;
    QVector<qint64> m_qSelectableIds;
};

// The tags of the two writers.
constexpr qint64 ItemPanelDragSource = -1;
constexpr qint64 DockListDragSource = 0;

// The MIME type both the panel and its readers use.
const char* ItemPanelDragFormat();
// False, with sDrag left empty, unless the data holds one complete payload
// of the item panel.
bool ReadItemPanelDrag(const QMimeData* pMime, SItemPanelDrag& sDrag);
// The same for a payload of either writer; m_nSource tells which.
bool ReadItemDrag(const QMimeData* pMime, SItemPanelDrag& sDrag);
// New drag data (owned by the caller) holding the payload under its tag.
QMimeData* NewItemDragData(const SItemPanelDrag& sDrag);
