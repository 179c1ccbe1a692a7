#pragma once
// A record held in edit by another station: a child process, logged on to the engine as the
// given user with a private folder of its own, puts the first record whose field equals the
// value into edit and keeps it until Release (or the end of this object).

#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "tests/support/ChildProcess.h"

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <utility>
#include <vector>

#include <unistd.h>

// In a child process: logged on to the engine as the user with a private folder of its own, the
// table opened on the first record whose field equals the value, or on its first record with no
// field (false: there is none).
inline bool OnRecordAsOtherStation(TTable &t, const QString &user, const QString &privateDir,
                                   const QString &folder, const QString &table, const QString &field,
                                   const QString &value) {
    QDir().mkpath(privateDir);
    Session().Close();
    Session().SetNetUserName(user);
    Session().SetPrivateDir(privateDir);
    t.SetDatabaseName(folder);
    t.SetTableName(table);
    t.Open();
    if (field.isEmpty()) // the table's first record
        return !t.IsEmpty();
    return t.Locate(field, value);
}

class OtherStationEdit {
public:
    // releaseAfterMs >= 0: the record is let go after that long, whatever this process does
    // meanwhile (a station it waits for while it cannot act).
    OtherStationEdit(const QString &user, const QString &privateDir, const QString &folder,
                     const QString &table, const QString &field, const QString &value,
                     int releaseAfterMs = -1)
        : m_child([=](const ChildProcess::Link &link) {
              TTable t;
              if (!OnRecordAsOtherStation(t, user, privateDir, folder, table, field, value))
                  return 1;
              t.Edit();
              link.tell('e');
              if (releaseAfterMs >= 0)
                  ::usleep(useconds_t(releaseAfterMs) * 1000);
              else
                  link.await();
              t.Cancel();
              return 0;
          }) {
        m_held = m_child.await() == 'e';
        m_timed = releaseAfterMs >= 0;
    }
    ~OtherStationEdit() { Release(); }
    OtherStationEdit(const OtherStationEdit &) = delete;
    OtherStationEdit &operator=(const OtherStationEdit &) = delete;

    // Whether the child holds the record.
    bool Held() const { return m_held; }
    // Ends the edit; the child's exit code (0 after a held record).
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

// Another station deletes the first record whose field equals the value: a child process logged
// on as the given user with a private folder of its own. Its exit code: 0 deleted, 1 not found.
inline int OtherStationDelete(const QString &user, const QString &privateDir, const QString &folder,
                              const QString &table, const QString &field, const QString &value) {
    ChildProcess child([=](const ChildProcess::Link &) {
        TTable t;
        if (!OnRecordAsOtherStation(t, user, privateDir, folder, table, field, value))
            return 1;
        t.Delete();
        return 0;
    });
    return child.wait();
}

// Another station stores values in the first record whose field equals the value: a child
// process logged on as the given user with a private folder of its own. Its exit code: 0 stored,
// 1 not found.
inline int OtherStationStores(const QString &user, const QString &privateDir, const QString &folder,
                              const QString &table, const QString &field, const QVariant &value,
                              const std::vector<std::pair<QString, QVariant>> &values) {
    ChildProcess child([=](const ChildProcess::Link &) {
        TTable t;
        if (!OnRecordAsOtherStation(t, user, privateDir, folder, table, QString(), QString()) ||
            !t.Locate(field, value))
            return 1;
        t.Edit();
        for (const auto &[name, stored] : values)
            t.FieldByName(name)->SetValue(stored);
        t.Post();
        return 0;
    });
    return child.wait();
}

// Another station adds a record, its fields set to the values, and commits it: a child process
// logged on as the given user with a private folder of its own. Its exit code: 0 posted.
inline int OtherStationAppend(const QString &user, const QString &privateDir, const QString &folder,
                              const QString &table, const QStringList &fields, const QStringList &values) {
    ChildProcess child([=](const ChildProcess::Link &) {
        TTable t;
        OnRecordAsOtherStation(t, user, privateDir, folder, table, QString(), QString());
        t.Append();
        for (qsizetype i = 0; i < fields.size(); ++i)
            t.FieldByName(fields[i])->SetAsString(values.value(i));
        t.Post();
        return 0;
    });
    return child.wait();
}

// After another station's change: another table object of this program reads the table (as
// another window does), a routine tells the table's controls of a change, and the grid takes the
// focus again from another control of its window.
inline void CatchUpAndRefocus(TTable *table, QWidget *elsewhere, QWidget *grid) {
    TTable other;
    other.SetDatabaseName(table->DatabaseName());
    other.SetTableName(table->TableName());
    other.Open();
    other.Refresh();
    table->DisableControls();
    table->EnableControls();
    elsewhere->setFocus();
    grid->setFocus();
}
