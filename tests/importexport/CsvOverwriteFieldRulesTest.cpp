// A household's office tables and registers overwritten from the window's own export with one
// column changed end as the same change typed: for every agenda and every column of its export
// but the record's key, the change is imported over one of twin records and typed, with the
// window's field rules on, into the other, then saved. The twins' stored rows, and the twin rows
// their saves write (a trip's vehicle, a reading's type, a kind's group and its budget), are
// then alike: what a field's change brings (a distance its end reading, a route its places, a
// postcode its place) comes with the file as with typing.

#include "CsvUnitFixture.h"
#include "SpreadsheetSave.h"

#include "forms/MsgList.h"

#include "lib/RecordKeys.h"
#include "office/DmK.h"
#include "office/OfficeWindows.h"
#include "platform/db/TNumericFields.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLRegistr.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include <QtCore/QDate>
#include <QtCore/QFile>

#include <map>

namespace {

// One agenda: its window and the data source of its grid (zalozka: the address book's tab, -1
// none), its folder and file, the field whose values a and b tell the twins apart (each names
// one record of the table), the field
// of its master (vazba, whose twin values va and vb the twins' masters hold), the new values of
// the columns a register or a check bounds, the columns changed last (a new value that joins
// the twins to one record of another table) and the twin rows of another table that the twins'
// saves write (zavisly, under the field zavislyKlic with the values va and vb).
struct Agenda {
    const char *nazev;
    const char *okno;
    TDataSource *zdroj;
    int zalozka;
    const char *slozka;
    const char *soubor;
    const char *dvojce;
    const char *a;
    const char *b;
    const char *vazba = nullptr;
    const char *va = nullptr;
    const char *vb = nullptr;
    std::map<QString, QString> hodnoty = {};
    QStringList naposled = {};
    const char *zavisly = nullptr;
    const char *zavislyKlic = nullptr;
    // Other fields whose values tell the twins apart (a key the program numbers, the group).
    QStringList jine = {};
    // Columns whose change rewrites another record of the table (the one main account), so
    // that twins cannot both keep it: not changed.
    QStringList naJinyZaznam = {};
    // Fields that typing a column's change derives by a lookup that may find nothing (a postcode
    // its town): where typing emptied one, the typed twin types back the value the line gives,
    // which the file's line keeps.
    std::map<QString, QStringList> zpet = {};
};

class CsvOverwriteFieldRulesTest : public CsvJednotkaTest {
protected:
    // A household with its office module: twin vehicles with a twin trip each, twin consumption
    // types with a twin reading each, twin routes, twin groups with a twin kind each, twin
    // partners with a twin person and account each, the drivers, routes, groups and banks the new
    // values name; the maintenance gives the running values and budgets.
    void Jednotka() {
        OtevriSCsv(QStringLiteral("H"), true,
                   {EntitaImport, EntitaKnihaJizd, EntitaSpotreby, EntitaVozidla, EntitaOpakovaneCesty,
                    EntitaTypySpotreb, EntitaAdresar, EntitaDruhyUctovani, EntitaSloupcePeneznihoDeniku,
                    EntitaNastaveniFirmy},
                   {12, 13, 14, 15, 16, 17, RightImport, RightExport});
        if (HasFatalFailure())
            return;
        RegisterOfficeForms(FormsHost());
        for (auto registruj : {&RegisterLAdresyForm, &RegisterLDruhyForm, &RegisterLRegistrForms})
            registruj(FormsHost());
        for (const char *kod : {"0100", "0300", "0800"})
            Banka(kod);
        {
            // The bank whose home banking format a new user of it takes.
            TTable banky;
            banky.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GBANKY.DB"));
            banky.Open();
            ASSERT_TRUE(banky.Locate(QStringLiteral("Kod"), QStringLiteral("0300")));
            banky.Edit();
            banky.FieldByName(QStringLiteral("FormatHB"))->SetAsString(QStringLiteral("ABO"));
            banky.Post();
        }
        for (const char *rada : {"BU", "BV"})
            Zapis("LDOKLADY.DB", {{"Rada", rada}, {"Nazev", "Banka"}});
        const QString ld = QStringLiteral("/LDATA/S");
        const QString kd = QStringLiteral("/KDATA/S");
        Rows(ld, QStringLiteral("LADRESY.DB"),
             {"Firma",     "Nazev",         "Oddeleni",  "Titul",      "KrestniJmeno", "Prijmeni",
              "Ulice",     "PSC",           "Misto",     "Stat",       "Telefon",      "Email",
              "ICO",       "DIC",           "BaUcet",    "KodBanky",   "SpecSym",      "Odberatel",
              "Splatnost", "UrokZProdleni", "Dodavatel", "OznamPovin", "PlatDPH",      "Poznamka"},
             {{"ZETA1",    "Zeta",       "Nákup",      "Ing.",  "Jan",         "Novák",
               "Dlouhá 5", "602 00",     "Brno",       "CZ",    "541 000 111", "zeta@example.cz",
               "00027383", "CZ00027383", "2000145399", "0800",  "1",           "True",
               "14",       "0,05",       "False",      "False", "True",        "Stálý"},
              {"ZETA2",    "Zeta",       "Nákup",      "Ing.",  "Jan",         "Novák",
               "Dlouhá 5", "602 00",     "Brno",       "CZ",    "541 000 111", "zeta@example.cz",
               "00027383", "CZ00027383", "2000145399", "0800",  "1",           "True",
               "14",       "0,05",       "False",      "False", "True",        "Stálý"}});
        Rows(ld, QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"}, {{"NOV", "Novák"}, {"NOV2", "Nováková"}});
        Rows(ld, QStringLiteral("LADROS.DB"),
             {"Firma", "Prijmeni", "KrestniJmeno", "RodneCislo", "Osloveni", "Titul", "Ulice", "PSC", "Misto",
              "Stat", "Funkce", "Telefon", "Email", "Poznamka"},
             {{"ZETA1", "Dvořák", "Petr", "800101/1234", "Vážený pane", "Mgr.", "Krátká 3", "602 00", "Brno",
               "CZ", "vedoucí", "541 000 113", "petr@zeta.cz", "jednatel"},
              {"ZETA2", "Dvořák", "Petr", "800101/1234", "Vážený pane", "Mgr.", "Krátká 3", "602 00", "Brno",
               "CZ", "vedoucí", "541 000 113", "petr@zeta.cz", "jednatel"}});
        Rows(ld, QStringLiteral("LADRUCT.DB"), {"Firma", "BaUcet", "KodBanky", "SpecSym", "Nazev", "Hlavni"},
             {{"ZETA1", "123456788", "0100", "55", "Provozní", "False"},
              {"ZETA2", "123456788", "0100", "55", "Provozní", "False"}});
        Rows(ld, QStringLiteral("LFIRMAUC.DB"),
             {"NazevUctu", "BaUcet", "KodBanky", "SpecSym", "Hlavni", "Misto", "ZkrNazev", "PouzivaHB",
              "DoklRada"},
             {{"HL", "19-2000145399", "0800", "", "True", "Praha", "CS", "False", "BU"},
              {"BU1", "2000145399", "0100", "77", "False", "Praha", "CS", "False", "BU"},
              {"BU2", "2000145399", "0100", "77", "False", "Praha", "CS", "False", "BU"}});
        Rows(ld, QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev", "Typ", "PS"},
             {{"81", "Bydlení", "X", "100"}, {"82", "Bydlení", "X", "100"}, {"83", "Auto", "X", "0"}});
        Rows(ld, QStringLiteral("LDRUHY.DB"),
             {"Druh", "Nazev", "SmerPlatby", "Sloupec", "Rozpocet", "ProtiDruh", "Zdanovany"},
             {{"K1", "Nájem", "V", "81", "1200", "", "False"},
              {"K2", "Nájem", "V", "82", "1200", "", "False"}});
        Rows(kd, QStringLiteral("KAUTA.DB"),
             {"Vozidlo", "Nazev", "SPZ", "Palivo", "PrumSpotreba", "Sazba", "PocStavKm", "Kategorie",
              "Soukrome", "Ridic", "Napravy", "PlatnostTK", "Poznamka"},
             {{"A1", "Octavia", "1A2 3456", "nafta", "5,6", "5,2", "42000", "O", "False", "NOV", "2",
               "31.5.2026", "služební"},
              {"A2", "Octavia", "1A2 3456", "nafta", "5,6", "5,2", "42000", "O", "False", "NOV", "2",
               "31.5.2026", "služební"}});
        Rows(kd, QStringLiteral("KCESTY.DB"), {"Cesta", "Odkud", "Kam", "Vzdalenost", "Ucel", "TamZpet"},
             {{"KOLIN", "Praha", "Kolín", "60", "Nákup", "False"},
              {"R1", "Praha", "Brno", "205", "Porada", "True"},
              {"R2", "Praha", "Brno", "205", "Porada", "True"}});
        for (const auto &[vozidlo, klic] : {std::pair{"A1", "1"}, std::pair{"A2", "2"}})
            Rows(kd, QStringLiteral("KJIZDY.DB"),
                 {"Vozidlo",
                  "Klic",
                  "Ridic",
                  "Datum",
                  "Cesta",
                  "Odkud",
                  "Kam",
                  "Ucel",
                  "Soukrome",
                  "Vzdalenost",
                  "PocStavTachometru",
                  "KonStavTachometru",
                  "PHM",
                  "PlacenoPHM",
                  "Naklady",
                  "Stravne",
                  "CisloVyuctovani",
                  "Poznamka",
                  "CasOdjezdu",
                  "DatumPrij",
                  "CasPrijezdu",
                  "Pres",
                  "NakladyPHM",
                  "NahradyKm",
                  "ZustatekPHMl",
                  "TamZpet",
                  "Prives"},
                 {{vozidlo,   klic,    "NOV", "6.1.2025", "",        "Praha",    "Brno",
                   "Porada",  "False", "88",  "42000",    "42088",   "25,5",     "980,4",
                   "120",     "238",   "V-1", "jízda",    "7:30:00", "6.1.2025", "18:15:00",
                   "Jihlava", "40",    "5,2", "12,25",    "False",   "False"}});
        Rows(kd, QStringLiteral("KTYPYSP.DB"),
             {"Spotreba", "Nazev", "Sazba", "SazbaSnizena", "Jednotka", "Pausal", "Zaloha", "Stredisko",
              "Poznamka"},
             {{"EL1", "Elektřina", "4,25", "2,1", "kWh", "150", "1200", "DUM", "byt"},
              {"EL2", "Elektřina", "4,25", "2,1", "kWh", "150", "1200", "DUM", "byt"}});
        for (const auto &[typ, klic] : {std::pair{"EL1", "1"}, std::pair{"EL2", "2"}})
            Rows(kd, QStringLiteral("KSPOTREB.DB"),
                 {"Spotreba", "Datum", "Klic", "PocStav", "PocStavSnizena", "KonStav", "KonStavSnizena",
                  "Sazba", "SazbaSnizena", "Pausal", "Zaloha", "Stredisko", "Poznamka"},
                 {{typ, "31.1.2025", klic, "1200,5", "300", "1420,75", "380,25", "4,25", "2,1", "150", "1200",
                   "DUM", "leden"}});
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        l->NastavPotvrzovani(false, false);
        k()->NastavPotvrzovani(false, false);
        SpustUdrzbu();
        ASSERT_EQ(Radky(unit + kd, "KAUTA.DB", {"Vozidlo", "KonStavTach"}),
                  (QStringList{"A1|42088", "A2|42088"}));
        const QStringList skupiny = Radky(unit + ld, "LSLOUPCE.DB", {"Sloupec", "Rozpocet"});
        for (const char *skupina : {"81|1200", "82|1200", "83|0"})
            ASSERT_TRUE(skupiny.contains(QLatin1String(skupina))) << skupiny.join(u' ').toStdString();
    }

    // The agendas a household imports with "overwrite", each with its twins.
    std::vector<Agenda> Agendy() {
        TdmK &km = *k();
        const std::map<QString, QString> adresa{
            {"PSC", "110 00"},       {"Stat", "SK"},       {"ICO", "25596641"}, {"DIC", "CZ25596641"},
            {"BaUcet", "123456788"}, {"KodBanky", "0100"}, {"SpecSym", "55"},   {"Email", "info@zeta.cz"}};
        const std::map<QString, QStringList> mistoZPSC{{QStringLiteral("PSC"), {QStringLiteral("Misto")}}};
        return {
            {"repeated routes", kOknoKCesty, km.dsCesty, -1, "/KDATA/S", "KCESTY.DB", "Cesta", "R1", "R2"},
            {"vehicles",
             kOknoKAuta,
             km.dsAuta,
             -1,
             "/KDATA/S",
             "KAUTA.DB",
             "Vozidlo",
             "A1",
             "A2",
             nullptr,
             nullptr,
             nullptr,
             {{"Ridic", "NOV2"}, {"Kategorie", "N"}}},
            {"car logbook",
             kOknoKJizdy,
             km.dsJizdy,
             -1,
             "/KDATA/S",
             "KJIZDY.DB",
             "Vozidlo",
             "A1",
             "A2",
             "Vozidlo",
             "A1",
             "A2",
             {{"Ridic", "NOV2"}, {"Cesta", "KOLIN"}, {"DatumPrij", "9.1.2025"}},
             {},
             "KAUTA.DB",
             "Vozidlo",
             {"Klic"}},
            {"consumption types", kOknoKTypySpotreb, km.dsTypySP, -1, "/KDATA/S", "KTYPYSP.DB", "Spotreba",
             "EL1", "EL2"},
            {"consumption book",
             kOknoKSpotreby,
             km.dsSpotreby,
             -1,
             "/KDATA/S",
             "KSPOTREB.DB",
             "Spotreba",
             "EL1",
             "EL2",
             "Spotreba",
             "EL1",
             "EL2",
             {},
             {},
             "KTYPYSP.DB",
             "Spotreba",
             {"Klic"}},
            {"kinds",
             kOknoLDruhy,
             l->dsDruhy,
             -1,
             "/LDATA/S",
             "LDRUHY.DB",
             "Druh",
             "K1",
             "K2",
             nullptr,
             "81",
             "82",
             {{"SmerPlatby", "P"}, {"Sloupec", "83"}},
             {"Sloupec"},
             "LSLOUPCE.DB",
             "Sloupec",
             {"Sloupec"}},
            {"groups",
             kOknoLSloupce,
             l->dsSloupce,
             -1,
             "/LDATA/S",
             "LSLOUPCE.DB",
             "Sloupec",
             "81",
             "82",
             nullptr,
             nullptr,
             nullptr,
             {{"Typ", "OV"}}},
            {"address book",
             kOknoLAdresy,
             l->dsAdresy,
             -1,
             "/LDATA/S",
             "LADRESY.DB",
             "Firma",
             "ZETA1",
             "ZETA2",
             nullptr,
             nullptr,
             nullptr,
             adresa,
             {},
             nullptr,
             nullptr,
             {},
             {},
             mistoZPSC},
            {"persons",
             kOknoLAdresy,
             l->dsAdrOs,
             1,
             "/LDATA/S",
             "LADROS.DB",
             "Firma",
             "ZETA1",
             "ZETA2",
             "Firma",
             "ZETA1",
             "ZETA2",
             adresa,
             {},
             nullptr,
             nullptr,
             {},
             {},
             mistoZPSC},
            {"accounts", kOknoLAdresy, l->dsAdrUct, 2, "/LDATA/S", "LADRUCT.DB", "Firma", "ZETA1", "ZETA2",
             "Firma", "ZETA1", "ZETA2"},
            {"own bank accounts",
             kOknoLFirmaUct,
             l->dsFirmaUct,
             -1,
             "/LDATA/S",
             "LFIRMAUC.DB",
             "NazevUctu",
             "BU1",
             "BU2",
             nullptr,
             nullptr,
             nullptr,
             {{"BaUcet", "123456788"}, {"KodBanky", "0300"}, {"SpecSym", "55"}, {"DoklRada", "BV"}},
             {},
             nullptr,
             nullptr,
             {},
             {"Hlavni"}},
        };
    }

    // The agenda's window (an office window on its node of every record, the address book on its
    // tab), the grid of its table holding the focus.
    TfmAbsDb *Okno(const Agenda &a) {
        TfmAbsDb *f = Zobraz(a.okno, "*");
        if (!f)
            return nullptr;
        if (a.zalozka >= 0)
            static_cast<TfmLAdresy *>(f)->TabSet1Change(a.zalozka);
        return Zamer(f, a.zdroj) ? f : nullptr;
    }

    // The lines of the window's own export with the fields it proposes.
    QStringList Export(const Agenda &a) {
        TfmAbsDb *f = Okno(a);
        return f ? CsvJednotkaTest::Export(f, unit + QStringLiteral("/export.csv")) : QStringList();
    }

    // A value other than the stored one (its text as the export writes it), of the field's kind.
    static QString JinaHodnota(const TField *pole, const QString &stara) {
        switch (pole->DataType()) {
        case ftBoolean:
            return stara == u"PRAVDA" ? QStringLiteral("NEPRAVDA") : QStringLiteral("PRAVDA");
        case ftDate: {
            const QDate den = QDate::fromString(stara, QStringLiteral("d.M.yyyy"));
            return (den.isValid() ? den.addDays(-1) : QDate(2025, 1, 5)).toString(QStringLiteral("d.M.yyyy"));
        }
        case ftTime:
            return stara == u"10:45:00" ? QStringLiteral("11:45:00") : QStringLiteral("10:45:00");
        case ftInteger:
        case ftSmallint:
            return QString::number(stara.toInt() + 7);
        case ftFloat: {
            QString cislo = stara;
            cislo.remove(u' ').replace(u',', u'.');
            return QString::number(cislo.toDouble() + 7, 'f', 2).replace(u'.', u',');
        }
        default: {
            for (const QString &text : {QStringLiteral("Změna"), QStringLiteral("Jiná")})
                if (text.left(pole->Size()) != stara)
                    return text.left(pole->Size());
            return {};
        }
        }
    }

    // The stored row of the table under the field's value, every field but those named and the
    // time stamps, each with its name.
    QStringList Radek(const char *slozka, const char *soubor, const char *pole, const char *hodnota,
                      const QStringList &bez) {
        TTable t;
        t.SetDatabaseName(unit + QLatin1String(slozka));
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        QStringList radky;
        for (t.First(); !t.Eof(); t.Next()) {
            if (t.FieldByName(QLatin1String(pole))->AsString() != QLatin1String(hodnota))
                continue;
            QStringList hodnoty;
            for (TField *field : t.Fields())
                if (field->DataType() != ftDateTime && !bez.contains(field->FieldName()))
                    hodnoty << field->FieldName() + u'=' +
                                   (field->DataType() == ftBoolean ? QString::number(field->AsBoolean())
                                                                   : field->AsString());
            radky << hodnoty.join(u'|');
        }
        return radky;
    }

    // Each column of the agenda's export but its key, changed on twin a from a file with
    // "overwrite" and typed into twin b, then each emptied so (a checkbox, which typing cannot
    // empty, left); both twins and their twin rows then alike. An emptied field brings what
    // emptying it by typing brings (a person's emptied postcode its town).
    void Projdi(const Agenda &a) {
        SCOPED_TRACE(a.nazev);
        TDataSet *t = a.zdroj->DataSet();
        std::vector<TField *> klic;
        GetPrimaryKeyFields(t, klic);
        const QStringList zahlavi = Export(a).value(0).split(u';');
        ASSERT_GT(zahlavi.size(), 1);
        const int sloupecDvojce = zahlavi.indexOf(t->FieldByName(QLatin1String(a.dvojce))->DisplayLabel());
        ASSERT_GE(sloupecDvojce, 0);
        std::vector<TField *> sloupce;
        for (const QString &titulek : zahlavi)
            for (TField *field : t->Fields())
                if (field->DisplayLabel() == titulek &&
                    std::find(klic.begin(), klic.end(), field) == klic.end() &&
                    !a.naJinyZaznam.contains(field->FieldName()))
                    sloupce.push_back(field);
        std::stable_partition(sloupce.begin(), sloupce.end(),
                              [&](const TField *field) { return !a.naposled.contains(field->FieldName()); });
        ASSERT_FALSE(sloupce.empty());
        QStringList bez = QStringList{QStringLiteral("UID"), QLatin1String(a.dvojce)} + a.jine;
        if (a.vazba)
            bez << QLatin1String(a.vazba);
        for (const bool vyprazdnit : {false, true})
            for (TField *field : sloupce) {
                const QString nazev = field->FieldName();
                SCOPED_TRACE(nazev.toStdString() + (vyprazdnit ? " emptied" : ""));
                // The twin's line of the export, only this column changed.
                const QStringList radky = Export(a);
                QStringList radek;
                for (const QString &r : radky)
                    if (r.split(u';').value(sloupecDvojce) == QLatin1String(a.a))
                        radek = r.split(u';');
                ASSERT_EQ(radek.size(), zahlavi.size());
                const int sloupec = zahlavi.indexOf(field->DisplayLabel());
                // A checkbox, which typing cannot empty, or a value that is empty already.
                if (vyprazdnit && (field->DataType() == ftBoolean || radek[sloupec].isEmpty()))
                    continue;
                const auto dana = a.hodnoty.find(nazev);
                const QString nova = vyprazdnit                ? QString()
                                     : dana != a.hodnoty.end() ? dana->second
                                                               : JinaHodnota(field, radek[sloupec]);
                ASSERT_NE(nova, radek[sloupec]);
                radek[sloupec] = nova;
                Porovnej(a, zahlavi, radek, field, nova, bez);
            }
    }

    // The line over twin a from a file with "overwrite", the field's new value (nova) typed into
    // twin b; both twins and their twin rows then alike. A changed value is stored; an emptied one
    // is refused where typing refuses it. A value typed into a field whose rule emptied a field it
    // derives by a lookup that found nothing (a town the list does not know of the postcode) is
    // followed by the line's value of that field.
    void Porovnej(const Agenda &a, const QStringList &zahlavi, const QStringList &radek, TField *field,
                  const QString &nova, const QStringList &bez) {
        TDataSet *t = a.zdroj->DataSet();
        const QString path = unit + QStringLiteral("/zmena.csv");
        {
            QFile soubor(path);
            ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
            soubor.write(cp1250::encode(zahlavi.join(u';') + QStringLiteral("\r\n") + radek.join(u';') +
                                        QStringLiteral("\r\n")));
        }
        if (m_tabulkovy) {
            ASSERT_TRUE(UlozJakoTabulka(path));
        }
        QStringList chyby;
        {
            TfmAbsDb *f = Okno(a);
            ASSERT_NE(f, nullptr);
            QStringList texty;
            ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty, false, true);
            // A changed line is stored; what typing the value warns of is listed with it.
            if (!nova.isEmpty()) {
                EXPECT_EQ(chyby.filter(QStringLiteral("Řádek nebyl importován")), QStringList());
            }
            if (chyby.isEmpty()) {
                EXPECT_EQ(texty.value(0), QStringLiteral("Import dat byl proveden."));
            }
            ZavriOkna();
        }
        bool ulozeno = false;
        {
            TfmAbsDb *f = Okno(a);
            ASSERT_NE(f, nullptr);
            // A detail shows the records of its master's current one.
            if (auto *detail = qobject_cast<TTable *>(t); detail && detail->MasterSource() && a.vazba)
                detail->MasterSource()->DataSet()->Locate(QLatin1String(a.vazba), QLatin1String(a.vb));
            ASSERT_TRUE(t->Locate(QLatin1String(a.dvojce), QLatin1String(a.b)));
            ScriptedResponder boxy;
            // The list of a refused save's checks.
            DialogDriver seznam([](QWidget &w) -> int {
                if (dynamic_cast<TfmMsgList *>(&w))
                    return mrCancel;
                ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
                return mrCancel;
            });
            try {
                t->Edit();
                if (field->DataType() == ftBoolean)
                    field->SetAsBoolean(nova == u"PRAVDA");
                else
                    field->SetText(nova);
                if (const auto zpet = a.zpet.find(field->FieldName());
                    zpet != a.zpet.end() && !nova.isEmpty())
                    for (const QString &odvozene : zpet->second)
                        if (TField *pole = t->FieldByName(odvozene); pole->AsString().isEmpty())
                            pole->SetText(radek.value(zahlavi.indexOf(pole->DisplayLabel())));
                t->Post();
                ulozeno = true;
                EXPECT_EQ(boxy.texts(), QStringList());
            } catch (const std::exception &) {
                if (t->State() == dsEdit)
                    t->Cancel();
            }
            ZavriOkna();
        }
        EXPECT_EQ(ulozeno, chyby.filter(QStringLiteral("Řádek nebyl importován")).isEmpty())
            << chyby.join(u'\n').toStdString();
        const QStringList prvni = Radek(a.slozka, a.soubor, a.dvojce, a.a, bez);
        EXPECT_EQ(prvni.size(), 1);
        EXPECT_EQ(prvni, Radek(a.slozka, a.soubor, a.dvojce, a.b, bez));
        if (a.zavisly) {
            EXPECT_EQ(Radek(a.slozka, a.zavisly, a.zavislyKlic, a.va, {QLatin1String(a.zavislyKlic)}),
                      Radek(a.slozka, a.zavisly, a.zavislyKlic, a.vb, {QLatin1String(a.zavislyKlic)}));
        }
    }

    // The agenda of the name.
    Agenda Nazvem(const char *nazev) {
        for (const Agenda &a : Agendy())
            if (std::string_view(a.nazev) == nazev)
                return a;
        ADD_FAILURE() << nazev << ": no such agenda";
        return Agendy().front();
    }

    // The lines given written under the export's captions and saved by a spreadsheet, then
    // imported through the agenda's window with "přepsat": the list of refused and noted lines.
    QStringList ImportujZTabulky(const Agenda &a, const QStringList &zahlavi,
                                 const QList<QStringList> &radky) {
        const QString path = unit + QStringLiteral("/tabulka.csv");
        EXPECT_TRUE(ZapisZaznamy(path, QList<QStringList>{zahlavi} + radky));
        EXPECT_TRUE(UlozJakoTabulka(path));
        TfmAbsDb *f = Okno(a);
        if (!f)
            return {QStringLiteral("no window")};
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty, false, true);
        ZavriOkna();
        return chyby;
    }

    // The files of the changes are opened and saved by a spreadsheet before the import.
    bool m_tabulkovy = false;
};

TEST_F(CsvOverwriteFieldRulesTest, EveryColumnOverwrittenEndsAsTheSameChangeTyped) {
    Jednotka();
    ASSERT_FALSE(HasFatalFailure());
    for (const Agenda &a : Agendy())
        Projdi(a);
}

// The same with each file opened and saved by a spreadsheet, which writes the codes without their
// leading zeros (a bank code, an identification number, a group's code) and the numbers with
// their thousands apart: no column the user left counts as changed.
class CsvOverwriteFieldRulesSpreadsheetTest : public CsvOverwriteFieldRulesTest {};

TEST_F(CsvOverwriteFieldRulesSpreadsheetTest, EveryColumnOverwrittenEndsAsTheSameChangeTyped) {
    m_tabulkovy = true;
    Jednotka();
    ASSERT_FALSE(HasFatalFailure());
    for (const Agenda &a : Agendy())
        Projdi(a);
}

// A new kind from a file brings its budget into its group's, as a new kind typed does.
TEST_F(CsvOverwriteFieldRulesTest, ANewKindFromAFileCountsIntoItsGroupsBudget) {
    Jednotka();
    ASSERT_FALSE(HasFatalFailure());
    TfmAbsDb *f = OknoSMrizkou(kOknoLDruhy, l->dsDruhy);
    ASSERT_NE(f, nullptr);
    QStringList chyby, texty;
    ImportujSoubor(f,
                   Soubor(l->taDruhy, {"Druh", "Nazev", "SmerPlatby", "Sloupec", "Rozpocet"},
                          {{"K3", "Energie", "V", "81", "500"}}),
                   &Ui::fmImportCSVPruv::rbKVOverwrite, {IDOK}, chyby, texty);
    EXPECT_EQ(chyby, QStringList());
    ZavriOkna();
    f = OknoSMrizkou(kOknoLDruhy, l->dsDruhy);
    ASSERT_NE(f, nullptr);
    {
        TDataSet *t = l->dsDruhy->DataSet();
        ScriptedResponder zadnyDotaz;
        t->Insert();
        for (const auto &[pole, text] :
             {std::pair{"Druh", "K4"}, std::pair{"Nazev", "Energie"}, std::pair{"SmerPlatby", "V"},
              std::pair{"Sloupec", "82"}, std::pair{"Rozpocet", "500"}})
            t->FieldByName(QLatin1String(pole))->SetText(QString::fromUtf8(text));
        t->Post();
    }
    ZavriOkna();
    const QStringList skupiny =
        Radky(unit + QStringLiteral("/LDATA/S"), "LSLOUPCE.DB", {"Sloupec", "Rozpocet"});
    for (const char *skupina : {"81|1700", "82|1700"})
        EXPECT_TRUE(skupiny.contains(QLatin1String(skupina))) << skupiny.join(u' ').toStdString();
}

// The logbook's window on a twin vehicle, each twin with a second trip typed: the window's export
// with that trip moved to the other twin and a new trip copied from it, imported with "přepsat".
// The moved trip is refused with the words typing refuses it with, and the new trip ends as the
// same trip typed on the other twin: its odometer starts from its vehicle's last trip, and both
// twins' trips and running values are alike.
TEST_F(CsvOverwriteFieldRulesTest, ANewTripFromAFileReadsItsVehicleAsTheTypedTwin) {
    Jednotka();
    ASSERT_FALSE(HasFatalFailure());
    TDataSet *t = k()->dsJizdy->DataSet();
    const auto napis = [&](const char *vozidlo, const char *datum, const char *km, const char *ucel) {
        TfmAbsDb *f = OknoSMrizkou(kOknoKJizdy, k()->dsJizdy, vozidlo);
        ASSERT_NE(f, nullptr);
        ScriptedResponder zadnyDotaz;
        t->Insert();
        for (const auto &[pole, text] : {std::pair{"Datum", datum}, std::pair{"DatumPrij", datum},
                                         std::pair{"Vzdalenost", km}, std::pair{"Ucel", ucel}})
            t->FieldByName(QLatin1String(pole))->SetText(QString::fromUtf8(text));
        t->Post();
        EXPECT_EQ(zadnyDotaz.texts(), QStringList());
        ZavriOkna();
    };
    for (const char *vozidlo : {"A1", "A2"})
        napis(vozidlo, "8.1.2025", "39", "Nákup");
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Radky(unit + QStringLiteral("/KDATA/S"), "KAUTA.DB", {"Vozidlo", "KonStavTach"}),
              (QStringList{"A1|42127", "A2|42127"}));

    const QString path = unit + QStringLiteral("/jizdy.csv");
    TfmAbsDb *okno = OknoSMrizkou(kOknoKJizdy, k()->dsJizdy, "A1");
    ASSERT_NE(okno, nullptr);
    QStringList radky = CsvJednotkaTest::Export(okno, path);
    ASSERT_EQ(radky.size(), 3) << radky.join(u'\n').toStdString();
    const QStringList zahlavi = radky[0].split(u';');
    const auto sloupec = [&](const char *pole) {
        return zahlavi.indexOf(t->FieldByName(QLatin1String(pole))->DisplayLabel());
    };
    for (const char *pole : {"Vozidlo", "Klic", "Datum", "DatumPrij", "Vzdalenost", "Ucel"})
        ASSERT_GE(sloupec(pole), 0) << pole;
    QStringList presunuta = radky[2].split(u';');
    ASSERT_EQ(presunuta.value(sloupec("Datum")), QStringLiteral("8.1.2025"));
    QStringList nova = presunuta;
    presunuta[sloupec("Vozidlo")] = QStringLiteral("A2");
    radky[2] = presunuta.join(u';');
    nova[sloupec("Klic")] = QStringLiteral("99");
    for (const char *pole : {"Datum", "DatumPrij"})
        nova[sloupec(pole)] = QStringLiteral("9.1.2025");
    nova[sloupec("Vzdalenost")] = QStringLiteral("12");
    nova[sloupec("Ucel")] = QStringLiteral("Pošta");
    radky << nova.join(u';');
    ZapisRadky(path, radky);
    {
        TfmAbsDb *f = OknoSMrizkou(kOknoKJizdy, k()->dsJizdy, "A1");
        ASSERT_NE(f, nullptr);
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty);
        ZavriOkna();
        EXPECT_EQ(chyby, (QStringList{QStringLiteral("Řádek nebyl importován \"%1\"").arg(radky[2]),
                                      QStringLiteral("- Nelze zadat jiné vozidlo než vybrané A1. Zadejte "
                                                     "vozidlo, které je vybrané v obsahu.")}));
    }
    napis("A2", "9.1.2025", "12", "Pošta");
    ASSERT_FALSE(HasFailure());
    const QStringList bez{QStringLiteral("UID"), QStringLiteral("Vozidlo"), QStringLiteral("Klic")};
    const QStringList prvni = Radek("/KDATA/S", "KJIZDY.DB", "Vozidlo", "A1", bez);
    EXPECT_EQ(prvni.size(), 3);
    EXPECT_EQ(prvni, Radek("/KDATA/S", "KJIZDY.DB", "Vozidlo", "A2", bez));
    EXPECT_EQ(Radek("/KDATA/S", "KAUTA.DB", "Vozidlo", "A1", {QStringLiteral("Vozidlo")}),
              Radek("/KDATA/S", "KAUTA.DB", "Vozidlo", "A2", {QStringLiteral("Vozidlo")}));
    EXPECT_EQ(
        Radky(unit + QStringLiteral("/KDATA/S"), "KAUTA.DB", {"Vozidlo", "KonStavTach", "CelkemUjeteKm"}),
        (QStringList{"A1|42139|139", "A2|42139|139"}));
}

// A series that a document uses keeps its agenda: typing another one is refused with a box and
// the series keeps its own; a file's line that changes it is refused with the box's text and
// nothing of it is stored.
TEST_F(CsvOverwriteFieldRulesTest, AUsedSeriesKeepsItsAgendaAsTyping) {
    Jednotka();
    ASSERT_FALSE(HasFatalFailure());
    RegisterLDoklRadyForm(FormsHost());
    Zapis("LDOKLADY.DB", {{"Rada", "PK"}, {"Nazev", "Pokladna"}});
    RowsC(
        QStringLiteral("CPOKL.DB"),
        {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Druh", "SmerPlatby", "Castka", "CastkaVlastni"},
        {{"PK", "0001", "PK0001", "6.1.2025", "K1", "V", "100", "100"}});
    l->taDoklRady->Refresh();
    const QStringList pred =
        Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "Nazev", "Agenda"});
    QStringList box;
    {
        TfmAbsDb *f = OknoSMrizkou(kOknoLDoklRady, l->dsDoklRady);
        ASSERT_NE(f, nullptr);
        TDataSet *t = l->dsDoklRady->DataSet();
        ASSERT_TRUE(t->Locate(QStringLiteral("Rada"), QStringLiteral("PK")));
        ScriptedResponder odpoved{IDOK};
        t->Edit();
        t->FieldByName(QStringLiteral("Agenda"))->SetText(QStringLiteral("ID"));
        t->FieldByName(QStringLiteral("Nazev"))->SetText(QStringLiteral("Hotovost"));
        t->Cancel();
        box = odpoved.texts();
        ZavriOkna();
    }
    ASSERT_EQ(box.size(), 1);
    TfmAbsDb *f = OknoSMrizkou(kOknoLDoklRady, l->dsDoklRady);
    ASSERT_NE(f, nullptr);
    QStringList chyby, texty;
    ImportujSoubor(f, Soubor(l->taDoklRady, {"Rada", "Nazev", "Agenda"}, {{"PK", "Hotovost", "ID"}}),
                   &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty);
    ZavriOkna();
    EXPECT_EQ(chyby, (QStringList{QStringLiteral("Řádek nebyl importován \"PK;Hotovost;ID\""),
                                  QStringLiteral("- ") + box.front()}));
    EXPECT_EQ(Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "Nazev", "Agenda"}), pred);
}

// The address book's export saved by a spreadsheet, only a partner's or a person's postcode
// changed there and the town left as it was, imported with "přepsat". A town the line gives
// stays where the municipalities' list knows no town of the new postcode (a Czech, an Austrian
// and a Slovak one, the last written by the spreadsheet without its zero); a postcode the list
// knows takes its town. Each ends as its twin typed in the window: the postcode typed, and the
// town typed back where typing emptied it.
TEST_F(CsvOverwriteFieldRulesTest, AChangedPostcodeKeepsTheTownTheLineGives) {
    Jednotka();
    ASSERT_FALSE(HasFatalFailure());
    Obec("60200", "Brno");
    const struct {
        const char *agenda, *a, *b, *stat, *psc, *misto, *nove, *noveMisto;
    } pripady[] = {{"address book", "PRA1", "PRA2", "", "11000", "Praha", "14000", "Praha"},
                   {"address book", "WIE1", "WIE2", "AT", "1010", "Wien", "1020", "Wien"},
                   {"persons", "KOS1", "KOS2", "SK", "04001", "Košice", "04011", "Košice"},
                   {"address book", "BRN1", "BRN2", "", "11000", "Praha", "60200", "Brno"}};
    const QString ld = QStringLiteral("/LDATA/S");
    for (const auto &p : pripady)
        for (const char *firma : {p.a, p.b}) {
            Rows(ld, QStringLiteral("LADRESY.DB"), {"Firma", "Nazev", "PSC", "Misto", "Stat"},
                 {{firma, "Partner", p.psc, p.misto, p.stat}});
            Rows(ld, QStringLiteral("LADROS.DB"), {"Firma", "Prijmeni", "PSC", "Misto", "Stat"},
                 {{firma, "Kováč", p.psc, p.misto, p.stat}});
        }
    for (TFTable *t : {l->taAdresy, l->taAdrOs})
        if (t->Active())
            t->Refresh();
    for (const auto &p : pripady) {
        SCOPED_TRACE(std::string(p.a) + " " + p.nove);
        const Agenda a = Nazvem(p.agenda);
        TDataSet *t = a.zdroj->DataSet();
        const QStringList radky = Export(a);
        const QStringList zahlavi = radky.value(0).split(u';');
        const auto sloupec = [&](const char *pole) {
            return zahlavi.indexOf(t->FieldByName(QLatin1String(pole))->DisplayLabel());
        };
        QStringList radek;
        for (const QString &r : radky)
            if (r.split(u';').value(sloupec("Firma")) == QLatin1String(p.a))
                radek = r.split(u';');
        ASSERT_EQ(radek.size(), zahlavi.size());
        radek[sloupec("PSC")] = QLatin1String(p.nove);
        EXPECT_EQ(ImportujZTabulky(a, zahlavi, {radek}), QStringList());
        {
            TfmAbsDb *f = Okno(a);
            ASSERT_NE(f, nullptr);
            if (auto *detail = qobject_cast<TTable *>(t); detail && detail->MasterSource())
                detail->MasterSource()->DataSet()->Locate(QStringLiteral("Firma"), QLatin1String(p.b));
            ASSERT_TRUE(t->Locate(QStringLiteral("Firma"), QLatin1String(p.b)));
            ScriptedResponder zadnyDotaz;
            t->Edit();
            t->FieldByName(QStringLiteral("PSC"))->SetText(QLatin1String(p.nove));
            if (TField *misto = t->FieldByName(QStringLiteral("Misto")); misto->AsString().isEmpty())
                misto->SetText(QString::fromUtf8(p.misto));
            t->Post();
            EXPECT_EQ(zadnyDotaz.texts(), QStringList());
            ZavriOkna();
        }
        const QStringList bez{QStringLiteral("UID"), QStringLiteral("Firma")};
        const QStringList prvni = Radek(a.slozka, a.soubor, "Firma", p.a, bez);
        ASSERT_EQ(prvni.size(), 1);
        EXPECT_TRUE(prvni.front().contains(
            QStringLiteral("|PSC=%1|Misto=%2|").arg(QLatin1String(p.nove), QString::fromUtf8(p.noveMisto))))
            << prvni.front().toStdString();
        EXPECT_EQ(prvni, Radek(a.slozka, a.soubor, "Firma", p.b, bez));
    }
}

// A new record from a spreadsheet's line whose number cells are left empty takes what typing a
// new record gives each field (a vehicle's two axles, a route's distance none): the export's
// line of twin a copied as a new record, its number cells emptied, imported with "přepsat", ends
// as the new record typed with the line's other values.
TEST_F(CsvOverwriteFieldRulesTest, ANewRecordsEmptyNumberCellsTakeWhatTypingGives) {
    Jednotka();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char *agenda, *novy, *dvojce, *ocekavane;
    } pripady[] = {{"vehicles", "A3", "A4", "|Napravy=2|"},
                   {"repeated routes", "R3", "R4", nullptr},
                   {"consumption types", "EL3", "EL4", nullptr}};
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.agenda);
        const Agenda a = Nazvem(p.agenda);
        TDataSet *t = a.zdroj->DataSet();
        const QStringList radky = Export(a);
        const QStringList zahlavi = radky.value(0).split(u';');
        const int klic = zahlavi.indexOf(t->FieldByName(QLatin1String(a.dvojce))->DisplayLabel());
        QStringList radek;
        for (const QString &r : radky)
            if (r.split(u';').value(klic) == QLatin1String(a.a))
                radek = r.split(u';');
        ASSERT_EQ(radek.size(), zahlavi.size());
        radek[klic] = QLatin1String(p.novy);
        std::vector<std::pair<TField *, QString>> napsat;
        int cisel = 0;
        for (int i = 0; i < zahlavi.size(); ++i)
            for (TField *field : t->Fields()) {
                if (field->FieldKind() != fkData || field->DisplayLabel() != zahlavi[i] || i == klic)
                    continue;
                if (qobject_cast<TNumericField *>(field)) {
                    radek[i].clear();
                    ++cisel;
                } else if (!radek[i].isEmpty()) {
                    napsat.emplace_back(field, radek[i]);
                }
            }
        ASSERT_GT(cisel, 0);
        EXPECT_EQ(ImportujZTabulky(a, zahlavi, {radek}), QStringList());
        {
            TfmAbsDb *f = Okno(a);
            ASSERT_NE(f, nullptr);
            ScriptedResponder zadnyDotaz;
            t->Insert();
            t->FieldByName(QLatin1String(a.dvojce))->SetText(QLatin1String(p.dvojce));
            for (const auto &[field, text] : napsat)
                if (field->DataType() == ftBoolean)
                    field->SetAsBoolean(text == u"PRAVDA");
                else
                    field->SetText(text);
            t->Post();
            EXPECT_EQ(zadnyDotaz.texts(), QStringList());
            ZavriOkna();
        }
        const QStringList bez{QStringLiteral("UID"), QLatin1String(a.dvojce)};
        const QStringList novy = Radek(a.slozka, a.soubor, a.dvojce, p.novy, bez);
        ASSERT_EQ(novy.size(), 1);
        if (p.ocekavane) {
            EXPECT_TRUE(novy.front().contains(QLatin1String(p.ocekavane))) << novy.front().toStdString();
        }
        EXPECT_EQ(novy, Radek(a.slozka, a.soubor, a.dvojce, p.dvojce, bez));
    }
}

// A new series from a spreadsheet's line whose next number the spreadsheet wrote without its
// zeros ("0001" as "1") keeps the first number a series typed new gets, as a stored series'
// number keeps its width: the line and its twin typed new end alike, neither warned of.
TEST_F(CsvOverwriteFieldRulesTest, ANewSeriesNextNumberKeepsItsZerosAsTyped) {
    Jednotka();
    ASSERT_FALSE(HasFatalFailure());
    RegisterLDoklRadyForm(FormsHost());
    const Agenda rady{"series", kOknoLDoklRady, l->dsDoklRady, -1, "/LDATA/S", "LDOKLADY.DB", "Rada", "", ""};
    const struct {
        const char *novy, *dvojce, *cislo;
    } pripady[] = {{"PV", "PW", "0001"}, {"RA", "RB", "2025001"}};
    TDataSet *t = l->taDoklRady;
    const QStringList zahlavi{t->FieldByName(QStringLiteral("Rada"))->DisplayLabel(),
                              t->FieldByName(QStringLiteral("Nazev"))->DisplayLabel(),
                              t->FieldByName(QStringLiteral("PristiCislo"))->DisplayLabel(),
                              t->FieldByName(QStringLiteral("Agenda"))->DisplayLabel()};
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.cislo);
        EXPECT_EQ(ImportujZTabulky(rady, zahlavi,
                                   {{QLatin1String(p.novy), QStringLiteral("Pokladna"),
                                     QLatin1String(p.cislo), QStringLiteral("P")}}),
                  QStringList());
        {
            TfmAbsDb *f = Okno(rady);
            ASSERT_NE(f, nullptr);
            // Saved without the window's question whether to save.
            l->taDoklRady->SetConfirmUsrPost(false);
            ScriptedResponder zadnyDotaz;
            t->Insert();
            t->FieldByName(QStringLiteral("Rada"))->SetText(QLatin1String(p.dvojce));
            t->FieldByName(QStringLiteral("Nazev"))->SetText(QStringLiteral("Pokladna"));
            t->FieldByName(QStringLiteral("PristiCislo"))->SetText(QLatin1String(p.cislo));
            t->FieldByName(QStringLiteral("Agenda"))->SetText(QStringLiteral("P"));
            t->Post();
            EXPECT_EQ(zadnyDotaz.texts(), QStringList());
            ZavriOkna();
        }
        const QStringList bez{QStringLiteral("UID"), QStringLiteral("Rada")};
        const QStringList novy = Radek("/LDATA/S", "LDOKLADY.DB", "Rada", p.novy, bez);
        ASSERT_EQ(novy.size(), 1);
        EXPECT_TRUE(novy.front().contains(QStringLiteral("|PristiCislo=%1|").arg(QLatin1String(p.cislo))))
            << novy.front().toStdString();
        EXPECT_EQ(novy, Radek("/LDATA/S", "LDOKLADY.DB", "Rada", p.dvojce, bez));
    }
}

} // namespace
