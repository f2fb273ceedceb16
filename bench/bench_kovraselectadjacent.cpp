// "Select Adjacent" on a Kovra case of stacked box blocks: N zones of
// 2 x 2 x 2 points, block b from z = b to z = b + 1, read from a PLOT3D file
// through the grid manager as the program reads them, six faces each. One
// side face of the lowest block is selected; its column of coplanar side
// faces (N faces) is what the command selects. Measured: the simulation's
// SelectAdjacentFaces (faces found through the index of edge boxes) beside
// the plain all-pairs walk, which compares each grown face with every face
// of the view. Before timing, both must give the same selection in the same
// order, or the benchmark stops with an error.
//
//   build/bench/bench_kovraselectadjacent
//   build/bench/bench_kovraselectadjacent --benchmark_filter=/500

#include "grid/gridblockaccess.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/faceadjacency.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/simulationmanager.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr qint64 View = 1;

// A PLOT3D grid file (multi-block, framed records, 4-byte integers, doubles,
// native order) of the stacked blocks.
bool WriteStack(const QString& sFile, int nBlocks)
{
    QFile qFile(sFile);
    if (!qFile.open(QIODevice::WriteOnly))
        return false;
    QDataStream s(&qFile);
    s.setByteOrder(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QDataStream::LittleEndian
                                                                  : QDataStream::BigEndian);
    s << qint32(4) << qint32(nBlocks) << qint32(4) << qint32(12 * nBlocks);
    for (int b = 0; b < nBlocks; ++b)
        s << qint32(2) << qint32(2) << qint32(2);
    s << qint32(12 * nBlocks);
    for (int b = 0; b < nBlocks; ++b) {
        s << qint32(3 * 8 * 8);
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 2; ++k)
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        s << (a == 0 ? double(i) : (a == 1 ? double(j) : double(b + k)));
        s << qint32(3 * 8 * 8);
    }
    return s.status() == QDataStream::Ok && qFile.flush();
}

struct SStack
{
    QTemporaryDir qDir;
    CKovraSimulation* pSimulation = nullptr;
    qint64 nSimulation = -1;
    ISelectable* pSeed = nullptr;
    QString sError;

    explicit SStack(int nBlocks)
    {
        const QString sFile = qDir.filePath("stack.x");
        if (!WriteStack(sFile, nBlocks)) {
            sError = "cannot write the grid file";
            return;
        }
        pSimulation = new CKovraSimulation;
        nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, View);
        for (int b = 0; b < nBlocks; ++b) {
            const qint64 nId = pSimulation->CreateItem(0, 0, false, -1, -1, 0);
            auto* pZone = static_cast<CZone*>(pSimulation->FindItem(nId, -1));
            pZone->SetDimensions(IVector3D(2, 2, 2));
            pZone->SetString("Grid.AbsoluteFileName", sFile, QString());
            pZone->SetInt("Grid.FileIndex", b, -1);
            pZone->LoadGrid();
            pZone->CreateMainSelectable(-1);
            if (b == 0)
                for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesOfItem(View, nSimulation, nId, 64))
                    if (auto* pFace = dynamic_cast<CSurfaceSelectable*>(p))
                        if (pFace->GetFace() == 0)
                            pSeed = p;
        }
        if (!pSeed)
            sError = "no face to start from";
    }
    ~SStack()
    {
        if (nSimulation != -1)
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
    }

    void SelectSeed() const { CSelectableManager::Instance()->SelectSingle(View, nSimulation, pSeed); }
    QList<ISelectable*> Selection() const
    {
        return CSelectableManager::Instance()->GetSelectedSelectables(View, nSimulation, -1);
    }
    // The walk of the command with every face compared with every face.
    void SelectPairwise() const
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        const QList<ISelectable*> qSelected = pManager->GetSelectedSelectables(View, nSimulation, 64);
        const QList<ISelectable*> qFaces = pManager->GetSelectablesByMask(View, nSimulation, 64, false);
        pManager->SetSelection(View, nSimulation, GrowAdjacentFacesPairwise(qSelected, qFaces));
    }
    // Both walks once; the error when they differ.
    void Check()
    {
        if (!sError.isEmpty())
            return;
        SelectSeed();
        pSimulation->SelectAdjacentFaces(View);
        const QList<ISelectable*> qIndexed = Selection();
        SelectSeed();
        SelectPairwise();
        if (Selection() != qIndexed)
            sError = "the indexed walk differs from the all-pairs walk";
        else if (qIndexed.size() != pSimulation->GetItems(0).size())
            sError = "the column of side faces was not selected whole";
    }
};

// One case per block count, made on first use and kept until main ends.
std::map<int, std::unique_ptr<SStack>>& Stacks()
{
    static std::map<int, std::unique_ptr<SStack>> s_qStacks;
    return s_qStacks;
}

SStack& Stack(int nBlocks)
{
    std::unique_ptr<SStack>& p = Stacks()[nBlocks];
    if (!p) {
        p.reset(new SStack(nBlocks));
        p->Check();
    }
    return *p;
}

void RunSelect(benchmark::State& state, bool bIndexed)
{
    SStack& s = Stack(int(state.range(0)));
    if (!s.sError.isEmpty()) {
        state.SkipWithError(s.sError.toUtf8().constData());
        return;
    }
    qint64 nSelected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.SelectSeed();
        state.ResumeTiming();
        if (bIndexed)
            s.pSimulation->SelectAdjacentFaces(View);
        else
            s.SelectPairwise();
        state.PauseTiming();
        nSelected = s.Selection().size();
        state.ResumeTiming();
    }
    state.counters["faces"] = double(6 * state.range(0));
    state.counters["selected"] = double(nSelected);
}

void BM_SelectAdjacentFaces(benchmark::State& state)
{
    RunSelect(state, true);
}
BENCHMARK(BM_SelectAdjacentFaces)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AllPairsWalk(benchmark::State& state)
{
    RunSelect(state, false);
}
BENCHMARK(BM_AllPairsWalk)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    InstallGridServices();
    InstallSelectableServices();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Stacks().clear();
    return 0;
}
