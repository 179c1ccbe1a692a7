#include "platform/paradox/LockWait.h"

#include "platform/core/Application.h"

#include <QtCore/QThread>

namespace px::lock {
namespace {

struct WaitState {
    WaitHandler *handler = nullptr;
    // Waits running now (one inside another when code run by a wait's events waits too).
    int waits = 0;
};

WaitState &state() {
    return CurrentApplication().State<WaitState>();
}

} // namespace

void setWaitHandler(WaitHandler *handler) {
    state().handler = handler;
}

WaitHandler *waitHandler() {
    return state().handler;
}

bool waiting() {
    return state().waits > 0;
}

void Wait::pause(int ms) {
    if (!m_started) {
        m_started = true;
        // A wait inside another one (from code its events ran) only sleeps.
        WaitState &st = state();
        m_handler = st.waits == 0 ? st.handler : nullptr;
        ++st.waits;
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
    --state().waits;
    if (m_handler)
        m_handler->waitEnded();
}

} // namespace px::lock
