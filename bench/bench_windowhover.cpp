// The real main window over a freshly shaded 256^3 block, as a user meets
// it: the block (a PLOT3D grid and Q file the run writes) opened through
// the import command, shaded and coloured by the density, the first frame
// painted; then the first plain mouse moves over it, the first drag and a
// second one, each repetition with the block opened afresh. Timed on the GUI thread by
// the wall clock: the mouse moves from the first event sent to the last one
// handled (the line's measure), and also to the frame the
// view paints for them (the block under the pointer highlighted), or to the
// last one handled when they ask for no frame; a drag from the press to the first frame the view paints with
// the view turned; the frame interval while a drag turns the view. The
// anchor of that interval is a VTK render window of the same faces (their
// points, values and triangles as the view's surfaces hold them) at the
// view's size and with the view's samples per pixel (the program asks for
// 8), turned one step per frame and paced as the view's drag (the event
// loop in 16 ms slices, a frame at each tick of a 10 ms timer); the goal
// reads that line. The same without
// multisampling is printed beside it (-no-msaa).
//   compare window-first-hover-256-vs-100ms ...
//   compare window-first-hover-256-to-frame-vs-100ms ...
//   compare window-first-rotation-frame-256-vs-steady ...
//   compare window-steady-rotation-256-vs-vtk ...
//   compare window-steady-rotation-256-vs-vtk-no-msaa ...
// Then the same drags sent through the X server as a user's pointer makes
// them (XTest, by xdotool; the default preset's Ctrl + right drag, sideways),
// the pointer resting over the view before the block is opened, so that no
// hover comes first: a short first drag of 25 moves of 2 px over 1.7 s, the
// view idle a moment, a second one. The first drag's first turned frame
// from the moment the X server made its press, against the second drag's;
// and the
// turned frames painted while the first drag's button is held, against one
// (printed as 1 / frames: at least one frame meets the goal).
//   compare window-first-drag-xserver-256-vs-steady ...
//   compare window-short-first-drag-frames-vs-1 ...
// Also the resident bytes each step adds.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_windowhover
// (ORVIK_BENCH_REPETITIONS=n for another count than 5; ORVIK_BENCH_N=n for
// another block size; ORVIK_BENCH_ISO=1 for the drags through the X server
// alone, over an iso-surface of the density made by Create > ISO Surface
// instead of the shaded block, with the resident bytes each drag adds and
// its high-water mark: window-first-drag-xserver-N-iso-vs-steady).

// VTK's headers come first: its threading library names a member the way
// Qt spells a keyword.
#ifdef ORVIK_HAVE_VTK
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#endif

#include "app/startup.h"
#include "bench/benchgl.h"
#include "bench/benchplot3dblock.h"
#include "bench/benchvtkview.h"
#include "bench/benchwindow.h"
#include "bench/benchxstamp.h"
#include "core/item.h"
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/surface.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "postprocessing/isosurfacedatadock.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"
#include "support/xpointer.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

qint64 N = 256;

using BenchWindow::Events;
using BenchWindow::Now;

DVector3D BlockPoint(qint64 i, qint64 j, qint64 k)
{
    const double x = -1.0 + 2.0 * double(i - 1) / double(N - 1);
    const double y = -1.0 + 2.0 * double(j - 1) / double(N - 1);
    const double z = -1.0 + 2.0 * double(k - 1) / double(N - 1);
    return DVector3D(x + 0.05 * y * z, y, z + 0.05 * x * y);
}


// One block of single-precision grid and Q records, as gfortran writes a
// multi-block file; the density varies smoothly over the block.
bool WriteBlock(const QString& sGrid, const QString& sQ)
{
    return BenchPlot3DBlock::Write(sGrid, sQ, N, [](int nFile, int v, qint64 i, qint64 j, qint64 k, qint64) {
        if (nFile == 0) {
            const DVector3D d = BlockPoint(i + 1, j + 1, k + 1);
            return float(v == 0 ? d.x : (v == 1 ? d.y : d.z));
        }
        const double r = std::sin(0.05 * double(i + 1)) * std::cos(0.043 * double(j + 1)) + 0.01 * double(k + 1);
        return float(v == 0 ? 1.0 + 0.1 * r : (v == 4 ? 2.5 : 0.1 * v));
    });
}

// The frames the view shows: when each was swapped, and whether its view
// matrix differs from the one at the mark.
struct SFrames
{
    std::vector<double> m_qTimes;
    std::vector<bool> m_qTurned;
    QMatrix4x4 m_qMark;
};

// A move as the window system reports it. Without a button the pointer is
// put there too; with one it stays (the window system's own report of the
// pointer's move would say no button is held).
void Move(COpenGLDrawer& qDrawer, const QPoint& p, Qt::MouseButtons eButtons)
{
    const QPoint g = qDrawer.mapToGlobal(p);
    if (eButtons == Qt::NoButton)
        QCursor::setPos(g);
    QMouseEvent e(QEvent::MouseMove, p, g, Qt::NoButton, eButtons, Qt::NoModifier);
    QApplication::sendEvent(&qDrawer, &e);
}

void Button(COpenGLDrawer& qDrawer, QEvent::Type eType, const QPoint& p)
{
    const QPoint g = qDrawer.mapToGlobal(p);
    QMouseEvent e(eType, p, g, Qt::LeftButton, eType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&qDrawer, &e);
}

// A drag downwards from the centre, a move every 16 ms for dSeconds: the
// time from the press to the first frame swapped with the view turned, and
// the intervals between the frames swapped after it while the button is
// held.
void Drag(COpenGLDrawer& qDrawer, SFrames& qFrames, double dSeconds, double& dFirst, std::vector<double>& qIntervals)
{
    const QPoint c(qDrawer.width() / 2, qDrawer.height() / 2);
    qFrames.m_qTimes.clear();
    qFrames.m_qTurned.clear();
    qFrames.m_qMark = qDrawer.GetViewMatrix();
    const double t0 = Now();
    Button(qDrawer, QEvent::MouseButtonPress, c);
    int nStep = 0;
    while (Now() - t0 < dSeconds) {
        ++nStep;
        Move(qDrawer, c + QPoint(0, std::min(3 * nStep, 60)), Qt::LeftButton);
        Events(0.016);
    }
    Button(qDrawer, QEvent::MouseButtonRelease, c + QPoint(0, std::min(3 * nStep, 60)));
    dFirst = -1.0;
    size_t nFirst = 0;
    for (size_t i = 0; i < qFrames.m_qTimes.size(); ++i)
        if (qFrames.m_qTurned[i]) {
            dFirst = qFrames.m_qTimes[i] - t0;
            nFirst = i;
            break;
        }
    qIntervals.clear();
    if (dFirst >= 0)
        for (size_t i = nFirst + 1; i < qFrames.m_qTimes.size(); ++i)
            qIntervals.push_back(qFrames.m_qTimes[i] - qFrames.m_qTimes[i - 1]);
}

#ifdef ORVIK_HAVE_VTK
// The faces as the view's surfaces hold them: positions, values, the
// lattice's triangles; normals by VTK's lean filter (not timed).
vtkSmartPointer<vtkPolyData> VtkFaces(qint64 nViewId, double& dMin, double& dMax)
{
    vtkNew<vtkPoints> qPoints;
    qPoints->SetDataTypeToFloat();
    vtkNew<vtkFloatArray> qValues;
    vtkNew<vtkCellArray> qTriangles;
    dMin = 1e300;
    dMax = -1e300;
    for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(nViewId, -1)) {
        auto* s = dynamic_cast<CSurface*>(p);
        if (!s || !s->IsVisible() || !s->IsDrawShaded())
            continue;
        const QVector<DVector3D>& qPositions = s->GetPositions();
        const QVector<float>& qFaceValues = s->GetValues();
        const qint64 nr = s->GetRowPointCount(), nc = s->GetColumnPointCount();
        if (qint64(qPositions.size()) != nr * nc || qFaceValues.size() < qPositions.size())
            continue;
        const vtkIdType nFirst = qPoints->GetNumberOfPoints();
        for (int v = 0; v < qPositions.size(); ++v) {
            qPoints->InsertNextPoint(qPositions[v].x, qPositions[v].y, qPositions[v].z);
            qValues->InsertNextValue(qFaceValues[v]);
            dMin = std::min(dMin, double(qFaceValues[v]));
            dMax = std::max(dMax, double(qFaceValues[v]));
        }
        for (qint64 a = 0; a + 1 < nr; ++a)
            for (qint64 b = 0; b + 1 < nc; ++b) {
                const vtkIdType q = nFirst + a * nc + b;
                const vtkIdType t1[3] = {q + 1, q + nc + 1, q};
                const vtkIdType t2[3] = {q + nc, q + nc + 1, q};
                qTriangles->InsertNextCell(3, t1);
                qTriangles->InsertNextCell(3, t2);
            }
    }
    auto pData = vtkSmartPointer<vtkPolyData>::New();
    pData->SetPoints(qPoints);
    pData->SetPolys(qTriangles);
    pData->GetPointData()->SetScalars(qValues);
    vtkNew<vtkPolyDataNormals> qNormals;
    qNormals->SetInputData(pData);
    qNormals->SplittingOff();
    qNormals->ConsistencyOff();
    qNormals->Update();
    auto pOut = vtkSmartPointer<vtkPolyData>::New();
    pOut->ShallowCopy(qNormals->GetOutput());
    return pOut;
}

// Frame intervals of a VTK window of the faces at that size and that many
// samples per pixel, the camera turned one step per frame, paced as the
// view's drag is: the event loop run in the drag's 16 ms slices, and a frame
// at each tick of a 10 ms timer (the view's held-button timer), so that a
// frame waits for the loop and the tick as the view's does.
std::vector<double> VtkRotationIntervals(vtkPolyData* pFaces, double dMin, double dMax, int nWidth, int nHeight,
                                         int nSamples)
{
    BenchVtk::CFacesWindow qView(pFaces, dMin, dMax, nWidth, nHeight, nSamples);
    vtkCamera* pCamera = qView.Renderer()->GetActiveCamera();
    pCamera->ParallelProjectionOn();
    qView.FirstFrame();
    std::vector<double> q;
    double t = Now();
    QTimer qTicks;
    qTicks.setInterval(10);
    QObject::connect(&qTicks, &QTimer::timeout, [&]() {
        if (q.size() >= 12)
            return;
        pCamera->Azimuth(2.0);
        pCamera->Elevation(1.0);
        pCamera->OrthogonalizeViewUp();
        qView.Renderer()->ResetCameraClippingRange();
        qView.Frame();
        const double t1 = Now();
        q.push_back(t1 - t);
        t = t1;
    });
    qTicks.start();
    const double t0 = Now();
    while (q.size() < 12 && Now() - t0 < 60.0)
        Events(0.016);
    return q;
}
#endif

// When the view handled the first button press since Arm.
class CPressClock : public QObject
{
public:
    void Arm() { m_dPress = -1.0; }
    double Press() const { return m_dPress; }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MouseButtonPress && m_dPress < 0)
            m_dPress = Now();
        return false;
    }

private:
    double m_dPress = -1.0;
};

// A drag sent through the X server: the time from the moment the X server
// made its press (the event's stamp; the sender's start when the stamp is
// not on the monotonic clock) to the first frame swapped with the view
// turned (-1: none), and how many turned frames were swapped before the
// button was let go.
void XDrag(COpenGLDrawer& qDrawer, SFrames& qFrames, CPressClock& qPress, double& dFirst, int& nTurned)
{
    qFrames.m_qTimes.clear();
    qFrames.m_qTurned.clear();
    qFrames.m_qMark = qDrawer.GetViewMatrix();
    qPress.Arm();
    BenchXStamp::CEvents qStamp;
    qStamp.Arm(QEvent::MouseButtonPress);
    XPointer::SStroke qStroke;
    qStroke.qStep = QPoint(2, 0);
    const double dStarted = Now();
    const bool bSent = XPointer::Drag(qStroke, 0);
    const double dEnd = Now();
    Events(0.3);
    dFirst = -1.0;
    nTurned = 0;
    if (!bSent || qPress.Press() < 0) {
        std::fprintf(stderr, "the drag was not sent through the X server\n");
        return;
    }
    bool bStamped = false;
    const double dSent = qStamp.Sent(dStarted, &bStamped);
    if (!bStamped)
        std::fprintf(stderr, "the press bears no stamp on the monotonic clock: timed from its sender's start\n");
    for (size_t i = 0; i < qFrames.m_qTimes.size(); ++i) {
        if (!qFrames.m_qTurned[i])
            continue;
        if (dFirst < 0)
            dFirst = qFrames.m_qTimes[i] - dSent;
        if (qFrames.m_qTimes[i] <= dEnd)
            ++nTurned;
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchWindow::CWindowApplication qApplication(argc, argv);
    if (!qApplication.HasDisplay())
        return 1;
    if (qEnvironmentVariableIsSet("ORVIK_BENCH_N"))
        N = std::max(8, qEnvironmentVariableIntValue("ORVIK_BENCH_N"));
    const bool bIso = qEnvironmentVariableIsSet("ORVIK_BENCH_ISO");
    // The iso-surface's variable dialog is answered by the tests' prompt.
    std::unique_ptr<CScriptedPrompt> pPrompt(bIso ? new CScriptedPrompt : nullptr);
    QTemporaryDir qDir;
    const QString sGrid = qDir.filePath("block256.xyz"), sQ = qDir.filePath("block256.q");
    if (!qDir.isValid() || !WriteBlock(sGrid, sQ)) {
        std::fprintf(stderr, "The block cannot be written in %s\n", qPrintable(qDir.path()));
        return 1;
    }
    const int nRepetitions = BenchGl::Repetitions();
    // The moves' own time on the GUI thread (the line's measure), and the
    // wait to the frame that shows what they found.
    BenchGl::SComparison qHover{"window-first-hover-256-vs-100ms", {}, {}};
    BenchGl::SComparison qHoverFrame{"window-first-hover-256-to-frame-vs-100ms", {}, {}};
    BenchGl::SComparison qFirstTurn{"window-first-rotation-frame-256-vs-steady", {}, {}};
    BenchGl::SComparison qSteadyTurn{"window-steady-rotation-256-vs-vtk", {}, {}};
    BenchGl::SComparison qSteadyTurnPlain{"window-steady-rotation-256-vs-vtk-no-msaa", {}, {}};
    std::vector<double> qHoverCpu;
    // One main window (the program makes one per process); each repetition
    // opens the block afresh and closes it after.
    std::unique_ptr<CMainWindow> pWindow = WindowPixels::NewWindow(1200, 900);
    if (!pWindow)
        return 1;
    // The window tests' helper turns the axes triad and rotation marker off:
    // the preferences' defaults show them.
    CPreferences& qPrefs = CPreferences::Instance();
    qPrefs.m_bShowAxes = true;
    qPrefs.m_nRotationAxisVisibility = 1;
    for (int r = 0; !bIso && r < nRepetitions; ++r) {
        const qint64 nStart = BenchGl::ResidentBytes();
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*pWindow, {sGrid, sQ});
        if (!pSimulation) {
            std::fprintf(stderr, "The block was not opened\n");
            return 1;
        }
        const qint64 nLoaded = BenchGl::ResidentBytes();
        const qint64 nView = pWindow->GetActiveViewerId();
        CItem* pItem = pSimulation->GetBlockItems().value(0);
        ISelectable* pBlock = pItem ? pItem->GetMainSelectable(nView) : nullptr;
        WindowPixels::Select(*pWindow, {pBlock});
        if (!WindowPixels::Command(*pWindow, "Display > Shaded") || !WindowPixels::ChooseScalar(*pWindow, "R")) {
            std::fprintf(stderr, "The block cannot be shaded by R\n");
            return 1;
        }
        WindowPixels::Select(*pWindow, {});
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*pWindow);
        // The samples per pixel of the view's frame buffer: those the program
        // asks for (the widget's context reports its own, none).
        const int nSamples = std::max(0, QSurfaceFormat::defaultFormat().samples());
        // The preset whose plain left drag turns the view.
        CPreferences::Instance().m_nKeyPreset = 3;
        SFrames qFrames;
        const QMetaObject::Connection qFrameSwapped = QObject::connect(pDrawer, &QOpenGLWidget::frameSwapped, [&]() {
            if (pDrawer->HasBuildsLeft())
                return;
            qFrames.m_qTimes.push_back(Now());
            qFrames.m_qTurned.push_back(!qFuzzyCompare(pDrawer->GetViewMatrix(), qFrames.m_qMark));
        });
        // The first shaded frame, painted.
        const double dShade = BenchGl::Seconds([&]() {
            pDrawer->Redraw(false);
            const size_t n = qFrames.m_qTimes.size();
            while (qFrames.m_qTimes.size() == n)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        });
        const qint64 nShaded = BenchGl::ResidentBytes();
        // The first plain moves over the block, right after that frame.
        const QPoint c(pDrawer->width() / 2, pDrawer->height() / 2);
        timespec qCpu0{}, qCpu1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &qCpu0);
        const size_t nFramesBefore = qFrames.m_qTimes.size();
        const double tMovesSent = Now();
        for (int i = 0; i < 5; ++i)
            Move(*pDrawer, c + QPoint(4 * i - 8, 2 * i), Qt::NoButton);
        const double tMovesHandled = Now();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &qCpu1);
        qHoverCpu.push_back(double(qCpu1.tv_sec - qCpu0.tv_sec) + 1e-9 * double(qCpu1.tv_nsec - qCpu0.tv_nsec));
        const bool bHovered = !pDrawer->GetHoverCandidates().isEmpty();
        // The frame the moves ask for (the highlight of what they found): the
        // last one swapped while they were handled, else the first after.
        double tHoverFrame = qFrames.m_qTimes.size() > nFramesBefore ? qFrames.m_qTimes.back() : -1.0;
        if (bHovered && tHoverFrame < 0) {
            while (qFrames.m_qTimes.size() == nFramesBefore && Now() - tMovesHandled < 5.0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            tHoverFrame = qFrames.m_qTimes.size() > nFramesBefore ? qFrames.m_qTimes[nFramesBefore] : -1.0;
            if (tHoverFrame < 0)
                std::fprintf(stderr, "the moves found the block but no frame showed it within 5 s\n");
        }
        const double dHover = (tHoverFrame >= 0 ? std::max(tHoverFrame, tMovesHandled) : tMovesHandled) - tMovesSent;
        qHover.m_qOurs.push_back(tMovesHandled - tMovesSent);
        qHover.m_qAnchor.push_back(0.1);
        qHoverFrame.m_qOurs.push_back(dHover);
        qHoverFrame.m_qAnchor.push_back(0.1);
        Events(0.1);
        const qint64 nHovered = BenchGl::ResidentBytes();
        // A short first drag, the view idle a moment, a second one.
        double dFirst = -1, dSteady = -1;
        std::vector<double> qFirstIntervals, qSteadyIntervals;
        Drag(*pDrawer, qFrames, 0.6, dFirst, qFirstIntervals);
        Events(0.8);
        const qint64 nTurned = BenchGl::ResidentBytes();
        const double dSteadyStart = Now();
        Drag(*pDrawer, qFrames, 1.5, dSteady, qSteadyIntervals);
        // For a profile of the steady drag alone (perf record -k CLOCK_MONOTONIC, report --time).
        std::printf("second drag on the monotonic clock: %.6f to %.6f s\n", dSteadyStart, Now());
        Events(0.8);
        if (dFirst < 0 || dSteady < 0)
            std::fprintf(stderr, "a drag did not turn the view (first %.3f s, second %.3f s; %zu frames)\n", dFirst,
                         dSteady, qFrames.m_qTimes.size());
        qFirstTurn.m_qOurs.push_back(dFirst);
        qFirstTurn.m_qAnchor.push_back(dSteady);
        const double dInterval = BenchGl::Median(qSteadyIntervals);
        // The same turned frames painted at once, one after the other: what
        // the window's frame costs without the event loop between frames.
        std::vector<double> qRepaints;
        for (int i = 0; i < 5; ++i) {
            QMatrix4x4 m = pDrawer->GetViewMatrix();
            m.rotate(2.0f, 0.3f, 1.0f, 0.0f);
            pDrawer->SetViewMatrix(m);
            qRepaints.push_back(BenchGl::Seconds([&]() {
                pDrawer->repaint();
                pDrawer->makeCurrent();
                pDrawer->context()->functions()->glFinish();
            }));
        }
        qSteadyTurn.m_qOurs.push_back(dInterval);
        qSteadyTurnPlain.m_qOurs.push_back(dInterval);
        std::printf("repetition %d: view %d x %d, %d samples; shaded frame %.3f s; first moves %.4f s to their frame, "
                    "%.4f s handled (%s); first drag's first "
                    "turned frame %.3f s, a second drag's %.3f s, frames %.3f s apart (median of %zu), painted at "
                    "once %.3f s (median); resident added: load %.1f MB, shading %.1f MB, moves %.1f MB, first drag "
                    "and idle %.1f MB\n",
                    r, pDrawer->width(), pDrawer->height(), nSamples, dShade, dHover, tMovesHandled - tMovesSent,
                    bHovered ? "the block under the pointer" : "nothing under the pointer", dFirst, dSteady, dInterval,
                    qSteadyIntervals.size(), BenchGl::Median(qRepaints), double(nLoaded - nStart) / 1e6,
                    double(nShaded - nLoaded) / 1e6, double(nHovered - nShaded) / 1e6,
                    double(nTurned - nHovered) / 1e6);
        std::fflush(stdout);
#ifdef ORVIK_HAVE_VTK
        double dMin = 0, dMax = 1;
        vtkSmartPointer<vtkPolyData> pFaces = VtkFaces(nView, dMin, dMax);
        qSteadyTurn.m_qAnchor.push_back(BenchGl::Median(VtkRotationIntervals(
            pFaces, dMin, dMax, pDrawer->width(), pDrawer->height(), nSamples)));
        qSteadyTurnPlain.m_qAnchor.push_back(
            BenchGl::Median(VtkRotationIntervals(pFaces, dMin, dMax, pDrawer->width(), pDrawer->height(), 0)));
#endif
        QObject::disconnect(qFrameSwapped);
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Events(0.8);
    }
    // The drags through the X server, each repetition over the block opened
    // afresh with the pointer already over the view.
    BenchGl::SComparison qXFirst{"window-first-drag-xserver-" + std::to_string(N) + (bIso ? "-iso" : "") + "-vs-steady",
                                 {},
                                 {}};
    BenchGl::SComparison qXFrames{"window-short-first-drag-frames-vs-1", {}, {}};
    const bool bXServer = XPointer::Available() && QGuiApplication::platformName() == QLatin1String("xcb");
    if (!bXServer)
        std::printf("no xdotool or not on the xcb platform: no drags through the X server\n");
    CPreferences::Instance().m_nKeyPreset = 0;
    for (int r = 0; bXServer && r < nRepetitions; ++r) {
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*pWindow);
        XPointer::MoveTo(pDrawer->mapToGlobal(QPoint(pDrawer->width() / 2, pDrawer->height() / 2)));
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*pWindow, {sGrid, sQ});
        CItem* pItem = pSimulation ? pSimulation->GetBlockItems().value(0) : nullptr;
        const double dMade0 = Now();
        // ORVIK_BENCH_ISO=shaded: the block shaded by R first.
        if (bIso && pItem && qgetenv("ORVIK_BENCH_ISO") == "shaded" &&
            !WindowPixels::ShadeBy(*pWindow, pItem->GetMainSelectable(pWindow->GetActiveViewerId()), "R")) {
            std::fprintf(stderr, "The block cannot be shaded by R\n");
            return 1;
        }
        if (bIso && pItem) {
            // Create > ISO Surface, R chosen in the variable dialog.
            auto* pIsoDock = WindowPixels::Command(*pWindow, "Create > ISO Surface")
                ? pWindow->findChild<CISOSurfaceDataDock*>()
                : nullptr;
            auto* pButton = pIsoDock ? pIsoDock->findChild<QPushButton*>("m_pVariableB") : nullptr;
            if (!pButton) {
                std::fprintf(stderr, "No iso-surface dock with its variable button\n");
                return 1;
            }
            pPrompt->m_qDialogRunners << WindowPixels::PickVariable("R");
            pButton->click();
        } else if (!pItem ||
                   !WindowPixels::ShadeBy(*pWindow, pItem->GetMainSelectable(pWindow->GetActiveViewerId()), "R")) {
            std::fprintf(stderr, "The block cannot be opened and shaded by R\n");
            return 1;
        }
        pDrawer = WindowPixels::ActiveDrawer(*pWindow);
        SFrames qFrames;
        const QMetaObject::Connection qFrameSwapped = QObject::connect(pDrawer, &QOpenGLWidget::frameSwapped, [&]() {
            if (pDrawer->HasBuildsLeft())
                return;
            qFrames.m_qTimes.push_back(Now());
            qFrames.m_qTurned.push_back(!qFuzzyCompare(pDrawer->GetViewMatrix(), qFrames.m_qMark));
        });
        CPressClock qPress;
        pDrawer->installEventFilter(&qPress);
        pDrawer->Redraw(false);
        while (qFrames.m_qTimes.empty() && Now() - dMade0 < 120.0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double dMade = (qFrames.m_qTimes.empty() ? Now() : qFrames.m_qTimes.front()) - dMade0;
        // The iso-surface's dock took a share of the window: the pointer
        // comes back over the view from the dock's button, as a user's does.
        if (bIso)
            XPointer::MoveTo(pDrawer->mapToGlobal(QPoint(pDrawer->width() / 2, pDrawer->height() / 2)));
        Events(2.0);
        double dFirst = -1, dSecond = -1;
        int nFirstFrames = 0, nSecondFrames = 0;
        const qint64 nBefore = BenchGl::StartPeak();
        std::printf("first drag through the X server from %.6f s on the monotonic clock\n", Now());
        XDrag(*pDrawer, qFrames, qPress, dFirst, nFirstFrames);
        std::printf("first drag through the X server until %.6f s\n", Now());
        const qint64 nFirstPeak = BenchGl::StatusBytes("VmHWM");
        Events(0.8);
        const qint64 nAfterFirst = BenchGl::ResidentBytes();
        XDrag(*pDrawer, qFrames, qPress, dSecond, nSecondFrames);
        Events(0.8);
        const qint64 nAfterSecond = BenchGl::ResidentBytes();
        qint64 nIsoVertices = 0;
        for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesByMask(
                 pWindow->GetActiveViewerId(), pWindow->GetActiveSimulationId(), 4, false))
            if (auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(p))
                for (int z = 0; z < pIso->GetZoneIds().size(); ++z)
                    nIsoVertices += pIso->GetZoneIds()[z] == -1 ? 0 : pIso->GetZoneResult(z).VertexCount();
        if (bIso)
            std::printf("X server repetition %d: the iso-surfaces hold %lld corners\n", r, (long long)nIsoVertices);
        std::printf("X server repetition %d (%lld^3, %s made and painted in %.3f s): resident %.1f MB before the "
                    "first drag, its peak +%.1f MB, +%.1f MB after it and 0.8 s idle, +%.1f MB after the second\n",
                    r, (long long)N, bIso ? "an iso-surface of R" : "the block shaded by R", dMade, nBefore / 1e6,
                    (nFirstPeak - nBefore) / 1e6, (nAfterFirst - nBefore) / 1e6, (nAfterSecond - nBefore) / 1e6);
        pDrawer->removeEventFilter(&qPress);
        QObject::disconnect(qFrameSwapped);
        std::printf("X server repetition %d: first drag's first turned frame %.3f s after the server made its "
                    "press, %d turned frames while held; the second drag's %.3f s, %d frames\n",
                    r, dFirst, nFirstFrames, dSecond, nSecondFrames);
        std::fflush(stdout);
        // A drag that turned nothing counts as the whole stroke late.
        qXFirst.m_qOurs.push_back(dFirst >= 0 ? dFirst : 1.7);
        qXFirst.m_qAnchor.push_back(dSecond >= 0 ? dSecond : 1.7);
        // No frame at all reads as a thousand times the goal.
        qXFrames.m_qOurs.push_back(1.0);
        qXFrames.m_qAnchor.push_back(std::max(double(nFirstFrames), 1e-3));
        WindowPixels::DiscardSimulations();
        Events(0.8);
    }
    if (!bIso) {
        std::printf("GUI-thread CPU of the first moves: min %.4f s median %.4f s\n", BenchGl::Minimum(qHoverCpu),
                    BenchGl::Median(qHoverCpu));
        for (const BenchGl::SComparison* c : {&qHover, &qHoverFrame, &qFirstTurn, &qSteadyTurn, &qSteadyTurnPlain})
            BenchGl::PrintSamples(*c);
        BenchGl::PrintComparison(qHover);
        BenchGl::PrintComparison(qHoverFrame);
        BenchGl::PrintComparison(qFirstTurn);
    }
    if (bXServer) {
        BenchGl::PrintSamples(qXFirst);
        BenchGl::PrintSamples(qXFrames);
        BenchGl::PrintComparison(qXFirst);
        BenchGl::PrintComparison(qXFrames);
    }
    if (!bIso)
        BenchGl::PrintVtkComparisons({&qSteadyTurn, &qSteadyTurnPlain});
    BenchWindow::Close(pWindow);
    return 0;
}
