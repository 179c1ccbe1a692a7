#pragma once
// A lock file held by another live process (a running copy of the program, another station):
// a child process opens the lock and keeps it until this object goes.

#include "platform/paradox/LockFile.h"
#include "tests/support/ChildProcess.h"

#include <QtCore/QString>

class OtherProcessLock {
public:
    explicit OtherProcessLock(const QString &lockFile)
        : m_child([lockFile](const ChildProcess::Link &link) {
              const auto lock = px::lock::LockFile::open(lockFile);
              link.tell('h');
              link.await();
              return 0;
          }) {
        m_held = m_child.await() == 'h';
    }
    ~OtherProcessLock() { m_child.tell('q'); }
    OtherProcessLock(const OtherProcessLock &) = delete;
    OtherProcessLock &operator=(const OtherProcessLock &) = delete;

    // Whether the child holds the lock.
    bool Held() const { return m_held; }

private:
    ChildProcess m_child;
    bool m_held = false;
};
