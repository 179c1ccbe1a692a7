#include "platform/core/ProcessId.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

// A child made by fork() must not take its parent's id for its own: the storage engine would
// take the parent's open tables and locks for the child's.
TEST(ProcessId, AForkedChildAnswersItsOwnId) {
    ASSERT_EQ(CurrentProcessId(), ::getpid());
    ASSERT_EQ(CurrentProcessId(), ::getpid()) << "remembered";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(CurrentProcessId() == ::getpid() && CurrentProcessId() != getppid() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(CurrentProcessId(), ::getpid());
}
