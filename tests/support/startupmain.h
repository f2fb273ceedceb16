#pragma once
// The main of a test that drives the real main window without drawing into
// its views: the program's own process objects and the services they
// install, built before the application object as the program's main builds
// them, then Qt Test's widget main. The test object, and so any window it
// still holds, goes before the modules, and the modules while the managers
// they use still exist, as at the program's exit.
//
//   int main(int argc, char** argv) { return RunStartupTest<TestSomething>(argc, argv); }
//
// A test that draws and reads pixels back starts with RunStartupGlTest
// (support/glstartup.h) instead.
#include "app/startup.h"

#include <QtTest>

template <typename TTest>
int RunStartupTest(int nArgc, char** pArgv)
{
    Startup::BuildProcessObjects();
    int nResult = 0;
    {
        CApplication qApplication(nArgc, pArgv);
        qApplication.setAttribute(Qt::AA_Use96Dpi, true);
        {
            TTest qTest;
            nResult = QTest::qExec(&qTest, nArgc, pArgv);
        }
        Startup::ReleaseModules();
    }
    return nResult;
}
