#pragma once
// What the window does while the engine waits for a lock another station holds: the wait
// cursor shows, and between the tries the event loop runs (painting, timers; no keyboard or
// mouse input, so the user cannot start anything meanwhile). The program keeps one for its
// lifetime; it installs itself and takes itself out again.

#include "platform/paradox/LockWait.h"

class TLockWaitFeedback : public px::lock::WaitHandler {
public:
    TLockWaitFeedback();
    ~TLockWaitFeedback() override;
    TLockWaitFeedback(const TLockWaitFeedback &) = delete;
    TLockWaitFeedback &operator=(const TLockWaitFeedback &) = delete;

    void waitStarted() override;
    void waitEnded() override;
    void pause(int ms) override;

private:
    px::lock::WaitHandler *m_previous;
    bool m_cursor = false;
};
