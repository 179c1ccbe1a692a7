// The conversion of telephone numbers: the area-code table read from its file, the subscriber
// masks, the numbers of a field in all their written forms with every result code, and the
// field as the grid shows it (braces and messages for a failed number).

#include "telvor/PhoneConversion.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "telvor/Kordan.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A four-character area code "0466" whose masks take subscriber numbers from 1; a
// three-character one; codes with one and two wildcard digits; a code whose masks split its
// subscriber numbers (the second drops the first subscriber digit) and refuse those from 0.
TKordanTable FixtureTable() {
    // A row is UTO, OldCis, NewCis, PocNum, Prefix. The new number is the prefix and then the old
    // digits, with PocNum shifting where they start. At -1 the last digit of the area code is
    // kept: 0602 123456 gives 60, 2, 123456. At 1 the first subscriber digit is dropped: 0381
    // 512345 gives 3819, 12345.
    return {
        {"0466", "[1-9]*", "", 0, "466"}, {"069", "[1-9]*", "", 0, "59"},   {"060x", "*", "", -1, "60"},
        {"07xx", "*", "", -2, "7"},       {"0381", "[1-4]*", "", 0, "381"}, {"0381", "[5-9]*", "", 1, "3819"},
    };
}

// One call of ConvertPhoneField and its expected result, held as UTF-8 text that the test turns
// into QString.
struct ConversionCase {
    const char *what;
    const char *text;
    const char *uto;
    // Set for a mobile number, which does not get the UTO in front: 123456 with 0466 then fails on
    // its length.
    bool mobile;
    bool grouping;
    // Result codes joined by commas, then $, then the converted text. 0 is a good number, -1 a
    // wrong length, -2 an unknown area code, -4 no fitting mask, -8 no number at all.
    const char *answer;
};

// In 0466-123-456 three digits follow the last hyphen, so they count as an extension and the
// remaining 0466123 is too short; in 0466-123456 six follow and the hyphen is just dropped. A
// number after an empty piece gives neither code nor text. A number of wrong length adds its code
// and no text, while -4 leaves the subscriber part, as in 012 345.
const ConversionCase kConversionCases[] = {
    {"area code and subscriber", "0466123456", "0466", false, true, "0$466 123 456"},
    {"the UTO goes in front", "123456", "0466", false, true, "0$466 123 456"},
    {"blanks and a slash", " 0466 / 12 34 56 ", "", false, true, "0$466 123 456"},
    {"hyphens inside", "04-66-123456", "", false, false, "0$466123456"},
    {"hyphen in the last four places is an extension", "0466-123-456", "", false, true, "-1$"},
    {"without grouping", "0466123456", "", false, false, "0$466123456"},
    {"+420 prefix", "+420466123456", "", false, true, "0$466 123 456"},
    {"+420 prefix with the UTO in front", "+420466123456", "0466", false, true, "-1$"},
    {"00420 prefix", "00420 466 123 456", "", false, true, "0$466 123 456"},
    {"0420 prefix", "0420466123456", "", false, true, "0$466 123 456"},
    {"420 without a plus", "420466123456", "", false, true, "0$466 123 456"},
    {"three-character code", "069/6123456", "", false, true, "0$596 123 456"},
    {"one wildcard digit", "0602 123456", "", true, true, "0$602 123 456"},
    {"two wildcard digits", "0737123456", "", true, true, "0$737 123 456"},
    {"mask drops a subscriber digit", "0381512345", "", false, true, "0$381 912 345"},
    {"no mask fits", "0381012345", "", false, true, "-4$012 345"},
    {"mobile never takes the UTO", "123456", "0466", true, true, "-1$"},
    {"extension grouped", "0466 123456-12", "", false, true, "0$466 123 456-12"},
    {"extension ungrouped", "0466 123456-12", "", false, false, "0$466123456-12"},
    {"hyphen too far from the end is no extension", "0466-123456", "", false, true, "0$466 123 456"},
    {"second number takes the first one's code", "0466123456, 654321", "", false, true,
     "0,0$466 123 456, 466 654 321"},
    {"and the first one's wildcard digits", "0602123456; 654321", "", true, true,
     "0,0$602 123 456, 602 654 321"},
    {"text around the number", "tel. 0466123456 (byt)", "", false, true, "0$tel. 466 123 456 byt"},
    {"bracketed area code", "(0466) 123456", "", false, true, "0$466 123 456"},
    {"an empty piece ends the field", "0466123456,,0466654321", "", false, true, "0$466 123 456"},
    {"unknown area code", "0999123456", "", false, true, "-2$"},
    {"too short", "0466 12345", "", false, true, "-1$"},
    {"already nine digits", "466 123 456", "", false, true, "0$466 123 456"},
    {"already nine digits with a UTO", "466 123 456", "0466", false, true, "-1$"},
    {"foreign number", "+49 30 1234567", "", false, true, "-1$"},
    {"a word only", "nemá", "", true, true, "-8$"},
    {"empty", "", "", false, true, "-8$"},
    {"a failed and a good number", "0466 1, 0466123456", "", false, true, "-1,0$466 123 456"},
};

// The check is an EXPECT, so one wrong row does not hide those after it; the row's name is printed
// with the failure.
TEST(PhoneConversion, ConvertsEveryFormOfANumber) {
    const TKordanTable table = FixtureTable();
    for (const ConversionCase &c : kConversionCases)
        EXPECT_EQ(ConvertPhoneField(table, QString::fromUtf8(c.text), QString::fromUtf8(c.uto), c.mobile,
                                    c.grouping),
                  QString::fromUtf8(c.answer))
            << c.what;
}

TEST(PhoneConversion, FindsTheLongestAreaCodeFirst) {
    const TKordanTable table = {{"04", "*", "", 0, "4"},
                                {"046", "*", "", 0, "46"},
                                {"0466", "*", "", 0, "466"},
                                {"05xx", "*", "", -2, "5"}};
    // Several rows can fit one number: 0467 misses 0466 and falls back to 046, 0477 to 04. The
    // code comes back as the table writes it, so 0512345678 gives 05xx. When nothing fits, as with
    // an empty number, the answer is the text -2.
    const std::pair<const char *, const char *> cases[] = {
        {"0466123456", "0466"}, {"0467123456", "046"}, {"0477123456", "04"},
        {"0512345678", "05xx"}, {"0612345678", "-2"},  {"", "-2"},
    };
    for (const auto &[number, code] : cases)
        EXPECT_EQ(FindOldPrefix(table, QString::fromUtf8(number)), QString::fromUtf8(code)) << number;
}

TEST(PhoneConversion, MatchesSubscriberMasks) {
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"123456", "*", true},    {"", "*", true},      {"123456", "1*", true},       {"123456", "2*", false},
        {"123", "?2?", true},     {"12", "???", false}, {"123", "[1-3]2[0-9]", true}, {"5", "[13579]", true},
        {"4", "[13579]", false},  {"abc", "A?C", true}, {"123456", "[4-9]*", false},  {"123", "*3", true},
        {"1243", "1*2*4", false}, {"1", "[1", false},
    };
    for (const auto &[number, mask, matches] : cases)
        EXPECT_EQ(SubscriberMaskMatches(QString::fromUtf8(number), QString::fromUtf8(mask)), matches)
            << number << " " << mask;
}

TEST(PhoneConversion, FieldAsTheGridShowsIt) {
    const TKordanTable table = FixtureTable();
    struct FieldCase {
        const char *text;
        const char *uto;
        bool mobile;
        const char *value;
        const char *error;
    };
    // When one number fails, the old text of the whole field is shown in braces, without the
    // blanks at its ends, and a good number beside it stays unconverted. The pair of numbers shows
    // the messages joined in order by a slash.
    const FieldCase cases[] = {
        {"", "0466", false, "", ""},
        {"123456", "0466", false, "466 123 456", ""},
        {"nemá", "", true, "{nemá}", "Prázdný řetězec nebo neobsahuje telefonní číslo"},
        {" 0466 12345 ", "", false, "{0466 12345}", "Špatná délka telefonního čísla"},
        {"0999123456", "", false, "{0999123456}", "Neznámá předvolba"},
        {"0381012345", "", false, "{0381012345}", "K číslu UTO je chybné účastnické číslo nebo UTO chybí"},
        {"0466123456, 0466 1", "", false, "{0466123456, 0466 1}",
         "Telefonní číslo je v pořádku / Špatná délka telefonního čísla"},
        // A number that failed before and was written back in braces stays as it is.
        {"{0466 12345}", "0466", false, "{0466 12345}", ""},
        {"{nemá}", "", true, "{nemá}", ""},
    };
    for (const FieldCase &c : cases) {
        // The UTO comes before the text here, the other way round than in ConvertPhoneField. Both
        // are strings, so a swap would compile.
        const TConvertedField got =
            ConvertField(table, QString::fromUtf8(c.uto), QString::fromUtf8(c.text), c.mobile, true);
        EXPECT_EQ(got.value, QString::fromUtf8(c.value)) << c.text;
        EXPECT_EQ(got.error, QString::fromUtf8(c.error)) << c.text;
    }
    // The new text is cut to 50 characters.
    const TConvertedField longField = ConvertField(
        table, QStringLiteral("0466"), QStringLiteral("123451,123452,123453,123454,123455"), false, true);
    // Five numbers of 11 characters and four separators of 2 make 63. Four numbers with three
    // separators make exactly 50, so the cut falls right after the fourth, and it is not reported
    // as an error.
    EXPECT_EQ(longField.value, QStringLiteral("466 123 451, 466 123 452, 466 123 453, 466 123 454"));
    EXPECT_TRUE(longField.error.isEmpty());
}

TEST(KordanTable, ReadsColumnsInAnyOrderAndCase) {
    // Columns are found by their header names in either case, so the mixed order does no harm. A
    // doubled quote inside a quoted value stands for one: "6""0" is read as 6"0.
    const TKordanTable table = ParseKordanText(QStringLiteral("prefix,UTO,POCNUM,oldcis,NewCis\r\n"
                                                              "\"59\",\"069\",0,\"[1-9]*\",\"59*\"\r\n"
                                                              "\"6\"\"0\",\"060x\",-1,\"*\",\"\"\r\n"));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].UTO, QStringLiteral("069"));
    EXPECT_EQ(table[0].OldCis, QStringLiteral("[1-9]*"));
    EXPECT_EQ(table[0].NewCis, QStringLiteral("59*"));
    EXPECT_EQ(table[0].PocNum, 0);
    EXPECT_EQ(table[0].Prefix, QStringLiteral("59"));
    EXPECT_EQ(table[1].Prefix, QStringLiteral("6\"0"));
    EXPECT_EQ(table[1].PocNum, -1);
}

TEST(KordanTable, RefusesABrokenFileWithItsFault) {
    const std::pair<const char *, const char *> cases[] = {
        {"", "názvy sloupců"},
        {"UTO,OldCis,NewCis,Prefix\r\n", "chybí sloupec PocNum"},
        {"UTO,OldCis,NewCis,PocNum,Prefix\r\n\"02\",\"*\",\"\",x,\"2\"\r\n", "Řádek 2: hodnota 'x'"},
        {"UTO,OldCis,NewCis,PocNum,Prefix\r\n\"02\",\"*\"\r\n", "Řádek 2 má méně hodnot"},
    };
    for (const auto &[text, fault] : cases) {
        try {
            ParseKordanText(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(fault))) << e.Message().toStdString();
        }
    }
    QTemporaryDir empty;
    // A failed load must leave the table already held as it was: the folder has no file, the call
    // throws, and the row count is unchanged.
    TKordanTable kept = FixtureTable();
    EXPECT_THROW(LoadKordanFile(empty.path(), kept), EInOutError);
    EXPECT_EQ(kept.size(), FixtureTable().size());
}

// The table the tool brings converts the numbers of the 2002 change.
TEST(KordanTable, ShippedTableConvertsOldNumbers) {
    TKordanTable table;
    // LoadKordanFile takes the folder and not the file, so the file name is cut off.
    LoadKordanFile(QFileInfo(QStringLiteral(VARNEL_KORDAN_FILE)).path(), table);
    const std::tuple<const char *, bool, const char *> cases[] = {
        {"02/24211111", false, "224 211 111"}, {"05/41131111", false, "541 131 111"},
        {"069/6123456", false, "596 123 456"}, {"019/7234567", false, "377 234 567"},
        {"0602 123456", true, "602 123 456"},  {"0737 123456", true, "737 123 456"},
        {"0800 123456", false, "800 123 456"},
    };
    for (const auto &[text, mobile, value] : cases) {
        // The UTO is empty because these numbers carry their own area codes.
        const TConvertedField got = ConvertField(table, {}, QString::fromUtf8(text), mobile, true);
        EXPECT_EQ(got.value, QString::fromUtf8(value)) << text;
        EXPECT_TRUE(got.error.isEmpty()) << text;
    }
}

} // namespace
