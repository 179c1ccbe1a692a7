// Every agenda's table that its window's record menu exports and imports, in a household and in a
// single- and a double-entry unit: exported with the fields the wizard proposes, its rows
// deleted, the file imported back through the wizard and the offered maintenance run; the stored
// rows of the unit, its journal, the series' and statements' totals and the money journal of the
// period are what they were before, with the maintenance the import offers run ("Ano") and
// without it ("Ne", the unit brought by the maintenance to the state without the deleted rows
// first): each table goes both ways over the three kinds of unit. The texts hold quotes,
// separators and line breaks. The export leaves out what the saves derive (the posting state,
// the statements' and orders' sums, what was paid on a planned payment, the registers'
// turnovers) and the columns the grid only shows: the saves give it back. What cannot come back
// is named where the rows are read (RadkyTabulek).

#include "CsvUnitFixture.h"

#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScopedLockWait.h"

#include "agendas/AgendasSetup.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCDenik.h"
#include "agendas/FormCDoklad.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"
#include "agendas/Zustatky.h"
#include "forms/FormShowRTF.h"
#include "forms/FormsProviders.h"
#include "importexport/CsvSoubor.h"
#include "importexport/ImportExportProviders.h"
#include "lib/ControlHelpers.h"
#include "lib/FDBGrid.h"
#include "lib/RecordKeys.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/FormUdrzba.h"
#include "maintenance/UdrzbaDat.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Formatting.h"
#include "registers/AgendaServices.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLRegistr.h"
#include "registers/SeriesNavigator.h"
#include "system/RightsCatalogue.h"

#include "ui_FormExportCSVPruv.h"
#include "ui_FormImportCSVPruv.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace {

// One table of an agenda: its window, the data source of its grid, the series chosen in the
// window's tree, the file of the unit it is stored in and the window's page that shows it (-1:
// the page the window opens on); the document chosen in the list for its items.
struct Agenda {
    const char *nazev;
    const char *okno;
    TDataSource *TdmC::*zdroj;
    const char *rada;
    const char *soubor;
    int stranka = -1;
    // The document whose items the page shows, in the table of the window's list.
    TDataSource *TdmC::*seznam = nullptr;
    const char *doklad = nullptr;
    // A register of module L: its data source (zdroj is then null).
    TDataSource *TdmL::*zdrojL = nullptr;
    // The agenda's delete takes its records' journal rows (by the designation, and the key of a
    // bank item).
    bool denik = false;
    // The rows carry turnovers only the maintenance counts (the kinds, the money journal's
    // columns): their import is followed by it.
    bool jenSUdrzbou = false;
};

// A line of a user's own file and the reason the import refuses it with (none: it is stored).
struct RadekSouboru {
    std::vector<const char *> hodnoty;
    const char *duvod = nullptr;
};
// An agenda's file of such lines under the captions of the fields.
struct SouborAgendy {
    Agenda agenda;
    std::vector<const char *> pole;
    std::vector<RadekSouboru> radky;
};

class CsvRoundTripTest : public CsvJednotkaTest {
protected:
    // The unit of the kind opened as the program opens it, its windows and the CSV wizards at
    // hand, with documents of every agenda of January 2025 posted (a firm's by their saves, a
    // household's by the maintenance) and counted by the maintenance.
    void Jednotka(const QString &kind) {
        // A user with every right of the agendas, the import included.
        OtevriSCsv(kind, false,
                   {EntitaImport, EntitaPokladna, EntitaBankovniVypisy, EntitaPrikazyKUhrade,
                    EntitaInterniDoklady, EntitaPohledavkyAZavazky, EntitaDenik, EntitaUzaverkoveOperace,
                    EntitaDruhyUctovani, EntitaSloupcePeneznihoDeniku});
        if (HasFatalFailure())
            return;
        for (auto registruj : {&RegisterCPokladnaForm, &RegisterCBankaForm, &RegisterCPZForm,
                               &RegisterCPrevPrikForm, &RegisterCIntDoklForm, &RegisterCDenikForm,
                               &RegisterCUzavOpForm, &RegisterLDruhyForm, &RegisterLRegistrForms})
            registruj(FormsHost());

        // The documents are posted as they are saved (A). A household's maintenance posts them
        // again; a firm's posts nothing, so a firm's are posted here by their own saves, and
        // after the import only its saves can have posted them.
        const char *zpusob = "A";
        const char *uctovano = kind == u"H" ? "A" : "N";
        // A firm's PK0002 and PK0003 are summary documents of two items each.
        const char *slozeny = kind == u"H" ? "False" : "True";
        // The fixture's series of the cash desk (PK) and the bank (BU), its kinds PRI and VYD.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"},
             {{"PZ", "PZ", "0003", "CZK"}, {"PP", "PP", "0002", "CZK"}, {"IN", "ID", "0002", "CZK"}});
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
               "Sloupec", "Castka", "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano",
               "ZpracovatDPH", "SlozenyDokl", "UcetMD", "UcetD"},
              {{"PK", "0001", "PK0001", "2.1.2025", "2.1.2025", "PRI", "P", "01", "20000", "1", "1", "20000",
                "Výplata \"leden\"", zpusob, uctovano, "False", "False", "211000", "602000"},
               {"PK", "0002", "PK0002", "6.1.2025", "6.1.2025", "VYD", "V", "02", "1500,4", "1", "1",
                "1500,4", "Nákup \"Albert\"; pečivo", zpusob, uctovano, "False", slozeny, "311000", "211000"},
               {"PK", "0003", "PK0003", "9.1.2025", "9.1.2025", "VYD", "V", "02", "99,5", "1", "1", "99,5",
                "Drobné; pečivo", zpusob, uctovano, "False", slozeny, "311000", "211000"}});
        // The columns and kinds as their typed saves ask: each column of its type, a firm's kind
        // of its type of income, a double-entry unit's kinds of accounts of its chart.
        Zapis("LSLOUPCE.DB", {{"Sloupec", "01"}, {"Typ", "P"}});
        Zapis("LSLOUPCE.DB", {{"Sloupec", "02"}, {"Typ", "V"}});
        if (kind == u"J")
            for (const char *druh : {"PRI", "PS", "VYD"})
                Zapis("LDRUHY.DB", {{"Druh", druh}, {"TypPrijmu", "P"}});
        if (kind == u"P")
            for (const char *ucet : {"501", "501000"})
                Zapis("LROZVRH.DB", {{"Ucet", ucet}, {"TypUctu", "N"}});
        // A single-entry unit's money journal has the columns of the VAT its postings name; its
        // closing operations, of both types and a code, their own series.
        if (kind == u"J") {
            Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev", "Typ"},
                 {{"18", "DPH na výstupu", "X"}, {"25", "DPH na vstupu", "X"}});
            Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                 {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"UO", "UO", "0003", "CZK"}});
            RowsC(QStringLiteral("CUZAVOP.DB"),
                  {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Text", "TypUzavOp", "KodProPriznani",
                   "Sloupec", "Castka", "Poznamka"},
                  {{"UO", "0001", "UO0001", "31.1.2025", "Odpis \"hoblovky\"; 2. rok", "N", "", "16",
                    "24600,5", "Karta \"HM 3\"; odpis"},
                   {"UO", "0002", "UO0002", "31.1.2025", "Pojistné; \"plnění\"", "P", "R40", "11", "12000",
                    "Dva\nřádky"}});
        }
        // The summary documents' items.
        if (kind != u"H")
            RowsC(QStringLiteral("CPOKLSD.DB"),
                  {"DoklRada", "DoklCislo", "Klic", "Text", "Castka", "CastkaVlastni", "ZpracovatDPH"},
                  {{"PK", "0003", "1", "Chléb \"kmínový\"", "50", "50", "False"},
                   {"PK", "0003", "2", "Mléko; 2 l", "49,5", "49,5", "False"},
                   {"PK", "0002", "3", "Pečivo \"rohlíky\"", "1000", "1000", "False"},
                   {"PK", "0002", "4", "Drogerie; mýdlo", "500,4", "500,4", "False"}});
        RowsC(QStringLiteral("CBANKA.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Kurz", "KurzMn"},
              {{"BU", "0001", "BU0001", "31.1.2025", "1", "1"},
               {"BU", "0002", "BU0002", "28.2.2025", "1", "1"}});
        RowsC(QStringLiteral("CBANKAP.DB"),
              {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "Druh", "SmerPlatby", "Sloupec", "Castka",
               "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano", "UcetMD", "UcetD"},
              {{"BU", "0001", "1", "31.1.2025", "PRI", "P", "01", "300", "300", "Úrok \"bonus\"", zpusob,
                uctovano, "221000", "602000"},
               {"BU", "0001", "2", "31.1.2025", "VYD", "V", "02", "45", "45", "Poplatek; vedení", zpusob,
                uctovano, "311000", "221000"},
               {"BU", "0002", "3", "28.2.2025", "VYD", "V", "02", "1200", "1200", "Nájem \"byt\"; únor",
                zpusob, uctovano, "311000", "221000"},
               {"BU", "0002", "4", "28.2.2025", "PRI", "P", "01", "80", "80", "Vratka", zpusob, uctovano,
                "221000", "602000"}});
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "KdyVystaveno", "KdyUcPripad", "DatumSpl", "Druh",
               "SmerPlatby", "Celkem", "CelkemVlastni", "UhrazenoDrive", "UhrazenoDriveVlastni", "Text",
               "ZpusobUctovani", "Mena", "Kurz", "KurzMn"},
              {{"PZ", "0001", "PZ0001", "15.12.2024", "15.12.2024", "15.1.2025", "VYD", "V", "8000", "8000",
                "6000", "6000", "Pojistka \"auto\"; leden", "P", "CZK", "1", "1"},
               {"PZ", "0002", "PZ0002", "20.12.2024", "20.12.2024", "20.1.2025", "PRI", "P", "2000", "2000",
                "1500", "1500", "Podnájem; pokoj", "P", "CZK", "1", "1"}});
        // A double-entry unit posts its receivables of the year as they are saved.
        if (kind == u"P")
            RowsC(QStringLiteral("CPZ.DB"),
                  {"DoklSRada", "DoklSCislo", "DokladS", "KdyVystaveno", "KdyUcPripad", "DatumSpl", "Druh",
                   "SmerPlatby", "Celkem", "CelkemVlastni", "Text", "ZpusobUctovani", "Uctovano", "Mena",
                   "Kurz", "KurzMn", "UcetMD", "UcetD"},
                  {{"PZ", "0003", "PZ0003", "10.1.2025", "10.1.2025", "24.1.2025", "PRI", "P", "5000", "5000",
                    "Faktura", "A", "N", "CZK", "1", "1", "311000", "602000"}});
        // The banks of the orders' accounts are in the list of banks, as an order's save asks.
        {
            TTable banky;
            banky.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GBANKY.DB"));
            banky.Open();
            for (const char *kod : {"0100", "0300", "0800"}) {
                banky.Append();
                banky.FieldByName(QStringLiteral("Kod"))->SetAsString(QString::fromLatin1(kod));
                banky.Post();
            }
            if (g->taBanky->Active())
                g->taBanky->Refresh();
        }
        RowsC(
            QStringLiteral("CPREPR.DB"),
            {"DoklRada", "DoklCislo", "Doklad", "Datum", "DatumSpl", "Mena", "BaUcet", "KodBanky", "KonSym"},
            {{"PP", "0001", "PP0001", "3.1.2025", "5.1.2025", "CZK", "19-2000145399", "0800", "0308"}});
        RowsC(QStringLiteral("CPREPRP.DB"),
              {"DoklRada", "DoklCislo", "Klic", "BaUcet", "KodBanky", "VarSym", "KonSym", "Castka", "Zprava"},
              {{"PP", "0001", "1", "123456788", "0100", "2025001", "0308", "2000", "Pojistka \"auto\""},
               {"PP", "0001", "2", "987654327", "0300", "2025002", "0308", "500", "Podnájem; pokoj"}});
        RowsC(QStringLiteral("CINTDOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
               "Sloupec", "Castka", "Text", "ZpusobUctovani", "Uctovano", "UcetMD", "UcetD"},
              {{"IN", "0001", "IN0001", "15.1.2025", "15.1.2025", "PRI", "P", "01", "700",
                "Vyrovnání \"kurzu\"; leden", zpusob, uctovano, "311000", "602000"}});
        // The other stored fields of the documents: places (a household's "Místo") beside the
        // partners' towns, variable symbols, notes (of several lines too) and partners' addresses.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSTRED.DB"), {"Stredisko", "Nazev"},
             {{"DOMOV", "Domácnost"}});
        const QString dokl = QStringLiteral("DoklRada;DoklCislo");
        DoplnC("CPOKL.DB", dokl, {"PK", "0001"},
               {{"VarSym", "2025001"},
                {"Stredisko", "DOMOV"},
                {"Poznamka", "Na ruku\nv hotovosti"},
                {"FirmaNazev", "Zeta \"obchod\""},
                {"FirmaUlice", "Dlouhá 5"},
                {"FirmaMisto", "Praha"},
                {"FirmaPSC", "11000"}});
        DoplnC("CPOKL.DB", dokl, {"PK", "0002"},
               {{"VarSym", "2025002"},
                {"Stredisko", "DOMOV"},
                {"Poznamka", "Účtenka; \"A4\""},
                {"FirmaNazev", "Albert"},
                {"FirmaMisto", "Brno"}});
        DoplnC("CBANKA.DB", dokl, {"BU", "0001"}, {{"Poznamka", "Výpis \"leden\""}});
        DoplnC("CBANKA.DB", dokl, {"BU", "0002"}, {{"Poznamka", "Archiv; šanon 2"}});
        DoplnC("CBANKAP.DB", QStringLiteral("DoklRada;DoklCislo;Klic"), {"BU", "0001", 1},
               {{"Stredisko", "DOMOV"}, {"Poznamka", "Připsáno\nbankou"}});
        DoplnC("CBANKAP.DB", QStringLiteral("DoklRada;DoklCislo;Klic"), {"BU", "0002", 3},
               {{"VarSym", "2025003"}, {"Stredisko", "DOMOV"}});
        // A planned payment has the posting state a typed one has.
        for (const char *cislo : {"0001", "0002"})
            DoplnC("CPZ.DB", QStringLiteral("DoklSRada;DoklSCislo"), {"PZ", cislo}, {{"Uctovano", "N"}});
        DoplnC("CPZ.DB", QStringLiteral("DoklSRada;DoklSCislo"), {"PZ", "0001"},
               {{"Stredisko", "DOMOV"},
                {"Poznamka", "Splátky\nčtvrtletně"},
                {"FirmaNazev", "Pojišťovna \"Jistota\""},
                {"FirmaMisto", "Praha"}});
        DoplnC("CPREPR.DB", dokl, {"PP", "0001"},
               {{"ProVnitPotreby", "Platby \"leden\"; byt"}, {"Poznamka", "Odesláno\nbance"}});
        // Opened again as a user finds it, and brought to the state the program keeps.
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        if (kind != u"H")
            UlozDoklady();
        SpustUdrzbu();
        // The household's documents of January are in its money journal.
        if (kind == u"H") {
            ASSERT_FALSE(PenezniDenik().isEmpty());
        }
    }

    // Fields of a stored row of module C found by its key, set as text.
    void DoplnC(const char *soubor, const QString &klic, const QVariantList &hodnoty,
                std::initializer_list<std::pair<const char *, const char *>> pole) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        ASSERT_TRUE(t.Locate(klic, hodnoty)) << soubor;
        t.Edit();
        for (const auto &[nazev, hodnota] : pole)
            t.FieldByName(QLatin1String(nazev))->SetAsString(QString::fromUtf8(hodnota));
        t.Post();
    }

    // Every document saved once more as it stands, as a user saves it: its save posts it.
    void UlozDoklady() {
        for (TFTable *t : {c->taPokladna, c->taIntDokl, c->taPZ})
            UlozVse(t);
        // An item is saved under its statement.
        TDataSource *rady = c->taBanka->MasterSource();
        c->taBanka->SetMasterSource(nullptr);
        for (c->taBankaP->First(); !c->taBankaP->Eof(); c->taBankaP->Next()) {
            ASSERT_TRUE(c->taBanka->Locate(
                QStringLiteral("DoklRada;DoklCislo"),
                QVariantList{c->taBankaP->FieldByName(QStringLiteral("DoklRada"))->AsString(),
                             c->taBankaP->FieldByName(QStringLiteral("DoklCislo"))->AsString()}));
            c->taBankaP->Edit();
            c->taBankaP->Post();
        }
        c->taBanka->SetMasterSource(rady);
        const QString slozka = unit + QStringLiteral("/CDATA/S");
        for (const char *soubor : {"CPOKL.DB", "CBANKAP.DB", "CINTDOKL.DB"}) {
            const QStringList stavy = Radky(slozka, soubor, {"Uctovano"});
            ASSERT_EQ(stavy, QStringList(stavy.size(), QStringLiteral("A")))
                << soubor << ": every document posted";
        }
    }

    // The user's way: the file dialog takes the path, the wizards end with OK, the import
    // reports it was done, the maintenance runs.
    static DialogDriver Pruvodce(const QString &path) {
        return PruvodceSNavrhem(path, false, &OdpovezUdrzbe);
    }

    // The agenda's window with the series chosen and the grid of the table holding the focus
    // (on its page).
    TDataSource *Zdroj(const Agenda &a) const { return a.zdroj ? c->*a.zdroj : l->*a.zdrojL; }
    // The folder of the unit that stores the table.
    QString Slozka(const Agenda &a) const {
        return unit + (a.zdroj ? QStringLiteral("/CDATA/S") : QStringLiteral("/LDATA/S"));
    }

    TfmAbsDb *Okno(const Agenda &a) {
        SCOPED_TRACE(a.nazev);
        TfmAbsDb *f = Zobraz(a.okno, a.rada);
        if (!f)
            return nullptr;
        if (a.seznam) {
            EXPECT_TRUE((c->*a.seznam)->DataSet()->Locate(QStringLiteral("Doklad"), QLatin1String(a.doklad)));
        }
        if (a.stranka >= 0) {
            EXPECT_TRUE(static_cast<TfmCDoklad *>(f)->TabSet1Change(a.stranka));
        }
        return Zamer(f, Zdroj(a)) ? f : nullptr;
    }

    // What the round trip keeps: every row of module C's tables and of the series' totals and
    // the chart, time stamps left out.
    QMap<QString, QStringList> Stav(const Agenda *a = nullptr) {
        QMap<QString, QStringList> stav = RadkyTabulek(QStringLiteral("/CDATA/S"));
        if (a && a->zdrojL)
            stav.insert(
                QString::fromLatin1(a->soubor).toUpper(),
                RadkyTabulek(QStringLiteral("/LDATA/S")).value(QString::fromLatin1(a->soubor).toUpper()));
        stav.insert(QStringLiteral("LDOKLADY"), Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB",
                                                      {"Rada", "PS", "Prijem", "Vydej"}));
        stav.insert(QStringLiteral("Peněžní deník 1/2025"), PenezniDenik());
        stav.insert(QStringLiteral("LROZVRH"), Radky(unit + QStringLiteral("/LDATA/S"), "LROZVRH.DB",
                                                     {"Ucet", "PSMD", "PSD", "ObratMD", "ObratD"}));
        return stav;
    }

    // A Boolean field without a value reads as false and an amount without one as zero, which the
    // saves write.
    static QString Hodnota(const TField *pole) {
        if (pole->DataType() == ftBoolean)
            return QString::fromLatin1(pole->AsBoolean() ? "True" : "False");
        if (pole->DataType() == ftFloat && pole->IsNull())
            return QStringLiteral("0");
        return pole->AsString();
    }

    // Every row of every table of a module's folder, but the fields that cannot come back: the
    // time stamps of the writes, the user the save stamps (UID: the importing one), and the key
    // of a row's note that the program gives (PoznKlic: a new note gets a new key).
    QMap<QString, QStringList> RadkyTabulek(const QString &slozka) {
        return Radky(unit + slozka, {QStringLiteral("UID"), QStringLiteral("PoznKlic")}, &Hodnota);
    }

    // The money journal of January 2025: per column and direction, the rows dated in the month
    // and their sum.
    QStringList PenezniDenik() {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        QMap<QString, QPair<int, double>> sloupce;
        for (t.First(); !t.Eof(); t.Next()) {
            const QDate den = t.FieldByName(QStringLiteral("KdyUcPripad"))->AsDateTime().toDate();
            if (den.year() != 2025 || den.month() != 1)
                continue;
            auto &[pocet, soucet] = sloupce[t.FieldByName(QStringLiteral("Sloupec"))->AsString() + u' ' +
                                            t.FieldByName(QStringLiteral("SmerPlatby"))->AsString()];
            ++pocet;
            soucet += t.FieldByName(QStringLiteral("Celkem"))->AsFloat();
        }
        QStringList radky;
        for (auto it = sloupce.cbegin(); it != sloupce.cend(); ++it)
            radky << QStringLiteral("%1: %2 × %3").arg(it.key()).arg(it->first).arg(it->second, 0, 'f', 2);
        return radky;
    }

    // The keys of the records the window shows: those the export writes and the user deletes.
    QList<QVariantList> Zobrazene(const Agenda &a) {
        TDataSet *d = Zdroj(a)->DataSet();
        std::vector<TField *> klic;
        GetPrimaryKeyFields(d, klic);
        QList<QVariantList> klice;
        for (d->First(); !d->Eof(); d->Next()) {
            QVariantList hodnoty;
            for (TField *pole : klic)
                hodnoty << pole->AsVariant();
            klice << hodnoty;
        }
        return klice;
    }
    void Vymaz(const Agenda &a, const QList<QVariantList> &klice) {
        TDataSet *d = Zdroj(a)->DataSet();
        std::vector<TField *> pole;
        GetPrimaryKeyFields(d, pole);
        QStringList nazvy;
        for (TField *field : pole)
            nazvy << field->FieldName();
        TTable t;
        t.SetDatabaseName(Slozka(a));
        t.SetTableName(QLatin1String(a.soubor));
        t.Open();
        for (const QVariantList &klic : klice) {
            ASSERT_TRUE(t.Locate(nazvy.join(u';'), klic));
            t.Delete();
        }
        d->Refresh();
        if (!a.denik)
            return;
        // The journal rows the agenda's delete takes out with its records.
        TTable denik;
        denik.SetDatabaseName(Slozka(a));
        denik.SetTableName(QStringLiteral("CDENIK.DB"));
        denik.Open();
        for (const QVariantList &klic : klice) {
            QStringList doklad;
            for (const QVariant &hodnota : klic.mid(0, a.zdroj == &TdmC::dsBankaP ? 3 : 2))
                doklad << hodnota.toString();
            for (denik.First(); !denik.Eof();) {
                QStringList radek;
                for (const char *pole : {"DoklRada", "DoklCislo", "Klic"})
                    radek << denik.FieldByName(QLatin1String(pole))->AsString();
                if (radek.mid(0, doklad.size()) == doklad)
                    denik.Delete();
                else
                    denik.Next();
            }
        }
    }

    // The records the agenda's window shows exported with the proposed fields into the file of the
    // unit, then deleted with their journal rows; the file's path.
    QString ExportujAVymaz(const Agenda &a, const char *soubor) {
        const QString path = unit + u'/' + QLatin1String(soubor);
        QList<QVariantList> klice;
        {
            TfmAbsDb *f = Okno(a);
            EXPECT_NE(f, nullptr);
            if (!f)
                return path;
            klice = Zobrazene(a);
            DialogDriver driver = Pruvodce(path);
            f->RecordCommand(QStringLiteral("miDataExport"));
        }
        Vymaz(a, klice);
        return path;
    }

    // The file imported through the agenda's window while another station's user Karel holds the
    // row of the series: the parts of the refusal's one box (what was not done, the line, the
    // reason) and the captions of the boxes.
    QStringList ImportPriDrzeneRade(const Agenda &a, const QString &path, const char *rada,
                                    QStringList &titulky) {
        // The import stops after a short wait for the row.
        const ScopedLockWait cekani(200);
        OtherStationEdit jina(QStringLiteral("Karel"), Root(QStringLiteral("jina")),
                              unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                              QStringLiteral("Rada"), QLatin1String(rada));
        EXPECT_TRUE(jina.Held());
        if (!jina.Held())
            return {};
        QStringList texty;
        OdmitnutyImport(a, path, {IDOK}, texty, titulky);
        EXPECT_EQ(texty.size(), 1) << texty.join(u'\n').toStdString();
        return texty.size() == 1 ? texty.front().split(QStringLiteral("\n\n")) : QStringList();
    }

    // The file dialog takes the path; pruvodce answers the wizard it drives with its result, and
    // any other window (pruvodce answers none) fails the test.
    static DialogDriver Soubor(const QString &path, std::function<std::optional<int>(QWidget &)> pruvodce) {
        return DialogDriver([path, pruvodce](QWidget &w) -> int {
            if (auto *dialog = qobject_cast<QFileDialog *>(&w)) {
                dialog->selectFile(path);
                return QDialog::Accepted;
            }
            if (const std::optional<int> vysledek = pruvodce(w))
                return *vysledek;
            ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
            return mrCancel;
        });
    }

    // The agenda's window exports its table into the file; volby ticks (true) or unticks
    // (false) fields of the wizard's list by their captions before OK.
    void Exportuj(const Agenda &a, const QString &path, const QMap<QString, bool> &volby = {}) {
        TfmAbsDb *f = Okno(a);
        ASSERT_NE(f, nullptr);
        DialogDriver driver = Soubor(path, [&](QWidget &w) -> std::optional<int> {
            if (auto *wizard = dynamic_cast<TfmExportCSVPruv *>(&w)) {
                QListWidget *seznam = wizard->Controls().lbUdaje;
                for (auto it = volby.cbegin(); it != volby.cend(); ++it) {
                    const QList<QListWidgetItem *> polozky = seznam->findItems(it.key(), Qt::MatchExactly);
                    EXPECT_EQ(polozky.size(), 1) << it.key().toStdString();
                    for (QListWidgetItem *polozka : polozky)
                        polozka->setCheckState(it.value() ? Qt::Checked : Qt::Unchecked);
                }
                ScriptedResponder done{IDOK};
                wizard->bibDalsiClick();
                return wizard->ModalResult();
            }
            return std::nullopt;
        });
        f->RecordCommand(QStringLiteral("miDataExport"));
    }

    // The records the agenda's window shows (their keys) exported into the file.
    void ExportujZobrazene(const Agenda &a, const QString &path, QList<QVariantList> &klice) {
        {
            TfmAbsDb *f = Okno(a);
            ASSERT_NE(f, nullptr);
            klice = Zobrazene(a);
            ASSERT_FALSE(klice.isEmpty());
        }
        Exportuj(a, path);
    }

    // The columns of a proposed export: each title once, in words (a stored field's name only
    // where the name is a Czech word itself), none of the fields the saves derive.
    void ZkontrolujZahlavi(const Agenda &a, const QString &path) {
        QFile soubor(path);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        const QStringList titulky = cp1250::decode(soubor.readLine()).trimmed().split(u';');
        TDataSet *d = Zdroj(a)->DataSet();
        static const QStringList slova{"Doklad", "Text",   "Druh",  "Firma",   "Kurz", "Agenda", "Obrat",
                                       "Typ",    "Strana", "Banka", "Sloupec", "DPH",  "Rok",    "Celkem"};
        for (const QString &titulek : titulky) {
            EXPECT_EQ(titulky.count(titulek), 1) << titulek.toStdString();
            for (TField *pole : d->Fields())
                if (pole->FieldName().compare(titulek, Qt::CaseInsensitive) == 0 &&
                    !slova.contains(titulek)) {
                    ADD_FAILURE() << "a column titled by its field's name: " << titulek.toStdString();
                }
        }
        for (const char *odvozeny : {"Kredit", "Debet", "Položek", "Zaúčtováno", "Změněno"}) {
            EXPECT_FALSE(titulky.contains(QString::fromUtf8(odvozeny))) << odvozeny;
        }
    }

    // Each table exported with the proposed fields, its shown rows deleted and the file imported
    // back: with the maintenance the import offers, or without it after the maintenance brought
    // the unit to its state without the rows. sUdrzbou: the first table's way; the next alternate.
    void ProjdiAgendy(const std::vector<Agenda> &agendy, bool sUdrzbou) {
        for (const Agenda &a : agendy) {
            const bool udrzba = sUdrzbou || a.jenSUdrzbou;
            sUdrzbou = !sUdrzbou;
            // The money journal's columns are no register of a double-entry unit: its window
            // closes as it opens there. A single-entry firm's (J) journal has a fixed structure:
            // its columns come back from no file, as none is typed (CsvJournalColumnsTest).
            if (std::string_view(a.okno) == "TfmLSloupce" &&
                (TdmL::JePodvojne() || TdmL::TypOrganizace() == u"J"))
                continue;
            SCOPED_TRACE(std::string(a.nazev) + (udrzba ? ", maintenance Ano" : ", maintenance Ne"));
            const QMap<QString, QStringList> pred = Stav(&a);
            ASSERT_FALSE(pred.value(QString::fromLatin1(a.soubor).toUpper()).isEmpty()) << "rows to export";
            const QString path = unit + QStringLiteral("/%1.csv").arg(QLatin1String(a.soubor));
            QList<QVariantList> klice;
            ExportujZobrazene(a, path, klice);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(QFileInfo::exists(path));
            ZkontrolujZahlavi(a, path);
            Importuj(a, path, klice, udrzba);
            const QMap<QString, QStringList> po = Stav(&a);
            for (auto it = pred.cbegin(); it != pred.cend(); ++it)
                EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
            ZavriOkna();
        }
    }

    // The stored items of the documents of the keys, taken out of the items' table.
    QList<QVariantList> VyjmiPolozky(const char *soubor, const QList<QVariantList> &klice) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        QList<QVariantList> radky;
        for (t.First(); !t.Eof();) {
            const QVariantList doklad{t.FieldByName(QStringLiteral("DoklRada"))->AsVariant(),
                                      t.FieldByName(QStringLiteral("DoklCislo"))->AsVariant()};
            if (!klice.contains(doklad)) {
                t.Next();
                continue;
            }
            QVariantList radek;
            for (TField *pole : t.Fields())
                radek << pole->AsVariant();
            radky << radek;
            t.Delete();
        }
        return radky;
    }
    void VratPolozky(const char *soubor, const QList<QVariantList> &radky) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        for (const QVariantList &radek : radky) {
            t.Append();
            for (int i = 0; i < radek.size(); ++i)
                t.Fields()[i]->SetAsVariant(radek[i]);
            t.Post();
        }
    }

    // The series' totals without the statements of the keys (none of them an opening balance).
    void OdeberSouctyVypisu(const QList<QVariantList> &klice) {
        TTable vypisy, rady;
        vypisy.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        vypisy.SetTableName(QStringLiteral("CBANKA.DB"));
        rady.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        rady.SetTableName(QStringLiteral("LDOKLADY.DB"));
        vypisy.Open();
        rady.Open();
        for (const QVariantList &klic : klice) {
            ASSERT_TRUE(vypisy.Locate(QStringLiteral("DoklRada;DoklCislo"), klic));
            ASSERT_TRUE(rady.Locate(QStringLiteral("Rada"), klic.front()));
            rady.Edit();
            for (const auto &[soucet, pole] :
                 {std::pair{"CelkemKredit", "Prijem"}, std::pair{"CelkemDebet", "Vydej"}})
                rady.FieldByName(QLatin1String(pole))
                    ->SetAsFloat(rady.FieldByName(QLatin1String(pole))->AsFloat() -
                                 vypisy.FieldByName(QLatin1String(soucet))->AsFloat());
            rady.Post();
        }
    }

    // The rows deleted and the file imported through the agenda's window, the maintenance the
    // import offers run or not; without it the maintenance runs before the import.
    void Importuj(const Agenda &a, const QString &path, const QList<QVariantList> &klice, bool udrzba) {
        // Statements go without their items, which the maintenance would take with them: their
        // series lose the statements' sums as the agenda's delete takes them.
        const bool vypisy = a.zdroj == &TdmC::dsBanka;
        if (!udrzba && vypisy)
            OdeberSouctyVypisu(klice);
        Vymaz(a, klice);
        if (!udrzba && !vypisy) {
            // The maintenance takes the items of a deleted summary cash document or payment
            // order with it; the file of the documents does not carry them, and they are put back.
            const char *soubor = a.zdroj == &TdmC::dsPokladna   ? "CPOKLSD.DB"
                                 : a.zdroj == &TdmC::dsPrevPrik ? "CPREPRP.DB"
                                                                : nullptr;
            const QList<QVariantList> polozky = soubor ? VyjmiPolozky(soubor, klice) : QList<QVariantList>();
            SpustUdrzbu();
            if (soubor)
                VratPolozky(soubor, polozky);
        }
        TfmAbsDb *f = Okno(a);
        ASSERT_NE(f, nullptr);
        DialogDriver driver = Pruvodce(path);
        ScriptedResponder odpoved{udrzba ? IDYES : IDNO};
        f->RecordCommand(QStringLiteral("miDataImport"));
    }

    // The records of a file as written (a text of several lines is one record): its lines joined
    // while a delimited value stays open.
    static QList<QByteArray> Zaznamy(const QByteArray &obsah) {
        QList<QByteArray> zaznamy;
        QByteArray zaznam;
        for (const QByteArray &radek : obsah.split('\n')) {
            if (radek.isEmpty() && zaznam.isEmpty())
                continue;
            zaznam += zaznam.isEmpty() ? radek : '\n' + radek;
            if (zaznam.count('"') % 2 == 0)
                zaznamy << std::exchange(zaznam, QByteArray());
        }
        return zaznamy;
    }

    // The tables whose record menu exports and imports, in every kind of unit; a household's
    // journal takes no row from a file (its rows are its documents' posting), a firm's is written
    // by its documents' saves; a firm's cash desk has the items of its summary documents, a
    // single-entry unit its closing operations.
    static std::vector<Agenda> Agendy(const QString &kind = QStringLiteral("H")) {
        std::vector<Agenda> agendy = Spolecne();
        if (kind != u"H") {
            agendy.push_back({"cash items", "TfmCPokladna", &TdmC::dsPokladnaSD, "PK", "CPOKLSD.DB", 1,
                              &TdmC::dsPokladna, "PK0003"});
            agendy.push_back({"journal", "TfmCDenik", &TdmC::dsDenik, "", "CDENIK.DB"});
        }
        if (kind == u"J")
            agendy.push_back({"closing operations", "TfmCUzavOp", &TdmC::dsUzavOp, "UO", "CUZAVOP.DB"});
        return agendy;
    }
    static std::vector<Agenda> Spolecne() {
        return {
            {"cash", "TfmCPokladna", &TdmC::dsPokladna, "PK", "CPOKL.DB", -1, nullptr, nullptr, nullptr,
             true},
            {"bank statements", "TfmCBanka", &TdmC::dsBanka, "BU", "CBANKA.DB"},
            {"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU", "CBANKAP.DB", 1, nullptr, nullptr, nullptr,
             true},
            {"planned payments", "TfmCPZ", &TdmC::dsPZ, "PZ", "CPZ.DB", -1, nullptr, nullptr, nullptr, true},
            {"payment orders", "TfmCPrevPrik", &TdmC::dsPrevPrik, "PP", "CPREPR.DB"},
            {"payment order items", "TfmCPrevPrik", &TdmC::dsPrevPrikP, "PP", "CPREPRP.DB", 1},
            {"internal documents", "TfmCIntDokl", &TdmC::dsIntDokl, "IN", "CINTDOKL.DB", -1, nullptr, nullptr,
             nullptr, true},
            {"kinds (register)", "TfmLDruhy", nullptr, "", "LDRUHY.DB", -1, nullptr, nullptr, &TdmL::dsDruhy,
             false, true},
            {"money journal's columns (register)", "TfmLSloupce", nullptr, "", "LSLOUPCE.DB", -1, nullptr,
             nullptr, &TdmL::dsSloupce, false, true}};
    }

    // A second payment order, of five items of 7,00 (variable symbol 2025010), counted by the
    // maintenance.
    void DruhyPrikaz() {
        RowsC(
            QStringLiteral("CPREPR.DB"),
            {"DoklRada", "DoklCislo", "Doklad", "Datum", "DatumSpl", "Mena", "BaUcet", "KodBanky", "KonSym"},
            {{"PP", "0002", "PP0002", "10.1.2025", "12.1.2025", "CZK", "19-2000145399", "0800", "0308"}});
        for (const char *klic : {"3", "4", "5", "6", "7"})
            RowsC(QStringLiteral("CPREPRP.DB"),
                  {"DoklRada", "DoklCislo", "Klic", "BaUcet", "KodBanky", "VarSym", "KonSym", "Castka",
                   "Zprava"},
                  {{"PP", "0002", klic, "123456788", "0100", "2025010", "0308", "7", "Drobné"}});
        SpustUdrzbu();
    }

    // The items of the agenda's document (a.doklad) and of the second one, each exported from its
    // own document (the export of all of them writes each once): the records of one file, the
    // captions first, and the keys of the items.
    void PolozkyDvouDokladu(Agenda a, const char *druhy, QList<QByteArray> &zaznamy,
                            QList<QVariantList> &klice) {
        for (const char *doklad : {a.doklad, druhy}) {
            a.doklad = doklad;
            {
                TfmAbsDb *f = Okno(a);
                ASSERT_NE(f, nullptr);
                for (const QVariantList &klic : Zobrazene(a))
                    if (!klice.contains(klic))
                        klice << klic;
            }
            const QString path = unit + QStringLiteral("/%1.csv").arg(QLatin1String(doklad));
            Exportuj(a, path);
            QFile soubor(path);
            ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
            for (const QByteArray &zaznam : Zaznamy(soubor.readAll()))
                if (!zaznamy.contains(zaznam))
                    zaznamy << zaznam;
            ZavriOkna();
        }
    }

    // The agenda's file imported through its window with "ponechat": no box but the maintenance's
    // question, each line with a reason refused with it alone (the lines by their first three
    // values) and not stored, every other line stored.
    void ImportujRadky(const SouborAgendy &p) {
        SCOPED_TRACE(p.agenda.nazev);
        TfmAbsDb *f = Okno(p.agenda);
        ASSERT_NE(f, nullptr);
        std::vector<std::vector<const char *>> radky;
        for (const RadekSouboru &r : p.radky)
            radky.push_back(r.hodnoty);
        const QString path = CsvJednotkaTest::Soubor(Zdroj(p.agenda)->DataSet(), p.pole, radky);
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVKeepOld, {}, chyby, texty);
        EXPECT_EQ(texty,
                  QStringList{QStringLiteral("Doporučujeme provést údržbu dat po každém importu dat.\n\n"
                                             "Chcete provést údržbu dat?")});
        const QString uvod = QStringLiteral("Řádek nebyl importován \"");
        std::map<QString, QString> odmitnute;
        for (int i = 0; i + 1 < chyby.size(); ++i)
            if (chyby[i].startsWith(uvod))
                odmitnute[chyby[i].mid(uvod.size()).section(u';', 0, 2).replace(u';', u'|')] = chyby[i + 1];
        std::map<QString, QString> ocekavane;
        QStringList ulozene;
        for (const RadekSouboru &r : p.radky) {
            const QString radek = QString::fromUtf8(r.hodnoty[0]) + u'|' + QString::fromUtf8(r.hodnoty[1]) +
                                  u'|' + QString::fromUtf8(r.hodnoty[2]);
            if (r.duvod)
                ocekavane[radek] = QString::fromUtf8(r.duvod);
            else
                ulozene << radek;
        }
        EXPECT_EQ(odmitnute, ocekavane) << chyby.join(u'\n').toStdString();
        const QStringList stored =
            Radky(unit + QStringLiteral("/CDATA/S"), p.agenda.soubor, {p.pole[0], p.pole[1], p.pole[2]});
        for (const QString &radek : ulozene)
            EXPECT_TRUE(stored.contains(radek)) << radek.toStdString();
        for (const auto &[radek, duvod] : ocekavane)
            EXPECT_FALSE(stored.contains(radek)) << radek.toStdString();
        ZavriOkna();
    }

    // An import the wizard refuses (with the collision choice, when given): the boxes it shows
    // (answered in turn) and their captions.
    void OdmitnutyImport(const Agenda &a, const QString &path, std::initializer_list<int> odpovedi,
                         QStringList &texty, QStringList &titulky,
                         QRadioButton *Ui::fmImportCSVPruv::*volba = nullptr) {
        TfmAbsDb *f = Okno(a);
        ASSERT_NE(f, nullptr);
        DialogDriver driver = Soubor(path, [&](QWidget &w) -> std::optional<int> {
            if (auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w)) {
                if (volba)
                    (wizard->Controls().*volba)->setChecked(true);
                ScriptedResponder box(odpovedi);
                wizard->bibDalsiClick();
                texty = box.texts();
                for (const MessageRequest &r : box.shown())
                    titulky << r.caption;
                return mrCancel;
            }
            return std::nullopt;
        });
        f->RecordCommand(QStringLiteral("miDataImport"));
    }
};

TEST_F(CsvRoundTripTest, AHouseholdsAgendasComeBackWhole) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    ProjdiAgendy(Agendy(), true);
}

TEST_F(CsvRoundTripTest, ASingleEntryUnitsAgendasComeBackWhole) {
    Jednotka(QStringLiteral("J"));
    ASSERT_FALSE(HasFatalFailure());
    ProjdiAgendy(Agendy(QStringLiteral("J")), false);
}

TEST_F(CsvRoundTripTest, ADoubleEntryUnitsAgendasComeBackWhole) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    ProjdiAgendy(Agendy(QStringLiteral("P")), true);
}

// The items of two summary cash documents, exported from each document and imported in one
// file while the window shows one of them, without the maintenance: each document gets its
// amount, its series' totals and its journal rows back, the other one as the shown one.
TEST_F(CsvRoundTripTest, ItemsOfEverySummaryCashDocumentComeBackToTheirDocuments) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Agenda> agendy = Agendy(QStringLiteral("P"));
    const auto polozky = std::find_if(agendy.begin(), agendy.end(), [](const Agenda &x) {
        return std::string_view(x.nazev) == "cash items";
    });
    ASSERT_NE(polozky, agendy.end());
    Agenda a = *polozky;
    const QMap<QString, QStringList> pred = Stav(&a);
    QByteArray obsah;
    QList<QVariantList> klice;
    for (const char *doklad : {"PK0002", "PK0003"}) {
        a.doklad = doklad;
        {
            TfmAbsDb *f = Okno(a);
            ASSERT_NE(f, nullptr);
            klice += Zobrazene(a);
        }
        const QString path = unit + QStringLiteral("/%1.csv").arg(QLatin1String(doklad));
        Exportuj(a, path);
        QFile soubor(path);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        const QByteArray zahlavi = soubor.readLine();
        obsah += (obsah.isEmpty() ? zahlavi : QByteArray()) + soubor.readAll();
        ZavriOkna();
    }
    ASSERT_EQ(klice.size(), 4);
    const QString path = unit + QStringLiteral("/CPOKLSD.csv");
    {
        QFile soubor(path);
        ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
        soubor.write(obsah);
    }
    Importuj(a, path, klice, false);
    const QMap<QString, QStringList> po = Stav(&a);
    for (auto it = pred.cbegin(); it != pred.cend(); ++it)
        EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
}

// The items of two statements and of two payment orders, the items of both documents in one file,
// imported while the window shows the first document, without the maintenance: each statement and
// order gets its sums and count, the bank series its income and expense and the journal the
// items' rows, from its own items, as before the items were deleted.
TEST_F(CsvRoundTripTest, ItemsOfEveryStatementAndOrderCountIntoTheirOwnDocuments) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    DruhyPrikaz();
    struct Pripad {
        Agenda agenda;
        const char *druhy;
        int polozek;
    };
    const Pripad pripady[] = {{{"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU", "CBANKAP.DB", 1,
                                &TdmC::dsBanka, "BU0001", nullptr, true},
                               "BU0002",
                               4},
                              {{"payment order items", "TfmCPrevPrik", &TdmC::dsPrevPrikP, "PP", "CPREPRP.DB",
                                1, &TdmC::dsPrevPrik, "PP0001"},
                               "PP0002",
                               7}};
    for (const auto &[prvni, druhy, polozek] : pripady) {
        SCOPED_TRACE(prvni.nazev);
        Agenda a = prvni;
        const QMap<QString, QStringList> pred = Stav(&a);
        QList<QByteArray> zaznamy;
        QList<QVariantList> klice;
        PolozkyDvouDokladu(a, druhy, zaznamy, klice);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(klice.size(), polozek);
        ASSERT_EQ(zaznamy.size(), polozek + 1);
        const QString path = unit + QStringLiteral("/polozky.csv");
        {
            QFile soubor(path);
            ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
            soubor.write(zaznamy.join('\n') + '\n');
        }
        // The window on the first document.
        Importuj(a, path, klice, false);
        const QMap<QString, QStringList> po = Stav(&a);
        for (auto it = pred.cbegin(); it != pred.cend(); ++it)
            EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
        ZavriOkna();
    }
}

// The items of two statements, two summary cash documents and two payment orders, an amount of
// an item of each document changed in one file, imported with "přepsat" while the window shows
// the first document, without the maintenance: each item takes its new amount and counts into its
// own document, so that every document's sums and count, the series' totals, the journal and the
// chart's turnovers are what the maintenance then leaves as they are. Another station that holds
// the second document first refuses the import, which names the holder and leaves every table as
// it was.
TEST_F(CsvRoundTripTest, OverwrittenItemsCountIntoTheirOwnDocuments) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    DruhyPrikaz();
    struct Zmena {
        const char *zaznam; // a text only the item's line has
        const char *stara, *nova;
    };
    struct Pripad {
        Agenda agenda;
        const char *druhy;
        const char *hlavicky; // the documents' table
        const char *etapa;    // the title of the documents the refusal names
        std::vector<Zmena> zmeny;
    };
    const Pripad pripady[] = {{{"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU", "CBANKAP.DB", 1,
                                &TdmC::dsBanka, "BU0001", nullptr, true},
                               "BU0002",
                               "CBANKA.DB",
                               "Bankovní výpisy",
                               {{"Poplatek; vedení", "45", "47"}, {"Nájem", "1200", "1204"}}},
                              {{"cash items", "TfmCPokladna", &TdmC::dsPokladnaSD, "PK", "CPOKLSD.DB", 1,
                                &TdmC::dsPokladna, "PK0002"},
                               "PK0003",
                               "CPOKL.DB",
                               "Pokladna",
                               {{"Drogerie; mýdlo", "500,4", "510,4"}, {"Mléko; 2 l", "49,5", "59,5"}}},
                              {{"payment order items", "TfmCPrevPrik", &TdmC::dsPrevPrikP, "PP", "CPREPRP.DB",
                                1, &TdmC::dsPrevPrik, "PP0001"},
                               "PP0002",
                               "CPREPR.DB",
                               "Příkazy k úhradě",
                               {{"Podnájem; pokoj", "500", "550"}, {"2025010", "7", "9"}}}};
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.agenda.nazev);
        Agenda a = p.agenda;
        QList<QByteArray> zaznamy;
        QList<QVariantList> klice;
        PolozkyDvouDokladu(a, p.druhy, zaznamy, klice);
        ASSERT_FALSE(HasFatalFailure());
        for (const Zmena &z : p.zmeny) {
            const auto zaznam = std::find_if(zaznamy.begin() + 1, zaznamy.end(), [&](const QByteArray &r) {
                return r.contains(cp1250::encode(QString::fromUtf8(z.zaznam)));
            });
            ASSERT_NE(zaznam, zaznamy.end()) << z.zaznam;
            const QByteArray stara = ';' + QByteArray(z.stara) + ';';
            ASSERT_TRUE(zaznam->contains(stara)) << zaznam->toStdString();
            // Both amounts of an item ("Částka", "Částka v měně") stand side by side.
            while (zaznam->contains(stara))
                zaznam->replace(zaznam->indexOf(stara), stara.size(), ';' + QByteArray(z.nova) + ';');
        }
        const QString path = unit + QStringLiteral("/polozky.csv");
        {
            QFile soubor(path);
            ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
            soubor.write(zaznamy.join('\n') + '\n');
        }
        a.doklad = p.agenda.doklad;
        const QMap<QString, QStringList> pred = Stav(&a);
        {
            SCOPED_TRACE("the second document held by another station");
            const ScopedLockWait cekani(200);
            OtherStationEdit jina(QStringLiteral("Karel"), Root(QStringLiteral("jina")),
                                  unit + QStringLiteral("/CDATA/S"), QLatin1String(p.hlavicky),
                                  QStringLiteral("Doklad"), QLatin1String(p.druhy));
            ASSERT_TRUE(jina.Held());
            QStringList texty, titulky;
            OdmitnutyImport(a, path, {IDOK}, texty, titulky, &Ui::fmImportCSVPruv::rbKVOverwrite);
            ZavriOkna();
            ASSERT_EQ(texty.size(), 1) << texty.join(u'|').toStdString();
            const QStringList casti = texty.front().split(QStringLiteral("\n\n"));
            ASSERT_EQ(casti.size(), 3) << texty.front().toStdString();
            EXPECT_TRUE(casti[0].startsWith(QStringLiteral("Import dat nebyl proveden")))
                << casti[0].toStdString();
            EXPECT_EQ(casti[2], QStringLiteral("Důvod: %1: Záznam uzamčen uživatelem Karel.")
                                    .arg(QString::fromUtf8(p.etapa)));
            const QMap<QString, QStringList> po = Stav(&a);
            for (auto it = pred.cbegin(); it != pred.cend(); ++it)
                EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
        }
        TfmAbsDb *f = Okno(a);
        ASSERT_NE(f, nullptr);
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {IDOK}, chyby, texty);
        ZavriOkna();
        EXPECT_EQ(chyby, QStringList());
        EXPECT_EQ(texty, (QStringList{QStringLiteral("Import dat byl proveden."),
                                      QStringLiteral("Doporučujeme provést údržbu dat po každém importu "
                                                     "dat.\n\nChcete provést údržbu dat?")}));
        const QMap<QString, QStringList> po = Stav(&a);
        const QString polozky = QString::fromLatin1(a.soubor).toUpper();
        const QString hlavicky = QString::fromLatin1(p.hlavicky).toUpper();
        for (const Zmena &z : p.zmeny)
            EXPECT_EQ(po.value(polozky).filter(QStringLiteral("|%1|").arg(QLatin1String(z.nova))).size(), 1)
                << z.nova;
        EXPECT_NE(po.value(hlavicky), pred.value(hlavicky));
        SpustUdrzbu();
        const QMap<QString, QStringList> poUdrzbe = Stav(&a);
        for (auto it = poUdrzbe.cbegin(); it != poUdrzbe.cend(); ++it)
            EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// A summary cash document's amounts are its items' sum, whatever the file says: the file of the
// summary documents, the amount of one of them raised by 100, imported with "overwrite" and with
// "create new" without the maintenance. Overwritten, every document is as it was, and the changed
// amounts are listed as not taken, naming why; created anew under the next numbers, the documents
// have none of the items of those they copy, and so no amount, which is listed for each of them:
// the series' totals and the journal's turnovers stay, the documents before keep their journal
// rows.
TEST_F(CsvRoundTripTest, ASummaryCashDocumentsAmountsAreItsItemsSum) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    const Agenda pokladna = Spolecne().front();
    const QString path = unit + QStringLiteral("/souhrnne.csv");
    Exportuj(pokladna, path);
    QByteArray obsah;
    {
        QFile soubor(path);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        const QList<QByteArray> zaznamy = Zaznamy(soubor.readAll());
        ASSERT_EQ(zaznamy.size(), 4);
        obsah = zaznamy[0] + '\n';
        for (QByteArray zaznam : zaznamy.mid(1)) {
            if (zaznam.contains(";PK0001;"))
                continue;
            if (zaznam.contains(";PK0002;")) {
                ASSERT_EQ(zaznam.count(";1500,4;"), 2) << zaznam.toStdString();
                zaznam.replace(";1500,4;", ";1600,4;");
            }
            obsah += zaznam + '\n';
        }
    }
    ZavriOkna();
    // Each stored document against its items: a summary one is their sum, another has none.
    const auto kontrolaPolozek = [this](const QStringList &nove) {
        QMap<QString, double> soucty;
        TTable polozky, doklady;
        for (TTable *t : {&polozky, &doklady})
            t->SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        polozky.SetTableName(QStringLiteral("CPOKLSD.DB"));
        doklady.SetTableName(QStringLiteral("CPOKL.DB"));
        polozky.Open();
        for (polozky.First(); !polozky.Eof(); polozky.Next())
            soucty[polozky.FieldByName(QStringLiteral("DoklRada"))->AsString() +
                   polozky.FieldByName(QStringLiteral("DoklCislo"))->AsString()] +=
                polozky.FieldByName(QStringLiteral("CastkaVlastni"))->AsFloat();
        doklady.Open();
        QStringList nalezene;
        for (doklady.First(); !doklady.Eof(); doklady.Next()) {
            const QString doklad = doklady.FieldByName(QStringLiteral("Doklad"))->AsString();
            const bool slozeny = doklady.FieldByName(QStringLiteral("SlozenyDokl"))->AsBoolean();
            const double castka = doklady.FieldByName(QStringLiteral("CastkaVlastni"))->AsFloat();
            EXPECT_EQ(slozeny, soucty.contains(doklad)) << doklad.toStdString();
            if (soucty.contains(doklad)) {
                EXPECT_NEAR(castka, soucty.value(doklad), 0.001) << doklad.toStdString();
                EXPECT_NEAR(doklady.FieldByName(QStringLiteral("Castka"))->AsFloat(), castka, 0.001)
                    << doklad.toStdString();
            }
            if (nove.contains(doklad)) {
                nalezene << doklad;
                EXPECT_EQ(castka, 0) << doklad.toStdString();
            }
        }
        EXPECT_EQ(nalezene, nove);
    };
    // The file imported through the window: the list of the lines noted.
    const auto importuj = [&](QRadioButton *Ui::fmImportCSVPruv::*volba) {
        {
            QFile soubor(path);
            EXPECT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
            soubor.write(obsah);
        }
        TfmAbsDb *f = Okno(pokladna);
        EXPECT_NE(f, nullptr);
        QStringList chyby, texty;
        if (f)
            ImportujSoubor(f, path, volba, {}, chyby, texty);
        ZavriOkna();
        return chyby;
    };
    // The note of an amount the line gave that the items' sum replaced.
    const QString upravene =
        QStringLiteral("částky a DPH souhrnného dokladu jsou součty jeho položek, změňte položky dokladu.");
    const QString nove =
        QStringLiteral("částky a DPH souhrnného dokladu jsou součty jeho položek a nový doklad "
                       "dosud žádné nemá, importujte jeho položky.");
    const auto neprevzata = [this](const char *pole, const char *hodnota, const QString &duvod) {
        return QStringLiteral("- hodnota „%1“ údaje %2 nebyla převzata, %3")
            .arg(QLatin1String(hodnota), c->taPokladna->FieldByName(QLatin1String(pole))->DisplayLabel(),
                 duvod);
    };
    const QMap<QString, QStringList> pred = Stav();
    {
        SCOPED_TRACE("overwrite");
        const QStringList chyby = importuj(&Ui::fmImportCSVPruv::rbKVOverwrite);
        ASSERT_EQ(chyby.size(), 3) << chyby.join(u'\n').toStdString();
        EXPECT_TRUE(chyby[0].startsWith(QStringLiteral("Řádek byl importován \"PK;0002;PK0002;")));
        EXPECT_EQ(chyby.mid(1), (QStringList{neprevzata("Castka", "1600,4", upravene),
                                             neprevzata("CastkaVlastni", "1600,4", upravene)}));
        const QMap<QString, QStringList> po = Stav();
        for (auto it = pred.cbegin(); it != pred.cend(); ++it)
            EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
        kontrolaPolozek({});
    }
    {
        SCOPED_TRACE("create new");
        const QStringList chyby = importuj(&Ui::fmImportCSVPruv::rbKVCreateNew);
        EXPECT_EQ(chyby.filter(QStringLiteral("Řádek byl importován")).size(), 2)
            << chyby.join(u'\n').toStdString();
        for (const auto &[castka, doklad] : {std::pair{"1600,4", "PK0002"}, std::pair{"99,5", "PK0003"}}) {
            const qsizetype radek = chyby.indexOf(QRegularExpression(
                QStringLiteral("^Řádek byl importován \"PK;000\\d;%1;.*").arg(QLatin1String(doklad))));
            ASSERT_GE(radek, 0) << doklad << chyby.join(u'\n').toStdString();
            EXPECT_EQ(chyby.mid(radek + 1, 3), (QStringList{neprevzata("Castka", castka, nove),
                                                            neprevzata("CastkaVlastni", castka, nove),
                                                            neprevzata("SlozenyDokl", "PRAVDA", nove)}));
        }
        const QMap<QString, QStringList> po = Stav();
        for (const char *tabulka : {"LDOKLADY", "LROZVRH", "CPOKLSD.DB"})
            EXPECT_EQ(po.value(QLatin1String(tabulka)), pred.value(QLatin1String(tabulka))) << tabulka;
        const auto stare = [](const QStringList &radky) {
            QStringList vybrane;
            for (const QString &radek : radky)
                if (!radek.contains(QStringLiteral("PK0004")) && !radek.contains(QStringLiteral("PK0005")))
                    vybrane << radek;
            return vybrane;
        };
        for (const char *tabulka : {"CPOKL.DB", "CDENIK.DB"})
            EXPECT_EQ(stare(po.value(QLatin1String(tabulka))), pred.value(QLatin1String(tabulka))) << tabulka;
        kontrolaPolozek({QStringLiteral("PK0004"), QStringLiteral("PK0005")});
    }
}

// Lines of items that typing cannot make, in a user's own files of a statement's, a summary cash
// document's and a payment order's items, imported without the maintenance: an item without its
// key (a row added in a spreadsheet) is a new item with a key of its own and its journal rows
// under it, in every collision choice; an item of a series that is not its agenda's or of a
// document that is not stored is refused alone with the reason, also the item of a stored
// document whose series the list lacks; an order's sixteenth item lists the typed save's warning
// with its line. No box; the other lines are stored, and every total is the one the maintenance
// recounts.
TEST_F(CsvRoundTripTest, AnItemLineGetsAKeyAndNeedsItsStoredDocument) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    // PP0001 of fifteen items.
    for (const QByteArray klic : {"3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"})
        RowsC(QStringLiteral("CPREPRP.DB"),
              {"DoklRada", "DoklCislo", "Klic", "BaUcet", "KodBanky", "VarSym", "KonSym", "Castka", "Zprava"},
              {{"PP", "0001", klic.constData(), "123456788", "0100", "2025020", "0308", "1", "Drobná"}});
    // ZZ0003, a summary cash document of a series the list lacks, as an older import stored it.
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby", "Castka",
           "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano", "ZpracovatDPH",
           "SlozenyDokl", "UcetMD", "UcetD"},
          {{"ZZ", "0003", "ZZ0003", "9.1.2025", "9.1.2025", "VYD", "V", "0", "1", "1", "0", "Cizí řada", "A",
            "N", "False", "True", "311000", "211000"}});
    SpustUdrzbu();
    const char *varovani =
        "- upozornění „Překročen obvyklý počet položek 15. Pokud je u vašeho peněžního ústavu "
        "omezen počet položek na převodním příkaze, zadejte další položky na nový doklad.“";
    const char *rada = "- Řada dokladu není v seznamu dokladových řad, opravte označení dokladu, případně "
                       "zkontrolujte seznam dokladových řad.";
    const char *ciziRada =
        "- Chybná řada dokladů, můžete použít pouze řadu odpovídající zpracovávané agendě. "
        "Agenda je určena v seznamu dokladových řad.";
    struct Pripad {
        Agenda agenda;
        std::vector<const char *> pole;
        std::vector<std::vector<const char *>> radky;
        // The reason of each refused line by its first two values; the lines imported with a
        // listed answer, each followed by it.
        std::map<QString, QString> odmitnute;
        QStringList odpovedi;
    };
    const std::vector<const char *> polozkaBanky{"DoklRada", "DoklCislo",      "Klic",   "KdyUcPripad",
                                                 "Druh",     "SmerPlatby",     "Castka", "CastkaVlastni",
                                                 "Text",     "ZpusobUctovani", "UcetMD", "UcetD"};
    const std::vector<const char *> bezKlice{"BU", "0001", "",          "31.1.2025", "PRI",    "P",
                                             "10", "10",   "Bez klíče", "A",         "221000", "602000"};
    const Pripad pripady[] = {
        {{"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU", "CBANKAP.DB", 1, &TdmC::dsBanka, "BU0001"},
         polozkaBanky,
         {bezKlice,
          {"ZZ", "0001", "21", "31.1.2025", "PRI", "P", "11", "11", "Neznámá řada", "A", "221000", "602000"},
          {"PK", "0001", "22", "31.1.2025", "PRI", "P", "12", "12", "Řada pokladny", "A", "221000", "602000"},
          {"BU", "0009", "23", "31.1.2025", "PRI", "P", "13", "13", "Neuložený výpis", "A", "221000",
           "602000"},
          {"BU", "0002", "24", "28.2.2025", "VYD", "V", "14", "14", "Druhý výpis", "A", "311000", "221000"}},
         {{"ZZ 0001", rada},
          {"PK 0001", ciziRada},
          {"BU 0009",
           "- Doklad BU0009 není uložen, importujte nejprve doklady a teprve potom jejich položky."}},
         {}},
        {{"cash items", "TfmCPokladna", &TdmC::dsPokladnaSD, "PK", "CPOKLSD.DB", 1, &TdmC::dsPokladna,
          "PK0003"},
         {"DoklRada", "DoklCislo", "Klic", "Text", "Castka", "CastkaVlastni", "ZpracovatDPH"},
         {{"PK", "0003", "", "Bez klíče", "5", "5", "False"},
          {"ZZ", "0003", "31", "Neznámá řada", "6", "6", "False"},
          {"PK", "0009", "32", "Neuložený doklad", "7", "7", "False"},
          {"PK", "0002", "33", "Jiný doklad", "8", "8", "False"}},
         {{"ZZ 0003", rada},
          {"PK 0009",
           "- Doklad PK0009 není uložen, importujte nejprve doklady a teprve potom jejich položky."}},
         {}},
        {{"payment order items", "TfmCPrevPrik", &TdmC::dsPrevPrikP, "PP", "CPREPRP.DB", 1, &TdmC::dsPrevPrik,
          "PP0001"},
         {"DoklRada", "DoklCislo", "Klic", "BaUcet", "KodBanky", "VarSym", "KonSym", "Castka", "Zprava"},
         {{"PP", "0001", "", "123456788", "0100", "2025016", "0308", "16", "Šestnáctá"},
          {"ZZ", "0001", "51", "123456788", "0100", "2025017", "0308", "17", "Neznámá řada"},
          {"PP", "0009", "52", "123456788", "0100", "2025018", "0308", "18", "Neuložený příkaz"}},
         {{"ZZ 0001", rada},
          {"PP 0009",
           "- Doklad PP0009 není uložen, importujte nejprve doklady a teprve potom jejich položky."}},
         {QStringLiteral("PP;0001;;123456788;0100;2025016;0308;16;Šestnáctá"), QString::fromUtf8(varovani)}},
    };
    const QString uvod = QStringLiteral("Řádek nebyl importován \"");
    const QString importovan = QStringLiteral("Řádek byl importován \"");
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.agenda.nazev);
        TfmAbsDb *f = Okno(p.agenda);
        ASSERT_NE(f, nullptr);
        const QString path = CsvJednotkaTest::Soubor(Zdroj(p.agenda)->DataSet(), p.pole, p.radky);
        QStringList chyby, texty;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVKeepOld, {}, chyby, texty);
        EXPECT_EQ(texty,
                  QStringList{QStringLiteral("Doporučujeme provést údržbu dat po každém importu dat.\n\n"
                                             "Chcete provést údržbu dat?")});
        std::map<QString, QString> odmitnute;
        QStringList odpovedi;
        for (int i = 0; i + 1 < chyby.size(); ++i) {
            if (chyby[i].startsWith(uvod)) {
                const QString radek = chyby[i].mid(uvod.size());
                odmitnute[radek.section(u';', 0, 0) + u' ' + radek.section(u';', 1, 1)] = chyby[i + 1];
            } else if (chyby[i].startsWith(importovan)) {
                odpovedi << chyby[i].mid(importovan.size()).chopped(1) << chyby[i + 1];
            }
        }
        EXPECT_EQ(odmitnute, p.odmitnute) << chyby.join(u'\n').toStdString();
        EXPECT_EQ(odpovedi, p.odpovedi) << chyby.join(u'\n').toStdString();
        ZavriOkna();
    }
    // A line without its key in the other two collision choices is a new item too.
    for (QRadioButton *Ui::fmImportCSVPruv::*volba :
         {&Ui::fmImportCSVPruv::rbKVOverwrite, &Ui::fmImportCSVPruv::rbKVCreateNew}) {
        const Pripad &p = pripady[0];
        TfmAbsDb *f = Okno(p.agenda);
        ASSERT_NE(f, nullptr);
        QStringList chyby, texty;
        ImportujSoubor(f, CsvJednotkaTest::Soubor(c->taBankaP, p.pole, {bezKlice}), volba, {IDOK}, chyby,
                       texty);
        EXPECT_TRUE(chyby.isEmpty()) << chyby.join(u'\n').toStdString();
        ZavriOkna();
    }
    const QString slozka = unit + QStringLiteral("/CDATA/S");
    // Each item without its key in the file has one of its own, and its journal rows are under it.
    const QStringList polozkyBanky = Radky(slozka, "CBANKAP.DB", {"Text", "DoklRada", "DoklCislo", "Klic"});
    EXPECT_EQ(polozkyBanky.filter(QRegularExpression(QStringLiteral("^(Neznámá|Řada|Neuložený|Druhý)"))),
              QStringList{"Druhý výpis|BU|0002|24"});
    QStringList klice;
    for (const QString &radek : polozkyBanky)
        if (radek.startsWith(QStringLiteral("Bez klíče|")))
            klice << radek.section(u'|', 1);
    ASSERT_EQ(klice.size(), 3);
    klice.removeDuplicates();
    EXPECT_EQ(klice.size(), 3);
    const QStringList denik = Radky(slozka, "CDENIK.DB", {"DoklRada", "DoklCislo", "Klic"});
    for (const QString &klic : klice) {
        EXPECT_FALSE(klic.endsWith(u'|') || klic.endsWith(QStringLiteral("|0"))) << klic.toStdString();
        EXPECT_TRUE(denik.contains(klic)) << klic.toStdString();
    }
    EXPECT_FALSE(denik.contains(QStringLiteral("BU|0001|0")) || denik.contains(QStringLiteral("BU|0001|")));
    EXPECT_EQ(Radky(slozka, "CPOKLSD.DB", {"Text", "DoklRada", "DoklCislo"})
                  .filter(QRegularExpression(QStringLiteral("^(Bez klíče|Jiný doklad|Neznámá|Neuložený)"))),
              (QStringList{"Jiný doklad|PK|0002", "Bez klíče|PK|0003"}));
    EXPECT_EQ(Radky(slozka, "CPREPRP.DB", {"DoklRada", "DoklCislo"}).count(QStringLiteral("PP|0001")), 16);
    // The documents' and series' totals and the journal are what the maintenance counts.
    const QMap<QString, QStringList> pred = Stav();
    SpustUdrzbu();
    const QMap<QString, QStringList> po = Stav();
    for (auto it = pred.cbegin(); it != pred.cend(); ++it)
        EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
}

// A line dated outside the processed period of a unit that tracks it, which its typed save
// refuses, is refused alone with that save's reason in words, in every agenda the period holds: a
// document or a journal row by its own dates, a bank item by its own date or its statement's, an
// item of a summary cash document or a payment order by its document's. No box; the lines of the
// period after it are stored.
TEST_F(CsvRoundTripTest, ALineOutsideTheProcessedPeriodIsRefusedAlone) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    // Documents of December 2024, stored before the unit began to track the year 2025.
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby", "Castka",
           "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano", "ZpracovatDPH",
           "SlozenyDokl", "UcetMD", "UcetD"},
          {{"PK", "0009", "PK0009", "20.12.2024", "20.12.2024", "VYD", "V", "0", "1", "1", "0", "Loňský", "A",
            "N", "False", "True", "311000", "211000"}});
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Kurz", "KurzMn"},
          {{"BU", "0009", "BU0009", "20.12.2024", "1", "1"}});
    RowsC(QStringLiteral("CPREPR.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "Datum", "DatumSpl", "Mena", "BaUcet", "KodBanky", "KonSym"},
          {{"PP", "0009", "PP0009", "20.12.2024", "22.12.2024", "CZK", "19-2000145399", "0800", "0308"}});
    SpustUdrzbu();
    SetFirma("ZpracovavaneObdobiOd", QDate(2025, 1, 1));
    SetFirma("ZpracovavaneObdobiDo", QDate(2025, 12, 31));
    l->SetPeriod(TDateTime::encodeDate(2025, 1, 1), TDateTime::encodeDate(2025, 12, 31));
    l->SetPeriodCheck(true);
    const char *ulozit = "- Záznam nelze uložit, protože není ve zpracovávaném období";
    const char *poridit = "- Záznam nelze pořídit, protože doklad není ve zpracovávaném období";
    const SouborAgendy pripady[] = {
        {{"cash", "TfmCPokladna", &TdmC::dsPokladna, "PK", "CPOKL.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby", "Castka",
          "CastkaVlastni", "Text", "ZpusobUctovani", "UcetMD", "UcetD"},
         {{{"PK", "0004", "PK0004", "20.12.2024", "20.12.2024", "PRI", "P", "100", "100", "Loni", "A",
            "211000", "602000"},
           ulozit},
          {{"PK", "0005", "PK0005", "20.1.2025", "20.1.2025", "PRI", "P", "100", "100", "Letos", "A",
            "211000", "602000"}}}},
        {{"bank statements", "TfmCBanka", &TdmC::dsBanka, "BU", "CBANKA.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Kurz", "KurzMn"},
         {{{"BU", "0003", "BU0003", "20.12.2024", "1", "1"}, ulozit},
          {{"BU", "0004", "BU0004", "20.1.2025", "1", "1"}}}},
        {{"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU", "CBANKAP.DB", 1, &TdmC::dsBanka, "BU0001"},
         {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "Druh", "SmerPlatby", "Castka", "CastkaVlastni",
          "Text", "ZpusobUctovani", "UcetMD", "UcetD"},
         {{{"BU", "0001", "21", "20.12.2024", "PRI", "P", "10", "10", "Loni", "A", "221000", "602000"},
           ulozit},
          {{"BU", "0009", "22", "20.1.2025", "PRI", "P", "10", "10", "Loňský výpis", "A", "221000", "602000"},
           poridit},
          {{"BU", "0001", "23", "20.1.2025", "PRI", "P", "10", "10", "Letos", "A", "221000", "602000"}}}},
        {{"cash items", "TfmCPokladna", &TdmC::dsPokladnaSD, "PK", "CPOKLSD.DB", 1, &TdmC::dsPokladna,
          "PK0003"},
         {"DoklRada", "DoklCislo", "Klic", "Text", "Castka", "CastkaVlastni", "ZpracovatDPH"},
         {{{"PK", "0009", "31", "Loňský doklad", "5", "5", "False"}, poridit},
          {{"PK", "0003", "32", "Letos", "5", "5", "False"}}}},
        {{"internal documents", "TfmCIntDokl", &TdmC::dsIntDokl, "IN", "CINTDOKL.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby", "Castka",
          "Text", "ZpusobUctovani", "UcetMD", "UcetD"},
         {{{"IN", "0002", "IN0002", "20.12.2024", "20.12.2024", "PRI", "P", "70", "Loni", "A", "311000",
            "602000"},
           ulozit},
          {{"IN", "0003", "IN0003", "20.1.2025", "20.1.2025", "PRI", "P", "70", "Letos", "A", "311000",
            "602000"}}}},
        {{"planned payments", "TfmCPZ", &TdmC::dsPZ, "PZ", "CPZ.DB"},
         {"DoklSRada", "DoklSCislo", "DokladS", "KdyVystaveno", "KdyUcPripad", "DatumSpl", "Druh",
          "SmerPlatby", "Celkem", "CelkemVlastni", "Text", "ZpusobUctovani", "Mena", "Kurz", "KurzMn",
          "UcetMD", "UcetD"},
         {{{"PZ", "0004", "PZ0004", "20.12.2024", "20.12.2024", "24.1.2025", "PRI", "P", "500", "500", "Loni",
            "A", "CZK", "1", "1", "311000", "602000"},
           ulozit},
          {{"PZ", "0005", "PZ0005", "20.1.2025", "20.1.2025", "24.1.2025", "PRI", "P", "500", "500", "Letos",
            "A", "CZK", "1", "1", "311000", "602000"}}}},
        {{"payment orders", "TfmCPrevPrik", &TdmC::dsPrevPrik, "PP", "CPREPR.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "Datum", "DatumSpl", "Mena", "BaUcet", "KodBanky", "KonSym"},
         {{{"PP", "0002", "PP0002", "20.12.2024", "22.12.2024", "CZK", "19-2000145399", "0800", "0308"},
           ulozit},
          {{"PP", "0003", "PP0003", "20.1.2025", "22.1.2025", "CZK", "19-2000145399", "0800", "0308"}}}},
        {{"payment order items", "TfmCPrevPrik", &TdmC::dsPrevPrikP, "PP", "CPREPRP.DB", 1},
         {"DoklRada", "DoklCislo", "Klic", "BaUcet", "KodBanky", "VarSym", "KonSym", "Castka", "Zprava"},
         {{{"PP", "0009", "51", "123456788", "0100", "2024051", "0308", "16", "Loňský příkaz"}, poridit},
          {{"PP", "0001", "52", "123456788", "0100", "2025052", "0308", "17", "Letos"}}}},
        {{"journal", "TfmCDenik", &TdmC::dsDenik, "", "CDENIK.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "Klic", "Poradi", "KdyUcPripad", "Text", "UcetMD", "UcetD",
          "Celkem", "SmerPlatby"},
         {{{"ID", "0007", "ID0007", "0", "1", "20.12.2024", "Loni", "311000", "602000", "10", "P"}, ulozit},
          {{"ID", "0008", "ID0008", "0", "1", "20.1.2025", "Letos", "311000", "602000", "10", "P"}}}},
    };
    for (const SouborAgendy &p : pripady)
        ImportujRadky(p);
}

// A line of any agenda whose series the unit's list lacks or gives to another agenda, or whose
// posting names a row of a register the unit lacks (a single-entry unit's column of the money
// journal for the VAT of an income, gone from its list), is refused alone with the reason in
// words, as its typed save refuses it, in every agenda: the documents of the cash desk, the bank,
// the internal documents, the planned payments, the payment orders and the closing operations,
// the items of a statement. No box; the good lines after it are stored and posted, and nothing of
// a refused line is in any table.
TEST_F(CsvRoundTripTest, ALineOfAnUnknownSeriesOrRegisterRowIsRefusedAlone) {
    Jednotka(QStringLiteral("J"));
    ASSERT_FALSE(HasFatalFailure());
    // The unit's list of columns without that of the VAT on output, which an income's posting names.
    {
        TTable sloupce;
        sloupce.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        sloupce.SetTableName(QStringLiteral("LSLOUPCE.DB"));
        sloupce.Open();
        ASSERT_TRUE(sloupce.Locate(QStringLiteral("Sloupec"), QStringLiteral("18")));
        sloupce.Delete();
        l->taSloupce->Refresh();
    }
    const char *rada = "- Řada dokladu není v seznamu dokladových řad, opravte označení dokladu, případně "
                       "zkontrolujte seznam dokladových řad.";
    const char *ciziRada =
        "- Chybná řada dokladů, můžete použít pouze řadu odpovídající zpracovávané agendě. "
        "Agenda je určena v seznamu dokladových řad.";
    const char *sloupecDPH = "- Doklad nelze zaúčtovat, sloupec 18 peněžního deníku (DPH) není v seznamu "
                             "sloupců peněžního deníku. Doplňte sloupec do seznamu sloupců.";
    const SouborAgendy pripady[] = {
        {{"cash", "TfmCPokladna", &TdmC::dsPokladna, "PK", "CPOKL.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby", "Castka",
          "CastkaVlastni", "Text", "ZpusobUctovani", "SlozenyDokl"},
         {{{"ZZ", "0071", "ZZ0071", "20.1.2025", "20.1.2025", "VYD", "V", "100", "100", "Cizí", "A", "False"},
           rada},
          {{"BU", "0072", "BU0072", "20.1.2025", "20.1.2025", "VYD", "V", "100", "100", "Banky", "A",
            "False"},
           ciziRada},
          {{"PK", "0073", "PK0073", "20.1.2025", "20.1.2025", "PRI", "P", "100", "100", "Příjem", "A",
            "False"},
           sloupecDPH},
          {{"PK", "0074", "PK0074", "20.1.2025", "20.1.2025", "PRI", "P", "0", "0", "Souhrnný", "A", "True"},
           sloupecDPH},
          {{"PK", "0004", "PK0004", "20.1.2025", "20.1.2025", "VYD", "V", "100", "100", "Dobrý", "A",
            "False"}}}},
        {{"bank statements", "TfmCBanka", &TdmC::dsBanka, "BU", "CBANKA.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Kurz", "KurzMn"},
         {{{"ZZ", "0075", "ZZ0075", "20.1.2025", "1", "1"}, rada},
          {{"PK", "0076", "PK0076", "20.1.2025", "1", "1"}, ciziRada},
          {{"BU", "0003", "BU0003", "20.1.2025", "1", "1"}}}},
        {{"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU", "CBANKAP.DB", 1, &TdmC::dsBanka, "BU0001"},
         {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "Druh", "SmerPlatby", "Castka", "CastkaVlastni",
          "Text", "ZpusobUctovani"},
         {{{"BU", "0001", "77", "20.1.2025", "PRI", "P", "10", "10", "Příjem", "A"}, sloupecDPH},
          {{"BU", "0001", "21", "20.1.2025", "VYD", "V", "10", "10", "Dobrý", "A"}}}},
        {{"internal documents", "TfmCIntDokl", &TdmC::dsIntDokl, "IN", "CINTDOKL.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby", "Sloupec",
          "Castka", "Text", "ZpusobUctovani"},
         {{{"ZZ", "0078", "ZZ0078", "20.1.2025", "20.1.2025", "VYD", "V", "02", "70", "Cizí", "A"}, rada},
          {{"PK", "0079", "PK0079", "20.1.2025", "20.1.2025", "VYD", "V", "02", "70", "Pokladny", "A"},
           ciziRada},
          {{"IN", "0080", "IN0080", "20.1.2025", "20.1.2025", "PRI", "P", "01", "70", "Příjem", "A"},
           sloupecDPH},
          {{"IN", "0002", "IN0002", "20.1.2025", "20.1.2025", "VYD", "V", "02", "70", "Dobrý", "A"}}}},
        {{"planned payments", "TfmCPZ", &TdmC::dsPZ, "PZ", "CPZ.DB"},
         {"DoklSRada", "DoklSCislo", "DokladS", "KdyVystaveno", "KdyUcPripad", "DatumSpl", "Druh",
          "SmerPlatby", "Celkem", "CelkemVlastni", "Text", "ZpusobUctovani", "Mena", "Kurz", "KurzMn"},
         {{{"ZZ", "0081", "ZZ0081", "20.1.2025", "20.1.2025", "24.1.2025", "PRI", "P", "500", "500", "Cizí",
            "P", "CZK", "1", "1"},
           rada},
          {{"PK", "0082", "PK0082", "20.1.2025", "20.1.2025", "24.1.2025", "PRI", "P", "500", "500",
            "Pokladny", "P", "CZK", "1", "1"},
           ciziRada},
          {{"PZ", "0004", "PZ0004", "20.1.2025", "20.1.2025", "24.1.2025", "PRI", "P", "500", "500", "Dobrý",
            "P", "CZK", "1", "1"}}}},
        {{"payment orders", "TfmCPrevPrik", &TdmC::dsPrevPrik, "PP", "CPREPR.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "Datum", "DatumSpl", "Mena", "BaUcet", "KodBanky", "KonSym"},
         {{{"ZZ", "0083", "ZZ0083", "20.1.2025", "22.1.2025", "CZK", "19-2000145399", "0800", "0308"}, rada},
          {{"PK", "0084", "PK0084", "20.1.2025", "22.1.2025", "CZK", "19-2000145399", "0800", "0308"},
           ciziRada},
          {{"PP", "0002", "PP0002", "20.1.2025", "22.1.2025", "CZK", "19-2000145399", "0800", "0308"}}}},
        {{"closing operations", "TfmCUzavOp", &TdmC::dsUzavOp, "UO", "CUZAVOP.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Text", "TypUzavOp", "Sloupec", "Castka"},
         {{{"ZZ", "0085", "ZZ0085", "31.1.2025", "Cizí", "N", "16", "100"}, rada},
          {{"PK", "0086", "PK0086", "31.1.2025", "Pokladny", "N", "16", "100"}, ciziRada},
          {{"UO", "0003", "UO0003", "31.1.2025", "Dobrý", "N", "16", "100"}}}},
    };
    for (const SouborAgendy &p : pripady)
        ImportujRadky(p);
    // Nothing of a refused line is in the books: no document, item or journal row of it, no
    // series of it in the list.
    const QMap<QString, QStringList> stav = Stav();
    for (auto it = stav.cbegin(); it != stav.cend(); ++it)
        for (const QString &radek : it.value())
            for (const char *stopa : {"ZZ", "0071", "0072", "0073", "0074", "0075", "0076", "|77|", "0078",
                                      "0079", "0080", "0081", "0082", "0083", "0084", "0085", "0086"})
                EXPECT_FALSE(radek.contains(QLatin1String(stopa)))
                    << it.key().toStdString() << ": " << radek.toStdString();
    // The good lines' documents are posted.
    EXPECT_EQ(Radky(unit + QStringLiteral("/CDATA/S"), "CDENIK.DB", {"Doklad"})
                  .filter(QRegularExpression(QStringLiteral("^(PK0004|IN0002)$")))
                  .size(),
              2);
}

// The cash documents' and a statement's items exported, opened and saved by a spreadsheet, which
// reads the documents' and the paid documents' numbers as figures ("0002" written "2") and quotes
// only what needs it, one amount changed: with "přepsat" the line changes the document of its
// number stored with the zeros, no document is added and the paid one stays paid, the series' and the
// statement's totals moved by the change alone; with "ponechat" every line keeps its stored document; with
// "vytvořit nový" the lines are new documents numbered as the series numbers them. The totals are what the
// maintenance counts.
TEST_F(CsvRoundTripTest, ASpreadsheetsNumbersWithoutLeadingZerosNameTheirDocuments) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const Agenda pokladna = Agendy().front();
    const Agenda polozky{"bank items", "TfmCBanka", &TdmC::dsBankaP, "BU",
                         "CBANKAP.DB", 1,           &TdmC::dsBanka,  "BU0001"};
    // PK0001 pays PZ0002.
    DoplnC("CPOKL.DB", QStringLiteral("DoklRada;DoklCislo"), {"PK", "0001"},
           {{"DokladS", "PZ0002"}, {"DoklSRada", "PZ"}, {"DoklSCislo", "0002"}});
    SpustUdrzbu();
    const QStringList uhrazeno = Radky(unit + QStringLiteral("/CDATA/S"), "CPZ.DB", {"DokladS", "Uhrazeno"});
    ASSERT_EQ(uhrazeno, (QStringList{"PZ0001|0", "PZ0002|20000"}));
    // The file rewritten as the spreadsheet writes it, the value zmena of the record of the
    // number cislo changed to na.
    const auto tabulkovy = [this](const Agenda &a, const char *cislo, const QString &zmena,
                                  const QString &na) {
        const QString path = unit + QStringLiteral("/%1.csv").arg(QLatin1String(a.soubor));
        Exportuj(a, path);
        ZavriOkna();
        QFile soubor(path);
        EXPECT_TRUE(soubor.open(QIODevice::ReadOnly));
        const QString text = cp1250::decode(soubor.readAll());
        soubor.close();
        // The columns of the document's number and of the paid document's.
        QStringList cisla;
        for (const char *pole : {"DoklCislo", "DoklSCislo"})
            cisla << Zdroj(a)->DataSet()->FieldByName(QLatin1String(pole))->DisplayLabel();
        QStringList zaznamy;
        std::vector<qsizetype> sloupce;
        int zmeneno = 0;
        for (const QStringView zaznam : csv::RozdelZaznamy(text, u';', u'"')) {
            QStringList hodnoty = csv::RozdelRadek(zaznam, u';', u'"');
            if (sloupce.empty()) {
                for (const QString &titulek : cisla) {
                    sloupce.push_back(hodnoty.indexOf(titulek));
                    EXPECT_GE(sloupce.back(), 0) << titulek.toStdString();
                }
            } else if (sloupce.front() >= 0 && sloupce.front() < hodnoty.size()) {
                if (hodnoty[sloupce.front()] == QLatin1String(cislo))
                    for (QString &hodnota : hodnoty)
                        if (hodnota == zmena) {
                            hodnota = na;
                            ++zmeneno;
                        }
                for (const qsizetype sloupec : sloupce)
                    if (sloupec >= 0 && sloupec < hodnoty.size())
                        for (QString &c = hodnoty[sloupec]; c.size() > 1 && c.front() == u'0';)
                            c.remove(0, 1);
            }
            for (QString &hodnota : hodnoty)
                if (hodnota.contains(u';') || hodnota.contains(u'"') || hodnota.contains(u'\n'))
                    hodnota = u'"' + QString(hodnota).replace(u'"', QStringLiteral("\"\"")) + u'"';
            zaznamy << hodnoty.join(u';');
        }
        EXPECT_GT(zmeneno, 0);
        EXPECT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        soubor.write(cp1250::encode(zaznamy.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    };
    const QString slozka = unit + QStringLiteral("/CDATA/S");
    const QString pathPokladny =
        tabulkovy(pokladna, "0002", QStringLiteral("1500,4"), QStringLiteral("1600,4"));
    const QString pathPolozek = tabulkovy(polozky, "0001", QStringLiteral("300"), QStringLiteral("350"));
    ASSERT_FALSE(HasFailure());
    const auto importuj = [this](const Agenda &a, const QString &path,
                                 QRadioButton *Ui::fmImportCSVPruv::*volba,
                                 std::initializer_list<int> odpovedi) {
        QStringList chyby, texty;
        TfmAbsDb *f = Okno(a);
        EXPECT_NE(f, nullptr);
        if (f)
            ImportujSoubor(f, path, volba, odpovedi, chyby, texty);
        ZavriOkna();
        return chyby;
    };
    const auto rada = [this](const char *r) {
        return Radky(unit + QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "Prijem", "Vydej"})
            .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(QLatin1String(r))));
    };
    const QStringList pokladnaPred = Radky(slozka, "CPOKL.DB", {"Doklad", "CastkaVlastni"});
    ASSERT_EQ(pokladnaPred, (QStringList{"PK0001|20000", "PK0002|1500,4", "PK0003|99,5"}));
    const QStringList radaPK = rada("PK"), radaBU = rada("BU");
    {
        SCOPED_TRACE("přepsat");
        EXPECT_EQ(importuj(pokladna, pathPokladny, &Ui::fmImportCSVPruv::rbKVOverwrite, {IDOK}),
                  QStringList());
        EXPECT_EQ(importuj(polozky, pathPolozek, &Ui::fmImportCSVPruv::rbKVOverwrite, {IDOK}), QStringList());
        EXPECT_EQ(Radky(slozka, "CPOKL.DB", {"Doklad", "DoklCislo", "CastkaVlastni"}),
                  (QStringList{"PK0001|0001|20000", "PK0002|0002|1600,4", "PK0003|0003|99,5"}));
        EXPECT_EQ(Radky(slozka, "CBANKAP.DB", {"DoklRada", "DoklCislo", "Klic", "CastkaVlastni"}),
                  (QStringList{"BU|0001|1|350", "BU|0001|2|45", "BU|0002|3|1200", "BU|0002|4|80"}));
        EXPECT_EQ(Radky(slozka, "CBANKA.DB", {"Doklad", "CelkemKredit", "CelkemDebet"}),
                  (QStringList{"BU0001|350|45", "BU0002|80|1200"}));
        EXPECT_EQ(Radky(slozka, "CPZ.DB", {"DokladS", "Uhrazeno"}), uhrazeno);
        const auto posunuta = [](const QStringList &radky, double prijem, double vydej) {
            QStringList r = radky.front().split(u'|');
            r[1] = QString::number(r[1].replace(u',', u'.').toDouble() + prijem).replace(u'.', u',');
            r[2] = QString::number(r[2].replace(u',', u'.').toDouble() + vydej).replace(u'.', u',');
            return QStringList{r.join(u'|')};
        };
        EXPECT_EQ(rada("PK"), posunuta(radaPK, 0, 100));
        EXPECT_EQ(rada("BU"), posunuta(radaBU, 50, 0));
        const QMap<QString, QStringList> pred = Stav();
        SpustUdrzbu();
        const QMap<QString, QStringList> po = Stav();
        for (auto it = pred.cbegin(); it != pred.cend(); ++it)
            EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
    }
    {
        SCOPED_TRACE("ponechat");
        const QStringList chyby = importuj(pokladna, pathPokladny, &Ui::fmImportCSVPruv::rbKVKeepOld, {});
        EXPECT_EQ(chyby.filter(QStringLiteral("- v tabulce již existuje odpovídající záznam.")).size(), 3)
            << chyby.join(u'\n').toStdString();
        EXPECT_EQ(Radky(slozka, "CPOKL.DB", {"Doklad", "CastkaVlastni"}),
                  (QStringList{"PK0001|20000", "PK0002|1600,4", "PK0003|99,5"}));
    }
    {
        SCOPED_TRACE("vytvořit nový");
        // The new copy of PK0001 pays PZ0002 again, which PK0001 paid already: typing it warns.
        const QStringList chyby = importuj(pokladna, pathPokladny, &Ui::fmImportCSVPruv::rbKVCreateNew, {});
        ASSERT_EQ(chyby.size(), 2) << chyby.join(u'\n').toStdString();
        EXPECT_TRUE(chyby[0].startsWith(QStringLiteral("Řádek byl importován \"PK;1;PK0001;PZ0002;")))
            << chyby[0].toStdString();
        EXPECT_EQ(chyby[1],
                  QStringLiteral("- upozornění „Upozornění: uhrazovaný doklad PZ0002 je již uhrazen.“"));
        EXPECT_EQ(Radky(slozka, "CPOKL.DB", {"Doklad", "DoklCislo"}),
                  (QStringList{"PK0001|0001", "PK0002|0002", "PK0003|0003", "PK0004|0004", "PK0005|0005",
                               "PK0006|0006"}));
    }
    {
        SCOPED_TRACE("two documents the number may name");
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
               "Sloupec", "Castka", "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano"},
              {{"PK", "2", "PK2", "6.1.2025", "6.1.2025", "VYD", "V", "02", "7", "1", "1", "7", "Bez nul",
                "A", "N"}});
        const QStringList pred = Radky(slozka, "CPOKL.DB", {"Doklad", "CastkaVlastni"});
        const QStringList chyby = importuj(pokladna, pathPokladny, &Ui::fmImportCSVPruv::rbKVOverwrite, {});
        ASSERT_EQ(chyby.size(), 2) << chyby.join(u'\n').toStdString();
        EXPECT_TRUE(chyby[0].startsWith(QStringLiteral("Řádek nebyl importován \"PK;2;")))
            << chyby[0].toStdString();
        EXPECT_EQ(chyby[1],
                  QStringLiteral("- Číslo dokladu 2 řady PK může označovat doklady PK2, PK0002. Zapište v "
                                 "souboru číslo dokladu celé, i s úvodními nulami."));
        EXPECT_EQ(Radky(slozka, "CPOKL.DB", {"Doklad", "CastkaVlastni"}), pred);
    }
}

// A file of other columns than those proposed, as a user writes it or an older export wrote it,
// is imported as typing gives its records, without the maintenance: a household's cash file
// without "Částka v měně" brings back the amounts and the cash window's balance; statements with
// their sums ("Kredit", "Debet", "Položek") take the sums of their items and move the series'
// totals by them, as their saves do.
TEST_F(CsvRoundTripTest, AFileOfOtherColumnsIsImportedAsTypingGivesItsRecords) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Agenda> agendy = Agendy();
    const std::pair<Agenda, QMap<QString, bool>> pripady[] = {
        {agendy.at(0), {{QStringLiteral("Částka v měně"), false}}},
        {agendy.at(1),
         {{QStringLiteral("Kredit"), true},
          {QStringLiteral("Debet"), true},
          {QStringLiteral("Položek"), true}}}};
    for (const auto &[a, volby] : pripady) {
        SCOPED_TRACE(a.nazev);
        const QMap<QString, QStringList> pred = Stav(&a);
        const double zustatek = ZustatekRadyPokladny(QStringLiteral("PK"));
        const QString path = unit + QStringLiteral("/jine.csv");
        QList<QVariantList> klice;
        {
            TfmAbsDb *f = Okno(a);
            ASSERT_NE(f, nullptr);
            klice = Zobrazene(a);
        }
        Exportuj(a, path, volby);
        Importuj(a, path, klice, false);
        const QMap<QString, QStringList> po = Stav(&a);
        for (auto it = pred.cbegin(); it != pred.cend(); ++it)
            EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(ZustatekRadyPokladny(QStringLiteral("PK")), zustatek);
        ZavriOkna();
        QFile::remove(path);
    }
}

// A unit whose dictionary still titles two fields alike (the partner's town "Místo" beside a
// household's place): the export refuses the two columns, which an import would read into one
// field, names them by their places in the list and writes no file.
TEST_F(CsvRoundTripTest, AnExportRefusesTwoColumnsOfOneTitle) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const Agenda pokladna = Agendy().front();
    TfmAbsDb *f = Okno(pokladna);
    ASSERT_NE(f, nullptr);
    c->taPokladna->FieldByName(QStringLiteral("FirmaMisto"))->SetDisplayLabel(QStringLiteral("Místo"));
    const QString path = unit + QStringLiteral("/mista.csv");
    QStringList texty, ocekavane;
    DialogDriver driver = Soubor(path, [&](QWidget &w) -> std::optional<int> {
        if (auto *wizard = dynamic_cast<TfmExportCSVPruv *>(&w)) {
            QListWidget *seznam = wizard->Controls().lbUdaje;
            QStringList mista;
            for (int row = 0; row < seznam->count(); ++row)
                if (seznam->item(row)->text() == u"Místo" && seznam->item(row)->checkState() == Qt::Checked)
                    mista << QString::number(row + 1);
            EXPECT_EQ(mista.size(), 2) << "both proposed";
            if (mista.size() == 2)
                ocekavane << QStringLiteral("Označené údaje %1. a %2. v seznamu mají stejný název „Místo“, "
                                            "import by je nerozlišil a oba by načetl do prvního z nich. "
                                            "Ponechte označený jen jeden z nich.")
                                 .arg(mista[0], mista[1]);
            ScriptedResponder box{IDOK};
            wizard->bibDalsiClick();
            texty = box.texts();
            return mrCancel;
        }
        return std::nullopt;
    });
    f->RecordCommand(QStringLiteral("miDataExport"));
    EXPECT_EQ(texty, ocekavane);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The series' totals held by another station refuse the save of an item: the import of the
// items stops and takes back what it wrote before, the item and its statement's sums; its box
// names the table by its title, without the engine's words.
TEST_F(CsvRoundTripTest, ARefusedImportOfBankItemsLeavesEveryTableAsItWas) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const Agenda polozky = Agendy().at(2);
    const QString path = unit + QStringLiteral("/polozky.csv");
    QList<QVariantList> klice;
    {
        TfmAbsDb *f = Okno(polozky);
        ASSERT_NE(f, nullptr);
        klice = Zobrazene(polozky);
        ASSERT_EQ(klice.size(), 2) << "the items of the statement BU0002";
        DialogDriver driver = Pruvodce(path);
        f->RecordCommand(QStringLiteral("miDataExport"));
    }
    Vymaz(polozky, klice);
    const QMap<QString, QStringList> pred = Stav();
    QStringList titulky;
    const QStringList casti = ImportPriDrzeneRade(polozky, path, "BU", titulky);
    const QString titulek = GetDataSetCaption(c->taBankaP);
    ASSERT_FALSE(titulek.isEmpty());
    // The first line's save wrote its item and stopped at the series: the box names the line and
    // the station that holds the series.
    ASSERT_EQ(casti.size(), 3) << casti.join(QStringLiteral("\n\n")).toStdString();
    EXPECT_EQ(casti[0],
              QStringLiteral("Import dat nebyl proveden, tabulka %1 zůstala beze změny.").arg(titulek));
    EXPECT_TRUE(casti[1].startsWith(QStringLiteral("Řádek 1 souboru nelze uložit:\nBU;")))
        << casti[1].toStdString();
    EXPECT_EQ(casti[2], QStringLiteral("Důvod: Dokladové řady: Záznam uzamčen uživatelem Karel."));
    EXPECT_EQ(titulky, QStringList{titulek});
    const QMap<QString, QStringList> po = Stav();
    for (auto it = pred.cbegin(); it != pred.cend(); ++it)
        EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
}

// A later line's failed save takes back what the lines before it wrote: of a double-entry unit's
// cash file, the first document is saved and posted, the second one's series is held by another
// station. The import stops at the second line naming the holder, and every row of every table
// of the unit's documents and journal and of its registers (the series' totals, the chart's
// turnovers) is as before the import.
TEST_F(CsvRoundTripTest, ALaterFailedSaveTakesBackTheDocumentsPostedBeforeIt) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    const Agenda pokladna = Agendy(QStringLiteral("P")).front();
    const QString path = ExportujAVymaz(pokladna, "pokladna.csv");
    ASSERT_FALSE(HasFailure());
    // A second document like the first in a cash series of its own.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
         {"Rada", "Agenda", "PristiCislo", "Mena", "Ucet"}, {{"PQ", "P", "0001", "CZK", "211000"}});
    l->taDoklRady->Refresh();
    {
        QFile soubor(path);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        QByteArray obsah = soubor.readAll();
        soubor.close();
        const qsizetype prvni = obsah.indexOf("\nPK;0001;PK0001;");
        const qsizetype druhy = obsah.indexOf("\nPK;0002;PK0002;");
        ASSERT_GT(prvni, 0);
        ASSERT_GT(druhy, prvni);
        QByteArray radek = obsah.mid(prvni, druhy - prvni);
        radek.replace("\nPK;0001;PK0001;", "\nPQ;0001;PQ0001;");
        obsah.insert(druhy, radek);
        ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        soubor.write(obsah);
    }
    const auto stav = [this] {
        QMap<QString, QStringList> tabulky = RadkyTabulek(QStringLiteral("/CDATA/S"));
        tabulky.insert(RadkyTabulek(QStringLiteral("/LDATA/S")));
        return tabulky;
    };
    const QMap<QString, QStringList> pred = stav();
    QStringList titulky;
    const QStringList casti = ImportPriDrzeneRade(pokladna, path, "PQ", titulky);
    ASSERT_EQ(casti.size(), 3) << casti.join(QStringLiteral("\n\n")).toStdString();
    EXPECT_EQ(casti[0], QStringLiteral("Import dat nebyl proveden, tabulka %1 zůstala beze změny.")
                            .arg(GetDataSetCaption(c->taPokladna)));
    EXPECT_TRUE(casti[1].startsWith(QStringLiteral("Řádek 2 souboru nelze uložit:\nPQ;0001;PQ0001;")))
        << casti[1].toStdString();
    EXPECT_EQ(casti[2], QStringLiteral("Důvod: Dokladové řady: Záznam uzamčen uživatelem Karel."));
    const QMap<QString, QStringList> po = stav();
    EXPECT_EQ(po.keys(), pred.keys());
    for (auto it = pred.cbegin(); it != pred.cend(); ++it)
        EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
}

// A document whose account the chart lacks, which its typed save refuses, is refused alone with
// the check's reason; the documents before and after it are imported and posted.
TEST_F(CsvRoundTripTest, ADocumentOfAnAccountTheChartLacksIsRefusedAlone) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    const Agenda pokladna = Agendy(QStringLiteral("P")).front();
    const QString path = ExportujAVymaz(pokladna, "pokladna.csv");
    ASSERT_FALSE(HasFailure());
    // PK0002 debits an account the chart does not have.
    QFile soubor(path);
    ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
    QByteArray obsah = soubor.readAll();
    soubor.close();
    const qsizetype radek = obsah.indexOf("PK0002");
    const qsizetype ucet = obsah.indexOf("311000", radek);
    ASSERT_GT(radek, obsah.indexOf("PK0001"));
    ASSERT_GT(ucet, radek);
    obsah.replace(ucet, 6, "999999");
    ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
    soubor.write(obsah);
    soubor.close();
    QStringList chyby;
    {
        TfmAbsDb *f = Okno(pokladna);
        ASSERT_NE(f, nullptr);
        DialogDriver driver = Soubor(path, [&](QWidget &w) -> std::optional<int> {
            if (dynamic_cast<TfmShowRTF *>(&w))
                return mrOk;
            if (auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w)) {
                wizard->bibDalsiClick();
                chyby = wizard->Chyby();
                return wizard->ModalResult();
            }
            return std::nullopt;
        });
        ScriptedResponder udrzba{IDNO};
        f->RecordCommand(QStringLiteral("miDataImport"));
    }
    ASSERT_EQ(chyby.size(), 2) << chyby.join(u'\n').toStdString();
    EXPECT_TRUE(chyby[0].startsWith(QStringLiteral("Řádek nebyl importován \"PK;0002;PK0002;")) &&
                chyby[0].contains(QStringLiteral("999999")))
        << chyby[0].toStdString();
    EXPECT_EQ(chyby[1],
              QStringLiteral("- Účet 999999 není v účtovém rozvrhu. Opravte účet nebo jej doplňte do "
                             "účtového rozvrhu."));
    const QString slozka = unit + QStringLiteral("/CDATA/S");
    EXPECT_EQ(Radky(slozka, "CPOKL.DB", {"Doklad", "Uctovano"}), (QStringList{"PK0001|A", "PK0003|A"}));
    QStringList zauctovane = Radky(slozka, "CDENIK.DB", {"Doklad"}).filter(QStringLiteral("PK"));
    zauctovane.removeDuplicates();
    EXPECT_EQ(zauctovane, (QStringList{"PK0001", "PK0003"}));
}

// Every imported record needs the rights its typed insert or change needs, in every agenda: the
// right of its own agenda, "own" read from the stored record's author (a table without one holds
// only other users' records), and for a cash or bank item the right to change its document, which
// a typed item's lock of it needs. A line the user may not save is refused alone, naming the right
// as the typed refusal does, and changes nothing; the lines he may save are stored.
TEST_F(CsvRoundTripTest, EveryImportedLineNeedsTheRightsOfItsTypedSave) {
    Jednotka(QStringLiteral("J"));
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, qint32> entity{{"cash", EntitaPokladna},
                                               {"cash items", EntitaPokladna},
                                               {"bank statements", EntitaBankovniVypisy},
                                               {"bank items", EntitaBankovniVypisy},
                                               {"planned payments", EntitaPohledavkyAZavazky},
                                               {"payment orders", EntitaPrikazyKUhrade},
                                               {"payment order items", EntitaPrikazyKUhrade},
                                               {"internal documents", EntitaInterniDoklady},
                                               {"journal", EntitaDenik},
                                               {"kinds (register)", EntitaDruhyUctovani},
                                               {"closing operations", EntitaUzaverkoveOperace}};
    std::vector<Agenda> agendy = Agendy(QStringLiteral("J"));
    // A single-entry unit's money journal has fixed columns that no right lets a user change.
    std::erase_if(agendy, [](const Agenda &a) { return a.zdrojL == &TdmL::dsSloupce; });
    ASSERT_EQ(agendy.size(), entity.size());
    const qint32 ja = SystemApp().BoUser().ID();
    // Every stored record of the agendas' tables written by the author.
    const auto autor = [&](qint32 uid) {
        for (const Agenda &a : agendy)
            Autor(a.zdroj ? QStringLiteral("/CDATA/S") : QStringLiteral("/LDATA/S"), a.soubor, uid);
    };
    const auto prava = [](qint32 entita, std::initializer_list<qint32> udelena) {
        for (qint32 pravo : {RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, entita,
                                          std::find(udelena.begin(), udelena.end(), pravo) != udelena.end(),
                                          pravo);
    };
    const QString nove = QStringLiteral("zápis nových");
    const QString vlastni = QStringLiteral("zápis a změna vlastních");
    const QString vsech = QStringLiteral("zápis a změna všech");
    // The rights held on the agenda, whether the stored records are the user's own, whether the
    // file's records are new (the stored ones deleted) or overwrite them, and the right a line is
    // refused for (empty: stored); the same in a table without authors; and the right a cash or
    // bank item its own rights let pass is refused for by its document.
    const struct Pripad {
        const char *nazev;
        std::initializer_list<qint32> prava;
        bool vlastniZaznamy;
        bool nove;
        QString odmitnuto, bezAutora, polozka;
    } pripady[] = {
        {"own records changed with the right to enter new ones only",
         {RightRead, RightInsert},
         true,
         false,
         vlastni,
         vsech,
         {}},
        {"another user's records changed with the right to change own ones",
         {RightRead, RightInsert, RightEditOwn},
         false,
         false,
         vsech,
         vsech,
         {}},
        {"own records changed with the right to change own ones",
         {RightRead, RightInsert, RightEditOwn},
         true,
         false,
         {},
         vsech,
         {}},
        {"new records without the right to enter them", {RightRead}, true, true, nove, nove, {}},
        {"new records into another user's documents with the right to enter new ones",
         {RightRead, RightInsert},
         false,
         true,
         {},
         {},
         vsech},
    };
    for (const Agenda &a : agendy) {
        const qint32 entita = entity.at(a.nazev);
        const QString path = unit + QStringLiteral("/%1.csv").arg(QLatin1String(a.soubor));
        QList<QVariantList> klice;
        ExportujZobrazene(a, path, klice);
        ASSERT_FALSE(HasFatalFailure());
        ZavriOkna();
        // The stored rows, and the keys of them (a register's turnovers only the maintenance
        // counts again for new rows).
        const QString tabulka = QString::fromLatin1(a.soubor).toUpper();
        const auto radky = [&] {
            return RadkyTabulek(a.zdroj ? QStringLiteral("/CDATA/S") : QStringLiteral("/LDATA/S"))
                .value(tabulka);
        };
        const auto ulozene = [&] {
            TTable t;
            t.SetDatabaseName(Slozka(a));
            t.SetTableName(QLatin1String(a.soubor));
            t.Open();
            std::vector<TField *> pole;
            GetPrimaryKeyFields(&t, pole);
            QStringList vysledek;
            for (t.First(); !t.Eof(); t.Next()) {
                QStringList hodnoty;
                for (TField *field : pole)
                    hodnoty << field->AsString();
                vysledek << hodnoty.join(u'|');
            }
            return vysledek;
        };
        const QStringList pred = radky();
        const QStringList predKlice = ulozene();
        const bool autori = Zdroj(a)->DataSet()->FindField(QStringLiteral("UID")) != nullptr;
        const bool podDokladem = a.zdroj == &TdmC::dsPokladnaSD || a.zdroj == &TdmC::dsBankaP;
        for (const Pripad &k : pripady) {
            SCOPED_TRACE(std::string(a.nazev) + ": " + k.nazev);
            autor(k.vlastniZaznamy ? ja : ja + 1);
            if (k.nove)
                Vymaz(a, klice);
            for (const Agenda &b : agendy)
                if (TDataSet *d = Zdroj(b)->DataSet(); d->Active())
                    d->Refresh();
            const QStringList bez = radky();
            QString pravo = autori ? k.odmitnuto : k.bezAutora;
            if (pravo.isEmpty() && podDokladem)
                pravo = k.polozka;
            prava(entita, k.prava);
            QStringList chyby, texty;
            TfmAbsDb *f = Okno(a);
            ASSERT_NE(f, nullptr);
            // A new order due in the past, as typing it, is listed with its warning.
            ImportujSoubor(f, path,
                           k.nove ? &Ui::fmImportCSVPruv::rbKVKeepOld : &Ui::fmImportCSVPruv::rbKVOverwrite,
                           {}, chyby, texty, false, true);
            ZavriOkna();
            prava(entita, {RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull});
            if (pravo.isEmpty()) {
                EXPECT_EQ(chyby.filter(QStringLiteral("Řádek nebyl importován")), QStringList());
                if (k.nove) {
                    EXPECT_EQ(ulozene(), predKlice);
                } else {
                    EXPECT_EQ(radky(), pred);
                }
                continue;
            }
            OdmitnutoProPravo(chyby, klice.size(), pravo, entita);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(radky(), bez);
            // The records back for the next case.
            if (k.nove) {
                f = Okno(a);
                ASSERT_NE(f, nullptr);
                ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVKeepOld, {}, chyby, texty, false, true);
                ZavriOkna();
                ASSERT_EQ(ulozene(), predKlice);
            }
        }
    }
}

// A journal row from a file without its day of the accounting event (a journal row has no date of
// issue to give it) is refused alone by the check of a typed row; the next line is stored.
TEST_F(CsvRoundTripTest, AJournalLineWithoutItsDayIsRefusedAlone) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    ImportujRadky(
        {{"journal", "TfmCDenik", &TdmC::dsDenik, "", "CDENIK.DB"},
         {"DoklRada", "DoklCislo", "Doklad", "Klic", "Poradi", "KdyUcPripad", "Text", "UcetMD", "UcetD",
          "Celkem", "SmerPlatby"},
         {{{"IN", "0007", "IN0007", "0", "0", "", "Bez dne", "311000", "602000", "10", "P"},
           "- Nezadaná hodnota údaje Datum. Údaj musí obsahovat nějakou hodnotu, zadejte ji."},
          {{"IN", "0008", "IN0008", "0", "0", "15.1.2025", "S dnem", "311000", "602000", "10", "P"}}}});
}

// The journal's rows a user writes need the journal's rights as every record's typed save does,
// whatever the path: a row changed or deleted in its window, a split row, a file over the stored
// rows ("přepsat") or beside them ("vytvořit nový"). A new row needs "zápis nových", a change of
// another user's row "zápis a změna všech" (of the user's own "zápis a změna vlastních"), a delete
// "bez omezení"; a refusal names the right before any question of the window and changes nothing.
// A household's journal takes no row by hand at all, typed or from a file, whatever the rights.
// A document's posting writes its rows under the document's rights alone: a cash document saved
// by a user without any right on the journal is posted.
class CsvJournalRightsTest : public CsvRoundTripTest, public testing::WithParamInterface<const char *> {
protected:
    // The journal's rows: the fields of its key, the text and the amount.
    QStringList Denik() {
        return Radky(unit + QStringLiteral("/CDATA/S"), "CDENIK.DB",
                     {"DoklRada", "DoklCislo", "Klic", "Poradi", "Text", "Celkem"});
    }
    // The journal positioned on the main row of the document's first line.
    void NaRadek(const char *doklad) {
        TFTable *d = c->taDenik;
        d->Refresh();
        for (d->First(); !d->Eof(); d->Next())
            if (d->FieldByName(QStringLiteral("Doklad"))->AsString() == QLatin1String(doklad) &&
                d->FieldByName(QStringLiteral("Poradi"))->AsInteger() == 0)
                return;
        ADD_FAILURE() << doklad << ": no main row in the journal";
    }
};

TEST_P(CsvJournalRightsTest, EveryWriteOfTheJournalNeedsTheJournalsRights) {
    const QString kind = QLatin1String(GetParam());
    Jednotka(kind);
    ASSERT_FALSE(HasFatalFailure());
    const bool domacnost = kind == u"H";
    const Agenda denik{"journal", "TfmCDenik", &TdmC::dsDenik, "", "CDENIK.DB"};
    const Agenda pokladna = Agendy().front();
    const qint32 ja = SystemApp().BoUser().ID();
    const auto prava = [](std::initializer_list<qint32> udelena) {
        for (qint32 pravo : {RightLevelNone, RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaDenik,
                                          std::find(udelena.begin(), udelena.end(), pravo) != udelena.end(),
                                          pravo);
    };
    const auto odmitnuti = [](const char *pravo) {
        return QStringLiteral("Nemáte přístupové oprávnění\n'%1' pro Deník.").arg(QString::fromUtf8(pravo));
    };
    const QString nove = odmitnuti("zápis nových"), vsech = odmitnuti("zápis a změna všech"),
                  mazat = odmitnuti("bez omezení");
    const QString nepovoleno = QStringLiteral(
        "Změny do peněžního deníku nejsou povoleny, Záznam můžete změňit v prvotní evidenci (hotovost, "
        "banka), kterou otevřete funkcí F7 Prvotní doklad nebo poklepáním na záznam v tabulce.");

    // A cash document saved in its window with the journal's window open posts its row.
    prava({});
    ASSERT_NE(Okno(denik), nullptr);
    {
        TfmAbsDb *f = Okno(pokladna);
        ASSERT_NE(f, nullptr);
        TDataSet *d = c->taPokladna;
        ASSERT_TRUE(d->Locate(QStringLiteral("Doklad"), QStringLiteral("PK0001")));
        TOdpovedi boxy(IDYES);
        d->Edit();
        d->FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("Výplata únor"));
        d->Post();
        EXPECT_EQ(boxy.texty, QStringList());
        EXPECT_EQ(DmCTest::Hodnota(QStringLiteral("/CDATA/S"), "CDENIK.DB", QStringLiteral("Doklad"),
                                   QStringLiteral("PK0001"), "Text"),
                  QVariant(QStringLiteral("Výplata únor")));
    }
    ZavriOkna();

    // The ways of a write, and for each case of rights the right a write is refused for (empty:
    // done). The rows are another user's but in one case.
    enum Cesta { Zmena, Smazani, Rozuctovani, Prepsat, VytvoritNovy, Cest };
    const char *const cesty[Cest] = {"typed change", "delete", "split row", "import přepsat",
                                     "import vytvořit nový"};
    const struct Pripad {
        const char *nazev;
        std::initializer_list<qint32> prava;
        bool vlastni;
        QString odmitnuto[Cest];
    } pripady[] = {
        {"no right", {}, false, {vsech, mazat, nove, vsech, nove}},
        {"read", {RightRead}, false, {vsech, mazat, nove, vsech, nove}},
        {"enter new", {RightInsert}, false, {vsech, mazat, {}, vsech, {}}},
        {"change own, another user's rows", {RightEditOwn}, false, {vsech, mazat, {}, vsech, {}}},
        {"change own, the user's rows", {RightEditOwn}, true, {{}, mazat, {}, {}, {}}},
        {"change all", {RightEditAll}, false, {{}, mazat, {}, {}, {}}},
        {"delete", {RightFull}, false, {{}, {}, {}, {}, {}}},
    };
    int n = 0;
    for (const Pripad &k : pripady) {
        for (int cesta = 0; cesta < Cest; ++cesta) {
            // A household's window offers no split row.
            if (domacnost && cesta == Rozuctovani)
                continue;
            SCOPED_TRACE(std::string(k.nazev) + ", " + cesty[cesta]);
            QString ocekavano = k.odmitnuto[cesta];
            if (domacnost && ocekavano.isEmpty())
                ocekavano = nepovoleno;
            prava({RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull});
            Autor(QStringLiteral("/CDATA/S"), "CDENIK.DB", k.vlastni ? ja : ja + 1);
            const QString text = QStringLiteral("Změna %1").arg(++n);
            TfmAbsDb *f = Okno(denik);
            ASSERT_NE(f, nullptr);
            // The row written: the main row of the first cash document's line, for a delete a bank
            // statement's.
            NaRadek(cesta == Smazani ? "BU0002" : "PK0001");
            ASSERT_FALSE(HasFatalFailure());
            TFTable *d = c->taDenik;
            const QVariantList klic{d->FieldByName(QStringLiteral("DoklRada"))->AsVariant(),
                                    d->FieldByName(QStringLiteral("DoklCislo"))->AsVariant(),
                                    d->FieldByName(QStringLiteral("Klic"))->AsVariant(),
                                    d->FieldByName(QStringLiteral("Poradi"))->AsVariant()};
            // The file: the row as the user keeps it, with the new text.
            const std::vector<const char *> pole{
                "DoklRada", "DoklCislo",  "Doklad",  "Klic",   "Poradi", "KdyUcPripad", "Agenda",
                "Druh",     "SmerPlatby", "Sloupec", "UcetMD", "UcetD",  "Celkem",      "Text"};
            std::vector<QByteArray> hodnoty;
            for (const char *name : pole) {
                TField *field = d->FieldByName(QLatin1String(name));
                hodnoty.push_back((name == std::string_view("Text") ? text
                                   : field->DataType() == ftDateTime
                                       ? FormatDateTime(QStringLiteral("d.m.yyyy"), field->AsDateTime())
                                       : field->AsString())
                                      .toUtf8());
            }
            std::vector<const char *> zaznam;
            for (const QByteArray &hodnota : hodnoty)
                zaznam.push_back(hodnota.constData());
            const QString path = CsvJednotkaTest::Soubor(d, pole, {zaznam});
            const QStringList pred = Denik();
            prava(k.prava);
            QStringList texty, chyby;
            if (cesta == Prepsat || cesta == VytvoritNovy) {
                // No box but the report that the import was done, when a line is stored: the window's
                // question whether to change the posting alone is the line's own answer.
                ImportujSoubor(f, path,
                               cesta == Prepsat ? &Ui::fmImportCSVPruv::rbKVOverwrite
                                                : &Ui::fmImportCSVPruv::rbKVCreateNew,
                               ocekavano.isEmpty() ? std::initializer_list<int>{IDOK}
                                                   : std::initializer_list<int>{},
                               chyby, texty);
            } else {
                TOdpovedi boxy(IDYES);
                try {
                    if (cesta == Zmena) {
                        d->Edit();
                        d->FieldByName(QStringLiteral("Text"))->SetAsString(text);
                        d->Post();
                    } else if (cesta == Smazani) {
                        d->Delete();
                    } else {
                        const QString md = d->FieldByName(QStringLiteral("UcetMD"))->AsString();
                        const QString dal = d->FieldByName(QStringLiteral("UcetD"))->AsString();
                        static_cast<TfmCDenik *>(f)->Rozuctovani();
                        d->FieldByName(QStringLiteral("UcetMD"))->SetAsString(md);
                        d->FieldByName(QStringLiteral("UcetD"))->SetAsString(dal);
                        d->FieldByName(QStringLiteral("Text"))->SetAsString(text);
                        d->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(1);
                        d->Post();
                    }
                } catch (const EAbort &) {
                }
                if (d->State() != dsBrowse)
                    d->Cancel();
                texty = boxy.texty;
            }
            ZavriOkna();
            prava({RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull});
            const QStringList po = Denik();
            if (!ocekavano.isEmpty()) {
                if (cesta == Prepsat || cesta == VytvoritNovy) {
                    ASSERT_EQ(chyby.size(), 2) << chyby.join(u'\n').toStdString();
                    EXPECT_EQ(chyby[1], QStringLiteral("- ") + ocekavano);
                } else {
                    EXPECT_EQ(texty, QStringList{ocekavano});
                }
                EXPECT_EQ(po, pred);
                continue;
            }
            EXPECT_EQ(chyby, QStringList());
            const QString radek =
                QStringList{klic[0].toString(), klic[1].toString(), klic[2].toString(), klic[3].toString()}
                    .join(u'|');
            if (cesta == Smazani) {
                EXPECT_EQ(po.size(), pred.size() - 1);
                EXPECT_TRUE(po.filter(radek + u'|').isEmpty()) << radek.toStdString();
            } else if (cesta == Zmena || cesta == Prepsat) {
                EXPECT_EQ(po.size(), pred.size());
                EXPECT_EQ(po.filter(radek + u'|' + text).size(), 1) << po.join(u'\n').toStdString();
            } else {
                // A new row of the text.
                EXPECT_EQ(po.size(), pred.size() + 1);
                EXPECT_EQ(po.filter(u'|' + text + u'|').size(), 1) << po.join(u'\n').toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Units, CsvJournalRightsTest, testing::Values("H", "J", "P"),
                         [](const testing::TestParamInfo<const char *> &kind) {
                             return std::string(kind.param);
                         });

// A number beyond what its field holds, in any amount column of a double-entry unit's cash file
// overwriting a document, refuses that line alone with the words typing it shows, the value named;
// the file's other line is stored, and the books are what the maintenance recounts from them.
TEST_F(CsvRoundTripTest, ANumberBeyondItsFieldIsRefusedAlone) {
    Jednotka(QStringLiteral("P"));
    ASSERT_FALSE(HasFatalFailure());
    const Agenda pokladna = Agendy(QStringLiteral("P")).front();
    const QString path = unit + QStringLiteral("/pokladna.csv");
    Exportuj(pokladna, path);
    ZavriOkna();
    const QList<QStringList> zaznamy = ZaznamySouboru(path);
    ASSERT_GE(zaznamy.size(), 3);
    const QStringList &zahlavi = zaznamy[0];
    const int textDokladu =
        zahlavi.indexOf(c->taPokladna->FieldByName(QStringLiteral("Text"))->DisplayLabel());
    ASSERT_GE(textDokladu, 0);
    int castek = 0, pokus = 0;
    for (int sloupec = 0; sloupec < zahlavi.size(); ++sloupec) {
        const TField *pole = nullptr;
        for (const TField *field : c->taPokladna->Fields())
            if (field->DisplayLabel() == zahlavi[sloupec] && field->FieldKind() == fkData &&
                (field->DataType() == ftFloat || field->DataType() == ftCurrency))
                pole = field;
        if (!pole)
            continue;
        ++castek;
        for (const char *mimo : {"1e308", "99999999999999999999", "-1E16"}) {
            SCOPED_TRACE(
                QStringLiteral("%1 = %2").arg(pole->DisplayLabel(), QLatin1String(mimo)).toStdString());
            QStringList prvni = zaznamy[1];
            QStringList druhy = zaznamy[2];
            prvni[sloupec] = QLatin1String(mimo);
            druhy[textDokladu] = QStringLiteral("Nákup %1").arg(++pokus);
            ASSERT_TRUE(ZapisZaznamy(path, {zahlavi, prvni, druhy}));
            TfmAbsDb *f = Okno(pokladna);
            ASSERT_NE(f, nullptr);
            QStringList chyby, texty;
            ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty);
            ZavriOkna();
            ASSERT_EQ(chyby.size(), 2) << chyby.join(u'\n').toStdString();
            EXPECT_TRUE(chyby[0].startsWith(QStringLiteral("Řádek nebyl importován \"PK;0001;PK0001;")))
                << chyby[0].toStdString();
            EXPECT_EQ(chyby[1],
                      QStringLiteral("- chyba: Číslo %1 je mimo rozsah údaje '%2', údaj pojme nejvýše 15 "
                                     "číslic před desetinnou čárkou.")
                          .arg(QLatin1String(mimo), pole->DisplayLabel()));
            EXPECT_TRUE(Radky(Slozka(pokladna), "CPOKL.DB", {"Text"}).contains(druhy[textDokladu]));
        }
    }
    EXPECT_GE(castek, 5);
    const QMap<QString, QStringList> pred = Stav();
    SpustUdrzbu();
    const QMap<QString, QStringList> po = Stav();
    for (auto it = pred.cbegin(); it != pred.cend(); ++it)
        EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
}

class CsvSpreadsheetRoundTripTest : public CsvRoundTripTest,
                                    public testing::WithParamInterface<const char *> {};

// A household's money journal, which takes no row written by hand, imported back with "přepsat"
// exactly as its window exported it: no line is refused and nothing changes. A line of the file
// that changes its row's text is refused alone, in the words a typed change is refused with.
TEST_F(CsvRoundTripTest, AHouseholdsJournalTakesItsOwnExportBackUnchanged) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    const Agenda denik{"journal", "TfmCDenik", &TdmC::dsDenik, "", "CDENIK.DB"};
    const QString path = unit + QStringLiteral("/denik.csv");
    Exportuj(denik, path);
    ZavriOkna();
    const QMap<QString, QStringList> pred = Stav();
    const auto importuj = [&] {
        TfmAbsDb *f = Okno(denik);
        EXPECT_NE(f, nullptr);
        QStringList chyby, texty;
        if (f)
            ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty, false, true);
        ZavriOkna();
        const QMap<QString, QStringList> po = Stav();
        for (auto it = pred.cbegin(); it != pred.cend(); ++it)
            EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
        return chyby;
    };
    EXPECT_EQ(importuj(), QStringList());

    const QStringList radky = RadkySouboru(path);
    ASSERT_GE(radky.size(), 3);
    QList<QStringList> zaznamy = ZaznamySouboru(path);
    const int text = zaznamy[0].indexOf(c->taDenik->FieldByName(QStringLiteral("Text"))->DisplayLabel());
    ASSERT_GE(text, 0);
    zaznamy[1][text] = QStringLiteral("Jiný text");
    ASSERT_TRUE(ZapisZaznamy(path, zaznamy));
    EXPECT_EQ(
        importuj(),
        (QStringList{QStringLiteral("Řádek nebyl importován \"%1\"").arg(RadkySouboru(path)[1]),
                     QStringLiteral("- Změny do peněžního deníku nejsou povoleny, Záznam můžete změňit v "
                                    "prvotní evidenci (hotovost, banka), kterou otevřete funkcí F7 "
                                    "Prvotní doklad nebo poklepáním na záznam v tabulce.")}));
}

// A cash document's one-time partner, whose postcode alone is changed in the cash desk's export
// saved by a spreadsheet, keeps the town the line gives where the municipalities' list knows no
// town of the new postcode, and takes the list's town where it knows one: as its twin document
// ends typed (the postcode typed, and the town typed back where typing emptied it).
TEST_F(CsvRoundTripTest, AOneTimePartnersChangedPostcodeKeepsTheTownTheLineGives) {
    Jednotka(QStringLiteral("H"));
    ASSERT_FALSE(HasFatalFailure());
    Obec("60200", "Brno");
    DoplnC("CPOKL.DB", QStringLiteral("DoklRada;DoklCislo"), {"PK", "0002"},
           {{"FirmaNazev", "Zeta \"obchod\""},
            {"FirmaUlice", "Dlouhá 5"},
            {"FirmaMisto", "Praha"},
            {"FirmaPSC", "11000"}});
    if (c->taPokladna->Active())
        c->taPokladna->Refresh();
    const Agenda pokladna = Agendy().front();
    const struct { const char *psc, *misto; } pripady[] = {{"14000", "Praha"}, {"60200", "Brno"}};
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.psc);
        const QString path = unit + QStringLiteral("/pokladna.csv");
        Exportuj(pokladna, path);
        ZavriOkna();
        ASSERT_TRUE(UlozJakoTabulka(path));
        const QList<QStringList> zaznamy = ZaznamySouboru(path);
        ASSERT_GE(zaznamy.size(), 2);
        const QStringList &zahlavi = zaznamy[0];
        const auto sloupec = [&](const char *pole) {
            return zahlavi.indexOf(c->taPokladna->FieldByName(QLatin1String(pole))->DisplayLabel());
        };
        QList<QStringList> soubor{zahlavi};
        for (const QStringList &z : zaznamy)
            if (z.value(sloupec("Doklad")) == u"PK0001")
                soubor << z;
        ASSERT_EQ(soubor.size(), 2);
        soubor[1][sloupec("FirmaPSC")] = QLatin1String(p.psc);
        ASSERT_TRUE(ZapisZaznamy(path, soubor));
        {
            TfmAbsDb *f = Okno(pokladna);
            ASSERT_NE(f, nullptr);
            QStringList chyby, texty;
            ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVOverwrite, {}, chyby, texty, false, true);
            EXPECT_EQ(chyby, QStringList());
            ZavriOkna();
        }
        {
            TfmAbsDb *f = Okno(pokladna);
            ASSERT_NE(f, nullptr);
            TDataSet *d = c->taPokladna;
            ASSERT_TRUE(d->Locate(QStringLiteral("Doklad"), QStringLiteral("PK0002")));
            TOdpovedi boxy(IDYES);
            d->Edit();
            d->FieldByName(QStringLiteral("FirmaPSC"))->SetText(QLatin1String(p.psc));
            if (TField *misto = d->FieldByName(QStringLiteral("FirmaMisto")); misto->AsString().isEmpty())
                misto->SetText(QStringLiteral("Praha"));
            d->Post();
            EXPECT_EQ(boxy.texty, QStringList());
            ZavriOkna();
        }
        const QStringList adresy =
            Radky(unit + QStringLiteral("/CDATA/S"), "CPOKL.DB", {"Doklad", "FirmaPSC", "FirmaMisto"});
        for (const char *doklad : {"PK0001", "PK0002"})
            EXPECT_TRUE(adresy.contains(
                QStringLiteral("%1|%2|%3")
                    .arg(QLatin1String(doklad), QLatin1String(p.psc), QString::fromUtf8(p.misto))))
                << adresy.join(u' ').toStdString();
    }
}

// Every agenda's export opened and saved by a spreadsheet (codes and numbers without their
// leading zeros, thousands apart, minimal quoting) and imported back unchanged with "přepsat",
// without the maintenance: no line is refused or noted, and no table of the unit changes, also
// where a user typed the cash desk's next number short since (its documents are numbered wider).
TEST_P(CsvSpreadsheetRoundTripTest, AnUnchangedFileChangesNothing) {
    const QString kind = QLatin1String(GetParam());
    Jednotka(kind);
    ASSERT_FALSE(HasFatalFailure());
    Zapis("LDOKLADY.DB", {{"Rada", "PK"}, {"PristiCislo", "4"}});
    l->taDoklRady->Refresh();
    // A household's money journal too, which takes no row changed by hand.
    std::vector<Agenda> agendy = Agendy(kind);
    if (kind == u"H")
        agendy.push_back({"journal", "TfmCDenik", &TdmC::dsDenik, "", "CDENIK.DB"});
    for (const Agenda &a : agendy) {
        if (std::string_view(a.okno) == "TfmLSloupce" && TdmL::JePodvojne())
            continue;
        SCOPED_TRACE(a.nazev);
        const QMap<QString, QStringList> pred = Stav(&a);
        EXPECT_EQ(PrepisPresTabulku([&] { return Okno(a); },
                                    unit + QStringLiteral("/%1.csv").arg(QLatin1String(a.soubor))),
                  QStringList());
        const QMap<QString, QStringList> po = Stav(&a);
        for (auto it = pred.cbegin(); it != pred.cend(); ++it)
            EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Units, CsvSpreadsheetRoundTripTest, testing::Values("H", "J", "P"),
                         [](const testing::TestParamInfo<const char *> &kind) {
                             return std::string(kind.param);
                         });

} // namespace
