/*
 * Checks the SQL texts built from values and tables, first as exact strings and then by running
 * them against real tables. Literals come in two families: the Cond forms go into table filters,
 * the SQL forms into statements, and they write dates differently. Key conditions, table
 * references and whole statements are built on top of these and must lead back to the same
 * records. The fixture's Journal table supplies rows chosen so that a swapped date or an unescaped
 * quote shows up.
 */
#include "TableFixture.h"

#include "lib/SqlTexts.h"
#include "platform/db/DatabasePath.h"
#include "platform/sql/TQuery.h"
#include "tests/support/LogCapture.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>

namespace {

// The time defaults to midnight, so a call with three arguments gives a bare date.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return TDateTime::fromDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Cond forms put the day first and use a 24-hour clock; SQL forms put the month first with AM and
// PM, so 14:05:09 becomes 02:05:09 PM and midnight 12:00:00 AM. The time rows use 30 December
// 1899, day zero of TDateTime, so that their value is a pure time.
TEST(SqlLiteralsTest, EachFamilyHasItsFixedForm) {
    const struct {
        QString actual;
        const char *expected;
    } cases[] = {
        {StrToCond("Novák"), "'Novák'"},
        {StrToSQL("O'Brien"), "'O''Brien'"}, // a quote in a value cannot end the literal
        {StrToCond("x' or 'a'='a"), "'x'' or ''a''=''a'"},
        {IntToSQL(-42), "-42"},
        {BoolToCond(true), "'TRUE'"},
        {BoolToSQL(false), "'FALSE'"},
        {FloatToCond(12.5), "12.5"},
        {FloatToCond(-1234567.125), "-1234567.125"},
        {FormatFloatDot("0.0000", 2.5), "2.5000"},
        {FormatFloatDot("0.00", -0.005), "-0.01"},
        {DateToCond(At(2002, 3, 5)), "'05.03.2002'"},
        {DateToSQL(At(2002, 3, 5)), "'03/05/2002'"},
        {DateTimeToCond(At(2002, 3, 5, 14, 5, 9)), "'05.03.2002 14:05:09'"},
        {DateTimeToSQL(At(2002, 3, 5, 14, 5, 9)), "'03/05/2002 02:05:09 PM'"},
        {DateTimeToSQL(At(2002, 3, 5)), "'03/05/2002 12:00:00 AM'"},
        {TimeToCond(At(1899, 12, 30, 8, 0, 1)), "'08:00:01'"},
        {TimeToSQL(At(1899, 12, 30, 12, 30, 0)), "'12:30:00 PM'"},
    };
    // The expected texts are byte strings with letters such as á, so they are decoded before the
    // comparison.
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(SqlStatementTextsTest, InsertUpdateDelete) {
    // Values and conditions go in verbatim, so the caller must pass them as finished literals,
    // such as 'x' with its quotes.
    EXPECT_EQ(SQLInsertText("T", {{"A", "1"}}), "insert into T (A) values (1)");
    EXPECT_EQ(SQLInsertText("'/d/T.DB'", {{"A", "1"}, {"B", "'x'"}}),
              "insert into '/d/T.DB' (A,B) values (1,'x')");
    EXPECT_EQ(SQLUpdateText("T", {{"A", "1"}, {"B", "'x'"}}, "C=2"), "update T set A=1,B='x' where C=2");
    EXPECT_EQ(SQLUpdateText("T", {{"A", "1"}}, ""), "update T set A=1");
    EXPECT_EQ(SQLDeleteText("T", "(A=1)"), "delete from T where (A=1)");
    // An empty condition drops the where clause, and the statement then covers the whole table.
    EXPECT_EQ(SQLDeleteText("T", ""), "delete from T");
}

class SqlTextsTest : public TableFixture {
protected:
    // The first two rows differ in the key only by date, 5 March and 3 May 2002, so a condition
    // with day and month swapped finds the other row. The quote in P'1 tests the escaping, and the
    // third row leaves Castka and Zmeneno null.
    TTable *Journal() {
        create("CDENIK.DB",
               {{"Rada", ftString, 5},
                {"Datum", ftDate},
                {"Kurz", ftFloat},
                {"Cislo", ftInteger},
                {"Castka", ftFloat},
                {"Zmeneno", ftDateTime}},
               "Rada;Datum;Kurz;Cislo");
        TTable *t = Table("CDENIK.DB");
        fill(*t, {
                     {"P'1", QDate(2002, 3, 5), 25.125, 1, 100.0,
                      QDateTime(QDate(2002, 3, 5), QTime(14, 5, 9), Qt::UTC)},
                     {"P'1", QDate(2002, 5, 3), 25.125, 1, 200.5},
                     {"B", QDate(2003, 1, 31), 1.0, 2},
                 });
        return t;
    }

    // The query lives for this call alone, so the values of the field are collected into a list
    // before it goes.
    QStringList Select(const QString &text, const QString &field) {
        TQuery q;
        q.SQL().SetText(text);
        q.Open();
        return column(q, field);
    }
};

TEST_F(SqlTextsTest, KeyConditionsFindTheirRecordInFiltersAndInSql) {
    TTable *t = Journal();
    for (t->First(); !t->Eof(); t->Next()) {
        const QString cislo = t->FieldByName("Cislo")->AsString();
        const QDate datum = t->FieldByName("Datum")->AsVariant().toDate();

        // A second table object carries the filter, so the walk through t keeps its position and
        // its full set of rows.
        TTable *view = Table("CDENIK.DB");
        view->SetFilter(PrimaryKeyWhere(t));
        view->SetFiltered(true);
        EXPECT_EQ(view->RecordCount(), 1) << view->Filter().toStdString();
        // The count alone is not enough: with day and month swapped the filter would still find
        // one row, but the wrong one.
        EXPECT_EQ(view->FieldByName("Datum")->AsVariant().toDate(), datum);

        const QString select = QStringLiteral("SELECT d.Cislo, d.Datum FROM %1 d WHERE %2")
                                   .arg(SQLTableName(t), PrimaryKeyWhereAlias("d", t));
        TQuery q;
        q.SQL().SetText(select);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1) << select.toStdString();
        EXPECT_EQ(q.FieldByName("Cislo")->AsString(), cislo);
    }
    // The key starts with Rada, so the first record is the one with B, although it was added last.
    t->First();
    EXPECT_EQ(PrimaryKeyWhere(t), "(Rada='B')and(Datum='31.01.2003')and(Kurz=1)and(Cislo=2)");
    // The statement form has the month first and four decimals, and quotes field names when an
    // alias stands before them.
    EXPECT_EQ(PrimaryKeyWhereAlias("d", t),
              "(d.'Rada'='B')and(d.'Datum'='01/31/2003')and(d.'Kurz'=1.0000)and(d.'Cislo'=2)");
    EXPECT_EQ(PrimaryKeyWhereAlias("", t), "(Rada='B')and(Datum='01/31/2003')and(Kurz=1.0000)and(Cislo=2)");
    EXPECT_EQ(PrimaryKeyWhere(nullptr), "");
}

TEST_F(SqlTextsTest, NullKeyFieldsAndTablesWithoutKey) {
    create("DVA", {{"A", ftInteger}, {"B", ftString, 5}}, "A;B");
    TTable *t = Table("DVA");
    // The short row leaves B null. The condition needs IS NULL there, as a comparison with NULL by
    // an equals sign matches nothing in SQL.
    fill(*t, {{1}});
    EXPECT_EQ(PrimaryKeyWhere(t), "(A=1)and(B IS NULL)");
    create("BEZ", {{"A", ftInteger}}, "");
    TTable *bez = Table("BEZ");
    fill(*bez, {{1}});
    // A table without a key gives an empty condition. Callers must check for it, since a delete
    // built with an empty condition covers all rows.
    EXPECT_EQ(PrimaryKeyWhere(bez), "");
    EXPECT_EQ(PrimaryKeyWhereAlias("x", bez), "");
}

TEST_F(SqlTextsTest, TableReferencesInTheThreeForms) {
    TTable *t = Journal();
    const QString dir = folder();
    EXPECT_EQ(SQLTableName(t), "'" + dir + "/CDENIK.DB'");
    EXPECT_EQ(SQLTableNameInDir("/jinde", t), "'/jinde/CDENIK.DB'");
    EXPECT_EQ(TableFilePath(t), dir + "/CDENIK.DB");
    EXPECT_EQ(SQLTableFilePath(t), "'" + dir + "/CDENIK.DB'");

    TTable byPath;
    byPath.SetTableName(dir + "/CDENIK.DB");
    // A full path in the table name wins over the database name, so NIKDE leaves no trace in the
    // reference.
    byPath.SetDatabaseName("NIKDE");
    EXPECT_EQ(SQLTableName(&byPath), "'" + dir + "/CDENIK.DB'");

    // The resolver is global, so the guard puts the previous one back even when an ASSERT leaves
    // the test early. Names other than FIRMA come back unchanged, which keeps folder paths usable
    // as database names.
    const TDatabaseResolver previous = SetDatabaseResolver([dir](const QString &name) {
        return name.compare(QStringLiteral("FIRMA"), Qt::CaseInsensitive) == 0 ? dir : name;
    });
    const auto restore = qScopeGuard([&] { SetDatabaseResolver(previous); });
    TTable onAlias;
    onAlias.SetDatabaseName("FIRMA");
    onAlias.SetTableName("CDENIK.DB");
    // The alias stays in the SQL reference for the engine to resolve, while the file path has it
    // resolved already.
    EXPECT_EQ(SQLTableName(&onAlias), "':FIRMA:CDENIK.DB'");
    EXPECT_EQ(TableFilePath(&onAlias), dir + "/CDENIK.DB");
    // Each form names the same table for the engine.
    for (const TTable *table : std::vector<const TTable *>{t, &byPath, &onAlias})
        EXPECT_EQ(SQLRecordCount(table), 3) << SQLTableName(table).toStdString();

    // A quote in a folder name stays inside the reference.
    ASSERT_TRUE(QDir().mkpath(dir + "/O'Brien"));
    ASSERT_TRUE(QFile::copy(Path("CDENIK.DB"), dir + "/O'Brien/CDENIK.DB"));
    TTable quoted;
    quoted.SetDatabaseName(dir + "/O'Brien");
    quoted.SetTableName("CDENIK.DB");
    EXPECT_EQ(SQLRecordCount(&quoted), 3);
}

TEST_F(SqlTextsTest, CountsMaximaAndSums) {
    TTable *t = Journal();
    EXPECT_EQ(SQLRecordCount(t), 3);
    EXPECT_EQ(SQLMaxDate("Datum", t), At(2003, 1, 31));
    EXPECT_EQ(SQLMaxInteger("Cislo", t), 2);
    // 100 + 200.5; the third row has no amount and adds nothing.
    EXPECT_DOUBLE_EQ(SQLSumFloat("Castka", t), 300.5);

    create("PRAZDNA", {{"Datum", ftDate}, {"Cislo", ftInteger}, {"Castka", ftFloat}}, "");
    TTable *empty = Table("PRAZDNA");
    EXPECT_EQ(SQLRecordCount(empty), 0);
    // An empty table gives zero for a maximum or a sum, so the result cannot tell no rows from a
    // real zero. An unknown field does throw.
    EXPECT_EQ(SQLMaxDate("Datum", empty), TDateTime(0));
    EXPECT_EQ(SQLMaxInteger("Cislo", empty), 0);
    EXPECT_EQ(SQLSumFloat("Castka", empty), 0.0);
    EXPECT_THROW(SQLMaxInteger("Neni", t), EDatabaseError);
}

TEST_F(SqlTextsTest, TryExecSqlBindsValuesAndReportsOnlySuccess) {
    TTable *t = Journal();
    const QString table = SQLTableName(t);
    // A value from outside goes in as a parameter, quote and all.
    EXPECT_TRUE(TryExecSQL(SQLUpdateText(table, {{"Rada", ":Nova"}}, "Rada=:Stara"), {"a' or", "B"}));
    EXPECT_EQ(Select("SELECT Rada FROM " + table + " WHERE Cislo=2", "Rada"), QStringList({"a' or"}));
    EXPECT_TRUE(TryExecSQL(SQLDeleteText(table, "Cislo=" + IntToSQL(2))));
    {
        LogCapture log; // a refused statement is no error to the caller, but it leaves a trace
        EXPECT_FALSE(TryExecSQL("delete from " + table + " where Neni=1"));
        EXPECT_FALSE(TryExecSQL("this is no statement"));
        EXPECT_TRUE(log.has("varnel.lib", "this is no statement")) << log.warnings().join('\n').toStdString();
    }
    // Three rows less the one deleted above; the refused statements removed nothing.
    EXPECT_EQ(SQLRecordCount(t), 2);
}

TEST_F(SqlTextsTest, CreateTableFromSqlTypesTheFieldsAndReplacesOnlyOnSuccess) {
    TTable *t = Journal();
    const QString dir = folder();
    const int rows = CreateTableFromSQL(dir, "SOUHRN.DB",
                                        "SELECT Rada, MAX(Datum) AS Posledni, SUM(Castka) AS Celkem FROM " +
                                            SQLTableName(t) + " WHERE Cislo = :Cislo GROUP BY Rada",
                                        {1});
    // Both rows with Cislo 1 share one Rada and fall into one group, so the new table has one row
    // with the later date and the sum 300.5.
    EXPECT_EQ(rows, 1);
    TTable *result = Table("SOUHRN.DB");
    EXPECT_EQ(result->FieldByName("Rada")->DataType(), ftString);
    EXPECT_EQ(result->FieldByName("Posledni")->DataType(), ftDate);
    EXPECT_EQ(result->FieldByName("Celkem")->DataType(), ftFloat);
    EXPECT_EQ(result->FieldByName("Posledni")->AsVariant().toDate(), QDate(2002, 5, 3));
    EXPECT_DOUBLE_EQ(result->FieldByName("Celkem")->AsFloat(), 300.5);
    // Closed so that the calls below can try to replace the table; opening it again reads what
    // they left behind.
    result->Close();

    // A SELECT that fails leaves the table of that name as it was, also when the failure comes
    // with a later row (Cislo 2 makes the value infinite, which no field holds).
    EXPECT_THROW(CreateTableFromSQL(dir, "SOUHRN.DB", "SELECT Neni FROM " + SQLTableName(t)), EDatabaseError);
    // The order makes the row with Cislo 1 come first, and its 1E308 still fits a double. Cislo 2
    // gives 4E308, above the limit of about 1.8E308, so the failure comes after a good row.
    EXPECT_THROW(CreateTableFromSQL(dir, "SOUHRN.DB",
                                    "SELECT Cislo, 1E308 * Cislo * Cislo AS X FROM " + SQLTableName(t) +
                                        " ORDER BY Cislo"),
                 EConvertError);
    result->Open();
    EXPECT_EQ(result->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(result->FieldByName("Celkem")->AsFloat(), 300.5);
}

} // namespace
