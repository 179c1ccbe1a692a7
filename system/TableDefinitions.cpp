/*
 * Looks up table definitions by level or by file name and turns them into the structure used for
 * making a table. The level switches pass each request to a module's list in tabledefs,
 * FindTableDefinition searches those lists, and ToTableDef builds a TTableStructure. It checks
 * field types and index fields on the way, so a wrong definition raises before any structure is
 * returned.
 */
#include "system/TableEngineDef.h"

#include "platform/core/Exceptions.h"
#include "system/TableDefinitionLists.h"

QString TableLevelCode(TableLevel level) {
    switch (level) {
    case TableLevel::GL:
        return QStringLiteral("GL");
    case TableLevel::GS:
        return QStringLiteral("GS");
    case TableLevel::LL:
        return QStringLiteral("LL");
    case TableLevel::LS:
        return QStringLiteral("LS");
    case TableLevel::CS:
        return QStringLiteral("CS");
    case TableLevel::KS:
        return QStringLiteral("KS");
    }
    return {};
}

std::span<const TableDefinition> LevelTables(TableLevel level) {
    switch (level) {
    case TableLevel::GL:
    case TableLevel::GS:
        return tabledefs::Global(level, false);
    case TableLevel::LL:
    case TableLevel::LS:
        return tabledefs::ModuleL(level, false);
    case TableLevel::CS:
        return tabledefs::ModuleC();
    case TableLevel::KS:
        return tabledefs::ModuleK();
    }
    return {};
}

std::span<const TableDefinition> InstalledTables(TableLevel level) {
    switch (level) {
    case TableLevel::GL:
    case TableLevel::GS:
        return tabledefs::Global(level, true);
    case TableLevel::LS:
        return tabledefs::ModuleL(level, true);
    // LL, CS and KS end here; the empty span lets FindTableDefinition loop over every level
    // without a special case.
    default:
        return {};
    }
}

// The name needs its extension: "gbanky.db" finds "Gbanky.DB", "Gbanky" finds nothing. The first
// match wins, in level order and with the created tables before the installed ones. The pointer
// leads into the list itself, not to a copy.
const TableDefinition *FindTableDefinition(const QString &fileName) {
    for (TableLevel level : kAllTableLevels)
        for (auto list : {LevelTables(level), InstalledTables(level)})
            for (const TableDefinition &def : list)
                if (fileName.compare(QLatin1String(def.fileName), Qt::CaseInsensitive) == 0)
                    return &def;
    return nullptr;
}

int FieldPosition(const TableDefinition &def, const QString &fieldName) {
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        if (fieldName == QLatin1String(def.fields[i].name))
            return int(i);
    return -1;
}

TTableStructure ToTableDef(const TableDefinition &def) {
    TTableStructure table;
    table.Name = QLatin1String(def.fileName);
    table.Fields.reserve(def.fields.size());
    for (const FieldDefinition &f : def.fields) {
        if (!IsTableTypeLetter(f.type))
            throw EAssertionFailed(QStringLiteral("Neznamy typ pole %1 tabulky %2")
                                       .arg(QLatin1String(f.name), QLatin1String(def.fileName)));
        // Only A and M carry a size: {"Nazev", 'A', 55} gives 55, while {"UID", 'I'} gives 0.
        const int size = f.type == 'A' || f.type == 'M' ? f.size : 0;
        table.Fields.push_back({QLatin1String(f.name), f.type, size});
    }
    table.KeyFieldCount = def.keyFields;
    for (const IndexDefinition &ix : def.indexes) {
        TStructureIndex index;
        index.Name = QLatin1String(ix.name);
        // Names must match in letter case too. An empty part, as after a trailing ';', raises like
        // a misspelt name.
        for (const QString &name : QString::fromLatin1(ix.fields).split(u';')) {
            if (FieldPosition(def, name) < 0)
                throw EAssertionFailed(QStringLiteral("Index %1 tabulky %2: chybi pole %3")
                                           .arg(index.Name, QLatin1String(def.fileName), name));
            index.Fields << name;
        }
        index.Unique = ix.options & idx::Unique;
        index.Descending = ix.options & idx::Descending;
        index.CaseInsensitive = ix.options & idx::CaseInsensitive;
        index.Maintained = ix.options & idx::Maintained;
        table.Indexes.push_back(index);
    }
    return table;
}
