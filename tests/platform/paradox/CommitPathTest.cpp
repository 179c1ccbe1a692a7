// The commit of a transaction over several tables in two folders, as the program posts a
// document into two databases: the waits for the disk it costs (pinned, so that no change adds
// one unseen), a table of the other folder whose unsynced sign a power failure took found
// through the first one's, a power failure at any write or sync whatever it took and whichever
// table is opened first, and the folder's change stamp (W21): a station sees every commit of
// another one at its next look, also after commits of its own into the same folder.

#include "TestSupport.h"

#include "platform/core/FileSync.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/TransactionGroup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineErrors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <map>
#include <optional>

using namespace px;
using namespace pxtest;

namespace {

TableDef rowDef() {
    return makeDef({{"Cislo", FieldType::Long}, {"Castka", FieldType::Number}}, 1, 1);
}

// Tables A and B in the folder, C, D and E in its subfolder L, which thus holds the group
// journal: A and B are the tables of the other folder.
class CommitPathTest : public TempDirTest {
protected:
    const QStringList names{QStringLiteral("A.DB"), QStringLiteral("B.DB"), QStringLiteral("L/C.DB"),
                            QStringLiteral("L/D.DB"), QStringLiteral("L/E.DB")};

    void SetUp() override {
        QDir(dir.path()).mkpath(QStringLiteral("L"));
        for (const QString &name : names) {
            auto t = Table::create(path(name), rowDef());
            for (int i = 1; i <= 20; ++i)
                insertRow(*t, i);
        }
        for (const QString &name : files())
            original[name] = readFile(path(name));
        oldState = state();
    }
    static void insertRow(Table &t, int number) {
        Record r = t.newRecord();
        r.setValue(0, number);
        r.setValue(1, number / 4.0);
        t.insert(r);
    }
    QStringList files() const {
        QStringList out = QDir(dir.path()).entryList(QDir::Files);
        for (const QString &name : QDir(path(QStringLiteral("L"))).entryList(QDir::Files))
            out << QStringLiteral("L/") + name;
        return out;
    }
    std::vector<std::unique_ptr<Table>> open(vfs::FileSystem *fs, int count) const {
        OpenOptions o;
        o.fileSystem = fs;
        std::vector<std::unique_ptr<Table>> out;
        for (int i = 0; i < count; ++i)
            out.push_back(Table::open(path(names[i]), o));
        return out;
    }
    // A row into each of the first `count` tables, in one transaction.
    static void post(std::vector<std::unique_ptr<Table>> &tables, int number) {
        TransactionGroup group;
        for (const auto &t : tables)
            group.add(*t);
        for (const auto &t : tables)
            insertRow(*t, number);
        group.commit();
    }
    // Every table's rows, `first` opened (and closed) alone before the others.
    QStringList state(int first = 0) const {
        Table::open(path(names[first])).reset();
        QStringList out;
        for (const auto &t : open(nullptr, int(names.size())))
            out += dump(*t);
        return out;
    }

    std::map<QString, QByteArray> original;
    QStringList oldState;
};

} // namespace

TEST_F(CommitPathTest, ACommitWaitsForTheDiskAFixedNumberOfTimes) {
    // Of the tables' journals only the signs of the tables outside the group journal's folder
    // are synced, together with the group journal (one wait); then every table file (one wait),
    // and the emptied group journal.
    struct Case {
        int tables;
        quint64 syncs;
        quint64 waits;
    } const cases[] = {
        {1, 3, 3}, // one table: its journal, its file, its emptied journal
        {2, 4, 3}, // A and B: their group journal, two files, the emptied group journal
        {3, 6, 3}, // A, B and C: the group journal beside A (the folder of most): C's sign too
        {5, 9, 3}, // all five: the group journal in L, A's and B's signs, five files, the emptied one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tables);
        auto tables = open(nullptr, c.tables);
        post(tables, 1000 + c.tables); // the journal files are made by the first commit
        const quint64 before = vfs::syncCount(), waitsBefore = vfs::syncWaitCount();
        post(tables, 2000 + c.tables);
        EXPECT_EQ(vfs::syncCount() - before, c.syncs);
        EXPECT_EQ(vfs::syncWaitCount() - waitsBefore, c.waits);
    }
}

TEST_F(CommitPathTest, ATableWhoseUnsyncedSignAPowerFailureTookIsFoundThroughTheFirstOnesSign) {
    for (const bool syncs : {false, true}) {
        bool sawOld = false;
        for (int failAt = 1;; ++failAt) {
            restoreFiles(dir.path(), files(), original);
            const bool committed = runUntilCrash(syncs, failAt, [&](vfs::FileSystem *fs) {
                auto tables = open(fs, int(names.size()));
                post(tables, 500);
            });
            // What a power failure may take: the signs that were not synced (B's, and those
            // beside the group journal, which the opening finds by itself).
            for (const QString &name : {names[1], names[2], names[3], names[4]})
                QFile::remove(path(name + QStringLiteral("-journal")));
            const QString at = QStringLiteral("%1 %2").arg(syncs ? u"sync" : u"write").arg(failAt);
            const QStringList now = state(1); // B first, alone
            if (committed) {
                EXPECT_NE(now, oldState) << at.toStdString();
                break;
            }
            EXPECT_EQ(now, oldState) << at.toStdString();
            sawOld = true;
            ASSERT_LT(failAt, 500);
        }
        EXPECT_TRUE(sawOld);
    }
}

TEST_F(CommitPathTest, APowerFailureAtAnyWriteOrSyncLeavesEveryTableOldOrNewWhicheverIsOpenedFirst) {
    // What a power failure may take besides what a crash leaves: of the signs named, those not
    // synced before the first page was written (the signs beside the group journal are never
    // synced; those of the other folder go to the disk in one step with the group journal, so
    // until a page is written any of them may be missing). A group journal left listing a table
    // that no sign names must neither wait for it nor roll back a table that was written.
    struct Loss {
        const char *what;
        QStringList signs;
    };
    const Loss losses[] = {
        {"nothing (the process alone crashed)", {}},
        {"every sign not on the disk", names},
        {"A's sign and those beside the group journal", {names[0], names[2], names[3], names[4]}},
    };
    const QStringList newState = [&] {
        auto tables = open(nullptr, int(names.size()));
        post(tables, 500);
        tables.clear();
        const QStringList out = state();
        restoreFiles(dir.path(), files(), original);
        return out;
    }();
    for (const Loss &loss : losses)
        for (const bool syncs : {false, true}) {
            bool sawOld = false;
            for (int failAt = 1;; ++failAt) {
                restoreFiles(dir.path(), files(), original);
                FaultyFileSystem faulty;
                (syncs ? faulty.failSync : faulty.failWrite) = failAt;
                bool committed = true;
                try {
                    auto tables = open(&faulty, int(names.size()));
                    post(tables, 500);
                } catch (const EDBEngineError &) {
                    committed = false;
                }
                const qsizetype firstPage =
                    faulty.log.indexOf(QRegularExpression(QStringLiteral("^write .*\\.(DB|MB)$")));
                for (const QString &name : loss.signs) {
                    const QString sign = path(name + QStringLiteral("-journal"));
                    const qsizetype synced = faulty.log.indexOf(QStringLiteral("sync ") + sign);
                    if (firstPage < 0 || synced < 0 || synced > firstPage)
                        QFile::remove(sign);
                }
                std::map<QString, QByteArray> crashed;
                for (const QString &name : files())
                    crashed[name] = readFile(path(name));
                // A and B of the other folder, and C beside the group journal, each opened first.
                for (const int first : {0, 1, 2}) {
                    restoreFiles(dir.path(), files(), crashed);
                    const std::string at = QStringLiteral("%1 %2, lost %3, %4 first")
                                               .arg(syncs ? u"sync" : u"write")
                                               .arg(failAt)
                                               .arg(QLatin1String(loss.what), names[first])
                                               .toStdString();
                    QStringList now;
                    try {
                        now = state(first);
                    } catch (const EDBEngineError &e) {
                        now = QStringList{e.Message()};
                    }
                    EXPECT_EQ(now, committed ? newState : oldState) << at;
                    EXPECT_EQ(leftoverJournals(dir.path(), files()), QStringList()) << at;
                }
                if (committed)
                    break;
                sawOld = true;
                ASSERT_LT(failAt, 500);
            }
            EXPECT_TRUE(sawOld);
        }
}

TEST_F(CommitPathTest, AnotherStationsCommitIsSeenAfterCommitsOfOurOwnInTheSameFolder) {
    lock::setWaitMilliseconds(3000);
    auto tables = open(nullptr, 2);
    Table &a = *tables[0], &b = *tables[1];
    insertRow(b, 70); // our commit sets the folder's stamp
    a.catchUp();      // A's view checked at it
    ChildProcess bob([&](const ChildProcess::Link &link) {
        auto mine = Table::open(path(names[0]));
        link.await();
        insertRow(*mine, 77); // moves the stamp on
        link.tell('c');
        link.await();
        return 0;
    });
    bob.tell('g');
    ASSERT_EQ(bob.await(), 'c');
    // Our own commits since move the stamp on past bob's.
    insertRow(b, 78);
    insertRow(b, 79);
    EXPECT_TRUE(a.catchUp()); // a statement's look at A finds bob's row
    EXPECT_EQ(a.recordCount(), 21);
    Record dup = a.newRecord();
    dup.setValue(0, 77);
    EXPECT_EQ(engineErrorCode([&] { a.insert(dup); }), dbierr::KeyViol);
    EXPECT_FALSE(a.catchUp()); // nothing new since
    bob.tell('q');
    EXPECT_EQ(bob.wait(), 0);
    lock::setWaitMilliseconds(10000);
}

TEST_F(CommitPathTest, AWriterSeesAnotherStationsCommitAlsoAfterItsTransactionLookedAtTheFolder) {
    lock::setWaitMilliseconds(3000);
    auto tables = open(nullptr, 4);
    Table &c = *tables[2], &d = *tables[3];
    insertRow(d, 60); // the folder L's stamp set
    c.catchUp();      // C's view checked at it
    ChildProcess bob([&](const ChildProcess::Link &link) {
        auto mine = Table::open(path(names[2]));
        link.await();
        insertRow(*mine, 88);
        link.tell('c');
        link.await();
        return 0;
    });
    TransactionGroup group;
    for (const auto &t : tables)
        group.add(*t);
    insertRow(d, 600); // the transaction reads L's stamp
    bob.tell('g');
    ASSERT_EQ(bob.await(), 'c');
    // C's view is brought up to date under its write lock (the stamp read anew there): bob's
    // row is in it.
    Record dup = c.newRecord();
    dup.setValue(0, 88);
    EXPECT_EQ(engineErrorCode([&] { c.insert(dup); }), dbierr::KeyViol);
    group.rollback();
    bob.tell('q');
    EXPECT_EQ(bob.wait(), 0);
    lock::setWaitMilliseconds(10000);
}

// A record lock is had once the station that held it gave it back, and what is read under it
// is what that station left: in a transaction that read the folder's stamp before, and in an
// operation whose search looked at it before (the lock makes the next look read it anew).
TEST_F(CommitPathTest, ARecordLockedAfterALookAtTheStampIsReadAsTheStationThatHeldItLeftIt) {
    lock::setWaitMilliseconds(3000);
    auto tables = open(nullptr, 4);
    Table &c = *tables[2], &d = *tables[3];
    insertRow(d, 60); // the folder L's stamp set
    c.catchUp();      // C's view checked at it
    const auto castkaOf5 = [&] {
        Cursor cursor = c.cursor();
        return cursor.seek({5}) ? cursor.record().value(1).toDouble() : -1.0;
    };
    EXPECT_EQ(castkaOf5(), 1.25);
    Bookmark five;
    {
        Cursor cursor = c.cursor();
        ASSERT_TRUE(cursor.seek({5}));
        five = cursor.bookmark();
    }
    for (const bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "in an operation");
        const double bobs = castkaOf5() + 1;
        ChildProcess bob([&](const ChildProcess::Link &link) {
            auto mine = Table::open(path(names[2]));
            Cursor cursor = mine->cursor();
            if (!cursor.seek({5}))
                return 1;
            Record r = cursor.record();
            r.setValue(1, bobs);
            mine->lockRecord(cursor.bookmark(), &link);
            link.tell('l');
            link.await();
            mine->update(cursor.bookmark(), r, &link); // committed, then the lock given back
            mine->unlockRecord(cursor.bookmark(), &link);
            link.tell('c');
            link.await();
            return 0;
        });
        ASSERT_EQ(bob.await(), 'l');
        std::optional<TransactionGroup> group;
        if (inTransaction) {
            group.emplace();
            for (const auto &t : tables)
                group->add(*t);
            insertRow(d, 700); // the transaction reads L's stamp, before bob's commit
        } else {
            lock::beginOperation();
            c.catchUpInOperation(); // the operation's search reads L's stamp, before bob's commit
        }
        bob.tell('u');
        ASSERT_EQ(bob.await(), 'c');
        const int owner = 0;
        c.lockRecord(five, &owner);
        if (inTransaction)
            c.catchUp();
        else
            c.catchUpInOperation();
        EXPECT_EQ(castkaOf5(), bobs);
        c.unlockRecord(five, &owner);
        if (group)
            group->rollback();
        bob.tell('q');
        EXPECT_EQ(bob.wait(), 0);
    }
    lock::setWaitMilliseconds(10000);
}
