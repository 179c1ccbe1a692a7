#pragma once
// The SQL functions and the collation that translated statements use:
//   px_text(value, kind)         a date, time, timestamp or logical value as text
//   px_cast(value, kind)         a value converted to the storage of a kind (SqlType.h)
//   px_extract(part, value, kind) YEAR, MONTH, DAY, HOUR, MINUTE or SECOND of a date or time
//   px_upper(x), px_lower(x)     letter case of any alphabet (SQLite's own knows only ASCII)
//   x LIKE pattern [ESCAPE c]    letter case counts, as in the dialect (% and _ as usual)
//   COLLATE CZ                   the Czech order of the tables' alpha keys

struct sqlite3;

namespace sql {

// Registers everything on a connection.
void registerFunctions(sqlite3 *db);

} // namespace sql
