// The solution filter as a whole: columns, typed and picked line ends, the
// samples of several times, arc lengths and indices, the state bytes, and a
// restored filter without a surface.
#include "analysis/tables/solutiondatafilter.h"
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/pointcloudselectable.h"
#include "support/scriptedprompt.h"
#include "support/variableworld.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using namespace TestAnalysis;
// The constructor that takes a simulation id also needs a view id. The tests take it from
// CSelectableWorld, so filter and simulation share the same view.
const qint64 g_nSolutionView = CSelectableWorld::ViewId;

// Gives a simulation its physical times.
struct SSimulationTimes : ISimulation
{
    // Naming the member through this derived struct passes the access check for a protected
    // member. The resulting member pointer belongs to the class that declares the field, so it
    // applies to a plain ISimulation pointer without a cast, and no SSimulationTimes object is
    // made.
    static void Set(ISimulation* p, const QVector<double>& qTimes)
    {
        p->*(&SSimulationTimes::m_vPhysicalTimes) = qTimes;
    }
};

} // namespace

class TestSolutionFilter : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each slot, also after a failed one. By then the slot's local
    // CVariableWorld is already destroyed.
    void cleanup() { ClearRegistries(); }

    void columns()
    {
        CVariableWorld w;
        const qint64 nPressure = w.AddVariable("Pressure");
        w.AddVariable("R");
        w.AddVariable("X");
        auto* f = new CSolutionDataFilter(w.m_nSimulationId, g_nSolutionView, -1, true);
        // Of the three variables added only Pressure is listed under its own id; R and X are not.
        QCOMPARE(f->GetColumnIds(), QList<qint64>({-5, -6, -7, -18, nPressure, 999999}));
        QCOMPARE(f->GetColumnName(-18), QString("R (arc length)"));
        QCOMPARE(f->GetColumnName(-2), QString("I"));
        // The fallback is the opposite of the expected value, so a missing property fails the test
        // too.
        QVERIFY(f->GetProperty("BindToCurrentTime").GetBool("IsHiddenData", false));
        // The arguments are the sample index and the column id. Without line ends there are no
        // samples, yet column 999999 still answers 7, even for index -4. Column -5 has no sample 0
        // and reads 999999, the missing value.
        QCOMPARE(f->GetValue(-4, 999999), 7.0);
        QCOMPARE(f->GetValue(0, -5), 999999.0);

        SSimulationTimes::Set(w.m_pSimulation, {0.0, 0.5, 1.0});
        auto* g = new CSolutionDataFilter(w.m_nSimulationId, g_nSolutionView, -1, true);
        // With physical times three more columns stand at positions 4 to 6, straight after -18.
        QCOMPARE(g->GetColumnIds().mid(4, 3), QList<qint64>({-8, -9, -10}));
        g->SetPropertyString("TimeIndexMin", "2");
        // The lower bound of the maximum follows the minimum just set, and the upper bound is the
        // number of times.
        QCOMPARE(g->GetProperty("TimeIndexMax").GetPoint("Range", QPoint()), QPoint(2, 3));
    }

    // Two sample times double the samples; R and the index restart.
    void typedLineOverTwoTimes()
    {
        CVariableWorld w;
        SSimulationTimes::Set(w.m_pSimulation, {0.0, 0.5, 1.0});
        auto* f = new CSolutionDataFilter(w.m_nSimulationId, g_nSolutionView, -1, true);
        f->SetPropertyString("BindToCurrentTime", "0");
        // Time indices count from one. With the maximum left alone, a minimum of 2 selects the
        // times 0.5 and 1.0, so 3 points for each time make 6 samples.
        f->SetPropertyString("TimeIndexMin", "2");
        f->SetPropertyString("NumSamples", "3");
        f->SetPropertyString("Point1", "0, 0, 0");
        QCOMPARE(f->GetSampleCount(), qint64(0));
        // The spy starts after the other settings, so it counts only what the second end causes:
        // one signal for one edit.
        QSignalSpy qData(f, &CDataFilter::SignalSampleDataChanged);
        f->SetPropertyString("Point2", "4 0 0");
        QCOMPARE(qData.count(), 1);
        QCOMPARE(f->GetSampleCount(), qint64(6));
        // Samples are grouped by time, the whole line for 0.5 first and then for 1.0. Three points
        // on a length of 4 lie at 0, 2 and 4.
        QCOMPARE(f->GetValues(-18, false), QVector<double>({0, 2, 4, 0, 2, 4}));
        QCOMPARE(f->GetValues(-2, false), QVector<double>({0, 1, 2, 0, 1, 2}));
        QCOMPARE(f->GetValues(-10, false), QVector<double>({0.5, 0.5, 0.5, 1, 1, 1}));
        QCOMPARE(f->GetValues(-5, false), QVector<double>({0, 2, 4, 0, 2, 4}));
        QCOMPARE(f->GetPropertyInt("TotalSamples", -1), qint64(6));

        // Ends that are not three numbers change nothing.
        for (const char* szBad : {"1, 2", "a, b, c", "1, 2, nan", "1 2 3 4"})
            f->SetPropertyString("Point2", szBad);
        // Had "1, 2, nan" been accepted, the last x would now be 1.
        QCOMPARE(f->GetValues(-5, false).last(), 4.0);
        f->SetPropertyString("NumSamples", "2");
        QCOMPARE(f->GetValues(-5, false), QVector<double>({0, 4, 0, 4}));
    }

    void pickedEndsStayInTheSurfaceBox()
    {
        CVariableWorld w;
        auto* pCloud = new CPointCloudSelectable(0, w.m_nSimulationId, g_nSolutionView, -1,
                                                 {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, true);
        pCloud->SetVisible(true, false);
        pCloud->GetPointCloudDrawable()->UpdateGeometry();
        auto* f = new CSolutionDataFilter(pCloud->GetId(), true);
        QVector<IMouseClickReceiver*> qReceivers;
        connect(f, &CDataFilter::SignalMouseClickReceiver, this,
                [&qReceivers](IMouseClickReceiver* p) { qReceivers << p; });
        f->TriggerPropertyAction("Point1");
        // The picking point is 0 while Point1 waits for a click and -1 when no pick is running.
        QCOMPARE(f->GetPickingPoint(), qint64(0));
        f->ReceiveMouseClick(DVector3D(50, 0, 0));
        QCOMPARE(f->GetPickingPoint(), qint64(0));
        QCOMPARE(f->GetPropertyString("Point1", QString()), QString());
        // The cloud is flat at z = 0, so this click is 0.05 off its plane and still counts. The
        // earlier one at x = 50 was far beyond the range 0 to 10; it was ignored and left the pick
        // waiting.
        f->ReceiveMouseClick(DVector3D(1, 2, 0.05));
        QCOMPARE(f->GetPickingPoint(), qint64(-1));
        QCOMPARE(f->GetPropertyString("Point1", QString()), QString("1.00000, 2.00000, 0.05000"));
        // The filter announces itself when the pick starts and sends null when it ends. The
        // refused click sent nothing, or the list would be longer.
        QCOMPARE(qReceivers, QVector<IMouseClickReceiver*>({f, nullptr}));
        // A second press of the button stops the pick.
        f->TriggerPropertyAction("Point2");
        f->TriggerPropertyAction("Point2");
        QCOMPARE(f->GetPickingPoint(), qint64(-1));

        // On a point cloud each sample blends its nearest points; without a
        // solution the values are missing.
        const qint64 nPressure = w.AddVariable("Pressure");
        f->SetPropertyString("Point2", "9, 9, 0");
        QCOMPARE(f->GetSampleCount(), qint64(5));
        QCOMPARE(f->GetSurface().qPoints.size(), 4);
        // The cloud has just four points, so all of them are tied to the sample.
        QCOMPARE(f->GetTies().qNearest[0].size(), 4);
        QCOMPARE(f->GetValue(0, nPressure), 999999.0);
    }

    // State bytes round trip; a named column that is gone takes its range along.
    void stateBytes()
    {
        CVariableWorld w;
        const qint64 nPressure = w.AddVariable("Pressure");
        auto* f = new CSolutionDataFilter(w.m_nSimulationId, g_nSolutionView, -1, true);
        f->SetPropertyString("NumSamples", "4");
        f->SetPropertyString("Point1", "0, 0, 0");
        f->SetPropertyString("Point2", "3, 0, 0");
        f->SetRangeFilters({-5, nPressure, -100, -110}, {{0, 2}, {0, 1}, {0, 1}, {0, 1}});
        // All four ranges are held before saving, so the loss of -110 below comes from the round
        // trip.
        QCOMPARE(f->GetRangeColumnIds().size(), 4);
        const QByteArray qState = f->SaveState();

        auto* g = new CSolutionDataFilter(w.m_nSimulationId, g_nSolutionView, -1, true);
        QVERIFY(g->RestoreState(qState, 1.7));
        QCOMPARE(g->GetRangeColumnIds(), QVector<qint64>({-5, nPressure, -100}));
        QCOMPARE(g->GetPropertyInt("NumSamples", -1), qint64(4));
        // Restored samples have no surface: every value reads missing.
        QCOMPARE(g->GetValue(0, nPressure), 999999.0);
        // A state cut short must be refused with false, as must an empty one.
        QVERIFY(!g->RestoreState(qState.left(qState.size() / 3), 1.7));
        QVERIFY(!g->RestoreState(QByteArray(), 1.7));
    }

    void intersectionWithoutSurfacesSamplesNothing()
    {
        CVariableWorld w;
        CScriptedPrompt qPrompt;
        auto* f = new CSolutionDataFilter(w.m_nSimulationId, g_nSolutionView, -1, true);
        f->SetPropertyString("Type", "1");
        // With no surface to choose from, the list holds a single placeholder entry. Changing the
        // type must not raise a message either, which the scripted prompt would have recorded.
        QCOMPARE(f->GetProperty("BCSelection").GetStringList("PossibleValues", {}), QStringList({"(No BC surfaces)"}));
        QCOMPARE(f->GetSampleCount(), qint64(0));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QVERIFY(!f->GetProperty("Point1").GetBool("IsVisible", true));
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after
// it; otherwise its meta-object would be undefined at link time.
QTEST_MAIN(TestSolutionFilter)
#include "tst_solutionfilter.moc"
