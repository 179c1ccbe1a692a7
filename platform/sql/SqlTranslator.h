#pragma once
// Translation of a parsed local SQL statement into SQLite SQL over the virtual tables.
//
// What the translation does beyond spelling:
// - Every table reference becomes the virtual table of its file; every column is written with
//   the alias of its table. A column named without an alias belongs to the first table of the
//   FROM list that has a field of that name (then to the enclosing query's tables).
// - Each expression gets a type (SqlType.h). Literals and parameters take the type of what they
//   meet: '03/05/2002' against a date field is a date, 'TRUE' against a logical field is true,
//   '5' against a number is 5.
// - Comparison with the empty text ('' or a parameter holding "") tests for a blank value: a
//   Null or a text of blanks. "= NULL" and "<> NULL" mean IS NULL and IS NOT NULL.
// - Texts compare and sort in the Czech order of the tables (collation CZ); "+" with a text
//   operand joins texts, a blank operand counting as empty text.
// - Result columns get names and Paradox types: an alias, else the field's name, else
//   "<AGGREGATE> OF <field>" ("MAX OF Klic", "COUNT OF *"), else "EXPR"; a repeated name gets
//   "_1", "_2" ... appended. Types follow the source fields (MAX of a date is a date, SUM of a
//   number field is a number, CAST(x AS CHAR(n)) is an alpha field of size n).

#include "platform/paradox/TableDef.h"
#include "platform/sql/SqlAst.h"
#include "platform/sql/SqlType.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

namespace sql {

// What the translator learns of a referenced table.
struct TableInfo {
    QString sqlName; // the virtual table's name as written in SQLite SQL
    QString path;    // the table file
    const px::TableDef *def = nullptr;
};

// Resolves a table reference; throws (naming the table) when there is none. `write`: the
// statement changes the table.
using TableLookup = std::function<TableInfo(const TableRef &ref, bool write)>;

// What is known of a parameter's value when the statement is translated.
enum class ParamKind : std::uint8_t {
    Unbound,
    Null,
    EmptyText, // "" (a blank value in comparisons)
    Text,
    Integer,
    Float,
    Logical,
    Date,
    Time,
    Timestamp,
    Blob,
};
ParamKind paramKindOf(const QVariant &value);

struct ResultColumn {
    QString name;
    SqlType type;
};

struct Translation {
    StatementKind kind = StatementKind::Select;
    QString sql; // SQLite text (empty for CREATE TABLE and DROP TABLE)
    std::vector<ResultColumn> columns;
    // Per parameter slot: the type its value is converted to when bound (Unknown: as it is).
    // Parameter slot i is written as ?(i+1).
    std::vector<SqlType> paramTypes;
    // CREATE TABLE and DROP TABLE: the table and, for CREATE, its definition.
    TableRef target;
    px::TableDef tableDef;
};

// Decides what each "quoted text" of the statement is where a value may stand: a field when a
// table of the statement has a field of that name (or a result column is so named), else a
// string literal ("Vozidlo = "1AB""). After a qualifier (t."Name") it is always a field. Run
// before each translate: the answer depends on the tables' fields at that time.
void resolveQuotedNames(Statement &statement, const TableLookup &lookup);

// Translates a statement. `paramKinds` (may be shorter than the parameter list) tells what the
// parameters hold. Throws EDatabaseError naming the statement for unknown fields, wrong
// literals and shapes SQLite cannot run; the lookup's errors pass through.
Translation translate(const Statement &statement, const TableLookup &lookup,
                      const std::vector<ParamKind> &paramKinds = {});

// The base name of a table file: no folder, no extension ("C:\X\LDATA\CDENIK.DB" -> "CDENIK").
QString tableBaseName(const QString &name);

} // namespace sql
