// A transaction over several tables in two folders (as over two databases): committed all at
// once (a crash at any write or sync leaves every table old or every table new, also when the
// folders are next reached under another path), rolled back all at once, also after a failed
// write in the middle; the commit marks reach the disk; no super-journal stays behind. The
// group journal's way is tested on its own (GroupJournalTest); with a small cache the tables
// spill and these tests take the super-journal's way.

#include "TestSupport.h"

#include "platform/paradox/TransactionGroup.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <cerrno>

#include <map>

using namespace px;
using namespace pxtest;

namespace {

void addDocument(Table &head, Table &total, int number) {
    Record h = head.newRecord();
    h.setValue(0, number);
    h.setValue(1, QStringLiteral("doklad %1").arg(number));
    h.setValue(2, QString(300 + number, u'p'));
    head.insert(h);
    Cursor c = total.cursor();
    ASSERT_TRUE(c.seek({QStringLiteral("PP")}));
    Record t = c.record();
    t.setValue(1, t.value(1).toDouble() + number);
    total.update(c.bookmark(), t);
}

// The head table lies in root/C, the totals in root/L.
QString headPath(const QString &root) {
    return root + QStringLiteral("/C/Hlava.DB");
}
QString totalPath(const QString &root) {
    return root + QStringLiteral("/L/Soucty.DB");
}

QStringList state(const QString &root, vfs::FileSystem *fs = nullptr) {
    OpenOptions o;
    o.fileSystem = fs;
    auto head = Table::open(headPath(root), o);
    auto total = Table::open(totalPath(root), o);
    return dump(*head) + dump(*head, QStringLiteral("ixText")) + dump(*total);
}

class TransactionGroupTest : public TempDirTest {
protected:
    void SetUp() override {
        QDir(dir.path()).mkpath(QStringLiteral("C"));
        QDir(dir.path()).mkpath(QStringLiteral("L"));
        auto head = Table::create(headPath(dir.path()), documentHeadDef());
        auto total = Table::create(totalPath(dir.path()), documentTotalDef());
        fillDocumentTables(*head, *total);
        head.reset();
        total.reset();
        for (const QString &name : files())
            original[name] = readFile(path(name));
        oldState = state(dir.path());
    }
    // Every file of both folders ("C/Hlava.DB").
    QStringList files() const {
        QStringList out;
        for (const QString &sub : {QStringLiteral("C"), QStringLiteral("L")})
            for (const QString &name : QDir(path(sub)).entryList(QDir::Files))
                out << sub + u'/' + name;
        return out;
    }
    // Journals with content and super-journals: what a finished transaction must not leave.
    QStringList leftovers() const {
        QStringList out;
        for (const QString &name : files())
            if (name.contains(QLatin1String("-mj")) ||
                (name.endsWith(QLatin1String("-journal")) && !readFile(path(name)).isEmpty()))
                out << name;
        return out;
    }
    void restore() { restoreFiles(dir.path(), files(), original); }
    // Documents 100..119 in one transaction of both tables, the folders reached through `root`.
    void run(vfs::FileSystem *fs, qint64 cache = 32 * 1024 * 1024, QString root = QString(),
             int documents = 20) {
        if (root.isEmpty())
            root = dir.path();
        OpenOptions o;
        o.fileSystem = fs;
        o.cacheBytes = cache;
        auto head = Table::open(headPath(root), o);
        auto total = Table::open(totalPath(root), o);
        TransactionGroup group;
        group.add(*head);
        group.add(*total);
        for (int n = 100; n < 100 + documents; ++n)
            addDocument(*head, *total, n);
        group.commit();
    }
    // Enough documents for the smallest cache to write pages before the commit (a spill): the
    // commit then takes the super-journal's way.
    void runSpilled(vfs::FileSystem *fs) { run(fs, 16 * 1024, QString(), 400); }

    std::map<QString, QByteArray> original;
    QStringList oldState;
};

} // namespace

TEST_F(TransactionGroupTest, CrashAtAnyWriteOrSyncLeavesBothTablesOldOrBothNewUnderAnyPath) {
    restore();
    run(nullptr);
    const QStringList newState = state(dir.path());
    ASSERT_NE(newState, oldState);
    // The crashing station reaches the folders through a symbolic link that the recovering
    // one does not have (another mount point, a moved folder).
    const QString link = path(QStringLiteral("station"));
    for (const bool syncs : {false, true}) {
        bool sawOld = false;
        for (int failAt = 1;; ++failAt) {
            restore();
            ASSERT_TRUE(QFile::link(dir.path(), link));
            FaultyFileSystem faulty;
            (syncs ? faulty.failSync : faulty.failWrite) = failAt;
            bool committed = false;
            try {
                run(&faulty, 16 * 1024, link); // small cache: pages reach the files before the commit
                committed = true;
            } catch (const EDBEngineError &) {
            }
            ASSERT_TRUE(QFile::remove(link));
            FaultyFileSystem restarted;
            const QStringList now = state(dir.path(), &restarted);
            EXPECT_EQ(leftovers(), QStringList()) << (syncs ? "sync " : "write ") << failAt;
            if (committed) {
                // Also when the failure came after the moment of commit: the journals left
                // behind name a super-journal that is gone and are discarded.
                EXPECT_EQ(now, newState) << (syncs ? "sync " : "write ") << failAt;
                break;
            }
            // Crashed: the next opening brings both tables back, whichever opens first.
            EXPECT_EQ(now, oldState) << (syncs ? "sync " : "write ") << failAt;
            sawOld = true;
            ASSERT_LT(failAt, 3000);
        }
        EXPECT_TRUE(sawOld);
    }
}

TEST_F(TransactionGroupTest, ASpilledTransactionCrashingAnywhereLeavesBothTablesOldOrBothNew) {
    // The super-journal's way: every table wrote pages before the commit. A crash at every
    // n-th write or sync (the run is long) leaves the tables old or new together.
    restore();
    runSpilled(nullptr);
    const QStringList newState = state(dir.path());
    int writes = 0, syncs = 0;
    {
        restore();
        FaultyFileSystem counting;
        runSpilled(&counting);
        writes = counting.writes;
        syncs = counting.syncs;
        ASSERT_TRUE(counting.log.indexOf(QRegularExpression(QStringLiteral("remove .*-mj.*"))) >= 0);
    }
    for (const bool failSyncs : {false, true}) {
        const int total = failSyncs ? syncs : writes;
        for (int failAt = 1; failAt <= total; failAt += std::max(1, total / 60)) {
            restore();
            const bool committed =
                runUntilCrash(failSyncs, failAt, [&](vfs::FileSystem *fs) { runSpilled(fs); });
            FaultyFileSystem restarted;
            const QStringList now = state(dir.path(), &restarted);
            EXPECT_EQ(leftovers(), QStringList()) << (failSyncs ? "sync " : "write ") << failAt;
            EXPECT_EQ(now, committed ? newState : oldState) << (failSyncs ? "sync " : "write ") << failAt;
        }
    }
}

TEST_F(TransactionGroupTest, RollbackRestoresRowsBlobsAndIndexesOfEveryTable) {
    auto head = Table::open(headPath(dir.path()));
    auto total = Table::open(totalPath(dir.path()));
    {
        TransactionGroup group;
        group.add(*head);
        group.add(*total);
        for (int n = 100; n < 110; ++n)
            addDocument(*head, *total, n);
        Cursor c = head->cursor();
        ASSERT_TRUE(c.seek({3}));
        head->remove(c.bookmark());
        EXPECT_EQ(head->recordCount(), 49); // seen at once by this process
        group.rollback();
        EXPECT_FALSE(head->inTransaction());
    }
    EXPECT_EQ(dump(*head) + dump(*head, QStringLiteral("ixText")) + dump(*total), oldState);

    // Leaving the group's scope without a commit rolls back too.
    {
        TransactionGroup group;
        group.add(*head);
        group.add(*total);
        addDocument(*head, *total, 500);
    }
    EXPECT_EQ(dump(*head) + dump(*head, QStringLiteral("ixText")) + dump(*total), oldState);
}

TEST_F(TransactionGroupTest, AFailedWriteInTheMiddleDoomsTheWholeTransaction) {
    // The header table writes early (a small cache) on a disk that fails once, in the middle of
    // the documents or at the commit; the process goes on.
    // The header table on the given disk with a small cache, both tables in one group.
    std::unique_ptr<Table> head, total;
    const auto open = [&](FaultyFileSystem &disk, TransactionGroup &group) {
        restore();
        OpenOptions o;
        o.cacheBytes = 16 * 1024;
        o.fileSystem = &disk;
        head = Table::open(headPath(dir.path()), o);
        total = Table::open(totalPath(dir.path()));
        group.add(*head);
        group.add(*total);
    };
    int writes = 0;
    {
        FaultyFileSystem counting;
        TransactionGroup group;
        open(counting, group);
        const int before = counting.writes;
        for (int n = 100; n < 160; ++n)
            addDocument(*head, *total, n);
        group.commit();
        writes = counting.writes - before - 3; // the last ones come after the moment of commit
        head.reset();
        total.reset();
    }
    ASSERT_GT(writes, 12);
    for (int failAt = 1; failAt < writes; failAt += writes / 6) {
        FaultyFileSystem faulty;
        faulty.stopAfterFailure = false;
        TransactionGroup group;
        open(faulty, group);
        faulty.failWrite = faulty.writes + failAt;
        bool failed = false;
        for (int n = 100; n < 160 && !failed; ++n) {
            try {
                addDocument(*head, *total, n);
            } catch (const EDBEngineError &) {
                failed = true;
            }
        }
        if (failed) {
            Record r = head->newRecord();
            r.setValue(0, 999);
            EXPECT_THROW(head->insert(r), EDBEngineError) << "further changes are refused";
        }
        EXPECT_THROW(group.commit(), EDBEngineError) << failAt;
        EXPECT_FALSE(group.active());
        EXPECT_EQ(dump(*head) + dump(*head, QStringLiteral("ixText")) + dump(*total), oldState) << failAt;
        head.reset();
        total.reset();
        EXPECT_EQ(state(dir.path()), oldState) << failAt;
    }
}

TEST_F(TransactionGroupTest, TheMarkOfACommitIsOnTheDiskWhenTheCommitReturns) {
    // One table: the emptied journal marks its commit, so the emptying is synced.
    {
        FaultyFileSystem disk;
        OpenOptions o;
        o.fileSystem = &disk;
        auto head = Table::open(headPath(dir.path()), o);
        Record r = head->newRecord();
        r.setValue(0, 500);
        const int from = int(disk.log.size());
        head->insert(r);
        const QStringList ops = disk.log.mid(from);
        const QString journal = headPath(dir.path()) + QStringLiteral("-journal");
        const qsizetype emptied = ops.lastIndexOf(QStringLiteral("truncate %1 0").arg(journal));
        ASSERT_GE(emptied, 0) << ops.join(u'\n').toStdString();
        EXPECT_TRUE(ops.mid(emptied).contains(QStringLiteral("sync ") + journal))
            << ops.join(u'\n').toStdString();
    }
    // Several tables: the emptied group journal marks the commit, and is synced.
    {
        FaultyFileSystem disk;
        OpenOptions o;
        o.fileSystem = &disk;
        auto head = Table::open(headPath(dir.path()), o);
        auto total = Table::open(totalPath(dir.path()), o);
        TransactionGroup group;
        group.add(*head);
        group.add(*total);
        addDocument(*head, *total, 501);
        group.commit();
        const QString groupJournal = headPath(dir.path()) + QStringLiteral("-group");
        const qsizetype emptied = disk.log.lastIndexOf(QStringLiteral("truncate %1 0").arg(groupJournal));
        ASSERT_GE(emptied, 0) << disk.log.join(u'\n').toStdString();
        EXPECT_TRUE(disk.log.mid(emptied).contains(QStringLiteral("sync ") + groupJournal))
            << disk.log.join(u'\n').toStdString();
    }
    // Several tables after a spill: the removed super-journal marks the commit; its folder is
    // synced.
    FaultyFileSystem disk;
    runSpilled(&disk);
    const qsizetype removed = disk.log.indexOf(QRegularExpression(QStringLiteral("remove .*-mj.*")));
    ASSERT_GE(removed, 0) << disk.log.join(u'\n').toStdString();
    EXPECT_TRUE(disk.log.mid(removed).contains(QStringLiteral("syncdir ") + path(QStringLiteral("C"))))
        << disk.log.join(u'\n').toStdString();
}

TEST_F(TransactionGroupTest, RecoveryGoesOnWhenAnotherStationFinishesTheSameTransactionMeanwhile) {
    // A crash at the moment of commit of a transaction that spilled: both journals roll back
    // and name the super-journal.
    {
        FaultyFileSystem faulty;
        faulty.before = [&](const QString &op) {
            if (op.startsWith(QLatin1String("remove ")) && op.contains(QLatin1String("-mj"))) {
                faulty.crashed = true;
                faulty.checkAlive(op);
            }
        };
        EXPECT_THROW(runSpilled(&faulty), EDBEngineError);
    }
    // The head table's recovery reads the other table's journal just when another station has
    // finished recovering that table and removed it.
    FaultyFileSystem disk;
    bool raced = false;
    disk.before = [&](const QString &op) {
        if (!raced && op.startsWith(QLatin1String("open ")) &&
            op.endsWith(QLatin1String("/Soucty.DB-journal"))) {
            raced = true;
            Table::open(totalPath(dir.path())); // the other station
        }
    };
    OpenOptions o;
    o.fileSystem = &disk;
    EXPECT_NO_THROW(Table::open(headPath(dir.path()), o));
    EXPECT_TRUE(raced);
    EXPECT_EQ(state(dir.path()), oldState);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(TransactionGroupTest, ASuperJournalThatCannotBeWrittenIsRemovedAtOnce) {
    FaultyFileSystem full;
    full.stopAfterFailure = false;
    full.before = [&](const QString &op) {
        if (op.startsWith(QLatin1String("write ")) && op.contains(QLatin1String("-mj")))
            throw vfs::EInOutError(QStringLiteral("disk full"), op, ENOSPC);
    };
    EXPECT_THROW(runSpilled(&full), EDBEngineError);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(state(dir.path()), oldState);
}

TEST_F(TransactionGroupTest, AFullDiskBeforeTheGroupJournalIsMadeLeavesTheTablesUsable) {
    // The sign of the table in the other folder is the commit's first write: the disk is full
    // there, the group journal is never made, and the rollback leaves nothing that asks for
    // pages, so the same tables take the next transaction without being opened again.
    FaultyFileSystem disk;
    OpenOptions o;
    o.fileSystem = &disk;
    auto head = Table::open(headPath(dir.path()), o);
    auto total = Table::open(totalPath(dir.path()), o);
    {
        TransactionGroup group;
        group.add(*head);
        group.add(*total);
        addDocument(*head, *total, 100);
        disk.full = true;
        EXPECT_THROW(group.commit(), EDBEngineError);
        disk.full = false;
    }
    EXPECT_EQ(leftovers(), QStringList());
    TransactionGroup group;
    group.add(*head);
    group.add(*total);
    addDocument(*head, *total, 101);
    EXPECT_NO_THROW(group.commit());
}
