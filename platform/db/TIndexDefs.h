#pragma once
// The indexes of a table: TIndexDef (name, fields "A;B", options) and TIndexDefs. The primary
// index has an empty name and the option ixPrimary.

#include "platform/db/DbTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

class TTable;

class TIndexDef {
public:
    TIndexDef() = default;
    TIndexDef(const QString &name, const QString &fields, TIndexOptions options)
        : Name(name), Fields(fields), Options(options) {}

    QString Name;
    QString Fields; // field names joined by ";"
    TIndexOptions Options;

    QStringList FieldList() const;
};

class TIndexDefs {
public:
    explicit TIndexDefs(TTable *table) : m_table(table) {}

    int Count() const { return int(m_items.size()); }
    const TIndexDef &Items(int index) const { return m_items.at(std::size_t(index)); }
    const TIndexDef &operator[](int index) const { return Items(index); }
    void Add(const QString &name, const QString &fields, TIndexOptions options);
    void Clear() { m_items.clear(); }
    // By name, letter case ignored; nullptr when absent.
    const TIndexDef *Find(const QString &name) const;
    // The first index (primary first) whose fields begin with `fields` ("A;B", names compared
    // without regard to letter case) and that is not descending; with caseInsensitive only a
    // case-insensitive one. nullptr when none.
    const TIndexDef *GetIndexForFields(const QString &fields, bool caseInsensitive = false) const;
    // Reads the definitions from the table (open or closed).
    void Update();

private:
    friend class TTable;
    TTable *m_table;
    std::vector<TIndexDef> m_items;
};
