#pragma once
// What main needs around the main window and the modules: the process-wide
// managers built in their fixed order, Qt's OpenGL defaults, an application
// object that turns an exception escaping the event loop into a failed exit,
// the batch road, and the release of the modules while the managers they use
// still exist.

#include <QApplication>
#include <QSurfaceFormat>

#include <functional>

namespace Startup {

// Exit code of a run that an unexpected exception ended.
constexpr int FailureExitCode = 70;

// Builds the process-wide managers in their fixed order, so that they are
// destroyed in the reverse order at exit, then installs the services.
void BuildProcessObjects();
// Connects the subsystems through their service seams: each owner installs
// its answers over the process-wide managers (grids, solutions and
// variables, simulations, selectables, the main window, the names dialog of
// the prompt layer). The seams of the data layer that the simulation,
// selectable, drawable, analysis-item and data-filter managers answer are
// installed by those managers as BuildProcessObjects builds them.
void InstallServices();

// The default surface format: deprecated functions, double buffer, OpenGL,
// depth 24, stencil 8, debug context, compatibility profile, 8 samples.
QSurfaceFormat DefaultSurfaceFormat();
// Shared OpenGL contexts, desktop OpenGL and the default surface format;
// called before the application object exists.
void SetOpenGLDefaults();
// The application font at a whole number of points.
void RoundApplicationFont();

// Runs fRun; an exception that leaves it, or that an event handler threw
// while it ran the event loop, gives a message on standard error and
// FailureExitCode.
int RunGuarded(const std::function<int()>& fRun);

// The batch road: registers and initialises the modules and hands the
// arguments to the module named by the first argument. A name that matches
// no module gives "Failed to locate the given module" on standard error and 1.
int RunBatch(QApplication* pApplication, int nArgc, char** pArgv);

// Deletes the registered modules in registry order and empties the registry.
void ReleaseModules();

} // namespace Startup

// The application object. While Startup::RunGuarded runs the event loop, an
// exception that an event handler throws ends the loop with
// Startup::FailureExitCode instead of passing through Qt.
class CApplication : public QApplication
{
public:
    CApplication(int& nArgc, char** pArgv);

    bool notify(QObject* pReceiver, QEvent* pEvent) override;

    // The text of the exception that ended the event loop; empty when none.
    const QString& GetFailure() const { return m_sFailure; }
    // Starting to guard forgets an earlier failure.
    void SetGuarding(bool bGuarding)
    {
        m_bGuarding = bGuarding;
        if (bGuarding)
            m_sFailure.clear();
    }

private:
    void Fail(const QString& sText);

    bool m_bGuarding = false;
    QString m_sFailure;
};
