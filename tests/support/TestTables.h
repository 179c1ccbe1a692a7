#pragma once
// A Paradox table made for a test through the dataset layer: its fields (name, type, size), the
// primary key on the leading fields and, when given, a secondary index "ix<fields>".

#include "platform/db/TTable.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <initializer_list>
#include <map>
#include <tuple>
#include <vector>

using TestFieldList = std::vector<std::tuple<const char *, TFieldType, int>>;

inline void MakeTestTable(const QString &path, const TestFieldList &fields, const QString &key,
                          const QString &index = QString()) {
    TTable t;
    t.SetTableName(path);
    for (const auto &[name, type, size] : fields)
        t.FieldDefs()->Add(QString::fromUtf8(name), type, size);
    t.IndexDefs()->Add(QString(), key, ixPrimary);
    if (!index.isEmpty())
        t.IndexDefs()->Add(QStringLiteral("ix") + index, index, {});
    t.CreateTable();
}

// A row to append: typed values by field name.
using TestRow = std::map<QString, QVariant>;

// Appends the rows to the table file of the folder.
inline void AppendTestRows(const QString &folder, const QString &file, std::initializer_list<TestRow> rows) {
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(file);
    t.Open();
    for (const TestRow &row : rows) {
        t.Append();
        for (const auto &[field, value] : row)
            t.FieldByName(field)->SetAsVariant(value);
        t.Post();
    }
}

// The stored rows of the table file of the folder in its key order, each as its fields' values
// joined by "|".
inline QStringList StoredRows(const QString &folder, const QString &file,
                              std::initializer_list<const char *> fields) {
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(file);
    t.Open();
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList values;
        for (const char *field : fields)
            values << t.FieldByName(QString::fromUtf8(field))->AsString();
        rows << values.join(u'|');
    }
    return rows;
}
