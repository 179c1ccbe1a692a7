// A transaction over several tables: committed all at once (a crash at any write or sync leaves
// every table old or every table new), rolled back all at once, also after a failed write in
// the middle.

#include "TestSupport.h"

#include "platform/paradox/TransactionGroup.h"

#include <QtCore/QDir>

#include <map>

using namespace px;
using namespace pxtest;

namespace {

TableDef headDef() {
    TableDef def = makeDef({{"Cislo", FieldType::Long}, {"Text", FieldType::Alpha, 30}, {"Pozn", FieldType::Memo, 4}},
                           1, 1);
    def.secondary.push_back(makeIndex(QStringLiteral("ixText"), {1}));
    return def;
}

TableDef totalDef() {
    return makeDef({{"Rada", FieldType::Alpha, 4}, {"Soucet", FieldType::Number}}, 1, 1);
}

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

QStringList state(const QString &dir, vfs::FileSystem *fs = nullptr) {
    OpenOptions o;
    o.fileSystem = fs;
    auto head = Table::open(dir + QStringLiteral("/Hlava.DB"), o);
    auto total = Table::open(dir + QStringLiteral("/Soucty.DB"), o);
    return dump(*head) + dump(*head, QStringLiteral("ixText")) + dump(*total);
}

class TransactionGroupTest : public TempDirTest {
protected:
    void SetUp() override {
        auto head = Table::create(path("Hlava.DB"), headDef());
        auto total = Table::create(path("Soucty.DB"), totalDef());
        for (int i = 1; i <= 40; ++i) {
            Record h = head->newRecord();
            h.setValue(0, i);
            h.setValue(1, QStringLiteral("starý %1").arg(i));
            h.setValue(2, QString(i * 30, u's'));
            head->insert(h);
        }
        Record t = total->newRecord();
        t.setValue(0, QStringLiteral("PP"));
        t.setValue(1, 0.0);
        total->insert(t);
        head.reset();
        total.reset();
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            original[name] = readFile(path(name));
        oldState = state(dir.path());
    }
    void restore() {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        for (const auto &[name, bytes] : original)
            writeFile(path(name), bytes);
    }
    // Documents 100..119 in one transaction of both tables.
    void run(vfs::FileSystem *fs, qint64 cache = 32 * 1024 * 1024) {
        OpenOptions o;
        o.fileSystem = fs;
        o.cacheBytes = cache;
        auto head = Table::open(path("Hlava.DB"), o);
        auto total = Table::open(path("Soucty.DB"), o);
        TransactionGroup group;
        group.add(*head);
        group.add(*total);
        for (int n = 100; n < 120; ++n)
            addDocument(*head, *total, n);
        group.commit();
    }

    std::map<QString, QByteArray> original;
    QStringList oldState;
};

} // namespace

TEST_F(TransactionGroupTest, CrashAtAnyWriteOrSyncLeavesBothTablesOldOrBothNew) {
    restore();
    run(nullptr);
    const QStringList newState = state(dir.path());
    ASSERT_NE(newState, oldState);
    for (const bool syncs : {false, true}) {
        bool sawOld = false;
        for (int failAt = 1;; ++failAt) {
            restore();
            FaultyFileSystem faulty;
            (syncs ? faulty.failSync : faulty.failWrite) = failAt;
            bool committed = false;
            try {
                run(&faulty, 16 * 1024); // small cache: pages reach the files before the commit
                committed = true;
            } catch (const EDBEngineError &) {
            }
            FaultyFileSystem restarted;
            const QStringList now = state(dir.path(), &restarted);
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
    // No journal or super-journal stays behind.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(QLatin1String("-mj")) ||
                     (name.endsWith(QLatin1String("-journal")) && !readFile(path(name)).isEmpty()))
            << name.toStdString();
}

TEST_F(TransactionGroupTest, RollbackRestoresRowsBlobsAndIndexesOfEveryTable) {
    auto head = Table::open(path("Hlava.DB"));
    auto total = Table::open(path("Soucty.DB"));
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
    int writes = 0;
    {
        restore();
        FaultyFileSystem counting;
        OpenOptions o;
        o.cacheBytes = 16 * 1024;
        o.fileSystem = &counting;
        auto head = Table::open(path("Hlava.DB"), o);
        auto total = Table::open(path("Soucty.DB"));
        TransactionGroup group;
        group.add(*head);
        group.add(*total);
        const int before = counting.writes;
        for (int n = 100; n < 160; ++n)
            addDocument(*head, *total, n);
        group.commit();
        writes = counting.writes - before - 3; // the last ones come after the moment of commit
    }
    ASSERT_GT(writes, 12);
    for (int failAt = 1; failAt < writes; failAt += writes / 6) {
        restore();
        FaultyFileSystem faulty;
        faulty.stopAfterFailure = false;
        OpenOptions failing;
        failing.cacheBytes = 16 * 1024;
        failing.fileSystem = &faulty;
        auto head = Table::open(path("Hlava.DB"), failing);
        auto total = Table::open(path("Soucty.DB"));
        TransactionGroup group;
        group.add(*head);
        group.add(*total);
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
