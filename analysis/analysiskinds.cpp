/*
 * Maps type codes to factory functions and calls them on request. One static struct holds three
 * hash tables and a single plane-cut factory, which all functions here share. The setters swap an
 * entry and hand back the old one, so a caller can install its own factory for a while and then
 * restore what was there; the Create functions look an entry up and call it.
 */
#include "analysis/analysiskinds.h"

#include <QHash>

namespace {

// The program's own kinds, by code.
struct SAnalysisKindTables
{
    QHash<int, AnalysisKinds::RestoredFilterFactory> m_qRestoredFilters;
    QHash<int, AnalysisKinds::SelectableFilterFactory> m_qSelectableFilters;
    AnalysisKinds::PlaneFilterFactory m_fPlaneFilter;
    QHash<int, AnalysisKinds::ItemFactory> m_qItems;
};

SAnalysisKindTables& AnalysisKindTables()
{
    // Built at first use, so a kind may register from a static initialiser in another source file
    // whatever the order of initialisation.
    static SAnalysisKindTables s_qTables;
    return s_qTables;
}

template <typename F> F SetKindEntry(QHash<int, F>& qTable, int nType, const F& fCreate)
{
    // The old entry is copied before the table changes. An unknown code gives an empty function,
    // and passing that back removes the entry: setting a factory for an unused code 7 returns
    // empty, and setting empty for 7 leaves it unused again.
    const F fPrevious = qTable.value(nType);
    if (fCreate)
        qTable.insert(nType, fCreate);
    else
        qTable.remove(nType);
    return fPrevious;
}

} // namespace

AnalysisKinds::RestoredFilterFactory AnalysisKinds::SetRestoredFilterFactory(int nType, const RestoredFilterFactory& fCreate)
{
    return SetKindEntry(AnalysisKindTables().m_qRestoredFilters, nType, fCreate);
}

AnalysisKinds::SelectableFilterFactory AnalysisKinds::SetSelectableFilterFactory(int nType, const SelectableFilterFactory& fCreate)
{
    return SetKindEntry(AnalysisKindTables().m_qSelectableFilters, nType, fCreate);
}

AnalysisKinds::PlaneFilterFactory AnalysisKinds::SetPlaneFilterFactory(const PlaneFilterFactory& fCreate)
{
    const PlaneFilterFactory fPrevious = AnalysisKindTables().m_fPlaneFilter;
    AnalysisKindTables().m_fPlaneFilter = fCreate;
    return fPrevious;
}

AnalysisKinds::ItemFactory AnalysisKinds::SetItemFactory(int nType, const ItemFactory& fCreate)
{
    return SetKindEntry(AnalysisKindTables().m_qItems, nType, fCreate);
}

CDataFilter* AnalysisKinds::CreateRestoredFilter(int nType, qint64 nViewId, qint64 nSimulationId, qint64 nItemId)
{
    // The factory is copied out of the table, so it stays valid even if it changes the table while
    // it runs. Calling an empty function would throw, hence the test; the factory's own result is
    // passed on unchanged.
    const RestoredFilterFactory f = AnalysisKindTables().m_qRestoredFilters.value(nType);
    return f ? f(nViewId, nSimulationId, nItemId) : nullptr;
}

CDataFilter* AnalysisKinds::CreateSelectableFilter(int nType, qint64 nSelectableId)
{
    const SelectableFilterFactory f = AnalysisKindTables().m_qSelectableFilters.value(nType);
    return f ? f(nSelectableId) : nullptr;
}

CDataFilter* AnalysisKinds::CreatePlaneFilter(qint64 nSimulationId, qint64 nViewId,
                                              const QVector<qint64>& qSelectableIds)
{
    const PlaneFilterFactory f = AnalysisKindTables().m_fPlaneFilter;
    return f ? f(nSimulationId, nViewId, qSelectableIds) : nullptr;
}

CAnalyzeItem* AnalysisKinds::CreateItem(int nType, qint64 nLinkedItemId)
{
    const ItemFactory f = AnalysisKindTables().m_qItems.value(nType);
    return f ? f(nLinkedItemId) : nullptr;
}
