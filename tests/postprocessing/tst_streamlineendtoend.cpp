// The streamline road of the main window on the bundled PLOT3D sample with
// its Q file (the velocities derived from it by the read): a streamline set
// made with Create > Streamline, double-clicked, seeds laid
// on the Segment page, Integrate: one line per seed, drawn in the view
// (pixels read back under Xvfb); the direction kept in the set's pack.
// Then the lines animated with spheres and recorded as a movie, whose
// decoded frames are compared. Exits 77 without a GL context.
#include "core/item.h"
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/streamlinedatadock.h"
#include "render/drawable/multiline.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/glstartup.h"
#include "support/movieprobe.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/windowpixels.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestStreamlineEndToEnd : public QObject
{
    Q_OBJECT

    // A frame looking down z at the sample's first block, x in [0, 4].
    static QImage Frame(CMainWindow& qWindow)
    {
        COpenGLDrawer* pDrawer = qWindow.findChild<COpenGLDrawer*>();
        pDrawer->SetViewMatrix(QMatrix4x4());
        pDrawer->FitBox(DVector3D(-0.5, -1.25, -1), DVector3D(4.5, 2.75, 2));
        pDrawer->Redraw(true);
        return pDrawer->grabFramebuffer();
    }
    static QPoint Pixel(CMainWindow& qWindow, const QImage& q, const DVector3D& d)
    {
        const COpenGLDrawer* pDrawer = qWindow.findChild<COpenGLDrawer*>();
        const QVector3D v =
            (pDrawer->GetProjectionMatrix() * pDrawer->GetViewMatrix()).map(QVector3D(d.x, d.y, d.z));
        return QPoint(int((v.x() + 1.0f) * 0.5f * q.width()), int((1.0f - v.y()) * 0.5f * q.height()));
    }
    static bool DrawnNear(const QImage& q, const QPoint& p)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (q.rect().contains(p + QPoint(dx, dy)) && !Plot3DWindow::IsBackground(q.pixel(p + QPoint(dx, dy))))
                    return true;
        return false;
    }

    // The sample loaded in the real main window with its velocities, a
    // streamline set made in the active view and bound to the dock, and the
    // Segment page filled with three seeds across the first block.
    struct SSample
    {
        QTemporaryDir m_qData;
        CScriptedPrompt m_qPrompt;
        std::unique_ptr<CPlot3DDialogAnswers> m_pAnswers;
        std::unique_ptr<CMainWindow> m_pWindow;
        CPlot3DSimulation* m_pSimulation = nullptr;
        CStreamlineSelectable* m_pStreamline = nullptr;
        CStreamlineDataDock* m_pDock = nullptr;
        qint64 m_nSimulationId = -1;

        ~SSample()
        {
            m_pAnswers.reset();
            if (m_pWindow)
                m_pWindow->close();
            CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        }

        void Open()
        {
            QVERIFY(TestEnv::RunTool(m_qData.path(), "python3",
                                     {TestEnv::SourcePath("examples/make-sample.py"), m_qData.path()},
                                     nullptr));
            m_pAnswers = std::make_unique<CPlot3DDialogAnswers>(
                QStringList{m_qData.filePath("sample.xyz"), m_qData.filePath("sample.q")});
            m_pWindow = std::make_unique<CMainWindow>();
            m_pWindow->resize(900, 700);
            m_pWindow->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
            CPreferences& qPreferences = CPreferences::Instance();
            for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
                qPreferences.SetColor(s, Plot3DWindow::Background(), QColor());
            qPreferences.Load();
            QAction* pAction = Plot3DWindow::Plot3DAction(*m_pWindow);
            QVERIFY(pAction);
            pAction->trigger();
            m_pSimulation = CPlot3DModule::FindPlot3DSimulation(m_pWindow->GetActiveSimulationId());
            QVERIFY2(m_pSimulation, qPrintable(m_qPrompt.m_qMessages.join("\n")));
            m_nSimulationId = m_pSimulation->GetId();
            const qint64 nView = m_pWindow->GetActiveViewerId();

            // The velocities the tracer reads are the ones the read derived
            // from the Q file; nothing is made here.
            for (const char* sz : {"U", "V", "W"})
                QVERIFY2(CVariableManager::Instance()->FindVariableId(m_nSimulationId, sz, 1) != -1, sz);

            QVERIFY(WindowPixels::Command(*m_pWindow, "Create > Streamline"));
            const QList<ISelectable*> qSets =
                CSelectableManager::Instance()->GetSelectablesByMask(nView, m_nSimulationId, 64, false);
            QCOMPARE(qSets.size(), 1);
            m_pStreamline = dynamic_cast<CStreamlineSelectable*>(qSets.first());
            QVERIFY(m_pStreamline);
            const qint64 nStreamline = m_pStreamline->GetId();
            m_pDock = m_pWindow->findChild<CStreamlineDataDock*>();
            QVERIFY(m_pDock);
            emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(m_pStreamline);
            QVERIFY(m_pDock->isVisible());
            QCOMPARE(m_pDock->GetSelectableId(), nStreamline);
            QCOMPARE(m_pDock->windowTitle(), QString("Modify Streamline"));

            m_pDock->findChild<QComboBox*>("m_pSeedMethodCB")->setCurrentIndex(1);
            const struct
            {
                const char* sName;
                const char* sText;
            } qFields[] = {{"m_pXStartE", "0.5"},  {"m_pYStartE", "0.25"}, {"m_pZStartE", "0.5"},
                           {"m_pXEndE", "0.5"},    {"m_pYEndE", "1.25"},   {"m_pZEndE", "0.5"},
                           {"m_pSegment_SeedingCountE", "3"}};
            for (const auto& s : qFields)
                m_pDock->findChild<QLineEdit*>(s.sName)->setText(s.sText);
        }
        // Adds the seeds and integrates them; no message.
        void Integrate()
        {
            m_pDock->findChild<QPushButton*>("m_pSegmentAddSeeds")->click();
            QCOMPARE(m_pStreamline->GetSeedIds().size(), 3);
            m_qPrompt.m_qMessages.clear();
            m_pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
            QVERIFY2(m_qPrompt.m_qMessages.isEmpty(), qPrintable(m_qPrompt.m_qMessages.join("\n")));
        }
    };

    std::unique_ptr<SSample> m_pSample;

private slots:
    // One main window per process: both tests work on the same sample.
    void segmentSeedsIntegrated()
    {
        m_pSample = std::make_unique<SSample>();
        SSample& f = *m_pSample;
        f.Open();
        if (QTest::currentTestFailed())
            return;
        CMainWindow* pWindow = f.m_pWindow.get();
        CStreamlineDataDock* pDock = f.m_pDock;
        CStreamlineSelectable* pStreamline = f.m_pStreamline;
        CPlot3DSimulation* pSimulation = f.m_pSimulation;
        const QImage qBefore = Frame(*pWindow);
        f.Integrate();
        if (QTest::currentTestFailed())
            return;

        const SLineList& qLines = pStreamline->GetStreamlineDrawable()->GetLines();
        QCOMPARE(qLines.size(), 3);
        const QImage qAfter = Frame(*pWindow);
        for (const SLine& l : qLines) {
            QVERIFY(l.size() > 2);
            // The line runs downstream through the block; where it crosses
            // x = 2 the background has become the line.
            DVector3D dAt = l.first().first;
            for (const SLinePoint& p : l)
                if (std::fabs(p.first.x - 2.0) < std::fabs(dAt.x - 2.0))
                    dAt = p.first;
            QVERIFY2(std::fabs(dAt.x - 2.0) < 0.5, qPrintable(QString::number(dAt.x)));
            const QPoint qPixel = Pixel(*pWindow, qAfter, dAt);
            QVERIFY2(!DrawnNear(qBefore, qPixel) && DrawnNear(qAfter, qPixel),
                     qPrintable(QString("(%1, %2)").arg(qPixel.x()).arg(qPixel.y())));
        }

        // The direction is stored in the set's pack; the default leaves it.
        pDock->findChild<QComboBox*>("m_pIntegrationDirectionCB")->setCurrentIndex(1);
        QCOMPARE(pStreamline->GetInt("IntegratorDirection", -7), qint64(1));
        QVERIFY(!pSimulation->IsActionOpen());
        pDock->findChild<QComboBox*>("m_pIntegrationDirectionCB")->setCurrentIndex(0);
        QCOMPARE(pStreamline->GetInt("IntegratorDirection", -7), qint64(-7));
    }

    // Spheres on the lines, five frames 20 ticks apart as a lossless movie:
    // the decoded first and last frames differ near the lines only.
    void animationRecorded()
    {
        QVERIFY(m_pSample && m_pSample->m_pDock && m_pSample->m_pStreamline);
        SSample& f = *m_pSample;
        QCOMPARE(f.m_pStreamline->GetStreamlineDrawable()->GetLines().size(), 3);
        CStreamlineDataDock* pDock = f.m_pDock;
        CMultiLineDrawable* pLines = f.m_pStreamline->GetStreamlineDrawable();
        Frame(*f.m_pWindow);

        // The line style rebuilds the drawn geometry only when it changes.
        QVERIFY(pLines->IsGeometryBuilt());
        pDock->on_m_pLineStyleStreamLinesCB_currentIndexChanged(0);
        QVERIFY(pLines->IsGeometryBuilt());
        pDock->on_m_pLineStyleStreamLinesCB_currentIndexChanged(1);
        QVERIFY(!pLines->IsGeometryBuilt());
        pDock->on_m_pLineStyleStreamLinesCB_currentIndexChanged(0);
        Frame(*f.m_pWindow);

        pDock->findChild<QComboBox*>("m_pAnimDisplayTypeCB")->setCurrentIndex(2);
        pDock->findChild<QSpinBox*>("m_pAnimRecSkipSB")->setValue(20);
        pDock->findChild<QSpinBox*>("m_pAnimRecFramesSB")->setValue(5);
        const QString sMovie = f.m_qData.filePath("spheres");
        f.m_qPrompt.m_qFiles << sMovie;
        f.m_qPrompt.m_qSelectedFilters << "QTRLE movie (*.mov)";
        // The active view at an odd width: the movie is the size the dialog
        // shows, rounded down to even.
        QSize qShown;
        f.m_qPrompt.m_qDialogRunners << [&qShown](QDialog& d) {
            d.findChild<QComboBox*>("m_pScreenshotTargetCB")->setCurrentIndex(1);
            auto* pWidth = d.findChild<QSpinBox*>("m_pImageWidthE");
            pWidth->setValue(pWidth->value() | 1);
            qShown = QSize(pWidth->value(), d.findChild<QSpinBox*>("m_pImageHeightE")->value());
            d.findChild<QPushButton*>("m_pSaveImageB")->click();
            return d.result();
        };
        pDock->findChild<QPushButton*>("m_pAnimRecordB")->click();
        QCOMPARE(f.m_qPrompt.m_qMessages.filter("W:"), QStringList());
        const QVector<int> qMovie = ProbeMovie(sMovie + ".mov");
        QCOMPARE(qMovie[0], 5);
        QCOMPARE(QSize(qMovie[1], qMovie[2]), QSize(qShown.width() & ~1, qShown.height() & ~1));
        QCOMPARE(pLines->m_nAnimationTick, qint64(80));
        QVERIFY(!pLines->IsAnimated());
        QCOMPARE(pLines->m_nAnimationType, 2);

        QVERIFY(TestEnv::RunTool(f.m_qData.path(), "ffmpeg",
                                 {"-v", "error", "-i", sMovie + ".mov", f.m_qData.filePath("frame%d.png")}, nullptr));
        const QImage qFirst(f.m_qData.filePath("frame1.png"));
        const QImage qLast(f.m_qData.filePath("frame5.png"));
        QVERIFY(!qFirst.isNull() && qFirst.size() == qLast.size());
        QVERIFY(!QFileInfo::exists(f.m_qData.filePath("frame6.png")));
        // Pixels of the line points in the movie's frames.
        QVector<QPoint> qLinePixels;
        for (const SLine& l : pLines->GetLines())
            for (const SLinePoint& p : l)
                qLinePixels << Pixel(*f.m_pWindow, qFirst, p.first);
        const int nNear = qMax(qFirst.width(), qFirst.height()) / 12;
        int nDiffering = 0, nFar = 0;
        for (int y = 0; y < qFirst.height(); ++y)
            for (int x = 0; x < qFirst.width(); ++x) {
                if (qFirst.pixel(x, y) == qLast.pixel(x, y))
                    continue;
                ++nDiffering;
                bool bNear = false;
                for (const QPoint& p : qAsConst(qLinePixels))
                    bNear = bNear || (qAbs(p.x() - x) <= nNear && qAbs(p.y() - y) <= nNear);
                nFar += bNear ? 0 : 1;
            }
        QVERIFY2(nDiffering > 20, qPrintable(QString::number(nDiffering)));
        QCOMPARE(nFar, 0);
    }

    // A recorded frame is rendered once: the view is not painted again for
    // each frame while the recording runs, and paints its own picture once
    // the recording has ended.
    void recordingPaintsViewOnce()
    {
        QVERIFY(m_pSample && m_pSample->m_pDock && m_pSample->m_pStreamline);
        SSample& f = *m_pSample;
        COpenGLDrawer* pDrawer = f.m_pWindow->findChild<COpenGLDrawer*>();
        Frame(*f.m_pWindow);
        QCoreApplication::processEvents();
        struct SPaintCounter : QObject
        {
            int m_nPaints = 0;
            bool eventFilter(QObject*, QEvent* pEvent) override
            {
                m_nPaints += pEvent->type() == QEvent::Paint;
                return false;
            }
        } qCounter;
        pDrawer->installEventFilter(&qCounter);
        f.m_pDock->findChild<QComboBox*>("m_pAnimDisplayTypeCB")->setCurrentIndex(1);
        f.m_pDock->findChild<QSpinBox*>("m_pAnimRecSkipSB")->setValue(3);
        f.m_pDock->findChild<QSpinBox*>("m_pAnimRecFramesSB")->setValue(6);
        const QString sMovie = f.m_qData.filePath("once");
        f.m_qPrompt.m_qFiles << sMovie;
        f.m_qPrompt.m_qSelectedFilters << "QTRLE movie (*.mov)";
        f.m_qPrompt.m_qDialogRunners << [](QDialog& d) {
            d.findChild<QComboBox*>("m_pScreenshotTargetCB")->setCurrentIndex(1);
            d.findChild<QPushButton*>("m_pSaveImageB")->click();
            return d.result();
        };
        f.m_pDock->findChild<QPushButton*>("m_pAnimRecordB")->click();
        const int nDuring = qCounter.m_nPaints;
        QCOMPARE(f.m_qPrompt.m_qMessages.filter("W:"), QStringList());
        QCOMPARE(ProbeMovie(sMovie + ".mov")[0], 6);
        QVERIFY2(nDuring <= 1, qPrintable(QString::number(nDuring)));
        QTRY_VERIFY_WITH_TIMEOUT(qCounter.m_nPaints > 0, 3000);
        pDrawer->removeEventFilter(&qCounter);
    }

    // Streaklines with Animate off stand still however long the event loop
    // runs; Down Stream moves them; Off stops them again.
    void streaksStandStillWithAnimationOff()
    {
        QVERIFY(m_pSample && m_pSample->m_pDock);
        SSample& f = *m_pSample;
        CMultiLineDrawable* pLines = f.m_pStreamline->GetStreamlineDrawable();
        auto* pType = f.m_pDock->findChild<QComboBox*>("m_pAnimDisplayTypeCB");
        auto* pAnimate = f.m_pDock->findChild<QComboBox*>("m_pAnimateCB");
        // The frame and tick now, and whether both are the same after the
        // event loop ran for a while.
        auto fStandsStill = [&](QImage& qFrame) {
            qFrame = Frame(*f.m_pWindow);
            const qint64 nTick = pLines->m_nAnimationTick;
            QTest::qWait(300);
            return pLines->m_nAnimationTick == nTick && Frame(*f.m_pWindow) == qFrame;
        };
        pType->setCurrentIndex(1);
        pAnimate->setCurrentIndex(0);
        QImage qStill;
        QVERIFY(fStandsStill(qStill));

        // Moving, the streaks come back to a picture after a period of
        // ticks: some frame while they run differs from the still one.
        pAnimate->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(pLines->m_nAnimationTick > 0, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Frame(*f.m_pWindow) != qStill, 5000);

        pAnimate->setCurrentIndex(0);
        QImage qStopped;
        QVERIFY(fStandsStill(qStopped));
    }

    void cleanupTestCase() { m_pSample.reset(); }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestStreamlineEndToEnd>(argc, argv);
}

#include "tst_streamlineendtoend.moc"
