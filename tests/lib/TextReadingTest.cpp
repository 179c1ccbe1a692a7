// The same number or date text typed into a field, read by platform/core or stored in an ini
// file gives one answer wherever the formats of these places agree, and numbers are written
// one way everywhere.

#include "lib/FieldTexts.h"
#include "lib/IniFiles.h"
#include "lib/TextUtils.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "tests/lib/TableFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each helper sends one text along one path, through the field, the core function or the ini file,
// and turns a refusal into nullopt, so one expected value can be compared with all three. One
// appended record and one ini key per kind of value are reused for all texts of a test.
class TextReadingTest : public TableFixture {
protected:
    void SetUp() override {
        create("HODNOTY", {{"Id", ftAutoInc}, {"Castka", ftFloat}, {"Datum", ftDate}}, "Id");
        t = Table("HODNOTY");
        // The field helpers write into this appended record, which is not posted, so the texts
        // tried never become stored rows.
        t->Append();
        ini.emplace(Path("hodnoty.ini"));
    }
    // What each place makes of a text: nullopt when it refuses it.
    std::optional<double> field(const QString &text) {
        // The field reports a refused text by an exception, and the value is read back from the
        // field rather than taken from the text.
        try {
            t->FieldByName("Castka")->SetAsString(text);
            return t->FieldByName("Castka")->AsFloat();
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    std::optional<double> core(const QString &text) {
        double v = 0;
        return TryStrToFloat(text, v) ? std::optional(v) : std::nullopt;
    }
    std::optional<double> fromIni(const QString &text) {
        ini->WriteString("S", "v", text);
        // The default doubles as the sign of refusal, so no case may use a text that means -12345.
        const double v = ini->ReadFloat("S", "v", -12345);
        return v == -12345 ? std::nullopt : std::optional(v);
    }
    std::optional<QDate> fieldDate(const QString &text) {
        try {
            t->FieldByName("Datum")->SetAsString(text);
            return t->FieldByName("Datum")->AsDateTime().toDate();
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    std::optional<QDate> coreDate(const QString &text) {
        TDateTime d;
        return TryStrToDate(text, d) ? std::optional(d.toDate()) : std::nullopt;
    }
    std::optional<QDate> iniDate(const QString &text) {
        ini->WriteString("S", "d", text);
        // Day -100000 plays the same part for dates and lies far from those tested.
        const TDateTime d = ini->ReadDate("S", "d", TDateTime(-100000));
        return d.value() == -100000 ? std::nullopt : std::optional(d.toDate());
    }

    TTable *t = nullptr;
    std::optional<TExIniFile> ini;
};

TEST_F(TextReadingTest, NumbersInTheProgramsFormReadAlikeEverywhere) {
    // An empty pair of braces means that all three places refuse the text. "1e400" has the form of
    // a number but exceeds the range of a double, so it is refused instead of becoming infinity.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"12,5", 12.5},    {" -0,25 ", -0.25}, {"+7", 7},       {"1,5E3", 1500},
        {"5E-5", 0.00005}, {",5", 0.5},        {"abc", {}},     {"1,2,3", {}},
        {"1,5E", {}},      {"nan", {}},        {"inf", {}},     {"1e400", {}},
        {"--1", {}},       {"0x10", {}},       {"12,5 Kč", {}}, {"1,,5", {}},
    };
    for (const auto &[text, expected] : cases) {
        const QString s = QString::fromUtf8(text);
        EXPECT_EQ(core(s), expected) << text;
        EXPECT_EQ(field(s), expected) << text;
        EXPECT_EQ(fromIni(s), expected) << text;
    }
    // Typed input also takes a decimal point and thousands groups, which an ini file refuses.
    for (const auto &[text, value] : {std::pair{"1.5", 1.5}, {"1 234,5", 1234.5}, {"1\u00A0234", 1234.0}}) {
        const QString s = QString::fromUtf8(text);
        EXPECT_EQ(field(s), value) << text;
        EXPECT_EQ(core(s), std::nullopt) << text;
        EXPECT_EQ(fromIni(s), std::nullopt) << text;
        double typed = 0;
        // With TypedNumbers the core function follows the field's rules: "1 234,5" gives 1234.5,
        // though the plain call above refuses it. The value is compared only after a successful
        // read.
        EXPECT_TRUE(TryStrToFloat(s, typed, TypedNumbers) && typed == value) << text;
    }
}

TEST_F(TextReadingTest, NumbersAreWrittenOneWay) {
    // Negative zero loses its sign, and very small and very large values take an exponent without
    // a plus sign or padding zeros.
    for (const auto &[value, text] :
         {std::pair{0.00005, "5E-5"}, {1e20, "1E20"}, {-0.0, "0"}, {1234.5, "1234,5"}}) {
        EXPECT_EQ(FloatToStr(value), text) << value;
        ini->WriteFloat("S", "v", value);
        // Reading the key back as a string shows the stored characters themselves, which a
        // ReadFloat would hide.
        EXPECT_EQ(ini->ReadString("S", "v", ""), text) << value;
        t->FieldByName("Castka")->SetAsFloat(value);
        EXPECT_EQ(t->FieldByName("Castka")->AsString(), text) << value;
        EXPECT_EQ(FormatFloat(QString(), value), text) << value;
        // The engine's texts: the same digits with a decimal point.
        EXPECT_EQ(FieldValueText(t->FieldByName("Castka")), QString::fromLatin1(text).replace(u',', u'.'));
    }
}

TEST_F(TextReadingTest, DatesReadAlikeEverywhere) {
    const int year = QDate::currentDate().year();
    // The window is worked out from today's year so that the cases do not age. With a window of 50
    // in 2025 it would start in 1975: "1.1.75" is then 1975 and "1.1.74" is 2074, the last year
    // covered.
    const int windowStart = year - FormatSettings::TwoDigitYearCenturyWindow;
    // Two digits with a leading zero are forced, as a year such as 2005 would otherwise give "5".
    const QString firstOfWindow = QStringLiteral("1.1.%1").arg(windowStart % 100, 2, 10, QLatin1Char('0'));
    const QString lastOfWindow =
        QStringLiteral("1.1.%1").arg((windowStart + 99) % 100, 2, 10, QLatin1Char('0'));
    // Only day, month and year divided by dots are taken; blanks around the parts and a dot after
    // the year do no harm. Without a year the current one is used, and a day missing from the
    // calendar, as 31 February, is refused rather than moved into March.
    const std::pair<QString, std::optional<QDate>> cases[] = {
        {"5.3.2002", QDate(2002, 3, 5)},
        {" 05 . 03 . 2002 ", QDate(2002, 3, 5)},
        {"5.3.2002.", QDate(2002, 3, 5)},
        {"5.3.", QDate(year, 3, 5)},
        {firstOfWindow, QDate(windowStart, 1, 1)},
        {lastOfWindow, QDate(windowStart + 99, 1, 1)},
        {"5/3/2002", {}},
        {"5-3-2002", {}},
        {"2002-03-05", {}},
        {"31.2.2002", {}},
        {"5.3.2002x", {}},
        {"5", {}},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(coreDate(text), expected) << text.toStdString();
        EXPECT_EQ(fieldDate(text), expected) << text.toStdString();
        EXPECT_EQ(iniDate(text), expected) << text.toStdString();
        EXPECT_EQ(IsDateStr(text), expected.has_value()) << text.toStdString();
    }
}

} // namespace
