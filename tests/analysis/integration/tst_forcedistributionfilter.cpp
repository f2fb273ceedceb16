// The force distribution filter on stand-in surfaces that record every
// integration and give fixed records per surface, slab and time: the range
// from the requested points and the bounding box, the arguments of the
// integration, the sums and values, the held records, the rows, the state
// bytes and bad input.
#include "analysis/integration/forcedistributiondatafilter.h"
#include "mainwindow/mouseclickreceiver.h"
#include "analysis/planeintersector.h"
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/pointcloudselectable.h"
#include "support/integrationworld.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QtTest>

#include <cfloat>
#include <cmath>

namespace {

using namespace TestAnalysis;

const qint64 View = CSelectableWorld::ViewId;

// The tolerance is relative for expected values above 1 and absolute below: 3.6e-11 at 36, but
// 1e-12 at 0, where a relative one would allow no difference at all.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * qMax(1.0, std::fabs(b));
}

// A surface with a bounding box whose integration gives one record per slab:
// surface n, slab s, time t.
class CSlabSurface : public CStandInSurface
{
public:
    // The box goes in at construction because the filter takes its range from it as soon as the
    // surface becomes a subject.
    CSlabSurface(qint64 nSimulationId, qint64 nItemId, int nNumber, const DVector3D& dMin, const DVector3D& dMax)
        : CStandInSurface(nSimulationId, View, nItemId, nNumber, true, false)
    {
        AddTestDrawable()->SetBox(dMin, dMax);
    }

    // Surface, slab and time go into different components, so a sum shows which records went into
    // it. Surface 2, slab 3, time 1 gives pressure force (3, 23, 1), area 5 and centroid (2, 3,
    // 1). The record's own time of 99 matches no stored level, so a filter that read it would be
    // noticed in the time column.
    static SForceIntegrationData SlabRecord(int n, int s, double t)
    {
        SForceIntegrationData r;
        r.areaVector = DVector3D(0, 0, n);
        r.reservedVector = DVector3D(n, 0, 0);
        r.pressureForce = DVector3D(3, 10 * n + s, t);
        r.pressureMoment = DVector3D(0, s, 1);
        r.viscousForce = DVector3D(4, 0, 0);
        r.viscousMoment = DVector3D(0, 0, n);
        r.centroid = DVector3D(n, s, t);
        r.area = n + s;
        r.time = 99;
        return r;
    }

    // Stands in for the real integration. It keeps the arguments for the tests to read and returns
    // its fixed records in slab order.
    QVector<SForceIntegrationData> integrateForce(const DVector3D& dDirection, QPointF qRange, qint64 nCount,
                                                  const DVector3D& dPivot, qint64 nPressureId, qint64 nUId,
                                                  qint64 nVId, qint64 nWId, qint64 nTemperatureId, qint64 nFactorId,
                                                  double dTime) override
    {
        m_qForceCalls << SForceCall{dDirection, qRange, nCount, dPivot,
                                    {nPressureId, nUId, nVId, nWId, nTemperatureId, nFactorId}, dTime};
        QVector<SForceIntegrationData> q;
        // nCount is the number of planes, one more than the slabs between them: 5 planes give 4
        // records. m_nShort can only lower this, so 2 leaves the records of slabs 0 and 1.
        const qint64 nSlabs = m_nShort >= 0 ? qMin(m_nShort, nCount - 1) : nCount - 1;
        for (int s = 0; s < nSlabs; ++s) {
            q << SlabRecord(m_nNumber, s, dTime);
            // Only the area is cleared. The forces stay, which lets a test tell an undivided value
            // from a missing one.
            if (m_qNoArea.contains(s))
                q.last().area = 0;
        }
        return q;
    }

    // The most records to return, or -1 for one per slab. It takes effect at the next integration;
    // records a filter already holds are not touched.
    qint64 m_nShort = -1;
    // Slab indexes whose record is returned with an area of 0.
    QVector<int> m_qNoArea;
};

// The default box runs from -2 to 3 in y, so the initial y direction has a segment of length 5 and
// plane offsets from -3 to 2. The tests' expected ranges rest on these numbers.
CSlabSurface* AddSlabSurface(CIntegrationWorld& w, int nNumber, const DVector3D& dMin = DVector3D(0, -2, 0),
                             const DVector3D& dMax = DVector3D(1, 3, 1))
{
    auto* pItem = new CItem;
    pItem->SetType(0);
    pItem->SetText(0, QString("Wall %1").arg(nNumber));
    return new CSlabSurface(w.m_nSimulationId, w.m_pSimulation->AddItem(pItem), nNumber, dMin, dMax);
}

// A filter over the surfaces at index rows 1 to nLast.
CForceDistributionDataFilter* FilterOver(const CIntegrationWorld& w, const QVector<CSlabSurface*>& qSurfaces,
                                         qint64 nLast = 3)
{
    auto* f = new CForceDistributionDataFilter(w.m_nSimulationId, View, true);
    f->SetPropertyString("BindToCurrentTime", "0");
    f->SetPropertyString("TimeIndexMax", QString::number(nLast));
    QVector<qint64> qIds;
    for (CSlabSurface* p : qSurfaces)
        qIds << p->GetId();
    // The subjects go in last, so the first integration already sees the time rows set above.
    // heldRecords counts on this: 2 surfaces at 2 times make exactly 4 calls.
    f->SetSelectables(qIds);
    return f;
}

// Adds up the calls of all the surfaces given, so an expected number is surfaces times times.
int Calls(const QVector<CSlabSurface*>& q)
{
    int n = 0;
    for (const CSlabSurface* p : q)
        n += p->m_qForceCalls.size();
    return n;
}

// Called after the setup, so that a later count holds only what the step under test has caused.
void ClearCalls(const QVector<CSlabSurface*>& q)
{
    for (CSlabSurface* p : q)
        p->m_qForceCalls.clear();
}

// The announcements of one row's value.
int ValueChanges(const QSignalSpy& q, const QString& sName)
{
    int n = 0;
    // Argument 1 of the signal is the row and argument 2 the parameter that changed. The
    // comparison adds 1 or 0, so other parameters of the same row, such as its visibility, are not
    // counted.
    for (const QList<QVariant>& a : q)
        n += a[1].toString() == sName && a[2].toString() == QLatin1String("Value");
    return n;
}

} // namespace

// The tests change rows or subjects and then look at two sides: the calls the surfaces have
// recorded and the values the filter gives. A setter calculates at once, so the records are
// cleared just before the step whose calls are to be counted.
class TestForceDistributionFilter : public QObject
{
    Q_OBJECT

private slots:
    // The requested points against the subjects' bounding box.
    void segmentRange()
    {
        CIntegrationWorld w;
        auto* f = new CForceDistributionDataFilter(w.m_nSimulationId, View, true);
        // Without subjects there is no box to resolve against: no samples, no boundary lines, and
        // a plane range that rests at 0 to 1.
        QCOMPARE(f->GetSampleCount(), qint64(0));
        QCOMPARE(f->GetPropertyString("EvaluatedItems", QString()), QString("0"));
        QVERIFY(!f->IsSegmentRangeValid());
        // 999999 marks a component still to be taken from the box. Only the component along the
        // direction carries it; the other two are 0.
        QCOMPARE(f->GetSegmentStart(), DVector3D(0, 999999, 0));
        QCOMPARE(f->GetPlaneOffsetRange(), QPointF(0, 1));
        QVERIFY(f->BuildBoundaryLines().isEmpty());

        // "Y" with the initial points: the box's extent in y.
        CSlabSurface* a = AddSlabSurface(w, 1, DVector3D(0, -2, 0), DVector3D(1, 3, 1));
        // Reaches further up in y than the first box but less far down, so the range has to mix
        // the two: -2 from a and 5 from b.
        CSlabSurface* b = AddSlabSurface(w, 2, DVector3D(-4, -1, 2), DVector3D(0, 5, 3));
        f->SetSelectables({a->GetId(), b->GetId()});
        QVERIFY(f->IsSegmentRangeValid());
        QCOMPARE(f->GetResolvedStart(), DVector3D(0, -2, 0));
        QCOMPARE(f->GetResolvedEnd(), DVector3D(0, 5, 0));
        QCOMPARE(f->GetDistributionDirection(), DVector3D(0, 1, 0));
        // Plane offsets are the negated positions, which also swaps the ends: y from -2 to 5
        // becomes -5 to 2.
        QCOMPARE(f->GetPlaneOffsetRange(), QPointF(-5, 2));
        QCOMPARE(a->m_qForceCalls.last().m_qRange, QPointF(-5, 2));
        QCOMPARE(f->GetSampleCount(), qint64(5));

        // "X" with a start of 0.5 and the end row emptied: the box maximum.
        f->SetPropertyString("DistributionDirection", "0");
        // Only the rows of the chosen direction are shown, and each axis keeps its own, so x still
        // starts with the 999999 mark.
        QVERIFY(f->GetProperty("SegmentXStart").GetBool("IsVisible", true));
        QVERIFY(!f->GetProperty("SegmentYStart").GetBool("IsVisible", true));
        QCOMPARE(f->GetSegmentStart(), DVector3D(999999, 0, 0));
        f->SetPropertyString("SegmentXStart", "0.5");
        f->SetPropertyString("SegmentXEnd", "0.75");
        QCOMPARE(f->GetResolvedEnd(), DVector3D(0.75, 0, 0));
        // Emptying a row puts the mark back instead of keeping 0.75 or reading as 0. The end then
        // resolves to the larger x maximum of the two boxes, 1 against 0.
        f->SetPropertyString("SegmentXEnd", "");
        QCOMPARE(f->GetSegmentEnd(), DVector3D(999999, 0, 0));
        QCOMPARE(f->GetResolvedStart(), DVector3D(0.5, 0, 0));
        QCOMPARE(f->GetResolvedEnd(), DVector3D(1, 0, 0));
        QCOMPARE(f->GetPlaneOffsetRange(), QPointF(-1, -0.5));

        // Custom from (1, 1, 1) to (1, 1, 1): no range, no samples.
        f->SetPropertyString("DistributionDirection", "3");
        // A custom segment has points of its own, from (0, 0, 0) to (1, 0, 0), and does not take
        // over what the axis rows held.
        QCOMPARE(f->GetSegmentEnd(), DVector3D(1, 0, 0));
        QVERIFY(f->GetProperty("SegmentStart").GetBool("IsVisible", true));
        QVERIFY(!f->GetProperty("SegmentXStart").GetBool("IsVisible", true));
        f->SetPropertyString("SegmentStart", "1, 1, 1");
        f->SetPropertyString("SegmentEnd", "1, 1, 1");
        QVERIFY(!f->IsSegmentRangeValid());
        QCOMPARE(f->GetSampleCount(), qint64(0));
        // Equal points have no direction to normalise, so the x axis stands in and callers still
        // get a unit vector.
        QCOMPARE(f->GetDistributionDirection(), DVector3D(1, 0, 0));
        QVERIFY(f->BuildBoundaryLines().isEmpty());

        // A flat box along the direction: collapsed.
        CSlabSurface* c = AddSlabSurface(w, 3, DVector3D(0, 2, 0), DVector3D(1, 2, 1));
        f->SetPropertyString("DistributionDirection", "1");
        f->SetSelectables({c->GetId()});
        QVERIFY(!f->IsSegmentRangeValid());
        QCOMPARE(f->GetSampleCount(), qint64(0));
        // The missing range is noticed before the integration, so the surface isn't called at all.
        QVERIFY(c->m_qForceCalls.isEmpty());
    }

    // Values already stored neither calculate nor reach the base's
    // handling; text that does not read as numbers keeps the stored value.
    void sameValuesAndUnreadableText()
    {
        CIntegrationWorld w;
        CSlabSurface* a = AddSlabSurface(w, 1);
        CForceDistributionDataFilter* f = FilterOver(w, {a}, 1);
        f->SetPropertyString("SegmentYStart", "1");
        QCOMPARE(f->GetSegmentStart(), DVector3D(0, 1, 0));
        a->m_qForceCalls.clear();
        // Made after the first edit, so the change to 1 is not among the announcements counted.
        QSignalSpy qRows(f, &CDataFilter::SignalPropertyParameterChanged);
        // Compared as a number and not as text: "1.0" is the stored 1.
        f->SetPropertyString("SegmentYStart", "1.0");
        f->SetPropertyString("SegmentYStart", "one");
        // Parses as a double but is not finite, so it is turned away just like text.
        f->SetPropertyString("SegmentYStart", "inf");
        f->SetPropertyString("SegmentYStart", "1");
        QCOMPARE(f->GetSegmentStart(), DVector3D(0, 1, 0));
        // Announces a change of the row without one having been made. The filter has to see that
        // the direction is the same and do nothing.
        f->SetPropertyParameter("DistributionDirection", "Value");
        QVERIFY(a->m_qForceCalls.isEmpty());
        QCOMPARE(ValueChanges(qRows, "SegmentYStart"), 0);
        QCOMPARE(ValueChanges(qRows, "DistributionDirection"), 0);

        f->SetPropertyString("DistributionDirection", "3");
        QCOMPARE(f->GetSegmentStart(), DVector3D());
        a->m_qForceCalls.clear();
        qRows.clear();
        f->SetPropertyString("SegmentStart", "0, 0, 0");
        // Two components do not make a point, and in the next line a single nan spoils the whole
        // point; nothing is taken over in part.
        f->SetPropertyString("SegmentEnd", "1, 0");
        f->SetPropertyString("SegmentEnd", "1, nan, 0");
        QVERIFY(a->m_qForceCalls.isEmpty());
        QCOMPARE(ValueChanges(qRows, "SegmentStart") + ValueChanges(qRows, "SegmentEnd"), 0);
        QCOMPARE(f->GetSegmentEnd(), DVector3D(1, 0, 0));
        // A hidden axis row leaves the custom points alone.
        f->SetPropertyString("SegmentXEnd", "7");
        QCOMPARE(f->GetSegmentEnd(), DVector3D(1, 0, 0));
        // On a change of direction an unreadable row counts as 0 or 1.
        f->SetPropertyString("SegmentZEnd", "x");
        f->SetPropertyString("DistributionDirection", "2");
        // The z start row was never edited and keeps its mark, while the end row holding "x" falls
        // back to 1.
        QCOMPARE(f->GetSegmentStart(), DVector3D(0, 0, 999999));
        QCOMPARE(f->GetSegmentEnd(), DVector3D(0, 0, 1));

        // A project direction that is not finite is the x axis.
        for (const char* szText : {"nan, 0, 1", "inf, 0, 0", "1e999, 0, 0", "a, b, c", ""}) {
            // 1e999 is beyond the range of a double, so it cannot give a finite component either.
            f->SetPropertyString("ProjectDirection", szText);
            QCOMPARE(f->GetProjectDirection(), DVector3D(1, 0, 0));
        }
        // Zero is finite and therefore kept as it stands; the x axis replaces only what cannot be
        // read or is not finite.
        f->SetPropertyString("ProjectDirection", "0, 0, 0");
        QCOMPARE(f->GetProjectDirection(), DVector3D());
    }

    // A picked point fills a point row, or the axis component of a bound row.
    void picks()
    {
        CIntegrationWorld w;
        CSlabSurface* a = AddSlabSurface(w, 1);
        CForceDistributionDataFilter* f = FilterOver(w, {a}, 1);
        // The spy stores the signal's arguments as variants, so the pointer type has to be
        // registered before the spy is made.
        qRegisterMetaType<IMouseClickReceiver*>("IMouseClickReceiver*");
        QSignalSpy qPick(f, &CDataFilter::SignalMouseClickReceiver);
        f->TriggerPropertyAction("SegmentYEnd");
        QCOMPARE(qPick.size(), 1);
        QCOMPARE(f->GetPickComponent(), qint64(1));
        // With component 1 only the y of 2.5 is used; the 7 and the 9 are dropped. The range then
        // runs from -2 to 2.5 in y, which is -2.5 to 2 as plane offsets.
        f->ReceiveMouseClick(DVector3D(7, 2.5, 9));
        QCOMPARE(f->GetSegmentEnd(), DVector3D(0, 2.5, 0));
        QCOMPARE(a->m_qForceCalls.last().m_qRange, QPointF(-2.5, 2));

        f->SetPropertyString("DistributionDirection", "3");
        f->TriggerPropertyAction("SegmentStart");
        // A custom point row takes the whole picked point, which -1 stands for.
        QCOMPARE(f->GetPickComponent(), qint64(-1));
        f->ReceiveMouseClick(DVector3D(0, 0, -1));
        QCOMPARE(f->GetSegmentStart(), DVector3D(0, 0, -1));
        f->TriggerPropertyAction("PivotPoint");
        f->ReceiveMouseClick(DVector3D(1, 2, 3));
        // Picking the pivot integrates again, since the moments depend on it.
        QCOMPARE(a->m_qForceCalls.last().m_dPivot, DVector3D(1, 2, 3));
    }

    // The integration's arguments, and two surfaces summed per slab.
    void callsAndSums()
    {
        CIntegrationWorld w;
        CSlabSurface* a = AddSlabSurface(w, 1);
        CSlabSurface* b = AddSlabSurface(w, 2);
        CForceDistributionDataFilter* f = FilterOver(w, {a, b}, 2);
        f->SetPropertyString("PivotPoint", "1, 2, 3");
        f->SetPropertyString("SegmentCount", "4");
        // The edits above have integrated too. Cleared here, the records hold just one call per
        // surface and time for the new variables.
        ClearCalls({a, b});
        f->SetCoordinateVariables({41, 42, 43});
        QCOMPARE(a->m_qForceCalls.size(), 2);
        QCOMPARE(b->m_qForceCalls.size(), 2);
        // The second call is the one for the second stored time, 1.0.
        const SForceCall& c = b->m_qForceCalls[1];
        QCOMPARE(c.m_dDirection, DVector3D(0, 1, 0));
        QCOMPARE(c.m_qRange, QPointF(-3, 2));
        // Four segments need five planes.
        QCOMPARE(c.m_nCount, qint64(5));
        QCOMPARE(c.m_dPivot, DVector3D(1, 2, 3));
        // The integration takes six ids; those the list does not supply are passed as -1.
        QCOMPARE(c.m_qVariables, QVector<qint64>({41, 42, 43, -1, -1, -1}));
        QCOMPARE(c.m_dTime, 1.0);

        // Time 2 (1.0), slab 3: areas 4 and 5, centroids (1, 3, 1), (2, 3, 1).
        QCOMPARE(f->GetSampleCount(), qint64(8));
        // The samples run through the slabs of one time before the next: 1 * 4 + 3 = 7 is slab 3
        // of the second time, the last sample of all.
        const int s = 7;
        QCOMPARE(f->GetValue(s, 1), 3.0);
        QCOMPARE(f->GetValue(s, -10), 1.0);
        QCOMPARE(f->GetValue(s, -8), 2.0);
        QCOMPARE(f->GetValue(s, -9), 200.0);
        // Areas add up over the surfaces: (1 + 3) + (2 + 3) = 9.
        QCOMPARE(f->GetValue(s, -12), 9.0);
        // Centroids are weighted by area and not simply averaged: 14 / 9 is about 1.56, where the
        // plain mean would be 1.5.
        QVERIFY(Near(f->GetValue(s, -5), (1 * 4 + 2 * 5) / 9.0));
        QVERIFY(Near(f->GetValue(s, -6), 3.0));
        QVERIFY(Near(f->GetValue(s, -7), 1.0));
        // Sums: Fp (6, 36, 2), Fv (8, 0, 0), A (0, 0, 3), Mp (0, 6, 2),
        // Mv (0, 0, 3), area moment (3, 0, 0); p = 2, projected on y.
        f->SetPropertyString("StaticPressure", "2");
        // The length of 5 must not count. The direction is normalised first, so the projected
        // force is 36 and not 180.
        f->SetPropertyString("ProjectDirection", "0, 5, 0");
        // The static pressure acts through the area vector: 2 * (0, 0, 3) adds 6 to z, which makes
        // the pressure part (6, 36, 8) and the total (14, 36, 8). For the moment, 2 * (3, 0, 0) is
        // added to (0, 6, 2) and (0, 0, 3).
        const DVector3D dTotal(14, 36, 8), dPressure(6, 36, 8), dMoment(6, 6, 5);
        QVERIFY(Near(f->GetValue(s, 3), 36.0));
        QVERIFY(Near(f->GetValue(s, 5), 36.0));
        QVERIFY(Near(f->GetValue(s, 4), dTotal.Length()));
        QVERIFY(Near(f->GetValue(s, 6), dTotal.Length()));
        QVERIFY(Near(f->GetValue(s, 8), dPressure.Length()));
        QVERIFY(Near(f->GetValue(s, 11), 0.0));
        QVERIFY(Near(f->GetValue(s, 12), 8.0));
        QVERIFY(Near(f->GetValue(s, 23), 6.0));
        QVERIFY(Near(f->GetValue(s, 24), dMoment.Length()));
        QVERIFY(Near(f->GetValue(s, 27), 6.0));
        QVERIFY(Near(f->GetValue(s, 34), 3.0));
        // Forces and moments are divided by the summed area of 9, while the area column itself
        // stays 9.
        f->SetPropertyString("NormalizeByArea", "1");
        QVERIFY(Near(f->GetValue(s, 3), 36.0 / 9.0));
        QVERIFY(Near(f->GetValue(s, 24), dMoment.Length() / 9.0));
        QCOMPARE(f->GetValue(s, -12), 9.0);
        // Both ends of the range count: samples 2 to 5 are slabs 2 and 3 of the first time and
        // slabs 0 and 1 of the second.
        QCOMPARE(f->GetValuesInRange(1, qMakePair(2, 5), false), QVector<double>({2, 3, 0, 1}));

        // The columns, and ids without a rule.
        QCOMPARE(f->GetColumnIds(),
                 QList<qint64>({-8, -9, -10, 1, -5, -6, -7, 3, 7, 11, 23, 27, 31, -12}));
        QCOMPARE(f->GetColumnName(1), QString("Segment Index"));
        QCOMPARE(f->GetColumnName(6), QString("Force [Total]"));
        QCOMPARE(f->GetColumnName(9), QString("Force [Pressure]"));
        QCOMPARE(f->GetColumnName(31), QString("Moment [Viscous]"));
        QCOMPARE(f->GetColumnName(-7), QString("Z"));
        // This id has a name but no values, as the loop below shows, so a name alone does not mean
        // there is a column to read.
        QCOMPARE(f->GetColumnName(999999), QString("Filter Type"));
        for (qint64 nId : {qint64(-1), qint64(2), qint64(15), qint64(22), qint64(35), qint64(999999)}) {
            QCOMPARE(f->GetValue(0, nId), 999999.0);
            QVERIFY(f->GetValues(nId, false).isEmpty());
        }
        QVERIFY(f->GetColumnName(15).isEmpty());
        // One past the last sample, since 8 samples end at index 7. Reading outside gives 999999
        // instead of a neighbouring value.
        QCOMPARE(f->GetValue(8, 3), 999999.0);
        QCOMPARE(f->GetValue(-1, 3), 999999.0);
        QVERIFY(f->CanToggleVisible());
    }

    // Per surface: a block of slabs for each, in subject order.
    void evaluatedIndividually()
    {
        CIntegrationWorld w;
        const QVector<CSlabSurface*> q{AddSlabSurface(w, 1), AddSlabSurface(w, 2), AddSlabSurface(w, 3)};
        CForceDistributionDataFilter* f = FilterOver(w, q, 2);
        ClearCalls(q);
        f->SetPropertyString("EvaluateIndividually", "1");
        // The records are held per surface, so splitting up the sum only arranges them anew and
        // integrates nothing.
        QCOMPARE(Calls(q), 0);
        QCOMPARE(f->GetRowsPerTime(), qint64(15));
        QCOMPARE(f->GetSampleCount(), qint64(30));
        QVector<double> qIndex;
        // The order of the rows: time outermost, then surface, then slab. Hence 3 * 5 = 15 rows
        // per time, and the last row of surface 3 is 2 * 5 + 4 = 14 within its time.
        for (int r = 0; r < 2; ++r)
            for (int j = 0; j < 3; ++j)
                for (int s = 0; s < 5; ++s)
                    qIndex << s;
        QCOMPARE(f->GetValues(1, false), qIndex);
        // Surface 3, slab 4, second time: its own record.
        QCOMPARE(f->GetValue(15 + 14, -12), 7.0);
        // The surface's own centroid, with nothing averaged in from the other two.
        QCOMPARE(f->GetValue(15 + 14, -5), 3.0);
        QCOMPARE(f->GetValue(15 + 14, -10), 1.0);
    }

    // A slab without area keeps its raw value and is not a remaining
    // sample; a surface that gives fewer records than slabs adds nothing to
    // the rest.
    void emptyAndShortSlabs()
    {
        CIntegrationWorld w;
        CSlabSurface* a = AddSlabSurface(w, 1);
        CSlabSurface* b = AddSlabSurface(w, 2);
        // Set before the filter is made, because its first integration already uses them: a has
        // records for slabs 0 and 1, b for 0 to 2, and b's slab 0 has no area.
        a->m_nShort = 2;
        b->m_nShort = 3;
        b->m_qNoArea << 0;
        CForceDistributionDataFilter* f = FilterOver(w, {a, b}, 1);
        f->SetPropertyString("NormalizeByArea", "1");
        QCOMPARE(f->GetSampleCount(), qint64(5));
        // Only a counts here: 1 + 0, with b's area cleared. In slab 1 both add up, 2 + 3, and in
        // slab 2 only b is left with 4.
        QCOMPARE(f->GetValue(0, -12), 1.0);
        QCOMPARE(f->GetValue(1, -12), 2.0 + 3.0);
        QCOMPARE(f->GetValue(2, -12), 4.0);
        QCOMPARE(f->GetValue(3, -12), 0.0);
        // Normalising has no area to divide by here. The value has to be 0 and not a nan, which
        // would spoil sums or plots made from the column.
        QCOMPARE(f->GetValue(3, 3), 0.0);
        QCOMPARE(f->GetValue(3, -6), 0.0);
        // Slab 3 has neither surface: kept as 0, left out.
        QCOMPARE(f->GetVisibleFlags(), QVector<bool>({true, true, true, false, false}));
        QCOMPARE(f->GetPropertyString("RemainingSamples", QString()), QString("3"));

        b->m_nShort = 5;
        b->m_qNoArea = {4};
        a->m_nShort = 5;
        a->m_qNoArea = {4};
        // The filter cannot see the changed fields. It goes on using the records it holds until
        // the update tells it to integrate the surface again.
        CSelectableManager::Instance()->UpdateSelectable(a);
        CSelectableManager::Instance()->UpdateSelectable(b);
        QCOMPARE(f->GetValue(4, -12), 0.0);
        // Fp + Fv of both projected on x, undivided: 7 + 7.
        QCOMPARE(f->GetValue(4, 3), 14.0);
        QVERIFY(!f->IsSampleVisible(4));
        // Slab 0 of b has its area again, so the 14 is now divided by 1 + 2 = 3.
        QVERIFY(Near(f->GetValue(0, 3), 14.0 / (1 + 2)));
        QVERIFY(Near(f->GetValue(2, 3), 14.0 / (3 + 4)));
    }

    // Only what is new is integrated.
    void heldRecords()
    {
        CIntegrationWorld w;
        CSlabSurface* a = AddSlabSurface(w, 1);
        CSlabSurface* b = AddSlabSurface(w, 2);
        const QVector<CSlabSurface*> q{a, b};
        // Adds a fourth level after the three the world starts with, and before the filter is
        // made.
        w.m_pSimulation->AddTime(2.0, 400);
        CForceDistributionDataFilter* f = FilterOver(w, q, 2);
        QCOMPARE(Calls(q), 4);
        ClearCalls(q);
        // Times 1 and 2 are held already. Only 1.5 and 2.0 are new, at one call per surface each,
        // so 4 calls and not 8.
        f->SetPropertyString("TimeIndexMax", "4");
        QCOMPARE(Calls(q), 4);
        QCOMPARE(a->m_qForceCalls[0].m_dTime, 1.5);
        QCOMPARE(a->m_qForceCalls[1].m_dTime, 2.0);
        QCOMPARE(f->GetSampleCount(), qint64(20));

        ClearCalls(q);
        // These rows work on the held records only: they shift, project, divide or group them. The
        // planes, the pivot and the variables stay as they were.
        for (const char* szRow : {"StaticPressure", "ProjectDirection", "NormalizeByArea", "EvaluateIndividually"})
            f->SetPropertyString(szRow, szRow == QString("ProjectDirection") ? "0, 0, 1" : "1");
        QCOMPARE(Calls(q), 0);

        // An updated surface loses its own records for all 4 times; those of the other one stay
        // valid.
        CSelectableManager::Instance()->UpdateSelectable(b);
        QCOMPARE(a->m_qForceCalls.size(), 0);
        QCOMPARE(b->m_qForceCalls.size(), 4);

        // Each of these changes the planes or the pivot, so nothing held can be used: 2 surfaces
        // at 4 times make 8 calls. The y rows have to come before the change to direction 0, after
        // which they would be hidden and have no effect.
        const QList<QPair<QString, QString>> qChanges{{"SegmentCount", "3"},
                                                      {"SegmentYStart", "-1"},
                                                      {"SegmentYEnd", "4"},
                                                      {"DistributionDirection", "0"},
                                                      {"PivotPoint", "0, 0, 1"}};
        for (const QPair<QString, QString>& c : qChanges) {
            ClearCalls(q);
            f->SetPropertyString(c.first, c.second);
            QVERIFY2(Calls(q) == 8, qPrintable(c.first));
        }
        ClearCalls(q);
        f->SetCoordinateVariables({5});
        QCOMPARE(Calls(q), 8);
        ClearCalls(q);
        // The same list again is not a change, so the records stay.
        f->SetCoordinateVariables({5});
        QCOMPARE(Calls(q), 0);
    }

    // One plane per boundary on real zones: the intersectors follow the
    // segment count, every point lies on its plane, the cloud follows the
    // rows and goes with the filter.
    void boundaries()
    {
        CIntegrationWorld w;
        // The nodes span 0 to 2 in x, 0 to 0.5 in y and 0 to 1 in z, so all the planes set below
        // cut through the zone.
        const qint64 nZone = w.AddZone(5, 3, 3, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(0.5 * i, 0.25 * j, 0.5 * k);
        });
        const qint64 nMain = w.Main(nZone)->GetId();
        auto* f = new CForceDistributionDataFilter(w.m_nSimulationId, View, true);
        QCOMPARE(f->GetBoundarySelectableId(), qint64(-1));
        f->SetPropertyString("IsVisible", "1");
        f->SetPropertyString("DistributionDirection", "0");
        f->SetPropertyString("SegmentXStart", "0.2");
        f->SetPropertyString("SegmentXEnd", "1.8");
        f->SetPropertyString("SegmentCount", "1");
        f->SetSelectables({nMain});
        QVERIFY(f->IsSegmentRangeValid());
        QCOMPARE(f->GetBoundaryIntersectorCount(), 2);
        // The intersector's value is the position along its normal, without the sign change that
        // the plane offsets have.
        QCOMPARE(f->GetBoundaryIntersector(0)->GetValue(), 0.2);
        QCOMPARE(f->GetBoundaryIntersector(1)->GetValue(), 1.8);
        QCOMPARE(f->GetBoundaryIntersector(1)->GetNormal(), DVector3D(1, 0, 0));

        f->SetPropertyString("SegmentCount", "5");
        QCOMPARE(f->GetBoundaryIntersectorCount(), 6);
        // Held as a pointer to show that a smaller count removes only the surplus intersectors and
        // does not make the remaining ones anew.
        const CPlaneIntersector* pKept = f->GetBoundaryIntersector(1);
        f->SetPropertyString("SegmentCount", "2");
        QCOMPARE(f->GetBoundaryIntersectorCount(), 3);
        QCOMPARE(f->GetBoundaryIntersector(1), pKept);

        // A slanted custom segment: each plane's points satisfy d . P = value.
        f->SetPropertyString("DistributionDirection", "3");
        f->SetPropertyString("SegmentStart", "0.1, 0, 0.2");
        f->SetPropertyString("SegmentEnd", "1.9, 0.5, 0.8");
        const QVector<QVector<DVector3D>> qLines = f->BuildBoundaryLines();
        QCOMPARE(qLines.size(), 3);
        const DVector3D d = f->GetDistributionDirection();
        int nPoints = 0;
        for (int i = 0; i < 3; ++i) {
            const double dValue = f->GetBoundaryIntersector(i)->GetValue();
            // Plane i lies at the fraction i / 2 of the segment, which is (1.8, 0.5, 0.6) long.
            // Dividing by 2.0 matters, as a whole-number division would put plane 1 at the start.
            const DVector3D p = DVector3D(0.1, 0, 0.2) + DVector3D(1.8, 0.5, 0.6) * (i / 2.0);
            QVERIFY(std::fabs(dValue - d.Dot(p)) < 1e-12);
            // Without points the loop below would pass without having checked anything.
            QVERIFY(!qLines[i].isEmpty());
            for (const DVector3D& q : qLines[i]) {
                // Looser than the check of the value above, because these points come from
                // interpolation along the cells.
                QVERIFY(std::fabs(d.Dot(q) - dValue) < 1e-9);
                ++nPoints;
            }
        }

        // The cloud: the points of every cut, the colour, the visibility.
        auto* pCloud = dynamic_cast<CPointCloudSelectable*>(
            CSelectableManager::Instance()->GetSelectable(View, w.m_nSimulationId, f->GetBoundarySelectableId()));
        QVERIFY(pCloud);
        QCOMPARE(pCloud->GetPointCloudDrawable()->GetPoints().size(), nPoints);
        f->SetPropertyString("Color", "#00ff00");
        QCOMPARE(pCloud->GetPointCloudDrawable()->GetWireframeColor(), QColor(0, 255, 0));
        f->SetPropertyString("IsVisible", "0");
        QVERIFY(!pCloud->GetPointCloudDrawable()->IsVisible());
        // Moved while hidden: shown again with the new boundaries.
        f->SetPropertyString("SegmentCount", "1");
        f->SetPropertyString("IsVisible", "1");
        QVERIFY(pCloud->GetPointCloudDrawable()->IsVisible());
        // A single segment leaves only the two end planes. They are the first and last of the
        // three cut before, so their point counts can be reused.
        QCOMPARE(pCloud->GetPointCloudDrawable()->GetPoints().size(),
                 qLines[0].size() + qLines[2].size());

        // Read while the filter still exists; the cloud is looked up by this id after both should
        // be gone.
        const qint64 nCloud = f->GetBoundarySelectableId();
        Filters()->RemoveFilter(f->GetId());
        // Objects given to deleteLater wait for the event loop, which does not run inside a test
        // function, so their deletion is carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!CSelectableManager::Instance()->GetSelectable(-1, -1, nCloud));
    }

    // The state bytes field by field, and a save and reload through the
    // framework.
    void state()
    {
        CIntegrationWorld w;
        CSlabSurface* a = AddSlabSurface(w, 1);
        CSlabSurface* b = AddSlabSurface(w, 2);
        const qint64 nPressure = w.AddVariable("P");
        CForceDistributionDataFilter* f = FilterOver(w, {a, b});
        f->SetCoordinateVariables({nPressure, -1});
        f->SetPropertyString("SegmentYStart", "-1.5");
        f->SetPropertyString("SegmentCount", "3");

        // The stream keeps its own copy of the bytes, so the temporary state may go at the end of
        // this line.
        QDataStream s(f->SaveState());
        QByteArray qBase, qFirst, qSecond, qSubjects;
        qint64 nCount = 0;
        qint32 nRanges = 0;
        qint64 nRange = 0;
        double dPoints[6];
        // The fields have to be read in the order and with the widths in which they were written;
        // a wrong one would shift all that follow. The end check below shows that nothing comes
        // after the six doubles.
        s >> qBase >> nCount >> qFirst >> qSecond >> nRanges >> nRange >> qSubjects;
        for (double& d : dPoints)
            s >> d;
        QCOMPARE(s.status(), QDataStream::Ok);
        QVERIFY(s.atEnd());
        // The qualified call bypasses the override and gives the base's bytes alone, which are
        // stored in front as one block.
        QCOMPARE(qBase, f->CDataFilter::SaveState());
        QCOMPARE(nCount, qint64(2));
        QCOMPARE(CIntegrationDataFilter::DecodeVariable(qFirst), nPressure);
        QCOMPARE(CIntegrationDataFilter::DecodeVariable(qSecond), qint64(-1));
        QCOMPARE(nRanges, 1);
        QCOMPARE(nRange, qint64(-12));
        QCOMPARE(CSelectableManager::Instance()->DecodeSelectables(qSubjects, View, w.m_nSimulationId),
                 QVector<qint64>({a->GetId(), b->GetId()}));
        // The start point comes first, then the end. The end is saved as the mark 999999 and not
        // as the 3 of the box, so a reloaded filter still follows its subjects.
        QCOMPARE(QVector<double>(dPoints, dPoints + 6), QVector<double>({0, -1.5, 0, 0, 999999, 0}));

        const QByteArray qKey = f->SaveToByteArray();
        const QByteArray qBytes = Filters()->SaveFilters();
        // The original has to go first, otherwise the search by key could find it instead of the
        // reloaded filter.
        Filters()->RemoveFilter(f->GetId());
        QVERIFY(Filters()->LoadFilters(qBytes, {View}, {View}, 1.7));
        auto* g = qobject_cast<CForceDistributionDataFilter*>(Filters()->FindFilterByKey(qKey));
        QVERIFY(g);
        QCOMPARE(g->GetSelectables(), QVector<qint64>({a->GetId(), b->GetId()}));
        QCOMPARE(g->GetCoordinateVariables(), QVector<qint64>({nPressure, -1}));
        QCOMPARE(g->GetSegmentStart(), DVector3D(0, -1.5, 0));
        QCOMPARE(g->GetSegmentEnd(), DVector3D(0, 999999, 0));
        // Three segments at three times.
        QCOMPARE(g->GetSampleCount(), qint64(9));
        QCOMPARE(g->GetPropertyString("Pressure", QString()), QString("P"));
        // The saved start of -1.5 and the end of 3, resolved again from the box, become the
        // offsets -3 to 1.5.
        QCOMPARE(a->m_qForceCalls.last().m_qRange, QPointF(-3, 1.5));

        // Cut short inside the points: refused.
        QByteArray qShort = g->SaveState();
        // Removes half of the last double, so every field before the points still reads well and
        // the failure comes at the very end.
        qShort.chop(4);
        auto* h = new CForceDistributionDataFilter(w.m_nSimulationId, View, true);
        QVERIFY(!h->RestoreState(qShort, 1.7));
        // A refused state leaves the filter as it was made: the subjects were read before the
        // error but are not taken over.
        QCOMPARE(h->GetSegmentStart(), DVector3D(0, 999999, 0));
        QVERIFY(h->GetSelectables().isEmpty());
    }

    // A segment count outside the row's range, from an edit or from stored
    // bytes, is put back into it before anything is made; index rows beyond
    // the stored levels integrate only stored levels.
    void strayCountsAndIndexes()
    {
        CIntegrationWorld w;
        CSlabSurface* a = AddSlabSurface(w, 1);
        CForceDistributionDataFilter* f = FilterOver(w, {a}, 1);
        // Shown, so that the boundary planes are made too and their number can be checked along
        // with the samples.
        f->SetPropertyString("IsVisible", "1");
        for (const char* szCount : {"100000", "-4", "0"}) {
            a->m_qForceCalls.clear();
            f->SetPropertyString("SegmentCount", szCount);
            // The row's range is 1 to 300: the large count is cut to 300, and both -4 and 0 become
            // 1.
            const qint64 n = QByteArray(szCount) == "100000" ? 300 : 1;
            QCOMPARE(f->GetSegmentCount(), n);
            // The corrected number is also written back to the row, so what is shown and what is
            // calculated agree.
            QCOMPARE(f->GetPropertyInt("SegmentCount", 0), n);
            QCOMPARE(a->m_qForceCalls.last().m_nCount, n + 1);
            QCOMPARE(f->GetSampleCount(), n);
            QVERIFY(f->GetBoundaryIntersectorCount() <= n + 1);
        }

        f->SetPropertyString("SegmentCount", "4");
        // Goes straight to the property and not through the filter's setter, so the count stays
        // out of range and gets into the saved bytes.
        f->GetProperty("SegmentCount").SetString("Value", "1000000000", QString());
        const QByteArray qState = f->SaveState();
        auto* g = new CForceDistributionDataFilter(w.m_nSimulationId, View, true);
        QVERIFY(g->RestoreState(qState, 1.7));
        QCOMPARE(g->GetPropertyInt("SegmentCount", 0), qint64(300));
        QCOMPARE(g->GetSampleCount(), qint64(300));

        a->m_qForceCalls.clear();
        f->SetPropertyString("SegmentCount", "2");
        f->SetPropertyString("TimeIndexMax", "999999");
        f->SetPropertyString("TimeIndexMin", "-5");
        // Rows from -5 to 999999 select just the three stored levels.
        QCOMPARE(f->GetPhysicalTimes(), QVector<double>({0.5, 1.0, 1.5}));
        for (const SForceCall& c : a->m_qForceCalls)
            QVERIFY(c.m_dTime >= 0.5 && c.m_dTime <= 1.5);
        // The first index now lies behind the last, which selects no time and gives no samples.
        f->SetPropertyString("TimeIndexMin", "3");
        f->SetPropertyString("TimeIndexMax", "2");
        QCOMPARE(f->GetSampleCount(), qint64(0));
    }

    // A subject that goes, and a simulation that closes.
    void departures()
    {
        CIntegrationWorld w;
        CSlabSurface* a = AddSlabSurface(w, 1);
        CSlabSurface* b = AddSlabSurface(w, 2);
        CForceDistributionDataFilter* f = FilterOver(w, {a, b}, 1);
        CSelectableManager::Instance()->UnregisterSelectable(b, true);
        QCOMPARE(f->GetSelectables(), QVector<qint64>({a->GetId()}));
        // Surface b added an area of 2 to slab 0; with it gone only the 1 of surface a is left.
        QCOMPARE(f->GetValue(0, -12), 1.0);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(w.m_nSimulationId, View);
        // The filter object outlives the closed simulation, so reading it has to give 999999 and
        // not touch the surface.
        QCOMPARE(f->GetValue(0, -12), 999999.0);
        QVERIFY(f->GetValues(-12, false).isEmpty());
        // A calculation may still be asked for after the closing; it has to return with nothing to
        // integrate, and the columns can still be listed afterwards.
        f->CalculateAll();
        QCOMPARE(f->GetColumnIds().size(), 11);
    }
};

QTEST_MAIN(TestForceDistributionFilter)
#include "tst_forcedistributionfilter.moc"
