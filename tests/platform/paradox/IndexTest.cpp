// Index order (Czech collation, descending, case-insensitive), seeks and ranges on composite
// keys, unique secondary indexes, temporary and persistent index definitions.

#include "TestSupport.h"

#include "platform/paradox/RecordLayout.h"
#include "platform/paradox/SecondaryIndex.h"

#include <QtCore/QFile>

#include <map>

using namespace px;
using namespace pxtest;

namespace {

QStringList column(Table &table, const QString &index, int field) {
    QStringList out;
    Cursor c = table.cursor(index);
    for (bool ok = c.first(); ok; ok = c.next())
        out << c.value(field).toString();
    return out;
}

} // namespace

class IndexTest : public TempDirTest {
protected:
    // Obce: PSC (A5) + Obec (A30) key, Okres (A25), Pocet (I).
    std::unique_ptr<Table> makeTowns(const QStringList &names) {
        TableDef def = makeDef({{"PSC", FieldType::Alpha, 5},
                                {"Obec", FieldType::Alpha, 30},
                                {"Okres", FieldType::Alpha, 25},
                                {"Pocet", FieldType::Long}},
                               2, 1);
        def.secondary.push_back(makeIndex(QStringLiteral("ixObec"), {1}, false, false, true));
        def.secondary.push_back(makeIndex(QStringLiteral("ixOkres"), {2, 3}));
        def.secondary.push_back(makeIndex(QStringLiteral("ixPocetDesc"), {3}, false, true));
        auto table = Table::create(path("Gobce.DB"), def);
        int i = 0;
        for (const QString &name : names) {
            Record r = table->newRecord();
            r.setValue(0, QStringLiteral("%1").arg(10000 + (i * 7919) % 90000));
            r.setValue(1, name);
            r.setValue(2, i % 2 ? QStringLiteral("Praha") : QStringLiteral("Brno"));
            r.setValue(3, i);
            table->insert(r);
            ++i;
        }
        return table;
    }
};

TEST_F(IndexTest, AlphaKeysSortInCzechOrder) {
    // The expected order of the Czech rules: ch after h, č ř š ž separate letters, accents
    // and case only decide between otherwise equal words, lower case first.
    const QStringList sorted = {QStringLiteral("abeceda"), QStringLiteral("Abeceda"), QStringLiteral("ábel"),
                                QStringLiteral("cena"),    QStringLiteral("čas"),     QStringLiteral("Čas"),
                                QStringLiteral("ďábel"),   QStringLiteral("dum"),     QStringLiteral("Dum"),
                                QStringLiteral("dům"),     QStringLiteral("hora"),    QStringLiteral("chata"),
                                QStringLiteral("Chata"),   QStringLiteral("CHATA"),   QStringLiteral("ihned"),
                                QStringLiteral("rak"),     QStringLiteral("řád"),     QStringLiteral("sad"),
                                QStringLiteral("šíp"),     QStringLiteral("zebra"),   QStringLiteral("žába")};
    QStringList shuffled = sorted;
    std::reverse(shuffled.begin(), shuffled.end());
    std::swap(shuffled[3], shuffled[11]);
    auto table = makeTowns(shuffled);
    TableDef def = makeDef({{"Nazev", FieldType::Alpha, 20}}, 1, 1);
    auto keyed = Table::create(path("Slova.DB"), def);
    for (const QString &w : shuffled) {
        Record r = keyed->newRecord();
        r.setValue(0, w);
        keyed->insert(r);
    }
    EXPECT_EQ(column(*keyed, {}, 0), sorted); // the primary key
    // The case-insensitive index keeps words that differ only in case together, accents apart.
    const QStringList ci = column(*table, QStringLiteral("ixObec"), 1);
    EXPECT_LT(ci.indexOf(QStringLiteral("hora")), ci.indexOf(QStringLiteral("chata")));
    EXPECT_LT(ci.indexOf(QStringLiteral("chata")), ci.indexOf(QStringLiteral("ihned")));
    EXPECT_LT(ci.indexOf(QStringLiteral("cena")), ci.indexOf(QStringLiteral("čas")));
    EXPECT_LT(ci.indexOf(QStringLiteral("Dum")), ci.indexOf(QStringLiteral("dům")));
    EXPECT_LT(ci.indexOf(QStringLiteral("dum")), ci.indexOf(QStringLiteral("dům")));
    // Seeking at secondary strength finds either case.
    Cursor c = table->cursor(QStringLiteral("ixObec"));
    ASSERT_TRUE(c.seek({QStringLiteral("ČAS")}));
    EXPECT_EQ(c.value(1).toString().toLower(), QStringLiteral("čas"));
    EXPECT_FALSE(c.seek({QStringLiteral("dúm")}));
}

TEST_F(IndexTest, SecondaryIndexesFollowChangesIncludingDescending) {
    auto table = makeTowns({QStringLiteral("Olomouc"), QStringLiteral("Brno"), QStringLiteral("Zlín"),
                            QStringLiteral("Aš"), QStringLiteral("Cheb"), QStringLiteral("Hodonín")});
    EXPECT_EQ(column(*table, QStringLiteral("ixPocetDesc"), 3), QStringList({"5", "4", "3", "2", "1", "0"}));
    EXPECT_EQ(column(*table, QStringLiteral("ixObec"), 1),
              QStringList({"Aš", "Brno", "Hodonín", "Cheb", "Olomouc", "Zlín"}));
    // Composite secondary key, equal first parts ordered by the second.
    EXPECT_EQ(column(*table, QStringLiteral("ixOkres"), 3), QStringList({"0", "2", "4", "1", "3", "5"}));

    // Changes after the indexes were built keep them right.
    Cursor c = table->cursor(QStringLiteral("ixObec"));
    ASSERT_TRUE(c.seek({QStringLiteral("cheb")}));
    Record r = c.record();
    r.setValue(1, QStringLiteral("Chrudim")); // part of the primary key: the record moves
    const Bookmark moved = table->update(c.bookmark(), r);
    EXPECT_FALSE(c.hasRecord());
    ASSERT_TRUE(c.gotoBookmark(moved));
    EXPECT_EQ(c.value(1).toString(), QStringLiteral("Chrudim"));
    // A cursor on another index follows its record when only that index's key changes.
    Cursor byCount = table->cursor(QStringLiteral("ixPocetDesc"));
    ASSERT_TRUE(byCount.gotoBookmark(moved));
    r = byCount.record();
    r.setValue(3, 100);
    table->update(moved, r);
    ASSERT_TRUE(byCount.hasRecord());
    EXPECT_EQ(byCount.value(3).toInt(), 100);
    EXPECT_EQ(byCount.recNo(), 1);
    ASSERT_TRUE(c.seek({QStringLiteral("Zlín")}));
    table->remove(c.bookmark());
    EXPECT_FALSE(c.hasRecord());
    Record n = table->newRecord();
    n.setValue(0, QStringLiteral("79001"));
    n.setValue(1, QStringLiteral("Jeseník"));
    n.setValue(2, QStringLiteral("Brno"));
    n.setValue(3, 50);
    table->insert(n);
    EXPECT_EQ(column(*table, QStringLiteral("ixObec"), 1),
              QStringList({"Aš", "Brno", "Hodonín", "Chrudim", "Jeseník", "Olomouc"}));
    EXPECT_EQ(column(*table, QStringLiteral("ixPocetDesc"), 3),
              QStringList({"100", "50", "5", "3", "1", "0"}));
    // The same after reopening (the definitions come from the .IXD file).
    table.reset();
    EXPECT_TRUE(QFile::exists(path("Gobce.IXD")));
    table = Table::open(path("Gobce.DB"));
    EXPECT_EQ(table->indexes().size(), 4u);
    EXPECT_EQ(column(*table, QStringLiteral("IXOBEC"), 1),
              QStringList({"Aš", "Brno", "Hodonín", "Chrudim", "Jeseník", "Olomouc"}));
    EXPECT_EQ(column(*table, QStringLiteral("ixPocetDesc"), 3),
              QStringList({"100", "50", "5", "3", "1", "0"}));
}

TEST_F(IndexTest, SeekAndRangesOnCompositeKeys) {
    // Key (Rada A5, Cislo I): documents of several series.
    auto table = Table::create(
        path("Doklady.DB"),
        makeDef({{"Rada", FieldType::Alpha, 5}, {"Cislo", FieldType::Long}, {"Castka", FieldType::Number}}, 2,
                1));
    for (const char *rada : {"FP", "FV", "PD"})
        for (int n = 10; n <= 200; n += 10) {
            Record r = table->newRecord();
            r.setValue(0, QString::fromLatin1(rada));
            r.setValue(1, n);
            r.setValue(2, n * 1.5);
            table->insert(r);
        }
    Cursor c = table->cursor();
    const struct {
        KeyValues key;
        SeekMode mode;
        bool found;
        QString rada;
        int cislo;
    } seeks[] = {
        {{QStringLiteral("FV"), 50}, SeekMode::Exact, true, QStringLiteral("FV"), 50},
        {{QStringLiteral("FV"), 55}, SeekMode::Exact, false, QStringLiteral("FV"), 50}, // unchanged
        {{QStringLiteral("FV"), 55}, SeekMode::Nearest, true, QStringLiteral("FV"), 60},
        {{QStringLiteral("FV")}, SeekMode::Exact, true, QStringLiteral("FV"), 10}, // partial key
        {{QStringLiteral("FV")}, SeekMode::After, true, QStringLiteral("PD"), 10},
        {{QStringLiteral("FV"), 200}, SeekMode::After, true, QStringLiteral("PD"), 10},
        {{QStringLiteral("A")}, SeekMode::Nearest, true, QStringLiteral("FP"), 10},
        {{QStringLiteral("F")}, SeekMode::Nearest, true, QStringLiteral("FP"), 10},
        {{QStringLiteral("PD"), 1000}, SeekMode::Nearest, false, {}, 0}, // eof
    };
    for (const auto &s : seeks) {
        EXPECT_EQ(c.seek(s.key, s.mode), s.found) << s.key[0].toString().toStdString();
        if (s.found || s.mode == SeekMode::Exact) {
            ASSERT_TRUE(c.hasRecord());
            EXPECT_EQ(c.value(0).toString(), s.rada);
            EXPECT_EQ(c.value(1).toInt(), s.cislo);
        } else {
            EXPECT_TRUE(c.eof());
        }
    }
    // Ranges on the leading field, and on both fields.
    c.setRange({QStringLiteral("FV")}, {QStringLiteral("FV")});
    EXPECT_EQ(c.recordCount(), 20);
    EXPECT_EQ(c.value(1).toInt(), 10);
    ASSERT_TRUE(c.last());
    EXPECT_EQ(c.value(1).toInt(), 200);
    EXPECT_EQ(c.recNo(), 20);
    EXPECT_FALSE(c.next());
    EXPECT_FALSE(c.seek({QStringLiteral("PD"), 10})); // outside the range
    c.setRange({QStringLiteral("FV"), 50}, {QStringLiteral("FV"), 100}, false, true);
    EXPECT_EQ(c.recordCount(), 5);
    // A seek whose matches begin before the range lands on the range's first match.
    ASSERT_TRUE(c.seek({QStringLiteral("FV")}));
    EXPECT_EQ(c.value(1).toInt(), 50);
    EXPECT_FALSE(c.seek({QStringLiteral("FV"), 100}));
    c.setRange({QStringLiteral("FP"), 195}, {QStringLiteral("FV"), 20});
    EXPECT_EQ(c.recordCount(), 3);
    c.setRange({}, {QStringLiteral("FP")});
    EXPECT_EQ(c.recordCount(), 20);
    // Records inserted inside the range appear in it.
    Record r = table->newRecord();
    r.setValue(0, QStringLiteral("FP"));
    r.setValue(1, 15);
    table->insert(r);
    EXPECT_EQ(c.recordCount(), 21);
    c.clearRange();
    EXPECT_EQ(c.recordCount(), 61);
    ASSERT_TRUE(c.moveTo(2));
    EXPECT_EQ(c.value(1).toInt(), 15);

    // A descending secondary index runs from the highest key; its range goes high to low.
    table->addIndex(makeIndex(QStringLiteral("ixCastka"), {2}, false, true), false);
    Cursor d = table->cursor(QStringLiteral("ixCastka"));
    ASSERT_TRUE(d.first());
    EXPECT_EQ(d.value(2).toDouble(), 300.0);
    ASSERT_TRUE(d.seek({100.0}, SeekMode::Nearest)); // first key not above 100 in this order
    EXPECT_EQ(d.value(2).toDouble(), 90.0);
    d.setRange({150.0}, {60.0});
    EXPECT_EQ(d.recordCount(), 3 * 7);
    EXPECT_EQ(d.value(2).toDouble(), 150.0);
    ASSERT_TRUE(d.last());
    EXPECT_EQ(d.value(2).toDouble(), 60.0);
}

TEST_F(IndexTest, ExactSeeksFindEveryKeyAndNoGapAcrossBlocks) {
    // Key (Skupina I, Cislo I) with even numbers only, in 1 KB blocks of a few dozen records: gaps
    // and group starts fall on block boundaries, where the search ends on the next block's first
    // record. A Czech text breaks no ties here: Cislo alone is unique.
    auto table = Table::create(
        path("Cisla.DB"),
        makeDef({{"Skupina", FieldType::Long}, {"Cislo", FieldType::Long}, {"Text", FieldType::Alpha, 12}}, 2,
                1));
    table->setSynchronous(false);
    const int last = 600;
    table->beginTransaction();
    for (int n = 0; n <= last; n += 2) {
        Record r = table->newRecord();
        r.setValue(0, n / 14);
        r.setValue(1, n);
        r.setValue(2, QStringLiteral("č. %1").arg(n));
        table->insert(r);
    }
    table->commit();
    table.reset();
    table = Table::open(path("Cisla.DB"), {AccessMode::ReadOnly});
    Cursor c = table->cursor();
    ASSERT_TRUE(c.first());
    for (int n = -1; n <= last + 1; ++n) {
        const int before = c.value(1).toInt();
        const bool present = n >= 0 && n % 2 == 0;
        ASSERT_EQ(c.seek({n / 14, n}), present) << n;
        // Found: the record itself; not found: the cursor stays where it was.
        EXPECT_EQ(c.value(1).toInt(), present ? n : before) << n;
        if (present) {
            EXPECT_EQ(c.recNo(), n / 2 + 1) << n;
        }
    }
    // A partial key lands on its group's first record, wherever the group starts.
    for (int g = 0; g <= last / 14; ++g) {
        ASSERT_TRUE(c.seek({g})) << g;
        EXPECT_EQ(c.value(1).toInt(), (g * 14 + 1) / 2 * 2) << g;
    }
    EXPECT_FALSE(c.seek({last / 14 + 1}));
    // In a range, a key before its start is not found, its first key is.
    c.setRange({3, 44}, {5, 80});
    EXPECT_FALSE(c.seek({3, 42}));
    ASSERT_TRUE(c.seek({3}));
    EXPECT_EQ(c.value(1).toInt(), 44);
    ASSERT_TRUE(c.seek({3, 44}));
    EXPECT_EQ(c.recNo(), 1);
    EXPECT_FALSE(c.seek({6, 84}));
}

TEST_F(IndexTest, SeeksOnTextKeysFollowCzechOrderInsideBlocks) {
    // Number-like codes, Czech letters (ch after h) and a stored '?' over several 1 KB blocks:
    // a search inside a block compares the records with the key field by field.
    auto table = Table::create(
        path("Kody.DB"), makeDef({{"Kod", FieldType::Alpha, 8}, {"Nazev", FieldType::Alpha, 40}}, 1, 1));
    table->setSynchronous(false);
    QStringList codes;
    for (int n = 0; n < 300; n += 3)
        codes << QStringLiteral("%1").arg(n, 4, 10, QChar(u'0'));
    codes << QStringLiteral("c1") << QStringLiteral("cz") << QStringLiteral("Č1") << QStringLiteral("d1")
          << QStringLiteral("h1") << QStringLiteral("h9") << QStringLiteral("ch1") << QStringLiteral("ch5")
          << QStringLiteral("i1") << QStringLiteral("?") << QStringLiteral("a?b");
    table->beginTransaction();
    for (const QString &code : codes) {
        Record r = table->newRecord();
        r.setValue(0, code);
        r.setValue(1, QStringLiteral("název %1").arg(code));
        table->insert(r);
    }
    table->commit();
    Cursor c = table->cursor();
    for (const QString &code : codes) {
        ASSERT_TRUE(c.seek({code})) << code.toStdString();
        EXPECT_EQ(c.value(0).toString(), code);
    }
    const struct {
        QString key;
        SeekMode mode;
        QString found; // empty: none
    } seeks[] = {
        {QStringLiteral("0001"), SeekMode::Exact, {}},
        {QStringLiteral("00030"), SeekMode::Exact, {}},
        {QStringLiteral("030"), SeekMode::Exact, {}},
        {QStringLiteral("h"), SeekMode::Exact, {}},
        // Characters Windows-1250 lacks are stored as '?', yet they are not a '?'.
        {QStringLiteral("中"), SeekMode::Exact, {}},
        {QStringLiteral("a中b"), SeekMode::Exact, {}},
        {QStringLiteral("0151"), SeekMode::Nearest, QStringLiteral("0153")},
        {QStringLiteral("0297"), SeekMode::After, QStringLiteral("a?b")},
        {QStringLiteral("ch"), SeekMode::Nearest, QStringLiteral("ch1")},
        {QStringLiteral("h9"), SeekMode::After, QStringLiteral("ch1")},
        {QStringLiteral("c2"), SeekMode::Nearest, QStringLiteral("cz")},
        {QStringLiteral("cz"), SeekMode::After, QStringLiteral("Č1")},
        {QStringLiteral("i"), SeekMode::Nearest, QStringLiteral("i1")},
    };
    for (const auto &s : seeks) {
        ASSERT_TRUE(c.first());
        EXPECT_EQ(c.seek({s.key}, s.mode), !s.found.isEmpty()) << s.key.toStdString();
        if (!s.found.isEmpty()) {
            EXPECT_EQ(c.value(0).toString(), s.found) << s.key.toStdString();
        }
    }
}

TEST_F(IndexTest, UniqueSecondaryIndexIsEnforced) {
    TableDef def = makeDef({{"ID", FieldType::Long}, {"UserName", FieldType::Alpha, 24}}, 1, 1);
    def.secondary.push_back(makeIndex(QStringLiteral("ixUserName"), {1}, true));
    auto table = Table::create(path("GUSR.DB"), def);
    auto add = [&](int id, const QString &name) {
        Record r = table->newRecord();
        r.setValue(0, id);
        r.setValue(1, name);
        return table->insert(r);
    };
    add(1, QStringLiteral("Správce"));
    const Bookmark novak = add(2, QStringLiteral("novák"));
    try {
        add(3, QStringLiteral("Správce"));
        FAIL() << "duplicate user name accepted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), dbierr::KeyViol);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ixUserName")));
    }
    add(3, QStringLiteral("Novák")); // case-sensitive: a different value
    Record r;
    ASSERT_TRUE(table->fetch(novak, r));
    r.setValue(1, QStringLiteral("Správce"));
    EXPECT_THROW(table->update(novak, r), EDBEngineError);
    r.setValue(1, QStringLiteral("novák"));
    table->update(novak, r); // its own value is no conflict
    EXPECT_EQ(table->recordCount(), 3);
    // A unique index over repeated values cannot be added.
    EXPECT_THROW(table->addIndex(makeIndex(QStringLiteral("ixCi"), {1}, true, false, true)), EDBEngineError);
    EXPECT_EQ(table->findIndex(QStringLiteral("ixCi")), nullptr);
}

TEST_F(IndexTest, AUniqueIndexEmptiedRowByRowTakesTheRowsAgain) {
    // Replacing a table's rows: every row deleted one by one, then the same rows inserted, each
    // checked against the emptied unique index (the check searches every chunk of it).
    TableDef def = makeDef({{"ID", FieldType::Long}, {"UserName", FieldType::Alpha, 24}}, 1, 1);
    def.secondary.push_back(makeIndex(QStringLiteral("ixUserName"), {1}, true));
    auto table = Table::create(path("GUSR.DB"), def);
    table->setSynchronous(false);
    const int rows = 1500; // more than one chunk
    auto fill = [&] {
        for (int id = 1; id <= rows; ++id) {
            Record r = table->newRecord();
            r.setValue(0, id);
            r.setValue(1, QStringLiteral("uživatel %1").arg(id));
            table->insert(r);
        }
    };
    for (int round = 0; round < 3; ++round) {
        fill();
        ASSERT_EQ(table->recordCount(), rows);
        Cursor c = table->cursor(QStringLiteral("ixUserName"));
        while (c.first())
            table->remove(c.bookmark());
        ASSERT_EQ(table->recordCount(), 0);
        EXPECT_FALSE(c.seek({QStringLiteral("uživatel 1")}, SeekMode::Exact));
    }
    fill();
    Record dup = table->newRecord();
    dup.setValue(0, rows + 1);
    dup.setValue(1, QStringLiteral("uživatel 7"));
    EXPECT_THROW(table->insert(dup), EDBEngineError);
    EXPECT_EQ(column(*table, QStringLiteral("ixUserName"), 0).size(), rows);
}

TEST_F(IndexTest, AnIndexEmptiedEntryByEntryKeepsNoEmptyChunk) {
    // The searches read the last entry of every chunk; a chunk left empty by the deletes would
    // be read past its end by the next insert's unique check.
    TableDef def = makeDef({{"ID", FieldType::Long}, {"UserName", FieldType::Alpha, 24}}, 1, 1);
    auto table = Table::create(path("GUSR.DB"), def);
    const RecordLayout layout(def.fields);
    SecondaryIndex index(makeIndex(QStringLiteral("ixUserName"), {1}, true), false, layout,
                         KeyCodec(layout, {0}, false));
    std::vector<QByteArray> records;
    for (int id = 1; id <= 1500; ++id) { // three chunks after the build
        Record r = table->newRecord();
        r.setValue(0, id);
        r.setValue(1, QStringLiteral("uživatel %1").arg(id));
        records.push_back(r.bytes());
    }
    index.beginBuild();
    for (const QByteArray &r : records)
        index.addUnsorted(r.constData());
    index.finishBuild();
    ASSERT_GT(index.chunkCount(), 1u);
    for (const QByteArray &r : records)
        index.erase(r.constData());
    EXPECT_EQ(index.size(), 0);
    EXPECT_EQ(index.chunkCount(), 0u);
    index.insert(records.front().constData());
    EXPECT_EQ(index.chunkCount(), 1u);
    EXPECT_EQ(index.find(records.front().constData()), 0);
    EXPECT_TRUE(index.conflicts(records.front().constData(), QByteArray("other")));
}

TEST_F(IndexTest, TemporaryIndexesLiveOnlyInThisProcess) {
    auto table = makeTowns({QStringLiteral("Kolín"), QStringLiteral("Beroun"), QStringLiteral("Tábor")});
    table->addIndex(makeIndex(QStringLiteral("PracIndex"), {2, 1}, false, false, true), false);
    EXPECT_EQ(column(*table, QStringLiteral("PracIndex"), 1), QStringList({"Kolín", "Tábor", "Beroun"}));
    EXPECT_THROW(table->addIndex(makeIndex(QStringLiteral("pracindex"), {1})), EDBEngineError); // name taken
    const QByteArray ixd = readFile(path("Gobce.IXD"));
    EXPECT_FALSE(ixd.contains("PracIndex"));
    table.reset();
    table = Table::open(path("Gobce.DB"));
    EXPECT_EQ(table->findIndex(QStringLiteral("PracIndex")), nullptr);
    try {
        table->cursor(QStringLiteral("PracIndex"));
        FAIL() << "missing index opened";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), dbierr::NoSuchIndex);
    }
    // Deleting a persistent index rewrites the definitions file.
    table->deleteIndex(QStringLiteral("ixOkres"));
    table.reset();
    table = Table::open(path("Gobce.DB"));
    EXPECT_EQ(table->indexes().size(), 3u);
    EXPECT_EQ(table->findIndex(QStringLiteral("ixOkres")), nullptr);
    EXPECT_NE(table->findIndex(QStringLiteral("ixPocetDesc")), nullptr);
    EXPECT_TRUE(table->findIndex(QStringLiteral("ixPocetDesc"))->descending);
}

TEST_F(IndexTest, LargeSecondaryIndexStaysSortedThroughChanges) {
    TableDef def = makeDef({{"Id", FieldType::Long}, {"Castka", FieldType::Number}}, 1, 4);
    def.secondary.push_back(makeIndex(QStringLiteral("ixCastka"), {1}));
    auto table = Table::create(path("Velka.DB"), def);
    table->setSynchronous(false);
    std::multimap<double, int> model;
    table->beginTransaction();
    for (int i = 0; i < 6000; ++i) {
        const double amount = double((i * 7919) % 1000);
        Record r = table->newRecord();
        r.setValue(0, i);
        r.setValue(1, amount);
        table->insert(r);
        model.emplace(amount, i);
        if (i == 10) // built early, so that every later change goes through it
            table->cursor(QStringLiteral("ixCastka")).first();
    }
    table->commit();
    Cursor byId = table->cursor();
    for (int i = 0; i < 6000; i += 3) {
        ASSERT_TRUE(byId.seek({i}));
        const double amount = byId.value(1).toDouble();
        auto range = model.equal_range(amount);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == i) {
                model.erase(it);
                break;
            }
        if (i % 2) {
            table->remove(byId.bookmark());
        } else {
            Record r = byId.record();
            r.setValue(1, amount + 0.5);
            table->update(byId.bookmark(), r);
            model.emplace(amount + 0.5, i);
        }
    }
    QStringList expected, actual;
    for (const auto &[amount, id] : model)
        expected << QStringLiteral("%1/%2").arg(amount).arg(id);
    Cursor c = table->cursor(QStringLiteral("ixCastka"));
    for (bool ok = c.first(); ok; ok = c.next())
        actual << QStringLiteral("%1/%2").arg(c.value(1).toDouble()).arg(c.value(0).toInt());
    EXPECT_EQ(actual, expected);
    ASSERT_TRUE(c.moveTo(4000));
    EXPECT_EQ(c.recNo(), 4000);
    EXPECT_EQ(QStringLiteral("%1/%2").arg(c.value(1).toDouble()).arg(c.value(0).toInt()), expected[3999]);
}

TEST_F(IndexTest, RefreshSeesChangesCommittedElsewhere) {
    auto writer = makeTowns({QStringLiteral("Kolín"), QStringLiteral("Beroun")});
    auto reader = Table::open(path("Gobce.DB"), {AccessMode::ReadOnly, nullptr});
    Cursor c = reader->cursor(QStringLiteral("ixObec"));
    ASSERT_TRUE(c.first());
    EXPECT_FALSE(reader->refresh()); // nothing new yet
    Record r = writer->newRecord();
    r.setValue(0, QStringLiteral("11000"));
    r.setValue(1, QStringLiteral("Aš"));
    writer->insert(r);
    EXPECT_TRUE(reader->refresh());
    EXPECT_EQ(reader->recordCount(), 3);
    EXPECT_EQ(reader->changeCounter(), writer->changeCounter());
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.value(1).toString(), QStringLiteral("Aš"));
    EXPECT_THROW(reader->insert(r), EDBEngineError); // read-only
}

namespace {
QStringList g_warnings;
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtWarningMsg)
        g_warnings << text;
}
} // namespace

// Definitions in the .IXD pass the checks of a definition given in code; a file that fails them
// leaves the table without secondary indexes (and says so in the log), never with a wrong one.
TEST_F(IndexTest, InvalidIndexDefinitionFilesAreIgnoredWithAWarning) {
    TableDef def = makeDef(
        {{"PSC", FieldType::Alpha, 5}, {"Obec", FieldType::Alpha, 30}, {"Poznamka", FieldType::Memo, 5}}, 1,
        1);
    {
        auto table = Table::create(path("Obce.DB"), def);
        for (const char *town : {"Brno", "Aš", "Cheb"}) {
            Record r = table->newRecord();
            r.setValue(0, QString::fromUtf8(town).left(2));
            r.setValue(1, QString::fromUtf8(town));
            r.setValue(2, QStringLiteral("poznámka"));
            table->insert(r);
        }
    }
    QByteArray manyOfOneName = "VarnelIndexDefs 1\n";
    for (int i = 0; i < 300; ++i)
        manyOfOneName += "ixObec\tObec\t\n";
    struct Case {
        const char *what;
        QByteArray text;
        std::size_t indexes; // the primary index included
    };
    const std::vector<Case> cases = {
        {"valid", "VarnelIndexDefs 1\nixObec\tObec\tC\n", 2},
        {"300 indexes of one name", manyOfOneName, 1},
        {"a field twice", "VarnelIndexDefs 1\nixObec\tObec;Obec\t\n", 1},
        {"a memo field", "VarnelIndexDefs 1\nixObec\tObec\t\nixPozn\tPoznamka\t\n", 1},
        {"unknown option", "VarnelIndexDefs 1\nixObec\tObec\tX\n", 1},
        {"not an index file", "<html>\n", 1},
    };
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    for (const Case &c : cases) {
        g_warnings.clear();
        writeFile(path("Obce.IXD"), c.text);
        auto table = Table::open(path("Obce.DB"));
        EXPECT_EQ(table->indexes().size(), c.indexes) << c.what;
        EXPECT_EQ(g_warnings.size(), c.indexes == 1 ? 1 : 0) << c.what;
        if (!g_warnings.isEmpty()) {
            EXPECT_TRUE(g_warnings.front().contains(QStringLiteral("Obce.IXD"))) << c.what;
        }
        EXPECT_EQ(column(*table, QString(), 1), QStringList({"Aš", "Brno", "Cheb"})) << c.what;
    }
    qInstallMessageHandler(previous);
}
