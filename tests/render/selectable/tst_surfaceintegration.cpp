// Flux and force integration over grid surfaces against closed forms: the
// flat unit square, opposite faces of a box, flux = area for S = 1 and
// V = n, segments along a direction with a cell split across a boundary,
// blanked nodes, the wall-shear term of a linear shear flow worked by hand,
// bad temperatures, missing data and absurd segment counts.
#include "render/selectable/surfaceselectable.h"
#include "support/selectableworld.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

namespace {

const qint64 View = CSelectableWorld::ViewId;
const qint64 P = 51, U = 52, V = 53, W = 54, T = 55, Factor = 56, One = 57, Hole = 58;

bool Near(double a, double b, double dTolerance = 1e-12)
{
    return std::fabs(a - b) <= dTolerance * qMax(1.0, std::fabs(b));
}

bool Near(const DVector3D& a, const DVector3D& b, double dTolerance = 1e-12)
{
    return Near(a.x, b.x, dTolerance) && Near(a.y, b.y, dTolerance) && Near(a.z, b.z, dTolerance);
}

// A zone of ni x nj x nk nodes at spacing (dx, dy, dz) from the origin.
qint64 AddBox(CSelectableWorld& w, qint64 ni, qint64 nj, qint64 nk, double dx = 1.0, double dy = 1.0, double dz = 1.0)
{
    return w.AddZone(ni, nj, nk, [=](qint64 i, qint64 j, qint64 k) { return DVector3D(dx * i, dy * j, dz * k); });
}

void SetConstant(CSelectableWorld& w, qint64 nVariable, qint64 nZone, double d)
{
    w.SetField(nVariable, nZone, [d](const DVector3D&) { return d; });
}

QVector<SForceIntegrationData> Forces(CSurfaceSelectable& s, qint64 nPressure, const DVector3D& dPivot,
                                      qint64 nTemperature = -1, qint64 nFactor = -1, qint64 nCount = 2,
                                      const DVector3D& dDirection = DVector3D(), QPointF qRange = QPointF(0, 1))
{
    return s.integrateForce(dDirection, qRange, nCount, dPivot, nPressure, U, V, W, nTemperature, nFactor, -1.0);
}

// The part of a planar polygon with lo <= z <= hi (Sutherland-Hodgman
// against the two planes).
QVector<DVector3D> ClipToSlab(QVector<DVector3D> q, double lo, double hi)
{
    for (int nSide = 0; nSide < 2; ++nSide) {
        const auto fnInside = [&](const DVector3D& d) { return nSide == 0 ? d.z >= lo : d.z <= hi; };
        const double dPlane = nSide == 0 ? lo : hi;
        QVector<DVector3D> r;
        for (int m = 0; m < q.size(); ++m) {
            const DVector3D& a = q[m];
            const DVector3D& b = q[(m + 1) % q.size()];
            if (fnInside(a))
                r << a;
            if (fnInside(a) != fnInside(b)) {
                const double t = (dPlane - a.z) / (b.z - a.z);
                r << a + (b - a) * t;
            }
        }
        q = r;
    }
    return q;
}

// Area and centroid of a planar polygon, by a fan of triangles.
QPair<double, DVector3D> AreaAndCentroid(const QVector<DVector3D>& q)
{
    double dArea = 0.0;
    DVector3D dMoment;
    for (int m = 1; m + 1 < q.size(); ++m) {
        const double a = (q[m] - q[0]).Cross(q[m + 1] - q[0]).Length() * 0.5;
        dArea += a;
        dMoment += (q[0] + q[m] + q[m + 1]) * (a / 3.0);
    }
    return qMakePair(dArea, dArea > 0.0 ? dMoment * (1.0 / dArea) : DVector3D());
}

} // namespace

class TestSurfaceIntegration : public QObject
{
    Q_OBJECT

private slots:
    void FlatUnitSquare()
    {
        CSelectableWorld w;
        const qint64 nZone = AddBox(w, 2, 2, 2);
        SetConstant(w, P, nZone, 1.0);
        CFaceSelectable s(64, w.m_nSimulationId, View, nZone, 4, true);
        QVector<SForceIntegrationData> q = Forces(s, P, DVector3D(0.5, 0.5, 0.0));
        QCOMPARE(q.size(), 1);
        const SForceIntegrationData& r = q[0];
        QCOMPARE(r.selectableId, s.GetId());
        QCOMPARE(r.area, 1.0);
        // The normal of the lower face points into the zone.
        QCOMPARE(r.areaVector, DVector3D(0, 0, 1));
        QCOMPARE(r.pressureForce, DVector3D(0, 0, -1));
        QCOMPARE(r.pressureMoment, DVector3D(0, 0, 0));
        QCOMPARE(r.viscousForce, DVector3D(0, 0, 0));
        QCOMPARE(r.viscousMoment, DVector3D(0, 0, 0));
        QCOMPARE(r.centroid, DVector3D(0.5, 0.5, 0.0));
        QCOMPARE(r.time, 0.0);
        // The moment of the area vector about the square's own centre.
        QCOMPARE(r.reservedVector, DVector3D(0, 0, 0));
        // About the origin: r x F with r = (0.5, 0.5, 0); the area moment is
        // r x n dA, the pressure moment of a pressure of -1.
        const SForceIntegrationData o = Forces(s, P, DVector3D())[0];
        QCOMPARE(o.pressureMoment, DVector3D(-0.5, 0.5, 0.0));
        QCOMPARE(o.reservedVector, DVector3D(0.5, -0.5, 0.0));
        // Without a pressure variable: the area and centroid, no force.
        q = Forces(s, -1, DVector3D());
        QCOMPARE(q[0].area, 1.0);
        QCOMPARE(q[0].areaVector, DVector3D(0, 0, 1));
        QCOMPARE(q[0].centroid, DVector3D(0.5, 0.5, 0.0));
        QCOMPARE(q[0].pressureForce, DVector3D(0, 0, 0));
        // Three boundaries and no direction: everything in the first record.
        q = Forces(s, P, DVector3D(), -1, -1, 3);
        QCOMPARE(q.size(), 2);
        QCOMPARE(q[0].area, 1.0);
        QCOMPARE(q[1].area, 0.0);
        QCOMPARE(q[1].pressureForce, DVector3D(0, 0, 0));
        QCOMPARE(q[1].centroid, DVector3D(0, 0, 0));
        QCOMPARE(q[1].selectableId, s.GetId());
    }

    // Equal pressure on the two faces of a box along each direction: both
    // normals point into the zone, so the forces are equal and opposite.
    void OppositeFacesOfABox_data()
    {
        QTest::addColumn<int>("nDirection");
        QTest::addColumn<double>("dArea");
        QTest::newRow("I") << 0 << 3.0 * 3.0;
        QTest::newRow("J") << 1 << 0.5 * 3.0;
        QTest::newRow("K") << 2 << 0.5 * 3.0;
    }
    void OppositeFacesOfABox()
    {
        QFETCH(int, nDirection);
        QFETCH(double, dArea);
        CSelectableWorld w;
        const qint64 nZone = AddBox(w, 3, 4, 5, 0.25, 1.0, 0.75);
        SetConstant(w, P, nZone, 2.0);
        CFaceSelectable qLow(64, w.m_nSimulationId, View, nZone, 2 * nDirection, true);
        CFaceSelectable qHigh(64, w.m_nSimulationId, View, nZone, 2 * nDirection + 1, true);
        const SForceIntegrationData a = Forces(qLow, P, DVector3D())[0];
        const SForceIntegrationData b = Forces(qHigh, P, DVector3D())[0];
        QVERIFY(Near(a.area, dArea));
        QVERIFY(Near(b.area, dArea));
        DVector3D e;
        e[nDirection] = 1.0;
        QVERIFY(Near(a.pressureForce, e * (-2.0 * dArea)));
        QVERIFY(Near(b.pressureForce, e * (2.0 * dArea)));
        QVERIFY(Near(a.areaVector, e * dArea));
        QVERIFY(Near(b.areaVector, e * -dArea));
    }

    // S = 1 and V = the unit vector along the surface's direction: the flux
    // is the area (the normal points toward increasing index), S n dA the
    // area vector; without a scalar, or without a grid, only the time.
    void FluxOfTheNormalIsTheArea_data() { OppositeFacesOfABox_data(); }
    void FluxOfTheNormalIsTheArea()
    {
        QFETCH(int, nDirection);
        QFETCH(double, dArea);
        CSelectableWorld w;
        const qint64 nZone = AddBox(w, 3, 4, 5, 0.25, 1.0, 0.75);
        SetConstant(w, One, nZone, 1.0);
        const qint64 nComponents[3] = {U, V, W};
        for (int a = 0; a < 3; ++a)
            SetConstant(w, nComponents[a], nZone, a == nDirection ? 1.0 : 0.0);
        // An inner surface at index 2 along the direction.
        CSurfaceSelectable s(1, w.m_nSimulationId, View, nZone, nDirection, 2, IVector3D(1, 1, 1),
                             IVector3D(3, 4, 5), true);
        const SFluxIntegrationData f = s.integrateFlux(One, U, V, W, 4.5);
        QVERIFY(Near(f.area, dArea));
        QVERIFY(Near(f.flux, dArea));
        DVector3D e;
        e[nDirection] = dArea;
        QVERIFY(Near(f.scalarNormalIntegral, e));
        QCOMPARE(f.time, 4.5);
        QVERIFY(f.bValid);
        const SFluxIntegrationData g = s.integrateFlux(-1, U, V, W, 4.5);
        QCOMPARE(g.area, 0.0);
        QCOMPARE(g.time, 4.5);
        // Missing velocity components count as 0.
        QCOMPARE(s.integrateFlux(One, -1, -1, -1, 0.0).flux, 0.0);
    }

    // A cell across a boundary plane splits by area; the two records'
    // areas add up to the cell's area times the factor.
    void CellSplitAcrossABoundary()
    {
        CSelectableWorld w;
        const qint64 nZone = AddBox(w, 2, 2, 2);
        SetConstant(w, P, nZone, 1.0);
        SetConstant(w, Factor, nZone, 2.0);
        CFaceSelectable s(64, w.m_nSimulationId, View, nZone, 4, true);
        // Boundaries at x = -0.4, 0.3 and 1.0 (planes x + b = 0).
        const QVector<SForceIntegrationData> q =
            Forces(s, P, DVector3D(), -1, Factor, 3, DVector3D(1, 0, 0), QPointF(0.4, -1.0));
        QCOMPARE(q.size(), 2);
        QVERIFY(Near(q[0].area, 2.0 * 0.3));
        QVERIFY(Near(q[1].area, 2.0 * 0.7));
        QVERIFY(Near(q[0].pressureForce, DVector3D(0, 0, -2.0 * 0.3)));
        QVERIFY(Near(q[1].areaVector, DVector3D(0, 0, 2.0 * 0.7)));
        // Each segment sits at the centroid of its own part of the cell,
        // and its moment about the origin uses that part's lever arm; the
        // two parts add up to the whole cell's moment.
        QVERIFY(Near(q[0].centroid, DVector3D(0.15, 0.5, 0.0)));
        QVERIFY(Near(q[1].centroid, DVector3D(0.65, 0.5, 0.0)));
        QVERIFY(Near(q[0].pressureMoment, DVector3D(-0.5 * 0.6, 0.15 * 0.6, 0.0)));
        QVERIFY(Near(q[1].pressureMoment, DVector3D(-0.5 * 1.4, 0.65 * 1.4, 0.0)));
        const QVector<SForceIntegrationData> qWhole = Forces(s, P, DVector3D(), -1, Factor);
        QVERIFY(Near(q[0].pressureMoment + q[1].pressureMoment, qWhole[0].pressureMoment));
        QVERIFY(Near(q[0].reservedVector + q[1].reservedVector, qWhole[0].reservedVector));
        // Nothing before the first or beyond the last boundary.
        const QVector<SForceIntegrationData> r =
            Forces(s, P, DVector3D(), -1, -1, 2, DVector3D(1, 0, 0), QPointF(-0.25, -0.75));
        QVERIFY(Near(r[0].area, 0.5));
    }

    // A quarter of a cone (radius 1 - z / 2 over 0 <= z <= 1) in 4 x 3
    // trapezoid cells, five segments along z: each segment sits at the
    // centroid of its part of the surface, from this test's own clipping of
    // the cells. The forces add up to the whole surface's; the moments, with
    // each part's own lever arm, differ from the whole surface's (which
    // takes every cell's corner mean) by the cells' corner means' offsets
    // from their centroids, a small fraction on this curved surface.
    void ConeSegmentsAtTheirPartsCentroids()
    {
        CSelectableWorld w;
        const auto fnNode = [](qint64 i, qint64 j, qint64 k) {
            const double z = 0.25 * double(i), dTheta = 0.5 * M_PI * double(j) / 3.0;
            const double r = 1.0 - 0.5 * z + 0.1 * double(k);
            return DVector3D(r * std::cos(dTheta), r * std::sin(dTheta), z);
        };
        const qint64 nZone = w.AddZone(5, 4, 2, fnNode);
        SetConstant(w, P, nZone, 1.0);
        CFaceSelectable s(64, w.m_nSimulationId, View, nZone, 4, true);
        const QVector<SForceIntegrationData> q = Forces(s, P, DVector3D(), -1, -1, 6, DVector3D(0, 0, 1), QPointF(0, -1));
        QCOMPARE(q.size(), 5);
        for (int nSegment = 0; nSegment < 5; ++nSegment) {
            double dArea = 0.0;
            DVector3D dMoment;
            for (qint64 i = 0; i < 4; ++i)
                for (qint64 j = 0; j < 3; ++j) {
                    const QVector<DVector3D> qCell{fnNode(i, j, 0), fnNode(i + 1, j, 0), fnNode(i + 1, j + 1, 0),
                                                   fnNode(i, j + 1, 0)};
                    const QPair<double, DVector3D> a =
                        AreaAndCentroid(ClipToSlab(qCell, 0.2 * nSegment, 0.2 * (nSegment + 1)));
                    dArea += a.first;
                    dMoment += a.second * a.first;
                }
            const DVector3D dCentroid = dMoment * (1.0 / dArea);
            QVERIFY2(Near(q[nSegment].area, dArea, 1e-12), qPrintable(QString::number(q[nSegment].area - dArea)));
            QVERIFY2(Near(q[nSegment].centroid, dCentroid, 1e-12),
                     qPrintable(QString("segment %1: (%2, %3, %4), expected (%5, %6, %7)")
                                    .arg(nSegment)
                                    .arg(q[nSegment].centroid.x)
                                    .arg(q[nSegment].centroid.y)
                                    .arg(q[nSegment].centroid.z)
                                    .arg(dCentroid.x)
                                    .arg(dCentroid.y)
                                    .arg(dCentroid.z)));
        }
        const QVector<SForceIntegrationData> qWhole = Forces(s, P, DVector3D());
        DVector3D dForce, dMoment;
        for (const SForceIntegrationData& r : q) {
            dForce += r.pressureForce;
            dMoment += r.pressureMoment;
        }
        QVERIFY(Near(dForce, qWhole[0].pressureForce, 1e-12));
        // The moments differ by no more than the force times the largest
        // offset of a cell's corner mean from its centroid.
        double dOffset = 0.0;
        for (qint64 i = 0; i < 4; ++i)
            for (qint64 j = 0; j < 3; ++j) {
                const QVector<DVector3D> qCell{fnNode(i, j, 0), fnNode(i + 1, j, 0), fnNode(i + 1, j + 1, 0),
                                               fnNode(i, j + 1, 0)};
                const DVector3D cA = (qCell[0] + qCell[1] + qCell[2] + qCell[3]) * 0.25;
                dOffset = std::max(dOffset, (AreaAndCentroid(qCell).second - cA).Length());
            }
        const double dDiffer = (dMoment - qWhole[0].pressureMoment).Length();
        qInfo("moment sum against the whole surface's: %.3g (%.3g of it; force %.3g, largest cell offset %.3g)",
              dDiffer, dDiffer / qWhole[0].pressureMoment.Length(), dForce.Length(), dOffset);
        QVERIFY(dDiffer > 0.0 && dDiffer <= dForce.Length() * dOffset);
    }

    // A node of hole value 0 takes the cells around it out of both
    // integrations.
    void BlankedNodes_data()
    {
        QTest::addColumn<qint64>("nI");
        QTest::addColumn<qint64>("nJ");
        QTest::addColumn<double>("dArea");
        QTest::newRow("corner") << qint64(1) << qint64(1) << 3.0;
        QTest::newRow("edge") << qint64(2) << qint64(1) << 2.0;
        QTest::newRow("middle") << qint64(2) << qint64(2) << 0.0;
    }
    void BlankedNodes()
    {
        QFETCH(qint64, nI);
        QFETCH(qint64, nJ);
        QFETCH(double, dArea);
        CSelectableWorld w;
        const qint64 nZone = AddBox(w, 3, 3, 2);
        SetConstant(w, P, nZone, 1.0);
        SetConstant(w, One, nZone, 1.0);
        w.SetFieldIJK(Hole, nZone, [=](qint64 i, qint64 j, qint64 k) { return i == nI && j == nJ && k == 1 ? 0.0 : 1.0; });
        w.m_qHoleVariables[1] = Hole;
        CFaceSelectable s(64, w.m_nSimulationId, View, nZone, 4, true);
        QCOMPARE(s.integrateFlux(One, -1, -1, -1, 0.0).area, dArea);
        QCOMPARE(Forces(s, P, DVector3D())[0].area, dArea);
        QCOMPARE(Forces(s, P, DVector3D())[0].pressureForce, DVector3D(0, 0, -dArea));
    }

    // u = 4 z over nodes z = 0, 0.5, 1 at 300 K: at the inner layer z = 0.5
    // u = 2, the layer is 0.5 away, so F = mu(300) 2 / 0.5 A along x with
    // mu(300) = 1.458e-6 300^1.5 / 410.3 = 1.846451433659827e-05.
    void WallShearOfALinearShearFlow()
    {
        CSelectableWorld w;
        const qint64 nZone = AddBox(w, 2, 2, 3, 1.0, 1.0, 0.5);
        SetConstant(w, P, nZone, 0.0);
        w.SetField(U, nZone, [](const DVector3D& p) { return 4.0 * p.z; });
        SetConstant(w, V, nZone, 0.0);
        SetConstant(w, W, nZone, 7.0); // normal to the wall: no shear
        SetConstant(w, T, nZone, 300.0);
        CFaceSelectable qLow(64, w.m_nSimulationId, View, nZone, 4, true);
        const SForceIntegrationData r = Forces(qLow, P, DVector3D(0.5, 0.5, 1.0), T)[0];
        const double dExpected = 7.385805734639308e-05;
        QVERIFY(Near(r.viscousForce, DVector3D(dExpected, 0, 0), 1e-12));
        // About a pivot one above the centroid: r = (0, 0, -1).
        QVERIFY(Near(r.viscousMoment, DVector3D(0, -dExpected, 0), 1e-12));
        QCOMPARE(r.pressureForce, DVector3D(0, 0, 0));
        // With a factor the force scales with it.
        SetConstant(w, Factor, nZone, 3.0);
        QVERIFY(Near(Forces(qLow, P, DVector3D(), T, Factor)[0].viscousForce.x, 3.0 * dExpected));

        // The upper face takes the same layer from the other side.
        CFaceSelectable qHigh(64, w.m_nSimulationId, View, nZone, 5, true);
        QVERIFY(Near(Forces(qHigh, P, DVector3D(), T)[0].viscousForce, DVector3D(dExpected, 0, 0)));

        // Bad temperatures give values that are not numbers, not a crash.
        for (double dBad : {-50.0, double(NAN)}) {
            SetConstant(w, T, nZone, dBad);
            const SForceIntegrationData b = Forces(qLow, P, DVector3D(), T)[0];
            QVERIFY(std::isnan(b.viscousForce.x));
            QCOMPARE(b.area, 1.0);
        }
        // A surface with one layer of nodes has no inner layer: no shear.
        CSelectableWorld v;
        const qint64 nFlat = AddBox(v, 2, 2, 1);
        SetConstant(v, T, nFlat, 300.0);
        SetConstant(v, U, nFlat, 1.0);
        CFaceSelectable qFlat(64, v.m_nSimulationId, View, nFlat, 4, true);
        QCOMPARE(Forces(qFlat, -1, DVector3D(), T)[0].viscousForce, DVector3D(0, 0, 0));
    }

    // Missing data gives empty results, an absurd count nothing at all.
    void MissingDataAndAbsurdCounts()
    {
        CSelectableWorld w;
        const qint64 nZone = AddBox(w, 2, 2, 2);
        SetConstant(w, P, nZone, 1.0);
        CFaceSelectable s(64, w.m_nSimulationId, View, nZone, 4, true);
        QVERIFY(Forces(s, P, DVector3D(), -1, -1, 1).isEmpty());
        QVERIFY(Forces(s, P, DVector3D(), -1, -1, qint64(1) << 40).isEmpty());
        QVERIFY(Forces(s, P, DVector3D(), -1, -1, -7).isEmpty());
        w.m_qGrids.clear();
        const QVector<SForceIntegrationData> q = Forces(s, P, DVector3D(), -1, -1, 3);
        QCOMPARE(q.size(), 2);
        QCOMPARE(q[0].area, 0.0);
        QCOMPARE(q[0].selectableId, s.GetId());
        const SFluxIntegrationData f = s.integrateFlux(P, -1, -1, -1, 2.0);
        QCOMPARE(f.area, 0.0);
        QCOMPARE(f.time, 2.0);
    }
};

QTEST_MAIN(TestSurfaceIntegration)
#include "tst_surfaceintegration.moc"
