// Damaged and foreign files are refused with a Czech error naming the file, never a crash,
// hang or huge allocation.

#include "TestSupport.h"

#include <QtCore/QRandomGenerator>

#include <functional>

using namespace px;
using namespace pxtest;

namespace {

// Reads every value of every record through every index; throws what the engine throws.
void readEverything(const QString &file) {
    // The read-only open is part of what is exercised, because whatever it throws passes to the
    // caller just as an error from a read does.
    auto table = Table::open(file, {AccessMode::ReadOnly, nullptr});
    for (const IndexDef &ix : table->indexes()) {
        Cursor c = table->cursor(ix.name);
        // An empty table makes first() return false and the body is skipped. The loop has no bound
        // of its own, so a block chain that loops must be refused by the engine, or next() would
        // go on returning true.
        for (bool ok = c.first(); ok; ok = c.next())
            for (int f = 0; f < table->fieldCount(); ++f)
                c.value(f);
    }
}

} // namespace

// Builds one sound table for each test and keeps its two files as byte arrays. The tests damage
// copies of them and write those out under another name, so a case starts from the sound bytes and
// not from what the case before it left.
class CorruptionTest : public TempDirTest {
protected:
    void SetUp() override {
        // Three fields, 1 KB blocks (42 records each), 200 records in 5+ blocks, memos in the .MB.
        TableDef def = makeDef(
            {{"Id", FieldType::Long}, {"Nazev", FieldType::Alpha, 12}, {"Memo", FieldType::Memo, 2}}, 1, 1);
        auto table = Table::create(path("Dobra.DB"), def);
        table->setSynchronous(false);
        // Memo lengths run from 10 characters in row 0 to 3990 in row 199. Even the shortest
        // exceeds the 2-byte leader, so the first record's descriptor points into the .MB, which
        // the blob tests rely on.
        for (int i = 0; i < 200; ++i) {
            Record r = table->newRecord();
            r.setValue(0, i);
            r.setValue(1, QStringLiteral("řádek %1").arg(i));
            r.setValue(2, QString(10 + i * 20, u'm'));
            table->insert(r);
        }
        // The table must go before its files are read back, so that the copies hold what a closed
        // table leaves on disk.
        table.reset();
        good = readFile(path("Dobra.DB"));
        goodMb = readFile(path("Dobra.MB"));
        // Id takes 4 bytes, Nazev 12, and the memo 12: its 2-byte leader followed by a 10-byte
        // descriptor.
        recordSize = 4 + 12 + 12;
    }
    // Blocks are numbered from 1 and follow the 0x800-byte header, so block 1 starts at 0x800 and
    // block 2 at 0xC00.
    qint64 blockAt(int block) const { return 0x800 + qint64(block - 1) * 1024; }

    QByteArray good, goodMb;
    int recordSize = 0;
};

TEST_F(CorruptionTest, DamagedHeadersAndChainsAreRefused) {
    // Block 1 opens with the number of the next block, and its addDataSize lies 4 bytes further
    // on. Writing 1 here makes the block its own successor, while 900 names a block far past the
    // end.
    const int nextBlockOfFirst = 0x800;
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> damage;
        int code;
        const char *text;
    };
    // Most cases break one rule between header, chain and file size. A stored record size of 29
    // contradicts the fields' sum of 28, and a count of 199 contradicts the 200 records in the
    // chain. addDataSize is the offset of the last record, so one record gives 0 and an empty
    // block -28; -56 is therefore impossible, and 5 is no multiple of 28.
    const std::vector<Case> cases = {
        {"empty file", [](QByteArray &b) { b.clear(); }, dbierr::HeaderCorrupt, "kratší než hlavička"},
        {"truncated fixed header", [](QByteArray &b) { b.truncate(0x50); }, dbierr::HeaderCorrupt, "kratší"},
        {"truncated header", [](QByteArray &b) { b.truncate(0x400); }, dbierr::HeaderCorrupt, "zkrácený"},
        {"truncated blocks", [](QByteArray &b) { b.chop(100); }, dbierr::HeaderCorrupt, "zkrácený"},
        {"wrong record size", [](QByteArray &b) { put16(b, 0x00, 29); }, dbierr::HeaderCorrupt,
         "délka záznamu"},
        {"zero record size", [](QByteArray &b) { put16(b, 0x00, 0); }, dbierr::HeaderCorrupt,
         "délka záznamu"},
        {"huge record count", [](QByteArray &b) { put32(b, 0x06, 0xFFFFFFFF); }, dbierr::HeaderCorrupt,
         "záznamů"},
        {"record count off by one", [](QByteArray &b) { put32(b, 0x06, 199); }, dbierr::HeaderCorrupt,
         "záznamů"},
        {"huge block count", [](QByteArray &b) { put16(b, 0x0C, 0xFFFF); }, dbierr::HeaderCorrupt,
         "zkrácený"},
        {"no fields", [](QByteArray &b) { put16(b, 0x21, 0); }, dbierr::HeaderCorrupt, "počet polí"},
        {"negative key count", [](QByteArray &b) { put16(b, 0x23, 0xFFFF); }, dbierr::HeaderCorrupt, "klíče"},
        {"unknown field type", [](QByteArray &b) { b[0x78 + 2] = char(0x42); }, dbierr::HeaderCorrupt,
         "neznámý typ"},
        {"bad block size", [](QByteArray &b) { b[0x05] = 0; }, dbierr::HeaderCorrupt, "velikost bloku"},
        {"sort name outside", [](QByteArray &b) { put16(b, 0x6E, 0x7FF0); }, dbierr::HeaderCorrupt,
         "mimo hlavičku"},
        {"field name not ended",
         [](QByteArray &b) { b.replace(0x78 + 6 + 4 + 12 + 261, 12, QByteArray(12, 'x')); },
         dbierr::HeaderCorrupt, "není ukončeno"},
        {"index file, not a table", [](QByteArray &b) { b[0x04] = 1; }, dbierr::HeaderCorrupt, "indexový"},
        {"unsupported version", [](QByteArray &b) { b[0x39] = 3; }, 0x2F03, "Nepodporovaná verze Paradoxu"},
        {"encrypted", [](QByteArray &b) { put32(b, 0x5C, 0x20E26198); }, 0x2902, "chráněna heslem"},
        {"chain loops", [&](QByteArray &b) { put16(b, nextBlockOfFirst, 1); }, dbierr::HeaderCorrupt,
         "zacyklil"},
        {"chain leaves the file", [&](QByteArray &b) { put16(b, nextBlockOfFirst, 900); },
         dbierr::HeaderCorrupt, "mimo soubor"},
        {"addDataSize too large", [&](QByteArray &b) { put16(b, nextBlockOfFirst + 4, 0x7FF0); },
         dbierr::HeaderCorrupt, "počet záznamů"},
        {"addDataSize not a multiple", [&](QByteArray &b) { put16(b, nextBlockOfFirst + 4, 5); },
         dbierr::HeaderCorrupt, "počet záznamů"},
        {"addDataSize below empty",
         [&](QByteArray &b) { put16(b, nextBlockOfFirst + 4, quint16(-2 * recordSize)); },
         dbierr::HeaderCorrupt, "počet záznamů"},
    };
    for (const Case &c : cases) {
        QByteArray bytes = good;
        c.damage(bytes);
        writeFile(path("Vadna.DB"), bytes);
        // The .MB written here is the sound one, so a refusal can only come from the damage to the
        // .DB.
        writeFile(path("Vadna.MB"), goodMb);
        try {
            // Reading everything, and not just opening, lets a case pass whichever of the two
            // steps finds the damage. An exception of another type is not caught below and fails
            // the test.
            readEverything(path("Vadna.DB"));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.what << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.text)))
                << c.what << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Vadna.DB"))) << c.what;
        }
    }
}

// Damage to a memo must surface only when that memo is read: the table still opens, the cursor
// still finds the record and its other fields still read.
TEST_F(CorruptionTest, DamagedBlobReferencesFailOnlyTheirValue) {
    // The first record's memo descriptor: after Id (4) + Nazev (12) + leader (2).
    const qint64 descriptor = blockAt(1) + 6 + 4 + 12 + 2;
    struct Case {
        const char *what;
        std::function<void(QByteArray &db, QByteArray &mb)> damage;
        int code;
    };
    // The descriptor starts with a pointer whose low byte is the slot and whose other bytes are
    // the block's offset, so 0x0000103F means slot 63 of the block at 0x1000. The length follows
    // in the next 4 bytes; it is 10 for this memo, so 11 no longer agrees with the slot. Slot 0xFF
    // claims a whole block, which the sub-allocated one at 0x1000 is not.
    const std::vector<Case> cases = {
        {"pointer beyond the file",
         [&](QByteArray &db, QByteArray &) { put32(db, int(descriptor), 0x00FF003F); }, 0x2303},
        {"pointer to the header block",
         [&](QByteArray &db, QByteArray &) { put32(db, int(descriptor), 0x0000003F); }, 0x2303},
        {"pointer not block aligned",
         [&](QByteArray &db, QByteArray &) { put32(db, int(descriptor), 0x0000183F); }, 0x2303},
        {"slot says whole block",
         [&](QByteArray &db, QByteArray &) { put32(db, int(descriptor), 0x000010FF); }, 0x2303},
        {"length differs", [&](QByteArray &db, QByteArray &) { put32(db, int(descriptor) + 4, 11); }, 0x2303},
        {"huge length in leader only",
         [&](QByteArray &db, QByteArray &) {
             // Without a pointer the value would have to lie in the 2-byte leader, so a length of
             // 0x7FFFFFFF must be refused before memory is taken for it.
             put32(db, int(descriptor), 0);
             put32(db, int(descriptor) + 4, 0x7FFFFFFF);
         },
         0x2303},
        {"block type wrong", [&](QByteArray &, QByteArray &mb) { mb[0x1000] = 7; }, 0x2303},
        {"slot emptied",
         [&](QByteArray &, QByteArray &mb) { mb.replace(0x1000 + 12 + 5 * 63, 5, QByteArray(5, '\0')); },
         0x2303},
    };
    for (const Case &c : cases) {
        QByteArray db = good, mb = goodMb;
        c.damage(db, mb);
        writeFile(path("Vadna.DB"), db);
        writeFile(path("Vadna.MB"), mb);
        auto table = Table::open(path("Vadna.DB"));
        Cursor cur = table->cursor();
        ASSERT_TRUE(cur.first()) << c.what;
        EXPECT_EQ(cur.value(1).toString(), QStringLiteral("řádek 0")); // the rest of the record reads
        try {
            cur.value(2);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.what << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("poškozen"))) << c.what;
        }
    }
    // A table with memo fields and no .MB is refused with its own message.
    QFile::remove(path("Vadna.MB"));
    // The last case above damaged only the .MB, so the Vadna.DB still on disk is sound and the
    // absent memo file is the one reason left to refuse it.
    try {
        Table::open(path("Vadna.DB"));
        FAIL() << "opened without its .MB";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), 0x220A);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Vadna.MB")));
    }
}

TEST_F(CorruptionTest, RandomDamageNeverCrashes) {
    // Thousands of random byte changes in the header and the first blocks: every one opens or
    // fails with an engine error; reading what opens fails the same way or succeeds.
    QRandomGenerator rng(77);
    int refused = 0, opened = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray db = good, mb = goodMb;
        const int changes = 1 + int(rng.bounded(4));
        for (int i = 0; i < changes; ++i) {
            const bool inMb = rng.bounded(5) == 0;
            QByteArray &target = inMb ? mb : db;
            // The ranges keep the changes where structure is dense: the .MB's header block with
            // the first 512 bytes of the next block, which include its slot table, and the .DB's
            // header with its first three blocks.
            const int limit = inMb ? 0x1200 : 0x800 + 3 * 1024;
            target[int(rng.bounded(quint32(std::min<qsizetype>(limit, target.size()))))] =
                char(rng.bounded(256));
        }
        writeFile(path("Vadna.DB"), db);
        writeFile(path("Vadna.MB"), mb);
        try {
            readEverything(path("Vadna.DB"));
            ++opened;
        } catch (const EDBEngineError &) {
            ++refused;
        }
    }
    // Both outcomes must occur. Without refusals the damage would be missing the checks, and
    // without opened tables the reading code would hardly be tried.
    EXPECT_GT(refused, 0);
    EXPECT_GT(opened, 0);
}
