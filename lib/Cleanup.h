#pragma once
// TScopeCleanup runs a clean-up when its scope ends, whichever way: a dataset's controls enabled
// again, its handlers attached again, its range cancelled, an edit left by a failure cancelled.
//
//   TStoreEvents pravidla(d);
//   pravidla.DetachFields(se::OnChange);
//   const TScopeCleanup zpet([&] { pravidla.AttachFields(); });
//   ... work that may raise ...
//
// Left by an exception, a failure of the clean-up itself is logged and the exception on its way
// is the one that goes up (a second one would end the program). Left normally, the clean-up's own
// failure goes up like any other. Dismiss() keeps a clean-up for the failing path only: called
// at the end of the work, the success path skips it.
//
// RunLogged runs a clean-up whose failure is only logged on either path (a cursor closed, a work
// table removed).

#include <QtCore/QString>

#include <exception>
#include <functional>
#include <utility>

namespace cleanup_detail {
// Inside a catch handler: logs the exception being handled, with what failed.
void LogCurrentFailure(const QString &what) noexcept;
} // namespace cleanup_detail

template <class F> class [[nodiscard]] TScopeCleanup {
public:
    explicit TScopeCleanup(F cleanup, const char *what = "clean-up")
        : m_cleanup(std::move(cleanup)), m_what(what), m_exceptions(std::uncaught_exceptions()) {}
    TScopeCleanup(const TScopeCleanup &) = delete;
    TScopeCleanup &operator=(const TScopeCleanup &) = delete;
    ~TScopeCleanup() noexcept(false) {
        if (m_dismissed)
            return;
        if (std::uncaught_exceptions() <= m_exceptions) {
            m_cleanup();
            return;
        }
        try {
            m_cleanup();
        } catch (...) {
            cleanup_detail::LogCurrentFailure(QString::fromUtf8(m_what));
        }
    }
    void Dismiss() { m_dismissed = true; }

private:
    F m_cleanup;
    const char *m_what;
    int m_exceptions;
    bool m_dismissed = false;
};

// Runs the clean-up; its failure is logged, never raised. True when it ran through.
bool RunLogged(const std::function<void()> &cleanup, const QString &what) noexcept;
