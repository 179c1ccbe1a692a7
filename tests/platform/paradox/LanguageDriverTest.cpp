// Tables of other programs: keys compared in the table's own sort order, text in its own code
// page, and a sort order the engine does not know leaves the table readable only.

#include "TestSupport.h"

#include "tests/support/EngineErrors.h"

#include <QtCore/QStringEncoder>

#include <algorithm>

using namespace px;
using namespace pxtest;

namespace {

quint16 get16(const QByteArray &b, int at) {
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

// Gives a table file another sort-order name (the name and the end of the header's meaningful
// part move together) and code page.
void relabel(const QString &file, const QByteArray &sortOrder, int codePage) {
    QByteArray b = readFile(file);
    const int at = 0x58 + get16(b, 0x6E);
    const int span = std::max<int>(int(qstrlen(b.constData() + at)), int(sortOrder.size())) + 1;
    b.replace(at, span, sortOrder + QByteArray(span - sortOrder.size(), '\0'));
    put16(b, 0x51, quint16(at + sortOrder.size() + 1));
    put16(b, 0x6A, quint16(codePage));
    writeFile(file, b);
}

TableDef codes() {
    return makeDef({{"Kod", FieldType::Alpha, 10}, {"Nazev", FieldType::Alpha, 30}}, 1, 1);
}

QStringList keysInFileOrder(Table &table) {
    QStringList out;
    Cursor c = table.cursor();
    for (bool ok = c.first(); ok; ok = c.next())
        out << c.value(0).toString();
    return out;
}

} // namespace

class LanguageDriverTest : public TempDirTest {};

// An "ascii" table keeps its keys in byte order: inserts land there and seeks find every key,
// also after reopening.
TEST_F(LanguageDriverTest, PlainAsciiOrderComparesKeysByteByByte) {
    Table::create(path("Kody.DB"), codes()).reset();
    relabel(path("Kody.DB"), "ascii", 1250);
    const QStringList keys = {"a", "B", "Č", "c", "ch", "h", "Z", "ž", "1", "á", "A1", "Ab"};
    {
        auto table = Table::open(path("Kody.DB"));
        EXPECT_FALSE(table->readOnly());
        for (const QString &k : keys) {
            Record r = table->newRecord();
            r.setValue(0, k);
            r.setValue(1, QStringLiteral("název ") + k);
            table->insert(r);
        }
    }
    QStringList expected = keys;
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        QStringEncoder cp("windows-1250");
        return QByteArray(cp.encode(a)) < QByteArray(cp.encode(b));
    });
    auto table = Table::open(path("Kody.DB"));
    EXPECT_EQ(keysInFileOrder(*table), expected);
    Cursor c = table->cursor();
    for (const QString &k : keys) {
        ASSERT_TRUE(c.seek({k})) << k.toStdString();
        EXPECT_EQ(c.value(1).toString(), QStringLiteral("název ") + k);
    }
    EXPECT_FALSE(c.seek({QStringLiteral("b")}));
}

// A sort order the engine does not know: the rows read, every change is refused with a message
// that says what to do, and a restructure to "anczechw" makes the table writable again.
TEST_F(LanguageDriverTest, UnknownSortOrderLeavesTheTableReadOnlyUntilRestructured) {
    {
        auto table = Table::create(path("Kody.DB"), codes());
        for (const char *k : {"10", "20", "30"}) {
            Record r = table->newRecord();
            r.setValue(0, QString::fromLatin1(k));
            table->insert(r);
        }
    }
    relabel(path("Kody.DB"), "ANSIINTL", 1250);
    const QByteArray before = readFile(path("Kody.DB"));
    auto table = Table::open(path("Kody.DB"));
    EXPECT_TRUE(table->readOnly());
    EXPECT_EQ(keysInFileOrder(*table), QStringList({"10", "20", "30"}));
    Record r = table->newRecord();
    r.setValue(0, QStringLiteral("15"));
    QString message;
    EXPECT_EQ(engineErrorCode([&] { table->insert(r); }, &message), 0x2A0B);
    EXPECT_TRUE(message.contains(QStringLiteral("ANSIINTL")) && message.contains(QStringLiteral("anczechw")))
        << message.toStdString();
    Cursor c = table->cursor();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(engineErrorCode([&] { table->remove(c.bookmark()); }), 0x2A0B);
    EXPECT_EQ(engineErrorCode([&] { table->pack(); }), 0x2A0B);
    EXPECT_EQ(readFile(path("Kody.DB")), before);

    TableDef czech = table->def();
    czech.sortOrder = QStringLiteral("anczechw");
    table->restructure(czech);
    EXPECT_FALSE(table->readOnly());
    table->insert(r);
    EXPECT_EQ(keysInFileOrder(*table), QStringList({"10", "15", "20", "30"}));
}

// Text of a code page 852 table reads and writes in 852; an unknown code page is refused.
TEST_F(LanguageDriverTest, TextIsInTheTablesCodePage) {
    const QString horse = QStringLiteral("Žluťoučký kůň");
    QStringEncoder to852("IBM852");
    ASSERT_TRUE(to852.isValid());
    const QByteArray horse852 = to852.encode(horse);
    {
        auto table = Table::create(path("Kone.DB"), codes());
        Record r = table->newRecord();
        r.setValue(0, QStringLiteral("1"));
        r.setValue(1, QString(horse.size(), u'x'));
        table->insert(r);
    }
    QByteArray b = readFile(path("Kone.DB"));
    const qsizetype at = b.indexOf(QByteArray(horse.size(), 'x'));
    ASSERT_GT(at, 0);
    b.replace(at, horse852.size(), horse852);
    writeFile(path("Kone.DB"), b);
    relabel(path("Kone.DB"), "anczechw", 852);

    {
        auto table = Table::open(path("Kone.DB"));
        EXPECT_EQ(table->codePage().number(), 852);
        Cursor c = table->cursor();
        ASSERT_TRUE(c.first());
        EXPECT_EQ(c.value(1).toString(), horse);
        Record r = table->newRecord();
        r.setValue(0, QStringLiteral("2"));
        r.setValue(1, QStringLiteral("Příliš ďábelské úpění"));
        table->insert(r);
        Record bad = table->newRecord();
        bad.setValue(0, QStringLiteral("3"));
        EXPECT_THROW(bad.setValue(1, QStringLiteral("€ není v 852")), EConvertError);
    }
    EXPECT_TRUE(readFile(path("Kone.DB"))
                    .contains(QByteArray(to852.encode(QStringLiteral("Příliš ďábelské úpění")))));

    relabel(path("Kone.DB"), "anczechw", 12345);
    QString message;
    EXPECT_EQ(engineErrorCode([&] { Table::open(path("Kone.DB")); }, &message), 0x3E09);
    EXPECT_TRUE(message.contains(QStringLiteral("12345"))) << message.toStdString();
}
