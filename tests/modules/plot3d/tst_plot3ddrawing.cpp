// A PLOT3D simulation drawn in a real 3-D view: a grid and a Q file that
// gfortran writes at run time are read through the module's data dialog
// (scripted), with the start-up services installed as the program installs
// them; the view renders under Xvfb and the pixels read back show the
// block's face outlines on the grid's edges, its shaded faces where the grid
// lies and the background elsewhere, and follow the block when it is moved.
// Exits 77 without a GL context.
#include "app/startup.h"
#include "core/item.h"
#include "core/preferences.h"
#include "grid/blockgridaccess.h"
#include "grid/gridmanager.h"
#include "grid/plot3dfileset.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/shadermanager.h"
#include "render/viewer/viewerservices.h"
#include "simulation/block.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "support/offscreengl.h"
#include "support/pixelmatch.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cfloat>
#include <cstdio>
#include <memory>

namespace {

// One block of 5 x 5 x 2 nodes filling x, y in [-1, 1] at z = 0 and 0.1,
// single precision; a Q file of that grid. Framed records, native order.
const char* const s_szGenerator = R"(
program gen
  implicit none
  integer, parameter :: ni = 5, nj = 5, nk = 2
  real :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = -1.0 + 0.5 * (i - 1)
        y(i, j, k) = -1.0 + 0.5 * (j - 1)
        z(i, j, k) = 0.1 * (k - 1)
      end do
    end do
  end do
  open(10, file='box.xyz', form='unformatted', access='sequential')
  write(10) 1
  write(10) ni, nj, nk
  write(10) x, y, z
  close(10)
  q = 1.0
  open(11, file='box.q', form='unformatted', access='sequential')
  write(11) 1
  write(11) ni, nj, nk
  write(11) 0.5, 0.0, 1.0e6, 0.0
  write(11) q
  close(11)
end program
)";


constexpr qint64 s_nView = 1;
constexpr int Size = 128;
const QColor Background(40, 40, 40);

bool IsBackground(QRgb c)
{
    return qAbs(qRed(c) - Background.red()) <= 3 && qAbs(qGreen(c) - Background.green()) <= 3 &&
           qAbs(qBlue(c) - Background.blue()) <= 3;
}

QString Text(QRgb c)
{
    return QString("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace

class TestPlot3DDrawing : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    std::unique_ptr<COglViewer> m_pViewer;
    CPlot3DSimulation* m_pSimulation = nullptr;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    QImage Frame()
    {
        COpenGLDrawer* pDrawer = m_pViewer->GetDrawer();
        pDrawer->Redraw(true);
        return pDrawer->grabFramebuffer();
    }

    // The view looking down z at the square [-dHalf, dHalf]^2.
    void Look(double dHalf)
    {
        COpenGLDrawer* pDrawer = m_pViewer->GetDrawer();
        pDrawer->SetViewMatrix(QMatrix4x4());
        pDrawer->FitBox(DVector3D(-dHalf, -dHalf, -1.0), DVector3D(dHalf, dHalf, 1.0));
    }

    // The pixel where a point of the plane z = 0.05 lands in the last frame.
    QPoint Pixel(const QImage& q, double x, double y) const
    {
        const COpenGLDrawer* pDrawer = m_pViewer->GetDrawer();
        const QVector3D v = (pDrawer->GetProjectionMatrix() * pDrawer->GetViewMatrix()).map(QVector3D(x, y, 0.05f));
        return QPoint(int((v.x() + 1.0f) * 0.5f * q.width()), int((1.0f - v.y()) * 0.5f * q.height()));
    }

    // A pixel within one of the point's shows the surface (a line).
    void ExpectNear(const QImage& q, double x, double y)
    {
        const QPoint p = Pixel(q, x, y);
        bool bFound = false;
        for (int dy = -1; dy <= 1 && !bFound; ++dy)
            for (int dx = -1; dx <= 1 && !bFound; ++dx)
                bFound = q.rect().contains(p + QPoint(dx, dy)) && !IsBackground(q.pixel(p + QPoint(dx, dy)));
        QVERIFY2(bFound, qPrintable(QString("no line near (%1, %2)").arg(x).arg(y)));
    }

    // Whether the point shows the surface (true) or the background.
    void Expect(const QImage& q, double x, double y, bool bSurface)
    {
        const QPoint p = Pixel(q, x, y);
        QVERIFY2(q.rect().contains(p), qPrintable(QString("(%1, %2) lies outside").arg(x).arg(y)));
        const QRgb c = q.pixel(p);
        QVERIFY2(IsBackground(c) != bSurface, qPrintable(QString("(%1, %2) at pixel (%3, %4): %5")
                                                             .arg(x).arg(y).arg(p.x()).arg(p.y()).arg(Text(c))));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szGenerator, &sError), qPrintable(sError));

        ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };
        PixelMatch::PlainScene(Background);

        CShaderManager::Instance()->CreatePrograms();
        m_pViewer.reset(new COglViewer(s_nView, 1, 1, true));
        m_pViewer->resize(Size, Size);
        m_pViewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pViewer.get()));
    }

    void blocksOfTheDialogAreDrawn()
    {
        CScriptedPrompt qPrompt;
        SPlot3DDataChoice sChoice;
        sChoice.m_bAccepted = true;
        CDataPack qGrid = ReadPlot3DFileSetInfo(Path("box.xyz"));
        qGrid.SetIntVector("FileIndexList", {0}, {});
        sChoice.m_qGridFilePacks << qGrid;
        sChoice.m_qQFilePacks << ReadPlot3DFileSetInfo(Path("box.q"));
        CPlot3DSimulation::SetDataChooser([sChoice](const SPlot3DDataRequest&) { return sChoice; });

        m_pSimulation = new CPlot3DSimulation();
        CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nView);
        QVERIFY(m_pSimulation->ReadDataWithDialog());
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        const QVector<CItem*> qBlocks = m_pSimulation->GetBlockItems();
        QCOMPARE(qBlocks.size(), 1);

        // The block reaches its (single precision) grid through the
        // installed access.
        QCOMPARE(qBlocks[0]->GetPointCount(), qint64(50));
        QCOMPARE(qBlocks[0]->GetCellCount(), qint64(16));

        // The block's faces are drawables of the view.
        QVERIFY(!CDrawableManager::Instance()->GetDrawables(s_nView, m_pSimulation->GetId()).isEmpty());

        // Looking at [-2, 2]^2. The faces first show their outlines: the
        // square's edges, not its inside.
        Look(2.0);
        QImage q = Frame();
        QVERIFY(!q.isNull());
        for (double y : {-0.5, 0.5}) {
            ExpectNear(q, -1.0, y);
            ExpectNear(q, 1.0, y);
            ExpectNear(q, y, -1.0);
            ExpectNear(q, y, 1.0);
        }
        Expect(q, -0.5, -0.4, false);
        Expect(q, 0.3, 0.6, false);

        // Shaded, the block's square [-1, 1]^2 shows the surface, the rest
        // the background.
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(s_nView, m_pSimulation->GetId()))
            p->SetDisplayType(2);
        q = Frame();
        for (double x : {-0.8, 0.0, 0.8})
            for (double y : {-0.8, 0.0, 0.8})
                Expect(q, x, y, true);
        for (double x : {-1.6, 1.6})
            for (double y : {-1.6, 0.0, 1.6}) {
                Expect(q, x, y, false);
                Expect(q, y, x, false);
            }
    }

    void movedBlockIsDrawnWhereItWent()
    {
        QVERIFY(m_pSimulation);
        CItem* pBlock = m_pSimulation->GetBlockItems().value(0);
        QVERIFY(pBlock);
        STransform sShift;
        sShift.m_dMatrix.Translate(DVector3D(1.5, 0.0, 0.0));
        sShift.Refresh();
        pBlock->SetTransform(sShift, false);
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(s_nView, m_pSimulation->GetId()))
            p->Invalidate();
        Look(3.0);
        const QImage q = Frame();
        // The block now spans x in [0.5, 2.5].
        Expect(q, -0.8, 0.0, false);
        Expect(q, 0.0, 0.0, false);
        Expect(q, 1.0, 0.0, true);
        Expect(q, 2.3, 0.5, true);
    }

    void cleanupTestCase()
    {
        if (m_pSimulation)
            CSimulationManager::Instance()->DiscardSimulation(m_pSimulation->GetId());
        m_pViewer.reset();
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::BuildProcessObjects();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QSurfaceFormat qFormat = Startup::DefaultSurfaceFormat();
    qFormat.setSamples(0);
    qFormat.setOption(QSurfaceFormat::DebugContext, false);
    QSurfaceFormat::setDefaultFormat(qFormat);
    QApplication qApplication(argc, argv);
        if (!OffscreenGl::HasDefaultContext())
        return TestEnv::SkipExitCode;
    TestPlot3DDrawing qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_plot3ddrawing.moc"
