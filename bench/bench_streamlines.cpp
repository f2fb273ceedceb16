// Streamline tracing and the cell locator: the locator built over a grid of
// about 1,000,000 tetrahedra and 100,000 point queries (candidates, then the
// containing cell), and 1000 seeds traced on that grid and on a 200^3
// structured block, on the global thread pool. Where VTK is found, the same
// grid and seeds go through vtkStaticCellLocator (BuildLocator, FindCell)
// and vtkStreamTracer (RK4, a fifth of a cell per step) in the same run.
// Our traces run on one thread, then on the pool's default count; VTK's on
// one. Counters: us_per_point (wall time) and cpu_us_per_point (CPU time of
// all threads) per traced point. The closing comparisons are per point and
// per whole seed set, VTK (vorticity off, as we compute none) at its default
// step (a fifth of the cell's diagonal), at a fifth of an edge, and at our
// mean step length measured from our traced points (printed; the goal reads
// this "matched" line); our clock includes the context's preparation. The
// last line is the largest relative radius drift of our swirl lines
// against 1e-6.
// Run: build/bench/bench_streamlines (thread counts are printed).
//
// The traced lines can be kept and compared point for point:
// ORVIK_TRACE_SAVE=<file> writes them (file.block, file.tets);
// ORVIK_TRACE_REFERENCE=<file> compares them with lines saved so, e.g. by a
// build of an earlier tracer, and prints the largest distance between
// points of the same seed and step, and the seeds whose lines differ in
// length or in the cells passed.
#include "bench/benchcompare.h"
#include "core/item.h"
#include "core/threadpool.h"
#include "grid/blockgridaccess.h"
#include "grid/gridprecision.h"
#include "grid/unstructuredgrid.h"
#include "render/selectable/celllocator.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/streamlinetracer.h"
#include "simulation/block.h"
#include "simulation/simulation.h"
#include "simulation/zonesearch.h"
#include "solution/solutionprecision.h"
#include "solution/solutioncgns.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#ifdef ORVIK_BENCH_WITH_VTK
#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkDoubleArray.h>
#include <vtkGenericCell.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
// TBB, behind vtkSMPTools, uses Qt's emit keyword as a name.
#pragma push_macro("emit")
#undef emit
#include <vtkSMPTools.h>
#pragma pop_macro("emit")
#include <vtkStaticCellLocator.h>
#include <vtkStreamTracer.h>
#include <vtkUnstructuredGrid.h>
#endif

namespace {

constexpr int TetCubes = 55;      // 55^3 cubes x 6 = 998,250 tetrahedra
constexpr int Block = 200;        // nodes per side of the structured block
constexpr int Seeds = 1000;
constexpr int Queries = 100000;
constexpr int MaxSteps = 2000;

DVector3D Velocity(const DVector3D& p)
{
    // A swirl about the block's axis with a slow drift along it.
    return DVector3D(-(p.y - 0.5), p.x - 0.5, 0.1);
}

// The bench's simulation: one structured zone, searched by the blocks' own
// cell search.
class CBenchSimulation : public ISimulation, public IZoneSearch
{
public:
    CBenchSimulation() : ISimulation(1) {}
    qint64 CreateItem(qint64, qint64, bool, qint64, qint64, qint64) override { return -1; }
    CItem* Add(CItem* p)
    {
        InsertItem(p, -1, -1, 0);
        return p;
    }
    CItem* FindZoneAtPoint(int nRadius, CItem* pHint, qint64& nCell, const DVector3D& p, double) override
    {
        const qint64 nHint = nCell;
        nCell = -1;
        if (!m_pZone)
            return nullptr;
        const IVector3D n = m_sGrid.nDimensions;
        if (pHint && nHint >= 0) {
            const qint64 i = nHint % n.i, j = (nHint / n.i) % n.j, k = nHint / (n.i * n.j);
            const qint64 r = nRadius;
            nCell = CBlock::FindCellInGrid(m_sGrid, std::max<qint64>(i - r, 0), std::min(i + 2 + r, n.i - 1),
                                           std::max<qint64>(j - r, 0), std::min(j + 2 + r, n.j - 1),
                                           std::max<qint64>(k - r, 0), std::min(k + 2 + r, n.k - 1), p.x, p.y, p.z);
        }
        if (nCell < 0)
            nCell = CBlock::FindCellInGrid(m_sGrid, 0, n.i - 1, 0, n.j - 1, 0, n.k - 1, p.x, p.y, p.z);
        return nCell >= 0 ? m_pZone : nullptr;
    }
    CItem* m_pZone = nullptr;
    SBlockGrid m_sGrid;
};

std::unique_ptr<CUnstructuredGrid> g_pTets;
std::vector<qint64> g_qTetConnectivity;
std::unique_ptr<CGridDoublePrecision> g_pBlock;
std::vector<std::unique_ptr<ISolution>> g_qSolutions;
CBenchSimulation* g_pUnstructured = nullptr;
CBenchSimulation* g_pStructured = nullptr;

void BuildTets()
{
    const int n = TetCubes;
    const qint64 nNodes = qint64(n + 1) * (n + 1) * (n + 1);
    g_pTets.reset(new CUnstructuredGrid);
    g_pTets->AllocatePoints(nNodes);
    auto N = [n](int a, int b, int c) { return qint64((c * (n + 1) + b) * (n + 1) + a); };
    for (int c = 0; c <= n; ++c)
        for (int b = 0; b <= n; ++b)
            for (int a = 0; a <= n; ++a)
                g_pTets->SetPoint(N(a, b, c), DVector3D(double(a) / n, double(b) / n, double(c) / n));
    static const int s_nPaths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<qint64> q;
    q.reserve(size_t(n) * n * n * 24);
    for (int c = 0; c < n; ++c)
        for (int b = 0; b < n; ++b)
            for (int a = 0; a < n; ++a)
                for (const auto& nPath : s_nPaths) {
                    int v[3] = {0, 0, 0};
                    q.push_back(N(a, b, c));
                    for (int nAxis : nPath) {
                        v[nAxis] = 1;
                        q.push_back(N(a + v[0], b + v[1], c + v[2]));
                    }
                }
    const qint64 nCells = qint64(q.size() / 4);
    g_pTets->ResetCells(nCells);
    const qint64* pData = g_pTets->AddConnectivity(std::move(q));
    SUnstructuredCell* pCells = g_pTets->CellRecords();
    for (qint64 i = 0; i < nCells; ++i) {
        pCells[i].m_pNodes = pData + 4 * i;
        pCells[i].m_nNodeCount = 4;
        pCells[i].m_nElementType = 10; // TETRA_4
    }
    g_pTets->SetCellCount(nCells);
    g_qTetConnectivity.assign(pData, pData + 4 * nCells);
}

ISolution* TetComponent(int c)
{
    auto* p = new CSolutionCGNS;
    const qint64 n = g_pTets->GetHeldPointCount();
    p->SetValueCount(n);
    p->AllocateValues(n);
    std::vector<double> v(static_cast<size_t>(n));
    for (qint64 i = 0; i < n; ++i)
        v[size_t(i)] = Velocity(g_pTets->PointByIndex(i))[c];
    p->CopyValues(v.data(), n);
    g_qSolutions.emplace_back(p);
    return p;
}

ISolution* BlockComponent(int c)
{
    auto* p = new CSolutionDoublePrecision;
    const IVector3D n(Block, Block, Block);
    p->SetSource(QString(), 0, 0, n, IVector3D(1, 1, 1));
    p->AllocateValues(n.i * n.j * n.k);
    double* pValues = p->GetDoubleValues();
    for (qint64 i = 0; i < n.i * n.j * n.k; ++i)
        pValues[i] = Velocity(g_pBlock->PointByIndex(i))[c];
    g_qSolutions.emplace_back(p);
    return p;
}

void BuildWorld()
{
    BuildTets();
    g_pBlock.reset(new CGridDoublePrecision);
    const qint64 nb = Block;
    g_pBlock->SetSource(QString(), 0, IVector3D(nb, nb, nb), IVector3D(1, 1, 1), true);
    g_pBlock->AllocatePoints(nb * nb * nb);
    for (qint64 k = 0; k < nb; ++k)
        for (qint64 j = 0; j < nb; ++j)
            for (qint64 i = 0; i < nb; ++i)
                g_pBlock->SetPoint((k * nb + j) * nb + i, DVector3D(double(i) / (nb - 1), double(j) / (nb - 1),
                                                                    double(k) / (nb - 1)));
    g_pUnstructured = new CBenchSimulation;
    g_pUnstructured->SetId(1);
    g_pStructured = new CBenchSimulation;
    g_pStructured->SetId(2);
    auto* pZone = new CItem;
    pZone->SetType(0);
    pZone->SetDimensions(IVector3D(nb, nb, nb));
    g_pStructured->Add(pZone);
    g_pStructured->m_pZone = pZone;
    g_pStructured->m_sGrid.nDimensions = IVector3D(nb, nb, nb);
    g_pStructured->m_sGrid.pX = g_pBlock->GetCoordinateArray(0);
    g_pStructured->m_sGrid.pY = g_pBlock->GetCoordinateArray(1);
    g_pStructured->m_sGrid.pZ = g_pBlock->GetCoordinateArray(2);
    ISolution* pSolutions[2][3];
    for (int c = 0; c < 3; ++c) {
        pSolutions[0][c] = TetComponent(c);
        pSolutions[1][c] = BlockComponent(c);
    }
    SSelectableServices& s = SelectableServices();
    s.m_fnGetGrid = [pZone](qint64 nSimulation, qint64 nItem, qint64, double) -> IGrid* {
        if (nSimulation == 2 && nItem == pZone->GetId())
            return g_pBlock.get();
        return nullptr;
    };
    // Solutions are handed out for the variables 1, 2 and 3; the bench keeps them.
    s.m_fnGetSolution = [pSolutions](qint64 nVariable, qint64 nSimulation, qint64, double) -> ISolution* {
        if (nVariable < 1 || nVariable > 3)
            return nullptr;
        return pSolutions[nSimulation == 2 ? 1 : 0][nVariable - 1];
    };
}

std::vector<DVector3D> SeedPoints(int n, unsigned nSeed)
{
    std::mt19937 qRandom(nSeed);
    std::uniform_real_distribution<double> u(0.2, 0.8);
    std::vector<DVector3D> q;
    for (int i = 0; i < n; ++i)
        q.push_back(DVector3D(u(qRandom), u(qRandom), 0.1 + 0.3 * u(qRandom)));
    return q;
}

SCellLocator* NewLocator()
{
    auto* p = new SCellLocator;
    p->m_pGrid = g_pTets.get();
    p->m_nItemId = 7;
    return p;
}

void BM_LocatorBuild(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<SCellLocator> p(NewLocator());
        benchmark::DoNotOptimize(BuildCellLocator(*p));
    }
    state.counters["cells"] = double(g_pTets->GetCellCount());
}

void BM_LocatorQueries(benchmark::State& state)
{
    std::unique_ptr<SCellLocator> p(NewLocator());
    BuildCellLocator(*p);
    const std::vector<DVector3D> qPoints = SeedPoints(Queries, 3);
    CUnstructuredNodes sNodes;
    sNodes.Attach(g_pTets.get());
    std::vector<qint64> qCells;
    qint64 nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        for (const DVector3D& d : qPoints) {
            QueryCellTree(p->m_cellTree, d, qCells);
            for (qint64 c : qCells) {
                SHexCell h;
                qint64 nNodes[4];
                sNodes.CellNodeIds(c, nNodes, 4);
                const int nMap[8] = {0, 1, 2, 2, 3, 3, 3, 3};
                for (int m = 0; m < 8; ++m)
                    sNodes.Node(nNodes[nMap[m]], h.m_dCorners[m]);
                FillTrilinearCoefficients(h);
                double L[3] = {0, 0, 0}, w[8];
                if (InvertTrilinear(h, d, L, w)) {
                    ++nFound;
                    break;
                }
            }
        }
    }
    state.counters["found"] = double(nFound);
    state.counters["queries"] = double(qPoints.size());
}

double CpuSeconds(const timespec& a, const timespec& b)
{
    return double(b.tv_sec - a.tv_sec) + 1e-9 * double(b.tv_nsec - a.tv_nsec);
}

// Saves the lines, or compares them with saved ones (see the top).
void KeepOrCompareLines(const QVector<SLine>& qLines, const char* szKind)
{
    const QByteArray qSave = qgetenv("ORVIK_TRACE_SAVE");
    if (!qSave.isEmpty()) {
        QFile f(QString::fromLocal8Bit(qSave) + "." + szKind);
        if (f.open(QIODevice::WriteOnly)) {
            QDataStream s(&f);
            s << qint64(qLines.size());
            for (const SLine& q : qLines) {
                s << qint64(q.size());
                for (const SLinePoint& d : q)
                    s << d.first.x << d.first.y << d.first.z << d.second.first << d.second.second;
            }
        }
    }
    const QByteArray qReference = qgetenv("ORVIK_TRACE_REFERENCE");
    if (qReference.isEmpty())
        return;
    QFile f(QString::fromLocal8Bit(qReference) + "." + szKind);
    if (!f.open(QIODevice::ReadOnly)) {
        std::printf("%s: no reference lines\n", szKind);
        return;
    }
    QDataStream s(&f);
    qint64 nLines = 0;
    s >> nLines;
    double dLargest = 0.0;
    qint64 nPoints = 0, nLengths = 0, nCells = 0;
    for (qint64 l = 0; l < nLines && l < qLines.size(); ++l) {
        qint64 n = 0;
        s >> n;
        const SLine& q = qLines[int(l)];
        bool bCells = false;
        for (qint64 i = 0; i < n; ++i) {
            double x, y, z;
            qint64 nZone, nCell;
            s >> x >> y >> z >> nZone >> nCell;
            if (i >= q.size())
                continue;
            const DVector3D d = q[int(i)].first - DVector3D(x, y, z);
            dLargest = std::max(dLargest, std::sqrt(d.Dot(d)));
            bCells = bCells || q[int(i)].second != qMakePair(nZone, nCell);
            ++nPoints;
        }
        nLengths += n != q.size();
        nCells += bCells;
    }
    std::printf("%s against the reference: %lld lines (%lld here), %lld points compared, largest distance %.3g, "
                "%lld lines of another length, %lld lines through other cells\n",
                szKind, nLines, qint64(qLines.size()), nPoints, dLargest, nLengths, nCells);
}

void Trace(benchmark::State& state, bool bUnstructured)
{
    const IVector4D nIds(1, 2, 3, -1);
    SStructuredIntegrationContext sStructured;
    SUnstructuredIntegrationContext sUnstructured;
    std::unique_ptr<SCellLocator> pLocator;
    STraceJob sJob;
    sJob.m_nDirection = IntdirForward;
    sJob.m_settings = TraceSettings(5, MaxSteps);
    sJob.m_bUnstructured = bUnstructured;
    if (bUnstructured) {
        pLocator.reset(NewLocator());
        BuildCellLocator(*pLocator);
        PrepareUnstructuredContext(sUnstructured, g_pUnstructured, nIds, -1.0, pLocator.get());
        sJob.m_pUnstructured = &sUnstructured;
    } else {
        PrepareStructuredContext(sStructured, g_pStructured, nIds, -1.0);
        sJob.m_pStructured = &sStructured;
    }
    const std::vector<DVector3D> qSeeds = SeedPoints(Seeds, 11);
    // Argument: the number of threads, 0 for the pool's default.
    QThreadPool* pPool = GlobalThreadPool();
    const int nDefaultThreads = pPool->maxThreadCount();
    const int nThreads = state.range(0) > 0 ? int(state.range(0)) : nDefaultThreads;
    pPool->setMaxThreadCount(nThreads);
    qint64 nPoints = 0;
    QVector<SLine> qLines;
    timespec qCpuStart, qCpuEnd;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &qCpuStart);
    const auto qWallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QVector<QFuture<SLine>> q;
        for (const DVector3D& d : qSeeds)
            q << QtConcurrent::run(QThreadPool::globalInstance(), [&sJob, d]() { return TraceSeed(d, sJob); });
        nPoints = 0;
        qLines.clear();
        for (QFuture<SLine>& f : q) {
            qLines.append(f.result());
            nPoints += qLines.last().size();
        }
    }
    const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - qWallStart).count();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &qCpuEnd);
    const double dCpu = CpuSeconds(qCpuStart, qCpuEnd);
    pPool->setMaxThreadCount(nDefaultThreads);
    if (nThreads == nDefaultThreads)
        KeepOrCompareLines(qLines, bUnstructured ? "tets" : "block");
    // The solutions belong to the bench: the contexts must not give them back.
    sUnstructured.m_pU = sUnstructured.m_pV = sUnstructured.m_pW = nullptr;
    for (SZoneRecord* r : sStructured.m_qZones) {
        std::fill(r->m_pSolutions, r->m_pSolutions + 4, nullptr);
        r->m_pGrid = nullptr;
    }
    if (pLocator)
        pLocator->m_pGrid = nullptr;
    const double nAll = double(nPoints) * double(state.iterations());
    state.counters["points"] = double(nPoints);
    state.counters["threads"] = double(nThreads);
    // Wall time, and CPU time of all threads, per point in microseconds.
    state.counters["us_per_point"] = nAll > 0 ? 1e6 * dWall / nAll : 0.0;
    state.counters["cpu_us_per_point"] = nAll > 0 ? 1e6 * dCpu / nAll : 0.0;
}

void BM_TraceTetrahedra(benchmark::State& state)
{
    Trace(state, true);
}

void BM_TraceBlock(benchmark::State& state)
{
    Trace(state, false);
}

#ifdef ORVIK_BENCH_WITH_VTK
vtkNew<vtkUnstructuredGrid> g_vtkTets;
vtkNew<vtkImageData> g_vtkBlock;

void BuildVtk()
{
    vtkNew<vtkPoints> qPoints;
    const qint64 n = g_pTets->GetHeldPointCount();
    qPoints->SetNumberOfPoints(n);
    vtkNew<vtkDoubleArray> qVelocity;
    qVelocity->SetName("velocity");
    qVelocity->SetNumberOfComponents(3);
    qVelocity->SetNumberOfTuples(n);
    for (qint64 i = 0; i < n; ++i) {
        const DVector3D p = g_pTets->PointByIndex(i);
        qPoints->SetPoint(i, p.x, p.y, p.z);
        const DVector3D v = Velocity(p);
        qVelocity->SetTuple3(i, v.x, v.y, v.z);
    }
    g_vtkTets->SetPoints(qPoints);
    g_vtkTets->Allocate(vtkIdType(g_qTetConnectivity.size() / 4));
    for (size_t c = 0; c < g_qTetConnectivity.size(); c += 4) {
        const vtkIdType ids[4] = {g_qTetConnectivity[c], g_qTetConnectivity[c + 1], g_qTetConnectivity[c + 2],
                                  g_qTetConnectivity[c + 3]};
        g_vtkTets->InsertNextCell(VTK_TETRA, 4, ids);
    }
    g_vtkTets->GetPointData()->SetVectors(qVelocity);

    g_vtkBlock->SetDimensions(Block, Block, Block);
    g_vtkBlock->SetSpacing(1.0 / (Block - 1), 1.0 / (Block - 1), 1.0 / (Block - 1));
    vtkNew<vtkDoubleArray> qBlockVelocity;
    qBlockVelocity->SetName("velocity");
    qBlockVelocity->SetNumberOfComponents(3);
    qBlockVelocity->SetNumberOfTuples(vtkIdType(Block) * Block * Block);
    for (vtkIdType i = 0; i < vtkIdType(Block) * Block * Block; ++i) {
        const DVector3D v = Velocity(g_pBlock->PointByIndex(i));
        qBlockVelocity->SetTuple3(i, v.x, v.y, v.z);
    }
    g_vtkBlock->GetPointData()->SetVectors(qBlockVelocity);
}

void BM_VtkLocatorBuild(benchmark::State& state)
{
    for (auto _ : state) {
        vtkNew<vtkStaticCellLocator> p;
        p->SetDataSet(g_vtkTets);
        p->BuildLocator();
    }
}

void BM_VtkLocatorQueries(benchmark::State& state)
{
    vtkNew<vtkStaticCellLocator> p;
    p->SetDataSet(g_vtkTets);
    p->BuildLocator();
    const std::vector<DVector3D> qPoints = SeedPoints(Queries, 3);
    vtkNew<vtkGenericCell> qCell;
    double dPcoords[3], dWeights[8];
    qint64 nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        for (const DVector3D& d : qPoints) {
            double x[3] = {d.x, d.y, d.z};
            nFound += p->FindCell(x, 0.0, qCell, dPcoords, dWeights) >= 0;
        }
    }
    state.counters["found"] = double(nFound);
}

void VtkTrace(benchmark::State& state, vtkDataSet* pData)
{
    vtkNew<vtkPolyData> qSeeds;
    vtkNew<vtkPoints> qPoints;
    for (const DVector3D& d : SeedPoints(Seeds, 11))
        qPoints->InsertNextPoint(d.x, d.y, d.z);
    qSeeds->SetPoints(qPoints);
    qint64 nPoints = 0;
    timespec qCpuStart, qCpuEnd;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &qCpuStart);
    const auto qWallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        vtkNew<vtkStreamTracer> t;
        t->SetInputData(pData);
        t->SetSourceData(qSeeds);
        t->SetIntegratorTypeToRungeKutta4();
        t->SetIntegrationDirectionToForward();
        t->SetIntegrationStepUnit(vtkStreamTracer::CELL_LENGTH_UNIT);
        t->SetInitialIntegrationStep(0.2);
        t->SetMaximumNumberOfSteps(MaxSteps);
        t->SetMaximumPropagation(1e9);
        // Our tracer gives points alone: no vorticity, rotation or angular
        // velocity at each of them.
        t->SetComputeVorticity(false);
        t->Update();
        nPoints = t->GetOutput()->GetNumberOfPoints();
    }
    const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - qWallStart).count();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &qCpuEnd);
    const double nAll = double(nPoints) * double(state.iterations());
    state.counters["points"] = double(nPoints);
    state.counters["us_per_point"] = nAll > 0 ? 1e6 * dWall / nAll : 0.0;
    state.counters["cpu_us_per_point"] = nAll > 0 ? 1e6 * CpuSeconds(qCpuStart, qCpuEnd) / nAll : 0.0;
}

void BM_VtkTraceTetrahedra(benchmark::State& state)
{
    VtkTrace(state, g_vtkTets);
}

void BM_VtkTraceBlock(benchmark::State& state)
{
    VtkTrace(state, g_vtkBlock);
}

BENCHMARK(BM_VtkLocatorBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VtkLocatorQueries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VtkTraceTetrahedra)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VtkTraceBlock)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

BENCHMARK(BM_LocatorBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LocatorQueries)->Unit(benchmark::kMillisecond)->Iterations(3);
// One thread, then the pool's default count.
BENCHMARK(BM_TraceTetrahedra)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TraceBlock)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// Side by side: our one-thread trace of the block and VTK's, alternated,
// five times each; then our trace on the pool's threads against VTK's wall
// time. VTK runs on one thread (vtkSMPTools) so that its CPU time is that of
// the tracing alone.
struct STraceFigures
{
    double m_dCpu = 0.0;
    double m_dWall = 0.0;
    qint64 m_nPoints = 0;
};

STraceFigures TraceOursOnce(int nThreads, QVector<SLine>* pLines = nullptr)
{
    timespec a, b;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    const auto t0 = std::chrono::steady_clock::now();
    // The preparation is what the user waits for too: on the clock.
    const IVector4D nIds(1, 2, 3, -1);
    SStructuredIntegrationContext sStructured;
    PrepareStructuredContext(sStructured, g_pStructured, nIds, -1.0);
    STraceJob sJob;
    sJob.m_nDirection = IntdirForward;
    sJob.m_settings = TraceSettings(5, MaxSteps);
    sJob.m_bUnstructured = false;
    sJob.m_pStructured = &sStructured;
    const std::vector<DVector3D> qSeeds = SeedPoints(Seeds, 11);
    QThreadPool* pPool = GlobalThreadPool();
    const int nDefault = pPool->maxThreadCount();
    pPool->setMaxThreadCount(nThreads > 0 ? nThreads : nDefault);
    STraceFigures f;
    QVector<QFuture<SLine>> q;
    for (const DVector3D& d : qSeeds)
        q << QtConcurrent::run(pPool, [&sJob, d]() { return TraceSeed(d, sJob); });
    for (QFuture<SLine>& r : q) {
        f.m_nPoints += r.result().size();
        if (pLines)
            pLines->append(r.result());
    }
    f.m_dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    f.m_dCpu = CpuSeconds(a, b);
    pPool->setMaxThreadCount(nDefault);
    for (SZoneRecord* r : sStructured.m_qZones) {
        std::fill(r->m_pSolutions, r->m_pSolutions + 4, nullptr);
        r->m_pGrid = nullptr;
    }
    return f;
}

#ifdef ORVIK_BENCH_WITH_VTK
// VTK's step in its cell-length unit: by default a fifth of the cell's
// diagonal, which is sqrt(3) times our fifth of a cell edge (index space; the
// block's cells are cubes); SameStep is the same length in space as ours.
constexpr double VtkDefaultStep = 0.2;
const double VtkSameStep = 0.2 / std::sqrt(3.0);

STraceFigures TraceVtkOnce(double dStep)
{
    vtkNew<vtkPolyData> qSeeds;
    vtkNew<vtkPoints> qPoints;
    for (const DVector3D& d : SeedPoints(Seeds, 11))
        qPoints->InsertNextPoint(d.x, d.y, d.z);
    qSeeds->SetPoints(qPoints);
    STraceFigures f;
    timespec a, b;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    const auto t0 = std::chrono::steady_clock::now();
    vtkNew<vtkStreamTracer> t;
    t->SetInputData(g_vtkBlock);
    t->SetSourceData(qSeeds);
    t->SetIntegratorTypeToRungeKutta4();
    t->SetIntegrationDirectionToForward();
    t->SetIntegrationStepUnit(vtkStreamTracer::CELL_LENGTH_UNIT);
    t->SetInitialIntegrationStep(dStep);
    t->SetMaximumNumberOfSteps(MaxSteps);
    t->SetMaximumPropagation(1e9);
    t->SetComputeVorticity(false);
    t->Update();
    f.m_nPoints = t->GetOutput()->GetNumberOfPoints();
    f.m_dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    f.m_dCpu = CpuSeconds(a, b);
    return f;
}

void PrintTraceCompare(const char* szCase, std::vector<double> qOurs, std::vector<double> qAnchor)
{
    std::sort(qOurs.begin(), qOurs.end());
    std::sort(qAnchor.begin(), qAnchor.end());
    std::printf("compare %s min-ratio %.3f median-ratio %.3f ours %.4g anchor %.4g\n", szCase,
                qOurs.front() / qAnchor.front(), qOurs[qOurs.size() / 2] / qAnchor[qAnchor.size() / 2],
                qOurs.front(), qAnchor.front());
}

// Our lines' mean step length in VTK's cell-length unit (the cells' diagonal,
// the block's cells being cubes of edge 1 / (Block - 1)).
double MeanStepInCellLengths(const QVector<SLine>& qLines)
{
    return BenchCompare::MeanStepLength(qLines, std::sqrt(3.0) / double(Block - 1), VtkSameStep);
}

// The largest relative change of each line's distance from the swirl's axis
// (x = y = 0.5) against its seed's: a rigid rotation keeps it.
std::vector<double> RadiusDrifts(const QVector<SLine>& qLines)
{
    std::vector<double> q;
    for (const SLine& l : qLines) {
        if (l.isEmpty())
            continue;
        const auto fnRadius = [](const DVector3D& d) { return std::hypot(d.x - 0.5, d.y - 0.5); };
        const double r0 = fnRadius(l.first().first);
        double dWorst = 0.0;
        for (const SLinePoint& p : l)
            dWorst = std::max(dWorst, std::fabs(fnRadius(p.first) - r0) / r0);
        q.push_back(dWorst);
    }
    return q;
}

void CompareTraces()
{
    vtkSMPTools::Initialize(1);
    // Our step length, measured from our own traced points.
    QVector<SLine> qOurLines;
    TraceOursOnce(0, &qOurLines);
    const double dMatchedStep = MeanStepInCellLengths(qOurLines);
    const std::vector<double> qDrifts = RadiusDrifts(qOurLines);
    std::printf("our mean step: %.4f of a cell's diagonal (%.4f of an edge); VTK's default 0.2, the same-length "
                "step of an edge's fifth %.4f\n",
                dMatchedStep, dMatchedStep * std::sqrt(3.0), VtkSameStep);
    std::vector<double> qOursCpu, qVtkCpu, qManyWall, qVtkWall;
    // The whole seed set's CPU seconds: ours, VTK at its default step, VTK
    // at a fifth of an edge and VTK at our measured mean step (the goal
    // reads the last).
    std::vector<double> qOursSet, qVtkSet, qVtkSameSet, qVtkMatchedSet;
    for (int r = 0; r < 5; ++r) {
        // Seconds per traced point; the order turns each round.
        STraceFigures o, v, w, m;
        for (int s = 0; s < 4; ++s)
            switch ((r + s) % 4) {
            case 0:
                o = TraceOursOnce(1);
                break;
            case 1:
                v = TraceVtkOnce(VtkDefaultStep);
                break;
            case 2:
                w = TraceVtkOnce(VtkSameStep);
                break;
            case 3:
                m = TraceVtkOnce(dMatchedStep);
                break;
            }
        const STraceFigures p = TraceOursOnce(0);
        qOursCpu.push_back(o.m_dCpu / double(o.m_nPoints));
        qVtkCpu.push_back(v.m_dCpu / double(v.m_nPoints));
        qVtkWall.push_back(v.m_dWall / double(v.m_nPoints));
        qManyWall.push_back(p.m_dWall / double(p.m_nPoints));
        qOursSet.push_back(o.m_dCpu);
        qVtkSet.push_back(v.m_dCpu);
        qVtkSameSet.push_back(w.m_dCpu);
        qVtkMatchedSet.push_back(m.m_dCpu);
        std::printf("trace repetition %d: ours %.3f us CPU per point, VTK %.3f, ours on %d threads %.3f us wall; "
                    "whole set: ours %.4f s CPU (%lld points), VTK %.4f s (%lld points), VTK at an edge's fifth "
                    "%.4f s (%lld points), VTK at our mean step %.4f s (%lld points, %.3f us per point)\n",
                    r + 1, 1e6 * qOursCpu.back(), 1e6 * qVtkCpu.back(), GlobalThreadPool()->maxThreadCount(),
                    1e6 * qManyWall.back(), o.m_dCpu, (long long)o.m_nPoints, v.m_dCpu, (long long)v.m_nPoints,
                    w.m_dCpu, (long long)w.m_nPoints, m.m_dCpu, (long long)m.m_nPoints,
                    1e6 * m.m_dCpu / double(m.m_nPoints));
    }
    PrintTraceCompare("trace-block-1-thread-cpu-vs-vtk", qOursCpu, qVtkCpu);
    PrintTraceCompare("trace-block-pool-wall-vs-vtk", qManyWall, qVtkWall);
    PrintTraceCompare("trace-block-set-1-thread-cpu-vs-vtk", qOursSet, qVtkSet);
    PrintTraceCompare("trace-block-set-1-thread-cpu-vs-vtk-same-step", qOursSet, qVtkSameSet);
    PrintTraceCompare("trace-block-set-1-thread-cpu-vs-vtk-matched", qOursSet, qVtkMatchedSet);
    // The largest drift of all lines (min-ratio) and of the median line
    // (median-ratio) against 1e-6.
    std::vector<double> qSorted = qDrifts;
    std::sort(qSorted.begin(), qSorted.end());
    const double dLargest = qSorted.empty() ? 0.0 : qSorted.back();
    const double dMedian = qSorted.empty() ? 0.0 : qSorted[qSorted.size() / 2];
    std::printf("compare trace-block-swirl-radius-drift-vs-1e-6 min-ratio %.3f median-ratio %.3f ours %.4g anchor "
                "%.4g\n",
                dLargest / 1e-6, dMedian / 1e-6, dLargest, 1e-6);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qApplication(argc, argv);
    std::printf("thread pool: %d threads\n", GlobalThreadPool()->maxThreadCount());
    BuildWorld();
#ifdef ORVIK_BENCH_WITH_VTK
    BuildVtk();
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef ORVIK_BENCH_WITH_VTK
    // The compare lines end the output.
    if (!qEnvironmentVariableIsSet("ORVIK_BENCH_NO_COMPARE"))
        CompareTraces();
#endif
    SelectableServices() = SSelectableServices();
    // The solutions and grids leave the memory manager while it is there.
    g_qSolutions.clear();
    g_pBlock.reset();
    g_pTets.reset();
    return 0;
}
