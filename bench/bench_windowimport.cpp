// Kovra File > Import > Global.log in the real main window, as a user waits
// for it: the action run from an event loop, as the application runs it,
// until the window answers again (the view's first frame after the import,
// and the loop free for input: the work the import left to the loop, its
// deferred deletions among it, done), against the import alone (bench_globallog's, the same file, a simulation
// in a view no window shows). Then the 32,000-zone log against the
// 8,000-zone one (the window's cost per zone), and Cancel in the progress
// box once it shows 25,000 zones until the window answers again, against one
// second. Each window case runs in a fresh process (its own window and a new
// Kovra simulation), and so does each import of the anchor;
// the logs are those of bench_globallog (globallogfixture.h), written in the
// system's temporary folder.
// It ends with the lines "compare window-globallog-8000-vs-import ...",
// "compare window-globallog-32000-vs-8000 ..." and
// "compare window-globallog-cancel-25000-vs-1s ..." (min-ratio R
// median-ratio M ours S anchor S, GlobalLogFixture::PrintCompare); a
// repetition that failed prints none of them and the bench exits with 1.
// Run under an X server: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_windowimport
//   [--repetitions N] [--only import-8000|window-8000|window-32000|cancel [--log PATH]] (one case, for perf)
#include "app/startup.h"
#include "globallogfixture.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/moduleinterface.h"
#include "support/progressbox.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace GlobalLogFixture;

namespace {

// The view id of the anchor's simulation: one no window shows.
constexpr qint64 AnchorViewId = 1000000;

void Wait(int nMilliseconds)
{
    QElapsedTimer qTimer;
    qTimer.start();
    while (qTimer.elapsed() < nMilliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Calls its function for each event it is given.
class CProbe : public QObject
{
public:
    explicit CProbe(std::function<void()> fn) : m_fn(std::move(fn)) {}
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::User)
            return QObject::event(pEvent);
        m_fn();
        return true;
    }

private:
    std::function<void()> m_fn;
};

// A fresh main window with a new Kovra simulation in its view, shown and
// painted, and the import action.
class CWindowCase
{
public:
    explicit CWindowCase(CScriptedPrompt& qPrompt) : m_qPrompt(qPrompt) {}

    bool Open()
    {
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(1200, 900);
        m_pWindow->show();
        QElapsedTimer qTimer;
        qTimer.start();
        while (!(m_pWindow->windowHandle() && m_pWindow->windowHandle()->isExposed()) && qTimer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (QAction* pAction : m_pWindow->GetNewButton()->actions())
            if (pAction->text() == "Kovra")
                pAction->trigger();
        m_nSimulation = m_pWindow->GetActiveSimulationId();
        auto* pModule =
            dynamic_cast<CKovraModule*>(CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), 0));
        m_pImport = pModule ? pModule->GetAction("Global.log...") : nullptr;
        m_pDrawer = m_pWindow->GetActiveViewer() ? m_pWindow->GetActiveViewer()->GetDrawer() : nullptr;
        if (!m_pImport || !m_pDrawer || !CKovraModule::FindKovraSimulation(m_nSimulation))
            return false;
        m_qClock.start();
        QObject::connect(m_pDrawer, &QOpenGLWidget::frameSwapped, [this] { m_qFrames << m_qClock.nsecsElapsed(); });
        Wait(300);
        return true;
    }

    // Runs the import of sPath (Cancel pressed in the progress box when
    // dCancelShare is given: once the bar shows that share) in an event loop
    // of its own, as the application runs the action from its event loop
    // (the work the import leaves to the loop, deferred deletions among it,
    // runs as it does there), and waits until the window answers again: the
    // view's first frame after the import's box closed (the import repaints
    // the views before it returns), and an event posted once the box is gone
    // and the action returned, which the loop hands over only after the work
    // queued before it. The seconds from the action (from Cancel, when
    // cancelled) to the later of the two, -1 when they do not come within
    // two minutes.
    double Import(const QString& sPath, double dCancelShare = -1.0)
    {
        m_qPrompt.m_qFiles << sPath;
        qint64 nCancelledAt = -1;
        qint64 nBoxGoneAt = -1;
        qint64 nAnsweredAt = -1;
        bool bReturned = false;
        bool bPosted = false;
        QEventLoop qLoop;
        const auto fnFrameAfter = [this, &nBoxGoneAt]() -> qint64 {
            for (qint64 n : m_qFrames)
                if (nBoxGoneAt >= 0 && n >= nBoxGoneAt)
                    return n;
            return -1;
        };
        const auto fnCheck = [&] {
            if (nAnsweredAt >= 0 && fnFrameAfter() >= 0)
                qLoop.quit();
        };
        // The probe: an event handed over by the loop after all the work
        // queued before it.
        CProbe qProbe([&] {
            nAnsweredAt = m_qClock.nsecsElapsed();
            fnCheck();
        });
        const auto fnPost = [&] {
            if (bPosted || !bReturned || nBoxGoneAt < 0)
                return;
            bPosted = true;
            QCoreApplication::postEvent(&qProbe, new QEvent(QEvent::User));
        };
        QPointer<QProgressDialog> pSeen;
        QTimer qWatch;
        qWatch.setInterval(5);
        QObject::connect(&qWatch, &QTimer::timeout, [&] {
            QProgressDialog* pBox = OpenProgressBox();
            if (pBox && pBox != pSeen) {
                pSeen = pBox;
                QObject::connect(pBox, &QObject::destroyed, [&] {
                    nBoxGoneAt = m_qClock.nsecsElapsed();
                    fnPost();
                });
            }
            if (dCancelShare > 0 && nCancelledAt < 0 && pBox && pBox->value() >= dCancelShare * pBox->maximum()) {
                nCancelledAt = m_qClock.nsecsElapsed();
                pBox->cancel();
            }
        });
        const QMetaObject::Connection qFrames =
            QObject::connect(m_pDrawer, &QOpenGLWidget::frameSwapped, &qLoop, fnCheck);
        QTimer qTimeout;
        qTimeout.setSingleShot(true);
        QObject::connect(&qTimeout, &QTimer::timeout, &qLoop, &QEventLoop::quit);
        QTimer::singleShot(0, &qLoop, [&] {
            m_qFrames.clear();
            m_qClock.start();
            qWatch.start();
            m_pImport->trigger();
            qWatch.stop();
            bReturned = true;
            fnPost();
        });
        qTimeout.start(120000);
        qLoop.exec();
        QObject::disconnect(qFrames);
        const qint64 nFrame = fnFrameAfter();
        if (nFrame < 0 || nAnsweredAt < 0 || (dCancelShare > 0 && nCancelledAt < 0)) {
            std::fprintf(stderr, "cancelled at %.3f s, box gone at %.3f s, answered at %.3f s, %d frames, the last at %.3f s\n",
                         double(nCancelledAt) * 1e-9, double(nBoxGoneAt) * 1e-9, double(nAnsweredAt) * 1e-9,
                         int(m_qFrames.size()), m_qFrames.isEmpty() ? -1.0 : double(m_qFrames.last()) * 1e-9);
            return -1.0;
        }
        m_nZones = CKovraModule::FindKovraSimulation(m_nSimulation)->GetItems(0).size();
        return double(qMax(nFrame, nAnsweredAt) - qMax<qint64>(nCancelledAt, 0)) * 1e-9;
    }

    int Zones() const { return m_nZones; }

    void Close()
    {
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        m_pWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Wait(100);
    }

private:
    CScriptedPrompt& m_qPrompt;
    std::unique_ptr<CMainWindow> m_pWindow;
    QAction* m_pImport = nullptr;
    COpenGLDrawer* m_pDrawer = nullptr;
    qint64 m_nSimulation = -1;
    QElapsedTimer m_qClock;
    QVector<qint64> m_qFrames; // the view's frames, nanoseconds on m_qClock
    int m_nZones = 0;
};

// One window case in a fresh window; -1 when it failed.
double WindowSeconds(CScriptedPrompt& qPrompt, const QString& sPath, double dCancelShare = -1.0,
                     int* pZones = nullptr)
{
    CWindowCase qCase(qPrompt);
    double d = qCase.Open() ? qCase.Import(sPath, dCancelShare) : -1.0;
    if (pZones)
        *pZones = qCase.Zones();
    qCase.Close();
    if (d < 0)
        std::fprintf(stderr, "window case of %s failed\n", qPrintable(sPath));
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    Startup::BuildProcessObjects();
    Startup::SetOpenGLDefaults();
    int nResult = 0;
    {
        CApplication qApplication(argc, argv);
        // The questions of both sides (the grid issues of zones whose grid
        // files are missing among them) are answered alike.
        CScriptedPrompt qPrompt;
        int nRepetitions = 5;
        QString sOnly;
        QString sLog;
        for (int i = 1; i + 1 < argc; ++i) {
            if (QByteArray(argv[i]) == "--repetitions")
                nRepetitions = qMax(1, QByteArray(argv[i + 1]).toInt());
            if (QByteArray(argv[i]) == "--only")
                sOnly = argv[i + 1];
            if (QByteArray(argv[i]) == "--log")
                sLog = argv[i + 1];
        }
        if (sOnly == "import-8000") {
            // The anchor, in a fresh process as each window case is: an
            // import in a process that made and discarded simulations
            // before it is no like-for-like measure of a first import.
            if (sLog.isEmpty())
                sLog = GlobalLogFile(Executions, 8000);
            qint64 nAdded = 0;
            const double d = ImportSeconds(sLog, nAdded, nullptr, nullptr, AnchorViewId);
            std::printf("%s %.4f s\n", qPrintable(sOnly), d);
        } else if (!sOnly.isEmpty()) {
            // One case in this process's one window (a second main window
            // in one process is not supported: the modules keep the first
            // one's tool bars).
            const bool bCancel = sOnly == "cancel";
            if (sLog.isEmpty())
                sLog = GlobalLogFile(Executions, sOnly == "window-8000" ? 8000 : 32000);
            int nZones = 0;
            const double d = WindowSeconds(qPrompt, sLog, bCancel ? 25000.0 / 32000.0 : -1.0, &nZones);
            std::printf("%s %.4f s, %d zones after\n", qPrintable(sOnly), d, nZones);
        } else {
            // Each window case in a fresh process with a fresh window,
            // interleaved with the anchor here.
            const QString s8000 = GlobalLogFile(Executions, 8000);
            const QString s32000 = GlobalLogFile(Executions, 32000);
            const auto fnChild = [](const char* szCase, const QString& sPath) {
                QProcess qChild;
                qChild.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                qChild.start(QCoreApplication::applicationFilePath(), {"--only", szCase, "--log", sPath});
                if (!qChild.waitForFinished(600000)) {
                    std::fprintf(stderr, "%s: %s\n", szCase, qPrintable(qChild.errorString()));
                    return -1.0;
                }
                const QList<QByteArray> qWords = qChild.readAllStandardOutput().split(' ');
                return qWords.size() > 1 ? qWords[1].toDouble() : -1.0;
            };
            QVector<double> qAnchor8000, qWindow8000, qWindow32000, qCancel, qSecond;
            for (int r = 0; r < nRepetitions; ++r) {
                qAnchor8000 << fnChild("import-8000", s8000);
                qWindow8000 << fnChild("window-8000", s8000);
                qWindow32000 << fnChild("window-32000", s32000);
                qCancel << fnChild("cancel", s32000);
                qSecond << 1.0;
                std::printf("repetition %d: import-8000 %.3f window-8000 %.3f window-32000 %.3f cancel-25000 %.3f\n", r,
                            qAnchor8000.last(), qWindow8000.last(), qWindow32000.last(), qCancel.last());
                std::fflush(stdout);
            }
            // A failed case gives no time: no ratio is made of it.
            const auto fnFailed = [](const QVector<double>& q) { return std::any_of(q.begin(), q.end(), [](double d) { return d < 0; }); };
            if (fnFailed(qAnchor8000) || fnFailed(qWindow8000) || fnFailed(qWindow32000) || fnFailed(qCancel)) {
                std::fprintf(stderr, "a repetition failed: no comparison printed\n");
                nResult = 1;
            } else {
                PrintCompare("window-globallog-8000-vs-import", qWindow8000, qAnchor8000);
                PrintCompare("window-globallog-32000-vs-8000", qWindow32000, qWindow8000);
                PrintCompare("window-globallog-cancel-25000-vs-1s", qCancel, qSecond);
            }
        }
        Startup::ReleaseModules();
    }
    return nResult;
}
