// A transaction over several tables of one folder commits through one group journal (W20),
// also as the part of a transaction over two folders (with a super-journal, W15): a crash at any
// write or sync leaves every table old or every table new, whichever table is opened first and
// also when the tables' own journals lost their signs (a power failure); the group journal stays
// until the last table is rolled back; the commit waits for one journal sync instead of one per
// table.

#include "TestSupport.h"

#include "platform/paradox/LockFile.h"
#include "platform/paradox/TransactionGroup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineErrors.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <map>

using namespace px;
using namespace pxtest;

namespace {

TableDef itemDef() {
    return makeDef({{"Cislo", FieldType::Long}, {"Poradi", FieldType::Short}, {"Castka", FieldType::Number}},
                   2, 1);
}

struct Tables {
    std::unique_ptr<Table> head, items, total;
};

void addDocument(Tables &t, int number) {
    Record h = t.head->newRecord();
    h.setValue(0, number);
    h.setValue(1, QStringLiteral("doklad %1").arg(number));
    h.setValue(2, QString(300 + number, u'p'));
    t.head->insert(h);
    for (int i = 1; i <= 2; ++i) {
        Record it = t.items->newRecord();
        it.setValue(0, number);
        it.setValue(1, i);
        it.setValue(2, number / 2.0);
        t.items->insert(it);
    }
    Cursor c = t.total->cursor();
    ASSERT_TRUE(c.seek({QStringLiteral("PP")}));
    Record s = c.record();
    s.setValue(1, s.value(1).toDouble() + number);
    t.total->update(c.bookmark(), s);
}

class GroupJournalTest : public TempDirTest {
protected:
    // Hlava and Polozky lie in the folder, Soucty in it too or in its subfolder L.
    QStringList tables() const {
        return {QStringLiteral("Hlava.DB"), QStringLiteral("Polozky.DB"),
                twoFolders ? QStringLiteral("L/Soucty.DB") : QStringLiteral("Soucty.DB")};
    }
    void SetUp() override {
        QDir(dir.path()).mkpath(QStringLiteral("L"));
        auto head = Table::create(path(tables()[0]), documentHeadDef());
        auto items = Table::create(path(tables()[1]), itemDef());
        auto total = Table::create(path(tables()[2]), documentTotalDef());
        fillDocumentTables(*head, *total);
        head.reset();
        items.reset();
        total.reset();
        for (const QString &name : files())
            original[name] = readFile(path(name));
        oldState = state();
    }
    // Every file of the folder and of L ("L/Soucty.DB").
    QStringList files() const {
        QStringList out = QDir(dir.path()).entryList(QDir::Files);
        for (const QString &name : QDir(path(QStringLiteral("L"))).entryList(QDir::Files))
            out << QStringLiteral("L/") + name;
        return out;
    }
    void restore() { restoreFiles(dir.path(), files(), original); }
    Tables open(vfs::FileSystem *fs) {
        OpenOptions o;
        o.fileSystem = fs;
        return {Table::open(path(tables()[0]), o), Table::open(path(tables()[1]), o),
                Table::open(path(tables()[2]), o)};
    }
    // Every table's rows; `first` is opened (and closed) alone before the others.
    QStringList state(vfs::FileSystem *fs = nullptr, int first = 0) {
        OpenOptions o;
        o.fileSystem = fs;
        Table::open(path(tables()[first]), o).reset();
        Tables t = open(fs);
        return dump(*t.head) + dump(*t.head, QStringLiteral("ixText")) + dump(*t.items) + dump(*t.total);
    }
    // Documents 100..109 in one transaction of the three tables.
    void run(vfs::FileSystem *fs) {
        Tables t = open(fs);
        TransactionGroup group;
        group.add(*t.head);
        group.add(*t.items);
        group.add(*t.total);
        for (int n = 100; n < 110; ++n)
            addDocument(t, n);
        group.commit();
    }
    // What a finished transaction must not leave: journals or group journals with content,
    // super-journals.
    QStringList leftovers() const {
        QStringList out;
        for (const QString &name : files())
            if (name.contains(QLatin1String("-mj")) ||
                ((name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-group"))) &&
                 !readFile(path(name)).isEmpty()))
                out << name;
        return out;
    }

    void crashAtAnyWriteOrSync();

    bool twoFolders = false;
    std::map<QString, QByteArray> original;
    QStringList oldState;
};

class GroupJournalAcrossFoldersTest : public GroupJournalTest {
protected:
    GroupJournalAcrossFoldersTest() { twoFolders = true; }
};

} // namespace

void GroupJournalTest::crashAtAnyWriteOrSync() {
    restore();
    run(nullptr);
    const QStringList newState = state();
    ASSERT_NE(newState, oldState);
    // signsLost: the tables' own journals are gone after the crash, as a power failure may
    // leave them (they are not synced); the group journal is found by the opening itself.
    for (const bool signsLost : {false, true}) {
        for (const bool syncs : {false, true}) {
            bool sawOld = false;
            for (int failAt = 1;; ++failAt) {
                restore();
                const bool committed = runUntilCrash(syncs, failAt, [&](vfs::FileSystem *fs) { run(fs); });
                // Only the signs of the group's tables: a table alone in its folder keeps its
                // synced journal.
                if (signsLost)
                    for (const QString &table : tables().mid(0, twoFolders ? 2 : 3))
                        QFile::remove(path(table + QStringLiteral("-journal")));
                FaultyFileSystem restarted;
                const QString at = QStringLiteral("%1 %2%3")
                                       .arg(syncs ? u"sync" : u"write")
                                       .arg(failAt)
                                       .arg(signsLost ? u", signs lost" : u"");
                // Each table in turn is the first to be opened and rolls back alone.
                const QStringList now = state(&restarted, failAt % 3);
                EXPECT_EQ(leftovers(), QStringList()) << at.toStdString();
                if (committed) {
                    EXPECT_EQ(now, newState) << at.toStdString();
                    break;
                }
                EXPECT_EQ(now, oldState) << at.toStdString();
                sawOld = true;
                ASSERT_LT(failAt, 3000);
            }
            EXPECT_TRUE(sawOld);
        }
    }
}

TEST_F(GroupJournalTest, CrashAtAnyWriteOrSyncLeavesEveryTableOldOrEveryTableNew) {
    crashAtAnyWriteOrSync();
}

TEST_F(GroupJournalAcrossFoldersTest, CrashAtAnyWriteOrSyncLeavesEveryTableOldOrEveryTableNew) {
    crashAtAnyWriteOrSync();
}

TEST_F(GroupJournalTest, TheGroupJournalStaysUntilItsLastTableIsBack) {
    restore();
    // Crash while the tables' pages are written: after the first .DB write.
    FaultyFileSystem faulty;
    faulty.before = [&](const QString &op) {
        if (op.startsWith(QStringLiteral("write ")) && op.endsWith(QStringLiteral("Polozky.DB")) &&
            !faulty.crashed)
            faulty.failWrite = faulty.writes + 1;
    };
    EXPECT_THROW(run(&faulty), EDBEngineError);
    const QString group = path("Hlava.DB-group");
    ASSERT_GT(readFile(group).size(), 0);
    OpenOptions o;
    for (const QString &table : {tables()[1], tables()[2]}) {
        Table::open(path(table), o).reset();
        EXPECT_GT(readFile(group).size(), 0) << "still needed after " << table.toStdString();
    }
    Table::open(path(tables()[0]), o).reset(); // the last one empties it; its close removes it
    EXPECT_FALSE(QFile::exists(group) && !readFile(group).isEmpty());
    EXPECT_EQ(state(), oldState);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(GroupJournalTest, OneJournalSyncBeforeThePagesAndTheEmptiedGroupJournalLast) {
    restore();
    FaultyFileSystem disk;
    run(&disk);
    const QString group = path("Hlava.DB-group");
    const QStringList &ops = disk.log;
    const qsizetype groupSynced = ops.indexOf(QStringLiteral("sync ") + group);
    const qsizetype firstPage = ops.indexOf(QRegularExpression(QStringLiteral("^write .*\\.(DB|MB)$")));
    ASSERT_GE(groupSynced, 0) << ops.join(u'\n').toStdString();
    ASSERT_GE(firstPage, 0);
    EXPECT_LT(groupSynced, firstPage);
    const qsizetype emptied = ops.lastIndexOf(QStringLiteral("truncate %1 0").arg(group));
    ASSERT_GE(emptied, 0) << ops.join(u'\n').toStdString();
    EXPECT_EQ(ops.indexOf(QStringLiteral("sync ") + group, emptied), emptied + 1);
    // The tables' own journals are never waited for; the tables' files once each.
    for (const QString &table : tables()) {
        EXPECT_FALSE(ops.contains(QStringLiteral("sync ") + path(table + QStringLiteral("-journal"))));
        EXPECT_EQ(ops.count(QStringLiteral("sync ") + path(table)), 1) << table.toStdString();
    }
    const QStringList committed = state();
    restore();
    run(nullptr);
    EXPECT_EQ(committed, state());
}

TEST_F(GroupJournalTest, AWriterKilledWhileWritingThePagesIsRolledBackByTheNextProcess) {
    restore();
    auto reader = Table::open(path(tables()[0]));
    const QStringList before = dump(*reader);
    ChildProcess bob([&](const ChildProcess::Link &link) {
        // Stops for good at the first page of the second table: the head table's pages are
        // written, the items' not yet.
        FaultyFileSystem disk;
        disk.before = [&](const QString &op) {
            if (op == QStringLiteral("write ") + path(tables()[1])) {
                link.tell('w');
                link.await();
            }
        };
        run(&disk);
        return 0;
    });
    ASSERT_EQ(bob.await(), 'w');
    EXPECT_GT(readFile(path("Hlava.DB-group")).size(), 0);
    // The signs tell readers that the files are being written: they wait for the writer.
    lock::setWaitMilliseconds(200);
    EXPECT_EQ(engineErrorCode([&] { reader->refresh(); }), dbierr::TableBusy);
    EXPECT_EQ(engineErrorCode([&] { Table::open(path(tables()[2])); }), dbierr::TableBusy);
    bob.kill();
    bob.wait();
    lock::setWaitMilliseconds(3000);
    reader->refresh(); // rolls the head table back from the group journal
    EXPECT_EQ(dump(*reader), before);
    reader.reset();
    EXPECT_EQ(state(nullptr, 1), oldState);
    EXPECT_EQ(leftovers(), QStringList());
}
