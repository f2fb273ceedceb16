// The range-filter dialog: loading a filter's ranges, checking the typed
// rows on OK, adding columns through the data-source chooser and removing
// rows.

#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "docks/rangefilterdialog.h"
#include "support/scriptedprompt.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {
// A filter with the coordinate columns X, Y, Z and one variable (7).
class CRangeTestFilter : public CDataFilter
{
public:
    // Both lists go to the filter as given and may differ in length; loadsTheFilter relies on
    // that.
    CRangeTestFilter(const QVector<qint64>& qIds, const QVector<QPointF>& qRanges) : CDataFilter(0, -1, false)
    {
        SetRangeFilters(qIds, qRanges);
    }
    void ApplyFilters(qint64, bool) override {}
    QIcon GetColumnIcon(qint64) const override { return QIcon(); }
    double GetValue(int, qint64) const override { return MissingValue; }
    QVector<double> GetValuesInRange(qint64, QPair<int, int>, bool) const override { return {}; }
    QByteArray GetColumnKey(qint64) const override { return QByteArray(); }
    qint64 FindColumnByKey(const QByteArray&) const override { return -1; }
    // The chooser lists the columns in this order, so the tree row numbers used in
    // addFromTheChooser depend on it.
    QList<qint64> GetColumnIds() const override { return {-5, -6, -7, 7}; }
    QString GetColumnName(qint64 nId) const override
    {
        return nId == 7 ? QString("Pressure") : nId == -5 ? QString("X") : nId == -6 ? QString("Y") : QString("Z");
    }
    // Pressure has values from 2 to 5; the coordinates have none.
    QPair<double, double> GetValueRange(qint64 nId, bool bVisibleOnly) const override
    {
        m_qAsked << bVisibleOnly;
        return nId == 7 ? qMakePair(2.0, 5.0) : qMakePair(0.0, 1.0);
    }
    // Holds the visible-only flag of each range query. It is mutable because the query is a const
    // method.
    mutable QList<bool> m_qAsked;
};

QTableWidget* Table(CRangeFilterDialog& q)
{
    return q.findChild<QTableWidget*>("m_pRangeTable");
}

// Reads the shown text, not the stored ranges, so comparing it with GetRanges() separates unsaved
// edits from saved ones. All three cells of a row must exist.
QStringList TableRows(CRangeFilterDialog& q)
{
    QStringList qRows;
    for (int i = 0; i < Table(q)->rowCount(); ++i)
        qRows << QString("%1 %2 %3").arg(Table(q)->item(i, 0)->text(), Table(q)->item(i, 1)->text(),
                                        Table(q)->item(i, 2)->text());
    return qRows;
}

void Press(CRangeFilterDialog& q, const char* szName)
{
    q.findChild<QPushButton*>(szName)->click();
}
} // namespace

// Each test registers its own filter and gives the dialog only the id. The dialog has to find the
// filter through the manager.
class TestRangeFilterDialog : public QObject
{
    Q_OBJECT

    CRangeTestFilter* m_pFilter = nullptr;

    // To be called at most once per test: the pointer is overwritten, and cleanup removes only the
    // filter it points to. The id is read after registration.
    int Register(const QVector<qint64>& qIds, const QVector<QPointF>& qRanges)
    {
        m_pFilter = new CRangeTestFilter(qIds, qRanges);
        CDataFilterManager::Instance()->Register(m_pFilter);
        return int(m_pFilter->GetId());
    }

private slots:
    // Also runs when a check has failed halfway, so no filter stays registered for the next test.
    void cleanup()
    {
        if (m_pFilter)
            CDataFilterManager::Instance()->RemoveFilter(m_pFilter->GetId());
        m_pFilter = nullptr;
    }

    void loadsTheFilter()
    {
        // A column listed without a range carries none in the filter.
        CRangeFilterDialog q;
        QCOMPARE(q.windowTitle(), QString("Set Range Filter"));
        // Two ids but one range: X gets the range, Pressure has none and therefore no row. The
        // small limit is shown as 1e-07.
        q.SetDataFilter(Register({-5, 7}, {QPointF(-0.5, 1e-7)}));
        QCOMPARE(TableRows(q), (QStringList{"X -0.5 1e-07"}));
        // The name column is fixed; the limits can be edited.
        QVERIFY(!(Table(q)->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(Table(q)->item(0, 1)->flags() & Qt::ItemIsEditable);

        CRangeFilterDialog qNone;
        // No filter is registered under this id, so the dialog is rejected and stays empty.
        qNone.SetDataFilter(4711);
        QCOMPARE(qNone.result(), int(QDialog::Rejected));
        QCOMPARE(Table(qNone)->rowCount(), 0);
        Press(qNone, "m_pAddB"); // nothing to add from
        QCOMPARE(Table(qNone)->rowCount(), 0);
    }

    void okChecksEveryRow_data()
    {
        QTest::addColumn<QString>("sMin");
        QTest::addColumn<QString>("sMax");
        QTest::addColumn<bool>("bValid");
        QTest::addColumn<QPointF>("qStored");
        // Equal limits are allowed; only a minimum above the maximum is refused.
        QTest::newRow("equal") << "2" << "2" << true << QPointF(2, 2);
        // Spaces around a number and a capital E are accepted, so " 2.5E3 " is stored as 2500.
        QTest::newRow("exponent") << "1e3" << " 2.5E3 " << true << QPointF(1000, 2500);
        QTest::newRow("min above max") << "3" << "2" << false << QPointF();
        QTest::newRow("empty min") << "" << "2" << false << QPointF();
        QTest::newRow("empty max") << "1" << "" << false << QPointF();
        QTest::newRow("text") << "abc" << "2" << false << QPointF();
        // Numbers are read with a decimal point whatever the user's language, so "1,5" is not
        // taken as 1.5.
        QTest::newRow("decimal comma") << "1,5" << "2" << false << QPointF();
        // Qt converts "nan" and "inf" to double without an error, so a successful conversion is
        // not enough and the value must also be finite.
        QTest::newRow("not a number") << "nan" << "2" << false << QPointF();
        QTest::newRow("infinite") << "-inf" << "2" << false << QPointF();
    }
    void okChecksEveryRow()
    {
        QFETCH(QString, sMin);
        QFETCH(QString, sMax);
        QFETCH(bool, bValid);
        QFETCH(QPointF, qStored);
        CScriptedPrompt qPrompt;
        CRangeFilterDialog q;
        q.SetDataFilter(Register({7}, {QPointF(0, 1)}));
        Table(q)->item(0, 1)->setText(sMin);
        Table(q)->item(0, 2)->setText(sMax);
        Press(q, "m_pOKB");
        if (bValid) {
            QCOMPARE(q.result(), int(QDialog::Accepted));
            QVERIFY(qPrompt.m_qMessages.isEmpty());
            QCOMPARE(q.GetRanges(), QVector<QPointF>{qStored});
            QCOMPARE(q.GetParameterIds(), QVector<qint64>{7});
        } else {
            QVERIFY(q.result() != QDialog::Accepted);
            // The message names the column, which tells the user which row to correct, and the
            // dialog is not accepted.
            QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Invalid Range:Pressure: The entered range is not valid"});
        }
    }

    void invalidRowsAreReportedOneAtATime()
    {
        CScriptedPrompt qPrompt;
        CRangeFilterDialog q;
        q.SetDataFilter(Register({-5, -6, -7}, {QPointF(0, 1), QPointF(0, 1), QPointF(0, 1)}));
        // Only the first row is valid: -4 to 1. The second runs from 5 to 1 and the third has no
        // maximum. Checking stops at the first bad row, so Y is reported and Z has to wait for the
        // next press of OK.
        Table(q)->item(0, 1)->setText("-4");
        Table(q)->item(1, 1)->setText("5");
        Table(q)->item(2, 2)->setText("");
        Press(q, "m_pOKB");
        QCOMPARE(qPrompt.m_qMessages.last(), QString("C:Invalid Range:Y: The entered range is not valid"));
        QCOMPARE(q.GetRanges().first(), QPointF(-4, 1)); // the rows before it are stored
        Table(q)->item(1, 1)->setText("0.5");
        Press(q, "m_pOKB");
        QCOMPARE(qPrompt.m_qMessages.last(), QString("C:Invalid Range:Z: The entered range is not valid"));
        Table(q)->item(2, 2)->setText("9");
        Press(q, "m_pOKB");
        QCOMPARE(q.result(), int(QDialog::Accepted));
        // All three corrected rows are stored, with Z now running from 0 to 9.
        QCOMPARE(q.GetRanges(), (QVector<QPointF>{QPointF(-4, 1), QPointF(0.5, 1), QPointF(0, 9)}));
    }

    void emptyTableAccepts()
    {
        CRangeFilterDialog q;
        // Without rows there is nothing to check, so OK accepts and both lists stay empty.
        q.SetDataFilter(Register({}, {}));
        Press(q, "m_pOKB");
        QCOMPARE(q.result(), int(QDialog::Accepted));
        QVERIFY(q.GetParameterIds().isEmpty());
        QVERIFY(q.GetRanges().isEmpty());
    }

    // The chooser offers every column with the present ones ticked; new
    // picks are appended with their data range, present ones never doubled
    // or dropped, and unsaved edits give way to the stored values.
    void addFromTheChooser()
    {
        CScriptedPrompt qPrompt;
        CRangeFilterDialog q;
        q.SetDataFilter(Register({-6}, {QPointF(0, 1)}));
        // Typed but not confirmed with OK. Adding columns rebuilds the table from the stored
        // ranges, so the 77 gives way to 1 again.
        Table(q)->item(0, 2)->setText("77");
        QStringList qOffered;
        qPrompt.m_qDialogRunners << [&qOffered](QDialog& qDialog) {
            QTreeWidget* pTree = qDialog.findChild<QTreeWidget*>("m_pDataTree");
            for (int i = 0; i < pTree->topLevelItemCount(); ++i)
                qOffered << pTree->topLevelItem(i)->text(0) + (pTree->topLevelItem(i)->checkState(0) == Qt::Checked ? "+" : "");
            // Unticking a column that is already in the table must not remove it; the chooser only
            // adds.
            pTree->topLevelItem(1)->setCheckState(0, Qt::Unchecked); // Y, present
            // Pressure is ticked before X although it stands below it in the tree. The expected
            // ids -6, 7, -5 show that new columns are appended in the order of ticking.
            pTree->topLevelItem(3)->setCheckState(0, Qt::Checked);   // Pressure
            pTree->topLevelItem(0)->setCheckState(0, Qt::Checked);   // X
            qDialog.findChild<QPushButton*>("m_pOKB")->click();
            return qDialog.result();
        };
        Press(q, "m_pAddB");
        QCOMPARE(qPrompt.m_qMessages.first(), QString("R:CDataSourceDialog:Add Range-Filter Parameter(s) - 2"));
        QCOMPARE(qOffered, (QStringList{"X", "Y (1)+", "Z", "Pressure"}));
        QCOMPARE(q.GetParameterIds(), (QVector<qint64>{-6, 7, -5}));
        QCOMPARE(TableRows(q), (QStringList{"Y 0 1", "Pressure 2 5", "X 0 1"}));
        QVERIFY(!m_pFilter->m_qAsked.contains(false)); // data ranges of the visible samples

        // A cancelled chooser changes nothing.
        Press(q, "m_pAddB");
        QCOMPARE(q.GetParameterIds().size(), 3);
    }

    void removeSelectedRows()
    {
        CRangeFilterDialog q;
        // The maximum differs from row to row, so the rows that remain can be told apart by their
        // ranges as well as by their names.
        q.SetDataFilter(Register({-5, -6, -7, 7}, {QPointF(0, 1), QPointF(0, 2), QPointF(0, 3), QPointF(0, 4)}));
        Press(q, "m_pRemoveB"); // nothing selected
        QCOMPARE(Table(q)->rowCount(), 4);
        // Two cells of row 1 and one of row 3 are selected. Row 1 must be removed only once;
        // removing it twice would also take Z, which moves up into its place.
        Table(q)->item(1, 0)->setSelected(true);
        Table(q)->item(1, 2)->setSelected(true);
        Table(q)->item(3, 1)->setSelected(true);
        Press(q, "m_pRemoveB");
        // Ids and shown rows are both checked, since they have to stay in step after a removal.
        QCOMPARE(q.GetParameterIds(), (QVector<qint64>{-5, -7}));
        QCOMPARE(TableRows(q), (QStringList{"X 0 1", "Z 0 3"}));
    }
};

QTEST_MAIN(TestRangeFilterDialog)
#include "tst_rangefilterdialog.moc"
