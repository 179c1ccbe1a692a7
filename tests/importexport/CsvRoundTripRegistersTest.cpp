// Every register of module L whose window's record menu exports and imports, in a household and
// in a single- and a double-entry unit: each row with every stored field filled and texts that
// hold the file's separators and delimiters, exported through the record menu with the fields
// the wizard proposes, the table's rows deleted, the file imported back through the wizard and
// the offered maintenance answered; every stored row of the unit's registers is what it was.
// What the export leaves out the maintenance gives back: the registers that hold turnovers or
// sums (the kinds, the money journal's columns, the series) are imported with it, the rest
// without it; the chart without it too, its postings' sums then left out (Registry). What cannot
// come back is named where the rows are read (Stav).

#include "CsvUnitFixture.h"
#include "SpreadsheetSave.h"

#include "agendas/AgendasSetup.h"
#include "forms/FormShowRTF.h"
#include "forms/FormsProviders.h"
#include "forms/GlobalRegisters.h"
#include "forms/MsgList.h"
#include "forms/RecordCommands.h"
#include "importexport/ImportExportProviders.h"
#include "lib/FDBGrid.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/FormUdrzba.h"
#include "maintenance/UdrzbaDat.h"
#include "registers/AgendaServices.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLAlgoritmy.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLRegistr.h"
#include "registers/FormLRozvrh.h"
#include "system/RightsCatalogue.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>

#include <map>
#include <optional>
#include <vector>

namespace {

// A register: its window, the data source of its grid, its file and the address book's tab
// that shows it (-1: the window's only grid); udrzba: the maintenance the import offers is run;
// soucty: the sums of the journal that only the maintenance brings back, left out without it;
// globalni: the data source of a register of the program's global module (zdroj then null).
struct Registr {
    const char *okno;
    TDataSource *TdmL::*zdroj;
    const char *soubor;
    bool udrzba;
    int zalozka = -1;
    QStringList soucty = {};
    TDataSource *TdmG::*globalni = nullptr;
};

class CsvRoundTripRegistersTest : public CsvJednotkaTest, public testing::WithParamInterface<const char *> {
protected:
    // The unit of the kind opened as the program opens it, with its registers' windows and the
    // CSV wizards, every register filled and a cash document of January posted and summed by the
    // maintenance into the kinds, the columns, the series and the chart.
    void Jednotka(const QString &kind) {
        // A user with every right of the registers, the export and the import included.
        OtevriSCsv(kind, false,
                   {EntitaImport, EntitaAdresar, EntitaDokladoveRady, EntitaDruhyUctovani, EntitaMeny,
                    EntitaStrediska, EntitaVykony, EntitaZakazky, EntitaTexty, EntitaUctovyRozvrh,
                    EntitaSloupcePeneznihoDeniku, EntitaAlgoritmyVykazu, EntitaUctoveTridy,
                    EntitaNastaveniFirmy, EntitaObce, EntitaBanky, EntitaPravniFormy, EntitaKalendar},
                   {12, 13, 14, 15, 16, 17, RightImport, RightExport});
        if (HasFatalFailure())
            return;
        for (auto registruj :
             {&RegisterLAdresyForm, &RegisterLDoklRadyForm, &RegisterLDruhyForm, &RegisterLRozvrhForm,
              &RegisterLAlgoritmyForm, &RegisterLRegistrForms, &RegisterGFormulare})
            registruj(FormsHost());

        Zapis("LADRESY.DB", {{"Firma", "ZETA"},
                             {"Nazev", "Zeta \"obchod\"; Brno"},
                             {"Oddeleni", "Nákup; sklad, expedice"},
                             {"Titul", "Ing."},
                             {"KrestniJmeno", "Jan"},
                             {"Prijmeni", "Novák"},
                             {"ZaPrijmenim", "CSc."},
                             {"Ulice", "Dlouhá 5; B, 2. p."},
                             {"POBox", "P.O.Box 12"},
                             {"PSC", "602 00"},
                             {"Misto", "Brno"},
                             {"Stat", "CZ"},
                             {"UTO", "3702"},
                             {"Telefon", "+420 541 000 111"},
                             {"Fax", "541 000 112"},
                             {"Mobil", "602 111 222"},
                             {"Email", "zeta@example.cz"},
                             {"WWW", "www.zeta.cz"},
                             {"ICO", "12345678"},
                             {"DIC", "CZ12345678"},
                             {"Kod", "Z-01"},
                             {"PravniForma", "112"},
                             {"PlatDPH", "True"},
                             {"BaUcet", "19-2000145399"},
                             {"KodBanky", "0800"},
                             {"SpecSym", "1234567890"},
                             {"Odberatel", "True"},
                             {"TypCeny", "VO"},
                             {"Splatnost", "14"},
                             {"UrokZProdleni", "0,05"},
                             {"Dodavatel", "True"},
                             {"OznamPovin", "True"},
                             {"Poznamka", "\"Stálý\" odběratel"},
                             {"PoznKlic", "7"}});
        Zapis("LADRESY.DB", {{"Firma", "ALFA"}, {"Nazev", "Alfa \"A\""}, {"Misto", "a;b,c"}});
        Zapis("LADROS.DB", {{"Firma", "ZETA"},
                            {"Prijmeni", "Dvořák"},
                            {"KrestniJmeno", "Petr"},
                            {"RodneCislo", "800101/1234"},
                            {"Osloveni", "Vážený pane \"Petře\""},
                            {"Titul", "Mgr."},
                            {"ZaPrijmenim", "Ph.D."},
                            {"Ulice", "Krátká 3; byt 4"},
                            {"PSC", "602 00"},
                            {"Misto", "Brno, Líšeň"},
                            {"Stat", "CZ"},
                            {"Funkce", "vedoucí \"nákupu\""},
                            {"Telefon", "541 000 113"},
                            {"Fax", "541 000 114"},
                            {"Mobil", "603 000 115"},
                            {"Email", "petr@zeta.cz"},
                            {"Poznamka", "a;b,c"},
                            {"CisPozn", "3"}});
        Zapis("LADROS.DB", {{"Firma", "ALFA"}, {"Prijmeni", "Malá"}, {"KrestniJmeno", "Eva"}});
        // The banks of the partners' accounts are in the bank register.
        for (const char *kod : {"0100", "0300"})
            Banka(kod);
        Zapis("LADRUCT.DB", {{"Firma", "ZETA"},
                             {"BaUcet", "123456788"},
                             {"KodBanky", "0100"},
                             {"SpecSym", "55"},
                             {"Nazev", "Provozní; hlavní, \"A\""},
                             {"Hlavni", "True"}});
        Zapis("LADRUCT.DB", {{"Firma", "ALFA"}, {"BaUcet", "987654327"}, {"KodBanky", "0300"}});
        Zapis("LDOKLADY.DB", {{"Rada", "PK"}, {"Nazev", "Pokladna \"hlavní\"; Kč"}});
        Zapis("LDOKLADY.DB", {{"Rada", "BU"}, {"Nazev", "Banka a;b,c"}});
        // The invoices' series name the type of their documents, as their typed save asks, and
        // have the first number a typed new series has.
        for (const char *rada : {"FAV", "FP"})
            Zapis("LDOKLADY.DB", {{"Rada", rada}, {"TypDokladu", "F"}, {"PristiCislo", "0001"}});
        // A firm's invoices carry a document type.
        if (kind != u"H")
            Zapis("LDOKLADY.DB", {{"Rada", "FV"},
                                  {"Nazev", "Faktury \"vydané\""},
                                  {"PristiCislo", "0007"},
                                  {"Ucet", "311000"},
                                  {"Agenda", "VF"},
                                  {"TypDokladu", "F"},
                                  {"Mena", "CZK"}});
        // A firm's kinds name their type of income.
        if (kind == u"J")
            for (const char *druh : {"VYD", "PS"})
                Zapis("LDRUHY.DB", {{"Druh", druh}, {"TypPrijmu", "P"}});
        Zapis("LDRUHY.DB", {{"Druh", "PRI"},
                            {"Nazev", "Tržby \"služby\"; ostatní"},
                            {"ProtiDruh", "VYD"},
                            {"Rozpocet", "1200,5"},
                            {"Zdanovany", "True"},
                            {"TypPrijmu", "P"}});
        // A single-entry unit's money journal has the columns of the VAT its postings name.
        if (kind == u"J")
            for (const char *sloupec : {"18", "25"})
                Zapis("LSLOUPCE.DB", {{"Sloupec", sloupec}, {"Nazev", "DPH"}, {"Typ", "X"}});
        if (!TdmL::JePodvojne()) {
            Zapis("LSLOUPCE.DB",
                  {{"Sloupec", "01"}, {"Nazev", "Příjmy \"hlavní\"; a,b"}, {"Typ", "P"}, {"PS", "100"}});
            Zapis("LSLOUPCE.DB", {{"Sloupec", "02"}, {"Typ", "V"}});
        }
        Zapis("LMENY.DB", {{"Mena", "DEM"},
                           {"Nazev", "Marka \"DM\"; a,b"},
                           {"Stat", "DE"},
                           {"NazevStatu", "Německo"},
                           {"PrepKoef", "1,95583"}});
        Zapis("LSTRED.DB", {{"Stredisko", "S1"}, {"Nazev", "Dílna \"A\"; sklad"}});
        Zapis("LVYKONY.DB", {{"Vykon", "V1"}, {"Nazev", "Oprava a;b,c"}});
        Zapis("LZAKAZKY.DB", {{"Zakazka", "Z1"}, {"Nazev", "\"Dům\" Brno"}});
        Zapis("LSTRED.DB", {{"Stredisko", "S2"}, {"Nazev", "Kancelář"}});
        Zapis("LVYKONY.DB", {{"Vykon", "V2"}, {"Nazev", "Údržba"}});
        Zapis("LZAKAZKY.DB", {{"Zakazka", "Z2"}, {"Nazev", "Zakázka 2"}});
        Zapis("LTEXTY.DB", {{"Klic", "1"}, {"Text", "Nákup \"Albert\"; pečivo"}});
        Zapis("LTEXTY.DB", {{"Klic", "2"}, {"Text", "a;b,c"}});
        Zapis("LFIRMAUC.DB", {{"NazevUctu", "BU"},
                              {"BaUcet", "19-2000145399"},
                              {"KodBanky", "0800"},
                              {"SpecSym", "77"},
                              {"Hlavni", "True"},
                              {"Misto", "Praha; Smíchov"},
                              // in capitals, as typing stores the short name
                              {"ZkrNazev", "\"ČS\" PRAHA"},
                              {"PouzivaHB", "True"},
                              {"FormatHB", "ABO"},
                              {"ZkrIdentifikace", "CS"},
                              {"CisloKlienta", "12345"},
                              {"CisloPobocky", "001"},
                              {"IntervalOd", "001"},
                              {"IntervalDo", "999"},
                              {"PevnaCastKlice", "AB12"},
                              {"CisloStanice", "1"},
                              {"IdentPorizovatele", "Novák; účetní"},
                              {"CestaProPP", "C:\\HB\\PP"},
                              {"CestaKVypisu", "C:\\HB\\VYP"},
                              {"PresunoutVypisPoZprac", "True"},
                              {"CestaProPresunVypisu", "C:\\HB\\STARE"},
                              {"CestaKeKomunikSW", "C:\\HB"},
                              {"DoklRada", "BU"}});
        Zapis("LFIRMAUC.DB", {{"NazevUctu", "SPOR"}, {"BaUcet", "2000145399"}, {"KodBanky", "2010"}});
        if (TdmL::JePodvojne()) {
            // The synthetic account sums its analytic one.
            Zapis("LROZVRH.DB",
                  {{"Ucet", "211"}, {"Nazev", "Peníze; hotovost, \"ceniny\""}, {"TypUctu", "A"}});
            Zapis("LROZVRH.DB",
                  {{"Ucet", "311000"}, {"Saldokontni", "True"}, {"Danovy", "True"}, {"VykazAU", "True"}});
            // Every analytic account of the unit under its synthetic one, of its type.
            for (const auto &[ucet, typ] :
                 {std::pair{"221", "A"}, std::pair{"311", "A"}, std::pair{"431", "P"}, std::pair{"602", "V"},
                  std::pair{"701", "P"}, std::pair{"702", "P"}, std::pair{"710", "P"}})
                Zapis("LROZVRH.DB", {{"Ucet", ucet}, {"TypUctu", typ}});
            // The accounts the kinds post to.
            Zapis("LROZVRH.DB", {{"Ucet", "211000"}, {"Nazev", "Pokladna"}, {"TypUctu", "A"}});
            Zapis("LROZVRH.DB", {{"Ucet", "501"}, {"Nazev", "Spotřeba materiálu"}, {"TypUctu", "N"}});
            Zapis("LROZVRH.DB", {{"Ucet", "501000"}, {"Nazev", "Materiál"}, {"TypUctu", "N"}});
            Zapis("LTRIDY.DB", {{"Trida", "2"}, {"Nazev", "Finanční účty \"a\"; b"}, {"TypUctu", "R"}});
            Zapis("LTRIDY.DB", {{"Trida", "3"}, {"Nazev", "Zúčtovací vztahy"}, {"TypUctu", "R"}});
            Zapis("LALGORIT.DB", {{"VykazId", "R"},
                                  {"Radek", "1"},
                                  {"Spec", "S"},
                                  {"Tisk", "True"},
                                  {"Oznaceni", "A."},
                                  {"Text", "Aktiva \"celkem\"; a,b"},
                                  {"Vzorec", "r2+r3"},
                                  {"Hodnota", "1000"},
                                  {"MinulaHodnota", "900,5"}});
            Zapis("LALGORIT.DB", {{"Radek", "2"}, {"VykazId", "R"}, {"Text", "Stálá aktiva"}});
        }
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
               "Sloupec", "Castka", "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano",
               "UcetMD", "UcetD"},
              {{"PK", "0001", "PK0001", "2.1.2025", "2.1.2025", "PRI", "P", "01", "1500", "1", "1", "1500",
                "Výplata", "A", kind == u"H" ? "A" : "N", "211000", "602000"}});
        // Opened again as a user finds it; a firm's document is posted by its save, and the
        // maintenance sums what the postings wrote.
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        // The unit keeps series in euros and marks: it uses foreign currencies.
        SetFirma("PouzitCiziMeny", true);
        if (kind != u"H") {
            TFTable *t = c->taPokladna;
            t->Open();
            TDataSource *rady = t->MasterSource();
            t->SetMasterSource(nullptr);
            ASSERT_TRUE(t->Locate(QStringLiteral("Doklad"), QStringLiteral("PK0001")));
            t->Edit();
            t->Post();
            t->SetMasterSource(rady);
        }
        DialogDriver udrzba([](QWidget &w) { return OdpovezUdrzbe(w); });
        SystemApp().Providers().Maintenance().Udrzba();
    }

    // The record menu's command run as the user runs it: the wizards take what they propose (the
    // address book's persons and accounts of every address, each going back to its own address),
    // the maintenance the import offers runs or not.
    static void Spust(TfmAbsDb &f, const char *prikaz, const QString &path, std::optional<bool> udrzba = {}) {
        DialogDriver pruvodce = PruvodceSNavrhem(path, false, [](QWidget &w) {
            if (auto *seznam = dynamic_cast<TfmShowRTF *>(&w)) {
                ADD_FAILURE() << seznam->RichEdit1()->toPlainText().toStdString();
                return int(mrOk);
            }
            return OdpovezUdrzbe(w);
        });
        std::optional<ScriptedResponder> otazka;
        if (udrzba)
            otazka.emplace(std::initializer_list<int>{*udrzba ? IDYES : IDNO});
        f.RecordCommand(QLatin1String(prikaz));
    }

    // The register's window with the grid of its table holding the focus; its record menu
    // offers the export and the import there.
    TfmAbsDb *Okno(const Registr &r) {
        TfmAbsDb *f = Zobraz(r.okno);
        if (!f)
            return nullptr;
        if (r.zalozka >= 0)
            static_cast<TfmLAdresy *>(f)->TabSet1Change(r.zalozka);
        TFDBGrid *grid = Zamer(f, r.globalni ? g->*r.globalni : l->*r.zdroj);
        if (!grid)
            return nullptr;
        NabiziExportAImport(f, grid);
        return f;
    }

    // Every row of the unit's registers but the fields that cannot come back: the time stamps
    // of the writes and the user the save stamps (UID: the importing one), and the keys of the
    // notes of an address and of its person (PoznKlic, CisPozn): a note is kept in the notes'
    // table, which the file does not carry, and the key of a note the new record has not got
    // would name another record's note.
    QMap<QString, QStringList> Stav(const QStringList &bez = {}) {
        QMap<QString, QStringList> stav = Radky(
            unit + QStringLiteral("/LDATA/S"),
            QStringList{QStringLiteral("UID"), QStringLiteral("PoznKlic"), QStringLiteral("CisPozn")} + bez,
            [](const TField *pole) {
                // A Boolean field without a value reads as false, which a save writes.
                if (pole->DataType() == ftBoolean)
                    return QString::fromLatin1(pole->AsBoolean() ? "True" : "False");
                return pole->AsString();
            });
        // The key counters: a new record draws the texts' next key before the file's key
        // replaces it, which leaves a gap in the keys to come.
        stav.remove(QStringLiteral("LKLICE.DB"));
        return stav;
    }

    // The rows of the program's registers (municipalities, banks, legal forms, the calendar) but
    // the user the save stamps and the key of a calendar day's note.
    QMap<QString, QStringList> StavGlobalnich() {
        QMap<QString, QStringList> stav;
        for (const QString &slozka : {Param().GetGDataLDir(), Param().GetGDataSDir()}) {
            const QMap<QString, QStringList> radky =
                Radky(slozka, {QStringLiteral("UID"), QStringLiteral("CisPozn")});
            for (const Registr &r : GlobalniRegistry())
                if (const QString soubor = QString::fromLatin1(r.soubor); radky.contains(soubor))
                    stav.insert(soubor, radky.value(soubor));
        }
        return stav;
    }
    static std::vector<Registr> GlobalniRegistry() {
        return {{"TfmGObce", nullptr, "GOBCE.DB", false, -1, {}, &TdmG::dsObce},
                {"TfmGBanky", nullptr, "GBANKY.DB", false, -1, {}, &TdmG::dsBanky},
                {"TfmGPravFrm", nullptr, "GPRAVFRM.DB", false, -1, {}, &TdmG::dsPravFrm},
                {"TfmGKalendar", nullptr, "GKALEND.DB", false, -1, {}, &TdmG::dsKalendar}};
    }

    void Projdi(const std::vector<Registr> &registry) {
        for (const Registr &r : registry) {
            SCOPED_TRACE(r.soubor);
            const QMap<QString, QStringList> pred = Stav(r.soucty);
            const QString soubor = QString::fromLatin1(r.soubor);
            ASSERT_GE(pred.value(soubor).size(), 2) << "rows to export";
            const QString path = unit + QStringLiteral("/%1.csv").arg(soubor);
            {
                TfmAbsDb *f = Okno(r);
                ASSERT_NE(f, nullptr);
                Spust(*f, "miDataExport", path);
            }
            ASSERT_TRUE(QFileInfo::exists(path));
            {
                TTable t;
                t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
                t.SetTableName(soubor);
                t.Open();
                while (!t.IsEmpty()) {
                    t.First();
                    t.Delete();
                }
            }
            if (TDataSet *d = (l->*r.zdroj)->DataSet(); d->Active())
                d->Refresh();
            {
                TfmAbsDb *f = Okno(r);
                ASSERT_NE(f, nullptr);
                Spust(*f, "miDataImport", path, r.udrzba);
            }
            const QMap<QString, QStringList> po = Stav(r.soucty);
            for (auto it = pred.cbegin(); it != pred.cend(); ++it)
                EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
            ZavriOkna();
        }
    }

    // The registers whose window offers the export and the import in a unit of the kind: the
    // money journal's columns outside double entry, the chart, its classes and the statements'
    // algorithms in double entry.
    static std::vector<Registr> Registry(const QString &kind) {
        std::vector<Registr> registry = {
            {kOknoLAdresy, &TdmL::dsAdresy, "LADRESY.DB", false},
            {kOknoLAdresy, &TdmL::dsAdrOs, "LADROS.DB", false, 1},
            {kOknoLAdresy, &TdmL::dsAdrUct, "LADRUCT.DB", false, 2},
            {kOknoLDoklRady, &TdmL::dsDoklRady, "LDOKLADY.DB", true},
            {kOknoLDruhy, &TdmL::dsDruhy, "LDRUHY.DB", true},
            {kOknoLMeny, &TdmL::dsMeny, "LMENY.DB", false},
            {kOknoLStred, &TdmL::dsStred, "LSTRED.DB", false},
            {kOknoLVykony, &TdmL::dsVykony, "LVYKONY.DB", false},
            {kOknoLZakazky, &TdmL::dsZakazky, "LZAKAZKY.DB", false},
            {kOknoLTexty, &TdmL::dsTexty, "LTEXTY.DB", false},
            {kOknoLFirmaUct, &TdmL::dsFirmaUct, "LFIRMAUC.DB", false},
        };
        if (kind == u"P") {
            // The chart without the maintenance: its accounts' parts and the synthetic account's
            // count of analytic ones come back with the import, the postings' sums with the
            // maintenance only.
            registry.push_back({kOknoLRozvrh,
                                &TdmL::dsRozvrh,
                                "LROZVRH.DB",
                                false,
                                -1,
                                {QStringLiteral("PSMD"), QStringLiteral("PSD"), QStringLiteral("ObratMD"),
                                 QStringLiteral("ObratD")}});
            registry.push_back({kOknoLTridy, &TdmL::dsTridy, "LTRIDY.DB", false});
            registry.push_back({kOknoLAlgoritmy, &TdmL::dsAlgoritmy, "LALGORIT.DB", false});
        } else {
            registry.push_back({kOknoLSloupce, &TdmL::dsSloupce, "LSLOUPCE.DB", true});
        }
        return registry;
    }
};

// In a household (H), a single-entry (J) and a double-entry unit (P). A single-entry firm's (J)
// money journal has a fixed structure: its columns come back from no file, as none is typed
// (CsvJournalColumnsTest).
TEST_P(CsvRoundTripRegistersTest, EveryRegisterComesBackWhole) {
    const QString kind = QLatin1String(GetParam());
    Jednotka(kind);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Registr> registry = Registry(kind);
    if (kind == u"J")
        std::erase_if(registry, [](const Registr &r) { return std::string_view(r.soubor) == "LSLOUPCE.DB"; });
    Projdi(registry);
}

INSTANTIATE_TEST_SUITE_P(Units, CsvRoundTripRegistersTest, testing::Values("H", "J", "P"),
                         [](const testing::TestParamInfo<const char *> &kind) {
                             return std::string(kind.param);
                         });

class CsvSpreadsheetRegistersTest : public CsvRoundTripRegistersTest {};

// Every register's export opened and saved by a spreadsheet, which writes a code of digits without
// its leading zeros (a bank's "0800", a Slovak postcode "01001", an identification number
// "00027383", a group's "01", a series' next number "0024"), and imported back unchanged with
// "přepsat": no line is refused or noted and no register changes (a partner keeps his town). In a
// household the program's own registers too: the banks' codes "0100" … "0800" stay one bank each.
TEST_P(CsvSpreadsheetRegistersTest, AnUnchangedFileChangesNothing) {
    const QString kind = QLatin1String(GetParam());
    Jednotka(kind);
    ASSERT_FALSE(HasFatalFailure());
    Zapis("LADRESY.DB", {{"Firma", "SK"},
                         {"Nazev", "Slovenská s.r.o."},
                         {"PSC", "01001"},
                         {"Misto", "Žilina"},
                         {"Stat", "SK"},
                         {"ICO", "00027383"},
                         {"BaUcet", "2000145399"},
                         {"KodBanky", "0300"}});
    Zapis("LDOKLADY.DB", {{"Rada", "HOT"}, {"Nazev", "Hotovost"}, {"PristiCislo", "0024"}, {"Agenda", "P"}});
    for (TFTable *t : {l->taAdresy, l->taDoklRady})
        if (t->Active())
            t->Refresh();
    std::vector<Registr> registry = Registry(kind);
    if (kind == u"H") {
        const auto radek = [](const QString &slozka, const char *soubor,
                              std::initializer_list<std::pair<const char *, const char *>> hodnoty) {
            TTable t;
            t.SetTableName(slozka + u'/' + QLatin1String(soubor));
            t.Open();
            t.Append();
            for (const auto &[pole, text] : hodnoty)
                t.FieldByName(QLatin1String(pole))->SetAsString(QString::fromUtf8(text));
            t.Post();
        };
        radek(Param().GetGDataLDir(), "GOBCE.DB",
              {{"PSC", "60200"},
               {"Obec", "Brno"},
               {"UTO", "3702"},
               {"Okres", "Brno-město"},
               {"CisloFU", "3701"}});
        radek(Param().GetGDataLDir(), "GPRAVFRM.DB",
              {{"PravniForma", "112"}, {"Nazev", "Společnost s.r.o."}});
        radek(Param().GetGDataSDir(), "GKALEND.DB",
              {{"Datum", "6.1.2025"}, {"Akce", "Porada"}, {"Svatek", "False"}});
        for (TFTable *t : {g->taObce, g->taPravFrm, g->taKalendar})
            if (t->Active())
                t->Refresh();
        for (const Registr &r : GlobalniRegistry())
            registry.push_back(r);
    }
    for (const Registr &r : registry) {
        SCOPED_TRACE(r.soubor);
        const QMap<QString, QStringList> pred = Stav();
        const QMap<QString, QStringList> globalniPred = StavGlobalnich();
        EXPECT_EQ(PrepisPresTabulku([&] { return Okno(r); },
                                    unit + QStringLiteral("/%1.csv").arg(QLatin1String(r.soubor))),
                  QStringList());
        const QMap<QString, QStringList> po = Stav();
        for (auto it = pred.cbegin(); it != pred.cend(); ++it)
            EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(StavGlobalnich(), globalniPred);
    }
}

INSTANTIATE_TEST_SUITE_P(Units, CsvSpreadsheetRegistersTest, testing::Values("H", "J", "P"),
                         [](const testing::TestParamInfo<const char *> &kind) {
                             return std::string(kind.param);
                         });

class CsvSpreadsheetPartnerTest : public CsvRoundTripRegistersTest {
protected:
    // The partner's stored address and yes/no fields.
    QString Adresa(const char *firma) {
        const QStringList radky =
            Radky(unit + QStringLiteral("/LDATA/S"), "LADRESY.DB",
                  {"Firma", "PSC", "Misto", "Stat", "Dodavatel", "Odberatel", "OznamPovin", "PlatDPH"});
        for (const QString &radek : radky)
            if (radek.section(u'|', 0, 0) == QLatin1String(firma))
                return radek.section(u'|', 1);
        return QStringLiteral("no partner %1").arg(QLatin1String(firma));
    }
};

// The address book's export saved by a spreadsheet, then changed there: each partner's postcode and
// place, and a new partner's line copied with its yes/no cells left empty, imported with
// "přepsat". Each partner ends as its twin ends typed in the window: a Slovak or home postcode
// the spreadsheet wrote without its zero ("8001") has its five digits, another state's postcode is
// as written, and the new partner's yes/no fields are stored as a typed new partner's.
TEST_F(CsvSpreadsheetPartnerTest, AChangedPostcodeAndANewPartnerEndAsTyped) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char *firma, *dvojce, *stat, *psc, *misto;
        const char *vSouboru, *napsane, *noveMisto;
    } pripady[] = {{"TAT1", "TAT2", "SK", "04001", "Košice", "8001", "08001", "Prešov"},
                   {"DOM1", "DOM2", "", "11000", "Praha 1", "1000", "01000", "Praha"},
                   {"WIE1", "WIE2", "AT", "1010", "Wien", "1020", "1020", "Wien 2"}};
    for (const auto &p : pripady)
        for (const char *firma : {p.firma, p.dvojce})
            Zapis("LADRESY.DB",
                  {{"Firma", firma}, {"Nazev", firma}, {"PSC", p.psc}, {"Misto", p.misto}, {"Stat", p.stat}});
    l->taAdresy->Refresh();
    const Registr adresar = Registry(QStringLiteral("H")).front();
    const QString path = unit + QStringLiteral("/adresy.csv");
    {
        TfmAbsDb *f = Okno(adresar);
        ASSERT_NE(f, nullptr);
        Spust(*f, "miDataExport", path);
    }
    ZavriOkna();
    ASSERT_TRUE(UlozJakoTabulka(path));
    QList<QStringList> zaznamy = ZaznamySouboru(path);
    ASSERT_GE(zaznamy.size(), 2);
    const QStringList zahlavi = zaznamy.front();
    const auto sloupec = [&](const char *pole) {
        return zahlavi.indexOf(l->taAdresy->FieldByName(QLatin1String(pole))->DisplayLabel());
    };
    QList<QStringList> soubor{zahlavi};
    for (const QStringList &z : zaznamy)
        for (const auto &p : pripady)
            if (z.value(sloupec("Firma")) == QLatin1String(p.firma)) {
                QStringList zmeneny = z;
                zmeneny[sloupec("PSC")] = QLatin1String(p.vSouboru);
                zmeneny[sloupec("Misto")] = QString::fromUtf8(p.noveMisto);
                soubor << zmeneny;
            }
    // A new partner: the line of one copied, its code and name its own, its yes/no cells empty.
    QStringList novy = soubor.back();
    novy[sloupec("Firma")] = QStringLiteral("NOV1");
    novy[sloupec("Nazev")] = QStringLiteral("NOVY");
    for (const char *pole : {"Dodavatel", "Odberatel", "OznamPovin", "PlatDPH"})
        novy[sloupec(pole)].clear();
    soubor << novy;
    ASSERT_EQ(soubor.size(), 5);
    ASSERT_TRUE(ZapisZaznamy(path, soubor));
    {
        TfmAbsDb *f = Okno(adresar);
        ASSERT_NE(f, nullptr);
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty, false, true);
        EXPECT_EQ(chyby, QStringList());
    }
    ZavriOkna();

    // The twins typed in the address book's window, its rules on.
    TfmAbsDb *f = Okno(adresar);
    ASSERT_NE(f, nullptr);
    TDataSet *t = l->taAdresy;
    DialogDriver zadneOkno([](QWidget &w) -> int {
        if (dynamic_cast<TfmMsgList *>(&w))
            return mrOk;
        ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
        return mrCancel;
    });
    TOdpovedi odpovedi(IDYES);
    for (const auto &p : pripady) {
        ASSERT_TRUE(t->Locate(QStringLiteral("Firma"), QLatin1String(p.dvojce)));
        t->Edit();
        t->FieldByName(QStringLiteral("PSC"))->SetText(QLatin1String(p.napsane));
        t->FieldByName(QStringLiteral("Misto"))->SetText(QString::fromUtf8(p.noveMisto));
        t->Post();
    }
    t->Insert();
    t->FieldByName(QStringLiteral("Firma"))->SetText(QStringLiteral("NOV2"));
    t->FieldByName(QStringLiteral("Nazev"))->SetText(QStringLiteral("NOVY"));
    for (const char *pole : {"PSC", "Misto", "Stat"})
        t->FieldByName(QLatin1String(pole))->SetText(novy[sloupec(pole)]);
    t->Post();
    ZavriOkna();
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.firma);
        EXPECT_EQ(Adresa(p.firma), Adresa(p.dvojce));
        EXPECT_TRUE(Adresa(p.firma).startsWith(QLatin1String(p.napsane) + u'|'));
    }
    EXPECT_EQ(Adresa("NOV1"), Adresa("NOV2"));
}

class CsvRegisterRightsTest : public CsvRoundTripRegistersTest {};

// A user who may read a household's registers but neither enter nor change their records
// overwrites each register from its own export: every line is refused alone, naming the right a
// typed change needs ("zápis a změna všech" for records another user wrote), and no register
// changes.
TEST_F(CsvRegisterRightsTest, AnOverwriteWithoutTheRightToChangeIsRefusedNamingTheRight) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, qint32> entity{
        {"LADRESY.DB", EntitaAdresar},      {"LDOKLADY.DB", EntitaDokladoveRady},
        {"LDRUHY.DB", EntitaDruhyUctovani}, {"LMENY.DB", EntitaMeny},
        {"LSTRED.DB", EntitaStrediska},     {"LVYKONY.DB", EntitaVykony},
        {"LZAKAZKY.DB", EntitaZakazky},     {"LTEXTY.DB", EntitaTexty}};
    for (const Registr &r : Registry(QStringLiteral("H"))) {
        const auto it = entity.find(r.soubor);
        if (it == entity.end())
            continue;
        SCOPED_TRACE(r.soubor);
        const QString soubor = QString::fromLatin1(r.soubor);
        const QString path = unit + QStringLiteral("/%1.csv").arg(soubor);
        {
            TfmAbsDb *f = Okno(r);
            ASSERT_NE(f, nullptr);
            Spust(*f, "miDataExport", path);
        }
        ZavriOkna();
        Autor(QStringLiteral("/LDATA/S"), r.soubor, SystemApp().BoUser().ID() + 1);
        if (TDataSet *d = (l->*r.zdroj)->DataSet(); d->Active())
            d->Refresh();
        const QMap<QString, QStringList> pred = Radky(unit + QStringLiteral("/LDATA/S"));
        const qsizetype radku = pred.value(soubor).size();
        ASSERT_GT(radku, 0);
        TfmAbsDb *f = Okno(r);
        ASSERT_NE(f, nullptr);
        const QStringList chyby = PrepisBezPrav(f, path, it->second);
        ZavriOkna();
        OdmitnutoProPravo(chyby, radku, QStringLiteral("zápis a změna všech"), it->second);
        EXPECT_EQ(Radky(unit + QStringLiteral("/LDATA/S")), pred);
    }
}

// "vytvořit nový" over a register whose key is a code the user gives (the kinds, the household's
// groups of the money journal) makes no record of a code already used: each line is refused in
// words naming the code, as typing a used code is refused, and the register stays as it was.
class CsvRegisterKeyTest : public CsvRoundTripRegistersTest {};

TEST_F(CsvRegisterKeyTest, ANewRecordOfAUsedCodeIsRefusedNamingTheCode) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    for (const Registr &r : Registry(QStringLiteral("H"))) {
        const std::string_view soubor(r.soubor);
        if (soubor != "LDRUHY.DB" && soubor != "LSLOUPCE.DB")
            continue;
        SCOPED_TRACE(r.soubor);
        const QString path = unit + QStringLiteral("/%1.csv").arg(QLatin1String(r.soubor));
        {
            TfmAbsDb *f = Okno(r);
            ASSERT_NE(f, nullptr);
            Spust(*f, "miDataExport", path);
        }
        ZavriOkna();
        const QMap<QString, QStringList> pred = Radky(unit + QStringLiteral("/LDATA/S"));
        TDataSet *d = (l->*r.zdroj)->DataSet();
        TField *kod = d->Fields()[0];
        QStringList kody;
        for (d->First(); !d->Eof(); d->Next())
            kody << kod->AsString();
        ASSERT_FALSE(kody.isEmpty());
        TfmAbsDb *f = Okno(r);
        ASSERT_NE(f, nullptr);
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVCreateNew, {}, chyby, texty);
        ZavriOkna();
        QStringList duvody;
        for (qsizetype i = 1; i < chyby.size(); i += 2)
            duvody << chyby[i];
        QStringList ocekavane;
        for (const QString &k : kody)
            ocekavane << QStringLiteral(
                             "- hodnota klíčového údaje %1 „%2“ je již použitá v jiném záznamu, nový "
                             "záznam s ní nelze vytvořit.")
                             .arg(kod->DisplayLabel(), k);
        EXPECT_EQ(duvody, ocekavane) << chyby.join(u'\n').toStdString();
        EXPECT_EQ(Radky(unit + QStringLiteral("/LDATA/S")), pred);
    }
}

} // namespace
