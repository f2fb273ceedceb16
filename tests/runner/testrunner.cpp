// The one executable of the test suite. It runs one test per process, found
//  1. by the name it was started under (tests/tst_core_datapack is a link to
//     the runner),
//  2. else by its first argument, a CTest name ("core/datapack") or a link
//     name, which is taken out of the arguments,
//  3. else as the test that started this process: a test that runs its own
//     executable again (QCoreApplication::applicationFilePath) gets the
//     runner, and the runner the test again through the environment.
// "orviktests --list" prints the tests' names.
#include "runner/testrunner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

const char* const s_szRunningTest = "ORVIK_RUNNING_TEST";

const STestEntry* FindTest(const char* szName)
{
    if (!szName)
        return nullptr;
    for (int i = 0; i < g_nTestEntries; ++i)
        if (std::strcmp(szName, g_aTestEntries[i].szName) == 0 || std::strcmp(szName, g_aTestEntries[i].szLinkName) == 0)
            return &g_aTestEntries[i];
    return nullptr;
}

const char* BaseName(const char* szPath)
{
    const char* p = std::strrchr(szPath, '/');
    return p ? p + 1 : szPath;
}

// Under LeakSanitizer: Mesa unloads its GL driver when the X connection
// closes, before the leak check at exit, and what the driver keeps (the
// suppressions name it) is then reported from an unknown module that no
// suppression can name. Loaded here first and never unloaded, the driver
// keeps its name.
void KeepGlDriverLoaded()
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE);
#endif
#endif
}

// Tests run side by side and many save the program's settings: each gets
// a folder of its own below the suite's configuration folder, which the
// processes it starts share with it.
void UseOwnConfigFolder(const STestEntry& qTest)
{
    const char* szConfig = std::getenv("XDG_CONFIG_HOME");
    if (!szConfig || !*szConfig)
        return;
    const std::string sFolder = std::string(szConfig) + "/" + qTest.szLinkName;
    mkdir(sFolder.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", sFolder.c_str(), 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 1)
        return 2;
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        for (int i = 0; i < g_nTestEntries; ++i)
            std::printf("%s\n", g_aTestEntries[i].szName);
        return 0;
    }
    const STestEntry* pTest = FindTest(BaseName(argv[0]));
    if (!pTest && argc > 1 && (pTest = FindTest(argv[1])) != nullptr) {
        // The test gets the program name and the arguments after its name.
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (!pTest)
        pTest = FindTest(std::getenv(s_szRunningTest));
    else if (!std::getenv(s_szRunningTest))
        UseOwnConfigFolder(*pTest);
    if (!pTest) {
        std::fprintf(stderr, "usage: %s TEST [ARGS...]  (TEST as in \"%s --list\")\n", argv[0], argv[0]);
        return 2;
    }
    setenv(s_szRunningTest, pTest->szName, 1);
    KeepGlDriverLoaded();
    return pTest->fnMain(argc, argv);
}
