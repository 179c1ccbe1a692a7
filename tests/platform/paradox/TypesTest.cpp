// Every field type written, read back after reopening, and refused when a value does not fit.

#include "TestSupport.h"

#include "platform/paradox/FieldCodec.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <functional>
#include <limits>

using namespace px;
using namespace pxtest;

namespace {

// The tests address these fields by position (0 is the key, 10 the counter, 12 the byte field), so
// a field added in the middle shifts every expected value and every refused case. The last two
// arguments give one key field and blocks of 2 KB.
TableDef allTypes() {
    return makeDef({{"Klic", FieldType::Long},
                    {"Text", FieldType::Alpha, 12},
                    {"Datum", FieldType::Date},
                    {"Kratke", FieldType::Short},
                    {"Dlouhe", FieldType::Long},
                    {"Penize", FieldType::Money},
                    {"Cislo", FieldType::Number},
                    {"Ano", FieldType::Logical},
                    {"Cas", FieldType::Time},
                    {"Okamzik", FieldType::Timestamp},
                    {"Pocitadlo", FieldType::AutoInc},
                    {"Presne", FieldType::BCD, 3},
                    {"Bajty", FieldType::Bytes, 4}},
                   1, 2);
}

// Fixed to UTC, so the expected instant depends neither on the time zone nor on the summer time of
// the machine that runs the test.
QDateTime utc(int y, int m, int d, int h, int mi, int s, int ms) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class TypesTest : public TempDirTest {};

// Each row is written through a record, the table is closed by leaving its scope, and the values
// are compared after a new opening, so nothing can pass merely because it was still in memory.
TEST_F(TypesTest, EveryTypeRoundTripsWithBlanksAndLimits) {
    // One row per case: values for fields 1..12 (field 0 is the key, field 10 the counter).
    const std::vector<std::vector<QVariant>> rows = {
        // all blank
        {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
        // zero values (zero is not blank)
        {QStringLiteral("0"),
         QDate(1, 1, 1),
         0,
         0,
         0.0,
         0.0,
         false,
         QTime(0, 0),
         utc(1, 1, 1, 0, 0, 0, 0),
         {},
         QStringLiteral("0.000"),
         QByteArray::fromHex("01")},
        // negative limits
        {QStringLiteral("Ž"),
         QDate(1899, 12, 30),
         -32767,
         -2147483647,
         -0.01,
         -1.7976931348623157e308,
         false,
         QTime(0, 0, 0, 1),
         utc(1970, 1, 1, 0, 0, 0, 1),
         {},
         QStringLiteral("-99999999999999999999999999999.999"),
         QByteArray::fromHex("FFFFFFFF")},
        // positive limits and Czech text at full length
        {QStringLiteral("Příliš žluťo"),
         QDate(9999, 12, 31),
         32767,
         2147483647,
         1e15 + 0.25,
         1.7976931348623157e308,
         true,
         QTime(23, 59, 59, 999),
         utc(9999, 12, 31, 23, 59, 59, 999),
         {},
         QStringLiteral("12.345"),
         QByteArray::fromHex("00000001")},
    };
    {
        auto table = Table::create(path("Typy.DB"), allTypes());
        int key = 1;
        // The keys run 1, 2, 3, 4 in the order of the rows, which lets the reading loop below
        // match the cursor's position with an index into the same list.
        for (const auto &values : rows) {
            Record r = table->newRecord();
            r.setValue(0, key++);
            for (int f = 1; f <= 12; ++f)
                r.setValue(f, values[std::size_t(f - 1)]);
            table->insert(r);
        }
    }
    // The name differs from the created one in letter case only, so the opening has to find the
    // file regardless of case.
    auto table = Table::open(path("TYPY.db"));
    Cursor c = table->cursor();
    int row = 0;
    for (bool ok = c.first(); ok; ok = c.next(), ++row) {
        const auto &values = rows[std::size_t(row)];
        for (int f = 1; f <= 12; ++f) {
            const QVariant got = c.value(f);
            // Every row passes a blank for the counter, yet a number must come back: the table
            // assigns it on insertion, row 0 getting 1 and row 3 getting 4. The check stands
            // before the blank check, which would otherwise expect no value here.
            if (f == 10) { // autoincrement: 1, 2, 3 ... in insertion order
                EXPECT_EQ(got, QVariant(row + 1));
                continue;
            }
            // The lists leave out the key, so field f is found at f - 1: the text, field 1, is
            // element 0.
            const QVariant &want = values[std::size_t(f - 1)];
            if (!want.isValid()) {
                EXPECT_FALSE(got.isValid()) << "row " << row << " field " << f;
                EXPECT_TRUE(c.isNull(f));
                continue;
            }
            EXPECT_FALSE(c.isNull(f)) << "row " << row << " field " << f;
            // A shorter value comes back filled with zero bytes: the single byte 01 is read as 01
            // 00 00 00, while FFFFFFFF already has the four bytes and stays as it is.
            if (f == 12) // Y keeps its full size
                EXPECT_EQ(got.toByteArray(), want.toByteArray().leftJustified(4, '\0'));
            else
                EXPECT_EQ(got, want) << "row " << row << " field " << f << " got "
                                     << got.toString().toStdString();
        }
    }
    // Without this count a table that lost its rows would pass, since the loop would simply end
    // early.
    EXPECT_EQ(row, int(rows.size()));
    EXPECT_EQ(table->lastAutoInc(), 4u);
}

// The refusal belongs to setValue, before any insertion: the value either fits the field or throws
// and leaves the bytes of the record as they were.
TEST_F(TypesTest, ValuesThatDoNotFitAreRefusedAndChangeNothing) {
    auto table = Table::create(path("Typy.DB"), allTypes());
    Record r = table->newRecord();
    // A valid text goes in first, so a refused value that blanked or half overwrote the field
    // would show in the comparison of bytes.
    r.setValue(1, QStringLiteral("beze změny"));
    const QByteArray before = r.bytes();
    const struct {
        int field;
        QVariant value;
    } cases[] = {
        {1, QStringLiteral("o znak delší!")},                      // 13 > 12
        {1, QStringLiteral("čínský 中")},                          // not in CP1250
        {1, QStringLiteral("a") + QChar(0) + QStringLiteral("b")}, // NUL inside
        {1, 5},                                                    // not text
        {2, QDate(10000, 1, 1)},                                   // after 9999-12-31
        {3, 32768},                                                // S range
        {3, -32768},                                               // the blank pattern
        {3, 1.5},                                                  // not whole
        {4, qlonglong(2147483648LL)},                              // I range
        {5, std::numeric_limits<double>::quiet_NaN()},             // NaN
        {6, std::numeric_limits<double>::infinity()},
        {6, QStringLiteral("12")},      // text into a number
        {8, QDate(2024, 1, 1)},         // date into time
        {11, QStringLiteral("1.2345")}, // more decimals than the field keeps
        {11, QStringLiteral("x")},
        {12, QByteArray(5, 'x')}, // Y4
    };
    // All cases use the same record and the same earlier bytes, so a change let through by one
    // case also makes the following ones fail.
    for (const auto &c : cases) {
        EXPECT_THROW(r.setValue(c.field, c.value), EConvertError) << "field " << c.field;
        EXPECT_EQ(r.bytes(), before) << "field " << c.field;
    }
    // The first case again, this time for its message, which must name the field and the reason.
    // The loop above already checks that this value throws, so no failure branch is needed here.
    try {
        r.setValue(1, QStringLiteral("o znak delší!"));
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Text"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("příliš dlouhý")));
    }
    EXPECT_EQ(table->recordCount(), 0);
}

TEST_F(TypesTest, BlobsOfEverySizeRoundTrip) {
    const TableDef def = makeDef({{"Klic", FieldType::Long},
                                  {"Poznamka", FieldType::Memo, 10},
                                  {"Data", FieldType::Binary, 0},
                                  {"Obrazek", FieldType::Graphic, 5}},
                                 1, 2);
    // The lengths lie on both sides of the places where storage may change: 9, 10 and 11 around
    // the memo's declared size of 10, three around 2048, two just under 4096, and 70000, which no
    // longer fits a 16-bit length.
    const std::vector<int> sizes = {0, 1, 9, 10, 11, 2047, 2048, 2049, 4087, 4088, 5000, 70000};
    auto text = [](int n) {
        QString s;
        const QString alphabet = QStringLiteral("aábcčdďeéěfghchiíjklmnňoópqrřsštťuúůvwxyýzž ");
        for (int i = 0; i < n; ++i)
            s += alphabet[i % alphabet.size()];
        return s;
    };
    // The step of 7 is odd, so the pattern runs through all 256 byte values before it repeats,
    // zero included (at i = 219: 219 * 7 + 3 = 1536 = 6 * 256). A blob cut at a zero byte or
    // shifted by a few bytes is noticed.
    auto bytes = [](int n) {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char((i * 7 + 3) & 0xFF);
        return b;
    };
    {
        auto table = Table::create(path("Bloby.DB"), def);
        int key = 0;
        for (int n : sizes) {
            Record r = table->newRecord();
            r.setValue(0, ++key);
            r.setValue(1, text(n));
            r.setValue(2, bytes(n));
            // One byte more than the others, so this field is never empty: at n = 0 it holds one
            // byte beside two blank blobs.
            r.setValue(3, bytes(n + 1));
            table->insert(r);
        }
    }
    // The blob file consists of whole blocks of 4096 bytes, whatever the lengths of the blobs in
    // it.
    EXPECT_EQ(readFile(path("Bloby.MB")).size() % 4096, 0);
    auto table = Table::open(path("Bloby.DB"));
    Cursor c = table->cursor();
    for (int n : sizes) {
        // A fresh cursor stands before the first row, so the first next() reaches it; key order
        // equals the order of the sizes.
        ASSERT_TRUE(c.next());
        // An empty text or byte array is stored as a blank and cannot be told from a value never
        // set.
        if (n == 0) {
            EXPECT_TRUE(c.isNull(1));
            EXPECT_FALSE(c.value(1).isValid());
            EXPECT_TRUE(c.isNull(2));
        } else {
            EXPECT_EQ(c.value(1).toString(), text(n)) << n;
            EXPECT_EQ(c.value(2).toByteArray(), bytes(n)) << n;
        }
        EXPECT_EQ(c.value(3).toByteArray(), bytes(n + 1)) << n;
    }
}

TEST_F(TypesTest, ChangedAndDeletedBlobsFreeTheirSpaceForReuse) {
    const TableDef def = makeDef({{"Klic", FieldType::Long}, {"Poznamka", FieldType::Memo, 1}}, 1, 2);
    auto table = Table::create(path("Bloby.DB"), def);
    std::vector<Bookmark> marks;
    // Even rows get a large memo of 9000 characters, odd rows a small one of 100, so both kinds of
    // space are freed and reused. The bookmarks kept here must go on finding their rows through
    // all later changes.
    for (int i = 0; i < 40; ++i) {
        Record r = table->newRecord();
        r.setValue(0, i);
        r.setValue(1, QString(i % 2 ? 100 : 9000, QChar(u'a' + i % 26)));
        marks.push_back(table->insert(r));
    }
    const qint64 size = readFile(path("Bloby.MB")).size();
    // Rewriting every memo and deleting half the rows, twice, must not grow the file.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < marks.size(); ++i) {
            Record r;
            ASSERT_TRUE(table->fetch(marks[i], r));
            r.setValue(1, QString(i % 2 ? 120 : 8000, QChar(u'A' + int(i) % 26)));
            table->update(marks[i], r);
        }
    }
    // Two blocks (8192 bytes) of slack are allowed, far less than even one round of rewriting
    // twenty memos of 8000 characters would add if the old space were not reused.
    EXPECT_LE(readFile(path("Bloby.MB")).size(), size + 4096 * 2);
    for (std::size_t i = 0; i < marks.size(); i += 2)
        table->remove(marks[i]);
    // Ten large and ten small memos go in after twenty large ones were removed, so there is room
    // for them within the same limit.
    for (int i = 100; i < 120; ++i) {
        Record r = table->newRecord();
        r.setValue(0, i);
        r.setValue(1, QString(i % 2 ? 100 : 9000, u'z'));
        table->insert(r);
    }
    EXPECT_LE(readFile(path("Bloby.MB")).size(), size + 4096 * 2);
    // Copying a record (its blob descriptors included) gives the copy its own blob.
    Record copy;
    ASSERT_TRUE(table->fetch(marks[1], copy));
    copy.setValue(0, 1000);
    const Bookmark copied = table->insert(copy);
    // The original goes before the copy is read: if both rows shared one blob, its space would now
    // be free and the copy would lose its text.
    table->remove(marks[1]);
    Record back;
    ASSERT_TRUE(table->fetch(copied, back));
    // Row 1 is odd, so it survived the removal of the even rows and carries the text of the last
    // rewriting, 120 times 'B'.
    EXPECT_EQ(back.value(1).toString(), QString(120, QChar(u'A' + 1)));
}

// The free space of the .MB is learnt when the table opens: a later memo write goes straight to
// a block with room, without walking the file, however many blocks it has.
TEST_F(TypesTest, MemoWritesDoNotWalkTheBlobFile) {
    const TableDef def = makeDef({{"Klic", FieldType::Long}, {"Poznamka", FieldType::Memo, 1}}, 1, 2);
    auto memo = [](int i) { return QString(300, QChar(u'a' + i % 26)); };
    {
        auto table = Table::create(path("Bloby.DB"), def);
        table->beginTransaction();
        for (int i = 0; i < 600; ++i) {
            Record r = table->newRecord();
            r.setValue(0, i);
            r.setValue(1, memo(i));
            table->insert(r);
        }
        table->commit();
    }
    // Guards the meaning of the test: in a file of few blocks even a full walk would take few
    // reads. 600 memos of 300 characters make 180000 bytes, above the 163840 asked for.
    ASSERT_GT(readFile(path("Bloby.MB")).size(), 40 * 4096);
    FaultyFileSystem fs;
    OpenOptions options;
    options.fileSystem = &fs;
    auto table = Table::open(path("Bloby.DB"), options);
    // The opening may read as much as it needs to learn the free space; only the reads after it
    // count.
    fs.readsOf.clear();
    Cursor c = table->cursor();
    ASSERT_TRUE(c.next());
    table->remove(c.bookmark()); // a slot in the first small-blob block frees up
    for (int i = 1000; i < 1003; ++i) {
        Record r = table->newRecord();
        r.setValue(0, i);
        r.setValue(1, memo(i));
        table->insert(r);
    }
    // The .MB header and the one block changed, nothing else.
    EXPECT_LE(fs.readsOf.value(QStringLiteral("MB")), 2);
    table->close();
    auto reopened = Table::open(path("Bloby.DB"));
    Cursor back = reopened->cursor();
    ASSERT_TRUE(back.next());
    // Key 0 was removed, so the first row is now key 1; the last is 1002, and 600 - 1 + 3 rows
    // remain.
    EXPECT_EQ(back.value(1).toString(), memo(1));
    ASSERT_TRUE(back.last());
    EXPECT_EQ(back.value(1).toString(), memo(1002));
    EXPECT_EQ(reopened->recordCount(), 602);
}

// A stored date or timestamp outside the years 1..9999 cannot come from a write: it is a
// damaged value, refused with a message naming the field, while the rest of the record reads.
TEST_F(TypesTest, DatesOutsideYearsOneToNineThousandAreDamagedValues) {
    const TableDef def = makeDef(
        {{"Klic", FieldType::Long}, {"Datum", FieldType::Date}, {"Okamzik", FieldType::Timestamp}}, 1, 1);
    {
        auto table = Table::create(path("Data.DB"), def);
        Record r = table->newRecord();
        r.setValue(0, 1);
        r.setValue(1, QDate(2024, 1, 31));
        r.setValue(2, utc(2024, 1, 31, 13, 30, 15, 0));
        table->insert(r);
    }
    const QByteArray good = readFile(path("Data.DB"));
    // The first record begins at byte 2054, behind 2048 bytes of file header and 6 bytes of block
    // header.
    const int record = 0x800 + 6;
    constexpr double msPerDay = 86400000.0;
    struct Case {
        const char *what;
        int field;
        // Receives the address of the field itself, not of the record, and overwrites it in its
        // stored form: 4 bytes for a date, 8 for a timestamp.
        std::function<void(char *)> damage;
    };
    // Day 1 is the first of January of year 1, so 9999-12-31 is day 3652059 and 3652060 is the
    // first day too late. Timestamps count the same days in milliseconds.
    const std::vector<Case> cases = {
        {"date after 9999", 1, [](char *p) { codec::putFlipped(p, 4, 3652060); }},
        {"date before year 1", 1, [](char *p) { codec::putFlipped(p, 4, -5); }},
        {"timestamp after 9999", 2, [](char *p) { codec::putNumber(p, 3652060.0 * msPerDay); }},
        {"timestamp in year 100000", 2, [](char *p) { codec::putNumber(p, 4.0e7 * msPerDay); }},
        {"timestamp before year 1", 2, [](char *p) { codec::putNumber(p, -msPerDay); }},
        {"timestamp not a number", 2,
         [](char *p) { codec::putNumber(p, std::numeric_limits<double>::quiet_NaN()); }},
    };
    for (const Case &c : cases) {
        // Every case starts from the intact bytes, so damages do not add up; asking for writable
        // data detaches the copy and leaves the original alone.
        QByteArray bytes = good;
        // The key takes 4 bytes and the date 4 more, so the date lies at 2058 and the timestamp at
        // 2062.
        c.damage(bytes.data() + record + (c.field == 1 ? 4 : 8));
        writeFile(path("Vadna.DB"), bytes);
        auto table = Table::open(path("Vadna.DB"));
        Cursor cur = table->cursor();
        // Opening the table, reaching the row and reading its key must all succeed; only reading
        // the damaged field itself throws.
        ASSERT_TRUE(cur.first()) << c.what;
        EXPECT_EQ(cur.value(0).toInt(), 1) << c.what;
        try {
            cur.value(c.field);
            ADD_FAILURE() << c.what << ": read as " << cur.value(c.field).toString().toStdString();
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), 0x2302) << c.what;
            EXPECT_TRUE(e.Message().contains(def.fields[std::size_t(c.field)].name)) << c.what;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("poškozen"))) << e.Message().toStdString();
        }
    }
}
