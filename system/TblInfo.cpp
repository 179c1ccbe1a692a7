/*
 * Describes a table by its fields and indexes, compares that description with an existing table
 * and creates a new table from it. A descriptor is filled by AddField and AddIndex, either by a
 * caller or by TblInfoOf from a constant TableDefinition. Matches reads the definitions of a real
 * table and checks them through HasField and HasIndex. MakeTable goes the other way: structureOf
 * turns the descriptor into the structure that the session creates the file from, and throws
 * EDBEngineError if Paradox could not hold it.
 */
#include "system/TblInfo.h"

#include "platform/db/TFieldDefs.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "system/TableEngineDef.h"

namespace {

// The result points into the vector, so a later AddField or AddIndex may invalidate what FindField
// or FindIndex returned. Of several equal names the first wins.
template <class T> const T *findByName(const std::vector<T> &items, const QString &name) {
    for (const T &item : items)
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

// The structure of a descriptor: the primary index must name the leading fields.
TTableStructure structureOf(const TTblInfo &info, const QString &tableName) {
    TTableStructure def;
    def.Name = tableName;
    // Fields go first because the index checks below look names up in def.
    for (const TTblFieldInfo &f : info.Fields()) {
        const char type = TableTypeLetter(f.DataType);
        if (!type)
            throw EDBEngineError(
                dbierr::InvalidFieldDesc,
                QStringLiteral("Tabulku %1 nelze vytvořit: pole %2 má typ %3, který Paradox neumí.")
                    .arg(tableName, f.Name, FieldTypeName(f.DataType)));
        def.Fields.push_back({f.Name, type, f.Size});
    }
    for (const TTblIndexInfo &ix : info.Indexes()) {
        const QStringList names = ix.Fields.split(u';', Qt::SkipEmptyParts);
        for (const QString &name : names)
            if (def.FieldIndex(name) < 0)
                throw EDBEngineError(dbierr::InvalidIndexDesc,
                                     QStringLiteral("Tabulku %1 nelze vytvořit: index %2 má neznámé pole %3.")
                                         .arg(tableName, ix.Name, name));
        // The primary index becomes a mere count of leading fields, so its names must sit at
        // positions 0, 1 and so on. With fields Firma, Prijmeni the key "Firma;Prijmeni" gives 2,
        // while "Prijmeni;Firma" throws.
        if (ix.Options.testFlag(ixPrimary)) {
            for (qsizetype k = 0; k < names.size(); ++k)
                if (def.FieldIndex(names[k]) != int(k))
                    throw EDBEngineError(
                        dbierr::InvalidIndexDesc,
                        QStringLiteral("Tabulku %1 nelze vytvořit: primární klíč musí být na "
                                       "prvních polích.")
                            .arg(tableName));
            def.KeyFieldCount = int(names.size());
            continue;
        }
        TStructureIndex index;
        index.Name = ix.Name;
        index.Fields = names;
        index.Unique = ix.Options.testFlag(ixUnique);
        index.Descending = ix.Options.testFlag(ixDescending);
        index.CaseInsensitive = ix.Options.testFlag(ixCaseInsensitive);
        def.Indexes.push_back(index);
    }
    return def;
}

} // namespace

void TTblInfo::AddField(const QString &name, TFieldType type, int size) {
    m_fields.push_back({name, type, size});
}

void TTblInfo::AddIndex(const QString &name, const QString &fields, TIndexOptions options) {
    m_indexes.push_back({name, fields, options});
}

const TTblFieldInfo *TTblInfo::FindField(const QString &name) const {
    return findByName(m_fields, name);
}

const TTblIndexInfo *TTblInfo::FindIndex(const QString &name) const {
    return findByName(m_indexes, name);
}

bool TTblInfo::HasField(const QString &name, TFieldType type, int size) const {
    const TTblFieldInfo *f = FindField(name);
    return f && f->DataType == type && f->Size == size;
}

bool TTblInfo::HasIndex(const QString &name, const QString &fields, TIndexOptions options) const {
    const TTblIndexInfo *ix = FindIndex(name);
    // Only the index name ignores case. The field list is compared as literal text, so "Typ;Datum"
    // differs from "typ;datum", and the options must agree as a whole set.
    return ix && ix->Fields == fields && ix->Options == options;
}

bool TTblInfo::Matches(TTable &table) const {
    // A closed table is opened here and stays open after the return.
    if (!table.Active())
        table.Open();
    // Both lists are refreshed before the comparison so that it does not use definitions read
    // earlier.
    table.FieldDefs()->Update();
    table.UpdateIndexDefs();
    const TFieldDefs &fields = *table.FieldDefs();
    for (int i = 0; i < fields.Count(); ++i)
        if (!HasField(fields[i].Name, fields[i].DataType, fields[i].Size))
            return false;
    const TIndexDefs &indexes = *table.IndexDefs();
    for (int i = 0; i < indexes.Count(); ++i)
        if (!HasIndex(indexes[i].Name, indexes[i].Fields, indexes[i].Options))
            return false;
    return true;
}

void TTblInfo::MakeTable(const QString &databaseName, const QString &tableName) const {
    TTable table;
    table.SetDatabaseName(databaseName.isEmpty() ? DatabaseName : databaseName);
    table.SetTableName(tableName.isEmpty() ? TableName : tableName);
    // The path depends on both names set above. The structure is built before CreateTable is
    // entered, so a rejected descriptor creates no file.
    const QString path = table.TableFilePath();
    // The default language driver of a new table is "anczechw".
    Session().CreateTable(path, structureOf(*this, table.TableName()));
}

std::unique_ptr<TTblInfo> TblInfoOf(const TableDefinition &definition) {
    // Going through ToTableDef lets a faulty definition fail here with EAssertionFailed, before a
    // descriptor exists.
    const TTableStructure structure = ToTableDef(definition);
    auto info = std::make_unique<TTblInfo>(QString(), QLatin1String(definition.fileName));
    // Types, sizes and options as TTable reports them for the table made from the definition.
    for (const TFieldDef &field : FieldDefsOf(structure))
        info->AddField(field.Name, field.DataType, field.Size);
    for (const TIndexDef &index : IndexDefsOf(structure))
        info->AddIndex(index.Name, index.Fields, index.Options);
    return info;
}
