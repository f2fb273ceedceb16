// Table items: the column model and its rows, the widget's cells, number
// texts, selection in both directions, hidden samples, "Show only selected",
// a falling column count, and the work table that mirrors a chart.
#include "analysis/scatter2ditem.h"
#include "analysis/tables/tableitem.h"
#include "analysis/tables/tableitemwidget.h"
#include "analysis/tables/worktableitem.h"
#include "mainwindow/tablewidget.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"

#include <QHeaderView>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

using namespace TestAnalysis;
using Columns = QMap<qint64, QVector<double>>;

CTestDataFilter* NewFilter(const Columns& qColumns, int nType = 7, qint64 nSimulation = 1)
{
    auto* p = new CTestDataFilter(nType, nSimulation);
    p->SetColumns(qColumns);
    return p;
}

CTableItem* NewTable()
{
    return static_cast<CTableItem*>(Items()->CreateItem(0));
}

CTableItemWidget* LoadedWidget(CTableItem* pItem, int nPlace = 0)
{
    auto* p = static_cast<CTableItemWidget*>(pItem->GetWidget(nPlace));
    pItem->EnsureWidgetLoaded(nPlace);
    return p;
}

// The samples whose rows are selected in the widget, per data source.
QVector<qint64> SelectedSamples(const CTableItemWidget* pWidget, int nSource)
{
    QVector<qint64> q;
    const auto& qRows = pWidget->GetRowCache().value(nSource);
    for (int s = 0; s < qRows.size(); ++s)
        if (qRows[s].size() > 1 && qRows[s][1]->isSelected())
            q << s;
    return q;
}

// The texts of a source's column c, in sample order.
QStringList ColumnTexts(const CTableItemWidget* pWidget, int nSource, int c)
{
    QStringList q;
    for (const auto& qRow : pWidget->GetRowCache().value(nSource))
        q << (c < qRow.size() ? qRow[c]->text() : QStringLiteral("<none>"));
    return q;
}

} // namespace

class TestTableItem : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ClearRegistries(); }

    void numberTexts_data()
    {
        QTest::addColumn<double>("dValue");
        QTest::addColumn<int>("nFormat");
        QTest::addColumn<QString>("sText");
        QTest::newRow("whole") << 3.0 << 1 << "3";
        QTest::newRow("large whole") << 1e7 << 2 << "1e+07";
        QTest::newRow("numerical") << 2.5 << 1 << "2.50000";
        QTest::newRow("scientific") << 2.5 << 2 << "2.50000E+00";
        QTest::newRow("concise") << 2.5 << 0 << "2.5";
        QTest::newRow("missing") << 999999.0 << 1 << "-";
        QTest::newRow("nan") << std::nan("") << 2 << "NAN";
    }
    void numberTexts()
    {
        QFETCH(double, dValue);
        QFETCH(int, nFormat);
        QFETCH(QString, sText);
        QCOMPARE(CTableItemWidget::FormatNumber(dValue, CTableItemWidget::FormatCharacter(nFormat), 5), sText);
    }

    void columnsFollowTheLongestSource()
    {
        CTableItem* pItem = NewTable();
        QCOMPARE(pItem->GetColumnCount(), qint64(0));
        for (int c = 0; c < CTableItem::MaxColumnCount; ++c)
            QVERIFY(!pItem->GetProperty(QString("Column%1").arg(c)).GetBool("IsVisible", true));
        QCOMPARE(pItem->GetColumnCountRange(), qMakePair(1, 50));

        CTestDataFilter* f = NewFilter(Columns{{1, {1, 2}}, {2, {3, 4}}, {3, {5, 6}}, {4, {7, 8}}, {5, {9, 10}}});
        pItem->AddDataSource(SourceOn(pItem, f, {1, 2, 3}));
        pItem->AddDataSource(SourceOn(pItem, f, {5, 4, 3, 2, 1}));
        QCOMPARE(pItem->GetColumnCount(), qint64(5));
        for (int c = 0; c < 6; ++c) {
            const QString sRow = QString("Column%1").arg(c);
            QCOMPARE(pItem->GetProperty(sRow).GetBool("IsVisible", true), c < 5);
            QCOMPARE(pItem->GetDataSource(1)->GetProperty(sRow).GetBool("IsVisible", true), c < 5);
        }
        QCOMPARE(pItem->GetDataSource(0)->GetPropertyString("Column2", "?"), QString("Var3"));
        QCOMPARE(pItem->GetDataSource(0)->GetPropertyString("Column3", QString()), QString());
        QCOMPARE(pItem->GetDataSource(1)->GetPropertyString("Column3", "?"), QString("Var2"));

        // An own title wins; clearing it falls back to the first source that
        // names a variable, then to "Column <n>".
        CTableItemWidget* pWidget = LoadedWidget(pItem);
        pItem->SetPropertyString("Column1", "Mach");
        QCOMPARE(pItem->GetColumnTitle(1), QString("Mach"));
        QCOMPARE(pWidget->GetTable()->horizontalHeaderItem(2)->text(), QString("Mach"));
        QCOMPARE(pWidget->GetTable()->horizontalHeaderItem(1)->text(), QString("Var1"));
        pItem->SetPropertyString("Column1", QString());
        QCOMPARE(pItem->GetColumnTitle(1), QString("Var2"));
        pItem->GetDataSource(0)->SetVariableIds({1, 999999, 3}, 0);
        pItem->GetDataSource(1)->SetVariableIds({1}, 0);
        QCOMPARE(pItem->GetColumnTitle(1), QString("Column 2"));
    }

    void unifyAndUnknownActions()
    {
        CTableItem* pItem = NewTable();
        CTestDataFilter* a = NewFilter(Columns{{1, {1}}, {2, {2}}});
        CTestDataFilter* b = NewFilter(Columns{{1, {1}}, {2, {2}}});
        CTestDataFilter* other = NewFilter(Columns{{1, {1}}, {2, {2}}}, 0);
        pItem->AddDataSource(SourceOn(pItem, a, {2, 1}));
        pItem->AddDataSource(SourceOn(pItem, b, {1}));
        pItem->AddDataSource(SourceOn(pItem, other, {1}));
        pItem->TriggerDataSourceAction(0, "unifydata");
        QCOMPARE(pItem->GetDataSource(1)->m_qVariableIds.value(0), QVector<qint64>({1}));
        pItem->TriggerDataSourceAction(0, "UnifyData");
        QCOMPARE(pItem->GetDataSource(1)->m_qVariableIds.value(0), QVector<qint64>({2, 1}));
        QCOMPARE(pItem->GetDataSource(2)->m_qVariableIds.value(0), QVector<qint64>({1}));
    }

    // Values, texts and sort keys of the cells of two sources.
    void cellsOfTwoSources()
    {
        CTableItem* pItem = NewTable();
        CTestDataFilter* a = NewFilter(Columns{{1, {0.5, 999999, 3}}, {2, {1, 2, 3}}});
        CTestDataFilter* b = NewFilter(Columns{{1, {7}}});
        pItem->AddDataSource(SourceOn(pItem, a, {1, 2}));
        pItem->AddDataSource(SourceOn(pItem, b, {1}));
        pItem->SetPropertyString("Format", "1");
        pItem->SetPropertyString("Digits", "2");
        CTableItemWidget* pWidget = LoadedWidget(pItem);
        CTableWidget* pTable = pWidget->GetTable();
        QCOMPARE(pTable->columnCount(), 3);
        QCOMPARE(pTable->rowCount(), 4);
        QCOMPARE(ColumnTexts(pWidget, 0, 1), QStringList({"0.50", "-", "3"}));
        QCOMPARE(pWidget->GetRowCache()[0][1][1]->data(Qt::UserRole).toDouble(), 999999.0);
        // The shorter source shows what its filter gives for no column: the
        // filter type, as text.
        QCOMPARE(ColumnTexts(pWidget, 1, 2), QStringList({"7"}));
        QCOMPARE(pWidget->GetRowCache()[1][0][0]->text(), QString(QChar(0x25CF)));
        QVERIFY(!(pWidget->GetRowCache()[1][0][0]->flags() & Qt::ItemIsSelectable));

        // Sorting by value moves rows by number; the cache follows the cells.
        pTable->sortItems(1, Qt::DescendingOrder);
        QCOMPARE(pWidget->GetRowCache()[0][1][0]->row(), 0);
        QCOMPARE(pTable->item(3, 1)->text(), QString("0.50"));

        // Rebuilding the first source puts its rows after the second's.
        a->SetColumns(Columns{{1, {4, 5}}, {2, {1, 2}}});
        QCOMPARE(pTable->rowCount(), 3);
        QCOMPARE(ColumnTexts(pWidget, 0, 1), QStringList({"4", "5"}));
    }

    // A column of numbers with NaN among them sorts the numbers in order and
    // every NaN after them, clicked either way; sorting stays a strict order
    // (std::sort with NaN compared by < reads out of range on long columns).
    void nanSortsLast()
    {
        const int nRows = 10000;
        QVector<double> qValues(nRows);
        for (int j = 0; j < nRows; ++j)
            qValues[j] = j % 7 == 3 || j % 101 == 0 ? std::nan("") : double((j * 7919) % 10007) - 5000.0;
        const int nNan = int(std::count_if(qValues.cbegin(), qValues.cend(), [](double d) { return std::isnan(d); }));
        CTableItem* pItem = NewTable();
        pItem->AddDataSource(SourceOn(pItem, NewFilter(Columns{{1, qValues}}), {1}));
        CTableWidget* pTable = LoadedWidget(pItem)->GetTable();
        QCOMPARE(pTable->rowCount(), nRows);
        for (Qt::SortOrder eOrder : {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder}) {
            pTable->horizontalHeader()->setSortIndicator(1, eOrder);
            QCOMPARE(pTable->horizontalHeader()->sortIndicatorOrder(), eOrder);
            for (int r = 0; r < nRows; ++r) {
                const double d = pTable->item(r, 1)->data(Qt::UserRole).toDouble();
                if (r >= nRows - nNan) {
                    QVERIFY2(std::isnan(d), qPrintable(QString("row %1").arg(r)));
                    continue;
                }
                QVERIFY2(!std::isnan(d), qPrintable(QString("row %1").arg(r)));
                if (r > 0) {
                    const double dLast = pTable->item(r - 1, 1)->data(Qt::UserRole).toDouble();
                    QVERIFY2(eOrder == Qt::AscendingOrder ? dLast <= d : dLast >= d,
                             qPrintable(QString("row %1").arg(r)));
                }
            }
        }
    }

    void selectionBothWays()
    {
        CTableItem* pItem = NewTable();
        CTableItem* pOther = NewTable();
        CTestDataFilter* a = NewFilter(Columns{{1, {1, 2, 3, 4}}});
        CTestDataFilter* b = NewFilter(Columns{{1, {5, 6}}});
        for (CTableItem* p : {pItem, pOther}) {
            p->AddDataSource(SourceOn(p, a, {1}));
            p->AddDataSource(SourceOn(p, b, {1}));
        }
        CTableItemWidget* w0 = LoadedWidget(pItem, 0);
        CTableItemWidget* w1 = LoadedWidget(pItem, 1);
        CTableItemWidget* wOther = LoadedWidget(pOther, 0);

        // Rows chosen in one widget become the filters' selections; the
        // other widget of the item stays, other items follow.
        w0->GetRowCache()[0][1][1]->setSelected(true);
        w0->GetRowCache()[0][3][1]->setSelected(true);
        QCOMPARE(a->GetSelectedSamples(), QVector<qint64>({1, 3}));
        QCOMPARE(b->GetSelectedSamples(), QVector<qint64>());
        QCOMPARE(SelectedSamples(w1, 0), QVector<qint64>());
        QCOMPARE(SelectedSamples(wOther, 0), QVector<qint64>({1, 3}));

        // A list from a filter replaces the whole selection of the table.
        b->SelectSamples({0}, -1);
        QCOMPARE(SelectedSamples(w0, 0), QVector<qint64>());
        QCOMPARE(SelectedSamples(w0, 1), QVector<qint64>({0}));
        // A single sample touches its own row only.
        a->SetSampleSelected(2, true, -1);
        QCOMPARE(SelectedSamples(w0, 0), QVector<qint64>({2}));
        QCOMPARE(SelectedSamples(w0, 1), QVector<qint64>({0}));

        // A sample that stops remaining is hidden and leaves the selection.
        a->SetIncludedSamples({0, 1, 3}, false);
        QVERIFY(w0->GetTable()->isRowHidden(w0->GetRowCache()[0][2][0]->row()));
        QCOMPARE(SelectedSamples(w0, 0), QVector<qint64>());

        // "Show only selected": b keeps sample 0, a (nothing selected) none.
        // The list from b left a's own selection in a: clear it first.
        a->SetSampleSelected(-1, false, -1);
        CScriptedPrompt qPrompt;
        qPrompt.m_qMenuChoices << 3;
        w0->SlotCustomContextMenuRequested(QPoint());
        QCOMPARE(CTestAnalyzeItemWidget::Join(b->GetIncludedSamples()), QString("0"));
        QCOMPARE(CTestAnalyzeItemWidget::Join(a->GetIncludedSamples()), QString("-1"));
        QCOMPARE(a->GetSelectedSamples().size() + b->GetSelectedSamples().size(), 0);
        for (int s = 0; s < 4; ++s)
            QVERIFY(w0->GetTable()->isRowHidden(w0->GetRowCache()[0][s][0]->row()));
        QVERIFY(!w0->GetTable()->isRowHidden(w0->GetRowCache()[1][0][0]->row()));
    }

    // The widest source goes: the table drops columns, and no cached row
    // keeps a pointer to a deleted cell.
    void columnCountFalling()
    {
        CTableItem* pItem = NewTable();
        CTestDataFilter* a = NewFilter(Columns{{1, {1, 2}}, {2, {3, 4}}, {3, {5, 6}}});
        CTestDataFilter* b = NewFilter(Columns{{1, {7, 8}}});
        pItem->AddDataSource(SourceOn(pItem, b, {1}));
        pItem->AddDataSource(SourceOn(pItem, a, {1, 2, 3}));
        CTableItemWidget* pWidget = LoadedWidget(pItem);
        QCOMPARE(pWidget->GetTable()->columnCount(), 4);
        pItem->RemoveDataSource(1);
        QCOMPARE(pWidget->GetTable()->columnCount(), 2);
        for (const auto& qSource : pWidget->GetRowCache())
            for (const auto& qRow : qSource)
                QVERIFY(qRow.size() <= pWidget->GetTable()->columnCount());
        pItem->SetPropertyString("BackgroundColor", "#112233");
        pItem->SetPropertyString("ForegroundColor", "#445566");
        b->SetSampleSelected(1, true, -1);
        const auto& qRow = pWidget->GetRowCache()[0][1];
        QCOMPARE(qRow[0]->background().color(), QColor("#112233"));
        QCOMPARE(qRow[1]->foreground().color(), QColor("#445566"));
        QVERIFY(qRow[1]->isSelected());

        // Without any column the table holds no row.
        pItem->RemoveDataSource(0);
        QCOMPARE(pWidget->GetTable()->columnCount(), 0);
        QCOMPARE(pWidget->GetTable()->rowCount(), 0);
    }

    void workTableFollowsItsChart()
    {
        auto* pChart = static_cast<CScatter2DItem*>(Items()->CreateItem(4));
        QVector<CWorkTableItem*> qTables;
        for (CAnalyzeItem* p : Items()->GetItems())
            if (auto* pTable = qobject_cast<CWorkTableItem*>(p))
                qTables << pTable;
        QCOMPARE(qTables.size(), 1);
        CWorkTableItem* pTable = qTables.first();
        QCOMPARE(pTable->GetLinkedItemId(), pChart->GetId());
        QCOMPARE(pChart->GetLinkedItemId(), pTable->GetId());
        QCOMPARE(pTable->GetName(), "Work Table: " + pChart->GetTitle());
        QVERIFY(pTable->IsLinkedWorkTable());
        QVERIFY(pTable->GetSupportedDataFilterTypeList().isEmpty());

        CTestDataFilter* f = NewFilter(Columns{{1, {1, 2}}, {2, {3, 4}}});
        pChart->AddDataSource(SourceOn(pChart, f, {1, 2}));
        QCOMPARE(pTable->GetDataSourceCount(), 1);
        QCOMPARE(pTable->GetDataSourceFilterId(0), f->GetId());
        QCOMPARE(pTable->GetDataSource(0)->m_qVariableIds.value(0), QVector<qint64>({1, 2}));
        QCOMPARE(pTable->GetName(), "Work Table: " + pChart->GetTitle());

        pChart->SetPropertyString("YDigits", "3");
        QCOMPARE(pTable->GetPropertyInt("Digits", -1), qint64(3));
        pChart->SetPropertyString("YFormat", "2");
        pChart->SetPropertyString("XFormat", "1");
        QCOMPARE(pTable->GetPropertyInt("Format", -1), qint64(2));

        // The key finds this work table only through its chart's key.
        const QByteArray qKey = pTable->SaveToByteArray();
        QVERIFY(pTable->MatchesKey(qKey));
        auto* pOtherChart = static_cast<CScatter2DItem*>(Items()->CreateItem(4));
        const CAnalyzeItem* pOtherTable = Items()->GetItem(pOtherChart->GetLinkedItemId());
        QVERIFY(pOtherTable);
        QVERIFY(!pOtherTable->MatchesKey(qKey));
        QCOMPARE(Items()->FindItemByKey(qKey), pTable);

        pChart->RemoveDataSource(0);
        QCOMPARE(pTable->GetDataSourceCount(), 0);
        const qint64 nTableId = pTable->GetId();
        Items()->DeleteItem(pChart->GetId());
        FlushDeletes();
        QVERIFY(!Items()->GetItem(nTableId));
    }
};

QTEST_MAIN(TestTableItem)
#include "tst_tableitem.moc"
