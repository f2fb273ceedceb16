// Iso-surface extraction against VTK's filters on the same arrays, one
// thread each: the first cut of a block, on a new solution object each time
// (the brick index is built inside the timing), of a uniform block against
// vtkFlyingEdges3D, of a curvilinear block against vtkContourFilter on a
// vtkStructuredGrid, and of 100^3 hexahedra against vtkContourFilter on a
// vtkUnstructuredGrid; and the bytes the result holds per triangle against
// those of FlyingEdges' output. The two sides run alternately, at least five
// times each; none of the filters computes normals, gradients or scalars, as
// the extraction does not. The field is written once to the temporary
// folder and read from there into every new solution object. A second field
// on the uniform block, a density shell (see ShellField), is cut at 64^3,
// 128^3, 256^3 and 400^3 against FlyingEdges.
//
//   taskset -c 2 build/bench/bench_isosurface [repetitions [case]]
//
// Each comparison ends in one line
//   compare CASE min-ratio R median-ratio M ours S anchor S
// (ratios ours / VTK over the repetitions, S the minima in seconds; for the
// bytes per triangle, bytes in S). Each timed case is followed by the same
// line for the processor time of the process (CASE-cpu), which on a loaded
// machine leaves out the waits for a core. ORVIK_BENCH_TRACE=1 prints each
// repetition's two times and the page faults taken during each.

// VTK's headers come first: its threading library names a member the way
// Qt spells a keyword.
#ifdef ORVIK_HAVE_VTK
#include <vtkCellArray.h>
#include <vtkContourFilter.h>
#include <vtkDoubleArray.h>
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkUnstructuredGrid.h>
#endif

#include "bench/boxhexahedra.h"
#include "grid/gridprecision.h"
#include "grid/unstructuredgrid.h"
#include "render/selectable/isosurfaceselectable.h"
#include "solution/solutionprecision.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// An iso value that cuts the field's nodal planes densely.
const double BenchIso = 0.02;

double Field(double u, double v, double w)
{
    return std::sin(3.0 * M_PI * u) * std::sin(3.0 * M_PI * v) * std::sin(3.0 * M_PI * w);
}

// The second field, shaped like a density result: 1 almost everywhere, a
// shell of denser flow about a sphere with a slight ripple, cut at ShellIso
// into two nested closed sheets (about 0.9 M triangles at 256^3), so that
// most bricks hold no cut.
const double ShellIso = 1.05;

double ShellField(double u, double v, double w)
{
    const double x = u - 0.5, y = v - 0.5, z = w - 0.5;
    const double r = std::sqrt(x * x + y * y + z * z);
    const double d = (r - 0.41) / 0.1;
    return 1.0 + 0.1 * std::exp(-d * d) + 0.004 * std::sin(7.0 * u) * std::cos(5.0 * v + 2.0 * w);
}

// The iso value of the case being run.
double g_dIso = BenchIso;

DVector3D Curvilinear(double u, double v, double w)
{
    return DVector3D(u + 0.3 * v + 0.05 * std::sin(3.0 * w), v + 0.1 * u * u, w + 0.2 * u);
}

double Parameter(qint64 n, qint64 nSide)
{
    return double(n) / double(nSide - 1);
}

// The processor time of the whole process during the last Seconds call: on
// a loaded machine it leaves out the time the process waited for a core.
double g_dLastCpuSeconds = 0.0;
// The minor page faults of the process during the last Seconds call.
long g_nLastFaults = 0;

long MinorFaults()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double ProcessCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Seconds(const std::function<void()>& f)
{
    const long nFaults = MinorFaults();
    const double dCpu = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    g_dLastCpuSeconds = ProcessCpuSeconds() - dCpu;
    g_nLastFaults = MinorFaults() - nFaults;
    return d;
}

double Median(std::vector<double> q)
{
    std::sort(q.begin(), q.end());
    const size_t n = q.size();
    return n % 2 ? q[n / 2] : 0.5 * (q[n / 2 - 1] + q[n / 2]);
}

void PrintCompare(const char* pCase, const std::vector<double>& qOurs, const std::vector<double>& qAnchor)
{
    std::vector<double> qRatios;
    for (size_t n = 0; n < qOurs.size() && n < qAnchor.size(); ++n)
        qRatios.push_back(qOurs[n] / qAnchor[n]);
    const double dOurs = *std::min_element(qOurs.begin(), qOurs.end());
    const double dAnchor = *std::min_element(qAnchor.begin(), qAnchor.end());
    std::printf("compare %s min-ratio %.3f median-ratio %.3f ours %.6g anchor %.6g\n", pCase,
                *std::min_element(qRatios.begin(), qRatios.end()), Median(qRatios), dOurs, dAnchor);
    std::fflush(stdout);
}

// The field's values, written to the temporary folder once and read back
// into a new solution object for every cut.
class CFieldFile
{
public:
    CFieldFile(const QString& sPath, qint64 nCount) : m_sPath(sPath), m_nCount(nCount) {}
    bool Write(const std::vector<double>& q) const
    {
        QFile f(m_sPath);
        return f.open(QIODevice::WriteOnly)
            && f.write(reinterpret_cast<const char*>(q.data()), qint64(q.size() * sizeof(double)))
                   == qint64(q.size() * sizeof(double));
    }
    std::unique_ptr<CSolutionDoublePrecision> NewSolution(const IVector3D& n) const
    {
        std::unique_ptr<CSolutionDoublePrecision> p(new CSolutionDoublePrecision);
        p->SetSource(QString(), 0, 0, n, IVector3D(1, 1, 1));
        QFile f(m_sPath);
        if (!p->AllocateValues(m_nCount) || !f.open(QIODevice::ReadOnly)
            || f.read(reinterpret_cast<char*>(p->GetDoubleValues()), m_nCount * qint64(sizeof(double)))
                   != m_nCount * qint64(sizeof(double))) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(m_sPath));
            std::exit(1);
        }
        return p;
    }
    void Remove() const { QFile::remove(m_sPath); }

private:
    QString m_sPath;
    qint64 m_nCount;
};

struct SCutStats
{
    qint64 m_nTriangles = 0;
    qint64 m_nBytes = 0;
};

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

// One run of a VTK contour filter, a new filter each time; the triangles
// and the bytes of the output.
template <class TFilter>
SCutStats RunVtk(vtkDataObject* pData, bool bDoublePoints)
{
    vtkNew<TFilter> qFilter;
    qFilter->SetInputData(pData);
    qFilter->SetValue(0, g_dIso);
    qFilter->ComputeNormalsOff();
    qFilter->ComputeGradientsOff();
    qFilter->ComputeScalarsOff();
    if (bDoublePoints)
        if (auto* p = vtkContourFilter::SafeDownCast(qFilter.Get()))
            p->SetOutputPointsPrecision(vtkAlgorithm::DOUBLE_PRECISION);
    qFilter->Update();
    SCutStats s;
    s.m_nTriangles = qFilter->GetOutput()->GetNumberOfPolys();
    s.m_nBytes = qint64(qFilter->GetOutput()->GetActualMemorySize()) * 1024;
    return s;
}
#endif

// A structured case: a block of nSide^3 points, uniform or curvilinear.
void RunStructured(const QTemporaryDir& qDir, qint64 nSide, bool bCurvilinear, int nRepetitions,
                   bool bBytes, bool bShell = false)
{
    g_dIso = bShell ? ShellIso : BenchIso;
    const IVector3D n(nSide, nSide, nSide);
    const qint64 nPoints = nSide * nSide * nSide;
    std::unique_ptr<CGridDoublePrecision> pGrid(new CGridDoublePrecision);
    pGrid->SetSource(QString(), 0, n, IVector3D(1, 1, 1), true);
    pGrid->AllocatePoints(nPoints);
    CFieldFile qFile(qDir.filePath(QString("field-%1.bin").arg(nSide)), nPoints);
    {
        std::vector<double> qValues(static_cast<size_t>(nPoints));
        qint64 m = 0;
        for (qint64 k = 0; k < nSide; ++k)
            for (qint64 j = 0; j < nSide; ++j)
                for (qint64 i = 0; i < nSide; ++i, ++m) {
                    const double u = Parameter(i, nSide), v = Parameter(j, nSide), w = Parameter(k, nSide);
                    pGrid->SetPoint(m, bCurvilinear ? Curvilinear(u, v, w) : DVector3D(u, v, w));
                    qValues[size_t(m)] = bShell ? ShellField(u, v, w) : Field(u, v, w);
                }
        if (!qFile.Write(qValues)) {
            std::fprintf(stderr, "cannot write the field to the temporary folder\n");
            std::exit(1);
        }
    }
    std::vector<double> qOurs, qAnchor, qOursCpu, qAnchorCpu;
    SCutStats sOurs;
    long nOursFaults = 0;
#ifdef ORVIK_HAVE_VTK
    SCutStats sVtk;
    std::unique_ptr<CSolutionDoublePrecision> pVtkValues = qFile.NewSolution(n);
    vtkSmartPointer<vtkDataObject> pData;
    if (bCurvilinear) {
        auto p = vtkSmartPointer<vtkStructuredGrid>::New();
        p->SetDimensions(int(nSide), int(nSide), int(nSide));
        p->SetPoints(CopyPoints(pGrid.get(), nPoints));
        p->GetPointData()->SetScalars(WrapValues(pVtkValues->GetDoubleValues(), nPoints));
        pData = p;
    } else {
        auto p = vtkSmartPointer<vtkImageData>::New();
        p->SetDimensions(int(nSide), int(nSide), int(nSide));
        p->SetOrigin(0, 0, 0);
        const double h = 1.0 / double(nSide - 1);
        p->SetSpacing(h, h, h);
        p->GetPointData()->SetScalars(WrapValues(pVtkValues->GetDoubleValues(), nPoints));
        pData = p;
    }
#endif
    for (int r = 0; r < nRepetitions; ++r) {
        {
            std::unique_ptr<CSolutionDoublePrecision> pValues = qFile.NewSolution(n);
            SIsoZoneResult qResult;
            qOurs.push_back(Seconds([&]() {
                CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pValues.get(), g_dIso, false, 0.0, qResult, 1);
            }));
            qOursCpu.push_back(g_dLastCpuSeconds);
            nOursFaults = g_nLastFaults;
            sOurs.m_nTriangles = qResult.VertexCount() / 3;
            sOurs.m_nBytes = qResult.HeldBytes();
            if (std::getenv("ORVIK_BENCH_DETAILS")) {
                std::unique_ptr<CSolutionDoublePrecision> pOther = qFile.NewSolution(n);
                const double dIndex = Seconds([&]() {
                    pOther->BuildSubBlocks(IVector3D(CISOSurfaceSelectable::BrickSize, CISOSurfaceSelectable::BrickSize,
                                                     CISOSurfaceSelectable::BrickSize));
                });
                const long nIndexFaults = g_nLastFaults;
                double dSum = 0.0;
                const double dRead = Seconds([&]() {
                    const double* p = pOther->GetDoubleValues();
                    for (qint64 m = 0; m < nPoints; ++m)
                        dSum += p[m];
                });
                std::printf("plain sum of the values %.4f s (%g)\n", dRead, dSum);
                SIsoZoneResult qAgain;
                const double dCut = Seconds([&]() {
                    CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pOther.get(), g_dIso, false, 0.0, qAgain, 1);
                });
                SIsoZoneResult qKept = qAgain;
                const double dKept = Seconds([&]() {
                    CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pOther.get(), g_dIso, false, 0.0, qKept, 1);
                });
                std::printf("index %.4f s (%ld page faults), cut with the index built %.4f s, into kept lists %.4f s, bricks found %d\n",
                            dIndex, nIndexFaults, dCut, dKept, pOther->FindSubBlocks(g_dIso).size());
            }
            if (r == 0 && std::getenv("ORVIK_BENCH_DETAILS")) {
                std::vector<qint64> qEdges, qOriented;
                for (qint64 v = 0; v < qResult.m_qVertices.size(); ++v) {
                    const IVector3D a = qResult.FirstOf(qResult.m_qVertices[v]);
                    const IVector3D b = qResult.SecondOf(qResult.m_qVertices[v]);
                    const IVector3D c(std::min(a.i, b.i), std::min(a.j, b.j), std::min(a.k, b.k));
                    const int nAxis = a.i != b.i ? 0 : (a.j != b.j ? 1 : 2);
                    qEdges.push_back(((c.k * nSide + c.j) * nSide + c.i) * 3 + nAxis);
                    qOriented.push_back(qEdges.back() * 2 + (a.i + a.j + a.k > b.i + b.j + b.k ? 1 : 0));
                }
                std::sort(qEdges.begin(), qEdges.end());
                std::sort(qOriented.begin(), qOriented.end());
                std::printf("distinct edges %lld, edges each way %lld\n",
                            (long long)(std::unique(qEdges.begin(), qEdges.end()) - qEdges.begin()),
                            (long long)(std::unique(qOriented.begin(), qOriented.end()) - qOriented.begin()));
            }
            if (r == 0 && std::getenv("ORVIK_BENCH_DETAILS"))
                std::printf("vertices %lld (capacity %lld), corners %lld (capacity %lld)\n",
                            (long long)qResult.m_qVertices.size(), (long long)qResult.m_qVertices.capacity(),
                            (long long)qResult.m_qCorners.size(), (long long)qResult.m_qCorners.capacity());
        }
#ifdef ORVIK_HAVE_VTK
        qAnchor.push_back(Seconds([&]() {
            sVtk = bCurvilinear ? RunVtk<vtkContourFilter>(pData, true) : RunVtk<vtkFlyingEdges3D>(pData, false);
        }));
        qAnchorCpu.push_back(g_dLastCpuSeconds);
#endif
        if (std::getenv("ORVIK_BENCH_TRACE"))
            std::printf("repetition %d: ours %.4f s (%ld page faults), anchor %.4f s (%ld page faults)\n", r,
                        qOurs.back(), nOursFaults, qAnchor.empty() ? 0.0 : qAnchor.back(), g_nLastFaults);
    }
    const char* pField = bCurvilinear ? "curvilinear" : (bShell ? "shell" : "uniform");
    std::printf("%s %lld^3: %lld triangles (VTK %lld), %.1f bytes per triangle\n",
                pField, (long long)nSide, (long long)sOurs.m_nTriangles,
#ifdef ORVIK_HAVE_VTK
                (long long)sVtk.m_nTriangles,
#else
                0LL,
#endif
                double(sOurs.m_nBytes) / double(std::max<qint64>(sOurs.m_nTriangles, 1)));
#ifdef ORVIK_HAVE_VTK
    const QByteArray qCase = QString("iso-first-%1-%2-vs-%3")
                                 .arg(pField)
                                 .arg(nSide)
                                 .arg(bCurvilinear ? "contour" : "flyingedges")
                                 .toLatin1();
    PrintCompare(qCase.constData(), qOurs, qAnchor);
    PrintCompare((qCase + "-cpu").constData(), qOursCpu, qAnchorCpu);
    if (bBytes) {
        const double dOurs = double(sOurs.m_nBytes) / double(std::max<qint64>(sOurs.m_nTriangles, 1));
        const double dVtk = double(sVtk.m_nBytes) / double(std::max<qint64>(sVtk.m_nTriangles, 1));
        const QByteArray qBytesCase =
            bShell ? QString("iso-bytes-per-triangle-shell-%1-vs-vtk").arg(nSide).toLatin1()
                   : QByteArray("iso-bytes-per-triangle-vs-vtk");
        PrintCompare(qBytesCase.constData(), {dOurs}, {dVtk});
    }
#endif
    qFile.Remove();
}

// 100^3 hexahedra over [0, 1]^3 with the same field.
void RunHexahedra(const QTemporaryDir& qDir, int nRepetitions)
{
    g_dIso = BenchIso;
    const qint64 nCells = 100;
    const qint64 n = nCells + 1;
    const qint64 nPoints = n * n * n;
    CUnstructuredGrid qGrid;
    qGrid.AllocatePoints(nPoints);
    CFieldFile qFile(qDir.filePath("field-hexahedra.bin"), nPoints);
    {
        std::vector<double> qValues(static_cast<size_t>(nPoints));
        qint64 p = 0;
        for (qint64 k = 0; k < n; ++k)
            for (qint64 j = 0; j < n; ++j)
                for (qint64 i = 0; i < n; ++i, ++p) {
                    const double u = Parameter(i, n), v = Parameter(j, n), w = Parameter(k, n);
                    qGrid.SetPoint(p, Curvilinear(u, v, w));
                    qValues[size_t(p)] = Field(u, v, w);
                }
        if (!qFile.Write(qValues)) {
            std::fprintf(stderr, "cannot write the field to the temporary folder\n");
            std::exit(1);
        }
    }
    std::vector<qint64> qNodes = BoxHexahedronNodes(nCells);
    qGrid.ResetCells(nCells * nCells * nCells);
    const qint64* pNodes = qGrid.AddConnectivity(std::move(qNodes));
    SUnstructuredCell* pCells = qGrid.CellRecords();
    for (qint64 c = 0; c < nCells * nCells * nCells; ++c) {
        pCells[c].m_pNodes = pNodes + 8 * c;
        pCells[c].m_nNodeCount = 8;
        pCells[c].m_nElementType = 17;
    }
    const IVector3D nBox(nPoints, 1, 1);
    std::vector<double> qOurs, qAnchor, qOursCpu, qAnchorCpu;
    SCutStats sOurs;
#ifdef ORVIK_HAVE_VTK
    SCutStats sVtk;
    std::unique_ptr<CSolutionDoublePrecision> pVtkValues = qFile.NewSolution(nBox);
    auto pData = vtkSmartPointer<vtkUnstructuredGrid>::New();
    pData->SetPoints(CopyPoints(&qGrid, nPoints));
    vtkNew<vtkCellArray> qCells;
    qCells->AllocateExact(nCells * nCells * nCells, 8 * nCells * nCells * nCells);
    for (qint64 c = 0; c < nCells * nCells * nCells; ++c) {
        vtkIdType nIds[8];
        for (int v = 0; v < 8; ++v)
            nIds[v] = vtkIdType(pCells[c].m_pNodes[v]);
        qCells->InsertNextCell(8, nIds);
    }
    pData->SetCells(VTK_HEXAHEDRON, qCells);
    pData->GetPointData()->SetScalars(WrapValues(pVtkValues->GetDoubleValues(), nPoints));
#endif
    for (int r = 0; r < nRepetitions; ++r) {
        {
            std::unique_ptr<CSolutionDoublePrecision> pValues = qFile.NewSolution(nBox);
            SIsoZoneResult qResult;
            qOurs.push_back(Seconds(
                [&]() { CISOSurfaceSelectable::ExtractUnstructured(&qGrid, pValues.get(), g_dIso, qResult, 1); }));
            qOursCpu.push_back(g_dLastCpuSeconds);
            sOurs.m_nTriangles = qResult.VertexCount() / 3;
            sOurs.m_nBytes = qResult.HeldBytes();
        }
#ifdef ORVIK_HAVE_VTK
        qAnchor.push_back(Seconds([&]() { sVtk = RunVtk<vtkContourFilter>(pData, true); }));
        qAnchorCpu.push_back(g_dLastCpuSeconds);
#endif
    }
    std::printf("hexahedra 100^3: %lld triangles (VTK %lld), %.1f bytes per triangle\n",
                (long long)sOurs.m_nTriangles,
#ifdef ORVIK_HAVE_VTK
                (long long)sVtk.m_nTriangles,
#else
                0LL,
#endif
                double(sOurs.m_nBytes) / double(std::max<qint64>(sOurs.m_nTriangles, 1)));
#ifdef ORVIK_HAVE_VTK
    PrintCompare("iso-first-hexahedra-100-vs-contour", qOurs, qAnchor);
    PrintCompare("iso-first-hexahedra-100-vs-contour-cpu", qOursCpu, qAnchorCpu);
#endif
    qFile.Remove();
}

} // namespace

int main(int argc, char** argv)
{
    const int nRepetitions = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
#ifdef ORVIK_HAVE_VTK
    vtkSMPTools::Initialize(1);
#else
    std::printf("VTK not found: our timings only, no comparison\n");
#endif
    QTemporaryDir qDir(QDir::tempPath() + "/bench_isosurface-XXXXXX");
    if (!qDir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // A second argument keeps the cases whose name holds it.
    const QString sOnly = argc > 2 ? QString(argv[2]) : QString();
    auto Wanted = [&](const char* pName) { return sOnly.isEmpty() || QString(pName).contains(sOnly); };
    if (Wanted("uniform-256"))
        RunStructured(qDir, 256, false, nRepetitions, true);
    if (Wanted("curvilinear-256"))
        RunStructured(qDir, 256, true, nRepetitions, false);
    if (Wanted("hexahedra-100"))
        RunHexahedra(qDir, nRepetitions);
    if (Wanted("uniform-400"))
        RunStructured(qDir, 400, false, 5, false);
    if (Wanted("curvilinear-400"))
        RunStructured(qDir, 400, true, 5, false);
    // The shell: sizes where a fixed cost per cut brick shows, and large.
    if (Wanted("shell-64"))
        RunStructured(qDir, 64, false, std::max(nRepetitions, 15), false, true);
    if (Wanted("shell-128"))
        RunStructured(qDir, 128, false, std::max(nRepetitions, 11), true, true);
    if (Wanted("shell-256"))
        RunStructured(qDir, 256, false, nRepetitions, false, true);
    if (Wanted("shell-400"))
        RunStructured(qDir, 400, false, 5, false, true);
    return 0;
}
