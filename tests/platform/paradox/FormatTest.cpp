// Bytes on disk: the header of a fresh table, the worked record, and the value encodings.

#include "TestSupport.h"

#include "platform/paradox/FieldCodec.h"

#include <QtCore/QDateTime>

using namespace px;
using namespace pxtest;

namespace {

QByteArray hex(const char *text) {
    // Spaces in the text only group the bytes for the reader and are dropped before decoding.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Twelve fields whose names take 66 bytes with their NULs, the types of the worked record.
TableDef workedDef() {
    // The record takes 91 bytes: 74 up to the end of the memo, whose 1-byte leader and descriptor
    // make 11, and 17 for the BCD field.
    return makeDef({{"Id", FieldType::Long},
                    {"Nazev", FieldType::Alpha, 20},
                    {"Datum", FieldType::Date},
                    {"Pocet", FieldType::Short},
                    {"Suma", FieldType::Long},
                    {"Cena", FieldType::Money},
                    {"Vaha", FieldType::Number},
                    {"Platny", FieldType::Logical},
                    {"Casy", FieldType::Time},
                    {"Zmena", FieldType::Timestamp},
                    {"Memo", FieldType::Memo, 1},
                    {"Presne", FieldType::BCD, 2}},
                   1, 4);
}

} // namespace

class FormatTest : public TempDirTest {};

TEST_F(FormatTest, FreshHeaderFollowsTheLevel7Template) {
    const TableDef def = workedDef();
    int nameBytes = 0;
    for (const FieldDef &f : def.fields)
        nameBytes += int(f.name.size()) + 1;
    // The offsets checked further down hold only for 66 bytes of names, so another total stops the
    // test here. The names are ASCII, which makes their character count their byte count.
    ASSERT_EQ(nameBytes, 66);
    // The returned table is dropped at the end of this statement, so it is closed before its file
    // is read.
    Table::create(path("Worked.DB"), def);
    const QByteArray h = readFile(path("Worked.DB"));
    ASSERT_EQ(h.size(), 0x800); // an empty table is its header

    EXPECT_EQ(le16(h, 0x00), def.recordSize());
    EXPECT_EQ(le16(h, 0x02), 0x0800);
    EXPECT_EQ(quint8(h[0x04]), 0);                    // keyed
    EXPECT_EQ(quint8(h[0x05]), 4);                    // 4 KB blocks
    EXPECT_EQ(h.mid(0x06, 12), QByteArray(12, '\0')); // no records, no blocks
    EXPECT_EQ(le16(h, 0x21), 12);
    EXPECT_EQ(le16(h, 0x23), 1);
    EXPECT_EQ(h.mid(0x25, 4), hex("00FF00FF"));
    EXPECT_EQ(quint8(h[0x29]), 0x53);
    EXPECT_EQ(quint8(h[0x39]), 0x0C);
    EXPECT_EQ(h.mid(0x3E, 2), hex("1F0F"));
    EXPECT_EQ(quint8(h[0x56]), 0x20);
    EXPECT_EQ(le16(h, 0x58), 0x010C);
    EXPECT_EQ(le16(h, 0x5A), 0x010C);
    EXPECT_EQ(h.mid(0x5C, 4), QByteArray(4, '\0'));
    EXPECT_EQ(le16(h, 0x64), 13);
    EXPECT_EQ(le16(h, 0x6A), 1250);
    // The positions of the worked header example.
    EXPECT_EQ(le16(h, 0x66), 0x1B3);
    // The values at 0x66 and 0x6E count from 0x58, the one at 0x51 from the start of the file. The
    // field numbers start at 0x58 + 0x1B3 = 0x20B and take 12 * 2 bytes, which leads to the sort
    // name at 0x223 = 0x58 + 0x1CB; its 9 bytes end at 0x22C.
    EXPECT_EQ(le16(h, 0x6E), 0x1CB);
    EXPECT_EQ(le16(h, 0x51), 0x22C);
    EXPECT_EQ(h.mid(0x58 + 0x1CB, 9), QByteArray("anczechw\0", 9));
    EXPECT_EQ(le16(h, 0x58 + 0x1B3), 1); // field numbers 1..n
    EXPECT_EQ(le16(h, 0x58 + 0x1B3 + 22), 12);
    // Each field has a type byte and a size byte here, so the eleventh pair lies 20 bytes on. A
    // memo's size is its leader plus 10, while BCD stores its decimals in place of a size.
    EXPECT_EQ(h.mid(0x78, 4), hex("0404 0114"));      // I, A20
    EXPECT_EQ(h.mid(0x78 + 20, 4), hex("0C0B 1702")); // M with leader 1, # with 2 decimals

    // The .MB starts with its header block only.
    const QByteArray mb = readFile(path("Worked.MB"));
    ASSERT_EQ(mb.size(), 4096);
    EXPECT_EQ(mb.left(0x15), hex("00 0100 0100 8273020029 00 0010 0010 00 10 4000 0008"));
}

TEST_F(FormatTest, WorkedRecordEncodesByteForByte) {
    auto table = Table::create(path("Worked.DB"), workedDef());
    Record r = table->newRecord();
    r.setValue(0, 1);
    r.setValue(1, QStringLiteral("Čáp žluťoučký"));
    r.setValue(2, QDate(2024, 1, 31));
    r.setValue(3, 1);
    r.setValue(4, 256);
    r.setValue(5, 0.0);
    r.setValue(6, 100.5);
    r.setValue(7, true);
    r.setValue(8, QTime(13, 30, 15, 250));
    r.setValue(9, QDateTime(QDate(2024, 1, 31), QTime(13, 30, 15), Qt::UTC));
    r.setValue(10, QStringLiteral("kratke memo"));
    r.setValue(11, QStringLiteral("-12.5"));
    table->insert(r);
    // Closing comes before reading so that the bytes compared are those of a finished file.
    table->close();

    const QByteArray db = readFile(path("Worked.DB"));
    ASSERT_EQ(db.size(), 0x800 + 4096);
    EXPECT_EQ(db.mid(0x800, 6), hex("0000 0000 0000")); // alone in the chain, one record
    const QByteArray record = db.mid(0x806, workedDef().recordSize());
    // Integers are stored high byte first with the sign bit flipped, so 1 becomes 80000001. The
    // date is day 738916 counted from 1 January of year 1 as day 1, hence 800B4664, and the time
    // is 48615250 ms since midnight, hence 82E5CF52. The memo shows its leader "k" (6B), then
    // pointer 0x103F and length 11, both low byte first.
    EXPECT_EQ(
        QString::fromLatin1(record.left(74).toHex().toUpper()),
        QString::fromLatin1(hex("80000001 C8E170209E6C759D6F75E86BFD00000000000000 800B4664 8001 80000100 "
                                "8000000000000000 C059200000000000 81 82E5CF52 C2CD083B84DF2C00 6B 3F100000 "
                                "0B000000 0100")
                                .toHex()
                                .toUpper()));
    // BCD -12.50: sign bit clear, 2 decimals, every digit complemented.
    EXPECT_EQ(QString::fromLatin1(record.mid(74).toHex().toUpper()),
              QStringLiteral("42") + QString(28, u'F') + QStringLiteral("EDAF"));
    EXPECT_EQ(le16(db, 0x06), 1);
    EXPECT_EQ(le16(db, 0x0C), 1);

    // The memo lies in slot 63 of a sub-allocated block at 0x1000.
    const QByteArray mb = readFile(path("Worked.MB"));
    ASSERT_EQ(mb.size(), 8192);
    EXPECT_EQ(quint8(mb[0x1000]), 3);
    // The entry's first byte counts in units of 16 bytes: 0x15 * 16 = 0x150, which puts the text
    // at 0x1150. The last byte, 0B, is its length of 11.
    EXPECT_EQ(mb.mid(0x1000 + 12 + 5 * 63, 5), hex("15 01 0100 0B"));
    EXPECT_EQ(mb.mid(0x1150, 11), QByteArray("kratke memo"));
}

TEST(FieldCodec, NumbersEncodeLikeTheFormatSays) {
    struct Case {
        double value;
        const char *bytes;
    };
    // A positive double has its sign bit set and a negative one has all its bits inverted, so that
    // the bytes sort as the numbers do: -1.5 is BFF8000000000000 and becomes 4007FFFFFFFFFFFF.
    // Negative zero must give the bytes of plain zero, or two equal values would differ on disk.
    const Case doubles[] = {{100.5, "C059200000000000"},
                            {-100.5, "3FA6DFFFFFFFFFFF"},
                            {-1.5, "4007FFFFFFFFFFFF"},
                            {0.0, "8000000000000000"},
                            {-0.0, "8000000000000000"}};
    for (const Case &c : doubles) {
        char out[8];
        codec::putNumber(out, c.value);
        EXPECT_EQ(QByteArray(out, 8).toHex().toUpper(), QByteArray(c.bytes)) << c.value;
        EXPECT_EQ(codec::getNumber(out), c.value == 0.0 ? 0.0 : c.value);
    }
    const struct {
        qint64 value;
        int size;
        const char *bytes;
    } ints[] = {{1, 2, "8001"},      {-1, 2, "7FFF"},    {256, 2, "8100"},    {32767, 2, "FFFF"},
                {-32767, 2, "0001"}, {1, 4, "80000001"}, {-1, 4, "7FFFFFFF"}, {-2147483647, 4, "00000001"}};
    for (const auto &c : ints) {
        char out[4];
        // Flipping the sign bit alone is enough for integers, since two's complement already sorts
        // within each sign: -1 in two bytes is FFFF and becomes 7FFF, just below the 8000 of zero.
        codec::putFlipped(out, c.size, c.value);
        EXPECT_EQ(QByteArray(out, c.size).toHex().toUpper(), QByteArray(c.bytes)) << c.value;
        EXPECT_EQ(codec::getFlipped(out, c.size), c.value);
    }
}

TEST(FieldCodec, BcdTextRoundTrips) {
    // A decimal comma is accepted but comes back as a point, zero loses its minus sign, and
    // missing decimals are filled up. The last two inputs use all 32 digits, once before the point
    // and once after it.
    const struct {
        const char *in;
        int decimals;
        const char *out;
    } cases[] = {{"0", 2, "0.00"},
                 {"-0", 2, "0.00"},
                 {"12,5", 2, "12.50"},
                 {"-123.45", 2, "-123.45"},
                 {"007", 0, "7"},
                 {"99999999999999999999999999999999", 0, "99999999999999999999999999999999"},
                 {"-0.5", 32, "-0.50000000000000000000000000000000"}};
    for (const auto &c : cases) {
        char bytes[17];
        // A refused text must stop the test here, because bytes is not initialised and the next
        // line would decode it.
        ASSERT_TRUE(codec::textToBcd(QString::fromLatin1(c.in), c.decimals, bytes)) << c.in;
        EXPECT_EQ(codec::bcdToText(bytes, c.decimals), QString::fromLatin1(c.out));
    }
    char bytes[17];
    // With 2 decimals allowed, "1.234" is refused and not rounded. The last text has 33 digits,
    // one more than the 32 that fit.
    for (const char *bad : {"1.234", "abc", "1e5", "", "1.2.3", "123456789012345678901234567890123"})
        EXPECT_FALSE(codec::textToBcd(QString::fromLatin1(bad), 2, bytes)) << bad;
    // Byte order follows numeric order.
    char a[17], b[17], c[17];
    // All three use the same number of decimals, because that number is stored in the first byte
    // and would take part in the comparison. Inverted digits put -10.00 below -9.99, and the clear
    // sign bit puts both below 3.
    codec::textToBcd(u"-10", 2, a);
    codec::textToBcd(u"-9.99", 2, b);
    codec::textToBcd(u"3", 2, c);
    EXPECT_LT(std::memcmp(a, b, 17), 0);
    EXPECT_LT(std::memcmp(b, c, 17), 0);
}
