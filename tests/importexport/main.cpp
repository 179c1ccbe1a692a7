// The test program of the import and export. Its one QApplication lives on main's stack, so that
// it is gone before the program's static objects (the wizards' tests make windows, which must not
// outlive it); the run has a configuration folder of its own.

#include "platform/ui/GuardedApplication.h"
#include "tests/support/TestConfigFolder.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application: an error that leaves a handler stops at its event loop.
    TGuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const TestConfigFolder config;
    return RUN_ALL_TESTS();
}
