#pragma once
// Small Paradox tables for the SQL tests, made through the engine in a temporary folder:
// a journal (CDENIK), an address book (LADRESY), a chart of accounts (LROZVRH) and a memo table
// (LMEMO), with rows chosen to show blank values, Czech order, outer joins and dates.

#include "platform/paradox/Table.h"
#include "platform/sql/SqlEngine.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os) {
    *os << '[' << l.join(QStringLiteral(" ; ")).toStdString() << ']';
}

namespace sqltest {

struct F {
    const char *name;
    px::FieldType type;
    int size = 0;
};

px::TableDef makeDef(std::initializer_list<F> fields, int keyFields);
// Creates a table and inserts the rows (values in field order; an invalid QVariant is blank).
void createTable(const QString &path, const px::TableDef &def,
                 const std::vector<std::vector<QVariant>> &rows);

// A value as compact text: "∅" for Null, dates yyyy-MM-dd, logical T/F, numbers shortest.
QString show(const QVariant &v);
// Rows of a query, one string per row, values joined by '|'.
QStringList rows(sql::SqlEngine &engine, const QString &statement, const QString &database = QString(),
                 const std::vector<QVariant> &params = {});
// "Name:A10,Other:N" for the result columns of a statement.
QString columnSpec(const std::vector<sql::ResultColumn> &columns);
// Rows of a table in its primary order (same format as rows()).
QStringList tableRows(const QString &path);
// "Name:A12,Other:N0": the fields of a table file, type letter and size.
QString tableFields(const QString &path);

class SqlTest : public ::testing::Test {
protected:
    void SetUp() override;
    QString path(const QString &name) const { return dir.path() + u'/' + name; }
    QStringList query(const QString &statement, const std::vector<QVariant> &params = {}) {
        return rows(engine, statement, dir.path(), params);
    }
    qint64 exec(const QString &statement, const std::vector<QVariant> &params = {}) {
        sql::SqlStatement st(engine, statement, dir.path());
        return st.execute(params);
    }

    QTemporaryDir dir;
    sql::SqlEngine engine;
};

} // namespace sqltest
