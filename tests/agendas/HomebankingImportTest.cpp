// The import of a homebanking statement file into series B of a double-entry unit whose own
// account 19-2000145399 reads ABO files: statements and items created with their totals, the
// series' next number raised, and a file imported twice leaving every table as the first import
// left it.

#include "AgendasFixture.h"
#include "BooksFixture.h"
#include "HomebankingSoubory.h"

#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "agendas/Homebanking.h"
#include "agendas/HomebankingImport.h"
#include "agendas/ImportProgress.h"
#include "agendas/PostalOrders.h"
#include "lib/FTable.h"
#include "platform/core/VFile.h"
#include "registers/AccountNumbers.h"
#include "system/DmLsys.h"
#include "system/FolderLayout.h"
#include "system/Users.h"
#include "tests/support/OtherStationEdit.h"

#include <QtCore/QTemporaryDir>

namespace {

using namespace hbtest;

// Prepares the smallest unit an import can run in: one own account row tying 19-2000145399 to
// series B and one series row for B. googletest builds a new fixture object for each test, so a
// table row or file left behind by one test does not reach the next through this class.
class HomebankingImportTest : public AgendasTest {
protected:
    void SetUp() override {
        AgendasTest::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, so the failure
        // has to be asked for here before the code below uses tables that may not be open.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        TBoUser &user = SystemApp().BoUser();
        for (qint32 right : {12, 13, 14, 15, 16, 17, 200})
            user.SetRight(kFirmaSpolecne, 1020, true, right);
        user.SetPrihlasen(true);
        // DoklRada links the account to the series and FormatHB picks the reader of the file. It
        // is the only row put here, which is why the tests that switch the format can edit the
        // table's first record without searching for it.
        RowsL("LFIRMAUC.DB", {"BaUcet", "DoklRada", "PouzivaHB", "FormatHB"},
              {{"19-2000145399", "B", "T", "ABO"}});
        // PristiCislo 0011 is the starting point of the numbers expected below. A statement
        // numbered 012 becomes B0012 and raises the field to 0013, while a statement without a
        // usable number takes 0011 itself.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena", "Ucet"},
             {{"B", "B", "Účet v korunách", "0011", "CZK", "221100"}});
        // The rows went into the tables through the fixture's helpers, so the data modules' own
        // open tables are refreshed before the import looks up the account and the series through
        // them.
        l->taFirmaUct->Refresh();
        l->taDoklRady->Refresh();
        c->taBanka->Refresh();
        c->taBankaP->Refresh();
        int stary = 0, novy = 0;
        // The key generator of the item table is checked before any import draws keys from it. The
        // two output values are required by the call and are not read here.
        qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys())->CheckKeyGen(c->taBankaP, stary, novy);
    }

    // Joins the lines with CRLF, ends the last one too, and encodes them as the homebanking files
    // are encoded. An empty list therefore gives a file holding a single CRLF, not one of zero
    // bytes. A second call with the same name truncates the first file. The name hides the base
    // class's Soubor, so reading a table's bytes needs the AgendasTest:: prefix.
    QString Soubor(const char *jmeno, const QStringList &radky) {
        const QString cesta = dir.filePath(QString::fromLatin1(jmeno));
        QFile f(cesta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KodovaniHomebankingu().encode(radky.join(QStringLiteral("\r\n")) + "\r\n"));
        return cesta;
    }

    // Holds the import files and, in the moving test, the archive folder. QTemporaryDir deletes
    // the folder with its contents when the fixture object is destroyed, so the tests clean up
    // nothing themselves.
    QTemporaryDir dir;
};

} // namespace

// Follows one file through everything it changes: the warning, the statement's header, an item and
// the series. It then repeats the import to show that the refusal leaves the five tables byte for
// byte as they were.
TEST_F(HomebankingImportTest, AFileBecomesStatementsWithTheirTotals) {
    // Amounts are written in hundredths, so 000000012345 stands for 123.45. Posting code 2 is a
    // credit. Code 7 gives no direction, and its item is there to provoke the warning checked
    // below.
    const QString soubor = Soubor("vypis.gpc", {HlavickaABO(kUcet, "012", "150324"),
                                                PolozkaABO("2", "000000012345", "0000012345"),
                                                PolozkaABO("7", "000000001000", "0000000000")});
    const TImportSouboruHB r = ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    // Zprava is filled on success as well: here it carries a warning while Ok stays true. A caller
    // cannot take a non-empty message for a failure.
    EXPECT_EQ(
        r.Zprava,
        QStringLiteral(
            "Při importu se vyskytla nezadaná částka nebo směr platby. Zkontrolujte vytvořené výpisy."));
    const QString cdata = QStringLiteral("/CDATA/S");
    // Both items are counted, the one without a direction included, while the credit total below
    // takes only the first: 123.45 and not 133.45.
    EXPECT_EQ(Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), QStringLiteral("B0012"), "PocetPolozek")
                  .toInt(),
              2);
    EXPECT_DOUBLE_EQ(
        Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), QStringLiteral("B0012"), "CelkemKredit")
            .toDouble(),
        123.45);
    // The statement's note keeps the bare file name, without the folder the file was read from.
    EXPECT_EQ(
        Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), QStringLiteral("B0012"), "Poznamka").toString(),
        QStringLiteral("vypis.gpc"));
    // The symbol is stored without its leading zeros, so the item written as 0000012345 is looked
    // up as 12345.
    EXPECT_EQ(
        Hodnota(cdata, "CBANKAP.DB", QStringLiteral("VarSym"), QStringLiteral("12345"), "ZpusobUctovani")
            .toString(),
        QStringLiteral("P"));
    // Next number 0011 and statement 012 give B0012; the next number is raised past it.
    EXPECT_EQ(Hodnota(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", QStringLiteral("Rada"), QStringLiteral("B"),
                      "PristiCislo")
                  .toString(),
              QStringLiteral("0013"));

    // The same file again: refused at its first statement, nothing of it written.
    const QByteArray banka = AgendasTest::Soubor(cdata, "CBANKA.DB"),
                     polozky = AgendasTest::Soubor(cdata, "CBANKAP.DB"),
                     rady = AgendasTest::Soubor(QStringLiteral("/LDATA/S"), "LDOKLADY.DB"),
                     denik = AgendasTest::Soubor(cdata, "CDENIK.DB"),
                     pz = AgendasTest::Soubor(cdata, "CPZ.DB");
    // The series already offers 0013, yet the statement's own number 012 leads to B0012 again, and
    // that document exists. The tables are compared as bytes, so a change that no single field
    // check would notice fails the test too.
    const TImportSouboruHB znovu =
        ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    EXPECT_FALSE(znovu.Ok);
    EXPECT_EQ(znovu.Zprava,
              QStringLiteral("Chyba při zpracování importovaného výpisu. Doklad B0012 již existuje, "
                             "zkontrolujte nebo jej nejprve smažte"));
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CBANKA.DB"), banka);
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CBANKAP.DB"), polozky);
    EXPECT_EQ(AgendasTest::Soubor(QStringLiteral("/LDATA/S"), "LDOKLADY.DB"), rady);
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CDENIK.DB"), denik);
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CPZ.DB"), pz);
}

// Two files that must not pass: one without a statement of the series' own account, and one
// without a statement at all.
TEST_F(HomebankingImportTest, AnotherAccountOrAnEmptyFileFails) {
    const TUcetRadyHB ucet = UcetRadyHB(QStringLiteral("B"));
    // The only statement belongs to a different account, so nothing is left to import and the
    // whole file fails. When a statement of the series' own account stands beside the foreign one,
    // the import succeeds and only warns, as
    // StatementsOfOneNumberKeepTheirItemsAndTheSeriesTotalsFollow shows.
    const TImportSouboruHB cizi = ImportujVypisHB(
        Soubor("cizi.gpc", {HlavickaABO(QStringLiteral("0000000000123457"), "001", "150324")}),
        QStringLiteral("B"), ucet);
    EXPECT_FALSE(cizi.Ok);
    EXPECT_EQ(cizi.Zprava,
              QStringLiteral("Bankovní účet 19-2000145399, přiřazený vybrané dokladové řadě, neodpovídá "
                             "číslu účtu 0000000000123457 v importovaném výpisu."));
    // The file consists of one line end. Only the failure is checked here, so the wording of its
    // message is not fixed by this test.
    const TImportSouboruHB prazdny = ImportujVypisHB(Soubor("prazdny.gpc", {}), QStringLiteral("B"), ucet);
    EXPECT_FALSE(prazdny.Ok);
}

namespace {

// A postal batch header: the batch's symbol and its fee in crowns and hundredths.
QString Davka(const QString &varSym, const QString &poplatek, const QString &setiny) {
    // RadekHB places each text at the column given with it, counted from 1. The batch amount at
    // columns 52 and 62 is fixed at 1000.00, the amount of the item that PostalOrdersTest stores,
    // so whether a batch matches depends on the symbol passed in.
    return RadekHB({{1, "1"}, {16, varSym}, {52, "000001000"}, {62, "00"}, {64, poplatek}, {70, setiny}});
}

// A single order: date, submission number, amount in crowns and hundredths, symbols.
QString Poukazka(const QString &datum, const QString &podaci, const QString &castka, const QString &varSym) {
    // The hundredths are fixed at 50, so an amount of 0000500 means 500.50. The line names no
    // batch: an order belongs to the nearest batch header above it.
    return RadekHB({{1, "2"},
                    {8, datum},
                    {18, podaci},
                    {23, castka},
                    {31, "50"},
                    {33, "0308"},
                    {37, varSym},
                    {47, "0000000009"}});
}

// Adds to the unit what a postal orders file is matched against: statement B0001 with one credit
// item of 1000 and symbol 12345, which stands for the whole batch until the import splits it up.
class PostalOrdersTest : public HomebankingImportTest {
protected:
    void SetUp() override {
        HomebankingImportTest::SetUp();
        if (HasFatalFailure())
            return;
        RowsC(QStringLiteral("CBANKA.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "CelkemKredit", "CelkemDebet",
               "PocetPolozek"},
              {{"B", "0001", "B0001", "2.5.2024", "1000", "0", "1"}});
        // The key 1 is written by hand and not taken from the generator. The test later finds the
        // batch's fee under this very key.
        RowsC(QStringLiteral("CBANKAP.DB"),
              {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "SmerPlatby", "Castka", "CastkaVlastni",
               "Text", "ZpusobUctovani", "Uctovano", "VarSym"},
              {{"B", "0001", "1", "2.5.2024", "P", "1000", "1000", "Poukázky", "P", "N", "12345"}});
        int stary = 0, novy = 0;
        // The base SetUp checked the generator while the item table had no row from this class. It
        // is checked again now that key 1 is taken, so that the import's new items do not run into
        // it.
        qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys())->CheckKeyGen(c->taBankaP, stary, novy);
        // The postal import receives only a file name, so the statement it works on has to be the
        // current record of taBanka. Locate makes B0001 current.
        ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), QStringLiteral("B0001")));
    }
    QVariant Polozka(const char *poznamka, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CBANKAP.DB", QStringLiteral("Poznamka"),
                       QString::fromUtf8(poznamka), pole);
    }
};

} // namespace

// Three batches follow one another, and only the middle one has the symbol 12345 of the stored
// item. The unmatched ones stand before and after it, so orders must be left out both up to the
// matching header and after the next one.
TEST_F(PostalOrdersTest, OnlyTheOrdersOfAMatchedBatchBecomeItems) {
    // The submission numbers 7, 12, 13 and 20 tell the orders apart in the results. Order 13 has
    // its date written as 1.5.2024, without the padding zeros, to show what a date in another
    // shape leads to.
    const QString soubor =
        Soubor("av.txt",
               {Davka("0000099999", "00010", "00"), Poukazka("01.05.2024", "00007", "0000100", "0000000777"),
                Davka("0000012345", "00015", "50"), Poukazka("01.05.2024", "00012", "0000500", "0000000777"),
                Poukazka("1.5.2024", "00013", "0000400", "0000000778"), Davka("0000088888", "00010", "00"),
                Poukazka("01.05.2024", "00020", "0000100", "0000000779")});
    const TImportSouboruHB r = ImportujPostovniPoukazky(soubor);
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    // Neither the orders of the first batch nor those of the last (unmatched, up to the end).
    for (const char *poznamka : {"Poukázka AV podací číslo 7", "Poukázka AV podací číslo 20"})
        EXPECT_EQ(Polozka(poznamka, "Castka").toString(), QStringLiteral("<none>")) << poznamka;
    // 500 crowns and 50 hundredths are read from two separate columns and joined into 500.5.
    EXPECT_DOUBLE_EQ(Polozka("Poukázka AV podací číslo 12", "Castka").toDouble(), 500.5);
    EXPECT_EQ(Polozka("Poukázka AV podací číslo 12", "VarSym").toString(), QStringLiteral("777"));
    EXPECT_EQ(Polozka("Poukázka AV podací číslo 12", "SmerPlatby").toString(), QStringLiteral("P"));
    // The padded date 01.05.2024 is read and stored as the day of debiting.
    EXPECT_EQ(Polozka("Poukázka AV podací číslo 12", "DatumOdepsani").toDate(), QDate(2024, 5, 1));
    // The unpadded date of order 13 leaves DatumOdepsani null but stops neither the order nor the
    // file. Its KdyUcPripad is 2 May 2024, the date that both the statement and the matched item
    // carry.
    EXPECT_FALSE(Polozka("Poukázka AV podací číslo 13", "DatumOdepsani").isValid());
    EXPECT_EQ(Polozka("Poukázka AV podací číslo 13", "KdyUcPripad").toDate(), QDate(2024, 5, 2));
    const QString cdata = QStringLiteral("/CDATA/S");
    // Key 1 held the payment of 1000 before the import and now holds the batch's fee, 15 crowns
    // and 50 hundredths. The sum for the whole batch is thus no longer stored beside its single
    // orders.
    EXPECT_DOUBLE_EQ(Hodnota(cdata, "CBANKAP.DB", QStringLiteral("Klic"), 1, "Castka").toDouble(), 15.5);
    EXPECT_EQ(Hodnota(cdata, "CBANKAP.DB", QStringLiteral("Klic"), 1, "Text").toString(),
              QStringLiteral("Poplatek za poštovní služby"));
    // The fee and the orders 12 and 13 make three items. A payment of 1000 kept as well would make
    // four.
    EXPECT_EQ(Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), QStringLiteral("B0001"), "PocetPolozek")
                  .toInt(),
              3);
    // The header is totalled from the items as they now stand: 15.50 + 500.50 + 400.50 = 916.50.
    // The orders need not add up to the batch's 1000.00 for the import to succeed.
    EXPECT_DOUBLE_EQ(
        Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), QStringLiteral("B0001"), "CelkemKredit")
            .toDouble(),
        15.5 + 500.5 + 400.5);
}

// Goes through three ways to end without a result: a bad number in a matching batch, a file
// without a matching batch, and a file that is no postal orders file. The first two are followed
// by a comparison of table bytes.
TEST_F(PostalOrdersTest, AFileThatFailsOrMatchesNothingChangesNothing) {
    const QString cdata = QStringLiteral("/CDATA/S");
    const QByteArray banka = AgendasTest::Soubor(cdata, "CBANKA.DB"),
                     polozky = AgendasTest::Soubor(cdata, "CBANKAP.DB");
    const TImportSouboruHB spatna = ImportujPostovniPoukazky(
        Soubor("spatna.txt", {Davka("12345", "00015", "50"), Poukazka("01.05.2024", "00012", "0000500", "1"),
                              Poukazka("01.05.2024", "00013", "00012a0", "2")}));
    EXPECT_FALSE(spatna.Ok);
    EXPECT_EQ(spatna.Zprava, QStringLiteral("Chybné číslo '00012a0' (řádek 3)"));
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CBANKAP.DB"), polozky);

    // The answer to the message box has to be queued before the import starts, because the box is
    // shown from inside the call.
    m_boxes.push(IDOK);
    const TImportSouboruHB zadna = ImportujPostovniPoukazky(Soubor(
        "zadna.txt", {Davka("0000099999", "00010", "00"), Poukazka("01.05.2024", "00007", "0000100", "1")}));
    // The user has already read the reason in the box, so the result fails with an empty Zprava. A
    // caller that always shows the message of a failure would show an empty one here.
    EXPECT_FALSE(zadna.Ok);
    EXPECT_EQ(zadna.Zprava, QString());
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Nenalezen soubor s odpovídajícím variabilním symbolem a částkou"));
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CBANKA.DB"), banka);
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CBANKAP.DB"), polozky);

    // The line begins with the record type of an order but has no batch header above it and none
    // of an order's columns behind it. The answer is the message about the file's structure, not
    // one about a bad number.
    const TImportSouboruHB cizi = ImportujPostovniPoukazky(Soubor("cizi.txt", {QStringLiteral("2xyz")}));
    EXPECT_EQ(cizi.Zprava,
              QStringLiteral("Importovaný soubor nemá požadovanou strukturu, patrně se nejedná o soubor "
                             "realizovaných poštovních poukázek A-V"));
}

// Covers the step after an import, moving the file to an archive. Neither a name clash nor a
// missing folder may lose or overwrite a file, so in both cases the file stays and the user is
// asked to move it by hand.
TEST_F(HomebankingImportTest, TheFileIsMovedOnlyIntoAFolderWithoutThatName) {
    const QString archiv = dir.filePath(QStringLiteral("archiv"));
    ASSERT_TRUE(QDir().mkpath(archiv));
    const QString soubor = Soubor("vypis.gpc", {HlavickaABO(kUcet, "012", "150324")});
    // Starts as false, so the true expected below can only have been written by the call.
    bool presunut = false;
    EXPECT_EQ(PresunVypisHB(soubor, archiv, presunut),
              QStringLiteral("Soubor vypis.gpc byl po importu přesunut do %1.").arg(archiv));
    EXPECT_TRUE(presunut);
    EXPECT_FALSE(QFile::exists(soubor));
    EXPECT_TRUE(QFile::exists(archiv + QStringLiteral("/vypis.gpc")));

    // A file of that name in the archive, or no archive: the file stays where it is.
    const QString znovu = Soubor("vypis.gpc", {HlavickaABO(kUcet, "013", "160324")});
    // The flag is still true from the successful move when the loop begins, so the first pass also
    // shows that a refusal resets it. The first target already holds a vypis.gpc and the second
    // folder was never created.
    for (const QString &cil : {archiv, dir.filePath(QStringLiteral("chybi"))}) {
        const QString zprava = PresunVypisHB(znovu, cil, presunut);
        EXPECT_FALSE(presunut);
        // Only the beginning of the message is compared; the words after the request to move the
        // file by hand are left open.
        EXPECT_TRUE(
            zprava.startsWith(QStringLiteral("Soubor vypis.gpc nebylo možné po importu přesunout do %1. "
                                             "Přesuňte jej ručně")
                                  .arg(cil)))
            << zprava.toStdString();
        EXPECT_TRUE(QFile::exists(znovu));
    }
    // The archived file must still be the one moved first, whose statement is numbered 012. The
    // refused file carries 013, so an overwrite would show here.
    QFile archivovany(archiv + QStringLiteral("/vypis.gpc"));
    ASSERT_TRUE(archivovany.open(QIODevice::ReadOnly));
    EXPECT_TRUE(archivovany.readAll().contains("012"));
}

// The same file is imported twice under different periods. The second success also shows that the
// refusal wrote no B0012, since an existing document of that number would have made the import
// fail.
TEST_F(HomebankingImportTest, AStatementOutsideTheProcessedPeriodFails) {
    // The period counts only once the check is switched on. It runs from 1 January to 29 February
    // 2024, and the statement of 15 March lies beyond its end.
    l->SetPeriodCheck(true);
    l->SetPeriod(TDateTime::encodeDate(2024, 1, 1), TDateTime::encodeDate(2024, 2, 29));
    const QString soubor = Soubor("brezen.gpc", {HlavickaABO(kUcet, "012", "150324")});
    const TImportSouboruHB r = ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Zprava,
              QStringLiteral("Iportovaný výpis ze dne 15.3.2024 je mimo zpracovávanmé období (1.1.2024 - "
                             "29.2.2024). Zpracovávané období můžete změnit v Nastavení"));
    // In force with an empty last date: any date passes.
    l->SetPeriod(TDateTime::encodeDate(2024, 1, 1), TDateTime());
    const TImportSouboruHB bezKonce =
        ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    EXPECT_TRUE(bezKonce.Ok) << bezKonce.Zprava.toStdString();
}

// An item is paired with a receivable by its symbol only when the symbol leaves no choice. With
// several candidates the item stays without a document and the user is not asked.
TEST_F(HomebankingImportTest, AnItemTakesTheOnlyReceivableOfItsSymbolQuietly) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
         {"Rada", "Agenda", "Nazev", "PristiCislo"}, {{"FV", "FV", "Vydané faktury", "0004"}});
    l->taDoklRady->Refresh();
    // Symbol 12345 belongs to one receivable and 555 to two of the same amount, currency and
    // direction, so nothing in these rows could decide between the two.
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "SmerPlatby", "Mena", "VarSym"},
          {{"FV", "0001", "FV0001", "1000", "P", "CZK", "12345"},
           {"FV", "0002", "FV0002", "300", "P", "CZK", "555"},
           {"FV", "0003", "FV0003", "300", "P", "CZK", "555"}});
    // The rows were placed directly in CPZ.DB, so UpdatePZZ is run on each one by series, number,
    // currency and direction before the import starts paying them.
    for (const char *cislo : {"0001", "0002", "0003"})
        ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QString::fromLatin1(cislo), QStringLiteral("CZK"),
                                 QStringLiteral("P")));
    // The items bring 123.45 for FV0001, whose total is 1000, and 100.00 for the symbol that two
    // receivables share.
    const QString soubor = Soubor("vypis.gpc", {HlavickaABO(kUcet, "012", "150324"),
                                                PolozkaABO("2", "000000012345", "0000012345"),
                                                PolozkaABO("2", "000000010000", "0000000555")});
    const TImportSouboruHB r = ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    const QString cdata = QStringLiteral("/CDATA/S");
    EXPECT_EQ(
        Hodnota(cdata, "CBANKAP.DB", QStringLiteral("VarSym"), QStringLiteral("12345"), "DokladS").toString(),
        QStringLiteral("FV0001"));
    // The payment of 123.45 is accepted against a total of 1000 and recorded as a part payment, so
    // the amounts need not agree for the symbol to match.
    EXPECT_DOUBLE_EQ(
        Hodnota(cdata, "CPZ.DB", QStringLiteral("DokladS"), QStringLiteral("FV0001"), "Uhrazeno").toDouble(),
        123.45);
    // Two receivables of the symbol: none is taken.
    EXPECT_EQ(
        Hodnota(cdata, "CBANKAP.DB", QStringLiteral("VarSym"), QStringLiteral("555"), "DokladS").toString(),
        QString());
    // No message box appeared during the test, neither for the paired item nor for the one with
    // two candidates.
    EXPECT_EQ(m_boxes.shown().size(), 0u);
}

// The symbols are read once per import: a receivable recorded or given its symbol after one
// import is found by the next, and one whose symbol went is found no more.
TEST_F(HomebankingImportTest, EachImportLooksTheSymbolsUpAfresh) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
         {"Rada", "Agenda", "Nazev", "PristiCislo"}, {{"FV", "FV", "Vydané faktury", "0003"}});
    l->taDoklRady->Refresh();
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "SmerPlatby", "Mena", "VarSym"},
          {{"FV", "0001", "FV0001", "1000", "P", "CZK", "111"}});
    ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("0001"), QStringLiteral("CZK"),
                             QStringLiteral("P")));
    const QString cdata = QStringLiteral("/CDATA/S");
    // Each file brings the symbols 111 and 222 under its own statement number. The assertion
    // inside the lambda leaves only the lambda, so after a failed import the test goes on and its
    // later checks fail as well.
    const auto importuj = [&](const char *jmeno, const char *vypis) {
        const QString soubor =
            Soubor(jmeno, {HlavickaABO(kUcet, vypis, "150324"), PolozkaABO("2", "000000000100", "0000000111"),
                           PolozkaABO("2", "000000000200", "0000000222")});
        const TImportSouboruHB r =
            ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
        ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    };
    // Both imports bring the same two symbols, so an item is identified only by its statement
    // number and symbol together.
    const auto zaplaceny = [&](const char *cislo, const char *varSym) {
        return Hodnota(cdata, "CBANKAP.DB", QStringLiteral("DoklCislo;VarSym"),
                       QVariantList{QString::fromLatin1(cislo), QString::fromLatin1(varSym)}, "DokladS")
            .toString();
    };
    importuj("1.gpc", "012");
    EXPECT_EQ(zaplaceny("0012", "111"), QStringLiteral("FV0001"));
    // No receivable has the symbol 222 yet. The second import finds one, and a symbol list kept
    // from this import would miss it.
    EXPECT_EQ(zaplaceny("0012", "222"), QString());
    // Between the imports: the symbol 111 moves to a new receivable, 222 is given to the first.
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "SmerPlatby", "Mena", "VarSym"},
          {{"FV", "0002", "FV0002", "500", "P", "CZK", "111"}});
    ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("0002"), QStringLiteral("CZK"),
                             QStringLiteral("P")));
    {
        // The symbol is changed through a separate table object, past the data module. The block
        // closes that table before the module's own is refreshed.
        TTable pz;
        pz.SetDatabaseName(unit + cdata);
        pz.SetTableName(QStringLiteral("CPZ.DB"));
        pz.Open();
        ASSERT_TRUE(pz.FindKey({QStringLiteral("FV"), QStringLiteral("0001")}));
        pz.Edit();
        pz.FieldByName(QStringLiteral("VarSym"))->SetAsString(QStringLiteral("222"));
        pz.Post();
    }
    // Lets the module's open table see both the new FV0002 and the changed symbol of FV0001.
    c->taPZ->Refresh();
    importuj("2.gpc", "013");
    // The two symbols have changed places as intended: 111 now leads to FV0002, although the
    // previous import paired it with FV0001, and 222 leads to FV0001.
    EXPECT_EQ(zaplaceny("0013", "111"), QStringLiteral("FV0002"));
    EXPECT_EQ(zaplaceny("0013", "222"), QStringLiteral("FV0001"));
}

// A file paying many receivables: their dates of the last payment, found for all of them at
// once, are those the queries of each record give; the last payment may be another table's.
TEST_F(HomebankingImportTest, ManyPaidReceivablesGetTheDateOfTheirLastPayment) {
    // Large enough for the dates to be found for many records in one import. The series' next
    // number 0041 above follows from it, so the two have to be changed together.
    constexpr int kPocet = 40;
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
         {"Rada", "Agenda", "Nazev", "PristiCislo"}, {{"FV", "FV", "Vydané faktury", "0041"}});
    l->taDoklRady->Refresh();
    // Numbers are padded to four digits, 7 giving 0007, because the series' documents are stored
    // and searched in that form.
    const auto cislo = [](int i) { return QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')); };
    {
        TTable pz;
        pz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        pz.SetTableName(QStringLiteral("CPZ.DB"));
        pz.Open();
        for (int i = 1; i <= kPocet; ++i) {
            pz.Append();
            pz.FieldByName(QStringLiteral("DoklSRada"))->SetAsString(QStringLiteral("FV"));
            pz.FieldByName(QStringLiteral("DoklSCislo"))->SetAsString(cislo(i));
            pz.FieldByName(QStringLiteral("DokladS"))->SetAsString(QStringLiteral("FV") + cislo(i));
            pz.FieldByName(QStringLiteral("Celkem"))->SetAsFloat(1000);
            pz.FieldByName(QStringLiteral("SmerPlatby"))->SetAsString(QStringLiteral("P"));
            pz.FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("CZK"));
            // Each receivable gets its own symbol, from 1001 to 1040, so every item of the file
            // finds exactly one document.
            pz.FieldByName(QStringLiteral("VarSym"))->SetAsString(QString::number(1000 + i));
            // The payments below (10 each for the first two) are counted in, as a save leaves them.
            if (i <= 2) {
                pz.FieldByName(QStringLiteral("Uhrazeno"))->SetAsFloat(10);
                pz.FieldByName(QStringLiteral("UhrazVlastni"))->SetAsFloat(10);
            }
            pz.Post();
        }
    }
    c->taPZ->Refresh();
    for (int i = 1; i <= kPocet; ++i)
        ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), cislo(i), QStringLiteral("CZK"), QStringLiteral("P")));
    // FV0001 was paid later by an item without a date of its own (its statement's counts), FV0002
    // earlier by a cash document.
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"B", "0005", "B0005", "30.4.2024"}});
    RowsC(
        QStringLiteral("CBANKAP.DB"),
        {"DoklRada", "DoklCislo", "Klic", "DoklSRada", "DoklSCislo", "Castka", "CastkaVlastni", "SmerPlatby"},
        {{"B", "0005", "900", "FV", "0001", "10", "10", "P"}});
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "DoklSRada", "DoklSCislo", "Castka", "CastkaVlastni",
           "SmerPlatby", "KdyUcPripad"},
          {{"P", "0001", "P0001", "FV", "0002", "10", "10", "P", "1.2.2024"}});
    // Item i pays 100 * i hundredths, which is i crowns: 1.00 for FV0001 and 40.00 for FV0040. The
    // amounts differ from one receivable to the next and stay far below the total of 1000.
    QStringList radky{HlavickaABO(kUcet, "012", "150324")};
    for (int i = 1; i <= kPocet; ++i)
        radky << PolozkaABO("2", QStringLiteral("%1").arg(100 * i, 12, 10, QChar(u'0')),
                            QStringLiteral("%1").arg(1000 + i, 10, 10, QChar(u'0')));
    const TImportSouboruHB r =
        ImportujVypisHB(Soubor("mnoho.gpc", radky), QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    for (int i = 1; i <= kPocet; ++i) {
        const QVariant ulozeno =
            Hodnota(QStringLiteral("/CDATA/S"), "CPZ.DB", QStringLiteral("DoklSRada;DoklSCislo"),
                    QVariantList{QStringLiteral("FV"), cislo(i)}, "DatumPoslUhrady");
        // FV0001 has a payment of 30 April, later than the file's 15 March, so importing an older
        // statement must not move its date back. The cash payment of FV0002 on 1 February is
        // earlier and gives way to 15 March, as it is for the rest.
        const QDate ocekavane = i == 1 ? QDate(2024, 4, 30) : QDate(2024, 3, 15);
        EXPECT_EQ(ulozeno.toDate(), ocekavane) << i;
        EXPECT_EQ(c->UhradyZaznamu(QStringLiteral("FV"), cislo(i), QStringLiteral("CZK"), QStringLiteral("P"))
                      .Posledni.toDate(),
                  ocekavane)
            << i;
    }
}

// The record lock of another user meets the import in the middle of a file. The items before the
// locked one have been dealt with by then, so the unchanged tables show that the file is written
// as a whole or not at all.
TEST_F(HomebankingImportTest, AReceivableHeldByAnotherStationFailsTheWholeFileNamingTheLine) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
         {"Rada", "Agenda", "Nazev", "PristiCislo"}, {{"FV", "FV", "Vydané faktury", "0002"}});
    l->taDoklRady->Refresh();
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "SmerPlatby", "Mena", "VarSym"},
          {{"FV", "0001", "FV0001", "1000", "P", "CZK", "12345"}});
    ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("0001"), QStringLiteral("CZK"),
                             QStringLiteral("P")));
    const QString cdata = QStringLiteral("/CDATA/S");
    const QByteArray banka = AgendasTest::Soubor(cdata, "CBANKA.DB"),
                     polozky = AgendasTest::Soubor(cdata, "CBANKAP.DB"),
                     pz = AgendasTest::Soubor(cdata, "CPZ.DB");
    const QString soubor =
        Soubor("vypis.gpc",
               {HlavickaABO(kUcet, "012", "150324"), PolozkaABO("2", "100", "1"), PolozkaABO("2", "200", "2"),
                PolozkaABO("2", "300", "12345"), PolozkaABO("2", "400", "4"), PolozkaABO("2", "500", "5")});
    // Keeps FV0001 in edit under another user's name while the object lives, which is until the
    // end of the test.
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + cdata,
                            QStringLiteral("CPZ.DB"), QStringLiteral("DokladS"), QStringLiteral("FV0001"));
    // If the record were not held, the import would simply succeed and the checks below would fail
    // for a misleading reason.
    ASSERT_TRUE(holder.Held());
    // The wait for a lock is cut to 200 milliseconds so that the test does not sit through the
    // usual one. The old value is put back right after the import, before the first check, because
    // the setting belongs to the session and not to this test.
    const int savedWait = Session().LockWaitMilliseconds();
    Session().SetLockWaitMilliseconds(200);
    const TImportSouboruHB r = ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    Session().SetLockWaitMilliseconds(savedWait);
    EXPECT_FALSE(r.Ok);
    // The text after the colon gives the cause met at the line. It is not compared, only the line
    // number in front of it.
    EXPECT_TRUE(
        r.Zprava.startsWith(QStringLiteral("Chyba při zpracování importovaného výpisu. Chyba při importu "
                                           "(řádek 4): ")))
        << r.Zprava.toStdString();
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CBANKA.DB"), banka);
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CBANKAP.DB"), polozky);
    EXPECT_EQ(AgendasTest::Soubor(cdata, "CPZ.DB"), pz);
}

// Two statements of one file keep their own items and totals.
TEST_F(HomebankingImportTest, MbestStatementsWithoutANumberTakeTheSeriesNextNumber) {
    {
        TTable ucty;
        ucty.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        ucty.SetTableName(QStringLiteral("LFIRMAUC.DB"));
        ucty.Open();
        // The table has the one row written by SetUp, and Open leaves it current, so it can be
        // edited without a search.
        ucty.Edit();
        ucty.FieldByName(QStringLiteral("FormatHB"))->SetAsString(QStringLiteral("MBEST"));
        ucty.Post();
    }
    // The change was made through another table object. Without the refresh the lookup of the
    // account could still see ABO and read the file in the wrong format.
    l->taFirmaUct->Refresh();
    // The number stands at column 27. Neither of the two used below, 000 and 0A1, serves as a
    // statement number, so the series supplies 0011 and 0012 instead.
    const auto hlavicka = [](const char *cislo) {
        return RadekHB({{1, "51"}, {3, kUcet}, {19, "20240315"}, {27, QString::fromLatin1(cislo)}});
    };
    // The amount is in hundredths, so 1250 at the end means 12.50. The same item follows both
    // headers: items gathered under one statement would show as a total of 25 there.
    const QString polozka =
        RadekHB({{1, "52"}, {24, "0000000000987654"}, {47, "1"}, {48, "CZK"}, {51, "000000000001250"}});
    const TImportSouboruHB r = ImportujVypisHB(
        Soubor("vypis.kmo", {QStringLiteral("HO"), hlavicka("000"), polozka, hlavicka("0A1"), polozka}),
        QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    const QString cdata = QStringLiteral("/CDATA/S");
    {
        // The items are read in the table's own order. One for each number is expected, so an item
        // stored twice or under the other statement fails the comparison.
        TTable t;
        t.SetDatabaseName(unit + cdata);
        t.SetTableName(QStringLiteral("CBANKAP.DB"));
        t.Open();
        QStringList cisla;
        for (t.First(); !t.Eof(); t.Next())
            cisla << t.FieldByName(QStringLiteral("DoklCislo"))->AsString();
        EXPECT_EQ(cisla, QStringList({"0011", "0012"}));
    }
    for (const char *doklad : {"B0011", "B0012"})
        EXPECT_DOUBLE_EQ(
            Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), QString::fromLatin1(doklad), "CelkemKredit")
                .toDouble(),
            12.5)
            << doklad;
    // The next number has to move once for each statement that took one: 0011, then 0012, leaving
    // 0013.
    EXPECT_EQ(Hodnota(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", QStringLiteral("Rada"), QStringLiteral("B"),
                      "PristiCislo")
                  .toString(),
              QStringLiteral("0013"));
}

namespace {

// What an import reports of its progress, in order.
class ZaznamPrubehu : public TPrubehImportu {
public:
    // A new phase is recorded as its text with the number of steps announced, so the test sees
    // both in a single string.
    void Zacni(const QString &text, int maximum) override {
        zaznam << QStringLiteral("%1 (%2)").arg(text).arg(maximum);
    }
    // Steps in a row are gathered into one entry, a plus sign for each. The entry made by Zacni
    // does not begin with a plus, so the first step after it opens a new entry, and three steps of
    // one phase read as +++.
    void Krok() override {
        if (!zaznam.isEmpty() && zaznam.last().startsWith(u'+'))
            zaznam.last() += u'+';
        else
            zaznam << QStringLiteral("+");
    }
    QStringList zaznam;
};

} // namespace

// The progress of a file: its lines, then its work rows step by step (the 076 line is part of
// its item, the line of another record type is no work row).
TEST_F(HomebankingImportTest, TheProgressCountsTheLinesThenTheWorkRows) {
    // The file has four lines but only three work rows, the header and the two items, because the
    // 076 line adds to the item above it.
    const QString soubor = Soubor(
        "vypis.gpc", {HlavickaABO(kUcet, "012", "150324"), PolozkaABO("2", "000000012345", "0000012345"),
                      RadekHB({{1, "076"}, {30, "140324"}}), PolozkaABO("1", "000000001000", "0000000000")});
    ZaznamPrubehu prubeh;
    const TImportSouboruHB r =
        ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")), &prubeh);
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    const QString text =
        QStringLiteral("Probíhá import výpisu ze souboru ") + QDir::toNativeSeparators(soubor);
    // The first phase announces 4 lines and is followed directly by the second, so it reports no
    // single steps. The second announces 3 rows and makes exactly three steps.
    EXPECT_EQ(prubeh.zaznam, QStringList({text + " (4)", text + " (3)", "+++"}));
}

// A file of four statements, the first of another account: that statement and its item are
// skipped with the warning naming its account; the three statements numbered 012 each become
// a statement of the series with its own item, totals equal to their items (posting codes 4
// and 5 as credit and debit), the series' totals following them, and the series' next number
// raised past the numbers used.
TEST_F(HomebankingImportTest, StatementsOfOneNumberKeepTheirItemsAndTheSeriesTotalsFollow) {
    const QString cizi = QStringLiteral("0000000000123457");
    // In crowns, the foreign statement brings 999.00, which must appear nowhere. The own ones
    // bring a credit of 100.00, a debit of 40.00, and a credit of 7.50 with a debit of 2.50.
    const QString soubor =
        Soubor("vypis.gpc", {HlavickaABO(cizi, "099", "140324"), PolozkaABO("2", "000000099900"),
                             HlavickaABO(kUcet, "012", "150324"), PolozkaABO("2", "000000010000"),
                             HlavickaABO(kUcet, "012", "150324"), PolozkaABO("1", "000000004000"),
                             HlavickaABO(kUcet, "012", "150324"), PolozkaABO("4", "000000000750"),
                             PolozkaABO("5", "000000000250")});
    const TImportSouboruHB r = ImportujVypisHB(soubor, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    // The foreign account is reported as a warning with Ok still true, because the file also held
    // statements of the series' own account.
    EXPECT_EQ(
        r.Zprava,
        QStringLiteral("Importovaný soubor obsahuje ještě pohyby dalšího bankovního účtu %1").arg(cizi));
    const QString cdata = QStringLiteral("/CDATA/S");
    // The first statement takes the plain number, and each further one with the same number gets a
    // suffix counted from 001. The figures are those of each statement alone, so an item under the
    // wrong header changes two rows of this table.
    struct Vypis {
        const char *doklad;
        int pocet;
        double kredit, debet;
    } const vypisy[] = {{"B0012", 1, 100, 0}, {"B0012/001", 1, 0, 40}, {"B0012/002", 2, 7.5, 2.5}};
    for (const Vypis &v : vypisy) {
        const QString doklad = QString::fromLatin1(v.doklad);
        EXPECT_EQ(Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), doklad, "PocetPolozek").toInt(),
                  v.pocet)
            << v.doklad;
        EXPECT_DOUBLE_EQ(
            Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), doklad, "CelkemKredit").toDouble(),
            v.kredit)
            << v.doklad;
        EXPECT_DOUBLE_EQ(
            Hodnota(cdata, "CBANKA.DB", QStringLiteral("Doklad"), doklad, "CelkemDebet").toDouble(), v.debet)
            << v.doklad;
    }
    // The amount 999 occurs only in the skipped statement, so finding it under any number would
    // mean its item was imported.
    EXPECT_EQ(Hodnota(cdata, "CBANKAP.DB", QStringLiteral("Castka"), 999, "DoklCislo").toString(),
              QStringLiteral("<none>"));
    const QString ldata = QStringLiteral("/LDATA/S");
    // Receipts of the series add up the credits of all three statements: 100 + 7.50 = 107.50.
    EXPECT_DOUBLE_EQ(
        Hodnota(ldata, "LDOKLADY.DB", QStringLiteral("Rada"), QStringLiteral("B"), "Prijem").toDouble(),
        107.5);
    // Expenditure adds up the debits in the same way: 40 + 2.50 = 42.50.
    EXPECT_DOUBLE_EQ(
        Hodnota(ldata, "LDOKLADY.DB", QStringLiteral("Rada"), QStringLiteral("B"), "Vydej").toDouble(), 42.5);
    // The suffixes use up no numbers of the series. Three statements numbered 012 raise it to
    // 0013, just as one would.
    EXPECT_EQ(
        Hodnota(ldata, "LDOKLADY.DB", QStringLiteral("Rada"), QStringLiteral("B"), "PristiCislo").toString(),
        QStringLiteral("0013"));
}

// In a household every imported item is posted automatically ("A"), kind or not; its payment
// currency is the unit's own.
TEST_F(HomebankingImportTest, AHouseholdsItemsTakeTheAutomaticPostingMode) {
    // The kind of the unit is changed in the fixture, and the assertion confirms that the
    // application sees it. Without that, a wrong posting mode below could not be told from a
    // switch that never took effect.
    typ = QStringLiteral("H");
    ASSERT_TRUE(TdmL::JeDomacnost());
    // The series keeps CZK as its currency, so EUR in the item can only have come from the unit's
    // own setting.
    SetFirma("Mena", QStringLiteral("EUR"));
    const TImportSouboruHB r =
        ImportujVypisHB(Soubor("vypis.gpc", {HlavickaABO(kUcet, "012", "150324"),
                                             PolozkaABO("2", "000000012345", "0000012345")}),
                        QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    const QString cdata = QStringLiteral("/CDATA/S");
    EXPECT_EQ(
        Hodnota(cdata, "CBANKAP.DB", QStringLiteral("VarSym"), QStringLiteral("12345"), "ZpusobUctovani")
            .toString(),
        QStringLiteral("A"));
    EXPECT_EQ(Hodnota(cdata, "CBANKAP.DB", QStringLiteral("VarSym"), QStringLiteral("12345"), "MenaCizi")
                  .toString(),
              QStringLiteral("EUR"));
}

// Each format through the import, by the format code of the series' own account: ABOOL with
// its accounts in the bank's order, CITIBANK by its comma-separated items (its own account
// without a prefix), and the formats without a reader failing with their reason.
TEST_F(HomebankingImportTest, EachFormatOfTheAccountReadsItsFiles) {
    // Rearranges the account number into the order this format uses and drops the hyphen, since
    // the fixed columns of the file hold digits only.
    const auto abool = [](const QString &ucet) { return PrevodUctuABO(ucet, false).remove(u'-'); };
    // One case holds the format and own account to set, the lines of the file and the outcome. For
    // a case that passes, the counter-account is the form stored in the item: 987654 when there is
    // no prefix, 19-0000123457 when there is one. CITIBANK writes 12.50 with a decimal point,
    // while ABOOL counts in hundredths.
    struct Pripad {
        const char *format, *ucet;
        QStringList radky;
        const char *chyba; // empty: the file passes with one item of this counter-account
        const char *protiucet;
        double castka;
    } const pripady[] = {
        {"ABOOL",
         "19-2000145399",
         {HlavickaABO(abool(kUcet), "012", "150324"),
          PolozkaABO("2", "000000012345", "0000012345", abool(QStringLiteral("0000000000987654")))},
         "",
         "987654",
         123.45},
        {"CITIBANK",
         "2000145399",
         {QStringLiteral("1,2000145399,x,x,x,15032024"),
          QStringLiteral("2,01,x,x,x,14032024,12.50,2,19,123457,0800,0308,0000012345,0077,Nájem,Vzkaz")},
         "",
         "19-0000123457",
         12.5},
        {"GEMINI",
         "19-2000145399",
         {QStringLiteral("cokoli")},
         "Chyba při importu výpisu. Import výpisů ve formátu GEMINI není podporován.",
         "",
         0},
        {"ZB",
         "19-2000145399",
         {QStringLiteral("cokoli")},
         "Chyba při importu výpisu. Import výpisů ve formátu ZB není podporován.",
         "",
         0},
    };
    // The cases run one after another in the same unit, so the statement from ABOOL is still there
    // when CITIBANK is read. Each case therefore has its own counter-account to find its item by.
    for (const Pripad &p : pripady) {
        {
            TTable ucty;
            ucty.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
            ucty.SetTableName(QStringLiteral("LFIRMAUC.DB"));
            ucty.Open();
            // The single account row is changed for each case. The own account changes with the
            // format because the file's header must name the same account as the row.
            ucty.Edit();
            ucty.FieldByName(QStringLiteral("FormatHB"))->SetAsString(QString::fromLatin1(p.format));
            ucty.FieldByName(QStringLiteral("BaUcet"))->SetAsString(QString::fromLatin1(p.ucet));
            ucty.Post();
        }
        l->taFirmaUct->Refresh();
        const TImportSouboruHB r =
            ImportujVypisHB(Soubor("vypis", p.radky), QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
        // For a format without a reader the complete message is compared and the loop moves on,
        // since there is no item to look for.
        if (*p.chyba) {
            EXPECT_FALSE(r.Ok) << p.format;
            EXPECT_EQ(r.Zprava, QString::fromUtf8(p.chyba)) << p.format;
            continue;
        }
        ASSERT_TRUE(r.Ok) << p.format << ": " << r.Zprava.toStdString();
        const QVariant castka = Hodnota(QStringLiteral("/CDATA/S"), "CBANKAP.DB", QStringLiteral("BaUcet"),
                                        QString::fromLatin1(p.protiucet), "Castka");
        EXPECT_DOUBLE_EQ(castka.toDouble(), p.castka) << p.format << " " << castka.toString().toStdString();
    }
}

namespace {

// Imports into series B of a unit of the kind given, with a payable R0001 of 1 000 (symbol
// 77000001); the second parameter: an item saved by hand before the first import.
class HomebankingImportTotalsTest : public BooksTest,
                                    public ::testing::WithParamInterface<std::tuple<const char *, bool>> {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (HasFatalFailure())
            return;
        // Knihy and Zaznam can fail with fatal assertions of their own, which end only those
        // functions. The payable is therefore added only if the books were set up.
        Knihy(std::get<0>(GetParam()));
        if (!HasFatalFailure())
            Zaznam("0001", "V", "1000");
    }
    // Reads a number from the R series of receivables and payables. A missing record also converts
    // to 0, so an expectation of 0 would prove nothing here.
    double PZ(const char *cislo, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPZ.DB", QStringLiteral("DoklSRada;DoklSCislo"),
                       QVariantList{QStringLiteral("R"), QString::fromLatin1(cislo)}, pole)
            .toDouble();
    }
    // Two statements may carry the same symbol, so the statement number is part of the search.
    QString Polozka(const char *cislo, const char *varSym, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CBANKAP.DB", QStringLiteral("DoklCislo;VarSym"),
                       QVariantList{QString::fromLatin1(cislo), QString::fromLatin1(varSym)}, pole)
            .toString();
    }
};

} // namespace

// An item that pays the payable is saved as one saved by hand: the payable's paid amount and its
// journal row with the totals the row moves; one naming no document and without a kind stays
// unposted and fails nothing. A hand item saved before changes neither; nor does one saved
// between two imports shift the series by its statement.
TEST_P(HomebankingImportTotalsTest, ImportedItemsMoveTheTotalsOfTheirRowsOnly) {
    // For half of the runs the totals are already moved by an item of 30 when the import begins.
    // The expectations below stay the same in both halves, so the import must add to the totals
    // and not set them.
    if (std::get<1>(GetParam())) {
        RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
              {{"B", "0005", "B0005", "10.3.2024"}});
        RucniPolozka(QStringLiteral("B0005"), "PRI", 30);
        if (HasFatalFailure())
            return;
    }
    // The debit of 400.00 carries the payable's symbol 77000001, written with leading zeros. The
    // credit of 50.00 has the symbol 99, which belongs to no document.
    const TImportSouboruHB r = Importuj("101.gpc", {HlavickaABO(kUcet, "101", "150324"),
                                                    PolozkaABO("1", "000000040000", "0077000001"),
                                                    PolozkaABO("2", "000000005000", "0000000099")});
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();
    EXPECT_EQ(Polozka("0101", "77000001", "DokladS"), QStringLiteral("R0001"));
    // The paired item is marked as posted, while the item without a document stays at N. The
    // import succeeds with both in one file.
    EXPECT_EQ(Polozka("0101", "77000001", "Uctovano"), QStringLiteral("A"));
    EXPECT_EQ(Polozka("0101", "99", "Uctovano"), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(PZ("0001", "Uhrazeno"), 400);
    // The turnover of kind ZAV is exactly the payment of 400. Neither the unposted 50 nor the 30
    // entered by hand under kind PRI may show up in it.
    EXPECT_DOUBLE_EQ(Hodnota(QStringLiteral("/LDATA/S"), "LDRUHY.DB", QStringLiteral("Druh"),
                             QStringLiteral("ZAV"), "Obrat")
                         .toDouble(),
                     400);
    // Run after each import, so that totals drifting away from their rows are caught at the import
    // that caused it and not only at the end.
    SouctyOdpovidajiRadkum();

    // This item goes into the imported statement B0101 itself. The next import then starts from a
    // series whose totals were last moved by a save by hand.
    RucniPolozka(QStringLiteral("B0101"), "PRI", 250);
    if (HasFatalFailure())
        return;
    const TImportSouboruHB druhy = Importuj(
        "102.gpc", {HlavickaABO(kUcet, "102", "160324"), PolozkaABO("1", "000000005000", "0000000098")});
    ASSERT_TRUE(druhy.Ok) << druhy.Zprava.toStdString();
    SouctyOdpovidajiRadkum();
    // No message was shown in the whole run, by the imports or by the saves by hand between them.
    EXPECT_EQ(m_boxes.texts(), QStringList());
}

// Three kinds of unit, each with and without the earlier hand item, make six runs.
INSTANTIATE_TEST_SUITE_P(UnitKinds, HomebankingImportTotalsTest,
                         ::testing::Combine(::testing::Values("H", "J", "P"), ::testing::Bool()));

namespace {

// Every stored field of the series' items of one statement, by key order.
QList<QVariantList> RadkyVypisu(const QString &tabulky, const QString &cislo) {
    // Opens a table object of its own, so the position and any filter of the data module's table
    // neither influence the result nor are disturbed by it.
    TTable t;
    t.SetDatabaseName(tabulky);
    t.SetTableName(QStringLiteral("CBANKAP.DB"));
    t.Open();
    QList<QVariantList> radky;
    for (t.First(); !t.Eof(); t.Next()) {
        if (t.FieldByName(QStringLiteral("DoklCislo"))->AsString() != cislo)
            continue;
        QVariantList radek;
        // Fields are taken by position, whatever they are called, so a field added to the table
        // later is compared without a change here. The caller finds single fields again by the
        // same index.
        for (int i = 0; i < t.Fields().Count(); ++i)
            radek << t.Fields()[i]->AsVariant();
        radky << radek;
    }
    return radky;
}

// Returns the keys in the order the table is read, without sorting. Comparing the list therefore
// checks the order as well as the values, and a statement that does not exist gives an empty list.
QList<int> KliceVypisu(const QString &tabulky, const QString &cislo) {
    TTable t;
    t.SetDatabaseName(tabulky);
    t.SetTableName(QStringLiteral("CBANKAP.DB"));
    t.Open();
    QList<int> klice;
    for (t.First(); !t.Eof(); t.Next())
        if (t.FieldByName(QStringLiteral("DoklCislo"))->AsString() == cislo)
            klice << t.FieldByName(QStringLiteral("Klic"))->AsInteger();
    return klice;
}

} // namespace

// The items of a file take their keys as one block of the generator: consecutive, after a key
// another user took, and the generator moved past them in one write. The generator's write is
// part of the file's transaction: a file that fails after its first items gives the block back
// with everything else it wrote, so the next file takes the same keys and none is used twice.
TEST_F(HomebankingImportTest, ItemsTakeOneBlockOfKeysThatAFailedFileGivesBack) {
    auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys());
    ASSERT_TRUE(lsys);
    const QString generator = c->taBankaP->TableName();
    const QString cdata = unit + QStringLiteral("/CDATA/S");
    // Takes a key as another user would, so the import cannot simply start from the generator's
    // first value. All the values expected below are counted from this one.
    const int jiny = lsys->KeyGenNext(generator);

    // B0013 exists before the import, so the second statement of the file below is bound to
    // collide with it, after the first one has had its two items processed.
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"B", "0013", "B0013"}});
    c->taBanka->Refresh();
    const TImportSouboruHB chybny = ImportujVypisHB(
        Soubor("chybny.gpc",
               {HlavickaABO(kUcet, "012", "150324"), PolozkaABO("2", "100", "1"), PolozkaABO("2", "200", "2"),
                HlavickaABO(kUcet, "013", "150324"), PolozkaABO("2", "300", "3")}),
        QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_FALSE(chybny.Ok);
    // Statement 012 was in order by itself, but it belongs to the failed file and has to disappear
    // with it.
    EXPECT_TRUE(KliceVypisu(cdata, QStringLiteral("0012")).isEmpty());
    {
        TTable klice;
        klice.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        klice.SetTableName(QStringLiteral("LKLICE.DB"));
        klice.Open();
        // DalsiHodnota is the key to be given out next. It is again the one right after the other
        // user's key, so the failed file has used up none.
        ASSERT_TRUE(klice.FindKey({generator}));
        EXPECT_EQ(klice.FieldByName(QStringLiteral("DalsiHodnota"))->AsInteger(), jiny + 1);
    }

    // Statement 012 can be imported again because nothing of it was left behind. Its three items
    // get jiny + 1 to jiny + 3, starting with the first key the failed file gave back.
    const TImportSouboruHB dobry =
        ImportujVypisHB(Soubor("dobry.gpc", {HlavickaABO(kUcet, "012", "150324"), PolozkaABO("2", "100", "1"),
                                             PolozkaABO("1", "200", "2"), PolozkaABO("2", "300", "3")}),
                        QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(dobry.Ok) << dobry.Zprava.toStdString();
    EXPECT_EQ(KliceVypisu(cdata, QStringLiteral("0012")), QList<int>({jiny + 1, jiny + 2, jiny + 3}));
    // Exactly three keys were used for three items: the next one follows without a gap or an
    // overlap.
    EXPECT_EQ(lsys->KeyGenNext(generator), jiny + 4);
}

// A statement imported as one run writes the same items as its items saved one at a time by
// the item's own steps (a key from the generator each, the usual post): every stored field but
// the statement's number, and the same header totals.
TEST_F(HomebankingImportTest, AnImportedStatementEqualsItsItemsSavedOneByOne) {
    // The items differ on purpose: two credits, a debit, one with an all-zero symbol and an
    // account of its own, and one with code 7, which gives no direction. Each sends the two ways
    // of saving through other branches.
    const QStringList radky = {HlavickaABO(kUcet, "012", "150324"),
                               PolozkaABO("2", "000000012345", "0000012345"),
                               PolozkaABO("1", "000000001000", "0000000077"),
                               PolozkaABO("2", "000000000050", "0000000000",
                                          QStringLiteral("0000000000123456"), QStringLiteral("000000")),
                               PolozkaABO("7", "000000002000", "0000000001")};
    const TImportSouboruHB r =
        ImportujVypisHB(Soubor("vypis.gpc", radky), QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(r.Ok) << r.Zprava.toStdString();

    // An empty statement B0013, then the same items into it one by one.
    const TImportSouboruHB prazdny =
        ImportujVypisHB(Soubor("prazdny.gpc", {HlavickaABO(kUcet, "013", "150324")}), QStringLiteral("B"),
                        UcetRadyHB(QStringLiteral("B")));
    ASSERT_TRUE(prazdny.Ok) << prazdny.Zprava.toStdString();
    // Reads the same lines without importing them. The rows obtained are what the loop below saves
    // one at a time, so both statements come from the same reading and can differ only in how they
    // were saved.
    const TCteniHB cteni = CtiVypisHB(TFormatHB::ABO, radky, UcetKPorovnani(QStringLiteral("19-2000145399")),
                                      QStringLiteral("CZK"));
    ASSERT_TRUE(cteni.Ok);
    {
        // The result says whether this call changed the link, and only then is it undone at the
        // end. A link that was already in place is left alone.
        const bool odpojene = c->LinkBankaP();
        ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("DoklRada;DoklCislo"),
                                       QVariantList{QStringLiteral("B"), QStringLiteral("0013")}));
        // All four items and the header's totals are saved inside one frame.
        TUkladaciRamec ramec(
            *c, {.titulek = QStringLiteral("Bankovní výpisy"), .poSelhani = TPoSelhani::Vyhodit});
        ramec.Proved([&] {
            {
                // Lives only in the inner block, so it is gone before the header is located again
                // and its totals are worked out.
                TPripravaVypisu priprava(*c);
                TDataSet *p = c->taBankaP;
                for (const TRadekHB &radek : cteni.Radky) {
                    // The header row describes the statement, and B0013 already exists from the
                    // import of the empty file.
                    if (radek.Hlavicka)
                        continue;
                    // The loop contains no Post: the record opened here is completed by
                    // DokonciImportovanouPolozku at the end of the same pass.
                    p->Append();
                    NastavTextHB(p, "DoklRada", QStringLiteral("B"));
                    NastavTextHB(p, "DoklCislo", QStringLiteral("0013"));
                    NastavTextHB(p, "BaUcet", radek.BaUcet);
                    NastavTextHB(p, "KodBanky", radek.KodBanky);
                    NastavTextHB(p, "SmerPlatby", radek.SmerPlatby);
                    p->FieldByName(QStringLiteral("Castka"))->SetAsFloat(radek.Castka);
                    p->FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(radek.Castka);
                    // Set after the direction and the amount, through a function of its own and
                    // not as a plain field. The text is dealt with only later, because by then the
                    // item may already have one.
                    NastavVarSymPolozky(*c, radek.VS);
                    NastavTextHB(p, "KonSym", radek.KS);
                    NastavTextHB(p, "SpecSym", radek.SS);
                    // A text the item already has is kept, and the one from the file goes into the
                    // note. Only an item without a text takes the file's text as its own.
                    if (!p->FieldByName(QStringLiteral("Text"))->AsString().isEmpty())
                        NastavTextHB(p, "Poznamka", radek.Text);
                    else
                        NastavTextHB(p, "Text", radek.Text);
                    if (!radek.AV.isEmpty()) {
                        // Joins the message to the note with a semicolon. A note "a" and a message
                        // "x" give "a;x"; with an empty note the result ";x" loses its leading
                        // semicolon in the loop below and becomes "x".
                        QString poznamka =
                            p->FieldByName(QStringLiteral("Poznamka"))->AsString() + u';' + radek.AV;
                        while (poznamka.startsWith(u';'))
                            poznamka.remove(0, 1);
                        NastavTextHB(p, "Poznamka", poznamka);
                    }
                    NastavTextHB(p, "MenaCizi", radek.MenaPlatby);
                    // The payment amount is optional in the row that was read; when it is absent,
                    // 0 is stored.
                    p->FieldByName(QStringLiteral("CastkaCizi"))->SetAsFloat(radek.CastkaPlatby.value_or(0));
                    // A zero value stands for a due date that was not given, and the date of the
                    // statement takes its place.
                    p->FieldByName(QStringLiteral("KdyUcPripad"))
                        ->SetAsDateTime(radek.DatumSpl.value() != 0 ? radek.DatumSpl : radek.DatumVypisu);
                    DokonciImportovanouPolozku(*c, *l, radek.DatumOdepsani);
                }
            }
            // The totals are written to the current header, so the statement is located again
            // after the items have been saved.
            ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("DoklRada;DoklCislo"),
                                           QVariantList{QStringLiteral("B"), QStringLiteral("0013")}));
            c->SoucetPolozekBanky();
        });
        if (odpojene)
            c->UnlinkBankaP();
    }

    const QString cdata = unit + QStringLiteral("/CDATA/S");
    QList<QVariantList> vcelku = RadkyVypisu(cdata, QStringLiteral("0012")),
                        poJedne = RadkyVypisu(cdata, QStringLiteral("0013"));
    // The loops below index four rows in both lists, so the sizes have to be certain first. A
    // shorter list would be read past its end.
    ASSERT_EQ(vcelku.size(), 4);
    ASSERT_EQ(poJedne.size(), 4);
    TTable t;
    t.SetDatabaseName(cdata);
    t.SetTableName(QStringLiteral("CBANKAP.DB"));
    t.Open();
    // The positions are looked up by name once and then used in the lists from RadkyVypisu, which
    // hold the fields in the same order.
    const int cisloPole = t.FieldByName(QStringLiteral("DoklCislo"))->Index(),
              klicPole = t.FieldByName(QStringLiteral("Klic"))->Index(),
              zmenenoPole = t.FieldByName(QStringLiteral("Zmeneno"))->Index();
    for (int i = 0; i < 4; ++i) {
        // The one-by-one items come after the run's: each key four further.
        EXPECT_EQ(poJedne[i][klicPole].toInt(), vcelku[i][klicPole].toInt() + 4);
        // The statement number, the key and the time of writing differ by nature, so they are
        // blanked on both sides. Everything else has to be equal.
        for (QVariantList *radek : {&vcelku[i], &poJedne[i]}) {
            (*radek)[cisloPole] = QVariant();
            (*radek)[klicPole] = QVariant();
            (*radek)[zmenenoPole] = QVariant(); // the time of the write
        }
        // Values are compared as text, which makes a null field and an empty one equal. On a
        // difference the item and the name of the field are printed.
        for (int f = 0; f < t.Fields().Count(); ++f)
            EXPECT_EQ(vcelku[i][f].toString(), poJedne[i][f].toString())
                << "item " << i << ", " << t.Fields()[f]->FieldName().toStdString();
    }
    // The headers were totalled in two ways, by the import and by SoucetPolozekBanky, and must
    // agree. By the lines above the credit is 123.45 + 0.50 = 123.95 with four items counted.
    for (const char *pole : {"CelkemKredit", "CelkemDebet", "PocetPolozek"})
        EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CBANKA.DB", QStringLiteral("Doklad"),
                          QStringLiteral("B0012"), pole),
                  Hodnota(QStringLiteral("/CDATA/S"), "CBANKA.DB", QStringLiteral("Doklad"),
                          QStringLiteral("B0013"), pole))
            << pole;
}

// The import's work table lies in the run's work folder: its rows are committed without a sync,
// while a table of the unit's data folders still syncs at its commit.
TEST_F(HomebankingImportTest, TheWorkTableCommitsWithoutASyncAndTheUnitsTablesSync) {
    // Only the reader is called, without an import, so no table of the unit is written while the
    // syncs are being counted.
    const TCteniHB cteni = CtiVypisHB(
        TFormatHB::ABO, {HlavickaABO(kUcet, "012", "150324"), PolozkaABO("2", "000000012345", "0000012345")},
        UcetKPorovnani(QStringLiteral("19-2000145399")), QStringLiteral("CZK"));
    ASSERT_TRUE(cteni.Ok);
    TTable prace;
    VytvorPracovniTabulkuHB(prace, GetWrkDir());
    // The counter covers the whole process, so only the difference around the writes means
    // anything. It is taken after the work table was created, which leaves the creation out.
    quint64 pred = vfs::syncCount();
    ZapisRadkyHB(prace, cteni.Radky);
    // Checked before Close, so that the result speaks for the writing of the rows alone.
    EXPECT_EQ(vfs::syncCount(), pred);
    prace.Close();

    // This half is the control: it shows that the counter does rise when a table in the unit's
    // data folder is posted. Without it, a counter that never moved would pass the check above.
    ASSERT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("B")));
    pred = vfs::syncCount();
    l->taDoklRady->Edit();
    l->taDoklRady->FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Běžný účet"));
    l->taDoklRady->Post();
    EXPECT_GT(vfs::syncCount(), pred);
}
