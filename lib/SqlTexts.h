#pragma once
// Texts for the database engine: literals of filter conditions and of local SQL, the insert,
// update and delete statements, conditions on a record's primary key, table references, and
// the small queries the data modules run (counts, maxima, sums, a table made from a SELECT).
//
// The two families of literals differ and never depend on the regional settings:
//
//   value        filter condition (TDataSet::Filter)     local SQL
//   text         'it''s'                                  'it''s'
//   logical      'TRUE' 'FALSE'                           'TRUE' 'FALSE'
//   float        12.5 (shortest form)                     FormatFloatDot(format, value)
//   date         '05.03.2002'  (day first)                '03/05/2002'  (month first)
//   date-time    '05.03.2002 14:05:09'                    '03/05/2002 02:05:09 PM'
//   time         '14:05:09'                               '02:05:09 PM'
//
// Texts always go through QuoteText, which doubles inner quotes, so that no value can end its
// literal early. Values from users, files or other stations go into statements as bound
// parameters where the statement is run here (TryExecSQL, CreateTableFromSQL).
//
// Table references for FROM and the statements: the quoted path of the file, or ':ALIAS:FILE'
// for a table on an alias (SQLTableName).

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <utility>
#include <vector>

class TTable;

// --- literals

QString StrToCond(const QString &text);
QString StrToSQL(const QString &text);
QString IntToSQL(qint64 value);
QString BoolToCond(bool value);
QString BoolToSQL(bool value);
QString FloatToCond(double value);
// The value by a number format ("0.0000", ",0.00"; Formatting.h) with a decimal point.
QString FormatFloatDot(const QString &format, double value);
QString DateToCond(TDateTime value);
QString DateTimeToCond(TDateTime value);
QString TimeToCond(TDateTime value);
QString DateToSQL(TDateTime value);
QString DateTimeToSQL(TDateTime value);
QString TimeToSQL(TDateTime value);

// --- statements and conditions

// Field names with their values, the values already literals.
using SqlPairs = std::vector<std::pair<QString, QString>>;

// "insert into T (A,B) values (1,'x')"
QString SQLInsertText(const QString &table, const SqlPairs &pairs);
// "update T set A=1,B='x' where C=2" (no where part for an empty condition)
QString SQLUpdateText(const QString &table, const SqlPairs &pairs, const QString &condition);
// "delete from T where C=2" (no where part for an empty condition)
QString SQLDeleteText(const QString &table, const QString &condition);

// The filter condition of the current record's primary key: "(A=1)and(B='x')", a Null field
// "(B IS NULL)"; empty for nullptr or a table without a primary index.
QString PrimaryKeyWhere(TTable *table);
// The same for SQL: SQL literals, and with an alias the names as alias.'Field'.
QString PrimaryKeyWhereAlias(const QString &alias, TTable *table);

// --- table references

// The table for FROM: 'TableName' when the name holds a folder, 'folder/TableName' when the
// DatabaseName is a folder (or empty), else ':ALIAS:TableName'.
QString SQLTableName(const TTable *table);
// The same table file in another folder: 'folder/file name of the TableName'.
QString SQLTableNameInDir(const QString &folder, const TTable *table);
// The full path of the table file (an alias through the session's resolver).
QString TableFilePath(const TTable *table);
QString SQLTableFilePath(const TTable *table);

// --- queries

// SELECT Count(*) of the table.
int SQLRecordCount(const TTable *table);
// MAX of a date field; the empty date 0 for an empty table.
TDateTime SQLMaxDate(const QString &fieldName, const TTable *table);
// MAX of an integer field; 0 for an empty table.
int SQLMaxInteger(const QString &fieldName, const TTable *table);
// SUM of a number field; 0 when there is nothing to add.
double SQLSumFloat(const QString &fieldName, const TTable *table);
// Runs a statement that names its tables fully (SQLTableName), with the values of its
// parameters (":Name" or "?", in order of first appearance). False on any error; nothing is shown.
bool TryExecSQL(const QString &statement, const QVariantList &params = {});
// Writes the rows of a SELECT into a new table TableName in the folder of DatabaseName (an alias
// or a folder), fields named and typed as the result's columns, Czech language driver. A table
// of that name is replaced only once the SELECT has run, so a failed statement loses nothing.
// Returns the number of rows written; errors go on to the caller.
int CreateTableFromSQL(const QString &databaseName, const QString &tableName, const QString &select,
                       const QVariantList &params = {});
