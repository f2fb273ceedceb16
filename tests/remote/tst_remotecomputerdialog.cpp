// The remote-computer form: the order of its refusals, the connection type
// switch, and the key-file chooser.

#include "remote/remotecomputerdialog.h"
#include "support/scriptedprompt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {
QLineEdit* Edit(CRemoteComputerDialog& q, const char* szName)
{
    return q.findChild<QLineEdit*>(szName);
}
} // namespace

class TestRemoteComputerDialog : public QObject
{
    Q_OBJECT

private slots:
    // The first failing check is the one reported; blanks pass as typed.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("qEntries"); // name, host, user, type, password, key file
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("everything empty") << QStringList{"", "", "", "0", "", ""} << "Please enter valid computer name";
        QTest::newRow("no host") << QStringList{"n", "", "", "0", "", ""} << "Please enter valid host";
        QTest::newRow("no user") << QStringList{"n", "h", "", "0", "", ""} << "Please enter valid user name";
        QTest::newRow("no password") << QStringList{"n", "h", "u", "0", "", "/k"} << "Please enter valid password";
        QTest::newRow("no key file") << QStringList{"n", "h", "u", "1", "pw", ""} << "Please select valid key file";
        QTest::newRow("password alone") << QStringList{"n", "h", "u", "0", "pw", ""} << QString();
        QTest::newRow("key file alone") << QStringList{"n", "h", "u", "1", "", "/k"} << QString();
        QTest::newRow("blanks") << QStringList{" ", " ", " ", "0", " ", ""} << QString();
    }
    void refusals()
    {
        QFETCH(QStringList, qEntries);
        QFETCH(QString, sMessage);
        CScriptedPrompt qPrompt;
        CRemoteComputerDialog q;
        QCOMPARE(q.windowTitle(), QString("Remote Computer"));
        q.SetData(qEntries[0], qEntries[1], 0, qEntries[2], qEntries[3].toLongLong(), qEntries[4], qEntries[5]);
        q.findChild<QPushButton*>("m_pOKB")->click();
        if (sMessage.isEmpty()) {
            QCOMPARE(q.result(), int(QDialog::Accepted));
            QVERIFY(qPrompt.m_qMessages.isEmpty());
            QCOMPARE(q.GetName(), qEntries[0]);
            QCOMPARE(q.GetAuthenticationType(), qEntries[3].toLongLong());
            QCOMPARE(q.GetPassword(), qEntries[4]); // both texts come back whatever the type
            QCOMPARE(q.GetKeyFile(), qEntries[5]);
            QCOMPARE(q.GetPort(), qint64(0));
        } else {
            QVERIFY(q.result() != QDialog::Accepted);
            QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Invalid Data:" + sMessage});
        }
    }

    void connectionTypeKeepsBothTexts()
    {
        CRemoteComputerDialog q;
        QVERIFY(!Edit(q, "m_pPasswordE")->isHidden());
        QVERIFY(Edit(q, "m_pKeyFileE")->isHidden());
        QCOMPARE(Edit(q, "m_pPasswordE")->echoMode(), QLineEdit::Password);
        Edit(q, "m_pPasswordE")->setText("secret");
        auto* pType = q.findChild<QComboBox*>("m_pConnectionTypeCB");
        pType->setCurrentIndex(1);
        QVERIFY(Edit(q, "m_pPasswordE")->isHidden());
        QVERIFY(!Edit(q, "m_pKeyFileE")->isHidden());
        QVERIFY(!q.findChild<QPushButton*>("m_pKeyFileB")->isHidden());
        Edit(q, "m_pKeyFileE")->setText("/home/u/.ssh/id");
        pType->setCurrentIndex(0);
        QCOMPARE(Edit(q, "m_pPasswordE")->text(), QString("secret"));
        QCOMPARE(Edit(q, "m_pKeyFileE")->text(), QString("/home/u/.ssh/id"));
        QCOMPARE(q.findChild<QSpinBox*>("m_pPortE")->maximum(), 100000);
    }

    void keyFileChooser()
    {
        CScriptedPrompt qPrompt;
        CRemoteComputerDialog q;
        q.SetData("n", "h", 22, "u", 1, QString(), "/keys/old");
        q.findChild<QPushButton*>("m_pKeyFileB")->click(); // cancelled
        QCOMPARE(Edit(q, "m_pKeyFileE")->text(), QString("/keys/old"));
        QCOMPARE(qPrompt.m_qMessages.last(), QString("O:Browse Key File:/keys/old:"));
        qPrompt.m_qFiles << "/keys/new";
        q.findChild<QPushButton*>("m_pKeyFileB")->click();
        QCOMPARE(Edit(q, "m_pKeyFileE")->text(), QString("/keys/new"));
    }
};

QTEST_MAIN(TestRemoteComputerDialog)
#include "tst_remotecomputerdialog.moc"
