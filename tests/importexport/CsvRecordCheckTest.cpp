// A user's own file imported through the agenda's window is checked as a typed record is: a line
// that the record's save would refuse (an unknown kind or group, two own-currency amounts that
// differ, a currency that cannot be converted) is refused alone with the check's reason in the
// error list, and the other lines are imported; what a typed record takes from its kind or from
// the list of currencies (a bank item's group, a rate), an imported one takes too.

#include "CsvUnitFixture.h"

#include "agendas/FormCBanka.h"
#include "agendas/FormCDoklad.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "lib/DataSetUtils.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLDoklRady.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include <QtCore/QScopedValueRollback>

namespace {

class CsvRecordCheckTest : public CsvJednotkaTest {
protected:
    // A household with a cash document and a bank statement of January 2025, the euro at 25 and
    // the series BE of euro statements.
    void SetUp() override {
        CsvJednotkaTest::SetUp();
        if (HasFatalFailure())
            return;
        OtevriSCsv(
            QStringLiteral("H"), false,
            {EntitaImport, EntitaPokladna, EntitaBankovniVypisy, EntitaPohledavkyAZavazky, EntitaDenik});
        if (HasFatalFailure())
            return;
        for (auto registruj : {&RegisterCPokladnaForm, &RegisterCBankaForm, &RegisterCPZForm})
            registruj(FormsHost());
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"},
             {{"PZ", "PZ", "0001", "CZK"}, {"BE", "B", "0001", "EUR"}});
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
               "Sloupec", "Castka", "Kurz", "KurzMn", "CastkaVlastni", "Text", "ZpusobUctovani", "Uctovano",
               "ZpracovatDPH", "SlozenyDokl"},
              {{"PK", "0001", "PK0001", "2.1.2025", "2.1.2025", "PRI", "P", "01", "20000", "1", "1", "20000",
                "Výplata", "A", "N", "False", "False"}});
        // BE0001 stored without its rate, as an older import left it.
        RowsC(QStringLiteral("CBANKA.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Kurz", "KurzMn"},
              {{"BU", "0001", "BU0001", "31.1.2025", "1", "1"},
               {"BE", "0001", "BE0001", "31.1.2025", "0", "1"}});
        CloseFirma();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        SetFirma("PouzitCiziMeny", true);
        c->taPokladna->Open();
        UlozVse(c->taPokladna);
    }

    // The file imported through the window of the class on the series (and its page), each
    // refused line's reason by the first two values of the line; the boxes shown and the error
    // list in texty, the wizard's boxes answered in turn (a list shows none).
    QMap<QString, QString> Importuj(const char *trida, TDataSource *zdroj, const char *rada, int stranka,
                                    const QString &path, QStringList &texty,
                                    std::initializer_list<int> odpovedi = {}) {
        QMap<QString, QString> odmitnute;
        TfmAbsDb *f = Zobraz(trida, rada);
        if (!f)
            return odmitnute;
        if (stranka >= 0) {
            EXPECT_TRUE(static_cast<TfmCDoklad *>(f)->TabSet1Change(stranka));
        }
        if (!Zamer(f, zdroj))
            return odmitnute;
        QStringList chyby;
        ImportujSoubor(f, path, &Ui::fmImportCSVPruv::rbKVKeepOld, odpovedi, chyby, texty);
        texty << chyby;
        const QString uvod = QStringLiteral("Řádek nebyl importován \"");
        for (int i = 0; i + 1 < chyby.size(); ++i)
            if (chyby[i].startsWith(uvod)) {
                const QString radek = chyby[i].mid(uvod.size());
                odmitnute.insert(radek.section(u';', 0, 0) + u' ' + radek.section(u';', 1, 1), chyby[i + 1]);
            }
        ZavriOkna();
        return odmitnute;
    }

    QStringList Ulozene(const char *soubor, std::initializer_list<const char *> pole) {
        return Radky(unit + QStringLiteral("/CDATA/S"), soubor, pole);
    }
};

// Cash documents: an unknown kind, an unknown group and two different amounts refuse their lines
// with the checks' reasons; the other lines are stored and posted, one with a partner the address
// book lacks as a typed document keeps it.
TEST_F(CsvRecordCheckTest, ACashLineThatATypedSaveRefusesIsRefusedAlone) {
    const QString path = Soubor(
        c->taPokladna,
        {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby", "Firma",
         "Sloupec", "Castka", "CastkaVlastni", "Text", "ZpusobUctovani"},
        {{"PK", "0002", "PK0002", "3.1.2025", "3.1.2025", "PRI", "P", "", "01", "100", "100", "Tržba", "A"},
         {"PK", "0003", "PK0003", "4.1.2025", "4.1.2025", "NEZN", "P", "", "01", "200", "200", "Neznámý druh",
          "A"},
         {"PK", "0004", "PK0004", "5.1.2025", "5.1.2025", "VYD", "V", "", "Q9", "300", "300",
          "Neznámá skupina", "A"},
         {"PK", "0005", "PK0005", "6.1.2025", "6.1.2025", "VYD", "V", "", "02", "1500", "1600", "Dvě částky",
          "A"},
         {"PK", "0006", "PK0006", "7.1.2025", "7.1.2025", "VYD", "V", "NIKDO", "02", "40", "40",
          "Cizí partner", "A"}});
    QStringList texty;
    const QMap<QString, QString> odmitnute = Importuj("TfmCPokladna", c->dsPokladna, "PK", -1, path, texty);
    ASSERT_EQ(odmitnute.keys(), (QStringList{"PK 0003", "PK 0004", "PK 0005"}));
    EXPECT_EQ(odmitnute.value("PK 0003"),
              QStringLiteral("- Chybný druh účtování NEZN. Opravte druh nebo jej doplňte do seznamu druhů."));
    EXPECT_EQ(odmitnute.value("PK 0004"),
              QStringLiteral("- Skupina příjmů a výdajů neodpovídá zadanému druhu. Zadejte znovu druh "
                             "příjmů a výdajů, skupina se nastaví automaticky."));
    EXPECT_TRUE(odmitnute.value("PK 0005").endsWith(
        QStringLiteral("se liší, v domácí měně musí být obě částky stejné.")))
        << odmitnute.value("PK 0005").toStdString();
    EXPECT_TRUE(odmitnute.value("PK 0005").contains(u"1500") && odmitnute.value("PK 0005").contains(u"1600"))
        << odmitnute.value("PK 0005").toStdString();
    EXPECT_EQ(
        Ulozene("CPOKL.DB", {"Doklad", "Druh", "Firma", "Sloupec", "Castka", "CastkaVlastni"}),
        (QStringList{"PK0001|PRI||01|20000|20000", "PK0002|PRI||01|100|100", "PK0006|VYD|NIKDO|02|40|40"}));
}

// Bank items of a file without the group column take the group of their kind, as typing the kind
// gives it; an unknown kind refuses its line alone; an item of a euro statement without a rate is
// refused with the reason, not stored worth nothing.
TEST_F(CsvRecordCheckTest, ABankItemTakesItsGroupFromItsKindAndNeedsARate) {
    const QString path = Soubor(c->taBankaP,
                                {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "Druh", "SmerPlatby",
                                 "Castka", "CastkaVlastni", "Text", "ZpusobUctovani"},
                                {{"BU", "0001", "1", "31.1.2025", "PRI", "P", "300", "300", "Úrok", "A"},
                                 {"BU", "0001", "2", "31.1.2025", "NEZN", "V", "45", "45", "Poplatek", "A"},
                                 {"BU", "0001", "3", "31.1.2025", "VYD", "V", "80", "80", "Nájem", "A"},
                                 {"BE", "0001", "4", "31.1.2025", "PRI", "P", "100", "", "Euro", "A"}});
    QStringList texty;
    const QMap<QString, QString> odmitnute = Importuj("TfmCBanka", c->dsBankaP, "BU", 1, path, texty);
    ASSERT_EQ(odmitnute.keys(), (QStringList{"BE 0001", "BU 0001"})) << texty.join(u'\n').toStdString();
    EXPECT_EQ(odmitnute.value("BU 0001"),
              QStringLiteral("- Chybný druh účtování NEZN. Opravte druh nebo jej doplňte do seznamu druhů."));
    EXPECT_EQ(odmitnute.value("BE 0001"), QStringLiteral("- Výpis položky nemá kurz měny EUR, částku nelze "
                                                         "přepočítat na domácí měnu. Zadejte kurz výpisu."));
    EXPECT_EQ(Ulozene("CBANKAP.DB", {"DoklRada", "DoklCislo", "Klic", "Druh", "Sloupec", "CastkaVlastni"}),
              (QStringList{"BU|0001|1|PRI|01|300", "BU|0001|3|VYD|02|80"}));
}

// A euro statement and a euro planned payment without a rate take the euro's rate from the list
// of currencies, and the payment its own amount at it; a currency the list lacks refuses its line.
TEST_F(CsvRecordCheckTest, AForeignRecordTakesTheRateOfItsCurrency) {
    QStringList texty;
    const QMap<QString, QString> vypisy =
        Importuj("TfmCBanka", c->dsBanka, "BE", -1,
                 Soubor(c->taBanka, {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
                        {{"BE", "0002", "BE0002", "28.2.2025"}}),
                 texty, {IDOK});
    EXPECT_TRUE(vypisy.isEmpty()) << texty.join(u'\n').toStdString();
    EXPECT_EQ(Ulozene("CBANKA.DB", {"Doklad", "Kurz", "KurzMn"}),
              (QStringList{"BE0001|0|1", "BE0002|25|1", "BU0001|1|1"}));

    const QMap<QString, QString> pz =
        Importuj("TfmCPZ", c->dsPZ, "PZ", -1,
                 Soubor(c->taPZ,
                        {"DoklSRada", "DoklSCislo", "DokladS", "KdyVystaveno", "KdyUcPripad", "DatumSpl",
                         "Druh", "SmerPlatby", "Mena", "Celkem", "Text", "ZpusobUctovani"},
                        {{"PZ", "0001", "PZ0001", "10.1.2025", "10.1.2025", "24.1.2025", "PRI", "P", "EUR",
                          "100", "Faktura v eurech", "P"},
                         {"PZ", "0002", "PZ0002", "10.1.2025", "10.1.2025", "24.1.2025", "PRI", "P", "GBP",
                          "100", "Faktura v librách", "P"}}),
                 texty);
    ASSERT_EQ(pz.keys(), QStringList{"PZ 0002"}) << texty.join(u'\n').toStdString();
    EXPECT_EQ(pz.value("PZ 0002"),
              QStringLiteral("- Měna GBP chybí v seznamu měn, částku nelze přepočítat na "
                             "domácí měnu. Opravte označení měny nebo měnu doplňte do seznamu "
                             "měn."));
    EXPECT_EQ(Ulozene("CPZ.DB", {"DokladS", "Mena", "Kurz", "KurzMn", "Celkem", "CelkemVlastni"}),
              QStringList{"PZ0001|EUR|25|1|100|2500"});
}

// New lines of a file a spreadsheet saved, which writes codes without their leading zeros: a
// group's code names the group stored with them, a bank code and a constant symbol take their
// four digits, a partner's identification number its eight; a code that may name two groups (a
// group "2" beside "02") is refused alone, naming both.
TEST_F(CsvRecordCheckTest, ANewLinesCodesWithoutTheirZerosAreTheStoredCodes) {
    for (qint32 entita : {EntitaAdresar, EntitaPrikazyKUhrade})
        for (qint32 pravo : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, pravo);
    for (auto registruj : {&RegisterLAdresyForm, &RegisterCPrevPrikForm})
        registruj(FormsHost());
    Banka("0800");
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "PristiCislo", "Mena"},
         {{"PP", "PP", "0001", "CZK"}});
    l->taDoklRady->Refresh();
    QStringList texty;
    EXPECT_TRUE(
        Importuj("TfmCPokladna", c->dsPokladna, "PK", -1,
                 Soubor(c->taPokladna,
                        {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "Sloupec", "CastkaVlastni", "Text"},
                        {{"PK", "2", "3.1.2025", "VYD", "2", "100", "Nákup"}}),
                 texty, {IDOK})
            .isEmpty())
        << texty.join(u'\n').toStdString();
    EXPECT_EQ(Ulozene("CPOKL.DB", {"Doklad", "Sloupec"}), (QStringList{"PK0001|01", "PK0002|02"}));
    {
        TfmAbsDb *f = OknoSMrizkou(kOknoLAdresy, l->dsAdresy);
        ASSERT_NE(f, nullptr);
        QStringList chyby;
        ImportujSoubor(f, Soubor(l->taAdresy, {"Firma", "Nazev", "ICO"}, {{"CEZ", "Energie", "27383"}}),
                       &Ui::fmImportCSVPruv::rbKVKeepOld, {IDOK}, chyby, texty);
        ZavriOkna();
        EXPECT_EQ(chyby, QStringList());
    }
    EXPECT_TRUE(
        Radky(unit + QStringLiteral("/LDATA/S"), "LADRESY.DB", {"Firma", "ICO"}).contains("CEZ|00027383"));
    EXPECT_TRUE(
        Importuj("TfmCPrevPrik", c->dsPrevPrik, "PP", -1,
                 Soubor(c->taPrevPrik,
                        {"DoklRada", "DoklCislo", "Datum", "DatumSpl", "BaUcet", "KodBanky", "KonSym"},
                        {{"PP", "1", "3.1.2025", "6.1.2099", "2000145399", "800", "308"}}),
                 texty, {IDOK})
            .isEmpty())
        << texty.join(u'\n').toStdString();
    EXPECT_EQ(Ulozene("CPREPR.DB", {"Doklad", "KodBanky", "KonSym"}), QStringList{"PP0001|0800|0308"});
    // A group "2" beside "02".
    Zapis("LSLOUPCE.DB", {{"Sloupec", "2"}, {"Nazev", "Jiné"}, {"Typ", "V"}});
    l->taSloupce->Refresh();
    const QMap<QString, QString> odmitnute =
        Importuj("TfmCPokladna", c->dsPokladna, "PK", -1,
                 Soubor(c->taPokladna,
                        {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "Sloupec", "CastkaVlastni", "Text"},
                        {{"PK", "3", "4.1.2025", "VYD", "2", "100", "Nákup"}}),
                 texty);
    EXPECT_EQ(
        odmitnute.value("PK 3"),
        QStringLiteral("- Kód 2 může v seznamu %1 označovat záznamy 2, 02. Zapište v souboru kód celý, i s "
                       "úvodními nulami.")
            .arg(NazevProZpravu(l->taSloupce)))
        << texty.join(u'\n').toStdString();
    EXPECT_EQ(Ulozene("CPOKL.DB", {"Doklad"}), (QStringList{"PK0001", "PK0002"}));
    // A number without zeros names what an earlier line of the same file stored at a width other
    // than the series': "7" the new PK00007, which "ponechat" keeps; "1" both PK0001 and the new
    // PK00001, and is refused naming both.
    const QMap<QString, QString> tentyzSoubor =
        Importuj("TfmCPokladna", c->dsPokladna, "PK", -1,
                 Soubor(c->taPokladna,
                        {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "Sloupec", "CastkaVlastni", "Text"},
                        {{"PK", "00007", "5.1.2025", "VYD", "02", "10", "Nákup"},
                         {"PK", "7", "5.1.2025", "VYD", "02", "20", "Nákup"},
                         {"PK", "00001", "6.1.2025", "VYD", "02", "30", "Nákup"},
                         {"PK", "1", "6.1.2025", "VYD", "02", "40", "Nákup"}}),
                 texty);
    EXPECT_EQ(tentyzSoubor.value("PK 7"), QStringLiteral("- v tabulce již existuje odpovídající záznam."))
        << texty.join(u'\n').toStdString();
    EXPECT_EQ(tentyzSoubor.value("PK 1"),
              QStringLiteral("- Číslo dokladu 1 řady PK může označovat doklady PK0001, PK00001. Zapište v "
                             "souboru číslo dokladu celé, i s úvodními nulami."));
    QStringList doklady = Ulozene("CPOKL.DB", {"Doklad", "CastkaVlastni"});
    doklady.sort();
    EXPECT_EQ(doklady, (QStringList{"PK00001|30", "PK00007|10", "PK0001|20000", "PK0002|100"}));
}

class CsvWarningsTest : public CsvRecordCheckTest {};

// What typing a record warns of, a file's line of that record lists with the line, and the line
// is stored as typing stores it after the warning: a partner's bank code the bank register lacks
// and his identification number failing its check, a series' short next number, a payment of a
// plan paid already, a new payment order due in the past. Each line is stored as written and the
// plan takes the payment.
TEST_F(CsvWarningsTest, EveryWarningOfTypingIsListedWithItsLine) {
    for (qint32 entita : {EntitaAdresar, EntitaDokladoveRady, EntitaPrikazyKUhrade})
        for (qint32 pravo : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, pravo);
    for (auto registruj : {&RegisterLAdresyForm, &RegisterLDoklRadyForm, &RegisterCPrevPrikForm})
        registruj(FormsHost());
    Banka("0800");
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "PristiCislo", "Mena"},
         {{"PP", "PP", "0001", "CZK"}});
    // PZ0003, paid whole.
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "KdyVystaveno", "KdyUcPripad", "DatumSpl", "Druh",
           "SmerPlatby", "Mena", "Kurz", "KurzMn", "Celkem", "CelkemVlastni", "Uhrazeno", "UhrazVlastni",
           "Text", "ZpusobUctovani", "StavUhrad"},
          {{"PZ", "0003", "PZ0003", "PZ", "10.1.2025", "10.1.2025", "24.1.2025", "VYD", "V", "CZK", "1", "1",
            "900", "900", "900", "900", "Plyn", "P", "U"}});
    // Opened again as a user finds it, the plan saved as typed.
    CloseFirma();
    ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
    c->NastavPotvrzovani(false, false);
    l->NastavPotvrzovani(false, false);
    c->taPZ->Open();
    UlozVse(c->taPZ);
    struct TVarovani {
        const char *nazev;
        const char *okno;
        TDataSource *zdroj;
        const char *rada;
        std::vector<const char *> pole;
        std::vector<const char *> radek;
        const char *upozorneni;
        const char *soubor, *slozka;
        std::initializer_list<const char *> ulozene;
        const char *ulozeno; // the stored row's fields, as typing stores them
    };
    const TVarovani pripady[] = {
        {"a bank code the bank register lacks",
         kOknoLAdresy,
         l->dsAdresy,
         nullptr,
         {"Firma", "Nazev", "BaUcet", "KodBanky"},
         {"NOVA", "Nová s.r.o.", "2000145399", "0999"},
         "Neznámý kód banky 0999. Opravte kód banky, nebo jej doplňte do seznamu bank.",
         "LADRESY.DB",
         "/LDATA/S",
         {"Firma", "KodBanky"},
         "NOVA|0999"},
        {"an identification number failing its check",
         kOknoLAdresy,
         l->dsAdresy,
         nullptr,
         {"Firma", "Nazev", "ICO"},
         {"ICO", "Chybné IČO", "12345678"},
         "Chybné IČO. Není splněna kontrola na modulo 11. Prověřte jej.",
         "LADRESY.DB",
         "/LDATA/S",
         {"Firma", "ICO"},
         "ICO|12345678"},
        {"a short next number of a series",
         kOknoLDoklRady,
         l->dsDoklRady,
         nullptr,
         {"Rada", "Nazev", "PristiCislo", "Agenda", "Mena"},
         {"XP", "Pokladna 2", "7", "P", "CZK"},
         "Krátké číslo dokladu 7. Pro srávné třídění používejte alespoň 4 místná čísla s "
         "levostrannými nulami nebo 6 místná s předčíslím roku.",
         "LDOKLADY.DB",
         "/LDATA/S",
         {"Rada", "PristiCislo"},
         "XP|7"},
        {"a payment of a plan paid already",
         "TfmCPokladna",
         c->dsPokladna,
         "PK",
         {"DoklRada", "DoklCislo", "KdyVystaveno", "Druh", "CastkaVlastni", "Text", "DokladS"},
         {"PK", "0009", "14.1.2025", "VYD", "500", "Plyn", "PZ0003"},
         "Upozornění: uhrazovaný doklad PZ0003 je již uhrazen.",
         "CPOKL.DB",
         "/CDATA/S",
         {"Doklad", "DoklSRada", "DoklSCislo", "CastkaVlastni"},
         "PK0009|PZ|0003|500"},
        {"a new payment order due in the past",
         "TfmCPrevPrik",
         c->dsPrevPrik,
         "PP",
         {"DoklRada", "DoklCislo", "Datum", "DatumSpl", "BaUcet", "KodBanky", "KonSym"},
         {"PP", "0001", "3.1.2025", "6.1.2025", "2000145399", "0800", "0308"},
         "Prošlé datum splatnosti.",
         "CPREPR.DB",
         "/CDATA/S",
         {"Doklad", "DatumSpl"},
         "PP0001|6.1.2025"},
    };
    for (const TVarovani &p : pripady) {
        SCOPED_TRACE(p.nazev);
        TfmAbsDb *f = OknoSMrizkou(p.okno, p.zdroj, p.rada);
        ASSERT_NE(f, nullptr);
        QStringList chyby, texty;
        ImportujSoubor(f, Soubor(p.zdroj->DataSet(), p.pole, {p.radek}), &Ui::fmImportCSVPruv::rbKVKeepOld,
                       {}, chyby, texty);
        ZavriOkna();
        QStringList radek;
        for (const char *hodnota : p.radek)
            radek << QString::fromUtf8(hodnota);
        EXPECT_EQ(chyby,
                  (QStringList{QStringLiteral("Řádek byl importován \"%1\"").arg(radek.join(u';')),
                               QStringLiteral("- upozornění „%1“").arg(QString::fromUtf8(p.upozorneni))}));
        EXPECT_TRUE(
            Radky(unit + QLatin1String(p.slozka), p.soubor, p.ulozene).contains(QString::fromUtf8(p.ulozeno)))
            << Radky(unit + QLatin1String(p.slozka), p.soubor, p.ulozene).join(u' ').toStdString();
    }
    // The plan has the payment, as it has the same payment typed.
    EXPECT_EQ(Ulozene("CPZ.DB", {"DokladS", "Uhrazeno"}), QStringList{"PZ0003|1400"});
    TfmAbsDb *f = OknoSMrizkou("TfmCPokladna", c->dsPokladna, "PK");
    ASSERT_NE(f, nullptr);
    {
        const QScopedValueRollback bezVyberu(c->UpozorneniUhrad, false);
        TDataSet *t = c->dsPokladna->DataSet();
        t->Insert();
        for (const auto &[pole, hodnota] :
             {std::pair{"KdyVystaveno", "14.1.2025"}, std::pair{"Druh", "VYD"},
              std::pair{"CastkaVlastni", "500"}, std::pair{"Text", "Plyn"}, std::pair{"DokladS", "PZ0003"}})
            t->FieldByName(QLatin1String(pole))->SetText(QString::fromUtf8(hodnota));
        t->Post();
    }
    ZavriOkna();
    EXPECT_EQ(Ulozene("CPZ.DB", {"DokladS", "Uhrazeno"}), QStringList{"PZ0003|1900"});
}

} // namespace
