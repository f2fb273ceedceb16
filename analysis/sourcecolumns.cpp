/*
 * Helpers for choosing a source's columns in a dialog and for finding the sources that can take
 * over the same choice.
 */
#include "analysis/sourcecolumns.h"

#include "analysis/analysisdialogs.h"
#include "analysis/analyzeitem.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"

bool SourceColumns::Choose(CAnalyzeItem* pItem, int nIndex, QVector<qint64>& qColumns)
{
    const CDataSource* pSource = pItem->GetDataSource(nIndex);
    if (!pSource)
        return false;
    // The current columns go into the dialog and the chosen ones come back in the same list, so
    // callers use it only after a true result.
    qColumns = pSource->m_qVariableIds.value(0);
    if (!AnalysisDialogs()->SelectColumns(QObject::tr("Select data coordinates"), pSource->m_nFilterId,
                                          pItem->UsesPlottableColumnsOnly(), pItem->GetId(), qColumns))
        return false;
    // The source list may have shrunk meanwhile: index 2 of three sources fails once one is
    // removed, as 2 < 2 is false.
    return nIndex < pItem->GetDataSourceCount();
}

QVector<int> SourceColumns::Alike(CAnalyzeItem* pItem, int nIndex)
{
    QVector<int> qAlike;
    CDataFilterManager* pFilters = CDataFilterManager::Instance();
    const CDataFilter* pReference = pFilters->GetFilter(pItem->GetDataSourceFilterId(nIndex));
    if (!pReference)
        return qAlike;
    for (int i = 0; i < pItem->GetDataSourceCount(); ++i) {
        const CDataFilter* pFilter = pFilters->GetFilter(pItem->GetDataSourceFilterId(i));
        // The source itself and sources whose filter is gone are left out.
        if (i != nIndex && pFilter && pFilter->GetType() == pReference->GetType() &&
            pFilter->GetSimulationId() == pReference->GetSimulationId())
            qAlike.append(i);
    }
    return qAlike;
}
