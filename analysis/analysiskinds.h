#pragma once
// The tables by which the analysis framework makes filters and items of the
// kinds it knows by code: a data filter again from its saved record, a data
// filter over a dropped selectable or over a plane cut of several, and an
// analysis item of a type code. Each kind of the program joins its table
// here; tests add kinds of their own the same way. A factory that is unset
// leaves that code without a kind.

#include <QVector>

#include <functional>

class CAnalyzeItem;
class CDataFilter;

namespace AnalysisKinds {

// A saved filter of one type code made again over the view, simulation and
// item that its record resolved to; the filter registers itself.
using RestoredFilterFactory = std::function<CDataFilter*(qint64 nViewId, qint64 nSimulationId, qint64 nItemId)>;
// A filter over one selectable, registered.
using SelectableFilterFactory = std::function<CDataFilter*(qint64 nSelectableId)>;
// A plane-cut filter over several selectables of one simulation and view, registered.
using PlaneFilterFactory =
    std::function<CDataFilter*(qint64 nSimulationId, qint64 nViewId, const QVector<qint64>& qSelectableIds)>;
// An analysis item of one type code, registered; nLinkedItemId is the chart
// that a work table mirrors, -1 for every other kind.
using ItemFactory = std::function<CAnalyzeItem*(qint64 nLinkedItemId)>;

// Each returns the factory it replaces; an empty function removes the kind.
RestoredFilterFactory SetRestoredFilterFactory(int nType, const RestoredFilterFactory& fCreate);
SelectableFilterFactory SetSelectableFilterFactory(int nType, const SelectableFilterFactory& fCreate);
PlaneFilterFactory SetPlaneFilterFactory(const PlaneFilterFactory& fCreate);
ItemFactory SetItemFactory(int nType, const ItemFactory& fCreate);

// Null when the code has no kind.
CDataFilter* CreateRestoredFilter(int nType, qint64 nViewId, qint64 nSimulationId, qint64 nItemId);
CDataFilter* CreateSelectableFilter(int nType, qint64 nSelectableId);
CDataFilter* CreatePlaneFilter(qint64 nSimulationId, qint64 nViewId, const QVector<qint64>& qSelectableIds);
CAnalyzeItem* CreateItem(int nType, qint64 nLinkedItemId);

} // namespace AnalysisKinds
