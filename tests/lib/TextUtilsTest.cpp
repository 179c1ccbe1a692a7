/*
 * Pins down the exact results of the text helpers, mostly with literal inputs and outputs, the
 * edge cases standing beside the ordinary ones. The helpers are called directly, without a
 * fixture, and no test depends on what another has left behind. Where several functions judge the
 * same text differently, a table of cases runs them side by side. The bookmark functions are
 * checked in both directions, since the text of one must be readable by the other. The rich edit
 * test alone needs a widget application and is skipped without it.
 */
#include "lib/TextUtils.h"
#include "platform/core/Cp1250.h"
#include "tests/support/WidgetApp.h"

#include "tests/support/QtPrinters.h"
#include <QtCore/QObject>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

TEST(TextUtils, TestsOfTexts) {
    EXPECT_TRUE(SameTextCI("ŽLUŤOUČKÝ Kůň", "žluťoučký kŮŇ"));
    EXPECT_FALSE(SameTextCI("kun", "kůň"));
    // The empty text is no beginning of "abc", yet below it counts as an ending of it.
    EXPECT_FALSE(BeginsWith("abc", ""));
    EXPECT_TRUE(BeginsWith("abc", "ab"));
    EXPECT_TRUE(EndsWith("abc", ""));
    EXPECT_TRUE(EndsWith("abc", "bc"));
    EXPECT_FALSE(EndsWith("bc", "abc"));
    // An empty text holds no character that is not a digit, so it passes; a caller that needs a
    // number has to test for emptiness itself.
    EXPECT_TRUE(IsDigitsOnly(u""));
    EXPECT_FALSE(IsDigitsOnly(u"12a"));
    EXPECT_FALSE(IsDigitsOnly(u"١٢")); // other scripts' digits are not "0".."9"
    EXPECT_TRUE(IsIdentStartChar('_'));
    EXPECT_FALSE(IsIdentStartChar('1'));
    EXPECT_FALSE(IsIdentChar(u'č'));
    EXPECT_EQ(FirstCharOf(""), QChar(0));
    EXPECT_EQ(LastCharOf("abc"), QChar('c'));
    // Positions count from 1: the second semicolon of "a;b;c" is character 4. There is no third,
    // which gives 0.
    EXPECT_EQ(NthCharPos(';', "a;b;c", 2), 4);
    EXPECT_EQ(NthCharPos(';', "a;b;c", 3), 0);
}

TEST(TextUtils, NumberAndDateTextsUseTheCzechFormats) {
    // The three flags are independent. "12 " is a float but no integer, because only the integer
    // test refuses a trailing blank. 2147483648 is one more than a signed 32-bit integer can hold.
    // "1.5" is no float here but a date, the first of May of the current year.
    struct Case {
        QString text;
        bool isInteger, isFloat, isDate;
    } cases[] = {
        {"-12", true, true, false},         {" 12", true, true, false},
        {"12 ", false, true, false},        {"2147483648", false, true, false},
        {"1 234,50", false, true, false},   {"1\u00A0234,5", false, true, false},
        {"1.5", false, false, true},        {"", false, false, false},
        {"5.3.2003", false, false, true},   {"5.3.", false, false, true},
        {"31.2.2003", false, false, false}, {"1,5E3", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(IsIntegerStr(c.text), c.isInteger);
        EXPECT_EQ(IsFloatStr(c.text), c.isFloat);
        EXPECT_EQ(IsDateStr(c.text), c.isDate);
    }
    EXPECT_EQ(StrToIntZero("-42"), -42);
    // A text that is no integer gives 0, so the result alone does not tell it from a real zero.
    EXPECT_EQ(StrToIntZero("4x"), 0);
}

TEST(TextUtils, QuoteTextDoublesInnerQuotes) {
    EXPECT_EQ(QuoteText("Novák"), "'Novák'");
    EXPECT_EQ(QuoteText("O'Brien"), "'O''Brien'");
    // Each of the four inner quotes is doubled, so none of them ends the literal and the whole
    // input stays one value.
    EXPECT_EQ(QuoteText("x' OR '1'='1"), "'x'' OR ''1''=''1'");
    EXPECT_EQ(QuoteText(""), "''");
}

TEST(TextUtils, PaddingCuttingAndCase) {
    EXPECT_EQ(PadBlanks("a"), " a ");
    EXPECT_EQ(CharString('x', 3), "xxx");
    // A negative count and, below, character 0 give an empty text instead of an error.
    EXPECT_EQ(CharString('x', -1), "");
    EXPECT_EQ(CharString(QChar(0), 3), "");
    EXPECT_EQ(PadZeroLeft("7", 3), "007");
    // Padding only adds: a text already longer than the width comes back uncut.
    EXPECT_EQ(PadLeft("1234", '*', 3), "1234");
    EXPECT_EQ(PadSpaceRight("ab", 4), "ab  ");
    EXPECT_EQ(LeftChars("abc", 2), "ab");
    EXPECT_EQ(LeftChars("abc", -1), "");
    EXPECT_EQ(RightChars("abc", 2), "bc");
    EXPECT_EQ(RightChars("abc", 5), "abc");
    EXPECT_EQ(CutLastCharIf("C:\\", '\\'), "C:");
    EXPECT_EQ(CutLastCharIf("C:", '\\'), "C:");
    EXPECT_EQ(AddTrailingDot("Kč"), "Kč.");
    EXPECT_EQ(AddTrailingDot("Kč."), "Kč.");
    EXPECT_EQ(AddTrailingDot(""), ".");
    // The whole ending is compared: "a." does not end with "..", so both dots are added and three
    // result.
    EXPECT_EQ(AppendIfMissing("a.", ".."), "a...");
    EXPECT_EQ(UpperFirst("čeština"), "Čeština");
    EXPECT_EQ(CapitalizeFirst("ř"), "Ř");
    EXPECT_EQ(DecapitalizeFirst("Účet"), "účet");
    EXPECT_EQ(UpperFirst(""), "");
    EXPECT_EQ(RemoveChar("1 000 000", ' '), "1000000");
    // The prefix is the first argument and the text the second; the blank after the prefix stays.
    EXPECT_EQ(RemovePrefix("Kč", "Kč 5"), " 5");
    EXPECT_EQ(RemovePrefix("", "abc"), "abc");
    // Characters are exchanged one for one, so the length of five is kept, and the zero at the
    // other end is left alone.
    EXPECT_EQ(ReplaceLeadingChars('0', "00120", ' '), "  120");
    EXPECT_EQ(ReplaceTrailingChars('0', "00120", '-'), "0012-");
}

TEST(TextUtils, ReplacingAndFlattening) {
    // Inserted text is not searched again. The two pairs in "aaaa" become "aa", which is not
    // reduced once more to "a", and a replacement containing the searched text cannot grow without
    // end.
    EXPECT_EQ(ReplaceAll("aa", "aaaa", "a"), "aa");
    EXPECT_EQ(ReplaceAll("a", "banana", "aa"), "baanaanaa");
    EXPECT_EQ(ReplaceAll("", "abc", "x"), "abc");
    // Only the CR LF pair becomes a blank; a lone LF or CR stays.
    EXPECT_EQ(CrLfToBlank("a\r\nb\nc\r"), "a b\nc\r");
    // Each run of blanks and line breaks shrinks to one blank, and the one at the end is not
    // trimmed.
    EXPECT_EQ(FlattenText("a\r\n  b\n\nc "), "a b c ");
}

TEST(TextUtils, StripBoldTagsRemovesOnlyTagsThatAreThere) {
    EXPECT_EQ(StripBoldTags("<b>Tučně</b>"), "Tučně");
    EXPECT_EQ(StripBoldTags("<b>Bez konce"), "Bez konce");
    // A closing tag is removed only together with an opening one.
    EXPECT_EQ(StripBoldTags("Jen konec</b>"), "Jen konec</b>");
    EXPECT_EQ(StripBoldTags("<b>"), "");
}

TEST(TextUtils, JoiningAndPairs) {
    EXPECT_EQ(JoinWithSep("a", "b", ", "), "a, b");
    EXPECT_EQ(JoinWithSep("", "b", ", "), "b");
    EXPECT_EQ(JoinWithSep("a", "", ", "), "a");
    QString list = "";
    AppendWithSep(list, ";", "x");
    // The list is changed in place and also returned. No separator was put before "x", as the list
    // was still empty.
    EXPECT_EQ(AppendWithSep(list, ";", "y"), "x;y");
    EXPECT_EQ(list, "x;y");
    EXPECT_EQ(JoinConditions("A=1", " AND ", ""), "A=1");
    EXPECT_EQ(JoinConditions("", " AND ", "B=2"), "B=2");
    // Parentheses appear only when both sides are present; they keep an OR inside one condition
    // from binding to the other.
    EXPECT_EQ(JoinConditions("A=1", " AND ", "B=2"), "(A=1) AND (B=2)");

    QString name, value;
    SplitNameValue(" Jméno = Jan ", name, value);
    EXPECT_EQ(name, "Jméno");
    EXPECT_EQ(value, "Jan");
    // Without an equals sign the whole text is the value, and the name left from the previous call
    // must be cleared.
    SplitNameValue(" bez rovnítka ", name, value);
    EXPECT_EQ(name, "");
    EXPECT_EQ(value, "bez rovnítka");
    // The first equals sign divides the pair; later ones belong to the value.
    EXPECT_EQ(ValueOfPair("a = b = c"), "b = c");
    EXPECT_EQ(BoolToAnoNe(true), "ano");
    EXPECT_EQ(BoolToAnoNe(false), "ne");
}

TEST(TextUtils, ConstsToTextWritesEachKindAndSkipsEmptyTexts) {
    QObject object;
    const QVariantList values = {
        1,      qlonglong(50000000000LL),    true, QChar(u'ř'), 2.5, QString(), QVariant(), QString("text"),
        -0.125, QVariant::fromValue(&object)};
    // The null string and the invalid variant leave no doubled separator behind, and an object is
    // written as its class name.
    EXPECT_EQ(ConstsToText(values, " | "), "1 | 50000000000 | ano | ř | 2,5 | text | -0,125 | QObject");
}

TEST(TextUtils, Words) {
    const QString text = "  jedna, dvě  tři ";
    const QString delims = " ,";
    EXPECT_EQ(CountWords(text, delims), 3);
    EXPECT_EQ(CountWords("", delims), 0);
    // Word numbers and positions both count from 1. Two blanks precede "jedna", so it starts at 3;
    // its five letters, the comma and a blank put the next word at 10.
    EXPECT_EQ(NthWordStart(1, text, delims), 3);
    EXPECT_EQ(NthWordStart(2, text, delims), 10);
    EXPECT_EQ(NthWordStart(4, text, delims), 0);
    EXPECT_EQ(GetNthWord(3, text, delims), "tři");
    EXPECT_EQ(GetNthWord(4, text, delims), "");
    EXPECT_EQ(GetNthWord(0, text, delims), "");
}

TEST(TextUtils, RemoveDiacriticsMapsCzechAndSlovakLettersAndKeepsTheRest) {
    EXPECT_EQ(RemoveDiacritics("Žluťoučký kůň"), "Zlutoucky kun");
    EXPECT_EQ(RemoveDiacritics("ŠŤŽšťžĽľŔÁÄĹČÉĚÍĎŇÓÔÖŘŮÚÜÝŕáäĺčéěíďňóôöřůúüý"),
              "STZstzLlRAALCEEIDNOOORUUUYraalceeidnoooruuuy");
    // Characters without a plain form stay as they are (never become character 0).
    EXPECT_EQ(RemoveDiacritics("5 € § ł ß «» – 日本"), "5 € § ł ß «» – 日本");
    // Zero means that there is nothing to replace, which holds for a plain 'a' as well as for the
    // euro sign, so a caller must then keep the character it had.
    EXPECT_EQ(PlainLetterOf(u'ž'), QChar('z'));
    EXPECT_EQ(PlainLetterOf(u'€'), QChar(0));
    EXPECT_EQ(PlainLetterOf('a'), QChar(0));
}

TEST(TextUtils, IncAlphaNumCode) {
    // Counting starts at the right end and carries to the left, digits staying digits and letters
    // keeping their case. In "A-9" the 9 turns to 0, the carry passes over the dash and A becomes
    // B. A carry that leaves the left end puts a "1" in front, so "zz" gives "1aa" and "-" gives
    // "1-".
    const std::pair<QString, QString> cases[] = {
        {"FA0099", "FA0100"}, {"AZ", "BA"},           {"zz", "1aa"}, {"A-9", "B-0"}, {"", "1"},
        {"999", "1000"},      {"Zz", "1Aa"},          {"9", "10"},   {"A9", "B0"},   {"Z", "1A"},
        {"-", "1-"},          {"2024/07", "2024/08"},
    };
    for (const auto &[code, next] : cases)
        EXPECT_EQ(IncAlphaNumCode(code), next) << code.toStdString();
}

TEST(TextUtils, BookmarksAsPrintableText) {
    const QByteArray plainAndCoded("\x01\x41\xC8", 3);
    // Byte 1 is written as the digit "1", and 0xC8 as its Windows-1250 letter.
    EXPECT_EQ(BookmarkToText(plainAndCoded), "1AČ");
    EXPECT_EQ(BookmarkToText(QByteArray("\x0A\x23", 2)), "$10$35");
    // A real digit or dollar sign has to be coded by its decimal value, since both already have a
    // meaning in the text: a bare "7" would read back as byte 7.
    EXPECT_EQ(BookmarkToText(QByteArray("7$", 2)), "$55$36");
    EXPECT_EQ(TextToBookmark("1AČ"), plainAndCoded);
    EXPECT_EQ(TextToBookmark("$10$35"), QByteArray("\x0A\x23", 2));

    // All 256 byte values make the round trip, zero included.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = BookmarkToText(all);
    QByteArray stored;
    EXPECT_TRUE(cp1250::tryEncode(text, stored)); // storable in an ini file
    EXPECT_EQ(TextToBookmark(text), all);

    // A text that is no valid coding gives an empty bookmark, not a partly decoded one. The
    // literal with \x01 is split because the B after it would be read as another hexadecimal
    // digit.
    for (const QString &bad : {QString("NullBookmark"),
                               QString("A\x01"
                                       "B"),
                               QString("$1"), QString("#999"), QString("#12x"), QString("日")})
        EXPECT_TRUE(TextToBookmark(bad).isEmpty()) << bad.toStdString();
}

TEST(TextUtils, EscapeKeyText) {
    // The backslash is escaped too; otherwise one from the text could not be told from one put
    // before a semicolon.
    EXPECT_EQ(EscapeKeyText("a\\b;c"), "a\\\\b\\;c");
    EXPECT_EQ(EscapeKeyText("FA0001"), "FA0001");
}

TEST(TextUtils, AppendRichEditLineReturnsTheLineCountBefore) {
    if (!widgetApp())
        GTEST_SKIP() << "a non-GUI application object runs";
    QTextEdit edit;
    // The count before the append is also the zero-based number of the new line.
    EXPECT_EQ(AppendRichEditLine(&edit, "první"), 0);
    edit.moveCursor(QTextCursor::Start); // the caret may be anywhere; the line goes to the end
    EXPECT_EQ(AppendRichEditLine(&edit, "druhá"), 1);
    EXPECT_EQ(AppendRichEditLine(&edit, "třetí"), 2);
    EXPECT_EQ(edit.toPlainText(), "první\ndruhá\ntřetí\n");
    // The document counts its final paragraph mark as a character, so the last caret position is
    // one less.
    EXPECT_EQ(edit.textCursor().position(), edit.document()->characterCount() - 1);
}
