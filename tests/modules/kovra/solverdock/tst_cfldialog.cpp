// The CFL segment dialog on its own: presets, the results of OK, and the
// refusal of a final CFL that is no number.
#include "modules/kovra/solverdock/cfldialog.h"
#include "support/scriptedprompt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// Drives a fresh CCFLDialog in each test through its child widgets, found by object name, so
// renaming a widget breaks these tests. The finalCFL rows type a text and click OK. The one
// m_qPrompt shared by the tests records the messages and supplies the scripted answer for a dialog
// that is run.
class TestCFLDialog : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

private slots:
    void presets()
    {
        CCFLDialog qDialog;
        QCOMPARE(qDialog.windowTitle(), QString("CFL Growth"));
        auto* pGrowth = qDialog.findChild<QComboBox*>("m_pGrowthCB");
        QCOMPARE(pGrowth->count(), 3);
        QCOMPARE(pGrowth->currentText(), QString("Linear"));
        QCOMPARE(qDialog.findChild<QSpinBox*>("m_pIterationsE")->value(), 100);
        QCOMPARE(qDialog.findChild<QLineEdit*>("m_pCFLE")->text(), QString());
        qDialog.SetGrowth(2);
        QCOMPARE(pGrowth->currentText(), QString("TanH"));
        // An index past the three entries falls back to the first one instead of leaving the box
        // empty.
        qDialog.SetGrowth(7);
        QCOMPARE(pGrowth->currentText(), QString("Linear"));
        // The field shows six significant digits, so 0.1234567 becomes 0.123457 and 1234567
        // becomes 1.23457e+06.
        qDialog.SetCFL(0.1234567);
        QCOMPARE(qDialog.findChild<QLineEdit*>("m_pCFLE")->text(), QString("0.123457"));
        qDialog.SetCFL(1234567);
        QCOMPARE(qDialog.findChild<QLineEdit*>("m_pCFLE")->text(), QString("1.23457e+06"));
        qDialog.SetIterations(20000000);
        QCOMPARE(qDialog.findChild<QSpinBox*>("m_pIterationsE")->value(), 9999999);
    }

    void finalCFL_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bAccepted");
        QTest::addColumn<double>("dCFL");
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("negative") << "-5" << true << -5.0;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("two numbers") << "1 2" << false << 0.0;
        // Qt's number parsing accepts "inf", so this row needs a finiteness check on top of a
        // successful parse.
        QTest::newRow("not finite") << "inf" << false << 0.0;
    }

    void finalCFL()
    {
        QFETCH(QString, sText);
        QFETCH(bool, bAccepted);
        QFETCH(double, dCFL);
        // The prompt outlives each row; a message left by an earlier refusal would fail the
        // comparison below.
        m_qPrompt.m_qMessages.clear();
        CCFLDialog qDialog;
        qDialog.findChild<QLineEdit*>("m_pCFLE")->setText(sText);
        qDialog.findChild<QPushButton*>("m_pOKB")->click();
        QCOMPARE(qDialog.result() == QDialog::Accepted, bAccepted);
        QCOMPARE(m_qPrompt.m_qMessages, bAccepted ? QStringList() : QStringList({"C:Input Error:Invalid CFL Value"}));
        if (bAccepted) {
            QCOMPARE(qDialog.GetCFL(), dCFL);
            QCOMPARE(qDialog.GetGrowth(), 0);
            QCOMPARE(qDialog.GetIterations(), qint64(100));
        }
    }

    // Without a hook the dialog runs through the prompt layer.
    void runsThroughThePrompt()
    {
        CCFLDialog qDialog;
        // The runner stands in for the user. The empty list afterwards proves that Run() used it
        // up.
        m_qPrompt.m_qDialogRunners << [](QDialog& qShown) {
            qShown.findChild<QPushButton*>("m_pCancelB")->click();
            return qShown.result();
        };
        QCOMPARE(qDialog.Run(), int(QDialog::Rejected));
        QVERIFY(m_qPrompt.m_qDialogRunners.isEmpty());
    }
};

QTEST_MAIN(TestCFLDialog)
#include "tst_cfldialog.moc"
