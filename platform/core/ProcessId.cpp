#include "platform/core/ProcessId.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

// Facts of the process, not of an application object: a forked child has a new id, which the
// handler registered once per process makes it read anew.
std::atomic<pid_t> knownPid{0};
std::once_flag forkHandler;

} // namespace

pid_t CurrentProcessId() {
    std::call_once(forkHandler, [] { pthread_atfork(nullptr, nullptr, [] { knownPid.store(0); }); });
    pid_t pid = knownPid.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = ::getpid();
        knownPid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}
