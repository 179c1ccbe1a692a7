#pragma once
// Runs SQL text on an SQLite database for the benchmarks' comparison runs; an error throws with
// SQLite's message, so a broken comparison never reports a time.

#include <sqlite3.h>

#include <stdexcept>
#include <string>

inline void SqliteExec(sqlite3 *db, const char *sql) {
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}
