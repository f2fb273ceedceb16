// What a user waits for in the real main window at 256^3 (16.7 M points):
// a PLOT3D grid and Q file written here (single precision, uniform block)
// are opened through the window's PLOT3D action, then, each from the
// action to the frame the view paints (its frameSwapped), with the
// resident bytes the step adds:
//  - the first iso-surface: Create > ISO Surface, R chosen in the variable
//    dialog; then the next value typed into the dock;
//  - 100 streamlines: the rectangle page's Add Seeds (10 x 10) and
//    Integrate;
//  - a second iso-surface, then a recording of 20 frames from the
//    streamline dock, to the movie's file closed (ffprobe then reads it);
//  - a coordinate surface cut of the block at z = 0.37, with the
//    iso-surfaces and lines in the view.
// Anchors, in the same process and window: the same first cut alone as
// bench_isosurface times it, on the threads the window's cut takes (the
// global pool's), from the density read from the Q file on its clock (a
// fresh solution over the file, as the window reads it for its first cut),
// plus one steady frame of the same scene and the upload of the cut's
// geometry that a frame showing it makes; the next cut alone (the values and
// index kept) plus a steady frame and its upload; the bytes of VTK's
// FlyingEdges output of the same cut with its normals; the trace alone plus
// a steady frame; the lines' own point bytes; 20 frames of the recorded
// scene rendered, read back and encoded through FFmpeg in the recording's
// format, size and bit rate; the coordinate cut's plane found on the block's
// k lines, its points and values interpolated, its cells' lines (or
// triangles, as the window's cut shows them) uploaded, plus a steady frame
// of the view showing the cut. Every repetition runs in a fresh process with a
// fresh window (the main window is made once per process). The 100 lines
// also against VTK's tracer on the same block as its PLOT3D reader gives it
// (the same seeds, both ways, our mean step length, one thread; the reader's
// read of the Q file on the clock, as the window reads the momenta on its)
// plus one frame of its lines in a VTK window; and, in a process of its own
// per repetition, the same for a uniform flow that leaves the block (a
// segment of 100 seeds through a block of unit cells). The same 100 lines
// again in a process of their own with our side on one worker of the pool,
// against the same VTK anchor (ours reads R, RU, RV and RW on its clock, as
// VTK's reader reads the Q file on its). Per point, the window's trace alone
// (Integrate's integrateSeedList run again with the conserved arrays
// resident) against bench_streamlines' trace from the same resident arrays
// (the velocity arrays made of them, the structured context over those and
// a job per seed, all on the clock) on the same block, seeds, settings and
// pool, in the same process.
//
//   QT_QPA_PLATFORM=xcb LP_NUM_THREADS=3 xvfb-run -a -s "-screen 0 1280x1024x24" \
//       taskset -c 2-5 build/bench/bench_window256 [repetitions]
//
// ORVIK_BENCH_UNTIL=iso or lines ends each repetition after that step;
// ORVIK_BENCH_UNTIL=movie makes the scene of the movie without timing the
// steps before it and ends after the movie. ORVIK_BENCH_KEEP_MOVIE=FILE keeps
// a copy of the movie; ORVIK_BENCH_PERF_CTL=FIFO enables a waiting perf
// record (-D -1 --control=fifo:FIFO) for the recording alone (with
// ORVIK_BENCH_UNTIL=iso, for the first iso-surface alone; with
// ORVIK_BENCH_UNTIL=lines, for the window's traces alone; with
// ORVIK_BENCH_UNTIL=cut, which runs the whole repetition, for the coordinate
// cut alone).
//
// Ends with `compare CASE min-ratio R median-ratio M ours S anchor S` lines.

#ifdef ORVIK_HAVE_VTK
#include <vtkFlyingEdges3D.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#endif
#ifdef ORVIK_HAVE_VTK_TRACE
#include <vtkActor.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkMultiBlockPLOT3DReader.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkStreamTracer.h>
#include <vtkStructuredGrid.h>
// TBB, behind vtkSMPTools, uses Qt's emit keyword as a name.
#pragma push_macro("emit")
#undef emit
#include <vtkSMPTools.h>
#pragma pop_macro("emit")
#endif

#include "app/startup.h"
#include "bench/benchcompare.h"
#include "bench/benchplot3dblock.h"
#include "bench/benchwindow.h"
#include "core/item.h"
#include "analysis/planeintersector.h"
#include "docks/coordinatesurfacedatadock.h"
#include "render/drawable/coordinatesurfacedrawable.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/isosurfacedatadock.h"
#include "postprocessing/movieencoder.h"
#include "postprocessing/movierecording.h"
#include "postprocessing/streamlinedatadock.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/multiline.h"
#include "core/threadpool.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/streamlinetracer.h"
#include "simulation/simulationmanager.h"
#include "solution/variablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/screenshotdialog.h"
#include "solution/solutionprecision.h"
#include "support/movieprobe.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QOpenGLFunctions_2_1>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using BenchWindow::Now;

constexpr qint64 Side = 256;
constexpr double NextIso = 1.03;

double Parameter(qint64 n)
{
    return double(n) / double(Side - 1);
}

// The longest stretch the GUI thread goes without a pass of its event loop
// while this lives: a timer of no interval runs at every pass.
class CLongestWait
{
public:
    CLongestWait() : m_dLast(Now())
    {
        QObject::connect(&m_qTimer, &QTimer::timeout, [this]() {
            const double t = Now();
            m_dLongest = std::max(m_dLongest, t - m_dLast);
            m_dLast = t;
        });
        m_qTimer.start(0);
    }
    double Longest() const { return std::max(m_dLongest, Now() - m_dLast); }

private:
    QTimer m_qTimer;
    double m_dLast;
    double m_dLongest = 0.0;
};

// Density: ripples with a slope, so that the range's middle (the first
// value the dock takes) cuts through them.
float Density(double u, double v, double w)
{
    return float(1.0 + 0.1 * std::sin(3.0 * M_PI * u) * std::sin(3.0 * M_PI * v) * std::sin(3.0 * M_PI * w) +
                 0.03 * u);
}


// The densities at the nodes, i fastest.
void FillDensity(std::vector<float>& qDensity)
{
    qDensity.resize(size_t(Side * Side * Side));
    size_t m = 0;
    for (qint64 k = 0; k < Side; ++k)
        for (qint64 j = 0; j < Side; ++j)
            for (qint64 i = 0; i < Side; ++i, ++m)
                qDensity[m] = Density(Parameter(i), Parameter(j), Parameter(k));
}

// One block over [0, 1]^3 and its Q file: density as above, a swirl about
// the block's axis rising at 0.3.
bool WriteCase(const QString& sGrid, const QString& sQ)
{
    std::vector<float> qDensity;
    FillDensity(qDensity);
    return BenchPlot3DBlock::Write(sGrid, sQ, Side, [&](int nFile, int v, qint64 i, qint64 j, qint64 k, qint64 m) {
        const double x = Parameter(i), y = Parameter(j), z = Parameter(k);
        const float r = qDensity[size_t(m)];
        if (nFile == 0)
            return float(v == 0 ? x : (v == 1 ? y : z));
        if (v == 0)
            return r;
        if (v == 1)
            return float(r * -(y - 0.5));
        if (v == 2)
            return float(r * (x - 0.5));
        if (v == 3)
            return float(r * 0.3);
        return float(2.5 + 0.5 * r * 0.25);
    });
}

qint64 ResidentBytes()
{
    FILE* pFile = std::fopen("/proc/self/statm", "r");
    long nPages = 0, nResident = 0;
    if (pFile) {
        if (std::fscanf(pFile, "%ld %ld", &nPages, &nResident) != 2)
            nResident = 0;
        std::fclose(pFile);
    }
    return qint64(nResident) * 4096;
}

// Counts the frames a view puts on screen.
class CFrameCounter
{
public:
    explicit CFrameCounter(COpenGLDrawer* p) : m_pDrawer(p)
    {
        QObject::connect(p, &QOpenGLWidget::frameSwapped, p, [this]() { m_nFrames += m_pDrawer->HasBuildsLeft() ? 0 : 1; });
    }
    qint64 Frames() const { return m_nFrames; }
    // Runs the event loop until a frame after nAfter is on screen; false
    // after a minute without one.
    bool WaitFrame(qint64 nAfter) const
    {
        QElapsedTimer t;
        t.start();
        while (m_nFrames <= nAfter && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_nFrames > nAfter;
    }
    // The action, then the event loop until the frame it asked for is on
    // screen (frames drawn while the action ran its dialogs are earlier
    // pictures): seconds.
    double TimeToFrame(const std::function<void()>& fAction) const
    {
        const double t0 = Now();
        fAction();
        if (!WaitFrame(m_nFrames))
            std::fprintf(stderr, "no frame within a minute\n");
        return Now() - t0;
    }
    // One frame of the unchanged scene.
    double SteadyFrame() const
    {
        return TimeToFrame([this]() { m_pDrawer->update(); });
    }

private:
    COpenGLDrawer* m_pDrawer;
    qint64 m_nFrames = 0;
};

// Lets the view go idle (late lists, the memory it gives back at idle).
void Settle(int nMs = 900)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < nMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Lets the view go idle until the resident size holds still (the late work
// of a step before and the memory it gives back), at most about twenty
// seconds. Each wait is longer than the view's half a second of idle before
// it gives freed memory back, so that a still size is never taken just
// before that.
void SettleResident()
{
    qint64 nLast = ResidentBytes();
    for (int n = 0; n < 30; ++n) {
        Settle(700);
        const qint64 nNow = ResidentBytes();
        if (std::llabs(nNow - nLast) < (qint64(1) << 20))
            return;
        nLast = nNow;
    }
}

template <class T>
T* Child(QWidget* p, const char* szName)
{
    T* q = p ? p->findChild<T*>(szName) : nullptr;
    if (!q) {
        std::fprintf(stderr, "no widget %s\n", szName);
        std::exit(1);
    }
    return q;
}

void Type(QWidget* pDock, const char* szEdit, const QString& sText)
{
    auto* pEdit = Child<QLineEdit>(pDock, szEdit);
    pEdit->setText(sText);
    emit pEdit->editingFinished();
}

QList<ISelectable*> OfMask(CMainWindow& w, qint64 nMask)
{
    return CSelectableManager::Instance()->GetSelectablesByMask(w.GetActiveViewerId(), w.GetActiveSimulationId(),
                                                                nMask, false);
}

bool Run(CMainWindow& w, const QString& sKey)
{
    if (WindowPixels::Command(w, sKey))
        return true;
    std::fprintf(stderr, "no enabled command \"%s\"\n", qPrintable(sKey));
    std::exit(1);
}

// ORVIK_BENCH_ITEMS=1: the memory items the manager holds, on stdout.
void PrintMemoryItems(const char* szWhen)
{
    if (!qEnvironmentVariableIsSet("ORVIK_BENCH_ITEMS"))
        return;
    std::printf("memory items %s:\n", szWhen);
    for (qint64 nId = 1; nId < 2000; ++nId)
        if (IMemoryItem* p = CMemoryManager::Instance()->GetItem(nId, false))
            if (p->GetLoadedSize() > 0) {
                auto* pSolution = dynamic_cast<ISolution*>(p);
                std::printf("  item %lld: %.1f MB, %s %lld\n", (long long)nId, p->GetLoadedSize() / 1e6,
                            pSolution ? qPrintable(QFileInfo(pSolution->GetFileName()).fileName()) : "grid",
                            pSolution ? (long long)pSolution->GetVariableIndex() : -1LL);
            }
}

struct SResults
{
    std::vector<double> qFirstIso, qFirstAnchor, qNextIso, qNextAnchor, qIsoBytes, qVtkBytes;
    std::vector<double> qLines, qLinesAnchor, qLineBytes, qLinePointBytes, qMovie, qMovieAnchor;
    std::vector<double> qCut, qCutFrame;
    std::vector<double> qLinesVtk, qLeaving, qLeavingVtk;
    std::vector<double> qTracePerPoint, qPlainPerPoint, qPlainHeldPerPoint, qLines1, qLines1Vtk;
};

// Our lines' mean step length in VTK's cell-length unit (the diagonal of
// the block's cubic cells, edge dEdge).
double MeanStepInCellLengths(const SLineList& qLines, double dEdge)
{
    return BenchCompare::MeanStepLength(qLines, std::sqrt(3.0) * dEdge, 0.2);
}

// VTK's tracer on the same block as its PLOT3D reader gives it (a
// structured grid with the reader's velocity), from the same seeds, both
// ways, at our mean step length, on one thread, plus one frame of its lines
// in a VTK window of the view's size: seconds, with the reader's read of
// the Q file (its arrays and the velocity made of them) on the clock, as
// the window reads the momenta for its trace on its own; the grid is read
// before the clock (the reader keeps it for the Q file's read), as the
// window holds its grid. The reader reads all five of the Q file's arrays.
// The read's seconds in dRead.
double VtkTraceAndFrame(const QString& sGrid, const QString& sQ, const QVector<DVector3D>& qSeeds,
                        double dStep, qint64& nPoints, double& dRead)
{
    nPoints = 0;
    dRead = 0.0;
#ifdef ORVIK_HAVE_VTK_TRACE
    vtkNew<vtkMultiBlockPLOT3DReader> qReader;
    // The Q file is named once the clock runs.
    BenchPlot3DBlock::SetReaderFiles(qReader.Get(), sGrid, QString());
    qReader->SetScalarFunctionNumber(-1);
    qReader->SetVectorFunctionNumber(-1);
    const double dGrid0 = Now();
    qReader->Update();
    const double dGrid = Now() - dGrid0;
    vtkNew<vtkPolyData> qSource;
    vtkNew<vtkPoints> qPoints;
    for (const DVector3D& d : qSeeds)
        qPoints->InsertNextPoint(d.x, d.y, d.z);
    qSource->SetPoints(qPoints);
    vtkSMPTools::Initialize(1);
    vtkNew<vtkPolyDataMapper> qMapper;
    vtkNew<vtkActor> qActor;
    qActor->SetMapper(qMapper);
    vtkNew<vtkRenderer> qRenderer;
    vtkNew<vtkRenderWindow> qWindow;
    qWindow->SetSize(1000, 700);
    qWindow->AddRenderer(qRenderer);
    qWindow->Render(); // the window and its context exist before the clock
    const double t0 = Now();
    qReader->SetQFileName(QFile::encodeName(sQ).constData());
    qReader->SetVectorFunctionNumber(200); // velocity
    qReader->Update();
    dRead = Now() - t0;
    vtkDataSet* pBlock = vtkDataSet::SafeDownCast(qReader->GetOutput()->GetBlock(0));
    if (!pBlock || !pBlock->GetPointData()->GetArray("Velocity")) {
        std::fprintf(stderr, "VTK's reader gave no velocity\n");
        return 0.0;
    }
    pBlock->GetPointData()->SetActiveVectors("Velocity");
    if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
        std::fprintf(stderr, "VTK's reader: the grid %.3f s before the clock, the Q file %.3f s on it\n", dGrid, dRead);
    vtkNew<vtkStreamTracer> qTracer;
    qTracer->SetInputData(pBlock);
    qTracer->SetSourceData(qSource);
    qTracer->SetIntegratorTypeToRungeKutta4();
    qTracer->SetIntegrationDirectionToBoth();
    qTracer->SetIntegrationStepUnit(vtkStreamTracer::CELL_LENGTH_UNIT);
    qTracer->SetInitialIntegrationStep(dStep);
    qTracer->SetMaximumNumberOfSteps(20000);
    qTracer->SetMaximumPropagation(1e9);
    qTracer->SetComputeVorticity(false);
    qTracer->Update();
    qMapper->SetInputData(qTracer->GetOutput());
    qRenderer->AddActor(qActor);
    qRenderer->ResetCamera();
    qWindow->Render();
    const double t = Now() - t0;
    nPoints = qTracer->GetOutput()->GetNumberOfPoints();
    return t;
#else
    Q_UNUSED(sGrid);
    Q_UNUSED(sQ);
    Q_UNUSED(qSeeds);
    Q_UNUSED(dStep);
    return 0.0;
#endif
}


// Variables of the case (by default the conserved R, RU, RV, RW), held
// resident while the object lives (a trace then gives none of them back
// and reads none of them in).
class CHeldConserved
{
public:
    CHeldConserved(qint64 nSimulation, qint64 nZone, const QStringList& qNames = {"R", "RU", "RV", "RW"})
    {
        for (const QString& sz : qNames) {
            const qint64 nVariable = CVariableManager::Instance()->FindVariableId(nSimulation, sz, 1);
            ISolution* p = SelectableServices().GetSolution(nVariable, nSimulation, nZone, -1.0);
            auto* pSolution = dynamic_cast<CSolution*>(p);
            if (pSolution)
                pSolution->GetScalarAtIJK(IVector3D(1, 1, 1)); // read in here
            m_qHeld.push_back(p);
            m_qValues.push_back(dynamic_cast<CSolutionStorage<float>*>(pSolution)
                                    ? static_cast<CSolutionStorage<float>*>(pSolution)->GetPlainValues()
                                    : nullptr);
        }
    }
    ~CHeldConserved()
    {
        for (ISolution* p : m_qHeld)
            if (p)
                p->Dispose();
    }
    // The variables as plain floats, in order; null when one is not so held.
    const float* Values(int c) const { return m_qValues[size_t(c)]; }

private:
    std::vector<ISolution*> m_qHeld;
    std::vector<const float*> m_qValues;
};

// Runs fnPart(nFrom, nTo) over [0, nCount) in pieces on the threads of the
// global pool and this one, as many in all as the pool has threads.
void OnPoolThreads(qint64 nCount, const std::function<void(qint64, qint64)>& fnPart)
{
    constexpr qint64 Piece = qint64(1) << 16;
    std::atomic<qint64> nNext(0);
    const auto fnWork = [&]() {
        for (qint64 n0 = Piece * nNext++; n0 < nCount; n0 = Piece * nNext++)
            fnPart(n0, std::min(nCount, n0 + Piece));
    };
    const int nThreads = std::max(1, GlobalThreadPool()->maxThreadCount());
    QVector<QFuture<void>> qFutures;
    for (int t = 1; t < nThreads; ++t)
        qFutures.append(QtConcurrent::run(GlobalThreadPool(), fnWork));
    fnWork();
    for (QFuture<void>& q : qFutures)
        q.waitForFinished();
}

// The trace as bench_streamlines times it, on the window's block, from the
// same conserved arrays the window's trace starts from: the velocity arrays
// U = RU / R and so on made on the clock (allocated and evaluated in pieces
// on the threads of the global pool), the structured context prepared over
// them, then one TraceSeed job per seed on the global pool, the same seeds,
// direction and step settings as the window's set; the clock includes the
// context's preparation, as bench_streamlines' does. Seconds; the points
// traced into nPoints, the seconds of the velocity arrays into dVelocity.
double PlainArrayTrace(CStreamlineSelectable& qSet, const CHeldConserved& qHeld, qint64& nPoints, double& dVelocity)
{
    nPoints = 0;
    dVelocity = 0.0;
    const qint64 nSimulation = qSet.GetSimulationId();
    IVector4D nIds;
    if (!FindVelocityVariables(nSimulation, nIds))
        return 0.0;
    const qint64 nCount = Side * Side * Side;
    for (int c = 0; c < 4; ++c)
        if (!qHeld.Values(c))
            return 0.0;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulation);
    const QVector<DVector3D> qSeeds = qSet.GetSeedPoints();
    SSelectableServices& l = SelectableServices();
    const auto fnSolution = l.m_fnGetSolution;
    std::vector<std::unique_ptr<CSolutionSinglePrecision>> qPlain;
    const double t0 = Now();
    for (int c = 0; c < 3; ++c) {
        auto p = std::make_unique<CSolutionSinglePrecision>();
        p->SetSource(QString(), 0, 0, IVector3D(Side, Side, Side), IVector3D(1, 1, 1));
        if (!p->AllocateValues(nCount))
            return 0.0;
        qPlain.push_back(std::move(p));
    }
    {
        const float* pR = qHeld.Values(0);
        const float* pM[3] = {qHeld.Values(1), qHeld.Values(2), qHeld.Values(3)};
        float* pOut[3] = {qPlain[0]->GetFloatValues(), qPlain[1]->GetFloatValues(), qPlain[2]->GetFloatValues()};
        OnPoolThreads(nCount, [&](qint64 n0, qint64 n1) {
            for (int c = 0; c < 3; ++c)
                for (qint64 n = n0; n < n1; ++n)
                    pOut[c][n] = float(double(pM[c][n]) / double(pR[n]));
        });
    }
    dVelocity = Now() - t0;
    l.m_fnGetSolution = [&](qint64 nVariable, qint64 nSim, qint64 nItem, double dTime) -> ISolution* {
        for (int c = 0; c < 3; ++c)
            if (nSim == nSimulation && nVariable == nIds.v[c])
                return qPlain[size_t(c)].get();
        return fnSolution(nVariable, nSim, nItem, dTime);
    };
    double dTime = 0.0;
    {
        SStructuredIntegrationContext sStructured;
        PrepareStructuredContext(sStructured, pSimulation, nIds, -1.0);
        STraceJob sJob;
        sJob.m_nDirection = int(qSet.GetInt("IntegratorDirection", 0));
        sJob.m_settings = TraceSettings(qSet.GetInt("StepsPerCell", 5), qSet.GetInt("MaxSteps", 20000));
        sJob.m_bUnstructured = false;
        sJob.m_pStructured = &sStructured;
        QVector<QFuture<SLine>> q;
        for (const DVector3D& d : qSeeds)
            q << QtConcurrent::run(GlobalThreadPool(), [&sJob, d]() { return TraceSeed(d, sJob); });
        for (QFuture<SLine>& f : q)
            nPoints += f.result().size();
        dTime = Now() - t0;
        // The plain arrays are the bench's: the context must not give them back.
        for (SZoneRecord* r : sStructured.m_qZones)
            for (int c = 0; c < 3; ++c)
                r->m_pSolutions[c] = nullptr;
    }
    l.m_fnGetSolution = fnSolution;
    return dTime;
}

// 100 streamlines as the user makes them: the rectangle page (10 x 10 on
// z = 0.05 from 0.2 to 0.8 in x and y), Add Seeds and Integrate to the
// painted frame; seconds, with the parts in dAddSeeds and dIntegrate. The
// set, or the process ends.
CStreamlineSelectable* LinesToFrame(CMainWindow& w, const CFrameCounter& qFrames, const CScriptedPrompt& qPrompt,
                                    double& dLines, double& dAddSeeds, double& dIntegrate, qint64& nBefore)
{
    Run(w, "Create > Streamline");
    auto* pLineDock = w.findChild<CStreamlineDataDock*>();
    Child<QComboBox>(pLineDock, "m_pChoosePlaneCB")->setCurrentIndex(0);
    Child<QLineEdit>(pLineDock, "m_pMDirectionStartE_2")->setText("0.2");
    Child<QLineEdit>(pLineDock, "m_pMDirectionEndE_2")->setText("0.8");
    Child<QLineEdit>(pLineDock, "m_pNDirectionStartE_2")->setText("0.2");
    Child<QLineEdit>(pLineDock, "m_pNDirectionEndE_2")->setText("0.8");
    Child<QLineEdit>(pLineDock, "m_pConstantDirE")->setText("0.05");
    Child<QLineEdit>(pLineDock, "m_pRectangleNRowsE")->setText("10");
    Child<QLineEdit>(pLineDock, "m_pRectangleNColsE")->setText("10");
    SettleResident();
    nBefore = ResidentBytes();
    dAddSeeds = dIntegrate = 0.0;
    auto pWait = std::make_unique<CLongestWait>();
    dLines = qFrames.TimeToFrame([&]() {
        const double t = Now();
        Child<QPushButton>(pLineDock, "m_pRectangeAddSeedsB")->click();
        dAddSeeds = Now() - t;
        Child<QPushButton>(pLineDock, "m_pIntegrateB")->click();
        dIntegrate = Now() - t - dAddSeeds;
    });
    std::printf("100 streamlines: the GUI thread's longest wait from Add Seeds to the frame %.3f s\n",
                pWait->Longest());
    pWait.reset();
    const QList<ISelectable*> qSets = OfMask(w, 64);
    auto* pLines = qSets.isEmpty() ? nullptr : dynamic_cast<CStreamlineSelectable*>(qSets.last());
    if (!pLines || !pLines->GetStreamlineDrawable()) {
        std::fprintf(stderr, "no streamlines: %s\n", qPrintable(qPrompt.m_qMessages.join('\n')));
        std::exit(1);
    }
    return pLines;
}

// The density as the window's solution holds it: a fresh solution over the
// Q file (its first variable) read in full, whose brick index its first cut
// builds and its later cuts keep. The read's seconds in dRead.
std::unique_ptr<CSolutionSinglePrecision> AnchorValues(const QString& sQ, double& dRead)
{
    auto pValues = std::make_unique<CSolutionSinglePrecision>();
    pValues->SetSource(sQ, 0, 0, IVector3D(Side, Side, Side), IVector3D(1, 1, 1));
    const double t0 = Now();
    pValues->GetScalarAtIndex(0);
    const float* p = pValues->GetFloatValues();
    dRead = Now() - t0;
    if (!p) {
        std::fprintf(stderr, "the density of %s was not read\n", qPrintable(sQ));
        std::exit(1);
    }
    return pValues;
}

// What a frame showing a new cut uploads, timed alone: in the view's
// context, the corners' positions and flat normals in single precision and
// the triangles' indices, written into three mapped buffers by the threads
// of the global pool and this one (as the window's surfaces fill theirs), to
// the finish of the GL's work. The steady frame it is added to draws as many
// triangles from the view's own buffers.
double UploadSeconds(COpenGLDrawer* pDrawer, const SIsoZoneResult& r)
{
    pDrawer->makeCurrent();
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    const qint64 N = r.VertexCount() / 3 * 3;
    if (!pGl || N <= 0) {
        pDrawer->doneCurrent();
        return 0.0;
    }
    const double t0 = Now();
    GLuint nBuffers[3];
    pGl->glGenBuffers(3, nBuffers);
    const qint64 nBytes[3] = {12 * N, 12 * N, 4 * N};
    void* pOut[3] = {nullptr, nullptr, nullptr};
    for (int a = 0; a < 3; ++a) {
        pGl->glBindBuffer(GL_ARRAY_BUFFER, nBuffers[a]);
        pGl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nBytes[a]), nullptr, GL_STATIC_DRAW);
        pOut[a] = pGl->glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
    }
    if (pOut[0] && pOut[1] && pOut[2]) {
        auto* pPositions = static_cast<float*>(pOut[0]);
        auto* pNormals = static_cast<float*>(pOut[1]);
        auto* pIndices = static_cast<quint32*>(pOut[2]);
        OnPoolThreads(N / 3, [&](qint64 t0, qint64 t1) {
            for (qint64 u = 3 * t0; u < 3 * t1; u += 3) {
                double d[3];
                TriangleNormal(&r.Position(u).x, &r.Position(u + 1).x, &r.Position(u + 2).x, d);
                for (qint64 c = u; c < u + 3; ++c) {
                    ToFloatTriple(r.Position(c), pPositions + 3 * c);
                    ToFloatTriple(DVector3D(d[0], d[1], d[2]), pNormals + 3 * c);
                    pIndices[c] = quint32(c);
                }
            }
        });
    }
    for (int a = 0; a < 3; ++a) {
        pGl->glBindBuffer(GL_ARRAY_BUFFER, nBuffers[a]);
        if (pOut[a])
            pGl->glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    pGl->glFinish();
    const double t = Now() - t0;
    pGl->glDeleteBuffers(3, nBuffers);
    pDrawer->doneCurrent();
    if (!(pOut[0] && pOut[1] && pOut[2]))
        std::fprintf(stderr, "the anchor's buffers could not be mapped\n");
    return t;
}

// The anchor of a coordinate cut at z = dZ through the block, on this
// thread, as the window cuts and uploads its coordinate surfaces: the
// plane's crossing of each of the block's k lines found by bisection of the
// plane's value over the line's nodes (read through the grid, as the
// window's cut reads them), its position and the colour variable's value
// (pValues, i fastest; none when the cut is not coloured) interpolated
// between the two nodes; the cells of the cut's lattice as the window draws
// them: their edges as lines (bLines: outlines or wireframe), two triangles
// each with the plane's normal at every vertex (bShaded). The lattice is its
// own pick structure (a ray meets the plane in one cell). Then, in the
// view's context, those arrays uploaded into buffers, to the finish of the
// GL's work. The steady frame it is added to draws the window's cut.
// Seconds; the segments and triangles into nSegments and nTriangles.
double AnchorPlaneCut(COpenGLDrawer* pDrawer, IGrid* pGrid, const float* pValues, double dZ, bool bLines,
                      bool bShaded, qint64& nSegments, qint64& nTriangles)
{
    nSegments = nTriangles = 0;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGrid || !pGl)
        return 0.0;
    const IVector3D nDim = pGrid->GetDimensions();
    const qint64 NI = nDim.i, NJ = nDim.j, NK = nDim.k;
    if (NI < 2 || NJ < 2 || NK < 2)
        return 0.0;
    pDrawer->makeCurrent();
    const double t0 = Now();
    const qint64 nColumns = NI * NJ;
    std::vector<float> qPositions(size_t(3 * nColumns)), qNormals(bShaded ? size_t(3 * nColumns) : 0);
    std::vector<float> qValues(pValues ? size_t(nColumns) : 0);
    std::vector<char> qCrossed(size_t(nColumns), 0);
    const auto fnValue = [&](qint64 n) { return pGrid->PointByIndex(n).z - dZ; };
    for (qint64 j = 0; j < NJ; ++j)
        for (qint64 i = 0; i < NI; ++i) {
            const qint64 c = j * NI + i;
            const auto fnNode = [&](qint64 k) { return (k * NJ + j) * NI + i; };
            qint64 a = 0, b = NK - 1;
            double fa = fnValue(fnNode(a)), fb = fnValue(fnNode(b));
            if ((fa < 0) == (fb < 0) && fa != 0.0 && fb != 0.0)
                continue;
            while (b - a > 1) {
                const qint64 m = (a + b) / 2;
                const double fm = fnValue(fnNode(m));
                if ((fm < 0) == (fa < 0)) {
                    a = m;
                    fa = fm;
                } else {
                    b = m;
                    fb = fm;
                }
            }
            const double w = fb == fa ? 1.0 : fb / (fb - fa);
            const DVector3D P = pGrid->PointByIndex(fnNode(a)) * w + pGrid->PointByIndex(fnNode(b)) * (1.0 - w);
            ToFloatTriple(P, &qPositions[size_t(3 * c)]);
            if (bShaded)
                ToFloatTriple(DVector3D(0.0, 0.0, 1.0), &qNormals[size_t(3 * c)]);
            if (pValues)
                qValues[size_t(c)] = float(w * double(pValues[fnNode(a)]) + (1.0 - w) * double(pValues[fnNode(b)]));
            qCrossed[size_t(c)] = 1;
        }
    // Each cell's edges once (the lower and left ones, and the upper and
    // right ones of the last row and column), and its two triangles.
    std::vector<quint32> qSegments, qTriangles;
    if (bLines)
        qSegments.reserve(size_t(4 * NI * NJ));
    if (bShaded)
        qTriangles.reserve(size_t(6 * (NI - 1) * (NJ - 1)));
    for (qint64 j = 0; j + 1 < NJ; ++j)
        for (qint64 i = 0; i + 1 < NI; ++i) {
            const quint32 p = quint32(j * NI + i), q = p + 1, r = p + quint32(NI), t = r + 1;
            if (!(qCrossed[p] && qCrossed[q] && qCrossed[r] && qCrossed[t]))
                continue;
            if (bLines) {
                qSegments.insert(qSegments.end(), {p, q, p, r});
                if (j + 2 == NJ)
                    qSegments.insert(qSegments.end(), {r, t});
                if (i + 2 == NI)
                    qSegments.insert(qSegments.end(), {q, t});
            }
            if (bShaded)
                qTriangles.insert(qTriangles.end(), {p, q, t, p, t, r});
        }
    GLuint nBuffers[5];
    pGl->glGenBuffers(5, nBuffers);
    const std::pair<const void*, qint64> qData[5] = {
        {qPositions.data(), qint64(qPositions.size() * sizeof(float))},
        {qNormals.data(), qint64(qNormals.size() * sizeof(float))},
        {qValues.data(), qint64(qValues.size() * sizeof(float))},
        {qSegments.data(), qint64(qSegments.size() * sizeof(quint32))},
        {qTriangles.data(), qint64(qTriangles.size() * sizeof(quint32))}};
    for (int a = 0; a < 5; ++a) {
        if (qData[a].second == 0)
            continue;
        const GLenum eTarget = a >= 3 ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        pGl->glBindBuffer(eTarget, nBuffers[a]);
        pGl->glBufferData(eTarget, GLsizeiptr(qData[a].second), qData[a].first, GL_STATIC_DRAW);
        pGl->glBindBuffer(eTarget, 0);
    }
    pGl->glFinish();
    const double t = Now() - t0;
    pGl->glDeleteBuffers(5, nBuffers);
    pDrawer->doneCurrent();
    nSegments = qint64(qSegments.size() / 2);
    nTriangles = qint64(qTriangles.size() / 3);
    return t;
}

// The cut bench_isosurface times, on the global pool's threads, as the
// window cuts a single block (0 threads: the pool's count): with fresh
// values (AnchorValues) the brick index is built inside the timing, as the
// window's first cut builds it; with the values of an earlier cut it is
// kept, as the window keeps it for the next value.
double AnchorCut(IGrid* pGrid, CSolutionSinglePrecision& qValues, double dIso, qint64& nTriangles,
                 SIsoZoneResult& qResult)
{
    const double t0 = Now();
    CISOSurfaceSelectable::ExtractStructured(pGrid, &qValues, dIso, false, 0.0, qResult, 0);
    const double t = Now() - t0;
    nTriangles = qResult.VertexCount() / 3;
    return t;
}

#ifdef ORVIK_HAVE_VTK
double VtkCutBytes(std::vector<float>& qDensity, double dIso, qint64& nTriangles)
{
    auto pImage = vtkSmartPointer<vtkImageData>::New();
    pImage->SetDimensions(int(Side), int(Side), int(Side));
    pImage->SetOrigin(0, 0, 0);
    const double h = 1.0 / double(Side - 1);
    pImage->SetSpacing(h, h, h);
    auto pArray = vtkSmartPointer<vtkFloatArray>::New();
    pArray->SetName("R");
    pArray->SetArray(qDensity.data(), vtkIdType(qDensity.size()), 1);
    pImage->GetPointData()->SetScalars(pArray);
    vtkNew<vtkFlyingEdges3D> qFilter;
    qFilter->SetInputData(pImage);
    qFilter->SetValue(0, dIso);
    // The window keeps the cut's normals (in the view's buffers): so does
    // the anchor.
    qFilter->ComputeNormalsOn();
    qFilter->ComputeGradientsOff();
    qFilter->ComputeScalarsOff();
    qFilter->Update();
    nTriangles = qFilter->GetOutput()->GetNumberOfPolys();
    return double(qFilter->GetOutput()->GetActualMemorySize()) * 1024.0;
}
#endif

// A new window of the case opened through the PLOT3D action, its block
// hidden, one steady frame painted and the view idle after it; the process
// ends when the case does not open. The prompt answers the window's
// questions and outlives it.
class CHiddenBlock
{
public:
    CHiddenBlock(const QString& sGrid, const QString& sQ, const CScriptedPrompt& qPrompt)
        : m_pWindow(WindowPixels::NewWindow(1000, 700))
    {
        if (!m_pWindow)
            std::exit(1);
        CMainWindow& w = *m_pWindow;
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(w, {sGrid, sQ});
        if (!pSimulation) {
            std::fprintf(stderr, "the case did not open: %s\n", qPrintable(qPrompt.m_qMessages.join('\n')));
            std::exit(1);
        }
        m_pFrames.reset(new CFrameCounter(WindowPixels::ActiveDrawer(w)));
        m_pBlockItem = pSimulation->GetBlockItems().value(0);
        ISelectable* pBlock = m_pBlockItem ? m_pBlockItem->GetMainSelectable(w.GetActiveViewerId()) : nullptr;
        WindowPixels::Select(w, {pBlock});
        Run(w, "Display > Hide");
        WindowPixels::Select(w, {});
        m_pFrames->SteadyFrame();
        Settle();
    }
    CMainWindow& Window() const { return *m_pWindow; }
    CFrameCounter& Frames() const { return *m_pFrames; }
    CItem* BlockItem() const { return m_pBlockItem; }
    void CloseWindow() { m_pWindow.reset(); }

private:
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CFrameCounter> m_pFrames;
    CItem* m_pBlockItem = nullptr;
};

void RunOnce(const QString& sGrid, const QString& sQ, std::vector<float>& qDensity, const QString& sMovie,
             SResults& s)
{
    CScriptedPrompt qPrompt;
    CHiddenBlock qCase(sGrid, sQ, qPrompt);
    CMainWindow& w = qCase.Window();
    CFrameCounter& qFrames = qCase.Frames();

    // The first iso-surface.
    const bool bIsoProfile = qgetenv("ORVIK_BENCH_UNTIL") == "iso";
    if (bIsoProfile)
        BenchWindow::PerfControl("enable");
    qint64 nBefore = ResidentBytes();
    const double dManagedBefore = CMemoryManager::Instance()->GetUsage().k;
    PrintMemoryItems("before the first iso-surface");
    const double dFirst = qFrames.TimeToFrame([&]() {
        Run(w, "Create > ISO Surface");
        auto* pDock = w.findChild<CISOSurfaceDataDock*>();
        qPrompt.m_qDialogRunners << WindowPixels::PickVariable("R");
        Child<QPushButton>(pDock, "m_pVariableB")->click();
    });
    if (bIsoProfile)
        BenchWindow::PerfControl("disable");
    Settle();
    const double dIsoBytes = double(ResidentBytes() - nBefore);
    std::printf("the memory manager held %.1f MB before the first iso-surface, %.1f MB after it\n",
                dManagedBefore / 1e6, CMemoryManager::Instance()->GetUsage().k / 1e6);
    PrintMemoryItems("after it");
    const QList<ISelectable*> qIsos = OfMask(w, 4);
    auto* pIso = qIsos.isEmpty() ? nullptr : dynamic_cast<CISOSurfaceSelectable*>(qIsos.last());
    if (!pIso) {
        std::fprintf(stderr, "no iso-surface: %s\n", qPrintable(qPrompt.m_qMessages.join('\n')));
        std::exit(1);
    }
    const QByteArray qUntil = qgetenv("ORVIK_BENCH_UNTIL");
    const bool bMovieOnly = qUntil == "movie";
    const double dFirstValue = pIso->GetIsoValue();
    IGrid* pGrid =
        CGridManager::Instance()->getGrid(w.GetActiveSimulationId(), qCase.BlockItem()->GetId(), -1, -1.0);
    qint64 nTriangles = 0;
    double dRead = 0.0;
    const std::unique_ptr<CSolutionSinglePrecision> pAnchorValues = AnchorValues(sQ, dRead);
    SIsoZoneResult qAnchorCut;
    const double dCut = bMovieOnly ? 0.0 : AnchorCut(pGrid, *pAnchorValues, dFirstValue, nTriangles, qAnchorCut);
    const double dSteady = qFrames.SteadyFrame();
    const double dUpload = bMovieOnly ? 0.0 : UploadSeconds(WindowPixels::ActiveDrawer(w), qAnchorCut);
    qAnchorCut.clear();
    s.qFirstIso.push_back(dFirst);
    s.qFirstAnchor.push_back(dRead + dCut + dSteady + dUpload);
    s.qIsoBytes.push_back(dIsoBytes);
#ifdef ORVIK_HAVE_VTK
    qint64 nVtkTriangles = 0;
    s.qVtkBytes.push_back(bMovieOnly ? 1.0 : VtkCutBytes(qDensity, dFirstValue, nVtkTriangles));
#else
    s.qVtkBytes.push_back(1.0);
    qint64 nVtkTriangles = 0;
#endif
    std::printf("first iso at %.6g: %.3f s (anchor: read %.3f s, cut %.3f s, frame %.3f s, upload %.3f s), +%.1f MB, "
                "%lld triangles (VTK %lld, %.1f MB)\n",
                dFirstValue, dFirst, dRead, dCut, dSteady, dUpload, dIsoBytes / 1e6, (long long)nTriangles,
                (long long)nVtkTriangles, s.qVtkBytes.back() / 1e6);

    // The next value.
    auto* pIsoDock = w.findChild<CISOSurfaceDataDock*>();
    const double dNext = qFrames.TimeToFrame([&]() { Type(pIsoDock, "m_pValueCurE", QString::number(NextIso)); });
    Settle();
    qint64 nNextTriangles = 0;
    // The index the first cut built is kept, as the window keeps its own.
    const double dNextCut =
        bMovieOnly ? 0.0 : AnchorCut(pGrid, *pAnchorValues, NextIso, nNextTriangles, qAnchorCut);
    const double dSteady2 = qFrames.SteadyFrame();
    const double dUpload2 = bMovieOnly ? 0.0 : UploadSeconds(WindowPixels::ActiveDrawer(w), qAnchorCut);
    qAnchorCut.clear();
    s.qNextIso.push_back(dNext);
    s.qNextAnchor.push_back(dNextCut + dSteady2 + dUpload2);
    std::printf("next iso at %g: %.3f s (cut %.3f s, frame %.3f s, upload %.3f s), %lld triangles\n", NextIso, dNext,
                dNextCut, dSteady2, dUpload2, (long long)nNextTriangles);

    // ORVIK_BENCH_UNTIL=iso (or lines) ends the repetition there, for a profile.
    if (qUntil == "iso")
        return;

    // 100 streamlines.
    double dLines = 0.0, dAddSeeds = 0.0, dIntegrate = 0.0;
    CStreamlineSelectable* pLines = LinesToFrame(w, qFrames, qPrompt, dLines, dAddSeeds, dIntegrate, nBefore);
    auto* pLineDock = w.findChild<CStreamlineDataDock*>();
    SettleResident();
    const double dLineBytes = double(ResidentBytes() - nBefore);
    const qint64 nPoints = pLines->GetStreamlineDrawable()->CountPoints();
    // The trace alone as Integrate runs it again: the conserved arrays the
    // first trace read in were given back, and are read in again.
    const double t0 = Now();
    const SLineList qAgain =
        bMovieOnly ? SLineList() : pLines->integrateSeedList(int(pLines->GetInt("IntegratorDirection", 0)));
    const double dTrace = Now() - t0;
    const double dSteady3 = qFrames.SteadyFrame();
    s.qLines.push_back(dLines);
    s.qLinesAnchor.push_back(dTrace + dSteady3);
    if (!bMovieOnly) {
        // Per point, with the conserved arrays resident: the window's trace
        // alone (integrateSeedList, its preparation included, U = RU / R
        // taken from them as it goes) against bench_streamlines' trace of the
        // same block from the same arrays (its velocity arrays made of them
        // on its clock), the same seeds, settings and pool; alternated.
        // The fastest of three each: the traces are short (tens of
        // milliseconds on a few threads).
        double dHeld = 1e300, dPlain = 1e300, dPlainVelocity = 0.0;
        qint64 nHeldPoints = 0, nPlainPoints = 0;
        {
            const CHeldConserved qHeld(w.GetActiveSimulationId(), qCase.BlockItem()->GetId());
            for (int n = 0; n < 3; ++n) {
                if (qUntil == "lines")
                    BenchWindow::PerfControl("enable");
                const double t1 = Now();
                const SLineList qHeldLines = pLines->integrateSeedList(int(pLines->GetInt("IntegratorDirection", 0)));
                dHeld = std::min(dHeld, Now() - t1);
                if (qUntil == "lines")
                    BenchWindow::PerfControl("disable");
                nHeldPoints = 0;
                for (const SLine& l : qHeldLines)
                    nHeldPoints += l.size();
                double dVelocity = 0.0;
                const double dOne = PlainArrayTrace(*pLines, qHeld, nPlainPoints, dVelocity);
                if (dOne < dPlain) {
                    dPlain = dOne;
                    dPlainVelocity = dVelocity;
                }
            }
        }
        if (nHeldPoints > 0 && nPlainPoints > 0) {
            s.qTracePerPoint.push_back(dHeld / double(nHeldPoints));
            s.qPlainPerPoint.push_back(dPlain / double(nPlainPoints));
            s.qPlainHeldPerPoint.push_back((dPlain - dPlainVelocity) / double(nPlainPoints));
        }
        std::printf("100 streamlines per point on %d threads: window trace alone %.3f us (%.3f s, %lld points; "
                    "re-reading its arrays %.3f us), bench_streamlines' trace from the same arrays %.3f us (%.3f s, "
                    "of which its velocity arrays %.3f s; %lld points; %.3f us without them)\n",
                    GlobalThreadPool()->maxThreadCount(), 1e6 * dHeld / double(std::max<qint64>(nHeldPoints, 1)),
                    dHeld, (long long)nHeldPoints, 1e6 * dTrace / double(std::max<qint64>(nPoints, 1)),
                    1e6 * dPlain / double(std::max<qint64>(nPlainPoints, 1)), dPlain, dPlainVelocity,
                    (long long)nPlainPoints,
                    1e6 * (dPlain - dPlainVelocity) / double(std::max<qint64>(nPlainPoints, 1)));
    }
    qint64 nVtkPoints = 0;
    const double dStep = MeanStepInCellLengths(pLines->GetStreamlineDrawable()->GetLines(), 1.0 / double(Side - 1));
    double dVtkRead = 0.0;
    const double dVtk =
        bMovieOnly ? 0.0 : VtkTraceAndFrame(sGrid, sQ, pLines->GetSeedPoints(), dStep, nVtkPoints, dVtkRead);
    s.qLinesVtk.push_back(dVtk);
    std::printf("100 streamlines, VTK: %.3f s for the Q file's read (%.3f s), the trace and a frame, %lld points, at "
                "our mean step %.4f of a cell's diagonal\n",
                dVtk, dVtkRead, (long long)nVtkPoints, dStep);
    s.qLineBytes.push_back(dLineBytes);
    s.qLinePointBytes.push_back(double(nPoints) * double(sizeof(SLinePoint)));
    std::printf("100 streamlines: %.3f s (add seeds %.3f s, integrate %.3f s; trace alone %.3f s, frame %.3f s), "
                "%lld points, +%.1f MB (points %.1f MB)\n",
                dLines, dAddSeeds, dIntegrate, dTrace, dSteady3, (long long)nPoints, dLineBytes / 1e6,
                s.qLinePointBytes.back() / 1e6);

    if (qUntil == "lines")
        return;

    // A second iso-surface, then 20 recorded frames.
    Run(w, "Create > ISO Surface");
    qPrompt.m_qDialogRunners << WindowPixels::PickVariable("R");
    Child<QPushButton>(pIsoDock, "m_pVariableB")->click();
    Type(pIsoDock, "m_pValueCurE", "0.97");
    qFrames.SteadyFrame();
    Settle();
    // The streamline dock bound to the set again.
    pLineDock->SlotSelectableDoubleClicked(pLines);
    Child<QSpinBox>(pLineDock, "m_pAnimRecFramesSB")->setValue(20);
    qPrompt.m_qFiles << sMovie;
    qPrompt.m_qSelectedFilters << "H264 movie (*.mp4)";
    // The movie's settings as the dialog hands them to the recording: the
    // anchor's encoder takes the same.
    struct
    {
        int m_nImageWidth = -1;
        int m_nImageHeight = -1;
        qint64 m_nBitRate = 0;
        double m_dPlaybackSpeed = 1.0;
        qint64 m_nFilterIndex = 0;
    } qSettings;
    qPrompt.m_qDialogRunners << [&qSettings](QDialog& d) {
        d.findChild<QPushButton*>("m_pSaveImageB")->click();
        if (auto* p = dynamic_cast<CScreenshotDialog*>(&d)) {
            qSettings.m_nImageWidth = p->m_nImageWidth;
            qSettings.m_nImageHeight = p->m_nImageHeight;
            qSettings.m_nBitRate = p->m_nBitRate;
            qSettings.m_dPlaybackSpeed = p->m_dPlaybackSpeed;
            qSettings.m_nFilterIndex = p->m_nFilterIndex;
        }
        return d.result();
    };
    const bool bCutProfile = qUntil == "cut";
    if (!bCutProfile)
        BenchWindow::PerfControl("enable");
    const double dMovie0 = Now();
    const qint64 nMovieFrames = qFrames.Frames();
    Child<QPushButton>(pLineDock, "m_pAnimRecordB")->click();
    const double dReturned = Now() - dMovie0;
    // The wait ends when the movie's file is closed: the recording writes a
    // part file beside it and renames it to the movie's name once closed.
    // The record command returning is not taken for it.
    const QDir qMovieDir = QFileInfo(sMovie).absoluteDir();
    const QString sMovieFile = QFile::exists(sMovie + ".mp4") || !QFile::exists(sMovie) ? sMovie + ".mp4" : sMovie;
    const QStringList qPartPattern{"." + QFileInfo(sMovie).fileName() + "*.part"};
    const auto fnClosed = [&]() {
        return QFileInfo::exists(sMovieFile) && qMovieDir.entryList(qPartPattern, QDir::Files | QDir::Hidden).isEmpty();
    };
    {
        QElapsedTimer qWait;
        qWait.start();
        while (!fnClosed() && qWait.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double dMovie = Now() - dMovie0;
    if (!bCutProfile)
        BenchWindow::PerfControl("disable");
    {
        const QVector<int> qProbe = ProbeMovie(sMovieFile);
        std::printf("the movie's file %s %.3f s after the record command returned (%.3f s after the click); "
                    "ffprobe: %d frames of %d x %d\n",
                    fnClosed() ? "was closed" : "was NOT closed within a minute", dMovie - dReturned, dMovie,
                    qProbe[0], qProbe[1], qProbe[2]);
        if (qProbe[0] != 20)
            std::fprintf(stderr, "the movie's file does not hold the 20 recorded frames\n");
    }
    std::printf("frames the view showed while recording: %lld\n", (long long)(qFrames.Frames() - nMovieFrames));
    Settle(300);
    // The same scene, animated as recorded: 20 steady frames; then 20
    // frames each rendered and read back from the view (its framebuffer
    // grabbed: one render a frame, as the recording renders each picture
    // once) and encoded through FFmpeg as the recording encodes them (the
    // program's encoder over it, the dialog's format, size, bit rate and
    // speed, each frame converted and encoded on a worker while the next one
    // renders), to the movie's file closed. The goal reads the latter.
    CMultiLineDrawable* pDrawable = pLines->GetStreamlineDrawable();
    const int nType = pDrawable->m_nAnimationType;
    pDrawable->m_nAnimationType = 1;
    pDrawable->SetAnimated(true);
    pDrawable->DeleteDisplayLists();
    qFrames.SteadyFrame();
    double dFrames = 0.0;
    for (int f = 0; f < 20; ++f) {
        ++pDrawable->m_nAnimationTick;
        dFrames += qFrames.SteadyFrame();
    }
    COpenGLDrawer* pMovieDrawer = WindowPixels::ActiveDrawer(w);
    const QString sAnchorMovie =
        sMovie + "-anchor." + CMovieEncoder().GetContainerExtension(int(qSettings.m_nFilterIndex));
    const int W = (qSettings.m_nImageWidth > 0 ? qSettings.m_nImageWidth : pMovieDrawer->width()) & ~1;
    const int H = (qSettings.m_nImageHeight > 0 ? qSettings.m_nImageHeight : pMovieDrawer->height()) & ~1;
    double dEncoded = -1.0;
    QSize qGrabbed;
    {
        std::unique_ptr<unsigned char[]> pRgb(new unsigned char[size_t(W) * size_t(H) * 3]);
        const double t0 = Now();
        CMovieEncoder qEncoder;
        qEncoder.Open(sAnchorMovie, int(qSettings.m_nFilterIndex), W, H, qSettings.m_nBitRate,
                      qSettings.m_dPlaybackSpeed);
        bool bDone = qEncoder.IsReady();
        {
            MovieRecording::CFrameWriter qWriter(qEncoder, W, H, pRgb.get());
            for (int f = 0; bDone && f < 20; ++f) {
                ++pDrawable->m_nAnimationTick;
                QImage qImage = pMovieDrawer->grabFramebuffer();
                qGrabbed = qImage.size();
                bDone = qWriter.Fits(qImage) && qWriter.Add(std::move(qImage));
            }
            bDone = qWriter.Finish() && bDone;
        }
        bDone = qEncoder.Finish() && bDone;
        if (bDone)
            dEncoded = Now() - t0;
        else
            std::fprintf(stderr, "the anchor's movie of %d x %d (frames grabbed at %d x %d) was not encoded\n", W, H,
                         qGrabbed.width(), qGrabbed.height());
    }
    QFile::remove(sAnchorMovie);
    pDrawable->SetAnimated(false);
    pDrawable->m_nAnimationType = nType;
    pDrawable->DeleteDisplayLists();
    s.qMovie.push_back(dMovie);
    s.qMovieAnchor.push_back(dEncoded);
    std::printf("movie of 20 frames: %.3f s (20 frames rendered, read back and encoded at %d x %d %.3f s; 20 steady "
                "frames %.3f s)%s\n",
                dMovie, W, H, dEncoded, dFrames,
                QFile::exists(sMovie + ".mp4") || QFile::exists(sMovie) ? "" : " (no movie file)");
    // ORVIK_BENCH_KEEP_MOVIE=FILE keeps a copy of the movie.
    const QString sKeep = QString::fromLocal8Bit(qgetenv("ORVIK_BENCH_KEEP_MOVIE"));
    if (!sKeep.isEmpty()) {
        QFile::remove(sKeep);
        QFile::copy(QFile::exists(sMovie + ".mp4") ? sMovie + ".mp4" : sMovie, sKeep);
    }
    QFile::remove(sMovie + ".mp4");
    QFile::remove(sMovie);
    if (qUntil == "movie")
        return;

    // A coordinate surface cut of the block with the iso-surfaces and lines
    // in the view: nothing selected, so that the new surface cuts every
    // block, as the anchor's cut does.
    WindowPixels::Select(w, {});
    Run(w, "Create > Coordinate Surface");
    auto* pCutDock = w.findChild<CCoordinateSurfaceDataDock*>();
    Child<QPushButton>(pCutDock, "b_pCoordinateZButton")->click();
    qFrames.SteadyFrame();
    Settle();
    if (bCutProfile)
        BenchWindow::PerfControl("enable");
    const double dCutFrame = qFrames.TimeToFrame([&]() { Type(pCutDock, "m_pPlaneCurE", "0.37"); });
    if (bCutProfile)
        BenchWindow::PerfControl("disable");
    const double dSteady4 = qFrames.SteadyFrame();
    // The anchor: the same cut made, coloured as the window's, uploaded, plus
    // a steady frame of the view that shows it.
    const QList<ISelectable*> qCuts = OfMask(w, 2);
    auto* pCutSurface = qCuts.isEmpty() ? nullptr : dynamic_cast<CCoordinateSurfaceSelectable*>(qCuts.last());
    CCoordinateSurfaceDrawable* pCutDrawable = pCutSurface ? pCutSurface->GetCoordinateSurfaceDrawable() : nullptr;
    const qint64 nCutColour = pCutDrawable ? pCutDrawable->GetColorVariableId() : -1;
    const float* pCutValues = nullptr;
    if (nCutColour != -1) {
        const qint64 nR = CVariableManager::Instance()->FindVariableId(w.GetActiveSimulationId(), "R", 1);
        if (nCutColour == nR)
            pCutValues = pAnchorValues->GetFloatValues();
        else
            std::fprintf(stderr, "the coordinate cut is coloured by variable %lld, not R\n", (long long)nCutColour);
    }
    const bool bCutLines = pCutDrawable && (pCutDrawable->IsDrawOutlines() || pCutDrawable->IsDrawWireframe());
    const bool bCutShaded = pCutDrawable && pCutDrawable->IsDrawShaded();
    qint64 nAnchorCutSegments = 0, nAnchorCutTriangles = 0;
    const double dPlaneCut = AnchorPlaneCut(WindowPixels::ActiveDrawer(w), pGrid, pCutValues, 0.37, bCutLines,
                                            bCutShaded, nAnchorCutSegments, nAnchorCutTriangles);
    s.qCut.push_back(dCutFrame);
    s.qCutFrame.push_back(dPlaneCut + dSteady4);
    std::printf("coordinate cut: %.3f s (anchor: cut and upload %.3f s, %lld segments, %lld triangles%s; steady "
                "frame %.3f s); "
                "the window's cut: %lld subjects, %lld points, %d vertices, %d triangles, %d edges, %s%s%s, colour "
                "variable %lld\n",
                dCutFrame, dPlaneCut, (long long)nAnchorCutSegments, (long long)nAnchorCutTriangles,
                pCutValues ? ", coloured by R" : "", dSteady4,
                pCutSurface ? (long long)pCutSurface->GetPlaneIntersector()->GetItems().size() : 0LL,
                pCutSurface ? (long long)pCutSurface->GetPlaneIntersector()->GetTotalPointCount() : 0LL,
                pCutDrawable ? pCutDrawable->GetPositions().size() : 0,
                pCutDrawable ? pCutDrawable->GetTriangleIndices().size() / 3 : 0,
                pCutDrawable ? pCutDrawable->GetSegmentIndices().size() / 2 : 0,
                pCutDrawable && pCutDrawable->IsDrawShaded() ? "shaded" : "not shaded",
                pCutDrawable && pCutDrawable->IsDrawOutlines() ? ", outlines" : "",
                pCutDrawable && pCutDrawable->IsDrawWireframe() ? ", wireframe" : "", (long long)nCutColour);
    std::fflush(stdout);
    if (pGrid)
        pGrid->Dispose();
    qCase.CloseWindow();
    Settle(200);
}


// The field of a uniform flow that leaves the block: x, y, z = i, j, k
// (unit cells), R = 1 + 0.1 sin(0.05 r), momentum 0.5 R, 0.1 R, 0.
bool WriteLeavingCase(const QString& sGrid, const QString& sQ)
{
    return BenchPlot3DBlock::Write(sGrid, sQ, Side, [&](int nFile, int v, qint64 i, qint64 j, qint64 k, qint64) {
        const double x = double(i), y = double(j), z = double(k);
        if (nFile == 0)
            return float(v == 0 ? x : (v == 1 ? y : z));
        const double r = 1.0 + 0.1 * std::sin(0.05 * std::sqrt(x * x + y * y + z * z));
        const double q[5] = {r, 0.5 * r, 0.1 * r, 0.0, 2.5 + 0.5 * r * 0.26};
        return float(q[v]);
    });
}

// One repetition of the leaving field: Create > Streamline, the segment from
// (10, 10, 128) to (10, 245, 128) with 100 seeds, Add Seeds and Integrate
// to the painted frame; then VTK's trace of the same seeds and a frame.
void RunLeaving(const QString& sGrid, const QString& sQ, SResults& s)
{
    CScriptedPrompt qPrompt;
    CHiddenBlock qCase(sGrid, sQ, qPrompt);
    CMainWindow& w = qCase.Window();
    CFrameCounter& qFrames = qCase.Frames();
    Run(w, "Create > Streamline");
    auto* pLineDock = w.findChild<CStreamlineDataDock*>();
    Child<QComboBox>(pLineDock, "m_pSeedMethodCB")->setCurrentIndex(1);
    const struct
    {
        const char* szName;
        const char* szText;
    } qFields[] = {{"m_pXStartE", "10"}, {"m_pYStartE", "10"},  {"m_pZStartE", "128"},
                   {"m_pXEndE", "10"},   {"m_pYEndE", "245"},   {"m_pZEndE", "128"},
                   {"m_pSegment_SeedingCountE", "100"}};
    for (const auto& f : qFields)
        Child<QLineEdit>(pLineDock, f.szName)->setText(f.szText);
    SettleResident();
    double dAddSeeds = 0.0, dIntegrate = 0.0;
    auto pWait = std::make_unique<CLongestWait>();
    const double dLines = qFrames.TimeToFrame([&]() {
        const double t0 = Now();
        Child<QPushButton>(pLineDock, "m_pSegmentAddSeeds")->click();
        const double t = Now();
        dAddSeeds = t - t0;
        Child<QPushButton>(pLineDock, "m_pIntegrateB")->click();
        dIntegrate = Now() - t;
    });
    std::printf("100 leaving streamlines: the GUI thread's longest wait from Add Seeds to the frame %.3f s\n",
                pWait->Longest());
    pWait.reset();
    const QList<ISelectable*> qSets = OfMask(w, 64);
    auto* pLines = qSets.isEmpty() ? nullptr : dynamic_cast<CStreamlineSelectable*>(qSets.last());
    if (!pLines) {
        std::fprintf(stderr, "no streamlines: %s\n", qPrintable(qPrompt.m_qMessages.join('\n')));
        std::exit(1);
    }
    const qint64 nPoints = pLines->GetStreamlineDrawable()->CountPoints();
    const double dStep = MeanStepInCellLengths(pLines->GetStreamlineDrawable()->GetLines(), 1.0);
    qint64 nVtkPoints = 0;
    double dVtkRead = 0.0;
    const double dVtk = VtkTraceAndFrame(sGrid, sQ, pLines->GetSeedPoints(), dStep, nVtkPoints, dVtkRead);
    s.qLeaving.push_back(dLines);
    s.qLeavingVtk.push_back(dVtk);
    std::printf("100 leaving streamlines: %.3f s (add seeds %.3f s, integrate %.3f s), %lld points; VTK %.3f s (its "
                "read %.3f s), %lld points, at our mean step %.4f of a cell's diagonal\n",
                dLines, dAddSeeds, dIntegrate, (long long)nPoints, dVtk, dVtkRead, (long long)nVtkPoints, dStep);
    std::fflush(stdout);
    qCase.CloseWindow();
    Settle(200);
}

// One repetition of the 100 lines with our side on one worker of the
// global pool, in a process of its own: the case opened, nothing of the Q
// file read in (the trace reads R and the momenta on its clock, as VTK's
// reader reads the Q file on its), the pool set to one thread, the
// rectangle's Add Seeds and Integrate to the painted frame; then VTK's trace
// of the same seeds (one thread) and a frame.
void RunLinesOneThread(const QString& sGrid, const QString& sQ, SResults& s)
{
    CScriptedPrompt qPrompt;
    CHiddenBlock qCase(sGrid, sQ, qPrompt);
    CMainWindow& w = qCase.Window();
    GlobalThreadPool()->setMaxThreadCount(1);
    double dLines = 0.0, dAddSeeds = 0.0, dIntegrate = 0.0;
    qint64 nBefore = 0;
    CStreamlineSelectable* pLines = LinesToFrame(w, qCase.Frames(), qPrompt, dLines, dAddSeeds, dIntegrate, nBefore);
    const qint64 nPoints = pLines->GetStreamlineDrawable()->CountPoints();
    const double dStep = MeanStepInCellLengths(pLines->GetStreamlineDrawable()->GetLines(), 1.0 / double(Side - 1));
    qint64 nVtkPoints = 0;
    double dVtkRead = 0.0;
    const double dVtk = VtkTraceAndFrame(sGrid, sQ, pLines->GetSeedPoints(), dStep, nVtkPoints, dVtkRead);
    s.qLines1.push_back(dLines);
    s.qLines1Vtk.push_back(dVtk);
    std::printf("100 streamlines on 1 thread: %.3f s (add seeds %.3f s, integrate %.3f s), %lld points; VTK %.3f s "
                "(its read %.3f s), %lld points\n",
                dLines, dAddSeeds, dIntegrate, (long long)nPoints, dVtk, dVtkRead, (long long)nVtkPoints);
    std::fflush(stdout);
    qCase.CloseWindow();
    Settle(200);
}

// The measures by the names a repetition writes them under.
QMap<QByteArray, std::vector<double>*> Measures(SResults& s)
{
    return {{"first", &s.qFirstIso},      {"first-anchor", &s.qFirstAnchor}, {"next", &s.qNextIso},
            {"next-anchor", &s.qNextAnchor}, {"iso-bytes", &s.qIsoBytes},    {"vtk-bytes", &s.qVtkBytes},
            {"lines", &s.qLines},         {"lines-anchor", &s.qLinesAnchor}, {"line-bytes", &s.qLineBytes},
            {"point-bytes", &s.qLinePointBytes}, {"movie", &s.qMovie},       {"movie-anchor", &s.qMovieAnchor},
            {"cut", &s.qCut},             {"cut-frame", &s.qCutFrame},       {"lines-vtk", &s.qLinesVtk},
            {"leaving", &s.qLeaving},     {"leaving-vtk", &s.qLeavingVtk},   {"trace-point", &s.qTracePerPoint},
            {"plain-point", &s.qPlainPerPoint}, {"plain-held-point", &s.qPlainHeldPerPoint},
            {"lines-1", &s.qLines1},     {"lines-1-vtk", &s.qLines1Vtk}};
}

// Writes the repetition's measures as "result NAME VALUE" lines.
void PrintResults(SResults& s)
{
    const QMap<QByteArray, std::vector<double>*> q = Measures(s);
    for (auto it = q.constBegin(); it != q.constEnd(); ++it)
        for (double d : *it.value())
            std::printf("result %s %.9g\n", it.key().constData(), d);
    std::fflush(stdout);
}

// Adds a child's "result" lines to the measures and prints the rest.
void ReadResults(const QByteArray& qOutput, SResults& s)
{
    const QMap<QByteArray, std::vector<double>*> qSlots = Measures(s);
    for (const QByteArray& qLine : qOutput.split('\n')) {
        const QList<QByteArray> q = qLine.split(' ');
        if (q.size() == 3 && q[0] == "result" && qSlots.contains(q[1]))
            qSlots[q[1]]->push_back(q[2].toDouble());
        else if (!qLine.isEmpty())
            std::printf("%s\n", qLine.constData());
    }
    std::fflush(stdout);
}

// A process of one repetition: the application made as the program makes
// it, the run, its results printed for the parent; it ends there.
[[noreturn]] void RunChild(char** argv, const std::function<void(SResults&)>& fRun)
{
    Startup::BuildProcessObjects();
    Startup::SetOpenGLDefaults();
    int nArgc = 1;
    {
        CApplication qApplication(nArgc, argv);
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        SResults s;
        fRun(s);
        PrintResults(s);
        Startup::ReleaseModules();
    }
    std::_Exit(0);
}

} // namespace

// One process per repetition: the main window is made once per process,
// and a user's first iso-surface is a fresh process's. The parent writes the
// case and runs itself with "--repetition GRID Q MOVIE" for each.
int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--leaving")
        RunChild(argv, [&](SResults& s) {
            RunLeaving(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), s);
        });
    if (argc == 4 && QByteArray(argv[1]) == "--lines-1-thread")
        RunChild(argv, [&](SResults& s) {
            RunLinesOneThread(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), s);
        });
    if (argc == 5 && QByteArray(argv[1]) == "--repetition")
        RunChild(argv, [&](SResults& s) {
            std::vector<float> qDensity;
            FillDensity(qDensity);
            RunOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), qDensity,
                    QString::fromLocal8Bit(argv[4]), s);
        });
    const int nRepetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QCoreApplication qApplication(argc, argv);
    QTemporaryDir qDir;
    const QString sGrid = qDir.filePath("block256.xyz");
    const QString sQ = qDir.filePath("block256.q");
    const QString sLeavingGrid = qDir.filePath("leaving256.xyz");
    const QString sLeavingQ = qDir.filePath("leaving256.q");
    if (!qDir.isValid() || !WriteCase(sGrid, sQ) || !WriteLeavingCase(sLeavingGrid, sLeavingQ)) {
        std::fprintf(stderr, "cannot write the case to the temporary folder\n");
        return 1;
    }
    SResults s;
    for (int r = 0; r < nRepetitions; ++r) {
        // The display file a closing window leaves beside the case would
        // bring the last repetition's objects back into this one's window.
        for (const QString& sName : QDir(qDir.path()).entryList({"*.disp"}, QDir::Files))
            QFile::remove(qDir.filePath(sName));
        QProcess qChild;
        qChild.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qChild.start(QCoreApplication::applicationFilePath(),
                     {"--repetition", sGrid, sQ, qDir.filePath("movie")});
        if (!qChild.waitForFinished(-1) || qChild.exitCode() != 0) {
            std::fprintf(stderr, "repetition %d failed\n", r);
            return 1;
        }
        ReadResults(qChild.readAllStandardOutput(), s);
        for (const QString& sName : QDir(qDir.path()).entryList({"*.disp"}, QDir::Files))
            QFile::remove(qDir.filePath(sName));
        QProcess qLeaving;
        qLeaving.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qLeaving.start(QCoreApplication::applicationFilePath(), {"--leaving", sLeavingGrid, sLeavingQ});
        if (!qLeaving.waitForFinished(-1) || qLeaving.exitCode() != 0) {
            std::fprintf(stderr, "repetition %d of the leaving field failed\n", r);
            return 1;
        }
        ReadResults(qLeaving.readAllStandardOutput(), s);
        for (const QString& sName : QDir(qDir.path()).entryList({"*.disp"}, QDir::Files))
            QFile::remove(qDir.filePath(sName));
        QProcess qOneThread;
        qOneThread.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qOneThread.start(QCoreApplication::applicationFilePath(), {"--lines-1-thread", sGrid, sQ});
        if (!qOneThread.waitForFinished(-1) || qOneThread.exitCode() != 0) {
            std::fprintf(stderr, "repetition %d of the lines on one thread failed\n", r);
            return 1;
        }
        ReadResults(qOneThread.readAllStandardOutput(), s);
    }
    BenchCompare::Print("window-first-iso-256-vs-cut-and-frame", s.qFirstIso, s.qFirstAnchor);
    BenchCompare::Print("window-next-iso-256-vs-cut-and-frame", s.qNextIso, s.qNextAnchor);
    BenchCompare::Print("window-first-iso-256-memory-vs-vtk", s.qIsoBytes, s.qVtkBytes);
    BenchCompare::Print("window-streamlines-100-256-vs-trace-and-frame", s.qLines, s.qLinesAnchor);
    BenchCompare::Print("window-streamlines-100-256-vs-vtk", s.qLines, s.qLinesVtk);
    BenchCompare::Print("window-streamlines-100-256-1-thread-vs-vtk", s.qLines1, s.qLines1Vtk);
    BenchCompare::Print("window-streamlines-leaving-256-vs-vtk", s.qLeaving, s.qLeavingVtk);
    BenchCompare::Print("window-trace-per-point-256-vs-bench-streamlines", s.qTracePerPoint, s.qPlainPerPoint);
    // The two bounds of a fair anchor: the one above makes velocity at every
    // node (more than the window's trace, which makes it at the corners it
    // visits); this one is handed velocity arrays made before its clock.
    BenchCompare::Print("window-trace-per-point-256-vs-bench-streamlines-held-velocity", s.qTracePerPoint,
                        s.qPlainHeldPerPoint);
    BenchCompare::Print("window-streamlines-100-256-memory-vs-lines", s.qLineBytes, s.qLinePointBytes);
    BenchCompare::Print("window-movie-20-vs-frames", s.qMovie, s.qMovieAnchor);
    BenchCompare::Print("window-coordinate-cut-256-vs-frame", s.qCut, s.qCutFrame);
    return 0;
}
