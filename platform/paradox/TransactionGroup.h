#pragma once
// One transaction over several tables (the tables of a database): every change of a member
// table belongs to it, is seen at once by this process, and is committed or rolled back with
// all the others.
//
// Commit of more than one changed table: one group journal beside the first table of the folder
// with most of them holds the original pages of all of them; each table's journal gets a sign
// naming it; the group journal and the signs of the tables in other folders are synced together
// (one wait); the tables' pages are written, then their files synced together; emptying
// the group journal (synced) is the moment of commit (W20 of Table.h). Each folder's change stamp
// is moved on once, before anything is written (W21).
//
// After a spill (a table wrote its own journal already), or while that group journal is still
// needed after a crash: a super-journal naming the tables' journals is written
// and synced next to the first table; each table's journal gets its original pages and a
// reference to the super-journal (synced); the tables' pages are written and synced; removing
// the super-journal is the moment of commit; then the journals are emptied (W15).
//
// Either way a crash before the moment of commit rolls every table back when it is next opened,
// a crash after it keeps every change (Journal.h). A commit of one changed table is that table's
// own commit.
//
// A failed write of a member rolls that table back at once (write rule W8) and dooms the group:
// further changes are refused and commit() rolls everything back and raises. Closing a member
// table that has changes in the transaction dooms it too.

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace px {

class Table;
class TableImpl;

class TransactionGroup {
public:
    TransactionGroup();
    ~TransactionGroup(); // rolls back when still active
    TransactionGroup(const TransactionGroup &) = delete;
    TransactionGroup &operator=(const TransactionGroup &) = delete;

    // Makes the table a member: its writes from now on belong to the group. The table must be
    // writable and not in a transaction of its own.
    void add(Table &table);
    bool contains(const Table &table) const;
    bool active() const { return m_active; }
    bool doomed() const { return m_doomed; }

    // Commits every member (see above); on failure everything is rolled back and the error
    // raised. Ends the group either way.
    void commit();
    // Restores every member as it was when it joined. Ends the group.
    void rollback();

    // Engine use: a member failed (the error's text, which the refusals that follow repeat: the
    // first failure is what the user must learn, such as the table that is full), or was closed
    // (with changes that its closing undid).
    void doom(const QString &cause);
    void memberClosed(TableImpl *member, bool hadChanges);
    // The text of an error raised because the group is doomed: `refusal`, after the first
    // failure's text when there was one.
    QString doomedMessage(const QString &refusal) const;

private:
    void end() noexcept;
    void commitAll(std::vector<std::shared_ptr<TableImpl>> &writers);
    // The commit through a group journal (W20); false: not possible here.
    bool commitThroughGroup(std::vector<std::shared_ptr<TableImpl>> &writers, quint64 commitId);

    std::vector<std::shared_ptr<TableImpl>> m_members;
    bool m_active = true;
    bool m_doomed = false;
    QString m_cause;
};

} // namespace px
