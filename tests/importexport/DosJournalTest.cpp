// The money journal of a DOS posting batch and its distribution, read through module C's import
// step as the batch import runs it: the rows become documents of their series' agendas, numbered
// after the journal, with direction, kind, column and posting state after the rows' accounts;
// the distribution appends journal rows to the documents of the same run.

#include "tests/importexport/DosBatchFixture.h"

#include "lib/MarkedRows.h"
#include "platform/db/TDataLink.h"

#include <QtCore/QThread>

namespace {

TEST_F(DosJournalTest, MoneyJournalRowsBecomeDocumentsOfTheirAgendas) {
    RowsC(QStringLiteral("CDENIK.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"ID", "0041", "ID0041"}});
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "TypDokladu", "SmerPlatby", "UcetMD"},
          {{"FP", "0009", "FP0009", "F", "P", "?"}, {"FP", "0009-b", "FP0009-b", "F", "P", "?"}});
    Davka({
        {"PO0007", "", "211000", "602000", 1210, 210},           // income by the series' account
        {"PO0008", "FP0009", "504000", "211000", 500, 0, "", 1}, // expense, settles FP0009
        {"BV0003", "", "221000", "311000", 300},                 // two rows of one statement:
        {"BV0003", "", "321000", "221000", 200},                 // two statements
        {"ID0001", "", "504000", "321000", 100},                 // after ID0041 of the journal
        {"ID0002", "", "504000", "321000", 101},                 //
        {"ID0003", "", "504000", "321000", 102, 0, "PT"},        // the kind's credit account
        {"FP0009", "", "311000", "602000", 1000},                // edits FP0009
        {"FP0009", "", "311000", "343000", 50},                  // edits FP0009-b
        {"FP0010", "", "504000", "321000", 70},                  // a new receivable
        {"XX0001", "", "504000", "321000", 1},                   // no series
        {"PO0021", "FP0009", "504000", "321000", 9},             // direction of FP0009
    });
    c->LinkBankaP(); // as a window of the statements has it
    const auto [denik, rozuctovani] = Import();
    EXPECT_TRUE(denik.Dokoncena);
    EXPECT_EQ(denik.Preneseno, 11);
    EXPECT_EQ(denik.Nepreneseno, 1);
    EXPECT_EQ(denik.Chyb, 0);

    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad", "Castka", "CastkaVlastni", "SmerPlatby", "Druh", "Sloupec",
                                 "Uctovano", "ZpracovatDPH", "DPHz", "ZaklDPHz", "VarSym", "ParZnak",
                                 "DokladS", "TypDokladuS", "KdyVystaveno", "Poznamka", "ZpusobUctovani"}),
              (QStringList{"PO0001|1210|1210|P|P||A|True|210|1000||PZ1|||5.3.2024|pozn.(PO0007)|A",
                           "PO0002|500|500|V|V||R|False||||FP0009|FP0009|F|5.3.2024|pozn.(PO0008)|A",
                           "PO0003|9|9|P|||A|False||||FP0009|FP0009|F|5.3.2024|pozn.(PO0021)|A"}));
    EXPECT_EQ(Radky("CBANKA.DB", {"Doklad", "KdyVystaveno", "ZaznamPS"}),
              (QStringList{"BV0001|5.3.2024|False", "BV0002|5.3.2024|False"}));
    EXPECT_EQ(Radky("CBANKAP.DB", {"DoklRada", "DoklCislo", "Klic", "Castka", "CastkaVlastni", "SmerPlatby"}),
              (QStringList{"BV|0001|3|300|300|P", "BV|0002|4|200|200|V"}));
    EXPECT_EQ(Radky("CINTDOKL.DB", {"Doklad", "Castka", "SmerPlatby", "Druh", "Sloupec"}),
              (QStringList{"ID0042|100|||", "ID0043|101|||", "ID0044|102|V|PT|"}));
    // The new receivable is numbered after FP0009 of the receivables and the two rows before it.
    EXPECT_EQ(Radky("CPZ.DB", {"DokladS", "UcetMD", "UcetD", "Uctovano", "ZpusobUctovani", "SmerPlatby",
                               "Druh", "Celkem", "ParZnak", "Agenda"}),
              (QStringList{"FP0009|311000|602000|R|A|P|P|0||", "FP0009-b|311000|343000|R|A|P|P|0||",
                           "FP0012|504000|321000|R|A|V|V|70|FP0012|PZ"}));
    EXPECT_EQ(c->taPokladna->MarkedRows()->Count(), 3); // the user sees what the import brought
    EXPECT_TRUE(
        Log().startsWith(QStringLiteral("Import peněžního deníku\r\n"
                                        "Doklad XX0001 nemá v dokladových řadách odpovídající řadu.\r\n"
                                        "přeneseno záznamů: 11\r\nnepřeneseno: 1\r\n")))
        << Log().toStdString();
    // The bank items follow their statement again.
    EXPECT_EQ(c->taBankaP->MasterSource(), c->dsBanka);
    EXPECT_EQ(c->taBankaP->MasterFields(), QStringLiteral("DoklRada;DoklCislo"));
}

// Each distribution record appends a journal row to the document of its money-journal row of
// the same run; a single-entry unit takes no row of a receivable, a household none, and both
// still count them; a record without its row is an error.
TEST_F(DosJournalTest, DistributionAppendsJournalRowsToTheDocumentsOfTheRun) {
    struct Case {
        const char *typ;
        QStringList radky; // CDENIK.DB after the import
    };
    const QString po =
        QStringLiteral("PO|0001|PO0001|0|1|||5.3.2024|P|PO0001|504000|211000|700|0|S2|V2|rozp.(PO0007)");
    const QString fp =
        QStringLiteral("FP|0001|FP0001|0|2|||5.3.2024|PZ|FP0001|311000|602000|300|0|S2|V2|rozp.(FP0011)");
    const Case cases[] = {{"P", {fp, po}}, {"J", {po}}, {"H", {}}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.typ);
        typ = QLatin1String(k.typ);
        // A fresh journal and fresh documents for each kind of unit.
        for (TFTable *t : {c->taDenik, c->taPokladna, c->taPZ}) {
            TTable smaz;
            smaz.SetDatabaseName(t->DatabaseName());
            smaz.SetTableName(t->TableName());
            smaz.Open();
            for (smaz.First(); !smaz.Eof();)
                smaz.Delete();
        }
        Davka({{"PO0007", "", "211000", "602000", 1000, 0, "", 1, 1},
               {"FP0011", "", "311000", "602000", 300, 0, "", 1, 2}},
              {{1, "504000", "211000", 700}, {2, "311000", "602000", 300}, {9, "504000", "211000", 1}});
        const auto [denik, rozuctovani] = Import();
        EXPECT_EQ(denik.Preneseno, 2);
        EXPECT_TRUE(rozuctovani.Dokoncena);
        EXPECT_EQ(rozuctovani.Preneseno, 2);
        EXPECT_EQ(rozuctovani.Nepreneseno, 1);
        EXPECT_EQ(rozuctovani.Chyb, 1);
        EXPECT_EQ(Radky("CDENIK.DB", {"DoklRada", "DoklCislo", "Doklad", "Klic", "Poradi", "DoklSRada",
                                      "DokladS", "KdyUcPripad", "Agenda", "ParZnak", "UcetMD", "UcetD",
                                      "Celkem", "DPH", "Stredisko", "Vykon", "Poznamka"}),
                  k.radky);
    }
    EXPECT_TRUE(Log().contains(QStringLiteral("Import rozúčtování\r\n"))) << Log().toStdString();
    EXPECT_TRUE(Log().endsWith(QStringLiteral("přeneseno záznamů: 2\r\nchyb: 1\r\nnepřeneseno: 1\r\n\r\n")))
        << Log().toStdString();
}

// The distribution is matched only against the journal of its own run: a journal that could not
// be read leaves nothing to match, even after an earlier run.
TEST_F(DosJournalTest, DistributionWithoutItsJournalMatchesNothing) {
    Davka({{"PO0007", "", "211000", "602000", 1000, 0, "", 1, 1}}, {{1, "504000", "211000", 700}});
    EXPECT_EQ(Import().second.Preneseno, 1);
    QFile::remove(data1 + QStringLiteral("/DAVDEN.000"));
    const auto [denik, rozuctovani] = Import();
    EXPECT_FALSE(denik.Otevrena);
    EXPECT_EQ(rozuctovani.Preneseno, 0);
    EXPECT_EQ(rozuctovani.Chyb, 1);
    EXPECT_EQ(Radky("CDENIK.DB", {"Doklad"}), QStringList{"PO0001"});
}

// A blank currency differs from the unit's, so the document amount is the foreign one; without a
// foreign amount the row is one of the unit's currency and keeps its amount. Either row carries
// the unit's currency.
TEST_F(DosJournalTest, BlankCurrencyWithoutForeignAmountKeepsTheAmountInCrowns) {
    Davka({{"PO0007", "", "211000", "602000", 1000, 0, "", 0, 1, "", 0},
           {"PO0008", "", "211000", "602000", 1000, 0, "", 0, 2, "", 40},
           {"PO0009", "", "211000", "602000", 1000, 0, "", 0, 3, "EUR", 40}});
    EXPECT_EQ(Import().first.Preneseno, 3);
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad", "Castka", "CastkaVlastni"}),
              (QStringList{"PO0001|1000|1000", "PO0002|40|1000", "PO0003|40|1000"}));
}

// A run of the whole import after the DOS program, as the user meets it: the window (answered
// by the test once its thread has ended, or stopped after a record of DAVPZ), the boxes, and the
// batch files that are left in the batch folder or were moved aside. A file goes only once all
// its records are in the unit; nothing written stays; a partly written one goes aside.
TEST_F(DosJournalTest, TheBatchIsNeverLost) {
    PropojInstalaci();

    int stornoPo = 0;         // Storno at this record of DAVPZ; 0: none
    std::array<bool, 3> faze; // the phases marked done
    QString vysledek;
    const DialogService::Handler predtim = DialogService::setHandler(ObsluhaOkna(
        [&](TfmPrgsImpDavky &okno) {
            Ui::fmPrgsImpDavky &ui = okno.Controls();
            // The window is updated within the report of a record: the stop comes before the next.
            QObject::connect(ui.pbRecNo, &QProgressBar::valueChanged, &okno, [&](int n) {
                if (stornoPo && n >= stornoPo && !okno.Zastaveno() &&
                    ui.laTable->text().endsWith("DAVPZ.000"))
                    okno.btStornoClick();
            });
        },
        faze, vysledek));
    const auto obnov = qScopeGuard([&] {
        DialogService::setHandler(predtim);
        SetOlderModuleLink(nullptr);
    });

    const double brezen = TDateTime::encodeDate(2024, 3, 5);
    const QByteArray pz = Zaznam(Pohledavka{"FAV1", "", brezen, 0, "", "P", "CZK", 100, 0, 0, 0});
    const QByteArray pzBezRady = Zaznam(Pohledavka{"XYZ7", "", brezen, 0, "", "P", "CZK", 5, 0, 0, 0});
    const RadekDeniku den{"PO0007", "", "211000", "602000", 1000, 0, "", 1, 1};
    const RadekDeniku denBezRady{"XX0001", "", "211000", "602000", 1000, 0, "", 1, 2};
    const Rozuctovani den1{1, "504000", "211000", 1000};
    const Rozuctovani den1BezRadku{2, "504000", "211000", 1000};
    const QStringList vse{"DAVPZ.000",  "DAVPZ.t00",  "DAVPZ.x00",   "DAVDEN.000",
                          "DAVDEN.t00", "DAVDEN.x00", "DAVDEN1.000", "DAVDEN1.x00"};
    struct Case {
        const char *popis;
        QList<QByteArray> pohledavky; // DAVPZ records; empty: no DAVPZ files
        QList<RadekDeniku> denik;     // DAVDEN records; empty: no DAVDEN files
        QList<Rozuctovani> rozuctovani;
        int stornoPo;
        bool bezPopisuDeniku; // DAVDEN's description removed from the metadata
        QStringList boxy;     // the beginnings of the boxes' texts, in order
        QStringList zustava;  // files left; "Neprenesene/" for the folder of the run
    };
    const Case cases[] = {
        {"all imported", {pz, pz}, {den}, {den1}, 0, false, {}, {}},
        {"one DAVPZ record without a series",
         {pz, pzBezRady},
         {den},
         {den1},
         0,
         false,
         {"DAVPZ: soubory byly přesunuty do složky Neprenesene"},
         {"Neprenesene/DAVPZ.000", "Neprenesene/DAVPZ.t00", "Neprenesene/DAVPZ.x00"}},
        {"Storno in phase 1 after some records",
         {pz, pz, pz},
         {den},
         {den1},
         1,
         false,
         {"DAVPZ: soubory byly přesunuty do složky Neprenesene"},
         {"DAVDEN.000", "DAVDEN.t00", "DAVDEN.x00", "DAVDEN1.000", "DAVDEN1.x00", "Neprenesene/DAVPZ.000",
          "Neprenesene/DAVPZ.t00", "Neprenesene/DAVPZ.x00"}},
        {"DAVDEN refused",
         {pz},
         {den},
         {den1},
         0,
         true,
         {"Chyba při převodu dat z DAVDEN.000.\nChybí popis struktury v metadatech.",
          "DAVDEN: soubory zůstaly ve složce dávky, tabulka nebyla načtena: Chybí popis struktury v "
          "metadatech.\nDAVDEN1: soubory zůstaly ve složce dávky spolu s dávkou DAVDEN."},
         {"DAVDEN.000", "DAVDEN.t00", "DAVDEN.x00", "DAVDEN1.000", "DAVDEN1.x00"}},
        {"DAVDEN partly",
         {pz},
         {den, denBezRady},
         {den1, den1BezRadku},
         0,
         false,
         {"DAVDEN: soubory byly přesunuty do složky Neprenesene"},
         {"Neprenesene/DAVDEN.000", "Neprenesene/DAVDEN.t00", "Neprenesene/DAVDEN.x00",
          "Neprenesene/DAVDEN1.000", "Neprenesene/DAVDEN1.x00"}},
        {"only DAVDEN.000", {}, {den}, {}, 0, false, {}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.popis);
        QDir(data1).removeRecursively();
        QDir().mkpath(data1);
        if (!k.pohledavky.isEmpty()) {
            Zapis(data1 + QStringLiteral("/DAVPZ.000"), Soubor(k.pohledavky, 189));
            Zapis(data1 + QStringLiteral("/DAVPZ.t00"), "x");
            Zapis(data1 + QStringLiteral("/DAVPZ.x00"), "x");
        }
        if (!k.denik.isEmpty()) {
            QList<QByteArray> zaznamy, rozpis;
            for (const RadekDeniku &r : k.denik)
                zaznamy << ZaznamDeniku(r);
            for (const Rozuctovani &r : k.rozuctovani)
                rozpis << ZaznamRozuctovani(r);
            Zapis(data1 + QStringLiteral("/DAVDEN.000"), Soubor(zaznamy, 228));
            Zapis(data1 + QStringLiteral("/DAVDEN.t00"), "x");
            Zapis(data1 + QStringLiteral("/DAVDEN.x00"), "x");
            if (!rozpis.isEmpty()) {
                Zapis(data1 + QStringLiteral("/DAVDEN1.000"), Soubor(rozpis, 63));
                Zapis(data1 + QStringLiteral("/DAVDEN1.x00"), "x");
            }
        }
        if (k.bezPopisuDeniku) {
            ASSERT_TRUE(g->taIeTables->FindKey({QStringLiteral("Varnel8"), QStringLiteral("DAVDEN")}));
            g->taIeTables->Delete();
        }
        stornoPo = k.stornoPo;
        faze = {};
        const qsizetype pred = m_boxes.texts().size();
        for (qsizetype i = 0; i < k.boxy.size(); ++i)
            m_boxes.push(IDOK);
        ImportDavkyPoSpusteni();
        const QStringList boxy = m_boxes.texts().mid(pred);
        ASSERT_EQ(boxy.size(), k.boxy.size()) << boxy.join(" | ").toStdString();
        for (qsizetype i = 0; i < boxy.size(); ++i)
            EXPECT_TRUE(boxy[i].startsWith(k.boxy[i])) << boxy[i].toStdString();
        // Every phase runs, also over a batch of the journal alone; a stop ends them.
        EXPECT_EQ(faze, (std::array<bool, 3>{true, !k.stornoPo, !k.stornoPo}));
        QStringList zustava;
        QDirIterator it(data1, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            zustava << QDir(data1).relativeFilePath(it.next()).replace(
                QRegularExpression("^Neprenesene/[^/]+/"), QStringLiteral("Neprenesene/"));
        zustava.sort();
        EXPECT_EQ(zustava, k.zustava);
        if (k.bezPopisuDeniku)
            PopisTabulky(*g, "Varnel8", "DAVDEN", true);
    }
    // Once the batch has gone, a second run finds none.
    QDir(data1).removeRecursively();
    QDir().mkpath(data1);
    for (const QString &f : vse.mid(0, 3))
        Zapis(data1 + u'/' + f, f.endsWith(".000") ? Soubor({pz}, 189) : QByteArray("x"));
    ImportDavkyPoSpusteni();
    EXPECT_EQ(QDir(data1).entryList(QDir::Files), QStringList());
    m_boxes.push(IDOK);
    ImportDavkyPoSpusteni();
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Firma Alfa neobsahuje dávku pro připojení.\nData nebyla převedena."));
}

// Every data event a window's control bound to the source would get, and whether it came on the
// application's thread.
class ZaznamUdalosti : public TDataLink {
public:
    explicit ZaznamUdalosti(TDataSource *zdroj) { SetDataSource(zdroj); }
    int udalosti = 0;
    int mimoAplikaci = 0;

protected:
    void ActiveChanged() override { Zapis(); }
    void EditingChanged() override { Zapis(); }
    void DataSetChanged() override { Zapis(); }
    void DataSetScrolled(int) override { Zapis(); }
    void RecordChanged(TField *) override { Zapis(); }

private:
    void Zapis() {
        ++udalosti;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++mimoAplikaci;
    }
};

// A batch of version 6 (found through the installation's catalog) run as the user meets it: its
// rows reach the chart of accounts and the receivables that the windows are bound to, and every
// data event of those windows' sources comes on the application's thread.
TEST_F(DosJournalTest, TheBatchWritesTheWindowsTablesOnTheApplicationsThread) {
    Zapis(instalace + QStringLiteral("/S.CAT"),
          Soubor({Katalog("UCTO", "GROZVRH", "01", "GROZVRH.001"),
                  Katalog("UCTO", "GDOKLADY", "01", "GDOKLADY.001"),
                  Katalog("UCTO", "DAVPZ", "01", "DAVPZ.000"), Katalog("UCTO", "DAVDEN", "01", "DAVDEN.000"),
                  Katalog("UCTO", "DAVDEN1", "01", "DAVDEN1.000")},
                 107));
    PopisTabulky(*g, "Varnel6", "GROZVRH", true);
    PopisTabulky(*g, "Varnel6", "GDOKLADY", false);
    for (const PoleKelm &p : kRozvrh)
        PopisPole(*g, "Varnel6", p);
    // The batch's layouts; version 6 names the foreign amount differently. No journal this time.
    const auto popis = [&](const char *tabulka, auto &&pole) {
        PopisTabulky(*g, "Varnel6", tabulka, true);
        for (PoleKelm p : pole) {
            if (QByteArray(p.nazev) == "VCizíMěně")
                p.nazev = "ČástkaVCizí";
            PopisPole(*g, "Varnel6", p);
        }
    };
    popis("DAVPZ", kPohledavky);
    popis("DAVDEN", kDenik);
    popis("DAVDEN1", kRozuctovani);
    Zapis(data1 + QStringLiteral("/GROZVRH.001"),
          Soubor({Ucet(0, "343000", "DPH", "P", 0, 0, 0, 0, 0, 1), Ucet(0, "518000",
                                                                        "Slu\xA7"
                                                                        "by",
                                                                        "N", 0, 0, 0, 0, 0, 1)},
                 64));
    Zapis(data1 + QStringLiteral("/GDOKLADY.001"), Soubor({Text("FP", 5)}, 5));
    const double brezen = TDateTime::encodeDate(2024, 3, 5);
    Zapis(data1 + QStringLiteral("/DAVPZ.000"),
          Soubor({Zaznam(Pohledavka{"FP0031", "", brezen, 0, "", "P", "CZK", 100, 0, 0, 0}),
                  Zaznam(Pohledavka{"FP0032", "", brezen, 0, "", "P", "CZK", 250, 0, 0, 0})},
                 189));

    ZaznamUdalosti rozvrh(l->dsRozvrh);
    ZaznamUdalosti pohledavky(c->dsPZ);
    std::array<bool, 3> faze{};
    QString vysledek;
    const DialogService::Handler predtim =
        DialogService::setHandler(ObsluhaOkna([](TfmPrgsImpDavky &) {}, faze, vysledek));
    const auto obnov = qScopeGuard([&] { DialogService::setHandler(predtim); });
    const qsizetype boxy = m_boxes.texts().size();
    TVysledekDavky souhrn;
    SpustImportDavky(TZdrojDavky{instalace, 6, data1, data1, instalace}, QDateTime::currentDateTime(),
                     souhrn);

    EXPECT_EQ(m_boxes.texts().mid(boxy), QStringList());
    EXPECT_EQ(vysledek, QStringLiteral("Dávka byla přenesena"));
    EXPECT_EQ(faze, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(souhrn.PZ.Preneseno, 2);
    QStringList ucty;
    {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LROZVRH.DB"));
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            ucty << t.FieldByName(QStringLiteral("Ucet"))->AsString();
    }
    EXPECT_TRUE(ucty.contains("343000") && ucty.contains("518000")) << ucty.join(u' ').toStdString();
    EXPECT_EQ(Radky("CPZ.DB", {"DokladS", "Celkem"}), (QStringList{"FP0001|100", "FP0002|250"}));
    EXPECT_GT(rozvrh.udalosti, 0);
    EXPECT_GT(pohledavky.udalosti, 0);
    EXPECT_EQ(rozvrh.mimoAplikaci, 0);
    EXPECT_EQ(pohledavky.mimoAplikaci, 0);
}

// A statement series whose last header has no journal rows goes on after that header; a record
// that fails is cancelled, written to the protocol with its error, and the next goes on.
TEST_F(DosJournalTest, StatementsFollowTheLastHeaderAndAFailingRecordIsCancelled) {
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"BV", "0001", "BV0001"}});
    DavkaDen({{"BV0003", "", "221000", "311000", 300}});
    const auto [banka, nic] = Import();
    EXPECT_EQ(banka.Preneseno, 1);
    EXPECT_EQ(banka.Chyb, 0);
    EXPECT_EQ(Radky("CBANKA.DB", {"Doklad"}), (QStringList{"BV0001", "BV0002"}));
    EXPECT_EQ(Radky("CBANKAP.DB", {"DoklRada", "DoklCislo", "Klic", "Castka"}), QStringList{"BV|0002|1|300"});

    // Without RozúčVět in the description every record that needs it fails.
    ASSERT_TRUE(g->taIeTables->FindKey({QStringLiteral("Varnel8"), QStringLiteral("DAVDEN")}));
    for (g->taIeFields->First();
         !g->taIeFields->Eof() && g->taIeFields->FieldByName("Field")->AsString() != u"RozúčVět";)
        g->taIeFields->Next();
    ASSERT_FALSE(g->taIeFields->Eof());
    g->taIeFields->Delete();
    QFile::remove(GetLogFile());
    DavkaDen({{"PO0007", "", "211000", "602000", 1000}, {"PO0008", "", "211000", "602000", 1000}});
    const auto [denik, rozuctovani] = Import();
    EXPECT_TRUE(denik.Dokoncena);
    EXPECT_EQ(denik.Preneseno, 0);
    EXPECT_EQ(denik.Chyb, 2);
    EXPECT_EQ(denik.Nepreneseno, 2);
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad"}), QStringList());
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
    EXPECT_TRUE(Log().startsWith(
        QStringLiteral("Import peněžního deníku\r\nPO0007 Platba\r\n  chyba: Nebyly nalezeny "
                       "definice údajů pro ")))
        << Log().toStdString();
}

} // namespace
