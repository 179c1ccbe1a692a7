// The test program of the reports without windows: a GUI application without widgets (the PDF
// writer needs its fonts), offscreen, and a configuration folder of its own.

#include "tests/support/TestConfigFolder.h"

#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const TestConfigFolder config;
    return RUN_ALL_TESTS();
}
