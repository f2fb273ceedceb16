// Orvik's entry: the process-wide managers, Qt's OpenGL defaults, then either
// the main window (no argument, or one simulation file to open) or the batch
// road of the module named by the first of two or more arguments.
#include "app/startup.h"
#include "mainwindow/mainwindow.h"

#include <QGLContext>
#include <QGLFormat>

#include <memory>

int main(int argc, char* argv[])
{
    Startup::BuildProcessObjects();
    Startup::SetOpenGLDefaults();

    int nExitCode = 0;
    {
        CApplication qApplication(argc, argv);
        Startup::RoundApplicationFont();
        // A legacy context that lives as long as main; failing to create it
        // is of no consequence.
        QGLContext qLegacyContext{QGLFormat()};
        qLegacyContext.create();

        // Qt's own options have left argc by now.
        if (argc <= 2) {
            auto pWindow = std::make_unique<CMainWindow>();
            pWindow->ShowRestored();
            if (argc == 2)
                pWindow->SlotOpenSimulation(QString::fromUtf8(argv[1]));
            nExitCode = Startup::RunGuarded([&] { return qApplication.exec(); });
            pWindow.reset();
        } else {
            nExitCode = Startup::RunBatch(&qApplication, argc, argv);
        }
        // The modules go while every manager they use still exists.
        Startup::ReleaseModules();
    }
    return nExitCode;
}
