#pragma once
// A table's structure as code above the engine describes it when it makes or repairs tables of
// its own definitions: the fields by their Paradox type letter (A D S I $ N L M B F O G T @ + # Y),
// the key as the count of leading fields, the secondary indexes by field names. The session
// makes and repairs tables from it (TSession::CreateTable, CreateTableIfMissing, RepairTable).

#include "platform/db/TFieldDefs.h"
#include "platform/db/TIndexDefs.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

// The engine's answers to a structure it cannot make.
namespace dbierr {
constexpr int InvalidFieldDesc = 0x2711;
constexpr int InvalidIndexDesc = 0x2727;
} // namespace dbierr

struct TStructureField {
    QString Name;
    char Type = 'A';
    // A: characters; blobs: bytes kept in the record; #: decimals; Y: bytes; 0: the type's own.
    int Size = 0;
};

struct TStructureIndex {
    QString Name;
    QStringList Fields;
    bool Unique = false;
    bool Descending = false;
    bool CaseInsensitive = false;
    // Kept up to date by the engine at every change (not rebuilt when used).
    bool Maintained = false;
};

struct TTableStructure {
    // The table's name in messages (its file name as the definition spells it).
    QString Name;
    std::vector<TStructureField> Fields;
    int KeyFieldCount = 0;
    std::vector<TStructureIndex> Indexes;

    // Position of a field (letter case ignored); -1 when absent.
    int FieldIndex(const QString &name) const;
};

// Whether Paradox stores fields of the type letter.
bool IsTableTypeLetter(char type);
// The type letter of a new field of a dataset type; 0 for a type Paradox cannot store.
char TableTypeLetter(TFieldType type);

// How a table made from the structure describes its fields and indexes through TTable
// (FieldDefs, IndexDefs): the primary index (when keyed) first, then the secondary ones.
std::vector<TFieldDef> FieldDefsOf(const TTableStructure &structure);
std::vector<TIndexDef> IndexDefsOf(const TTableStructure &structure);
