#include "platform/paradox/LockWait.h"

#include <QtCore/QThread>

namespace px::lock {
namespace {

WaitHandler *g_handler = nullptr;
thread_local int t_waits = 0;

} // namespace

void setWaitHandler(WaitHandler *handler) {
    g_handler = handler;
}

WaitHandler *waitHandler() {
    return g_handler;
}

bool waiting() {
    return t_waits > 0;
}

void Wait::pause(int ms) {
    if (!m_started) {
        m_started = true;
        // A wait inside another one (from code its events ran) only sleeps.
        m_handler = t_waits == 0 ? g_handler : nullptr;
        ++t_waits;
        if (m_handler)
            m_handler->waitStarted();
    }
    if (m_handler)
        m_handler->pause(ms);
    else
        QThread::msleep(ms);
}

Wait::~Wait() {
    if (!m_started)
        return;
    --t_waits;
    if (m_handler)
        m_handler->waitEnded();
}

} // namespace px::lock
