// The overviews by posting kind over a household's journal: rows of an unknown or empty kind form
// one group, the opening-balance kind and (without double-entry books) transit columns stay out of
// the income and expense overviews, and the direction groups only without double-entry books.

#include "ReportDataFixture.h"

#include "reportdata/KindOverviews.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"

namespace {

// Runs the kind overviews against six journal rows and compares the result, row by row, as text.
// SetUp writes the kinds, columns and journal anew for each test with H as the unit kind; a test
// may then change typ, but has to do so before Spust runs the routine and leaves its result in
// info. Rows are read back from info.DataSet or, where a report yields two datasets, from the
// global data module by object name. The amounts help to tell which rows were summed: 27 can only
// be 20 plus 7.
class KindOverviewsTest : public ReportDataTest {
protected:
    void SetUp() override {
        typ = QStringLiteral("H");
        ReportDataTest::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so without this check the
        // tables below would be written into a unit that may not exist.
        if (HasFatalFailure())
            return;
        TTable firma;
        firma.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        firma.SetTableName(QStringLiteral("LFIRMA.DB"));
        firma.Open();
        firma.Edit();
        // Names PS as the opening-balance kind; the routines ending in BezPS are expected to drop
        // document 0004 with its 1000 because of it.
        firma.FieldByName(QStringLiteral("DruhPS"))->SetAsString(QStringLiteral("PS"));
        firma.Post();
        ZapisL("LDRUHY.DB", {{{"Druh", "PR"}, {"Nazev", "Prodej"}, {"Rozpocet", 1000.0}},
                             {{"Druh", "NA"}, {"Nazev", "Nákup"}, {"Rozpocet", 500.0}},
                             {{"Druh", "PS"}, {"Nazev", "Počáteční stav"}, {"Rozpocet", 0.0}}});
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Příjmy"}, {"Typ", "P"}},
                               {{"Sloupec", "02"}, {"Nazev", "Výdaje"}, {"Typ", "V"}},
                               {{"Sloupec", "99"}, {"Nazev", "Převody"}, {"Typ", "X"}}});
        int klic = 0;
        const auto radek = [&klic](const char *cislo, int den, const char *smer, const char *druh,
                                   const char *sloupec, double celkem) {
            return RadekDeniku(++klic, cislo, den, smer, druh, sloupec, celkem);
        };
        // ZZ is missing from the kinds above, so 0006 stands for an unknown kind and 0005 for an
        // empty one. Column 99 has type X, neither income nor expense.
        ZapisC("CDENIK.DB", {radek("0001", 1, "P", "PR", "01", 100), radek("0002", 1, "P", "PR", "01", 50),
                             radek("0003", 2, "V", "NA", "02", 30), radek("0004", 2, "P", "PS", "01", 1000),
                             radek("0005", 3, "V", "", "02", 20), radek("0006", 3, "P", "ZZ", "99", 7)});
    }

    // Searches by object name and returns null when no such dataset exists, so callers check the
    // result before reading it.
    static TDataSet *Globalni(const char *nazev) {
        return SystemApp().DataModules().dmG()->findChild<TDataSet *>(QLatin1String(nazev));
    }
};

TEST_F(KindOverviewsTest, OverviewsByKind) {
    // With direction and column type in the grouping, the two rows without a known kind stay apart
    // as 20 (V) and 7 (X). The totals without the opening kind drop both, so the same rows merge
    // into 20 + 7 = 27.
    const struct {
        const char *nazev;
        TReportProc routine;
        QStringList pole;
        QStringList radky;
    } cases[] = {
        {"totals with budget and direction",
         &PrehledDruhu,
         {"Typ", "SmerPlatby", "Druh", "Nazev", "Rozpocet", "Celkem"},
         {"P|P|PR|Prodej|1000|150", "P|P|PS|Počáteční stav|0|1000", "V|V||||20", "V|V|NA|Nákup|500|30",
          "X|P||||7"}},
        {"by day", &VyvojDruhu, {"Druh", "Celkem"}, {"PR|150", "PS|1000", "|20", "NA|30", "|7"}},
        {"by column",
         &DruhyPodleSloupcu,
         {"Sloupec", "NazevSloupce", "Druh"},
         {"01|Příjmy|PR", "01|Příjmy|PS", "02|Výdaje|", "02|Výdaje|NA", "99|Převody|"}},
        {"rows", &DenikPodleDruhu, {"Doklad"}, {"P0001", "P0002", "P0004", "P0005", "P0003", "P0006"}},
        {"totals without the opening kind",
         &PrehledDruhuBezPS,
         {"Druh", "Nazev", "Celkem"},
         {"||27", "NA|Nákup|30", "PR|Prodej|150"}},
        {"by day without the opening kind", &VyvojDruhuBezPS, {"Druh", "Celkem"}, {"PR|150", "NA|30", "|27"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        ASSERT_TRUE(Spust(c.routine, QStringLiteral("quDruhy")));
        EXPECT_EQ(Radky(info.DataSet, c.pole), c.radky);
    }
}

TEST_F(KindOverviewsTest, IncomeAndExpensesApart) {
    const struct {
        const char *nazev;
        const char *jednotka;
        TReportProc routine;
        const char *prijmy;
        const char *vydaje;
        // Tells which of the two datasets the report also hands over as info.DataSet: expenses for
        // the totals, income for the development by day.
        bool hlavniVydaje;
        QStringList radkyPrijmu;
        QStringList radkyVydaju;
    } cases[] = {
        {"totals",
         "H",
         &PrehledDruhuPrijmyVydaje,
         "DruhyPrehlPVDPrijmy",
         "DruhyPrehlPVDVydaje",
         true,
         {"PR|150"},
         {"|20", "NA|30"}},
        {"by day",
         "H",
         &VyvojDruhuPrijmyVydaje,
         "DruhyVyvojPVDPrijmy",
         "DruhyVyvojPVDVydaje",
         false,
         {"PR|150"},
         {"NA|30", "|20"}},
        // double-entry books keep the transit column
        {"totals, double entry",
         "P",
         &PrehledDruhuPrijmyVydaje,
         "DruhyPrehlPVDPrijmy",
         "DruhyPrehlPVDVydaje",
         true,
         {"|7", "PR|150"},
         {"|20", "NA|30"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        typ = QLatin1String(c.jednotka);
        ASSERT_TRUE(Spust(c.routine, QStringLiteral("quDruhy")));
        TDataSet *prijmy = Globalni(c.prijmy);
        TDataSet *vydaje = Globalni(c.vydaje);
        // Stops the test here, because the comparisons below would read through a null pointer.
        ASSERT_TRUE(prijmy && vydaje);
        EXPECT_EQ(info.DataSet, c.hlavniVydaje ? vydaje : prijmy);
        EXPECT_EQ(Radky(prijmy, {"Druh", "Celkem"}), c.radkyPrijmu);
        EXPECT_EQ(Radky(vydaje, {"Druh", "Celkem"}), c.radkyVydaju);
        run.EndRun();
    }
}

TEST_F(KindOverviewsTest, DoubleEntryGroupsWithoutDirection) {
    // SetUp has already run with H; the change still counts because it comes before Spust.
    typ = QStringLiteral("P");
    ASSERT_TRUE(Spust(&PrehledDruhu, QStringLiteral("quDruhy")));
    // FindField answers null for a missing field, where FieldByName would raise an exception.
    EXPECT_FALSE(info.DataSet->FindField(QStringLiteral("SmerPlatby")));
    EXPECT_EQ(Radky(info.DataSet, {"Typ", "Druh", "Celkem"}),
              (QStringList{"P|PR|150", "P|PS|1000", "V||20", "V|NA|30", "X||7"}));
}

} // namespace
