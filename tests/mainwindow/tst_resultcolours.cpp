// Results in colour in the real main window, judged by the pixels a user
// sees: a grid and a Q file that gfortran writes at run time are opened
// through the PLOT3D data dialog (and analysed as a Kovra run), and every
// way of colouring by a scalar (a shaded block by R, P[Q] and M[Q], contour
// lines, an iso-surface of one variable coloured by another, a coordinate
// surface, streamlines seeded in their dock, vectors) shows at known grid
// points the colour that the colour table gives the value computed here
// from the files; the legend's ends are the table's. Every test runs through
// both drawing paths (display lists and buffers); a threshold chosen before
// it is ticked hides the cells out of range, and the two paths draw the same
// shaded, contour and wireframe pictures. Exits 77 without a GL context.
#include "core/item.h"
#include "core/nametables.h"
#include "core/preferences.h"
#include "core/threadpool.h"
#include "docks/coordinatesurfacedatadock.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/isosurfacedatadock.h"
#include "postprocessing/streamlinedatadock.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/multiline.h"
#include "render/drawable/surface.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/streamlineselectable.h"
#include "render/viewer/annotationcolormap.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/variablemanager.h"
#include "support/colourboxprogram.h"
#include "support/glstartup.h"
#include "support/kovrastandin.h"
#include "support/plot3drecords.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/windowpixels.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The coloured box of the window tests (support/colourboxprogram.h).
const char* const s_szGenerator = ColourBoxProgram();

// The top of the block.
constexpr double TopZ = 1.0;

// A block of ni x nj x 2 unit cells, x = i - 1, y = j - 1, z = (k - 1) / 2,
// its density 1 + x / d: "<name>.xyz", "<name>.q".
QByteArray LinearDensityBlock(const char* szName, int ni, int nj, double d)
{
    return QString(R"(
program block
  implicit none
  integer, parameter :: ni = %2, nj = %3, nk = 2
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = dble(i - 1)
        y(i, j, k) = dble(j - 1)
        z(i, j, k) = 0.5d0 * (k - 1)
        q(i, j, k, 1) = 1.0d0 + x(i, j, k) / %4d0
        q(i, j, k, 2) = 0.1d0
        q(i, j, k, 3) = 0.0d0
        q(i, j, k, 4) = 0.0d0
        q(i, j, k, 5) = 2.5d0
      end do
    end do
  end do
  call writeq('%1.q', q)
  call writexyz('%1.xyz', x, y, z)
)")
        .arg(szName)
        .arg(ni)
        .arg(nj)
        .arg(d, 0, 'f', 1)
        .toLatin1();
}

// A wide block of 300 x 230 x 2 nodes, its density 1 + x / 250: a top face
// large enough that its first shaded frame comes before its display list is
// compiled.
QByteArray WideGenerator()
{
    return LinearDensityBlock("wide", 300, 230, 250.0);
}

// A plate of 11 x 3 x 2 nodes, its density 1 + x / 10.
QByteArray PlateGenerator()
{
    return LinearDensityBlock("plate", 11, 3, 10.0);
}

// A Kovra run of the same grid and Q file: the one zone "za" of the grid
// file, its nodes written at step 100.
const char* const s_szKovraLog = R"( KOVRA solver log
##### Execution #####
# Execution H-hour: 2026-11-04 07:00:00
###### boundary conditions and grid topology ######
# zone za
# zone size: 6 x 5 x 3
# grid file: grid.x:1
# Imin; j=1,5; k=1,3; noslip
#############
###### Out ######
# p3d : global_n ; node ; do.overwrite ; a ; b ; c ; end
#   zone: za ; i = 1,6 ; j = 1,5 ; k = 1,3
#############
  iter    100   residual 1.0e-06
)";

// What rectangle picks of nSize pixels every nStep pixels over the view
// answer (the status texts of each), through the pick index or the walk.
// The index's threshold goes back to its default with the scope's end.
struct SPickGrid
{
    ~SPickGrid() { COpenGLDrawer::SetPickIndexFrom(); }
    QStringList Picks(COpenGLDrawer* pDrawer, bool bIndex, int nStep, int nSize) const
    {
        COpenGLDrawer::SetPickIndexFrom(bIndex ? 1 : std::numeric_limits<int>::max());
        QStringList q;
        for (int y = 0; y < pDrawer->height(); y += nStep)
            for (int x = 0; x < pDrawer->width(); x += nStep) {
                QStringList qAt;
                for (ISelectable* s : pDrawer->PickSelectablesInRect(QPoint(x, y), QPoint(x + nSize, y + nSize)))
                    qAt << s->GetStatusbarString();
                q << qAt.join('|');
            }
        return q;
    }
    // The points a point pick (what the pointer shows in point-information
    // mode) finds there, with their drawable's label.
    QStringList PointPicks(COpenGLDrawer* pDrawer, bool bIndex, int nStep, int nSize) const
    {
        COpenGLDrawer::SetPickIndexFrom(bIndex ? 1 : std::numeric_limits<int>::max());
        QStringList q;
        for (int y = 0; y < pDrawer->height(); y += nStep)
            for (int x = 0; x < pDrawer->width(); x += nStep) {
                pDrawer->PickPoint(QRect(QPoint(x, y), QPoint(x + nSize, y + nSize)));
                const DVector3D& d = pDrawer->GetPickPosition();
                q << (pDrawer->IsPointPicked() ? QString("%1 %2 %3").arg(d.x).arg(d.y).arg(d.z) : QString());
            }
        return q;
    }
};

} // namespace

class TestResultColours : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    // The Q file the block shows.
    Plot3DRecords::SQBlock m_sQ;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    ISimulation* Active() const
    {
        return CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId());
    }

    // The quantity at a node, from the Q file.
    double At(const QString& sName, int i, int j, int k) const
    {
        return Plot3DRecords::FlowAt(m_sQ, m_sQ.Node(i, j, k))[sName];
    }
    // The quantity at a point of the block, trilinear between the nodes of
    // the cell that holds it, as a surface through the cell shows it.
    double At(const QString& sName, const DVector3D& d) const
    {
        const double a[3] = {d.x, d.y, 2.0 * d.z};
        const int n[3] = {m_sQ.ni, m_sQ.nj, m_sQ.nk};
        int c[3];
        double f[3];
        for (int m = 0; m < 3; ++m) {
            c[m] = std::clamp(int(std::floor(a[m])), 0, n[m] - 2);
            f[m] = std::clamp(a[m] - c[m], 0.0, 1.0);
        }
        double dSum = 0.0;
        for (int nCorner = 0; nCorner < 8; ++nCorner) {
            double w = 1.0;
            int ijk[3];
            for (int m = 0; m < 3; ++m) {
                const int b = (nCorner >> m) & 1;
                w *= b ? f[m] : 1.0 - f[m];
                ijk[m] = c[m] + b + 1;
            }
            if (w > 0.0)
                dSum += w * At(sName, ijk[0], ijk[1], ijk[2]);
        }
        return dSum;
    }
    // The quantity at a point of the block as a line through it reads it:
    // the mean of the values of the 3 x 3 x 3 nodes around the lowest corner
    // of the cell that holds the point, each weighted by the inverse of its
    // distance from the point.
    double AlongLine(const QString& sName, const DVector3D& d) const
    {
        const double a[3] = {d.x, d.y, 2.0 * d.z};
        const int n[3] = {m_sQ.ni, m_sQ.nj, m_sQ.nk};
        int c[3];
        for (int m = 0; m < 3; ++m)
            c[m] = std::clamp(int(std::floor(a[m])), 0, n[m] - 2) + 1;
        double dSum = 0.0, dWeights = 0.0;
        for (int k = std::max(1, c[2] - 1); k <= std::min(n[2], c[2] + 1); ++k)
            for (int j = std::max(1, c[1] - 1); j <= std::min(n[1], c[1] + 1); ++j)
                for (int i = std::max(1, c[0] - 1); i <= std::min(n[0], c[0] + 1); ++i) {
                    const double dDistance = (d - ColourBoxNode(i, j, k)).Length();
                    if (dDistance <= 0.0)
                        return At(sName, c[0], c[1], c[2]);
                    dSum += At(sName, i, j, k) / dDistance;
                    dWeights += 1.0 / dDistance;
                }
        return dSum / dWeights;
    }
    // The quantity's range over the block's nodes.
    QPair<double, double> Range(const QString& sName) const
    {
        double lo = 1e300, hi = -1e300;
        for (int n = 0; n < m_sQ.Count(); ++n) {
            const double v = Plot3DRecords::FlowAt(m_sQ, n)[sName];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return qMakePair(lo, hi);
    }

    // The active view looking down z at the whole block, rendered.
    QImage Frame() const
    {
        const QImage q = WindowPixels::RenderBox(*m_pWindow, DVector3D(-0.5, -0.5, -0.5), DVector3D(5.5, 4.5, 1.5));
        if (!q.isNull() && qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
            q.save(QString("/tmp/resultcolours-%1.png").arg(QTest::currentTestFunction()));
        return q;
    }

    // Whether the pixel at (or next to) the world point has the colour of
    // the value on the range; a failure says what was found.
    // With bSmooth the pixel may be the colour over the background, as a
    // smoothed line covers it.
    bool Expect(const QImage& qImage, const DVector3D& d, double dValue, const QPair<double, double>& qRange,
                bool bSmooth = false)
    {
        const QPoint qPoint = WindowPixels::Project(*m_pWindow, d);
        const QColor qExpected = WindowPixels::ColormapColor(dValue, qRange.first, qRange.second);
        if (!bSmooth && WindowPixels::NearAround(qImage, qPoint, qExpected, 1, 6))
            return true;
        for (int dy = -1; bSmooth && dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (qImage.valid(qPoint + QPoint(dx, dy))
                    && WindowPixels::NearOver(qImage.pixel(qPoint + QPoint(dx, dy)), qExpected,
                                              Plot3DWindow::Background(), 6))
                    return true;
        qWarning("at (%g, %g, %g), pixel (%d, %d): %s, expected %s for %g on [%g, %g]", d.x, d.y, d.z,
                 qPoint.x(), qPoint.y(), qPrintable(WindowPixels::Text(qImage.pixel(qPoint))),
                 qPrintable(WindowPixels::Text(qExpected.rgb())), dValue, qRange.first, qRange.second);
        return false;
    }

    // The legend of what is coloured, shown from the context menu: the one
    // legend the view paints, titled by the variable, the range's top at
    // the top of its bar in the table's last colour and its bottom in the
    // first.
    void ExpectLegend(const QList<ISelectable*>& qColoured, const QString& sName)
    {
        WindowPixels::Select(*m_pWindow, qColoured);
        QVERIFY(Run("Context > Show / Hide Legend"));
        WindowPixels::Select(*m_pWindow, {});
        const QImage qImage = Frame();
        const QList<CAnnotationColormap*> qLegends = WindowPixels::ShownLegends(*m_pWindow);
        QCOMPARE(qLegends.size(), 1);
        QCOMPARE(qLegends[0]->GetTitleText(), sName);
        const QRect qBar = qLegends[0]->GetBarRect();
        QVERIFY(!qBar.isEmpty());
        const double k = WindowPixels::ActiveDrawer(*m_pWindow)->devicePixelRatioF();
        const QPair<QColor, QColor> qEnds = WindowPixels::TableEnds();
        const QPoint qTop(int(k * qBar.center().x()), int(k * qBar.top()));
        const QPoint qBottom(int(k * qBar.center().x()), int(k * qBar.bottom()));
        QVERIFY2(WindowPixels::Near(qImage.pixel(qTop), qEnds.second, 6),
                 qPrintable(WindowPixels::Text(qImage.pixel(qTop)) + " at the top, expected "
                            + WindowPixels::Text(qEnds.second.rgb())));
        QVERIFY2(WindowPixels::Near(qImage.pixel(qBottom), qEnds.first, 6),
                 qPrintable(WindowPixels::Text(qImage.pixel(qBottom)) + " at the bottom, expected "
                            + WindowPixels::Text(qEnds.first.rgb())));
    }

    CPlot3DSimulation* Open()
    {
        return WindowPixels::OpenPlot3D(*m_pWindow, {Path("box.xyz"), Path("box.q")});
    }

    ISelectable* Block(CPlot3DSimulation* pSimulation) const { return Plot3DWindow::Block(*m_pWindow, pSimulation); }

    // The box opened, its block shaded by R and drawn, nothing selected;
    // null (with a warning of the messages) when anything failed.
    CPlot3DSimulation* OpenShadedByR()
    {
        CPlot3DSimulation* pSimulation = Open();
        if (!pSimulation) {
            qWarning("%s", qPrintable(m_pPrompt->m_qMessages.join('\n')));
            return nullptr;
        }
        const bool bShaded = WindowPixels::ShadeBy(*m_pWindow, Block(pSimulation), "R");
        Frame();
        return bShaded ? pSimulation : nullptr;
    }

    QList<ISelectable*> OfMask(qint64 nMask) const
    {
        return CSelectableManager::Instance()->GetSelectablesByMask(View(), m_pWindow->GetActiveSimulationId(), nMask,
                                                                    false);
    }

    // The command, or a failure that lists what the window offers.
    bool Run(const QString& sKey)
    {
        if (WindowPixels::Command(*m_pWindow, sKey))
            return true;
        qWarning("no enabled command \"%s\"", qPrintable(sKey));
        return false;
    }

    // The wide block (written on first use) opened, shaded by R, nothing
    // selected.
    void OpenWideShadedByR()
    {
        QString sError;
        if (!QFile::exists(Path("wide.q")))
            QVERIFY2(TestEnv::RunFortran(m_qDir.path(), Plot3DRecords::WithQWriter(WideGenerator().constData()).constData(),
                                         &sError),
                     qPrintable(sError));
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("wide.xyz"), Path("wide.q")});
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, Block(pSimulation), "R"));
    }

    // The block hidden, so that what is made from it shows alone.
    void HideBlock(CPlot3DSimulation* pSimulation)
    {
        WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
        QVERIFY(Run("Display > Hide"));
        WindowPixels::Select(*m_pWindow, {});
    }

    static void Type(QWidget* pDock, const char* szEdit, const QString& sText)
    {
        auto* pEdit = pDock->findChild<QLineEdit*>(szEdit);
        QVERIFY(pEdit);
        pEdit->setText(sText);
        emit pEdit->editingFinished();
    }

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, s_szGenerator);
        QVERIFY(m_pWindow);
        QCOMPARE(Plot3DRecords::ReadQ(Path("box.q")).Count(), 6 * 5 * 3);
    }

    void cleanupTestCase()
    {
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    // Every test through both drawing paths.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::newRow("display lists") << true;
        QTest::newRow("buffers") << false;
    }

    void init()
    {
        QFETCH_GLOBAL(bool, bLists);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        m_pPrompt = std::make_unique<CScriptedPrompt>();
        m_sQ = Plot3DRecords::ReadQ(Path("box.q"));
    }

    void cleanup()
    {
        WindowPixels::DiscardSimulations();
        m_pPrompt.reset();
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
    }

    // A threshold on R chosen in the tool bar while its box is unticked, then
    // ticked and limited to [1.3, 1.7] (R = 1 + 0.2 x: 1.5 <= x <= 3.5): the
    // shaded block shows only the part in range, the rest is background.
    void thresholdChosenThenTicked()
    {
        CPlot3DSimulation* pSimulation = Open();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
        QVERIFY(Run("Display > Shaded"));
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "R"));
        Frame();
        auto* pBox = m_pWindow->findChild<QCheckBox*>("m_pThresholdCB");
        auto* pMin = m_pWindow->findChild<QLineEdit*>("m_pMinThresholdE");
        auto* pMax = m_pWindow->findChild<QLineEdit*>("m_pMaxThresholdE");
        QVERIFY(pBox && pMin && pMax);
        QCOMPARE(pBox->checkState(), Qt::Unchecked);
        m_pPrompt->m_qDialogRunners << WindowPixels::PickVariable("R");
        QAction* pBrowse = m_pWindow->GetAction("Browse.Threshold");
        QVERIFY(pBrowse && pBrowse->isEnabled());
        pBrowse->trigger();
        QVERIFY(m_pPrompt->m_qDialogRunners.isEmpty());
        QCOMPARE(m_pWindow->findChild<QLineEdit*>("m_pThresholdVariableE")->text(), QString("R"));
        // Unticked, the whole block shows.
        const QPair<double, double> qRange = Range("R");
        QImage qImage = Frame();
        QVERIFY(Expect(qImage, DVector3D(0.5, 2.0, TopZ), At("R", DVector3D(0.5, 2.0, TopZ)), qRange));
        pBox->click();
        QCOMPARE(pBox->checkState(), Qt::Checked);
        pMin->setText("1.3");
        emit pMin->editingFinished();
        pMax->setText("1.7");
        emit pMax->editingFinished();
        WindowPixels::Select(*m_pWindow, {});
        qImage = Frame();
        for (double x : {2.0, 2.5, 3.0})
            QVERIFY(Expect(qImage, DVector3D(x, 2.0, TopZ), At("R", DVector3D(x, 2.0, TopZ)), qRange));
        for (double x : {0.25, 0.75, 1.25, 3.75, 4.25, 4.75}) {
            const QPoint q = WindowPixels::Project(*m_pWindow, DVector3D(x, 2.0, TopZ));
            QVERIFY2(Plot3DWindow::IsBackground(qImage.pixel(q)),
                     qPrintable(QString("x = %1: %2").arg(x).arg(WindowPixels::Text(qImage.pixel(q)))));
        }
        // Unticked again: all of it.
        WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
        pBox->click();
        QCOMPARE(pBox->checkState(), Qt::Unchecked);
        WindowPixels::Select(*m_pWindow, {});
        qImage = Frame();
        QVERIFY(Expect(qImage, DVector3D(0.5, 2.0, TopZ), At("R", DVector3D(0.5, 2.0, TopZ)), qRange));
    }

    // The block shaded, as contours and as wireframe, each drawn through
    // display lists and through buffers: the same picture.
    void listsAndBuffersDrawAlike()
    {
        QFETCH_GLOBAL(bool, bLists);
        if (!bLists)
            QSKIP("compares both paths in the display-list row");
        CPlot3DSimulation* pSimulation = Open();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "P[Q]"));
        for (const char* szCommand : {"Display > Shaded", "Display > Contour", "Display > Wireframe"}) {
            WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
            QVERIFY(Run(szCommand));
            WindowPixels::Select(*m_pWindow, {});
            QImage qImages[2];
            for (int nPath = 0; nPath < 2; ++nPath) {
                CPreferences::Instance().SetBool("Basic.UseDisplayLists", nPath == 0, true);
                qImages[nPath] = Frame();
            }
            QCOMPARE(qImages[0].size(), qImages[1].size());
            int nDrawn = 0, nDiffering = 0;
            for (int y = 0; y < qImages[0].height(); ++y)
                for (int x = 0; x < qImages[0].width(); ++x) {
                    const QRgb a = qImages[0].pixel(x, y);
                    const QRgb b = qImages[1].pixel(x, y);
                    if (!Plot3DWindow::IsBackground(a))
                        ++nDrawn;
                    if (!WindowPixels::Near(a, QColor(b), 3))
                        ++nDiffering;
                }
            // Something drawn, and at most a few edge pixels apart.
            QVERIFY2(nDrawn > 500, qPrintable(QString("%1: %2 pixels drawn").arg(szCommand).arg(nDrawn)));
            QVERIFY2(nDiffering <= nDrawn / 200,
                     qPrintable(QString("%1: %2 of %3 pixels differ").arg(szCommand).arg(nDiffering).arg(nDrawn)));
            CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
        }
    }

    // A block whose top face has more vertices than a shaded list is
    // compiled for: with display lists its faces are drawn from buffers,
    // frame after frame. Every frame shows the colour of R at the nodes,
    // nothing is left for the view to compile once it was idle, and the frame
    // then is the one before.
    void wideBlockShadedFromBuffers()
    {
        OpenWideShadedByR();
        if (QTest::currentTestFailed())
            return;
        auto fnWideFrame = [&]() {
            return WindowPixels::RenderBox(*m_pWindow, DVector3D(-1, -1, -1), DVector3D(300, 230, 2));
        };
        auto fnBufferedFaces = [&]() {
            int n = 0;
            for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(View(), -1))
                if (auto* pSurface = dynamic_cast<CSurface*>(p))
                    n += pSurface->IsShadedFromBuffers() ? 1 : 0;
            return n;
        };
        const QPair<double, double> qRange(1.0, 1.0 + 299.0 / 250.0);
        auto fnExpectR = [&](const QImage& qImage) {
            for (int i : {20, 150, 280})
                if (!Expect(qImage, DVector3D(i - 1, 115.0, 0.5), 1.0 + (i - 1) / 250.0, qRange))
                    return false;
            return true;
        };
        const QImage qFirst = fnWideFrame();
        QVERIFY(fnExpectR(qFirst));
        // The view's idle moment: no list is left to compile, and the next
        // frame is drawn from the same buffers.
        QFETCH_GLOBAL(bool, bLists);
        QCOMPARE(fnBufferedFaces() > 0, bLists);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!CDrawableManager::Instance()->HasLateBuilds(View()));
        QCOMPARE(fnBufferedFaces() > 0, bLists);
        const QImage qLater = fnWideFrame();
        QVERIFY(fnExpectR(qLater));
        QCOMPARE(qLater.size(), qFirst.size());
        int nDrawn = 0, nDiffering = 0;
        for (int y = 0; y < qFirst.height(); ++y)
            for (int x = 0; x < qFirst.width(); ++x) {
                nDrawn += Plot3DWindow::IsBackground(qFirst.pixel(x, y)) ? 0 : 1;
                nDiffering += WindowPixels::Near(qFirst.pixel(x, y), qLater.pixel(x, y), 6) ? 0 : 1;
            }
        QVERIFY2(nDrawn > 5000, qPrintable(QString("%1 pixels drawn").arg(nDrawn)));
        QVERIFY2(nDiffering <= nDrawn / 200, qPrintable(QString("%1 of %2 pixels differ").arg(nDiffering).arg(nDrawn)));
    }

    // Rectangle picks asked through the index of the pick boxes (made while
    // the view is idle) answer as the walk of every drawable does, before
    // and after the pick trees are filed; a drawable changed meanwhile
    // leaves the index aside until the next pick makes it again.
    void rectanglePicksThroughTheIndexAnswerAsTheWalk()
    {
        OpenWideShadedByR();
        if (QTest::currentTestFailed())
            return;
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        const SPickGrid qGrid;
        const auto fnPicks = [&](bool bIndex) { return qGrid.Picks(pDrawer, bIndex, 9, 4); };
        COpenGLDrawer::SetPickIndexFrom(1);
        pDrawer->update();
        QTRY_VERIFY(pDrawer->HasPickIndex());
        const QStringList qIndexed = fnPicks(true);
        QVERIFY(qIndexed.join(QString()).size() > 0);
        QCOMPARE(fnPicks(false), qIndexed);
        QCOMPARE(fnPicks(true), qIndexed);
        // Point picks as well.
        const QStringList qPoints = qGrid.PointPicks(pDrawer, true, 9, 4);
        QVERIFY(qPoints.join(QString()).size() > 0);
        QCOMPARE(qGrid.PointPicks(pDrawer, false, 9, 4), qPoints);
        QCOMPARE(qGrid.PointPicks(pDrawer, true, 9, 4), qPoints);
        // The surfaces hidden: the index no longer answers for the scene.
        QVector<IDrawable*> qHidden;
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(View(), -1))
            if (dynamic_cast<CSurface*>(p) && p->IsVisible())
                qHidden << p;
        QVERIFY(!qHidden.isEmpty());
        for (IDrawable* p : qAsConst(qHidden))
            p->SetVisible(false);
        COpenGLDrawer::SetPickIndexFrom(1);
        QVERIFY(!pDrawer->HasPickIndex());
        const QStringList qWalk = fnPicks(false);
        QVERIFY(qWalk != qIndexed);
        QVERIFY(!pDrawer->HasPickIndex());
        QCOMPARE(fnPicks(true), qWalk);
        QVERIFY(pDrawer->HasPickIndex());
        pDrawer->update();
        QTRY_VERIFY(pDrawer->HasPickIndex());
        QCOMPARE(fnPicks(true), qWalk);
        for (IDrawable* p : qAsConst(qHidden))
            p->SetVisible(true);
    }

    // While every pool thread is busy (as right after an import, filing the
    // surfaces' picks), the index's boxes wait to be ordered: a pick asks
    // them as gathered, box by box, and answers as the walk does.
    void picksOrderTheIndexWhileThePoolIsBusy()
    {
        OpenWideShadedByR();
        if (QTest::currentTestFailed())
            return;
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        const SPickGrid qGrid;
        QThreadPool* pPool = GlobalThreadPool();
        const int nThreads = pPool->maxThreadCount();
        QSemaphore qIn, qGate;
        const auto qOpen = qScopeGuard([&] {
            qGate.release(nThreads);
            pPool->waitForDone();
        });
        for (int i = 0; i < nThreads; ++i)
            pPool->start(QRunnable::create([&qIn, &qGate] {
                qIn.release();
                qGate.tryAcquire(1, 30000);
            }));
        QVERIFY(qIn.tryAcquire(nThreads, 10000));
        const auto fnPicks = [&](bool bIndex) { return qGrid.Picks(pDrawer, bIndex, 13, 6); };
        COpenGLDrawer::SetPickIndexFrom(1);
        QVERIFY(!pDrawer->HasPickIndex());
        pDrawer->update();
        QElapsedTimer qWait;
        qWait.start();
        while (!pDrawer->HasPickIndex() && qWait.elapsed() < 5000) {
            pDrawer->PickSelectablesInRect(QPoint(0, 0), QPoint(pDrawer->width(), pDrawer->height()));
            QTest::qWait(10);
        }
        QVERIFY(pDrawer->HasPickIndex());
        const QStringList qWhileBusy = fnPicks(true);
        QVERIFY(qWhileBusy.join(QString()).size() > 0);
        qGate.release(nThreads);
        QCOMPARE(fnPicks(false), qWhileBusy);
    }

    // Rectangles that hold whole surfaces of a moved block, one surface
    // hidden, answer before any tree is filed as after every tree is; the
    // left half of the view holds where the block stood before it moved.
    void wholeRectanglePicksBeforeFilingAnswerAsFiled()
    {
        OpenWideShadedByR();
        if (QTest::currentTestFailed())
            return;
        CPlot3DSimulation* pSimulation = dynamic_cast<CPlot3DSimulation*>(
            CSimulationManager::Instance()->GetSimulation(CSimulationManager::Instance()->GetActiveSimulationId(View())));
        QVERIFY(pSimulation);
        QVERIFY(WindowPixels::Translate(*m_pWindow, Block(pSimulation), "400 0 0"));
        WindowPixels::RenderBox(*m_pWindow, DVector3D(-20, -20, -5), DVector3D(720, 250, 5));
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        QVector<CSurface*> qSurfaces;
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(View(), -1))
            if (auto* pSurface = dynamic_cast<CSurface*>(p))
                if (pSurface->IsVisible())
                    qSurfaces << pSurface;
        QVERIFY(qSurfaces.size() >= 2);
        qSurfaces.first()->SetVisible(false);
        const auto qShown = qScopeGuard([&] { qSurfaces.first()->SetVisible(true); });
        const int w = pDrawer->width(), h = pDrawer->height();
        const QVector<QRect> qRects = {QRect(0, 0, w, h), QRect(0, 0, w / 2, h), QRect(w / 2, 0, w - w / 2, h),
                                       QRect(0, 0, w, h / 2), QRect(0, h / 2, w, h - h / 2)};
        const auto fnPicks = [&]() {
            QStringList q;
            for (const QRect& r : qRects) {
                QStringList qAt;
                for (ISelectable* s : pDrawer->PickSelectablesInRect(r.topLeft(), r.bottomRight()))
                    qAt << s->GetStatusbarString();
                q << qAt.join('|');
            }
            return q;
        };
        int nUnfiled = 0;
        for (CSurface* p : qAsConst(qSurfaces))
            nUnfiled += p->HasUnfiledPicks() ? 1 : 0;
        QVERIFY(nUnfiled >= 2);
        const QStringList qBefore = fnPicks();
        QVERIFY(qBefore.first().size() > 0);
        for (CSurface* p : qAsConst(qSurfaces))
            p->GetPickTree();
        QCOMPARE(fnPicks(), qBefore);
    }

    // The picks of a fresh wide block through the index, every tree a
    // rectangle reaches filed on the pool's threads when at least nPerThread
    // are to be filed for each.
    void PicksOfFreshBlock(int nPerThread, QStringList& q)
    {
        OpenWideShadedByR();
        if (QTest::currentTestFailed())
            return;
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        COpenGLDrawer::SetPickIndexFrom(1);
        COpenGLDrawer::SetPickFilingPerThread(nPerThread);
        pDrawer->update();
        QTRY_VERIFY(pDrawer->HasPickIndex());
        for (int y = 0; y < pDrawer->height(); y += 7)
            for (int x = 0; x < pDrawer->width(); x += 7) {
                QStringList qAt;
                for (ISelectable* s : pDrawer->PickSelectablesInRect(QPoint(x, y), QPoint(x + 24, y + 24)))
                    qAt << s->GetStatusbarString();
                q << qAt.join('|');
            }
        WindowPixels::DiscardSimulations();
    }

    // The pick trees a rectangle reaches, filed on the pool's threads at
    // once, answer as those the pick files one after another.
    void picksFiledOnThreadsAnswerAsFiledInTurn()
    {
        struct SRestore
        {
            ~SRestore()
            {
                COpenGLDrawer::SetPickIndexFrom();
                COpenGLDrawer::SetPickFilingPerThread();
            }
        } qRestore;
        // Threads to file on however few cores the test is given.
        QThreadPool* pPool = GlobalThreadPool();
        const int nThreads = pPool->maxThreadCount();
        pPool->setMaxThreadCount(std::max(nThreads, 4));
        const auto qThreads = qScopeGuard([pPool, nThreads] { pPool->setMaxThreadCount(nThreads); });
        QStringList qInTurn, qOnThreads;
        PicksOfFreshBlock(std::numeric_limits<int>::max(), qInTurn);
        if (QTest::currentTestFailed())
            return;
        PicksOfFreshBlock(1, qOnThreads);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(qInTurn.join(QString()).size() > 0);
        QCOMPARE(qOnThreads, qInTurn);
    }

    // A freshly shaded block large enough to file its picks on a pool thread
    // and to draw from buffers: the first plain mouse move over it finds it,
    // and a short first drag rotates it while the button is held; the
    // picture after it is rotated.
    void firstDragRotatesFreshBlock()
    {
        OpenWideShadedByR();
        if (QTest::currentTestFailed())
            return;
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        const QImage qBefore = WindowPixels::RenderBox(*m_pWindow, DVector3D(-1, -1, -1), DVector3D(300, 230, 2));
        int nLarge = 0;
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(View(), -1))
            if (auto* pSurface = dynamic_cast<CSurface*>(p))
                nLarge += pSurface->GetRowPointCount() * pSurface->GetColumnPointCount() >= CSurface::PickThreadVertices;
        QVERIFY(nLarge >= 2);
        // The preset whose plain left drag rotates.
        CPreferences& qPrefs = CPreferences::Instance();
        const qint64 nPreset = qPrefs.m_nKeyPreset;
        qPrefs.m_nKeyPreset = 3;
        auto fnMove = [&](const QPoint& p, Qt::MouseButtons eButtons) {
            const QPoint g = pDrawer->mapToGlobal(p);
            QCursor::setPos(g);
            QMouseEvent e(QEvent::MouseMove, p, g, Qt::NoButton, eButtons, Qt::NoModifier);
            QApplication::sendEvent(pDrawer, &e);
        };
        const QPoint qCentre(pDrawer->width() / 2, pDrawer->height() / 2);
        fnMove(qCentre + QPoint(-3, 0), Qt::NoButton);
        fnMove(qCentre, Qt::NoButton);
        QVERIFY(!pDrawer->GetHoverCandidates().isEmpty());
        const QMatrix4x4 qStart = pDrawer->GetViewMatrix();
        QTest::mousePress(pDrawer, Qt::LeftButton, Qt::NoModifier, qCentre);
        for (int i = 1; i <= 10; ++i) {
            fnMove(qCentre + QPoint(0, 5 * i), Qt::LeftButton);
            QTest::qWait(20);
        }
        const bool bTurnedWhileHeld = !qFuzzyCompare(pDrawer->GetViewMatrix(), qStart);
        QTest::mouseRelease(pDrawer, Qt::LeftButton, Qt::NoModifier, qCentre + QPoint(0, 50));
        qPrefs.m_nKeyPreset = nPreset;
        QVERIFY(bTurnedWhileHeld);
        const QImage qAfter = WindowPixels::Render(*m_pWindow);
        QCOMPARE(qAfter.size(), qBefore.size());
        QVERIFY(qAfter != qBefore);
    }

    // The block shaded by a scalar: at interior nodes of its top face the
    // colour of the node's value on the range of the block's values; the
    // block's legend, shown, has the table's ends at its ends.
    void shadedBlock_data()
    {
        QTest::addColumn<QString>("sName");
        for (const char* sz : {"R", "P[Q]", "M[Q]"})
            QTest::newRow(sz) << QString(sz);
    }
    void shadedBlock()
    {
        QFETCH(QString, sName);
        CPlot3DSimulation* pSimulation = Open();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, Block(pSimulation), sName));
        const QImage qImage = Frame();
        const QPair<double, double> qRange = Range(sName);
        for (const QPoint& ij : {QPoint(2, 2), QPoint(3, 4), QPoint(5, 3), QPoint(4, 2)})
            QVERIFY(Expect(qImage, ColourBoxNode(ij.x(), ij.y(), 3), At(sName, ij.x(), ij.y(), 3), qRange));
        ExpectLegend({Block(pSimulation)}, sName);
    }

    // Contour lines of R, which grows with x alone: the 17 levels of the
    // range lie on lines x = const of the top face, each in its level's
    // colour, with the background between them.
    void contourLines()
    {
        CPlot3DSimulation* pSimulation = Open();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "R"));
        QVERIFY(Run("Display > Contour"));
        WindowPixels::Select(*m_pWindow, {});
        const QImage qImage = Frame();
        const QPair<double, double> qRange = Range("R");
        for (int nLevel : {3, 8, 13}) {
            const double dLevel = qRange.first + nLevel / 16.0 * (qRange.second - qRange.first);
            // R = 1 + 0.2 x on every node: the level's line.
            const double x = (dLevel - 1.0) / 0.2;
            QVERIFY(Expect(qImage, DVector3D(x, 2.0, TopZ), dLevel, qRange));
            const QPoint qBetween = WindowPixels::Project(*m_pWindow, DVector3D(x + 5.0 / 32.0, 2.0, TopZ));
            QVERIFY2(Plot3DWindow::IsBackground(qImage.pixel(qBetween)),
                     qPrintable(WindowPixels::Text(qImage.pixel(qBetween))));
        }
        ExpectLegend({Block(pSimulation)}, "R");
    }

    // An iso-surface of W (the plane z = 0.75, as w grows with z alone)
    // coloured by R: the colour of R along the plane.
    void isoSurfaceColouredByAnother()
    {
        CPlot3DSimulation* pSimulation = Open();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        HideBlock(pSimulation);
        QVERIFY(Run("Create > ISO Surface"));
        QCOMPARE(OfMask(4).size(), 1);
        auto* pDock = m_pWindow->findChild<CISOSurfaceDataDock*>();
        QVERIFY(pDock && pDock->isVisible());
        m_pPrompt->m_qDialogRunners << WindowPixels::PickVariable("W");
        pDock->findChild<QPushButton*>("m_pVariableB")->click();
        // w = 0.1 + 0.2 z.
        const double dIso = 0.1 + 0.2 * 0.75;
        Type(pDock, "m_pValueCurE", QString::number(dIso));
        m_pPrompt->m_qDialogRunners << WindowPixels::PickVariable("R");
        pDock->findChild<QPushButton*>("m_pColorVariableB")->click();
        QCOMPARE(pDock->findChild<QLineEdit*>("m_pColorVariableE")->text(), QString("R"));
        const QImage qImage = Frame();
        const QPair<double, double> qRange = Range("R");
        for (const DVector3D& d : {DVector3D(0.5, 1.5, 0.75), DVector3D(2.5, 2.0, 0.75), DVector3D(4.2, 3.0, 0.75)})
            QVERIFY(Expect(qImage, d, At("R", d), qRange));
        ExpectLegend(OfMask(4), "R");
    }

    // A coordinate surface z = 0.5 of the block, coloured by P[Q] from the
    // tool bar: the colour of the nodes of the middle layer.
    void coordinateSurface()
    {
        CPlot3DSimulation* pSimulation = Open();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
        QVERIFY(Run("Display > Hide"));
        QVERIFY(Run("Create > Coordinate Surface"));
        const QList<ISelectable*> qSurfaces = OfMask(2);
        QCOMPARE(qSurfaces.size(), 1);
        auto* pDock = m_pWindow->findChild<CCoordinateSurfaceDataDock*>();
        QVERIFY(pDock && pDock->isVisible());
        pDock->findChild<QPushButton*>("b_pCoordinateZButton")->click();
        Type(pDock, "m_pPlaneCurE", "0.5");
        WindowPixels::Select(*m_pWindow, qSurfaces);
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "P[Q]"));
        WindowPixels::Select(*m_pWindow, {});
        const QImage qImage = Frame();
        // The cut holds the values of the middle layer: its range is theirs.
        QPair<double, double> qRange(1e300, -1e300);
        for (int j = 1; j <= 5; ++j)
            for (int i = 1; i <= 6; ++i) {
                qRange.first = std::min(qRange.first, At("P[Q]", i, j, 2));
                qRange.second = std::max(qRange.second, At("P[Q]", i, j, 2));
            }
        for (const QPoint& ij : {QPoint(2, 2), QPoint(3, 4), QPoint(5, 3)})
            QVERIFY(Expect(qImage, ColourBoxNode(ij.x(), ij.y(), 2), At("P[Q]", ij.x(), ij.y(), 2), qRange));
        ExpectLegend(qSurfaces, "P[Q]");
    }

    // A streamline seeded in its dock, traced from U, V and W that the load
    // derived, coloured by R chosen in the dock: along the line the colour
    // of R where it passes.
    void streamlineColouredByAScalar()
    {
        CPlot3DSimulation* pSimulation = Open();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        HideBlock(pSimulation);
        QVERIFY(Run("Create > Streamline"));
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        QVERIFY(pDock && pDock->isVisible());
        pDock->findChild<QLineEdit*>("m_pAddPointE")->setText("0.5 0.5 0.25");
        pDock->findChild<QPushButton*>("m_pAddSeedB")->click();
        auto* pColour = pDock->findChild<QComboBox*>("m_pColorVariableCB");
        QVERIFY(pColour);
        const int nRow = pColour->findText("R");
        QVERIFY(nRow >= 0);
        pColour->setCurrentIndex(nRow);
        // Lines five pixels wide, without the seed's marker.
        pDock->findChild<QDoubleSpinBox*>("m_pLineThicknessStreamLinesE")->setValue(5.0);
        pDock->findChild<QCheckBox*>("m_pShowSeedsCB")->setChecked(false);
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        const QList<ISelectable*> qLines = OfMask(64);
        QCOMPARE(qLines.size(), 1);
        auto* pStreamline = dynamic_cast<CStreamlineSelectable*>(qLines[0]);
        QVERIFY(pStreamline);
        const SLineList qTraced = pStreamline->GetStreamlineDrawable()->GetLines();
        QVERIFY2(qTraced.size() == 1 && qTraced[0].size() > 10, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const QImage qImage = Frame();
        // The values of R the line passes: its colour range.
        QPair<double, double> qRange(1e300, -1e300);
        for (const SLinePoint& q : qTraced[0]) {
            qRange.first = std::min(qRange.first, AlongLine("R", q.first));
            qRange.second = std::max(qRange.second, AlongLine("R", q.first));
        }
        const SLine& qLine = qTraced[0];
        for (int n : {qLine.size() / 4, qLine.size() / 2, 3 * qLine.size() / 4})
            QVERIFY(Expect(qImage, qLine[n].first, AlongLine("R", qLine[n].first), qRange, true));
        ExpectLegend(qLines, "R");
    }

    // Bytes of the block's values of the variable now held in memory.
    qint64 HeldBytes(CPlot3DSimulation* pSimulation, const QString& sName) const
    {
        const qint64 nSimulation = pSimulation->GetId();
        const qint64 nVariable = CVariableManager::Instance()->FindVariableId(nSimulation, sName, 1);
        CItem* pItem = pSimulation->GetBlockItems().value(0);
        ISolution* pSolution =
            pItem ? SelectableServices().GetSolution(nVariable, nSimulation, pItem->GetId(),
                                                     SelectableServices().GetTime(View(), nSimulation))
                  : nullptr;
        if (!pSolution)
            return -1;
        const qint64 nBytes = pSolution->GetLoadedSize();
        pSolution->Dispose();
        return nBytes;
    }

    // A trace reads the momenta for itself and gives them back when it
    // ends; the density the shaded block shows stays. Tracing again reads
    // them anew and gives the same line; the block then shaded by RU shows
    // its values, and a trace leaves RU, now shown, where it is.
    void traceGivesBackWhatItRead()
    {
        CPlot3DSimulation* pSimulation = OpenShadedByR();
        QVERIFY(pSimulation);
        const qint64 nBytes = 6 * 5 * 3 * 8;
        QCOMPARE(HeldBytes(pSimulation, "R"), nBytes);
        QVERIFY(Run("Create > Streamline"));
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        QVERIFY(pDock && pDock->isVisible());
        pDock->findChild<QLineEdit*>("m_pAddPointE")->setText("0.5 0.5 0.25");
        pDock->findChild<QPushButton*>("m_pAddSeedB")->click();
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        const QList<ISelectable*> qSets = OfMask(64);
        QCOMPARE(qSets.size(), 1);
        auto* pStreamline = dynamic_cast<CStreamlineSelectable*>(qSets[0]);
        QVERIFY(pStreamline);
        const SLineList qFirst = pStreamline->GetStreamlineDrawable()->GetLines();
        QVERIFY2(qFirst.size() == 1 && qFirst[0].size() > 10, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        Frame();
        for (const char* sz : {"RU", "RV", "RW"})
            QVERIFY2(HeldBytes(pSimulation, sz) == 0, sz);
        QCOMPARE(HeldBytes(pSimulation, "R"), nBytes);

        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        QCOMPARE(pStreamline->GetStreamlineDrawable()->GetLines(), qFirst);
        QCOMPARE(HeldBytes(pSimulation, "RU"), qint64(0));

        WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "RU"));
        WindowPixels::Select(*m_pWindow, {});
        pStreamline->SetVisible(false, true);
        const QImage qImage = Frame();
        const QPair<double, double> qRange = Range("RU");
        for (const QPoint& ij : {QPoint(2, 2), QPoint(3, 4), QPoint(5, 3), QPoint(4, 2)})
            QVERIFY(Expect(qImage, ColourBoxNode(ij.x(), ij.y(), 3), At("RU", ij.x(), ij.y(), 3), qRange));
        QCOMPARE(HeldBytes(pSimulation, "RU"), nBytes);
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        QCOMPARE(pStreamline->GetStreamlineDrawable()->GetLines(), qFirst);
        QCOMPARE(HeldBytes(pSimulation, "RU"), nBytes);
        QCOMPARE(HeldBytes(pSimulation, "RV"), qint64(0));
    }

    // Vectors of the velocity on the block's faces, coloured by R: at the
    // nodes of the top face, where each arrow starts, the colour of R.
    void vectors()
    {
        CPlot3DSimulation* pSimulation = Open();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "R"));
        QVERIFY(Run("Display > Vector"));
        QVERIFY(WindowPixels::ChooseVector(*m_pWindow, "Velocity"));
        // Arrows as long as the velocity (a body scale of 2^0).
        m_pPrompt->m_qDialogRunners << [](QDialog& qDialog) {
            qDialog.findChild<QDoubleSpinBox*>("m_pBodyScaleE")->setValue(21.0);
            qDialog.findChild<QPushButton*>("m_pOKB")->click();
            return qDialog.result();
        };
        QVERIFY(Run("Display > Vector Dialog"));
        QVERIFY(m_pPrompt->m_qDialogRunners.isEmpty());
        WindowPixels::Select(*m_pWindow, {});
        const QImage qImage = Frame();
        const QPair<double, double> qRange = Range("R");
        // Half way along each arrow: the node's colour.
        for (const QPoint& ij : {QPoint(2, 2), QPoint(3, 4), QPoint(5, 3)}) {
            const int i = ij.x(), j = ij.y();
            const DVector3D dVelocity(At("U", i, j, 3), At("V", i, j, 3), At("W", i, j, 3));
            QVERIFY(Expect(qImage, ColourBoxNode(i, j, 3) + dVelocity * 0.5, At("R", i, j, 3), qRange));
        }
        ExpectLegend({Block(pSimulation)}, "R");
    }

    // The block read again with another Q file: its pixels show the new
    // values on the range the colouring keeps.
    void readAgainWithAnotherQFile()
    {
        CPlot3DSimulation* pSimulation = Open();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, Block(pSimulation), "R"));
        Frame();
        QCOMPARE(WindowPixels::ReadPlot3DAgain(*m_pWindow, Path("flipped.q"), m_pPrompt->m_qMessages), pSimulation);
        m_sQ = Plot3DRecords::ReadQ(Path("flipped.q"));
        QCOMPARE(m_sQ.Count(), 6 * 5 * 3);
        const QImage qImage = Frame();
        const QPair<double, double> qRange =
            CSelectableManager::Instance()->GetScalarRange({Block(pSimulation)}, false);
        for (const QPoint& ij : {QPoint(2, 2), QPoint(3, 4), QPoint(5, 3)})
            QVERIFY(Expect(qImage, ColourBoxNode(ij.x(), ij.y(), 3), At("R", ij.x(), ij.y(), 3), qRange));
    }

    // A Q file without pressure on the row j = 5 (negative energy): the
    // Mach number has no value there, and the cells that touch the row draw
    // in the colour of no value; the others show their values on the range
    // of those that have one.
    void noValueDrawsInItsOwnColour()
    {
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("box.xyz"), Path("cold.q")});
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        m_sQ = Plot3DRecords::ReadQ(Path("cold.q"));
        QVERIFY(std::isnan(At("M[Q]", 2, 5, 3)));
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, Block(pSimulation), "M[Q]"));
        const QImage qImage = Frame();
        QPair<double, double> qRange(1e300, -1e300);
        for (int n = 0; n < m_sQ.Count(); ++n) {
            const double v = Plot3DRecords::FlowAt(m_sQ, n)["M[Q]"];
            if (std::isfinite(v))
                qRange = qMakePair(std::min(qRange.first, v), std::max(qRange.second, v));
        }
        for (const QPoint& ij : {QPoint(2, 2), QPoint(3, 3), QPoint(5, 2)})
            QVERIFY(Expect(qImage, ColourBoxNode(ij.x(), ij.y(), 3), At("M[Q]", ij.x(), ij.y(), 3), qRange));
        const QColor qNoValue(255, 102, 178);
        for (const DVector3D& d : {DVector3D(1.5, 3.5, TopZ), DVector3D(4.5, 3.6, TopZ)}) {
            const QPoint q = WindowPixels::Project(*m_pWindow, d);
            QVERIFY2(WindowPixels::Near(qImage.pixel(q), qNoValue, 6), qPrintable(WindowPixels::Text(qImage.pixel(q))));
        }
    }

    // The plate shaded by R = 1 + x / 10, GRAY on the range 1.25 .. 1.75
    // typed in the Colormap Dialog: below 1.25 (x < 2.5) black, from 1.75
    // (x >= 7.5) white, and between them every pixel in the table's level
    // of its own value, also in the cells that hold an end of the range.
    void typedRangeClampsEachPixel()
    {
        QString sError;
        if (!QFile::exists(Path("plate.q")))
            QVERIFY2(TestEnv::RunFortran(m_qDir.path(), Plot3DRecords::WithQWriter(PlateGenerator().constData()).constData(),
                                         &sError),
                     qPrintable(sError));
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("plate.xyz"), Path("plate.q")});
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        WindowPixels::Select(*m_pWindow, {Block(pSimulation)});
        QVERIFY(Run("Display > Shaded"));
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "R"));
        const int nGray = int(GetColormapNames().indexOf("GRAY"));
        QVERIFY(nGray >= 0);
        m_pPrompt->m_qDialogRunners << [nGray](QDialog& q) {
            auto* pTable = q.findChild<QComboBox*>("m_pColormapCB");
            auto* pMin = q.findChild<QLineEdit*>("m_pMinE");
            auto* pMax = q.findChild<QLineEdit*>("m_pMaxE");
            auto* pOK = q.findChild<QPushButton*>("m_pOKB");
            if (!pTable || !pMin || !pMax || !pOK)
                return int(QDialog::Rejected);
            pTable->setCurrentIndex(nGray);
            pMax->setText("1.75");
            emit pMax->editingFinished();
            pMin->setText("1.25");
            emit pMin->editingFinished();
            pOK->click();
            return int(QDialog::Accepted);
        };
        QVERIFY(Run("Display > Colormap Dialog"));
        QVERIFY(m_pPrompt->m_qDialogRunners.isEmpty());
        WindowPixels::Select(*m_pWindow, {});
        QVERIFY(WindowPixels::ActiveDrawer(*m_pWindow));
        const QImage qImage = WindowPixels::RenderBox(*m_pWindow, DVector3D(-0.5, -0.5, -0.5), DVector3D(10.5, 2.5, 1.0));
        if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
            qImage.save("/tmp/resultcolours-typedrange.png");
        const QPair<QColor, QColor> qEnds = WindowPixels::TableEnds(nGray);
        QCOMPARE(qEnds.first.rgb(), QColor(Qt::black).rgb());
        QCOMPARE(qEnds.second.rgb(), QColor(Qt::white).rgb());
        const QPair<double, double> qRange(1.25, 1.75);
        // Pixels across the plate's middle row, those next to the ends too:
        // each one's value from where it lies, as the file gives R.
        const QPoint qFrom = WindowPixels::Project(*m_pWindow, DVector3D(0.2, 1.0, 0.5));
        const QPoint qTo = WindowPixels::Project(*m_pWindow, DVector3D(9.8, 1.0, 0.5));
        QVERIFY(qTo.x() - qFrom.x() > 200);
        const QPoint qX0 = WindowPixels::Project(*m_pWindow, DVector3D(0.0, 1.0, 0.5));
        const QPoint qX10 = WindowPixels::Project(*m_pWindow, DVector3D(10.0, 1.0, 0.5));
        int nBlack = 0, nWhite = 0, nBetween = 0;
        QStringList qWrong;
        for (int px = qFrom.x(); px <= qTo.x(); ++px) {
            const double x = 10.0 * (px + 0.5 - qX0.x()) / double(qX10.x() - qX0.x());
            const double r = 1.0 + x / 10.0;
            // A pixel's centre may lie a little to either side.
            const double dSlack = 10.0 / double(qX10.x() - qX0.x());
            const QRgb c = qImage.pixel(px, qFrom.y());
            bool bRight = false;
            for (double d : {-dSlack, 0.0, dSlack})
                bRight = bRight || WindowPixels::Near(c, WindowPixels::ColormapColor(r + d / 10.0, 1.25, 1.75, nGray), 3);
            if (!bRight)
                qWrong << QString("x %1 (R %2): %3, expected %4")
                              .arg(x)
                              .arg(r)
                              .arg(WindowPixels::Text(c),
                                   WindowPixels::Text(WindowPixels::ColormapColor(r, 1.25, 1.75, nGray).rgb()));
            nBlack += r < qRange.first - 0.01 ? 1 : 0;
            nWhite += r > qRange.second + 0.01 ? 1 : 0;
            nBetween += r > qRange.first + 0.01 && r < qRange.second - 0.01 ? 1 : 0;
        }
        QVERIFY(nBlack > 20 && nWhite > 20 && nBetween > 100);
        QVERIFY2(qWrong.isEmpty(), qPrintable(qWrong.mid(0, 8).join("\n")));
        // The ends themselves and their neighbours in the cells that hold them.
        for (const double x : {2.0, 2.45, 7.55, 8.0}) {
            const QPoint q = WindowPixels::Project(*m_pWindow, DVector3D(x, 1.0, 0.5));
            const QColor qEnd = x < 5.0 ? qEnds.first : qEnds.second;
            QVERIFY2(WindowPixels::Near(qImage.pixel(q), qEnd, 2),
                     qPrintable(QString("x %1: %2").arg(x).arg(WindowPixels::Text(qImage.pixel(q)))));
        }
    }

    // The same grid and Q file as a Kovra run, analysed through the window:
    // its zone shaded by R shows the colours of the nodes.
    void kovraBlock()
    {
        const QString sRun = Path("kovra");
        QVERIFY(QDir().mkpath(sRun));
        QFile qLog(sRun + "/global.log");
        QVERIFY(qLog.open(QIODevice::WriteOnly) && qLog.write(s_szKovraLog) > 0);
        qLog.close();
        // Run once per drawing path: the files of the last run go first.
        for (const char* sz : {"/grid.x", "/global_n-100.xyzb", "/global_n-100.q"})
            QFile::remove(sRun + sz);
        QVERIFY(QFile::copy(Path("box.xyz"), sRun + "/grid.x"));
        QVERIFY(QFile::copy(Path("box.xyz"), sRun + "/global_n-100.xyzb"));
        QVERIFY(QFile::copy(Path("box.q"), sRun + "/global_n-100.q"));
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        m_pPrompt->m_qFolders << sRun;
        QAction* pAnalyze = nullptr;
        for (QAction* p : m_pWindow->GetAnalyzeButton()->actions())
            if (p->text() == "Kovra")
                pAnalyze = p;
        QVERIFY(pAnalyze);
        pAnalyze->trigger();
        ISimulation* pSimulation = Active();
        QVERIFY2(pSimulation && pSimulation->GetModuleId() == 0, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const QVector<CItem*> qZones = pSimulation->GetItems(0);
        QCOMPARE(qZones.size(), 1);
        ISelectable* pZone = qZones[0]->GetMainSelectable(View());
        QVERIFY(pZone);
        WindowPixels::Select(*m_pWindow, {pZone});
        QVERIFY(Run("Display > Show"));
        QVERIFY(Run("Display > Shaded"));
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "R"));
        WindowPixels::Select(*m_pWindow, {});
        const QImage qImage = Frame();
        const QPair<double, double> qRange = Range("R");
        for (const QPoint& ij : {QPoint(2, 2), QPoint(3, 4), QPoint(5, 3)})
            QVERIFY(Expect(qImage, ColourBoxNode(ij.x(), ij.y(), 3), At("R", ij.x(), ij.y(), 3), qRange));
        ExpectLegend({pZone}, "R");
    }

};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestResultColours>(argc, argv, true);
}

#include "tst_resultcolours.moc"
