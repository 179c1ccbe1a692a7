// The statement readers of the homebanking files against lines laid out from the files' position
// tables, written in the homebanking code page with CR LF: ABO and ABOOL, MBEST and CITIBANK,
// the account a file is compared by, damaged and foreign files, and the work table INHBTEMP.DB.

#include "agendas/HomebankingVypisy.h"
#include "HomebankingSoubory.h"

#include "agendas/Homebanking.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/AccountNumbers.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace {

using namespace hbtest;

// The file as the bank writes it, read back as the import reads it.
QStringList Soubor(const QStringList &radky) {
    // Encoding and splitting again sends the lines through the code page, so accented letters take
    // one byte each and the positions hold. An empty list still produces a single CR LF.
    return RadkyHomebankingu(KodovaniHomebankingu().encode(radky.join(QStringLiteral("\r\n")) + "\r\n"));
}

// A second account in the 16-digit form without a dash, used both as a counterparty and as the
// owner of a foreign header.
const QString kCizi = QStringLiteral("0000000000123457");

TDateTime Den(int d, int m, int y) {
    return TDateTime::encodeDate(y, m, d);
}

} // namespace

TEST(HomebankingVypisy, LinesSplitAtLineFeedsInTheHomebankingCodePage) {
    // The second line ends with a bare LF and the others with CR LF, so the CR has to be removed
    // where present and not be required.
    const QStringList radky =
        RadkyHomebankingu(KodovaniHomebankingu().encode(QStringLiteral("a\r\nžluť\nb\r\n")));
    EXPECT_EQ(radky, QStringList({"a", "žluť", "b"}));
    EXPECT_TRUE(RadkyHomebankingu(QByteArray()).isEmpty());
    // For comparison an account becomes 16 digits: six for the prefix and ten for the number.
    // 19-2000145399 turns into 000019 followed by 2000145399, and a missing prefix becomes zeros.
    EXPECT_EQ(UcetKPorovnani(QStringLiteral("19-2000145399")), kUcet);
    EXPECT_EQ(UcetKPorovnani(QStringLiteral("123457")), kCizi);
}

TEST(HomebankingVypisy, AboHeadersItemsAndTheirFollowingLines) {
    const TCteniHB c =
        CtiVypisABO(Soubor({HlavickaABO(kUcet, "012", "150324"), PolozkaABO("1", "000000012345"),
                            RadekHB({{1, "076"}, {30, "160324"}}), RadekHB({{1, "078"}, {4, "Za nájem"}}),
                            PolozkaABO("2", "000000010000", "0000000000"), PolozkaABO("4", "000000000050"),
                            PolozkaABO("5", "1"), PolozkaABO("7", "000000000100"),
                            HlavickaABO(kUcet, "012", "160324"), RadekHB({{1, "076"}, {30, "170324"}}),
                            HlavickaABO(kUcet, "012", "170324"), HlavickaABO(kUcet, "013", "180324")}),
                    kUcet, false, QStringLiteral("CZK"));
    ASSERT_TRUE(c.Ok) << c.Zprava.toStdString();
    // Four headers and five items. The 076 and 078 lines make no rows of their own; their data
    // goes into the item above them. The indexes used below count rows, not lines of the file.
    ASSERT_EQ(c.Radky.size(), 9u);
    EXPECT_EQ(c.Ucet, kUcet);
    EXPECT_EQ(c.DatumPoslednihoVypisu.value(), Den(18, 3, 2024).value());

    // Repeated numbers get one suffix counting across the file.
    std::vector<QString> cisla;
    for (const TRadekHB &r : c.Radky)
        if (r.Hlavicka)
            cisla.push_back(r.CisloVypisu);
    EXPECT_EQ(cisla, (std::vector<QString>{"012", "012/001", "012/002", "013"}));

    // The first item has both following lines, so its debit date 16 March comes from the 076 line
    // and its AV from the 078 line. The amount 000000012345 is in hundredths and reads as 123.45.
    // Leading zeros are removed from the account and from the variable and specific symbols, but
    // the constant symbol keeps them as 0308.
    const TRadekHB &p = c.Radky[1];
    EXPECT_FALSE(p.Hlavicka);
    EXPECT_EQ(p.BaUcetFirmy, kUcet);
    EXPECT_EQ(p.DatumVypisu.value(), Den(15, 3, 2024).value());
    EXPECT_EQ(p.BaUcet, QStringLiteral("987654"));
    EXPECT_DOUBLE_EQ(p.Castka, 123.45);
    EXPECT_EQ(p.VS, QStringLiteral("12345"));
    EXPECT_EQ(p.SS, QStringLiteral("77"));
    EXPECT_EQ(p.KS, QStringLiteral("0308"));
    EXPECT_EQ(p.KodBanky, QStringLiteral("0300"));
    EXPECT_EQ(p.Text, QStringLiteral("Nájem březen"));
    EXPECT_EQ(p.MenaPlatby, QStringLiteral("CZK"));
    EXPECT_EQ(p.DatumSpl.value(), Den(15, 3, 2024).value());
    EXPECT_EQ(p.DatumOdepsani.value(), Den(16, 3, 2024).value());
    EXPECT_EQ(p.AV, QStringLiteral("Za nájem"));

    // Posting codes 1 and 5 are debits, 2 and 4 credits, others none.
    const std::vector<std::pair<int, const char *>> smery{{1, "V"}, {2, "P"}, {3, "P"}, {4, "V"}, {5, ""}};
    for (const auto &[i, smer] : smery)
        EXPECT_EQ(c.Radky[i].SmerPlatby, QString::fromLatin1(smer)) << i;
    // A symbol made up of zeros ends as an empty string, not as "0".
    EXPECT_EQ(c.Radky[2].VS, QString());
    EXPECT_DOUBLE_EQ(c.Radky[4].Castka, 0.01);
    // A 076 line not directly after an item and a 078 line not two below it belong to nothing.
    EXPECT_EQ(c.Radky[2].DatumOdepsani.value(), 0);
    EXPECT_EQ(c.Radky[2].AV, QString());
    // After this item comes a header and then a 076 line. The header ends the item, so the date
    // 170324 must not be attached to it.
    EXPECT_EQ(c.Radky[5].DatumOdepsani.value(), 0);
}

TEST(HomebankingVypisy, EveryItemTakesTheAccountAndDateOfItsOwnHeader) {
    // The accounts alternate, and the first one returns after the foreign one. A reader that kept
    // the account or date of the first header would fail on row 4, and one that cached the date
    // per account would fail on row 6.
    const TCteniHB c = CtiVypisABO(
        Soubor({HlavickaABO(kUcet, "001", "150324"), PolozkaABO("2", "100"), PolozkaABO("2", "200"),
                HlavickaABO(kCizi, "002", "160324"), PolozkaABO("1", "300"),
                HlavickaABO(kUcet, "003", "170324"), PolozkaABO("2", "400"), PolozkaABO("2", "500")}),
        kUcet, false, QStringLiteral("CZK"));
    ASSERT_TRUE(c.Ok) << c.Zprava.toStdString();
    // {row, account, day of March}
    const std::vector<std::tuple<int, QString, int>> polozky{
        {1, kUcet, 15}, {2, kUcet, 15}, {4, kCizi, 16}, {6, kUcet, 17}, {7, kUcet, 17}};
    ASSERT_EQ(c.Radky.size(), 8u);
    for (const auto &[i, ucet, den] : polozky) {
        const TRadekHB &r = c.Radky[std::size_t(i)];
        EXPECT_FALSE(r.Hlavicka) << i;
        EXPECT_EQ(r.BaUcetFirmy, ucet) << i;
        EXPECT_EQ(r.DatumVypisu.value(), Den(den, 3, 2024).value()) << i;
    }
}

TEST(HomebankingVypisy, AboolAccountsAreBroughtToThePlainOrder) {
    // Builds the input by turning a plain account into the bank's digit order. The dash is removed
    // because the field in the file holds 16 digits without a separator.
    const auto abo = [](const QString &plain) { return PrevodUctuABO(plain, false).remove(u'-'); };
    const TCteniHB c = CtiVypisABO(
        Soubor({HlavickaABO(abo(kUcet), "001", "150324"), PolozkaABO("2", "100", "1", abo(kCizi))}), kUcet,
        true, QStringLiteral("CZK"));
    ASSERT_TRUE(c.Ok) << c.Zprava.toStdString();
    EXPECT_EQ(c.Ucet, kUcet);
    EXPECT_EQ(c.Radky[0].BaUcetFirmy, kUcet);
    // The counterparty is converted as well as the owner, and then shortened like the accounts in
    // a plain ABO file.
    EXPECT_EQ(c.Radky[1].BaUcet, QStringLiteral("123457"));
}

TEST(HomebankingVypisy, TheFileIsComparedByTheSeriesAccountOnceAHeaderCarriesIt) {
    // Makes a file of headers alone, one for each account, and returns the account the reader
    // chose for the whole file. Number and date are equal throughout, so the accounts and their
    // order decide the result.
    const auto ucet = [](const QStringList &ucty) {
        QStringList radky;
        for (const QString &u : ucty)
            radky << HlavickaABO(u, "001", "150324");
        return CtiVypisABO(Soubor(radky), kUcet, false, QStringLiteral("CZK")).Ucet;
    };
    EXPECT_EQ(ucet({kCizi, kUcet}), kUcet);
    EXPECT_EQ(ucet({kUcet, kCizi}), kUcet);
    // When no header carries the series account, the last header's account is taken. The two cases
    // above show that a match wins whether it stands first or last.
    EXPECT_EQ(ucet({kCizi, QStringLiteral("0000000000000042")}), QStringLiteral("0000000000000042"));
}

TEST(HomebankingVypisy, DamagedAndForeignFilesFailWithTheirLine) {
    const QString hlavicka = HlavickaABO(kUcet, "001", "150324");
    const QString struktura = ChybnaStrukturaVypisu();
    const std::vector<std::pair<QStringList, QString>> pripady{
        {{}, struktura},
        {{QStringLiteral("HO123")}, struktura},
        {{HlavickaABO(kUcet, "001", "31139x")}, QStringLiteral("Chybný formát datumu")},
        {{hlavicka, PolozkaABO("1", "1"), PolozkaABO("1", "1"), PolozkaABO("1", "1"),
          HlavickaABO(kUcet, "002", "311324")},
         QStringLiteral("Chybný formát datumu (řádek 5)")},
        {{hlavicka, PolozkaABO("1", "1"), PolozkaABO("1", "1"), PolozkaABO("1", "1"), PolozkaABO("1", "1"),
          PolozkaABO("1", "1"), PolozkaABO("1", "12a")},
         QStringLiteral("Chybná částka '12a' (řádek 7)")},
    };
    for (const auto &[radky, zprava] : pripady) {
        const TCteniHB c = CtiVypisABO(Soubor(radky), kUcet, false, QStringLiteral("CZK"));
        EXPECT_FALSE(c.Ok);
        EXPECT_EQ(c.Zprava, zprava);
        // Rows read before the damaged line are discarded, so a caller can't import the first part
        // of a broken file.
        EXPECT_TRUE(c.Radky.empty());
    }
    for (const char *kod : {"GEMINI", "MCC", "ZB"}) {
        // These codes are known to FormatHBZKodu, which is why its result is dereferenced without
        // a check. The refusal comes from the reader and names the code.
        const TCteniHB c = CtiVypisHB(*FormatHBZKodu(QString::fromLatin1(kod)), {hlavicka}, kUcet, {});
        EXPECT_FALSE(c.Ok);
        EXPECT_EQ(c.Zprava, QStringLiteral("Import výpisů ve formátu %1 není podporován.").arg(kod));
    }
    // Codes are matched with regard to case: the lower-case form finds no format.
    EXPECT_FALSE(FormatHBZKodu(QStringLiteral("abo")));
    EXPECT_EQ(CtiVypisMBEST(Soubor({hlavicka}), kUcet).Zprava, struktura);
    // An item line with no header before it has no account or date to take over, so the structure
    // is refused.
    EXPECT_EQ(CtiVypisCITIBANK(Soubor({QStringLiteral("2,1")}), kUcet, {}).Zprava, struktura);
}

TEST(HomebankingVypisy, MbestNumbersDirectionsAndFields) {
    // The statement number is a parameter because its handling is what varies: 000 and 0A1 both
    // give an empty number, while 007 is kept with its zeros.
    const auto hlavicka = [](const QString &cislo) {
        return RadekHB({{1, "51"}, {3, kUcet}, {19, "20240315"}, {27, cislo}});
    };
    // Only the direction at position 47 changes between items. The two dates differ from each
    // other and from the header's 15 March, so a mix-up of positions shows.
    const auto polozka = [](const QString &smer) {
        return RadekHB({{1, "52"},
                        {24, "0000000000987654"},
                        {43, "0100"},
                        {47, smer},
                        {48, "EUR"},
                        {51, "000000000001250"},
                        {118, "0000004711"},
                        {138, "0308"},
                        {148, "0000000009"},
                        {168, "20240314"},
                        {184, "20240316"},
                        {270, "Zpráva příjemci"},
                        {440, "Platba"}});
    };
    const TCteniHB c = CtiVypisMBEST(
        Soubor({QStringLiteral("HO0001"), hlavicka("000"), polozka("0"), polozka("1"), polozka("2"),
                polozka("3"), polozka("9"), hlavicka("0A1"), hlavicka("007"), QStringLiteral("53xyz")}),
        kUcet);
    ASSERT_TRUE(c.Ok) << c.Zprava.toStdString();
    // Ten lines give eight rows: the opening HO line and the 53 line are passed over. Row 0 is the
    // first header, rows 1 to 5 are the items, and rows 6 and 7 are the other two headers.
    ASSERT_EQ(c.Radky.size(), 8u);
    EXPECT_EQ(c.Radky[0].CisloVypisu, QString());
    EXPECT_EQ(c.Radky[6].CisloVypisu, QString());
    EXPECT_EQ(c.Radky[7].CisloVypisu, QStringLiteral("007"));
    EXPECT_EQ(c.Radky[0].DatumVypisu.value(), Den(15, 3, 2024).value());
    const char *smery[] = {"V", "P", "P", "V", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.Radky[1 + i].SmerPlatby, QString::fromLatin1(smery[i])) << i;
    const TRadekHB &p = c.Radky[1];
    EXPECT_EQ(p.BaUcetFirmy, kUcet);
    EXPECT_EQ(p.BaUcet, QStringLiteral("987654"));
    EXPECT_EQ(p.KodBanky, QStringLiteral("0100"));
    EXPECT_EQ(p.MenaPlatby, QStringLiteral("EUR"));
    // The field holds hundredths, so 1250 reads as 12.5 even though the currency is EUR.
    EXPECT_DOUBLE_EQ(p.Castka, 12.5);
    EXPECT_EQ(p.VS, QStringLiteral("4711"));
    EXPECT_EQ(p.KS, QStringLiteral("0308"));
    EXPECT_EQ(p.SS, QStringLiteral("9"));
    EXPECT_EQ(p.DatumSpl.value(), Den(14, 3, 2024).value());
    EXPECT_EQ(p.DatumOdepsani.value(), Den(16, 3, 2024).value());
    EXPECT_EQ(p.AV, QStringLiteral("Zpráva příjemci"));
    EXPECT_EQ(p.Text, QStringLiteral("Platba"));
}

TEST(HomebankingVypisy, CitibankDomesticForeignAndShortLines) {
    // A foreign item is marked by 02 in its second field. The list starts as 40 empty strings and
    // is joined with commas, so each index below is the zero-based field number in the line. Field
    // 6 is the amount on the account and field 37 the amount in the currency of the payment.
    QStringList zahranicni(40, QString());
    zahranicni[0] = "2";
    zahranicni[1] = "02";
    zahranicni[5] = "14032024";
    zahranicni[6] = "250.00";
    zahranicni[7] = "2";
    zahranicni[19] = "EUR";
    zahranicni[20] = "DE89370400440532013000";
    zahranicni[21] = "Invoice 7";
    zahranicni[29] = "Thanks";
    zahranicni[37] = "10.00";
    const TCteniHB c = CtiVypisCITIBANK(
        Soubor({QStringLiteral("1,2000145399,x,x,x,15032024"),
                QStringLiteral(
                    "2,01,x,x,x,14032024,12.50,1,19,123457,0800,0308,\"0000012345\",0077,Nájem,Vzkaz"),
                zahranicni.join(u','), QStringLiteral("2,01,x,x,x,14032024,3"), QStringLiteral("9,skip")}),
        QStringLiteral("0000002000145399"), QStringLiteral("CZK"));
    ASSERT_TRUE(c.Ok) << c.Zprava.toStdString();
    // The header and three items; the line starting with 9 is skipped without an error.
    ASSERT_EQ(c.Radky.size(), 4u);
    EXPECT_EQ(c.Radky[0].BaUcetFirmy, QStringLiteral("0000002000145399"));
    EXPECT_EQ(c.Ucet, QStringLiteral("0000002000145399"));
    EXPECT_EQ(c.Radky[0].DatumVypisu.value(), Den(15, 3, 2024).value());

    const TRadekHB &d = c.Radky[1];
    EXPECT_DOUBLE_EQ(d.Castka, 12.5);
    EXPECT_EQ(d.SmerPlatby, QStringLiteral("V"));
    // The prefix and the number come in two separate fields. They are joined with a dash and the
    // number is filled up to ten digits, so 19 and 123457 become 19-0000123457.
    EXPECT_EQ(d.BaUcet, QStringLiteral("19-0000123457"));
    EXPECT_EQ(d.KodBanky, QStringLiteral("0800"));
    EXPECT_EQ(d.KS, QStringLiteral("0308"));
    // The field is quoted in the file. The quotes go first, then the leading zeros.
    EXPECT_EQ(d.VS, QStringLiteral("12345"));
    EXPECT_EQ(d.SS, QStringLiteral("77"));
    EXPECT_EQ(d.Text, QStringLiteral("Nájem"));
    EXPECT_EQ(d.AV, QStringLiteral("Vzkaz"));
    // A domestic line names no currency, so the one passed to the reader is used. The foreign item
    // below takes EUR from its own field instead.
    EXPECT_EQ(d.MenaPlatby, QStringLiteral("CZK"));
    EXPECT_FALSE(d.CastkaPlatby);
    EXPECT_EQ(d.DatumSpl.value(), Den(14, 3, 2024).value());
    // A CITIBANK line supplies a single date, which fills both the due date and the debit date.
    EXPECT_EQ(d.DatumOdepsani.value(), Den(14, 3, 2024).value());

    const TRadekHB &f = c.Radky[2];
    EXPECT_EQ(f.SmerPlatby, QStringLiteral("P"));
    EXPECT_EQ(f.MenaPlatby, QStringLiteral("EUR"));
    EXPECT_EQ(f.BaUcet, QStringLiteral("DE89370400440532013000"));
    // The account is an IBAN and is kept as written, so there is no separate bank code.
    EXPECT_EQ(f.KodBanky, QString());
    EXPECT_EQ(f.Text, QStringLiteral("Invoice 7"));
    EXPECT_EQ(f.AV, QStringLiteral("Thanks"));
    EXPECT_DOUBLE_EQ(f.Castka, 250);
    // The field is optional. The -1 makes a missing value fail the comparison instead of reading
    // an empty optional.
    EXPECT_DOUBLE_EQ(f.CastkaPlatby.value_or(-1), 10);

    // This line stops after the amount, its seventh field. The fields past the end count as empty,
    // so the item is kept with its amount and no direction, symbols or account.
    const TRadekHB &k = c.Radky[3];
    EXPECT_DOUBLE_EQ(k.Castka, 3);
    EXPECT_EQ(k.SmerPlatby, QString());
    EXPECT_EQ(k.VS, QString());
    EXPECT_EQ(k.Text, QString());
    EXPECT_EQ(k.BaUcet, QString());
}

TEST(HomebankingVypisy, TheWorkTableIsReplacedAndKeepsTheRows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TCteniHB c =
        CtiVypisABO(Soubor({HlavickaABO(kUcet, "012", "150324"), PolozkaABO("2", "000000012345")}), kUcet,
                    false, QStringLiteral("CZK"));
    ASSERT_TRUE(c.Ok);
    // The second round creates the table in the same directory over the first one. If the old rows
    // survived, the count would be 4 instead of 2.
    for (int kolo = 0; kolo < 2; ++kolo) {
        TTable t;
        VytvorPracovniTabulkuHB(t, dir.path());
        ZapisRadkyHB(t, c.Radky);
        // Closing and opening again makes the checks read what was stored in the table, not the
        // state left behind by the writing.
        t.Close();
        t.Open();
        ASSERT_EQ(t.RecordCount(), 2) << kolo;
        t.First();
        EXPECT_TRUE(t.FieldByName(QStringLiteral("Hlavicka"))->AsBoolean());
        EXPECT_EQ(t.FieldByName(QStringLiteral("CisloVypisu"))->AsString(), QStringLiteral("012"));
        t.Next();
        EXPECT_FALSE(t.FieldByName(QStringLiteral("Hlavicka"))->AsBoolean());
        EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("Castka"))->AsFloat(), 123.45);
        EXPECT_EQ(t.FieldByName(QStringLiteral("Text"))->AsString(), QStringLiteral("Nájem březen"));
        // A date with value 0 and an unset optional amount must be stored as NULL, so that later
        // reading can tell a missing value from a real zero.
        EXPECT_EQ(t.FieldByName(QStringLiteral("DatumOdepsani"))->IsNull(), true);
        EXPECT_EQ(t.FieldByName(QStringLiteral("CastkaPlatby"))->IsNull(), true);
        t.Close();
    }
}
