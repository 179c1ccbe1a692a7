#pragma once
// The id of this process without a system call each time: the storage engine compares it with
// the owner of every shared table and lock file on every access, to tell a child made by fork()
// from its parent.

#include <sys/types.h>

// getpid(); a child made by fork() answers its own id.
pid_t CurrentProcessId();
