// The integration filters on real grid surfaces of a box-shaped zone: a
// constant pressure on two opposite faces gives equal and opposite pressure
// forces, and S = 1 with V along the surface normal gives a flux equal to
// the area.
#include "analysis/integration/fluxdatafilter.h"
#include "analysis/integration/forceintegrationdatafilter.h"
#include "render/selectable/surfaceselectable.h"
#include "support/variableworld.h"

#include <QtTest>

#include <cmath>

namespace {

const qint64 View = CSelectableWorld::ViewId;
// One is the scalar S of the flux, and U, V and W are its velocity components; P is used by the
// force test alone.
const qint64 P = 51, U = 52, V = 53, W = 54, One = 57;

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * qMax(1.0, std::fabs(b));
}

// A zone of 3 x 4 x 5 nodes at spacings 0.25, 1 and 0.75.
qint64 AddBox(CSelectableWorld& w)
{
    // The box measures 2 x 0.25 = 0.5, 3 x 1 = 3 and 4 x 0.75 = 3, because n nodes span n - 1
    // cells. The expected areas in the data table follow from these lengths.
    return w.AddZone(3, 4, 5, [](qint64 i, qint64 j, qint64 k) { return DVector3D(0.25 * i, j, 0.75 * k); });
}

void SetConstant(CSelectableWorld& w, qint64 nVariable, qint64 nZone, double d)
{
    w.SetField(nVariable, nZone, [d](const DVector3D&) { return d; });
}

} // namespace

class TestGridSurfaceIntegration : public QObject
{
    Q_OBJECT

private slots:
    void oppositeFacesUnderConstantPressure_data()
    {
        QTest::addColumn<int>("nDirection");
        QTest::addColumn<double>("dArea");
        // A face's area is the product of the two lengths across its direction: 3 x 3 = 9 for I,
        // 0.5 x 3 = 1.5 for J and K.
        QTest::newRow("I faces") << 0 << 3.0 * 3.0;
        QTest::newRow("J faces") << 1 << 0.5 * 3.0;
        QTest::newRow("K faces") << 2 << 0.5 * 3.0;
    }
    void oppositeFacesUnderConstantPressure()
    {
        QFETCH(int, nDirection);
        QFETCH(double, dArea);
        CVariableWorld w;
        const qint64 nZone = AddBox(w);
        SetConstant(w, P, nZone, 2.0);
        // Faces are numbered in pairs, 2 x direction for the low side and one more for the high
        // side, so J has 2 and 3.
        auto* pLow = new CFaceSelectable(64, w.m_nSimulationId, View, nZone, 2 * nDirection, true);
        auto* pHigh = new CFaceSelectable(64, w.m_nSimulationId, View, nZone, 2 * nDirection + 1, true);
        for (CFaceSelectable* p : {pLow, pHigh})
            p->SetCanIntegrateForce(true);
        auto* f = new CForceIntegrationDataFilter(w.m_nSimulationId, View, true);
        f->SetSelectables({pLow->GetId(), pHigh->GetId()});
        // Only the pressure is assigned. The other roles stay unset, as the pressure columns do
        // not need them.
        f->SetCoordinateVariables({P});
        QCOMPARE(f->GetSampleCount(), qint64(2));
        // The drag, side and lift pressure forces are columns 7, 8 and 9.
        const qint64 nColumn = 7 + nDirection;
        const double dLow = f->GetValue(0, nColumn);
        const double dHigh = f->GetValue(1, nColumn);
        QVERIFY2(Near(dHigh, 2.0 * dArea), qPrintable(QString::number(dHigh)));
        QVERIFY(Near(dLow, -dHigh));
        for (qint64 nOther : {7, 8, 9})
            if (nOther != nColumn)
                QVERIFY(std::fabs(f->GetValue(0, nOther)) < 1e-12);
        // The area is positive on the low face too, although its force is negative.
        QVERIFY(Near(f->GetValue(0, -12), dArea));
        // Equal and opposite with any static pressure: p A cancels as well.
        f->SetPropertyString("StaticPressure", "3");
        QVERIFY(Near(f->GetValue(0, nColumn), -f->GetValue(1, nColumn)));
    }

    // Both tests run over the same three directions and areas; Qt Test finds the table by the
    // _data suffix.
    void fluxOfTheNormalIsTheArea_data() { oppositeFacesUnderConstantPressure_data(); }
    void fluxOfTheNormalIsTheArea()
    {
        QFETCH(int, nDirection);
        QFETCH(double, dArea);
        CVariableWorld w;
        const qint64 nZone = AddBox(w);
        SetConstant(w, One, nZone, 1.0);
        const qint64 nComponents[3] = {U, V, W};
        // Just the component along the tested direction is 1, so the velocity is the unit normal
        // of the surface.
        for (int a = 0; a < 3; ++a)
            SetConstant(w, nComponents[a], nZone, a == nDirection ? 1.0 : 0.0);
        // The surface lies at index 2, an inner layer in all three directions, and spans the whole
        // zone, so its area equals that of the outer faces.
        auto* pSurface = new CSurfaceSelectable(1, w.m_nSimulationId, View, nZone, nDirection, 2, IVector3D(1, 1, 1),
                                                IVector3D(3, 4, 5), true);
        pSurface->SetCanIntegrateScalar(true);
        auto* f = new CFluxDataFilter(w.m_nSimulationId, View, true);
        f->SetSelectables({pSurface->GetId()});
        // The order is fixed: the scalar first, then the three velocity components.
        f->SetCoordinateVariables({One, U, V, W});
        QVERIFY(Near(f->GetValue(0, -12), dArea));
        QVERIFY(Near(f->GetValue(0, -11), f->GetValue(0, -12)));
        // Columns -13, -14 and -15 belong to I, J and K, so the J case reads -14.
        QVERIFY(Near(f->GetValue(0, -13 - nDirection), dArea));
    }
};

QTEST_MAIN(TestGridSurfaceIntegration)
#include "tst_gridsurfaceintegration.moc"
