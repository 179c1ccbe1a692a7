#pragma once
// A second program for tests of several processes on one folder: a child made by fork() that
// runs a function and talks with the test through two pipes, one byte per message. The child
// ends with _exit(), so nothing of the test framework runs twice.

#include <QtCore/QString>

#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    // The child's side: what the function gets.
    class Link {
    public:
        Link(int in, int out) : m_in(in), m_out(out) {}
        // Sends one byte to the test.
        void tell(char c) const { [[maybe_unused]] const ssize_t n = ::write(m_out, &c, 1); }
        // Waits for one byte from the test; 0 when the test went away.
        char await() const {
            char c = 0;
            return ::read(m_in, &c, 1) == 1 ? c : 0;
        }
        // Whether the test has sent a byte (which is taken) or went away; does not wait.
        bool told() const {
            pollfd p{m_in, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return false;
            char c = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_in, &c, 1);
            return true;
        }

    private:
        int m_in, m_out;
    };

    // Starts the child; its function's result is its exit status (an exception: status 99).
    explicit ChildProcess(const std::function<int(const Link &)> &body) {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            int status = 99;
            try {
                status = body(Link(down[0], up[1]));
            } catch (...) {
            }
            ::_exit(status);
        }
        ::close(down[0]);
        ::close(up[1]);
        m_out = down[1];
        m_in = up[0];
    }
    ~ChildProcess() {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return m_pid > 0; }
    void tell(char c) const { [[maybe_unused]] const ssize_t n = ::write(m_out, &c, 1); }
    // The next byte from the child; 0 when it ended or said nothing for `ms` milliseconds.
    char await(int ms = 20000) const {
        pollfd p{m_in, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return 0;
        char c = 0;
        return ::read(m_in, &c, 1) == 1 ? c : 0;
    }
    // Waits for the end of the child; its exit status, or -signal when it was killed.
    int wait() {
        if (m_reaped)
            return m_status;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_reaped = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return m_status;
    }
    // Whether the child still runs (an ended one is reaped).
    bool running() {
        if (m_reaped)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_reaped = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return false;
    }
    void kill() const { ::kill(m_pid, SIGKILL); }
    // Waits for the end of the child, killing it when it runs longer than `ms` milliseconds; its
    // exit status as wait() gives it.
    int waitAtMost(int ms) {
        const auto start = std::chrono::steady_clock::now();
        while (running() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms))
            ::usleep(20 * 1000);
        if (running())
            kill();
        return wait();
    }
    int readFd() const { return m_in; }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    bool m_reaped = false;
    int m_status = 0;
};
