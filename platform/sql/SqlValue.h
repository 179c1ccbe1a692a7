#pragma once
// Values between Qt and SQLite, in the storage of SqlType.h: parameters going in, results and
// written field values coming out.

#include "platform/paradox/TableDef.h"
#include "platform/sql/SqlType.h"

#include <QtCore/QVariant>

struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;

namespace sql {

// Binds a value in the storage of `type` (Unknown: in the storage its own type suggests).
// Text is converted where the type asks for it ("03/05/2002" for a date). Throws
// EConvertError for a text that is not a value of the type.
void bindValue(sqlite3_stmt *statement, int index, const QVariant &value, const SqlType &type);

// The value of an SQLite value read as `type`: Text -> QString (empty text is Null), Integer ->
// int (qlonglong when it does not fit), Float -> double (# columns: QString with the decimals),
// Logical -> bool, Date -> QDate, Time -> QTime, Timestamp -> QDateTime (UTC carrier of the
// wall-clock fields), Blob -> QByteArray. Throws EConvertError for a value that is not one.
QVariant readValue(sqlite3_value *value, const SqlType &type);

// The value to store into a Paradox field, in the form px::Record::setValue takes.
QVariant fieldValue(sqlite3_value *value, const px::FieldDef &field);

// Sets an SQL function's result to a value in the storage of its kind.
void resultValue(sqlite3_context *context, const QVariant &value);

} // namespace sql
