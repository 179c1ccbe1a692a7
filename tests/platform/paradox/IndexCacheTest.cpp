// The block chain kept beside a large table (NAME.DB-index): written when the table closes,
// taken by the next opening instead of reading every block, and never trusted over the data: a
// missing, damaged, outdated or lying cache is detected and the chain is built from the table,
// with the same rows found either way.

#include "TestSupport.h"

#include "platform/paradox/ChainCache.h"
#include "platform/paradox/Cursor.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <functional>
#include <map>

using namespace px;
using namespace pxtest;

namespace {

constexpr int kRows = 6000;

// Where the cache holds the collator's version and the sort order's name (after the file's
// stamp, the header's counts and chain ends, the record size and the key fields).
constexpr qint64 kCollatorAt = 8 + 5 * 8 + 4 + 4 + 4 * 2 + 4 + 4;
constexpr qint64 kSortOrderAt = kCollatorAt + 4;

// The cache's links: offset of each link's count field, in chain order (its first key's length
// and bytes follow).
std::vector<qint64> countOffsets(const QByteArray &cache) {
    const qint64 linksAt = kSortOrderAt + 16;
    const quint32 links = quint32(le16(cache, linksAt)) | quint32(le16(cache, linksAt + 2)) << 16;
    std::vector<qint64> out;
    qint64 at = linksAt + 4;
    for (quint32 i = 0; i < links; ++i) {
        out.push_back(at + 2);
        at += 6 + le16(cache, at + 4);
    }
    return out;
}

// Seals a cache changed on purpose anew, so that only the engine's own checks can tell.
void reseal(QByteArray &cache) {
    const quint64 sum = chaincache::checksum(cache.constData(), cache.size() - 8);
    for (int i = 0; i < 8; ++i)
        cache[cache.size() - 8 + i] = char(sum >> (8 * i));
}

class IndexCacheTest : public TempDirTest {
public:
    QString table = path(QStringLiteral("Denik.DB"));
    QString cache = table + QStringLiteral("-index");
    QStringList expected;

protected:
    void SetUp() override {
        auto t = Table::create(table, makeDef({{"Id", FieldType::Long}, {"Text", FieldType::Alpha, 60}}, 1));
        t->setSynchronous(false);
        Record rec = t->newRecord();
        t->beginTransaction();
        // Every seventh key left out, then some rows deleted: blocks of differing counts.
        for (int i = 0; i < kRows; ++i) {
            if (i % 7 == 3)
                continue;
            rec.setValue(0, i);
            rec.setValue(1, QStringLiteral("Řádek %1").arg(i));
            t->insert(rec);
        }
        t->commit();
        Cursor c = t->cursor();
        for (int i = 100; i < kRows; i += 97)
            if (c.seek({i}))
                t->remove(c.bookmark());
        expected = dump(*t);
        ASSERT_GT(QFileInfo(table).size(), 300 * 1024)
            << "the table needs more blocks than the cache's threshold";
    }

    // Opens the table through a counting file system, reads it whole and seeks keys all over it.
    int openAndCheck() {
        FaultyFileSystem fs; // failing nothing: it counts the reads
        auto t = Table::open(table, {AccessMode::ReadOnly, &fs});
        Cursor first = t->cursor();
        EXPECT_TRUE(first.first());
        const int readsToFirst = fs.readsOf.value(QStringLiteral("DB"));
        // Every key: the ones at the blocks' boundaries too.
        std::map<int, QString> rows;
        for (const QString &row : expected)
            rows[row.section(u'|', 0, 0).toInt()] = row.section(u'|', 1);
        for (int i = 1; i < kRows; ++i) {
            Cursor c = t->cursor();
            const auto row = rows.find(i);
            const bool found = c.seek({i});
            EXPECT_EQ(found, row != rows.end()) << i;
            if (found && row != rows.end()) {
                EXPECT_EQ(c.value(1).toString(), row->second);
            }
        }
        EXPECT_EQ(dump(*t), expected);
        return readsToFirst;
    }
};

TEST_F(IndexCacheTest, LargeTableLeavesACacheThatTheNextOpeningTakes) {
    ASSERT_TRUE(QFile::exists(cache));
    const int reads = openAndCheck();
    EXPECT_LT(reads, 20) << "the chain came from the cache, not from every block";

    // A change made on a chain from the cache is placed by the data; the cache follows it.
    {
        auto t = Table::open(table);
        Record rec = t->newRecord();
        rec.setValue(0, 3);
        rec.setValue(1, QStringLiteral("Doplněný"));
        t->insert(rec);
        expected = dump(*t);
    }
    EXPECT_LT(openAndCheck(), 20);

    // A small table needs none; deleting a table takes its cache along.
    Table::create(path(QStringLiteral("Maly.DB")), makeDef({{"Id", FieldType::Long}}, 1));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Maly.DB-index"))));
    Table::deleteTable(table);
    EXPECT_FALSE(QFile::exists(cache));
}

TEST_F(IndexCacheTest, BadCacheIsRebuiltFromTheData) {
    struct Case {
        const char *name;
        std::function<void(IndexCacheTest &)> spoil;
        bool detectedAtOpen; // false: found only when the lying block is read
    };
    const std::vector<Case> cases = {
        {"missing", [](IndexCacheTest &t) { QFile::remove(t.cache); }, true},
        {"damaged",
         [](IndexCacheTest &t) {
             QByteArray b = readFile(t.cache);
             b[b.size() / 2] = char(b[b.size() / 2] ^ 0x10);
             writeFile(t.cache, b);
         },
         true},
        {"cut short", [](IndexCacheTest &t) { writeFile(t.cache, readFile(t.cache).left(100)); }, true},
        {"of an older state",
         [](IndexCacheTest &t) {
             const QByteArray old = readFile(t.cache);
             {
                 auto table = Table::open(t.table);
                 Cursor c = table->cursor();
                 ASSERT_TRUE(c.seek({5}));
                 table->remove(c.bookmark());
                 t.expected = dump(*table);
             }
             writeFile(t.cache, old);
         },
         true},
        {"table written by another program",
         [](IndexCacheTest &t) {
             // Same bytes, written anew: the cache cannot know what changed.
             writeFile(t.table, readFile(t.table));
         },
         true},
        {"lying about a block's count",
         [](IndexCacheTest &t) {
             // Sealed and made for this very file, but two links in the middle of the chain
             // trade their counts: only the blocks themselves can tell.
             QByteArray b = readFile(t.cache);
             const std::vector<qint64> counts = countOffsets(b);
             std::size_t i = counts.size() / 2 + 3;
             while (le16(b, counts[i]) == le16(b, counts[i + 1]))
                 ++i;
             for (int k = 0; k < 2; ++k)
                 std::swap(b[counts[i] + k], b[counts[i + 1] + k]);
             reseal(b);
             QFile f(t.cache); // rewritten in place: the table file keeps its stamp
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(b);
         },
         false},
        {"lying about a block's first key",
         [](IndexCacheTest &t) {
             // A link's first key made greater than its block's first record (whose key then
             // lies between the link before and this one): a search for that record ends past
             // the block before, at this link, which the cache alone would answer wrongly.
             QByteArray b = readFile(t.cache);
             const std::vector<qint64> counts = countOffsets(b);
             int forged = 0;
             for (std::size_t i = counts.size() / 3; i < counts.size() && forged < 3; i += 7) {
                 // Not one of the nine links the opening compares with the file at once.
                 bool sampled = false;
                 for (std::size_t k = 0; k <= 8; ++k)
                     sampled = sampled || i == (counts.size() - 1) * k / 8;
                 if (sampled)
                     continue;
                 const qint64 key = counts[i] + 4;
                 const int length = le16(b, counts[i] + 2);
                 if (length == 0 || quint8(b[key + length - 1]) >= 0xF0)
                     continue;
                 b[key + length - 1] = char(quint8(b[key + length - 1]) + 1);
                 ++forged;
             }
             ASSERT_EQ(forged, 3);
             reseal(b);
             QFile f(t.cache);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(b);
         },
         false},
        {"written under another collator version",
         [](IndexCacheTest &t) {
             QByteArray b = readFile(t.cache);
             b[kCollatorAt] = char(b[kCollatorAt] ^ 0x01);
             reseal(b);
             QFile f(t.cache);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(b);
         },
         true},
        {"made for another sort order",
         [](IndexCacheTest &t) {
             QByteArray b = readFile(t.cache);
             ASSERT_EQ(b.mid(kSortOrderAt, 8), QByteArray("anczechw"));
             b.replace(kSortOrderAt, 8, QByteArray("ascii\0\0\0", 8));
             reseal(b);
             QFile f(t.cache);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(b);
         },
         true},
    };
    // Each case starts from the sound cache the one before left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this);
        const int reads = openAndCheck();
        if (c.detectedAtOpen) {
            EXPECT_GT(reads, 256) << "the chain was built from every block";
        } else {
            EXPECT_LT(reads, 20) << "the sealed cache was taken: only the blocks themselves tell";
        }
        // The opening left a sound cache for the next one.
        EXPECT_LT(openAndCheck(), 20);
        {
            auto t = Table::open(table);
            Record rec = t->newRecord();
            rec.setValue(0, kRows + 1);
            rec.setValue(1, QStringLiteral("Poslední"));
            t->insert(rec);
            Cursor cursor = t->cursor();
            ASSERT_TRUE(cursor.seek({kRows + 1}));
            t->remove(cursor.bookmark());
        }
    }
}

// A counting file system that also tells a path's full stamp, as the real one does: the chains
// this program took from a cache file before are kept by that stamp.
class StampingFileSystem : public FaultyFileSystem {
public:
    vfs::FileStamp stampAt(const QString &path) override {
        vfs::FileStamp s = vfs::defaultFileSystem().stampAt(path);
        s.identity = seen(s.identity);
        return s;
    }
};

TEST_F(IndexCacheTest, AChainTakenOnceServesTheNextOpeningsWhileItsFileAndTheTableStayTheSame) {
    struct Opening {
        int cacheReads = 0; // reads of the cache file
        int tableReads = 0; // reads of the table until its first row
    };
    // Opens the table, checks every row and key, and tells what it read.
    const auto open = [&] {
        StampingFileSystem fs;
        auto t = Table::open(table, {AccessMode::ReadOnly, &fs});
        Cursor c = t->cursor();
        EXPECT_TRUE(c.first());
        const Opening opening{fs.readsOf.value(QStringLiteral("DB-INDEX")),
                              fs.readsOf.value(QStringLiteral("DB"))};
        std::map<int, QString> rows;
        for (const QString &row : expected)
            rows[row.section(u'|', 0, 0).toInt()] = row.section(u'|', 1);
        for (int i = 1; i < kRows + 2; ++i) {
            const bool found = c.seek({i});
            EXPECT_EQ(found, rows.count(i) != 0) << i;
            if (found && rows.count(i)) {
                EXPECT_EQ(c.value(1).toString(), rows[i]) << i;
            }
        }
        EXPECT_EQ(dump(*t), expected);
        return opening;
    };
    ASSERT_TRUE(QFile::exists(cache));
    EXPECT_GT(open().cacheReads, 0) << "the first opening reads the cache file";
    const Opening again = open();
    EXPECT_EQ(again.cacheReads, 0) << "the chain checked by the first opening is taken again";
    EXPECT_LT(again.tableReads, 20) << "and not built from every block";

    // The table changed by another opening: the chain kept for its old state is not taken.
    {
        auto t = Table::open(table);
        Record rec = t->newRecord();
        rec.setValue(0, kRows + 1);
        rec.setValue(1, QStringLiteral("Přidaný"));
        t->insert(rec);
        expected = dump(*t);
    }
    EXPECT_GT(open().cacheReads, 0);

    // The cache file changed (here damaged) since its chain was taken: it is read and checked
    // anew, and the damage is found at the opening.
    {
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        b[b.size() / 2] = char(b[b.size() / 2] ^ 0x10);
        b.append('\0'); // a longer file: its stamp moves whatever the clock's steps
        ASSERT_TRUE(f.seek(0));
        f.write(b);
    }
    const Opening damaged = open();
    EXPECT_GT(damaged.cacheReads, 0);
    EXPECT_GT(damaged.tableReads, 256) << "the chain was built from every block";
}

} // namespace
