/*
 * Shows a wait cursor and keeps the window painting while a px::lock wait lasts. The constructor
 * puts the object in the handler slot and remembers its predecessor; waitStarted and waitEnded
 * bracket the wait, and pause fills the gaps between tries.
 */
#include "platform/ui/LockWaitFeedback.h"

#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

namespace {
// Events are handled only on the thread of the window; another thread sleeps.
bool onGuiThread() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

TLockWaitFeedback::TLockWaitFeedback() : m_previous(px::lock::waitHandler()) {
    px::lock::setWaitHandler(this);
}

TLockWaitFeedback::~TLockWaitFeedback() {
    if (px::lock::waitHandler() == this)
        px::lock::setWaitHandler(m_previous);
}

void TLockWaitFeedback::waitStarted() {
    m_cursor = onGuiThread();
    if (m_cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void TLockWaitFeedback::waitEnded() {
    // Only a cursor that waitStarted pushed is popped, since Qt keeps override cursors on a stack.
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
    m_cursor = false;
}

void TLockWaitFeedback::pause(int ms) {
    if (!onGuiThread()) {
        QThread::msleep(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
