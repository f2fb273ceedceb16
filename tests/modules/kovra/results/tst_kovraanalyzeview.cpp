// File > Analyze... > Kovra in the main window on a run of two result steps:
// the Time dock opens beside the view, and the first frame shows the walls
// fitted into the view as it is once the dock has taken its room, not into
// the wider view of before. Runs under Xvfb; exits 77 without an OpenGL
// context.
#include "core/preferences.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/gridfixture.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

bool CopyFile(const QString& sFrom, const QString& sTo)
{
    QFile qFrom(sFrom);
    QFile qTo(sTo);
    return qFrom.open(QIODevice::ReadOnly) && qTo.open(QIODevice::WriteOnly) && qTo.write(qFrom.readAll()) > 0;
}

} // namespace

class TestKovraAnalyzeView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    std::unique_ptr<CMainWindow> m_pWindow;

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        qputenv("XDG_CONFIG_HOME", m_qDir.filePath("config").toUtf8());
        // A plain background and no annotations, so that only the walls draw.
        CPreferences& qPreferences = CPreferences::Instance();
        for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
            qPreferences.SetColor(s, Plot3DWindow::Background(), QColor());
        qPreferences.SetInt("Display.RotationAxisVisibility", 0, 1);
        qPreferences.SetBool("Display.ShowAxes", false, true);
        qPreferences.Save("Tamrel", "Orvik");
    }

    void cleanupTestCase()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        for (qint64 nId : pManager->GetSimulationIds())
            pManager->DiscardSimulation(nId);
        m_pWindow.reset();
    }

    void firstFrameFitsBesideTheTimeDock()
    {
        const QVector<IVector3D> qZones{IVector3D(5, 4, 3), IVector3D(4, 3, 2), IVector3D(65, 33, 17)};
        QVERIFY(CopyFile(TestEnv::DataPath("kovra/results_case.log"), m_qDir.filePath("global.log")));
        QVERIFY(GridFixture::WritePlot3D(m_qDir.filePath("grid.x"), qZones));
        for (int nStep : {100, 200})
            QVERIFY(GridFixture::WritePlot3D(m_qDir.filePath(QString("global_n-%1.xyzb").arg(nStep)),
                                             {qZones[0], qZones[1]}));

        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(1000, 700);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        CDockWidget* pTime = nullptr;
        for (CDockWidget* p : m_pWindow->GetDockWidgets())
            pTime = p->objectName() == "CTimeDock" ? p : pTime;
        QVERIFY(pTime && !pTime->isVisible());

        QAction* pKovra = nullptr;
        for (QAction* p : m_pWindow->GetAnalyzeButton()->actions())
            pKovra = p->text() == "Kovra" ? p : pKovra;
        QVERIFY(pKovra);
        CScriptedPrompt qPrompt;
        qPrompt.m_qFolders << m_qDir.path();
        pKovra->trigger();
        const qint64 nId = m_pWindow->GetActiveSimulationId();
        QVERIFY2(CKovraModule::FindKovraSimulation(nId), qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(CKovraModule::FindKovraSimulation(nId)->GetTimeCount(), 2);
        QVERIFY(pTime->isVisible());

        // The frame as the view first shows it.
        COpenGLDrawer* pDrawer = m_pWindow->FindViewerByKey(1)->GetDrawer();
        pDrawer->Redraw(true);
        const QImage q = pDrawer->grabFramebuffer();
        const QRect r = Plot3DWindow::DrawnBox(q);
        const QString sWhy = QString("drawn %1,%2 %3x%4 in %5x%6")
                                 .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(q.width()).arg(q.height());
        QVERIFY2(!r.isNull(), qPrintable(sWhy));
        QVERIFY2(r.left() >= 1 && r.top() >= 1 && r.right() <= q.width() - 2 && r.bottom() <= q.height() - 2,
                 qPrintable(sWhy));
        QVERIFY2(r.width() * 2 >= q.width() || r.height() * 2 >= q.height(), qPrintable(sWhy));
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestKovraAnalyzeView>(argc, argv);
}

#include "tst_kovraanalyzeview.moc"
