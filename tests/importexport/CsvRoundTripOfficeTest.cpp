// The office tables whose windows' record menus export and import (vehicles, repeated routes,
// the car logbook, consumption types and the consumption book) in a household, and the logbook's
// in a single- and a double-entry unit (the consumption book is a household's alone): every
// stored field filled, texts holding quotes and separators; exported with the fields the wizard
// proposes, deleted, imported back through the wizard with or without the maintenance it offers,
// and every stored row of the office module is what it was. The export leaves out what the
// program stamps (UID, Zmeneno, Vyber), the running values the trips' and readings' saves keep in
// their vehicles and types, and the trips' odometer states: an imported trip or reading takes
// them as typing gives them and moves its vehicle's or type's running values, an imported
// vehicle or type takes them from its stored trips or readings.

#include "CsvUnitFixture.h"

#include "agendas/AgendasSetup.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/FormShowRTF.h"
#include "forms/FormsProviders.h"
#include "importexport/CsvImport.h"
#include "importexport/ImportExportProviders.h"
#include "lib/FDBGrid.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/FormUdrzba.h"
#include "maintenance/UdrzbaDat.h"
#include "office/OfficeWindows.h"
#include "platform/core/Cp1250.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>

#include <map>
#include <optional>

namespace {

// One office table: its window, the data source of its grid, its file, whether its rows are
// deleted as a user deletes them (else from the file, past the rules) and whether the import is
// followed by the maintenance.
struct Tabulka {
    const char *nazev;
    const char *okno;
    TDataSource *TdmK::*zdroj;
    const char *soubor;
    bool pravidla;
    bool udrzba;
};

// Texts as users type them: quotes, the separator and both together.
constexpr const char *kUvozovky = "Cesta \"Praha\"";
constexpr const char *kOddelovac = "Brno; Vídeň";
constexpr const char *kOboji = "Nákup \"Albert\"; pečivo";

class CsvRoundTripOfficeTest : public CsvJednotkaTest {
protected:
    // The unit of the kind opened as the program opens it with its office module, the windows
    // and the CSV wizards at hand, every office table filled in every stored field and brought by
    // the maintenance to the state the saves keep.
    void Jednotka(const QString &kind) {
        OtevriSCsv(kind, true,
                   {EntitaImport, EntitaKnihaJizd, EntitaSpotreby, EntitaVozidla, EntitaOpakovaneCesty,
                    EntitaTypySpotreb});
        if (HasFatalFailure())
            return;
        RegisterOfficeForms(FormsHost());

        // The driver of the vehicles and the trips.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"},
             {{"NOV", "Novák"}});
        RowsK("KAUTA.DB",
              {"Vozidlo",       "Nazev",        "SPZ",        "CisMotoru", "VIN",          "ObsahValcu",
               "Palivo",        "PrumSpotreba", "Sazba",      "PocStavKm", "Poznamka",     "PocStavNadrze",
               "PlatnostEmise", "ObjemNadrze",  "PlatnostTK", "Kategorie", "SpotrebaSkut", "VymenaOleje",
               "Soukrome",      "Kontrola",     "Ridic",      "Napravy",   "Tuny",         "DatumZarazeni"},
              {{"A1",  kUvozovky, "1A2 3456", "M-77", "TMB123",    "1598", "nafta",     "5,6",
                "5,2", "10000",   kOboji,     "20,5", "30.6.2026", "50",   "31.5.2026", "O",
                "5,9", "15000",   "False",    "12,5", "NOV",       "2",    "1,5",       "1.2.2020"},
               {"B2",  kOddelovac, "2B3 4567", "M-88", "TMB456",   "999", "benzín",   "4,8",
                "4,5", "500",      "",         "10",   "1.1.2027", "40",  "1.3.2027", "N",
                "5",   "10000",    "True",     "1",    "NOV",      "3",   "3,5",      "1.7.2023"}});
        RowsK("KCESTY.DB", {"Cesta", "Odkud", "Kam", "Vzdalenost", "Poznamka", "Pres", "Ucel", "TamZpet"},
              {{"BRNO", "Praha", kOddelovac, "205", kOboji, kUvozovky, "Porada", "True"},
               {"KOLIN", "Praha", "Kolín", "60", "", "", "Nákup", "False"}});
        RowsK(
            "KJIZDY.DB", {"Vozidlo",    "Klic",       "Ridic",        "Datum",       "Cesta",
                          "Odkud",      "Kam",        "Ucel",         "Soukrome",    "Vzdalenost",
                          "PHM",        "PlacenoPHM", "Naklady",      "Stravne",     "CisloVyuctovani",
                          "Poznamka",   "CasOdjezdu", "DatumPrij",    "CasPrijezdu", "Pres",
                          "NakladyPHM", "NahradyKm",  "ZustatekPHMl", "TamZpet",     "Prives"},
            {{"A1",       "1",       "NOV",   "6.1.2025", "BRNO",  "Praha", kOddelovac, kOboji,    "False",
              "410",      "25,5",    "980,4", "120",      "238",   "V-1",   kUvozovky,  "7:30:00", "6.1.2025",
              "18:15:00", "Jihlava", "40",    "5,2",      "12,25", "True",  "False"},
             {"A1",       "2", "NOV", "8.1.2025", "KOLIN", "Praha", "Kolín", "Nákup",   "True",
              "60",       "0", "0",   "0",        "0",     "",      "",      "9:00:00", "8.1.2025",
              "11:00:00", "",  "0",   "5,2",      "0",     "False", "True"},
             {"B2",       "3",    "NOV", "10.1.2025", "",  "Brno",  "Zlín",     kUvozovky, "False",
              "98",       "7",    "280", "0",         "0", "V-2",   kOddelovac, "6:00:00", "11.1.2025",
              "20:00:00", kOboji, "0",   "4,5",       "3", "False", "False"}});
        RowsK("KTYPYSP.DB",
              {"Spotreba", "Nazev", "Sazba", "SazbaSnizena", "Jednotka", "Pausal", "Zaloha", "Stredisko",
               "Poznamka"},
              {{"EL", kOboji, "4,25", "2,1", "kWh", "150", "1200", "DUM", kUvozovky},
               {"VO", kOddelovac, "95", "0", "m3", "0", "400", "", ""}});
        RowsK("KSPOTREB.DB",
              {"Spotreba", "Datum", "Klic", "PocStav", "PocStavSnizena", "KonStav", "KonStavSnizena", "Sazba",
               "SazbaSnizena", "Pausal", "Zaloha", "Stredisko", "Poznamka"},
              {{"EL", "31.1.2025", "1", "1200,5", "300", "1420,75", "380,25", "4,25", "2,1", "150", "1200",
                "DUM", kOboji},
               {"EL", "28.2.2025", "2", "1420,75", "380,25", "1600", "400", "4,3", "2,2", "150", "1200",
                "DUM", kUvozovky},
               {"VO", "31.1.2025", "3", "30", "0", "36,5", "0", "95", "0", "0", "400", "", kOddelovac}});
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        l->NastavPotvrzovani(false, false);
        k()->NastavPotvrzovani(false, false);
        SpustUdrzbu();
        // The maintenance gave the vehicles and types their running values.
        ASSERT_EQ(
            Radky(unit + QStringLiteral("/KDATA/S"), "KAUTA.DB", {"Vozidlo", "KonStavTach", "CelkemUjeteKm"}),
            (QStringList{"A1|10470|470", "B2|598|98"}));
    }
    void RowsK(const char *file, std::initializer_list<const char *> fields,
               std::initializer_list<std::initializer_list<const char *>> rows) {
        Rows(QStringLiteral("/KDATA/S"), QString::fromLatin1(file), fields, rows);
    }

    // The table's window on its root node "Vše" (every record), its grid holding the focus.
    TfmAbsDb *Okno(const Tabulka &t) {
        SCOPED_TRACE(t.nazev);
        return OknoSMrizkou(t.okno, k()->*t.zdroj, "*");
    }

    // Every stored row of the office module, but the user the saves stamp (UID: the importing
    // one); the time stamps are left out with every date-time field. After a maintenance the
    // trips' keys (the second field) are left out too: it numbers the trips anew in their order.
    QMap<QString, QStringList> Stav(bool poUdrzbe = false) {
        QMap<QString, QStringList> stav =
            Radky(unit + QStringLiteral("/KDATA/S"), {QStringLiteral("UID")}, &Hodnota);
        if (poUdrzbe)
            for (QString &radek : stav[QStringLiteral("KJIZDY.DB")])
                radek = radek.section(u'|', 0, 0) + u'|' + radek.section(u'|', 2);
        return stav;
    }
    // An empty number or logical reads as the save writes it.
    static QString Hodnota(const TField *pole) {
        if (pole->DataType() == ftBoolean)
            return QString::fromLatin1(pole->AsBoolean() ? "True" : "False");
        if ((pole->DataType() == ftFloat || pole->DataType() == ftInteger) && pole->IsNull())
            return QStringLiteral("0");
        return pole->AsString();
    }

    // Deleted as a user deletes them (the running values of their vehicles and types go with
    // them), or from the file past the rules.
    void Smaz(const Tabulka &t) {
        TDataSet *d = (k()->*t.zdroj)->DataSet();
        if (t.pravidla) {
            while (!d->IsEmpty()) {
                d->First();
                d->Delete();
            }
            return;
        }
        TTable soubor;
        soubor.SetDatabaseName(unit + QStringLiteral("/KDATA/S"));
        soubor.SetTableName(QLatin1String(t.soubor));
        soubor.Open();
        while (!soubor.IsEmpty()) {
            soubor.First();
            soubor.Delete();
        }
        d->Refresh();
    }

    void Projdi(const std::vector<Tabulka> &tabulky) {
        for (const Tabulka &t : tabulky) {
            SCOPED_TRACE(t.nazev);
            const QMap<QString, QStringList> pred = Stav(t.udrzba);
            ASSERT_FALSE(pred.value(QString::fromLatin1(t.soubor).toUpper()).isEmpty()) << "rows to export";
            const QString path = unit + QStringLiteral("/%1.csv").arg(QLatin1String(t.soubor));
            {
                TfmAbsDb *f = Okno(t);
                ASSERT_NE(f, nullptr);
                DialogDriver driver = PruvodceSNavrhem(path);
                f->RecordCommand(QStringLiteral("miDataExport"));
            }
            ASSERT_TRUE(QFileInfo::exists(path));
            Smaz(t);
            ASSERT_TRUE(Radky(unit + QStringLiteral("/KDATA/S"), t.soubor, {}).isEmpty());
            {
                TfmAbsDb *f = Okno(t);
                ASSERT_NE(f, nullptr);
                DialogDriver driver = PruvodceSNavrhem(path, false, [](QWidget &w) {
                    if (auto *seznam = dynamic_cast<TfmShowRTF *>(&w)) {
                        const auto *text = seznam->findChild<QTextEdit *>();
                        ADD_FAILURE()
                            << "refused lines: " << (text ? text->toPlainText() : QString()).toStdString();
                        return int(mrOk);
                    }
                    return OdpovezUdrzbe(w);
                });
                ScriptedResponder udrzba{t.udrzba ? IDYES : IDNO};
                f->RecordCommand(QStringLiteral("miDataImport"));
            }
            const QMap<QString, QStringList> po = Stav(t.udrzba);
            for (auto it = pred.cbegin(); it != pred.cend(); ++it)
                EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
            ZavriOkna();
        }
    }
};

// The logbook's tables in every kind of unit, the consumption book's in a household, which
// alone keeps one. The trips and routes are deleted as a user deletes them, their vehicles'
// running values with them; a vehicle or type cannot be while it has trips or readings, and the
// readings are deleted from the file, their type's sums left: the import then adds them again,
// and the maintenance that follows sets them right.
std::vector<Tabulka> KancelarskeTabulky(bool domacnost) {
    std::vector<Tabulka> tabulky{{"repeated routes", kOknoKCesty, &TdmK::dsCesty, "KCESTY.DB", true, true},
                                 {"car logbook", kOknoKJizdy, &TdmK::dsJizdy, "KJIZDY.DB", true, false}};
    if (domacnost)
        tabulky.push_back(
            {"consumption book", kOknoKSpotreby, &TdmK::dsSpotreby, "KSPOTREB.DB", false, true});
    tabulky.push_back({"vehicles", kOknoKAuta, &TdmK::dsAuta, "KAUTA.DB", false, false});
    if (domacnost)
        tabulky.push_back(
            {"consumption types", kOknoKTypySpotreb, &TdmK::dsTypySP, "KTYPYSP.DB", false, false});
    return tabulky;
}

TEST_F(CsvRoundTripOfficeTest, AHouseholdsOfficeTablesComeBackWhole) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    Projdi(KancelarskeTabulky(true));
}

TEST_F(CsvRoundTripOfficeTest, ASingleEntryUnitsLogbookComesBackWhole) {
    Jednotka(QStringLiteral("J"));
    ASSERT_FALSE(HasFatalFailure());
    Projdi(KancelarskeTabulky(false));
}

TEST_F(CsvRoundTripOfficeTest, ADoubleEntryUnitsLogbookComesBackWhole) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    Projdi(KancelarskeTabulky(false));
}

// A file of trips as a user writes it, without keys or odometer states: a trip takes its
// odometer states and its rate from its vehicle as typing gives them, moves the vehicle's running
// values without the maintenance, and a line the trip's check refuses is listed with its reason.
TEST_F(CsvRoundTripOfficeTest, ATripOfAUsersFileTakesWhatTypingGivesOrItsChecksReason) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const QString path = unit + QStringLiteral("/jizdy.csv");
    QFile soubor(path);
    ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
    soubor.write(cp1250::encode(QStringLiteral("Vozidlo;Datum;Datum příjezdu;Vzdálenost;Účel\r\n"
                                               "A1;20.1.2025;20.1.2025;100;Porada\r\n"
                                               "X9;21.1.2025;21.1.2025;10;Nákup\r\n"
                                               "B2;22.1.2025;21.1.2025;5;Výlet\r\n")));
    soubor.close();
    TfmAbsDb *f = Okno(KancelarskeTabulky(true).at(1));
    ASSERT_NE(f, nullptr);
    QStringList chyby;
    DialogDriver driver([&](QWidget &w) -> int {
        if (auto *dialog = qobject_cast<QFileDialog *>(&w)) {
            dialog->selectFile(path);
            return QDialog::Accepted;
        }
        if (auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w)) {
            ScriptedResponder klice{IDYES}; // the keys the program generates
            wizard->bibDalsiClick();
            chyby = wizard->Chyby();
            return wizard->ModalResult();
        }
        return dynamic_cast<TfmShowRTF *>(&w) ? int(mrOk) : int(mrCancel);
    });
    ScriptedResponder udrzba{IDNO};
    f->RecordCommand(QStringLiteral("miDataImport"));
    EXPECT_EQ(
        chyby,
        (QStringList{QStringLiteral("Řádek nebyl importován \"X9;21.1.2025;21.1.2025;10;Nákup\""),
                     QStringLiteral("- V seznamu vozidel neexistuje vozidlo X9. Vyberte vozidlo ze seznamu."),
                     QStringLiteral("Řádek nebyl importován \"B2;22.1.2025;21.1.2025;5;Výlet\""),
                     QStringLiteral("- Datum příjezdu je menší než datum odjezdu. Změňte datum příjezdu")}));
    const QStringList jizdy =
        Radky(unit + QStringLiteral("/KDATA/S"), "KJIZDY.DB",
              {"Vozidlo", "Datum", "PocStavTachometru", "KonStavTachometru", "NahradyKm", "Ucel"});
    EXPECT_TRUE(jizdy.contains(QStringLiteral("A1|20.1.2025|10470|10570|5,2|Porada")))
        << jizdy.join(u'\n').toStdString();
    EXPECT_EQ(
        Radky(unit + QStringLiteral("/KDATA/S"), "KAUTA.DB", {"Vozidlo", "KonStavTach", "CelkemUjeteKm"}),
        (QStringList{"A1|10570|570", "B2|598|98"}));
}

// A trip or a vehicle of a file, saved by a spreadsheet, that typing saves after a warning is
// stored, and the import lists with its line each warning the typed save's list shows for its
// typed twin: a driver the address book lacks, a route the repeated routes lack, a vehicle's
// category of none of the four.
TEST_F(CsvRoundTripOfficeTest, WhatATypedTripOrVehicleWarnsOfIsListedWithItsLine) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char *nazev;
        const char *okno;
        TDataSource *zdroj;
        const char *uzel;
        const char *soubor;
        std::vector<const char *> pole, hodnoty;
        std::initializer_list<int> odpovedi; // the wizard's boxes: the keys the program generates
    } pripady[] = {
        {"a trip's driver the address book lacks",
         kOknoKJizdy,
         k()->dsJizdy,
         "A1",
         "KJIZDY.DB",
         {"Vozidlo", "Datum", "Vzdalenost", "Ucel", "Ridic"},
         {"A1", "20.01.2025", "100", "Porada", "NOVAK"},
         {IDYES}},
        {"a trip's route the repeated routes lack",
         kOknoKJizdy,
         k()->dsJizdy,
         "A1",
         "KJIZDY.DB",
         {"Vozidlo", "Datum", "Vzdalenost", "Ucel", "Cesta"},
         {"A1", "21.01.2025", "50", "Nákup", "NIKAM"},
         {IDYES}},
        {"a vehicle's category of none of the four",
         kOknoKAuta,
         k()->dsAuta,
         "*",
         "KAUTA.DB",
         {"Vozidlo", "Nazev", "Kategorie"},
         {"C3", "Felicia", "X"},
         {}},
    };
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.nazev);
        TDataSet *t = p.zdroj->DataSet();
        // The typed twin: the lines of its save's list; the record is deleted after.
        QStringList typovane;
        {
            ASSERT_NE(OknoSMrizkou(p.okno, p.zdroj, p.uzel), nullptr);
            DialogDriver seznam([&](QWidget &w) -> int {
                if (const auto *radky = w.findChild<QListWidget *>(QStringLiteral("lbMsgs")))
                    for (int i = 0; i < radky->count(); ++i)
                        typovane << radky->item(i)->text();
                return int(QDialog::Rejected);
            });
            t->Append();
            for (std::size_t i = 0; i < p.pole.size(); ++i)
                t->FieldByName(QLatin1String(p.pole[i]))->SetText(QString::fromUtf8(p.hodnoty[i]));
            t->Post();
            t->Delete();
            ZavriOkna();
        }
        ASSERT_FALSE(typovane.isEmpty());
        const QString path = Soubor(t, p.pole, {p.hodnoty});
        ASSERT_TRUE(UlozJakoTabulka(path));
        QStringList ocekavane{QStringLiteral("Řádek byl importován \"%1\"").arg(RadkySouboru(path).value(1))};
        for (const QString &radek : typovane)
            ocekavane << QStringLiteral("- upozornění „%1“").arg(radek.mid(5));
        TfmAbsDb *f = OknoSMrizkou(p.okno, p.zdroj, p.uzel);
        ASSERT_NE(f, nullptr);
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVKeepOld, p.odpovedi, chyby, texty);
        ZavriOkna();
        EXPECT_EQ(chyby, ocekavane);
        const QString ulozeny =
            QString::fromUtf8(p.hodnoty.front()) + u'|' + QString::fromUtf8(p.hodnoty.back());
        EXPECT_TRUE(Radky(unit + QStringLiteral("/KDATA/S"), p.soubor, {p.pole.front(), p.pole.back()})
                        .contains(ulozeny));
    }
}

// A user who may read the office tables but not change their records overwrites them from their
// own export: every line is refused alone, naming the right a typed change needs ("zápis a změna
// všech" for records another user wrote), and no row of the office module changes.
TEST_F(CsvRoundTripOfficeTest, AnOverwriteWithoutTheRightToChangeIsRefusedNamingTheRight) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, qint32> entity{{"repeated routes", EntitaOpakovaneCesty},
                                               {"car logbook", EntitaKnihaJizd},
                                               {"consumption book", EntitaSpotreby},
                                               {"vehicles", EntitaVozidla},
                                               {"consumption types", EntitaTypySpotreb}};
    for (const Tabulka &t : KancelarskeTabulky(true)) {
        SCOPED_TRACE(t.nazev);
        const qint32 entita = entity.at(t.nazev);
        const QString path = unit + QStringLiteral("/%1.csv").arg(QLatin1String(t.soubor));
        {
            TfmAbsDb *f = Okno(t);
            ASSERT_NE(f, nullptr);
            DialogDriver driver = PruvodceSNavrhem(path);
            f->RecordCommand(QStringLiteral("miDataExport"));
        }
        ZavriOkna();
        Autor(QStringLiteral("/KDATA/S"), t.soubor, SystemApp().BoUser().ID() + 1);
        (k()->*t.zdroj)->DataSet()->Refresh();
        const QMap<QString, QStringList> pred = Radky(unit + QStringLiteral("/KDATA/S"));
        const qsizetype radku = pred.value(QString::fromLatin1(t.soubor).toUpper()).size();
        ASSERT_GT(radku, 0);
        TfmAbsDb *f = Okno(t);
        ASSERT_NE(f, nullptr);
        const QStringList chyby = PrepisBezPrav(f, path, entita);
        ZavriOkna();
        OdmitnutoProPravo(chyby, radku, QStringLiteral("zápis a změna všech"), entita);
        EXPECT_EQ(Radky(unit + QStringLiteral("/KDATA/S")), pred);
    }
}

// The export of the trips (readings) with the vehicle of one stored trip (the type or the date of
// one reading) changed, imported in each collision mode: with the logbook's window on a vehicle
// (the consumption book's on a type) the line is refused alone with the words typing refuses it
// with, though the import lets go of the link of the trips to the chosen record. On "Vše", or
// with no window at all, the line names by its key a trip (reading) stored elsewhere, which
// typing moves and a file does not: it is refused naming the key and where the record is stored,
// not stored a second time. No trip, reading, vehicle or type changes.
TEST_F(CsvRoundTripOfficeTest, ARecordMovedToAnotherVehicleOrTypeInTheFileIsRefusedAsTyping) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const QString jinaJizda = QStringLiteral(
        "- Jízda s klíčem %1 je uložena u vozidla A1. Vozidlo uložené jízdy nelze změnit importem, změňte "
        "ho v knize jízd.");
    const QString jinyOdecet = QStringLiteral(
        "- Odečet s klíčem %1 je uložen u typu spotřeby EL s datem 28.2.2025. Typ spotřeby ani "
        "datum uloženého odečtu nelze změnit importem, změňte je ve spotřebách. Řádek s prázdným údajem Klíč "
        "se uloží jako nový odečet.");
    const struct {
        const char *nazev;
        const char *okno;
        TDataSource *zdroj;
        const char *pole;
        const char *uzel; // the node the window shows ("*": "Vše"); none: no window
        const char *ulozeny;
        const char *jiny;
        QString duvod;
    } pripady[] = {
        {"a trip on its vehicle", kOknoKJizdy, k()->dsJizdy, "Vozidlo", "A1", "A1", "B2",
         QStringLiteral(
             "- Nelze zadat jiné vozidlo než vybrané A1. Zadejte vozidlo, které je vybrané v obsahu.")},
        {"a trip on every vehicle", kOknoKJizdy, k()->dsJizdy, "Vozidlo", "*", "A1", "B2", jinaJizda},
        {"a trip with no window", kOknoKJizdy, k()->dsJizdy, "Vozidlo", nullptr, "A1", "B2", jinaJizda},
        {"a reading on its type", kOknoKSpotreby, k()->dsSpotreby, "Spotreba", "EL", "EL", "VO",
         QStringLiteral("- Nelze zadat jiný typ spotřeby než vybraný typ EL. Zadejte typ spotřeby, který je "
                        "vybraný v obsahu.")},
        {"a reading on every type", kOknoKSpotreby, k()->dsSpotreby, "Spotreba", "*", "EL", "VO", jinyOdecet},
        {"a reading with no window", kOknoKSpotreby, k()->dsSpotreby, "Spotreba", nullptr, "EL", "VO",
         jinyOdecet},
        {"a reading's date on every type", kOknoKSpotreby, k()->dsSpotreby, "Datum", "*", "28.2.2025",
         "27.2.2025", jinyOdecet}};
    const struct {
        const char *nazev;
        QRadioButton *Ui::fmImportCSVPruv::*volba;
        csv::TKolize kolize;
    } rezimy[] = {{"přepsat", &Ui::fmImportCSVPruv::rbKVOverwrite, csv::TKolize::Prepsat},
                  {"ponechat", &Ui::fmImportCSVPruv::rbKVKeepOld, csv::TKolize::PonechatPuvodni},
                  {"vytvořit nový", &Ui::fmImportCSVPruv::rbKVCreateNew, csv::TKolize::VytvoritNovy}};
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.nazev);
        const QString path = unit + QStringLiteral("/presun.csv");
        TfmAbsDb *okno = OknoSMrizkou(p.okno, p.zdroj, p.uzel ? p.uzel : "*");
        ASSERT_NE(okno, nullptr);
        QStringList radky = Export(okno, path);
        ASSERT_GE(radky.size(), 3) << radky.join(u'\n').toStdString();
        const QStringList zahlavi = radky[0].split(u';');
        const auto sloupec = [&](const char *pole) {
            return zahlavi.indexOf(p.zdroj->DataSet()->FieldByName(QLatin1String(pole))->DisplayLabel());
        };
        // The second trip (reading) of the vehicle (type).
        QStringList zmenena = radky.value(2).split(u';');
        const QString klic = zmenena.value(sloupec("Klic"));
        ASSERT_FALSE(klic.isEmpty());
        ASSERT_EQ(zmenena.value(sloupec(p.pole)), QLatin1String(p.ulozeny));
        zmenena[sloupec(p.pole)] = QLatin1String(p.jiny);
        // The line alone: in the other modes the others would collide with themselves.
        radky = QStringList{radky[0], zmenena.join(u';')};
        ZapisRadky(path, radky);
        const QStringList ocekavane{QStringLiteral("Řádek nebyl importován \"%1\"").arg(radky[1]),
                                    QString(p.duvod).replace(QStringLiteral("%1"), klic)};
        const QMap<QString, QStringList> pred = Stav();
        for (const auto &r : rezimy) {
            SCOPED_TRACE(r.nazev);
            if (p.uzel) {
                TfmAbsDb *f = OknoSMrizkou(p.okno, p.zdroj, p.uzel);
                ASSERT_NE(f, nullptr);
                QStringList chyby, texty;
                ImportujSoubor(f, path, r.volba, {}, chyby, texty, false, true);
                ZavriOkna();
                EXPECT_EQ(chyby, ocekavane);
            } else {
                ASSERT_EQ(FormsHost().FindAgendaForm(QLatin1String(p.okno), false), nullptr);
                TTable *t = qobject_cast<TTable *>(p.zdroj->DataSet());
                ASSERT_NE(t, nullptr);
                t->Open();
                csv::TCsvImport import(t);
                import.SetRadky(radky);
                import.SetFormat(u';', u'"');
                const csv::TVysledekImportu vysledek =
                    import.Importuj(*k(), int(radky.size()), r.kolize, false);
                EXPECT_EQ(vysledek.Chyby, ocekavane);
            }
            EXPECT_EQ(Stav(), pred);
        }
    }
}

class CsvSpreadsheetOfficeTest : public CsvRoundTripOfficeTest,
                                 public testing::WithParamInterface<const char *> {};

// Every office table's export opened and saved by a spreadsheet (times and dates without their
// zeros, numbers with their thousands apart, codes of digits without their leading zeros: a
// vehicle "01", a route "007", a consumption type "01", a driver "00042", a cost centre "01") and
// imported back unchanged with "přepsat": no line is refused or noted and no row of the office
// module changes.
TEST_P(CsvSpreadsheetOfficeTest, AnUnchangedFileChangesNothing) {
    const QString kind = QLatin1String(GetParam());
    Jednotka(kind);
    ASSERT_FALSE(HasFatalFailure());
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"}, {{"00042", "Dvořák"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSTRED.DB"), {"Stredisko", "Nazev"}, {{"01", "Garáž"}});
    RowsK("KAUTA.DB", {"Vozidlo", "Nazev", "Ridic", "PocStavKm"}, {{"01", "Dodávka", "00042", "100"}});
    RowsK("KCESTY.DB", {"Cesta", "Odkud", "Kam", "Vzdalenost"}, {{"007", "Brno", "Zlín", "98"}});
    RowsK("KJIZDY.DB",
          {"Vozidlo", "Klic", "Ridic", "Datum", "DatumPrij", "Cesta", "Odkud", "Kam", "Vzdalenost"},
          {{"01", "4", "00042", "12.1.2025", "12.1.2025", "007", "Brno", "Zlín", "98"}});
    RowsK("KTYPYSP.DB", {"Spotreba", "Nazev", "Jednotka", "Stredisko"}, {{"01", "Plyn", "m3", "01"}});
    RowsK("KSPOTREB.DB", {"Spotreba", "Datum", "Klic", "PocStav", "KonStav", "Stredisko"},
          {{"01", "31.1.2025", "4", "10", "25", "01"}});
    for (TDataSource *zdroj : {k()->dsAuta, k()->dsCesty, k()->dsJizdy, k()->dsTypySP, k()->dsSpotreby})
        if (zdroj->DataSet()->Active())
            zdroj->DataSet()->Refresh();
    for (const Tabulka &t : KancelarskeTabulky(kind == u"H")) {
        SCOPED_TRACE(t.nazev);
        const QMap<QString, QStringList> pred = Stav();
        EXPECT_EQ(PrepisPresTabulku([&] { return Okno(t); },
                                    unit + QStringLiteral("/%1.csv").arg(QLatin1String(t.soubor))),
                  QStringList());
        EXPECT_EQ(Stav(), pred);
    }
}

INSTANTIATE_TEST_SUITE_P(Units, CsvSpreadsheetOfficeTest, testing::Values("H", "J", "P"),
                         [](const testing::TestParamInfo<const char *> &kind) {
                             return std::string(kind.param);
                         });

} // namespace
