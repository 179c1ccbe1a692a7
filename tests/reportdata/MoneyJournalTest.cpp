// The money journal reports over a household's small unit: the three layouts with the closing
// operations after the journal, the VAT of a payer, the main bank account; the money state of
// layout C; the listings; the rows without their primary document; the record check.

#include "ReportDataFixture.h"

#include "lib/LibReportFunctions.h"
#include "platform/report/ReportPdf.h"
#include "reportdata/MoneyJournal.h"
#include "reportdata/MoneyJournalColumns.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportOutput.h"

#include <QtCore/QProcess>

namespace {

// Runs the money journal reports on four journal rows and two closing operations, all dated March
// 2024, and compares what they produce. SetUp writes the shared rows; a test adds its main
// account, VAT status or further rows before it runs a routine, since the report reads them while
// it builds its table. Spust leaves the result in info, from which Denik or Radky turn the dataset
// into text lines. The last test goes further and runs shipped definitions up to the text of their
// previewed pages.
class MoneyJournalTest : public ReportDataTest {
protected:
    void SetUp() override {
        // Set before the base set-up so that the unit is already prepared as kind H.
        typ = QStringLiteral("H");
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Příjmy"}, {"Typ", "P"}},
                               {{"Sloupec", "18"}, {"Nazev", "Prodej"}, {"Typ", "P"}},
                               {{"Sloupec", "20"}, {"Nazev", "Nákup"}, {"Typ", "V"}}});
        ZapisL("LDRUHY.DB", {{{"Druh", "PR"}, {"Nazev", "Prodej"}, {"Zdanovany", true}, {"TypPrijmu", "A"}},
                             {{"Druh", "NA"}, {"Nazev", "Nákup"}, {"Zdanovany", false}}});
        // XY has an empty name and only a surname, so the partner column must fall back to Novák.
        ZapisL("LADRESY.DB", {{{"Firma", "ABC"}, {"Nazev", "Alfa s.r.o."}},
                              {{"Firma", "XY"}, {"Nazev", ""}, {"Prijmeni", "Novák"}}});
        // Doklad is put together from series and number, P and 0002 giving P0002, and the key
        // counts up with each row so that no two rows share one. Rows added by later tests bring
        // their own higher keys.
        const auto radek = [this](const char *rada, const char *cislo, const char *agenda, const char *smer,
                                  QVariant den, const char *druh, const char *sloupec, double celkem,
                                  double dph, const char *firma, const char *typDokladuS = "") {
            return TPole{
                {"DoklRada", rada},       {"DoklCislo", cislo},
                {"Klic", ++m_journalKey}, {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)},
                {"Agenda", agenda},       {"SmerPlatby", smer},
                {"KdyUcPripad", den},     {"Text", "Řádek"},
                {"Druh", druh},           {"Sloupec", sloupec},
                {"Celkem", celkem},       {"DPH", dph},
                {"Firma", firma},         {"TypDokladuS", typDokladuS}};
        };
        // The rows are deliberately not in date order: P0002 of 15 March is written before P0001
        // of 5 March, so a listing by date cannot pass by insertion order alone. P0002 is a credit
        // note (D), and BB0001 has no column.
        ZapisC("CDENIK.DB", {radek("P", "0002", "P", "P", D(3, 15), "PR", "01", 121, 21, "", "D"),
                             radek("P", "0001", "P", "P", D(3, 5), "PR", "18", 1210, 210, "ABC"),
                             radek("BA", "0001", "B", "V", D(3, 10), "NA", "20", 500, 0, "XY"),
                             radek("BB", "0001", "B", "P", D(3, 12), "PR", "", 300, 0, "")});
        // Only the closing operation of type V is expected in the layouts. The one of type Z
        // carries 999, an amount that would stand out at once if it slipped in.
        ZapisC("CUZAVOP.DB", {{{"DoklRada", "UZ"},
                               {"DoklCislo", "0001"},
                               {"Doklad", "UZ0001"},
                               {"KdyUcPripad", D(3, 31)},
                               {"TypUzavOp", "V"},
                               {"Sloupec", "20"},
                               {"Castka", 50.0}},
                              {{"DoklRada", "UZ"},
                               {"DoklCislo", "0002"},
                               {"Doklad", "UZ0002"},
                               {"KdyUcPripad", D(3, 31)},
                               {"TypUzavOp", "Z"},
                               {"Sloupec", "01"},
                               {"Castka", 999.0}}});
    }
    // Marks the account with this document series as the main one. Its bank rows then go to the
    // main account's columns in layouts B and C instead of those for other accounts.
    void HlavniUcet(const char *rada) {
        ZapisL("LFIRMAUC.DB", {{{"NazevUctu", "HL"}, {"DoklRada", rada}, {"Hlavni", true}}});
    }

    // Per row: document, sort, agenda, kind, partner and the non-zero amounts.
    QStringList Denik(TRozlozeniDeniku rozlozeni) const {
        QStringList rows;
        TDataSet *d = info.DataSet;
        // Without a dataset the result is an empty list, so the comparison fails with a readable
        // message instead of a crash.
        if (!d)
            return rows;
        const QStringList sloupce = SloupceRozlozeni(rozlozeni);
        // Moves the dataset's own cursor and leaves it at the end; code that needs a current row
        // afterwards has to position it again.
        for (d->First(); !d->Eof(); d->Next()) {
            QStringList values;
            for (const char *f : {"Doklad", "Trideni", "Agenda", "Druh", "CaFirmaNazev"})
                values << d->FieldByName(QLatin1String(f))->AsString();
            QStringList castky;
            // Zero amounts are left out to keep the expected texts short. QString::number keeps
            // six significant digits, so test amounts should stay within that: 1234567 would read
            // 1.23457e+06.
            for (const QString &s : sloupce)
                if (const double v = d->FieldByName(s)->AsFloat(); v != 0)
                    castky << s + u'=' + QString::number(v);
            values << castky.join(u' ');
            rows << values.join(u'|');
        }
        return rows;
    }
};

TEST_F(MoneyJournalTest, LayoutsListTheJournalThenTheClosingOperations) {
    // For a payer, P0001 has the base 1210 - 210 = 1000 in S07, while S18 takes both base and VAT,
    // 1000 + 210 = 1210. The credit note P0002 gives 0 - (121 + 21) = -142. For a non-payer the
    // VAT counts as 0, so the same rows give 1210 and -121. In layout B the 500 of BA0001 stands
    // in S08 while BA is the main account and in S10 when there is none.
    const struct {
        const char *nazev;
        TReportProc routine;
        TRozlozeniDeniku rozlozeni;
        bool platce;
        const char *hlavni;
        QStringList ocekavano;
    } cases[] = {
        {"A payer",
         &PenezniDenikA,
         TRozlozeniDeniku::A,
         true,
         "BA",
         {"P0001|0|P|PR|Alfa s.r.o.|S0105=1210 S07=1000 S18=1210",
          "BA0001|0|B|NA|Novák|S04=500 S08=500 S20=500", "BB0001|0|B|PR||S03=300",
          "P0002|0|P|PR||S0105=121 S07=-142 S25=21", "UZ0001|1|UO|V||S08=50 S20=50"}},
        {"A not a payer",
         &PenezniDenikA,
         TRozlozeniDeniku::A,
         false,
         "",
         {"P0001|0|P|PR|Alfa s.r.o.|S0105=1210 S07=1210 S18=1210",
          "BA0001|0|B|NA|Novák|S04=500 S08=500 S20=500", "BB0001|0|B|PR||S03=300",
          "P0002|0|P|PR||S0105=121 S07=-121", "UZ0001|1|UO|V||S08=50 S20=50"}},
        {"B main account",
         &PenezniDenikB,
         TRozlozeniDeniku::B,
         true,
         "BA",
         {"P0001|0|P|PR|Alfa s.r.o.|S05=1210 S11=1210 S18=1000",
          "BA0001|0|B|NA|Novák|S08=500 S14=500 S20=500", "BB0001|0|B|PR||S09=300", "P0002|0|P|PR||S05=121",
          "UZ0001|1|UO|V||S20=50"}},
        {"B no main account",
         &PenezniDenikB,
         TRozlozeniDeniku::B,
         true,
         "",
         {"P0001|0|P|PR|Alfa s.r.o.|S05=1210 S11=1210 S18=1000",
          "BA0001|0|B|NA|Novák|S10=500 S14=500 S20=500", "BB0001|0|B|PR||S09=300", "P0002|0|P|PR||S05=121",
          "UZ0001|1|UO|V||S20=50"}},
        {"C main account",
         &PenezniDenikC,
         TRozlozeniDeniku::C,
         true,
         "BA",
         {"P0001|0|P|PR|Alfa s.r.o.|S01=1210 S07=1000 Prijem=1000",
          "BA0001|0|B|NA|Novák|S04=500 S08=500 Vydaj=500", "BB0001|0|B|PR||S05=300 Prijem=300",
          "P0002|0|P|PR||S01=121 S07=-142 Prijem=-142", "UZ0001|1|UO|V||S08=50"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        // VAT status and main account must be in place before the routine runs, because the
        // amounts are spread while its table is filled.
        PlatceDPH(c.platce);
        if (*c.hlavni)
            HlavniUcet(c.hlavni);
        ASSERT_TRUE(Spust(c.routine, QStringLiteral("quPenDenik")));
        EXPECT_EQ(Denik(c.rozlozeni), c.ocekavano);
        EXPECT_EQ(info.DataSet->objectName(), QStringLiteral("quPenDenik"));
        // The auxiliary data source must point at the same dataset as the report itself, not at
        // one from an earlier case.
        EXPECT_EQ(AuxDataSource().DataSet(), info.DataSet);
        EXPECT_TRUE(info.DataSetNames.contains(QStringLiteral("quPenDenik")));
        EXPECT_EQ(run.AfterLoadedHook, &FillLogoAndLabels);
        run.EndRun();
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LFIRMAUC.DB"));
        t.Open();
        // Removes the main account, or a case without one would still find BA from the case
        // before. Delete moves on to the next record, so the loop ends when the table is empty.
        while (!t.IsEmpty())
            t.Delete();
        // The rows were deleted through a separate table object; the data module's own open table
        // has to reread them.
        l->taFirmaUct->Refresh();
    }
    // Layout A types the income and keeps the column; every row carries the time of the last
    // journal change.
    SetFirma("DatumCasZmenyDeniku", QDateTime(QDate(2024, 4, 1), QTime(10, 30)));
    ASSERT_TRUE(Spust(&PenezniDenikA, QStringLiteral("quPenDenik")));
    // BA0001 has no income type because its kind NA defines none, and UZ0001 has none because a
    // closing operation carries no such kind.
    EXPECT_EQ(Radky(info.DataSet, {"Doklad", "TypPrijmu", "Sloupec", "ZmenaDeniku"}),
              (QStringList{"P0001|A|18|1.4.2024", "BA0001||20|1.4.2024", "BB0001|A||1.4.2024",
                           "P0002|A|01|1.4.2024", "UZ0001||20|1.4.2024"}));
}

// Each layout's table is written in one commit, however many rows it gets.
TEST_F(MoneyJournalTest, LayoutTablesAreWrittenInOneCommit) {
    OcekavejJedenCommit(
        {{&PenezniDenikA, "quPenDenik"}, {&PenezniDenikB, "quPenDenik"}, {&PenezniDenikC, "quPenDenik"}});
}

// The run's range reaches the table: the period of the definition (ranges 0 and 3) selects by
// date, also the closing operations.
TEST_F(MoneyJournalTest, ThePeriodOfTheRunSelectsTheRows) {
    // Prepares the run by hand instead of through Spust, since the range has to be in info before
    // the routine is called. The fresh TrppInfo makes sure nothing is left over from another run.
    run.BeginRun();
    run.SourceName = QStringLiteral("quPenDenik");
    info = TrppInfo();
    info.Report = &run;
    info.RangeKind = 0;
    // The dates are written month first. P0001 of 5 March falls out, while UZ0001 of 31 March
    // stays because the upper bound is inclusive.
    info.PeriodSql = QStringLiteral("(KdyUcPripad >= '03/10/2024') and (KdyUcPripad <= '03/31/2024')");
    ASSERT_TRUE(PenezniDenikC(info));
    EXPECT_EQ(Radky(info.DataSet, {"Doklad"}), (QStringList{"BA0001", "BB0001", "P0002", "UZ0001"}));
}

// Cash, bank accounts and profit, then the columns; the period's range is applied first.
TEST_F(MoneyJournalTest, MoneyStateSumsLayoutCByMoneyProfitAndColumn) {
    HlavniUcet("BA");
    PlatceDPH(true);
    // Cash is 1210 + 121 = 1331, and the bank has 300 in and 500 out. Profit takes the base
    // columns: 1000 - 142 = 858 income and 500 + 50 = 550 expense, the 50 coming from the closing
    // operation. That 50 is absent from the line of column 20, and the 300 of BB0001, having no
    // column, is absent from the profit.
    ASSERT_TRUE(Spust(&StavPenez, QStringLiteral("quStavPenez")));
    // the rows without a column (a Null code) sort before the blank code of the summaries
    EXPECT_EQ(Radky(info.DataSet, {"Sloupec", "NazevSloupce", "Prijem", "Vydaj"}),
              (QStringList{"||300|0", " |Peníze v hotovosti|1331|0", " |Peníze na bankovních účtech|300|500",
                           " |Zisk|858|550", "01|Příjmy|-142|0", "18|Prodej|1000|0", "20|Nákup|0|500"}));
}

// By date the rows run 5, 10, 12 and 15 March. By column BB0001 comes first because its column is
// empty, followed by 01, 18 and 20. The closing operations belong to neither listing.
TEST_F(MoneyJournalTest, ListingsOrderByDateOrByColumnAndKind) {
    ASSERT_TRUE(Spust(&DenikPodleData, QStringLiteral("quDenik")));
    EXPECT_EQ(Radky(info.DataSet, {"Doklad"}), (QStringList{"P0001", "BA0001", "BB0001", "P0002"}));
    EXPECT_EQ(info.Selection, QStringLiteral("Všechny záznamy"));
    ASSERT_TRUE(Spust(&DenikPodleSloupcu, QStringLiteral("quDenik")));
    EXPECT_EQ(Radky(info.DataSet, {"Doklad", "Sloupec"}),
              (QStringList{"BB0001|", "P0002|01", "P0001|18", "BA0001|20"}));
}

// Only the rows whose document is in none of the primary agendas; double entry also looks at
// the receivables and payables.
TEST_F(MoneyJournalTest, RowsWithoutTheirPrimaryDocument) {
    // Gives P0001 a cash document and BA0001 a bank document, which leaves BB0001 and P0002 as the
    // rows to be reported.
    ZapisC("CPOKL.DB", {{{"DoklRada", "P"}, {"DoklCislo", "0001"}}});
    ZapisC("CBANKAP.DB", {{{"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Klic", 3}}});
    ASSERT_TRUE(Spust(&DenikBezPrvotnichDokladu, QStringLiteral("quBezDokladu")));
    EXPECT_EQ(Radky(info.DataSet, {"Doklad", "Chyba"}),
              (QStringList{"BB0001|Doklad neexistuje v prvotní evidenci",
                           "P0002|Doklad neexistuje v prvotní evidenci"}));
}

// Every row is checked; the journal gets back its filter and current row.
TEST_F(MoneyJournalTest, RecordCheckListsWarningsAndLeavesTheJournalAsItWas) {
    // The only row with a zero amount, and so the only one that may draw a warning.
    ZapisC("CDENIK.DB", {{{"DoklRada", "P"},
                          {"DoklCislo", "0003"},
                          {"Klic", 99},
                          {"Doklad", "P0003"},
                          {"Agenda", "P"},
                          {"SmerPlatby", "P"},
                          {"KdyUcPripad", D(3, 20)},
                          {"Celkem", 0.0}}});
    // The filter hides the new row with its 0 as well as P0002 with 121. The check must still
    // report P0003, which shows that it looks past the filter.
    c->taDenik->SetFilter(QStringLiteral("Celkem > 200"));
    c->taDenik->SetFiltered(true);
    c->taDenik->First();
    // Steps off the first row, so that a check which merely returned to the start of the journal
    // would be noticed.
    c->taDenik->Next();
    const QString doklad = c->taDenik->FieldByName(QStringLiteral("Doklad"))->AsString();
    ASSERT_TRUE(Spust(&KontrolaDeniku, QStringLiteral("quKontrola")));
    const QStringList chyby = Radky(info.DataSet, {"Doklad", "TypChyby", "Chyba"});
    EXPECT_TRUE(chyby.contains(QStringLiteral("P0003|V|Nulová častka."))) << chyby.join(u'\n').toStdString();
    // Other rows may bring messages of another type, but a V message on any row except P0003 fails
    // the test.
    for (const QString &chyba : chyby)
        EXPECT_TRUE(chyba.startsWith(QStringLiteral("P0003|")) || !chyba.contains(QStringLiteral("|V|")))
            << chyba.toStdString();
    EXPECT_TRUE(c->taDenik->Filtered());
    EXPECT_EQ(c->taDenik->FieldByName(QStringLiteral("Doklad"))->AsString(), doklad);
}

} // namespace

// The gaps in the numbers of the series the user picks among those of the cash desk, the bank
// and the internal documents; no pick, no report.
TEST_F(MoneyJournalTest, GapsInTheNumbersOfAChosenSeries) {
    // Together with 0001 and 0002 from SetUp the series P now holds 1, 2, 4 and 7. The gaps are
    // therefore 3, shown as a single number, and 5 to 6, shown as a range.
    ZapisC("CDENIK.DB", {{{"DoklRada", "P"}, {"DoklCislo", "0004"}, {"Klic", 20}, {"Doklad", "P0004"}},
                         {{"DoklRada", "P"}, {"DoklCislo", "0007"}, {"Klic", 21}, {"Doklad", "P0007"}}});
    volba = QStringLiteral("P");
    ASSERT_TRUE(Spust(&MezeryVCislechDeniku, QStringLiteral("quMezery")));
    // volby holds the series that were offered and volba the one the test picks, so this checks
    // the choice list itself.
    EXPECT_EQ(volby, (QStringList{"ID - ", "P - "}));
    EXPECT_EQ(Radky(info.DataSet, {"Doklad", "Cislo", "Rozmezi", "Msg"}),
              (QStringList{"0|0|3|... chybí", "0|0|5 až 6|... chybí"}));
    EXPECT_EQ(info.Selection, QStringLiteral("Všechny záznamy\r\nDokladová řada P "));
    // With nothing picked the routine returns false, which is an ordinary outcome and not an
    // exception.
    volba.clear();
    EXPECT_FALSE(Spust(&MezeryVCislechDeniku, QStringLiteral("quMezery")));
}

// The shipped definitions of the money journal by columns and of the money state, previewed
// through the report run for a period: their pages, written as PDF, read back.
using MoneyJournalPreviewTest = MoneyJournalTest;

TEST_F(MoneyJournalPreviewTest, ShippedMoneyJournalAndMoneyStatePreviewThePeriod) {
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    HlavniUcet("BA");
    PlatceDPH(true);
    // The period starts on 10 March, so P0001 of 5 March must not show up. The money state then
    // has only 121,00 in cash, and 1 331,00, the sum with P0001, is listed among the texts that
    // must be absent. The expense of 550,00 still contains the closing operation: 500 + 50.
    const struct {
        const char *nazev;
        qint32 typ;
        const char *jednotka;
        std::vector<const char *> texty;
        std::vector<const char *> chybi;
    } cases[] = {
        {"Peněžní deník po skupinách",
         2414,
         "H",
         {"Peněžní deník", "Období 10.3.2024 až 31.3.2024", "Hotovost", "Hlavní účet", "Ostatní účty",
          "Novák", "BB0001", "UZ0001", "-142,00", "Celkem", "500,00", "Sk."},
         {"P0001", "Alfa s.r.o.", "Pokladna", "Sl."}},
        {"Stav peněz",
         2415,
         "H",
         {"Stav peněz", "Peníze v hotovosti", "Peníze na bankovních účtech", "Zisk", "Nákup", "121,00",
          "550,00"},
         {"1 331,00"}},
        {"Peněžní deník se sloupci 9 až 30",
         2401,
         "J",
         {"Pokl. příjem", "Banka výdaj", "Sl. 20", "Sl. 30", "-142,00", "21,00", "550,00", "BB0001"},
         {"P0001"}},
        {"Peněžní deník se sloupci 5 až 42",
         2410,
         "J",
         {"Hl. úč. V", "Ost. úč. P", "Nezd. V", "Sl. 42", "500,00", "300,00", "UZ0001"},
         {"P0001"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        // Set before the definition is looked up and run, so that both happen under the unit kind
        // of this case.
        typ = QLatin1String(c.jednotka);
        TReportRec &rec = Shipped("Denik", c.nazev);
        EXPECT_EQ(rec.ReportType(), c.typ);
        EXPECT_TRUE(rec.IsListed());
        RunReport(rec, {0, QString(), 1, QStringLiteral("10.3.2024"), QStringLiteral("31.3.2024"), 0});
        ASSERT_FALSE(m_previews->shown.empty());
        OcekavejTexty(c.texty, c.chybi);
    }
    // The runs must not leave any template files behind.
    EXPECT_EQ(LeftTemplates(), QStringList());
}
