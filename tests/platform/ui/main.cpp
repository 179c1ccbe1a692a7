// The test program of the platform's widgets. Its one QApplication lives on main's stack, so that
// it is gone before the program's static objects (a shown grid makes input devices, which must
// not outlive it); a plain one, as the message service's tests expect; the run has a
// configuration folder of its own.

#include "tests/support/TestConfigFolder.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const TestConfigFolder config;
    return RUN_ALL_TESTS();
}
