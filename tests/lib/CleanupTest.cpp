#include "lib/Cleanup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct WorkFailed : std::runtime_error {
    WorkFailed() : std::runtime_error("work") {}
};
struct CleanupFailed : std::runtime_error {
    CleanupFailed() : std::runtime_error("clean-up") {}
};

// Runs work in a scope holding a clean-up; returns what left the scope ("" when nothing did).
std::string RunScope(bool workFails, bool cleanupFails, bool dismiss, int &cleanups) {
    try {
        TScopeCleanup uklid([&] {
            ++cleanups;
            if (cleanupFails)
                throw CleanupFailed();
        });
        if (workFails)
            throw WorkFailed();
        if (dismiss)
            uklid.Dismiss();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

} // namespace

// Whichever way the scope is left the clean-up runs once; the work's own failure is the one that
// goes up even when the clean-up fails too (a second exception would end the program), and a
// clean-up failing after work that went through is raised like any failure.
TEST(ScopeCleanupTest, TheCleanupRunsOnEveryPathAndNeverHidesTheWorksFailure) {
    struct Case {
        bool workFails, cleanupFails, dismiss;
        int cleanups;
        const char *leaves;
    };
    const Case cases[] = {
        {false, false, false, 1, ""},        {true, false, false, 1, "work"}, {true, true, false, 1, "work"},
        {false, true, false, 1, "clean-up"}, {false, true, true, 0, ""},      {true, true, true, 1, "work"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "work fails " << c.workFails << ", clean-up fails "
                                        << c.cleanupFails << ", dismissed " << c.dismiss);
        int cleanups = 0;
        EXPECT_EQ(RunScope(c.workFails, c.cleanupFails, c.dismiss, cleanups), c.leaves);
        EXPECT_EQ(cleanups, c.cleanups);
    }
}

// A step whose failure is only logged (a cursor closed in a destructor) says whether it went
// through and raises nothing.
TEST(ScopeCleanupTest, RunLoggedNeverRaises) {
    int runs = 0;
    EXPECT_TRUE(RunLogged([&] { ++runs; }, QStringLiteral("a step")));
    EXPECT_FALSE(RunLogged(
        [&] {
            ++runs;
            throw CleanupFailed();
        },
        QStringLiteral("a failing step")));
    EXPECT_EQ(runs, 2);
}
