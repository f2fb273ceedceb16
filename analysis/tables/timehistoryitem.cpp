/*
 * Turns surfaces dragged from the item panel into the one data source of a time-history plot. A
 * drop passes through DecodeMimeData, which keeps the ids that can be probed, to
 * AddDataFromSelectables, which swaps the old source and filter for a new filter over the first
 * id. Items, filters, surfaces and simulations are looked up by id in their managers. The chart
 * settings are property rows made in CreateProperties, and the widget reads them by the same
 * names.
 */
#include "analysis/tables/timehistoryitem.h"

#include "analysis/analysiskinds.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/chartaxisrows.h"
#include "analysis/datafiltermanager.h"
#include "analysis/planeintersector.h"
#include "analysis/tables/timehistorydatafilter.h"
#include "analysis/tables/timehistorywidget.h"
#include "core/nametables.h"
#include "core/userprompt.h"
#include "mainwindow/itempaneldrag.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QColor>
#include <QPoint>

namespace {

// Zones of the Kovra module (module 0) carry this bit in their mask; they
// are not surfaces to probe.
constexpr qint64 g_nKovraZoneMaskBit = 0x80;

// Exists for its constructor's side effect: the constant below registers the factory for item kind
// 6 during static initialization, before an item of that kind is asked for.
struct STimeHistoryItemKinds
{
    STimeHistoryItemKinds()
    {
        // The factory ignores its id argument; the item gets its id by registering itself.
        AnalysisKinds::SetItemFactory(6, [](qint64) -> CAnalyzeItem* { return new CTimeHistoryItem(true); });
    }
};
const STimeHistoryItemKinds g_qTimeHistoryItemKinds;

// An open simulation with at least two stored times.
bool HasTransientTimes(const ISimulation* pSimulation)
{
    // The null test comes first, so callers can pass the result of a simulation lookup unchecked.
    // One stored time gives false, two give true.
    return pSimulation && pSimulation->GetTimeCount() >= 2;
}

} // namespace

CTimeHistoryItem::CTimeHistoryItem(bool bRegister) : CAnalyzeItem(6)
{
    m_bOwnSourceRowsOnly = true;
    // 8 is also the filter type that DropMimeData passes on.
    SetSupportedDataFilterTypeList({8});
    // The qualified call makes plain that this class's version runs, as virtual dispatch in a
    // constructor goes no further down. The rows exist before Register makes the item known to
    // others.
    CTimeHistoryItem::CreateProperties();
    if (bRegister)
        CAnalyzeItemManager::Instance()->Register(this, -1);
}

CTimeHistoryItem::~CTimeHistoryItem() = default;

void CTimeHistoryItem::CreateProperties()
{
    CAnalyzeItem::CreateProperties();
    ChartAxisRows::AddLabelRows(*this, "Time History", "Physical Time", "Value");
    // For "X" this gives the group "X Axis" and the row "LockX". The widget reads the rows under
    // these names, so a renamed row must be renamed there too.
    for (const QString& sAxis : {QString("X"), QString("Y")}) {
        ChartAxisRows::AddRangeRows(*this, sAxis);
        SetProperty(CDataProperty(QString("%1 Axis").arg(sAxis), "Lock" + sAxis, "Lock Range", 7, "0"));
    }
    SetProperty(CDataProperty("Display", "Theme", "Theme", GetChartThemeNames(), QString()));
    SetProperty(CDataProperty("Display", "ShowLegend", "Show Legend", 7, "1"));
    SetProperty(CDataProperty("Display", "ShowGrid", "Show Grid", 7, "1"));
    SetProperty(CDataProperty("Display", "LineWidth", "Line Width", QPoint(1, 10), QString(), "2", false));
}

CAnalyzeItemWidget* CTimeHistoryItem::GetWidget(int nIndex)
{
    if (nIndex < 0 || nIndex >= WidgetCount)
        return nullptr;
    // Made on first request and reused afterwards. The widget finds its item through m_nId, so the
    // item must have its final id by then.
    if (!m_pWidgets[nIndex])
        m_pWidgets[nIndex] = new CTimeHistoryWidget(m_nId, nullptr);
    return m_pWidgets[nIndex];
}

void CTimeHistoryItem::ShowContextMenu() {}

QStringList CTimeHistoryItem::GetColumnRoleNames() const
{
    return {"Time", "Value"};
}

QPair<int, int> CTimeHistoryItem::GetColumnCountRange() const
{
    return qMakePair(2, 2);
}

bool CTimeHistoryItem::IsSingleDataSource() const
{
    return true;
}

void CTimeHistoryItem::OnDataSourcesChanged() {}

void CTimeHistoryItem::TriggerPropertyAction(const QString&) {}

QString CTimeHistoryItem::ItemName(const QString& sColumn0, const QString& sTypeText)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the surface's own
    // name stays as it is.
    return sTypeText.isEmpty() ? QString("Time History - %1").arg(sColumn0)
                               : QString("Time History - %1 - %2").arg(sColumn0, sTypeText);
}

void CTimeHistoryItem::AddDataFromSelectables(const QVector<qint64>& qSelectableIds, int)
{
    if (qSelectableIds.isEmpty())
        return;
    const qint64 nSelectableId = qSelectableIds.first();
    // Only the id is known here, so view and simulation are given as -1.
    const ISelectable* pSelectable = CSelectableManager::Instance()->GetSelectable(-1, -1, nSelectableId);
    if (!pSelectable)
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return;
    // Tested before anything is removed, so a refused surface leaves the present source and name
    // untouched.
    if (!HasTransientTimes(pSimulation)) {
        UserPrompt()->Warning(tr("Time History Plot"), tr("This simulation does not have transient data.\n"
                                                          "Time History Plot requires multiple time steps."));
        return;
    }
    // The name is put together before the sources are exchanged; pSelectable is not used after
    // this point, so it need not outlive the exchange.
    const QString sName = ItemName(pSelectable->GetColumnText(0),
                                   CTimeHistoryDataFilter::SourceTypeText(pSelectable, nSimulationId));

    // The old filter goes with its source; that is no reason for the item
    // (a single-source item) to delete itself.
    CDataFilterManager* pFilters = CDataFilterManager::Instance();
    disconnect(pFilters, &CDataFilterManager::SignalDataFilterDeleted, this, &CAnalyzeItem::SlotDataFilterDeleted);
    while (GetDataSourceCount() > 0)
        RemoveDataSource(0);
    // Reconnected only after the loop, so later filter deletions reach the item again.
    // UniqueConnection keeps the slot from being connected twice.
    connect(pFilters, &CDataFilterManager::SignalDataFilterDeleted, this, &CAnalyzeItem::SlotDataFilterDeleted,
            Qt::UniqueConnection);

    auto* pFilter = new CTimeHistoryDataFilter(nSelectableId, true);
    const qint64 nFilterId = pFilter->GetId();
    // The trailing filter-type column is no curve and is dropped. RefreshChart in the widget drops
    // it the same way before it compares its list with this one, so both places must agree.
    QList<qint64> qColumns = pFilter->GetColumnIds();
    if (!qColumns.isEmpty() && qColumns.last() == CDataFilter::FilterTypeColumn)
        qColumns.removeLast();
    CDataSource qSource(m_nId, nFilterId);
    qSource.SetVariableIds(qColumns.toVector(), 0);
    // A negative result means the source was not added. The new filter then has no user and is
    // removed, and the item keeps its name.
    if (AddDataSource(qSource) < 0) {
        pFilters->RemoveFilter(nFilterId);
        return;
    }
    SetName(sName);
    // The drop may have closed the simulation meanwhile.
    if (ISimulation* pOpen = CSimulationManager::Instance()->GetSimulation(nSimulationId))
        pOpen->UpdateViews();
}

bool CTimeHistoryItem::CreateDataSourceProperties(CDataSource& qSource)
{
    const bool bResult = CAnalyzeItem::CreateDataSourceProperties(qSource);
    CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(qSource.m_nFilterId);
    // The cast gives null for a missing filter as well as for one of another kind; both keep the
    // base rows unchanged.
    if (qobject_cast<CTimeHistoryDataFilter*>(pFilter)) {
        for (const char* pRow : {"Name", "SelectData", "UnifyData"})
            qSource.GetProperty(pRow).SetBool("IsHiddenData", true, false);
        qSource.SetPropertyString("IsVisible", "1");
        // The colour is stored as text: 0, 170, 255 becomes "#00aaff".
        pFilter->SetPropertyString("Color", QColor(0, 170, 255).name());
        pFilter->SetPropertyString("IsVisible", "1");
    }
    return bResult;
}

// Ids keep the order of the drag, which decides the surface used, as only the first is taken. Data
// that is no item-panel drag gives an empty list, and so does a drag without a usable surface;
// CanDropMimeData then refuses it.
QVector<qint64> CTimeHistoryItem::DecodeMimeData(const QMimeData* pMime)
{
    SItemPanelDrag sDrag;
    if (!ReadItemPanelDrag(pMime, sDrag))
        return QVector<qint64>();
    QVector<qint64> qIds;
    for (qint64 nId : sDrag.m_qSelectableIds) {
        const ISelectable* pSelectable =
            CSelectableManager::Instance()->GetSelectable(sDrag.m_nViewId, sDrag.m_nSimulationId, nId);
        if (!pSelectable)
            continue;
        const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(pSelectable->GetSimulationId());
        // This also drops a surface whose simulation is not found, so pSimulation is not null
        // below.
        if (!HasTransientTimes(pSimulation))
            continue;
        // The bit is tested for module 0 only; masks of other modules are not judged by it.
        if (pSimulation->GetModuleId() == 0 && (pSelectable->GetMask() & g_nKovraZoneMaskBit))
            continue;
        // A coordinate surface is judged by its cut points alone, not by its drawables. Without a
        // cut there is nothing a probe could be placed on.
        if (const auto* pSurface = dynamic_cast<const CCoordinateSurfaceSelectable*>(pSelectable)) {
            const CPlaneIntersector* pCut = pSurface->GetPlaneIntersector();
            if (!pCut || pCut->m_Points.isEmpty())
                continue;
        } else if (pSelectable->GetDrawables(false).isEmpty()) {
            continue;
        }
        qIds.append(nId);
    }
    return qIds;
}

bool CTimeHistoryItem::CanDropMimeData(const QMimeData* pMime)
{
    return !DecodeMimeData(pMime).isEmpty();
}

void CTimeHistoryItem::DropMimeData(const QMimeData* pMime)
{
    // Decoded anew at the drop, so the surfaces are checked as they are now and not as they were
    // during the drag.
    const QVector<qint64> qIds = DecodeMimeData(pMime);
    if (!qIds.isEmpty())
        AddDataFromSelectables(qIds, 8);
}
