// The time-history filter on a point-cloud source of a transient fixture
// whose field is f = a + b t + c x: stencils and values over time, plot
// modes, series names and colours, picking, time variables, state bytes and
// a simulation without stored times.
#include "render/selectable/surfaceselectable.h"
#include "support/historyworld.h"

#include <QtTest>

#include <cmath>

namespace {

using namespace TestAnalysis;
const qint64 g_nHistoryView = SHistoryWorld::View;

double HistoryField(double t, const DVector3D& p)
{
    return 2.0 + 0.5 * t + 3.0 * p.x;
}

} // namespace

class TestTimeHistoryFilter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ClearRegistries(); }

    void valuesOverTime()
    {
        SHistoryWorld w;
        CTimeHistoryDataFilter* f = w.NewFilter();
        QCOMPARE(f->GetSampleCount(), qint64(4));
        QCOMPARE(f->GetPropertyString("TimeInfo", QString()), QString("4 time steps"));
        QCOMPARE(f->GetValue(-3, 999999), 8.0);

        // On a node: that node alone, f at each time exactly.
        f->AddPoint({1, 0, 0});
        QVERIFY(f->GetProbes()[0].bExact);
        f->SetSelectedScalar(w.m_nPressure);
        const qint64 nCurve = f->GetColumnIds()[1];
        QCOMPARE(nCurve, qint64(-10000));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(f->GetValue(i, nCurve), HistoryField(i, {1, 0, 0}));
        QCOMPARE(f->GetValues(-100, false), QVector<double>({0, 1, 2, 3}));

        // Nodes at distances 1, 2, 4 and 4 weigh 0.5, 0.25, 0.125, 0.125.
        w.m_qCloud[0] = DVector3D(100, 100, 100);
        CPointCloudSelectable* pCloud = w.NewCloud(w.m_qCloud, 0);
        auto* h = new CTimeHistoryDataFilter(pCloud->GetId(), true);
        h->AddPoint({0, 0, 0});
        const STimeHistoryProbe& p = h->GetProbes()[0];
        QCOMPARE(p.qNodes, QVector<qint64>({1, 2, 3, 4}));
        QCOMPARE(p.qWeights, QVector<double>({0.5, 0.25, 0.125, 0.125}));
        h->SetSelectedScalar(w.m_nPressure);
        double dExpected = 0;
        for (int j = 0; j < 4; ++j)
            dExpected += p.qWeights[j] * HistoryField(2.0, w.m_qCloud[int(p.qNodes[j])]);
        QVERIFY(std::fabs(h->GetValue(2, -10000) - dExpected) < 1e-12);
        QCOMPARE(h->GetValue(7, -10000), 999999.0);
    }

    void plotModesAndSeries()
    {
        SHistoryWorld w;
        CTimeHistoryDataFilter* f = w.NewFilter();
        for (int i = 0; i < 12; ++i)
            f->AddPoint({0, 1.5, -2.25});
        QCOMPARE(f->GetSeriesCount(), qint64(12));
        QCOMPARE(f->GetSeriesName(0), QString("Point 1 (0.000, 1.500, -2.250)"));
        QCOMPARE(f->GetSeriesColor(10), f->GetSeriesColor(0));
        QCOMPARE(f->GetSeriesColor(-1), QColor(Qt::blue));
        QCOMPARE(f->GetColumnName(-10000), QString("Value Point 1"));

        f->SetPlotMode(1);
        f->AddScalar(w.m_nPressure);
        f->AddScalar(w.m_nDensity);
        f->AddScalar(w.m_nPressure + 1000);
        QCOMPARE(f->GetScalarIds(), QVector<qint64>({w.m_nPressure, w.m_nDensity}));
        QCOMPARE(f->GetColumnIds(), QList<qint64>({-100, -10000, -10001, 999999}));
        QCOMPARE(f->GetColumnName(-10001), QString("Density Point 1"));
        QVector<double> qX, qY;
        f->GetSeriesData(1, qX, qY);
        QCOMPARE(qX, QVector<double>({0, 1, 2, 3}));
        QCOMPARE(qY.size(), 4);
        QVERIFY(qY[3] != 999999.0);
        f->RemovePoint(-1);
        f->RemovePoint(12);
        QCOMPARE(f->GetPoints().size(), 12);
    }

    void picking()
    {
        SHistoryWorld w;
        CTimeHistoryDataFilter* f = w.NewFilter();
        f->TriggerPropertyAction("AddPoint");
        QVERIFY(f->IsPicking());
        f->ReceiveMouseClick({50, 0, 0});
        QVERIFY(f->IsPicking());
        QVERIFY(f->GetPoints().isEmpty());
        f->ReceiveMouseClick({1, 1, 1});
        QVERIFY(!f->IsPicking());
        QCOMPARE(f->GetPropertyString("PointCount", QString()), QString("1"));
        // Plot mode 1 with a point: the click ends picking and adds nothing.
        f->SetPlotMode(1);
        f->TriggerPropertyAction("AddPoint");
        f->ReceiveMouseClick({2, 2, 2});
        QVERIFY(!f->IsPicking());
        QCOMPARE(f->GetPoints().size(), 1);
    }

    void timeVariables()
    {
        SHistoryWorld w;
        CTimeHistoryDataFilter* f = w.NewFilter();
        f->SetTimeVariable(0);
        QCOMPARE(f->GetTimeVariableName(), QString("Time Index"));
        const ISimulation* pSimulation = w.m_pSimulation;
        QCOMPARE(f->GetTimeValue(2), pSimulation->GetTimeIndexOfPhysicalTime(2.0));
        f->SetPropertyString("TimeVariable", "1");
        QCOMPARE(f->GetTimeValue(2), 30.0);
        QCOMPARE(f->GetTimeValue(4), 999999.0);
    }

    void stateBytes()
    {
        SHistoryWorld w;
        // A source of an item type, as the modules' surfaces are: a restore
        // finds it again by its type.
        const CPointCloudSelectable* pSource = w.NewCloud(w.m_qCloud, 1);
        auto* f = new CTimeHistoryDataFilter(pSource->GetId(), true);
        f->AddPoint({1, 0, 0});
        f->AddPoint({0, 2, 0});
        f->SetSelectedScalar(w.m_nDensity);
        f->AddScalar(w.m_nPressure);
        f->SetTimeVariable(1);
        const QByteArray qState = f->SaveState();

        // The filter a restore makes finds the stored source again: the same
        // times, curves and values.
        auto* g = new CTimeHistoryDataFilter(w.m_nSimulationId, g_nHistoryView);
        QVERIFY(g->RestoreState(qState, 1.7));
        QCOMPARE(g->GetSourceSelectableId(), pSource->GetId());
        QCOMPARE(g->GetPoints(), f->GetPoints());
        QCOMPARE(g->GetSelectedScalar(), w.m_nDensity);
        QCOMPARE(g->GetScalarIds(), QVector<qint64>({w.m_nPressure}));
        QCOMPARE(g->GetTimeVariable(), 1);
        QCOMPARE(g->GetPropertyString("PointCount", QString()), QString("2"));
        QCOMPARE(g->GetSampleCount(), qint64(4));
        for (int i = 0; i < 4; ++i)
            for (qint64 nCurve : {-10000, -11000}) {
                QCOMPARE(g->GetValue(i, nCurve), f->GetValue(i, nCurve));
                QCOMPARE(g->GetValue(i, nCurve),
                         10.0 * w.Field(i, f->GetPoints()[int((-nCurve - 10000) / 1000)]) + double(i * i));
            }

        // A state of the form without its source (which ends after the time
        // variable) reads as before: no source, missing values.
        const int nSource = 4 + CSelectableManager::Instance()->EncodeSelectables({pSource->GetId()}).size();
        const QByteArray qOlder = qState.left(qState.size() - nSource);
        auto* h = new CTimeHistoryDataFilter(w.m_nSimulationId, g_nHistoryView);
        QVERIFY(h->RestoreState(qOlder, 1.7));
        QCOMPARE(h->GetTimeVariable(), 1);
        QCOMPARE(h->GetPoints(), f->GetPoints());
        QCOMPARE(h->SampleValue(0, w.m_nDensity, 1.0), 999999.0);
        // One that ends after the scalar list reads time variable 2.
        QVERIFY(h->RestoreState(qOlder.left(qOlder.size() - 8), 1.7));
        QCOMPARE(h->GetTimeVariable(), 2);
        QVERIFY(!h->RestoreState(qOlder.left(qOlder.size() - 30), 1.7));
    }

    // The probe points and their red marker follow the source when the
    // view's time moves its nodes; a filter whose "IsVisible" is off leaves
    // the marker as it was.
    void markerFollowsSource()
    {
        SHistoryWorld w;
        CTimeHistoryDataFilter* f = w.NewFilter();
        f->AddPoint({2, 0, 0});
        QCOMPARE(f->GetMarkerSelectableId(), qint64(-1)); // "IsVisible" starts off
        f->ClearPoints();
        f->SetPropertyString("IsVisible", "1");
        f->AddPoint({1, 0, 0});
        f->AddPoint({0.5, 0, 0});
        auto* pMarker = dynamic_cast<CPointCloudSelectable*>(
            CSelectableManager::Instance()->GetSelectable(-1, -1, f->GetMarkerSelectableId()));
        QVERIFY(pMarker);
        QCOMPARE(pMarker->GetPointCloudDrawable()->GetPoints(), f->GetPoints());
        QCOMPARE(pMarker->GetPointCloudDrawable()->GetWireframeColor(), QColor(Qt::red));

        QVector<DVector3D> qMoved;
        for (const DVector3D& d : w.m_qCloud)
            qMoved << d + DVector3D(0, 0, 1);
        w.m_pCloud->SetPoints(qMoved);
        emit CSimulationManager::Instance()->SignalSimulationTimeChanged(g_nHistoryView, w.m_nSimulationId);
        QCOMPARE(f->GetPoints()[0], DVector3D(1, 0, 1));
        // Between nodes: the stencil's weighted node positions.
        DVector3D dExpected(0, 0, 0);
        const STimeHistoryProbe& p = f->GetProbes()[1];
        for (int j = 0; j < p.qNodes.size(); ++j)
            dExpected += qMoved[int(p.qNodes[j])] * p.qWeights[j];
        QVERIFY((f->GetPoints()[1] - dExpected).Length() < 1e-12);
        QCOMPARE(pMarker->GetPointCloudDrawable()->GetPoints(), f->GetPoints());

        f->SetPropertyString("IsVisible", "0");
        f->RemovePoint(0);
        QCOMPARE(pMarker->GetPointCloudDrawable()->GetPoints().size(), 2);
        const qint64 nMarker = f->GetMarkerSelectableId();
        Filters()->RemoveFilter(f->GetId());
        QVERIFY(!CSelectableManager::Instance()->GetSelectable(-1, -1, nMarker));
    }

    // A J-constant surface numbers its nodes K first, then I. A grid that
    // holds fewer nodes than the surface spans leaves the node list short:
    // a node whose decoded index lies outside the grid reads as missing,
    // never past the solution.
    void structuredSurface()
    {
        CVariableWorld w;
        SHistoryTimes::Set(w.m_pSimulation, {0.0, 1.0});
        const qint64 nVariable = w.AddVariable("Pressure");
        const qint64 nZone = w.AddZone(3, 2, 2, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        w.SetFieldIJK(nVariable, nZone, [](qint64 i, qint64 j, qint64 k) { return 100.0 * i + 10.0 * j + k; });
        SelectableServices().m_fnGetGrid = [&w](qint64, qint64 nItem, qint64, double) {
            return w.m_qGrids.value(nItem, nullptr);
        };
        auto* pFull = new CSurfaceSelectable(1, w.m_nSimulationId, g_nHistoryView, nZone, 1, 2, IVector3D(1, 2, 1),
                                             IVector3D(3, 2, 2), true);
        auto* f = new CTimeHistoryDataFilter(pFull->GetId(), true);
        f->SetSelectedScalar(nVariable);
        // Grid node (i, j, k) = (1, 1, 1) 0-based is IJK (2, 2, 2): K first
        // (extent 2), then I, so its index is 1 + 2 * 1 = 3.
        f->AddPoint({1, 1, 1});
        QCOMPARE(f->GetProbes()[0].qNodes, QVector<qint64>({3}));
        QCOMPARE(f->GetValue(1, -10000), 222.0);

        // The same grid under a surface that claims K up to 4: I = 1 keeps
        // K 1 and 2 only, so list entry 2 is IJK (2, 2, 1) but decodes as
        // (1, 2, 3), beyond the grid.
        auto* pLong = new CSurfaceSelectable(1, w.m_nSimulationId, g_nHistoryView, nZone, 1, 2, IVector3D(1, 2, 1),
                                             IVector3D(3, 2, 4), true);
        auto* g = new CTimeHistoryDataFilter(pLong->GetId(), true);
        g->SetSelectedScalar(nVariable);
        g->AddPoint({0, 1, 1});
        g->AddPoint({1, 1, 0});
        QCOMPARE(g->GetProbes()[0].qNodes, QVector<qint64>({1}));
        QCOMPARE(g->GetValue(0, -10000), 122.0);
        QCOMPARE(g->GetProbes()[1].qNodes, QVector<qint64>({2}));
        QCOMPARE(g->GetValue(0, -11000), 999999.0);
        for (ISelectable* p : {static_cast<ISelectable*>(pFull), static_cast<ISelectable*>(pLong)})
            CSelectableManager::Instance()->UnregisterSelectable(p, true);
        FlushDeletes();
    }

    void noStoredTimes()
    {
        SHistoryWorld w;
        SHistoryTimes::Set(w.m_pSimulation, {});
        CTimeHistoryDataFilter* f = w.NewFilter();
        QCOMPARE(f->GetSampleCount(), qint64(0));
        QCOMPARE(f->GetPropertyString("TimeInfo", QString()), QString("No transient data"));
        f->AddPoint({1, 0, 0});
        QVector<double> qX, qY;
        f->GetSeriesData(0, qX, qY);
        QVERIFY(qX.isEmpty() && qY.isEmpty());
    }
};

QTEST_MAIN(TestTimeHistoryFilter)
#include "tst_timehistoryfilter.moc"
