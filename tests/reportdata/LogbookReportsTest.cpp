// The reports of the office module over a small unit with its car logbook and consumption book:
// the readings with their cost, the sums per type, date and month, the trips by kind with the
// vehicle chosen in the logbook's navigation, and the check of every trip. The shipped address
// and logbook definitions are previewed through the report run and their PDF text read back.

#include "ReportDataFixture.h"

#include "forms/SmallDialogs.h"
#include "lib/FSpin.h"
#include "lib/FTable.h"
#include "lib/LibReportFunctions.h"
#include "office/DmK.h"
#include "office/KancelarSestavy.h"
#include "platform/core/Exceptions.h"
#include "reportdata/LogbookReports.h"
#include "reportdata/OfficeReportData.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportOutput.h"
#include "system/CreateTables.h"

namespace {

// The office module's part in its reports, with the navigation chosen by the test instead of the
// windows' trees.
struct TKancelarTestu : TKancelarSestavy {
    QString vozidlo, spotreba;
    QString VybranyKod(const TrppInfo &, TKancelarOkno okno) override {
        return okno == TKancelarOkno::KnihaJizd ? vozidlo : spotreba;
    }
};

class LogbookReportsTest : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        QDir().mkpath(unit + QStringLiteral("/KDATA/S"));
        CreateKSTables(unit + QStringLiteral("/KDATA/S"));
        k = static_cast<TdmK *>(
            SystemApp().DataModules().Install(TDataModuleKind::K, std::make_unique<TdmK>()));
        QString msg;
        ASSERT_TRUE(k->Connect(unit, unit, false, msg)) << msg.toStdString();
        k->NastavPotvrzovani(false, false);
        auto kancelar = std::make_unique<TKancelarTestu>();
        navigace = kancelar.get();
        ReportDataProviders().Kancelar.Register(std::move(kancelar));
        ZapisK("KAUTA.DB",
               {{{"Vozidlo", "A1"}, {"Nazev", "Octavia"}}, {{"Vozidlo", "B2"}, {"Nazev", "Fabia"}}});
        ZapisK("KTYPYSP.DB", {{{"Spotreba", "EL"}, {"Nazev", "Elektřina"}, {"Jednotka", "kWh"}},
                              {{"Spotreba", "VO"}, {"Nazev", "Voda"}, {"Jednotka", "m3"}}});
        ZapisK("KSPOTREB.DB", {Odecet("EL", D(1, 15), 1, 900, 1000, 0, 0, 0, 300),
                               Odecet("EL", D(1, 31), 2, 1000, 1100, 500, 550, 100, 600),
                               Odecet("EL", D(2, 29), 3, 1100, 1150, 550, 550, 100, 300),
                               Odecet("VO", D(1, 31), 4, 10, 15, 0, 0, 0, 500)});
        ZapisK("KJIZDY.DB", {Jizda("A1", 1, D(3, 1), false, "Praha", "Brno"),
                             Jizda("A1", 2, D(3, 5), true, "Brno", "Praha"),
                             Jizda("B2", 1, D(3, 2), QVariant(), "Praha", "Kolín")});
    }
    void TearDown() override {
        ReportDataProviders().Kancelar.Register(nullptr);
        ReportDataTest::TearDown();
    }
    void ZapisK(const char *file, std::initializer_list<TPole> rows) {
        Zapis(QStringLiteral("/KDATA/S"), file, rows);
        for (TFTable *t : {k->taAuta, k->taJizdy, k->taSpotreby, k->taTypySP})
            if (t->Active())
                t->Refresh();
    }
    // A reading: prices 4 and 2 per unit of the two tariffs.
    static TPole Odecet(const char *typ, QVariant datum, int klic, double poc, double kon, double pocS,
                        double konS, double pausal, double zaloha) {
        return TPole{{"Spotreba", typ},        {"Datum", datum},
                     {"Klic", klic},           {"PocStav", poc},
                     {"KonStav", kon},         {"PocStavSnizena", pocS},
                     {"KonStavSnizena", konS}, {"Sazba", QString::fromLatin1(typ) == u"VO" ? 90.0 : 4.0},
                     {"SazbaSnizena", 2.0},    {"Pausal", pausal},
                     {"Zaloha", zaloha}};
    }
    static TPole Jizda(const char *vozidlo, int klic, QVariant datum, QVariant soukrome, const char *odkud,
                       const char *kam) {
        TPole p{{"Vozidlo", vozidlo},
                {"Klic", klic},
                {"Datum", datum},
                {"Odkud", odkud},
                {"Kam", kam},
                {"Vzdalenost", 100},
                {"PocStavTachometru", 1000},
                {"KonStavTachometru", 1100}};
        if (soukrome.isValid())
            p["Soukrome"] = soukrome;
        return p;
    }

    TdmK *k = nullptr;
    TKancelarTestu *navigace = nullptr;
};

// The readings with consumption, cost, advance and difference; the cost per type, per date and
// per month; the type chosen in the consumption book restricts all but the sums per type and
// adds its caption line; the definition's period reaches them through the print range.
TEST_F(LogbookReportsTest, ConsumptionBookReports) {
    for (const auto &[typ, routine] :
         {std::pair{6000, &SpotrebyOdecty}, std::pair{6001, &SpotrebyPodleTypu},
          std::pair{6002, &SpotrebyPodleData}, std::pair{6003, &SpotrebyPodleMesicu},
          std::pair{6100, &JizdyVse}, std::pair{6101, &JizdySluzebni}, std::pair{6102, &JizdySoukrome},
          std::pair{6120, &KontrolaJizd}})
        EXPECT_EQ(ReportTypes().Find(typ)->Routine, routine) << typ;
    const struct {
        const char *popis;
        TReportProc routine;
        const char *spotreba;
        QString period;
        QStringList fields;
        QStringList radky;
    } cases[] = {
        {"readings",
         &SpotrebyOdecty,
         "",
         {},
         {"Spotreba", "NazevSpotreby", "Spotrebovano", "SpotrebovanoSnizena", "Jednotka", "CelkovaCastka",
          "Rozdil"},
         {"EL|Elektřina|100|0|kWh|400|-100", "EL|Elektřina|100|50|kWh|600|0", "EL|Elektřina|50|0|kWh|300|0",
          "VO|Voda|5|0|m3|450|50"}},
        {"readings of the chosen type", &SpotrebyOdecty, "VO", {}, {"Spotreba", "CelkovaCastka"}, {"VO|450"}},
        {"readings of the period",
         &SpotrebyOdecty,
         "",
         QStringLiteral("(Datum>='02/01/2024')"),
         {"Spotreba", "CelkovaCastka"},
         {"EL|300"}},
        {"per type, whatever is chosen",
         &SpotrebyPodleTypu,
         "VO",
         {},
         {"Spotreba", "NazevSpotreby", "CelkovaCastka"},
         {"EL|Elektřina|1300", "VO|Voda|450"}},
        {"per date",
         &SpotrebyPodleData,
         "",
         {},
         {"CelkovaCastka", "Zalohy"},
         {"400|300", "1050|1100", "300|300"}},
        {"per date of the chosen type",
         &SpotrebyPodleData,
         "EL",
         {},
         {"CelkovaCastka"},
         {"400", "600", "300"}},
        {"per month",
         &SpotrebyPodleMesicu,
         "",
         {},
         {"MesRok", "Celkem", "Zalohy"},
         {"01/2024|1450|1400", "02/2024|300|300"}},
        {"per month of the chosen type",
         &SpotrebyPodleMesicu,
         "EL",
         {},
         {"MesRok", "Celkem"},
         {"01/2024|1000", "02/2024|300"}},
        {"per month of the period",
         &SpotrebyPodleMesicu,
         "",
         QStringLiteral("(Datum<='01/31/2024')"),
         {"MesRok", "Celkem"},
         {"01/2024|1450"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.popis);
        navigace->spotreba = QLatin1String(c.spotreba);
        ASSERT_TRUE(
            SpustS(c.routine, QStringLiteral("quSpotreby"), [&](TrppInfo &i) { i.PeriodSql = c.period; }));
        EXPECT_EQ(Radky(info.DataSet, c.fields), c.radky);
        const QString radek = *c.spotreba && c.routine != &SpotrebyPodleTypu
                                  ? QStringLiteral("\r\nSpotřeba - %1 ").arg(QLatin1String(c.spotreba))
                                  : QString();
        EXPECT_EQ(info.Selection, QStringLiteral("Všechny záznamy") + radek);
        EXPECT_EQ(info.DataSetNames, QStringList{"quSpotreby"});
    }
    // The sums per type, date and month belong to the global data module.
    EXPECT_EQ(info.DataSet->parent(), SystemApp().DataModules().dmG());

    // The monthly table counts empty meter states, prices and fees as 0; it is made anew, and the
    // readings table keeps its filter and record.
    ZapisK("KSPOTREB.DB", {{{"Spotreba", "VO"},
                            {"Datum", D(2, 10)},
                            {"Klic", 5},
                            {"PocStav", 15.0},
                            {"KonStav", 20.0},
                            {"Sazba", 90.0}}});
    TFTable *odecty = k->taSpotreby;
    odecty->SetFilter(QStringLiteral("Spotreba='EL'"));
    odecty->SetFiltered(true);
    odecty->Last();
    const QString klic = odecty->FieldByName(QStringLiteral("Klic"))->AsString();
    navigace->spotreba.clear();
    ASSERT_TRUE(Spust(&SpotrebyPodleMesicu, QStringLiteral("quSpotreby")));
    EXPECT_EQ(Radky(info.DataSet, {"MesRok", "Celkem", "Zalohy"}),
              QStringList({"01/2024|1450|1400", "02/2024|750|300"}));
    EXPECT_TRUE(odecty->Filtered());
    EXPECT_EQ(odecty->FieldByName(QStringLiteral("Klic"))->AsString(), klic);
    EXPECT_FALSE(odecty->ControlsDisabled());
}

// All, business and private trips in the order of vehicle and date: a trip without the private
// flag is only among all of them; the vehicle chosen in the logbook restricts them.
TEST_F(LogbookReportsTest, TripsByKindAndChosenVehicle) {
    const struct {
        TReportProc routine;
        const char *vozidlo;
        QStringList radky;
    } cases[] = {
        {&JizdyVse, "", {"A1|Praha|Brno|Octavia", "A1|Brno|Praha|Octavia", "B2|Praha|Kolín|Fabia"}},
        {&JizdySluzebni, "", {"A1|Praha|Brno|Octavia"}},
        {&JizdySoukrome, "", {"A1|Brno|Praha|Octavia"}},
        {&JizdyVse, "B2", {"B2|Praha|Kolín|Fabia"}},
        {&JizdySoukrome, "B2", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vozidlo);
        navigace->vozidlo = QLatin1String(c.vozidlo);
        ASSERT_TRUE(Spust(c.routine, QStringLiteral("quKnihaJizd")));
        // The vehicle's name comes from the vehicles (the trips have no column of that name).
        const QStringList radky = Radky(info.DataSet, {"Vozidlo", "Odkud", "Kam", "Nazev"});
        EXPECT_EQ(radky, c.radky);
        EXPECT_EQ(
            info.Selection,
            QStringLiteral("Všechny záznamy") +
                (*c.vozidlo ? QStringLiteral("\r\nVozidlo - %1 ").arg(QLatin1String(c.vozidlo)) : QString()));
    }
}

// Every trip is checked: one row per message with the trip's date, vehicle and driver, "Ch" for
// an error and "V" for a warning; the logbook keeps its record. Without the office module the
// report says so.
TEST_F(LogbookReportsTest, CheckOfEveryTrip) {
    ZapisK("KJIZDY.DB", {{{"Vozidlo", "Z9"},
                          {"Klic", 1},
                          {"Datum", D(3, 9)},
                          {"DatumPrij", D(3, 8)},
                          {"Ridic", "R9"},
                          {"Vzdalenost", 100},
                          {"PocStavTachometru", 1000},
                          {"KonStavTachometru", 1100}}});
    TFTable *jizdy = k->taJizdy;
    jizdy->First();
    ASSERT_TRUE(Spust(&KontrolaJizd, QStringLiteral("quKontrola")));
    const QStringList radky = Radky(info.DataSet, {"Doklad", "DokladS", "TypChyby", "Chyba"});
    ASSERT_EQ(radky.size(), 3) << radky.join(u'\n').toStdString();
    EXPECT_TRUE(radky[0].startsWith(QStringLiteral("Z9|R9|Ch|V seznamu vozidel neexistuje vozidlo Z9.")));
    EXPECT_TRUE(radky[1].startsWith(QStringLiteral("Z9|R9|Ch|Datum příjezdu je menší než datum odjezdu.")));
    EXPECT_TRUE(radky[2].startsWith(QStringLiteral("Z9|R9|V|"))) << radky[2].toStdString();
    info.DataSet->First();
    EXPECT_EQ(info.DataSet->FieldByName(QStringLiteral("Datum"))->AsDateTime().toDate(), QDate(2024, 3, 9));
    EXPECT_EQ(jizdy->FieldByName(QStringLiteral("Vozidlo"))->AsString(), QStringLiteral("A1"));
    EXPECT_FALSE(jizdy->ControlsDisabled());

    ReportDataProviders().Kancelar.Register(nullptr);
    EXPECT_THROW(Spust(&JizdyVse, QStringLiteral("quKnihaJizd")), Exception);
}

// The shipped address list, address labels and car logbook previewed through the report run:
// their pages, written as PDF, read back.
class ShippedOfficePreviewTest : public LogbookReportsTest {
protected:
    void SetUp() override {
        // The consumption book's reports belong to households.
        typ = QStringLiteral("H");
        LogbookReportsTest::SetUp();
        if (HasFatalFailure())
            return;
        // The labels leave the first position of the sheet empty.
        m_modal = DialogService::setHandler([this](QWidget &window) {
            if (auto *dotaz = qobject_cast<TfmAskInteger *>(&window)) {
                dotaz->seNumber()->SetValue(1);
                return int(mrOk);
            }
            return Modal(window);
        });
    }
    void TearDown() override {
        DialogService::setHandler(std::move(m_modal));
        LogbookReportsTest::TearDown();
    }
    TReportRec &Shipped(const char *skupina, const char *nazev) {
        if (const TReportGroup *group = ReportGroups()->FindGroup(QStringLiteral("Kancelar")))
            if (const TReportGroup *podskupina = group->FindGroup(QLatin1String(skupina)))
                for (const auto &rec : podskupina->Definitions())
                    if (rec->GetNazev() == QString::fromUtf8(nazev))
                        return *rec;
        throw std::runtime_error(std::string("no shipped definition ") + nazev);
    }

private:
    DialogService::Handler m_modal;
};

TEST_F(ShippedOfficePreviewTest, AddressListLabelsAndLogbookPreview) {
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    ZapisL("LADRESY.DB", {{{"Firma", "A1"},
                           {"Nazev", "Zeta s.r.o."},
                           {"Titul", "Ing."},
                           {"KrestniJmeno", "Jan"},
                           {"Prijmeni", "Novák"},
                           {"Ulice", "Dlouhá 5"},
                           {"PSC", "110 00"},
                           {"Misto", "Praha"},
                           {"ICO", "12345679"}},
                          {{"Firma", "B2"}, {"Nazev", "Alfa"}, {"Misto", "Brno"}}});
    const struct {
        const char *skupina;
        const char *nazev;
        qint32 typ;
        const char *od;
        const char *doDne;
        std::vector<const char *> texty;
        std::vector<const char *> chybi;
    } cases[] = {
        {"Prehledy",
         "Adresy",
         1002,
         "1.3.2024",
         "31.3.2024",
         {"Adresy", "Zeta s.r.o.", "Dlouhá 5", "110 00", "12345679", "Alfa", "Brno"},
         {}},
        {"Stitky",
         "Adresní štítky",
         1000,
         "1.3.2024",
         "31.3.2024",
         {"Zeta s.r.o.", "Ing. Jan Novák", "110 00 Praha", "Alfa"},
         {}},
        {"KnihaJizd",
         "Kniha jízd",
         6100,
         "1.3.2024",
         "31.3.2024",
         {"Kniha jízd", "Období 1.3.2024", "Octavia", "Fabia", "Kolín", "soukromá", "služební", "300"},
         {"False", "True"}},
        {"Spotreby",
         "Spotřeby po měsících",
         6003,
         "1.1.2024",
         "29.2.2024",
         {"Spotřeby po měsících", "01/2024", "02/2024", "1 750,00", "1 700,00"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        TReportRec &rec = Shipped(c.skupina, c.nazev);
        EXPECT_EQ(rec.ReportType(), c.typ);
        RunReport(rec, {0, QString(), 1, QLatin1String(c.od), QLatin1String(c.doDne), 0});
        ASSERT_FALSE(m_previews->shown.empty());
        OcekavejTexty(c.texty, c.chybi);
        m_previews->shown.clear();
    }
    EXPECT_EQ(LeftTemplates(), QStringList());
}

} // namespace
