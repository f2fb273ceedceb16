#pragma once
// The main of a test that drives the real main window with OpenGL views:
// the program's own process objects and OpenGL defaults, optionally without
// multisampling so that colours read back exactly; exits 77 (skipped)
// without an OpenGL context.
#include "app/startup.h"
#include "support/offscreengl.h"
#include "support/testenv.h"

#include <QSurfaceFormat>
#include <QtTest>

template <typename TTest>
int RunStartupGlTest(int nArgc, char** pArgv, bool bExactColours = false)
{
    OffscreenGl::UseOffscreenPlatform();
    Startup::BuildProcessObjects();
    Startup::SetOpenGLDefaults();
    if (bExactColours) {
        QSurfaceFormat qFormat = QSurfaceFormat::defaultFormat();
        qFormat.setSamples(0);
        QSurfaceFormat::setDefaultFormat(qFormat);
    }
    int nResult = 0;
    {
        CApplication qApplication(nArgc, pArgv);
        if (!OffscreenGl::HasDefaultContext())
            return TestEnv::SkipExitCode;
        TTest qTest;
        nResult = QTest::qExec(&qTest, nArgc, pArgv);
        Startup::ReleaseModules();
    }
    return nResult;
}
