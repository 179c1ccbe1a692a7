/*
 * Compares the tables that the creation code writes to disk with a written-out listing of expected
 * structures. The helpers pick expected tables by level, and expectStructure reads the files back
 * through two independent readers, so an error shared by writer and reader of our engine does not
 * hide a wrong field. The tests run over real temporary folders: first creation, repair of older
 * or damaged tables, stopping, failure, index file removal and the building of whole image trees.
 * Helpers close their tables when the owning pointer goes out of scope, which is why table work
 * sits in inner blocks before each run.
 */
#include "system/CreateTables.h"

#include "ExpectedStructures.h"
#include "PxlibReader.h"
#include "platform/core/Exceptions.h"
#include "platform/db/PxBuffers.h"
#include "platform/paradox/Table.h"
#include "system/TableEngineDef.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// Splits a level in two by the installed flag: false gives the tables that plain creation makes,
// true those which just the image builder adds. The pointers lead into the list ExpectedTables()
// hands out and keep its order, which the lookup by position in the repair test counts on.
std::vector<const ExpectedTable *> expectedOf(TableLevel level, bool installed) {
    std::vector<const ExpectedTable *> list;
    for (const ExpectedTable &t : ExpectedTables())
        if (t.level == TableLevelCode(level) && t.installed == installed)
            list.push_back(&t);
    return list;
}

QStringList tableFilesIn(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.DB"), QStringLiteral("*.db")}, QDir::Files, QDir::Name);
}

QStringList namesOf(const std::vector<const ExpectedTable *> &tables) {
    QStringList names;
    for (const ExpectedTable *t : tables)
        names << t->fileName;
    // A case-sensitive sort, the same order as QDir::Name gives in tableFilesIn, so the two lists
    // can be compared directly.
    names.sort();
    return names;
}

// Makes a file that is no valid table or index, just bytes under a name. A failed ASSERT leaves
// this helper but not the calling test.
void touch(const QString &path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("stale");
}

// A file that cannot be opened reads as empty, so in a comparison with the bytes of a real table a
// vanished file shows as a difference.
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<px::Table> openTable(const QString &folder, const QString &name) {
    return px::Table::open(folder + u'/' + name);
}

// Sets fields by name, so the callers need not know their positions; a field left out keeps what
// newRecord gave it.
void insertRow(px::Table &table, const std::vector<std::pair<const char *, QVariant>> &values) {
    px::Record record = table.newRecord();
    for (const auto &[field, value] : values)
        record.setValue(table.fieldIndex(QLatin1String(field)), value);
    table.insert(record);
}

// Fields through pxlib, key and indexes through our engine, against the written-out listing.
void expectStructure(const QString &folder, const ExpectedTable &e, bool fieldsToo = true) {
    SCOPED_TRACE(e.fileName.toStdString());
    const QString path = folder + u'/' + e.fileName;
    ASSERT_TRUE(QFile::exists(path)) << "missing";
    // Fields are checked only where pxlib is available; the key and index checks below run
    // regardless. A caller passes fieldsToo as false for a table whose fields rightly differ from
    // the listing.
    if (HavePxlib() && fieldsToo) {
        const std::optional<PxlibTable> read = ReadWithPxlib(path);
        ASSERT_TRUE(read.has_value()) << "pxlib cannot open it";
        EXPECT_EQ(read->keyFields, e.keyFields);
        EXPECT_EQ(read->codePage, 1250);
        // Must stop here on a difference, since the loop reads both lists with the same position.
        ASSERT_EQ(read->fields.size(), e.fields.size());
        for (std::size_t i = 0; i < e.fields.size(); ++i) {
            EXPECT_EQ(read->fields[i].name, e.fields[i].name);
            EXPECT_EQ(read->fields[i].type, e.fields[i].type) << i;
            EXPECT_EQ(read->fields[i].size, e.fields[i].size) << i;
        }
    }
    const std::unique_ptr<px::Table> table = px::Table::open(path, {px::AccessMode::ReadOnly});
    EXPECT_EQ(table->keyFieldCount(), e.keyFields);
    EXPECT_EQ(table->def().sortOrder, QStringLiteral("anczechw"));
    // The engine lists the primary index first on a keyed table, while the expected listing holds
    // secondary indexes alone; without dropping it, each comparison would be off by one.
    std::vector<px::IndexDef> indexes = table->indexes();
    if (table->keyed())
        indexes.erase(indexes.begin()); // the primary index
    ASSERT_EQ(indexes.size(), e.indexes.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const ExpectedIndex &x = e.indexes[i];
        SCOPED_TRACE(x.name.toStdString());
        EXPECT_EQ(indexes[i].name, x.name);
        QStringList fields;
        // Turns field positions into names in index order, so a composite index with its fields
        // swapped fails too.
        for (int pos : indexes[i].fields)
            fields << table->field(pos).name;
        EXPECT_EQ(fields, x.fields);
        EXPECT_EQ(indexes[i].unique, x.unique);
        EXPECT_EQ(indexes[i].descending, x.descending);
        EXPECT_EQ(indexes[i].caseInsensitive, x.caseInsensitive);
        EXPECT_EQ(indexes[i].maintained, x.maintained);
    }
}

// Stands in for the progress bar and adds up what the builder reports. AddMax adds to max instead
// of setting it, so one bar can serve several runs.
class RecordingBar : public ImageProgressBar {
public:
    void AddMax(int count) override { max += count; }
    void Step() override { ++steps; }
    int max = 0;
    int steps = 0;
};

} // namespace

TEST(CreateTables, EmptyFolderGetsEveryTableOfTheLevelEmptyWithItsStructure) {
    for (TableLevel level : kAllTableLevels) {
        SCOPED_TRACE(TableLevelCode(level).toStdString());
        // A new folder for each level, or the tables of the previous level would show up in the
        // listing.
        QTemporaryDir dir;
        CreateLevelTables(level, dir.path());
        // The definitions' spelling, and none of the installation's tables.
        EXPECT_EQ(tableFilesIn(dir.path()), namesOf(expectedOf(level, false)));
        for (const ExpectedTable *e : expectedOf(level, false)) {
            expectStructure(dir.path(), *e);
            EXPECT_EQ(openTable(dir.path(), e->fileName)->recordCount(), 0);
        }
    }
}

TEST(CreateTables, RepairKeepsRowsAndFieldsAndRebuildsIndexes) {
    QTemporaryDir dir;
    const QString folder = dir.path();

    // A texts table of an older installation: upper-case name, one field more, no key, no
    // indexes, index files of its own.
    {
        // Keeps the default key count and has no secondary indexes, so the repair has to put on
        // both the key and the indexes.
        px::TableDef old;
        old.fields = {{"Klic", px::FieldType::Long, 0},
                      {"Text", px::FieldType::Alpha, 255},
                      {"UID", px::FieldType::Long, 0},
                      {"Navic", px::FieldType::Alpha, 10}};
        const std::unique_ptr<px::Table> t = px::Table::create(folder + "/LTEXTY.DB", old);
        // Stored out of key order on purpose: reading 1, 2, 3 back later shows that the repaired
        // table is ordered by its new key.
        for (int klic : {3, 1, 2})
            insertRow(
                *t, {{"Klic", klic}, {"Text", QStringLiteral("Žluťoučký kůň %1").arg(klic)}, {"Navic", "x"}});
    }
    // The mixed spelling checks that leftover index files are found whatever the case of their
    // names, as the file system may tell LTEXTY from ltexty.
    for (const char *stale : {"LTEXTY.PX", "LTexty.X02", "ltexty.YG0", "LTEXTY.VAL"})
        touch(folder + u'/' + QLatin1String(stale));
    touch(folder + "/LTEXTYX.X02"); // another table's file

    // The first run meets one old table and otherwise an empty folder, so it repairs the former
    // and creates the rest; the second run below finds all tables present.
    CreateLSTables(folder);

    // Rows in the made tables, and a damaged set of indexes on the address book.
    {
        const auto memo = openTable(folder, "LMemo.DB");
        // 300 characters do not fit a Paradox alpha field, which ends at 255, so the text comes
        // back whole only if the repair carries the memo data along with the record.
        insertRow(*memo, {{"Klic", 7}, {"Poznamka", QString(300, u'ř')}});
        const auto firma = openTable(folder, "LFirma.DB");
        insertRow(*firma, {{"Mena", "CZK"}, {"ZdanovaciObdobiOd", QDate(2024, 1, 1)}});
        const auto adresy = openTable(folder, "LAdresy.DB");
        insertRow(*adresy, {{"Firma", "AB"}, {"Nazev", "Účetní s.r.o."}, {"Misto", "Brno"}});
        // One defined index is taken away and one unknown to the definition is put on, so the
        // second run must both restore ixNazev and drop ixStary. The index count in
        // expectStructure catches either one left undone.
        adresy->deleteIndex("ixNazev");
        px::IndexDef wrong;
        wrong.name = "ixStary";
        wrong.fields = {adresy->fieldIndex("UID")};
        adresy->addIndex(wrong);
    }

    CreateLSTables(folder);

    // One texts table, under its old name, keyed now, with every row and field.
    QStringList texty;
    // Ignores case so that a second table made beside the old one, under the definition's
    // spelling, would be counted here and fail the comparison.
    for (const QString &name : tableFilesIn(folder))
        if (name.compare("Ltexty.DB", Qt::CaseInsensitive) == 0)
            texty << name;
    EXPECT_EQ(texty, QStringList{"LTEXTY.DB"});
    {
        const auto t = openTable(folder, "LTEXTY.DB");
        EXPECT_EQ(t->keyFieldCount(), 1);
        // The extra field of the old table keeps its place behind the three defined ones, at
        // position 3 counted from zero.
        EXPECT_EQ(t->fieldIndex("Navic"), 3);
        px::Cursor c = t->cursor();
        QStringList rows;
        // Column 2 is the UID, which the inserted rows did not set, so it is left out of the
        // compared text.
        for (bool on = c.first(); on; on = c.next())
            rows << c.value(0).toString() + u' ' + c.value(1).toString() + u' ' + c.value(3).toString();
        EXPECT_EQ(rows, (QStringList{"1 Žluťoučký kůň 1 x", "2 Žluťoučký kůň 2 x", "3 Žluťoučký kůň 3 x"}));
    }
    // A copy, because the file name is changed below to the old spelling. The position 13 depends
    // on the order of the listing; the assertion after it reports when a table was added or moved.
    ExpectedTable texts = *expectedOf(TableLevel::LS, false)[13];
    ASSERT_EQ(texts.fileName, "Ltexty.DB");
    texts.fileName = "LTEXTY.DB";
    // Without the field check: the listing knows nothing of Navic, so the field counts would
    // differ. The key and indexes must still match.
    expectStructure(folder, texts, false);
    for (const char *gone : {"LTEXTY.PX", "LTexty.X02", "ltexty.YG0", "LTEXTY.VAL"})
        EXPECT_FALSE(QFile::exists(folder + u'/' + QLatin1String(gone))) << gone;
    EXPECT_TRUE(QFile::exists(folder + "/LTEXTYX.X02"));

    // The other tables: same structure as made, rows kept, indexes as defined.
    for (const ExpectedTable *e : expectedOf(TableLevel::LS, false))
        if (e->fileName != "Ltexty.DB")
            expectStructure(folder, *e);
    {
        const auto memo = openTable(folder, "LMemo.DB");
        ASSERT_EQ(memo->recordCount(), 1);
        px::Cursor c = memo->cursor();
        ASSERT_TRUE(c.first());
        EXPECT_EQ(c.value(memo->fieldIndex("Poznamka")).toString(), QString(300, u'ř'));
        const auto firma = openTable(folder, "LFirma.DB");
        ASSERT_EQ(firma->recordCount(), 1);
        px::Cursor f = firma->cursor();
        ASSERT_TRUE(f.first());
        EXPECT_EQ(f.value(firma->fieldIndex("Mena")).toString(), "CZK");
        EXPECT_EQ(f.value(firma->fieldIndex("ZdanovaciObdobiOd")).toDate(), QDate(2024, 1, 1));
        const auto adresy = openTable(folder, "LAdresy.DB");
        px::Cursor a = adresy->cursor("ixNazev");
        // The stored name begins with a capital accented letter and the search with a small one,
        // so the seek succeeds only if the rebuilt index holds the row and ignores case beyond
        // plain ASCII.
        ASSERT_TRUE(a.seek({QStringLiteral("účetní s.r.o.")}));
        EXPECT_EQ(a.value(adresy->fieldIndex("Misto")).toString(), "Brno");
    }
}

TEST(CreateTables, ProgressStopsTheRunAtStepZeroAndAtATable) {
    QTemporaryDir dir;
    QStringList log;
    int stopAt = 0;
    // The folder is asked for through a function that logs the call, so the log shows when in the
    // run it happens.
    const TablesFolderSource folder = [&] {
        log << "složka";
        return dir.path();
    };
    const TCreateTablesProgress progress = [&](int step, int count, const QString &name) {
        log << QStringLiteral("%1/%2 %3").arg(step).arg(count).arg(name);
        // Refuses exactly one step, captured by reference, so the same callback serves both runs
        // with stopAt at 0 and then at 3.
        return step != stopAt;
    };

    CreateLevelTables(TableLevel::LS, folder, progress);
    // Step 0 carries the table count and an empty name, hence the trailing space. The folder was
    // not even asked for.
    EXPECT_EQ(log, QStringList{"0/17 "});
    EXPECT_TRUE(tableFilesIn(dir.path()).isEmpty());

    log.clear();
    stopAt = 3;
    CreateLevelTables(TableLevel::LS, folder, progress);
    // Step 3 is announced before its table is made, so a refusal there leaves two tables:
    // LAdruct.DB is in the log but not in the folder.
    EXPECT_EQ(log, (QStringList{"0/17 ", "složka", "1/17 LAdresy.DB", "2/17 LAdros.DB", "3/17 LAdruct.DB"}));
    EXPECT_EQ(tableFilesIn(dir.path()), (QStringList{"LAdresy.DB", "LAdros.DB"}));
}

TEST(CreateTables, FailedRepairLeavesTheTableAsItWasAndIsReported) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // Document series kept unkeyed by an older program, with one series twice: the key of
    // the definition cannot be put on it.
    {
        // Starts from the current definition so that the missing key and indexes are the sole
        // difference, and the repair fails on the duplicate series alone.
        px::TableDef old = pxadapt::ToEngineDef(ToTableDef(*FindTableDefinition("Ldoklady.DB")));
        old.keyFieldCount = 0;
        old.secondary.clear();
        const std::unique_ptr<px::Table> t = px::Table::create(folder + "/Ldoklady.DB", old);
        insertRow(*t, {{"Rada", "PP"}, {"PristiCislo", "2024001"}});
        insertRow(*t, {{"Rada", "PP"}, {"PristiCislo", "2025001"}});
    }
    touch(folder + "/Ldoklady.PX");
    // Read after the block has closed the table, so these are the final bytes on disk.
    const QByteArray before = fileBytes(folder + "/Ldoklady.DB");

    EXPECT_THROW(CreateLSTables(folder), EDBEngineError);

    EXPECT_EQ(fileBytes(folder + "/Ldoklady.DB"), before);
    // The old key file must survive as well: if the repair removed index files before it had
    // succeeded, this would fail.
    EXPECT_TRUE(QFile::exists(folder + "/Ldoklady.PX"));
    // The run ends there: the tables before it are made, the later ones are not.
    EXPECT_EQ(tableFilesIn(folder), (QStringList{"LAdresy.DB", "LAdros.DB", "LAdruct.DB", "Ldoklady.DB"}));
}

TEST(CreateTables, ACreateFailureIsReported) {
    QTemporaryDir dir;
    // The subfolder does not exist, and the run is expected to raise instead of passing over it.
    EXPECT_THROW(CreateGLTables(dir.path() + "/chybi"), Exception);
    EXPECT_THROW(CreateMissingInstalledTables(TableLevel::GL, dir.path() + "/chybi"), Exception);
}

TEST(CreateTables, IndexFilesOfCpzAreNotThoseOfCpzz) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QStringList cpz = {"CPZ.PX", "Cpz.X02", "CPZ.Y02", "cpz.XG0", "Cpz.YG0", "CPZ.VAL"};
    // Near misses that must stay: the data and memo files of the table itself, files of tables
    // whose names merely begin with Cpz, and a name where the index extension is not the last one.
    const QStringList kept = {"Cpz.DB",   "Cpz.MB",   "CPZZ.DB",    "CPZZ.PX", "CPZZ.X02",
                              "CPZZ.YG0", "CPZZ.VAL", "Cpz.X02.DB", "CpzX.X02"};
    for (const QString &name : cpz + kept)
        touch(folder + u'/' + name);

    DeleteIndexFiles(folder, "Cpz.DB");

    QStringList left = QDir(folder).entryList(QDir::Files);
    QStringList expected = kept;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(CreateTables, ImageBuilderMakesTheImagesOfAFreshRoot) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("DataPrg")); // as an older installation spells it
    RecordingBar bar;
    // Starts at 10 to show that the builder adds its share to a bar already in use: 10 + 7 gives
    // the 17 expected below.
    bar.max = 10;
    BuildDatabaseImages(root.path(), bar);
    EXPECT_EQ(bar.max, 17);
    EXPECT_EQ(bar.steps, 7);
    // Still a single folder under the old spelling, so the builder found it without regard to case
    // and made no second one beside it.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"DataPrg"});

    const std::pair<const char *, TableLevel> images[] = {
        {"DataPrg/OBRAZY/GDATA/L", TableLevel::GL},
        {"DataPrg/OBRAZY/GDATA/S", TableLevel::GS},
        {"DataPrg/OBRAZY/DU/NOVA/SPOLECNE/LDATA/L", TableLevel::LL},
        {"DataPrg/OBRAZY/DU/NOVA/SPOLECNE/LDATA/S", TableLevel::LS},
        {"DataPrg/OBRAZY/DU/NOVA/SPOLECNE/CDATA/S", TableLevel::CS},
        {"DataPrg/OBRAZY/DU/NOVA/SPOLECNE/KDATA/S", TableLevel::KS},
    };
    for (const auto &[sub, level] : images) {
        SCOPED_TRACE(sub);
        const QString folder = root.path() + u'/' + QLatin1String(sub);
        // An image folder holds both groups, the tables of plain creation and those of the
        // installation, so the names are joined before the comparison.
        std::vector<const ExpectedTable *> all = expectedOf(level, false);
        for (const ExpectedTable *e : expectedOf(level, true)) {
            all.push_back(e);
            expectStructure(folder, *e);
        }
        EXPECT_EQ(tableFilesIn(folder), namesOf(all));
    }

    // The public code lists and the registers of the kinds' images are filled.
    const std::pair<const char *, int> filled[] = {
        {"DataPrg/OBRAZY/GDATA/L/Gbanky.DB", 45},
        {"DataPrg/OBRAZY/GDATA/L/GPravFrm.DB", 29},
        {"DataPrg/OBRAZY/GDATA/S/Gdph.DB", 8},
        {"DataPrg/OBRAZY/DU/NOVA/SPOLECNE/LDATA/L/Lagendy.DB", 10},
        {"DataPrg/OBRAZY/DU/NOVA/SPOLECNE/LDATA/S/Lmeny.DB", 0},
        {"DataPrg/OBRAZY/DU/NOVA/DU/LDATA/L/Lagendy.DB", 4},
        {"DataPrg/OBRAZY/DU/NOVA/DU/LDATA/S/Lmeny.DB", 1},
        {"DataPrg/OBRAZY/DU/NOVA/DU/LDATA/S/Ldoklady.DB", 4},
        {"DataPrg/OBRAZY/DU/NOVA/DU/LDATA/S/LSloupce.DB", 13},
        {"DataPrg/OBRAZY/DU/NOVA/DU/LDATA/S/Ldruhy.DB", 15},
        {"DataPrg/OBRAZY/DU/NOVA/JU/LDATA/S/Lmeny.DB", 1},
        {"DataPrg/OBRAZY/DU/NOVA/PURozPri/LDATA/S/Lmeny.DB", 1},
        {"DataPrg/OBRAZY/DU/NOVA/SPOLECNE/LDATA/S/LFirma.DB", 0},
        {"DataPrg/OBRAZY/DU/NOVA/DU/LDATA/S/LFirma.DB", 1},
        {"DataPrg/OBRAZY/DU/NOVA/PURozPri/LDATA/S/LFirma.DB", 1},
    };
    // The shared image under SPOLECNE keeps tables such as Lmeny.DB and LFirma.DB empty, while the
    // images of the kinds hold a row in them; zero is therefore an expected count as much as the
    // others.
    for (const auto &[path, rows] : filled)
        EXPECT_EQ(px::Table::open(root.path() + u'/' + QLatin1String(path))->recordCount(), rows) << path;
    EXPECT_TRUE(DatabaseImagesComplete(root.path()));
    QFile::remove(root.path() + QStringLiteral("/DataPrg/OBRAZY/DU/NOVA/DU/LDATA/S/Ldruhy.DB"));
    EXPECT_FALSE(DatabaseImagesComplete(root.path())) << "a kind's image counts too";

    // A second run keeps what the installation's tables hold.
    const QString lists = root.path() + "/DataPrg/OBRAZY/GDATA/L";
    // The temporary table is closed at the end of this statement, before the builder opens the
    // folder again.
    insertRow(*openTable(lists, "GSOUVZ.DB"), {{"Ucet", "311"}, {"Por", 1.0}, {"Text", "Tržba"}});
    BuildDatabaseImages(root.path(), bar);
    // The bar was not reset: 7 steps of the first run and 7 of the second.
    EXPECT_EQ(bar.steps, 14);
    EXPECT_EQ(openTable(lists, "GSOUVZ.DB")->recordCount(), 1);
}

TEST(CreateTables, ImageBuilderStopsAtALevelThatFails) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("DATAPRG/OBRAZY/GDATA"));
    touch(root.path() + "/DATAPRG/OBRAZY/GDATA/S"); // a file where the folder must be
    RecordingBar bar;
    EXPECT_THROW(BuildDatabaseImages(root.path(), bar), Exception);
    // The whole run of 7 is announced up front, but just one step is reported, for the GDATA/L
    // image finished before the failure.
    EXPECT_EQ(bar.max, 7);
    EXPECT_EQ(bar.steps, 1);
    // What was made before the failure stays in place; the builder does not roll it back.
    EXPECT_EQ(tableFilesIn(root.path() + "/DATAPRG/OBRAZY/GDATA/L").size(), 7 + 3);
}
