#include "system/TblInfo.h"

#include "platform/db/PxBuffers.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TTable.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/Table.h"
#include "system/TableEngineDef.h"

namespace {

template <class T> const T *findByName(const std::vector<T> &items, const QString &name) {
    for (const T &item : items)
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

// The engine's structure of a descriptor: the primary index must name the leading fields.
px::TableDef engineDef(const TTblInfo &info, const QString &tableName) {
    px::TableDef def;
    for (const TTblFieldInfo &f : info.Fields()) {
        const std::optional<px::FieldType> type = pxadapt::ToEngineType(f.DataType);
        if (!type)
            throw EDBEngineError(
                px::err::InvalidFieldDesc,
                QStringLiteral("Tabulku %1 nelze vytvořit: pole %2 má typ %3, který Paradox neumí.")
                    .arg(tableName, f.Name, FieldTypeName(f.DataType)));
        px::FieldDef field;
        field.name = f.Name;
        field.type = *type;
        field.size = f.Size;
        def.fields.push_back(field);
    }
    for (const TTblIndexInfo &ix : info.Indexes()) {
        const QStringList names = ix.Fields.split(u';', Qt::SkipEmptyParts);
        std::vector<int> positions;
        for (const QString &name : names) {
            const int pos = def.fieldIndex(name);
            if (pos < 0)
                throw EDBEngineError(px::err::InvalidIndexDesc,
                                     QStringLiteral("Tabulku %1 nelze vytvořit: index %2 má neznámé pole %3.")
                                         .arg(tableName, ix.Name, name));
            positions.push_back(pos);
        }
        if (ix.Options.testFlag(ixPrimary)) {
            for (std::size_t k = 0; k < positions.size(); ++k)
                if (positions[k] != int(k))
                    throw EDBEngineError(
                        px::err::InvalidIndexDesc,
                        QStringLiteral("Tabulku %1 nelze vytvořit: primární klíč musí být na "
                                       "prvních polích.")
                            .arg(tableName));
            def.keyFieldCount = int(positions.size());
            continue;
        }
        px::IndexDef index;
        index.name = ix.Name;
        index.fields = positions;
        index.unique = ix.Options.testFlag(ixUnique);
        index.descending = ix.Options.testFlag(ixDescending);
        index.caseInsensitive = ix.Options.testFlag(ixCaseInsensitive);
        def.secondary.push_back(index);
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
    return ix && ix->Fields == fields && ix->Options == options;
}

bool TTblInfo::Matches(TTable &table) const {
    if (!table.Active())
        table.Open();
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
    const QString path = table.TableFilePath();
    // The default language driver of a new table is "anczechw".
    px::Table::create(path, engineDef(*this, table.TableName()), px::CreateMode::FailIfExists)->close();
}

std::unique_ptr<TTblInfo> TblInfoOf(const TableDefinition &definition) {
    const px::TableDef def = ToTableDef(definition);
    auto info = std::make_unique<TTblInfo>(QString(), QLatin1String(definition.fileName));
    // Types, sizes and options as TTable reports them for the table made from the definition.
    for (const px::FieldDef &f : def.fields) {
        const TFieldDef field = pxadapt::ToFieldDef(f);
        info->AddField(field.Name, field.DataType, field.Size);
    }
    std::vector<px::IndexDef> indexes;
    if (def.keyFieldCount > 0) {
        px::IndexDef primary;
        primary.primary = true;
        for (int i = 0; i < def.keyFieldCount; ++i)
            primary.fields.push_back(i);
        indexes.push_back(primary);
    }
    indexes.insert(indexes.end(), def.secondary.begin(), def.secondary.end());
    for (const px::IndexDef &ix : indexes) {
        const TIndexDef index = pxadapt::ToIndexDef(def.fields, ix);
        info->AddIndex(index.Name, index.Fields, index.Options);
    }
    return info;
}
