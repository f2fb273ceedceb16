#pragma once
// The payload of item rows dragged out of an item panel or out of a dock's
// item table: qint64 tag, qint64 view id, qint64 simulation id, then the
// parallel QVector<qint64> lists of owner item ids and masks and, from the
// item panel, of selectable ids, in a Qt data stream under the item-view
// MIME type. The item panel's tag is -1; a dock's table writes its own id.
// Drag data can come from any program, so it is read defensively: a list
// count beyond the data, lists of different lengths or data cut short give
// nothing at all.

#include <QVector>

class QByteArray;
class QMimeData;

struct SItemPanelDrag
{
    // ItemPanelDragSource from an item panel; a dock's table writes its own id.
    qint64 m_nTag = -1;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    QVector<qint64> m_qItemIds;
    QVector<qint64> m_qMasks;
    QVector<qint64> m_qSelectableIds;
};

// The tag of the item panel, and the one a dock's list of items writes when
// it has no table id of its own.
constexpr qint64 ItemPanelDragSource = -1;
constexpr qint64 DockListDragSource = 0;

// The MIME type both the panel and its readers use.
const char* ItemPanelDragFormat();
// False, with sDrag left empty, unless the data holds one complete payload
// of the item panel (its tag, and selectable ids for every item).
bool ReadItemPanelDrag(const QMimeData* pMime, SItemPanelDrag& sDrag);
// The same payload with any tag (the caller decides which it takes) and the
// selectable ids optional (a table writes none). False, with sDrag left
// empty, for data cut short, a count beyond the data, a mask list that is
// not as long as the id list, or selectable ids that are not.
bool ReadItemListDrag(const QMimeData* pMime, SItemPanelDrag& sDrag);
// The payload of sDrag; the selectable ids are written only when there are any.
QByteArray WriteItemListDrag(const SItemPanelDrag& sDrag);
// New drag data (owned by the caller) holding that payload.
QMimeData* NewItemDragData(const SItemPanelDrag& sDrag);
