// The chart of accounts with the states of the period over a small double-entry unit: the
// balance-sheet accounts with the type of their synthetic account, the opening entries alone for
// the opening-balance source, the profit-and-loss accounts with a tiny amount kept and zero
// accounts left out, and a cancelled recalculation.

#include "ReportDataFixture.h"

#include "reportdata/ChartBalances.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"

namespace {

// Writes a chart of eight accounts and five journal entries for each test, runs the balance
// routines over February and March 2024 and compares the dataset they leave in info. An entry
// dated before 1 February counts as opening state and one inside the period as turnover, while the
// entry of kind PS is opening state even though it falls on the period's first day. Obdobi fixes
// the period and hands the source name to Spust; the tests read info before they end the run.
class ChartBalancesTest : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the writes
        // below have to be skipped here.
        if (HasFatalFailure())
            return;
        SetFirma("DruhPS", QStringLiteral("PS"));
        // The analytic account's own type differs from its synthetic account's.
        ZapisL("LROZVRH.DB",
               {Ucet("211", "Pokladna", "A"), Ucet("211100", "Pokladna Kč", "P"),
                Ucet("311", "Odběratelé", "A"), Ucet("321", "Dodavatelé", "P"), Ucet("501", "Spotřeba", "N"),
                Ucet("602", "Tržby", "V"), Ucet("604", "Tržby za zboží", "V"),
                Ucet("701", "Počáteční účet rozvažný", "P")});
        int klic = 0;
        // Klic goes up with each call, and a braced list is evaluated left to right, so the
        // entries below get 1 to 5 in the order written.
        const auto radek = [&klic](const char *rada, QVariant den, const char *druh, const char *md,
                                   const char *d, double celkem) {
            return TPole{{"DoklRada", rada}, {"DoklCislo", "1"},   {"Klic", ++klic},
                         {"Doklad", rada},   {"KdyUcPripad", den}, {"Druh", druh},
                         {"UcetMD", md},     {"UcetD", d},         {"Celkem", celkem}};
        };
        // The January entry gives 501 its PSMD of 30 and 211100 its PSD of 30. Account 321 has no
        // entry, which is why no expected row names it.
        ZapisC("CDENIK.DB",
               {radek("PS", D(2, 1), "PS", "211100", "701", 1000),
                radek("J", D(1, 15), "", "501", "211100", 30), radek("FV", D(2, 10), "", "311", "602", 500),
                radek("BV", D(3, 5), "", "211100", "311", 500),
                radek("T", D(3, 10), "", "604", "701", 0.01)});
    }
    bool Obdobi(TReportProc routine, const char *zdroj) {
        return Spust(routine, QLatin1String(zdroj), TDateTime::fromDate(QDate(2024, 2, 1)),
                     TDateTime::fromDate(QDate(2024, 3, 31)));
    }
};

TEST_F(ChartBalancesTest, AccountsWithTheStatesOfThePeriod) {
    const struct {
        const char *nazev;
        TReportProc routine;
        const char *zdroj;
        QStringList pole;
        QStringList radky;
        bool globalni;
    } cases[] = {
        {"balance-sheet accounts",
         &RozvrhRozvaha,
         "quRozvaha",
         {"Ucet", "SU", "TypUctu", "PSMD", "PSD", "ObratMD", "ObratD"},
         {"211|211|A|1000|30|500|0", "211100|211|A|1000|30|500|0", "311|311|A|0|0|500|500",
          "701|701|P|0|1000|0|0.01"},
         false},
        {"balance-sheet accounts from the opening entries",
         &RozvrhRozvaha,
         "RozvrhRozvahaPS",
         {"Ucet", "SU", "TypUctu", "PSMD", "PSD", "ObratMD", "ObratD"},
         {"211|211|A|1000|0|0|0", "211100|211|A|1000|0|0|0", "701|701|P|0|1000|0|0"},
         false},
        {"result accounts",
         &RozvrhVysledovka,
         "RozvrhVysl",
         {"Ucet", "TypUctu", "PSMD", "PSD", "ObratMD", "ObratD"},
         {"501|N|30|0|0|0", "602|V|0|0|0|500", "604|V|0|0|0.01|0"},
         false},
        {"result accounts held by the global data module",
         &RozvrhVysledovkaGlobalni,
         "quVysledovka",
         {"Ucet", "TypUctu", "PSMD", "PSD", "ObratMD", "ObratD"},
         {"501|N|30|0|0|0", "602|V|0|0|0|500", "604|V|0|0|0.01|0"},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        ASSERT_TRUE(Obdobi(c.routine, c.zdroj));
        // Account 211 has no entry of its own and repeats the sums of 211100: 1000 opening debit,
        // 30 opening credit, 500 turnover.
        EXPECT_EQ(Radky(info.DataSet, c.pole), c.radky);
        EXPECT_EQ(info.DataSet->objectName(), QLatin1String(c.zdroj));
        // Only the last case expects the global data module to be the parent; the other datasets
        // must belong elsewhere.
        EXPECT_EQ(info.DataSet->parent() == SystemApp().DataModules().dmG(), c.globalni);
        EXPECT_EQ(AuxDataSource().DataSet(), info.DataSet);
        run.EndRun();
    }
}

TEST_F(ChartBalancesTest, OpeningEntriesCaptionAndRangeCaption) {
    ASSERT_TRUE(Obdobi(&RozvrhRozvaha, "RozvrhRozvahaPS"));
    // The opening entries are captioned with the start of the period alone, so the end, 31 March,
    // must not appear.
    EXPECT_EQ(info.Selection, QStringLiteral("Všechny záznamy\r\nk 1.2.2024"));

    run.EndRun();
    run.BeginRun();
    run.SourceName = QStringLiteral("quVysledovka");
    // This run bypasses Obdobi because the range fields must be set by hand; a fresh info keeps
    // the previous caption and dataset out.
    info = TrppInfo();
    info.Report = &run;
    info.DatumOd = TDateTime::fromDate(QDate(2024, 2, 1));
    info.DatumDo = TDateTime::fromDate(QDate(2024, 3, 31));
    info.RangeKind = 1;
    info.RangeSql = QStringLiteral("(Ucet = '602')");
    info.RangeFilter = QStringLiteral("Ucet='602'");
    info.Selection = QStringLiteral("Aktuální záznam");
    ASSERT_TRUE(RozvrhVysledovka(info));
    // The caption gets the filter text, not the SQL condition with its brackets.
    EXPECT_EQ(info.Selection, QStringLiteral("Aktuální záznam Ucet='602'"));
}

TEST_F(ChartBalancesTest, CancelledRecalculationGivesNoReport) {
    cancelStates = true;
    for (TReportProc routine : {&RozvrhRozvaha, &RozvrhVysledovka, &RozvrhVysledovkaGlobalni}) {
        EXPECT_FALSE(Obdobi(routine, "quRozvrh"));
        run.EndRun();
    }
}

} // namespace
