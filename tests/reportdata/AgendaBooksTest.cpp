// The books of the cash desk and the bank with carry-over rows, the documents with their rows
// (master and detail) and the development of income and expenses by day, over a small unit:
// the rows of the period, the sums carried over from before it, and what stays out of them.

#include "ReportDataFixture.h"

#include "lib/LibReportFunctions.h"
#include "platform/report/ReportPdf.h"
#include "reportdata/AgendaLists.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"

#include <QtCore/QDate>
#include <QtCore/QProcess>

namespace {

// Fixture shared by the book, development and preview tests. SetUp lays down one fixed set of
// series, cash documents and bank statements around 1 March 2024; the tests add to it with ZapisC,
// which keeps the rows already written. Brezen then runs a routine with a period, while OverVyvoj
// and the document test run theirs without one. A change to a base row shifts expected sums in
// several tests at once.
class AgendaBooksTest : public ReportDataTest {
protected:
    // Virtual so that a derived fixture can switch the kind of unit. SetUp calls it when the
    // object is fully constructed, so the override is the one that answers.
    virtual const char *Typ() const { return "H"; }
    void SetUp() override {
        // Has to be set before the base set-up runs, so that the unit is built with this type.
        typ = QLatin1String(Typ());
        ReportDataTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so without this check
        // the writes below would go on with a half-built unit.
        if (HasFatalFailure())
            return;
        // Makes "PS" the opening-balance kind of the unit. Document 0004 in OverVyvoj carries it,
        // and the household development leaves that document out for this reason.
        SetFirma("DruhPS", "PS");
        // PE is the one series in euros, so its documents have different amounts in CastkaVlastni
        // and Castka. The names and currencies return in the expected rows of the books.
        ZapisL("LDOKLADY.DB", {{{"Rada", "PO"}, {"Nazev", "Pokladna"}, {"Agenda", "P"}, {"Mena", "CZK"}},
                               {{"Rada", "PE"}, {"Nazev", "Pokladna EUR"}, {"Agenda", "P"}, {"Mena", "EUR"}},
                               {{"Rada", "BA"}, {"Nazev", "Banka"}, {"Agenda", "B"}, {"Mena", "CZK"}},
                               {{"Rada", "IX"}, {"Nazev", "Interní"}, {"Agenda", "ID"}, {"Mena", "CZK"}}});
        // The single address. Its name shows up wherever a document or journal row has the Firma
        // "ABC" and stays blank where Firma is empty.
        ZapisL("LADRESY.DB", {{{"Firma", "ABC"}, {"Nazev", "Alfa s.r.o."}}});
        // Column 90 has the type "X", neither income nor expense; it is the transit column that
        // the household development has to skip.
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Příjmy"}, {"Typ", "P"}},
                               {{"Sloupec", "02"}, {"Nazev", "Výdaje"}, {"Typ", "V"}},
                               {{"Sloupec", "90"}, {"Nazev", "Průběžné položky"}, {"Typ", "X"}}});
        // Before March: PO income 100 and expense 30; PE income 250 (10 EUR) and two expenses
        // that cancel in crowns (but not in euros). In March: PO0003 and PE0003.
        ZapisC("CPOKL.DB",
               {Pokl("PO", "0001", D(2, 10), "P", 100, 100), Pokl("PO", "0002", D(2, 20), "V", 30, 30),
                Pokl("PO", "0003", D(3, 5), "P", 50, 50), Pokl("PE", "0001", D(2, 15), "P", 250, 10),
                Pokl("PE", "0002", D(2, 16), "V", 250, 10), Pokl("PE", "0004", D(2, 17), "V", -250, -9),
                Pokl("PE", "0003", D(3, 10), "P", 500, 20)});
        // Two statements precede March: credit 1000 + 0 = 1000, debit 200 + 100 = 300. The
        // carry-over row is expected to show 2, the number of statements, and not 3 + 1 = 4 items.
        ZapisC("CBANKA.DB", {Vypis("0001", D(2, 5), 1000, 200, 3), Vypis("0002", D(2, 25), 0, 100, 1),
                             Vypis("0003", D(3, 3), 50, 0, 2)});
    }
    // Builds a posted cash document. The parameter vlastni is the amount in crowns and castka the
    // amount in the currency of the series; the one date fills both date fields. No column is set,
    // which matters to the development tests.
    static TPole Pokl(const char *rada, const char *cislo, QVariant datum, const char *smer, double vlastni,
                      double castka) {
        return TPole{{"DoklRada", rada},
                     {"DoklCislo", cislo},
                     {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)},
                     {"KdyUcPripad", datum},
                     {"KdyVystaveno", datum},
                     {"SmerPlatby", smer},
                     {"CastkaVlastni", vlastni},
                     {"Castka", castka},
                     {"Text", QStringLiteral("Doklad ") + QLatin1String(cislo)},
                     {"Firma", "ABC"},
                     {"ZpusobUctovani", "A"},
                     {"Uctovano", "A"}};
    }
    // Builds a statement header with its totals. It has KdyVystaveno but no KdyUcPripad, so the
    // bank book must be given its period on KdyVystaveno.
    static TPole Vypis(const char *cislo, QVariant datum, double kredit, double debet, int polozek) {
        return TPole{{"DoklRada", "BA"},
                     {"DoklCislo", cislo},
                     {"Doklad", QStringLiteral("BA") + QLatin1String(cislo)},
                     {"KdyVystaveno", datum},
                     {"CelkemKredit", kredit},
                     {"CelkemDebet", debet},
                     {"PocetPolozek", polozek},
                     {"Poznamka", "Výpis"}};
    }
    // The run over March, as a definition whose period is on the field would give it (no field:
    // a definition without a period section).
    bool Brezen(TReportProc routine, const char *datumPole, const char *zdroj = "quKniha",
                TDateTime od = TDateTime::fromDate(QDate(2024, 3, 1))) {
        // One test calls this helper several times, so the run of the previous call is ended
        // before a new one begins.
        run.EndRun();
        run.BeginRun();
        // The name the routine gives to its data set; the book test finds it again in
        // DataSetNames.
        run.SourceName = QLatin1String(zdroj);
        // Starts from an empty info, so no data set, caption or condition of an earlier call can
        // make a later check pass.
        info = TrppInfo();
        info.Report = &run;
        info.DatumOd = od;
        info.DatumDo = TDateTime::fromDate(QDate(2024, 3, 31));
        // An empty field name leaves PeriodSql empty. The range book is run that way and has to
        // build its own condition from DatumOd and DatumDo.
        if (*datumPole)
            info.PeriodSql = RangeCondition(QLatin1String(datumPole), od, info.DatumDo);
        // The caption before the routine runs, in two lines. The books extend the second line with
        // the start date, and the range book replaces both.
        info.Selection = QStringLiteral("Všechny záznamy\r\nObdobí");
        return routine(info);
    }
    // Takes its argument by value and sorts the copy, for comparing rows whose order is not part
    // of the check.
    static QStringList Serazene(QStringList rows) {
        rows.sort();
        return rows;
    }

    // Income and expenses by day: the agenda's routine, its two queries of the global data module
    // and the rows each gives.
    struct TVyvoj {
        // Label for the trace of a failing case, here the number of the report.
        const char *popis;
        TReportProc routine;
        // Object name of the income query. The routine hands back only the expense query in
        // info.DataSet, so the income one is looked up by this name.
        const char *prijmy;
        const char *vydaje;
        // Date field by which the rows are grouped: KdyUcPripad for cash, KdyVystaveno for the
        // bank.
        const char *datum;
        // Expected rows as "date|sum in crowns", in date order.
        QStringList prijmyRadky;
        QStringList vydajeRadky;
    };
    // The documents of the development: a transit column, an opening-balance kind, an empty
    // kind; then each case.
    void OverVyvoj(std::initializer_list<TVyvoj> cases) {
        // Adds the column and the kind to a Pokl document. One amount serves for both crowns and
        // currency, and the series PX is not among those written in SetUp, so its documents cannot
        // collide with the ones there.
        const auto doklad = [](const char *cislo, QVariant datum, const char *smer, double castka,
                               const char *sloupec, const char *druh) {
            TPole p = Pokl("PX", cislo, datum, smer, castka, castka);
            p["Sloupec"] = sloupec;
            p["Druh"] = druh;
            return p;
        };
        // These rows join the cash documents of SetUp, which have no column. All of them lie in
        // April, so their sums do not mix with the February and March days.
        ZapisC("CPOKL.DB",
               {doklad("0001", D(4, 1), "P", 10, "01", ""), doklad("0002", D(4, 1), "P", 5, "01", "X1"),
                doklad("0003", D(4, 1), "P", 1000, "90", ""), doklad("0004", D(4, 2), "P", 400, "01", "PS"),
                doklad("0005", D(4, 2), "V", 7, "02", "")});
        // A bank item has no date of its own; its day in the development comes from the statement
        // with the same series and number.
        const auto polozka = [](const char *cislo, int klic, const char *smer, double castka,
                                const char *sloupec) {
            return TPole{{"DoklRada", "BA"},   {"DoklCislo", cislo}, {"Klic", klic},
                         {"SmerPlatby", smer}, {"Castka", castka},   {"CastkaVlastni", castka},
                         {"Sloupec", sloupec}};
        };
        // The items belong to statement 0001 of 5 February and 0003 of 3 March. On 3 March the
        // income is 8 + 2 = 10, or 2 when the transit column 90 is left out.
        ZapisC("CBANKAP.DB", {polozka("0001", 1, "P", 20, "01"), polozka("0001", 2, "V", 3, "02"),
                              polozka("0003", 1, "P", 8, "90"), polozka("0003", 2, "P", 2, "01")});
        for (const auto &k : cases) {
            SCOPED_TRACE(k.popis);
            // A failed ASSERT returns from the function at once, which is why this helper is void
            // and why a broken case also ends the remaining ones.
            ASSERT_TRUE(Spust(k.routine, QStringLiteral("quVyvoj")));
            // The income query belongs to the global data module, not to the run. Only its direct
            // children are searched, so a namesake deeper in the tree is not picked up.
            auto *prijmy = SystemApp().DataModules().dmG()->findChild<TDataSet *>(QLatin1String(k.prijmy),
                                                                                  Qt::FindDirectChildrenOnly);
            ASSERT_TRUE(prijmy);
            EXPECT_EQ(info.DataSet->objectName(), QLatin1String(k.vydaje));
            // The order counts: income first, expenses second.
            EXPECT_EQ(info.DataSetNames, (QStringList{k.prijmy, k.vydaje}));
            EXPECT_EQ(Radky(prijmy, {QLatin1String(k.datum), "CastkaVlastni"}), k.prijmyRadky);
            EXPECT_EQ(Radky(info.DataSet, {QLatin1String(k.datum), "CastkaVlastni"}), k.vydajeRadky);
        }
    }
};

// Each book: the carry-over rows open their series (or the book), then the documents of the
// period; a group that sums to zero crowns before the period is left out where the book says so.
TEST_F(AgendaBooksTest, BooksCarryOverTheSumsFromBeforeThePeriod) {
    // Carry-over by hand: PE expenses before March are 250 - 250 = 0 crowns but 10 - 9 = 1 euro.
    // The 2000 book drops that row, the 2001 book keeps it with 0. The range book sums across
    // series: income 100 + 250 = 350 crowns and 100 + 10 = 110 in currency, expenses 30 + 0 = 30
    // and 30 + 1 = 31.
    const struct {
        const char *popis;
        TReportProc routine;
        // Field for the period condition. It is empty for the range book, which limits the dates
        // by itself.
        const char *datum;
        QStringList pole;
        QStringList poradi; // the first fields of each row, in order
        QStringList radky;  // every row, sorted
    } cases[] = {
        {"2000 cash book",
         &KnihaPokladny,
         "KdyUcPripad",
         {"DoklRada", "Prevod", "KdyUcPripad", "Doklad", "SmerPlatby", "CastkaVlastni", "Castka", "Mena",
          "Nazev"},
         {"PE|převod", "PE|", "PO|převod", "PO|převod", "PO|"},
         {"PE|převod|||P|250|10|EUR|Pokladna EUR", "PE||10.3.2024|PE0003|P|500|20|EUR|Pokladna EUR",
          "PO|převod|||P|100|100|CZK|Pokladna", "PO|převod|||V|30|30|CZK|Pokladna",
          "PO||5.3.2024|PO0003|P|50|50|CZK|Pokladna"}},
        {"2001 cash book by direction",
         &KnihaPokladnySmer,
         "KdyUcPripad",
         {"DoklRada", "Prevod", "KdyUcPripad", "SmerPlatby", "CastkaVlastni"},
         {"PE|převod", "PE|převod", "PE|", "PO|převod", "PO|převod", "PO|"},
         {"PE|převod||P|250", "PE|převod||V|0", "PE||10.3.2024|P|500", "PO|převod||P|100", "PO|převod||V|30",
          "PO||5.3.2024|P|50"}},
        {"2103 statement book",
         &KnihaBanky,
         "KdyVystaveno",
         {"DoklRada", "Prevod", "KdyVystaveno", "Doklad", "CelkemKredit", "CelkemDebet", "PocetPolozek",
          "Mena"},
         {"BA|převod", "BA|"},
         {"BA|převod|||1000|300|2|CZK", "BA||3.3.2024|BA0003|50|0|2|CZK"}},
        {"2006 cash book of the range",
         &KnihaPokladnyRozsah,
         "",
         {"Prevod", "KdyUcPripad", "Doklad", "SmerPlatby", "CastkaVlastni", "Castka"},
         {"převod", "převod", "", ""},
         {"převod|||P|350|110", "převod|||V|30|31", "|5.3.2024|PO0003|P|50|50",
          "|10.3.2024|PE0003|P|500|20"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        ASSERT_TRUE(Brezen(k.routine, k.datum));
        const QStringList radky = Radky(info.DataSet, k.pole);
        QStringList poradi;
        // Cuts each row to as many leading fields as the first expected entry has: "PE|převod" has
        // one separator, so fields 0 to 1 are kept. An entry list must therefore never be empty.
        for (const QString &r : radky)
            poradi << r.section(u'|', 0, k.poradi.first().count(u'|'));
        EXPECT_EQ(poradi, k.poradi);
        // Rows of one group, such as the two carry-over rows of PO, may come in either order, so
        // the full rows are compared sorted.
        EXPECT_EQ(Serazene(radky), Serazene(k.radky));
        EXPECT_EQ(info.DataSetNames, QStringList{QStringLiteral("quKniha")});
    }
    // The range book's documents follow their dates.
    ASSERT_TRUE(Brezen(&KnihaPokladnyRozsah, ""));
    // The first two rows are the carry-over and are skipped. PO0003 of 5 March precedes PE0003 of
    // 10 March, which an order by series would reverse.
    EXPECT_EQ(Radky(info.DataSet, {"Doklad"}).mid(2), (QStringList{"PO0003", "PE0003"}));
    // The range book writes a caption of its own, with both ends of the period and the field they
    // apply to.
    EXPECT_EQ(info.Selection, QStringLiteral("Období 1.3.2024 až 31.3.2024 (KdyUcPripad)"));
    EXPECT_EQ(run.AfterLoadedHook, &FillLogoAndLabels);
    ASSERT_TRUE(Brezen(&KnihaBanky, "KdyVystaveno"));
    // The statement book has a different hook after loading from the range book; the comparison is
    // by function address.
    EXPECT_EQ(run.AfterLoadedHook, &NastavNazevPZ);
}

// Without a start of the period the books print the documents of the period alone, and the
// caption keeps the run's lines; with one, the caption names the start.
TEST_F(AgendaBooksTest, WithoutAStartNoRowIsCarriedOver) {
    // A zero date stands for no start. The condition then has only its upper end, 31 March, and
    // the February documents fall within it.
    ASSERT_TRUE(Brezen(&KnihaPokladny, "KdyUcPripad", "quKniha", TDateTime(0.0)));
    // All seven cash documents of SetUp appear, each with an empty Prevod, so no row is a
    // carry-over.
    EXPECT_EQ(Serazene(Radky(info.DataSet, {"Doklad", "Prevod"})),
              (QStringList{"PE0001|", "PE0002|", "PE0003|", "PE0004|", "PO0001|", "PO0002|", "PO0003|"}));
    EXPECT_EQ(info.Selection, QStringLiteral("Všechny záznamy\r\nObdobí"));
    ASSERT_TRUE(Brezen(&KnihaPokladny, "KdyUcPripad"));
    EXPECT_EQ(info.Selection, QStringLiteral("Všechny záznamy\r\nObdobí od 1.3.2024"));
}

// The documents with their rows: the detail follows the current master document.
TEST_F(AgendaBooksTest, DocumentsWithTheirRows) {
    // Builds a journal row. The number serves as both Klic and Poradi, and the text goes into Text
    // and DokladS, so each report can be checked by the field it prints.
    const auto radek = [](const char *rada, const char *cislo, int poradi, const char *text, double celkem,
                          const char *firma) {
        return TPole{{"DoklRada", rada},
                     {"DoklCislo", cislo},
                     {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)},
                     {"Klic", poradi},
                     {"Poradi", poradi},
                     {"DokladS", QString::fromLatin1(text)},
                     {"Text", QString::fromLatin1(text)},
                     {"Celkem", celkem},
                     {"Firma", firma}};
    };
    // Rows are written with number 2 before number 1, so the order of writing cannot pass for
    // sorting. PO0001 is expected as a, b. IX0001 is expected as d, e although their Poradi are 2
    // and 1, so that report does not sort by Poradi.
    ZapisC("CDENIK.DB", {radek("PO", "0001", 2, "b", 60, "ABC"), radek("PO", "0001", 1, "a", 40, ""),
                         radek("PO", "0003", 1, "c", 50, "ABC"), radek("IX", "0001", 2, "d", 5, ""),
                         radek("IX", "0001", 1, "e", 7, "")});
    // The items are expected by Klic, "první" before "druhá"; neither the order of writing nor the
    // alphabet would give that.
    ZapisC("CPOKLSD.DB", {{{"DoklRada", "PO"}, {"DoklCislo", "0002"}, {"Klic", 2}, {"Text", "druhá"}},
                          {{"DoklRada", "PO"}, {"DoklCislo", "0002"}, {"Klic", 1}, {"Text", "první"}}});
    // Date and text are set against each other: by date IX0002 comes first, by text IX0001 does.
    // This tells report 2200, in date order, from 2201, which follows the index of the table.
    ZapisC("CINTDOKL.DB", {{{"DoklRada", "IX"},
                            {"DoklCislo", "0002"},
                            {"Doklad", "IX0002"},
                            {"KdyUcPripad", D(3, 2)},
                            {"Text", "b"}},
                           {{"DoklRada", "IX"},
                            {"DoklCislo", "0001"},
                            {"Doklad", "IX0001"},
                            {"KdyUcPripad", D(3, 9)},
                            {"Text", "a"},
                            {"Firma", "ABC"}}});
    // The indexes are chosen once for all cases below. Both cash reports are expected in date
    // order, from PO0001 of 10 February to PE0003 of 10 March.
    c->taPokladna->SetIndexName(QStringLiteral("ixDatum"));
    c->taIntDokl->SetIndexName(QStringLiteral("ixText"));
    const struct {
        const char *popis;
        TReportProc routine;
        // Fields read from the master document; those of its rows are in detail.
        QStringList hlavni;
        QStringList detail;
        // One string per document: its fields, a colon, then its rows separated by semicolons. A
        // document without rows must still appear, with nothing after the colon.
        QStringList radky;
    } cases[] = {
        {"2004 cash with the journal",
         &PokladnaSDenikem,
         {"Doklad", "Nazev"},
         {"Text", "Celkem", "Nazev"},
         {"PO0001|Pokladna: a|40|; b|60|Alfa s.r.o.", "PE0001|Pokladna EUR: ", "PE0002|Pokladna EUR: ",
          "PE0004|Pokladna EUR: ", "PO0002|Pokladna: ", "PO0003|Pokladna: c|50|Alfa s.r.o.",
          "PE0003|Pokladna EUR: "}},
        {"2005 cash with its items",
         &PokladnaSPolozkami,
         {"Doklad"},
         {"Text"},
         {"PO0001: ", "PE0001: ", "PE0002: ", "PE0004: ", "PO0002: první; druhá", "PO0003: ", "PE0003: "}},
        {"2200 internal documents with the journal",
         &IntDoklSDenikem,
         {"Doklad", "Nazev_1"},
         {"DokladS"},
         {"IX0002|: ", "IX0001|Alfa s.r.o.: d; e"}},
        {"2201 by the index", &IntDoklSDenikemIndex, {"Doklad"}, {"DokladS"}, {"IX0001: d; e", "IX0002: "}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        ASSERT_TRUE(Spust(k.routine, QStringLiteral("quDoklady")));
        // The routine returns the detail in info.DataSet; the master is reached only through the
        // shared auxiliary source, so it has to be read before another report replaces it.
        TDataSet *hlavni = AuxDataSource().DataSet();
        ASSERT_TRUE(hlavni);
        EXPECT_EQ(hlavni->objectName(), QStringLiteral("quDoklady"));
        // The detail takes the name of the master with a "P" added.
        EXPECT_EQ(info.DataSet->objectName(), QStringLiteral("quDokladyP"));
        EXPECT_EQ(AuxDetailDataSource().DataSet(), info.DataSet);
        EXPECT_EQ(info.DataSetNames, (QStringList{"quDoklady", "quDokladyP"}));
        // Steps through the master and reads the detail at each document, so a detail that did not
        // follow its master would show the wrong rows here.
        EXPECT_EQ(MasterDetail(hlavni, k.hlavni, info.DataSet, k.detail), k.radky);
    }
}

// The same data in a unit of type "P" instead of "H". Tests declared for the base fixture are not
// run again for this one; only those that name it use the double-entry unit.
class AgendaBooksDoubleEntryTest : public AgendaBooksTest {
protected:
    const char *Typ() const override { return "P"; }
};

// A household leaves out the transit column and the opening-balance kind (and the documents
// without a column, whose type is unknown); an empty kind counts.
TEST_F(AgendaBooksTest, DevelopmentByDayWithoutTransitColumns) {
    // On 1 April 10 + 5 = 15 remains, as the 1000 is in transit. The 400 of 2 April has the kind
    // "PS", so that day has no income row, only the expense of 7.
    OverVyvoj({{"2003",
                &VyvojPokladny,
                "PokladnaPrijmyVyvojPV",
                "PokladnaVydajeVyvojPV",
                "KdyUcPripad",
                {"1.4.2024|15"},
                {"2.4.2024|7"}},
               {"2101",
                &VyvojBanky,
                "BankaVyvojPG",
                "BankaVyvojVG",
                "KdyVystaveno",
                {"5.2.2024|20", "3.3.2024|2"},
                {"5.2.2024|3"}}});
}

// A double-entry unit counts every document.
TEST_F(AgendaBooksDoubleEntryTest, DevelopmentByDayCountsEveryDocument) {
    // With nothing left out, 1 April gives 10 + 5 + 1000 = 1015 and 2 April 400. The documents of
    // SetUp now count too, although they have no column, and the negative expense of 17 February
    // keeps its sign.
    OverVyvoj(
        {{"2003",
          &VyvojPokladny,
          "PokladnaPrijmyVyvojPV",
          "PokladnaVydajeVyvojPV",
          "KdyUcPripad",
          {"10.2.2024|100", "15.2.2024|250", "5.3.2024|50", "10.3.2024|500", "1.4.2024|1015", "2.4.2024|400"},
          {"16.2.2024|250", "17.2.2024|-250", "20.2.2024|30", "2.4.2024|7"}},
         {"2101",
          &VyvojBanky,
          "BankaVyvojPG",
          "BankaVyvojVG",
          "KdyVystaveno",
          {"5.2.2024|20", "3.3.2024|10"},
          {"5.2.2024|3"}}});
}

// The shipped cash-desk reports of the books, the rows, the development and the posting check,
// previewed through the report run for March in a double-entry unit; their pages, written as
// PDF, read back.
using AgendaBooksPreviewTest = AgendaBooksDoubleEntryTest;

TEST_F(AgendaBooksPreviewTest, ShippedCashReportsPreviewTheirData) {
    // The functions of both groups are registered before the first report runs, so that they are
    // there for the definitions to call.
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    // One journal row of 50 matches the amount of PO0003. PE0003 is marked as posted but has no
    // row, so the posting check reports that one document and counts 1.
    ZapisC("CDENIK.DB", {{{"DoklRada", "PO"},
                          {"DoklCislo", "0003"},
                          {"Doklad", "PO0003"},
                          {"Klic", 1},
                          {"Poradi", 1},
                          {"Text", "Řádek deníku"},
                          {"UcetMD", "211"},
                          {"UcetD", "602"},
                          {"Celkem", 50.0}}});
    const struct {
        const char *nazev;
        qint32 typ;
        // Texts the pages must contain. In the cash book PO has income 100 + 50 = 150, expenses 30
        // and a balance of 120; PE has income 250 + 500 = 750.
        std::vector<const char *> texty;
        // Texts that must not appear: documents before March, which the book shows only as sums,
        // and for the posting check also the document that is in order.
        std::vector<const char *> chybi;
    } cases[] = {
        // PO: 100 income and 30 expense carried over, 50 income in March; PE: 250 carried over.
        {"Pokladní kniha",
         2000,
         {"Pokladní kniha", "Období od 1.3.2024", "Dokladová řada PO Pokladna (CZK)", "Dokladová řada PE",
          "převod", "PO0003", "PE0003", "150,00", "30,00", "120,00", "750,00", "Zůstatek"},
         {"PO0001", "PO0002"}},
        {"Pokladní doklady s řádky deníku",
         2004,
         {"PO0003", "PE0003", "Řádek deníku", "211", "602", "50,00"},
         {"PO0001"}},
        {"Vývoj příjmů a výdajů pokladny",
         2003,
         {"Příjmy", "5.3.2024", "10.3.2024", "500,00"},
         {"10.2.2024"}},
        {"Kontrola zaúčtování pokladny",
         2020,
         {"Kontrola zaúčtování pokladny", "PE0003", "Chyba při mazání záznamu.", "Počet zjištění: 1"},
         {"PO0003", "PO0001"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        TReportRec &rec = Shipped("Pokladna", c.nazev);
        EXPECT_EQ(rec.ReportType(), c.typ);
        // The period is passed as text, the way a user would enter it, so reading the dates is
        // part of what is tested.
        RunReport(rec, {0, QString(), 1, QStringLiteral("1.3.2024"), QStringLiteral("31.3.2024"), 0});
        // Stops here if no preview was made, as there would be no pages to search.
        ASSERT_FALSE(m_previews->shown.empty());
        OcekavejTexty(c.texty, c.chybi);
    }
    // Checked once after all the reports: the runs must leave no template behind.
    EXPECT_EQ(LeftTemplates(), QStringList());
}

} // namespace
