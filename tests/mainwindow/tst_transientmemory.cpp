// A long transient PLOT3D series stepped through in the real main window
// with a memory limit set: the bytes the memory manager holds stay within
// the limit plus one step's fields (the steps the view no longer shows are
// given back), and every step shows its own colours, also a step whose
// fields were given back and are read again. A series over one grid and
// one with a grid per step show each step's values on that step's grid,
// and a pick reads them. Judged by the pixels against values read here
// from the Q files. A case opened, coloured and closed leaves nothing of it
// in the program's registries nor GL objects in the views' contexts. A
// step keeps the freed heap for the next one a while, without a limit.
// Exits 77 without a GL context.
#include "core/item.h"
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/timedock.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/isosurface.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surface.h"
#include "render/viewer/glitemtree.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "support/colourboxprogram.h"
#include "support/glstartup.h"
#include "support/gridfixture.h"
#include "support/plot3drecords.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"

#include <QAbstractButton>
#include <QOpenGLFunctions_2_1>
#include <QPushButton>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// The process's resident bytes.
qint64 ResidentBytes()
{
    long nPages = 0, nResident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &nPages, &nResident) != 2)
            nResident = 0;
        std::fclose(f);
    }
    return qint64(nResident) * qint64(sysconf(_SC_PAGESIZE));
}

constexpr qint64 FreedMiddleBytes = qint64(64) << 20;

// Frees FreedMiddleBytes of touched heap between blocks kept (qKept), so
// that the allocator cannot give it back by shrinking the heap's top; the
// resident bytes before it is freed.
qint64 FreeInHeapMiddle(std::vector<void*>& qKept)
{
    constexpr size_t Block = 4000;
    std::vector<void*> qFreed;
    qFreed.reserve(size_t(FreedMiddleBytes / Block));
    for (size_t n = 0; n < size_t(FreedMiddleBytes / Block); ++n) {
        void* p = std::malloc(Block);
        std::memset(p, 1, Block);
        (n % 256 == 255 ? qKept : qFreed).push_back(p);
    }
    const qint64 nWith = ResidentBytes();
    for (void* p : qFreed)
        std::free(p);
    return nWith;
}


constexpr int Steps = 6;

// The coloured box's grid and a series of Q files: at odd steps the density
// grows with x, at even ones it falls (10 to 15 either way); the energy
// follows the step, so that the pressure differs from step to step.
const char* const s_szSeries = R"(
program gen
  implicit none
  integer, parameter :: ni = 6, nj = 5, nk = 3
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  integer :: i, j, k, n
  character(len=16) :: name
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = dble(i - 1)
        y(i, j, k) = dble(j - 1)
        z(i, j, k) = 0.5d0 * (k - 1)
      end do
    end do
  end do
  call writexyz('series.xyz', x, y, z)
  do n = 1, 6
    do i = 1, ni
      if (mod(n, 2) == 1) then
        q(i, :, :, 1) = 10.0d0 + (i - 1)
      else
        q(i, :, :, 1) = 15.0d0 - (i - 1)
      end if
    end do
    q(:, :, :, 2) = 0.3d0 * q(:, :, :, 1)
    q(:, :, :, 3) = 0.0d0
    q(:, :, :, 4) = 0.0d0
    do j = 1, nj
      q(:, j, :, 5) = 2.545d0 * q(:, j, :, 1) + 0.2d0 * n * (j - 1)
    end do
    write(name, '(a, i4.4, a)') 'series.', n, '.q'
    call writeq(name, q)
    ! A moving grid: one grid per step, shifted by a quarter of a cell in x
    ! a step, with the same Q files.
    write(name, '(a, i4.4, a)') 'moving.', n, '.xyz'
    call writexyz(name, x + 0.25d0 * (n - 1), y, z)
    write(name, '(a, i4.4, a)') 'moving.', n, '.q'
    call writeq(name, q)
  end do
)";

} // namespace

class TestTransientMemory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    QString StepFile(int n) const { return Path(QString("series.%1.q").arg(n, 4, 10, QChar('0'))); }
    static qint64 Managed() { return CMemoryManager::Instance()->GetUsage().k; }

    // Whether the top face (moved by the offset) shows the variable of that
    // step's Q file at some interior nodes; between two steps, the blend of
    // theirs by where the time lies between them. A failure says what was
    // found.
    bool ShowsStep(const QString& sName, double dTime, const QString& sSeries = "series",
                   const DVector3D& dOffset = DVector3D())
    {
        const auto fnRead = [&](int n) {
            return Plot3DRecords::ReadQ(Path(QString("%1.%2.q").arg(sSeries).arg(n, 4, 10, QChar('0'))));
        };
        const int nStep = int(std::floor(dTime));
        const double w = dTime - nStep;
        const Plot3DRecords::SQBlock s = fnRead(nStep);
        const Plot3DRecords::SQBlock sNext = w > 0.0 ? fnRead(nStep + 1) : s;
        if (s.Count() != 90 || sNext.Count() != 90)
            return false;
        // The colour range the block shows (it need not follow the step).
        CPlot3DSimulation* pSimulation = Plot3DWindow::Active(*m_pWindow);
        const QPair<double, double> qRange = CSelectableManager::Instance()->GetScalarRange(
            {Plot3DWindow::Block(*m_pWindow, pSimulation)}, false);
        const double lo = qRange.first, hi = qRange.second;
        if (!(lo < hi))
            return false;
        const QImage qImage =
            WindowPixels::RenderBox(*m_pWindow, DVector3D(-0.5, -0.5, -0.5), DVector3D(7.5, 4.5, 1.5));
        return ColourBoxTopShows(
            *m_pWindow, qImage, {QPoint(2, 2), QPoint(3, 4), QPoint(5, 3), QPoint(4, 2)},
            [&](int i, int j) {
                return (1.0 - w) * Plot3DRecords::FlowAt(s, s.Node(i, j, 3))[sName] +
                       w * Plot3DRecords::FlowAt(sNext, s.Node(i, j, 3))[sName];
            },
            lo, hi, QString("%1 at time %2").arg(sName).arg(dTime), 17, dOffset);
    }

    // The block's top face drawable (k = 3) in the active view.
    CSurfaceDrawable* TopFace(CPlot3DSimulation* pSimulation) const
    {
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(m_pWindow->GetActiveViewerId(),
                                                                       pSimulation->GetId()))
            if (auto* f = dynamic_cast<CSurfaceDrawable*>(p))
                if (f->GetDirection() == 2 && f->GetPlaneIndex().k == 3)
                    return f;
        return nullptr;
    }

    // The display lists, buffers and textures alive in the views' shared
    // contexts: every name up to well past a fresh one asked of the driver
    // (freed names may be handed out again first).
    QVector<int> LiveGlObjects() const
    {
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        if (!pDrawer)
            return {};
        pDrawer->makeCurrent();
        QVector<int> qLive;
        if (QOpenGLFunctions_2_1* pGl = LegacyGl()) {
            const GLuint nList = pGl->glGenLists(1);
            GLuint nBuffer = 0, nTexture = 0;
            pGl->glGenBuffers(1, &nBuffer);
            pGl->glGenTextures(1, &nTexture);
            qLive = {0, 0, 0};
            for (GLuint n = 1; n < std::max({nList, nBuffer, nTexture}) + 4096; ++n) {
                qLive[0] += n != nList && pGl->glIsList(n) ? 1 : 0;
                qLive[1] += n != nBuffer && pGl->glIsBuffer(n) ? 1 : 0;
                qLive[2] += n != nTexture && pGl->glIsTexture(n) ? 1 : 0;
            }
            pGl->glDeleteLists(nList, 1);
            pGl->glDeleteBuffers(1, &nBuffer);
            pGl->glDeleteTextures(1, &nTexture);
        }
        pDrawer->doneCurrent();
        return qLive;
    }

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, s_szSeries);
        QVERIFY(m_pWindow);
    }

    void cleanupTestCase()
    {
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", 0, 0);
        WindowPixels::DiscardSimulations();
        m_pWindow.reset();
    }

    void cleanup()
    {
        COpenGLDrawer::SetRoundsFrames();
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", 0, 0);
        WindowPixels::DiscardSimulations();
    }

    // Stepped forward through the series by the time dock and back to the
    // first step: with the limit at what the first step holds, the manager
    // never holds more than that and one step's fields more; each step
    // shows its colours.
    void seriesStaysWithinTheLimit_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::newRow("file variable") << QString("R");
        QTest::newRow("derived variable") << QString("P[Q]");
    }
    void seriesStaysWithinTheLimit()
    {
        QFETCH(QString, sName);
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("series.xyz"), StepFile(1)}, true);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(pSimulation->GetTimeCount(), Steps);
        const qint64 nOpened = Managed();
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, Plot3DWindow::Block(*m_pWindow, pSimulation), sName));
        QVERIFY(ShowsStep(sName, 1));
        const qint64 nFirst = Managed();
        const qint64 nStepBytes = nFirst - nOpened;
        QVERIFY2(nStepBytes > 0, qPrintable(QString("%1 -> %2").arg(nOpened).arg(nFirst)));
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", nFirst, 0);
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        auto* pForward = pTime ? pTime->findChild<QPushButton*>("m_pForwardB") : nullptr;
        QVERIFY(pForward);
        const qint64 nView = m_pWindow->GetActiveViewerId();
        for (int n = 2; n <= Steps; ++n) {
            pForward->click();
            QCOMPARE(CSimulationManager::Instance()->GetTime(nView, pSimulation->GetId(), false), double(n));
            QVERIFY(ShowsStep(sName, n));
            QVERIFY2(Managed() <= nFirst + nStepBytes,
                     qPrintable(QString("step %1: %2 bytes held, limit %3, a step %4")
                                    .arg(n).arg(Managed()).arg(nFirst).arg(nStepBytes)));
        }
        // The first step's fields were given back: read again, the same.
        pTime->SetCurrentValue(1.0, 1);
        QVERIFY(ShowsStep(sName, 1));
        QVERIFY(Managed() <= nFirst + nStepBytes);
    }

    // A coloured case closed by its tab, twice: each time the program
    // holds nothing of it afterwards (drawables, solutions, grids, the
    // memory manager's bytes), and the second case leaves no more display
    // lists or buffers behind than the first: its faces' lists (small
    // faces) and buffers (faces of 65536 nodes and more) are let go of once
    // their drawables go, after the view's last frame, when no context is
    // current. A transient series stepped forward, a steady grid, and a
    // series with an iso-surface (its textures over its buffers).
    void closedCaseLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("sGrid");
        QTest::addColumn<bool>("bSeries");
        QTest::addColumn<bool>("bIso");
        QTest::newRow("series, small faces") << QString("series.xyz") << true << false;
        QTest::newRow("grid, large faces") << QString("wide.xyz") << false << false;
        QTest::newRow("series, iso-surface") << QString("series.xyz") << true << true;
    }
    void closedCaseLeavesNothingBehind()
    {
        QFETCH(QString, sGrid);
        QFETCH(bool, bSeries);
        QFETCH(bool, bIso);
        if (!bSeries)
            QVERIFY(GridFixture::WritePlot3D(Path(sGrid), {IVector3D(256, 256, 2)}, GridFixture::DefaultPoint, false));
        const qint64 nView = m_pWindow->GetActiveViewerId();
        QVector<int> qLive[2];
        for (int nCase = 0; nCase < 2; ++nCase) {
            CScriptedPrompt qPrompt;
            CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(
                *m_pWindow, bSeries ? QStringList{Path(sGrid), StepFile(1)} : QStringList{Path(sGrid)}, bSeries);
            QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
            const qint64 nId = pSimulation->GetId();
            QVERIFY(WindowPixels::ShadeBy(*m_pWindow, Plot3DWindow::Block(*m_pWindow, pSimulation),
                                          bSeries ? "R" : "X"));
            if (bSeries) {
                QVERIFY(ShowsStep("R", 1));
                auto* pTime = m_pWindow->findChild<CTimeDock*>();
                auto* pForward = pTime ? pTime->findChild<QPushButton*>("m_pForwardB") : nullptr;
                QVERIFY(pForward);
                pForward->click();
                QVERIFY(ShowsStep("R", 2));
            } else {
                QVERIFY(!WindowPixels::Render(*m_pWindow).isNull());
            }
            if (bIso) {
                QVERIFY(WindowPixels::NewIsoSurface(*m_pWindow, qPrompt, "R"));
                QVERIFY(!WindowPixels::Render(*m_pWindow).isNull());
                bool bIsoDrawn = false;
                for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(nView, nId))
                    bIsoDrawn = bIsoDrawn || dynamic_cast<CISOSurface*>(p);
                QVERIFY(bIsoDrawn);
            }
            QVERIFY(!CDrawableManager::Instance()->GetDrawables(nView, nId).isEmpty());
            QVERIFY(Managed() > 0);
            // The view idle again (its context let go), the case's tab closed.
            QTRY_VERIFY_WITH_TIMEOUT(!QOpenGLContext::currentContext(), 3000);
            auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
            QVERIFY(pTabs);
            qPrompt.m_bAnswerYes = true;
            qPrompt.m_qChoices << 1; // the display file: Close, unsaved
            emit pTabs->tabCloseRequested(pTabs->currentIndex());
            QVERIFY2(!CSimulationManager::Instance()->GetSimulation(nId), qPrintable(qPrompt.m_qMessages.join('\n')));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
            QVERIFY(CDrawableManager::Instance()->GetDrawables(nView, nId).isEmpty());
            QCOMPARE(CSolutionManager::Instance()->GetRegisteredCount(), 0);
            QCOMPARE(CGridManager::Instance()->registeredGridCount(), 0);
            QCOMPARE(Managed(), qint64(0));
            qLive[nCase] = LiveGlObjects();
            QCOMPARE(qLive[nCase].size(), 3);
        }
        QCOMPARE(qLive[1], qLive[0]);
    }

    // After a step the view keeps the freed heap for the next step's frame
    // and hands it back a few seconds later; opening a case is no step, and
    // under a memory limit a step keeps nothing. Judged by the process's
    // resident pages: the test frees a block in the heap's middle, whose
    // pages only a hand-back (malloc_trim) returns to the system.
    void freedHeapKeptAfterAStepOnly()
    {
#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
        QSKIP("the sanitizer's allocator keeps freed memory itself");
#endif
        CScriptedPrompt qPrompt;
        std::vector<void*> qKept;
        const auto fnFreeAndDraw = [&] {
            const qint64 n = FreeInHeapMiddle(qKept);
            if (COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow))
                pDrawer->update();
            return n;
        };
        // Still resident: at most half of the freed block gone.
        const auto fnHeld = [](qint64 nWith) { return ResidentBytes() > nWith - FreedMiddleBytes / 2; };
        // What an earlier step kept is handed back first.
        qint64 nWith = FreeInHeapMiddle(qKept);
        QTRY_VERIFY_WITH_TIMEOUT(!fnHeld(nWith), 6000);
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("series.xyz"), StepFile(1)}, true);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, Plot3DWindow::Block(*m_pWindow, pSimulation), "R"));
        QVERIFY(ShowsStep("R", 1));
        // An idle view hands back after half a second: within the time a
        // step's hold lasts.
        nWith = fnFreeAndDraw();
        QTRY_VERIFY_WITH_TIMEOUT(!fnHeld(nWith), 2000);
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        auto* pForward = pTime ? pTime->findChild<QPushButton*>("m_pForwardB") : nullptr;
        QVERIFY(pForward);
        // The view's frame for the screen shows the step, then the block is
        // freed.
        const auto fnStep = [&](int nStep) {
            pForward->click();
            if (!ShowsStep("R", nStep))
                return qint64(-1);
            QTest::qWait(200);
            return fnFreeAndDraw();
        };
        nWith = fnStep(2);
        QVERIFY(nWith > 0);
        // Kept beyond the half second after which an idle view hands back.
        QTest::qWait(1000);
        QVERIFY(fnHeld(nWith));
        QTRY_VERIFY_WITH_TIMEOUT(!fnHeld(nWith), 6000);
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", qint64(1) << 30, 0);
        nWith = fnStep(3);
        QVERIFY(nWith > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fnHeld(nWith), 2000);
        // A limit set while a step's heap is kept hands it back when the
        // view is next idle.
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", 0, 0);
        nWith = fnStep(4);
        QVERIFY(nWith > 0);
        QTest::qWait(1000);
        QVERIFY(fnHeld(nWith));
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", qint64(1) << 30, 0);
        WindowPixels::ActiveDrawer(*m_pWindow)->update();
        QTRY_VERIFY_WITH_TIMEOUT(!fnHeld(nWith), 1500);
        // A step a frame in rounds shows (a view of very many drawables)
        // keeps it as well.
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", 0, 0);
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        bool bInRounds = false;
        QTimer qLook;
        qLook.setInterval(0);
        QObject::connect(&qLook, &QTimer::timeout, [&] { bInRounds = bInRounds || pDrawer->IsFrameInRounds(); });
        qLook.start();
        COpenGLDrawer::SetRoundsFrames(1, 0, 1);
        pForward->click();
        QVERIFY(ShowsStep("R", 5));
        QTRY_VERIFY_WITH_TIMEOUT(bInRounds && !pDrawer->IsFrameInRounds(), 3000);
        qLook.stop();
        QTest::qWait(200);
        nWith = FreeInHeapMiddle(qKept);
        QTest::qWait(1000);
        QVERIFY(fnHeld(nWith));
        for (void* p : qKept)
            std::free(p);
    }

    // Each step of a series over one grid and of a series with a grid per
    // step, forward and back: the top face shows that step's values where
    // that step's grid puts it, its bounds follow the grid, and a pick on
    // it reads that step's value at the picked node.
    void stepsShowTheirValuesOnTheirGrid_data()
    {
        QTest::addColumn<QString>("sSeries");
        QTest::addColumn<QString>("sGrid");
        QTest::addColumn<double>("dShift");
        QTest::newRow("one grid") << QString("series") << QString("series.xyz") << 0.0;
        QTest::newRow("a grid per step") << QString("moving") << QString("moving.0001.xyz") << 0.25;
    }
    void stepsShowTheirValuesOnTheirGrid()
    {
        QFETCH(QString, sSeries);
        QFETCH(QString, sGrid);
        QFETCH(double, dShift);
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation =
            WindowPixels::OpenPlot3D(*m_pWindow, {Path(sGrid), Path(sSeries + ".0001.q")}, true);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(pSimulation->GetTimeCount(), Steps);
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, Plot3DWindow::Block(*m_pWindow, pSimulation), "R"));
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        auto* pForward = pTime ? pTime->findChild<QPushButton*>("m_pForwardB") : nullptr;
        auto* pBack = pTime ? pTime->findChild<QPushButton*>("m_pBackB") : nullptr;
        QVERIFY(pForward && pBack);
        const qint64 nView = m_pWindow->GetActiveViewerId();
        for (int n : {1, 2, 3, 4, 3, 2}) {
            if (n > 1 || CSimulationManager::Instance()->GetTime(nView, pSimulation->GetId(), false) != 1.0) {
                const double dNow = CSimulationManager::Instance()->GetTime(nView, pSimulation->GetId(), false);
                (double(n) > dNow ? pForward : pBack)->click();
            }
            QCOMPARE(CSimulationManager::Instance()->GetTime(nView, pSimulation->GetId(), false), double(n));
            const DVector3D dOffset(dShift * (n - 1), 0, 0);
            QVERIFY2(ShowsStep("R", n, sSeries, dOffset), qPrintable(QString("step %1").arg(n)));
            CSurfaceDrawable* pTop = TopFace(pSimulation);
            QVERIFY(pTop);
            QCOMPARE(pTop->GetBoundsMin().x, dOffset.x);
            QCOMPARE(pTop->GetBoundsMax().x, 5.0 + dOffset.x);
            // An Alt+click on node (4, 2) of the block, picked by the view's
            // own pick trees at this step (the face nearest the eye is
            // picked): the node, its place at this step and the file's value.
            QVERIFY(pTop->GetPickTree());
            const QString sLine = WindowPixels::AltClickAt(
                *m_pWindow, WindowPixels::Project(*m_pWindow, ColourBoxNode(4, 2, 3) + dOffset));
            const QRegularExpressionMatch m =
                QRegularExpression("IJK: \\((\\d+), (\\d+), (\\d+)\\), XYZ: \\(([^,]+), [^)]*\\)\\s+(\\S+): ([^,\\s]+)")
                    .match(sLine);
            QVERIFY2(m.hasMatch(), qPrintable(QString("the click reported \"%1\"").arg(sLine)));
            const IVector3D nPicked(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            QCOMPARE(nPicked.i, 4);
            QCOMPARE(nPicked.j, 2);
            QCOMPARE(m.captured(4).toDouble(), ColourBoxNode(4, 2, nPicked.k).x + dOffset.x);
            QCOMPARE(m.captured(5), QString("R"));
            const Plot3DRecords::SQBlock q =
                Plot3DRecords::ReadQ(Path(QString("%1.%2.q").arg(sSeries).arg(n, 4, 10, QChar('0'))));
            const double dFile = Plot3DRecords::FlowAt(q, q.Node(nPicked.i, nPicked.j, nPicked.k))["R"];
            QVERIFY2(std::fabs(m.captured(6).toDouble() - dFile) <= 1e-9 * std::fabs(dFile),
                     qPrintable(QString("the click read %1 where the file has %2").arg(m.captured(6)).arg(dFile)));
        }
    }

    // Between steps with interpolation on, over one grid and over a grid
    // per step, forward and back: the top face shows the blend of the two
    // steps' values where the blend of their grids puts it.
    void betweenStepsWithInterpolation_data() { stepsShowTheirValuesOnTheirGrid_data(); }
    void betweenStepsWithInterpolation()
    {
        QFETCH(QString, sSeries);
        QFETCH(QString, sGrid);
        QFETCH(double, dShift);
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation =
            WindowPixels::OpenPlot3D(*m_pWindow, {Path(sGrid), Path(sSeries + ".0001.q")}, true);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, Plot3DWindow::Block(*m_pWindow, pSimulation), "R"));
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        auto* pInterpolate = pTime ? pTime->findChild<QAbstractButton*>("m_pInterpCB") : nullptr;
        QVERIFY(pInterpolate);
        if (!pInterpolate->isChecked())
            pInterpolate->click();
        QVERIFY(pInterpolate->isChecked());
        const qint64 nView = m_pWindow->GetActiveViewerId();
        for (double t : {1.25, 2.0, 2.75, 2.25, 1.0}) {
            pTime->SetCurrentValue(t, 1);
            QCOMPARE(CSimulationManager::Instance()->GetTime(nView, pSimulation->GetId(), false), t);
            const DVector3D dOffset(dShift * (t - 1.0), 0, 0);
            QVERIFY2(ShowsStep("R", t, sSeries, dOffset), qPrintable(QString("time %1").arg(t)));
            CSurfaceDrawable* pTop = TopFace(pSimulation);
            QVERIFY(pTop);
            QCOMPARE(pTop->GetBoundsMin().x, dOffset.x);
            QCOMPARE(pTop->GetBoundsMax().x, 5.0 + dOffset.x);
        }
        pInterpolate->click();
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestTransientMemory>(argc, argv, true);
}

#include "tst_transientmemory.moc"
