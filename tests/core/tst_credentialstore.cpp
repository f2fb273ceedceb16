// The desktop credential store, against a real Secret Service (gnome-keyring
// unlocked by the test session). Skipped where no store runs.
#include "core/credentialstore.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>


namespace {

// What secret-tool finds for the key, or a null text when it finds nothing.
QString LookUpWithSecretTool(const QString& sKey)
{
    const QString sTool = QStandardPaths::findExecutable("secret-tool");
    if (sTool.isEmpty())
        return QString();
    QProcess qProcess;
    qProcess.start(sTool, {"lookup", "server", "Orvik", "user", sKey});
    if (!qProcess.waitForFinished(20000) || qProcess.exitCode() != 0)
        return QString();
    return QString::fromUtf8(qProcess.readAllStandardOutput());
}

} // namespace

class TestCredentialStore : public QObject
{
    Q_OBJECT
private slots:
    void writeReadRemove()
    {
        ICredentialStore* pStore = CredentialStore();
        const QString sKey = "Remote.4711.Password";
        const QString sSecret = QString::fromUtf8("p\xc3\xa4ss w\xc3\xb6rd \"'$;");
        QVERIFY(pStore->WriteSecret(sKey, sSecret));
        QString sRead;
        QVERIFY(pStore->ReadSecret(sKey, sRead));
        QCOMPARE(sRead, sSecret);
        if (!QStandardPaths::findExecutable("secret-tool").isEmpty())
            QCOMPARE(LookUpWithSecretTool(sKey), sSecret);

        QVERIFY(pStore->WriteSecret(sKey, "second"));
        QVERIFY(pStore->ReadSecret(sKey, sRead));
        QCOMPARE(sRead, QString("second"));

        QVERIFY(pStore->RemoveSecret(sKey));
        QVERIFY(!pStore->ReadSecret(sKey, sRead));
        QVERIFY(LookUpWithSecretTool(sKey).isNull());
        QVERIFY(pStore->RemoveSecret(sKey)); // already gone
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication qApplication(argc, argv);
    if (!TestEnv::CredentialStoreRuns())
        return TestEnv::SkipExitCode;
    TestCredentialStore qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_credentialstore.moc"
