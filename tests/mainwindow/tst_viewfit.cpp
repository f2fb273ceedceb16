// Fitting the camera to real data away from the origin, as a user meets it:
// a single-block PLOT3D grid that gfortran writes at run time, opened
// through the PLOT3D module in the real main window, and the grid's outline
// read back from the view's pixels after loading, after Zoom To Fit, Reset
// View, the six aligns and a roll. A copy split then draws the grid in both
// views. Runs under Xvfb; exits 77 without an OpenGL context.
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "support/actionsweep.h"
#include "support/glstartup.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QAction>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// One block of 4 x 3 x 3 nodes filling x 0..16.5, y -5.7..5.7, z 23.3..36.2.
const char* const s_szGenerator = R"(
program gen
  implicit none
  integer, parameter :: ni = 4, nj = 3, nk = 3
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
  open(10, file='offset.xyz', form='unformatted', access='sequential')
  write(10) 1
  write(10) ni, nj, nk
  write(10) x, y, z
  close(10)
end program
)";

using Plot3DWindow::DrawnBox;
using Plot3DWindow::IsBackground;

} // namespace

class TestViewFit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    std::unique_ptr<CMainWindow> m_pWindow;
    qint64 m_nSimulationId = -1;

    COpenGLDrawer* Drawer(qint64 nKey = 1) const { return m_pWindow->FindViewerByKey(nKey)->GetDrawer(); }

    static QImage Grab(COpenGLDrawer* pDrawer)
    {
        pDrawer->Redraw(true);
        return pDrawer->grabFramebuffer();
    }

    // The outline lies wholly inside the view, at least one pixel from each
    // edge, and spans at least half of its width or height.
    static bool FitsInside(const QImage& q, QString* pWhy)
    {
        const QRect r = DrawnBox(q);
        *pWhy = QString("drawn %1,%2 %3x%4 in %5x%6")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(q.width())
                    .arg(q.height());
        if (r.isNull())
            return false;
        const bool bInside = r.left() >= 1 && r.top() >= 1 && r.right() <= q.width() - 2 && r.bottom() <= q.height() - 2;
        const bool bLarge = r.width() * 2 >= q.width() || r.height() * 2 >= q.height();
        return bInside && bLarge;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szGenerator, &sError), qPrintable(sError));
        qputenv("XDG_CONFIG_HOME", m_qDir.filePath("config").toUtf8());
        ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };

        // A plain background and no annotations, so that only the grid draws.
        CPreferences& qPreferences = CPreferences::Instance();
        for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
            qPreferences.SetColor(s, Plot3DWindow::Background(), QColor());
        qPreferences.SetInt("Display.RotationAxisVisibility", 0, 1);
        qPreferences.SetBool("Display.ShowAxes", false, true);
        qPreferences.Save("Tamrel", "Orvik");

        m_pWindow = std::make_unique<CMainWindow>();
        // A view about as high as wide: a roll keeps the outline inside.
        m_pWindow->resize(900, 760);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));

        // The data dialog as the user fills it: the grid file, its only block,
        // then OK.
        CScriptedPrompt qPrompt;
        CPlot3DDialogAnswers qAnswers({m_qDir.filePath("offset.xyz")});
        QAction* pPlot3D = Plot3DWindow::Plot3DAction(*m_pWindow);
        QVERIFY(pPlot3D);
        pPlot3D->trigger();
        QVERIFY(qAnswers.m_qRemaining.isEmpty());
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        m_nSimulationId = m_pWindow->GetActiveSimulationId();
        QVERIFY(CPlot3DModule::FindPlot3DSimulation(m_nSimulationId));
    }

    void cleanupTestCase()
    {
        if (m_pWindow)
            CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        m_pWindow.reset();
    }

    void fitsRightAfterLoading()
    {
        QString sWhy;
        QVERIFY2(FitsInside(Grab(Drawer()), &sWhy), qPrintable(sWhy));
    }

    void camerasCommandsKeepTheOutlineInside_data()
    {
        QTest::addColumn<QStringList>("qActions");
        QTest::newRow("Zoom To Fit") << QStringList{"Zoom To Fit"};
        QTest::newRow("Reset View") << QStringList{"X Positive", "Reset View"};
        QTest::newRow("X Positive") << QStringList{"X Positive"};
        QTest::newRow("X Negative") << QStringList{"X Negative"};
        QTest::newRow("Y Positive") << QStringList{"Y Positive"};
        QTest::newRow("Y Negative") << QStringList{"Y Negative"};
        QTest::newRow("Z Positive") << QStringList{"Y Positive", "Z Positive"};
        QTest::newRow("Z Negative") << QStringList{"Z Negative"};
        QTest::newRow("+90 roll") << QStringList{"Reset View", "+90[deg] Rotation"};
    }

    void camerasCommandsKeepTheOutlineInside()
    {
        QFETCH(QStringList, qActions);
        for (const QString& sAction : qActions)
            m_pWindow->GetAction(sAction)->trigger();
        QString sWhy;
        QVERIFY2(FitsInside(Grab(Drawer()), &sWhy), qPrintable(sWhy));
    }

    void fitForgetsZoomsAndResizes()
    {
        m_pWindow->SlotResetView();
        const QImage qFitted = Grab(Drawer());
        m_pWindow->SlotZoomIn();
        m_pWindow->SlotZoomIn();
        QVERIFY(Grab(Drawer()) != qFitted);
        m_pWindow->SlotZoomToFit();
        QCOMPARE(Grab(Drawer()), qFitted);

        const QSize qSize = m_pWindow->size();
        m_pWindow->resize(qSize.width() - 200, qSize.height() - 100);
        QTRY_VERIFY(Drawer()->width() < qFitted.width());
        m_pWindow->SlotZoomToFit();
        QString sWhy;
        QVERIFY2(FitsInside(Grab(Drawer()), &sWhy), qPrintable(sWhy));
        m_pWindow->resize(qSize);
        QTRY_COMPARE(Drawer()->size(), qFitted.size());
        m_pWindow->SlotZoomToFit();
        QCOMPARE(Grab(Drawer()), qFitted);
    }

    // Zoom To Selection after zooms: the selected block, or one face of it
    // (seen edge-on in the reset view), fills the view inside its margin;
    // once more, the camera stays.
    void zoomToSelectionFramesIt_data()
    {
        QTest::addColumn<qint64>("nMask");
        QTest::newRow("the block") << qint64(16);
        QTest::newRow("a face") << qint64(8);
    }

    void zoomToSelectionFramesIt()
    {
        QFETCH(qint64, nMask);
        ActionSweep::Select(*m_pWindow, nMask, 1);
        m_pWindow->SlotResetView();
        m_pWindow->SlotZoomIn();
        m_pWindow->SlotZoomIn();
        const QByteArray qZoomed = m_pWindow->GetActiveViewer()->SaveViewState();
        QAction* pFit = m_pWindow->GetAction("Zoom To Selection");
        QVERIFY(pFit->isEnabled());
        pFit->trigger();
        QCoreApplication::processEvents();
        QVERIFY(m_pWindow->GetActiveViewer()->SaveViewState() != qZoomed);

        const SCameraState s = Drawer()->GetCameraOperator();
        DVector3D dMin, dMax;
        Drawer()->GetSceneBounds(dMin, dMax, true);
        const double dLeft = s.m_dCenterX - s.m_dWidth / 2, dRight = s.m_dCenterX + s.m_dWidth / 2;
        const double dBottom = s.m_dCenterY - s.m_dHeight / 2, dTop = s.m_dCenterY + s.m_dHeight / 2;
        const QString sWhy = QString("selection x %1..%2 y %3..%4 in view x %5..%6 y %7..%8")
                                 .arg(dMin.x).arg(dMax.x).arg(dMin.y).arg(dMax.y)
                                 .arg(dLeft).arg(dRight).arg(dBottom).arg(dTop);
        const double dEps = 1e-6 * (s.m_dWidth + s.m_dHeight);
        QVERIFY2(dMin.x >= dLeft - dEps && dMax.x <= dRight + dEps && dMin.y >= dBottom - dEps && dMax.y <= dTop + dEps,
                 qPrintable(sWhy));
        QVERIFY2(dMax.x - dMin.x >= 0.9 * s.m_dWidth || dMax.y - dMin.y >= 0.9 * s.m_dHeight, qPrintable(sWhy));
        // Centred on the selection.
        QVERIFY2(qAbs((dMin.x + dMax.x) / 2 - s.m_dCenterX) <= dEps + 1e-9 * s.m_dWidth
                     && qAbs((dMin.y + dMax.y) / 2 - s.m_dCenterY) <= dEps + 1e-9 * s.m_dHeight,
                 qPrintable(sWhy));

        pFit->trigger();
        QCoreApplication::processEvents();
        const SCameraState sAgain = Drawer()->GetCameraOperator();
        QVERIFY(qAbs(sAgain.m_dWidth - s.m_dWidth) <= dEps && qAbs(sAgain.m_dCenterX - s.m_dCenterX) <= dEps
                && qAbs(sAgain.m_dCenterY - s.m_dCenterY) <= dEps);
        ActionSweep::Select(*m_pWindow, 0, 0);
        m_pWindow->SlotResetView();
    }

    void copySplitDrawsInBothViews()
    {
        m_pWindow->SlotViewerSplit(1, Qt::Horizontal, ViewSplitCopy, 0);
        QCOMPARE(m_pWindow->GetViewers().size(), 2);
        QVERIFY(CSimulationManager::Instance()->IsSimulationInViewer(2, m_nSimulationId));
        QCoreApplication::processEvents();
        for (qint64 nKey : {1, 2})
            Drawer(nKey)->Redraw(true);
        // The window as the user sees it: the grid in both halves.
        const QImage qWindow = m_pWindow->grab().toImage();
        const QWidget* pCentral = m_pWindow->centralWidget();
        const QRect qArea(pCentral->mapTo(m_pWindow.get(), QPoint(0, 0)), pCentral->size());
        const QRect qLeft(qArea.topLeft(), QSize(qArea.width() / 2, qArea.height()));
        const QRect qRight(qLeft.topRight() + QPoint(1, 0), qLeft.size());
        // Inside each half, clear of the views' frames and headlines.
        auto fDrawnIn = [&](const QRect& r) {
            const QImage q = qWindow.copy(r.adjusted(40, 40, -40, -40));
            int nDrawn = 0;
            for (int y = 0; y < q.height(); ++y)
                for (int x = 0; x < q.width(); ++x)
                    nDrawn += IsBackground(q.pixel(x, y)) ? 0 : 1;
            return nDrawn > 100;
        };
        QVERIFY(fDrawnIn(qLeft));
        QVERIFY(fDrawnIn(qRight));
        for (qint64 nKey : {1, 2}) {
            QString sWhy;
            QVERIFY2(FitsInside(Grab(Drawer(nKey)), &sWhy), qPrintable(QString("view %1: %2").arg(nKey).arg(sWhy)));
        }
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestViewFit>(argc, argv, true);
}

#include "tst_viewfit.moc"
