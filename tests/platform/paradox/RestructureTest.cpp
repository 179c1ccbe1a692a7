// Creating, restructuring, packing, emptying and deleting tables; a failed step leaves the
// files exactly as they were.

#include "TestSupport.h"

#include <QtCore/QDir>

#include <map>

using namespace px;
using namespace pxtest;

namespace {

// Every file of a folder with its bytes (an empty journal only marks an open table, the lock
// file an open folder).
std::map<QString, QByteArray> snapshot(const QString &dir) {
    // The map is keyed by name, so comparing two snapshots checks the set of files and their bytes
    // whatever order the folder lists them in. A journal that still holds data counts as an extra
    // entry and makes the comparison fail.
    std::map<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        if (name != QLatin1String("PDOXUSRS.LCK") &&
            (!name.endsWith(QLatin1String("-journal")) || !readFile(dir + u'/' + name).isEmpty()))
            files[name] = readFile(dir + u'/' + name);
    return files;
}

// Five fields keyed on the first one, with a non-unique index over Nazev. The tests refer to
// fields by these zero-based positions, so reordering them here changes what every case means.
TableDef articles() {
    TableDef def = makeDef({{"Kod", FieldType::Alpha, 6},
                            {"Nazev", FieldType::Alpha, 20},
                            {"Cena", FieldType::Number},
                            {"Pocet", FieldType::Short},
                            {"Popis", FieldType::Memo, 5}},
                           1, 1);
    def.secondary.push_back(makeIndex(QStringLiteral("ixNazev"), {1}, false, false, true));
    return def;
}

// Keys are zero-padded so that text order equals row order, while the numbers in the names run
// down. Pocet repeats every 7 rows. Every third memo is null; the others grow with the row, so row
// 4 gets 52 times "e" and outgrows the 5-byte leader.
void fill(Table &table, int rows) {
    table.setSynchronous(false);
    for (int i = 0; i < rows; ++i) {
        Record r = table.newRecord();
        r.setValue(0, QStringLiteral("A%1").arg(i, 4, 10, QChar(u'0')));
        r.setValue(1, QStringLiteral("Zboží č. %1").arg(rows - i));
        r.setValue(2, i * 2.5);
        r.setValue(3, i % 7);
        r.setValue(4, i % 3 ? QString(i * 13, QChar(u'a' + i % 26)) : QString());
        table.insert(r);
    }
}

} // namespace

class RestructureTest : public TempDirTest {};

TEST_F(RestructureTest, NewStructureKeepsRowsAndConvertsTypes) {
    auto table = Table::create(path("Zbozi.DB"), articles());
    fill(*table, 120);
    // Besides the type changes, the fields change places: Popis goes from position 4 to 3, Cena
    // from 2 to 4 and Pocet from 3 to 5. The checks below therefore hold only if values follow the
    // field name and not the position.
    TableDef next = makeDef({{"Kod", FieldType::Alpha, 6},
                             {"Poznamka", FieldType::Alpha, 10}, // added
                             {"Nazev", FieldType::Alpha, 40},    // wider
                             {"Popis", FieldType::Memo, 40},     // longer leader
                             {"Cena", FieldType::Alpha, 15},     // number to text
                             {"Pocet", FieldType::Long}},        // short to long
                            1, 2);
    // The index list was started afresh, so ixNazev must disappear and ixCena, over the new
    // position of Cena, must be built.
    next.secondary.push_back(makeIndex(QStringLiteral("ixCena"), {4}));
    table->restructure(next);
    EXPECT_EQ(table->fieldCount(), 6);
    EXPECT_EQ(table->recordCount(), 120);
    EXPECT_EQ(table->findIndex(QStringLiteral("ixNazev")), nullptr);
    ASSERT_NE(table->findIndex(QStringLiteral("ixCena")), nullptr);
    // Closing first makes the checks below read what reached the files, not the state of the
    // object that did the restructuring.
    table.reset();
    table = Table::open(path("zbozi.db"));
    Cursor c = table->cursor();
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(c.next());
        EXPECT_EQ(c.value(0).toString(), QStringLiteral("A%1").arg(i, 4, 10, QChar(u'0')));
        EXPECT_TRUE(c.isNull(1));
        EXPECT_EQ(c.value(2).toString(), QStringLiteral("Zboží č. %1").arg(120 - i));
        // A null memo must come back as null, not as an empty string, hence the comparison with an
        // invalid QVariant.
        EXPECT_EQ(c.value(3), i % 3 ? QVariant(QString(i * 13, QChar(u'a' + i % 26))) : QVariant());
        // The text form has no padding or trailing zeros: row 2 gives "5" and row 3 gives "7.5".
        EXPECT_EQ(c.value(4).toString(), QString::number(i * 2.5));
        EXPECT_EQ(c.value(5).toInt(), i % 7);
    }
    EXPECT_EQ(table->def().blockSizeKB, 2);

    // Back from text to a number works for numbers only.
    TableDef back = table->def();
    back.fields[4].type = FieldType::Number;
    back.fields[4].size = 0;
    table->restructure(back);
    Cursor d = table->cursor();
    ASSERT_TRUE(d.last());
    // The last key is A0119, so the expected number is 297.5.
    EXPECT_EQ(d.value(4).toDouble(), 119 * 2.5);
}

TEST_F(RestructureTest, FailedRestructureLeavesTheFilesUntouched) {
    auto table = Table::create(path("Zbozi.DB"), articles());
    fill(*table, 50);
    // Without this, a change still waiting in memory could reach the files later and look like
    // damage done by a failed restructure.
    table->flush();
    const auto before = snapshot(dir.path());
    const QStringList rows = dump(*table);

    struct Case {
        const char *why;
        std::function<void(TableDef &)> change;
        int code;
    };
    // The data from fill() triggers each refusal: the shortest name, "Zboží č. 1", has 10
    // characters and cannot fit in 5, and rows 0 and 7 both have Pocet 0, which breaks a key or
    // unique index over it. A definition refused as such has its own code, distinct from that of
    // values or types that do not convert.
    const std::vector<Case> cases = {
        {"text that is no number", [](TableDef &d) { d.fields[1].type = FieldType::Short; }, 0x2712},
        {"text too long for the new size", [](TableDef &d) { d.fields[1].size = 5; }, 0x2712},
        {"new key with repeated values", [](TableDef &d) { std::swap(d.fields[0], d.fields[3]); },
         dbierr::KeyViol},
        {"type that cannot be converted", [](TableDef &d) { d.fields[2].type = FieldType::Time; }, 0x2712},
        {"unique index over repeated values",
         [](TableDef &d) { d.secondary.push_back(makeIndex(QStringLiteral("ixPocet"), {3}, true)); },
         dbierr::KeyViol},
        {"invalid definition", [](TableDef &d) { d.fields[1].size = 300; }, 0x2711},
    };
    for (const Case &c : cases) {
        // Each case changes a fresh copy of the definition, but all run on the same open table, so
        // damage left by one case would also show in the next.
        TableDef def = table->def();
        c.change(def);
        try {
            table->restructure(def);
            // A non-fatal failure, so the file and row checks below still run for this case.
            ADD_FAILURE() << c.why << ": accepted";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.why << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(snapshot(dir.path()), before) << c.why;
        EXPECT_EQ(dump(*table), rows) << c.why; // still open and usable
    }
    // Closing must not write anything left over from the failed attempts either.
    table.reset();
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(RestructureTest, CrashAtAnyStepLeavesOldOrNewTable) {
    {
        auto table = Table::create(path("Zbozi.DB"), articles());
        fill(*table, 60);
    }
    // Taken with the table closed; every round of the loop below starts from exactly these files.
    const auto original = snapshot(dir.path());
    QStringList oldRows, newRows;
    {
        auto table = Table::open(path("Zbozi.DB"));
        oldRows = dump(*table);
    }
    TableDef next = articles();
    next.fields[1].size = 30;
    // The sixth field lets the field count alone tell the old table from the new one after a
    // crash.
    next.fields.push_back({QStringLiteral("Nove"), FieldType::Long, 0});
    bool sawOld = false, sawNew = false;
    // Each round restores the files, lets a later write fail, and reopens the table as a restarted
    // program would. The loop ends with the first round whose restructure completes.
    for (int failAt = 1;; ++failAt) {
        // Everything goes, including journals and temporary files of the previous round, so that
        // no round can recover from another's leftovers.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        for (const auto &[name, bytes] : original)
            writeFile(path(name), bytes);
        // Declared outside the block below so that it outlives the table, whose closing still goes
        // through it.
        FaultyFileSystem faulty;
        faulty.failWrite = failAt;
        bool finished = false;
        {
            OpenOptions options;
            options.fileSystem = &faulty;
            auto table = Table::open(path("Zbozi.DB"), options);
            try {
                table->restructure(next);
                finished = true;
            } catch (const EDBEngineError &) {
            }
        }
        FaultyFileSystem restarted; // fails nothing; skips real syncs to keep the test fast
        // Whatever recovery the interrupted restructure needs has to happen in this open; the
        // checks look only at its result.
        auto table = Table::open(path("Zbozi.DB"), {AccessMode::ReadWrite, &restarted});
        const QStringList rows = dump(*table);
        if (table->fieldCount() == 5) {
            EXPECT_EQ(rows, oldRows) << "crash at write " << failAt;
            sawOld = true;
        } else {
            ASSERT_EQ(table->fieldCount(), 6) << "crash at write " << failAt;
            // The first new table seen becomes the reference, and every later round that ends with
            // the new structure must give the same rows.
            if (newRows.isEmpty())
                newRows = rows;
            EXPECT_EQ(rows, newRows) << "crash at write " << failAt;
            EXPECT_EQ(rows.size(), oldRows.size());
            sawNew = true;
        }
        table.reset();
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            EXPECT_FALSE(name.endsWith(QLatin1String(".new")) || name.endsWith(QLatin1String("-restructure")))
                << name.toStdString();
        // Tested only after the checks, so the completed restructure is verified like the
        // interrupted ones.
        if (finished)
            break;
        // Stops the test if the restructure never gets to complete.
        ASSERT_LT(failAt, 500);
    }
    // Both outcomes must occur; otherwise the failures did not fall on both sides of the moment
    // when the new table takes over.
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

TEST_F(RestructureTest, PackAndEmpty) {
    auto table = Table::create(path("Zbozi.DB"), articles());
    fill(*table, 300);
    Cursor c = table->cursor();
    for (bool ok = c.first(); ok;) {
        table->remove(c.bookmark());
        ok = c.next() && c.next(); // keeps every second record
    }
    const QStringList rows = dump(*table);
    // Measured after the removals, so the drop in size below is the work of pack() alone.
    const qint64 dbSize = readFile(path("Zbozi.DB")).size(), mbSize = readFile(path("Zbozi.MB")).size();
    table->pack();
    EXPECT_EQ(dump(*table), rows);
    // Reading through the index shows that it still covers every remaining row after the records
    // have moved.
    EXPECT_EQ(dump(*table, QStringLiteral("ixNazev")).size(), rows.size());
    EXPECT_LT(readFile(path("Zbozi.DB")).size(), dbSize);
    EXPECT_LT(readFile(path("Zbozi.MB")).size(), mbSize);

    table->emptyTable();
    EXPECT_EQ(table->recordCount(), 0);
    // Emptying keeps the structure: the index stays defined and both files remain, cut back to a
    // fixed size.
    EXPECT_NE(table->findIndex(QStringLiteral("ixNazev")), nullptr);
    EXPECT_EQ(readFile(path("Zbozi.DB")).size(), 0x800);
    EXPECT_EQ(readFile(path("Zbozi.MB")).size(), 4096);
}

TEST_F(RestructureTest, CreateModesAndFileNames) {
    const TableDef def = makeDef({{"Kod", FieldType::Alpha, 4}, {"Nazev", FieldType::Alpha, 55}}, 1);
    {
        auto table = Table::create(path("Gbanky.DB"), def);
        Record r = table->newRecord();
        r.setValue(0, QStringLiteral("0100"));
        table->insert(r);
    }
    EXPECT_TRUE(Table::exists(path("GBANKY.DB")));
    // The lookup ignores letter case, does without the extension, and returns the name as spelled
    // on disk.
    EXPECT_EQ(Table::findTableFile(path("gbanky")), path("Gbanky.DB"));
    const auto before = snapshot(dir.path());
    try {
        Table::create(path("GBANKY.DB"), def);
        FAIL() << "existing table created again";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), 0x3301);
    }
    // Starts as true so that the check below proves the call itself set it to false.
    bool created = true;
    auto existing = Table::create(path("gbanky.db"), def, CreateMode::IfMissing, nullptr, &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(existing->recordCount(), 1);
    existing.reset();
    EXPECT_EQ(snapshot(dir.path()), before);

    // Companion files of an earlier table, one of them in another letter case. The definition has
    // no memo and no secondary index, so after the replacement only the .DB may remain.
    writeFile(path("GBANKY.PX"), "stale");
    writeFile(path("Gbanky.X02"), "stale");
    auto replaced = Table::create(path("Gbanky.DB"), def, CreateMode::Replace, nullptr, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(replaced->recordCount(), 0);
    replaced.reset();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Gbanky.DB"}));

    // The companion files take the lower-case extension of the table's own name.
    auto lower = Table::create(path("lfirma.db"), articles());
    EXPECT_TRUE(QFile::exists(path("lfirma.mb")));
    EXPECT_TRUE(QFile::exists(path("lfirma.ixd")));
    lower.reset();
    writeFile(path("LFIRMA.VAL"), "v");
    writeFile(path("lfirma.Y01"), "y");
    // Shares only the beginning of the name, so deleting lfirma must leave it alone, while the
    // companions go in whatever letter case they are.
    writeFile(path("lfirmax.db"), "other table");
    Table::deleteTable(path("LFirma.DB"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Gbanky.DB", "lfirmax.db"}));
    EXPECT_THROW(Table::open(path("LFirma.DB")), EDBEngineError);

    // Folders are found without regard to letter case too.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("GDATA/L")));
    // The returned table is dropped at once, which closes it before the lookups.
    Table::create(path("GDATA/L/Gobce.DB"), def);
    EXPECT_EQ(Table::findTableFile(path("gdata/l/GOBCE.db")), path("GDATA/L/Gobce.DB"));
    EXPECT_EQ(Table::open(path("Gdata/L/gobce"))->path(), path("GDATA/L/Gobce.DB"));
}
