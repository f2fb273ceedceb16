// Streamline tracing through the selectable, on structured zones read from
// PLOT3D files and on unstructured cells (hexahedra, prisms, pyramids,
// tetrahedra) read from CGNS files: uniform flows give straight lines with
// the documented step, solid-body rotation gives circles, the directions
// join as documented, stagnation, holes, seeds outside, damaged input, and
// parallel tracing equal to tracing one seed after the other.
#include "core/preferences.h"
#include "render/selectable/celllocator.h"
#include "solution/expressionvariable.h"
#include "render/selectable/streamlineselectable.h"
#include "render/selectable/streamlinetracer.h"
#include "support/scriptedprompt.h"
#include "support/streamlineworld.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

Q_DECLARE_METATYPE(DVector3D)

namespace {

constexpr qint64 StreamlineMask = 64;

// Velocity components as functions of the position.
struct SFlow
{
    FnPointValue u, v, w;
};

SFlow Uniform(double dSpeed)
{
    return {[=](const DVector3D&) { return dSpeed; }, [](const DVector3D&) { return 0.0; },
            [](const DVector3D&) { return 0.0; }};
}

SFlow SolidRotation()
{
    return {[](const DVector3D& d) { return -d.y; }, [](const DVector3D& d) { return d.x; },
            [](const DVector3D&) { return 0.0; }};
}

void SetFlow(CStreamlineWorld& w, qint64 nZone, const SFlow& f, const QStringList& qNames = {"U", "V", "W"})
{
    w.SetField(w.Variable(qNames[0]), nZone, f.u);
    w.SetField(w.Variable(qNames[1]), nZone, f.v);
    w.SetField(w.Variable(qNames[2]), nZone, f.w);
}

CgnsFixture::SZone WithFlow(CgnsFixture::SZone z, const SFlow& f)
{
    z.m_qFields["U"] = CStreamlineWorld::NodeField(z, f.u);
    z.m_qFields["V"] = CStreamlineWorld::NodeField(z, f.v);
    z.m_qFields["W"] = CStreamlineWorld::NodeField(z, f.w);
    return z;
}

double Radius(const DVector3D& d)
{
    return std::sqrt(d.x * d.x + d.y * d.y);
}

QVector<DVector3D> Positions(const SLine& q)
{
    QVector<DVector3D> r;
    for (const SLinePoint& p : q)
        r << p.first;
    return r;
}

} // namespace

class TestStreamlineTracing : public QObject
{
    Q_OBJECT

    std::unique_ptr<CStreamlineSelectable> Selectable(const CStreamlineWorld& w, qint64 nMaxSteps,
                                                      int nDirection = 1, qint64 nStepsPerCell = 5)
    {
        std::unique_ptr<CStreamlineSelectable> p(
            new CStreamlineSelectable(StreamlineMask, w.m_nSimulationId, CStreamlineWorld::ViewId, -1, true));
        p->SetInt("MaxSteps", nMaxSteps, 20000);
        p->SetInt("StepsPerCell", nStepsPerCell, 5);
        p->SetInt("IntegratorDirection", nDirection, 0);
        return p;
    }

private slots:
    // Uniform flow along x through unit cells: every step moves the point by
    // speed x h, h = 1 / (stepsPerCell x index speed) on zones, a
    // stepsPerCell-th of a cell at any speed; the line keeps y and z and has
    // exactly MaxSteps points while it stays in the zone.
    void StructuredUniformFlow_data()
    {
        QTest::addColumn<double>("dSpeed");
        QTest::addColumn<qint64>("nStepsPerCell");
        QTest::addColumn<double>("dStep");
        QTest::newRow("speed 1") << 1.0 << qint64(5) << 0.2;
        QTest::newRow("speed 50") << 50.0 << qint64(5) << 0.2;
        QTest::newRow("2 steps per cell") << 1.0 << qint64(2) << 0.5;
        QTest::newRow("speed 1e-4") << 1e-4 << qint64(5) << 0.2;
        QTest::newRow("speed 1e5") << 1e5 << qint64(5) << 0.2;
    }
    void StructuredUniformFlow()
    {
        QFETCH(double, dSpeed);
        QFETCH(qint64, nStepsPerCell);
        QFETCH(double, dStep);
        CStreamlineWorld w;
        const qint64 nZone = w.AddBoxZone(IVector3D(41, 4, 4));
        SetFlow(w, nZone, Uniform(dSpeed));
        auto s = Selectable(w, 30, 1, nStepsPerCell);
        s->AddSeed(DVector3D(2.5, 1.25, 1.5));
        const SLineList q = s->integrateSeedList(1);
        QCOMPARE(q.size(), 1);
        QCOMPARE(q[0].size(), 30);
        for (int i = 0; i < q[0].size(); ++i) {
            const DVector3D& p = q[0][i].first;
            QVERIFY(std::fabs(p.x - (2.5 + dStep * i)) < 1e-9 * (1 + i));
            QCOMPARE(p.y, 1.25);
            QCOMPARE(p.z, 1.5);
            // The cell's lowest corner node, zero-based, i fastest: j = k = 1.
            QCOMPARE(q[0][i].second.first, nZone);
            const qint64 c = q[0][i].second.second;
            QCOMPARE(c / 41, qint64(1 + 4 * 1));
            QVERIFY(double(c % 41) <= p.x && p.x <= double(c % 41 + 1));
        }
    }

    // The same flow through the mixed cells: the step follows each cell's
    // box diagonal.
    void UnstructuredUniformFlow()
    {
        CStreamlineWorld w(2);
        const CgnsFixture::SZone z = StreamlineMeshes::MixedCells();
        const qint64 nZone = w.AddCgnsZone(WithFlow(z, Uniform(50.0)));
        auto s = Selectable(w, 20000);
        s->AddSeed(DVector3D(0.05, 0.3, 0.6));
        const SLineList q = s->integrateSeedList(1);
        QCOMPARE(q.size(), 1);
        const SLine& l = q[0];
        const SCellLocator* pLocator = s->WaitForLocator();
        QVERIFY(pLocator);
        QSet<qint64> qCells;
        for (int i = 0; i < l.size(); ++i) {
            QCOMPARE(l[i].second.first, nZone);
            QVERIFY(std::fabs(l[i].first.y - 0.3) < 1e-12 && std::fabs(l[i].first.z - 0.6) < 1e-12);
            qCells << l[i].second.second;
            // The last point is where the line meets the mesh's side.
            if (i == 0 || i == l.size() - 1)
                continue;
            const double dDiagonal = pLocator->m_qCellBoxes[size_t(l[i - 1].second.second)].Diagonal();
            const double h = dDiagonal / 50.0 / 5.0;
            QVERIFY(std::fabs(l[i].first.x - l[i - 1].first.x - 50.0 * h) < 1e-9);
        }
        // Through every kind of cell (0 the hexahedron, 1 and 2 prisms, 3 to
        // 8 pyramids, 9 to 14 tetrahedra) to where it leaves the mesh, at
        // x = 4 (the last point on the face, within the cell test's
        // millionth of a cell).
        QVERIFY2(std::fabs(l.last().first.x - 4.0) < 1e-5, qPrintable(l.last().first.ToString(", ")));
        QVector<int> qKinds(4, 0);
        for (qint64 c : qCells)
            ++qKinds[c == 0 ? 0 : (c <= 2 ? 1 : (c <= 8 ? 2 : 3))];
        QVERIFY(!qKinds.contains(0));
    }

    // Direction 0: the backward part reversed, then the forward part; the
    // seed once. Any other value than 0 and 1 traces backward only.
    void Directions()
    {
        for (bool bUnstructured : {false, true}) {
            CStreamlineWorld w(bUnstructured ? 2 : 1);
            if (bUnstructured)
                w.AddCgnsZone(WithFlow(StreamlineMeshes::MixedCells(), Uniform(1.0)));
            else
                SetFlow(w, w.AddBoxZone(IVector3D(5, 3, 3)), Uniform(1.0));
            auto s = Selectable(w, 4);
            const DVector3D dSeed(2.2, 0.5, 0.5);
            s->AddSeed(dSeed);
            const SLine qForward = s->integrateSeedList(1).value(0);
            const SLine qBackward = s->integrateSeedList(2).value(0);
            QCOMPARE(Positions(s->integrateSeedList(5).value(0)), Positions(qBackward));
            const SLine qBoth = s->integrateSeedList(0).value(0);
            QCOMPARE(qForward.size(), 4);
            QCOMPARE(qBackward.size(), 4);
            QCOMPARE(qBoth.size(), 7);
            QCOMPARE(qForward.first().first, dSeed);
            QCOMPARE(qBackward.first().first, dSeed);
            QVERIFY(qBackward.last().first.x < dSeed.x);
            QCOMPARE(qBoth[3].first, dSeed);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(qBoth[3 - i], qBackward[i]);
                QCOMPARE(qBoth[3 + i], qForward[i]);
            }
        }
    }

    // Solid-body rotation u = -y, v = x: the lines stay on their circles
    // over their turns. The velocity is exact inside a cell (trilinear on
    // zones, linear on tetrahedra), so only the scheme remains: at a fifth of
    // an index cell a step the zone's lines keep their radius to rounding
    // (measured 4.9e-10); on tetrahedra the step is a fifth of the cell's box
    // diagonal, over twice as long (measured 9.3e-5 over 500 steps). A flat
    // zone keeps the inverse-distance average of the nodes around the cell,
    // which bends the circle by a few per cent (measured 6.8e-2).
    void Rotation_data()
    {
        QTest::addColumn<int>("nKind");
        QTest::addColumn<double>("dTolerance");
        QTest::newRow("tetrahedra") << 0 << 2e-4;
        QTest::newRow("zone") << 1 << 1e-8;
        QTest::newRow("zone with K = 1") << 2 << 0.1;
    }
    void Rotation()
    {
        QFETCH(int, nKind);
        QFETCH(double, dTolerance);
        CStreamlineWorld w(nKind == 0 ? 2 : 1);
        if (nKind == 0) {
            w.AddCgnsZone(WithFlow(StreamlineMeshes::TetBox(8, 8, 1, DVector3D(-2, -2, 0), 0.5), SolidRotation()));
        } else {
            const qint64 nZone = w.AddBoxZone(IVector3D(41, 41, nKind == 1 ? 2 : 1), DVector3D(-2, -2, 0), 0.1);
            SetFlow(w, nZone, SolidRotation());
        }
        // Over a turn from both radii (zones: 0.02 to 0.03 per step at
        // radius 1; tetrahedra about 0.17).
        auto s = Selectable(w, 500);
        s->AddSeeds({DVector3D(1, 0, 0), DVector3D(0, -1.5, 0)});
        const SLineList q = s->integrateSeedList(1);
        QCOMPARE(q.size(), 2);
        double dWorst = 0.0;
        for (int l = 0; l < 2; ++l) {
            QCOMPARE(q[l].size(), 500);
            const double r0 = l == 0 ? 1.0 : 1.5;
            double dTurn = 0.0;
            for (int i = 0; i < q[l].size(); ++i) {
                const DVector3D& p = q[l][i].first;
                dWorst = std::max(dWorst, std::fabs(Radius(p) - r0) / r0);
                QCOMPARE(p.z, 0.0);
                if (i > 0) {
                    const DVector3D& a = q[l][i - 1].first;
                    dTurn += std::atan2(a.x * p.y - a.y * p.x, a.x * p.x + a.y * p.y);
                }
            }
            // Counter-clockwise, over a turn.
            QVERIFY2(dTurn > 2.0 * M_PI, qPrintable(QString::number(dTurn)));
        }
        qInfo("largest relative radius error over one turn: %.3g", dWorst);
        QVERIFY(dWorst < dTolerance);
    }

    // A grid that moves +0.4 in x from step 1 to step 2 with a swirl about
    // the origin at each step's own nodes: at a step's time and between the
    // steps (blended nodes) the line is a circle about the origin.
    void MovingCellsAtTheViewsTime_data()
    {
        QTest::addColumn<double>("dTime");
        QTest::newRow("step 1") << 1.0;
        QTest::newRow("between") << 1.5;
        QTest::newRow("step 2") << 2.0;
    }
    void MovingCellsAtTheViewsTime()
    {
        QFETCH(double, dTime);
        CStreamlineWorld w(2);
        const CgnsFixture::SZone a = WithFlow(StreamlineMeshes::TetBox(10, 10, 1, DVector3D(-2.5, -2.5, 0), 0.5),
                                              SolidRotation());
        const CgnsFixture::SZone b = WithFlow(StreamlineMeshes::TetBox(10, 10, 1, DVector3D(-2.1, -2.5, 0), 0.5),
                                              SolidRotation());
        w.AddCgnsSeries({qMakePair(1.0, a), qMakePair(2.0, b)});
        auto s = Selectable(w, 300);
        // Builds its cells at the first level, as the simulations do.
        s->StartLocatorBuild();
        QVERIFY(s->WaitForLocator());
        w.SetTime(dTime);
        s->AddSeed(DVector3D(1.0, 0.0, 0.25));
        const SLine q = s->integrateSeedList(1).value(0);
        QCOMPARE(q.size(), 300);
        double dWorst = 0.0;
        for (const SLinePoint& p : q)
            dWorst = std::max(dWorst, std::fabs(Radius(p.first) - 1.0));
        QVERIFY2(dWorst < 1e-3, qPrintable(QString("radius off by %1").arg(dWorst)));
    }

    // A series whose grid does not move (the first file's grid for every
    // time) with a rotation at step 1 and a uniform flow at step 2: a time
    // change keeps the locator it has, and the lines follow each time's
    // velocity.
    void FixedGridKeepsItsLocator()
    {
        CStreamlineWorld w(2);
        const CgnsFixture::SZone z = StreamlineMeshes::TetBox(10, 10, 1, DVector3D(-2.5, -2.5, 0), 0.5);
        w.AddCgnsSeries({qMakePair(1.0, WithFlow(z, SolidRotation())), qMakePair(2.0, WithFlow(z, Uniform(1.0)))},
                        true);
        auto s = Selectable(w, 300);
        s->AddSeed(DVector3D(1.0, 0.0, 0.25));
        const SCellLocator* pLocator = nullptr;
        for (double dTime : {1.0, 1.5, 2.0, 1.0}) {
            w.SetTime(dTime);
            const SLine q = s->integrateSeedList(1).value(0);
            if (!pLocator)
                pLocator = s->WaitForLocator();
            QVERIFY(pLocator);
            QCOMPARE(s->WaitForLocator(), pLocator);
            QVERIFY2(q.size() > 2, qPrintable(QString("t = %1: %2 points").arg(dTime).arg(q.size())));
            if (dTime == 2.0) {
                // Straight along x to the face at x = 2.5.
                QVERIFY(std::fabs(q.last().first.x - 2.5) < 1e-6);
                QVERIFY(std::fabs(q.last().first.y) < 1e-12);
            } else if (dTime == 1.0) {
                QCOMPARE(q.size(), 300);
                QVERIFY(std::fabs(Radius(q.last().first) - 1.0) < 1e-3);
            }
        }
    }

    // A velocity of formulas over stored arrays (U = RU / R, as the
    // simulations define it) is traced as its values say: the quotient the
    // jobs apply straight to the arrays and a longer formula of the same
    // value, which they evaluate as a tree, give the same points, on the
    // circle of a swirl whose density varies.
    void FormulaVelocityOfStoredArrays()
    {
        QVector<SLine> qLines;
        for (const char* szTail : {"", " * 1"}) {
            CStreamlineWorld w;
            const qint64 nZone = w.AddBoxZone(IVector3D(11, 11, 3), DVector3D(-5, -5, 0));
            const auto fnR = [](const DVector3D& d) { return 1.0 + 0.1 * (d.x + 5.0); };
            w.SetField(w.Variable("R"), nZone, fnR);
            w.SetField(w.Variable("RU"), nZone, [&](const DVector3D& d) { return -d.y * fnR(d); });
            w.SetField(w.Variable("RV"), nZone, [&](const DVector3D& d) { return d.x * fnR(d); });
            w.SetField(w.Variable("RW"), nZone, [](const DVector3D&) { return 0.0; });
            const QList<qint64> qInputs{w.Variable("R"), w.Variable("RU"), w.Variable("RV"), w.Variable("RW")};
            for (const char* szName : {"U", "V", "W"}) {
                auto* p = new CExpressionVariable(w.m_nSimulationId, true);
                p->SetName(szName);
                p->SetCandidateIds(qInputs);
                QVERIFY(p->SetFormula(QString("<R%1> / <R>%2").arg(szName).arg(szTail), false, false));
            }
            auto s = Selectable(w, 200);
            s->AddSeed(DVector3D(2.0, 0.5, 1.0));
            qLines << s->integrateSeedList(1).value(0);
            QCOMPARE(qLines.last().size(), 200);
            for (const SLinePoint& q : qLines.last())
                QVERIFY(std::fabs(Radius(q.first) - Radius(DVector3D(2.0, 0.5, 1.0))) < 1e-4);
        }
        QCOMPARE(Positions(qLines[1]), Positions(qLines[0]));
    }

    // A seed on a node of zero velocity is the whole line; a seed outside
    // the grid, or in a cell with a hole corner, gives an empty line while
    // the other seeds' lines are complete.
    void StagnationHolesAndSeedsOutside()
    {
        CStreamlineWorld w;
        const qint64 nZone = w.AddBoxZone(IVector3D(11, 5, 5));
        w.SetField(w.Variable("U"), nZone, [](const DVector3D& d) { return d.x >= 4 ? 0.0 : 1.0; });
        w.SetField(w.Variable("V"), nZone, [](const DVector3D&) { return 0.0; });
        w.SetField(w.Variable("W"), nZone, [](const DVector3D&) { return 0.0; });
        const qint64 nHole = w.Variable("Hole");
        w.SetField(nHole, nZone, [](const DVector3D& d) { return d.y >= 3 ? 0.0 : 1.0; });
        w.m_pSimulation->m_nHoleVariable = nHole;
        auto s = Selectable(w, 10);
        s->AddSeeds({DVector3D(0.5, 0.5, 0.5), DVector3D(5, 2, 2), DVector3D(999999, 999999, 999999),
                     DVector3D(1.5, 3.5, 1.5), DVector3D(1.5, 2.5, 1.5)});
        const SLineList q = s->integrateSeedList(1);
        QCOMPARE(q.size(), 5);
        QCOMPARE(q[0].size(), 10);
        QCOMPARE(q[1].size(), 1);
        QCOMPARE(q[1][0].first, DVector3D(5, 2, 2));
        QVERIFY(q[2].isEmpty());
        QVERIFY(q[3].isEmpty());
        // Next to the holes (its cell's upper corners lie at y = 3).
        QVERIFY(q[4].isEmpty());
    }

    void ZeroVelocityNodeOnCells()
    {
        CStreamlineWorld w(2);
        w.AddCgnsZone(WithFlow(StreamlineMeshes::MixedCells(), {[](const DVector3D& d) { return d.x >= 2 ? 0.0 : 1.0; },
                                                                 [](const DVector3D&) { return 0.0; },
                                                                 [](const DVector3D&) { return 0.0; }}));
        auto s = Selectable(w, 4);
        s->AddSeeds({DVector3D(2, 0.5, 0.5), DVector3D(-1, 0.5, 0.5), DVector3D(0.5, 0.5, 0.5)});
        const SLineList q = s->integrateSeedList(1);
        QCOMPARE(q[0].size(), 1);
        QVERIFY(q[1].isEmpty());
        QCOMPARE(q[2].size(), 4);
    }

    // Step settings out of range are taken to their nearest sound value:
    // at least one step, at least one step per cell, at most the cap.
    void StepSettings_data()
    {
        QTest::addColumn<qint64>("nMaxSteps");
        QTest::addColumn<qint64>("nStepsPerCell");
        QTest::addColumn<int>("nPoints");
        QTest::newRow("MaxSteps 1") << qint64(1) << qint64(5) << 1;
        QTest::newRow("MaxSteps 0") << qint64(0) << qint64(5) << 1;
        QTest::newRow("MaxSteps negative") << qint64(-7) << qint64(5) << 1;
        QTest::newRow("StepsPerCell 0") << qint64(10) << qint64(0) << 10;
        QTest::newRow("StepsPerCell negative") << qint64(10) << qint64(-3) << 10;
    }
    void StepSettings()
    {
        QFETCH(qint64, nMaxSteps);
        QFETCH(qint64, nStepsPerCell);
        QFETCH(int, nPoints);
        CStreamlineWorld w;
        SetFlow(w, w.AddBoxZone(IVector3D(21, 3, 3)), Uniform(1.0));
        auto s = Selectable(w, nMaxSteps, 1, nStepsPerCell);
        s->AddSeed(DVector3D(1.5, 0.5, 0.5));
        const SLine q = s->integrateSeedList(1).value(0);
        QCOMPARE(q.size(), nPoints);
        if (nStepsPerCell < 1)
            QCOMPARE(q.last().first.x, 1.5 + 1.0 * (nPoints - 1));
        const STraceSettings t = TraceSettings(qint64(1) << 40, qint64(1) << 40);
        QCOMPARE(t.m_nMaxSteps, MaxTraceSteps);
    }

    // Velocities that are not numbers end the line; coordinates that are
    // not numbers and repeated nodes (flat cells) never hold a point:
    // shortened or empty lines, no hang.
    void DamagedInput()
    {
        const double dNaN = std::numeric_limits<double>::quiet_NaN();
        {
            CStreamlineWorld w;
            const qint64 nZone = w.AddBoxZone(IVector3D(11, 3, 3));
            SetFlow(w, nZone, {[=](const DVector3D& d) { return d.x > 5 ? dNaN : 1.0; },
                               [](const DVector3D&) { return 0.0; }, [](const DVector3D&) { return 0.0; }});
            auto s = Selectable(w, 2000);
            s->AddSeed(DVector3D(1.5, 0.5, 0.5));
            const SLine q = s->integrateSeedList(1).value(0);
            QVERIFY(q.size() > 10 && q.size() < 2000);
            for (const SLinePoint& p : q)
                QVERIFY(std::isfinite(p.first.x) && p.first.x < 6);
        }
        CStreamlineWorld w(2);
        CgnsFixture::SZone z = StreamlineMeshes::MixedCells();
        // Node 0 is not a number: the hexahedron holds nothing.
        z.m_qX[0] = dNaN;
        CgnsFixture::SZone t = StreamlineMeshes::TetBox(1, 1, 1, DVector3D(10, 0, 0), 1.0);
        const qint64 nOffset = z.m_qX.size();
        z.m_qX << t.m_qX;
        z.m_qY << t.m_qY;
        z.m_qZ << t.m_qZ;
        // A tetrahedron that repeats a node is flat: Newton meets a singular
        // Jacobian at once and must not take that for an answer.
        auto L = [&](int a, int b, int c) { return nOffset + 1 + a + 2 * b + 4 * c; };
        StreamlineMeshes::AddSection(z, "Flat", CGNS_ENUMV(TETRA_4), 4, {L(0, 0, 0), L(0, 0, 0), L(1, 1, 0), L(1, 0, 1)});
        w.AddCgnsZone(WithFlow(z, Uniform(1.0)));
        auto s = Selectable(w, 5);
        s->AddSeeds({DVector3D(0.5, 0.5, 0.5), DVector3D(10.5, 0.3, 0.3), DVector3D(10.2, 0.5, 0),
                     DVector3D(1.5, 0.9, 0.2)});
        const SLineList q = s->integrateSeedList(1);
        QCOMPARE(q.size(), 4);
        QVERIFY(q[0].isEmpty());
        QVERIFY(q[1].isEmpty());
        QVERIFY(q[2].isEmpty());
        QCOMPARE(q[3].size(), 5);
    }

    // Seeds in two curved zones that meet on a curved face, with holes and
    // seeds outside: each line starts in the zone and cell the simulation's
    // zone search names (or is empty where it names none), while the zone
    // search is asked only where walking through the zones cannot settle it.
    void SeedsWhereTheZoneSearchFindsThem()
    {
        CStreamlineWorld w;
        const auto fnCurved = [](double x0) {
            return [x0](qint64 i, qint64 j, qint64 k) {
                const DVector3D d(x0 + 0.5 * double(i - 1), 0.5 * double(j - 1), 0.5 * double(k - 1));
                return DVector3D(d.x + 0.1 * std::sin(2.0 * d.y) * std::sin(1.3 * d.z),
                                 d.y + 0.08 * std::sin(1.7 * d.x + d.z), d.z + 0.06 * std::sin(d.x * d.y));
            };
        };
        const qint64 nZones[2] = {w.AddZone(IVector3D(9, 5, 5), fnCurved(0.0)),
                                  w.AddZone(IVector3D(9, 5, 5), fnCurved(4.0))};
        const qint64 nHole = w.Variable("Hole");
        for (qint64 nZone : nZones) {
            SetFlow(w, nZone, Uniform(1.0));
            w.SetField(nHole, nZone, [](const DVector3D& d) { return d.x > 6.05 && d.y > 1.05 ? 0.0 : 1.0; });
        }
        w.m_pSimulation->m_nHoleVariable = nHole;
        QVector<DVector3D> qSeeds;
        std::mt19937 qRandom(3);
        std::uniform_real_distribution<double> x(-0.3, 8.3), yz(-0.3, 2.3);
        for (int n = 0; n < 400; ++n)
            qSeeds << DVector3D(x(qRandom), yz(qRandom), yz(qRandom));
        auto s = Selectable(w, 1);
        s->AddSeeds(qSeeds);
        w.m_pSimulation->m_nSearches = 0;
        const SLineList q = s->integrateSeedList(1);
        const int nSearches = w.m_pSimulation->m_nSearches;
        QCOMPARE(q.size(), qSeeds.size());
        int nInside = 0;
        for (int n = 0; n < qSeeds.size(); ++n) {
            qint64 nCell = -1;
            CItem* pZone = w.m_pSimulation->FindZoneAtPoint(5, nullptr, nCell, qSeeds[n], -1.0);
            const QString sSeed = QString::number(n);
            QCOMPARE(q[n].isEmpty(), !pZone);
            if (!pZone)
                continue;
            ++nInside;
            QVERIFY2(q[n][0].second == qMakePair(pZone->GetId(), nCell), qPrintable(sSeed));
        }
        QVERIFY2(nInside > 150, qPrintable(QString::number(nInside)));
        QVERIFY2(nSearches < qSeeds.size() / 2, qPrintable(QString::number(nSearches)));
    }

    // The jobs on the pool give the lines of one seed after the other on
    // this thread, every time.
    void ParallelEqualsSerial_data()
    {
        QTest::addColumn<bool>("bUnstructured");
        QTest::newRow("zones") << false;
        QTest::newRow("cells") << true;
    }
    void ParallelEqualsSerial()
    {
        QFETCH(bool, bUnstructured);
        CStreamlineWorld w(bUnstructured ? 2 : 1);
        if (bUnstructured)
            w.AddCgnsZone(WithFlow(StreamlineMeshes::TetBox(8, 8, 2, DVector3D(-2, -2, 0), 0.5), SolidRotation()));
        else
            SetFlow(w, w.AddBoxZone(IVector3D(21, 21, 3), DVector3D(-2, -2, 0), 0.2), SolidRotation());
        auto s = Selectable(w, 300, 0);
        QVector<DVector3D> qSeeds;
        for (int n = 0; n < 64; ++n)
            qSeeds << DVector3D(-1.7 + 0.053 * n, 0.9 - 0.027 * n, 0.25);
        s->AddSeeds(qSeeds);
        const SLineList qFirst = s->integrateSeedList(0);
        QCOMPARE(qFirst.size(), 64);
        for (int nRun = 0; nRun < 5; ++nRun)
            QVERIFY(s->integrateSeedList(0) == qFirst);
        s->SetStreamlines(qFirst);
        const QList<int> qIds = s->GetSeedIds();
        for (int n = 0; n < qIds.size(); ++n) {
            QVERIFY(s->RecomputeSeedLine(qIds[n]));
            QVERIFY2(s->GetStreamlineDrawable()->GetLines()[n] == qFirst[n], qPrintable(QString::number(n)));
        }
    }
};

QTEST_GUILESS_MAIN(TestStreamlineTracing)
#include "tst_streamlinetracing.moc"
