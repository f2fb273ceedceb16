// Start-up: the default surface format, the batch road (unknown names,
// modules without batch work, failing modules), exceptions that leave the
// event loop, and the release of the modules.
#include "app/startup.h"
#include "support/testmodule.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace {

// Collects what is written to standard error while it lives.
class CStderrCapture
{
public:
    // Works on descriptor 2 itself, so text written through stdio, C++ streams or Qt's own output
    // is all caught.
    CStderrCapture()
    {
        // Anything still buffered belongs to the time before the capture and must reach the real
        // standard error first.
        std::fflush(stderr);
        m_qFile.open();
        // The duplicate keeps the real standard error open, because dup2 closes what descriptor 2
        // referred to.
        m_nSaved = dup(2);
        dup2(m_qFile.handle(), 2);
    }
    ~CStderrCapture() { Release(); }
    // Ends the capture as well: later writes go to the real standard error again, and a second
    // call returns the same text.
    QString Text()
    {
        Release();
        // Descriptor 2 shared its file offset with m_qFile, which now stands behind the last
        // write; a second QFile reads from the start.
        QFile qFile(m_qFile.fileName());
        qFile.open(QIODevice::ReadOnly);
        return QString::fromUtf8(qFile.readAll());
    }

private:
    // Runs from both Text() and the destructor; the -1 in m_nSaved makes the second run do
    // nothing.
    void Release()
    {
        if (m_nSaved < 0)
            return;
        // Flushed while descriptor 2 still leads to the file, otherwise buffered text would miss
        // the capture.
        std::fflush(stderr);
        dup2(m_nSaved, 2);
        close(m_nSaved);
        m_nSaved = -1;
    }
    QTemporaryFile m_qFile;
    int m_nSaved = -1;
};

class CThrowingObject : public QObject
{
public:
    // Throws for QEvent::User only, so other events the object receives keep their normal
    // handling.
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(pEvent);
    }
};

// Tells the order in which modules are deleted.
QStringList s_qDeleted;
class CCountedModule : public CTestModule
{
public:
    using CTestModule::CTestModule;
    // The base part is still alive in this body, so GetName() can be called here.
    ~CCountedModule() override { s_qDeleted << GetName(); }
};

// Builds a command line as main() would get it: {"Kovra", "a", "b"} becomes four arguments with
// "orvik" in front.
int Batch(QStringList qArgs)
{
    QVector<QByteArray> qBytes;
    QVector<char*> qArgv;
    qArgs.prepend("orvik");
    for (const QString& s : qArgs)
        qBytes << s.toUtf8();
    // The pointers lead into qBytes, so that vector is complete before the first is taken and
    // lives until RunBatch returns.
    for (QByteArray& q : qBytes)
        qArgv << q.data();
    return Startup::RunBatch(qApp, qArgv.size(), qArgv.data());
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        auto& qModules = CModuleInterface::GetModuleList();
        // The registry list gets the same pointers; ReleaseModules() deletes the modules, so this
        // class must not.
        m_pKovra = new CCountedModule(0, "Kovra");
        m_pPlot3D = new CCountedModule(1, "PLOT3D");
        qModules << m_pKovra << m_pPlot3D << new CCountedModule(2, "Tirsa");
    }

    void defaultSurfaceFormat()
    {
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL));
        // Never shown: a new QWindow takes the default surface format as its request, so no OpenGL
        // context is needed here.
        QWindow qWindow;
        qWindow.setSurfaceType(QSurface::OpenGLSurface);
        const QSurfaceFormat q = qWindow.requestedFormat();
        QVERIFY(q.testOption(QSurfaceFormat::DeprecatedFunctions));
        QVERIFY(q.testOption(QSurfaceFormat::DebugContext));
        QCOMPARE(q.swapBehavior(), QSurfaceFormat::DoubleBuffer);
        QCOMPARE(q.renderableType(), QSurfaceFormat::OpenGL);
        QCOMPARE(q.depthBufferSize(), 24);
        QCOMPARE(q.stencilBufferSize(), 8);
        QCOMPARE(q.profile(), QSurfaceFormat::CompatibilityProfile);
        QCOMPARE(q.samples(), 8);
        // Qt's defaults stay where the list says nothing.
        const QSurfaceFormat qQt;
        QCOMPARE(q.majorVersion(), qQt.majorVersion());
        QCOMPARE(q.redBufferSize(), qQt.redBufferSize());
        QCOMPARE(q.swapInterval(), qQt.swapInterval());
    }

    void batchRoad_data()
    {
        QTest::addColumn<QStringList>("qArgs");
        QTest::addColumn<int>("nKovraResult");
        QTest::addColumn<int>("nExit");
        QTest::addColumn<QString>("sStderr");
        // Kovra would return 5, so an exit code of 1 shows that the name was matched with regard
        // to case.
        QTest::newRow("lower-case name") << QStringList{"kovra", "x"} << 5 << 1
                                         << "Failed to locate the given module\n";
        QTest::newRow("unknown name") << QStringList{"Nobody", "x", "y"} << 5 << 1
                                      << "Failed to locate the given module\n";
        // Exit code 1 again, but with nothing on standard error, which tells a known module
        // without batch work from an unknown name.
        QTest::newRow("module without batch work") << QStringList{"PLOT3D", "run"} << 5 << 1 << "";
        QTest::newRow("module result") << QStringList{"Kovra", "a", "b"} << 5 << 5 << "";
    }

    void batchRoad()
    {
        QFETCH(QStringList, qArgs);
        QFETCH(int, nKovraResult);
        QFETCH(int, nExit);
        QFETCH(QString, sStderr);
        m_pKovra->m_nBatchResult = nKovraResult;
        // The counter runs on over all data rows, so only its difference counts.
        const int nKovraRuns = m_pKovra->m_nBatchRuns;
        CStderrCapture qCapture;
        QCOMPARE(Batch(qArgs), nExit);
        QCOMPARE(qCapture.Text(), sStderr);
        QCOMPARE(m_pKovra->m_nBatchRuns - nKovraRuns, qArgs.first() == "Kovra" ? 1 : 0);
    }

    void batchExceptionFails()
    {
        m_pKovra->m_bThrows = true;
        CStderrCapture qCapture;
        const int nExit = Batch({"Kovra", "x"});
        // Reset before the checks: a failing QCOMPARE returns at once and would leave the module
        // throwing for later tests.
        m_pKovra->m_bThrows = false;
        QCOMPARE(nExit, Startup::FailureExitCode);
        QVERIFY(qCapture.Text().contains("batch failed"));
    }

    void exceptionOutsideTheLoopIsNotSwallowed()
    {
        CThrowingObject qObject;
        QEvent qEvent(QEvent::User);
        bool bThrown = false;
        try {
            // Sent directly from the test, with no RunGuarded around it, so the exception has to
            // pass through the application's event delivery to the caller.
            QCoreApplication::sendEvent(&qObject, &qEvent);
        } catch (const std::runtime_error&) {
            bThrown = true;
        }
        QVERIFY(bThrown);
    }

    void exceptionInTheEventLoopFails()
    {
        CThrowingObject qObject;
        // Posted from a timer so that the handler throws from inside the running loop.
        QTimer::singleShot(0, [&qObject] { QCoreApplication::postEvent(&qObject, new QEvent(QEvent::User)); });
        // A fallback: if the exception does not end the loop, it stops after five seconds with 0
        // and the comparison below fails instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(0); });
        CStderrCapture qCapture;
        const int nExit = Startup::RunGuarded([] { return QCoreApplication::exec(); });
        QCOMPARE(nExit, Startup::FailureExitCode);
        QVERIFY(qCapture.Text().contains("handler failed"));
        // A clean loop afterwards ends with its own code.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCOMPARE(Startup::RunGuarded([] { return QCoreApplication::exec(); }), 0);
    }

    // Stays the last test, since Qt Test runs the slots in order of declaration and this one
    // empties the registry the others use.
    void modulesReleasedInRegistryOrder()
    {
        s_qDeleted.clear();
        Startup::ReleaseModules();
        QCOMPARE(s_qDeleted, QStringList({"Kovra", "PLOT3D", "Tirsa"}));
        QVERIFY(CModuleInterface::GetModuleList().isEmpty());
    }

private:
    CCountedModule* m_pKovra = nullptr;
    CCountedModule* m_pPlot3D = nullptr;
};

int main(int argc, char* argv[])
{
    // Comes before the application object, as Qt requires for the OpenGL attributes that
    // defaultSurfaceFormat() checks.
    Startup::SetOpenGLDefaults();
    CApplication qApplication(argc, argv);
    TestStartup qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_startup.moc"
