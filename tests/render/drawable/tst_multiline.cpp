// The multi-line drawable without drawing: line lengths, extent and tube
// radius by module; point values on structured zones (cell index to IJK and
// the solution's point interpolation) and unstructured cells (mean of the
// node values) read through the real grid and solution managers; the values
// follow the view's time; the colour range; tube frames on a helix; the
// animation arithmetic; the list of animated drawables; bad line input; the
// pick points of the lines.
#include "render/drawable/multiline.h"
#include "support/pickpoints.h"
#include "support/streamlineworld.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(DVector3D)

namespace {

SLine Line(const QVector<DVector3D>& qPoints, qint64 nZone = -1, qint64 nCell = 0)
{
    SLine q;
    for (const DVector3D& d : qPoints)
        q << qMakePair(d, qMakePair(nZone, nCell));
    return q;
}

// A straight line along x of the given length through n points.
SLine StraightLine(double dLength, int n)
{
    QVector<DVector3D> q;
    for (int i = 0; i < n; ++i)
        q << DVector3D(dLength * i / (n - 1), 0, 0);
    return Line(q);
}

} // namespace

class TestMultiLine : public QObject
{
    Q_OBJECT

private slots:
    void LengthsExtentAndTubeRadius_data()
    {
        QTest::addColumn<qint64>("nModule");
        QTest::addColumn<double>("dThickness");
        QTest::addColumn<double>("dSize");
        QTest::addColumn<double>("dRadius");
        // A line from (0, 0, 0) to (6, 8, 0) scaled by dSize: length and
        // extent 10 dSize.
        QTest::newRow("Kovra") << qint64(0) << 1.0 << 1.0 << 10.0 / 4000;
        QTest::newRow("PLOT3D") << qint64(1) << 1.0 << 1.0 << 10.0 / 4000;
        QTest::newRow("Tirsa") << qint64(2) << 1.0 << 1.0 << 10.0 / 40000;
        QTest::newRow("Grusk") << qint64(3) << 1.0 << 1.0 << 10.0 / 40000;
        QTest::newRow("no simulation") << qint64(-1) << 1.0 << 1.0 << 10.0 / 40000;
        QTest::newRow("thickness 0 takes 2") << qint64(0) << 0.0 << 1.0 << 20.0 / 4000;
        QTest::newRow("extent 0 gives 1e-6") << qint64(0) << 1.0 << 0.0 << 1e-6;
    }
    void LengthsExtentAndTubeRadius()
    {
        QFETCH(qint64, nModule);
        QFETCH(double, dThickness);
        QFETCH(double, dSize);
        QFETCH(double, dRadius);
        std::unique_ptr<CStreamlineWorld> w(nModule >= 0 ? new CStreamlineWorld(nModule) : nullptr);
        CMultiLineDrawable d(w ? w->m_nSimulationId : 999, 1, -1);
        d.SetLineThickness(dThickness);
        // A single point widens the box but has no length.
        d.SetLines({Line({DVector3D(), DVector3D(6 * dSize, 8 * dSize, 0)}), Line({DVector3D(3 * dSize, 0, 0)})});
        QCOMPARE(d.GetLineLengths().size(), 2);
        QCOMPARE(d.GetLineLengths()[0], QVector<double>({0.0, 10.0 * dSize}));
        QCOMPARE(d.GetLineLengths()[1], QVector<double>({0.0}));
        QCOMPARE(d.GetLongestLength(), 10.0 * dSize);
        QCOMPARE(d.GetExtent(), 10.0 * dSize);
        QCOMPARE(d.GetTubeRadius(), dRadius);
    }

    // Every point of every line is a pick point of the drawable, payload
    // (1, 1, 1), hidden never; new lines replace them.
    void PickPointsOfTheLines()
    {
        CMultiLineDrawable d(999, 1, -1);
        const SLineList q{StraightLine(4, 3), Line({DVector3D(1, 2, 3)}), Line({DVector3D(-1, 5, 2), DVector3D(0, 0, 0)})};
        for (int nRound = 0; nRound < 2; ++nRound) {
            d.SetLines(nRound == 0 ? q : SLineList{q[2]});
            d.BuildLineGeometry();
            QVector<DVector3D> qExpected;
            for (const SLine& l : d.GetLines())
                for (const SLinePoint& p : l)
                    qExpected << p.first;
            const QVector<CGLPoint*> qPoints = PickPoints(d.GetPickTree());
            QCOMPARE(qPoints.size(), qExpected.size());
            QVector<DVector3D> qFound;
            for (const CGLPoint* p : qPoints) {
                QCOMPARE(p->m_nIndex, IVector3D(1, 1, 1));
                QCOMPARE(p->m_nDrawableId, d.GetId());
                QVERIFY(!p->m_bHidden);
                qFound << p->m_dPosition;
            }
            for (const DVector3D& e : qExpected)
                QVERIFY(qFound.removeOne(e));
        }
    }

    void SetLinesSharesAndRemoveLineChecksTheIndex()
    {
        CMultiLineDrawable d(999, 1, -1);
        const SLineList q{StraightLine(4, 3), StraightLine(2, 2), StraightLine(1, 2)};
        d.SetLines(q);
        QVERIFY(d.GetLines().isSharedWith(q));
        QCOMPARE(d.GetLongestLength(), 4.0);
        d.RemoveLine(-1);
        d.RemoveLine(3);
        QCOMPARE(d.GetLines().size(), 3);
        d.RemoveLine(0);
        // The caller refreshes: giving the held lines back recomputes.
        d.SetLines(d.GetLines());
        QCOMPARE(d.GetLongestLength(), 2.0);
        QCOMPARE(d.CountPoints(), qint64(4));
    }

    // Zone (4, 3, 2) of unit cubes; the value at a node is x + 10 y + 100 z.
    // A point on node (2, 2, 2) with cell 17 takes that node's value: the
    // interpolation answers the value at the cell's IJK when the point is on
    // it, so a wrong IJK shows.
    void StructuredValues_data()
    {
        QTest::addColumn<qint64>("nCell");
        QTest::addColumn<DVector3D>("dPoint");
        QTest::addColumn<double>("dValue");
        QTest::newRow("17 -> (2, 2, 2)") << qint64(17) << DVector3D(1, 1, 1) << 111.0;
        QTest::newRow("0 -> (1, 1, 1)") << qint64(0) << DVector3D(0, 0, 0) << 0.0;
        QTest::newRow("6 -> (3, 2, 1)") << qint64(6) << DVector3D(2, 1, 0) << 12.0;
        QTest::newRow("23 -> (4, 3, 2)") << qint64(23) << DVector3D(3, 2, 1) << 123.0;
    }
    void StructuredValues()
    {
        QFETCH(qint64, nCell);
        QFETCH(DVector3D, dPoint);
        QFETCH(double, dValue);
        CStreamlineWorld w;
        const qint64 nZone = w.AddBoxZone(IVector3D(4, 3, 2));
        const qint64 nP = w.Variable("P");
        w.SetField(nP, nZone, [](const DVector3D& d) { return d.x + 10 * d.y + 100 * d.z; });
        CMultiLineDrawable d(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        d.SetScalarVariableId(nP);
        d.SetLines({Line({dPoint}, nZone, nCell)});
        d.UpdateGeometry();
        QCOMPARE(d.GetPointValues().size(), 1);
        QCOMPARE(double(d.GetPointValues()[0]), dValue);
        QCOMPARE(d.GetMinMaxValues(), qMakePair(dValue, dValue));
    }

    // Mixed cells: the value of a point is the mean of its cell's node
    // values, whatever the point's position.
    void UnstructuredValuesAreCellMeans()
    {
        CStreamlineWorld w;
        CgnsFixture::SZone z = StreamlineMeshes::MixedCells();
        z.m_qFields["P"] = CStreamlineWorld::NodeField(z, [](const DVector3D& d) { return d.x + 10 * d.y; });
        const qint64 nZone = w.AddCgnsZone(z);
        const qint64 nP = w.Variable("P");
        CMultiLineDrawable d(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        d.SetScalarVariableId(nP);
        // Cell 0 the hexahedron (mean x 0.5, mean y 0.5), cell 1 the first
        // prism (x 1.5, y 2/3), cell 3 the first pyramid (x (8 + 2.5) / 5,
        // y 0.5).
        d.SetLines({Line({DVector3D(9, 9, 9), DVector3D(-1, 0, 0)}, nZone, 0),
                    Line({DVector3D(1.5, 0.5, 0.5)}, nZone, 1), Line({DVector3D(2.2, 0.5, 0.5)}, nZone, 3)});
        d.UpdateGeometry();
        const QVector<float>& v = d.GetPointValues();
        QCOMPARE(v.size(), 4);
        QCOMPARE(v[0], 5.5f);
        QCOMPARE(v[1], 5.5f);
        QCOMPARE(v[2], float(1.5 + 10.0 * 2.0 / 3.0));
        QCOMPARE(v[3], float((2 + 2 + 2 + 2 + 2.5) / 5 + 5.0));
        QCOMPARE(d.GetMinMaxValues().first, 5.5);
    }

    // Points without a grid or solution, or with a cell outside their grid,
    // get 0 and leave the range alone; empty lines are skipped.
    void PointsWithoutValues()
    {
        CStreamlineWorld w;
        const qint64 nZone = w.AddBoxZone(IVector3D(2, 2, 2));
        const qint64 nBare = w.AddBoxZone(IVector3D(2, 2, 2), DVector3D(5, 0, 0));
        const qint64 nP = w.Variable("P");
        w.SetField(nP, nZone, [](const DVector3D&) { return 7.0; });
        CMultiLineDrawable d(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        d.SetScalarVariableId(nP);
        d.SetLines({SLine(), Line({DVector3D(0.5, 0.5, 0.5)}, nZone, 0), Line({DVector3D(5, 0, 0)}, nBare, 0),
                    Line({DVector3D()}, 12345, 0), Line({DVector3D()}, nZone, -1), Line({DVector3D()}, nZone, 8),
                    Line({DVector3D()}, nZone, qint64(1) << 62), SLine()});
        d.UpdateGeometry();
        QCOMPARE(d.GetPointValues(), QVector<float>({7, 0, 0, 0, 0, 0}));
        QVERIFY(qFuzzyCompare(d.GetMinMaxValues().first, 7.0) && qFuzzyCompare(d.GetMinMaxValues().second, 7.0));
    }

    // The values are read at the view's time and rebuilt when it changes.
    void ValuesFollowTheViewTime()
    {
        CStreamlineWorld w;
        const qint64 nZone = w.AddBoxZone(IVector3D(2, 2, 2));
        const qint64 nP = w.Variable("P");
        w.SetField(nP, nZone, [](const DVector3D&) { return 1.0; }, 1.0);
        w.SetField(nP, nZone, [](const DVector3D&) { return 2.0; }, 2.0);
        CMultiLineDrawable d(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        d.SetScalarVariableId(nP);
        d.SetLines({Line({DVector3D(0.5, 0.5, 0.5)}, nZone, 0)});
        w.SetTime(1.0);
        d.UpdateGeometry();
        QCOMPARE(d.GetTimeCode(), 1.0);
        QCOMPARE(d.GetPointValues()[0], 1.0f);
        w.SetTime(2.0);
        QVERIFY(d.NeedsUpdate());
        d.UpdateGeometry();
        QCOMPARE(d.GetTimeCode(), 2.0);
        QCOMPARE(d.GetPointValues()[0], 2.0f);
        QCOMPARE(d.GetColormap().m_dMin, 2.0);
    }

    // No value anywhere: the colormap keeps its range; else it takes the
    // data range.
    void ColourRange()
    {
        CStreamlineWorld w;
        const qint64 nZone = w.AddBoxZone(IVector3D(2, 2, 2));
        const qint64 nP = w.Variable("P");
        const qint64 nQ = w.Variable("Q");
        w.SetField(nP, nZone, [](const DVector3D& d) { return d.x - 3; });
        CMultiLineDrawable d(w.m_nSimulationId, CStreamlineWorld::ViewId, -1);
        // Points on the nodes of their cells' lowest and highest corners.
        d.SetLines({Line({DVector3D(0, 0, 0)}, nZone, 0), Line({DVector3D(1, 1, 1)}, nZone, 7)});
        d.SetColormapRange(3.0, 7.0);
        d.SetScalarVariableId(nQ); // no solution
        d.UpdateGeometry();
        QCOMPARE(d.GetColormap().m_dMin, 3.0);
        QCOMPARE(d.GetColormap().m_dMax, 7.0);
        QCOMPARE(d.GetColormap().m_dRange, 4.0 + DBL_EPSILON);
        d.SetScalarVariableId(nP);
        d.UpdateGeometry();
        QCOMPARE(d.GetColormap().m_dMin, -3.0);
        QCOMPARE(d.GetColormap().m_dMax, -2.0);
        QCOMPARE(d.GetColormap().m_dLocalMin, -3.0);
    }

    // A helix: every ring vertex at distance R from its point, with the unit
    // offset as its normal; the frame stays orthonormal, perpendicular to the
    // tangent, and turns smoothly.
    void TubeFramesOnAHelix()
    {
        const int n = 200;
        const double R = 0.05;
        QVector<DVector3D> p;
        for (int i = 0; i < n; ++i) {
            const double t = 0.05 * i;
            p << DVector3D(std::cos(t), std::sin(t), 0.2 * t);
        }
        STubeFrames f;
        ComputeTubeFrames(p.constData(), n, f);
        QVector<DVector3D> qRing, qNormals;
        ComputeTubeRings(p.constData(), n, 12, R, f, qRing, qNormals);
        QCOMPARE(qRing.size(), n * 12);
        for (int i = 0; i < n; ++i) {
            const DVector3D& T = f.m_qTangents[i];
            const DVector3D& N = f.m_qNormals[i];
            const DVector3D& B = f.m_qBinormals[i];
            QVERIFY(std::fabs(T.Length() - 1) < 1e-12 && std::fabs(N.Length() - 1) < 1e-12);
            QVERIFY(std::fabs(B.Length() - 1) < 1e-12);
            QVERIFY(std::fabs(N.Dot(T)) < 1e-12 && std::fabs(B.Dot(T)) < 1e-12 && std::fabs(N.Dot(B)) < 1e-12);
            if (i > 0)
                QVERIFY2(N.Dot(f.m_qNormals[i - 1]) > 0.99, "the frame jumps");
            for (int j = 0; j < 12; ++j) {
                const DVector3D d = qRing[i * 12 + j] - p[i];
                QVERIFY(std::fabs(d.Length() - R) < 1e-7 * R);
                QVERIFY((d * (1.0 / R) - qNormals[i * 12 + j]).Length() < 1e-7);
                QVERIFY(std::fabs(qNormals[i * 12 + j].Dot(T)) < 1e-7);
            }
        }
        // A line of one point has no tube.
        ComputeTubeFrames(p.constData(), 1, f);
        QCOMPARE(f.m_qTangents.size(), 1);
    }

    void AnimationPhase_data()
    {
        QTest::addColumn<qint64>("nSpeed");
        QTest::addColumn<qint64>("nTick");
        QTest::addColumn<bool>("bDown");
        QTest::addColumn<qint64>("nPeriod");
        QTest::addColumn<qint64>("nPhase");
        QTest::newRow("speed 25") << qint64(25) << qint64(0) << true << qint64(2) << qint64(0);
        QTest::newRow("speed 1") << qint64(1) << qint64(3) << true << qint64(26) << qint64(3);
        QTest::newRow("speed 8") << qint64(8) << qint64(20) << true << qint64(19) << qint64(1);
        QTest::newRow("tick -1 downstream") << qint64(8) << qint64(-1) << true << qint64(19) << qint64(18);
        QTest::newRow("tick -1 upstream") << qint64(8) << qint64(-1) << false << qint64(19) << qint64(1);
        QTest::newRow("tick -39 downstream") << qint64(8) << qint64(-39) << true << qint64(19) << qint64(18);
    }
    void AnimationPhase()
    {
        QFETCH(qint64, nSpeed);
        QFETCH(qint64, nTick);
        QFETCH(bool, bDown);
        QFETCH(qint64, nPeriod);
        QFETCH(qint64, nPhase);
        CMultiLineDrawable d(999, 1, -1);
        d.SetLines({StraightLine(100, 11)});
        d.m_nAnimationSpeed = nSpeed;
        d.m_nAnimationTick = nTick;
        d.m_bDownstream = bDown;
        const SAnimationPhase s = d.GetAnimationPhase();
        QCOMPARE(s.m_nPeriod, nPeriod);
        QCOMPARE(s.m_nPhase, nPhase);
        // 50 divisions over the longest line of 100, gap 40.
        QCOMPARE(s.m_dSpacing, 2.0);
        QCOMPARE(s.m_dStreak, 1.2);
        QCOMPARE(s.m_dOffset, 2.0 * double(nPhase) / double(nPeriod));
    }

    // Dots at 0.6 + offset + 2k within the line; streaks clipped at both
    // ends; with gap 0 the streaks cover the whole line; the travelling
    // sphere halfway at tick 4P both ways.
    void AnimationMarks()
    {
        CMultiLineDrawable d(999, 1, -1);
        d.SetLines({StraightLine(100, 11), StraightLine(5, 3), StraightLine(0, 2), Line({DVector3D()})});
        d.m_nAnimationTick = 5; // period 19: offset 10 / 19
        const double O = 10.0 / 19.0;
        const QVector<double> qDots = d.GetMarkPositions(0);
        QCOMPARE(qDots.size(), 50);
        for (int k = 0; k < qDots.size(); ++k)
            QVERIFY(std::fabs(qDots[k] - (0.6 + O + 2.0 * k)) < 1e-12);
        QCOMPARE(d.GetMarkPositions(1).size(), 2); // 5 long: 1.13 and 3.13; 5.13 falls off
        QVERIFY(d.GetMarkPositions(2).isEmpty());  // no length
        QVERIFY(d.GetMarkPositions(3).isEmpty());  // one point

        d.m_nAnimationTick = 15; // offset 30 / 19 > spacing - streak: slot -1 enters the line
        const QVector<QPair<double, double>> qStreaks = d.GetStreakSpans(0);
        QCOMPARE(qStreaks.first().first, 0.0);
        QVERIFY(std::fabs(qStreaks.first().second - (30.0 / 19.0 - 2.0 + 1.2)) < 1e-12);
        QCOMPARE(qStreaks.last().second, 100.0);

        d.m_nStreakGap = 0;
        double dCovered = 0.0;
        for (const QPair<double, double>& s : d.GetStreakSpans(0))
            dCovered += s.second - s.first;
        QVERIFY(std::fabs(dCovered - 100.0) < 1e-9);
        d.m_nStreakGap = 90;
        QVERIFY(std::fabs(d.GetAnimationPhase().m_dStreak - 0.2) < 1e-12);

        for (bool bDown : {true, false}) {
            d.m_bDownstream = bDown;
            d.m_nAnimationTick = 4 * 19;
            QCOMPARE(d.GetSpherePosition(0), 50.0);
            QCOMPARE(d.GetSpherePosition(1), 2.5);
        }
        float f = 0.0f;
        QCOMPARE(d.PointAtLength(0, 37.5, &f), DVector3D(37.5, 0, 0));

        QMatrix4x4 qProjection;
        qProjection(0, 0) = 0.002f;
        d.m_dSphereScale = 2.0;
        QVERIFY(std::fabs(d.GetAnimationSphereRadius(qProjection) - 15.0) < 1e-4);
    }

    void AnimatedList()
    {
        QVERIFY(CMultiLineDrawable::GetAnimatedDrawables().isEmpty());
        auto* a = new CMultiLineDrawable(999, 1, -1);
        CMultiLineDrawable b(999, 1, -1);
        a->SetAnimated(true);
        a->SetAnimated(true);
        b.SetAnimated(true);
        QCOMPARE(CMultiLineDrawable::GetAnimatedDrawables(), QVector<CMultiLineDrawable*>({a, &b}));
        delete a;
        QCOMPARE(CMultiLineDrawable::GetAnimatedDrawables(), QVector<CMultiLineDrawable*>({&b}));
        b.SetAnimated(false);
        QVERIFY(CMultiLineDrawable::GetAnimatedDrawables().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMultiLine)
#include "tst_multiline.moc"
