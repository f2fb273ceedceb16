// The PLOT3D road through the main window as a user takes it, in process and
// with the program's own start-up and OpenGL defaults: the module's action
// in the window's simulation button, the data dialog choosing a grid and a Q
// file that gfortran writes at run time, the block as an item whose grid is
// read, its faces drawn in the 3-D view (pixels read back under Xvfb), a
// save through the window, and a new window (a restart) opening the file
// and drawing the same block. Exits 77 without a GL context.
#include "app/startup.h"
#include "core/item.h"
#include "core/preferences.h"
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3ddialog.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/plot3danswers.h"
#include "support/scriptedprompt.h"
#include "support/offscreengl.h"
#include "support/plot3dwindow.h"
#include "support/testenv.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProcess>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <cstring>

#include <cstdio>
#include <memory>

namespace {

// One block of 5 x 5 x 2 nodes over x, y in [-1, 1], z in [0, 0.1], double
// precision; a Q file of that grid. Framed records, native order.
const char* const s_szGenerator = R"(
program gen
  implicit none
  integer, parameter :: ni = 5, nj = 5, nk = 2
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = -1.0d0 + 0.5d0 * (i - 1)
        y(i, j, k) = -1.0d0 + 0.5d0 * (j - 1)
        z(i, j, k) = 0.1d0 * (k - 1)
      end do
    end do
  end do
  open(10, file='wing.xyz', form='unformatted', access='sequential')
  write(10) 1
  write(10) ni, nj, nk
  write(10) x, y, z
  close(10)
  q = 1.0d0
  open(11, file='wing.q', form='unformatted', access='sequential')
  write(11) 1
  write(11) ni, nj, nk
  write(11) 0.5d0, 0.0d0, 1.0d6, 0.0d0
  write(11) q
  close(11)
end program
)";


const QColor s_qBackground(40, 40, 40);

// One background colour all over the view.
void PlainBackground()
{
    CPreferences& q = CPreferences::Instance();
    for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
        q.SetColor(s, s_qBackground, QColor());
    q.Load();
}

bool Same(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 3 && qAbs(qGreen(a) - qGreen(b)) <= 3 && qAbs(qBlue(a) - qBlue(b)) <= 3;
}

} // namespace

class TestPlot3DEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    // A frame of the window's 3-D view looking down z at [-2, 2]^2.
    static QImage Frame(CMainWindow& qWindow)
    {
        COpenGLDrawer* pDrawer = qWindow.findChild<COpenGLDrawer*>();
        if (!pDrawer)
            return QImage();
        pDrawer->SetViewMatrix(QMatrix4x4());
        pDrawer->FitBox(DVector3D(-2, -2, -1), DVector3D(2, 2, 1));
        pDrawer->Redraw(true);
        return pDrawer->grabFramebuffer();
    }

    // The pixel of a point of the plane z = 0.05 in the window's last frame.
    static QPoint Pixel(CMainWindow& qWindow, const QImage& q, double x, double y)
    {
        const COpenGLDrawer* pDrawer = qWindow.findChild<COpenGLDrawer*>();
        const QVector3D v = (pDrawer->GetProjectionMatrix() * pDrawer->GetViewMatrix()).map(QVector3D(x, y, 0.05f));
        return QPoint(int((v.x() + 1.0f) * 0.5f * q.width()), int((1.0f - v.y()) * 0.5f * q.height()));
    }

    // The block's faces show their outlines: lines along the edges of the
    // square [-1, 1]^2, its inside and the rest of the view background.
    static void ExpectBlockOutline(CMainWindow& qWindow)
    {
        const QImage q = Frame(qWindow);
        QVERIFY(!q.isNull());
        const QRgb cBackground = s_qBackground.rgb();
        auto Line = [&](double x, double y) {
            const QPoint p = Pixel(qWindow, q, x, y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (q.rect().contains(p + QPoint(dx, dy)) && !Same(q.pixel(p + QPoint(dx, dy)), cBackground))
                        return true;
            return false;
        };
        for (double t : {-0.5, 0.5}) {
            QVERIFY2(Line(-1.0, t) && Line(1.0, t) && Line(t, -1.0) && Line(t, 1.0),
                     qPrintable(QString("no outline near %1").arg(t)));
        }
        for (const QPointF& d : {QPointF(-0.5, -0.4), QPointF(0.3, 0.6), QPointF(1.6, 0.0), QPointF(0.0, -1.6)}) {
            const QPoint p = Pixel(qWindow, q, d.x(), d.y());
            QVERIFY2(Same(q.pixel(p), cBackground), qPrintable(QString("(%1, %2) is drawn").arg(d.x()).arg(d.y())));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szGenerator, &sError), qPrintable(sError));
        ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };
    }

    void newDrawSaveAndReopen()
    {
        CScriptedPrompt qPrompt;
        // The data dialog as the user fills it: a grid file (its only block
        // kept in the block list), then the Q file of the set, then OK.
        auto pAnswers = std::make_unique<CPlot3DDialogAnswers>(QStringList{Path("wing.xyz"), Path("wing.q")});

        const QString sFile = Path("wing.orvik");
        QVector<IVector3D> qDimensions;
        QStringList qNames;
        {
            auto pWindow = std::make_unique<CMainWindow>();
            pWindow->resize(900, 700);
            pWindow->show();
            QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
            PlainBackground();
            QAction* pAction = Plot3DWindow::Plot3DAction(*pWindow);
            QVERIFY(pAction);
            pAction->trigger();
            QVERIFY2(pAnswers->m_qRemaining.isEmpty(), qPrintable(pAnswers->m_qRemaining.join(",")));
            QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));

            CPlot3DSimulation* pSimulation = CPlot3DModule::FindPlot3DSimulation(pWindow->GetActiveSimulationId());
            QVERIFY(pSimulation);
            const QVector<CItem*> qBlocks = pSimulation->GetBlockItems();
            QCOMPARE(qBlocks.size(), 1);
            QCOMPARE(qBlocks[0]->GetDimensions(), IVector3D(5, 5, 2));
            QCOMPARE(qBlocks[0]->GetPointCount(), qint64(50));
            for (CItem* p : qBlocks) {
                qDimensions << p->GetDimensions();
                qNames << p->GetText(0);
            }
            QVERIFY(!CDrawableManager::Instance()->GetDrawables(pWindow->GetActiveViewerId(), pSimulation->GetId())
                         .isEmpty());
            ExpectBlockOutline(*pWindow);
            if (QTest::currentTestFailed())
                return;

            qPrompt.m_qFiles << sFile;
            pWindow->SlotSaveSimulation();
            QVERIFY2(QFile::exists(sFile), qPrintable(qPrompt.m_qMessages.join("\n")));
            QCOMPARE(pSimulation->GetFileName(), sFile);
            pWindow->close();
            CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
        }
        QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
        // The modules go with the window, as at the end of a run.
        Startup::ReleaseModules();

        // A new window (with new modules) opens the file: the same block,
        // drawn again.
        auto pWindow = std::make_unique<CMainWindow>();
        pWindow->resize(900, 700);
        pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
        PlainBackground();
        pWindow->SlotOpenSimulation(sFile);
        CPlot3DSimulation* pOpened = CPlot3DModule::FindPlot3DSimulation(pWindow->GetActiveSimulationId());
        QVERIFY2(pOpened, qPrintable(qPrompt.m_qMessages.join("\n")));
        const QVector<CItem*> qBlocks = pOpened->GetBlockItems();
        QCOMPARE(qBlocks.size(), qDimensions.size());
        for (int n = 0; n < qBlocks.size(); ++n) {
            QCOMPARE(qBlocks[n]->GetDimensions(), qDimensions[n]);
            QCOMPARE(qBlocks[n]->GetText(0), qNames[n]);
        }
        QCOMPARE(qBlocks[0]->GetPointCount(), qint64(50));
        QCOMPARE(pOpened->GetGridFile(), Path("wing.xyz"));
        ExpectBlockOutline(*pWindow);

        pAnswers.reset();
        pWindow->close();
        CSimulationManager::Instance()->DiscardSimulation(pOpened->GetId());
    }

    // Derived selectables outlive the view that shows them: closing it
    // leaves a time-stamped display file beside the bundled sample's data,
    // and reopening the saved simulation offers the newest file first and
    // restores them from it.
    void displayFileOfTheClosedView()
    {
        QTemporaryDir qData;
        QVERIFY(TestEnv::RunTool(qData.path(), "python3",
                                 {TestEnv::SourcePath("examples/make-sample.py"), qData.path()}, nullptr));
        CScriptedPrompt qPrompt;
        auto pAnswers = std::make_unique<CPlot3DDialogAnswers>(
            QStringList{qData.filePath("sample.xyz"), qData.filePath("sample.q")});
        const QString sFile = qData.filePath("sample.orvik");
        // The modules of the previous window went with it.
        Startup::ReleaseModules();
        auto pWindow = std::make_unique<CMainWindow>();
        pWindow->resize(900, 700);
        pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
        QAction* pAction = Plot3DWindow::Plot3DAction(*pWindow);
        QVERIFY(pAction);
        pAction->trigger();
        CPlot3DSimulation* pSimulation = CPlot3DModule::FindPlot3DSimulation(pWindow->GetActiveSimulationId());
        QVERIFY(pSimulation);
        const qint64 nView = pWindow->GetActiveViewerId();
        const qint64 nCut = pSimulation->CreateCoordinateSurface(nView, true);
        const qint64 nIso = pSimulation->CreateIsoSurface(nView, true);
        QVERIFY(nCut != -1 && nIso != -1);
        qPrompt.m_qFiles << sFile;
        pWindow->SlotSaveSimulation();
        QVERIFY2(QFile::exists(sFile), qPrintable(qPrompt.m_qMessages.join("\n")));

        CSimulationManager::Instance()->RemoveSimulationFromViewer(pSimulation->GetId(), nView);
        const QStringList qWritten = QDir(qData.path()).entryList({"*~analyze.disp"}, QDir::Files);
        QCOMPARE(qWritten.size(), 1);
        // An older file of the folder comes after it in the list.
        const QString sOlder = "2000-01-01~00:00:00~analyze.disp";
        QVERIFY(QFile::copy(qData.filePath(qWritten[0]), qData.filePath(sOlder)));

        QStringList qRows;
        CListDialog::SetRunHook([&qRows](CListDialog& qDialog) {
            for (int r = 0; r < qDialog.GetTable()->rowCount(); ++r)
                qRows << qDialog.GetTable()->item(r, 0)->text();
            qDialog.SetSelectedRows({0});
            qDialog.on_m_pOKB_clicked();
            return int(QDialog::Accepted);
        });
        pWindow->SlotOpenSimulation(sFile);
        CPlot3DSimulation* pOpened = CPlot3DModule::FindPlot3DSimulation(pWindow->GetActiveSimulationId());
        QVERIFY2(pOpened, qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(qRows, (QStringList{qWritten[0], sOlder}));
        QCOMPARE(pOpened->GetDisplayFileName(), qData.filePath(qWritten[0]));
        const qint64 nOpenedView = pWindow->GetActiveViewerId();
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        QCOMPARE(pSelectables->GetSelectablesByMask(nOpenedView, pOpened->GetId(), 2, false).size(), 1);
        QCOMPARE(pSelectables->GetSelectablesByMask(nOpenedView, pOpened->GetId(), 4, false).size(), 1);
        QCOMPARE(pOpened->GetBlockItems().size(), 1);

        pAnswers.reset();
        pWindow->close();
        CSimulationManager::Instance()->DiscardSimulation(pOpened->GetId());
    }

    // The program itself started with the saved file as its argument, on
    // the suite's X server: its view shows the block in the middle of a
    // plain background.
    void programOpensTheSavedFile()
    {
        const QString sFile = Path("wing.orvik");
        if (!QFile::exists(sFile))
            QSKIP("the saved file of the previous step is missing");
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs the suite's X server and xdotool");
        const QString sOrvik = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../app/orvik");
        QVERIFY2(QFileInfo(sOrvik).isExecutable(), qPrintable(sOrvik));

        // A fresh settings store: a plain background and no rotation axis.
        const QString sConfig = Path("config");
        QVERIFY(QDir().mkpath(sConfig + "/runtime"));
        QFile::setPermissions(sConfig + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        {
            CPreferences qPreferences;
            for (const char* sKey : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
                qPreferences.SetColor(sKey, s_qBackground, QColor());
            qPreferences.SetInt("Display.RotationAxisVisibility", 0, -1);
            QSettings qStore(sConfig + "/Tamrel/Orvik.conf", QSettings::IniFormat);
            qStore.setValue("data", qPreferences.Serialize());
        }
        QProcessEnvironment qEnvironment = QProcessEnvironment::systemEnvironment();
        qEnvironment.insert("QT_QPA_PLATFORM", "xcb");
        qEnvironment.insert("XDG_CONFIG_HOME", sConfig);
        qEnvironment.insert("XDG_RUNTIME_DIR", sConfig + "/runtime");
        QProcess qOrvik;
        qOrvik.setProcessEnvironment(qEnvironment);
        qOrvik.start(sOrvik, {sFile});
        QVERIFY(qOrvik.waitForStarted(10000));
        auto fStop = qScopeGuard([&] {
            qOrvik.kill();
            qOrvik.waitForFinished(5000);
        });

        QString sWindow;
        QElapsedTimer qClock;
        qClock.start();
        while (sWindow.isEmpty() && qClock.elapsed() < 60000 && qOrvik.state() == QProcess::Running) {
            QProcess qSearch;
            qSearch.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(qOrvik.processId()),
                                      "--name", "^Orvik 2026"});
            qSearch.waitForFinished(10000);
            sWindow = QString::fromUtf8(qSearch.readAllStandardOutput()).trimmed().section('\n', 0, 0);
            if (sWindow.isEmpty())
                QTest::qWait(200);
        }
        QVERIFY2(!sWindow.isEmpty(), qPrintable("no main window: " + qOrvik.readAllStandardError()));

        // The window's pixels as the X server holds them, read by this test
        // program started again as an X client. The view is the largest area
        // of background colour; its middle must show the block.
        int nDrawn = 0;
        QString sReport;
        for (int nTry = 0; nTry < 40 && nDrawn < 30; ++nTry) {
            QTest::qWait(250);
            const QString sShot = Path("shot.png");
            QFile::remove(sShot);
            QProcess qGrab;
            QProcessEnvironment qGrabEnvironment = qEnvironment;
            qGrab.setProcessEnvironment(qGrabEnvironment);
            qGrab.start(QCoreApplication::applicationFilePath(), {"--grab-window", sWindow, sShot});
            qGrab.waitForFinished(20000);
            const QImage qShot(sShot);
            if (qShot.isNull())
                continue;
            // Rows and columns with many background pixels: dark text
            // elsewhere in the window has a few of that colour too.
            QVector<int> qRows(qShot.height()), qColumns(qShot.width());
            for (int y = 0; y < qShot.height(); ++y)
                for (int x = 0; x < qShot.width(); ++x)
                    if (Same(qShot.pixel(x, y), s_qBackground.rgb())) {
                        ++qRows[y];
                        ++qColumns[x];
                    }
            QRect qView;
            for (int y = 0; y < qShot.height(); ++y)
                if (qRows[y] > 100)
                    qView |= QRect(qView.isNull() ? 0 : qView.left(), y, 1, 1);
            int nLeft = -1, nRight = -1;
            for (int x = 0; x < qShot.width(); ++x)
                if (qColumns[x] > 100) {
                    nRight = x;
                    if (nLeft < 0)
                        nLeft = x;
                }
            qView.setLeft(nLeft);
            qView.setRight(nRight);
            if (qView.width() < 100 || qView.height() < 100) {
                sReport = "no view area of the background colour";
                continue;
            }
            // Clear of the view's corner buttons; an empty view has nothing here.
            const QRect qMiddle = qView.adjusted(qView.width() / 8, qView.height() / 8, -qView.width() / 8,
                                                 -qView.height() / 8);
            nDrawn = 0;
            for (int y = qMiddle.top(); y <= qMiddle.bottom(); ++y)
                for (int x = qMiddle.left(); x <= qMiddle.right(); ++x)
                    if (!Same(qShot.pixel(x, y), s_qBackground.rgb()))
                        ++nDrawn;
            sReport = QString("%1 drawn pixels in the middle of the view").arg(nDrawn);
        }
        QVERIFY2(nDrawn >= 30, qPrintable(sReport));
    }
};

int main(int argc, char** argv)
{
    // Started again by the test to read an X window's pixels into a file.
    if (argc == 4 && std::strcmp(argv[1], "--grab-window") == 0) {
        QGuiApplication qApplication(argc, argv);
        const QImage qShot =
            QGuiApplication::primaryScreen()->grabWindow(WId(QString(argv[2]).toULongLong())).toImage();
        return qShot.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    return RunStartupGlTest<TestPlot3DEndToEnd>(argc, argv);
}

#include "tst_plot3dendtoend.moc"
