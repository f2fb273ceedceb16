// A remote computer added in the preferences dialog keeps its password in the
// desktop's real credential store (gnome-keyring unlocked by the test
// session): the settings file never holds it, and a restart finds it again.
// Skipped where no store runs.
#include "core/credentialstore.h"
#include "core/preferences.h"
#include "docks/preferencesdialog.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>


// A single test carries the password through the whole round: entered in the dialog, kept by the
// real store, found by new preferences and finally removed.
class TestPreferencesKeyring : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;

private slots:
    void passwordSurvivesARestart()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_qDir.path());
        CPreferences::Instance() = CPreferences();
        // The accented letter checks that text outside ASCII survives the store, and the process
        // id makes a secret left by an earlier run unlikely to pass for this one.
        const QString sPassword = QString::fromUtf8("k\xc3\xa9yring-%1").arg(QCoreApplication::applicationPid());
        CScriptedPrompt qPrompt;
        // Capturing by reference is enough here, as the runner is called inside this function
        // while the password still exists.
        qPrompt.m_qDialogRunners << [&sPassword](QDialog& q) {
            q.findChild<QLineEdit*>("m_pComputerNameE")->setText("cluster");
            q.findChild<QLineEdit*>("m_pHostE")->setText("cluster.lan");
            q.findChild<QLineEdit*>("m_pUserE")->setText("ann");
            q.findChild<QComboBox*>("m_pConnectionTypeCB")->setCurrentIndex(0);
            q.findChild<QLineEdit*>("m_pPasswordE")->setText(sPassword);
            q.findChild<QPushButton*>("m_pOKB")->click();
            return q.result();
        };
        {
            CPreferencesDialog q;
            q.findChild<QPushButton*>("m_pAddComputerB")->click();
            q.findChild<QPushButton*>("m_pOKB")->click();
        }
        QFile qFile(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik").fileName());
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        const QByteArray qBytes = qFile.readAll();
        // Without this, a file that was never written would pass the search below.
        QVERIFY(!qBytes.isEmpty());
        QVERIFY(!qBytes.contains(sPassword.toUtf8()));

        CPreferences qRestarted;
        qRestarted.Restore("Tamrel", "Orvik");
        // Checked before the password, so a computer missing from the file is told apart from a
        // secret missing from the store.
        QCOMPARE(qRestarted.GetString("Remote.1.Host", QString()), QString("cluster.lan"));
        QCOMPARE(qRestarted.GetString("Remote.1.Password", QString()), sPassword);

        // Removing the computer takes its password out of the store.
        qRestarted.RemoveRemoteComputer(1);
        // The store outlives this process, so the entry has to be gone after the removal has been
        // saved.
        qRestarted.Save("Tamrel", "Orvik");
        QString sLeft;
        QVERIFY(!CredentialStore()->ReadSecret("Remote.1.Password", sLeft));
        CPreferences::Instance() = CPreferences();
    }
};

// Written out in place of QTEST_MAIN so that the skip code can be returned before any test
// function runs.
int main(int argc, char* argv[])
{
    QApplication qApplication(argc, argv);
    if (!TestEnv::CredentialStoreRuns())
        return TestEnv::SkipExitCode;
    TestPreferencesKeyring qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_preferenceskeyring.moc"
