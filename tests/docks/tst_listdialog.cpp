// The list dialog is answered through the prompt layer: a scripted answer
// reaches the caller, batch mode answers Cancel.

#include "core/batchprompt.h"
#include "docks/listdialog.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"

#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// The tests share one grid file, written before the first of them. Each test that opens a dialog
// through Run or a Select function first creates a prompt object, which answers the dialogs opened
// while it is in scope.
class TestListDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests and skips them if a check in here fails.
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_sGrid = m_qDir.filePath("grid.xyz");
        // Three zones of different sizes give the dialog three rows, numbered from 0, so the
        // scripted answer 2 means the third zone.
        QVERIFY(GridFixture::WritePlot3D(m_sGrid, {IVector3D(2, 2, 2), IVector3D(3, 2, 2), IVector3D(2, 3, 2)}));
    }

    void scriptedAnswerReachesTheCaller()
    {
        CScriptedPrompt qPrompt;
        QStringList qOffered;
        qPrompt.m_qDialogRunners << [&qOffered](QDialog& qDialog) {
            // The cast is unchecked and relies on SelectZoneGrid opening a CListDialog; the
            // message compared further down confirms the class name.
            auto& qList = static_cast<CListDialog&>(qDialog);
            qOffered << QString::number(qList.GetTable()->rowCount());
            // Writes the list that the OK button's slot would otherwise fill, then returns
            // Accepted in place of a click.
            qList.m_qSelectedRowList = {2};
            return int(QDialog::Accepted);
        };
        QCOMPARE(SelectZoneGrid(m_sGrid, IVector3D(0, 0, 0)), qint64(2));
        QCOMPARE(qOffered, QStringList{"3"});
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY2(qPrompt.m_qMessages[0].startsWith("R:CListDialog:"), qPrintable(qPrompt.m_qMessages[0]));

        // A prompt that gives no answer cancels, as the user's Cancel would.
        QCOMPARE(SelectZoneGrid(m_sGrid, IVector3D(0, 0, 0)), qint64(-1));
        // Cancel has two forms: -1 from SelectZoneGrid, where 0 is a zone, and an empty result
        // from SelectGridFromFile.
        QVERIFY(SelectGridFromFile(m_sGrid).isEmpty());
    }

    // The rows chosen beforehand are the rows OK reports (a row named twice
    // once, rows outside the table left out), each selected across both
    // columns, the last one given current.
    void chosenRowsAreWhatOKReports_data()
    {
        QTest::addColumn<QVector<qint64>>("qRows");
        QTest::addColumn<QVector<qint64>>("qReported");
        QTest::newRow("every row") << QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7} << QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("runs with gaps") << QVector<qint64>{0, 1, 2, 4, 5, 7} << QVector<qint64>{0, 1, 2, 4, 5, 7};
        QTest::newRow("one row") << QVector<qint64>{6} << QVector<qint64>{6};
        QTest::newRow("last row alone") << QVector<qint64>{1, 2, 7} << QVector<qint64>{1, 2, 7};
        QTest::newRow("falling") << QVector<qint64>{5, 4, 3} << QVector<qint64>{5, 4, 3};
        // The rows run from 0 to 7, so -1 and 8 drop out, and the second 4 adds nothing: 3, 4, 1,
        // 2, 5 and 0 remain.
        QTest::newRow("mixed, twice, outside")
            << QVector<qint64>{3, 4, -1, 1, 2, 8, 4, 5, 0} << QVector<qint64>{3, 4, 1, 2, 5, 0};
        QTest::newRow("none inside") << QVector<qint64>{-2, 8, 9} << QVector<qint64>{};
    }
    void chosenRowsAreWhatOKReports()
    {
        QFETCH(QVector<qint64>, qRows);
        QFETCH(QVector<qint64>, qReported);
        CListDialog qDialog;
        // Several rows can be selected at once only in a mode that allows it, so the mode is set
        // before the rows.
        qDialog.SetSelectionMode(QAbstractItemView::ExtendedSelection);
        const QStringList qTexts{"a", "b", "c", "d", "e", "f", "g", "h"};
        qDialog.GetTable()->setColumnCount(2);
        qDialog.SetColumnTexts(qTexts, 0, false);
        qDialog.SetColumnTexts(qTexts, 1, false);
        QCOMPARE(qDialog.GetTable()->columnCount(), 2);
        qDialog.SetSelectedRows(qRows);
        // selectedItems counts cells, two per row: the mixed row reports 6 rows and so expects 12
        // items.
        QCOMPARE(qDialog.GetTable()->selectedItems().size(), 2 * qReported.size());
        if (!qReported.isEmpty()) {
            // The current row follows the order given, not the row number: "falling" ends at 3,
            // and the mixed list at 0. With no row inside the table, the current row isn't
            // checked.
            qint64 nLast = -1;
            for (qint64 n : qRows)
                if (n >= 0 && n < qTexts.size())
                    nLast = n;
            QCOMPARE(qint64(qDialog.GetTable()->currentRow()), nLast);
        }
        qDialog.on_m_pOKB_clicked();
        QVector<qint64> qOK = qDialog.m_qSelectedRowList;
        // Both lists are sorted, so the order in which OK reports the rows is left open; 5, 4, 3
        // and 3, 4, 5 count as equal.
        std::sort(qOK.begin(), qOK.end());
        std::sort(qReported.begin(), qReported.end());
        QCOMPARE(qOK, qReported);
    }

    void batchModeAnswersCancel()
    {
        CBatchPrompt qBatch;
        CListDialog qDialog;
        qDialog.SetColumnTexts({"a", "b"}, 0, false);
        // A row is chosen beforehand, yet the answer is still Rejected: a preselection doesn't
        // stand in for the user's OK.
        qDialog.SetSelectedRows({0});
        QCOMPARE(qDialog.Run(), int(QDialog::Rejected));
        QCOMPARE(SelectZoneGrid(m_sGrid, IVector3D(0, 0, 0)), qint64(-1));
        QVERIFY(SelectGridFromFile(m_sGrid).isEmpty());
    }

private:
    // The directory and the grid file in it are removed together with the test object.
    QTemporaryDir m_qDir;
    QString m_sGrid;
};

QTEST_MAIN(TestListDialog)
#include "tst_listdialog.moc"
