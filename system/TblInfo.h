#pragma once
// TTblInfo: the structure a table must have (fields and indexes), to check a table that exists
// (Matches) and to create one that does not (MakeTable).
//
// Fields carry the dataset field type and the size TTable reports for them (characters of a
// string, the bytes a memo keeps in the record, 0 for fixed-size types); indexes their key
// fields joined by ";" and their options, the primary index under the empty name.

#include "platform/db/DbTypes.h"
#include "system/TableDefinitions.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class TTable;

struct TTblFieldInfo {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
};

struct TTblIndexInfo {
    QString Name;   // empty: the primary index
    QString Fields; // key field names joined by ";"
    TIndexOptions Options;
};

class TTblInfo {
public:
    explicit TTblInfo(const QString &databaseName = {}, const QString &tableName = {})
        : DatabaseName(databaseName), TableName(tableName) {}

    QString DatabaseName; // folder or alias; may be empty
    QString TableName;    // file name; may be empty

    void AddField(const QString &name, TFieldType type, int size);
    void AddIndex(const QString &name, const QString &fields, TIndexOptions options);
    const std::vector<TTblFieldInfo> &Fields() const { return m_fields; }
    const std::vector<TTblIndexInfo> &Indexes() const { return m_indexes; }

    // A field of that name (letter case ignored) with equal type and size.
    bool HasField(const QString &name, TFieldType type, int size) const;
    // An index of that name (letter case ignored) with the same key-field text (case counts)
    // and options.
    bool HasIndex(const QString &name, const QString &fields, TIndexOptions options) const;

    // Opens the table when it is closed and tests that each of its fields and indexes is
    // described here; what the descriptor has beyond the table does not matter. The engine's
    // errors (a table that cannot be opened) pass to the caller.
    bool Matches(TTable &table) const;

    // Creates the table as a Paradox 7 table with the language driver "anczechw". Empty names
    // stand for DatabaseName and TableName. An existing table is never replaced: it raises
    // EDBEngineError dbierr::FileExists and stays as it is. Other engine errors pass on.
    void MakeTable(const QString &databaseName = {}, const QString &tableName = {}) const;

private:
    const TTblFieldInfo *FindField(const QString &name) const;
    const TTblIndexInfo *FindIndex(const QString &name) const;

    std::vector<TTblFieldInfo> m_fields;
    std::vector<TTblIndexInfo> m_indexes;
};

// The descriptor of a table definition of the system, with its file name and no database.
std::unique_ptr<TTblInfo> TblInfoOf(const TableDefinition &definition);
