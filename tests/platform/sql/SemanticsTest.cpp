// What local SQL must do as Paradox does it: Czech order, blank values, writes through the
// engine (key checks, transactions, nothing changed by a failed statement), tables made by SQL,
// parameters, table references and clear errors.

#include "SqlFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/SharedTable.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace sqltest;
using px::FieldType;
using sql::tableBaseName;

namespace {

class Semantics : public SqlTest {};

// --- order and blanks -------------------------------------------------------------------------

// A GROUP BY over a walk of the table gets its rows gathered by group: every group whole, texts
// that differ only in case or trailing blanks apart, Null a group of its own, and the groups in
// the order an ORDER BY of the same columns asks for.
TEST_F(Semantics, GroupByGathersEveryGroupWhole) {
    createTable(path("SKUPINY.DB"),
                makeDef({{"G", FieldType::Alpha, 5},
                         {"K", FieldType::Long},
                         {"V", FieldType::Number},
                         {"T", FieldType::Alpha, 8},
                         {"D", FieldType::Date}},
                        0),
                {{"b", 1, 1.0, "x", QDate(2024, 1, 2)},
                 {"a", 2, 2.0, "y", QDate(2024, 1, 1)},
                 {"b ", 1, 4.0, "z", QDate(2024, 1, 2)},
                 {QVariant(), 1, 8.0, "w", QVariant()},
                 {"č", 2, 16.0, "v", QDate(2024, 1, 1)},
                 {"B", 2, 32.0, "u", QDate(2024, 1, 3)},
                 {"a", 2, 64.0, "t", QDate(2024, 1, 2)},
                 {QVariant(), 3, 128.0, "s", QDate(2024, 1, 3)}});
    const struct {
        const char *statement;
        QStringList expected;
    } cases[] = {
        {"SELECT G, SUM(V), COUNT(*) FROM SKUPINY GROUP BY G ORDER BY G",
         {"∅|136|2", "a|66|2", "b|1|1", "b |4|1", "B|32|1", "č|16|1"}},
        {"SELECT G, COUNT(*) FROM SKUPINY GROUP BY G ORDER BY G DESC",
         {"č|1", "B|1", "b |1", "b|1", "a|2", "∅|2"}},
        {"SELECT K, COUNT(*) FROM SKUPINY GROUP BY K ORDER BY K DESC", {"3|1", "2|4", "1|3"}},
        {"SELECT G, K, SUM(V), MAX(T) FROM SKUPINY GROUP BY G, K ORDER BY 1, 2",
         {"∅|1|8|w", "∅|3|128|s", "a|2|66|y", "b|1|1|x", "b |1|4|z", "B|2|32|u", "č|2|16|v"}},
        {"SELECT K, SUM(V) FROM SKUPINY GROUP BY K HAVING COUNT(*) > 1 ORDER BY K", {"1|13", "2|114"}},
        {"SELECT D, MIN(G), COUNT(*) FROM SKUPINY GROUP BY D ORDER BY D",
         {"∅|∅|1", "2024-01-01|a|2", "2024-01-02|a|3", "2024-01-03|B|2"}},
        {"SELECT K, COUNT(*) FROM SKUPINY WHERE V > 1 GROUP BY K ORDER BY K", {"1|2", "2|4", "3|1"}},
        {"SELECT SUM(V) FROM SKUPINY WHERE G = 'a' GROUP BY G", {"66"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(query(QString::fromUtf8(c.statement)), c.expected) << c.statement;
}

TEST_F(Semantics, TextsSortAndCompareInCzechOrder) {
    createTable(path("SLOVA.DB"), makeDef({{"Slovo", FieldType::Alpha, 10}}, 0),
                {{"ihned"}, {"hora"}, {"Čas"}, {"chata"}, {"cena"}, {"čas"}, {"Cena"}});
    EXPECT_EQ(query("SELECT Slovo FROM SLOVA ORDER BY Slovo").join(u' '),
              QStringLiteral("cena Cena čas Čas hora chata ihned"));
    EXPECT_EQ(query("SELECT Slovo FROM SLOVA WHERE Slovo > 'hora' ORDER BY 1 DESC").join(u' '),
              QStringLiteral("ihned chata"));
    EXPECT_EQ(query("SELECT Slovo FROM SLOVA WHERE Slovo BETWEEN 'c' AND 'd' ORDER BY Slovo").join(u' '),
              QStringLiteral("cena Cena čas Čas"));
    EXPECT_EQ(query("SELECT MAX(Slovo), COUNT(*) FROM SLOVA WHERE Slovo < 'i'"), QStringList{"chata|6"});
}

TEST_F(Semantics, BlankTextIsNullAndMatchesEmptyText) {
    createTable(path("B.DB"), makeDef({{"K", FieldType::Long}, {"T", FieldType::Alpha, 5}}, 1),
                {{1, QVariant()}, {2, "   "}, {3, "x"}});
    EXPECT_EQ(query("SELECT K FROM B WHERE T = ''").join(u','), QStringLiteral("1,2"));
    EXPECT_EQ(query("SELECT K FROM B WHERE T <> ''").join(u','), QStringLiteral("3"));
    EXPECT_EQ(query("SELECT K FROM B WHERE T IS NULL").join(u','), QStringLiteral("1"));
    EXPECT_EQ(query("SELECT K FROM B WHERE T = :t", {QString()}).join(u','), QStringLiteral("1,2"));
    EXPECT_EQ(query("SELECT K FROM B WHERE T = :t", {QStringLiteral("x")}).join(u','), QStringLiteral("3"));
    // Blank is not equal to blank between two columns: an empty key matches nothing.
    EXPECT_EQ(query("SELECT a.K FROM B a, B b WHERE a.T = b.T AND a.K = 1").size(), 0);
}

TEST_F(Semantics, JoinsOnFieldsWithoutAnIndexFindExactlyTheEqualRows) {
    // Work tables have no key; a join on them is answered by looking rows up by value.
    std::vector<std::vector<QVariant>> a, b;
    for (int i = 0; i < 60; ++i)
        a.push_back({i, QStringLiteral("K%1").arg(i % 7), QDate(2002, 1, 1 + i % 3)});
    a.push_back({100, QVariant(), QDate(2002, 1, 1)});
    a.push_back({101, QStringLiteral("k1"), QDate(2002, 1, 1)});
    a.push_back({102, QStringLiteral("K1 "), QDate(2002, 1, 1)});
    for (int g = 0; g < 5; ++g)
        b.push_back(
            {QStringLiteral("K%1").arg(g), QDate(2002, 1, 1 + g % 3), QStringLiteral("Skupina %1").arg(g)});
    b.push_back({QVariant(), QDate(2002, 1, 1), QStringLiteral("Prázdná")});
    createTable(path("A.DB"),
                makeDef({{"N", FieldType::Long}, {"G", FieldType::Alpha, 5}, {"D", FieldType::Date}}, 0), a);
    createTable(
        path("G.DB"),
        makeDef({{"G", FieldType::Alpha, 5}, {"D", FieldType::Date}, {"Nazev", FieldType::Alpha, 20}}, 0), b);
    // K0..K4 of the 60 rows: 9+9+9+9+8 on G alone, and "K1 " (trailing blanks do not count);
    // G and D together where i % 7 and i % 3 fit.
    EXPECT_EQ(query("SELECT COUNT(*), SUM(a.N) FROM A a JOIN G g ON a.G = g.G"), QStringList{"45|1392"});
    EXPECT_EQ(query("SELECT COUNT(g.Nazev) FROM A a LEFT OUTER JOIN G g ON a.G = g.G AND a.D = g.D"),
              QStringList{"15"});
    EXPECT_EQ(
        query("SELECT a.N, g.Nazev FROM A a LEFT OUTER JOIN G g ON a.G = g.G WHERE a.N >= 100 ORDER BY a.N"),
        (QStringList{"100|∅", "101|∅", "102|Skupina 1"}));
}

// --- writes -----------------------------------------------------------------------------------

TEST_F(Semantics, InsertUpdateDeleteWriteThroughTheEngine) {
    EXPECT_EQ(exec("INSERT INTO CDENIK (DoklRada, DoklCislo, Klic, KdyUcPripad, Celkem, Stornovano, Zmeneno) "
                   "VALUES ('PP', '0003', 1, '05/31/2002', 12.5, 'TRUE', '05/31/2002 01:15:00 PM')"),
              1);
    EXPECT_EQ(query("SELECT KdyUcPripad, Celkem, Stornovano, Zmeneno FROM CDENIK WHERE DoklCislo = '0003'"),
              QStringList{"2002-05-31|12.5|T|2002-05-31 13:15:00"});
    // A key field changes: both items of the document move to the new number.
    EXPECT_EQ(exec("UPDATE CDENIK SET DoklCislo = '0009', Doklad = 'PP0009' WHERE (DoklRada = "
                   "'PP')AND(DoklCislo = '0001')"),
              2);
    EXPECT_EQ(
        query("SELECT DoklCislo, Klic, Text FROM CDENIK WHERE DoklRada = 'PP' ORDER BY DoklCislo, Klic"),
        (QStringList{"0002|1|Tržba", "0003|1|∅", "0009|1|Nákup papíru", "0009|2|Čaj"}));
    EXPECT_EQ(exec("UPDATE LROZVRH SET PSMD = PSMD * 2 WHERE TypUctu = 'A'"), 3);
    EXPECT_EQ(query("SELECT SUM(PSMD) FROM LROZVRH WHERE TypUctu = 'A'"), QStringList{"120"});
    EXPECT_EQ(exec("DELETE FROM CDENIK WHERE KdyUcPripad < '01/01/2002'"), 1);
    EXPECT_EQ(tableRows(path("CDENIK.DB")).size(), 5);
    EXPECT_EQ(exec("INSERT INTO LADRESY SELECT 'F9', Nazev, Titul, Prijmeni FROM LADRESY WHERE Firma = 'F2'"),
              1);
    EXPECT_EQ(query("SELECT Nazev, Prijmeni FROM LADRESY WHERE Firma = 'F9'"), QStringList{"Beta|Černý"});
}

TEST_F(Semantics, DeletesFromAnUnkeyedTableHitTheRightRows) {
    createTable(path("U.DB"), makeDef({{"N", FieldType::Long}}, 0), {{1}, {2}, {3}, {4}, {5}, {6}, {7}});
    EXPECT_EQ(exec("DELETE FROM U WHERE N IN (2, 3, 5, 7)"), 4);
    EXPECT_EQ(tableRows(path("U.DB")), (QStringList{"1", "4", "6"}));
    EXPECT_EQ(exec("UPDATE U SET N = N * 10 WHERE N > 1"), 2);
    EXPECT_EQ(tableRows(path("U.DB")), (QStringList{"1", "40", "60"}));
}

TEST_F(Semantics, DuplicateKeyGivesKeyViolationAndChangesNothing) {
    const QStringList before = tableRows(path("LADRESY.DB"));
    const auto expectKeyViol = [&](const char *statement) {
        try {
            exec(QString::fromUtf8(statement));
            ADD_FAILURE() << statement << " ran";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), dbierr::KeyViol) << statement;
            // The statement goes to the log, never to the user's box.
            EXPECT_FALSE(e.Message().contains(QStringLiteral("Příkaz:"))) << qPrintable(e.Message());
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Příkaz: ") +
                                                             QString::fromUtf8(statement)))
                << e.what();
        }
        EXPECT_EQ(tableRows(path("LADRESY.DB")), before) << statement;
    };
    expectKeyViol("INSERT INTO LADRESY (Firma, Nazev) VALUES ('F1', 'Znovu')");
    // The first rows of the statement are in before the duplicate comes: they go back too.
    expectKeyViol("INSERT INTO LADRESY (Firma, Nazev) SELECT Firma || 'x', Nazev FROM LADRESY UNION ALL "
                  "SELECT 'F2', 'dup' FROM LADRESY WHERE Firma = 'F1'");
    expectKeyViol("UPDATE LADRESY SET Firma = 'F2' WHERE Firma = 'F4'");
}

TEST_F(Semantics, StatementsJoinTheTablesTransaction) {
    // The datasets' shared table, as a transaction of the session holds it.
    auto shared = SharedTable::acquire(path("LADRESY.DB"), false);
    px::Table &t = shared->table();
    const QStringList before = tableRows(path("LADRESY.DB"));
    t.beginTransaction();
    EXPECT_EQ(exec("UPDATE LADRESY SET Nazev = 'Změna' WHERE Firma = 'F1'"), 1);
    // A failing statement undoes only its own rows; the transaction goes on.
    EXPECT_THROW(exec("UPDATE LADRESY SET Firma = 'F4' WHERE Firma IN ('F1', 'F2')"), EDBEngineError);
    ASSERT_TRUE(t.inTransaction());
    EXPECT_EQ(query("SELECT Firma, Nazev FROM LADRESY ORDER BY Firma"),
              (QStringList{"F1|Změna", "F2|Beta", "F4|Chata"}));
    t.rollback();
    EXPECT_EQ(tableRows(path("LADRESY.DB")), before);
}

TEST_F(Semantics, SqlSeesRowsPostedByADatasetAtOnce) {
    auto shared = SharedTable::acquire(path("LADRESY.DB"), false);
    px::Record r = shared->table().newRecord();
    r.setValue(0, QStringLiteral("F7"));
    r.setValue(1, QStringLiteral("Nová"));
    shared->table().insert(r);
    EXPECT_EQ(query("SELECT Nazev FROM LADRESY WHERE Firma = 'F7'"), QStringList{"Nová"});
}

// --- tables made by SQL ---------------------------------------------------------------------------

TEST_F(Semantics, CreateTableMakesParadoxFieldsOfTheDeclaredTypes) {
    exec("CREATE TABLE \"" + path("_1234 (2).DB") +
         "\" (Datum DATE, Doklad CHARACTER (12), Castka FLOAT(12,2), Pocet INTEGER, Maly SMALLINT, Ano "
         "BOOLEAN,"
         " Cislo FLOAT, Presne DECIMAL(15,2), Kurz NUMERIC(10,3), Cas TIME, Zmeneno TIMESTAMP, Data BYTES(8),"
         " Kod CHAR(3))");
    EXPECT_EQ(tableFields(path("_1234 (2).DB")),
              QStringLiteral("Datum:D0,Doklad:A12,Castka:N0,Pocet:I0,Maly:S0,Ano:L0,Cislo:N0,"
                             "Presne:#2,Kurz:#3,Cas:T0,Zmeneno:@0,Data:Y8,Kod:A3"));
    EXPECT_EQ(px::Table::open(path("_1234 (2).DB"))->def().sortOrder, QStringLiteral("anczechw"));
    EXPECT_EQ(exec("INSERT INTO \"" + path("_1234 (2).DB") +
                   "\" VALUES('12/30/1899', 'X', 1.5, 2, 3, FALSE, 0.25, 10.125, 1.0006, '08:05:00 PM', "
                   "'01/02/2003 04:05:06', NULL, 'K')"),
              1);
    EXPECT_EQ(tableRows(path("_1234 (2).DB")),
              QStringList{"1899-12-30|X|1.5|2|3|F|0.25|10.13|1.001|20:05:00|2003-01-02 04:05:06|∅|K"});
    try {
        exec("CREATE TABLE '" + path("_1234 (2).DB") + "' (A INTEGER)");
        ADD_FAILURE() << "created over an existing table";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), dbierr::FileExists);
    }
    exec("DROP TABLE '" + path("_1234 (2).db") + "'");
    EXPECT_FALSE(px::Table::exists(path("_1234 (2).DB")));
}

TEST_F(Semantics, QueryResultBecomesATableWithTheResultsTypes) {
    const QString target = path("_VYSL.DB");
    createTable(target, makeDef({{"Stare", FieldType::Long}}, 0), {{1}}); // replaced
    const qint64 n = sql::copyQueryToTable(engine,
                                           "SELECT DoklRada, MAX(KdyUcPripad), SUM(Celkem), COUNT(*) AS "
                                           "Pocet, CAST(MIN(Text) AS CHAR(3)) AS Zkr, "
                                           "SUM(DPH), MAX(Stornovano) FROM CDENIK GROUP BY DoklRada",
                                           dir.path(), {}, target);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(tableFields(target),
              QStringLiteral("DoklRada:A4,MAX OF KdyUcPripad:D0,SUM OF Celkem:N0,Pocet:I0,Zkr:A3,"
                             "SUM OF DPH:$0,MAX OF Stornovano:L0"));
    EXPECT_EQ(tableRows(target), (QStringList{"BA|2002-04-15|500|1|Úhr|∅|T", "ID|2001-12-31|250.25|1|Pře|∅|F",
                                              "PP|2002-04-10|1150.5|3|Čaj|231|F"}));
    // A table that a dataset holds open is not replaced.
    auto shared = SharedTable::acquire(target, false);
    EXPECT_THROW(sql::copyQueryToTable(engine, "SELECT * FROM LADRESY", dir.path(), {}, target),
                 EDBEngineError);
    EXPECT_EQ(shared->table().recordCount(), 3);
}

TEST_F(Semantics, CopyOfATableOntoItselfKeepsItsRows) {
    EXPECT_EQ(sql::copyQueryToTable(engine, "SELECT Firma, Nazev FROM LADRESY WHERE Firma <> 'F4'",
                                    dir.path(), {}, path("LADRESY.DB")),
              2);
    EXPECT_EQ(tableRows(path("LADRESY.DB")), (QStringList{"F1|Alfa s.r.o.", "F2|Beta"}));
    // Statements see the new structure.
    EXPECT_EQ(query("SELECT * FROM LADRESY WHERE Firma = 'F2'"), QStringList{"F2|Beta"});
    EXPECT_THROW(query("SELECT Titul FROM LADRESY"), EDatabaseError);
}

TEST_F(Semantics, AFailingRowLeavesTheOldTableAsItWas) {
    const QString target = path("_VYSL.DB");
    createTable(target, makeDef({{"Stare", FieldType::Long}}, 0), {{1}, {2}});
    createTable(path("CISLA.DB"), makeDef({{"K", FieldType::Long}, {"N", FieldType::Number}}, 1),
                {{1, 1.0}, {2, 2.0}, {3, 1e300}});
    // The third row overflows to infinity, which no number field holds.
    EXPECT_THROW(sql::copyQueryToTable(engine, "SELECT K, N * 1E10 AS X FROM CISLA ORDER BY K", dir.path(),
                                       {}, target),
                 EConvertError);
    EXPECT_EQ(tableFields(target), QStringLiteral("Stare:I0"));
    EXPECT_EQ(tableRows(target), (QStringList{"1", "2"}));
    // A copy of a table onto itself that fails keeps its rows too.
    EXPECT_THROW(
        sql::copyQueryToTable(engine, "SELECT K, N * 1E10 AS N FROM CISLA", dir.path(), {}, path("CISLA.DB")),
        EConvertError);
    EXPECT_EQ(tableRows(path("CISLA.DB")).size(), 3);
    // Nothing of the attempts stays in the folder.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(QStringLiteral("~")),
              QStringList());
    EXPECT_EQ(sql::copyQueryToTable(engine, "SELECT K FROM CISLA WHERE K < 3", dir.path(), {}, target), 2);
    EXPECT_EQ(tableFields(target), QStringLiteral("K:I0"));
}

// --- texts with trailing blanks ------------------------------------------------------------------

TEST_F(Semantics, TrailingBlanksDoNotCountInComparisonsGroupsAndJoins) {
    // Keyed (lookups through the index) and unkeyed (scans and hashes) alike; stored values
    // keep their blanks.
    for (int keyFields : {1, 0}) {
        SCOPED_TRACE(keyFields);
        const QString name = QStringLiteral("UCTY%1.DB").arg(keyFields);
        createTable(path(name),
                    makeDef({{"Ucet", FieldType::Alpha, 6}, {"Suma", FieldType::Long}}, keyFields),
                    {{"311", 1}, {"321  ", 2}, {"3211", 4}, {"A", 8}});
        const QString t = tableBaseName(name);
        EXPECT_EQ(query("SELECT Suma FROM " + t + " WHERE Ucet = '311   '"), QStringList{"1"});
        EXPECT_EQ(query("SELECT Suma FROM " + t + " WHERE Ucet = '321'"), QStringList{"2"});
        EXPECT_EQ(query("SELECT Suma FROM " + t + " WHERE Ucet = :u", {QStringLiteral("321 ")}),
                  QStringList{"2"});
        EXPECT_EQ(query("SELECT Suma FROM " + t + " WHERE Ucet IN ('311 ', '321') ORDER BY Suma"),
                  (QStringList{"1", "2"}));
        EXPECT_EQ(query("SELECT Suma FROM " + t + " WHERE Ucet > '321 ' ORDER BY Suma"),
                  (QStringList{"4", "8"}));
        EXPECT_EQ(exec("UPDATE " + t + " SET Suma = 10 WHERE Ucet = '311   '"), 1);
        EXPECT_EQ(query("SELECT COUNT(*) FROM " + t + " a, " + t + " b WHERE a.Ucet = b.Ucet"),
                  QStringList{"4"});
    }
    createTable(path("POHYBY.DB"), makeDef({{"Ucet", FieldType::Alpha, 6}, {"Castka", FieldType::Long}}, 0),
                {{"321", 100}, {"321 ", 20}, {"311  ", 3}});
    EXPECT_EQ(query("SELECT p.Ucet, SUM(p.Castka), MAX(u.Suma) FROM POHYBY p JOIN UCTY1 u ON p.Ucet = u.Ucet "
                    "GROUP BY p.Ucet ORDER BY 2"),
              (QStringList{"311  |3|10", "321|120|2"}));
    EXPECT_EQ(query("SELECT DISTINCT Ucet FROM POHYBY").size(), 2);
    EXPECT_EQ(tableRows(path("UCTY1.DB")).front(), QStringLiteral("311|10"));
    EXPECT_EQ(tableRows(path("UCTY1.DB"))[1], QStringLiteral("321  |2"));
}

// --- double quotes, long and deep conditions -----------------------------------------------------

TEST_F(Semantics, DoubleQuotedTextIsAFieldWhenItNamesOneElseAText) {
    createTable(
        path("JIZDY.DB"),
        makeDef({{"Vozidlo", FieldType::Alpha, 8}, {"1AB", FieldType::Long}, {"Km", FieldType::Long}}, 0),
        {{"1AB", 5, 10}, {"2CD", 7, 20}});
    // "1AB" names a field of JIZDY; "2CD" names none and is a text.
    EXPECT_EQ(query("SELECT Km FROM JIZDY WHERE Vozidlo = \"2CD\""), QStringList{"20"});
    EXPECT_EQ(query("SELECT Km FROM JIZDY WHERE \"Vozidlo\" = '1AB'"), QStringList{"10"});
    EXPECT_EQ(query("SELECT \"1AB\" FROM JIZDY WHERE Km = 10"), QStringList{"5"});
    EXPECT_EQ(query("SELECT j.\"Km\" FROM JIZDY j WHERE j.\"Vozidlo\" = \"1AB \""), QStringList{"10"});
    EXPECT_EQ(exec("UPDATE JIZDY SET Km = 30 WHERE Vozidlo = \"2CD\""), 1);
    // After a qualifier it is always a field.
    EXPECT_THROW(query("SELECT Km FROM JIZDY j WHERE j.\"Neni\" = 1"), EDatabaseError);
}

TEST_F(Semantics, LongChainsOfConditionsRun) {
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({i, QStringLiteral("R%1").arg(i % 3)});
    createTable(path("MNOHO.DB"), makeDef({{"K", FieldType::Long}, {"R", FieldType::Alpha, 2}}, 1), rows);
    QStringList ors, ands;
    for (int i = 0; i < 150; ++i) {
        ors << QStringLiteral("(K=%1)").arg(i * 2);
        ands << QStringLiteral("((R='R%1')and(K=%2))").arg(i % 3).arg(i);
    }
    EXPECT_EQ(query("SELECT COUNT(*) FROM MNOHO WHERE " + ors.join(QStringLiteral("or\r\n"))),
              QStringList{"150"});
    EXPECT_EQ(query("SELECT COUNT(*) FROM MNOHO WHERE " + ands.join(QStringLiteral(" OR "))),
              QStringList{"150"});
    EXPECT_EQ(
        query("SELECT COUNT(*) FROM MNOHO WHERE K >= 0 AND " + QStringList(120, "R <> 'X'").join(" AND ")),
        QStringList{"300"});
    // Chains longer than SQLite's tree depth of 1000, as marking every record gives them.
    for (const int terms : {1000, 20000}) {
        SCOPED_TRACE(terms);
        QStringList many, all;
        for (int i = 0; i < terms; ++i) {
            many << QStringLiteral("(K=%1)").arg(i);
            all << QStringLiteral("K <> %1").arg(-1 - i);
        }
        EXPECT_EQ(query("SELECT COUNT(*) FROM MNOHO WHERE " + many.join(QStringLiteral("or"))),
                  QStringList{"300"});
        EXPECT_EQ(query("SELECT COUNT(*) FROM MNOHO WHERE " + all.join(QStringLiteral(" AND "))),
                  QStringList{"300"});
    }
}

// Row values: the keys of several fields in one IN list, each value converted to its own
// column's type; anywhere but IN they are refused.
TEST_F(Semantics, RowValuesInAnInList) {
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back({i, QStringLiteral("R%1").arg(i % 3)});
    createTable(path("RADKY.DB"), makeDef({{"K", FieldType::Long}, {"R", FieldType::Alpha, 2}}, 1), rows);
    const struct {
        const char *statement;
        QStringList expected;
    } cases[] = {
        {"SELECT K FROM RADKY WHERE (R, K) IN (('R0', 0), ('R1', 1), ('R2', 5), ('R0', 1)) ORDER BY K",
         {"0", "1", "5"}},
        {"SELECT COUNT(*) FROM RADKY WHERE (R, K) NOT IN (('R0', 0), ('R1', 1))", {"28"}},
        {"SELECT K FROM RADKY x WHERE (x.'K', x.R) IN (('7', 'R1'), (8, 'R0'))", {"7"}},
        {"SELECT K FROM RADKY WHERE (K, R) IN (SELECT K + 3, R FROM RADKY WHERE K < 3) ORDER BY K",
         {"3", "4", "5"}},
        {"SELECT K FROM RADKY WHERE (K = 2) OR (K, R) IN ((4, 'R1')) ORDER BY K", {"2", "4"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(query(QString::fromUtf8(c.statement)), c.expected) << c.statement;

    const char *refused[] = {
        "SELECT K FROM RADKY WHERE (R, K) IN (('R0', 0), 5)",
        "SELECT K FROM RADKY WHERE (R, K) IN (('R0', 0, 1))",
        "SELECT K FROM RADKY WHERE K IN ((0, 1))",
        "SELECT K FROM RADKY WHERE (R, K) = ('R0', 0)",
        "SELECT (R, K) FROM RADKY",
        "SELECT K FROM RADKY WHERE (R, K) IN (SELECT K FROM RADKY)",
        "SELECT K FROM RADKY WHERE ((R, K), K) IN ((('R0', 0), 0))",
    };
    for (const char *text : refused)
        EXPECT_THROW(query(QString::fromUtf8(text)), EDatabaseError) << text;
}

TEST_F(Semantics, DeepNestingIsRefusedWithAClearError) {
    const QString deep = QString(10000, u'(') + QStringLiteral("K=1") + QString(10000, u')');
    const QString cases[] = {
        "SELECT * FROM LADRESY WHERE " + deep,
        "SELECT * FROM LADRESY WHERE " + QStringList(10000, "NOT").join(u' ') + " Firma = 'F1'",
        "SELECT " + QStringList(10000, "1").join(u'+') + " FROM LADRESY",
        "SELECT " + QStringList(10000, "-").join(u' ') + " 1 FROM LADRESY",
        "SELECT * FROM LADRESY WHERE EXISTS " +
            QStringList(300, "(SELECT * FROM LADRESY WHERE EXISTS ").join(QString()),
    };
    for (const QString &text : cases) {
        try {
            sql::SqlStatement st(engine, text, dir.path());
            ADD_FAILURE() << "accepted: " << text.left(60).toStdString();
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("příliš hluboko")))
                << e.Message().left(200).toStdString();
        }
    }
    // Nesting within the limit still runs.
    EXPECT_EQ(
        query("SELECT Firma FROM LADRESY WHERE " + QString(30, u'(') + "Firma = 'F1'" + QString(30, u')')),
        QStringList{"F1"});
}

TEST_F(Semantics, SumsAndProductsOfIntegersBeyond32BitsAreExact) {
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({i, 2000000000});
    createTable(path("VELKE.DB"), makeDef({{"K", FieldType::Long}, {"V", FieldType::Long}}, 1), rows);
    sql::SqlStatement st(engine,
                         "SELECT SUM(V), COUNT(*) * 3000000000, MAX(V) * 3, K + 1 FROM VELKE GROUP BY K "
                         "HAVING K = 4",
                         dir.path());
    auto cursor = st.open();
    EXPECT_EQ(columnSpec(cursor->columns()), QStringLiteral("SUM OF V:N,EXPR:N,EXPR_1:N,EXPR_2:I"));
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->value(0).toDouble(), 2000000000.0);
    cursor.reset();
    EXPECT_EQ(query("SELECT SUM(V), COUNT(*) * 3000000000 FROM VELKE"),
              QStringList{"10000000000|15000000000"});
    // An integer column never wraps: a value beyond 32 bits is an error.
    EXPECT_THROW(query("SELECT MAX(V) + MAX(V) FROM VELKE"), EDatabaseError);
}

// --- parameters -------------------------------------------------------------------------------

TEST_F(Semantics, ParametersByNameAndPositionAreBound) {
    const QString byName = "SELECT Doklad FROM CDENIK WHERE KdyUcPripad >= :Od AND KdyUcPripad <= :Do AND "
                           "(:Do - KdyUcPripad) < 400 ORDER BY Doklad";
    sql::SqlStatement st(engine, byName, dir.path());
    ASSERT_EQ(st.params().size(), 2u);
    EXPECT_EQ(st.params()[0].name, QStringLiteral("Od"));
    EXPECT_EQ(query(byName, {QDate(2002, 4, 1), QDate(2002, 4, 30)}), (QStringList{"BA0001", "PP0002"}));
    // Texts are taken as the field wants them: a date, a number, a logical value.
    EXPECT_EQ(query(byName, {QStringLiteral("04/01/2002"), QStringLiteral("04/11/2002")}),
              QStringList{"PP0002"});
    EXPECT_EQ(query("SELECT Doklad FROM CDENIK WHERE Celkem > ? AND Stornovano = ? AND Klic = ?",
                    {QStringLiteral("200"), QStringLiteral("FALSE"), 1}),
              (QStringList{"ID0001", "PP0002"}));
    // A value that is not what the field holds is an error naming the parameter.
    try {
        query(byName, {QStringLiteral("32/13/2002"), QDate(2002, 1, 1)});
        ADD_FAILURE() << "bad date accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Od"))) << qPrintable(e.Message());
    }
    // Values never become SQL text.
    EXPECT_EQ(query("SELECT COUNT(*) FROM LADRESY WHERE Nazev = :n", {QStringLiteral("x' OR '1'='1")}),
              QStringList{"0"});
    // One prepared INSERT run for many rows.
    sql::SqlStatement ins(engine, "INSERT INTO 'LADRESY.DB'VALUES(:AFirma, :ANazev, :ATitul, :APrijmeni)",
                          dir.path());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ins.execute({QStringLiteral("N%1").arg(i), QStringLiteral("Název %1").arg(i), QVariant(),
                               QString()}),
                  1);
    EXPECT_EQ(query("SELECT COUNT(*) FROM LADRESY WHERE Firma LIKE 'N%'"), QStringList{"5"});
}

// --- table references -------------------------------------------------------------------------------

TEST_F(Semantics, TableReferencesByPathAliasAndLetterCase) {
    QDir(dir.path()).mkpath(QStringLiteral("LDATA/S"));
    createTable(path("LDATA/S/LFIRMAUC.DB"),
                makeDef({{"NazevUctu", FieldType::Alpha, 20}, {"Hlavni", FieldType::Logical}}, 1),
                {{"Hlavní", true}, {"Druhý", false}});
    // A Windows path relative to the database folder, quoted in single and in double quotes.
    EXPECT_EQ(query("SELECT NazevUctu FROM 'LDATA\\S\\LFIRMAUC.DB' WHERE Hlavni = TRUE"),
              QStringList{"Hlavní"});
    EXPECT_EQ(query("SELECT COUNT(*) FROM \"ldata\\s\\lfirmauc.db\""), QStringList{"2"});
    // An alias names the other folder; tables of the two folders join.
    engine.setAliasResolver([&](const QString &alias) {
        return alias.compare(QStringLiteral("VarnelLS"), Qt::CaseInsensitive) == 0 ? path("LDATA/S")
                                                                                   : QString();
    });
    EXPECT_EQ(query("SELECT NazevUctu FROM :VarnelLS:LFIRMAUC.DB ORDER BY NazevUctu"),
              (QStringList{"Druhý", "Hlavní"}));
    EXPECT_EQ(rows(engine, "SELECT COUNT(*) FROM ':VarnelLS:lfirmauc'"), QStringList{"2"});
    EXPECT_EQ(rows(engine, "SELECT a.Nazev, u.NazevUctu FROM '" + path("LADRESY.DB") +
                               "' a, ':VARNELLS:LFIRMAUC.DB' u WHERE a.Firma = 'F2' AND u.Hlavni = 'TRUE'"),
              QStringList{"Beta|Hlavní"});
    EXPECT_EQ(rows(engine, "SELECT COUNT(*) FROM LFIRMAUC", QStringLiteral("VarnelLS")), QStringList{"2"});
    EXPECT_THROW(rows(engine, "SELECT * FROM :Nikde:X.DB"), EDatabaseError);
}

// --- errors -------------------------------------------------------------------------------------

TEST_F(Semantics, BadStatementsGiveClearErrorsNamingTheStatementForTheLog) {
    struct Bad {
        const char *statement;
        const char *says;
    };
    const Bad bad[] = {
        {"SELECT FROM CDENIK", "očekává se výraz"},
        {"SELECT * FROM CDENIK WHERE (Klic = 1", "očekává se „)“"},
        {"SELECT * FROM NENI", "Tabulka NENI neexistuje"},
        {"SELECT Nic FROM CDENIK", "neznámé pole „Nic“"},
        {"SELECT t9.Klic FROM CDENIK t1", "neznámý alias tabulky „t9“"},
        {"SELECT * FROM CDENIK WHERE KdyUcPripad = '31/12/2002'", "není platné datum"},
        {"SELECT * FROM CDENIK WHERE Stornovano = 'ANO'", "není logická hodnota"},
        {"INSERT INTO LADRESY (Firma) VALUES ('A', 'B')", "počet hodnot"},
        {"SELECT Klic FROM CDENIK UNION ALL SELECT Klic, Doklad FROM CDENIK", "různý počet sloupců"},
        {"SELECT SOUNDEX(Text) FROM CDENIK", "neznámá funkce"},
        {"SELECT 'abc FROM CDENIK", "neukončený řetězec"},
    };
    for (const Bad &b : bad) {
        try {
            sql::SqlStatement st(engine, QString::fromUtf8(b.statement), dir.path());
            st.execute();
            ADD_FAILURE() << b.statement << " ran";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(b.says))) << qPrintable(e.Message());
            // The statement is named for the log, never in the text the user is shown.
            EXPECT_EQ(e.Detail(), QStringLiteral("Příkaz: ") + QString::fromUtf8(b.statement).simplified());
            EXPECT_FALSE(e.Message().contains(QStringLiteral("Příkaz"))) << qPrintable(e.Message());
        }
    }
}

} // namespace
