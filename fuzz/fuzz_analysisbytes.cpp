// Feeds arbitrary bytes to the analysis loads: the first two bytes give the
// length of the filter bytes, the rest are the item bytes. One test filter
// and one test item are registered before each load, and the test kinds can
// be made from records. Whatever the bytes, the loads must neither crash nor
// allocate what a count claims, and the registries must stay consistent.
#include "analysis/analysisservices.h"
#include "tests/support/testanalysis.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

// The framework's calls outward, answered by one open simulation (id 1,
// identity "sim") with one item (id 1, key "item") in view 1.
QByteArray AnalysisServices::SimulationIdentity(qint64 nSimulationId)
{
    return nSimulationId == 1 ? QByteArray("sim") : QByteArray();
}
qint64 AnalysisServices::FindSimulationByIdentity(const QByteArray& qIdentity)
{
    return qIdentity == "sim" ? 1 : -1;
}
bool AnalysisServices::SimulationName(qint64 nSimulationId, QString& sName)
{
    sName = "Fuzz";
    return nSimulationId == 1;
}
QByteArray AnalysisServices::ItemKey(qint64 nSimulationId, qint64 nItemId)
{
    return nSimulationId == 1 && nItemId == 1 ? QByteArray("item") : QByteArray();
}
qint64 AnalysisServices::FindItemIdByKey(qint64 nSimulationId, const QByteArray& qKey)
{
    return nSimulationId == 1 && qKey == "item" ? 1 : -1;
}
QVector<qint64> AnalysisServices::ViewerIds()
{
    return {1};
}
bool AnalysisServices::FindSelectable(qint64, qint64, qint64, SSelectableFacts& sFacts)
{
    sFacts = SSelectableFacts();
    return false;
}
AnalysisServices::SSelectableFacts AnalysisServices::DescribeSelectable(const ISelectable*)
{
    return SSelectableFacts();
}
DVector3D AnalysisServices::SelectableBoundsMin(const QVector<qint64>&)
{
    return DVector3D(1, 1, 1);
}
DVector3D AnalysisServices::SelectableBoundsMax(const QVector<qint64>&)
{
    return DVector3D(0, 0, 0);
}
QObject* AnalysisServices::SelectableNotifier()
{
    return nullptr;
}
QObject* AnalysisServices::MainWindow()
{
    return nullptr;
}
int AnalysisServices::DefaultColormapIndex()
{
    return 17;
}

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    static QCoreApplication s_qApplication(*pArgc, *pArgv);
    static CTestAnalysisKinds s_qKinds;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    TestAnalysis::ClearRegistries();
    auto* pFilter = new CTestDataFilter(0, 1, 1, 1);
    pFilter->SetColumns({{5, {1, 2, 3}}});
    auto* pItem = new CTestAnalyzeItem(4);
    CDataSource qSource(pItem->GetId(), pFilter->GetId());
    qSource.SetVariableIds({-2, 5}, 0);
    pItem->AddDataSource(qSource);

    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    const int nFilterBytes = nSize >= 2 ? (uchar(qInput[0]) << 8 | uchar(qInput[1])) : 0;
    const QByteArray qFilters = qInput.mid(2, nFilterBytes);
    const QByteArray qItems = qInput.mid(2 + nFilterBytes);
    CDataFilterManager* pFilters = CDataFilterManager::Instance();
    pFilters->LoadFilters(qFilters, {1}, {1}, 1.7);
    CAnalyzeItemManager::Instance()->LoadItems(qItems, 1.7);

    // Every data source left draws from a registered filter, and the
    // registries save again.
    for (CAnalyzeItem* p : CAnalyzeItemManager::Instance()->GetItems())
        for (int i = 0; i < p->GetDataSourceCount(); ++i)
            if (!pFilters->GetFilter(p->GetDataSourceFilterId(i)))
                std::abort();
    pFilters->SaveFilters();
    CAnalyzeItemManager::Instance()->SaveItems();
    TestAnalysis::ClearRegistries();
    return 0;
}
