/*
 * Turns surfaces into the data sources of an integration table. Surface ids come from a drag
 * payload or straight from a caller, are tested against the capability that the item's filter kind
 * asks for, and end up in a filter matching their view and simulation. A filter the item already
 * uses is preferred to a new one. Filters are held by the filter manager and named here by id, so
 * the code looks them up again rather than keeping pointers across calls. A static object hooks
 * the table types into the item factories as the program loads.
 */
#include "analysis/integration/integrationtableitem.h"

#include "analysis/analysiskinds.h"
#include "analysis/analysisservices.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafiltermanager.h"
#include "analysis/integration/integrationdatafilter.h"
#include "mainwindow/itempaneldrag.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"

namespace {

struct SIntegrationTableKinds
{
    SIntegrationTableKinds()
    {
        for (int nType : {1, 2, 3})
            AnalysisKinds::SetItemFactory(nType, [nType](qint64) -> CAnalyzeItem* {
                return new CIntegrationTableItem(nType);
            });
    }
};
const SIntegrationTableKinds g_qIntegrationTableKinds;

int IntegrationFilterTypeOfItem(int nType)
{
    // Type 1 gives 3 and type 3 gives 4; type 2, like any other value, falls through to 5.
    return nType == 1 ? 3 : (nType == 3 ? 4 : 5);
}

QString IntegrationColumnRow(int nColumn)
{
    return QString("Column%1").arg(nColumn);
}

CIntegrationDataFilter* IntegrationFilter(qint64 nFilterId)
{
    // The cast also gives null for a filter of another class, so callers test the result before
    // using it.
    return qobject_cast<CIntegrationDataFilter*>(CDataFilterManager::Instance()->GetFilter(nFilterId));
}

} // namespace

CIntegrationTableItem::CIntegrationTableItem(int nType)
    : CTableItem(false, nType)
    , m_nFilterType(IntegrationFilterTypeOfItem(nType))
{
    SetSupportedDataFilterTypeList(QVector<qint64>());
    CIntegrationTableItem::CreateProperties();
    // Registration comes last, when the property rows already exist.
    CAnalyzeItemManager::Instance()->Register(this, -1);
}

CIntegrationTableItem::~CIntegrationTableItem() = default;

void CIntegrationTableItem::CreateProperties()
{
    CTableItem::CreateProperties();
    for (int c = 0; c < MaxColumnCount; ++c)
        GetProperty(IntegrationColumnRow(c)).SetBool("IsHiddenData", true, false);
}

bool CIntegrationTableItem::IsCapable(const ISelectable* pSelectable) const
{
    // Null is refused here, so callers may pass a lookup result unchecked. Filter kind 3 asks for
    // scalar integration, the other two kinds for force integration.
    return pSelectable && (m_nFilterType == 3 ? pSelectable->CanIntegrateScalar() : pSelectable->CanIntegrateForce());
}

bool CIntegrationTableItem::CreateDataSourceProperties(CDataSource& qSource)
{
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(qSource.m_nFilterId);
    const QList<qint64> qColumns = pFilter ? pFilter->GetColumnIds() : QList<qint64>();
    // The columns are set before the base class builds the source's rows. A source whose filter is
    // not found gets an empty list.
    qSource.SetVariableIds(QVector<qint64>(qColumns.begin(), qColumns.end()), 0);
    const bool bResult = CTableItem::CreateDataSourceProperties(qSource);
    qSource.GetProperty("SelectData").SetBool("IsHiddenData", true, false);
    qSource.GetProperty("UnifyData").SetBool("IsHiddenData", true, false);
    for (int c = 0; c < MaxColumnCount; ++c)
        qSource.GetProperty(IntegrationColumnRow(c)).SetBool("IsHiddenData", true, false);
    return bResult;
}

QVector<qint64> CIntegrationTableItem::DecodeMimeData(const QMimeData* pMime)
{
    QVector<qint64> qIds;
    SItemPanelDrag sDrag;
    // A payload without item ids is refused even if it carries surface ids.
    if (!ReadItemPanelDrag(pMime, sDrag) || sDrag.m_qItemIds.isEmpty())
        return qIds;
    const CSelectableManager* pSelectables = CSelectableManager::Instance();
    for (qint64 nId : sDrag.m_qSelectableIds)
        if (IsCapable(pSelectables->GetSelectable(sDrag.m_nViewId, sDrag.m_nSimulationId, nId)))
            qIds.append(nId);
    return qIds;
}

void CIntegrationTableItem::AddDataFromSelectables(const QVector<qint64>& qSelectableIds, int)
{
    if (qSelectableIds.isEmpty())
        return;
    QVector<qint64> qFilterIds;
    for (const CDataSource& q : m_qDataSources)
        if (!qFilterIds.contains(q.m_nFilterId) && IntegrationFilter(q.m_nFilterId))
            qFilterIds.append(q.m_nFilterId);

    QVector<qint64> qTouched;
    for (qint64 nId : qSelectableIds) {
        // The ids may span several views and simulations, so the lookup passes -1 for both and the
        // pair is read from the surface found.
        const ISelectable* pSelectable = CSelectableManager::Instance()->GetSelectable(-1, -1, nId);
        if (!IsCapable(pSelectable))
            continue;
        const qint64 nSimulationId = pSelectable->GetSimulationId();
        const qint64 nViewId = pSelectable->GetViewId();
        const qint64 nSelectableId = pSelectable->GetId();
        qint64 nFilterId = -1;
        for (qint64 nCandidate : qFilterIds) {
            const CDataFilter* p = IntegrationFilter(nCandidate);
            if (p && p->GetViewId() == nViewId && p->GetSimulationId() == nSimulationId) {
                nFilterId = nCandidate;
                break;
            }
        }
        if (nFilterId == -1) {
            CDataFilter* pNew = AnalysisKinds::CreateRestoredFilter(m_nFilterType, nViewId, nSimulationId, -1);
            if (!pNew)
                continue;
            // The filter is registered before a data source refers to its id. If the source is
            // refused, the filter is removed again, so none is left behind without a source.
            CDataFilterManager::Instance()->Register(pNew);
            nFilterId = pNew->GetId();
            if (AddDataSource(CDataSource(m_nId, nFilterId)) < 0) {
                CDataFilterManager::Instance()->RemoveFilter(nFilterId);
                continue;
            }
            // Later surfaces of the same pair find the new filter in this list: of three such
            // surfaces, the first creates it and the other two join it.
            qFilterIds.append(nFilterId);
            AnalysisServices::PresetFilter(nSimulationId, nFilterId);
        }
        // The module's preset may have run code that removed the filter.
        CIntegrationDataFilter* pFilter = IntegrationFilter(nFilterId);
        if (!pFilter)
            continue;
        pFilter->AddSelectable(nSelectableId);
        if (!qTouched.contains(nFilterId))
            qTouched.append(nFilterId);
    }
    // Calculating after the loop costs one run per filter: five surfaces spread over two filters
    // give two runs, not five.
    for (qint64 nFilterId : qTouched)
        if (CIntegrationDataFilter* pFilter = IntegrationFilter(nFilterId))
            pFilter->CalculateAll();
}
