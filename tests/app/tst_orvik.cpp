// The built program under the suite's X server: it opens its main window,
// the window shows something, Exit closes it with exit code 0 and the window
// geometry lands in the settings store; an unknown batch module is refused.
#include "support/testenv.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString OrvikPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../app/orvik");
}

QString Xdotool(const QStringList& qArgs, int nTimeoutMs = 20000)
{
    QProcess qProcess;
    qProcess.start("xdotool", qArgs);
    if (!qProcess.waitForFinished(nTimeoutMs))
        qProcess.kill();
    return QString::fromUtf8(qProcess.readAllStandardOutput()).trimmed();
}

} // namespace

class TestOrvik : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QFileInfo(OrvikPath()).isExecutable())
            QFAIL(qPrintable("orvik not built at " + OrvikPath()));
        QVERIFY(m_qConfig.isValid());
        m_qEnvironment = QProcessEnvironment::systemEnvironment();
        m_qEnvironment.insert("QT_QPA_PLATFORM", "xcb");
        m_qEnvironment.insert("XDG_CONFIG_HOME", m_qConfig.path());
        // A private runtime folder, so Qt has nothing to say on standard error.
        const QString sRuntime = m_qConfig.path() + "/runtime";
        QVERIFY(QDir().mkpath(sRuntime));
        QFile::setPermissions(sRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_qEnvironment.insert("XDG_RUNTIME_DIR", sRuntime);
    }

    void windowOpensDrawsAndClosesCleanly_data()
    {
        // One argument also opens that simulation file first; a file of no
        // registered module leaves the window empty and says so in a
        // message box, which is answered before the exit.
        const QString sFile = m_qConfig.filePath("other.orvik");
        QFile qFile(sFile);
        QVERIFY(qFile.open(QIODevice::WriteOnly));
        QDataStream qStream(&qFile);
        qStream << QString("Nobody") << 1.0;
        QTest::addColumn<QStringList>("qArgs");
        QTest::newRow("no argument") << QStringList();
        QTest::newRow("simulation file") << QStringList{sFile};
    }

    void windowOpensDrawsAndClosesCleanly()
    {
        QFETCH(QStringList, qArgs);
        QFile::remove(m_qConfig.filePath("Tamrel/Orvik.conf"));
        QProcess qOrvik;
        qOrvik.setProcessEnvironment(m_qEnvironment);
        qOrvik.start(OrvikPath(), qArgs);
        QVERIFY(qOrvik.waitForStarted(10000));

        QString sWindows;
        QElapsedTimer qClock;
        qClock.start();
        while (sWindows.isEmpty() && qClock.elapsed() < 60000 && qOrvik.state() == QProcess::Running) {
            sWindows = Xdotool({"search", "--onlyvisible", "--pid", QString::number(qOrvik.processId()), "--name",
                                "^Orvik 2026"});
            if (sWindows.isEmpty())
                QTest::qWait(200);
        }
        QVERIFY2(!sWindows.isEmpty(), qPrintable("no main window appeared: " + qOrvik.readAllStandardError()));
        const WId nWindow = sWindows.split('\n').first().toULongLong();

        // The window's pixels as the X server holds them: frame, menus, dock
        // and the view area give many colours; a blank window gives one.
        QImage qShot;
        int nColours = 0;
        for (int nTry = 0; nTry < 50 && nColours < 8; ++nTry) {
            QTest::qWait(100);
            qShot = QGuiApplication::primaryScreen()->grabWindow(nWindow).toImage();
            QSet<QRgb> qColours;
            for (int y = 0; y < qShot.height(); y += 3)
                for (int x = 0; x < qShot.width(); x += 3)
                    qColours.insert(qShot.pixel(x, y));
            nColours = qColours.size();
        }
        QVERIFY2(qShot.width() >= 600 && qShot.height() >= 400, "window too small");
        QVERIFY2(nColours >= 8, qPrintable(QString("only %1 colours on screen").arg(nColours)));

        // Exit (Ctrl+Q) runs the window's close handling.
        // Other tests' windows on the same server may take the focus between
        // the two steps: try again until the program has ended (for up to a
        // minute: on two loaded cores a run with a file of no module had not
        // ended after fifteen tries, 35 s).
        for (int nTry = 0; nTry < 30 && qOrvik.state() != QProcess::NotRunning; ++nTry) {
            const QString sBoxes = Xdotool({"search", "--onlyvisible", "--pid", QString::number(qOrvik.processId()),
                                            "--name", "^Open Simulation$"});
            for (const QString& sBox : sBoxes.split('\n', Qt::SkipEmptyParts)) {
                Xdotool({"windowfocus", "--sync", sBox}, 5000);
                Xdotool({"key", "--window", sBox, "Return"}, 5000);
            }
            Xdotool({"windowfocus", "--sync", QString::number(nWindow)}, 5000);
            Xdotool({"key", "--window", QString::number(nWindow), "ctrl+q"}, 5000);
            qOrvik.waitForFinished(2000);
        }
        QVERIFY2(qOrvik.state() == QProcess::NotRunning, "orvik did not exit");
        QCOMPARE(qOrvik.exitStatus(), QProcess::NormalExit);
        QCOMPARE(qOrvik.exitCode(), 0);

        QSettings qStore(m_qConfig.filePath("Tamrel/Orvik.conf"), QSettings::IniFormat);
        QVERIFY(!qStore.value("mainwindowgeometry").toByteArray().isEmpty());
        QVERIFY(!qStore.value("mainwindowstate").toByteArray().isEmpty());
        QVERIFY(qStore.value("mainwindowwindowedrect").toRect().isValid());
    }

    void unknownBatchModule()
    {
        QProcess qOrvik;
        qOrvik.setProcessEnvironment(m_qEnvironment);
        qOrvik.start(OrvikPath(), {"kovra", "input"});
        QVERIFY(qOrvik.waitForFinished(20000));
        QCOMPARE(qOrvik.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(qOrvik.readAllStandardError()), QString("Failed to locate the given module\n"));
        QVERIFY(qOrvik.readAllStandardOutput().isEmpty());
    }

private:
    QTemporaryDir m_qConfig;
    QProcessEnvironment m_qEnvironment;
};

int main(int argc, char* argv[])
{
    // Needs the suite's X server and xdotool to drive the window.
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        std::fprintf(stderr, "Skipped: needs DISPLAY and xdotool\n");
        return TestEnv::SkipExitCode;
    }
    // This test reads the X server's pixels itself.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication qApplication(argc, argv);
    TestOrvik qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_orvik.moc"
