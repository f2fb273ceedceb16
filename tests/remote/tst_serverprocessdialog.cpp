// The server and process-count dialog: rows from the remote computers of the
// preferences, pre-set counts, and the ids and counts that OK gives back.
#include "core/preferences.h"
#include "remote/serverprocessdialog.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

QTableWidget* Table(CServerProcessDialog& q)
{
    return q.findChild<QTableWidget*>("m_pServerTable");
}

QSpinBox* Spin(CServerProcessDialog& q, int nRow)
{
    return qobject_cast<QSpinBox*>(Table(q)->cellWidget(nRow, 1));
}

void Click(CServerProcessDialog& q, const char* szButton)
{
    q.findChild<QPushButton*>(szButton)->click();
}

} // namespace

class TestServerProcessDialog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        CPreferences::Instance().RemovePack("Remote");
    }
    void cleanupTestCase()
    {
        CPreferences::Instance().RemovePack("Remote");
    }

    void rowsCountsAndResult()
    {
        // Stored order, not id order: 7 was added before 5 and 6.
        CPreferences& qPreferences = CPreferences::Instance();
        qPreferences.SetString("Remote.7.Name", "cluster", QString());
        qPreferences.SetString("Remote.5.Name", "work station", QString());
        qPreferences.SetString("Remote.6.Host", "node", QString()); // no name
        CServerProcessDialog qDialog;
        QTableWidget* pTable = Table(qDialog);
        QCOMPARE(pTable->rowCount(), 3);
        QCOMPARE(pTable->item(0, 0)->text(), QString("cluster"));
        QCOMPARE(pTable->item(1, 0)->text(), QString("work station"));
        QCOMPARE(pTable->item(2, 0)->text(), QString());
        QCOMPARE(pTable->horizontalHeaderItem(1)->text(), QString("Process Count"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Spin(qDialog, i)->value(), 0);
            QCOMPARE(Spin(qDialog, i)->text(), QString("Not Used"));
        }

        // 9 is no longer a computer; the count list is one short, so 5 stays unused.
        qDialog.SetProcessCounts({6, 9, 5}, {12, 3});
        QCOMPARE(Spin(qDialog, 0)->value(), 0);
        QCOMPARE(Spin(qDialog, 1)->value(), 0);
        QCOMPARE(Spin(qDialog, 2)->value(), 12);
        qDialog.SetProcessCounts({7}, {qint64(1) << 40}); // far beyond the editor's range
        QCOMPARE(Spin(qDialog, 0)->value(), 100000);
        Spin(qDialog, 0)->setValue(250000);
        QCOMPARE(Spin(qDialog, 0)->value(), 100000);
        Spin(qDialog, 0)->setValue(4);

        Click(qDialog, "m_pOKB");
        QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        QCOMPARE(qDialog.m_qServerIdList, (QVector<qint64>{7, 6}));
        QCOMPARE(qDialog.m_qProcessCountList, (QVector<qint64>{4, 12}));
    }

    void cancelAndNoComputers()
    {
        CServerProcessDialog qEmpty;
        QCOMPARE(Table(qEmpty)->rowCount(), 0);
        qEmpty.SetProcessCounts({1, 2}, {3, 4});
        Click(qEmpty, "m_pOKB");
        QCOMPARE(qEmpty.result(), int(QDialog::Accepted));
        QVERIFY(qEmpty.m_qServerIdList.isEmpty() && qEmpty.m_qProcessCountList.isEmpty());

        CPreferences::Instance().SetString("Remote.1.Name", "a", QString());
        CServerProcessDialog qCancelled;
        qCancelled.SetProcessCounts({1}, {8});
        Click(qCancelled, "m_pCancelB");
        QCOMPARE(qCancelled.result(), int(QDialog::Rejected));
        QVERIFY(qCancelled.m_qServerIdList.isEmpty() && qCancelled.m_qProcessCountList.isEmpty());
    }
};

QTEST_MAIN(TestServerProcessDialog)
#include "tst_serverprocessdialog.moc"
