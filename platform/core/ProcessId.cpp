#include "platform/core/ProcessId.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<pid_t> knownPid{0};

} // namespace

pid_t CurrentProcessId() {
    static std::once_flag forkHandler;
    std::call_once(forkHandler, [] { pthread_atfork(nullptr, nullptr, [] { knownPid.store(0); }); });
    pid_t pid = knownPid.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = ::getpid();
        knownPid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}
