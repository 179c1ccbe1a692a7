#pragma once
// The number and date formats of the program and its conversions between values and text.
// The settings are the Czech ones, fixed in code and never taken from the machine's locale,
// so that the program reads what the user types the same way on every machine.

#include "platform/core/TDateTime.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QTime>
#include <QtCore/QVariant>

namespace FormatSettings {
constexpr char16_t DecimalSeparator = u',';
constexpr char16_t ThousandSeparator = u'\u00A0'; // non-breaking space
constexpr char16_t DateSeparator = u'.';
// The short date format: the order of the parts a typed date is read in.
constexpr QStringView ShortDateFormat = u"d.M.yyyy";
constexpr char16_t TimeSeparator = u':';
// Time formats of the format strings ("n" is minutes).
constexpr QStringView LongTimeFormat = u"h:nn:ss";
constexpr QStringView ShortTimeFormat = u"h:nn";
// A two-digit year typed by the user falls within the 100 years that begin this many
// years before the current year.
constexpr int TwoDigitYearCenturyWindow = 30;

// Czech month name, lower case ("leden" .. "prosinec"); month 1 .. 12.
QString LongMonthName(int month);
} // namespace FormatSettings

// How a number text may be written where it is read. The program's own form (ini files, the
// platform's conversions) takes the decimal comma only; texts of the engine take "."; typed
// input of edits and fields takes either, and blanks (also non-breaking) between digits as
// thousands separators, with blanks around the whole text.
struct NumberSyntax {
    QStringView decimalSeparators;
    bool digitGroups = false;
};
constexpr NumberSyntax ProgramNumbers{u",", false};
constexpr NumberSyntax EngineNumbers{u".", false};
constexpr NumberSyntax TypedNumbers{u",.", true};

// The one writer of numbers: the shortest general text of up to 15 significant digits,
// no thousands separator, and an exponent without padding ("1E20", "1,5E-7") when the value
// has more than 15 whole digits or is below 0,0001. "NAN", "INF" and "-INF" for the values
// without digits; negative zero is "0".
QString FloatToStr(long double value, QChar decimalSeparator = FormatSettings::DecimalSeparator);

// The one reader of numbers: optional blanks around, sign, digits with at most one decimal
// separator of the syntax, optional exponent. The double form also refuses a value beyond
// the range of a double.
bool TryStrToFloat(QStringView text, long double &value, NumberSyntax syntax = ProgramNumbers);
bool TryStrToFloat(QStringView text, double &value, NumberSyntax syntax = ProgramNumbers);

// The one reader of whole numbers: leading blanks (with digit groups also trailing ones and
// blanks between digits), sign, decimal digits, nothing after.
bool TryStrToInt64(QStringView text, qint64 &value, NumberSyntax syntax = ProgramNumbers);
// The same within 32 bits.
bool TryStrToInt(QStringView text, int &value, NumberSyntax syntax = ProgramNumbers);

// Whether a number has no fractional part and fits a 64-bit whole number exactly (|v| < 2^53,
// where every whole number is representable): such a value is stored and compared as one.
bool IsWholeNumber(double value);
// Whether a value is held as a whole number: any width and sign of the integer types. A Boolean,
// a character and a floating value are not. The one rule by which the table engine, the integer
// fields, query parameters, SQL results and record signatures class a value.
bool HoldsWholeNumber(const QVariant &value);

// Free reading of a date typed as two or three numbers separated by a date separator
// ("5.3.2003", "5.3.", " 05 . 03 . 03 "). Two numbers take the current year. A year
// written with at most two digits is passed through the syntax's year rule. The whole text
// must be used and the date must exist.
enum class DateOrder { DMY, MDY, YMD };
using YearExpander = int (*)(int year);

// The platform's two-digit-year window: the year falls within the 100 years that begin
// TwoDigitYearCenturyWindow years before the current year. Used by every date conversion
// except the format-driven reader of exchange files.
int ExpandYearByWindow(int year);
// The rule of the format-driven date reader of exchange files: a two-digit year falls within
// the current century, except that from the year xx70 on the smallest ones move into the
// next, so that the 100 years reach at least TwoDigitYearCenturyWindow years ahead ("97" in
// 2026 is 2097). A year of 100 or more (or negative) stays as written.
int ExpandTwoDigitYear(int year);

struct DateSyntax {
    DateOrder order = DateOrder::DMY;
    QStringView separators;            // characters accepted between the numbers
    YearExpander expandYear = nullptr; // none: a two-digit year stays as written
};
// The program's dates (date edits, fields, ini files): day.month.year and the window.
constexpr DateSyntax ProgramDates{DateOrder::DMY, u".", ExpandYearByWindow};
// Date literals of filter conditions, which come in the engine's form dd/mm/yyyy or with
// the program's date separator.
constexpr DateSyntax FilterDates{DateOrder::DMY, u"./", ExpandYearByWindow};

// The one reader of dates.
bool ScanDate(QStringView text, const DateSyntax &syntax, QDate &date);
inline bool ScanDate(QStringView text, DateOrder order, YearExpander expandYear, QDate &date) {
    return ScanDate(text, DateSyntax{order, u".", expandYear}, date);
}

// The date conversion of the short date format (day.month.year) used by the date edits.
bool TryStrToDate(QStringView text, TDateTime &date);

// Time h:mm, h:mm:ss or h:mm:ss.zzz (hours of one or two digits).
bool TryStrToTime(QStringView text, QTime &time);

// A date, optionally followed by a blank and a time (midnight when there is none).
bool ScanDateTime(QStringView text, const DateSyntax &syntax, QDate &date, QTime &time);
