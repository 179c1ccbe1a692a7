// The overviews by money-journal column over a single-entry VAT payer (type J), a VAT payer of
// type C and a household that pays no VAT: net amounts with the VAT as rows of columns "18" and
// "25", the columns' budgets, rows without a column kept in one group, the opening-balance kind
// and transit columns left out of the income and expense overviews only, the pick of one column.

#include "ReportDataFixture.h"

#include "reportdata/ColumnOverviews.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"

namespace {

// Runs the column overviews over six journal rows of March 2024 while the tests switch the unit's
// type and its VAT status between runs. Both switches act on the next Spust, so the same journal
// yields net amounts with VAT rows, net amounts without them, or gross amounts. Results come back
// in info.DataSet; where income and expenses are split, the second dataset is fetched by name from
// the global data module through Globalni.
class ColumnOverviewsTest : public ReportDataTest {
protected:
    void SetUp() override {
        typ = QStringLiteral("J");
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        SetFirma("DruhPS", QStringLiteral("PS"));
        ZapisL("LDRUHY.DB", {{{"Druh", "PR"}, {"Nazev", "Prodej"}},
                             {{"Druh", "NA"}, {"Nazev", "Nákup"}},
                             {{"Druh", "PS"}, {"Nazev", "Počáteční stav"}}});
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Příjmy"}, {"Typ", "P"}, {"Rozpocet", 1000.0}},
                               {{"Sloupec", "02"}, {"Nazev", "Výdaje"}, {"Typ", "V"}, {"Rozpocet", 500.0}},
                               {{"Sloupec", "18"}, {"Nazev", "DPH na výstupu"}, {"Typ", "P"}},
                               {{"Sloupec", "25"}, {"Nazev", "DPH na vstupu"}, {"Typ", "V"}},
                               {{"Sloupec", "99"}, {"Nazev", "Převody"}, {"Typ", "X"}}});
        int klic = 0;
        const auto radek = [&klic](const char *cislo, int den, const char *smer, const char *druh,
                                   const char *sloupec, double celkem, QVariant dph) {
            // RadekDeniku supplies the common journal fields and Spoj adds DPH, which can be an
            // empty value as well as zero; the daily totals tell the two apart.
            return Spoj(RadekDeniku(++klic, cislo, den, smer, druh, sloupec, celkem), {{"DPH", dph}});
        };
        // Each row covers a case. 0001 and 0003 carry VAT, 0002 has none, 0004 is of the opening
        // kind with a zero VAT, 0005 has neither kind nor column, and 0006 sits in the transit
        // column 99 with a kind missing from LDRUHY.DB.
        ZapisC("CDENIK.DB",
               {radek("0001", 1, "P", "PR", "01", 121, 21.0), radek("0002", 1, "P", "PR", "01", 50, {}),
                radek("0003", 2, "V", "NA", "02", 242, 42.0), radek("0004", 2, "P", "PS", "01", 1000, 0.0),
                radek("0005", 3, "V", "", "", 20, {}), radek("0006", 3, "P", "ZZ", "99", 7, {})});
    }

    static TDataSet *Globalni(const char *nazev) {
        // The search goes by object name and gives null when no such dataset exists, so callers
        // check the result first.
        return SystemApp().DataModules().dmG()->findChild<TDataSet *>(QLatin1String(nazev));
    }
};

TEST_F(ColumnOverviewsTest, RowsAndDailyTotalsByColumn) {
    // In the rows of type J, P0001 splits into 121 - 21 = 100 in column 01 and 21 in column 18. OP
    // or OV follows the direction of payment, so transit row P0006 gets an OP row too, with 0. A
    // VAT row keeps the budget of the row's own column: 1000 for P0001, nothing for P0006. The
    // daily totals stay gross instead: 1 March gives 121 + 50 = 171 with the VAT of 21 beside it,
    // and a day without any VAT value stays empty for the payer but shows 0 for the unit that pays
    // no VAT.
    const struct {
        const char *nazev;
        const char *jednotka;
        bool platce;
        TReportProc routine;
        QStringList pole;
        QStringList radky;
    } cases[] = {
        {"rows, VAT payer of type J",
         "J",
         true,
         &SloupceDenik,
         {"Typ", "Sloupec", "Nazev", "Rozpocet", "SmerPlatby", "Celkem", "Doklad"},
         {"||||V|20|P0005", "OP|18|DPH na výstupu|1000|P|21|P0001", "OP|18|DPH na výstupu|1000|P|0|P0002",
          "OP|18|DPH na výstupu|1000|P|0|P0004", "OP|18|DPH na výstupu||P|0|P0006",
          "OV|25|DPH na vstupu|500|V|42|P0003", "OV|25|DPH na vstupu||V|0|P0005",
          "P|01|Příjmy|1000|P|100|P0001", "P|01|Příjmy|1000|P|50|P0002", "P|01|Příjmy|1000|P|1000|P0004",
          "V|02|Výdaje|500|V|200|P0003", "X|99|Převody||P|7|P0006"}},
        {"rows, VAT payer of type C: no VAT rows",
         "C",
         true,
         &SloupceDenik,
         {"Typ", "Sloupec", "Celkem", "Doklad"},
         {"||20|P0005", "P|01|100|P0001", "P|01|50|P0002", "P|01|1000|P0004", "V|02|200|P0003",
          "X|99|7|P0006"}},
        {"rows, no VAT payer: gross amounts",
         "H",
         false,
         &SloupceDenik,
         {"Typ", "Sloupec", "Celkem", "Doklad"},
         {"||20|P0005", "P|01|121|P0001", "P|01|50|P0002", "P|01|1000|P0004", "V|02|242|P0003",
          "X|99|7|P0006"}},
        {"by day, VAT payer of type J",
         "J",
         true,
         &SloupceVyvoj,
         {"Typ", "Sloupec", "Nazev", "SmerPlatby", "KdyUcPripad", "Celkem", "DPH"},
         {"|||V|3.3.2024|20|", "OP|18|DPH na výstupu|P|1.3.2024|0|21", "OP|18|DPH na výstupu|P|2.3.2024|0|0",
          "OP|18|DPH na výstupu|P|3.3.2024|0|", "OV|25|DPH na vstupu|V|2.3.2024|0|42",
          "OV|25|DPH na vstupu|V|3.3.2024|0|", "P|01|Příjmy|P|1.3.2024|171|21",
          "P|01|Příjmy|P|2.3.2024|1000|0", "V|02|Výdaje|V|2.3.2024|242|42", "X|99|Převody|P|3.3.2024|7|"}},
        {"by day, no VAT payer",
         "H",
         false,
         &SloupceVyvoj,
         {"Typ", "Sloupec", "KdyUcPripad", "Celkem", "DPH"},
         {"||3.3.2024|20|0", "P|01|1.3.2024|171|0", "P|01|2.3.2024|1000|0", "V|02|2.3.2024|242|0",
          "X|99|3.3.2024|7|0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        // Type and VAT status are set for each case, since the values of the case before would
        // otherwise still hold.
        typ = QLatin1String(c.jednotka);
        PlatceDPH(c.platce);
        ASSERT_TRUE(Spust(c.routine, QStringLiteral("quSloupce")));
        // The order of the rows is checked too: they follow the column type as text, with the row
        // without a column first, then OP, OV, P, V and X.
        EXPECT_EQ(Radky(info.DataSet, c.pole), c.radky);
        EXPECT_EQ(info.DataSet->objectName(), QStringLiteral("quSloupce"));
        EXPECT_EQ(AuxDataSource().DataSet(), info.DataSet);
        run.EndRun();
    }
}

TEST_F(ColumnOverviewsTest, IncomeAndExpensesApart) {
    // The opening 1000 and the transit 7 are missing from the income side, so column 01 gives 100
    // + 50 = 150 net or 121 + 50 = 171 gross. The expense of 20 without a column stays in. By day
    // the amounts are gross and no VAT rows appear, even for a VAT payer.
    const struct {
        const char *nazev;
        const char *jednotka;
        bool platce;
        TReportProc routine;
        const char *prijmy;
        const char *vydaje;
        QStringList pole;
        QStringList radkyPrijmu;
        QStringList radkyVydaju;
    } cases[] = {
        {"totals, VAT payer of type J",
         "J",
         true,
         &SloupcePrijmyVydaje,
         "SloupcePrehlPVSPrijem",
         "SloupcePrehlPVSVydaje",
         {"Sloupec", "Nazev", "SUM OF Celkem"},
         {"01|Příjmy|150", "18|DPH na výstupu|21"},
         {"||20", "02|Výdaje|200", "25|DPH na vstupu|42"}},
        // every VAT payer gets the VAT rows; column "18" has no caption outside type J
        {"totals, VAT payer of type C",
         "C",
         true,
         &SloupcePrijmyVydaje,
         "SloupcePrehlPVSPrijem",
         "SloupcePrehlPVSVydaje",
         {"Sloupec", "Nazev", "SUM OF Celkem"},
         {"01|Příjmy|150", "18||21"},
         {"||20", "02|Výdaje|200", "25|DPH na vstupu|42"}},
        {"totals, no VAT payer",
         "H",
         false,
         &SloupcePrijmyVydaje,
         "SloupcePrehlPVSPrijem",
         "SloupcePrehlPVSVydaje",
         {"Sloupec", "Nazev", "SUM OF Celkem"},
         {"01|Příjmy|171"},
         {"||20", "02|Výdaje|242"}},
        {"by day",
         "J",
         true,
         &SloupceVyvojPrijmyVydaje,
         "SloupceVyvojPVDenPrijmy",
         "SloupceVyvojPVDenVydaje",
         {"KdyUcPripad", "Celkem"},
         {"1.3.2024|171"},
         {"2.3.2024|242", "3.3.2024|20"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        typ = QLatin1String(c.jednotka);
        PlatceDPH(c.platce);
        ASSERT_TRUE(Spust(c.routine, QStringLiteral("quSloupce")));
        TDataSet *prijmy = Globalni(c.prijmy);
        TDataSet *vydaje = Globalni(c.vydaje);
        // A missing dataset must stop the test here, because Radky would otherwise work on a null
        // pointer.
        ASSERT_TRUE(prijmy && vydaje);
        // Two datasets are made but info holds one, and that is the expense side.
        EXPECT_EQ(info.DataSet, vydaje);
        EXPECT_EQ(Radky(prijmy, c.pole), c.radkyPrijmu);
        EXPECT_EQ(Radky(vydaje, c.pole), c.radkyVydaju);
        run.EndRun();
    }
}

TEST_F(ColumnOverviewsTest, ChosenColumnByKind) {
    PlatceDPH(true);
    // volba stands in for the user's pick of a column, and volby holds the choices that were
    // offered, each as code and name.
    volba = QStringLiteral("01");
    ASSERT_TRUE(Spust(&SloupecPodleDruhu, QStringLiteral("quSloupec")));
    EXPECT_EQ(info.DataSet, Globalni("quSloupec"));
    // The opening kind is kept here as a group of its own with 1000, while kind PR sums the net
    // amounts 100 + 50.
    EXPECT_EQ(Radky(info.DataSet, {"Sloupec", "Druh", "NazevDruhu", "SmerPlatby", "Celkem"}),
              (QStringList{"01|PR|Prodej|P|150", "01|PS|Počáteční stav|P|1000"}));
    EXPECT_TRUE(volby.contains(QStringLiteral("25 - DPH na vstupu")));
    run.EndRun();
    // With no column picked the routine has nothing to report on and must return false.
    volba.clear();
    EXPECT_FALSE(Spust(&SloupecPodleDruhu, QStringLiteral("quSloupec")));
}

// The period restricts the rows; a stop while the copy of the journal is prepared gives no report.
TEST_F(ColumnOverviewsTest, PeriodAndStop) {
    PlatceDPH(false);
    ASSERT_TRUE(Spust(&SloupceDenik, QStringLiteral("quSloupce"), TDateTime::fromDate(QDate(2024, 3, 2)),
                      TDateTime::fromDate(QDate(2024, 3, 2))));
    // Both ends of the period count, so a single day still finds its two rows. P0004 comes before
    // P0003 because column type P sorts ahead of V.
    EXPECT_EQ(Radky(info.DataSet, {"Doklad"}), (QStringList{"P0004", "P0003"}));
    run.EndRun();
    stornoAt = 1;
    stornoWindow = 2;
    // The answer to the message box has to be queued before the run, as the box comes up during
    // it.
    m_boxes.push(IDOK);
    EXPECT_FALSE(Spust(&SloupceDenik, QStringLiteral("quSloupce")));
    // Exactly one message is expected; a second one would make the lists differ.
    EXPECT_EQ(m_boxes.texts(), QStringList{"Byla přerušena příprava dat"});
}

} // namespace
