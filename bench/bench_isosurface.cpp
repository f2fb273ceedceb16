// Iso-surface extraction: the structured cut of a 256^3 curvilinear block
// and of a 256^3 uniform block with the same smooth field, at an iso value
// that gives a sparse surface and at one that gives a dense one, with the
// brick index built once beforehand and timed on its own; the unstructured
// cut of 100^3 hexahedra. Where VTK's C++ libraries are found, the same
// arrays go through vtkFlyingEdges3D (uniform), vtkContourFilter on a
// vtkStructuredGrid (curvilinear) and on a vtkUnstructuredGrid, in the same
// run, with VTK's SMP tools pinned to one thread; none of the filters
// computes normals, gradients or scalars, as the extraction does not.
//
//   build/bench/bench_isosurface --benchmark_min_time=2

// VTK's headers come first: its threading library names a member the way
// Qt spells a keyword.
#ifdef ORVIK_HAVE_VTK
#include <vtkCellArray.h>
#include <vtkContourFilter.h>
#include <vtkDoubleArray.h>
#include <vtkFlyingEdges3D.h>
#include <vtkIdTypeArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>
#endif

#include "bench/boxhexahedra.h"
#include "grid/gridprecision.h"
#include "grid/unstructuredgrid.h"
#include "render/selectable/isosurfaceselectable.h"
#include "solution/solutionprecision.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <type_traits>
#include <memory>
#include <vector>


namespace {

constexpr qint64 Side = 256;
constexpr qint64 CellSide = 100;
const double SparseIso = 0.95;
const double DenseIso = 0.02;

// The field at the block parameters (u, v, w) in [0, 1]^3.
double Field(double u, double v, double w)
{
    return std::sin(3.0 * M_PI * u) * std::sin(3.0 * M_PI * v) * std::sin(3.0 * M_PI * w);
}

DVector3D Uniform(double u, double v, double w)
{
    return DVector3D(u, v, w);
}

DVector3D Curvilinear(double u, double v, double w)
{
    return DVector3D(u + 0.3 * v + 0.05 * std::sin(3.0 * w), v + 0.1 * u * u, w + 0.2 * u);
}

double Parameter(qint64 n, qint64 nSide)
{
    return double(n) / double(nSide - 1);
}

struct SBlock
{
    std::unique_ptr<CGridDoublePrecision> m_pGrid;
    std::unique_ptr<CSolutionDoublePrecision> m_pValues;
};

// The data live to the end of the process: they are never freed, so that no
// grid outlives the managers it reports to.
SBlock& Block(bool bCurvilinear)
{
    static SBlock* s_qBlocks = new SBlock[2];
    SBlock& s = s_qBlocks[bCurvilinear ? 1 : 0];
    if (s.m_pGrid)
        return s;
    const IVector3D n(Side, Side, Side);
    s.m_pGrid.reset(new CGridDoublePrecision);
    s.m_pGrid->SetSource(QString(), 0, n, IVector3D(1, 1, 1), true);
    s.m_pGrid->AllocatePoints(Side * Side * Side);
    s.m_pValues.reset(new CSolutionDoublePrecision);
    s.m_pValues->SetSource(QString(), 0, 0, n, IVector3D(1, 1, 1));
    s.m_pValues->AllocateValues(Side * Side * Side);
    double* pValues = s.m_pValues->GetDoubleValues();
    qint64 m = 0;
    for (qint64 k = 0; k < Side; ++k)
        for (qint64 j = 0; j < Side; ++j)
            for (qint64 i = 0; i < Side; ++i, ++m) {
                const double u = Parameter(i, Side), v = Parameter(j, Side), w = Parameter(k, Side);
                s.m_pGrid->SetPoint(m, bCurvilinear ? Curvilinear(u, v, w) : Uniform(u, v, w));
                pValues[m] = Field(u, v, w);
            }
    return s;
}

// The brick index of a block's values, built on a fresh copy each time.
void BM_BrickIndex(benchmark::State& state)
{
    SBlock& s = Block(false);
    for (auto _ : state) {
        state.PauseTiming();
        CSolutionDoublePrecision qCopy;
        qCopy.SetSource(QString(), 0, 0, IVector3D(Side, Side, Side), IVector3D(1, 1, 1));
        qCopy.AllocateValues(Side * Side * Side);
        std::copy(s.m_pValues->GetDoubleValues(), s.m_pValues->GetDoubleValues() + Side * Side * Side,
                  qCopy.GetDoubleValues());
        state.ResumeTiming();
        qCopy.BuildSubBlocks(IVector3D(CISOSurfaceSelectable::BrickSize, CISOSurfaceSelectable::BrickSize,
                                       CISOSurfaceSelectable::BrickSize));
        benchmark::DoNotOptimize(qCopy.GetSubBlockMinData());
    }
}
BENCHMARK(BM_BrickIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The cut into fresh lists (the first cut of a zone), or into the lists of
// the previous cut (a zone cut again at a new value or time keeps them).
void BM_Structured(benchmark::State& state)
{
    const bool bCurvilinear = state.range(0) != 0;
    const double dIso = state.range(1) != 0 ? DenseIso : SparseIso;
    const bool bKept = state.range(2) != 0;
    SBlock& s = Block(bCurvilinear);
    s.m_pValues->BuildSubBlocks(IVector3D(CISOSurfaceSelectable::BrickSize, CISOSurfaceSelectable::BrickSize,
                                          CISOSurfaceSelectable::BrickSize));
    qint64 nTriangles = 0;
    SIsoZoneResult qKept;
    if (bKept)
        CISOSurfaceSelectable::ExtractStructured(s.m_pGrid.get(), s.m_pValues.get(), dIso, false, 0.0, qKept);
    for (auto _ : state) {
        SIsoZoneResult qFresh;
        SIsoZoneResult& r = bKept ? qKept : qFresh;
        CISOSurfaceSelectable::ExtractStructured(s.m_pGrid.get(), s.m_pValues.get(), dIso, false, 0.0, r);
        nTriangles = r.VertexCount() / 3;
        benchmark::DoNotOptimize(r.m_qPositions.constData());
    }
    state.counters["triangles"] = double(nTriangles);
}
BENCHMARK(BM_Structured)
    ->ArgNames({"curvilinear", "dense", "kept"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// 100^3 hexahedra over [0, 1]^3 with the same field.
struct SHexBlock
{
    CUnstructuredGrid m_qGrid;
    std::unique_ptr<CSolutionDoublePrecision> m_pValues;
};

SHexBlock& HexBlock()
{
    static SHexBlock* s_p = nullptr;
    if (s_p)
        return *s_p;
    s_p = new SHexBlock;
    const qint64 n = CellSide + 1;
    s_p->m_qGrid.AllocatePoints(n * n * n);
    s_p->m_pValues.reset(new CSolutionDoublePrecision);
    s_p->m_pValues->SetSource(QString(), 0, 0, IVector3D(n * n * n, 1, 1), IVector3D(1, 1, 1));
    s_p->m_pValues->AllocateValues(n * n * n);
    qint64 p = 0;
    for (qint64 k = 0; k < n; ++k)
        for (qint64 j = 0; j < n; ++j)
            for (qint64 i = 0; i < n; ++i, ++p) {
                const double u = Parameter(i, n), v = Parameter(j, n), w = Parameter(k, n);
                s_p->m_qGrid.SetPoint(p, Curvilinear(u, v, w));
                s_p->m_pValues->GetDoubleValues()[p] = Field(u, v, w);
            }
    std::vector<qint64> qNodes = BoxHexahedronNodes(CellSide);
    // The records first: making them drops any connectivity held before.
    s_p->m_qGrid.ResetCells(CellSide * CellSide * CellSide);
    const qint64* pNodes = s_p->m_qGrid.AddConnectivity(std::move(qNodes));
    SUnstructuredCell* pCells = s_p->m_qGrid.CellRecords();
    for (qint64 c = 0; c < CellSide * CellSide * CellSide; ++c) {
        pCells[c].m_pNodes = pNodes + 8 * c;
        pCells[c].m_nNodeCount = 8;
        pCells[c].m_nElementType = 17;
    }
    return *s_p;
}

void BM_Unstructured(benchmark::State& state)
{
    const double dIso = state.range(0) != 0 ? DenseIso : SparseIso;
    SHexBlock& s = HexBlock();
    qint64 nTriangles = 0;
    for (auto _ : state) {
        SIsoZoneResult r;
        CISOSurfaceSelectable::ExtractUnstructured(&s.m_qGrid, s.m_pValues.get(), dIso, r);
        nTriangles = r.VertexCount() / 3;
        benchmark::DoNotOptimize(r.m_qPositions.constData());
    }
    state.counters["triangles"] = double(nTriangles);
}
BENCHMARK(BM_Unstructured)->ArgName("dense")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef ORVIK_HAVE_VTK

vtkSmartPointer<vtkDoubleArray> WrapValues(double* pValues, qint64 nCount)
{
    auto p = vtkSmartPointer<vtkDoubleArray>::New();
    p->SetName("f");
    p->SetArray(pValues, vtkIdType(nCount), 1);
    return p;
}

vtkSmartPointer<vtkPoints> CopyPoints(IGrid* pGrid, qint64 nCount)
{
    auto p = vtkSmartPointer<vtkPoints>::New();
    p->SetDataTypeToDouble();
    p->SetNumberOfPoints(vtkIdType(nCount));
    const double* x = pGrid->GetCoordinateArray(0);
    const double* y = pGrid->GetCoordinateArray(1);
    const double* z = pGrid->GetCoordinateArray(2);
    for (qint64 n = 0; n < nCount; ++n)
        p->SetPoint(vtkIdType(n), x[n], y[n], z[n]);
    return p;
}

// Runs one of VTK's contour filters on the data at the benchmark's iso
// value, with no normals, gradients or scalars, a new filter each time.
template <class TFilter>
void RunVtkFilter(benchmark::State& state, vtkDataObject* pData)
{
    vtkSMPTools::Initialize(1);
    const double dIso = state.range(0) != 0 ? DenseIso : SparseIso;
    vtkIdType nTriangles = 0;
    for (auto _ : state) {
        vtkNew<TFilter> qFilter;
        qFilter->SetInputData(pData);
        qFilter->SetValue(0, dIso);
        qFilter->ComputeNormalsOff();
        qFilter->ComputeGradientsOff();
        qFilter->ComputeScalarsOff();
        if constexpr (std::is_same<TFilter, vtkContourFilter>::value)
            qFilter->SetOutputPointsPrecision(vtkAlgorithm::DOUBLE_PRECISION);
        qFilter->Update();
        nTriangles = qFilter->GetOutput()->GetNumberOfPolys();
    }
    state.counters["triangles"] = double(nTriangles);
}

void BM_VtkFlyingEdgesUniform(benchmark::State& state)
{
    SBlock& s = Block(false);
    vtkNew<vtkImageData> qImage;
    qImage->SetDimensions(int(Side), int(Side), int(Side));
    qImage->SetOrigin(0, 0, 0);
    const double h = 1.0 / double(Side - 1);
    qImage->SetSpacing(h, h, h);
    qImage->GetPointData()->SetScalars(WrapValues(s.m_pValues->GetDoubleValues(), Side * Side * Side));
    RunVtkFilter<vtkFlyingEdges3D>(state, qImage);
}
BENCHMARK(BM_VtkFlyingEdgesUniform)->ArgName("dense")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_VtkContourCurvilinear(benchmark::State& state)
{
    SBlock& s = Block(true);
    vtkNew<vtkStructuredGrid> qGrid;
    qGrid->SetDimensions(int(Side), int(Side), int(Side));
    qGrid->SetPoints(CopyPoints(s.m_pGrid.get(), Side * Side * Side));
    qGrid->GetPointData()->SetScalars(WrapValues(s.m_pValues->GetDoubleValues(), Side * Side * Side));
    RunVtkFilter<vtkContourFilter>(state, qGrid);
}
BENCHMARK(BM_VtkContourCurvilinear)->ArgName("dense")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_VtkContourHexahedra(benchmark::State& state)
{
    SHexBlock& s = HexBlock();
    const qint64 n = CellSide + 1;
    vtkNew<vtkUnstructuredGrid> qGrid;
    qGrid->SetPoints(CopyPoints(&s.m_qGrid, n * n * n));
    vtkNew<vtkCellArray> qCells;
    const SUnstructuredCell* pCells = s.m_qGrid.GetCells();
    qCells->AllocateExact(CellSide * CellSide * CellSide, 8 * CellSide * CellSide * CellSide);
    for (qint64 c = 0; c < CellSide * CellSide * CellSide; ++c) {
        vtkIdType nIds[8];
        for (int v = 0; v < 8; ++v)
            nIds[v] = vtkIdType(pCells[c].m_pNodes[v]);
        qCells->InsertNextCell(8, nIds);
    }
    qGrid->SetCells(VTK_HEXAHEDRON, qCells);
    qGrid->GetPointData()->SetScalars(WrapValues(s.m_pValues->GetDoubleValues(), n * n * n));
    RunVtkFilter<vtkContourFilter>(state, qGrid);
}
BENCHMARK(BM_VtkContourHexahedra)->ArgName("dense")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#endif

} // namespace

BENCHMARK_MAIN();
