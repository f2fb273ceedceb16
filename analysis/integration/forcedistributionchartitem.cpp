/*
 * Adds force-distribution sources to a scatter chart, one new filter per surface that can
 * integrate forces. DecodeMimeData picks such surfaces from a drag, and AddDataFromSelectables
 * builds the filters and sources. For each surface the order is: make the filter, settle its
 * columns, preset it, add the source, then add the surface; calculation waits until all are in
 * place. Dialogs and presets may delete filters or the item itself, so filters are kept by id and
 * looked up again.
 */
#include "analysis/integration/forcedistributionchartitem.h"

#include "analysis/analysiskinds.h"
#include "analysis/analysisservices.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafiltermanager.h"
#include "analysis/integration/forcedistributiondatafilter.h"
#include "mainwindow/itempaneldrag.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"

#include <QPointer>

namespace {

struct SForceDistributionChartKind
{
    SForceDistributionChartKind()
    {
        // Item code 5; it must equal the m_nType set in the constructor.
        AnalysisKinds::SetItemFactory(5, [](qint64) -> CAnalyzeItem* { return new CForceDistributionChartItem; });
    }
};
const SForceDistributionChartKind g_qForceDistributionChartKind;

CForceDistributionDataFilter* DistributionChartFilter(qint64 nFilterId)
{
    // Null both for an unknown id and for a filter of another kind, so callers need a single test.
    return qobject_cast<CForceDistributionDataFilter*>(CDataFilterManager::Instance()->GetFilter(nFilterId));
}

// A source of the chart whose columns and coordinate variables later
// surfaces of the same view and simulation take over.
struct SDistributionChartSource
{
    qint64 m_nFilterId = -1;
    QVector<qint64> m_qColumns;
    QVector<qint64> m_qCoordinates;
};

} // namespace

CForceDistributionChartItem::CForceDistributionChartItem() : CScatter2DItem(false)
{
    // Set before the rows are made and the item is registered, so both steps already meet code 5.
    m_nType = 5;
    SetSupportedDataFilterTypeList(QVector<qint64>());
    CScatter2DItem::CreateProperties();
    CAnalyzeItemManager::Instance()->Register(this, -1);
}

CForceDistributionChartItem::~CForceDistributionChartItem() = default;

QVector<qint64> CForceDistributionChartItem::DecodeMimeData(const QMimeData* pMime)
{
    QVector<qint64> qIds;
    SItemPanelDrag sDrag;
    if (!ReadItemPanelDrag(pMime, sDrag) || sDrag.m_qItemIds.isEmpty())
        return qIds;
    const CSelectableManager* pSelectables = CSelectableManager::Instance();
    for (qint64 nId : sDrag.m_qSelectableIds) {
        // Looked up within the view and simulation named by the drag; ids that give no surface
        // there are left out.
        const ISelectable* p = pSelectables->GetSelectable(sDrag.m_nViewId, sDrag.m_nSimulationId, nId);
        if (p && p->CanIntegrateForce())
            qIds.append(nId);
    }
    return qIds;
}

void CForceDistributionChartItem::AddDataFromSelectables(const QVector<qint64>& qSelectableIds, int)
{
    if (qSelectableIds.isEmpty())
        return;
    // Notes the sources present before this call. A filter used by several sources is noted once,
    // with the columns of its first source.
    QVector<SDistributionChartSource> qNoted;
    QVector<qint64> qMet;
    for (const CDataSource& q : m_qDataSources) {
        if (qMet.contains(q.m_nFilterId))
            continue;
        qMet.append(q.m_nFilterId);
        if (const CForceDistributionDataFilter* p = DistributionChartFilter(q.m_nFilterId))
            qNoted.append({q.m_nFilterId, q.m_qVariableIds.value(0), p->GetCoordinateVariables()});
    }

    // The dialogs and the modules' presets run code that may remove the item.
    const QPointer<CForceDistributionChartItem> pAlive(this);
    QVector<qint64> qNew;
    for (qint64 nId : qSelectableIds) {
        const ISelectable* pSelectable = CSelectableManager::Instance()->GetSelectable(-1, -1, nId);
        if (!pSelectable || !pSelectable->CanIntegrateForce())
            continue;
        // Copied out now, because the surface may be gone after the dialog has run.
        const qint64 nSimulationId = pSelectable->GetSimulationId();
        const qint64 nViewId = pSelectable->GetViewId();
        const qint64 nSelectableId = pSelectable->GetId();
        const QString sName = QString("%1 %2").arg(pSelectable->GetColumnText(0), pSelectable->GetColumnText(1));

        QVector<qint64> qColumns, qCoordinates;
        // Walks backwards so that the newest match wins: with two noted sources of the same view
        // and simulation, the second one gives the columns.
        for (int i = qNoted.size() - 1; i >= 0; --i) {
            const CDataFilter* p = DistributionChartFilter(qNoted[i].m_nFilterId);
            if (p && p->GetViewId() == nViewId && p->GetSimulationId() == nSimulationId) {
                qColumns = qNoted[i].m_qColumns;
                qCoordinates = qNoted[i].m_qCoordinates;
                break;
            }
        }

        // Made before the question is asked, since AskForColumns needs a filter id to work on.
        auto* pFilter = new CForceDistributionDataFilter(nSimulationId, nViewId, true);
        const qint64 nFilterId = pFilter->GetId();
        if (qColumns.isEmpty()) {
            qColumns = AskForColumns(nFilterId, QVector<qint64>());
            if (!pAlive)
                return;
            // No columns chosen: the new filter is taken away again and the next surface gets its
            // turn.
            if (qColumns.isEmpty()) {
                CDataFilterManager::Instance()->RemoveFilter(nFilterId);
                continue;
            }
            // Later surfaces of this call reuse the columns without asking. The empty coordinate
            // list leaves their coordinates to the preset.
            qNoted.append({nFilterId, qColumns, QVector<qint64>()});
        }
        AnalysisServices::PresetFilter(nSimulationId, nFilterId);
        // The preset may have removed the filter, so the old pointer is not used again.
        pFilter = DistributionChartFilter(nFilterId);
        if (!pAlive)
            return;
        if (!pFilter)
            continue;
        // After the preset, so that the coordinates taken over replace the preset ones.
        if (!qCoordinates.isEmpty())
            pFilter->SetCoordinateVariables(qCoordinates);
        CDataSource qSource(m_nId, nFilterId);
        qSource.SetVariableIds(qColumns, 0);
        // A refused source would leave a filter that nothing plots, so the filter is removed as
        // well.
        if (AddDataSource(qSource) < 0) {
            CDataFilterManager::Instance()->RemoveFilter(nFilterId);
            continue;
        }
        pFilter->AddSelectable(nSelectableId);
        pFilter->SetPropertyString("Name", sName);
        qNew.append(nFilterId);
    }
    // Ids are looked up once more, because a filter added early in the loop may have gone during a
    // later dialog.
    for (qint64 nFilterId : qNew) {
        if (CForceDistributionDataFilter* p = DistributionChartFilter(nFilterId)) {
            p->CalculateAll();
            p->UpdateBoundarySelectable();
        }
    }
}
