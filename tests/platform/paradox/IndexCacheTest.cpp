// The block chain kept beside a large table (NAME.DB-index): written when the table closes,
// taken by the next opening instead of reading every block, and never trusted over the data: a
// missing, damaged, outdated or lying cache is detected and the chain is built from the table,
// with the same rows found either way.

#include "TestSupport.h"

#include "platform/paradox/Cursor.h"
#include "platform/paradox/Journal.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <functional>

using namespace px;
using namespace pxtest;

namespace {

constexpr int kRows = 6000;

quint16 le16(const QByteArray &b, qint64 at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// The cache's links: offset of each link's count field, in chain order.
std::vector<qint64> countOffsets(const QByteArray &cache) {
    const qint64 linksAt = 8 + 5 * 8 + 4 + 4 + 4 * 2 + 4 + 4;
    const quint32 links = quint32(le16(cache, linksAt)) | quint32(le16(cache, linksAt + 2)) << 16;
    std::vector<qint64> out;
    qint64 at = linksAt + 4;
    for (quint32 i = 0; i < links; ++i) {
        out.push_back(at + 2);
        at += 6 + le16(cache, at + 4);
    }
    return out;
}

void reseal(QByteArray &cache) {
    const quint32 crc = crc32(cache.constData(), cache.size() - 4);
    for (int i = 0; i < 4; ++i)
        cache[cache.size() - 4 + i] = char(crc >> (8 * i));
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
        for (int i = 1; i < kRows; i += 211) {
            Cursor c = t->cursor();
            const bool present = i % 7 != 3 && !(i >= 100 && (i - 100) % 97 == 0);
            EXPECT_EQ(c.seek({i}), present) << i;
            if (present)
                EXPECT_EQ(c.value(1).toString(), QStringLiteral("Řádek %1").arg(i));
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
    };
    // Each case starts from the sound cache the one before left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this);
        const int reads = openAndCheck();
        if (c.detectedAtOpen) {
            EXPECT_GT(reads, 256) << "the chain was built from every block";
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

} // namespace
