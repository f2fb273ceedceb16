// Kovra File > Import > Global.log in the real main window, as a user waits
// for it: the action run from an event loop, as the application runs it,
// until the window answers again (the view's first whole frame after the
// import: one that left lists to compile to the next frames is not counted,
// and the loop free for input: the work the import left to the loop, its
// deferred deletions among it, done), against the import alone (bench_globallog's, the same file, a simulation
// in a view no window shows). Then the 32,000-zone log against the
// 8,000-zone one (the window's cost per zone), and Cancel in the progress
// box once it shows 25,000 zones until the window answers again, against one
// second. Each window case runs in a fresh process (its own window and a new
// Kovra simulation), and so does each import of the anchor;
// the logs are those of bench_globallog (globallogfixture.h), written in the
// system's temporary folder.
// Then the logs whose zones (5 x 4 x 3 nodes) name blocks of one grid file
// that exists, as a user's do: 8,000 zones in the window against their
// import alone; 100,000 zones against 8,000 (the window's cost per zone),
// the longest interval in which the window handled no event during that
// import against a tenth of a second, the resident bytes it added per zone
// (at the peak of the import and settled) against 16 KB, and Cancel clicked
// through the X server once the bar shows half, from the server's stamp of
// the click's release until the window answers with the zones gone, against
// one second; and the close of a 32,000-zone case (the tab's close, its
// questions answered, until the window answers with the case's drawables
// gone) against its import, with the close's peak resident bytes against
// the import's; and after the import of 32,000 zones with grids, the first
// click on a zone in the view (the middle zone of the list, at the pixel of
// its extent's centre; the pointer's move there and the click sent through
// the X server at once, as soon as the window answers after the import) from
// the moment the server made the move until the view paints a frame with
// one thing selected that lies under the pointer (its drawn extent holds the
// pixel: a zone in front of the one aimed at may be it), against a tenth of
// a second; and the same case saved, its tab closed and the file opened
// again (File > Open, until the window answers with the case drawn) against
// its import, with the longest wait of the user's input during the open
// against a tenth of a second.
// It ends with the lines "compare window-globallog-8000-vs-import ...",
// "compare window-globallog-32000-vs-8000 ...",
// "compare window-globallog-cancel-25000-vs-1s ...", and
// window-globallog-8000-with-grids-vs-import, window-globallog-100000-vs-8000,
// window-globallog-longest-wait-100000-vs-100ms,
// window-globallog-100000-bytes-per-zone-vs-16k (peak and settled),
// window-globallog-cancel-100000-at-half-vs-1s, window-close-32000-vs-import,
// window-close-32000-peak-vs-import-peak, window-first-pick-kovra-zone-vs-100ms,
// window-open-32000-vs-import, window-open-32000-longest-wait-vs-100ms (min-ratio R median-ratio M ours S
// anchor S, GlobalLogFixture::PrintCompare); a repetition that failed
// prints none of them and the bench exits with 1.
// Run under an X server: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_windowimport
//   [--repetitions N] [--grids-only]
//   [--only import-8000|window-8000|window-32000|cancel|window|close|pick|open [--log PATH] [--cancel-share S]]
//   [--zones N] (one case, for perf; window, close and open take the log given, or
//   a log of N zones with grids) [--frames-at-once] (no frame drawn in rounds)
//   [--no-pick-index] (rectangle picks walk every drawable, for comparison)
//   [--import-first] (window and cancel: the same log imported once before,
//   into the same simulation)
#include "app/startup.h"
#include "bench/benchxstamp.h"
#include "core/item.h"
#include "core/preferences.h"
#include "grid/gridmanager.h"
#include "globallogfixture.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/moduleinterface.h"
#include "support/progressbox.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"
#include "support/xpointer.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"

#include <QAction>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QMap>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QTabWidget>
#include <QWindow>

#include <limits>
#include <malloc.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>

using namespace GlobalLogFixture;

namespace {

// Reads the log and the grid files it names once, before a case's timed
// span, so that every case starts with its files in the page cache whatever
// ran before it, the anchor's as ours. A machine that pages out files
// nothing has read for some seconds (a pageout of cold memory) had the
// 100,000-zone log (about 315 MB) back on disk by the time its case ran,
// after the 8,000-zone cases had read theirs: that import read it from the
// disk inside its timed span. The reads go through one static buffer, so
// that the case meets the allocator as a fresh program does (a large block
// freed here raises its mapping threshold; at 100,000 zones a threshold
// fixed at 128 KB or at 32 MB measured the same).
void ReadIntoPageCache(const QString& sLog)
{
    static char s_szBuffer[1 << 16];
    QFile qLog(sLog);
    if (!qLog.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    static const QByteArray sGridLine = "# grid file: ";
    QSet<QByteArray> qGrids;
    // Whole blocks, each line that names a grid file taken whole: a line
    // cut by a block's end is read again from its start.
    qint64 nKept = 0;
    for (;;) {
        const qint64 nRead = qLog.read(s_szBuffer + nKept, qint64(sizeof(s_szBuffer)) - nKept);
        if (nRead <= 0)
            break;
        const qint64 nEnd = nKept + nRead;
        qint64 nLine = 0;
        for (;;) {
            const char* pNewline =
                static_cast<const char*>(std::memchr(s_szBuffer + nLine, '\n', size_t(nEnd - nLine)));
            if (!pNewline)
                break;
            const qint64 nLength = pNewline - (s_szBuffer + nLine);
            if (nLength > sGridLine.size()
                && std::memcmp(s_szBuffer + nLine, sGridLine.constData(), size_t(sGridLine.size())) == 0) {
                QByteArray s = QByteArray(s_szBuffer + nLine + sGridLine.size(), int(nLength) - sGridLine.size()).trimmed();
                const int nColon = s.lastIndexOf(':');
                if (nColon > 0)
                    s.truncate(nColon);
                qGrids.insert(s);
            }
            nLine += nLength + 1;
        }
        // A line longer than the buffer is no grid line: dropped.
        nKept = nEnd - nLine < qint64(sizeof(s_szBuffer)) / 2 ? nEnd - nLine : 0;
        std::memmove(s_szBuffer, s_szBuffer + nEnd - nKept, size_t(nKept));
    }
    for (const QByteArray& s : qAsConst(qGrids)) {
        QFile qGrid(QString::fromUtf8(s));
        if (qGrid.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            while (qGrid.read(s_szBuffer, qint64(sizeof(s_szBuffer))) > 0) {
            }
    }
}

// The view id of the anchor's simulation: one no window shows.
constexpr qint64 AnchorViewId = 1000000;

// The peak resident bytes since the last ResetPeak (VmHWM).
qint64 PeakResidentBytes()
{
    QFile qFile("/proc/self/status");
    if (!qFile.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& qLine : qFile.readAll().split('\n'))
        if (qLine.startsWith("VmHWM:"))
            return qLine.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

void ResetPeak()
{
    QFile qFile("/proc/self/clear_refs");
    if (qFile.open(QIODevice::WriteOnly))
        qFile.write("5");
}

// The scripted prompt, with the moment of each question on a clock.
class CTimedPrompt : public CScriptedPrompt
{
public:
    bool Question(const QString& sTitle, const QString& sText) override
    {
        m_qAsked << m_qClock.nsecsElapsed();
        return CScriptedPrompt::Question(sTitle, sText);
    }
    int Choose(const QString& sTitle, const QString& sText, const QStringList& qButtons) override
    {
        m_qAsked << m_qClock.nsecsElapsed();
        return CScriptedPrompt::Choose(sTitle, sText, qButtons);
    }
    // The progress box a user sees (the window's events taken in its rounds).
    bool ReportProgress(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal) override
    {
        return IUserPrompt::ReportProgress(sTitle, sLabel, nDone, nTotal);
    }
    QElapsedTimer m_qClock;
    QVector<qint64> m_qAsked;
};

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

// The shortest wait ORVIK_BENCH_WAITS prints, in nanoseconds: its value in
// milliseconds when it is a number above 0, otherwise 200 ms.
qint64 WaitsShownFrom()
{
    const int nMs = qEnvironmentVariableIntValue("ORVIK_BENCH_WAITS");
    return (nMs > 0 ? qint64(nMs) : 200) * 1000000;
}

// The waits of a user's input while it runs: the intervals between two
// rounds of the loop's timers, on the clock given (started when Start is
// called); the longest kept, and with ORVIK_BENCH_WAITS set those over
// WaitsShownFrom printed, named by what is measured, with what fnNote (if
// given) says of the moment.
class CInputWaits
{
public:
    CInputWaits(const QElapsedTimer& qClock, const char* szWhat, std::function<QString()> fnNote = {})
        : m_qClock(qClock), m_szWhat(szWhat), m_fnNote(std::move(fnNote))
    {
        m_qTicks.setInterval(2);
        QObject::connect(&m_qTicks, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        m_nLast = 0;
        m_qTicks.start();
    }
    // The stretch from the last round to now counts too.
    void Stop()
    {
        if (m_qTicks.isActive())
            Tick();
        m_qTicks.stop();
    }
    qint64 Longest() const { return m_nLongest; }

private:
    void Tick()
    {
        const qint64 n = m_qClock.nsecsElapsed();
        if (m_nLast >= 0) {
            m_nLongest = qMax(m_nLongest, n - m_nLast);
            if (n - m_nLast > WaitsShownFrom() && qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS")) {
                const QString sNote = m_fnNote ? ", " + m_fnNote() : QString();
                std::fprintf(stderr, "%s: no events from %.3f s to %.3f s%s\n", m_szWhat, double(m_nLast) * 1e-9,
                             double(n) * 1e-9, qPrintable(sNote));
            }
        }
        m_nLast = n;
    }

    const QElapsedTimer& m_qClock;
    const char* m_szWhat;
    std::function<QString()> m_fnNote;
    QTimer m_qTicks;
    qint64 m_nLast = -1;
    qint64 m_nLongest = 0;
};

// With ORVIK_BENCH_SYNCS set: the main window's compositions (its update
// requests: the repaint of its dirty widgets, the views' frames among them,
// and the flush of the whole window), each with the widgets it painted.
class CCompositionLog : public QObject
{
public:
    struct SComposition
    {
        qint64 m_nAt = 0;
        qint64 m_nTaken = 0;
        QStringList m_qPainted;
    };
    QVector<SComposition> m_qCompositions;
    const QElapsedTimer* m_pClock = nullptr;
    QWidget* m_pWindow = nullptr;

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && m_bInside) {
            QString sName = pObject->objectName().isEmpty() ? QString(pObject->metaObject()->className())
                                                            : pObject->objectName();
            // A scroll area's viewport by its area's name.
            if (sName == "qt_scrollarea_viewport" && pObject->parent())
                sName = pObject->parent()->objectName() + "/viewport";
            if (qEnvironmentVariableIntValue("ORVIK_BENCH_SYNCS") > 1) {
                const QRect r = static_cast<QPaintEvent*>(pEvent)->rect();
                sName += QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            }
            if (!m_qPainted.contains(sName))
                m_qPainted << sName;
            return false;
        }
        if (pObject != m_pWindow || pEvent->type() != QEvent::UpdateRequest || m_bInside)
            return false;
        m_bInside = true;
        m_qPainted.clear();
        const qint64 t = m_pClock->nsecsElapsed();
        QCoreApplication::sendEvent(pObject, pEvent);
        m_qCompositions.append({t, m_pClock->nsecsElapsed() - t, m_qPainted});
        m_bInside = false;
        return true;
    }

private:
    bool m_bInside = false;
    QStringList m_qPainted;
};

// A fresh main window with a new Kovra simulation in its view, shown and
// painted, and the import action.
class CWindowCase
{
public:
    explicit CWindowCase(CTimedPrompt& qPrompt) : m_qPrompt(qPrompt) {}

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
        // A frame that left builds to the next ones (a slice of a large
        // view's lists) is not yet the view's whole picture.
        QObject::connect(m_pDrawer, &QOpenGLWidget::frameSwapped, [this] {
            if (!m_pDrawer->HasBuildsLeft())
                m_qFrames << m_qClock.nsecsElapsed();
        });
        Wait(300);
        // What New Simulation left for deletion (the tabs it rebuilt, and
        // what their deletions post in turn) goes as the application's own
        // loop lets it go long before a user picks the import:
        // processEvents hands no deferred deletion over, and the import's
        // loop would run it, with the composition it asks for, inside the
        // time measured.
        DeliverDeferredDeletions();
        Wait(100);
        return true;
    }

    // Runs the import of sPath (Cancel clicked in the progress box through
    // the X server when dCancelShare is given: once the bar shows that
    // share) in an event loop
    // of its own, as the application runs the action from its event loop
    // (the work the import leaves to the loop, deferred deletions among it,
    // runs as it does there), and waits until the window answers again: the
    // view's first frame after the import's box closed (the import repaints
    // the views before it returns), and an event posted once the box is gone
    // and the action returned, which the loop hands over only after the work
    // queued before it. The seconds from the action (from the moment the
    // server made the click's release, when cancelled) to the later of the
    // two, -1 when they do not come within
    // two minutes. With bRowsBefore the rows the panel makes after the
    // answer are waited for before the memory and the longest wait are read;
    // without, those are read at the answer, as a user who acts at once
    // meets the window.
    double Import(const QString& sPath, double dCancelShare = -1.0, bool bRowsBefore = true)
    {
        if (dCancelShare > 0 && !XPointer::Available()) {
            std::fprintf(stderr, "cancel: no xdotool to click Cancel through the X server\n");
            return -1.0;
        }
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
        // The longest wait of a user's input, with the bar's value at each
        // wait printed.
        CInputWaits qWaits(m_qClock, "import", [this] {
            QProgressDialog* pBox = OpenProgressBox();
            return QString("bar %1").arg(pBox ? pBox->value() : -1);
        });
        malloc_trim(0);
        const qint64 nResidentBefore = ResidentBytes();
        ResetPeak();
        QPointer<QProgressDialog> pSeen;
        // The click on Cancel and the server's stamps of its press and release.
        bool bClickSent = false;
        double dClickStarted = -1.0;
        double dClockStarted = -1.0;
        BenchXStamp::CEvents qPress, qRelease;
        // The sender starts while the process is small (see CReadyClick).
        std::unique_ptr<XPointer::CReadyClick> pClick;
        if (dCancelShare > 0)
            pClick = std::make_unique<XPointer::CReadyClick>();
        QTimer qWatch;
        qWatch.setInterval(5);
        QObject::connect(&qWatch, &QTimer::timeout, [&] {
            // The box once found is kept: a search of the window's widgets
            // every few milliseconds took a share of the import's rounds.
            QProgressDialog* pBox = pSeen ? pSeen.data() : OpenProgressBox();
            // The import's own box: before it, keeping a case that holds
            // zones already shows a box of its own.
            if (pBox && !pBox->labelText().startsWith("Importing "))
                pBox = nullptr;
            if (pBox && pBox != pSeen) {
                pSeen = pBox;
                QObject::connect(pBox, &QObject::destroyed, [&] {
                    nBoxGoneAt = m_qClock.nsecsElapsed();
                    fnPost();
                });
            }
            // Cancel is clicked through the X server once the bar shows the
            // share, as a user clicks it: the pointer moved onto the button
            // and pressed and let go there, the events handled by the
            // import's own rounds.
            if (dCancelShare > 0 && !bClickSent && pBox && pBox->isVisible() &&
                pBox->value() >= dCancelShare * pBox->maximum()) {
                QPushButton* pButton = pBox->findChild<QPushButton*>();
                if (!pButton || !pButton->isVisible())
                    return;
                bClickSent = true;
                qPress.Arm(QEvent::MouseButtonPress);
                qRelease.Arm(QEvent::MouseButtonRelease);
                dClickStarted = BenchWindow::Now();
                pClick->Send(pButton->mapToGlobal(pButton->rect().center()));
            }
        });
        const QMetaObject::Connection qFrames =
            QObject::connect(m_pDrawer, &QOpenGLWidget::frameSwapped, &qLoop, fnCheck);
        QTimer qTimeout;
        qTimeout.setSingleShot(true);
        QObject::connect(&qTimeout, &QTimer::timeout, &qLoop, &QEventLoop::quit);
        qint64 nReturnedAt = -1;
        CCompositionLog qCompositions;
        qCompositions.m_pClock = &m_qClock;
        qCompositions.m_pWindow = m_pWindow.get();
        if (qEnvironmentVariableIsSet("ORVIK_BENCH_SYNCS"))
            qApp->installEventFilter(&qCompositions);
        QTimer::singleShot(0, &qLoop, [&] {
            m_qFrames.clear();
            m_qClock.start();
            // Where the waits' seconds start on the monotonic clock (to find
            // them in a profile's samples).
            if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
                std::fprintf(stderr, "waits from monotonic %.3f s\n", double(m_qClock.msecsSinceReference()) * 1e-3);
            dClockStarted = BenchWindow::Now();
            qWatch.start();
            qWaits.Start();
            m_pImport->trigger();
            nReturnedAt = m_qClock.nsecsElapsed();
            qWatch.stop();
            bReturned = true;
            fnPost();
        });
        qTimeout.start(120000);
        qLoop.exec();
        // The rows the panel still makes after the window answers (under
        // closed headers, in slices) count in the memory read and in the
        // longest wait: both are read once they are all made.
        if (bRowsBefore && CItemPanel::HasRowsToPut(m_nSimulation)) {
            QEventLoop qRowsLoop;
            QTimer qPoll;
            QElapsedTimer qRowsWait;
            qRowsWait.start();
            QObject::connect(&qPoll, &QTimer::timeout, [&] {
                if (!CItemPanel::HasRowsToPut(m_nSimulation) || qRowsWait.elapsed() > 60000)
                    qRowsLoop.quit();
            });
            qPoll.start(10);
            qRowsLoop.exec();
            if (CItemPanel::HasRowsToPut(m_nSimulation))
                std::fprintf(stderr, "the panel's rows were not all made within 60 s of the answer\n");
        }
        qWaits.Stop();
        m_nLongestWait = qWaits.Longest();
        QObject::disconnect(qFrames);
        if (qEnvironmentVariableIsSet("ORVIK_BENCH_SYNCS")) {
            qApp->removeEventFilter(&qCompositions);
            std::fprintf(stderr, "returned at %.3f s, box gone at %.3f s, answered at %.3f s; %d compositions:\n",
                         double(nReturnedAt) * 1e-9, double(nBoxGoneAt) * 1e-9, double(nAnsweredAt) * 1e-9,
                         int(qCompositions.m_qCompositions.size()));
            for (const auto& c : qCompositions.m_qCompositions)
                std::fprintf(stderr, "  %.3f s %.1f ms: %s\n", double(c.m_nAt) * 1e-9, double(c.m_nTaken) * 1e-6,
                             qPrintable(c.m_qPainted.join(' ')));
            for (qint64 n : m_qFrames)
                std::fprintf(stderr, "  whole frame at %.3f s\n", double(n) * 1e-9);
        }
        if (pClick && !pClick->Finished(10000))
            std::fprintf(stderr, "cancel: the click's sender failed\n");
        if (bClickSent && qRelease.Handled() >= 0) {
            // The wait begins at the release the server made: there the
            // button acts.
            bool bStamped = false;
            const double dReleased = qRelease.Sent(dClickStarted, &bStamped);
            nCancelledAt = qint64((dReleased - dClockStarted) * 1e9);
            std::fprintf(stderr,
                         "cancel clicked: the press made %.4f s and the release %.4f s after the sender started (%s), "
                         "the release handled %.4f s after it was made (at %.4f s of the monotonic clock)\n",
                         qPress.Sent(dClickStarted) - dClickStarted, dReleased - dClickStarted,
                         bStamped ? "the server's stamps" : "no stamp: from the start",
                         qRelease.Handled() - dReleased, dReleased);
        } else if (dCancelShare > 0) {
            std::fprintf(stderr, "cancel: %s\n", bClickSent ? "the click's release never came" : "no click was sent");
        }
        m_nPeakAdded = PeakResidentBytes() - nResidentBefore;
        m_nSettledAdded = ResidentBytes() - nResidentBefore;
        const qint64 nFrame = fnFrameAfter();
        if (nFrame < 0 || nAnsweredAt < 0 || (dCancelShare > 0 && nCancelledAt < 0)) {
            std::fprintf(stderr, "cancelled at %.3f s, box gone at %.3f s, answered at %.3f s, %d frames, the last at %.3f s\n",
                         double(nCancelledAt) * 1e-9, double(nBoxGoneAt) * 1e-9, double(nAnsweredAt) * 1e-9,
                         int(m_qFrames.size()), m_qFrames.isEmpty() ? -1.0 : double(m_qFrames.last()) * 1e-9);
            return -1.0;
        }
        m_nZones = CKovraModule::FindKovraSimulation(m_nSimulation)->GetItems(0).size();
        if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS")) {
            QMap<qint64, int> qIssues;
            for (const CItem* pItem : CKovraModule::FindKovraSimulation(m_nSimulation)->GetItems(-1))
                ++qIssues[pItem->GetGridIssue()];
            for (auto it = qIssues.begin(); it != qIssues.end(); ++it)
                std::fprintf(stderr, "grid issue %lld: %d items\n", it.key(), it.value());
            std::fprintf(stderr, "messages: %s\n", qPrintable(m_qPrompt.m_qMessages.mid(0, 3).join(" | ")));
        }
        return double(qMax(nFrame, nAnsweredAt) - qMax<qint64>(nCancelledAt, 0)) * 1e-9;
    }

    int Zones() const { return m_nZones; }
    double LongestWait() const { return double(m_nLongestWait) * 1e-9; }
    qint64 PeakAdded() const { return m_nPeakAdded; }
    qint64 SettledAdded() const { return m_nSettledAdded; }

    // Closes the simulation's tab as a user does (its close button), the
    // questions answered Yes and Close, and waits until the window answers
    // with the case freed and shows it gone: an event handed over by the
    // loop after the close returned finds no drawable of the view left, the
    // simulation gone, and nothing of it left to delete: no grid record of
    // its zones, no selectable or row (the loop deletes them in slices
    // after the close), and the view has painted a frame after its last
    // drawable left. The seconds from the close to the later of the two (-1
    // when not within four minutes); the seconds from the close to its last
    // question, and the peak resident bytes during the close over those
    // before it.
    double CloseTab(double& dLastQuestion, qint64& nPeakAdded)
    {
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        if (!pTabs)
            return -1.0;
        int nTab = -1;
        for (int n = 0; n < pTabs->count(); ++n)
            if (auto* pPanel = qobject_cast<CItemPanel*>(pTabs->widget(n)))
                if (pPanel->GetSimulationId() == m_nSimulation)
                    nTab = n;
        if (nTab < 0)
            return -1.0;
        const qint64 nView = m_pWindow->GetActiveViewerId();
        m_qPrompt.m_bAnswerYes = true;
        m_qPrompt.m_qChoices = {1};
        malloc_trim(0);
        const qint64 nResidentBefore = ResidentBytes();
        ResetPeak();
        QEventLoop qLoop;
        qint64 nFreedAt = -1;
        qint64 nPaintedAt = -1;
        bool bClosing = false;
        std::function<void()> fnPost;
        CProbe qProbe([&] {
            const CSimulationGrid* pRecord = CGridManager::Instance()->simulationRecord(m_nSimulation);
            if (CDrawableManager::Instance()->GetDrawables(nView, -1).isEmpty() &&
                !CSimulationManager::Instance()->GetSimulation(m_nSimulation) &&
                (!pRecord || pRecord->itemIds().isEmpty()) &&
                !CSelectableManager::Instance()->HasBulkDeletionLeft() && !CItemPanel::HasRowsToRelease()) {
                nFreedAt = m_qClock.nsecsElapsed();
                if (nPaintedAt >= 0)
                    qLoop.quit();
            } else {
                fnPost();
            }
        });
        // The emptied view's repaint: the first frame swapped once the view
        // holds no drawable.
        const QMetaObject::Connection qPainted = QObject::connect(m_pDrawer, &QOpenGLWidget::frameSwapped, [&] {
            if (!bClosing || nPaintedAt >= 0 || m_pDrawer->HasBuildsLeft() ||
                !CDrawableManager::Instance()->GetDrawables(nView, -1).isEmpty())
                return;
            nPaintedAt = m_qClock.nsecsElapsed();
            if (nFreedAt >= 0)
                qLoop.quit();
        });
        fnPost = [&] { QCoreApplication::postEvent(&qProbe, new QEvent(QEvent::User), Qt::LowEventPriority); };
        CInputWaits qWaits(m_qClock, "close");
        QTimer qTimeout;
        qTimeout.setSingleShot(true);
        QObject::connect(&qTimeout, &QTimer::timeout, &qLoop, &QEventLoop::quit);
        QTimer::singleShot(0, &qLoop, [&] {
            m_qClock.start();
            bClosing = true;
            qWaits.Start();
            m_qPrompt.m_qClock.start();
            m_qPrompt.m_qAsked.clear();
            emit pTabs->tabCloseRequested(nTab);
            if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
                std::fprintf(stderr, "close command returned at %.3f s\n", double(m_qClock.nsecsElapsed()) * 1e-9);
            fnPost();
        });
        qTimeout.start(240000);
        qLoop.exec();
        QObject::disconnect(qPainted);
        nPeakAdded = PeakResidentBytes() - nResidentBefore;
        dLastQuestion = m_qPrompt.m_qAsked.isEmpty() ? -1.0 : double(m_qPrompt.m_qAsked.last()) * 1e-9;
        if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
            for (qint64 n : m_qPrompt.m_qAsked)
                std::fprintf(stderr, "question at %.3f s\n", double(n) * 1e-9);
        std::fprintf(stderr,
                     "close: %d questions, the last at %.3f s; the case freed at %.3f s, the emptied view painted "
                     "at %.3f s\n",
                     int(m_qPrompt.m_qAsked.size()), dLastQuestion, double(nFreedAt) * 1e-9, double(nPaintedAt) * 1e-9);
        if (m_qPrompt.m_qAsked.size() < 2 || nFreedAt < 0 || nPaintedAt < 0)
            return -1.0;
        m_bClosed = true;
        return double(qMax(nFreedAt, nPaintedAt)) * 1e-9;
    }

    // A click on the zone in the middle of the simulation's list, at the
    // pixel of the centre of its drawn extent, as a user clicks: the pointer
    // (resting off the window) moved there and the button pressed and let
    // go at once, through the X server (XTest), and the view's first frame
    // after the click with a selection in the view: the seconds from the
    // moment the server made the move to that frame, -1 when none comes
    // within a minute or what it shows selected does not lie under the
    // pointer. The selected item is given in nPicked.
    double FirstPick(qint64& nPicked)
    {
        nPicked = -1;
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(m_nSimulation);
        const qint64 nView = m_pWindow->GetActiveViewerId();
        if (!pSimulation || pSimulation->GetItems(0).isEmpty())
            return -1.0;
        const QVector<CItem*> qZones = pSimulation->GetItems(0);
        const qint64 nZone = qZones.at(qZones.size() / 2)->GetId();
        // The drawn extent of an item's visible drawables.
        const auto fnExtent = [&](qint64 nItem, DVector3D& dLow, DVector3D& dHigh) {
            dLow = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
            dHigh = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
            for (IDrawable* pDrawable : CDrawableManager::Instance()->GetDrawables(nView, m_nSimulation))
                if (auto* p = dynamic_cast<CDrawable*>(pDrawable); p && p->GetItemId() == nItem && p->IsVisible()
                    && p->GetBoundsMin().x <= p->GetBoundsMax().x) {
                    const DVector3D& a = p->GetBoundsMin();
                    const DVector3D& b = p->GetBoundsMax();
                    dLow = DVector3D(qMin(dLow.x, a.x), qMin(dLow.y, a.y), qMin(dLow.z, a.z));
                    dHigh = DVector3D(qMax(dHigh.x, b.x), qMax(dHigh.y, b.y), qMax(dHigh.z, b.z));
                }
            return dLow.x <= dHigh.x;
        };
        DVector3D dMin, dMax;
        if (!fnExtent(nZone, dMin, dMax))
            return -1.0;
        const QPoint qPixel = WindowPixels::Project(
            *m_pWindow, DVector3D(0.5 * (dMin.x + dMax.x), 0.5 * (dMin.y + dMax.y), 0.5 * (dMin.z + dMax.z)));
        const QPoint qAt = qPixel / m_pDrawer->devicePixelRatioF();
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        if (!pSelectables->GetSelectedSelectables(nView, m_nSimulation, -1).isEmpty())
            return -1.0;
        const QPoint g = m_pDrawer->mapToGlobal(qAt);
        if (!XPointer::Available()) {
            std::fprintf(stderr, "pick: no xdotool to send the click through the X server\n");
            return -1.0;
        }
        // The pointer rests off the window (since PreparePick), so that the
        // stroke's move is a move onto the view and asks what a user's does.
        if (!m_pPickClick) {
            std::fprintf(stderr, "pick: the click was not made ready before the import\n");
            return -1.0;
        }
        // The click comes as soon as the window answers after the import: a
        // user who clicks then waits for what the view still makes for its
        // picks (the index of the drawables' pick boxes, made once the view
        // is idle), and that wait is counted. The bench's delay
        // (ORVIK_BENCH_PICK_AFTER_MS) is for comparison.
        Wait(qEnvironmentVariableIntValue("ORVIK_BENCH_PICK_AFTER_MS"));
        if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
            std::fprintf(stderr, "pick index %s\n", m_pDrawer->HasPickIndex() ? "ready" : "not ready");
        QEventLoop qLoop;
        qint64 nShownAt = -1;
        double dShown = -1.0;
        bool bClicked = false;
        const QMetaObject::Connection qFrames = QObject::connect(m_pDrawer, &QOpenGLWidget::frameSwapped, [&] {
            if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
                std::fprintf(stderr, "frame at %.3f s\n", double(m_qClock.nsecsElapsed()) * 1e-9);
            if (bClicked && nShownAt < 0 && !m_pDrawer->HasBuildsLeft()
                && !pSelectables->GetSelectedSelectables(nView, m_nSimulation, -1).isEmpty()) {
                nShownAt = m_qClock.nsecsElapsed();
                dShown = BenchWindow::Now();
                qLoop.quit();
            }
        });
        QTimer qTimeout;
        qTimeout.setSingleShot(true);
        QObject::connect(&qTimeout, &QTimer::timeout, &qLoop, &QEventLoop::quit);
        BenchXStamp::CEvents qMove, qRelease;
        double dStarted = -1.0;
        bool bSent = false;
        QTimer::singleShot(0, &qLoop, [&] {
            // The pointer comes to the zone and clicks at once: what its
            // move asks of the view is part of the wait.
            m_qClock.start();
            qMove.Arm({QEvent::MouseMove, QEvent::MouseButtonPress});
            qRelease.Arm(QEvent::MouseButtonRelease);
            bClicked = true;
            dStarted = BenchWindow::Now();
            bSent = m_pPickClick->Send(g);
            if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
                std::fprintf(stderr, "stroke sent by %.3f s\n", double(m_qClock.nsecsElapsed()) * 1e-9);
        });
        qTimeout.start(60000);
        qLoop.exec();
        QObject::disconnect(qFrames);
        bSent = bSent && m_pPickClick->Finished(10000);
        if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS") && nShownAt >= 0) {
            // Frames of the same scene for comparison (ORVIK_BENCH_STEADY of
            // them, one by default).
            const int nSteady = qMax(1, qEnvironmentVariableIntValue("ORVIK_BENCH_STEADY"));
            for (int nFrame = 0; nFrame < nSteady; ++nFrame) {
                QEventLoop qAgain;
                QElapsedTimer qFrame;
                const QMetaObject::Connection q =
                    QObject::connect(m_pDrawer, &QOpenGLWidget::frameSwapped, &qAgain, &QEventLoop::quit);
                qFrame.start();
                m_pDrawer->update();
                qAgain.exec();
                QObject::disconnect(q);
                std::fprintf(stderr, "a frame after it: %.3f s\n", double(qFrame.nsecsElapsed()) * 1e-9);
            }
        }
        const QList<ISelectable*> qSelected = pSelectables->GetSelectedSelectables(nView, m_nSimulation, -1);
        if (!qSelected.isEmpty())
            nPicked = qSelected.first()->GetItemId();
        // The frame counts only when it shows one thing selected that lies
        // under the pointer: the projected extent of the selected item's
        // drawables holds the pixel clicked (zones behind the one aimed at
        // may be the one the pick names first).
        if (nShownAt >= 0) {
            DVector3D dLow, dHigh;
            QRect qCovered;
            if (qSelected.size() == 1 && fnExtent(nPicked, dLow, dHigh))
                for (int n = 0; n < 8; ++n) {
                    const QPoint q = WindowPixels::Project(*m_pWindow, DVector3D((n & 4) ? dHigh.x : dLow.x,
                                                                                   (n & 2) ? dHigh.y : dLow.y,
                                                                                   (n & 1) ? dHigh.z : dLow.z));
                    qCovered = qCovered.isNull() ? QRect(q, q) : qCovered.united(QRect(q, q));
                }
            const int nArea = int(CPreferences::Instance().m_nSelectionArea) + 2;
            if (qCovered.isNull() || !qCovered.adjusted(-nArea, -nArea, nArea, nArea).contains(qPixel)) {
                std::fprintf(stderr, "pick at (%d, %d): %d selected, of item %lld, which does not lie there\n",
                             qAt.x(), qAt.y(), int(qSelected.size()), (long long)nPicked);
                return -1.0;
            }
        }
        if (nShownAt < 0 || !bSent || qMove.Handled() < 0) {
            std::fprintf(stderr, "pick at (%d, %d): %s\n", qAt.x(), qAt.y(),
                         bSent && qMove.Handled() >= 0 ? "no frame with a selection"
                                                       : "the stroke did not reach the view");
            return -1.0;
        }
        bool bStamped = false;
        const double dMoved = qMove.Sent(dStarted, &bStamped);
        std::fprintf(stderr,
                     "first pick: the move made %.4f s after the sender started (%s), handled %.4f s after; "
                     "the release handled %.4f s after the move, the frame %.4f s after the release\n",
                     dMoved - dStarted, bStamped ? "the server's stamp" : "no stamp: from the start",
                     qMove.Handled() - dMoved, qRelease.Handled() - dMoved, dShown - qRelease.Handled());
        if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
            std::fprintf(stderr, "first pick on the steady clock: move %.6f release %.6f frame %.6f\n", dMoved,
                         qRelease.Handled(), dShown);
        return dShown - dMoved;
    }

    // Before the import, while the process is small (a sender forked from
    // a large one makes it fault at each page it writes next, which no
    // user's click does; see CReadyClick): the pointer put to rest off the
    // window and the first pick's click made ready.
    bool PreparePick()
    {
        if (!XPointer::Available()) {
            std::fprintf(stderr, "pick: no xdotool to send the click through the X server\n");
            return false;
        }
        const QRect qScreen = QGuiApplication::primaryScreen()->geometry();
        XPointer::MoveTo(qScreen.bottomRight() - QPoint(2, 2));
        m_pPickClick = std::make_unique<XPointer::CReadyClick>();
        return true;
    }

    // Saves the case as sFile (File > Save As), closes its tab and opens
    // the file again as a user does (File > Open) in an event loop of its
    // own: the seconds from the open's command until the window answers with
    // the case shown (an event handed over by the loop after the open
    // returned, and the view's first whole frame after that), -1 when the
    // save, close or open fails or the open takes over two minutes; the
    // longest wait of the user's input during the open in dLongestWait.
    double SaveCloseOpen(const QString& sFile, double& dLongestWait)
    {
        QFile::remove(sFile);
        m_qPrompt.m_qFiles << sFile;
        QMetaObject::invokeMethod(m_pWindow.get(), "SlotSaveAsSimulation", Qt::DirectConnection);
        if (!QFileInfo::exists(sFile)) {
            std::fprintf(stderr, "open: the case was not saved as %s\n", qPrintable(sFile));
            return -1.0;
        }
        double dLastQuestion = -1.0;
        qint64 nPeakAdded = 0;
        // (A saved case asks one question only: the close's time is not
        // this case's.)
        CloseTab(dLastQuestion, nPeakAdded);
        if (CSimulationManager::Instance()->GetSimulation(m_nSimulation)) {
            std::fprintf(stderr, "open: the saved case's tab did not close\n");
            return -1.0;
        }
        m_bClosed = true;
        Wait(300);
        QEventLoop qLoop;
        qint64 nReturnedAt = -1;
        qint64 nAnsweredAt = -1;
        qint64 nFrameAt = -1;
        const auto fnCheck = [&] {
            if (nAnsweredAt >= 0 && nFrameAt >= 0)
                qLoop.quit();
        };
        CProbe qProbe([&] {
            nAnsweredAt = m_qClock.nsecsElapsed();
            fnCheck();
        });
        const QMetaObject::Connection qFrames = QObject::connect(m_pDrawer, &QOpenGLWidget::frameSwapped, [&] {
            if (nReturnedAt < 0 || nFrameAt >= 0 || m_pDrawer->HasBuildsLeft())
                return;
            nFrameAt = m_qClock.nsecsElapsed();
            fnCheck();
        });
        CInputWaits qWaits(m_qClock, "open");
        QTimer qTimeout;
        qTimeout.setSingleShot(true);
        QObject::connect(&qTimeout, &QTimer::timeout, &qLoop, &QEventLoop::quit);
        QTimer::singleShot(0, &qLoop, [&] {
            m_qClock.start();
            if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
                std::fprintf(stderr, "open: waits from monotonic %.3f s\n", double(m_qClock.msecsSinceReference()) * 1e-3);
            qWaits.Start();
            QMetaObject::invokeMethod(m_pWindow.get(), "SlotOpenSimulation", Qt::DirectConnection, Q_ARG(QString, sFile));
            nReturnedAt = m_qClock.nsecsElapsed();
            QCoreApplication::postEvent(&qProbe, new QEvent(QEvent::User));
        });
        qTimeout.start(120000);
        qLoop.exec();
        qWaits.Stop();
        QObject::disconnect(qFrames);
        dLongestWait = double(qWaits.Longest()) * 1e-9;
        m_nSimulation = m_pWindow->GetActiveSimulationId();
        const CKovraSimulation* pOpened = CKovraModule::FindKovraSimulation(m_nSimulation);
        std::fprintf(stderr, "open: returned at %.3f s, answered at %.3f s, frame at %.3f s, longest wait %.3f s, %d zones\n",
                     double(nReturnedAt) * 1e-9, double(nAnsweredAt) * 1e-9, double(nFrameAt) * 1e-9, dLongestWait,
                     pOpened ? int(pOpened->GetItems(0).size()) : -1);
        if (!pOpened || pOpened->GetItems(0).size() != m_nZones || nAnsweredAt < 0 || nFrameAt < 0)
            return -1.0;
        m_bClosed = false;
        return double(qMax(nAnsweredAt, nFrameAt)) * 1e-9;
    }

    void Close()
    {
        if (!m_bClosed)
            CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        m_pWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Wait(100);
    }

private:
    CTimedPrompt& m_qPrompt;
    std::unique_ptr<CMainWindow> m_pWindow;
    QAction* m_pImport = nullptr;
    std::unique_ptr<XPointer::CReadyClick> m_pPickClick;
    COpenGLDrawer* m_pDrawer = nullptr;
    qint64 m_nSimulation = -1;
    QElapsedTimer m_qClock;
    QVector<qint64> m_qFrames; // the view's frames, nanoseconds on m_qClock
    int m_nZones = 0;
    qint64 m_nLongestWait = 0;
    qint64 m_nPeakAdded = 0;
    qint64 m_nSettledAdded = 0;
    bool m_bClosed = false;
};

// What one window case measured.
struct SWindowResult
{
    double dSeconds = -1.0;
    int nZones = 0;
    double dLongestWait = -1.0;
    qint64 nPeakAdded = 0;
    qint64 nSettledAdded = 0;
    double dClose = -1.0;
    double dLastQuestion = -1.0;
    qint64 nClosePeakAdded = 0;
    double dPick = -1.0;
    double dOpen = -1.0;
    double dOpenWait = -1.0;
};

// One window case in a fresh window (its import, then the tab's close when
// bClose; with bImportFirst the same log imported once before, untimed, so
// that the case imports into a case that holds as many zones); seconds -1
// when it failed.
SWindowResult WindowCase(CTimedPrompt& qPrompt, const QString& sPath, double dCancelShare = -1.0, bool bClose = false,
                         bool bPick = false, bool bImportFirst = false, bool bOpenAgain = false)
{
    SWindowResult sResult;
    CWindowCase qCase(qPrompt);
    const bool bOpen = qCase.Open() && (!bPick || qCase.PreparePick());
    // A first import that failed leaves no case of as many zones to time.
    double dFirst = 0.0;
    if (bOpen && bImportFirst) {
        dFirst = qCase.Import(sPath, -1.0);
        std::fprintf(stderr, "first import %.3f s, %d zones\n", dFirst, qCase.Zones());
    }
    // The first pick's click comes as the window answers, while the panel
    // still makes its rows: a user does not wait for them to click.
    sResult.dSeconds = bOpen && dFirst >= 0 ? qCase.Import(sPath, dCancelShare, !bPick) : -1.0;
    sResult.nZones = qCase.Zones();
    sResult.dLongestWait = qCase.LongestWait();
    sResult.nPeakAdded = qCase.PeakAdded();
    sResult.nSettledAdded = qCase.SettledAdded();
    if (bPick && sResult.dSeconds >= 0) {
        qint64 nPicked = -1;
        sResult.dPick = qCase.FirstPick(nPicked);
        if (qEnvironmentVariableIsSet("ORVIK_BENCH_WAITS"))
            std::fprintf(stderr, "first pick %.4f s, item %lld selected\n", sResult.dPick, (long long)nPicked);
        if (sResult.dPick < 0)
            sResult.dSeconds = -1.0;
    }
    if (bOpenAgain && sResult.dSeconds >= 0) {
        const QString sSaved = QFileInfo(sPath).absolutePath() + "/reopened.orvik";
        sResult.dOpen = qCase.SaveCloseOpen(sSaved, sResult.dOpenWait);
        QFile::remove(sSaved);
        if (sResult.dOpen < 0)
            sResult.dSeconds = -1.0;
    }
    if (bClose && sResult.dSeconds >= 0) {
        sResult.dClose = qCase.CloseTab(sResult.dLastQuestion, sResult.nClosePeakAdded);
        if (sResult.dClose < 0)
            sResult.dSeconds = -1.0;
    }
    qCase.Close();
    if (sResult.dSeconds < 0)
        std::fprintf(stderr, "window case of %s failed\n", qPrintable(sPath));
    return sResult;
}

// The line a child prints for its case, read back by the parent.
void PrintResult(const SWindowResult& s)
{
    std::printf("result seconds=%.4f zones=%d wait=%.4f peak=%lld settled=%lld close=%.4f question=%.4f "
                "closepeak=%lld pick=%.4f open=%.4f openwait=%.4f\n",
                s.dSeconds, s.nZones, s.dLongestWait, (long long)s.nPeakAdded, (long long)s.nSettledAdded, s.dClose,
                s.dLastQuestion, (long long)s.nClosePeakAdded, s.dPick, s.dOpen, s.dOpenWait);
}

SWindowResult ParseResult(const QByteArray& qOutput)
{
    SWindowResult s;
    for (const QByteArray& qLine : qOutput.split('\n')) {
        if (!qLine.startsWith("result "))
            continue;
        for (const QByteArray& qField : qLine.mid(7).split(' ')) {
            const QList<QByteArray> q = qField.split('=');
            if (q.size() != 2)
                continue;
            if (q[0] == "seconds")
                s.dSeconds = q[1].toDouble();
            else if (q[0] == "zones")
                s.nZones = q[1].toInt();
            else if (q[0] == "wait")
                s.dLongestWait = q[1].toDouble();
            else if (q[0] == "peak")
                s.nPeakAdded = q[1].toLongLong();
            else if (q[0] == "settled")
                s.nSettledAdded = q[1].toLongLong();
            else if (q[0] == "close")
                s.dClose = q[1].toDouble();
            else if (q[0] == "question")
                s.dLastQuestion = q[1].toDouble();
            else if (q[0] == "closepeak")
                s.nClosePeakAdded = q[1].toLongLong();
            else if (q[0] == "pick")
                s.dPick = q[1].toDouble();
            else if (q[0] == "open")
                s.dOpen = q[1].toDouble();
            else if (q[0] == "openwait")
                s.dOpenWait = q[1].toDouble();
        }
    }
    return s;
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
        CTimedPrompt qPrompt;
        int nRepetitions = 5;
        QString sOnly;
        QString sLog;
        double dCancelShare = -1.0;
        bool bGridsOnly = false;
        bool bImportFirst = false;
        int nZones = 0;
        for (int i = 1; i < argc; ++i) {
            if (QByteArray(argv[i]) == "--grids-only")
                bGridsOnly = true;
            // Every frame drawn at once, as before frames in rounds (a
            // comparison of the two).
            if (QByteArray(argv[i]) == "--frames-at-once")
                COpenGLDrawer::SetRoundsFrames(std::numeric_limits<int>::max());
            if (QByteArray(argv[i]) == "--import-first")
                bImportFirst = true;
            if (QByteArray(argv[i]) == "--no-pick-index")
                COpenGLDrawer::SetPickIndexFrom(std::numeric_limits<int>::max());
            if (i + 1 >= argc)
                continue;
            if (QByteArray(argv[i]) == "--repetitions")
                nRepetitions = qMax(1, QByteArray(argv[i + 1]).toInt());
            if (QByteArray(argv[i]) == "--only")
                sOnly = argv[i + 1];
            if (QByteArray(argv[i]) == "--log")
                sLog = argv[i + 1];
            if (QByteArray(argv[i]) == "--cancel-share")
                dCancelShare = QByteArray(argv[i + 1]).toDouble();
            if (QByteArray(argv[i]) == "--zones")
                nZones = QByteArray(argv[i + 1]).toInt();
        }
        if (sLog.isEmpty() && nZones > 0)
            sLog = GlobalLogFile(Executions, nZones, false, true);
        if (sOnly == "import-8000") {
            // The anchor, in a fresh process as each window case is: an
            // import in a process that made and discarded simulations
            // before it is no like-for-like measure of a first import.
            if (sLog.isEmpty())
                sLog = GlobalLogFile(Executions, 8000);
            ReadIntoPageCache(sLog);
            qint64 nAdded = 0;
            const double d = ImportSeconds(sLog, nAdded, nullptr, nullptr, AnchorViewId);
            std::printf("%s %.4f s\n", qPrintable(sOnly), d);
            SWindowResult s;
            s.dSeconds = d;
            PrintResult(s);
        } else if (!sOnly.isEmpty()) {
            // One case in this process's one window (a second main window
            // in one process is not supported: the modules keep the first
            // one's tool bars).
            const bool bCancel = sOnly == "cancel";
            if (sLog.isEmpty())
                sLog = GlobalLogFile(Executions, sOnly == "window-8000" ? 8000 : 32000, false,
                                     sOnly == "pick" || sOnly == "open");
            if (bCancel && dCancelShare < 0)
                dCancelShare = 25000.0 / 32000.0;
            ReadIntoPageCache(sLog);
            const SWindowResult s =
                WindowCase(qPrompt, sLog, dCancelShare, sOnly == "close", sOnly == "pick", bImportFirst, sOnly == "open");
            std::printf("%s %.4f s, %d zones after\n", qPrintable(sOnly), s.dSeconds, s.nZones);
            PrintResult(s);
        } else {
            // Each window case in a fresh process with a fresh window,
            // interleaved with the anchor here.
            const auto fnChild = [](const char* szCase, const QString& sPath, double dShare) {
                QProcess qChild;
                qChild.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                QStringList qArguments{"--only", szCase, "--log", sPath};
                if (dShare > 0)
                    qArguments << "--cancel-share" << QString::number(dShare);
                qChild.start(QCoreApplication::applicationFilePath(), qArguments);
                if (!qChild.waitForFinished(1200000)) {
                    std::fprintf(stderr, "%s: %s\n", szCase, qPrintable(qChild.errorString()));
                    return SWindowResult();
                }
                return ParseResult(qChild.readAllStandardOutput());
            };
            const auto fnFailed = [](const QVector<double>& q) {
                return q.isEmpty() || std::any_of(q.begin(), q.end(), [](double d) { return d < 0; });
            };
            if (!bGridsOnly) {
                const QString s8000 = GlobalLogFile(Executions, 8000);
                const QString s32000 = GlobalLogFile(Executions, 32000);
                QVector<double> qAnchor8000, qWindow8000, qWindow32000, qCancel, qSecond;
                for (int r = 0; r < nRepetitions; ++r) {
                    qAnchor8000 << fnChild("import-8000", s8000, -1.0).dSeconds;
                    qWindow8000 << fnChild("window-8000", s8000, -1.0).dSeconds;
                    qWindow32000 << fnChild("window-32000", s32000, -1.0).dSeconds;
                    qCancel << fnChild("cancel", s32000, 25000.0 / 32000.0).dSeconds;
                    qSecond << 1.0;
                    std::printf("repetition %d: import-8000 %.3f window-8000 %.3f window-32000 %.3f cancel-25000 %.3f\n",
                                r, qAnchor8000.last(), qWindow8000.last(), qWindow32000.last(), qCancel.last());
                    std::fflush(stdout);
                }
                // A failed case gives no time: no ratio is made of it.
                if (fnFailed(qAnchor8000) || fnFailed(qWindow8000) || fnFailed(qWindow32000) || fnFailed(qCancel)) {
                    std::fprintf(stderr, "a repetition failed: no comparison printed\n");
                    nResult = 1;
                } else {
                    PrintCompare("window-globallog-8000-vs-import", qWindow8000, qAnchor8000);
                    PrintCompare("window-globallog-32000-vs-8000", qWindow32000, qWindow8000);
                    PrintCompare("window-globallog-cancel-25000-vs-1s", qCancel, qSecond);
                }
            }
            // The zones' grid files exist.
            const QString s8000 = GlobalLogFile(Executions, 8000, false, true);
            const QString s32000 = GlobalLogFile(Executions, 32000, false, true);
            const QString s100000 = GlobalLogFile(Executions, 100000, false, true);
            QVector<double> qAnchor8000, qWindow8000, qWindow100000, qWait, qTenth, qPeakPerZone, qSettledPerZone,
                q16k, qCancel, qSecond, qImport32000, qClose32000, qImportPeak, qClosePeak, qPick, qOpenImport32000,
                qOpen32000, qOpenWait;
            for (int r = 0; r < nRepetitions; ++r) {
                qAnchor8000 << fnChild("import-8000", s8000, -1.0).dSeconds;
                qWindow8000 << fnChild("window", s8000, -1.0).dSeconds;
                const SWindowResult sLarge = fnChild("window", s100000, -1.0);
                qWindow100000 << sLarge.dSeconds;
                qWait << (sLarge.dSeconds < 0 ? -1.0 : sLarge.dLongestWait);
                qTenth << 0.1;
                const double dZones = qMax(1, sLarge.nZones);
                qPeakPerZone << (sLarge.dSeconds < 0 ? -1.0 : double(sLarge.nPeakAdded) / dZones);
                qSettledPerZone << (sLarge.dSeconds < 0 ? -1.0 : double(sLarge.nSettledAdded) / dZones);
                q16k << 16384.0;
                const SWindowResult sCancel = fnChild("cancel", s100000, 0.5);
                qCancel << (sCancel.nZones == 0 ? sCancel.dSeconds : -1.0);
                qSecond << 1.0;
                const SWindowResult sClose = fnChild("close", s32000, -1.0);
                qImport32000 << sClose.dSeconds;
                qClose32000 << (sClose.dSeconds < 0 ? -1.0 : sClose.dClose);
                qImportPeak << (sClose.dSeconds < 0 ? -1.0 : double(sClose.nPeakAdded));
                qClosePeak << (sClose.dSeconds < 0 ? -1.0 : double(qMax<qint64>(sClose.nClosePeakAdded, 0)));
                const SWindowResult sPick = fnChild("pick", s32000, -1.0);
                qPick << (sPick.dSeconds < 0 ? -1.0 : sPick.dPick);
                const SWindowResult sOpen = fnChild("open", s32000, -1.0);
                qOpenImport32000 << sOpen.dSeconds;
                qOpen32000 << (sOpen.dSeconds < 0 ? -1.0 : sOpen.dOpen);
                qOpenWait << (sOpen.dSeconds < 0 ? -1.0 : sOpen.dOpenWait);
                std::printf("repetition %d (grids): import-8000 %.3f window-8000 %.3f window-100000 %.3f (longest wait "
                            "%.3f s, %.0f B a zone at the peak, %.0f settled) cancel-100000-at-half %.3f (%d zones "
                            "after) import-32000 %.3f close-32000 %.3f (last question at %.3f s, peak +%.0f MB, "
                            "import's +%.0f MB) first-pick-32000 %.3f open-32000 %.3f (longest wait %.3f s)\n",
                            r, qAnchor8000.last(), qWindow8000.last(), qWindow100000.last(), qWait.last(),
                            qPeakPerZone.last(), qSettledPerZone.last(), sCancel.dSeconds, sCancel.nZones,
                            qImport32000.last(), qClose32000.last(), sClose.dLastQuestion, qClosePeak.last() / 1e6,
                            qImportPeak.last() / 1e6, qPick.last(), qOpen32000.last(), qOpenWait.last());
                std::fflush(stdout);
            }
            if (fnFailed(qAnchor8000) || fnFailed(qWindow8000) || fnFailed(qWindow100000) || fnFailed(qCancel) ||
                fnFailed(qClose32000) || fnFailed(qPick) || fnFailed(qOpen32000)) {
                std::fprintf(stderr, "a repetition with grids failed: no comparison with grids printed\n");
                nResult = 1;
            } else {
                PrintCompare("window-globallog-8000-with-grids-vs-import", qWindow8000, qAnchor8000);
                PrintCompare("window-globallog-100000-vs-8000", qWindow100000, qWindow8000);
                PrintCompare("window-globallog-longest-wait-100000-vs-100ms", qWait, qTenth);
                PrintCompare("window-globallog-100000-bytes-per-zone-vs-16k", qPeakPerZone, q16k);
                PrintCompare("window-globallog-100000-settled-bytes-per-zone-vs-16k", qSettledPerZone, q16k);
                PrintCompare("window-globallog-cancel-100000-at-half-vs-1s", qCancel, qSecond);
                PrintCompare("window-close-32000-vs-import", qClose32000, qImport32000);
                PrintCompare("window-close-32000-peak-vs-import-peak", qClosePeak, qImportPeak);
                PrintCompare("window-first-pick-kovra-zone-vs-100ms", qPick, qTenth);
                PrintCompare("window-open-32000-vs-import", qOpen32000, qOpenImport32000);
                PrintCompare("window-open-32000-longest-wait-vs-100ms", qOpenWait, qTenth);
            }
        }
        Startup::ReleaseModules();
    }
    return nResult;
}
