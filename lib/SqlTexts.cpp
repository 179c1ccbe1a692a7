/*
 * Builds texts for the database engine by plain string work and runs a few small queries with
 * them. Values first become literals in one of two families, filter conditions or local SQL; the
 * statement builders then join these ready literals without quoting or checking them. KeyCondition
 * serves both primary-key functions, which differ in the literals and the form of names they hand
 * in. The aggregate queries put SQLTableName into a SELECT and read one value through FirstValue.
 */
#include "lib/SqlTexts.h"

#include "lib/EngineSettings.h"
#include "lib/FilePaths.h"
#include "lib/Logging.h"
#include "lib/RecordKeys.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Formatting.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/sql/SqlEngine.h"
#include "platform/sql/TQuery.h"

#include <QtCore/QFileInfo>

#include <functional>

namespace {

// "/" in a date format is the date separator ("."), ":" the time separator; quoted parts are
// literal, so the SQL forms keep their slashes and colons whatever the separators are.
const QString CondDateFormat = QStringLiteral("dd/mm/yyyy");
// After hh the mm means minutes, while in the date formats, where no hour precedes it, it means
// months.
const QString CondTimeFormat = QStringLiteral("hh:mm:ss");
const QString SqlDateFormat = QStringLiteral("mm'/'dd'/'yyyy");
const QString SqlTimeFormat = QStringLiteral("hh':'mm':'ss AM/PM");
// Floats in SQL key conditions.
const QString SqlKeyFloatFormat = QStringLiteral("0.0000");

bool HasFolder(const QString &tableName) {
    return tableName.contains(u'/') || tableName.contains(u'\\');
}

// Joins with bare commas in the order of the pairs. SQLInsertText runs it twice over the same
// list, which is what keeps the nth name beside the nth value.
QString JoinPairs(const SqlPairs &pairs,
                  const std::function<QString(const std::pair<QString, QString> &)> &item) {
    QStringList items;
    for (const auto &pair : pairs)
        items << item(pair);
    return items.join(u',');
}

// An empty condition drops the where part, so an update or delete then covers every row.
// PrimaryKeyWhere returns an empty text for a table without a key, so a caller must test for that
// before passing it on.
QString WherePart(const QString &condition) {
    return condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

// One family of literals for KeyCondition. The sets are filled by position, and date, dateTime and
// time share one signature, so a swapped pair still compiles and yields wrong conditions.
struct KeyLiterals {
    QString (*text)(const QString &);
    QString (*date)(TDateTime);
    QString (*dateTime)(TDateTime);
    QString (*time)(TDateTime);
    QString (*boolean)(bool);
    std::function<QString(double)> number;
};

// "(name=literal)" for each primary-key field, joined by "and".
QString KeyCondition(TTable *table, const std::function<QString(const TField *)> &nameOf,
                     const KeyLiterals &lit) {
    if (!table)
        return QString();
    std::vector<TField *> fields;
    GetPrimaryKeyFields(table, fields);
    QStringList terms;
    for (const TField *field : fields) {
        if (!field)
            return QString(); // a key field without a field object: no condition can name the record
        const QString name = nameOf(field);
        // In SQL a comparison with NULL is never true, so a Null key field needs IS NULL to find
        // its record.
        if (field->IsNull()) {
            terms << u'(' + name + QStringLiteral(" IS NULL)");
            continue;
        }
        QString value;
        switch (field->DataType()) {
        case ftString:
            value = lit.text(field->AsString());
            break;
        case ftDate:
            value = lit.date(field->AsDateTime());
            break;
        case ftDateTime:
            value = lit.dateTime(field->AsDateTime());
            break;
        case ftTime:
            value = lit.time(field->AsDateTime());
            break;
        case ftBoolean:
            value = lit.boolean(field->AsBoolean());
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            value = lit.number(field->AsFloat());
            break;
        // Types without a case, integers among them, go in unquoted as the field's text.
        default:
            value = field->AsString();
        }
        // The two-argument arg fills both places in one pass, so a %1 or %2 inside a name or value
        // stays as it is.
        terms << QStringLiteral("(%1=%2)").arg(name, value);
    }
    return terms.join(QStringLiteral("and"));
}

// The first column of a SELECT on the table's database.
template <typename T> T FirstValue(const TTable *table, const QString &select, T (TField::*read)() const) {
    // An aggregate without GROUP BY gives one row, which is why the first field is read without a
    // test for the end of the data.
    TQuery query;
    query.SetDatabaseName(table->DatabaseName());
    query.SQL().SetText(select);
    query.Open();
    return (query.Fields()[0]->*read)();
}

QString Aggregate(const char *function, const QString &fieldName, const TTable *table) {
    return QStringLiteral("SELECT %1(%2) FROM %3")
        .arg(QLatin1String(function), fieldName, SQLTableName(table));
}

} // namespace

// --- literals --------------------------------------------------------------------------------------

QString StrToCond(const QString &text) {
    return QuoteText(text);
}

QString StrToSQL(const QString &text) {
    return QuoteText(text);
}

QString IntToSQL(qint64 value) {
    return QString::number(value);
}

QString BoolToCond(bool value) {
    return value ? QStringLiteral("'TRUE'") : QStringLiteral("'FALSE'");
}

QString BoolToSQL(bool value) {
    return BoolToCond(value);
}

QString FloatToCond(double value) {
    return FloatToStr(value, u'.');
}

QString FormatFloatDot(const QString &format, double value) {
    return FormatFloat(format, value, u'.');
}

QString DateToCond(TDateTime value) {
    return QuoteText(FormatDateTime(CondDateFormat, value));
}

QString DateTimeToCond(TDateTime value) {
    return QuoteText(FormatDateTime(CondDateFormat + u' ' + CondTimeFormat, value));
}

QString TimeToCond(TDateTime value) {
    return QuoteText(FormatDateTime(CondTimeFormat, value));
}

QString DateToSQL(TDateTime value) {
    return QuoteText(FormatDateTime(SqlDateFormat, value));
}

QString DateTimeToSQL(TDateTime value) {
    return QuoteText(FormatDateTime(SqlDateFormat + u' ' + SqlTimeFormat, value));
}

QString TimeToSQL(TDateTime value) {
    return QuoteText(FormatDateTime(SqlTimeFormat, value));
}

// --- statements and conditions ---------------------------------------------------------------------

QString SQLInsertText(const QString &table, const SqlPairs &pairs) {
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") +
           JoinPairs(pairs, [](const auto &p) { return p.first; }) + QStringLiteral(") values (") +
           JoinPairs(pairs, [](const auto &p) { return p.second; }) + u')';
}

QString SQLUpdateText(const QString &table, const SqlPairs &pairs, const QString &condition) {
    return QStringLiteral("update ") + table + QStringLiteral(" set ") +
           JoinPairs(pairs, [](const auto &p) { return p.first + u'=' + p.second; }) + WherePart(condition);
}

QString SQLDeleteText(const QString &table, const QString &condition) {
    return QStringLiteral("delete from ") + table + WherePart(condition);
}

QString PrimaryKeyWhere(TTable *table) {
    static const KeyLiterals literals{StrToCond,  DateToCond, DateTimeToCond,
                                      TimeToCond, BoolToCond, FloatToCond};
    return KeyCondition(
        table, [](const TField *f) { return f->FieldName(); }, literals);
}

QString PrimaryKeyWhereAlias(const QString &alias, TTable *table) {
    // Numbers get four fixed decimals here, so 12.5 gives 12.5000, where the filter family writes
    // the shortest form.
    static const KeyLiterals literals{
        StrToSQL,  DateToSQL, DateTimeToSQL,
        TimeToSQL, BoolToSQL, [](double v) { return FormatFloatDot(SqlKeyFloatFormat, v); }};
    return KeyCondition(
        table,
        [&alias](const TField *f) {
            return alias.isEmpty() ? f->FieldName() : alias + u'.' + QuoteText(f->FieldName());
        },
        literals);
}

// --- table references ------------------------------------------------------------------------------

QString SQLTableName(const TTable *table) {
    // The order decides: a folder in the table name wins over the DatabaseName, then comes a
    // folder as database, and what is left is taken as an alias. T on the alias DATA gives
    // ':DATA:T'.
    const QString &name = table->TableName();
    if (HasFolder(name))
        return QuoteText(name);
    const QString &database = table->DatabaseName();
    if (IsDirectoryName(database))
        return QuoteText(AddBackslash(database) + name);
    return QuoteText(u':' + database + u':' + name);
}

// A folder in the TableName is cut off first, so that for sub/T.db just T.db is put behind the new
// folder.
QString SQLTableNameInDir(const QString &folder, const TTable *table) {
    return QuoteText(AddBackslash(folder) + QFileInfo(table->TableName()).fileName());
}

QString TableFilePath(const TTable *table) {
    return table->TableFilePath();
}

QString SQLTableFilePath(const TTable *table) {
    return QuoteText(TableFilePath(table));
}

// --- queries ---------------------------------------------------------------------------------------

int SQLRecordCount(const TTable *table) {
    return FirstValue(table, QStringLiteral("SELECT Count(*) FROM ") + SQLTableName(table),
                      &TField::AsInteger);
}

TDateTime SQLMaxDate(const QString &fieldName, const TTable *table) {
    // MAX over no rows is Null, so the empty table is answered before asking. Rows whose field is
    // Null throughout still reach the second query, and the result is then what the getter makes
    // of a Null.
    if (SQLRecordCount(table) == 0)
        return TDateTime(0);
    return FirstValue(table, Aggregate("MAX", fieldName, table), &TField::AsDateTime);
}

int SQLMaxInteger(const QString &fieldName, const TTable *table) {
    if (SQLRecordCount(table) == 0)
        return 0;
    return FirstValue(table, Aggregate("MAX", fieldName, table), &TField::AsInteger);
}

double SQLSumFloat(const QString &fieldName, const TTable *table) {
    return FirstValue(table, Aggregate("SUM", fieldName, table), &TField::AsFloat);
}

bool TryExecSQL(const QString &statement, const QVariantList &params) {
    try {
        TQuery query;
        query.SQL().SetText(statement);
        // Stops at the shorter of the two lists: surplus values are ignored and parameters without
        // a value stay unset.
        for (qsizetype i = 0; i < params.size() && i < query.ParamCount(); ++i)
            query.Params()[int(i)].SetValue(params[i]);
        query.ExecSQL();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcLib).noquote() << "TryExecSQL" << statement << ":" << e.what();
        return false;
    }
}

int CreateTableFromSQL(const QString &databaseName, const QString &tableName, const QString &select,
                       const QVariantList &params) {
    // Being a local object, the wait cursor ends with the function, also when the copy throws.
    WaitCursor wait;
    const std::vector<QVariant> values(params.begin(), params.end());
    return int(sql::copyQueryToTable(sql::defaultEngine(), select, databaseName, values, tableName));
}
