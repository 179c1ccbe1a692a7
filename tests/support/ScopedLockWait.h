#pragma once
// How long a save waits for a record or a table another station holds, set for the life of the
// object and put back after it: a test whose other station keeps holding on waits a moment, not
// the program's ten seconds.

#include "platform/db/TSession.h"

class ScopedLockWait {
public:
    explicit ScopedLockWait(int ms) : m_saved(Session().LockWaitMilliseconds()) {
        Session().SetLockWaitMilliseconds(ms);
    }
    ~ScopedLockWait() { Session().SetLockWaitMilliseconds(m_saved); }
    ScopedLockWait(const ScopedLockWait &) = delete;
    ScopedLockWait &operator=(const ScopedLockWait &) = delete;

private:
    int m_saved;
};
