// Statements in the shapes the program runs, each with the rows and the result columns it must
// give over the fixture tables.

#include "SqlFixture.h"

using namespace sqltest;

namespace {

struct Case {
    const char *statement;
    const char *rows;    // rows joined by "; "
    const char *columns; // "" to skip the check
};

const Case kCases[] = {
    // Maxima, sums and counts of the base library, the registers and the agendas
    {"SELECT MAX(Klic) FROM LMemo", "3", "MAX OF Klic:I"},
    {"SELECT MAX(KdyUcPripad) FROM cdenik.db", "2002-04-15", "MAX OF KdyUcPripad:D"},
    {"SELECT SUM(Celkem) FROM CDENIK WHERE SmerPlatby='P'", "1750.25", "SUM OF Celkem:N"},
    {"SELECT Count(*) FROM CDENIK WHERE Firma = ''", "1", "COUNT OF *:I"},
    {"SELECT COUNT(*) FROM CDENIK WHERE Firma <> ''", "4", ""},
    {"SELECT SUM(Celkem), MAX(KdyUcPripad), COUNT(*) FROM CDENIK WHERE Doklad = 'XX'", "∅|∅|0", ""},
    {"SELECT AVG(Celkem) FROM CDENIK WHERE DoklRada = 'PP'", "383.5", "AVG OF Celkem:N"},
    {"SELECT SUM(DPH) FROM CDENIK", "231", "SUM OF DPH:$"},
    {"SELECT MIN(Text), MAX(Text) FROM CDENIK", "Čaj|Úhrada", "MIN OF Text:A30,MAX OF Text:A30"},
    {"SELECT SUM(Celkem)-SUM(DPH) AS Hodnota FROM CDENIK t1 WHERE SmerPlatby = 'V'", "129.5", "Hodnota:N"},
    // Conditions: parentheses without blanks, logical literals, dates, numbers with a point
    {"SELECT Doklad FROM CDENIK WHERE (DoklRada='PP')and(Klic=1)ORDER BY Doklad", "PP0001; PP0002",
     "Doklad:A10"},
    {"SELECT Doklad,Celkem FROM CDENIK WHERE KdyUcPripad>='03/05/2002' AND KdyUcPripad<='04/10/2002' ORDER "
     "BY Celkem DESC",
     "PP0002|1000; PP0001|100.5; PP0001|50", "Doklad:A10,Celkem:N"},
    {"SELECT Text FROM CDENIK WHERE Stornovano = TRUE", "Úhrada", ""},
    {"SELECT COUNT(*) FROM CDENIK WHERE Stornovano = 'FALSE'", "4", ""},
    {"SELECT Stornovano FROM CDENIK WHERE DoklRada='BA'", "T", "Stornovano:L"},
    {"SELECT COUNT(*) FROM CDENIK WHERE Celkem > 100.2500", "4", ""},
    {"SELECT COUNT(*) FROM CDENIK WHERE Klic = '2' and Poradi > '0'", "1", ""},
    {"SELECT COUNT(*) FROM CDENIK WHERE DPH <> NULL", "3", ""},
    {"SELECT COUNT(*) FROM CDENIK WHERE DPH IS NULL OR Druh IS NULL", "2", ""},
    {"SELECT COUNT(*) FROM CDENIK WHERE Druh IN ('NA','TR')", "3", ""},
    {"SELECT COUNT(*) FROM CDENIK WHERE NOT (Druh IN ('NA','TR'))", "1", ""},
    {"SELECT COUNT(*) FROM LADRESY WHERE Nazev LIKE 'a%'", "0", ""},
    {"SELECT COUNT(*) FROM LADRESY WHERE Nazev LIKE 'A%'", "1", ""},
    {"SELECT Doklad FROM CDENIK WHERE Zmeneno >= '03/05/2002 10:00:00 AM' AND Zmeneno < '03/05/2002 11:00:00 "
     "AM'",
     "PP0001", ""},
    {"SELECT COUNT(*) FROM CDENIK WHERE Zmeneno > '03/05/2002 01:00:00 PM'", "0", ""},
    {"SELECT Doklad FROM CDENIK WHERE ('04/20/2002' - KdyUcPripad) > 10 AND ('04/20/2002' - KdyUcPripad) < "
     "60",
     "PP0001; PP0001", ""},
    {"SELECT Doklad FROM CDENIK WHERE KdyUcPripad + 30 > '04/30/2002' ORDER BY Doklad", "BA0001; PP0002", ""},
    {"SELECT KdyUcPripad + 1 AS Zitra, '04/20/2002' - KdyUcPripad AS Dny FROM CDENIK WHERE DoklRada='BA'",
     "2002-04-16|5", "Zitra:D,Dny:I"},
    // Functions
    {"SELECT SUM(PSMD) FROM LROZVRH WHERE (SUBSTRING(Ucet FROM 1 FOR 3) = '501') AND (SUBSTRING(Ucet FROM 4 "
     "FOR 3) <> '')",
     "40", ""},
    {"SELECT Nazev FROM LROZVRH WHERE Ucet = '501   '", "Spotřeba (syntetický)", ""},
    {"SELECT Doklad FROM CDENIK WHERE EXTRACT(YEAR FROM KdyUcPripad) = 2002 AND EXTRACT(MONTH FROM "
     "KdyUcPripad) = 4 "
     "ORDER BY Doklad",
     "BA0001; PP0002", ""},
    {"SELECT Firma, TRIM(LEADING ' ' FROM Titul+' '+Prijmeni) AS caCeleJmeno FROM LADRESY ORDER BY Firma",
     "F1|Ing. Novák; F2|Černý; F4|∅", "Firma:A10,caCeleJmeno:A31"},
    {"SELECT UPPER(Text) AS T, LOWER(Text) AS L FROM CDENIK WHERE Klic=2", "ČAJ|čaj", ""},
    {"SELECT CAST(Ucet AS CHAR(3)) AS SU FROM LROZVRH WHERE Ucet='211000'", "211", "SU:A3"},
    {"SELECT Doklad || '/' || Druh FROM CDENIK WHERE DoklRada = 'BA'", "BA0001/", "EXPR:A13"},
    {"SELECT CAST(Celkem AS INTEGER) AS C, CAST('05/31/2002' AS DATE) AS D FROM CDENIK t1 WHERE "
     "(t1.'Klic'=2)",
     "50|2002-05-31", "C:I,D:D"},
    {"SELECT COUNT(*) FROM CDENIK WHERE EXTRACT(DAY FROM KdyUcPripad) = 5", "2", ""},
    {"SELECT CAST('5%1 %2' AS CHAR(4)) AS X FROM LMEMO WHERE Klic = 1", "5%1 ", "X:A4"},
    // Joins: outer joins, the first table of the FROM list for unaliased columns, two joins to one table
    {"SELECT t1.Doklad, tA.Nazev FROM CDENIK t1 LEFT OUTER JOIN LADRESY tA ON t1.Firma = tA.Firma "
     "ORDER BY t1.Doklad, t1.Klic",
     "BA0001|∅; ID0001|∅; PP0001|Alfa s.r.o.; PP0001|Alfa s.r.o.; PP0002|Beta", "Doklad:A10,Nazev:A40"},
    {"SELECT tA.Firma, t1.Doklad FROM CDENIK t1 RIGHT OUTER JOIN LADRESY tA ON t1.Firma = tA.Firma WHERE "
     "t1.Doklad IS NULL",
     "F4|∅", ""},
    {"SELECT Firma FROM LADRESY tA LEFT OUTER JOIN CDENIK t1 ON tA.Firma=t1.Firma WHERE t1.Doklad IS NULL",
     "F4", ""},
    {"SELECT Firma, Nazev FROM CDENIK t1 LEFT OUTER JOIN LADRESY tA ON (t1.Firma=tA.Firma) WHERE "
     "Doklad='PP0002'",
     "F2|Beta", ""},
    {"SELECT t1.Doklad, tRMD.Nazev, tRD.Nazev FROM CDENIK t1 LEFT OUTER JOIN LROZVRH tRMD ON t1.UcetMD = "
     "tRMD.Ucet "
     "LEFT OUTER JOIN LROZVRH tRD ON t1.UcetD = tRD.Ucet WHERE t1.Doklad = 'PP0002'",
     "PP0002|Pokladna|Tržby", "Doklad:A10,Nazev:A30,Nazev_1:A30"},
    {"SELECT t1.Ucet, tR.Nazev FROM LROZVRH t1 RIGHT OUTER JOIN LROZVRH tR ON (t1.Ucet = tR.Ucet) "
     "WHERE tR.TypUctu='V'",
     "602000|Tržby", ""},
    {"SELECT * FROM LADRESY WHERE Firma = 'F1'", "F1|Alfa s.r.o.|Ing.|Novák",
     "Firma:A10,Nazev:A40,Titul:A10,Prijmeni:A20"},
    {"SELECT tA.*, t1.Klic FROM LADRESY tA, CDENIK t1 WHERE tA.Firma = t1.Firma AND t1.Klic = 2",
     "F1|Alfa s.r.o.|Ing.|Novák|2", ""},
    // Grouping
    {"SELECT DoklRada, SUM(Celkem) AS Suma, COUNT(*) FROM CDENIK GROUP BY DoklRada HAVING SUM(Celkem) > 300 "
     "ORDER BY 2",
     "BA|500|1; PP|1150.5|3", "DoklRada:A4,Suma:N,COUNT OF *:I"},
    {"SELECT Doklad, COUNT(*) AS Pocet FROM CDENIK GROUP BY Doklad HAVING COUNT(*)>1", "PP0001|2", ""},
    {"SELECT t1.Firma, tA.Nazev, SUM(t1.Celkem) FROM CDENIK t1 LEFT OUTER JOIN LADRESY tA ON "
     "t1.Firma=tA.Firma "
     "GROUP BY t1.Firma, tA.Nazev ORDER BY tA.Nazev, t1.Firma",
     "∅|∅|500; F3|∅|250.25; F1|Alfa s.r.o.|150.5; F2|Beta|1000", "Firma:A10,Nazev:A40,SUM OF Celkem:N"},
    // Subqueries
    {"SELECT Firma FROM LADRESY tA WHERE NOT EXISTS (SELECT t1.Doklad FROM CDENIK t1 WHERE t1.Firma = "
     "tA.Firma)",
     "F4", ""},
    {"SELECT Firma FROM LADRESY tA WHERE EXISTS (SELECT t1.Doklad FROM CDENIK t1 WHERE t1.Firma = tA.Firma) "
     "ORDER BY Firma",
     "F1; F2", ""},
    {"SELECT Firma, (SELECT SUM(Celkem) FROM CDENIK t1 WHERE t1.Firma = tA.Firma) AS Obrat FROM LADRESY tA "
     "ORDER BY Firma",
     "F1|150.5; F2|1000; F4|∅", "Firma:A10,Obrat:N"},
    {"SELECT Doklad FROM CDENIK tP WHERE Celkem <> (SELECT SUM(Celkem) FROM CDENIK tD WHERE tD.Doklad = "
     "tP.Doklad "
     "GROUP BY Doklad)",
     "PP0001; PP0001", ""},
    {"SELECT Nazev FROM LADRESY WHERE Firma IN (SELECT Firma FROM CDENIK WHERE Celkem > 500)", "Beta", ""},
    // UNION ALL with literal and CAST columns, an empty date, ORDER BY over the union
    {"SELECT DoklRada, Celkem FROM CDENIK WHERE DoklRada='BA' UNION ALL "
     "SELECT CAST(' ' AS CHAR(4)), SUM(Celkem) FROM CDENIK WHERE DoklRada='PP' ORDER BY 1",
     " |1150.5; BA|500", "DoklRada:A4,Celkem:N"},
    {"SELECT KdyUcPripad, Doklad FROM CDENIK WHERE DoklRada='BA' UNION ALL SELECT '', 'převod' FROM LMEMO "
     "WHERE Klic=1 "
     "ORDER BY KdyUcPripad",
     "∅|převod; 2002-04-15|BA0001", "KdyUcPripad:D,Doklad:A10"},
    {"SELECT 'A' AS Agenda, Doklad FROM CDENIK WHERE Klic=2 UNION ALL SELECT 'B', Firma FROM LADRESY WHERE "
     "Firma='F4' "
     "UNION ALL SELECT 'C', Ucet FROM LROZVRH WHERE Ucet='602000' UNION ALL SELECT 'D', Doklad FROM CDENIK "
     "WHERE "
     "DoklRada='ID' UNION ALL SELECT 'E', CAST(Klic AS CHAR(3)) FROM LMEMO WHERE Klic=3 ORDER BY 1 DESC",
     "E|3; D|ID0001; C|602000; B|F4; A|PP0001", "Agenda:A1,Doklad:A10"},
    // Order: Czech collation, qualified names, positions
    {"SELECT Text FROM CDENIK ORDER BY Text", "Čaj; Nákup papíru; Převod; Tržba; Úhrada", ""},
    {"SELECT Nazev FROM LADRESY tA ORDER BY tA.Nazev DESC", "Chata; Beta; Alfa s.r.o.", ""},
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.statement;
}

class Corpus : public SqlTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Corpus, GivesRowsAndColumnTypes) {
    const Case &c = GetParam();
    const QString text = QString::fromUtf8(c.statement);
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(query(text).join(QStringLiteral("; ")).toStdString(), std::string(c.rows));
    if (*c.columns) {
        sql::SqlStatement st(engine, text, dir.path());
        st.prepare();
        EXPECT_EQ(columnSpec(st.columns()).toStdString(), std::string(c.columns));
    }
}

INSTANTIATE_TEST_SUITE_P(Statements, Corpus, ::testing::ValuesIn(kCases));

} // namespace
