#pragma once
// The main of a GL drawing test.
#include "support/offscreengl.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QtTest>

#include <cstdio>

namespace OffscreenGl {

// The main of a GL test: the offscreen platform, the application, a
// context made current (exit 77, skipped, when none can be had), then the
// test object's slots.
template <class TTest>
int RunGlTest(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication qApplication(argc, argv);
    CContext qContext;
    const QString sError = qContext.Create();
    if (!sError.isEmpty()) {
        std::fprintf(stderr, "%s: skipped\n", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    TTest qTest;
    return QTest::qExec(&qTest, argc, argv);
}

} // namespace OffscreenGl
