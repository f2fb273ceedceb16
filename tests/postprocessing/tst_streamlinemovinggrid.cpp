// Streamlines on a moving unstructured grid in the real main window: a Tirsa
// run of two steps whose grid of hexahedra moves +0.4 in x from step 1 to
// step 2, with a swirl about the origin at each step's own nodes (rising in
// z at step 2, so that lines of another time show), analysed
// through the Analyze button and read as a moving grid. Create > Streamlines,
// two seeds typed into its dock, Integrate; then at t = 1, 1.5 and 2 of the
// Time dock, with interpolation off and on, the drawn lines are circles about
// the rotation centre the files' own nodes and momenta give (looking down z,
// every line pixel within a pixel of the circle, and the circle drawn all
// round), not circles about the centre of another step's nodes.
#include "app/startup.h"
#include "mainwindow/mainwindow.h"
#include "postprocessing/streamlinedatadock.h"
#include "postprocessing/timedock.h"
#include "render/drawable/multiline.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unssimulation.h"
#include "support/currentdirguard.h"
#include "support/scriptedprompt.h"
#include "support/streamlinewindow.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int Nodes = 11;     // per edge
constexpr double Cell = 0.5;  // edge of a hexahedron
constexpr double Shift = 0.4; // of step 2's nodes in x
constexpr double Rise = 0.2; // the velocity in z at step 2

// Step t's flow file: the solvers' block of Nodes^3 vertices scaled to cells
// of Cell, spanning x, y = -2.5 .. 2.5 (+ Shift at step 2) and z = 0 .. 5,
// with density 1.2 and velocity (-y, x, Rise (t - 1)) at the nodes: a
// solid-body rotation about the z axis, rising at step 2 alone.
CgnsFixture::SZone StepZone(int t)
{
    CgnsFixture::SZone q = UnsResultWorld::FlowZone(Nodes, 1.0);
    const double x0 = -2.5 + (t - 1) * Shift, y0 = -2.5;
    QVector<double> qR, qRU, qRV, qRW, qRE;
    for (int v = 0; v < q.m_qX.size(); ++v) {
        q.m_qX[v] = x0 + Cell * q.m_qX[v];
        q.m_qY[v] = y0 + Cell * q.m_qY[v];
        q.m_qZ[v] = Cell * q.m_qZ[v];
        const double r = 1.2, u = -q.m_qY[v], w = q.m_qX[v];
        qR << r;
        qRU << r * u;
        qRV << r * w;
        qRW << r * Rise * (t - 1);
        qRE << 2.5e5 + 0.5 * r * (u * u + w * w);
    }
    q.m_qFields = {{"R", qR}, {"RU", qRU}, {"RV", qRV}, {"RW", qRW}, {"RE", qRE}};
    return q;
}

// The flow a file holds, from its own nodes and momenta: the centre of its
// rotation (at every node x - v and y + u, which agree for a solid-body
// rotation of unit rate; their mean) and its rise w (the mean); NaN when
// the file cannot be read.
struct SFileFlow
{
    QPointF m_qCentre = QPointF(NAN, NAN);
    double m_dRise = NAN;
};
SFileFlow FileFlow(const QString& sFile)
{
    using namespace UnsResultWorld;
    const QVector<double> x = ReadFlowArray(sFile, "GridCoordinates/CoordinateX"),
                          y = ReadFlowArray(sFile, "GridCoordinates/CoordinateY"), r = ReadFlowField(sFile, "R"),
                          ru = ReadFlowField(sFile, "RU"), rv = ReadFlowField(sFile, "RV"),
                          rw = ReadFlowField(sFile, "RW");
    SFileFlow f;
    const int n = x.size();
    if (n == 0 || y.size() != n || r.size() != n || ru.size() != n || rv.size() != n || rw.size() != n)
        return f;
    double cx = 0.0, cy = 0.0, w = 0.0;
    for (int m = 0; m < n; ++m) {
        cx += x[m] - rv[m] / r[m];
        cy += y[m] + ru[m] / r[m];
        w += rw[m] / r[m];
    }
    f.m_qCentre = QPointF(cx / n, cy / n);
    f.m_dRise = w / n;
    return f;
}

QAction* ButtonAction(QToolButton* pButton, const QString& sText)
{
    for (QAction* p : pButton ? pButton->actions() : QList<QAction*>())
        if (p->text() == sText)
            return p;
    return nullptr;
}

} // namespace

class TestStreamlineMovingGrid : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    QTemporaryDir m_qDir;
    std::unique_ptr<CMainWindow> m_pWindow;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    // Whether every traced point lies on the circle about the centre through
    // its line's seed, within dTolerance, every line has points, and the
    // lines rise in z where the time's flow rises (bRising), and not
    // otherwise: lines traced at that time.
    static bool LinesAbout(const CStreamlineSelectable& s, const QPointF& c, double dTolerance, bool bRising,
                           QString* pWhy)
    {
        const SLineList& q = s.GetStreamlineDrawable()->GetLines();
        const QVector<DVector3D> qSeeds = s.GetSeedPoints();
        if (s.IsTracing() || q.size() != qSeeds.size()) {
            *pWhy = QString("%1 lines for %2 seeds").arg(q.size()).arg(qSeeds.size());
            return false;
        }
        for (int n = 0; n < q.size(); ++n) {
            const double dRadius = std::hypot(qSeeds[n].x - c.x(), qSeeds[n].y - c.y());
            double dWorst = q[n].size() < 20 ? 1e300 : 0.0, dRise = 0.0;
            for (const SLinePoint& p : q[n]) {
                dWorst = std::max(dWorst, std::fabs(std::hypot(p.first.x - c.x(), p.first.y - c.y()) - dRadius));
                dRise = std::max(dRise, std::fabs(p.first.z - qSeeds[n].z));
            }
            if (dWorst > dTolerance || (bRising ? dRise < 0.1 : dRise > 1e-9)) {
                *pWhy = QString("line %1 (%2 points) off its circle by %3, rising %4")
                            .arg(n).arg(q[n].size()).arg(dWorst).arg(dRise);
                return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid() && m_qDir.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        Startup::InstallServices();
        m_pWindow = WindowPixels::NewWindow(1200, 950);
        QVERIFY(m_pWindow);
    }
    void cleanupTestCase()
    {
        WindowPixels::DiscardSimulations();
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void circlesAtTheViewsTime()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        CScriptedPrompt qPrompt;
        QVERIFY(WriteText(Path("run/log/case.echo"), "--plot\n-prefix plot/case\n"));
        for (int t : {1, 2}) {
            const QString sName = QString("case-t%1").arg(t);
            QVERIFY(WriteCgns(Path("run/plot/" + sName + ".cgns"), {StepZone(t)}));
            QVERIFY(WriteText(Path("run/plot/" + sName + ".fvlayout"), LayoutHeader() + sName.toUtf8() + ".cgns\n"));
        }
        // The centres of the steps' files; the blend of two rotations about
        // one centre turns about it too, rising at the blend of their rises.
        const SFileFlow f1 = FileFlow(Path("run/plot/case-t1.cgns")), f2 = FileFlow(Path("run/plot/case-t2.cgns"));
        const QPointF c1 = f1.m_qCentre, c2 = f2.m_qCentre;
        QVERIFY2((c1 - c2).manhattanLength() < 1e-9, qPrintable(QString("centres %1, %2 and %3, %4")
                                                                    .arg(c1.x()).arg(c1.y()).arg(c2.x()).arg(c2.y())));

        // Analysed, answered as moving.
        qPrompt.m_qFolders << Path("run");
        qPrompt.m_qAnswers << true;
        QAction* pAnalyze = ButtonAction(m_pWindow->GetAnalyzeButton(), "Tirsa");
        QVERIFY(pAnalyze);
        pAnalyze->trigger();
        auto* pSimulation =
            dynamic_cast<CUnsSimulation*>(CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId()));
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        const qint64 nView = m_pWindow->GetActiveViewerId();
        const QVector<CUnsBlock*> qBlocks = Blocks(pSimulation);
        QCOMPARE(qBlocks.size(), 1);
        QCOMPARE(GridLevels(pSimulation->GetId(), qBlocks[0]->GetId()),
                 (QStringList{"-1@case-t1.cgns", "1@case-t1.cgns", "2@case-t2.cgns"}));
        WindowPixels::Select(*m_pWindow, {qBlocks[0]->GetMainSelectable(nView)});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Hide"));
        WindowPixels::Select(*m_pWindow, {});

        // Two seeds typed into the dock, at radii 1 and 1.8 from the centre.
        QVERIFY(WindowPixels::Command(*m_pWindow, "Create > Streamlines"));
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        QVERIFY(pDock);
        const QList<ISelectable*> qSets =
            CSelectableManager::Instance()->GetSelectablesByMask(nView, pSimulation->GetId(), 64, false);
        QCOMPARE(qSets.size(), 1);
        auto* pStreamline = dynamic_cast<CStreamlineSelectable*>(qSets[0]);
        QVERIFY(pStreamline);
        for (const char* sz : {"1 0 2.25", "0 -1.8 2.75"}) {
            pDock->findChild<QLineEdit*>("m_pAddPointE")->setText(sz);
            pDock->findChild<QPushButton*>("m_pAddSeedB")->click();
        }
        QCOMPARE(pStreamline->GetSeedPoints().size(), 2);
        // Less than a turn in all (the turns of a rising line would lie over
        // one another in the view, their smoothing fringes adding up).
        pDock->findChild<QSpinBox*>("m_pMaxStepsSB")->setValue(15);
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        pTime->SetCurrentValue(1.0, 1);
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        pDock->close();
        pStreamline->SetShowSeeds(false);
        pStreamline->RefreshSeedDrawable();
        auto* pInterpolate = pTime->findChild<QAbstractButton*>("m_pInterpCB");
        QVERIFY(pInterpolate);

        const struct
        {
            double dTime;
            bool bInterpolate;
        } qCases[] = {{1.0, false}, {1.5, false}, {2.0, false}, {1.5, true}, {2.0, true}, {1.0, true}};
        for (const auto& k : qCases) {
            const QString sCase = QString("t = %1, interpolation %2").arg(k.dTime).arg(k.bInterpolate ? "on" : "off");
            if (pInterpolate->isChecked() != k.bInterpolate)
                pInterpolate->click();
            QCOMPARE(pInterpolate->isChecked(), k.bInterpolate);
            pTime->SetCurrentValue(k.dTime, 1);
            // Without interpolation the dock shows the step at or before it.
            const double dShown = k.bInterpolate ? k.dTime : std::floor(k.dTime);
            QCOMPARE(CSimulationManager::Instance()->GetTime(nView, pSimulation->GetId(), false), dShown);
            // The lines traced again at the new time.
            QString sWhy;
            QTRY_VERIFY2_WITH_TIMEOUT(LinesAbout(*pStreamline, c1, 1e-4, dShown > 1.0, &sWhy),
                                      qPrintable(sCase + ": " + sWhy), 20000);

            // Looking down z: every line pixel within a pixel of a helix
            // about the centre through a seed (a circle where the flow does
            // not rise), and each helix drawn along the angles its line
            // spans.
            const double dRise = f1.m_dRise + (dShown - 1.0) * (f2.m_dRise - f1.m_dRise);
            const QImage qImage = WindowPixels::RenderBox(*m_pWindow, DVector3D(-2.5, -2.5, 0), DVector3D(2.9, 2.5, 5));
            if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
                qImage.save(QString("/tmp/streamlinemoving-%1-%2.png").arg(k.dTime).arg(k.bInterpolate));
            QVector<QPair<QPointF, QPointF>> qSegments;
            QVector<QPointF> qOnCircles;
            const QVector<DVector3D> qSeeds = pStreamline->GetSeedPoints();
            for (int n = 0; n < qSeeds.size(); ++n) {
                const DVector3D d = qSeeds[n];
                const double dRadius = std::hypot(d.x - c1.x(), d.y - c1.y());
                // The seed's angle; at unit rate a degree takes pi / 180.
                const double a0 = std::atan2(d.y - c1.y(), d.x - c1.x());
                const auto fnAngle = [&](const DVector3D& p) {
                    return std::remainder(std::atan2(p.y - c1.y(), p.x - c1.x()) - a0, 2.0 * M_PI) * 180.0 / M_PI;
                };
                const SLine& l = pStreamline->GetStreamlineDrawable()->GetLines()[n];
                const auto fnAt = [&](int m) {
                    const double a = M_PI * m / 180.0;
                    return StreamlineWindow::Pixel(*m_pWindow, DVector3D(c1.x() + dRadius * std::cos(a0 + a),
                                                                          c1.y() + dRadius * std::sin(a0 + a),
                                                                          d.z + dRise * a));
                };
                for (int m = -360; m < 360; ++m)
                    qSegments << qMakePair(fnAt(m), fnAt(m + 1));
                // The line runs backward from its first point to the seed,
                // then forward to its last.
                for (int m = int(std::ceil(fnAngle(l.first().first))); m <= fnAngle(l.last().first); m += 10)
                    qOnCircles << fnAt(m);
            }
            // A pixel's centre lies up to half a diagonal from the line it
            // shows.
            int nDrawn = 0;
            const int nAway = StreamlineWindow::PixelsAway(qImage, qSegments, 0.5 + M_SQRT1_2, &nDrawn);
            QVERIFY2(nDrawn > 150 && qOnCircles.size() > 20, qPrintable(QString("%1: %2 pixels drawn, %3 points to see drawn").arg(sCase).arg(nDrawn).arg(qOnCircles.size())));
            QVERIFY2(nAway == 0, qPrintable(QString("%1: %2 of %3 line pixels off the circles")
                                                .arg(sCase).arg(nAway).arg(nDrawn)));
            int nMissed = 0;
            for (const QPointF& p : qOnCircles)
                nMissed += StreamlineWindow::DrawnAround(qImage, p, 1) ? 0 : 1;
            QVERIFY2(nMissed == 0, qPrintable(QString("%1: %2 of %3 points of the circles not drawn")
                                                  .arg(sCase).arg(nMissed).arg(qOnCircles.size())));
        }
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^C:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
    }
};

QTEST_MAIN(TestStreamlineMovingGrid)
#include "tst_streamlinemovinggrid.moc"
