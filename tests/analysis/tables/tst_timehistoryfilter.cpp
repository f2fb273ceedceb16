// The time-history filter on a point-cloud source of a transient fixture
// whose field is f = a + b t + c x: stencils and values over time, plot
// modes, series names and colours, picking, time variables, state bytes and
// a simulation without stored times.
#include "analysis/tables/timehistorydatafilter.h"
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/pointcloudselectable.h"
#include "solution/solutionprecision.h"
#include "support/variableworld.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace TestAnalysis;
const qint64 g_nHistoryView = CSelectableWorld::ViewId;

struct SHistoryTimes : ISimulation
{
    // Time steps 10, 20, ... beside the physical times.
    static void Set(ISimulation* p, const QVector<double>& qTimes)
    {
        p->*(&SHistoryTimes::m_vPhysicalTimes) = qTimes;
        QVector<qint64> qSteps;
        for (int i = 0; i < qTimes.size(); ++i)
            qSteps << 10 * (i + 1);
        p->*(&SHistoryTimes::m_vTimeSteps) = qSteps;
    }
};

double HistoryField(double t, const DVector3D& p)
{
    return 2.0 + 0.5 * t + 3.0 * p.x;
}

// Four stored times and, per time, the field at the cloud's points as the
// solution of every variable.
struct SHistoryWorld : CVariableWorld
{
    SHistoryWorld()
    {
        SHistoryTimes::Set(m_pSimulation, {0.0, 1.0, 2.0, 3.0});
        m_nPressure = AddVariable("Pressure");
        m_nDensity = AddVariable("Density");
        m_qCloud = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 4}, {-4, 0, 0}, {10, 10, 10}};
        m_pCloud = new CPointCloudSelectable(0, m_nSimulationId, g_nHistoryView, -1, m_qCloud, true);
        m_pCloud->SetVisible(true, false);
        m_pCloud->GetPointCloudDrawable()->UpdateGeometry();
        SelectableServices().m_fnGetSolution = [this](qint64 nVariable, qint64, qint64, double t) -> ISolution* {
            auto p = std::make_unique<CSolutionDoublePrecision>();
            p->SetSource(QString(), 0, 0, IVector3D(m_qCloud.size(), 1, 1), IVector3D(1, 1, 1));
            p->AllocateValues(m_qCloud.size());
            double* pValues = p->GetDoubleValues();
            for (int i = 0; i < m_qCloud.size(); ++i)
                pValues[i] = HistoryField(t, m_qCloud[i]) * (nVariable == m_nDensity ? 10.0 : 1.0);
            m_vSolutions.push_back(std::move(p));
            return m_vSolutions.back().get();
        };
    }
    CTimeHistoryDataFilter* NewFilter() { return new CTimeHistoryDataFilter(m_pCloud->GetId(), true); }

    qint64 m_nPressure = -1;
    qint64 m_nDensity = -1;
    QVector<DVector3D> m_qCloud;
    CPointCloudSelectable* m_pCloud = nullptr;
    std::vector<std::unique_ptr<CSolutionDoublePrecision>> m_vSolutions;
};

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
        auto* pCloud = new CPointCloudSelectable(0, w.m_nSimulationId, g_nHistoryView, -1, w.m_qCloud, true);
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
        CTimeHistoryDataFilter* f = w.NewFilter();
        f->AddPoint({1, 0, 0});
        f->AddPoint({0, 2, 0});
        f->SetSelectedScalar(w.m_nDensity);
        f->AddScalar(w.m_nPressure);
        f->SetTimeVariable(1);
        const QByteArray qState = f->SaveState();

        auto* g = new CTimeHistoryDataFilter(w.m_nSimulationId, g_nHistoryView);
        QVERIFY(g->RestoreState(qState, 1.7));
        QCOMPARE(g->GetPoints(), f->GetPoints());
        QCOMPARE(g->GetSelectedScalar(), w.m_nDensity);
        QCOMPARE(g->GetScalarIds(), QVector<qint64>({w.m_nPressure}));
        QCOMPARE(g->GetTimeVariable(), 1);
        QCOMPARE(g->GetPropertyString("PointCount", QString()), QString("2"));
        // Without a source its values read as missing.
        QCOMPARE(g->SampleValue(0, w.m_nDensity, 1.0), 999999.0);

        // A state that ends after the scalar list reads time variable 2.
        auto* h = new CTimeHistoryDataFilter(w.m_nSimulationId, g_nHistoryView);
        QVERIFY(h->RestoreState(qState.left(qState.size() - 8), 1.7));
        QCOMPARE(h->GetTimeVariable(), 2);
        QVERIFY(!h->RestoreState(qState.left(qState.size() - 30), 1.7));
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
