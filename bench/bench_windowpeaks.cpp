// The memory a user's machine must hold at the peak of two steps in the
// real main window over a 256^3 PLOT3D block (a grid and Q file the run
// writes, opened through the window's PLOT3D command): the resident
// high-water mark during the step (VmHWM after resetting it) and the
// resident bytes once the window is idle again, each added by the step.
//  - Display > Shaded on the block and R in the tool bar's scalar field, to
//    the frame the view paints and a second of idle after it: bytes per
//    vertex of the shaded faces, against 300 bytes a vertex;
//      compare view-peak-bytes-per-vertex-shading-vs-300 ...
//      compare view-settled-bytes-per-vertex-shading-vs-300 ...
//    and the peak without the bytes the memory manager's density field adds
//    (the field the colouring reads, resident as a memory item):
//      compare view-peak-bytes-per-vertex-shading-without-field-vs-300 ...
//  - the first iso-surface (the block hidden; Create > ISO Surface with R
//    chosen in the variable dialog), to the frame the view paints and a
//    second of idle after it, against
//    VTK doing the same work in the same process: the density read from
//    the Q file into a VTK array, vtkFlyingEdges3D at the iso-surface's
//    value with normals, and one frame of its output in a VTK render window
//    of the view's size, its high-water mark and what it holds at its end.
//      compare window-first-iso-256-peak-memory-vs-vtk ...
//      compare window-first-iso-256-settled-memory-vs-vtk ...
// Each step opens the block afresh in the same window; every "before" is
// taken once the resident size holds still.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_windowpeaks
// (ORVIK_BENCH_REPETITIONS=n for another count than 5).

// VTK's headers come first: its threading library names a member the way
// Qt spells a keyword.
#ifdef ORVIK_HAVE_VTK
#include <vtkActor.h>
#include <vtkFlyingEdges3D.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#endif

#include "app/startup.h"
#include "bench/benchgl.h"
#include "bench/benchplot3dblock.h"
#include "bench/benchvtkview.h"
#include "bench/benchwindow.h"
#include "core/item.h"
#include "grid/memorymanager.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/isosurfacedatadock.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/surface.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/opengldrawer.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 N = 256;

using BenchGl::StatusBytes;
using BenchWindow::Events;
using BenchWindow::Now;
using BenchWindow::ShadedVertices;

double Parameter(qint64 n)
{
    return double(n) / double(N - 1);
}

// Ripples with a slope over a uniform block [0, 1]^3.
float Density(qint64 i, qint64 j, qint64 k)
{
    const double u = Parameter(i), v = Parameter(j), w = Parameter(k);
    return float(1.0 + 0.1 * std::sin(3.0 * M_PI * u) * std::sin(3.0 * M_PI * v) * std::sin(3.0 * M_PI * w) +
                 0.03 * u);
}

bool WriteCase(const QString& sGrid, const QString& sQ)
{
    return BenchPlot3DBlock::Write(sGrid, sQ, N, [](int nFile, int v, qint64 i, qint64 j, qint64 k, qint64) {
        if (nFile == 0)
            return float(Parameter(v == 0 ? i : (v == 1 ? j : k)));
        return v == 0 ? Density(i, j, k) : float(v == 4 ? 2.5 : 0.1 * v);
    });
}

// Waits for the next frame the view swaps after the call; false after a
// minute without one.
bool ToFrame(COpenGLDrawer* pDrawer, const std::function<void()>& fn)
{
    bool bSwapped = false;
    const QMetaObject::Connection q =
        QObject::connect(pDrawer, &QOpenGLWidget::frameSwapped, [&]() { bSwapped = bSwapped || !pDrawer->HasBuildsLeft(); });
    fn();
    const double t0 = Now();
    while (!bSwapped && Now() - t0 < 60.0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(q);
    return bSwapped;
}

// Lets the view go idle until the resident size holds still (the memory
// the view gives back once idle), at most about twenty seconds.
void SettleResident()
{
    qint64 nLast = StatusBytes("VmRSS");
    for (int n = 0; n < 30; ++n) {
        Events(0.7);
        const qint64 nNow = StatusBytes("VmRSS");
        if (std::llabs(nNow - nLast) < (qint64(1) << 20))
            return;
        nLast = nNow;
    }
}

#ifdef ORVIK_HAVE_VTK
// VTK's first iso-surface of the density of the Q file (its first variable
// record after the header records, read into a VTK array), with one frame:
// the resident bytes at its end (its objects alive) in nHeld.
void VtkFirstIso(const QString& sQ, double dIso, BenchVtk::CFacesWindow& qView, qint64& nHeld)
{
    QFile qFile(sQ);
    if (!qFile.open(QIODevice::ReadOnly))
        return;
    // Records: block count, dimensions, the four conditions, then the five
    // variables in one record (each with its 4-byte markers).
    const qint64 nOffset = (4 + 4 + 4) + (4 + 12 + 4) + (4 + 16 + 4) + 4;
    auto pArray = vtkSmartPointer<vtkFloatArray>::New();
    pArray->SetName("R");
    pArray->SetNumberOfValues(vtkIdType(N * N * N));
    qFile.seek(nOffset);
    qFile.read(reinterpret_cast<char*>(pArray->GetPointer(0)), N * N * N * 4);
    auto pImage = vtkSmartPointer<vtkImageData>::New();
    pImage->SetDimensions(int(N), int(N), int(N));
    const double h = 1.0 / double(N - 1);
    pImage->SetSpacing(h, h, h);
    pImage->GetPointData()->SetScalars(pArray);
    vtkNew<vtkFlyingEdges3D> qFilter;
    qFilter->SetInputData(pImage);
    qFilter->SetValue(0, dIso);
    qFilter->ComputeNormalsOn();
    qFilter->ComputeScalarsOff();
    qFilter->Update();
    qView.Show(qFilter->GetOutput(), dIso - 1, dIso + 1);
    qView.FirstFrame();
    nHeld = StatusBytes("VmRSS");
}
#endif

} // namespace

int main(int argc, char** argv)
{
    BenchWindow::CWindowApplication qApplication(argc, argv);
    if (!qApplication.HasDisplay())
        return 1;
    const int nRepetitions = BenchGl::Repetitions();
    QTemporaryDir qDir;
    const QString sGrid = qDir.filePath("block.xyz"), sQ = qDir.filePath("block.q");
    if (!qDir.isValid() || !WriteCase(sGrid, sQ)) {
        std::fprintf(stderr, "The block cannot be written in %s\n", qPrintable(qDir.path()));
        return 1;
    }
    CScriptedPrompt qPrompt;
    std::unique_ptr<CMainWindow> pWindow = WindowPixels::NewWindow(1000, 700);
    if (!pWindow)
        return 1;
    const int nSamples = std::max(0, QSurfaceFormat::defaultFormat().samples());
    BenchGl::SComparison qShadePeak{"view-peak-bytes-per-vertex-shading-vs-300", {}, {}};
    BenchGl::SComparison qShadeSettled{"view-settled-bytes-per-vertex-shading-vs-300", {}, {}};
    BenchGl::SComparison qShadeView{"view-peak-bytes-per-vertex-shading-without-field-vs-300", {}, {}};
    BenchGl::SComparison qIsoPeak{"window-first-iso-256-peak-memory-vs-vtk", {}, {}};
    BenchGl::SComparison qIsoSettled{"window-first-iso-256-settled-memory-vs-vtk", {}, {}};
    for (int r = 0; r < nRepetitions; ++r) {
        SettleResident();
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*pWindow, {sGrid, sQ});
        CItem* pItem = pSimulation ? pSimulation->GetBlockItems().value(0) : nullptr;
        const qint64 nView = pWindow->GetActiveViewerId();
        ISelectable* pBlock = pItem ? pItem->GetMainSelectable(nView) : nullptr;
        if (!pBlock) {
            std::fprintf(stderr, "The block was not opened\n");
            return 1;
        }
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*pWindow);
        SettleResident();
        const double dManagedOpen = CMemoryManager::Instance()->GetUsage().k;
        // Display > Shaded and R in the scalar field, to the frame; the peak
        // also covers the work the view does once idle after it.
        const qint64 nShadedBefore = ShadedVertices(nView);
        qint64 nBefore = BenchGl::StartPeak();
        if (!ToFrame(pDrawer, [&]() { WindowPixels::ShadeBy(*pWindow, pBlock, "R"); }))
            std::fprintf(stderr, "no shaded frame\n");
        Events(1.0);
        qint64 nPeak = StatusBytes("VmHWM");
        qint64 nSettled = StatusBytes("VmRSS");
        const qint64 nVertices = std::max<qint64>(1, ShadedVertices(nView));
        const double dManagedShaded = CMemoryManager::Instance()->GetUsage().k;
        qShadePeak.m_qOurs.push_back(double(nPeak - nBefore) / double(nVertices));
        qShadePeak.m_qAnchor.push_back(300.0);
        qShadeSettled.m_qOurs.push_back(double(nSettled - nBefore) / double(nVertices));
        qShadeSettled.m_qAnchor.push_back(300.0);
        qShadeView.m_qOurs.push_back(double(nPeak - nBefore - qint64(dManagedShaded - dManagedOpen)) / double(nVertices));
        qShadeView.m_qAnchor.push_back(300.0);
        if (nShadedBefore > 0)
            std::fprintf(stderr, "the block was shaded before Display > Shaded\n");
        std::printf("repetition %d: shading %lld vertices: peak +%.1f MB (%.0f B a vertex), settled +%.1f MB (%.0f B a "
                    "vertex); memory manager %.1f MB -> %.1f MB\n",
                    r, (long long)nVertices, (nPeak - nBefore) / 1e6, double(nPeak - nBefore) / double(nVertices),
                    (nSettled - nBefore) / 1e6, double(nSettled - nBefore) / double(nVertices), dManagedOpen / 1e6,
                    dManagedShaded / 1e6);
        std::fflush(stdout);
        // The block opened afresh (its density not yet read, as VTK's side
        // reads it) and hidden, then the first iso-surface.
        WindowPixels::DiscardSimulations();
        SettleResident();
        pSimulation = WindowPixels::OpenPlot3D(*pWindow, {sGrid, sQ});
        pItem = pSimulation ? pSimulation->GetBlockItems().value(0) : nullptr;
        pBlock = pItem ? pItem->GetMainSelectable(nView) : nullptr;
        if (!pBlock) {
            std::fprintf(stderr, "The block was not opened again\n");
            return 1;
        }
        pDrawer = WindowPixels::ActiveDrawer(*pWindow);
        WindowPixels::Select(*pWindow, {pBlock});
        WindowPixels::Command(*pWindow, "Display > Hide");
        WindowPixels::Select(*pWindow, {});
        SettleResident();
        nBefore = BenchGl::StartPeak();
        const double t0 = Now();
        const bool bFrame = ToFrame(pDrawer, [&]() {
            WindowPixels::Command(*pWindow, "Create > ISO Surface");
            auto* pDock = pWindow->findChild<CISOSurfaceDataDock*>();
            auto* pButton = pDock ? pDock->findChild<QPushButton*>("m_pVariableB") : nullptr;
            if (!pButton) {
                std::fprintf(stderr, "no iso-surface dock\n");
                std::exit(1);
            }
            qPrompt.m_qDialogRunners << WindowPixels::PickVariable("R");
            pButton->click();
        });
        const double dIsoTime = Now() - t0;
        Events(1.0);
        nPeak = StatusBytes("VmHWM");
        nSettled = StatusBytes("VmRSS");
        const QList<ISelectable*> qIsos =
            CSelectableManager::Instance()->GetSelectablesByMask(nView, pSimulation->GetId(), 4, false);
        auto* pIso = qIsos.isEmpty() ? nullptr : dynamic_cast<CISOSurfaceSelectable*>(qIsos.last());
        if (!bFrame || !pIso) {
            std::fprintf(stderr, "no iso-surface: %s\n", qPrintable(qPrompt.m_qMessages.join('\n')));
            return 1;
        }
        const double dIso = pIso->GetIsoValue();
        qIsoPeak.m_qOurs.push_back(double(nPeak - nBefore));
        qIsoSettled.m_qOurs.push_back(double(nSettled - nBefore));
        const int nWidth = pDrawer->width(), nHeight = pDrawer->height();
        WindowPixels::DiscardSimulations();
        SettleResident();
        qint64 nVtkPeak = 0, nVtkHeld = 0;
#ifdef ORVIK_HAVE_VTK
        {
            // VTK's window and context made before the peak, as ours was.
            BenchVtk::CFacesWindow qView(nWidth, nHeight, nSamples);
            qView.Frame();
            const qint64 nVtkBefore = BenchGl::StartPeak();
            qint64 nHeld = nVtkBefore;
            VtkFirstIso(sQ, dIso, qView, nHeld);
            nVtkPeak = StatusBytes("VmHWM") - nVtkBefore;
            nVtkHeld = nHeld - nVtkBefore;
        }
        Events(0.5);
#endif
        qIsoPeak.m_qAnchor.push_back(double(nVtkPeak));
        qIsoSettled.m_qAnchor.push_back(double(nVtkHeld));
        std::printf("repetition %d: first iso-surface at %.6g, %.3f s: peak +%.1f MB, settled +%.1f MB; VTK peak "
                    "+%.1f MB, held +%.1f MB\n",
                    r, dIso, dIsoTime, (nPeak - nBefore) / 1e6, (nSettled - nBefore) / 1e6, nVtkPeak / 1e6,
                    nVtkHeld / 1e6);
        std::fflush(stdout);
    }
    for (const BenchGl::SComparison* c : {&qShadePeak, &qShadeSettled, &qShadeView, &qIsoPeak, &qIsoSettled})
        BenchGl::PrintSamples(*c);
    BenchGl::PrintComparison(qShadePeak);
    BenchGl::PrintComparison(qShadeSettled);
    BenchGl::PrintComparison(qShadeView);
    BenchGl::PrintVtkComparisons({&qIsoPeak, &qIsoSettled});
    BenchWindow::Close(pWindow);
    return 0;
}
