// The grid-line data filter: which index triples it samples (and how stored
// values it never offers are made safe), time levels, values and arc length
// on a curved block, holes, placement from a surface, the reactions of its
// rows, its state bytes, and drops of grid lines on an analysis item.
#include "analysis/coordinatelinedatafilter.h"
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/pointcloudselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "support/variableworld.h"
#include "support/testanalysis.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

using namespace TestAnalysis;

// The filters and surfaces here are made in the view of the test world, so that they and the
// world's zones can find each other.
const qint64 View = CSelectableWorld::ViewId;

using CLineWorld = CVariableWorld;

// Puts a node at its own 0-based index. Rows and index columns count from 1, so the node at I 4
// has x = 3; several expected values below rely on this shift.
DVector3D UnitPoint(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i), double(j), double(k));
}

// Writes rows as a stored page would hold them ("Name=3" or "Name=3,9"),
// without the reactions of the setters.
void Put(CDataFilter& f, const QString& sRows)
{
    // "IRangeSlider=3,9" is stored as the point (3, 9) and "JValue=5" as the integer 5. As no
    // reaction runs, the caller has to call RebuildSamples() before it reads the samples.
    for (const QString& sRow : sRows.split(' ', Qt::SkipEmptyParts)) {
        const QString sName = sRow.section('=', 0, 0);
        const QStringList q = sRow.section('=', 1).split(',');
        if (q.size() == 2)
            f.GetProperty(sName).SetPointF("Value", QPointF(q[0].toDouble(), q[1].toDouble()), QPointF(999999, 999999));
        else
            f.GetProperty(sName).SetInt("Value", q[0].toLongLong(), 999999);
    }
}

// Joins the triples in sampling order, so a comparison checks the order as well as the set. A
// filter without samples gives an empty string.
QString Samples(const CCoordinateLineDataFilter& f)
{
    QStringList q;
    for (const IVector3D& n : f.GetSampleIndices())
        q << QString("%1,%2,%3").arg(n.i).arg(n.j).arg(n.k);
    return q.join('|');
}

// The tolerance is relative to b, the expected value, and becomes absolute below 1: for b = 100 it
// is 1e-10, for b = 0.01 it is 1e-12.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * qMax(1.0, std::fabs(b));
}

// A row that carries no visibility flag counts as visible.
bool Visible(const CDataFilter& f, const QString& sName)
{
    return f.GetProperty(sName).GetBool("IsVisible", true);
}

} // namespace

// QFETCH and addColumn need the type as a metatype. The macro must stand outside the unnamed
// namespace and before its first use.
Q_DECLARE_METATYPE(IVector3D)

class TestCoordinateLineFilter : public QObject
{
    Q_OBJECT

private slots:
    // The tests make filters with new and do not delete them, so they are cleared here. The world
    // is a local of the test function and is already gone when this runs.
    void cleanup() { ClearRegistries(); }

    // The index triples of the rows, stored values the editors never offer
    // included: indices are clamped into the block, a skip below 1 counts
    // as 1, codes without meaning sample nothing.
    void sampling_data()
    {
        QTest::addColumn<QString>("sRows");
        QTest::addColumn<QString>("sSamples");
        QTest::newRow("I 3..9 step 2 at J 5, K 2")
            << "IRangeSlider=3,9 ISkipValue=2 JValue=5 KValue=2" << "3,5,2|5,5,2|7,5,2|9,5,2";
        // Both ends are clamped to 40, which leaves a range of one index and so one sample, not
        // none.
        QTest::newRow("range beyond ni 40") << "IRangeSlider=50,60 JValue=5 KValue=2" << "40,5,2";
        // The start is sampled before the step is applied; 3 + 10 lies past 5, so the line ends
        // there.
        QTest::newRow("step beyond the range") << "IRangeSlider=3,5 ISkipValue=10 JValue=5 KValue=2" << "3,5,2";
        QTest::newRow("point") << "SampleOn=0 IValue=4 JValue=6 KValue=3" << "4,6,3";
        QTest::newRow("line along K") << "LineDirection=2 KRangeSlider=2,4 IValue=7 JValue=1"
                                      << "7,1,2|7,1,3|7,1,4";
        QTest::newRow("patch about K, k fastest")
            << "SampleOn=2 RangeDirection=2 KValue=3 IRangeSlider=1,2 JRangeSlider=4,5" << "1,4,3|1,5,3|2,4,3|2,5,3";
        // The start -5 and J -2 become 1, K 99 becomes 5, the last index of the block, and skip 0
        // becomes 1, which gives I 1, 2, 3.
        QTest::newRow("stored indices below 1, skip 0")
            << "IRangeSlider=-5,3 ISkipValue=0 JValue=-2 KValue=99" << "1,1,5|2,1,5|3,1,5";
        QTest::newRow("negative skip") << "IRangeSlider=1,3 ISkipValue=-4 JValue=1 KValue=1" << "1,1,1|2,1,1|3,1,1";
        // With the start above the end, the end wins: 7,3 is sampled as 3 alone, not as 3 to 7.
        QTest::newRow("reversed range keeps its end") << "IRangeSlider=7,3 JValue=5 KValue=2" << "3,5,2";
        QTest::newRow("unknown sampling code") << "SampleOn=7" << "";
        QTest::newRow("unknown line direction") << "LineDirection=9" << "";
    }
    void sampling()
    {
        QFETCH(QString, sRows);
        QFETCH(QString, sSamples);
        CLineWorld w;
        const qint64 nZone = w.AddZone(40, 10, 5, UnitPoint);
        auto* f = new CCoordinateLineDataFilter(View, w.m_nSimulationId, nZone, true);
        // Checked before any row is changed, so the cases start from a known line of all 40 nodes.
        QCOMPARE(Samples(*f), QString("1,1,1|2,1,1|3,1,1|4,1,1|5,1,1|6,1,1|7,1,1|8,1,1|9,1,1|10,1,1|11,1,1|12,1,1|"
                                      "13,1,1|14,1,1|15,1,1|16,1,1|17,1,1|18,1,1|19,1,1|20,1,1|21,1,1|22,1,1|23,1,1|"
                                      "24,1,1|25,1,1|26,1,1|27,1,1|28,1,1|29,1,1|30,1,1|31,1,1|32,1,1|33,1,1|34,1,1|"
                                      "35,1,1|36,1,1|37,1,1|38,1,1|39,1,1|40,1,1"));
        Put(*f, sRows);
        f->RebuildSamples();
        QCOMPARE(Samples(*f), sSamples);
        // The row on the page, the index list and the count must agree after a pass, also for the
        // codes that sample nothing.
        QCOMPARE(f->GetPropertyInt("TotalSamples", -1), qint64(f->GetSampleIndices().size()));
        QCOMPARE(f->GetSampleCount(), qint64(f->GetSampleIndices().size()));
    }

    // Two time levels: 8 rows, level 2 first, R from 0 again at row 5; the
    // time columns lead; a start above the end samples nothing; stored
    // indices beyond the simulation's levels are clamped to them.
    void timeLevels()
    {
        CLineWorld w;
        // Level t gets the time 0.5 * t and the step number 10 * t, so the three time columns
        // differ: level 3 reads 3, 30 and 1.5.
        for (int t = 1; t <= 3; ++t)
            w.m_pSimulation->AddTime(0.5 * t, 10 * t);
        const qint64 nZone = w.AddZone(40, 10, 5, UnitPoint);
        auto* f = new CCoordinateLineDataFilter(View, w.m_nSimulationId, nZone, true);
        QCOMPARE(f->GetColumnIds().mid(0, 4), (QList<qint64>{-8, -9, -10, -5}));
        Put(*f, "IRangeSlider=3,9 ISkipValue=2 JValue=5 KValue=2");
        f->SetPropertyInt("TimeIndexMin", 2);
        f->SetPropertyInt("TimeIndexMax", 3);
        // While the filter is bound to the current time the two limits are not used. Off, levels 2
        // and 3 with four nodes each make the eight rows.
        f->SetPropertyInt("BindToCurrentTime", 0);
        QCOMPARE(f->GetSampleCount(), qint64(8));
        QCOMPARE(f->GetValues(-8, false), (QVector<double>{2, 2, 2, 2, 3, 3, 3, 3}));
        QCOMPARE(f->GetValues(-9, false), (QVector<double>{20, 20, 20, 20, 30, 30, 30, 30}));
        QCOMPARE(f->GetValues(-10, false), (QVector<double>{1, 1, 1, 1, 1.5, 1.5, 1.5, 1.5}));
        QCOMPARE(f->GetValues(-18, false), (QVector<double>{0, 2, 4, 6, 0, 2, 4, 6}));
        QCOMPARE(f->GetValue(4, -2), 3.0);

        f->SetPropertyInt("TimeIndexMin", 3);
        f->SetPropertyInt("TimeIndexMax", 2);
        QCOMPARE(f->GetSampleCount(), qint64(0));
        QCOMPARE(f->GetPropertyInt("TotalSamples", -1), qint64(0));

        // Stored directly, past the setters: -4 becomes level 1 and 999 becomes level 3, so four
        // nodes times three levels give 12 rows.
        Put(*f, "TimeIndexMin=-4 TimeIndexMax=999");
        f->RebuildSamples();
        QCOMPARE(f->GetSampleCount(), qint64(12));
        QCOMPARE(f->GetValues(-8, false).last(), 3.0);
    }

    // On a polar block the variable column is the field at each node, X/Y/Z
    // the node, and R the running chord length of the polar points.
    void valuesOnCurvedBlock()
    {
        CLineWorld w;
        const auto fPolar = [](qint64 i, qint64 j, qint64 k) {
            const double r = 1.0 + 0.5 * double(j);
            const double a = 0.2 * double(i);
            return DVector3D(r * std::cos(a), r * std::sin(a), 0.3 * double(k));
        };
        // The field is not linear, so a value taken from a wrong node or blended from its
        // neighbours would not match by chance.
        const auto fField = [](const DVector3D& p) { return p.x * p.x + std::sin(p.y) + 3.0 * p.z; };
        const qint64 nZone = w.AddZone(9, 4, 3, fPolar);
        const qint64 nPressure = w.AddVariable("Pressure");
        w.SetField(nPressure, nZone, fField);
        auto* f = new CCoordinateLineDataFilter(View, w.m_nSimulationId, nZone, true);
        Put(*f, "IRangeSlider=2,8 JValue=3 KValue=2");
        f->RebuildSamples();
        // Without several time levels the list starts with X, Y and Z, then the I, J and K indices
        // and the arc length. Variables follow, and the column with the name of the line is last.
        QCOMPARE(f->GetColumnIds(), (QList<qint64>{-5, -6, -7, -2, -3, -4, -18, nPressure, 999999}));
        QCOMPARE(f->GetColumnName(nPressure), QString("Pressure"));
        const QVector<double> qValues = f->GetValues(nPressure, false);
        const QVector<double> qX = f->GetValues(-5, false);
        const QVector<double> qR = f->GetValues(-18, false);
        QCOMPARE(qValues.size(), 7);
        double dChord = 0.0;
        for (int r = 0; r < 7; ++r) {
            const DVector3D p = fPolar(r + 1, 2, 1); // 0-based node of (r + 2, 3, 2)
            // The first row has no predecessor and keeps length 0; the chord is added before the
            // comparison, so each row includes the step that leads to it.
            if (r > 0)
                dChord += (p - fPolar(r, 2, 1)).Length();
            QVERIFY2(Near(qValues[r], fField(p)), qPrintable(QString::number(r)));
            QVERIFY(Near(qX[r], p.x));
            QVERIFY(Near(f->GetValue(r, nPressure), qValues[r]));
            QVERIFY(Near(f->GetValue(r, -7), p.z));
            QVERIFY(Near(qR[r], dChord));
        }
        // Rows 0 to 6 exist. Past the end the variable answers 999999 but the arc length 0, and
        // unknown columns answer 999999 with an empty name. The name column has the number 0 and
        // its content as text.
        QCOMPARE(f->GetValue(3, 999999), 0.0);
        QCOMPARE(f->GetValue(7, nPressure), 999999.0);
        QCOMPARE(f->GetValue(7, -18), 0.0);
        QCOMPARE(f->GetValue(0, -1), 999999.0);
        QCOMPARE(f->GetValue(0, nPressure + 50), 999999.0);
        QCOMPARE(f->GetColumnName(nPressure + 50), QString());
        QCOMPARE(f->GetValueText(0, 999999), QString("Computational Line"));

        // Cell centres: the mean of the cell's eight corners.
        f->SetPropertyInt("DataPosition", 1);
        DVector3D dCenter;
        // The three bits of c pick the corner: c = 5 gives the 0-based node (2, 2, 2). The cell
        // starts at the sampled node (1, 2, 1) and extends towards higher indices.
        for (int c = 0; c < 8; ++c)
            dCenter += fPolar(1 + (c & 1), 2 + ((c >> 1) & 1), 1 + ((c >> 2) & 1));
        QVERIFY(Near(f->GetValue(0, -6), dCenter.y / 8.0));
        // The switch moves the coordinates; the variable column still holds the value at the node.
        QVERIFY(Near(f->GetValue(0, nPressure), qValues[0]));
    }

    // A node whose hole marker is not exactly 1 hides its sample; switching
    // the rule off shows it again without a resample.
    void holes()
    {
        CLineWorld w;
        const qint64 nZone = w.AddZone(12, 8, 4, UnitPoint);
        const qint64 nHole = w.AddVariable("Hole");
        w.SetFieldIJK(nHole, nZone, [](qint64 i, qint64, qint64) { return i == 5 ? 0.0 : (i == 7 ? 0.999 : 1.0); });
        auto* f = new CCoordinateLineDataFilter(View, w.m_nSimulationId, nZone, true);
        Put(*f, "IRangeSlider=3,9 ISkipValue=2 JValue=5 KValue=2");
        f->RebuildSamples();
        QCOMPARE(f->GetValues(-2, true).size(), 4); // no hole variable: nothing hidden
        w.m_nHoleVariable = nHole;
        f->RebuildSamples();
        QCOMPARE(f->GetValues(-2, true), (QVector<double>{3, 9}));
        // This row counts the samples that are hidden, not those that are left: I 5 and I 7 here,
        // none once the rule is off.
        QCOMPARE(f->GetPropertyInt("FilteredSamples", -1), qint64(2));
        QVERIFY(!f->IsSampleVisible(1));
        // The spy starts after the last rebuild, so its count covers just the switch of the rule.
        QSignalSpy qData(f, &CDataFilter::SignalSampleDataChanged);
        f->SetPropertyInt("IgnoreHoles", 0);
        QCOMPARE(f->GetValues(-2, true), (QVector<double>{3, 5, 7, 9}));
        QCOMPARE(qData.size(), 0);
        QCOMPARE(f->GetPropertyInt("FilteredSamples", -1), qint64(0));
    }

    // A surface places the line along its longer side (J on a tie); a
    // selectable that is no grid surface leaves the defaults; an id that
    // designates nothing gives a filter without samples.
    void placementFromSurface_data()
    {
        QTest::addColumn<int>("nDirection");
        QTest::addColumn<IVector3D>("nLower");
        QTest::addColumn<IVector3D>("nUpper");
        QTest::addColumn<QString>("sRows");
        QTest::newRow("K 3, I 1..40 by J 5..9")
            << 2 << IVector3D(1, 5, 3) << IVector3D(40, 9, 3)
            << "LineDirection=0 RangeDirection=2 IValue=1 JValue=7 KValue=3 IRangeSpin=1,40 IRangeSlider=1,40 "
               "JRangeSpin=5,9 JRangeSlider=5,9";
        QTest::newRow("K 3, equal extents take J")
            << 2 << IVector3D(2, 3, 3) << IVector3D(6, 7, 3)
            << "LineDirection=1 RangeDirection=2 IValue=4 JValue=3 KValue=3 IRangeSlider=2,6 JRangeSlider=3,7";
        // J has 3 nodes and K has 9: the line runs along K from 1, at J 2, the middle of 1 to 3.
        QTest::newRow("I 2, K longer") << 0 << IVector3D(2, 1, 1) << IVector3D(2, 3, 9)
                                       << "LineDirection=2 RangeDirection=0 IValue=2 JValue=2 KValue=1";
    }
    void placementFromSurface()
    {
        QFETCH(int, nDirection);
        QFETCH(IVector3D, nLower);
        QFETCH(IVector3D, nUpper);
        QFETCH(QString, sRows);
        CLineWorld w;
        const qint64 nZone = w.AddZone(40, 10, 10, UnitPoint);
        // The plane's own index is taken from the lower corner; in all cases it is the same in
        // both corners, so the surface is one layer thick.
        auto* pSurface = new CSurfaceSelectable(1, w.m_nSimulationId, View, nZone, nDirection, nLower[nDirection],
                                                nLower, nUpper, true);
        auto* f = new CCoordinateLineDataFilter(pSurface->GetId(), true);
        QCOMPARE(f->GetSimulationId(), w.m_nSimulationId);
        QCOMPARE(f->GetItemId(), nZone);
        for (const QString& sRow : sRows.split(' ')) {
            const QString sName = sRow.section('=', 0, 0);
            const QStringList q = sRow.section('=', 1).split(',');
            if (q.size() == 2)
                QCOMPARE(f->GetProperty(sName).GetPointF("Value", QPointF()), QPointF(q[0].toDouble(), q[1].toDouble()));
            else
                QVERIFY2(f->GetPropertyInt(sName, -1) == q[0].toLongLong(), qPrintable(sName));
        }
        const int nLine = int(f->GetPropertyInt("LineDirection", -1));
        // The filter must sample the side of the surface it runs along and not the whole block: 5
        // nodes for J 3 to 7, although the block has 10.
        QCOMPARE(f->GetSampleCount(), nUpper[nLine] - nLower[nLine] + 1);
        CSelectableManager::Instance()->UnregisterSelectable(pSurface, true);
        FlushDeletes();
    }
    void placementFallbacks()
    {
        CLineWorld w;
        const qint64 nZone = w.AddZone(6, 5, 4, UnitPoint);
        // The main selectable of the zone designates the block but no plane, so the line is the
        // default one along I.
        auto* f = new CCoordinateLineDataFilter(w.Main(nZone)->GetId(), true);
        QCOMPARE(Samples(*f), QString("1,1,1|2,1,1|3,1,1|4,1,1|5,1,1|6,1,1"));
        QCOMPARE(f->GetPropertyString("ItemName", "?"), QString("Zone 1"));

        // The filter is still registered and has an id. Its queries must cope without a zone: no
        // values, 999999 for a number, a dash for a text, and the column list without variables.
        auto* g = new CCoordinateLineDataFilter(987654, true);
        QVERIFY(g->GetId() > 0);
        QCOMPARE(g->GetSampleCount(), qint64(0));
        QVERIFY(g->GetProperty("SimulationName").GetString("Value", QString()).isEmpty());
        QVERIFY(g->GetValues(-5, false).isEmpty());
        QCOMPARE(g->GetValue(0, -5), 999999.0);
        QCOMPARE(g->GetValueText(0, 4), QString("-"));
        QCOMPARE(g->GetColumnIds(), (QList<qint64>{-5, -6, -7, -2, -3, -4, -18, 999999}));
    }

    // Range pairs follow each other with one resample; the time indices
    // bound each other; "SampleOn" shows the rows it uses.
    void propertyReactions()
    {
        CLineWorld w;
        for (int t = 1; t <= 10; ++t)
            w.m_pSimulation->AddTime(double(t), t);
        const qint64 nZone = w.AddZone(12, 8, 9, UnitPoint);
        auto* f = new CCoordinateLineDataFilter(View, w.m_nSimulationId, nZone, true);
        // The line has to run along K, or the changes of the K range below would not alter the
        // samples.
        f->SetPropertyInt("LineDirection", 2);
        QSignalSpy qData(f, &CDataFilter::SignalSampleDataChanged);
        f->SetPropertyPointF("KRangeSpin", QPointF(3, 7));
        QCOMPARE(f->GetProperty("KRangeSlider").GetPointF("Value", QPointF()), QPointF(3, 7));
        // One signal, although two rows changed: writing the partner row must not start a second
        // pass. The same holds in the other direction, where the count goes from 1 to 2.
        QCOMPARE(qData.size(), 1);
        QCOMPARE(f->GetSampleCount(), qint64(5));
        f->SetPropertyPointF("KRangeSlider", QPointF(2, 4));
        QCOMPARE(f->GetProperty("KRangeSpin").GetPointF("Value", QPointF()), QPointF(2, 4));
        QCOMPARE(qData.size(), 2);

        // A limit narrows what the other one may be set to: a start of 5 leaves 5 to 10 for the
        // end, and an end of 8 then leaves 1 to 8 for the start.
        f->SetPropertyInt("TimeIndexMin", 5);
        QCOMPARE(f->GetProperty("TimeIndexMax").GetPoint("Range", QPoint()), QPoint(5, 10));
        f->SetPropertyInt("TimeIndexMax", 8);
        QCOMPARE(f->GetProperty("TimeIndexMin").GetPoint("Range", QPoint()), QPoint(1, 8));
        QVERIFY(!Visible(*f, "TimeIndexMin"));
        f->SetPropertyInt("BindToCurrentTime", 0);
        QVERIFY(Visible(*f, "TimeIndexMin") && Visible(*f, "TimeIndexMax"));
        // K runs from 2 to 4, three nodes, at the four levels 5 to 8.
        QCOMPARE(f->GetSampleCount(), qint64(3 * 4));
        QVERIFY(!f->GetProperty("TimeIndexMin").GetBool("IsHiddenData", false));

        f->SetPropertyInt("SampleOn", 0);
        for (const char* sz : {"IValue", "JValue", "KValue"})
            QVERIFY(Visible(*f, sz));
        for (const char* sz : {"IRangeSpin", "KRangeSlider", "JSkipValue", "KSkipValue", "LineDirection"})
            QVERIFY2(!Visible(*f, sz), sz);
        f->SetPropertyInt("SampleOn", 1);
        QVERIFY(Visible(*f, "IValue") && Visible(*f, "JValue") && !Visible(*f, "KValue"));
        QVERIFY(Visible(*f, "KRangeSpin") && Visible(*f, "KSkipValue") && !Visible(*f, "IRangeSpin"));
        QVERIFY(Visible(*f, "LineDirection") && !Visible(*f, "RangeDirection"));

        // With a single time level the time rows stay off the page.
        CLineWorld v;
        auto* g = new CCoordinateLineDataFilter(View, v.m_nSimulationId, v.AddZone(3, 3, 3, UnitPoint), true);
        for (const char* sz : {"BindToCurrentTime", "TimeIndexMin", "TimeIndexMax"})
            QVERIFY(g->GetProperty(sz).GetBool("IsHiddenData", false));
        QVERIFY(!g->GetColumnIds().contains(-8));
    }

    // The point cloud: none while "IsVisible" is off, made with the visible
    // samples when it goes on, refreshed after each pass, hidden and shown,
    // recoloured, and removed with the filter.
    void displayCloud()
    {
        CLineWorld w;
        const qint64 nZone = w.AddZone(12, 8, 4, UnitPoint);
        auto* f = new CCoordinateLineDataFilter(View, w.m_nSimulationId, nZone, true);
        f->SetPropertyPointF("IRangeSpin", QPointF(2, 4));
        QCOMPARE(f->GetDisplaySelectableId(), qint64(-1));
        f->SetPropertyInt("IsVisible", 1);
        auto* pCloud = dynamic_cast<CPointCloudSelectable*>(
            CSelectableManager::Instance()->GetSelectable(View, w.m_nSimulationId, f->GetDisplaySelectableId()));
        QVERIFY(pCloud);
        // The cloud holds node positions, not indices: I 2 to 4 lie at x = 1 to 3.
        QCOMPARE(pCloud->GetPointCloudDrawable()->GetPoints(),
                 (QVector<DVector3D>{DVector3D(1, 0, 0), DVector3D(2, 0, 0), DVector3D(3, 0, 0)}));
        QVERIFY(pCloud->IsVisible(false));
        // The range keeps the samples with I 3 and 4, at x = 2 and 3. The existing cloud is
        // refilled, so pCloud stays valid.
        f->SetRangeFilter(-2, 3, 4);
        QCOMPARE(pCloud->GetPointCloudDrawable()->GetPoints(),
                 (QVector<DVector3D>{DVector3D(2, 0, 0), DVector3D(3, 0, 0)}));
        f->SetPropertyInt("IsVisible", 0);
        QVERIFY(!pCloud->IsVisible(false));
        f->SetRangeFilter(-2, 1, 0);
        // A range change made while the cloud is hidden leaves its two points as they were.
        QCOMPARE(pCloud->GetPointCloudDrawable()->GetPoints().size(), 2);
        f->SetPropertyInt("IsVisible", 1);
        QVERIFY(pCloud->IsVisible(false));
        f->SetPropertyString("Color", "#ff0000");
        QCOMPARE(pCloud->GetWireframeColor(), QColor(Qt::red));
        // The id is read before the filter is removed, because the cloud goes with it and the
        // pointer must not be used after that.
        const qint64 nCloud = pCloud->GetId();
        Filters()->RemoveFilter(f->GetId());
        QVERIFY(!CSelectableManager::Instance()->GetSelectable(-1, -1, nCloud));
        FlushDeletes();
    }

    // The state bytes bring the rows and range filters back; a range on a
    // variable that is gone is dropped; bytes that are no state fail.
    void stateBytes()
    {
        CLineWorld w;
        const qint64 nZone = w.AddZone(12, 8, 9, UnitPoint);
        const qint64 nPressure = w.AddVariable("Pressure");
        // The y coordinate is J - 1, so the range 2.5 to 5.5 set below keeps y = 3, 4, 5, which
        // are J 4, 5 and 6 of the line from 2 to 7.
        w.SetField(nPressure, nZone, [](const DVector3D& p) { return p.y; });
        auto* f = new CCoordinateLineDataFilter(View, w.m_nSimulationId, nZone, true);
        f->SetPropertyInt("LineDirection", 1);
        f->SetPropertyPointF("JRangeSpin", QPointF(2, 7));
        f->SetRangeFilter(nPressure, 2.5, 5.5);
        f->SetRangeFilter(-5, 0, 100);
        QCOMPARE(f->GetValues(-3, true), (QVector<double>{4, 5, 6}));
        // A selected sample away from the start of the line comes back as
        // the same sample.
        f->SetSampleSelected(3, true, -1);
        // Sample 3 of the line is J 5, one that passes the range filters.
        QCOMPARE(f->GetSelectedSamples(), QVector<qint64>{3});
        const QByteArray qState = f->SaveState();

        // Type code 0 makes a grid-line filter; its rows are still the defaults until the state is
        // restored.
        CDataFilter* g = AnalysisKinds::CreateRestoredFilter(0, View, w.m_nSimulationId, nZone);
        QVERIFY(dynamic_cast<CCoordinateLineDataFilter*>(g));
        QVERIFY(g->RestoreState(qState, 1.7));
        QCOMPARE(g->GetRangeFilterIds(), (QVector<qint64>{nPressure, -5}));
        QCOMPARE(g->GetValues(-3, true), (QVector<double>{4, 5, 6}));
        QCOMPARE(g->GetSelectedSamples(), QVector<qint64>{3});

        // The cut state must fail without touching what g already holds, so the values restored
        // above are read again.
        QVERIFY(!g->RestoreState(qState.left(30), 1.7));
        QCOMPARE(g->GetValues(-3, true), (QVector<double>{4, 5, 6}));

        // The variable goes after the state was saved, so the bytes still name it. Without its
        // range all six samples J 2 to 7 are visible, as the range on X lets each of them through.
        CVariableManager::Instance()->RemoveVariable(nPressure);
        CDataFilter* h = AnalysisKinds::CreateRestoredFilter(0, View, w.m_nSimulationId, nZone);
        QVERIFY(h->RestoreState(qState, 1.7));
        QCOMPARE(h->GetRangeFilterIds(), QVector<qint64>{-5});
        QCOMPARE(h->GetValues(-3, true), (QVector<double>{2, 3, 4, 5, 6, 7}));

        // Keys: a special column stands for itself, a variable by its key.
        const qint64 nDensity = w.AddVariable("Density");
        QCOMPARE(h->FindColumnByKey(h->GetColumnKey(-5)), qint64(-5));
        QCOMPARE(h->FindColumnByKey(h->GetColumnKey(nDensity)), nDensity);
        QCOMPARE(h->FindColumnByKey(QByteArray("\x01", 1)), qint64(-1));
    }

    // Three grid lines dropped together ask for columns once; each later
    // line takes the choice with its own direction's index column first.
    void dropOfThreeGridLines()
    {
        CLineWorld w;
        const qint64 nZone = w.AddZone(12, 8, 9, UnitPoint);
        const qint64 nPressure = w.AddVariable("Pressure");
        QVector<qint64> qIds;
        qIds << (new CSurfaceSelectable(1, w.m_nSimulationId, View, nZone, 2, 3, IVector3D(1, 1, 3),
                                        IVector3D(12, 4, 3), true))->GetId();
        qIds << (new CSurfaceSelectable(1, w.m_nSimulationId, View, nZone, 0, 2, IVector3D(2, 1, 1),
                                        IVector3D(2, 8, 3), true))->GetId();
        qIds << (new CSurfaceSelectable(1, w.m_nSimulationId, View, nZone, 1, 4, IVector3D(1, 4, 1),
                                        IVector3D(3, 4, 9), true))->GetId();
        CScriptedAnalysisDialogs qDialogs;
        // One answer is queued for three lines, and the size of m_qAsked below shows that no
        // second question was put.
        qDialogs.m_qColumnAnswers << QVector<qint64>{-2, nPressure};
        auto* pItem = new CTestAnalyzeItem(4, {0});
        pItem->AddDataFromSelectables(qIds, 0);
        QCOMPARE(qDialogs.m_qAsked.size(), 1);
        // The question ends with -2, the index column of the first line, which runs along I.
        QVERIFY2(qDialogs.m_qAsked[0].endsWith("|-2"), qPrintable(qDialogs.m_qAsked[0]));
        QCOMPARE(pItem->GetDataSourceCount(), 3);
        // The first line takes the answer as given. In the others -2 is replaced by -3 for J and
        // -4 for K, while the variable is the same in all three.
        const QVector<qint64> qFirst[3] = {{-2, nPressure}, {-3, nPressure}, {-4, nPressure}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pItem->GetDataSource(i)->m_qVariableIds.value(0), qFirst[i]);
            QVERIFY(dynamic_cast<CCoordinateLineDataFilter*>(Filters()->GetFilter(pItem->GetDataSourceFilterId(i))));
        }
        // The surfaces were kept by id alone, so they are looked up again and taken out of the
        // manager while the world still exists.
        for (qint64 nId : qIds)
            CSelectableManager::Instance()->UnregisterSelectable(
                CSelectableManager::Instance()->GetSelectable(-1, -1, nId), true);
        FlushDeletes();
    }
};

QTEST_MAIN(TestCoordinateLineFilter)
#include "tst_coordinatelinefilter.moc"
