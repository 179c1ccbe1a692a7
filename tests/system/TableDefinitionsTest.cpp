/*
 * Checks the static table definitions in two ways: item by item against an expected listing, and
 * against the structural rules that they all share. Definitions are taken level by level from
 * LevelTables and InstalledTables, and for the listing they are converted to the engine's own form
 * first, so the conversion is tested along with the data. The helpers work out key widths from the
 * field types again, which lets the widths stored in the definitions be compared with something
 * independent. The last tests cover lookup by file name and the refusal of an inconsistent
 * definition.
 */
#include "system/TableEngineDef.h"

#include "ExpectedStructures.h"
#include "platform/core/Exceptions.h"
#include "platform/db/PxBuffers.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <algorithm>

namespace {

// The expected list sizes of one level: made is compared with LevelTables, installed with
// InstalledTables.
struct LevelCount {
    TableLevel level;
    std::size_t made;
    std::size_t installed;
};

// Bytes a key field takes in an index.
int keyBytesOf(const FieldDefinition &f) {
    // Only 'A' fields take their declared size; the other key types have a fixed width, because
    // their definitions carry size 0. The -1000 for anything else throws the sum far off instead
    // of stopping, so the comparison with the stored width fails.
    switch (f.type) {
    case 'A':
        return f.size;
    case 'D':
    case 'I':
    case 'T':
        return 4;
    case 'S':
        return 2;
    case 'L':
        return 1;
    case 'N':
    case '@':
        return 8;
    default:
        return -1000; // not a key type
    }
}

// Adds up the widths of the named fields. With Kod as 'A' of 4 and UID as 'I', the list Kod, UID
// gives 4 + 4 = 8. A name the table lacks counts as -1000, like a field that cannot be a key.
int keyBytesOf(const TableDefinition &def, const QStringList &fields) {
    int n = 0;
    for (const QString &name : fields) {
        const int pos = FieldPosition(def, name);
        n += pos < 0 ? -1000 : keyBytesOf(def.fields[std::size_t(pos)]);
    }
    return n;
}

// The definition keeps an index's fields in one string parted by semicolons; their order is the
// order of the key.
QStringList keyFieldsOf(const IndexDefinition &ix) {
    return QString::fromLatin1(ix.fields).split(u';');
}

// The pointers are used after the loop's list objects are gone, so the lists must be views of
// definitions stored elsewhere, not containers that own them.
std::vector<std::pair<TableLevel, const TableDefinition *>> allDefinitions() {
    std::vector<std::pair<TableLevel, const TableDefinition *>> all;
    for (TableLevel level : kAllTableLevels)
        for (auto list : {LevelTables(level), InstalledTables(level)})
            for (const TableDefinition &def : list)
                all.emplace_back(level, &def);
    return all;
}

} // namespace

TEST(TableDefinitions, LevelsHoldTheirTablesInCreationOrder) {
    // Together these are 59 made and 10 installed tables. A table added to a level needs its count
    // changed here as well as an entry in the listing.
    const LevelCount counts[] = {{TableLevel::GL, 7, 3},  {TableLevel::GS, 13, 3}, {TableLevel::LL, 2, 0},
                                 {TableLevel::LS, 17, 4}, {TableLevel::CS, 13, 0}, {TableLevel::KS, 7, 0}};
    for (const LevelCount &c : counts) {
        SCOPED_TRACE(TableLevelCode(c.level).toStdString());
        EXPECT_EQ(LevelTables(c.level).size(), c.made);
        EXPECT_EQ(InstalledTables(c.level).size(), c.installed);
    }

    // The listing holds the same tables in the same order, and each definition matches it.
    std::vector<const ExpectedTable *> byLevel[2][6];
    // Sorts the listing into one bucket for each level and kind, with installed serving as index 0
    // or 1. Entries are appended as they come, so the comparison by position below also checks the
    // creation order.
    for (const ExpectedTable &t : ExpectedTables()) {
        int level = 0;
        // Finds the position of the level whose code the listing gives; it relies on each code
        // being one of those in kAllTableLevels.
        while (TableLevelCode(kAllTableLevels[level]) != t.level)
            ++level;
        byLevel[t.installed][level].push_back(&t);
    }
    for (int level = 0; level < 6; ++level) {
        for (int installed = 0; installed < 2; ++installed) {
            const auto defs =
                installed ? InstalledTables(kAllTableLevels[level]) : LevelTables(kAllTableLevels[level]);
            const auto &expected = byLevel[installed][level];
            // Fatal on purpose: the loop below indexes both lists with the same i, so their
            // lengths must agree first. The same holds for the field and index counts further
            // down.
            ASSERT_EQ(defs.size(), expected.size());
            for (std::size_t i = 0; i < defs.size(); ++i) {
                const ExpectedTable &e = *expected[i];
                SCOPED_TRACE(e.fileName.toStdString());
                EXPECT_EQ(QLatin1String(defs[i].fileName), e.fileName);
                // Two conversions in a row, definition to table description to engine form, so a
                // loss in either of them shows up in the checks that follow.
                const px::TableDef table = pxadapt::ToEngineDef(ToTableDef(defs[i]));
                EXPECT_EQ(table.keyFieldCount, e.keyFields);
                EXPECT_EQ(table.sortOrder, QStringLiteral("anczechw"));
                ASSERT_EQ(table.fields.size(), e.fields.size());
                for (std::size_t f = 0; f < e.fields.size(); ++f) {
                    EXPECT_EQ(table.fields[f].name, e.fields[f].name);
                    EXPECT_EQ(px::typeLetter(table.fields[f].type), e.fields[f].type) << f;
                    EXPECT_EQ(table.fields[f].size, e.fields[f].size) << f;
                }
                ASSERT_EQ(table.secondary.size(), e.indexes.size());
                for (std::size_t x = 0; x < e.indexes.size(); ++x) {
                    const px::IndexDef &ix = table.secondary[x];
                    const ExpectedIndex &ex = e.indexes[x];
                    EXPECT_EQ(ix.name, ex.name);
                    // The engine form refers to index fields by position counted from 0; they are
                    // turned back into names to compare with the listing.
                    QStringList names;
                    for (int pos : ix.fields)
                        names << table.fields[std::size_t(pos)].name;
                    EXPECT_EQ(names, ex.fields) << ex.name.toStdString();
                    // The primary key is expressed by keyFieldCount alone and must not appear
                    // among the secondary indexes.
                    EXPECT_FALSE(ix.primary);
                    EXPECT_EQ(ix.unique, ex.unique);
                    EXPECT_EQ(ix.descending, ex.descending);
                    EXPECT_EQ(ix.caseInsensitive, ex.caseInsensitive);
                    EXPECT_EQ(ix.maintained, ex.maintained);
                }
            }
        }
    }
}

TEST(TableDefinitions, EveryDefinitionKeepsTheRules) {
    // These tables have index blocks of 2048 bytes, all others 4096. The names are compared
    // exactly as the definitions spell them.
    const QSet<QString> smallIndexBlocks = {"GFIRMAST.DB", "GUSR.DB",     "GUSRFI.DB",  "GUSRRI.DB",
                                            "GZWP.DB",     "GZWPDATA.DB", "GZWPSLPC.DB"};
    // The only option combinations allowed. Maintained is in each of them, and Unique goes with
    // neither CaseInsensitive nor Descending.
    const unsigned optionSets[] = {idx::Maintained | idx::CaseInsensitive, idx::Maintained,
                                   idx::Unique | idx::Maintained, idx::Descending | idx::Maintained,
                                   idx::Descending | idx::Maintained | idx::CaseInsensitive};
    QSet<QString> names;
    for (auto [level, def] : allDefinitions()) {
        const QString file = QLatin1String(def->fileName);
        SCOPED_TRACE(file.toStdString());
        // Compared in upper case because lookup ignores letter case: two names differing only in
        // case would stand for the same table.
        EXPECT_FALSE(names.contains(file.toUpper())) << "file name twice";
        names.insert(file.toUpper());

        QSet<QString> fieldNames;
        for (const FieldDefinition &f : def->fields) {
            EXPECT_FALSE(fieldNames.contains(QLatin1String(f.name))) << f.name;
            fieldNames.insert(QLatin1String(f.name));
            // Only 'A' and 'M' fields state a size, and a memo has one of three; for the rest the
            // type settles the width and the size must stay 0.
            if (f.type == 'A')
                EXPECT_TRUE(f.size >= 1 && f.size <= 255) << f.name;
            else if (f.type == 'M')
                EXPECT_TRUE(f.size == 1 || f.size == 40 || f.size == 240) << f.name;
            else
                EXPECT_EQ(f.size, 0) << f.name;
        }

        // Primary key on the leading one to four fields; only two tables have none.
        const bool unkeyed = file == "GVERSION.DB" || file == "LFirma.DB";
        if (unkeyed) {
            EXPECT_EQ(def->keyFields, 0);
            EXPECT_TRUE(def->indexes.empty());
        } else {
            EXPECT_TRUE(def->keyFields >= 1 && def->keyFields <= 4);
        }
        // For the two unkeyed tables this list stays empty, so their keyBytes must be 0.
        QStringList primary;
        for (int i = 0; i < def->keyFields; ++i)
            primary << QLatin1String(def->fields[std::size_t(i)].name);
        EXPECT_EQ(def->keyBytes, keyBytesOf(*def, primary));

        EXPECT_EQ(def->indexBlockSize, smallIndexBlocks.contains(file) ? 2048 : 4096);

        // Identifiers: a maintained, case-sensitive, ascending index on one field is that
        // field's position (and bears its name); the others count 256 up from the last.
        int nextCounted = 256;
        // Walks backwards because the last counted index gets 256. With indexes ixA, Kod, ixB,
        // where Kod is a plain index on one field, ixB is 256, Kod takes its field position and
        // ixA is 257.
        for (auto it = def->indexes.rbegin(); it != def->indexes.rend(); ++it) {
            const IndexDefinition &ix = *it;
            SCOPED_TRACE(ix.name);
            const QStringList fields = keyFieldsOf(ix);
            EXPECT_LE(fields.size(), 16);
            EXPECT_EQ(ix.keyBytes, keyBytesOf(*def, fields));
            EXPECT_NE(std::find(std::begin(optionSets), std::end(optionSets), ix.options),
                      std::end(optionSets));
            // The options must equal Maintained exactly. One more option, or a second field, moves
            // the index to the counted identifiers and frees it from bearing the field's name.
            if (ix.options == idx::Maintained && fields.size() == 1) {
                EXPECT_EQ(QLatin1String(ix.name), fields[0]);
                EXPECT_EQ(ix.id, FieldPosition(*def, fields[0]) + 1);
            } else {
                // The counter advances only here, so indexes numbered by field position leave no
                // gap in the counted row.
                EXPECT_EQ(ix.id, nextCounted++);
            }
        }
        EXPECT_NO_THROW(ToTableDef(*def));
    }
}

TEST(TableDefinitions, FoundByNameInAnyLetterCase) {
    // Each pair is the name asked for and the spelling in the definition; the lookup must return
    // the latter.
    const std::pair<const char *, const char *> cases[] = {
        {"GBANKY.DB", "Gbanky.DB"},     {"cpz.db", "Cpz.DB"},         {"CPZZ.db", "CPZZ.DB"},
        {"LSkZazPv.db", "LSKZAZPV.DB"}, {"GZaldan.DB", "GZALDAN.DB"}, {"lfirma.DB", "LFirma.DB"},
    };
    for (auto [asked, found] : cases) {
        const TableDefinition *def = FindTableDefinition(QLatin1String(asked));
        ASSERT_NE(def, nullptr) << asked;
        EXPECT_STREQ(def->fileName, found);
    }
    // The extension is part of the name: Cpz alone finds nothing although Cpz.DB exists.
    EXPECT_EQ(FindTableDefinition("Cpz"), nullptr);
    EXPECT_EQ(FindTableDefinition("GNIC.DB"), nullptr);
}

TEST(TableDefinitions, AnIndexOnAMissingFieldIsAFaultOfTheDefinition) {
    static constexpr FieldDefinition fields[] = {{"Kod", 'A', 4}, {"UID", 'I', 0}};
    // The index names the field Nazev, which the table lacks. The rest is consistent, with a key
    // on Kod of 4 bytes, so the missing field is what the conversion must reject.
    static constexpr IndexDefinition indexes[] = {{"ixNazev", "Nazev", idx::Maintained, 256, 30}};
    const TableDefinition bad{"Spatna.DB", fields, 1, 4, indexes, 4096};
    EXPECT_THROW(ToTableDef(bad), EAssertionFailed);
}
