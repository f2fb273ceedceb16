// Feeds arbitrary bytes to the analysis loads: the first two bytes give the
// length of the filter bytes, the rest are the item bytes. One test filter
// and one test item are registered before each load, and the test kinds can
// be made from records over the one open simulation: id 1 in view 1,
// identity "sim", with the item 1.
// Whatever the bytes, the loads must neither crash nor allocate what a count
// claims, and every data source left must draw from a registered filter.
#include "core/item.h"
#include "simulation/simulationmanager.h"
#include "tests/support/testanalysis.h"
#include "tests/support/testsimulation.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class CFuzzSimulation : public CTestSimulation
{
public:
    QByteArray GetIdentity() const override { return "sim"; }
    bool MatchesIdentity(const QByteArray& q) const override { return q == GetIdentity(); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    // An input touches some 15,000 coverage features, and with libFuzzer's
    // entropic schedule a quarter of the time went to updating the frequency
    // of each after every input. The plain schedule is used unless the
    // command line chooses one.
    static std::vector<char*> s_qArguments(*pArgv, *pArgv + *pArgc);
    static char s_szPlainSchedule[] = "-entropic=0";
    bool bChosen = false;
    for (int i = 1; i < *pArgc; ++i)
        bChosen = bChosen || std::strncmp((*pArgv)[i], "-entropic=", 10) == 0;
    if (!bChosen) {
        s_qArguments.insert(s_qArguments.begin() + 1, s_szPlainSchedule);
        s_qArguments.push_back(nullptr);
        *pArgc = int(s_qArguments.size()) - 1;
        *pArgv = s_qArguments.data();
    }
    static QCoreApplication s_qApplication(*pArgc, *pArgv);
    static CTestAnalysisKinds s_qKinds;
    auto* pSimulation = new CFuzzSimulation;
    pSimulation->SetName("Fuzz");
    if (CSimulationManager::Instance()->AddSimulation(pSimulation, 1) != 1)
        std::abort();
    auto* pItem = new CItem;
    pItem->SetType(0);
    pSimulation->AddItem(pItem, 1);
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
