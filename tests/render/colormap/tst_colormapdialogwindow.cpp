// Display > Colormap Dialog in the main window on a PLOT3D block written by
// gfortran, coloured by its density R = 1 + x / 2 over x in [0, 2]: the
// dialog opens on the block's range 1 .. 2 with the Legend page enabled,
// and a range typed there reaches the block. Exits 77 without gfortran or a
// GL context.
#include "core/item.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/colormap/colormapdialog.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/windowpixels.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Writes two sequential unformatted files into the working directory, each opening with a block
// count of 1 and the sizes 5, 3, 2. With i running 1 to 5, x = 0.5 * (i - 1) covers 0 to 2, so the
// first component of q runs from 1.0 to 2.0, the limits the dialog is checked against.
const char* const s_szBlock = R"(
program gen
  implicit none
  integer, parameter :: ni = 5, nj = 3, nk = 2
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = 0.5d0 * (i - 1)
        y(i, j, k) = 0.5d0 * (j - 1)
        z(i, j, k) = 0.5d0 * (k - 1)
      end do
    end do
  end do
  open(10, file='block.xyz', form='unformatted', access='sequential')
  write(10) 1
  write(10) ni, nj, nk
  write(10) x, y, z
  close(10)
  q = 0.0d0
  q(:, :, :, 1) = 1.0d0 + 0.5d0 * x
  q(:, :, :, 5) = 2.5d0
  open(11, file='block.q', form='unformatted', access='sequential')
  write(11) 1
  write(11) ni, nj, nk
  write(11) 0.5d0, 0.0d0, 1.0d6, 0.0d0
  write(11) q
  close(11)
end program
)";

} // namespace

class TestColormapDialogWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    // Collects messages, which the checks below print on failure, and holds the queue of runners
    // that drive dialogs in place of a user.
    CScriptedPrompt m_qPrompt;
    std::unique_ptr<CPlot3DDialogAnswers> m_pAnswers;
    std::unique_ptr<CMainWindow> m_pWindow;
    // Stays -1 until a load has succeeded, so cleanup can also run after an initTestCase that
    // stopped early.
    qint64 m_nSimulationId = -1;

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szBlock, &sError), qPrintable(sError));
        // The answers name both files and must exist before the open action is triggered, since
        // the load asks for them during that call.
        m_pAnswers = std::make_unique<CPlot3DDialogAnswers>(
            QStringList{m_qDir.filePath("block.xyz"), m_qDir.filePath("block.q")});
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        QAction* pOpen = Plot3DWindow::Plot3DAction(*m_pWindow);
        QVERIFY(pOpen);
        pOpen->trigger();
        // The simulation is looked up straight after trigger(), so the load has to be complete
        // when that call returns.
        CPlot3DSimulation* pSimulation = CPlot3DModule::FindPlot3DSimulation(m_pWindow->GetActiveSimulationId());
        QVERIFY2(pSimulation, qPrintable(m_qPrompt.m_qMessages.join("\n")));
        m_nSimulationId = pSimulation->GetId();
    }

    void cleanupTestCase()
    {
        // QtTest runs this even when initTestCase fails, hence the check for a null window. The
        // window goes before the simulation is discarded, so no viewer is left showing its items.
        m_pAnswers.reset();
        if (m_pWindow)
            m_pWindow->close();
        m_pWindow.reset();
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
    }

    // The selected block drawn by R: the dialog shows 1 .. 2 and its Legend
    // page; 1.2 .. 1.8 typed and OK pressed colours the block over that.
    void dialogShowsTheSelectionsRange()
    {
        CPlot3DSimulation* pSimulation = CPlot3DModule::FindPlot3DSimulation(m_nSimulationId);
        QVERIFY(pSimulation);
        ISelectable* pBlock = pSimulation->GetBlockItems().value(0)->GetMainSelectable(m_pWindow->GetActiveViewerId());
        QVERIFY(pBlock);
        WindowPixels::Select(*m_pWindow, {pBlock});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Shaded"));
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "R"));
        // Selected again right before the dialog opens, so the test does not depend on the shading
        // and scalar commands keeping the selection.
        WindowPixels::Select(*m_pWindow, {pBlock});

        QString sMin, sMax;
        bool bLegend = false;
        // Queued before the command that opens the dialog. It captures the locals by reference, so
        // it has to run before this function returns; the isEmpty() check below proves that it was
        // taken from the queue.
        m_qPrompt.m_qDialogRunners << [&](QDialog& q) {
            auto* pMin = q.findChild<QLineEdit*>("m_pMinE");
            auto* pMax = q.findChild<QLineEdit*>("m_pMaxE");
            auto* pTabs = q.findChild<QTabWidget*>("m_pTabWidget");
            // A missing widget rejects the dialog and leaves the strings empty and bLegend false,
            // so the comparisons below fail instead of a null pointer being used.
            if (!pMin || !pMax || !pTabs)
                return int(QDialog::Rejected);
            sMin = pMin->text();
            sMax = pMax->text();
            // If the page is not found, indexOf() gives -1 and isTabEnabled(-1) is false.
            bLegend = pTabs->isTabEnabled(pTabs->indexOf(q.findChild<QWidget*>("m_pLegendTab")));
            // setText() does not emit editingFinished, so the signal is sent by hand as if the
            // user had left the field. The old limits are read above, before this overwrites them.
            pMin->setText("1.2");
            emit pMin->editingFinished();
            pMax->setText("1.8");
            emit pMax->editingFinished();
            if (auto* pOK = q.findChild<QPushButton*>("m_pOKB"))
                pOK->click();
            return int(QDialog::Accepted);
        };
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Colormap Dialog"));
        QVERIFY2(m_qPrompt.m_qDialogRunners.isEmpty(), qPrintable(m_qPrompt.m_qMessages.join("\n")));
        QCOMPARE(sMin, QString("1"));
        QCOMPARE(sMax, QString("2"));
        QVERIFY(bLegend);
        // Read back from the selectable, not from the dialog, to show that the typed range reached
        // the block.
        const QPair<double, double> qShown = CSelectableManager::Instance()->GetScalarRange({pBlock}, false);
        QCOMPARE(qShown.first, 1.2);
        QCOMPARE(qShown.second, 1.8);
    }
};

int main(int argc, char** argv)
{
    // Checked before the GL start-up, so a missing compiler counts as a skip and not as a failure
    // in initTestCase.
    if (QStandardPaths::findExecutable("gfortran").isEmpty()) {
        fprintf(stderr, "gfortran is not installed\n");
        return TestEnv::SkipExitCode;
    }
    return RunStartupGlTest<TestColormapDialogWindow>(argc, argv);
}

#include "tst_colormapdialogwindow.moc"
