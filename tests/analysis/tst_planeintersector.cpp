// The plane intersector over box grids: cut areas, scalar and vector flux,
// pressure forces and moments per slab, extremes, which selectables an id
// stands for, the lazy recomputation and the plane bytes.
#include "analysis/planeintersector.h"
#include "render/selectable/isosurfaceselectable.h"
#include "support/isoworld.h"
#include "support/selectableworld.h"
#include "support/testselectable.h"

#include <QtTest>

#include <cmath>

namespace {

// A box [0, 1] x [0, 3] x [0, 3] of 3 x 4 x 5 nodes, spacing (0.5, 1, 0.75).
DVector3D BoxPoint(qint64 i, qint64 j, qint64 k)
{
    // Steps of 0.5 and 0.75 are exact in binary, so node coordinates carry no rounding. Tests that
    // need a second block pass i + 4: a 2 x 2 x 2 block then spans x from 2 to 2.5 and leaves a
    // gap to the first block, which ends at 0.5.
    return DVector3D(0.5 * double(i), double(j), 0.75 * double(k));
}

// Plain variable ids that must differ from each other. Hole + 1, Hole + 2 (18 and 19), 21 and 999
// are used further down as well, 999 as an id without a field, so a new constant has to avoid
// those too.
const qint64 S = 11, U = 12, V = 13, W = 14, P = 15, F = 16, Hole = 17;

// Pass the expected value as b: the tolerance is absolute while b lies within 1 and relative
// beyond it, so 9.0 allows an error of 9e-9. A NaN on either side fails the comparison.
bool Near(double a, double b, double dTolerance = 1e-9)
{
    return std::fabs(a - b) <= dTolerance * qMax(1.0, std::fabs(b));
}

// Each component is scaled by its own expected value, so a component expected to be 0 has to be
// within 1e-9 however large the others are.
bool Near(const DVector3D& a, const DVector3D& b)
{
    return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

} // namespace

// QTest::addColumn and QFETCH pass the vectors through the meta-type system, which needs this
// declaration; it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DVector3D)

class TestPlaneIntersector : public QObject
{
    Q_OBJECT

private slots:
    void NewIntersectorIsEmpty()
    {
        CSelectableWorld w;
        CPlaneIntersector c(w.m_nSimulationId, CSelectableWorld::ViewId, -1);
        QCOMPARE(c.m_Normal, DVector3D(1, 0, 0));
        QCOMPARE(c.m_dPlaneValue, 0.0);
        QCOMPARE(c.m_PlaneRange, QPointF(-1, 1));
        QCOMPARE(c.m_dTime, -1.0);
        // Without entries the range comes back inverted, with 1 as lower and 0 as upper end, so a
        // caller can tell it from the extent of a real block.
        QCOMPARE(c.GetPlaneRange(DVector3D(0, 1, 0)), qMakePair(1.0, 0.0));
        QCOMPARE(c.GetPendingCount(), qint64(0));
        const SScalarExtreme s = c.CalculateScalarExtreme(S);
        QVERIFY(s.IsEmpty());
    }

    // Cut area, S n A and S (n . V) A for uniform fields, and the integral of
    // a linear scalar (its value at the cut's centroid times the area).
    void FluxOverBoxCuts_data()
    {
        QTest::addColumn<DVector3D>("dNormal");
        QTest::addColumn<double>("dValue");
        QTest::addColumn<double>("dArea");
        QTest::addColumn<DVector3D>("dCentroid");
        // The three values lie between node planes (0.3 between 0 and 0.5, 1.2 between 1 and 2,
        // 1.1 between 0.75 and 1.5), so the cuts run through cells and not along their faces. The
        // areas are those of the box sections: 3 x 3, 1 x 3 and 1 x 3.
        QTest::newRow("x = 0.3") << DVector3D(1, 0, 0) << 0.3 << 9.0 << DVector3D(0.3, 1.5, 1.5);
        QTest::newRow("y = 1.2") << DVector3D(0, 1, 0) << 1.2 << 3.0 << DVector3D(0.5, 1.2, 1.5);
        // The plane value is a distance along the unit normal: with (0, 0, 2) and 1.1 the cut lies
        // at z = 1.1. Solving n . p = 1.1 with the raw normal would put it at 0.55.
        QTest::newRow("z = 1.1, normal not unit") << DVector3D(0, 0, 2) << 1.1 << 3.0 << DVector3D(0.5, 1.5, 1.1);
    }
    void FluxOverBoxCuts()
    {
        QFETCH(DVector3D, dNormal);
        QFETCH(double, dValue);
        QFETCH(double, dArea);
        QFETCH(DVector3D, dCentroid);
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 4, 5, BoxPoint);
        w.SetField(U, nZone, [](const DVector3D&) { return 1.0; });
        w.SetField(V, nZone, [](const DVector3D&) { return 2.0; });
        w.SetField(W, nZone, [](const DVector3D&) { return 3.0; });
        const DVector3D n = dNormal.Normalized();
        // The velocity is (1, 2, 3), so the three rows give 1, 2 and 3 here and expect fluxes of 2
        // * 1 * 9 = 18, 2 * 2 * 3 = 12 and 2 * 3 * 3 = 18.
        const double dNV = n.x * 1.0 + n.y * 2.0 + n.z * 3.0;

        CPlaneIntersector c(w.m_nSimulationId, CSelectableWorld::ViewId, -1);
        c.SetItems({w.Main(nZone)->GetId()});
        c.SetPlane(dNormal, dValue);

        // The scalar gets its field after the items and the plane are set, so the integral has to
        // read the field at the time of the call.
        w.SetField(S, nZone, [](const DVector3D&) { return 2.0; });
        SFluxIntegrationData r = c.integrateFlux(S, U, V, W, -1.0);
        QVERIFY(r.bValid);
        QVERIFY(Near(r.area, dArea));
        QVERIFY(Near(r.scalarNormalIntegral, n * (2.0 * dArea)));
        QVERIFY(Near(r.flux, 2.0 * dNV * dArea));

        const qint64 nLinear = 21;
        // For the cut x = 0.3 the value at the centroid is 1 + 1.5 + 3 = 5.5, which makes the
        // integral 5.5 * 9 = 49.5. The field varies over the cut, so a wrong weighting of triangle
        // corners shows up here but not with the uniform field.
        w.SetField(nLinear, nZone, [](const DVector3D& p) { return 1.0 + p.y + 2.0 * p.z; });
        // Velocity ids of -1 mean there is no vector: the scalar integral is still formed and the
        // flux stays exactly 0.
        r = c.integrateFlux(nLinear, -1, -1, -1, -1.0);
        const double dAtCentroid = 1.0 + dCentroid.y + 2.0 * dCentroid.z;
        QVERIFY(Near(r.scalarNormalIntegral, n * (dAtCentroid * dArea)));
        QCOMPARE(r.flux, 0.0);
        // CalculateAll() was not called; the integral itself brought the pending cut up to date.
        QCOMPARE(c.GetPendingCount(), qint64(0));
    }

    void FluxSkipsTrianglesTouchingHoles()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 4, 5, BoxPoint);
        w.SetField(S, nZone, [](const DVector3D&) { return 1.0; });
        w.m_nHoleVariable = Hole;
        CPlaneIntersector c(w.m_nSimulationId, CSelectableWorld::ViewId, -1);
        c.SetItems({w.Main(nZone)->GetId()});
        c.SetPlane(DVector3D(1, 0, 0), 0.3);

        // A hole value of 1 at each node blanks nothing, which gives the full 9.0 to compare the
        // next cases with.
        w.SetFieldIJK(Hole, nZone, [](qint64, qint64, qint64) { return 1.0; });
        QVERIFY(Near(c.integrateFlux(S, -1, -1, -1, -1.0).area, 9.0));
        // One node beside the cut blanked: the cells around it drop out.
        w.SetFieldIJK(Hole + 1, nZone, [](qint64 i, qint64 j, qint64 k) { return i == 1 && j == 2 && k == 3 ? 0.0 : 1.0; });
        w.m_nHoleVariable = Hole + 1;
        const double dArea = c.integrateFlux(S, -1, -1, -1, -1.0).area;
        // The blanked node (0.5, 2, 2.25) is a corner of four cut cells with 1 x 0.75 of cut in
        // each, so up to 3.0 of the 9.0 can go. How much really goes depends on how the cells are
        // divided into triangles, hence the loose bound.
        QVERIFY(dArea > 0.0 && dArea < 9.0 - 0.5);
        // A hole value of 0.999 counts as a hole too.
        w.SetFieldIJK(Hole + 2, nZone, [](qint64, qint64, qint64) { return 0.999; });
        w.m_nHoleVariable = Hole + 2;
        QCOMPARE(c.integrateFlux(S, -1, -1, -1, -1.0).area, 0.0);
    }

    // Uniform pressure: F = -p n A, M = (centroid - pivot) x F, the area
    // moment (centroid - pivot) x n A; slab areas and moments add up to the
    // whole cut, and a zero direction puts all in slab 0.
    void ForceOverBoxCut()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 4, 5, BoxPoint);
        w.SetField(P, nZone, [](const DVector3D&) { return 3.0; });
        // The 77 comes back as selectableId in the slabs, the empty one included.
        CPlaneIntersector c(w.m_nSimulationId, CSelectableWorld::ViewId, 77);
        c.SetItems({w.Main(nZone)->GetId()});
        c.SetPlane(DVector3D(0, 0, 1), 1.1);
        // The pivot lies off the centroid so that the lever arm is (-0.5, -0.5, 1.1). With the
        // force (0, 0, -9), from pressure 3 on area 3, the moment is (4.5, -4.5, 0), and the area
        // moment is (-1.5, 1.5, 0).
        const DVector3D dPivot(1, 2, 0);
        const DVector3D dCentroid(0.5, 1.5, 1.1);
        const DVector3D dForce(0, 0, -9.0);
        const DVector3D dMoment = (dCentroid - dPivot).Cross(dForce);
        const DVector3D dAreaMoment = (dCentroid - dPivot).Cross(DVector3D(0, 0, 3));

        QVector<SForceIntegrationData> q =
            c.integrateForce(DVector3D(0, 0, 0), QPointF(0, 1), 3, dPivot, P, -1, -1, -1, -1, -1, -1.0);
        // The count passed in is a number of planes: 3 planes bound 2 slabs. As the direction is
        // zero, the second slab receives nothing.
        QCOMPARE(q.size(), 2);
        QVERIFY(Near(q[0].area, 3.0));
        QVERIFY(Near(q[0].areaVector, DVector3D(0, 0, 3)));
        QVERIFY(Near(q[0].pressureForce, dForce));
        QVERIFY(Near(q[0].pressureMoment, dMoment));
        QVERIFY(Near(q[0].reservedVector, dAreaMoment));
        QVERIFY(Near(q[0].centroid, dCentroid));
        QCOMPARE(q[0].selectableId, qint64(77));
        QCOMPARE(q[1].area, 0.0);
        // A slab without area reports a zero centroid, not the NaN that dividing by its area would
        // give.
        QCOMPARE(q[1].centroid, DVector3D());
        QCOMPARE(q[1].selectableId, qint64(77));

        // Planes x + b = 0 for b = 0 .. -1: four slabs 0.25 wide.
        q = c.integrateForce(DVector3D(1, 0, 0), QPointF(0, -1), 5, dPivot, P, -1, -1, -1, -1, -1, -1.0);
        QCOMPARE(q.size(), 4);
        double dTotal = 0.0;
        DVector3D dForceSum, dMomentSum, dAreaMomentSum;
        // Slab borders at x = 0.25 and 0.75 run through the cells, whose nodes are at 0, 0.5 and
        // 1. Exact areas of 0.25 * 3 = 0.75 therefore need triangles split at the borders;
        // assigning whole triangles by their middle would miss them.
        for (int k = 0; k < 4; ++k) {
            QVERIFY2(Near(q[k].area, 0.75), qPrintable(QString::number(q[k].area)));
            // Each slab at the centroid of its own strip x in [k/4, (k+1)/4],
            // with that strip's lever arm.
            const DVector3D dStrip(0.125 + 0.25 * k, 1.5, 1.1);
            QVERIFY2(Near(q[k].centroid, dStrip), qPrintable(QString::number(q[k].centroid.x)));
            QVERIFY(Near(q[k].pressureMoment, (dStrip - dPivot).Cross(dForce * 0.25)));
            dTotal += q[k].area;
            dForceSum += q[k].pressureForce;
            dMomentSum += q[k].pressureMoment;
            dAreaMomentSum += q[k].reservedVector;
        }
        QVERIFY(Near(dTotal, 3.0));
        QVERIFY(Near(dForceSum, dForce));
        QVERIFY(Near(dMomentSum, dMoment));
        QVERIFY(Near(dAreaMomentSum, dAreaMoment));

        // A factor scales area vector and force; a missing pressure skips the entry.
        w.SetField(F, nZone, [](const DVector3D&) { return 0.5; });
        q = c.integrateForce(DVector3D(), QPointF(0, 1), 2, dPivot, P, -1, -1, -1, -1, F, -1.0);
        QVERIFY(Near(q[0].pressureForce, dForce * 0.5));
        QVERIFY(Near(q[0].areaVector, DVector3D(0, 0, 1.5)));
        // A single plane bounds no slab, so the list is empty. This differs from the next call,
        // where the slabs exist but the unknown pressure id 999 adds nothing to them.
        QVERIFY(c.integrateForce(DVector3D(), QPointF(0, 1), 1, dPivot, P, -1, -1, -1, -1, -1, -1.0).isEmpty());
        q = c.integrateForce(DVector3D(), QPointF(0, 1), 2, dPivot, 999, -1, -1, -1, -1, -1, -1.0);
        QCOMPARE(q[0].area, 0.0);
    }

    // A subject that has gone makes the integrals fail instead of reading zero.
    void GoneSubjectFailsIntegrals()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 4, 5, BoxPoint);
        w.SetField(S, nZone, [](const DVector3D&) { return 1.0; });
        w.SetField(P, nZone, [](const DVector3D&) { return 1.0; });
        CPlaneIntersector c(w.m_nSimulationId, CSelectableWorld::ViewId, -1);
        c.SetItems({w.Main(nZone)->GetId()});
        c.SetPlane(DVector3D(1, 0, 0), 0.3);
        // The integral has to work once before the deletion, otherwise the failure below could
        // come from the setup.
        QVERIFY(c.integrateFlux(S, -1, -1, -1, -1.0).bValid);
        w.m_pSimulation->FindItem(nZone, -1)->DeleteSelectables(CSelectableWorld::ViewId);
        // Objects released with deleteLater() are destroyed when control returns to the event
        // loop, which does not happen inside a test method. Delivering those events here makes the
        // subject really go before the next integral.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const SFluxIntegrationData r = c.integrateFlux(S, -1, -1, -1, -1.0);
        QVERIFY(!r.bValid);
        QCOMPARE(r.area, 0.0);
        QVERIFY(c.integrateForce(DVector3D(), QPointF(0, 1), 2, DVector3D(), P, -1, -1, -1, -1, -1, -1.0).isEmpty());
        // 999999 is the answer for a value that cannot be read; the next test gets it for a bad
        // point, variable and entry index.
        QCOMPARE(c.GetValueAt(S, 0, 0), 999999.0);
    }

    void ValuesAndExtremesAtCutPoints()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 4, 5, BoxPoint);
        w.SetField(S, nZone, [](const DVector3D& p) { return p.y - p.z; });
        CPlaneIntersector c(w.m_nSimulationId, CSelectableWorld::ViewId, 5);
        c.SetItems({w.Main(nZone)->GetId()});
        c.SetPlane(DVector3D(1, 0, 0), 0.3);
        // The loop below reads m_Points directly, and nothing computes a pending cut on that path,
        // so the cut has to be made first.
        c.CalculateAll();
        const qint64 nPoints = c.GetTotalPointCount();
        QVERIFY(nPoints > 0);
        // Linear fields are exact at cut points.
        const QVector<QVector<double>> q = c.SampleVariable(S);
        // One entry gives one list, whose positions run parallel to m_Points[0].
        QCOMPARE(q.size(), 1);
        for (int j = 0; j < q[0].size(); ++j) {
            QVERIFY(Near(q[0][j], c.m_Points[0][j].y - c.m_Points[0][j].z));
            QVERIFY(Near(c.GetValueAt(S, 0, j), q[0][j]));
        }
        QCOMPARE(c.GetValueAt(S, 0, nPoints), 999999.0);
        QCOMPARE(c.GetValueAt(-1, 0, 0), 999999.0);
        QCOMPARE(c.GetValueAt(S, 1, 0), 999999.0);
        QVERIFY(c.SampleVariable(-1).isEmpty());

        const SScalarExtreme e = c.CalculateScalarExtreme(S);
        // y - z is smallest at y = 0, z = 3 and largest at y = 3, z = 0. Both are corners of the
        // cut, so the extremes are exact and their points unique.
        QVERIFY(Near(e.minValue, -3.0));
        QVERIFY(Near(e.maxValue, 3.0));
        QVERIFY(Near(e.minPoint, DVector3D(0.3, 0, 3)));
        QVERIFY(Near(e.maxPoint, DVector3D(0.3, 3, 0)));
        QCOMPARE(e.minSourceId, w.Main(nZone)->GetId());
    }

    // An iso-surface, which has no cut of its own, stands for the cuttable
    // blocks it was made from; dropped on a cut, it adds their cuts.
    void IsoSurfaceStandsForItsBlocks()
    {
        CIsoWorld w;
        const qint64 nA = w.AddZone(2, 2, 2, BoxPoint);
        const qint64 nB = w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return BoxPoint(i + 4, j, k); });
        const qint64 nNot = w.AddZone(2, 2, 2, BoxPoint, false);
        CISOSurfaceSelectable qIso(4, w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        qIso.UpdateSubjects({nB, nNot});
        CPlaneIntersector c(w.m_nSimulationId, CSelectableWorld::ViewId, -1);
        // nNot was added as not cuttable and drops out, although it is one of the surface's
        // subjects.
        QCOMPARE(c.GetIntersectableSelectables(qIso.GetId()), QVector<qint64>({w.Main(nB)->GetId()}));
        c.AddItem(qIso.GetId());
        QCOMPARE(c.GetIntersectedIds(), QVector<qint64>({w.Main(nB)->GetId()}));
        // x = 2.25 is the middle of block B (2 to 2.5) and misses block A (0 to 0.5), so points
        // here can come from B's cut alone.
        c.SetPlane(DVector3D(1, 0, 0), 2.25);
        c.CalculateAll();
        QVERIFY(c.GetTotalPointCount() > 0);
        qIso.UpdateSubjects({nA, nNot});
        QCOMPARE(c.GetIntersectableSelectables(qIso.GetId()), QVector<qint64>({w.Main(nA)->GetId()}));
        qIso.UpdateSubjects({nNot});
        QVERIFY(c.GetIntersectableSelectables(qIso.GetId()).isEmpty());
    }

    // Container ids stand for the cuttable main selectables below them;
    // entries present before and after keep their state.
    void ItemsExpandAndKeepEntries()
    {
        CSelectableWorld w;
        const qint64 nA = w.AddZone(2, 2, 2, BoxPoint);
        const qint64 nB = w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return BoxPoint(i + 4, j, k); });
        const qint64 nNot = w.AddZone(2, 2, 2, BoxPoint, false);
        const qint64 nBody = w.AddContainer({nA, nB, nNot});
        CPlaneIntersector c(w.m_nSimulationId, CSelectableWorld::ViewId, -1);
        const qint64 nBodyId = w.Main(nBody)->GetId();
        QCOMPARE(c.GetIntersectableSelectables(nBodyId), QVector<qint64>({w.Main(nA)->GetId(), w.Main(nB)->GetId()}));
        c.SetItems({nBodyId});
        QCOMPARE(c.GetIntersectedIds(), QVector<qint64>({w.Main(nA)->GetId(), w.Main(nB)->GetId()}));
        // Entries start out pending, one for each of the two cuttable blocks.
        QCOMPARE(c.GetPendingCount(), qint64(2));
        c.CalculateAll();
        c.SetItems({nBodyId});
        QCOMPARE(c.GetPendingCount(), qint64(0));
        c.SetItems({w.Main(nB)->GetId()});
        QCOMPARE(c.GetIntersectedIds(), QVector<qint64>({w.Main(nB)->GetId()}));
        // B was computed as part of the container; naming it directly keeps that entry and its
        // cut, so nothing is pending.
        QCOMPARE(c.GetPendingCount(), qint64(0));
        // The range is measured along the unit normal too: the raw (2, 0, 0) would have given 4 to
        // 5.
        QCOMPARE(c.GetPlaneRange(DVector3D(2, 0, 0)), qMakePair(2.0, 2.5));

        // Ids that stand for nothing are kept as items but add no entry.
        c.AddItem(w.Main(nNot)->GetId());
        QCOMPARE(c.GetItems(), QVector<qint64>({w.Main(nB)->GetId()}));
        c.RemoveItem(w.Main(nB)->GetId());
        QVERIFY(c.GetIntersectedIds().isEmpty());

        // The same plane marks nothing; a longer normal does.
        c.SetItems({w.Main(nA)->GetId()});
        c.CalculateAll();
        // This equals the plane a new intersector starts with. The next call shows that the normal
        // is compared as given: (2, 0, 0) describes the same plane but still marks the entry for
        // recomputation.
        c.SetPlane(DVector3D(1, 0, 0), 0.0);
        QCOMPARE(c.GetPendingCount(), qint64(0));
        c.SetPlane(DVector3D(2, 0, 0), 0.0);
        QCOMPARE(c.GetPendingCount(), qint64(1));
        c.CalculateAll();
        // -1 is the time a new intersector has, so setting it again changes nothing, while 2 marks
        // the entry.
        c.SetTime(-1.0);
        QCOMPARE(c.GetPendingCount(), qint64(0));
        c.SetTime(2.0);
        QCOMPARE(c.GetPendingCount(), qint64(1));
    }

    // The axis of the largest extent of the items' box, and the middle of the
    // entries' extent along it.
    void FitPlaneToItems_data()
    {
        QTest::addColumn<DVector3D>("dSize");
        QTest::addColumn<DVector3D>("dNormal");
        QTest::addColumn<double>("dValue");
        // The part's drawn box chooses the axis and the zone's nodes give the value. For (1, 1, 5)
        // the axis is z, and 1.5 is the middle of the zone's 0 to 3, not the box's 2.5. The other
        // rows also settle ties: equal x and y choose x, equal y and z choose y.
        QTest::newRow("x") << DVector3D(2, 2, 1) << DVector3D(1, 0, 0) << 0.5;
        QTest::newRow("y") << DVector3D(2, 3, 3) << DVector3D(0, 1, 0) << 1.5;
        QTest::newRow("z") << DVector3D(1, 1, 5) << DVector3D(0, 0, 1) << 1.5;
    }
    void FitPlaneToItems()
    {
        QFETCH(DVector3D, dSize);
        QFETCH(DVector3D, dNormal);
        QFETCH(double, dValue);
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 4, 5, BoxPoint);
        CTestSelectable qPart(1, w.m_nSimulationId, CSelectableWorld::ViewId, nZone);
        qPart.SetMainSelectable(true);
        qPart.SetCanCalculatePlaneIntersection(true);
        qPart.AddTestDrawable()->SetBox(DVector3D(), dSize);
        CPlaneIntersector c(w.m_nSimulationId, CSelectableWorld::ViewId, -1);
        // Without items there is no box to measure, and the plane keeps its normal.
        c.FitPlaneToItems();
        QCOMPARE(c.m_Normal, DVector3D(1, 0, 0));
        c.SetItems({qPart.GetId()});
        c.FitPlaneToItems();
        QCOMPARE(c.m_Normal, dNormal);
        QCOMPARE(c.m_dPlaneValue, dValue);
    }

    void PlaneBytes()
    {
        CSelectableWorld w;
        CPlaneIntersector a(w.m_nSimulationId, 1, -1);
        a.SetPlane(DVector3D(0, 0, 1), 2.5);
        a.m_PlaneRange = QPointF(0, 5);
        const QByteArray q = a.SaveState();
        // 48 bytes are six doubles, as many as the normal, the plane value and the two range ends
        // hold.
        QCOMPARE(q.size(), 48);
        CPlaneIntersector b(w.m_nSimulationId, 1, -1);
        b.SetPlane(DVector3D(0, 0, 1), 2.5);
        // A difference of 1e-13 in the range still matches, so the comparison allows for rounding
        // and does not compare raw bytes. A normal of twice the length does not match, although it
        // describes the same plane.
        b.m_PlaneRange = QPointF(1e-13, 5);
        QVERIFY(b.MatchesState(q));
        b.SetPlane(DVector3D(0, 0, 2), 2.5);
        QVERIFY(!b.MatchesState(q));
        QVERIFY(!b.MatchesState(q.left(20)));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included here, after the class.
QTEST_MAIN(TestPlaneIntersector)
#include "tst_planeintersector.moc"
