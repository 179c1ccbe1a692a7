// The maintenance run against what the saves kept: a double-entry unit and a household with
// bank statements paying receivables (one statement in euros, one of the opening kind), an
// internal document, a posted receivable and payment orders, all saved through the rules and then changed,
// moved, renamed and deleted. Whatever the totals held before, a run with or without re-posting
// leaves every total, paid amount, letter, work-list row and journal row as the saves kept them.

#include "BankFixture.h"
#include "MaintenanceItem.h"

#include "system/GlobalLookups.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>

namespace {

// Names a table by its folder under the unit, its file and the columns to compare. The order of
// the columns is the order in the text rows of Obsah, and the tests match those texts by their
// beginning or by position, so a column put in the middle shifts their expectations.
struct Tabulka {
    const char *slozka, *soubor;
    std::vector<const char *> pole;
};

// What the saves keep and the run rebuilds.
const std::vector<Tabulka> &Soucty() {
    // The same list drives both the snapshot and the damage. A column added here is compared at
    // once, and is also overwritten when it is a float in a table that Poskod treats generally.
    static const std::vector<Tabulka> soucty{
        {"/LDATA/S", "LDOKLADY.DB", {"Rada", "PS", "Prijem", "Vydej"}},
        {"/LDATA/S", "LROZVRH.DB", {"Ucet", "PSMD", "PSD", "ObratMD", "ObratD"}},
        {"/LDATA/S", "LSLOUPCE.DB", {"Sloupec", "Obrat"}},
        {"/LDATA/S", "LDRUHY.DB", {"Druh", "Obrat"}},
        {"/CDATA/S",
         "CPZ.DB",
         {"DokladS", "Uhrazeno", "UhrazVlastni", "StavUhrad", "Uctovano", "DatumPoslUhrady"}},
        {"/CDATA/S", "CPZZ.DB", {"DoklSRada", "DoklSCislo", "SmerPlatby", "Mena"}},
        {"/CDATA/S", "CBANKA.DB", {"Doklad", "PocetPolozek", "CelkemKredit", "CelkemDebet", "ZaznamPS"}},
        {"/CDATA/S", "CBANKAP.DB", {"DoklRada", "DoklCislo", "Klic", "Uctovano"}},
        {"/CDATA/S", "CPREPR.DB", {"Doklad", "PocetPolozek", "Celkem"}},
        {"/CDATA/S", "CINTDOKL.DB", {"Doklad", "Uctovano"}},
        {"/CDATA/S", "CPOKL.DB", {"Doklad", "Castka", "CastkaVlastni", "SlozenyDokl", "Uctovano"}},
        {"/CDATA/S",
         "CDENIK.DB",
         {"DoklRada", "DoklCislo", "Klic", "Poradi", "Agenda", "UcetMD", "UcetD", "Sloupec", "Celkem",
          "Mesic", "Rok", "Uhrada"}}};
    return soucty;
}

// Runs each test for the unit types given at the instantiation below. Ulozeni saves data through
// the rules, Obsah takes a text picture of it, Poskod spoils the totals, and the maintenance run
// has to bring the picture back. The saves thus serve as the expected result, and no total is
// computed a second time in the test.
class MaintenanceOracleTest : public BankTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        BankTest::SetUp();
        if (HasFatalFailure())
            return;
        RowsL("LSLOUPCE.DB", {"Sloupec", "Nazev"}, {{"01", "Příjmy"}, {"02", "Výdaje"}});
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "UcetMD", "UcetD"},
              {{"ZAP", "Zápočet", "P", "01", "321100", "311100"}});
        // The unit type comes from the test parameter and is set before the variant texts are
        // loaded, because section captions are later compared with those texts.
        typ = QString::fromLatin1(GetParam());
        l->NactiTextyVarianty();
        // One statement and one receivable are in euros.
        SetFirma("PouzitCiziMeny", true);
        // Internal documents and receivables as well.
        RowsL("LROZVRH.DB", {"Ucet", "Nazev"}, {{"211", "Pokladna"}, {"211100", "Pokladna Kč"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena", "Ucet"}, {{"PK", "P", "1", "CZK", "211100"}});
        // RowsL does not refresh the document series and Rows was called directly, so the new cash
        // series has to be made visible here.
        l->taDoklRady->Refresh();
        for (qint32 entita : {1040, 1050})
            for (qint32 right : {12, 13, 14, 15, 16, 17})
                SystemApp().BoUser().SetRight(firmaId, entita, true, right);
    }
    // The rows of the tables as text, amounts to the hundredth.
    QStringList Obsah() {
        // Each row becomes one text such as CPREPR.DB|PP0001|2|371.25, in the order of the table.
        // Equal lists therefore mean equal rows in the same order, and a difference can be read in
        // the failure output.
        QStringList out;
        for (const Tabulka &t : Soucty()) {
            TTable tabulka;
            tabulka.SetDatabaseName(unit + QLatin1String(t.slozka));
            tabulka.SetTableName(QLatin1String(t.soubor));
            tabulka.Open();
            for (tabulka.First(); !tabulka.Eof(); tabulka.Next()) {
                QStringList radek{QLatin1String(t.soubor)};
                for (const char *p : t.pole) {
                    TField *f = tabulka.FieldByName(QLatin1String(p));
                    // Saves never move the last payment's date back: it holds where no payment was
                    // removed.
                    if (qstrcmp(p, "DatumPoslUhrady") == 0 &&
                        odebranaUhrada.contains(tabulka.FieldByName(QStringLiteral("DokladS"))->AsString())) {
                        // The fixed text stands in both pictures, so the date of such a receivable
                        // does not count while its other columns are still compared.
                        radek << QStringLiteral("(odebrána úhrada)");
                        continue;
                    }
                    // Two decimals hide binary noise: 371.2499999 and 371.25 give the same text.
                    radek << (f->DataType() == ftFloat ? QString::number(FieldAsFloat(f), 'f', 2)
                                                       : f->AsString());
                }
                out << radek.join(u'|');
            }
        }
        return out;
    }
    // The receivables whose latest payment went.
    QSet<QString> odebranaUhrada;
    // Every rebuilt total overwritten with rubbish and the work list emptied.
    void Poskod() {
        for (const Tabulka &t : Soucty()) {
            // Rows, marks and, outside double entry, the chart are not totals of the run.
            if (QLatin1String(t.soubor) == u"CDENIK.DB" || QLatin1String(t.soubor) == u"CBANKAP.DB" ||
                QLatin1String(t.soubor) == u"CINTDOKL.DB" ||
                (QLatin1String(t.soubor) == u"LROZVRH.DB" && !TdmL::JePodvojne()))
                continue;
            // A plain table is opened so that the rules on the module's datasets do not run and
            // put the totals right again.
            TTable tabulka;
            tabulka.SetDatabaseName(unit + QLatin1String(t.slozka));
            tabulka.SetTableName(QLatin1String(t.soubor));
            tabulka.Open();
            if (QLatin1String(t.soubor) == u"CPZZ.DB") {
                // Deleting moves on to the following row, so the loop has no Next; one would skip
                // every second row. Starting at the first row is what empties the whole table.
                tabulka.First();
                while (!tabulka.Eof())
                    tabulka.Delete();
                continue;
            }
            for (tabulka.First(); !tabulka.Eof(); tabulka.Next()) {
                tabulka.Edit();
                // A summary document's amounts are its items', any other keeps its own.
                if (QLatin1String(t.soubor) == u"CPOKL.DB") {
                    // The flag must be read before it is overwritten. Only a document that really
                    // is a summary loses its amount, since its items can give it back. After that
                    // all rows claim to be summaries, and the run has to find out from the items
                    // that PK0003, for one, is not.
                    TField *slozeny = tabulka.FieldByName(QStringLiteral("SlozenyDokl"));
                    if (slozeny->AsBoolean())
                        tabulka.FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(12345.67);
                    slozeny->SetAsBoolean(true);
                    tabulka.Post();
                    continue;
                }
                // Only amounts and item counts are spoiled. Keys, letters and dates stay, so each
                // row can still be matched with its documents.
                for (const char *p : t.pole)
                    if (tabulka.FieldByName(QLatin1String(p))->DataType() == ftFloat)
                        tabulka.FieldByName(QLatin1String(p))->SetAsFloat(12345.67);
                    else if (qstrcmp(p, "PocetPolozek") == 0)
                        tabulka.FieldByName(QLatin1String(p))->SetAsInteger(99);
                tabulka.Post();
            }
        }
        // The modules' open datasets still hold the rows from before the damage and are read
        // again.
        for (TTable *t : std::initializer_list<TTable *>{l->taDoklRady, l->taRozvrh, l->taSloupce, l->taDruhy,
                                                         c->taPZ, c->taPZZ, c->taBanka, c->taPrevPrik})
            if (t->Active())
                t->Refresh();
    }
    // Payment orders saved through their rules as their window saves them (a series navigator of
    // their own, the items linked to their order), then an item changed, one deleted, an order
    // renamed with its items and one deleted with them.
    void Prikazy() {
        for (qint32 right : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(firmaId, 1030, true, right);
        // An order needs its own series, an account of the unit to pay from and a partner with a
        // bank account; the items below refer to that partner as DOD.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"PP", "PP", "1", "CZK"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LFIRMAUC.DB"),
             {"NazevUctu", "BaUcet", "KodBanky", "Hlavni"}, {{"HLAV", "19-2000145399", "0800", "True"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"),
             {"Firma", "Nazev", "BaUcet", "KodBanky"}, {{"DOD", "Dodavatel s.r.o.", "35-1234567", "0100"}});
        for (TTable *t : std::initializer_list<TTable *>{l->taDoklRady, l->taFirmaUct, l->taAdresy})
            if (t->Active())
                t->Refresh();
        // The bank list lies in the global data folder, not in the unit, so it may already hold
        // these codes. Each one is added only when it is missing.
        TTable banky;
        banky.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GBANKY.DB"));
        banky.Open();
        for (const char *kod : {"0800", "0100"})
            if (!banky.Locate(QStringLiteral("Kod"), QLatin1String(kod))) {
                banky.Append();
                banky.FieldByName(QStringLiteral("Kod"))->SetAsString(QLatin1String(kod));
                banky.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Banka"));
                banky.Post();
            }
        if (g->taBanky->Active())
            g->taBanky->Refresh();
        // The order window moves through the series with a navigator of its own, so a separate
        // table on the same file plays that part and does not shift l->taDoklRady.
        TTable rady;
        rady.SetDatabaseName(l->taDoklRady->DatabaseName());
        rady.SetTableName(l->taDoklRady->TableName());
        rady.Open();
        ASSERT_TRUE(rady.Locate(QStringLiteral("Rada"), QStringLiteral("PP")));
        TDataSource dsRady;
        dsRady.SetDataSet(&rady);
        // Orders are now restricted to the series the navigator stands on, PP, which is why the
        // search comes first.
        c->taPrevPrik->SetMasterSource(&dsRady);
        c->taPrevPrik->SetMasterFields(QStringLiteral("Rada"));
        c->LinkPrevPrikItems();
        // The navigator table and its data source are local, while c->taPrevPrik outlives this
        // method. The guard is declared after them, so it runs before they are destroyed, also
        // when an assertion returns early, and no dataset keeps a pointer to a dead source.
        const auto konec = qScopeGuard([this] {
            c->UnlinkPrevPrikItems();
            c->taPrevPrik->SetMasterSource(nullptr);
        });
        const auto h = [this](const char *n) { return c->taPrevPrik->FieldByName(QLatin1String(n)); };
        const auto p = [this](const char *n) { return c->taPrevPrikP->FieldByName(QLatin1String(n)); };
        const auto naPrikaz = [this](const char *doklad) {
            return c->taPrevPrik->Locate(QStringLiteral("Doklad"), QLatin1String(doklad));
        };
        // Each order gets a different fate below: PP0001 has items changed, PP0002 is renamed and
        // PP0003 is deleted. PP0001 begins at 100 + 250.5 + 30 = 380.50.
        const struct {
            const char *doklad;
            std::vector<double> polozky;
        } prikazy[] = {{"PP0001", {100, 250.5, 30}}, {"PP0002", {40, 60}}, {"PP0003", {75}}};
        for (const auto &prikaz : prikazy) {
            c->taPrevPrik->Append();
            h("Doklad")->SetAsString(QLatin1String(prikaz.doklad));
            // The due date is counted from today so that it lies ahead whenever the test runs, and
            // is then passed through DalsiPracovniDen.
            h("DatumSpl")
                ->SetAsDateTime(DalsiPracovniDen(TDateTime::fromDate(QDate::currentDate().addDays(30))));
            // The order must be stored before its items are appended, because they are linked to
            // it. A dataset not back in browse state means that the save was refused.
            c->taPrevPrik->Post();
            ASSERT_EQ(c->taPrevPrik->State(), dsBrowse) << prikaz.doklad;
            for (const double castka : prikaz.polozky) {
                c->taPrevPrikP->Append();
                p("Firma")->SetAsString(QStringLiteral("DOD"));
                p("VarSym")->SetAsString(QStringLiteral("2024001"));
                p("KonSym")->SetAsString(QStringLiteral("0308"));
                p("Castka")->SetAsFloat(castka);
                c->taPrevPrikP->Post();
                ASSERT_EQ(c->taPrevPrikP->State(), dsBrowse) << prikaz.doklad;
            }
        }
        // The first item goes from 100 to 120.75 and the last one, 30, is deleted. Two items
        // remain, 120.75 + 250.5 = 371.25, the figure the first test looks for.
        ASSERT_TRUE(naPrikaz("PP0001"));
        c->taPrevPrikP->First();
        c->taPrevPrikP->Edit();
        p("Castka")->SetAsFloat(120.75);
        c->taPrevPrikP->Post();
        c->taPrevPrikP->Last();
        c->taPrevPrikP->Delete();
        ASSERT_TRUE(naPrikaz("PP0002"));
        c->taPrevPrik->Edit();
        // Renaming a stored order shows a message, and its answer must be queued before the field
        // is set. The two items have to follow to PP0007 with their total of 100.
        m_boxes.push(IDOK);
        h("Doklad")->SetAsString(QStringLiteral("PP0007"));
        c->taPrevPrik->Post();
        ASSERT_TRUE(naPrikaz("PP0003"));
        c->taPrevPrik->Delete();
    }
    // Statements, items, an internal document and a posted receivable saved through the rules,
    // then changed, moved, renamed and deleted.
    void Ulozeni() {
        // FV1 and FV2 are paid from several places, FV3 in euros, and FV4 is the one that is
        // posted itself.
        Pohledavka("1", "1000");
        Pohledavka("2", "800");
        Pohledavka("3", "500", "EUR");
        // A receivable posted by its own rule.
        Pohledavka("4", "300");
        ASSERT_TRUE(c->taPZ->Locate(QStringLiteral("DokladS"), QStringLiteral("FV4")));
        // The edit goes through c->taPZ so that its rule writes the journal row. Pohledavka stored
        // only Celkem, so the amount in own currency is filled in here. Account 604100 matters
        // later: the last test removes it from the chart.
        c->taPZ->Edit();
        c->taPZ->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::encodeDate(2024, 3, 2));
        c->taPZ->FieldByName(QStringLiteral("CelkemVlastni"))->SetAsFloat(300);
        c->taPZ->FieldByName(QStringLiteral("UcetMD"))->SetAsString(QStringLiteral("311100"));
        c->taPZ->FieldByName(QStringLiteral("UcetD"))->SetAsString(QStringLiteral("604100"));
        c->taPZ->FieldByName(QStringLiteral("ZpusobUctovani"))->SetAsString(QStringLiteral("A"));
        c->taPZ->Post();
        // The items that follow a Vypis call belong to that statement.
        Vypis("B1");
        Polozka({"UHR", 400, "FV1", "A"});
        Polozka({"UHR", 300, "FV2", "A"});
        Polozka({"PLA", 120.55, "", "A"});
        Vypis("B2");
        Polozka({"UHR", 200, "FV1", "A"});
        // An opening item makes B2 a statement of the opening kind. Its two items come to 200 +
        // 1000 = 1200, which the first test finds with the flag set.
        Polozka({"PS", 1000});
        Vypis("B3");
        Polozka({"UHR", 50, "FV4", "A"});
        Rada("BE");
        Vypis("BE1");
        Polozka({"UHR", 10, "FV3", "A"});
        // A payment that names no receivable: it must count in the statement without changing any
        // paid amount.
        Polozka({"UHR", 5.5, "", "A"});
        // An internal document setting off a receivable.
        c->taIntDokl->Open();
        c->taIntDokl->Append();
        const auto i = [this](const char *n) { return c->taIntDokl->FieldByName(QLatin1String(n)); };
        // The kind ZAP carries its own accounts, 321100 and 311100, so the document lowers what is
        // owed on FV2 by 100 without money moving.
        i("Doklad")->SetAsString(QStringLiteral("ID0001"));
        i("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 20));
        i("DokladS")->SetAsString(QStringLiteral("FV2"));
        i("Druh")->SetAsString(QStringLiteral("ZAP"));
        i("Castka")->SetAsFloat(100);
        i("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
        c->taIntDokl->Post();

        // Cash documents: a payment, a summary document of two items, one of the opening kind, and a
        // payment deleted again.
        const auto pokladna = [this](const char *doklad, const char *druh, double castka, const char *dokladS,
                                     const char *zpusob) {
            const auto p = [this](const char *n) { return c->taPokladna->FieldByName(QLatin1String(n)); };
            c->taPokladna->Append();
            p("Doklad")->SetAsString(QLatin1String(doklad));
            p("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 10));
            // The switch is off only while the paid document is entered and goes back on at once,
            // so the other fields are set under the usual rules.
            c->UpozorneniUhrad = false;
            if (*dokladS)
                p("DokladS")->SetAsString(QLatin1String(dokladS));
            c->UpozorneniUhrad = true;
            p("Druh")->SetAsString(QLatin1String(druh));
            p("CastkaVlastni")->SetAsFloat(castka);
            p("ZpusobUctovani")->SetAsString(QLatin1String(zpusob));
            c->taPokladna->Post();
            // A failed assertion leaves only the lambda. The saves after it would still run, which
            // is why the tests check HasFatalFailure once Ulozeni returns.
            ASSERT_EQ(c->taPokladna->State(), dsBrowse);
        };
        pokladna("PK0001", "UHR", 300, "FV2", "A");
        // Entered with zero, because its amount is to come from its items: 121 + 50 = 171.
        pokladna("PK0002", "UHR", 0, "", "A");
        // The items attach to the cash document the dataset stands on, so this must follow the
        // save of PK0002 directly and be undone before the next document.
        c->PripojPolozkyPokladny();
        for (const double castka : {121.0, 50.0}) {
            c->taPokladnaSD->Append();
            c->taPokladnaSD->FieldByName(QStringLiteral("Castka"))->SetAsFloat(castka);
            c->taPokladnaSD->Post();
        }
        c->OdpojPolozkyPokladny();
        // An opening record without a posting method. It ends with the letter N, and its 500 is
        // its own amount, not a sum of items.
        pokladna("PK0003", "PS", 500, "", "");
        pokladna("PK0004", "UHR", 40, "FV1", "A");
        // The dataset still stands on PK0004 after its save, so this deletes that payment.
        c->taPokladna->Delete();
        // FV1 keeps the date of the deleted payment, whereas a run takes the date from the
        // payments that remain. Obsah therefore leaves this date out.
        odebranaUhrada << QStringLiteral("FV1");

        // Change one item, move one to another receivable, delete one; rename a statement,
        // convert one at a new rate, delete one.
        ZmenVypisy(QStringLiteral("B3"));
        if (HasFatalFailure())
            return;
        Prikazy();
        // The receivables written straight into the table stand as a save leaves one never posted.
        TTable pz;
        pz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        pz.SetTableName(QStringLiteral("CPZ.DB"));
        pz.Open();
        // The run gives each receivable a letter. One left empty here would differ from the
        // rebuilt picture although nothing is wrong.
        for (pz.First(); !pz.Eof(); pz.Next())
            if (pz.FieldByName(QStringLiteral("Uctovano"))->IsNull()) {
                pz.Edit();
                pz.FieldByName(QStringLiteral("Uctovano"))->SetAsString(QStringLiteral("N"));
                pz.Post();
            }
        c->taPZ->Refresh();
    }
};

} // namespace

// The three runs work on the same unit one after another, each starting from freshly spoiled
// totals, so a row lost in one run also shows in the following ones.
TEST_P(MaintenanceOracleTest, EveryTotalAndRowEqualsWhatTheSavesKeptWithAndWithoutReposting) {
    Ulozeni();
    if (HasFatalFailure())
        return;
    const QStringList ulozene = Obsah();
    // Comparing two pictures proves little if the saves themselves went astray, so known rows are
    // looked for first, each exactly once. PP0001 holds 371.25 after its changes, PP0007 holds 40
    // + 60 = 100, and PK0002 has 171 from its items.
    for (const char *ulozeno :
         {"CDENIK.DB|ID|0001|0|0|ID|", "CDENIK.DB|PK|0002|0|0|P|", "CPOKL.DB|PK0002|171.00|171.00|True|A",
          "CPOKL.DB|PK0003|500.00|500.00|False|N", "CBANKA.DB|B2|2|1200.00|0.00|True",
          "CPREPR.DB|PP0001|2|371.25", "CPREPR.DB|PP0007|2|100.00"})
        EXPECT_EQ(ulozene.filter(QLatin1String(ulozeno)).size(), 1) << ulozeno << "\n"
                                                                    << ulozene.join(u'\n').toStdString();
    EXPECT_TRUE(ulozene.filter(QStringLiteral("CPREPR.DB|PP0003|")).isEmpty()) << "deleted with its items";
    // Without and with re-posting, then with the record checks: they report and change nothing.
    for (const auto &[preuctovat, kontrolovat] : {std::pair{false, false}, {true, false}, {false, true}}) {
        Poskod();
        // Makes sure the damage took effect; without it a run that does nothing would pass.
        ASSERT_NE(Obsah(), ulozene);
        // The series navigator of the statements window holds the series: the run wants them alone.
        c->taBanka->SetMasterSource(nullptr);
        m_rady->Close();
        // A new item for each run, because its lists of sections and errors only grow.
        ProtokolUdrzby item;
        item.Repost = preuctovat;
        item.CheckRecords = kontrolovat;
        c->RunMaintenance(&item);
        // The series must be open again before the statements are tied to them, the reverse of the
        // order before the run.
        m_rady->Open();
        c->taBanka->SetMasterSource(m_dsRady.get());
        EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
        if (kontrolovat) {
            // The moved item took the kind of a receivable that has none.
            EXPECT_TRUE(item.chyby.contains(QStringLiteral(
                "B9(2): Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte ji.")))
                << item.chyby.join(u'\n').toStdString();
            // The checks of the journal come last, so finding them at the end shows that no
            // earlier section broke off the run.
            EXPECT_EQ(item.sekce.last(), dmL()->Texty().Denik + QStringLiteral(" - kontroly"));
        } else {
            EXPECT_TRUE(item.chyby.isEmpty()) << item.chyby.join(u'\n').toStdString();
        }
        const QStringList po = Obsah();
        EXPECT_EQ(po, ulozene) << "re-post " << preuctovat << ", checks " << kontrolovat;
        // Names only the rows that differ, up to the shorter list. When a row is missing, all rows
        // after it are shifted and are reported too; the first one listed is then the one to look
        // at.
        for (qsizetype r = 0; r < std::min(po.size(), ulozene.size()); ++r)
            if (po[r] != ulozene[r])
                ADD_FAILURE() << ulozene[r].toStdString() << " became " << po[r].toStdString();
    }
}

// The bytes of every table file of the unit.
QMap<QString, QByteArray> Soubory(const QString &unit) {
    // Files are keyed by name without folder, which works because list tables begin with L and
    // accounting tables with C.
    QMap<QString, QByteArray> out;
    for (const char *slozka : {"/LDATA/S", "/CDATA/S"})
        for (const QFileInfo &f :
             QDir(unit + QLatin1String(slozka)).entryInfoList({QStringLiteral("*.DB")}, QDir::Files)) {
            QFile soubor(f.filePath());
            // A file that cannot be read is left out, so the comparison of names in the test would
            // show it.
            if (soubor.open(QIODevice::ReadOnly))
                out.insert(f.fileName(), soubor.readAll());
        }
    return out;
}

// A run that is stopped, or cannot get the statement items, must leave each file byte for byte as
// it was, including the spoiled totals. Held cash items are the exception: the run goes on and
// repairs the rest.
TEST_P(MaintenanceOracleTest, AStopOrAHeldTableLeavesEveryTableAsItWasAHeldItemsTableOfTheCashDeskDoesNot) {
    Ulozeni();
    if (HasFatalFailure())
        return;
    // An item whose statement is gone: passed over.
    RowsC(QStringLiteral("CBANKAP.DB"),
          {"DoklRada", "DoklCislo", "Klic", "Castka", "CastkaVlastni", "SmerPlatby", "DokladS", "DoklSRada",
           "DoklSCislo"},
          {{"B", "77", "99", "999", "999", "P", "FV1", "FV", "1"}});
    Poskod();
    c->taBanka->SetMasterSource(nullptr);
    m_rady->Close();
    // A case either names the section where the user stops or the table that is held open; the
    // other is empty. zmeneno says whether the run is expected to finish and write.
    struct Pripad {
        const char *nazev;
        QString zastavitV;
        const char *drzena;
        bool zmeneno;
    };
    std::vector<Pripad> pripady{{"stop in the items", QStringLiteral("Položky bankovních výpisů"), "", false},
                                {"statement items held", QString(), "CBANKAP.DB", false},
                                {"cash items held", QString(), "CPOKLSD.DB", true}};
    // The section that updates accounts is expected only in double entry. This case comes after
    // the one that writes, so it starts from repaired files.
    if (TdmL::JePodvojne())
        pripady.push_back({"stop in the accounts", QStringLiteral("Aktualizace účtů"), "", false});
    for (const Pripad &p : pripady) {
        // Taken anew for each case, because the case with the cash items changes the files for
        // those after it.
        const QMap<QString, QByteArray> pred = Soubory(unit);
        TTable drzena;
        if (*p.drzena) {
            drzena.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
            drzena.SetTableName(QLatin1String(p.drzena));
            // An open table is what keeps the run from getting it to itself. It is closed again
            // before any file is read.
            drzena.Open();
        }
        ProtokolUdrzby item;
        item.zastavitV = p.zastavitV;
        item.Repost = true;
        c->RunMaintenance(&item);
        drzena.Close();
        // The closing section must come last in each case, also after a stop, so that the run ends
        // in an orderly way.
        EXPECT_EQ(item.sekce.last(), QStringLiteral("Dokončení údržby účetnictví")) << p.nazev;
        if (p.zmeneno) {
            EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
            EXPECT_NE(Soubory(unit), pred) << p.nazev;
            // The stray item of 999 names FV1 but its statement B77 does not exist. Had it been
            // counted, the paid amount would be 1949.25 instead of 950.25.
            EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CPZ.DB", QStringLiteral("DokladS"),
                              QStringLiteral("FV1"), "UhrazVlastni")
                          .toDouble(),
                      950.25)
                << "the item without its statement pays nothing";
            continue;
        }
        EXPECT_FALSE(item.kriticke.isEmpty()) << p.nazev;
        // A stop is reported by the sentence that the data stayed unchanged, a held table by its
        // name in the first critical error. Either is accepted.
        EXPECT_TRUE(item.kriticke.contains(QStringLiteral("Data účetnictví zůstala beze změny.")) ||
                    item.kriticke.first().contains(QStringLiteral("CBANKAP")))
            << item.kriticke.join(u'\n').toStdString();
        // Payments are updated after the point where these runs end, so the section's absence
        // shows that the run really broke off there.
        EXPECT_FALSE(
            item.sekce.contains(dmL()->Texty().PohledavkyAZavazky + QStringLiteral(" - aktualizace úhrad")))
            << p.nazev << ": no later section";
        const QMap<QString, QByteArray> po = Soubory(unit);
        EXPECT_EQ(po.keys(), pred.keys());
        // Compared as a plain truth value, so a difference prints the name of the file and not its
        // binary content.
        for (auto it = pred.cbegin(); it != pred.cend(); ++it)
            EXPECT_TRUE(po.value(it.key()) == it.value()) << p.nazev << ": " << it.key().toStdString();
    }
}

// Each test runs twice: P is the double-entry unit and H the household.
INSTANTIATE_TEST_SUITE_P(Jednotky, MaintenanceOracleTest, ::testing::Values("P", "H"));

// FV4 is the receivable posted to 604100. Once that account is gone from the chart, re-posting
// must report FV4, leave it without a journal row and still post the documents that follow.
TEST_P(MaintenanceOracleTest, ARecordPostingToAnAccountNotInTheChartKeepsNoRowAndTheRunGoesOn) {
    if (!TdmL::JePodvojne())
        GTEST_SKIP() << "units without double entry post no receivable";
    Ulozeni();
    if (HasFatalFailure())
        return;
    TTable rozvrh;
    rozvrh.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    rozvrh.SetTableName(QStringLiteral("LROZVRH.DB"));
    rozvrh.Open();
    ASSERT_TRUE(rozvrh.Locate(QStringLiteral("Ucet"), QStringLiteral("604100")));
    // Deleted through a plain table, then closed, so that the run does not find the chart held
    // open.
    rozvrh.Delete();
    rozvrh.Close();
    c->taBanka->SetMasterSource(nullptr);
    m_rady->Close();
    ProtokolUdrzby item;
    // Only re-posting builds the journal rows again and so meets the missing account.
    item.Repost = true;
    c->RunMaintenance(&item);
    EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
    // The whole list is compared, so an error about any other document would fail the test as
    // well.
    EXPECT_EQ(item.chyby, QStringList{QStringLiteral("FV4: Účet 604100 není v účtovém rozvrhu.")});
    const QStringList po = Obsah();
    // Counting from 0, part 0 of the text is the file name and part 5 is Uctovano. A missing row
    // gives an empty text, which is not N either.
    EXPECT_EQ(po.filter(QStringLiteral("CPZ.DB|FV4|")).value(0).section(u'|', 5, 5), QStringLiteral("N"));
    EXPECT_TRUE(po.filter(QStringLiteral("CDENIK.DB|FV|4|")).isEmpty());
    EXPECT_EQ(po.filter(QStringLiteral("CDENIK.DB|PK|0001|0|0|P|211100|311100||300.00|")).size(), 1)
        << "the documents after it are posted";
}
