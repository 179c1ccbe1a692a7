#pragma once
// Errors of local SQL. Every error names its statement in its detail (the log and the technical
// support see it, so that a failing report or conversion step tells which of its statements went
// wrong); the message the user is shown holds no statement.

#include "platform/core/Exceptions.h"

#include <QtCore/QString>

namespace sql {

// The statement as quoted in messages (shortened when very long).
QString statementForMessage(const QString &statement);
// The detail of an error of the statement ("Příkaz: …").
QString statementDetail(const QString &statement);

// A statement the dialect does not accept: EDatabaseError with the detail and the place, the
// statement in its detail.
[[noreturn]] void throwSyntaxError(const QString &statement, int pos, const QString &detail);

// A statement that is well formed but cannot run (unknown table or field, wrong value):
// EDatabaseError with the detail, the statement in its detail.
[[noreturn]] void throwStatementError(const QString &statement, const QString &detail);

// Re-throws an engine error with the statement in its detail, keeping its entries and their
// error codes (a key violation stays 9729).
[[noreturn]] void rethrowWithStatement(const EDBEngineError &error, const QString &statement);

} // namespace sql
