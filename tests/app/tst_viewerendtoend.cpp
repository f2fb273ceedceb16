// Turning and zooming a real grid in the main window's 3-D view, as a new
// user does it: a single block far from the origin (x 0..16.5, y -5.7..5.7,
// z 23.3..36.2, written by gfortran) is loaded through the PLOT3D module's
// dialog; a middle click fits it, a left drag (the "Fast" key preset) turns
// it and a wheel step at the view's centre zooms it. The frames are read back
// from the view under Xvfb. Exits 77 without a GL context.
#include "app/startup.h"
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "support/offscreengl.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char* const s_szFarBlock = R"(
program gen
  implicit none
  integer, parameter :: ni = 12, nj = 9, nk = 10
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk)
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = 16.5d0 * (i - 1) / (ni - 1)
        y(i, j, k) = -5.7d0 + 11.4d0 * (j - 1) / (nj - 1)
        z(i, j, k) = 23.3d0 + 12.9d0 * (k - 1) / (nk - 1)
      end do
    end do
  end do
  open(10, file='far.xyz', form='unformatted', access='sequential')
  write(10) 1
  write(10) ni, nj, nk
  write(10) x, y, z
  close(10)
end program
)";

using Plot3DWindow::DrawnBox;
using Plot3DWindow::IsBackground;

QString Text(const QRect& r)
{
    return QString("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestViewerEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szFarBlock, &sError), qPrintable(sError));
        ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };
    }

    void turnAndZoomAFarBlock()
    {
        CScriptedPrompt qPrompt;
        CPlot3DDialogAnswers qAnswers({m_qDir.filePath("far.xyz")});

        auto pWindow = std::make_unique<CMainWindow>();
        pWindow->resize(900, 700);
        pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
        CPreferences& qPrefs = CPreferences::Instance();
        for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
            qPrefs.SetColor(s, Plot3DWindow::Background(), QColor());
        qPrefs.SetInt("Basic.KeyPreset", 3, 0); // "Fast": left drag turns, middle click fits
        qPrefs.Load();

        QAction* pAction = Plot3DWindow::Plot3DAction(*pWindow);
        QVERIFY(pAction);
        pAction->trigger();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        const qint64 nSimulationId = pWindow->GetActiveSimulationId();
        QVERIFY(CPlot3DModule::FindPlot3DSimulation(nSimulationId));
        auto fClose = qScopeGuard([&] {
            pWindow->close();
            CSimulationManager::Instance()->DiscardSimulation(nSimulationId);
        });

        COpenGLDrawer* pDrawer = pWindow->findChild<COpenGLDrawer*>();
        QVERIFY(pDrawer);
        auto Frame = [pDrawer] {
            pDrawer->Redraw(true);
            return pDrawer->grabFramebuffer();
        };
        Frame(); // the block's geometry is built by the first frame
        const QPoint qCentre(pDrawer->width() / 2, pDrawer->height() / 2);

        // A middle click fits the view to the block.
        QTest::mouseClick(pDrawer, Qt::MiddleButton, Qt::NoModifier, qCentre);
        const QImage qFitted = Frame();
        const QRect rFitted = DrawnBox(qFitted);
        QVERIFY2(rFitted.width() > pDrawer->width() * 9 / 10, qPrintable(Text(rFitted)));
        QVERIFY2(rFitted.top() > 2 && rFitted.bottom() < pDrawer->height() - 3, qPrintable(Text(rFitted)));

        // A short downward drag with the left button turns the block while
        // the button is held (one step per tick of the view's timer).
        const double dRight = pDrawer->GetRight(), dLeft = pDrawer->GetLeft();
        QTest::mousePress(pDrawer, Qt::LeftButton, Qt::NoModifier, qCentre);
        for (int dy : {20, 40}) {
            QMouseEvent e(QEvent::MouseMove, qCentre + QPoint(0, dy), pDrawer->mapToGlobal(qCentre + QPoint(0, dy)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pDrawer, &e);
        }
        for (int i = 0; i < 40; ++i)
            pDrawer->SlotTimerUpdate();
        QTest::mouseRelease(pDrawer, Qt::LeftButton, Qt::NoModifier, qCentre + QPoint(0, 40));
        QVERIFY(pDrawer->GetViewMatrix() != QMatrix4x4());
        QCOMPARE(pDrawer->GetRight(), dRight); // turned, not moved or zoomed
        const QImage qTurned = Frame();
        QVERIFY(qTurned != qFitted);
        const QRect rTurned = DrawnBox(qTurned);
        // The fit fills the width; the turn about the screen's x axis keeps
        // the block within the height and across the same width.
        QVERIFY2(rTurned.top() > 0 && rTurned.bottom() < pDrawer->height() - 1, qPrintable(Text(rTurned)));
        QVERIFY2(rTurned.top() != rFitted.top() || rTurned.bottom() != rFitted.bottom(), qPrintable(Text(rTurned)));
        QVERIFY2(qAbs(rTurned.width() - rFitted.width()) <= 2, qPrintable(Text(rTurned) + " after " + Text(rFitted)));

        // One wheel step at the centre zooms in about the view's centre.
        QWheelEvent e(QPointF(qCentre), QPointF(pDrawer->mapToGlobal(qCentre)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pDrawer, &e);
        QVERIFY(qAbs((pDrawer->GetRight() - pDrawer->GetLeft()) - 0.9 * (dRight - dLeft)) < 1e-6 * (dRight - dLeft));
        const QImage qZoomed = Frame();
        QVERIFY(qZoomed != qTurned);
        const QRect rZoomed = DrawnBox(qZoomed);
        QVERIFY2(rZoomed.height() > rTurned.height(), qPrintable(Text(rZoomed) + " after " + Text(rTurned)));
        QVERIFY2(qAbs(rZoomed.center().y() - rTurned.center().y()) <= 2 + rTurned.height() / 20,
                 qPrintable(Text(rZoomed) + " after " + Text(rTurned)));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::BuildProcessObjects();
    Startup::SetOpenGLDefaults();
    int nResult = 0;
    {
        CApplication qApplication(argc, argv);
        if (!OffscreenGl::HasDefaultContext())
            return TestEnv::SkipExitCode;
        TestViewerEndToEnd qTest;
        nResult = QTest::qExec(&qTest, argc, argv);
        Startup::ReleaseModules();
    }
    return nResult;
}

#include "tst_viewerendtoend.moc"
