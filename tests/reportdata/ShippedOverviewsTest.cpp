// The shipped definitions of the overview by cost centre, the journal by columns, the chart of
// accounts with its states and the VAT records entered twice, previewed through the report run for
// a period: their pages, written as PDF, read back.

#include "ReportDataFixture.h"

#include "lib/LibReportFunctions.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportOutput.h"

namespace {

// Builds one small set of books and runs five report definitions over it, so that a wrong period,
// account type or VAT setting shows in the printed text. SetUp writes the code lists, the journal
// and the cash documents. The test then takes each case in turn: it sets the unit type and VAT
// status, fetches the definition, runs it and compares the texts. The cases share the data and the
// list of previews, which grows with every run.
class ShippedOverviewsTest : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that call; without this check the
        // writes below would go on over a half-built fixture.
        if (HasFatalFailure())
            return;
        SetFirma("DruhPS", QStringLiteral("PS"));
        ZapisL("LSTRED.DB", {{{"Stredisko", "A1"}, {"Nazev", "Dílna"}}});
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Tržby"}, {"Typ", "P"}, {"Rozpocet", 5000.0}}});
        ZapisL("LROZVRH.DB",
               {{{"Ucet", "211"}, {"SU", "211"}, {"Nazev", "Pokladna"}, {"TypUctu", "A"}},
                {{"Ucet", "602"}, {"SU", "602"}, {"Nazev", "Tržby z prodeje"}, {"TypUctu", "V"}}});
        // Both rows carry 121 on accounts 211 and 602 and differ only in key, number and day.
        // mid(1) cuts the number out of the document, P0001 giving 0001, so the series has to be
        // one letter.
        const auto radek = [](const char *doklad, int klic, int den) {
            return TPole{{"DoklRada", "P"},
                         {"DoklCislo", QString::fromLatin1(doklad).mid(1)},
                         {"Klic", klic},
                         {"Doklad", doklad},
                         {"Agenda", "P"},
                         {"SmerPlatby", "P"},
                         {"KdyUcPripad", D(3, den)},
                         {"Druh", "PR"},
                         {"Sloupec", "01"},
                         {"Stredisko", "A1"},
                         {"UcetMD", "211"},
                         {"UcetD", "602"},
                         {"Celkem", 121.0},
                         {"DPH", 21.0}};
        };
        // the second row is outside the period
        ZapisC("CDENIK.DB", {radek("P0001", 1, 15), radek("P0002", 2, 1)});
        // The two documents agree in date, type and amounts and differ only in series, which makes
        // them a pair for the duplicates case; 15 March lies inside the period.
        const auto doklad = [](const char *rada, const char *cislo) {
            return TPole{{"DoklRada", rada},       {"DoklCislo", "0001"}, {"Doklad", cislo},
                         {"DatumDPH", D(3, 15)},   {"TypDPH", "UD"},      {"ZpracovatDPH", true},
                         {"CastkaVlastni", 121.0}, {"ZaklDPHz", 100.0},   {"DPHz", 21.0},
                         {"ZaklDPHs", 0.0},        {"DPHs", 0.0},         {"BezDane", 0.0}};
        };
        ZapisC("CPOKL.DB", {doklad("V", "V0001"), doklad("W", "W0001")});
    }
};

TEST_F(ShippedOverviewsTest, ShippedOverviewsPreviewThePeriod) {
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    // The texts in chybi would betray a wrong selection: 242 is 121 + 121, the sum with the row of
    // 1 March included, and 602 or 211 is the account of the other type.
    const struct {
        const char *skupina;
        const char *nazev;
        qint32 typ;
        const char *jednotka;
        bool platce;
        std::vector<const char *> texty;
        std::vector<const char *> chybi;
    } cases[] = {
        {"Strediska",
         "Přehled podle míst",
         15021,
         "H",
         false,
         {"Místo", "A1", "Dílna", "121"},
         {"242", "Středisko"}},
        {"Sloupce",
         "Deník po sloupcích s rozpočty",
         10100,
         "J",
         true,
         {"Rozpočet", "Tržby", "5 000,00", "P0001", "100", "21"},
         {"P0002"}},
        {"UctovyRozvrh",
         "Rozvahové účty se stavy",
         10200,
         "P",
         false,
         {"PS má dáti", "211", "Pokladna", "121"},
         {"602", "242"}},
        {"UctovyRozvrh",
         "Výsledkové účty se stavy",
         10201,
         "P",
         false,
         {"602", "Tržby z prodeje", "121"},
         {"211"}},
        {"Ucetnictvi",
         "Záznamy DPH se stejnými částkami",
         20101,
         "J",
         true,
         {"DPH základní", "V0001", "W0001", "100", "21"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        // Both settings outlive a pass of the loop, so every case has to set them anew.
        typ = QLatin1String(c.jednotka);
        PlatceDPH(c.platce);
        TReportRec &rec = Shipped(c.skupina, c.nazev);
        EXPECT_EQ(rec.ReportType(), c.typ);
        EXPECT_TRUE(rec.IsListed());
        const std::size_t shown = m_previews->shown.size();
        RunReport(rec, {0, QString(), 1, QStringLiteral("10.3.2024"), QStringLiteral("31.3.2024"), 0});
        // Fatal, so that the texts are not compared when the run added no preview of its own.
        ASSERT_EQ(m_previews->shown.size(), shown + 1);
        OcekavejTexty(c.texty, c.chybi);
    }
}

} // namespace
