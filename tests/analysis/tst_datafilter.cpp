// The data filter base: the filtering pass and its counts, range filters,
// selection, the property buttons, picked points, value texts, use counts
// and the base state bytes.
#include "core/datasource.h"
#include "mainwindow/widgetmanager.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The range column ids in baseStateBytes spell this id out as hex 5, so changing it here changes
// that expected string too.
const qint64 Var = 5;

using Columns = QMap<qint64, QVector<double>>;

// The five counts of the property page, in the order Total, Excluded,
// Remaining, Filtered, Selected.
QVector<qint64> Counts(const CDataFilter& f)
{
    QVector<qint64> q;
    // The default of -1 keeps a missing row apart from a real count of 0. An empty filter has no
    // such rows, as resampleReportsOnlyNewData shows.
    for (const char* sz : {"TotalSamples", "ExcludedSamples", "RemainingSamples", "FilteredSamples", "SelectedSamples"})
        q << f.GetPropertyInt(sz, -1);
    return q;
}

// Character n stands for sample n, so "0110" means that samples 1 and 2 have the flag set.
QVector<bool> Flags(const QString& s)
{
    QVector<bool> q;
    for (QChar c : s)
        q << (c == '1');
    return q;
}

// Returns the sample list of the newest report, or {-99} when there was none. No sample has a
// negative index, so the marker can't be confused with a real report, nor with a report that
// carries an empty list.
QVector<qint64> LastVisibleChange(const QSignalSpy& qSpy)
{
    return qSpy.isEmpty() ? QVector<qint64>{-99} : qSpy.last().at(1).value<QVector<qint64>>();
}

using VisibleSignal = void (CDataFilter::*)(qint64, QVector<qint64>);
// The spelled-out signature guards LastVisibleChange, which reads argument 1 as a QVector<qint64>.
// If the signal's arguments change, this line stops compiling, whereas a wrong QVariant type would
// quietly read as an empty list.
const VisibleSignal VisibleChanged = &CDataFilter::SignalSampleVisibleChanged;

// Stands where the main window stands: takes the receiver of the next pick.
class CPickWindow : public QWidget
{
    Q_OBJECT
public slots:
    // A null receiver is recorded like any other, because null is how a filter says that the pick
    // is over.
    void SlotMouseClickReceiver(IMouseClickReceiver* pReceiver) { m_qReceivers << pReceiver; }

public:
    QList<IMouseClickReceiver*> m_qReceivers;
};

} // namespace

#include "mainwindow/mouseclickreceiver.h"

// Qt Test runs each private slot as a test, and a slot with the _data suffix supplies the rows for
// its namesake. The tests share the global registries of filters, selectables and simulations, so
// none may rely on objects or ids left behind by another.
class TestDataFilter : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy stores signal arguments as QVariants and needs the pointer type registered before
    // pickedPoint sets up its spy.
    void initTestCase() { qRegisterMetaType<IMouseClickReceiver*>(); }

    // Qt Test calls this after each test and after each data row, also when a failed QCOMPARE has
    // left the test early.
    void cleanup() { TestAnalysis::ClearRegistries(); }

    // Five samples with values 0, 0.5, 1, missing, 2; samples 1 and 3 are
    // selected before the change. Each row changes the filters and expects
    // the visible flags, the counts and the reported changes.
    void filteringPass_data()
    {
        // The column names and types must match the QFETCH lines of filteringPass exactly; a
        // mismatch shows up at run time, not when compiling.
        QTest::addColumn<QVector<qint64>>("qIncluded");
        QTest::addColumn<QVector<double>>("qRange");
        QTest::addColumn<QVector<qint64>>("qKindExcluded");
        QTest::addColumn<QString>("sVisible");
        QTest::addColumn<QString>("sSelected");
        QTest::addColumn<QVector<qint64>>("qCounts");
        QTest::addColumn<QVector<qint64>>("qReported");
        // An empty list in any of the three input columns makes filteringPass skip that call
        // altogether.
        const QVector<double> qNone;
        QTest::newRow("nothing filtered") << QVector<qint64>{} << qNone << QVector<qint64>{} << "11111"
                                          << "01010" << QVector<qint64>{5, 0, 5, 0, 2} << QVector<qint64>{-99};
        // The -1 outweighs the valid index 2 beside it. An empty list can't express "hide all",
        // since it stands for no restriction.
        QTest::newRow("included list with -1 hides all")
            << QVector<qint64>{2, -1} << qNone << QVector<qint64>{} << "00000"
            << "00000" << QVector<qint64>{5, 5, 0, 5, 0} << QVector<qint64>{0, 1, 2, 3, 4};
        // Order and duplicates don't matter: {4, 1, 1} leaves two samples visible and excludes 5 -
        // 2 = 3. Sample 3 loses its selection by being hidden, while sample 1 keeps its own.
        QTest::newRow("included subset") << QVector<qint64>{4, 1, 1} << qNone << QVector<qint64>{} << "01001"
                                         << "01000" << QVector<qint64>{5, 3, 2, 3, 1} << QVector<qint64>{0, 2, 3};
        // Index 9 is ignored and doesn't count as included either: Excluded is 5 - 1 = 4, not 5 -
        // 2 = 3.
        QTest::newRow("stale included index beyond the samples")
            << QVector<qint64>{0, 9} << qNone << QVector<qint64>{} << "10000"
            << "00000" << QVector<qint64>{5, 4, 1, 4, 0} << QVector<qint64>{1, 2, 3, 4};
        // Excluded stays 0 because it counts samples left out of the included list. Filtered
        // counts hidden samples whatever the cause, here 3 (missing) and 4 (value 2), so Remaining
        // + Filtered gives Total.
        QTest::newRow("range keeps both ends, drops missing")
            << QVector<qint64>{} << QVector<double>{0, 1} << QVector<qint64>{} << "11100"
            << "01000" << QVector<qint64>{5, 0, 3, 2, 1} << QVector<qint64>{3, 4};
        // Sample 0 fails both filters but is counted once in Filtered. The list leaves out one
        // sample (Excluded 1), the range hides samples 0 and 3 (Filtered 2), and 5 - 2 = 3 remain.
        QTest::newRow("range and included together")
            << QVector<qint64>{1, 2, 3, 4} << QVector<double>{0.5, 5} << QVector<qint64>{} << "01101"
            << "01000" << QVector<qint64>{5, 1, 3, 2, 1} << QVector<qint64>{0, 3};
        // A sample hidden by the kind raises Filtered but not Excluded, just as with a range.
        QTest::newRow("kind's own exclusion") << QVector<qint64>{} << qNone << QVector<qint64>{3} << "11101"
                                              << "01000" << QVector<qint64>{5, 0, 4, 1, 1} << QVector<qint64>{3};
    }
    void filteringPass()
    {
        QFETCH(QVector<qint64>, qIncluded);
        QFETCH(QVector<double>, qRange);
        QFETCH(QVector<qint64>, qKindExcluded);
        QFETCH(QString, sVisible);
        QFETCH(QString, sSelected);
        QFETCH(QVector<qint64>, qCounts);
        QFETCH(QVector<qint64>, qReported);
        auto* f = new CTestDataFilter;
        f->SetColumns(Columns{{Var, {0, 0.5, 1, 999999, 2}}});
        // The selection has to follow SetColumns, since an empty filter ignores it. The spy comes
        // after both, so it records just the filter changes of the row.
        f->SelectSamples({1, 3}, -1);
        QSignalSpy qSpy(f, VisibleChanged);
        // The order matters for the single report expected below. In the row with range and list,
        // the range already hides samples 0 and 3; the list then leaves out sample 0, which is
        // hidden anyway, so the second call changes no visibility and reports nothing.
        if (!qRange.isEmpty())
            f->SetRangeFilter(Var, qRange[0], qRange[1]);
        if (!qKindExcluded.isEmpty())
            f->SetKindExcluded(qKindExcluded);
        if (!qIncluded.isEmpty())
            f->SetIncludedSamples(qIncluded, false);
        QCOMPARE(f->GetVisibleFlags(), Flags(sVisible));
        QCOMPARE(f->GetSelectedFlags(), Flags(sSelected));
        QCOMPARE(Counts(*f), qCounts);
        // This row holds the number of columns with a range, not an on/off flag; rangeFilterEdits
        // sees it reach 2.
        QCOMPARE(f->GetPropertyInt("RangeFiltering", -1), qint64(qRange.isEmpty() ? 0 : 1));
        // One report per change, carrying only the samples that changed.
        QCOMPARE(LastVisibleChange(qSpy), qReported);
        QCOMPARE(qSpy.size(), qReported == QVector<qint64>{-99} ? 0 : 1);
    }

    // New samples report no per-sample visibility change, only new data;
    // the filters stay and apply to them.
    void resampleReportsOnlyNewData()
    {
        auto* f = new CTestDataFilter;
        f->SetColumns(Columns{{Var, {1, 2, 3}}});
        // The range 0 to 2 must outlive the new data: of 5, 1, 0, 9 it keeps samples 1 and 2,
        // hence "0110" and the counts 4, 0, 2, 2, 0.
        f->SetRangeFilter(Var, 0, 2);
        QSignalSpy qVisible(f, VisibleChanged);
        QSignalSpy qData(f, &CDataFilter::SignalSampleDataChanged);
        f->SetColumns(Columns{{Var, {5, 1, 0, 9}}});
        QCOMPARE(qVisible.size(), 0);
        QCOMPARE(qData.size(), 1);
        QCOMPARE(f->GetVisibleFlags(), Flags("0110"));
        QCOMPARE(Counts(*f), (QVector<qint64>{4, 0, 2, 2, 0}));

        // An empty filter only counts its ranges.
        auto* e = new CTestDataFilter;
        QSignalSpy qEmpty(e, &CDataFilter::SignalPropertyParameterChanged);
        e->SetRangeFilter(Var, 0, 1);
        QCOMPARE(e->GetPropertyInt("RangeFiltering", -1), qint64(1));
        // Getting the default "x" back shows that the count rows aren't created while there are no
        // samples.
        QCOMPARE(e->GetPropertyString("RemainingSamples", "x"), QString("x"));
        QCOMPARE(qEmpty.size(), 1);
        QSignalSpy qSelect(e, &CDataFilter::SignalSampleSelectionChanged);
        // Index -1 addresses all samples at once; with no samples there is nothing to change, so
        // no signal may come.
        e->SetSampleSelected(-1, true, 4);
        e->SelectSamples({0}, 4);
        QCOMPARE(qSelect.size(), 0);
    }

    void rangeFilterEdits()
    {
        auto* f = new CTestDataFilter;
        f->SetColumns(Columns{{Var, {0, 1, 2}}, {6, {5, 5, 5}}});
        QSignalSpy qRows(f, &CDataFilter::SignalPropertyParameterChanged);

        // Out-of-order ends on a column without range add nothing.
        f->SetRangeFilter(Var, 5, 2);
        QVERIFY(f->GetRangeColumnIds().isEmpty());

        f->SetRangeFilter(Var, 0.5, 3);
        // The upper end may lie beyond the data: it is stored as 3 and not cut down to the largest
        // value, 2.
        QCOMPARE(f->GetRangeFilter(Var), qMakePair(0.5, 3.0));
        QCOMPARE(f->GetVisibleFlags(), Flags("011"));
        // The same range within the tolerance changes and re-runs nothing.
        QSignalSpy qVisible(f, VisibleChanged);
        qRows.clear();
        f->SetRangeFilter(Var, 0.5 * (1 + 1e-13), 3);
        // Listing every sample filters nothing out, so this must stay as silent as the two
        // near-equal ranges around it.
        f->SetIncludedSamples({0, 1, 2}, false);
        f->SetRangeFilter(Var, 0.5, 3 * (1 - 1e-13));
        QCOMPARE(qVisible.size(), 0);
        // Guards the test itself: if the factor were lost in rounding, the edit above would pass
        // the identical number and prove nothing about the tolerance.
        QVERIFY(!(0.5 * (1 + 1e-13) == 0.5));
        // The stored ends stay those of the first edit, so repeated near-equal edits can't make a
        // range drift.
        QCOMPARE(f->GetRangeFilter(Var), qMakePair(0.5, 3.0));
        // Zero compares absolutely.
        QVERIFY(CDataFilter::RangeEndsEqual(0.0, 1e-13));
        QVERIFY(!CDataFilter::RangeEndsEqual(0.0, 1e-11));
        // The difference is far below 1e-12, yet the ends count as different: between two non-zero
        // numbers the comparison is relative, and here one is twice the other.
        QVERIFY(!CDataFilter::RangeEndsEqual(1e-20, 2e-20));

        // Out-of-order ends on a column with a range remove it.
        f->SetRangeFilter(Var, 1, 0);
        QVERIFY(f->GetRangeColumnIds().isEmpty());
        QCOMPARE(f->GetVisibleFlags(), Flags("111"));

        // The whole set at once: out-of-order entries are dropped.
        f->SetRangeFilters({Var, 6, 7}, {QPointF(1, 2), QPointF(6, 5), QPointF(0, 0)});
        // Ids and points are paired by position. Column 6 goes because 6 > 5, while (0, 0) on
        // column 7 is a valid range of a single value and stays.
        QCOMPARE(f->GetRangeColumnIds(), (QVector<qint64>{Var, 7}));
        QCOMPARE(f->GetPropertyInt("RangeFiltering", -1), qint64(2));
        // Column 7 has no values: every sample fails it.
        QCOMPARE(f->GetVisibleFlags(), Flags("000"));

        // Value ranges ignore missing values; all missing gives (0, 1).
        QCOMPARE(f->GetValueRange(Var, false), qMakePair(0.0, 2.0));
        QCOMPARE(f->GetValueRange(7, false), qMakePair(0.0, 1.0));
        f->SetRangeFilters({}, {});
        // Narrows the visible samples to sample 2, whose value is 2. With true, GetValueRange
        // looks at visible samples alone and gives (2, 2); with false it gave (0, 2) above
        // although no sample was visible.
        f->SetIncludedSamples({2}, false);
        QCOMPARE(f->GetValueRange(Var, true), qMakePair(2.0, 2.0));
    }

    void selection()
    {
        auto* f = new CTestDataFilter;
        f->SetColumns(Columns{{Var, {0, 1, 2, 3}}});
        QSignalSpy qList(f, &CDataFilter::SignalSampleSelected);
        QSignalSpy qOne(f, &CDataFilter::SignalSampleSelectionChanged);

        // Indices out of range are ignored, but the signal carries the list.
        f->SelectSamples({2, 7, -3, 0}, 11);
        QCOMPARE(f->GetSelectedFlags(), Flags("1010"));
        QCOMPARE(qList.size(), 1);
        // A receiver gets the caller's list as it was passed, unsorted and with 7 and -3 still in
        // it, so it must check the bounds before using an index.
        QCOMPARE(qList[0][1].value<QVector<qint64>>(), (QVector<qint64>{2, 7, -3, 0}));
        // The second argument of SelectSamples comes back unchanged as the signal's last one.
        QCOMPARE(qList[0][2].toLongLong(), qint64(11));
        QCOMPARE(f->GetPropertyInt("SelectedSamples", -1), qint64(2));
        // The same selection again says nothing.
        f->SelectSamples({0, 2}, 12);
        QCOMPARE(qList.size(), 1);

        // Hide sample 3 and select it: the count stays, the signal comes.
        f->SetIncludedSamples({0, 1, 2}, false);
        f->SetSampleSelected(3, true, 5);
        // The row counts selected samples that are visible. The flag of hidden sample 3 does
        // change, which is why the signal comes even though the number doesn't move.
        QCOMPARE(f->GetPropertyInt("SelectedSamples", -1), qint64(2));
        QCOMPARE(qOne.size(), 1);
        QCOMPARE(qOne[0][1].toLongLong(), qint64(3));
        f->SetSampleSelected(3, false, 5);
        QCOMPARE(f->GetPropertyInt("SelectedSamples", -1), qint64(2));
        QCOMPARE(qOne.size(), 2);
        f->SetSampleSelected(1, true, 5);
        QCOMPARE(f->GetPropertyInt("SelectedSamples", -1), qint64(3));
        // The list is in ascending order, not in the order of selection: sample 1 was selected
        // last.
        QCOMPARE(f->GetSelectedSamples(), (QVector<qint64>{0, 1, 2}));
        // Unchanged and out-of-range single samples are ignored.
        f->SetSampleSelected(1, true, 5);
        f->SetSampleSelected(4, true, 5);
        f->SetSampleSelected(-2, true, 5);
        // The three signals are sample 3 on, sample 3 off and sample 1 on.
        QCOMPARE(qOne.size(), 3);

        // All samples: the count is the number of visible samples, or 0.
        f->SetSampleSelected(-1, true, 6);
        // Selecting all also sets the flag of hidden sample 3, so four flags are set while the
        // count says 3.
        QCOMPARE(f->GetSelectedFlags(), Flags("1111"));
        QCOMPARE(f->GetPropertyInt("SelectedSamples", -1), qint64(3));
        QCOMPARE(qOne.last()[1].toLongLong(), qint64(-1));
        f->SetSampleSelected(-1, true, 6);
        QCOMPARE(qOne.size(), 4);
        f->SetSampleSelected(-1, false, 6);
        QCOMPARE(f->GetPropertyInt("SelectedSamples", -1), qint64(0));

        // "Show only selected", as the tables do it.
        f->SelectSamples({1, 2}, -1);
        // The selection must be read before it is cleared. The other way round an empty list would
        // be passed, which lifts the restriction and shows all four samples instead of 1 and 2.
        f->SetIncludedSamples(f->GetSelectedSamples(), false);
        f->SetSampleSelected(-1, false, -1);
        QCOMPARE(f->GetVisibleFlags(), Flags("0110"));
        QVERIFY(f->GetSelectedSamples().isEmpty());
    }

    void propertyButtons()
    {
        // Stands in for the dialogs: m_qAsked records each request and m_qRangeAnswers holds the
        // prepared answers. A request with no answer waiting acts as a cancelled dialog.
        CScriptedAnalysisDialogs qDialogs;
        auto* f = new CTestDataFilter;
        f->SetColumns(Columns{{Var, {0, 1, 2}}});
        QSignalSpy qVisible(f, VisibleChanged);

        // "Excluded Samples" with nothing excluded does nothing.
        f->TriggerPropertyAction("ExcludedSamples");
        QCOMPARE(qVisible.size(), 0);
        f->SetIncludedSamples({1}, false);
        f->TriggerPropertyAction("ExcludedSamples");
        // The button lifts the restriction by emptying the list, which brings samples 0 and 2
        // back.
        QVERIFY(f->GetIncludedSamples().isEmpty());
        QCOMPARE(LastVisibleChange(qVisible), (QVector<qint64>{0, 2}));
        QCOMPARE(f->GetPropertyInt("ExcludedSamples", -1), qint64(0));

        // "Range Filtering": cancelled, accepted unchanged, accepted changed.
        f->SetRangeFilter(Var, 0, 1);
        qVisible.clear();
        f->TriggerPropertyAction("RangeFiltering");
        QCOMPARE(qDialogs.m_qAsked.last(), QString("ranges|%1|%2").arg(f->GetId()).arg(Var));
        // The upper end differs from 1 by 1e-14, which is within the tolerance, so accepting it
        // must leave the stored 1.0 as it is.
        qDialogs.m_qRangeAnswers << qMakePair(QVector<qint64>{Var}, QVector<QPointF>{QPointF(0, 1 + 1e-14)});
        f->TriggerPropertyAction("RangeFiltering");
        QCOMPARE(f->GetRangeFilter(Var), qMakePair(0.0, 1.0));
        qDialogs.m_qRangeAnswers << qMakePair(QVector<qint64>{Var}, QVector<QPointF>{QPointF(1.5, 2)});
        f->TriggerPropertyAction("RangeFiltering");
        QCOMPARE(f->GetRangeFilter(Var), qMakePair(1.5, 2.0));
        // Of the values 0, 1 and 2 just the last lies within 1.5 to 2.
        QCOMPARE(f->GetVisibleFlags(), Flags("001"));
        // A dialog that leaves the column without range removes it.
        qDialogs.m_qRangeAnswers << qMakePair(QVector<qint64>{Var}, QVector<QPointF>{QPointF(1, 0)});
        f->TriggerPropertyAction("RangeFiltering");
        QVERIFY(f->GetRangeColumnIds().isEmpty());
        // One request for each press of "RangeFiltering", the cancelled one included; the
        // "ExcludedSamples" presses ask nothing.
        QCOMPARE(qDialogs.m_qAsked.size(), 4);
    }

    void pickedPoint()
    {
        auto* f = new CTestDataFilter;
        f->SetProperty(CDataProperty("Plane", "Origin", "Origin", 0, QString()));
        f->SetProperty(CDataProperty("Plane", "Offset", "Offset", 0, QString()));
        QSignalSpy qPick(f, &CDataFilter::SignalMouseClickReceiver);
        QSignalSpy qRows(f, &CDataFilter::SignalPropertyParameterChanged);

        // With -1 the whole point is stored as a vector. An index from 0 selects one coordinate:
        // below, 2 takes 3.5 out of (1, 2, 3.5) and stores it as a number.
        f->AskForPick("Origin", -1);
        // The cast gives both sides the same type, which QCOMPARE needs, and compares the address
        // of the receiver part of the filter.
        QCOMPARE(qPick.last()[0].value<IMouseClickReceiver*>(), static_cast<IMouseClickReceiver*>(f));
        f->ReceiveMouseClick(DVector3D(1, 2, 3));
        QCOMPARE(f->GetPropertyDVector3D("Origin", DVector3D()), DVector3D(1, 2, 3));
        // The null receiver ends the pick mode; without it the sender of the clicks would keep
        // this filter as its target.
        QVERIFY(!qPick.last()[0].value<IMouseClickReceiver*>());
        QCOMPARE(qRows.last()[1].toString(), QString("Origin"));

        f->AskForPick("Offset", 2);
        f->ReceiveMouseClick(DVector3D(1, 2, 3.5));
        QCOMPARE(f->GetPropertyDouble("Offset", 0), 3.5);
        QVERIFY(f->GetPickProperty().isEmpty());

        // A point with no property waiting still ends the pick mode.
        const int nRows = qRows.size();
        f->ReceiveMouseClick(DVector3D(7, 7, 7));
        QCOMPARE(qRows.size(), nRows);
        // Two signals for each of the two picks, one to start and one to end, plus the ending one
        // for the stray point.
        QCOMPARE(qPick.size(), 5);
        QVERIFY(!qPick.last()[0].value<IMouseClickReceiver*>());
    }

    // A filter made while the main window is there asks it for the pick.
    void pickRequestsReachTheMainWindow()
    {
        CPickWindow qWindow;
        // Registration has to come before the filter is constructed, since the filter looks for
        // the window while it is being made.
        CWidgetManager::Instance()->RegisterWidget(&qWindow, 1);
        auto* f = new CTestDataFilter;
        f->SetProperty(CDataProperty("Plane", "Origin", "Origin", 0, QString()));
        f->AskForPick("Origin", -1);
        f->ReceiveMouseClick(DVector3D(0, 0, 1));
        CWidgetManager::Instance()->CloseAll(false);
        QCOMPARE(qWindow.m_qReceivers, (QList<IMouseClickReceiver*>{f, nullptr}));
    }

    void namesAndTexts()
    {
        auto* pSimulation = new CTestSimulation;
        pSimulation->SetName("Wing");
        const qint64 nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
        auto* f = new CTestDataFilter(0, nSimulation, 1, -1);
        auto* pSelectable = new CTestSelectable(16, nSimulation, 1, -1);
        pSelectable->SetColumnText(0, "Block 1");
        pSelectable->SetColumnText(1, "K=3");
        // Column -16 is the negated type number of the selectable, and its values are selectable
        // ids stored as doubles. The first names pSelectable, whose column texts are joined to
        // "Block 1 K=3"; 123456 names none and reads "-".
        f->SetColumns(Columns{{Var, {0.123456789, 999999}}, {-16, {double(pSelectable->GetId()), 123456}}});

        QCOMPARE(f->GetName(), QString("Computational Line: Wing"));
        QCOMPARE(f->GetPropertyString("TypeText", ""), QString("Computational Line"));
        QCOMPARE(f->GetValueText(0, Var), QString("0.123457"));
        QCOMPARE(f->GetValueText(1, Var), QString("-"));
        QCOMPARE(f->GetValueText(0, CDataFilter::FilterTypeColumn), QString("Computational Line"));
        QCOMPARE(f->GetValueTexts(-16, false), (QStringList{"Block 1 K=3", "-"}));
        // The list form gives the type number as text, while GetValueText above gives the type's
        // name for the same column.
        QCOMPARE(f->GetValueTexts(CDataFilter::FilterTypeColumn, false), (QStringList{"0", "0"}));
        QCOMPARE(f->GetPlottableColumnIds(), (QList<qint64>{Var}));
        // Here 999999 is a column id; it is unrelated to the 999999 that marks a missing value in
        // the data.
        QCOMPARE(f->GetTextColumnIds(), (QList<qint64>{999999, -16}));
        QCOMPARE(CDataFilter::TypeName(7), QString());
        QCOMPARE(CDataFilter::TypeName(12), QString("-"));

        // A name set by hand replaces the one put together from the type text and the simulation's
        // name.
        f->SetPropertyString("Name", "Upper surface");
        QCOMPARE(f->GetName(), QString("Upper surface"));
        CSelectableManager::Instance()->UnregisterSelectable(pSelectable, true);
        CSimulationManager::Instance()->DiscardSimulation(nSimulation);
        QCOMPARE(CTestDataFilter(7, nSimulation, 1, -1, false).GetName(), QString());
    }

    // The last use removes the filter; the main selectable of its item going
    // removes it too, other selectables do not.
    void filterLeavesWithItsUsesOrItsItem()
    {
        CDataFilterManager* pManager = CDataFilterManager::Instance();
        auto* f = new CTestDataFilter;
        // The id is kept aside because the pointer must not be used once the last release has
        // removed the filter.
        const qint64 nId = f->GetId();
        f->AddUse();
        f->AddUse();
        f->ReleaseUse();
        QCOMPARE(pManager->GetFilter(nId), f);
        f->ReleaseUse();
        QVERIFY(!pManager->GetFilter(nId));
        auto* g = new CTestDataFilter;
        g->ReleaseUse();
        QCOMPARE(g->GetUseCount(), qint64(-1));

        // The filter belongs to the item given by 3, 1 and 8 together. pElsewhere is a main
        // selectable too but has 2 in the middle, so its removal must not touch h.
        auto* h = new CTestDataFilter(0, 3, 1, 8);
        const qint64 nH = h->GetId();
        auto* pOther = new CTestSelectable(256, 3, 1, 8);
        auto* pMain = new CTestSelectable(256, 3, 1, 8);
        pMain->SetMainSelectable(true);
        auto* pElsewhere = new CTestSelectable(256, 3, 2, 8);
        pElsewhere->SetMainSelectable(true);
        CSelectableManager::Instance()->UnregisterSelectable(pOther, true);
        CSelectableManager::Instance()->UnregisterSelectable(pElsewhere, true);
        QCOMPARE(pManager->GetFilter(nH), h);
        // Set up just before the decisive removal, so the one signal counted belongs to h and not
        // to the filter removed earlier.
        QSignalSpy qDeleted(pManager, &CDataFilterManager::SignalDataFilterDeleted);
        CSelectableManager::Instance()->UnregisterSelectable(pMain, true);
        QVERIFY(!pManager->GetFilter(nH));
        QCOMPARE(qDeleted.size(), 1);
        // Carries out pending deleteLater calls now, so that they don't run in the middle of a
        // later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Colour and name rows of the filter reach the data sources that draw
    // from it; every row change is announced through the manager.
    void colourAndNameReachDataSources()
    {
        auto* f = new CTestDataFilter;
        auto* pItem = new CTestAnalyzeItem;
        pItem->AddDataSource(CDataSource(pItem->GetId(), f->GetId()));
        // The -1 ties this source to no filter; it checks that the name goes to the matching
        // sources and not to every source of the item.
        pItem->AddDataSource(CDataSource(pItem->GetId(), -1));
        QSignalSpy qRelay(CDataFilterManager::Instance(), &CDataFilterManager::SignalPropertyParameterChanged);
        f->SetPropertyString("Color", "#123456");
        f->SetPropertyString("Name", "Cut A");
        QCOMPARE(pItem->GetDataSource(0)->GetPropertyString("Color", ""), QString("#123456"));
        QCOMPARE(pItem->GetDataSource(0)->GetPropertyString("Name", ""), QString("Cut A"));
        QCOMPARE(pItem->GetDataSource(1)->GetPropertyString("Name", ""), QString());
        QCOMPARE(qRelay.size(), 2);
        QCOMPARE(qRelay[1][1].toString(), QString("Name"));
    }

    // The base state of three samples: sample 0 selected, sample 2 left out
    // of the included list, a range on the variable that hides sample 1.
    void baseStateBytes()
    {
        auto* f = new CTestDataFilter;
        f->SetColumns(Columns{{Var, {1, 2, 3}}});
        f->SelectSamples({0}, -1);
        f->SetIncludedSamples({0, 1}, false);
        f->SetRangeFilter(Var, 0.5, 1.5);
        // The qualified call bypasses the virtual one, so bytes added by the derived kind can't
        // get into the comparison.
        const QByteArray qState = f->CDataFilter::SaveState();
        QDataStream s(qState);
        QByteArray qPack;
        s >> qPack;
        // QDataStream writes a QByteArray as a four-byte length followed by its data; skipping 4 +
        // size bytes leaves the part after the property pack.
        const QByteArray qTail = qState.mid(4 + qPack.size());
        // Pins the byte layout, so any change of order or width shows up here. Numbers are
        // big-endian, lists start with a four-byte count and flags take one byte: "010000" is
        // sample 0 alone. The doubles 3fe0... and 3ff8... are 0.5 and 1.5.
        const QString sExpected = QString("ffffffffffffffff") +  // save index
                                  QString("%1").arg(f->GetKeyNumber(), 16, 16, QChar('0')) +
                                  QString("0000000000000003"      // samples
                                          "00000003" "010000"     // selected
                                          "00000003" "010000"     // visible
                                          "00000000"              // tags
                                          "00000002" "0000000000000000" "0000000000000001" // included
                                          "00000001" "0000000000000005"                    // range columns
                                          "00000001" "3fe0000000000000" "3ff8000000000000"); // ranges
        QCOMPARE(QString(qTail.toHex()), sExpected);

        // Read back into a fresh filter of the kind.
        auto* g = new CTestDataFilter;
        g->AddUse();
        // Here the virtual SaveState is used, so the state includes whatever the kind adds to the
        // base bytes and the restore has to read that as well.
        QVERIFY(g->RestoreState(f->SaveState(), 1.7));
        QCOMPARE(g->GetKeyNumber(), f->GetKeyNumber());
        QVERIFY(g->MatchesKey(f->SaveToByteArray()));
        // The use taken before the restore is not carried over; the count is back at 0.
        QCOMPARE(g->GetUseCount(), qint64(0));
        QCOMPARE(g->GetVisibleFlags(), Flags("100"));
        QCOMPARE(g->GetSelectedFlags(), Flags("100"));
        QCOMPARE(g->GetIncludedSamples(), (QVector<qint64>{0, 1}));
        QCOMPARE(g->GetRangeFilter(Var), qMakePair(0.5, 1.5));
        QCOMPARE(Counts(*g), Counts(*f));
        // The key names the kind: another type code never matches.
        QVERIFY(!CTestDataFilter(0, -1, -1, -1, false).MatchesKey(f->SaveToByteArray()));
    }

    // Damaged state bytes fail the restore instead of allocating what a
    // count claims.
    void damagedStateBytes_data()
    {
        // The index of the list whose count is falsified, in the order in which the state stores
        // its six lists.
        QTest::addColumn<int>("nField");
        QTest::addColumn<quint32>("nCount");
        QTest::newRow("selected flags") << 0 << quint32(0x7fffffff);
        QTest::newRow("visible flags") << 1 << quint32(0xffffffff);
        QTest::newRow("tags") << 2 << quint32(0x10000000);
        // At eight bytes an entry, 0x20000000 entries come to 2^32 bytes, which is 0 in 32-bit
        // arithmetic. A size check must therefore divide or calculate in 64 bits, or this count
        // would seem to fit.
        QTest::newRow("included samples") << 3 << quint32(0x20000000);
        QTest::newRow("range columns") << 4 << quint32(0x7ffffff0);
        QTest::newRow("ranges") << 5 << quint32(0x7ffffff0);
        // This list is complete for its own count and fails for another reason: two flags can't
        // describe three samples.
        QTest::newRow("fewer flags than samples") << 0 << quint32(2);
    }
    void damagedStateBytes()
    {
        QFETCH(int, nField);
        QFETCH(quint32, nCount);
        auto* f = new CTestDataFilter;
        QByteArray qState;
        {
            QDataStream s(&qState, QIODevice::WriteOnly);
            // The head must follow the layout checked in baseStateBytes: pack, save index, key
            // number, number of samples. Otherwise the restore would fail for the wrong reason.
            s << f->CDataPropertyPack::Serialize() << qint64(-1) << qint64(7) << qint64(3);
            // Every list complete as written; only the one count is wrong.
            for (int i = 0; i < 6; ++i) {
                // A small false count is matched by that many entries, a huge one by the normal
                // number. For field 0, count 2 writes two flags, whereas 0x7fffffff writes three
                // flags under a count that claims two billion. The other lists have three flags or
                // one entry.
                const quint32 nWritten = i == nField && nCount < 16 ? nCount : (i < 2 ? 3 : 1);
                s << (i == nField ? nCount : nWritten);
                for (quint32 n = 0; n < nWritten; ++n) {
                    if (i < 2)
                        s << qint8(0);
                    else if (i < 5)
                        s << qint64(n);
                    else
                        s << 0.0 << 1.0;
                }
            }
        }
        QVERIFY(!f->CDataFilter::RestoreState(qState, 1.7));
        QVERIFY(!f->CDataFilter::RestoreState("not a state at all", 1.7));
        QVERIFY(!f->CDataFilter::RestoreState(QByteArray(), 1.7));
        // The state names three samples ahead of its lists, but a failed restore must not leave
        // that number behind in the filter.
        QCOMPARE(f->GetSampleCount(), qint64(0));
    }
};

// CPickWindow is a widget and needs the QApplication that this macro creates when Qt Widgets is in
// use. The moc include after it is required because classes with Q_OBJECT are defined in this
// source file.
QTEST_MAIN(TestDataFilter)
#include "tst_datafilter.moc"
