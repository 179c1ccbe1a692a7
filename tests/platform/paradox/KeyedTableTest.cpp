// Keyed tables keep their records in key order across blocks through every kind of change;
// unkeyed tables keep insertion order; bookmarks and autoincrement survive reopening.

#include "TestSupport.h"

#include <QtCore/QRandomGenerator>

#include <map>
#include <set>

using namespace px;
using namespace pxtest;

namespace {

// Checks the physical invariants of a .DB by reading its bytes: the chain from the first
// block visits blocks in key order (compared by `keyBytes` of each record), block 1 comes
// first, prev links match, the counts in the header are exact and free blocks are not in the
// chain. Returns the number of records found.
qint64 checkFile(const QString &path, int keyBytes) {
    // The header gives the scale for every later offset: record size, header size and a block size
    // in units of 1024 bytes. Block numbers start at 1, so block b lies at headerSize + (b - 1) *
    // blockSize, and 0 as a block number ends a list.
    const QByteArray f = readFile(path);
    const int recordSize = le16(f, 0), headerSize = le16(f, 2), blockSize = quint8(f[5]) * 1024;
    const quint16 fileBlocks = le16(f, 0x0C);
    // Blocks on the free list still take up space in the file, so the size must match the count of
    // all blocks, not just those in the chain.
    EXPECT_EQ(f.size(), headerSize + qint64(fileBlocks) * blockSize);
    EXPECT_EQ(le16(f, 0x3A), fileBlocks);
    std::set<int> chain;
    QByteArray previousKey;
    qint64 records = 0;
    int prev = 0, last = 0;
    // The first word of a block is the number of the next one, so the walk follows the links and
    // not the position in the file. Splits can put a later block between two earlier ones.
    for (int b = le16(f, 0x0E); b != 0; b = le16(f, headerSize + qint64(b - 1) * blockSize)) {
        EXPECT_TRUE(chain.insert(b).second) << "loop at " << b;
        if (chain.size() == 1) {
            EXPECT_EQ(b, 1) << "block 1 leads the chain";
        }
        const qint64 at = headerSize + qint64(b - 1) * blockSize;
        EXPECT_EQ(le16(f, at + 2), prev) << "prev link of block " << b;
        // The word at offset 4 is the signed offset of the block's last record, not a count. With
        // 60-byte records, 120 means 3 records, 0 means 1 and -60 means none; without the qint16
        // cast the empty block would come out as a huge count.
        const int count = qint16(le16(f, at + 4)) / recordSize + 1;
        // Only the first block may be empty, which is how a table without records looks. Any other
        // block has to leave the chain once its last record is gone.
        if (chain.size() > 1) {
            EXPECT_GT(count, 0) << "empty block " << b << " in the chain";
        }
        for (int i = 0; i < count; ++i) {
            const QByteArray key = f.mid(at + 6 + qint64(i) * recordSize, keyBytes);
            // The comparison is strict, so equal neighbouring keys fail too. previousKey carries
            // over from block to block, which also checks the order across block borders. Passing
            // 0 for keyBytes turns the order check off, as unkeyed tables need.
            if (keyBytes > 0 && records > 0) {
                EXPECT_LT(previousKey, key) << "order broken in block " << b;
            }
            previousKey = key;
            ++records;
        }
        prev = last = b;
    }
    EXPECT_EQ(le32(f, 0x06), records);
    EXPECT_EQ(le16(f, 0x0A), chain.size());
    EXPECT_EQ(le16(f, 0x10), last);
    // A free block reuses its first word as the link to the next free block. The step limit ends
    // the walk even if the free list runs in a circle.
    for (int b = le16(f, 0x4D), steps = 0; b != 0 && steps <= fileBlocks; ++steps) {
        EXPECT_EQ(chain.count(b), 0u) << "free block " << b << " is in the chain";
        b = le16(f, headerSize + qint64(b - 1) * blockSize);
    }
    return records;
}

} // namespace

class KeyedTableTest : public TempDirTest {};

// Runs the same random inserts, updates and deletes on the table and on a std::map, then compares
// the rows and the bytes of the file. The map sorts by number and then by name bytes, which is the
// order the table has to keep.
TEST_F(KeyedTableTest, RandomChangesKeepKeyOrderAcrossBlocks) {
    // Key: I then A8 over letters whose Czech order is their byte order (no c/h), so the
    // model can compare bytes. 1 KB blocks hold 17 records: many splits, merges and frees.
    const TableDef def = makeDef({{"Rada", FieldType::Long},
                                  {"Jmeno", FieldType::Alpha, 8},
                                  {"Hodnota", FieldType::Number},
                                  {"Text", FieldType::Alpha, 40}},
                                 2, 1);
    auto table = Table::create(path("Model.DB"), def);
    table->setSynchronous(false);
    using Key = std::pair<int, QByteArray>;
    std::map<Key, double> model;
    // The fixed seed makes every run draw the same sequence, so a failing step can be reproduced.
    QRandomGenerator rng(20240131);
    auto randomKey = [&] {
        QByteArray name;
        // Short names make key collisions likely: there are only 6 * 17 = 102 keys with a
        // one-letter name, so the paths for duplicate keys are exercised as well.
        const int len = 1 + int(rng.bounded(4));
        for (int i = 0; i < len; ++i)
            name += "abdegjkmnoprstuvz"[rng.bounded(17)];
        return Key{int(rng.bounded(6)), name};
    };
    auto makeRecord = [&](const Key &k, double v) {
        Record r = table->newRecord();
        r.setValue(0, k.first);
        r.setValue(1, QString::fromLatin1(k.second));
        r.setValue(2, v);
        r.setValue(3, QStringLiteral("řádek %1").arg(v));
        return r;
    };
    auto bookmarkOf = [&](const Key &k) {
        Cursor c = table->cursor();
        EXPECT_TRUE(c.seek({k.first, QString::fromLatin1(k.second)}));
        return c.bookmark();
    };
    auto verify = [&] {
        QStringList expected;
        // The value fills both %3 places, because the record's text field is built from the same
        // number as its value field.
        for (const auto &[k, v] : model)
            expected
                << QStringLiteral("%1|%2|%3|řádek %3").arg(k.first).arg(QString::fromLatin1(k.second)).arg(v);
        EXPECT_EQ(dump(*table), expected);
        EXPECT_EQ(table->recordCount(), qint64(model.size()));
    };
    for (int step = 0; step < 3000; ++step) {
        // Of ten draws, 0 to 4 insert, 5 and 6 update under the same key, 7 updates to a random
        // key, and 8 and 9 delete. An empty model forces an insert, as there is nothing to pick.
        const int op = int(rng.bounded(10));
        if (op < 5 || model.empty()) {
            const Key k = randomKey();
            const double v = step;
            Record r = makeRecord(k, v);
            if (model.count(k)) {
                EXPECT_THROW(table->insert(r), EDBEngineError);
                continue;
            }
            table->insert(r);
            model[k] = v;
        } else {
            auto it = model.begin();
            std::advance(it, rng.bounded(quint32(model.size())));
            const Key k = it->first;
            const Bookmark bm = bookmarkOf(k);
            if (op < 8) {
                const Key nk = op == 7 ? randomKey() : k;
                Record r = makeRecord(nk, step);
                // Draw 7 can return the record's own key, which is a plain update and must
                // succeed. Only a key held by another record is a violation, and the model then
                // stays as it is.
                if (nk != k && model.count(nk)) {
                    try {
                        table->update(bm, r);
                        ADD_FAILURE() << "duplicate key accepted";
                    } catch (const EDBEngineError &e) {
                        EXPECT_EQ(e.ErrorCode(), dbierr::KeyViol);
                    }
                    continue;
                }
                table->update(bm, r);
                // Erasing before assigning works for both cases: with nk equal to k the entry is
                // simply put back with its new value.
                model.erase(k);
                model[nk] = step;
            } else {
                table->remove(bm);
                model.erase(k);
            }
        }
        if (step % 500 == 499) {
            verify();
            // The file is read while the table is open and without a flush(), so this relies on
            // finished changes having been written out already.
            checkFile(path("Model.DB"), 0);
        }
    }
    verify();
    table->close();
    table = Table::open(path("Model.DB"));
    table->setSynchronous(false);
    verify();
    // The 12 key bytes are the 4 of the number plus the 8 of the name, compared as they are
    // stored.
    EXPECT_EQ(checkFile(path("Model.DB"), 12), qint64(model.size()));
    // Deleting everything keeps block 1 as the only, empty block.
    while (table->recordCount() > 0) {
        // Always removing the first record empties the table from the front, so block 1 must go on
        // leading the chain even when its own records run out before those of later blocks.
        Cursor c = table->cursor();
        ASSERT_TRUE(c.first());
        table->remove(c.bookmark());
    }
    EXPECT_EQ(checkFile(path("Model.DB"), 12), 0);
    const QByteArray f = readFile(path("Model.DB"));
    EXPECT_EQ(le16(f, 0x0E), 1);
    EXPECT_EQ(le16(f, 0x0A), 1);
}

// A refused insert or update must leave the file byte for byte the same, as well as the change
// counter and the record count.
TEST_F(KeyedTableTest, KeyViolationChangesNothing) {
    const TableDef def = makeDef({{"Kod", FieldType::Alpha, 4}, {"Nazev", FieldType::Alpha, 20}}, 1, 1);
    auto table = Table::create(path("Gbanky.DB"), def);
    for (const char *code : {"0100", "0300", "0800"}) {
        Record r = table->newRecord();
        r.setValue(0, QString::fromLatin1(code));
        r.setValue(1, QStringLiteral("Banka %1").arg(QLatin1String(code)));
        table->insert(r);
    }
    // Writes out anything pending first, so that the bytes saved in `before` can only differ later
    // through the refused changes.
    table->flush();
    const QByteArray before = readFile(path("Gbanky.DB"));
    const quint32 counter = table->changeCounter();
    Record dup = table->newRecord();
    dup.setValue(0, QStringLiteral("0300"));
    dup.setValue(1, QStringLiteral("jiná"));
    try {
        table->insert(dup);
        FAIL() << "duplicate inserted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), 9729);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Porušení klíče")));
    }
    // Changing a key onto an existing one fails the same way.
    Cursor c = table->cursor();
    ASSERT_TRUE(c.seek({QStringLiteral("0800")}));
    Record moved = c.record();
    moved.setValue(0, QStringLiteral("0100"));
    EXPECT_THROW(table->update(c.bookmark(), moved), EDBEngineError);
    EXPECT_EQ(readFile(path("Gbanky.DB")), before);
    EXPECT_EQ(table->changeCounter(), counter);
    EXPECT_EQ(table->recordCount(), 3);
    // A successful change bumps the change counter once.
    moved.setValue(0, QStringLiteral("0900"));
    // The cursor still stands on 0800 after the refused update, so its bookmark is used again,
    // this time with a free key.
    table->update(c.bookmark(), moved);
    EXPECT_EQ(table->changeCounter(), counter + 1);
    // The counter is also kept in the header, at 0x74, and has to agree with the value in memory.
    EXPECT_EQ(le32(readFile(path("Gbanky.DB")), 0x74), counter + 1);
}

TEST_F(KeyedTableTest, BookmarksSurviveReopening) {
    const TableDef keyedDef = makeDef(
        {{"Rada", FieldType::Alpha, 5}, {"Cislo", FieldType::Long}, {"Text", FieldType::Alpha, 10}}, 2);
    const TableDef plainDef = makeDef({{"Text", FieldType::Alpha, 10}}, 0);
    std::vector<std::pair<Bookmark, QString>> keyedMarks, plainMarks;
    {
        auto keyed = Table::create(path("Keyed.DB"), keyedDef);
        auto plain = Table::create(path("Plain.DB"), plainDef);
        for (int i = 0; i < 300; ++i) {
            Record r = keyed->newRecord();
            r.setValue(0, i % 2 ? QStringLiteral("FV") : QStringLiteral("ZAL"));
            // Falling numbers and alternating series make later records land in front of earlier
            // ones, so the bookmarks kept from insert() must hold while their records are shifted
            // and blocks split.
            r.setValue(1, 1000 - i);
            r.setValue(2, QStringLiteral("k%1").arg(i));
            const Bookmark bm = keyed->insert(r);
            Record p = plain->newRecord();
            p.setValue(0, QStringLiteral("p%1").arg(i));
            const Bookmark pbm = plain->insert(p);
            // Keeps a sample of nine bookmarks, for i = 0, 37, 74 and so on up to 296.
            if (i % 37 == 0) {
                keyedMarks.emplace_back(bm, QStringLiteral("k%1").arg(i));
                plainMarks.emplace_back(pbm, QStringLiteral("p%1").arg(i));
            }
        }
    }
    auto keyed = Table::open(path("Keyed.DB"));
    auto plain = Table::open(path("Plain.DB"));
    Cursor kc = keyed->cursor(), pc = plain->cursor();
    for (const auto &[bm, text] : keyedMarks) {
        ASSERT_TRUE(kc.gotoBookmark(bm));
        EXPECT_EQ(kc.value(2).toString(), text);
        // A bookmark taken from the cursor must equal the one insert() returned, so callers can
        // compare bookmarks directly.
        EXPECT_EQ(kc.bookmark(), bm);
    }
    for (const auto &[bm, text] : plainMarks) {
        ASSERT_TRUE(pc.gotoBookmark(bm));
        EXPECT_EQ(pc.value(0).toString(), text);
    }
    // A bookmark that matches no record gives false and does not throw.
    EXPECT_FALSE(kc.gotoBookmark(QByteArray("nonsense")));
    EXPECT_FALSE(pc.gotoBookmark(QByteArray::fromHex("00000FFF")));
}

TEST_F(KeyedTableTest, UnkeyedTablesAppendAndRenumberAfterDeletes) {
    auto table = Table::create(path("LFirma.DB"),
                               makeDef({{"Nazev", FieldType::Alpha, 30}, {"Cislo", FieldType::Short}}, 0, 1));
    for (int i = 0; i < 100; ++i) {
        Record r = table->newRecord();
        r.setValue(0, QStringLiteral("Firma %1").arg(i));
        r.setValue(1, i);
        table->insert(r);
    }
    Cursor c = table->cursor();
    // Record numbers start at 1, so record 50 is the one with value 49.
    ASSERT_TRUE(c.moveTo(50));
    EXPECT_EQ(c.value(1).toInt(), 49);
    table->remove(c.bookmark());
    EXPECT_FALSE(c.hasRecord()); // its record is gone
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(1).toInt(), 50);
    // The record after the deleted one was number 51 and moves up to 50, so next() reaches the
    // following value without skipping one.
    EXPECT_EQ(c.recNo(), 50);
    EXPECT_EQ(checkFile(path("LFirma.DB"), 0), 99);
    EXPECT_THROW(c.seek({1}), EDBEngineError); // no key to seek by
}

TEST_F(KeyedTableTest, AutoIncrementContinuesFromTheHeader) {
    const TableDef def = makeDef({{"Klic", FieldType::AutoInc}, {"Text", FieldType::Alpha, 10}}, 1);
    {
        auto table = Table::create(path("Auto.DB"), def);
        for (int i = 0; i < 3; ++i) {
            Record r = table->newRecord();
            r.setValue(1, QStringLiteral("a%1").arg(i));
            table->insert(r);
            EXPECT_EQ(r.value(0).toInt(), i + 1); // written back into the record
        }
        Record given = table->newRecord();
        given.setValue(0, 10); // an explicit value moves the counter on
        table->insert(given);
    }
    // The header holds the last number used, not the next one: 10 is stored here and the first
    // insert after reopening gets 11.
    EXPECT_EQ(le32(readFile(path("Auto.DB")), 0x49), 10u);
    auto table = Table::open(path("Auto.DB"));
    Record r = table->newRecord();
    table->insert(r);
    EXPECT_EQ(r.value(0).toInt(), 11);
}
