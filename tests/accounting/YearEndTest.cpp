// The year-end steps on the copy of a unit (x = 31.12.2024): what is dated up to the closing date
// goes, later documents stay, balances open the next day, and a failure leaves the copy as it was.

#include "CashRecordFixture.h"

#include "accounting/YearEnd.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

class YearEndTest : public CashRecordTest {
protected:
    void SetUp() override {
        CashRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        typ = QStringLiteral("P");
        c->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*c));
        // The accounts named in the firm settings below must be in this chart: a setting that
        // points to an unknown account makes a closing step refuse, as a later test shows.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"),
             {"Ucet", "Nazev", "TypUctu", "PocetAU"},
             {{"211000", "Pokladna", "A", "0"},
              {"221000", "Banka", "A", "0"},
              {"311000", "Odběratelé", "A", "0"},
              {"431000", "Výsledek", "P", "0"},
              {"602000", "Tržby", "V", "0"},
              {"701000", "Počáteční účet rozvažný", "P", "0"},
              {"702000", "Konečný účet rozvažný", "P", "0"},
              {"710000", "Účet zisků a ztrát", "P", "0"}});
        // The account of a series becomes the debit account of its opening document: 211000 for
        // PK, 221000 for BU.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena", "Ucet"},
             {{"PK", "P", "0001", "CZK", "211000"}, {"BU", "B", "0001", "CZK", "221000"}});
        // These tables may already be open in the module; refreshing lets them see the rows just
        // written.
        for (TFTable *table : {l->taRozvrh, l->taDoklRady})
            if (table->Active())
                table->Refresh();
        SetFirma("DruhPS", QStringLiteral("PS"));
        SetFirma("UcetPocatecniRozvazny", QStringLiteral("701000"));
        SetFirma("UcetKonecnyRozvazny", QStringLiteral("702000"));
        SetFirma("UcetZiskuAZtrat", QStringLiteral("710000"));
        SetFirma("UcetHV", QStringLiteral("431000"));
    }

    // The values of the fields of every row of a table of module C, joined by "|", in table order.
    QStringList Radky(const char *file, std::initializer_list<const char *> fields,
                      const QString &sub = "/CDATA/S") {
        // A separate cursor reads what is stored in the table, not what a table of the module
        // currently holds. The expected lists follow the table's order, which need not be the
        // order of insertion.
        TTable t;
        t.SetDatabaseName(unit + sub);
        t.SetTableName(QString::fromLatin1(file));
        t.Open();
        QStringList radky;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList hodnoty;
            // An empty field gives an empty string and a stored zero gives "0", so the expected
            // rows can tell a column never written from one that went back to zero.
            for (const char *f : fields)
                hodnoty << t.FieldByName(QLatin1String(f))->AsString();
            radky << hodnoty.join(u'|');
        }
        return radky;
    }
    // The bytes of every file of the unit's folders of modules C and L.
    QMap<QString, QByteArray> Soubory() {
        // The key holds the subfolder and the file name, so comparing two maps finds a file that
        // was added, removed or changed by a single byte. A file that cannot be opened is left out
        // of the map.
        QMap<QString, QByteArray> obsah;
        for (const char *sub : {"/CDATA/S", "/LDATA/S"})
            for (const QFileInfo &f : QDir(unit + QLatin1String(sub)).entryInfoList(QDir::Files)) {
                QFile file(f.filePath());
                if (file.open(QIODevice::ReadOnly))
                    obsah.insert(QLatin1String(sub) + u'/' + f.fileName(), file.readAll());
            }
        return obsah;
    }
    // The last day of the closed year. Documents dated on it still belong to that year, and
    // opening documents are dated one day later.
    const TDateTime x = TDateTime::fromDate(QDate(2024, 12, 31));
};

TEST_F(YearEndTest, CashDocumentsUpToTheDateGoAndEachSeriesOpensWithItsBalance) {
    // PK covers each case: a document on the closing date, one earlier, two later, and an old
    // opening row of kind PS dated after the closing date. PK0000 is a later payment that already
    // has the number an opening document would take first. PE is a series in another currency,
    // with different amounts in Castka and CastkaVlastni.
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Druh", "SmerPlatby", "Castka", "CastkaVlastni",
           "DoklSRada", "DoklSCislo"},
          {{"PK", "0001", "PK0001", "31.12.2024", "PRI", "P", "100", "100", "FV", "0001"},
           {"PK", "0002", "PK0002", "01.01.2025", "VYD", "V", "30", "30", "", ""},
           {"PK", "0003", "PK0003", "01.01.2025", "PS", "P", "50", "50", "", ""},
           {"PK", "0000", "PK0000", "02.01.2025", "VYD", "V", "5", "5", "", ""},
           {"PK", "0004", "PK0004", "15.06.2024", "VYD", "V", "20", "20", "", ""},
           {"PE", "0001", "PE0001", "30.12.2024", "PRI", "P", "10", "250", "FE", "0001"}});
    RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic", "Text"},
          {{"PK", "0001", "1", "a"}, {"PK", "0002", "2", "b"}});
    // Each receivable is paid by one of the cash documents that will go: FV0001 by PK0001 and
    // FE0001 by PE0001.
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "SmerPlatby", "Mena", "Celkem", "Uhrazeno", "CelkemVlastni",
           "UhrazVlastni", "KdyUcPripad"},
          {{"FV", "0001", "FV0001", "P", "CZK", "300", "100", "300", "100", "01.12.2024"},
           {"FE", "0001", "FE0001", "P", "EUR", "40", "10", "1000", "250", "01.12.2024"}});
    JournalRow("", QDate(2024, 12, 31), "211000", "602000", 100);
    {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        // JournalRow leaves the row under another series and number, so the row is moved to PK
        // 0001 by hand. It can then be expected to leave with that document. The block ends the
        // cursor before the closing step runs.
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("DoklRada"))->SetAsString(QStringLiteral("PK"));
        t.FieldByName(QStringLiteral("DoklCislo"))->SetAsString(QStringLiteral("0001"));
        t.FieldByName(QStringLiteral("Klic"))->SetAsInteger(0);
        t.Post();
    }

    c->CloseYearPokladna(x);

    // PK opens with 100 - 20 + 50 = 130: the receipt and the payment of 2024, and the old PS row,
    // which is replaced although it is dated 2025. The later payments of 30 and 5 stay and do not
    // count. Since PK0000 remains, the new document is PK0000a. P and PD have no cash rows here
    // and still open with zero. PE has no series row with an account in this setup, so its UcetMD
    // is empty.
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad", "KdyUcPripad", "Druh", "SmerPlatby", "UcetMD", "ZpusobUctovani",
                                 "Castka", "CastkaVlastni"}),
              (QStringList{"P0000|1.1.2025|PS|P||A|0|0", "PD0000|1.1.2025|PS|P||A|0|0",
                           "PE0000|1.1.2025|PS|P||A|10|250", "PK0000|2.1.2025|VYD|V|||5|5",
                           "PK0000a|1.1.2025|PS|P|211000|A|130|130", "PK0002|1.1.2025|VYD|V|||30|30"}));
    EXPECT_EQ(Radky("CPOKLSD.DB", {"Text"}), QStringList{"b"});
    EXPECT_EQ(Radky("CDENIK.DB", {"DoklRada"}), QStringList());
    // The payments are not lost with their documents: 100 moves from Uhrazeno to UhrazenoDrive for
    // FV0001, and 10 and 250 move in the two currencies for FE0001.
    EXPECT_EQ(
        Radky("CPZ.DB", {"DokladS", "Uhrazeno", "UhrazenoDrive", "UhrazVlastni", "UhrazenoDriveVlastni"}),
        (QStringList{"FE0001|0|10|0|250", "FV0001|0|100|0|100"}));
    // The two fields end up holding the Castka and CastkaVlastni of the opening document, 10 and
    // 250 for PE. The pattern leaves out the series P and PD.
    EXPECT_EQ(
        Radky("LDOKLADY.DB", {"Rada", "Prijem", "Vydej"}, "/LDATA/S").filter(QRegularExpression("^P[KE]\\|")),
        (QStringList{"PE|10|250", "PK|130|130"}));
}

TEST_F(YearEndTest, OpeningNumbersSkipThoseLeftInTheSeries) {
    // The numbers already in the table for the series, and the number the next opening document
    // must get.
    struct Pripad {
        const char *file;
        std::vector<const char *> cisla;
        const char *rada;
        const char *ocekavane;
    };
    // Cash and bank add a letter to 0000 when it is taken, while internal documents count upwards.
    // The series with an apostrophe must be found like any other: if the lookup missed its row,
    // the answer would be 0000 instead of 0000a.
    const Pripad pripady[] = {
        {"CPOKL.DB", {}, "PK", "0000"},
        {"CPOKL.DB", {"0000"}, "PK", "0000a"},
        {"CPOKL.DB", {"0000", "0000a"}, "PK", "0000b"},
        {"CBANKA.DB", {"0000"}, "P'K", "0000a"},
        {"CINTDOKL.DB", {"0000"}, "ID", "0001"},
        {"CINTDOKL.DB", {"0000", "0001"}, "ID", "0002"},
    };
    for (const Pripad &p : pripady) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QString::fromLatin1(p.file));
        t.Open();
        // Clears the rows of the previous case. First is called before each delete so that the
        // cursor stands on a row.
        while (!t.IsEmpty()) {
            t.First();
            t.Delete();
        }
        for (const char *cislo : p.cisla) {
            t.Append();
            t.FieldByName(QStringLiteral("DoklRada"))->SetAsString(QString::fromLatin1(p.rada));
            t.FieldByName(QStringLiteral("DoklCislo"))->SetAsString(QString::fromLatin1(cislo));
            t.Post();
        }
        t.Close();
        // The step takes a table of the module, not the local cursor, so the file name is mapped
        // to it; any name other than the first two means internal documents.
        TFTable *tabulka = QString::fromLatin1(p.file) == u"CPOKL.DB"    ? c->taPokladna
                           : QString::fromLatin1(p.file) == u"CBANKA.DB" ? c->taBanka
                                                                         : c->taIntDokl;
        QString cislo;
        // The number comes back through the last argument.
        TUzaverkaRoku(*c).OpeningDocumentId(tabulka, QString::fromLatin1(p.rada), cislo);
        EXPECT_EQ(cislo, QString::fromLatin1(p.ocekavane)) << p.file << " " << p.cisla.size();
    }
}

TEST_F(YearEndTest, BankItemsGoWithTheirStatementsUpToTheDate) {
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"BU", "0001", "BU0001", "30.12.2024"}, {"BU", "0002", "BU0002", "02.01.2025"}});
    // Items carry no date here, so the date of their statement decides. The fourth item belongs to
    // a statement that does not exist.
    RowsC(QStringLiteral("CBANKAP.DB"),
          {"DoklRada", "DoklCislo", "Klic", "Druh", "SmerPlatby", "Castka", "CastkaVlastni", "Text"},
          {{"BU", "0001", "1", "PRI", "P", "200", "200", "a"},
           {"BU", "0002", "2", "VYD", "V", "20", "20", "b"},
           {"BU", "0002", "3", "PS", "P", "5", "5", "c"},
           {"BU", "0099", "4", "PRI", "P", "1000", "1000", "d"}});
    c->CloseYearBanka(x);
    EXPECT_EQ(Radky("CBANKA.DB", {"Doklad", "KdyVystaveno"}),
              (QStringList{"BU0000|1.1.2025", "BU0002|2.1.2025"}));
    // The opening item is 200 from the removed statement plus 5 from the old PS item of the
    // statement that stays. The 1000 of the item without a statement disappears and is not
    // counted, and the payment of 20 stays with its statement.
    EXPECT_EQ(
        Radky("CBANKAP.DB", {"DoklRada", "DoklCislo", "Druh", "UcetMD", "KdyUcPripad", "Castka", "Text"}),
        (QStringList{"BU|0000|PS|221000|1.1.2025|205|Počáteční stav", "BU|0002|VYD|||20|b"}));
}

// Items posted by the engine leave with their rows: the accounts with their synthetic rows and
// the kinds lose their amounts, each receivable loses the payments from its paid amounts and gains
// them in its paid-before amounts, and its payment state follows each payment row removed as the
// amounts stood at that moment, whatever the items before it carried; the journal's change is
// stamped. Two items pay one receivable, so a payment carried before the next item is removed
// shows in that item's state.
TEST_F(YearEndTest, BankItemsLeaveTheTotalsAndCarryTheirPaymentsItemByItem) {
    // Rows adds to the chart made in SetUp, so 221000, 311000 and 602000 now have synthetic
    // accounts whose totals must follow them.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "Nazev", "TypUctu", "PocetAU"},
         {{"221", "Banky", "A", "1"}, {"311", "Pohledávky", "A", "1"}, {"602", "Tržby", "V", "1"}});
    l->taRozvrh->Refresh();
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"BU", "0001", "BU0001", "20.12.2024"},
           {"BU", "0002", "BU0002", "30.12.2024"},
           {"BU", "0003", "BU0003", "02.01.2025"}});
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "SmerPlatby", "Mena", "TypDokladu", "KdyUcPripad", "Celkem",
           "CelkemVlastni"},
          {{"FV", "0001", "FV0001", "P", "CZK", "F", "01.12.2024", "300", "300"},
           {"FV", "0002", "FV0002", "P", "CZK", "F", "01.12.2024", "80", "80"}});
    // The work list of the documents paid: a payment row counts in their paid amounts.
    RowsC(QStringLiteral("CPZZ.DB"), {"DoklSRada", "DoklSCislo", "SmerPlatby", "Mena"},
          {{"FV", "0001", "P", "CZK"}, {"FV", "0002", "P", "CZK"}});
    if (!c->taPZZ->Active())
        c->taPZZ->Open();
    c->taPZZ->Refresh();
    SetFirma("Mena", QStringLiteral("CZK"));
    struct Polozka {
        const char *cislo;
        int klic;
        QDate datum;
        const char *pz, *smer, *md, *dal;
        double castka;
        bool uhrada;
    };
    // FV0001 is paid by three items of 100, of which the last is dated after the closing date;
    // FV0002 is paid by one item of 80. The fourth item pays no receivable, so its pz is empty.
    const Polozka polozky[] = {{"0001", 1, QDate(2024, 12, 20), "0001", "P", "221000", "311000", 100, true},
                               {"0001", 2, QDate(2024, 12, 20), "0002", "P", "221000", "311000", 80, true},
                               {"0002", 3, QDate(2024, 12, 30), "0001", "P", "221000", "311000", 100, true},
                               {"0002", 4, QDate(2024, 12, 30), "", "V", "602000", "221000", 10, false},
                               {"0003", 5, QDate(2025, 1, 2), "0001", "P", "221000", "311000", 100, true}};
    for (const Polozka &p : polozky) {
        const QString pz = QString::fromLatin1(p.pz);
        RowsC(QStringLiteral("CBANKAP.DB"),
              {"DoklRada", "DoklCislo", "Klic", "Druh", "SmerPlatby", "Castka", "CastkaVlastni", "DoklSRada",
               "DoklSCislo", "UcetMD", "UcetD", "ZpusobUctovani", "Uctovano"},
              {{"BU", p.cislo, QByteArray::number(p.klic).constData(), p.uhrada ? "PRI" : "VYD", p.smer,
                QByteArray::number(p.castka).constData(), QByteArray::number(p.castka).constData(),
                pz.isEmpty() ? "" : "FV", p.pz, p.md, p.dal, "A", "A"}});
        // The row given to the engine repeats the series, number and Klic of the item just stored,
        // so that the journal row and the item belong together when the statement is closed.
        TPodvojnyRadekUctovani r;
        r.StaraRada = r.DoklRada = QStringLiteral("BU");
        r.StareCislo = r.DoklCislo = QString::fromLatin1(p.cislo);
        r.StaryKlic = r.Klic = p.klic;
        r.Doklad = r.DoklRada + r.DoklCislo;
        r.KdyUcPripad = TDateTime::fromDate(p.datum);
        r.Agenda = QStringLiteral("B");
        r.Druh = p.uhrada ? QStringLiteral("PRI") : QStringLiteral("VYD");
        r.SmerPlatby = QString::fromLatin1(p.smer);
        if (!pz.isEmpty()) {
            r.DoklSRada = QStringLiteral("FV");
            r.DoklSCislo = pz;
            r.DokladS = r.DoklSRada + pz;
        }
        r.UcetMD = QString::fromLatin1(p.md);
        r.UcetD = QString::fromLatin1(p.dal);
        r.Celkem = p.castka;
        r.Uhrada = p.uhrada;
        // Stops the test at the first posting that fails, because every total below depends on all
        // five.
        ASSERT_TRUE(c->Zauctuj(r).JeZapsano()) << p.klic;
    }
    // Reads the table anew at each call, once before and once after the closing.
    const auto pz = [this] {
        return Radky("CPZ.DB", {"DokladS", "Uhrazeno", "UhrazenoDrive", "UhrazVlastni",
                                "UhrazenoDriveVlastni", "StavUhrad", "DatumPrvniUhrady", "DatumPoslUhrady"});
    };
    EXPECT_EQ(pz(), (QStringList{"FV0001|300||300||U|20.12.2024|2.1.2025",
                                 "FV0002|80||80||U|20.12.2024|20.12.2024"}));
    // Cleared after the postings, so that a value found at the end can only come from the closing
    // step.
    SetFirma("DatumCasZmenyDeniku", QVariant());

    c->CloseYearBanka(x);

    EXPECT_EQ(Radky("CDENIK.DB", {"Doklad", "Klic"}), QStringList{"BU0003|5"});
    // 221 had debits of 380 and a credit of 10; after the closing only the 100 of the fifth item
    // is left. 602000 shows 0 because its debit of 10 came and went, while its credit is empty
    // because nothing was ever posted there.
    EXPECT_EQ(Radky("LROZVRH.DB", {"Ucet", "ObratMD", "ObratD"}, "/LDATA/S")
                  .filter(QRegularExpression("^(221|311|602)")),
              (QStringList{"221|100|0", "221000|100|0", "311|0|100", "311000||100", "602|0|0", "602000|0|"}));
    // PRI falls from 380 to 100 and VYD from 10 to 0. The new opening item is of kind PS, yet it
    // adds nothing to the turnover of that kind.
    EXPECT_EQ(Radky("LDRUHY.DB", {"Druh", "Obrat"}, "/LDATA/S"), (QStringList{"PRI|100", "PS|", "VYD|0"}));
    // The paid amounts lose each payment twice (its row, then the carry); the letter of the second
    // item's removal counts the first item's carried payment.
    EXPECT_EQ(pz(), (QStringList{"FV0001|-100|200|-100|200|C||", "FV0002|-80|80|-80|80|N||"}));
    EXPECT_FALSE(l->taFirma->FieldByName(QStringLiteral("DatumCasZmenyDeniku"))->IsNull());
}

TEST_F(YearEndTest, SettledReceivablesGoTheOpenStayPostedEarlierMarked) {
    // rest = Celkem - Uhrazeno - UhrazenoDrive - Zalohy, in both currencies
    RowsC(
        QStringLiteral("CPZ.DB"),
        {"DoklSRada", "DoklSCislo", "KdyUcPripad", "TypDokladu", "Celkem", "Uhrazeno", "UhrazenoDrive",
         "Zalohy", "CelkemVlastni", "UhrazVlastni", "UhrazenoDriveVlastni", "ZalohyVlastni", "UhrazenoVse",
         "Uctovano", "ZpusobUctovani"},
        {{"FV", "0001", "01.12.2024", "F", "100", "99,99", "0,01", "0", "100", "99,99", "0,01", "0", "False",
          "A", "A"},
         {"FV", "0002", "01.12.2024", "F", "100", "99,99", "0", "0", "100", "99,99", "0", "0", "False", "A",
          "A"},
         {"FV", "0003", "01.12.2024", "F", "100", "60", "0", "40", "2500", "2499,99", "0", "0", "False", "A",
          "A"},
         {"FV", "0004", "01.12.2024", "F", "100", "0", "0", "0", "100", "0", "0", "0", "True", "A", "A"},
         {"FV", "0005", "01.12.2024", "F", "100", "100", "0", "0", "100", "100", "0", "0", "False", "N", "A"},
         {"FV", "0006", "01.12.2024", "Z", "100", "100", "0", "0", "100", "100", "0", "0", "False", "N", "A"},
         {"FV", "0007", "02.01.2025", "F", "100", "100", "0", "0", "100", "100", "0", "0", "False", "A",
          "A"}});
    for (const auto &[cislo, datum] :
         {std::pair{"0002", QDate(2024, 12, 1)}, std::pair{"0007", QDate(2025, 1, 2)}}) {
        JournalRow("", datum, "311000", "602000", 100);
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        // A row fresh from JournalRow has the series ID and an empty number. The row of the
        // previous pass has been renamed by then, so the search can only hit the new one.
        ASSERT_TRUE(
            t.Locate(QStringLiteral("DoklRada;DoklCislo"), QVariantList{QStringLiteral("ID"), QString()}));
        t.Edit();
        t.FieldByName(QStringLiteral("DoklRada"))->SetAsString(QStringLiteral("FV"));
        t.FieldByName(QStringLiteral("DoklCislo"))->SetAsString(QString::fromLatin1(cislo));
        t.Post();
    }
    c->CloseYearPZ(x);
    // 0001, 0004 and 0006 are gone. 0002 gets the mark M because it has a journal row in the
    // closed year. 0003 was open too but has no journal row, and 0007 has one only after the
    // closing date, so both keep A. 0005 stays because it is not posted yet.
    EXPECT_EQ(Radky("CPZ.DB", {"DoklSCislo", "Uctovano"}),
              (QStringList{"0002|M", "0003|A", "0005|N", "0007|A"}));
}

TEST_F(YearEndTest, ClosingOperationsAndOrdersUpToTheDateGo) {
    // The second operation is dated exactly on the closing date and must go as well.
    RowsC(QStringLiteral("CUZAVOP.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad"},
          {{"UO", "1", "UO1", "30.12.2024"},
           {"UO", "2", "UO2", "31.12.2024"},
           {"UO", "3", "UO3", "01.01.2025"}});
    c->CloseYearUzavOp(x);
    EXPECT_EQ(Radky("CUZAVOP.DB", {"Doklad"}), QStringList{"UO3"});

    RowsC(QStringLiteral("CPREPR.DB"), {"DoklRada", "DoklCislo", "Doklad", "Datum"},
          {{"PP", "1", "PP1", "31.12.2024"}, {"PP", "2", "PP2", "01.01.2025"}});
    // Items carry no date of their own and follow their order. The item of order 9, which has no
    // header, goes too.
    RowsC(QStringLiteral("CPREPRP.DB"), {"DoklRada", "DoklCislo", "Klic", "VarSym"},
          {{"PP", "1", "1", "a"}, {"PP", "2", "2", "b"}, {"PP", "2", "3", "c"}, {"PP", "9", "4", "d"}});
    c->CloseYearPrevPrik(x);
    EXPECT_EQ(Radky("CPREPR.DB", {"Doklad"}), QStringList{"PP2"});
    EXPECT_EQ(Radky("CPREPRP.DB", {"VarSym"}), (QStringList{"b", "c"}));
}

TEST_F(YearEndTest, AMissingSettingRefusesBeforeAnythingIsWritten) {
    RowsC(QStringLiteral("CUZAVOP.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad"},
          {{"UO", "1", "UO1", "30.12.2024"}});
    // The message names the setting and its page as the settings window shows them.
    const QString druh = QStringLiteral("Uzávěrku nelze provést, v nastavení chybí údaj \"Druh pro počáteční "
                                        "stav\" (Nastavení firmy, stránka Druhy účtování).");
    const QString hv =
        QStringLiteral("Uzávěrku nelze provést, v nastavení chybí údaj \"Účet pro převod hospodářského "
                       "výsledku\" (Nastavení firmy, stránka Účetnictví - Parametry účtování).");
    // Three ways for a setting to be unusable: empty, a kind that is not in the list of kinds, and
    // an account that is not in the chart.
    for (const auto &[pole, spatne, dobre, zprava] :
         {std::tuple{"DruhPS", "", "PS", druh}, std::tuple{"DruhPS", "XX", "PS", druh},
          std::tuple{"UcetHV", "999999", "431000", hv}}) {
        SetFirma(pole, QString::fromLatin1(spatne));
        // Taken after the setting is spoiled, because that write itself changes a file of the
        // unit.
        const QMap<QString, QByteArray> nastaveno = Soubory();
        try {
            c->CloseYearUzavOp(x);
            // Reached only when the step did not throw.
            ADD_FAILURE() << pole << " not checked";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), zprava);
        }
        EXPECT_EQ(Soubory(), nastaveno) << pole;
        // The good value is put back so that the next pass can fail only for its own setting.
        SetFirma(pole, QString::fromLatin1(dobre));
    }
    EXPECT_EQ(Radky("CUZAVOP.DB", {"Doklad"}), QStringList{"UO1"});
}

TEST_F(YearEndTest, AFailureInALaterStepRollsEveryStepBack) {
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Druh", "SmerPlatby", "Castka", "CastkaVlastni"},
          {{"PK", "0001", "PK0001", "31.12.2024", "PRI", "P", "100", "100"}});
    // Fully paid and posted, so the step for receivables would want to delete it.
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "KdyUcPripad", "Celkem", "Uhrazeno", "CelkemVlastni", "UhrazVlastni",
           "Uctovano"},
          {{"FV", "0001", "01.12.2024", "100", "100", "100", "100", "A"}});
    // Taken before any step and before the other cursor starts its edit, so it is the state that
    // must come back.
    const QMap<QString, QByteArray> pred = Soubory();
    // Another cursor holds the receivable that the step would delete.
    TTable drzitel;
    drzitel.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    drzitel.SetTableName(QStringLiteral("CPZ.DB"));
    drzitel.Open();
    drzitel.First();
    // The edit holds the record until Cancel below. It has to stay open while the step runs, or
    // the delete would succeed.
    drzitel.Edit();
    {
        // The cash step succeeds inside this transaction and the next one throws. The object then
        // goes out of scope without a commit, which has to undo the finished cash step as well.
        TdmC::TUkladaciTransakce transakce(*c);
        c->CloseYearPokladna(x);
        EXPECT_THROW(c->CloseYearPZ(x), std::exception);
    }
    drzitel.Cancel();
    drzitel.Close();
    EXPECT_EQ(Soubory(), pred);
}

TEST_F(YearEndTest, DoubleEntryClosesTheAccountsAndOpensThemByInternalDocuments) {
    // 378 is a synthetic account with the analytic account 378001, and 395000 is of type R, whose
    // side depends on its balance.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"),
         {"Ucet", "SU", "AU", "Nazev", "TypUctu", "PocetAU"},
         {{"321000", "", "", "Dodavatelé", "P", "0"},
          {"378", "", "", "Jiné pohledávky", "A", "1"},
          {"378001", "378", "001", "Jiné pohledávky tuzemsko", "A", "0"},
          {"395000", "", "", "Vnitřní zúčtování", "R", "0"},
          {"501000", "", "", "Spotřeba", "N", "0"}});
    l->taRozvrh->Refresh();
    SetFirma("SledovaneObdobiOd", QDate(2024, 1, 1));
    // Kept as text to check at the end that closing the accounts leaves the start of the period as
    // it was.
    const QString obdobi = l->taFirma->FieldByName(QStringLiteral("SledovaneObdobiOd"))->AsString();
    const QDate d(2024, 12, 15);
    // By the closing date 311000 has 500 - 100 + 50 - 20 = 430. The 0.004 on 501000 and 321000
    // must be rounded away, and the 999 of 2025 must not count.
    JournalRow("PRI", d, "311000", "602000", 500);
    JournalRow("VYD", d, "501000", "321000", 1500.004);
    JournalRow("PRI", d, "221000", "311000", 100);
    JournalRow("PRI", d, "311000", "395000", 50);
    JournalRow("PRI", d, "378001", "311000", 20);
    JournalRow("PRI", QDate(2025, 1, 2), "311000", "602000", 999);
    // An internal document up to x goes with its journal row; a later one stays.
    RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Druh", "Castka"},
          {{"ID", "0100", "ID0100", "31.12.2024", "PRI", "7"},
           {"ID", "0200", "ID0200", "2.1.2025", "PRI", "8"}});
    // The amount is zero so that the row can be seen to disappear without changing any of the
    // balances.
    RowsC(QStringLiteral("CDENIK.DB"),
          {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "UcetMD", "UcetD", "Celkem"},
          {{"ID", "0100", "1", "31.12.2024", "311000", "602000", "0"}});

    c->CloseYearAccounts(QStringLiteral("ID"), x);

    // Each balance account gets a closing and an opening row, and 378 appears under its synthetic
    // number. 395000 has a credit balance and is written like a liability. In the result pass each
    // of the thirteen chart rows takes a number, written or not: they take 15 to 27, so 501000,
    // the ninth, gets 23 and 602000 gets 24. The result is 500 - 1500, a loss of 1000, booked
    // under 28 and 29.
    EXPECT_EQ(Radky("CDENIKZO.DB", {"Poradi", "KdyUcPripad", "UcetMD", "UcetD", "Celkem", "Text"}),
              (QStringList{"1|31.12.2024|702000|221000|100|Uzavření rozvahového účtu 221000",
                           "2|31.12.2024|221000|701000|100|Otevření rozvahového účtu 221000",
                           "3|31.12.2024|702000|311000|430|Uzavření rozvahového účtu 311000",
                           "4|31.12.2024|311000|701000|430|Otevření rozvahového účtu 311000",
                           "5|31.12.2024|321000|702000|1500|Uzavření rozvahového účtu 321000",
                           "6|31.12.2024|701000|321000|1500|Otevření rozvahového účtu 321000",
                           "7|31.12.2024|702000|378|20|Uzavření rozvahového účtu 378",
                           "8|31.12.2024|378|701000|20|Otevření rozvahového účtu 378",
                           "9|31.12.2024|395000|702000|50|Uzavření rozvahového účtu 395000",
                           "10|31.12.2024|701000|395000|50|Otevření rozvahového účtu 395000",
                           "23|31.12.2024|710000|501000|1500|Uzavření výsledkového účtu 501000",
                           "24|31.12.2024|602000|710000|500|Uzavření výsledkového účtu 602000",
                           "28|31.12.2024|702000|710000|1000|Převod výsledku hospodaření",
                           "29|31.12.2024|431000|701000|1000|Převod výsledku hospodaření"}));
    // Opening documents name the analytic account 378001, not 378 as above. 221000 has a balance
    // but gets no document here; it is the account of the series BU, which opens in the bank step.
    // The numbers start at 0000, and the loss comes last, without a payment direction.
    EXPECT_EQ(Radky("CINTDOKL.DB", {"Doklad", "KdyUcPripad", "Druh", "SmerPlatby", "UcetMD", "UcetD",
                                    "Castka", "ZpusobUctovani", "Text"}),
              (QStringList{"ID0000|1.1.2025|PS|P|311000|701000|430|A|Počáteční zůstatek účtu 311000",
                           "ID0001|1.1.2025|PS|P|701000|321000|1500|A|Počáteční zůstatek účtu 321000",
                           "ID0002|1.1.2025|PS|P|378001|701000|20|A|Počáteční zůstatek účtu 378001",
                           "ID0003|1.1.2025|PS|P|701000|395000|50|A|Počáteční zůstatek účtu 395000",
                           "ID0004|1.1.2025|PS||431000|701000|1000|A|Převod výsledku hospodaření",
                           "ID0200|2.1.2025|PRI||||8||"}));
    EXPECT_TRUE(Radky("CDENIK.DB", {"DoklRada", "DoklCislo"}).filter(QStringLiteral("ID|0100")).isEmpty());
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("SledovaneObdobiOd"))->AsString(), obdobi);
}

TEST_F(YearEndTest, AProfitOfZeroStillGetsItsOpeningDocument) {
    c->CloseYearAccounts(QStringLiteral("ID"), x);
    // Eight chart rows take 1 to 8 in the result pass.
    EXPECT_EQ(Radky("CDENIKZO.DB", {"Poradi", "UcetMD", "UcetD", "Celkem"}),
              (QStringList{"9|710000|702000|0", "10|701000|431000|0"}));
    EXPECT_EQ(Radky("CINTDOKL.DB", {"Doklad", "UcetMD", "UcetD", "Castka", "Text"}),
              QStringList{"ID0000|701000|431000|0|Převod výsledku hospodaření"});
}

} // namespace
