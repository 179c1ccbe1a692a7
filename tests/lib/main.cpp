// The test program of lib. Its one QApplication (for the widget tests) lives on main's stack,
// so that it is gone before the program's static objects: Qt's input devices, which the key
// and mouse events of the widget tests create, must not outlive their registry.

#include "platform/ui/GuardedApplication.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application: an error that leaves a handler stops at its event loop.
    TGuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
