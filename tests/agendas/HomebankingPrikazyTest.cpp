// The payment-order files for homebanking against files written by hand from the layouts: ABO
// for the banks with their own header lines, MBEST and CITIBANK; the amounts in hundredths, the
// cleaned messages and the refusals.

#include "agendas/HomebankingPrikazy.h"
#include "agendas/Homebanking.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

// Opened without the text flag, so the CR LF line ends reach the comparison unchanged. The bytes
// are decoded with the homebanking code page because the writers return a QString, not bytes. A
// file that can't be opened records a failure under its name, and the test runs on.
QString VzorHB(const char *name) {
    QFile f(QStringLiteral(VARNEL_HOMEBANKING_TEST_DATA "/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return KodovaniHomebankingu().decode(f.readAll());
}

// Short values on purpose: the expected UHL1 line shows how they are laid out, with NOVAKOVI and
// 12345 filled up with blanks, and 010 and 020 written next to each other.
THBParametry ParametryHB() {
    THBParametry u;
    u.ZkrNazev = QStringLiteral("NOVAKOVI");
    u.CisloKlienta = QStringLiteral("12345");
    u.CisloPobocky = QStringLiteral("045");
    u.IntervalOd = QStringLiteral("010");
    u.IntervalDo = QStringLiteral("020");
    u.PevnaCastKlice = QStringLiteral("ABC123");
    u.CisloStanice = QStringLiteral("42");
    u.IdentPorizovatele = QStringLiteral("NOVAK");
    return u;
}

// The account is given in its short form, so the expected 000019-2000145399 also checks the
// padding of the prefix to six digits. The due date appears in the ABO files as 200326.
THBPrikaz PrikazHB(const char *banka) {
    THBPrikaz p;
    p.DoklCislo = QStringLiteral("0012");
    p.DatumSpl = TDateTime::encodeDate(2026, 3, 20);
    p.BaUcet = QStringLiteral("19-2000145399");
    p.KodBanky = QString::fromLatin1(banka);
    p.Mena = QStringLiteral("CZK");
    return p;
}

// The braces fill THBPolozka by position, so the order here must follow the order of its fields.
// Several neighbours are strings, and a swap would still compile. The texts are read as UTF-8
// since messages and notes carry Czech letters.
THBPolozka PolozkaHB(const char *ucet, const char *banka, double castka, const char *varSym,
                     const char *konSym, const char *specSym, const char *zprava, const char *poznamka) {
    return {QString::fromUtf8(ucet),   QString::fromUtf8(banka),   castka,
            QString::fromUtf8(varSym), QString::fromUtf8(konSym),  QString::fromUtf8(specSym),
            QString::fromUtf8(zprava), QString::fromUtf8(poznamka)};
}

const THBPolozka kNajem =
    PolozkaHB("35-1234567", "0100", 1250.50, "2024001", "0308", "11", "A|B#C~D", "Nájem");
// The amount lies on half a hundredth: 28.5 must become 29. The empty message and specific symbol
// exercise the fields an order may leave out.
const THBPolozka kBezZpravy = PolozkaHB("987654321", "0300", 0.285, "77", "0558", "", "", "");
const THBPolozka kElektrina =
    PolozkaHB("123-4567890123", "2010", 1.005, "3", "", "", "Příliš, žluťoučký!", "Elektřina");

// The day of export is fixed and passed to the ABO and MBEST writers, so their expected text
// doesn't change with the clock. The ABO header shows it as 150326.
const TDateTime kDnesHB = TDateTime::encodeDate(2026, 3, 15);

// Splitting a text that ends with CR LF leaves one empty string at the back. It is checked and
// dropped, so the size of the list is the number of lines and index 0 is the first line.
QStringList RadkyHB(const QString &text) {
    QStringList radky = text.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(radky.back().isEmpty()) << "the last line ends with CR LF";
    radky.removeLast();
    return radky;
}

} // namespace

TEST(HomebankingPrikazy, AboFilesMatchTheHandWrittenOnes) {
    const std::vector<THBPolozka> polozky{kNajem, kBezZpravy};
    const THBVysledek v0800 = ExportABO(PrikazHB("0800"), polozky, ParametryHB(), kDnesHB, std::nullopt);
    ASSERT_TRUE(v0800.Ok) << v0800.Zprava.toStdString();
    EXPECT_EQ(v0800.Text, VzorHB("abo-0800.KPC"));
    // kBezZpravy comes last, so its bank 0300 and constant symbol 0558 stand directly before the
    // two closing lines.
    EXPECT_TRUE(v0800.Text.endsWith(QStringLiteral("03000558  \r\n3 +\r\n5 +\r\n")))
        << "an item without message ends with a blank";
    const THBVysledek v3400 = ExportABO(PrikazHB("3400"), polozky, ParametryHB(), kDnesHB, std::nullopt);
    ASSERT_TRUE(v3400.Ok);
    EXPECT_EQ(v3400.Text, VzorHB("abo-3400.KPC"));
    // The accounts stay in their normal form, in no bank's own digit order.
    EXPECT_EQ(RadkyHB(v0800.Text)[2], QStringLiteral("2 000019-2000145399 125079 200326"));
}

TEST(HomebankingPrikazy, AboHeaderLinesFollowTheOwnBankTheKindAndTheFileNumber) {
    // A null uhl means that the first line isn't compared in that case. In soubor, 1501 marks a
    // payment and 1502 a collection. The six digits depend on the bank: 0800 takes 010 from
    // IntervalOd and the branch 045, 2400 has 111111 and 3400 zeros, while 0100 puts the file
    // number before the branch, so 7 gives 007045 and no number gives 001045.
    const struct {
        const char *banka;
        bool inkaso;
        std::optional<int> cislo;
        const char *uhl;
        const char *soubor;
    } pripady[] = {
        {"0800", false, std::nullopt, "UHL1150326NOVAKOVI            12345     010020ABC123      ",
         "1 1501 010045 0800"},
        {"0800", true, std::nullopt, nullptr, "1 1502 010045 0800"},
        {"2400", false, std::nullopt, nullptr, "1 1501 111111 2400"},
        {"3400", true, std::nullopt, "UHL1150326NOVAKOVI            0000000000000000000000000000",
         "1 1502 000000 3400"},
        {"0100", false, 7, nullptr, "1 1501 007045 0100"},
        {"0100", false, std::nullopt, nullptr, "1 1501 001045 0100"},
    };
    for (const auto &k : pripady) {
        SCOPED_TRACE(k.soubor);
        THBPrikaz p = PrikazHB(k.banka);
        p.Inkaso = k.inkaso;
        const THBVysledek v = ExportABO(p, {kNajem}, ParametryHB(), kDnesHB, k.cislo);
        ASSERT_TRUE(v.Ok) << v.Zprava.toStdString();
        const QStringList radky = RadkyHB(v.Text);
        // One item gives six lines: the header, the file line, the line with the total, the item
        // and the two closing lines. This has to be an ASSERT because the checks below index into
        // the list.
        ASSERT_EQ(radky.size(), 6);
        if (k.uhl) {
            EXPECT_EQ(radky[0], QString::fromLatin1(k.uhl));
        }
        EXPECT_EQ(radky[1], QString::fromLatin1(k.soubor));
        EXPECT_EQ(radky[2], QStringLiteral("2 000019-2000145399 125050 200326")) << "the sum of the items";
    }
}

TEST(HomebankingPrikazy, MbestAndCitibankMatchTheHandWrittenOnes) {
    const THBVysledek mbest =
        ExportMBEST(PrikazHB("0100"), {kNajem, kBezZpravy, kElektrina}, ParametryHB(), kDnesHB, 2);
    ASSERT_TRUE(mbest.Ok) << mbest.Zprava.toStdString();
    EXPECT_EQ(mbest.Text, VzorHB("mbest.IKM"));
    for (const QString &radek : RadkyHB(mbest.Text))
        EXPECT_EQ(radek.size(), 351);
    // The sequence is forced into 1..99.
    const THBVysledek mimo = ExportMBEST(PrikazHB("0100"), {kNajem}, ParametryHB(), kDnesHB, 0);
    EXPECT_TRUE(RadkyHB(mimo.Text)[1].startsWith(QStringLiteral("0100001"))) << "below 1 gives 1";
    const THBVysledek nad = ExportMBEST(PrikazHB("0100"), {kNajem}, ParametryHB(), kDnesHB, 120);
    EXPECT_TRUE(RadkyHB(nad.Text)[1].startsWith(QStringLiteral("0198001"))) << "above 99 gives 99";

    const THBVysledek citi = ExportCITIBANK(PrikazHB("2600"), {kNajem, kElektrina});
    ASSERT_TRUE(citi.Ok) << citi.Zprava.toStdString();
    EXPECT_EQ(citi.Text, VzorHB("citibank.TXT"));
}

TEST(HomebankingPrikazy, AmountsAreWholeHundredthsRoundedOnceAndSummed) {
    // 0.285 and 1.005 have no exact binary form. Multiplying 0.285 by 100 gives
    // 28.499999999999996, which a plain rounding would turn into 28 instead of 29. The last case
    // shows that negative halves go away from zero.
    const struct {
        double castka;
        qint64 halere;
    } pripady[] = {{0.285, 29}, {1.005, 101}, {2.675, 268}, {1250.5, 125050}, {0.004, 0}, {-1.005, -101}};
    for (const auto &k : pripady)
        EXPECT_EQ(CastkaVHalerich(k.castka), k.halere) << k.castka;
    // The pair tells the two orders of work apart. Rounding each item first gives 29 + 101 = 130,
    // while adding first gives 1.29 and a total of 129 that wouldn't agree with the item lines.
    const THBVysledek v =
        ExportABO(PrikazHB("0800"), {kBezZpravy, kElektrina}, ParametryHB(), kDnesHB, std::nullopt);
    ASSERT_TRUE(v.Ok);
    const QStringList radky = RadkyHB(v.Text);
    EXPECT_EQ(radky[2], QStringLiteral("2 000019-2000145399 130 200326")) << "29 + 101";
    EXPECT_TRUE(radky[3].startsWith(QStringLiteral("000000-0987654321 29 ")));
    EXPECT_TRUE(radky[4].startsWith(QStringLiteral("000123-4567890123 101 ")));
}

TEST(HomebankingPrikazy, MessagesAreCleanedForEachFormat) {
    EXPECT_EQ(OcistenaZprava(QStringLiteral("A|B#C~D")), QStringLiteral("ABCD"));
    // For CITIBANK the text loses its accents and goes to upper case. The comma and the
    // exclamation mark are dropped, while the signs in the next case, such as slash, brackets and
    // colon, stay.
    EXPECT_EQ(ZpravaCITIBANK(QStringLiteral("Příliš, žluťoučký!")), QStringLiteral("PRILIS ZLUTOUCKY"));
    EXPECT_EQ(ZpravaCITIBANK(QStringLiteral("fa 12/3 (zál.) + 5-6: ok?")),
              QStringLiteral("FA 12/3 (ZAL.) + 5-6: OK?"));
}

TEST(HomebankingPrikazy, BadItemsAndForeignOrdersFailTheWriterNamingTheItem) {
    THBPolozka nula = kNajem;
    // Positive as a double but 0 in hundredths, so the check for a positive amount has to look at
    // the rounded value. The message accordingly shows 0.00.
    nula.Castka = 0.004;
    THBPolozka zaporna = kNajem;
    zaporna.Castka = -10;
    THBPolozka dlouhy = kNajem;
    dlouhy.VarSym = QStringLiteral("12345678901");
    THBPolozka cizi = kNajem;
    // Cyrillic letters can't be written in the code page of the file. The expected reason stops
    // after the item number, so the wording that follows isn't tested.
    cizi.Zprava = QStringLiteral("Платба");
    THBPrikaz euro = PrikazHB("0100");
    euro.Mena = QStringLiteral("EUR");
    const struct {
        const char *nazev;
        THBVysledek vysledek;
        const char *duvod;
    } pripady[] = {
        {"zero", ExportABO(PrikazHB("0800"), {kNajem, nula}, ParametryHB(), kDnesHB, std::nullopt),
         "položka 2: částka 0.00 není kladná"},
        {"negative", ExportCITIBANK(PrikazHB("2600"), {zaporna}), "položka 1: částka -10.00 není kladná"},
        {"too wide", ExportMBEST(PrikazHB("0100"), {kNajem, dlouhy}, ParametryHB(), kDnesHB, 1),
         "položka 2: údaj VarSym \"12345678901\" je delší než 10 znaků"},
        {"code page", ExportABO(PrikazHB("0800"), {cizi}, ParametryHB(), kDnesHB, std::nullopt),
         "položka 1: "},
        {"EUR", ExportMBEST(euro, {kNajem}, ParametryHB(), kDnesHB, 1),
         "formát MBEST přijímá jen příkazy v Kč, příkaz je v měně EUR"},
    };
    for (const auto &k : pripady) {
        SCOPED_TRACE(k.nazev);
        EXPECT_FALSE(k.vysledek.Ok);
        // A refused order leaves no partial text, even when the bad item follows a good one as in
        // the first case.
        EXPECT_TRUE(k.vysledek.Text.isEmpty());
        EXPECT_TRUE(
            k.vysledek.Zprava.startsWith(QStringLiteral("Chyba při exportu: ") + QString::fromUtf8(k.duvod)))
            << k.vysledek.Zprava.toStdString();
        EXPECT_TRUE(k.vysledek.Zprava.endsWith(QStringLiteral(". Export nebyl proveden.")));
    }
    // Crowns under either name are written.
    THBPrikaz kc = PrikazHB("0100");
    kc.Mena = QStringLiteral("Kč");
    EXPECT_TRUE(ExportMBEST(kc, {kNajem}, ParametryHB(), kDnesHB, 1).Ok);
}
