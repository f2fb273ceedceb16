// What the user sees of the transform docks and the display extension: a
// PLOT3D block (written by gfortran at run time) opened in the real main
// window and read back from the view's pixels. While the translate dock is
// open the moved copy is drawn beside the block, and Cancel, OK, a change of
// the active simulation and the deletion of the listed selectable each
// leave only the block; a mirror extension draws a second instance. Runs
// under Xvfb; exits 77 without an OpenGL context.
#include "core/preferences.h"
#include "mainwindow/dockvaluestore.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "postprocessing/translatedatadock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One block of 3 x 3 x 2 nodes filling x 0..4, y 0..4, z 0..1.
const char* const s_szPreviewGrid = R"(
program gen
  implicit none
  integer, parameter :: ni = 3, nj = 3, nk = 2
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk)
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = 2.0d0 * (i - 1)
        y(i, j, k) = 2.0d0 * (j - 1)
        z(i, j, k) = 1.0d0 * (k - 1)
      end do
    end do
  end do
  open(10, file='preview.xyz', form='unformatted', access='sequential')
  write(10) 1
  write(10) ni, nj, nk
  write(10) x, y, z
  close(10)
end program
)";

using Plot3DWindow::DrawnBox;

} // namespace

class TestTransformPreview : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    std::unique_ptr<CMainWindow> m_pWindow;
    qint64 m_nSimulationId = -1;
    QRect m_qAlone; // the block alone, seen from +Z after a zoom out

    COpenGLDrawer* Drawer() const { return m_pWindow->FindViewerByKey(1)->GetDrawer(); }
    QRect Drawn() const
    {
        Drawer()->Redraw(true);
        return DrawnBox(Drawer()->grabFramebuffer());
    }
    // Opens the translate dock on the selected block and previews a move by
    // (4, 0, 0): one block width along x.
    CTranslateDataDock* OpenWithPreview()
    {
        m_pWindow->GetAction("Select All")->trigger();
        m_pWindow->SlotTranslate();
        CTranslateDataDock* pDock = m_pWindow->GetTranslateDock();
        auto* pOffset = pDock->findChild<QLineEdit*>("m_pOffsetE");
        pOffset->setText("4 0 0");
        emit pOffset->returnPressed();
        return pDock;
    }
    bool ShowsCopy(QString* pWhy) const
    {
        const QRect r = Drawn();
        *pWhy = QString("alone %1 wide at %2, now %3 wide at %4")
                    .arg(m_qAlone.width())
                    .arg(m_qAlone.left())
                    .arg(r.width())
                    .arg(r.left());
        // The copy joins the block on one side: the block's box grows to
        // about twice its width and still holds the block.
        return r.contains(m_qAlone.adjusted(2, 2, -2, -2)) && r.width() > m_qAlone.width() * 3 / 2;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szPreviewGrid, &sError), qPrintable(sError));
        qputenv("XDG_CONFIG_HOME", m_qDir.filePath("config").toUtf8());
        ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };
        CPreferences& qPreferences = CPreferences::Instance();
        for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
            qPreferences.SetColor(s, Plot3DWindow::Background(), QColor());
        qPreferences.SetInt("Display.RotationAxisVisibility", 0, 1);
        qPreferences.SetBool("Display.ShowAxes", false, true);
        qPreferences.Save("Tamrel", "Orvik");
        for (qint64 nId = 0; nId < 4; ++nId)
            CDockValueStore::Instance()->SetValue(nId, QByteArray());

        m_pWindow = std::make_unique<CMainWindow>();
        // Floating, the dock leaves the view its size and camera.
        m_pWindow->GetTranslateDock()->setFloating(true);
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        CScriptedPrompt qPrompt;
        CPlot3DDialogAnswers qAnswers({m_qDir.filePath("preview.xyz")});
        QAction* pPlot3D = Plot3DWindow::Plot3DAction(*m_pWindow);
        QVERIFY(pPlot3D);
        pPlot3D->trigger();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        m_nSimulationId = m_pWindow->GetActiveSimulationId();
        QVERIFY(CPlot3DModule::FindPlot3DSimulation(m_nSimulationId));
        // Seen along Z with room around the block for a copy of it.
        m_pWindow->GetAction("Z Positive")->trigger();
        m_qAlone = Drawn();
        for (int i = 0; i < 30 && m_qAlone.width() * 5 > Drawer()->width(); ++i) {
            m_pWindow->SlotZoomOut();
            m_qAlone = Drawn();
        }
        QVERIFY(!m_qAlone.isNull());
        // Room for a copy on either side.
        QVERIFY2(m_qAlone.left() > m_qAlone.width() && m_qAlone.right() + m_qAlone.width() < Drawer()->width(),
                 qPrintable(QString("block at %1..%2 of %3").arg(m_qAlone.left()).arg(m_qAlone.right()).arg(Drawer()->width())));
    }

    void cleanupTestCase()
    {
        if (m_pWindow)
            CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        m_pWindow.reset();
    }

    void previewIsDrawnUntilCancel()
    {
        CTranslateDataDock* pDock = OpenWithPreview();
        QString sWhy;
        QVERIFY2(ShowsCopy(&sWhy), qPrintable(sWhy));
        pDock->findChild<QPushButton*>("m_pCancelB")->click();
        QCOMPARE(Drawn(), m_qAlone);
    }

    void okMovesTheBlockAndEndsThePreview()
    {
        OpenWithPreview();
        m_pWindow->GetTranslateDock()->findChild<QPushButton*>("m_pApplyB")->click();
        const QRect r = Drawn();
        QVERIFY(qAbs(r.width() - m_qAlone.width()) <= 2);
        // One block width further along x, to one side of where it was.
        QVERIFY(r.left() > m_qAlone.right() - 2 || r.right() < m_qAlone.left() + 2);
        m_pWindow->GetAction("Reset Transform")->trigger();
        QCOMPARE(Drawn(), m_qAlone);
    }

    void simulationChangeEndsThePreview()
    {
        OpenWithPreview();
        CSimulationManager::Instance()->SetActiveSimulationId(1, -1);
        m_pWindow->SlotActiveSimulationChanged();
        CSimulationManager::Instance()->SetActiveSimulationId(1, m_nSimulationId);
        m_pWindow->SlotActiveSimulationChanged();
        QVERIFY(!m_pWindow->GetTranslateDock()->isVisible());
        QCOMPARE(Drawn(), m_qAlone);
    }

    void mirrorExtensionDrawsASecondInstance()
    {
        // Reflected about the plane x = 4: the instance joins the block.
        CSimulationManager::Instance()->SetDisplayExtension(1, m_nSimulationId, DVector3D(1, 0, 4));
        QString sWhy;
        QVERIFY2(ShowsCopy(&sWhy), qPrintable(sWhy));
        CSimulationManager::Instance()->SetDisplayExtension(1, m_nSimulationId, DVector3D(0, 0, 0));
        QCOMPARE(Drawn(), m_qAlone);
    }
    void deletedSelectableIsDroppedFromTheDock()
    {
        CTranslateDataDock* pDock = OpenWithPreview();
        // The block leaves the simulation while it is listed.
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
        QVERIFY(!pDock->GetSelectables().isEmpty());
        const qint64 nBlock = pDock->GetSelectables().first()->GetItemId();
        pSimulation->startAction();
        pSimulation->RemoveItem(nBlock, -1);
        pSimulation->endAction(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pDock->GetSelectables().isEmpty());
        // OK with nothing left moves nothing and closes the dock.
        pDock->findChild<QPushButton*>("m_pApplyB")->click();
        QVERIFY(!pDock->isVisible());
        QVERIFY(Drawn().isNull());
    }

};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestTransformPreview>(argc, argv, true);
}

#include "tst_transformpreview.moc"
