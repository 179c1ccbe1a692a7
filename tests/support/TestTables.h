#pragma once
// A Paradox table made for a test through the dataset layer: its fields (name, type, size), the
// primary key on the leading fields and, when given, a secondary index "ix<fields>".

#include "platform/db/TTable.h"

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
