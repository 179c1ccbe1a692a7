// Several processes on one folder (W13): open and record locks naming their holder, writers
// one at a time, readers that never mix two states of the files, a crashed writer rolled back
// by the next process, stale lock files.

#include "TestSupport.h"

#include "platform/paradox/Errors.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/TableSharing.h"
#include "platform/paradox/TransactionGroup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineErrors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace px;
using namespace pxtest;

namespace {

TableDef stockDef() {
    TableDef def = makeDef({{"Id", FieldType::Long},
                            {"Kontrola", FieldType::Long},
                            {"Text", FieldType::Alpha, 40},
                            {"Memo", FieldType::Memo, 10}},
                           1, 1);
    def.secondary.push_back(makeIndex(QStringLiteral("ixKontrola"), {1}));
    return def;
}

// A row whose fields all follow from its id and a round, so that a torn read shows.
Record stockRow(Table &t, int id, int round) {
    Record r = t.newRecord();
    r.setValue(0, id);
    r.setValue(1, id * 7 + round);
    r.setValue(2, QStringLiteral("řádek %1 kolo %2").arg(id).arg(round));
    r.setValue(3, QString(200 + (id % 5) * 100, QChar(u'a' + round % 26)));
    return r;
}

Bookmark keyOf(Table &t, int id) {
    Cursor c = t.cursor();
    return c.seek({id}) ? c.bookmark() : Bookmark();
}

class SharingTest : public TempDirTest {
protected:
    void SetUp() override {
        lock::setUserName(QStringLiteral("alice"));
        lock::setWaitMilliseconds(3000);
        auto t = Table::create(path("Sklad.DB"), stockDef());
        t->beginTransaction();
        for (int id = 1; id <= 300; ++id) {
            Record r = stockRow(*t, id, 0);
            t->insert(r);
        }
        t->commit();
    }
    void TearDown() override { lock::setWaitMilliseconds(10000); }
};

} // namespace

TEST_F(SharingTest, OpenLocksBetweenProcesses) {
    ChildProcess bob([&](const ChildProcess::Link &link) {
        lock::setUserName(QStringLiteral("bob"));
        {
            auto t = Table::open(path("Sklad.DB"));
            link.tell('o');
            link.await();
        }
        link.tell('c');
        link.await();
        const int code = engineErrorCode([&] { Table::open(path("Sklad.DB")); });
        return code == dbierr::TableBusy ? 0 : 1;
    });
    ASSERT_EQ(bob.await(), 'o');
    QString message, user;
    OpenOptions exclusive;
    exclusive.exclusive = true;
    EXPECT_EQ(engineErrorCode([&] { Table::open(path("Sklad.DB"), exclusive); }, &message, &user),
              dbierr::NeedExclusive);
    EXPECT_TRUE(message.contains(QLatin1String("bob"))) << message.toStdString();
    EXPECT_EQ(user, QStringLiteral("User: bob"));
    // Whole-table work needs the table to itself.
    EXPECT_EQ(engineErrorCode([&] { Table::deleteTable(path("Sklad.DB")); }), dbierr::TableBusy);
    EXPECT_EQ(engineErrorCode([&] { Table::create(path("Sklad.DB"), stockDef(), CreateMode::Replace); }),
              dbierr::TableBusy);
    {
        auto shared = Table::open(path("Sklad.DB"));
        EXPECT_EQ(engineErrorCode([&] { shared->pack(); }), dbierr::NeedExclusive);
        EXPECT_EQ(shared->recordCount(), 300);
    }
    bob.tell('x');
    ASSERT_EQ(bob.await(), 'c');
    auto mine = Table::open(path("Sklad.DB"), exclusive);
    EXPECT_TRUE(mine->exclusive());
    bob.tell('y');
    EXPECT_EQ(bob.wait(), 0); // its plain open was refused while the table was ours alone
    mine->pack();
    EXPECT_EQ(mine->recordCount(), 300);
}

TEST_F(SharingTest, RecordLockNamesItsHolderAndWritesRespectIt) {
    ChildProcess bob([&](const ChildProcess::Link &link) {
        lock::setUserName(QStringLiteral("bob"));
        auto t = Table::open(path("Sklad.DB"));
        int owner = 0;
        t->lockRecord(keyOf(*t, 5), &owner);
        link.tell('l');
        link.await();
        t->unlockRecord(keyOf(*t, 5), &owner);
        link.tell('u');
        link.await();
        return 0;
    });
    ASSERT_EQ(bob.await(), 'l');
    auto t = Table::open(path("Sklad.DB"));
    int editor = 0, other = 0;
    QString message, user;
    EXPECT_EQ(engineErrorCode([&] { t->lockRecord(keyOf(*t, 5), &editor); }, &message, &user),
              dbierr::Locked);
    EXPECT_TRUE(message.contains(QLatin1String("bob"))) << message.toStdString();
    EXPECT_EQ(user, QStringLiteral("User: bob")); // what the program's lock-holder lookup reads
    Record r = stockRow(*t, 5, 1);
    EXPECT_EQ(engineErrorCode([&] { t->update(keyOf(*t, 5), r); }), dbierr::Locked);
    EXPECT_EQ(engineErrorCode([&] { t->remove(keyOf(*t, 5)); }), dbierr::Locked);
    EXPECT_EQ(dump(*t).size(), 300);

    // Other records are free; two owners of one process conflict as "this session".
    t->lockRecord(keyOf(*t, 7), &editor);
    EXPECT_EQ(engineErrorCode([&] { t->lockRecord(keyOf(*t, 7), &other); }), dbierr::AlreadyLocked);
    Record seven = stockRow(*t, 7, 1);
    EXPECT_EQ(engineErrorCode([&] { t->update(keyOf(*t, 7), seven); }), dbierr::AlreadyLocked);
    t->update(keyOf(*t, 7), seven, &editor); // the holder writes
    t->unlockRecord(keyOf(*t, 7), &editor);

    bob.tell('x');
    ASSERT_EQ(bob.await(), 'u');
    t->lockRecord(keyOf(*t, 5), &editor);
    t->update(keyOf(*t, 5), r, &editor);
    t->unlockRecord(keyOf(*t, 5), &editor);
    bob.tell('y');
    EXPECT_EQ(bob.wait(), 0);
}

TEST_F(SharingTest, ChangedRecordsStayLockedUntilTheTransactionEnds) {
    auto t = Table::open(path("Sklad.DB"));
    int editor = 0;
    t->beginTransaction();
    t->lockRecord(keyOf(*t, 9), &editor);
    Record r = stockRow(*t, 9, 2);
    t->update(keyOf(*t, 9), r, &editor);
    t->unlockRecord(keyOf(*t, 9), &editor); // the dataset is done, the transaction is not
    ChildProcess bob([&](const ChildProcess::Link &link) {
        lock::setUserName(QStringLiteral("bob"));
        lock::setWaitMilliseconds(200);
        auto other = Table::open(path("Sklad.DB"));
        int owner = 0;
        const int during = engineErrorCode([&] { other->lockRecord(keyOf(*other, 9), &owner); });
        link.tell('1');
        link.await();
        other->refresh();
        other->lockRecord(keyOf(*other, 9), &owner);
        Record seen;
        other->fetch(keyOf(*other, 9), seen);
        return during == dbierr::Locked && seen.value(1).toInt() == 9 * 7 + 2 ? 0 : 1;
    });
    ASSERT_EQ(bob.await(), '1');
    t->commit();
    bob.tell('x');
    EXPECT_EQ(bob.wait(), 0);
}

// A record held for a transaction without a write is locked for other programs until the
// transaction ends, whether an owner of this program wrote it meanwhile (borrowing the lock) or
// nothing was written; outside a transaction there is nothing to hold it for.
TEST_F(SharingTest, AHeldRecordStaysLockedUntilItsTransactionEndsWrittenOrNot) {
    auto t = Table::open(path("Sklad.DB"));
    EXPECT_EQ(engineErrorCode([&] { t->holdRecord(keyOf(*t, 9)); }), err::NoTransaction);
    struct Case {
        const char *name;
        bool write, commit;
    };
    for (const Case &k : {Case{"written and committed", true, true}, Case{"committed unwritten", false, true},
                          Case{"rolled back unwritten", false, false}}) {
        t->beginTransaction();
        t->holdRecord(keyOf(*t, 9));
        t->holdRecord(keyOf(*t, 9)); // a second hold is a no-op
        ChildProcess bob([&](const ChildProcess::Link &link) {
            lock::setUserName(QStringLiteral("bob"));
            lock::setWaitMilliseconds(200);
            auto other = Table::open(path("Sklad.DB"));
            int owner = 0;
            const int during = engineErrorCode([&] { other->lockRecord(keyOf(*other, 9), &owner); });
            link.tell('1');
            link.await();
            other->refresh();
            const int after = engineErrorCode([&] { other->lockRecord(keyOf(*other, 9), &owner); });
            return during == dbierr::Locked && after == 0 ? 0 : 1;
        });
        ASSERT_EQ(bob.await(), '1') << k.name;
        if (k.write) {
            int editor = 0;
            t->lockRecord(keyOf(*t, 9), &editor); // borrowed from the transaction
            Record r = stockRow(*t, 9, 3);
            t->update(keyOf(*t, 9), r, &editor);
            t->unlockRecord(keyOf(*t, 9), &editor);
        }
        if (k.commit)
            t->commit();
        else
            t->rollback();
        bob.tell('x');
        EXPECT_EQ(bob.wait(), 0) << k.name;
    }
}

// A transaction that comes to hold many records of a table holds them all for other programs
// with one lock of the whole table's records: another program is refused any record of it, as
// it is refused a locked one (the holder named), until the transaction ends however it ends; a
// record that another owner of the holding program still edits then stays locked.
TEST_F(SharingTest, ATransactionHoldingManyRecordsHoldsTheWholeTableForOthersUntilItEnds) {
    const int many = 2 * TableSharing::kRecordsBeforeCover;
    auto t = Table::open(path("Sklad.DB"));
    const Bookmark held = keyOf(*t, 5), untouched = keyOf(*t, 200), edited = keyOf(*t, 250);
    lock::setWaitMilliseconds(200);
    for (const char end : {'c', 'r', 'k'}) {
        SCOPED_TRACE(end == 'c' ? "committed" : end == 'r' ? "rolled back" : "holder killed");
        ChildProcess carol([&](const ChildProcess::Link &link) {
            lock::setUserName(QStringLiteral("carol"));
            auto mine = Table::open(path("Sklad.DB"));
            mine->beginTransaction();
            for (int id = 1; id <= many; ++id) {
                Record r = stockRow(*mine, id, 4);
                mine->update(keyOf(*mine, id), r);
            }
            int editor = 0;
            mine->lockRecord(keyOf(*mine, 250), &editor);
            link.tell('h');
            if (link.await() == 'c')
                mine->commit();
            else
                mine->rollback();
            link.tell('e');
            link.await();
            return 0;
        });
        ASSERT_EQ(carol.await(), 'h');
        int owner = 0;
        for (const Bookmark &record : {held, untouched}) {
            QString message, user;
            EXPECT_EQ(engineErrorCode([&] { t->lockRecord(record, &owner); }, &message, &user),
                      dbierr::Locked);
            EXPECT_TRUE(message.contains(QLatin1String("carol"))) << message.toStdString();
            EXPECT_EQ(user, QStringLiteral("User: carol"));
        }
        if (end == 'k') {
            carol.kill();
            carol.wait();
        } else {
            carol.tell(end);
            ASSERT_EQ(carol.await(), 'e');
        }
        t->refresh();
        for (const Bookmark &record : {held, untouched}) {
            EXPECT_EQ(engineErrorCode([&] { t->lockRecord(record, &owner); }), 0);
            t->unlockRecord(record, &owner);
        }
        if (end != 'k') {
            EXPECT_EQ(engineErrorCode([&] { t->lockRecord(edited, &owner); }), dbierr::Locked);
            carol.tell('q');
            EXPECT_EQ(carol.wait(), 0);
        }
        Record r;
        ASSERT_TRUE(t->fetch(held, r));
        EXPECT_EQ(r.value(1).toInt(), 5 * 7 + (end == 'c' ? 4 : 0));
        if (end == 'c') { // the next case starts from the rows as they were
            t->beginTransaction();
            for (int id = 1; id <= many; ++id) {
                Record back = stockRow(*t, id, 0);
                t->update(keyOf(*t, id), back);
            }
            t->commit();
        }
    }
}

// While another program holds a record lock of the table, a transaction holding many of its
// records keeps locking them one by one: it works, the other program keeps its record and may
// lock the records the transaction does not hold, and sees its changes after the commit.
TEST_F(SharingTest, ARecordLockOfAnotherProgramKeepsATransactionOnRecordLocks) {
    const int many = 2 * TableSharing::kRecordsBeforeCover;
    ChildProcess bob([&](const ChildProcess::Link &link) {
        lock::setUserName(QStringLiteral("bob"));
        lock::setWaitMilliseconds(200);
        auto other = Table::open(path("Sklad.DB"));
        int owner = 0, second = 0;
        other->lockRecord(keyOf(*other, 250), &owner);
        link.tell('l');
        link.await();
        const int free = engineErrorCode([&] { other->lockRecord(keyOf(*other, 200), &second); });
        const int held = engineErrorCode([&] { other->lockRecord(keyOf(*other, 5), &second); });
        link.tell('1');
        link.await();
        other->refresh();
        const int after = engineErrorCode([&] { other->lockRecord(keyOf(*other, 5), &second); });
        Record seen;
        other->fetch(keyOf(*other, 5), seen);
        return free == 0 && held == dbierr::Locked && after == 0 && seen.value(1).toInt() == 5 * 7 + 6 ? 0
                                                                                                       : 1;
    });
    ASSERT_EQ(bob.await(), 'l');
    auto t = Table::open(path("Sklad.DB"));
    t->beginTransaction();
    for (int id = 1; id <= many; ++id) {
        Record r = stockRow(*t, id, 6);
        t->update(keyOf(*t, id), r);
    }
    EXPECT_EQ(engineErrorCode([&] { t->update(keyOf(*t, 250), stockRow(*t, 250, 6)); }), dbierr::Locked);
    bob.tell('g');
    ASSERT_EQ(bob.await(), '1');
    t->commit();
    bob.tell('x');
    EXPECT_EQ(bob.wait(), 0);
}

// A table held exclusively locks its records among the owners of this program alone (no
// other program can open it); those locks keep their rules: one holder at a time, the holder
// writes, a record changed in a transaction is lent to the next owner that edits it.
TEST_F(SharingTest, RecordsOfAnExclusiveTableLockAmongTheOwnersOfThisProgram) {
    OpenOptions exclusive;
    exclusive.exclusive = true;
    auto t = Table::open(path("Sklad.DB"), exclusive);
    int editor = 0, other = 0;
    for (const bool transakce : {false, true}) {
        SCOPED_TRACE(transakce ? "in a transaction" : "alone");
        if (transakce)
            t->beginTransaction();
        t->lockRecord(keyOf(*t, 7), &editor);
        EXPECT_EQ(engineErrorCode([&] { t->lockRecord(keyOf(*t, 7), &other); }), dbierr::AlreadyLocked);
        Record seven = stockRow(*t, 7, transakce ? 2 : 1);
        EXPECT_EQ(engineErrorCode([&] { t->update(keyOf(*t, 7), seven); }), dbierr::AlreadyLocked);
        t->update(keyOf(*t, 7), seven, &editor);
        t->unlockRecord(keyOf(*t, 7), &editor);
        // Another owner takes it now (in a transaction it borrows the transaction's lock).
        t->lockRecord(keyOf(*t, 7), &other);
        EXPECT_EQ(engineErrorCode([&] { t->lockRecord(keyOf(*t, 7), &editor); }), dbierr::AlreadyLocked);
        t->unlockRecord(keyOf(*t, 7), &other);
        if (transakce)
            t->commit();
        Record r;
        ASSERT_TRUE(t->fetch(keyOf(*t, 7), r));
        EXPECT_EQ(r.value(1).toInt(), 7 * 7 + (transakce ? 2 : 1));
    }
}

TEST_F(SharingTest, ReadersNeverMixTwoStatesOfTheFiles) {
    // Bob rewrites the table in rounds: every row changes, rows come and go, blocks split and
    // merge. Our view, with a cache too small to hold the table, keeps reading meanwhile.
    ChildProcess bob([&](const ChildProcess::Link &link) {
        auto t = Table::open(path("Sklad.DB"));
        link.tell('s');
        for (int round = 1; round <= 12; ++round) {
            t->beginTransaction();
            for (int id = 1; id <= 300; ++id) {
                Record r = stockRow(*t, id, round);
                t->update(keyOf(*t, id), r);
            }
            for (int id = 1000 + round * 40; id < 1000 + round * 40 + 40; ++id) {
                Record r = stockRow(*t, id, round);
                t->insert(r);
            }
            if (round > 1)
                for (int id = 1000 + (round - 1) * 40; id < 1000 + round * 40; id += 2)
                    t->remove(keyOf(*t, id));
            t->commit();
        }
        return 0;
    });
    ASSERT_EQ(bob.await(), 's');
    OpenOptions small;
    small.cacheBytes = 16 * 1024;
    auto t = Table::open(path("Sklad.DB"), small);
    int scans = 0, refusedMemos = 0;
    do {
        for (const QString &index : {QString(), QStringLiteral("ixKontrola")}) {
            Cursor c = t->cursor(index);
            qint64 previous = -1;
            for (bool ok = c.first(); ok; ok = c.next()) {
                const RecordView v = c.view();
                const int id = v.value(0).toInt();
                const int check = v.value(1).toInt();
                const int round = check - id * 7;
                ASSERT_TRUE(round >= 0 && round <= 12) << id << " " << check;
                ASSERT_EQ(v.value(2).toString(), QStringLiteral("řádek %1 kolo %2").arg(id).arg(round));
                // The memo lies in other pages: read after a commit elsewhere, it is the record's
                // own or refused, never another round's.
                try {
                    ASSERT_EQ(v.value(3).toString(), QString(200 + (id % 5) * 100, QChar(u'a' + round % 26)));
                } catch (const EDBEngineError &e) {
                    ASSERT_EQ(e.ErrorCode(), err::RecordChanged) << e.Message().toStdString();
                    ++refusedMemos;
                }
                const qint64 order = index.isEmpty() ? id : check;
                ASSERT_GE(order, previous);
                previous = order;
            }
        }
        ++scans;
    } while (bob.running() || scans < 3);
    EXPECT_EQ(bob.wait(), 0);
    t->refresh();
    QStringList rows = dump(*t);
    ASSERT_EQ(rows.size(), 300 + 40 + 11 * 20);
    EXPECT_TRUE(rows.first().startsWith(QLatin1String("1|19|"))) << rows.first().toStdString(); // round 12
}

TEST_F(SharingTest, OneWriterAtATimeAndTheNextSeesTheFirstOnesRows) {
    auto t = Table::open(path("Sklad.DB"));
    t->beginTransaction();
    Record r = stockRow(*t, 5000, 0);
    t->insert(r);
    ChildProcess bob([&](const ChildProcess::Link &link) {
        lock::setWaitMilliseconds(100);
        auto other = Table::open(path("Sklad.DB"));
        Record mine = stockRow(*other, 6000, 0);
        const int busy = engineErrorCode([&] { other->insert(mine); });
        link.tell('1');
        link.await();
        lock::setWaitMilliseconds(5000);
        other->insert(mine); // its view is brought up to date before the write
        Record dup = stockRow(*other, 5000, 0);
        const int dupCode = engineErrorCode([&] { other->insert(dup); });
        return busy == dbierr::TableBusy && dupCode == dbierr::KeyViol && other->recordCount() == 302 ? 0 : 1;
    });
    ASSERT_EQ(bob.await(), '1');
    t->commit();
    bob.tell('x');
    EXPECT_EQ(bob.wait(), 0);
    t->refresh();
    EXPECT_EQ(t->recordCount(), 302);
}

// Two programs whose transactions write the same two tables in opposite orders, started
// together many times: each holds the table the other waits for. The wait cannot end but by its
// limit, so one of them gives up at once naming the other, which then goes on; every row told
// saved is there.
TEST_F(SharingTest, TwoWritersTakingTwoTablesInOppositeOrdersNeverWaitEachOtherOut) {
    constexpr int kRounds = 8;
    constexpr int kLimitMs = 4000;
    Table::create(path("Druhy.DB"), stockDef());
    // One round of a program: its first table written, the other program's first write awaited
    // (ready), then its second table; 'o' saved, 'r' refused naming `other`, 's' either of them
    // only after half the limit, 'e' anything else.
    const auto round = [](Table &first, Table &second, int id, const QString &other,
                          const std::function<void()> &ready) {
        TransactionGroup group;
        group.add(first);
        group.add(second);
        Record one = stockRow(first, id, 1), two = stockRow(second, id, 1);
        first.insert(one);
        ready();
        const auto start = std::chrono::steady_clock::now();
        QString message, holder;
        const int code = engineErrorCode(
            [&] {
                second.insert(two);
                group.commit();
            },
            &message, &holder);
        const bool fast = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kLimitMs / 2);
        if (code == 0)
            return fast ? 'o' : 's';
        if (code == dbierr::TableBusy && holder.contains(other))
            return fast ? 'r' : 's';
        return 'e';
    };
    ChildProcess bob([&](const ChildProcess::Link &link) {
        lock::setUserName(QStringLiteral("bob"));
        lock::setWaitMilliseconds(kLimitMs);
        auto druhy = Table::open(path("Druhy.DB"));
        auto sklad = Table::open(path("Sklad.DB"));
        for (int n = 0; n < kRounds; ++n) {
            if (link.await() != 'g')
                return 1;
            link.tell(round(*druhy, *sklad, 20000 + n, QStringLiteral("alice"), [&] {
                link.tell('h');
                link.await();
            }));
        }
        return 0;
    });
    lock::setWaitMilliseconds(kLimitMs);
    auto sklad = Table::open(path("Sklad.DB"));
    auto druhy = Table::open(path("Druhy.DB"));
    int saved = 0;
    for (int n = 0; n < kRounds; ++n) {
        bob.tell('g');
        const char mine = round(*sklad, *druhy, 10000 + n, QStringLiteral("bob"), [&] {
            ASSERT_EQ(bob.await(), 'h');
            bob.tell('g');
        });
        const char his = bob.await();
        ASSERT_TRUE((mine == 'o' || mine == 'r') && (his == 'o' || his == 'r'))
            << "round " << n << ": alice " << mine << ", bob " << his;
        EXPECT_TRUE(mine == 'o' || his == 'o') << "round " << n << ": both refused";
        saved += (mine == 'o') + (his == 'o');
    }
    EXPECT_EQ(bob.wait(), 0);
    sklad->refresh();
    druhy->refresh();
    EXPECT_EQ(sklad->recordCount(), 300 + saved);
    EXPECT_EQ(druhy->recordCount(), saved);
}

// A transaction takes a table's write lock before it writes anything: other programs' writes
// wait for its end as for a written table's, and a table so taken but left unchanged writes
// nothing at the commit (its file stays byte for byte) and lets go of the lock with the others.
TEST_F(SharingTest, ATableTakenForWritingIsHeldToTheEndAndLeftUnchangedWritesNothing) {
    Table::create(path("Druhy.DB"), stockDef());
    const auto bytes = [&] {
        QFile f(path("Druhy.DB"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ChildProcess bob([&](const ChildProcess::Link &link) {
        lock::setUserName(QStringLiteral("bob"));
        lock::setWaitMilliseconds(100);
        auto druhy = Table::open(path("Druhy.DB"));
        for (char c = link.await(); c == 'w'; c = link.await()) {
            Record r = stockRow(*druhy, 1, 0);
            const int code = engineErrorCode([&] { druhy->insert(r); });
            if (code == 0)
                druhy->remove(keyOf(*druhy, 1));
            link.tell(code == 0 ? 'o' : code == dbierr::TableBusy ? 'b' : 'e');
        }
        return 0;
    });
    auto sklad = Table::open(path("Sklad.DB"));
    auto druhy = Table::open(path("Druhy.DB"));
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        const QByteArray before = bytes();
        {
            TransactionGroup group;
            group.add(*sklad);
            group.add(*druhy);
            druhy->takeWriteLock();
            Record r = stockRow(*sklad, 7000 + commit, 0);
            sklad->insert(r);
            bob.tell('w');
            EXPECT_EQ(bob.await(), 'b');
            if (commit)
                group.commit();
            else
                group.rollback();
        }
        EXPECT_TRUE(bytes() == before) << "the unchanged table was written";
        bob.tell('w');
        EXPECT_EQ(bob.await(), 'o');
    }
    bob.tell('x');
    EXPECT_EQ(bob.wait(), 0);
    EXPECT_EQ(sklad->recordCount(), 301);
}

TEST_F(SharingTest, AKilledWritersTransactionIsRolledBackByTheNextProcess) {
    const QStringList before = [&] {
        auto t = Table::open(path("Sklad.DB"));
        return dump(*t);
    }();
    auto reader = Table::open(path("Sklad.DB"));
    ChildProcess bob([&](const ChildProcess::Link &link) {
        OpenOptions small;
        small.cacheBytes = 16 * 1024; // the changes reach the files before the commit
        auto t = Table::open(path("Sklad.DB"), small);
        t->beginTransaction();
        for (int id = 1; id <= 300; ++id) {
            Record r = stockRow(*t, id, 5);
            t->update(keyOf(*t, id), r);
        }
        link.tell('w');
        link.await();
        return 0;
    });
    ASSERT_EQ(bob.await(), 'w');
    EXPECT_GT(QFile(path("Sklad.DB-journal")).size(), 0);
    // While the writer lives, its journal is its own: nobody rolls it back, readers wait.
    lock::setWaitMilliseconds(200);
    EXPECT_EQ(engineErrorCode([&] { Table::open(path("Sklad.DB")); }), dbierr::TableBusy);
    EXPECT_EQ(engineErrorCode([&] { reader->refresh(); }), dbierr::TableBusy);
    bob.kill();
    bob.wait();
    lock::setWaitMilliseconds(3000);
    reader->refresh(); // finds the dead writer's journal and rolls it back
    EXPECT_EQ(dump(*reader), before);
    auto again = Table::open(path("Sklad.DB"));
    EXPECT_EQ(dump(*again), before);
    EXPECT_EQ(QFile(path("Sklad.DB-journal")).size(), 0);
}

TEST_F(SharingTest, StaleLockFilesGoLiveOnesStay) {
    const QString lck = path("PDOXUSRS.LCK");
    // Left over by a program that ended: nobody holds it.
    writeFile(lck, QByteArray("zbytek"));
    EXPECT_FALSE(lock::isHeld(lck));
    EXPECT_TRUE(lock::removeIfStale(lck));
    EXPECT_FALSE(QFile::exists(lck));

    ChildProcess bob([&](const ChildProcess::Link &link) {
        lock::setUserName(QStringLiteral("bob"));
        auto t = Table::open(path("Sklad.DB"));
        link.tell('o');
        link.await();
        return 0;
    });
    ASSERT_EQ(bob.await(), 'o');
    EXPECT_TRUE(lock::isHeld(lck));
    EXPECT_FALSE(lock::removeIfStale(lck));
    EXPECT_TRUE(QFile::exists(lck));
    {
        // Its users: the live station and this process, once it uses the folder too.
        auto t = Table::open(path("Sklad.DB"));
        QStringList users = lock::LockFile::open(lck)->users();
        users.sort();
        EXPECT_EQ(users, QStringList({QStringLiteral("alice"), QStringLiteral("bob")}));
    }
    bob.kill();
    bob.wait();
    EXPECT_FALSE(lock::isHeld(lck)); // the kernel dropped the killed program's locks
    EXPECT_TRUE(lock::removeIfStale(lck));
    EXPECT_FALSE(QFile::exists(lck));
}

TEST_F(SharingTest, AFileReplacedDeletedOrCutShortUnderAWriterIsNotWrittenInto) {
    struct Case {
        const char *what;
        std::function<void(const QString &)> act;
        const char *message;
    };
    const std::vector<Case> cases{
        {"replaced",
         [](const QString &p) {
             QFile::copy(p, p + QStringLiteral(".x"));
             ::rename(QFile::encodeName(p + QStringLiteral(".x")).constData(),
                      QFile::encodeName(p).constData());
         },
         "smazán nebo nahrazen"},
        {"deleted", [](const QString &p) { QFile::remove(p); }, "smazán nebo nahrazen"},
        {"cut short", [](const QString &p) { QFile::resize(p, QFileInfo(p).size() - 1024); }, "zkrácen"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString db = path(QStringLiteral("Kopie%1.DB").arg(++n));
        QFile::copy(path("Sklad.DB"), db);
        QFile::copy(path("Sklad.MB"), path(QStringLiteral("Kopie%1.MB").arg(n)));
        auto t = Table::open(db);
        Record first = stockRow(*t, 1000, 1);
        t->insert(first);
        c.act(db);
        const QByteArray theirs = readFile(db);
        Record second = stockRow(*t, 301, 1);
        QString message;
        EXPECT_EQ(engineErrorCode([&] { t->insert(second); }, &message), err::WriteFailure);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_EQ(readFile(db), theirs) << "nothing written into the file now at the path";
        t.reset();
    }
}

TEST_F(SharingTest, AFileChangedWhileACommitWritesItsPagesRefusesTheCommit) {
    // The change comes after the commit's pages are written, while they are synced, before the
    // commit mark: the save in flight is not reported as done, and the one after it is refused
    // too.
    struct Case {
        const char *what;
        const char *file;
        std::function<void(const QString &)> act;
        const char *message;
    };
    const std::vector<Case> cases{
        {"deleted", "DB", [](const QString &p) { QFile::remove(p); }, "smazán nebo nahrazen"},
        {"cut to nothing", "DB", [](const QString &p) { QFile::resize(p, 0); }, "zkrácen"},
        {"cut to half", "DB", [](const QString &p) { QFile::resize(p, QFileInfo(p).size() / 2); }, "zkrácen"},
        {"blobs deleted", "MB", [](const QString &p) { QFile::remove(p); }, "smazán nebo nahrazen"},
        {"blobs cut to half", "MB", [](const QString &p) { QFile::resize(p, QFileInfo(p).size() / 2); },
         "zkrácen"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString db = path(QStringLiteral("Let%1.DB").arg(++n));
        QFile::copy(path("Sklad.DB"), db);
        QFile::copy(path("Sklad.MB"), path(QStringLiteral("Let%1.MB").arg(n)));
        const QString target = db.chopped(2) + QLatin1String(c.file);
        FaultyFileSystem disk;
        bool acted = false;
        disk.before = [&](const QString &op) {
            if (!acted && op == QStringLiteral("sync ") + target) {
                acted = true;
                c.act(target);
            }
        };
        OpenOptions o;
        o.fileSystem = &disk;
        auto t = Table::open(db, o);
        Record row = stockRow(*t, 1001, 1);
        QString message;
        EXPECT_EQ(engineErrorCode([&] { t->insert(row); }, &message), err::WriteFailure);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_TRUE(message.contains(QFileInfo(target).fileName())) << message.toStdString();
        EXPECT_TRUE(acted);
        // The next save: refused as well (the table itself may be unusable now, when the
        // rollback could not put the cut file back), naming the table's file.
        try {
            Record next = stockRow(*t, 1002, 2);
            t->insert(next);
            ADD_FAILURE() << "a save after the change reported as done";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QFileInfo(db).completeBaseName() + u'.'))
                << e.Message().toStdString();
        }
        t.reset();
    }
}

TEST_F(SharingTest, AFileCutShortJustBeforeACommitsLastPageWriteRefusesTheCommit) {
    // The last page written must not lengthen the cut file again and so hide the pages lost
    // below it.
    struct Case {
        const char *what;
        const char *file;
        std::function<void(const QString &)> act;
    };
    const std::vector<Case> cases{
        {"table cut to nothing", "DB", [](const QString &p) { QFile::resize(p, 0); }},
        {"table cut to half", "DB", [](const QString &p) { QFile::resize(p, QFileInfo(p).size() / 2); }},
        {"blobs cut to nothing", "MB", [](const QString &p) { QFile::resize(p, 0); }},
        {"blobs cut to half", "MB", [](const QString &p) { QFile::resize(p, QFileInfo(p).size() / 2); }},
    };
    int n = 0;
    const auto copy = [&] {
        const QString db = path(QStringLiteral("Rez%1.DB").arg(++n));
        QFile::copy(path("Sklad.DB"), db);
        QFile::copy(path("Sklad.MB"), path(QStringLiteral("Rez%1.MB").arg(n)));
        return db;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The same save on a copy tells how many pages of the file the commit writes.
        int writes = 0;
        {
            const QString db = copy();
            const QString target = db.chopped(2) + QLatin1String(c.file);
            FaultyFileSystem disk;
            disk.before = [&](const QString &op) { writes += op == QStringLiteral("write ") + target; };
            OpenOptions o;
            o.fileSystem = &disk;
            auto t = Table::open(db, o);
            Record row = stockRow(*t, 1001, 1);
            t->insert(row);
        }
        ASSERT_GE(writes, 2);
        const QString db = copy();
        const QString target = db.chopped(2) + QLatin1String(c.file);
        FaultyFileSystem disk;
        int seen = 0;
        disk.before = [&](const QString &op) {
            if (op == QStringLiteral("write ") + target && ++seen == writes)
                c.act(target);
        };
        OpenOptions o;
        o.fileSystem = &disk;
        auto t = Table::open(db, o);
        Record row = stockRow(*t, 1001, 1);
        QString message;
        EXPECT_EQ(engineErrorCode([&] { t->insert(row); }, &message), err::WriteFailure);
        EXPECT_TRUE(message.contains(QStringLiteral("zkrácen"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QFileInfo(target).fileName())) << message.toStdString();
        EXPECT_GE(seen, writes); // the cut happened (the rollback writes the old pages back after it)
        t.reset();
    }
}

TEST_F(SharingTest, AFileChangedAtAnyMomentOfASaveLetsAtMostThatSavePass) {
    // Another program deletes, cuts or garbles a file of the table just before any one file
    // operation of a save, alone or with a second table: that save may still be reported as
    // done, the next one never (a garbled header that the save wrote over does no harm). Left
    // out is the one moment no check can see, as the other program takes no locks: after the
    // last check of a file and before the first page written into it, which lengthens a cut
    // file over what was lost.
    struct Case {
        const char *what;
        const char *file;
        std::function<void(const QString &)> act;
        bool garbles;
    };
    const auto garble = [](const QString &p) {
        QFile f(p);
        if (f.open(QIODevice::ReadWrite))
            f.write(QByteArray(0x60, '\x5A'));
    };
    const std::vector<Case> cases{
        {"deleted", "DB", [](const QString &p) { QFile::remove(p); }, false},
        {"cut to nothing", "DB", [](const QString &p) { QFile::resize(p, 0); }, false},
        {"cut to half", "DB", [](const QString &p) { QFile::resize(p, QFileInfo(p).size() / 2); }, false},
        {"header garbled", "DB", garble, true},
        {"blobs deleted", "MB", [](const QString &p) { QFile::remove(p); }, false},
        {"blobs cut to nothing", "MB", [](const QString &p) { QFile::resize(p, 0); }, false},
        {"blobs cut to half", "MB", [](const QString &p) { QFile::resize(p, QFileInfo(p).size() / 2); },
         false},
        {"blobs header garbled", "MB", garble, true},
    };
    int n = 0;
    const auto copy = [&](const QString &name) {
        const QString db = path(QStringLiteral("%1%2.DB").arg(name).arg(++n));
        QFile::copy(path("Sklad.DB"), db);
        QFile::copy(path("Sklad.MB"), db.chopped(2) + QStringLiteral("MB"));
        return db;
    };
    for (const bool grouped : {false, true}) {
        // One save: a row of the table, and with `grouped` a row of a second table in one
        // transaction.
        const auto save = [&](Table &t, Table *other, int id) {
            Record row = stockRow(t, id, 1);
            if (!other) {
                t.insert(row);
                return;
            }
            TransactionGroup group;
            group.add(t);
            group.add(*other);
            t.insert(row);
            Record second = stockRow(*other, id, 1);
            other->insert(second);
            group.commit();
        };
        for (const Case &c : cases) {
            for (int at = 1;; ++at) {
                const std::string where = QStringLiteral("%1%2 before operation %3")
                                              .arg(QLatin1String(c.what), grouped ? u", grouped" : u"")
                                              .arg(at)
                                              .toStdString();
                const QString db = copy(QStringLiteral("Zmena"));
                const QString target = db.chopped(2) + QLatin1String(c.file);
                FaultyFileSystem disk;
                int seen = -1; // counting from the save on
                bool written = false, unseeable = false;
                disk.before = [&](const QString &op) {
                    const bool write = op == QStringLiteral("write ") + target;
                    if (seen >= 0 && ++seen == at) {
                        unseeable = write && !written;
                        c.act(target);
                    }
                    written = written || (seen >= 0 && write);
                };
                OpenOptions o;
                o.fileSystem = &disk;
                auto t = Table::open(db, o);
                auto other = Table::open(copy(QStringLiteral("Druhy")), o);
                seen = 0;
                bool first = true, second = true;
                try {
                    save(*t, grouped ? other.get() : nullptr, 1001);
                } catch (const EDatabaseError &) {
                    first = false;
                }
                if (seen < at) {
                    EXPECT_GT(at, 10) << where;
                    break; // the save had fewer operations: every moment was tried
                }
                try {
                    save(*t, grouped ? other.get() : nullptr, 1002);
                } catch (const EDatabaseError &) {
                    second = false;
                }
                t.reset();
                other.reset();
                const auto removeCopies = qScopeGuard([&] {
                    for (const QString &name :
                         QDir(dir.path()).entryList({QStringLiteral("Zmena*"), QStringLiteral("Druhy*")}))
                        QFile::remove(path(name));
                });
                if (unseeable)
                    continue;
                if (!c.garbles || !second) {
                    EXPECT_FALSE(second) << where << ": a save after the change reported as done";
                    continue;
                }
                // Written over: every save reported is in the files.
                try {
                    auto check = Table::open(db);
                    EXPECT_EQ(keyOf(*check, 1001).isEmpty(), !first) << where;
                    EXPECT_FALSE(keyOf(*check, 1002).isEmpty()) << where;
                } catch (const EDatabaseError &e) {
                    ADD_FAILURE() << where << ": saves reported as done, then " << e.Message().toStdString();
                }
            }
        }
    }
}

TEST_F(SharingTest, ALockFileThatCannotBeOpenedIsReportedNotIgnored) {
    // Not a read-only medium: the table must not silently be read without locks.
    ASSERT_FALSE(QFile::exists(path("PDOXUSRS.LCK")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("PDOXUSRS.LCK")));
    QString message;
    EXPECT_EQ(engineErrorCode([&] { Table::open(path("Sklad.DB")); }, &message), err::LockFileError);
    EXPECT_TRUE(message.contains(QStringLiteral("PDOXUSRS.LCK"))) << message.toStdString();
}

TEST_F(SharingTest, ALockFileDeletedByHandIsOpenedAgainWhenALockIsTaken) {
    auto t = Table::open(path("Sklad.DB"));
    ASSERT_TRUE(QFile::remove(path("PDOXUSRS.LCK")));
    // A station started after the deletion makes a new lock file and locks a record in it.
    ChildProcess bob([&](const ChildProcess::Link &link) {
        lock::setUserName(QStringLiteral("bob"));
        auto mine = Table::open(path("Sklad.DB"));
        mine->lockRecord(keyOf(*mine, 5), &link);
        link.tell('l');
        link.await();
        return 0;
    });
    ASSERT_EQ(bob.await(), 'l');
    QString holder;
    EXPECT_EQ(engineErrorCode([&] { t->lockRecord(keyOf(*t, 5), this); }, nullptr, &holder), dbierr::Locked);
    EXPECT_EQ(holder, QStringLiteral("User: bob"));
    bob.tell('q');
    EXPECT_EQ(bob.wait(), 0);
}
