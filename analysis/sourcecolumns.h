#pragma once
// What the items' "SelectData" and "UnifyData" actions share: the column
// dialog over one data source, and the data sources whose filter is of the
// same kind and simulation as another's.

#include <QVector>

class CAnalyzeItem;

namespace SourceColumns {

// The column dialog over data source nIndex, starting from its first column
// list; false when it is cancelled or the source is gone afterwards (the
// dialog runs an event loop).
bool Choose(CAnalyzeItem* pItem, int nIndex, QVector<qint64>& qColumns);
// The other data sources whose filter has the kind and simulation of the
// filter of source nIndex, in order; none when that filter is gone.
QVector<int> Alike(CAnalyzeItem* pItem, int nIndex);

} // namespace SourceColumns
