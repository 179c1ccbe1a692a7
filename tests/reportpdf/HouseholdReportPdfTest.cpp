// Shipped report definitions of the groups a household (and, where a group is listed only for
// it, a unit with single-entry books) sees, run without a window over a unit made as the new-unit
// wizard makes it: the installation's images, the unit from its kind's image, the defaults of an
// empty unit, and a few documents of March 2024 typed as stored data. The windows are answered by
// a script (a series chosen in a data window's tree), the template laid out straight into a PDF
// and read back by pdftotext.

#include "ReportPdfRun.h"

#include "accounting/DmC.h"
#include "lib/LibReportFunctions.h"
#include "office/DmK.h"
#include "office/KancelarSestavy.h"
#include "registers/DmL.h"
#include "reportdata/OfficeReportData.h"
#include "reportdata/ReportDataRoutines.h"
#include "reports/AutoReport.h"
#include "reports/ReportDataProvider.h"
#include "reports/ReportFunctionsSystem.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DictionaryRows.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/WindowNames.h"
#include "tests/support/FakeProviders.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <deque>
#include <string>
#include <tuple>

namespace {

class HouseholdReportPdfTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        g = InstallGlobalData();
        UserWithRights({});
        // What a first start of the program lays out: the dictionary of the tables' and fields'
        // words and the images a new unit is made from.
        g->taFields->Close();
        g->taTables->Close();
        FillDictionaryRows(Param().GetGDataLDir());
        g->OpenDatasets();
        struct Bar : ImageProgressBar {
            void AddMax(int) override {}
            void Step() override {}
        } bar;
        BuildDatabaseImages(Root(QString()), bar);

        SystemApp().Providers().ReportWindows.Register(std::make_unique<TSkriptovanaOkna>(uzly));
        ReportsProviders().ReportData.Register(std::make_unique<TReportDataRoutines>());
        ReportDataProviders().Kancelar.Register(std::make_unique<TKancelarSestavy>());
        RegisterSystemReportFunctions();
        RegisterAutoReportFunctions();
        RegisterLibReportFunctions();
    }
    void TearDown() override {
        ReportDataProviders().Kancelar.Register(nullptr);
        if (g)
            g->ZavriDataFirmy();
        SystemAppTest::TearDown();
    }

    // The unit of the kind made from its image as the new-unit wizard makes it (books opened on
    // 1 January 2024); its folder in `unit`, not yet open.
    void Zaloz(const char *typ) {
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        QString msg;
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightZalozit);
        firmaId = firmy.NovaFirmaZeSablony(QStringLiteral("Novákovi"), QStringLiteral("Novákovi"), false, {},
                                           msg, false, false, TDateTime::encodeDate(2024, 1, 1),
                                           QLatin1String(typ), QStringLiteral("novakovi"));
        ASSERT_GT(firmaId, 0) << msg.toStdString();
        const auto firma = firmy.CreateFirma(firmaId);
        unit = firma->GetDataDir();
        seznamy = firma->GetLocalDataDir();
        auto jednotka = std::make_unique<TFakeUnitData>();
        jednotka->typ = QLatin1String(typ);
        jednotka->id = firmaId;
        SystemApp().Providers().UnitData.Register(std::move(jednotka));
    }
    // The unit opened as the program opens it, with the defaults the wizard's end writes into an
    // empty unit, and the report tree laid out and read.
    void Otevri() {
        SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
        l = static_cast<TdmL *>(
            SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>()));
        SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>());
        SystemApp().DataModules().Install(TDataModuleKind::K, std::make_unique<TdmK>());
        QString msg;
        ASSERT_TRUE(g->OtevriDataFirmy(seznamy, unit, false, msg)) << msg.toStdString();
        l->FirmaChanged();
        ASSERT_TRUE(l->InicializujNastaveni());
        FillReportGroups();
        ASSERT_TRUE(ReportGroups());
    }
    void ZapisL(const char *file, std::initializer_list<TPole> rows) {
        ZapisTabulky(unit + QStringLiteral("/LDATA/S"), file, rows);
    }
    void ZapisC(const char *file, std::initializer_list<TPole> rows) {
        ZapisTabulky(unit + QStringLiteral("/CDATA/S"), file, rows);
    }
    void ZapisK(const char *file, std::initializer_list<TPole> rows) {
        ZapisTabulky(unit + QStringLiteral("/KDATA/S"), file, rows);
    }
    static QDate D(int month, int day) { return QDate(2024, month, day); }

    // A cash document posted automatically and its journal row: series, number, day, income (P)
    // or expense (V), amount, text, kind and group (column).
    void Hotovost(const char *rada, const char *cislo, QDate den, const char *smer, double castka,
                  const char *text, const char *druh, const char *sloupec, const TPole &naRadku = {}) {
        const QString doklad = QLatin1String(rada) + QLatin1String(cislo);
        ZapisC("CPOKL.DB", {{{"DoklRada", rada},
                             {"DoklCislo", cislo},
                             {"Doklad", doklad},
                             {"KdyUcPripad", den},
                             {"KdyVystaveno", den},
                             {"SmerPlatby", smer},
                             {"Castka", castka},
                             {"CastkaVlastni", castka},
                             {"Text", text},
                             {"Druh", druh},
                             {"Sloupec", sloupec},
                             {"ZpusobUctovani", "A"},
                             {"Uctovano", "A"}}});
        Radek(rada, cislo, den, smer, castka, text, druh, sloupec, naRadku);
    }
    // A journal row of the cash agenda, with the fields of naRadku (a place, an activity, a
    // person).
    void Radek(const char *rada, const char *cislo, QDate den, const char *smer, double castka,
               const char *text, const char *druh, const char *sloupec, const TPole &naRadku = {}) {
        const QString doklad = QLatin1String(rada) + QLatin1String(cislo);
        TPole radek{{"DoklRada", rada},  {"DoklCislo", cislo}, {"Klic", ++m_klic},   {"Doklad", doklad},
                    {"DokladS", doklad}, {"Agenda", "P"},      {"SmerPlatby", smer}, {"KdyUcPripad", den},
                    {"Druh", druh},      {"Sloupec", sloupec}, {"Celkem", castka},   {"Text", text}};
        radek.insert(naRadku.begin(), naRadku.end());
        ZapisC("CDENIK.DB", {radek});
    }

    struct TPripad {
        const char *skupina;
        const char *nazev;
        bool predloha; // the definition's own template, else the automatic one
        const char *okno;
        const char *rada;
        std::vector<const char *> texty;
        std::vector<const char *> chybi;
    };
    // Each definition listed for the open unit, run for March 2024 to a PDF: the texts its pages
    // hold and those they leave out.
    void Projdi(const std::vector<TPripad> &cases) {
        for (const auto &k : cases) {
            SCOPED_TRACE(k.nazev);
            TReportRec *rec = Definice(QString::fromLatin1(k.skupina), QString::fromUtf8(k.nazev));
            ASSERT_TRUE(rec);
            EXPECT_TRUE(rec->IsListed());
            uzly.clear();
            if (k.okno)
                uzly = {{QLatin1String(k.okno), TChosenNode{QString::fromUtf8(k.rada), QString()}}};
            // The columns' padding left out: a caption and its figure are one space apart.
            const QString text =
                Beh(*rec, Root(QString::fromUtf8(k.nazev) + QStringLiteral(".pdf")), k.predloha)
                    .replace(QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral(" "));
            for (const char *t : k.texty)
                EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
            for (const char *t : k.chybi)
                EXPECT_FALSE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
        }
    }

    // A cash series in crowns and its next number.
    void RadaPokladny(const char *rada, const char *nazev, const char *pristi) {
        ZapisL(
            "LDOKLADY.DB",
            {{{"Rada", rada}, {"Nazev", nazev}, {"Agenda", "P"}, {"Mena", "Kč"}, {"PristiCislo", pristi}}});
    }

    // A household's March 2024, opened: the wage of February carried into March and the wage of
    // March, purchases at a place, for an activity and for a person, a journal row without its
    // document, a wallet's document not posted yet, planned payments both ways, a reading of the
    // consumption book.
    void DomacnostBrezen() {
        Zaloz("H");
        if (HasFatalFailure())
            return;
        // A second cash series, a wallet, as the user adds one.
        RadaPokladny("PEN", "Peněženka", "0002");
        ZapisL("LADRESY.DB", {{{"Firma", "SVJ"}, {"Nazev", "SVJ Dlouhá 5"}, {"Misto", "Praha"}}});
        ZapisL("LSTRED.DB", {{{"Stredisko", "CHATA"}, {"Nazev", "Chata Sázava"}}});
        ZapisL("LVYKONY.DB", {{{"Vykon", "ZAHR"}, {"Nazev", "Zahrada"}}});
        ZapisL("LZAKAZKY.DB", {{{"Zakazka", "JANA"}, {"Nazev", "Jana Nováková"}}});
        // A kind and a group of income and of expense with their turnovers.
        ZapisL("LDRUHY.DB", {{{"Druh", "XP"}, {"Nazev", "Výhra"}, {"SmerPlatby", "P"}, {"Obrat", 1111.11}},
                             {{"Druh", "XV"}, {"Nazev", "Pokuta"}, {"SmerPlatby", "V"}, {"Obrat", 222.22}}});
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "X1"}, {"Nazev", "Výhry"}, {"Typ", "P"}, {"Obrat", 3333.33}},
                               {{"Sloupec", "X2"}, {"Nazev", "Pokuty"}, {"Typ", "V"}, {"Obrat", 444.44}}});
        // The wage of February carried into March; the purchases of March at a place, for an
        // activity and for a person; a journal row whose document is missing; a document of the
        // wallet not posted yet, without its kind.
        Hotovost("HOT", "0001", D(2, 20), "P", 30000, "Mzda za leden", "MZDA", "P1");
        Hotovost("HOT", "0002", D(3, 5), "P", 24680, "Mzda za únor", "MZDA", "P1");
        Hotovost("HOT", "0003", D(3, 8), "V", 1234.5, "Nákup potravin", "POTR", "V1",
                 {{"Stredisko", "CHATA"}});
        Hotovost("HOT", "0005", D(3, 12), "V", 812.4, "Jízdenka", "DOPR", "V3", {{"Zakazka", "JANA"}});
        Hotovost("PEN", "0001", D(3, 9), "V", 97.3, "Semínka", "VOLNO", "V6", {{"Vykon", "ZAHR"}});
        Radek("HOT", "0009", D(3, 20), "V", 99, "Řádek bez dokladu", "VYDAJ", "V9");
        ZapisC("CPOKL.DB", {{{"DoklRada", "PEN"},
                             {"DoklCislo", "0002"},
                             {"Doklad", "PEN0002"},
                             {"KdyUcPripad", D(3, 22)},
                             {"KdyVystaveno", D(3, 22)},
                             {"SmerPlatby", "V"},
                             {"Castka", 55.0},
                             {"CastkaVlastni", 55.0},
                             {"Text", "Drobné"},
                             {"Uctovano", "N"}}});
        // Planned payments: the rent not paid yet, an overpayment refunded.
        ZapisC("CPZ.DB", {{{"DoklSRada", "PLAN"},      {"DoklSCislo", "0001"},
                           {"DokladS", "PLAN0001"},    {"KdyVystaveno", D(3, 1)},
                           {"KdyUcPripad", D(3, 1)},   {"DatumSpl", D(3, 25)},
                           {"SmerPlatby", "V"},        {"Mena", "Kč"},
                           {"Firma", "SVJ"},           {"FirmaNazev", "SVJ Dlouhá 5"},
                           {"Text", "Nájem za duben"}, {"Druh", "NAJEM"},
                           {"Celkem", 8765.0},         {"CelkemVlastni", 8765.0},
                           {"Uhrazeno", 0.0},          {"UhrazVlastni", 0.0},
                           {"UhrazenoVse", false},     {"StavUhrad", "N"},
                           {"Stornovano", false},      {"Uctovano", "N"}},
                          {{"DoklSRada", "PLAN"},
                           {"DoklSCislo", "0002"},
                           {"DokladS", "PLAN0002"},
                           {"KdyVystaveno", D(3, 2)},
                           {"KdyUcPripad", D(3, 2)},
                           {"DatumSpl", D(3, 10)},
                           {"SmerPlatby", "P"},
                           {"Mena", "Kč"},
                           {"Firma", "SVJ"},
                           {"FirmaNazev", "SVJ Dlouhá 5"},
                           {"Text", "Přeplatek energií"},
                           {"Druh", "PRIJ"},
                           {"Celkem", 1500.0},
                           {"CelkemVlastni", 1500.0},
                           {"Uhrazeno", 1500.0},
                           {"UhrazVlastni", 1500.0},
                           {"UhrazenoVse", true},
                           {"StavUhrad", "U"},
                           {"Stornovano", false},
                           {"Uctovano", "A"}}});
        ZapisK("KTYPYSP.DB", {{{"Spotreba", "EL"}, {"Nazev", "Elektřina"}, {"Jednotka", "kWh"}}});
        ZapisK("KSPOTREB.DB", {{{"Spotreba", "EL"},
                                {"Datum", D(3, 31)},
                                {"Klic", 1},
                                {"PocStav", 1000.0},
                                {"KonStav", 1250.0},
                                {"Sazba", 4.5},
                                {"Zaloha", 900.0}}});
        Otevri();
    }

    // A unit of single-entry books in March 2024, opened: a sale of services and a purchase of
    // material in cash with the turnovers of their columns, an internal document of income and
    // one of expense, a closing operation of income and one of depreciation.
    void JednoduchyBrezen() {
        Zaloz("J");
        if (HasFatalFailure())
            return;
        RadaPokladny("P", "Pokladna", "0003");
        // The columns of the statement's sales and material lines.
        ZapisL("LSLOUPCE.DB",
               {{{"Sloupec", "09"}, {"Nazev", "Tržby za služby"}, {"Typ", "P"}, {"Obrat", 3456.7}},
                {{"Sloupec", "12"}, {"Nazev", "Nákup materiálu"}, {"Typ", "V"}, {"Obrat", 1250.0}}});
        Hotovost("P", "0001", D(3, 5), "P", 3456.7, "Oprava střechy", "", "09");
        Hotovost("P", "0002", D(3, 6), "V", 1250, "Šrouby a hřebíky", "", "12");
        const auto interni = [](const char *cislo, const char *smer, double castka) {
            return TPole{{"DoklRada", "I"},
                         {"DoklCislo", cislo},
                         {"Doklad", QStringLiteral("I") + cislo},
                         {"KdyVystaveno", D(3, 10)},
                         {"KdyUcPripad", D(3, 10)},
                         {"SmerPlatby", smer},
                         {"Castka", castka},
                         {"Text", "Přeúčtování"}};
        };
        ZapisC("CINTDOKL.DB", {interni("0001", "P", 600), interni("0002", "V", 70)});
        const auto uzaverkova = [](const char *cislo, const char *typ, double castka) {
            return TPole{
                {"DoklRada", "U"},         {"DoklCislo", cislo}, {"Doklad", QStringLiteral("U") + cislo},
                {"KdyUcPripad", D(3, 31)}, {"TypUzavOp", typ},   {"Castka", castka},
                {"Text", "Uzávěrka"}};
        };
        ZapisC("CUZAVOP.DB", {uzaverkova("0001", "P", 500), uzaverkova("0002", "H", 300)});
        Otevri();
    }

    TdmG *g = nullptr;
    TdmL *l = nullptr;
    qint32 firmaId = 0;
    QString unit;
    QString seznamy;
    TChosenNodes uzly;

private:
    int m_klic = 0;
};

// One definition of each group listed only for a household, over the household's own series,
// groups and kinds: where the group prints documents of a series, the series chosen in its
// window's tree reaches the caption and keeps the other series' document out.
TEST_F(HouseholdReportPdfTest, ShippedDefinitionOfEachHouseholdGroupWritesItsPdf) {
    DomacnostBrezen();
    if (HasFatalFailure())
        return;

    Projdi({
        {"Ucetnictvi/Pokladna",
         "Pokladní kniha",
         true,
         kOknoCPokladna,
         "HOT",
         {"Pokladní kniha", "Dokladová řada HOT", "převod", "30 000,00", "HOT0002", "Mzda za únor",
          "24 680,00", "HOT0005", "812,40", "Zůstatek", "52 633,10"},
         {"PEN0001", "97,30"}},
        {"Ucetnictvi/Pokladna/Kontroly",
         "Kontrola pokladních dokladů",
         true,
         kOknoCPokladna,
         "PEN",
         {"Kontrola pokladních dokladů", "Dokladová řada PEN", "PEN0002", "55,00",
          "Nezadaná hodnota údaje Druh", "Počet zjištění: 2"},
         {"PEN0001", "HOT0002"}},
        {"Ucetnictvi/Denik",
         "Peněžní deník po skupinách",
         true,
         nullptr,
         "",
         {"Peněžní deník", "HOT0002", "Mzda za únor", "24 680,00", "PEN0001", "97,30", "2 243,20"},
         {"HOT0001", "PEN0002"}},
        {"Ucetnictvi/Denik/VyvojPV",
         "Vývoj příjmů a výdajů po dnech",
         true,
         nullptr,
         "",
         {"Vývoj příjmů a výdajů po dnech", "5.3.2024", "24 680,00", "12.3.2024", "812,40"},
         {"20.2.2024", "30 000,00"}},
        {"Ucetnictvi/Denik/Kontroly",
         "Řádky deníku bez prvotních dokladů",
         false,
         nullptr,
         "",
         {"Řádky deníku bez prvotních dokladů", "HOT0009", "Řádek bez dokladu", "99,00"},
         {"HOT0002", "PEN0001"}},
        {"Ucetnictvi/PohledavkyZavazky",
         "Neuhrazené",
         true,
         kOknoCPZ,
         "PLAN",
         {"Nezaplacené plánované příjmy a výdaje", "Dokladová řada PLAN", "PLAN0001", "Nájem za duben",
          "8 765,00"},
         {"PLAN0002"}},
        {"Ucetnictvi/PohledavkyZavazky/Kontroly",
         "Nezaúčtované pohledávky a závazky",
         false,
         kOknoCPZ,
         "PLAN",
         {"Nezaúčtované pohledávky a závazky", "Dokladová řada PLAN", "PLAN0001", "8 765,00"},
         {"PLAN0002"}},
        {"Ucetnictvi/Sloupce",
         "Příjmy a výdaje podle skupin",
         true,
         nullptr,
         "",
         {"Příjmy a výdaje podle skupin", "Mzdy a platy", "24 680,00", "Potraviny", "1 234,50",
          "Výdaje celkem", "2 243,20", "22 436,80"},
         {"30 000,00"}},
        {"Ucetnictvi/Strediska",
         "Přehled podle míst",
         false,
         nullptr,
         "",
         {"Přehled podle míst", "CHATA", "Chata Sázava", "1 234,50", "25 688,70",
          "Období 1.3.2024 až 31.3.2024 (Datum)"},
         {"(KdyUcPripad)"}},
        {"Ucetnictvi/Vykony",
         "Přehled podle činností",
         false,
         nullptr,
         "",
         {"Přehled podle činností", "ZAHR", "Zahrada", "97,30", "26 825,90"},
         {}},
        {"Ucetnictvi/Zakazky",
         "Přehled podle osob",
         false,
         nullptr,
         "",
         {"Přehled podle osob", "JANA", "Jana Nováková", "812,40", "26 110,80"},
         {}},
        {"Kancelar/Adresar/PohledavkyZavazky",
         "Partneři s pohledávkami a závazky",
         true,
         nullptr,
         "",
         {"Partneři s pohledávkami a závazky", "Období 1.3.2024 až 31.3.2024", "SVJ Dlouhá 5", "PLAN0001",
          "8 765,00", "PLAN0002", "Pohledávky za partnera 1 500,00 1 500,00",
          "Závazky za partnera 8 765,00 0,00"},
         {"OdDo", "10 265,00"}},
        {"Kancelar/Spotreby",
         "Spotřeby po měsících",
         true,
         nullptr,
         "",
         {"Spotřeby po měsících", "03/2024", "1 125,00", "900,00"},
         {}},
        // A reading of one tariff without a flat fee costs its tariff's part.
        {"Kancelar/Spotreby",
         "Náklady podle druhů spotřeb",
         false,
         nullptr,
         "",
         {"Náklady podle druhů spotřeb", "EL Elektřina 1 125,00"},
         {}},
    });
}

// The shipped lists over rows of income and of expense never print a sum of both: a level whose
// rows run both ways sums its income and its expense apart, a list of totals that cannot tell them
// apart prints no grand sum. March's journal holds 24 680,00 of income and 2 243,20 of expense,
// its cash documents 24 680,00 and 2 199,20 (2 046,90 in the series HOT), its planned payments
// 1 500,00 and 8 765,00; the registers' turnovers 1 111,11 and 222,22 (kinds), 3 333,33 and
// 444,44 (groups). No sum of the two of a pair may print.
TEST_F(HouseholdReportPdfTest, NoShippedListSumsIncomeAndExpenseTogether) {
    DomacnostBrezen();
    if (HasFatalFailure())
        return;
    const std::vector<const char *> denik{"26 923,20"};
    const std::vector<const char *> pokladna{"26 879,20", "26 726,90"};
    const std::vector<const char *> planovane{"10 265,00"};
    // The journal by each dimension: its rows, their days and their totals by the type of group
    // split both ways or a total per type; the totals per place, activity and person, which the
    // household's rows give without a direction, print no grand sum.
    std::deque<std::string> nazvy;
    const auto nazev = [&nazvy](const char *format, const char *kdo) {
        nazvy.push_back(QString::fromUtf8(format).arg(QString::fromUtf8(kdo)).toStdString());
        return nazvy.back().c_str();
    };
    std::vector<TPripad> rozmery;
    for (const auto &[skupina, kdo, radek] : {std::tuple{"Ucetnictvi/Strediska", "míst", "25 688,70"},
                                              std::tuple{"Ucetnictvi/Vykony", "činností", "97,30"},
                                              std::tuple{"Ucetnictvi/Zakazky", "osob", "812,40"},
                                              std::tuple{"Kancelar/Adresar/Prehledy", "firem", ""}}) {
        rozmery.push_back(
            {skupina, nazev("Deník podle %1", kdo), false, nullptr, "", {"Výdaje: 2 243,20"}, denik});
        rozmery.push_back({skupina,
                           nazev("Vývoj podle %1 po dnech", kdo),
                           false,
                           nullptr,
                           "",
                           {"Výdaje: 2 243,20"},
                           denik});
        rozmery.push_back(
            {skupina, nazev("Součty podle %1 a typů skupin", kdo), true, nullptr, "", {"24 680,00"}, denik});
        if (*radek)
            rozmery.push_back({skupina, nazev("Přehled podle %1", kdo), false, nullptr, "", {radek}, denik});
    }
    Projdi(rozmery);
    Projdi({
        {"Ucetnictvi/Denik",
         "Peněžní deník",
         false,
         nullptr,
         "",
         {"Příjmy: 24 680,00", "Výdaje: 2 243,20"},
         denik},
        {"Ucetnictvi/Pokladna",
         "Seznam pokladních dokladů",
         false,
         nullptr,
         "",
         {"Příjmy: 24 680,00", "Výdaje: 2 046,90", "Výdaje: 2 199,20"},
         pokladna},
        {"Ucetnictvi/Pokladna",
         "Pokladní doklady podle data",
         false,
         nullptr,
         "",
         {"Příjmy: 24 680,00", "Výdaje: 2 046,90", "Výdaje: 2 199,20"},
         pokladna},
        {"Ucetnictvi/PohledavkyZavazky",
         "Seznam pohledávek a závazků",
         false,
         nullptr,
         "",
         {"Příjmy: 1 500,00", "Výdaje: 8 765,00"},
         planovane},
        {"Ucetnictvi/PohledavkyZavazky", "Stav úhrad", false, nullptr, "", {"Výdaje: 8 765,00"}, planovane},
        {"Ucetnictvi/Druhy",
         "Seznam druhů",
         false,
         nullptr,
         "",
         {"Příjmy: 1 111,11", "Výdaje: 222,22"},
         {"1 333,33"}},
        {"Ucetnictvi/Druhy", "Vývoj druhů po dnech", false, nullptr, "", {"Výdaje: 2 243,20"}, denik},
        {"Ucetnictvi/Druhy", "Deník podle druhů", false, nullptr, "", {"Výdaje: 2 243,20"}, denik},
        {"Ucetnictvi/Druhy",
         "Druhy podle skupin",
         true,
         nullptr,
         "",
         {"Příjmy 24 680,00", "Výdaje 2 243,20"},
         denik},
        {"Ucetnictvi/Druhy",
         "Přehled podle druhů bez počátečních stavů",
         false,
         nullptr,
         "",
         {"1 234,50"},
         denik},
        {"Ucetnictvi/Druhy", "Vývoj druhů bez počátečních stavů", false, nullptr, "", {"1 234,50"}, denik},
        {"Ucetnictvi/Sloupce",
         "Seznam skupin",
         false,
         nullptr,
         "",
         {"Příjmy: 3 333,33", "Výdaje: 444,44"},
         {"3 777,77"}},
        {"Ucetnictvi/Sloupce",
         "Deník po skupinách s rozpočty",
         false,
         nullptr,
         "",
         {"Výdaje: 2 243,20"},
         denik},
        {"Ucetnictvi/Sloupce", "Vývoj skupin po dnech", false, nullptr, "", {"Výdaje: 2 243,20"}, denik},
    });
}

// The groups and definitions listed only for single-entry books, over a unit of the kind made
// from its image with the series and columns its user enters first.
TEST_F(HouseholdReportPdfTest, ShippedDefinitionOfEachSingleEntryGroupWritesItsPdf) {
    JednoduchyBrezen();
    if (HasFatalFailure())
        return;

    Projdi({
        {"Ucetnictvi/Sloupce",
         "Příjmy a výdaje podle sloupců",
         true,
         nullptr,
         "",
         {"Příjmy a výdaje podle sloupců", "Tržby za služby", "3 456,70", "Nákup materiálu", "1 250,00",
          "2 206,70"},
         {}},
        {"Ucetnictvi/Denik",
         "Výkaz o příjmech a výdajích",
         true,
         nullptr,
         "",
         {"Výkaz o příjmech a výdajích", "Příjmy z prodeje zboží, výrobků a služeb 3 456,70",
          "Výdaje na nákup materiálu a zboží 1 250,00"},
         {}},
    });
}

// The same for the lists of single-entry books: the money journal holds 3 456,70 of income and
// 1 250,00 of expense (so do the columns' turnovers), the internal documents 600,00 and 70,00,
// the closing operations 500,00 of income and 300,00 of depreciation.
TEST_F(HouseholdReportPdfTest, NoSingleEntryListSumsIncomeAndExpenseTogether) {
    JednoduchyBrezen();
    if (HasFatalFailure())
        return;
    const std::vector<const char *> denik{"4 706,70"};
    const std::vector<const char *> uzaverka{"800,00"};
    Projdi({
        {"Ucetnictvi/Denik",
         "Peněžní deník",
         false,
         nullptr,
         "",
         {"Příjmy: 3 456,70", "Výdaje: 1 250,00"},
         denik},
        {"Ucetnictvi/Sloupce",
         "Seznam sloupců",
         false,
         nullptr,
         "",
         {"Příjmy: 3 456,70", "Výdaje: 1 250,00"},
         denik},
        {"Ucetnictvi/Sloupce",
         "Deník po sloupcích s rozpočty",
         false,
         nullptr,
         "",
         {"Výdaje: 1 250,00"},
         denik},
        {"Ucetnictvi/Sloupce", "Vývoj sloupců po dnech", false, nullptr, "", {"Výdaje: 1 250,00"}, denik},
        {"Ucetnictvi/InterniDoklady",
         "Seznam interních dokladů",
         false,
         nullptr,
         "",
         {"Příjmy: 600,00", "Výdaje: 70,00"},
         {"670,00"}},
        {"Ucetnictvi/UzaverkoveOperace",
         "Seznam uzávěrkových operací",
         false,
         nullptr,
         "",
         {"Příjmy: 500,00", "Výdaje: 300,00"},
         uzaverka},
        {"Ucetnictvi/UzaverkoveOperace",
         "Uzávěrkové operace po řadách",
         false,
         nullptr,
         "",
         {"Příjmy: 500,00", "Výdaje: 300,00"},
         uzaverka},
        {"Ucetnictvi/UzaverkoveOperace",
         "Uzávěrkové operace podle typu",
         false,
         nullptr,
         "",
         {"Příjmy: 500,00", "Výdaje: 300,00"},
         uzaverka},
    });
}

} // namespace
