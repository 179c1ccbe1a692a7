#pragma once
// A table another station writes to: a child process, under the given user, adds a row of its
// own (its first field set to the given text) inside a transaction it keeps open until this
// object goes (or, with releaseAfterMs, for that long: a station this process waits for while it
// cannot act), so the table's write lock stays with it and none of this process's rows is held.

#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"
#include "tests/support/ChildProcess.h"

#include <QtCore/QString>

#include <unistd.h>

class OtherStationWrite {
public:
    OtherStationWrite(const QString &user, const QString &tablePath,
                      const QString &firstField = QStringLiteral("ZZ"), int releaseAfterMs = -1)
        : m_child([=](const ChildProcess::Link &link) {
              px::lock::setUserName(user);
              auto t = px::Table::open(tablePath);
              px::Record row = t->newRecord();
              row.setValue(0, firstField);
              t->beginTransaction();
              t->insert(row);
              link.tell('w');
              if (releaseAfterMs >= 0)
                  ::usleep(useconds_t(releaseAfterMs) * 1000);
              else
                  link.await();
              t->rollback();
              return 0;
          }) {
        m_held = m_child.await() == 'w';
        m_timed = releaseAfterMs >= 0;
    }
    ~OtherStationWrite() { Release(); }
    OtherStationWrite(const OtherStationWrite &) = delete;
    OtherStationWrite &operator=(const OtherStationWrite &) = delete;

    // Whether the child writes to the table.
    bool Held() const { return m_held; }
    // Rolls the child's transaction back; its exit code (0 after a held table).
    int Release() {
        if (m_exit < 0) {
            if (m_held && !m_timed)
                m_child.tell('x');
            m_exit = m_child.wait();
        }
        return m_exit;
    }

private:
    ChildProcess m_child;
    bool m_held = false;
    bool m_timed = false;
    int m_exit = -1;
};
