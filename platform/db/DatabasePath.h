#pragma once
// Where the tables of a DatabaseName lie. For now a DatabaseName is the folder itself (empty:
// the current folder); the session layer installs a resolver that also knows aliases.

#include <QtCore/QString>

#include <functional>

using TDatabaseResolver = std::function<QString(const QString &databaseName)>;

// Installs a resolver (an empty one restores the default) and returns the previous one.
TDatabaseResolver SetDatabaseResolver(TDatabaseResolver resolver);

// The folder of a DatabaseName (without a trailing "/").
QString ResolveDatabasePath(const QString &databaseName);

// The path of a table file: TableName when it holds a folder, else the folder of the
// DatabaseName joined with it; ".DB" is added when the name has no extension.
QString TablePath(const QString &databaseName, const QString &tableName);
