// Main of every test binary: gives the process a private temporary home (HOME, the
// XDG folders and TMPDIR), so tests that CTest runs in parallel never share settings,
// lock files, sockets or user data; then creates the one QApplication.
#include "DialogRunnerGuard.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakePrintDialogs.h"
#include "FakeProcessLauncher.h"
#include "FakeShellOpener.h"
#include "PrivateHome.h"
#include "UserLocale.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <unistd.h>

// Sanitizer options built into every test binary, so a test run by hand behaves as
// under CTest.
extern "C" const char* __asan_default_options()
{
    // An allocation sized from a length read out of a file fails the test at once.
    return "detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1:"
           "max_allocation_size_mb=256";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" RZ_SOURCE_DIR "/tests/support/lsan.supp:print_suppressions=0";
}

int main(int argc, char** argv)
{
    const auto home = MakePrivateHome();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        // A box or dialog that a test forgot to fake fails that test at once instead
        // of waiting for a person until the time-out.
        InstallMessageBoxGuard();
        InstallFileDialogGuard();
        InstallDialogRunnerGuard();
        InstallShellOpenerGuard();
        // English, whatever the machine's locale; French tests ask for French.
        SetUserInterfaceLangIdOverride(kLangIdEnglish);
        InstallPrintDialogGuard();
        InstallProcessLauncherGuard();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        ReleaseApplicationPrinter();
    }
    if (!home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    return result;
}
