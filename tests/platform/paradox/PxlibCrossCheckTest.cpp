// Tables written by our engine read back through pxlib, and tables written by pxlib read by
// our engine, compared value by value with what was written.

#include "PxlibOracle.h"
#include "TableDump.h"
#include "TestSupport.h"

#include "platform/paradox/Cursor.h"
#include "platform/paradox/Table.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include <map>
#include <random>

using dump::Row;
using px::FieldType;

namespace {

QDateTime stamp(int y, int m, int d, int hh, int mm, int ss, int ms) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss, ms), Qt::UTC);
}

// A column of a case table: its field and the values of rows 0, 1, ...; later rows are blank.
struct Column {
    px::FieldDef field;
    std::vector<QVariant> values;
};

// Every type pxlib reads, with blanks, zero, negatives, range limits and Czech text. The first
// column is the key of the keyed variant and numbers the rows.
std::vector<Column> everyTypeColumns() {
    const QVariant null;
    return {
        {{"Id", FieldType::Long, 0}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {{"Nazev", FieldType::Alpha, 20},
         {QString("Čáp žluťoučký"), QString(), null, QString("ŘŠČŽÝÁÍÉ ůú ďťň"),
          QString("12345678901234567890"), QString("€ „uvozovky“ – §"), QString(" mezera "), QString("x")}},
        {{"Datum", FieldType::Date, 0},
         {QDate(2024, 1, 31), QDate(1, 1, 1), QDate(9999, 12, 31), QDate(1899, 12, 30), QDate(2000, 2, 29),
          null, QDate(1970, 1, 1)}},
        {{"Kratke", FieldType::Short, 0}, {0, 1, -1, 32767, -32767, 256, null, -256}},
        {{"Cislo", FieldType::Long, 0}, {0, 1, -1, 2147483647, -2147483647, null, 65536, -65536}},
        {{"Castka", FieldType::Money, 0}, {0.0, -0.01, 1234567.89, -1e15, null, 0.1, 99.995}},
        {{"Hodnota", FieldType::Number, 0},
         {0.0, -100.5, 100.5, 1.7976931348623157e308, -2.2250738585072014e-308, 5e-324, null, -1.5}},
        {{"Ano", FieldType::Logical, 0}, {true, false, null, true}},
        {{"Cas", FieldType::Time, 0},
         {QTime(0, 0), QTime(23, 59, 59, 999), QTime(13, 30, 15, 250), null, QTime(0, 0, 0, 1)}},
        {{"Zmeneno", FieldType::Timestamp, 0},
         {stamp(1, 1, 1, 0, 0, 0, 0), stamp(9999, 12, 31, 23, 59, 59, 999), stamp(2024, 1, 31, 13, 30, 15, 0),
          null, stamp(1899, 12, 30, 0, 0, 0, 0), stamp(2024, 3, 31, 2, 30, 0, 0)}},
        {{"Byty", FieldType::Bytes, 4},
         {QByteArray::fromHex("00010203"), QByteArray::fromHex("ffffffff"), QByteArray::fromHex("00000001"),
          null, QByteArray::fromHex("80000000")}},
        {{"Pozn", FieldType::Memo, 10},
         {QString("Krátké"), QString("Přesně 10!"), QString("Jedenáct zn"), null, QString(),
          QString("Dlouhá poznámka, která se do zaváděcí části nevejde.")}},
        {{"Data", FieldType::Binary, 0}, {QByteArray::fromHex("00"), QByteArray(300, '\xAB'), null}},
    };
}

std::vector<Row> rowsOf(const std::vector<Column> &columns) {
    size_t count = 0;
    for (const Column &c : columns)
        count = std::max(count, c.values.size());
    std::vector<Row> rows(count);
    for (size_t r = 0; r < count; ++r)
        for (const Column &c : columns)
            rows[r].push_back(r < c.values.size() ? c.values[r] : QVariant());
    return rows;
}

// What a reader gets back: Paradox stores empty text as a blank field.
std::vector<Row> asStored(std::vector<Row> rows) {
    for (Row &row : rows)
        for (QVariant &v : row)
            if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                v = QVariant();
    return rows;
}

px::TableDef defOf(const std::vector<Column> &columns, int keyFields, int blockSizeKB) {
    px::TableDef def;
    for (const Column &c : columns)
        def.fields.push_back(c.field);
    def.keyFieldCount = keyFields;
    def.blockSizeKB = blockSizeKB;
    return def;
}

std::vector<dump::Field> dumpFieldsOf(const px::TableDef &def) {
    std::vector<dump::Field> out;
    for (const px::FieldDef &f : def.fields)
        out.push_back({f.name, px::typeLetter(f.type), f.recordBytes()});
    return out;
}

// The text of a value for a failure message: long memos shortened.
QString shown(const QString &text) {
    return text.size() > 160 ? text.left(150) + QStringLiteral("… (%1 chars)").arg(text.size()) : text;
}

void expectRows(const dump::TableDump &actual, const std::vector<Row> &expected, const char *reader) {
    ASSERT_EQ(actual.rows.size(), expected.size()) << reader;
    for (size_t r = 0; r < expected.size(); ++r)
        for (size_t f = 0; f < actual.fields.size(); ++f) {
            const char letter = actual.fields[f].letter;
            const QString got = dump::formatValue(actual.rows[r].at(f), letter);
            const QString want =
                dump::formatValue(f < expected[r].size() ? expected[r][f] : QVariant(), letter);
            EXPECT_TRUE(got == want) << reader << ", row " << r << ", field "
                                     << qPrintable(actual.fields[f].name)
                                     << "\n  read:  " << qPrintable(shown(got))
                                     << "\n  wrote: " << qPrintable(shown(want));
        }
}

void insertRows(px::Table &table, const std::vector<Row> &rows) {
    for (const Row &row : rows) {
        px::Record rec = table.newRecord();
        for (size_t f = 0; f < row.size(); ++f)
            rec.setValue(int(f), row[f]);
        table.insert(rec);
    }
}

using PxlibCrossCheck = pxtest::TempDirTest;

// ---------------------------------------------------------------------------------------------
// Our files through pxlib
// ---------------------------------------------------------------------------------------------

struct LayoutCase {
    const char *name;
    int keyFields;
    int blockSizeKB;
};

void PrintTo(const LayoutCase &layout, std::ostream *os) {
    *os << layout.name;
}

class OursReadByPxlib : public PxlibCrossCheck, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(OursReadByPxlib, EveryTypeWithBlanksAndLimits) {
    const LayoutCase layout = GetParam();
    std::vector<Column> columns = everyTypeColumns();
    // An autoincrement field numbers the rows as they are inserted.
    columns.push_back({{"Poradi", FieldType::AutoInc, 0}, {}});
    const px::TableDef def = defOf(columns, layout.keyFields, layout.blockSizeKB);
    std::vector<Row> rows = rowsOf(columns);
    {
        auto table = px::Table::create(path("Typy.DB"), def);
        insertRows(*table, rows);
    }
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r].back() = int(r + 1);
    rows = asStored(rows);

    const pxoracle::PxlibTable read = pxoracle::readWithPxlib(path("Typy.DB"));
    EXPECT_TRUE(read.messages.isEmpty()) << qPrintable(read.messages.join(u'\n'));
    dump::TableDump expected;
    expected.fileType = layout.keyFields > 0 ? 0 : 2;
    expected.fileVersion = 70;
    expected.recordSize = def.recordSize();
    expected.recordCount = int(rows.size());
    expected.keyFieldCount = layout.keyFields;
    expected.codePage = 1250;
    expected.autoInc = qint64(rows.size());
    expected.fields = dumpFieldsOf(def);
    EXPECT_EQ(read.dump.headerText(), expected.headerText());
    EXPECT_EQ(read.sortOrder, 0x53);
    EXPECT_EQ(read.blockSizeKB, layout.blockSizeKB);
    EXPECT_EQ(read.encryption, 0u);
    expectRows(read.dump, rows, "pxlib");
}

INSTANTIATE_TEST_SUITE_P(Layouts, OursReadByPxlib,
                         ::testing::Values(LayoutCase{"Keyed", 1, 1}, LayoutCase{"Unkeyed", 0, 4},
                                           LayoutCase{"KeyedLargeBlocks", 1, 32}),
                         [](const auto &info) { return std::string(info.param.name); });

// Memo lengths around the leader, the 2048-byte limit of sub-allocated blobs and the 4 KB
// block, for leaders of 1, 40 and 240 bytes and a binary blob without a leader.
TEST_F(PxlibCrossCheck, MemoLengthsAroundLeaderAndBlocks) {
    const std::vector<int> lengths = {0,    1,    2,    39,   40,   41,   240,  241,
                                      2047, 2048, 2049, 4087, 4088, 5000, 13000};
    const std::vector<Column> columns = {{{"Id", FieldType::Long, 0}, {}},
                                         {{"M1", FieldType::Memo, 1}, {}},
                                         {{"M40", FieldType::Memo, 40}, {}},
                                         {{"M240", FieldType::Memo, 240}, {}},
                                         {{"B0", FieldType::Binary, 0}, {}}};
    const px::TableDef def = defOf(columns, 1, 2);
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy. ");
    std::vector<Row> rows;
    for (int i = 0; i < int(lengths.size()); ++i) {
        const int n = lengths[i];
        QString text = QStringLiteral("#%1 ").arg(i);
        while (text.size() < n)
            text += czech;
        text.truncate(n);
        QByteArray bytes(n, '\0');
        for (int k = 0; k < n; ++k)
            bytes[k] = char((k * 7 + i) & 0xFF);
        const QVariant memo = n ? QVariant(text) : QVariant();
        rows.push_back({i + 1, memo, memo, memo, n ? QVariant(bytes) : QVariant()});
    }
    {
        auto table = px::Table::create(path("Memo.DB"), def);
        insertRows(*table, rows);
    }
    const pxoracle::PxlibTable read = pxoracle::readWithPxlib(path("Memo.DB"));
    EXPECT_TRUE(read.messages.isEmpty()) << qPrintable(read.messages.join(u'\n'));
    expectRows(read.dump, rows, "pxlib");
}

// A keyed table over many small blocks after random inserts, key changes, updates of memos
// and deletes, with some of them in transactions and one transaction rolled back; pxlib must
// see exactly the model's rows in key order, blobs intact.
TEST_F(PxlibCrossCheck, KeyedTableAfterRandomChanges) {
    const std::vector<Column> columns = {{{"Rada", FieldType::Alpha, 5}, {}},
                                         {{"Cislo", FieldType::Long, 0}, {}},
                                         {{"Text", FieldType::Alpha, 40}, {}},
                                         {{"Castka", FieldType::Number, 0}, {}},
                                         {{"Pozn", FieldType::Memo, 10}, {}}};
    const px::TableDef def = defOf(columns, 2, 1);
    // Series whose Czech order is their byte order (upper case, no "CH").
    const QStringList series = {"A", "B", "BV", "FAV", "PD", "Z"};
    using Key = std::pair<QString, int>;
    std::map<Key, Row> model;
    std::mt19937 rng(20240131);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto randomRow = [&](const Key &key, int op) {
        const int memoLength = std::vector<int>{0, 5, 10, 11, 300, 2100, 5000}[pick(7)];
        QString memo = QStringLiteral("Poznámka %1 ").arg(op);
        while (memo.size() < memoLength)
            memo += QStringLiteral("úhrada faktury č. %1; ").arg(op);
        memo.truncate(memoLength);
        return Row{key.first, key.second, QStringLiteral("Řádek %1 – %2").arg(op).arg(pick(1000)),
                   pick(200000) / 100.0 - 1000.0, memoLength ? QVariant(memo) : QVariant()};
    };

    auto table = px::Table::create(path("Denik.DB"), def);
    table->setSynchronous(false); // durability is not what this test is about
    auto bookmarkOf = [&](const Key &key) {
        px::Cursor cursor = table->cursor();
        EXPECT_TRUE(cursor.seek({key.first, key.second}));
        return cursor.bookmark();
    };
    auto toRecord = [&](const Row &row) {
        px::Record rec = table->newRecord();
        for (size_t f = 0; f < row.size(); ++f)
            rec.setValue(int(f), row[f]);
        return rec;
    };
    for (int op = 0; op < 3000; ++op) {
        const bool batch = op % 500 == 0;
        if (batch)
            table->beginTransaction();
        const int what = pick(10);
        const Key key(series[pick(series.size())], pick(2001) - 1000);
        if (what < 6 || model.empty()) {
            if (!model.count(key)) {
                Row row = randomRow(key, op);
                px::Record rec = toRecord(row);
                table->insert(rec);
                model[key] = row;
            }
        } else {
            auto it = std::next(model.begin(), pick(int(model.size())));
            const px::Bookmark bm = bookmarkOf(it->first);
            if (what < 8) {
                // Half the updates move the record to a new key.
                const Key newKey = what == 6 && !model.count(key) ? key : it->first;
                Row row = randomRow(newKey, op);
                table->update(bm, toRecord(row));
                model.erase(it);
                model[newKey] = row;
            } else {
                table->remove(bm);
                model.erase(it);
            }
        }
        if (batch)
            table->commit();
    }
    // Changes rolled back must leave no trace in the files.
    table->beginTransaction();
    px::Record extra = toRecord(randomRow(Key("A", 5000), 99999));
    table->insert(extra);
    table->remove(bookmarkOf(model.begin()->first));
    table->rollback();
    table.reset();

    std::vector<Row> expected;
    for (const auto &entry : model)
        expected.push_back(entry.second);
    const pxoracle::PxlibTable read = pxoracle::readWithPxlib(path("Denik.DB"));
    EXPECT_TRUE(read.messages.isEmpty()) << qPrintable(read.messages.join(u'\n'));
    EXPECT_EQ(read.dump.recordCount, int(model.size()));
    expectRows(read.dump, expected, "pxlib");
    // The rows must be spread over many blocks for the check to mean anything.
    EXPECT_GT(model.size() * size_t(def.recordSize()), size_t(20 * 1024));
}

// ---------------------------------------------------------------------------------------------
// pxlib's files through our engine
// ---------------------------------------------------------------------------------------------

// Every type pxlib writes (not #, which it writes wrongly), memos in the .MB included, in an
// unkeyed table and in a keyed one written in ascending key order (pxlib keeps keyed tables
// valid only then). Our engine then inserts into the pxlib file and pxlib reads the result.
TEST_F(PxlibCrossCheck, PxlibTablesReadByOurEngine) {
    for (int keyFields : {0, 1}) {
        SCOPED_TRACE(keyFields ? "keyed" : "unkeyed");
        std::vector<Column> columns = everyTypeColumns();
        columns.push_back({{"Poradi", FieldType::AutoInc, 0}, {10, 20, 30, 2147483647}});
        columns.push_back({{"Dlouha", FieldType::Memo, 1},
                           {QString(5000, QChar(u'ř')), QString(2049, QChar(u'a')),
                            QString(2048, QChar(u'b')), QString("c")}});
        const px::TableDef def = defOf(columns, keyFields, 4);
        const std::vector<Row> rows = asStored(rowsOf(columns));
        const QString file = path(keyFields ? "PxKlic.DB" : "PxBez.DB");
        pxoracle::writeWithPxlib(file, dumpFieldsOf(def), keyFields, rows);

        auto table = px::Table::open(file);
        const dump::TableDump ours = dump::readWithEngine(*table);
        const dump::TableDump theirs = pxoracle::readWithPxlib(file).dump;
        EXPECT_EQ(ours.headerText().section(u'\n', 1), theirs.headerText().section(u'\n', 1));
        EXPECT_EQ(ours.recordSize, def.recordSize());
        EXPECT_EQ(ours.recordCount, int(rows.size()));
        EXPECT_EQ(ours.keyFieldCount, keyFields);
        EXPECT_EQ(ours.codePage, 1250);
        expectRows(ours, rows, "our engine");

        // A record inserted by us between pxlib's records (keyed: by key; unkeyed: at the end).
        Row added = rows.front();
        added[0] = keyFields ? 0 : 100;
        added[added.size() - 2] = 7; // explicit autoincrement value
        px::Record rec = table->newRecord();
        for (size_t f = 0; f < added.size(); ++f)
            rec.setValue(int(f), added[f]);
        table->insert(rec);
        table.reset();
        std::vector<Row> after = rows;
        if (keyFields)
            after.insert(after.begin(), added);
        else
            after.push_back(added);
        expectRows(pxoracle::readWithPxlib(file).dump, after, "pxlib after our insert");
    }
}

} // namespace
