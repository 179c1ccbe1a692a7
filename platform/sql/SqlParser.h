#pragma once
// Parser of the local SQL dialect: SELECT (with joins, GROUP BY, HAVING, UNION [ALL],
// ORDER BY, subqueries), INSERT ... VALUES / SELECT, UPDATE, DELETE, CREATE TABLE and
// DROP TABLE. Table references are file names (with or without extension), quoted paths and
// :ALIAS:FILE references.

#include "platform/sql/SqlAst.h"

#include <QtCore/QString>

namespace sql {

// Parses one statement (a trailing ";" is allowed). Throws EDatabaseError naming the statement
// and the place for anything the dialect does not accept.
Statement parseStatement(const QString &text);

} // namespace sql
