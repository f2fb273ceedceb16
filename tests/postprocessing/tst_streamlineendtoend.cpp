// The streamline road of the main window on the bundled PLOT3D sample with
// its Q file: a streamline set made in the view, double-clicked, seeds laid
// on the Segment page, Integrate: one line per seed, drawn in the view
// (pixels read back under Xvfb); the direction kept in the set's pack.
// Exits 77 without a GL context.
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
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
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

private slots:
    void segmentSeedsIntegrated()
    {
        QTemporaryDir qData;
        QVERIFY(TestEnv::RunTool(qData.path(), "python3",
                                 {QString(ORVIK_SOURCE_DIR) + "/examples/make-sample.py", qData.path()}, nullptr));
        CScriptedPrompt qPrompt;
        auto pAnswers = std::make_unique<CPlot3DDialogAnswers>(
            QStringList{qData.filePath("sample.xyz"), qData.filePath("sample.q")});
        auto pWindow = std::make_unique<CMainWindow>();
        pWindow->resize(900, 700);
        pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
        CPreferences& qPreferences = CPreferences::Instance();
        for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
            qPreferences.SetColor(s, Plot3DWindow::Background(), QColor());
        qPreferences.Load();
        QAction* pAction = Plot3DWindow::Plot3DAction(*pWindow);
        QVERIFY(pAction);
        pAction->trigger();
        CPlot3DSimulation* pSimulation = CPlot3DModule::FindPlot3DSimulation(pWindow->GetActiveSimulationId());
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join("\n")));
        const qint64 nSimulationId = pSimulation->GetId();
        const qint64 nView = pWindow->GetActiveViewerId();

        // The sample's density is 1, so its momentum columns are the node
        // velocities the tracer reads.
        const QVector<CItem*> qBlocks = pSimulation->GetBlockItems();
        QVERIFY(!qBlocks.isEmpty());
        const char* const szNames[3] = {"U", "V", "W"};
        for (int c = 0; c < 3; ++c) {
            auto* pVariable = new IVariable(nSimulationId, true);
            pVariable->SetName(szNames[c]);
            pVariable->SetLocation(1);
            for (int b = 0; b < qBlocks.size(); ++b)
                CSolutionManager::Instance()->AddStructuredSolution(
                    nSimulationId, qBlocks[b]->GetId(), pVariable->GetId(), qData.filePath("sample.q"), b, c + 1,
                    0.0, qBlocks[b]->GetDimensions(), IVector3D(1, 1, 1), false);
        }

        const qint64 nStreamline = pSimulation->CreateStreamline(nView, true);
        auto* pStreamline = dynamic_cast<CStreamlineSelectable*>(
            CSelectableManager::Instance()->GetSelectable(nView, nSimulationId, nStreamline));
        QVERIFY(pStreamline);
        auto* pDock = pWindow->findChild<CStreamlineDataDock*>();
        QVERIFY(pDock);
        emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(pStreamline);
        QVERIFY(pDock->isVisible());
        QCOMPARE(pDock->GetSelectableId(), nStreamline);
        QCOMPARE(pDock->windowTitle(), QString("Modify Streamline"));

        pDock->findChild<QComboBox*>("m_pSeedMethodCB")->setCurrentIndex(1);
        const struct
        {
            const char* sName;
            const char* sText;
        } qFields[] = {{"m_pXStartE", "0.5"},  {"m_pYStartE", "0.25"}, {"m_pZStartE", "0.5"},
                       {"m_pXEndE", "0.5"},    {"m_pYEndE", "1.25"},   {"m_pZEndE", "0.5"},
                       {"m_pSegment_SeedingCountE", "3"}};
        for (const auto& s : qFields)
            pDock->findChild<QLineEdit*>(s.sName)->setText(s.sText);
        const QImage qBefore = Frame(*pWindow);
        pDock->findChild<QPushButton*>("m_pSegmentAddSeeds")->click();
        QCOMPARE(pStreamline->GetSeedIds().size(), 3);
        qPrompt.m_qMessages.clear();
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));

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

        pAnswers.reset();
        pWindow->close();
        CSimulationManager::Instance()->DiscardSimulation(nSimulationId);
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestStreamlineEndToEnd>(argc, argv);
}

#include "tst_streamlineendtoend.moc"
