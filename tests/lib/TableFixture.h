#pragma once
// Small Paradox tables for the tests of the dataset helpers, made through TTable in the
// fixture's temporary folder.

#include "FileTestFolder.h"
#include "tests/support/QtPrinters.h"

#include "platform/db/TTable.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <initializer_list>
#include <memory>
#include <vector>

inline void PrintTo(const QStringList &l, std::ostream *os) {
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

class TableFixture : public FileTestFolder {
protected:
    struct Col {
        const char *name;
        TFieldType type;
        int size = 0;
    };
    struct Ix {
        const char *name;
        const char *fields;
        TIndexOptions options = {};
    };

    // Creates a table; `primary` names the key fields ("" for an unkeyed table).
    void CreateTable(const QString &name, std::initializer_list<Col> cols, const QString &primary,
                     std::initializer_list<Ix> indexes = {}) {
        TTable t;
        t.SetDatabaseName(m_dir.path());
        t.SetTableName(name);
        for (const Col &c : cols)
            t.FieldDefs()->Add(QString::fromUtf8(c.name), c.type, c.size);
        if (!primary.isEmpty())
            t.IndexDefs()->Add(QString(), primary, ixPrimary);
        for (const Ix &ix : indexes)
            t.IndexDefs()->Add(QString::fromUtf8(ix.name), QString::fromUtf8(ix.fields), ix.options);
        t.CreateTable();
    }

    // A table of the folder, owned by the fixture; opened unless told otherwise.
    TTable *Table(const QString &name, bool open = true) {
        m_tables.push_back(std::make_unique<TTable>());
        TTable *t = m_tables.back().get();
        t->SetDatabaseName(m_dir.path());
        t->SetTableName(name);
        if (open)
            t->Open();
        return t;
    }

    // Appends rows; each gives the values of the first fields (an invalid QVariant is Null).
    static void Fill(TTable *t, std::initializer_list<QVariantList> rows) {
        for (const QVariantList &row : rows) {
            t->Append();
            for (qsizetype i = 0; i < row.size(); ++i)
                if (row[i].isValid())
                    t->Fields()[int(i)]->SetAsVariant(row[i]);
            t->Post();
        }
    }

    // The values of a field in the dataset's order.
    static QStringList Column(TDataSet *ds, const QString &field) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(field)->AsString();
        return out;
    }

    std::vector<std::unique_ptr<TTable>> m_tables;
};
