// The shipped overviews by cost centre, performance, job, partner, posting kind and column, the
// VAT records entered twice, the address lists, envelopes and check, the consumptions and the
// trips, each previewed through the report run over one small unit in the kind of book-keeping
// its group serves: the texts of the pages read back from their PDF, and every text of a page
// inside its box.

#include "ReportDataFixture.h"

#include "forms/SmallDialogs.h"
#include "lib/FSpin.h"
#include "lib/FTable.h"
#include "lib/LibReportFunctions.h"
#include "office/DmK.h"
#include "office/KancelarSestavy.h"
#include "platform/report/ReportTextLayout.h"
#include "reportdata/OfficeReportData.h"
#include "reports/ReportFiles.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "reports/ShippedReports.h"
#include "system/CreateTables.h"
#include "system/DictionaryRows.h"
#include "system/DmG.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace {

// The office module's part in its reports; no vehicle or consumption type is chosen.
struct TKancelarBezVyberu : TKancelarSestavy {
    // Answers any request for a chosen code with a null string, whatever report or window asks, so
    // a report that takes its vehicle or consumption type from the office module gets none.
    QString VybranyKod(const TrppInfo &, TKancelarOkno) override { return QString(); }
};

// SetUp writes one small set of registers, journal rows, documents and trips, and the three tests
// only differ in the kind of unit they set in typ before refreshing the report groups. The amounts
// are picked so that a sum shows which rows went into it, which the expected and forbidden texts
// of the first test rely on: change a row here and those texts must be worked out again.
class ShippedOverviewReportsTest : public ReportDataTest {
protected:
    // The order matters: the base fixture prepares the unit, the report functions are registered,
    // the K tables are created on disk and only then does the module connect to them. The rows
    // come last, because ZapisK reaches the tables through k.
    void SetUp() override {
        ReportDataTest::SetUp();
        // A fatal assertion inside the base SetUp returns only from that function, so without this
        // check the code below would go on with a unit that was never prepared.
        if (HasFatalFailure())
            return;
        RegisterLibReportFunctions();
        RegisterSystemReportFunctions();
        // mkpath also creates missing parent folders and succeeds when the folder is already
        // there, so CreateKSTables gets an existing directory either way.
        QDir().mkpath(unit + QStringLiteral("/KDATA/S"));
        CreateKSTables(unit + QStringLiteral("/KDATA/S"));
        k = static_cast<TdmK *>(
            SystemApp().DataModules().Install(TDataModuleKind::K, std::make_unique<TdmK>()));
        QString msg;
        // If the connection fails, this leaves SetUp and GoogleTest does not run the test body, so
        // no test works with an unconnected module; msg tells the reason in the log.
        ASSERT_TRUE(k->Connect(unit, unit, false, msg)) << msg.toStdString();
        k->NastavPotvrzovani(false, false);
        ReportDataProviders().Kancelar.Register(std::make_unique<TKancelarBezVyberu>());

        SetFirma("DruhPS", QStringLiteral("PS"));
        ZapisL("LSTRED.DB", {{{"Stredisko", "S1"}, {"Nazev", "Dílna"}}});
        ZapisL("LVYKONY.DB", {{{"Vykon", "V1"}, {"Nazev", "Montáž"}}});
        ZapisL("LZAKAZKY.DB", {{{"Zakazka", "Z1"}, {"Nazev", "Stavba domu"}}});
        // Only PRI has a budget. The overview with budgets (type 10000) therefore prints 5 000 - 4
        // 700 = 300,00 left for PRI, and 0 - 1 500 = -1 500,00 for NAK, whose budget is not given.
        ZapisL("LDRUHY.DB", {{{"Druh", "PRI"}, {"Nazev", "Prodej výrobků"}, {"Rozpocet", 5000.0}},
                             {{"Druh", "NAK"}, {"Nazev", "Nákup materiálu"}}});
        // The codes 01 and 02 are the ones the journal rows carry in Sloupec, and 01 is also what
        // the tests put into volba for the report of a single column.
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Tržby"}, {"Typ", "P"}},
                               {{"Sloupec", "02"}, {"Nazev", "Materiál"}, {"Typ", "V"}}});
        // The only partner with an address record. The letter in SpecSym gives the address book
        // check (type 1004) its non-numeric character to report, while the title, names, street
        // and postcode supply the lines expected on the envelope.
        ZapisL("LADRESY.DB", {{{"Firma", "NO"},
                               {"Nazev", "Novák a syn s.r.o."},
                               {"Titul", "Ing."},
                               {"KrestniJmeno", "Jan"},
                               {"Prijmeni", "Novák"},
                               {"Ulice", "Dlouhá 5"},
                               {"PSC", "110 00"},
                               {"Misto", "Praha"},
                               {"Stat", "CZ"},
                               {"SpecSym", "X1"}}});
        // Centre S1: income 3 000 in January and 1 000 in February, expenses 1 500; income of
        // 700 without a centre; a row of March outside the period.
        ZapisC("CDENIK.DB", {Radek(1, 1, 10, "P", "PRI", "01", 3000.0, true),
                             Radek(2, 2, 12, "P", "PRI", "01", 1000.0, true),
                             Radek(3, 1, 20, "V", "NAK", "02", 1500.0, true),
                             Radek(4, 1, 25, "P", "PRI", "01", 700.0, false),
                             Radek(9, 3, 5, "P", "PRI", "01", 999.0, true)});
        // Two records of 1 210,00 on 15 January for Novák; one of the same amount a day later
        // for another partner.
        const auto dph = [](const char *rada, int den, const char *firma) {
            // The series letter and the fixed number make the document name, so V gives V0001. The
            // tax fields agree with the total: 1 000 base + 210 tax = 1 210, with nothing in the
            // reduced rate or outside the tax.
            return TPole{
                {"DoklRada", rada},      {"DoklCislo", "0001"},     {"Doklad", QLatin1String(rada) + "0001"},
                {"DatumDPH", D(1, den)}, {"TypDPH", "UD"},          {"ZpracovatDPH", true},
                {"Firma", firma},        {"CastkaVlastni", 1210.0}, {"ZaklDPHz", 1000.0},
                {"DPHz", 210.0},         {"ZaklDPHs", 0.0},         {"DPHs", 0.0},
                {"BezDane", 0.0}};
        };
        // The three rows share amount and type and differ in date and partner, which tells the
        // duplicate checks apart: same amount and type finds all 3, same amount and date finds
        // V0001 and W0001, and same amount and partner finds those two as well, leaving out X0001.
        ZapisC("CPOKL.DB", {dph("V", 15, "NO"), dph("W", 15, "NO"), dph("X", 16, "AL")});

        // Documents of Novák: an invoice of January, a proforma invoice, an invoice of March.
        const auto doklad = [](const char *cislo, const char *typDokladu, int mesic, double castka) {
            // The number is appended to the series, so "1" becomes FAV1. Each document has 1 000
            // in UhrazVlastni whatever its total, hence the 1 000,00 expected beside 2 420,00 for
            // the January invoice.
            return TPole{{"DoklSRada", "FAV"},
                         {"DoklSCislo", cislo},
                         {"DokladS", QStringLiteral("FAV") + cislo},
                         {"Agenda", "FV"},
                         {"TypDokladu", typDokladu},
                         {"Firma", "NO"},
                         {"KdyVystaveno", D(mesic, 3)},
                         {"CelkemVlastni", castka},
                         {"UhrazVlastni", 1000.0},
                         {"Stornovano", false}};
        };
        // Only FAV1 belongs in the January list of type 1003: FAV2 differs by its document type
        // and FAV3 by its March date, and the test expects neither name on the pages.
        ZapisC("CPZ.DB",
               {doklad("1", "F", 1, 2420.0), doklad("2", "P", 1, 777.0), doklad("3", "F", 3, 888.0)});

        // A1 is the only vehicle on the list, so its plate and name are printed for the A1 trips
        // and the trip of Z9 has no vehicle record to match.
        ZapisK("KAUTA.DB", {{{"Vozidlo", "A1"}, {"Nazev", "Octavia"}, {"SPZ", "1AB 2345"}}});
        // The business trips of A1 add up to 112 + 200 = 312 km, and at 5,00 a kilometre to 1
        // 560,00. The private trip of 50 km to Kolín must appear in the list of private trips and
        // be missing from the business one.
        ZapisK("KJIZDY.DB", {Jizda("A1", 1, 8, false, "Praha", "Brno", 112, 5.0),
                             Jizda("A1", 2, 9, false, "Brno", "Jihlava", 200, 5.0),
                             Jizda("A1", 3, 10, true, "Praha", "Kolín", 50, 5.0),
                             // a vehicle missing from the list of vehicles fails the check
                             Jizda("Z9", 4, 11, false, "Praha", "Beroun", 30, 0.0)});
        // The post book's window keeps its table open; its list prints that table.
        k->taPosta->Open();
        // Written after taPosta is opened, so it is the Refresh in ZapisK that brings the rows
        // into the open table. The first letter falls in January and is expected in the list; the
        // one of March must be left out by the period.
        ZapisK("KPOSTA.DB",
               {{{"Klic", 1}, {"Typ", "P"}, {"Datum", D(1, 5)}, {"Firma", "NO"}, {"Vec", "Objednávka dřeva"}},
                {{"Klic", 2}, {"Typ", "P"}, {"Datum", D(3, 5)}, {"Vec", "Faktura za plyn"}}});
        // The unit kWh and the name come from this record; the reading below refers to it by the
        // code EL.
        ZapisK("KTYPYSP.DB", {{{"Spotreba", "EL"}, {"Nazev", "Elektřina"}, {"Jednotka", "kWh"}}});
        // The cost is (1 000 - 900) * 4,00 + 100 flat charge = 500, and against the advance of 300
        // the difference is 300 - 500 = -200. The reduced-rate readings are zero and add nothing.
        ZapisK("KSPOTREB.DB", {{{"Spotreba", "EL"},
                                {"Datum", D(1, 31)},
                                {"Klic", 1},
                                {"PocStav", 900.0},
                                {"KonStav", 1000.0},
                                {"PocStavSnizena", 0.0},
                                {"KonStavSnizena", 0.0},
                                {"SazbaSnizena", 0.0},
                                {"Sazba", 4.0},
                                {"Pausal", 100.0},
                                {"Zaloha", 300.0}}});
    }
    // The provider is registered outside the fixture, in the object ReportDataProviders returns,
    // so it has to be withdrawn here or it would still be registered when the next test starts. It
    // goes before the base teardown.
    void TearDown() override {
        ReportDataProviders().Kancelar.Register(nullptr);
        ReportDataTest::TearDown();
    }

    // Writes rows into a table of the K module's folder and then refreshes the module's tables
    // that are open, so that reports reading through k see the new rows and not the state at the
    // time of opening.
    void ZapisK(const char *file, std::initializer_list<TPole> rows) {
        Zapis(QStringLiteral("/KDATA/S"), file, rows);
        // All five tables are gone through whichever file was written; closed ones are skipped, as
        // Refresh needs an open dataset and a closed table reads the file when it is opened.
        for (TFTable *t : {k->taAuta, k->taJizdy, k->taSpotreby, k->taTypySP, k->taPosta})
            if (t->Active())
                t->Refresh();
    }
    // A journal row of 2024 with the centre, performance, job and partner, or none of them.
    static TPole Radek(int klic, int mesic, int den, const char *smer, const char *druh, const char *sloupec,
                       double celkem, bool dimenze) {
        // Pads the key with zeros to four digits, so key 9 becomes 0009 and the document P0009,
        // the name the journal reports must not print for the March row.
        const QString cislo = QStringLiteral("%1").arg(klic, 4, 10, QLatin1Char('0'));
        // The key, number and document name all come from klic, so a row can be found on a page by
        // its document name alone.
        TPole p{{"DoklRada", "P"},
                {"DoklCislo", cislo},
                {"Klic", klic},
                {"Doklad", QStringLiteral("P") + cislo},
                {"Agenda", "P"},
                {"SmerPlatby", smer},
                {"KdyUcPripad", D(mesic, den)},
                {"Druh", druh},
                {"Sloupec", sloupec},
                {"Text", "Zakázka"},
                {"Celkem", celkem}};
        // Without dimenze the four fields are not set at all. Such a row still counts in the
        // totals but belongs to no centre, performance, job or partner: the 700 of row 4 is what
        // separates 4 000,00 for S1 from 4 700,00 overall.
        if (dimenze)
            p.insert({{"Stredisko", "S1"}, {"Vykon", "V1"}, {"Zakazka", "Z1"}, {"Firma", "NO"}});
        return p;
    }
    static TPole Jizda(const char *vozidlo, int klic, int den, bool soukrome, const char *odkud,
                       const char *kam, int km, double nahradaKm) {
        // Departure and arrival are the same day of March 2024, and the final odometer reading is
        // derived from the distance, for example 1000 + 112 = 1112, so the two always agree.
        return TPole{{"Vozidlo", vozidlo},
                     {"Klic", klic},
                     {"Datum", D(3, den)},
                     {"DatumPrij", D(3, den)},
                     {"Odkud", odkud},
                     {"Kam", kam},
                     {"Soukrome", soukrome},
                     {"Vzdalenost", km},
                     {"PocStavTachometru", 1000},
                     {"KonStavTachometru", 1000 + km},
                     {"NahradyKm", nahradaKm}};
    }

    // The group of that path listed for the open unit (two groups may share a folder).
    static const TReportGroup *Skupina(const TReportGroup &group, const QString &path) {
        // Both conditions must hold: a group with the right path that is not listed for the open
        // unit does not end the search, which goes on in its subgroups and then in its siblings.
        // The parents are not examined here, so a caller that cares whether they are listed must
        // climb them itself.
        if (group.Path() == path && group.IsListed())
            return &group;
        // Searches depth first and returns the first match, so the order of the groups decides if
        // two listed ones share a path.
        for (const auto &child : group.Groups())
            if (const TReportGroup *found = Skupina(*child, path))
                return found;
        return nullptr;
    }
    // The copy listed for the open unit where the household's and the firms' copies share the name.
    TReportRec *Definice(const char *path, const char *nazev) {
        // The first definition of that name is kept, and a listed one met later replaces it. An
        // unlisted copy is thus returned only when no copy is listed, and the caller's check of
        // IsListed then fails with a clear message; null means that the group or the name was not
        // found.
        TReportRec *found = nullptr;
        if (const TReportGroup *group = Skupina(*ReportGroups(), QString::fromUtf8(path)))
            for (const auto &rec : group->Definitions())
                if (rec->GetNazev() == QString::fromUtf8(nazev) && (!found || rec->IsListed()))
                    found = rec.get();
        return found;
    }

    // Every text of the last preview fits the box it was laid out in, and the last page prints
    // its number where the report numbers its pages.
    void OcekavejRozvrzeni(bool cisloStrany) {
        // Looks only at the newest preview and takes shown.back() without asking, so the caller
        // must first make sure that a preview was shown.
        TReportTextMeasurer measurer;
        const auto &pages = m_previews->shown.back()->Pages();
        // Leaves the function on an empty preview, since pages.back() below needs at least one
        // page.
        ASSERT_FALSE(pages.empty());
        for (const TReportPage &page : pages)
            for (const TReportPrimitive &item : page.items) {
                // Lines, frames and other primitives have no text to measure.
                if (item.kind != TReportPrimitive::Kind::Text)
                    continue;
                // The text is already broken into lines, so each line is measured by itself in the
                // item's own font. Only the width is compared, with 0.05 allowed for rounding.
                for (const QString &line : item.lines) {
                    EXPECT_LE(measurer.Width(item.font, line), item.rect.width() + 0.05)
                        << item.element.toStdString() << ": " << line.toStdString();
                }
            }
        const TReportPage &last = pages.back();
        if (cisloStrany) {
            // The list is searched for a whole text, not a part of one, so on page 1 an element
            // must read exactly "Strana 1" and "Strana 12" would not do.
            EXPECT_TRUE(last.Texts().contains(QStringLiteral("Strana %1").arg(last.number)))
                << last.Texts().join(u'|').toStdString();
        }
    }

    // The module belongs to the application's data modules, which took it over in Install; this
    // pointer only borrows it and is null until SetUp has installed it.
    TdmK *k = nullptr;
};

// Runs each row of the table as one report: sets the kind of unit, refreshes the groups, finds the
// definition by group and name, checks its type, previews it for the period and compares the texts
// and the layout.
TEST_F(ShippedOverviewReportsTest, ShippedDefinitionsPreviewTheirRows) {
    const struct {
        const char *skupina;
        const char *nazev;
        // The report type expected in the definition found by name, so a name that leads to
        // another report is noticed before its pages are read.
        qint32 typ;
        const char *jednotka; // H household, J single-entry, P double-entry
        const char *od;
        const char *doDne;
        // Texts the pages must contain. For January and February the income with a centre is 3 000
        // + 1 000 = 4 000, with the row of 700 it is 4 700, and the result is 4 700 - 1 500 = 3
        // 200. An overview adding both directions gives 4 000 + 1 500 = 5 500 for S1, V1, Z1 or
        // Novák.
        std::vector<const char *> texty;
        // Texts that must not appear, each pointing at one mistake: 999 or P0009 is the March row
        // let into the period, and 6 200,00 is 4 700 + 1 500, the sum that comes out when the row
        // without a centre is mixed in with the others.
        std::vector<const char *> chybi;
    } cases[] = {
        {"Ucetnictvi/Strediska",
         "Součty podle míst a typů skupin",
         15000,
         "H",
         "1.1.2024",
         "29.2.2024",
         {"Dílna", "4 000", "1 500", "700"},
         {"999"}},
        {"Ucetnictvi/Strediska",
         "Příjmy a výdaje podle míst",
         15020,
         "H",
         "1.1.2024",
         "29.2.2024",
         {"Místo", "Příjmy", "S1", "Dílna", "4 000,00", "700,00", "Příjmy celkem", "4 700,00",
          "Výdaje celkem", "1 500,00", "3 200,00"},
         {"999"}},
        {"Kancelar/Adresar/Prehledy",
         "Příjmy a výdaje podle firem",
         18020,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"Novák a syn s.r.o.", "4 000,00", "1 500,00", "3 200,00"},
         {}},
        {"Ucetnictvi/Druhy",
         "Příjmy a výdaje podle druhů",
         10001,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"Prodej výrobků", "4 700,00", "Nákup materiálu", "1 500,00", "3 200,00"},
         {}},
        {"Ucetnictvi/Druhy",
         "Vývoj příjmů a výdajů podle druhů",
         10003,
         "P",
         "1.1.2024",
         "31.1.2024",
         {"3 000,00", "700,00", "1 500,00", "2 200,00"},
         {"1 000,00"}},
        {"Ucetnictvi/Sloupce",
         "Příjmy a výdaje podle sloupců",
         10101,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"Tržby", "4 700,00", "Materiál", "1 500,00", "3 200,00"},
         {}},
        {"Ucetnictvi/Sloupce",
         "Vývoj příjmů a výdajů po dnech",
         10104,
         "H",
         "1.2.2024",
         "29.2.2024",
         {"1 000,00"},
         {"3 000,00"}},
        {"Ucetnictvi/Strediska",
         "Deník podle středisek",
         15001,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"S1", "P0001", "P0002", "P0003", "P0004"},
         {"P0009"}},
        {"Ucetnictvi/Strediska",
         "Vývoj podle středisek po dnech",
         15002,
         "P",
         "1.1.2024",
         "31.1.2024",
         {"S1", "3 000,00", "1 500,00", "5 200,00"},
         {"12.2.2024"}},
        {"Ucetnictvi/Vykony",
         "Přehled podle činností",
         16021,
         "H",
         "1.1.2024",
         "29.2.2024",
         {"V1", "Montáž", "5 500,00", "700"},
         {"6 200,00"}},
        {"Ucetnictvi/Zakazky",
         "Deník podle osob",
         17001,
         "H",
         "1.1.2024",
         "29.2.2024",
         {"Z1", "P0001", "3 000,00", "4 700,00"},
         {"P0009"}},
        {"Kancelar/Adresar/Prehledy",
         "Přehled podle firem",
         18021,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"NO", "Novák a syn s.r.o.", "5 500,00"},
         {}},
        {"Ucetnictvi/Druhy",
         "Přehled podle druhů s rozpočty",
         10000,
         "H",
         "1.1.2024",
         "29.2.2024",
         {"PRI", "Prodej výrobků", "5 000,00", "4 700,00", "300,00", "NAK", "1 500,00", "-1 500,00"},
         {"999"}},
        {"Ucetnictvi/Druhy",
         "Vývoj druhů po dnech",
         10002,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"PRI", "3 000,00", "1 000,00", "700", "4 700,00"},
         {"999"}},
        {"Ucetnictvi/Druhy",
         "Deník podle druhů",
         10005,
         "P",
         "1.1.2024",
         "29.2.2024",
         {"Nákup materiálu", "P0003", "P0004"},
         {"P0009"}},
        {"Ucetnictvi/Sloupce",
         "Vývoj skupin po dnech",
         10103,
         "H",
         "1.2.2024",
         "29.2.2024",
         {"Tržby", "1 000,00"},
         {"3 000,00"}},
        {"Ucetnictvi/DPH",
         "Záznamy DPH se stejnou částkou a datem",
         20103,
         "J",
         "1.1.2024",
         "31.1.2024",
         {"V0001", "W0001", "1 210,00", "1 000,00", "210,00", "15.1.2024", "Záznamů se stejnými údaji: 2"},
         {"X0001"}},
        {"Ucetnictvi/DPH",
         "Záznamy DPH se stejnou částkou a typem",
         20102,
         "P",
         "1.1.2024",
         "31.1.2024",
         {"V0001", "W0001", "X0001", "Záznamů se stejnými údaji: 3"},
         {}},
        {"Ucetnictvi/DPH",
         "Záznamy DPH se stejnou částkou a firmou",
         20104,
         "J",
         "1.1.2024",
         "31.1.2024",
         {"V0001", "W0001"},
         {"X0001"}},
        {"Kancelar/Adresar",
         "Adresy s PSČ a místem",
         1,
         "H",
         "1.1.2024",
         "31.1.2024",
         {"NO", "Ing. Novák", "110 00", "Praha"},
         {}},
        {"Kancelar/Adresar/PohledavkyZavazky",
         "Partneři s pohledávkami a závazky",
         1003,
         "J",
         "1.1.2024",
         "31.1.2024",
         {"Novák a syn s.r.o.", "FAV1", "2 420,00", "1 000,00", "Bez směru za partnera"},
         {"FAV2", "FAV3"}},
        {"Kancelar/Adresar/Obalky",
         "Obálky",
         1001,
         "H",
         "1.1.2024",
         "31.1.2024",
         {"Novák a syn s.r.o.", "Ing. Jan Novák", "Dlouhá 5", "110 00 Praha CZ"},
         {}},
        {"Kancelar/Adresar/Kontroly",
         "Kontrola adresáře",
         1004,
         "J",
         "1.1.2024",
         "31.1.2024",
         {"NO", "Chybný nenumerický znak"},
         {}},
        {"Kancelar/Spotreby",
         "Odečty spotřeb",
         6000,
         "H",
         "1.1.2024",
         "31.1.2024",
         {"Elektřina", "kWh", "500", "300", "-200"},
         {}},
        {"Kancelar/Spotreby",
         "Náklady podle druhů spotřeb",
         6001,
         "H",
         "1.1.2024",
         "31.1.2024",
         {"Elektřina", "500"},
         {}},
        {"Kancelar/KnihaJizd",
         "Služební jízdy",
         6101,
         "H",
         "1.3.2024",
         "31.3.2024",
         {"Služební jízdy", "1AB 2345", "Octavia", "Jihlava", "312", "1 560,00"},
         {"Kolín"}},
        {"Kancelar/KnihaJizd",
         "Soukromé jízdy",
         6102,
         "J",
         "1.3.2024",
         "31.3.2024",
         {"1AB 2345", "Kolín", "50"},
         {"Jihlava"}},
        {"Ucetnictvi/Vykony",
         "Součty podle výkonů a typů sloupců",
         16000,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"Montáž", "4 000,00", "1 500,00", "Celkem typ sloupce"},
         {"999", "6 200,00"}},
        {"Ucetnictvi/Vykony",
         "Deník podle výkonů",
         16001,
         "P",
         "1.1.2024",
         "29.2.2024",
         {"V1", "P0003"},
         {"P0009"}},
        {"Ucetnictvi/Vykony",
         "Vývoj podle činností po dnech",
         16002,
         "H",
         "1.1.2024",
         "31.1.2024",
         {"V1", "10.1.2024", "3 000,00"},
         {"12.2.2024"}},
        {"Ucetnictvi/Vykony",
         "Příjmy a výdaje podle činností",
         16020,
         "H",
         "1.1.2024",
         "29.2.2024",
         {"Činnost", "Montáž", "4 000,00", "3 200,00"},
         {}},
        {"Ucetnictvi/Zakazky",
         "Součty podle zakázek a typů sloupců",
         17000,
         "P",
         "1.1.2024",
         "29.2.2024",
         {"Zakázka", "Stavba domu", "4 000,00", "1 500,00"},
         {"6 200,00"}},
        {"Ucetnictvi/Zakazky",
         "Vývoj podle zakázek po dnech",
         17002,
         "J",
         "1.2.2024",
         "29.2.2024",
         {"Z1", "12.2.2024", "1 000,00"},
         {"3 000,00"}},
        {"Ucetnictvi/Zakazky",
         "Příjmy a výdaje podle zakázek",
         17020,
         "P",
         "1.1.2024",
         "29.2.2024",
         {"Stavba domu", "4 000,00", "3 200,00"},
         {}},
        {"Ucetnictvi/Zakazky",
         "Přehled podle zakázek",
         17021,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"Z1", "5 500,00"},
         {}},
        {"Kancelar/Adresar/Prehledy",
         "Součty podle firem a typů skupin",
         18000,
         "H",
         "1.1.2024",
         "29.2.2024",
         {"Novák a syn s.r.o.", "4 000,00"},
         {"6 200,00"}},
        {"Kancelar/Adresar/Prehledy",
         "Deník podle firem",
         18001,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"NO", "P0002"},
         {"P0009"}},
        {"Kancelar/Adresar/Prehledy",
         "Vývoj podle firem po dnech",
         18002,
         "P",
         "1.1.2024",
         "31.1.2024",
         {"NO", "20.1.2024", "1 500,00"},
         {}},
        {"Ucetnictvi/Druhy",
         "Druhy podle skupin",
         10004,
         "H",
         "1.1.2024",
         "29.2.2024",
         {"Tržby", "Prodej výrobků", "4 700,00", "Materiál", "1 500,00", "Příjmy"},
         {"6 200,00"}},
        {"Ucetnictvi/Druhy",
         "Přehled podle druhů bez počátečních stavů",
         10006,
         "J",
         "1.1.2024",
         "29.2.2024",
         {"PRI", "4 700,00", "NAK", "1 500,00"},
         {}},
        {"Ucetnictvi/Druhy",
         "Vývoj druhů bez počátečních stavů",
         10007,
         "P",
         "1.1.2024",
         "31.1.2024",
         {"PRI", "10.1.2024", "3 000,00"},
         {"1 000,00"}},
        {"Ucetnictvi/Sloupce",
         "Skupina podle druhů",
         10102,
         "H",
         "1.1.2024",
         "29.2.2024",
         {"Tržby", "Prodej výrobků", "4 700,00"},
         {"Materiál"}},
        {"Ucetnictvi/DPH",
         "Záznamy DPH se stejnou částkou, firmou a typem",
         20105,
         "P",
         "1.1.2024",
         "31.1.2024",
         {"V0001", "W0001"},
         {"X0001"}},
        {"Kancelar/Spotreby",
         "Náklady a zálohy podle data odečtu",
         6002,
         "H",
         "1.1.2024",
         "31.1.2024",
         {"31.1.2024", "500", "300"},
         {}},
        {"Kancelar/KSeznamy",
         "Kniha pošty",
         2,
         "P",
         "1.1.2024",
         "31.1.2024",
         {"Kniha pošty", "Objednávka dřeva"},
         {"Faktura za plyn"}},
        // A period without rows: the title and the page, no error.
        {"Ucetnictvi/Strediska",
         "Příjmy a výdaje podle míst",
         15020,
         "H",
         "1.1.2023",
         "31.1.2023",
         {"Příjmy a výdaje podle míst", "Výsledek (příjmy - výdaje)"},
         {"Dílna", "4 000,00"}},
        {"Kancelar/KnihaJizd",
         "Služební jízdy",
         6101,
         "H",
         "1.1.2023",
         "31.1.2023",
         {"Služební jízdy"},
         {"1AB 2345", "Brno"}},
        {"Kancelar/KnihaJizd/Kontroly",
         "Kontrola knihy jízd",
         6120,
         "P",
         "1.3.2024",
         "31.3.2024",
         {"Z9", "V seznamu vozidel neexistuje vozidlo Z9."},
         {}},
    };
    volba = QStringLiteral("01"); // the column picked for the overview of one column
    PlatceDPH(true);              // the VAT reports are listed for a unit that pays VAT
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        // The kind must be set before the refresh, because which groups and definitions are listed
        // depends on it. The definition is looked up again after each refresh and never carried
        // over from the previous case.
        typ = QLatin1String(c.jednotka);
        RefreshReportGroups();
        TReportRec *rec = Definice(c.skupina, c.nazev);
        // A missing definition ends the whole test, as rec is used right below; a wrong type or an
        // unlisted copy is only recorded and the run goes on.
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->ReportType(), c.typ);
        EXPECT_TRUE(rec->IsListed());
        // Emptied for each case so that the size checked after the run counts this report's
        // previews only, and the helpers reading the last preview cannot pick up an older one.
        m_previews->shown.clear();
        RunReport(*rec, {0, QString(), 1, QLatin1String(c.od), QLatin1String(c.doDne), 0});
        // Exactly one preview is required, also for the cases of 2023 that have no rows: those
        // must still print their title.
        ASSERT_EQ(m_previews->shown.size(), 1u);
        OcekavejTexty(c.texty, c.chybi);
        // An envelope prints no page number.
        OcekavejRozvrzeni(c.typ != 1001);
    }
    EXPECT_EQ(LeftTemplates(), QStringList());
}

// Every report a household finds in its groups, its own and those it shares with other kinds of
// unit, printed through the run: no title, heading or description on the pages names a register
// by the words of a firm or of single-entry books, nor an account side, and the household's own
// reports of its registers carry the definition's name as their title.
TEST_F(ShippedOverviewReportsTest, HouseholdReportsPrintTheHouseholdsWords) {
    // The journal's texts name no register, so that whatever a page says of one is its layout's.
    TTable denik;
    // The rows are changed in the file through a table of the test's own, which is closed again
    // before any report is run.
    denik.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    denik.SetTableName(QStringLiteral("CDENIK.DB"));
    denik.Open();
    // SetUp gives every journal row the text "Zakázka", which the pattern for firms' words below
    // would match on each page that prints it. "Nákup" matches none of its parts.
    for (denik.First(); !denik.Eof(); denik.Next()) {
        denik.Edit();
        denik.FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("Nákup"));
        denik.Post();
    }
    denik.Close();
    volba = QStringLiteral("01");
    // Set before FirmaChanged and the dictionary calls that follow, which work for the kind of
    // unit held here.
    typ = QStringLiteral("H");
    // The lists print the registers' own field labels, which the dictionary gives by the kind of
    // the open unit.
    l->FirmaChanged();
    // Both dictionary tables are closed while their rows are filled in for the five registers, and
    // opened again afterwards; only then are the labels set from them.
    g->taFields->Close();
    g->taTables->Close();
    FillDictionaryRows(Param().GetGDataLDir(), {QStringLiteral("LSTRED.DB"), QStringLiteral("LVYKONY.DB"),
                                                QStringLiteral("LZAKAZKY.DB"), QStringLiteral("LSLOUPCE.DB"),
                                                QStringLiteral("LDRUHY.DB")});
    g->OpenDatasets();
    g->NastavPopiskyTabulek(l);
    RefreshReportGroups();
    // The labels start at the first position.
    const auto previous = DialogService::setHandler([this](QWidget &window) {
        // The number dialog is answered with 0 and OK without being shown to anybody; every other
        // window goes to the fixture's own Modal, so the remaining dialogs behave as in the other
        // tests.
        if (auto *dotaz = qobject_cast<TfmAskInteger *>(&window)) {
            dotaz->seNumber()->SetValue(0);
            return int(mrOk);
        }
        return Modal(window);
    });
    // The firms' registers and the account sides of double entry, which a household does not keep.
    const QRegularExpression firmWords(
        QStringLiteral("středis|výkon|zakáz|sloup|\\bSl\\.|má dáti|účetních případů"),
        QRegularExpression::CaseInsensitiveOption);
    // Used twice: to pick the reports whose title must equal the definition's name, and at the end
    // as the list of groups that must have printed something.
    const QSet<QString> registers{QStringLiteral("Ucetnictvi/Strediska"), QStringLiteral("Ucetnictvi/Vykony"),
                                  QStringLiteral("Ucetnictvi/Zakazky"), QStringLiteral("Ucetnictvi/Sloupce"),
                                  QStringLiteral("Ucetnictvi/Druhy")};
    // The household's image has series of the cash desk and of internal documents only.
    const QSet<QString> bezRad{QStringLiteral("Kontrola číselné řady bankovních výpisů"),
                               QStringLiteral("Kontrola číselné řady příkazů k úhradě")};
    // Collect the folders that printed at least one page and the gap checks that ran. The loop
    // passes over many definitions silently, and these sets prove that it did not pass over all of
    // them.
    QSet<QString> groups, probehle;
    for (const QString &path : ShippedDefinitions()) {
        TReportRec shipped;
        // A file whose name does not parse as a definition is passed over.
        if (!shipped.ParseFileName(QFileInfo(path).fileName()))
            continue;
        const QString folder = QFileInfo(path).path();
        // The definition as the household's tree lists it; one of another kind of unit is not.
        const TReportGroup *group = Skupina(*ReportGroups(), folder);
        // Skupina tests only the group itself, but a listed group under an unlisted parent is out
        // of the user's reach. One unlisted ancestor clears group, which also ends the loop.
        for (const TReportGroup *up = group; group && up; up = up->Parent())
            if (!up->IsListed())
                group = nullptr;
        // Matched by file name, not by the displayed name, since copies for different kinds of
        // unit may share the latter.
        TReportRec *rec = nullptr;
        if (group)
            for (const auto &candidate : group->Definitions())
                if (QFileInfo(candidate->FileName()).fileName() == QFileInfo(path).fileName() &&
                    candidate->IsListed())
                    rec = candidate.get();
        if (!rec)
            continue;
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(rec->GetNazev().contains(firmWords));
        // The description is read raw from the definition's file, so its wording is checked even
        // when the report prints no page.
        EXPECT_FALSE(ReadRawSection(rec->FileName(), QStringLiteral("Popis")).contains(firmWords));
        m_previews->shown.clear();
        // The gap check of an agenda the household's image has no series of says so, once; any
        // other report shows no box.
        const bool bezRady = bezRad.contains(rec->GetNazev());
        // The box texts pile up over the whole loop; remembering their number lets mid() below
        // return just those shown by this run.
        const qsizetype boxes = m_boxes.texts().size();
        // The answer has to be queued before the run, because the box comes up inside RunReport.
        if (bezRady)
            m_boxes.push(IDOK);
        RunReport(*rec, {0, QString(), 1, QStringLiteral("1.1.2024"), QStringLiteral("29.2.2024"), 0});
        if (bezRady) {
            EXPECT_EQ(m_boxes.texts().mid(boxes),
                      QStringList{QStringLiteral("Agenda nemá žádnou dokladovou řadu.")});
            probehle.insert(rec->GetNazev());
        }
        // A check that finds nothing to report shows no page.
        if (m_previews->shown.empty())
            continue;
        // Only definitions made for the household alone are held to this; one shared with other
        // kinds of unit carries further letters and may print another title. The comparison is
        // with a list of one, so a second, different title fails as well.
        if (shipped.Letters() == u"H" && registers.contains(folder)) {
            EXPECT_EQ(PreviewTexts(QStringLiteral("NazevSestavy")), QStringList{rec->GetNazev()});
        }
        const QStringList texts = PreviewTexts();
        // filter returns the offending texts themselves, so a failure names them, and the message
        // adds all the texts of the preview for context.
        EXPECT_EQ(texts.filter(firmWords), QStringList()) << texts.join(u'|').toStdString();
        // Reached only by a report that showed a page, so a folder counts as covered by its output
        // and not by the mere presence of a definition.
        groups.insert(folder);
    }
    // The handler captures this and must not outlive the test. Keep to EXPECT between setting it
    // and this line: a fatal ASSERT would return early and skip the restoring.
    DialogService::setHandler(previous);
    // The registers' groups, the money journal's and the address book's overviews among them.
    for (const QString &folder : registers + QSet<QString>{QStringLiteral("Ucetnictvi/Denik"),
                                                           QStringLiteral("Kancelar/Adresar/Prehledy"),
                                                           QStringLiteral("Ucetnictvi/Pokladna")})
        EXPECT_TRUE(groups.contains(folder)) << folder.toStdString();
    // Without this, the check of the box text inside the loop could pass simply because neither
    // report was listed or run.
    for (const QString &nazev : bezRad)
        EXPECT_TRUE(probehle.contains(nazev)) << nazev.toStdString();
    EXPECT_EQ(LeftTemplates(), QStringList());
}

// Every type ships in its group, listed for each kind of unit the group serves, under the
// caption that kind sees.
TEST_F(ShippedOverviewReportsTest, EveryTypeShipsInItsGroup) {
    const struct {
        const char *skupina;
        // The types that must each be found exactly once in the group for every kind of unit named
        // beside them.
        std::vector<qint32> typy;
        // Only the kinds given here are tried; a kind left out is not asserted to be without the
        // group.
        std::vector<std::pair<const char *, const char *>> jednotky; // kind, caption of the group
    } cases[] = {
        {"Ucetnictvi/Strediska",
         {15000, 15001, 15002, 15020, 15021},
         {{"H", "Místa"}, {"J", "Střediska"}, {"P", "Střediska"}}},
        {"Ucetnictvi/Vykony",
         {16000, 16001, 16002, 16020, 16021},
         {{"H", "Činnosti"}, {"J", "Výkony"}, {"P", "Výkony"}}},
        {"Ucetnictvi/Zakazky",
         {17000, 17001, 17002, 17020, 17021},
         {{"H", "Osoby"}, {"C", "Zakázky"}, {"P", "Zakázky"}}},
        {"Kancelar/Adresar/Prehledy",
         {18000, 18001, 18002, 18020, 18021},
         {{"H", "Přehledy"}, {"P", "Přehledy"}}},
        {"Ucetnictvi/Druhy",
         {10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007},
         {{"H", "Druhy"}, {"J", "Druhy"}, {"P", "Druhy"}}},
        {"Ucetnictvi/Sloupce", {10101, 10102, 10103, 10104}, {{"H", "Skupiny"}, {"J", "Sloupce"}}},
        {"Ucetnictvi/DPH", {20102, 20103, 20104, 20105}, {{"J", "DPH"}, {"P", "DPH"}}},
        {"Kancelar/Adresar", {1}, {{"H", "Adresář"}, {"P", "Adresář"}}},
        {"Kancelar/Adresar/PohledavkyZavazky",
         {1003},
         {{"H", "Plánované příjmy a výdaje"}, {"J", "Pohledávky a závazky"}}},
        {"Kancelar/Adresar/Obalky", {1001}, {{"H", "Obálky"}, {"P", "Obálky"}}},
        {"Kancelar/Adresar/Kontroly", {1004}, {{"J", "Kontroly"}}},
        {"Kancelar/KSeznamy", {2}, {{"H", "Seznamy"}, {"P", "Seznamy"}}},
        {"Kancelar/Spotreby", {6000, 6001, 6002}, {{"H", "Spotřeby"}}},
        {"Kancelar/KnihaJizd", {6101, 6102}, {{"H", "Kniha jízd"}, {"P", "Kniha jízd"}}},
        {"Kancelar/KnihaJizd/Kontroly", {6120}, {{"J", "Kontroly"}}},
    };
    PlatceDPH(true); // the VAT reports are listed for a unit that pays VAT
    for (const auto &c : cases)
        for (const auto &[jednotka, titulek] : c.jednotky) {
            SCOPED_TRACE(std::string(c.skupina) + " " + jednotka);
            // As in the first test, the kind comes first and the refresh after it, since both the
            // listing and the caption of the group depend on the kind.
            typ = QLatin1String(jednotka);
            RefreshReportGroups();
            const TReportGroup *group = Skupina(*ReportGroups(), QString::fromUtf8(c.skupina));
            ASSERT_TRUE(group);
            EXPECT_EQ(group->Caption(), QString::fromUtf8(titulek));
            for (qint32 cislo : c.typy) {
                // Counts listed definitions only. Zero means that the type is missing or hidden
                // for this kind of unit; two mean that, say, the household's and the firms' copies
                // are offered side by side.
                int nalezeno = 0;
                for (const auto &rec : group->Definitions())
                    if (rec->ReportType() == cislo && rec->IsListed())
                        ++nalezeno;
                EXPECT_EQ(nalezeno, 1) << cislo;
            }
        }
}

} // namespace
