#pragma once
// Where the tables of a DatabaseName lie: the session (TSession.h) resolves a database name,
// an alias or a folder path to a folder; a resolver installed here stands in for it (tests,
// tools).

#include <QtCore/QString>

#include <functional>

using TDatabaseResolver = std::function<QString(const QString &databaseName)>;

// Installs a resolver (an empty one restores the session's) and returns the previous one.
TDatabaseResolver SetDatabaseResolver(TDatabaseResolver resolver);

// The folder of a DatabaseName (without a trailing "/"; "." for an empty name). EDBEngineError
// for a name that is neither a database, an alias nor a folder.
QString ResolveDatabasePath(const QString &databaseName);

// The path of a table file: TableName when it holds a folder, the alias's folder for
// ":ALIAS:FILE.DB", else the folder of the DatabaseName joined with it; ".DB" is added when the
// name has no extension.
QString TablePath(const QString &databaseName, const QString &tableName);
