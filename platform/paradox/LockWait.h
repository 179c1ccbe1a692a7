#pragma once
// Waiting for a lock that another program holds. The engine waits in short slices; a layer that
// owns a window installs a wait handler so that, between the tries, the window keeps painting
// and the wait cursor shows (platform/ui/LockWaitFeedback.h). Without one a slice is a sleep.
//
// Code that runs from events during a wait must not use the engine: the table that waits is in
// the middle of an operation. waiting() tells such code that a wait is on; a wait that starts
// meanwhile sleeps instead of handling events again.

namespace px::lock {

class WaitHandler {
public:
    virtual ~WaitHandler() = default;
    // Once before the first slice of a wait and once after its last one.
    virtual void waitStarted() {}
    virtual void waitEnded() {}
    // Lets about `ms` milliseconds pass.
    virtual void pause(int ms) = 0;
};

// Installs the handler (nullptr: plain sleeps); the caller keeps it alive while it is installed.
void setWaitHandler(WaitHandler *handler);
WaitHandler *waitHandler();
// Whether a lock wait runs on this thread now.
bool waiting();

// One wait of an engine loop: the first pause starts it, the destructor ends it.
class Wait {
public:
    Wait() = default;
    ~Wait();
    Wait(const Wait &) = delete;
    Wait &operator=(const Wait &) = delete;
    void pause(int ms);

private:
    WaitHandler *m_handler = nullptr;
    bool m_started = false;
};

} // namespace px::lock
