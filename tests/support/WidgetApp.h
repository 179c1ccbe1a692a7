#pragma once
// The QApplication of a test executable whose tests need widgets or the cursor: created on
// first use, on the offscreen platform unless another one is chosen. Returns null when a
// non-GUI application object already runs in the process (the caller then skips).

#include <QtWidgets/QApplication>

inline QApplication *widgetApp() {
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    if (QCoreApplication::instance())
        return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "varnel-test";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return &app;
}
