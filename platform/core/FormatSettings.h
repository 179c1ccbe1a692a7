#pragma once
// The number and date formats of the program and its conversions between values and text.
// The settings are the Czech ones, fixed in code and never taken from the machine's locale,
// so that the program reads what the user types the same way on every machine.

#include "platform/core/TDateTime.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringView>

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

// A number as shortest general text: up to 15 significant digits, decimal comma, and an
// exponent ("1E20", "1,5E-7") for very large or very small magnitudes.
QString FloatToStr(long double value);

// Reads a number in the program's format: optional blanks around, sign, digits with one
// decimal comma, optional exponent. Thousand separators are not accepted here.
bool TryStrToFloat(QStringView text, long double &value);

// Reads a 32-bit decimal integer: optional leading blanks, sign, digits, nothing after.
bool TryStrToInt(QStringView text, int &value);

// Free reading of a date typed as two or three numbers separated by the date separator
// ("5.3.2003", "5.3.", " 05 . 03 . 03 "). Two numbers take the current year. A year
// written with at most two digits is passed through expandYear. The whole text must be
// used and the date must exist.
enum class DateOrder { DMY, MDY, YMD };
using YearExpander = int (*)(int year);
bool ScanDate(QStringView text, DateOrder order, YearExpander expandYear, QDate &date);

// The platform's two-digit-year rule (TwoDigitYearCenturyWindow).
int ExpandYearByWindow(int year);

// The date conversion of the short date format (day.month.year) used by the date edits.
bool TryStrToDate(QStringView text, TDateTime &date);
