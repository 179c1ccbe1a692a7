#pragma once
// The fixture of the DOS posting-batch tests that run module C's import steps and the whole
// import: an open double-entry unit with the series PO (cash), BV (bank) and FP (receivables),
// a chart, a posting kind and a partner; the layouts of the money journal and its distribution
// of version 8 in the metadata; the batch files written byte by byte; the installation the unit
// is linked to, and the batch window answered by the test.

#include "tests/accounting/DmCFixture.h"
#include "tests/importexport/KelmFiles.h"

#include "forms/OlderModules.h"
#include "importexport/FormPrgsImpDavky.h"
#include "importexport/ImportExportProviders.h"
#include "importexport/ImportKelm.h"
#include "platform/core/Cp1250.h"
#include "system/CreateTables.h"
#include "system/FolderLayout.h"

#include "ui_FormPrgsImpDavky.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>

#include <functional>

namespace {

using namespace kelm;

// The money journal of version 8: a deletion mark, then the fields (228 bytes).
const PoleKelm kDenik[] = {
    {"DAVDEN", 1, "D", "Datum", 0, 0, 0},       {"DAVDEN", 7, "A", "Doklad1", 10, 0, 0},
    {"DAVDEN", 17, "A", "Doklad2", 10, 0, 0},   {"DAVDEN", 27, "A", "Symboly", 20, 0, 0},
    {"DAVDEN", 47, "A", "PárZn", 10, 0, 0},     {"DAVDEN", 57, "A", "Text", 30, 0, 0},
    {"DAVDEN", 87, "A", "Druh", 5, 0, 0},       {"DAVDEN", 92, "A", "Firma", 5, 0, 0},
    {"DAVDEN", 97, "A", "Středisko", 5, 0, 0},  {"DAVDEN", 102, "A", "Výkon", 5, 0, 0},
    {"DAVDEN", 107, "A", "Zakázka", 5, 0, 0},   {"DAVDEN", 112, "A", "Pozn", 20, 0, 0},
    {"DAVDEN", 132, "A", "ÚčetMD", 6, 0, 0},    {"DAVDEN", 138, "A", "ÚčetD", 6, 0, 0},
    {"DAVDEN", 144, "F", "Celkem", 0, 11, 2},   {"DAVDEN", 150, "D", "DatumDPH", 0, 0, 0},
    {"DAVDEN", 156, "F", "DPHz", 0, 11, 2},     {"DAVDEN", 162, "F", "DPHs", 0, 11, 2},
    {"DAVDEN", 168, "A", "Kdo_Edit", 8, 0, 0},  {"DAVDEN", 176, "D", "Kdy_Edit", 0, 0, 0},
    {"DAVDEN", 182, "A", "TypDPH", 5, 0, 0},    {"DAVDEN", 187, "F", "ZáklDPHz", 0, 11, 2},
    {"DAVDEN", 193, "F", "ZáklDPHs", 0, 11, 2}, {"DAVDEN", 199, "F", "BezDaně", 0, 11, 2},
    {"DAVDEN", 205, "F", "Kurz", 0, 5, 3},      {"DAVDEN", 209, "A", "Měna", 3, 0, 0},
    {"DAVDEN", 212, "D", "Kdy_Poř", 0, 0, 0},   {"DAVDEN", 218, "F", "Pořadí", 0, 5, 0},
    {"DAVDEN", 221, "B", "RozúčVět", 0, 0, 0},  {"DAVDEN", 222, "F", "VCizíMěně", 0, 11, 2},
};

// The distribution (63 bytes).
const PoleKelm kRozuctovani[] = {
    {"DAVDEN1", 1, "A", "Středisko", 5, 0, 0}, {"DAVDEN1", 6, "A", "Výkon", 5, 0, 0},
    {"DAVDEN1", 11, "A", "Zakázka", 5, 0, 0},  {"DAVDEN1", 16, "A", "Pozn", 20, 0, 0},
    {"DAVDEN1", 36, "A", "ÚčetMD", 6, 0, 0},   {"DAVDEN1", 42, "A", "ÚčetD", 6, 0, 0},
    {"DAVDEN1", 48, "F", "Částka", 0, 11, 2},  {"DAVDEN1", 54, "D", "Kdy_poř", 0, 0, 0},
    {"DAVDEN1", 60, "F", "Pořadí", 0, 5, 0},
};

const double kDen = TDateTime::encodeDate(2024, 3, 5);

struct RadekDeniku {
    const char *doklad1;
    const char *doklad2 = "";
    const char *md = "";
    const char *d = "";
    double celkem = 0;
    double dph = 0; // with VAT: dated the day of the row, base 1000
    const char *druh = "";
    char rozuctovano = 0;
    int poradi = 0;
    const char *mena = "CZK";
    double cizi = 0;
    const char *symboly = "";
};

QByteArray ZaznamDeniku(const RadekDeniku &r) {
    return QByteArray(1, '\0') + Datum(kDen) + Text(r.doklad1, 10) + Text(r.doklad2, 10) +
           Text(r.symboly, 20) + Text("PZ1", 10) + Text("Platba", 30) + Text(r.druh, 5) + Text("", 5) +
           Text("S1", 5) + Text("", 5) + Text("", 5) + Text("pozn.", 20) + Text(r.md, 6) + Text(r.d, 6) +
           Fixed(r.celkem, 2, 6) + (r.dph ? Datum(kDen) : QByteArray(6, '\0')) + Fixed(r.dph, 2, 6) +
           Fixed(0, 2, 6) + Text("JAN", 8) + Datum(kDen + 0.75) + Text(r.dph ? "19" : "", 5) +
           Fixed(r.dph ? 1000 : 0, 2, 6) + Fixed(0, 2, 6) + Fixed(0, 2, 6) + Fixed(1, 3, 4) +
           Text(r.mena, 3) + Datum(kDen) + Fixed(r.poradi, 0, 3) + char(r.rozuctovano) + Fixed(r.cizi, 2, 6);
}

struct Rozuctovani {
    int poradi;
    const char *md, *d;
    double castka;
};

QByteArray ZaznamRozuctovani(const Rozuctovani &r) {
    return QByteArray(1, '\0') + Text("S2", 5) + Text("V2", 5) + Text("", 5) + Text("rozp.", 20) +
           Text(r.md, 6) + Text(r.d, 6) + Fixed(r.castka, 2, 6) + Datum(kDen) + Fixed(r.poradi, 0, 3);
}

// The installation the unit is linked to: its program folder and the unit's name.
class DosOdkaz : public IOlderModuleLink {
public:
    explicit DosOdkaz(QString slozka) : m_slozka(std::move(slozka)) {}
    QString DosProgramFolder() override { return m_slozka; }
    bool JeNapojenoNaDos() override { return true; }
    QString UnitName() override { return QStringLiteral("Alfa"); }
    void ImportBatches() override { ImportDavkyPoSpusteni(); }

private:
    QString m_slozka;
};

// The batch window as the tests' dialog hook gets it: pred sees it before its run, which goes
// until OK is enabled; then the phases marked done and the result line.
DialogService::Handler ObsluhaOkna(std::function<void(TfmPrgsImpDavky &)> pred, std::array<bool, 3> &faze,
                                   QString &vysledek) {
    return [pred = std::move(pred), &faze, &vysledek](QWidget &w) {
        auto *okno = qobject_cast<TfmPrgsImpDavky *>(&w);
        if (!okno) {
            ADD_FAILURE() << "unexpected window " << w.objectName().toStdString();
            return 0;
        }
        Ui::fmPrgsImpDavky &ui = okno->Controls();
        pred(*okno);
        QDeadlineTimer limit(20000);
        while (!ui.btOK->isEnabled() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(ui.btOK->isEnabled());
        faze = {!ui.imDR->isHidden(), !ui.imPZ->isHidden(), !ui.imUD->isHidden()};
        vysledek = ui.laTable->text();
        return 1;
    };
}

class DosJournalTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateMissingInstalledTables(TableLevel::GL, Param().GetGDataLDir());
        CreateMissingInstalledTables(TableLevel::GS, Param().GetGDataSDir());
        ASSERT_TRUE(g->OtevriIETabulky());
        PopisTabulky(*g, "Varnel8", "DAVDEN", true);
        for (const PoleKelm &p : kDenik)
            PopisPole(*g, "Varnel8", p);
        PopisTabulky(*g, "Varnel8", "DAVDEN1", true);
        for (const PoleKelm &p : kRozuctovani)
            PopisPole(*g, "Varnel8", p);
        instalace = Root(QStringLiteral("dos"));
        data1 = Root(QStringLiteral("dos/FIRMA1"));
        QDir().mkpath(data1);
        QDir().mkpath(GetWrkDir());
        SetLogFile(QStringLiteral("LogImport.txt"));
        QFile::remove(GetLogFile());
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Ucet"},
             {{"PO", "P", "211000"}, {"BV", "B", "221000"}, {"FP", "PZ", "311000"}});
        l->taDoklRady->Refresh();
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "TypUctu"},
             {{"211000", "A"},
              {"221000", "A"},
              {"311000", "A"},
              {"321000", "P"},
              {"504000", "N"},
              {"602000", "V"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "Sloupec", "UcetMD", "UcetD"},
             {{"PT", "10", "504000", "321000"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"}, {{"ABC", "Alfa"}});
        l->taRozvrh->Open();
        RegisterImportExportProviders(); // as the program registers its import at start-up
    }
    void TearDown() override {
        ClearLogFile();
        RegisterImportTabulekProvider(nullptr);
        DmCTest::TearDown();
    }
    void Davka(std::initializer_list<RadekDeniku> radky,
               std::initializer_list<Rozuctovani> rozuctovani = {}) {
        QList<QByteArray> zaznamy;
        for (const RadekDeniku &r : radky)
            zaznamy << ZaznamDeniku(r);
        Zapis(data1 + QStringLiteral("/DAVDEN.000"), Soubor(zaznamy, 228));
        QList<QByteArray> rozpis;
        for (const Rozuctovani &r : rozuctovani)
            rozpis << ZaznamRozuctovani(r);
        Zapis(data1 + QStringLiteral("/DAVDEN1.000"), Soubor(rozpis, 63));
    }
    void DavkaDen(std::initializer_list<RadekDeniku> radky) { Davka(radky); }
    // The unit linked to a DOS installation of version 8 in `instalace` with its data folder
    // FIRMA1 (data1), and the layouts of the batch's series and receivables.
    void PropojInstalaci() {
        Zapis(instalace + QStringLiteral("/v.rdb"), "x");
        Zapis(instalace + QStringLiteral("/varnel0.trg"), QByteArray(516, 'x')); // version 8
        Zapis(instalace + QStringLiteral("/S.CAT"), Soubor({}, 107));
        SetFirma("VarnelDosDataDir", QStringLiteral("FIRMA1"));
        SetOlderModuleLink(std::make_unique<DosOdkaz>(instalace));
        PopisTabulky(*g, "Varnel8", "DAVDR", true);
        PopisPole(*g, "Varnel8", {"DAVDR", 1, "A", "Rada", 5, 0, 0});
        PopisTabulky(*g, "Varnel8", "DAVPZ", true);
        for (const PoleKelm &p : kPohledavky)
            PopisPole(*g, "Varnel8", p);
    }
    std::pair<TImportSouhrn, TImportSouhrn> Import() {
        return c->ImportDAVDEN(instalace, 8, {}, {data1, {}});
    }
    // The rows of a table of the unit's module C, the fields joined by "|".
    QStringList Radky(const char *soubor, std::initializer_list<const char *> pole) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        QStringList radky;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList hodnoty;
            for (const char *nazev : pole)
                hodnoty << t.FieldByName(QLatin1String(nazev))->AsString();
            radky << hodnoty.join(u'|');
        }
        return radky;
    }
    QString Log() const {
        QFile file(GetLogFile());
        return file.open(QIODevice::ReadOnly) ? cp1250::decode(file.readAll()) : QString();
    }

    QString instalace, data1;
};

} // namespace
