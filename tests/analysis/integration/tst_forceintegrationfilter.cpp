// The force and moment integration filter on stand-in surfaces with fixed
// records: the sample layout over subjects and times, the projected and
// normalised values worked by hand, what is integrated again and what is
// reused, the rows and their dialogs, and the state bytes, alone and through
// the framework's save and reload, damaged bytes included.
#include "analysis/integration/forceintegrationdatafilter.h"
#include "mainwindow/mouseclickreceiver.h"
#include "solution/expressionvariable.h"
#include "support/integrationworld.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

using namespace TestAnalysis;

const qint64 View = CSelectableWorld::ViewId;

// The tolerance follows the expected value b once that exceeds 1 and stays at 1e-12 below it, so
// an expected 0 can still be compared. For b = 7.25 the allowed difference is 7.25e-12, for b =
// 0.5 it is 1e-12.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * qMax(1.0, std::fabs(b));
}

// Column ids by name.
const qint64 DragTotal = 3, SideTotal = 4, DragPressure = 7, LiftPressure = 9, DragViscous = 11, RollTotal = 23,
             PitchTotal = 24, PitchPressure = 28, YawViscous = 33;

// A filter over the surfaces with the index rows 1 to nLast.
CForceIntegrationDataFilter* FilterOver(CIntegrationWorld& w, const QVector<CStandInSurface*>& qSurfaces,
                                        qint64 nLast = 3)
{
    // A new filter is bound to the current time, so the binding is switched off for the index rows
    // to count. The subjects go in last, when the range is already set: two surfaces over three
    // times then cost exactly six integrations, which cacheReuse relies on.
    auto* f = new CForceIntegrationDataFilter(w.m_nSimulationId, View, true);
    f->SetPropertyString("BindToCurrentTime", "0");
    f->SetPropertyString("TimeIndexMax", QString::number(nLast));
    QVector<qint64> qIds;
    for (CStandInSurface* p : qSurfaces)
        qIds << p->GetId();
    f->SetSelectables(qIds);
    return f;
}

// The sum is one call per surface and time integrated since the last ClearCalls, so two surfaces
// at four times give 8.
int ForceCalls(const QVector<CStandInSurface*>& qSurfaces)
{
    int n = 0;
    for (const CStandInSurface* p : qSurfaces)
        n += p->m_qForceCalls.size();
    return n;
}

// Clearing just before a change makes the next count the cost of that change alone.
void ClearCalls(const QVector<CStandInSurface*>& qSurfaces)
{
    for (CStandInSurface* p : qSurfaces)
        p->m_qForceCalls.clear();
}

} // namespace

// Every test builds its own world, surfaces and filter and shares no members with the others. The
// surfaces note each integration in m_qForceCalls, and by that list the tests tell a value
// integrated again from one worked out from kept records.
class TestForceIntegrationFilter : public QObject
{
    Q_OBJECT

private slots:
    // Two surfaces and three times: six samples, time-major; the values of
    // surface 1 at time 3 worked by hand with p = 2, D = 4 x 0.5 and
    // directions that are not unit vectors.
    void layoutAndValues()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CStandInSurface* b = w.AddSurface(2);
        CForceIntegrationDataFilter* f = FilterOver(w, {a, b});
        // Static pressure acts through the area vector and is added to the pressure part; dynamic
        // pressure times reference area, here 4 x 0.5 = 2, divides every force and moment.
        f->SetPropertyString("StaticPressure", "2");
        f->SetPropertyString("DynamicPressure", "4");
        f->SetPropertyString("RefArea", "0.5");
        f->SetPropertyString("ProjectDirection0", "2, 0, 0");
        f->SetPropertyString("ProjectDirection1", "0, 3, 4");
        QCOMPARE(f->GetSampleCount(), qint64(6));
        QCOMPARE(f->GetPropertyString("TotalSamples", QString()), QString("6"));
        QCOMPARE(f->GetPropertyString("EvaluatedItems", QString()), QString("2"));
        // A row is the position of the time times the number of surfaces plus the position of the
        // surface. Row 4 is therefore surface a at the third time (2 x 2 + 0), and row 5 is
        // surface b at that same time.
        QCOMPARE(f->GetValues(-16, false), QVector<double>({double(a->GetId()), double(b->GetId()), double(a->GetId()),
                                                              double(b->GetId()), double(a->GetId()),
                                                              double(b->GetId())}));
        QCOMPARE(f->GetValues(-10, false), QVector<double>({0.5, 0.5, 1.0, 1.0, 1.5, 1.5}));
        QCOMPARE(f->GetValue(4, -8), 3.0);
        QCOMPARE(f->GetValue(4, -9), 300.0);
        QCOMPARE(f->GetValue(4, -12), 2.5);
        QCOMPARE(f->GetValue(5, -12), 3.5);
        // Area vector (1, 0, 1), area moment (0, 1, 0), Fp (11.5, 2, 3),
        // Mp (4, 5, 6), Fv (1, 0.5, 1.5), Mv (0.25, 2, 1).
        QVERIFY(Near(f->GetValue(4, DragTotal), (2 + 11.5 + 1) / 2.0));
        // The static share, 2 x 1 along x, belongs to the pressure column as well as to the total.
        // The viscous column below has none of it.
        QVERIFY(Near(f->GetValue(4, DragPressure), (2 + 11.5) / 2.0));
        QVERIFY(Near(f->GetValue(4, DragViscous), 1 / 2.0));
        // Direction (0, 3, 4) has length 5 and must act as (0, 0.6, 0.8). The y sum is 0 + 2 + 0.5
        // = 2.5 and the z sum 2 + 3 + 1.5 = 6.5, which gives 6.7 before and 3.35 after the
        // division by 2.
        QVERIFY(Near(f->GetValue(4, SideTotal), (2.5 * 0.6 + 6.5 * 0.8) / 2.0));
        QVERIFY(Near(f->GetValue(4, LiftPressure), (2 + 3) / 2.0));
        QVERIFY(Near(f->GetValue(4, RollTotal), (4 + 0.25) / 2.0));
        // The side direction also serves the pitch moment. The static pressure enters through the
        // area moment here: y is 2 x 1 + 5 = 7 and z is 0 + 6 = 6, so the result is 9 / 2 = 4.5.
        QVERIFY(Near(f->GetValue(4, PitchPressure), (7 * 0.6 + 6 * 0.8) / 2.0));
        QVERIFY(Near(f->GetValue(4, YawViscous), 1 / 2.0));
        // Both ends of the range count: rows 3 and 4 give two values.
        QCOMPARE(f->GetValuesInRange(DragViscous, qMakePair(3, 4), false), QVector<double>({0.5, 0.5}));
        QCOMPARE(f->GetColumnName(PitchPressure), QString("Pitch Moment [Pressure]"));
        QCOMPARE(f->GetColumnName(DragViscous), QString("Drag Force [Viscous]"));
        QCOMPARE(f->GetColumnIds().size(), 23);

        // A dynamic pressure of 0 is no normaliser at all.
        f->SetPropertyString("DynamicPressure", "0");
        // An area of 2 would halve the drag to 7.25 if it were still applied. The expected 14.5 =
        // 2 + 11.5 + 1 shows that the area drops out together with the dynamic pressure.
        f->SetPropertyString("RefArea", "2");
        QVERIFY(Near(f->GetValue(4, DragTotal), 14.5));
        // A side direction of length 0 projects nothing.
        f->SetPropertyString("ProjectDirection1", "0, 0, 0");
        // These are the side and pitch columns for total, pressure and viscous, all projected on
        // direction 1. Dividing by a length of 0 would give NaN, which fails the comparison with
        // 0.
        for (qint64 nColumn : {qint64(4), qint64(8), qint64(12), qint64(24), qint64(28), qint64(32)})
            for (double d : f->GetValues(nColumn, false))
                QCOMPARE(d, 0.0);
        // Outside the table: missing.
        for (qint64 nColumn : {qint64(-1), qint64(6), qint64(999999), qint64(-11)})
            QCOMPARE(f->GetValue(0, nColumn), 999999.0);
        // The six samples are rows 0 to 5, so 6 is the first row past the end.
        QCOMPARE(f->GetValue(6, DragTotal), 999999.0);
        QCOMPARE(f->GetValue(-1, DragTotal), 999999.0);
        // A single value from an unknown column is the missing value 999999, but a whole unknown
        // column is an empty list.
        QVERIFY(f->GetValues(6, false).isEmpty());
    }

    // A steady simulation: one sample per surface at time -1, no time
    // columns, the time rows data only; no surfaces: no samples.
    void steadyAndEmpty()
    {
        CIntegrationWorld w(false);
        auto* f = new CForceIntegrationDataFilter(w.m_nSimulationId, View, true);
        QCOMPARE(f->GetSampleCount(), qint64(0));
        QCOMPARE(f->GetPropertyString("EvaluatedItems", QString()), QString("0"));
        QCOMPARE(f->GetPropertyString("TotalSamples", QString()), QString("0"));
        QCOMPARE(f->GetValue(0, DragTotal), 999999.0);
        CStandInSurface* a = w.AddSurface(1);
        f->SetSelectables({a->GetId()});
        QCOMPARE(f->GetSampleCount(), qint64(1));
        QCOMPARE(a->m_qForceCalls.size(), 1);
        QCOMPARE(a->m_qForceCalls[0].m_dTime, -1.0);
        QCOMPARE(f->GetColumnIds().size(), 20);
        QVERIFY(!f->GetColumnIds().contains(-10));
        // The fallback is false, so a row that carries no such parameter fails here.
        for (const char* szRow : {"BindToCurrentTime", "TimeIndexMin", "TimeIndexMax"})
            QVERIFY(f->GetProperty(szRow).GetBool("IsHiddenData", false));
    }

    // One whole-surface integration per call: zero direction, two
    // boundaries, the pivot, the six coordinate roles (-1 beyond the list).
    void integrationArguments()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CForceIntegrationDataFilter* f = FilterOver(w, {a}, 1);
        f->SetPropertyString("PivotPoint", "1, 2, 3");
        // Setting the pivot has integrated already. The list is emptied so that the single call
        // counted below is the one caused by the coordinate variables.
        a->m_qForceCalls.clear();
        f->SetCoordinateVariables({41, 42, 43});
        QCOMPARE(a->m_qForceCalls.size(), 1);
        // The reference points into the surface's own list. The next change of coordinates
        // integrates again and may move that list, so everything about this call is checked before
        // it.
        const SForceCall& c = a->m_qForceCalls[0];
        QCOMPARE(c.m_dDirection, DVector3D());
        QCOMPARE(c.m_nCount, qint64(2));
        QCOMPARE(c.m_dPivot, DVector3D(1, 2, 3));
        QCOMPARE(c.m_qVariables, QVector<qint64>({41, 42, 43, -1, -1, -1}));
        QCOMPARE(c.m_dTime, 0.5);
        // More roles than there are are dropped.
        f->SetCoordinateVariables({1, 2, 3, 4, 5, 6, 7});
        QCOMPARE(f->GetCoordinateVariables().size(), 6);
    }

    // Only what is new is integrated: new times, one updated surface, a new
    // pivot or new coordinate variables; reference values and directions
    // integrate nothing but announce new values.
    void cacheReuse()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CStandInSurface* b = w.AddSurface(2);
        const QVector<CStandInSurface*> q{a, b};
        // The fourth time exists before the filter is made but lies outside its index range 1 to
        // 3, hence 6 calls at first and not 8.
        w.m_pSimulation->AddTime(2.0, 400);
        CForceIntegrationDataFilter* f = FilterOver(w, q);
        QCOMPARE(ForceCalls(q), 6);
        ClearCalls(q);

        // Only the fourth time is new: one call for each of the two surfaces, while the six
        // records of the earlier times stay in use.
        f->SetPropertyString("TimeIndexMax", "4");
        QCOMPARE(ForceCalls(q), 2);
        QCOMPARE(a->m_qForceCalls[0].m_dTime, 2.0);
        QCOMPARE(f->GetSampleCount(), qint64(8));

        QSignalSpy qData(f, &CDataFilter::SignalSampleDataChanged);
        const double dBefore = f->GetValue(0, DragTotal);
        // These rows enter only when a value is worked out from a stored record. Each change
        // therefore announces new data, four signals in all, and the call count stays at the 2
        // from the added time.
        for (const char* szRow : {"StaticPressure", "ProjectDirection2", "DynamicPressure", "RefArea"})
            f->SetPropertyString(szRow, "3");
        QCOMPARE(ForceCalls(q), 2);
        QCOMPARE(qData.size(), 4);
        QVERIFY(f->GetValue(0, DragTotal) != dBefore);

        ClearCalls(q);
        // An updated surface loses its records for all four times; those of the other surface
        // remain valid.
        CSelectableManager::Instance()->UpdateSelectable(b);
        QCOMPARE(a->m_qForceCalls.size(), 0);
        QCOMPARE(b->m_qForceCalls.size(), 4);

        ClearCalls(q);
        // The pivot is an argument of the integration itself, so no stored record fits a new one
        // and all 2 x 4 samples are integrated again. The same holds for the coordinate variables
        // below.
        f->SetPropertyString("PivotPoint", "0, 0, 1");
        QCOMPARE(ForceCalls(q), 8);
        ClearCalls(q);
        f->SetCoordinateVariables({7});
        QCOMPARE(ForceCalls(q), 8);

        // The same again, or the same subjects in another order: nothing.
        ClearCalls(q);
        // The spy still holds the signals of the changes above, so it is emptied too before the
        // check for silence.
        qData.clear();
        f->SetCoordinateVariables({7});
        f->SetSelectables({b->GetId(), a->GetId()});
        QCOMPARE(ForceCalls(q), 0);
        QCOMPARE(qData.size(), 0);
        // The subjects were handed over as b, a and are still listed as a, b. Because the list has
        // one order whatever the input, a reordered set is no change.
        QCOMPARE(f->GetSelectables(), QVector<qint64>({a->GetId(), b->GetId()}));
    }

    // Bound to the current time: only the time of its own view and
    // simulation counts, and only while bound.
    void currentTime()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        // FilterOver is not used because it would switch off the binding under test.
        auto* f = new CForceIntegrationDataFilter(w.m_nSimulationId, View, true);
        f->SetSelectables({a->GetId()});
        QCOMPARE(a->m_qForceCalls.size(), 1);
        QCOMPARE(a->m_qForceCalls[0].m_dTime, 1.0);
        CSimulationManager* pManager = CSimulationManager::Instance();
        // The signals are sent directly, one with a foreign view and one with a foreign
        // simulation. Either mismatch alone must be enough for the filter to ignore it.
        emit pManager->SignalSimulationTimeChanged(View + 1, w.m_nSimulationId);
        emit pManager->SignalSimulationTimeChanged(View, w.m_nSimulationId + 100);
        QCOMPARE(a->m_qForceCalls.size(), 1);
        pManager->SetTime(View, w.m_nSimulationId, 1.5);
        QCOMPARE(a->m_qForceCalls.size(), 2);
        QCOMPARE(f->GetValue(0, -10), 1.5);
        f->SetPropertyString("BindToCurrentTime", "0");
        // Unbinding puts the index range in force and may integrate times not met before. The
        // count is therefore taken after it, and only the later time change is judged.
        const int nCalls = a->m_qForceCalls.size();
        pManager->SetTime(View, w.m_nSimulationId, 0.5);
        QCOMPARE(a->m_qForceCalls.size(), nCalls);
    }

    // The rows: coupled index ranges heard by the editor, the index rows
    // shown when the binding goes, the chooser of capable surfaces of the
    // view, the coordinate dialog and the pivot pick.
    void rowsAndDialogs()
    {
        CIntegrationWorld w;
        CScriptedAnalysisDialogs qDialogs;
        CStandInSurface* a = w.AddSurface(1);
        CStandInSurface* b = w.AddSurface(2);
        // Surface 3 cannot integrate forces, and surface 4 below can but belongs to view 2.
        // Neither may appear among the candidates, which leaves a and b.
        w.AddSurface(3, false, true);
        w.ShowInView(w.m_nSimulationId, 2);
        w.AddSurface(4, true, true, 2);
        const qint64 nPressure = w.AddVariable("P");
        auto* f = new CForceIntegrationDataFilter(w.m_nSimulationId, View, true);
        f->SetSelectables({a->GetId()});

        // The fallback is true, so the row has to be hidden expressly to pass.
        QVERIFY(!f->GetProperty("TimeIndexMin").GetBool("IsVisible", true));
        f->SetPropertyString("BindToCurrentTime", "0");
        QVERIFY(f->GetProperty("TimeIndexMin").GetBool("IsVisible", true));
        QVERIFY(f->GetProperty("TimeIndexMax").GetBool("IsVisible", true));
        // The spy starts after the binding change, which has altered parameters of its own, so
        // that its first entry belongs to the coupled range.
        QSignalSpy qRows(f, &CDataFilter::SignalPropertyParameterChanged);
        // With three stored times a minimum of 3 leaves the maximum only the value 3. One sample
        // remains, at the third time, 1.5.
        f->SetPropertyString("TimeIndexMin", "3");
        QCOMPARE(f->GetProperty("TimeIndexMax").GetPoint("Range", QPoint()), QPoint(3, 3));
        QCOMPARE(qRows[0][1].toString(), QString("TimeIndexMax"));
        QCOMPARE(qRows[0][2].toString(), QString("Range"));
        QCOMPARE(f->GetSampleCount(), qint64(1));
        QCOMPARE(f->GetValue(0, -10), 1.5);

        // One answer is queued for two openings of the dialog: the first takes it, the second
        // finds none and counts as cancelled.
        qDialogs.m_qCandidateAnswers << QVector<qint64>{b->GetId(), a->GetId()};
        f->TriggerPropertyAction("EvaluatedItems");
        QCOMPARE(qDialogs.m_qAsked.last(),
                 QString("candidates|Evaluated Items|Selected examined items|%1|%2|%3,%4")
                     .arg(w.m_nSimulationId)
                     .arg(View)
                     .arg(a->GetId())
                     .arg(b->GetId()));
        // The ticked entries are the subjects at the moment of asking, so only a, although the
        // answer then adds b.
        QCOMPARE(qDialogs.m_qCandidatesTicked.last(), QVector<qint64>({a->GetId()}));
        QCOMPARE(f->GetSelectables(), QVector<qint64>({a->GetId(), b->GetId()}));
        // Cancelled: nothing changes.
        f->TriggerPropertyAction("EvaluatedItems");
        QCOMPARE(f->GetSelectables().size(), 2);

        qDialogs.m_qVariableAnswers << QVector<qint64>{nPressure};
        f->TriggerPropertyAction("SelectData");
        QCOMPARE(qDialogs.m_qAsked.last(),
                 QString("variables|Select force coordinates|%1|P|Pressure,U,V,W,Temperature,Factor|1|1..6|")
                     .arg(nPressure));
        // The list keeps the length it was given; filling up to six roles with -1 happens only in
        // the arguments of the integration.
        QCOMPARE(f->GetCoordinateVariables(), QVector<qint64>({nPressure}));
        QCOMPARE(f->GetPropertyString("Pressure", QString()), QString("P"));

        // QSignalSpy can record an argument only if its type is known to the meta-object system,
        // so the registration comes before the spy.
        qRegisterMetaType<IMouseClickReceiver*>("IMouseClickReceiver*");
        QSignalSpy qPick(f, &CDataFilter::SignalMouseClickReceiver);
        // The action only announces the filter as receiver of a click. The pivot changes when the
        // click arrives, which the direct call of ReceiveMouseClick stands for.
        f->TriggerPropertyAction("PivotPoint");
        QCOMPARE(qPick.size(), 1);
        a->m_qForceCalls.clear();
        f->ReceiveMouseClick(DVector3D(1, 2, 3));
        QCOMPARE(f->GetPropertyDVector3D("PivotPoint", DVector3D()), DVector3D(1, 2, 3));
        QCOMPARE(a->m_qForceCalls.size(), 1);
        QCOMPARE(a->m_qForceCalls[0].m_dPivot, DVector3D(1, 2, 3));
    }

    // The state bytes read back field by field.
    void stateBytes()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CStandInSurface* b = w.AddSurface(2);
        const qint64 nPressure = w.AddVariable("P");
        CForceIntegrationDataFilter* f = FilterOver(w, {a, b});
        // An unset role is included on purpose: it takes up a place in the count and in the bytes
        // like any other.
        f->SetCoordinateVariables({nPressure, -1});
        f->SetRangeFilter(-12, 0, 3);

        QDataStream s(f->SaveState());
        QByteArray qBase, qFirst, qSecond, qSubjects;
        qint64 nCount = 0;
        QVector<qint64> qRanges;
        // The reading order is the format: the nested base state, the number of coordinates, one
        // block for each, the range columns, the subjects. A field added or moved in SaveState
        // must be followed here and in damagedState, which writes the same order by hand.
        s >> qBase >> nCount >> qFirst >> qSecond >> qRanges >> qSubjects;
        QCOMPARE(s.status(), QDataStream::Ok);
        // Nothing may be left over, or a field would have gone unread.
        QVERIFY(s.atEnd());
        QCOMPARE(qBase, f->CDataFilter::SaveState());
        QCOMPARE(nCount, qint64(2));
        QCOMPARE(qFirst, CIntegrationDataFilter::EncodeVariable(nPressure));
        QCOMPARE(CIntegrationDataFilter::DecodeVariable(qFirst), nPressure);
        QCOMPARE(CIntegrationDataFilter::DecodeVariable(qSecond), qint64(-1));
        // This list names the filtered column only; the limits 0 and 3 are not part of it.
        QCOMPARE(qRanges, QVector<qint64>({-12}));
        QCOMPARE(CSelectableManager::Instance()->DecodeSelectables(qSubjects, View, w.m_nSimulationId),
                 QVector<qint64>({a->GetId(), b->GetId()}));
    }

    // Through the framework: the subjects and a formula variable come back
    // after the variable ids changed; a deleted variable comes back unset.
    void saveAndReload()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CStandInSurface* b = w.AddSurface(2);
        auto* pFormula = new CExpressionVariable(w.m_nSimulationId, true);
        pFormula->SetName("Cp");
        QVERIFY(pFormula->SetFormula("2", true, true));
        const qint64 nOld = pFormula->GetId();
        const qint64 nGone = w.AddVariable("Gone");
        CForceIntegrationDataFilter* f = FilterOver(w, {a, b});
        f->SetCoordinateVariables({nOld, nGone});
        f->SetPropertyString("StaticPressure", "5");
        // The key is taken while the filter still exists, since it is what finds the reloaded
        // filter later.
        const QByteArray qKey = f->SaveToByteArray();
        const QByteArray qBytes = Filters()->SaveFilters();

        Filters()->RemoveFilter(f->GetId());
        CVariableManager::Instance()->RemoveVariable(nOld);
        CVariableManager::Instance()->RemoveVariable(nGone);
        // Another variable first, so that the formula's id changes.
        w.AddVariable("Other");
        auto* pAgain = new CExpressionVariable(w.m_nSimulationId, true);
        pAgain->SetName("Cp");
        QVERIFY(pAgain->SetFormula("2", true, true));
        // If the id were the same, a state that stored bare ids would pass as well and the test
        // would prove nothing.
        QVERIFY(pAgain->GetId() != nOld);
        w.m_qVariableIds << pAgain->GetId();

        QVERIFY(Filters()->LoadFilters(qBytes, {View}, {View}, 1.7));
        auto* g = qobject_cast<CForceIntegrationDataFilter*>(Filters()->FindFilterByKey(qKey));
        QVERIFY(g);
        QCOMPARE(g->GetSelectables(), QVector<qint64>({a->GetId(), b->GetId()}));
        // The deleted variable leaves -1 in its place and is not dropped, so that variables behind
        // it would keep their roles.
        QCOMPARE(g->GetCoordinateVariables(), QVector<qint64>({pAgain->GetId(), -1}));
        QCOMPARE(g->GetPropertyString("Pressure", QString()), QString("Cp"));
        QVERIFY(g->GetPropertyString("U", QString()).isEmpty());
        QCOMPARE(g->GetPropertyString("StaticPressure", QString()), QString("5"));
        // Two subjects times three times: the index range and the released binding have come back
        // too.
        QCOMPARE(g->GetSampleCount(), qint64(6));
        // The integration after the reload has to receive the new id, not just the rows that
        // display it.
        QCOMPARE(a->m_qForceCalls.last().m_qVariables.mid(0, 2), QVector<qint64>({pAgain->GetId(), -1}));
    }

    // Damaged bytes: the restore fails and the framework drops the filter.
    void damagedState_data()
    {
        // Numbers from 100 up mean a cut of nCase - 100 bytes from the end, so 108 removes 8.
        // Smaller numbers choose a false coordinate count.
        QTest::addColumn<int>("nCase");
        QTest::newRow("absurd coordinate count") << 0;
        QTest::newRow("more coordinates than roles") << 1;
        QTest::newRow("negative coordinate count") << 2;
        for (int nCut : {1, 4, 8, 12})
            QTest::newRow(qPrintable(QString("cut %1 bytes short").arg(nCut))) << 100 + nCut;
    }
    void damagedState()
    {
        QFETCH(int, nCase);
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CForceIntegrationDataFilter* f = FilterOver(w, {a});
        f->SetCoordinateVariables({3});
        QByteArray qState = f->SaveState();
        if (nCase >= 100) {
            qState.chop(nCase - 100);
        } else {
            // The base state is carried over intact, so that the restore can fail only on what
            // follows it.
            QByteArray qBase;
            QDataStream r(qState);
            r >> qBase;
            qState.clear();
            QDataStream s(&qState, QIODevice::WriteOnly);
            // The counts are 2 to the power 40, 7 and -1. Seven blocks really follow, so the count
            // of 7 does not run out of bytes and has to be refused for exceeding the six roles.
            s << qBase << (nCase == 0 ? (qint64(1) << 40) : (nCase == 1 ? qint64(7) : qint64(-1)));
            for (int i = 0; i < 7; ++i)
                s << CIntegrationDataFilter::EncodeVariable(3);
            s << QVector<qint64>() << QByteArray();
        }
        auto* g = new CForceIntegrationDataFilter(w.m_nSimulationId, View, true);
        QVERIFY(!g->RestoreState(qState, 1.7));

        // The same bytes in a saved record: the filter is made and removed.
        QByteArray qRecords;
        QDataStream s(&qRecords, QIODevice::WriteOnly);
        s << qint64(1) << qint64(5) << View << w.m_pSimulation->GetIdentity() << QByteArray()
          << f->SaveToByteArray() << qState;
        // The key is fetched before the filter is removed, as f must not be used afterwards.
        const QByteArray qKey = f->SaveToByteArray();
        Filters()->RemoveFilter(f->GetId());
        // The spy is created after that removal, so a deletion it sees comes from the loading.
        QSignalSpy qRemoved(Filters(), &CDataFilterManager::SignalDataFilterDeleted);
        Filters()->LoadFilters(qRecords, {View}, {View}, 1.7);
        QVERIFY(!Filters()->FindFilterByKey(qKey));
        QVERIFY(qRemoved.size() >= 1);
    }

    // Indexes beyond the stored steps, a surface that gives no record, a
    // subject that goes and a simulation that closes.
    void badInputAndDepartures()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CStandInSurface* b = w.AddSurface(2);
        CForceIntegrationDataFilter* f = FilterOver(w, {a, b});
        a->m_qForceCalls.clear();
        // Both indexes are limited to the stored steps 1 to 3, so the times are the same three as
        // before.
        f->SetPropertyString("TimeIndexMax", "999999");
        f->SetPropertyString("TimeIndexMin", "-5");
        QCOMPARE(f->GetPhysicalTimes(), QVector<double>({0.5, 1.0, 1.5}));
        for (const SForceCall& c : a->m_qForceCalls)
            QVERIFY(c.m_dTime >= 0.5 && c.m_dTime <= 1.5);

        // The flag alone changes nothing, because the earlier records are kept; the update makes
        // the surface integrate again. Forces and area then read 0, not 999999, while the time
        // stays, as it comes from the sample and not from the record.
        b->m_bNoRecord = true;
        CSelectableManager::Instance()->UpdateSelectable(b);
        QCOMPARE(f->GetValue(1, -12), 0.0);
        QCOMPARE(f->GetValue(1, DragTotal), 0.0);
        QCOMPARE(f->GetValue(1, -10), 0.5);

        CSelectableManager::Instance()->UnregisterSelectable(b, true);
        QCOMPARE(f->GetSelectables(), QVector<qint64>({a->GetId()}));
        // One surface at three times is left.
        QCOMPARE(f->GetSampleCount(), qint64(3));

        // The simulation is shown in this view only, so taking it out closes it, as the next line
        // confirms. The filter outlives it and must answer with missing values, empty columns and
        // the 20 columns that need no time.
        CSimulationManager::Instance()->RemoveSimulationFromViewer(w.m_nSimulationId, View);
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(w.m_nSimulationId));
        QCOMPARE(f->GetValue(0, DragTotal), 999999.0);
        QVERIFY(f->GetValues(DragTotal, false).isEmpty());
        QVERIFY(f->GetColumnIds().size() == 20);
        // No result is compared; these calls only have to return without a simulation behind the
        // filter.
        f->CalculateAll();
        f->GetValueTexts(-16, false);
    }
};

QTEST_MAIN(TestForceIntegrationFilter)
#include "tst_forceintegrationfilter.moc"
