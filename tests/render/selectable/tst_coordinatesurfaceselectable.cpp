// The coordinate-surface selectable: its keys and texts, subjects deleted
// and changed, time changes, its state bytes, clones into another view,
// another coordinate surface as a subject, planes that cut nothing, and the
// computations it hands to its intersector.
#include "analysis/planeintersector.h"
#include "render/drawable/coordinatesurfacedrawable.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "support/selectableworld.h"
#include "support/testselectable.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

namespace {

const qint64 View = CSelectableWorld::ViewId;
const qint64 OtherView = 2;
const qint64 S = 31;

// A zone of 3 x 3 x 3 unit cells placed at x offset dX.
qint64 AddCube(CSelectableWorld& w, double dX)
{
    return w.AddZone(4, 4, 4, [dX](qint64 i, qint64 j, qint64 k) { return DVector3D(dX + i, double(j), double(k)); });
}

} // namespace

class TestCoordinateSurfaceSelectable : public QObject
{
    Q_OBJECT

    static QVector<qint64> MainIds(const CSelectableWorld& w, const QVector<qint64>& qZones)
    {
        QVector<qint64> q;
        for (qint64 n : qZones)
            q << w.Main(n)->GetId();
        return q;
    }

private slots:
    void FreshSurfaceKeysAndTexts_data()
    {
        QTest::addColumn<int>("nModule");
        QTest::addColumn<QVector<qint64>>("qFilters");
        QTest::newRow("Kovra") << 0 << QVector<qint64>();
        QTest::newRow("PLOT3D") << 1 << QVector<qint64>();
        QTest::newRow("Tirsa") << 2 << QVector<qint64>{7};
        QTest::newRow("Grusk") << 3 << QVector<qint64>{7};
    }
    void FreshSurfaceKeysAndTexts()
    {
        QFETCH(int, nModule);
        QFETCH(QVector<qint64>, qFilters);
        auto* pSimulation = new CTestSimulation(nModule);
        const qint64 nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, View);
        {
            CCoordinateSurfaceSelectable c(2, nSimulation, View, -1, true);
            QVERIFY(c.CanCalculatePlaneIntersection() && c.CanCalculateScalarExtreme());
            QVERIFY(c.CanIntegrateForce() && c.CanIntegrateScalar() && c.IsSupportAnnotationColormap());
            QCOMPARE(c.GetBaseMask(), qint64(2));
            QCOMPARE(c.GetBaseDataDockMask(), qint64(2));
            QCOMPARE(c.GetColumnCount(), qint64(3));
            QCOMPARE(c.GetAnalyzeDataFilterList(), qFilters);
            QCOMPARE(c.GetItemId(), qint64(-1));
            QCOMPARE(c.GetOwnDrawables().size(), 1);
            QCOMPARE(c.GetCoordinateSurfaceDrawable()->GetPlaneIntersector(), c.GetPlaneIntersector());
            QCOMPARE(c.GetColumnText(0), QString("Normal: 0, 0, 0"));
            QCOMPARE(c.GetColumnText(1), QString("Value: 0"));
            QCOMPARE(c.GetColumnText(2), QString());
            QCOMPARE(c.GetStatusbarString(), QString("Coordinate Surface: Normal: 0, 0, 0 Value: 0"));
            QCOMPARE(c.GetPlaneIntersector()->GetStoredRange(), QPointF(0, 0));
            c.GetPlaneIntersector()->SetPlane(DVector3D(0.5, 0, 1.23456789e-7), -2.25);
            QCOMPARE(c.GetColumnText(0), QString("Normal: 0.5, 0, 1.23457e-07"));
            QCOMPARE(c.GetColumnText(1), QString("Value: -2.25"));
            // It lends no extent to another plane's range.
            QCOMPARE(c.GetExtentAlongDirection(DVector3D(1, 0, 0), -1.0), qMakePair(1.0, 0.0));
        }
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nSimulation, View);
    }

    // Deleting a selectable that is not a subject changes nothing; deleting
    // a subject removes it and redraws; an update of an intersected
    // selectable marks that cut alone for recomputing.
    void SubjectsDeletedAndChanged()
    {
        CSelectableWorld w;
        int nRedraws = 0;
        SelectableServices().m_fnRedrawViewers = [&](qint64 nView) { nRedraws += nView == View; };
        const qint64 a = AddCube(w, 0.0);
        const qint64 b = AddCube(w, 5.0);
        auto* pFace = new CSurfaceSelectable(1, w.m_nSimulationId, View, b, 2, 2, IVector3D(1, 1, 1),
                                             IVector3D(4, 4, 4), true);
        CCoordinateSurfaceSelectable c(2, w.m_nSimulationId, View, -1, true);
        CPlaneIntersector* p = c.GetPlaneIntersector();
        p->SetItems(MainIds(w, {a}) << pFace->GetId());
        p->SetPlane(DVector3D(0, 0, 1), 1.5);
        p->CalculateAll();
        QCOMPARE(p->GetIntersectedIds().size(), 2);

        auto* pOther = new CTestSelectable(8, w.m_nSimulationId, View);
        delete pOther;
        QCOMPARE(nRedraws, 0);
        QCOMPARE(p->GetItems().size(), 2);

        CSelectableManager::Instance()->UpdateSelectable(w.Main(b));
        QCOMPARE(p->GetPendingCount(), qint64(0));
        CSelectableManager::Instance()->UpdateSelectable(pFace);
        QCOMPARE(p->GetPendingCount(), qint64(1));
        QCOMPARE(nRedraws, 1);
        p->CalculateAll();

        delete pFace;
        QCOMPARE(p->GetItems(), MainIds(w, {a}));
        QCOMPARE(p->GetIntersectedIds(), MainIds(w, {a}));
        QCOMPARE(nRedraws, 2);
        // The cut of what is left is drawn as before.
        CCoordinateSurfaceDrawable* d = c.GetCoordinateSurfaceDrawable();
        d->UpdateGeometry();
        QVERIFY(!d->GetPositions().isEmpty());
    }

    void TimeChangesOfOtherViewsAreIgnored()
    {
        CSelectableWorld w;
        double dTime = 1.0;
        SelectableServices().m_fnGetTime = [&](qint64, qint64) { return dTime; };
        const qint64 a = AddCube(w, 0.0);
        CCoordinateSurfaceSelectable c(2, w.m_nSimulationId, View, -1, true);
        CPlaneIntersector* p = c.GetPlaneIntersector();
        QCOMPARE(p->m_dTime, 1.0);
        p->SetItems(MainIds(w, {a}));
        p->SetPlane(DVector3D(1, 0, 0), 1.5);
        p->CalculateAll();
        dTime = 2.0;
        emit CSimulationManager::Instance()->SignalSimulationTimeChanged(OtherView, w.m_nSimulationId);
        emit CSimulationManager::Instance()->SignalSimulationTimeChanged(View, w.m_nSimulationId + 1);
        QCOMPARE(p->m_dTime, 1.0);
        QCOMPARE(p->GetPendingCount(), qint64(0));
        emit CSimulationManager::Instance()->SignalSimulationTimeChanged(View, w.m_nSimulationId);
        QCOMPARE(p->m_dTime, 2.0);
        QCOMPARE(p->GetPendingCount(), qint64(1));
    }

    // Its own bytes change nothing; bytes cut short are refused and change
    // nothing; a state taken here finds the subjects again in another view,
    // and a clone keeps its value inside the stored range.
    void StateBytesAndClones()
    {
        CSelectableWorld w;
        const qint64 a = AddCube(w, 0.0);
        const qint64 b = AddCube(w, 5.0);
        CCoordinateSurfaceSelectable c(2, w.m_nSimulationId, View, -1, true);
        CPlaneIntersector* p = c.GetPlaneIntersector();
        p->SetItems(MainIds(w, {a, b}));
        p->SetPlane(DVector3D(0, 1, 0), 2.5);
        c.SetDisplayType(2, false);
        c.GetCoordinateSurfaceDrawable()->UpdateGeometry();
        const qint64 nRevision = c.GetCoordinateSurfaceDrawable()->GetRevision();

        const QByteArray qBytes = c.SaveDrawableStates();
        QVERIFY(c.LoadDrawableStates(qBytes, 1.7));
        QCOMPARE(p->GetPendingCount(), qint64(0));
        QCOMPARE(p->GetItems(), MainIds(w, {a, b}));
        QCOMPARE(c.GetCoordinateSurfaceDrawable()->GetRevision(), nRevision);
        QVERIFY(!c.LoadDrawableStates(qBytes.left(qBytes.size() - 3), 1.7));
        QVERIFY(!c.LoadDrawableStates(QByteArray("\x00\x00", 2), 1.7));
        QCOMPARE(p->GetItems(), MainIds(w, {a, b}));

        // The zones shown in a second view.
        QVector<qint64> qOther;
        for (qint64 n : {a, b}) {
            CItem* pItem = w.m_pSimulation->FindItem(n, -1);
            pItem->CreateMainSelectable(OtherView);
            ISelectable* pMain = pItem->GetMainSelectable(OtherView);
            pMain->SetCanCalculatePlaneIntersection(true);
            qOther << pMain->GetId();
        }
        p->SetStoredRange(QPointF(0.0, 2.0));
        QScopedPointer<ISelectable> pClone(c.Clone(OtherView, -1));
        auto* q = dynamic_cast<CCoordinateSurfaceSelectable*>(pClone.data());
        QVERIFY(q);
        QCOMPARE(q->GetViewId(), OtherView);
        QCOMPARE(q->GetPlaneIntersector()->GetItems(), qOther);
        QCOMPARE(q->GetPlaneIntersector()->GetNormal(), DVector3D(0, 1, 0));
        QCOMPARE(q->GetPlaneIntersector()->GetValue(), 2.0);
        QCOMPARE(q->GetPlaneIntersector()->GetStoredRange(), QPointF(0.0, 2.0));
        QCOMPARE(q->GetDisplayType(), 2);
        // Found again by item data and plane, not with another value.
        QVERIFY(!c.MatchesItemData(q->EncodeItemData()));
        p->SetPlane(DVector3D(0, 1, 0), 2.0);
        QVERIFY(c.MatchesItemData(q->EncodeItemData()));

        // A range never set leaves the value where it is.
        p->SetStoredRange(QPointF(0.0, 0.0));
        QScopedPointer<ISelectable> pSecond(c.Clone(OtherView, -1));
        QCOMPARE(static_cast<CCoordinateSurfaceSelectable*>(pSecond.data())->GetPlaneIntersector()->GetValue(), 2.0);
    }

    // A coordinate surface among the subjects of another adds no cut and no
    // extent; a zero normal or a plane that misses every zone cuts nothing.
    void PlanesThatCutNothing()
    {
        CSelectableWorld w;
        const qint64 a = AddCube(w, 0.0);
        w.SetField(S, a, [](const DVector3D&) { return 1.0; });
        CCoordinateSurfaceSelectable c(2, w.m_nSimulationId, View, -1, true);
        c.GetPlaneIntersector()->SetItems(MainIds(w, {a}));
        c.GetPlaneIntersector()->SetPlane(DVector3D(0, 0, 1), 1.5);
        CCoordinateSurfaceSelectable e(2, w.m_nSimulationId, View, -1, true);
        CPlaneIntersector* p = e.GetPlaneIntersector();
        p->SetItems(MainIds(w, {a}) << c.GetId());
        QCOMPARE(p->GetIntersectedIds().size(), 2);
        QCOMPARE(p->GetPlaneRange(DVector3D(1, 0, 0)), qMakePair(0.0, 3.0));

        CCoordinateSurfaceDrawable* d = e.GetCoordinateSurfaceDrawable();
        e.SetDisplayType(2, false);
        d->UpdateGeometry();
        QVERIFY(d->GetPositions().isEmpty());
        QCOMPARE(e.integrateFlux(S, -1, -1, -1, -1.0).area, 0.0);
        QVERIFY(e.CalculateScalarExtreme(S).IsEmpty());

        p->SetPlane(DVector3D(1, 0, 0), 1.25);
        QCOMPARE(e.integrateFlux(S, -1, -1, -1, -1.0).area, 9.0);
        QVERIFY(p->m_Points[1].isEmpty());
        // The extreme search sees the new plane without a frame in between.
        p->SetPlane(DVector3D(1, 0, 0), 2.5);
        const SScalarExtreme s = e.CalculateScalarExtreme(S);
        QVERIFY(!s.IsEmpty());
        QCOMPARE(s.maxPoint.x, 2.5);
        // The extreme names the surface examined, not the block it cuts.
        QCOMPARE(s.minSourceId, e.GetId());
        QCOMPARE(s.maxSourceId, e.GetId());

        p->SetPlane(DVector3D(1, 0, 0), 100.0);
        d->UpdateGeometry();
        QVERIFY(d->GetPositions().isEmpty());
        QCOMPARE(e.integrateFlux(S, -1, -1, -1, -1.0).area, 0.0);
        QCOMPARE(e.integrateForce(DVector3D(), QPointF(0, 1), 2, DVector3D(), S, -1, -1, -1, -1, -1, -1.0).size(), 1);
        QVERIFY(e.integrateForce(DVector3D(), QPointF(0, 1), qint64(1) << 40, DVector3D(), S, -1, -1, -1, -1, -1,
                                 -1.0)
                    .isEmpty());
    }
};

QTEST_MAIN(TestCoordinateSurfaceSelectable)
#include "tst_coordinatesurfaceselectable.moc"
