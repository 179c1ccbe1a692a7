// Shipped report definitions run without a window: a unit of module L, C and the office's K (made
// as the program makes it, from the office's rules), the windows answered by a script (a series or
// a vehicle chosen in a data window's tree, the series a check asks for chosen from its list,
// nothing else asked of the user), the data routine of the definition's report type over the run's
// info (the period, the chosen series), the template laid out straight into a PDF and read back by
// pdftotext (ReportPdfRun.h). The program links no widgets.

#include "ReportPdfRun.h"

#include "accounting/DmC.h"
#include "lib/IniFiles.h"
#include "lib/LibReportFunctions.h"
#include "office/OfficeRules.h"
#include "platform/core/TDateTime.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "reportdata/ReportDataRoutines.h"
#include "reports/AutoReport.h"
#include "reports/ReportDataProvider.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/ReportWindows.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/WindowNames.h"
#include "tests/support/FakeProviders.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <memory>
#include <vector>

namespace {

class ReportPdfTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        g = InstallGlobalData();
        unit = Root(QStringLiteral("firma"));
        for (const char *sub : {"/LDATA/L", "/LDATA/S", "/CDATA/S", "/KDATA/S"})
            QDir().mkpath(unit + QLatin1String(sub));
        CreateLLTables(unit + QStringLiteral("/LDATA/L"));
        CreateLSTables(unit + QStringLiteral("/LDATA/S"));
        CreateMissingInstalledTables(TableLevel::LS, unit + QStringLiteral("/LDATA/S"));
        CreateCSTables(unit + QStringLiteral("/CDATA/S"));
        CreateKSTables(unit + QStringLiteral("/KDATA/S"));
        Zapis("/LDATA/S", "LMENY.DB", {{{"Mena", "CZK"}, {"Nazev", "Koruna"}}});
        Zapis("/LDATA/S", "LFIRMA.DB",
              {{{"Mena", "CZK"},
                {"DruhPS", "PS"},
                {"UcetKonecnyRozvazny", "702"},
                {"UcetZiskuAZtrat", "710"},
                {"UcetPocatecniRozvazny", "701"}}});
        Zapis("/LDATA/S", "LDOKLADY.DB",
              {{{"Rada", "P"}, {"Nazev", "Pokladna"}, {"Agenda", "P"}, {"Mena", "CZK"}},
               {{"Rada", "Q"}, {"Nazev", "Pokladna Q"}, {"Agenda", "P"}, {"Mena", "CZK"}},
               {{"Rada", "I"}, {"Nazev", "Interní"}, {"Agenda", "ID"}, {"Mena", "CZK"}},
               {{"Rada", "J"}, {"Nazev", "Interní J"}, {"Agenda", "ID"}, {"Mena", "CZK"}},
               Rada("B", "B"),
               Rada("C", "B"),
               Rada("R", "PP"),
               Rada("S", "PP"),
               Rada("F", "PF"),
               Rada("G", "PF"),
               Rada("U", "UO"),
               Rada("V", "UO"),
               // The series of the checks of gaps in the numbers and of the open-item journal rows.
               Rada("T", "PP"),
               Rada("W", "UO"),
               Rada("K", "PF"),
               Rada("Z", "ID")});
        Zapis("/LDATA/S", "LROZVRH.DB",
              {Ucet("211", "Pokladna", "A"), Ucet("211100", "Pokladna Kč", "A"), Ucet("602", "Tržby", "V"),
               Ucet("311", "Odběratelé", "A", true), Ucet("395", "Vnitřní zúčtování", "A")});
        Zapis("/LDATA/S", "LADRESY.DB",
              {{{"Firma", "ABC"},
                {"Nazev", "Alfa s.r.o."},
                {"Ulice", "Dlouhá 5"},
                {"PSC", "11000"},
                {"Misto", "Praha"}}});
        // Cash documents and internal documents of March in a series a test chooses (P, I) and in
        // another (Q, J, neither posted), and their journal rows.
        Zapis("/CDATA/S", "CPOKL.DB", {Pokl("P", "0007", 1234.5), Pokl("Q", "0008", 987, "N")});
        Zapis("/CDATA/S", "CINTDOKL.DB", {IntDokl("I", "0003"), IntDokl("J", "0004", "N")});
        // A document of March in a chosen series and one in another, of each agenda whose
        // report lists its documents by series.
        Zapis("/CDATA/S", "CBANKA.DB",
              {Hlavicka("B", "0011", "KdyVystaveno", "CelkemKredit", 2345.6),
               Hlavicka("C", "0012", "KdyVystaveno", "CelkemKredit", 876)});
        // The statements' items: the other series' item not posted.
        Zapis("/CDATA/S", "CBANKAP.DB",
              {{{"DoklRada", "B"},
                {"DoklCislo", "0011"},
                {"Klic", 1},
                {"Uctovano", "A"},
                {"SmerPlatby", "P"},
                {"CastkaVlastni", 2345.6}},
               {{"DoklRada", "C"},
                {"DoklCislo", "0012"},
                {"Klic", 1},
                {"Uctovano", "N"},
                {"SmerPlatby", "P"},
                {"CastkaVlastni", 876}}});
        Zapis("/CDATA/S", "CPREPR.DB",
              {Hlavicka("R", "0021", "Datum", "Celkem", 3456.7),
               Hlavicka("S", "0022", "Datum", "Celkem", 765)});
        Zapis("/CDATA/S", "CPZ.DB",
              {Hlavicka("F", "0031", "KdyVystaveno", "CelkemVlastni", 4567.8, "S"),
               Hlavicka("G", "0032", "KdyVystaveno", "CelkemVlastni", 654, "S")});
        Zapis("/CDATA/S", "CUZAVOP.DB",
              {Hlavicka("U", "0041", "KdyUcPripad", "Castka", 5678.9),
               Hlavicka("V", "0042", "KdyUcPripad", "Castka", 543)});
        Zapis("/LDATA/S", "LSTRED.DB", {{{"Stredisko", "ST1"}, {"Nazev", "Dílna"}}});
        // A line of the balance sheets (of the current and the older form) as its last recalculation
        // left it.
        Zapis("/LDATA/S", "LALGORIT.DB",
              {{{"VykazId", "RP2"},
                {"Radek", 1},
                {"Oznaceni", "A."},
                {"Text", "AKTIVA CELKEM"},
                {"Hodnota", 3220.75},
                {"Tisk", true}},
               {{"VykazId", "RP2"},
                {"Radek", 2},
                {"Oznaceni", "B."},
                {"Text", "Dlouhodobý majetek"},
                {"Hodnota", 10000.0},
                {"MinulaHodnota", 6210.5},
                {"Tisk", true}},
               {{"VykazId", "RP"},
                {"Radek", 1},
                {"Oznaceni", "A."},
                {"Text", "AKTIVA"},
                {"Hodnota", 1111.25},
                {"Tisk", true}}});
        Zapis("/LDATA/S", "LDRUHY.DB", {{{"Druh", "DR1"}, {"Nazev", "Služby"}}});
        Zapis("/LDATA/S", "LVYKONY.DB", {{{"Vykon", "VY1"}, {"Nazev", "Montáž"}}});
        Zapis("/LDATA/S", "LZAKAZKY.DB", {{{"Zakazka", "ZA1"}, {"Nazev", "Stavba"}}});
        Zapis("/CDATA/S", "CDENIK.DB",
              {Denik(1, "P", "0007", 1234.5), Denik(2, "Q", "0008", 987), Denik(3, "I", "0003", 555.25),
               Denik(4, "J", "0004", 444)});
        // Documents of their own series whose numbers leave a gap: two payment orders (52 and 53
        // missing), two closing operations (62) and two receivables (72 to 74).
        Zapis("/CDATA/S", "CPREPR.DB",
              {Hlavicka("T", "0051", "Datum", "Celkem", 100), Hlavicka("T", "0054", "Datum", "Celkem", 100)});
        Zapis("/CDATA/S", "CUZAVOP.DB",
              {Hlavicka("W", "0061", "KdyUcPripad", "Castka", 100),
               Hlavicka("W", "0063", "KdyUcPripad", "Castka", 100)});
        Zapis("/CDATA/S", "CPZ.DB",
              {Hlavicka("K", "0071", "KdyUcPripad", "CelkemVlastni", 100, "S"),
               Hlavicka("K", "0075", "KdyUcPripad", "CelkemVlastni", 100, "S")});
        // The open items of the partner ABC on the account kept with open items, in a series of
        // their own (83 missing): pairing mark A1 an invoice and its settlement, A2 an invoice
        // left open. The other side is an account without open items, so that no state of the
        // cash or revenue accounts moves.
        Zapis("/CDATA/S", "CDENIK.DB",
              {Saldo(5, "0081", "311", "395", 5000, "A1"), Saldo(6, "0082", "395", "311", 5000, "A1"),
               Saldo(7, "0084", "311", "395", 1500, "A2")});
        // The closing entries onto the final balance account and the opening entries from the
        // opening one, which the unit's settings name.
        Zapis("/CDATA/S", "CDENIKZO.DB",
              {{{"Poradi", 1},
                {"Doklad", "UZ0001"},
                {"KdyUcPripad", QDate(2024, 3, 31)},
                {"Text", "Uzavření pokladny"},
                {"UcetMD", "702"},
                {"UcetD", "211100"},
                {"Celkem", 6789.1}},
               {{"Poradi", 2},
                {"Doklad", "OT0001"},
                {"KdyUcPripad", QDate(2024, 3, 1)},
                {"Text", "Otevření pokladny"},
                {"UcetMD", "211100"},
                {"UcetD", "701"},
                {"Celkem", 4321.9}}});
        // The car logbook: a trip of each vehicle in March (the second one's odometer runs back,
        // which its check finds); the post book and the calendar: a record in March and one after.
        Zapis("/KDATA/S", "KAUTA.DB",
              {{{"Vozidlo", "A1"}, {"Nazev", "Octavia"}}, {{"Vozidlo", "B2"}, {"Nazev", "Fabia"}}});
        Zapis("/KDATA/S", "KJIZDY.DB",
              {{{"Vozidlo", "A1"},
                {"Klic", 1},
                {"Datum", QDate(2024, 3, 4)},
                {"Odkud", "Praha"},
                {"Kam", "Brno"},
                {"Vzdalenost", 205},
                {"PocStavTachometru", 1000},
                {"KonStavTachometru", 1205},
                {"PlacenoPHM", 1543.2}},
               {{"Vozidlo", "B2"},
                {"Klic", 1},
                {"Datum", QDate(2024, 3, 8)},
                {"Odkud", "Praha"},
                {"Kam", "Kolín"},
                {"Vzdalenost", 60},
                {"PocStavTachometru", 2000},
                {"KonStavTachometru", 1900},
                {"PlacenoPHM", 876.4}}});
        Zapis("/KDATA/S", "KPOSTA.DB",
              {{{"Klic", 1},
                {"Typ", "P"},
                {"Datum", QDate(2024, 3, 12)},
                {"Firma", "ABC"},
                {"Vec", "Faktura za opravu"},
                {"Vyrizuje", "JN"},
                {"DatumVyrizeni", QDate(2024, 3, 14)}},
               {{"Klic", 2}, {"Typ", "O"}, {"Datum", QDate(2024, 4, 3)}, {"Vec", "Objednávka papíru"}}});
        ZapisTabulky(Param().GetGDataSDir(), "GKALEND.DB",
                     {{{"Datum", QDate(2024, 3, 19)},
                       {"Akce", "Porada s účetní"},
                       {"Jmeno", "Josef"},
                       {"Svatek", true},
                       {"Poznamka", "Zasedačka"}},
                      {{"Datum", QDate(2024, 4, 2)}, {"Akce", "Inventura"}}});

        auto jednotka = std::make_unique<TFakeUnitData>();
        jednotka->typ = QStringLiteral("P");
        SystemApp().Providers().UnitData.Register(std::move(jednotka));
        UserWithRights({});
        SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
        l = static_cast<TdmL *>(
            SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>()));
        // The office's data module as the program makes it: by the provider its rules register,
        // connected with the unit.
        RegisterOfficeRules();
        ASSERT_TRUE(SystemApp().DataModules().Install(
            TDataModuleKind::K, SystemApp().Providers().DataModuleK().CreateDataModule(TDataModuleKind::K)));
        QString msg;
        ASSERT_TRUE(g->OtevriDataFirmy(unit, unit, false, msg)) << msg.toStdString();
        l->FirmaChanged();
        c = static_cast<TdmC *>(
            SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>()));
        ASSERT_TRUE(c->Connect(unit, unit, false, msg)) << msg.toStdString();

        SystemApp().Providers().ReportWindows.Register(std::make_unique<TSkriptovanaOkna>(uzly, volba));
        ReportsProviders().ReportData.Register(std::make_unique<TReportDataRoutines>());
        RegisterSystemReportFunctions();
        RegisterAutoReportFunctions();
        RegisterLibReportFunctions();
        FillReportGroups();
        ASSERT_TRUE(ReportGroups());
    }
    void TearDown() override {
        // The provider lets go of the test's unit before the unit goes, also after a failed
        // assertion ended the test early.
        if (m_firma) {
            FakeUnitData().firma = nullptr;
            m_firma.reset();
        }
        if (g)
            g->ZavriDataFirmy();
        SystemAppTest::TearDown();
    }

    static TFakeUnitData &FakeUnitData() {
        return dynamic_cast<TFakeUnitData &>(SystemApp().Providers().UnitData());
    }
    // The open unit as the fake provider gives it, under the name.
    void Firma(const QString &nazev) {
        m_firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        m_firma->Nazev = nazev;
        FakeUnitData().firma = m_firma.get();
    }

    void Zapis(const char *sub, const char *file, std::initializer_list<TPole> rows) {
        ZapisTabulky(unit + QLatin1String(sub), file, rows);
    }
    static TPole Rada(const char *rada, const char *agenda) {
        return TPole{{"Rada", rada},
                     {"Nazev", QStringLiteral("Řada ") + QLatin1String(rada)},
                     {"Agenda", agenda},
                     {"Mena", "CZK"}};
    }
    static TPole Ucet(const char *cislo, const char *nazev, const char *typ, bool saldokontni = false) {
        const QString u = QString::fromLatin1(cislo);
        return TPole{{"Ucet", u},      {"SU", u.left(3)}, {"AU", u.mid(3)},
                     {"Nazev", nazev}, {"TypUctu", typ},  {"Saldokontni", saldokontni}};
    }
    static TPole Pokl(const char *rada, const char *cislo, double castka, const char *uctovano = "A") {
        return TPole{{"DoklRada", rada},
                     {"DoklCislo", cislo},
                     {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)},
                     {"KdyUcPripad", QDate(2024, 3, 5)},
                     {"KdyVystaveno", QDate(2024, 3, 5)},
                     {"SmerPlatby", "P"},
                     {"CastkaVlastni", castka},
                     {"Castka", castka},
                     {"Text", "Tržba"},
                     {"Firma", "ABC"},
                     {"ZpusobUctovani", "A"},
                     {"Uctovano", uctovano}};
    }
    static TPole IntDokl(const char *rada, const char *cislo, const char *uctovano = "A") {
        return TPole{{"DoklRada", rada},
                     {"Uctovano", uctovano},
                     {"DoklCislo", cislo},
                     {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)},
                     {"KdyUcPripad", QDate(2024, 3, 6)},
                     {"Text", "Přeúčtování"}};
    }
    // The header of an agenda's document: its series, number, date and amount in the agenda's
    // fields (receivables and payables name the series and number with an S).
    static TPole Hlavicka(const char *rada, const char *cislo, const char *datum, const char *castka,
                          double hodnota, const char *s = "") {
        return TPole{{QStringLiteral("Dokl%1Rada").arg(QLatin1String(s)), rada},
                     {QStringLiteral("Dokl%1Cislo").arg(QLatin1String(s)), cislo},
                     {QStringLiteral("Doklad%1").arg(QLatin1String(s)),
                      QString::fromLatin1(rada) + QLatin1String(cislo)},
                     {QLatin1String(datum), QDate(2024, 3, 7)},
                     {QLatin1String(castka), hodnota}};
    }
    static TPole Denik(int klic, const char *rada, const char *cislo, double celkem) {
        return TPole{{"DoklRada", rada},
                     {"DoklCislo", cislo},
                     {"Klic", klic},
                     {"Poradi", 1},
                     {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)},
                     {"KdyUcPripad", QDate(2024, 3, 5)},
                     {"UcetMD", "211100"},
                     {"UcetD", "602"},
                     {"Celkem", celkem},
                     {"Text", "Tržba"}};
    }

    // A journal row of the partner ABC in the series Z with its pairing mark.
    static TPole Saldo(int klic, const char *cislo, const char *md, const char *d, double celkem,
                       const char *parZnak) {
        return TPole{{"DoklRada", "Z"},
                     {"DoklCislo", cislo},
                     {"Klic", klic},
                     {"Poradi", 1},
                     {"Doklad", QLatin1String("Z") + QLatin1String(cislo)},
                     {"KdyUcPripad", QDate(2024, 3, 9)},
                     {"UcetMD", md},
                     {"UcetD", d},
                     {"Celkem", celkem},
                     {"Firma", "ABC"},
                     {"ParZnak", parZnak},
                     {"Text", "Faktura"}};
    }

    TdmG *g = nullptr;
    TdmL *l = nullptr;
    TdmC *c = nullptr;
    QString unit;
    TChosenNodes uzly;
    QString volba;

private:
    std::unique_ptr<TBoFirma> m_firma;
};

// One definition of each report group: where the group prints documents of a series, the series
// chosen in its window's tree (or, for a check of the gaps in the numbers, from the list the run
// offers) reaches the caption and keeps the other series' document out; the vehicle chosen in the
// logbook's tree keeps the other vehicle's trips out; a register prints its fixture rows of the
// period, under the definition's own column titles.
TEST_F(ReportPdfTest, ShippedDefinitionOfEachGroupWritesItsPdf) {
    const struct {
        const char *skupina;
        const char *nazev;
        bool predloha;    // the definition's own template, else the automatic one
        const char *okno; // the window whose tree holds the chosen node; none: a list offers the series
        const char *rada; // the chosen node's caption, or the series chosen from the list
        std::vector<const char *> texty;
        std::vector<const char *> chybi;
        const char *kod = ""; // the code of the chosen node's record
    } cases[] = {
        {"Ucetnictvi/Pokladna",
         "Pokladní kniha",
         true,
         kOknoCPokladna,
         "P",
         {"Pokladní kniha", "Dokladová řada P", "P0007", "1 234,50"},
         {"Q0008", "987,00"}},
        {"Ucetnictvi/Denik",
         "Účetní deník po stranách účtů",
         true,
         kOknoCDenik,
         "P",
         {"Účetní deník", "Dokladová řada P", "P0007", "1 234,50"},
         {"Q0008", "987,00"}},
        {"Ucetnictvi/InterniDoklady",
         "Interní doklady s řádky deníku",
         true,
         kOknoCIntDokl,
         "I",
         {"Interní doklady", "Dokladová řada I", "I0003", "555,25"},
         {"J0004", "444,00"}},
        {"Ucetnictvi/Banka",
         "Bankovní výpisy po řadách",
         false,
         kOknoCBanka,
         "B",
         {"Bankovní výpisy po řadách", "Dokladová řada B", "B0011", "2 345,60"},
         {"C0012", "876,00"}},
        {"Ucetnictvi/PrevodniPrikazy",
         "Příkazy k úhradě po řadách",
         false,
         kOknoCPrevPrik,
         "R",
         {"Příkazy k úhradě po řadách", "Dokladová řada R", "R0021", "3 456,70"},
         {"S0022", "765,00"}},
        {"Ucetnictvi/PohledavkyZavazky",
         "Pohledávky a závazky po řadách",
         false,
         kOknoCPZ,
         "F",
         {"Pohledávky a závazky po řadách", "Dokladová řada F", "F0031", "4 567,80"},
         {"G0032", "654,00"}},
        {"Ucetnictvi/UzaverkoveOperace",
         "Uzávěrkové operace po řadách",
         false,
         kOknoCUzavOp,
         "U",
         {"Uzávěrkové operace po řadách", "Dokladová řada U", "U0041", "5 678,90"},
         {"V0042", "543,00"}},
        // Registers without series: the data module's table as it stands.
        {"Ucetnictvi/Pokladna/Kontroly",
         "Nezaúčtované pokladní doklady",
         false,
         kOknoCPokladna,
         "Q",
         {"Nezaúčtované pokladní doklady", "Dokladová řada Q", "Q0008", "987,00"},
         {"P0007"}},
        {"Ucetnictvi/Banka/Kontroly",
         "Nezaúčtované položky bankovních výpisů",
         false,
         kOknoCBanka,
         "C",
         {"Nezaúčtované položky bankovních výpisů", "Dokladová řada C", "C0012", "876,00"},
         {"B0011"}},
        {"Ucetnictvi/InterniDoklady/Kontroly",
         "Nezaúčtované interní doklady",
         false,
         kOknoCIntDokl,
         "J",
         {"Nezaúčtované interní doklady", "Dokladová řada J", "J0004"},
         {"I0003"}},
        {"Ucetnictvi/Vykazy/VykazyDoRoku2001",
         "Rozvaha v plném rozsahu",
         true,
         nullptr,
         "",
         {"AKTIVA", "1 111,25"},
         {"AKTIVA CELKEM"}},
        {"Ucetnictvi/UctovyRozvrh/HlavniKniha",
         "Zůstatky účtů",
         false,
         nullptr,
         "",
         {"Zůstatky účtů", "Pokladna", "Tržby", "3 220,75"},
         {}},
        {"Ucetnictvi/UctovyRozvrh",
         "Účtový rozvrh",
         false,
         nullptr,
         "",
         {"Účtový rozvrh", "211100", "Pokladna Kč"},
         {}},
        {"Ucetnictvi/Strediska",
         "Seznam středisek",
         false,
         nullptr,
         "",
         {"Seznam středisek", "ST1", "Dílna"},
         {}},
        {"Ucetnictvi/DokladoveRady",
         "Seznam dokladových řad",
         false,
         nullptr,
         "",
         {"Seznam dokladových řad", "Pokladna Q"},
         {}},
        {"Ucetnictvi/Druhy", "Seznam druhů", false, nullptr, "", {"Seznam druhů", "DR1", "Služby"}, {}},
        {"Ucetnictvi/Vykony", "Seznam výkonů", false, nullptr, "", {"Seznam výkonů", "VY1", "Montáž"}, {}},
        {"Ucetnictvi/Zakazky", "Seznam zakázek", false, nullptr, "", {"Seznam zakázek", "ZA1", "Stavba"}, {}},
        {"Ucetnictvi/Prehledy/HlavniKniha",
         "Hlavní kniha",
         true,
         nullptr,
         "",
         {"Hlavní kniha", "Pokladna", "Tržby", "3 220,75"},
         {}},
        {"Ucetnictvi/UctovyRozvrh/Vysledovka",
         "Výsledovka se stavy účtů",
         false,
         nullptr,
         "",
         {"Výsledovka", "602", "3 220,75"},
         {}},
        {"Ucetnictvi", "Rychlý přehled", true, nullptr, "", {"Rychlý přehled", "2 221,50"}, {}},
        {"Ucetnictvi/DPH",
         "Záznamy DPH se stejnou částkou a typem",
         true,
         nullptr,
         "",
         {"Záznamy DPH se stejnou částkou a typem", "Typ DPH", "Záznamů celkem: 0"},
         {}},
        {"Ucetnictvi/Vykazy",
         "Rozvaha v plném rozsahu",
         true,
         nullptr,
         "",
         {"AKTIVA CELKEM", "3 220,75"},
         {}},
        {"Kancelar/Adresar",
         "Adresy s PSČ a místem",
         false,
         nullptr,
         "",
         {"Adresy s PSČ a místem", "Alfa s.r.o.", "11000", "Praha"},
         {}},
        {"Kancelar/Adresar/Stitky",
         "Adresní štítky",
         true,
         nullptr,
         "",
         {"Alfa s.r.o.", "Dlouhá 5", "11000 Praha"},
         {}},
        {"Kancelar/Adresar/Obalky",
         "Obálky",
         true,
         nullptr,
         "",
         {"Alfa s.r.o.", "Dlouhá 5", "11000 Praha"},
         {}},
        {"Kancelar/Adresar/Kontroly",
         "Kontrola adresáře",
         false,
         nullptr,
         "",
         {"Kontrola adresáře", "sestava je prázdná"},
         {}},
        {"Kancelar/Adresar/PohledavkyZavazky",
         "Partneři s pohledávkami a závazky",
         true,
         nullptr,
         "",
         {"Partneři s pohledávkami a závazky", "Alfa s.r.o."},
         {}},
        {"Kancelar/Adresar/Prehledy",
         "Seznam adres",
         false,
         nullptr,
         "",
         {"Seznam adres", "ABC", "Alfa s.r.o."},
         {}},
        // The checks of the gaps in a series' numbers: the series chosen from the list of the
        // agenda's series.
        {"Ucetnictvi/PrevodniPrikazy/Kontroly",
         "Kontrola číselné řady příkazů k úhradě",
         false,
         nullptr,
         "T",
         {"Kontrola číselné řady příkazů k úhradě", "Dokladová řada T", "52 až 53", "... chybí"},
         {"Dokladová řada R"}},
        {"Ucetnictvi/UzaverkoveOperace/Kontroly",
         "Kontrola číselné řady uzávěrkových operací",
         false,
         nullptr,
         "W",
         {"Kontrola číselné řady uzávěrkových operací", "Dokladová řada W", "62", "Čísla", "Zjištění"},
         {"Dokladová řada U"}},
        {"Ucetnictvi/PohledavkyZavazky/Kontroly",
         "Kontrola číselné řady pohledávek a závazků",
         false,
         nullptr,
         "K",
         {"Kontrola číselné řady pohledávek a závazků", "Dokladová řada K", "72 až 74"},
         {"Dokladová řada F"}},
        {"Ucetnictvi/Denik/Kontroly",
         "Kontrola číselné řady deníku",
         false,
         nullptr,
         "Z",
         {"Kontrola číselné řady deníku", "Dokladová řada Z", "83"},
         {"Dokladová řada P"}},
        // The open-item ledger, in both places: a pairing mark whose invoice is settled, one whose
        // invoice is open.
        {"Ucetnictvi/Denik/Saldokonto/Nevyrovnane",
         "Saldokonto podle účtů – nevyrovnané",
         false,
         nullptr,
         "",
         {"Saldokonto podle účtů – nevyrovnané", "311", "A2", "Z0084", "1 500,00", "Má dáti"},
         {"Z0081", "Z0082"}},
        {"Ucetnictvi/Denik/Saldokonto/Vyrovnane",
         "Saldokonto podle firem – vyrovnané",
         false,
         nullptr,
         "",
         {"Saldokonto podle firem – vyrovnané", "ABC", "A1", "Z0081", "Z0082", "5 000,00"},
         {"Z0084"}},
        {"Ucetnictvi/UctovyRozvrh/Saldokonto/Nevyrovnane",
         "Saldokonto podle firem – nevyrovnané",
         false,
         nullptr,
         "",
         {"Saldokonto podle firem – nevyrovnané", "ABC", "Z0084", "1 500,00"},
         {"Z0081", "Z0082"}},
        {"Ucetnictvi/UctovyRozvrh/Saldokonto/Vyrovnane",
         "Saldokonto podle účtů – vyrovnané",
         false,
         nullptr,
         "",
         {"Saldokonto podle účtů – vyrovnané", "311", "Z0081", "Z0082", "5 000,00"},
         {"Z0084"}},
        // The closing entries and the opening entries, each without the other.
        {"Ucetnictvi/Denik/UcetniUzaverka",
         "Závěrečné zápisy",
         false,
         nullptr,
         "",
         {"Závěrečné zápisy", "UZ0001", "702", "6 789,10"},
         {"OT0001"}},
        {"Ucetnictvi/Denik/UcetniUzaverka",
         "Počáteční zápisy",
         false,
         nullptr,
         "",
         {"Počáteční zápisy", "OT0001", "701", "4 321,90"},
         {"UZ0001"}},
        // The office: the logbook of the vehicle chosen in its window's tree, the check of every
        // trip, the calendar and the post book of the period.
        {"Kancelar/KnihaJizd",
         "Kniha jízd",
         true,
         kOknoKJizdy,
         "Octavia",
         {"Kniha jízd", "Vozidlo - A1", "Brno", "205", "1 543,20"},
         {"Kolín", "876,40"},
         "A1"},
        {"Kancelar/KnihaJizd/Kontroly",
         "Kontrola knihy jízd",
         false,
         nullptr,
         "",
         {"Kontrola knihy jízd", "B2", "Konečný stav tachometru je menší než počáteční stav", "Vozidlo",
          "Zpráva"},
         {}},
        {"Kancelar/Kalendar",
         "Kalendář akcí",
         false,
         nullptr,
         "",
         {"Kalendář akcí", "Porada s účetní", "Josef", "Zasedačka", "Svátek", "Poznámka"},
         {"Inventura"}},
        {"Kancelar/KSeznamy",
         "Kniha pošty",
         false,
         nullptr,
         "",
         {"Kniha pošty", "Faktura za opravu", "ABC", "JN", "Věc", "Vyřizuje", "Vyřízeno"},
         {"Objednávka papíru"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.nazev);
        TReportRec *rec = Definice(QString::fromLatin1(k.skupina), QString::fromUtf8(k.nazev));
        ASSERT_TRUE(rec);
        uzly.clear();
        volba.clear();
        if (k.okno)
            uzly = {
                {QLatin1String(k.okno), TChosenNode{QString::fromUtf8(k.rada), QString::fromLatin1(k.kod)}}};
        else
            volba = QString::fromLatin1(k.rada);
        const QString text = Beh(*rec, Root(QString::fromUtf8(k.nazev) + QStringLiteral(".pdf")), k.predloha);
        for (const char *t : k.texty)
            EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
        for (const char *t : k.chybi)
            EXPECT_FALSE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    }
}

// An envelope prints on the template's own page of a DL envelope, without the printer's margins:
// the sender, the addressee in the envelope's window and the envelope dialog's text line stand
// where the template puts them, all on the one page.
TEST_F(ReportPdfTest, EnvelopePrintsWhereItsTemplatePutsIt) {
    Firma(QStringLiteral("Odesílatel s.r.o."));
    {
        TExIniFile ini(SystemApp().BoUser().GetIniFileName());
        ini.WriteString(QStringLiteral("Obalky"), QStringLiteral("Text"), QStringLiteral("Neotvírat"));
        ini.UpdateFile();
    }
    TReportRec *rec = Definice(QStringLiteral("Kancelar/Adresar/Obalky"), QStringLiteral("Obálky"));
    ASSERT_TRUE(rec);
    const QString pdf = Root(QStringLiteral("obalka.pdf"));
    Beh(*rec, pdf, true);
    const std::vector<TSlovoPdf> slova = SlovaPdf(pdf);
    const struct {
        const char *slovo;
        double x, y;
    } mista[] = {{"Odesílatel", 10, 8}, {"Alfa", 120, 55}, {"Dlouhá", 120, 73}, {"Neotvírat", 10, 98}};
    for (const auto &m : mista) {
        SCOPED_TRACE(m.slovo);
        const auto slovo = std::find_if(slova.begin(), slova.end(), [&](const TSlovoPdf &s) {
            return s.text == QString::fromUtf8(m.slovo);
        });
        ASSERT_NE(slovo, slova.end());
        EXPECT_EQ(slovo->strana, 1);
        EXPECT_NEAR(slovo->x, m.x, 1.0);
        EXPECT_NEAR(slovo->y, m.y, 1.5);
    }
}

// A statement prints its amounts with two decimals in one right-aligned column, under the name
// of the unit and the period of its last computation.
TEST_F(ReportPdfTest, StatementPrintsAmountsTheUnitAndThePeriod) {
    Firma(QStringLiteral("Účetní jednotka Alfa"));
    {
        TExIniFile ini(SystemApp().BoUser().GetIniFileName());
        ini.WriteDate(QStringLiteral("PrepareUcRozvrh"), QStringLiteral("feDatumOd"),
                      TDateTime::encodeDate(2024, 1, 1));
        ini.WriteDate(QStringLiteral("PrepareUcRozvrh"), QStringLiteral("feDatumDo"),
                      TDateTime::encodeDate(2024, 12, 31));
        ini.UpdateFile();
    }
    TReportRec *rec =
        Definice(QStringLiteral("Ucetnictvi/Vykazy"), QStringLiteral("Rozvaha v plném rozsahu"));
    ASSERT_TRUE(rec);
    const QString text = Beh(*rec, Root(QStringLiteral("rozvaha.pdf")), true);
    for (const char *t :
         {"Účetní jednotka Alfa", "Období 1.1.2024 až 31.12.2024", "3 220,75", "10 000,00", "6 210,50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
}

} // namespace
