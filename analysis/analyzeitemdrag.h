#pragma once
// The payload of analysis items dragged out of the analysis data dock: in a
// Qt data stream under the item-view MIME type, qint64 tag -2, then the item
// ids as a list (quint32 count, one qint64 each; -1 for a dragged row that
// is no item). Drag data can come from anywhere, so it is read defensively.

#include <QVector>

class QMimeData;

// New drag data owned by the caller.
QMimeData* NewAnalyzeItemDrag(const QVector<qint64>& qItemIds);
// The first qint64 of an item-view payload; false when there is none.
bool ReadDragTag(const QMimeData* pMime, qint64& nTag);
// False, with the list empty, unless the data holds tag -2 and a complete list.
bool ReadAnalyzeItemDrag(const QMimeData* pMime, QVector<qint64>& qItemIds);
