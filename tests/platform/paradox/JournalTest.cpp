// Write rules W1-W8: a crash at any write or sync leaves the old or the new content after the
// journal is replayed; a failure the process survives rolls the transaction back at once.

#include "TestSupport.h"

#include <QtCore/QDir>

#include <map>

using namespace px;
using namespace pxtest;

namespace {

TableDef journalDef() {
    TableDef def = makeDef(
        {{"Id", FieldType::Long}, {"Nazev", FieldType::Alpha, 16}, {"Memo", FieldType::Memo, 4}}, 1, 1);
    def.secondary.push_back(makeIndex(QStringLiteral("ixNazev"), {1}, true));
    return def;
}

Record row(Table &t, int id, const QString &name, int memo) {
    Record r = t.newRecord();
    r.setValue(0, id);
    r.setValue(1, name);
    r.setValue(2, memo ? QString(memo, QChar(u'a' + id % 26)) : QString());
    return r;
}

// Many kinds of change in one transaction: inserts that split blocks, key moves, blob
// rewrites, deletes that free blocks and blobs.
void bigChange(Table &t) {
    t.beginTransaction();
    for (int i = 0; i < 60; ++i) {
        Record r = row(t, 1000 + i * 3, QStringLiteral("nový %1").arg(i), i * 90);
        t.insert(r);
    }
    Cursor c = t.cursor();
    for (int i = 0; i < 40 && c.seek({i * 5}); ++i) {
        Record r = c.record();
        r.setValue(0, 5000 + i);
        r.setValue(2, QString(3000, u'x'));
        t.update(c.bookmark(), r);
    }
    for (int i = 1; i < 150; i += 2)
        if (c.seek({i}))
            t.remove(c.bookmark());
    t.commit();
}

QStringList fullDump(Table &t) {
    return dump(t) + QStringList{QStringLiteral("--")} + dump(t, QStringLiteral("ixNazev"));
}

} // namespace

class JournalTest : public TempDirTest {
protected:
    void SetUp() override {
        {
            auto t = Table::create(path("Deník.DB"), journalDef());
            t->setSynchronous(false);
            for (int i = 0; i < 150; ++i) {
                Record r = row(*t, i, QStringLiteral("řádek %1").arg(i), (i % 4) * 700);
                t->insert(r);
            }
            oldRows = fullDump(*t);
        }
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            original[name] = readFile(path(name));
        // The expected result, made once without faults.
        auto t = Table::open(path("Deník.DB"));
        bigChange(*t);
        newRows = fullDump(*t);
    }
    void restore() { restoreFiles(dir.path(), QDir(dir.path()).entryList(QDir::Files), original); }

    std::map<QString, QByteArray> original;
    QStringList oldRows, newRows;
};

TEST_F(JournalTest, CrashAtAnyWriteOrSyncLeavesOldOrNewContent) {
    // Failing writes, failing syncs, failing writes on a disk that still removes files (the
    // journal of a transaction that could not be rolled back must survive closing the table),
    // and failing writes with a cache so small that the transaction spills changed blocks.
    for (const int kind : {0, 1, 2, 3}) {
        const bool syncs = kind == 1;
        bool sawOld = false;
        for (int failAt = 1;; ++failAt) {
            restore();
            FaultyFileSystem faulty;
            (syncs ? faulty.failSync : faulty.failWrite) = failAt;
            faulty.removeAfterCrash = kind == 2;
            bool committed = false;
            {
                OpenOptions options;
                options.fileSystem = &faulty;
                if (kind == 3)
                    options.cacheBytes = 16 * 1024;
                auto t = Table::open(path("Deník.DB"), options);
                try {
                    bigChange(*t);
                    committed = true;
                } catch (const EDBEngineError &) {
                }
            }                           // the "machine" stops: nothing more reaches the disk
            FaultyFileSystem restarted; // fails nothing; skips real syncs to keep the test fast
            auto t = Table::open(path("DENÍK.db"), {AccessMode::ReadWrite, &restarted});
            const QStringList rows = fullDump(*t);
            if (committed) {
                EXPECT_EQ(rows, newRows) << (syncs ? "sync " : "write ") << failAt;
                break;
            }
            EXPECT_EQ(rows, oldRows) << (syncs ? "sync " : "write ") << failAt;
            sawOld = true;
            EXPECT_FALSE(QFile::exists(path("Deník.DB-journal")) &&
                         !readFile(path("Deník.DB-journal")).isEmpty());
            ASSERT_LT(failAt, 2000);
        }
        EXPECT_TRUE(sawOld);
    }
}

TEST_F(JournalTest, AFailureTheProcessSurvivesRollsBackAtOnce) {
    for (int failAt : {1, 2, 5, 20}) {
        restore();
        FaultyFileSystem faulty;
        faulty.failWrite = failAt;
        faulty.stopAfterFailure = false;
        OpenOptions options;
        options.fileSystem = &faulty;
        auto t = Table::open(path("Deník.DB"), options);
        EXPECT_THROW(bigChange(*t), EDBEngineError) << failAt;
        EXPECT_FALSE(t->inTransaction());
        EXPECT_EQ(fullDump(*t), oldRows) << failAt; // in memory
        // The table goes on working.
        Record r = row(*t, 99999, QStringLiteral("potom"), 5000);
        t->insert(r);
        t.reset();
        t = Table::open(path("Deník.DB"));
        EXPECT_EQ(t->recordCount(), 151);
    }
}

TEST_F(JournalTest, SpilledTransactionCommitsAndRollsBack) {
    restore();
    OpenOptions small;
    small.cacheBytes = 16 * 1024; // changed blocks reach the files long before the commit
    {
        auto t = Table::open(path("Deník.DB"), small);
        t->beginTransaction();
        for (int i = 0; i < 400; ++i) {
            Record r = row(*t, 2000 + i, QStringLiteral("navíc %1").arg(i), 2500);
            t->insert(r);
        }
        EXPECT_GT(readFile(path("Deník.DB-journal")).size(), 0);
        t->rollback();
        EXPECT_EQ(fullDump(*t), oldRows);
    }
    EXPECT_EQ(readFile(path("Deník.DB")), original[QStringLiteral("Deník.DB")]);
    EXPECT_EQ(readFile(path("Deník.MB")), original[QStringLiteral("Deník.MB")]);
    auto t = Table::open(path("Deník.DB"), small);
    bigChange(*t);
    EXPECT_EQ(fullDump(*t), newRows);
}

TEST_F(JournalTest, SingleWritesAndExplicitRollback) {
    restore();
    auto t = Table::open(path("Deník.DB"));
    const quint32 counter = t->changeCounter();
    t->beginTransaction();
    EXPECT_THROW(t->beginTransaction(), EDBEngineError); // no nesting
    Record r = row(*t, 500, QStringLiteral("dočasný"), 2500);
    t->insert(r);
    Cursor c = t->cursor();
    ASSERT_TRUE(c.seek({3}));
    t->remove(c.bookmark());
    EXPECT_EQ(t->recordCount(), 150);
    t->rollback();
    EXPECT_EQ(fullDump(*t), oldRows);
    EXPECT_EQ(t->changeCounter(), counter);
    EXPECT_THROW(t->commit(), EDBEngineError);
    // A crash in a single implicit write: old or new record, and the journal is consumed.
    t.reset();
    for (int failAt = 1; failAt < 12; ++failAt) {
        restore();
        FaultyFileSystem faulty;
        faulty.failWrite = failAt;
        OpenOptions options;
        options.fileSystem = &faulty;
        bool done = false;
        {
            auto f = Table::open(path("Deník.DB"), options);
            Record n = row(*f, 777, QStringLiteral("jeden"), 3000);
            try {
                f->insert(n);
                done = true;
            } catch (const EDBEngineError &) {
            }
        }
        auto back = Table::open(path("Deník.DB"));
        EXPECT_EQ(back->recordCount(), done ? 151 : 150) << failAt;
        Cursor k = back->cursor();
        if (k.seek({777})) {
            EXPECT_EQ(k.value(2).toString(), QString(3000, QChar(u'a' + 777 % 26)));
        }
        EXPECT_EQ(dump(*back, QStringLiteral("ixNazev")).size(), back->recordCount());
    }
}
