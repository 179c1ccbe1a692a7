/*
 * Turns a failed clean-up into a log entry, with the message when the exception has one.
 */
#include "lib/Cleanup.h"

#include "lib/DataSetUtils.h"
#include "lib/Logging.h"

namespace cleanup_detail {

void LogCurrentFailure(const QString &what) noexcept {
    try {
        // Rethrown to learn its type; with no exception being handled this would end the program.
        throw;
    } catch (const std::exception &e) {
        qCWarning(lcLib).noquote() << what << "failed:" << MessageOf(e);
    } catch (...) {
        qCWarning(lcLib).noquote() << what << "failed";
    }
}

} // namespace cleanup_detail

bool RunLogged(const std::function<void()> &cleanup, const QString &what) noexcept {
    try {
        cleanup();
        return true;
    } catch (...) {
        cleanup_detail::LogCurrentFailure(what);
        return false;
    }
}
