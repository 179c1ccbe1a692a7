// The listings over the journal and the agendas: all primary documents in one list, the income
// and expense rows, and the development of income and expenses by month and by day, in a household
// (transit columns and the opening-balance kind left out) and in a firm with double-entry books.

#include "ReportDataFixture.h"

#include "reportdata/JournalListings.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"

namespace {

// Checks listings that read two different sources: the journal written by Denik and the agenda
// files that the last test fills itself. Denik is therefore called by the tests that need it and
// not by SetUp. The unit starts as a household, and tests set typ to P to see what double-entry
// books add. Results are compared as text, through Radky or, where dates matter, through Dny.
class JournalListingsTest : public ReportDataTest {
protected:
    void SetUp() override {
        typ = QStringLiteral("H");
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        TTable firma;
        firma.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        firma.SetTableName(QStringLiteral("LFIRMA.DB"));
        firma.Open();
        // Edit works on the record that Open leaves current, and the new value reaches the file
        // with Post; without it the reports would not know which kind marks the opening balance.
        firma.Edit();
        firma.FieldByName(QStringLiteral("DruhPS"))->SetAsString(QStringLiteral("PS"));
        firma.Post();
    }

    void Denik() {
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Příjmy"}, {"Typ", "P"}},
                               {{"Sloupec", "99"}, {"Nazev", "Převody"}, {"Typ", "X"}}});
        int klic = 0;
        // All rows share series P, so the number alone makes up the document name: "0001" becomes
        // P0001.
        const auto radek = [&klic](const char *cislo, QVariant den, const char *smer, const char *sloupec,
                                   const char *druh, double celkem) {
            return TPole{{"DoklRada", "P"},    {"DoklCislo", cislo},
                         {"Klic", ++klic},     {"Doklad", QStringLiteral("P") + QLatin1String(cislo)},
                         {"Agenda", "P"},      {"SmerPlatby", smer},
                         {"KdyUcPripad", den}, {"Sloupec", sloupec},
                         {"Druh", druh},       {"Celkem", celkem}};
        };
        const auto den = [](int y, int m, int d) { return QVariant(QDate(y, m, d)); };
        // The dates span two years on purpose: February 2002 is earlier than January 2003 but has
        // the higher month number, which separates ordering by text from ordering by date.
        ZapisC("CDENIK.DB", {radek("0001", den(2002, 2, 10), "P", "01", "", 100),
                             radek("0002", den(2002, 2, 20), "V", "01", "", 30),
                             radek("0003", den(2003, 1, 5), "P", "01", "", 50),
                             // no accounting date: only the development by day counts it
                             radek("0004", QVariant(), "P", "01", "", 999),
                             // neither income nor expense
                             radek("0005", den(2003, 1, 6), "", "01", "", 70),
                             radek("0006", den(2003, 1, 7), "P", "99", "", 500),
                             radek("0007", den(2002, 2, 1), "P", "01", "PS", 1000)});
    }

    // Per row the date (ISO, "-" for none) and the amounts.
    static QStringList Dny(TDataSet *d) {
        QStringList rows;
        // First rewinds the dataset, so the result does not depend on where the cursor was left.
        for (d->First(); !d->Eof(); d->Next()) {
            const TField *kdy = d->FieldByName(QStringLiteral("KdyUcPripad"));
            // The null test comes first so that a missing date gives "-" and not some converted
            // date.
            rows << (kdy->IsNull() ? QStringLiteral("-") : kdy->AsDateTime().toDate().toString(Qt::ISODate)) +
                        u'|' + QString::number(d->FieldByName(QStringLiteral("Celkem"))->AsFloat());
        }
        return rows;
    }
};

TEST_F(JournalListingsTest, DevelopmentByMonthAndByDay) {
    Denik();
    const QStringList mesice{"MesRok", "CelkemPrijem", "CelkemVydej"};
    // Ordered as text the month decides before the year.
    ASSERT_TRUE(Spust(&VyvojPrijmuAVydajuMesice, QStringLiteral("quVyvoj")));
    // February 2002 keeps 100 of income and 30 of expense, as the opening 1000 of the same month
    // is left out. January 2003 keeps 50: the transit 500 and the 70 without a direction count on
    // neither side.
    EXPECT_EQ(Radky(info.DataSet, mesice), (QStringList{"01/2003|50|0", "02/2002|100|30"}));
    // Ordered by the month's first day.
    ASSERT_TRUE(Spust(&VyvojPrijmuAVydajuMesPrijmy, QStringLiteral("quVyvoj")));
    EXPECT_EQ(Radky(info.DataSet, mesice), (QStringList{"02/2002|100|30", "01/2003|50|0"}));
    // The dataset carries a name of its own here, not the source name passed to Spust.
    EXPECT_EQ(info.DataSet->objectName(), QStringLiteral("UcKnihaVyvojPrijmuAVydajuMesPrijmy"));

    ASSERT_TRUE(Spust(&VyvojPrijmuAVydajuDny, QStringLiteral("quVyvoj")));
    // The row without a date sorts first. The main dataset holds income, and the expenses are in a
    // second dataset of the global data module.
    EXPECT_EQ(Dny(info.DataSet), (QStringList{"-|999", "2002-02-10|100", "2003-01-05|50"}));
    auto *vydaje = SystemApp().DataModules().dmG()->findChild<TDataSet *>(
        QStringLiteral("UcKnihaVyvojPrijmuAVydajuDnyVydaje"));
    ASSERT_TRUE(vydaje);
    EXPECT_EQ(Dny(vydaje), QStringList{"2002-02-20|30"});
    EXPECT_TRUE(info.DataSetNames.contains(QStringLiteral("UcKnihaVyvojPrijmuAVydajuDnyVydaje")));
}

TEST_F(JournalListingsTest, IncomeAndExpenseRowsLeaveOutTransitAndOpeningOnlyWithoutDoubleEntry) {
    Denik();
    // Rows run by date with the undated P0004 in front. P0005 is listed although it has no
    // direction, so the listing does not filter on that. Double entry adds P0007, the opening row,
    // and P0006, the transit row.
    const struct {
        const char *jednotka;
        QStringList doklady;
    } cases[] = {
        {"H", {"P0004", "P0001", "P0002", "P0003", "P0005"}},
        {"P", {"P0004", "P0007", "P0001", "P0002", "P0003", "P0005", "P0006"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jednotka);
        typ = QLatin1String(c.jednotka);
        ASSERT_TRUE(Spust(&DenikPrijmuAVydaju, QStringLiteral("quDenik")));
        EXPECT_EQ(Radky(info.DataSet, {"Doklad"}), c.doklady);
    }
    // By column, kind and date, whatever the unit.
    ASSERT_TRUE(Spust(&DenikPodleSloupcuADruhu, QStringLiteral("quDenik")));
    // Column 01 comes first with the empty kind, then P0007 with kind PS although its date is
    // earlier than most, and column 99 closes the list.
    EXPECT_EQ(Radky(info.DataSet, {"Doklad"}),
              (QStringList{"P0004", "P0001", "P0002", "P0003", "P0005", "P0007", "P0006"}));
}

TEST_F(JournalListingsTest, AllPrimaryDocumentsOfTheAgendas) {
    // The two VAT amounts are added up in the listing: 10 + 5 = 15.
    ZapisC("CPOKL.DB", {{{"DoklRada", "P"},
                         {"DoklCislo", "0001"},
                         {"Doklad", "P0001"},
                         {"KdyUcPripad", D(3, 1)},
                         {"SmerPlatby", "P"},
                         {"CastkaVlastni", 100.0},
                         {"DPHz", 10.0},
                         {"DPHs", 5.0}}});
    ZapisC("CINTDOKL.DB", {{{"DoklRada", "ID"},
                            {"DoklCislo", "0001"},
                            {"Doklad", "ID0001"},
                            {"KdyUcPripad", D(3, 2)},
                            {"Castka", 200.0}}});
    // The bank document is split over two files. The header has the document name, the item has
    // the key, date and amount, and both share series and number; the listing joins them into
    // BA0001 with key 7 and 300.
    ZapisC("CBANKA.DB", {{{"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Doklad", "BA0001"}}});
    ZapisC("CBANKAP.DB", {{{"DoklRada", "BA"},
                           {"DoklCislo", "0001"},
                           {"Klic", 7},
                           {"KdyUcPripad", D(3, 3)},
                           {"Castka", 300.0}}});
    // This agenda names its document fields differently, DokladS instead of Doklad, and its amount
    // is in Celkem; the listing brings both under the common field names.
    ZapisC("CPZ.DB", {{{"DoklSRada", "FAV"},
                       {"DoklSCislo", "0001"},
                       {"DokladS", "FAV0001"},
                       {"KdyUcPripad", D(3, 4)},
                       {"Celkem", 400.0}}});
    // FAV0001 is expected for type P and not for the household. Documents without a key of their
    // own show 0, and VAT is empty outside the CPOKL.DB row. The list is ordered by document name,
    // not by date, since BA0001 of 3 March leads.
    const struct {
        const char *jednotka;
        QStringList radky;
    } cases[] = {
        {"H", {"BA0001|7|300|", "ID0001|0|200|", "P0001|0|100|15"}},
        {"P", {"BA0001|7|300|", "FAV0001|0|400|", "ID0001|0|200|", "P0001|0|100|15"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jednotka);
        typ = QLatin1String(c.jednotka);
        ASSERT_TRUE(Spust(&SeznamPrvotnichDokladu, QStringLiteral("quDoklady")));
        EXPECT_EQ(Radky(info.DataSet, {"Doklad", "Klic", "CastkaVlastni", "DPH"}), c.radky);
    }
}

} // namespace
