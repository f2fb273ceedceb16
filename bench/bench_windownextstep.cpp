// The next time step of a coloured transient 256^3 block in the real main
// window, as a user meets it: a grid and a series of Q files the run writes,
// opened through the PLOT3D command with "Read transient data" ticked,
// shaded and coloured by the density, the first frame painted; then the time
// dock's forward button clicked through the X server (XTest: the pointer
// resting on it, pressed, held a tenth of a second and let go), timed by the
// wall clock from the moment the server made the release (the click is the
// release's) to the first frame the view paints with the new step. The
// sender is spawned without a fork of the large process (a fork would leave
// the step's frame a fault at every page it writes, which no user's click
// does). Each repetition opens the case afresh and steps once per further
// file of the series.
// The anchor is our own load of the same density field of that step (a
// fresh storage solution over the Q file, read in full) plus one frame of
// the view that takes the new step's values as ours must: the field's
// values at the vertices of the six shaded faces gathered and uploaded
// into vertex buffers (one float a vertex, as the view's buffers take
// them), then an update of the scene to its swap.
//   compare window-next-step-256-vs-load-and-frame ...
// Beside it the memory of a step: the resident high-water mark during the
// step (VmHWM after resetting it) and the resident bytes once the window is
// idle again, against the bytes of one field; and, over the whole series,
// the bytes the memory manager holds, with and without a memory limit.
//   compare window-next-step-256-peak-vs-field ...
//   compare window-next-step-256-settled-vs-field ...
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_windownextstep
// (ORVIK_BENCH_REPETITIONS=n for another count than 5, ORVIK_BENCH_N=n for
// another block size, ORVIK_BENCH_STEPS=n for another series length than 4,
// ORVIK_BENCH_SCALAR=name for another colouring than R, ORVIK_BENCH_ITEMS=1 to
// list the resident memory items after each step of the run with a limit,
// ORVIK_BENCH_SYNCS=1 to list the window's compositions during each step:
// when each began after the release and how long it took;
// ORVIK_BENCH_PERF_CTL=FIFO enables a waiting `perf record -D -1
// --control=fifo:FIFO` from the click to the frame of each step).

#include "app/startup.h"
#include "bench/benchgl.h"
#include "bench/benchplot3dblock.h"
#include "bench/benchwindow.h"
#include "core/item.h"
#include "core/preferences.h"
#include "grid/memorymanager.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/timedock.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/surface.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionprecision.h"
#include "support/windowpixels.h"
#include "support/xpointer.h"
#include "bench/benchxstamp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

qint64 N = 256;

using BenchGl::StatusBytes;
using BenchWindow::Events;
using BenchWindow::Now;
using BenchWindow::ShadedVertices;

// The grid and Q file of step s (from 1): the density moves with the step.
bool WriteSeries(const QString& sDir, int nSteps)
{
    for (int s = 1; s <= nSteps; ++s) {
        const QString sQ = sDir + QString("/block.%1.q").arg(s, 4, 10, QChar('0'));
        const QString sGrid = s == 1 ? sDir + "/block.xyz" : sDir + "/unused.xyz";
        const bool bDone = BenchPlot3DBlock::Write(sGrid, sQ, N, [s](int nFile, int v, qint64 i, qint64 j, qint64 k,
                                                                   qint64) {
            if (nFile == 0)
                return float(-1.0 + 2.0 * double(v == 0 ? i : (v == 1 ? j : k)) / double(N - 1));
            const double r = std::sin(0.05 * double(i + 1) + 0.3 * s) * std::cos(0.043 * double(j + 1)) +
                             0.01 * double(k + 1);
            return float(v == 0 ? 1.0 + 0.1 * r : (v == 4 ? 2.5 : 0.1 * v));
        });
        if (!bDone)
            return false;
    }
    QFile::remove(sDir + "/unused.xyz");
    return true;
}

// Times the main window's compositions (its update requests: the repaint
// of its dirty widgets, the views' frames among them, and the flush of the
// whole window) when ORVIK_BENCH_SYNCS is set.
class CCompositionLog : public QObject
{
public:
    std::vector<std::pair<double, double>> m_qSyncs;

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::UpdateRequest || m_bInside)
            return false;
        m_bInside = true;
        const double t = Now();
        QCoreApplication::sendEvent(pObject, pEvent);
        m_qSyncs.emplace_back(t, Now() - t);
        m_bInside = false;
        return true;
    }

private:
    bool m_bInside = false;
};

// Our load of the density of that Q file: a fresh storage solution read in
// full (a value asked for, then every value touched).
double LoadField(CSolutionSinglePrecision& qField, const QString& sQ)
{
    qField.SetSource(sQ, 0, 0, IVector3D(N, N, N), IVector3D(1, 1, 1));
    double dValue = 0;
    const double d = BenchGl::Seconds([&]() {
        dValue = qField.GetScalarAtIndex(N * N * N / 2);
        // Every value touched, as a colouring reads them.
        const float* p = qField.GetFloatValues();
        double dSum = 0;
        for (qint64 n = 0; p && n < N * N * N; ++n)
            dSum += double(p[n]);
        dValue = std::min(dValue, dSum);
    });
    if (!(dValue > 0))
        std::fprintf(stderr, "the field of %s was not read\n", qPrintable(sQ));
    return d;
}

// The field's values at the nodes of the block's six faces, each face's
// nodes in lattice order, uploaded into a vertex buffer per face in the
// view's context (the buffers made before the clock): what a new step's
// colouring hands the view's shaded faces. Returns the vertices uploaded.
qint64 UploadFaceValues(COpenGLDrawer& qDrawer, const float* pField, const std::vector<GLuint>& qBuffers,
                        std::vector<float>& qValues)
{
    if (!pField || qBuffers.size() != 6)
        return 0;
    qDrawer.makeCurrent();
    QOpenGLFunctions* f = qDrawer.context()->functions();
    qint64 nVertices = 0;
    for (int nFace = 0; nFace < 6; ++nFace) {
        const int nAxis = nFace / 2;
        const qint64 nAt = nFace % 2 == 0 ? 0 : N - 1;
        qValues.resize(size_t(N * N));
        size_t n = 0;
        for (qint64 b = 0; b < N; ++b)
            for (qint64 a = 0; a < N; ++a) {
                const qint64 i = nAxis == 0 ? nAt : a;
                const qint64 j = nAxis == 1 ? nAt : (nAxis == 0 ? a : b);
                const qint64 k = nAxis == 2 ? nAt : b;
                qValues[n++] = pField[i + N * (j + N * k)];
            }
        f->glBindBuffer(GL_ARRAY_BUFFER, qBuffers[size_t(nFace)]);
        f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(4 * n), qValues.data(), GL_STATIC_DRAW);
        nVertices += qint64(n);
    }
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    qDrawer.doneCurrent();
    return nVertices;
}

} // namespace

int main(int argc, char** argv)
{
    BenchWindow::CWindowApplication qApplication(argc, argv);
    if (!qApplication.HasDisplay())
        return 1;
    if (qEnvironmentVariableIsSet("ORVIK_BENCH_N"))
        N = std::max(8, qEnvironmentVariableIntValue("ORVIK_BENCH_N"));
    const int nSteps = qEnvironmentVariableIsSet("ORVIK_BENCH_STEPS")
        ? std::max(2, qEnvironmentVariableIntValue("ORVIK_BENCH_STEPS"))
        : 4;
    const QString sScalar = qEnvironmentVariableIsSet("ORVIK_BENCH_SCALAR") ? qEnvironmentVariable("ORVIK_BENCH_SCALAR")
                                                                          : QString("R");
    const int nRepetitions = BenchGl::Repetitions();
    QTemporaryDir qDir;
    if (!qDir.isValid() || !WriteSeries(qDir.path(), nSteps)) {
        std::fprintf(stderr, "The series cannot be written in %s\n", qPrintable(qDir.path()));
        return 1;
    }
    const QString sGrid = qDir.filePath("block.xyz");
    const auto fnQ = [&](int s) { return qDir.filePath(QString("block.%1.q").arg(s, 4, 10, QChar('0'))); };
    const double dField = double(N * N * N * 4);
    std::unique_ptr<CMainWindow> pWindow = WindowPixels::NewWindow(1200, 900);
    if (!pWindow)
        return 1;
    BenchGl::SComparison qStep{"window-next-step-" + std::to_string(N) + "-vs-load-and-frame", {}, {}};
    BenchGl::SComparison qPeak{"window-next-step-" + std::to_string(N) + "-peak-vs-field", {}, {}};
    BenchGl::SComparison qSettled{"window-next-step-" + std::to_string(N) + "-settled-vs-field", {}, {}};
    // The last repetition runs with a memory limit of two fields: the
    // manager's bytes must stay near it over the whole series.
    for (int r = 0; r <= nRepetitions; ++r) {
        const bool bLimited = r == nRepetitions;
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", bLimited ? qint64(2.5 * dField) : 0, 0);
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*pWindow, {sGrid, fnQ(1)}, true);
        if (!pSimulation || pSimulation->GetTimeCount() != nSteps) {
            std::fprintf(stderr, "The series was not opened as %d steps\n", nSteps);
            return 1;
        }
        const qint64 nView = pWindow->GetActiveViewerId();
        CItem* pItem = pSimulation->GetBlockItems().value(0);
        if (!pItem || !WindowPixels::ShadeBy(*pWindow, pItem->GetMainSelectable(nView), sScalar)) {
            std::fprintf(stderr, "The block cannot be shaded by %s\n", qPrintable(sScalar));
            return 1;
        }
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*pWindow);
        std::vector<double> qFrames;
        const QMetaObject::Connection qSwapped =
            QObject::connect(pDrawer, &QOpenGLWidget::frameSwapped, [&]() {
                if (!pDrawer->HasBuildsLeft())
                    qFrames.push_back(Now());
            });
        pDrawer->Redraw(false);
        Events(1.0);
        auto* pTime = pWindow->findChild<CTimeDock*>();
        auto* pForward = pTime ? pTime->findChild<QPushButton*>("m_pForwardB") : nullptr;
        if (!pForward) {
            std::fprintf(stderr, "No time dock with a forward button\n");
            return 1;
        }
        if (!XPointer::Available() || QGuiApplication::platformName() != QLatin1String("xcb")) {
            std::fprintf(stderr, "No xdotool or not on the xcb platform: the button cannot be clicked through the "
                                 "X server\n");
            return 1;
        }
        // The pointer rests on the button, as a user's hand stepping through
        // a series does.
        const QPoint qButton = pForward->mapToGlobal(pForward->rect().center());
        XPointer::MoveTo(qButton);
        // The frame the view paints with the new step: the last one swapped
        // during the button's handler once the time changed, else the first
        // one after it.
        double tChanged = -1.0;
        double tReturned = -1.0;
        const QMetaObject::Connection qChanged = QObject::connect(
            CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged,
            [&](qint64, qint64) { tChanged = Now(); });
        // Connected after the dock's own handler, so called once it returned.
        const QMetaObject::Connection qClicked =
            QObject::connect(pForward, &QPushButton::clicked, [&]() { tReturned = Now(); });
        CCompositionLog qCompositions;
        if (qEnvironmentVariableIsSet("ORVIK_BENCH_SYNCS"))
            pWindow->installEventFilter(&qCompositions);
        BenchXStamp::CEvents qRelease;
        qint64 nAnchorVertices = 0;
        for (int s = 2; s <= nSteps; ++s) {
            // The anchor first, so that its memory has gone before the step:
            // our load of the same field, and a frame that takes its values
            // (the faces' values gathered and uploaded, then an update of the
            // scene to its swap; the fastest of three).
            double dLoad = 0, dFrame = 0;
            {
                CSolutionSinglePrecision qField;
                dLoad = LoadField(qField, fnQ(s));
                std::vector<GLuint> qBuffers(6, 0);
                pDrawer->makeCurrent();
                pDrawer->context()->functions()->glGenBuffers(6, qBuffers.data());
                pDrawer->doneCurrent();
                std::vector<float> qValues;
                std::vector<double> qSteady;
                for (int i = 0; i < 3; ++i) {
                    qFrames.clear();
                    const double t = Now();
                    nAnchorVertices = UploadFaceValues(*pDrawer, qField.GetFloatValues(), qBuffers, qValues);
                    pDrawer->update();
                    while (qFrames.empty() && Now() - t < 5.0)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                    qSteady.push_back((qFrames.empty() ? Now() : qFrames.front()) - t);
                }
                dFrame = BenchGl::Minimum(qSteady);
                pDrawer->makeCurrent();
                pDrawer->context()->functions()->glDeleteBuffers(6, qBuffers.data());
                pDrawer->doneCurrent();
            }
            Events(0.5);
            const qint64 nBefore = BenchGl::StartPeak();
            const double dTime0 = CSimulationManager::Instance()->GetTime(nView, pSimulation->GetId(), false);
            qFrames.clear();
            tChanged = -1.0;
            tReturned = -1.0;
            qRelease.Arm(QEvent::MouseButtonRelease);
            BenchWindow::PerfControl("enable");
            const double tStarted = Now();
            const bool bSent = XPointer::ClickAt(qButton, 1, 100);
            while (bSent && tReturned < 0 && Now() - tStarted < 10.0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (!bSent || tReturned < 0 || tChanged < 0) {
                std::fprintf(stderr, "The click through the X server did not step the time\n");
                return 1;
            }
            size_t nDuring = 0;
            double tFrame = -1.0;
            for (double t : qFrames)
                if (t >= tChanged && t <= tReturned) {
                    tFrame = t;
                    ++nDuring;
                }
            if (tFrame < 0) {
                const auto fnAfter = [&]() {
                    for (double t : qFrames)
                        if (t > tReturned)
                            return t;
                    return -1.0;
                };
                while (fnAfter() < 0 && Now() - tReturned < 10.0)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                tFrame = fnAfter() >= 0 ? fnAfter() : Now();
            }
            BenchWindow::PerfControl("disable");
            bool bStamped = false;
            const double t0 = qRelease.Sent(tStarted, &bStamped);
            if (!bStamped)
                std::fprintf(stderr, "the release bears no stamp on the monotonic clock: timed from its sender's "
                                     "start\n");
            const double tClicked = tReturned;
            const double dStep = tFrame - t0;
            const qint64 nPeak = StatusBytes("VmHWM");
            Events(0.5);
            const qint64 nSettled = StatusBytes("VmRSS");
            const double dTime1 = CSimulationManager::Instance()->GetTime(nView, pSimulation->GetId(), false);
            const double dManaged = CMemoryManager::Instance()->GetUsage().k;
            std::printf("%s step %d (time %g -> %g): %.3f s from the release to the frame (release handled after "
                        "%.3f s, button's handler %.3f s, %zu frames during it after the change); "
                        "load %.3f s + frame with %lld values uploaded %.3f s (the view shades %lld); resident %.1f MB before, peak %.1f MB, settled %.1f MB; "
                        "memory manager %.1f MB (%.2f fields), heap in use %.1f MB\n",
                        bLimited ? "limited" : "repetition", s, dTime0, dTime1, dStep, qRelease.Handled() - t0,
                        tClicked - qRelease.Handled(), nDuring, dLoad, (long long)nAnchorVertices,
                        dFrame, (long long)ShadedVertices(nView), nBefore / 1e6, nPeak / 1e6, nSettled / 1e6, dManaged / 1e6, dManaged / dField,
                        BenchGl::HeapBytesInUse() / 1e6);
            if (bLimited && qEnvironmentVariableIsSet("ORVIK_BENCH_ITEMS"))
                for (qint64 nId = 1; nId < 2000; ++nId)
                    if (IMemoryItem* p = CMemoryManager::Instance()->GetItem(nId, false))
                        if (p->GetLoadedSize() > 0)
                        {
                            auto* pSolution = dynamic_cast<ISolution*>(p);
                            std::printf("  item %lld: %.1f MB, %lld uses, last use %lld, %s %lld\n", (long long)nId,
                                        p->GetLoadedSize() / 1e6,
                                        (long long)CMemoryManager::Instance()->GetItemUseCount(nId),
                                        (long long)p->GetLastUse(),
                                        pSolution ? qPrintable(QFileInfo(pSolution->GetFileName()).fileName()) : "grid",
                                        pSolution ? (long long)pSolution->GetVariableIndex() : -1LL);
                        }
            if (qEnvironmentVariableIsSet("ORVIK_BENCH_SYNCS")) {
                std::printf("  compositions from the press to the frame (s after the release, s taken):");
                for (const auto& p : qCompositions.m_qSyncs)
                    if (p.first >= tStarted && p.first <= tFrame)
                        std::printf(" %+.3f %.3f;", p.first - t0, p.second);
                std::printf("\n");
            }
            qCompositions.m_qSyncs.clear();
            std::fflush(stdout);
            if (!bLimited) {
                qStep.m_qOurs.push_back(dStep);
                qStep.m_qAnchor.push_back(dLoad + dFrame);
                qPeak.m_qOurs.push_back(double(nPeak - nBefore));
                qPeak.m_qAnchor.push_back(dField);
                qSettled.m_qOurs.push_back(double(nSettled - nBefore));
                qSettled.m_qAnchor.push_back(dField);
            }
        }
        QObject::disconnect(qSwapped);
        QObject::disconnect(qChanged);
        QObject::disconnect(qClicked);
        WindowPixels::DiscardSimulations();
        Events(0.5);
    }
    CPreferences::Instance().SetInt("Data.MemoryLimitByte", 0, 0);
    for (const BenchGl::SComparison* c : {&qStep, &qPeak, &qSettled})
        BenchGl::PrintSamples(*c);
    BenchGl::PrintComparison(qStep);
    BenchGl::PrintComparison(qPeak);
    BenchGl::PrintComparison(qSettled);
    BenchWindow::Close(pWindow);
    return 0;
}
