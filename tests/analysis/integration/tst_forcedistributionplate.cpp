// The force distribution filter on a real flat plate, the lower face of a
// thin zone, under a constant pressure: every slab has its share of the area
// and its centroid at the slab's centre, the pressure forces add up to p A
// along the normal, slab 0 lies at the segment's end point, and the boundary
// points are the plate's cuts by the boundary planes.
#include "analysis/integration/forcedistributiondatafilter.h"
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/pointcloudselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "support/variableworld.h"

#include <QtTest>

#include <cmath>

namespace {

const qint64 View = CSelectableWorld::ViewId;
const qint64 Pressure = 51;

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * qMax(1.0, std::fabs(b));
}

} // namespace

class TestForceDistributionPlate : public QObject
{
    Q_OBJECT

private slots:
    void plateUnderConstantPressure()
    {
        CVariableWorld w;
        // A plate 2 long in x and 1 wide in y, ten cells along its length.
        const qint64 nZone = w.AddZone(11, 3, 2, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(0.2 * i, 0.5 * j, 0.3 * k);
        });
        w.SetField(Pressure, nZone, [](const DVector3D&) { return 3.0; });
        auto* pPlate = new CFaceSelectable(64, w.m_nSimulationId, View, nZone, 4, true);
        auto* f = new CForceDistributionDataFilter(w.m_nSimulationId, View, true);
        f->SetPropertyString("IsVisible", "1");
        f->SetPropertyString("DistributionDirection", "0");
        f->SetPropertyString("SegmentXStart", "0");
        f->SetPropertyString("SegmentXEnd", "2");
        f->SetPropertyString("ProjectDirection", "0, 0, 1");
        f->SetCoordinateVariables({Pressure});
        f->SetSelectables({pPlate->GetId()});
        QCOMPARE(f->GetSampleCount(), qint64(5));

        double dForce = 0.0;
        for (int s = 0; s < 5; ++s) {
            QVERIFY2(Near(f->GetValue(s, -12), 2.0 / 5), qPrintable(QString::number(f->GetValue(s, -12))));
            // Slab 0 lies at the end point (x = 2), the last at the start.
            QVERIFY2(Near(f->GetValue(s, -5), 2.0 - 0.2 - 0.4 * s), qPrintable(QString::number(f->GetValue(s, -5))));
            QVERIFY(Near(f->GetValue(s, -6), 0.5));
            QVERIFY(Near(f->GetValue(s, -7), 0.0));
            dForce += f->GetValue(s, 7);
            QVERIFY(Near(f->GetValue(s, 8), 3.0 * 2.0 / 5));
        }
        // The normal points into the zone (+z): p A pushes along -z.
        QVERIFY2(Near(dForce, -3.0 * 2.0), qPrintable(QString::number(dForce)));

        // The boundary points: the plate's cuts at x = 0, 0.4, ... 2.
        QCOMPARE(f->GetBoundaryIntersectorCount(), 6);
        auto* pCloud = dynamic_cast<CPointCloudSelectable*>(
            CSelectableManager::Instance()->GetSelectable(-1, -1, f->GetBoundarySelectableId()));
        QVERIFY(pCloud);
        const QVector<DVector3D> qPoints = pCloud->GetPointCloudDrawable()->GetPoints();
        QVERIFY(!qPoints.isEmpty());
        QVector<int> qPerPlane(6, 0);
        for (const DVector3D& p : qPoints) {
            const double dPlane = p.x / 0.4;
            QVERIFY2(std::fabs(dPlane - std::round(dPlane)) < 1e-9, qPrintable(QString::number(p.x)));
            QVERIFY(std::fabs(p.z) < 1e-12 && p.y >= -1e-12 && p.y <= 1.0 + 1e-12);
            ++qPerPlane[int(std::round(dPlane))];
        }
        for (int n : qPerPlane)
            QVERIFY(n > 0);
    }
};

QTEST_MAIN(TestForceDistributionPlate)
#include "tst_forcedistributionplate.moc"
