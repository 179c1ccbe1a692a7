/*
 * Translates a table structure given by type letters and field names into the engine's definition,
 * and from there into the dataset's field and index descriptions. ToEngineDef is the centre: it
 * checks type letters and index field names and throws EDBEngineError at the first one unknown.
 * FieldDefsOf and IndexDefsOf both go through it, then convert its result with the adapters of
 * PxBuffers.h.
 */
#include "platform/db/TableStructure.h"

#include "platform/core/Exceptions.h"
#include "platform/db/PxBuffers.h"
#include "platform/paradox/TableDef.h"

int TTableStructure::FieldIndex(const QString &name) const {
    // Where two names differ only in letter case, the first one is found.
    for (std::size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool IsTableTypeLetter(char type) {
    return px::typeFromLetter(type).has_value();
}

char TableTypeLetter(TFieldType type) {
    const std::optional<px::FieldType> engineType = pxadapt::ToEngineType(type);
    return engineType ? px::typeLetter(*engineType) : 0;
}

std::vector<TFieldDef> FieldDefsOf(const TTableStructure &structure) {
    // Converts the whole structure, so an index naming an unknown field throws here too, although
    // only the fields are returned.
    const px::TableDef def = pxadapt::ToEngineDef(structure);
    std::vector<TFieldDef> out;
    for (const px::FieldDef &f : def.fields)
        out.push_back(pxadapt::ToFieldDef(f));
    return out;
}

std::vector<TIndexDef> IndexDefsOf(const TTableStructure &structure) {
    const px::TableDef def = pxadapt::ToEngineDef(structure);
    std::vector<px::IndexDef> indexes;
    // The engine's definition holds the primary key only as a count of leading fields, so an index
    // is built for it here: a count of 2 gives field positions 0 and 1. An unkeyed table gets
    // none.
    if (def.keyFieldCount > 0) {
        px::IndexDef primary;
        primary.primary = true;
        for (int i = 0; i < def.keyFieldCount; ++i)
            primary.fields.push_back(i);
        indexes.push_back(primary);
    }
    indexes.insert(indexes.end(), def.secondary.begin(), def.secondary.end());
    std::vector<TIndexDef> out;
    for (const px::IndexDef &ix : indexes)
        out.push_back(pxadapt::ToIndexDef(def.fields, ix));
    return out;
}

namespace pxadapt {

px::TableDef ToEngineDef(const TTableStructure &structure) {
    px::TableDef def;
    def.fields.reserve(structure.Fields.size());
    for (const TStructureField &f : structure.Fields) {
        const std::optional<px::FieldType> type = px::typeFromLetter(f.Type);
        if (!type)
            throw EDBEngineError(dbierr::InvalidFieldDesc,
                                 QStringLiteral("Tabulka %1: pole %2 má neznámý typ %3.")
                                     .arg(structure.Name, f.Name, QChar::fromLatin1(f.Type)));
        px::FieldDef field;
        field.name = f.Name;
        field.type = *type;
        field.size = f.Size;
        def.fields.push_back(field);
    }
    def.keyFieldCount = structure.KeyFieldCount;
    for (const TStructureIndex &ix : structure.Indexes) {
        px::IndexDef index;
        index.name = ix.Name;
        for (const QString &name : ix.Fields) {
            // Looks in def.fields, so the loop over the fields has to run first. Positions count
            // from 0 and keep the index's own order: with fields A, B, C, an index on C and A
            // becomes 2, 0.
            const int pos = def.fieldIndex(name);
            if (pos < 0)
                throw EDBEngineError(dbierr::InvalidIndexDesc,
                                     QStringLiteral("Tabulka %1: index %2 má neznámé pole %3.")
                                         .arg(structure.Name, ix.Name, name));
            index.fields.push_back(pos);
        }
        index.unique = ix.Unique;
        index.descending = ix.Descending;
        index.caseInsensitive = ix.CaseInsensitive;
        index.maintained = ix.Maintained;
        def.secondary.push_back(index);
    }
    return def;
}

} // namespace pxadapt
