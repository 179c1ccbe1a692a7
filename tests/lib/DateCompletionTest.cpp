#include "lib/DateCompletion.h"
#include "platform/core/Exceptions.h"

#include <QtCore/QDate>
#include <gtest/gtest.h>

namespace {

// The year ending in the two digits that falls within the 100 years beginning 30 years ago,
// found by counting rather than by the formula under test.
int WindowYear(int twoDigits) {
    const int current = QDate::currentDate().year();
    for (int year = current - 30; year < current + 70; ++year)
        if (year % 100 == twoDigits)
            return year;
    return 0;
}

const TDateTime Default = TDateTime::fromDate(QDate(2002, 6, 15));

} // namespace

TEST(DateCompletion, SplitsTypedTextIntoGroups) {
    struct Case {
        QString text;
        DateGroups groups;
        int count;
    } cases[] = {
        {"1.2.2002", {"1", "2", "20", "02"}, 4},
        {"050302", {"05", "03", "02", ""}, 3},
        {"5.3.", {"5", "3", "", ""}, 2},
        {"123", {"12", "3", "", ""}, 2},
        {".5", {"", "5", "", ""}, 1},      // a leading separator leaves the first group empty
        {"5..02", {"5", "", "02", ""}, 2}, // two separators leave one empty between
        {"5a/3 x", {"5", "3", "", ""}, 2}, // other characters are skipped
        {"5 3", {"53", "", "", ""}, 1},    // a blank is no separator
        {"123456789", {"12", "34", "56", "78"}, 4},
        {"1.2.3.4.5", {"1", "2", "3", "4"}, 4}, // a separator after the fourth group stops
        {"1*2+3,4", {"1", "2", "3", "4"}, 4},
        {"abc", {"", "", "", ""}, 0},
        {"", {"", "", "", ""}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        DateGroups groups{"stale", "stale", "stale", "stale"};
        EXPECT_EQ(SplitDateParts(c.text, groups), c.count);
        EXPECT_EQ(groups, c.groups);
    }
}

TEST(DateCompletion, SeparatorsAndFormatOrder) {
    for (QChar c : QStringView(u"*+,-./"))
        EXPECT_TRUE(IsDatePartSeparator(c)) << int(c.unicode());
    for (QChar c : QStringView(u" a5:\\_"))
        EXPECT_FALSE(IsDatePartSeparator(c)) << int(c.unicode());

    EXPECT_EQ(DateOrderOf(FormatSettings::ShortDateFormat), 1);
    EXPECT_EQ(DateOrderOf(u"dd/MM/yyyy"), 1);
    EXPECT_EQ(DateOrderOf(u"YYYY-mm-dd"), 2);
    EXPECT_EQ(DateOrderOf(u"M/d/yy"), 0);
    EXPECT_EQ(DateOrderOf(u"hh:nn"), 0);
    EXPECT_EQ(DateOrderOf(u""), 0);
}

TEST(DateCompletion, ExpandYearStaysInTheWindow) {
    for (int n = 0; n < 100; ++n) {
        EXPECT_EQ(ExpandYear(QString::number(n)), WindowYear(n)) << n;
        EXPECT_EQ(ExpandYear(QString::number(n).rightJustified(2, u'0')), WindowYear(n)) << n;
    }
    EXPECT_THROW(ExpandYear("x"), EConvertError);
}

TEST(DateCompletion, CompletesFromTheDefaultDate) {
    struct Case {
        QString text;
        QDate expected; // invalid: the zero date
    } cases[] = {
        {"5", {2002, 6, 5}},
        {"5.3", {2002, 3, 5}},
        {"5.3.", {2002, 3, 5}},
        {"05.03.", {2002, 3, 5}},
        {"5.3.1", {WindowYear(1), 3, 5}},
        {"5.3.99", {WindowYear(99), 3, 5}},
        {"050399", {WindowYear(99), 3, 5}},
        {"5.3.1999", {1999, 3, 5}},
        {"05031999", {1999, 3, 5}},
        {"5.3..7", {2007, 3, 5}}, // a last digit alone replaces the year's last digit
        {"..3", {WindowYear(3), 6, 15}},
        {"-5", {2002, 5, 15}}, // a leading separator keeps the default day
        {"5/3", {2002, 3, 5}},
        {"5,3", {2002, 3, 5}},
        {".", {2002, 6, 15}}, // a lone separator: the default date
        {"x.", {}},           // the separator must come first
        {"abc", {}},          // no digits and no leading separator: the zero date
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TDateTime date = CompleteDate(c.text, Default);
        if (c.expected.isValid())
            EXPECT_EQ(date.toDate(), c.expected);
        else
            EXPECT_EQ(date.value(), 0);
    }
}

TEST(DateCompletion, OtherOrdersOfTheFormat) {
    struct Case {
        QStringView format;
        QString text;
        QDate expected;
    } cases[] = {
        {u"M/d/yyyy", "3.5", {2002, 3, 5}},
        {u"M/d/yyyy", "12", {2002, 12, 15}},
        {u"M/d/yyyy", "3.5.1999", {1999, 3, 5}},
        {u"yyyy-MM-dd", "2003.4.5", {2003, 4, 5}},
        {u"yyyy-MM-dd", "3.4.5", {WindowYear(3), 4, 5}},
        {u"yyyy-MM-dd", "..4", {2002, 6, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.format.toString() + " / " + c.text).toStdString());
        EXPECT_EQ(CompleteDate(c.text, Default, c.format).toDate(), c.expected);
    }
}

TEST(DateCompletion, ImpossibleDatesRaiseTheConversionError) {
    for (const char *text : {"31.2.", "0", "5.13", "29.2.2003", "5.3.0000"}) {
        SCOPED_TRACE(text);
        try {
            CompleteDate(QString::fromLatin1(text), Default);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("není platné datum.")))
                << qPrintable(e.Message());
        }
    }
    EXPECT_EQ(CompleteDate("29.2.2004", Default).toDate(), QDate(2004, 2, 29));
}

TEST(DateCompletion, StrToDateVar) {
    EXPECT_FALSE(StrToDateVar("", Default).isValid());
    EXPECT_FALSE(StrToDateVar("   ", Default).isValid());
    EXPECT_EQ(StrToDateVar(" 5.3. ", Default), QVariant(QDate(2002, 3, 5)));
    EXPECT_EQ(StrToDateVar(" .", Default), QVariant(QDate(2002, 6, 15)));
    // The zero date would put 30.12.1899 into the field for a typing error.
    EXPECT_THROW(StrToDateVar("abc", Default), EConvertError);
    EXPECT_THROW(StrToDateVar("31.2.", Default), EConvertError);
    // A real date of that day is still a date.
    EXPECT_EQ(StrToDateVar("30.12.1899", Default), QVariant(QDate(1899, 12, 30)));
}
