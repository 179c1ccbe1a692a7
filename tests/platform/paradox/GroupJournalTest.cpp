// A transaction over several tables of one folder commits through one group journal (W20),
// also as the part of a transaction over two folders (with a super-journal, W15): a crash at any
// write or sync leaves every table old or every table new, whichever table is opened first and
// also when the tables' own journals lost their signs (a power failure), when the station that
// recovers reaches the two folders through other mount points, sees them under other device or
// inode numbers (the disk mounted again, another station, a copy, a folder restored) and when
// the journals were written by an earlier version; the group journal stays
// until the last table is rolled back; the commit waits for one journal sync instead of one per
// table; what the commit changed stays locked until its last table is done.

#include "TestSupport.h"

#include "platform/paradox/Errors.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/TransactionGroup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineErrors.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <map>
#include <sched.h>
#include <sys/mount.h>

using namespace px;
using namespace pxtest;

namespace {

TableDef itemDef() {
    return makeDef({{"Cislo", FieldType::Long}, {"Poradi", FieldType::Short}, {"Castka", FieldType::Number}},
                   2, 1);
}

// Crashes the transaction at the first page write of the table file `name`: after the signs and
// the group journal are written, while the pages are.
void CrashAtFirstPageWriteOf(FaultyFileSystem &faulty, const QString &name) {
    faulty.before = [&faulty, name](const QString &op) {
        if (op.startsWith(QStringLiteral("write ")) && op.endsWith(name) && !faulty.crashed)
            faulty.failWrite = faulty.writes + 1;
    };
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
    // Every file of the folder and of L ("L/Soucty.DB"), or of a copy of them at `root`.
    QStringList files(QString root = QString()) const {
        if (root.isEmpty())
            root = dir.path();
        QStringList out = QDir(root).entryList(QDir::Files);
        for (const QString &name : QDir(root + QStringLiteral("/L")).entryList(QDir::Files))
            out << QStringLiteral("L/") + name;
        return out;
    }
    void restore() { restoreFiles(dir.path(), files(), original); }
    Tables open(vfs::FileSystem *fs, QString root = QString()) {
        if (root.isEmpty())
            root = dir.path();
        OpenOptions o;
        o.fileSystem = fs;
        return {Table::open(root + u'/' + tables()[0], o), Table::open(root + u'/' + tables()[1], o),
                Table::open(root + u'/' + tables()[2], o)};
    }
    // Every table's rows (of the folder, or as a station sees them at `root`); `first` is opened
    // (and closed) alone before the others.
    QStringList state(vfs::FileSystem *fs = nullptr, int first = 0, QString root = QString()) {
        if (root.isEmpty())
            root = dir.path();
        OpenOptions o;
        o.fileSystem = fs;
        Table::open(root + u'/' + tables()[first], o).reset();
        Tables t = open(fs, root);
        return dump(*t.head) + dump(*t.head, QStringLiteral("ixText")) + dump(*t.items) + dump(*t.total);
    }
    // Documents 100..109 (or more) in one transaction of the three tables. With a small cache
    // the tables write their own journals before the commit once enough pages have changed
    // (a spill): the commit then takes the super-journal's way.
    void run(vfs::FileSystem *fs, qint64 cacheBytes = defaultCacheBytes(), int documents = 10) {
        OpenOptions o;
        o.fileSystem = fs;
        o.cacheBytes = cacheBytes;
        Tables t{Table::open(path(tables()[0]), o), Table::open(path(tables()[1]), o),
                 Table::open(path(tables()[2]), o)};
        TransactionGroup group;
        group.add(*t.head);
        group.add(*t.items);
        group.add(*t.total);
        for (int n = 100; n < 100 + documents; ++n)
            addDocument(t, n);
        group.commit();
    }
    // What a finished transaction must not leave: journals or group journals with content,
    // super-journals.
    QStringList leftovers(QString root = QString()) const {
        if (root.isEmpty())
            root = dir.path();
        return leftoverJournals(root, files(root));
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
    CrashAtFirstPageWriteOf(faulty, QStringLiteral("Polozky.DB"));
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

// --- recovery by a station that reaches the folders as two shares mounted apart ----------------

namespace {

// The crashing station uses ROOT and ROOT/L; the recovering one reaches them as R/m2/x/C and
// R/m1/L (bind mounts at different depths, in a mount namespace of a child process), where the
// names relative to one folder lead nowhere from the other. hideRoot: ROOT itself shows an
// empty folder to the recovering station, so no name leads to the other folder at all.
class GroupJournalThroughMountsTest : public GroupJournalAcrossFoldersTest {
protected:
    // The rows of every table as the other station sees them (its first opening is `first`),
    // or the message of the opening that failed; "skip" when no mount namespace can be made.
    QStringList stateThroughMounts(int first, bool hideRoot = false) {
        const QString result = mounts.path() + QStringLiteral("/result");
        QFile::remove(result);
        ChildProcess station([&](const ChildProcess::Link &) {
            const auto out = [&](const QStringList &lines) {
                writeFile(result, lines.join(u'\n').toUtf8());
                return 0;
            };
            const QString c = mounts.path() + QStringLiteral("/m2/x/C"),
                          l = mounts.path() + QStringLiteral("/m1/L");
            QDir().mkpath(c);
            QDir().mkpath(l);
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(QFile::encodeName(dir.path()).constData(), QFile::encodeName(c).constData(), nullptr,
                        MS_BIND, nullptr) != 0 ||
                ::mount(QFile::encodeName(path(QStringLiteral("L"))).constData(),
                        QFile::encodeName(l).constData(), nullptr, MS_BIND, nullptr) != 0 ||
                (hideRoot &&
                 ::mount("none", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, nullptr) != 0))
                return out({QStringLiteral("skip")});
            const QStringList paths = {c + QStringLiteral("/Hlava.DB"), c + QStringLiteral("/Polozky.DB"),
                                       l + QStringLiteral("/Soucty.DB")};
            try {
                Table::open(paths[first]).reset();
                auto head = Table::open(paths[0]);
                auto items = Table::open(paths[1]);
                auto total = Table::open(paths[2]);
                return out(dump(*head) + dump(*head, QStringLiteral("ixText")) + dump(*items) + dump(*total));
            } catch (const EDBEngineError &e) {
                return out({QStringLiteral("error %1").arg(e.ErrorCode()), e.Message()});
            }
        });
        station.wait();
        return QString::fromUtf8(readFile(result)).split(u'\n');
    }
    QTemporaryDir mounts;
};

} // namespace

TEST_F(GroupJournalThroughMountsTest, ACrashAtAnyWriteOrSyncIsRecoveredThroughOtherMountPoints) {
    for (const bool spilled : {false, true}) {
        const auto work = [&](vfs::FileSystem *fs) { spilled ? run(fs, 16 * 1024) : run(fs); };
        restore();
        work(nullptr);
        const QStringList newState = state();
        ASSERT_NE(newState, oldState);
        for (const bool syncs : {false, true}) {
            for (int failAt = 1;; ++failAt) {
                restore();
                const bool committed = runUntilCrash(syncs, failAt, work);
                const QString at = QStringLiteral("%1 %2 %3")
                                       .arg(spilled ? u"spilled" : u"group", syncs ? u"sync" : u"write")
                                       .arg(failAt);
                const QStringList now = stateThroughMounts(failAt % 3);
                if (now == QStringList{QStringLiteral("skip")})
                    GTEST_SKIP() << "no mount namespace here";
                EXPECT_EQ(leftovers(), QStringList()) << at.toStdString();
                EXPECT_EQ(now, committed ? newState : oldState) << at.toStdString();
                if (committed)
                    break;
                ASSERT_LT(failAt, 3000);
            }
        }
    }
}

TEST_F(GroupJournalThroughMountsTest, AMemberNoNameLeadsToIsRefusedUntilAStationThatSeesItRecovers) {
    // A crash after the signs and the group journal are written, while the pages are.
    restore();
    FaultyFileSystem faulty;
    CrashAtFirstPageWriteOf(faulty, QStringLiteral("Polozky.DB"));
    EXPECT_THROW(run(&faulty), EDBEngineError);
    // Opened first in L, whose sign names the group journal in the other folder.
    const QStringList refused = stateThroughMounts(2, true);
    if (refused == QStringList{QStringLiteral("skip")})
        GTEST_SKIP() << "no mount namespace here";
    ASSERT_EQ(refused.size(), 2) << refused.join(u'\n').toStdString();
    EXPECT_EQ(refused[0], QStringLiteral("error %1").arg(px::err::TableReadOnly));
    EXPECT_TRUE(refused[1].contains(QStringLiteral("Hlava.DB-group"))) << refused[1].toStdString();
    EXPECT_GT(readFile(path("L/Soucty.DB-journal")).size(), 0) << "the sign stays";
    // This station reaches both folders: everything goes back.
    EXPECT_EQ(state(nullptr, 2), oldState);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(GroupJournalTest, WhatTheCommitChangedStaysLockedUntilItsLastTableIsDone) {
    // Another program may take a record the commit changed only when every table of the commit
    // is done: one table free while another still holds its part of the same change would let it
    // act on half of it. The totals are finished first here, the items last.
    restore();
    FaultyFileSystem disk;
    Tables t = open(&disk);
    TransactionGroup group;
    group.add(*t.total);
    group.add(*t.head);
    group.add(*t.items);
    addDocument(t, 100);
    Cursor c = t.total->cursor();
    ASSERT_TRUE(c.seek({QStringLiteral("PP")}));
    const Bookmark soucet = c.bookmark();
    // Whether another program could lock the totals' row now.
    const auto volny = [&] {
        ChildProcess other([&](const ChildProcess::Link &) {
            const auto file = lock::LockFile::open(path(QStringLiteral("PDOXUSRS.LCK")));
            const int owner = 0;
            return file->tryLock(lock::recordResource(path(tables()[2]), soucet), lock::Mode::Exclusive,
                                 &owner)
                       ? 0
                       : 1;
        });
        return other.wait() == 0;
    };
    EXPECT_FALSE(volny()) << "changed in the transaction";
    bool seen = false;
    disk.before = [&](const QString &op) {
        if (op.startsWith(QLatin1String("truncate ")) && op.contains(QLatin1String("Polozky.DB-journal"))) {
            seen = true;
            EXPECT_FALSE(volny()) << "while the items are being finished";
        }
    };
    group.commit();
    disk.before = nullptr;
    EXPECT_TRUE(seen);
    EXPECT_TRUE(volny()) << "after the commit";
}

// --- recovery where the writer's device and inode numbers no longer hold ------------------------

namespace {

// How the station that recovers reaches the folders the crashed writer used.
enum class Elsewhere {
    SameMachine,
    Remounted,        // the disk mounted again: another device number
    SecondStation,    // another path, and the device number of that station's mount
    CopyOriginalGone, // a copy on another disk; the original removed
    CopyOriginalKept, // a copy on another disk beside the original
    RestoredInPlace,  // the original removed and put back from a copy: other inodes
};

const char *nameOf(Elsewhere where) {
    switch (where) {
    case Elsewhere::SameMachine:
        return "same machine";
    case Elsewhere::Remounted:
        return "remounted";
    case Elsewhere::SecondStation:
        return "second station";
    case Elsewhere::CopyOriginalGone:
        return "copy, original gone";
    case Elsewhere::CopyOriginalKept:
        return "copy, original kept";
    case Elsewhere::RestoredInPlace:
        return "restored in place";
    }
    return "";
}

class GroupJournalElsewhereTest : public GroupJournalAcrossFoldersTest {
protected:
    void copyTree(const QString &from, const QString &to) const {
        for (const QString &name : files(from)) {
            QDir().mkpath(QFileInfo(to + u'/' + name).path());
            writeFile(to + u'/' + name, readFile(from + u'/' + name));
        }
    }
    // Puts the folder's crash state where the station of `where` finds it; returns the folder
    // the station opens and sets the device number its file system tells.
    QString reach(Elsewhere where, FaultyFileSystem &station) {
        QDir(away).removeRecursively();
        QDir().mkpath(away);
        const QString copy = away + QStringLiteral("/copy");
        switch (where) {
        case Elsewhere::SameMachine:
            return dir.path();
        case Elsewhere::Remounted:
            station.device = 0xD15C;
            return dir.path();
        case Elsewhere::SecondStation:
            station.device = 0x5EC0;
            EXPECT_TRUE(QFile::link(dir.path(), away + QStringLiteral("/station")));
            return away + QStringLiteral("/station");
        case Elsewhere::CopyOriginalGone:
        case Elsewhere::CopyOriginalKept:
            station.device = 0xC0B1;
            copyTree(dir.path(), copy);
            if (where == Elsewhere::CopyOriginalGone)
                for (const QString &name : files())
                    QFile::remove(path(name));
            return copy;
        case Elsewhere::RestoredInPlace:
            copyTree(dir.path(), copy);
            for (const QString &name : files())
                QFile::remove(path(name));
            copyTree(copy, dir.path());
            return dir.path();
        }
        return {};
    }
    // Documents 100..299 with a cache so small that the tables spill: the super-journal's way.
    void runSpilled(vfs::FileSystem *fs) { run(fs, 16 * 1024, 200); }
    QTemporaryDir other;
    const QString away = other.path() + QStringLiteral("/x"); // emptied for each station
};

} // namespace

TEST_F(GroupJournalElsewhereTest, ACrashIsRecoveredByNamesWhateverDeviceOrInodeNumbersTheFilesHaveNow) {
    // A crash at every write of a save over both folders, through the group journal and through
    // the super-journal, also with the unsynced signs of the group journal's folder lost, and
    // before the first page is written with the sign of the other folder lost too (it goes to the
    // disk in one step with the group journal); then each station recovers its view of the same
    // crash state. A copy's recovery never looks at the original's files.
    const Elsewhere places[] = {Elsewhere::SameMachine,      Elsewhere::Remounted,
                                Elsewhere::SecondStation,    Elsewhere::CopyOriginalGone,
                                Elsewhere::CopyOriginalKept, Elsewhere::RestoredInPlace};
    for (const bool spilled : {false, true}) {
        const auto work = [&](vfs::FileSystem *fs) { spilled ? runSpilled(fs) : run(fs); };
        restore();
        int writes = 0;
        int firstPageWrite = 0; // the number of the first write of a table's page
        {
            FaultyFileSystem counting;
            const QRegularExpression page(QStringLiteral("^write .*\\.(DB|MB)$"));
            counting.before = [&](const QString &op) {
                if (firstPageWrite == 0 && page.match(op).hasMatch())
                    firstPageWrite = counting.writes + 1;
            };
            work(&counting);
            writes = counting.writes;
            ASSERT_EQ(counting.log.filter(QStringLiteral("-mj")).isEmpty(), !spilled);
        }
        const QStringList newState = state();
        // 0: no sign lost; 1: those of the group journal's folder; 2: Soucty's of the other
        // folder too, with the crash before the first page write.
        for (const int lost : {0, 1, 2}) {
            const bool signsLost = lost > 0;
            if (spilled && signsLost)
                continue; // the journals of that way are synced
            for (int failAt = 1; failAt <= writes + 1; failAt += spilled ? std::max(1, writes / 40) : 1) {
                if (lost == 2 && failAt >= firstPageWrite)
                    break;
                restore();
                const bool committed = runUntilCrash(false, failAt, work);
                if (signsLost)
                    for (const QString &table : tables().mid(0, lost == 2 ? 3 : 2))
                        QFile::remove(path(table + QStringLiteral("-journal")));
                std::map<QString, QByteArray> crashed;
                for (const QString &name : files())
                    crashed[name] = readFile(path(name));
                for (const Elsewhere where : places) {
                    if (where != places[0]) // the files as the crash left them, inodes included
                        restoreFiles(dir.path(), files(), crashed);
                    const std::string at = QStringLiteral("%1, %2 write %3%4")
                                               .arg(QString::fromUtf8(nameOf(where)),
                                                    spilled ? u"super-journal" : u"group journal")
                                               .arg(failAt)
                                               .arg(lost == 2   ? u", every sign lost"
                                                    : signsLost ? u", signs lost"
                                                                : u"")
                                               .toStdString();
                    FaultyFileSystem station;
                    QStringList touched;
                    station.before = [&](const QString &op) { touched << op; };
                    const QString root = reach(where, station);
                    QStringList now;
                    try {
                        now = state(&station, failAt % 3, root);
                    } catch (const EDBEngineError &e) {
                        now = QStringList{e.Message()};
                    }
                    EXPECT_EQ(now, committed ? newState : oldState) << at;
                    EXPECT_EQ(leftovers(root), QStringList()) << at;
                    if (where == Elsewhere::CopyOriginalKept) {
                        EXPECT_EQ(touched.filter(dir.path() + u'/'), QStringList()) << at;
                        for (const auto &[name, bytes] : crashed)
                            EXPECT_EQ(readFile(path(name)), bytes) << at << " " << name.toStdString();
                    }
                }
                if (committed)
                    break;
            }
        }
    }
}

TEST_F(GroupJournalElsewhereTest, JournalsOfAnEarlierVersionWithoutCommitIdsAreStillRecovered) {
    // What a crash of the previous version left in this folder layout, in another folder now:
    // the documents of run() crashed at the first page write of Polozky.DB and just after the
    // group journal was emptied (committed; the signs left), and those of runSpilled() crashed at
    // the first page write after its super-journal was written and just after it was removed.
    QTemporaryDir unpacked;
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("tar"),
                  {QStringLiteral("-xzf"),
                   QStringLiteral(VARNEL_PARADOX_TEST_DATA "/transactions-crashed-without-commit-ids.tar.gz"),
                   QStringLiteral("-C"), unpacked.path()}),
              0);
    restore();
    run(nullptr);
    const QStringList groupState = state();
    restore();
    runSpilled(nullptr);
    const QStringList spilledState = state();
    struct Case {
        const char *folder;
        const QStringList &expected;
        bool signs; // the journals of the group journal's folder are only signs (unsynced)
    };
    const std::vector<Case> cases{{"group-crashed", oldState, true},
                                  {"group-committed", groupState, true},
                                  {"spilled-crashed", oldState, false},
                                  {"spilled-committed", spilledState, false}};
    for (const Case &c : cases)
        for (const bool signsLost : {false, true}) {
            if (signsLost && !c.signs)
                continue;
            for (int first = 0; first < 3; ++first) {
                const std::string at = QStringLiteral("%1, first %2%3")
                                           .arg(QLatin1String(c.folder))
                                           .arg(first)
                                           .arg(signsLost ? u", signs lost" : u"")
                                           .toStdString();
                const QString root = away + QStringLiteral("/unit");
                QDir(away).removeRecursively();
                copyTree(unpacked.path() + u'/' + QLatin1String(c.folder), root);
                ASSERT_FALSE(files(root).isEmpty());
                for (const QString &table : tables().mid(0, signsLost ? 2 : 0)) {
                    ASSERT_TRUE(QFile::remove(root + u'/' + table + QStringLiteral("-journal")));
                }
                FaultyFileSystem station;
                QStringList now;
                try {
                    now = state(&station, first, root);
                } catch (const EDBEngineError &e) {
                    now = QStringList{e.Message()};
                }
                EXPECT_EQ(now, c.expected) << at;
                EXPECT_EQ(leftovers(root), QStringList()) << at;
            }
        }
}

TEST_F(GroupJournalElsewhereTest, ACopyOfOneFolderIsRefusedRatherThanRolledBackFromTheOriginal) {
    // Crashed while the pages are written; then L alone is copied elsewhere. Its sign leads, by
    // the writer's absolute path, to the original group journal, which names the original L's
    // table, not the copy: rolling the copy back from it would mark the original's table done.
    restore();
    FaultyFileSystem faulty;
    CrashAtFirstPageWriteOf(faulty, QStringLiteral("Polozky.DB"));
    EXPECT_THROW(run(&faulty), EDBEngineError);
    std::map<QString, QByteArray> crashed;
    for (const QString &name : files())
        crashed[name] = readFile(path(name));
    const QString copy = away + QStringLiteral("/L");
    QDir().mkpath(copy);
    for (const QString &name : QDir(path(QStringLiteral("L"))).entryList(QDir::Files))
        writeFile(copy + u'/' + name, readFile(path(QStringLiteral("L/") + name)));
    FaultyFileSystem station;
    station.device = 0xC0B1;
    OpenOptions o;
    o.fileSystem = &station;
    QString message;
    EXPECT_EQ(engineErrorCode([&] { Table::open(copy + QStringLiteral("/Soucty.DB"), o); }, &message),
              err::TableReadOnly);
    EXPECT_TRUE(message.contains(QStringLiteral("Hlava.DB-group"))) << message.toStdString();
    EXPECT_GT(readFile(copy + QStringLiteral("/Soucty.DB-journal")).size(), 0) << "the sign stays";
    for (const auto &[name, bytes] : crashed)
        EXPECT_EQ(readFile(path(name)), bytes) << name.toStdString();
    // The original still goes back whole.
    EXPECT_EQ(state(nullptr, 2), oldState);
    EXPECT_EQ(leftovers(), QStringList());
}
