#pragma once
// The parsed form of a local SQL statement. The parser fills the syntax; the translator adds
// what it resolves (the table and field behind a name, the type of each expression).

#include "platform/sql/SqlType.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace sql {

struct Select;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
    Literal,   // literal: Null, Number, String, Boolean
    Param,     // :Name or ?
    Column,    // [qualifier.]name
    Star,      // * or qualifier.* (select list and COUNT(*) only)
    Negate,    // unary minus (args[0])
    Arith,     // op in + - * / || (args[0], args[1])
    Compare,   // op in = <> < <= > >= (args[0], args[1])
    And,       // args[0] AND args[1] AND ... (a whole chain, two or more operands)
    Or,        // args[0] OR args[1] OR ... (a whole chain, two or more operands)
    Not,       // NOT args[0]
    IsNull,    // args[0] IS [NOT] NULL
    In,        // args[0] [NOT] IN (args[1..]) or (query); args[0] may be a Row, then so is every args[i]
    Between,   // args[0] [NOT] BETWEEN args[1] AND args[2]
    Like,      // args[0] [NOT] LIKE args[1] [ESCAPE args[2]]
    Aggregate, // op in COUNT SUM AVG MIN MAX; args[0] (a Star for COUNT(*))
    Function,  // op in UPPER LOWER SUBSTRING TRIM EXTRACT; option: TRIM side or EXTRACT part
    Cast,      // CAST(args[0] AS castType)
    Exists,    // [NOT] EXISTS (query)
    Subquery,  // (query) giving one value
    Row,       // (args[0], args[1], ...): a row value, two or more values (IN only)
};

enum class LiteralKind { Null, Number, String, Boolean };

// A type as written in CAST and CREATE TABLE: CHARACTER(20), FLOAT(12,2), DATE ...
struct TypeSpec {
    QString name;   // upper case: CHARACTER, VARCHAR, INTEGER, SMALLINT, FLOAT, NUMERIC, ...
    int size = -1;  // first number in parentheses, -1 when absent
    int scale = -1; // second number, -1 when absent
    int pos = 0;
};

struct Expr {
    ExprKind kind = ExprKind::Literal;
    int pos = 0;
    QString op;        // operator, aggregate or function name (upper case)
    QString text;      // literal text, parameter name, column name
    QString qualifier; // table alias of a column or star
    QString option;    // TRIM side (LEADING, TRAILING, BOTH), EXTRACT part (YEAR, ...)
    LiteralKind literal = LiteralKind::Null;
    bool negated = false;  // NOT IN, IS NOT NULL, NOT BETWEEN, NOT LIKE, NOT EXISTS
    bool distinct = false; // COUNT(DISTINCT x)
    // A Column written as "text" without a qualifier: a field when a table of the statement
    // has a field of that name, else a string literal (resolveQuotedNames decides).
    bool quoted = false;
    TypeSpec castType;
    std::vector<ExprPtr> args;
    std::shared_ptr<Select> query;

    // Filled by the parser for parameters: the slot in Statement::params.
    int param = -1;
};

struct TableRef {
    int pos = 0;
    QString name;    // file name, path or the file part of :ALIAS:FILE
    QString dbAlias; // ALIAS of :ALIAS:FILE
    QString alias;   // correlation name (t1)
};

enum class JoinKind { None, Comma, Inner, Left, Right, Full };

// One table of a FROM list and how it joins the tables before it.
struct FromTerm {
    TableRef table;
    JoinKind join = JoinKind::None; // None for the first table
    ExprPtr on;
};

struct SelectItem {
    ExprPtr expr; // a Star for * and t.*
    QString alias;
    int pos = 0;
};

struct SelectCore {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromTerm> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    int pos = 0;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct Select {
    std::vector<SelectCore> cores; // parts of a UNION
    std::vector<bool> unionAll;    // between cores[i] and cores[i+1]
    std::vector<OrderItem> orderBy;
};

enum class StatementKind { Select, Insert, Update, Delete, CreateTable, DropTable };

struct ColumnDef {
    QString name;
    TypeSpec type;
    int pos = 0;
};

struct Assignment {
    QString column;
    int pos = 0;
    ExprPtr value;
};

// A parameter of the statement: named (:Od; every use of one name is the same parameter) or
// positional (?; each its own). Listed in the order of first appearance.
struct ParamSlot {
    QString name; // empty for ?
    int pos = 0;
};

struct Statement {
    StatementKind kind = StatementKind::Select;
    QString text;
    std::shared_ptr<Select> select;         // SELECT; INSERT ... SELECT
    TableRef target;                        // INSERT, UPDATE, DELETE, CREATE TABLE, DROP TABLE
    std::vector<QString> columns;           // INSERT column list (empty: all columns)
    std::vector<std::vector<ExprPtr>> rows; // INSERT ... VALUES
    std::vector<Assignment> assignments;    // UPDATE
    ExprPtr where;                          // UPDATE, DELETE
    std::vector<ColumnDef> createColumns;   // CREATE TABLE
    std::vector<ParamSlot> params;
};

} // namespace sql
