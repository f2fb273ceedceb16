#pragma once
// What the benchmarks of the real main window share: the wall clock, the
// event loop run for a while, and the process set up as the program sets
// itself up (under Xvfb) and taken down after its window.
#include "app/startup.h"
#include "mainwindow/mainwindow.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/surface.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <cstdio>
#include <memory>

namespace BenchWindow {

// Seconds on the monotonic clock.
inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Events for that long (the user's hand between two steps).
inline void Events(double dSeconds)
{
    const double t0 = Now();
    while (Now() - t0 < dSeconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The vertices of the view's shaded surfaces.
inline qint64 ShadedVertices(qint64 nViewId)
{
    qint64 n = 0;
    for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(nViewId, -1))
        if (auto* s = dynamic_cast<CSurface*>(p))
            if (s->IsVisible() && s->IsDrawShaded())
                n += s->GetPositions().size();
    return n;
}

// Before the application is made: the X platform unless another is chosen,
// the process objects and the GL defaults.
struct SPreparedProcess
{
    SPreparedProcess()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        Startup::BuildProcessObjects();
        Startup::SetOpenGLDefaults();
    }
};

// The program's application made in a process prepared as above.
class CWindowApplication : private SPreparedProcess, public CApplication
{
public:
    CWindowApplication(int& nArgc, char** pArgv) : SPreparedProcess(), CApplication(nArgc, pArgv) {}
    // False, said on stderr, without a display.
    bool HasDisplay() const
    {
        if (qgetenv("DISPLAY").isEmpty()) {
            std::fprintf(stderr, "No display: run under xvfb-run\n");
            return false;
        }
        return true;
    }
};

// The window closed, its deferred deletes done, the modules released.
inline void Close(std::unique_ptr<CMainWindow>& pWindow)
{
    pWindow.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Startup::ReleaseModules();
}

// ORVIK_BENCH_PERF_CTL=FIFO: the control fifo of a `perf record -D -1
// --control=fifo:FIFO` run, which the bench enables for what it times alone.
inline void PerfControl(const char* szCommand)
{
    const QByteArray qFifo = qgetenv("ORVIK_BENCH_PERF_CTL");
    if (qFifo.isEmpty())
        return;
    if (FILE* pFile = std::fopen(qFifo.constData(), "w")) {
        std::fprintf(pFile, "%s\n", szCommand);
        std::fclose(pFile);
    }
}

} // namespace BenchWindow
