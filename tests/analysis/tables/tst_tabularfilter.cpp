// The filter over a solver log table: its columns, values and texts, the
// filtering counts, the column keys that follow a column's name, its state
// bytes, and tables that are short, ragged or gone.
#include "analysis/tables/tabulardatafilter.h"
#include "simulation/simulationmanager.h"
#include "support/testanalysis.h"
#include "support/testlogitem.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QtTest>

namespace {

using namespace TestAnalysis;
// The simulation, the selectable and the removal in cleanup all use this one view id, so a change
// here moves them together.
constexpr qint64 g_nTabularView = 41;

// Rows of texts; a cell that reads as a number gives its value.
SLogFileData LogTable(const QStringList& qNames, const QVector<QStringList>& qRows)
{
    SLogFileData s;
    s.m_bValid = true;
    s.m_qColumnNames = qNames;
    // Every column starts valid, and one unreadable cell is enough to turn it off for good.
    s.m_qColumnValid = QVector<bool>(qNames.size(), true);
    for (const QStringList& qRow : qRows) {
        QVector<double> qValues;
        for (int c = 0; c < qRow.size(); ++c) {
            bool bRead = false;
            const double d = qRow[c].toDouble(&bRead);
            // 999999 is the number for a missing value. The text is kept beside it, so "x" gives
            // the value 999999 and still the text "x".
            qValues << (bRead ? d : 999999.0);
            // A row may have more cells than there are names; the size check keeps such a cell
            // from writing past the flags.
            if (!bRead && c < s.m_qColumnValid.size())
                s.m_qColumnValid[c] = false;
        }
        s.m_qRowTexts << qRow;
        s.m_qRowValues << qValues;
    }
    return s;
}

} // namespace

class TestTabularFilter : public QObject
{
    Q_OBJECT

private:
    qint64 m_nSimulationId = -1;
    // Tests swap m_sTable through this pointer while a filter is alive, to see how it copes with a
    // changed table.
    CTestLogItem* m_pLog = nullptr;
    qint64 m_nSelectableId = -1;

    CTabularDataFilter* NewFilter() { return new CTabularDataFilter(m_nSelectableId); }

private slots:
    // QtTest runs this before each test function, so a table changed by one test never reaches the
    // next. The order matters: the selectable needs the ids that AddSimulation and AddItem return.
    void init()
    {
        auto* pSimulation = new CTestSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(pSimulation, g_nTabularView);
        m_pLog = new CTestLogItem;
        m_pLog->SetString("FileName", "/tmp/solver.log", QString());
        m_pLog->m_sTable = LogTable({"Iteration", "Residual"}, {{"1", "0.5"},
                                                                {"2", "20"},
                                                                {"3", "x"},
                                                                {"4", "3"},
                                                                {"5", "4"}});
        const qint64 nItemId = pSimulation->AddItem(m_pLog);
        m_nSelectableId = (new CTestSelectable(32, m_nSimulationId, g_nTabularView, nItemId))->GetId();
    }
    void cleanup()
    {
        ClearRegistries();
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, g_nTabularView);
        // Objects given to deleteLater would otherwise wait for an event loop; this deletes them
        // before the next init builds its fixture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void columnsValuesAndTexts()
    {
        CTabularDataFilter* f = NewFilter();
        QCOMPARE(f->GetType(), 6);
        QCOMPARE(f->GetSampleCount(), qint64(5));
        QCOMPARE(f->GetColumnIds(), QList<qint64>({-17, 0, 1, 999999}));
        QCOMPARE(f->GetColumnNames(), QStringList({"Line #", "Iteration", "Residual", "Filter Type"}));
        QCOMPARE(f->GetPropertyString("FileName", QString()), QString("/tmp/solver.log"));
        // Samples count from 0 but the line column from 1, so sample 0 reads 1.
        QCOMPARE(f->GetValue(0, -17), 1.0);
        QCOMPARE(f->GetValueText(0, -17), QString("1"));
        // As a column id, 999999 is the filter type: its value equals GetType(), while its text is
        // only a dash.
        QCOMPARE(f->GetValue(3, 999999), 6.0);
        QCOMPARE(f->GetValueText(3, 999999), QString("-"));
        QCOMPARE(f->GetValue(1, 1), 20.0);
        QCOMPARE(f->GetValueText(2, 1), QString("x"));
        QVERIFY(f->IsPlottableColumn(0));
        QVERIFY(!f->IsPlottableColumn(1));
        QVERIFY(!f->IsPlottableColumn(-17));

        // Sample 3 is left out. The range 2 to 4 includes both ends, so with the last argument
        // true Iteration gives 3 and 5, without the 4.
        f->SetIncludedSamples({0, 1, 2, 4}, false);
        QCOMPARE(f->GetValuesInRange(0, qMakePair(2, 4), true), QVector<double>({3, 5}));
        QCOMPARE(f->GetValueTextsInRange(0, qMakePair(2, 4), true), QStringList({"3", "5"}));
    }

    // The range drops missing values too; the counts tell excluded from filtered.
    void rangeFilterCounts()
    {
        CTabularDataFilter* f = NewFilter();
        f->SetIncludedSamples({0, 1, 2, 3}, false);
        f->SetRangeFilter(1, 0.0, 10.0);
        // Only sample 4 is excluded. Of the others, 20 is out of range and "x" is missing, so
        // samples 0 and 3 remain. The filtered count is 3 because it takes in the excluded sample
        // 4 too, although its value 4 lies within the range.
        QCOMPARE(f->GetPropertyInt("ExcludedSamples", -1), qint64(1));
        QCOMPARE(f->GetPropertyInt("FilteredSamples", -1), qint64(3));
        QCOMPARE(f->GetPropertyInt("RemainingSamples", -1), qint64(2));
        QCOMPARE(f->GetSelectedSamples(), QVector<qint64>());
        QVERIFY(f->IsSampleVisible(0) && f->IsSampleVisible(3));
        QVERIFY(!f->IsSampleVisible(1) && !f->IsSampleVisible(2) && !f->IsSampleVisible(4));
    }

    // Columns are found by name: after a move at their new place, gone -1.
    void keysAndStateFollowNames()
    {
        CTabularDataFilter* f = NewFilter();
        const QByteArray qResidual = f->GetColumnKey(1);
        const QByteArray qIteration = f->GetColumnKey(0);
        QCOMPARE(f->FindColumnByKey(f->GetColumnKey(-17)), qint64(-17));
        f->SetRangeFilter(1, 0.0, 10.0);
        f->SetRangeFilter(0, 2.0, 4.0);
        const QByteArray qState = f->SaveState();

        // The filter is not reloaded here: the key lookup goes by the names the table has now.
        m_pLog->m_sTable = LogTable({"Time", "Residual"}, {{"0.1", "1"}, {"0.2", "2"}});
        QCOMPARE(f->FindColumnByKey(qResidual), qint64(1));
        QCOMPARE(f->FindColumnByKey(qIteration), qint64(-1));
        m_pLog->m_sTable = LogTable({"Residual", "Time", "Iteration"}, {{"1", "0.1", "7"}});
        QCOMPARE(f->FindColumnByKey(qResidual), qint64(0));

        auto* g = new CTabularDataFilter(f->GetViewId(), f->GetSimulationId(), f->GetItemId());
        QVERIFY(g->RestoreState(qState, 1.7));
        // The ranges were saved for columns 1 and 0. Residual is now column 0 and Iteration column
        // 2, so both ranges move with their names.
        QCOMPARE(g->GetRangeColumnIds(), QVector<qint64>({0, 2}));
        QCOMPARE(g->GetSampleCount(), qint64(1));
        m_pLog->m_sTable = LogTable({"Residual"}, {{"1"}});
        // A second restore replaces the ranges of the first. The one for Iteration finds no column
        // and is dropped, yet the restore still succeeds; only the cut-off bytes below make it
        // fail.
        QVERIFY(g->RestoreState(qState, 1.7));
        QCOMPARE(g->GetRangeColumnIds(), QVector<qint64>({0}));
        QVERIFY(!g->RestoreState(qState.left(9), 1.7));
    }

    // Ragged rows, an empty table and a lost item read as missing.
    void badTables()
    {
        m_pLog->m_sTable = LogTable({"A", "B", "C"}, {{"1", "2", "3"}, {"4"}});
        CTabularDataFilter* f = NewFilter();
        // GetValuesInRange takes the column first, GetValue the sample first. The second row has
        // no cell in column 2 and reads as missing, but keeps its place in the list.
        QCOMPARE(f->GetValuesInRange(2, qMakePair(0, 1), false), QVector<double>({3, 999999}));
        // A range that runs past the last row is cut to the two rows there are, not padded.
        QCOMPARE(f->GetValueTextsInRange(2, qMakePair(0, 5), false), QStringList({"3", "-"}));
        QCOMPARE(f->GetValue(7, 0), 999999.0);
        QCOMPARE(f->GetValue(0, 9), 999999.0);
        QCOMPARE(f->GetValueText(-1, 0), QString("-"));
        // An unknown column gives an empty list here, where GetValue gives the missing number.
        QCOMPARE(f->GetValuesInRange(-1, qMakePair(0, 1), false), QVector<double>());

        m_pLog->m_sTable = LogTable({"A"}, {});
        f->ReloadSamples();
        QCOMPARE(f->GetSampleCount(), qint64(0));
        QCOMPARE(f->GetValues(0, false), QVector<double>());

        // No log item has this id, so only the two columns that need no table are left.
        auto* pLost = new CTabularDataFilter(g_nTabularView, m_nSimulationId, 9999);
        QCOMPARE(pLost->GetColumnIds(), QList<qint64>({-17, 999999}));
        QCOMPARE(pLost->GetColumnName(0), QString());
        QCOMPARE(pLost->GetValue(0, 0), 999999.0);
        QCOMPARE(pLost->GetPropertyString("ItemName", QString()), QString());
    }
};

// The class is declared in a .cpp file, so the moc include has to follow it here for its slots to
// be found and linked.
QTEST_MAIN(TestTabularFilter)
#include "tst_tabularfilter.moc"
