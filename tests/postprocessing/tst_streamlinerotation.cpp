// Streamlines of a rigid rotation about z with a steady rise, u = -y, v = x,
// w = 0.2, in a PLOT3D block that gfortran writes (a linear field, so the
// velocity inside every cell is exact): traced from the Streamline dock in
// the real main window, each line keeps its seed's distance from the axis
// within 0.5 % over more than a full turn, and the drawn line lies within 2
// pixels of the line vtkStreamTracer traces through the same nodes, and
// follows it all along; the same on a grid stretched in x and y (still
// exact: the cells are boxes). Exits 77 without gfortran, VTK or a GL
// context.
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/streamlinedatadock.h"
#include "render/drawable/multiline.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/plot3drecords.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/streamlinewindow.h"
#include "support/testenv.h"
#include "support/windowpixels.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// 21 x 21 x 21 nodes over [-1, 1] x [-1, 1] x [0, 2].
const char* const s_szGenerator = R"(
program rotation
  implicit none
  integer, parameter :: ni = 21, nj = 21, nk = 21
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  real(8) :: sx(ni, nj, nk), sy(ni, nj, nk), sq(ni, nj, nk, 5)
  real(8), parameter :: pi = 3.14159265358979323846d0
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = -1.0d0 + 0.1d0 * (i - 1)
        y(i, j, k) = -1.0d0 + 0.1d0 * (j - 1)
        z(i, j, k) = 0.1d0 * (k - 1)
        q(i, j, k, 1) = 1.0d0
        q(i, j, k, 2) = -y(i, j, k)
        q(i, j, k, 3) = x(i, j, k)
        q(i, j, k, 4) = 0.2d0
        q(i, j, k, 5) = 2.5d0 + 0.5d0 * (x(i, j, k)**2 + y(i, j, k)**2 + 0.04d0)
        sx(i, j, k) = x(i, j, k) + 0.05d0 * sin(pi * (i - 1) / 20.0d0)
        sy(i, j, k) = y(i, j, k) + 0.05d0 * sin(pi * (j - 1) / 20.0d0)
        sq(i, j, k, :) = q(i, j, k, :)
        sq(i, j, k, 2) = -sy(i, j, k)
        sq(i, j, k, 3) = sx(i, j, k)
        sq(i, j, k, 5) = 2.5d0 + 0.5d0 * (sx(i, j, k)**2 + sy(i, j, k)**2 + 0.04d0)
      end do
    end do
  end do
  call writeq('rotation.q', q)
  call writexyz('rotation.xyz', x, y, z)
  call writeq('stretched.q', sq)
  call writexyz('stretched.xyz', sx, sy, z)
)";

// vtkStreamTracer on the same nodes and velocities, fourth-order
// Runge-Kutta both ways from each seed (arguments: output file, "uniform" or
// "stretched", then x y z of every seed); one line of "x y z" per point, a
// blank line between lines.
const char* const s_szVtkScript = R"(
import sys
import numpy as np
import vtk
from vtk.util import numpy_support as ns

out = sys.argv[1]
stretched = sys.argv[2] == 'stretched'
seeds = [float(v) for v in sys.argv[3:]]
n = 21
k, j, i = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing='ij')
x = -1.0 + 0.1 * i.ravel()
y = -1.0 + 0.1 * j.ravel()
z = 0.1 * k.ravel()
if stretched:
    x = x + 0.05 * np.sin(np.pi * i.ravel() / 20.0)
    y = y + 0.05 * np.sin(np.pi * j.ravel() / 20.0)
    data = vtk.vtkStructuredGrid()
    data.SetDimensions(n, n, n)
    points = vtk.vtkPoints()
    points.SetData(ns.numpy_to_vtk(np.ascontiguousarray(np.stack([x, y, z], axis=1)), deep=1))
    data.SetPoints(points)
else:
    data = vtk.vtkImageData()
    data.SetDimensions(n, n, n)
    data.SetOrigin(-1.0, -1.0, 0.0)
    data.SetSpacing(0.1, 0.1, 0.1)
v = np.stack([-y, x, np.full(x.shape, 0.2)], axis=1)
a = ns.numpy_to_vtk(np.ascontiguousarray(v), deep=1)
a.SetName('V')
data.GetPointData().SetVectors(a)
points = vtk.vtkPoints()
for s in range(0, len(seeds), 3):
    points.InsertNextPoint(seeds[s], seeds[s + 1], seeds[s + 2])
source = vtk.vtkPolyData()
source.SetPoints(points)
tracer = vtk.vtkStreamTracer()
tracer.SetInputData(data)
tracer.SetSourceData(source)
tracer.SetIntegratorTypeToRungeKutta4()
tracer.SetIntegrationDirectionToBoth()
tracer.SetIntegrationStepUnit(2)
tracer.SetInitialIntegrationStep(0.1)
tracer.SetMaximumPropagation(100.0)
tracer.SetMaximumNumberOfSteps(100000)
tracer.SetTerminalSpeed(1e-12)
tracer.Update()
lines = tracer.GetOutput()
with open(out, 'w') as f:
    cells = lines.GetLines()
    cells.InitTraversal()
    ids = vtk.vtkIdList()
    while cells.GetNextCell(ids):
        for m in range(ids.GetNumberOfIds()):
            p = lines.GetPoint(ids.GetId(m))
            f.write('%.17g %.17g %.17g\n' % p)
        f.write('\n')
)";

// The system's Python, which has Debian's VTK.
const char* const s_szPython = "/usr/bin/python3";

bool VtkAvailable()
{
    QProcess q;
    q.start(s_szPython, {"-c", "import vtk"});
    return q.waitForFinished(60000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
}

// The lines of the VTK output file; empty when it cannot be read.
QVector<QVector<DVector3D>> ReadLines(const QString& sPath)
{
    QVector<QVector<DVector3D>> q;
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return q;
    QVector<DVector3D> qLine;
    for (const QByteArray& qRow : qFile.readAll().split('\n')) {
        const QList<QByteArray> qParts = qRow.simplified().split(' ');
        if (qParts.size() == 3) {
            qLine << DVector3D(qParts[0].toDouble(), qParts[1].toDouble(), qParts[2].toDouble());
        } else if (!qLine.isEmpty()) {
            q << qLine;
            qLine.clear();
        }
    }
    if (!qLine.isEmpty())
        q << qLine;
    return q;
}

} // namespace

class TestStreamlineRotation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    std::unique_ptr<CMainWindow> m_pWindow;
    CScriptedPrompt m_qPrompt;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    // Where a world point lands in the frame, in fractional pixels.
    QPointF Pixel(const DVector3D& d) const { return StreamlineWindow::Pixel(*m_pWindow, d); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), Plot3DRecords::WithQWriter(s_szGenerator).constData(), &sError),
                 qPrintable(sError));
        m_pWindow = WindowPixels::NewWindow(1100, 800);
        QVERIFY(m_pWindow);
    }
    void cleanupTestCase()
    {
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void rotationKeepsItsRadius_data()
    {
        QTest::addColumn<QString>("sCase");
        QTest::newRow("uniform") << "rotation";
        QTest::newRow("stretched") << "stretched";
    }
    void rotationKeepsItsRadius()
    {
        QFETCH(QString, sCase);
        WindowPixels::DiscardSimulations();
        CPlot3DSimulation* pSimulation =
            WindowPixels::OpenPlot3D(*m_pWindow, {Path(sCase + ".xyz"), Path(sCase + ".q")});
        QVERIFY2(pSimulation, qPrintable(m_qPrompt.m_qMessages.join('\n')));
        // The block hidden: only the lines (and their seeds) are drawn.
        WindowPixels::Select(*m_pWindow, {Plot3DWindow::Block(*m_pWindow, pSimulation)});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Hide"));
        WindowPixels::Select(*m_pWindow, {});
        CStreamlineSelectable* pStreamline = StreamlineWindow::NewStreamline(*m_pWindow, pSimulation);
        QVERIFY(pStreamline);
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        QVERIFY(pDock);
        QVERIFY(pDock->isVisible());
        // Two seeds on the x axis at z = 0.5: x = 0.5 and 0.75.
        StreamlineWindow::AddSegmentSeeds(*pDock, DVector3D(0.5, 0, 0.5), DVector3D(0.75, 0, 0.5), 2);
        const QVector<DVector3D> qSeeds = pStreamline->GetSeedPoints();
        QCOMPARE(qSeeds.size(), 2);
        QCOMPARE(qSeeds[0], DVector3D(0.5, 0.0, 0.5));
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        QVERIFY2(m_qPrompt.m_qMessages.isEmpty(), qPrintable(m_qPrompt.m_qMessages.join('\n')));

        // Each line keeps its seed's radius, over more than a full turn.
        const SLineList& qLines = pStreamline->GetStreamlineDrawable()->GetLines();
        QCOMPARE(qLines.size(), 2);
        for (int n = 0; n < 2; ++n) {
            const double dRadius = std::hypot(qSeeds[n].x, qSeeds[n].y);
            double dTurned = 0.0, dWorst = 0.0;
            for (int m = 0; m < qLines[n].size(); ++m) {
                const DVector3D& d = qLines[n][m].first;
                dWorst = std::max(dWorst, std::fabs(std::hypot(d.x, d.y) - dRadius));
                if (m > 0) {
                    const DVector3D& e = qLines[n][m - 1].first;
                    dTurned += std::remainder(std::atan2(d.y, d.x) - std::atan2(e.y, e.x), 2.0 * M_PI);
                }
            }
            QVERIFY2(std::fabs(dTurned) > 2.0 * M_PI, qPrintable(QString("line %1 turns %2").arg(n).arg(dTurned)));
            QVERIFY2(dWorst <= 0.005 * dRadius,
                     qPrintable(QString("line %1: radius off by %2 of %3").arg(n).arg(dWorst).arg(dRadius)));
        }

        // VTK's lines from the same seeds.
        if (!VtkAvailable())
            QSKIP("python3 with vtk is not installed");
        QFile qScript(Path("trace.py"));
        QVERIFY(qScript.open(QIODevice::WriteOnly) && qScript.write(s_szVtkScript) > 0);
        qScript.close();
        QStringList qArguments{qScript.fileName(), Path("vtk.txt"), sCase == "rotation" ? "uniform" : "stretched"};
        for (const DVector3D& d : qSeeds)
            qArguments << QString::number(d.x, 'g', 17) << QString::number(d.y, 'g', 17)
                       << QString::number(d.z, 'g', 17);
        QString sError;
        QVERIFY2(TestEnv::RunTool(m_qDir.path(), s_szPython, qArguments, &sError), qPrintable(sError));
        const QVector<QVector<DVector3D>> qVtk = ReadLines(Path("vtk.txt"));
        QVERIFY(!qVtk.isEmpty());

        // Looking down z at the turns; the lines seen from the side would
        // overlap less but tell the same.
        // The dock closed, as a user does to see the view whole.
        pDock->close();
        QCoreApplication::processEvents();
        const QImage qImage = WindowPixels::RenderBox(*m_pWindow, DVector3D(-1, -1, 0), DVector3D(1, 1, 2));
        if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
            qImage.save("/tmp/streamlinerotation.png");
        QVector<QPair<QPointF, QPointF>> qSegments;
        for (const QVector<DVector3D>& l : qVtk)
            for (int m = 1; m < l.size(); ++m)
                qSegments << qMakePair(Pixel(l[m - 1]), Pixel(l[m]));
        QVector<QPointF> qSeedPixels;
        for (const DVector3D& d : qSeeds)
            qSeedPixels << Pixel(d);
        // Every pixel of the lines (away from the seed marks) within a pixel
        // of VTK's line (its centre up to half a diagonal further).
        int nDrawn = 0;
        const int nAway = StreamlineWindow::PixelsAway(qImage, qSegments, 1.0 + M_SQRT1_2, &nDrawn, qSeedPixels, 12.0);
        QVERIFY2(nDrawn > 500, qPrintable(QString("%1 pixels drawn").arg(nDrawn)));
        QVERIFY2(nAway == 0, qPrintable(QString("%1 of %2 drawn pixels further than 1 px from VTK's line")
                                            .arg(nAway)
                                            .arg(nDrawn)));
        // And VTK's line is drawn all along: a drawn pixel within 2 pixels
        // of each of its points inside the frame.
        int nMissed = 0, nPoints = 0;
        for (const QVector<DVector3D>& l : qVtk)
            for (const DVector3D& d : l) {
                const QPointF p = Pixel(d);
                if (!qImage.rect().adjusted(2, 2, -2, -2).contains(p.toPoint()))
                    continue;
                ++nPoints;
                nMissed += StreamlineWindow::DrawnAround(qImage, p, 2) ? 0 : 1;
            }
        QVERIFY(nPoints > 100);
        QVERIFY2(nMissed == 0, qPrintable(QString("%1 of VTK's %2 points with no line drawn within 2 px")
                                              .arg(nMissed)
                                              .arg(nPoints)));
    }
};

int main(int argc, char** argv)
{
    if (QStandardPaths::findExecutable("gfortran").isEmpty()) {
        fprintf(stderr, "gfortran is not installed\n");
        return TestEnv::SkipExitCode;
    }
    return RunStartupGlTest<TestStreamlineRotation>(argc, argv);
}

#include "tst_streamlinerotation.moc"
