#pragma once
// Errors of local SQL. Every message names the statement, so that a failing report or
// conversion step tells which of its statements went wrong.

#include "platform/core/Exceptions.h"

#include <QtCore/QString>

namespace sql {

// The statement as quoted in messages (shortened when very long).
QString statementForMessage(const QString &statement);

// A statement the dialect does not accept: EDatabaseError with the detail, the place and the
// statement.
[[noreturn]] void throwSyntaxError(const QString &statement, int pos, const QString &detail);

// A statement that is well formed but cannot run (unknown table or field, wrong value):
// EDatabaseError with the detail and the statement.
[[noreturn]] void throwStatementError(const QString &statement, const QString &detail);

// Re-throws an engine error with the statement appended to each entry's message, keeping the
// error codes (a key violation stays 9729).
[[noreturn]] void rethrowWithStatement(const EDBEngineError &error, const QString &statement);

} // namespace sql
