#include "lib/WaitCursor.h"

#include "platform/core/Application.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

namespace {

// The nesting of this run, kept by the application object.
struct WaitCursorState {
    int nesting = 0;
    // Whether the outermost level pushed an override cursor (not so without a GUI).
    bool pushed = false;
};

} // namespace

void BeginWaitCursor() {
    auto &[nesting, pushed] = CurrentApplication().State<WaitCursorState>();
    if (nesting == 0) {
        // The override stack keeps the cursor in force before us, whatever it was.
        pushed = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (pushed)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ++nesting;
}

void EndWaitCursor() {
    auto &[nesting, pushed] = CurrentApplication().State<WaitCursorState>();
    if (nesting <= 0)
        return;
    if (--nesting == 0 && pushed) {
        QGuiApplication::restoreOverrideCursor();
        pushed = false;
    }
}
