// Opening a 256^3 PLOT3D case in the real main window and colouring it, as
// a user does: the window's PLOT3D command with the grid and Q file chosen
// and OK, then Display > Shaded and P[Q] in the tool bar's scalar field, to
// the first frame the view paints. Timed by the wall clock on the GUI
// thread, each repetition with the case opened afresh (the files stay in
// the page cache for both sides).
// The anchor is VTK doing the same work on the same files in the same
// process: vtkMultiBlockPLOT3DReader of the grid and Q file with the
// pressure function (110), the block's outer faces (vtkDataSetSurfaceFilter)
// and one frame of a VTK render window of the view's size coloured by the
// pressure over its range, to the GPU's end.
//   compare window-open-and-colour-256-vs-vtk ...
//   compare window-open-and-colour-256-1-thread-vs-vtk ...   (ours on one thread, as VTK's reader)
// Memory of each side: the resident high-water mark during the step and
// the resident bytes once idle, added by the step.
//   compare window-open-and-colour-256-peak-vs-vtk-peak ...
//   compare window-open-and-colour-256-settled-vs-vtk-settled ...
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_windowopen
// (ORVIK_BENCH_REPETITIONS=n for another count than 5, ORVIK_BENCH_N=n for
// another block size).

// VTK's headers come first: its threading library names a member the way
// Qt spells a keyword.
#ifdef ORVIK_HAVE_VTK
#include <vtkActor.h>
#include <vtkDataSetSurfaceFilter.h>
#include <vtkLookupTable.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkMultiBlockPLOT3DReader.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkStructuredGrid.h>
#endif

#include "app/startup.h"
#include "bench/benchgl.h"
#include "bench/benchplot3dblock.h"
#include "bench/benchvtkview.h"
#include "bench/benchwindow.h"
#include "core/threadpool.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/viewer/opengldrawer.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/windowpixels.h"

#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

qint64 N = 256;

using BenchGl::StatusBytes;
using BenchWindow::Events;
using BenchWindow::Now;

bool WriteBlock(const QString& sGrid, const QString& sQ)
{
    return BenchPlot3DBlock::Write(sGrid, sQ, N, [](int nFile, int v, qint64 i, qint64 j, qint64 k, qint64) {
        if (nFile == 0) {
            const double x = -1.0 + 2.0 * double(i) / double(N - 1);
            const double y = -1.0 + 2.0 * double(j) / double(N - 1);
            const double z = -1.0 + 2.0 * double(k) / double(N - 1);
            return float(v == 0 ? x + 0.05 * y * z : (v == 1 ? y : z + 0.05 * x * y));
        }
        const double r = std::sin(0.05 * double(i + 1)) * std::cos(0.043 * double(j + 1)) + 0.01 * double(k + 1);
        return float(v == 0 ? 1.0 + 0.1 * r : (v == 4 ? 2.5 + 0.2 * r : 0.1 * v));
    });
}

#ifdef ORVIK_HAVE_VTK
// VTK's read, faces and one coloured frame of the same files.
// The resident bytes at the end, its objects still alive, in nResident.
void VtkOpenAndColour(const QString& sGrid, const QString& sQ, BenchVtk::CFacesWindow& qView, qint64& nResident)
{
    vtkNew<vtkMultiBlockPLOT3DReader> qReader;
    qReader->SetXYZFileName(qPrintable(sGrid));
    qReader->SetQFileName(qPrintable(sQ));
    qReader->AutoDetectFormatOn();
    qReader->AddFunction(110);
    qReader->Update();
    vtkDataSet* pBlock = vtkDataSet::SafeDownCast(qReader->GetOutput()->GetBlock(0));
    if (!pBlock || !pBlock->GetPointData()->GetArray("Pressure")) {
        std::fprintf(stderr, "VTK read no pressure\n");
        return;
    }
    pBlock->GetPointData()->SetActiveScalars("Pressure");
    double dRange[2] = {0, 1};
    pBlock->GetPointData()->GetArray("Pressure")->GetRange(dRange);
    vtkNew<vtkDataSetSurfaceFilter> qFaces;
    qFaces->SetInputData(pBlock);
    qFaces->Update();
    qView.Show(qFaces->GetOutput(), dRange[0], dRange[1]);
    qView.FirstFrame();
    nResident = StatusBytes("VmRSS");
}
#endif

} // namespace

int main(int argc, char** argv)
{
    BenchWindow::CWindowApplication qApplication(argc, argv);
    if (!qApplication.HasDisplay())
        return 1;
    if (qEnvironmentVariableIsSet("ORVIK_BENCH_N"))
        N = std::max(8, qEnvironmentVariableIntValue("ORVIK_BENCH_N"));
    const int nRepetitions = BenchGl::Repetitions();
    QTemporaryDir qDir;
    const QString sGrid = qDir.filePath("block.xyz"), sQ = qDir.filePath("block.q");
    if (!qDir.isValid() || !WriteBlock(sGrid, sQ)) {
        std::fprintf(stderr, "The block cannot be written in %s\n", qPrintable(qDir.path()));
        return 1;
    }
    std::unique_ptr<CMainWindow> pWindow = WindowPixels::NewWindow(1200, 900);
    if (!pWindow)
        return 1;
    const std::string sSize = std::to_string(N);
    BenchGl::SComparison qTime{"window-open-and-colour-" + sSize + "-vs-vtk", {}, {}};
    BenchGl::SComparison qPeak{"window-open-and-colour-" + sSize + "-peak-vs-vtk-peak", {}, {}};
    BenchGl::SComparison qSettled{"window-open-and-colour-" + sSize + "-settled-vs-vtk-settled", {}, {}};
    const int nSamples = std::max(0, QSurfaceFormat::defaultFormat().samples());
    // Ours, from the command to the coloured frame, on the program's pool
    // as it is or held to one thread (VTK's reader and filters run on one).
    const auto fnOurs = [&](bool bOneThread, double& dOurs, qint64& nBefore, qint64& nPeak, qint64& nSettled,
                            int& nWidth, int& nHeight) -> bool {
        const int nThreads = GlobalThreadPool()->maxThreadCount();
        if (bOneThread)
            GlobalThreadPool()->setMaxThreadCount(1);
            COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*pWindow);
            std::vector<double> qFrames;
            QMetaObject::Connection qSwapped =
                QObject::connect(pDrawer, &QOpenGLWidget::frameSwapped, [&]() {
                    if (!pDrawer->HasBuildsLeft())
                        qFrames.push_back(Now());
                });
            nBefore = BenchGl::StartPeak();
            const double t0 = Now();
            CPlot3DSimulation* pSimulation = nullptr;
            {
                CPlot3DDialogAnswers qAnswers({sGrid, sQ});
                Plot3DWindow::Plot3DAction(*pWindow)->trigger();
                pSimulation = Plot3DWindow::Active(*pWindow);
            }
            const double tOpened = Now();
            CItem* pItem = pSimulation ? pSimulation->GetBlockItems().value(0) : nullptr;
            if (!pItem || !WindowPixels::ShadeBy(*pWindow, pItem->GetMainSelectable(pWindow->GetActiveViewerId()), "P[Q]")) {
                std::fprintf(stderr, "The block cannot be opened and shaded by P[Q]\n");
                return false;
            }
            const double tShaded = Now();
            // The frame the view paints with the colours: the first one swapped
            // once the scalar is chosen.
            pDrawer = WindowPixels::ActiveDrawer(*pWindow);
            QObject::disconnect(qSwapped);
            qFrames.clear();
            qSwapped = QObject::connect(pDrawer, &QOpenGLWidget::frameSwapped, [&]() {
                    if (!pDrawer->HasBuildsLeft())
                        qFrames.push_back(Now());
                });
            pDrawer->update();
            while (qFrames.empty() && Now() - tShaded < 20.0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            dOurs = (qFrames.empty() ? Now() : qFrames.front()) - t0;
            nPeak = StatusBytes("VmHWM");
            Events(0.5);
            nSettled = StatusBytes("VmRSS");
            QObject::disconnect(qSwapped);
            nWidth = pDrawer->width();
            nHeight = pDrawer->height();
            WindowPixels::DiscardSimulations();
            Events(0.5);
        GlobalThreadPool()->setMaxThreadCount(nThreads);
        return true;
    };
    BenchGl::SComparison qTimeOne{"window-open-and-colour-" + sSize + "-1-thread-vs-vtk", {}, {}};
    for (int r = 0; r < nRepetitions; ++r) {
        double dOurs = 0, dOne = 0;
        qint64 nBefore = 0, nPeak = 0, nSettled = 0, nOneBefore = 0, nOnePeak = 0, nOneSettled = 0;
        int nWidth = 0, nHeight = 0;
        if (!fnOurs(false, dOurs, nBefore, nPeak, nSettled, nWidth, nHeight)
            || !fnOurs(true, dOne, nOneBefore, nOnePeak, nOneSettled, nWidth, nHeight))
            return 1;
        qTimeOne.m_qOurs.push_back(dOne);
        qTime.m_qOurs.push_back(dOurs);
        qPeak.m_qOurs.push_back(double(nPeak - nBefore));
        qSettled.m_qOurs.push_back(double(nSettled - nBefore));
        double dVtk = 0;
        qint64 nVtkPeak = 0, nVtkSettled = 0;
#ifdef ORVIK_HAVE_VTK
        {
            // VTK's window and context made before the clock and the peak, as
            // ours was.
            BenchVtk::CFacesWindow qView(nWidth, nHeight, nSamples);
            qView.Frame();
            const qint64 nVtkBefore = BenchGl::StartPeak();
            qint64 nResident = nVtkBefore;
            dVtk = BenchGl::Seconds([&]() { VtkOpenAndColour(sGrid, sQ, qView, nResident); });
            nVtkPeak = StatusBytes("VmHWM") - nVtkBefore;
            // What VTK holds with its frame shown (read before its objects go).
            nVtkSettled = nResident - nVtkBefore;
        }
        qTime.m_qAnchor.push_back(dVtk);
        qTimeOne.m_qAnchor.push_back(dVtk);
        qPeak.m_qAnchor.push_back(double(nVtkPeak));
        qSettled.m_qAnchor.push_back(double(nVtkSettled));
#endif
        std::printf("repetition %d: view %d x %d, %d samples; ours %.3f s (one thread %.3f s), peak +%.1f MB, settled "
                    "+%.1f MB; VTK %.3f s, peak +%.1f MB, held +%.1f MB\n",
                    r, nWidth, nHeight, nSamples, dOurs, dOne, (nPeak - nBefore) / 1e6, (nSettled - nBefore) / 1e6,
                    dVtk, nVtkPeak / 1e6, nVtkSettled / 1e6);
        std::fflush(stdout);
    }
    for (const BenchGl::SComparison* c : {&qTime, &qTimeOne, &qPeak, &qSettled})
        BenchGl::PrintSamples(*c);
    BenchGl::PrintVtkComparisons({&qTime, &qTimeOne, &qPeak, &qSettled});
    BenchWindow::Close(pWindow);
    return 0;
}
