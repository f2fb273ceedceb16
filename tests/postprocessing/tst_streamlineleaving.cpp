// Streamlines of a uniform flow that leaves the block, traced from the
// Streamline dock in the real main window: a PLOT3D block of unit cells
// (x, y, z = i - 1, j - 1, k - 1, 64^3 nodes) that gfortran writes, with
// R = 1 + 0.1 sin(0.05 r) and momentum 0.5 R, 0.1 R, 0, so that the
// velocity is (0.5, 0.1, 0) everywhere. 100 seeds on the segment from
// (10, 10, 32) to (10, 54, 32), Integrate with the dock's defaults: every
// line runs straight from the face behind its seed to the face it leaves
// through, all the way, and is drawn there within half a pixel of the exact
// line; a click on the view sent through the X server is answered while
// the lines are traced. The same
// flow in a block of cells 1e-3 long gives the same lines scaled. Read
// again with a Q file whose flow turns the other way in y, the set's lines
// are traced again from their seeds. Lines on closed circles with the
// largest Max Steps are cancelled with a click through the X server on the
// program's own progress box, shown from the trace's first moment, and
// keep what they had reached; a click on the view meanwhile is refused.
// Runs on the xcb platform; exits 77 without gfortran, a GL context, a
// display or xdotool.
#include "core/threadpool.h"
#include "mainwindow/mainwindow.h"
#include "grid/memorymanager.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/streamlinedatadock.h"
#include "render/drawable/multiline.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/plot3drecords.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/streamlinewindow.h"
#include "support/testenv.h"
#include "support/windowpixels.h"
#include "support/xpointer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// 64^3 nodes: uniform.xyz has unit cells, small.xyz cells of 1e-3; one Q
// file for both.
const char* const s_szGenerator = R"(
program uniform
  implicit none
  integer, parameter :: ni = 64, nj = 64, nk = 64
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  real(8) :: r, d
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = i - 1
        y(i, j, k) = j - 1
        z(i, j, k) = k - 1
        r = sqrt(x(i, j, k)**2 + y(i, j, k)**2 + z(i, j, k)**2)
        d = 1.0d0 + 0.1d0 * sin(0.05d0 * r)
        q(i, j, k, 1) = d
        q(i, j, k, 2) = 0.5d0 * d
        q(i, j, k, 3) = 0.1d0 * d
        q(i, j, k, 4) = 0.0d0
        q(i, j, k, 5) = 2.5d0 + 0.5d0 * d * 0.26d0
      end do
    end do
  end do
  call writeq('uniform.q', q)
  q(:, :, :, 3) = -q(:, :, :, 3)
  call writeq('turned.q', q)
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        q(i, j, k, 2) = -0.1d0 * (y(i, j, k) - 31.5d0) * q(i, j, k, 1)
        q(i, j, k, 3) = 0.1d0 * (x(i, j, k) - 31.5d0) * q(i, j, k, 1)
        q(i, j, k, 4) = 0.0d0
      end do
    end do
  end do
  call writeq('swirl.q', q)
  call writexyz('uniform.xyz', x, y, z)
  call writexyz('small.xyz', 1.0d-3 * x, 1.0d-3 * y, 1.0d-3 * z)
)";

constexpr int Seeds = 100;
constexpr double Last = 63.0;

// The exact line of seed y0 (in cells): backward to the face x = 0, forward
// until it meets x = 63 or y = 63; its two ends.
QPair<DVector3D, DVector3D> ExactLine(double y0)
{
    const DVector3D a(0.0, y0 - 0.2 * 10.0, 32.0);
    const double dToX = (Last - 10.0) / 0.5, dToY = (Last - y0) / 0.1;
    const double t = std::min(dToX, dToY);
    return qMakePair(a, DVector3D(10.0 + 0.5 * t, y0 + 0.1 * t, 32.0));
}

// The presses the view is given, and those it is given while the set
// traces its lines.
class CPressWatch : public QObject
{
public:
    CPressWatch(QWidget* pView, CStreamlineSelectable* pSet) : m_pSet(pSet) { pView->installEventFilter(this); }
    int m_nPresses = 0;
    int m_nWhileTracing = 0;
    // When each press came, in milliseconds of the clock given (-1 without).
    const QElapsedTimer* m_pClock = nullptr;
    QStringList m_qWhen;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MouseButtonPress) {
            ++m_nPresses;
            m_qWhen << QString::number(m_pClock && m_pClock->isValid() ? m_pClock->elapsed() : -1);
            m_nWhileTracing += m_pSet && m_pSet->IsTracing() ? 1 : 0;
        }
        return false;
    }

private:
    QPointer<CStreamlineSelectable> m_pSet;
};

} // namespace

class TestStreamlineLeaving : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    std::unique_ptr<CMainWindow> m_pWindow;
    CScriptedPrompt m_qPrompt;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    QPointF Pixel(const DVector3D& d) const { return StreamlineWindow::Pixel(*m_pWindow, d); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), Plot3DRecords::WithQWriter(s_szGenerator).constData(), &sError),
                 qPrintable(sError));
        m_pWindow = WindowPixels::NewWindow(1000, 800);
        QVERIFY(m_pWindow);
    }
    void cleanupTestCase()
    {
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void linesRunToTheFaces_data()
    {
        QTest::addColumn<QString>("sGrid");
        QTest::addColumn<double>("dCell");
        QTest::newRow("unit cells") << "uniform.xyz" << 1.0;
        QTest::newRow("cells of 1e-3") << "small.xyz" << 1e-3;
    }
    void linesRunToTheFaces()
    {
        QFETCH(QString, sGrid);
        QFETCH(double, dCell);
        WindowPixels::DiscardSimulations();
        m_qPrompt.m_qMessages.clear();
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path(sGrid), Path("uniform.q")});
        QVERIFY2(pSimulation, qPrintable(m_qPrompt.m_qMessages.join('\n')));
        WindowPixels::Select(*m_pWindow, {Plot3DWindow::Block(*m_pWindow, pSimulation)});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Hide"));
        WindowPixels::Select(*m_pWindow, {});
        CStreamlineSelectable* pStreamline = StreamlineWindow::NewStreamline(*m_pWindow, pSimulation);
        QVERIFY(pStreamline);
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        QVERIFY(pDock);
        QVERIFY(pDock->isVisible());
        StreamlineWindow::AddSegmentSeeds(*pDock, DVector3D(10, 10, 32) * dCell, DVector3D(10, 54, 32) * dCell, Seeds);
        const QVector<DVector3D> qSeeds = pStreamline->GetSeedPoints();
        QCOMPARE(qSeeds.size(), Seeds);

        // A click on the view, sent through the X server and left unhandled
        // until Integrate is pressed, is answered by the trace's own wait:
        // the view has the press while the lines are traced, not after
        // (the scripted prompt shows no box that would refuse it).
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        CPressWatch qPresses(pDrawer, pStreamline);
        // Low in the view's left corner: below its headline, away from the
        // lines.
        QVERIFY(XPointer::ClickUnhandled(pDrawer->mapToGlobal(QPoint(20, pDrawer->height() - 20))));
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        QVERIFY2(m_qPrompt.m_qMessages.isEmpty(), qPrintable(m_qPrompt.m_qMessages.join('\n')));
        QVERIFY2(qPresses.m_nWhileTracing == 1, qPrintable(QString("%1 presses while tracing, %2 in all")
                                                                .arg(qPresses.m_nWhileTracing)
                                                                .arg(qPresses.m_nPresses)));

        // Every line straight, from the face behind the seed to the face
        // it leaves through, exactly (in cells of the grid).
        const SLineList& qLines = pStreamline->GetStreamlineDrawable()->GetLines();
        QCOMPARE(qLines.size(), Seeds);
        for (int n = 0; n < Seeds; ++n) {
            QVERIFY2(qLines[n].size() > 2, qPrintable(QString("line %1 has %2 points").arg(n).arg(qLines[n].size())));
            const double y0 = qSeeds[n].y / dCell;
            const QPair<DVector3D, DVector3D> e = ExactLine(y0);
            const DVector3D a = qLines[n].first().first * (1.0 / dCell), b = qLines[n].last().first * (1.0 / dCell);
            double dOff = 0.0;
            for (const SLinePoint& p : qLines[n]) {
                const DVector3D d = p.first * (1.0 / dCell);
                dOff = std::max(dOff, std::fabs(d.y - (y0 + 0.2 * (d.x - 10.0))) + std::fabs(d.z - 32.0));
            }
            QVERIFY2(dOff < 1e-6, qPrintable(QString("line %1 leaves the straight line by %2").arg(n).arg(dOff)));
            // Ends on the faces (the cell tests take a point a millionth of a
            // cell outside as inside).
            QVERIFY2(std::fabs(a.x - e.first.x) <= 1e-5,
                     qPrintable(QString("line %1 starts at x = %2").arg(n).arg(a.x)));
            QVERIFY2((b - e.second).Length() <= 1e-5,
                     qPrintable(QString("line %1 ends at (%2, %3), not at (%4, %5)")
                                    .arg(n).arg(b.x).arg(b.y).arg(e.second.x).arg(e.second.y)));
        }

        // Drawn: looking down z, every line pixel within half a pixel of an
        // exact line, and every exact line drawn along its length.
        pDock->close();
        QCoreApplication::processEvents();
        pStreamline->SetShowSeeds(false);
        pStreamline->RefreshSeedDrawable();
        const QImage qImage =
            WindowPixels::RenderBox(*m_pWindow, DVector3D(0, 0, 0), DVector3D(Last * dCell, Last * dCell, Last * dCell));
        if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
            qImage.save(QString("/tmp/streamlineleaving-%1.png").arg(dCell));
        QVector<QPair<QPointF, QPointF>> qSegments;
        for (const DVector3D& d : qSeeds) {
            const QPair<DVector3D, DVector3D> e = ExactLine(d.y / dCell);
            qSegments << qMakePair(Pixel(e.first * dCell), Pixel(e.second * dCell));
        }
        // The exact lines lie 0.44 cells apart, several pixels: a pixel is
        // judged against the nearest.
        // A pixel's centre lies up to half a diagonal from the line it
        // shows.
        int nDrawn = 0;
        const int nAway = StreamlineWindow::PixelsAway(qImage, qSegments, 0.5 + M_SQRT1_2, &nDrawn);
        QVERIFY2(nDrawn > 5000, qPrintable(QString("%1 pixels drawn").arg(nDrawn)));
        QVERIFY2(nAway == 0, qPrintable(QString("%1 of %2 line pixels away from the exact lines").arg(nAway).arg(nDrawn)));
        int nMissed = 0, nTested = 0;
        for (const auto& s : qSegments)
            for (int m = 1; m < 20; ++m) {
                const QPointF p = s.first + (s.second - s.first) * (m / 20.0);
                ++nTested;
                nMissed += StreamlineWindow::DrawnAround(qImage, p, 1) ? 0 : 1;
            }
        QVERIFY2(nMissed == 0, qPrintable(QString("%1 of %2 points of the exact lines not drawn").arg(nMissed).arg(nTested)));
    }

    void linesFollowAReread()
    {
        WindowPixels::DiscardSimulations();
        m_qPrompt.m_qMessages.clear();
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("uniform.xyz"), Path("uniform.q")});
        QVERIFY2(pSimulation, qPrintable(m_qPrompt.m_qMessages.join('\n')));
        QPointer<CStreamlineSelectable> pStreamline = StreamlineWindow::NewStreamline(*m_pWindow, pSimulation);
        QVERIFY(pStreamline);
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        pStreamline->AddSeeds({DVector3D(10, 20, 32), DVector3D(10, 40, 32)});
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        const auto fnSlope = [&](int n) {
            const SLine& l = pStreamline->GetStreamlineDrawable()->GetLines().value(n);
            return l.size() < 2 ? 0.0 : (l.last().first.y - l.first().first.y) / (l.last().first.x - l.first().first.x);
        };
        QVERIFY(std::fabs(fnSlope(0) - 0.2) < 1e-9);
        QVERIFY(WindowPixels::ReadPlot3DAgain(*m_pWindow, Path("turned.q"), m_qPrompt.m_qMessages));
        QTRY_VERIFY(pStreamline && pStreamline->GetStreamlineDrawable()->GetLines().size() == 2
                    && std::fabs(fnSlope(0) + 0.2) < 1e-9);
        QVERIFY(std::fabs(fnSlope(1) + 0.2) < 1e-9);
    }

    void memoryClearedDuringTheTrace()
    {
        // The memory manager asked again and again to unload all it can
        // while the lines are traced: what the jobs read stays resident
        // (held in use by the trace), and the lines come out straight.
        WindowPixels::DiscardSimulations();
        m_qPrompt.m_qMessages.clear();
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("uniform.xyz"), Path("uniform.q")});
        QVERIFY2(pSimulation, qPrintable(m_qPrompt.m_qMessages.join('\n')));
        CStreamlineSelectable* pStreamline = StreamlineWindow::NewStreamline(*m_pWindow, pSimulation);
        QVERIFY(pStreamline);
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        QVector<DVector3D> qSeeds;
        for (int n = 0; n < 10; ++n)
            qSeeds << DVector3D(10.0, 10.0 + 4.0 * n, 32.0);
        pStreamline->AddSeeds(qSeeds);
        int nClears = 0;
        QTimer qClear;
        QObject::connect(&qClear, &QTimer::timeout, [&]() {
            if (pStreamline->IsTracing()) {
                CMemoryManager::Instance()->ClearMemory();
                ++nClears;
            }
        });
        qClear.start(1);
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        qClear.stop();
        QVERIFY2(m_qPrompt.m_qMessages.isEmpty(), qPrintable(m_qPrompt.m_qMessages.join('\n')));
        QVERIFY2(nClears > 0, "the trace ran no event loop");
        const SLineList& qLines = pStreamline->GetStreamlineDrawable()->GetLines();
        QCOMPARE(qLines.size(), qSeeds.size());
        for (int n = 0; n < qLines.size(); ++n) {
            const QPair<DVector3D, DVector3D> e = ExactLine(qSeeds[n].y);
            QVERIFY2(qLines[n].size() > 2 && (qLines[n].first().first - e.first).Length() <= 1e-5
                         && (qLines[n].last().first - e.second).Length() <= 1e-5,
                     qPrintable(QString("line %1 is not the exact line").arg(n)));
        }
    }

    void cancelKeepsWhatWasTraced()
    {
        WindowPixels::DiscardSimulations();
        m_qPrompt.m_qMessages.clear();
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("uniform.xyz"), Path("swirl.q")});
        QVERIFY2(pSimulation, qPrintable(m_qPrompt.m_qMessages.join('\n')));
        CStreamlineSelectable* pStreamline = StreamlineWindow::NewStreamline(*m_pWindow, pSimulation);
        QVERIFY(pStreamline);
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        pDock->findChild<QSpinBox*>("m_pMaxStepsSB")->setValue(1000000);
        QVector<DVector3D> qSeeds;
        for (int n = 0; n < 20; ++n)
            qSeeds << DVector3D(35.0 + n, 31.5, 20.0);
        pStreamline->AddSeeds(qSeeds);
        // Four jobs at a time, as on a small machine: the lines the cancel
        // finds stay a few million points on any machine, and the seeds
        // still waiting for a thread are given up with none.
        QThreadPool* pPool = GlobalThreadPool();
        const int nThreads = pPool->maxThreadCount();
        pPool->setMaxThreadCount(4);
        const auto qRestore = qScopeGuard([pPool, nThreads]() { pPool->setMaxThreadCount(nThreads); });
        // The program's own wait: a click on the view through the X server
        // in its first half second is refused (never handed to the view,
        // then or later), and once the box has shown, a click on its Cancel
        // stops the trace.
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        CPressWatch qPresses(pDrawer, pStreamline);
        bool bViewClicked = false, bBoxShown = false, bCancelClicked = false;
        QElapsedTimer qClock;
        qPresses.m_pClock = &qClock;
        qint64 nCancelMs = -1;
        SLineList qAtCancel;
        QTimer::singleShot(100, m_pWindow.get(), [&]() {
            bViewClicked = XPointer::ClickUnhandled(pDrawer->mapToGlobal(QPoint(20, pDrawer->height() - 20)));
        });
        // When a progress box was first seen up: a loaded machine runs the
        // rounds that look late, never early.
        qint64 nBoxSeenMs = -1;
        QTimer::singleShot(900, m_pWindow.get(), [&]() {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                auto* pBox = qobject_cast<QProgressDialog*>(pWidget);
                auto* pCancel = pBox ? pBox->findChild<QPushButton*>() : nullptr;
                if (!pCancel || !pBox->isVisible() || pBox->windowTitle() != "Streamlines")
                    continue;
                bBoxShown = true;
                // The lines shown when the box takes the Cancel (the click
                // comes through the X server, a while later on a loaded
                // machine: the trace's rounds show lines until then).
                QObject::connect(pBox, &QProgressDialog::canceled, pBox, [&]() {
                    nCancelMs = qClock.elapsed();
                    qAtCancel = pStreamline->GetStreamlineDrawable()->GetLines();
                });
                bCancelClicked = XPointer::ClickUnhandled(pCancel->mapToGlobal(pCancel->rect().center()));
            }
        });
        // While the jobs end after the Cancel, the view gets no other lines.
        bool bShownAfterCancel = false;
        // The last event round of the trace's wait: the jobs had not all
        // ended yet.
        qint64 nLastTracingMs = -1;
        QTimer qWatch;
        QObject::connect(&qWatch, &QTimer::timeout, [&]() {
            if (pStreamline->IsTracing())
                nLastTracingMs = qClock.elapsed();
            if (nBoxSeenMs < 0)
                for (QWidget* pWidget : QApplication::topLevelWidgets())
                    if (qobject_cast<QProgressDialog*>(pWidget) && pWidget->isVisible())
                        nBoxSeenMs = qClock.elapsed();
            bShownAfterCancel = bShownAfterCancel
                                || (nCancelMs >= 0 && pStreamline->IsTracing()
                                    && !pStreamline->GetStreamlineDrawable()->GetLines().isSharedWith(qAtCancel));
        });
        qWatch.start(5);
        SetUserPrompt(nullptr);
        qClock.start();
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        const qint64 nMs = qClock.elapsed();
        qWatch.stop();
        SetUserPrompt(&m_qPrompt);
        QVERIFY(bViewClicked);
        QVERIFY2(nBoxSeenMs < 0 || nBoxSeenMs > 250,
                 qPrintable(QString("a progress box was up at %1 ms").arg(nBoxSeenMs)));
        QVERIFY2(bBoxShown, "no progress box was up at 0.9 s");
        QVERIFY(bCancelClicked);
        QVERIFY2(!bShownAfterCancel, "lines were shown while the cancelled trace ended");
        // From the Cancel to the window's answer: the jobs stop within a
        // step, then the kept lines are shown once. Showing millions of
        // points takes seconds on a software GL and varies by a third from
        // one showing to the next (more on a loaded machine), so the showing
        // is bounded by twice what showing them again costs: a cancel not
        // honoured keeps the trace's wait running, a line display per job
        // shows them many times.
        const SLineList qKept = pStreamline->GetStreamlineDrawable()->GetLines();
        QElapsedTimer qShow;
        qShow.start();
        pStreamline->SetStreamlines(qKept);
        const qint64 nShowMs = qShow.elapsed();
        const QString sTimes = QString("cancelled at %1 ms, the trace's wait ended after %2 ms, the window answered at "
                                       "%3 ms; showing the lines again takes %4 ms")
                                   .arg(nCancelMs)
                                   .arg(nLastTracingMs)
                                   .arg(nMs)
                                   .arg(nShowMs);
        QVERIFY2(nLastTracingMs - nCancelMs < 1500, qPrintable(sTimes));
        QVERIFY2(nMs - nLastTracingMs < 2 * nShowMs + 1000, qPrintable(sTimes));
        QTest::qWait(200);
        QVERIFY2(qPresses.m_nPresses == 0,
                 qPrintable(QString("the view had presses at %1 ms; the trace answered at %2 ms, cancelled at %3 ms")
                                .arg(qPresses.m_qWhen.join(", "))
                                .arg(nMs)
                                .arg(nCancelMs)));
        QVERIFY(pStreamline->WasLastTraceCancelled());
        QVERIFY(WindowPixels::StatusText(*m_pWindow).contains("cancelled"));
        // Every line kept as far as it went (a seed whose trace had not
        // begun has none), on its circle.
        const SLineList& qLines = pStreamline->GetStreamlineDrawable()->GetLines();
        QCOMPARE(qLines.size(), qSeeds.size());
        int nTraced = 0;
        for (int n = 0; n < qLines.size(); ++n) {
            nTraced += qLines[n].size() > 1000 ? 1 : 0;
            const double r0 = qSeeds[n].x - 31.5;
            for (const SLinePoint& p : qLines[n])
                QVERIFY(std::fabs(std::hypot(p.first.x - 31.5, p.first.y - 31.5) - r0) < 1e-3 * r0);
        }
        QVERIFY2(nTraced > 0, "no line was traced before the cancel");
    }
};

int main(int argc, char** argv)
{
    if (QStandardPaths::findExecutable("gfortran").isEmpty()) {
        fprintf(stderr, "gfortran is not installed\n");
        return TestEnv::SkipExitCode;
    }
    // The clicks come from the X server: the xcb platform.
    if (!XPointer::Available()) {
        fprintf(stderr, "Skipped: needs DISPLAY and xdotool\n");
        return TestEnv::SkipExitCode;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return RunStartupGlTest<TestStreamlineLeaving>(argc, argv);
}

#include "tst_streamlineleaving.moc"
