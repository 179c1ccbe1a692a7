// Transactions of databases and the locks of datasets, in one process and between two: rollback
// of two tables of two databases (also after a failure in the middle), changes seen by the own
// program at once and by others after the commit, record locks that name their holder,
// exclusive opening, Refresh.

#include "DbTestSupport.h"

#include "platform/db/TSession.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/LockFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DocumentTables.h"
#include "tests/support/EngineErrors.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>
#include <functional>

using namespace dbtest;
using doctest::DocumentPosting;

namespace {

// What the program's lock-holder lookup does with an engine error: a lock conflict, and the
// name after the first ":" of a "user" entry of the other-user code.
bool lockUser(const EDBEngineError &e, QString &user) {
    bool locked = false;
    user.clear();
    for (const DBErrorEntry &entry : e.Entries()) {
        if (entry.ErrorCode == dbierr::Locked || entry.ErrorCode == dbierr::AlreadyLocked)
            locked = true;
        if (entry.ErrorCode == dbierr::Locked &&
            entry.Message.contains(QLatin1String("user"), Qt::CaseInsensitive))
            user = entry.Message.mid(entry.Message.indexOf(u':') + 1).trimmed();
    }
    return locked;
}

// Every row of the four tables, through tables of their own.
QStringList everything(const QString &root) {
    QStringList rows;
    for (const char *name : {"L/LDOKLADY.DB", "C/CPOKL.DB", "C/CPOKLSD.DB", "C/CDENIK.DB"}) {
        TTable t;
        t.SetTableName(root + u'/' + QString::fromUtf8(name));
        t.Open();
        rows << QString::fromUtf8(name);
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList cells;
            for (TField *f : t.Fields())
                cells << f->AsString();
            rows << cells.join(u'|');
        }
        if (t.IndexDefs()->Count() > 1) { // the secondary index's order too
            t.SetIndexName(t.IndexDefs()->Items(1).Name);
            for (t.First(); !t.Eof(); t.Next())
                rows << QStringLiteral("ix ") + t.Fields()[0]->AsString();
        }
    }
    return rows;
}

class TransactionTest : public DbTest {
protected:
    void SetUp() override {
        px::lock::setUserName(QStringLiteral("alice"));
        px::lock::setWaitMilliseconds(3000);
        doctest::createDocumentTables(folder());
        DocumentPosting station(folder());
        for (int n = 1; n <= 20; ++n)
            station.post(n);
    }
    void TearDown() override { Session().Close(); }
};

} // namespace

TEST_F(TransactionTest, RollbackRestoresTwoTablesOfTwoDatabasesAlsoAfterAFailureInTheMiddle) {
    const QStringList before = everything(folder());
    DocumentPosting s(folder());
    s.dbL.StartTransaction();
    s.dbC.StartTransaction();
    EXPECT_THROW(s.dbC.StartTransaction(), EDBEngineError); // no nesting
    s.head.Append();
    s.head.Fields()[0]->SetAsInteger(500);
    s.head.Fields()[5]->SetAsString(QString(3000, u'm'));
    s.head.Post();
    ASSERT_TRUE(s.head.FindKey({5}));
    s.head.Edit();
    s.head.Fields()[4]->SetAsString(QStringLiteral("přepsáno"));
    s.head.Fields()[5]->SetAsString(QString(5000, u'n'));
    s.head.Post();
    ASSERT_TRUE(s.items.FindKey({7, 1}));
    s.items.Delete();
    ASSERT_TRUE(s.series.FindKey({QStringLiteral("PP")}));
    s.series.Edit();
    s.series.Fields()[1]->SetAsFloat(-1);
    s.series.Post();
    {
        // A table object made, used and freed inside the transaction (as an update of a master
        // record does while the master is being edited) belongs to it too.
        TTable second;
        second.SetDatabaseName(s.dbC.DatabaseName());
        second.SetTableName(QStringLiteral("CDENIK.DB"));
        second.Open();
        ASSERT_TRUE(second.FindKey({3, 1}));
        second.Edit();
        second.Fields()[3]->SetAsFloat(12345);
        second.Post();
        // Seen at once by the program's other tables.
        ASSERT_TRUE(s.journal.FindKey({3, 1}));
        s.journal.Refresh();
        EXPECT_EQ(s.journal.Fields()[3]->AsFloat(), 12345);
    }
    // A key violation is refused and changes nothing; the transaction goes on.
    s.items.Append();
    s.items.Fields()[0]->SetAsInteger(1);
    s.items.Fields()[1]->SetAsInteger(1);
    try {
        s.items.Post();
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), dbierr::KeyViol);
    }
    s.items.Cancel();
    EXPECT_TRUE(s.dbC.InTransaction());
    // Rolled back as the posting frame does after a failure: L, then C.
    s.dbL.Rollback();
    s.dbC.Rollback();
    EXPECT_FALSE(s.dbL.InTransaction() || s.dbC.InTransaction());
    s.head.Refresh();
    ASSERT_TRUE(s.head.FindKey({5}));
    EXPECT_EQ(s.head.Fields()[4]->AsString(), QStringLiteral("Příjmový doklad č. 5"));
    EXPECT_FALSE(s.head.FindKey({500}));
    EXPECT_EQ(everything(folder()), before);
}

TEST_F(TransactionTest, AFailedDocumentLeavesNothingOfItself) {
    DocumentPosting s(folder());
    s.post(21);
    const QStringList afterGood = everything(folder());
    // Document 7 exists: the header's key violation fails the posting half-way, after the
    // series total was read; the rollback takes every table back.
    EXPECT_THROW(s.post(7), EDBEngineError);
    EXPECT_FALSE(s.dbC.InTransaction() || s.dbL.InTransaction());
    EXPECT_EQ(everything(folder()), afterGood);
    s.post(22); // and the station goes on
    EXPECT_EQ(everything(folder()).size(), afterGood.size() + 1 + 2 + 4 + 1);
}

TEST_F(TransactionTest, OtherProgramsSeeCommitsOnlyAndCannotEditLockedRecords) {
    ChildProcess bob([&](const ChildProcess::Link &link) {
        px::lock::setUserName(QStringLiteral("bob"));
        px::lock::setWaitMilliseconds(200);
        TTable head;
        head.SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
        head.Open();
        link.tell('o');
        link.await(); // alice has changed document 5 in a transaction
        int failures = 0;
        head.Refresh();
        if (!head.FindKey({5}) || head.Fields()[4]->AsString() != QStringLiteral("Příjmový doklad č. 5"))
            ++failures; // the uncommitted change must not show
        try {
            head.Edit();
            ++failures;
        } catch (const EDBEngineError &e) {
            QString user;
            if (!lockUser(e, user) || user != QStringLiteral("alice") || e.ErrorCode() != dbierr::Locked)
                ++failures;
        }
        link.tell('e');
        link.await(); // committed
        head.Refresh();
        if (!head.FindKey({5}) || head.Fields()[4]->AsString() != QStringLiteral("změněno"))
            ++failures;
        head.Edit(); // free now
        head.Fields()[4]->SetAsString(QStringLiteral("od Boba"));
        head.Post();
        return failures;
    });
    ASSERT_EQ(bob.await(), 'o');
    DocumentPosting s(folder());
    s.dbC.StartTransaction();
    ASSERT_TRUE(s.head.FindKey({5}));
    s.head.Edit();
    s.head.Fields()[4]->SetAsString(QStringLiteral("změněno"));
    s.head.Post(); // posted, and locked until the commit
    bob.tell('1');
    ASSERT_EQ(bob.await(), 'e');
    s.dbC.Commit();
    bob.tell('2');
    EXPECT_EQ(bob.wait(), 0);
    s.head.Refresh();
    ASSERT_TRUE(s.head.FindKey({5}));
    EXPECT_EQ(s.head.Fields()[4]->AsString(), QStringLiteral("od Boba")); // seen after Refresh
}

TEST_F(TransactionTest, LockedRecordNamesItsHolderAndExclusiveOpeningsExcludeEachOther) {
    ChildProcess bob([&](const ChildProcess::Link &link) {
        px::lock::setUserName(QStringLiteral("bob"));
        TTable head;
        head.SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
        head.Open();
        head.FindKey({3});
        head.Edit();
        link.tell('e');
        link.await();
        head.Cancel();
        head.Close();
        link.tell('c');
        link.await();
        TTable again;
        again.SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
        try {
            again.Open();
            return 1;
        } catch (const EDBEngineError &e) {
            return e.ErrorCode() == dbierr::TableBusy && e.Message().contains(QLatin1String("alice")) ? 0 : 2;
        }
    });
    ASSERT_EQ(bob.await(), 'e');
    TTable *head = table(QStringLiteral("C/CPOKL.DB"));
    head->SetDatabaseName(QString());
    head->SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
    head->Open();
    ASSERT_TRUE(head->FindKey({3}));
    try {
        head->Edit();
        ADD_FAILURE() << "edited a record locked elsewhere";
    } catch (const EDBEngineError &e) {
        QString user;
        EXPECT_TRUE(lockUser(e, user));
        EXPECT_EQ(user, QStringLiteral("bob"));
        EXPECT_TRUE(e.Message().contains(QLatin1String("bob"))) << e.Message().toStdString();
    }
    EXPECT_EQ(head->State(), dsBrowse);
    // Two datasets of this program: the second gets "already locked by this session".
    ASSERT_TRUE(head->FindKey({4}));
    head->Edit();
    TTable *other = table(QStringLiteral("x"));
    other->SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
    other->Open();
    ASSERT_TRUE(other->FindKey({4}));
    try {
        other->Edit();
        ADD_FAILURE() << "two datasets edit one record";
    } catch (const EDBEngineError &e) {
        QString user;
        EXPECT_TRUE(lockUser(e, user));
        EXPECT_EQ(e.ErrorCode(), dbierr::AlreadyLocked);
        EXPECT_TRUE(user.isEmpty());
    }
    head->Cancel();
    other->Edit(); // released by Cancel
    other->Cancel();
    // Exclusive while bob has the table open: refused.
    TTable *mine = table(QStringLiteral("y"));
    mine->SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
    mine->SetExclusive(true);
    head->Close();
    other->Close();
    EXPECT_THROW(mine->Open(), EDBEngineError);
    bob.tell('x');
    ASSERT_EQ(bob.await(), 'c');
    mine->Open(); // bob closed it
    bob.tell('y');
    EXPECT_EQ(bob.wait(), 0); // and bob cannot open it while it is ours alone
}

TEST_F(TransactionTest, TableLocksForBulkWork) {
    TTable *head = table(QStringLiteral("h"));
    head->SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
    head->Open();
    head->LockTable(ltWriteLock);
    ChildProcess bob([&](const ChildProcess::Link &link) {
        px::lock::setUserName(QStringLiteral("bob"));
        px::lock::setWaitMilliseconds(150);
        TTable t;
        t.SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
        t.Open(); // reading is allowed
        const int rows = t.RecordCount();
        int refused = 0;
        try {
            t.LockTable(ltReadLock);
        } catch (const EDBEngineError &e) {
            refused += e.ErrorCode() == dbierr::FileLocked && e.Message().contains(QLatin1String("alice"));
        }
        try {
            t.Append();
            t.Fields()[0]->SetAsInteger(900);
            t.Post();
        } catch (const EDBEngineError &e) {
            refused += e.ErrorCode() == dbierr::TableBusy;
            t.Cancel();
        }
        link.tell('1');
        link.await();
        t.Append();
        t.Fields()[0]->SetAsInteger(900);
        t.Post(); // after the unlock
        return rows == 20 && refused == 2 ? 0 : 1;
    });
    ASSERT_EQ(bob.await(), '1');
    head->Append();
    head->Fields()[0]->SetAsInteger(901);
    head->Post(); // the lock's holder writes
    head->UnlockTable(ltWriteLock);
    bob.tell('x');
    EXPECT_EQ(bob.wait(), 0);
    head->Refresh();
    EXPECT_EQ(head->RecordCount(), 22);
}

TEST_F(TransactionTest, ADocumentPostedIntoTwoDatabasesIsSavedInBothOrInNeither) {
    const QStringList before = everything(folder());
    // A header in C and the series count in L; C's Commit ends only C's part.
    const auto postAndCommitC = [](DocumentPosting &s, int number) {
        s.dbL.StartTransaction();
        s.dbC.StartTransaction();
        s.head.Append();
        s.head.Fields()[0]->SetAsInteger(number);
        s.head.Post();
        ASSERT_TRUE(s.series.FindKey({QStringLiteral("PP")}));
        s.series.Edit();
        s.series.Fields()[2]->SetAsInteger(s.series.Fields()[2]->AsInteger() + 1);
        s.series.Post();
        s.dbC.Commit();
        EXPECT_FALSE(s.dbC.InTransaction());
        EXPECT_TRUE(s.dbL.InTransaction());
    };
    {
        DocumentPosting s(folder());
        postAndCommitC(s, 500);
        // L's commit fails: another program has replaced its table file meanwhile.
        const QString l = folder() + QStringLiteral("/L/LDOKLADY.DB");
        ASSERT_TRUE(QFile::copy(l, l + QStringLiteral(".x")));
        ASSERT_EQ(::rename(QFile::encodeName(l + QStringLiteral(".x")).constData(),
                           QFile::encodeName(l).constData()),
                  0);
        EXPECT_EQ(engineErrorCode([&] { s.dbL.Commit(); }), px::err::WriteFailure);
        EXPECT_FALSE(s.dbL.InTransaction());
    }
    Session().DropConnections();
    EXPECT_EQ(everything(folder()), before) << "the document is in neither database";

    // A Rollback of one database takes back the parts of both.
    DocumentPosting s(folder());
    postAndCommitC(s, 501);
    s.dbL.Rollback();
    EXPECT_EQ(everything(folder()), before);
}

TEST_F(TransactionTest, ARecordChangedInTheTransactionIsEditedAgainByOneDatasetAtATime) {
    // A document with several items adds each of them to its series in one transaction.
    DocumentPosting s(folder());
    TTable other;
    other.SetTableName(folder() + QStringLiteral("/L/LDOKLADY.DB"));
    other.Open();
    ASSERT_TRUE(other.FindKey({QStringLiteral("PP")}));
    s.dbL.StartTransaction();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(s.series.FindKey({QStringLiteral("PP")}));
        s.series.Edit();
        EXPECT_EQ(engineErrorCode([&] { other.Edit(); }), dbierr::AlreadyLocked);
        s.series.Fields()[2]->SetAsInteger(s.series.Fields()[2]->AsInteger() + 1);
        if (i == 1)
            s.series.Cancel();
        else
            s.series.Post();
    }
    other.Edit(); // nobody edits it now: another dataset of the transaction may (reading it anew)
    other.Fields()[2]->SetAsInteger(other.Fields()[2]->AsInteger() + 1);
    other.Post();
    s.dbL.Commit();
    s.series.Refresh();
    ASSERT_TRUE(s.series.FindKey({QStringLiteral("PP")}));
    EXPECT_EQ(s.series.Fields()[2]->AsInteger(), 23);
    s.series.Edit(); // the transaction's locks are gone
    s.series.Cancel();
}

namespace {
// A table whose row is written with more work after it in one transaction (a document's item
// with its header): when that work fails, the transaction is rolled back and the record stays
// in its edit. `again`: the work, refused, writes the record once more in a transaction of its
// own within the same post (the item saved alone).
class TWriteWithMore : public TTable {
public:
    TDatabase *db = nullptr;
    int failures = 0;
    bool again = false;

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override {
        db->StartTransaction();
        try {
            TTable::InternalPost(record, inserting);
            if (failures > 0) {
                --failures;
                throw EDatabaseError(QStringLiteral("the work after the write failed"));
            }
        } catch (...) {
            db->Rollback();
            if (!again)
                throw;
            db->StartTransaction();
            TTable::InternalPost(record, inserting);
        }
        db->Commit();
    }
};
} // namespace

TEST_F(TransactionTest, ARecordWhoseWriteWasRolledBackStaysInItsEditAndIsWrittenAgain) {
    struct Case {
        bool changeKey, again;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "key changed " << c.changeKey << ", again " << c.again);
        DocumentPosting s(folder(), QStringLiteral("W%1%2").arg(c.changeKey).arg(c.again));
        TWriteWithMore t;
        t.db = &s.dbL;
        t.again = c.again;
        t.SetDatabaseName(s.dbL.DatabaseName());
        t.SetTableName(QStringLiteral("LDOKLADY.DB"));
        t.Open();
        TTable other;
        other.SetTableName(folder() + QStringLiteral("/L/LDOKLADY.DB"));
        other.Open();
        ASSERT_TRUE(t.FindKey({QStringLiteral("PP")}));
        const int before = t.Fields()[2]->AsInteger();
        const QString key = c.changeKey ? QStringLiteral("PQ") : QStringLiteral("PP");
        t.Edit();
        if (c.changeKey)
            t.Fields()[0]->SetAsString(key);
        t.Fields()[2]->SetAsInteger(before + 100);
        t.failures = 1;
        if (!c.again) {
            EXPECT_THROW(t.Post(), EDatabaseError);
            ASSERT_EQ(t.State(), dsEdit);
            // Nothing written, the record still the edit's: nobody else may change it meanwhile.
            other.Refresh();
            ASSERT_TRUE(other.FindKey({QStringLiteral("PP")}));
            EXPECT_EQ(other.Fields()[2]->AsInteger(), before);
            EXPECT_EQ(engineErrorCode([&] { other.Edit(); }), dbierr::AlreadyLocked);
            EXPECT_EQ(t.Fields()[2]->AsInteger(), before + 100); // as typed
        }
        t.Post();
        EXPECT_EQ(t.State(), dsBrowse);
        other.Refresh();
        ASSERT_TRUE(other.FindKey({key}));
        EXPECT_EQ(other.Fields()[2]->AsInteger(), before + 100);
        EXPECT_EQ(other.FindKey({QStringLiteral("PP")}), !c.changeKey);
        ASSERT_TRUE(other.FindKey({key}));
        other.Edit(); // the record's lock is gone with the post
        other.Fields()[0]->SetAsString(QStringLiteral("PP"));
        other.Post();
    }
}

// Another program deletes a table file, or cuts it to nothing or to half, while a station posts
// documents: the save under way may still report success, every later one fails with a
// message naming the file, and none is reported as done.
TEST_F(TransactionTest, ATableFileChangedUnderAPostingStationFailsEverySaveAfterIt) {
    struct Change {
        const char *what;
        std::function<void(const QString &)> act;
    };
    const Change changes[] = {
        {"deleted", [](const QString &p) { ASSERT_TRUE(QFile::remove(p)); }},
        {"cut to nothing", [](const QString &p) { ASSERT_TRUE(QFile::resize(p, 0)); }},
        {"cut to half", [](const QString &p) { ASSERT_TRUE(QFile::resize(p, QFileInfo(p).size() / 2)); }},
    };
    const char *files[] = {"C/CPOKL.DB", "C/CPOKL.MB", "C/CPOKLSD.DB", "L/LDOKLADY.DB"};
    int round = 0;
    for (const char *file : files) {
        for (const Change &change : changes) {
            SCOPED_TRACE(std::string(file) + " " + change.what);
            const QString root = folder() + QStringLiteral("/r%1").arg(++round);
            doctest::createDocumentTables(root);
            DocumentPosting s(root, QString::number(round));
            int number = 1;
            for (; number <= 30; ++number)
                s.post(number);
            const QString target = root + u'/' + QString::fromUtf8(file);
            const QString shown = QFileInfo(target).fileName();
            change.act(target);
            int succeeded = 0;
            for (int later = 0; later < 12; ++later, ++number) {
                try {
                    s.post(number);
                    ++succeeded;
                    EXPECT_EQ(later, 0) << "a save after the change reported as done";
                } catch (const EDatabaseError &e) {
                    EXPECT_TRUE(e.Message().contains(shown, Qt::CaseInsensitive))
                        << e.Message().toStdString();
                    // A rollback that failed on the changed file leaves the other database's
                    // part to end here.
                    try {
                        if (s.dbL.InTransaction())
                            s.dbL.Rollback();
                    } catch (const EDatabaseError &) {
                    }
                }
            }
            EXPECT_LE(succeeded, 1);
        }
    }
}

TEST_F(TransactionTest, BeforeEditAndBeforeDeleteSeeTheRecordAsTheLockFindsIt) {
    TTable head;
    head.SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
    head.Open();
    ASSERT_TRUE(head.FindKey({5}));
    // Another program changes the record shown here.
    ChildProcess bob([&](const ChildProcess::Link &) {
        px::lock::setUserName(QStringLiteral("bob"));
        TTable other;
        other.SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
        other.Open();
        if (!other.FindKey({5}))
            return 1;
        other.Edit();
        other.Fields()[4]->SetAsString(QStringLiteral("od Boba"));
        other.Post();
        return 0;
    });
    ASSERT_EQ(bob.wait(), 0);
    // The Before handlers read it as it is under the lock; an abort from them releases the lock.
    QStringList seen;
    head.BeforeEdit = [&](TDataSet *d) {
        seen << d->Fields()[4]->AsString();
        throw EAbort();
    };
    head.BeforeDelete = head.BeforeEdit;
    EXPECT_THROW(head.Edit(), EAbort);
    EXPECT_THROW(head.Delete(), EAbort);
    EXPECT_EQ(seen, QStringList({QStringLiteral("od Boba"), QStringLiteral("od Boba")}));
    EXPECT_EQ(head.State(), dsBrowse);
    ChildProcess carol([&](const ChildProcess::Link &) {
        px::lock::setUserName(QStringLiteral("carol"));
        TTable other;
        other.SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
        other.Open();
        if (!other.FindKey({5}))
            return 1;
        other.Edit(); // free again
        other.Cancel();
        return 0;
    });
    EXPECT_EQ(carol.wait(), 0);
    // A delete's lock goes with the record: one made again under its key is free.
    head.BeforeEdit = nullptr;
    head.BeforeDelete = nullptr;
    head.Delete();
    ChildProcess dave([&](const ChildProcess::Link &) {
        px::lock::setUserName(QStringLiteral("dave"));
        TTable other;
        other.SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
        other.Open();
        if (other.FindKey({5}))
            return 1;
        other.Append();
        other.Fields()[0]->SetAsInteger(5);
        other.Fields()[4]->SetAsString(QStringLiteral("znovu"));
        other.Post();
        other.Edit();
        other.Post();
        return 0;
    });
    EXPECT_EQ(dave.wait(), 0);
}

TEST_F(TransactionTest, ARecordEditedInATransactionIsTheOneAnotherStationLastCommitted) {
    DocumentPosting s(folder());
    ChildProcess bob([&](const ChildProcess::Link &link) {
        px::lock::setUserName(QStringLiteral("bob"));
        TTable series;
        series.SetTableName(folder() + QStringLiteral("/L/LDOKLADY.DB"));
        series.Open();
        link.await(); // alice's transaction has looked at the series' folder
        if (!series.FindKey({QStringLiteral("PP")}))
            return 1;
        series.Edit();
        series.Fields()[2]->SetAsInteger(1000);
        series.Post();
        link.tell('c');
        link.await();
        return 0;
    });
    ASSERT_TRUE(s.series.FindKey({QStringLiteral("PP")}));
    s.series.Edit(); // a commit of this station sets the folder's stamp
    s.series.Fields()[1]->SetAsFloat(s.series.Fields()[1]->AsFloat());
    s.series.Post();
    s.dbL.StartTransaction();
    s.dbC.StartTransaction();
    s.head.Append(); // the transaction's first change
    s.head.Fields()[0]->SetAsInteger(99);
    s.head.Post();
    s.series.Refresh(); // the series' folder looked at inside the transaction
    ASSERT_TRUE(s.series.FindKey({QStringLiteral("PP")}));
    EXPECT_EQ(s.series.Fields()[2]->AsInteger(), 20);
    bob.tell('e');
    ASSERT_EQ(bob.await(), 'c');
    // The edit locks the series' row and reads it as bob left it: a total computed from it
    // then keeps bob's change.
    s.series.Edit();
    EXPECT_EQ(s.series.Fields()[2]->AsInteger(), 1000);
    s.series.Cancel();
    s.dbC.Rollback();
    s.dbL.Rollback();
    bob.tell('q');
    EXPECT_EQ(bob.wait(), 0);
}

// A second station made by fork() starts from a copy of this program's open tables, whose lock
// file descriptions it shares. Closing that copy must leave this program's locks as they are:
// neither take the table's write lock in the shared description (where nobody gives it back,
// so the child's own writes would wait for it) nor drop a record lock this program holds.
TEST_F(TransactionTest, AStationThatClosesItsForkedCopyOfTheTablesLeavesTheirLocksAlone) {
    TTable *head = table(QStringLiteral("CPOKL.DB"));
    head->SetDatabaseName(folder() + QStringLiteral("/C")); // the session's database of the folder
    head->Open();
    ASSERT_TRUE(head->FindKey({3}));
    head->Edit();
    ChildProcess bob([&](const ChildProcess::Link &) {
        Session().Close(); // the copy of alice's datasets, alice's record in edit among them
        px::lock::setUserName(QStringLiteral("bob"));
        px::lock::setWaitMilliseconds(500);
        TTable own;
        own.SetTableName(folder() + QStringLiteral("/C/CPOKL.DB"));
        own.Open();
        int result = 0;
        if (!own.FindKey({3}))
            return 9;
        try {
            own.Edit();
            own.Cancel();
            result |= 1; // alice's record lock was dropped by the close
        } catch (const EDBEngineError &) {
        }
        if (!own.FindKey({4}))
            return 9;
        try {
            own.Edit();
            own.Fields()[4]->SetAsString(QStringLiteral("od Boba"));
            own.Post();
        } catch (const EDBEngineError &) {
            result |= 2; // the write lock the close took in alice's description
        }
        return result;
    });
    EXPECT_EQ(bob.wait(), 0);
    head->Cancel();
    head->Refresh();
    ASSERT_TRUE(head->FindKey({4}));
    EXPECT_EQ(head->Fields()[4]->AsString(), QStringLiteral("od Boba"));
    head->Edit(); // alice still writes the table
    head->Fields()[4]->SetAsString(QStringLiteral("od Alice"));
    head->Post();
}
