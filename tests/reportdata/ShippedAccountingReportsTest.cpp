// The shipped definitions of the agendas' lists, books and checks and of the journal listings,
// each run through the report run over a small unit for March 2024: the texts of its preview
// (written as PDF and read back), whether it is listed for the unit's kind, and that no title or
// value printed on its pages is wider than its box.

#include "ReportDataFixture.h"

#include "lib/LibReportFunctions.h"
#include "platform/report/ReportTextLayout.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportRun.h"

namespace {

class ShippedAccountingReportsTest : public ReportDataTest {
protected:
    void SetUp() override {
        typ = QStringLiteral("J");
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterLibReportFunctions();
        RegisterSystemReportFunctions();
        SetFirma("DruhPS", QStringLiteral("PS"));
        // Series P and ID are the fixture's own.
        ZapisL("LDOKLADY.DB", {Rada("B", "Běžný účet", "B"), Rada("PP", "Příkazy", "PP"),
                               Rada("UO", "Uzávěrka", "UO"), Rada("FV", "Faktury vydané", "PF")});
        ZapisL("LADRESY.DB", {{{"Firma", "ABC"}, {"Nazev", "Alfa s.r.o."}}});
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Tržby"}, {"Typ", "P"}},
                               {{"Sloupec", "02"}, {"Nazev", "Materiál"}, {"Typ", "V"}}});
        // P0001 before the period; P0004 and P0005 missing; P0006 not posted.
        ZapisC("CPOKL.DB", {Pokl("0001", D(2, 20), "P", 1000, "Únorová tržba", "A"),
                            Pokl("0002", D(3, 5), "P", 3000, "Tržba za služby", "A"),
                            Pokl("0003", D(3, 6), "V", 1250, "Nákup materiálu", "A"),
                            Pokl("0006", D(3, 8), "P", 500, "Vklad do pokladny", "N")});
        ZapisC("CPOKLSD.DB", {{{"DoklRada", "P"},
                               {"DoklCislo", "0002"},
                               {"Klic", 1},
                               {"Text", "Oprava stroje"},
                               {"ZaklDPHz", 2479.34},
                               {"DPHz", 520.66},
                               {"Castka", 3000.0},
                               {"CastkaVlastni", 3000.0}}});
        ZapisC("CINTDOKL.DB", {{{"DoklRada", "ID"},
                                {"DoklCislo", "0001"},
                                {"Doklad", "ID0001"},
                                {"KdyVystaveno", D(3, 10)},
                                {"KdyUcPripad", D(3, 10)},
                                {"Text", "Přeúčtování nákladů"},
                                {"SmerPlatby", "V"},
                                {"Castka", 640.0},
                                {"Uctovano", "A"}}});
        // The internal document's two rows move an amount between two columns, neither income
        // nor expense.
        TPole id1 = Radek("ID", "0001", 1, D(3, 10), "", "01", 640, "Převod z tržeb");
        TPole id2 = Radek("ID", "0001", 2, D(3, 10), "", "02", 640, "Převod na materiál");
        id1["Agenda"] = id2["Agenda"] = "ID";
        ZapisC("CDENIK.DB", {Radek("P", "0001", 1, D(2, 20), "P", "01", 1000, "Únorová tržba"),
                             Radek("P", "0002", 1, D(3, 5), "P", "01", 3000, "Tržba za služby"),
                             Radek("P", "0003", 1, D(3, 6), "V", "02", 1250, "Nákup materiálu"), id1, id2});
        ZapisC("CBANKA.DB",
               {Banka("0001", D(2, 28), 2000, 0, "Únor"), Banka("0002", D(3, 15), 5000, 800, "Březen")});
        ZapisC("CBANKAP.DB", {{{"DoklRada", "B"},
                               {"DoklCislo", "0002"},
                               {"Klic", 1},
                               {"DokladS", "FV0002"},
                               {"Text", "Úhrada faktury"},
                               {"Sloupec", "01"},
                               {"KdyUcPripad", D(3, 15)},
                               {"SmerPlatby", "P"},
                               {"Castka", 5000.0},
                               {"CastkaVlastni", 5000.0},
                               {"Uctovano", "N"}}});
        ZapisC("CPREPR.DB", {{{"DoklRada", "PP"},
                              {"DoklCislo", "0001"},
                              {"Doklad", "PP0001"},
                              {"Datum", D(3, 12)},
                              {"DatumSpl", D(3, 14)},
                              {"BaUcet", "123456789"},
                              {"KodBanky", "0100"},
                              {"Mena", "CZK"},
                              {"PocetPolozek", 1},
                              {"Celkem", 878.75}}});
        ZapisC("CUZAVOP.DB", {{{"DoklRada", "UO"},
                               {"DoklCislo", "0001"},
                               {"Doklad", "UO0001"},
                               {"KdyUcPripad", D(3, 31)},
                               {"TypUzavOp", "V"},
                               {"Text", "Odpisy vozidla"},
                               {"Castka", 400.0}}});
        ZapisC("CPZ.DB", {PZ("0001", D(3, 1), 1000, 1000, "U", "Prodej zboží"),
                          PZ("0002", D(3, 2), 878.75, 0, "N", "Servis techniky")});
    }
    static TPole Rada(const char *rada, const char *nazev, const char *agenda) {
        return TPole{{"Rada", rada}, {"Nazev", nazev}, {"Agenda", agenda}, {"Mena", "CZK"}};
    }
    static TPole Pokl(const char *cislo, QVariant datum, const char *smer, double castka, const char *text,
                      const char *uctovano) {
        return TPole{{"DoklRada", "P"},
                     {"DoklCislo", cislo},
                     {"Doklad", QStringLiteral("P") + QLatin1String(cislo)},
                     {"KdyVystaveno", datum},
                     {"KdyUcPripad", datum},
                     {"SmerPlatby", smer},
                     {"Castka", castka},
                     {"CastkaVlastni", castka},
                     {"Text", text},
                     {"Druh", "ZS"},
                     {"Uctovano", uctovano}};
    }
    static TPole Radek(const char *rada, const char *cislo, int klic, QVariant datum, const char *smer,
                       const char *sloupec, double celkem, const char *text) {
        const QString doklad = QLatin1String(rada) + QLatin1String(cislo);
        return TPole{{"DoklRada", rada},  {"DoklCislo", cislo}, {"Klic", klic},       {"Doklad", doklad},
                     {"DokladS", doklad}, {"Agenda", "P"},      {"SmerPlatby", smer}, {"KdyUcPripad", datum},
                     {"Druh", "ZS"},      {"Sloupec", sloupec}, {"Celkem", celkem},   {"Text", text}};
    }
    static TPole Banka(const char *cislo, QVariant datum, double kredit, double debet, const char *poznamka) {
        return TPole{{"DoklRada", "B"},
                     {"DoklCislo", cislo},
                     {"Doklad", QStringLiteral("B") + QLatin1String(cislo)},
                     {"KdyVystaveno", datum},
                     {"CelkemKredit", kredit},
                     {"CelkemDebet", debet},
                     {"PocetPolozek", 1},
                     {"Poznamka", poznamka}};
    }
    static TPole PZ(const char *cislo, QVariant vystaveno, double celkem, double uhrazeno, const char *stav,
                    const char *text) {
        return TPole{{"DoklSRada", "FV"},
                     {"DoklSCislo", cislo},
                     {"DokladS", QStringLiteral("FV") + QLatin1String(cislo)},
                     {"KdyVystaveno", vystaveno},
                     {"KdyUcPripad", vystaveno},
                     {"DatumSpl", D(3, 20)},
                     {"SmerPlatby", "P"},
                     {"Mena", "CZK"},
                     {"Firma", "ABC"},
                     {"FirmaNazev", "Alfa s.r.o."},
                     {"Text", text},
                     {"Celkem", celkem},
                     {"CelkemVlastni", celkem},
                     {"Uhrazeno", uhrazeno},
                     {"UhrazVlastni", uhrazeno},
                     {"UhrazenoVse", uhrazeno == celkem},
                     {"StavUhrad", stav},
                     {"Stornovano", false},
                     {"Uctovano", "A"}};
    }

    // The shipped definition of that name in the group of the folder path ("Pokladna/Kontroly").
    TReportRec &Definice(const char *cesta, const char *nazev) {
        const TReportGroup *group = ReportGroups();
        for (const QString &folder : QString::fromLatin1(cesta).split(u'/'))
            group = group ? group->FindGroup(folder) : nullptr;
        if (group)
            for (const auto &rec : group->Definitions())
                if (rec->GetNazev() == QString::fromUtf8(nazev))
                    return *rec;
        throw std::runtime_error(std::string("no shipped definition ") + nazev);
    }

    // The printed texts of the last preview wider than their box, with the page number.
    QStringList Useknute() {
        TReportTextMeasurer measurer;
        QStringList cut;
        for (const TReportPage &page : m_previews->shown.back()->Pages())
            for (const TReportPrimitive &item : page.items)
                if (item.kind == TReportPrimitive::Kind::Text)
                    for (const QString &line : item.lines)
                        if (measurer.Width(item.font, line) > item.rect.width() + 0.05)
                            cut << QStringLiteral("%1: %2 \"%3\" %4 > %5 mm")
                                       .arg(page.number)
                                       .arg(item.element, line)
                                       .arg(measurer.Width(item.font, line))
                                       .arg(item.rect.width());
        return cut;
    }
};

// Each definition run over the unit for March: its rows and sums, what it leaves out, and every
// text of its pages whole.
TEST_F(ShippedAccountingReportsTest, DefinitionsPreviewThePeriod) {
    const struct {
        const char *skupina;
        const char *nazev;
        qint32 typ;
        const char *jednotka;
        const char *volba; // the series picked for a gap check
        std::vector<const char *> texty;
        std::vector<const char *> chybi;
    } cases[] = {
        // cash
        {"Pokladna",
         "Pokladní kniha – příjmy a výdaje",
         2001,
         "J",
         "",
         {"Převod", "převod", "1000", "3000", "1250", "500"},
         {}},
        {"Pokladna",
         "Pokladní doklady podle data",
         2002,
         "H",
         "",
         {"P0002", "Tržba za služby", "P0003", "Nákup materiálu", "P0006"},
         {"P0001"}},
        {"Pokladna",
         "Pokladní kniha vybraných dokladů",
         2006,
         "J",
         "",
         {"P0002", "3000", "P0003", "1250"},
         {"P0001", "převod"}},
        {"Pokladna",
         "Pokladní doklady s položkami",
         2005,
         "J",
         "",
         {"P0002", "Tržba za služby", "Oprava stroje", "2 479,34", "520,66"},
         {"P0001"}},
        {"Pokladna/Kontroly", "Kontrola číselné řady pokladny", 2022, "J", "P", {"Čísla", "4 až 5"}, {}},
        {"Pokladna/Kontroly",
         "Nezaúčtované pokladní doklady",
         2023,
         "H",
         "",
         {"P0006", "Vklad do pokladny"},
         {"P0002"}},
        // bank
        {"Banka", "Bankovní výpisy po řadách", 2100, "J", "", {"B0002", "5000", "800", "Březen"}, {"B0001"}},
        {"Banka",
         "Vývoj příjmů a výdajů na bankovních účtech",
         2101,
         "J",
         "",
         {"Příjmy", "15.3.2024", "5 000,00"},
         {"28.2.2024"}},
        {"Banka", "Přehled bankovních výpisů", 2102, "H", "", {"B0002", "Běžný účet", "5000"}, {"B0001"}},
        {"Banka",
         "Kniha bankovních výpisů",
         2103,
         "J",
         "",
         {"převod", "2000", "B0002", "7000", "800"},
         {"B0001"}},
        {"Banka",
         "Položky bankovních výpisů",
         2140,
         "J",
         "",
         {"B0002", "FV0002", "Úhrada faktury", "5000"},
         {}},
        {"Banka/Kontroly",
         "Nezaúčtované položky bankovních výpisů",
         2123,
         "J",
         "",
         {"B0002", "Úhrada faktury", "5000"},
         {}},
        // internal documents
        {"InterniDoklady",
         "Interní doklady s řádky deníku",
         2200,
         "J",
         "",
         {"ID0001", "Přeúčtování nákladů", "Převod z tržeb", "Převod na materiál", "640,00"},
         {}},
        {"InterniDoklady",
         "Interní doklady s řádky deníku v pořadí okna",
         2201,
         "C",
         "",
         {"ID0001", "Převod z tržeb", "Převod na materiál"},
         {}},
        // payment orders, closing operations
        {"PrevodniPrikazy",
         "Příkazy k úhradě po řadách",
         2300,
         "J",
         "",
         {"PP0001", "123456789", "0100", "878,75"},
         {}},
        {"PrevodniPrikazy", "Příkazy k úhradě v pořadí okna", 2301, "H", "", {"PP0001", "878,75"}, {}},
        {"UzaverkoveOperace",
         "Uzávěrkové operace po řadách",
         2500,
         "J",
         "",
         {"UO0001", "Odpisy vozidla", "400"},
         {}},
        {"UzaverkoveOperace", "Uzávěrkové operace podle typu", 2501, "C", "", {"UO0001", "400"}, {}},
        // receivables and payables
        {"PohledavkyZavazky",
         "Pohledávky po splatnosti podle firem",
         2701,
         "J",
         "",
         {"ABC", "FV0002", "Servis techniky", "878,75"},
         {"FV0001"}},
        {"PohledavkyZavazky",
         "Pohledávky a závazky podle data",
         2702,
         "J",
         "",
         {"FV0001", "FV0002", "1000", "878,75"},
         {}},
        {"PohledavkyZavazky", "Plánované a neuhrazené", 2703, "H", "", {"FV0002", "878,75"}, {"FV0001"}},
        {"PohledavkyZavazky",
         "Stav úhrad",
         2704,
         "H",
         "",
         {"FV0001", "FV0002", "1878,75", "Stav příjmů a výdajů"},
         {}},
        {"PohledavkyZavazky",
         "Pohledávky a závazky po řadách",
         2705,
         "J",
         "",
         {"Řada:", "FV0001", "FV0002", "878,75"},
         {}},
        {"PohledavkyZavazky", "Pohledávky a závazky v pořadí okna", 2706, "J", "", {"FV0001", "FV0002"}, {}},
        // journal
        {"Denik",
         "Peněžní deník podle data",
         2402,
         "J",
         "",
         {"P0002", "Tržba za služby", "P0003", "ID0001", "Převod na materiál"},
         {"P0001"}},
        {"Denik",
         "Peněžní deník podle sloupců",
         2411,
         "H",
         "",
         {"Sloupec:", "01", "02", "3000", "1250", "640"},
         {"P0001"}},
        {"Denik",
         "Seznam prvotních dokladů",
         2403,
         "J",
         "",
         {"P0002", "B0002", "Úhrada faktury", "P0006"},
         {"P0001"}},
        {"Denik", "Deník podle sloupců a druhů", 2405, "J", "", {"ZS", "P0002", "P0003"}, {"P0001"}},
        {"Denik", "Deník příjmů a výdajů", 2406, "J", "", {"P0002", "3000", "P0003", "1250"}, {"P0001"}},
        {"Denik/VyvojPV",
         "Vývoj příjmů a výdajů po měsících",
         2407,
         "J",
         "",
         {"03/2024", "3000", "1250"},
         {"02/2024"}},
        {"Denik/VyvojPV",
         "Vývoj příjmů a výdajů po dnech",
         2408,
         "J",
         "",
         {"Příjmy", "Výdaje", "5.3.2024", "3 000,00", "6.3.2024", "1 250,00"},
         {"20.2.2024"}},
        {"Denik/VyvojPV",
         "Vývoj příjmů a výdajů po měsících v pořadí data",
         2409,
         "H",
         "",
         {"03/2024", "3000", "1250"},
         {"02/2024"}},
        // checks
        {"Pokladna/Kontroly", "Kontrola pokladních dokladů", 2021, "J", "", {"Chyba"}, {}},
        {"Banka/Kontroly", "Kontrola zaúčtování bankovních výpisů", 2120, "J", "", {"Chyba"}, {}},
        {"Banka/Kontroly", "Kontrola bankovních výpisů", 2121, "J", "", {"Chyba"}, {}},
        {"Banka/Kontroly", "Kontrola číselné řady bankovních výpisů", 2122, "J", "B", {"Čísla"}, {}},
        {"InterniDoklady/Kontroly", "Kontrola zaúčtování interních dokladů", 2220, "J", "", {"Chyba"}, {}},
        {"InterniDoklady/Kontroly", "Kontrola interních dokladů", 2221, "J", "", {"Chyba"}, {}},
        {"InterniDoklady/Kontroly",
         "Kontrola číselné řady interních dokladů",
         2222,
         "J",
         "ID",
         {"Čísla"},
         {}},
        {"InterniDoklady/Kontroly", "Nezaúčtované interní doklady", 2223, "J", "", {"Doklad"}, {}},
        {"PrevodniPrikazy/Kontroly", "Kontrola příkazů k úhradě", 2320, "J", "", {"Chyba"}, {}},
        {"PrevodniPrikazy/Kontroly",
         "Kontrola číselné řady příkazů k úhradě",
         2321,
         "J",
         "PP",
         {"Čísla"},
         {}},
        {"UzaverkoveOperace/Kontroly", "Kontrola uzávěrkových operací", 2520, "J", "", {"Chyba"}, {}},
        {"UzaverkoveOperace/Kontroly",
         "Kontrola číselné řady uzávěrkových operací",
         2521,
         "J",
         "UO",
         {"Čísla"},
         {}},
        {"PohledavkyZavazky/Kontroly", "Kontrola pohledávek a závazků", 2720, "J", "", {"Chyba"}, {}},
        {"PohledavkyZavazky/Kontroly",
         "Kontrola číselné řady pohledávek a závazků",
         2721,
         "J",
         "FV",
         {"Čísla"},
         {}},
        {"PohledavkyZavazky/Kontroly",
         "Kontrola zaúčtování pohledávek a závazků",
         2722,
         "J",
         "",
         {"Chyba"},
         {}},
        {"PohledavkyZavazky/Kontroly", "Nezaúčtované pohledávky a závazky", 2723, "J", "", {"Doklad"}, {}},
        {"Denik/Kontroly", "Kontrola deníku", 2420, "J", "", {"Chyba"}, {}},
        {"Denik/Kontroly", "Řádky deníku bez prvotních dokladů", 2421, "J", "", {"Doklad"}, {}},
        {"Denik/Kontroly", "Kontrola číselné řady deníku", 2422, "J", "P", {"Čísla"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        typ = QLatin1String(c.jednotka);
        volba = QLatin1String(c.volba);
        TReportRec &rec = Definice(c.skupina, c.nazev);
        EXPECT_EQ(rec.ReportType(), c.typ);
        EXPECT_TRUE(rec.IsListed());
        const std::size_t shown = m_previews->shown.size();
        RunReport(rec, {0, QString(), 1, QStringLiteral("1.3.2024"), QStringLiteral("31.3.2024"), 0});
        ASSERT_EQ(m_previews->shown.size(), shown + 1);
        OcekavejTexty(c.texty, c.chybi);
        EXPECT_EQ(Useknute().join(u'\n'), QString());
    }
}

} // namespace
