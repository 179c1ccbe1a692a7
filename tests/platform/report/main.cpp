// The test program of the report engine. Its one QApplication (fonts, the preview window) lives
// on main's stack, so that it is gone before the program's static objects: Qt's input devices,
// which a shown window creates, must not outlive their registry.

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
