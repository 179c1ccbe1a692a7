// The test program of the conversion tool. Its one QApplication lives on main's stack, so that
// the tool's window and its native resources are gone before the program's static objects; the
// run has a configuration folder of its own.

#include "platform/ui/GuardedApplication.h"
#include "tests/support/TestConfigFolder.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TGuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const TestConfigFolder config;
    return RUN_ALL_TESTS();
}
